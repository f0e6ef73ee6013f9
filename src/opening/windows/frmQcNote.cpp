/*
 * Shows, edits and deletes one opening commercial note at a time, a head without lines.
 * LoadQcVouch brings a note from the service onto the card and reads it back into m_head; an
 * edited cell goes through the service's fieldChange and returns to the card by showHead. Saving
 * takes the head from the card, while deleting relies on LinkID and m_head, so both have to follow
 * what is shown. initService must have run before any of this, as the service and the controller's
 * operations are made there. iVoucherState steers the paths: 2 is adding, 0 is browsing.
 */
#include "opening/windows/frmQcNote.h"

#include "documents/windows/CardWindowParts.h"
#include "documents/windows/VouchCardParts.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/StoredCardTemplates.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/refer/ReferFilter.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/text/ByteText.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/windows/VoucherHelpers.h"
#include "shell/windows/WaitWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QTableView>

namespace arap {

using vouchcard::headValue;

namespace {

// Shown when a load by key comes back without a cLink, so the note that LinkID pointed to is no
// longer there.
const QString kVanished = QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。");
// The two types differ here only in the field cBank: applyTemplate opens it for "50" on the
// payables side, LoadQcVouch closes it for "51" on both sides.
const QString kBankNote = QStringLiteral("50");
const QString kTradeNote = QStringLiteral("51");
constexpr qint64 kHelpAr = 34001007;
constexpr qint64 kHelpAp = 35001006;

bool is(const QString& key, const char* name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

// Several keys can stand for one kind of field, as cPerson, cPersonCode and cPersonName do in
// headCellCheck. Case is ignored, and an empty list gives false.
bool isAny(const QString& key, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (is(key, n)) return true;
    return false;
}

}  // namespace

frmQcNote::frmQcNote(QWidget* parent) : QcCard(parent, QStringLiteral("frmQcNote"))
{
    setWindowTitle(QStringLiteral("期初单据录入"));
}

// The controller's operations borrow the service: they go first.
frmQcNote::~frmQcNote() { m_ctl.setOps(nullptr); }

// Any system id other than "AP" counts as receivables, an empty one too.
bool frmQcNote::ar() const { return sysId() != QLatin1String("AP"); }

qint64 frmQcNote::helpContext() const { return ar() ? kHelpAr : kHelpAp; }

bool frmQcNote::initService(QString& err)
{
    Globals& g = globals();
    // A card number set beforehand is kept; otherwise it is built from the system id, so "AP"
    // gives "AP03".
    if (sCardNum.isEmpty()) sCardNum = sysId() + QStringLiteral("03");
    m_bo = std::make_unique<ApNoteBO>();
    m_bo->init(*g.gLogin, g.gDb.Conn, g.gSysInfo, err);
    err.clear();  // a load tells
    m_bo->setTemplateSource(
        std::make_shared<StoredCardTemplates>(g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor()));
    // Comes after m_bo is made because the operations work on that object; the destructor unhooks
    // them before m_bo goes.
    m_ctl.setOps(documentOpsOver(*m_bo, cVouchType));
    return true;
}

void frmQcNote::templatesLoaded()
{
    // The card number's default print template, none when the operator
    // may not use it.
    const Globals& g = globals();
    if (!g.gDb.Conn || !g.gLogin) return;
    const int def =
        CardTemplates(*g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor()).defaultTemplate(sCardNum, kPrintTemplate);
    // Index -1 leaves the box without a choice. A default template that is not in the list ends
    // the same way, since findData then returns -1.
    cboPrintTemplate->setCurrentIndex(def == 0 ? -1 : cboPrintTemplate->findData(def));
}

// Leaves the card hidden, so the caller has to show it again once the data is in. The title is
// read for the window's label before it is emptied on the card; the other way round it would be
// lost.
void frmQcNote::applyTemplate(int vtId)
{
    m_card->hide();
    m_card->setTemplate(m_bo->cardTemplate(sCardNum, vtId));
    lblTitle->setFont(m_card->titleFont());
    showTitle(m_card->title());
    m_card->setTitle(QString());
    // A note has no lines to show.
    m_card->grid()->setVisible(!m_card->model().bodyFields().isEmpty());
    // A bank acceptance note of the payables side names its bank.
    if (cVouchType == kBankNote && !ar()) m_card->enableField(QStringLiteral("cBank"), true);
}

// Returns false in two cases: no template for a new note, or a note that has vanished. Both close
// the wait window before their message. The template goes on before the data, and m_head is read
// back from the card last, so it holds what the card made of the loaded head.
bool frmQcNote::LoadQcVouch(int location)
{
    ShowWait(QStringLiteral("正在加载数据，请稍侯..."));
    Globals& g = globals();
    const bool adding = iVoucherState == 2;
    QString err;
    int vtId = 0;
    QDomDocument head;
    const QDomDocument none;
    if (adding) {
        m_bo->newCardTemplate(sCardNum, vtId, err);
        m_bo->load(loadCondition(0, QString(), std::nullopt, cVouchType, location), head, vtId, err);
    } else {
        m_bo->load(loadCondition(1, LinkID, std::nullopt, cVouchType, location), head, vtId, err);
    }
    // No template came with the load. A new note cannot go on without one, but an existing note is
    // still shown with the default template of the card number.
    if (vtId == 0) {
        if (adding) {
            CloseWait();
            SysMsgBox(kNoCardTemplateRight, mb::Critical);
            return false;
        }
        if (g.gDb.Conn && g.gLogin)
            vtId = CardTemplates(*g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor()).defaultTemplate(sCardNum);
    }
    // The template is rebuilt only when it changes, so paging through notes of one template does
    // not set up the card each time. A vtId still 0 is applied each time.
    if (vtId == 0 || vtId != m_vtId) applyTemplate(vtId);
    m_vtId = vtId;
    if (const int i = cboShowTemplate->findData(m_vtId); i >= 0) cboShowTemplate->setCurrentIndex(i);
    if (adding) m_card->newVoucher(VoucherModel::kNewCard, head, none);
    m_card->setVoucherData(head, none);
    QDomDocument body;
    m_card->getVoucherData(m_head, body);

    const QString link = headValue(m_head, QStringLiteral("cLink"));
    // Only a load by key can tell that a note is gone; paging that finds nothing is no error.
    // LinkID is cleared so that the next refresh asks for no note and does not repeat the message.
    if (!adding && location == 0 && !LinkID.isEmpty() && link.isEmpty()) {
        m_card->show();
        LinkID.clear();
        CloseWait();
        SysMsgBox(kVanished, mb::Information);
        return false;
    }
    if (!adding) {
        LinkID = link;
        cVouchID = headValue(m_head, QStringLiteral("cVouchID"));
        m_shownNumber = cVouchID;
    }
    // A commercial acceptance note names no bank.
    if (cVouchType == kTradeNote) m_card->enableField(QStringLiteral("cBank"), false);
    showTitle(m_title);
    m_card->setFocus();
    m_card->show();
    CloseWait();
    return true;
}

// Refresh is handled here only while browsing; in other states it goes to the base class like
// every other key. The toolbar is set again even when the load fails, because LinkID may have
// changed.
void frmQcNote::ButtonClick(const QString& key)
{
    // 刷新 shows the note of the key, none staying none.
    if (key.compare(QLatin1String("Update"), Qt::CaseInsensitive) == 0 && iVoucherState == 0) {
        try {
            LoadQcNote(0);
        } catch (const Error& e) {
            SysMsgBox(e.description(), mb::Information);
        }
        SetQcToolbarState();
        return;
    }
    QcCard::ButtonClick(key);
}

// Typed while adding, kept as saved afterwards: the sign and its cancel
// carry the same number.
void frmQcNote::enableNumberField() { m_card->enableField(QStringLiteral("cVouchID"), iVoucherState == 2); }

// No number is drawn for the copy, as the operator types a note's number; the field is therefore
// left open for typing.
void frmQcNote::copyShown()
{
    m_card->enableField(QStringLiteral("cVouchID"), true);
    // A new note: no number and no key of the original.
    copyAsNew(false, {"cVouchID", "cLink"});
    m_card->enableField(QStringLiteral("cVouchID"), true);
    m_card->focusFirstField();
}

void frmQcNote::showTemplateChoice(int index)
{
    if (iVoucherState != 2) {
        // Browsing: the bar takes the card's colour, nothing else.
        for (QWidget* w : {static_cast<QWidget*>(lblShow), static_cast<QWidget*>(lblPrint), lblTitle->parentWidget()}) {
            if (!w) continue;
            QPalette p = w->palette();
            p.setColor(QPalette::Window, m_card->palette().color(QPalette::Window));
            w->setPalette(p);
        }
        return;
    }
    // applyTemplate does not open the number field, so the callback does it after each switch.
    // m_head is read again afterwards because the card now works with another template.
    const bool switched = switchAddingTemplate(index, [this](int id) {
        applyTemplate(id);
        m_card->enableField(QStringLiteral("cVouchID"), true);
    });
    if (switched) {
        QDomDocument body;
        m_card->getVoucherData(m_head, body);
    }
}

// Takes the head from the card, not from m_head. On success LinkID takes the key from the saved
// head, so a new note can be loaded again by it; on failure LinkID stays and text carries the
// reason.
bool frmQcNote::writeOpening(bool modify, QString& text)
{
    QDomDocument head, body;
    m_card->getVoucherData(head, body);
    if (!m_bo->saveOpening(head, modify, text)) return false;
    LinkID = headValue(head, QStringLiteral("cLink"));
    return true;
}

bool frmQcNote::deleteOpening(QString& text)
{
    // Zorvts comes from m_head, the head as last loaded or accepted, and not from a fresh reading
    // of the card.
    return m_bo->deleteOpening(LinkID, headValue(m_head, QStringLiteral("Zorvts")), text);
}

void frmQcNote::cardTools()
{
    // The rate can be typed only outside browsing and only for a currency other than the login
    // currency.
    m_card->enableField(QStringLiteral("iExchRate"),
                        iVoucherState != 0 && !vouchcard::isLoginCurrency(m_card->headText(QStringLiteral("cexch_name"))));
}

// ---------------------------------------------------------------- events

void frmQcNote::showHead(const QDomDocument& head, const QString& editing)
{
    const RowValues row = rowsetValues(head).value(0);
    // The edited field is left out because headCellCheck hands its new text back through value.
    for (const QString& name : m_bo->headFields())
        if (name.compare(editing, Qt::CaseInsensitive) != 0) m_card->setHeadText(name, row.value(name));
    m_card->enableField(QStringLiteral("iExchRate"),
                        iVoucherState != 0 && !vouchcard::isLoginCurrency(row.value(QStringLiteral("cexch_name"))));
}

// The service decides on the change and may alter other fields with it. A refusal sets cancel
// before the card is touched, and m_head is renewed only at the end, so it keeps the last accepted
// head.
void frmQcNote::headCellCheck(const QString& key, QString& value, int& cancel)
{
    try {
        QString text = value;
        // An account chosen from the list reads "code name".
        if (is(key, "cCode")) text = GetCodePart(text);
        const bool person = isAny(key, {"cPerson", "cPersonCode", "cPersonName"});
        const QString department = person ? personDepartment(*m_bo->session().db, text) : QString();
        QDomDocument head, body;
        m_card->getVoucherData(head, body);
        // A deep copy is needed: QDomDocument copies share their nodes, so a plain copy would
        // change along with head and could not bring back the old state.
        const QDomDocument before = head.cloneNode(true).toDocument();
        QString err;
        if (!m_bo->fieldChange(headCell(key, text), head, err)) {
            cancel = 1;
            SysMsgBox(err, mb::Information);
            return;
        }
        showHead(head, key);
        value = rowsetValues(head).value(0).value(key);
        // A person with a department takes a second pass through the service. If the department is
        // refused, the other fields return to their state before the person was entered and the
        // whole entry is cancelled.
        if (person && !department.isEmpty()) {
            // The person's department goes into the department field.
            if (!m_bo->fieldChange(headCell(QStringLiteral("cDeptCode"), department), head, err)) {
                cancel = 1;
                SysMsgBox(err, mb::Information);
                showHead(before, key);
                return;
            }
            showHead(head, key);
        }
        m_card->getVoucherData(m_head, body);
    } catch (const Error& e) {
        cancel = 1;
        SysMsgBox(e.description(), mb::Information);
    }
}

// Picks the reference window by field and side; a key not named here opens nothing and leaves text
// as it is. Items can be chosen only once cItem_Class is filled, since the class decides which
// items are offered.
void frmQcNote::referHead(const QString& key, QString& text)
{
    if (isAny(key, {"cItemCode", "cItemName"})) {
        const QString itemClass = m_card->headText(QStringLiteral("cItem_Class"));
        if (!itemClass.trimmed().isEmpty()) ReferItem(itemClass, text);
        return;
    }
    ReferFilter none;
    if (isAny(key, {"cDwCode", "cEndorser", "cCusAbbName", "cCusAbbName_1", "cVenAbbName"})) {
        ReferCore(ar() ? 11 : 12, none, QString(), text);
    } else if (isAny(key, {"cDeptCode", "cDepCode", "cDepName"})) {
        // Departments at the end of their tree only.
        ReferFilter leaves = ReferFilter::equal(QStringLiteral("bDepEnd"), 1);
        ReferCore(1, leaves, QString(), text);
    } else if (is(key, "cCode")) {
        ReferAccount(text);
    } else if (isAny(key, {"cPerson", "cPersonCode", "cPersonName"})) {
        vouchcard::referHeadKind(*m_card, 2, QStringLiteral("cDeptCode"), text);
    } else if (is(key, "cDigest")) {
        ReferCore(17, none, QString(), text);
    } else if (is(key, "cBank")) {
        ReferCore(24, none, QStringLiteral("cBName"), text);
    }
}

void frmQcNote::headReference(const QString& key, QString& text)
{
    vouchcard::referKeepingTyped(text, [&] { referHead(key, text); });
}

void frmQcNote::headList(const QString& key, QStringList& items)
{
    // Cleared first, so fields other than cCode get an empty list. Its entries carry code and
    // name, which headCellCheck cuts back to the code.
    items.clear();
    if (is(key, "cCode")) items = m_bo->sideAccounts();
}

}  // namespace arap
