#include "reports/FilterChecks.h"

#include "platform/lookups/ArchiveLookups.h"
#include "platform/lookups/ClassLookups.h"
#include "platform/session/Session.h"

#include <QDate>
#include <functional>
#include <optional>

namespace arap {

namespace {

QString trimmedText(const QVariant& v)
{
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
    std::function<bool(const QString&)> found;
};

Lookup lookupOf(const Session& s, const QString& name)
{
    Db& db = *s.db;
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
    // An account by its code.
    if (name == QLatin1String("ccode"))
        return {QStringLiteral("科目不合法"), true,
                [&db](const QString& t) { return archiveHas(db, Archive::Account, t.trimmed()); }};
    if (name == QLatin1String("cexch_name")) return {QStringLiteral("币种不合法"), false, archive(Archive::Currency)};
    return {};
}

QString lookupRefusal(const Session& s, const QString& name, const RptFilterItem& item)
{
    const Lookup l = lookupOf(s, name);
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
        if (const QString r = lookupRefusal(s, name, item); !r.isEmpty()) return r;
        const QString v = trimmedText(item.varValue);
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
            if (filled(item.varValue) && !(from = dateOf(item.varValue))) return QStringLiteral("日期不合法");
            if (filled(item.varValue2) && !(to = dateOf(item.varValue2))) return QStringLiteral("日期不合法");
            if (from && to && *from > *to) return QStringLiteral("起始日期不能大于截止日期");
        }
    }
    return QString();
}

}  // namespace arap
