/*
 * Runs the payment export list: a filter condition is turned into rows, and the ticked rows are
 * sent one by one to the bank export, after which a bank file is written and the outcome shown. A
 * filter dialog opened through the registry creates the list and is then kept by it for later
 * filtering. SxmlCondition is the shared state: filter, refresh, column change and export all
 * reload from it through LoadVDate. The condition and windowClaim must be set before Start, which
 * adopts the claim; closing the window releases it.
 */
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
#include "verification/windows/frmShowQuery.h"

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
// Appended to the system id to form the claim name, so "AP" gives "AP231" and each system holds
// its own claim.
const QString kExportClaim = QStringLiteral("231");

// The first member is the key handed to ButtonClick, which compares it in lower case; a key added
// here needs a branch there or its button does nothing.
const ToolBarButton kButtons[] = {
    {"Filter", "过滤"},   {"Vouch", "单据"},      {"Column", "栏目"}, {"Refresh", "刷新"}, {"", ""},
    {"SelectAll", "全选"}, {"CancelAll", "全消"}, {"Export", "导出"}, {"", ""},           {"Help", "帮助"},
    {"Quit", "退出"},
};

// The program's own Error carries its text as a QString and is taken directly; what() of other
// exceptions is bytes, read in the local 8-bit encoding.
QString errorText(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Error*>(&e)) return own->description();
    return QString::fromLocal8Bit(e.what());
}

}  // namespace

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
    // A double click on the tick column is left to ticking, and one outside the data rows is
    // ignored; elsewhere it opens the card of the row.
    connect(m_grid, &VouchList::rowDoubleClicked, this, [this](int row, const QString& field) {
        if (m_grid->model().isDataRow(row) && field.compare(VouchListModel::kSelCol, Qt::CaseInsensitive) != 0) OpenVouchCard();
    });
}

frmExport::~frmExport() = default;

// Needs the globals installed, and SxmlCondition plays no part yet: this only prepares columns,
// formats and the claim, while the rows come with LoadVDate.
void frmExport::Start()
{
    Globals& g = globals();
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", m_sysId == QStringLiteral("AP") ? 99300009 : 99350009);
    // Init comes before Load and is skipped without a login or system database; Load and
    // setColumns still run then.
    if (g.gLogin && g.gLogin->systemDb()) m_colSet.Init(g.gLogin->systemDb(), g.userId);
    m_colSet.Load(m_sysId == QStringLiteral("AP") ? QStringLiteral("AP_Payment") : QStringLiteral("AP_Receive"), 1);
    m_grid->setColumns(m_colSet.Cols().items());
    LoadDecDigits();
    CTBCtrl1->Redraw();
    // windowClaim is read here once, so a value set after Start has no effect on the claim held.
    m_claim = TaskClaim::adopt(windowClaim);
}

// Takes ownership, so the dialog lives until this window closes or another one replaces it.
void frmExport::setConditionWindow(std::unique_ptr<FrmExportData> window) { m_filter = std::move(window); }

// The user's own setting wins; one that is missing or only blanks falls back to the default below
// the session's data directory.
QString frmExport::BankOutbox()
{
    const QString set = OpenUserSettings()->value(QStringLiteral("Options/BankOutbox")).toString().trimmed();
    return set.isEmpty() ? DefaultBankOutbox(CurrentSession().dataDir) : set;
}

// Queries with SxmlCondition and rebinds the grid. On failure it returns false before touching the
// grid, so the rows already listed stay.
bool frmExport::LoadVDate()
{
    RecordSet rows;
    QString prompt;
    // Stays false if the call below is cut short by an exception; the prompt is then still empty
    // and no second message appears here.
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
    // Only the first successful load shows and maximizes the window; later reloads leave the size
    // the user has given it.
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
        // Runs once the modal result window is closed, and also when nothing was ticked; the list
        // is queried anew.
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
    // Set anew before every showing: a dialog handed over by the registry still carries its first
    // opener, whose captured references ended with that call.
    m_filter->listOpener = [this](const QString& condition) {
        SxmlCondition = condition;
        LoadVDate();
    };
    ShowModal(m_filter.get());
}

// Cancelling the dialog changes nothing; otherwise the new columns are set first and the rows are
// then loaded into them.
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

// Exports the ticked rows in list order, sorting each into success or failure, then writes the
// bank file and shows both lists. A refused payment does not stop the pass, an exception does.
void frmExport::ExportToBank()
{
    VouchListModel& m = m_grid->model();
    AccountAll = 0;
    // Row 0 is not a data row, so a count of 1 means an empty list and no message is given.
    if (m.Rows() <= 1) return;
    const Session s = CurrentSession();
    QList<ExportResultRow> success, failure;
    for (int row = 1; row < m.Rows(); ++row) {
        if (!m.isTicked(row)) continue;
        // Counted before the attempt, so the total equals successes plus failures. With three rows
        // ticked and an exception on the second, it is 2: one success, one failure, the third
        // never counted.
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
        // The stored payment replaces the cells, which may be older than the database.
        if (out.found) {
            const RecordSet& v = out.row;
            r = ExportResultRow{v.field(QStringLiteral("cVouchID")).toString(), v.field(QStringLiteral("cDwName")).toString(),
                                v.field(QStringLiteral("cBankAccount")).toString(), v.field(QStringLiteral("cexch_name")).toString(),
                                v.field(QStringLiteral("iAmount_f")).toMoney(), QString()};
        }
        // Must follow the replacement above, which leaves the reason empty.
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
    // Reached after a broken pass too. If writing fails, file stays empty and the result window
    // still opens, since the exports themselves are already done.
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

// The first close saves changed column widths while grid and column set still exist, then gives up
// the claim and the filter dialog. m_unloaded keeps a repeated close event from doing this twice.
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
    // Made on the heap because WA_DeleteOnClose deletes it on closing; until the release() at the
    // end, the unique_ptr frees it if a step throws.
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

// Adds two ways to the list: through the filter dialog, or directly with a condition in the
// request's members.
void RegisterVerificationWindows(WindowRegistry& registry)
{
    RegisterPaySelectWindows(registry);
    RegisterHxWindows(registry);
    registry.add(QStringLiteral("FrmExportData"), [](const WindowRequest& r) {
        auto dialog = std::make_unique<FrmExportData>();
        dialog->Start();
        // Becomes null by itself if the list is closed and deleted, so the check after the modal
        // run never meets a dangling pointer.
        QPointer<frmExport> list;
        const QString claim = (hasGlobals() ? globals().sysId : QStringLiteral("AR")) + kExportClaim;
        // Capturing by reference holds only while this call runs, which covers the modal showing
        // below.
        dialog->listOpener = [&](const QString& condition) {
            list = openExportList(r, condition, claim);
            // Without a list nobody has adopted the claim, so it is given back here.
            if (!list) ReleaseWindowClaim(claim);
        };
        const int result = ShowModal(dialog.get());
        // The list keeps the window, hidden, for its "过滤".
        if (list) list->setConditionWindow(std::move(dialog));
        return result;
    });
    registry.add(QStringLiteral("frmExport"), [](const WindowRequest& r) {
        // The claim travels with the request; the result is 1 when a list was opened, even an
        // empty one, and 0 when there was no owner for it.
        return openExportList(r, r.members.value(QStringLiteral("XmlCondition")).toString(), r.claim) ? 1 : 0;
    });
}

}  // namespace arap
