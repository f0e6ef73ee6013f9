/*
 * Works out how old the open receivables or payables are at an end date and writes the result as
 * two XML texts, a column head and a body of rows. An AgeCondition travels as XML: toXml writes
 * it, and fromXml rebuilds it or refuses it as a whole. AgeServer::compute turns the condition
 * into one SQL statement built in stages: ledger rows, balances per document, the date each
 * document ages from, its bucket. The tables kObjects and kDetailObject tie the numeric object
 * codes to columns, names and captions, so condition, SQL and head depend on their order.
 */
#include "reports/AgeServer.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Money.h"
#include "platform/docsvc/DueDateSvc.h"
#include "platform/suite/PubSvc.h"

#include <QDomDocument>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <QTextStream>

#include <algorithm>
#include <map>
#include <vector>

namespace arap {

namespace {

// Answered for a condition that fromXml rejects, for a session without a database and, through the
// Error thrown by addTerm, for a field that has no column.
const QString kRefused = QStringLiteral("账龄分析条件不合法");
// Answered when Ap_BillAge has no row for the side, which would leave bucket 0 as the lone bucket.
// The month layout does not need that table.
const QString kNoIntervals = QStringLiteral("账龄区间尚未设置(或设置有误)，请先输入账龄区间！");

// A term's column over the ledger row (v); class-like codes take the codes
// below them.
struct TermColumn {
    // Lower case, because termOf lowers the incoming name before comparing it.
    const char* field;
    // Pasted as it stands into the WHERE text, so it may be a subselect, but it must reach the row
    // through the alias v, by which viewColumns also recognises the partner view's columns.
    const char* column;
    bool below;
};

const QList<TermColumn>& termColumns()
{
    // Built on the first call. AgeTermFields lists the same entries, so adding one here also makes
    // fromXml accept it.
    static const QList<TermColumn> list{
        {"cdwcode", "v.cDwCode", false},         {"cdwname", "v.cDwName", false},
        {"cdeptcode", "v.cDeptCode", true},      {"cdepname", "v.cDepName", false},
        {"cperson", "v.cPerson", false},         {"cpersonname", "v.cPersonName", false},
        {"cinvcode", "v.cInvCode", false},       {"cinvname", "v.cInvName", false},
        {"cdwccode", "v.cDwCCode", true},        {"cdwcname", "v.cDwCName", false},
        {"cdwdcode", "v.cDwDCode", true},        {"cdcname", "v.cDCName", false},
        {"chdwcode", "v.cHDwCode", false},       {"chdwname", "v.cHDwName", false},
        {"chdptcode", "v.cHDptCode", true},      {"chdepname", "v.cHDepName", false},
        {"chpsncode", "v.cHPsnCode", false},     {"chpersonname", "v.cHPersonName", false},
        {"cinvccode", "v.cInvCCode", true},      {"cinvcname", "v.cInvCName", false},
        {"ccode", "v.cCode", true},              {"ccode_name", "(SELECT MAX(k.ccode_name) FROM code k WHERE k.ccode = v.cCode)", false},
        {"ccontracttype", "v.cContractType", false}, {"ccontractid", "v.cContractID", false},
        {"cexch_name", "v.cExch_Name", false},   {"citem_class", "v.cItem_Class", false},
        {"citemcode", "v.cItemCode", false},
    };
    return list;
}

// The pointer refers into the static list and stays valid. Null tells addTerm to look through
// kObjects.
const TermColumn* termColumn(const QString& field)
{
    for (const TermColumn& c : termColumns())
        if (field == QLatin1String(c.field)) return &c;
    return nullptr;
}

// A query or detail object: its code column on the ledger row, its name on
// the row (items only) or looked up by the grouped code (%1), by side.
struct ObjectCols {
    // Answered as it stands by AgeQueryField and AgeDetailField, but lowered where it is compared
    // with a term's field.
    const char* field;
    const char* code;
    // Where it is null, compute selects NULL as the row's name and leaves the naming to the
    // lookup.
    const char* name;
    // Null for items, where nameExpr falls back on the name grouped from the rows. MAX keeps the
    // subselect at one value.
    const char* lookupAr;
    const char* lookupAp;
};

// Fills lookupAr and lookupAp with the same text, for objects whose names do not depend on the
// side.
#define BOTH(x) x, x
// The position is the icxtype value: fromXml admits 0 to 14, and kDetailObject and the captions
// use the same numbers. Inserting or moving a row would shift the objects behind it, so 6 has to
// stay cDeptCode and 8 cInvCode.
const ObjectCols kObjects[15] = {
    {"cDwCode", "v.cDwCode", nullptr, "(SELECT MAX(p.cCusName) FROM Customer p WHERE p.cCusCode = %1)",
     "(SELECT MAX(p.cVenName) FROM Vendor p WHERE p.cVenCode = %1)"},
    {"cDwCCode", "v.cDwCCode", nullptr, "(SELECT MAX(p.cCCName) FROM CustomerClass p WHERE p.cCCCode = %1)",
     "(SELECT MAX(p.cVCName) FROM VendorClass p WHERE p.cVCCode = %1)"},
    {"cDwDCode", "v.cDwDCode", nullptr, BOTH("(SELECT MAX(p.cDCName) FROM DistrictClass p WHERE p.cDCCode = %1)")},
    {"cHDwCode", "v.cHDwCode", nullptr, "(SELECT MAX(p.cCusName) FROM Customer p WHERE p.cCusCode = %1)",
     "(SELECT MAX(p.cVenName) FROM Vendor p WHERE p.cVenCode = %1)"},
    {"cHDptCode", "v.cHDptCode", nullptr, BOTH("(SELECT MAX(p.cDepName) FROM Department p WHERE p.cDepCode = %1)")},
    {"cHPsnCode", "v.cHPsnCode", nullptr, BOTH("(SELECT MAX(p.cPersonName) FROM Person p WHERE p.cPersonCode = %1)")},
    {"cDeptCode", "v.cDeptCode", nullptr, BOTH("(SELECT MAX(p.cDepName) FROM Department p WHERE p.cDepCode = %1)")},
    {"cPerson", "v.cPerson", nullptr, BOTH("(SELECT MAX(p.cPersonName) FROM Person p WHERE p.cPersonCode = %1)")},
    {"cInvCode", "v.cInvCode", nullptr, BOTH("(SELECT MAX(p.cInvName) FROM Inventory p WHERE p.cInvCode = %1)")},
    {"cInvCCode", "v.cInvCCode", nullptr, BOTH("(SELECT MAX(p.cInvCName) FROM InventoryClass p WHERE p.cInvCCode = %1)")},
    {"cItem_Class", "v.cItem_Class", nullptr, BOTH("(SELECT MAX(f.citem_name) FROM fitem f WHERE f.citem_class = %1)")},
    {"cItemCode", "v.cItemCode", "v.cItemName", nullptr, nullptr},
    {"cCode", "v.cCode", nullptr, BOTH("(SELECT MAX(k.ccode_name) FROM code k WHERE k.ccode = %1)")},
    {"cContractType", "v.cContractType", nullptr, BOTH("(SELECT MAX(t.cTypeName) FROM cm_type t WHERE t.cTypeCode = %1)")},
    {"cContractID", "v.cContractID", nullptr,
     BOTH("(SELECT MAX(k.strContractName) FROM arap_Contract k WHERE k.strContractID = %1)")},
};
#undef BOTH

// Columns the partner view adds to the ledger row: a row text naming none
// of them reads the ledger table itself.
const QRegularExpression& viewColumns()
{
    // The prefix v. and the closing word boundary matter: v.cPersonName is found, while v.cPerson,
    // a ledger column, is not. A column missing from this list would make compute ask the bare
    // ledger table for something it lacks.
    static const QRegularExpression re(QStringLiteral(
        "\\bv\\.(cDwName|cDwAbbName|cDwCCode|cDwCName|cHDwCode|cHDwName|cDwDCode|cDCName|cDepName|cHDptCode|"
        "cHDepName|cPersonName|cHPsnCode|cHPersonName|cInvName|cInvCCode|cInvCName|cContractName|iCreLine|cAuthID)\\b"));
    return re;
}

// The detail objects 0-8 as query objects.
const int kDetailObject[9] = {0, 8, 7, 6, 10, 11, 12, 13, 14};

// Both limits are included. Text that is absent, not a whole number or out of range gives no
// value, and fromXml then refuses the condition, with 100 for imxtype as the one exception.
std::optional<int> intOf(const QDomElement& e, int low, int high)
{
    bool ok = false;
    const int v = e.text().trimmed().toInt(&ok);
    if (e.isNull() || !ok || v < low || v > high) return std::nullopt;
    return v;
}

// An absent attribute or a text other than 0 and 1 gives no value rather than a default, so a
// sender has to state all six options.
std::optional<int> flagOf(const QDomElement& option, const char* name)
{
    if (!option.hasAttribute(QLatin1String(name))) return std::nullopt;
    const QString v = option.attribute(QLatin1String(name)).trimmed();
    if (v == QLatin1String("1")) return 1;
    if (v == QLatin1String("0")) return 0;
    return std::nullopt;
}

// Reads one restriction in one of three forms: a single value, a range or a not-empty test. An
// unknown tag rejects the term instead of being skipped, since a restriction dropped unnoticed
// would widen the result.
std::optional<AgeTerm> termOf(const QDomElement& e)
{
    if (e.tagName() != QLatin1String("term")) return std::nullopt;
    AgeTerm t;
    bool hasField = false, hasValue = false, hasEnd = false;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString tag = c.tagName();
        if (tag == QLatin1String("field")) {
            t.field = c.text().trimmed().toLower();
            hasField = true;
        } else if (tag == QLatin1String("from")) {
            t.from = c.text();
            // Either end alone makes the term a range. The end left out stays empty, and addTerm
            // leaves that side open.
            hasEnd = true;
        } else if (tag == QLatin1String("to")) {
            t.to = c.text();
            hasEnd = true;
        } else if (tag == QLatin1String("value")) {
            t.value = c.text();
            hasValue = true;
        } else if (tag == QLatin1String("notempty")) {
            t.notEmpty = true;
        } else {
            return std::nullopt;
        }
    }
    // The name received is used as a key; the column text that goes into the SQL comes from the
    // tables above.
    if (!hasField || !AgeTermFields().contains(t.field)) return std::nullopt;
    // Exactly one form may be given: a value together with a from gives 1 + 1 + 0 = 2 and is
    // refused, and a field without a form gives 0 and is refused too.
    if (int(hasValue) + int(hasEnd) + int(t.notEmpty) != 1) return std::nullopt;
    t.range = hasEnd;
    return t;
}

// Zero shows as an empty cell, not as 0.00.
QString amountText(Money m) { return m.isZero() ? QString() : m.toGroupedString(2); }

// The share in percent: 250 of 1000 gives 25.00. A zero total can stand beside non-zero parts, as
// with 100 and -100 in two buckets, and the test keeps the division from running on it.
QString shareText(Money part, Money whole)
{
    if (part.isZero() || whole.isZero()) return QString();
    return QString::number(double(part.units()) / double(whole.units()) * 100.0, 'f', 2);
}

// One age column. Its position in the vector is the bk number that the SQL computes, so the
// vector's order and the CASE expression must agree.
struct Bucket {
    int bound = 0;  // days, for the interval buckets
    QString label;
};

}  // namespace

