#include "settlements/windows/frmCloseLr.h"

#include "platform/bank/ChequeRegister.h"
#include "platform/contract/CRef.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "documents/windows/CardWindowParts.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/docsvc/DocXml.h"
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
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/windows/CardAudit.h"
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

QString cardNumberOf(const QString& sysId, const QString& type)
{
    const DocKind* k = docKind(type);
    return k ? k->card.number(sysId) : QString();
}

const QString kNotProvided = QStringLiteral("此功能暂未提供。");
const QString kBillGone = QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。");
constexpr qint64 kHelpAr = 99350005;
constexpr qint64 kHelpAp = 99300005;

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
    return {QStringLiteral("cvouchid"),   QStringLiteral("dvouchdate"),
            QStringLiteral("cdwcode"),    side == Side::AP ? QStringLiteral("cvenabbname") : QStringLiteral("ccusabbname"),
            QStringLiteral("cexch_name"), QStringLiteral("iexchrate"),
            QStringLiteral("iamount_f"),  QStringLiteral("iamount"),
            QStringLiteral("cnoteno")};
}

bool isNoteBill(const QString& source) { return source.trimmed().startsWith(QLatin1Char('5')); }
bool isTrue(const QString& text) { return xmlFlag(text); }

// The description a failed step is shown with.
QString errorDescription(const std::exception& e)
{
    if (const auto* error = dynamic_cast<const Error*>(&e)) return error->description();
    return QString::fromUtf8(e.what());
}

void setHeadAttribute(QDomDocument& head, const QString& key, const QString& value)
{
    QDomElement row = head.elementsByTagName(QStringLiteral("z:row")).item(0).toElement();
    if (!row.isNull()) row.setAttribute(key, value);
}

}  // namespace

frmCloseLr::frmCloseLr(QWidget* parent) : CardWindow(parent, kButtons, QStringLiteral("Voucher1"))
{
    setObjectName(QStringLiteral("frmCloseLr"));
    addPrintMenus();
    addDropMenu(QStringLiteral("Hx"), {{QStringLiteral("SameHx"), QStringLiteral("同币种")}, {QStringLiteral("DiffHx"), QStringLiteral("异币种")}});
    setOwnToolTip(QStringLiteral("Register"), QStringLiteral("支票登记"));
    setWindowTitle(QStringLiteral("收付款单录入"));
    resize(1000, 700);
}

frmCloseLr::~frmCloseLr() = default;

QString frmCloseLr::sysId() const { return hasGlobals() ? globals().sysId : QStringLiteral("AR"); }

QString frmCloseLr::enabledRecord() const { return m_card ? m_card->property("tag").toString() : QString(); }

QString frmCloseLr::headValue(const QString& key) const
{
    const QList<RowValues> rows = rowsetValues(m_head);
    return rows.isEmpty() ? QString() : rows.first().value(key);
}

bool frmCloseLr::isLocalCurrency(const QString& currency) const
{
    const Globals& g = globals();
    const QString local = g.gSysInfo ? g.gSysInfo->LocalCurrency() : QStringLiteral("人民币");
    return currency.isEmpty() || currency == local;
}

void frmCloseLr::Start()
{
    m_windowClaim = TaskClaim::adopt(windowClaim);
    Globals& g = globals();
    const bool ar = side() == Side::AR;
    if (cVouchType.isEmpty()) cVouchType = ar ? closebill::kReceipt : closebill::kPayment;
    if (sCardNum.isEmpty()) sCardNum = cardNumberOf(sysId(), cVouchType);
    m_card->setRuleColors(g.gRuleColor1, g.gRuleColor2);
    setWindowIcon(ModuleIcon(sysId()));
    setProperty("HelpContextID", ar ? kHelpAr : kHelpAp);

    m_bo = std::make_unique<CloseBillBO>();
    m_bo->setOpening(bFirst);
    QString err;
    if (g.gLogin) {
        m_bo->init(*g.gLogin, g.gDb.Conn, g.gSysInfo, err);
        m_bo->setTemplateSource(
            std::make_shared<StoredCardTemplates>(g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor()));
    }
    loadTemplateLists();
    SetVoucherDataSource(*m_card);
    if (iVoucherState == 0) LoadVoucher(0);
    SetToolbarState();
    if (LinkID.isEmpty()) {
        enableButton(QStringLiteral("First"), false);
        enableButton(QStringLiteral("Previous"), false);
        collapseSeparators();
    }
    if (iVoucherState == 2) {
        Add();
        SetToolbarState();
    }
    if (g.gDb.Conn) {
        clsAutoFill fill;
        m_card->setAutoFillRelations(fill.GetCustomRelationRecord(*g.gDb.Conn, sCardNum));
    }
    initPrintSet(g.gLogin ? g.gLogin->UserId() : g.userId);
}

void frmCloseLr::loadTemplateLists()
{
    FillTemplateLists(sCardNum, cboShowTemplate, cboPrintTemplate, m_vtId);
    if (cboShowTemplate->count() > 0 && cboShowTemplate->currentIndex() < 0) cboShowTemplate->setCurrentIndex(0);
}

