/*
 * Runs the card on which one receipt or payment is entered, shown, audited and deleted. Commands
 * such as Add, SaveVoucher and SignVoucher go to the controller m_ctl, which works through hooks
 * defined here such as mayModify, saveShown and signShown, and these reach the stored bill through
 * m_bo. LoadVoucher fills the card and then copies its contents into m_head and m_body, from which
 * headValue answers the checks. The state is 0 for a stored bill and 2 for a new one. The opener
 * sets type, key, state and claim before Start, and a change of type needs the operations bound
 * again.
 */
#include "settlements/windows/frmCloseLr.h"

#include "platform/bank/ChequeRegister.h"
#include "platform/contract/CRef.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "documents/windows/CardWindowParts.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/docsvc/PartnerCredit.h"
#include "platform/docsvc/StoredCardTemplates.h"
#include "platform/docsvc/close/CloseRules.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/suite/AutoFill.h"
#include "platform/suite/BillComponent.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/suite/PrintSet.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/text/DateText.h"
#include "platform/ui/ctlVoucher.h"
#include "settlements/windows/HxLaunch.h"
#include "settlements/windows/frmApproval.h"
#include "settlements/windows/frmCMPayResult.h"
#include "settlements/windows/frmCloseLoc.h"
#include "settlements/windows/frmVoucherList.h"
#include "shell/windows/RateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/windows/WindowPlacement.h"
#include "shell/windows/CardAudit.h"
#include "shell/windows/CardController.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/VoucherHelpers.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/clsTask.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>

