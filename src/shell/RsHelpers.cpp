/*
 * Helpers between the login's database connection, record sets, rowset XML and grids. OpenRs
 * queries through OpenDb, which throws when no connection is open, whereas LoadGridFromRs logs its
 * errors and returns normally. The others are conversions that keep no state.
 */
#include "shell/RsHelpers.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "shell/CurrentSession.h"
#include "shell/GridModel.h"

#include <QLoggingCategory>

namespace arap {

Q_LOGGING_CATEGORY(lcGrid, "arap.shell.grid")

namespace {

QString cellText(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return {};
    return v.toString();
}

}  // namespace

// The session owns the connection; don't keep the reference beyond the login.
Db& OpenDb()
{
    const std::shared_ptr<Db> conn = CurrentSession().db;
    if (!conn) throw Error(50000, QStringLiteral("OpenRs"), QStringLiteral("数据库连接未打开"));
    return *conn;
}

RecordSet OpenRs(const QString& sql, const SqlParams& params) { return OpenDb().query(sql, params); }

// Rows count from 1, so n = 1 takes rows.at(0); an n outside the rowset gives a null document. The
// row is imported as a deep copy, which leaves the source document unchanged.
QDomDocument GetXmlRow(const QDomDocument& doc, int n)
{
    if (doc.isNull() || n <= 0) return QDomDocument();
    const QList<QDomElement> rows = RowsetRows(doc);
    if (n > rows.size()) return QDomDocument();
    QDomDocument out;
    out.setContent(QStringLiteral("<xml xmlns:rs='urn:schemas-microsoft-com:rowset'> <rs:data /></xml>"), true);
    out.documentElement().appendChild(out.importNode(rows.at(n - 1), true));
    return out;
}

QString XmlEncode(const QString& text)
{
    if (text.isEmpty()) return text;
    QString s = text;
    // The ampersand must go first: replaced later, it would turn an already encoded "&lt;" into
    // "&amp;lt;".
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return s;
}

QVariant NullToZero(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return 0;
    return value;
}

bool IsAmount(const QString& text, const QLocale& locale)
{
    return Money::parse(text, locale).has_value();
}

void LoadGridFromRs(const RecordSet& rs, GridModel& grid, bool noHeader, bool append)
{
    try {
        const int count = rs.recordCount();
        const int oldRows = grid.rows();
        // Columns are set only on a grid that has none, so a prepared layout survives loading.
        if (grid.cols() == 0) grid.setCols(rs.fieldCount());
        if (append) grid.setRows(oldRows + count);
        else if (noHeader) grid.setRows(count);
        else grid.setRows(count + 1);
        grid.setFixedRows(noHeader ? 0 : 1);

        QStringList lines;
        for (const QVariantList& row : rs.rows()) {
            QStringList cells;
            for (const QVariant& v : row) cells << cellText(v);
            lines << cells.join(QLatin1Char('\t'));
        }
        // Three records appended to a grid of 5 rows make 8 rows and start at row 5. Without
        // append they make 4 rows starting at 1 below the header, or 3 starting at 0 with
        // noHeader.
        const int first = append ? oldRows : (noHeader ? 0 : 1);
        if (!lines.isEmpty()) grid.setClip(first, 0, lines.join(QLatin1Char('\r')));
    } catch (const std::exception& e) {
        // The grid stays as far as it got.
        qCWarning(lcGrid) << "loading the grid stopped:" << e.what();
    }
}

}  // namespace arap
