/*
 * Collects filter criteria for receipts and payments in a dialog and turns them into one
 * ListCondition that serves two actions. The constructor builds and wires the boxes; Start must
 * run before the dialog is shown, since it fills the lists and the start values. Confirm and
 * BatchSign both pass through CheckInput and then BuildCondition; the first hands the condition to
 * the list window, the second counts the matches, asks, and runs the audit under a report window.
 * The module id taken in the constructor decides the side, and with it captions, reference lists
 * and claim names.
 */
#include "settlements/windows/frmCloseTJ.h"

#include "platform/docsvc/DocKinds.h"
#include "platform/db/Db.h"
#include "platform/docsvc/batch/BatchSign.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/workflow/ApprovalFlow.h"
#include "settlements/windows/frmClose.h"
#include "settlements/windows/frmReport.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

constexpr qint64 kHelpAr = 99350006;
constexpr qint64 kHelpAp = 99300006;
// Task numbers that are appended to the module id to name what is claimed: with module "AR" the
// list claims "AR22102" and the batch audit "AR22103". Receivables and payables therefore claim
// different names.
const QString kListClaim = QStringLiteral("22102");
const QString kBatchClaim = QStringLiteral("22103");
// Shown when a batch comes back not ok but without an error text, so that an empty reason is not
// printed in brackets.
const QString kNothingAudited = QStringLiteral("未发现符合审核条件的单据。");

// Returns null when the globals are not set up; Start tests for that and then leaves the lists
// with their blank entry.
std::shared_ptr<PubSvc> pubSvc() { return hasGlobals() ? globals().gPubSvc : nullptr; }

}  // namespace

