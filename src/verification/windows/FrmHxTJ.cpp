/*
 * Gathers the conditions under which receipts or payments are written off against bills, then
 * either runs the automatic write-off or hands the conditions to the verification window. Start or
 * Preset loads the dialog; on confirm CmdOK runs CheckConditions, claim and BuildConditions in
 * that order, since the checks replace typed text by the codes and dates the filters are built
 * from. The outcome is two filters, m_jsd for the settlement documents and m_dj for the bills,
 * which share their partner, department, person and currency terms. ShowHxConditions and
 * OpenHxConditions are the ways in, and keptConditions remembers the one window that stays with an
 * open verification window.
 */
#include "verification/windows/FrmHxTJ.h"

#include "platform/contract/CRef.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/gl/ZzPub.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/suite/Login.h"
#include "platform/suite/LoginErrors.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/text/ByteText.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/ErrorLog.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/RsHelpers.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/FieldGuards.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/LookupCombos.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"
#include "verification/windows/FrmHx.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

constexpr qint64 kHelpAr = 99350018;
constexpr qint64 kHelpAp = 99300018;
// Appended to the system id to name the task claim, so "AR" gives "AR050201" and each side has a
// claim of its own.
const QString kClaimSuffix = QStringLiteral("050201");
const QString kDay = QStringLiteral("yyyy-MM-dd");
const QString kAllTypes = QStringLiteral("全部");
const QString kContractSettlement = QStringLiteral("合同结算单");

QString boxText(const QLineEdit* e) { return e->text().trimmed(); }
bool blank(const QLineEdit* e) { return boxText(e).isEmpty(); }

// Null until the globals exist, so callers have to test it; lookup turns that case into an empty
// text.
std::shared_ptr<PubSvc> pubSvc() { return hasGlobals() ? globals().gPubSvc : nullptr; }

// An empty result covers both "no such entry" and "no service yet". The checks treat either as a
// refusal.
QString lookup(PubSvc::Archive archive, const QString& text, int mode)
{
    const std::shared_ptr<PubSvc> pub = pubSvc();
    return pub ? pub->CodeName(archive, text, mode) : QString();
}

// A typed date ("yyyy/MM/dd" after the check) as a date.
QDate dateOf(const QString& text)
{
    const QString checked = CheckDateText(text, false);
    return checked.isEmpty() ? QDate() : QDate::fromString(checked, QStringLiteral("yyyy/MM/dd"));
}

// Text that cannot be read as an amount counts as zero here. CheckSideConditions refuses such text
// with IsAmount beforehand, so a zero bound reaches a filter when zero was really typed.
Money amountOf(const QLineEdit* box) { return readAmount(plainNumberText(boxText(box))).value_or(Money()); }

// The invoice types of the side, in code order (sales; purchase and
// outsourcing).
QStringList invoiceTypes(bool ap)
{
    QStringList codes;
    for (const DocKind& k : docKinds()) {
        if (k.prefix || !k.isInvoice()) continue;
        // Keeps a kind when being a sales invoice agrees with being on the receivables side. With
        // ap false a sales invoice gives true != true and stays; with ap true it gives true !=
        // false and is skipped, which leaves the other invoice families.
        if ((k.family == DocFamily::SalesInvoice) != !ap) continue;
        // Several document kinds may share one code, and the list feeds both a combo and an IN
        // term, so a code is taken once.
        if (!codes.contains(k.code)) codes << k.code;
    }
    codes.sort();
    return codes;
}

// The conditions window of the open verification window; it goes with it.
QPointer<FrmHxTJ>& keptConditions()
{
    static QPointer<FrmHxTJ> window;
    return window;
}

// Takes the first verification window among the open forms and returns null if there is none.
// handOver and CmdCancel choose their path by that.
FrmHx* openVerification()
{
    for (QWidget* w : Forms())
        if (auto* hx = qobject_cast<FrmHx*>(w)) return hx;
    return nullptr;
}

// Makes the conditions window the kept one. A different window kept before is scheduled for
// deletion, while passing the same window again changes nothing. deleteLater is used because the
// old window may still have events or a call in progress.
void keepWith(FrmHx& hx, FrmHxTJ* conditions)
{
    QPointer<FrmHxTJ>& kept = keptConditions();
    if (kept && kept != conditions) kept->deleteLater();
    kept = conditions;
    // UniqueConnection matters because this runs again on each hand-over and each reopening for
    // the same pair of windows; without it the connections would pile up.
    QObject::connect(&hx, &QObject::destroyed, conditions, &QObject::deleteLater, Qt::UniqueConnection);
}

}  // namespace

