#pragma once
// Advances against documents ("9K" on AR, "9L" on AP): the advance receipts
// or payments of one partner and that partner's open documents of the same
// side, each listed for the window "预收冲应收" / "预付冲应付"
// (transfers/windows/frmYscys), the conditions that list them and the sort
// of a list by a header click. The amounts entered per row follow the
// transfer grids' amount-column rules (transfers/AmountColumn).
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/refer/ReferFilter.h"
#include "platform/session/Progress.h"
#include "platform/session/Side.h"
#include "transfers/AmountColumn.h"
#include "transfers/TransferHelpers.h"
#include "vouchers/VoucherRecords.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace arap {

struct Session;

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
// Whether the advance condition finds open receipts (payments) that are no
// advance (款项类型 应收款/应付款): those are settled through the write-off,
// never here. Raises the query's error.
bool YscysOpenNonAdvanceReceipts(const Session& s, const YscysFilter& f);

// The processing of the transfer: "9K" on AR, "9L" on AP.
QString YscysCode(Side side);

// What a manual transfer posts on: the listed partner, the advances' currency
// and rate (1 for the local currency), the transfer date.
struct YscysHead {
    Side side = Side::AR;
    bool normal = true;  // false: every amount posted negative
    QString partner;     // code
    QString currency;
    double rate = 1;
    QDate date;
};

// The entered amounts, in this order: advances within their balances and
// not all 0; documents within their balances where those are positive and
// not all 0; the two sums equal; no advance, then no document, with an
// amount above 0 dated after the transfer date. Refusals carry flags 48.
TransferAnswer CheckYscysAmounts(Side side, const YscysGrid& pre, const YscysGrid& docs, const QDate& date);

// The request of a manual transfer: the advances with an amount into
// CJSDList, the documents with an amount into CDJlist1, each list's local
// rounding, in a foreign currency, on an entry whose document can take it.
// A line's product comes from its own line table (ProductOfLine), a
// contract line carries its key.
clsZZ YscysRequest(const Session& s, const YscysHead& h, const YscysGrid& pre, const YscysGrid& docs);

// The automatic transfer's conditions: those of the two tabs, the partner
// range (codes; empty: no bound), the advances' rate and the typed total.
struct YscysAutoConditions {
    YscysFilter pre;   // side, direction, ranges, currency, date, order and contract of the advances
    YscysFilter docs;  // ranges, currency, order and contract of the documents
    QString partnerFrom;
    QString partnerTo;
    double rate = 1;
    std::optional<Money> total;  // none: no total typed
};

// The partners with an advance balance under the conditions and the user's
// rights (columns cDwCode, iRAmount_f), one grouped statement over the
// detail ledger, in code order so that a run repeats.
RecordSet YscysPartnerBalances(const Session& s, const YscysAutoConditions& c);

// One partner's open documents balance under the documents' conditions.
Money YscysDocumentBalance(const Session& s, const YscysAutoConditions& c, const QString& partner);

// A line of the run's report: the amount transferred ("#,###,###.00",
// negative in the reverse direction) or why nothing was.
struct YscysAutoRow {
    QString code;
    QString name;
    QString text;
    bool posted = false;
    Money amount;    // foreign, signed as posted
    QString number;  // the processing
};

struct YscysAutoResult {
    std::vector<YscysAutoRow> rows;
    // The voucher requests of the posted partners (one batch), when the
    // option YscysNeedZd asks for them.
    std::shared_ptr<clsZDList> vouchers = std::make_shared<clsZDList>();
    // A partner was locked or posted: the report is shown.
    bool tried = false;
    // A database error that stopped the run (the partners before it stand).
    QString error;
};

// Called before each partner: partners done, partners in all, the label.
using YscysAutoProgress = Progress;

// The automatic transfer over the partners of YscysPartnerBalances: each
// partner locked in turn, the least of its advance balance, its documents'
// balance and what is left of the total spent over its advances by date
// and its documents by due date, posted as one processing. The total falls
// only by what was posted.
YscysAutoResult AutoYscys(const Session& s, const YscysAutoConditions& c, const RecordSet& balances,
                          const YscysAutoProgress& progress = {});

}  // namespace arap
