/*
 * Turns a confirmed aging filter into an AgeCondition and builds the titles of the result window.
 * AgeConditionOf walks the items in order: choices from code tables go into the caller's
 * AgeRequestState, simple options go straight into the condition, and restrictions become AgeTerm
 * entries, through PubSvcFilterTerm or a database look-up of the item class and item. At the end
 * the state is copied into the condition, so a choice the filter does not give takes the value the
 * state already held. Callers that want a fresh end date, currency and type call resetRun first.
 */
#include "reports/ModQuery.h"

#include "platform/db/Db.h"
#include "platform/reportmgr/RptTypes.h"
#include "platform/session/Session.h"
#include "platform/suite/ItemClass.h"
#include "platform/suite/PubSvcFilter.h"

#include <optional>

namespace arap {

namespace {

// The currency, the item class and the item code are left out because AgeConditionOf has branches
// of its own for them.
const char* const kCodeNameItems[] = {
    "cdwcode",  "cdwname",  "cdeptcode", "cdepname", "cperson",  "cpersonname",  "cinvcode",  "cinvname",
    "cdwccode", "cdwcname", "cdwdcode",  "cdcname",  "chdwcode", "chdwname",     "chdptcode", "chdepname",
    "chpsncode", "chpersonname", "cinvccode", "cinvcname", "ccode", "ccode_name", "ccontracttype", "ccontractid"};

bool isCodeNameItem(const QString& name)
{
    for (const char* n : kCodeNameItems)
        if (name == QLatin1String(n)) return true;
    return false;
}

// No match gives nothing instead of 0, so the caller can tell an unknown text from the first entry
// and leave its state alone.
std::optional<int> codeOf(const QString& v, std::initializer_list<std::pair<const char*, int>> table)
{
    for (const auto& [text, code] : table)
        if (v == QString::fromUtf8(text)) return code;
    return std::nullopt;
}

QString valueText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

// The class whose code, else name, is the text.
QString itemClassOf(Db& db, const QString& text)
{
    return db
        .scalar(QStringLiteral("SELECT citem_class FROM fitem WHERE citem_class = ? OR citem_name = ? "
                               "ORDER BY CASE WHEN citem_class = ? THEN 0 ELSE 1 END, citem_class LIMIT 1"),
                {text, text, text})
        .toString();
}

// The item of the class whose code, else name, is the text.
QString itemOf(Db& db, const QString& itemClass, const QString& text)
{
    // A class without a rows query has nothing to search. Otherwise a code match outranks a name
    // match, so text that is the code of one item and the name of another gives the first.
    const QString items = ItemRowsSql(db, itemClass);
    if (items.isEmpty()) return QString();
    return db
        .scalar(QStringLiteral("SELECT citemcode FROM (%1) i WHERE citemcode = ? OR citemname = ? "
                               "ORDER BY CASE WHEN citemcode = ? THEN 0 ELSE 1 END, citemcode LIMIT 1")
                    .arg(items),
                {text, text, text})
        .toString();
}

AgeTerm termOf(const FilterTerm& t)
{
    AgeTerm a;
    a.field = t.field;
    a.range = t.range;
    a.from = t.from;
    a.to = t.to;
    a.value = t.value;
    return a;
}

}  // namespace

void AgeRequestState::resetRun()
{
    endDate = QDate();
    currency.clear();
    fxtype = 0;
}

QString AgeReportName(Side side)
{
    return side == Side::AP ? QStringLiteral("应付账龄分析") : QStringLiteral("应收账龄分析");
}

AgeCondition AgeConditionOf(const Session& s, const RptFilter& filter, AgeRequestState& st)
{
    AgeCondition c;
    c.side = s.side;
    QString itemClass;
    for (int i = 1; i <= filter.count(); ++i) {
        const RptFilterItem& item = filter.item(i);
        const QString name = item.Name.trimmed().toLower();
        const QString v = valueText(item.varValue);
        // A blank or the default text gives 0 and any other text 1: for fxstyle, 点余额 is 0 and 最终余额
        // is 1.
        const auto option = [&v](const char* defaultText) {
            return v.isEmpty() || v == QString::fromUtf8(defaultText) ? 0 : 1;
        };
        if (name == QLatin1String("cxtype")) {
            // Blank is listed as 0 here but not in the mxtype table, so a blank query object goes
            // back to the partner while a blank detail object keeps the state's code. The two
            // tables number differently: 存货 is 8 here and 1 there.
            if (const auto code = codeOf(v, {{"", 0}, {"客户", 0}, {"供应商", 0}, {"客户分类", 1}, {"供应商分类", 1},
                                             {"地区分类", 2}, {"客户总公司", 3}, {"供应商总公司", 3}, {"主管部门", 4},
                                             {"主管业务员", 5}, {"部门", 6}, {"业务员", 7}, {"存货", 8},
                                             {"存货分类", 9}, {"项目大类", 10}, {"项目", 11}, {"科目", 12},
                                             {"合同类型", 13}, {"合同", 14}}))
                st.icxtype = *code;
        } else if (name == QLatin1String("mxtype")) {
            if (const auto code = codeOf(v, {{"客户", 0}, {"供应商", 0}, {"存货", 1}, {"业务员", 2}, {"部门", 3},
                                             {"项目大类", 4}, {"项目", 5}, {"科目", 6}, {"合同类型", 7}, {"合同", 8}}))
                st.imxtype = *code;
        } else if (name == QLatin1String("fxtype")) {
            if (const auto code = codeOf(v, {{"应收款", 0}, {"应付款", 0}, {"预收款", 1}, {"预付款", 1}, {"余额", 2}}))
                st.fxtype = *code;
        } else if (name == QLatin1String("showtype")) {
            if (const auto code = codeOf(v, {{"账龄", 0}, {"月份", 1}, {"单据", 2}})) st.showtype = *code;
        } else if (name == QLatin1String("enddate")) {
            const QDate d = item.varValue.typeId() == QMetaType::QDate
                                ? item.varValue.toDate()
                                : QDate::fromString(v.trimmed(), Qt::ISODate);
            // A blank or unreadable date leaves the state's date, which is invalid after resetRun.
            if (d.isValid()) st.endDate = d;
        } else if (name == QLatin1String("fxmonth")) {
            // Relies on the range 1 to 36 that AgeFilterRefusal enforces; without this item the
            // condition keeps its 6.
            c.months = int(quint8(v.trimmed().toDouble()));
        } else if (name == QLatin1String("unverify")) {
            c.includeUnverified = v == QStringLiteral("是");
        } else if (name == QLatin1String("showcredit")) {
            c.showCredit = v == QStringLiteral("是");
        } else if (name == QLatin1String("fxstyle")) {
            c.fxstyle = option("点余额");
        } else if (name == QLatin1String("fxdate")) {
            c.fxdate = option("到期日");
        } else if (name == QLatin1String("paycondition")) {
            c.paycondition = option("单据");
        } else if (name == QLatin1String("cinczg")) {
            c.cIncZG = option("不包含");
        } else if (name == QLatin1String("cexch_name")) {
            if (const auto t = PubSvcFilterTerm(name, item.range, item.varValue, item.varValue2)) c.where.append(termOf(*t));
            st.currency = v;
        } else if (isCodeNameItem(name)) {
            if (const auto t = PubSvcFilterTerm(name, item.range, item.varValue, item.varValue2)) c.where.append(termOf(*t));
        } else if (name == QLatin1String("citem_class")) {
            if (!v.trimmed().isEmpty() && s.db) {
                itemClass = itemClassOf(*s.db, v.trimmed());
                // The term carries the resolved code, not the typed text, so a class entered by
                // name still restricts by code. Text that matches no class adds no term, and a
                // later citemcode is then skipped.
                if (!itemClass.isEmpty()) c.where.append(AgeTerm{QStringLiteral("citem_class"), false, false, {}, {}, itemClass});
            }
        } else if (name == QLatin1String("citemcode")) {
            if (!itemClass.isEmpty() && !v.trimmed().isEmpty() && s.db) {
                const QString code = itemOf(*s.db, itemClass, v.trimmed());
                if (!code.isEmpty()) c.where.append(AgeTerm{QStringLiteral("citemcode"), false, false, {}, {}, code});
            }
        }
    }
    c.icxtype = st.icxtype;
    c.imxtype = st.imxtype;
    c.showtype = st.showtype;
    c.fxtype = st.fxtype;
    c.endDate = st.endDate;
    c.currency = st.currency;
    return c;
}

QString AgeTitle(Side side, int fxtype)
{
    // The balance has one title for both sides. Otherwise type and side each give one character:
    // type 1 with payables makes 预付账龄分析, type 0 with receivables 应收账龄分析.
    if (fxtype == 2) return QStringLiteral("余额账龄分析");
    return (fxtype == 1 ? QStringLiteral("预") : QStringLiteral("应")) + (side == Side::AP ? QStringLiteral("付") : QStringLiteral("收"))
           + QStringLiteral("账龄分析");
}

QString AgeCaption(Side side) { return AgeTitle(side, 0); }

}  // namespace arap