FrmHxTJ::FrmHxTJ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmHxTJ"));
    setWindowTitle(QStringLiteral("核销条件"));
    // Has to be set before the signal wiring below, where ap() reads it to choose between the
    // vendor and the customer reference.
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    // 通用
    auto* common = new QWidget(SSTab1);
    OptVdate = new QRadioButton(QStringLiteral("单据日期"), common);
    OptVdate->setObjectName(QStringLiteral("OptVdate"));
    OptEdate = new QRadioButton(QStringLiteral("到期日期"), common);
    OptEdate->setObjectName(QStringLiteral("OptEdate"));
    OptVdate->setChecked(true);
    txtDate = NewFilterBox("txtDate", common);
    cmdDate = NewReferButton("cmdDate", common);
    txtEDate = NewFilterBox("txtEDate", common);
    cmdEDate = NewReferButton("cmdEDate", common);
    txtDwCode1 = NewFilterBox("txtDwCode1", common);
    txtDwCode2 = NewFilterBox("txtDwCode2", common);
    cmdDw1 = NewReferButton("cmdDw1", common);
    cmdDw2 = NewReferButton("cmdDw2", common);
    txtDep1 = NewFilterBox("txtDep1", common);
    txtDep2 = NewFilterBox("txtDep2", common);
    cmdDep1 = NewReferButton("cmdDep1", common);
    cmdDep2 = NewReferButton("cmdDep2", common);
    txtPsn1 = NewFilterBox("txtPsn1", common);
    txtPsn2 = NewFilterBox("txtPsn2", common);
    cmdPsn1 = NewReferButton("cmdPsn1", common);
    cmdPsn2 = NewReferButton("cmdPsn2", common);
    CboExchName = NewFilterList("CboExchName", common);
    {
        auto* g = new QGridLayout(common);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(4, 1);
        auto* mode = new QHBoxLayout;
        mode->addWidget(OptVdate);
        mode->addWidget(OptEdate);
        mode->addStretch();
        g->addLayout(mode, 0, 0, 1, 6);
        AddFilterRow(g, QStringLiteral("核销日期"), txtDate, cmdDate);
        AddFilterRow(g, QStringLiteral("到期日期"), txtEDate, cmdEDate);
        const int r = g->rowCount();
        lblDw = new QLabel(QStringLiteral("客户"), common);
        lblDw->setObjectName(QStringLiteral("lblDw"));
        lblDwTo = new QLabel(QStringLiteral("到"), common);
        lblDwTo->setObjectName(QStringLiteral("lblDwTo"));
        g->addWidget(lblDw, r, 0);
        g->addWidget(txtDwCode1, r, 1);
        g->addWidget(cmdDw1, r, 2);
        g->addWidget(lblDwTo, r, 3);
        g->addWidget(txtDwCode2, r, 4);
        g->addWidget(cmdDw2, r, 5);
        AddFilterRow(g, QStringLiteral("部门"), txtDep1, cmdDep1, txtDep2, cmdDep2);
        AddFilterRow(g, QStringLiteral("业务员"), txtPsn1, cmdPsn1, txtPsn2, cmdPsn2);
        AddFilterRow(g, QStringLiteral("币种"), CboExchName, nullptr);
        g->setRowStretch(g->rowCount(), 1);
    }
    SSTab1->addTab(common, QStringLiteral("通用"));

    // 收付款单 (0) and 单据 (1): the ranges both sides have.
    std::array<QWidget*, 2> pages{new QWidget(SSTab1), new QWidget(SSTab1)};
    // Index 0 is the settlement page and index 1 the bills page in all of these arrays. Object
    // names carry the same index, for example "txtVouchID1_0" and "txtVouchID1_1".
    // CheckSideConditions and sideCondition take this index as their side argument.
    for (int i = 0; i < 2; ++i) {
        const QByteArray n = QByteArray::number(i);
        QWidget* p = pages[i];
        txtVouchID1[i] = NewFilterBox("txtVouchID1_" + n, p);
        txtVouchID2[i] = NewFilterBox("txtVouchID2_" + n, p);
        txtVouchDate1[i] = NewFilterBox("txtVouchDate1_" + n, p);
        txtVouchDate2[i] = NewFilterBox("txtVouchDate2_" + n, p);
        cmdVouchDate1[i] = NewReferButton("cmdVouchDate1_" + n, p);
        cmdVouchDate2[i] = NewReferButton("cmdVouchDate2_" + n, p);
        txtAmount_f1[i] = NewFilterBox("txtAmount_f1_" + n, p);
        txtAmount_f2[i] = NewFilterBox("txtAmount_f2_" + n, p);
        cboItemClass[i] = NewFilterList("cboItemClass_" + n, p);
        TxtItem[i] = NewFilterBox("TxtItem_" + n, p);
        cmdItem[i] = NewReferButton("cmdItem_" + n, p);
    }
    // The account ranges have three slots for two pages: 0 is the settlement account and 2 the
    // controlled account, both on the settlement page, while 1 is the account of the bills.
    // checkAccount and ReferCode apply a different rule to slot 0 than to the other two.
    for (int i = 0; i < 3; ++i) {
        const QByteArray n = QByteArray::number(i);
        QWidget* p = pages[i == 1 ? 1 : 0];
        txtCode1[i] = NewFilterBox("txtCode1_" + n, p);
        txtCode2[i] = NewFilterBox("txtCode2_" + n, p);
        CmdCode1[i] = NewReferButton("CmdCode1_" + n, p);
        CmdCode2[i] = NewReferButton("CmdCode2_" + n, p);
    }
    QWidget* settle = pages[0];
    CboType = NewFilterList("CboType", settle);
    txtSSCode = NewFilterBox("txtSSCode", settle);
    cmdSSCode = NewReferButton("cmdSSCode", settle);
    txtNote1 = NewFilterBox("txtNote1", settle);
    txtNote2 = NewFilterBox("txtNote2", settle);
    txtBank = NewFilterBox("txtBank", settle);
    txtAccount = NewFilterBox("txtAccount", settle);
    txtOrderNo1 = NewFilterBox("txtOrderNo1", settle);
    txtContractID1 = NewFilterBox("txtContractID1", settle);
    cmdContract1 = NewReferButton("cmdContract1", settle);
    ChkPrePay = NewFilterCheck("ChkPrePay", "包含预收款", settle);
    ChkPrePay->setChecked(true);
    {
        auto* g = new QGridLayout(settle);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(4, 1);
        AddFilterRow(g, QStringLiteral("结算类型"), CboType, nullptr);
        AddFilterRow(g, QStringLiteral("单据编号"), txtVouchID1[0], nullptr, txtVouchID2[0]);
        AddFilterRow(g, QStringLiteral("单据日期"), txtVouchDate1[0], cmdVouchDate1[0], txtVouchDate2[0], cmdVouchDate2[0]);
        AddFilterRow(g, QStringLiteral("原币金额"), txtAmount_f1[0], nullptr, txtAmount_f2[0]);
        AddFilterRow(g, QStringLiteral("结算方式"), txtSSCode, cmdSSCode);
        AddFilterRow(g, QStringLiteral("票 据 号"), txtNote1, nullptr, txtNote2);
        AddFilterRow(g, QStringLiteral("对方银行"), txtBank, nullptr, txtAccount, nullptr, QStringLiteral("对方账号"));
        AddFilterRow(g, QStringLiteral("结算科目"), txtCode1[0], CmdCode1[0], txtCode2[0], CmdCode2[0]);
        AddFilterRow(g, QStringLiteral("科    目"), txtCode1[2], CmdCode1[2], txtCode2[2], CmdCode2[2]);
        AddFilterRow(g, QStringLiteral("订 单 号"), txtOrderNo1, nullptr, txtContractID1, cmdContract1, QStringLiteral("合 同 号"));
        AddFilterRow(g, QStringLiteral("项目大类"), cboItemClass[0], nullptr, TxtItem[0], cmdItem[0], QStringLiteral("项    目"));
        g->addWidget(ChkPrePay, g->rowCount(), 1);
        g->setRowStretch(g->rowCount(), 1);
    }
    SSTab1->addTab(settle, QStringLiteral("收付款单"));

    QWidget* bills = pages[1];
    CboVouchName = NewFilterList("CboVouchName", bills);
    CboVouchType = NewFilterList("CboVouchType", bills);
    txtOrderNo2 = NewFilterBox("txtOrderNo2", bills);
    txtContractID2 = NewFilterBox("txtContractID2", bills);
    cmdContract2 = NewReferButton("cmdContract2", bills);
    CboExchName2 = NewFilterList("CboExchName2", bills);
    lblExchName2 = new QLabel(QStringLiteral("币种"), bills);
    lblExchName2->setObjectName(QStringLiteral("lblExchName2"));
    {
        auto* g = new QGridLayout(bills);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(4, 1);
        AddFilterRow(g, QStringLiteral("单据名称"), CboVouchName, nullptr, CboVouchType, nullptr, QStringLiteral("单据类型"));
        AddFilterRow(g, QStringLiteral("单据编号"), txtVouchID1[1], nullptr, txtVouchID2[1]);
        AddFilterRow(g, QStringLiteral("单据日期"), txtVouchDate1[1], cmdVouchDate1[1], txtVouchDate2[1], cmdVouchDate2[1]);
        AddFilterRow(g, QStringLiteral("原币金额"), txtAmount_f1[1], nullptr, txtAmount_f2[1]);
        AddFilterRow(g, QStringLiteral("科    目"), txtCode1[1], CmdCode1[1], txtCode2[1], CmdCode2[1]);
        AddFilterRow(g, QStringLiteral("订 单 号"), txtOrderNo2, nullptr, txtContractID2, cmdContract2, QStringLiteral("合 同 号"));
        AddFilterRow(g, QStringLiteral("项目大类"), cboItemClass[1], nullptr, TxtItem[1], cmdItem[1], QStringLiteral("项    目"));
        const int r = g->rowCount();
        g->addWidget(lblExchName2, r, 0);
        g->addWidget(CboExchName2, r, 1);
        g->setRowStretch(g->rowCount(), 1);
    }
    SSTab1->addTab(bills, QStringLiteral("单据"));
    SizeTabsToShownPage(SSTab1);

    cmdOK = new QPushButton(QStringLiteral("确 认"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取 消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Partners done of all of them, as the wait window counts.
    ProgressBar1->setFormat(QStringLiteral("%v/%m"));
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    ProgressBar1->hide();
    lblProgress->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblProgress, 1);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);

    // The reference kind is fixed when the window is built, so m_sysId must not change sides
    // afterwards.
    const int partnerKind = ap() ? kReferVendors : kReferCustomers;
    const auto referBox = [this](QToolButton* b, QLineEdit* box, int kind) {
        connect(b, &QToolButton::clicked, this, [box, kind] { ReferArchiveBox(box, kind); });
    };
    referBox(cmdDw1, txtDwCode1, partnerKind);
    referBox(cmdDw2, txtDwCode2, partnerKind);
    referBox(cmdDep1, txtDep1, kReferDepartments);
    referBox(cmdDep2, txtDep2, kReferDepartments);
    referBox(cmdPsn1, txtPsn1, kReferPersons);
    referBox(cmdPsn2, txtPsn2, kReferPersons);
    referBox(cmdSSCode, txtSSCode, kReferSettleStyles);
    const auto dateBox = [this](QToolButton* b, QLineEdit* box) {
        connect(b, &QToolButton::clicked, this, [box] { ReferDate(box); });
    };
    dateBox(cmdDate, txtDate);
    dateBox(cmdEDate, txtEDate);
    for (int i = 0; i < 2; ++i) {
        dateBox(cmdVouchDate1[i], txtVouchDate1[i]);
        dateBox(cmdVouchDate2[i], txtVouchDate2[i]);
        connect(cmdItem[i], &QToolButton::clicked, this, [this, i] { ReferItemOf(i); });
        // activated is sent for a choice by the user and not for setCurrentIndex, so the copy into
        // the other page's combo does not trigger a copy back.
        connect(cboItemClass[i], &QComboBox::activated, this, [this, i] { copyItemClass(i); });
    }
    for (int i = 0; i < 3; ++i) {
        connect(CmdCode1[i], &QToolButton::clicked, this, [this, i] { ReferCode(i, false); });
        connect(CmdCode2[i], &QToolButton::clicked, this, [this, i] { ReferCode(i, true); });
    }
    for (auto [b, box] : {std::pair{cmdContract1, txtContractID1}, std::pair{cmdContract2, txtContractID2}}) {
        // The contract list is limited to the kinds of this side. A cancelled or empty choice
        // leaves the typed number alone, and the focus is set outside the guarded part so that it
        // returns to the box after an error too.
        connect(b, &QToolButton::clicked, this, [this, box] {
            Guarded(windowTitle(), [&] {
                ContractFilterArgs args;
                args.kinds = ContractKinds(sideOf(m_sysId), true);
                QString value = box->text();
                if (CRef(CurrentReferContext()).RefRet(kRefContracts, ContractFilter(args), value) && !value.isEmpty())
                    box->setText(value);
            });
            box->setFocus();
        });
    }
    // The combos form a chain: the settlement type decides the document names, and the name
    // decides the document types. Changing an upper one therefore discards what was chosen below
    // it.
    connect(CboType, &QComboBox::currentIndexChanged, this, [this] { fillVouchNames(); });
    connect(CboVouchName, &QComboBox::currentIndexChanged, this, [this] { fillVouchTypes(); });
    // Must come after the boxes have been created, since findChildren sees just those that exist
    // at this moment. A box added later would get neither the leave checks nor the F2 and Enter
    // keys.
    for (QLineEdit* box : findChildren<QLineEdit*>()) box->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, [this] { CmdOK(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { CmdCancel(); });
}

