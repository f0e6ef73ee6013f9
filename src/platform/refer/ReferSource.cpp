/*
 * Turns the description of a reference into one SELECT statement and the values bound to it.
 * Column names given by callers are first mapped to the source's own spelling by resolveColumn,
 * and an empty result there means the name is unknown. selectSql then checks the condition values,
 * gathers the parameters in the order their placeholders stand in the text, and joins filter and
 * rights into one WHERE.
 */
#include "platform/refer/ReferSource.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/text/FieldRules.h"

namespace arap {

QStringList ReferSource::columnNames() const
{
    QStringList names;
    for (const ReferColumn& c : columns) names << c.name;
    return names;
}

QStringList ReferSource::selectedColumns() const
{
    QStringList names = columnNames();
    // A member column that is already shown, in whatever case, is not read a second time.
    if (classes && !classes->memberColumn.isEmpty() && !names.contains(classes->memberColumn, Qt::CaseInsensitive))
        names << classes->memberColumn;
    return names;
}

QString ReferSource::resolveColumn(const QString& name) const
{
    QString bare = name.trimmed();
    const qsizetype dot = bare.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        // With the table Customer, "customer.cCusCode" goes on as "cCusCode", while
        // "Vendor.cCusCode" gives an empty string.
        if (bare.left(dot).compare(table, Qt::CaseInsensitive) != 0) return QString();
        bare = bare.mid(dot + 1);
    }
    for (const ReferColumn& c : columns)
        if (c.name.compare(bare, Qt::CaseInsensitive) == 0) return c.name;
    for (const QString& c : filterColumns)
        if (c.compare(bare, Qt::CaseInsensitive) == 0) return c;
    return QString();
}

QString ReferSource::selectSql(const ReferFilter& filter, SqlParams& params, const Db& db, const QString& rightsSql) const
{
    if (columns.isEmpty() || (table.isEmpty() && fromSql.isEmpty()))
        throw Error(kReferError, QStringLiteral("ReferSource"), QStringLiteral("参照没有数据来源"));
    // The fixed statement stands in FROM, ahead of the WHERE, so its values must come first in
    // params. The assignment also drops whatever the caller left there.
    params = fromParams;
    QString from = fromSql.isEmpty() ? table : QLatin1Char('(') + fromSql + QStringLiteral(") ") + table;
    // A value holding NUL is refused by the column's caption: no row holds
    // one, and the database cannot bind it.
    const auto checkValue = [this](const QString& column, const QVariant& value) {
        QString caption = column;
        // The name has been through resolveColumn, so an exact comparison is enough. A column
        // found only in filterColumns has no caption and is refused by its name.
        for (const ReferColumn& c : columns)
            if (c.name == column && !c.caption.isEmpty()) caption = c.caption;
        const QStringList texts = value.typeId() == QMetaType::QStringList ? value.toStringList() : QStringList{value.toString()};
        for (const QString& text : texts)
            if (const QString r = textRefusal(caption, text, 0); !r.isEmpty())
                throw Error(kReferError, QStringLiteral("ReferSource"), r);
    };
    const QString owner = QStringLiteral("参照[%1]").arg(title);
    const auto resolve = [this](const QString& name) { return resolveColumn(name); };
    // The values first, by the caption of their column; the names are
    // refused by ReferFilterSql.
    for (const ReferCondition& c : filter.conditions())
        for (const QString& name : c.columns)
            if (const QString column = resolveColumn(name); !column.isEmpty()) checkValue(column, c.value);
    QStringList where;
    if (const QString terms = ReferFilterSql(filter, resolve, db.dialect(), params, owner); !terms.isEmpty())
        where << terms;
    // The parentheses keep an OR inside the rights condition from loosening the filter terms
    // joined to it by AND.
    if (!rightsSql.trimmed().isEmpty()) where << QLatin1Char('(') + rightsSql + QLatin1Char(')');
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectedColumns().join(QStringLiteral(", ")), from);
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    const QString order = orderBy.isEmpty() ? codeColumn : orderBy;
    if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order;
    return sql;
}

}  // namespace arap
