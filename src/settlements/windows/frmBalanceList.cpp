#include "settlements/windows/frmBalanceList.h"

#include "platform/contract/windows/PVisit.h"
#include "platform/docsvc/balance/ContractBalanceBO.h"
#include "platform/suite/ListCondition.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/ui/ColSetDialog.h"
#include "platform/ui/VouchList.h"
#include "settlements/windows/frmBalanceQuery.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/ListBatch.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

struct ListButton {
    const char* key;  // "" a separator
    const char* caption;
};

const ListButton kButtons[] = {
    {"Print", "打印"},      {"Preview", "预览"},     {"Output", "输出"},  {"", ""},
    {"SelectAll", "全选"},  {"CancelAll", "全消"},   {"Sign", "审核"},    {"CancelSign", "弃审"},
    {"", ""},               {"Filter", "过滤"},      {"Locate", "定位"},  {"", ""},
    {"Balance", "单据"},    {"Contract", "合同"},    {"Column", "栏目"},  {"Refresh", "刷新"},
    {"", ""},               {"Help", "帮助"},        {"Quit", "退出"},
};

const QString kCardClaim = QStringLiteral("21101");
const QString kContractRight = QStringLiteral("060108");

QPointer<frmBalanceList> g_list;

}  // namespace

frmBalanceList::frmBalanceList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmBalanceList"));
    setWindowTitle(QStringLiteral("合同结算单列表"));
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    m_grid = new VouchList(this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Toolbar1);
    layout->addWidget(m_grid, 1);
    for (const ListButton& b : kButtons) {
        const QString key = QLatin1String(b.key);
        if (key.isEmpty()) {
            Toolbar1->addSeparator();
            continue;
        }
        QAction* a = Toolbar1->addAction(QString::fromUtf8(b.caption));
        a->setObjectName(key);
        a->setToolTip(a->text());
        connect(a, &QAction::triggered, this, [this, key] { ButtonClick(key); });
        m_buttons.insert(key.toLower(), a);
    }
    connect(m_grid, &VouchList::rowDoubleClicked, this, [this](int row, const QString& field) {
        if (m_grid->model().isDataRow(row) && field.compare(VouchListModel::kSelCol, Qt::CaseInsensitive) != 0) OpenVouchCard();
    });
    connect(m_grid, &VouchList::printFormatChanged, this,
            [this](const QString& format) { SavePrnFormat(printModuleId(), format); });
}

frmBalanceList::~frmBalanceList()
{
    if (m_viewer) m_viewer->ShutDown();
    m_windowClaim.release();
}

QString frmBalanceList::listKey() const
{
    return m_sysId == QLatin1String("AP") ? QStringLiteral("AP_BanlanceCheck") : QStringLiteral("AR_BanlanceCheck");
}

QString frmBalanceList::printModuleId() const
{
    return listKey() + QLatin1Char('_') + (hasGlobals() ? globals().userId : QString());
}

void frmBalanceList::Start()
{
    Globals& g = globals();
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", m_sysId == QLatin1String("AP") ? 98300003 : 98350004);
    if (g.gLogin && g.gLogin->systemDb()) m_colSet.Init(g.gLogin->systemDb(), g.userId);
    m_colSet.Load(listKey(), 1);
    m_grid->setColumns(m_colSet.Cols().items());
    m_windowClaim = TaskClaim::adopt(windowClaim);
    windowClaim.clear();
}

bool frmBalanceList::LoadVDate()
{
    std::optional<ListCondition> condition = ListCondition::fromXml(XmlCondition);
    if (!condition) {
        SysMsgBox(QStringLiteral("过滤条件非法！"), mb::OkOnly);
        return false;
    }
    for (const ColItem& c : m_colSet.Cols().items())
        if (!c.Sort.isEmpty()) condition->addOrder(c.FieldName, c.Sort);
    bool ok = false;
    Guarded(QStringLiteral("合同结算单列表"), [&] {
        Globals& g = globals();
        ShowWait(QStringLiteral("正在查询单据，请稍候..."), false, true, true, QVariant(), this);
        const QString rights = g.gPubSvc ? g.gPubSvc->AuthCondition(QStringLiteral("cAuthID"), QStringLiteral("cDeptCode")) : QString();
        const RecordSet rows = ContractBalanceBO(CurrentSession()).list(*condition, rights);
        VouchListModel& m = m_grid->model();
        m.setAppendMode(false);
        m_grid->setPrintFormat(LoadPrnFormat(printModuleId()));
        m_grid->setPrintTail(BuildPrnTail());
        m_grid->setTitle(windowTitle());
        m.setColFormat(QStringLiteral("dVouchDate"), QStringLiteral("yyyy-mm-dd"));
        for (const char* f : {"iAmount_f", "iAmount", "iRAmount_f", "iRAmount"})
            m.setColFormat(QLatin1String(f), QStringLiteral("#,##0.00"));
        m.setMoneyFields({QStringLiteral("iAmount_f"), QStringLiteral("iAmount"), QStringLiteral("iRAmount_f"), QStringLiteral("iRAmount")});
        m.setColFormat(QStringLiteral("iExchRate"), QStringLiteral("0.00000000"));
        if (g.gWait) g.gWait->ShowWait(QStringLiteral("正在装入单据，请稍候..."));
        m.bind(rows);
        if (g.gWait) g.gWait->ShowWait(QStringLiteral("正在处理数据格式，请稍候..."));
        ok = true;
    });
    CloseWait();
    if (!ok) return false;
    if (!isVisible()) ShowModeless(this);
    raise();
    activateWindow();
    return true;
}