FrmHxTJ::~FrmHxTJ() = default;

bool FrmHxTJ::ap() const { return sideOf(m_sysId) == Side::AP; }

QString FrmHxTJ::partnerWord() const { return ap() ? QStringLiteral("供应商") : QStringLiteral("客户"); }

// The comparison flips the row on the payables side. On AR row 0 gives true != false, so "48"; on
// AP row 0 gives true != true, so "49"; row 1 gives the other code in each case.
QString FrmHxTJ::settleType() const
{
    // Row 0 names the side's own kind: receipts on AR, payments on AP.
    return ((CboType->currentIndex() == 0) != ap()) ? QStringLiteral("48") : QStringLiteral("49");
}

// Loads the dialog for the current IsAuto, CancelMode and bSameHx, so these must be set first. It
// resets dates, settlement type, document names and currencies, which means values to be preset
// have to be written after it.
void FrmHxTJ::Start()
{
    setProperty("HelpContextID", ap() ? kHelpAp : kHelpAr);
    setWindowIcon(ModuleIcon(m_sysId));
    const QDate login = hasGlobals() && globals().gSysInfo ? globals().gSysInfo->LoginDate() : QDate::currentDate();
    txtDate->setText(login.toString(kDay));
    txtEDate->setText(login.toString(kDay));
    // The automatic run works over a range of partners, a manual one on a single partner. The
    // second box is therefore hidden for a manual run, and BuildConditions then reads the first
    // box alone, as an equality.
    for (QWidget* w : std::initializer_list<QWidget*>{txtDwCode2, cmdDw2, lblDwTo}) w->setVisible(IsAuto);
    lblDw->setText(partnerWord());
    ChkPrePay->setText(ap() ? QStringLiteral("包含预付款") : QStringLiteral("包含预收款"));
    {
        // Signals are blocked while the rows are replaced, so the dependent combos are not
        // refilled on half-built content. fillVouchNames is called once afterwards instead.
        const QSignalBlocker block(CboType);
        CboType->clear();
        CboType->addItems(ap() ? QStringList{QStringLiteral("付款单"), QStringLiteral("收款单")}
                               : QStringList{QStringLiteral("收款单"), QStringLiteral("付款单")});
        CboType->setCurrentIndex(0);
    }
    fillVouchNames();
    Guarded(windowTitle(), [&] {
        CboExchName->clear();
        FillExchCombo(CboExchName, 0);
        CboExchName->setCurrentIndex(CboExchName->count() > 0 ? 0 : -1);
        // A separate bill currency is offered just when the window filters for an open settlement
        // document and the two currencies may differ. Otherwise the combo stays empty, so its
        // index is -1 and BuildConditions adds no term for it.
        const bool billCurrency = CancelMode == 0 && !bSameHx;
        CboExchName2->clear();
        if (billCurrency) {
            // The blank first row lets the user take back a chosen currency; BuildConditions skips
            // it because the trimmed text is empty.
            CboExchName2->addItem(QString());
            FillExchCombo(CboExchName2, 0);
            CboExchName2->setCurrentIndex(-1);
        }
        CboExchName2->setVisible(billCurrency);
        lblExchName2->setVisible(billCurrency);
        for (QComboBox* c : cboItemClass) FillItemClassCombo(c, QString(), true);
    });
    m_loaded = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Sized first, because the rows shown depend on the mode and centring uses the final
        // rectangle.
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
}

// Applies the members a caller passes by name; a key that is missing leaves the present value.
// When the window is reused for the same mode, conditions typed earlier survive, since Start is
// not run again.
void FrmHxTJ::Preset(const QVariantMap& m)
{
    // The three mode values are worked out before anything is changed, so they can be compared
    // with what the window was loaded for.
    const auto has = [&m](const char* key) { return m.contains(QLatin1String(key)); };
    const bool same = has("bSameHx") ? m.value(QStringLiteral("bSameHx")).toBool() : bSameHx;
    const bool automatic = has("IsAuto") ? m.value(QStringLiteral("IsAuto")).toBool() : IsAuto;
    const int mode = has("CancelMode") ? m.value(QStringLiteral("CancelMode")).toInt() : CancelMode;
    // The three are the window's loading; a change loads it again.
    if (!m_loaded || same != bSameHx || automatic != IsAuto || mode != CancelMode) {
        bSameHx = same;
        IsAuto = automatic;
        CancelMode = mode;
        Start();
    }
    if (has("txtDwCode1")) txtDwCode1->setText(m.value(QStringLiteral("txtDwCode1")).toString());
    // Changing the row sends the index signal, which refills the document names and clears the
    // types. Any value other than 0 selects the second row.
    if (has("CboType")) CboType->setCurrentIndex(m.value(QStringLiteral("CboType")).toInt() == 0 ? 0 : 1);
    if (has("txtDate")) txtDate->setText(m.value(QStringLiteral("txtDate")).toDate().toString(kDay));
    if (CancelMode == 0 && has("CboExchName")) {
        const QString currency = bSameHx ? m.value(QStringLiteral("CboExchName")).toString() : QString();
        if (bSameHx) {
            // A currency missing from the list gives -1, which CheckConditions then refuses, so
            // the window is not confirmed with the wrong currency.
            CboExchName->setCurrentIndex(CboExchName->findText(currency));
        } else {
            // Different currencies: no currency of the settlement side.
            int at = CboExchName->findText(QStringLiteral(" "));
            if (at < 0) {
                CboExchName->addItem(QStringLiteral(" "));
                at = CboExchName->count() - 1;
            }
            CboExchName->setCurrentIndex(at);
        }
    }
    // Without an explicit list, mode 0 disables the first two tabs and any other mode enables
    // both. In mode 0 the settlement document is already given, so just the bills page at index 2
    // is left for input, and it is brought to the front if the current tab was disabled.
    const QVariantList pages = m.value(QStringLiteral("SSTab1Pages"), QVariantList{CancelMode != 0, CancelMode != 0}).toList();
    for (int i = 0; i < 2 && i < pages.size(); ++i) SSTab1->setTabEnabled(i, pages.at(i).toBool());
    if (!SSTab1->isTabEnabled(SSTab1->currentIndex())) SSTab1->setCurrentIndex(2);
}

