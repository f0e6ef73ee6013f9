/*
 * Shows the result rows of a batch in a grid whose caption and columns depend on iType. A caller
 * sets iType, fetches the grid through ZORVGrid1, which loads the headings on first access, adds
 * its rows and calls Show. Closing by button, Esc or the title bar ends in finishClose, which
 * either keeps the rows for another showing or unloads them. After an unload the kind is 0 again
 * and the next access loads afresh.
 */
#include "shell/windows/frmNoImport.h"

#include "platform/print/PrintControl.h"
#include "platform/modal/ExecModal.h"
#include "platform/ui/FrozenColumns.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/frmRmtMsg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace arap {

namespace {

struct Column {
    QString heading;
    int width;  // twips; -1 the grid's default
    int align;
};

// Without a session this is false, so the partner columns read as customers.
bool payables() { return hasGlobals() && globals().side() == Side::AP; }

// An unknown kind gives no columns, which Form_Load turns into a grid without even a heading row.
// Alignment 1 is used for rates and amounts, 0 for the rest.
QList<Column> columnsOf(int kind)
{
    const QString partner = payables() ? QStringLiteral("供应商") : QStringLiteral("客户");
    switch (kind) {
    case 0:
        return {{QStringLiteral("导入不成功原因"), 2000, 0}, {QStringLiteral("单据类型"), 1000, 0},
                {QStringLiteral("单据编号"), 1200, 0},      {QStringLiteral("单据日期"), 1000, 0},
                {partner, 1600, 0},                        {QStringLiteral("结算方式"), 1000, 0},
                {QStringLiteral("科目"), 1200, 0},          {QStringLiteral("币种"), 800, 0},
                {QStringLiteral("汇率"), 1200, 1},          {QStringLiteral("原币金额"), 1400, 1},
                {QStringLiteral("本币金额"), 1400, 1},      {QStringLiteral("银行账号"), 1600, 0},
                {QStringLiteral("票据号"), 1600, 0},        {QStringLiteral("项目"), 800, 0},
                {QStringLiteral("部门"), 1000, 0},          {QStringLiteral("业务员"), 800, 0},
                {QStringLiteral("制单人"), 800, 0},         {QStringLiteral("备注"), 1000, 0}};
    case 1:
        return {{QStringLiteral("单据类型"), 1500, 0}, {QStringLiteral("单据编号"), 1200, 0},
                {QStringLiteral("审核不成功原因"), 5000, 0}};
    case 2:
        return {{QStringLiteral("单据类型"), 1500, 0}, {QStringLiteral("单据编号"), 1200, 0},
                {QStringLiteral("弃审不成功原因"), 5000, 0}};
    case 3:
        return {{QStringLiteral("单位编码"), 1500, 0}, {QStringLiteral("单位名称"), 1200, 0},
                {QStringLiteral("转账成功金额或转账不成功原因"), 5000, 0}};
    case 4:
        return {{QString(), 400, 0},
                {QStringLiteral("单据类型"), -1, 0},
                {QStringLiteral("单据编号"), 2000, 0},
                {partner + QStringLiteral("编号"), 1200, 0},
                {partner + QStringLiteral("名称"), 3200, 0},
                {QStringLiteral("币种"), 800, 0},
                {QStringLiteral("汇率"), 1500, 1},  // eight decimals
                {QStringLiteral("原币金额"), 1600, 1},
                {QStringLiteral("本币金额"), 1600, 1}};
    default: return {};
    }
}

QString captionOf(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("导入不成功单据");
    case 1: return QStringLiteral("审核不成功单据");
    case 2: return QStringLiteral("弃审不成功单据");
    case 3: return QStringLiteral("转账信息");
    case 4: return QStringLiteral("单据审核报告");
    default: return QStringLiteral("导入未成功单据");
    }
}

}  // namespace