namespace arap {

namespace {

// An unknown type gives an empty number, which Start then tries to work out once more from the
// type.
QString cardNumberOf(const QString& sysId, const QString& type)
{
    const DocKind* k = docKind(type);
    return k ? k->card.number(sysId) : QString();
}

const QString kNotProvided = QStringLiteral("此功能暂未提供。");
const QString kBillGone = QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。");
constexpr qint64 kHelpAr = 99350005;
constexpr qint64 kHelpAp = 99300005;

// Pairs with an empty key separate the groups. ButtonClick compares the keys in upper case, so
// "Chg" here is "CHG" there; a new button needs its branch in that spelling.
const CardButton kButtons[] = {
    {"Print", "打印"},     {"Preview", "预览"},   {"Output", "输出"},   {"", ""},             {"Copy", "复制"},
    {"Add", "增加"},       {"Modify", "修改"},    {"Delete", "删除"},   {"Save", "保存"},     {"Cancel", "放弃"},
    {"Sign", "审核"},      {"CancelSign", "弃审"}, {"ViewEA", "查审"},   {"", ""},             {"AddLine", "增行"},
    {"DelLine", "删行"},   {"", ""},              {"Locate", "定位"},   {"First", "首张"},    {"Previous", "上张"},
    {"Next", "下张"},      {"Last", "末张"},      {"", ""},             {"Hx", "核销"},       {"Chg", "切换"},
    {"Register", "登记"},  {"Update", "刷新"},    {"", ""},             {"Help", "帮助"},     {"Quit", "退出"},
};

// The key head fields whose enabled state a template decides; a note's
// bill also keeps its number field closed.
QStringList keyFields(Side side)
{
    // The names are lower case because they also serve as XML attribute names, which are
    // case-sensitive. Writing and reading the enabled record both use this list, so they agree on
    // the spelling.
    return {QStringLiteral("cvouchid"),   QStringLiteral("dvouchdate"),
            QStringLiteral("cdwcode"),    side == Side::AP ? QStringLiteral("cvenabbname") : QStringLiteral("ccusabbname"),
            QStringLiteral("cexch_name"), QStringLiteral("iexchrate"),
            QStringLiteral("iamount_f"),  QStringLiteral("iamount"),
            QStringLiteral("cnoteno")};
}

// Trims first, so a padded source type such as " 5A" still counts.
bool isNoteBill(const QString& source) { return source.trimmed().startsWith(QLatin1Char('5')); }
bool isTrue(const QString& text) { return xmlFlag(text); }

// Changes the first row and does nothing when the row set is empty.
void setHeadAttribute(QDomDocument& head, const QString& key, const QString& value)
{
    QDomElement row = head.elementsByTagName(QStringLiteral("z:row")).item(0).toElement();
    if (!row.isNull()) row.setAttribute(key, value);
}

}  // namespace

// Sets up the widgets, menus and title. The bill type, the key and the operations are not usable
// yet; they arrive before and in Start.
frmCloseLr::frmCloseLr(QWidget* parent)
    : CardWindow(parent, kButtons, QStringLiteral("Voucher1")), m_ctl(*this, *this, iVoucherState, LinkID)
{
    setObjectName(QStringLiteral("frmCloseLr"));
    addPrintMenus();
    // These keys come back through DropClick, which compares them in upper case.
    addDropMenu(QStringLiteral("Hx"), {{QStringLiteral("SameHx"), QStringLiteral("同币种")}, {QStringLiteral("DiffHx"), QStringLiteral("异币种")}});
    setOwnToolTip(QStringLiteral("Register"), QStringLiteral("支票登记"));
    setWindowTitle(QStringLiteral("收付款单录入"));
    resize(1000, 700);
}

frmCloseLr::~frmCloseLr() = default;

QString frmCloseLr::sysId() const { return hasGlobals() ? globals().sysId : QStringLiteral("AR"); }

// Reads the XML that recordEnabledStates left on the card widget; it is empty before a template
// was applied.
QString frmCloseLr::enabledRecord() const { return m_card ? m_card->property("tag").toString() : QString(); }

// Answers from the row set last read from the card, not from the boxes, so text typed since then
// is not seen. Without a row the answer is empty.
QString frmCloseLr::headValue(const QString& key) const
{
    const QList<RowValues> rows = rowsetValues(m_head);
    return rows.isEmpty() ? QString() : rows.first().value(key);
}

// An empty currency counts as local, so SetToolbarState keeps the exchange rate closed until a
// foreign currency is entered.
bool frmCloseLr::isLocalCurrency(const QString& currency) const
{
    const Globals& g = globals();
    const QString local = g.gSysInfo ? g.gSysInfo->LocalCurrency() : QStringLiteral("人民币");
    return currency.isEmpty() || currency == local;
}

// Sets up in order of dependence: type, card number, business object, operations, template lists,
// and then the controller's open. The later steps use what the earlier ones left behind.
void frmCloseLr::Start()
{
    // Done first, so the claim that came with the window has its keeper before the longer setup
    // starts.
    m_ctl.adoptWindowClaim(windowClaim);
    Globals& g = globals();
    const bool ar = side() == Side::AR;
    if (cVouchType.isEmpty()) cVouchType = ar ? closebill::kReceipt : closebill::kPayment;
    // Depends on the type, so it follows the default type above. A number given by the opener is
    // kept.
    if (sCardNum.isEmpty()) sCardNum = cardNumberOf(sysId(), cVouchType);
    m_card->setRuleColors(g.gRuleColor1, g.gRuleColor2);
    setWindowIcon(ModuleIcon(sysId()));
    setProperty("HelpContextID", ar ? kHelpAr : kHelpAp);

    m_bo = std::make_unique<CloseBillBO>();
    m_bo->setOpening(bFirst);
    QString err;
    // Without a login the object exists but stays uninitialised. An error text from init is not
    // shown here.
    if (g.gLogin) {
        m_bo->init(*g.gLogin, g.gDb.Conn, g.gSysInfo, err);
        m_bo->setTemplateSource(
            std::make_shared<StoredCardTemplates>(g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor()));
    }
    // The operations are made for one bill type and for this object, which is why SwitchType sets
    // them again.
    m_ctl.setOps(documentOpsOver(*m_bo, cVouchType, bFirst));
    // LoadVoucher looks up a stored bill's template in this list, so it has to be filled before
    // the card opens.
    loadTemplateLists();
    m_ctl.open([this](const char* key, bool on) {
        enableButton(QString::fromLatin1(key), on);
        // Runs after each button change, since switching a button may leave separators with
        // nothing between them.
        collapseSeparators();
    });
    if (g.gDb.Conn) {
        clsAutoFill fill;
        m_card->setAutoFillRelations(fill.GetCustomRelationRecord(*g.gDb.Conn, sCardNum));
    }
    initPrintSet(g.gLogin ? g.gLogin->UserId() : g.userId);
}

void frmCloseLr::loadTemplateLists()
{
    FillTemplateLists(sCardNum, cboShowTemplate, cboPrintTemplate, m_vtId);
    // When the fill selected nothing, the first template is taken, so a list with entries has a
    // choice.
    if (cboShowTemplate->count() > 0 && cboShowTemplate->currentIndex() < 0) cboShowTemplate->setCurrentIndex(0);
}

// Rebuilds the card for a template. The card is hidden meanwhile, and LoadVoucher shows it again
// when the data is in.
void frmCloseLr::applyTemplate(int vtId)
{
    Globals& g = globals();
    m_card->hide();
    m_card->setTemplate(m_bo->cardTemplate(sCardNum, vtId));
    // Must directly follow setTemplate: later steps open and close fields, and then the template's
    // own states could no longer be read.
    recordEnabledStates();
    lblTitle->setText(m_card->title());
    lblTitle->setFont(m_card->titleFont());
    // The title is shown by lblTitle, so the card's own copy is cleared once text and font have
    // been taken from it.
    m_card->setTitle(QString());
    if (g.gDb.Conn) {
        clsBillComponent bill;
        if (bill.InitBill(*g.gDb.Conn, closebill::numberKind(side(), cVouchType))) m_card->setBillFormat(bill.GetBillFormat());
    }
}

// The key fields' enabled states under the template, as "<enabled/>".
void frmCloseLr::recordEnabledStates()
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("enabled"));
    const QList<VoucherField> fields = m_card->model().headFields();
    for (const QString& key : keyFields(side())) {
        // A key field the template does not contain keeps this value and is recorded as closed.
        bool enabled = false;
        for (const VoucherField& f : fields)
            if (f.key.compare(key, Qt::CaseInsensitive) == 0) enabled = m_card->model().isFieldEnabled(f);
        e.setAttribute(key, enabled ? QStringLiteral("1") : QStringLiteral("0"));
    }
    doc.appendChild(e);
    // Indent -1 writes the XML without added line breaks or blanks. It is kept on the widget,
    // where enabledRecord finds it.
    m_card->setProperty("tag", doc.toString(-1).trimmed());
}

