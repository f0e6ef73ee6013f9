#pragma once
// Moving documents between partners ("BZ"): the list of the source
// partner's open documents (or document lines) with the amounts to move,
// the rules of entering them, and the move itself. The window "应收冲应收"
// / "应付冲应付" (transfers/windows/frmBZ) shows the rows and its messages.
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/Side.h"
#include "transfers/TransferHelpers.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace arap {

struct Session;

inline const QString kBzDebit = QStringLiteral("借");
inline const QString kBzCredit = QStringLiteral("贷");
inline const QString kBzDebitTotal = QStringLiteral("  借方合计");
inline const QString kBzCreditTotal = QStringLiteral("  贷方合计");

// One row of the list: a document (or line), or one of the two total rows
// at the end. Amounts are shown in the row's direction: a receipt or
// payment of the side's counter type and a red document negated.
struct BzRow {
    QString cInvCode;  // line level only
    QString subKey;    // receipt line id; at line level the line id or contract row
    QString typeCode;
    QString typeName;  // or the total row's caption
    QString vouchId;
    QDate date;
    QString contractId;
    QString contractName;
    QString invName;
    QString direction;  // "借" / "贷"
    bool red = false;
    bool total = false;
    Money amount;
    Money balance;
    std::optional<Money> move;  // the amount to move; none when empty
};

// An answer of an entry or a step: refused with its text and flags, and
// the field the focus goes to.
using BzAnswer = TransferAnswer;

// What "确定" moves.
struct BzMoveArgs {
    QDate date;
    QString source;  // partner codes
    QString target;
    QString currency;
    QString rateText;
};

struct BzMoveResult {
    BzAnswer answer;   // a refusal before anything was posted
    bool tried = false;  // the posting was asked for (the list is then emptied)
    QString number;      // the processing number; empty when the posting failed
    QString reason;      // why the posting failed, when it said
};

class BzSheet {
public:
    Side side = Side::AR;
    bool byLine = false;
    std::vector<BzRow> rows;  // documents, then the two total rows (none before a list)

    // The rows of the open-document query, the total rows after them;
    // progress(n) runs after every 100 rows.
    void load(const RecordSet& rs, Side side, bool byLine, const std::function<void(int)>& progress = {});
    void clear() { rows.clear(); }
    int documentCount() const;
    bool isDocument(int row) const { return row >= 0 && row < int(rows.size()) && !rows[size_t(row)].total; }

    // A typed amount for a document row: refused with its message (16);
    // zero empties it. The totals follow.
    BzAnswer enter(int row, const QString& text);
    // Double-click: an amount present is cleared, else the balance taken.
    void toggle(int row);
    // "全选": every row, the total rows included, takes its balance.
    void selectAll();
    // "全消": every amount emptied, the totals 0.
    void clearAll();
    // The amount totals of the two total rows (SumBzAmounts).
    void sumAmounts();
    // Each document (consecutive rows of one type and number) moved in the
    // sign of its balance, and wholly only when every line is taken at its
    // balance; false otherwise (CheckBzAmounts).
    bool checkAmounts() const;
    // One merge row per document row with an amount, in list order.
    clsNewDJList request(const Session& s, const BzMoveArgs& args, double rate) const;

    // The checks of "确定" in their order, the date checked again as the
    // listing checked it, then the posting (JZ_BZ).
    BzMoveResult move(const Session& s, const BzMoveArgs& args) const;

private:
    void addTotals();
};

// The kinds a merge lists: the sum of the ticked values (1, 2, 4, 8).
int BzKindMask(bool invoices, bool others, bool advances, bool contracts);

}  // namespace arap
