/*
 * Tests the values of a report filter against the archives, the option texts and the calendar, and
 * answers with a refusal text for the user. Each of the three public functions passes an item
 * first to lookupRefusal, which gets a test from lookupOf that fits the kind of report, and then
 * applies its own rules for options, months and dates. Facts learned on the way, such as the item
 * class or the analysis type, stay in local variables, so several rules depend on the order of the
 * items. Only the aging check writes defaults back into the filter.
 */
#include "reports/FilterChecks.h"

#include "platform/db/Db.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/lookups/ClassLookups.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/suite/ItemClass.h"
#include "reports/StandardReports.h"

#include <QDate>
#include <functional>
#include <optional>

namespace arap {

namespace {

QString trimmedText(const QVariant& v)
{
    // An invalid QDate prints as empty text here, so filled() counts such an end as blank instead
    // of as a bad date.
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    return v.toString().trimmed();
}

bool filled(const QVariant& v) { return !trimmedText(v).isEmpty(); }

QString partnerWord(const Session& s) { return s.isAp() ? QStringLiteral("供应商") : QStringLiteral("客户"); }

// The look-up of an item, or "" when the item has none; `found` answers
// whether the value names an entry.
struct Lookup {
    QString message;
    bool bothEnds = true;
    // Left empty when the item has no look-up; lookupRefusal tests for this first, since calling
    // an empty std::function throws.
    std::function<bool(const QString&)> found;
};

// Standard tests items by code, Aging by code or name, and Cancel has no look-up for the item
// class, the item or the contract type.
enum class CheckKind { Standard, Aging, Cancel };

// The code of the item class whose code, else name, is the text; "".
QString itemClassCode(Db& db, const QString& text)
{
    // A code match sorts ahead of a name match: if 01 is the code of one class and the name of
    // another, the first is taken. Among equal matches the lowest code wins, so the answer does
    // not depend on row order.
    return db
        .scalar(QStringLiteral("SELECT citem_class FROM fitem WHERE citem_class = ? OR citem_name = ? "
                               "ORDER BY CASE WHEN citem_class = ? THEN 0 ELSE 1 END, citem_class LIMIT 1"),
                {text, text, text})
        .toString();
}

// Looks the item up by its code in the class's items.
bool itemCodeFound(Db& db, const QString& itemClass, const QString& text)
{
    // An item whose name is empty counts as not found, because an absent answer and an empty name
    // both fail the test.
    return ItemNameIn(db, itemClass, text).has_value() && !ItemNameIn(db, itemClass, text)->isEmpty();
}

// Looks the item up by its code, else its name.
bool itemOfText(Db& db, const QString& itemClass, const QString& text)
{
    // The class's rows come as a query text that is nested in brackets below; an empty text would
    // make that statement invalid, so it ends the search first.
    const QString items = ItemRowsSql(db, itemClass);
    if (items.isEmpty()) return false;
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM (%1) i WHERE citemcode = ? OR citemname = ?").arg(items),
                     {text, text})
               .toInt()
           > 0;
}

// itemClass: the class a filled citem_class found, kept for a later citemcode.
Lookup lookupOf(const Session& s, const QString& name, CheckKind kind, QString* itemClass)
{
    // The pointer is dereferenced for each item, even one without a look-up, so the session needs
    // a connection before any check starts.
    Db& db = *s.db;
    // Builds a test that passes when findArchiveCode returns a code. The archive is captured by
    // value but the database by reference, so a Lookup may be used only while the session's
    // connection lives.
    const auto archive = [&db](Archive a) {
        return [&db, a](const QString& t) { return !findArchiveCode(db, a, t).isEmpty(); };
    };
    const Archive partner = partnerArchive(s.isAp());
    if (name == QLatin1String("cdwcode")) return {partnerWord(s) + QStringLiteral("不合法"), true, archive(partner)};
    if (name == QLatin1String("chdwcode")) return {partnerWord(s) + QStringLiteral("总公司不合法"), true, archive(partner)};
    if (name == QLatin1String("cdwccode"))
        return {partnerWord(s) + QStringLiteral("分类不合法"), true,
                [&s](const QString& t) { return !GetDwClass(s, t, 2).isEmpty(); }};
    if (name == QLatin1String("cdwdcode"))
        return {QStringLiteral("地区不合法"), true, [&db](const QString& t) { return !GetDistrictClass(db, t, 2).isEmpty(); }};
    if (name == QLatin1String("cdeptcode")) return {QStringLiteral("部门不合法"), true, archive(Archive::Department)};
    if (name == QLatin1String("chdptcode")) return {QStringLiteral("主管部门不合法"), true, archive(Archive::Department)};
    if (name == QLatin1String("cperson")) return {QStringLiteral("业务员不合法"), true, archive(Archive::Person)};
    if (name == QLatin1String("chpsncode")) return {QStringLiteral("主管业务员不合法"), true, archive(Archive::Person)};
    if (name == QLatin1String("cinvcode"))
        return {QStringLiteral("存货不合法"), true, [&db](const QString& t) { return !GetInvCodeName(db, t, 2).isEmpty(); }};
    if (name == QLatin1String("cinvccode"))
        return {QStringLiteral("存货分类不合法"), true, [&db](const QString& t) { return !GetInvClass(db, t, 2).isEmpty(); }};
    // Must stand ahead of the plain account test below: the standard reports ask the general
    // ledger's check, while the other kinds fall through to the archive.
    if (name == QLatin1String("ccode") && kind == CheckKind::Standard)
        return {QStringLiteral("科目不合法"), true, [&db](const QString& t) { return !GlAccounts(db).check(t).isEmpty(); }};
    // An account by its code.
    if (name == QLatin1String("ccode"))
        return {QStringLiteral("科目不合法"), true,
                [&db](const QString& t) { return archiveHas(db, Archive::Account, t.trimmed()); }};
    if (name == QLatin1String("cexch_name")) return {QStringLiteral("币种不合法"), false, archive(Archive::Currency)};
    // The verification report stops here, so its class, item and contract type items pass without
    // a look-up. The null test also guards the uses of itemClass below.
    if (kind == CheckKind::Cancel || !itemClass) return {};
    // The test itself stores the code, and lookupRefusal runs it just for a filled value, so a
    // blank class leaves the code as it was. An unknown class empties it, and the refusal then
    // ends the checks.
    if (name == QLatin1String("citem_class"))
        return {QStringLiteral("项目大类不合法"), false, [&db, itemClass](const QString& t) {
                    *itemClass = itemClassCode(db, t);
                    return !itemClass->isEmpty();
                }};
    const bool byCode = kind == CheckKind::Standard;
    // The message is chosen before the test runs, from the class known at that moment. An item
    // filled in while the class is blank, or stands later in the filter, is refused with 项目大类未填;
    // one that has a class but no match gets 项目不合法.
    if (name == QLatin1String("citemcode"))
        return {itemClass->isEmpty() ? QStringLiteral("项目大类未填") : QStringLiteral("项目不合法"), false,
                [&db, itemClass, byCode](const QString& t) {
                    if (itemClass->isEmpty()) return false;
                    return byCode ? itemCodeFound(db, *itemClass, t) : itemOfText(db, *itemClass, t);
                }};
    if (name == QLatin1String("ccontracttype") && !byCode)
        return {QStringLiteral("合同类型不合法"), false, archive(Archive::ContractType)};
    // A contract type by its code.
    if (name == QLatin1String("ccontracttype"))
        return {QStringLiteral("合同类型不合法"), false,
                [&db](const QString& t) { return archiveHas(db, Archive::ContractType, t); }};
    return {};
}

// Blank ends pass. The text goes to the test untrimmed, and the second end is tested only when the
// look-up covers both ends.
QString lookupRefusal(const Session& s, const QString& name, const RptFilterItem& item, CheckKind kind,
                      QString* itemClass = nullptr)
{
    const Lookup l = lookupOf(s, name, kind, itemClass);
    if (!l.found) return QString();
    if (filled(item.varValue) && !l.found(item.varValue.toString())) return l.message;
    if (l.bothEnds && filled(item.varValue2) && !l.found(item.varValue2.toString())) return l.message;
    return QString();
}

bool isOneOf(const QString& v, std::initializer_list<const char*> values)
{
    for (const char* x : values)
        if (v == QString::fromUtf8(x)) return true;
    return false;
}

// Reads a real date or ISO text of the form yyyy-MM-dd; nothing comes back for text in another
// form or an impossible day such as 30 February.
std::optional<QDate> dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate().isValid() ? std::optional<QDate>(v.toDate()) : std::nullopt;
    const QDate d = QDate::fromString(v.toString().trimmed(), Qt::ISODate);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

}  // namespace

