#include "shell/windows/ListBatch.h"

#include "platform/suite/ColSet.h"
#include "platform/ui/VouchList.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"

#include <QAction>
#include <QKeyEvent>

namespace arap {

void RunListBatch(QWidget* owner, VouchList& grid, const ListBatch& batch, bool& busy, std::unique_ptr<frmNoImport>& failures)
{
    Globals& g = globals();
    TaskClaim claim = TaskClaim::take(g.sysId + (batch.cancel ? QStringLiteral("050102") : QStringLiteral("050101")));
    if (!claim.held()) return;
    VouchListModel& m = grid.model();
    ShowWait(batch.cancel ? QStringLiteral("正在弃审单据，请稍侯...") : QStringLiteral("正在审核单据，请稍侯..."), true, true, true,
             QStringLiteral("提示"), owner);
    if (g.gWait) {
        g.gWait->setMax(m.Rows() - 1);
        g.gWait->setPosition(0);
    }
    busy = true;
    failures = std::make_unique<frmNoImport>(owner);
    int selected = 0;
    for (int row = 1; row < m.Rows(); ++row) {
        if (m.isTicked(row)) {
            ++selected;
            QString failure;
            if (batch.signRow(row, failure)) {
                m.setText(row, QStringLiteral("cCheckMan"), batch.cancel ? QString() : g.userName);
            } else {
                failures->iType = batch.cancel ? 2 : 1;
                failures->ZORVGrid1().addItem(failure);
            }
            m.setTicked(row, false);
        }
        if (batch.onRow) batch.onRow(row);
        if (g.gWait) g.gWait->setPosition(row);
    }
    busy = false;
    CloseWait();
    claim.release();
    if (selected == 0) {
        SysMsgBox(QStringLiteral("请选择单据。"), mb::Information);
        return;
    }
    frmRmtMsg counts(*failures, owner);
    counts.iType = batch.cancel ? 2 : 1;
    counts.g_iSelectedCount = selected;
    counts.Show();
}

bool PressListKey(QKeyEvent* event, const QHash<QString, QAction*>& buttons, const std::function<void(const QString& key)>& click)
{
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        const QAction* filter = buttons.value(QStringLiteral("filter"));
        if (filter && filter->isEnabled() && filter->isVisible()) click(QStringLiteral("Filter"));
        event->accept();
        return true;
    }
    return PressCardKey(event, buttons, click);
}

void KeepChangedWidths(VouchList& grid, ColSet& colSet)
{
    QList<ColItem> layout = colSet.Cols().items();
    if (!grid.widthsChanged(layout)) return;
    if (SysMsgBox(QStringLiteral("是否保存列宽设置?"), mb::YesNo | mb::Question) != mb::IdYes) return;
    grid.takeWidths(layout);
    for (const ColItem& c : layout)
        if (ColItem* item = colSet.Cols().Item(c.FieldName)) item->Width = c.Width;
    colSet.SaveWidths();
}

}  // namespace arap