frmNoImport::frmNoImport(QWidget* parent) : QDialog(parent), m_view(new QTableView(this))
{
    setObjectName(QStringLiteral("frmNoImport"));
    setWindowTitle(QStringLiteral("导入未成功单据"));
    resize(760, 420);
    m_view->setObjectName(QStringLiteral("ZORVGrid1"));
    m_view->setModel(&m_grid);
    // The view's own header is hidden because the headings are row 0 of the grid itself.
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    // The print keeps its own font; the window shows the interface's.
    m_grid.setFont(QStringLiteral("宋体"), 9, false);
    const auto addButton = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        // Keeps Enter from pressing one of the buttons just because it has the focus.
        b->setAutoDefault(false);
        return b;
    };
    cmdPrint = addButton("cmdPrint", "打印");
    cmdOutput = addButton("cmdOutput", "输出");
    cmdClose = addButton("cmdClose", "关闭");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdOutput);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { PrintList(0); });
    connect(cmdOutput, &QPushButton::clicked, this, [this] { PrintList(2); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { reject(); });
}

frmNoImport::~frmNoImport() = default;

void frmNoImport::PrintList(int mode)
{
    // The print control is made at the first print or export and kept for later ones, including
    // after Unload.
    if (!m_print) m_print = std::make_unique<print::PrintControl>();
    Guarded(QStringLiteral("打印"), [&] { PrintGrid(mode, m_grid, *m_print, windowTitle(), this); });
}

GridSheet& frmNoImport::ZORVGrid1()
{
    if (!m_loaded) Form_Load();
    return m_grid;
}

// Reads iType once, so a kind set after loading changes neither caption nor columns until Unload.
// Rows already in the grid are dropped.
void frmNoImport::Form_Load()
{
    m_loaded = true;
    setWindowTitle(captionOf(iType));
    const QList<Column> cols = columnsOf(iType);
    m_grid.clearRows();
    m_grid.setTypeName(GridSheet::kZorvGrid);
    m_grid.setCols(int(cols.size()));
    m_grid.setFixedRows(1);
    m_grid.setFixedCols(iType == 4 ? 1 : 0);
    m_grid.setRows(cols.isEmpty() ? 0 : 1);
    for (int c = 0; c < cols.size(); ++c) {
        m_grid.setText(0, c, cols.at(c).heading);
        m_grid.setColWidth(c, cols.at(c).width);
        m_grid.setColAlignment(c, cols.at(c).align);
        // The grid keeps twips while the view needs pixels: 2000 becomes 133. The width -1 is
        // skipped, leaving the view's default.
        if (cols.at(c).width > 0) m_view->setColumnWidth(c, cols.at(c).width / 15);
    }
    // The audit report's leading column stays in view.
    if (m_grid.fixedCols() > 0) (new FrozenColumns(m_view))->setCount(m_grid.fixedCols());
    if (iType == 4) setWindowState(windowState() | Qt::WindowMaximized);
}

int frmNoImport::Show()
{
    if (!m_loaded) Form_Load();
    // Repeated here because a list that was only hidden is still loaded, so Form_Load does not run
    // again to maximise it.
    if (iType == 4) setWindowState(windowState() | Qt::WindowMaximized);
    return ExecModal(*this);
}

// Clearing m_loaded makes the next ZORVGrid1 or Show load again. As the kind falls back to 0,
// callers must set iType anew before that.
void frmNoImport::Unload()
{
    m_grid.clearRows();
    m_grid.setCols(0);
    m_loaded = false;
    iType = 0;
    setWindowTitle(QStringLiteral("导入未成功单据"));
}

void frmNoImport::finishClose()
{
    // Closed by the user while the result window is open: only hidden, so
    // ">>" shows the same rows again.
    const bool keep = iType != 0 && m_resultWindow && m_resultWindow->isOpen();
    if (keep) m_resultWindow->raise();
    // The dialog is hidden first and unloaded after, so the rows and caption do not vanish while
    // it is still on screen.
    QDialog::done(QDialog::Rejected);
    if (!keep) Unload();
}

void frmNoImport::reject() { finishClose(); }

// Goes straight to finishClose, so the title bar's close button follows the same rules as reject.
void frmNoImport::closeEvent(QCloseEvent* event)
{
    event->accept();
    finishClose();
}

}  // namespace arap