// Offers the documents the chosen settlement type can be set against. For receipts the fourth row
// is 付款单, for payments it is 收款单, so a settlement document can also meet one of the opposite kind.
void FrmHxTJ::fillVouchNames()
{
    const bool receipts = CboType->currentText() == QStringLiteral("收款单");
    const QSignalBlocker block(CboVouchName);
    CboVouchName->clear();
    // The order of rows is fixed: BuildConditions switches on the index, with 1 for invoices, 2
    // for other receivables or payables, 3 for the opposite settlement kind and 4 for contract
    // settlements. The blank row 0 means no restriction.
    CboVouchName->addItems({QString(), ap() ? QStringLiteral("采购发票") : QStringLiteral("销售发票"),
                            ap() ? QStringLiteral("应付单") : QStringLiteral("应收单"),
                            receipts ? QStringLiteral("付款单") : QStringLiteral("收款单"), kContractSettlement});
    CboVouchName->setCurrentIndex(-1);
    // Signals of the name combo are blocked here, so fillVouchTypes does not run and the type
    // combo has to be emptied and disabled by hand.
    CboVouchType->clear();
    CboVouchType->setEnabled(false);
}

// Refills the types for the chosen name. Rows after the first hold a code, a blank and a name,
// such as "48 收款单", because BuildConditions cuts the code back out of the text with GetCodePart.
void FrmHxTJ::fillVouchTypes()
{
    const QString name = CboVouchName->currentText();
    CboVouchType->clear();
    if (name.isEmpty()) {
        CboVouchType->setEnabled(false);
        return;
    }
    CboVouchType->setEnabled(true);
    // Must remain row 0: BuildConditions takes index 0 to mean the whole class of documents named
    // in the other combo.
    CboVouchType->addItem(kAllTypes);
    Guarded(windowTitle(), [&] {
        // The last letter of the system id, "R" for AR and "P" for AP. It selects the type codes
        // beginning with that letter, the same "R%" or "P%" that BuildConditions uses for the
        // whole class.
        const QString letter = m_sysId.right(1);
        if (name == QStringLiteral("销售发票") || name == QStringLiteral("采购发票")) {
            for (const QString& code : invoiceTypes(ap())) CboVouchType->addItem(code + u' ' + GetVouchTypeName(code, 0));
        } else if (name == QStringLiteral("收款单")) {
            CboVouchType->addItem(QStringLiteral("48 收款单"));
        } else if (name == QStringLiteral("付款单")) {
            CboVouchType->addItem(QStringLiteral("49 付款单"));
        } else if (name != kContractSettlement) {
            const RecordSet rs = OpenRs(QStringLiteral("SELECT cTypeCode, cTypeName FROM Ap_VouchType WHERE cTypeCode LIKE ? "
                                                       "ORDER BY cTypeCode"),
                                        {letter + u'%'});
            for (int r = 0; r < rs.recordCount(); ++r)
                CboVouchType->addItem(rs.at(r, QStringLiteral("cTypeCode")).toString() + u' ' +
                                      rs.at(r, QStringLiteral("cTypeName")).toString());
        }
    });
    // Stands outside the guarded part, so that 全部 is selected even when reading the types failed
    // and the list is incomplete.
    CboVouchType->setCurrentIndex(0);
}

// Both pages usually ask for the same item class, so a choice on one is carried to the other if
// that one is still blank. A class already chosen there is not overwritten.
void FrmHxTJ::copyItemClass(int side)
{
    QComboBox* other = cboItemClass[1 - side];
    if (other->currentText().trimmed().isEmpty()) other->setCurrentIndex(other->findText(cboItemClass[side]->currentText()));
}

// Pairs a box with its reference button, for F2 and for the leave check. Boxes without a button,
// such as the amounts and the document numbers, give null.
QToolButton* FrmHxTJ::buttonOf(const QLineEdit* box) const
{
    const QList<QPair<const QLineEdit*, QToolButton*>> pairs{
        {txtDate, cmdDate},           {txtEDate, cmdEDate},       {txtDwCode1, cmdDw1},
        {txtDwCode2, cmdDw2},         {txtDep1, cmdDep1},         {txtDep2, cmdDep2},
        {txtPsn1, cmdPsn1},           {txtPsn2, cmdPsn2},         {txtSSCode, cmdSSCode},
        {txtContractID1, cmdContract1}, {txtContractID2, cmdContract2}, {TxtItem[0], cmdItem[0]},
        {TxtItem[1], cmdItem[1]},     {txtVouchDate1[0], cmdVouchDate1[0]}, {txtVouchDate2[0], cmdVouchDate2[0]},
        {txtVouchDate1[1], cmdVouchDate1[1]}, {txtVouchDate2[1], cmdVouchDate2[1]}};
    for (const auto& [b, button] : pairs)
        if (b == box) return button;
    for (int i = 0; i < 3; ++i) {
        if (box == txtCode1[i]) return CmdCode1[i];
        if (box == txtCode2[i]) return CmdCode2[i];
    }
    return nullptr;
}

// Checks a box as the focus leaves it and carries some values from one page to the other. Nothing
// is blocked here: these checks are an early warning, and CheckConditions repeats the ones the
// confirmation depends on.
void FrmHxTJ::LeaveField(QLineEdit* box, QWidget* next)
{
    // A failed check may show a message, which itself moves the focus and would bring this method
    // in again for the same or another box. m_leaving stops that.
    if (m_leaving || !box) return;
    // Half-typed text is left alone when the user goes to cancel or to this box's own reference
    // button, since neither needs a valid entry.
    if (next && (next == cmdCancel || next == buttonOf(box))) return;
    m_leaving = true;
    if (box == txtDwCode1 || box == txtDwCode2) {
        if (CheckArchiveBox(box, PubSvc::Archive::Unit, QStringLiteral("单位非法"))) CheckDwAuth(box, m_sysId, QStringLiteral("R"));
    } else if (box == txtDep1 || box == txtDep2) {
        if (CheckArchiveBox(box, PubSvc::Archive::Department, QStringLiteral("部门非法"))) CheckDeptAuth(box, QStringLiteral("R"));
    } else if (box == txtPsn1 || box == txtPsn2) {
        CheckArchiveBox(box, PubSvc::Archive::Person, QStringLiteral("业务员非法"));
    } else if (box == TxtItem[0] || box == TxtItem[1]) {
        // Items are copied in both directions, whereas the order and contract numbers below go
        // from the settlement page to the bills page and not back. In each case a filled target is
        // kept.
        QLineEdit* other = TxtItem[box == TxtItem[0] ? 1 : 0];
        if (blank(other)) other->setText(box->text());
    } else if (box == txtOrderNo1) {
        if (blank(txtOrderNo2)) txtOrderNo2->setText(txtOrderNo1->text());
    } else if (box == txtContractID1) {
        if (blank(txtContractID2)) txtContractID2->setText(txtContractID1->text());
    }
    m_leaving = false;
}

