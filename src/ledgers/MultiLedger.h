#pragma once
// The multi-column ledger of one partner on one controlled account: every
// general-ledger line of the partner on the leaf accounts below the
// account, with the running balance of the whole account and one more
// column per subordinate account (one grade below, with partner
// accounting), an opening row, and a month and year row after each
// period. The lines are read forward once, in date order; the opening
// balances and the year captions' periods are summed by the server.
#include "ledgers/BalanceTable.h"
#include "platform/ledger/LedgerRowSink.h"
#include "platform/gl/GlLedger.h"
#include "platform/session/Session.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace arap {

struct SubKmEntry {
    QString code;
    QString name;
    int column = 0;          // its grid column, set by SetLedgerGrid
    bool debitSide = true;   // the chosen account's balance direction
    bool amountAnalysis = false;
};

// The subordinate accounts of the chosen account, kept by the window from
// one GetSubKms to the next.
using SubKmList = QList<SubKmEntry>;

// Fills the list with the accounts one grade below the account that carry
// the side's partner accounting, in code order; false when there is none.
bool GetSubKms(const Session& s, SubKmList& list, const QString& account, bool amountAnalysis);
// Lays the grid out for the list (2 header rows, 3 fixed columns, columns
// 0-7 and one column per entry) and writes the entries' columns.
void SetLedgerGrid(SubKmList& list, LedgerRowSink& grid, const GlGridDef& def = GlGridDef());
// The leaf accounts with the side's partner accounting under the entries.
QStringList GetLeafKms(const Session& s, const SubKmList& list);
// The entry a line's account belongs to (the longest code first); an
// entry in amount analysis takes only lines on its own side.
bool FindSubKm(const SubKmList& list, const QList<int>& gradeLengths, const QString& code, bool debit, int& index,
               int& column);
// The detailed model's balance of the partner on the subordinate account
// before the start period, under the login's partner and department rights.
void GetSubKmBalance(const Session& s, const QString& code, int startPeriod, GlBalanceRecord& record,
                     const QString& partner, bool withYearToDate);
// The period the year caption calls the last: a leaf account's last line
// period of the partner (13 when none); else the last closed period.
int LastGLPeriod(const Session& s, const QString& account, const QString& partner);
// Appends the ledger rows to the grid that SetLedgerGrid laid out.
void BuildMultiLedger(const Session& s, const SubKmList& list, LedgerRowSink& grid, bool includeUnposted,
                      int startPeriod, int endPeriod, const LedgerCaption& caption, const QString& partner);

}  // namespace arap
