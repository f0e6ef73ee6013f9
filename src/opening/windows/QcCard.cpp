/*
 * Carries the behaviour that opening-document cards share: start-up, titles, copying, saving,
 * printing, tool bar state and keys. A registered factory makes the card, TakeQcMembers fills it
 * from the window request, and Start then connects the service, fills the template lists and opens
 * the document through m_ctl. iVoucherState and LinkID are shared with m_ctl and steer the rest:
 * state 2 is a new card, state 1 makes saveShown write with its flag true, and state 0 with a
 * LinkID is a stored document on show. Document-specific work is left to calls such as
 * writeOpening, printOld and commonButton.
 */
#include "opening/windows/QcCard.h"

#include "opening/OpeningList.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocXml.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowPlacement.h"
#include "shell/windows/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

namespace arap {

namespace {

// The tool bar in its order; an empty key is a separator.
const CardButton kButtons[] = {
    {"Print", "打印"}, {"Preview", "预览"}, {"Output", "输出"},   {"", ""},         {"Copy", "复制"},
    {"Add", "增加"},   {"Modify", "修改"},  {"Delete", "删除"},   {"", ""},         {"Save", "保存"},
    {"Cancel", "放弃"}, {"", ""},           {"First", "首张"},    {"Previous", "上张"}, {"Next", "下张"},
    {"Last", "末张"},  {"", ""},            {"Update", "刷新"},   {"", ""},         {"Help", "帮助"},
    {"Quit", "退出"},
};

// The keys an opening card answers: F5 Add, F8 Modify, F6 Save, Ctrl+P
// Print, Page Up/Down and Alt+Page Up/Down.
bool openingCardKey(const QKeyEvent* event)
{
    static const QStringList keys{QStringLiteral("add"),  QStringLiteral("modify"),   QStringLiteral("save"),
                                  QStringLiteral("print"), QStringLiteral("previous"), QStringLiteral("next"),
                                  QStringLiteral("first"), QStringLiteral("last")};
    return keys.contains(CardKeyOf(event).toLower());
}

}  // namespace

QcCard::QcCard(QWidget* parent, const QString& objectName, std::span<const CardButton> buttons)
    : CardWindow(parent, buttons.empty() ? std::span<const CardButton>(kButtons) : buttons, QStringLiteral("Voucher1")),
      m_ctl(*this, *this, iVoucherState, LinkID)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("单据录入"));
    resize(1000, 700);
}

QcCard::~QcCard() = default;

QString QcCard::sysId() const { return hasGlobals() ? globals().sysId : QStringLiteral("AR"); }

// Without globals or system information there are no periods to test, and the answer is true,
// which leaves the editing buttons open.
bool QcCard::NoMonthClosed()
{
    if (!hasGlobals() || !globals().gSysInfo) return true;
    const SysInfo& info = *globals().gSysInfo;
    OpeningPeriods p;
    p.firstPeriod = info.FirstPeriod();
    p.lastClosed = info.LastClosedPeriod();
    return OpeningEditable(p);
}

// Needs the request's members already set, because the card number and the link decide what is
// loaded. A missing login, a refusal by the service and a raised Error all end as text in err;
// that text goes to abandon, and false tells the caller to drop the window.
bool QcCard::Start()
{
    Globals& g = globals();
    m_card->setRuleColors(g.gRuleColor1, g.gRuleColor2);
    setWindowIcon(ModuleIcon(sysId()));
    setProperty("HelpContextID", helpContext());
    QString err;
    try {
        if (!g.gLogin) err = QStringLiteral("尚未登录。");
        else if (initService(err)) {
            FillTemplateLists(sCardNum, cboShowTemplate, cboPrintTemplate, m_vtId);
            templatesLoaded();
            m_ctl.open([this](const char* key, bool on) {
                if (QAction* b = button(QString::fromLatin1(key))) b->setEnabled(on);
            });
        }
    } catch (const Error& e) {
        err = e.description();
    }
    if (!err.isEmpty()) {
        m_ctl.abandon(err);
        return false;
    }
    return true;
}

