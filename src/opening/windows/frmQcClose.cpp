/*
 * Enters, shows, changes and verifies the opening receipts and payments of the receivables or
 * payables side. The service m_bo reads, checks and writes a bill as head and body documents, and
 * the card m_card displays them. A load picks the template, fills the card and reads it back into
 * m_head and m_body, from which the untouched check, the delete and the verification later work. A
 * field event sends the card's current content through the service, puts the answer on the card
 * and refreshes the same two documents. initService has to come first, since loading, numbering
 * and saving go through m_bo.
 */
#include "opening/windows/frmQcClose.h"

#include "documents/windows/CardWindowParts.h"
#include "documents/windows/VouchCardParts.h"
#include "platform/db/Error.h"
#include "platform/db/Money.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/OpeningPosting.h"
#include "platform/docsvc/StoredCardTemplates.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/docsvc/close/CloseRules.h"
#include "platform/refer/ReferFilter.h"
#include "platform/session/Direction.h"
#include "platform/suite/BillComponent.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/text/AmountText.h"
#include "platform/ui/ctlVoucher.h"
#include "settlements/windows/CloseCardParts.h"
#include "settlements/windows/HxLaunch.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/windows/VoucherHelpers.h"
#include "shell/windows/WaitWindow.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

namespace arap {

using vouchcard::headValue;

namespace {

const QString kVanished = QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。");
constexpr qint64 kHelpAr = 34001007;
constexpr qint64 kHelpAp = 35001006;

// The opening cards' tool bar with the lines and the verification.
const CardButton kButtons[] = {
    {"Print", "打印"},   {"Preview", "预览"},  {"Output", "输出"},     {"", ""},         {"Copy", "复制"},
    {"Add", "增加"},     {"Modify", "修改"},   {"Delete", "删除"},     {"Save", "保存"}, {"Cancel", "放弃"},
    {"", ""},            {"AddLine", "增行"},  {"DelLine", "删行"},    {"", ""},         {"First", "首张"},
    {"Previous", "上张"}, {"Next", "下张"},    {"Last", "末张"},       {"", ""},         {"Hx", "核销"},
    {"Update", "刷新"},  {"", ""},             {"Help", "帮助"},       {"Quit", "退出"},
};

// Field keys match without regard to case, so "cvouchid" and "cVouchID" are the same field.
bool is(const QString& key, const char* name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

bool isAny(const QString& key, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (is(key, n)) return true;
    return false;
}

// Compares the values and not the texts. A text that readAmount gives no value for counts as zero,
// so it equals "0".
bool sameAmount(const QString& a, const QString& b)
{
    return readAmount(a).value_or(Money()) == readAmount(b).value_or(Money());
}

}  // namespace

frmQcClose::frmQcClose(QWidget* parent) : QcCard(parent, QStringLiteral("frmQcClose"), kButtons)
{
    setWindowTitle(QStringLiteral("期初单据录入"));
    // These two keys come back through DropClick, which compares them in upper case. A key renamed
    // here has to be renamed there as well.
    addDropMenu(QStringLiteral("Hx"), {{QStringLiteral("SameHx"), QStringLiteral("同币种")}, {QStringLiteral("DiffHx"), QStringLiteral("异币种")}});
}

// The controller's operations borrow the service: they go first.
frmQcClose::~frmQcClose() { m_ctl.setOps(nullptr); }

Side frmQcClose::side() const { return sideOf(sysId()); }

QString frmQcClose::numberKind() const { return closebill::numberKind(side(), cVouchType); }

qint64 frmQcClose::helpContext() const { return side() == Side::AR ? kHelpAr : kHelpAp; }

// A payment on the receivables side and a receipt on the payables side
// are the side's reverse bills.
bool frmQcClose::titleRed() const { return writeOffReverses(cVouchType, side()); }

QStringList frmQcClose::ownKeys() const { return {QStringLiteral("addline"), QStringLiteral("delline")}; }

bool frmQcClose::initService(QString& err)
{
    Globals& g = globals();
    // The type is settled before the card number because the number is built from it: a receipt
    // gives the side's id with "_R", another type the id with "_P". Values the opener has set are
    // kept.
    if (cVouchType.isEmpty()) cVouchType = ownReceiptType(side());
    if (sCardNum.isEmpty()) sCardNum = sysId() + (cVouchType == closebill::kReceipt ? QStringLiteral("_R") : QStringLiteral("_P"));
    m_bo = std::make_unique<CloseBillBO>();
    m_bo->setOpening(true);
    m_bo->init(*g.gLogin, g.gDb.Conn, g.gSysInfo, err);
    err.clear();  // a load tells
    m_bo->setTemplateSource(
        std::make_shared<StoredCardTemplates>(g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor()));
    // Built only after cVouchType has its final value, as the operations are made for that type.
    m_ctl.setOps(documentOpsOver(*m_bo, cVouchType, true));
    // The list names the bill by its number: its key before the first load.
    if (!cVouchID.isEmpty()) LinkID = m_bo->keyOf(cVouchType, cVouchID);
    return true;
}

// Switches the card to template vtId, moves its title to the window's label and gives the card the
// bill format of the number kind. It puts no bill data on the card.
void frmQcClose::applyTemplate(int vtId)
{
    Globals& g = globals();
    // The card stays hidden from here on. LoadQcVouch shows it again once it is filled, and also
    // on its way out when the bill has vanished.
    m_card->hide();
    m_card->setTemplate(m_bo->cardTemplate(sCardNum, vtId));
    lblTitle->setFont(m_card->titleFont());
    // The title is read before the next line empties it on the card; the other way round the label
    // would lose its text.
    showTitle(m_card->title());
    m_card->setTitle(QString());
    if (g.gDb.Conn) {
        clsBillComponent bill;
        if (bill.InitBill(*g.gDb.Conn, numberKind())) m_card->setBillFormat(bill.GetBillFormat());
    }
}

// Fills the card with a blank bill when iVoucherState is 2, otherwise with the bill found from
// LinkID and location. It returns false, after telling the operator, when a new bill has no
// template or the named bill is gone.
bool frmQcClose::LoadQcVouch(int location)
{
    ShowWait(QStringLiteral("正在加载数据，请稍侯..."));
    Globals& g = globals();
    const bool adding = iVoucherState == 2;
    QString err;
    int vtId = 0;
    QDomDocument head, body;
    if (adding) {
        m_bo->newCardTemplate(sCardNum, vtId, err);
        m_bo->load(billLoadCondition(0, QString(), cVouchType, location, true), head, body, vtId, err);
    } else {
        m_bo->load(billLoadCondition(2, LinkID, cVouchType, location, true), head, body, vtId, err);
    }
    // Without a template a new bill is refused before the card or m_vtId is touched. An existing
    // bill is still shown, with the user's default template for this card number.
    if (vtId == 0) {
        if (adding) {
            CloseWait();
            SysMsgBox(kNoCardTemplateRight, mb::Critical);
            return false;
        }
        if (g.gDb.Conn && g.gLogin)
            vtId = CardTemplates(*g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor()).defaultTemplate(sCardNum);
    }
    // The template is rebuilt only when it differs from the one in use, and before any data goes
    // in, since the data is shown in the template's fields.
    if (vtId != m_vtId) applyTemplate(vtId);
    if (adding) {
        m_card->newVoucher(VoucherModel::kNewCard, head, body);
    } else if (!LinkID.isEmpty()) {
        // Set ahead of setVoucherData, so that the rate arrives when the field already has the
        // decimals of the bill's currency.
        m_card->setFieldDecimals(0, QStringLiteral("iExchRate"),
                                 vouchcard::rateDecimalsOf(headValue(head, QStringLiteral("cexch_name"))));
    }
    // The head carries the template really in use, including a default that took the place of 0. A
    // head without a row has nowhere to write it.
    if (!rowsetValues(head).isEmpty()) setFirstRowValue(head, QStringLiteral("VT_ID"), QString::number(vtId));
    m_card->setVoucherData(head, body);
    // Read back from the card, so that m_head and m_body hold the bill as the card has it.
    m_card->getVoucherData(m_head, m_body);
    m_vtId = vtId;
    // An id that is not in the list gives -1 and leaves the selection as it is.
    if (const int i = cboShowTemplate->findData(m_vtId); i >= 0) cboShowTemplate->setCurrentIndex(i);

    const QString id = headValue(m_head, QStringLiteral("iID"));
    // Only a load at location 0 of a bill with a known number counts as vanished; a move that
    // finds nothing is not reported here. Clearing LinkID makes Verify do nothing afterwards.
    if (!adding && location == 0 && !cVouchID.isEmpty() && id.isEmpty()) {
        m_card->show();
        LinkID.clear();
        CloseWait();
        SysMsgBox(kVanished, mb::Information);
        return false;
    }
    // After a move, key and number follow the bill reached. While adding they are left alone and
    // can still name the bill shown before, which is why headCellCheck passes an empty key for a
    // new bill.
    if (!adding) {
        LinkID = id;
        cVouchID = headValue(m_head, QStringLiteral("cVouchID"));
        m_shownNumber = cVouchID;
    }
    showTitle(m_title);
    m_card->setFocus();
    m_card->show();
    CloseWait();
    return true;
}

// A line is untouched while iRAmt_f equals iAmt_f and iRAmt equals iAmt. With iAmt_f 100.00 and
// iRAmt_f 60.00 the bill is refused with kOpeningProcessed; one such line is enough. A body
// without lines passes. The amounts are those last read from the card, not fetched anew.
bool frmQcClose::CheckQcUntouched(QString& text)
{
    for (const RowValues& l : rowsetValues(m_body)) {
        if (sameAmount(l.value(QStringLiteral("iRAmt_f")), l.value(QStringLiteral("iAmt_f")))
            && sameAmount(l.value(QStringLiteral("iRAmt")), l.value(QStringLiteral("iAmt"))))
            continue;
        text = kOpeningProcessed;
        return false;
    }
    return true;
}

void frmQcClose::enableNumberField()
{
    m_card->enableField(QStringLiteral("cVouchID"), m_bo->allowManualNumber(cVouchType));
}

void frmQcClose::SetVoucherNo()
{
    // A bill only being shown keeps its number, and before initService there is no service to ask.
    if (iVoucherState == 0 || !m_bo) return;
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    const QString number = m_bo->provisionalNumber(cVouchType, head, QStringLiteral("取假号"));
    // The flag is true only when the type allows manual numbers and does not retake them; a type
    // that allows both gives false.
    m_ctl.showDrawnNumber(QStringLiteral("cVouchID"), number,
                          m_bo->allowManualNumber(cVouchType) && !m_bo->retakeNumber(cVouchType), m_lastProvisional);
}

void frmQcClose::copyShown()
{
    enableNumberField();
    // A new document: no key, number, signature (or note) of the original.
    copyAsNew(true, {"iID", "cVouchID", "cCheckMan", "cCancelMan", "cNoteNo"});
    // Drawn after the clearing, so the head given to the numbering no longer holds the original's
    // key and number.
    SetVoucherNo();
    m_card->focusFirstField();
}

void frmQcClose::showTemplateChoice(int index)
{
    // The new template brings its own fields, so the right to type a number is set again after it
    // is applied.
    const bool switched = switchAddingTemplate(index, [this](int id) {
        applyTemplate(id);
        enableNumberField();
    });
    if (switched) m_card->getVoucherData(m_head, m_body);
}

bool frmQcClose::writeOpening(bool modify, QString& text)
{
    QDomDocument head, body;
    // The save takes the card as it stands now, not m_head and m_body from the last event.
    m_card->getVoucherData(head, body);
    // Required line user-defined items, before anything is written.
    if (const QString missing = RequiredBodyItemRefusal(*m_card); !missing.isEmpty()) {
        text = missing;
        return false;
    }
    // The service checks the lines shown; those deleted on the card go to
    // its save beside them, marked "D".
    m_card->model().addDeletedLines(body);
    if (!m_bo->saveOpening(head, body, modify, cVouchID, text)) return false;
    // The key is read from the head after the save, so a bill just added can be loaded by it. A
    // failed save leaves LinkID as it was.
    LinkID = headValue(head, QStringLiteral("iID"));
    return true;
}

bool frmQcClose::deleteOpening(QString& text)
{
    // Zorvts goes along as last read from the card, so m_head has to belong to the bill LinkID
    // names.
    return m_bo->deleteOpening(LinkID, headValue(m_head, QStringLiteral("Zorvts")), text);
}

void frmQcClose::cardTools()
{
    // The rate can be typed only while a bill is being entered or changed, and only in a currency
    // other than the login's.
    m_card->enableField(QStringLiteral("iExchRate"),
                        iVoucherState != 0 && !vouchcard::isLoginCurrency(m_card->headText(QStringLiteral("cexch_name"))));
    // Enabled in every state; Verify itself turns away a bill in entry or an empty card.
    if (QAction* hx = button(QStringLiteral("Hx"))) hx->setEnabled(true);
}

// ---------------------------------------------------------------- verification

void frmQcClose::DropClick(const QString& key)
{
    const QString k = key.toUpper();
    try {
        if (k == QLatin1String("SAMEHX") || k == QLatin1String("DIFFHX")) Verify(k == QLatin1String("SAMEHX"));
    } catch (const Error& e) {
        SysMsgBox(e.description(), mb::Information);
    }
    // Runs after an Error too, because Verify may already have signed and reloaded the bill by
    // then.
    SetQcToolbarState();
}

void frmQcClose::Verify(bool sameCurrency)
{
    // A bill being entered, or none, has nothing to verify yet.
    if (iVoucherState != 0 || LinkID.isEmpty()) return;
    // Only a signed bill goes on to verification, so one with an empty cCheckMan is signed first.
    // If signing fails, verification is not started.
    if (headValue(m_head, QStringLiteral("cCheckMan")).isEmpty()) {
        const SignCondition c{LinkID, cVouchType, headValue(m_head, QStringLiteral("cVouchID")),
                              headValue(m_head, QStringLiteral("Zorvts")), true};
        QString text;
        if (!m_bo->audit(signConditionText(QStringLiteral("iID"), c), text)) {
            if (!text.isEmpty()) SysMsgBox(text, mb::Information);
            return;
        }
        // The reload brings the signature into m_head and m_body, which are handed to the
        // verification below.
        LoadQcVouch(0);
        SetQcToolbarState();
    }
    // The first head row and all the lines are passed; a head without rows gives an empty row.
    LaunchHx(side(), rowsetValues(m_head).value(0), rowsetValues(m_body), sameCurrency);
}

// ---------------------------------------------------------------- events

void frmQcClose::headCellCheck(const QString& key, QString& value, int& cancel)
{
    // A changed head field goes through up to three stages: the note check, the user-defined item
    // check, and the service for the remaining fields. A refusal or an Error sets cancel.
    try {
        if (isAny(key, {"cNoteNo", "cSSCode", "cSSName"})) {
            // No: the field keeps its value, the change goes nowhere.
            if (!NoteNumberAccepted(*m_card, key, value, iVoucherState == 2 ? QString() : LinkID)) {
                cancel = 1;
                return;
            }
            // A note number needs no more than this check. The settlement fields cSSCode and
            // cSSName go on to the service.
            if (is(key, "cNoteNo")) return;
        }
        if (key.startsWith(QLatin1String("cdefine"), Qt::CaseInsensitive)) {
            CheckUserDefItem(*m_card, key, value, cancel, 0);
            return;
        }
        QDomDocument head, body;
        m_card->getVoucherData(head, body);
        QString err;
        if (!m_bo->fieldChange(headCell(key, value), head, body, err)) {
            cancel = 1;
            SysMsgBox(err, mb::Information);
            return;
        }
        ShowBillChange(*m_card, key, head, body, m_bo->headFields());
        const RowValues row = rowsetValues(head).value(0);
        const QString currency = row.value(QStringLiteral("cexch_name"));
        const bool foreign = !vouchcard::isLoginCurrency(currency);
        m_card->enableField(QStringLiteral("iExchRate"), foreign && iVoucherState != 0);
        // An account can change the currency just as the currency field does, so both refresh the
        // rate. The decimals come first, so that the new rate is shown with them.
        if (foreign && isAny(key, {"cexch_name", "cCode"})) {
            m_card->setFieldDecimals(0, QStringLiteral("iExchRate"), vouchcard::rateDecimalsOf(currency));
            m_card->setHeadText(QStringLiteral("iExchRate"), row.value(QStringLiteral("iExchRate")));
        }
        // The field takes the value as the service left it, which may differ from what was typed.
        value = row.value(key);
        m_card->getVoucherData(m_head, m_body);
    } catch (const Error& e) {
        cancel = 1;
        SysMsgBox(e.description(), mb::Information);
    }
}

void frmQcClose::bodyCellCheck(QString& value, int& cancel, int line, int column)
{
    try {
        QDomDocument head, body;
        // When the change is not accepted, m_head and m_body stay as they were.
        if (!changeBodyCell(line, column, value, cancel, m_bo->bodyFields(),
                            [this](const QString& cell, QDomDocument& h, QDomDocument& b, QString& err) {
                                return m_bo->fieldChange(cell, h, b, err);
                            },
                            head, body))
            return;
        m_card->getVoucherData(m_head, m_body);
    } catch (const Error& e) {
        cancel = 1;
        SysMsgBox(e.description(), mb::Information);
    }
}

// Opens the list that belongs to the head field and returns the choice in text. A key that matches
// no branch leaves text unchanged.
void frmQcClose::referHead(const QString& key, QString& text)
{
    const bool ar = side() == Side::AR;
    ReferFilter none;
    if (isAny(key, {"cDwCode", "cCusAbbName", "cVenCode", "cVenAbbName"})) {
        ReferCore(ar ? 11 : 12, none, QString(), text);
    } else if (isAny(key, {"cDeptCode", "cDepName"})) {
        // Only departments with bDepEnd 1 are offered, those at the end of the department tree.
        ReferFilter leaves = ReferFilter::equal(QStringLiteral("bDepEnd"), 1);
        ReferCore(1, leaves, QString(), text);
    } else if (is(key, "cCode")) {
        ReferAccount(text);
    } else if (is(key, "cexch_name")) {
        ReferCore(18, none, QString(), text);
    } else if (isAny(key, {"cSSCode", "cSSName"})) {
        ReferCore(23, none, QString(), text);
    } else if (isAny(key, {"cPerson", "cPersonName"})) {
        vouchcard::referHeadKind(*m_card, 2, QStringLiteral("cDeptCode"), text);
    } else if (is(key, "cDigest")) {
        ReferCore(17, none, QString(), text);
    } else if (isAny(key, {"cItemCode", "cItemName"})) {
        const QString itemClass = m_card->headText(QStringLiteral("cItem_Class"));
        // Items are chosen within a class, so without one no list opens.
        if (!itemClass.trimmed().isEmpty()) ReferItem(itemClass, text);
    } else if (is(key, "cNatBank")) {
        // Choosing a bank also fills its account number. When no row comes back the account stays
        // as it is.
        if (const auto rows = ReferCore(24, none, QStringLiteral("cBName"), text))
            m_card->setHeadText(QStringLiteral("cNatBankAccount"), rows->at(0, QStringLiteral("cBAccount")).toString());
    } else if (key.startsWith(QLatin1String("cdefine"), Qt::CaseInsensitive)) {
        // The digits follow the seven letters of "cdefine": "cDefine12" gives 12. A key without a
        // number gives 0 and is left out by the range 1 to 16.
        const int n = key.mid(7).toInt();
        if (n >= 1 && n <= 16) ReferUserDefItem(*m_card, key, text, 0);
    } else if (isAny(key, {"cContractID", "cContractName"})) {
        ReferBillContract(side(), m_card->headText(QStringLiteral("cContractType")), m_card->headText(QStringLiteral("cDwCode")),
                          text);
    } else if (isAny(key, {"cContractTypeName", "cContractType"})) {
        ReferBillContractType(side(), text);
    }
}

void frmQcClose::referBody(int line, int column, QString& text)
{
    // The column is turned into its field key first, so the branches do not depend on the order of
    // the template's columns. The line keys differ from the head's, such as cKm for the account
    // and cXm for the item.
    const QString key = m_card->bodyField(column).key;
    ReferFilter none;
    if (isAny(key, {"cCusVen", "cCusAbbName", "cVenAbbName"})) {
        ReferCore(side() == Side::AR ? 11 : 12, none, QString(), text);
    } else if (isAny(key, {"cDepCode", "cDepName"})) {
        ReferFilter leaves = ReferFilter::equal(QStringLiteral("bDepEnd"), 1);
        ReferCore(1, leaves, QString(), text);
    } else if (is(key, "cKm")) {
        ReferAccount(text);
    } else if (isAny(key, {"cPersonCode", "cPersonName"})) {
        ReferCore(2, none, QString(), text);
    } else if (isAny(key, {"cXm", "cItemName"})) {
        // The line's own item class; none, nothing to choose from.
        const QString itemClass = m_card->bodyText(line, QStringLiteral("cXmClass"));
        if (!itemClass.trimmed().isEmpty()) ReferItem(itemClass, text);
    } else if (isAny(key, {"cConID", "cContractName"})) {
        // The line's own contract type and partner.
        ReferBillContract(side(), m_card->bodyText(line, QStringLiteral("cConType")),
                          m_card->bodyText(line, QStringLiteral("cCusVen")), text);
    } else if (isAny(key, {"cConType", "cContractTypeName"})) {
        ReferBillContractType(side(), text);
    }
}

void frmQcClose::headReference(const QString& key, QString& text)
{
    vouchcard::referKeepingTyped(text, [&] { referHead(key, text); });
}

void frmQcClose::bodyReference(int line, int column, QString& text)
{
    vouchcard::referKeepingTyped(text, [&] { referBody(line, column, text); });
}

void frmQcClose::bodyList(int, int column, QStringList& items)
{
    // Other columns keep the items they came with.
    if (!is(m_card->bodyField(column).key, "cType")) return;
    // Opening lines are owed or advanced amounts only.
    items.clear();
    items << closebill::kindName(side(), closebill::kOwnKind) << closebill::kindName(side(), closebill::kAdvanceKind);
}

void frmQcClose::newBodyLine(int line) { FillNewBillLine(*m_card, *m_bo, line); }

}  // namespace arap
