/*
 * Shows the options of the receivables or payables side on three tabs, lets them be unlocked for
 * editing and saves them as one XML text. The constructor builds the controls; Start() must follow
 * to settle the side, fill the lists and show the stored values, still locked. Edit() unlocks them
 * once it holds the claim on the task, and Save() gathers the form, has it checked and turned into
 * XML, stores it and closes. done() releases both claims on accept and cancel alike. While
 * m_loading is set, the handlers of the controls ignore changes made by code.
 */
#include "settings/windows/frmAccParaSet.h"

#include "platform/host/FormProxy.h"
#include "platform/suite/FieldHelper.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Startup.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace arap {

namespace {

const QString kNotSaved = QStringLiteral("参数保存未成功。");

// Returns the widget under its own type, so a control can be created, named and assigned in one
// expression.
template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QComboBox* combo(QWidget* parent, const char* name)
{
    auto* c = named(new QComboBox(parent), name);
    c->setMinimumWidth(200);
    return c;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QCheckBox(caption, parent), name);
}

void fill(QComboBox* box, const QStringList& entries)
{
    box->clear();
    box->addItems(entries);
}

// A position past the end falls back to the first entry: 5 in a list of three selects 0. In an
// empty list nothing is selected.
void choose(QComboBox* box, int position) { box->setCurrentIndex(position < box->count() ? position : 0); }

}  // namespace

frmAccParaSet::frmAccParaSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAccParaSet"));
    setWindowTitle(QStringLiteral("账套参数设置"));
    build();
}

frmAccParaSet::~frmAccParaSet() = default;