// Lists accounts that checkAccount would accept as far as control is concerned: slot 0 gets
// accounts with no controlling system, slots 1 and 2 those controlled by this one.
void FrmHxTJ::ReferCode(int side, bool to)
{
    QLineEdit* box = to ? txtCode2[side] : txtCode1[side];
    Guarded(windowTitle(), [&] {
        ReferFilter filter;
        if (side == 0) {
            filter.andEqualOrNull(QStringLiteral("cother"), QString());
        } else {
            filter.andEqual(QStringLiteral("cother"), m_sysId);
            // Typed text narrows the list by code or name, so "112" searches for "%112%" in both
            // columns. For slot 0 the typed text is not used.
            if (!blank(box)) filter.andLike({QStringLiteral("ccode"), QStringLiteral("ccode_name")}, u'%' + boxText(box) + u'%');
        }
        const std::optional<RecordSet> rows = ReferAccountTable(filter);
        if (rows && !rows->isEmpty()) box->setText(rows->at(0, QStringLiteral("ccode")).toString());
    });
    box->setFocus();
}

// Needs an item class first and does nothing without one. The other page receives the item too if
// its box is blank, but its class is handled separately by copyItemClass.
void FrmHxTJ::ReferItemOf(int side)
{
    const QString itemClass = GetCodePart(cboItemClass[side]->currentText());
    if (itemClass.isEmpty()) return;
    try {
        QString text = TxtItem[side]->text();
        if (ReferItem(itemClass, text)) TxtItem[side]->setText(text);
        if (blank(TxtItem[1 - side])) TxtItem[1 - side]->setText(TxtItem[side]->text());
    } catch (const std::exception& e) {
        WriteErrLog(QStringLiteral("FrmHxTJ.cmdItem_Click"), true, e);
    }
}

