#pragma once
// The list control every list window shows its rows in: columns from a
// column layout, rows bound from record sets (replacing or appending), the
// tick column "SelCol", a totals row of the summed columns, display formats
// per column, a locate bar, a paging strip for paged lists, and printing
// through the print layer.
//
// Rows are counted as the list windows count them: row 0 is the header,
// the data rows are 1 … Rows() − 1, and the totals row comes last, at
// TotalsRow() == Rows(), so a loop over 1 … Rows() − 1 never meets it.
// Fields are found by name without regard to case. Widths are in twips,
// 15 to a pixel.
//
// A list of a condition reads its rows on demand (bindFeed): the first
// window of rows by the list's order, more as the view scrolls to the end
// (Qt's fetch-more) or a whole-list action needs them; its totals row is
// the aggregate of the condition, so Rows() counts the rows read so far.
//
// Editing is off unless the owner switches it on: then a cell is editable
// when its column has an editor and the owner has not locked the cell, and
// every edit, typed or made through editCell, passes the owner's check
// before the model takes it.
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "platform/db/RowFeed.h"
#include "platform/suite/ColSet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace arap {

class FrozenColumns;
class ListGrid;

namespace print {
class PrintControl;
}

class VouchListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static inline const QString kSelCol = QStringLiteral("SelCol");
    static constexpr int kTwipsPerPixel = 15;

    // Ticking: any number of rows, or one at a time (pickers).
    enum class TickMode { Many, One };

    // The editor of a column. A number takes digits, '-', ',' and '.' (at
    // most kNumberLength of them) and shows its cells with its decimals and
    // grouping unless the column has a format; the others take at most
    // maxBytes bytes as LenByte counts them (0: no limit).
    enum class EditorKind { None, Number, Text, DropDown, Reference };
    struct ColumnEditor {
        EditorKind kind = EditorKind::None;
        int decimals = 2;
        bool grouped = true;
        int maxBytes = 0;
        QStringList items;  // the drop-down's list

        static ColumnEditor number(int decimals, bool grouped = true);
        static ColumnEditor text(int maxBytes);
        static ColumnEditor dropDown(const QStringList& items, int maxBytes = 0);
        static ColumnEditor reference(int maxBytes = 0);
    };
    static constexpr int kNumberLength = 30;
    // The owner's check of a cell being left after an edit: false refuses
    // (the model stays as it was), true lets the model take the text as the
    // check left it. The check may write other cells meanwhile.
    using CellCheck = std::function<bool(int row, const QString& field, QString& text)>;
    // How sortRows compares a column.
    enum class SortAs { Text, Number, Date };

    explicit VouchListModel(QObject* parent = nullptr);

    // The columns of a layout, in grid position order; the tick column is
    // put first when the layout has none.
    void setColumns(const QList<ColItem>& layout);
    const QList<ColItem>& columns() const { return m_cols; }
    int columnOf(const QString& field) const;  // -1 when absent
    // Amount columns: their cells are Money units, summed exactly.
    void setMoneyFields(const QStringList& fields);
    // Foreign amount columns and the currency column naming their
    // currency: while the list's rows (the whole condition when read on
    // demand) are in more than one currency, the totals row leaves these
    // cells empty, since a sum over unlike currencies means nothing; the
    // local amounts are summed whatever the currencies.
    void setForeignMoneyFields(const QStringList& fields, const QString& currencyField);
    bool mixedCurrencies() const;
    // A display format: dates "yyyy-mm-dd", numbers "#,##0.00" or
    // "0.00000000" (grouping when the format has a ',', decimals as after
    // its '.'). Empty shows the value as it is.
    void setColFormat(const QString& field, const QString& format);
    QString colFormat(const QString& field) const;
    // Cells whose shown text is a zero ("0", "0.00", ".000" …, up to six
    // decimals) are shown empty, the totals row's too; values stay.
    void setBlankZeros(bool on);
    static bool isZeroText(const QString& text);

    bool appendMode() const { return m_append; }
    void setAppendMode(bool append) { m_append = append; }
    // Binds the rows of the record set by field name; columns the record
    // set lacks stay empty. Replaces the rows unless in append mode.
    void bind(const RecordSet& rows);
    void clear();

    // --- rows read on demand
    static constexpr int kWindowRows = 200;
    // Binds the first window of the feed's rows (replacing the rows) and
    // the count and sums of its condition for the totals row. Throws
    // Error when a statement fails; the list then stays as it was.
    void bindFeed(const RowFeed& feed, int windowRows = kWindowRows);
    bool onDemand() const { return m_feed.has_value(); }
    // The rows of the condition, read or not (the loaded rows when bound
    // from a record set).
    qint64 conditionRows() const;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    // Reads every row of the condition not read yet.
    void fetchAll();
    // After writes that took loaded rows out of the condition (an audit
    // under a state condition, a deletion): counts the condition again
    // so the next window starts right after the rows read.
    void recount();
    // Whether "全选" stands for the whole condition: rows read later come
    // ticked, and whole-list actions read the rest first.
    bool allTicked() const { return m_tickAll; }

    // --- rows as the list windows count them
    int Rows() const { return int(m_rows.size()) + 1; }
    int TotalsRow() const { return Rows(); }
    bool isDataRow(int row) const { return row >= 1 && row < Rows(); }
    // The stored value and its text; empty outside the data rows, except
    // that the totals row answers its sums.
    QVariant value(int row, const QString& field) const;
    QString text(int row, const QString& field) const;
    // The text as shown (formatted).
    QString displayText(int row, const QString& field) const;
    // Writes a data row's cell (the totals follow); false outside.
    bool setText(int row, const QString& field, const QString& text);
    bool removeDataRow(int row);

    // --- ticks
    TickMode tickMode() const { return m_tickMode; }
    void setTickMode(TickMode mode);
    bool isTicked(int row) const;
    void setTicked(int row, bool on);
    void tickAll();
    void clearTicks();
    QList<int> tickedRows() const;

    // --- editing
    bool editMode() const { return m_editMode; }
    void setEditMode(bool on);
    void setColumnEditor(const QString& field, const ColumnEditor& editor);
    ColumnEditor columnEditor(const QString& field) const;
    void setCellLocked(int row, const QString& field, bool locked);
    bool isCellLocked(int row, const QString& field) const;
    // In edit mode, a data row's cell with an editor that is not locked.
    bool isCellEditable(int row, const QString& field) const;
    void setCellCheck(CellCheck check) { m_check = std::move(check); }
    // The text colour of a list row (a QColor, or none for the list's own);
    // the owner answers it, so it follows the owner's rows.
    void setRowForeground(std::function<QVariant(int row)> colour) { m_rowForeground = std::move(colour); }
    // What the column's editor lets through of a text typed into it.
    QString entryText(const QString& field, const QString& text) const;
    static QString fitEntry(const ColumnEditor& editor, const QString& text);
    // An edit as the user makes it: the text as the editor takes it goes
    // through the check and, when accepted, into the cell. False when the
    // cell is not editable or the check refused; `held` then receives the
    // text as the check left it (what a refused editor keeps showing).
    bool editCell(int row, const QString& field, const QString& text, QString* held = nullptr);

    // Orders the data rows ascending by a column, stably: as shown text, as
    // numbers (amount columns as Money) or as dates; empty cells (and, for
    // numbers and dates, cells that are none) first. Ticks and locks go
    // with their rows; the totals row stays last.
    // A list read on demand is read again in that order instead (the
    // feed's order after it), descending when asked.
    void sortRows(const QString& field, SortAs as, bool descending = false);

    // The sum of a summed column over the data rows.
    Money moneySum(const QString& field) const;
    double numberSum(const QString& field) const;

    // The next data row after `after` (wrapping round) with a shown cell
    // holding the text, case ignored; 0 when none does.
    // Without wrapping, 0 when no row after `after` holds it.
    int locate(const QString& text, int after, bool wrap = true) const;

    // --- printing
    // The data document the print control prints: title, the shown
    // columns but the tick column, every data row, the totals row, the tail
    // (a 表尾 element as text) and the page footer.
    QString printData(const QString& title, const QString& tailXml) const;
    // A whole format document from a stored format (its root's content, or
    // a whole document); the shown columns' widths and alignments when
    // nothing is stored.
    QString printFormat(const QString& stored) const;

    // --- the model
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The list row of a model row (0-based model rows, the totals last).
    static int listRow(int modelRow) { return modelRow + 1; }

