/*
 * Holds the fixed list of ten code-remark column names and reads which of them are in use.
 * CodeRemarkColumn maps a free spelling onto the list, and CodeRemarkFields passes each definition
 * row through it, so the column names it hands out are the list's own spelling.
 */
#include "platform/gl/CodeRemarks.h"

#include "platform/db/Db.h"

namespace arap {

const QStringList& CodeRemarkColumns()
{
    // Built on the first call and shared by reference afterwards; the number is padded to two
    // digits, so 3 gives cCodeRemark03 and 10 gives cCodeRemark10.
    static const QStringList columns = [] {
        QStringList out;
        for (int i = 1; i <= 10; ++i) out << QStringLiteral("cCodeRemark%1").arg(i, 2, 10, QLatin1Char('0'));
        return out;
    }();
    return columns;
}

QString CodeRemarkColumn(const QString& name)
{
    const QString n = name.trimmed();
    for (const QString& c : CodeRemarkColumns())
        if (c.compare(n, Qt::CaseInsensitive) == 0) return c;
    return QString();
}

std::vector<CodeRemarkField> CodeRemarkFields(Db& db)
{
    std::vector<CodeRemarkField> out;
    QStringList taken;
    RecordSet rs = db.query(QStringLiteral("SELECT cfieldename, cfieldcname, cfielddefault, carchivename, carchivefield "
                                           "FROM AutoSetFieldInf WHERE cTableCode = ? AND isDefined = 0 ORDER BY AutoID"),
                            {QStringLiteral("CodeRemark")});
    for (; !rs.eof(); rs.moveNext()) {
        const QString column = CodeRemarkColumn(rs[QStringLiteral("cfieldename")].toString());
        // With two definitions of one column, the row with the lower AutoID wins, because the
        // query is ordered by it.
        if (column.isEmpty() || taken.contains(column)) continue;
        taken << column;
        out.push_back({column, rs[QStringLiteral("cfieldcname")].toString(), rs[QStringLiteral("cfielddefault")].toString(),
                       rs[QStringLiteral("carchivename")].toString(), rs[QStringLiteral("carchivefield")].toString()});
    }
    return out;
}

}  // namespace arap
