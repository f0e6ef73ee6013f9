/*
 * Turns a user's choice of document name, type and direction into a request for an empty entry
 * card. Start fills the names, nameChosen refills the types for the chosen name, and typeChosen
 * may then turn the direction. Confirm translates the type text into a code, CardFor maps that
 * code to a window with its members, and OpenWindow receives the result. The displayed texts
 * double as keys between these steps, so a caption and the comparison that uses it must change
 * together. RegisterTypeChooser shows the required order: bFirst, then Start, then the caller's
 * names.
 */
#include "documents/windows/frmTypeSel.h"

#include "platform/docsvc/DocKinds.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace arap {

namespace {

const QString kPositive = QStringLiteral("正向");
const QString kNegative = QStringLiteral("负向");
// Compared with the type names the lookup delivers; if the wording differs by a character,
// typeChosen leaves the direction as it was.
const QString kReceipt = QStringLiteral("收款单");
const QString kPayment = QStringLiteral("付款单");

// Whatever sideOf does not report as AP is treated as receivables, so there is no third case to
// handle in the callers.
bool arSide(const QString& sysId) { return sideOf(sysId) != Side::AP; }

QComboBox* dropDown(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(false);
    c->setMinimumWidth(180);
    return c;
}

// Adds a type under its name; a code without a name in this account set is
// left out rather than shown blank.
void addType(QComboBox* combo, const QString& code, const QString& name)
{
    // The code is stored as item data so that nameChosen can find a preselected type by code;
    // Confirm works from the visible text instead.
    if (!name.trimmed().isEmpty()) combo->addItem(name, code);
}

}  // namespace

// Supplies both the entry in the name list and the text nameChosen compares with, so a caller
// filling CboVouchName has to use exactly these strings.
QString InvoiceName(const QString& sysId)
{
    return arSide(sysId) ? QStringLiteral("销售发票") : QStringLiteral("采购发票");
}
QString DocumentName(const QString& sysId) { return arSide(sysId) ? QStringLiteral("应收单") : QStringLiteral("应付单"); }
QString AdvanceName(const QString& sysId) { return arSide(sysId) ? QStringLiteral("预收款") : QStringLiteral("预付款"); }
QString NoteName(const QString& sysId) { return arSide(sysId) ? QStringLiteral("应收票据") : QStringLiteral("应付票据"); }

frmTypeSel::frmTypeSel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTypeSel"));
    setWindowTitle(QStringLiteral("单据类别"));
    // Read once here; the names, types, claim and card number of this dialog all follow this copy.
    // Without globals the dialog behaves as receivables.
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    setWindowIcon(ModuleIcon(m_sysId));

    CboVouchName = dropDown("CboVouchName", this);
    CboVouchType = dropDown("CboVouchType", this);
    CboDir = dropDown("CboDir", this);
    cmdSure = new QPushButton(QStringLiteral("确认"), this);
    cmdSure->setObjectName(QStringLiteral("cmdSure"));
    cmdSure->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cmdSure->setDefault(true);
    cmdSure->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // An auto-default button becomes the default when it gets the focus; switching that off keeps
    // Enter tied to cmdSure.
    cmdCancel->setAutoDefault(false);

    auto* fields = new QGridLayout;
    // The captions are UTF-8 literals, hence fromUtf8 below; the array order is also the row order
    // in the grid.
    const struct {
        const char* caption;
        QComboBox* combo;
    } rows[] = {{"单据名称", CboVouchName}, {"单据类型", CboVouchType}, {"方    向", CboDir}};
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(QString::fromUtf8(r.caption), this);
        label->setBuddy(r.combo);
        fields->addWidget(label, row, 0);
        fields->addWidget(r.combo, row, 1);
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSure);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(CboVouchName, &QComboBox::currentIndexChanged, this, [this] { nameChosen(); });
    connect(CboVouchType, &QComboBox::currentIndexChanged, this, [this] { typeChosen(); });
    connect(cmdSure, &QPushButton::clicked, this, [this] { Confirm(); });
    // Cancel closes; nothing is claimed or opened.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmTypeSel::isAr() const { return arSide(m_sysId); }

