/*
 * Turns a report condition and a row request, both XML, into one paged SQL statement over
 * Ap_Detail that lists documents, the events that settled them and the balance left after each
 * event. CancelConditionOf builds the condition from the report filter, toXml and fromXml carry it
 * across the server call, and prepare must accept it before Rows can read. Rows takes the fields
 * and orders from the row request, looks each up in one fixed field list and chains the common
 * table expressions doc, ev and tot. Refusals come back as a prompt naming the offending element,
 * not as a partial result.
 */
#include "queries/VerifyDetailServer.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/reportmgr/RptTypes.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"

#include <QDomDocument>
#include <QHash>
#include <QRegularExpression>

namespace arap {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Escapes &, <, > and the double quote but not the single quote. That suffices for element
// content; the single-quoted attributes written by toXml only receive 0 or 1.
QString xmlText(const QString& t) { return t.toHtmlEscaped(); }

// A range writes both ends even when one is empty. termOf tells a range from a value by which tags
// are present, so dropping both empty ends would make the term unreadable to it.
QString termXml(const FilterTerm& t)
{
    QString x = QStringLiteral("<term><field>") + xmlText(t.field) + QStringLiteral("</field>");
    if (t.range)
        x += QStringLiteral("<from>") + xmlText(t.from) + QStringLiteral("</from><to>") + xmlText(t.to)
             + QStringLiteral("</to>");
    else
        x += QStringLiteral("<value>") + xmlText(t.value) + QStringLiteral("</value>");
    return x + QStringLiteral("</term>");
}

// Writes the element back as markup with indent -1, which adds no whitespace, so a refusal can
// quote the offending element on one line.
QString elementText(const QDomElement& e)
{
    QString out;
    QTextStream ts(&out);
    e.save(ts, -1);
    return out.trimmed();
}

// A 0/1 flag as text; nothing for anything else.
std::optional<bool> flagOf(const QString& t)
{
    const QString v = t.trimmed();
    if (v == QLatin1String("1")) return true;
    if (v == QLatin1String("0")) return false;
    return std::nullopt;
}

// A term element of the list: field known to the server, ends or a value.
std::optional<FilterTerm> termOf(const QDomElement& e, bool dateTerm)
{
    if (e.tagName() != QLatin1String("term")) return std::nullopt;
    FilterTerm t;
    // These record that a tag was present, not that it held text. An empty <to> therefore still
    // makes the term a range, open at that end.
    bool hasValue = false;
    bool hasEnd = false;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString tag = c.tagName();
        // Lower-cased because the field is compared with "ddate" here and later used as a key into
        // termColumn, whose keys are lower case.
        if (tag == QLatin1String("field")) t.field = c.text().trimmed().toLower();
        else if (tag == QLatin1String("from")) { t.from = c.text(); hasEnd = true; }
        else if (tag == QLatin1String("to")) { t.to = c.text(); hasEnd = true; }
        else if (tag == QLatin1String("value")) { t.value = c.text(); hasValue = true; }
        else return std::nullopt;
    }
    // Equal flags mean either neither form or both forms were given; a term must be a single value
    // or a range, so both cases are refused. One end alone is enough for a range.
    if (hasValue == hasEnd) return std::nullopt;
    t.range = hasEnd;
    // Holds in both directions: ddate is refused inside <where>, and any other field is refused
    // inside <datewhere>.
    if (dateTerm != (t.field == QLatin1String("ddate"))) return std::nullopt;
    if (!FilterTermFields().contains(t.field)) return std::nullopt;
    // Every date present must parse as an ISO date such as 2024-03-31. Empty ones pass, since
    // addTerm leaves out the condition for an empty end.
    if (dateTerm) {
        for (const QString& d : {t.from, t.to, t.value})
            if (!d.isEmpty() && !QDate::fromString(d, Qt::ISODate).isValid()) return std::nullopt;
    }
    return t;
}

// --- the rows

enum class Level { Document, Event, Balance };

// One report field: its name in lower case, its level and its SQL. The level decides where an
// order on the field goes in Rows: document fields sort ahead of the document's key, the others
// are placed with the events. In expressions that read a receipt, %3 and %4 stand for the type and
// number of that receipt.
struct FieldSql {
    const char* name;
    Level level;
    // The expression over the document (d) and the event (e); %1 the
    // side's letter of the type table, %2 the side's flag.
    const char* expr;
};

// Shows a voucher as its sign, a dash and its number padded to four digits: 7 gives 0007, 42 gives
// 0042, 123 gives 0123, and 1234 or more stays as it is. Only the line with inid 1 is read, so a
// voucher of many lines yields one number.
#define PZNUM(col)                                                                                                  \
    "(SELECT g.csign || '-' || CASE WHEN g.ino_id < 10 THEN '000' WHEN g.ino_id < 100 THEN '00' WHEN g.ino_id < "  \
    "1000 THEN '0' ELSE '' END || CAST(g.ino_id AS TEXT) FROM GL_accvouch g WHERE g.coutno_id = " col               \
    " AND g.inid = 1 LIMIT 1)"
// The doubled percent sign is deliberate: the first is the LIKE wildcard and %1 is the marker that
// exprOf fills, leaving a pattern that matches a cFlag containing the side's letter anywhere.
#define TYPENAME(col) "(SELECT y.cTypeName FROM Ap_VouchType y WHERE y.cTypeCode = " col " AND y.cFlag LIKE '%%1%')"
#define NOTHING "CAST(NULL AS TEXT)"
// Who entered or audited a document: a receipt's or payment's bill, else
// the document lists' row of the side (@F@ the side's flag).
#define PERSON(col, t, n)                                                                                       \
    "COALESCE((SELECT b." col " FROM Ap_CloseBill b WHERE b.cFlag = '@F@' AND b.cVouchType = " t                 \
    " AND b.cVouchID = " n " LIMIT 1), (SELECT x." col " FROM @F@_DocList x WHERE x.cVouchType = " t             \
    " AND x.cVouchID = " n " LIMIT 1))"