QString CancelFilterRefusal(const Session& s, const RptFilter& filter)
{
    for (int i = 1; i <= filter.count(); ++i) {
        const RptFilterItem& item = filter.item(i);
        const QString name = item.Name.toLower();
        if (const QString r = lookupRefusal(s, name, item, CheckKind::Cancel); !r.isEmpty()) return r;
        const QString v = trimmedText(item.varValue);
        // Options pass when blank. The date goes on, because its second end may be filled while
        // the first is blank.
        if (v.isEmpty() && name != QLatin1String("ddate")) continue;
        if (name == QLatin1String("unverify")) {
            if (!isOneOf(v, {"包含", "不包含"})) return QStringLiteral("未审核单据选项不合法");
        } else if (name == QLatin1String("includezero")) {
            if (!isOneOf(v, {"是", "否"})) return QStringLiteral("包含已结清选项不合法");
        } else if (name == QLatin1String("spreadstyle")) {
            const bool ok = s.isAp() ? isOneOf(v, {"根据应付展开其付款", "根据付款展开其应付"})
                                     : isOneOf(v, {"根据应收展开其回款", "根据回款展开其应收"});
            if (!ok) return QStringLiteral("展开方式选项不合法");
        } else if (name == QLatin1String("ddate")) {
            std::optional<QDate> from, to;
            // The assignments inside the conditions keep the parsed ends for the comparison below;
            // a blank end stays unset and leaves that side open.
            if (filled(item.varValue) && !(from = dateOf(item.varValue))) return QStringLiteral("日期不合法");
            if (filled(item.varValue2) && !(to = dateOf(item.varValue2))) return QStringLiteral("日期不合法");
            if (from && to && *from > *to) return QStringLiteral("起始日期不能大于截止日期");
        }
    }
    return QString();
}

