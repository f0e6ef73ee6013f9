#include "verification/windows/frmExport.h"

#include "verification/windows/FrmHx.h"
#include "verification/windows/frmSelectPay.h"

#include "platform/bank/BankExport.h"
#include "platform/db/Error.h"
#include "platform/modal/ScreenRoom.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "platform/ui/ColSetDialog.h"
#include "platform/ui/VouchList.h"
#include "settlements/windows/frmClose.h"
#include "shell/windows/RateText.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ListBatch.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/UserSettings.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "verification/windows/FrmExportData.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace arap {

namespace {

const QString kAction = QStringLiteral("付款单导出");
const QString kPaymentText = QStringLiteral("付款单");
const QString kExportClaim = QStringLiteral("231");

const ToolBarButton kButtons[] = {
    {"Filter", "过滤"},   {"Vouch", "单据"},      {"Column", "栏目"}, {"Refresh", "刷新"}, {"", ""},
    {"SelectAll", "全选"}, {"CancelAll", "全消"}, {"Export", "导出"}, {"", ""},           {"Help", "帮助"},
    {"Quit", "退出"},
};

QString errorText(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Error*>(&e)) return own->description();
    return QString::fromLocal8Bit(e.what());
}

// Twips of the report's columns, as the layouts count them.
int pixels(int twips) { return twips / 15; }

}  // namespace

// ---- frmQueryDetail

frmQueryDetail::frmQueryDetail(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQueryDetail"));
    setWindowTitle(QStringLiteral("导出报告"));
    lsvResult = new QTreeWidget(this);
    lsvResult->setObjectName(QStringLiteral("lsvResult"));
    lsvResult->setRootIsDecorated(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 7, 7);
    layout->addWidget(lsvResult);
    resize(720, 360);
}

void frmQueryDetail::Start()
{
    QStringList captions{QStringLiteral("单据编号"), QStringLiteral("单据类型"), QStringLiteral("交易方"), QStringLiteral("银行帐号"),
                         QStringLiteral("币种"),     QStringLiteral("金额")};
    QList<int> widths{1200, 800, 2000, 1000, 800, 1600};
    if (!bSuccess) {
        captions << QStringLiteral("不成功原因");
        widths << 2400;
    }
    lsvResult->setColumnCount(int(captions.size()));
    lsvResult->setHeaderLabels(captions);
    for (int c = 0; c < widths.size(); ++c) lsvResult->setColumnWidth(c, pixels(widths[c]));
    lsvResult->headerItem()->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
}

void frmQueryDetail::AddData(const QString& number, const QString& type, const QString& who, const QString& account,
                             const QString& currency, Money amount, const QString& reason)
{
    QStringList cells{number, type, who, account, currency, amount.toGroupedString(2)};
    if (!bSuccess) cells << reason;
    auto* item = new QTreeWidgetItem(lsvResult, cells);
    item->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
    // Items are keyed by their place, from 1.
    item->setData(0, Qt::UserRole, lsvResult->topLevelItemCount());
}

void frmQueryDetail::ClearContent() { lsvResult->clear(); }

void frmQueryDetail::FitToRows()
{
    QHeaderView* header = lsvResult->header();
    int total = 0;
    for (int c = 0; c < lsvResult->columnCount(); ++c) {
        const int given = lsvResult->columnWidth(c);
        lsvResult->resizeColumnToContents(c);
        lsvResult->setColumnWidth(c, qMax(given, lsvResult->columnWidth(c)));
        total += header->sectionSize(c);
    }
    const QMargins m = layout()->contentsMargins();
    const int frame = 2 * lsvResult->frameWidth() + lsvResult->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    ResizeWithinScreen(*this, QSize(qMax(width(), total + frame + m.left() + m.right()), height()));
}

// ---- frmShowQuery

