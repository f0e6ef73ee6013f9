/*
 * Collects the criteria for contract settlements, checks them and turns them into the condition
 * XML that the list queries with. The constructor builds and wires the boxes, and Start fills the
 * choices and starting values. Confirm then runs CheckInput, renews the claim, hides the dialog
 * and passes the result of BuildCondition to listOpener, or to OpenBalanceList when none is set.
 * One dialog is shared through g_filter: it survives a confirmation with its entries, while the
 * cancel button or UnloadBalanceFilter drops it and the next BalanceFilter() starts afresh.
 */
#include "settlements/windows/frmBalanceQuery.h"

#include "platform/contract/CRef.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "settlements/windows/frmBalanceList.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/clsTask.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

constexpr qint64 kHelpAr = 98350004;
constexpr qint64 kHelpAp = 98300003;
const QString kListClaim = QStringLiteral("21102");

// Makes a widget owned by its parent and gives it the name of its member, so that it can be found
// by object name.
template <class W>
W* named(const char* name, QWidget* parent)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// The code part of a list entry: the text before the first blank.
QString codePart(const QString& entry) { return entry.trimmed().section(QLatin1Char(' '), 0, 0); }

// The filter kept loaded between its showings, and the list it opened.
QPointer<frmBalanceQuery> g_filter;

}  // namespace

