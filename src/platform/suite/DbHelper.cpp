/*
 * Wraps a connection and holds query results in memory, where a row can be changed and then
 * written back. DbHelper opens or takes the connection and OpenRs makes the record sets. Edit or
 * AddNew starts a change, SetValue alters the row in memory, and Update writes it or CancelUpdate
 * undoes it. The mode ties these calls together: SetValue fails when no change has been started.
 */
#include "platform/suite/DbHelper.h"

#include "platform/db/Error.h"

namespace arap {

namespace {

constexpr int kRsError = 50230;

[[noreturn]] void rsFail(const QString& text) { throw Error(kRsError, QStringLiteral("RsWrap"), text); }

}  // namespace

RsWrap::RsWrap(std::shared_ptr<Db> db, const RecordSet& rs, QString table)
    : m_db(std::move(db)), m_table(std::move(table)), m_fields(rs.fieldNames()), m_rows(rs.rows()), m_open(true)
{
    // Names are indexed in lower case, so lookups ignore case; of two columns with the same name
    // the later one is found.
    for (int i = 0; i < m_fields.size(); ++i) m_index.insert(m_fields[i].toLower(), i);
}

RecordSet RsWrap::Rs() const { return RecordSet(m_fields, m_rows); }

int RsWrap::column(const QString& field) const
{
    const auto it = m_index.constFind(field.toLower());
    if (it == m_index.constEnd()) rsFail(QStringLiteral("记录集中没有字段[%1]。").arg(field));
    return *it;
}

QVariant RsWrap::Value(const QString& field) const
{
    const int c = column(field);
    if (Bof() || Eof()) rsFail(QStringLiteral("没有当前记录。"));
    return m_rows[m_pos][c];
}

void RsWrap::SetValue(const QString& field, const QVariant& value)
{
    if (m_mode == Mode::None) rsFail(QStringLiteral("记录未处于编辑状态。"));
    m_rows[m_pos][column(field)] = value;
}

void RsWrap::Edit()
{
    if (m_table.isEmpty()) rsFail(QStringLiteral("由查询语句打开的记录集不能修改。"));
    if (Bof() || Eof()) rsFail(QStringLiteral("没有当前记录。"));
    // A repeated Edit keeps the first copy of the row, so CancelUpdate still returns to the values
    // as read.
    if (m_mode != Mode::None) return;
    m_before = m_rows[m_pos];
    m_mode = Mode::Edit;
}

void RsWrap::AddNew()
{
    if (m_table.isEmpty()) rsFail(QStringLiteral("由查询语句打开的记录集不能增加记录。"));
    // An unfinished change is dropped, not written, before the new row is appended.
    if (m_mode != Mode::None) CancelUpdate();
    QVariantList row;
    for (int i = 0; i < m_fields.size(); ++i) row << QVariant();
    m_rows.append(row);
    m_pos = int(m_rows.size()) - 1;
    m_mode = Mode::Add;
}

QStringList RsWrap::keyColumns()
{
    if (m_keysRead) return m_keys;
    RecordSet rs = m_db->isSqlite()
        ? m_db->query(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), {m_table})
        : m_db->query(QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                                     "AND a.attnum = ANY(i.indkey) WHERE i.indrelid = CAST(? AS regclass) "
                                     "AND i.indisprimary"),
                      {m_table.toLower()});
    for (; !rs.eof(); rs.moveNext()) {
        const QString name = rs.field(0).toString();
        // Only keys the record set carries can find the row again.
        if (m_index.contains(name.toLower())) m_keys << name;
        else {
            // Part of a key could match several rows. With a key of two columns and only one in
            // the set, the list is emptied and Update compares all columns instead.
            m_keys.clear();
            break;
        }
    }
    m_keysRead = true;
    return m_keys;
}

void RsWrap::Update()
{
    if (m_mode == Mode::None) return;
    const QVariantList& row = m_rows[m_pos];
    if (m_mode == Mode::Add) {
        ColumnValues values;
        // Fields never set are left out of the insert, so the database can apply its own defaults.
        for (int i = 0; i < m_fields.size(); ++i)
            if (row[i].isValid()) values.push_back({m_fields[i], SqlValue(row[i])});
        m_db->insertRow(m_table, values);
    } else {
        ColumnValues sets, where;
        for (int i = 0; i < m_fields.size(); ++i)
            if (row[i] != m_before[i]) sets.push_back({m_fields[i], SqlValue(row[i])});
        if (!sets.empty()) {
            const QStringList keys = keyColumns();
            const QStringList& by = keys.isEmpty() ? m_fields : keys;
            // The row is searched by its values before the edit, so a changed key column still
            // finds the old record.
            for (const QString& k : by) where.push_back({k, SqlValue(m_before[column(k)])});
            const int n = m_db->updateRows(m_table, sets, where);
            // Exactly one row must match. Otherwise the row in memory goes back to its earlier
            // values and the edit ends before the error is thrown.
            if (n != 1) {
                m_rows[m_pos] = m_before;
                m_mode = Mode::None;
                rsFail(n == 0 ? QStringLiteral("记录已被他人修改或删除。")
                              : QStringLiteral("表[%1]中有多条相同记录，无法修改。").arg(m_table));
            }
        }
    }
    m_mode = Mode::None;
}

void RsWrap::CancelUpdate()
{
    if (m_mode == Mode::Edit) m_rows[m_pos] = m_before;
    if (m_mode == Mode::Add) {
        m_rows.removeAt(m_pos);
        // The position moves to the last remaining row, or to -1 when none is left; it does not
        // return to the row that was current before AddNew.
        m_pos = int(m_rows.size()) - 1;
    }
    m_mode = Mode::None;
}

void RsWrap::Close()
{
    m_rows.clear();
    m_open = false;
    m_mode = Mode::None;
}

bool DbHelper::Open(const QString& connectString)
{
    m_lastError.clear();
    try {
        m_conn = std::shared_ptr<Db>(Db::open(connectString));
        return true;
    } catch (const Error& e) {
        m_lastError = e.description();
        m_conn.reset();
        return false;
    }
}

RsWrap DbHelper::OpenRs(const QString& sqlOrTable, const SqlParams& params, int cursorKind)
{
    Q_UNUSED(cursorKind);
    if (!m_conn) throw Error(kRsError, QStringLiteral("DbHelper"), QStringLiteral("数据库连接未打开。"));
    const QString text = sqlOrTable.trimmed();
    // A bare name becomes a query of the whole table and passes its name on, which is what allows
    // Edit and AddNew; the parameters are not used here.
    if (Db::isPlainIdentifier(text))
        return RsWrap(m_conn, m_conn->query(QStringLiteral("SELECT * FROM ") + text), text);
    return RsWrap(m_conn, m_conn->query(text, params), QString());
}

}  // namespace arap
