/*
 * Keeps a whole result in memory and reads it by row and field. The names and their lower-cased
 * index sit in one constant block that several sets can share. A name is first turned into a
 * position, and reads through the cursor or an explicit row end in the same bounds-checked access,
 * which throws when outside.
 */
#include "platform/db/RecordSet.h"

#include "platform/db/Error.h"
#include "platform/db/SqlValue.h"

namespace arap {

namespace {
constexpr int kRecordSetError = 50102;
}

QDate Field::toDate() const
{
    if (isNull()) return {};
    if (m_value.metaType() == QMetaType::fromType<QDate>()) return m_value.toDate();
    // Text may carry a time too: "2026-03-05 14:30:00" gives 5 March 2026, as only the first ten
    // characters count.
    return dateFromText(m_value.toString());
}

RecordSet::Fields::Fields(QStringList names_) : names(std::move(names_))
{
    // From the last: the first of two names that differ only in case wins.
    index.reserve(names.size());
    // For ID, Name, id the key id is set to 2 first, then overwritten with 0.
    for (qsizetype i = names.size() - 1; i >= 0; --i) index.insert(names.at(i).toLower(), int(i));
}

namespace {

// Stands in when no block is given, so the lookups can dereference m_fields without a null check.
const std::shared_ptr<const RecordSet::Fields>& noFields()
{
    static const auto none = std::make_shared<const RecordSet::Fields>(QStringList());
    return none;
}

}  // namespace

RecordSet::RecordSet() : m_fields(noFields()) {}

RecordSet::RecordSet(QStringList fields, QList<QVariantList> rows)
    : m_fields(std::make_shared<const Fields>(std::move(fields))), m_rows(std::move(rows))
{
}

RecordSet::RecordSet(std::shared_ptr<const Fields> fields, QList<QVariantList> rows)
    : m_fields(fields ? std::move(fields) : noFields()), m_rows(std::move(rows))
{
}

bool RecordSet::hasField(const QString& name) const { return fieldIndex(name) >= 0; }

int RecordSet::fieldIndex(const QString& name) const
{
    // Field names are mostly short ASCII: lowered on the stack, the lookup
    // allocates nothing.
    constexpr qsizetype kShort = 64;
    const qsizetype n = name.size();
    if (n <= kShort) {
        char16_t lowered[kShort];
        const QChar* c = name.constData();
        qsizetype i = 0;
        for (; i < n; ++i) {
            const char16_t u = c[i].unicode();
            if (u >= 0x80) break;
            lowered[i] = (u >= u'A' && u <= u'Z') ? char16_t(u | 0x20) : u;
        }
        // The key borrows the stack buffer without copying it; that holds because value() does not
        // keep the key.
        if (i == n)
            return m_fields->index.value(QString::fromRawData(reinterpret_cast<const QChar*>(lowered), n), -1);
    }
    // Names over 64 characters or with a non-ASCII one take the same toLower that made the keys.
    return m_fields->index.value(name.toLower(), -1);
}

Field RecordSet::field(const QString& name) const { return at(m_pos, name); }

Field RecordSet::field(int index) const { return at(m_pos, index); }

Field RecordSet::at(int row, const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(kRecordSetError, QStringLiteral("RecordSet"), QStringLiteral("记录集中没有字段 %1").arg(name));
    return at(row, i);
}

Field RecordSet::at(int row, int index) const
{
    if (row < 0 || row >= m_rows.size())
        throw Error(kRecordSetError, QStringLiteral("RecordSet"), QStringLiteral("BOF 或 EOF 中有一个是“真”"));
    // The bound is the name list, so each row must hold a value for every name.
    if (index < 0 || index >= m_fields->names.size())
        throw Error(kRecordSetError, QStringLiteral("RecordSet"), QStringLiteral("字段序号超出范围"));
    return Field(m_rows.at(row).at(index));
}

}  // namespace arap
