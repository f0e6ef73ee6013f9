/*
 * Builds, reads and translates list filters. A filter is a small XML tree; the builders append
 * children to it in call order, and elements() and orders() read them back as criteria and sort
 * keys. Translation finds the target in a fixed table, matches each criterion to a column of that
 * target and yields a WHERE text with placeholders plus the values to bind. Column names come from
 * the table alone, while typed text travels as a parameter, so placeholders and values have to be
 * added in the same order. An unknown target or criterion throws; an unknown sort column is
 * skipped.
 */
#include "platform/suite/ListCondition.h"

#include "platform/db/Error.h"
#include "platform/text/DateText.h"


namespace arap {

namespace {

// Every refusal in this file carries this one number, whether the target, the criterion or its
// value is at fault; the message text tells them apart.
constexpr int kConditionError = 50221;
// These names are compared exactly when a condition is read. A root spelled "Condition" is
// refused, and a child spelled "order" would be taken for a criterion.
const QString kRoot = QStringLiteral("condition");
const QString kOrder = QStringLiteral("Order");
const QString kStart = QStringLiteral("start");
const QString kEnd = QStringLiteral("end");

// The other documents of one side (views AR_ApVouch / AP_ApVouch).
const QList<ConditionColumn> kApVouchColumns{
    {"cVouchType", "cVouchType", ConditionKind::Text},
    {"cDwCode", "cDwCode", ConditionKind::Text},
    {"cDeptCode", "cDeptCode", ConditionKind::Text},
    {"cPerson", "cPerson", ConditionKind::Text},
    {"cVouchID", "cVouchID", ConditionKind::Text},
    {"dVouchDate", "dVouchDate", ConditionKind::Date},
    {"cExch_Name", "cexch_name", ConditionKind::Text},
    {"bplus", "bplus", ConditionKind::Flag},
    {"iAmount_f", "iAmount_f", ConditionKind::Amount},
    {"iAmount", "iAmount", ConditionKind::Amount},
    {"cOperator", "cOperator", ConditionKind::Text},
    {"bChecked", "cCheckMan", ConditionKind::Audited},
    {"bNoChecked", "cCheckMan", ConditionKind::Unaudited},
    {"cCheckMan", "cCheckMan", ConditionKind::Text},
};

// The document processing list of one side (views AR_DocList /
// AP_DocList): the elements of the document filter. The sales or purchase
// type and the maker go by the side's own element names.
QList<ConditionColumn> docListColumns(bool ap)
{
    // Two elements may share one column: bSettled and bNoSettled both point at bWholeSettled, and
    // their kinds make them a pair for the translation.
    QList<ConditionColumn> cols{
        {"cTypeClass", "cTypeClass", ConditionKind::TypeClass},
        {"cVouchType", "cVouchType", ConditionKind::TypeCodeOrName},
        {"cDwCode", "cDwCode", ConditionKind::Text},
        {"cDeptCode", "cDeptCode", ConditionKind::Text},
        {"cPerson", "cPerson", ConditionKind::Text},
        {"cVouchID", "cVouchID", ConditionKind::Text},
        {"dVouchDate", "dVouchDate", ConditionKind::Date},
        {"cExch_Name", "cexch_name", ConditionKind::Text},
        {"bplus", "bplus", ConditionKind::Flag},
        {"iAmount_f", "iAmount_f", ConditionKind::Amount},
        {"iAmount", "iAmount", ConditionKind::Amount},
        {"bChecked", "cCheckMan", ConditionKind::Audited},
        {"bNoChecked", "cCheckMan", ConditionKind::Unaudited},
        {"bPayment", "bpayment", ConditionKind::Including},
        {"bSettled", "bWholeSettled", ConditionKind::Settled},
        {"bNoSettled", "bWholeSettled", ConditionKind::Unsettled},
        {"cCheckMan", "cCheckMan", ConditionKind::Text},
    };
    // Under either name the maker restricts cOperator. cChecker can be filtered only when ap is
    // false, although both sides may sort by it.
    if (ap) {
        cols << ConditionColumn{"cPTCode", "cPTCode", ConditionKind::Text}
             << ConditionColumn{"cPBVMaker", "cOperator", ConditionKind::Text};
    } else {
        cols << ConditionColumn{"cSTCode", "cSTCode", ConditionKind::Text}
             << ConditionColumn{"cMaker", "cOperator", ConditionKind::Text}
             << ConditionColumn{"cChecker", "cChecker", ConditionKind::Text};
    }
    return cols;
}

// The contract settlement list of one side (views AR_BalanceList /
// AP_BalanceList): the elements of the settlement filter.
const QList<ConditionColumn> kBalanceListColumns{
    {"cDwCode", "cDwCode", ConditionKind::Text},
    {"cDeptCode", "cDeptCode", ConditionKind::Text},
    {"cPerson", "cPerson", ConditionKind::Text},
    {"dVouchDate", "dVouchDate", ConditionKind::Date},
    {"cExch_Name", "cExch_Name", ConditionKind::Text},
    {"bplus", "bplus", ConditionKind::Flag},
    {"iAmount_f", "iAmount_f", ConditionKind::Amount},
    {"iAmount", "iAmount", ConditionKind::Amount},
    {"cOperator", "cOperator", ConditionKind::Text},
    {"cContractType", "cContractType", ConditionKind::Text},
    {"cContractID", "cContractID", ConditionKind::Text},
    {"cVouchID", "cVouchID", ConditionKind::Text},
    {"bChecked", "cCheckMan", ConditionKind::Audited},
    {"bNoChecked", "cCheckMan", ConditionKind::Unaudited},
    {"cCheckMan", "cCheckMan", ConditionKind::Text},
};

// Sorting covers more columns than filtering: cDwName or iExchRate may order this list, but a
// criterion of that name is refused.
const QStringList kBalanceListOrderColumns{
    QStringLiteral("cVouchID"),   QStringLiteral("dVouchDate"),  QStringLiteral("cDwCode"),    QStringLiteral("cDwName"),
    QStringLiteral("cDeptCode"),  QStringLiteral("cPerson"),     QStringLiteral("cExch_Name"), QStringLiteral("iExchRate"),
    QStringLiteral("iAmount_f"),  QStringLiteral("iAmount"),     QStringLiteral("iRAmount_f"), QStringLiteral("iRAmount"),
    QStringLiteral("cDigest"),    QStringLiteral("cOperator"),   QStringLiteral("cContractType"),
    QStringLiteral("cContractID"), QStringLiteral("cContractName"), QStringLiteral("cCheckMan"), QStringLiteral("dCheckDate")};

// Built per side for the sake of cPTCode or cSTCode. The spelling given here is the one that
// reaches the ORDER BY text, whatever case the request used.
QStringList docListOrderColumns(bool ap)
{
    return {QStringLiteral("cTypeClass"), QStringLiteral("LinkID"),    QStringLiteral("cVouchType"),
            QStringLiteral("cTypeName"),  QStringLiteral("cVouchID"),  QStringLiteral("dVouchDate"),
            QStringLiteral("cDwCode"),    QStringLiteral("cDwName"),   QStringLiteral("cDeptCode"),
            QStringLiteral("cPerson"),    QStringLiteral("cexch_name"), QStringLiteral("iExchRate"),
            QStringLiteral("iTaxRate"),   QStringLiteral("iAmount_f"), QStringLiteral("iAmount"),
            QStringLiteral("iRAmount_f"), QStringLiteral("iRAmount"),  QStringLiteral("bplus"),
            QStringLiteral("cDigest"),    QStringLiteral("cOperator"), QStringLiteral("cCheckMan"),
            QStringLiteral("cChecker"),   ap ? QStringLiteral("cPTCode") : QStringLiteral("cSTCode"),
            QStringLiteral("cAccountPDate"), QStringLiteral("cItem_Class"), QStringLiteral("cItemCode"),
            QStringLiteral("cItemName"),  QStringLiteral("cDefine4"),  QStringLiteral("cDefine6"),
            QStringLiteral("cDefine7"),   QStringLiteral("cDefine16")};
}

// The order picker's lists: sales orders (view SaleOrderQ) and purchase
// orders (view zpurpoheader), with the criteria of the list filter.
const QList<ConditionColumn> kSaleOrderColumns{
    {"csocode", "csocode", ConditionKind::Text},
    {"dDate", "dDate", ConditionKind::Date},
    {"cCusCode", "cCusCode", ConditionKind::Text},
    {"cDepCode", "cDepCode", ConditionKind::Text},
    {"istatus", "istatus", ConditionKind::State},
};
const QList<ConditionColumn> kPurOrderColumns{
    {"cPOID", "cPOID", ConditionKind::Text},
    {"dPODate", "dPODate", ConditionKind::Date},
    {"cVenCode", "cVenCode", ConditionKind::Text},
    {"cDepCode", "cDepCode", ConditionKind::Text},
    {"cState", "cState", ConditionKind::State},
};

// The receipt and payment list of one side (views AR_CloseList /
// AP_CloseList): the elements of the receipt filter and location.
const QList<ConditionColumn> kCloseListColumns{
    {"cVouchType", "cVouchType", ConditionKind::Text},
    {"cDwCode", "cDwCode", ConditionKind::Text},
    {"cDeptCode", "cDeptCode", ConditionKind::Text},
    {"cPerson", "cPerson", ConditionKind::Text},
    {"cVouchID", "cVouchID", ConditionKind::Text},
    {"dVouchDate", "dVouchDate", ConditionKind::Date},
    {"cExch_Name", "cexch_name", ConditionKind::Text},
    {"cSSCode", "cSSCode", ConditionKind::Text},
    {"cCode", "cCode", ConditionKind::Text},
    {"cNoteNo", "cNoteNo", ConditionKind::Text},
    {"cBankAccount", "cBankAccount", ConditionKind::Text},
    {"iAmount_f", "iAmount_f", ConditionKind::Amount},
    {"iAmount", "iAmount", ConditionKind::Amount},
    {"cOperator", "cOperator", ConditionKind::Text},
    {"bChecked", "cCheckMan", ConditionKind::Audited},
    {"bNoChecked", "cCheckMan", ConditionKind::Unaudited},
    {"cCheckMan", "cCheckMan", ConditionKind::Text},
    {"cOrderNo", "cOrderNo", ConditionKind::Text},
    {"cContractType", "cContractType", ConditionKind::Text},
    {"cContractID", "cContractID", ConditionKind::Text},
};

const QStringList kCloseListOrderColumns{
    QStringLiteral("LinkID"),     QStringLiteral("cVouchType"),   QStringLiteral("cTypeName"),
    QStringLiteral("cVouchID"),   QStringLiteral("dVouchDate"),   QStringLiteral("cDwCode"),
    QStringLiteral("cDwName"),    QStringLiteral("cDwAbbName"),   QStringLiteral("cDeptCode"),
    QStringLiteral("cDepName"),   QStringLiteral("cPerson"),      QStringLiteral("cPersonName"),
    QStringLiteral("cSSCode"),    QStringLiteral("cSSName"),      QStringLiteral("cNoteNo"),
    QStringLiteral("cCode"),      QStringLiteral("cBankAccount"), QStringLiteral("cexch_name"),
    QStringLiteral("iExchRate"),  QStringLiteral("iAmount_f"),    QStringLiteral("iAmount"),
    QStringLiteral("iRAmount_f"), QStringLiteral("iRAmount"),     QStringLiteral("cDigest"),
    QStringLiteral("cOperator"),  QStringLiteral("cCheckMan"),    QStringLiteral("cOrderNo"),
    QStringLiteral("cContractType"), QStringLiteral("cContractID"), QStringLiteral("cItemCode")};

// The one table of permitted targets. An entry without sort columns, such as AR_ApVouch, ignores
// every sort request.
const QList<ConditionTarget>& targets()
{
    // Built once, on the first call, from copies of the lists above, so the first call must come
    // after those constants are initialised. The list is constant and lives until the program
    // ends, which keeps the references and pointers handed out by the lookups valid.
    static const QList<ConditionTarget> list{
        {"AR_ApVouch", kApVouchColumns},
        {"AP_ApVouch", kApVouchColumns},
        {"AR_DocList", docListColumns(false), docListOrderColumns(false)},
        {"AP_DocList", docListColumns(true), docListOrderColumns(true)},
        {"AR_BalanceList", kBalanceListColumns, kBalanceListOrderColumns},
        {"AP_BalanceList", kBalanceListColumns, kBalanceListOrderColumns},
        {"SaleOrderQ", kSaleOrderColumns, {QStringLiteral("csocode"), QStringLiteral("dDate"), QStringLiteral("cCusCode")}},
        {"zpurpoheader", kPurOrderColumns, {QStringLiteral("cPOID"), QStringLiteral("dPODate"), QStringLiteral("cVenCode")}},
        {"AR_CloseList", kCloseListColumns, kCloseListOrderColumns},
        {"AP_CloseList", kCloseListColumns, kCloseListOrderColumns},
    };
    return list;
}

// The noreturn mark is relied on: FindConditionTarget ends without a return, and the Flag case of
// boundValue ends without a break.
[[noreturn]] void refuse(const QString& text)
{
    throw Error(kConditionError, QStringLiteral("ListCondition"), text);
}

// The bound value of one criterion text for the column's kind.
SqlValue boundValue(const ConditionColumn& c, const QString& text)
{
    const QString t = text.trimmed();
    const QString element = QString::fromLatin1(c.element);
    switch (c.kind) {
    case ConditionKind::Date: {
        // An invalid QDate is the sign of unreadable text. It is refused here, because binding it
        // would compare the column with no real date.
        const QDate d = readDate(t, {.firstYear = 0, .time = false});
        if (!d.isValid()) refuse(QStringLiteral("条件[%1]的日期[%2]不合法。").arg(element, t));
        return SqlValue(d);
    }
    case ConditionKind::Amount: {
        const std::optional<Money> m = Money::parse(t);
        if (!m) refuse(QStringLiteral("条件[%1]的金额[%2]不合法。").arg(element, t));
        return SqlValue(*m);
    }
    // Accepts the words in any case but the digits only as they stand: "TRUE" gives 1, "0" gives
    // 0, and "yes" or "-1" is refused.
    case ConditionKind::Flag:
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")) return SqlValue(1);
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0")) return SqlValue(0);
        refuse(QStringLiteral("条件[%1]的值[%2]不合法。").arg(element, t));
    // Of these kinds only Text gets here from the translation, which answers the others itself.
    // They are listed, with no default, so that the compiler can warn when a new kind is not
    // handled.
    case ConditionKind::Text:
    case ConditionKind::Audited:
    case ConditionKind::Unaudited:
    case ConditionKind::TypeClass:
    case ConditionKind::TypeCodeOrName:
    case ConditionKind::Including:
    case ConditionKind::Settled:
    case ConditionKind::Unsettled:
    case ConditionKind::State:
        break;
    }
    // Text is bound as typed, with its outer spaces; only the parsed kinds above work on the
    // trimmed form.
    return SqlValue(text);
}

}  // namespace

// --- the XML form

ListCondition::ListCondition() { m_doc.appendChild(m_doc.createElement(kRoot)); }

// A document without a root element has an empty tag name, so it is refused by the same test as a
// wrong root.
std::optional<ListCondition> ListCondition::fromDocument(const QDomDocument& doc)
{
    if (doc.documentElement().tagName() != kRoot) return std::nullopt;
    ListCondition c;
    // A QDomDocument copy shares its nodes with the original. Without the deep clone, a later
    // builder call would also change the caller's document.
    c.m_doc = doc.cloneNode(true).toDocument();
    return c;
}

std::optional<ListCondition> ListCondition::fromXml(const QString& xml)
{
    QDomDocument doc;
    if (!doc.setContent(xml)) return std::nullopt;
    return fromDocument(doc);
}

// Although const, this returns a handle to the live node, and the builders change the document
// through it.
QDomElement ListCondition::root() const { return m_doc.documentElement(); }

// With both bounds empty the child is still written, without attributes. It then reads back as a
// value with empty text, which most kinds take as no restriction.
ListCondition& ListCondition::addRange(const QString& name, const QString& start, const QString& end)
{
    QDomElement e = m_doc.createElement(name);
    if (!start.isEmpty()) e.setAttribute(kStart, start);
    if (!end.isEmpty()) e.setAttribute(kEnd, end);
    root().appendChild(e);
    return *this;
}

ListCondition& ListCondition::addValue(const QString& name, const QString& value)
{
    QDomElement e = m_doc.createElement(name);
    // As a text node the value needs no escaping by the caller: "A<B" is escaped when the document
    // is written and comes back unchanged from elements().
    if (!value.isEmpty()) e.appendChild(m_doc.createTextNode(value));
    root().appendChild(e);
    return *this;
}

ListCondition& ListCondition::addFlag(const QString& name, bool on)
{
    return addValue(name, on ? QStringLiteral("1") : QStringLiteral("0"));
}

// Nothing is checked here; ListOrderSql later drops what the target cannot sort by. The first call
// gives the primary sort key.
ListCondition& ListCondition::addOrder(const QString& name, const QString& value)
{
    QDomElement e = m_doc.createElement(kOrder);
    e.setAttribute(QStringLiteral("name"), name);
    e.setAttribute(QStringLiteral("value"), value);
    root().appendChild(e);
    return *this;
}

ListCondition& ListCondition::setAttribute(const QString& name, const QString& value)
{
    root().setAttribute(name, value);
    return *this;
}

// A missing attribute and an empty one both give an empty string.
QString ListCondition::attribute(const QString& name) const { return root().attribute(name); }

QList<ListCondition::Element> ListCondition::elements() const
{
    QList<Element> out;
    for (QDomElement e = root().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == kOrder) continue;
        Element el;
        el.name = e.tagName();
        // Either attribute makes the element a range, even an empty attribute. With
        // start="2024-01-01" alone, start is set, end stays nullopt and any text in the element is
        // ignored.
        el.range = e.hasAttribute(kStart) || e.hasAttribute(kEnd);
        if (e.hasAttribute(kStart)) el.start = e.attribute(kStart);
        if (e.hasAttribute(kEnd)) el.end = e.attribute(kEnd);
        if (!el.range) el.value = e.text();
        out << el;
    }
    return out;
}