signals:
    void ticksChanged();
    void editModeChanged(bool on);
    // Rows read on demand were added: list rows first … last.
    void rowsFetched(int first, int last);
    // Reading more rows failed (the rows read stay).
    void fetchFailed(const QString& description);

private:
    bool isMoney(int col) const;
    bool isForeign(int col) const;
    const ColumnEditor* editorOf(int col) const;
    // Where the totals row says "合计".
    int firstShownColumn() const;
    QString formatted(int col, const QVariant& v) const;
    QString formattedValue(int col, const QVariant& v) const;
    void emitRowChanged(int row);
    void emitTotalsChanged();
    // The record set's rows in the columns' shape.
    QList<QVariantList> shaped(const RecordSet& rs) const;
    void readWindow(int limit);
    void loadFirst(const RowFeed& feed, const RecordSet& first);

    QList<ColItem> m_cols;
    QHash<QString, int> m_colIndex;  // lower-case field name -> column
    QHash<QString, QString> m_formats;  // lower-case field name -> format
    QStringList m_moneyFields;  // lower case
    QStringList m_foreignFields;  // lower case
    QString m_currencyField;
    QList<QVariantList> m_rows;
    QList<QSet<int>> m_locked;  // per data row, the locked columns
    std::function<QVariant(int row)> m_rowForeground;
    QHash<QString, ColumnEditor> m_editors;  // lower-case field name -> editor
    CellCheck m_check;
    bool m_editMode = false;
    bool m_append = false;
    bool m_blankZeros = false;
    TickMode m_tickMode = TickMode::Many;
    // Read on demand: the feed as bound, the one in use (sorted), where the
    // next window starts, whether the end was reached, the condition's
    // count and its sums per column (moved by edits and removals).
    std::optional<RowFeed> m_baseFeed;
    std::optional<RowFeed> m_feed;
    QStringList m_feedFields;
    qint64 m_nextOffset = 0;
    bool m_exhausted = true;
    qint64 m_conditionRows = 0;
    int m_windowRows = kWindowRows;
    QList<Money> m_feedMoney;
    QList<double> m_feedNumber;
    bool m_feedMixed = false;  // the condition holds several currencies
    bool m_tickAll = false;
};

