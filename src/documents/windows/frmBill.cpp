/*
 * Runs the sales invoice window: it loads an invoice or prepares a blank one, checks what is
 * typed, and saves, deletes, signs and prints. The command methods pass straight to the controller
 * m_ctl, while their counterparts such as saveShown and signShown hold the invoice's own part of
 * the work. Start has to succeed first, because it creates billService, which most methods use
 * without a test. iVoucherState (0 viewing, 2 a new card) and LinkID, the invoice's key, steer
 * nearly everything; domHead and domBody keep the card's content as last read back.
 */
#include "documents/windows/frmBill.h"

#include "documents/windows/CardWindowParts.h"
#include "documents/windows/VouchCardParts.h"
#include "documents/windows/frmKh.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/PartnerCredit.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/docsvc/sale/SaleBillSign.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/text/DateText.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/CardHelpers.h"
#include "shell/CurrentSession.h"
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
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

using vouchcard::headValue;
using vouchcard::startsWithCi;
using vouchcard::checkChanges;
using vouchcard::checkChange;

namespace {

const QString kVanished = QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。");
constexpr qint64 kHelpAr = 99350003;
constexpr qint64 kHelpAp = 99300003;

// The tool bar in its order; an empty key is a separator, "S1" the one
// that hides with the line buttons.
const CardButton kButtons[] = {
    {"Print", "打印"},   {"Preview", "预览"}, {"Output", "输出"},     {"", ""},         {"Copy", "复制"},
    {"Add", "增加"},     {"Modify", "修改"},  {"Delete", "删除"},     {"Save", "保存"}, {"Cancel", "放弃"},
    {"Sign", "审核"},    {"CancelSign", "弃审"}, {"S1", ""},          {"AddLine", "增行"}, {"DelLine", "删行"},
    {"", ""},            {"First", "首张"},   {"Previous", "上张"},   {"Next", "下张"}, {"Last", "末张"},
    {"", ""},            {"Update", "刷新"},  {"", ""},               {"Help", "帮助"}, {"Quit", "退出"},
};

// Body columns whose enabling the template decides; every other column is
// editable exactly when it is a user-defined item.
const QStringList kTemplateColumns{
    "cinvname", "cinvcode",  "iquantity", "iunitprice", "itaxunitprice", "imoney",      "itax",
    "isum",     "inatunitprice", "inatmoney", "inattax", "inatsum",      "itaxrate",    "citemcode",
    "citem_class", "citemname", "citem_cname", "inum",  "iinvexchrate"};

}  // namespace

frmBill::frmBill(QWidget* parent)
    : CardWindow(parent, kButtons, QStringLiteral("Voucher1")), m_ctl(*this, *this, iVoucherState, LinkID)
{
    setObjectName(QStringLiteral("frmBill"));
    setWindowTitle(QStringLiteral("销售发票"));
    resize(1100, 720);
}

frmBill::~frmBill() = default;

QString frmBill::sysId() const { return vouchcard::cardSysId(); }

bool frmBill::isLocalCurrency(const QString& currency) const { return vouchcard::isLoginCurrency(currency); }