void frmCloseLr::applyTemplate(int vtId)
{
    Globals& g = globals();
    m_card->hide();
    m_card->setTemplate(m_bo->cardTemplate(sCardNum, vtId));
    recordEnabledStates();
    lblTitle->setText(m_card->title());
    lblTitle->setFont(m_card->titleFont());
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
        bool enabled = false;
        for (const VoucherField& f : fields)
            if (f.key.compare(key, Qt::CaseInsensitive) == 0) enabled = m_card->model().isFieldEnabled(f);
        e.setAttribute(key, enabled ? QStringLiteral("1") : QStringLiteral("0"));
    }
    doc.appendChild(e);
    m_card->setProperty("tag", doc.toString(-1).trimmed());
}

// A note's bill keeps its key fields closed; any other bill gets the
// template's states back.
void frmCloseLr::applyKeyFieldStates()
{
    if (isNoteBill(headValue(QStringLiteral("cCoVouchType")))) {
        for (const QString& key : keyFields(side()) + QStringList{QStringLiteral("ccusabbname"), QStringLiteral("cvenabbname")})
            m_card->enableField(key, false);
        return;
    }
    QDomDocument holder;
    const QDomElement e = messageElement(enabledRecord(), holder);
    if (e.isNull()) return;
    for (const QString& key : keyFields(side()))
        if (e.hasAttribute(key)) m_card->enableField(key, e.attribute(key) == QLatin1String("1"));
}

bool frmCloseLr::LoadVoucher(int location)
{
    ShowWait(QStringLiteral("正在加载数据，请稍侯..."));
    Globals& g = globals();
    if (!m_bo) {
        m_bo = std::make_unique<CloseBillBO>();
        m_bo->setOpening(bFirst);
        QString e;
        if (g.gLogin) m_bo->init(*g.gLogin, g.gDb.Conn, g.gSysInfo, e);
    }
    QString err;
    int vtId = 0;
    QString cond;
    if (iVoucherState == 2) {
        cond = billLoadCondition(0, QString(), cVouchType, location, bFirst);
        m_bo->newCardTemplate(sCardNum, vtId, err);
    } else {
        cond = billLoadCondition(2, LinkID, cVouchType, location, bFirst);
    }
    QDomDocument head, body;
    // The load's own error text is not shown: an empty head tells enough.
    m_bo->load(cond, head, body, vtId, err);
    if (vtId == 0) {
        if (iVoucherState == 2) {
            CloseWait();
            SysMsgBox(kNoCardTemplateRight, mb::Critical);
            return false;
        }
        if (g.gDb.Conn && g.gLogin)
            vtId = CardTemplates(*g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor()).defaultTemplate(sCardNum);
    }
    if (vtId != m_vtId || vtId == 0) applyTemplate(vtId);
    m_vtId = vtId;
    setHeadAttribute(head, QStringLiteral("VT_ID"), QString::number(vtId));
    if (const int i = cboShowTemplate->findData(m_vtId); i >= 0) cboShowTemplate->setCurrentIndex(i);
    if (iVoucherState == 2) m_card->newVoucher(VoucherModel::kNewCard, head, body);
    if (iVoucherState == 0 && !LinkID.isEmpty()) {
        const QString currency = rowsetValues(head).value(0).value(QStringLiteral("cexch_name"));
        int places = 0;
        if (!isLocalCurrency(currency)) {
            places = g.gSysInfo ? g.gSysInfo->ExchRateDecimals() : 6;
            if (g.gPubSvc) g.gPubSvc->ExchRateDecimals(currency, places);
        }
        m_card->setFieldDecimals(0, QStringLiteral("iExchRate"), places);
    }
    m_card->setVoucherData(head, body);
    m_card->getVoucherData(m_head, m_body);
    if (iVoucherState != 2) {
        if (location == 0 && !LinkID.isEmpty() && headValue(QStringLiteral("iID")).isEmpty()) {
            m_card->show();
            LinkID.clear();
            CloseWait();
            SysMsgBox(kBillGone, mb::Information);
            return false;
        }
        LinkID = headValue(QStringLiteral("iID"));
        m_shownNumber = headValue(QStringLiteral("cVouchID"));
    }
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
    const bool counter = (side() == Side::AR) == (cVouchType == closebill::kPayment);
    QPalette pal = lblTitle->palette();
    pal.setColor(QPalette::WindowText, counter ? QColor(255, 0, 0) : m_card->titleColor());
    lblTitle->setPalette(pal);
    lblTitle->setProperty("red", counter);
}

bool frmCloseLr::claimEntry()
{
    if (m_entryClaim.held()) return true;
    if (!globals().gLogin) return false;
    m_entryClaim = TaskClaim::take(sysId() + QStringLiteral("0502"));
    return m_entryClaim.held();
}

void frmCloseLr::releaseEntry() { m_entryClaim.release(); }

void frmCloseLr::enableNumberField() { m_card->enableField(QStringLiteral("cVouchID"), m_bo->allowManualNumber(cVouchType)); }

