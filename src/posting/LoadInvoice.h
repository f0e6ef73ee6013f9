#pragma once
// Loading a sales, purchase or outsourcing invoice as a posting side: the
// branch the document loader dispatches to for invoices. Reads run in the
// caller's transaction; database errors pass up. A refusal leaves the side
// as it was.
#include "platform/ledger/PostingRecords.h"
#include "posting/LoadOthers.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace arap {

struct Session;
struct clsDJ;
struct clsBill;

inline const QString kInvoiceNotReviewed = QStringLiteral("此发票尚未在销售系统复核，暂时不能审核。");

// One invoice line as stored; empty settled amounts count 0.
struct StoredInvoiceLine {
    clsBillInv fields;  // what a posting line takes from the line: code, id, price, account, item, order
    Money total, totalF, settled, settledF;
    double quantity = 0;
    Money open() const { return total - settled; }
    Money openF() const { return totalF - settledF; }
};

// A sales, purchase or outsourcing invoice as stored: the head's fields
// and its lines in line order.
struct StoredInvoice {
    bool sales = false;
    QString type;
    QString number;
    QDate date;
    QDate due;
    QString partner, dept, person;
    bool red = false;
    QString currency;  // as stored (a purchase invoice may leave it empty)
    double rate = 0;
    QString headOrder;  // sales: cSOCode, purchase and outsourcing: cOrderCode
    QString payCode;
    QString reviewer;  // the sales review (cChecker)
    QString auditor;   // the checker
    QString digest;
    QVariant defines[16];
    std::vector<StoredInvoiceLine> lines;
};

// Reads the invoice of the type and number (only its line of the code and
// id when invCode is given); nullopt when the type is no invoice or
// nothing matches. Database errors pass up.
std::optional<StoredInvoice> readStoredInvoice(const Session& s, const QString& type, const QString& number,
                                               const QString& invCode = QString(), qint64 lineId = 0);

// The statement readStoredInvoice runs for an invoice of the type (values:
// type and number, then the line's code and id for one line); "" for a
// type that is no invoice. For checks of its plan.
QString invoiceLoadStatement(const QString& type, bool oneLine);

// The invoice the pick names (sales "26"-"29", purchase "01"-"06",
// outsourcing "11"-"13" by its type), or only its named line, one side
// line per invoice line in line order. A picked foreign amount of 0 loads
// the stored totals, any other amount is spread over the open amounts
// (lines of the opposite sign first, an excess onto the first line); the
// head's amounts are the sums of the lines loaded. A sales invoice must be
// reviewed; its own posting (code = its type) is refused in a closed
// period or outside the year; any other load of an unaudited invoice is
// refused. False with the message untouched for an invoice not found or a
// type that is no invoice.
bool LoadInvoiceBill(const Session& s, const LoadRequest& r, const clsDJ& pick, clsBill& side, QString& message);

}  // namespace arap