bool FrmHxTJ::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusOut) {
        // Qt has already moved the focus when FocusOut is delivered, so focusWidget() names the
        // widget being entered. It is null when the focus leaves the application, and the box is
        // then checked as usual.
        LeaveField(box, QApplication::focusWidget());
    } else if (box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // F2 works as a click on the box's reference button. The key is consumed even for a box
        // that has none.
        if (key == Qt::Key_F2) {
            if (QToolButton* b = buttonOf(box)) b->click();
            return true;
        }
        // Consumed here so that Enter walks through the fields; passed on, it would reach the
        // dialog and press the default button cmdOK.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FocusNext(box, this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Always returns false, so a check can show its message, place the focus and fail in one return
// statement. A null field leaves the focus where it is.
bool FrmHxTJ::refuse(QWidget* field, const QString& text, int icon)
{
    SysMsgBox(text, icon);
    if (field) field->setFocus();
    return false;
}

// Accepts a blank box. Otherwise the account must exist, be of the lowest level and fit its slot:
// slot 0 must have no controlling system, slots 1 and 2 must be controlled by this one. On AR, an
// account controlled by "ar" passes in slot 1 because case is ignored, and the same account is
// refused in slot 0.
bool FrmHxTJ::checkAccount(QLineEdit* box, int side)
{
    const QString code = boxText(box);
    if (code.isEmpty()) return true;
    QString found;
    bool last = false;
    QString controlled;
    const std::shared_ptr<ZzPub> zz = hasGlobals() ? globals().gZzPub : nullptr;
    // The account service is preferred; without it the same three facts are read through the
    // database connection, where property 0 serves as the code found, 4 as the lowest-level flag
    // and 12 as the controlling system. With neither source, found stays empty and the account is
    // reported as missing.
    if (zz) {
        found = zz->kmCheck(code, 2);
        KmProperties p;
        if (!found.isEmpty() && zz->kmCodeToProperties(found, p)) {
            last = p.bEnd;
            controlled = p.cOther;
        }
    } else if (const std::shared_ptr<PubSvc> pub = pubSvc()) {
        found = AccountProperty(pub->conn(), code, 0);
        last = AccountProperty(pub->conn(), code, 4) == QLatin1String("True");
        controlled = AccountProperty(pub->conn(), code, 12).trimmed();
    }
    QString refusal;
    if (found.isEmpty()) refusal = QStringLiteral("科目") + code + QStringLiteral("不存在");
    else if (!last) refusal = QStringLiteral("科目应为末级科目");
    else if (side != 0 && controlled.compare(m_sysId, Qt::CaseInsensitive) != 0)
        refusal = QStringLiteral("科目应是") + (ap() ? QStringLiteral("应付") : QStringLiteral("应收")) + QStringLiteral("受控科目");
    else if (side == 0 && !controlled.isEmpty()) refusal = QStringLiteral("结算科目不应是受控科目");
    if (refusal.isEmpty()) {
        // The code found replaces what was typed, because sideCondition and BuildConditions read
        // the account bounds straight from the box.
        box->setText(found);
        return true;
    }
    box->clear();
    return refuse(box, refusal, mb::Exclamation);
}

// Checks in a fixed order and stops at the first refusal, with the focus on the field concerned.
// It also changes the boxes: blank dates become the login date, and departments, persons and
// accounts become codes. Without the system information or the archive service it returns false
// and shows no message.
bool FrmHxTJ::CheckConditions()
{
    const std::shared_ptr<SysInfo> info = hasGlobals() ? globals().gSysInfo : nullptr;
    const std::shared_ptr<PubSvc> pub = pubSvc();
    if (!info || !pub) return false;
    // The write-off date, and in due-date mode the due bound as well: the
    // write-off date bounds the receipts and is the batch's date.
    QList<QLineEdit*> dates{txtDate};
    // In document-date mode the due date is left unchecked, since BuildConditions then does not
    // use the filter made from it.
    if (OptEdate->isChecked()) dates << txtEDate;
    for (QLineEdit* box : dates) {
        if (blank(box)) box->setText(info->LoginDate().toString(kDay));
        const QDate d = dateOf(boxText(box));
        if (!d.isValid()) return refuse(box, QStringLiteral("核销日期不合法"), mb::Exclamation);
        const int period = pub->DateToPeriod(d);
        // Period 0 stands for a date outside the accounting year. The later comparison with the
        // closed period relies on this case having been ruled out.
        if (period == 0) return refuse(box, QStringLiteral("核销日期应在本会计年内"), mb::Exclamation);
        const QDate start = info->StartDate();
        // The start date matters just in the year the system was taken into use. The bound is the
        // first day of its period, so a start in the middle of a period still admits that period's
        // earlier days.
        if (start.isValid() && start.year() == info->Year()) {
            const QDate first = pub->PeriodFirstDate(start.month());
            if (first.isValid() && first > d)
                return refuse(box, QStringLiteral("核销日期应大于等于系统启用日期") + first.toString(kDay), mb::Exclamation);
        }
        // Equality is refused as well: with period 3 closed last, a date in period 3 fails and one
        // in period 4 passes.
        if (info->LastClosedPeriod() >= period)
            return refuse(box, QStringLiteral("核销日期所在月已结账，请重新输入日期"), mb::Exclamation);
    }
    // The partner boxes are tested but keep their text; BuildConditions and handOver look the code
    // up again when they need it.
    for (QLineEdit* box : {txtDwCode1, txtDwCode2})
        if (!blank(box) && lookup(PubSvc::Archive::Unit, boxText(box), PubSvc::kCodeToName).isEmpty())
            return refuse(box, partnerWord() + QStringLiteral("非法！"), mb::Information);
    if (!CheckDwAuth(txtDwCode1, m_sysId, QStringLiteral("R")) || !CheckDwAuth(txtDwCode2, m_sysId, QStringLiteral("R")))
        return false;
    // Writes the code back and then tests the box, so a failed lookup shows as a blank box and is
    // refused. Boxes that were blank from the start pass as "no bound".
    const auto toCode = [&](QLineEdit* box, PubSvc::Archive archive, const QString& refusal) {
        if (blank(box)) return true;
        box->setText(lookup(archive, boxText(box), PubSvc::kToCode));
        return !blank(box) || refuse(box, refusal, mb::Information);
    };
    for (QLineEdit* box : {txtDep1, txtDep2})
        if (!toCode(box, PubSvc::Archive::Department, QStringLiteral("部门非法！"))) return false;
    if (!CheckDeptAuth(txtDep1, QStringLiteral("R")) || !CheckDeptAuth(txtDep2, QStringLiteral("R"))) return false;
    for (QLineEdit* box : {txtPsn1, txtPsn2})
        if (!toCode(box, PubSvc::Archive::Person, QStringLiteral("业务员非法！"))) return false;
    // Index -1 is refused, but a selected blank row is accepted and means any currency; Preset
    // depends on this difference.
    if (CboExchName->currentIndex() < 0) return refuse(CboExchName, QStringLiteral("币种必须输入！"), mb::Information);
    if (!CheckSideConditions(0) || !CheckSideConditions(1)) return false;
    // The third account pair belongs to the settlement page, yet it has to be controlled by this
    // system just as the accounts of the bills do, so it is checked outside the per-side method.
    return checkAccount(txtCode1[2], 2) && checkAccount(txtCode2[2], 2);
}

// Checks the ranges that exist on both pages. side is 0 for settlement documents and 1 for bills,
// and it doubles as the account slot.
bool FrmHxTJ::CheckSideConditions(int side)
{
    for (QLineEdit* box : {txtVouchDate1[side], txtVouchDate2[side]}) {
        if (blank(box)) continue;
        // The date goes back in its normalised form. A refused date comes back empty, so the box
        // is cleared and the blank test catches it.
        box->setText(CheckDateText(boxText(box), false));
        if (blank(box)) return refuse(box, QStringLiteral("日期非法！"), mb::Information);
    }
    for (QLineEdit* box : {txtAmount_f1[side], txtAmount_f2[side]})
        if (!blank(box) && !IsAmount(boxText(box))) return refuse(box, QStringLiteral("金额不合法！"), mb::Information);
    if (!checkAccount(txtCode1[side], side) || !checkAccount(txtCode2[side], side)) return false;
    const QString itemClass = GetCodePart(cboItemClass[side]->currentText());
    const QString item = boxText(TxtItem[side]);
    // Class and item belong together: both filled are looked up, both blank pass, and one without
    // the other is refused with the focus on the missing one.
    if (!itemClass.isEmpty() && !item.isEmpty()) {
        if (GetItemClassName(itemClass, 1).isEmpty())
            return refuse(cboItemClass[side], QStringLiteral("项目大类不合法！"), mb::Critical);
        const std::shared_ptr<PubSvc> pub = pubSvc();
        if (!pub || !pub->ItemOf(itemClass, item)) return refuse(TxtItem[side], QStringLiteral("项目不合法！"), mb::Critical);
    } else if (!itemClass.isEmpty()) {
        return refuse(TxtItem[side], QStringLiteral("项目必须输入！"), mb::Critical);
    } else if (!item.isEmpty()) {
        return refuse(cboItemClass[side], QStringLiteral("项目大类必须输入！"), mb::Critical);
    }
    return true;
}

// Builds the terms of one page and, in an automatic run, also sets the members that hold amounts
// and bill accounts apart. It may be called just after the checks, since it takes dates and
// accounts from the boxes without testing them again.
ReferFilter FrmHxTJ::sideCondition(int side)
{
    ReferFilter f;
    const QString id = QStringLiteral("cVouchID");
    const QString date = QStringLiteral("dVouchDate");
    if (!blank(txtVouchID1[side])) f.andAtLeast(id, boxText(txtVouchID1[side]));
    if (!blank(txtVouchID2[side])) f.andAtMost(id, boxText(txtVouchID2[side]));
    if (!blank(txtVouchDate1[side])) f.andAtLeast(date, dateOf(boxText(txtVouchDate1[side])));
    if (!blank(txtVouchDate2[side])) f.andAtMost(date, dateOf(boxText(txtVouchDate2[side])));
    ReferFilter amount;
    if (!blank(txtAmount_f1[side])) amount.andAtLeast(QStringLiteral("iAmount_f"), amountOf(txtAmount_f1[side]).toVariant());
    if (!blank(txtAmount_f2[side])) amount.andAtMost(QStringLiteral("iAmount_f"), amountOf(txtAmount_f2[side]).toVariant());
    // The automatic run narrows only each partner's own reads by them.
    if (IsAuto) (side == 0 ? m_settleAmount : m_billAmount) = amount;
    else f.andFilter(amount);
    ReferFilter code;
    const QString account = QStringLiteral("cCode");
    if (!blank(txtCode1[side])) code.andAtLeast(account, boxText(txtCode1[side]));
    if (!blank(txtCode2[side])) code.andAtMost(account, boxText(txtCode2[side]));
    if (side == 1) m_billCode = ReferFilter();
    // Just the bills' account range is kept apart. The settlement account remains in the filter in
    // both modes.
    if (IsAuto && side == 1) m_billCode = code;
    else f.andFilter(code);
    const QString itemClass = GetCodePart(cboItemClass[side]->currentText());
    if (!itemClass.isEmpty() && !blank(TxtItem[side])) {
        const std::shared_ptr<PubSvc> pub = pubSvc();
        const auto item = pub ? pub->ItemOf(itemClass, boxText(TxtItem[side])) : std::nullopt;
        // The same item is stored under different column names, ccitem_class and ccitemcode for
        // settlement documents, citem_class and citemcode for bills. The code from the archive is
        // preferred, and the typed text is the fallback when the item is not found.
        f.andEqual(side == 0 ? QStringLiteral("ccitem_class") : QStringLiteral("citem_class"), itemClass);
        f.andEqual(side == 0 ? QStringLiteral("ccitemcode") : QStringLiteral("citemcode"), item ? item->first : boxText(TxtItem[side]));
    }
    return f;
}

// Turns the checked boxes into m_jsd and m_dj. Both are assigned at the very end, so if a lookup
// throws, the previous pair stays and false tells CmdOK not to go on.
bool FrmHxTJ::BuildConditions()
{
    try {
        // Cleared on every confirmation, because a manual run does not write the amount members
        // and would otherwise leave those of an earlier automatic run.
        m_settleAmount = ReferFilter();
        m_billAmount = ReferFilter();
        m_billCode = ReferFilter();
        const QString partner1 = blank(txtDwCode1) ? QString() : lookup(PubSvc::Archive::Unit, boxText(txtDwCode1), PubSvc::kToCode);
        const QString partner2 = blank(txtDwCode2) ? QString() : lookup(PubSvc::Archive::Unit, boxText(txtDwCode2), PubSvc::kToCode);
        const auto code = [](PubSvc::Archive a, const QLineEdit* box) {
            return blank(box) ? QString() : lookup(a, boxText(box), PubSvc::kToCode);
        };
        // Everything after the date term, common to both conditions.
        ReferFilter rest;
        // An automatic run bounds the partner code from either end, and a blank end is open. A
        // manual run asks for exactly one partner, whose presence CmdOK has already demanded.
        if (IsAuto) {
            if (!blank(txtDwCode1)) rest.andAtLeast(QStringLiteral("cDwCode"), partner1);
            if (!blank(txtDwCode2)) rest.andAtMost(QStringLiteral("cDwCode"), partner2);
        } else if (!blank(txtDwCode1)) {
            rest.andEqual(QStringLiteral("cDwCode"), partner1);
        }
        if (!blank(txtDep1)) rest.andAtLeast(QStringLiteral("cDeptCode"), code(PubSvc::Archive::Department, txtDep1));
        if (!blank(txtDep2)) rest.andAtMost(QStringLiteral("cDeptCode"), code(PubSvc::Archive::Department, txtDep2));
        if (!blank(txtPsn1)) rest.andAtLeast(QStringLiteral("cPerson"), code(PubSvc::Archive::Person, txtPsn1));
        if (!blank(txtPsn2)) rest.andAtMost(QStringLiteral("cPerson"), code(PubSvc::Archive::Person, txtPsn2));
        // Part of the shared terms, so a currency chosen here restricts settlement documents and
        // bills alike. For differing currencies this row has to be the blank one, leaving the
        // bills to CboExchName2 below.
        if (CboExchName->currentIndex() >= 0 && !CboExchName->currentText().trimmed().isEmpty())
            rest.andEqual(QStringLiteral("cExch_Name"), CboExchName->currentText().trimmed());
        ReferFilter common;
        common.andAtMost(QStringLiteral("dVouchDate"), dateOf(boxText(txtDate))).andFilter(rest);
        // Built in either mode but used for the bills alone, and just when due dates are selected.
        // Settlement documents are bounded by the write-off date in both modes.
        ReferFilter due;
        due.andAtMost(QStringLiteral("cAccountPDate"), dateOf(boxText(txtEDate))).andFilter(rest);

        ReferFilter jsd = common;
        jsd.andFilter(sideCondition(0));
        ReferFilter dj = OptEdate->isChecked() ? due : common;
        dj.andFilter(sideCondition(1));
        if (!blank(txtCode1[2])) jsd.andAtLeast(QStringLiteral("cCCode"), boxText(txtCode1[2]));
        if (!blank(txtCode2[2])) jsd.andAtMost(QStringLiteral("cCCode"), boxText(txtCode2[2]));
        jsd.andEqual(QStringLiteral("cVouchType"), settleType());
        // The own kind meets normal bills, the opposite kind red ones.
        dj.andEqualOrNull(QStringLiteral("cSign"), CboType->currentIndex() == 0 ? QStringLiteral("Z") : QStringLiteral("F"));
        const QString type = QStringLiteral("cVouchType");
        // A name without a particular type restricts to the whole class. For 应收单 on AR that is
        // type LIKE "R%"; once a type is picked, the branch below uses its exact code instead.
        // With neither chosen no type term is added.
        if (CboVouchName->currentIndex() > 0 && CboVouchType->currentIndex() <= 0) {
            switch (CboVouchName->currentIndex()) {
            case 1:
                if (ap()) dj.andIn(type, invoiceTypes(true));
                else dj.andLike({type}, QStringLiteral("2%"));
                break;
            case 2: dj.andLike({type}, ap() ? QStringLiteral("P%") : QStringLiteral("R%")); break;
            case 3:
                dj.andEqual(type, CboVouchName->currentText() == QStringLiteral("付款单") ? QStringLiteral("49") : QStringLiteral("48"));
                break;
            case 4: dj.andEqual(type, QStringLiteral("60")); break;
            default: break;
            }
        } else if (CboVouchType->currentIndex() > 0) {
            dj.andEqual(type, GetCodePart(CboVouchType->currentText()));
        }
        if (!blank(txtSSCode)) jsd.andEqual(QStringLiteral("cSSCode"), code(PubSvc::Archive::SettleStyle, txtSSCode));
        // Ticked means no term at all, so prepayments and ordinary documents both come through;
        // unticked keeps the rows where bPrePay is 0.
        if (!ChkPrePay->isChecked()) jsd.andEqual(QStringLiteral("bPrePay"), 0);
        if (!blank(txtNote1)) jsd.andAtLeast(QStringLiteral("cNoteNo"), boxText(txtNote1));
        if (!blank(txtNote2)) jsd.andAtMost(QStringLiteral("cNoteNo"), boxText(txtNote2));
        if (!blank(txtBank)) jsd.andEqual(QStringLiteral("cBank"), boxText(txtBank));
        if (!blank(txtAccount)) jsd.andEqual(QStringLiteral("cBankAccount"), boxText(txtAccount));
        if (!blank(txtOrderNo1)) jsd.andEqual(QStringLiteral("cOrderNo"), boxText(txtOrderNo1));
        if (!blank(txtContractID1)) jsd.andEqual(QStringLiteral("cContractID"), boxText(txtContractID1));
        if (!blank(txtOrderNo2)) dj.andEqual(QStringLiteral("cOrderNo"), boxText(txtOrderNo2));
        if (!blank(txtContractID2)) dj.andEqual(QStringLiteral("cContractID"), boxText(txtContractID2));
        if (!bSameHx && CboExchName2->currentIndex() >= 0 && !CboExchName2->currentText().trimmed().isEmpty())
            dj.andEqual(QStringLiteral("cExch_Name"), CboExchName2->currentText().trimmed());
        m_jsd = jsd;
        m_dj = dj;
        return true;
    } catch (const std::exception& e) {
        // Reading the conditions failed: said, never passed over.
        ShowException(windowTitle(), e, mb::Critical);
        return false;
    }
}

// Packs the conditions for the automatic run. BuildConditions must have succeeded just before,
// since the filters are taken from the members as they stand.
AutoHxConditions FrmHxTJ::autoConditions() const
{
    AutoHxConditions c;
    c.settle = m_jsd;
    c.bills = m_dj;
    c.settleAmount = m_settleAmount;
    c.billAmount = m_billAmount;
    c.billCode = m_billCode;
    // join becomes true as soon as one of these boxes is filled. A single voucher date is enough,
    // while partner, department or amount bounds do not set it.
    for (const QLineEdit* box : {txtVouchDate1[0], txtVouchDate2[0], txtCode1[0], txtCode2[0], txtCode1[2], txtCode2[2],
                                 txtNote1, txtNote2, txtBank, txtAccount, txtContractID1, txtContractID2})
        c.join = c.join || !blank(box);
    c.settleType = settleType();
    c.hxDate = dateOf(boxText(txtDate));
    return c;
}

// Makes sure the write-off task is claimed before anything is built. A claim taken here stays in
// m_claim until it is handed to the verification window or the dialog closes, so confirming twice
// does not take it twice.
bool FrmHxTJ::claim()
{
    if (m_claim.held()) return true;
    const QString name = m_sysId + kClaimSuffix;
    // Held by this session already (the verification window took it):
    // kept, not given up and taken again.
    if (hasGlobals() && globals().gLogin) {
        Login& login = *globals().gLogin;
        // A test request that fails with ClaimHeld counts as success, but m_claim stays empty
        // then. handOver has to allow for that and passes a claim on to an open window just if it
        // holds one.
        if (!login.FunctionClaim(name, kClaimTest) && login.LastErrorNumber() == loginerr::ClaimHeld) {
            login.ClearError();
            return true;
        }
        // The test may have left an error behind; it is cleared so that it is not mistaken for one
        // of the real attempt that follows.
        login.ClearError();
    }
    m_claim = TaskClaim::take(name);
    return m_claim.held();
}

void FrmHxTJ::CmdOK()
{
    try {
        if (!CheckConditions()) return;
    } catch (const std::exception& e) {
        // The lookups of the checks failed: said, and nothing confirmed.
        ShowException(windowTitle(), e, mb::Critical);
        return;
    }
    // Asked for manual runs alone, because an automatic run without bounds covers all partners.
    if (!IsAuto && blank(txtDwCode1)) {
        refuse(txtDwCode1, partnerWord() + QStringLiteral("必须输入！"), mb::Information);
        return;
    }
    if (!claim()) return;
    // The automatic run processes events to draw its progress, and a second click delivered there
    // would start it again. The button is enabled again at the end, so the conditions can be
    // changed and confirmed once more.
    cmdOK->setEnabled(false);
    if (BuildConditions()) {
        if (IsAuto) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            AutoWriteOff();
            QApplication::restoreOverrideCursor();
        } else {
            Guarded(windowTitle(), [this] { handOver(); });
        }
    }
    cmdOK->setEnabled(true);
}

