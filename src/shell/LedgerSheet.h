#pragma once
// The suite's ledger grid without its view. A detail ledger adds a million
// rows, so each row is kept as it was added: one UTF-8 text of TAB-joined
// cells with its back colour, split only when a cell is read. Header rows
// are kept the same way; widths, alignments, joins and fonts are those of
// GridSheet, so printing reads a ledger grid like any other.
//
// Redraw off holds every notification back; switched on, the views hear of
// all rows added meanwhile at once (one insert, or one reset when rows
// already shown changed or went).
#include "platform/ledger/LedgerRowSink.h"
#include "shell/GridSheet.h"

#include <QHash>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace arap {

class LedgerSheet : public GridSheet, public LedgerRowSink {
    Q_OBJECT
public:
    explicit LedgerSheet(QObject* parent = nullptr);
    ~LedgerSheet() override;

    // The grid's storage.
    int rows() const override { return int(m_rows.size()); }
    // Cutting the rows to the header drops every data row at once; more
    // rows than there are adds empty ones.
    void setRows(int n) override;
    void setCols(int n) override;
    QString text(int row, int col) const override;
    void addItem(const QString& tabRow) override { addItem(tabRow, std::nullopt); }
    void addItem(const QString& tabRow, std::optional<std::uint32_t> backColour);
    // The rows the views know of (all of them but while Redraw is off).
    int rowCount(const QModelIndex& parent) const override;

    // The cells of a row, split once; cells past the last column are cut.
    virtual QStringList rowCells(int row) const;
    // The row as it is kept: its TAB-joined cells.
    QString rowText(int row) const;
    // The longest cell (in bytes) of each of the columns over rows first
    // … last, into longest (index by column; kept where none is longer).
    // Of the columns in tokensOnly only the cells that read as one token
    // (a date, number or code: ReadsAsOneToken) count.
    void longestCells(int first, int last, const QList<int>& columns, QHash<int, QString>& longest,
                      const QList<int>& tokensOnly = {}) const;
    // Back colour 0xRRGGBB of a row, when one was given.
    std::optional<std::uint32_t> rowBackColour(int row) const;
    void setRowBackColour(int row, std::optional<std::uint32_t> colour);

    // The control's properties under their own names.
    int Rows() const { return rows(); }
    QString TextMatrix(int row, int col) const { return text(row, col); }
    void setTextMatrix(int row, int col, const QString& t) { setText(row, col, t); }
    int colwidth(int col) const { return colWidth(col); }
    void setColwidth(int col, int twips) { setColWidth(col, twips); }
    int ColAlignment(int col) const { return colAlignment(col); }
    void JoinCells(int row1, int col1, int row2, int col2, bool join) { joinCells(row1, col1, row2, col2, join); }
    void AddItem(const QString& tabRow) { addItem(tabRow); }

    QString headFontName() const { return m_headFontName; }
    double headFontSize() const { return m_headFontSize; }
    bool headFontBold() const { return m_headFontBold; }
    void setHeadFont(const QString& name, double size, bool bold = false);
    // Height of a row in twips; -1 the view's default.
    int defRowHeight() const { return m_defRowHeight; }
    void setDefRowHeight(int twips) { m_defRowHeight = twips; }

    // The current row; -1 while the grid has no row below its header.
    int Row() const { return m_row; }
    void setRow(int row);
    // Back colour of the current row's cells.
    std::optional<std::uint32_t> CellBackColor() const { return rowBackColour(m_row); }
    void setCellBackColor(std::uint32_t colour) { setRowBackColour(m_row, colour); }

    bool Redraw() const { return m_redraw; }

    // Takes another grid's layout: kind, columns, fixed rows and columns,
    // fonts, widths (and the column query's answers), alignments, the
    // header rows with their texts and joins. Data rows are dropped.
    void copyLayout(const GridSheet& from);
    void copyLayout(const LedgerSheet& from);
    // Appends count rows of another ledger grid from first on, as kept.
    void appendRows(const LedgerSheet& from, int first, int count);

    // Bytes the row texts take (for the memory bench).
    std::size_t packedBytes() const;

    // What engines write to.
    void reset(int rows, int fixedRows, int fixedCols) override;
    void addRow(const QString& cells, std::optional<std::uint32_t> backColour = std::nullopt) override
    {
        addItem(cells, backColour);
    }
    int rowCount() const override { return rows(); }
    QString cellText(int row, int col) const override { return text(row, col); }
    void setRedraw(bool on) override;
    void setColumnCount(int cols) override { setCols(cols); }
    int columnCount() const override { return cols(); }
    void setCellText(int row, int col, const QString& t) override { setText(row, col, t); }
    void joinHeaderCells(int row1, int col1, int row2, int col2, bool join) override
    {
        joinCells(row1, col1, row2, col2, join);
    }
    void setColumnLayout(int col, int widthTwips, int alignment) override;
    void setGridFonts(const QString& headName, double headSize, const QString& rowName, double rowSize,
                      int rowHeightTwips) override;
    void setCurrentRow(int row) override { setRow(row); }

signals:
    void redrawChanged(bool on);
    void currentRowChanged(int row);

protected:
    void storeText(int row, int col, const QString& text) override;

private:
    struct RowRef {
        std::uint32_t chunk = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        std::uint32_t colour = 0;  // 0xRRGGBB | kHasColour, or 0
    };
    static constexpr std::uint32_t kHasColour = 0x1000000;

    QByteArrayView bytes(int row) const;
    RowRef place(QByteArrayView text);
    void rewrite(int row, const QByteArray& text);
    void dropStorage();
    // A change to rows the views already know of.
    void changedShown();
    void fixCurrentRow();

    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::vector<std::uint32_t> m_chunkCapacity;
    std::uint32_t m_lastUsed = 0;
    std::vector<RowRef> m_rows;
    // Rows the views know of, and whether known rows changed while Redraw
    // was off.
    int m_shownRows = 0;
    bool m_shownChanged = false;
    bool m_redraw = true;
    int m_row = -1;
    QString m_headFontName = QStringLiteral("宋体");
    double m_headFontSize = 9;
    bool m_headFontBold = false;
    int m_defRowHeight = -1;
};

}  // namespace arap
