/*
 * Runs the entry card of the other receivable or payable document, from loading and numbering to
 * saving, auditing, attachments and deletion. Most commands go straight to the controller m_ctl,
 * while the methods ending in Shown, with mayDelete and afterSign, do the card's own part. The
 * controller is constructed with iVoucherState and LinkID: state 0 shows a stored document, 2
 * enters a new one. LoadVoucher brings data, template, direction and key into line, and
 * SetToolbarState derives the buttons from them. Card number, type, key, state and direction have
 * to be set before Start.
 */
#include "documents/windows/frmVouchLr.h"

#include "documents/windows/CardWindowParts.h"
#include "documents/windows/VouchCardParts.h"
#include "documents/windows/frmBill.h"
#include "documents/windows/frmBillPur.h"
#include "documents/windows/frmTypeSel.h"
#include "documents/windows/frmVouchLoc.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/db/Db.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/docsvc/StoredCardTemplates.h"
#include "platform/suite/AutoFill.h"
#include "platform/suite/BillComponent.h"
#include "platform/suite/CardTemplates.h"
#include "platform/refer/DefPro.h"
#include "platform/suite/Login.h"
#include "platform/suite/PrintSet.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/docsvc/VouchAttach.h"
#include "platform/session/Direction.h"
#include "platform/ui/AttachmentDialog.h"
#include "platform/ui/ctlVoucher.h"
#include "platform/db/Error.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/WindowPlacement.h"
#include "shell/windows/CardAudit.h"
#include "shell/windows/CardController.h"
#include "shell/windows/CardPrinting.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/VoucherHelpers.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "vouchers/VoucherMaking.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

using vouchcard::headValue;
using vouchcard::startsWithCi;

namespace {

// Shown for a tool bar key that neither the shared handlers nor this card's own branches take.
const QString kNotProvided = QStringLiteral("此功能暂未提供。");
constexpr qint64 kHelpAr = 99350003;
constexpr qint64 kHelpAp = 99300003;

// The tool bar in its order; an empty key is a separator, "S1" a separator
// that hides with the entry buttons.
const CardButton kButtons[] = {
    {"Print", "打印"},   {"Preview", "预览"},  {"Output", "输出"},     {"", ""},           {"Copy", "复制"},
    {"Add", "增加"},     {"Modify", "修改"},   {"Delete", "删除"},     {"Save", "保存"},   {"Cancel", "放弃"},
    {"Appendix", "附件"}, {"Sign", "审核"},    {"CancelSign", "弃审"}, {"S1", ""},         {"AddLine", "增行"},
    {"DelLine", "删行"}, {"", ""},             {"Locate", "定位"},     {"First", "首张"},  {"Previous", "上张"},
    {"Next", "下张"},    {"Last", "末张"},     {"", ""},               {"Update", "刷新"}, {"", ""},
    {"Help", "帮助"},    {"Quit", "退出"},
};

}  // namespace

frmVouchLr::frmVouchLr(QWidget* parent)
    : CardWindow(parent, kButtons, QStringLiteral("ctlVoucher")), m_ctl(*this, *this, iVoucherState, LinkID)
{
    setObjectName(QStringLiteral("frmVouchLr"));
    // The window outlives closing unless its creator decides otherwise; RegisterDocumentWindows
    // switches deletion on for the cards it makes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    addPrintMenus();
    resize(1000, 700);
}

// A window destroyed without closing still gives its claims back: their
// guards end with it.
frmVouchLr::~frmVouchLr() = default;

QString frmVouchLr::sysId() const { return vouchcard::cardSysId(); }

bool frmVouchLr::isLocalCurrency(const QString& currency) const { return vouchcard::isLoginCurrency(currency); }

int frmVouchLr::exchDecimals(const QString& currency) const
{
    const Globals& g = globals();
    // Starts from the system's rate places, or 6 without system information, and lets the suite
    // service adjust them for the currency.
    int places = g.gSysInfo ? g.gSysInfo->ExchRateDecimals() : 6;
    if (g.gPubSvc) g.gPubSvc->ExchRateDecimals(currency, places);
    return places;
}

