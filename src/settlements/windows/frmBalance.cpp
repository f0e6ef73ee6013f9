/*
 * Shows one contract settlement as a card, moves between settlements, and audits, cancels or
 * deletes the one shown. Buttons and keys arrive in ButtonClick, which sends moves to InitVouch
 * and sign actions to SignVoucher; that in turn calls InitVouch to show the outcome. InitVouch
 * moves cVouchID, reads the head and body, and refreshes the buttons from them. The location codes
 * are 0 stay, 1 first, 2 previous, 3 next and 4 last. bFirst switches the card to opening
 * settlements, where the cancel button deletes.
 */
#include "settlements/windows/frmBalance.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/balance/ContractBalanceBO.h"
#include "platform/suite/SysInfo.h"
#include "platform/suite/VoucherTemplate.h"
#include "platform/ui/ctlVoucher.h"
#include "settlements/windows/frmBalanceQuery.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/WindowPlacement.h"
#include "shell/windows/CardAudit.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/VoucherHelpers.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QToolBar>

namespace arap {

Q_LOGGING_CATEGORY(lcBalanceCard, "arap.settlements.balance")

namespace {

constexpr qint64 kHelpAr = 98350005;
constexpr qint64 kHelpAp = 98300004;

// Start and SetToolbarState look buttons up by these keys and use the result directly, so a key
// they name has to stay in this table.
const CardButton kButtons[] = {
    {"Print", "打印"}, {"Preview", "预览"},   {"Output", "输出"}, {"", ""},           {"Sign", "审核"},
    {"CancelSign", "弃审"}, {"", ""},          {"First", "首张"},  {"Previous", "上张"}, {"Next", "下张"},
    {"Last", "末张"},  {"", ""},              {"Update", "刷新"}, {"", ""},           {"Help", "帮助"},
    {"Quit", "退出"},
};

}  // namespace

frmBalance::frmBalance(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmBalance"));
    CardFrame f = BuildCardFrame(this, kButtons, QStringLiteral("Voucher1"), [this](const QString& key) { ButtonClick(key); });
    Toolbar1 = f.toolbar;
    lblTitle = f.title;
    m_card = f.card;
    m_buttons = f.buttons;
    // No template boxes on this card.
    for (QWidget* w : {static_cast<QWidget*>(f.showLabel), static_cast<QWidget*>(f.showList),
                       static_cast<QWidget*>(f.printLabel), static_cast<QWidget*>(f.printList)})
        if (w) w->hide();
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it) it.value()->setToolTip(it.value()->text());
    setWindowTitle(QStringLiteral("合同结算单"));
    resize(1000, 700);
}

// An ordinary close has already released the claim in closeEvent; this covers a window destroyed
// without a close event, for example together with its owner.
frmBalance::~frmBalance() { m_windowClaim.release(); }

QString frmBalance::sysId() const { return hasGlobals() ? globals().sysId : QStringLiteral("AR"); }

// Reads from the first head row. Before a load or on an empty card the result is an empty string,
// which callers that want a number turn into 0.
QString frmBalance::headValue(const QString& key) const
{
    const QList<RowValues> rows = rowsetValues(m_head);
    return rows.isEmpty() ? QString() : rows.first().value(key);
}

// Expects bFirst, cVouchID and windowClaim to be set already: they decide the cancel caption, the
// settlement loaded and the claim adopted.
void frmBalance::Start()
{
    m_windowClaim = TaskClaim::adopt(windowClaim);
    // m_windowClaim now holds the claim, so the plain text copy is no longer needed.
    windowClaim.clear();
    setWindowIcon(ModuleIcon(sysId()));
    setProperty("HelpContextID", sysId() == QLatin1String("AP") ? kHelpAp : kHelpAr);
    QAction* cancel = button(QStringLiteral("CancelSign"));
    cancel->setText(bFirst ? QStringLiteral("删除") : QStringLiteral("弃审"));
    cancel->setToolTip(cancel->text());
    m_atFirst = false;
    m_atLast = false;
    const Globals& g = globals();
    m_card->setRuleColors(g.gRuleColor1, g.gRuleColor2);
    SetVoucherDataSource(*m_card);
    InitVouch(0, false);
    SetToolbarState();
}

// Finds the settlement to move to and keeps the two end flags that SetToolbarState reads; it does
// not change cVouchID. Landing on the last settlement through Next leaves Next enabled, and only a
// further click that finds nothing sets m_atLast.
QString frmBalance::MoveBalanceID(const QString& strBalanceID, int enLoc)
{
    if (enLoc == 0) return strBalanceID;
    const Globals& g = globals();
    const QDate enable = g.gSysInfo ? g.gSysInfo->EnableDate() : QDate();
    if (enLoc == 1) m_atFirst = true;
    if (enLoc == 4) m_atLast = true;
    const QString found = ContractBalanceBO(CurrentSession()).neighbour(strBalanceID, enLoc, bFirst, enable);
    // Nothing found means an end was reached: Next marks the last end, any other move the first.
    // When Last finds nothing both flags are set, so all four move buttons go off.
    if (found.isEmpty()) {
        if (enLoc == 3) m_atLast = true;
        else m_atFirst = true;
        return QString();
    }
    // Only a real move proves that there is something on the other side. With a single settlement
    // First finds the same number again, and m_atLast stays as it was.
    if (found != strBalanceID) {
        if (enLoc == 3 || enLoc == 4) m_atFirst = false;
        if (enLoc == 2 || enLoc == 1) m_atLast = false;
    }
    return found;
}

