#pragma once
// Receivables against payables ("9I" on AR, "9J" on AP): the rows of the
// own side and of the counterpart listed for one partner that is customer
// and vendor at once, the conditions that list them, the request built from
// the amounts entered (manual transfer) or chosen in query order up to a
// total (automatic transfer), and the posting. The window "应收冲应付" /
// "应付冲应收" (transfers/windows/frmYscyf) shows the rows and the messages.
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/refer/ReferFilter.h"
#include "platform/session/Side.h"
#include "transfers/AmountColumn.h"

#include <QDate>
#include <QString>
#include <vector>

namespace arap {

struct Session;

inline constexpr int kYscyfByLine = 3;
inline const QString kYscyfClaim = QStringLiteral("050502");
inline const QString kYscyfTotal = QStringLiteral("合  计");

// A listed document or line: columns 1 to 9 of the grid.
struct YscyfRow : AmountRow {
    QString subKey;  // line key: the line id, or a contract row's key
    QString typeCode;
    QDate date;
    QString contractId;
    QString contractName;
    QString column7;  // product name (by line) or kind of money (advances)
};

// One grid: the documents of a side as the open-document query gave them.
struct YscyfGrid {
    Side side = Side::AR;  // whose documents
    int level = 2;
    std::vector<YscyfRow> rows;

    // advances: the mode of receipts against payments, column 7 telling an
    // advance from a settlement.
    void load(const RecordSet& rs, Side side, int level, bool advances);
    bool hasDocuments() const { return !rows.empty(); }
    Money balanceTotal() const;
    Money amountTotal() const { return TransferAmountTotal(rows); }
};

// What lists a side's open documents.
struct YscyfFilter {
    Side side = Side::AR;  // the side queried
    QString partner;       // codes
    QString dept;
    QString person;
    QString currency;
    QDate date;
    bool advances = false;  // Opt2: one type of receipt or payment
    bool negative = false;  // "负单据"
    QString contract;
};

// The condition of the list (values bound: a contract number with a quote
// is looked for as typed).
ReferFilter YscyfCondition(const YscyfFilter& f);
// Kind mask of the list: invoices, other documents and contract
// settlements; receipts and payments in the mode of advances.
inline int YscyfKindMask(bool advances) { return advances ? 0 : 11; }
// The receipt or payment type listed in the mode of advances.
QString YscyfAdvanceType(Side queried, bool negative);

// The head of a request.
struct YscyfHead {
    QString custCode;  // own partner
    QString vendCode;  // counterpart
    QString deptCode;
    QString person;
    QString currency;
    double rate = 1;
    QDate date;
    bool pre = false;       // Opt2
    bool negative = false;  // "负单据": every amount negated
};

// The request of a manual transfer: one entry per row with an amount not 0,
// own rows into CDJlist1, counterpart rows into CDJlist2, each list's local
// rounding, in a foreign currency, on an entry whose document can take it.
clsZZ YscyfRequest(const Session& s, const YscyfHead& head, const YscyfGrid& own, const YscyfGrid& counterpart);

// The automatic run's choice: open rows in query order until the total is
// used up on each side.
struct YscyfAutoPlan {
    clsZZ request;
    Money ownSum;  // foreign, before negation
    Money counterpartSum;
    bool found() const { return request.CDJlist1->count() > 0 || request.CDJlist2->count() > 0; }
    // The question when neither side reached the total; empty otherwise.
    QString question;
};
YscyfAutoPlan YscyfAllocate(const Session& s, const YscyfHead& head, Money total, const RecordSet& own, int ownLevel,
                            const RecordSet& counterpart, int counterpartLevel);

// The dates a transfer posts on, for both sides: the other side in use,
// not before the first day of a side's start month (when it started in the
// login year), not in a side's closed month; this side's own start and
// closing only with ownToo (its listing has checked them). Refusals (64)
// name focusField.
TransferAnswer CheckYscyfSides(const Session& s, const QDate& date, bool ownToo, const QString& focusField);

// The posting ("9I" on AR, "9J" on AP): the processing number, or "" with
// the reason ("记账失败！" when the posting gave none).
QString PostYscyf(const Session& s, clsZZ& request, QString& reason);
QString YscyfCode(Side side);

}  // namespace arap
