/*
 * Shows, edits and deletes one opening document with a head and lines, in blue or red, and
 * registers the three opening card windows. LoadQcVouch fills the card from the service and reads
 * it back into m_head and m_body; each edited cell passes through the service's fieldChange, which
 * may change other fields and lines before they return to the card. bDir holds the colour (true
 * for blue): it goes into new documents and paging, is taken from the document after a load, and
 * marks the title when red. LinkID carries the key from load and save to refresh and delete.
 */
#include "opening/windows/frmQcVouch.h"

#include "documents/windows/CardWindowParts.h"
#include "documents/windows/VouchCardLines.h"
#include "documents/windows/VouchCardParts.h"
#include "opening/windows/frmQcClose.h"
#include "opening/windows/frmQcNote.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Money.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/StoredCardTemplates.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/refer/ReferFilter.h"
#include "platform/session/Direction.h"
#include "platform/suite/BillComponent.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/text/ByteText.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/windows/VoucherHelpers.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowRegistry.h"

#include <QComboBox>
#include <QLabel>

namespace arap {

using vouchcard::headValue;
using vouchcard::startsWithCi;

namespace {

const QString kVanished = QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。");
// The reason CheckQcUntouched gives when the amounts of the document no longer agree.
const QString kProcessed = QStringLiteral("该单据本年或上年已做过核销或其他处理。");
constexpr qint64 kHelpAr = 34001007;
constexpr qint64 kHelpAp = 35001006;

// Compares amounts, not texts, so a different way of writing the same amount makes no difference.
// Text that cannot be read counts as Money(), so two missing amounts are equal.
bool sameAmount(const QString& a, const QString& b)
{
    return readAmount(a).value_or(Money()) == readAmount(b).value_or(Money());
}

}  // namespace

frmQcVouch::frmQcVouch(QWidget* parent) : QcCard(parent, QStringLiteral("frmQcVouch")) {}

// The controller's operations borrow the service: they go first.
frmQcVouch::~frmQcVouch() { m_ctl.setOps(nullptr); }

// Everything but "AP" is treated as receivables; the side picks the help page, the references and
// the reading of bd_c.
bool frmQcVouch::ar() const { return sysId() != QLatin1String("AP"); }

qint64 frmQcVouch::helpContext() const { return ar() ? kHelpAr : kHelpAp; }

bool frmQcVouch::initService(QString& err)
{
    Globals& g = globals();
    // Without a card number from the caller the default is made from the system id, for example
    // "AP04".
    if (sCardNum.isEmpty()) sCardNum = sysId() + QStringLiteral("04");
    m_bo = std::make_unique<ApVouchBO>();
    // Opening mode is set before init, so the service already knows it when it starts up.
    m_bo->setOpening(true);
    m_bo->init(*g.gLogin, g.gDb.Conn, g.gSysInfo, err);
    err.clear();  // the card goes on whatever init said; a load tells
    m_bo->setTemplateSource(
        std::make_shared<StoredCardTemplates>(g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor()));
    // The direction is passed as a function, not as a value, because LoadQcVouch changes bDir with
    // each document; a value taken here would go stale after the first load.
    m_ctl.setOps(documentOpsOver(*m_bo, cVouchType, [this] { return std::optional<bool>(bDir); }));
    return true;
}

// Sets up the card for one template and leaves it hidden until the caller has filled it. Quantity
// decimals and bill format follow setTemplate because they belong to the fields of the new
// template; without system information or a connection they are skipped.
void frmQcVouch::applyTemplate(int vtId)
{
    Globals& g = globals();
    m_card->hide();
    m_card->setTemplate(m_bo->cardTemplate(sCardNum, vtId));
    lblTitle->setFont(m_card->titleFont());
    showTitle(m_card->title());
    m_card->setTitle(QString());
    if (g.gSysInfo) m_card->setFieldDecimals(0, QStringLiteral("iAmount_s"), g.gSysInfo->QuantityDecimals());
    if (g.gDb.Conn) {
        clsBillComponent bill;
        if (bill.InitBill(*g.gDb.Conn, cVouchType)) m_card->setBillFormat(bill.GetBillFormat());
    }
}

// Loads a new document, the one of LinkID (location 0) or a neighbour, then sets template, data,
// colour and title in that order. It returns false when a new document has no template or when the
// document asked for is gone; in both cases the wait window is closed before the message.
bool frmQcVouch::LoadQcVouch(int location)
{
    ShowWait(QStringLiteral("正在加载数据，请稍侯..."));
    Globals& g = globals();
    const bool adding = iVoucherState == 2;
    QString err;
    int vtId = 0;
    QDomDocument head, body;
    if (adding) {
        m_bo->newCardTemplate(sCardNum, vtId, err);
        m_bo->load(loadCondition(0, QString(), bDir, cVouchType, location), head, body, vtId, err);
    } else {
        // Navigation keeps to documents of the card's colour.
        const std::optional<bool> colour = location != 0 ? std::optional<bool>(bDir) : std::nullopt;
        m_bo->load(loadCondition(1, LinkID, colour, cVouchType, location), head, body, vtId, err);
    }
    // For a new document a missing template means the operator may use none, and adding stops. An
    // existing document falls back to the default template of the card number.
    if (vtId == 0) {
        if (adding) {
            CloseWait();
            SysMsgBox(kNoCardTemplateRight, mb::Critical);
            return false;
        }
        if (g.gDb.Conn && g.gLogin)
            vtId = CardTemplates(*g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor()).defaultTemplate(sCardNum);
    }
    if (vtId == 0 || vtId != m_vtId) applyTemplate(vtId);
    if (adding) {
        m_card->newVoucher(VoucherModel::kNewCard, head, body);
    } else if (!LinkID.isEmpty()) {
        // The decimals of the rate depend on the document's currency, so they are set before the
        // data goes in; otherwise the rate would be shown with those of the document before.
        m_card->setFieldDecimals(0, QStringLiteral("iExchRate"),
                                 vouchcard::rateDecimalsOf(headValue(head, QStringLiteral("cexch_name"))));
    }
    m_card->setVoucherData(head, body);
    m_card->getVoucherData(m_head, m_body);
    m_vtId = vtId;
    if (const int i = cboShowTemplate->findData(m_vtId); i >= 0) cboShowTemplate->setCurrentIndex(i);

    const QString debit = headValue(m_head, QStringLiteral("bd_c"));
    // An empty bd_c after a load by key means that no document came back. The key is dropped and
    // the colour returns to blue, so the empty card does not keep the red mark of the document
    // shown before.
    if (!adding && location == 0 && !LinkID.isEmpty() && debit.isEmpty()) {
        m_card->show();
        LinkID.clear();
        bDir = true;
        showTitle(m_title);
        CloseWait();
        SysMsgBox(kVanished, mb::Information);
        return false;
    }
    if (!adding) {
        // bd_c alone does not settle the colour, so blueOf takes it together with the side. A head
        // without bd_c leaves bDir as it was.
        if (!debit.isEmpty()) bDir = blueOf(xmlFlag(debit), ar() ? Side::AR : Side::AP);
        LinkID = headValue(m_head, QStringLiteral("cLink"));
        cVouchID = headValue(m_head, QStringLiteral("cVouchID"));
        m_shownNumber = cVouchID;
    }
    showTitle(m_title);
    m_card->setFocus();
    m_card->show();
    CloseWait();
    return true;
}

// Holds only while both pairs agree, iRAmount_f with iAmount_f and iRAmount with iAmount. With
// iAmount 500 and iRAmount 300 the answer is false and text gets the reason. The figures come from
// m_head, so they are as fresh as the last load or accepted edit.
bool frmQcVouch::CheckQcUntouched(QString& text)
{
    const auto field = [this](const char* key) { return headValue(m_head, QLatin1String(key)); };
    if (sameAmount(field("iRAmount_f"), field("iAmount_f")) && sameAmount(field("iRAmount"), field("iAmount")))
        return true;
    text = kProcessed;
    return false;
}

void frmQcVouch::enableNumberField()
{
    // The number rule of the document type decides, not the state of the card.
    m_card->enableField(QStringLiteral("cVouchID"), m_bo->allowManualNumber(cVouchType));
}

// Does nothing while browsing, so a stored number is not replaced. The number is drawn from the
// head as it stands on the card.
void frmQcVouch::SetVoucherNo()
{
    if (iVoucherState == 0 || !m_bo) return;
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    const QString number = m_bo->provisionalNumber(cVouchType, head, QStringLiteral("取假号"));
    // A typed number may stand only if the rule allows manual numbers and does not take the number
    // anew: allowed and retaken together give false. m_lastProvisional is a member because the
    // number drawn last must be known at the next call.
    m_ctl.showDrawnNumber(QStringLiteral("cVouchID"), number,
                          m_bo->allowManualNumber(cVouchType) && !m_bo->retakeNumber(cVouchType), m_lastProvisional);
}

void frmQcVouch::copyShown()
{
    enableNumberField();
    // A new document: no key, number, signature (or note) of the original.
    copyAsNew(true, {"cVouchID", "cLink", "cCheckMan"});
    // Has to follow copyAsNew, which empties cVouchID and would wipe a number drawn earlier.
    SetVoucherNo();
    m_card->focusFirstField();
}

void frmQcVouch::showTemplateChoice(int index)
{
    // Each new template needs the number rule applied again, as applyTemplate does not touch that
    // field. The kept head and lines are then read again from the card.
    const bool switched = switchAddingTemplate(index, [this](int id) {
        applyTemplate(id);
        enableNumberField();
    });
    if (switched) m_card->getVoucherData(m_head, m_body);
}

// Sends what is on the card now, not the kept m_head and m_body. LinkID changes only after a
// successful save, so a refused one still points to the document shown before.
bool frmQcVouch::writeOpening(bool modify, QString& text)
{
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    if (!m_bo->saveOpening(head, body, modify, cVouchID, text)) return false;
    LinkID = headValue(head, QStringLiteral("cLink"));
    return true;
}

bool frmQcVouch::deleteOpening(QString& text)
{
    // Works on the document last loaded or saved: LinkID names it, and Zorvts is taken from the
    // kept head.
    return m_bo->deleteOpening(LinkID, headValue(m_head, QStringLiteral("Zorvts")), text);
}

void frmQcVouch::cardTools()
{
    // Closes the rate while browsing and for the login currency; headCellCheck applies the same
    // rule after each accepted change of the head.
    m_card->enableField(QStringLiteral("iExchRate"),
                        iVoucherState != 0 && !vouchcard::isLoginCurrency(m_card->headText(QStringLiteral("cexch_name"))));
}

// ---------------------------------------------------------------- events

void frmQcVouch::headCellCheck(const QString& key, QString& value, int& cancel)
{
    try {
        // User-defined fields are checked by their own routine and do not pass through the
        // service's fieldChange.
        if (startsWithCi(key, "cdefine")) {
            CheckUserDefItem(*m_card, key, value, cancel, 0);
            return;
        }
        QString text = value;
        // An account chosen from the list reads "code name".
        if (key.compare(QLatin1String("cCode"), Qt::CaseInsensitive) == 0) text = GetCodePart(text);
        QDomDocument head, body;
        m_card->getVoucherData(head, body);
        QString err;
        // head and body are documents read from the card, so a refusal here leaves the card as it
        // was. On success both hold the service's answer and are written back below.
        if (!m_bo->fieldChange(headCell(key, text), head, body, err)) {
            cancel = 1;
            SysMsgBox(err, mb::Information);
            return;
        }
        const RowValues row = rowsetValues(head).value(0);
        for (const auto& [k, v] : row.items())
            if (k.compare(key, Qt::CaseInsensitive) != 0) m_card->setHeadText(k, v);
        // The lines follow the head (its currency, rate, partner).
        const QList<RowValues> lines = rowsetValues(body);
        for (int i = 0; i < lines.size(); ++i)
            for (const auto& [k, v] : lines[i].items()) m_card->setBodyText(i + 1, k, v);
        const QString currency = row.value(QStringLiteral("cexch_name"));
        const bool foreign = !vouchcard::isLoginCurrency(currency);
        m_card->enableField(QStringLiteral("iExchRate"), foreign && iVoucherState != 0);
        // The loop above wrote the rate while the field still had its old decimals. A new
        // currency, or an account that may bring one, therefore sets the decimals first and writes
        // the rate again.
        if (foreign && (key.compare(QLatin1String("cexch_name"), Qt::CaseInsensitive) == 0
                        || key.compare(QLatin1String("cCode"), Qt::CaseInsensitive) == 0)) {
            m_card->setFieldDecimals(0, QStringLiteral("iExchRate"), vouchcard::rateDecimalsOf(currency));
            m_card->setHeadText(QStringLiteral("iExchRate"), row.value(QStringLiteral("iExchRate")));
        }
        value = row.value(key);
        m_card->getVoucherData(m_head, m_body);
    } catch (const Error& e) {
        cancel = 1;
        SysMsgBox(e.description(), mb::Information);
    }
}

// The lines as on the daily card: the service takes each cell, a new
// line takes its defaults from the head.
void frmQcVouch::bodyCellCheck(QString& value, int& cancel, int line, int column)
{
    try {
        const QString key = m_card->bodyField(column).key;
        QDomDocument head, body;
        // A false ends the check before the line is redrawn, so m_head and m_body keep the last
        // accepted state. The key is taken from the column first because the redraw below goes by
        // field, not by column.
        if (!changeBodyCell(line, column, value, cancel, ApVouchBO::bodyFields(),
                            [this](const QString& cell, QDomDocument& h, QDomDocument& b, QString& err) {
                                return m_bo->fieldChange(cell, h, b, err);
                            },
                            head, body))
            return;
        vouchcard::showVouchLineChange(*m_card, line, key, head, body);
        m_card->getVoucherData(m_head, m_body);
    } catch (const Error& e) {
        cancel = 1;
        SysMsgBox(e.description(), mb::Information);
    }
}

void frmQcVouch::newBodyLine(int line) { vouchcard::fillNewVouchLine(*m_card, *m_bo, line); }

void frmQcVouch::bodyReference(int line, int column, QString& text)
{
    vouchcard::referKeepingTyped(text, [&] { vouchcard::referVouchLine(*m_card, line, column, text, ar()); });
}

void frmQcVouch::bodyList(int, int column, QStringList& items) { vouchcard::vouchLineList(*m_card, column, items); }

// Tries the special fields first, user-defined ones, items and the account, and leaves the rest to
// referKindOf. Kind 0 means the field has no reference, and text stays as typed.
void frmQcVouch::referHead(const QString& key, QString& text)
{
    if (startsWithCi(key, "cdefine")) {
        // The number follows the seven letters of "cdefine", so "cdefine12" gives 12. Text that is
        // no number gives 0 and falls outside 1 to 16, so no window opens.
        const int n = key.mid(7).toInt();
        if (n >= 1 && n <= 16) ReferUserDefItem(*m_card, key, text, 0);
        return;
    }
    if (key.compare(QLatin1String("cItemCode"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("cItemName"), Qt::CaseInsensitive) == 0) {
        const QString itemClass = m_card->headText(QStringLiteral("cItem_Class"));
        if (!itemClass.trimmed().isEmpty()) ReferItem(itemClass, text);
        return;
    }
    if (key.compare(QLatin1String("cCode"), Qt::CaseInsensitive) == 0) {
        ReferAccount(text);
        return;
    }
    const int kind = vouchcard::referKindOf(key, true, ar());
    if (kind == 1) {
        // Departments at the end of their tree only.
        ReferFilter leaves = ReferFilter::equal(QStringLiteral("bDepEnd"), 1);
        ReferCore(kind, leaves, QString(), text);
        return;
    }
    if (kind != 0) vouchcard::referHeadKind(*m_card, kind, QStringLiteral("cDeptCode"), text);
}

void frmQcVouch::headReference(const QString& key, QString& text)
{
    vouchcard::referKeepingTyped(text, [&] { referHead(key, text); });
}

void frmQcVouch::headList(const QString& key, QStringList& items)
{
    // Fields other than the account end with an empty list, not with the entries of the field
    // asked before.
    items.clear();
    if (key.compare(QLatin1String("cCode"), Qt::CaseInsensitive) == 0) items = m_bo->sideAccounts();
}

// Adds the red mark to each title in the document and leaves a blue document as it is. The old
// text is read before the child nodes are removed; if they stayed, the title would appear twice,
// once without the mark.
void frmQcVouch::titleXml(QDomDocument& doc)
{
    if (bDir) return;
    const QDomNodeList nodes = doc.elementsByTagName(QStringLiteral("标题"));
    for (int i = 0; i < nodes.count(); ++i) {
        QDomElement e = nodes.item(i).toElement();
        const QString text = e.text() + QStringLiteral("(红字)");
        while (e.hasChildNodes()) e.removeChild(e.firstChild());
        e.appendChild(doc.createTextNode(text));
    }
}

// Must run before one of these windows is opened by name. Each entry creates its window with the
// owner as Qt parent.
void RegisterOpeningCardWindows(WindowRegistry& registry)
{
    RegisterQcCard(registry, QStringLiteral("frmQcVouch"), [](QWidget* owner) { return new frmQcVouch(owner); });
    RegisterQcCard(registry, QStringLiteral("frmQcNote"), [](QWidget* owner) { return new frmQcNote(owner); });
    RegisterQcCard(registry, QStringLiteral("frmQcClose"), [](QWidget* owner) { return new frmQcClose(owner); });
}

}  // namespace arap