// The report's fields and how each is read. The receipt's note and bank
// come from the settling receipt, in spread style from the listed one.
const QList<FieldSql>& fieldList()
{
    // The single source for field names: VerifyDetailFields publishes it and requestOf refuses
    // whatever is not in it. The expressions lean on names that the final SELECT in Rows must
    // supply, namely d for the document, e for the event and w for the running window. Renaming a
    // column in the doc or ev expressions means changing it here too.
    static const QList<FieldSql> list{
        {"dvouchdate1", Level::Document, "d.dvouchdate1"},
        {"ctypename1", Level::Document, "d.ctypename1"},
        {"cvouchid1", Level::Document, "d.n1"},
        {"cdwcode", Level::Document, "d.cdwcode"},
        {"cdwname", Level::Document, "d.cdwname"},
        {"cdwabbname", Level::Document, "d.cdwabbname"},
        {"cdeptcode", Level::Document, "d.cdeptcode"},
        {"cdepname", Level::Document, "(SELECT x.cDepName FROM Department x WHERE x.cDepCode = d.cdeptcode)"},
        {"cperson", Level::Document, "d.cperson"},
        {"cpersonname", Level::Document, "(SELECT x.cPersonName FROM Person x WHERE x.cPersonCode = d.cperson)"},
        {"ccode", Level::Document, "d.ccode"},
        {"ccode_name", Level::Document, "(SELECT k.ccode_name FROM code k WHERE k.ccode = d.ccode LIMIT 1)"},
        {"cdigest1", Level::Document, "d.cdigest1"},
        {"exchname", Level::Document, "d.exchname"},
        {"rate", Level::Document, "d.rate"},
        {"citem_name", Level::Document, "d.citem_class"},
        {"citemname", Level::Document, "d.citemname"},
        {"dbill_date1", Level::Document, "d.dvouchdate1"},
        {"cpznum1", Level::Document, PZNUM("d.cpzid1")},
        {"cpzid1", Level::Document, "d.cpzid1"},
        {"iamount_f1", Level::Document, "d.a1f"},
        {"iamount1", Level::Document, "d.a1"},
        {"coperator1", Level::Document, PERSON("cOperator", "d.t1", "d.n1")},
        {"ccheckman1", Level::Document, PERSON("cCheckMan", "d.t1", "d.n1")},
        {"dregdate1", Level::Document, "d.dregdate1"},
        {"cinvcode", Level::Document, "d.cinvcode"},
        {"cinvname", Level::Document, "(SELECT x.cInvName FROM Inventory x WHERE x.cInvCode = d.cinvcode)"},
        {"cprocname", Level::Event, TYPENAME("e.ps")},
        {"cnoteno", Level::Event, "(SELECT b.cNoteNo FROM Ap_CloseBill b WHERE b.cFlag = '%2' AND b.cVouchType = %3 AND b.cVouchID = %4 LIMIT 1)"},
        {"cbankaccount", Level::Event, "(SELECT b.cBankAccount FROM Ap_CloseBill b WHERE b.cFlag = '%2' AND b.cVouchType = %3 AND b.cVouchID = %4 LIMIT 1)"},
        {"cbank", Level::Event, "(SELECT b.cBank FROM Ap_CloseBill b WHERE b.cFlag = '%2' AND b.cVouchType = %3 AND b.cVouchID = %4 LIMIT 1)"},
        {"dregdate2", Level::Event, "e.dregdate2"},
        {"iamount_f2", Level::Event, "e.a2f"},
        {"iamount2", Level::Event, "e.a2"},
        {"cdigest2", Level::Event, "e.cdigest2"},
        {"dbill_date2", Level::Event, "e.dvouchdate2"},
        {"cpznum2", Level::Event, PZNUM("e.cpzid2")},
        {"cpzid2", Level::Event, "e.cpzid2"},
        {"coperator2", Level::Event, "e.coperator2"},
        {"dvouchdate2", Level::Event, "e.dvouchdate2"},
        {"ctypename2", Level::Event, TYPENAME("e.t2")},
        {"cvouchid2", Level::Event, "e.n2"},
        {"ccheckman2", Level::Event, PERSON("cCheckMan", "e.t2", "e.n2")},
        {"ccancelman", Level::Event, "CASE WHEN e.ps = '9P' THEN e.coperator2 END"},
        {"exchname1", Level::Event, "e.exchname1"},
        {"rate1", Level::Event, "e.rate1"},
        {"iramount_f", Level::Balance, "CAST(d.a1f - COALESCE(SUM(e.a2f) OVER w, 0) AS BIGINT)"},
        {"iramount", Level::Balance, "CAST(d.a1 - COALESCE(SUM(e.a2) OVER w, 0) AS BIGINT)"},
    };
    return list;
}

// Looks a field up without regard to case or outer blanks and returns null for an unknown name.
// The pointer goes into the static list, so it stays valid for as long as the program runs and may
// be kept in a Request.
const FieldSql* fieldOf(const QString& name)
{
    // Maps name to position and is built on first use. The names are inserted as written while
    // lookups are lower-cased, so a list entry with a capital letter would never be found.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < fieldList().size(); ++i) h.insert(QLatin1String(fieldList().at(i).name), i);
        return h;
    }();
    const auto it = index.constFind(name.trimmed().toLower());
    return it == index.constEnd() ? nullptr : &fieldList().at(*it);
}

// The document row's column of a term, over the ledger row (v) and its
// partner (p); classes and accounts take the codes below them. Names are
// looked up only when a term asks for them.
struct TermColumn {
    QString column;
    // True where the column holds a code with subordinate codes below it. addTerm then compares by
    // prefix, so asking for 01 also takes 0102.
    bool below = false;
};

