#pragma once
// The rows of a reference as a table model: the source's columns under
// their captions, narrowed as the user types (the text is looked for,
// ignoring case, in the searched columns) and by the class chosen beside
// the rows. Rows are read once; narrowing works on them in memory.
#include "platform/db/RecordSet.h"
#include "platform/refer/ReferSource.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

namespace arap {

class ReferModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReferModel(QObject* parent = nullptr);

    // Columns shown and searched, and every row; the narrowing is cleared.
    void reset(const QList<ReferColumn>& columns, const QStringList& searchColumns, RecordSet rows);

    // Shows only the rows holding the text in a searched column; an empty
    // text shows every row.
    void setSearchText(const QString& text);
    QString searchText() const { return m_search; }
    // Shows only the rows whose column starts with the prefix; an empty
    // column or prefix lifts the narrowing.
    void setPrefixFilter(const QString& column, const QString& prefix);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Every row read, before narrowing.
    const RecordSet& allRows() const { return m_rows; }
    // A shown row's value of a column (by name, without regard to case).
    QString text(int row, const QString& column) const;
    // The shown rows given, as a record set with every column, in the
    // order given; rows out of range are skipped.
    RecordSet rowsAt(const QList<int>& rows) const;

private:
    void refilter();
    bool matches(int sourceRow) const;

    QList<ReferColumn> m_columns;
    QList<int> m_searchIndexes;
    RecordSet m_rows;
    QList<int> m_visible;
    QString m_search;
    int m_prefixIndex = -1;
    QString m_prefix;
};

}  // namespace arap
