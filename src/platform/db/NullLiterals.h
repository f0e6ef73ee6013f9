#pragma once
// Null written into an INSERT's text instead of bound. Every bound value
// costs the driver its conversion and, on PostgreSQL, travels as text that
// the server parses again; most columns a card or the ledger leaves empty
// are Null. Texts then differ by which columns are Null, and each is kept
// prepared like any other.
#include <QString>
#include <QVariant>
#include <vector>

namespace arap {

// Whether the driver would bind the value as Null.
bool bindsNull(const QVariant& v);

// Marks a column Null in every row so far: start with all true and pass
// each row's values.
class NullColumns {
public:
    explicit NullColumns(std::size_t columns) : m_null(columns, true) {}
    void see(std::size_t column, const QVariant& v)
    {
        if (m_null[column] && !bindsNull(v)) m_null[column] = false;
    }
    bool isNull(std::size_t column) const { return m_null[column]; }
    // "?, NULL, ?": the marks of one row, NULL for the columns Null in every row.
    QString marks() const;

private:
    std::vector<bool> m_null;
};

}  // namespace arap
