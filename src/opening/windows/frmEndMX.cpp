/*
 * Lists the documents behind one month-end check in a read-only grid. Start must come first: it
 * stores the month, notes whether contracts are in use and fills the combo without loading
 * anything. From then on each change of the combo is translated into a kind, and LoadEndDetail
 * refills the grid for that kind and the stored month.
 */
#include "opening/windows/frmEndMX.h"

#include "opening/windows/MonthEndKit.h"
#include "platform/suite/SysInfo.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Startup.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arap {

using monthend::cellText;
using monthend::kHelpAp;
using monthend::kHelpAr;
using monthend::px;
using monthend::readOnlyTable;

frmEndMX::frmEndMX(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEndMX"));
    setWindowTitle(QStringLiteral("月末处理详细"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(px(7245), px(4455));
    lblType = new QLabel(QStringLiteral("处理类型"), this);
    cmbType = new QComboBox(this);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    cmbType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    SuperGrid1 = readOnlyTable(this, {QStringLiteral("单据类型"), QStringLiteral("单据编号"), QStringLiteral("日    期"),
                                      QStringLiteral("客户名称"), QStringLiteral("余    额")});
    SuperGrid1->setObjectName(QStringLiteral("SuperGrid1"));
    SuperGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    SuperGrid1->horizontalHeader()->setStretchLastSection(false);
    // The balance column is filled with the others but kept out of view.
    SuperGrid1->setColumnHidden(4, true);

    auto* top = new QHBoxLayout;
    top->addWidget(lblType);
    top->addWidget(cmbType);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(SuperGrid1, 1);

    // Which kind an entry stands for depends on whether contracts are in use. An entry without a
    // kind, such as index -1, leaves the grid untouched.
    connect(cmbType, &QComboBox::currentIndexChanged, this, [this](int entry) {
        if (const auto kind = DetailKindOfEntry(m_withContracts, entry)) LoadEndDetail(*kind);
    });
}

void frmEndMX::Start(int m)
{
    Globals& g = globals();
    const bool ap = g.side() == Side::AP;
    setWindowIcon(ModuleIcon(g.sysId));
    setProperty("HelpContextID", ap ? kHelpAp : kHelpAr);
    m_month = m;
    if (ap) SuperGrid1->horizontalHeaderItem(3)->setText(QStringLiteral("供应商名称"));
    const std::shared_ptr<SysInfo> info = sessionSysInfo(g);
    // Missing system information counts as no contracts.
    m_withContracts = info && UsesContracts(*info);
    Guarded(QStringLiteral("月末处理详细"), [&] {
        // Adding items to an empty combo selects the first one, which would start a load nobody
        // asked for; the blocker keeps that signal back.
        const QSignalBlocker quiet(cmbType);
        cmbType->clear();
        cmbType->addItems(DetailEntries(CurrentSession()));
        // With no selection, a later choice of entry 0 still counts as a change and loads its
        // list.
        cmbType->setCurrentIndex(-1);
    });
}

void frmEndMX::LoadEndDetail(EndKind kind)
{
    // Emptied before reading, so a failed query leaves no rows of the previous kind under the new
    // choice.
    SuperGrid1->setRowCount(0);
    Guarded(QStringLiteral("月末处理详细"), [&] {
        // The qualifier is needed because the member function of the same name hides the free one.
        const QList<EndDetailRow> rows = arap::LoadEndDetail(CurrentSession(), m_month, kind);
        SuperGrid1->setUpdatesEnabled(false);
        SuperGrid1->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            const EndDetailRow& d = rows.at(r);
            // Counts the columns across the values, so their order must match the headers: the
            // type name goes to 0 and the balance to 4.
            int c = 0;
            for (const QString& v : {d.typeName, d.number, d.date, d.partner, d.balance})
                SuperGrid1->setItem(r, c++, new QTableWidgetItem(v));
        }
        SuperGrid1->setUpdatesEnabled(true);
    });
    SuperGrid1->resizeColumnsToContents();
    SuperGrid1->setColumnHidden(4, true);
}

QString frmEndMX::text(int r, int col) const { return cellText(SuperGrid1, r, col); }

int frmEndMX::rows() const { return SuperGrid1->rowCount(); }

}  // namespace arap