// Creates the controls and wires them, with the captions of the receivables side; Start() puts in
// the payables wording where it differs. No option is read here, so the dialog is not ready to
// show until Start() has run.
void frmAccParaSet::build()
{
    SSTab1 = named(new QTabWidget(this), "SSTab1");

    // 常规
    auto* page1 = new QWidget;
    Frame1 = named(new QGroupBox(page1), "Frame1");
    auto* g1 = new QGridLayout(Frame1);
    int row = 0;
    const auto labelled = [](QGridLayout* grid, int r, QLabel* label, QWidget* field) {
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r, 1);
    };
    Label1 = named(new QLabel(QStringLiteral("应收款核销方式"), Frame1), "Label1");
    cboApHXStyle = combo(Frame1, "cboApHXStyle");
    labelled(g1, row++, Label1, cboApHXStyle);
    cboRegDateRefer = combo(Frame1, "cboRegDateRefer");
    labelled(g1, row++, named(new QLabel(QStringLiteral("单据审核日期依据"), Frame1), "Label2"), cboRegDateRefer);
    cboExchStyle = combo(Frame1, "cboExchStyle");
    labelled(g1, row++, named(new QLabel(QStringLiteral("汇兑损益方式"), Frame1), "Label3"), cboExchStyle);
    Label5 = named(new QLabel(QStringLiteral("坏账处理方式"), Frame1), "Label5");
    cboBadAccStyle = combo(Frame1, "cboBadAccStyle");
    labelled(g1, row++, Label5, cboBadAccStyle);
    Label8 = named(new QLabel(QStringLiteral("代垫费用类型"), Frame1), "Label8");
    cboExpenseType = combo(Frame1, "cboExpenseType");
    labelled(g1, row++, Label8, cboExpenseType);

    Label13 = named(new QLabel(QStringLiteral("应收账款核算模型"), Frame1), "Label13");
    // Radio buttons exclude each other among those with the same parent, so this pair gets a
    // widget of its own.
    auto* model = new QWidget(Frame1);
    auto* modelRow = new QHBoxLayout(model);
    modelRow->setContentsMargins(0, 0, 0, 0);
    optDetail = named(new QRadioButton(QStringLiteral("详细核算"), model), "optDetail");
    optSimple = named(new QRadioButton(QStringLiteral("简单核算"), model), "optSimple");
    modelRow->addWidget(optDetail);
    modelRow->addWidget(optSimple);
    modelRow->addStretch();
    labelled(g1, row++, Label13, model);

    chkDispCurAgio = check(Frame1, "chkDispCurAgio", QStringLiteral("自动计算现金折扣"));
    g1->addWidget(chkDispCurAgio, row++, 0, 1, 2);
    auto* remote = new QWidget(Frame1);
    auto* remoteRow = new QHBoxLayout(remote);
    remoteRow->setContentsMargins(0, 0, 0, 0);
    chkIsRemote = check(remote, "chkIsRemote", QStringLiteral("是否远程使用"));
    txtRemoteID = named(new QLineEdit(remote), "txtRemoteID");
    txtRemoteID->setMaxLength(2);
    txtRemoteID->setFixedWidth(48);
    // Up to two digits, and an empty field is accepted as well.
    txtRemoteID->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), txtRemoteID));
    remoteRow->addWidget(chkIsRemote);
    remoteRow->addWidget(new QLabel(QStringLiteral("远程标志号"), remote));
    remoteRow->addWidget(txtRemoteID);
    remoteRow->addStretch();
    g1->addWidget(remote, row++, 0, 1, 2);
    chkCheckRegister = check(Frame1, "chkCheckRegister", QStringLiteral("登记支票"));
    g1->addWidget(chkCheckRegister, row++, 0, 1, 2);

    fraTax = named(new QGroupBox(Frame1), "fraTax");
    auto* tax = new QGridLayout(fraTax);
    chkCtrlTax = check(fraTax, "chkCtrlTax", QStringLiteral("改变税额是否反算税率"));
    lblSingle = named(new QLabel(QStringLiteral("单笔容差"), fraTax), "lblSingle");
    lblTotal = named(new QLabel(QStringLiteral("整单容差"), fraTax), "lblTotal");
    txtSingle = named(new QLineEdit(fraTax), "txtSingle");
    txtTotal = named(new QLineEdit(fraTax), "txtTotal");
    for (QLineEdit* e : {txtSingle, txtTotal}) {
        e->setFixedWidth(90);
        e->setAlignment(Qt::AlignRight);
        // Accepts up to six digits and, after a point, up to four more: 123456.1234 and .5 fit,
        // 1234567 does not. An empty field is allowed.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}(\\.\\d{0,4})?")), e));
    }
    tax->addWidget(chkCtrlTax, 0, 0, 1, 4);
    tax->addWidget(lblSingle, 1, 0);
    tax->addWidget(txtSingle, 1, 1);
    tax->addWidget(lblTotal, 1, 2);
    tax->addWidget(txtTotal, 1, 3);
    tax->setColumnStretch(4, 1);
    g1->addWidget(fraTax, row++, 0, 1, 2);
    // After the last increment row names the first unused row; giving it the stretch keeps the
    // fields together at the top. The other two tabs do the same.
    g1->setRowStretch(row, 1);
    g1->setColumnStretch(2, 1);
    auto* l1 = new QVBoxLayout(page1);
    l1->addWidget(Frame1);

    // 凭证
    auto* page2 = new QWidget;
    Frame3 = named(new QGroupBox(page2), "Frame3");
    auto* g3 = new QGridLayout(Frame3);
    row = 0;
    cboCtlKMRefer = combo(Frame3, "cboCtlKMRefer");
    labelled(g3, row++, named(new QLabel(QStringLiteral("受控科目依据"), Frame3), "Label6"), cboCtlKMRefer);
    Label7 = named(new QLabel(QStringLiteral("销售科目依据"), Frame3), "Label7");
    cboSaPuKMRefer = combo(Frame3, "cboSaPuKMRefer");
    labelled(g3, row++, Label7, cboSaPuKMRefer);
    cboMakeShtFs = combo(Frame3, "cboMakeShtFs");
    labelled(g3, row++, named(new QLabel(QStringLiteral("非控科目制单方式"), Frame3), "Label9"), cboMakeShtFs);
    cboCtlMakeShtFs = combo(Frame3, "cboCtlMakeShtFs");
    labelled(g3, row++, named(new QLabel(QStringLiteral("受控科目制单方式"), Frame3), "Label10"), cboCtlMakeShtFs);
    chkAllZDMonthEnd = check(Frame3, "chkAllZDMonthEnd", QStringLiteral("月结前全部生成凭证"));
    chkUniteDiffDirection = check(Frame3, "chkUniteDiffDirection", QStringLiteral("方向相反的分录合并"));
    chkHXNeedZd = check(Frame3, "chkHXNeedZd", QStringLiteral("核销是否生成凭证"));
    chkYscysNeedZd = check(Frame3, "chkYscysNeedZd", QStringLiteral("预收冲应收是否生成凭证"));
    chkRedStrikeNeedZd = check(Frame3, "chkRedStrikeNeedZd", QStringLiteral("红票对冲是否生成凭证"));
    // The order in this list is the order on the tab, since each box takes the next row.
    for (QCheckBox* c : {chkAllZDMonthEnd, chkUniteDiffDirection, chkHXNeedZd, chkYscysNeedZd, chkRedStrikeNeedZd})
        g3->addWidget(c, row++, 0, 1, 2);
    g3->setRowStretch(row, 1);
    g3->setColumnStretch(2, 1);
    auto* l3 = new QVBoxLayout(page2);
    l3->addWidget(Frame3);

    // 权限与预警
    auto* page3 = new QWidget;
    Frame2 = named(new QGroupBox(page3), "Frame2");
    auto* g2 = new QGridLayout(Frame2);
    row = 0;
    chkCustAuthCtrl = check(Frame2, "chkCustAuthCtrl", QStringLiteral("是否启用客户权限"));
    chkDeptAuthCtrl = check(Frame2, "chkDeptAuthCtrl", QStringLiteral("是否启用部门权限"));
    chkDispInfoONBill = check(Frame2, "chkDispInfoONBill", QStringLiteral("录入发票显示提示信息"));
    chkCreditCtrl = check(Frame2, "chkCreditCtrl", QStringLiteral("信用额度控制"));
    for (QCheckBox* c : {chkCustAuthCtrl, chkDeptAuthCtrl, chkDispInfoONBill, chkCreditCtrl})
        g2->addWidget(c, row++, 0, 1, 3);

    auto* alert = named(new QGroupBox(QStringLiteral("单据报警"), Frame2), "fraAlert");
    auto* ga = new QGridLayout(alert);
    chkAlertType = check(alert, "chkAlertType", QStringLiteral("单据到期前报警"));
    // Both alert choices share the group box as parent, so they exclude each other without
    // touching the model choice on the first tab.
    optXYBJ = named(new QRadioButton(QStringLiteral("信用方式"), alert), "optXYBJ");
    optZKBJ = named(new QRadioButton(QStringLiteral("折扣方式"), alert), "optZKBJ");
    txtAlertDays = named(new QLineEdit(alert), "txtAlertDays");
    txtAlertDays->setFixedWidth(60);
    txtAlertDays->setAlignment(Qt::AlignRight);
    // Three digits at most, which matches the range 0 to 999 of the spin box beside it.
    txtAlertDays->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), txtAlertDays));
    UpDown1 = named(new QSpinBox(alert), "UpDown1");
    UpDown1->setRange(0, 999);
    // So narrow that little more than the arrows shows: the number itself is typed and read in
    // txtAlertDays, and the spin box only steps it.
    UpDown1->setFixedWidth(20);
    UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    ga->addWidget(chkAlertType, 0, 0, 1, 4);
    ga->addWidget(optXYBJ, 1, 0);
    ga->addWidget(optZKBJ, 1, 1);
    ga->addWidget(new QLabel(QStringLiteral("提前天数"), alert), 2, 0);
    auto* days = new QHBoxLayout;
    days->setSpacing(0);
    days->addWidget(txtAlertDays);
    days->addWidget(UpDown1);
    days->addStretch();
    ga->addLayout(days, 2, 1, 1, 3);
    g2->addWidget(alert, row++, 0, 1, 3);

    auto* credit = named(new QGroupBox(QStringLiteral("信用额度报警"), Frame2), "fraCredit");
    auto* gc = new QGridLayout(credit);
    chkCreditAlertRefer = check(credit, "chkCreditAlertRefer", QStringLiteral("信用额度报警"));
    chkZeroCredit = check(credit, "chkZeroCredit", QStringLiteral("包括信用额度为零的单位"));
    txtCreditRate = named(new QLineEdit(credit), "txtCreditRate");
    txtCreditRate->setFixedWidth(60);
    txtCreditRate->setAlignment(Qt::AlignRight);
    txtCreditRate->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}(\\.\\d{0,4})?")), txtCreditRate));
    gc->addWidget(chkCreditAlertRefer, 0, 0, 1, 3);
    gc->addWidget(chkZeroCredit, 1, 0, 1, 3);
    gc->addWidget(new QLabel(QStringLiteral("信用比率"), credit), 2, 0);
    gc->addWidget(txtCreditRate, 2, 1);
    gc->addWidget(new QLabel(QStringLiteral("%"), credit), 2, 2);
    gc->setColumnStretch(3, 1);
    g2->addWidget(credit, row++, 0, 1, 3);
    g2->setRowStretch(row, 1);
    auto* l2 = new QVBoxLayout(page3);
    l2->addWidget(Frame2);

    SSTab1->addTab(page1, QStringLiteral("常规"));
    SSTab1->addTab(page2, QStringLiteral("凭证"));
    SSTab1->addTab(page3, QStringLiteral("权限与预警"));

    cmdEdit = named(new QPushButton(QStringLiteral("编辑"), this), "cmdEdit");
    cmdOK = named(new QPushButton(QStringLiteral("确定"), this), "cmdOK");
    cmdCancel = named(new QPushButton(QStringLiteral("取消"), this), "cmdCancel");
    cmdHelp = named(new QPushButton(QStringLiteral("帮助"), this), "cmdHelp");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdEdit, cmdOK, cmdCancel, cmdHelp}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field
        // would then press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);
    resize(560, 520);

    // Unticking empties and locks the number. Ticking again brings back the number Start() read
    // from the stored options, not one typed in the meantime.
    connect(chkIsRemote, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading) return;
        txtRemoteID->setEnabled(on);
        txtRemoteID->setText(on ? m_storedRemoteId : QString());
    });
    // The tolerance fields depend on this box, so each toggle by the user sets their state anew.
    connect(chkCtrlTax, &QCheckBox::toggled, this, [this] {
        if (!m_loading) followTaxBox();
    });
    // Stepping down to 0 empties the field, while any other value is written as digits, so 1 gives
    // "1" and 0 gives no text.
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_loading) txtAlertDays->setText(v == 0 ? QString() : QString::number(v));
    });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { Edit(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { Save(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { Help(); });
}

// Goes by m_sysId, which Start() sets, so the answer counts only from then on.
bool frmAccParaSet::ap() const { return sideOf(m_sysId) == Side::AP; }

// Takes over the claim that came with the window request; done() releases it. The claim for
// editing is a separate one, taken in Edit().
void frmAccParaSet::adoptClaim(const QString& claim) { m_claim = TaskClaim::adopt(claim); }

void frmAccParaSet::Start()
{
    Globals& g = globals();
    m_sysId = g.sysId;
    const bool payables = ap();
    // Kept as a property because Help() reads it from there, for the button and for F1.
    setProperty("HelpContextID", payables ? kHelpAp : kHelpAr);
    setWindowIcon(ModuleIcon(m_sysId));
    cmdOK->setEnabled(false);
    // Locking the frames instead of the single controls leaves the tabs free to be looked through.
    // A control disabled on its own account, such as a tolerance field, also stays disabled when
    // Edit() opens its frame.
    for (QGroupBox* f : {Frame1, Frame3, Frame2}) f->setEnabled(false);
    SSTab1->setCurrentIndex(0);

    if (payables) {
        Label1->setText(QStringLiteral("应付款核销方式"));
        Label13->setText(QStringLiteral("应付账款核算模型"));
        Label7->setText(QStringLiteral("采购科目依据"));
        chkYscysNeedZd->setText(QStringLiteral("预付冲应付是否生成凭证"));
        chkCustAuthCtrl->setText(QStringLiteral("是否启用供应商权限"));
        // Hidden controls are still filled by showOptions() and read by formValues(), so their
        // values remain part of the form on payables.
        for (QWidget* w : std::initializer_list<QWidget*>{Label5, cboBadAccStyle, Label8, cboExpenseType,
                                                          chkDispInfoONBill, chkCreditCtrl})
            w->hide();
        chkCtrlTax->setText(QStringLiteral("修改税额时是否改变税率"));
        lblSingle->setText(QStringLiteral("单行容差"));
        lblTotal->setText(QStringLiteral("合计容差"));
    }

    const FieldHelper helper;
    const std::pair<QComboBox*, int> lists[] = {{cboApHXStyle, 0}, {cboRegDateRefer, 6}, {cboExchStyle, 5},
                                                {cboBadAccStyle, 7}, {cboCtlMakeShtFs, 4}, {cboMakeShtFs, 3},
                                                {cboCtlKMRefer, 1},  {cboSaPuKMRefer, 2}};
    // Has to come before showOptions(): most of these options are kept as positions, and choose()
    // falls back to the first entry when the position is not in the list.
    for (const auto& [box, kind] : lists) fill(box, helper.OptionList(kind, m_sysId));

    const std::shared_ptr<SysInfo> info = sessionSysInfo(g);
    // Without system information the dialog shows no stored values, and Save() refuses for the
    // same reason.
    if (!info) return;
    Guarded(QStringLiteral("账套参数设置"), [&] {
        // The expense type is looked up by its name, so the names must be in the box before
        // showOptions() searches it.
        if (!payables && g.gPubSvc) fill(cboExpenseType, ExpenseTypeNames(*g.gPubSvc));
        showOptions(OptionFormOf(*info, g.gPubSvc.get()));
    });
    // Kept for the remote box, whose handler restores this number when it is ticked again.
    m_storedRemoteId = info->RemoteID();
    // A valid start date of the purchase or sales system locks the tax settings for as long as the
    // dialog is open.
    m_taxLocked = info->StartDate(payables ? QStringLiteral("PU") : QStringLiteral("SA")).isValid();
    // Called here because showOptions() silences the toggle handler, and because m_taxLocked is
    // known only now.
    followTaxBox();
}

void frmAccParaSet::showOptions(const OptionForm& f)
{
    // Without this the handlers would overwrite what is being shown: ticking the remote box would
    // put in m_storedRemoteId, which Start() has not set yet, and setting the spin box from 5 to 0
    // would empty a stored "0" in the days field.
    m_loading = true;
    choose(cboApHXStyle, f.hxStyle);
    choose(cboCtlKMRefer, f.ctlKmRefer);
    choose(cboSaPuKMRefer, f.saPuKmRefer);
    choose(cboMakeShtFs, f.makeShtFs);
    choose(cboCtlMakeShtFs, f.ctlMakeShtFs);
    choose(cboExchStyle, f.exchStyle);
    choose(cboRegDateRefer, f.regDateRefer);
    choose(cboBadAccStyle, f.badAccStyle);
    // A name not in the list gives -1 and leaves the box without a selection; unlike choose(),
    // there is no fallback to the first entry.
    cboExpenseType->setCurrentIndex(cboExpenseType->findText(f.expenseTypeName));
    (f.simpleModel ? optSimple : optDetail)->setChecked(true);
    chkDispCurAgio->setChecked(f.dispCurAgio);
    chkIsRemote->setChecked(f.isRemote);
    txtRemoteID->setText(f.remoteId);
    txtRemoteID->setEnabled(f.isRemote);
    chkAllZDMonthEnd->setChecked(f.allZdMonthEnd);
    chkUniteDiffDirection->setChecked(f.uniteDiffDirection);
    chkHXNeedZd->setChecked(f.hxNeedZd);
    chkYscysNeedZd->setChecked(f.yscysNeedZd);
    chkRedStrikeNeedZd->setChecked(f.redStrikeNeedZd);
    chkCustAuthCtrl->setChecked(f.partnerAuth);
    chkDeptAuthCtrl->setChecked(f.deptAuth);
    chkDispInfoONBill->setChecked(f.dispInfoOnBill);
    chkCreditCtrl->setChecked(f.creditCtrl);
    chkAlertType->setChecked(f.alertOn);
    (f.alertByDiscount ? optZKBJ : optXYBJ)->setChecked(true);
    txtAlertDays->setText(f.alertDays);
    // An empty text or one that is not a number converts to 0, and the spin box keeps the value
    // within its range.
    UpDown1->setValue(f.alertDays.toInt());
    chkCreditAlertRefer->setChecked(f.creditAlertOn);
    chkZeroCredit->setChecked(f.zeroCredit);
    txtCreditRate->setText(f.creditRate);
    chkCheckRegister->setChecked(f.checkRegister);
    chkCtrlTax->setChecked(f.ctrlTax);
    txtSingle->setText(f.singleTax);
    txtTotal->setText(f.totalTax);
    m_loading = false;
}

// The tolerances count only while a changed tax amount keeps the rate; with
// the sales (purchase) system in use the box and both fields stay locked.
void frmAccParaSet::followTaxBox()
{
    chkCtrlTax->setEnabled(!m_taxLocked);
    const bool tolerances = !m_taxLocked && !chkCtrlTax->isChecked();
    txtSingle->setEnabled(tolerances);
    txtTotal->setEnabled(tolerances);
}

// The counterpart of showOptions(): an option added to one must be added to the other, or it is
// shown and not saved, or saved without having been shown. Locked and hidden controls are read
// too, and a box without a selection gives position -1. The texts are passed on as typed; they are
// checked when the XML is built.
OptionForm frmAccParaSet::formValues() const
{
    OptionForm f;
    f.hxStyle = cboApHXStyle->currentIndex();
    f.ctlKmRefer = cboCtlKMRefer->currentIndex();
    f.saPuKmRefer = cboSaPuKMRefer->currentIndex();
    f.makeShtFs = cboMakeShtFs->currentIndex();
    f.ctlMakeShtFs = cboCtlMakeShtFs->currentIndex();
    f.exchStyle = cboExchStyle->currentIndex();
    f.regDateRefer = cboRegDateRefer->currentIndex();
    f.badAccStyle = cboBadAccStyle->currentIndex();
    f.expenseTypeName = cboExpenseType->currentText();
    f.simpleModel = optSimple->isChecked();
    f.dispCurAgio = chkDispCurAgio->isChecked();
    f.isRemote = chkIsRemote->isChecked();
    f.remoteId = txtRemoteID->text();
    f.allZdMonthEnd = chkAllZDMonthEnd->isChecked();
    f.uniteDiffDirection = chkUniteDiffDirection->isChecked();
    f.hxNeedZd = chkHXNeedZd->isChecked();
    f.yscysNeedZd = chkYscysNeedZd->isChecked();
    f.redStrikeNeedZd = chkRedStrikeNeedZd->isChecked();
    f.partnerAuth = chkCustAuthCtrl->isChecked();
    f.deptAuth = chkDeptAuthCtrl->isChecked();
    f.dispInfoOnBill = chkDispInfoONBill->isChecked();
    f.creditCtrl = chkCreditCtrl->isChecked();
    f.alertOn = chkAlertType->isChecked();
    f.alertByDiscount = optZKBJ->isChecked();
    f.alertDays = txtAlertDays->text();
    f.creditAlertOn = chkCreditAlertRefer->isChecked();
    f.zeroCredit = chkZeroCredit->isChecked();
    f.creditRate = txtCreditRate->text();
    f.checkRegister = chkCheckRegister->isChecked();
    f.ctrlTax = chkCtrlTax->isChecked();
    f.singleTax = txtSingle->text();
    f.totalTax = txtTotal->text();
    return f;
}

bool frmAccParaSet::Edit()
{
    // A claim already held is kept, so calling this again does not ask for a second one.
    if (!m_editClaim.held()) {
        m_editClaim = TaskClaim::take(m_sysId + QStringLiteral("0808B"));
        // Without the claim everything stays locked and the edit button remains, so it can be
        // tried again.
        if (!m_editClaim.held()) return false;
    }
    // There is no way back to the locked view; editing ends when the dialog closes.
    cmdEdit->hide();
    for (QGroupBox* f : {Frame1, Frame3, Frame2}) f->setEnabled(true);
    cmdOK->setEnabled(true);
    return true;
}

// Returns true only when the options are stored and the dialog is closed. Each earlier exit leaves
// it open with the entries as they are, so they can be corrected and saved again.
bool frmAccParaSet::Save()
{
    Globals& g = globals();
    const std::shared_ptr<SysInfo> info = sessionSysInfo(g);
    // The OK button is enabled only by Edit(), so its state also tells whether editing was
    // unlocked; a call from code is turned away just like a click.
    if (!info || !cmdOK->isEnabled()) return false;
    OptionForm f = formValues();
    QString why;
    QString xml;
    bool modelChanged = false;
    const Session s = CurrentSession();
    // An exception while building ends the save here. A refusal is a different case: it comes back
    // as an empty XML text with the reason in why.
    if (!Guarded(QStringLiteral("参数保存"), [&] { xml = BuildOptionXml(s, f, why, modelChanged); })) return false;
    // Shows the remote number as it stands in f after the build, on a refusal too, so the field
    // matches the values that were checked.
    txtRemoteID->setText(f.remoteId);
    if (xml.isEmpty()) {
        // The edit claim stays: the dialog stays editable until it closes.
        SysMsgBox(why, mb::Information);
        return false;
    }
    // The edit claim is not released on this path, so the user can try again without unlocking
    // anew.
    if (!SaveOptionXml(s, xml)) {
        SysMsgBox(kNotSaved, mb::Information);
        return false;
    }
    // Released as soon as the options are stored; accept() leads to done(), which releases it once
    // more, so release() has to bear a second call.
    m_editClaim.release();
    // The menu is loaded again only when the build reported a changed model, and only if there is
    // a main window.
    if (modelChanged)
        if (frmMain* main = MainForm()) main->ReloadMenu();
    if (g.gLogin) g.gLogin->SetDataRightSwitches(info->DataRightSwitchText());
    accept();
    return true;
}

void frmAccParaSet::Help() { ShowHelp(this, property("HelpContextID").toLongLong()); }

void frmAccParaSet::keyPressEvent(QKeyEvent* event)
{
    // Only F1 without a modifier is taken as help. Other keys go on to QDialog, which among other
    // things closes the dialog on Escape.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        Help();
        return;
    }
    QDialog::keyPressEvent(event);
}

// accept() and reject() both end here, so a cancelled edit gives its claims back as well. They are
// released before QDialog::done() ends the modal run.
void frmAccParaSet::done(int r)
{
    m_editClaim.release();
    m_claim.release();
    QDialog::done(r);
}

void RegisterOptionsWindow(WindowRegistry& registry)
{
    // Each request gets a fresh dialog that lives on the stack until ShowModal returns, so nothing
    // carries over from one opening to the next.
    registry.add(QStringLiteral("frmAccParaSet"), [](const WindowRequest& r) {
        Globals& g = globals();
        // Without a frame proxy the dialog simply opens without an owner.
        QWidget* owner = g.gFrmProxy ? g.gFrmProxy->frameWindow() : nullptr;
        frmAccParaSet w(owner);
        // The claim is adopted before anything is loaded, so the dialog already holds it when
        // done() comes to release it.
        w.adoptClaim(r.claim);
        w.Start();
        return ShowModal(&w);
    });
}

}  // namespace arap