// Among criteria of the same name the first one wins here, whereas the translation goes through
// all of them.
std::optional<ListCondition::Element> ListCondition::element(const QString& name) const
{
    for (const Element& e : elements())
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) return e;
    return std::nullopt;
}

QList<ListCondition::Order> ListCondition::orders() const
{
    QList<Order> out;
    for (QDomElement e = root().firstChildElement(kOrder); !e.isNull(); e = e.nextSiblingElement(kOrder))
        out << Order{e.attribute(QStringLiteral("name")), e.attribute(QStringLiteral("value"))};
    return out;
}

// An indent of -1 makes Qt write the XML without added line breaks or spaces.
QString ListCondition::toXml() const { return m_doc.toString(-1); }

// --- translation

const ConditionColumn* ConditionTarget::column(const QString& element) const
{
    // The pointer leads into this target's own list and is valid as long as the target is. Null
    // means that the criterion is not known here.
    for (const ConditionColumn& c : columns)
        if (element.compare(QLatin1String(c.element), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// Returns the table's own spelling and not the caller's text, so " CDWCODE " becomes "cDwCode" and
// nothing from the request gets into the SQL.
QString ConditionTarget::orderColumn(const QString& name) const
{
    for (const QString& c : orderColumns)
        if (c.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return c;
    return QString();
}

const ConditionTarget& FindConditionTarget(const QString& name)
{
    for (const ConditionTarget& t : targets())
        if (name.trimmed().compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return t;
    refuse(QStringLiteral("列表条件不能用于[%1]。").arg(name));
}

// Lets a caller always write WHERE and append further AND terms without asking whether there is a
// filter.
QString SqlCondition::whereOrTrue() const { return where.isEmpty() ? QStringLiteral("1 = 1") : where; }

namespace {

// "0" or "1" of a flag element; refused otherwise.
bool flagOn(const ListCondition::Element& e)
{
    // A flag written as a range is read from its start. A missing start or an empty text is
    // refused, so an unused flag has to be left out, not left blank.
    const QString v = e.range ? e.start.value_or(QString()) : e.value.trimmed();
    if (v != QLatin1String("0") && v != QLatin1String("1"))
        refuse(QStringLiteral("条件[%1]的值[%2]不合法。").arg(e.name, v));
    return v == QLatin1String("1");
}

// Two check boxes of which the user wants one state or both: restricts only
// when exactly one is wanted.
struct StatePair {
    // Null as long as neither element of the pair has appeared; the pair then adds nothing to the
    // WHERE text.
    const ConditionColumn* column = nullptr;
    // Both states start as wanted, so bChecked "1" alone restricts nothing, while bChecked "0"
    // alone leaves only the unaudited rows.
    bool first = true;   // audited / settled wanted
    bool second = true;  // unaudited / unsettled wanted
};

}  // namespace

SqlCondition TranslateListCondition(const ListCondition& condition, const QString& targetName)
{
    // Looked up before the criteria, so a wrong target throws even for an empty condition.
    const ConditionTarget& target = FindConditionTarget(targetName);
    QStringList parts;
    SqlCondition out;
    StatePair audit;
    StatePair settle;
    for (const ListCondition::Element& e : condition.elements()) {
        const ConditionColumn* c = target.column(e.name);
        // Skipping an unknown criterion would silently widen the result, so the whole translation
        // is given up.
        if (!c) refuse(QStringLiteral("列表条件中的[%1]不能用于[%2]。").arg(e.name, QLatin1String(target.name)));
        const QString column = QString::fromLatin1(c->column);
        switch (c->kind) {
        // The two halves may come in either order, so each is only noted here and the test is
        // written after the loop. A repeated element overwrites the earlier one.
        case ConditionKind::Audited:
        case ConditionKind::Unaudited:
            (c->kind == ConditionKind::Audited ? audit.first : audit.second) = flagOn(e);
            audit.column = c;
            continue;
        case ConditionKind::Settled:
        case ConditionKind::Unsettled:
            (c->kind == ConditionKind::Settled ? settle.first : settle.second) = flagOn(e);
            settle.column = c;
            continue;
        // COALESCE counts a Null flag as 0, so rows that never had the flag set stay in the list
        // when flagged rows are left out.
        case ConditionKind::Including:
            if (!flagOn(e)) parts << QStringLiteral("COALESCE(%1, 0) = 0").arg(column);
            continue;
        case ConditionKind::TypeClass: {
            const QString v = e.value.trimmed();
            if (v.isEmpty() || v == QLatin1String("0")) continue;
            parts << column + QStringLiteral(" = ?");
            out.params.push_back(SqlValue(v));
            continue;
        }
        // The blank test has to come before flagOn, which would refuse an empty text; here empty
        // means any state.
        case ConditionKind::State: {
            if (e.range || e.value.trimmed().isEmpty()) continue;
            parts << QStringLiteral("COALESCE(%1, 0) = ?").arg(column);
            out.params.push_back(SqlValue(flagOn(e) ? 1 : 0));
            continue;
        }
        case ConditionKind::TypeCodeOrName: {
            const QString v = e.value.trimmed();
            if (v.isEmpty()) continue;
            // The parentheses keep the OR apart from the terms joined by AND around it. The value
            // is pushed twice because the text has two placeholders.
            parts << QStringLiteral("(%1 = ? OR cTypeName = ?)").arg(column);
            out.params.push_back(SqlValue(v));
            out.params.push_back(SqlValue(v));
            continue;
        }
        case ConditionKind::Text:
        case ConditionKind::Date:
        case ConditionKind::Amount:
        case ConditionKind::Flag:
            break;
        }
        // For dVouchDate from 2024-01-01 to 2024-01-31 this gives "dVouchDate >= ? AND dVouchDate
        // <= ?" and two dates. A blank bound leaves its side open, and a start after the end
        // matches no row.
        if (e.range) {
            if (e.start && !e.start->trimmed().isEmpty()) {
                parts << column + QStringLiteral(" >= ?");
                out.params.push_back(boundValue(*c, *e.start));
            }
            if (e.end && !e.end->trimmed().isEmpty()) {
                parts << column + QStringLiteral(" <= ?");
                out.params.push_back(boundValue(*c, *e.end));
            }
        } else if (!e.value.trimmed().isEmpty()) {
            parts << column + QStringLiteral(" = ?");
            out.params.push_back(boundValue(*c, e.value));
        }
    }
    // A document counts as audited when the checker column holds a name; Null and empty text both
    // mean unaudited. With bChecked "1" and bNoChecked "0" the term is "COALESCE(cCheckMan, '') <>
    // ''".
    if (audit.column && audit.first != audit.second) {
        const QString column = QString::fromLatin1(audit.column->column);
        parts << QStringLiteral("COALESCE(%1, '') %2 ''").arg(column, audit.first ? QStringLiteral("<>") : QStringLiteral("="));
    } else if (audit.column && !audit.first && !audit.second) {
        parts << QStringLiteral("1 = 0");
    }
    // A Null flag is replaced by the very value asked for and so passes. Settled only gives
    // "COALESCE(bWholeSettled, 1) = 1", unsettled only the same with 0.
    if (settle.column && settle.first != settle.second) {
        parts << QStringLiteral("COALESCE(%1, %2) = %2")
                     .arg(QString::fromLatin1(settle.column->column), settle.first ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (settle.column && !settle.first && !settle.second) {
        // With neither state wanted, the Null rows still remain, in line with their passing in the
        // other cases.
        parts << QStringLiteral("%1 IS NULL").arg(QString::fromLatin1(settle.column->column));
    }
    out.where = parts.join(QStringLiteral(" AND "));
    return out;
}

QString ListOrderSql(const ListCondition& condition, const QString& targetName)
{
    const ConditionTarget& target = FindConditionTarget(targetName);
    QStringList parts;
    for (const ListCondition::Order& o : condition.orders()) {
        const QString column = target.orderColumn(o.name);
        const QString dir = o.value.trimmed().toLower();
        // A sort direction cannot be a bound parameter, so only these two words are let through
        // and fixed text is written for them. " Desc" on "cdwcode" gives "cDwCode DESC".
        if (column.isEmpty() || (dir != QLatin1String("asc") && dir != QLatin1String("desc"))) continue;
        parts << column + (dir == QLatin1String("asc") ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace arap
