#pragma once
// The aging analysis of receivables or payables: the condition document
// the request builds (terms, never SQL), and the server that ages the open
// amounts of the side's ledger at an end date by interval, by month or by
// document, set-based in SQL, and answers with the head (column layout) and
// body (rows) documents the result window reads.
#include "platform/db/RecordSet.h"
#include "platform/session/Progress.h"
#include "platform/session/Session.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace arap {

// One restriction of the ledger rows: a field of the fixed list with one
// value, a range (an empty end leaves that side open), or "not empty".
struct AgeTerm {
    QString field;  // lower-cased, one of AgeTermFields()
    bool range = false;
    bool notEmpty = false;
    QString from;
    QString to;
    QString value;
};

// The fields a term may name: the request's code and name items, the
// currency, the item class and item, and the query and detail objects.
const QStringList& AgeTermFields();

struct AgeCondition {
    Side side = Side::AR;
    int icxtype = 0;   // query object 0-14
    int imxtype = 0;   // detail object 0-8, 100 by query object
    QList<AgeTerm> where;
    QString currency;  // empty: every currency in local amounts
    QDate endDate;
    int months = 6;    // fxMonth 1-36
    int fxtype = 0;    // 0 documents, 1 advances, 2 net balance
    int showtype = 0;  // 0 by interval, 1 by month, 2 by document
    bool includeUnverified = false;
    bool showCredit = false;
    int fxstyle = 0;       // 0 rows registered up to the end date, 1 every row of documents dated up to it
    int cIncZG = 0;
    int fxdate = 0;        // 0 from the due date, 1 from the document date
    int paycondition = 0;  // 0 the document's due date, 1 the partner's payment condition

    // The fourteen lines the request writes (CR LF between them), every
    // text escaped; the end date as yyyy-MM-dd.
    QString toXml() const;
    // Nothing for a malformed document, a value out of its range or a term
    // outside the list.
    static std::optional<AgeCondition> fromXml(const QString& xml);
};

// The field and caption of a query object (0-14) and of a detail object
// (0-8); the partner's caption by side.
QString AgeQueryField(int icxtype);
QString AgeQueryCaption(int icxtype, Side side);
QString AgeDetailField(int imxtype);
QString AgeDetailCaption(int imxtype, Side side);

class AgeServer {
public:
    // True with the body and head documents; false with the prompt
    // ("账龄分析条件不合法" for a condition that does not read, the reason
    // for anything else). The mode is accepted for the callers' sake.
    // progress counts the run's statements.
    bool compute(const Session& session, const QString& condition, QString& body, QString& head, QString& prompt,
                 int mode = 0, const Progress& progress = {});
    // Code and name of each query-object value of the last result.
    RecordSet queryItems() const { return m_items; }

private:
    RecordSet m_items;
};

}  // namespace arap