namespace {

// A month end: "" when it passes, else the refusal; the number in month.
QString monthRefusal(const QVariant& v, bool fromZero, int& month)
{
    if (!filled(v)) return QStringLiteral("月份必须输入");
    bool ok = false;
    const double d = trimmedText(v).toDouble(&ok);
    // Compares the number with its whole part: 3.0 equals 3 and passes, 2.5 differs from 2 and is
    // refused.
    if (!ok || d != double(int(d))) return QStringLiteral("月份必须输入数字");
    month = int(d);
    if (month < (fromZero ? 0 : 1) || month > 12)
        return fromZero ? QStringLiteral("月份必须在0-12之间") : QStringLiteral("月份必须在1-12之间");
    return QString();
}

QString dateRefusal(const Session& s, const RptFilterItem& item)
{
    const bool first = filled(item.varValue), second = filled(item.varValue2);
    // Two blank ends pass and one alone does not, so after the next line both are known to be
    // filled.
    if (first != second) return QStringLiteral("起始日期和终止日期都要输入");
    if (!first) return QString();
    const std::optional<QDate> from = dateOf(item.varValue), to = dateOf(item.varValue2);
    for (const std::optional<QDate>& d : {from, to}) {
        // An end that is no date at all.
        if (!d) return QStringLiteral("日期不合法");
        // Both ends must fall in the login date's year: with a login in May, a range that starts
        // in the previous December is refused.
        if (d->year() != s.loginDate.year()) return QStringLiteral("年份必须在当前年度帐");
    }
    if (*to < *from) return QStringLiteral("终止日期必须大于等于起始日期");
    return QString();
}

}  // namespace

