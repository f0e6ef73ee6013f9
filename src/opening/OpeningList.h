#pragma once
// The opening-balance list: the conditions of its filter dialog as a
// record, turned into the where condition over the period-0 detail rows
// and the filter over each document's amounts, both with every value
// bound; the grouped statement of one row per opening document (type,
// number, partner, side) whose foreign or local net is not zero; and the
// local total of the listed rows.
#include "platform/db/Money.h"
#include "platform/db/RowFeed.h"
#include "platform/suite/ListCondition.h"

#include <QDate>
#include <QString>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace arap {

struct Session;

// The document kinds of the filter's first list, as the side names them.
inline const QString kAllKinds = QStringLiteral("所有种类");
inline const QString kContractKind = QStringLiteral("合同结算单");
QString InvoiceKind(bool ap);   // "销售发票" / "采购发票"
QString VouchKind(bool ap);     // "应收单" / "应付单"
QString AdvanceKind(bool ap);   // "预收款" / "预付款"
QString NoteKind(bool ap);      // "应收票据" / "应付票据"
// The kinds the list offers, "所有种类" first; the contract settlement
// only while contract management is in use.
QStringList OpeningKinds(bool ap, bool contracts);
// The fixed type codes of a kind ("48", "49" for the advances, ...); the
// "R"/"P" documents come from the type table; none for "所有种类".
QStringList OpeningKindTypeCodes(bool ap, const QString& kind);

inline const QString kPositive = QStringLiteral("正向");
inline const QString kNegative = QStringLiteral("负向");

// What the dialog hands over, checked and looked up: codes, not names.
struct OpeningFilterInput {
    QString kind;       // a text of OpeningKinds; "" or "所有种类": every kind
    QString typeCode;   // "" for every type
    QString direction;  // "", "正向" or "负向"
    QString vouchFrom, vouchTo;
    QDate dateFrom, dateTo;
    QString account;    // prefix
    QString currency;
    QString unit;       // the held partner code
    QString item;       // the held item code
    QString department; // prefix
    QString person;
    QString contractType;
    QString contractFrom, contractTo;
    std::optional<Money> foreignFrom, foreignTo;
    std::optional<Money> localFrom, localTo;
};

// The where condition over the detail view's columns: up to fifteen
// fragments in a fixed order joined by " And ", without a leading
// conjunction. Empty when nothing restricts.
SqlCondition BuildVouchWhere(bool ap, const OpeningFilterInput& in);
// The filter over a document's iAmount_f / iAmount: direction, then the
// foreign and the local ranges.
SqlCondition BuildVouchFilter(const OpeningFilterInput& in);
// The condition with its values written in (texts quoted, apostrophes
// doubled; amounts as plain decimals; dates "yyyy-MM-dd"): what it says,
// for reading only, never to run.
QString RenderCondition(const SqlCondition& c);
// An amount as a plain decimal without group separators or trailing
// zeros: 1234.5, 0, -12.
QString PlainAmount(Money m);

// The rows read at a time.
inline constexpr int kOpeningFeedWindow = 100000;

struct OpeningListStatement {
    QString select;
    QString order;
    SqlParams params;
    RowFeed feed(Db& db) const { return RowFeed(db, select, order, params); }
};

// The grouped statement of the side's view: the where condition, then the
// rights condition (the service's own text on "cAuthID" and "cDeptCode"),
// grouped by type, number, partner and side, kept while the foreign or the
// local net is not zero, the filter on the grouped amounts, in the order of
// each document's last ledger row.
OpeningListStatement OpeningListQuery(bool ap, const SqlCondition& where, const SqlCondition& filter,
                                      const QString& rights);
// The same with the session's rights.
OpeningListStatement OpeningListQuery(const Session& s, const SqlCondition& where, const SqlCondition& filter);

// The tool bar's rules of the list.
struct OpeningPeriods {
    int firstPeriod = 1;     // this system's first period of the year
    int lastClosed = 0;      // its last closed period
    int loginYear = 0;
    QDate thisStart;         // start dates; invalid: not in use
    QDate glStart;
    QDate cmStart;
};
// Opening balances change only while the first month is open.
bool OpeningEditable(const OpeningPeriods& p);
// "对账": the general ledger starts with this system's first month, or in
// an earlier year, or in this system's year and month.
bool OpeningCompareVisible(const OpeningPeriods& p);
// "引入": contract management in use, started no later than this system,
// the first month open, the login year this system's start year.
bool OpeningImportVisible(const OpeningPeriods& p);

// The card an opening row opens: the window and its members in the order
// they are set; key and flag read from the stored invoice. An empty window
// for a code that opens nothing.
struct OpeningCardMember {
    QString name;
    QVariant value;
};
struct OpeningCard {
    QString window;
    QList<OpeningCardMember> members;
    // An invoice that is no longer stored: opened all the same with key 0.
    bool invoiceMissing = false;
    // The contract settlement's card takes this claim (system id + "21101").
    QString claim;
};
OpeningCard OpeningCardFor(const Session& s, const QString& typeCode, const QString& number);

// The local total: "借 " or "贷 " and the absolute sum "#,##0.00", "0.00"
// without a direction when the sum is zero.
QString NatSumText(Money sum);

}  // namespace arap
