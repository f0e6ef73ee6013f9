/*
 * Shows, enters, copies, saves, audits, deletes and prints purchase invoices (采购发票) on one card
 * window, both daily and opening ones; bFirst picks between the two paths. The registry's factory
 * fills the public members and calls Start(), which settles the invoice kind, initialises the
 * service m_bo and hands its operations to the controller m_ctl. Commands such as Add() or
 * Delete() go to the controller, while methods such as LoadVoucher(), saveShown(), signShown() and
 * deleteShown() do the work that is special to this card. They share iVoucherState (0 view, 1
 * modify, 2 add), LinkID, billNo and the pair domHead/domBody, which is a snapshot of the card and
 * has to be read again before it is saved or audited.
 */
#include "documents/windows/frmBillPur.h"

#include "documents/windows/CardWindowParts.h"
#include "documents/windows/VouchCardParts.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/text/DateText.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/CardHelpers.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/clsTask.h"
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

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

namespace arap {

using vouchcard::headValue;
using vouchcard::startsWithCi;

namespace {

const QString kVanished = QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。");
const QString kNoDefaultTemplate = QStringLiteral("用户没有缺省模板的权限！");
const QString kProcessed = QStringLiteral("该单据本年或上年已做过核销或其他处理。");
constexpr qint64 kHelpDaily = 99300003;
constexpr qint64 kHelpOpening = 35001006;

// The tool bar in its order; "S0" and "S1" are the separators that hide
// with the buttons after them.
const CardButton kButtons[] = {
    {"Print", "打印"},  {"Preview", "预览"},   {"Output", "输出"},         {"S0", ""},       {"Copy", "复制"},
    {"Add", "增加"},    {"Modify", "修改"},    {"Delete", "删除"},         {"Save", "保存"}, {"Cancel", "放弃"},
    {"Sign", "审核"},   {"CancelSign", "弃审"}, {"S1", ""},                {"AddLine", "增行"}, {"DelLine", "删行"},
    {"", ""},           {"First", "首张"},     {"Previous", "上张"},       {"Next", "下张"}, {"Last", "末张"},
    {"", ""},           {"Update", "刷新"},    {"", ""},                   {"Help", "帮助"}, {"Quit", "退出"},
};

// Head fields the operator never types.
const QStringList kReadOnlyHead{"csource", "ivtid", "cpbvbilltype", "cpbvmaker", "cpbvverifier", "caccounter", "dsdate"};

// Body columns the operator may type; the user-defined items cdefine22 to
// cdefine37 too.
const QStringList kEditableColumns{
    "cinvcode", "cinvname",  "ipbvquantity", "ioricost",  "iorimoney", "ioritaxprice", "iorisum",   "itaxrate",
    "icost",    "imoney",    "itaxprice",    "isum",      "citem_class", "citemcode",  "citemname", "citem_name",
    "inum",     "iinvexchrate", "ctaxhead",  "cdebithead", "cheadcode"};

// Column keys are compared in lower case, so the list above must stay in lower case. The cdefine
// range is a text comparison, not a numeric one: cdefine30 falls inside it, cdefine38 outside.
bool editableColumn(const QString& key)
{
    const QString k = key.toLower();
    return kEditableColumns.contains(k) || (k >= QLatin1String("cdefine22") && k <= QLatin1String("cdefine37"));
}

// Accepts either the type code or the stored type name and gives the code; the result is empty
// when no purchase kind matches, so callers must cope with "".
QString typeOfName(const QString& typeOrName)
{
    const auto kind = purbill::kindOfType(typeOrName);
    return kind ? kind->type : QString();
}

// An amount that cannot be read counts as zero, so a line without a total does not look processed
// to CheckOpeningProcessed.
bool isZero(const QString& amount) { return readAmount(amount).value_or(Money()) == Money(); }

}  // namespace

// The controller is given iVoucherState and LinkID here, although the opener fills them in only
// after construction; nothing may be loaded before Start().
frmBillPur::frmBillPur(QWidget* parent)
    : CardWindow(parent, kButtons, QStringLiteral("Voucher1")), m_ctl(*this, *this, iVoucherState, LinkID)
{
    setObjectName(QStringLiteral("frmBillPur"));
    setWindowTitle(QStringLiteral("采购发票"));
    resize(1100, 720);
}

frmBillPur::~frmBillPur() = default;

QString frmBillPur::sysId() const { return vouchcard::cardSysId(); }

// The window claim goes to the controller first, because a refusal or a caught Error below ends in
// m_ctl.abandon(). Returns false in that case, and the caller then drops the window.
bool frmBillPur::Start()
{
    m_ctl.adoptWindowClaim(windowClaim);
    Globals& g = globals();
    m_card->setRuleColors(g.gRuleColor1, g.gRuleColor2);
    setWindowIcon(ModuleIcon(sysId()));
    setProperty("HelpContextID", bFirst ? kHelpOpening : kHelpDaily);
    QString err;
    try {
        // The kind word and the type follow each other when the opener gave one only.
        if (cVouchType.isEmpty()) cVouchType = purbill::typesOfWord(sBillType).value(0);
        // Looked up after the type has been derived from the word, so the kind is found whichever
        // of the two the opener gave. It stays empty for an unknown type, which is why it is
        // tested before each use.
        const auto kind = purbill::kindOfType(cVouchType);
        if (sBillType.isEmpty() && kind) sBillType = kind->word;
        FillTemplateLists(sCardNum, cboShowTemplate, cboPrintTemplate, 0);
        m_bo = std::make_unique<PurBillBO>();
        // A type that is not an outsourcing one, an unknown type included, is opened with family
        // 4.
        const int family = kind && kind->family == purbill::Family::Outsourcing ? 6 : 4;
        // err steers the rest of the method: it is set here when nobody is logged in and otherwise
        // handed to init() for its reason. The card is opened only if it is still empty
        // afterwards.
        if (!g.gLogin) err = QStringLiteral("尚未登录。");
        else if (m_bo->init(family, *g.gLogin, g.gDb.Conn, g.gSysInfo, bPositive, sBillType, err))
            m_bo->SetAuthMode(g.gSysInfo && g.gSysInfo->VendAuthCtrl(), false, g.gSysInfo && g.gSysInfo->DeptAuthCtrl(), false);
        if (err.isEmpty()) {
            // The operations borrow m_bo and depend on the settled cVouchType and bFirst, so they
            // are built only after init() has succeeded and before the controller opens the card.
            m_ctl.setOps(documentOpsOver(*m_bo, cVouchType, bFirst));
            m_ctl.open([this](const char* key, bool on) { button(QString::fromLatin1(key))->setEnabled(on); });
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

// Makes sure vtId is a template the user has in the list. An id that is not there is replaced by
// the first entry: with 31 and 45 listed, 12 becomes 31 and 45 stays. Only an empty list gives
// false, and the wait window is closed before that message appears.
bool frmBillPur::checkTemplateRight(int& vtId)
{
    if (cboShowTemplate->count() == 0) {
        CloseWait();
        PlainMsgBox(kNoDefaultTemplate);
        return false;
    }
    if (cboShowTemplate->findData(vtId) < 0) vtId = cboShowTemplate->itemData(0).toInt();
    return true;
}

// Lays out the template and then sets number rule, decimals and field rights, in that order
// because these settings address the fields of the layout just applied. Anything that must hold
// for every template belongs here, since LoadVoucher() and switchTemplate() both come through this
// method.
void frmBillPur::applyTemplate(int vtId)
{
    const Globals& g = globals();
    int id = vtId;
    vouchcard::applyCardLayout(*m_card, *lblTitle, m_bo->cardTemplate(sCardNum, id));
    QString number;
    // Called for the numbering rule only; the number itself is dropped. domNoRule then gives the
    // card its number format and decides whether cpbvcode may be typed.
    m_bo->GetVoucherNO(domHead, number, domNoRule);
    m_card->setBillFormat(domNoRule.toString(-1));
    m_card->enableField(QStringLiteral("cpbvcode"), IsAllowManualNo(domNoRule));
    if (g.gSysInfo) {
        m_card->setFieldDecimals(0, QStringLiteral("ipbvtaxrate"), g.gSysInfo->TaxRateDecimals());
        m_card->setFieldDecimals(1, QStringLiteral("itaxrate"), g.gSysInfo->TaxRateDecimals());
        m_card->setFieldDecimals(1, QStringLiteral("ipbvquantity"), g.gSysInfo->QuantityDecimals());
        m_card->setFieldDecimals(1, QStringLiteral("ioricost"), g.gSysInfo->PriceDecimals());
        m_card->setFieldDecimals(1, QStringLiteral("icost"), g.gSysInfo->PriceDecimals());
        // The rate decimals of purchases, on the card only (the stored
        // templates stay as they are).
        if (m_bo->family() == purbill::Family::Purchase)
            m_card->setFieldDecimals(1, QStringLiteral("iinvexchrate"), g.gSysInfo->ExchRateDecimals());
    }
    for (const QString& key : kReadOnlyHead) m_card->enableField(key, false);
    // The number of body columns depends on the template, so the loop runs until bodyField()
    // returns a field without a key.
    for (int c = 0;; ++c) {
        const VoucherField f = m_card->bodyField(c);
        if (f.key.isEmpty()) break;
        m_card->enableField(f.key, editableColumn(f.key));
    }
}

// Loads the invoice at the given location or, in state 2, builds a blank one: choose the template,
// fill the card, read it back into domHead/domBody, then draw a number or take over the key.
// Returns false when a needed template right is missing or the invoice asked for no longer exists;
// the wait window is closed on those paths too.
bool frmBillPur::LoadVoucher(int location)
{
    ShowWait(QStringLiteral("正在加载数据，请稍侯..."));
    const Globals& g = globals();
    const PurMoveCondition cond{bFirst};
    QDomDocument head, body;
    const bool adding = iVoucherState == 2;
    if (!adding) {
        m_ctl.fetch(location, head, body);
    }
    int vtId = 0;
    const int stored = headValue(head, QStringLiteral("ivtid")).toInt();
    const CardTemplates templates(*g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor());
    // Opening invoices ignore the stored ivtid and use the default template of the card. An empty
    // template list stops them only outside view state; in view state the message appears and
    // loading goes on.
    if (bFirst) {
        vtId = templates.defaultTemplate(sCardNum);
        if (!checkTemplateRight(vtId) && iVoucherState != 0) return false;
    } else {
        // A stored daily invoice keeps its own template: ivtid 31 is shown with 31, while ivtid 0
        // or a new invoice falls back to the default. The right is checked for new invoices only,
        // so an existing one can still be viewed.
        vtId = stored > 0 && !adding ? stored : templates.defaultTemplate(sCardNum);
        if (adding && !checkTemplateRight(vtId)) return false;
    }
    // While adding, a template chosen in the list stands.
    if (adding && m_vtId != 0 && cboShowTemplate->findData(m_vtId) >= 0) vtId = m_vtId;
    // Browsing between invoices of the same template skips the costly layout; a card without
    // columns is laid out even if the id has not changed.
    if (vtId != m_vtId || m_card->bodyField(0).key.isEmpty()) {
        m_vtId = vtId;
        applyTemplate(vtId);
    }
    if (adding) {
        // The service gets the opening flag before it is asked for the defaults. AddNew() answers
        // with key/value elements, which are gathered into one head row below; the body starts
        // without lines.
        m_bo->SetMoveCondition(cond);
        QDomDocument defaults;
        m_bo->AddNew(defaults);
        RowValues h;
        for (QDomElement e = defaults.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            h.set(e.attribute(QStringLiteral("key")), e.attribute(QStringLiteral("value")));
        h.set(QStringLiteral("ivtid"), QString::number(vtId));
        if (bFirst) {
            // Opening invoices are dated before the first month this side keeps.
            const QDate start = g.gSysInfo ? g.gSysInfo->StartDate() : QDate();
            // If this side starts in month 4 of the current year, the period is 4 and the invoice
            // is dated the day before that period begins. A start in another year, or no valid
            // start date, gives period 1.
            const int period = start.isValid() && g.gSysInfo && start.year() == g.gSysInfo->Year() ? start.month() : 1;
            if (g.gPubSvc) h.set(QStringLiteral("dPBVDate"), dateText(g.gPubSvc->PeriodFirstDate(period).addDays(-1)));
            h.set(QStringLiteral("bFirst"), QStringLiteral("1"));
        }
        head = makeRowset(purbill::headFields(), {h});
        body = makeRowset(purbill::bodyFields(), {});
        m_card->newVoucher(VoucherModel::kNewCard, head, body);
    } else if (!LinkID.isEmpty()) {
        m_card->setFieldDecimals(0, QStringLiteral("cexchrate"), vouchcard::rateDecimalsOf(headValue(head, QStringLiteral("cexch_name"))));
    }
    m_card->setVoucherData(head, body);
    // Reading the card back makes domHead and domBody hold what the card holds, not what the
    // service delivered. Later steps such as the audit condition and the toolbar state rely on
    // that.
    m_card->getVoucherData(domHead, domBody);
    if (const int i = cboShowTemplate->findData(m_vtId); i >= 0) cboShowTemplate->setCurrentIndex(i);

    if (adding) {
        SetVoucherNo();
    } else {
        const QString key = headValue(domHead, QStringLiteral("pbvid"));
        // An empty key after asking for a definite invoice means it is gone. LinkID is cleared so
        // that the toolbar no longer treats an invoice as shown; a blank or zero LinkID simply
        // leaves an empty card without a message.
        if (location == 0 && key.isEmpty() && LinkID.toLongLong() != 0) {
            m_card->show();
            LinkID.clear();
            CloseWait();
            SysMsgBox(kVanished, mb::Information);
            return false;
        }
        // LinkID and billNo follow the invoice found, because moving to another location can show
        // a different one than LinkID named before.
        LinkID = key;
        billNo = headValue(domHead, QStringLiteral("cpbvcode"));
        fillNames();
    }
    QPalette pal = lblTitle->palette();
    pal.setColor(QPalette::WindowText, bPositive ? m_card->titleColor() : QColor(255, 0, 0));
    lblTitle->setPalette(pal);
    if (bFirst) {
        // An opening card lies over the title strip and shows its own title.
        lblTitle->parentWidget()->hide();
        if (m_card->title().isEmpty()) m_card->setTitle(lblTitle->text());
        if (!bPositive) m_card->setTitleColor(QColor(255, 0, 0));
    }
    m_card->setFocus();
    m_card->show();
    CloseWait();
    return true;
}

// Looks up the names that belong to the item and account codes and writes them on the card. This
// happens after domHead and domBody were read, so the names are not in that snapshot. Fields
// without a code are left alone, and nothing is done without gPubSvc.
void frmBillPur::fillNames()
{
    const Globals& g = globals();
    if (!g.gPubSvc) return;
    if (const QString item = m_card->headText(QStringLiteral("citemcode")); !item.isEmpty())
        m_card->setHeadText(QStringLiteral("citemname"),
                            g.gPubSvc->ItemName(m_card->headText(QStringLiteral("citem_class")), item));
    if (const QString account = m_card->headText(QStringLiteral("cheadcode")); !account.isEmpty())
        m_card->setHeadText(QStringLiteral("ccode_name"), AccountProperty(g.gPubSvc->conn(), account, 1));
    for (int line = 1; line <= m_card->rowCount(); ++line)
        if (const QString account = m_card->bodyText(line, QStringLiteral("cdebithead")); !account.isEmpty())
            m_card->setBodyText(line, QStringLiteral("ccode_name"), AccountProperty(g.gPubSvc->conn(), account, 1));
}

// The list has an effect only while adding; a stored invoice does not change its template this
// way. After a switch the snapshot is read again, since the head now carries another ivtid.
void frmBillPur::showTemplateChoice(int index)
{
    if (iVoucherState != 2 || index < 0) return;
    if (switchTemplate(cboShowTemplate->itemData(index).toInt())) m_card->getVoucherData(domHead, domBody);
}

// The controller runs the switch with two callbacks: one lays out the template, the other writes
// its id into ivtid of the first head row, so that the invoice is saved with the template it was
// entered on.
bool frmBillPur::switchTemplate(int vtId)
{
    return m_ctl.switchTemplate(vtId, m_vtId, [this](int id) { applyTemplate(id); }, [](QDomDocument& head, int id) {
        vouchcard::setFirstRowValue(head, purbill::headFields(), QStringLiteral("ivtid"), QString::number(id));
    });
}

// Asks for a number based on what is on the card now rather than on domHead, because fields just
// typed may matter to the rule. Does nothing in view state, and a refused request leaves the
// present number standing.
void frmBillPur::SetVoucherNo()
{
    if (iVoucherState == 0 || !m_bo) return;
    QDomDocument head, body, rule;
    m_card->getVoucherData(head, body);
    QString number;
    if (m_bo->GetVoucherNO(head, number, rule)) m_card->setHeadText(QStringLiteral("cpbvcode"), number);
}

void frmBillPur::Add() { m_ctl.add(); }

void frmBillPur::Copy() { m_ctl.copy(); }

// Turns the shown invoice into an unsaved one: clean head and lines, put them on the card as a
// copy, enter state 2, switch to the copy template if there is one, and finally draw a new number.
void frmBillPur::copyShown()
{
    const Globals& g = globals();
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    // The copy is a new invoice: no key, number, audit, voucher or source
    // of the original goes with it.
    RowValues h = rowsetValues(head).value(0);
    for (const char* f : {"PBVID", "caccounter", "bpayment", "cincode", "zorvts", "cpbvcode", "cpbvverifier", "dsdate"})
        h.set(QString::fromLatin1(f), QString());
    h.set(QStringLiteral("cpbvmaker"), g.gLogin ? g.gLogin->UserName() : g.userName);
    h.set(QStringLiteral("biafirst"), QStringLiteral("0"));
    h.set(QStringLiteral("boriginal"), QStringLiteral("0"));
    h.set(QStringLiteral("csource"), QStringLiteral("应付"));
    if (sBillType == QLatin1String("appurz")) h.set(QStringLiteral("cpbvbilltype"), QStringLiteral("专用发票"));
    else if (sBillType == QLatin1String("appurp")) h.set(QStringLiteral("cpbvbilltype"), QStringLiteral("普通发票"));
    QList<RowValues> lines = rowsetValues(body);
    for (RowValues& l : lines) {
        for (const char* f : {"ID", "PBVID", "cclue", "iposid", "isbsid", "rdsid", "dsdate", "dindate", "dsigndate"})
            l.set(QString::fromLatin1(f), QString());
        // CheckOpeningProcessed() reads a nonzero total on a line as a sign of processing, so the
        // copy has to start at zero.
        l.set(QStringLiteral("itotal"), QStringLiteral("0"));
        l.set(QStringLiteral("ioritotal"), QStringLiteral("0"));
    }
    m_card->newVoucher(VoucherModel::kCopyCard, makeRowset(purbill::headFields(), {h}),
                       makeRowset(purbill::bodyFields(), lines));
    // Must come before the template and number steps: showTemplateChoice() works only in state 2,
    // and SetVoucherNo() returns at once in state 0.
    iVoucherState = 2;
    // A template id of 0 means no switch, and so does one that the list does not offer; the copy
    // then keeps the template of the original.
    const int vtId = g.gPubSvc ? g.gPubSvc->GetCopyTemplate(sCardNum) : 0;
    if (vtId != 0 && vtId != m_vtId) {
        if (const int i = cboShowTemplate->findData(vtId); i >= 0) {
            cboShowTemplate->setCurrentIndex(i);
            showTemplateChoice(i);
        }
    }
    m_card->getVoucherData(domHead, domBody);
    SetVoucherNo();
}

void frmBillPur::Modify() { m_ctl.modify(); }

// Removes lines without an inventory code from the card itself, so they stay removed even if a
// later check stops the save. False, with a message, when no line is left.
bool frmBillPur::dropEmptyLines()
{
    for (int line = m_card->rowCount(); line >= 1; --line)
        if (m_card->bodyText(line, QStringLiteral("cinvcode")).trimmed().isEmpty()) m_card->deleteLine(line);
    if (m_card->rowCount() > 0) return true;
    PlainMsgBox(purbill::kNoLines, QString(), mb::Information);
    return false;
}

// The body is checked only once the head has passed, so the message shown belongs to the first
// check that failed.
bool frmBillPur::cardChecks()
{
    QString message;
    if (m_card->headCheck(message) && m_card->bodyCheck(message)) return true;
    SysMsgBox(message);
    m_card->setFocus();
    return false;
}

bool frmBillPur::SaveVoucher() { return m_ctl.save(); }

bool frmBillPur::saveShown() { return bFirst ? saveOpening() : saveDaily(); }

// Saves a daily invoice. The card is cleaned and checked before it is read, so domHead and domBody
// contain only the lines that remain; dSDate is then set to the invoice date.
bool frmBillPur::saveDaily()
{
    if (!m_ctl.cardChecked()) return false;
    if (!dropEmptyLines() || !cardChecks()) return false;
    m_card->getVoucherData(domHead, domBody);
    vouchcard::setFirstRowValue(domHead, purbill::headFields(), QStringLiteral("dSDate"),
                                headValue(domHead, QStringLiteral("dpbvdate")));
    QString key = LinkID;
    // The service takes 2 for a new invoice and 1 for a modified one, and answers with the refusal
    // text, empty on success. key is a copy, so LinkID stays as it was when the save is refused.
    const QString refusal = m_bo->VoucherSave2(domHead, domBody, iVoucherState == 2 ? 2 : 1, key);
    if (refusal.isEmpty()) LinkID = key;
    if (!refusal.isEmpty()) {
        SysMsgBox(refusal, mb::Information);
        return false;
    }
    return true;
}

// Saves an opening invoice, which has a line check of its own in the service before anything is
// written. billNo goes along as the number from the last load, next to the number now on the card.
bool frmBillPur::saveOpening()
{
    const Globals& g = globals();
    if (!dropEmptyLines() || !cardChecks()) return false;
    m_card->getVoucherData(domHead, domBody);
    if (const QString refusal = m_bo->OpeningLinesRefusal(domHead, domBody); !refusal.isEmpty()) {
        SysMsgBox(refusal, mb::Information);
        return false;
    }
    const bool modify = iVoucherState == 1;
    // Opening invoices keep the template of the daily card of their kind.
    const DocKind* kind = docKind(typeOfName(headValue(domHead, QStringLiteral("cPBVBillType"))));
    // The template comes from the daily card of the invoice's type, not from sCardNum; it is 0
    // when the type is unknown or gPubSvc is not there.
    const int vtId = g.gPubSvc && kind ? g.gPubSvc->GetDefaultTemplate(kind->card.cardNum) : 0;
    QString key = LinkID;
    QString text;
    if (!m_bo->SaveOpening(domHead, domBody, modify, billNo, vtId, key, text)) {
        // What the write took back: the key of a new invoice, the version
        // a modified one's cancel sign raised.
        if (iVoucherState == 2) LinkID.clear();
        else takeStoredVersion(domHead);
        SysMsgBox(QStringLiteral("保存单据失败,原因为[") + text + QStringLiteral("]"));
        return false;
    }
    LinkID = key;
    return true;
}

void frmBillPur::takeStoredVersion(QDomDocument& head)
{
    vouchcard::setFirstRowValue(head, purbill::headFields(), QStringLiteral("Zorvts"), m_bo->StoredVersion(LinkID));
}

// Built from domHead and billNo, so the caller has to refresh the snapshot first, as signShown()
// does.
QString frmBillPur::auditCondition(bool opening, bool cancel) const
{
    return PurAuditCondition(domHead, opening, cancel, billNo);
}

// Mode 0 audits; any other value cancels the audit.
bool frmBillPur::SignVoucher(int mode) { return m_ctl.sign(mode != 0); }

// Audits through the service but cancels through CancelSign_PurBill() on the same session. The
// condition is built as for a daily invoice, since the toolbar does not offer signing for opening
// ones; text receives the reply in both cases.
bool frmBillPur::signShown(bool cancel, QString& text)
{
    m_card->getVoucherData(domHead, domBody);
    const QString condition = auditCondition(false, cancel);
    const Session& session = m_bo->session();
    return cancel ? CancelSign_PurBill(session, condition, text) : m_bo->Sign(condition, text);
}

void frmBillPur::afterSign(bool cancel, const QString& reply)
{
    if (!cancel) OfferProcessVoucher(reply, headValue(domHead, QStringLiteral("dpbvdate")), billNo);
}

// Daily invoices pass without a check. An opening invoice passes only if nothing has been
// processed against it; otherwise the reason is shown here, so the caller need not show another.
bool frmBillPur::openingMayChange()
{
    QString message;
    if (!bFirst || CheckOpeningProcessed(message)) return true;
    SysMsgBox(message, mb::Information);
    return false;
}

// Two tests in a row: CheckInitInvoice() by type and number, then the totals of the loaded lines.
// One nonzero total is enough: a line with iOriTotal 120 and iTotal 0 blocks the change.
bool frmBillPur::CheckOpeningProcessed(QString& message)
{
    message = CheckInitInvoice(typeOfName(headValue(domHead, QStringLiteral("cPBVBillType"))), billNo);
    if (!message.isEmpty()) return false;
    for (const RowValues& line : rowsetValues(domBody)) {
        if (!isZero(line.value(QStringLiteral("iOriTotal"))) || !isZero(line.value(QStringLiteral("iTotal")))) {
            message = kProcessed;
            return false;
        }
    }
    return true;
}

void frmBillPur::Delete() { m_ctl.remove(); }

// Deletes by the opening or the daily path and brings both answers to one result. The daily call
// reports success by an empty text, the opening one by its return value; shown is filled only on
// failure.
bool frmBillPur::deleteShown(QString& shown)
{
    QString text;
    bool openingRefused = false;
    bool deleted = false;
    if (bFirst) {
        deleted = m_bo->DeleteOpening(domHead, domBody, billNo, text, openingRefused);
    } else {
        text = m_bo->Delete(domHead, domBody);
        deleted = text.isEmpty();
    }
    // A refusal of an opening invoice is already a full sentence and is passed on as it is; other
    // reasons are wrapped in the failure text.
    if (!deleted) shown = openingRefused ? text : QStringLiteral("删除未成功,原因为[") + text + QStringLiteral("]");
    return deleted;
}

void frmBillPur::deleteRefused()
{
    if (bFirst) LoadVoucher(0);  // the version the refused cancel left
}

void frmBillPur::CancelEntry() { m_ctl.cancelEntry(); }

QString frmBillPur::dateRefusal() const { return vouchcard::kBadDocumentDate; }

// Works out buttons, template lists and the exchange rate field from the state, the shown invoice
// and the system settings. e says whether entry is allowed at all and hides whole buttons, v that
// a stored invoice is being viewed, a that it has no verifier. For an audited daily invoice in
// view state, Modify, Delete and Sign are off and CancelSign is on.
void frmBillPur::SetToolbarState()
{
    const Globals& g = globals();
    const int s = iVoucherState;
    // With no invoice shown there is no type in domHead to go by, so the type the card was opened
    // for decides.
    const QString shownType = LinkID.isEmpty() ? cVouchType : typeOfName(headValue(domHead, QStringLiteral("cPBVBillType")));
    bool e = true;
    if (g.gSysInfo) {
        // Opening invoices change until a month is closed, and only the two
        // kinds the opening list enters; daily ones while purchases are kept
        // here in the detailed model.
        if (bFirst)
            e = g.gSysInfo->LastClosedPeriod() < g.gSysInfo->FirstPeriod()
                && docKind(shownType) && docKind(shownType)->offered;
        else e = !g.gSysInfo->StartDate(QStringLiteral("PU")).isValid() && !g.gSysInfo->SysAppStyle();
    }
    const bool v = s == 0 && !LinkID.isEmpty();
    const bool a = headValue(domHead, QStringLiteral("cpbvverifier")).isEmpty();
    const auto set = [this](const char* key, bool enabled) {
        if (QAction* b = button(QString::fromLatin1(key))) b->setEnabled(enabled);
    };
    const auto show = [this](const char* key, bool visible) {
        if (QAction* b = button(QString::fromLatin1(key))) b->setVisible(visible);
    };
    for (const char* key : {"Copy", "Add", "Modify", "Delete", "Save", "Cancel", "S1", "AddLine", "DelLine"}) show(key, e);
    for (const char* key : {"Print", "Preview", "Output", "Copy"}) set(key, v);
    set("Add", s == 0);
    // Opening invoices are signed by their save, never from the tool bar.
    const bool sign = !bFirst && v && a;
    const bool cancelSign = !bFirst && v && !a;
    set("Modify", v && (bFirst || a));
    set("Delete", v && (bFirst || a));
    // A hidden action reads as disabled: shown first, then enabled.
    show("Sign", sign);
    show("CancelSign", cancelSign);
    set("Sign", sign);
    set("CancelSign", cancelSign);
    m_ctl.commonTools(set);
    show("S0", e || sign || cancelSign);
    lblShow->setVisible(s == 2);
    cboShowTemplate->setVisible(s == 2);
    // Read back after commonTools() has run, so the print template list follows the final state of
    // the button.
    const bool print = button(QStringLiteral("Print"))->isEnabled();
    lblPrint->setVisible(print);
    cboPrintTemplate->setVisible(print);
    const QString currency = m_card->headText(QStringLiteral("cexch_name"));
    // The rate can be typed only while entering and only for a currency other than the login
    // currency; its decimals follow the currency in view state as well.
    m_card->enableField(QStringLiteral("cexchrate"), s != 0 && !vouchcard::isLoginCurrency(currency));
    m_card->setFieldDecimals(0, QStringLiteral("cexchrate"), vouchcard::rateDecimalsOf(currency));
}

// The print keys are handled here, in upper case, and the rest go to commonButton(). The returned
// bool tells the controller whether the key was dealt with.
void frmBillPur::ButtonClick(const QString& key)
{
    m_ctl.click(key, [this](const QString& k) {
        if (k == QLatin1String("PRINT") || k == QLatin1String("PREVIEW") || k == QLatin1String("OUTPUT"))
            PrintByTemplate(k == QLatin1String("PREVIEW"), k == QLatin1String("OUTPUT"));
        else return commonButton(k);
        return true;
    });
}

// Daily invoices print without a claim of their own. For opening ones, output takes a different
// claim from print and preview, and nothing is printed if it is not held. The claim lives in the
// outer scope so that it lasts through printOld().
void frmBillPur::PrintByTemplate(bool preview, bool output)
{
    // An opening invoice prints under its claim, given back when the print ends.
    TaskClaim claim;
    if (bFirst) {
        claim = TaskClaim::take(sysId() + (output ? QStringLiteral("050105") : QStringLiteral("050103")));
        if (!claim.held()) return;
    }
    // Output wins over preview if both are set: 2 is output, 1 preview, 0 print.
    printOld(output ? 2 : preview ? 1 : 0);
}

bool frmBillPur::unload() { return m_ctl.unload(); }

// Registers the factory that opens the card from a window request. The members are set before
// Start(), which reads them; missing ones default to view state, blue and daily. The factory
// returns 1 when the window is shown and 0 when there is no owner or Start() fails.
void RegisterPurchaseInvoiceWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmBillPur"), [](const WindowRequest& r) {
        QWidget* owner = nullptr;
        if (!CardOwner(r, owner)) return 0;
        auto w = std::make_unique<frmBillPur>(owner);
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        w->windowClaim = r.claim;
        w->iVoucherState = r.members.value(QStringLiteral("iVoucherState"), 0).toInt();
        w->LinkID = r.members.value(QStringLiteral("LinkID")).toString();
        w->cVouchType = r.members.value(QStringLiteral("cVouchType")).toString();
        w->sCardNum = r.members.value(QStringLiteral("sCardNum")).toString();
        w->sBillType = r.members.value(QStringLiteral("sBillType")).toString();
        w->bPositive = r.members.value(QStringLiteral("bPositive"), true).toBool();
        w->bFirst = r.members.value(QStringLiteral("bFirst"), false).toBool();
        // On failure the unique_ptr destroys the window here. On success release() gives it up,
        // and WA_DeleteOnClose deletes it when it is closed.
        if (!w->Start()) return 0;
        w->setWindowState(Qt::WindowMaximized);
        ShowPlaced(w.release());
        return 1;
    });
}

}  // namespace arap