// Maps a filter field to SQL over the aliases v and p, which the doc expression in Rows must
// define. The partner's columns differ by side, because p is Vendor for payables and Customer
// otherwise. An unknown field gives nothing, which addTerm turns into an Error.
std::optional<TermColumn> termColumn(const QString& field, bool ap)
{
    const QString cls = ap ? QStringLiteral("p.cVCCode") : QStringLiteral("p.cCCCode");
    const QString head = ap ? QStringLiteral("p.cVenHeadCode") : QStringLiteral("p.cCusHeadCode");
    const QString dept = ap ? QStringLiteral("p.cVenDepart") : QStringLiteral("p.cCusDepart");
    const QString psn = ap ? QStringLiteral("p.cVenPPerson") : QStringLiteral("p.cCusPPerson");
    const QHash<QString, TermColumn> cols{
        {QStringLiteral("cdwcode"), {QStringLiteral("v.cDwCode")}},
        {QStringLiteral("cdwname"), {ap ? QStringLiteral("p.cVenName") : QStringLiteral("p.cCusName")}},
        {QStringLiteral("cdeptcode"), {QStringLiteral("v.cDeptCode")}},
        {QStringLiteral("cdepname"), {QStringLiteral("(SELECT x.cDepName FROM Department x WHERE x.cDepCode = v.cDeptCode)")}},
        {QStringLiteral("cperson"), {QStringLiteral("v.cPerson")}},
        {QStringLiteral("cpersonname"), {QStringLiteral("(SELECT x.cPersonName FROM Person x WHERE x.cPersonCode = v.cPerson)")}},
        {QStringLiteral("cinvcode"), {QStringLiteral("v.cInvCode")}},
        {QStringLiteral("cinvname"), {QStringLiteral("(SELECT x.cInvName FROM Inventory x WHERE x.cInvCode = v.cInvCode)")}},
        {QStringLiteral("cdwccode"), {cls, true}},
        {QStringLiteral("cdwcname"), {ap ? QStringLiteral("(SELECT x.cVCName FROM VendorClass x WHERE x.cVCCode = p.cVCCode)")
                                         : QStringLiteral("(SELECT x.cCCName FROM CustomerClass x WHERE x.cCCCode = p.cCCCode)")}},
        {QStringLiteral("cdwdcode"), {QStringLiteral("p.cDCCode"), true}},
        {QStringLiteral("cdcname"), {QStringLiteral("(SELECT x.cDCName FROM DistrictClass x WHERE x.cDCCode = p.cDCCode)")}},
        {QStringLiteral("chdwcode"), {head}},
        {QStringLiteral("chdwname"), {ap ? QStringLiteral("(SELECT x.cVenName FROM Vendor x WHERE x.cVenCode = p.cVenHeadCode)")
                                         : QStringLiteral("(SELECT x.cCusName FROM Customer x WHERE x.cCusCode = p.cCusHeadCode)")}},
        {QStringLiteral("chdptcode"), {dept}},
        {QStringLiteral("chdepname"), {QStringLiteral("(SELECT x.cDepName FROM Department x WHERE x.cDepCode = %1)").arg(dept)}},
        {QStringLiteral("chpsncode"), {psn}},
        {QStringLiteral("chpersonname"), {QStringLiteral("(SELECT x.cPersonName FROM Person x WHERE x.cPersonCode = %1)").arg(psn)}},
        {QStringLiteral("cinvccode"), {QStringLiteral("(SELECT x.cInvCCode FROM Inventory x WHERE x.cInvCode = v.cInvCode)"), true}},
        {QStringLiteral("cinvcname"), {QStringLiteral("(SELECT y.cInvCName FROM Inventory x JOIN InventoryClass y ON y.cInvCCode = "
                                                      "x.cInvCCode WHERE x.cInvCode = v.cInvCode)")}},
        {QStringLiteral("ccode"), {QStringLiteral("v.cCode"), true}},
        {QStringLiteral("ccode_name"), {QStringLiteral("(SELECT k.ccode_name FROM code k WHERE k.ccode = v.cCode LIMIT 1)")}},
        {QStringLiteral("ddate"), {QStringLiteral("v.dVouchDate")}},
        {QStringLiteral("cexch_name"), {QStringLiteral("v.cExch_Name")}},
        {QStringLiteral("ccontracttype"), {QStringLiteral("v.cContractType")}},
        {QStringLiteral("ccontractid"), {QStringLiteral("v.cContractID")}},
    };
    const auto it = cols.constFind(field);
    if (it == cols.constEnd()) return std::nullopt;
    return *it;
}

// Adds the conditions of one term to where and their values to params in the same step. Values are
// bound by position, so each question mark must be matched by a push in the same order. An empty
// value or an empty end adds no condition.
void addTerm(const FilterTerm& t, bool ap, QStringList& where, SqlParams& params)
{
    const std::optional<TermColumn> c = termColumn(t.field, ap);
    // Failing here keeps a term that cannot be applied from being dropped silently, which would
    // list more documents than were asked for.
    if (!c) throw Error(kDbErrorNumber, QStringLiteral("ArReportServer"), t.field);
    const QString col = c->column;
    // Compares the column, or for code trees its leading part cut to the length of the given code.
    // With an upper end of 02, the code 0205 is cut to 02 and is included, whereas a plain
    // comparison would leave it out because 0205 sorts after 02.
    const auto upTo = [&](const QString& v, const char* op) {
        if (c->below) {
            where << QStringLiteral("SUBSTR(%1, 1, LENGTH(?)) %2 ?").arg(col, QLatin1String(op));
            // The prefix form has two question marks, one for the length and one for the
            // comparison, so the value is pushed here and again below.
            params.push_back(v);
        } else {
            where << QStringLiteral("%1 %2 ?").arg(col, QLatin1String(op));
        }
        params.push_back(v);
    };
    if (!t.range) {
        if (!t.value.isEmpty()) upTo(t.value, "=");
        return;
    }
    // Equal ends become a single equality. Code trees are excluded, since 01 to 01 must still take
    // 0102; they go through the two comparisons below.
    if (!t.from.isEmpty() && t.from == t.to && !c->below) {
        where << col + QStringLiteral(" = ?");
        params.push_back(t.from);
        return;
    }
    // The lower end needs no prefix handling: a code below 01, such as 0102, already sorts after
    // 01.
    if (!t.from.isEmpty()) {
        where << col + QStringLiteral(" >= ?");
        params.push_back(t.from);
    }
    if (!t.to.isEmpty()) upTo(t.to, "<=");
}

// A parsed row request. The select names keep the caller's spelling because they become the column
// names of the result, while orders are already resolved to entries of the field list.
struct Request {
    QStringList select;  // as requested
    QList<QPair<const FieldSql*, bool>> order;  // field, descending
};

// Parses the text that VerifyDetailRowRequest writes. On refusal it returns nothing and sets bad
// to the name at fault, or to the missing or empty element. At least one field must be selected; a
// missing or empty order is accepted.
std::optional<Request> requestOf(const QString& xml, QString& bad)
{
    QDomDocument doc;
    if (!doc.setContent(xml) || doc.documentElement().tagName() != QLatin1String("condition")) {
        bad = QStringLiteral("condition");
        return std::nullopt;
    }
    const QDomElement root = doc.documentElement();
    Request r;
    const QDomElement sel = root.firstChildElement(QStringLiteral("select"));
    if (sel.isNull()) {
        bad = QStringLiteral("select");
        return std::nullopt;
    }
    for (const QString& f : sel.text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = f.trimmed();
        // The name is later written into the SQL as a quoted alias, so it must be a known field
        // and also a plain identifier.
        if (!fieldOf(name) || !Db::isPlainIdentifier(name)) {
            bad = name;
            return std::nullopt;
        }
        r.select << name;
    }
    if (r.select.isEmpty()) {
        bad = QStringLiteral("select");
        return std::nullopt;
    }
    // One field name with an optional asc or desc in any case. Something like "iamount1 desc, x"
    // is split at the comma first, and text that does not fit this pattern is refused rather than
    // passed into the SQL.
    static const QRegularExpression term(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)(?:\\s+(asc|desc))?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString order = root.firstChildElement(QStringLiteral("order")).text();
    for (const QString& o : order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = term.match(o);
        const FieldSql* f = m.hasMatch() ? fieldOf(m.captured(1)) : nullptr;
        if (!f) {
            bad = o.trimmed();
            return std::nullopt;
        }
        // Without a direction the second capture is empty, so the comparison fails and the order
        // is ascending.
        r.order.append({f, m.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0});
    }
    return r;
}

}  // namespace