// A note's bill keeps its key fields closed; any other bill gets the
// template's states back.
void frmCloseLr::applyKeyFieldStates()
{
    if (isNoteBill(headValue(QStringLiteral("cCoVouchType")))) {
        // keyFields names the partner field of one side; adding both names closes the field
        // whichever side's name the template uses.
        for (const QString& key : keyFields(side()) + QStringList{QStringLiteral("ccusabbname"), QStringLiteral("cvenabbname")})
            m_card->enableField(key, false);
        return;
    }
    QDomDocument holder;
    const QDomElement e = messageElement(enabledRecord(), holder);
    // Without a record the fields keep their present states.
    if (e.isNull()) return;
    for (const QString& key : keyFields(side()))
        if (e.hasAttribute(key)) m_card->enableField(key, e.attribute(key) == QLatin1String("1"));
}

// Loads a bill, or an empty new one in state 2, and shows it. Location 0 goes by LinkID. It
// returns false when a new bill has no usable template or when the bill asked for no longer
// exists; callers that change the state beforehand must then set it back, as copyShown does.
bool frmCloseLr::LoadVoucher(int location)
{
    ShowWait(QStringLiteral("正在加载数据，请稍侯..."));
    Globals& g = globals();
    // Covers a load that comes before Start made the object; it repeats the setup needed for
    // reading.
    if (!m_bo) {
        m_bo = std::make_unique<CloseBillBO>();
        m_bo->setOpening(bFirst);
        QString e;
        if (g.gLogin) m_bo->init(*g.gLogin, g.gDb.Conn, g.gSysInfo, e);
        m_ctl.setOps(documentOpsOver(*m_bo, cVouchType, bFirst));
    }
    QString err;
    int vtId = 0;
    QDomDocument head, body;
    // The load's own error text is not shown: an empty head tells enough.
    if (iVoucherState == 2) {
        // The template is chosen first, and the load then runs with key 0 and no stored bill to
        // produce the rows of a new one.
        m_bo->newCardTemplate(sCardNum, vtId, err);
        m_bo->load(billLoadCondition(0, QString(), cVouchType, location, bFirst), head, body, vtId, err);
    } else if (const DocAnswer a = m_ctl.fetch(location, head, body); a.ok && cboShowTemplate->findData(a.vtId) >= 0) {
        // A stored bill shows in the template it was saved with, when the
        // operator may use that one.
        vtId = a.vtId;
    }
    // Still 0 when the stored bill's template is not in the operator's list or the fetch failed. A
    // stored bill then falls back to the default template, while a new one is refused.
    if (vtId == 0) {
        if (iVoucherState == 2) {
            // The wait window goes before a message box opens, so it does not stay up while the
            // user reads.
            CloseWait();
            SysMsgBox(kNoCardTemplateRight, mb::Critical);
            return false;
        }
        if (g.gDb.Conn && g.gLogin)
            vtId = CardTemplates(*g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor()).defaultTemplate(sCardNum);
    }
    // Paging between bills of one template skips the costly rebuild. The comparison needs the old
    // m_vtId, so it comes before the assignment; an id of 0 is applied each time.
    if (vtId != m_vtId || vtId == 0) applyTemplate(vtId);
    m_vtId = vtId;
    // Writes the template in use into the head, so a bill shown in the default template carries
    // that id and not its stored one.
    setHeadAttribute(head, QStringLiteral("VT_ID"), QString::number(vtId));
    if (const int i = cboShowTemplate->findData(m_vtId); i >= 0) cboShowTemplate->setCurrentIndex(i);
    if (iVoucherState == 2) m_card->newVoucher(VoucherModel::kNewCard, head, body);
    if (iVoucherState == 0 && !LinkID.isEmpty()) {
        const QString currency = rowsetValues(head).value(0).value(QStringLiteral("cexch_name"));
        // The decimals depend on the currency and are set before the data, so that the rate is
        // shown with them.
        m_card->setFieldDecimals(0, QStringLiteral("iExchRate"), ExchRateDecimals(currency));
    }
    m_card->setVoucherData(head, body);
    // Reads back what the card now holds; the lines below rely on it, because headValue looks in
    // m_head.
    m_card->getVoucherData(m_head, m_body);
    if (iVoucherState != 2) {
        // A key was asked for by location 0 but no head came back, so the bill is gone. The card
        // is shown again before leaving, and the key is cleared so that the toolbar offers nothing
        // on it.
        if (location == 0 && !LinkID.isEmpty() && headValue(QStringLiteral("iID")).isEmpty()) {
            m_card->show();
            LinkID.clear();
            CloseWait();
            SysMsgBox(kBillGone, mb::Information);
            return false;
        }
        // Follows the bill actually loaded, which after paging is not the one asked for. With no
        // bill found it becomes empty.
        LinkID = headValue(QStringLiteral("iID"));
        m_shownNumber = headValue(QStringLiteral("cVouchID"));
    }
    // Comes after m_head is refreshed, since the source type in it decides whether the key fields
    // are closed.
    applyKeyFieldStates();
    applyTitleColour();
    m_card->show();
    m_card->setFocus();
    CloseWait();
    return true;
}

