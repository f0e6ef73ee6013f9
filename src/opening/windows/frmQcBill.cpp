/*
 * Drives the card on which opening sales invoices are shown, entered, copied, saved and deleted.
 * initService sets up the service m_bo and gives the controller its operations; LoadQcVouch then
 * fetches or makes an invoice, applies its template and keeps what the card shows in m_head,
 * m_body, LinkID and cVouchID. Typed values pass through headCellCheck and bodyCellCheck, which
 * treat accounts, items and dates here and leave other fields to the service. writeOpening has
 * checkLines tidy and test the lines before the service saves them. An iVoucherState of 2 means a
 * new invoice, 0 that nothing is being edited.
 */
#include "opening/windows/frmQcBill.h"

#include "documents/windows/CardWindowParts.h"
#include "documents/windows/VouchCardParts.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocService.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/text/ByteText.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/CardHelpers.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/windows/VoucherHelpers.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowPlacement.h"
#include "shell/windows/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

namespace arap {

using vouchcard::checkChanges;
using vouchcard::headValue;
using vouchcard::startsWithCi;

namespace {

const QString kVanished = QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。");
const QString kNoInventory = QStringLiteral("请先录入存货!");
constexpr qint64 kHelpAr = 34001007;
constexpr qint64 kHelpAp = 35001006;

// The tool bar: the opening buttons with the line buttons; "S0" and "S1"
// are the separators that hide with the entry buttons.
const CardButton kButtons[] = {
    {"Print", "打印"},   {"Preview", "预览"},  {"Output", "输出"},   {"S0", ""},      {"Copy", "复制"},
    {"Add", "增加"},     {"Modify", "修改"},   {"Delete", "删除"},   {"Save", "保存"}, {"Cancel", "放弃"},
    {"S2", ""},          {"AddLine", "增行"},  {"DelLine", "删行"},  {"S1", ""},      {"First", "首张"},
    {"Previous", "上张"}, {"Next", "下张"},    {"Last", "末张"},     {"", ""},        {"Update", "刷新"},
    {"", ""},            {"Help", "帮助"},     {"Quit", "退出"},
};

// Body columns whose editing the template decides; any other column is
// editable exactly when it is a free or user-defined item.
const QStringList kTemplateColumns{"cinvname",      "cinvcode",  "iquantity", "iunitprice", "itaxunitprice", "imoney",
                                   "itax",          "isum",      "inatunitprice", "inatmoney", "inattax",   "inatsum",
                                   "itaxrate",      "cincomesub", "citemcode", "citemname", "inum",     "iinvexchrate"};

// Field keys occur in mixed case, such as "iExchRate" and "iexchrate" in this code, so they are
// compared without regard to case.
bool is(const QString& key, const char* name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

// Stands in wherever an account names no currency of its own. Empty without a SysInfo.
QString localCurrency()
{
    const Globals& g = globals();
    return g.gSysInfo ? g.gSysInfo->LocalCurrency() : QString();
}

QString lineRefusal(int line, const char* what) { return QStringLiteral("第") + QString::number(line) + QString::fromUtf8(what); }

// A line's amount or quantity that is there: not empty, not zero.
bool filled(const QString& text) { return readNumber(text).value_or(0) != 0; }

}  // namespace

frmQcBill::frmQcBill(QWidget* parent) : QcCard(parent, QStringLiteral("frmQcBill"), kButtons)
{
    setWindowTitle(QStringLiteral("期初销售发票"));
}

// The controller's operations borrow the service: they go first.
frmQcBill::~frmQcBill() { m_ctl.setOps(nullptr); }

void frmQcBill::showEvent(QShowEvent* event)
{
    QcCard::showEvent(event);
    applyTitleColour();
}

qint64 frmQcBill::helpContext() const { return sysId() == QLatin1String("AR") ? kHelpAr : kHelpAp; }

// Both conditions must hold for the entry buttons to appear: cardTools hides and disables them for
// other kinds, and also once NoMonthClosed() no longer holds.
bool frmQcBill::kindEditable() const
{
    return NoMonthClosed() && (cVouchType == QLatin1String("26") || cVouchType == QLatin1String("27"));
}

// The order matters: the service must be initialised before it is asked for its kind, the card
// number follows from the kind, and the operations are built last, over a ready service and the
// final kind. When init refuses, err says why and the controller gets no operations.
bool frmQcBill::initService(QString& err)
{
    Globals& g = globals();
    m_bo = std::make_unique<SaleBillBO>();
    SaleBillContext context;
    context.customerRights = g.gSysInfo && g.gSysInfo->CustAuthCtrl();
    context.departmentRights = g.gSysInfo && g.gSysInfo->DeptAuthCtrl();
    // Always the receivables' invoices, whichever side opened the card.
    if (!m_bo->init(VoucherType, *g.gLogin, g.gDb.Conn, g.gSysInfo, context, err)) return false;
    // Navigation among the opening invoices of the kind only.
    m_bo->setOpening(true);
    // Values the opener has already set are kept; only empty ones are filled in. Kind 26 takes
    // card BS02, other kinds BS01.
    if (cVouchType.isEmpty()) cVouchType = m_bo->vouchType();
    if (sCardNum.isEmpty()) sCardNum = cVouchType == QLatin1String("26") ? QStringLiteral("BS02") : QStringLiteral("BS01");
    m_ctl.setOps(documentOpsOver(*m_bo, cVouchType));
    return true;
}

// Finds the date for a new opening invoice. With a start of 2023-04-01 and login year 2023 it asks
// for period 4, and if that begins on 2023-04-01 the result is 2023-03-31. In login year 2024 it
// asks for period 1 instead. An invalid first day gives an invalid date. The lookup is passed in,
// so the rule itself needs no globals.
QDate frmQcBill::DayBeforeFirstPeriod(int loginYear, const QDate& start, const std::function<QDate(int)>& firstDay)
{
    const int period = start.isValid() && start.year() == loginYear ? start.month() : 1;
    const QDate first = firstDay(period);
    return first.isValid() ? first.addDays(-1) : QDate();
}

// Invalid without a SysInfo or PubSvc; its text is then empty, and so is the date field of the new
// invoice.
QDate frmQcBill::newInvoiceDate() const
{
    const Globals& g = globals();
    if (!g.gSysInfo || !g.gPubSvc) return QDate();
    return DayBeforeFirstPeriod(g.gSysInfo->Year(), g.gSysInfo->StartDate(),
                                [&g](int period) { return g.gPubSvc->PeriodFirstDate(period); });
}

// Lays the card out for one template and then sets the decimals. LoadQcVouch skips this call while
// the template stays the same, so nothing that depends on a single invoice belongs here. m_vtId is
// left to the caller.
void frmQcBill::applyTemplate(int vtId)
{
    const Globals& g = globals();
    vouchcard::applyCardLayout(*m_card, *lblTitle, m_bo->templateRecordSet(QString::number(vtId), sCardNum));
    showTitle(lblTitle->text());
    if (g.gSysInfo) {
        // The first argument tells head (0) from body (1). The tax rate is a field of both, so its
        // decimals are set twice.
        m_card->setFieldDecimals(0, QStringLiteral("itaxrate"), g.gSysInfo->TaxRateDecimals());
        m_card->setFieldDecimals(1, QStringLiteral("iquantity"), g.gSysInfo->QuantityDecimals());
        for (const char* price : {"iunitprice", "inatunitprice", "itaxunitprice"})
            m_card->setFieldDecimals(1, QString::fromLatin1(price), g.gSysInfo->PriceDecimals());
        m_card->setFieldDecimals(1, QStringLiteral("itaxrate"), g.gSysInfo->TaxRateDecimals());
    }
    // Asked with an empty head only to fill m_rule; the number returned is dropped.
    // enableNumberField and SetVoucherNo later read from m_rule whether a number may be typed.
    QDomDocument head;
    m_bo->number(head, m_rule);
    m_card->setBillFormat(m_rule.toString(-1));
}

// Shows the invoice that location leads to, or a new one in state 2. Documents come first, then
// the template, the editable columns, the data, the looked-up names, and last the copy in m_head
// and m_body. False means that a new invoice found no template or that the invoice asked for is
// gone; the user has then been told and the wait window is closed.
bool frmQcBill::LoadQcVouch(int location)
{
    ShowWait(QStringLiteral("正在加载数据，请稍侯..."));
    const Globals& g = globals();
    const bool adding = iVoucherState == 2;
    // With no key there is no invoice to start from, so any move turns into 4, the case that loads
    // with an empty key below.
    if (LinkID.isEmpty()) location = 4;
    QDomDocument head, body;
    if (!adding) {
        // Without a key the card shows what the service loads without one.
        if (location == 4 && LinkID.isEmpty()) m_bo->loadByKey(head, body, QString());
        else m_ctl.fetch(location, head, body);
    }
    // Kinds 26 and 27 are shown in the default template of their card number, whatever template
    // the stored invoice names. Other kinds follow the invoice's own ivtid.
    const bool entered = cVouchType == QLatin1String("26") || cVouchType == QLatin1String("27");
    const auto defaultOf = [&g](const QString& cardNum) {
        return g.gDb.Conn && g.gLogin
                   ? CardTemplates(*g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor()).defaultTemplate(cardNum)
                   : 0;
    };
    int vtId = entered ? defaultOf(sCardNum) : headValue(head, QStringLiteral("ivtid")).toInt();
    // A stored template of another card number shows in this one's default.
    if (vtId == 0 || cboShowTemplate->findData(vtId) < 0) vtId = defaultOf(sCardNum);
    // Only a new invoice is stopped for want of a template; viewing goes on with id 0.
    if (adding && vtId == 0) {
        CloseWait();
        SysMsgBox(kNoCardTemplateRight, mb::Information);
        return false;
    }
    if (vtId != m_vtId) applyTemplate(vtId);
    // The walk ends at the first column without a key. Columns in kTemplateColumns keep what the
    // template says, such as cincomesub; of the others, cfree1 or cdefine22 is opened and
    // ccode_name is closed.
    for (int c = 0;; ++c) {
        const VoucherField f = m_card->bodyField(c);
        if (f.key.isEmpty()) break;
        if (!kTemplateColumns.contains(f.key.toLower()))
            m_card->enableField(f.key, startsWithCi(f.key, "cfree") || startsWithCi(f.key, "cdefine"));
    }
    if (adding) {
        // The invoice keeps the daily card's template of its kind.
        vouchcard::setFirstRowValue(head, salebill::headFields(), QStringLiteral("ivtid"),
                                    QString::number(defaultOf(cVouchType == QLatin1String("26") ? QStringLiteral("07")
                                                                                                 : QStringLiteral("13"))));
        m_bo->prepareCard(head, false, nullptr);
        // A rowset with the body fields but no row: the new card starts without lines.
        body = makeRowset(salebill::bodyFields(), {});
        m_card->newVoucher(VoucherModel::kNewCard, head, body);
    } else if (!LinkID.isEmpty()) {
        // Done before the data goes in, so the rate is shown with the decimals of the invoice's
        // currency.
        m_card->setFieldDecimals(0, QStringLiteral("iexchrate"),
                                 vouchcard::rateDecimalsOf(headValue(head, QStringLiteral("cexch_name"))));
    }
    m_card->setVoucherData(head, body);
    // The invoice keeps no unit name: it is the company's, shown as on the daily card.
    if (adding || m_card->headText(QStringLiteral("cunitname")).isEmpty())
        m_card->setHeadText(QStringLiteral("cunitname"), g.gSysInfo ? g.gSysInfo->CompanyName() : QString());
    if (adding) {
        m_card->setHeadText(QStringLiteral("ddate"), newInvoiceDate().toString(QStringLiteral("yyyy-MM-dd")));
        m_card->setHeadText(QStringLiteral("bfirst"), QStringLiteral("1"));
    }
    // Fills in names from the codes on the card; where a code is empty the name is left alone.
    // This has to come before getVoucherData below, so that m_head and m_body hold the names and a
    // copy made from them does too.
    if (g.gPubSvc) {
        const QString itemCode = m_card->headText(QStringLiteral("citemcode"));
        if (!itemCode.isEmpty())
            m_card->setHeadText(QStringLiteral("citemname"),
                                g.gPubSvc->ItemName(m_card->headText(QStringLiteral("citem_class")), itemCode));
        if (const QString account = m_card->headText(QStringLiteral("cheadcode")); !account.isEmpty())
            m_card->setHeadText(QStringLiteral("ccode_name"), AccountProperty(g.gPubSvc->conn(), account, 1));
        for (int line = 1; line <= m_card->rowCount(); ++line)
            if (const QString account = m_card->bodyText(line, QStringLiteral("cincomesub")); !account.isEmpty())
                m_card->setBodyText(line, QStringLiteral("ccode_name"), AccountProperty(g.gPubSvc->conn(), account, 1));
    }
    // From here on m_head and m_body are the invoice as loaded: copyShown clones them and
    // deleteOpening takes Zorvts from them, so later typing on the card does not reach either.
    m_card->getVoucherData(m_head, m_body);
    m_vtId = vtId;
    if (const int i = cboShowTemplate->findData(m_vtId); i >= 0) cboShowTemplate->setCurrentIndex(i);

    if (!adding) {
        const QString key = headValue(m_head, QStringLiteral("sbvid"));
        // Only a real key that loads nothing is an invoice gone: "0" is
        // the list's none.
        if (location == 0 && key.isEmpty() && LinkID.toLongLong() != 0) {
            m_card->show();
            // Cleared so that the next load takes the path without a key instead of asking for the
            // lost invoice again.
            LinkID.clear();
            CloseWait();
            SysMsgBox(kVanished, mb::Information);
            return false;
        }
        // Takes the key of what was really loaded, which after a move is not the one asked for.
        // Saving, deleting and CheckQcUntouched all work on LinkID.
        LinkID = key;
        cVouchID = headValue(m_head, QStringLiteral("csbvcode"));
        m_shownNumber = cVouchID;
    }
    applyTitleColour();
    // Repeated on each load, since applying a template or the loop over the columns may have left
    // the field otherwise.
    m_card->enableField(QStringLiteral("cdlcode"), false);
    m_card->setFocus();
    m_card->show();
    CloseWait();
    return true;
}

// Two refusals in turn: CheckInitInvoice by kind and number, then the service by key. The first
// reason found goes into text; true means text is empty.
bool frmQcBill::CheckQcUntouched(QString& text)
{
    if (const QString initial = CheckInitInvoice(cVouchType, cVouchID); !initial.isEmpty()) {
        text = initial;
        return false;
    }
    text = m_bo->openingRefusal(LinkID);
    return text.isEmpty();
}

void frmQcBill::enableNumberField() { m_card->enableField(QStringLiteral("csbvcode"), IsAllowManualNo(m_rule)); }

// Draws a number for the card as it stands now, so it can be called again while the head is being
// filled in. Does nothing while viewing. The rule returned here is not used: whether a number may
// be typed is read from m_rule, set with the template.
void frmQcBill::SetVoucherNo()
{
    if (iVoucherState == 0 || !m_bo) return;
    QDomDocument head, body, rule;
    m_card->getVoucherData(head, body);
    const QString number = m_bo->number(head, rule);
    m_ctl.showDrawnNumber(QStringLiteral("csbvcode"), number, IsAllowManualNo(m_rule) && !IsRetakeNo(m_rule), m_lastDrawn);
}

// Makes a new invoice from the loaded one in m_head and m_body, not from the live card.
// QDomDocument copies share their nodes, so both are cloned deeply; otherwise prepareCard and the
// new date would change the loaded invoice itself.
void frmQcBill::copyShown()
{
    const Globals& g = globals();
    enableNumberField();
    QDomDocument head = m_head.cloneNode(true).toDocument();
    QDomDocument body = m_body.cloneNode(true).toDocument();
    m_bo->prepareCard(head, true, &body);
    vouchcard::setFirstRowValue(head, salebill::headFields(), QStringLiteral("ddate"),
                                newInvoiceDate().toString(QStringLiteral("yyyy-MM-dd")));
    m_card->newVoucher(VoucherModel::kCopyCard, head, body);
    // What belonged to the source invoice must not go along: number and verifier are emptied, and
    // the maker becomes the current user.
    m_card->setHeadText(QStringLiteral("csbvcode"), QString());
    m_card->setHeadText(QStringLiteral("cverifier"), QString());
    m_card->setHeadText(QStringLiteral("cmaker"), g.gLogin ? g.gLogin->UserName() : g.userName);
    m_card->setHeadText(QStringLiteral("cunitname"), g.gSysInfo ? g.gSysInfo->CompanyName() : QString());
    m_card->setHeadText(QStringLiteral("bfirst"), QStringLiteral("1"));
    m_card->setHeadText(QStringLiteral("biafirst"), QStringLiteral("0"));
    // Must be set before SetVoucherNo, which returns at once in state 0 and would leave the copy
    // without a number.
    iVoucherState = 2;
    SetVoucherNo();
    m_card->focusFirstField();
}

// Only a new invoice can change its template, and an index of -1, a box with no choice, is
// ignored. The controller gets two functions: one lays out the chosen template, the other writes
// its id into the head. m_head and m_body are read again only if a switch took place.
void frmQcBill::showTemplateChoice(int index)
{
    if (iVoucherState != 2 || index < 0) return;
    const bool switched = m_ctl.switchTemplate(
        cboShowTemplate->itemData(index).toInt(), m_vtId,
        [this](int id) {
            // The number field keeps its editing.
            const bool number = m_card->model().canEdit(m_card->voucherField(QStringLiteral("csbvcode")));
            applyTemplate(id);
            m_card->enableField(QStringLiteral("csbvcode"), number);
        },
        [](QDomDocument& head, int id) {
            vouchcard::setFirstRowValue(head, salebill::headFields(), QStringLiteral("ivtid"), QString::number(id));
        });
    if (switched) m_card->getVoucherData(m_head, m_body);
}

// Makes the lines ready for saving, and may change the card: it removes lines without inventory
// and fills an empty caccountpdate. The first pass looks at the lines before any is deleted, so a
// refusal there leaves the card whole and names the line by the number the user sees.
bool frmQcBill::checkLines(QString& text)
{
    // A line without inventory goes when it is empty; one with an amount
    // or quantity is refused rather than lost.
    for (int line = 1; line <= m_card->rowCount(); ++line) {
        if (!m_card->bodyText(line, QStringLiteral("cinvcode")).trimmed().isEmpty()) continue;
        // Only quantities and amounts hold a line back. One with nothing but a price or a tax rate
        // counts as empty and is removed.
        for (const char* key : {"iquantity", "inum", "imoney", "itax", "isum", "inatmoney", "inattax", "inatsum"})
            if (filled(m_card->bodyText(line, QString::fromLatin1(key)))) {
                text = lineRefusal(line, "行存货不能为空。");
                return false;
            }
    }
    for (int line = m_card->rowCount(); line >= 1; --line)
        if (m_card->bodyText(line, QStringLiteral("cinvcode")).trimmed().isEmpty()) m_card->deleteLine(line);
    const Globals& g = globals();
    const QString currency = m_card->headText(QStringLiteral("cexch_name")).trimmed();
    for (int line = 1; line <= m_card->rowCount(); ++line) {
        const auto cell = [&](const char* key) { return m_card->bodyText(line, QString::fromLatin1(key)).trimmed(); };
        if (!cell("citem_class").isEmpty() && cell("citemcode").isEmpty()) {
            text = lineRefusal(line, "行科目为项目核算，请输入项目。");
            return false;
        }
        if (const QString account = cell("cincomesub"); !account.isEmpty() && g.gPubSvc) {
            // An account without a currency counts as kept in the local one, so on an invoice in a
            // foreign currency it is refused.
            QString kept = AccountProperty(g.gPubSvc->conn(), account, 3).trimmed();
            if (kept.isEmpty()) kept = localCurrency();
            if (kept != currency) {
                text = lineRefusal(line, "行科目相关的币种与表头的币种不符！");
                return false;
            }
        }
    }
    // An empty caccountpdate takes the invoice date; one that was typed is kept.
    if (m_card->headText(QStringLiteral("caccountpdate")).trimmed().isEmpty())
        m_card->setHeadText(QStringLiteral("caccountpdate"), m_card->headText(QStringLiteral("ddate")));
    return true;
}

// checkLines must run before the card is read, because it deletes lines and fills a head field,
// and both have to be in what is saved. The key goes in as a copy, so LinkID changes only after
// the service has succeeded.
bool frmQcBill::writeOpening(bool modify, QString& text)
{
    if (!checkLines(text)) return false;
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    QString key = LinkID;
    if (!m_bo->saveOpening(head, body, modify, cVouchID, key, text)) return false;
    LinkID = key;
    return true;
}

// Sends Zorvts as it was when the invoice was loaded, not as the service may hold it now.
bool frmQcBill::deleteOpening(QString& text)
{
    return m_bo->deleteOpening(LinkID, headValue(m_head, QStringLiteral("Zorvts")), text);
}

// For an editable kind only visibility is set here; whether a button is enabled is left as it was.
// A kind that cannot be edited has its buttons hidden and disabled.
void frmQcBill::cardTools()
{
    const bool editable = kindEditable();
    for (const char* key : {"Add", "Modify", "Delete", "Copy", "S0", "AddLine", "DelLine", "S1", "Save", "Cancel"}) {
        QAction* b = button(QString::fromLatin1(key));
        if (!b) continue;
        b->setVisible(editable);
        if (!editable) b->setEnabled(false);
    }
    // The display template follows the invoice; printing takes the one chosen.
    for (QWidget* templates : {static_cast<QWidget*>(lblShow), static_cast<QWidget*>(cboShowTemplate),
                               static_cast<QWidget*>(lblPrint), static_cast<QWidget*>(cboPrintTemplate)})
        templates->setVisible(false);
    // The rate can be typed only while editing and only for a currency other than the login's own.
    m_card->enableField(QStringLiteral("iexchrate"),
                        iVoucherState != 0 && !vouchcard::isLoginCurrency(m_card->headText(QStringLiteral("cexch_name"))));
}

// ---------------------------------------------------------------- events

bool frmQcBill::checkAccount(const QString& code,
                             const std::function<void(const QString& key, const QString& value)>& put)
{
    // Tests in order, naming the first failure: the account exists (property 0), is a leaf (4) and
    // is controlled by this side (12). A missing PubSvc fails the first test, so the later ones
    // can use it without asking.
    const Globals& g = globals();
    QString refusal;
    if (!g.gPubSvc || AccountProperty(g.gPubSvc->conn(), code, 0).isEmpty()) refusal = QStringLiteral("该科目不合法，请重新输入。");
    else if (AccountProperty(g.gPubSvc->conn(), code, 4).compare(QLatin1String("True"), Qt::CaseInsensitive) != 0)
        refusal = QStringLiteral("该科目非末级，请重新输入。");
    else if (AccountProperty(g.gPubSvc->conn(), code, 12).trimmed() != sysId())
        refusal = sysId() == QLatin1String("AR") ? QStringLiteral("此处应为应收系统受控科目，请重新输入。")
                                                 : QStringLiteral("此处应为应付系统受控科目，请重新输入。");
    if (!refusal.isEmpty()) {
        SysMsgBox(refusal, mb::Information);
        return false;
    }
    // Reached only by an accepted account. put is the caller's, writing to the head or to one
    // line, which lets both share this check. An account without a currency passes on the local
    // one.
    QString currency = AccountProperty(g.gPubSvc->conn(), code, 3).trimmed();
    if (currency.isEmpty()) currency = localCurrency();
    put(QStringLiteral("ccode_name"), AccountProperty(g.gPubSvc->conn(), code, 1));
    put(QStringLiteral("citem_class"), AccountProperty(g.gPubSvc->conn(), code, 9).trimmed());
    put(QStringLiteral("cexch_name"), currency);
    return true;
}

bool frmQcBill::checkItem(const QString& itemClass, const QString& key, QString& value,
                          const std::function<void(const QString& key, const QString& value)>& put)
{
    // Tested before the item class, so an item can be cleared even when the account has no class.
    if (value.trimmed().isEmpty()) {
        put(QStringLiteral("citemcode"), QString());
        put(QStringLiteral("citemname"), QString());
        return true;
    }
    if (itemClass.trimmed().isEmpty()) {
        SysMsgBox(QStringLiteral("项目大类为空，不能输入项目。"), mb::Information);
        return false;
    }
    const auto item = globals().gPubSvc ? globals().gPubSvc->ItemOf(itemClass, value) : std::nullopt;
    if (!item) {
        SysMsgBox(QStringLiteral("该项目不合法，请重新输入。"), mb::Information);
        return false;
    }
    put(QStringLiteral("citemcode"), item->first);
    put(QStringLiteral("citemname"), item->second);
    // Both fields have been set from the item found; value must become the half that belongs to
    // the edited field, code or name, since it is what goes back to that cell.
    value = is(key, "citemcode") ? item->first : item->second;
    return true;
}

// Accepts a date that reads as a date and lies before the first period. A time part is cut off
// first: "2023-03-31T00:00:00" is read as "2023-03-31". value itself is not rewritten.
bool frmQcBill::checkDate(QString& value)
{
    const Globals& g = globals();
    const QString text = value.contains(QLatin1Char('T')) ? value.section(QLatin1Char('T'), 0, 0) : value;
    const QDate date = QDate::fromString(CheckDateText(text, false), QStringLiteral("yyyy/MM/dd"));
    if (!date.isValid()) {
        SysMsgBox(vouchcard::kBadDocumentDate, mb::Information);
        return false;
    }
    // Without these there is no period to compare with, so a readable date is enough.
    if (!g.gSysInfo || !g.gPubSvc) return true;
    // Before the first period's first day: a date of a later year has no
    // period either, and is no opening date.
    const QDate first = g.gPubSvc->PeriodFirstDate(g.gSysInfo->FirstPeriod());
    if (first.isValid() && date < first) return true;
    // Either text reports the same refusal; the start year only decides whether the start date or
    // the beginning of the year is named. With a first period from 2023-04-01, 2023-03-31 passes
    // and 2023-04-01 ends here.
    const QDate start = g.gSysInfo->StartDate();
    SysMsgBox(start.isValid() && start.year() == g.gSysInfo->Year() ? QStringLiteral("日期应小于系统启用日期，请重新输入。")
                                                                    : QStringLiteral("日期应小于本会计年度的期初，请重新输入。"),
              mb::Information);
    return false;
}

// Checks one head field after editing. value may be replaced by the accepted form, and a cancel of
// 1 refuses the entry. An Error from any step is shown and refuses it too, rather than leaving
// through the card's event.
void frmQcBill::headCellCheck(const QString& key, QString& value, int& cancel)
{
    try {
        const auto putHead = [this](const QString& f, const QString& v) { m_card->setHeadText(f, v); };
        if (is(key, "csbvcode")) return;
        if (is(key, "cmemo")) {
            value = GetRefName(value);
            return;
        }
        if (startsWithCi(key, "cdefine")) {
            CheckUserDefItem(*m_card, key, value, cancel, 0);
            return;
        }
        // The item belongs to the account's item class, so a change of account clears it; an
        // emptied account clears the class and the account name as well.
        if (is(key, "cheadcode")) {
            value = GetCodePart(value).trimmed();
            m_card->setHeadText(QStringLiteral("citemcode"), QString());
            m_card->setHeadText(QStringLiteral("citemname"), QString());
            if (value.isEmpty()) {
                m_card->setHeadText(QStringLiteral("citem_class"), QString());
                m_card->setHeadText(QStringLiteral("ccode_name"), QString());
            } else if (!checkAccount(value, putHead)) {
                cancel = 1;
                return;
            }
            // Written now because the currency check below reads the card. It is also what sets
            // the account when serviceHeadCheck calls in with one of its own, as no edited cell
            // then takes the value back.
            m_card->setHeadText(QStringLiteral("cheadcode"), value);
            // The account's currency is the invoice's: checked as if typed.
            QString currency = m_card->headText(QStringLiteral("cexch_name"));
            // A flag of its own: if the service refuses the currency, the account still stands and
            // the card keeps its old currency.
            int refused = 0;
            serviceHeadCheck(QStringLiteral("cexch_name"), currency, refused);
            if (refused == 0) m_card->setHeadText(QStringLiteral("cexch_name"), currency);
            return;
        }
        if (is(key, "citemcode") || is(key, "citemname")) {
            if (!checkItem(m_card->headText(QStringLiteral("citem_class")), key, value, putHead)) cancel = 1;
            return;
        }
        if (is(key, "ddate")) {
            if (!checkDate(value)) cancel = 1;
            return;
        }
        serviceHeadCheck(key, value, cancel);
    } catch (const Error& e) {
        SysMsgBox(e.description(), mb::Information);
        cancel = 1;
    }
}

// Lets the service check a head field and then does what follows from it: a currency brings its
// rate, a currency or rate renews the lines, and a customer brings its account. When
// checkHeadField returns false, none of that happens. head and body come back filled and are used
// further down.
void frmQcBill::serviceHeadCheck(const QString& key, QString& value, int& cancel)
{
    const Globals& g = globals();
    QDomDocument head, body;
    if (!vouchcard::checkHeadField(*m_card, salebill::headFields(), key, value, cancel, head, body,
                                   [&](QDomDocument& h, QDomDocument& b) { return m_bo->headFieldCheck(key, h, b); }))
        return;
    const bool currencyKey = is(key, "cexch_name");
    if (currencyKey) {
        m_card->setFieldDecimals(0, QStringLiteral("iexchrate"), vouchcard::rateDecimalsOf(value));
        // The new currency's rate is checked as if typed; its answer unsaid.
        m_card->setHeadText(QStringLiteral("cexch_name"), value);
        // Read again after the new currency is on the card, so that the service checks the rate
        // against that currency. An empty answer means no refusal, and only then are the changed
        // head fields taken over.
        m_card->getVoucherData(head, body);
        if (m_bo->headFieldCheck(QStringLiteral("iExchRate"), head, body).isEmpty())
            for (const auto& [name, v] : checkChanges(head)) m_card->setHeadText(name, v);
    }
    if (currencyKey || is(key, "iexchrate") || is(key, "itaxrate")) {
        // The lines show their amounts in the new currency or rate; lines
        // typed before the head's tax rate take it.
        const QList<RowValues> lines = rowsetValues(body);
        for (int i = 0; i < lines.size(); ++i) {
            RowValues line = lines.at(i);
            // Names the service does not keep stay on the line.
            line.set(QStringLiteral("ccode_name"), m_card->bodyText(i + 1, QStringLiteral("ccode_name")));
            m_card->replaceLine(i + 1, makeRowset(salebill::bodyFields() << QStringLiteral("ccode_name"), {line}));
        }
    }
    const QString currency = currencyKey ? value : m_card->headText(QStringLiteral("cexch_name"));
    m_card->enableField(QStringLiteral("iexchrate"), !vouchcard::isLoginCurrency(currency) && iVoucherState != 0);
    if ((is(key, "ccuscode") || is(key, "ccusabbname") || is(key, "ccusname")) && g.gPubSvc) {
        // The customer's receivable account in the invoice's currency.
        const QString customer = is(key, "ccuscode") ? value : m_card->headText(QStringLiteral("ccuscode"));
        // The local currency asked for by no name: the basic row of the local account.
        QString account = g.gPubSvc->UnitAccount(customer, vouchcard::isLoginCurrency(currency) ? QString() : currency,
                                                 QStringLiteral("AR"));
        // A customer without such an account leaves the one on the card as it is.
        if (account.isEmpty()) return;
        int refused = 0;
        // Goes through the full account check, which calls serviceHeadCheck again, but with the
        // currency. That is no customer field, so the calls end there. refused is not passed on:
        // an unsuitable account does not refuse the customer.
        headCellCheck(QStringLiteral("cheadcode"), account, refused);
    }
}

// The same for one cell of the body: line counts from 1 and column is turned into its key. Free
// items, user-defined fields, accounts and items are treated here, the rest goes to the service
// through checkBodyCell.
void frmQcBill::bodyCellCheck(QString& value, int& cancel, int line, int column)
{
    const QString key = m_card->bodyField(column).key;
    const auto put = [this, line](const QString& f, const QString& v) { m_card->setBodyText(line, f, v); };
    try {
        if (startsWithCi(key, "cfree")) {
            const QString inventory = m_card->bodyText(line, QStringLiteral("cinvcode"));
            if (inventory.isEmpty()) {
                // Said, not refused: the line may get its inventory afterwards.
                SysMsgBox(kNoInventory, mb::Information);
                return;
            }
            QDomDocument doc;
            if (const QString refusal = CheckFreeItem(key, value, inventory, doc); !refusal.isEmpty()) {
                SysMsgBox(refusal, mb::Information);
                cancel = 1;
                return;
            }
            // The rows CheckFreeItem hands back may carry several fields. The one named like the
            // edited column replaces the typed value, and the others go to their own cells on the
            // line.
            const QDomNodeList rows = doc.elementsByTagName(QStringLiteral("z:row"));
            for (int r = 0; r < rows.size(); ++r) {
                const QDomNamedNodeMap attrs = rows.at(r).attributes();
                for (int a = 0; a < attrs.size(); ++a) {
                    const QDomAttr attr = attrs.item(a).toAttr();
                    if (attr.name().compare(key, Qt::CaseInsensitive) == 0) value = attr.value();
                    else put(attr.name(), attr.value());
                }
            }
            return;
        }
        if (startsWithCi(key, "cdefine")) {
            CheckUserDefItem(*m_card, key, value, cancel, 1);
            return;
        }
        // As for the head's account, with the class name added. The account's currency is not
        // compared with the head's here; checkLines does that when saving.
        if (is(key, "cincomesub")) {
            value = GetCodePart(value).trimmed();
            put(QStringLiteral("citemcode"), QString());
            put(QStringLiteral("citemname"), QString());
            if (value.isEmpty()) {
                put(QStringLiteral("citem_class"), QString());
                put(QStringLiteral("citem_cname"), QString());
                put(QStringLiteral("ccode_name"), QString());
            } else if (!checkAccount(value, put)) {
                cancel = 1;
                return;
            } else {
                // The class is read from the line because checkAccount has just put it there.
                put(QStringLiteral("citem_cname"), GetItemClassName(m_card->bodyText(line, QStringLiteral("citem_class")), 0));
            }
            put(QStringLiteral("cincomesub"), value);
            return;
        }
        if (is(key, "citemcode") || is(key, "citemname")) {
            if (!checkItem(m_card->bodyText(line, QStringLiteral("citem_class")), key, value, put)) cancel = 1;
            return;
        }
        if (!vouchcard::checkBodyCell(*m_card, salebill::bodyFields(), value, cancel, line, column,
                                      [this, line](const QString& k, QDomDocument& row, const QDomDocument& head) {
                                          return m_bo->bodyFieldCheck(k, row, head, line);
                                      }))
            return;
        // Row 1's tax rate fills a head rate still empty.
        if (line == 1 && m_card->headText(QStringLiteral("itaxrate")).trimmed().isEmpty()) {
            // While the rate itself is being edited the card may still hold the old text, so the
            // value under check is taken instead.
            const QString rate = is(key, "itaxrate") ? value : m_card->bodyText(1, QStringLiteral("itaxrate"));
            m_card->setHeadText(QStringLiteral("itaxrate"), rate);
        }
    } catch (const Error& e) {
        SysMsgBox(e.description(), mb::Information);
        cancel = 1;
    }
}

void frmQcBill::newBodyLine(int line)
{
    // A new line takes the head's account (also none) and item.
    const QString account = m_card->headText(QStringLiteral("cheadcode"));
    m_card->setBodyText(line, QStringLiteral("cincomesub"), account);
    if (!account.isEmpty() && globals().gPubSvc)
        m_card->setBodyText(line, QStringLiteral("ccode_name"), AccountProperty(globals().gPubSvc->conn(), account, 1));
    const QString itemClass = m_card->headText(QStringLiteral("citem_class"));
    // Without an item class in the head there is no item to take over, and the line's item fields
    // stay as they are.
    if (itemClass.isEmpty()) return;
    m_card->setBodyText(line, QStringLiteral("citem_class"), itemClass);
    m_card->setBodyText(line, QStringLiteral("citem_cname"), GetItemClassName(itemClass, 0));
    m_card->setBodyText(line, QStringLiteral("citemcode"), m_card->headText(QStringLiteral("citemcode")));
    m_card->setBodyText(line, QStringLiteral("citemname"), m_card->headText(QStringLiteral("citemname")));
}

// Only the account field offers a list; for other keys the list comes back empty. The accounts are
// read through a DocService made for this call on the session of m_bo.
void frmQcBill::headList(const QString& key, QStringList& items)
{
    items.clear();
    if (!is(key, "cheadcode") || !m_bo) return;
    DocService accounts;
    accounts.init(m_bo->session());
    items = accounts.sideAccounts();
}

// Opens the reference for a head field. User-defined fields, items and the bank name are taken out
// first, since each needs more than a plain reference; what remains is sorted by referKindOf.
void frmQcBill::referHead(const QString& key, QString& text)
{
    const QString k = key.toLower();
    if (k.startsWith(QLatin1String("cdefine"))) {
        // cdefine1 to cdefine9 and cdefine10 to cdefine16, compared as text.
        if ((k >= QLatin1String("cdefine1") && k <= QLatin1String("cdefine9"))
            || (k >= QLatin1String("cdefine10") && k <= QLatin1String("cdefine16")))
            ReferUserDefItem(*m_card, key, text, 0);
        return;
    }
    if (k == QLatin1String("citemcode") || k == QLatin1String("citemname")) {
        const QString itemClass = m_card->headText(QStringLiteral("citem_class"));
        if (itemClass.trimmed().isEmpty()) return;
        vouchcard::referItem(itemClass, key, text, QStringLiteral("citem_cname"),
                             [this](const QString& f, const QString& v) { m_card->setHeadText(f, v); });
        return;
    }
    if (k == QLatin1String("cbname")) {
        ReferFilter none;
        // The chosen row gives the bank account as well. If no rows come back, the account on the
        // card stays.
        if (const auto rows = ReferCore(24, none, QStringLiteral("cBName"), text))
            m_card->setHeadText(QStringLiteral("cbaccount"), rows->at(0, QStringLiteral("cBAccount")).toString());
        return;
    }
    const int kind = vouchcard::referKindOf(key, true, true);
    if (kind == 1) {
        // Departments at the end of their tree only.
        ReferFilter leaves = ReferFilter::equal(QStringLiteral("bDepEnd"), 1);
        ReferCore(kind, leaves, QString(), text);
        return;
    }
    // Kinds 0 and 4 open nothing from the head.
    if (kind != 0 && kind != 4) vouchcard::referHeadKind(*m_card, kind, QStringLiteral("cDepCode"), text);
}

// Opens the reference for a cell of the body. A key not named here opens nothing and leaves text
// unchanged.
void frmQcBill::referBody(int line, int column, QString& text)
{
    const QString key = m_card->bodyField(column).key;
    const QString k = key.toLower();
    if (k == QLatin1String("cinvcode") || k == QLatin1String("cinvname")) {
        // Only what may be sold.
        ReferFilter saleable = ReferFilter::equal(QStringLiteral("bsale"), 1);
        ReferCore(13, saleable, k == QLatin1String("cinvname") ? QStringLiteral("cInvName") : QString(), text);
    } else if (k == QLatin1String("cdigest") || k == QLatin1String("cmemo")) {
        text = Refer(17, text);
    } else if (k == QLatin1String("cincomesub")) {
        ReferAccount(text);
    } else if (k == QLatin1String("citemcode") || k == QLatin1String("citemname")) {
        const QString itemClass = m_card->bodyText(line, QStringLiteral("citem_class"));
        if (itemClass.trimmed().isEmpty()) return;
        vouchcard::referItem(itemClass, key, text, QStringLiteral("citem_cname"),
                             [this, line](const QString& f, const QString& v) { m_card->setBodyText(line, f, v); });
    } else if (k.startsWith(QLatin1String("cfree"))) {
        // The number follows the five letters: "cfree10" gives 10. A key without a number gives 0
        // and is turned away with those above 10.
        const int n = k.mid(5).toInt();
        if (n < 1 || n > 10) return;
        if (m_card->bodyText(line, QStringLiteral("cinvcode")).isEmpty()) {
            SysMsgBox(kNoInventory, mb::Information);
            return;
        }
        // Required by the call, but the rows are not used here; text carries the choice.
        std::optional<RecordSet> chosen;
        ReferFreeItem(key, text, ReferFilter(), chosen);
    } else if (k.startsWith(QLatin1String("cdefine"))) {
        ReferUserDefItem(*m_card, key, text, 1);
    }
}

void frmQcBill::headReference(const QString& key, QString& text)
{
    vouchcard::referKeepingTyped(text, [&] { referHead(key, text); });
}

void frmQcBill::bodyReference(int line, int column, QString& text)
{
    vouchcard::referKeepingTyped(text, [&] { referBody(line, column, text); });
}

// The members from the request must be in place before Start, as initService works with
// VoucherType and cVouchType. Until the card is shown the unique_ptr owns it, so a failed Start
// destroys it and returns 0; release then hands it to ShowPlaced.
void RegisterOpeningInvoiceCard(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmQcBill"), [](const WindowRequest& r) {
        QWidget* owner = nullptr;
        if (!CardOwner(r, owner)) return 0;
        auto w = std::make_unique<frmQcBill>(owner);
        TakeQcMembers(r, *w);
        w->VoucherType = r.members.value(QStringLiteral("VoucherType"), 0).toInt();
        if (!w->Start()) return 0;
        w->setWindowState(Qt::WindowMaximized);
        ShowPlaced(w.release());
        return 1;
    });
}

}  // namespace arap