void frmCloseLr::Add()
{
    if (cboShowTemplate->count() == 0) {
        if (iVoucherState == 2) {
            iVoucherState = 0;
            LoadVoucher(0);
            SetToolbarState();
        }
        SysMsgBox(kNoCardTemplateRight, mb::Information);
        return;
    }
    if (!claimEntry()) {
        if (cboShowTemplate->currentIndex() >= 0 && iVoucherState != 2) return;
        iVoucherState = 0;
        m_card->setEditMode(VoucherModel::kView);
        LoadVoucher(0);
        cboShowTemplate->setCurrentIndex(0);
        return;
    }
    iVoucherState = 2;
    if (!LoadVoucher(0)) {
        iVoucherState = 0;
        releaseEntry();
        return;
    }
    enableNumberField();
    SetVoucherNo();
    m_card->focusFirstField();
}

void frmCloseLr::Copy()
{
    if (iVoucherState != 0) return;
    if (cboShowTemplate->count() == 0) {
        SysMsgBox(kNoCardTemplateRight, mb::Information);
        return;
    }
    if (!claimEntry()) return;
    QDomDocument keptHead, keptBody;
    m_card->getVoucherData(keptHead, keptBody);
    keptHead = keptHead.cloneNode(true).toDocument();
    keptBody = keptBody.cloneNode(true).toDocument();
    iVoucherState = 2;
    if (!LoadVoucher(0)) {
        iVoucherState = 0;
        releaseEntry();
        return;
    }
    m_card->newVoucher(VoucherModel::kCopyCard, keptHead, keptBody);
    for (const char* key : {"iID", "cVouchID", "cCheckMan", "cCancelMan", "cNoteNo", "cCoVouchType", "cCoVouchID", "cCancelNo", "cPZID"})
        m_card->setHeadText(QString::fromLatin1(key), QString());
    for (const char* key : {"bFromBank", "bToBank", "bSure"}) m_card->setHeadText(QString::fromLatin1(key), QStringLiteral("False"));
    const Globals& g = globals();
    m_card->setHeadText(QStringLiteral("cOperator"), g.gLogin ? g.gLogin->UserName() : g.userName);
    m_card->setHeadText(QStringLiteral("VT_ID"), QString::number(m_vtId));
    m_card->getVoucherData(m_head, m_body);
    applyKeyFieldStates();
    enableNumberField();
    SetVoucherNo();
    m_card->focusFirstField();
}

