#pragma once
// The bad-debt queries of the receivables side: the year's figures in one
// row (opening reserve, provision, occurred, recovered, reserve balance)
// and the occurrence and recovery rows of the ledger by date. Both read
// the side's "9G" credits and "9H" debits, general-ledger copies (iFlag
// 3) left out, under the operator's customer and department rights; the
// sums are made by the database and the rows are read a window at a time.
#include "platform/db/Money.h"
#include "platform/db/RowFeed.h"

#include <optional>

namespace arap {

struct Session;

struct BadDebtTotals {
    bool anyRow = false;  // any occurrence or recovery row the operator may see
    Money occurred;       // credits of "9G"
    Money recovered;      // debits of "9H"
};
BadDebtTotals ReadBadDebtTotals(const Session& s);

// The parameter row's figures as stored: none where the column is empty.
struct BadDebtReserve {
    std::optional<Money> opening;   // nQcYe
    std::optional<Money> provided;  // iJtAmount
    std::optional<Money> balance;   // iRemainAmount
};
// None when Ar_BadPara has no row.
std::optional<BadDebtReserve> ReadBadDebtReserve(const Session& s);

// The detail rows in the order of their registration date: dRegDate,
// cDwName (the customer's name), cProcName (the processing's name),
// iAmount_f and iAmount (the row's credit or debit, foreign and local);
// rows of "9G" without a credit and of "9H" without a debit left out.
RowFeed BadDebtDetailFeed(const Session& s);

}  // namespace arap