// Passes the conditions to the verification window, opening one if needed. m_ok is set and the
// dialog hidden, not closed, since closing would release the claim and the window is to be shown
// again for later filtering.
void FrmHxTJ::handOver()
{
    m_ok = true;
    hide();
    FrmHx* hx = openVerification();
    if (!hx) {
        WindowRequest r;
        r.name = QStringLiteral("FrmHx");
        // The claim moves with the request, so the new window owns it from the start and this
        // dialog has nothing left to release.
        r.claim = m_claim.handOver();
        OpenWindow(r);
        // Lets the pending events of the new window run before it is searched for. If it did not
        // open, the method ends here without keeping this dialog.
        QCoreApplication::processEvents();
        hx = openVerification();
        if (!hx) return;
    } else {
        hx->raise();
        hx->activateWindow();
        if (m_claim.held()) hx->adoptClaim(m_claim.handOver());
    }
    // Ties this dialog's life to the verification window before it is filled, and replaces a
    // conditions window kept from an earlier round.
    keepWith(*hx, this);
    hx->cDwCode = lookup(PubSvc::Archive::Unit, boxText(txtDwCode1), PubSvc::kToCode);
    hx->bSameHx = bSameHx;
    hx->CancelMode = CancelMode;
    hx->cRPFlag = settleType();
    hx->dHxDate = dateOf(boxText(txtDate));
    // Outside mode 0 both filters are passed and the partner action is hidden, the partner being
    // fixed by the conditions. In mode 0 just the bills are filtered and refreshed.
    if (CancelMode != 0) {
        for (QAction* a : hx->findChildren<QAction*>(QStringLiteral("CombDwAction"))) a->setVisible(false);
        hx->Filter(m_jsd, m_dj);
    } else {
        // The settlement document stays the card's.
        hx->SetFilter(2, m_dj);
        hx->DoRefresh2();
    }
}