frmCloseTJ::frmCloseTJ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCloseTJ"));
    setWindowTitle(QStringLiteral("收付款单过滤条件"));
    // Must be set before the rows and handlers below are made, because ap() and partnerWord() read
    // it while the constructor is still running. Without globals the dialog works as the
    // receivables side.
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");

    auto* head = new QFrame(this);
    auto* settle = new QFrame(this);
    auto* state = new QFrame(this);
    for (QFrame* f : {head, settle, state}) f->setFrameShape(QFrame::StyledPanel);
    txtDwCode1 = NewFilterBox("txtDwCode1", head);
    txtDwCode2 = NewFilterBox("txtDwCode2", head);
    cmdDw1 = NewReferButton("cmdDw1", head);
    cmdDw2 = NewReferButton("cmdDw2", head);
    txtVouchDate1 = NewFilterBox("txtVouchDate1", head);
    txtVouchDate2 = NewFilterBox("txtVouchDate2", head);
    cmdDate1 = NewReferButton("cmdDate1", head);
    cmdDate2 = NewReferButton("cmdDate2", head);
    txtVouchID1 = NewFilterBox("txtVouchID1", head);
    txtVouchID2 = NewFilterBox("txtVouchID2", head);
    CboExchName = NewFilterList("CboExchName", head);
    txtAmount_f1 = NewFilterBox("txtAmount_f1", head);
    txtAmount_f2 = NewFilterBox("txtAmount_f2", head);
    txtAmount1 = NewFilterBox("txtAmount1", head);
    txtAmount2 = NewFilterBox("txtAmount2", head);
    txtDep = NewFilterBox("txtDep", head);
    cmdDep = NewReferButton("cmdDep", head);
    txtPsn = NewFilterBox("txtPsn", head);
    cmdPsn = NewReferButton("cmdPsn", head);
    txtSettleStyle = NewFilterBox("txtSettleStyle", settle);
    cmdSettleStyle = NewReferButton("cmdSettleStyle", settle);
    txtNoteNo1 = NewFilterBox("txtNoteNo1", settle);
    txtNoteNo2 = NewFilterBox("txtNoteNo2", settle);
    txtCode = NewFilterBox("txtCode", settle);
    cmdCode = NewReferButton("cmdCode", settle);
    txtBankAccount = NewFilterBox("txtBankAccount", settle);
    txtOrderCode1 = NewFilterBox("txtOrderCode1", settle);
    txtOrderCode2 = NewFilterBox("txtOrderCode2", settle);
    txtContractType = NewFilterBox("txtContractType", settle);
    cmdContractType = NewReferButton("cmdContractType", settle);
    txtContractID1 = NewFilterBox("txtContractID1", settle);
    cmdContractID1 = NewReferButton("cmdContractID1", settle);
    txtContractID2 = NewFilterBox("txtContractID2", settle);
    cmdContractID2 = NewReferButton("cmdContractID2", settle);
    chkNoCheck = NewFilterCheck("chkNoCheck", "未审核", state);
    chkChecked = NewFilterCheck("chkChecked", "已审核", state);
    CboCheckMan = NewFilterList("CboCheckMan", state);
    chkReceive = NewFilterCheck("chkReceive", "收款单", state);
    chkPayment = NewFilterCheck("chkPayment", "付款单", state);
    cmdOK = new QPushButton(QStringLiteral("确认"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdSign = new QPushButton(QStringLiteral("批审"), this);
    cmdSign->setObjectName(QStringLiteral("cmdSign"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    // Rows of a caption, a box (and its button), "到" and the second box.
    const auto grid = [](QFrame* f) {
        // Columns 1 and 4 have equal stretch and share the spare width, so the boxes grow with the
        // window while captions and buttons keep their size.
        auto* g = new QGridLayout(f);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(4, 1);
        return g;
    };
    QGridLayout* g1 = grid(head);
    AddFilterRow(g1, partnerWord(), txtDwCode1, cmdDw1, txtDwCode2, cmdDw2);
    AddFilterRow(g1, QStringLiteral("单据日期"), txtVouchDate1, cmdDate1, txtVouchDate2, cmdDate2);
    AddFilterRow(g1, QStringLiteral("单据编号"), txtVouchID1, nullptr, txtVouchID2);
    AddFilterRow(g1, QStringLiteral("原币金额"), txtAmount_f1, nullptr, txtAmount_f2);
    AddFilterRow(g1, QStringLiteral("本币金额"), txtAmount1, nullptr, txtAmount2);
    AddFilterRow(g1, QStringLiteral("币种"), CboExchName, nullptr);
    // Department and person are two separate criteria on one row, not the two ends of a range, so
    // the row passes its own caption for the second box. The settlement style and account row
    // below does the same.
    AddFilterRow(g1, QStringLiteral("部门"), txtDep, cmdDep, txtPsn, cmdPsn, QStringLiteral("业务员"));
    QGridLayout* g2 = grid(settle);
    AddFilterRow(g2, QStringLiteral("结算方式"), txtSettleStyle, cmdSettleStyle, txtCode, cmdCode, QStringLiteral("结算科目"));
    AddFilterRow(g2, QStringLiteral("票据号"), txtNoteNo1, nullptr, txtNoteNo2);
    AddFilterRow(g2, QStringLiteral("银行账号"), txtBankAccount, nullptr);
    AddFilterRow(g2, QStringLiteral("订单号"), txtOrderCode1, nullptr, txtOrderCode2);
    AddFilterRow(g2, QStringLiteral("合同类型"), txtContractType, cmdContractType);
    AddFilterRow(g2, QStringLiteral("合同号"), txtContractID1, cmdContractID1, txtContractID2, cmdContractID2);
    auto* boxes = new QHBoxLayout(state);
    boxes->addWidget(chkNoCheck);
    boxes->addWidget(chkChecked);
    boxes->addWidget(CboCheckMan, 1);
    boxes->addSpacing(24);
    boxes->addWidget(chkReceive);
    boxes->addWidget(chkPayment);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSign);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(head);
    layout->addWidget(settle);
    layout->addWidget(state);
    layout->addLayout(buttons);

    // One audit state and one bill type always stay ticked; the auditor
    // only with 已审核.
    CoupleAuditBoxes(chkNoCheck, chkChecked, CboCheckMan);
    CoupleBoxes(chkReceive, chkPayment);

    // The kind and the side are worked out once and captured by value, since these locals are gone
    // by the time a button is clicked.
    const int partnerKind = ap() ? kReferVendors : kReferCustomers;
    connect(cmdDw1, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(txtDwCode1, partnerKind); });
    connect(cmdDw2, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(txtDwCode2, partnerKind); });
    connect(cmdDate1, &QToolButton::clicked, this, [this] { ReferDate(txtVouchDate1); });
    connect(cmdDate2, &QToolButton::clicked, this, [this] { ReferDate(txtVouchDate2); });
    connect(cmdDep, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtDep, kReferDepartments); });
    connect(cmdPsn, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtPsn, kReferPersons); });
    connect(cmdSettleStyle, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtSettleStyle, kReferSettleStyles); });
    connect(cmdCode, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtCode, kReferAccounts); });
    const Side side = sideOf(m_sysId);
    connect(cmdContractType, &QToolButton::clicked, this, [this, side] { ReferContractTypeBox(txtContractType, side); });
    // The contract pickers receive the contract type box itself rather than its text, so they can
    // look at what it holds at the moment of the click.
    connect(cmdContractID1, &QToolButton::clicked, this,
            [this, side] { ReferContractBox(txtContractID1, side, txtContractType); });
    connect(cmdContractID2, &QToolButton::clicked, this,
            [this, side] { ReferContractBox(txtContractID2, side, txtContractType); });
    // These are the boxes that have a picker button. The list has to match the pairs in
    // eventFilter: a box that is paired there but not listed here would send no key events to it,
    // and F2 would do nothing.
    for (QLineEdit* e : {txtDwCode1, txtDwCode2, txtVouchDate1, txtVouchDate2, txtDep, txtPsn, txtSettleStyle, txtCode,
                         txtContractType, txtContractID1, txtContractID2})
        e->installEventFilter(this);

    connect(cmdOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cmdSign, &QPushButton::clicked, this, [this] { BatchSign(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
}

frmCloseTJ::~frmCloseTJ() = default;

bool frmCloseTJ::ap() const { return sideOf(m_sysId) == Side::AP; }

QString frmCloseTJ::partnerWord() const { return ap() ? QStringLiteral("供应商") : QStringLiteral("客户"); }

// Prepares the dialog for its side and resets the criteria that have a default. The neutral title
// set in the constructor is replaced here by the one for receipts or payments.
void frmCloseTJ::Start()
{
    const bool payables = ap();
    setWindowTitle(payables ? QStringLiteral("付款单过滤条件") : QStringLiteral("收款单过滤条件"));
    setProperty("HelpContextID", payables ? kHelpAp : kHelpAr);
    setWindowIcon(ModuleIcon(m_sysId));
    QStringList currencies, operators;
    QDate firstDate;
    // The lookups fill locals and the result of Guarded is ignored, so a failure does not keep the
    // window from opening. If reading the operators fails, for example, the currencies already
    // read are still listed, while the operators and the first date stay empty.
    Guarded(QStringLiteral("收付款单过滤"), [&] {
        if (const std::shared_ptr<PubSvc> pub = pubSvc()) {
            currencies = pub->CurrencyNames();
            operators = pub->OperatorNames();
            if (hasGlobals() && globals().gSysInfo) firstDate = pub->PeriodFirstDate(globals().gSysInfo->LoginPeriod());
        }
    });
    // The blank entry sits at index 0 and stands for "no restriction"; BuildCondition relies on
    // this when it tests for an index above 0.
    FillWithBlank(CboExchName, currencies);
    FillWithBlank(CboCheckMan, operators);
    // The range starts on the first day of the login period and is open at the end. An invalid
    // date, left when the period could not be read, gives an empty lower bound as well.
    txtVouchDate1->setText(firstDate.isValid() ? firstDate.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    txtVouchDate2->clear();
    // The start state asks for unaudited documents of both bill types. The auditor list is
    // disabled explicitly, as an auditor makes sense only together with 已审核.
    chkChecked->setChecked(false);
    chkNoCheck->setChecked(true);
    CboCheckMan->setEnabled(false);
    chkReceive->setChecked(true);
    chkPayment->setChecked(true);
}

// F2 in a box acts as a click on the button paired with it. A handled key returns true and goes no
// further; other events take the normal dialog path.
bool frmCloseTJ::eventFilter(QObject* watched, QEvent* event)
{
    if (PressButtonOnF2(watched, event,
                        {{txtDwCode1, cmdDw1},
                         {txtDwCode2, cmdDw2},
                         {txtVouchDate1, cmdDate1},
                         {txtVouchDate2, cmdDate2},
                         {txtDep, cmdDep},
                         {txtPsn, cmdPsn},
                         {txtSettleStyle, cmdSettleStyle},
                         {txtCode, cmdCode},
                         {txtContractType, cmdContractType},
                         {txtContractID1, cmdContractID1},
                         {txtContractID2, cmdContractID2}}))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Checks the boxes from top to bottom and stops at the first one that fails, so later boxes are
// not looked at until that one is corrected. Document, note, order and contract numbers and the
// bank account have no check here and go into the condition as typed, apart from trimming. Both
// Confirm and BatchSign call this before they build a condition.
bool frmCloseTJ::CheckInput()
{
    const QString partner = partnerWord() + QStringLiteral("非法！");
    return CheckArchiveBox(txtDwCode1, PubSvc::Archive::Unit, partner)
           && CheckArchiveBox(txtDwCode2, PubSvc::Archive::Unit, partner) && CheckDateBox(txtVouchDate1)
           && CheckDateBox(txtVouchDate2) && CheckAmountBox(txtAmount_f1) && CheckAmountBox(txtAmount_f2)
           && CheckAmountBox(txtAmount1) && CheckAmountBox(txtAmount2)
           && CheckArchiveBox(txtDep, PubSvc::Archive::Department, QStringLiteral("部门非法！"))
           && CheckArchiveBox(txtPsn, PubSvc::Archive::Person, QStringLiteral("业务员非法！"))
           && CheckArchiveBox(txtSettleStyle, PubSvc::Archive::SettleStyle, QStringLiteral("结算方式非法！"))
           && CheckAccountBox(txtCode, QStringLiteral("科目非法！"))
           && CheckArchiveBox(txtContractType, PubSvc::Archive::ContractType, QStringLiteral("合同类型非法！"));
}

// Translates the current state of the boxes into the query condition without changing the dialog.
// Text is trimmed first, so a box holding just spaces counts as empty.
ListCondition frmCloseTJ::BuildCondition() const
{
    const auto text = [](const QLineEdit* e) { return e->text().trimmed(); };
    // Leaves the name out of the condition when the box is empty, so that no value is added that
    // would ask for an empty code.
    const auto optional = [&text](ListCondition& c, const QString& name, const QLineEdit* e) {
        if (!text(e).isEmpty()) c.addValue(name, text(e));
    };
    ListCondition c;
    c.setAttribute(QStringLiteral("type"), QStringLiteral("1")).setAttribute(QStringLiteral("bReport"), QStringLiteral("TRUE"));
    c.addRange(QStringLiteral("cDwCode"), text(txtDwCode1), text(txtDwCode2));
    optional(c, QStringLiteral("cDeptCode"), txtDep);
    optional(c, QStringLiteral("cPerson"), txtPsn);
    c.addRange(QStringLiteral("cVouchID"), text(txtVouchID1), text(txtVouchID2));
    c.addRange(QStringLiteral("dVouchDate"), text(txtVouchDate1), text(txtVouchDate2));
    // Index 0 is the blank entry and -1 means nothing is selected; neither adds a currency. The
    // auditor below is handled the same way.
    if (CboExchName->currentIndex() > 0) c.addValue(QStringLiteral("cExch_Name"), CboExchName->currentText());
    optional(c, QStringLiteral("cSSCode"), txtSettleStyle);
    optional(c, QStringLiteral("cCode"), txtCode);
    c.addRange(QStringLiteral("cNoteNo"), text(txtNoteNo1), text(txtNoteNo2));
    optional(c, QStringLiteral("cBankAccount"), txtBankAccount);
    // Amounts go through ConditionAmount instead of the plain trim, unlike the other ranges, so
    // the condition does not take them straight from the typed text.
    c.addRange(QStringLiteral("iAmount_f"), ConditionAmount(txtAmount_f1->text()), ConditionAmount(txtAmount_f2->text()));
    c.addRange(QStringLiteral("iAmount"), ConditionAmount(txtAmount1->text()), ConditionAmount(txtAmount2->text()));
    // Both audit flags are written whatever their state, so the receiver sees the pair: the start
    // values give bChecked false and bNoChecked true.
    c.addFlag(QStringLiteral("bChecked"), chkChecked->isChecked());
    c.addFlag(QStringLiteral("bNoChecked"), chkNoCheck->isChecked());
    if (CboCheckMan->currentIndex() > 0) c.addValue(QStringLiteral("cCheckMan"), CboCheckMan->currentText());
    // A bill type is added when exactly one box is ticked. Receipts alone give the AR type and
    // payments alone the AP type, whichever module is running; with both ticked the values are
    // equal and no type restricts the query.
    if (chkReceive->isChecked() != chkPayment->isChecked())
        c.addValue(QStringLiteral("cVouchType"), ownReceiptType(chkReceive->isChecked() ? Side::AR : Side::AP));
    c.addRange(QStringLiteral("cOrderNo"), text(txtOrderCode1), text(txtOrderCode2));
    optional(c, QStringLiteral("cContractType"), txtContractType);
    c.addRange(QStringLiteral("cContractID"), text(txtContractID1), text(txtContractID2));
    return c;
}

// Hands the condition on as XML under the list claim. Nothing is handed over when a box fails its
// check, and the dialog stays open for correction.
void frmCloseTJ::Confirm()
{
    if (!CheckInput()) return;
    HandToList(this, m_sysId + kListClaim, QStringLiteral("frmClose"), BuildCondition().toXml(), listOpener);
}

// Audits the documents that match the criteria in one go. The order matters: the approval flow can
// rule the batch out, then the input is checked, the claim taken and the user asked, and only then
// does the write start.
void frmCloseTJ::BatchSign()
{
    // Payments under an approval flow are audited one by one, in the list
    // or on the card.
    if (ap()) {
        bool flow = false;
        // If the question about the flow cannot be answered, the batch stops here; going on would
        // treat an unknown answer as "no flow".
        if (!Guarded(QStringLiteral("收付款单批审"), [&] {
                clsJorbExamine approval;
                approval.init(CurrentSession());
                flow = approval.NeedEAFControl(kPaymentBillKind, QString());
            }))
            return;
        if (flow) {
            SysMsgBox(QStringLiteral("如果您使用过审批流程，请进入审核列表或单据卡片中进行审核。"), mb::Information);
            return;
        }
    }
    if (!CheckInput()) return;
    // Taken after the input check, so a mistyped box does not claim the task, and before counting,
    // so the claim covers the question as well as the audit.
    TaskClaim claim = TaskClaim::take(m_sysId + kBatchClaim);
    if (!claim.held()) return;
    // Built once so that the count and the audit use the same criteria. The batch receives the
    // condition, not the counted documents, so the number in the question is a forecast and the
    // report gives the result.
    const ListCondition condition = BuildCondition();
    if (!ConfirmBatchAudit([&](const Session& s) { return CountBatchSign_CloseBill(s, condition.toXml()); })) return;

    // Capturing by reference works because ShowBatchReport calls the lambda before it returns,
    // while these locals still exist.
    ShowBatchReport(this, m_report, [&](frmReport& report) {
        const BatchAnswer answer = RunBatchAudit([&](const Session& s) { return BatchSign_CloseBill(s, condition.toXml()); });
        // Released as soon as the batch is over, because the report then stays open until the user
        // closes it and the claim should not last that long.
        claim.release();
        if (answer.ok) {
            report.getCloseList(answer.rowset);
            // The detail button starts hidden and appears here, once there are rows to show. After
            // a failure it stays hidden and the message takes the place of the count.
            report.cmdDetail->setVisible(true);
        } else {
            report.lblMsg->setText(answer.error.isEmpty() ? kNothingAudited
                                                          : QStringLiteral("审核未成功,原因为[") + answer.error + QStringLiteral("]"));
        }
    });
}

void frmCloseTJ::CancelClick() { reject(); }

void RegisterReceiptListWindows(WindowRegistry& registry)
{
    RegisterReceiptListWindow(registry);
    // A new dialog is made for each request, so criteria from an earlier use are not carried over.
    // Start runs between construction and display, and the dialog is destroyed after the modal
    // call returns.
    registry.add(QStringLiteral("frmCloseTJ"), [](const WindowRequest& r) {
        Q_UNUSED(r);
        auto w = std::make_unique<frmCloseTJ>(nullptr);
        w->Start();
        return ShowModal(w.get());
    });
}

}  // namespace arap
