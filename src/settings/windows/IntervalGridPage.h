#pragma once
// A grid page of the settings window that keeps an interval list: the
// aging intervals ("账龄区间设置", SuperGrid4), the alarm levels
// ("报警级别设置", SuperGrid5) and the rate grid of the bad-debt page
// (SuperGrid6). The page turns the grid's events into the list's steps
// (settings/IntervalList.h), shows what they tell, puts the cursor where
// they say and writes every accepted change at once. A write that fails
// is shown and the page reads its table again.
#include "settings/IntervalList.h"

#include <QObject>
#include <functional>

namespace arap {

class SuperGrid;

class IntervalGridPage : public QObject {
    Q_OBJECT
public:
    IntervalGridPage(IntervalKind kind, SuperGrid& grid, QObject* parent = nullptr);

    // The window's parts the page works on: add and delete (the tool bar's
    // and the main window's items), the tool-bar control's refresh and the
    // pending-edit flag.
    std::function<void(bool)> setAddDelete;
    std::function<void()> refreshBar;
    bool* pendingEditValid = nullptr;

    // Columns and the side's list from its table; the cursor on line 1,
    // column 2. Always true: an empty table is the single line.
    bool Load();
    // Shows the lines (the columns defined first).
    void Show(const IntervalLines& lines);
    IntervalLines lines() const;

    void Add();
    void Delete();

    // Read only: no cell is edited, add and delete do nothing.
    void setLocked(bool locked);
    bool locked() const { return m_locked; }
    bool rateError() const { return m_rateError; }

private:
    void defineColumns();
    void writeLines(const IntervalLines& lines);
    IntervalList list() const;
    void apply(IntervalList& list, const IntervalOutcome& o, bool moveCursor);
    void moveTo(int row, int col);
    void save(const IntervalList& list);
    void onValidateCell(const QString& text, bool& cancel, int row, int col);
    void onValidateRow(bool& cancel, int row, int& col);
    void onSelectionChanged();
    void onEditState(bool editing);

    IntervalKind m_kind;
    SuperGrid& m_grid;
    bool m_busy = false;
    bool m_locked = false;
    bool m_rateError = false;
};

}  // namespace arap