// Bills against the side's own direction carry a red title.
void frmCloseLr::applyTitleColour()
{
    // True when both tests agree: a payment on the AR side gives true and true, a receipt on the
    // AP side false and false. A receipt on AR or a payment on AP gives a mixed pair and keeps the
    // template's colour.
    const bool counter = (side() == Side::AR) == (cVouchType == closebill::kPayment);
    QPalette pal = lblTitle->palette();
    pal.setColor(QPalette::WindowText, counter ? QColor(255, 0, 0) : m_card->titleColor());
    lblTitle->setPalette(pal);
    lblTitle->setProperty("red", counter);
}

// The number box is open where the rules for this type let the user type a number. It needs m_bo.
void frmCloseLr::enableNumberField() { m_card->enableField(QStringLiteral("cVouchID"), m_bo->allowManualNumber(cVouchType)); }

void frmCloseLr::Add() { m_ctl.add(); }

void frmCloseLr::newCardShown()
{
    enableNumberField();
    SetVoucherNo();
}

void frmCloseLr::Copy() { m_ctl.copy(); }

// Makes a new bill from the one shown. The old rows are saved, a new card is loaded over them, the
// rows are put back, and what belonged to the original alone is removed.
void frmCloseLr::copyShown()
{
    QDomDocument keptHead, keptBody;
    m_card->getVoucherData(keptHead, keptBody);
    // QDomDocument copies share their nodes, so a deep clone is needed to keep the old rows apart
    // from the documents the load works on.
    keptHead = keptHead.cloneNode(true).toDocument();
    keptBody = keptBody.cloneNode(true).toDocument();
    // The state must be 2 before the load, or the stored bill would be read again. If the load
    // fails, the state returns to 0 and the entry is released.
    iVoucherState = 2;
    if (!LoadVoucher(0)) {
        iVoucherState = 0;
        m_ctl.releaseEntry();
        return;
    }
    m_card->newVoucher(VoucherModel::kCopyCard, keptHead, keptBody);
    // Clears the key, number, auditor, note, origin and voucher links. With the old key the copy
    // would pass for the stored bill.
    for (const char* key : {"iID", "cVouchID", "cCheckMan", "cCancelMan", "cNoteNo", "cCoVouchType", "cCoVouchID", "cCancelNo", "cPZID"})
        m_card->setHeadText(QString::fromLatin1(key), QString());
    // A copied bank flag would make CheckModifyRight or CheckBankState refuse the new bill.
    for (const char* key : {"bFromBank", "bToBank", "bSure"}) m_card->setHeadText(QString::fromLatin1(key), QStringLiteral("False"));
    const Globals& g = globals();
    m_card->setHeadText(QStringLiteral("cOperator"), g.gLogin ? g.gLogin->UserName() : g.userName);
    // The copied head brought the original's template id; the card is drawn in m_vtId.
    m_card->setHeadText(QStringLiteral("VT_ID"), QString::number(m_vtId));
    // Has to precede the key-field states: they read the source type from m_head, and with it now
    // cleared, the copy of a note's bill gets its key fields open.
    m_card->getVoucherData(m_head, m_body);
    applyKeyFieldStates();
    enableNumberField();
    SetVoucherNo();
    m_card->focusFirstField();
}

