#pragma once
// What the module shows or proposes about one partner's debt and credit:
// the amount still due from a customer or to a vendor (posted balance plus
// the documents not yet audited), the partner's credit record, the alarm
// level of a debt ratio, the last sale and receipt of a customer and the
// posted balance of a partner or of the whole side. Every figure is read
// afresh; Null sums and missing rows count as 0, an invalid date or an
// empty text. Database failures reach the caller.
#include "platform/db/Money.h"
#include "platform/db/SqlValue.h"
#include "platform/session/Session.h"

#include <QDate>
#include <QList>
#include <QString>

namespace arap {

// A statement the partner figures run, with its values.
struct PartnerStatement {
    QString sql;
    SqlParams params;
};
// The statements of one partner's due amount (the last one lowers it) and
// of its posted balance, as they run: what a check of their plans reads.
QList<PartnerStatement> PartnerFigureStatements(Side side, const QString& partner);

// Posted balance of the customer without bad-debt recoveries ("9H"), plus
// unaudited other documents and unaudited, valid sales invoices, less the
// open lines (kinds 0 and 1) of unaudited receipts not yet processed (a
// payment to the customer counts the other way).
Money GetArDueAmount(const Session& s, const QString& customer);
// The payables twin: unaudited purchase invoices count while iNetLock is 0.
Money GetApDueAmount(const Session& s, const QString& vendor);

struct PartnerCreditRecord {
    QString grade;
    Money line;
    int days = 0;
};
// The credit of the side's partner: customers on AR, vendors on AP.
PartnerCreditRecord GetDwCredit(const Session& s, const QString& partner);

// The alarm level (iRate2) of the side whose interval holds the ratio (a
// level holds its lower bound, not its upper one; an upper bound of 0 is
// open); "" when none does.
QString GetAlarmRate(const Session& s, double ratio);

// The customer's credit line; 0 when none.
Money GetCreLine(const Session& s, const QString& customer);
// Date of the customer's latest sales invoice, audited or not; invalid
// when there is none.
QDate GetLastSaleDate(const Session& s, const QString& customer);
// Local amount of the customer's sales invoices of that latest date.
Money GetSaleAmount(const Session& s, const QString& customer);
// Posted balance of the partner on the side, or of the whole side when no
// code is given (bad-debt recoveries included, nothing unaudited).
Money GetCusBalance(const Session& s, const QString& partner = QString());
// Date of the partner's latest receipt of the side, audited or not;
// invalid when there is none.
QDate GetLastPayDate(const Session& s, const QString& partner);
// Amount of the partner's receipts of that latest date.
Money GetLastPayAmount(const Session& s, const QString& partner);

// The credit figures a sales invoice is saved against: whether the
// customer's credit is controlled (a credit line above 0), the line, and
// the amount due less the stored invoice being modified (key 0: none).
struct CustomerCredit {
    bool controlled = false;
    Money line;
    Money balance;
};
CustomerCredit CustomerCreditFigures(const Session& s, const QString& customer, qint64 invoiceLeftOut = 0);
// Why a blue invoice of the local total may not be saved: the balance plus
// the total is above the line of a controlled customer. "" when it may (a
// red invoice, a customer without control, a total that just reaches the
// line).
QString CreditLineRefusal(const CustomerCredit& credit, Money total, bool blue);

}  // namespace arap
