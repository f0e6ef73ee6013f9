/*
 * Runs the modal dialog that collects the filter and the master-data ticks for an outgoing
 * transfer, then opens and fills the list window. The constructor builds and wires the widgets;
 * Form_Load has to follow, as it supplies the side's captions, the list entries and the default
 * ticks. Confirming goes through CheckInput, BuildCondition and BuildChoice before the dialog
 * closes, and SendQuery's result then goes to the list window. m_confirmed and m_ended settle who
 * gives up the new mail and keep this dialog from doing so twice.
 */
#include "remote/windows/frmRemoteTJ.h"

#include "platform/db/Error.h"
#include "platform/mail/MailComponent.h"
#include "platform/suite/PubSvc.h"
#include "platform/text/AmountText.h"
#include "platform/text/DateText.h"
#include "remote/windows/frmRmtLst.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

const QString kTitle = QStringLiteral("远程传输条件");
const QString kLoading = QStringLiteral("正在装入单据信息，请稍侯...");
// Both texts are entries of cboVouchType and are compared again in BuildCondition, so list and
// test have to share them.
const QString kReceipt = QStringLiteral("收款单");
const QString kPayment = QStringLiteral("付款单");

// The program's own errors carry a QString description; for others the bytes of what() are read in
// the system's local encoding.
QString errorText(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Error*>(&e)) return own->description();
    return QString::fromLocal8Bit(e.what());
}

}  // namespace

