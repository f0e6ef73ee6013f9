/*
 * Shows the columns of one report definition in a grid and writes the edited grid back. Load finds
 * the definition, keeps it in m_def and lets fillGrid build one row per field in list order. Move
 * swaps rows, and Save reads the rows from top to bottom, so the row order is the column order
 * that gets stored. The name in column 0 ties a row to its field in m_def. A successful Load has
 * to come first, since Save returns false without a connection or while m_def.id is 0.
 */
#include "platform/reportmgr/windows/ZbglFormatEditor.h"

#include "platform/db/Db.h"
#include "platform/modal/ExecModal.h"
#include "platform/reportmgr/windows/ZbglKit.h"
#include "platform/session/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace arap {

ZbglFormatEditor::ZbglFormatEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZbglFormatEditor"));
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("栏目"), QStringLiteral("标题"), QStringLiteral("宽度"), QStringLiteral("显示"), QStringLiteral("分组")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* up = new QPushButton(QStringLiteral("上移"), this);
    auto* down = new QPushButton(QStringLiteral("下移"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("保存"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto* side = new QVBoxLayout;
    side->addWidget(up);
    side->addWidget(down);
    side->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    connect(up, &QPushButton::clicked, this, [this] { Move(m_grid->currentRow(), -1); });
    connect(down, &QPushButton::clicked, this, [this] { Move(m_grid->currentRow(), 1); });
    // The dialog closes only after a successful Save. After a bad width or a database error it
    // stays open with the edits still in the grid.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Save()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(640, 480);
}

bool ZbglFormatEditor::Load(const Session& s, const QString& reportName, const QString& sysId,
                            const QString& operatorName)
{
    Q_UNUSED(operatorName);
    m_s = s;
    std::optional<RptDefinition> def;
    try {
        // Without a connection def stays empty, and the call ends in the same message as an
        // unknown report name.
        if (s.db) def = rptdefs::Find(*s.db, sysId, reportName);
    } catch (const std::exception& e) {
        tell(s, reason(e), mb::Critical);
        return false;
    }
    if (!def) {
        tell(s, QStringLiteral("报表[%1]不存在。").arg(reportName));
        return false;
    }
    m_def = *def;
    setWindowTitle(QStringLiteral("报表格式 - ") + m_def.name);
    fillGrid();
    return true;
}

bool ZbglFormatEditor::Edit(const Session& s, const QString& reportName, const QString& sysId,
                            const QString& operatorName)
{
    if (!Load(s, reportName, sysId, operatorName)) return false;
    return ExecModal(*this) == QDialog::Accepted;
}

void ZbglFormatEditor::fillGrid()
{
    m_grid->setRowCount(int(m_def.fields.size()));
    for (int r = 0; r < m_def.fields.size(); ++r) {
        const RptFieldDef& f = m_def.fields.at(r);
        auto* name = new QTableWidgetItem(f.name);
        // The name is read-only because Save finds the loaded field by it; a changed name would
        // match nothing and lose the field's other attributes.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(r, 0, name);
        m_grid->setItem(r, 1, new QTableWidgetItem(f.caption));
        m_grid->setItem(r, 2, new QTableWidgetItem(QString::number(f.width)));
        // Columns 3 and 4 are check boxes without editable text. The group box is checked for a
        // tpyGroup of 2, and Save turns a checked box back into 2 and an unchecked one into 0.
        for (int c : {3, 4}) {
            auto* check = new QTableWidgetItem;
            check->setFlags((check->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
            check->setCheckState((c == 3 ? f.visible : f.tpyGroup == 2) ? Qt::Checked : Qt::Unchecked);
            m_grid->setItem(r, c, check);
        }
    }
    m_grid->resizeColumnsToContents();
}

void ZbglFormatEditor::Move(int row, int by)
{
    const int to = row + by;
    // The row is -1 when the grid has no current cell, and moving that down gives to = 0, so row
    // and to are both checked. In a grid of 5 rows, row 4 moved by 1 gives to = 5 and nothing
    // happens.
    if (row < 0 || to < 0 || row >= m_grid->rowCount() || to >= m_grid->rowCount()) return;
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        // takeItem hands over the item without deleting it, so text, flags and check state move
        // along. Both items must be out before either is set, because setItem deletes the item it
        // replaces.
        QTableWidgetItem* a = m_grid->takeItem(row, c);
        QTableWidgetItem* b = m_grid->takeItem(to, c);
        m_grid->setItem(row, c, b);
        m_grid->setItem(to, c, a);
    }
    // The current cell follows the moved row, so clicking the button again moves the same column
    // on.
    m_grid->setCurrentCell(to, 0);
}

bool ZbglFormatEditor::Save()
{
    if (!m_s.db || m_def.id == 0) return false;
    QList<RptFieldDef> fields;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        RptFieldDef f;
        f.name = m_grid->item(r, 0)->text();
        // Starting from the loaded field keeps the attributes the grid does not show; the lines
        // below overwrite only caption, width, visible and tpyGroup.
        for (const RptFieldDef& was : m_def.fields)
            if (was.name == f.name) f = was;
        f.caption = m_grid->item(r, 1)->text();
        bool ok = false;
        const int width = m_grid->item(r, 2)->text().trimmed().toInt(&ok);
        // toInt clears ok for empty text or "12.5"; " 80 " passes as 80 after trimming. The lowest
        // width taken is -1, so -2 is refused with the same message. Nothing has been written at
        // this point, as the rows are only collected in fields.
        if (!ok || width < -1) {
            tell(m_s, QStringLiteral("栏目[%1]的宽度必须是整数。").arg(f.name));
            return false;
        }
        f.width = width;
        f.visible = m_grid->item(r, 3)->checkState() == Qt::Checked;
        f.tpyGroup = m_grid->item(r, 4)->checkState() == Qt::Checked ? 2 : 0;
        fields.append(f);
    }
    try {
        rptdefs::SaveFields(*m_s.db, m_def.id, fields);
    } catch (const std::exception& e) {
        tell(m_s, QStringLiteral("保存格式出现异常，原因为[") + reason(e) + u']', mb::Critical);
        return false;
    }
    // m_def takes the new list only after the write succeeded, so a later Save starts from what
    // was stored.
    m_def.fields = fields;
    return true;
}

}  // namespace arap