// Fills the lists with the name signals blocked, then runs nameChosen once by hand. Without the
// block, the first item added to the empty list would already trigger it. In opening mode the name
// list is left untouched, so on a new dialog nothing is chosen until the caller adds names.
void frmTypeSel::Start()
{
    CboDir->clear();
    // The positions carry meaning: 0 is positive and 1 negative, both in setDirection and in
    // Confirm.
    CboDir->addItems({kPositive, kNegative});
    {
        const QSignalBlocker block(CboVouchName);
        if (!bFirst) {
            CboVouchName->clear();
            const auto info = hasGlobals() ? globals().gSysInfo : nullptr;
            // Invoices are entered here only while the sales or purchasing
            // system that owns them is not in use.
            const QString owner = isAr() ? QStringLiteral("SA") : QStringLiteral("PU");
            // A valid start date of the owner drops the invoice, so the list begins with the other
            // document; with no system information the invoice is offered.
            if (!info || !info->StartDate(owner).isValid()) CboVouchName->addItem(InvoiceName(m_sysId));
            CboVouchName->addItem(DocumentName(m_sysId));
        }
        if (CboVouchName->count() > 0) CboVouchName->setCurrentIndex(0);
    }
    if (CboVouchName->count() > 0) nameChosen();
}

void frmTypeSel::setDirection(bool positive) { CboDir->setCurrentIndex(positive ? 0 : 1); }

// Rebuilds the type list for the current name, then settles type and direction in that order. Type
// signals stay blocked during the rebuild, so typeChosen runs once at the end on the finished list
// instead of on each intermediate state.
void frmTypeSel::nameChosen()
{
    const QString name = CboVouchName->currentText();
    {
        const QSignalBlocker block(CboVouchType);
        CboVouchType->clear();
    }
    // Undoes the lock that an earlier choice of an advance or a note put on the direction.
    CboVouchType->setEnabled(true);
    CboDir->setEnabled(true);
    // The types were just emptied, so without globals Confirm answers that no type is set.
    if (!hasGlobals()) return;
    Globals& g = globals();

    QString preselect;
    bool directionFixed = false;
    const QSignalBlocker block(CboVouchType);
    // A failed lookup leaves no types, so confirming says none is set.
    const bool filled = Guarded(QStringLiteral("单据类型"), [&] {
        if (name == InvoiceName(m_sysId)) {
            // The special and the ordinary invoice of the side.
            const DocFamily family = isAr() ? DocFamily::SalesInvoice : DocFamily::PurchaseInvoice;
            for (const DocKind& k : docKinds()) {
                if (k.family != family || !k.offered) continue;
                addType(CboVouchType, k.code, g.gPubSvc ? g.gPubSvc->VouchType(k.code, 0) : QString());
            }
        } else if (name == DocumentName(m_sysId)) {
            // These entries carry a name without a code as data; that suffices because Confirm
            // looks the code up by name.
            if (g.gPubSvc) CboVouchType->addItems(g.gPubSvc->OtherVouchTypeNames());
        } else if (name == AdvanceName(m_sysId)) {
            // Each side preselects its own.
            for (const QString& code : typeCodes({DocFamily::ReceiptPayment}))
                addType(CboVouchType, code, GetVouchTypeName(code, 0));
            // Kept as a code and searched for after the fill, since the position depends on which
            // types had a name and were added.
            preselect = ownReceiptType(isAr() ? Side::AR : Side::AP);
            // The lock stops the user, not the program: typeChosen can still turn the direction
            // when another type is picked.
            directionFixed = true;
        } else if (name == NoteName(m_sysId)) {
            for (const char* code : {"50", "51"})
                addType(CboVouchType, QLatin1String(code), GetVouchTypeName(QLatin1String(code), 0));
            directionFixed = true;
        }
    });
    // Removes entries added before a lookup failed halfway, so a partial list is not offered.
    if (!filled) CboVouchType->clear();
    const int at = preselect.isEmpty() ? 0 : CboVouchType->findData(preselect);
    // A preselected code that is missing gives -1 from findData, which qMax lifts to 0, the first
    // type. An empty list gets -1, no selection.
    CboVouchType->setCurrentIndex(CboVouchType->count() > 0 ? qMax(at, 0) : -1);
    // Positive is the starting value and has to come before typeChosen, which may override it: a
    // payment on the receivables side ends at index 1, negative.
    setDirection(true);
    typeChosen();
    if (directionFixed) CboDir->setEnabled(false);
}

void frmTypeSel::typeChosen()
{
    // A receipt is positive on the receivables side, a payment on the
    // payables side, whatever the name.
    const QString type = CboVouchType->currentText();
    if (type == kReceipt) setDirection(isAr());
    else if (type == kPayment) setDirection(!isAr());
}