frmBalanceQuery::frmBalanceQuery(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBalanceQuery"));
    setWindowTitle(QStringLiteral("合同结算单过滤条件"));
    // The side is read once and holds for the life of the dialog: the partner label, the partner
    // reference, the help number and the claim prefix all follow from it. Without globals it is
    // "AR".
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");

    auto* frame1 = new QGroupBox(this);
    auto* frame2 = new QGroupBox(this);
    txtDwCode1 = named<QLineEdit>("txtDwCode1", frame1);
    txtDwCode2 = named<QLineEdit>("txtDwCode2", frame1);
    cmdDw1 = NewReferButton("cmdDw1", frame1);
    cmdDw2 = NewReferButton("cmdDw2", frame1);
    CboDirection = named<QComboBox>("CboDirection", frame1);
    txtBalanceDate1 = named<QLineEdit>("txtBalanceDate1", frame1);
    txtBalanceDate2 = named<QLineEdit>("txtBalanceDate2", frame1);
    cmdDate1 = NewReferButton("cmdDate1", frame1);
    cmdDate2 = NewReferButton("cmdDate2", frame1);
    txtBalanceID1 = named<QLineEdit>("txtBalanceID1", frame1);
    txtBalanceID2 = named<QLineEdit>("txtBalanceID2", frame1);
    CboExchName = named<QComboBox>("CboExchName", frame1);
    txtAmount_f1 = named<QLineEdit>("txtAmount_f1", frame1);
    txtAmount_f2 = named<QLineEdit>("txtAmount_f2", frame1);
    txtAmount1 = named<QLineEdit>("txtAmount1", frame1);
    txtAmount2 = named<QLineEdit>("txtAmount2", frame1);
    txtDep = named<QLineEdit>("txtDep", frame1);
    cmdDep = NewReferButton("cmdDep", frame1);
    txtPsn = named<QLineEdit>("txtPsn", frame1);
    cmdPsn = NewReferButton("cmdPsn", frame1);
    cboOperator = named<QComboBox>("cboOperator", frame1);
    cboContractType = named<QComboBox>("cboContractType", frame1);
    txtContractID1 = named<QLineEdit>("txtContractID1", frame1);
    txtContractID2 = named<QLineEdit>("txtContractID2", frame1);
    cmdContractID1 = NewReferButton("cmdContractID1", frame1);
    cmdContractID2 = NewReferButton("cmdContractID2", frame1);
    chkNoCheck = named<QCheckBox>("chkNoCheck", frame2);
    chkNoCheck->setText(QStringLiteral("未审核"));
    chkChecked = named<QCheckBox>("chkChecked", frame2);
    chkChecked->setText(QStringLiteral("已审核"));
    CboCheckMan = named<QComboBox>("CboCheckMan", frame2);
    cmdOK = named<QPushButton>("cmdOK", this);
    cmdOK->setText(QStringLiteral("确认"));
    cmdOK->setDefault(true);
    cmdCancel = named<QPushButton>("cmdCancel", this);
    cmdCancel->setText(QStringLiteral("取消"));

    auto* grid = new QGridLayout(frame1);
    int row = 0;
    // Lays out a from-to row: label in column 0, box in 1, its button in 2, "到" in 3, second box
    // in 4 and its button in 5. The row counter is captured by reference, so the order of the
    // calls below is the order on screen.
    const auto pair = [&](const QString& text, QWidget* a, QWidget* aButton, QWidget* b, QWidget* bButton) {
        grid->addWidget(new QLabel(text, frame1), row, 0);
        grid->addWidget(a, row, 1);
        if (aButton) grid->addWidget(aButton, row, 2);
        grid->addWidget(new QLabel(b ? QStringLiteral("到") : QString(), frame1), row, 3);
        if (b) grid->addWidget(b, row, 4);
        if (bButton) grid->addWidget(bButton, row, 5);
        ++row;
    };
    // Uses the same six columns for two unrelated criteria, with the second label in column 3
    // where a range has "到".
    const auto two = [&](const QString& t1, QWidget* a, QWidget* aButton, const QString& t2, QWidget* b, QWidget* bButton) {
        grid->addWidget(new QLabel(t1, frame1), row, 0);
        grid->addWidget(a, row, 1);
        if (aButton) grid->addWidget(aButton, row, 2);
        grid->addWidget(new QLabel(t2, frame1), row, 3);
        grid->addWidget(b, row, 4);
        if (bButton) grid->addWidget(bButton, row, 5);
        ++row;
    };
    pair(ap() ? QStringLiteral("供应商") : QStringLiteral("客户"), txtDwCode1, cmdDw1, txtDwCode2, cmdDw2);
    two(QStringLiteral("方向"), CboDirection, nullptr, QStringLiteral("币种"), CboExchName, nullptr);
    pair(QStringLiteral("单据日期"), txtBalanceDate1, cmdDate1, txtBalanceDate2, cmdDate2);
    pair(QStringLiteral("单据编号"), txtBalanceID1, nullptr, txtBalanceID2, nullptr);
    pair(QStringLiteral("原币金额"), txtAmount_f1, nullptr, txtAmount_f2, nullptr);
    pair(QStringLiteral("本币金额"), txtAmount1, nullptr, txtAmount2, nullptr);
    two(QStringLiteral("部门"), txtDep, cmdDep, QStringLiteral("业务员"), txtPsn, cmdPsn);
    two(QStringLiteral("制单人"), cboOperator, nullptr, QStringLiteral("合同类型"), cboContractType, nullptr);
    pair(QStringLiteral("合同编号"), txtContractID1, cmdContractID1, txtContractID2, cmdContractID2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    auto* audit = new QHBoxLayout(frame2);
    audit->addWidget(chkNoCheck);
    audit->addWidget(chkChecked);
    audit->addWidget(CboCheckMan, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame1);
    layout->addWidget(frame2);
    layout->addLayout(buttons);

    // One box always ticked; the auditor only with "已审核".
    connect(chkChecked, &QCheckBox::toggled, this, [this](bool on) {
        // Unticking "已审核" ticks "未审核", and the handler below does the reverse, so the user cannot
        // leave both empty. The two do not call each other endlessly, because setChecked emits
        // toggled just when the state changes.
        CboCheckMan->setEnabled(on);
        if (!on) {
            chkNoCheck->setChecked(true);
            // Going back to the first entry makes BuildCondition leave the auditor out, since it
            // adds one for an index above 0. An unfilled box has no entry 0 and gets -1.
            CboCheckMan->setCurrentIndex(CboCheckMan->count() > 0 ? 0 : -1);
        }
    });
    connect(chkNoCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) chkChecked->setChecked(true);
    });

    const int partnerKind = ap() ? kReferVendors : kReferCustomers;
    connect(cmdDw1, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(txtDwCode1, partnerKind); });
    connect(cmdDw2, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(txtDwCode2, partnerKind); });
    connect(cmdDate1, &QToolButton::clicked, this, [this] { ReferDate(txtBalanceDate1); });
    connect(cmdDate2, &QToolButton::clicked, this, [this] { ReferDate(txtBalanceDate2); });
    connect(cmdDep, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtDep, kReferDepartments); });
    connect(cmdPsn, &QToolButton::clicked, this, [this] { ReferArchiveBox(txtPsn, kReferPersons); });
    connect(cmdContractID1, &QToolButton::clicked, this, [this] { ReferContract(txtContractID1); });
    connect(cmdContractID2, &QToolButton::clicked, this, [this] { ReferContract(txtContractID2); });
    // These are the boxes that have a reference button. A box added here also needs its pair in
    // eventFilter, or F2 finds no button for it.
    for (QLineEdit* e : {txtDwCode1, txtDwCode2, txtBalanceDate1, txtBalanceDate2, txtDep, txtPsn, txtContractID1, txtContractID2})
        e->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
}

frmBalanceQuery::~frmBalanceQuery() = default;

bool frmBalanceQuery::ap() const { return sideOf(m_sysId) == Side::AP; }

