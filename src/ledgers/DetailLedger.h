#pragma once
// The detail-ledger engines: one statement per ledger (an opening row per
// pair of first- and second-level item, then every voucher line of the
// chosen periods, in pair and date order), read forward once and written
// to the grid with the running balance, the month and year rows of each
// period, the totals of each first-level item and the grand totals. The
// fill keeps seven small amount records and no list of rows. Table and
// column names come only from the kind table; every value is bound.
#include "ledgers/BalanceTable.h"
#include "ledgers/LedgerRequest.h"
#include "platform/ledger/LedgerRowSink.h"
#include "platform/db/Money.h"
#include "platform/session/Session.h"

#include <QString>

namespace arap {

// One set of ledger amounts: movements, balances (debit minus credit on
// both sides) and the direction word of the balance.
struct LedgerAmount {
    double price = 0;
    double rate = 0;
    Money debit;
    Money debitForeign;
    double debitQuantity = 0;
    Money credit;
    Money creditForeign;
    double creditQuantity = 0;
    QString direction = QStringLiteral("平");
    Money balance;
    Money balanceForeign;
    double balanceQuantity = 0;
};

// Adds the source's six movements to the target. copyBalance true: the
// target takes the source's balances and direction; false: the source's
// balances are added (the direction stays); absent: nothing more.
void AddTotals(LedgerAmount& target, const LedgerAmount& source);
void AddTotals(LedgerAmount& target, const LedgerAmount& source, bool copyBalance);
// The three balances to zero; the direction stays.
void ClearTotals(LedgerAmount& a);
// Price, rate and the six movements to zero.
void ClearMovements(LedgerAmount& a);

// The decimals the cells are written with.
struct LedgerDigits {
    int rate = 2;
    int price = 2;
    int quantity = 2;
};
// Cells 9 to 20 of a grid row, TAB-joined: rate, price, debit quantity,
// foreign and local, credit likewise, direction, balance quantity and
// foreign balance (turned for a "贷" row), balance unsigned; empty for 0.
QString FormatLedgerAmounts(const LedgerAmount& a, const LedgerDigits& digits);

// The statement of a detail ledger in its two parts: the grouped opening
// rows and, after them (" UNION ALL …"), the voucher lines with the order.
struct DetailStatement {
    LedgerStatement opening;
    LedgerStatement lines;
    // When the first level is an indexed line column: its codes in order
    // (rangeCodes) and the two parts with that column bounded, from one
    // code (">= ?") or between two ("AND < ?"), each bound's value to be
    // appended to its part's values. The ledger is then read a range of
    // first-level codes at a time, each sorted alone, so the first rows
    // come before the whole ledger is sorted.
    QString rangeCodes;
    QString openingFrom, openingBetween;
    QString linesFrom, linesBetween;
};

// The statement of kinds 0, 1 and 3 to 7, or of the three-column kind
// (threeColumn): maps the request's columns in place, replaces a person
// code by its name, builds "#TmpQc" when the book asks for it.
DetailStatement ComposeDetailStatement(const LedgerRun& run, LedgerRequest& request, QString& itemCode,
                                       const QString& account, bool threeColumn);

// The detail ledger into the grid: the statement, the grid's reset to its
// two header rows and four fixed columns, the fill, the drop of "#TmpQc".
// `stop` is the window's stop flag, read at each block end; the caption
// callback lets the window's message loop run. On an error the reader
// is closed, "#TmpQc" dropped, the drawing on again, and the error passed on.
void LoadDetailLedger(const LedgerRun& run, LedgerRequest& request, QString& itemCode, const QString& account,
                      const bool& stop);
// The three-column detail ledger (kind 2): no closing totals.
void LoadThreeColumnDetail(const LedgerRun& run, LedgerRequest& request, QString& itemCode, const QString& account,
                           const bool& stop);

// Reads the statement forward once and writes the rows.
void FillDetailLedger(const LedgerRun& run, const DetailStatement& statement, int startPeriod, const QString& account,
                      bool noClosingTotals, const bool& stop);

}  // namespace arap