// The view: the grid, the locate bar and the paging strip.
class VouchList : public QWidget {
    Q_OBJECT
public:
    explicit VouchList(QWidget* parent = nullptr);
    ~VouchList() override;

    VouchListModel& model() { return *m_model; }
    const VouchListModel& model() const { return *m_model; }
    QTableView* view() const;

    // Columns, widths (twips) and visibility of the layout.
    void setColumns(const QList<ColItem>& layout);
    // The first n columns (the tick column counts) stay in view while the
    // others scroll sideways; 0 keeps none.
    void setFixedCols(int n);
    int fixedCols() const;
    // The shown width of a column in twips (0 when hidden or absent).
    int colWidth(const QString& field) const;
    void setColWidth(const QString& field, int twips);

    // The close check of the list windows: whether a shown column's width
    // differs from the layout's by more than the threshold (twips).
    bool widthsChanged(const QList<ColItem>& layout, int threshold = 5) const;
    // The shown columns' widths into the layout (to be saved).
    void takeWidths(QList<ColItem>& layout) const;

    // The current row as the list counts it (0 when none). Moving while an
    // edit is pending ends the edit first and stays when it is refused.
    int currentRow() const;
    void setCurrentRow(int row);
    QString currentField() const;
    void setCurrentCell(int row, const QString& field);

    // --- editing (the model's edit mode)
    // Whether a cell's editor is open.
    bool isEditing() const;
    // Ends a pending edit through the model's check: true when there was
    // none or it was accepted; false keeps the editor open.
    bool endEdit();
    // Makes the cell current and opens its editor; false when it is not
    // editable or a pending edit was refused.
    bool openEditor(int row, const QString& field);
    // The open editor's text (a reference's choice goes there); false when
    // no editor is open.
    bool setEditorText(const QString& text);
    QWidget* editor() const;