void frmBalanceList::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    VouchListModel& m = m_grid->model();
    if (k == QStringLiteral("print")) m_grid->print();
    else if (k == QStringLiteral("preview")) m_grid->preview();
    else if (k == QStringLiteral("output")) m_grid->output();
    else if (k == QStringLiteral("selectall")) m.tickAll();
    else if (k == QStringLiteral("cancelall")) m.clearTicks();
    else if (k == QStringLiteral("sign")) BatchSign(false);
    else if (k == QStringLiteral("cancelsign")) BatchSign(true);
    else if (k == QStringLiteral("filter")) showFilter();
    else if (k == QStringLiteral("locate")) m_grid->toggleLocateBar();
    else if (k == QStringLiteral("balance")) OpenVouchCard();
    else if (k == QStringLiteral("contract")) OpenContract();
    else if (k == QStringLiteral("column")) columnSettings();
    else if (k == QStringLiteral("refresh")) LoadVDate();
    else if (k == QStringLiteral("help")) ShowHelp(this, property("HelpContextID").toLongLong());
    else if (k == QStringLiteral("quit")) close();
}

void frmBalanceList::showFilter()
{
    frmBalanceQuery* filter = BalanceFilter();
    filter->listOpener = [this](const QString& condition) {
        XmlCondition = condition;
        LoadVDate();
    };
    ShowModal(filter);
    if (filter == BalanceFilter()) filter->listOpener = nullptr;
}

void frmBalanceList::columnSettings()
{
    if (!ColSetDialog::Edit(m_colSet, this)) return;
    m_grid->setColumns(m_colSet.Cols().items());
    LoadVDate();
}

void frmBalanceList::keyPressEvent(QKeyEvent* event)
{
    if (!PressListKey(event, m_buttons, [this](const QString& key) { ButtonClick(key); })) QWidget::keyPressEvent(event);
}

void frmBalanceList::OpenVouchCard()
{
    const VouchListModel& m = m_grid->model();
    const int row = m_grid->currentRow();
    if (!m.isDataRow(row)) return;
    TaskClaim claim = TaskClaim::take(m_sysId + kCardClaim);
    if (!claim.held()) return;
    const QString number = m.text(row, QStringLiteral("cVouchID")).trimmed();
    if (number.isEmpty()) return;  // the claim goes with the guard
    WindowRequest r;
    r.name = QStringLiteral("frmBalance");
    r.members.insert(QStringLiteral("bFirst"), false);
    r.members.insert(QStringLiteral("cVouchID"), number);
    r.claim = claim.handOver();
    OpenWindow(r);
}

void frmBalanceList::OpenContract()
{
    const VouchListModel& m = m_grid->model();
    const int row = m_grid->currentRow();
    if (!m.isDataRow(row)) return;
    {
        // The right to view contracts, tested and given back at once.
        TaskClaim right = TaskClaim::take(m_sysId + kContractRight);
        if (!right.held()) return;
    }
    const QString contract = m.text(row, QStringLiteral("cContractID")).trimmed();
    if (contract.isEmpty()) return;
    // An earlier viewer is let go without being shut down.
    m_viewer = new PVisit(nullptr);
    m_viewer->setAttribute(Qt::WA_DeleteOnClose, true);
    m_viewer->Login(CurrentSession());
    m_viewer->IsReadOnly(true);
    m_viewer->LoadContract(contract);
}

bool frmBalanceList::SignBalance(const QString& number, QString& message, bool cancel)
{
    const QString condition = BalanceRequest{number, false, std::nullopt}.toCondition();
    const Session s = CurrentSession();
    Transaction t(*s.db);
    ContractBalanceBO bo(s);
    const bool ok = cancel ? bo.CancelAudit(condition, message) : bo.Audit(condition, message);
    if (ok) t.commit();
    else t.rollback();
    return ok;
}

void frmBalanceList::BatchSign(bool cancel)
{
    const VouchListModel& m = m_grid->model();
    ListBatch batch;
    batch.cancel = cancel;
    batch.onRow = onBatchRow;
    batch.signRow = [&](int row, QString& failure) {
        const QString number = m.text(row, QStringLiteral("cVouchID")).trimmed();
        QString message;
        bool ok = false;
        Guarded(QStringLiteral("合同结算单列表"), [&] { ok = SignBalance(number, message, cancel); });
        if (!ok) failure = QStringLiteral("合同结算单\t") + number + QLatin1Char('\t') + message;
        return ok;
    };
    RunListBatch(this, *m_grid, batch, m_busy, m_failures);
}

bool frmBalanceList::unload()
{
    if (m_busy) return false;
    if (m_unloaded) return true;
    KeepChangedWidths(*m_grid, m_colSet);
    m_windowClaim.release();
    if (m_viewer) m_viewer->ShutDown();
    m_viewer.clear();
    UnloadBalanceFilter();
    m_unloaded = true;
    return true;
}

void frmBalanceList::closeEvent(QCloseEvent* event)
{
    if (unload()) event->accept();
    else event->ignore();
}

void OpenBalanceList(const QString& condition, const QString& claim)
{
    if (!g_list) {
        g_list = new frmBalanceList(nullptr);
        g_list->setAttribute(Qt::WA_DeleteOnClose, true);
        g_list->windowClaim = claim;
        g_list->Start();
    }
    // An open list keeps the claim of the same name it holds already.
    g_list->XmlCondition = condition;
    g_list->LoadVDate();
}

void RegisterBalanceListWindow(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmBalanceList"), [](const WindowRequest& r) {
        OpenBalanceList(r.members.value(QStringLiteral("XmlCondition")).toString(), r.claim);
        return 1;
    });
}

}  // namespace arap