// Joins the restriction columns and the object fields without duplicates and keeps the list for
// later calls. All names are lower case, as termOf produces them.
const QStringList& AgeTermFields()
{
    static const QStringList fields = [] {
        QStringList f;
        for (const TermColumn& c : termColumns()) f << QLatin1String(c.field);
        for (const ObjectCols& o : kObjects)
            if (!f.contains(QString::fromLatin1(o.field).toLower())) f << QString::fromLatin1(o.field).toLower();
        return f;
    }();
    return fields;
}

// An index outside 0 to 14 answers an empty string.
QString AgeQueryField(int icxtype)
{
    return icxtype >= 0 && icxtype < 15 ? QLatin1String(kObjects[icxtype].field) : QString();
}

// Captions 0, 1 and 3 depend on the side and come from the switch. Their null table entries hold
// the places, so that the other captions stay aligned with kObjects.
QString AgeQueryCaption(int icxtype, Side side)
{
    const bool ap = side == Side::AP;
    static const char* const captions[15] = {nullptr,    nullptr,  "地区分类", nullptr,  "主管部门",
                                             "主管业务员", "部门",    "业务员",   "存货",   "存货分类",
                                             "项目大类",   "项目",    "科目",     "合同类型", "合同号"};
    switch (icxtype) {
    case 0: return ap ? QStringLiteral("供应商") : QStringLiteral("客户");
    case 1: return ap ? QStringLiteral("供应商分类") : QStringLiteral("客户分类");
    case 3: return ap ? QStringLiteral("供应商总公司") : QStringLiteral("客户总公司");
    default: break;
    }
    return icxtype >= 0 && icxtype < 15 ? QString::fromUtf8(captions[icxtype]) : QString();
}

// Goes through kDetailObject to the query object: 1 becomes 8 and answers cInvCode. The value 100,
// which stands for the query object itself, has no field here and answers an empty string.
QString AgeDetailField(int imxtype)
{
    return imxtype >= 0 && imxtype < 9 ? QLatin1String(kObjects[kDetailObject[imxtype]].field) : QString();
}

// The table follows the order of kDetailObject, not that of kObjects. Position 0 depends on the
// side and is answered before the table is read. For 100 the answer is empty, and compute takes
// the query caption instead.
QString AgeDetailCaption(int imxtype, Side side)
{
    static const char* const captions[9] = {nullptr, "产品", "业务员", "部门", "项目大类", "项目", "科目", "合同类型", "合同号"};
    if (imxtype == 0) return side == Side::AP ? QStringLiteral("供应商") : QStringLiteral("客户");
    return imxtype > 0 && imxtype < 9 ? QString::fromUtf8(captions[imxtype]) : QString();
}