// Judges the head already loaded, without asking the database. False with an empty message means
// there is no bill, and the callers then show nothing. With bDelete a bill made from a note is
// refused as well; for a change it passes.
bool frmCloseLr::CheckModifyRight(const QString& key, QString& message, bool bDelete)
{
    message.clear();
    if (key.isEmpty()) return false;
    const QString source = headValue(QStringLiteral("cCoVouchType")).trimmed();
    // A chain, so one reason is reported: a bill that is both from the bank and exported gets the
    // first text.
    if (isTrue(headValue(QStringLiteral("bFromBank")))) message = closebill::kFromBank;
    else if (isTrue(headValue(QStringLiteral("bToBank")))) message = closebill::kToBank;
    else if (bDelete && isNoteBill(source)) message = closebill::kNoteBill;
    else if (source.compare(QLatin1String("WH"), Qt::CaseInsensitive) == 0) message = closebill::kClaimCentre;
    if (!message.isEmpty()) return false;
    const std::shared_ptr<DocRights> rights = m_bo ? m_bo->session().rights : nullptr;
    const QString partner = headValue(QStringLiteral("cDwCode"));
    // Without a rights object both the partner and the department check are passed over.
    if (rights && !rights->partner(partner, true)) {
        const QString abbr = headValue(partnerColumns(side() == Side::AP).abbr);
        message = (side() == Side::AP ? QStringLiteral("您没有使用供应商[") : QStringLiteral("您没有使用客户[")) + partner
                  + QLatin1Char(' ') + abbr + QStringLiteral("]的权限。");
        return false;
    }
    const QString dept = headValue(QStringLiteral("cDeptCode"));
    if (dept.isEmpty()) return true;
    if (rights && !rights->department(dept, true)) {
        message = QStringLiteral("您没有使用部门[") + dept + QLatin1Char(' ') + headValue(QStringLiteral("cDepName"))
                  + QStringLiteral("]的权限。");
        return false;
    }
    return true;
}

void frmCloseLr::Modify() { m_ctl.modify(); }

bool frmCloseLr::mayModify()
{
    QString message;
    if (CheckModifyRight(LinkID, message, false)) return true;
    if (!message.isEmpty()) SysMsgBox(message, mb::Information);
    return false;
}

// The order matters: the second call closes a note's number field again after the first may have
// opened it.
void frmCloseLr::modifying()
{
    enableNumberField();
    applyKeyFieldStates();
}

// Draws a number for a new or edited bill and shows it; a bill merely viewed keeps its own. The
// head is read fresh from the card, so the number is drawn for the values now entered.
void frmCloseLr::SetVoucherNo()
{
    if (iVoucherState == 0 || !m_bo) return;
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    const QString number = m_bo->provisionalNumber(cVouchType, head, QStringLiteral("取假号"));
    // The flag is true when the number is not retaken and may also be typed by hand. The last
    // number drawn goes along for comparison.
    m_ctl.showDrawnNumber(QStringLiteral("cVouchID"), number,
                          !m_bo->retakeNumber(cVouchType) && m_bo->allowManualNumber(cVouchType), m_lastProvisional);
}

bool frmCloseLr::SaveVoucher() { return m_ctl.save(); }

// False from the card check or from the save leaves LinkID untouched. The alarms below appear
// after success and do not undo it.
bool frmCloseLr::saveShown()
{
    if (!m_ctl.cardChecked()) return false;
    QDomDocument head;
    QString text;
    // Two callbacks, the check and the save proper, each forwarding to m_bo. On success the head
    // holds the saved rows and the text any contract alarms.
    if (!m_ctl.saveRowsets([this](auto&&... a) { return m_bo->check(a...); },
                           [this](auto&&... a) { return m_bo->saveEntered(a...); }, head, text))
        return false;
    if (!text.isEmpty()) {
        frmCMPayResult alarms(this);
        alarms.AddData(text);
        ShowModal(&alarms);
    }
    // A new bill has no key before the save, so it is taken from the saved head.
    LinkID = rowsetValues(head).value(0).value(QStringLiteral("iID"));
    return true;
}

