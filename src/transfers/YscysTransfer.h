#pragma once
// Advances against documents ("9K" on AR, "9L" on AP): the advance receipts
// or payments of one partner and that partner's open documents of the same
// side, each listed for the window "预收冲应收" / "预付冲应付"
// (transfers/windows/frmYscys), the conditions that list them and the sort
// of a list by a header click. The amounts entered per row follow the
// transfer grids' amount-column rules (transfers/AmountColumn).
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "platform/refer/ReferFilter.h"
#include "platform/session/Side.h"
#include "transfers/AmountColumn.h"

#include <QDate>
#include <QString>
#include <vector>

namespace arap {

inline const QString kYscysClaim = QStringLiteral("050501");
inline const QString kYscysTotal = QStringLiteral("合  计");
inline constexpr int kYscysAdvanceMask = 4;    // advances
inline constexpr int kYscysDocumentMask = 11;  // invoices, other documents, contract settlements

// Which list: the advances (10 columns) or the documents (13 columns).
enum class YscysList { Advances = 1, Documents = 2 };

// A listed advance or document (line).
struct YscysRow : AmountRow {
    QString key;       // advances: the row's ID; documents by line: the line key
    QString typeCode;  // cVouchType
    QDate date;
    QDate expire;         // documents
    QString settleStyle;  // advances
    QString product;      // documents by line
    QString orderNo;
    QString contractId;
    QString contractName;
    Money whole;  // iAmount_f
};

// One list as the open-document query gave it.
struct YscysGrid {
    YscysList list = YscysList::Advances;
    int level = 2;
    std::vector<YscysRow> rows;

    void load(const RecordSet& rs, YscysList list, int level);
    bool hasRows() const { return !rows.empty(); }
    Money balanceTotal() const;
    Money amountTotal() const { return TransferAmountTotal(rows); }

    int columnCount() const { return columnCount(list); }
    // The text a data row shows in a column, as the list lays it out.
    QString cell(int row, int column) const;

    static int columnCount(YscysList list) { return list == YscysList::Advances ? 10 : 13; }
    static int amountColumn(YscysList list) { return list == YscysList::Advances ? 8 : 12; }
    static int balanceColumn(YscysList list) { return list == YscysList::Advances ? 7 : 11; }
    // The columns sorted by number: amount, balance and transfer amount.
    static bool isNumberColumn(YscysList list, int column);
};

// Sorts the data rows by a column (the totals follow the rows). Number
// columns: rows with an empty cell first, in their order, then by number;
// other columns by their text. Ties keep their order.
void SortYscysRows(YscysGrid& grid, int column, bool ascending);

// What lists the advances or the documents of one partner.
struct YscysFilter {
    Side side = Side::AR;
    bool normal = true;  // the side's own bill; false: the opposite bill, red documents
    QString partner;     // code
    QString deptFrom;    // codes; empty: no bound
    QString deptTo;
    QString personFrom;
    QString personTo;
    QString currency;
    QDate date;
    QString orderNo;
    QString contract;
};

// The advance's bill type: "48" receipts, "49" payments; the own side's in
// the normal direction, the other one reversed.
QString YscysAdvanceType(Side side, bool normal);

// The conditions of the two lists (values bound: order and contract
// numbers with quotes are looked for as typed).
ReferFilter YscysAdvanceCondition(const YscysFilter& f);
ReferFilter YscysDocumentCondition(const YscysFilter& f);

}  // namespace arap
