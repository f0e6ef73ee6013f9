/*
 * Holds a table of texts as one string list per row and serves it to Qt views. The code keeps each
 * stored list exactly as long as the column count, and text() relies on that when it reads a cell
 * after its bounds check. Changes of size reset the model, while cell writes go through the
 * virtual storeText() and are then announced with dataChanged.
 */
#include "shell/GridModel.h"

namespace arap {

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

// A table has no child items, so a valid parent yields zero, as Qt's model contract expects.
int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows(); }
int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_cols; }

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return text(index.row(), index.column());
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole) return false;
    setText(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    // ItemIsEditable is left out, so views open no editor, although setData() still accepts writes
    // from code.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void GridModel::setRows(int n)
{
    // A negative count becomes 0, and an unchanged count returns before the reset, so attached
    // views keep their selection and scroll position.
    n = qMax(0, n);
    if (n == rows()) return;
    beginResetModel();
    m_cells.resize(n);
    // Rows added by the resize start as empty lists and must be padded, or text() would index past
    // their end.
    for (QStringList& r : m_cells)
        while (r.size() < m_cols) r.append(QString());
    endResetModel();
}

void GridModel::setCols(int n)
{
    n = qMax(0, n);
    beginResetModel();
    m_cols = n;
    for (QStringList& r : m_cells) {
        while (r.size() < n) r.append(QString());
        while (r.size() > n) r.removeLast();
    }
    endResetModel();
}

QString GridModel::text(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols) return {};
    return m_cells.at(row).at(col);
}

void GridModel::setText(int row, int col, const QString& t)
{
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols) return;
    storeText(row, col, t);
    // A row the views do not know of yet (held back) is not announced.
    const QModelIndex at = index(row, col);
    if (at.isValid()) emit dataChanged(at, at);
}

// Unchecked access: callers test the bounds first, and they also send the notification.
void GridModel::storeText(int row, int col, const QString& t) { m_cells[row][col] = t; }

void GridModel::setClip(int row, int col, const QString& clip)
{
    if (clip.isEmpty()) return;
    const QStringList lines = clip.split(QLatin1Char('\r'));
    for (int i = 0; i < lines.size() && row + i < rows(); ++i) {
        const QStringList cells = lines.at(i).split(QLatin1Char('\t'));
        // Cells beyond the last column or row are dropped. With the clip "a\tb\rc" at row 1,
        // column 2, a goes to (1,2), b to (1,3) and c to (2,2).
        for (int j = 0; j < cells.size() && col + j < m_cols; ++j) storeText(row + i, col + j, cells.at(j));
    }
    // One signal covers everything from the start cell to the bottom right corner, instead of one
    // for each cell written.
    if (rows() > 0 && m_cols > 0) emit dataChanged(index(row, col), index(rows() - 1, m_cols - 1));
}

}  // namespace arap
