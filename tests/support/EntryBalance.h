#pragma once
// The balance of voucher entries, for every test of the entry builders: a
// request's entries balance in local amounts to the cent (debits = credits
// after rounding each sum to two decimals), and, when all of them carry one
// rate, in the document's currency too; every voucher waiting in the
// general ledger's interface table balances the same way.
#include <QString>

namespace arap {
class Db;
struct clsFLList;
}  // namespace arap

namespace arap::test {

// What does not balance in the entries, as text; empty when they balance.
QString entryImbalance(const clsFLList& entries);

// The waiting vouchers (by coutno_id) that do not balance, one per line;
// empty when every one balances.
QString unbalancedWaitingVouchers(Db& db);

}  // namespace arap::test