// m_title keeps the plain title; the suffix for bDir false goes on the label alone, so it can't
// pile up when the title is shown again.
void QcCard::showTitle(const QString& title)
{
    m_title = title;
    lblTitle->setText(bDir ? title : title + QStringLiteral("(红字)"));
    applyTitleColour();
}

void QcCard::applyTitleColour()
{
    QPalette pal = lblTitle->palette();
    pal.setColor(QPalette::WindowText, titleRed() ? QColor(255, 0, 0) : m_card->titleColor());
    lblTitle->setPalette(pal);
}

void QcCard::newCardShown()
{
    enableNumberField();
    numberOnCard();
}

bool QcCard::untouchedOrSaid()
{
    QString text;
    if (CheckQcUntouched(text)) return true;
    SysMsgBox(text, mb::Information);
    return false;
}

// Head and body are read out before newVoucher replaces what the card holds. Without lines an
// empty body is passed, and the fields named in cleared are blanked afterwards so that the
// source's values don't survive. The operator becomes the current user.
void QcCard::copyAsNew(bool withLines, std::initializer_list<const char*> cleared)
{
    const Globals& g = globals();
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    m_card->newVoucher(VoucherModel::kCopyCard, head, withLines ? body : QDomDocument());
    for (const char* key : cleared) m_card->setHeadText(QString::fromLatin1(key), QString());
    m_card->setHeadText(QStringLiteral("cOperator"), g.gLogin ? g.gLogin->UserName() : g.userName);
    // State 2 comes before the template change, as switchAddingTemplate refuses every other state.
    iVoucherState = 2;
    const int vtId = g.gPubSvc ? g.gPubSvc->GetCopyTemplate(sCardNum) : 0;
    // The template stays as it is when the lookup gives 0, gives the one already shown, or gives
    // one absent from the list.
    if (vtId != 0 && vtId != m_vtId) {
        if (const int i = cboShowTemplate->findData(vtId); i >= 0) {
            cboShowTemplate->setCurrentIndex(i);
            showTemplateChoice(i);
        }
    }
}

bool QcCard::switchAddingTemplate(int index, const std::function<void(int)>& apply)
{
    if (iVoucherState != 2 || index < 0) return false;
    return m_ctl.switchTemplate(cboShowTemplate->itemData(index).toInt(), m_vtId, apply, [](QDomDocument& head, int id) {
        // The template id is stamped on the head only if it has a row of values to carry it.
        if (!rowsetValues(head).isEmpty()) setFirstRowValue(head, QStringLiteral("VT_ID"), QString::number(id));
    });
}

// The card's own check comes first, so writeOpening is not reached with a card that failed it.
// False means that nothing further should treat the document as saved.
bool QcCard::saveShown()
{
    if (!m_ctl.cardChecked()) return false;
    QString text;
    if (!writeOpening(iVoucherState == 1, text)) {
        SysMsgBox(text, mb::Information);
        return false;
    }
    return true;
}

// To be called again whenever the state, the link or the closing changes. For example, state 0
// with an empty LinkID and no closed month enables Add but neither Print nor Modify; with a LinkID
// all three are enabled.
void QcCard::SetQcToolbarState()
{
    const int s = iVoucherState;
    const bool shown = s == 0 && !LinkID.isEmpty();
    const bool open = NoMonthClosed();
    const auto set = [this](const char* key, bool on) {
        if (QAction* b = button(QString::fromLatin1(key))) b->setEnabled(on);
    };
    for (const char* key : {"Print", "Preview", "Output"}) set(key, shown);
    for (const char* key : {"Copy", "Modify", "Delete"}) set(key, shown && open);
    set("Add", s == 0 && open);
    m_ctl.commonTools(set);
    set("Help", true);
    set("Quit", true);
    lblShow->setVisible(s == 2);
    cboShowTemplate->setVisible(s == 2);
    lblPrint->setVisible(shown);
    cboPrintTemplate->setVisible(shown);
    // Runs last, so whatever it sets stands over the states chosen above.
    cardTools();
}