QString VerifyDetailReportName(Side side)
{
    return side == Side::AP ? QStringLiteral("应付核销明细表") : QStringLiteral("应收核销明细表");
}

// This text is also a filter value: CancelConditionOf compares the spreadstyle item with it to
// switch the style on. Changing the wording means changing whatever offers the choice.
QString VerifyDetailSpreadByReceipts(Side side)
{
    return side == Side::AP ? QStringLiteral("根据付款展开其应付") : QStringLiteral("根据回款展开其应收");
}

// The spread style has a layout of its own, with 1 appended: ar_DetailCancel becomes
// ar_DetailCancel1.
QString VerifyDetailLayoutKey(Side side, bool spreadStyle)
{
    return (side == Side::AP ? QStringLiteral("ap_DetailCancel") : QStringLiteral("ar_DetailCancel"))
           + (spreadStyle ? QStringLiteral("1") : QString());
}

// The names in the order of the field list, built once and shared by reference.
const QStringList& VerifyDetailFields()
{
    static const QStringList names = [] {
        QStringList n;
        for (const FieldSql& f : fieldList()) n << QLatin1String(f.name);
        return n;
    }();
    return names;
}

// Writes the form that fromXml reads back. Elements with nothing to say are still written, because
// fromXml insists on their presence. The updatetable element and the update attribute are written
// but not read by fromXml.
QString VerifyDetailCondition::toXml() const
{
    QStringList lines;
    lines << QStringLiteral("<condition update='1'>");
    lines << QStringLiteral("<page>%1</page>").arg(page);
    lines << QStringLiteral("<pagesize>%1</pagesize>").arg(pageSize);
    // The side travels as a flag, 1 for receivables and 0 for payables; fromXml reverses it.
    lines << QStringLiteral("<bar>%1</bar>").arg(side == Side::AR ? 1 : 0);
    lines << QStringLiteral("<updatetable>[Dep][Person][ItemClass]</updatetable>");
    QString w;
    for (const FilterTerm& t : where) w += termXml(t);
    lines << QStringLiteral("<where>") + w + QStringLiteral("</where>");
    lines << QStringLiteral("<datewhere>") + (date ? termXml(*date) : QString()) + QStringLiteral("</datewhere>");
    lines << QStringLiteral("<cexch_name>") + xmlText(currency) + QStringLiteral("</cexch_name>");
    lines << QStringLiteral("<option includeunverify='%1' includezero='%2'></option>")
                 .arg(includeUnverified ? 1 : 0)
                 .arg(includeZero ? 1 : 0);
    lines << QStringLiteral("<spreadstyle>%1</spreadstyle>").arg(spreadStyle ? 1 : 0);
    lines << QStringLiteral("</condition>");
    return lines.join(kCrLf);
}

// Reads a condition strictly: a missing element, a number below 1, a flag other than 0 or 1 or an
// unusable term refuses the whole text instead of falling back to a default. The first problem
// found is put in error, if the caller passed one, as an element name, the element's own markup or
// the attribute.
std::optional<VerifyDetailCondition> VerifyDetailCondition::fromXml(const QString& xml, QString* error)
{
    const auto refuse = [&](const QString& element) -> std::optional<VerifyDetailCondition> {
        if (error) *error = element;
        return std::nullopt;
    };
    QDomDocument doc;
    if (!doc.setContent(xml)) return refuse(QStringLiteral("condition"));
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("condition")) return refuse(root.tagName());
    VerifyDetailCondition c;
    const auto child = [&](const char* name) { return root.firstChildElement(QLatin1String(name)); };
    // Presence is checked for all of these up front, so the code below can tell a missing element
    // from an empty one and need not test again.
    for (const char* name : {"page", "pagesize", "bar", "where", "datewhere", "cexch_name", "option", "spreadstyle"})
        if (child(name).isNull()) return refuse(QLatin1String(name));
    bool ok = false;
    c.page = child("page").text().trimmed().toInt(&ok);
    // Page and page size start at 1. Rows computes the offset from page - 1, so a page of 0 would
    // give a negative offset.
    if (!ok || c.page < 1) return refuse(elementText(child("page")));
    c.pageSize = child("pagesize").text().trimmed().toInt(&ok);
    if (!ok || c.pageSize < 1) return refuse(elementText(child("pagesize")));
    const std::optional<bool> bar = flagOf(child("bar").text());
    if (!bar) return refuse(elementText(child("bar")));
    c.side = *bar ? Side::AR : Side::AP;
    for (QDomElement t = child("where").firstChildElement(); !t.isNull(); t = t.nextSiblingElement()) {
        const std::optional<FilterTerm> term = termOf(t, false);
        if (!term) return refuse(elementText(t));
        c.where.append(*term);
    }
    for (QDomElement t = child("datewhere").firstChildElement(); !t.isNull(); t = t.nextSiblingElement()) {
        const std::optional<FilterTerm> term = termOf(t, true);
        // At most one date term is allowed; a second is refused even when it is well formed.
        if (!term || c.date) return refuse(elementText(t));
        c.date = term;
    }
    c.currency = child("cexch_name").text();
    const QDomElement option = child("option");
    // The refused attribute by itself: attribute order is not kept.
    const auto attr = [&](const char* name) { return QStringLiteral("option %1='%2'").arg(QLatin1String(name), option.attribute(QLatin1String(name))); };
    const std::optional<bool> unverify = flagOf(option.attribute(QStringLiteral("includeunverify")));
    if (!unverify) return refuse(attr("includeunverify"));
    const std::optional<bool> zero = flagOf(option.attribute(QStringLiteral("includezero")));
    if (!zero) return refuse(attr("includezero"));
    c.includeUnverified = *unverify;
    c.includeZero = *zero;
    const std::optional<bool> spread = flagOf(child("spreadstyle").text());
    if (!spread) return refuse(elementText(child("spreadstyle")));
    c.spreadStyle = *spread;
    return c;
}