// Maps a code to a card without touching the dialog. An empty window in the answer means refusal:
// unknown code, no window for the mode, a receipt, payment or note outside opening mode, or a
// family not listed in the switch.
frmTypeSel::CardRequest frmTypeSel::CardFor(const QString& sysId, const QString& typeCode, bool positive, bool opening)
{
    CardRequest r;
    QVariantMap& m = r.members;
    const QString& code = typeCode;
    const DocKind* kind = docKind(code);
    if (!kind) return {};
    const KindCard& card = kind->card;
    const QString window = opening ? card.openingWindow : card.window;
    if (window.isEmpty()) return {};
    r.window = window;
    m[QStringLiteral("sCardNum")] = opening ? card.openingNumber(sysId) : card.number(sysId);
    // The direction travels under the name each family is given: a negative sales invoice gets its
    // red voucher type and bDir false, a negative purchase invoice gets bPositive false.
    switch (kind->family) {
    case DocFamily::OtherDocument: m[QStringLiteral("bDir")] = positive; break;
    case DocFamily::SalesInvoice:
        m[QStringLiteral("VoucherType")] = positive ? kind->blueVoucherType : kind->redVoucherType;
        m[QStringLiteral("bDir")] = positive;
        break;
    case DocFamily::PurchaseInvoice:
        m[QStringLiteral("bPositive")] = positive;
        m[QStringLiteral("sBillType")] = kind->billWord;
        if (opening) m[QStringLiteral("bFirst")] = true;
        break;
    case DocFamily::ReceiptPayment:
    case DocFamily::Note:
        // Entered here only as openings; the daily cards have their own lists.
        if (!opening) return {};
        break;
    default: return {};
    }
    m[QStringLiteral("cVouchType")] = code;
    // State 2 is a new document; frmVouchLr, for one, loads an empty card for it instead of
    // fetching a stored one.
    m[QStringLiteral("iVoucherState")] = 2;
    return r;
}

// Takes the claim before the card is looked up and then has to pass it on or give it back on each
// way out. Until accept the chooser stays open, so a refusal lets the user choose again.
void frmTypeSel::Confirm()
{
    if (CboVouchType->count() == 0) {
        SysMsgBox(QStringLiteral("单据类型未设置！"), mb::Critical);
        return;
    }
    Guarded(QStringLiteral("确认"), [this] {
        Globals& g = globals();
        // The second argument sets the direction of the lookup: 1 goes from name to code here, 0
        // went from code to name when the list was filled.
        const QString code = g.gPubSvc ? g.gPubSvc->VouchType(CboVouchType->currentText(), 1) : QString();
        QString claim;
        // Daily mode claims the side's function, for example "AR21101". In opening mode the claim
        // stays empty and the request carries none.
        if (!bFirst) {
            claim = m_sysId + QStringLiteral("21101");
            if (!clsTask().TaskBegin(claim)) return;
        }
        const CardRequest card = CardFor(m_sysId, code, CboDir->currentIndex() != 1, bFirst);
        if (card.window.isEmpty()) {
            // Nothing opens for this code: the claim goes back and the
            // user may choose again.
            if (!claim.isEmpty()) clsTask().TaskEnd(claim);
            return;
        }
        // From here the claim belongs to the request, and the card that opens takes it over.
        WindowRequest request{card.window, false, card.members, QString(), claim};
        if (!g.gWindows || !g.gWindows->has(card.window)) {
            // Says the card is not provided and gives the claim back; the
            // chooser stays for another choice.
            OpenWindow(request);
            return;
        }
        // Closes the chooser and lets pending events run, so it has left the screen before the
        // card is built and shown.
        accept();
        QApplication::processEvents();
        OpenWindow(request);
    });
}

void RegisterTypeChooser(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmTypeSel"), [](const WindowRequest& r) {
        Globals& g = globals();
        if (!g.gDb.Conn || !g.gLogin) {
            ReleaseWindowClaim(r.claim);
            return 0;
        }
        QWidget* owner = g.gFrmProxy ? g.gFrmProxy->frameWindow() : nullptr;
        frmTypeSel dialog(owner);
        // Has to precede Start, which decides by it whether to fill the name list.
        dialog.bFirst = r.members.value(QStringLiteral("bFirst"), false).toBool();
        dialog.Start();
        if (dialog.bFirst) {
            // Runs after Start with signals live: the first names added to the empty list select
            // index 0, and that change makes nameChosen load the types.
            dialog.CboVouchName->addItems(r.members.value(QStringLiteral("names")).toStringList());
            if (dialog.CboVouchName->count() > 0) dialog.CboVouchName->setCurrentIndex(0);
        }
        // The chooser takes its own claim on confirmation; one taken for it
        // by the caller would be held twice.
        ReleaseWindowClaim(r.claim);
        return ShowModal(&dialog);
    });
}

}  // namespace arap
