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
    return dateFromText(m_value.toString());
}

RecordSet::RecordSet(QStringList fields, QList<QVariantList> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString key = m_fields.at(i).toLower();
        if (!m_index.contains(key)) m_index.insert(key, i);
    }
}

bool RecordSet::hasField(const QString& name) const { return m_index.contains(name.toLower()); }

int RecordSet::fieldIndex(const QString& name) const { return m_index.value(name.toLower(), -1); }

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
    if (index < 0 || index >= m_fields.size())
        throw Error(kRecordSetError, QStringLiteral("RecordSet"), QStringLiteral("字段序号超出范围"));
    return Field(m_rows.at(row).at(index));
}

}  // namespace arap