// The counterpart of fromXml. Page and pagesize are written with fixed values that fromXml does
// not read. Nothing is checked here: an invalid end date becomes an empty element, which fromXml
// refuses.
QString AgeCondition::toXml() const
{
    QDomDocument doc;
    // The text goes in as a DOM node, so characters such as < or & in a code are escaped on
    // saving.
    const auto textElement = [&doc](const QString& tag, const QString& text) {
        QDomElement e = doc.createElement(tag);
        e.appendChild(doc.createTextNode(text));
        return e;
    };
    // Written even without terms, because fromXml refuses a condition that has no where element.
    QDomElement w = doc.createElement(QStringLiteral("where"));
    for (const AgeTerm& t : where) {
        QDomElement te = doc.createElement(QStringLiteral("term"));
        te.appendChild(textElement(QStringLiteral("field"), t.field));
        // One form per term, as termOf demands: notEmpty wins over a range, and a range over a
        // value.
        if (t.notEmpty) {
            te.appendChild(doc.createElement(QStringLiteral("notempty")));
        } else if (t.range) {
            // Both ends are written even when one is empty; the empty text is read back as an open
            // end.
            te.appendChild(textElement(QStringLiteral("from"), t.from));
            te.appendChild(textElement(QStringLiteral("to"), t.to));
        } else {
            te.appendChild(textElement(QStringLiteral("value"), t.value));
        }
        w.appendChild(te);
    }
    QDomElement option = doc.createElement(QStringLiteral("option"));
    option.setAttribute(QStringLiteral("includeunverify"), includeUnverified ? 1 : 0);
    option.setAttribute(QStringLiteral("showcredit"), showCredit ? 1 : 0);
    option.setAttribute(QStringLiteral("fxstyle"), fxstyle);
    option.setAttribute(QStringLiteral("cIncZG"), cIncZG);
    option.setAttribute(QStringLiteral("fxdate"), fxdate);
    option.setAttribute(QStringLiteral("paycondition"), paycondition);
    // One element a line, as the server has always been handed them.
    const auto line = [](const QDomElement& e) {
        QString out;
        QTextStream ts(&out);
        // An indent of -1 adds no line breaks inside the element, so a nested one such as where
        // also stays on a single line.
        e.save(ts, -1);
        return out.trimmed();
    };
    QStringList lines;
    lines << QStringLiteral("<condition update='1'>");
    lines << line(textElement(QStringLiteral("page"), QStringLiteral("1")));
    lines << line(textElement(QStringLiteral("pagesize"), QStringLiteral("100000")));
    lines << line(textElement(QStringLiteral("bar"), side == Side::AR ? QStringLiteral("1") : QStringLiteral("0")));
    lines << line(textElement(QStringLiteral("icxtype"), QString::number(icxtype)));
    lines << line(textElement(QStringLiteral("imxtype"), QString::number(imxtype)));
    lines << line(w);
    lines << line(textElement(QStringLiteral("cexch_name"), currency));
    lines << line(textElement(QStringLiteral("denddate"), endDate.isValid() ? endDate.toString(Qt::ISODate) : QString()));
    lines << line(textElement(QStringLiteral("fxMonth"), QString::number(months)));
    lines << line(textElement(QStringLiteral("fxtype"), QString::number(fxtype)));
    lines << line(textElement(QStringLiteral("showtype"), QString::number(showtype)));
    lines << line(option);
    lines << QStringLiteral("</condition>");
    return lines.join(QStringLiteral("\r\n"));
}

// Collects the parts as optionals and copies them once they are known to be present, so the caller
// gets a complete condition or none. No part that is read has a default.
std::optional<AgeCondition> AgeCondition::fromXml(const QString& xml)
{
    QDomDocument doc;
    if (!doc.setContent(xml)) return std::nullopt;
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("condition")) return std::nullopt;
    const auto child = [&root](const char* name) { return root.firstChildElement(QLatin1String(name)); };
    AgeCondition c;
    const auto bar = intOf(child("bar"), 0, 1);
    const auto cx = intOf(child("icxtype"), 0, 14);
    auto mx = intOf(child("imxtype"), 0, 8);
    // Lies outside the detail codes and stands for no separate detail: compute then takes the
    // query object as the detail object too.
    if (!mx && child("imxtype").text().trimmed() == QLatin1String("100")) mx = 100;
    // Checked whatever the layout, so a condition by day intervals must also carry a month count
    // from 1 to 36.
    const auto months = intOf(child("fxMonth"), 1, 36);
    const auto fxtype = intOf(child("fxtype"), 0, 2);
    const auto showtype = intOf(child("showtype"), 0, 2);
    if (!bar || !cx || !mx || !months || !fxtype || !showtype) return std::nullopt;
    c.side = *bar ? Side::AR : Side::AP;
    c.icxtype = *cx;
    c.imxtype = *mx;
    c.months = *months;
    c.fxtype = *fxtype;
    c.showtype = *showtype;
    c.endDate = QDate::fromString(child("denddate").text().trimmed(), Qt::ISODate);
    // compute derives the buckets from this date and writes it into the SQL as text, so it has to
    // be a real date by now.
    if (!c.endDate.isValid()) return std::nullopt;
    const QDomElement w = child("where");
    if (w.isNull()) return std::nullopt;
    for (QDomElement t = w.firstChildElement(); !t.isNull(); t = t.nextSiblingElement()) {
        const std::optional<AgeTerm> term = termOf(t);
        if (!term) return std::nullopt;
        c.where.append(*term);
    }
    // A missing element is refused, while an empty one is accepted and stands for local amounts
    // over all currencies.
    if (child("cexch_name").isNull()) return std::nullopt;
    c.currency = child("cexch_name").text().trimmed();
    const QDomElement option = child("option");
    const auto unverify = flagOf(option, "includeunverify");
    const auto credit = flagOf(option, "showcredit");
    const auto style = flagOf(option, "fxstyle");
    const auto zg = flagOf(option, "cIncZG");
    const auto date = flagOf(option, "fxdate");
    const auto pay = flagOf(option, "paycondition");
    if (!unverify || !credit || !style || !zg || !date || !pay) return std::nullopt;
    c.includeUnverified = *unverify;
    c.showCredit = *credit;
    c.fxstyle = *style;
    c.cIncZG = *zg;
    c.fxdate = *date;
    c.paycondition = *pay;
    return c;
}

