/*
 * Offers, translates and checks the values of user-defined items against the account database held
 * in the reference context. init must succeed first, since db() throws while no account is set.
 * GetRefVal leaves the choice of source to MakeUserDefItemSource and runs the reference dialogue
 * on it, while UsrDefCodeToValue and ValidateAr query the tables directly. ValidateAr can also
 * write, adding a new value to UserDefine when asked.
 */
#include "platform/refer/DefPro.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/SchemaInfo.h"
#include "platform/refer/ReferArchives.h"

namespace arap {

namespace {

const QString kSource = QStringLiteral("JorbDefPro.clsDefPro");

// The column's spelling in the table; Error when either does not exist.
QString checkedColumn(Db& db, const QString& table, const QString& column)
{
    const QString spelled = SchemaColumn(db, table, column);
    if (spelled.isEmpty())
        throw Error(kReferError, kSource, QStringLiteral("数据来源[%1,%2]不存在").arg(table, column));
    return spelled;
}

}  // namespace

bool clsDefPro::init(bool /*flag*/, ReferContext context, const QString& operatorId)
{
    // Must be read before the move, which may leave context without its account.
    m_ready = context.account != nullptr;
    m_ctx = std::move(context);
    m_operatorId = operatorId;
    return m_ready;
}

Db& clsDefPro::db() const
{
    if (!m_ready) throw Error(kReferError, kSource, QStringLiteral("自定义项组件未初始化"));
    return *m_ctx.account;
}

QString clsDefPro::GetRefVal(int dataSource, int /*reserved*/, const QString& fieldName, const QString& table,
                             const QString& column, const QString& sourceName, const QString& /*value*/,
                             bool /*flag*/, int /*rows*/, int /*mode*/)
{
    // Besides the source this names the column to return, which need not be the source's code
    // column.
    UserDefItemSource s = MakeUserDefItemSource(db(), dataSource, fieldName, table, column, sourceName);
    ReferSession session(m_ctx);
    session.StatementReference(s.source);
    session.Show(1, 0);
    if (!RunReference(session, m_ctx)) return QString();
    return session.chosenRows()->at(0, s.returnColumn).toString();
}

QString clsDefPro::UsrDefCodeToValue(int dataSource, const QString& fieldName, const QString& value)
{
    // Only archive items have aliases. This returns before db() is reached, so other sources and
    // empty values pass through even without init.
    if (dataSource != 0 || value.isEmpty()) return value;
    const QString id = UserDefineId(fieldName);
    if (id.isEmpty()) return value;
    // A stored value is itself; an alias stands for its value.
    RecordSet rs = db().query(QStringLiteral("SELECT cValue FROM UserDefine WHERE cID = ? AND (cValue = ? OR cAlias = ?) "
                                             "ORDER BY CASE WHEN cValue = ? THEN 0 ELSE 1 END, cValue LIMIT 1"),
                              {id, value, value, value});
    // The sort puts an exact value before an alias: if "A" is a stored value and also the alias of
    // "B", the answer is "A".
    return rs.eof() ? value : rs[QStringLiteral("cValue")].toString();
}

int clsDefPro::ValidateAr(int dataSource, int /*reserved*/, const QString& fieldName, const QString& table,
                          const QString& column, const QString& value, const QString& sourceName,
                          const QString& /*extra*/, bool build)
{
    // Fetched before the switch, so a call without init throws for an unknown data source too.
    Db& d = db();
    switch (dataSource) {
    case 0: {
        const QString id = UserDefineId(fieldName);
        if (id.isEmpty()) return kIllegal;
        // Only cValue is compared; an alias is not accepted here as it is in UsrDefCodeToValue.
        if (d.scalar(QStringLiteral("SELECT count(*) FROM UserDefine WHERE cID = ? AND cValue = ?"), {id, value}).toInt() > 0)
            return kValid;
        if (!build) return kIllegal;
        try {
            // The new row gets the id and value only, no alias. A database error becomes
            // kAddFailed instead of reaching the caller.
            d.insertRow(QStringLiteral("UserDefine"), {{QStringLiteral("cID"), id}, {QStringLiteral("cValue"), value}});
        } catch (const Error&) {
            return kAddFailed;
        }
        return kAdded;
    }
    case 1:
    case 2: {
        // Source 1 names its table in table, source 2 in sourceName; from here both are checked
        // alike, and build has no effect on them.
        const QString source = dataSource == 1 ? table : sourceName;
        const QString spelled = checkedColumn(d, source, column);
        // Both names are known to the schema now; the value is bound.
        const int n = d.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE CAST(%2 AS TEXT) = ?").arg(source, spelled),
                               {value})
                          .toInt();
        return n > 0 ? kValid : kIllegal;
    }
    default:
        return kIllegal;
    }
}

}  // namespace arap
