#pragma once
// A grid addressed like the suite's flex grids: rows and columns of text,
// row 0 the header row when the grid has one. The grid widgets show it;
// engines fill it without a view.
#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

namespace arap {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Rows and texts are virtual so a grid may keep its rows in another
    // form (the ledger grid packs each row into one text).
    virtual int rows() const { return int(m_cells.size()); }
    int cols() const { return m_cols; }
    virtual void setRows(int n);
    virtual void setCols(int n);
    // Rows at the top that hold headers (0 or 1).
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int n) { m_fixedRows = n; }

    virtual QString text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    // Assigns a clip text (TAB between columns, CR between rows) from the
    // given cell onward, within the grid's bounds.
    void setClip(int row, int col, const QString& clip);

protected:
    // Writes a cell inside the grid without telling the views.
    virtual void storeText(int row, int col, const QString& text);

private:
    QVector<QStringList> m_cells;
    int m_cols = 0;
    int m_fixedRows = 1;
};

}  // namespace arap
