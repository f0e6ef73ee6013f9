#pragma once
// The balance-table engines: the balance table of a request (one row per
// class and detail value, sub-totals, the grand total) and the
// three-column balance by period. Both compute in one grouped statement
// on the server, keep their rows in connection-local work tables and
// write the grid through LedgerRowSink, a page of rows at a time. Table
// and column names come only from the kind table (LedgerKinds.h); every
// value is bound.
#include "ledgers/BalanceDir.h"
#include "ledgers/LedgerRequest.h"
#include "platform/ledger/LedgerRowSink.h"
#include "platform/db/Money.h"
#include "platform/db/SqlValue.h"
#include "platform/session/Session.h"

#include <QString>
#include <functional>

namespace arap {

// The progress text of a run; the window shows it and may let its
// message loop run. May be empty.
using LedgerCaption = std::function<void(const QString&)>;

// What the ledgers read of the account set beyond the session: whether
// the general ledger carries the side's partner openings (else the side's
// own period-0 rows stand in) and the side's first period of use.
struct LedgerBook {
    bool glHoldsOpenings = true;
    int firstPeriod = 1;
    // The login year and the side's start year (0: not known), and the
    // ledgers' price decimals.
    int loginYear = 0;
    int startYear = 0;
    int priceDecimals = 2;
    // First-level codes in the first range a detail ledger reads; the
    // rest is read in one.
    int detailFirstRange = 64;
};
// From the session's system information; defaults without one.
LedgerBook LedgerBookOf(const Session& s);

// One run of an engine: the session, the grid, the caption and the book.
struct LedgerRun {
    const Session& s;
    LedgerRowSink& grid;
    LedgerCaption caption;
    LedgerBook book;
};

// A composed statement with its values.
struct LedgerStatement {
    QString sql;
    SqlParams params;
};

// The connection-local work tables.
QString BalanceSourceTable();  // "#TmpQc"

// The grouped balance statement of the request (columns NaCo1, Name1,
// NaCo2, Name2 and the fifteen sums mbb … Sumc_s), without the grand
// total and without order; the source columns of the request mapped to
// voucher-line names and written back, the query-item value replaced by
// the person's name for a person query. Builds "#TmpQc" when the book
// asks for it. Throws Error for a name outside the kind table.
LedgerStatement ComposeBalanceStatement(const LedgerRun& run, LedgerRequest& request, QString& itemValue,
                                        const QString& account);

// The balance table into the grid: the statement, the work table, the
// range and direction, the grid rows. "#TmpQc" and the work table are
// dropped afterwards, also when a statement fails (the error reaches the
// caller, the grid's drawing on again).
void LoadBalanceTable(const LedgerRun& run, LedgerRequest& request, QString& itemValue, const QString& account,
                      bool bMX);

// The work-table part alone: runs the statement into the work table and
// writes the grid.
void FillBalanceTable(const LedgerRun& run, const LedgerStatement& statement, const QString& StrYE1,
                      const QString& StrYE2, int IntDir, int IntInclude, bool bMX);

// Makes the work table with a row per result row of the statement, in key
// order, each balance as its direction word and unsigned amount with the
// foreign and quantity balances turned with it (one CREATE … AS).
void WriteBalanceRows(const LedgerRun& run, const LedgerStatement& statement);

// One row image of the work table, or the running sum of a class group.
struct BalanceTotals {
    QString beginDir;
    Money beginLocal, beginForeign;
    double beginQuantity = 0;
    Money debitLocal, debitForeign;
    double debitQuantity = 0;
    Money creditLocal, creditForeign;
    double creditQuantity = 0;
    Money ytdDebitLocal, ytdDebitForeign;
    double ytdDebitQuantity = 0;
    Money ytdCreditLocal, ytdCreditForeign;
    double ytdCreditQuantity = 0;
    QString endDir;
    Money endLocal, endForeign;
    double endQuantity = 0;
};

// Both words "平", every amount 0.
void ResetBalanceTotals(BalanceTotals& t);
// Cells 4 to 23 of a grid row (TAB-joined) from stored values, and from a
// running sum (signed, debit positive); quantities in the pattern given.
QString FormatBalanceRow(const BalanceTotals& row, const QString& quantityPattern);
QString FormatSubtotalRow(const BalanceTotals& sum, const QString& quantityPattern);

// ---- Three-column balance ----

// The grouped statement by period and detail value, and the two flags of
// the account (direction flag from property 7, leaf from 29). Builds
// "#TmpQc" (all lines of the first period of use to E) when the book asks
// for it and leaves it to the next run; on PostgreSQL the statement reads
// those lines itself and "#TmpQc" is a view of them.
struct ThreeColumnStatement {
    LedgerStatement statement;
    int directionFlag = 0;
    bool leaf = false;
};
ThreeColumnStatement ComposeThreeColumnStatement(const LedgerRun& run, LedgerRequest& request, QString& dimensionCode,
                                                 const QString& account);

void LoadThreeColumnBalance(const LedgerRun& run, LedgerRequest& request, QString& dimensionCode,
                            const QString& account);
void FillThreeColumnBalance(const LedgerRun& run, const LedgerStatement& statement, int endPeriod, int directionFlag,
                            bool leaf);

// The captions of a period's lines by the side's last closed period (13
// counts as 0).
QString GetMonthTotalText(int period, int lastClosedPeriod);
QString GetCumTotalText(int period, int endPeriod, bool leaf, int lastClosedPeriod);

}  // namespace arap
