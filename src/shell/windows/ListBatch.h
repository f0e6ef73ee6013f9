#pragma once
// What the processing lists do around a batch audit or cancel audit of
// their ticked rows, and when they unload: the claim, the wait window, the
// busy flag, the failure and count windows, and the column widths kept.
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QWidget;

namespace arap {

class ColSet;
class VouchList;
class frmNoImport;

struct ListBatch {
    bool cancel = false;
    // Audits (or cancels) one ticked row; false with the failure list's
    // row (TAB-separated cells) in failure.
    std::function<bool(int row, QString& failure)> signRow;
    // Called for every data row as the batch passes it (tests).
    std::function<void(int row)> onRow;
};

// Claims side + "050101" (audit) or "050102" (cancel; a refusal is shown
// and nothing runs), shows the wait window with the row count, sets busy
// while the rows run, gives each done row the operator as checker (none
// on a cancel), lists each failure of kind 1 or 2 in a new failure list,
// unticks every row it ran, releases the claim and shows the count window,
// or "请选择单据。" when no row was ticked.
void RunListBatch(QWidget* owner, VouchList& grid, const ListBatch& batch, bool& busy,
                  std::unique_ptr<frmNoImport>& failures);

// A key press on a list window: F3 presses "Filter", the card keys
// (Ctrl+P, Ctrl+F3 ...) their buttons, each only while enabled and shown.
// True when the press was such a key (the event is then accepted).
bool PressListKey(QKeyEvent* event, const QHash<QString, QAction*>& buttons,
                  const std::function<void(const QString& key)>& click);

// When a shown column's width changed, asks "是否保存列宽设置?" and keeps
// the widths on Yes.
void KeepChangedWidths(VouchList& grid, ColSet& colSet);

}  // namespace arap