QString StandardFilterRefusal(const Session& s, const QString& reportName, const RptFilter& filter)
{
    const std::optional<StdReport> report = StdReportOf(reportName);
    // An unknown report name leaves both flags false: months then run from 1 and dates go
    // unchecked.
    const bool statement = report && report->kind == StdReportKind::Statement;
    const bool dated = report && (report->kind == StdReportKind::Detail || statement);
    const QString include = QStringLiteral("包含"), exclude = QStringLiteral("不包含");
    const auto inOut = [&](const QString& v) { return v == include || v == exclude; };
    // Set by unverify and read by uncheck, so unverify has to come first in the filter for 包含
    // under uncheck to pass.
    bool unauditedIncluded = false;
    QString itemClass;
    for (int i = 1; i <= filter.count(); ++i) {
        const RptFilterItem& item = filter.item(i);
        const QString name = item.Name.toLower();
        if (const QString r = lookupRefusal(s, name, item, CheckKind::Standard, &itemClass); !r.isEmpty()) return r;
        // Months and dates are handled ahead of the blank skip below, because a blank month is
        // refused and a date range may have just its second end filled.
        if (name == QLatin1String("imonth")) {
            int from = 0, to = 0;
            if (QString r = monthRefusal(item.varValue, statement, from); !r.isEmpty()) return r;
            if (QString r = monthRefusal(item.varValue2, statement, to); !r.isEmpty()) return r;
            if (from > to) return QStringLiteral("终止月份必须大于等于起始月份");
            continue;
        }
        if (name == QLatin1String("ddate")) {
            if (!dated) continue;
            if (QString r = dateRefusal(s, item); !r.isEmpty()) return r;
            continue;
        }
        if (!filled(item.varValue)) continue;
        // Options are compared as stored.
        const QString v = item.varValue.toString();
        // The one option read as a number; it is trimmed first, and both 0 and 100 pass.
        if (name == QLatin1String("rate")) {
            bool ok = false;
            const double rate = trimmedText(item.varValue).toDouble(&ok);
            if (!ok) return QStringLiteral("税率必须输入数字");
            if (rate < 0 || rate > 100) return QStringLiteral("税率必须在0-100之间");
        } else if (name == QLatin1String("unverify")) {
            if (!inOut(v)) return QStringLiteral("未审核单据选项不合法");
            unauditedIncluded = v == include;
        } else if (name == QLatin1String("out")) {
            if (!inOut(v)) return QStringLiteral("已出库未开票单据选项不合法");
        } else if (name == QLatin1String("zangu")) {
            if (!inOut(v)) return QStringLiteral("已入库未结算单据选项不合法");
        } else if (name == QLatin1String("codw")) {
            if (!inOut(v))
                return QStringLiteral("对应") + (s.isAp() ? QStringLiteral("客户") : QStringLiteral("供应商"))
                       + QStringLiteral("单据选项不合法");
        } else if (name == QLatin1String("showmode")) {
            if (!isOneOf(v, {"应收应付同列", "应收应付分列"})) return QStringLiteral("栏目格式选项不合法");
        } else if (name == QLatin1String("dzmode")) {
            if (!(v == QStringLiteral("明细") || v == (s.isAp() ? QStringLiteral("付款") : QStringLiteral("回款"))))
                return QStringLiteral("对账方式选项不合法");
        } else if (name == QLatin1String("includezero")) {
            if (!isOneOf(v, {"是", "否"})) return item.strcaption + QStringLiteral("选项不合法");
        } else if (name == QLatin1String("uncheck")) {
            if (!inOut(v)) return QStringLiteral("未复核单据选项不合法");
            if (v == include && !unauditedIncluded) return QStringLiteral("包含未复核单据,未审核单据必须包含");
        }
    }
    return QString();
}

namespace {

QDate firstDayOfPeriod(const Session& s, int period)
{
    return s.pub ? s.pub->PeriodFirstDate(period) : s.calendar.firstDay(period);
}

QString endDateRefusal(const Session& s, RptFilterItem& item)
{
    // The default is written into the item, not a local variable, so the checks below and later
    // readers of the filter see the same date. Without a SysInfo the start date is invalid and the
    // login date is taken.
    if (!filled(item.varValue)) {
        const QDate start = s.sysInfo ? s.sysInfo->StartDate(s.sysId()) : QDate();
        item.setValue1(start.isValid() && s.loginDate < start ? start : s.loginDate);
    }
    const std::optional<QDate> end = dateOf(item.varValue);
    if (!end) return QStringLiteral("截止日期不合法");
    // A period of 0 or less means that the session's calendar does not contain the date.
    if (s.calendar.periodOf(*end) <= 0) return QStringLiteral("分析的截止日期必须在本年度范围内！");
    const QDate start = s.sysInfo ? s.sysInfo->StartDate(s.sysId()) : QDate();
    // The start date limits the analysis just in the login year. The bound is the first day of the
    // period numbered by the start month, not the start day itself: if the system starts on 15
    // March and period 3 opens on the 1st, an end on the 10th passes.
    if (start.isValid() && start.year() == s.loginDate.year()) {
        const QDate first = firstDayOfPeriod(s, start.month());
        if (first.isValid() && first > *end) return QStringLiteral("分析的截止日期必须大于等于本账套的启动日期！");
    }
    return QString();
}

}  // namespace