// Sets up the card in a fixed order: the claim first, so it is held whatever follows, then the
// card number, which the template lists and fill relations need, then m_bo, which the operations
// are built on, and m_ctl.open after all of these.
void frmVouchLr::Start()
{
    m_ctl.adoptWindowClaim(windowClaim);
    Globals& g = globals();
    const bool ar = side() == Side::AR;
    // A card opened without a number takes the standard one of its family for this side.
    if (sCardNum.isEmpty()) sCardNum = familyKind(DocFamily::OtherDocument).card.number(sysId());
    m_card->setRuleColors(g.gRuleColor1, g.gRuleColor2);
    setWindowTitle(ar ? QStringLiteral("应收单") : QStringLiteral("应付单"));
    setWindowIcon(ModuleIcon(sysId()));
    setProperty("HelpContextID", ar ? kHelpAr : kHelpAp);

    // Created even without a login, because the operations below refer to the object; it is
    // initialised and given its template source only when there is a login.
    m_bo = std::make_unique<ApVouchBO>();
    QString err;
    if (g.gLogin) {
        m_bo->init(*g.gLogin, g.gDb.Conn, g.gSysInfo, err);
        m_bo->setTemplateSource(
            std::make_shared<StoredCardTemplates>(g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor()));
    }
    // The direction is passed as a function that reads bDir when asked, so the operations follow
    // the document now shown and not the one at start.
    m_ctl.setOps(documentOpsOver(*m_bo, cVouchType, [this] { return std::optional<bool>(bDir); }));
    loadTemplateLists();
    m_ctl.open([this](const char* key, bool on) { button(QString::fromLatin1(key))->setEnabled(on); });

    if (g.gDb.Conn) {
        clsAutoFill fill;
        m_card->setAutoFillRelations(fill.GetCustomRelationRecord(*g.gDb.Conn, sCardNum));
    }
    // The print settings belong to a user: the global user id counts first, the login's when that
    // is empty.
    initPrintSet(g.userId.isEmpty() && g.gLogin ? g.gLogin->UserId() : g.userId);
}

void frmVouchLr::loadTemplateLists() { FillTemplateLists(sCardNum, cboShowTemplate, cboPrintTemplate, m_vtId); }

// Puts a template on the card and hides the card while doing so; LoadVoucher shows it again once
// the data are in. Decimals and bill format come after setTemplate, since they apply to the fields
// it brings.
void frmVouchLr::applyTemplate(int vtId)
{
    Globals& g = globals();
    m_card->hide();
    m_card->setTemplate(m_bo->cardTemplate(sCardNum, vtId));
    // The title moves from the card to the window's own label. Text and font have to be read
    // before the card's title is cleared, which keeps it from appearing twice.
    lblTitle->setText(m_card->title());
    lblTitle->setFont(m_card->titleFont());
    m_card->setTitle(QString());
    if (g.gSysInfo) m_card->setFieldDecimals(0, QStringLiteral("iAmount_s"), g.gSysInfo->QuantityDecimals());
    if (g.gDb.Conn) {
        clsBillComponent bill;
        if (bill.InitBill(*g.gDb.Conn, cVouchType)) m_card->setBillFormat(bill.GetBillFormat());
    }
}