// Opens the window's data in a fixed order: service, card and document type, template lists, then
// the card itself. A refusal returned in err and a thrown Error end the same way: the controller
// abandons the window with the text and the caller gets false, after which the window must not be
// shown.
bool frmBill::Start()
{
    // Done before anything can fail, so the controller already holds the claim if it has to
    // abandon the window further down.
    m_ctl.adoptWindowClaim(windowClaim);
    Globals& g = globals();
    const bool ar = sysId() == QLatin1String("AR");
    m_card->setRuleColors(g.gRuleColor1, g.gRuleColor2);
    setWindowIcon(ModuleIcon(sysId()));
    setProperty("HelpContextID", ar ? kHelpAr : kHelpAp);
    QString err;
    try {
        billService = std::make_unique<SaleBillBO>();
        SaleBillContext context;
        // Without system settings both rights flags are false.
        context.customerRights = g.gSysInfo && g.gSysInfo->CustAuthCtrl();
        context.departmentRights = g.gSysInfo && g.gSysInfo->DeptAuthCtrl();
        // init takes the login by reference, so a missing login has to be answered before the
        // call.
        if (!g.gLogin) err = QStringLiteral("尚未登录。");
        else billService->init(VoucherType, *g.gLogin, g.gDb.Conn, g.gSysInfo, context, err);
        if (err.isEmpty()) {
            // What the opener asked for wins; the service fills in just what was left empty. The
            // card number has to be settled before LoadTemplateList, which looks templates up by
            // it.
            if (sCardNum.isEmpty()) sCardNum = billService->cardNumber();
            if (cVouchType.isEmpty()) cVouchType = billService->vouchType();
            billService->setReviewedOnly(true);
            m_ctl.setOps(documentOpsOver(*billService, cVouchType));
            LoadTemplateList();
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

// Fills the two template boxes and, side by side with them, the XML lists domShowTpl and
// domPrintTpl. Both are emptied first, so without a connection or a login the boxes stay empty and
// the lists hold a bare root.
void frmBill::LoadTemplateList()
{
    const Globals& g = globals();
    cboShowTemplate->clear();
    cboPrintTemplate->clear();
    domShowTpl.setContent(QStringLiteral("<root/>"));
    domPrintTpl.setContent(QStringLiteral("<root/>"));
    if (!g.gDb.Conn || !g.gLogin) return;
    CardTemplates t(*g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor());
    const auto fill = [](QComboBox* combo, QDomDocument& list, const RecordSet& rs) {
        for (int r = 0; r < rs.recordCount(); ++r) {
            QDomElement e = list.createElement(QStringLiteral("vts"));
            e.setAttribute(QStringLiteral("VT_ID"), rs.at(r, QStringLiteral("VT_ID")).toString());
            e.setAttribute(QStringLiteral("VT_Name"), rs.at(r, QStringLiteral("VT_Name")).toString());
            // Read before addItem, so it is the position the entry is about to get: 0 for the
            // first template, 1 for the second.
            e.setAttribute(QStringLiteral("Index"), combo->count());
            list.documentElement().appendChild(e);
            combo->addItem(rs.at(r, QStringLiteral("VT_Name")).toString(), rs.at(r, QStringLiteral("VT_ID")).toInt());
        }
    };
    fill(cboShowTemplate, domShowTpl, t.templateList(sCardNum, kDisplayTemplate));
    fill(cboPrintTemplate, domPrintTpl, t.templateList(sCardNum, kPrintTemplate));
    if (curTemplateId != 0 && cboShowTemplate->count() > 0) {
        // The template in use stays selected when it is still offered; findData answers -1 when it
        // is not, and the first entry is taken.
        const int i = cboShowTemplate->findData(curTemplateId);
        cboShowTemplate->setCurrentIndex(i < 0 ? 0 : i);
    }
    if (cboPrintTemplate->count() > 0) cboPrintTemplate->setCurrentIndex(0);
}

// Puts a template on the card and then the decimals, which come from the system settings and not
// from the template. The first argument of setFieldDecimals picks the part of the card, 0 for the
// head and 1 for the lines, which is why itaxrate is set twice. curTemplateId is left to the
// caller.
void frmBill::applyTemplate(int vtId)
{
    const Globals& g = globals();
    vouchcard::applyCardLayout(*m_card, *lblTitle, billService->templateRecordSet(QString::number(vtId), sCardNum));
    if (g.gSysInfo) {
        m_card->setFieldDecimals(0, QStringLiteral("itaxrate"), g.gSysInfo->TaxRateDecimals());
        m_card->setFieldDecimals(1, QStringLiteral("iquantity"), g.gSysInfo->QuantityDecimals());
        for (const char* price : {"iunitprice", "inatunitprice", "itaxunitprice"})
            m_card->setFieldDecimals(1, QString::fromLatin1(price), g.gSysInfo->PriceDecimals());
        m_card->setFieldDecimals(1, QStringLiteral("itaxrate"), g.gSysInfo->TaxRateDecimals());
    }
    // Called with an empty head for the sake of the numbering rule; the number it returns is
    // dropped. enableNumberField and SetVoucherNo later read domNoRule, so a template must have
    // been applied before they run.
    QDomDocument head;
    billService->number(head, domNoRule);
    m_card->setBillFormat(domNoRule.toString(-1));
}

// Shows a blank card in state 2, otherwise the invoice the controller fetches for the location. It
// settles the template first, then the columns, then the data, and at the end reads the card back
// into domHead and domBody. False means a message was shown: no template for a new card, or an
// invoice that is gone.
bool frmBill::LoadVoucher(int location)
{
    ShowWait(QStringLiteral("正在加载数据，请稍侯..."));
    const Globals& g = globals();
    // "0" stands for no invoice at all; such a card is shown empty and without a message.
    if (LinkID.isEmpty()) LinkID = QStringLiteral("0");
    QDomDocument head, body;
    const bool adding = iVoucherState == 2;
    if (!adding) {
        m_ctl.fetch(location, head, body);
    }
    // An invoice brings its own template in ivtid. When that is 0 the login's default template
    // steps in, whereas a new card without a template is refused, since there is nothing to enter
    // it on.
    int vtId = adding ? billService->newCardTemplate(sCardNum) : headValue(head, QStringLiteral("ivtid")).toInt();
    if (vtId == 0) {
        if (adding) {
            CloseWait();
            SysMsgBox(kNoCardTemplateRight, mb::Information);
            return false;
        }
        if (g.gDb.Conn && g.gLogin)
            vtId = CardTemplates(*g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor()).defaultTemplate(sCardNum);
    }
    // Applying a layout also fetches the numbering rule, so it is skipped while the template stays
    // the same. That works because curTemplateId is brought up to date further down, after the
    // data is on the card.
    if (vtId != curTemplateId) applyTemplate(vtId);
    // The columns have no count here; the first empty key marks the end. Columns listed in
    // kTemplateColumns are passed over, so they keep the state the template gave them.
    for (int c = 0;; ++c) {
        const VoucherField f = m_card->bodyField(c);
        if (f.key.isEmpty()) break;
        if (!kTemplateColumns.contains(f.key.toLower())) m_card->enableField(f.key, startsWithCi(f.key, "cdefine"));
    }
    if (adding) {
        // The template id goes into the head before the service prepares the card, so the prepared
        // head carries it.
        vouchcard::setFirstRowValue(head, salebill::headFields(), QStringLiteral("ivtid"), QString::number(vtId));
        billService->prepareCard(head, false, nullptr);
        body = makeRowset(salebill::bodyFields(), {});
        m_card->newVoucher(VoucherModel::kNewCard, head, body);
    } else if (LinkID != QLatin1String("0")) {
        m_card->setFieldDecimals(0, QStringLiteral("iexchrate"), vouchcard::rateDecimalsOf(headValue(head, QStringLiteral("cexch_name"))));
    }
    m_card->setVoucherData(head, body);
    m_card->setHeadText(QStringLiteral("cunitname"), g.gSysInfo ? g.gSysInfo->CompanyName() : QString());
    if (adding) m_card->setHeadText(QStringLiteral("cbustype"), salebill::kOrdinarySale);
    // Read back from the card, not kept from the fetch, so the toolbar, the credit check and
    // deletion work on what the card holds, including the company name set above.
    m_card->getVoucherData(domHead, domBody);
    curTemplateId = vtId;
    if (const int i = cboShowTemplate->findData(curTemplateId); i >= 0) cboShowTemplate->setCurrentIndex(i);

    if (!adding) {
        const QString key = headValue(domHead, QStringLiteral("sbvid"));
        // Counts as vanished only when a certain invoice was asked for: LinkID "57" answered by a
        // head without sbvid gives the message, LinkID "0" does not. Clearing LinkID makes
        // SetToolbarState turn off the buttons that need an invoice.
        if (location == 0 && key.isEmpty() && LinkID.toLongLong() != 0) {
            m_card->show();
            LinkID.clear();
            CloseWait();
            SysMsgBox(kVanished, mb::Information);
            return false;
        }
        // Taken from the loaded head, because moving to another invoice changes the key. It turns
        // empty when no invoice came back.
        LinkID = key;
        billNo = headValue(domHead, QStringLiteral("csbvcode"));
    }
    QPalette pal = lblTitle->palette();
    // A card with bDir false gets a red title; the others use the colour of the card's own title.
    pal.setColor(QPalette::WindowText, bDir ? m_card->titleColor() : QColor(255, 0, 0));
    lblTitle->setPalette(pal);
    m_card->setFocus();
    m_card->show();
    CloseWait();
    return true;
}

// Switches the layout of a card being entered. In any state but 2 a choice has no effect, and an
// index below 0, as an emptied box reports, is ignored.
void frmBill::showTemplateChoice(int index)
{
    if (iVoucherState != 2 || index < 0) return;
    m_ctl.switchTemplate(cboShowTemplate->itemData(index).toInt(), curTemplateId, [this](int id) { applyTemplate(id); },
                         [](QDomDocument& head, int id) {
                             vouchcard::setFirstRowValue(head, salebill::headFields(), QStringLiteral("ivtid"), QString::number(id));
                         });
}

// Opens the invoice number for typing when the numbering rule allows changes by hand or fetches a
// new number for a duplicate. Either attribute counts as on when it reads "true" in any letter
// case or "1"; a missing attribute reads as empty and counts as off.
void frmBill::enableNumberField()
{
    const QString manual = domNoRule.documentElement().attribute(QStringLiteral("允许手工修改"));
    const QString retake = domNoRule.documentElement().attribute(QStringLiteral("重号自动重取"));
    const auto on = [](const QString& v) { return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1"); };
    m_card->enableField(QStringLiteral("csbvcode"), on(manual) || on(retake));
}

// Asks the service for a number that fits the head as it stands on the card and lets the
// controller show it. Nothing is drawn while viewing, so a stored invoice keeps its number.
void frmBill::SetVoucherNo()
{
    if (iVoucherState == 0 || !billService) return;
    QDomDocument head, body, rule;
    m_card->getVoucherData(head, body);
    const QString number = billService->number(head, rule);
    // The flag is true only for a rule that allows numbers by hand and does not fetch a new one
    // for a duplicate; with fetching on it is false whatever the other setting says.
    m_ctl.showDrawnNumber(QStringLiteral("csbvcode"), number, !IsRetakeNo(domNoRule) && IsAllowManualNo(domNoRule), lastDrawnNo);
}

void frmBill::Add() { m_ctl.add(); }

void frmBill::newCardShown()
{
    enableNumberField();
    SetVoucherNo();
}

void frmBill::Copy() { m_ctl.copy(); }

// Turns the invoice shown into a new card. The service prepares clones, so domHead and domBody are
// not touched by it, and the card takes the result. Number and verifier are then blanked and the
// maker becomes the current user, since these belong to the source invoice and not to the copy.
void frmBill::copyShown()
{
    enableNumberField();
    QDomDocument head = domHead.cloneNode(true).toDocument();
    QDomDocument body = domBody.cloneNode(true).toDocument();
    billService->prepareCard(head, true, &body);
    m_card->setVoucherData(head, body);
    m_card->getVoucherData(head, body);
    m_card->newVoucher(VoucherModel::kCopyCard, head, body);
    const Globals& g = globals();
    m_card->setHeadText(QStringLiteral("csbvcode"), QString());
    m_card->setHeadText(QStringLiteral("cverifier"), QString());
    m_card->setHeadText(QStringLiteral("cmaker"), g.gLogin ? g.gLogin->UserName() : g.userName);
    m_card->setHeadText(QStringLiteral("cunitname"), g.gSysInfo ? g.gSysInfo->CompanyName() : QString());
    // Has to be set before the template switch and the number below: showTemplateChoice returns at
    // once in any state but 2, and SetVoucherNo draws nothing in state 0.
    iVoucherState = 2;
    const int vtId = billService->newCardTemplate(sCardNum);
    // The copy moves to the template for new cards when there is one, it differs from the current
    // one and the box offers it; otherwise it keeps the source's layout.
    if (vtId != 0 && vtId != curTemplateId) {
        const int i = cboShowTemplate->findData(vtId);
        if (i >= 0) {
            cboShowTemplate->setCurrentIndex(i);
            showTemplateChoice(i);
        }
    }
    SetVoucherNo();
}

void frmBill::Modify() { m_ctl.modify(); }

void frmBill::modifying()
{
    enableNumberField();
    m_card->setHeadText(QStringLiteral("cbustype"), salebill::kOrdinarySale);
}

// Answers the refusal text when the invoice would break the customer's credit line, or an empty
// string when there is nothing to object to. With credit control off, no settings loaded or bDir
// false it does not check. It reads domHead and domBody, so the card must be read into them
// beforehand.
QString frmBill::CheckCreditLine()
{
    const Globals& g = globals();
    if (!g.gSysInfo || !g.gSysInfo->CreditCtrl() || !bDir) return QString();
    // The invoice's own key goes along only when a stored invoice is being changed; a new card has
    // none to give.
    const QString key = iVoucherState == 1 ? headValue(domHead, QStringLiteral("sbvid")) : QString();
    const CustomerCredit credit = billService->creditFigures(headValue(domHead, QStringLiteral("ccuscode")), key);
    Money total;
    // Deleted lines are left out and an amount that cannot be read counts as zero: lines of 100
    // and 40, a deleted one of 50 and a blank one give 140.
    for (const RowValues& line : rowsetValues(domBody))
        if (!isDeletedLine(line)) total += readAmount(line.value(QStringLiteral("inatsum"))).value_or(Money());
    return CreditLineRefusal(credit, total, bDir);
}

bool frmBill::SaveVoucher() { return m_ctl.save(); }

// Saves in four steps: the card's own check, removal of lines without an inventory code, the
// credit check, and the service. The card is read into domHead and domBody after the removal, so
// the credit check and the service see the same cleaned-up lines. A refusal at a later step leaves
// those empty lines removed.
bool frmBill::saveShown()
{
    if (!m_ctl.cardChecked()) return false;
    for (int line = m_card->rowCount(); line >= 1; --line)
        if (m_card->bodyText(line, QStringLiteral("cinvcode")).trimmed().isEmpty()) m_card->deleteLine(line);
    m_card->getVoucherData(domHead, domBody);
    if (const QString refusal = CheckCreditLine(); !refusal.isEmpty()) {
        SysMsgBox(refusal, mb::Information);
        return false;
    }
    // The service works on a copy of the key, so LinkID changes only once the save has succeeded.
    // The flag before it is false for a new card and true for a change to a stored invoice.
    QString key = LinkID;
    const QString refusal = billService->save(domHead, domBody, iVoucherState != 2, key);
    if (refusal.isEmpty()) LinkID = key;
    if (!refusal.isEmpty()) {
        SysMsgBox(refusal, mb::Information);
        return false;
    }
    return true;
}

void frmBill::Delete() { m_ctl.remove(); }

// An empty answer from the service means the invoice is deleted. Otherwise shown takes the reason,
// wrapped in a message; on success it is left as it came.
bool frmBill::deleteShown(QString& shown)
{
    const QString answer = billService->deleteBill(domHead);
    if (!answer.isEmpty()) shown = QStringLiteral("删除未成功,原因为[") + answer + QStringLiteral("]");
    return answer.isEmpty();
}

void frmBill::CancelEntry() { m_ctl.cancelEntry(); }

QString frmBill::dateRefusal() const { return vouchcard::kBadDocumentDate; }

// Sets which buttons, boxes and fields can be used, from the state, the key and the verifier in
// domHead. It has to run again whenever one of these changes, as nothing here follows them by
// itself.
void frmBill::SetToolbarState()
{
    const Globals& g = globals();
    const int s = iVoucherState;
    // Entry is ours while the sales system keeps no invoices, unless the
    // accounting model is the simple one.
    const bool e = !g.gSysInfo || (!g.gSysInfo->StartDate(QStringLiteral("SA")).isValid() && !g.gSysInfo->SysAppStyle());
    // v holds while an invoice is being viewed and a while nobody has verified it. Modify and
    // Delete therefore need an unverified invoice, and Sign and CancelSign exclude each other:
    // with a verifier filled in only CancelSign shows, and during entry neither does.
    const bool v = s == 0 && !LinkID.isEmpty();
    const bool a = headValue(domHead, QStringLiteral("cverifier")).isEmpty();
    const auto set = [this](const char* key, bool enabled) {
        if (QAction* b = button(QString::fromLatin1(key))) b->setEnabled(enabled);
    };
    const auto show = [this](const char* key, bool visible) {
        if (QAction* b = button(QString::fromLatin1(key))) b->setVisible(visible);
    };
    for (const char* key : {"Print", "Preview", "Output"}) set(key, v);
    set("Add", s == 0 && e);
    set("Modify", e && a && v);
    set("Delete", e && a && v);
    set("Copy", v && s == 0 && e);
    // Where entry is not ours these buttons disappear altogether, while in the other case they
    // stay visible and are merely disabled when they do not apply.
    for (const char* key : {"Add", "Modify", "Delete", "Copy"}) show(key, e);
    set("Sign", a && v);
    show("Sign", a && v);
    set("CancelSign", !a && v);
    show("CancelSign", !a && v);
    m_ctl.commonTools(set);
    for (const char* key : {"AddLine", "DelLine", "S1", "Save", "Cancel"}) show(key, e);
    lblShow->setVisible(s == 2);
    cboShowTemplate->setVisible(s == 2);
    // Asked of the button itself and not of v, so the print template box follows whatever state
    // the button ended up with.
    const bool print = button(QStringLiteral("Print"))->isEnabled();
    lblPrint->setVisible(print);
    cboPrintTemplate->setVisible(print);
    // The local currency needs no typed rate, and while viewing nothing may be typed, so the rate
    // opens only for a foreign currency during entry.
    m_card->enableField(QStringLiteral("iexchrate"), !isLocalCurrency(m_card->headText(QStringLiteral("cexch_name"))) && s != 0);
}

// Checks a head field that was just typed; value may be rewritten and cancel set to 1 refuses it.
// User-defined items, the number, the memo and the date are settled here without the service.
// Every other field goes through checkHeadField, and what hangs on it follows: rate decimals, the
// rate, the lines and the customer's credit window.
void frmBill::headCellCheck(const QString& key, QString& value, int& cancel)
{
    const Globals& g = globals();
    try {
        if (startsWithCi(key, "cdefine")) {
            CheckUserDefItem(*m_card, key, value, cancel, 0);
            return;
        }
        const QString k = key.toLower();
        if (k == QLatin1String("csbvcode")) return;
        if (k == QLatin1String("cmemo")) {
            value = GetRefName(value);
            return;
        }
        if (k == QLatin1String("ddate")) {
            QDate date;
            const QString refusal = vouchcard::documentDateRefusal(
                value, date,
                {QStringLiteral("单据日期应在本会计年度内，请重新输入。"), QStringLiteral("单据日期应大于等于系统启用日期，请重新输入。"),
                 QStringLiteral("单据日期所在月已经结账，请重新输入。")});
            if (!refusal.isEmpty()) {
                SysMsgBox(refusal, mb::Information);
                cancel = 1;
                return;
            }
            // The accepted date is written back in the uniform form, whatever way it was typed.
            value = dateText(date);
            return;
        }
        QDomDocument head, body;
        if (!vouchcard::checkHeadField(*m_card, salebill::headFields(), key, value, cancel, head, body,
                                       [&](QDomDocument& h, QDomDocument& b) { return billService->headFieldCheck(key, h, b); }))
            return;
        // Choosing an account in cheadcode can bring a currency with it, so that one is looked up
        // among the service's changes, while a typed currency is in value. A blank currency counts
        // as local and leaves the decimals alone.
        const bool currencyKey = k == QLatin1String("cexch_name") || k == QLatin1String("cheadcode");
        QString currency = m_card->headText(QStringLiteral("cexch_name"));
        if (currencyKey) currency = k == QLatin1String("cexch_name") ? value : checkChange(head, QStringLiteral("cexch_name"));
        if (currencyKey && !isLocalCurrency(currency) && g.gPubSvc) {
            // Starts from the account set's decimals, or 6 when no settings are loaded; the card
            // is changed only if the lookup for this currency succeeds.
            int places = g.gSysInfo ? g.gSysInfo->ExchRateDecimals() : 6;
            if (g.gPubSvc->ExchRateDecimals(currency, places)) m_card->setFieldDecimals(0, QStringLiteral("iexchrate"), places);
        }
        if (k == QLatin1String("cexch_name")) {
            // The new currency's rate is checked as if typed, so the lines follow it.
            m_card->setHeadText(QStringLiteral("cexch_name"), value);
            // The new currency must be on the card before this second reading. head and body are
            // replaced here, and the lines put back further down come from this body after the
            // rate check.
            m_card->getVoucherData(head, body);
            if (billService->headFieldCheck(QStringLiteral("iExchRate"), head, body).isEmpty())
                for (const auto& [name, v] : checkChanges(head)) m_card->setHeadText(name, v);
        }
        if (k == QLatin1String("cexch_name") || k == QLatin1String("iexchrate") || k == QLatin1String("itaxrate")) {
            // The lines' local amounts follow the rate; lines typed before
            // the head's tax rate take it.
            const QList<RowValues> lines = rowsetValues(body);
            // The list counts from 0 and the card's lines from 1.
            for (int i = 0; i < lines.size(); ++i)
                m_card->replaceLine(i + 1, makeRowset(salebill::bodyFields(), {lines.at(i)}));
        }
        currency = k == QLatin1String("cexch_name") ? value : m_card->headText(QStringLiteral("cexch_name"));
        m_card->enableField(QStringLiteral("iexchrate"), !isLocalCurrency(currency) && iVoucherState != 0);
        // The field checked takes its value only after the check.
        const auto headNow = [&](const char* name) {
            return k == QLatin1String(name) ? value : m_card->headText(QString::fromLatin1(name));
        };
        // Shown only when the settings ask for it and a customer code is known. If the name was
        // typed, the code is read from the card, where checkHeadField has already put the
        // service's change; if the code was typed, it is still in value. The window is modal, so
        // the check ends after it is closed.
        if ((k == QLatin1String("ccuscode") || k == QLatin1String("ccusname") || k == QLatin1String("ccusabbname"))
            && g.gSysInfo && g.gSysInfo->DispInfoONBill() && !headNow("ccuscode").isEmpty()) {
            frmKh credit(this);
            credit.cCusCode = headNow("ccuscode");
            credit.setWindowTitle(headNow("ccusabbname"));
            credit.Start(CurrentSession());
            ShowModal(&credit);
        }
    } catch (const Error& e) {
        // An error thrown on the way refuses the typed value just as a failed check does.
        SysMsgBox(e.description(), mb::Information);
        cancel = 1;
    }
}

void frmBill::bodyCellCheck(QString& value, int& cancel, int line, int column)
{
    const QString key = m_card->bodyField(column).key;
    if (!vouchcard::checkBodyCell(*m_card, salebill::bodyFields(), value, cancel, line, column,
                                  [this, line](const QString& k, QDomDocument& row, const QDomDocument& head) {
                                      return billService->bodyFieldCheck(k, row, head, line);
                                  })
        || startsWithCi(key, "cdefine"))
        return;
    // A new card's head rate reads 0 until set.
    if (line == 1 && readNumber(m_card->headText(QStringLiteral("itaxrate"))).value_or(0) == 0) {
        // A rate typed just now is in value and not yet on the card; after a change to another
        // cell the card's own rate is the right one.
        const QString rate = key.compare(QLatin1String("itaxrate"), Qt::CaseInsensitive) == 0
                                 ? value
                                 : m_card->bodyText(1, QStringLiteral("itaxrate"));
        m_card->setHeadText(QStringLiteral("itaxrate"), rate);
    }
}

void frmBill::ButtonClick(const QString& key)
{
    // The controller gets the click first and calls this handler for what it leaves over. True
    // tells it the key was dealt with; keys other than the three print ones pass to commonButton,
    // whose answer is returned.
    m_ctl.click(key, [this](const QString& k) {
        if (k == QLatin1String("PRINT") || k == QLatin1String("PREVIEW") || k == QLatin1String("OUTPUT"))
            PrintByTemplate(k == QLatin1String("PREVIEW"), k == QLatin1String("OUTPUT"));
        else return commonButton(k);
        return true;
    });
}

bool frmBill::SignVoucher(bool cancel) { return m_ctl.sign(cancel); }

// Signs the invoice or takes the signature back. Both directions use the same condition, built
// from fields read afresh from the card and not from domHead, and both run in the service's
// session.
bool frmBill::signShown(bool cancel, QString& text)
{
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    const QString condition =
        saleAuditCondition(headValue(head, QStringLiteral("SBVID")), headValue(head, QStringLiteral("Zorvts")),
                           headValue(head, QStringLiteral("cVouchType")), headValue(head, QStringLiteral("cSBVCode")),
                           headValue(head, QStringLiteral("bpayment")));
    const Session& session = billService->session();
    return cancel ? CancelSign_SaleBill(session, condition, text) : Sign_SaleBill(session, condition, text);
}

// A voucher is offered only after signing, not after taking a signature back. Date and number come
// from the last load of the invoice.
void frmBill::afterSign(bool cancel, const QString& reply)
{
    if (!cancel) OfferProcessVoucher(reply, headValue(domHead, QStringLiteral("dDate")), billNo);
}

void frmBill::PrintByTemplate(bool preview, bool output)
{
    // Output outranks preview if both are set; with neither, the value 0 is passed.
    printOld(output ? 2 : preview ? 1 : 0);
    SetToolbarState();
}

// Opens the reference that belongs to a head field; text takes the choice. A field without a
// reference, kind 0, is left as typed.
void frmBill::referHead(const QString& key, QString& text)
{
    const QString k = key.toLower();
    // The head's user-defined items with a reference: cdefine1 to cdefine9
    // compared as text, which takes in the tens and thirties.
    if (k.startsWith(QLatin1String("cdefine"))) {
        if (k >= QLatin1String("cdefine1") && k <= QLatin1String("cdefine9")) ReferUserDefItem(*m_card, key, text, 0);
        return;
    }
    if (k == QLatin1String("cbname")) {
        ReferFilter none;
        // The chosen row fills cbaccount as well, so name and account stay a pair. Without a
        // choice there is no row and the account keeps its value.
        if (const auto rows = ReferCore(24, none, QStringLiteral("cBName"), text))
            m_card->setHeadText(QStringLiteral("cbaccount"), rows->at(0, QStringLiteral("cBAccount")).toString());
        return;
    }
    const int kind = vouchcard::referKindOf(key, true, sysId() == QLatin1String("AR"));
    if (kind != 0) vouchcard::referHeadKind(*m_card, kind, QStringLiteral("cDepCode"), text);
}

void frmBill::referBody(int line, int column, QString& text)
{
    const QString key = m_card->bodyField(column).key;
    const QString k = key.toLower();
    if (k == QLatin1String("cinvcode") || k == QLatin1String("cinvname")) {
        // Only what may be sold.
        ReferFilter saleable = ReferFilter::equal(QStringLiteral("bsale"), 1);
        // Opened from the name column, the reference is told to return cInvName; from the code
        // column it gets an empty field name.
        ReferCore(13, saleable, k == QLatin1String("cinvname") ? QStringLiteral("cInvName") : QString(), text);
    } else if (k == QLatin1String("cdigest") || k == QLatin1String("cmemo")) {
        text = Refer(17, text);
    } else if (k == QLatin1String("citem_class") || k == QLatin1String("citem_cname")) {
        if (const auto rows = ReferItemClass()) {
            text = rows->at(0, QStringLiteral("citem_class")).toString();
            m_card->setBodyText(line, QStringLiteral("citem_cname"), rows->at(0, QStringLiteral("citem_name")).toString());
        }
    } else if (k == QLatin1String("citemcode") || k == QLatin1String("citemname")) {
        // The choice concerns two cells, so it is written to the line through the callback, and
        // text takes the one for the cell that was opened.
        vouchcard::referItem(m_card->bodyText(line, QStringLiteral("citem_class")), key, text, QStringLiteral("citem_cname"),
                             [this, line](const QString& f, const QString& v) { m_card->setBodyText(line, f, v); });
    } else if (startsWithCi(key, "cdefine")) {
        ReferUserDefItem(*m_card, key, text, 1);
    }
}

void frmBill::headReference(const QString& key, QString& text)
{
    // referHead catches nothing itself; the wrapper deals with a reference that cannot be shown,
    // so a failure does not cost the user the typed text.
    vouchcard::referKeepingTyped(text, [&] { referHead(key, text); });
}

void frmBill::bodyReference(int line, int column, QString& text)
{
    vouchcard::referKeepingTyped(text, [&] { referBody(line, column, text); });
}

bool frmBill::unload() { return m_ctl.unload(); }

// Registers how an invoice window is opened from a request; 1 means it was shown, 0 that it was
// not. The request's members have to be on the window before Start, which reads them. One that
// names just a LinkID opens that invoice for viewing, with bDir true.
void RegisterSalesInvoiceWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmBill"), [](const WindowRequest& r) {
        Globals& g = globals();
        if (!g.gDb.Conn || !g.gLogin) {
            // No window exists yet to take over the claim, so it has to be given back here.
            ReleaseWindowClaim(r.claim);
            return 0;
        }
        QWidget* owner = g.gFrmProxy ? g.gFrmProxy->frameWindow() : nullptr;
        auto w = std::make_unique<frmBill>(owner);
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        w->windowClaim = r.claim;
        w->iVoucherState = r.members.value(QStringLiteral("iVoucherState"), 0).toInt();
        w->LinkID = r.members.value(QStringLiteral("LinkID")).toString();
        w->cVouchType = r.members.value(QStringLiteral("cVouchType")).toString();
        w->sCardNum = r.members.value(QStringLiteral("sCardNum")).toString();
        w->VoucherType = r.members.value(QStringLiteral("VoucherType"), 0).toInt();
        w->bDir = r.members.value(QStringLiteral("bDir"), true).toBool();
        // On failure the unique_ptr destroys the window. Once shown, it is released from the
        // pointer and deletes itself on closing.
        if (!w->Start()) return 0;
        w->setWindowState(Qt::WindowMaximized);
        ShowPlaced(w.release());
        return 1;
    });
}

}  // namespace arap
