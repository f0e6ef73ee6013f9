#pragma once
// A grid with the layout the suite's grids carry besides their texts:
// column widths and alignment codes, row heights, fixed columns, font and
// joined header cells. Windows show it in a view; printing and the result
// windows read the layout from it.
#include "shell/GridModel.h"

#include <QList>
#include <QRect>
#include <QString>

namespace arap {

class GridSheet : public GridModel {
    Q_OBJECT
public:
    // Type names of the grid kinds: the suite's own grid and the flex and
    // super grids. The alignment codes mean different things per kind.
    static inline const QString kZorvGrid = QStringLiteral("ZorvGrid");
    static inline const QString kZorvGridSp = QStringLiteral("ZorvGridSP");
    static inline const QString kFlexGrid = QStringLiteral("MSHFlexGrid");
    static inline const QString kSuperGrid = QStringLiteral("SuperGrid");

    explicit GridSheet(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    QString typeName() const { return m_typeName; }
    void setTypeName(const QString& name) { m_typeName = name; }
    bool isZorvGrid() const;

    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int n) { m_fixedCols = qMax(0, n); }

    // Width in twips; -1 is the grid's default width, 0 hides the column.
    // A column its view's column query hid reads 0 and keeps the width set.
    int colWidth(int col) const;
    void setColWidth(int col, int twips);
    int setWidth(int col) const { return col >= 0 && col < m_colWidths.size() ? m_colWidths.at(col) : -1; }
    // The answer of the view's column query.
    bool isColShown(int col) const { return !m_colsHidden.contains(col); }
    void setColShown(int col, bool shown);
    bool isColVisible(int col) const { return colWidth(col) != 0; }
    // Alignment code as the grid kind defines it.
    int colAlignment(int col) const;
    void setColAlignment(int col, int code);
    // Height in twips; -1 the default, 0 hides the row.
    int rowHeight(int row) const;
    void setRowHeight(int row, int twips);

    QString fontName() const { return m_fontName; }
    double fontSize() const { return m_fontSize; }
    bool fontBold() const { return m_fontBold; }
    void setFont(const QString& name, double size, bool bold = false);

    // Joins the cells of a row from first to last column into one cell
    // (a header spanning several columns).
    void joinCells(int row, int firstCol, int lastCol);
    // The joined range holding the cell: {first, last}; {col, col} when the
    // cell stands alone.
    QPair<int, int> joinedRange(int row, int col) const;
    // Joins (join true) the cells from row1, col1 to row2, col2 into one
    // cell, or splits (false) every joined cell meeting that range.
    void joinCells(int row1, int col1, int row2, int col2, bool join);
    // The joined cell holding the cell (x columns, y rows); a one-cell
    // rectangle when it stands alone.
    QRect joinedCell(int row, int col) const;
    void clearJoins() { m_joins.clear(); }
    // The text a header cell shows: a joined cell with no text of its own
    // shows the text of the join's first cell (a join over both rows, or a
    // join over columns whose first column is hidden).
    QString headText(int row, int col) const;

    // The grid's add-item: appends a row from TAB-separated cells.
    virtual void addItem(const QString& tabRow);

    // Drops rows, texts and per-row layout; the columns keep their layout.
    void clearRows();

    // Display alignment of a cell for views and printing.
    Qt::Alignment displayAlignment(int col) const;

private:
protected:
    // Joins of the rows below n (the ones that stay when rows are cut).
    void keepJoinsAbove(int n);

private:
    struct Join {
        int row;
        int first;
        int last;
        int lastRow;
    };
    QString m_typeName = kZorvGrid;
    int m_fixedCols = 0;
    QList<int> m_colWidths;
    QList<int> m_colAligns;
    QList<int> m_colsHidden;
    QList<int> m_rowHeights;
    QString m_fontName = QStringLiteral("宋体");
    double m_fontSize = 9;
    bool m_fontBold = false;
    QList<Join> m_joins;
};

// The word the print formats use for a column's alignment code: 左, 右 or
// 中. The suite's grids: 0 left, 1 right; flex and super grids: 1 left,
// 7 right; anything else centred.
QString AlignmentWord(const QString& gridType, int code);

}  // namespace arap
