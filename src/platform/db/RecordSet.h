#pragma once
// A read-only record set: every row of a result, materialised. The cursor
// starts on the first row; an empty set is at BOF and EOF at once. Fields
// are found by name without regard to case (PostgreSQL folds names).
#include "platform/db/Money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace arap {

class Field {
public:
    explicit Field(QVariant v) : m_value(std::move(v)) {}
    bool isNull() const { return m_value.isNull() || !m_value.isValid(); }
    const QVariant& value() const { return m_value; }
    QString toString() const { return isNull() ? QString() : m_value.toString(); }
    int toInt() const { return isNull() ? 0 : m_value.toInt(); }
    qint64 toInt64() const { return isNull() ? 0 : m_value.toLongLong(); }
    double toDouble() const { return isNull() ? 0.0 : m_value.toDouble(); }
    bool toBool() const { return isNull() ? false : m_value.toLongLong() != 0; }
    Money toMoney() const { return Money::fromVariant(m_value); }
    QDate toDate() const;

private:
    QVariant m_value;
};

class RecordSet {
public:
    // The field names of a result and where each name is, shared by the
    // record sets of one kept statement.
    struct Fields {
        explicit Fields(QStringList names);
        QStringList names;
        QHash<QString, int> index;  // lower-cased name → its first position
    };

    RecordSet();
    RecordSet(QStringList fields, QList<QVariantList> rows);
    RecordSet(std::shared_ptr<const Fields> fields, QList<QVariantList> rows);

    int fieldCount() const { return int(m_fields->names.size()); }
    const QStringList& fieldNames() const { return m_fields->names; }
    const std::shared_ptr<const Fields>& fields() const { return m_fields; }
    bool hasField(const QString& name) const;
    int fieldIndex(const QString& name) const;  // -1 when absent

    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    bool bof() const { return m_pos < 0 || m_rows.isEmpty(); }
    bool eof() const { return m_pos >= m_rows.size() || m_rows.isEmpty(); }
    int position() const { return m_pos; }

    void moveFirst() { m_pos = 0; }
    void moveLast() { m_pos = int(m_rows.size()) - 1; }
    void moveNext() { if (m_pos < m_rows.size()) ++m_pos; }
    void movePrevious() { if (m_pos >= 0) --m_pos; }
    void moveTo(int row) { m_pos = row; }

    // The current row's field; throws when the name is unknown or the
    // cursor is outside the rows.
    Field operator[](const QString& name) const { return field(name); }
    Field field(const QString& name) const;
    Field field(int index) const;
    // A field of any row, without moving the cursor.
    Field at(int row, const QString& name) const;
    Field at(int row, int index) const;
    const QList<QVariantList>& rows() const { return m_rows; }

private:
    std::shared_ptr<const Fields> m_fields;
    QList<QVariantList> m_rows;
    int m_pos = 0;
};

}  // namespace arap
