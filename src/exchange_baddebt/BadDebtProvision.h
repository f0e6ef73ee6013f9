#pragma once
// This year's bad-debt provision of the receivables side: the bases the
// provision windows start from (sales, the receivable balance, the balance
// by age of its due dates) and the booking into the one parameter row
// Ar_BadPara. The provision writes no ledger row; the row carries the
// amount, the date and the processing number voucher making reads.
#include "platform/db/Money.h"

#include <QString>
#include <optional>
#include <vector>

namespace arap {

struct Session;

// The parameter row as the provision reads it.
struct ProvisionPara {
    // nJtRate as a fraction; none when it is empty.
    std::optional<double> rate;
    Money remain;      // iRemainAmount, the reserve
    QString jtDate;    // dJtDate; empty until this year's provision is booked
    QString cancelNo;  // the provision's processing number
};
std::optional<ProvisionPara> ReadProvisionPara(const Session& s);

// The base of the percentage of sales: the local amounts of every line of
// the audited, not invalidated sales invoices that are not opening ones.
Money SalesProvisionBase(const Session& s);

// The base of the percentage of receivables: debit less credit of the
// side's ledger rows below iFlag 3, opening rows included.
Money GetArBalance(const Session& s);

// The receivable balance whose due date (dRegDate plus the credit days of
// the row's payment condition) lies in a range of days counted back from
// the login date: from 0, due on or after login - to (not yet due
// included); to 0, due on or before login - from; else between both.
Money GetAgeBalance(const Session& s, int from, int to);

// One interval of Ar_BadAge with its balance.
struct AgeInterval {
    QString num;   // cNum
    int bound = 0;  // iCount: the upper end in days; 0 in the open last one
    QString days;   // cDays
    double rate = 0;  // iRate, per cent
    Money balance;
};

// The intervals in the order of cNum, each with its balance: the first
// takes everything due up to its bound, a later one from the previous
// bound + 1 to its own, the last (bound 0) everything beyond the previous
// bound. A single open interval takes the whole receivable balance. All
// balances come from one pass over the ledger.
std::vector<AgeInterval> LoadAgeIntervals(const Session& s);

// The provision of a balance at a rate in per cent, to the cent.
Money ProvisionOf(Money balance, double percent);

struct ProvisionBooking {
    bool booked = false;
    QString cancelNo;  // the processing number, when booked
    QString message;   // the refusal or the database's error
    int flags = 0;
};

inline const QString kProvisionNoPara = QStringLiteral("坏账计提参数表为空,记账失败");
inline const QString kProvisionAlreadyBooked = QStringLiteral("本年度已计提过坏账");

// Books the amount (to the cent, negative too) as this year's provision:
// dJtDate the login date, iJtAmount the amount, the reserve raised by it,
// in one statement that only a row without a provision takes. Refused
// without a row or when another session booked first; a failed write
// comes back as its description (16).
ProvisionBooking BookProvision(const Session& s, Money amount);

}  // namespace arap