// Sorts the filter's items into the condition. A few names have places of their own, and the rest
// become terms if PubSvcFilterTerm yields one. gRptExch and gSpreadStyle belong to the caller and
// are updated on the way. gSpreadStyle is written only when the filter has a spreadstyle item, so
// otherwise the value passed in decides the style.
VerifyDetailCondition CancelConditionOf(Side side, const RptFilter& filter, QString& gRptExch, bool& gSpreadStyle)
{
    VerifyDetailCondition c;
    c.side = side;
    // A filter without a currency item never carries an earlier report's.
    gRptExch.clear();
    // The filter's items are numbered from 1, so the loop runs up to and including the count.
    for (int i = 1; i <= filter.count(); ++i) {
        const RptFilterItem& item = filter.item(i);
        const QString name = item.Name.trimmed().toLower();
        const QString value = item.varValue.toString().trimmed();
        if (name == QLatin1String("ddate")) {
            c.date = PubSvcFilterTerm(name, item.range, item.varValue, item.varValue2);
        } else if (name == QLatin1String("cexch_name")) {
            // The currency goes in twice: as an ordinary term when one can be formed, and as the
            // condition's own currency, which Rows applies as a separate equality.
            if (const auto t = PubSvcFilterTerm(name, item.range, item.varValue, item.varValue2)) c.where.append(*t);
            gRptExch = item.varValue.toString();
            c.currency = gRptExch;
        } else if (name == QLatin1String("unverify")) {
            // The item holds the displayed choice, so only this exact word, after trimming, counts
            // as yes; other text or an empty value means no. The next item works the same way.
            c.includeUnverified = value == QStringLiteral("包含");
        } else if (name == QLatin1String("includezero")) {
            c.includeZero = value == QStringLiteral("是");
        } else if (name == QLatin1String("spreadstyle")) {
            gSpreadStyle = value == VerifyDetailSpreadByReceipts(side);
        } else if (const auto t = PubSvcFilterTerm(name, item.range, item.varValue, item.varValue2)) {
            c.where.append(*t);
        }
    }
    // Taken after the loop because the spreadstyle item may stand anywhere in the filter, or not
    // at all.
    c.spreadStyle = gSpreadStyle;
    return c;
}

// Wraps the field list and the order text for requestOf. Both are escaped but not checked here;
// checking is left to Rows.
QString VerifyDetailRowRequest(const QString& selectList, const QString& orderText)
{
    return QStringLiteral("<condition>") + kCrLf + QStringLiteral("<select>") + xmlText(selectList)
           + QStringLiteral("</select>") + kCrLf + QStringLiteral("<order>") + xmlText(orderText)
           + QStringLiteral("</order>") + kCrLf + QStringLiteral("</condition>");
}

// Reads the keys of a voucher from its line with the lowest inid. Nothing is returned when no line
// carries the id.
std::optional<GlVoucherKeys> VerifyDetailVoucher(Db& db, const QString& voucherId)
{
    const RecordSet rs = db.query(QStringLiteral("SELECT coutsysname, iPeriod, coutsign, coutno_id FROM GL_accvouch "
                                                 "WHERE coutno_id = ? ORDER BY inid LIMIT 1"),
                                  {voucherId});
    if (rs.isEmpty()) return std::nullopt;
    GlVoucherKeys k;
    k.coutsysname = rs[QStringLiteral("coutsysname")].toString();
    k.period = rs[QStringLiteral("iPeriod")].toInt();
    k.coutsign = rs[QStringLiteral("coutsign")].toString();
    k.coutno_id = rs[QStringLiteral("coutno_id")].toString();
    return k;
}

// Must succeed before Rows is called. It keeps a copy of the session and the parsed condition. A
// refused condition also clears an earlier one, so Rows cannot go on answering for the previous
// report. prompt is written only on refusal.
bool ArReportServer::prepare(const Session& session, const QString& condition, QString& prompt, int mode)
{
    Q_UNUSED(mode);
    m_session = session;
    QString bad;
    m_condition = VerifyDetailCondition::fromXml(condition, &bad);
    if (!m_condition) {
        m_prompt = QStringLiteral("核销明细表条件错误：") + bad;
        prompt = m_prompt;
        return false;
    }
    m_prompt.clear();
    return true;
}

