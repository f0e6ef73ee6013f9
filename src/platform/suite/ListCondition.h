#pragma once
// The list-query condition: the XML a filter or location dialog hands to
// its list or search. One root element "condition" with optional
// attributes, and one child per criterion named after the field it
// restricts, in one of two forms:
//   - a range: attributes "start" and "end" (both inclusive), each left out
//     when its box is empty; the element is written even without either;
//   - a value: the element's text.
// A list appends one "Order" element per sorted column (attributes "name"
// and "value") before it queries. The condition is built and read on a
// QDomDocument, never as concatenated text.
#include "platform/db/SqlValue.h"

#include <QDomDocument>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace arap {

class ListCondition {
public:
    // One criterion as read back. A range has start and/or end (absent
    // bounds are nullopt); a value has its text in `value`.
    struct Element {
        QString name;
        bool range = false;
        std::optional<QString> start;
        std::optional<QString> end;
        QString value;
    };
    struct Order {
        QString name;
        QString value;
    };

    ListCondition();
    // Reads a condition; nullopt when the text is not XML or its root is
    // not "condition".
    static std::optional<ListCondition> fromXml(const QString& xml);
    static std::optional<ListCondition> fromDocument(const QDomDocument& doc);

    // Builders, each appending one child in call order. An empty bound is
    // left out of a range.
    ListCondition& addRange(const QString& name, const QString& start, const QString& end);
    ListCondition& addValue(const QString& name, const QString& value);
    // A flag as "1" or "0".
    ListCondition& addFlag(const QString& name, bool on);
    ListCondition& addOrder(const QString& name, const QString& value);
    // Root attributes: "type", "bReport", "csubid", ...
    ListCondition& setAttribute(const QString& name, const QString& value);
    QString attribute(const QString& name) const;

    // The criteria in document order, "Order" elements left out.
    QList<Element> elements() const;
    // The first criterion of that name (any case), or nullopt.
    std::optional<Element> element(const QString& name) const;
    QList<Order> orders() const;

    const QDomDocument& document() const { return m_doc; }
    QString toXml() const;

private:
    QDomElement root() const;
    QDomDocument m_doc;
};

// How a target column is compared with a criterion.
enum class ConditionKind {
    Text,       // col = ? / col >= ? / col <= ?
    Date,       // the same with the date as "yyyy-MM-dd"
    Amount,     // the same with the amount as Money units
    Flag,       // "True"/"1" -> 1, "False"/"0" -> 0
    Audited,    // "1": audited documents wanted (pairs with Unaudited)
    Unaudited,  // "1": unaudited documents wanted
    TypeClass,  // "0" every class, else col = the class
    TypeCodeOrName,  // col = ? OR the type-name column = ? (a code or a name)
    Including,  // "0": only rows whose flag column is 0; "1": every row
    Settled,    // "1": rows whose flag column is 1 wanted (pairs with Unsettled);
    Unsettled,  // rows whose flag is Null pass either way
    State,      // "1" audited, "0" not audited, "" any: COALESCE(col, 0) = ?
};

// One criterion a target understands: the element name, the column it
// restricts and how.
struct ConditionColumn {
    const char* element;
    const char* column;
    ConditionKind kind;
};

// A table or view a list condition may restrict, with the criteria it
// understands. Targets form one fixed list (ListCondition.cpp); a filter
// or list with criteria or tables of its own adds its target there.
struct ConditionTarget {
    const char* name;
    QList<ConditionColumn> columns;
    // The columns an "Order" element may sort by; others are ignored.
    QStringList orderColumns = {};

    const ConditionColumn* column(const QString& element) const;
    // The column of that name (any case) as the target spells it, or "".
    QString orderColumn(const QString& name) const;
};

// The target of that name (any case); Error for a name not in the list.
const ConditionTarget& FindConditionTarget(const QString& name);

// A WHERE text with "?" placeholders and the values bound to them, in
// order. An empty text restricts nothing.
struct SqlCondition {
    QString where;
    SqlParams params;

    // The text to put after WHERE: "1 = 1" when nothing restricts.
    QString whereOrTrue() const;
};

// Translates the condition for the target: a range restricts by the
// bounds given, a value element by equality, an empty element not at all;
// "Order" elements and root attributes are the list's business and are
// left out. The audit pair restricts only when exactly one of the two
// states is wanted (a missing element counts as wanted); with neither
// wanted nothing matches. Throws Error naming the element for an element
// the target does not know and for a date, amount or flag that does not
// read as one; nothing typed ever becomes SQL text.
SqlCondition TranslateListCondition(const ListCondition& condition, const QString& target);

// The ORDER BY list of the condition's "Order" elements for the target:
// "col ASC, col DESC" in element order, only for the target's sortable
// columns and the values "asc"/"desc" (any case); others are left out.
// Empty when nothing sorts.
QString ListOrderSql(const ListCondition& condition, const QString& target);

}  // namespace arap
