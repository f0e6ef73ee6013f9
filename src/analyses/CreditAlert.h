#pragma once
// The credit alert's condition record (clsAlertXY) and the document it
// sends to the report server; the server's operation is
// ArReportServer::CreditAlert (queries/VerifyDetailServer.h).
//
// How the server reads it: a partner's balance is its posted ledger rows
// in the side's direction (receivables debit less credit, payables credit
// less debit) registered up to the cut-off date (all when empty), of the
// currency when one is named (local amounts), of the asked voucher status
// (1 with a voucher, 2 without, 3 both, 0 nothing); with iCheck 3 the
// unaudited documents dated up to the cut-off date count too (they have
// no voucher). A partner with a credit line is listed when balance / line
// reaches the rate; one with a zero line only with bZeroCredit 1 and a
// positive balance, at rate 0.
#include "platform/session/Session.h"

#include <QString>
#include <optional>

namespace arap {

struct CreditAlertCondition {
    QString cDwCode1;
    QString cDwCode2;
    QString cExchName;
    QString dDate;  // cut-off date text; empty for all
    int iBill = 1;
    int iCheck = 1;
    double fCreditRate = 0;  // percent
    int iZeroCredit = 0;
    QString cFlag;

    static CreditAlertCondition forSession(const Session& s);
    // "<condition>" with its nine elements in order, the rate as a fraction.
    QString toXml() const;
};

// What the server reads of a condition document: the rate as the fraction
// it carries. Nothing for a malformed document or a value out of its kind.
struct CreditAlertRequest {
    QString from, to, date, currency, flag;
    int bill = 1;
    int check = 1;
    double rate = 0;
    bool zeroCredit = false;
};
std::optional<CreditAlertRequest> ReadCreditAlertCondition(const QString& xml);

}  // namespace arap