bool frmCloseLr::CheckModifyRight(const QString& key, QString& message, bool bDelete)
{
    message.clear();
    if (key.isEmpty()) return false;
    const QString source = headValue(QStringLiteral("cCoVouchType")).trimmed();
    if (isTrue(headValue(QStringLiteral("bFromBank")))) message = closebill::kFromBank;
    else if (isTrue(headValue(QStringLiteral("bToBank")))) message = closebill::kToBank;
    else if (bDelete && isNoteBill(source)) message = closebill::kNoteBill;
    else if (source.compare(QLatin1String("WH"), Qt::CaseInsensitive) == 0) message = closebill::kClaimCentre;
    if (!message.isEmpty()) return false;
    const std::shared_ptr<DocRights> rights = m_bo ? m_bo->session().rights : nullptr;
    const QString partner = headValue(QStringLiteral("cDwCode"));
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

void frmCloseLr::Modify()
{
    if (!claimEntry()) return;
    QString message;
    if (!CheckModifyRight(LinkID, message, false)) {
        if (!message.isEmpty()) SysMsgBox(message, mb::Information);
        releaseEntry();
        return;
    }
    enableNumberField();
    m_card->setEditMode(VoucherModel::kEdit);
    applyKeyFieldStates();
    iVoucherState = 1;
}

void frmCloseLr::SetVoucherNo()
{
    if (iVoucherState == 0 || !m_bo) return;
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    const QString number = m_bo->provisionalNumber(cVouchType, head, QStringLiteral("取假号"));
    const QString typed = m_card->headText(QStringLiteral("cVouchID"));
    if (!m_bo->retakeNumber(cVouchType) && m_bo->allowManualNumber(cVouchType) && !typed.isEmpty() && typed != m_lastProvisional)
        return;
    m_card->setHeadText(QStringLiteral("cVouchID"), number);
    m_lastProvisional = number;
}

bool frmCloseLr::SaveVoucher()
{
    if (iVoucherState == 0 || m_card->voucherState() != 2) return false;
    QString message;
    if (!m_card->headCheck(message) || !m_card->bodyCheck(message)) {
        SysMsgBox(message, mb::Information);
        return false;
    }
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    QDomDocument copy = body.cloneNode(true).toDocument();
    const bool isNew = iVoucherState == 2;
    QString text;
    if (!m_bo->check(head, copy, text, isNew)) {
        SysMsgBox(text, mb::Information);
        return false;
    }
    if (const QString missing = RequiredBodyItemRefusal(*m_card); !missing.isEmpty()) {
        SysMsgBox(missing, mb::Information);
        return false;
    }
    m_card->model().addDeletedLines(copy);
    setHeadAttribute(head, QStringLiteral("bChecked"), QStringLiteral("True"));
    // Payments of the payables side come under the approval workflow.
    if (side() == Side::AP && cVouchType == closebill::kPayment) setHeadAttribute(head, QStringLiteral("bEAFControl"), QStringLiteral("True"));
    if (!m_bo->save(head, copy, text, isNew)) {
        SysMsgBox(text, mb::Information);
        return false;
    }
    if (!text.isEmpty()) {
        frmCMPayResult alarms(this);
        alarms.AddData(text);
        ShowModal(&alarms);
    }
    LinkID = rowsetValues(head).value(0).value(QStringLiteral("iID"));
    m_card->setEditMode(VoucherModel::kView);
    iVoucherState = 0;
    LoadVoucher(0);
    RegisterCheque(true);
    return true;
}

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
    v.amount = readAmount(headValue(QStringLiteral("iAmount"))).value_or(Money());
    v.date = readDate(headValue(QStringLiteral("dVouchDate")));
    v.department = headValue(QStringLiteral("cDepName"));
    v.person = headValue(QStringLiteral("cPersonName"));
    v.remark = headValue(QStringLiteral("cDigest"));
    v.payee = headValue(side() == Side::AP ? QStringLiteral("cVenName") : QStringLiteral("cCusName"));
    clsZPDJ reg;
    reg.init(m_bo->session());
    if (!reg.ZPControl(chequeRequest(v))) return;
    const auto report = [&reg] {
        if (!reg.zpmsg.isEmpty()) SysMsgBox(reg.zpmsg, mb::Information);
    };
    const QString registered = QStringLiteral("此支票已被登记过");
    switch (reg.zpcheck()) {
    case 1:
        if (!bAfterSave) report();
        return;
    case 2:
        reg.confirm = [](const ChequeValues& c) {
            const QString shown = QStringLiteral("科目：%1\n支票号：%2\n金额：%3\n日期：%4\n收款人：%5\n\n是否登记该支票？")
                                      .arg(c.account, c.number, c.amount.toString(), dateText(c.date), c.payee);
            return SysMsgBox(shown, mb::YesNo | mb::Question) == mb::IdYes;
        };
        reg.StartZPDJ(!bAfterSave);
        report();
        return;
    case 4:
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

QString frmCloseLr::CheckBankState(bool bCancel) const
{
    if (bCancel) return xmlFlag(headValue(QStringLiteral("bFromBank"))) ? closebill::kBankNoCancel : QString();
    if (xmlFlag(headValue(QStringLiteral("bToBank"))) && !xmlFlag(headValue(QStringLiteral("bSure"))))
        return closebill::kBankUnconfirmed;
    return QString();
}

bool frmCloseLr::SignVoucher(bool bCancel)
{
    if (LinkID.isEmpty() || iVoucherState != 0) return false;
    const QString condition = billAuditCondition(headValue(QStringLiteral("iID")), headValue(QStringLiteral("Zorvts")),
                                                 headValue(QStringLiteral("cVouchType")), headValue(QStringLiteral("cVouchID")));
    if (const QString refusal = CheckBankState(bCancel); !refusal.isEmpty()) {
        SysMsgBox(refusal, mb::Information);
        return false;
    }
    QString reply;
    const auto approved = [&] {
        if (bCancel || cVouchType != closebill::kPayment) return true;
        clsJorbExamine flow;
        flow.init(m_bo->session());
        if (!flow.NeedEAFControl(kPaymentBillKind, LinkID)) return true;
        QString opinion;
        const QString bill = lblTitle->text() + QLatin1Char(' ') + headValue(QStringLiteral("cVouchID"));
        if (LoadEAUI(flow, kPaymentBillKind, LinkID, bill, opinion, this)) return true;
        if (flow.Errnum != 0) SysMsgBox(flow.ErrDescript, mb::Critical);
        return false;
    };
    const bool done = SignShownCard(
        !bCancel, bCancel ? QStringLiteral("22104") : QStringLiteral("22103"),
        [&](QString& text) {
            const bool ok = bCancel ? m_bo->cancelAudit(condition, text) : m_bo->audit(condition, text);
            reply = text;
            return ok;
        },
        approved);
    if (!done) return false;
    const QString type = headValue(QStringLiteral("cVouchType"));
    const QString number = headValue(QStringLiteral("cVouchID"));
    const QString date = headValue(QStringLiteral("dVouchDate"));
    LoadVoucher(0);
    SetToolbarState();
    if (bCancel) {
        SysMsgBox(QStringLiteral("弃审成功！"), mb::Information);
        return true;
    }
    if (reply != QLatin1String("FALSE")) OfferOwnVoucher(type, number, date);
    SetToolbarState();
    return true;
}

void frmCloseLr::CancelEntry()
{
    if (SysMsgBox(QStringLiteral("是否放弃该单据的录入？"), mb::YesNo | mb::Question) != mb::IdYes) return;
    releaseEntry();
    m_card->setEditMode(VoucherModel::kView);
    iVoucherState = 0;
    LoadVoucher(0);
}

void frmCloseLr::Delete()
{
    if (iVoucherState != 0 || LinkID.isEmpty()) return;
    QString message;
    if (!CheckModifyRight(LinkID, message, true)) {
        if (!message.isEmpty()) SysMsgBox(message, mb::Information);
        return;
    }
    if (SysMsgBox(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::YesNo | mb::Information) != mb::IdYes) return;
    const QString deleted = LinkID;
    QString err;
    if (!m_bo->deleteBill(billDeleteCondition(deleted, false), err, headValue(QStringLiteral("Zorvts")))) {
        SysMsgBox(err, mb::Information);
        return;
    }
    ShowNeighbourOfDeleted(*m_bo, LinkID, [this](int location) { LoadVoucher(location); });
}

void frmCloseLr::SwitchType()
{
    if (iVoucherState != 0) return;
    cVouchType = cVouchType == closebill::kReceipt ? closebill::kPayment : closebill::kReceipt;
    sCardNum = cardNumberOf(sysId(), cVouchType);
    m_vtId = 0;
    LinkID.clear();
    loadTemplateLists();
    LoadVoucher(4);
    loadTemplateLists();
}

void frmCloseLr::showTemplateChoice(int index)
{
    if (iVoucherState != 2 || index < 0) return;
    const int vtId = cboShowTemplate->itemData(index).toInt();
    if (vtId == m_vtId || m_choosing) return;
    m_choosing = true;
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    applyTemplate(vtId);
    enableNumberField();
    setHeadAttribute(head, QStringLiteral("VT_ID"), QString::number(vtId));
    m_card->newVoucher(VoucherModel::kNewCard, head, body);
    m_card->setVoucherData(head, body);
    m_vtId = vtId;
    m_card->show();
    m_choosing = false;
}

void frmCloseLr::SetToolbarState()
{
    const int s = iVoucherState;
    const bool k = !LinkID.isEmpty();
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
    for (const char* key : {"AddLine", "DelLine", "Save", "Cancel"}) set(key, s != 0);
    for (const char* key : {"Update", "Chg", "Locate"}) set(key, s == 0);
    set("Register", print && payment);
    const bool atFirst = m_bo && m_bo->atFirst();
    const bool atLast = m_bo && m_bo->atLast();
    set("First", s == 0 && !atFirst);
    set("Previous", s == 0 && !atFirst);
    set("Next", s == 0 && !atLast);
    set("Last", s == 0 && !atLast);
    set("Help", true);
    set("Quit", true);
    collapseSeparators();
    lblShow->setVisible(s == 2);
    cboShowTemplate->setVisible(s == 2);
    lblPrint->setVisible(print);
    cboPrintTemplate->setVisible(print);
    m_card->enableField(QStringLiteral("iExchRate"), !isLocalCurrency(m_card->headText(QStringLiteral("cexch_name"))) && s != 0);
    applyButtonRights(side() == Side::AR ? QStringLiteral("Vou_AR_ARR") : QStringLiteral("Vou_AP_APP"));
}

// ---------------------------------------------------------------- fields

// The question of a note number another bill of the side holds under the
// settlement style; false when the user keeps out of it.
bool frmCloseLr::noteNumberAccepted(const QString& key, const QString& text)
{
    const Globals& g = globals();
    if (!g.gPubSvc) return true;
    QString style;
    QString number;
    if (key.compare(QLatin1String("cNoteNo"), Qt::CaseInsensitive) == 0) {
        style = m_card->headText(QStringLiteral("cSSName"));
        number = text;
    } else {
        // The style typed by code or by name.
        const QString code = g.gPubSvc->CodeName(PubSvc::Archive::SettleStyle, text, PubSvc::kToCode);
        style = g.gPubSvc->CodeName(PubSvc::Archive::SettleStyle, code, PubSvc::kCodeToName);
        number = m_card->headText(QStringLiteral("cNoteNo"));
    }
    if (style.trimmed().isEmpty() || number.trimmed().isEmpty()) return true;
    const QString own = iVoucherState == 2 ? QString() : headValue(QStringLiteral("iID"));
    if (!g.gPubSvc->NoteNoUsed(style, number, own)) return true;
    const QString question = QStringLiteral("结算方式为[") + style + QStringLiteral("]的票据号[") + number + QStringLiteral("]重复，是否继续？");
    return SysMsgBox(question, mb::YesNo | mb::Question) == mb::IdYes;
}

void frmCloseLr::headCellCheck(const QString& key, QString& value, int& cancel)
{
    try {
        checkHeadCell(key, value, cancel);
    } catch (const std::exception& e) {
        // Whatever fails in a check refuses the edit, never the window.
        SysMsgBox(errorDescription(e), mb::Information);
        cancel = 1;
    }
}

void frmCloseLr::checkHeadCell(const QString& key, QString& value, int& cancel)
{
    const QString k = key.toLower();
    if (k == QLatin1String("cnoteno") || k == QLatin1String("csscode") || k == QLatin1String("cssname")) {
        if (!noteNumberAccepted(key, value)) {
            cancel = 1;
            return;
        }
        if (k == QLatin1String("cnoteno")) return;
    }
    if (k.startsWith(QLatin1String("cdefine"))) {
        CheckUserDefItem(*m_card, key, value, cancel, 0);
        return;
    }
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    QString err;
    if (!m_bo->fieldChange(headCell(key, value), head, body, err)) {
        SysMsgBox(err, mb::Information);
        cancel = 1;
        return;
    }
    const RowValues row = rowsetValues(head).value(0);
    for (const auto& [name, v] : row.items())
        if (name.compare(key, Qt::CaseInsensitive) != 0) m_card->setHeadText(name, v);
    // The rowset leaves an emptied value out: a name the service cleared
    // with its code is cleared on the card too.
    for (const QString& name : m_bo->headFields())
        if (!row.has(name) && name.compare(key, Qt::CaseInsensitive) != 0 && !m_card->headText(name).isEmpty())
            m_card->setHeadText(name, QString());
    const QString rate = row.value(QStringLiteral("iExchRate"));
    const QList<RowValues> lines = rowsetValues(body);
    bool otherPartner = false;
    for (int i = 0; i < lines.size() && i < m_card->rowCount(); ++i) {
        for (const auto& [name, v] : lines[i].items()) m_card->setBodyText(i + 1, name, v);
        // A line's partner other than the head's, by code or as typed.
        const QString partner = lines[i].value(QStringLiteral("cCusVen"));
        otherPartner = otherPartner || (partner != value && partner != row.value(QStringLiteral("cDwCode")));
    }
    const bool partnerName = k == QLatin1String("ccusabbname") || k == QLatin1String("cvenabbname");
    if (partnerName && otherPartner)
        PlainMsgBox(QStringLiteral("表头与表体") + (side() == Side::AR ? QStringLiteral("客户") : QStringLiteral("供应商"))
                        + QStringLiteral("不一致，请注意。"),
                    QString(), mb::Information);
    const QString currency = row.value(QStringLiteral("cexch_name"));
    const bool foreign = !isLocalCurrency(currency);
    m_card->enableField(QStringLiteral("iExchRate"), foreign && iVoucherState != 0);
    if (foreign && (k == QLatin1String("cexch_name") || k == QLatin1String("ccode"))) {
        m_card->setFieldDecimals(0, QStringLiteral("iExchRate"), vouchcard::rateDecimalsOf(currency));
        m_card->setHeadText(QStringLiteral("iExchRate"), rate);
    }
    const bool ar = side() == Side::AR;
    if (k == QLatin1String("cdwcode") || k == (ar ? QLatin1String("ccusabbname") : QLatin1String("cvenabbname"))) {
        const QString partner = m_card->headText(QStringLiteral("cDwCode"));
        const Money due = ar ? GetArDueAmount(m_bo->session(), partner) : GetApDueAmount(m_bo->session(), partner);
        m_card->setHeadText(QStringLiteral("iAmount"), due.toString());
    }
    value = row.value(key);
    m_card->getVoucherData(m_head, m_body);
}

void frmCloseLr::bodyCellCheck(QString& value, int& cancel, int line, int column)
{
    try {
        QDomDocument head, body;
        if (!changeBodyCell(line, column, value, cancel, m_bo->bodyFields(),
                            [this](const QString& cell, QDomDocument& h, QDomDocument& b, QString& err) {
                                return m_bo->fieldChange(cell, h, b, err);
                            },
                            head, body))
            return;
        m_card->getVoucherData(m_head, m_body);
    } catch (const std::exception& e) {
        SysMsgBox(errorDescription(e), mb::Information);
        cancel = 1;
    }
}

void frmCloseLr::headReference(const QString& key, QString& text)
{
    vouchcard::referKeepingTyped(text, [&] { referHead(key, text); });
}

void frmCloseLr::bodyReference(int line, int column, QString& text)
{
    vouchcard::referKeepingTyped(text, [&] { referBody(line, column, text); });
}

void frmCloseLr::referHead(const QString& key, QString& text)
{
    const QString k = key.toLower();
    const bool ar = side() == Side::AR;
    ReferFilter none;
    if (k == QLatin1String("cdwcode") || k == QLatin1String("ccusabbname") || k == QLatin1String("cvencode")
        || k == QLatin1String("cvenabbname")) {
        ReferCore(ar ? 11 : 12, none, QString(), text);
    } else if (k == QLatin1String("cdeptcode") || k == QLatin1String("cdepname")) {
        ReferCore(1, none, QString(), text);
    } else if (k == QLatin1String("ccode")) {
        ReferAccount(text);
    } else if (k == QLatin1String("cexch_name")) {
        ReferCore(18, none, QString(), text);
    } else if (k == QLatin1String("csscode") || k == QLatin1String("cssname")) {
        ReferCore(23, none, QString(), text);
    } else if (k == QLatin1String("cperson") || k == QLatin1String("cpersonname")) {
        vouchcard::referHeadKind(*m_card, 2, QStringLiteral("cDeptCode"), text);
    } else if (k == QLatin1String("cdigest")) {
        ReferCore(17, none, QString(), text);
    } else if (k == QLatin1String("citemcode") || k == QLatin1String("citemname")) {
        ReferItem(m_card->headText(QStringLiteral("cItem_Class")), text);
    } else if (k == QLatin1String("cnatbank")) {
        if (const auto rows = ReferCore(24, none, QStringLiteral("cBName"), text))
            m_card->setHeadText(QStringLiteral("cNatBankAccount"), rows->at(0, QStringLiteral("cBAccount")).toString());
    } else if (k.startsWith(QLatin1String("cdefine"))) {
        const int n = k.mid(7).toInt();
        if (n >= 1 && n <= 16) ReferUserDefItem(*m_card, key, text, 0);
    } else if (k == QLatin1String("ccontractid") || k == QLatin1String("ccontractname")) {
        referContract(m_card->headText(QStringLiteral("cContractType")), m_card->headText(QStringLiteral("cDwCode")), text);
    } else if (k == QLatin1String("ccontracttype") || k == QLatin1String("ccontracttypename")) {
        referContractType(text);
    } else if (k == QLatin1String("corderno")) {
        referOrder(text);
    }
}

void frmCloseLr::referBody(int line, int column, QString& text)
{
    const QString key = m_card->bodyField(column).key;
    const QString k = key.toLower();
    ReferFilter none;
    if (k == QLatin1String("ccusven") || k == QLatin1String("ccusabbname") || k == QLatin1String("cvenabbname")) {
        ReferCore(side() == Side::AR ? 11 : 12, none, QString(), text);
    } else if (k == QLatin1String("cdepcode") || k == QLatin1String("cdepname")) {
        ReferCore(1, none, QString(), text);
    } else if (k == QLatin1String("ckm")) {
        ReferAccount(text);
    } else if (k == QLatin1String("cpersoncode") || k == QLatin1String("cpersonname")) {
        ReferCore(2, none, QString(), text);
    } else if (k == QLatin1String("cxm") || k == QLatin1String("citemname")) {
        ReferItem(m_card->bodyText(line, QStringLiteral("cXmClass")), text);
    } else if (k.startsWith(QLatin1String("cdefine"))) {
        const int n = k.mid(7).toInt();
        if (n >= 22 && n <= 37) ReferUserDefItem(*m_card, key, text, 1);
    } else if (k == QLatin1String("cconid") || k == QLatin1String("ccontractname")) {
        // The line's own type and partner, not the head's.
        referContract(m_card->bodyText(line, QStringLiteral("cConType")), m_card->bodyText(line, QStringLiteral("cCusVen")),
                      text);
    } else if (k == QLatin1String("ccontype") || k == QLatin1String("ccontracttypename")) {
        referContractType(text);
    } else if (k == QLatin1String("corderid")) {
        if (referOrder(text)) m_card->setBodyText(line, QStringLiteral("cOrderID"), text);
    }
}

void frmCloseLr::referContract(const QString& type, const QString& partner, QString& text)
{
    ContractFilterArgs args;
    args.kinds = ContractKinds(side(), true);
    args.type = type;
    args.partner = partner;
    CRef(CurrentReferContext()).RefRet(kRefContracts, ContractFilter(args), text);
}

void frmCloseLr::referContractType(QString& text)
{
    CRef(CurrentReferContext()).RefRet(kRefContractTypes, ContractTypeFilter(ContractKinds(side(), true)), text);
}

bool frmCloseLr::referOrder(QString& text)
{
    gPickedOrderNo.clear();
    // Payables cards pick purchase orders, also for a refund receipt.
    const bool purchase = sCardNum.compare(QLatin1String("AP_P"), Qt::CaseInsensitive) == 0
                          || sCardNum.compare(QLatin1String("AP_R"), Qt::CaseInsensitive) == 0;
    const QString refusal = orderPickerRefusal(purchase);
    if (!refusal.isEmpty()) {
        PlainMsgBox(refusal, QStringLiteral("错误"), mb::Critical);
        return false;
    }
    frmVoucherList picker;
    if (picker.Filter(purchase ? QStringLiteral("88") : QStringLiteral("17"))) ShowModal(&picker);
    text = gPickedOrderNo;
    return true;
}

QString frmCloseLr::orderPickerRefusal(bool purchase) const
{
    const Globals& g = globals();
    const QString sys = purchase ? QStringLiteral("PU") : QStringLiteral("SA");
    if (!g.gSysInfo || !g.gSysInfo->StartDate(sys).isValid())
        return purchase ? QStringLiteral("采购管理未启用,请手工填写订单号!") : QStringLiteral("销售管理未启用,请手工填写订单号!");
    const QString right = purchase ? QStringLiteral("PU0309") : QStringLiteral("SA030102");
    const bool granted = g.gLogin && g.gLogin->FunctionClaim(right, kClaimTest);
    if (g.gLogin) g.gLogin->ClearError();
    return granted ? QString() : QStringLiteral("没有权限,请手工填写!");
}

bool frmCloseLr::CheckBodyDefineForValid(int column, int line, QString& value)
{
    return arap::CheckBodyDefineForValid(*m_card, column, line, value);
}

void frmCloseLr::bodyList(int, int column, QStringList& items)
{
    if (m_card->bodyField(column).key.compare(QLatin1String("cType"), Qt::CaseInsensitive) != 0) return;
    items.clear();
    for (int kind = closebill::kOwnKind; kind <= closebill::kExpenseKind; ++kind) items << closebill::kindName(side(), kind);
}

void frmCloseLr::newBodyLine(int line)
{
    // A line the card already typed keeps what it has.
    if (!m_card->bodyText(line, QStringLiteral("cType")).isEmpty()) return;
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    int l = line;
    m_bo->newBodyLine(head, body, l);
    const QList<RowValues> lines = rowsetValues(body);
    if (l >= 1 && l <= lines.size()) m_card->replaceLine(l, makeRowset(m_bo->bodyFields(), {lines[l - 1]}));
}

// ---------------------------------------------------------------- buttons

void frmCloseLr::ButtonClick(const QString& key)
{
    const QString k = key.toUpper();
    try {
        if (printButton(k, [this](const QString& item) { DropClick(item); })) {
            SetToolbarState();
            return;
        }
        if (k == QLatin1String("ADD")) {
            Add();
        } else if (k == QLatin1String("COPY")) {
            Copy();
        } else if (k == QLatin1String("MODIFY")) {
            Modify();
        } else if (k == QLatin1String("SAVE")) {
            if (!SaveVoucher()) return;
            releaseEntry();
        } else if (k == QLatin1String("CANCEL")) {
            CancelEntry();
        } else if (k == QLatin1String("DELETE")) {
            Delete();
        } else if (k == QLatin1String("FIRST") || k == QLatin1String("PREVIOUS") || k == QLatin1String("NEXT") || k == QLatin1String("LAST")) {
            LoadVoucher(k == QLatin1String("FIRST") ? 1 : k == QLatin1String("PREVIOUS") ? 2 : k == QLatin1String("NEXT") ? 3 : 4);
        } else if (k == QLatin1String("UPDATE")) {
            LoadVoucher(LinkID.isEmpty() ? 4 : 0);
        } else if (k == QLatin1String("CHG")) {
            SwitchType();
        } else if (k == QLatin1String("REGISTER")) {
            RegisterCheque(false);
        } else if (k == QLatin1String("SIGN")) {
            SignVoucher(false);
        } else if (k == QLatin1String("CANCELSIGN")) {
            if (SysMsgBox(QStringLiteral("是否弃审该当前单据？"), mb::YesNo | mb::Question) == mb::IdYes) SignVoucher(true);
        } else if (k == QLatin1String("LOCATE")) {
            if (const std::optional<QString> found = frmCloseLoc::Locate(this, cVouchType)) {
                if (found->isEmpty()) {
                    SysMsgBox(QStringLiteral("未发现符合条件的单据。"), mb::Information);
                } else {
                    LinkID = *found;
                    LoadVoucher(0);
                }
            }
        } else if (k == QLatin1String("HX")) {
            Verify(LastHxSameCurrency());
        } else if (k == QLatin1String("VIEWEA")) {
            ViewApproval();
        } else if (commonButton(k)) {
            if (k == QLatin1String("QUIT")) return;
        } else {
            // Printing and location come with their own work.
            PlainMsgBox(kNotProvided);
        }
    } catch (const Error& e) {
        SysMsgBox(e.description(), mb::Information);
    }
    SetToolbarState();
}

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

void frmCloseLr::Verify(bool sameCurrency)
{
    if (LinkID.isEmpty() || iVoucherState != 0) return;
    if (headValue(QStringLiteral("cCheckMan")).isEmpty()) {
        if (!SignVoucher(false)) return;
        SetToolbarState();
    }
    const Globals& g = globals();
    if (!g.gSysInfo) return;
    const QList<RowValues> lines = rowsetValues(m_body);
    if (const QString refusal = HxRefusal(*g.gSysInfo, lines); !refusal.isEmpty()) {
        SysMsgBox(refusal, mb::Information);
        return;
    }
    // Taken afresh: a verification window left open gives its claim up.
    const QString claim = sysId() + QStringLiteral("050201");
    clsTask task;
    task.TaskEnd(claim);
    if (!task.TaskBegin(claim)) return;
    const HxRequest request = BuildHxRequest(side(), rowsetValues(m_head).value(0), lines, g.gSysInfo->LoginDate(), sameCurrency);
    KeepHxSameCurrency(sameCurrency);
    WindowRequest r;
    r.name = QStringLiteral("FrmHxTJ");
    r.modal = true;
    r.members = request.members();
    r.claim = claim;
    OpenWindow(r);
}

void frmCloseLr::ViewApproval()
{
    if (LinkID.isEmpty()) return;
    clsJorbExamine flow;
    flow.init(m_bo->session());
    const QString bill = lblTitle->text() + QLatin1Char(' ') + headValue(QStringLiteral("cVouchID"));
    if (!ResearchEAStream(flow, kPaymentBillKind, headValue(QStringLiteral("iID")), bill, this))
        SysMsgBox(flow.ErrDescript, mb::Information);
}

bool frmCloseLr::unload()
{
    if (m_unloaded) return true;
    if (!ConfirmCardUnload(iVoucherState, [this] { return SaveVoucher(); })) return false;
    releaseEntry();
    m_unloaded = true;
    m_windowClaim.release();
    return true;
}

void RegisterSettlementWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmCloseLr"), [](const WindowRequest& r) {
        QWidget* owner = nullptr;
        if (!CardOwner(r, owner)) return 0;
        Globals& g = globals();
        auto w = std::make_unique<frmCloseLr>(owner);
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        const bool ap = g.side() == Side::AP;
        w->cVouchType = r.members.value(QStringLiteral("cVouchType"), ap ? closebill::kPayment : closebill::kReceipt).toString();
        w->sCardNum = r.members.value(QStringLiteral("sCardNum")).toString();
        w->LinkID = r.members.value(QStringLiteral("LinkID")).toString();
        w->iVoucherState = r.members.value(QStringLiteral("iVoucherState"), 0).toInt();
        w->bFirst = r.members.value(QStringLiteral("bFirst"), false).toBool();
        w->windowClaim = r.claim;
        w->Start();
        ShowModeless(w.release());
        return 1;
    });
}

}  // namespace arap