// Shows a new card in state 2 and otherwise the stored document at the given location. It fetches
// the data, settles the template, fills the card, reads the result back and then updates
// direction, key and title. Each way out closes the wait window, and does so before a message is
// shown.
void frmVouchLr::LoadVoucher(int location)
{
    ShowWait(QStringLiteral("正在加载数据，请稍侯..."));
    Globals& g = globals();
    // Covers a load that comes before Start has created the object.
    if (!m_bo) {
        m_bo = std::make_unique<ApVouchBO>();
        QString e;
        if (g.gLogin) m_bo->init(*g.gLogin, g.gDb.Conn, g.gSysInfo, e);
    }
    QString err;
    int vtId = 0;
    QDomDocument head, body;
    bool loaded = true;
    if (iVoucherState == 2) {
        // Settles the template first; if the operator has none, vtId can stay 0 and the card is
        // refused below.
        m_bo->newCardTemplate(sCardNum, vtId, err);
        loaded = m_bo->load(loadCondition(0, QString(), bDir, cVouchType, location), head, body, vtId, err);
    } else if (const DocAnswer a = m_ctl.fetch(location, head, body); !a.ok && a.reason != kGone) {
        // A document that is gone does not count as a failed load: it goes on without data, and
        // the check for an empty bd_c further down reports it.
        loaded = false;
        err = a.reason;
    } else if (cboShowTemplate->findData(a.vtId) >= 0) {
        // A stored document shows in the template it was saved with, when
        // the operator may use that one.
        vtId = a.vtId;
    }
    if (!loaded) {
        CloseWait();
        SysMsgBox(err, mb::Information);
        return;
    }
    // No template means different things: for a new card the operator lacks the right and the load
    // ends, while a stored document falls back to the operator's default template.
    if (vtId == 0) {
        if (iVoucherState == 2) {
            CloseWait();
            SysMsgBox(kNoCardTemplateRight, mb::Critical);
            return;
        }
        if (g.gDb.Conn && g.gLogin)
            vtId = CardTemplates(*g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor()).defaultTemplate(sCardNum);
    }
    // The template is rebuilt only when it differs from the one shown, or when none was found.
    // With m_vtId 5 and a document saved in 5, the card keeps its layout.
    if (vtId == 0 || vtId != m_vtId) applyTemplate(vtId);
    if (iVoucherState == 2) m_card->newVoucher(VoucherModel::kNewCard, head, body);
    if (iVoucherState == 0 && !LinkID.isEmpty()) {
        const QString currency = headValue(head, QStringLiteral("cexch_name"));
        // Set before the data go in, so the rate is shown with the places of the document's
        // currency; the local currency gets none.
        m_card->setFieldDecimals(0, QStringLiteral("iExchRate"), isLocalCurrency(currency) ? 0 : exchDecimals(currency));
    }
    m_card->setVoucherData(head, body);
    // Reads the data back, so m_head and m_body hold what the card really contains. The checks
    // below, the tool bar and afterSign rely on this copy.
    m_card->getVoucherData(m_head, m_body);
    m_vtId = vtId;
    {
        const int i = cboShowTemplate->findData(m_vtId);
        if (i >= 0) cboShowTemplate->setCurrentIndex(i);
    }
    // A key was asked for but the head came back without bd_c, so the document no longer exists.
    // Clearing LinkID switches off the buttons that need a stored document.
    if (location == 0 && !LinkID.isEmpty() && iVoucherState != 2
        && headValue(m_head, QStringLiteral("bd_c")).isEmpty()) {
        m_card->show();
        LinkID.clear();
        bDir = true;
        CloseWait();
        SysMsgBox(QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。"), mb::Information);
        applyTitleColour();
        return;
    }
    if (iVoucherState != 2 && !headValue(m_head, QStringLiteral("bd_c")).isEmpty()) {
        const bool flag = xmlFlag(headValue(m_head, QStringLiteral("bd_c")));
        // The stored flag gives the direction together with the side, so the same flag can mean
        // opposite directions for receivables and payables.
        bDir = blueOf(flag, side());
    }
    if (iVoucherState != 2) {
        // Browsing may have moved to another document, so the key is taken from the one actually
        // shown. For a new card, key and number stay untouched.
        LinkID = headValue(m_head, QStringLiteral("cLink"));
        m_shownNumber = headValue(m_head, QStringLiteral("cVouchID"));
    }
    applyTitleColour();
    m_card->show();
    m_card->setFocus();
    CloseWait();
}

// Negative documents carry a red title. The label is coloured separately because applyTemplate
// moved the visible title there; for a positive document it takes the card's own title colour.
void frmVouchLr::applyTitleColour()
{
    if (!bDir) m_card->setTitleColor(QColor(255, 0, 0));
    QPalette pal = lblTitle->palette();
    pal.setColor(QPalette::WindowText, bDir ? m_card->titleColor() : QColor(255, 0, 0));
    lblTitle->setPalette(pal);
}

void frmVouchLr::enableNumberField()
{
    // Typing a number is possible only where the type allows manual numbering. This has to be
    // repeated after a template change, as showTemplateChoice does.
    m_card->enableField(QStringLiteral("cVouchID"), m_bo->allowManualNumber(cVouchType));
}

void frmVouchLr::Add() { m_ctl.add(); }

void frmVouchLr::newCardShown()
{
    enableNumberField();
    SetVoucherNo();
}

void frmVouchLr::Copy() { m_ctl.copy(); }

// Turns the shown document into a new unsaved one. The data are read before newVoucher resets the
// card, and the state becomes 2 before the template and number steps, because both do nothing
// while a stored document is shown.
void frmVouchLr::copyShown()
{
    enableNumberField();
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    m_card->newVoucher(VoucherModel::kCopyCard, head, body);
    // These fields tie the source to its number, key, auditor and related records; left in place,
    // the copy would pass for the original.
    for (const char* key : {"cVouchID", "cLink", "cCheckMan", "cCoVouchType", "cCoVouchID", "cPZID"})
        m_card->setHeadText(QString::fromLatin1(key), QString());
    const Globals& g = globals();
    // The copy belongs to whoever makes it, not to the operator of the source.
    m_card->setHeadText(QStringLiteral("cOperator"), g.gLogin ? g.gLogin->UserName() : g.userName);
    iVoucherState = 2;
    int vtId = 0;
    QString err;
    m_bo->newCardTemplate(sCardNum, vtId, err);
    // The copy changes to the operator's template for new cards when there is one, it differs from
    // the current one and the list offers it; otherwise the source's template stays.
    if (vtId != 0 && vtId != m_vtId) {
        const int i = cboShowTemplate->findData(vtId);
        if (i >= 0) {
            cboShowTemplate->setCurrentIndex(i);
            showTemplateChoice(i);
        }
    }
    SetVoucherNo();
    m_card->focusFirstField();
}

void frmVouchLr::Modify() { m_ctl.modify(); }

// Draws a provisional number from the entries now on the card and shows it. A stored document in
// state 0 keeps its number.
void frmVouchLr::SetVoucherNo()
{
    if (iVoucherState == 0 || !m_bo) return;
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    const QString number = m_bo->provisionalNumber(cVouchType, head, QStringLiteral("取假号"));
    // The third argument is true when the number may be typed and is not drawn again;
    // m_lastProvisional goes along as the number drawn before.
    m_ctl.showDrawnNumber(QStringLiteral("cVouchID"), number,
                          m_bo->allowManualNumber(cVouchType) && !m_bo->retakeNumber(cVouchType), m_lastProvisional);
}

bool frmVouchLr::SaveVoucher() { return m_ctl.save(); }

// Checks the card, then lets the controller run the check and the save of m_bo. LinkID takes the
// stored key only after success, so a refused save leaves the old key in place.
bool frmVouchLr::saveShown()
{
    if (!m_ctl.cardChecked()) return false;
    QDomDocument head;
    QString err;
    // The two wrappers pass on whatever arguments the controller supplies, which keeps m_bo out of
    // its interface.
    if (!m_ctl.saveRowsets([this](auto&&... a) { return m_bo->check(a...); },
                           [this](auto&&... a) { return m_bo->saveEntered(a...); }, head, err))
        return false;
    LinkID = headValue(head, QStringLiteral("cLink"));
    return true;
}

void frmVouchLr::CancelEntry() { m_ctl.cancelEntry(); }

void frmVouchLr::showTemplateChoice(int index)
{
    // Ignored outside state 2, so a stored document keeps its template, and ignored for an empty
    // selection.
    if (iVoucherState != 2 || index < 0) return;
    // The first function rebuilds the layout and sets the number field again; the second writes
    // the chosen template into VT_ID of the head, so the entry carries it along.
    m_ctl.switchTemplate(
        cboShowTemplate->itemData(index).toInt(), m_vtId,
        [this](int id) {
            applyTemplate(id);
            enableNumberField();
        },
        [](QDomDocument& head, int id) { setFirstRowValue(head, QStringLiteral("VT_ID"), QString::number(id)); });
}

// Derives the buttons from state, key and auditor. A shown unaudited document has Modify, Delete
// and Sign on; an audited one has CancelSign instead. In state 2 the print, audit, modify and
// delete buttons are off and the template list appears. It reads m_head, so it belongs after a
// load.
void frmVouchLr::SetToolbarState()
{
    const int s = iVoucherState;
    const bool k = !LinkID.isEmpty();
    const bool a = !headValue(m_head, QStringLiteral("cCheckMan")).isEmpty();
    const bool print = s == 0 && k;
    auto set = [this](const char* key, bool enabled) {
        if (QAction* b = button(QString::fromLatin1(key))) b->setEnabled(enabled);
    };
    for (const char* key : {"Print", "Preview", "Output", "Copy"}) set(key, print);
    set("Add", s == 0);
    set("Modify", !a && print);
    set("Delete", !a && print);
    set("Sign", !a && print);
    set("CancelSign", a && print);
    // At most one of the two is visible, so they appear as one place in the bar that changes with
    // the audit.
    button(QStringLiteral("Sign"))->setVisible(!a && print);
    button(QStringLiteral("CancelSign"))->setVisible(a && print);
    m_ctl.commonTools(set);
    for (const char* key : {"Appendix", "Locate"}) set(key, s == 0);
    lblShow->setVisible(s == 2);
    cboShowTemplate->setVisible(s == 2);
    // A user without print templates has no list to choose from.
    lblPrint->setVisible(print && cboPrintTemplate->count() > 0);
    cboPrintTemplate->setVisible(print && cboPrintTemplate->count() > 0);
    const Globals& g = globals();
    const bool simple = g.gSysInfo && g.gSysInfo->SysAppStyle();
    // The simple style hides the entry buttons and their separator S1 altogether; the enabled
    // states set above do not bring them back.
    for (const char* key : {"Add", "Modify", "Delete", "Copy", "Save", "Cancel", "AddLine", "DelLine", "S1"})
        if (QAction* b = button(QString::fromLatin1(key))) b->setVisible(!simple);
    // The rate can be edited only during entry and only for a foreign currency.
    m_card->enableField(QStringLiteral("iExchRate"),
                        !isLocalCurrency(m_card->headText(QStringLiteral("cexch_name"))) && s != 0);
    // Comes last so that the operator's rights act on the states set above and are not overwritten
    // by them.
    applyButtonRights(side() == Side::AR ? QStringLiteral("Vou_AR_AR04") : QStringLiteral("Vou_AP_AP04"));
}

// Mode 0 audits; another value withdraws the audit.
bool frmVouchLr::SignVoucher(int mode) { return m_ctl.sign(mode != 0); }

bool frmVouchLr::signShown(bool cancel, QString& text)
{
    // The condition comes from the card's own head, not from LinkID, so it names the document in
    // view with the Zorvts it was loaded with.
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    const QString condition = auditCondition(headValue(head, QStringLiteral("cLink")), headValue(head, QStringLiteral("Zorvts")),
                                             headValue(head, QStringLiteral("cVouchType")),
                                             headValue(head, QStringLiteral("cVouchID")));
    return cancel ? m_bo->cancelAudit(condition, text) : m_bo->audit(condition, text);
}

void frmVouchLr::afterSign(bool cancel, const QString& reply)
{
    (void)reply;
    // A voucher is offered after an audit, not after its withdrawal.
    if (cancel) return;
    QString type = headValue(m_head, QStringLiteral("cVouchType"));
    // The type in the head counts first; the card's own type steps in when the head has none.
    if (type.isEmpty()) type = cVouchType;
    OfferOwnVoucher(type, m_shownNumber, headValue(m_head, QStringLiteral("dVouchDate")));
}

namespace {

// The attachment request of the shown document (the service's z:row form).
QString attachRequest(const QString& cardNum, qint64 keyId, bool red, bool closed)
{
    AttachRequest r;
    r.cardNum = cardNum;
    r.keyId = keyId;
    r.red = red;
    r.closed = closed;
    return r.toXml();
}

}  // namespace

void frmVouchLr::Delete() { m_ctl.remove(); }

// Asks before a deletion whether the document may go. Documents made from advanced expenses are
// refused first, without a query; then the attachments are looked up, and existing ones have to be
// removed by the user beforehand.
bool frmVouchLr::mayDelete()
{
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    // The origin is compared without outer blanks and without case, so " zz" is refused just like
    // "ZZ".
    if (headValue(head, QStringLiteral("cCoVouchType")).trimmed().compare(QLatin1String("ZZ"), Qt::CaseInsensitive) == 0) {
        SysMsgBox(QStringLiteral("代垫费用生成的应收单不能删除。"), mb::Information);
        return false;
    }
    VouchAttach attach(globals().gDb.Conn);
    QString err;
    bool has = false;
    const qint64 keyId = headValue(head, QStringLiteral("auto_id")).toLongLong();
    if (!attach.HasAttachments(attachRequest(sCardNum, keyId, !bDir, false), err, has)) {
        // Without an answer nothing is deleted.
        SysMsgBox(err, mb::Information);
        return false;
    }
    if (has) {
        PlainMsgBox(QStringLiteral("请先请删除单据附件！"), QStringLiteral("提示信息"), mb::Information);
        return false;
    }
    return true;
}

bool frmVouchLr::deleteShown(QString& shown)
{
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    // Zorvts goes along with the key, taken from the card as it is shown.
    return m_bo->deleteVouch(deleteCondition(LinkID), shown, headValue(head, QStringLiteral("Zorvts")));
}

// Opens the attachments of the stored document. Without a key or a positive auto_id it ends
// quietly, with strErr empty; otherwise strErr holds the first error the dialog reported.
bool frmVouchLr::Appendix(QString& strErr)
{
    strErr.clear();
    if (LinkID.isEmpty()) return false;
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    bool ok = false;
    const qint64 keyId = headValue(head, QStringLiteral("auto_id")).toLongLong(&ok);
    // No attachments for a document that is not stored.
    if (!ok || keyId <= 0) return false;
    const QAction* cancelSign = button(QStringLiteral("CancelSign"));
    // SetToolbarState enables CancelSign for an audited document, subject to the operator's
    // rights, so the button's state is used here to mark the request as closed.
    const bool closed = cancelSign && cancelSign->isEnabled();
    AttachmentDialog dialog(globals().gDb.Conn, attachRequest(sCardNum, keyId, !bDir, closed), this);
    dialog.confirmRemove = [](const QString& name) {
        return SysMsgBox(QStringLiteral("是否删除附件[") + name + QStringLiteral("]？"), mb::YesNo | mb::Question) == mb::IdYes;
    };
    connect(&dialog, &AttachmentDialog::refused, &dialog, [](const QString& m) { SysMsgBox(m, mb::Information); });
    // Errors are read twice: here for a failure while the dialog was being built, and after it
    // closes for one during use, unless the first already left a text.
    strErr = dialog.lastError();
    if (!strErr.isEmpty()) SysMsgBox(strErr, mb::Information);
    ShowModal(&dialog);
    if (strErr.isEmpty()) strErr = dialog.lastError();
    return false;
}

// Finds a document through the location dialog and shows it. The dialog is created once and owned
// by this window, which keeps the user's entries; type and direction are set each time, because
// bDir follows the document shown.
void frmVouchLr::Locate()
{
    if (!m_locate) {
        m_locate = new frmVouchLoc(this);
        m_locate->Start();
    }
    m_locate->cVouchType = cVouchType;
    m_locate->bplus = bDir;
    // A use that ends without OK is a cancel, never the previous answer.
    m_locate->bCancel = true;
    m_locate->LinkID.clear();
    ShowModal(m_locate);
    if (m_locate->bCancel) return;
    if (m_locate->LinkID.isEmpty()) {
        SysMsgBox(QStringLiteral("未发现符合条件的单据。"), mb::Information);
        return;
    }
    // The key has to be in place before the load, since location 0 means the document LinkID
    // names.
    LinkID = m_locate->LinkID;
    LoadVoucher(0);
}

// Offers the key to the print handler, then to the common one, and only then to this card's own
// commands. The comparisons expect the key in upper case, unlike the spelling in kButtons.
void frmVouchLr::ButtonClick(const QString& key)
{
    m_ctl.click(key, [this](const QString& k) {
        if (printButton(k, [this](const QString& item) { DropClick(item); }) || commonButton(k)) return true;
        if (k == QLatin1String("APPENDIX")) {
            QString err;
            Appendix(err);
        } else if (k == QLatin1String("LOCATE")) {
            Locate();
        } else {
            PlainMsgBox(kNotProvided);
        }
        return true;
    });
}

bool frmVouchLr::unload() { return m_ctl.unload(); }

void RegisterDocumentWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmVouchLr"), [](const WindowRequest& r) {
        QWidget* owner = nullptr;
        // Without a suitable owner no card is made and the request answers 0.
        if (!CardOwner(r, owner)) return 0;
        Globals& g = globals();
        // Until it is shown the card is ours: a failing start destroys it,
        // which gives the claim handed over back.
        auto w = std::make_unique<frmVouchLr>(owner);
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        // Members go in before Start, which reads them. Missing ones give a stored positive
        // document in state 0; the type chooser sends state 2 and its own direction.
        w->sCardNum = r.members.value(QStringLiteral("sCardNum"), familyKind(DocFamily::OtherDocument).card.number(g.sysId)).toString();
        w->windowClaim = r.claim;
        w->cVouchType = r.members.value(QStringLiteral("cVouchType")).toString();
        w->LinkID = r.members.value(QStringLiteral("LinkID")).toString();
        w->iVoucherState = r.members.value(QStringLiteral("iVoucherState"), 0).toInt();
        w->bDir = r.members.value(QStringLiteral("bDir"), true).toBool();
        w->Start();
        // Release ends the guard's ownership; from here the window deletes itself when closed.
        ShowPlaced(w.release());
        return 1;
    });
    // One call to this function also enters the type chooser and both invoice families, so the
    // cards the chooser opens for them come with it.
    RegisterTypeChooser(registry);
    RegisterSalesInvoiceWindows(registry);
    RegisterPurchaseInvoiceWindows(registry);
}

}  // namespace arap
