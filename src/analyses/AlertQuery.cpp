/*
 * Turns an alert condition into a list of documents falling due, running from typed record to XML
 * element to bound SQL statement to record set. QueryAlerts drives the path: it writes the
 * element, has the builder parse every attribute back through one strict literal reader, and runs
 * the result. The builder wraps the document union in a subquery that adds due date and partner
 * data, filters that, and only then joins the descriptive names. Placeholders are positional, so
 * parameters must be pushed in the order their question marks appear in the finished text.
 */
#include "analyses/AlertQuery.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Money.h"
#include "platform/suite/PubSvc.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

namespace arap {

namespace {

// One attribute as the grammar reads it.
enum class Lit { Empty, Text, Null, Number };
// The value is filled for Text (quotes removed and undoubled) and for Number (the digits as
// written); Empty and Null leave it empty, so text filters treat both as no filter.
struct Literal {
    Lit kind = Lit::Empty;
    QString value;
};

// Classifies one raw attribute, or gives nothing when it fits no form. The unquoted forms are
// tested first, so 12 is a Number while '12' in quotes is Text.
std::optional<Literal> literalOf(const QString& raw)
{
    if (raw == QLatin1String("NULL")) return Literal{Lit::Null, {}};
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (number.match(raw).hasMatch()) return Literal{Lit::Number, raw};
    // The length test is needed because a lone quote both starts and ends with a quote and would
    // otherwise pass as a complete literal.
    if (raw.size() < 2 || !raw.startsWith(u'\'') || !raw.endsWith(u'\'')) return std::nullopt;
    const QString inner = raw.mid(1, raw.size() - 2);
    QString text;
    for (int i = 0; i < inner.size(); ++i) {
        if (inner.at(i) == u'\'') {
            // A quote inside stands doubled, or the literal ended early.
            if (i + 1 >= inner.size() || inner.at(i + 1) != u'\'') return std::nullopt;
            // Skips the first quote of the pair so that only the second is copied: 'O''Brien'
            // gives O'Brien, while 'a'b' is refused because the inner quote has no twin.
            ++i;
        }
        text += inner.at(i);
    }
    if (text.isEmpty()) return Literal{Lit::Empty, {}};
    return Literal{Lit::Text, text};
}

// What the builder read from the element; empty texts mean no filter.
struct Read {
    // Once false it stays false. The builder can therefore read all its attributes in a row and
    // test the outcome once, and the values returned after a failure must not be used.
    bool ok = true;
    // A missing attribute is a failure, not an empty filter, and so is an unquoted number. NULL
    // passes and comes back as empty text.
    QString text(const QDomElement& e, const char* name)
    {
        if (!e.hasAttribute(QLatin1String(name))) { ok = false; return {}; }
        const std::optional<Literal> l = literalOf(e.attribute(QLatin1String(name)));
        if (!l || l->kind == Lit::Number) { ok = false; return {}; }
        return l->value;
    }
    // A date bound in ISO form; the open ends ("1900-1-1" below, "3000-1-1"
    // above) and empty texts bound nothing.
    QString date(const QDomElement& e, const char* name)
    {
        // Parses with single-digit month and day and gives back the padded form, so '2024-3-5'
        // becomes 2024-03-05.
        const QString t = text(e, name);
        if (t.isEmpty()) return {};
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
        if (!d.isValid()) { ok = false; return {}; }
        if (d == QDate(1900, 1, 1) || d == QDate(3000, 1, 1)) return {};
        return d.toString(Qt::ISODate);
    }
    // Nothing is returned both for no filter ('' or NULL) and for a failure; only ok tells them
    // apart. A plain 0 is a real bound, not an absent one.
    std::optional<Money> amount(const QDomElement& e, const char* name)
    {
        if (!e.hasAttribute(QLatin1String(name))) { ok = false; return {}; }
        const std::optional<Literal> l = literalOf(e.attribute(QLatin1String(name)));
        if (!l || l->kind == Lit::Text) { ok = false; return {}; }
        if (l->kind != Lit::Number) return std::nullopt;
        const std::optional<Money> m = Money::parse(l->value);
        if (!m) ok = false;
        return m;
    }
    // Reads an unquoted whole number within low to high. The pattern admits no sign and at most
    // five digits, so the conversion cannot overflow, and a missing attribute fails it as empty
    // text. An out-of-range number is still returned, but with ok cleared.
    int digits(const QDomElement& e, const char* name, int low, int high)
    {
        static const QRegularExpression plain(QStringLiteral("^[0-9]{1,5}$"));
        const QString v = e.attribute(QLatin1String(name));
        if (!plain.match(v).hasMatch()) { ok = false; return low; }
        const int n = v.toInt();
        if (n < low || n > high) ok = false;
        return n;
    }
};

// A scalar subquery used as the fallback currency wherever an unaudited document has none of its
// own.
const QString kBaseExch =
    QStringLiteral("(SELECT x.cValue FROM AccInformation x WHERE x.cSysID = 'AA' AND x.cName = 'cBaseExch')");

// The columns every branch of the documents gives, in order.
const char* const kSrcColumns =
    "cVouchType, cVouchID, dVouchDate, cAccountPDate, cDwCode, cDeptCode, cPerson, cExch_Name, iExchRate, "
    "iAmount, iAmount_f, iRAmount, iRAmount_f, cDigest, cPayCode, cCode, cItem_Class, cItemCode, bAudited";

// Invoices not yet audited (and not voided): the whole amount is open.
QString unauditedInvoices(const QString& head, const QString& lines, bool ap)
{
    // The amount columns are crossed between the two sides: iSum fills iAmount for purchase lines
    // but iAmount_f for sales lines, where iNatSum fills iAmount. The signed totals appear twice
    // because they serve as both the original and the remaining amount. Lines are summed per
    // invoice before the join, giving one row per invoice; an invoice without lines drops out, and
    // MAX picks a single item for the whole invoice.
    const QString fmt = ap ? QStringLiteral(
        "SELECT h.cPBVBillType, h.cPBVCode, h.dPBVDate, COALESCE(NULLIF(h.cAccountPDate, ''), h.dPBVDate), h.cUnitCode, "
        "h.cDepCode, h.cPersonCode, COALESCE(NULLIF(h.cExch_Name, ''), %3), h.cExchRate, "
        "CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * l.a, CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * l.af, "
        "CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * l.a, CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * l.af, "
        "h.cPBVMemo, h.cPayCode, h.cHeadCode, l.ic, l.it, 0 "
        "FROM %1 h JOIN (SELECT PBVID, CAST(SUM(COALESCE(iSum, 0)) AS BIGINT) AS a, "
        "CAST(SUM(COALESCE(iOriSum, 0)) AS BIGINT) AS af, MAX(cItem_Class) AS ic, MAX(cItemCode) AS it "
        "FROM %2 GROUP BY PBVID) l ON l.PBVID = h.PBVID "
        "WHERE COALESCE(h.cPBVVerifier, '') = '' AND COALESCE(h.iNetLock, 0) = 0")
                               : QStringLiteral(
        "SELECT h.cVouchType, h.cSBVCode, h.dDate, COALESCE(NULLIF(h.cAccountPDate, ''), h.dDate), h.cCusCode, "
        "h.cDepCode, h.cPersonCode, COALESCE(NULLIF(h.cexch_name, ''), %3), h.iExchRate, "
        "CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * l.a, CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * l.af, "
        "CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * l.a, CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * l.af, "
        "h.cMemo, h.cPayCode, h.cHeadCode, l.ic, l.it, 0 "
        "FROM %1 h JOIN (SELECT SBVID, CAST(SUM(COALESCE(iNatSum, 0)) AS BIGINT) AS a, "
        "CAST(SUM(COALESCE(iSum, 0)) AS BIGINT) AS af, MAX(cItem_Class) AS ic, MAX(cItemCode) AS it "
        "FROM %2 GROUP BY SBVID) l ON l.SBVID = h.SBVID "
        "WHERE COALESCE(h.cVerifier, '') = '' AND COALESCE(h.cInvalider, '') = ''");
    return fmt.arg(head, lines, kBaseExch);
}

}  // namespace

// Each branch must give its columns in the order of kSrcColumns, since a union matches them by
// position. The flag is pasted into the text, even as the prefix of a view name, so it must
// already be checked as AR or AP. With both switches off the result is empty text, which the
// builder rules out by requiring iCheck from 1 to 3.
QString AlertDocumentsSql(const QString& flag, bool audited, bool unaudited)
{
    const bool ap = flag == QLatin1String("AP");
    QStringList parts;
    // An other document keeps its amounts unsigned and its direction in
    // bd_c (the open views say 'F' for a red one): a red one is listed
    // negative, as the document query shows it, so it nets in the totals.
    const QString red = QStringLiteral("CASE WHEN cSign = 'F' AND SUBSTR(cVouchType, 1, 1) IN ('R', 'P') THEN -1 ELSE 1 END * ");
    if (audited) {
        QString columns = QString::fromLatin1(kSrcColumns).replace(QLatin1String("bAudited"), QLatin1String("1"));
        // Puts the sign factor before each amount name in the column list. The word boundary keeps
        // iAmount from matching inside iAmount_f, because an underscore counts as a word
        // character, so no amount gets the factor twice.
        for (const char* amount : {"iAmount_f", "iAmount", "iRAmount_f", "iRAmount"})
            columns.replace(QRegularExpression(QStringLiteral("\\b%1\\b(?!_)").arg(QLatin1String(amount))),
                            red + QLatin1String(amount));
        // A document stays listed while either its home or its currency remainder is non-zero, so
        // one settled in only one of the two is still shown.
        parts << QStringLiteral("SELECT %1 FROM %2_cancel1_base WHERE cSign IS NOT NULL AND bPrePay = 0 "
                                "AND (iRAmount <> 0 OR iRAmount_f <> 0)")
                     .arg(columns, flag);
    }
    if (unaudited) {
        if (ap) {
            parts << unauditedInvoices(QStringLiteral("PurBillVouch"), QStringLiteral("PurBillVouchs"), true);
            parts << unauditedInvoices(QStringLiteral("OM_PurBillVouch"), QStringLiteral("OM_PurBillVouchs"), true);
        } else {
            parts << unauditedInvoices(QStringLiteral("SaleBillVouch"), QStringLiteral("SaleBillVouchs"), false);
        }
        // The sign factor is 1 when bd_c is 1 on the AR side or 0 on the AP side, and -1
        // otherwise. A remaining amount that is NULL falls back to the full amount.
        parts << QStringLiteral(
                     "SELECT v.cVouchType, v.cVouchID, v.dVouchDate, COALESCE(NULLIF(v.cAccountPDate, ''), v.dVouchDate), "
                     "v.cDwCode, v.cDeptCode, v.cPerson, COALESCE(NULLIF(v.cexch_name, ''), %2), v.iExchRate, "
                     "%3 v.iAmount, %3 v.iAmount_f, %3 COALESCE(v.iRAmount, v.iAmount), %3 COALESCE(v.iRAmount_f, v.iAmount_f), "
                     "v.cDigest, v.cPayCode, v.cCode, v.cItem_Class, v.cItemCode, 0 "
                     "FROM Ap_Vouch v WHERE v.cFlag = '%1' AND COALESCE(v.cCheckMan, '') = ''")
                     .arg(flag, kBaseExch,
                          QStringLiteral("CASE WHEN v.bd_c = %1 THEN 1 ELSE -1 END *").arg(ap ? 0 : 1));
        // Settlement lines are netted by bd_c: a line of 100 with 1 and a line of 30 with 0 give
        // 70. The pay code is NULL, so these documents find no discount deadline and appear only
        // in credit term alerts.
        parts << QStringLiteral(
                     "SELECT '60', h.cBalanceID, h.dtProduceDate, COALESCE(NULLIF(h.cAccountPDate, ''), h.dtProduceDate), "
                     "h.cDwCode, h.cDeptCode, h.cPerson, COALESCE(NULLIF(h.cExch_Name, ''), %2), h.iExchRate, "
                     "l.a, l.af, l.a, l.af, h.cDigest, CAST(NULL AS TEXT), l.km, l.ic, l.it, 0 "
                     "FROM CM_Balance h JOIN (SELECT cBalanceID, "
                     "CAST(SUM(CASE WHEN bd_c = 1 THEN 1 ELSE -1 END * iNatMoney) AS BIGINT) AS a, "
                     "CAST(SUM(CASE WHEN bd_c = 1 THEN 1 ELSE -1 END * iMoney) AS BIGINT) AS af, "
                     "MAX(cKmCode) AS km, MAX(cItem_Class) AS ic, MAX(cItemCode) AS it FROM CM_Balances GROUP BY cBalanceID) l "
                     "ON l.cBalanceID = h.cBalanceID WHERE h.cFlag = '%1' AND COALESCE(h.cAdmin, '') = ''")
                     .arg(flag, kBaseExch);
    }
    // UNION ALL keeps rows whose columns all agree; a plain UNION would merge them into one.
    return parts.join(QStringLiteral(" UNION ALL "));
}

const char* AlertDocumentColumns() { return kSrcColumns; }

// Both values are quoted here because the builder reads them with the same grammar as the other
// attributes. An invalid login date turns into '' and makes the builder refuse the condition.
AlertCondition AlertCondition::forSession(const Session& s)
{
    AlertCondition c;
    c.cFlag = AlertLiteral(s.sysId());
    c.dCurDate = AlertLiteral(s.loginDate.toString(Qt::ISODate));
    return c;
}

// The inverse of literalOf: O'Brien becomes 'O''Brien' and empty text becomes ''. It works on a
// copy because replace changes the string in place.
QString AlertLiteral(const QString& text)
{
    QString t = text;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// The text properties are copied unchanged, so they must already be literals. The builder refuses
// an element lacking any of these attributes, so a property added to one function must be added to
// the other. The element is created from doc but not inserted into its tree.
QDomElement WriteAlertCondition(QDomDocument& doc, const AlertCondition& c)
{
    QDomElement e = doc.createElement(QStringLiteral("Alert"));
    const auto put = [&](const char* name, const QString& v) { e.setAttribute(QLatin1String(name), v); };
    put("iAlertType", QString::number(c.iAlertType));
    put("iAlertDays", QString::number(c.iAlertDays));
    put("cDwCode1", c.cDwCode1);
    put("cDwCode2", c.cDwCode2);
    put("cVouchClass", c.cVouchClass);
    put("cVouchType", c.cVouchType);
    put("cVouchID1", c.cVouchID1);
    put("cVouchID2", c.cVouchID2);
    put("dVouchDate1", c.dVouchDate1);
    put("dVouchDate2", c.dVouchDate2);
    put("dRegDate1", c.dRegDate1);
    put("dRegDate2", c.dRegDate2);
    put("cExchName", c.cExchName);
    put("iAmount1", c.iAmount1);
    put("iAmount2", c.iAmount2);
    put("iRAmount1", c.iRAmount1);
    put("iRAmount2", c.iRAmount2);
    put("cDepCode", c.cDepCode);
    put("cPersonCode", c.cPersonCode);
    put("cCode", c.cCode);
    put("cItemCode", c.cItemCode);
    put("iCheck", QString::number(c.iCheck));
    put("iBill", QString::number(c.iBill));
    put("cFlag", c.cFlag);
    put("dCurDate", c.dCurDate);
    return e;
}

// Checks the whole element before building any SQL, then collects conditions and parameters side
// by side. Attribute values travel as parameters; only the checked flag, fixed fragments, the
// dialect's date expressions and the rights condition become part of the text.
std::optional<AlertStatement> AlertSqlBuilder(const Dialect& dialect, const QString& rights, const QDomElement& e)
{
    if (e.isNull() || e.tagName() != QLatin1String("Alert")) return std::nullopt;
    Read r;
    const int type = r.digits(e, "iAlertType", 0, 1);
    const int days = r.digits(e, "iAlertDays", 0, 32767);
    const QString dw1 = r.text(e, "cDwCode1"), dw2 = r.text(e, "cDwCode2");
    const QString cls = r.text(e, "cVouchClass"), vtype = r.text(e, "cVouchType");
    const QString id1 = r.text(e, "cVouchID1"), id2 = r.text(e, "cVouchID2");
    const QString vd1 = r.date(e, "dVouchDate1"), vd2 = r.date(e, "dVouchDate2");
    const QString rd1 = r.date(e, "dRegDate1"), rd2 = r.date(e, "dRegDate2");
    const QString exch = r.text(e, "cExchName");
    const std::optional<Money> a1 = r.amount(e, "iAmount1"), a2 = r.amount(e, "iAmount2");
    const std::optional<Money> ra1 = r.amount(e, "iRAmount1"), ra2 = r.amount(e, "iRAmount2");
    const QString dep = r.text(e, "cDepCode"), psn = r.text(e, "cPersonCode");
    const QString code = r.text(e, "cCode"), item = r.text(e, "cItemCode");
    const int check = r.digits(e, "iCheck", 1, 3);
    const int bill = r.digits(e, "iBill", 1, 3);
    const QString flag = r.text(e, "cFlag");
    const QString cur = r.date(e, "dCurDate");
    // The alert date is mandatory. Because the reader returns empty text for the two open-end
    // dates, 1900-01-01 and 3000-01-01 are refused here as well.
    if (!r.ok || (flag != QLatin1String("AR") && flag != QLatin1String("AP")) || cur.isEmpty()) return std::nullopt;
    // The class is the first letter of the type code: one character.
    if (cls.size() > 1) return std::nullopt;
    const bool ap = flag == QLatin1String("AP");
    // The last due date listed, inclusive: alert date 2024-03-12 with 10 days gives 2024-03-22.
    // There is no lower limit, so a credit term alert also lists documents long overdue.
    const QString limit = QDate::fromString(cur, Qt::ISODate).addDays(days).toString(Qt::ISODate);

    AlertStatement st;
    SqlParams& p = st.params;
    // The due date: the credit term's, or the next discount deadline not
    // before the alert date.
    QString expire = QStringLiteral("s.cAccountPDate");
    QString steps;
    // Turns the four discount day columns into rows so that MIN can choose among them. The
    // trailing comma and space matter, since this text goes straight after WITH and before the
    // next subquery.
    if (type == 1) {
        steps = QStringLiteral(
            "steps AS (SELECT cPayCode, iPayFaDays1 AS k FROM PayCondition UNION ALL "
            "SELECT cPayCode, iPayFaDays2 FROM PayCondition UNION ALL SELECT cPayCode, iPayFaDays3 FROM PayCondition "
            "UNION ALL SELECT cPayCode, iPayFaDays4 FROM PayCondition), ");
        // Takes the smallest deadline not shorter than the days already elapsed. For a document of
        // 2024-03-01 and an alert date of 2024-03-12, 11 days have passed; with deadlines of 10,
        // 20 and 30 days the choice is 20, so the date is 2024-03-21. When every deadline has
        // passed, or there is no pay condition, MIN gives NULL and the document is left out.
        expire = dialect.addDays(
            QStringLiteral("s.dVouchDate"),
            QStringLiteral("(SELECT MIN(q.k) FROM steps q WHERE q.cPayCode = s.cPayCode AND q.k IS NOT NULL AND q.k >= %1)")
                .arg(dialect.daysBetween(QStringLiteral("s.dVouchDate"), QStringLiteral("?"))));
        // Must be pushed before the due date limit, because the expire expression stands ahead of
        // the WHERE text in the statement. One value is pushed, so the dialect has to write the
        // question mark out exactly once.
        p.push_back(cur);
    }
    const QString partner = ap ? QStringLiteral("Vendor p ON p.cVenCode = s.cDwCode")
                               : QStringLiteral("Customer p ON p.cCusCode = s.cDwCode");
    const QString pname = ap ? QStringLiteral("p.cVenName") : QStringLiteral("p.cCusName");
    const QString pabb = ap ? QStringLiteral("p.cVenAbbName") : QStringLiteral("p.cCusAbbName");
    const QString pline = ap ? QStringLiteral("p.iVenCreLine") : QStringLiteral("p.iCusCreLine");
    // The document's own ledger row is the one whose cProcStyle equals its cVouchType. The
    // fragment refers to alias a, so it works only inside the filter on that subquery.
    const QString ledgerRow = QStringLiteral("FROM Ap_Detail g WHERE g.cFlag = '%1' AND g.cVouchType = a.cVouchType "
                                             "AND g.cVouchID = a.cVouchID AND g.cProcStyle = g.cVouchType")
                                  .arg(flag);

    QStringList where;
    where << QStringLiteral("a.dExpireDate IS NOT NULL") << QStringLiteral("a.dExpireDate <= ?");
    p.push_back(limit);
    // Adds the condition and its value together, which keeps the question marks and the parameters
    // in step. A condition with a placeholder added any other way must push its value at the same
    // point.
    const auto bound = [&](const QString& expr, const char* op, const SqlValue& v) {
        where << expr + QLatin1Char(' ') + QLatin1String(op) + QStringLiteral(" ?");
        p.push_back(v);
    };
    if (!dw1.isEmpty()) bound(QStringLiteral("a.cDwCode"), ">=", dw1);
    if (!dw2.isEmpty()) bound(QStringLiteral("a.cDwCode"), "<=", dw2);
    if (!cls.isEmpty()) bound(QStringLiteral("SUBSTR(a.cVouchType, 1, 1)"), "=", cls);
    if (!vtype.isEmpty()) bound(QStringLiteral("a.cVouchType"), "=", vtype);
    if (!id1.isEmpty()) bound(QStringLiteral("a.cVouchID"), ">=", id1);
    if (!id2.isEmpty()) bound(QStringLiteral("a.cVouchID"), "<=", id2);
    if (!vd1.isEmpty()) bound(QStringLiteral("a.dVouchDate"), ">=", vd1);
    if (!vd2.isEmpty()) bound(QStringLiteral("a.dVouchDate"), "<=", vd2);
    // A document without such a ledger row gives NULL here, and a comparison with NULL is not
    // true, so setting either register date bound drops it.
    if (!rd1.isEmpty()) bound(QStringLiteral("(SELECT MIN(g.dRegDate) %1)").arg(ledgerRow), ">=", rd1);
    if (!rd2.isEmpty()) bound(QStringLiteral("(SELECT MIN(g.dRegDate) %1)").arg(ledgerRow), "<=", rd2);
    if (!exch.isEmpty()) bound(QStringLiteral("a.cExch_Name"), "=", exch);
    // Amount bounds compare the signed amounts in the document's currency. A lower bound of 100
    // therefore leaves out red documents, which are negative.
    if (a1) bound(QStringLiteral("a.iAmount_f"), ">=", *a1);
    if (a2) bound(QStringLiteral("a.iAmount_f"), "<=", *a2);
    if (ra1) bound(QStringLiteral("a.iRAmount_f"), ">=", *ra1);
    if (ra2) bound(QStringLiteral("a.iRAmount_f"), "<=", *ra2);
    if (!dep.isEmpty()) bound(QStringLiteral("a.cDeptCode"), "=", dep);
    if (!psn.isEmpty()) bound(QStringLiteral("a.cPerson"), "=", psn);
    if (!code.isEmpty()) bound(QStringLiteral("a.cCode"), "=", code);
    if (!item.isEmpty()) bound(QStringLiteral("a.cItemCode"), "=", item);
    // A voucher is made for an audited document whose own ledger row
    // carries one; an unaudited document has none.
    const QString voucher =
        QStringLiteral("EXISTS (SELECT 1 %1 AND COALESCE(g.cPZID, '') <> '')").arg(ledgerRow);
    if (bill == 1) where << QStringLiteral("a.bAudited = 1 AND ") + voucher;
    // The exact complement of the first choice: it takes unaudited documents as well as audited
    // ones without a voucher. A value of 3 adds no condition.
    if (bill == 2) where << QStringLiteral("NOT (a.bAudited = 1 AND %1)").arg(voucher);
    // The parentheses keep an OR inside the rights text from breaking out of the AND chain. The
    // text goes in as SQL, so it must be a valid condition on the columns of subquery a.
    if (!rights.trimmed().isEmpty()) where << QLatin1Char('(') + rights + QLatin1Char(')');

    // The arguments are substituted in one pass, so a percent sign inside an inserted fragment is
    // not taken for a placeholder. The names in src (...) label the union's columns, whatever each
    // branch calls them. Filtering happens in the subquery f, where the computed due date can be
    // used by name. The left joins keep a document whose partner, type, department, person or pay
    // condition has no matching record, leaving those names NULL.
    st.sql = QStringLiteral(
                 "WITH %1src (%9) AS (%2), "
                 "a AS (SELECT s.*, %3 AS dExpireDate, p.iid AS cAuthID, %4 AS cDwName, %5 AS cDwAbbName, "
                 "COALESCE(%6, 0) AS iCreLine FROM src s LEFT JOIN %7) "
                 "SELECT t.cTypeName AS \"cTypeName\", f.cVouchID AS \"cVouchID\", f.dVouchDate AS \"dVouchDate\", f.cDwCode AS \"cDwCode\", "
                 "f.cDwName AS \"cDwName\", f.cDwAbbName AS \"cDwAbbName\", dp.cDepName AS \"cDepName\", ps.cPersonName AS \"cPersonName\", "
                 "f.cItemCode AS \"cItemCode\", f.cItem_Class AS \"cItem_Class\", f.cExch_Name AS \"cExch_Name\", f.iExchRate AS \"iExchRate\", "
                 "f.iAmount_f AS \"iAmount_f\", f.iRAmount_f AS \"iRAmount_f\", f.iAmount AS \"iAmount\", f.iRAmount AS \"iRAmount\", "
                 "pc.cPayName AS \"cPayName\", f.dExpireDate AS \"dExpireDate\", f.cDigest AS \"cDigest\", f.iCreLine AS \"iCreLine\" "
                 "FROM (SELECT * FROM a WHERE %8) f "
                 "LEFT JOIN Ap_VouchType t ON t.cTypeCode = f.cVouchType "
                 "LEFT JOIN Department dp ON dp.cDepCode = f.cDeptCode "
                 "LEFT JOIN Person ps ON ps.cPersonCode = f.cPerson "
                 "LEFT JOIN PayCondition pc ON pc.cPayCode = f.cPayCode "
                 "ORDER BY f.dExpireDate, f.cDwCode, f.cVouchType, f.cVouchID")
                 .arg(steps, AlertDocumentsSql(flag, check & 1, check & 2), expire, pname, pabb, pline, partner,
                      where.join(QStringLiteral(" AND ")), QLatin1String(kSrcColumns));
    return st;
}

// The rights are asked for the session's side, while the statement takes its side from c.cFlag, so
// c must describe the same side as s. A query that finds no documents returns a record set without
// rows, which is different from returning nothing.
std::optional<RecordSet> QueryAlerts(const Session& s, const AlertCondition& c)
{
    if (!s.db) return std::nullopt;
    const QString rights =
        s.pub ? s.pub->AuthCondition(s.isAp() ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                                     QStringLiteral("cAuthID"), QStringLiteral("cDeptCode"))
              : QString();
    QDomDocument doc;
    const std::optional<AlertStatement> st = AlertSqlBuilder(s.db->dialect(), rights, WriteAlertCondition(doc, c));
    if (!st) return std::nullopt;
    try {
        return s.db->query(st->sql, st->params);
    } catch (const Error&) {
        return std::nullopt;
    }
}

}  // namespace arap