// Serves the button and the step after a save. After a save most outcomes stay silent, because the
// user did not ask; from the button they are reported.
void frmCloseLr::RegisterCheque(bool bAfterSave)
{
    // Receipts carry no cheque of ours; after a save only with the option.
    if (cVouchType == closebill::kReceipt || LinkID.isEmpty()) return;
    const Globals& g = globals();
    if (bAfterSave && !(g.gSysInfo && g.gSysInfo->bCheckRegister())) return;
    ChequeValues v;
    v.account = headValue(QStringLiteral("cCode"));
    v.number = headValue(QStringLiteral("cNoteNo"));
    v.settleStyle = headValue(QStringLiteral("cSSCode"));
    // An amount that cannot be read counts as zero.
    v.amount = readAmount(headValue(QStringLiteral("iAmount"))).value_or(Money());
    v.date = readDate(headValue(QStringLiteral("dVouchDate")));
    v.department = headValue(QStringLiteral("cDepName"));
    v.person = headValue(QStringLiteral("cPersonName"));
    v.remark = headValue(QStringLiteral("cDigest"));
    v.payee = headValue(side() == Side::AP ? QStringLiteral("cVenName") : QStringLiteral("cCusName"));
    clsZPDJ reg;
    reg.init(m_bo->session());
    // Decides whether this bill's cheque is handled at all; a no ends without a message.
    if (!reg.ZPControl(chequeRequest(v))) return;
    const auto report = [&reg] {
        if (!reg.zpmsg.isEmpty()) SysMsgBox(reg.zpmsg, mb::Information);
    };
    const QString registered = QStringLiteral("此支票已被登记过");
    switch (reg.zpcheck()) {
    // Nothing is registered in this case; the reason is told to a user who pressed the button.
    case 1:
        if (!bAfterSave) report();
        return;
    case 2:
        // Called back during the registration below, so the user confirms the values before
        // anything is entered. It must be set before StartZPDJ.
        reg.confirm = [](const ChequeValues& c) {
            const QString shown = QStringLiteral("科目：%1\n支票号：%2\n金额：%3\n日期：%4\n收款人：%5\n\n是否登记该支票？")
                                      .arg(c.account, c.number, c.amount.toString(), dateText(c.date), c.payee);
            return SysMsgBox(shown, mb::YesNo | mb::Question) == mb::IdYes;
        };
        reg.StartZPDJ(!bAfterSave);
        report();
        return;
    case 4:
        // The two uses part here: the button reports the cheque as registered already, while a
        // save updates the existing entry with the bill's values.
        if (!bAfterSave) {
            SysMsgBox(registered, mb::Information);
            return;
        }
        reg.UpdateZPDJ();
        report();
        return;
    default:
        if (!bAfterSave) SysMsgBox(registered, mb::Information);
        return;
    }
}

// Returns the refusal text, empty when there is none. Cancelling looks at bFromBank alone;
// auditing refuses bToBank without bSure. An exported and confirmed payment passes.
QString frmCloseLr::CheckBankState(bool bCancel) const
{
    if (bCancel) return xmlFlag(headValue(QStringLiteral("bFromBank"))) ? closebill::kBankNoCancel : QString();
    if (xmlFlag(headValue(QStringLiteral("bToBank"))) && !xmlFlag(headValue(QStringLiteral("bSure"))))
        return closebill::kBankUnconfirmed;
    return QString();
}

bool frmCloseLr::SignVoucher(bool bCancel) { return m_ctl.sign(bCancel); }

bool frmCloseLr::maySign(bool cancel)
{
    const QString refusal = CheckBankState(cancel);
    if (!refusal.isEmpty()) SysMsgBox(refusal, mb::Information);
    return refusal.isEmpty();
}

// Stands before the audit of a payment. True means go on: no approval is needed or the window
// completed it. False keeps the bill unaudited.
bool frmCloseLr::signGate(bool cancel)
{
    if (cancel || cVouchType != closebill::kPayment) return true;
    clsJorbExamine flow;
    flow.init(m_bo->session());
    if (!flow.NeedEAFControl(kPaymentBillKind, LinkID)) return true;
    QString opinion;
    const QString bill = lblTitle->text() + QLatin1Char(' ') + headValue(QStringLiteral("cVouchID"));
    if (LoadEAUI(flow, kPaymentBillKind, LinkID, bill, opinion, this)) return true;
    // Errnum 0 means the approval was left without an error, so the card stays silent.
    if (flow.Errnum != 0) SysMsgBox(flow.ErrDescript, mb::Critical);
    return false;
}

bool frmCloseLr::signShown(bool cancel, QString& text)
{
    // Built from the loaded head. The Zorvts value goes along with key and number, as it does in
    // deleteShown.
    const QString condition = billAuditCondition(headValue(QStringLiteral("iID")), headValue(QStringLiteral("Zorvts")),
                                                 headValue(QStringLiteral("cVouchType")), headValue(QStringLiteral("cVouchID")));
    return cancel ? m_bo->cancelAudit(condition, text) : m_bo->audit(condition, text);
}