// bChange tells what to do when a move finds nothing: false keeps the current settlement, true
// blanks the card. The result is false only when the data could not be read.
bool frmBalance::InitVouch(int enLoc, bool bChange)
{
    ShowWait(QStringLiteral("正在加载数据，请稍侯..."));
    if (enLoc != 0) {
        const QString n = MoveBalanceID(cVouchID, enLoc);
        // At the last settlement, Next finds nothing: with bChange false cVouchID stays and the
        // same card is read again, with true it becomes empty.
        if (!n.isEmpty() || bChange) cVouchID = n;
    }
    m_bus.ConfigA(CurrentSession());
    QDomDocument head, body;
    QString err;
    // Read into local documents, so a failed read leaves m_head and m_body as they were. The wait
    // window is closed first so that it does not stand over the message.
    if (!m_bus.GetBalanceData(cVouchID.isEmpty() ? QStringLiteral("0") : cVouchID, head, body, err)) {
        CloseWait();
        SysMsgBox(err, mb::Information);
        return false;
    }
    try {
        m_head = head;
        m_body = body;
        const int show = headValue(QStringLiteral("intTemplateShowID")).toInt();
        VT_ID_Prn = headValue(QStringLiteral("intTemplatePrintID")).toInt();
        // An empty card keeps the layout it had.
        if (show != 0 && show != VT_ID) m_card->setTemplate(m_bus.GetTemplateData(show));
        // Remembered so that the next settlement with the same template skips setTemplate; a
        // template id of 0 leaves the old one in force.
        if (show != 0) VT_ID = show;
        m_card->setVoucherData(m_head, m_body);
        // The title moves from the card to lblTitle with its font, then is cleared on the card so
        // that it does not appear twice.
        if (!m_card->title().isEmpty()) {
            lblTitle->setText(m_card->title());
            lblTitle->setFont(m_card->titleFont());
            m_card->setTitle(QString());
        }
    } catch (const std::exception& e) {
        // The card shows what it could; the settlement itself was read.
        qCWarning(lcBalanceCard) << "show" << cVouchID << e.what();
    }
    CloseWait();
    // Must follow the assignment of m_head, because the audit state comes from its cAdmin value.
    SetToolbarState();
    return true;
}

// Derives the button states from cVouchID, the loaded head and the end flags, so it can be called
// again at any time after a change.
void frmBalance::SetToolbarState()
{
    const Globals& g = globals();
    const bool shown = !cVouchID.isEmpty();
    // A filled cAdmin marks the settlement as audited; blanks alone do not count.
    const bool audited = !headValue(QStringLiteral("cAdmin")).trimmed().isEmpty();
    for (const char* key : {"Print", "Preview", "Output"}) button(QLatin1String(key))->setEnabled(shown);
    QAction* sign = button(QStringLiteral("Sign"));
    sign->setEnabled(!bFirst && !audited && shown);
    sign->setVisible(sign->isEnabled());
    QAction* cancel = button(QStringLiteral("CancelSign"));
    bool cancelOn = audited && shown;
    if (bFirst) {
        const int loginYear = g.gSysInfo ? g.gSysInfo->Year() : 0;
        const QDate start = g.gSysInfo ? g.gSysInfo->StartDate() : QDate();
        // Deleting an opening settlement is offered only in the start year: a start date in 2024
        // shows the button for login year 2024 and hides it for 2025. Without system information
        // the date is invalid and the button is hidden.
        cancel->setVisible(start.isValid() && start.year() == loginYear);
        // Opening balances are fixed once a month of the year is closed.
        if (g.gSysInfo && g.gSysInfo->LastClosedPeriod() >= 1) cancelOn = false;
    } else {
        cancel->setVisible(cancelOn);
    }
    cancel->setEnabled(cancelOn);
    button(QStringLiteral("Update"))->setEnabled(true);
    button(QStringLiteral("First"))->setEnabled(!m_atFirst);
    button(QStringLiteral("Previous"))->setEnabled(!m_atFirst);
    button(QStringLiteral("Next"))->setEnabled(!m_atLast);
    button(QStringLiteral("Last"))->setEnabled(!m_atLast);
}