// Reads one page of the prepared report. The doc expression picks the documents, ev their events
// and tot the sum of events per document; the final SELECT joins them and computes the requested
// fields. A refused request or a database error returns nothing and leaves the reason in m_prompt,
// while an empty page returns an empty record set.
std::optional<RecordSet> ArReportServer::Rows(const QString& rowRequest)
{
    if (!m_condition || !m_session.db) {
        m_prompt = QStringLiteral("核销明细表条件错误：condition");
        return std::nullopt;
    }
    QString bad;
    const std::optional<Request> req = requestOf(rowRequest, bad);
    if (!req) {
        m_prompt = QStringLiteral("核销明细表条件错误：") + bad;
        return std::nullopt;
    }
    const VerifyDetailCondition& c = *m_condition;
    const Session& s = m_session;
    const bool ap = c.side == Side::AP;
    const QString flag = sideText(c.side);
    const QString letter = sideLetter(c.side);
    const bool spread = c.spreadStyle;
    // Verification by document line: an invoice's rows per line settled.
    const bool byLine = !spread && s.sysInfo && s.sysInfo->ApHXStyle() == 3;

    // Values are bound by position. The question marks added here all stand in the WHERE of the
    // doc expression, which comes first in the statement, so pushing in the order of the
    // conditions is enough. A new marker elsewhere would have to follow that text order.
    SqlParams params;
    QStringList where;
    where << QStringLiteral("v.cFlag = '%1'").arg(flag) << QStringLiteral("v.cProcStyle = v.cVouchType")
          << QStringLiteral("COALESCE(v.iFlag, 0) < 3");
    where << (spread ? QStringLiteral("vt.cTypeClass = '3'") : QStringLiteral("vt.cTypeClass IN ('1', '2')"));
    for (const FilterTerm& t : c.where) addTerm(t, ap, where, params);
    if (c.date) addTerm(*c.date, ap, where, params);
    if (!c.currency.isEmpty()) {
        where << QStringLiteral("v.cExch_Name = ?");
        params.push_back(c.currency);
    }
    // The user's rights are applied to the partner and department of the document. The parentheses
    // keep an OR inside the rights text from loosening the conditions joined around it.
    if (s.pub) {
        const QString rights = s.pub->AuthCondition(ap ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                                                    QStringLiteral("p.iid"), QStringLiteral("v.cDeptCode"));
        if (!rights.isEmpty()) where << QLatin1Char('(') + rights + QLatin1Char(')');
    }
    // Takes the credit total of a group when it is not zero and the debit total otherwise. Credits
    // of 0 and debits of 300 give 300. It is a choice and not a net: credits of 100 with debits of
    // 30 give 100. %1 is the table alias and %2 the suffix, empty for local amounts and _f for
    // currency amounts.
    const QString sumOf = QStringLiteral(
        "CAST(CASE WHEN SUM(COALESCE(%1.iCAmount%2, 0)) <> 0 THEN SUM(COALESCE(%1.iCAmount%2, 0)) "
        "ELSE SUM(COALESCE(%1.iDAmount%2, 0)) END AS BIGINT)");
    // The line id is part of the document's key throughout. When documents are not split by line
    // it is a constant 0, so the same joins, partitions and groupings work for both cases.
    const QString bv = byLine ? QStringLiteral("COALESCE(v.iBVid, 0)") : QStringLiteral("0");
    // The documents from their own posting rows; names of codes are looked
    // up per document in the select list, not per ledger row.
    const QString docSql =
        QStringLiteral(
            "doc AS (SELECT v.cVouchType AS t1, v.cVouchID AS n1, %1 AS bv, MAX(vt.cTypeClass) AS k, "
            "MAX(v.dVouchDate) AS dvouchdate1, MAX(vt.cTypeName) AS ctypename1, MAX(v.cDwCode) AS cdwcode, "
            "MAX(%8) AS cdwname, MAX(%9) AS cdwabbname, MAX(v.cDeptCode) AS cdeptcode, MAX(v.cPerson) AS cperson, "
            "MAX(v.cCode) AS ccode, MAX(v.cDigest) AS cdigest1, MAX(v.cExch_Name) AS exchname, "
            "MAX(v.iExchRate) AS rate, MAX(v.cItem_Class) AS citem_class, MAX(v.cItemName) AS citemname, "
            "MAX(v.dRegDate) AS dregdate1, MAX(v.cPZID) AS cpzid1, MAX(v.cInvCode) AS cinvcode, %2 AS a1, %3 AS a1f "
            "FROM Ap_Detail v JOIN Ap_VouchType vt ON vt.cTypeCode = v.cVouchType AND vt.cFlag LIKE '%%5%' "
            "LEFT JOIN %4 p ON p.%10 = v.cDwCode "
            "WHERE %6 GROUP BY v.cVouchType, v.cVouchID%7)")
            .arg(bv, sumOf.arg(QStringLiteral("v"), QString()), sumOf.arg(QStringLiteral("v"), QStringLiteral("_f")),
                 ap ? QStringLiteral("Vendor") : QStringLiteral("Customer"), letter,
                 where.join(QStringLiteral(" AND ")), byLine ? QStringLiteral(", COALESCE(v.iBVid, 0)") : QString(),
                 ap ? QStringLiteral("p.cVenName") : QStringLiteral("p.cCusName"),
                 ap ? QStringLiteral("p.cVenAbbName") : QStringLiteral("p.cCusAbbName"))
            .arg(ap ? QStringLiteral("cVenCode") : QStringLiteral("cCusCode"));
    // The events: what the settlement history lists for an invoice (kind
    // 1, per date, partner, code and processing) or an other document
    // (kind 2, per row); in spread style the documents a receipt settled.
    // A cash discount is an event of its own ("现金折扣" with the receipt
    // that granted it), never summed into the receipt's.
    const QString sign = QStringLiteral("CASE WHEN e.cProcStyle IN ('9M', '9N') THEN -1 ELSE 1 END * ");
    QString evSql;
    if (!spread) {
        // The two halves of the WHERE follow the class of the document and pass different
        // processings. Class 1 rows are summed per date, partner, processing and number; for class
        // 2 the Auto_ID in the grouping keeps each row apart. The last grouping term separates 9O
        // rows from the rest, and their number is replaced by that of the row with the same
        // processing, number and counter document that is not 9O, if there is one. With line ids,
        // an event must match the document's line unless that line is 0.
        evSql = QStringLiteral(
                    "ev AS (SELECT d.t1, d.n1, d.bv, e.dRegDate AS dregdate2, e.cProcStyle AS ps, e.cCancelNo AS cn, "
                    "MAX(e.cVouchType) AS t2, "
                    "CASE WHEN MAX(e.cVouchType) = '9O' THEN COALESCE((SELECT MAX(x.cVouchID) FROM Ap_Detail x "
                    "WHERE x.cFlag = '%4' AND x.cCancelNo = e.cCancelNo AND x.cProcStyle = e.cProcStyle "
                    "AND x.cCoVouchType = d.t1 AND x.cCoVouchID = d.n1 AND x.cVouchType <> '9O'), MAX(e.cVouchID)) "
                    "ELSE MAX(e.cVouchID) END AS n2, MIN(e.Auto_ID) AS ek, MAX(e.cDigest) AS cdigest2, "
                    "MAX(e.cPZID) AS cpzid2, MAX(e.dVouchDate) AS dvouchdate2, MAX(e.cExch_Name) AS exchname1, "
                    "MAX(e.iExchRate) AS rate1, %1%2 AS a2, %1%3 AS a2f, "
                    "MAX(CASE WHEN COALESCE(e.iFlag, 0) <> 3 THEN e.cOperator END) AS coperator2 "
                    "FROM doc d JOIN Ap_Detail e ON e.cFlag = '%4' AND e.cCoVouchType = d.t1 AND e.cCoVouchID = d.n1%5 "
                    "WHERE (d.k = '1' AND e.cProcStyle >= '48' AND e.cProcStyle <> 'BZ' "
                    "AND COALESCE(e.iFlag, 0) NOT IN (4, 7) AND (e.cProcStyle <> 'XJ' OR e.iFlag = 5)) "
                    "OR (d.k = '2' AND (e.cProcStyle < 'P0' OR e.cProcStyle > 'R9') "
                    "AND e.cProcStyle NOT IN ('9C', 'BZ', 'TP') AND COALESCE(e.iFlag, 0) NOT IN (1, 4, 7)) "
                    "GROUP BY d.t1, d.n1, d.bv, d.k, e.dRegDate, e.cDwCode, e.cProcStyle, e.cCancelNo, "
                    "CASE WHEN d.k = '2' THEN e.Auto_ID ELSE 0 END, CASE WHEN e.cVouchType = '9O' THEN 1 ELSE 0 END)")
                    .arg(sign, sumOf.arg(QStringLiteral("e"), QString()),
                         sumOf.arg(QStringLiteral("e"), QStringLiteral("_f")), flag,
                         byLine ? QStringLiteral(" AND (d.bv = 0 OR COALESCE(e.iBVid, 0) = d.bv)") : QString());
    } else {
        // A transfer or red-letter offset shared between receipts hands
        // each receipt its share as the settlement history does: the groups
        // of the processing in order, each capped by what is left of what the
        // receipt's own rows moved, none once nothing is left.
        const QString shared = ap ? QStringLiteral("'9L', '9N'") : QStringLiteral("'9K', '9N'");
        // Gives a group its amount a, or what remains of the receipt's total s once the groups
        // before it took pc. With s = 100 and groups of 60, 70 and 30, pc is 0, 60 and 130. The
        // first gets 60 in full, the second the 40 left, and the third 0. A capped share takes the
        // sign of s, an uncapped one keeps the sign of a.
        const QString capped = QStringLiteral(
            "CAST(CASE WHEN ABS(%1) - %2 < ABS(%3) THEN (CASE WHEN %1 < 0 THEN -1 ELSE 1 END) * "
            "(CASE WHEN ABS(%1) - %2 > 0 THEN ABS(%1) - %2 ELSE 0 END) ELSE %3 END AS BIGINT)");
        // sh sums what each receipt's own rows moved per processing, with the sign turned. sg
        // gathers the groups of each such processing across all its rows, and sk adds to each
        // group the absolute total of those before it, by subtracting the group itself from a
        // running sum. The WHERE of sk acts before its window, so groups excluded there use up
        // none of the receipt's amount. The window's order fixes who is served first; changing it
        // changes the shares.
        const QString sharedSql =
            QStringLiteral(
                "sh AS (SELECT d.t1, d.n1, d.bv, o.cCancelNo AS cn, -%1 AS s, -%2 AS sf "
                "FROM doc d JOIN Ap_Detail o ON o.cFlag = '%3' AND o.cVouchType = d.t1 AND o.cVouchID = d.n1 "
                "WHERE o.cProcStyle IN (%4) AND COALESCE(o.iFlag, 0) < 6 AND COALESCE(o.iFlag, 0) NOT IN (1, 3) "
                "GROUP BY d.t1, d.n1, d.bv, o.cCancelNo), "
                "sg AS (SELECT h.t1, h.n1, h.bv, h.s, h.sf, g.cCancelNo AS cn, MAX(g.dRegDate) AS dregdate2, "
                "MAX(g.cProcStyle) AS ps, MAX(g.cVouchType) AS vt, g.cDwCode AS dw, CAST(g.bPrePay AS INTEGER) AS bp, "
                "g.cCoVouchType AS t2, g.cCoVouchID AS n2, MIN(g.Auto_ID) AS ek, MAX(g.cDigest) AS cdigest2, "
                "MAX(g.cPZID) AS cpzid2, MAX(g.dVouchDate) AS dvouchdate2, MAX(g.cExch_Name) AS exchname1, "
                "MAX(g.iExchRate) AS rate1, %5 AS a, %6 AS af, "
                "MAX(CASE WHEN COALESCE(g.iFlag, 0) <> 3 THEN g.cOperator END) AS coperator2 "
                "FROM sh h JOIN Ap_Detail g ON g.cFlag = '%3' AND g.cCancelNo = h.cn "
                "WHERE COALESCE(g.iFlag, 0) < 6 AND COALESCE(g.iFlag, 0) NOT IN (1, 3) AND g.cProcStyle <> '9E' "
                "AND ((g.cProcStyle <> '9I' AND g.cProcStyle <> '9J') OR g.cVouchType LIKE '4%') "
                "AND (g.cProcStyle <> '9H' OR g.iDAmount <> 0) "
                "GROUP BY h.t1, h.n1, h.bv, h.s, h.sf, g.cCancelNo, g.cDwCode, CAST(g.bPrePay AS INTEGER), "
                "g.cCoVouchType, g.cCoVouchID), "
                "sk AS (SELECT t1, n1, bv, s, sf, cn, dregdate2, ps, t2, n2, ek, cdigest2, cpzid2, dvouchdate2, "
                "exchname1, rate1, a, af, coperator2, CAST(SUM(ABS(a)) OVER wk AS BIGINT) - ABS(a) AS pc, "
                "CAST(SUM(ABS(af)) OVER wk AS BIGINT) - ABS(af) AS pcf FROM sg "
                "WHERE ps IN (%4) AND NOT (vt LIKE '4%' AND ps IN ('9K', '9L')) "
                "AND NOT (ps = '9N' AND COALESCE(t2, '') = t1 AND COALESCE(n2, '') = n1) "
                "WINDOW wk AS (PARTITION BY t1, n1, bv, cn ORDER BY dw, bp, t2, n2 "
                "ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW)), ")
                .arg(sumOf.arg(QStringLiteral("o"), QString()), sumOf.arg(QStringLiteral("o"), QStringLiteral("_f")),
                     flag, shared, sumOf.arg(QStringLiteral("g"), QString()),
                     sumOf.arg(QStringLiteral("g"), QStringLiteral("_f")));
        // Local and currency amounts are capped separately, but whether a group appears at all
        // depends on the currency amount left. In the example of 60, 70 and 30 against 100, the
        // third group is dropped here.
        const QString sharedEvents =
            QStringLiteral(
                " UNION ALL SELECT t1, n1, bv, dregdate2, ps, cn, t2, n2, ek, cdigest2, cpzid2, dvouchdate2, exchname1, "
                "rate1, %1 AS a2, %2 AS a2f, coperator2 FROM sk WHERE ABS(sf) - pcf > 0")
                .arg(capped.arg(QStringLiteral("s"), QStringLiteral("pc"), QStringLiteral("a")),
                     capped.arg(QStringLiteral("sf"), QStringLiteral("pcf"), QStringLiteral("af")));
        // The receipt's own rows give the remaining events, grouped by the document they settled.
        // The shared styles are excluded here and added by the UNION ALL instead; taking them in
        // both places would count them twice. Rows whose counter document is the receipt itself
        // are left out. The text starts with sh, sg and sk, which read doc, so it must follow
        // docSql.
        evSql = sharedSql + QStringLiteral(
                    "ev AS (SELECT d.t1, d.n1, d.bv, e.dRegDate AS dregdate2, e.cProcStyle AS ps, e.cCancelNo AS cn, "
                    "e.cCoVouchType AS t2, e.cCoVouchID AS n2, MIN(e.Auto_ID) AS ek, MAX(e.cDigest) AS cdigest2, "
                    "MAX(e.cPZID) AS cpzid2, MAX(e.dVouchDate) AS dvouchdate2, MAX(e.cExch_Name) AS exchname1, "
                    "MAX(e.iExchRate) AS rate1, %1%2 AS a2, %1%3 AS a2f, "
                    "MAX(CASE WHEN COALESCE(e.iFlag, 0) <> 3 THEN e.cOperator END) AS coperator2 "
                    "FROM doc d JOIN Ap_Detail e ON e.cFlag = '%4' AND e.cVouchType = d.t1 AND e.cVouchID = d.n1 "
                    "WHERE e.cProcStyle <> e.cVouchType AND COALESCE(e.iFlag, 0) NOT IN (1, 3, 4, 7) "
                    "AND (e.cProcStyle IN ('9P', '9H', '9K', '9L', '9M', '9I', '9J', '9N') "
                    "OR (e.cProcStyle = 'XJ' AND e.iFlag = 5)) "
                    "AND NOT (COALESCE(e.cCoVouchType, '') = d.t1 AND COALESCE(e.cCoVouchID, '') = d.n1) "
                    "AND e.cProcStyle NOT IN (%5) "
                    "GROUP BY d.t1, d.n1, d.bv, e.dRegDate, e.cProcStyle, e.cCancelNo, e.cCoVouchType, e.cCoVouchID%6)")
                    .arg(sign, sumOf.arg(QStringLiteral("e"), QString()),
                         sumOf.arg(QStringLiteral("e"), QStringLiteral("_f")), flag, shared, sharedEvents);
    }
    // The full total per document, unlike the running sum in w, lets the zero filter judge a
    // document as a whole instead of row by row.
    const QString totSql = QStringLiteral(
        "tot AS (SELECT t1, n1, bv, SUM(a2) AS a2, SUM(a2f) AS a2f FROM ev GROUP BY t1, n1, bv)");

    // The receipt whose note and bank a row shows.
    const QString noteType = spread ? QStringLiteral("d.t1") : QStringLiteral("e.t2");
    const QString noteNo = spread ? QStringLiteral("d.n1") : QStringLiteral("e.n2");
    // Fills an expression's markers. In the receipt lookups the lowest marker left is %2, and the
    // three arguments go to %2, %3 and %4 in that order. The tests beforehand matter because arg()
    // on a text without a marker only logs a warning. @F@ is replaced separately since it occurs
    // several times and inside a table name.
    const auto exprOf = [&](const FieldSql* f) {
        QString e = QLatin1String(f->expr);
        if (e.contains(QLatin1String("%1"))) e = e.arg(letter);
        if (e.contains(QLatin1String("%2"))) e = e.arg(flag, noteType, noteNo);
        e.replace(QLatin1String("@F@"), flag);
        return e;
    };
    // The quoted alias keeps the spelling of the request, so the caller finds each column under
    // the name it asked for.
    QStringList cols;
    for (const QString& name : req->select) cols << exprOf(fieldOf(name)) + QStringLiteral(" AS \"%1\"").arg(name);
    // Document-level orders come before the document's key, so that each
    // document's rows stay together; the event's own orders follow it.
    QStringList docOrder;
    QStringList evOrder;
    for (const auto& [f, desc] : req->order) {
        const QString o = exprOf(f) + (desc ? QStringLiteral(" DESC") : QString());
        (f->level == Level::Document ? docOrder : evOrder) << o;
    }
    // Appended after the requested orders to settle ties. Without a fixed order down to ek, the
    // lowest Auto_ID of the event, rows that tie could swap places between runs, and with them the
    // running balances and the page they fall on.
    evOrder << QStringLiteral("e.dregdate2") << QStringLiteral("e.ps") << QStringLiteral("e.cn")
            << QStringLiteral("e.t2") << QStringLiteral("e.n2") << QStringLiteral("e.ek");
    docOrder << QStringLiteral("d.t1") << QStringLiteral("d.n1") << QStringLiteral("d.bv");
    // Balance orders read the running sum; they sort the events only.
    QStringList evOrderNoBalance;
    // Window w cannot be ordered by an expression that itself reads w, so such orders are taken
    // out. The same list then serves the window and the final ORDER BY, which keeps the balances
    // running down the rows in the order shown.
    for (const QString& o : evOrder)
        if (!o.contains(QLatin1String("OVER w"))) evOrderNoBalance << o;
    // Both filters keep or drop whole documents, not single events of a kept one. That matters
    // because the window is computed after WHERE: removing one event would shift every balance
    // below it. The constant first entry lets the list be joined even when no filter applies.
    QStringList filters{QStringLiteral("1 = 1")};
    if (!c.includeUnverified) filters << QStringLiteral("e.t1 IS NOT NULL");
    // A document is dropped only when nothing is left in both amounts. If 1000 local is fully
    // settled but 1 of 100 in currency remains, it stays. A document without events has no tot
    // row, so its settled amount counts as 0.
    if (!c.includeZero)
        filters << QStringLiteral("NOT (d.a1 - COALESCE(s.a2, 0) = 0 AND d.a1f - COALESCE(s.a2f, 0) = 0)");
    // The left joins keep documents without events, whose balance is then the full amount. A
    // document of 1000 with events of 300 and 200 shows 700 and then 500. LIMIT is applied after
    // the window, so a document that continues on the next page carries its balance over. Page 3
    // at 50 rows skips 100; the product is taken in 64 bits so that a large page number cannot
    // overflow. The inserted texts must contain no percent sign followed by a digit, since the two
    // later arg() calls would fill it.
    const QString sql =
        QStringLiteral("WITH %1, %2, %3 SELECT %4 FROM doc d LEFT JOIN ev e ON e.t1 = d.t1 AND e.n1 = d.n1 AND e.bv = d.bv "
                       "LEFT JOIN tot s ON s.t1 = d.t1 AND s.n1 = d.n1 AND s.bv = d.bv WHERE %5 "
                       "WINDOW w AS (PARTITION BY d.t1, d.n1, d.bv ORDER BY %6 ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) "
                       "ORDER BY %7, %8 LIMIT %9 OFFSET %10")
            .arg(docSql, evSql, totSql, cols.join(QStringLiteral(", ")), filters.join(QStringLiteral(" AND ")),
                 evOrderNoBalance.join(QStringLiteral(", ")), docOrder.join(QStringLiteral(", ")),
                 evOrderNoBalance.join(QStringLiteral(", ")))
            .arg(c.pageSize)
            .arg(qint64(c.page - 1) * c.pageSize);
    // Only the query itself is covered: a database error becomes the prompt's text. The prompt is
    // cleared first, so after a successful read it does not show an earlier failure.
    try {
        m_prompt.clear();
        return s.db->query(sql, params);
    } catch (const Error& e) {
        m_prompt = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

}  // namespace arap