namespace {

// The unaudited documents of the side whole, as ledger rows of the columns
// the analysis reads: other documents and invoices without an auditor.
QString unauditedRows(bool ap)
{
    // The aliases are the names under which compute reads the ledger, so this text can stand in
    // brackets in place of a table. Column order matters just between the two halves of the union,
    // which share one head for that reason.
    const QString partner = ap ? QStringLiteral("Vendor") : QStringLiteral("Customer");
    const QString key = ap ? QStringLiteral("cVenCode") : QStringLiteral("cCusCode");
    const QString pre = ap ? QStringLiteral("cVen") : QStringLiteral("cCus");
    const QString cls = ap ? QStringLiteral("LEFT JOIN VendorClass cc ON cc.cVCCode = c.cVCCode")
                           : QStringLiteral("LEFT JOIN CustomerClass cc ON cc.cCCCode = c.cCCCode");
    const QString clsCols = ap ? QStringLiteral("c.cVCCode AS cDwCCode, cc.cVCName AS cDwCName")
                               : QStringLiteral("c.cCCCode AS cDwCCode, cc.cCCName AS cDwCName");
    // %1 partner code, %2 department, %3 person, %4 rest of the FROM.
    const QString head = QStringLiteral(
        "SELECT %1 AS cDwCode, c.%5Name AS cDwName, %2 AS cDeptCode, dp.cDepName, %3 AS cPerson, ps.cPersonName, "
        "CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS cInvName, %6, c.cDCCode AS cDwDCode, "
        "dc.cDCName, c.%5HeadCode AS cHDwCode, hc.%5Name AS cHDwName, c.%5Depart AS cHDptCode, "
        "hdp.cDepName AS cHDepName, c.%5PPerson AS cHPsnCode, hps.cPersonName AS cHPersonName, "
        "CAST(NULL AS TEXT) AS cInvCCode, CAST(NULL AS TEXT) AS cInvCName, %7, c.i%8CreLine AS iCreLine, "
        "c.iid AS cAuthID, CAST(NULL AS TEXT) AS cCoVouchType, CAST(NULL AS TEXT) AS cCoVouchID, 0 AS iFlag, %4");
    // Left joins keep a document whose partner, department or person is not found; its names are
    // then NULL. The partner table is joined twice, as c for the partner itself and as hc for the
    // partner named in its HeadCode column.
    const QString joins = QStringLiteral(
        " LEFT JOIN %1 c ON c.%2 = %3 %4 LEFT JOIN %1 hc ON hc.%2 = c.%5HeadCode "
        "LEFT JOIN DistrictClass dc ON dc.cDCCode = c.cDCCode LEFT JOIN Department dp ON dp.cDepCode = %6 "
        "LEFT JOIN Department hdp ON hdp.cDepCode = c.%5Depart LEFT JOIN Person ps ON ps.cPersonCode = %7 "
        "LEFT JOIN Person hps ON hps.cPersonCode = c.%5PPerson");
    // Completes the name of the credit line column, iVenCreLine or iCusCreLine.
    const QString credit = ap ? QStringLiteral("Ven") : QStringLiteral("Cus");
    // Other documents: debit or credit by their direction.
    const QString vouch =
        head.arg(QStringLiteral("a.cDwCode"), QStringLiteral("a.cDeptCode"), QStringLiteral("a.cPerson"),
                 QStringLiteral("a.cVouchType, a.cVouchID, a.dVouchDate, a.cAccountPDate, a.dVouchDate AS dRegDate, "
                                "CASE WHEN a.bd_c = 1 THEN a.iAmount ELSE 0 END AS iDAmount, "
                                "CASE WHEN a.bd_c = 1 THEN 0 ELSE a.iAmount END AS iCAmount, "
                                "CASE WHEN a.bd_c = 1 THEN a.iAmount_f ELSE 0 END AS iDAmount_f, "
                                "CASE WHEN a.bd_c = 1 THEN 0 ELSE a.iAmount_f END AS iCAmount_f FROM Ap_Vouch a"),
                 pre, clsCols,
                 QStringLiteral("a.cCode, CAST(NULL AS TEXT) AS cContractType, CAST(NULL AS TEXT) AS cContractID, "
                                "CAST(NULL AS TEXT) AS cContractName, a.cexch_name AS cExch_Name, a.cItem_Class, "
                                "a.cItemCode, a.cItemName"),
                 credit)
        + joins.arg(partner, key, QStringLiteral("a.cDwCode"), cls, pre, QStringLiteral("a.cDeptCode"),
                    QStringLiteral("a.cPerson"))
        + QStringLiteral(" WHERE a.cFlag = '%1' AND COALESCE(a.cCheckMan, '') = ''").arg(ap ? QStringLiteral("AP") : QStringLiteral("AR"));
    // Invoices: the receivable (payable) of their lines.
    QString inv;
    // Typed NULLs hold the places of columns the invoices do not supply, since both halves of a
    // UNION ALL need the same number of columns with matching types. A restriction on such a
    // column, an item code for example, therefore drops the invoices.
    const QString noContract = QStringLiteral(
        "CAST(NULL AS TEXT) AS cCode, CAST(NULL AS TEXT) AS cContractType, CAST(NULL AS TEXT) AS cContractID, "
        "CAST(NULL AS TEXT) AS cContractName, h.%1 AS cExch_Name, CAST(NULL AS TEXT) AS cItem_Class, "
        "CAST(NULL AS TEXT) AS cItemCode, CAST(NULL AS TEXT) AS cItemName");
    if (!ap) {
        // Summing the lines in a subselect keeps one row per invoice. COALESCE gives 0 for an
        // invoice without lines.
        const QString local = QStringLiteral("(SELECT CAST(COALESCE(SUM(l.iNatSum), 0) AS BIGINT) FROM SaleBillVouchs l WHERE l.SBVID = h.SBVID)");
        const QString foreign = QStringLiteral("(SELECT CAST(COALESCE(SUM(l.iSum), 0) AS BIGINT) FROM SaleBillVouchs l WHERE l.SBVID = h.SBVID)");
        inv = head.arg(QStringLiteral("h.cCusCode"), QStringLiteral("h.cDepCode"), QStringLiteral("h.cPersonCode"),
                       QStringLiteral("h.cVouchType, h.cSBVCode AS cVouchID, h.dDate AS dVouchDate, h.cAccountPDate, "
                                      "h.dDate AS dRegDate, %1 AS iDAmount, 0 AS iCAmount, %2 AS iDAmount_f, 0 AS iCAmount_f "
                                      "FROM SaleBillVouch h")
                           .arg(local, foreign),
                       pre, clsCols, noContract.arg(QStringLiteral("cexch_name")), credit)
              + joins.arg(partner, key, QStringLiteral("h.cCusCode"), cls, pre, QStringLiteral("h.cDepCode"),
                          QStringLiteral("h.cPersonCode"))
              + QStringLiteral(" WHERE COALESCE(h.cVerifier, '') = ''");
    } else {
        // Payables go into the credit columns, as receivables go into the debit columns above. The
        // amount formula in compute then gives a positive figure for an open invoice on either
        // side.
        const QString local = QStringLiteral("(SELECT CAST(COALESCE(SUM(l.iSum), 0) AS BIGINT) FROM PurBillVouchs l WHERE l.PBVID = h.PBVID)");
        const QString foreign = QStringLiteral("(SELECT CAST(COALESCE(SUM(l.iOriSum), 0) AS BIGINT) FROM PurBillVouchs l WHERE l.PBVID = h.PBVID)");
        inv = head.arg(QStringLiteral("h.cVenCode"), QStringLiteral("h.cDepCode"), QStringLiteral("h.cPersonCode"),
                       QStringLiteral("h.cPBVBillType AS cVouchType, h.cPBVCode AS cVouchID, h.dPBVDate AS dVouchDate, "
                                      "h.cAccountPDate, h.dPBVDate AS dRegDate, 0 AS iDAmount, %1 AS iCAmount, "
                                      "0 AS iDAmount_f, %2 AS iCAmount_f FROM PurBillVouch h")
                           .arg(local, foreign),
                       pre, clsCols, noContract.arg(QStringLiteral("cExch_Name")), credit)
              + joins.arg(partner, key, QStringLiteral("h.cVenCode"), cls, pre, QStringLiteral("h.cDepCode"),
                          QStringLiteral("h.cPersonCode"))
              + QStringLiteral(" WHERE COALESCE(h.cPBVVerifier, '') = ''");
    }
    // UNION ALL, because a plain UNION would merge rows that happen to be equal and lose their
    // amounts.
    return vouch + QStringLiteral(" UNION ALL ") + inv;
}

// Goods sent (received) and not invoiced yet, as ledger rows of the columns
// the analysis reads: a receivable (payable) of the open part of each line.
QString goodsRows(bool ap)
{
    // Puts the amount on one side and a literal 0 on the other: receivables become debits and
    // payables credits, in local currency and, with the suffix _f, in the document's currency.
    const auto amount = [](bool on, const char* suffix) {
        return on ? QStringLiteral("g.iAmount") + QLatin1String(suffix) : QStringLiteral("0");
    };
    // The NULL in cCoVouchType and cCoVouchID makes each document count towards itself in compute,
    // and iFlag 0 passes the test there for values below 3.
    return QStringLiteral(
               "SELECT g.cDwCode, g.cDwName, g.cDeptCode, g.cDepName, g.cPerson, g.cPersonName, g.cInvCode, "
               "g.cInvName, g.cDwCCode, g.cDwCName, g.cDwDCode, g.cDCName, g.cHDwCode, g.cHDwName, g.cHDptCode, "
               "g.cHDepName, g.cHPsnCode, g.cHPersonName, g.cInvCCode, g.cInvCName, CAST(NULL AS TEXT) AS cCode, "
               "CAST(NULL AS TEXT) AS cContractType, CAST(NULL AS TEXT) AS cContractID, "
               "CAST(NULL AS TEXT) AS cContractName, g.cExch_Name, CAST(NULL AS TEXT) AS cItem_Class, "
               "CAST(NULL AS TEXT) AS cItemCode, CAST(NULL AS TEXT) AS cItemName, g.iCreLine, g.cAuthID, "
               "CAST(NULL AS TEXT) AS cCoVouchType, CAST(NULL AS TEXT) AS cCoVouchID, 0 AS iFlag, g.cVouchType, "
               "g.cVouchID, g.dVouchDate, g.cAccountPDate, g.dVouchDate AS dRegDate, %1 AS iDAmount, "
               "%2 AS iCAmount, %3 AS iDAmount_f, %4 AS iCAmount_f FROM %5 g")
        .arg(amount(!ap, ""), amount(ap, ""), amount(!ap, "_f"), amount(ap, "_f"), ap ? QStringLiteral("V_InNotBalance") : QStringLiteral("V_OutNotBalance"));
}

// Appends the SQL of one restriction together with its values. Markers and values must stay in the
// same order, as they are bound by position.
void addTerm(const AgeTerm& t, QStringList& where, SqlParams& params)
{
    const TermColumn* c = termColumn(t.field);
    QString col;
    bool below = false;
    if (c) {
        col = QLatin1String(c->column);
        below = c->below;
    } else {
        for (const ObjectCols& o : kObjects)
            if (t.field == QString::fromLatin1(o.field).toLower()) col = QLatin1String(o.code);
    }
    // compute catches this and shows the text as its prompt.
    if (col.isEmpty()) throw Error(kDbErrorNumber, QStringLiteral("AgeServer"), kRefused);
    if (t.notEmpty) {
        where << QStringLiteral("COALESCE(%1, '') <> ''").arg(col);
        return;
    }
    // For class-like codes just as many leading characters are compared as the given code has. An
    // upper end of 02 thus takes 0205, because 02 <= 02, where a plain comparison of 0205 with 02
    // would leave it out.
    const auto upTo = [&](const QString& v, const char* op) {
        if (below) {
            where << QStringLiteral("SUBSTR(%1, 1, LENGTH(?)) %2 ?").arg(col, QLatin1String(op));
            // The first of two bindings of the same value, this one for the marker inside LENGTH;
            // the one after the branches serves the comparison.
            params.push_back(v);
        } else {
            where << QStringLiteral("%1 %2 ?").arg(col, QLatin1String(op));
        }
        params.push_back(v);
    };
    if (!t.range) {
        // An empty value restricts nothing.
        if (!t.value.isEmpty()) upTo(t.value, "=");
        return;
    }
    // The lower end needs no prefix comparison: 0101 sorts after 01 and passes as it is.
    if (!t.from.isEmpty()) {
        where << col + QStringLiteral(" >= ?");
        params.push_back(t.from);
    }
    if (!t.to.isEmpty()) upTo(t.to, "<=");
}

// Running totals of one output row: a detail object, a query object or the grand total. b must be
// sized to the number of buckets before add is called, since add does not test the index.
struct Sums {
    QString name;
    Money credit;
    std::vector<Money> b;
    // Summed anew on each call, so no stored total has to be kept in step with b.
    Money total() const
    {
        Money t;
        for (Money m : b) t += m;
        return t;
    }
    void add(int bucket, Money m)
    {
        b[size_t(bucket)] += m;
    }
};

}  // namespace