// Runs the automatic write-off and reports it. An error and finished rows can come together, in
// which case the error is shown first and the report of the rows still follows.
void FrmHxTJ::AutoWriteOff()
{
    const AutoHxConditions c = autoConditions();
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    lblProgress->clear();
    lblProgress->show();
    QCoreApplication::processEvents();
    AutoHxResult result;
    try {
        // The namespace is written out because the member of the same name would otherwise be
        // found first.
        result = arap::AutoWriteOff(CurrentSession(), c, [this](int done, int total, const QString& label) {
            // At least 1, because a QProgressBar with the range 0 to 0 shows a busy animation in
            // place of a count.
            ProgressBar1->setRange(0, qMax(total, 1));
            ProgressBar1->setValue(done);
            lblProgress->setText(label);
            // Painted directly, since the call does not return to the event loop between partners
            // and a scheduled update would wait until the end.
            ProgressBar1->repaint();
            lblProgress->repaint();
        });
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
        // Error carries its own description, which is preferred to the plain what() text.
        if (const auto* err = dynamic_cast<const Error*>(&e)) result.error = err->description();
    }
    ProgressBar1->hide();
    lblProgress->hide();
    if (!result.error.isEmpty()) SysMsgBox(result.error, mb::Critical);
    if (result.rows.empty()) {
        // The message about finding nothing appears just when there was no error; it adds the
        // range searched, so the user can see which condition to relax.
        if (result.error.isEmpty()) SysMsgBox(kAutoHxNothing + u'\n' + lookedAt(), mb::Critical);
        return;
    }
    frmNoImport report(this);
    report.iType = 3;
    GridSheet& grid = report.ZORVGrid1();
    report.setWindowTitle(kAutoHxCaption);
    grid.setText(0, 2, QStringLiteral("核销金额"));
    for (const AutoHxRow& r : result.rows) grid.addItem(r.code + u'\t' + r.name + u'\t' + r.text);
    ShowModal(&report);
}

// Describes the conditions in words from the boxes as they now stand, after the checks have put
// codes and dates into them. Partner, currency and write-off date are always named, the other
// ranges when filled.
QString FrmHxTJ::lookedAt() const
{
    // An open end is spelled out: "001" with a blank end reads "001 至 最大", a blank start with
    // "009" reads "最小 至 009", and two blanks read 全部.
    const auto range = [](const QLineEdit* from, const QLineEdit* to) {
        const QString a = from->text().trimmed();
        const QString b = to->text().trimmed();
        if (a.isEmpty() && b.isEmpty()) return QStringLiteral("全部");
        return (a.isEmpty() ? QStringLiteral("最小") : a) + QStringLiteral(" 至 ") + (b.isEmpty() ? QStringLiteral("最大") : b);
    };
    QStringList parts{partnerWord() + u' ' + range(txtDwCode1, txtDwCode2),
                      QStringLiteral("币种 ") + CboExchName->currentText().trimmed()};
    if (!blank(txtDep1) || !blank(txtDep2)) parts << QStringLiteral("部门 ") + range(txtDep1, txtDep2);
    if (!blank(txtPsn1) || !blank(txtPsn2)) parts << QStringLiteral("业务员 ") + range(txtPsn1, txtPsn2);
    if (!blank(txtVouchDate1[0]) || !blank(txtVouchDate2[0]))
        parts << QStringLiteral("收付款单日期 ") + range(txtVouchDate1[0], txtVouchDate2[0]);
    if (!blank(txtVouchDate1[1]) || !blank(txtVouchDate2[1]))
        parts << QStringLiteral("单据日期 ") + range(txtVouchDate1[1], txtVouchDate2[1]);
    if (!blank(txtEDate)) parts << QStringLiteral("到期日期至 ") + boxText(txtEDate);
    parts << QStringLiteral("核销日期 ") + boxText(txtDate);
    return QStringLiteral("查找范围：") + parts.join(QStringLiteral("；")) +
           QStringLiteral("。\n范围内没有同时有未核销的收付款单和单据的") + partnerWord() +
           QStringLiteral("，请放宽条件后再试。");
}

// With a verification window open the dialog is just hidden, keeping its conditions for the next
// time. Otherwise it is closed, which goes through closeEvent and gives up the claim.
void FrmHxTJ::CmdCancel()
{
    m_ok = false;
    if (FrmHx* hx = openVerification()) {
        hx->raise();
        hx->activateWindow();
        hide();
        return;
    }
    close();
}

void FrmHxTJ::closeEvent(QCloseEvent* event)
{
    // Frees a claim taken by a confirmation that was not handed over, such as after an automatic
    // run. hide() does not come this way, so the hand-over is unaffected.
    m_claim.release();
    QDialog::closeEvent(event);
}

// Shows the conditions for an open verification window. Without members the kept dialog is used
// again with what was typed in it, and its basic values are refreshed from the window; with
// members a new dialog replaces the kept one.
int ShowHxConditions(FrmHx& hx, const QVariantMap& members)
{
    QPointer<FrmHxTJ>& kept = keptConditions();
    QVariantMap m = members;
    if (m.isEmpty()) {
        // "过滤": the verification window's own settlement document.
        const bool own = hx.cRPFlag == (globals().side() == Side::AP ? QLatin1String("49") : QLatin1String("48"));
        m = {{QStringLiteral("bSameHx"), hx.bSameHx},
             {QStringLiteral("IsAuto"), false},
             {QStringLiteral("CancelMode"), hx.CancelMode},
             {QStringLiteral("txtDwCode1"), hx.cDwCode},
             {QStringLiteral("CboType"), own ? 0 : 1},
             {QStringLiteral("CboExchName"), hx.bSameHx ? hx.cJSDExchName : QString()}};
    }
    FrmHxTJ* w = kept;
    if (!w || !members.isEmpty()) w = new FrmHxTJ(&hx);
    keepWith(hx, w);
    w->Preset(m);
    return ShowModal(w);
}

// Opens the conditions on their own, before any verification window is needed. Modes missing from
// the request default to CancelMode 1 and one shared currency.
int OpenHxConditions(const WindowRequest& r)
{
    QWidget* owner = nullptr;
    if (!CardOwner(r, owner)) {
        ReleaseWindowClaim(r.claim);
        return 0;
    }
    // The claim that came with the request is given back at once; the dialog takes its own in
    // claim() when the user confirms, so merely looking at the conditions holds nothing.
    ReleaseWindowClaim(r.claim);
    auto* w = new FrmHxTJ(owner);
    w->IsAuto = r.members.value(QStringLiteral("IsAuto")).toBool();
    w->CancelMode = r.members.value(QStringLiteral("CancelMode"), 1).toInt();
    w->bSameHx = r.members.value(QStringLiteral("bSameHx"), true).toBool();
    // Called after the three members are set, since it lays out the dialog by them.
    w->Start();
    // The dialog may be destroyed while it is shown, for instance together with its owner. The
    // QPointer turns null then, and the deletion below is skipped.
    QPointer<FrmHxTJ> p(w);
    const int result = ShowModal(w);
    // Handed over, it stays with the verification window for its "过滤".
    if (p && keptConditions() != p) delete p.data();
    return result;
}

}  // namespace arap