QString AgeFilterRefusal(const Session& s, RptFilter& filter)
{
    const QString partner = partnerWord(s);
    const bool ap = s.isAp();
    const auto sideText = [ap](const char* ar, const char* apText) { return QString::fromUtf8(ap ? apText : ar); };
    // Choices seen so far, for the rules that join two items. They stay empty for a blank or
    // absent item, which those rules treat as no conflict.
    QString itemClass, fxtype, showtype, cxtype, mxtype;
    for (int i = 1; i <= filter.count(); ++i) {
        RptFilterItem& item = filter.item(i);
        const QString name = item.Name.toLower();
        if (const QString r = lookupRefusal(s, name, item, CheckKind::Aging, &itemClass); !r.isEmpty()) return r;
        if (name == QLatin1String("enddate")) {
            if (QString r = endDateRefusal(s, item); !r.isEmpty()) return r;
            continue;
        }
        if (name == QLatin1String("fxmonth")) {
            // A blank is filled before the test, and a month number of 1 to 12 lies within the 1
            // to 36 allowed below.
            if (!filled(item.varValue)) item.setValue1(s.loginDate.month());
            bool ok = false;
            const double d = trimmedText(item.varValue).toDouble(&ok);
            if (!ok || d != double(int(d))) return QStringLiteral("月份必须输入数字");
            if (d < 1 || d > 36) return QStringLiteral("月份必须在1-36之间");
            continue;
        }
        const QString v = trimmedText(item.varValue);
        if (v.isEmpty()) continue;
        const auto oneOf = [&v](const QStringList& values) { return values.contains(v); };
        if (name == QLatin1String("cxtype")) {
            cxtype = v;
            if (!oneOf({partner, sideText("客户分类", "供应商分类"), QStringLiteral("地区分类"),
                        sideText("客户总公司", "供应商总公司"), QStringLiteral("主管部门"), QStringLiteral("主管业务员"),
                        QStringLiteral("部门"), QStringLiteral("业务员"), QStringLiteral("存货"),
                        QStringLiteral("存货分类"), QStringLiteral("科目"), QStringLiteral("项目大类"),
                        QStringLiteral("项目"), QStringLiteral("合同类型"), QStringLiteral("合同")}))
                return QStringLiteral("查询对象选项不合法");
        } else if (name == QLatin1String("mxtype")) {
            mxtype = v;
            if (!oneOf({partner, QStringLiteral("部门"), QStringLiteral("业务员"), QStringLiteral("存货"),
                        QStringLiteral("科目"), QStringLiteral("项目大类"), QStringLiteral("项目"),
                        QStringLiteral("合同类型"), QStringLiteral("合同")}))
                return QStringLiteral("明细对象选项不合法");
        } else if (name == QLatin1String("fxtype")) {
            fxtype = v;
            if (!oneOf({QStringLiteral("余额"), sideText("应收款", "应付款"), sideText("预收款", "预付款")}))
                return QStringLiteral("分析类型选项不合法");
        } else if (name == QLatin1String("showtype")) {
            showtype = v;
            if (!oneOf({QStringLiteral("账龄"), QStringLiteral("月份"), QStringLiteral("单据")}))
                return QStringLiteral("显示类型选项不合法");
            // Compares with the fxtype already visited, so this rule, like the one under fxstyle,
            // takes effect when fxtype stands earlier in the filter.
            if (fxtype == QStringLiteral("余额") && v != QStringLiteral("账龄"))
                return QStringLiteral("当分析类型为余额时，显示类型不能为月份和单据");
        } else if (name == QLatin1String("showcredit")) {
            if (!oneOf({QStringLiteral("是"), QStringLiteral("否")})) return QStringLiteral("显示信用额度选项不合法");
        } else if (name == QLatin1String("fxstyle")) {
            if (!oneOf({QStringLiteral("点余额"), QStringLiteral("最终余额")})) return QStringLiteral("分析方式选项不合法");
            if (fxtype == QStringLiteral("余额") && v == QStringLiteral("最终余额"))
                return QStringLiteral("当分析类型为余额时，分析方式不能为最终余额");
        } else if (name == QLatin1String("fxdate")) {
            if (!oneOf({QStringLiteral("到期日"), QStringLiteral("单据日期")})) return QStringLiteral("分析日期选项不合法");
        } else if (name == QLatin1String("paycondition")) {
            if (!oneOf({partner, QStringLiteral("单据")})) return QStringLiteral("付款条件选项不合法");
        } else if (name == QLatin1String("unverify")) {
            if (!oneOf({QStringLiteral("是"), QStringLiteral("否")})) return QStringLiteral("包含未审核单据选项不合法");
        }
    }
    // Done after the loop, when all three choices are known, so their order in the filter does not
    // matter here. A blank query or detail object passes.
    if (showtype == QStringLiteral("单据")) {
        if (!cxtype.isEmpty() && cxtype != partner) return QStringLiteral("当显示类型为单据时，查询对象必须为") + partner;
        if (!mxtype.isEmpty() && mxtype != partner) return QStringLiteral("当显示类型为单据时，明细对象必须为") + partner;
    }
    return QString();
}

}  // namespace arap