void frmCloseLr::afterSign(bool cancel, const QString& reply)
{
    if (cancel) {
        SysMsgBox(QStringLiteral("弃审成功！"), mb::Information);
        return;
    }
    // The offer to make a voucher is left out when the audit answered "FALSE".
    if (reply != QLatin1String("FALSE"))
        OfferOwnVoucher(headValue(QStringLiteral("cVouchType")), headValue(QStringLiteral("cVouchID")),
                        headValue(QStringLiteral("dVouchDate")));
}

void frmCloseLr::CancelEntry() { m_ctl.cancelEntry(); }

void frmCloseLr::Delete() { m_ctl.remove(); }

bool frmCloseLr::mayDelete()
{
    QString message;
    if (CheckModifyRight(LinkID, message, true)) return true;
    if (!message.isEmpty()) SysMsgBox(message, mb::Information);
    return false;
}

bool frmCloseLr::deleteShown(QString& shown)
{
    return m_bo->deleteBill(billDeleteCondition(LinkID, false), shown, headValue(QStringLiteral("Zorvts")));
}

// Turns the card to the other bill type, from state 0 alone, so an entry in progress is not lost.
void frmCloseLr::SwitchType()
{
    if (iVoucherState != 0) return;
    cVouchType = cVouchType == closebill::kReceipt ? closebill::kPayment : closebill::kReceipt;
    sCardNum = cardNumberOf(sysId(), cVouchType);
    // Zero matches no template in use, which makes LoadVoucher apply the one for the new type.
    m_vtId = 0;
    LinkID.clear();
    // Must come before the load, which fetches through these operations; the old ones still belong
    // to the previous type.
    m_ctl.setOps(documentOpsOver(*m_bo, cVouchType, bFirst));
    loadTemplateLists();
    LoadVoucher(4);
    // Filled a second time because the load has set m_vtId, and the list can now select that
    // template.
    loadTemplateLists();
}

void frmCloseLr::showTemplateChoice(int index)
{
    // A stored bill keeps its template. The index is -1 when the list is emptied, as happens on a
    // refill.
    if (iVoucherState != 2 || index < 0) return;
    m_ctl.switchTemplate(
        cboShowTemplate->itemData(index).toInt(), m_vtId,
        [this](int id) {
            applyTemplate(id);
            // A new template rebuilds the fields, so the rule for the number box has to be applied
            // again.
            enableNumberField();
        },
        [](QDomDocument& head, int id) { setHeadAttribute(head, QStringLiteral("VT_ID"), QString::number(id)); });
}

// Derives the buttons from the state, the key and the auditor. A stored, unaudited bill in state 0
// offers Modify and Delete; once audited it loses both but keeps printing, copying and the audit
// buttons.
void frmCloseLr::SetToolbarState()
{
    const int s = iVoucherState;
    const bool k = !LinkID.isEmpty();
    // A name in the auditor field is what marks a bill as audited.
    const bool a = !headValue(QStringLiteral("cCheckMan")).isEmpty();
    const bool print = s == 0 && k;
    const bool payment = cVouchType == closebill::kPayment;
    const bool approvals = side() == Side::AP && payment;
    auto set = [this](const char* key, bool enabled) { enableButton(QString::fromLatin1(key), enabled); };
    // Audit and cancel audit both stay offered: the service refuses what
    // does not apply.
    for (const char* key : {"Print", "Preview", "Output", "Copy", "Sign", "CancelSign", "Hx"}) set(key, print);
    set("Add", s == 0 && m_vtId != 0);
    set("Modify", !a && print);
    set("Delete", !a && print);
    set("ViewEA", print && approvals);
    // The controller sets its shared buttons through the same setter.
    m_ctl.commonTools(set);
    for (const char* key : {"Chg", "Locate"}) set(key, s == 0);
    set("Register", print && payment);
    set("Help", true);
    set("Quit", true);
    collapseSeparators();
    lblShow->setVisible(s == 2);
    cboShowTemplate->setVisible(s == 2);
    lblPrint->setVisible(print);
    cboPrintTemplate->setVisible(print);
    // The currency is read from the card and not from m_head, so a change just typed counts. The
    // rate opens for a foreign currency outside state 0.
    m_card->enableField(QStringLiteral("iExchRate"), !isLocalCurrency(m_card->headText(QStringLiteral("cexch_name"))) && s != 0);
    // Comes after the states above, so none of them switches a button back on against the
    // operator's rights.
    applyButtonRights(side() == Side::AR ? QStringLiteral("Vou_AR_ARR") : QStringLiteral("Vou_AP_APP"));
}