frmShowQuery::frmShowQuery(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShowQuery"));
    setWindowTitle(QStringLiteral("导出结果"));
    lblAll = new QLabel(this);
    lblAll->setObjectName(QStringLiteral("lblAll"));
    lblSuccess = new QLabel(this);
    lblSuccess->setObjectName(QStringLiteral("lblSuccess"));
    lblFailure = new QLabel(this);
    lblFailure->setObjectName(QStringLiteral("lblFailure"));
    lblFile = new QLabel(this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setWordWrap(true);
    cmdSuccess = new QPushButton(QStringLiteral(">>"), this);
    cmdSuccess->setObjectName(QStringLiteral("cmdSuccess"));
    cmdFailure = new QPushButton(QStringLiteral(">>"), this);
    cmdFailure->setObjectName(QStringLiteral("cmdFailure"));
    cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto* g = new QGridLayout(this);
    g->addWidget(lblAll, 0, 0, 1, 2);
    g->addWidget(lblSuccess, 1, 0);
    g->addWidget(cmdSuccess, 1, 1);
    g->addWidget(lblFailure, 2, 0);
    g->addWidget(cmdFailure, 2, 1);
    g->addWidget(lblFile, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    g->addLayout(buttons, 4, 0, 1, 2);
    connect(cmdSuccess, &QPushButton::clicked, this, [this] { ShowDetail(true); });
    connect(cmdFailure, &QPushButton::clicked, this, [this] { ShowDetail(false); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
}

void frmShowQuery::Start()
{
    AccountSuccess = int(oSuccess.size());
    AccountFailure = int(oFailure.size());
    lblAll->setText(QStringLiteral("符合条件的共有") + QString::number(AccountAll) + QStringLiteral("条记录"));
    lblSuccess->setText(QString::number(AccountSuccess) + QStringLiteral("条记录导出成功"));
    lblFailure->setText(QString::number(AccountFailure) + QStringLiteral("条记录导出失败"));
    lblFile->setText(bankFile.isEmpty() ? QString() : QStringLiteral("网上银行文件：") + bankFile);
    lblFile->setVisible(!bankFile.isEmpty());
}

void frmShowQuery::ShowDetail(bool success)
{
    const QList<ExportResultRow>& rows = success ? oSuccess : oFailure;
    if (rows.isEmpty()) return;
    frmQueryDetail report(this);
    report.bSuccess = success;
    report.Start();
    for (const ExportResultRow& r : rows)
        report.AddData(r.number, kPaymentText, r.partner, r.bankAccount, r.currency, r.amount, r.reason);
    report.FitToRows();
    ShowModal(&report);
}

// ---- frmExport

frmExport::frmExport(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("付款单导出列表"));
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
    m_grid = new VouchList(this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Toolbar1);
    layout->addWidget(m_grid, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    connect(m_grid, &VouchList::rowDoubleClicked, this, [this](int row, const QString& field) {
        if (m_grid->model().isDataRow(row) && field.compare(VouchListModel::kSelCol, Qt::CaseInsensitive) != 0) OpenVouchCard();
    });
}

frmExport::~frmExport() = default;

void frmExport::Start()
{
    Globals& g = globals();
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", m_sysId == QStringLiteral("AP") ? 99300009 : 99350009);
    if (g.gLogin && g.gLogin->systemDb()) m_colSet.Init(g.gLogin->systemDb(), g.userId);
    m_colSet.Load(m_sysId == QStringLiteral("AP") ? QStringLiteral("AP_Payment") : QStringLiteral("AP_Receive"), 1);
    m_grid->setColumns(m_colSet.Cols().items());
    LoadDecDigits();
    CTBCtrl1->Redraw();
    m_claim = TaskClaim::adopt(windowClaim);
}

void frmExport::setConditionWindow(std::unique_ptr<FrmExportData> window) { m_filter = std::move(window); }

QString frmExport::BankOutbox()
{
    const QString set = OpenUserSettings()->value(QStringLiteral("Options/BankOutbox")).toString().trimmed();
    return set.isEmpty() ? DefaultBankOutbox(CurrentSession().dataDir) : set;
}

bool frmExport::LoadVDate()
{
    RecordSet rows;
    QString prompt;
    bool ok = false;
    Guarded(kAction, [&] {
        clsNetEntry net;
        net.init(CurrentSession());
        ok = net.ExportBill(SxmlCondition, rows, prompt);
    });
    if (!ok) {
        if (!prompt.isEmpty()) PlainMsgBox(prompt, QStringLiteral("错误提示"), mb::Information);
        return false;
    }
    VouchListModel& m = m_grid->model();
    m.setColFormat(QStringLiteral("dVouchDate"), QStringLiteral("yyyy-mm-dd"));
    for (const char* f : {"iAmount_f", "iAmount", "iRAmount_f", "iRAmount"}) m.setColFormat(QLatin1String(f), QStringLiteral("#,##0.00"));
    m.setMoneyFields({QStringLiteral("iAmount_f"), QStringLiteral("iAmount"), QStringLiteral("iRAmount_f"), QStringLiteral("iRAmount")});
    m.setColFormat(QStringLiteral("iExchRate"), ExchRateFormat());
    m.setAppendMode(false);
    m.bind(rows);
    if (!isVisible()) {
        ShowModeless(this);
        showMaximized();
    }
    raise();
    activateWindow();
    return true;
}

void frmExport::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    VouchListModel& m = m_grid->model();
    if (k == QStringLiteral("filter")) showFilter();
    else if (k == QStringLiteral("vouch")) OpenVouchCard();
    else if (k == QStringLiteral("column")) columnSettings();
    else if (k == QStringLiteral("refresh")) LoadVDate();
    else if (k == QStringLiteral("selectall")) m.tickAll();
    else if (k == QStringLiteral("cancelall")) m.clearTicks();
    else if (k == QStringLiteral("export")) {
        ExportToBank();
        LoadVDate();
    } else if (k == QStringLiteral("help")) ShowHelp(this, property("HelpContextID").toLongLong());
    else if (k == QStringLiteral("quit")) close();
}

void frmExport::showFilter()
{
    if (!m_filter) {
        m_filter = std::make_unique<FrmExportData>();
        m_filter->Start();
    }
    m_filter->listOpener = [this](const QString& condition) {
        SxmlCondition = condition;
        LoadVDate();
    };
    ShowModal(m_filter.get());
}

void frmExport::columnSettings()
{
    if (!ColSetDialog::Edit(m_colSet, this)) return;
    m_grid->setColumns(m_colSet.Cols().items());
    LoadVDate();
}

void frmExport::OpenVouchCard()
{
    const VouchListModel& m = m_grid->model();
    const int row = m_grid->currentRow();
    if (!m.isDataRow(row)) return;
    const QString link = m.text(row, QStringLiteral("LinkID")).trimmed();
    if (link.isEmpty()) return;
    OpenReceiptCard(m_sysId, 0, QStringLiteral("49"), link);
}

void frmExport::ExportToBank()
{
    VouchListModel& m = m_grid->model();
    AccountAll = 0;
    if (m.Rows() <= 1) return;
    const Session s = CurrentSession();
    QList<ExportResultRow> success, failure;
    for (int row = 1; row < m.Rows(); ++row) {
        if (!m.isTicked(row)) continue;
        ++AccountAll;
        if (onExportRow) onExportRow(row);
        // A payment no longer stored is reported from the list's cells.
        ExportResultRow r{m.text(row, QStringLiteral("cVouchID")), m.text(row, QStringLiteral("cDwName")),
                          m.text(row, QStringLiteral("cBankAccount")), m.text(row, QStringLiteral("cexch_name")),
                          Money::fromVariant(m.value(row, QStringLiteral("iAmount_f"))), QString()};
        BankExportOutcome out;
        try {
            out = ExportPayment(s, m.text(row, QStringLiteral("LinkID")).trimmed().toLongLong());
        } catch (const std::exception& e) {
            // The pass ends here; what went before stays exported and is shown.
            r.reason = errorText(e);
            failure << r;
            PlainMsgBox(r.reason, QStringLiteral("错误提示"), mb::Critical);
            break;
        }
        if (out.found) {
            const RecordSet& v = out.row;
            r = ExportResultRow{v.field(QStringLiteral("cVouchID")).toString(), v.field(QStringLiteral("cDwName")).toString(),
                                v.field(QStringLiteral("cBankAccount")).toString(), v.field(QStringLiteral("cexch_name")).toString(),
                                v.field(QStringLiteral("iAmount_f")).toMoney(), QString()};
        }
        r.reason = out.reason;
        (out.ok ? success : failure) << r;
    }
    if (AccountAll == 0) {
        PlainMsgBox(QStringLiteral("请选择要导出的单据"), QStringLiteral(" 提示"), mb::Information);
        return;
    }
    // What went through, and what an earlier pass could not file, is filed
    // now; a file that cannot be written leaves its transfers for the next.
    QString file;
    try {
        const QString company = globals().gSysInfo ? globals().gSysInfo->CompanyName() : QString();
        file = WriteBankFile(s, BankOutbox(), company).path;
    } catch (const std::exception& e) {
        PlainMsgBox(errorText(e), QStringLiteral("错误提示"), mb::Critical);
    }
    frmShowQuery result(this);
    result.AccountAll = AccountAll;
    result.oSuccess = success;
    result.oFailure = failure;
    result.bankFile = file;
    result.Start();
    ShowModal(&result);
}

void frmExport::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(this, property("HelpContextID").toLongLong());
        event->accept();
        return;
    }
    if (!PressListKey(event, m_buttons, [this](const QString& key) { ButtonClick(key); })) QWidget::keyPressEvent(event);
}

void frmExport::closeEvent(QCloseEvent* event)
{
    if (!m_unloaded) {
        KeepChangedWidths(*m_grid, m_colSet);
        m_claim.release();
        m_filter.reset();
        m_unloaded = true;
    }
    event->accept();
}

namespace {

// The list over the request's owner, with its condition and claim, loaded
// and shown; null when no login is installed.
frmExport* openExportList(const WindowRequest& request, const QString& condition, const QString& claim)
{
    QWidget* owner = nullptr;
    if (!CardOwner(request, owner)) return nullptr;
    auto w = std::make_unique<frmExport>(owner);
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    w->SxmlCondition = condition;
    w->windowClaim = claim;
    w->Start();
    // A refused condition is said; the list opens empty all the same.
    if (!w->LoadVDate()) {
        ShowModeless(w.get());
        w->showMaximized();
    }
    return w.release();
}

}  // namespace

void RegisterVerificationWindows(WindowRegistry& registry)
{
    RegisterPaySelectWindows(registry);
    RegisterHxWindows(registry);
    registry.add(QStringLiteral("FrmExportData"), [](const WindowRequest& r) {
        auto dialog = std::make_unique<FrmExportData>();
        dialog->Start();
        QPointer<frmExport> list;
        const QString claim = (hasGlobals() ? globals().sysId : QStringLiteral("AR")) + kExportClaim;
        dialog->listOpener = [&](const QString& condition) {
            list = openExportList(r, condition, claim);
            if (!list) ReleaseWindowClaim(claim);
        };
        const int result = ShowModal(dialog.get());
        // The list keeps the window, hidden, for its "过滤".
        if (list) list->setConditionWindow(std::move(dialog));
        return result;
    });
    registry.add(QStringLiteral("frmExport"), [](const WindowRequest& r) {
        return openExportList(r, r.members.value(QStringLiteral("XmlCondition")).toString(), r.claim) ? 1 : 0;
    });
}

}  // namespace arap