// Answers true with body and head filled and prompt empty, or false with the reason in prompt. The
// layout follows showtype: 1 ages by calendar month, 2 lists single documents by interval, 0 sums
// by interval. The objects found are left in m_items as pairs of code and name.
bool AgeServer::compute(const Session& s, const QString& condition, QString& body, QString& head, QString& prompt,
                        int mode, const Progress& progress)
{
    Q_UNUSED(mode);
    // Emptied first, so that a run that fails does not leave the objects of an earlier one behind.
    m_items = RecordSet(QStringList{QStringLiteral("code"), QStringLiteral("name")}, {});
    const std::optional<AgeCondition> parsed = AgeCondition::fromXml(condition);
    if (!parsed || !s.db) {
        prompt = kRefused;
        return false;
    }
    const AgeCondition& c = *parsed;
    Db& db = *s.db;
    const bool ap = c.side == Side::AP;
    const QString sideId = ap ? QStringLiteral("AP") : QStringLiteral("AR");
    const bool foreign = !c.currency.isEmpty();
    const ObjectCols& q = kObjects[c.icxtype];
    // With 100 the detail is the query object itself, which makes byDetail false and gives one
    // line per object.
    const int detailIndex = c.imxtype == 100 ? c.icxtype : kDetailObject[c.imxtype];
    const ObjectCols& d = kObjects[detailIndex];
    // Also false when the detail code leads to the object already queried: icxtype 8 with imxtype
    // 1, for example, since 1 maps to 8. The document list has no detail lines either.
    const bool byDetail = detailIndex != c.icxtype && c.showtype != 2;

    try {
        // The buckets.
        std::vector<Bucket> buckets;
        if (c.showtype == 1) {
            // Counting back from the first of the month avoids days that a shorter month does not
            // have.
            const QDate first(c.endDate.year(), c.endDate.month(), 1);
            // Gives months + 1 buckets, the last one open towards the past. An end date in March
            // 2024 with 3 months gives 2024年3月, 2024年2月, 2024年1月 and 2023年12月以前.
            for (int k = 0; k <= c.months; ++k) {
                const QDate m = first.addMonths(-k);
                buckets.push_back({k, QStringLiteral("%1年%2月").arg(m.year()).arg(m.month())
                                          + (k == c.months ? QStringLiteral("以前") : QString())});
            }
        } else {
            // Takes what falls due on or after the end date. The configured intervals follow in
            // the order of cNum, and the CASE built from them needs their bounds to rise in that
            // order.
            buckets.push_back({0, QStringLiteral("账期内")});
            const RecordSet rs = db.query(
                QStringLiteral("SELECT iCount, cDays FROM Ap_BillAge WHERE cFlag = ? ORDER BY cNum"), {sideId});
            for (int i = 0; i < rs.recordCount(); ++i)
                buckets.push_back({rs.rows().at(i).at(0).toInt(), rs.rows().at(i).at(1).toString()});
            if (buckets.size() < 2) {
                prompt = kNoIntervals;
                return false;
            }
        }
        const int n = int(buckets.size());

        // The rows of the side: restrictions, rights, the end date.
        SqlParams params;
        // Each entry is one AND term over the alias v. The joined text is reused for every source
        // of rows, so each source has to offer the columns it names.
        QStringList where;
        where << QStringLiteral("COALESCE(v.iFlag, 0) < 3");
        for (const AgeTerm& t : c.where) addTerm(t, where, params);
        // A currency narrows the rows here and also switches to the _f amounts below. Without one,
        // local amounts of all currencies are added up.
        if (foreign) {
            where << QStringLiteral("v.cExch_Name = ?");
            params.push_back(c.currency);
        }
        // The end date is a date read from the condition, written back by us:
        // as a literal the planner sees how much of the ledger it keeps.
        where << (c.fxstyle == 0 ? QStringLiteral("v.dRegDate <= '%1'") : QStringLiteral("v.dVouchDate <= '%1'"))
                     .arg(c.endDate.toString(Qt::ISODate));
        // A row that names another document in cCoVouchType counts towards that document, any
        // other row towards itself. An invoice of 1000 and a settlement of 400 pointing to it thus
        // fall into one group with 600 left.
        const QString owner = QStringLiteral("COALESCE(NULLIF(v.cCoVouchType, ''), v.cVouchType)");
        // 0 leaves out owners whose type starts with 4, 1 takes those alone, and 2 adds no
        // restriction.
        if (c.fxtype == 0) where << owner + QStringLiteral(" NOT LIKE '4%'");
        if (c.fxtype == 1) where << owner + QStringLiteral(" LIKE '4%'");
        if (s.pub) {
            const QString rights = s.pub->AuthCondition(QStringLiteral("v.cAuthID"), QStringLiteral("v.cDeptCode"));
            // The brackets keep an OR inside the rights text from loosening the other AND terms.
            if (!rights.isEmpty()) where << QLatin1Char('(') + rights + QLatin1Char(')');
        }
        const QString suffix = foreign ? QStringLiteral("_f") : QString();
        // Debit less credit for receivables and the reverse for payables, so an open invoice is
        // positive on either side.
        QString amount = ap ? QStringLiteral("COALESCE(v.iCAmount%1, 0) - COALESCE(v.iDAmount%1, 0)")
                            : QStringLiteral("COALESCE(v.iDAmount%1, 0) - COALESCE(v.iCAmount%1, 0)");
        amount = amount.arg(suffix);
        // Turns the sign for these owners: one that leaves a credit of 500 on the receivable side
        // comes out as -500 by the formula and is shown as 500.
        if (c.fxtype == 1) amount = QStringLiteral("-(%1)").arg(amount);
        const auto rowName = [](const ObjectCols& o) {
            return o.name ? QString::fromLatin1(o.name) : QStringLiteral("CAST(NULL AS TEXT)");
        };
        // Filled in two goes: this call replaces %1 to %6, and a later one puts the source and its
        // restrictions into %7 and %8, the lowest markers then left. The owner's type xt and
        // number xn identify the document an amount belongs to.
        const QString rowSelect =
            QStringLiteral("SELECT %1 AS q, %2 AS qn, %3 AS d, %4 AS dn, %5 AS xt, "
                           "COALESCE(NULLIF(v.cCoVouchID, ''), v.cVouchID) AS xn, v.dVouchDate AS xdv, "
                           "v.cAccountPDate AS xdp, v.cDwCode AS xdw, %6 AS xamt FROM %7 v WHERE %8")
                .arg(QLatin1String(q.code), rowName(q), QLatin1String(d.code), rowName(d), owner, amount);
        const QString whereText = where.join(QStringLiteral(" AND "));
        // The partner view only when the rows need what it adds.
        QString rows;
        // Selected columns and restrictions are both searched, since either may need the view. The
        // views are picked by side, while the bare table needs the test on cFlag to keep the other
        // side out.
        if (viewColumns().match(rowSelect + whereText).hasMatch())
            rows = rowSelect.arg(ap ? QStringLiteral("Ap_DetailVend") : QStringLiteral("Ap_DetailCust"), whereText);
        else
            rows = rowSelect.arg(QStringLiteral("Ap_Detail"), QStringLiteral("v.cFlag = '%1' AND ").arg(sideId) + whereText);
        // Every source repeats whereText with its own markers, so its parameters are appended once
        // more per source. With both options on, the list holds three copies one after another.
        SqlParams all = params;
        if (c.includeUnverified) {
            rows += QStringLiteral(" UNION ALL ")
                    + rowSelect.arg(QLatin1Char('(') + unauditedRows(ap) + QLatin1Char(')'), whereText);
            for (const SqlValue& p : params) all.push_back(p);
        }
        if (c.cIncZG) {
            rows += QStringLiteral(" UNION ALL ")
                    + rowSelect.arg(QLatin1Char('(') + goodsRows(ap) + QLatin1Char(')'), whereText);
            for (const SqlValue& p : params) all.push_back(p);
        }
        // Per document and object; what no later step reads is left out.
        const bool sameObject = detailIndex == c.icxtype;
        // Nets the rows per document. HAVING drops documents that come out at zero, such as an
        // invoice settled in full by the end date. When the detail is the query object, d is
        // simply q and needs no grouping of its own. The partner dw is carried along for payment
        // conditions alone.
        const QString docs =
            QStringLiteral("r AS (%1), docs AS (SELECT q, %2 AS qn, %3 AS d, %4 AS dn, xt, xn, MAX(xdv) AS dv, "
                           "MAX(xdp) AS dp, %5 AS dw, CAST(SUM(xamt) AS BIGINT) AS amt FROM r GROUP BY q, %6xt, xn "
                           "HAVING SUM(xamt) <> 0)")
                .arg(rows, q.name ? QStringLiteral("MAX(qn)") : QStringLiteral("CAST(NULL AS TEXT)"),
                     sameObject ? QStringLiteral("q") : QStringLiteral("d"),
                     d.name ? QStringLiteral("MAX(dn)") : QStringLiteral("CAST(NULL AS TEXT)"),
                     c.paycondition == 1 && c.fxdate == 0 ? QStringLiteral("MAX(xdw)") : QStringLiteral("CAST(NULL AS TEXT)"),
                     sameObject ? QString() : QStringLiteral("d, "));

        // The date the age runs from.
        QString from;
        QString dueJoin;
        // The statements age the whole book at once: the stages are counted.
        const bool dueDates = c.fxdate != 1 && c.paycondition != 0;
        // The count must match the calls of next below: one for the due dates, where they are
        // needed, and one before the final query of either layout.
        ProgressSteps steps(progress, dueDates ? 2 : 1);
        if (dueDates) steps.next(QStringLiteral("正在计算到期日"));
        // 1 ages from the document date. Otherwise paycondition 0 takes cAccountPDate, or the
        // document date where that is blank, and 1 takes a date worked out from the partner's
        // payment condition.
        if (c.fxdate == 1) {
            from = QStringLiteral("x.dv");
        } else if (c.paycondition == 0) {
            from = QStringLiteral("COALESCE(NULLIF(x.dp, ''), x.dv)");
        } else {
            // The partner's payment condition, once per condition and date.
            db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS arap_AgeDue (pc TEXT, dv TEXT, due TEXT)"));
            // The temporary table outlives a run on the same connection. Rows left from an earlier
            // run could match a pair a second time in the join below and double its amount.
            db.exec(QStringLiteral("DELETE FROM arap_AgeDue"));
            const QString payCol = ap ? QStringLiteral("p.cVenPayCond") : QStringLiteral("p.cCusPayCond");
            const QString partnerJoin = ap ? QStringLiteral("LEFT JOIN Vendor p ON p.cVenCode = x.dw")
                                           : QStringLiteral("LEFT JOIN Customer p ON p.cCusCode = x.dw");
            // Runs the docs stage ahead of the main statement to find which pairs of payment
            // condition and date occur, so that DueDate is called once per pair and not once per
            // document.
            const RecordSet pairs = db.query(
                QStringLiteral("WITH %1 SELECT DISTINCT %2 AS pc, x.dv FROM docs x %3 WHERE %2 IS NOT NULL AND %2 <> ''")
                    .arg(docs, payCol, partnerJoin),
                all);
            QHash<QString, QPair<QString, QString>> conditions;
            const RecordSet pcs = db.query(QStringLiteral("SELECT cPayCode, cPayName, cAccountPID FROM PayCondition"));
            for (int i = 0; i < pcs.recordCount(); ++i)
                conditions.insert(pcs.rows().at(i).at(0).toString(), {pcs.rows().at(i).at(1).toString(), pcs.rows().at(i).at(2).toString()});
            const DueDateSvc svc(db);
            Statement ins = db.prepare(QStringLiteral("INSERT INTO arap_AgeDue (pc, dv, due) VALUES (?, ?, ?)"));
            for (int i = 0; i < pairs.recordCount(); ++i) {
                const QString pc = pairs.rows().at(i).at(0).toString();
                const QString dv = pairs.rows().at(i).at(1).toString();
                const auto cond = conditions.value(pc);
                const QDate due = svc.DueDate(cond.second, QDate::fromString(dv.left(10), Qt::ISODate), cond.first);
                // If no date can be worked out, the document date is stored and the document ages
                // from there.
                ins.exec({pc, dv, due.isValid() ? due.toString(Qt::ISODate) : dv});
            }
            dueJoin = QStringLiteral(" %1 LEFT JOIN arap_AgeDue u ON u.pc = %2 AND u.dv = x.dv").arg(partnerJoin, payCol);
            // A document whose partner has no payment condition finds no row in arap_AgeDue and
            // ages from its own date.
            from = QStringLiteral("COALESCE(u.due, x.dv)");
        }
        const QString days = db.dialect().daysBetween(from, QStringLiteral("'%1'").arg(c.endDate.toString(Qt::ISODate)));
        QString bucket;
        if (c.showtype == 1) {
            // Months are numbered as year * 12 + month: March 2024 is 24291 and January 2024 is
            // 24289, a difference of 2 and so bucket 2. This layout goes by the document date, not
            // by the due date.
            const int endMonth = c.endDate.year() * 12 + c.endDate.month();
            const QString md = QStringLiteral("(%1 - (CAST(SUBSTR(x.dv, 1, 4) AS INTEGER) * 12 + CAST(SUBSTR(x.dv, 6, 2) AS INTEGER)))")
                                   .arg(endMonth);
            bucket = QStringLiteral("CASE WHEN %1 >= 0 AND %1 < %2 THEN %1 ELSE %2 END").arg(md).arg(c.months);
        } else {
            // Days up to a bound are a due date on or after the end date less
            // the bound: compared as dates, no day count per document.
            const auto onOrAfter = [&c](int bound) {
                return QStringLiteral("SUBSTR(a.due, 1, 10) >= '%1'").arg(c.endDate.addDays(-bound).toString(Qt::ISODate));
            };
            // The first match wins, so the tests run from the latest date backwards. With an end
            // date of 2024-03-31 and bounds of 30, 60 and 90, a due date from 2024-03-31 on gives
            // 0, from 2024-03-01 on 1, from 2024-01-31 on 2, and an earlier one 3.
            bucket = QStringLiteral("CASE WHEN %1 THEN 0").arg(onOrAfter(0));
            // Stops before the last interval, which becomes the ELSE branch. Its bound is not
            // compared, so that interval also takes whatever is older.
            for (int k = 1; k < n - 1; ++k)
                bucket += QStringLiteral(" WHEN %1 THEN %2").arg(onOrAfter(buckets[size_t(k)].bound)).arg(k);
            bucket += QStringLiteral(" ELSE %1 END").arg(n - 1);
        }
        // A stage of its own, because the bucket test refers to the alias due, which SQL lets a
        // query use one level further out.
        const QString aged = QStringLiteral("aged AS (SELECT x.*, %1 AS due, %2 AS days FROM docs x%3)")
                                 .arg(from, days, dueJoin);
        // The month expression was written against docs x but is evaluated here over aged a, hence
        // the replaced alias. The day expression already uses a.
        const QString bucketed = QStringLiteral("b AS (SELECT a.*, %1 AS bk FROM aged a)").arg(
            c.showtype == 1 ? QString(bucket).replace(QStringLiteral("x.dv"), QStringLiteral("a.dv")) : bucket);
        // One arg call for all three parts, so percent signs inside them, as in LIKE '4%', are not
        // scanned again for place markers.
        const QString with = QStringLiteral("WITH %1, %2, %3 ").arg(docs, aged, bucketed);
        // Looks a name up by the code of the final rows, so the name tables need not be joined to
        // the ledger rows. Items have no lookup and use the name carried along from the row.
        const auto nameExpr = [ap](const ObjectCols& o, const QString& code, const QString& ownName) {
            const char* lookup = ap ? o.lookupAp : o.lookupAr;
            return lookup ? QString::fromLatin1(lookup).arg(code) : ownName;
        };
        // The partner's credit line, of the query object or else the detail object.
        const QString creditOf = QStringLiteral("(SELECT MAX(p.%1) FROM %2 p WHERE p.%3 = %4)")
                                     .arg(ap ? QStringLiteral("iVenCreLine") : QStringLiteral("iCusCreLine"),
                                          ap ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                                          ap ? QStringLiteral("cVenCode") : QStringLiteral("cCusCode"));
        // creditOf still has %4 open and takes the code of whichever object is the partner. If
        // neither is, an output row has no single partner, and the column is NULL.
        const QString credit = c.icxtype == 0    ? creditOf.arg(QStringLiteral("a.q"))
                               : detailIndex == 0 ? creditOf.arg(QStringLiteral("a.d"))
                                                  : QStringLiteral("CAST(NULL AS BIGINT)");

        // The head.
        QDomDocument hd;
        QDomElement root = hd.createElement(QStringLiteral("Head"));
        const QString rowCaption = c.showtype == 2 ? AgeQueryCaption(0, c.side)
                                                   : (byDetail ? AgeDetailCaption(c.imxtype, c.side)
                                                               : AgeQueryCaption(c.icxtype, c.side));
        root.setAttribute(QStringLiteral("QueryItem"), AgeQueryCaption(c.icxtype, c.side));
        hd.appendChild(root);
        QDomElement data = hd.createElement(QStringLiteral("Data"));
        root.appendChild(data);
        // Columns must be added in the order in which writeRow numbers its cells. A merge count of
        // 2 followed by 0 covers two neighbouring columns that share one upper caption.
        const auto col = [&](const QString& par, int merge, const QString& cap, bool shown, int width, int align) {
            QDomElement e = hd.createElement(QStringLiteral("ColSet"));
            e.setAttribute(QStringLiteral("cCaptionPar"), par);
            e.setAttribute(QStringLiteral("iMergeCols"), merge);
            e.setAttribute(QStringLiteral("cCaption"), cap);
            e.setAttribute(QStringLiteral("bDisp"), shown ? -1 : 0);
            e.setAttribute(QStringLiteral("iColWidth"), width);
            e.setAttribute(QStringLiteral("iAlign"), align);
            data.appendChild(e);
        };
        QXmlStreamWriter bw(&body);
        body.clear();
        bw.writeStartDocument();
        bw.writeStartElement(QStringLiteral("Body"));
        // Cells become the attributes c0, c1 and so on, matched to the columns by position. A
        // shorter row, such as an interval heading with two cells, just leaves the later
        // attributes out.
        const auto writeRow = [&bw](const QStringList& cells) {
            bw.writeStartElement(QStringLiteral("row"));
            for (int i = 0; i < cells.size(); ++i) bw.writeAttribute(QStringLiteral("c%1").arg(i), cells.at(i));
            bw.writeEndElement();
        };
        QList<QVariantList> items;

        if (c.showtype == 2) {
            col(rowCaption, 2, QStringLiteral("编码"), true, 1200, 0);
            col(rowCaption, 0, QStringLiteral("名称"), true, 2000, 0);
            col(QStringLiteral("区间"), 1, QStringLiteral("区间"), true, 1200, 0);
            col(QStringLiteral("单据"), 2, QStringLiteral("类型"), true, 1400, 0);
            col(QStringLiteral("单据"), 0, QStringLiteral("单据号"), true, 1400, 0);
            col(QStringLiteral("单据日期"), 1, QStringLiteral("单据日期"), true, 1200, 0);
            col(QStringLiteral("到期日"), 1, QStringLiteral("到期日"), true, 1200, 0);
            col(QStringLiteral("金额"), 1, QStringLiteral("金额"), true, 1500, 1);
            col(QStringLiteral("天数"), 1, QStringLiteral("天数"), true, 800, 1);
            // In the LIKE pattern arg replaces %2 and leaves the other percent signs, so the side
            // letter ends up between two wildcards. Sorting by bk first is what the loop below
            // relies on.
            const QString sql =
                with + QStringLiteral("SELECT bk, q, %1 AS qn, (SELECT MAX(t.cTypeName) FROM Ap_VouchType t WHERE "
                                      "t.cTypeCode = a.xt AND t.cFlag LIKE '%%2%') AS tn, xn, dv, due, amt, days "
                                      "FROM b a ORDER BY bk, q, dv, xt, xn")
                           .arg(nameExpr(q, QStringLiteral("a.q"), QStringLiteral("a.qn")), sideLetter(c.side));
            steps.next(QStringLiteral("正在汇总账龄"));
            const RecordSet rs = db.query(sql, all);
            std::vector<Money> sums(static_cast<size_t>(n));
            Money grand;
            // Gives each object once and in the order of its code, although the rows come by
            // bucket and may repeat it.
            QMap<QString, QString> seen;
            // Shared by all buckets: as the rows arrive sorted by bk, each bucket's loop goes on
            // where the previous one stopped. A bucket without rows still gets its heading and its
            // total line.
            int at = 0;
            for (int k = 0; k < n; ++k) {
                writeRow({QStringLiteral("区间%1").arg(k),
                          k == 0 ? buckets[0].label : QStringLiteral("天数范围：") + buckets[size_t(k)].label});
                Money sum;
                for (; at < rs.recordCount() && rs.rows().at(at).at(0).toInt() == k; ++at) {
                    const Money amt = Money::fromVariant(rs.rows().at(at).at(7));
                    sum += amt;
                    const QString code = rs.rows().at(at).at(1).toString();
                    if (!seen.contains(code)) seen.insert(code, rs.rows().at(at).at(2).toString());
                    writeRow({code, rs.rows().at(at).at(2).toString(), buckets[size_t(k)].label, rs.rows().at(at).at(3).toString(),
                              rs.rows().at(at).at(4).toString(), rs.rows().at(at).at(5).toString().left(10),
                              rs.rows().at(at).at(6).toString().left(10), amountText(amt), rs.rows().at(at).at(8).toString()});
                }
                writeRow({QStringLiteral("本区间合计:"), QString(), QString(), QString(), QString(), QString(), QString(),
                          amountText(sum), QString()});
                grand += sum;
            }
            writeRow({QStringLiteral("合计"), QString(), QString(), QString(), QString(), QString(), QString(),
                      amountText(grand), QString()});
            for (auto it = seen.cbegin(); it != seen.cend(); ++it) items.append({it.key(), it.value()});
        } else {
            col(rowCaption, 2, QStringLiteral("编码"), true, 1200, 0);
            col(rowCaption, 0, QStringLiteral("名称"), true, 2000, 0);
            // When hidden, the column keeps its place, so the cells behind it keep their numbers.
            col(QStringLiteral("信用额度"), 1, QStringLiteral("信用额度"), c.showCredit, 1500, 1);
            col(QStringLiteral("合计"), 1, QStringLiteral("合计"), true, 1500, 1);
            for (const Bucket& bk : buckets) {
                col(bk.label, 2, QStringLiteral("金额"), true, 1500, 1);
                col(bk.label, 0, QStringLiteral("比率%"), true, 1000, 1);
            }
            const QString sql =
                with + QStringLiteral("SELECT q, %1 AS qn, d, %2 AS dn, %3 AS cre, bk, CAST(SUM(amt) AS BIGINT) AS amt FROM b a "
                                      "GROUP BY q, d, bk ORDER BY q, d, bk")
                           .arg(nameExpr(q, QStringLiteral("a.q"), QStringLiteral("MAX(a.qn)")),
                                nameExpr(d, QStringLiteral("a.d"), QStringLiteral("MAX(a.dn)")), credit);
            steps.next(QStringLiteral("正在汇总账龄"));
            const RecordSet rs = db.query(sql, all);
            // Yields 4 cells plus 2 per bucket, in step with the columns set above: 4 buckets give
            // 12.
            const auto cellsOf = [&](const QString& code, const QString& name, const QString& creditLine, const Sums& sm) {
                QStringList cells{code, name, creditLine};
                const Money total = sm.total();
                cells << amountText(total);
                for (Money m : sm.b) cells << amountText(m) << shareText(m, total);
                return cells;
            };
            Sums grand{QString(), Money(), std::vector<Money>(size_t(n))};
            int at = 0;
            // A control break over rows sorted by q, d and bk. The outer loop takes one query
            // object, the next its detail objects, the innermost their buckets. The position moves
            // in the innermost loop alone, which runs at least once per pass because the current
            // row supplied the codes it compares.
            while (at < rs.recordCount()) {
                const QString qc = rs.rows().at(at).at(0).toString();
                Sums qs{rs.rows().at(at).at(1).toString(), Money::fromVariant(rs.rows().at(at).at(4)), std::vector<Money>(size_t(n))};
                items.append({qc, qs.name});
                while (at < rs.recordCount() && rs.rows().at(at).at(0).toString() == qc) {
                    const QString dc = rs.rows().at(at).at(2).toString();
                    Sums ds{rs.rows().at(at).at(3).toString(), Money::fromVariant(rs.rows().at(at).at(4)), std::vector<Money>(size_t(n))};
                    for (; at < rs.recordCount() && rs.rows().at(at).at(0).toString() == qc && rs.rows().at(at).at(2).toString() == dc; ++at) {
                        // Keeps the index within the buckets, as add does not test it.
                        const int k = std::clamp(rs.rows().at(at).at(5).toInt(), 0, n - 1);
                        const Money m = Money::fromVariant(rs.rows().at(at).at(6));
                        // Each amount enters all three levels straight from the query row, so
                        // subtotals are not added in a second time.
                        ds.add(k, m);
                        qs.add(k, m);
                        grand.add(k, m);
                    }
                    if (byDetail)
                        writeRow(cellsOf(dc, ds.name, detailIndex == 0 ? amountText(ds.credit) : QString(), ds));
                }
                // Left blank when the query object is not the partner: qs.credit then comes from
                // the first detail row and does not describe the whole group.
                const QString queryCredit = c.icxtype == 0 ? amountText(qs.credit) : QString();
                // With details the object's line follows them as a subtotal. Without details it is
                // the object's single line and carries the bare code.
                if (byDetail) writeRow(cellsOf(QStringLiteral("小计：") + qc, qs.name, queryCredit, qs));
                else writeRow(cellsOf(qc, qs.name, queryCredit, qs));
            }
            writeRow(cellsOf(QStringLiteral("合计"), QString(), QString(), grand));
        }
        bw.writeEndElement();
        bw.writeEndDocument();
        steps.finish();
        head = hd.toString(-1);
        m_items = RecordSet(QStringList{QStringLiteral("code"), QStringLiteral("name")}, items);
        prompt.clear();
        return true;
    } catch (const Error& e) {
        // The writer may have produced part of the body before the error, so both texts are
        // emptied and the message goes into the prompt.
        body.clear();
        head.clear();
        prompt = QString::fromUtf8(e.what());
        return false;
    }
}

}  // namespace arap