void QcCard::PrintQcVouch(bool preview, bool output)
{
    // The claim's id is the system id plus a suffix, such as "AR050103" for printing and preview
    // alike; output has its own. The local variable keeps the claim in scope until printOld
    // returns.
    TaskClaim claim = TaskClaim::take(sysId() + (output ? QStringLiteral("050105") : QStringLiteral("050103")));
    if (!claim.held()) return;
    // Output wins when both flags are set.
    printOld(output ? 2 : preview ? 1 : 0);
}

void QcCard::ButtonClick(const QString& key)
{
    // The print keys are handled here and reported as done; any other key that m_ctl passes on is
    // left to commonButton, whose answer is returned.
    m_ctl.click(key, [this](const QString& k) {
        if (k == QLatin1String("PRINT") || k == QLatin1String("PREVIEW") || k == QLatin1String("OUTPUT")) {
            PrintQcVouch(k == QLatin1String("PREVIEW"), k == QLatin1String("OUTPUT"));
            return true;
        }
        return commonButton(k);
    });
}

bool QcCard::answersKey(const QKeyEvent* event) const
{
    return openingCardKey(event) || ownKeys().contains(CardKeyOf(event).toLower());
}

// A key that the card doesn't answer skips CardWindow and gets the plain widget handling, so the
// base window's other shortcuts stay silent here.
void QcCard::keyPressEvent(QKeyEvent* event)
{
    if (answersKey(event)) CardWindow::keyPressEvent(event);
    else QWidget::keyPressEvent(event);
}

bool QcCard::eventFilter(QObject* watched, QEvent* event)
{
    // The base filter returns false, which lets an unanswered key go on to the watched field as
    // ordinary input.
    if (event->type() == QEvent::KeyPress && !answersKey(static_cast<QKeyEvent*>(event)))
        return QWidget::eventFilter(watched, event);
    return CardWindow::eventFilter(watched, event);
}

// The window's opener returns 1 once the card is shown, and 0 when there is no owner or Start
// fails; in the latter case the unique_ptr destroys the card.
void RegisterQcCard(WindowRegistry& registry, const QString& name, const std::function<QcCard*(QWidget* owner)>& make)
{
    registry.add(name, [make](const WindowRequest& r) {
        QWidget* owner = nullptr;
        if (!CardOwner(r, owner)) return 0;
        std::unique_ptr<QcCard> w(make(owner));
        // Must precede Start, which reads these members.
        TakeQcMembers(r, *w);
        if (!w->Start()) return 0;
        w->setWindowState(Qt::WindowMaximized);
        // Ownership is given up here because WA_DeleteOnClose makes the window delete itself on
        // closing.
        ShowPlaced(w.release());
        return 1;
    });
}

// A member absent from the request gets a default: the card number keeps the value the card was
// made with, the texts become empty, the state 0 and bDir true.
void TakeQcMembers(const WindowRequest& request, QcCard& card)
{
    card.setAttribute(Qt::WA_DeleteOnClose, true);
    const QVariantMap& m = request.members;
    card.sCardNum = m.value(QStringLiteral("sCardNum"), card.sCardNum).toString();
    card.cVouchType = m.value(QStringLiteral("cVouchType")).toString();
    card.LinkID = m.value(QStringLiteral("LinkID")).toString();
    card.cVouchID = m.value(QStringLiteral("cVouchID")).toString();
    card.iVoucherState = m.value(QStringLiteral("iVoucherState"), 0).toInt();
    card.bDir = m.value(QStringLiteral("bDir"), true).toBool();
}

}  // namespace arap