    // --- the locate bar
    bool locateBarVisible() const;
    void setLocateBarVisible(bool on);
    void toggleLocateBar() { setLocateBarVisible(!locateBarVisible()); }
    // Moves to the next row holding the text; false when none does.
    bool locateNext(const QString& text);

    // --- the paging strip
    void setPaged(bool paged);
    bool isPaged() const;
    // Page n of m (1-based) and the page size shown.
    void setPageInfo(int page, int pageCount, int pageSize);
    int page() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    QString pageText() const;
    // What the strip's buttons do, as the user presses them.
    void firstPage() { requestPage(1); }
    void previousPage() { requestPage(m_page - 1); }
    void nextPage() { requestPage(m_page + 1); }
    void lastPage() { requestPage(m_pageCount); }
    // "转到页" with "确定" (or Enter in either box): the typed page, held
    // to 1 … pageCount, or page 1 when so set; a valid typed page size
    // goes with it.
    void goToTypedPage();
    // Where a typed page beyond the count (or no number) goes.
    enum class BeyondPage { Hold, First };
    void setBeyondPage(BeyondPage beyond) { m_beyond = beyond; }
    QLineEdit* goToBox() const { return m_goTo; }
    QLineEdit* pageSizeBox() const { return m_pageSize; }
    int pageSize() const { return m_pageSizeValue; }
    // The box checks, run when a box is left: a refused box keeps the
    // focus. "转到页" is refused (red) for 0 or less, or a text that is no
    // number or beyond the count; the page size for an empty text, no
    // number, 0 or less, or 2147483647 and more. A valid new page size is
    // taken and reported (pageSizeEntered).
    bool checkGoToBox();
    bool checkPageSizeBox();
    static bool validPageSize(const QString& text, int* size = nullptr);

    // --- printing: the stored format (its root's content, "" for the
    // default), the footer (BuildPrnTail) and the title.
    void setPrintFormat(const QString& stored) { m_storedFormat = stored; }
    QString printFormatText() const { return m_storedFormat; }
    void setPrintTail(const QString& tailXml) { m_tail = tailXml; }
    void setTitle(const QString& title) { m_title = title; }
    void print();
    void preview();
    // Asks for a file; 0 written, 1002 cancelled, -1 failed.
    int output();
    print::PrintControl& printControl();

signals:
    void rowDoubleClicked(int row, const QString& field);
    // A double-click or Space on a data row while no cell is being edited.
    void cellActivated(int row, const QString& field);
    void headerClicked(const QString& field);
    // The button of a reference cell, or F2 in it (its editor opens).
    void referenceClicked(int row, const QString& field);
    void dropDownChosen(int row, const QString& field, const QString& item);
    void rowSelected(int row);
    // The changed print format as it is stored (both halves joined).
    void printFormatChanged(const QString& format);
    void pageRequested(int page, int pageSize);
    void pageSizeEntered(int pageSize);

private:
    bool preparePrint();
    void requestPage(int page);
    void applyColumnLayout();
    // Widens the figure columns (right-aligned) to their widest text.
    void fitFigures();

    VouchListModel* m_model;
    ListGrid* m_view;
    FrozenColumns* m_frozen = nullptr;
    QWidget* m_locateBar;
    QLineEdit* m_locateText;
    QWidget* m_pageStrip;
    QLabel* m_pageLabel;
    QLineEdit* m_pageSize;
    QLineEdit* m_goTo;
    QList<QPushButton*> m_pageButtons;  // 确定, 首页, 上一页, 下一页, 末页
    print::PrintControl* m_print = nullptr;
    QString m_storedFormat;
    QString m_tail;
    QString m_title;
    int m_page = 1;
    int m_pageCount = 1;
    int m_pageSizeValue = 100;
    BeyondPage m_beyond = BeyondPage::Hold;
    QHash<int, int> m_fitted;  // column -> pixels the figures asked for
};

}  // namespace arap