// Audits the shown settlement, or with bCancel cancels it, which for an opening settlement means
// deleting it. Returns false with the card unchanged when nothing is shown or the action was not
// done.
bool frmBalance::SignVoucher(bool bCancel)
{
    if (cVouchID.isEmpty()) return false;
    // Number and date are copied now because InitVouch replaces cVouchID and m_head before they
    // are needed again.
    const QString number = cVouchID;
    const QString date = headValue(QStringLiteral("dtProduceDate"));
    // Modifytamp is the value the card was read with, not a fresh one, and travels in the
    // condition with the number and the opening flag.
    BalanceRequest request{number, bFirst, headValue(QStringLiteral("Modifytamp")).toLongLong()};
    const QString condition = request.toCondition();
    const QString action = bCancel ? (bFirst ? QStringLiteral("删除") : QStringLiteral("弃审")) : QStringLiteral("审核");
    QString reply;
    const bool done = SignShownCard(action, bCancel ? QStringLiteral("22104") : QStringLiteral("22103"), [&](QString& text) {
        ContractBalanceBO bo(CurrentSession());
        const bool ok = bCancel ? bo.CancelAudit(condition, text) : bo.Audit(condition, text);
        // Kept outside the callback because its text is looked at again after the card has been
        // reloaded.
        reply = text;
        return ok;
    });
    if (!done) return false;
    if (bFirst) {
        // The next opening settlement, else the previous one, else none.
        InitVouch(3, true);
        // No next one was found and the card is blank, so the search backwards starts from the
        // number just removed. With A, B and C, deleting C shows B; deleting the only settlement
        // leaves the card empty.
        if (cVouchID.isEmpty()) {
            cVouchID = number;
            InitVouch(2, true);
        }
    } else {
        InitVouch(0, false);
    }
    if (bCancel) {
        SysMsgBox(bFirst ? QStringLiteral("删除成功！") : QStringLiteral("弃审成功！"), mb::Information);
        return true;
    }
    // Reached only after an audit. A reply of "FALSE" means no voucher is offered for the
    // settlement.
    if (reply != QLatin1String("FALSE")) OfferOwnVoucher(kBalanceType, number, date);
    return true;
}

// Expects how in upper case, as ButtonClick passes it. The layout comes from VT_ID_Prn, which
// InitVouch took from the settlement on show.
void frmBalance::printCard(const QString& how)
{
    const Globals& g = globals();
    m_bus.ConfigA(CurrentSession());
    const RecordSet layout = m_bus.GetTemplatePrnData(VT_ID_Prn);
    const RecordSet fixed = clsVoucherTemplate().GetFixedData(*g.gDb.Conn, VT_ID_Prn);
    if (how == QLatin1String("OUTPUT")) m_card->output(layout, fixed);
    else m_card->print(layout, fixed, how == QLatin1String("PREVIEW"));
}

void frmBalance::ButtonClick(const QString& key)
{
    const QString k = key.toUpper();
    // Handled apart and returned from at once, as the buttons of a closing window need no update.
    if (k == QLatin1String("QUIT")) {
        close();
        return;
    }
    // An Error from any action ends up as a message here. Refresh reloads the shown settlement, or
    // goes to the last one when the card is empty.
    try {
        if (k == QLatin1String("PRINT") || k == QLatin1String("PREVIEW") || k == QLatin1String("OUTPUT")) printCard(k);
        else if (k == QLatin1String("FIRST")) InitVouch(1, false);
        else if (k == QLatin1String("PREVIOUS")) InitVouch(2, false);
        else if (k == QLatin1String("NEXT")) InitVouch(3, false);
        else if (k == QLatin1String("LAST")) InitVouch(4, false);
        else if (k == QLatin1String("UPDATE")) InitVouch(cVouchID.isEmpty() ? 4 : 0, false);
        else if (k == QLatin1String("SIGN")) SignVoucher(false);
        else if (k == QLatin1String("CANCELSIGN")) SignVoucher(true);
        else if (k == QLatin1String("HELP")) ShowHelp(this, property("HelpContextID").toLongLong());
    } catch (const Error& e) {
        // The error may have come while InitVouch had its wait window open, which would otherwise
        // stay over the message.
        CloseWait();
        SysMsgBox(e.description(), mb::Information);
    }
    SetToolbarState();
}

void frmBalance::keyPressEvent(QKeyEvent* event)
{
    if (!PressCardKey(event, m_buttons, [this](const QString& key) { ButtonClick(key); })) QWidget::keyPressEvent(event);
}

void frmBalance::closeEvent(QCloseEvent* event)
{
    m_windowClaim.release();
    event->accept();
}

// Registers the balance list windows together with the card. The card's opener answers 1 once the
// window is shown and 0 when CardOwner refuses the request.
void RegisterContractSettlementWindows(WindowRegistry& registry)
{
    RegisterBalanceListWindows(registry);
    registry.add(QStringLiteral("frmBalance"), [](const WindowRequest& r) {
        QWidget* owner = nullptr;
        if (!CardOwner(r, owner)) return 0;
        auto w = std::make_unique<frmBalance>(owner);
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        w->bFirst = r.members.value(QStringLiteral("bFirst"), false).toBool();
        w->cVouchID = r.members.value(QStringLiteral("cVouchID")).toString();
        w->windowClaim = r.claim;
        w->Start();
        // Ownership passes from the unique_ptr to the window itself, which WA_DeleteOnClose
        // deletes when it is closed.
        ShowPlaced(w.release());
        return 1;
    });
}

}  // namespace arap
