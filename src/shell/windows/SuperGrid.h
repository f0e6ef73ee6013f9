#pragma once
// The editable grid of the settings pages. SuperGrid keeps the cells in a
// GridSheet (so PrintGridRt prints the grid as it is shown), the current
// cell and the edit in progress, and asks its page through signals before
// it takes a cell or lets the current row go; it works without a view, as
// the tests drive it. SuperGridView shows it and turns mouse and keys into
// the grid's actions.
//
// The check signals carry their answer by reference: connect them directly.
#include "shell/GridSheet.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTableView>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace arap {

class SuperGrid : public QObject {
    Q_OBJECT
public:
    // Shown: a column that only shows (an account's name beside its code),
    // never edited and passed over by the keys.
    enum class ColKind { Plain, Reference, List, Shown };

    explicit SuperGrid(QObject* parent = nullptr);

    GridSheet& sheet() { return m_sheet; }
    const GridSheet& sheet() const { return m_sheet; }

    int Rows() const { return m_sheet.rows(); }
    void setRows(int n);
    int Cols() const { return m_sheet.cols(); }
    void setCols(int n);
    // Twips; 0 hides the column.
    int colwidth(int col) const { return m_sheet.colWidth(col); }
    void setColwidth(int col, int twips);
    QString TextMatrix(int row, int col) const { return m_sheet.text(row, col); }
    void setTextMatrix(int row, int col, const QString& text) { m_sheet.setText(row, col, text); }

    int Row() const { return m_row; }
    int Col() const { return m_col; }
    // Moves the current cell. The edit in progress is ended first and a
    // refused one keeps the grid where it is; leaving the row raises the
    // row check, whose refusal keeps the row (on the column it hands back).
    // True when the grid now stands on the cell.
    bool setCurrentCell(int row, int col);

    // The read-only switch of the current cell.
    bool cellReadOnly() const { return isReadOnly(m_row, m_col); }
    void setCellReadOnly(bool readOnly);
    void setReadOnly(int row, int col, bool readOnly);
    bool isReadOnly(int row, int col) const;

    // Longest text a column takes (0: any).
    int colMaxLength(int col) const { return m_maxLength.value(col, 0); }
    void setColMaxLength(int col, int length) { m_maxLength.insert(col, length); }
    ColKind colKind(int col) const { return m_kinds.value(col, ColKind::Plain); }
    void setColKind(int col, ColKind kind) { m_kinds.insert(col, kind); }

    // The order the view shows the columns in, by column number; the
    // columns keep their numbers, so the pages read and write the same
    // cells. Empty (or not a whole order) shows them by number.
    void setColOrder(const QList<int>& order);
    QList<int> colOrder() const;

    bool editing() const { return m_editing; }
    QString editText() const { return m_editText; }
    // Opens the current cell for editing with its text; false on a header
    // row or a read-only cell.
    bool StartEdit();
    // Typing into the open cell (cut to the column's length).
    void setEditText(const QString& text);
    // Commits the edit in progress: the cell check runs once, and a refusal
    // keeps the edit open on its cell with the cell's old text. True when
    // the text was taken or nothing was being edited.
    bool EndEdit();
    // Drops the edit in progress; the cell keeps its text.
    void CancelEdit();

    // Redraw off holds the view's repaints back (many cells change at once).
    bool redraw() const { return m_redraw; }
    void setRedraw(bool on);
    // Asks the view to take the focus.
    void SetFocus() { emit focusRequested(); }

    // The keys the pages send: Enter and Tab commit and move right (to the
    // next row after the last column; not when the page's check of the
    // commit placed the cursor itself), Left moves left outside an edit,
    // Esc drops the edit. Right and left follow the shown order and pass
    // over hidden and shown-only columns.
    void keyAction(int key);
    // The next column the keys stop on from col in the shown order (step 1
    // right, -1 left); -1 when there is none.
    int nextCol(int col, int step) const;
    // The reference button of the current cell: the page gets the text and
    // may replace it; the edit stays open with the new text.
    void clickButton();
    // The drop-down list of the current cell as the page fills it.
    QStringList requestList();

signals:
    void currentCellChanged(int row, int col);
    // True when an edit starts, false when it ends.
    void editStateChanged(bool editing);
    void validateCell(const QString& text, bool& cancel, int row, int col);
    void cellCommitted(int row, int col);
    // The current row is about to be left; col is the current column and
    // the column to stay on when cancelled.
    void validateRow(bool& cancel, int row, int& col);
    void selectionChanged();
    void referButton(QString& text, int row, int col);
    void listRequest(int row, int col, QStringList& list);
    void focusRequested();
    void redrawChanged(bool on);

private:
    void moveNext();
    bool visibleCol(int col) const { return m_sheet.colWidth(col) != 0; }
    // A column the keys stop on.
    bool stopCol(int col) const { return visibleCol(col) && colKind(col) != ColKind::Shown; }

    GridSheet m_sheet;
    int m_row = 1;
    int m_col = 0;
    bool m_editing = false;
    QString m_editText;
    bool m_redraw = true;
    QHash<int, int> m_maxLength;
    QHash<int, ColKind> m_kinds;
    QHash<quint64, bool> m_readOnly;
    QList<int> m_order;
};

// The view of a SuperGrid: cells through the sheet, an editor laid over the
// current cell while it is edited (a box, with a button for reference
// columns, or a drop-down list).
class SuperGridView : public QTableView {
    Q_OBJECT
public:
    explicit SuperGridView(QWidget* parent = nullptr);
    SuperGrid& grid() { return *m_grid; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void followCurrent();
    void showEditor(bool editing);
    void placeEditor();
    void applyWidths();

    // A child, so the cells outlive the view's own teardown.
    SuperGrid* m_grid;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
    QComboBox* m_list = nullptr;
};

}  // namespace arap