void frmBalanceQuery::Start()
{
    setProperty("HelpContextID", ap() ? kHelpAp : kHelpAr);
    setWindowIcon(ModuleIcon(m_sysId));
    CboDirection->clear();
    // BuildCondition reads the direction by position, so the order matters: 0 is no choice, 1 is
    // "正向" and 2 is "负向". The clear() before it keeps a repeated Start from doubling the entries.
    CboDirection->addItems({QString(), QStringLiteral("正向"), QStringLiteral("负向")});
    CboDirection->setCurrentIndex(0);
    QStringList currencies, operators, types;
    QDate firstDate;
    Guarded(QStringLiteral("合同结算单过滤"), [&] {
        // Without globals or gPubSvc the lists stay empty and firstDate stays invalid. The fills
        // below still run, and the start date is then left blank.
        if (!hasGlobals()) return;
        if (const std::shared_ptr<PubSvc> pub = globals().gPubSvc) {
            currencies = pub->CurrencyNames();
            operators = pub->OperatorNames();
            types = pub->ContractTypeNames();
            if (globals().gSysInfo) firstDate = pub->PeriodFirstDate(globals().gSysInfo->LoginPeriod());
        }
    });
    // In each of these four boxes the first entry must be the blank one, because index 0 is read
    // as no choice by BuildCondition, and for the contract type by ReferContract as well.
    FillWithBlank(CboExchName, currencies);
    FillWithBlank(cboOperator, operators);
    FillWithBlank(cboContractType, types);
    FillWithBlank(CboCheckMan, operators);
    // The range opens at the first day of the login period and has no end date.
    txtBalanceDate1->setText(firstDate.isValid() ? firstDate.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    txtBalanceDate2->clear();
    // On a new dialog "已审核" is unticked already, so this call emits no signal and the toggled
    // handler does not run. The tick of "未审核" and the disabled auditor box are therefore set by
    // hand in the next two lines.
    chkChecked->setChecked(false);
    chkNoCheck->setChecked(true);
    CboCheckMan->setEnabled(false);
}

// Returning true ends the handling of an F2 that pressed a button; other events take the normal
// way through QDialog.
bool frmBalanceQuery::eventFilter(QObject* watched, QEvent* event)
{
    if (PressButtonOnF2(watched, event,
                        {{txtDwCode1, cmdDw1},
                         {txtDwCode2, cmdDw2},
                         {txtBalanceDate1, cmdDate1},
                         {txtBalanceDate2, cmdDate2},
                         {txtDep, cmdDep},
                         {txtPsn, cmdPsn},
                         {txtContractID1, cmdContractID1},
                         {txtContractID2, cmdContractID2}}))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmBalanceQuery::ReferContract(QLineEdit* box)
{
    // Only the subsystem's own contract kind, of the chosen type.
    ContractFilterArgs args;
    args.kinds = ContractKinds(sideOf(m_sysId), false);
    // The type entry holds a code and a name, and the code alone goes into the filter: an entry
    // "01 ABC" gives "01". With the blank entry chosen, type keeps its default.
    if (cboContractType->currentIndex() > 0) args.type = codePart(cboContractType->currentText());
    Guarded(QStringLiteral("合同参照"), [&] {
        QString value = box->text();
        CRef ref(CurrentReferContext());
        // The text already in the box is passed in as the starting value. It is replaced only when
        // the reference succeeds with a non-empty value, so a reference that is given up leaves
        // the typed number alone.
        if (ref.RefRet(kRefContracts, ContractFilter(args), value) && !value.isEmpty()) box->setText(value);
    });
    box->setFocus();
}

// The checks are chained with &&, so the first box refused ends the run and later boxes are not
// looked at. Settlement and contract numbers have no check here and go into the condition as
// typed, apart from trimming.
bool frmBalanceQuery::CheckInput()
{
    const QString partner = (ap() ? QStringLiteral("供应商") : QStringLiteral("客户")) + QStringLiteral("非法！");
    return CheckArchiveBox(txtDwCode1, PubSvc::Archive::Unit, partner)
           && CheckArchiveBox(txtDwCode2, PubSvc::Archive::Unit, partner) && CheckDateBox(txtBalanceDate1)
           && CheckDateBox(txtBalanceDate2) && CheckAmountBox(txtAmount_f1) && CheckAmountBox(txtAmount_f2)
           && CheckAmountBox(txtAmount1) && CheckAmountBox(txtAmount2)
           && CheckArchiveBox(txtDep, PubSvc::Archive::Department, QStringLiteral("部门非法！"))
           && CheckArchiveBox(txtPsn, PubSvc::Archive::Person, QStringLiteral("业务员非法！"));
}

// Builds the condition from the current state of the boxes without changing them. Single criteria
// are added when filled in or chosen, whereas ranges are handed over with both ends even if these
// are blank.
ListCondition frmBalanceQuery::BuildCondition() const
{
    const auto text = [](const QLineEdit* e) { return e->text().trimmed(); };
    ListCondition c;
    c.setAttribute(QStringLiteral("type"), QStringLiteral("1")).setAttribute(QStringLiteral("bReport"), QStringLiteral("TRUE"));
    c.addRange(QStringLiteral("cDwCode"), text(txtDwCode1), text(txtDwCode2));
    if (!text(txtDep).isEmpty()) c.addValue(QStringLiteral("cDeptCode"), text(txtDep));
    if (!text(txtPsn).isEmpty()) c.addValue(QStringLiteral("cPerson"), text(txtPsn));
    c.addRange(QStringLiteral("dVouchDate"), text(txtBalanceDate1), text(txtBalanceDate2));
    if (CboExchName->currentIndex() > 0) c.addValue(QStringLiteral("cExch_Name"), CboExchName->currentText());
    // The first position adds no bplus at all, "正向" at index 1 adds "1", and "负向" at index 2 adds
    // "0". Reordering the entries in Start would change what is queried.
    if (CboDirection->currentIndex() > 0)
        c.addValue(QStringLiteral("bplus"), CboDirection->currentIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    c.addRange(QStringLiteral("iAmount_f"), ConditionAmount(txtAmount_f1), ConditionAmount(txtAmount_f2));
    c.addRange(QStringLiteral("iAmount"), ConditionAmount(txtAmount1), ConditionAmount(txtAmount2));
    if (cboOperator->currentIndex() > 0) c.addValue(QStringLiteral("cOperator"), cboOperator->currentText());
    if (cboContractType->currentIndex() > 0)
        c.addValue(QStringLiteral("cContractType"), codePart(cboContractType->currentText()));
    c.addRange(QStringLiteral("cContractID"), text(txtContractID1), text(txtContractID2));
    c.addRange(QStringLiteral("cVouchID"), text(txtBalanceID1), text(txtBalanceID2));
    // Both flags are written each time, whether ticked or not. The toggled handlers see to it that
    // at least one of them is true.
    c.addFlag(QStringLiteral("bChecked"), chkChecked->isChecked());
    c.addFlag(QStringLiteral("bNoChecked"), chkNoCheck->isChecked());
    // No test of "已审核" is needed here, because unticking it has already put the auditor back to
    // the blank entry.
    if (CboCheckMan->currentIndex() > 0) c.addValue(QStringLiteral("cCheckMan"), CboCheckMan->currentText());
    return c;
}

// A refused box or a refused claim returns before hide(), so the dialog stays up with its entries
// and the user can correct them or try again.
void frmBalanceQuery::Confirm()
{
    if (!CheckInput()) return;
    clsTask task;
    const QString claim = m_sysId + kListClaim;
    // A list that is already open holds a claim of this same name, for instance "AR21102". It is
    // therefore ended first and then taken anew, so that the list's own claim does not stand in
    // the way.
    task.TaskEnd(claim);
    if (!task.TaskBegin(claim)) return;
    // Hiding instead of closing for good leaves the dialog in g_filter, so the next showing has
    // the same criteria.
    hide();
    const QString condition = BuildCondition().toXml();
    // listOpener is set while an open list shows the filter. That list has its claim already, so
    // the condition alone is passed; a call to OpenBalanceList hands the claim over as well, for a
    // list that may have to be created.
    if (listOpener) {
        listOpener(condition);
        return;
    }
    OpenBalanceList(condition, claim);
}

// Serves the cancel button. Esc and the close box go through QDialog without coming here, and the
// dialog then stays loaded with its entries.
void frmBalanceQuery::CancelClick()
{
    reject();
    // Unloaded; an open list stays.
    if (g_filter == this) {
        // The pointer is cleared at once, so the next BalanceFilter() makes a new dialog with
        // starting values. The deletion is deferred because this runs inside the click signal of a
        // child button, which a direct delete would destroy.
        g_filter.clear();
        deleteLater();
    }
}

frmBalanceQuery* BalanceFilter()
{
    if (!g_filter) {
        g_filter = new frmBalanceQuery(nullptr);
        // The shared dialog must outlive a close, which therefore just hides it. Start runs once
        // for each dialog made, and so does not overwrite the criteria at later showings.
        g_filter->setAttribute(Qt::WA_DeleteOnClose, false);
        g_filter->Start();
    }
    return g_filter;
}

// After clear() a new request for the filter gets a new dialog, even if the old one is still
// waiting for its deferred deletion.
void UnloadBalanceFilter()
{
    if (g_filter) g_filter->deleteLater();
    g_filter.clear();
}

void RegisterBalanceListWindows(WindowRegistry& registry)
{
    // The request is not used, its claim included: Confirm takes the list's claim itself. The
    // caller gets the result of the modal showing.
    registry.add(QStringLiteral("frmBalanceQuery"), [](const WindowRequest& r) {
        Q_UNUSED(r);
        return ShowModal(BalanceFilter());
    });
    RegisterBalanceListWindow(registry);
}

}  // namespace arap