// Builds the widgets with neutral or AR texts. What depends on the side or on the database waits
// for Form_Load.
frmRemoteTJ::frmRemoteTJ(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmRemoteTJ"));
    setWindowTitle(kTitle);
    setModal(true);
    // Without globals the dialog works as AR. The side is fixed here for the life of the dialog,
    // and ap() derives from it.
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");

    auto* fields = new QGroupBox(this);
    txtDwCode = NewFilterBox("txtDwCode", fields);
    cmdDw = NewReferButton("cmdDw", fields);
    cboVouchType = NewFilterList("cboVouchType", fields);
    txtVouchID1 = NewFilterBox("txtVouchID1", fields);
    txtVouchID2 = NewFilterBox("txtVouchID2", fields);
    txtVouchDate1 = NewFilterBox("txtVouchDate1", fields);
    txtVouchDate2 = NewFilterBox("txtVouchDate2", fields);
    cmdVDate1 = NewReferButton("cmdVDate1", fields);
    cmdVDate2 = NewReferButton("cmdVDate2", fields);
    txtJE1 = NewFilterBox("txtJE1", fields);
    txtJE2 = NewFilterBox("txtJE2", fields);
    txtYE1 = NewFilterBox("txtYE1", fields);
    txtYE2 = NewFilterBox("txtYE2", fields);
    txtDep = NewFilterBox("txtDep", fields);
    cmdDep = NewReferButton("cmdDep", fields);
    txtPsn = NewFilterBox("txtPsn", fields);
    cmdPsn = NewReferButton("cmdPsn", fields);
    txtSSCode = NewFilterBox("txtSSCode", fields);
    cmdSSCode = NewReferButton("cmdSSCode", fields);
    cboExchName = NewFilterList("cboExchName", fields);
    cboZDR = NewFilterList("cboZDR", fields);
    cboHXR = NewFilterList("cboHXR", fields);
    cboSHR = NewFilterList("cboSHR", fields);

    auto* grid = new QGridLayout(fields);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    AddFilterRow(grid, QStringLiteral("客    户"), txtDwCode, cmdDw);
    // The label is fetched from column 0 of the last grid row, so this must come directly after
    // the partner's row and before the next AddFilterRow. Form_Load rewrites its text for the
    // side.
    lblDw = qobject_cast<QLabel*>(grid->itemAtPosition(grid->rowCount() - 1, 0)->widget());
    lblDw->setObjectName(QStringLiteral("lblDw"));
    AddFilterRow(grid, QStringLiteral("单据类型"), cboVouchType, nullptr);
    AddFilterRow(grid, QStringLiteral("单据编号"), txtVouchID1, nullptr, txtVouchID2);
    AddFilterRow(grid, QStringLiteral("单据日期"), txtVouchDate1, cmdVDate1, txtVouchDate2, cmdVDate2);
    AddFilterRow(grid, QStringLiteral("金    额"), txtJE1, nullptr, txtJE2);
    AddFilterRow(grid, QStringLiteral("余    额"), txtYE1, nullptr, txtYE2);
    AddFilterRow(grid, QStringLiteral("部    门"), txtDep, cmdDep);
    AddFilterRow(grid, QStringLiteral("业 务 员"), txtPsn, cmdPsn);
    AddFilterRow(grid, QStringLiteral("结算方式"), txtSSCode, cmdSSCode);
    AddFilterRow(grid, QStringLiteral("币    种"), cboExchName, nullptr);
    AddFilterRow(grid, QStringLiteral("制 单 人"), cboZDR, nullptr);
    AddFilterRow(grid, QStringLiteral("核 销 人"), cboHXR, nullptr);
    AddFilterRow(grid, QStringLiteral("审 核 人"), cboSHR, nullptr);

    auto* states = new QGroupBox(this);
    ChkNoCheck = NewFilterCheck("ChkNoCheck", "未审核", states);
    ChkChecked = NewFilterCheck("ChkChecked", "已审核", states);
    chkNoCancel = NewFilterCheck("chkNoCancel", "未核销", states);
    chkCanceled = NewFilterCheck("chkCanceled", "已核销", states);
    chkNoSend = NewFilterCheck("chkNoSend", "未发送", states);
    chkSended = NewFilterCheck("chkSended", "已发送", states);
    auto* stateGrid = new QGridLayout(states);
    stateGrid->addWidget(ChkNoCheck, 0, 0);
    stateGrid->addWidget(ChkChecked, 0, 1);
    stateGrid->addWidget(chkNoCancel, 1, 0);
    stateGrid->addWidget(chkCanceled, 1, 1);
    stateGrid->addWidget(chkNoSend, 2, 0);
    stateGrid->addWidget(chkSended, 2, 1);
    // Every mask stays 1, 2 or 3: clearing a box ticks its partner.
    CoupleBoxes(ChkNoCheck, ChkChecked);
    CoupleBoxes(chkNoCancel, chkCanceled);
    CoupleBoxes(chkNoSend, chkSended);

    auto* master = new QGroupBox(QStringLiteral("传输档案"), this);
    // The rows are added in Form_Load and read by position in BuildChoice.
    List1 = new QListWidget(master);
    List1->setObjectName(QStringLiteral("List1"));
    cmdAll = new QPushButton(QStringLiteral("全选"), master);
    cmdAll->setObjectName(QStringLiteral("cmdAll"));
    cmdNone = new QPushButton(QStringLiteral("全消"), master);
    cmdNone->setObjectName(QStringLiteral("cmdNone"));
    auto* masterLayout = new QVBoxLayout(master);
    masterLayout->addWidget(List1, 1);
    auto* masterButtons = new QHBoxLayout;
    masterButtons->addWidget(cmdAll);
    masterButtons->addWidget(cmdNone);
    masterLayout->addLayout(masterButtons);

    cmdOK = new QPushButton(QStringLiteral("确 认"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // As the default button it is pressed by Enter from within the fields.
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取 消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* right = new QVBoxLayout;
    right->addWidget(states);
    right->addWidget(master, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(fields, 1);
    body->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    // The dialog takes the size its layout asks for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The side is asked at the click, so one handler serves suppliers and customers.
    connect(cmdDw, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtDwCode, ap() ? kReferVendors : kReferCustomers); });
    connect(cmdDep, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtDep, kReferDepartments); });
    connect(cmdPsn, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtPsn, kReferPersons); });
    connect(cmdSSCode, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtSSCode, kReferSettleStyles); });
    connect(cmdVDate1, &QToolButton::clicked, this, [this] { ReferDate(txtVouchDate1); });
    connect(cmdVDate2, &QToolButton::clicked, this, [this] { ReferDate(txtVouchDate2); });
    // These boxes have a refer button beside them. The list must match the pairs in eventFilter: a
    // box missing here never sends its F2 there.
    for (QLineEdit* e : {txtDwCode, txtVouchDate1, txtVouchDate2, txtDep, txtPsn, txtSSCode}) e->installEventFilter(this);
    connect(cmdAll, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < List1->count(); ++i) List1->item(i)->setCheckState(Qt::Checked);
    });
    connect(cmdNone, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < List1->count(); ++i) List1->item(i)->setCheckState(Qt::Unchecked);
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

