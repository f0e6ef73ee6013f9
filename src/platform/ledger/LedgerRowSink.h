#pragma once
// What a ledger engine writes its rows to: the ledger grid implements it,
// and engines include no window header. Rows are TAB-joined cell texts,
// as the grid adds them.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace arap {

class LedgerRowSink {
public:
    virtual ~LedgerRowSink() = default;

    // Back to its header: rows in all (the fixed ones included), fixed rows
    // and fixed columns.
    virtual void reset(int rows, int fixedRows, int fixedCols) = 0;
    // Appends a row of TAB-joined cells; the back colour (0xRRGGBB) of
    // every cell when given.
    virtual void addRow(const QString& cells, std::optional<std::uint32_t> backColour = std::nullopt) = 0;
    virtual int rowCount() const = 0;
    // The text of a cell written; empty outside the rows and columns.
    virtual QString cellText(int row, int col) const = 0;
    // Off while an engine fills, on when it is done.
    virtual void setRedraw(bool on) = 0;

    // The layout an engine gives the grid it fills (a sink that keeps rows
    // only ignores it).
    virtual void setColumnCount(int /*cols*/) {}
    // The columns laid out; 0 for a sink that keeps no layout.
    virtual int columnCount() const { return 0; }
    // Writes one cell (a header text, or a cell of a row already added).
    virtual void setCellText(int /*row*/, int /*col*/, const QString& /*text*/) {}
    // Joins (join true) or splits the cells from row1, col1 to row2, col2.
    virtual void joinHeaderCells(int /*row1*/, int /*col1*/, int /*row2*/, int /*col2*/, bool /*join*/) {}
    // Width in twips (0 hides) and the grid's alignment code of a column.
    virtual void setColumnLayout(int /*col*/, int /*widthTwips*/, int /*alignment*/) {}
    // Header and row fonts (points) and the row height in twips.
    virtual void setGridFonts(const QString& /*headName*/, double /*headSize*/, const QString& /*rowName*/,
                              double /*rowSize*/, int /*rowHeightTwips*/)
    {
    }
    // The grid's current row.
    virtual void setCurrentRow(int /*row*/) {}
};

// The rows kept in memory: for engines run without a window and for tests.
class LedgerRows : public LedgerRowSink {
public:
    struct Row {
        QStringList cells;
        std::optional<std::uint32_t> backColour;
    };

    void reset(int rows, int fixedRows, int fixedCols) override;
    void addRow(const QString& cells, std::optional<std::uint32_t> backColour = std::nullopt) override;
    int rowCount() const override { return int(m_rows.size()); }
    QString cellText(int row, int col) const override;
    void setRedraw(bool on) override { m_redraw = on; }

    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }
    bool redraw() const { return m_redraw; }
    const Row& row(int r) const { return m_rows.at(r); }

    // The layout, kept for the engines that give one.
    struct Layout {
        int width = 0;
        int alignment = 0;
    };
    void setColumnCount(int cols) override { m_cols = cols; }
    int columnCount() const override { return m_cols; }
    void setCellText(int row, int col, const QString& text) override;
    void joinHeaderCells(int row1, int col1, int row2, int col2, bool join) override;
    void setColumnLayout(int col, int widthTwips, int alignment) override { m_layout[col] = Layout{widthTwips, alignment}; }
    void setGridFonts(const QString& headName, double headSize, const QString& rowName, double rowSize,
                      int rowHeightTwips) override;
    void setCurrentRow(int row) override { m_currentRow = row; }
    Layout layout(int col) const { return m_layout.value(col); }
    int currentRow() const { return m_currentRow; }
    // The joined header blocks left, as "row1,col1,row2,col2".
    QStringList joins() const { return m_joins; }
    QString headFont() const { return m_headFont; }
    QString rowFont() const { return m_rowFont; }
    // The rows below the fixed ones, each TAB-joined again.
    QStringList bodyTexts() const;

private:
    QList<Row> m_rows;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    bool m_redraw = true;
    int m_cols = 0;
    int m_currentRow = -1;
    QHash<int, Layout> m_layout;
    QStringList m_joins;
    QString m_headFont;
    QString m_rowFont;
};

}  // namespace arap
