#include "documents/windows/frmTypeSel.h"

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
const QString kReceipt = QStringLiteral("收款单");
const QString kPayment = QStringLiteral("付款单");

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
    if (!name.trimmed().isEmpty()) combo->addItem(name, code);
}

}  // namespace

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
    cmdCancel->setAutoDefault(false);

    auto* fields = new QGridLayout;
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

void frmTypeSel::Start()
{
    CboDir->clear();
    CboDir->addItems({kPositive, kNegative});
    {
        const QSignalBlocker block(CboVouchName);
        if (!bFirst) {
            CboVouchName->clear();
            const auto info = hasGlobals() ? globals().gSysInfo : nullptr;
            // Invoices are entered here only while the sales or purchasing
            // system that owns them is not in use.
            const QString owner = isAr() ? QStringLiteral("SA") : QStringLiteral("PU");
            if (!info || !info->StartDate(owner).isValid()) CboVouchName->addItem(InvoiceName(m_sysId));
            CboVouchName->addItem(DocumentName(m_sysId));
        }
        if (CboVouchName->count() > 0) CboVouchName->setCurrentIndex(0);
    }
    if (CboVouchName->count() > 0) nameChosen();
}

void frmTypeSel::setDirection(bool positive) { CboDir->setCurrentIndex(positive ? 0 : 1); }

void frmTypeSel::nameChosen()
{
    const QString name = CboVouchName->currentText();
    {
        const QSignalBlocker block(CboVouchType);
        CboVouchType->clear();
    }
    CboVouchType->setEnabled(true);
    CboDir->setEnabled(true);
    if (!hasGlobals()) return;
    Globals& g = globals();

    QString preselect;
    bool directionFixed = false;
    const QSignalBlocker block(CboVouchType);
    // A failed lookup leaves no types, so confirming says none is set.
    const bool filled = Guarded(QStringLiteral("单据类型"), [&] {
        if (name == InvoiceName(m_sysId)) {
            const QStringList codes = isAr() ? QStringList{QStringLiteral("26"), QStringLiteral("27")}
                                             : QStringList{QStringLiteral("01"), QStringLiteral("02")};
            for (const QString& code : codes) addType(CboVouchType, code, g.gPubSvc ? g.gPubSvc->VouchType(code, 0) : QString());
        } else if (name == DocumentName(m_sysId)) {
            if (g.gPubSvc) CboVouchType->addItems(g.gPubSvc->OtherVouchTypeNames());
        } else if (name == AdvanceName(m_sysId)) {
            for (const char* code : {"48", "49"})
                addType(CboVouchType, QLatin1String(code), GetVouchTypeName(QLatin1String(code), 0));
            preselect = isAr() ? QStringLiteral("48") : QStringLiteral("49");
            directionFixed = true;
        } else if (name == NoteName(m_sysId)) {
            for (const char* code : {"50", "51"})
                addType(CboVouchType, QLatin1String(code), GetVouchTypeName(QLatin1String(code), 0));
            directionFixed = true;
        }
    });
    if (!filled) CboVouchType->clear();
    const int at = preselect.isEmpty() ? 0 : CboVouchType->findData(preselect);
    CboVouchType->setCurrentIndex(CboVouchType->count() > 0 ? qMax(at, 0) : -1);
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

frmTypeSel::CardRequest frmTypeSel::CardFor(const QString& sysId, const QString& typeCode, bool positive, bool opening)
{
    CardRequest r;
    QVariantMap& m = r.members;
    const QString& code = typeCode;
    if (code.startsWith(u'R') || code.startsWith(u'P')) {
        r.window = opening ? QStringLiteral("frmQcVouch") : QStringLiteral("frmVouchLr");
        m[QStringLiteral("sCardNum")] = sysId + QStringLiteral("04");
        m[QStringLiteral("bDir")] = positive;
    } else if (code.startsWith(u'2')) {
        const bool special = code == QLatin1String("26");
        r.window = opening ? QStringLiteral("frmQcBill") : QStringLiteral("frmBill");
        if (opening) m[QStringLiteral("sCardNum")] = special ? QStringLiteral("BS02") : QStringLiteral("BS01");
        else m[QStringLiteral("sCardNum")] = special ? QStringLiteral("07") : QStringLiteral("13");
        m[QStringLiteral("VoucherType")] = (special ? 0 : 2) + (positive ? 0 : 1);
        m[QStringLiteral("bDir")] = positive;
    } else if (code.startsWith(u'0')) {
        const bool special = code == QLatin1String("01");
        r.window = QStringLiteral("frmBillPur");
        if (opening) m[QStringLiteral("sCardNum")] = special ? QStringLiteral("BP02") : QStringLiteral("BP01");
        else m[QStringLiteral("sCardNum")] = special ? QStringLiteral("25") : QStringLiteral("2501");
        m[QStringLiteral("bPositive")] = positive;
        m[QStringLiteral("sBillType")] = special ? QStringLiteral("appurz") : QStringLiteral("appurp");
        if (opening) m[QStringLiteral("bFirst")] = true;
    } else if (opening && code.startsWith(u'4')) {
        r.window = QStringLiteral("frmQcClose");
        m[QStringLiteral("sCardNum")] = sysId + (code == QLatin1String("48") ? QStringLiteral("_R") : QStringLiteral("_P"));
    } else if (opening && code.startsWith(u'5')) {
        r.window = QStringLiteral("frmQcNote");
        m[QStringLiteral("sCardNum")] = sysId + QStringLiteral("03");
    } else {
        return {};
    }
    m[QStringLiteral("cVouchType")] = code;
    m[QStringLiteral("iVoucherState")] = 2;
    return r;
}

void frmTypeSel::Confirm()
{
    if (CboVouchType->count() == 0) {
        SysMsgBox(QStringLiteral("单据类型未设置！"), mb::Critical);
        return;
    }
    Guarded(QStringLiteral("确认"), [this] {
        Globals& g = globals();
        const QString code = g.gPubSvc ? g.gPubSvc->VouchType(CboVouchType->currentText(), 1) : QString();
        QString claim;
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
        WindowRequest request{card.window, false, card.members, QString(), claim};
        if (!g.gWindows || !g.gWindows->has(card.window)) {
            // Says the card is not provided and gives the claim back; the
            // chooser stays for another choice.
            OpenWindow(request);
            return;
        }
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
        dialog.bFirst = r.members.value(QStringLiteral("bFirst"), false).toBool();
        dialog.Start();
        if (dialog.bFirst) {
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