frmRemoteTJ::~frmRemoteTJ() = default;

// Null before the first confirmation and again once the list window has been destroyed, because
// m_list is a QPointer.
frmRmtLst* frmRemoteTJ::listWindow() const { return m_list.data(); }

bool frmRemoteTJ::ap() const { return sideOf(m_sysId) == Side::AP; }

// Call this after the constructor and before the dialog is shown. Until then List1 is empty and
// BuildChoice finds nothing ticked.
void frmRemoteTJ::Form_Load()
{
    const bool payables = ap();
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", payables ? 35012001 : 34012001);
    if (lblDw) lblDw->setText(payables ? QStringLiteral("供 应 商") : QStringLiteral("客    户"));

    List1->clear();
    // The order is a contract with BuildChoice, which reads by row number: row 6, the item
    // catalogue, becomes bItem. A row put in the middle would shift the meaning of those after it.
    // Rows 0 and 1 depend on the side.
    const QStringList rows = {payables ? QStringLiteral("供应商档案") : QStringLiteral("客户档案"),
                              payables ? QStringLiteral("供应商分类") : QStringLiteral("客户分类"),
                              QStringLiteral("部门档案"),
                              QStringLiteral("职员档案"),
                              QStringLiteral("科目目录"),
                              QStringLiteral("结算方式"),
                              QStringLiteral("项目目录"),
                              QStringLiteral("币种目录"),
                              QStringLiteral("地区分类")};
    for (const QString& text : rows) {
        auto* item = new QListWidgetItem(text, List1);
        // The flag lets the user toggle the box; Qt draws it only once a check state has been set,
        // hence the next line.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    QStringList currencies, operators;
    // Without globals or a PubSvc both lists stay empty, and the combo boxes are still filled from
    // them below.
    Guarded(kTitle, [&] {
        if (const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr) {
            currencies = pub->CurrencyNames();
            operators = pub->OperatorNames();
        }
    });
    for (QComboBox* c : {cboZDR, cboHXR, cboSHR}) FillWithBlank(c, operators);
    FillWithBlank(cboExchName, currencies);
    cboVouchType->clear();
    // After the blank entry comes the side's own type: payment for AP, receipt for AR.
    cboVouchType->addItems({QString(), payables ? kPayment : kReceipt, payables ? kReceipt : kPayment});
    // With no selection currentText() is empty, just as for the blank entry, and BuildCondition
    // sets no type filter in either case.
    cboVouchType->setCurrentIndex(-1);

    // Each pair starts with mask 1: not audited, not verified, not sent. The box to keep is ticked
    // before its partner is cleared, so the coupling never finds both empty.
    ChkNoCheck->setChecked(true);
    ChkChecked->setChecked(false);
    chkNoCancel->setChecked(true);
    chkCanceled->setChecked(false);
    chkNoSend->setChecked(true);
    chkSended->setChecked(false);

    // Centred on the screen.
    adjustSize();
    // adjustSize() has to come first, as rect() must have its final size. On a free area of 1920
    // by 1040 a dialog of 600 by 400 moves to (959 - 299, 519 - 199) = (660, 320). Without a
    // primary screen the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Returning true swallows the key once the button beside the box has been pressed; other events
// take the normal road.
bool frmRemoteTJ::eventFilter(QObject* watched, QEvent* event)
{
    if (PressButtonOnF2(watched, event,
                        {{txtDwCode, cmdDw},
                         {txtVouchDate1, cmdVDate1},
                         {txtVouchDate2, cmdVDate2},
                         {txtDep, cmdDep},
                         {txtPsn, cmdPsn},
                         {txtSSCode, cmdSSCode}}))
        return true;
    return QDialog::eventFilter(watched, event);
}

// The && chain stops at the first failure, so later fields are not checked and one message appears
// at a time. BuildCondition parses dates and amounts without reporting errors and relies on this
// check having passed. The bill numbers and the combo boxes are not checked here.
bool frmRemoteTJ::CheckInput()
{
    const QString partner = (ap() ? QStringLiteral("供应商") : QStringLiteral("客户")) + QStringLiteral("非法！");
    return CheckArchiveBox(txtDwCode, PubSvc::Archive::Unit, partner) && CheckDateBox(txtVouchDate1)
           && CheckDateBox(txtVouchDate2) && CheckAmountBox(txtJE1) && CheckAmountBox(txtJE2) && CheckAmountBox(txtYE1)
           && CheckAmountBox(txtYE2) && CheckArchiveBox(txtDep, PubSvc::Archive::Department, QStringLiteral("部门非法！"))
           && CheckArchiveBox(txtSSCode, PubSvc::Archive::SettleStyle, QStringLiteral("结算方式非法！"))
           && CheckArchiveBox(txtPsn, PubSvc::Archive::Person, QStringLiteral("业务员非法！"));
}

SendCondition frmRemoteTJ::BuildCondition() const
{
    // An empty box gives no bound, which differs from a typed 0: that becomes a bound of zero.
    const auto amount = [](const QLineEdit* e) -> std::optional<Money> {
        if (e->text().trimmed().isEmpty()) return std::nullopt;
        return readAmount(e->text().trimmed());
    };
    // No optional is needed here, as SendQuery leaves out a date that is not valid.
    const auto date = [](const QLineEdit* e) { return readDate(e->text().trimmed()); };
    SendCondition c;
    // The code follows the text and not the side: a receipt is "48" for AR and AP alike.
    if (!cboVouchType->currentText().isEmpty())
        c.vouchType = cboVouchType->currentText() == kReceipt ? QStringLiteral("48") : QStringLiteral("49");
    // Left untrimmed on purpose of the query's own rule: SendQuery trims to detect blanks and
    // compares the text as typed.
    c.vouchId1 = txtVouchID1->text();
    c.vouchId2 = txtVouchID2->text();
    // Index 0 is the blank entry and -1 no selection; neither filters by currency.
    if (cboExchName->currentIndex() > 0) c.currency = cboExchName->currentText();
    c.amount1 = amount(txtJE1);
    c.amount2 = amount(txtJE2);
    c.open1 = amount(txtYE1);
    c.open2 = amount(txtYE2);
    c.date1 = date(txtVouchDate1);
    c.date2 = date(txtVouchDate2);
    c.partner = txtDwCode->text().trimmed();
    c.department = txtDep->text().trimmed();
    c.settleStyle = txtSSCode->text().trimmed();
    c.person = txtPsn->text().trimmed();
    c.enteredBy = cboZDR->currentText();
    c.verifiedBy = cboHXR->currentText();
    c.auditedBy = cboSHR->currentText();
    // The first box counts 1 and the second 2: the first alone gives 1, both give 3, which
    // SendQuery reads as no restriction.
    const auto mask = [](const QCheckBox* first, const QCheckBox* second) {
        return (first->isChecked() ? 1 : 0) + (second->isChecked() ? 2 : 0);
    };
    // The first box of each pair must be the state that SendQuery numbers 1: no auditor, no
    // verifier, bSend 0.
    c.auditMask = mask(ChkNoCheck, ChkChecked);
    c.verifyMask = mask(chkNoCancel, chkCanceled);
    c.sendMask = mask(chkNoSend, chkSended);
    return c;
}

SendChoice frmRemoteTJ::BuildChoice() const
{
    // The count is tested first because item(row) is null beyond the end of the list.
    const auto ticked = [this](int row) { return List1->count() > row && List1->item(row)->checkState() == Qt::Checked; };
    SendChoice c;
    // Rows 0 and 1 go to the side's own pair; the other pair stays false.
    (ap() ? c.bVendor : c.bCustomer) = ticked(0);
    (ap() ? c.bVendorClass : c.bCustomerClass) = ticked(1);
    c.bDepartment = ticked(2);
    c.bPerson = ticked(3);
    c.bCode = ticked(4);
    c.bSettleStyle = ticked(5);
    c.bItem = ticked(6);
    c.bForeigncurrency = ticked(7);
    c.bDistrictClass = ticked(8);
    return c;
}

// Replaces the rows of the list window with the result of the condition. A failure is passed on to
// cmdOK_Click, which reports it and closes the list.
void frmRemoteTJ::fillList(frmRmtLst& list, const SendCondition& condition)
{
    // One row is the heading; bills of an earlier fill are dropped even if the query then fails.
    list.ZORVGrid1().setRows(1);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list.statusLabel()->setText(kLoading);
    // Lets the waiting text be painted before the query blocks the thread.
    QCoreApplication::processEvents();
    try {
        const SendList bills = SendQuery(CurrentSession(), condition);
        list.FillSend(bills);
    } catch (...) {
        // Override cursors are stacked, so the one set above must be taken off on this road too
        // before the error travels on.
        list.statusLabel()->clear();
        QApplication::restoreOverrideCursor();
        throw;
    }
    list.statusLabel()->clear();
    QApplication::restoreOverrideCursor();
}

// Works in a fixed order: check, copy the fields, close the dialog, open the list window, fill it.
// A failed check leaves the dialog open with the mail untouched.
void frmRemoteTJ::cmdOK_Click()
{
    if (!CheckInput()) return;
    const SendCondition condition = BuildCondition();
    const SendChoice choice = BuildChoice();
    // Set before the dialog closes: from here on a reject() must not end the mail, since the steps
    // below answer for it.
    m_confirmed = true;
    // This hides the dialog but does not leave the function; the rest works with the copies taken
    // above and with cDBName and farMail.
    accept();
    // Stays null if opening throws and becomes null if the window is destroyed meanwhile, so the
    // handler below can tell which road to take.
    QPointer<frmRmtLst> list;
    try {
        list = OpenRemoteSendList(cDBName, choice, farMail);
        m_list = list;
        fillList(*list, condition);
    } catch (const std::exception& e) {
        // The name is the one the list window claims for an export, for example "AR" + "010301".
        clsTask().TaskEnd(m_sysId + QStringLiteral("010301"));
        PlainMsgBox(errorText(e), kTitle, mb::Critical);
        // The list window's own close gives the mail up; without it, this window does.
        if (list) {
            // With bOk false the list's QueryUnload exports nothing and ends the mail as
            // abandoned.
            list->bOk = false;
            list->close();
        } else {
            endMail();
        }
    }
}

// Gives the mail up at most once, whichever road leads here. Errors are swallowed so that the
// dialog can still close.
void frmRemoteTJ::endMail()
{
    if (m_ended) return;
    // Set before the call, so that an EndNewMail that throws is not tried again.
    m_ended = true;
    try {
        if (farMail) farMail->EndNewMail(true);
    } catch (...) {
    }
}

void frmRemoteTJ::reject()
{
    // "取 消", Esc and the close box abandon the new mail.
    if (!m_confirmed) endMail();
    QDialog::reject();
}

void RegisterRemoteSendWindow(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmRemoteTJ"), [](const WindowRequest& r) {
        // The unique_ptr deletes the dialog when the modal call has returned; Qt then takes it off
        // its parent's child list, so it is not deleted twice.
        auto w = std::make_unique<frmRemoteTJ>(MainForm());
        w->cDBName = r.members.value(QStringLiteral("cDBName")).toString();
        // Without a main window farMail stays null, and endMail then has nobody to tell.
        if (frmMain* main = MainForm()) w->farMail = main->farMail;
        w->Form_Load();
        return ShowModal(w.get());
    });
}

}  // namespace arap