// ---------------------------------------------------------------- buttons

void frmCloseLr::ButtonClick(const QString& key)
{
    m_ctl.click(key, [this](const QString& k) {
        // The branch is empty because the call has already handled the key. Print keys are tried
        // first and the common buttons last; a key nobody takes ends in the message.
        if (printButton(k, [this](const QString& item) { DropClick(item); })) {
        } else if (k == QLatin1String("CHG")) {
            SwitchType();
        } else if (k == QLatin1String("REGISTER")) {
            RegisterCheque(false);
        } else if (k == QLatin1String("LOCATE")) {
            locate();
        } else if (k == QLatin1String("HX")) {
            // Pressing the button itself, without its menu, repeats the last currency choice.
            Verify(LastHxSameCurrency());
        } else if (k == QLatin1String("VIEWEA")) {
            ViewApproval();
        } else if (!commonButton(k)) {
            // Printing and location come with their own work.
            PlainMsgBox(kNotProvided);
        }
        return true;
    });
}

void frmCloseLr::locate()
{
    const std::optional<QString> found = frmCloseLoc::Locate(this, cVouchType);
    // A cancelled dialog leaves the card alone, whereas an empty key below is a search without a
    // result.
    if (!found) return;
    if (found->isEmpty()) {
        SysMsgBox(QStringLiteral("未发现符合条件的单据。"), mb::Information);
        return;
    }
    // The key is set first because a load with location 0 goes by LinkID.
    LinkID = *found;
    LoadVoucher(0);
}

// Handles the items of the drop-down menus. Printing returns early; after a verification the
// toolbar is refreshed even if an error was shown, since the bill may have been audited on the
// way.
void frmCloseLr::DropClick(const QString& key)
{
    const QString k = key.toUpper();
    try {
        // The new engine prints the bill by its key.
        if (printDrop(k, headValue(QStringLiteral("iID")))) return;
        if (k != QLatin1String("SAMEHX") && k != QLatin1String("DIFFHX")) return;
        Verify(k == QLatin1String("SAMEHX"));
    } catch (const Error& e) {
        SysMsgBox(e.description(), mb::Information);
    }
    SetToolbarState();
}

// Needs an audited bill, so an unaudited one is audited first, with its bank and approval checks.
// If that fails, the verification does not start.
void frmCloseLr::Verify(bool sameCurrency)
{
    if (LinkID.isEmpty() || iVoucherState != 0) return;
    if (headValue(QStringLiteral("cCheckMan")).isEmpty()) {
        if (!SignVoucher(false)) return;
        SetToolbarState();
    }
    LaunchHx(side(), rowsetValues(m_head).value(0), rowsetValues(m_body), sameCurrency);
}

void frmCloseLr::ViewApproval()
{
    if (LinkID.isEmpty()) return;
    clsJorbExamine flow;
    flow.init(m_bo->session());
    const QString bill = lblTitle->text() + QLatin1Char(' ') + headValue(QStringLiteral("cVouchID"));
    // The approval history appears in its own window; the error text is shown when that fails.
    if (!ResearchEAStream(flow, kPaymentBillKind, headValue(QStringLiteral("iID")), bill, this))
        SysMsgBox(flow.ErrDescript, mb::Information);
}

bool frmCloseLr::unload() { return m_ctl.unload(); }

// The factory answers 0 when no owner can be settled and 1 once the window is shown.
void RegisterSettlementWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmCloseLr"), [](const WindowRequest& r) {
        QWidget* owner = nullptr;
        if (!CardOwner(r, owner)) return 0;
        Globals& g = globals();
        auto w = std::make_unique<frmCloseLr>(owner);
        // Qt deletes the window when it closes. Until release() below, the unique_ptr owns it and
        // frees it if the setup throws.
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        const bool ap = g.side() == Side::AP;
        // A request without a type gets the side's own: payments for AP, receipts for AR.
        w->cVouchType = r.members.value(QStringLiteral("cVouchType"), ap ? closebill::kPayment : closebill::kReceipt).toString();
        w->sCardNum = r.members.value(QStringLiteral("sCardNum")).toString();
        w->LinkID = r.members.value(QStringLiteral("LinkID")).toString();
        w->iVoucherState = r.members.value(QStringLiteral("iVoucherState"), 0).toInt();
        w->bFirst = r.members.value(QStringLiteral("bFirst"), false).toBool();
        // The members must be in place before Start, which adopts this claim and loads by the
        // type, key and state given.
        w->windowClaim = r.claim;
        w->Start();
        ShowPlaced(w.release());
        return 1;
    });
}

}  // namespace arap
