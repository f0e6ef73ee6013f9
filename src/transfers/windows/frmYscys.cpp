/*
 * Runs the modal window that sets advances off against open documents of one partner, on the
 * receivable or the payable side. Start prepares the fields and two empty lists; the filter
 * buttons fill them, amounts are typed or spread by AssignClick, and OkClick checks both lists
 * against each other and posts one transfer. AutoClick bypasses the lists and runs the filter
 * conditions over a range of partners. Focus changes pass through the event filter to LeaveField,
 * which validates a box and keeps the two tabs alike. A claim must be adopted before Start, and
 * closing gives up the partner lock and the claim.
 */
#include "transfers/windows/frmYscys.h"

#include "platform/contract/CRef.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/ui/VouchList.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/Vouchers.h"
#include "shell/windows/FieldGuards.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"
#include "transfers/OpenVouchQuery.h"
#include "transfers/windows/TransferWindowKit.h"
#include "transfers/windows/YscysWindowKit.h"
#include "vouchers/VoucherKinds.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// Help ids for the two sides. Start stores the matching one in the HelpContextID property, which
// the F1 handler reads back.
constexpr qint64 kHelpAr = 34006001;
constexpr qint64 kHelpAp = 35005001;

// Without globals the window falls back to the receivable side, so it can still be built.
Side sideNow() { return hasGlobals() ? globals().side() : Side::AR; }

}  // namespace

// A column outside the list's fields gives an empty string instead of failing, so callers can pass
// an index without checking it.
QString frmYscys::fieldOf(YscysList list, int column) { return fieldsOf(list).value(column); }

// Builds every widget and connection, with captions for the receivable side; Start replaces them
// when the side is AP. The lock is initialised through sideNow() because m_side has no value until
// the body runs.
frmYscys::frmYscys(QWidget* parent) : QDialog(parent), m_lock(sideNow())
{
    m_side = sideNow();
    m_sysId = sideText(m_side);
    setObjectName(QStringLiteral("frmYscys"));
    setWindowTitle(QStringLiteral("预收冲应收"));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // Auto-default is turned off because a QDialog otherwise lets Enter in a field press a button,
    // which here could post a transfer while the user is only moving between boxes.
    const auto button = [](QWidget* owner, const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), owner);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };

    auto* prePage = new QWidget(SSTab1);
    const char* preNames[3] = {"Edit2_0", "Edit2_1", "Edit2_2"};
    for (int i = 0; i < 3; ++i) Edit2[i] = NewFilterBox(preNames[i], prePage);
    EdtCusPre = NewFilterBox("EdtCusPre", prePage);
    EdtDeptPre = NewFilterBox("EdtDeptPre", prePage);
    EdtPsnPre = NewFilterBox("EdtPsnPre", prePage);
    cmdCus = NewReferButton("cmdCus", prePage);
    CmdCusPre = NewReferButton("CmdCusPre", prePage);
    cmdDeptPre = NewReferButton("cmdDeptPre", prePage);
    cmdDeptPre2 = NewReferButton("cmdDeptPre2", prePage);
    cmdPersonPre = NewReferButton("cmdPersonPre", prePage);
    cmdPersonPre2 = NewReferButton("cmdPersonPre2", prePage);
    Combo1 = NewFilterList("Combo1", prePage);
    edtRate = NewFilterBox("edtRate", prePage);
    cmbType = NewFilterList("cmbType", prePage);
    // The order matters more than the words: index 0 is the normal direction and index 1 the
    // reverse one, which is how TypeClick and OkClick read the list.
    cmbType->addItems({QStringLiteral("收款单"), QStringLiteral("付款单")});
    txtOrderNo1 = NewFilterBox("txtOrderNo1", prePage);
    txtContractID1 = NewFilterBox("txtContractID1", prePage);
    CmdContractID1 = NewReferButton("CmdContractID1", prePage);
    SuperGrid1 = new VouchList(prePage);
    SuperGrid1->setObjectName(QStringLiteral("SuperGrid1"));
    cmdFindPre = button(prePage, "cmdFindPre", "过滤");
    cmdAllPre = button(prePage, "cmdAllPre", "全选.");
    cmdNoPre = button(prePage, "cmdNoPre", "全消.");
    CmdAssignPre = button(prePage, "CmdAssignPre", "分摊");
    {
        auto* g = new QGridLayout;
        g->setColumnStretch(1, 1);
        g->setColumnStretch(4, 1);
        AddFilterRow(g, QStringLiteral("客  户"), Edit2[0], cmdCus, EdtCusPre, CmdCusPre, QStringLiteral("到"));
        AddFilterRow(g, QStringLiteral("部  门"), Edit2[1], cmdDeptPre, EdtDeptPre, cmdDeptPre2, QStringLiteral("到"));
        AddFilterRow(g, QStringLiteral("业务员"), Edit2[2], cmdPersonPre, EdtPsnPre, cmdPersonPre2, QStringLiteral("到"));
        AddFilterRow(g, QStringLiteral("币  种"), Combo1, nullptr, edtRate, nullptr, QStringLiteral("汇  率"));
        AddFilterRow(g, QStringLiteral("类  型"), cmbType, nullptr, txtOrderNo1, nullptr, QStringLiteral("订单号"));
        AddFilterRow(g, QStringLiteral("合同号"), txtContractID1, CmdContractID1);
        auto* b = new QHBoxLayout;
        b->addStretch();
        for (QPushButton* p : {cmdFindPre, cmdAllPre, cmdNoPre, CmdAssignPre}) b->addWidget(p);
        auto* v = new QVBoxLayout(prePage);
        v->addLayout(g);
        v->addWidget(SuperGrid1, 1);
        v->addLayout(b);
    }
    auto* docPage = new QWidget(SSTab1);
    edtCust2 = NewFilterBox("edtCust2", docPage);
    EdtCusAr = NewFilterBox("EdtCusAr", docPage);
    Edit3[1] = NewFilterBox("Edit3_1", docPage);
    Edit3[2] = NewFilterBox("Edit3_2", docPage);
    EdtDeptAr = NewFilterBox("EdtDeptAr", docPage);
    EdtPsnAr = NewFilterBox("EdtPsnAr", docPage);
    cmdCust2 = NewReferButton("cmdCust2", docPage);
    CmdCusAr = NewReferButton("CmdCusAr", docPage);
    cmdDeptAR = NewReferButton("cmdDeptAR", docPage);
    cmdDeptAR2 = NewReferButton("cmdDeptAR2", docPage);
    cmdPersonAR = NewReferButton("cmdPersonAR", docPage);
    cmdPersonAR2 = NewReferButton("cmdPersonAR2", docPage);
    cmbMoney2 = NewFilterList("cmbMoney2", docPage);
    edtRate2 = NewFilterBox("edtRate2", docPage);
    txtOrderNo2 = NewFilterBox("txtOrderNo2", docPage);
    txtContractID2 = NewFilterBox("txtContractID2", docPage);
    CmdContractID2 = NewReferButton("CmdContractID2", docPage);
    SuperGrid2 = new VouchList(docPage);
    SuperGrid2->setObjectName(QStringLiteral("SuperGrid2"));
    cmdFindAR = button(docPage, "cmdFindAR", "过滤");
    cmdAllAR = button(docPage, "cmdAllAR", "全选.");
    cmdNoAR = button(docPage, "cmdNoAR", "全消.");
    CmdAssignAr = button(docPage, "CmdAssignAr", "分摊");
    {
        auto* g = new QGridLayout;
        g->setColumnStretch(1, 1);
        g->setColumnStretch(4, 1);
        AddFilterRow(g, QStringLiteral("客  户"), edtCust2, cmdCust2, EdtCusAr, CmdCusAr, QStringLiteral("到"));
        AddFilterRow(g, QStringLiteral("部  门"), Edit3[1], cmdDeptAR, EdtDeptAr, cmdDeptAR2, QStringLiteral("到"));
        AddFilterRow(g, QStringLiteral("业务员"), Edit3[2], cmdPersonAR, EdtPsnAr, cmdPersonAR2, QStringLiteral("到"));
        AddFilterRow(g, QStringLiteral("币  种"), cmbMoney2, nullptr, edtRate2, nullptr, QStringLiteral("汇  率"));
        AddFilterRow(g, QStringLiteral("订单号"), txtOrderNo2, nullptr, txtContractID2, CmdContractID2, QStringLiteral("合同号"));
        auto* b = new QHBoxLayout;
        b->addStretch();
        for (QPushButton* p : {cmdFindAR, cmdAllAR, cmdNoAR, CmdAssignAr}) b->addWidget(p);
        auto* v = new QVBoxLayout(docPage);
        v->addLayout(g);
        v->addWidget(SuperGrid2, 1);
        v->addLayout(b);
    }
    SSTab1->addTab(prePage, QStringLiteral("预收款"));
    SSTab1->addTab(docPage, QStringLiteral("应收款"));
    // Finds the partner caption by its exact text, including the two spaces inside it. It must run
    // after the rows are laid out and must match the caption given to them; otherwise it returns
    // null and Start leaves that caption unchanged on the payable side.
    const auto firstLabel = [](QWidget* page) {
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("客  户")) return l;
        return static_cast<QLabel*>(nullptr);
    };
    lblDw1 = firstLabel(prePage);
    lblDw2 = firstLabel(docPage);

    Edit1 = NewFilterBox("Edit1", this);
    cmdDate = NewReferButton("cmdDate", this);
    txtTotal = NewFilterBox("txtTotal", this);
    // These labels are never shown and serve as storage. The first four keep the partner and
    // currency each list was filled with, which OkClick compares, and Label13 carries the outcome
    // of the last grid entry.
    const auto hidden = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setVisible(false);
        return l;
    };
    lblCust1 = hidden("lblCust1");
    lblMoney1 = hidden("lblMoney1");
    lblCust2 = hidden("lblCust2");
    lblMoney2 = hidden("lblMoney2");
    Label13 = hidden("Label13");
    Label13->setText(kSuccess);
    CmdAuto = button(this, "CmdAuto", "自动转账");
    cmdOk = button(this, "cmdOk", "确定");
    cmdCancel = button(this, "cmdCancel", "取消");

    auto* foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("日期"), this));
    foot->addWidget(Edit1);
    foot->addWidget(cmdDate);
    foot->addWidget(new QLabel(QStringLiteral("转账总金额"), this));
    foot->addWidget(txtTotal);
    foot->addStretch();
    foot->addWidget(CmdAuto);
    foot->addWidget(cmdOk);
    foot->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(foot);

    // The partner lookup depends on the side: vendors for AP, customers otherwise. Since it is
    // fixed here, m_side must be set before this point and not change later.
    const int partners = m_side == Side::AP ? kReferVendors : kReferCustomers;
    const QList<QPair<QToolButton*, QPair<QLineEdit*, int>>> refers{
        {cmdCus, {Edit2[0], partners}},           {CmdCusPre, {EdtCusPre, partners}},
        {cmdCust2, {edtCust2, partners}},         {CmdCusAr, {EdtCusAr, partners}},
        {cmdDeptPre, {Edit2[1], kReferDepartments}}, {cmdDeptPre2, {EdtDeptPre, kReferDepartments}},
        {cmdDeptAR, {Edit3[1], kReferDepartments}},  {cmdDeptAR2, {EdtDeptAr, kReferDepartments}},
        {cmdPersonPre, {Edit2[2], kReferPersons}},   {cmdPersonPre2, {EdtPsnPre, kReferPersons}},
        {cmdPersonAR, {Edit3[2], kReferPersons}},    {cmdPersonAR2, {EdtPsnAr, kReferPersons}}};
    for (const auto& r : refers) {
        QLineEdit* box = r.second.first;
        const int kind = r.second.second;
        // The box and kind are captured by value because the loop variables are gone when the
        // click comes. Focus goes back to the box so that a picked value passes through LeaveField
        // like a typed one.
        connect(r.first, &QToolButton::clicked, this, [box, kind] {
            ReferArchiveBox(box, kind);
            box->setFocus();
        });
    }
    connect(CmdContractID1, &QToolButton::clicked, this, [this] { referContract(txtContractID1); });
    connect(CmdContractID2, &QToolButton::clicked, this, [this] { referContract(txtContractID2); });
    connect(cmdDate, &QToolButton::clicked, this, [this] { referDate(); });
    connect(cmdFindPre, &QPushButton::clicked, this, [this] { FindPreClick(); });
    connect(cmdFindAR, &QPushButton::clicked, this, [this] { FindArClick(); });
    connect(cmdAllPre, &QPushButton::clicked, this, [this] { AllClick(YscysList::Advances); });
    connect(cmdAllAR, &QPushButton::clicked, this, [this] { AllClick(YscysList::Documents); });
    connect(cmdNoPre, &QPushButton::clicked, this, [this] { NoClick(YscysList::Advances); });
    connect(cmdNoAR, &QPushButton::clicked, this, [this] { NoClick(YscysList::Documents); });
    connect(CmdAssignPre, &QPushButton::clicked, this, [this] { AssignClick(); });
    connect(CmdAssignAr, &QPushButton::clicked, this, [this] { AssignClick(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(CmdAuto, &QPushButton::clicked, this, [this] { AutoClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    // The combo boxes use activated, which Qt sends only for a choice by the user. Code that sets
    // an index or text therefore triggers neither TypeClick nor CurrencyClick and must call them
    // itself when it wants their effects.
    connect(cmbType, &QComboBox::activated, this, [this](int) { TypeClick(); });
    connect(Combo1, &QComboBox::activated, this, [this](int) { CurrencyClick(true); });
    connect(cmbMoney2, &QComboBox::activated, this, [this](int) { CurrencyClick(false); });
    connect(SSTab1->tabBar(), &QTabBar::tabBarClicked, this, [this](int tab) { TabClick(tab); });
    // textEdited reports typing only, so a total written with setText does not come back through
    // TotalEdited.
    connect(txtTotal, &QLineEdit::textEdited, this, [this] { TotalEdited(); });
    for (YscysList l : {YscysList::Advances, YscysList::Documents}) {
        connect(&Grid(l), &VouchList::rowDoubleClicked, this, [this, l](int r, const QString& f) { RowDoubleClick(l, r, f); });
        connect(&Grid(l), &VouchList::headerClicked, this, [this, l](const QString& f) { HeaderClick(l, f); });
    }
    // A box missing from this list gets no check on leaving, no lookup button on focus and no F2
    // or Enter handling, so a new filter box has to be added here.
    for (QLineEdit* box : {Edit2[0], Edit2[1], Edit2[2], EdtCusPre, EdtDeptPre, EdtPsnPre, edtRate, txtOrderNo1,
                           txtContractID1, edtCust2, EdtCusAr, Edit3[1], Edit3[2], EdtDeptAr, EdtPsnAr, edtRate2,
                           txtOrderNo2, txtContractID2, Edit1, txtTotal})
        box->installEventFilter(this);
    Combo1->installEventFilter(this);
    cmbMoney2->installEventFilter(this);
    layOutGrid(YscysList::Advances);
    layOutGrid(YscysList::Documents);
    resize(1000, 640);
}

frmYscys::~frmYscys() = default;

// A claim already held is released first; replacing it directly would leave that to the
// assignment.
void frmYscys::adoptClaim(const QString& claim)
{
    if (m_claim.held()) m_claim.release();
    m_claim = TaskClaim::adopt(claim);
}

// Without a session the level is 2, the same number that is passed to OpenVouchLevel.
int frmYscys::level() const { return HasCurrentSession() ? OpenVouchLevel(CurrentSession(), m_sysId, 2) : 2; }

// Brings the window to its opening state for the current side. It clears rows, lock text and
// direction, so it belongs before the window is shown and not in the middle of work on filled
// lists.
void frmYscys::Start()
{
    const bool ap = m_side == Side::AP;
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", ap ? kHelpAp : kHelpAr);
    for (QPushButton* b : {cmdAllPre, cmdNoPre, cmdAllAR, cmdNoAR}) b->setEnabled(false);
    SSTab1->setCurrentIndex(0);
    // Both currency lists get the same entries and start with nothing chosen. An empty choice is
    // valid later: checkRate treats it as rate 1 and AutoClick takes the first entry.
    for (QComboBox* c : {Combo1, cmbMoney2}) {
        c->clear();
        Guarded(windowTitle(), [&] { c->addItems(ExchComboEntries(false)); });
        c->setCurrentIndex(-1);
    }
    if (ap) {
        setWindowTitle(QStringLiteral("预付冲应付"));
        if (lblDw1) lblDw1->setText(QStringLiteral("供应商"));
        if (lblDw2) lblDw2->setText(QStringLiteral("供应商"));
        SSTab1->setTabText(0, QStringLiteral("  预付款  "));
        SSTab1->setTabText(1, QStringLiteral("  应付款  "));
        cmbType->clear();
        // The entries are swapped for the payable side so that index 0 remains the normal
        // direction: a payment here, a receipt on the receivable side.
        cmbType->addItems({QStringLiteral("付款单"), QStringLiteral("收款单")});
    }
    layOutGrid(YscysList::Documents);
    cmbType->setCurrentIndex(0);
    if (HasCurrentSession())
        Edit1->setText(CheckDateText(CurrentSession().loginDate.toString(QStringLiteral("yyyy-MM-dd")), false));
    // Set by hand, since choosing index 0 in code does not run TypeClick.
    bNormalDir = true;
    sLockDw.clear();
    m_pre.rows.clear();
    m_docs.rows.clear();
    fillGrid(YscysList::Advances);
    fillGrid(YscysList::Documents);
    // A null box matches no button, so every lookup button is hidden until its own box gets the
    // focus.
    showButtonOf(nullptr);
    SetGridStyle(SuperGrid1);
    SetGridStyle(SuperGrid2);
}

// Both 分摊 buttons come here, and the typed total is spread over both lists whichever tab was used.
// Open cell edits are ended first so that the last typed value is in the rows before they are
// recalculated; if either grid refuses, nothing is spread.
void frmYscys::AssignClick()
{
    if (!SuperGrid1->endEdit() || !SuperGrid2->endEdit()) return;
    SpreadTransferTotals(m_pre.rows, m_docs.rows, TypedTotal(txtTotal));
    showAmounts(YscysList::Advances);
    showAmounts(YscysList::Documents);
}

// Gives the rate to use and tells whether work may go on. The rate is 1 when no currency is
// chosen, when the first entry is chosen or when the name equals the session's local currency, and
// edtRate is then not looked at.
bool frmYscys::checkRate(double& rate)
{
    rate = 1;
    const QString currency = Combo1->currentText().trimmed();
    if (Combo1->currentIndex() == 0 || currency.isEmpty() || currency == CurrentSession().localCurrency) return true;
    if (boxText(edtRate).isEmpty()) return refuse(edtRate, QStringLiteral("请您输入汇率"));
    // Text that cannot be read as a number converts to 0, so it is refused by the same test as a
    // rate of 0 or below.
    rate = plainNumberText(edtRate->text()).toDouble();
    if (rate <= 0) return refuse(edtRate, QStringLiteral("汇率应大于0"));
    return true;
}

// Checks the lists, builds a request and posts it. Checks run from cheap to costly, and each one
// that fails returns with the lists intact so the user can correct them; once posting has been
// attempted the lists are emptied, even if it failed.
void frmYscys::OkClick()
{
    const bool ap = m_side == Side::AP;
    // Pending entries end first; a refused one stops here (it said why).
    Label13->setText(kSuccess);
    // Ending the edit may succeed while the handler behind it marks a failure in Label13, so both
    // are tested. The label is reset before each grid so that an old failure is not taken for a
    // new one.
    if (!SuperGrid1->endEdit() || Label13->text() == kFailure) return;
    Label13->setText(kSuccess);
    if (!SuperGrid2->endEdit() || Label13->text() == kFailure) return;
    if (!m_pre.hasRows()) return void(refuse(nullptr, ap ? QStringLiteral("请您先选择预付单") : QStringLiteral("请您先选择预收单")));
    if (!m_docs.hasRows()) return void(refuse(nullptr, ap ? QStringLiteral("请您先选择应付单") : QStringLiteral("请您先选择应收单")));
    const QString preWord = ap ? QStringLiteral("预付款(") : QStringLiteral("预收款(");
    const QString docWord = ap ? QStringLiteral(")与应付款(") : QStringLiteral(")与应收款(");
    if (lblCust1->text() != lblCust2->text())
        return void(refuse(Edit2[0], preWord + lblCust1->text() + docWord + lblCust2->text() + QStringLiteral(")的客户不同")));
    // The transfer goes to what the lists were filled with.
    Edit2[0]->setText(lblCust1->text());
    edtCust2->setText(lblCust2->text());
    // Setting the text does not run CurrencyClick, so the rate box keeps what the user typed. This
    // has to come before checkRate, which reads the currency from Combo1: if the lists hold one
    // currency and the user has since picked another, the lists win.
    if (Combo1->currentText() != lblMoney1->text()) Combo1->setCurrentText(lblMoney1->text());
    if (cmbMoney2->currentText() != lblMoney2->text()) cmbMoney2->setCurrentText(lblMoney2->text());
    // The direction the lists were filled for overrides the type shown in the box.
    cmbType->setCurrentIndex(bNormalDir ? 0 : 1);
    if (lblMoney1->text() != lblMoney2->text())
        return void(refuse(nullptr, preWord + lblMoney1->text() + docWord + lblMoney2->text() + QStringLiteral(")的币种不同")));
    // Both lists must point the same way. In the normal direction the left side is false, so
    // documents marked red are refused; in the reverse direction it is true, so documents not
    // marked red are refused.
    if (!bNormalDir != m_docsRed) return void(refuse(nullptr, QStringLiteral("方向不同")));
    double rate = 1;
    if (!checkRate(rate)) return;
    const std::optional<QDate> date = DateOfBox(Edit1);
    if (!date || !date->isValid()) return void(refuse(Edit1, QStringLiteral("日期非法")));
    // The amount check comes last because it needs the valid date, and it shows its own message
    // and focus through showAnswer.
    if (!showAnswer(CheckYscysAmounts(m_side, m_pre, m_docs, *date))) return;

    const Session s = CurrentSession();
    YscysHead head;
    head.side = m_side;
    head.normal = bNormalDir;
    head.partner = partnerCode(boxText(Edit2[0]));
    head.currency = Combo1->currentText().trimmed();
    head.rate = rate;
    head.date = *date;
    clsZZ request;
    // If the request cannot be built, nothing has been posted and the rows stay for another try.
    if (!Guarded(windowTitle(), [&] { request = YscysRequest(s, head, m_pre, m_docs); })) return;
    // A transfer needs lines on both sides. When either list of the request is empty, nothing is
    // posted and the rows are simply cleared below.
    if (request.CJSDList->count() > 0 && request.CDJlist1->count() > 0) {
        const QString code = YscysCode(m_side);
        QString reason;
        // An empty number means that posting failed, and reason then holds the text to show.
        const QString number = PostTransfer(s, code, request, reason);
        if (!number.isEmpty()) {
            bool voucher = false;
            // The voucher question appears only if the setting asks for it and IsPZNeeded agrees
            // for this number. A failure in that call leaves voucher false, so the posted transfer
            // stands and no question follows.
            if (s.sysInfo && s.sysInfo->YscysNeedZd()) Guarded(windowTitle(), [&] { voucher = IsPZNeeded(s, code, number); });
            if (voucher && SysMsgBox(QStringLiteral("是否立即制单"), mb::YesNo | mb::Question) == mb::IdYes)
                Guarded(windowTitle(), [&] { MakeProcPZ(code, number, QString()); });
        } else {
            SysMsgBox(reason, mb::Critical);
        }
    }
    // Whatever the posting gave: the lists go, the fields and the lock stay.
    emptyGrid(YscysList::Advances);
    emptyGrid(YscysList::Documents);
}

// Runs the transfer for a range of partners straight from the filter boxes, without using rows the
// user has filled or typed. Both lists are emptied afterwards.
void frmYscys::AutoClick()
{
    QDate date;
    if (!checkListDate(date)) return;
    // With no currency chosen the first entry is taken. CurrencyClick is called by hand, as
    // setting the index does not trigger it, and it also carries the choice to the other tab.
    if (Combo1->currentText().trimmed().isEmpty() && Combo1->count() > 0) {
        Combo1->setCurrentIndex(0);
        CurrencyClick(true);
    }
    double rate = 1;
    if (!checkRate(rate)) return;
    const Session s = CurrentSession();
    YscysAutoConditions c;
    c.pre.side = m_side;
    c.pre.normal = bNormalDir;
    // LeaveField leaves names, not codes, in the department and person boxes, so they are turned
    // back into codes here.
    c.pre.deptFrom = ArchiveCodeOf(PubSvc::Archive::Department, boxText(Edit2[1]));
    c.pre.deptTo = ArchiveCodeOf(PubSvc::Archive::Department, boxText(EdtDeptPre));
    c.pre.personFrom = ArchiveCodeOf(PubSvc::Archive::Person, boxText(Edit2[2]));
    c.pre.personTo = ArchiveCodeOf(PubSvc::Archive::Person, boxText(EdtPsnPre));
    c.pre.currency = Combo1->currentText().trimmed();
    c.pre.date = date;
    c.pre.orderNo = boxText(txtOrderNo1);
    c.pre.contract = boxText(txtContractID1);
    // Copies side, direction and date so that both halves of the search agree on them; the ranges,
    // currency, order and contract copied along are then replaced with those of the second tab.
    c.docs = c.pre;
    c.docs.deptFrom = ArchiveCodeOf(PubSvc::Archive::Department, boxText(Edit3[1]));
    c.docs.deptTo = ArchiveCodeOf(PubSvc::Archive::Department, boxText(EdtDeptAr));
    c.docs.personFrom = ArchiveCodeOf(PubSvc::Archive::Person, boxText(Edit3[2]));
    c.docs.personTo = ArchiveCodeOf(PubSvc::Archive::Person, boxText(EdtPsnAr));
    c.docs.currency = cmbMoney2->currentText().trimmed();
    if (c.docs.currency.isEmpty() && cmbMoney2->count() > 0) c.docs.currency = cmbMoney2->itemText(0).trimmed();
    c.docs.orderNo = boxText(txtOrderNo2);
    c.docs.contract = boxText(txtContractID2);
    // The partner range is read from the first tab only. That is enough because LeaveField copies
    // each partner box to its twin on the other tab.
    c.partnerFrom = partnerCode(boxText(Edit2[0]));
    c.partnerTo = partnerCode(boxText(EdtCusPre));
    c.rate = rate;
    // The total is set only when something was typed, so a blank box stays distinct from a typed
    // 0.
    if (!boxText(txtTotal).isEmpty()) c.total = TypedTotal(txtTotal);

    YscysAutoResult result;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor on every way out of the block, including early returns and
        // exceptions.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        RecordSet balances;
        if (!Guarded(windowTitle(), [&] { balances = YscysPartnerBalances(s, c); })) return;
        if (balances.recordCount() == 0) {
            // The wait cursor is lifted for the message and then set again, because Qt keeps
            // override cursors on a stack: the destructor of Restore takes one off and needs one
            // to be there.
            QApplication::restoreOverrideCursor();
            SysMsgBox(QStringLiteral("没有匹配的记录"), 48);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return;
        }
        // The run locks each partner itself; the window holds none after it.
        Guarded(windowTitle(), [&] { m_lock.release(s); });
        sLockDw.clear();
        result = AutoYscys(s, c, balances);
    }
    // An error does not end the method. Vouchers and rows already collected in the result are
    // still offered and reported.
    if (!result.error.isEmpty()) SysMsgBox(result.error, mb::Critical);
    if (s.sysInfo && s.sysInfo->YscysNeedZd() && result.vouchers->count() > 0 &&
        SysMsgBox(QStringLiteral("是否立即制单"), mb::YesNo | mb::Question) == mb::IdYes)
        Guarded(windowTitle(), [&] { MakePZ(*result.vouchers); });
    // The report is shown as soon as the run tried anything, even if some rows failed; the message
    // about no matching records is for a run that tried nothing.
    if (result.tried) {
        frmNoImport report(this);
        report.iType = 3;
        GridSheet& grid = report.ZORVGrid1();
        for (const YscysAutoRow& r : result.rows) grid.addItem(r.code + u'\t' + r.name + u'\t' + r.text);
        ShowModal(&report);
    } else {
        SysMsgBox(QStringLiteral("没有匹配的记录"), 48);
    }
    emptyGrid(YscysList::Advances);
    emptyGrid(YscysList::Documents);
}

// Checks the total while it is being typed; TotalLeft does the check for the finished entry when
// the box is left.
void frmYscys::TotalEdited() { CheckTypedTotal(txtTotal); }

void frmYscys::TotalLeft() { CheckLeftTotal(txtTotal); }

// Always returns false, so a check can show its message and fail in a single return statement.
// Focus is set after the message closes; a null widget leaves it where it was.
bool frmYscys::refuse(QWidget* focus, const QString& text, int flags)
{
    SysMsgBox(text, flags);
    if (focus) focus->setFocus();
    return false;
}

// Turns a check's answer into a message. The widget to focus is found by object name, so renaming
// one in the constructor breaks that link and the message appears without moving the focus. A
// failed answer with no text stops the caller silently.
bool frmYscys::showAnswer(const TransferAnswer& a)
{
    if (a.ok) return true;
    QWidget* focus = a.focus.isEmpty() ? nullptr : findChild<QWidget*>(a.focus);
    if (a.text.isEmpty()) return false;
    return refuse(focus, a.text, a.flags);
}

// Only index 1 means the reverse direction. When the direction really changes, the advances are
// emptied because they were found for the old one; choosing the same type again keeps them.
void frmYscys::TypeClick()
{
    const bool normal = cmbType->currentIndex() != 1;
    if (normal != bNormalDir) {
        bNormalDir = normal;
        emptyGrid(YscysList::Advances);
    }
    SuperGrid1->view()->viewport()->update();
}

// Handles a currency chosen on either tab: the other tab gets the same currency and then the same
// rate text. The first flag tells which tab the choice came from.
void frmYscys::CurrencyClick(bool first)
{
    QComboBox* chosen = first ? Combo1 : cmbMoney2;
    QComboBox* mirror = first ? cmbMoney2 : Combo1;
    QLineEdit* field = first ? edtRate : edtRate2;
    QLineEdit* other = first ? edtRate2 : edtRate;
    const QString currency = chosen->currentText().trimmed();
    if (currency.isEmpty()) return;
    if (mirror->currentText() != chosen->currentText()) mirror->setCurrentText(chosen->currentText());
    TransferRate rate;
    // The rate is looked up for the date in the window, or for the login date if that box holds no
    // usable date.
    const QDate date = DateOfBox(Edit1).value_or(CurrentSession().loginDate);
    if (!Guarded(windowTitle(), [&] { rate = RateOfCurrency(CurrentSession(), currency, date); })) return;
    // The local currency needs no rate, so the box is cleared and locked; checkRate uses 1 in that
    // case.
    if (rate.local) {
        field->clear();
        field->setEnabled(false);
    } else {
        field->setEnabled(true);
        auto* v = new QDoubleValidator(0, 1e8, rate.decimals, field);
        // Standard notation keeps out exponent forms such as 1e3, which the validator would
        // otherwise accept.
        v->setNotation(QDoubleValidator::StandardNotation);
        field->setValidator(v);
        field->setMaxLength(rate.digits + 1);
        // If no rate is known for the date, the text already in the box stays for the user to
        // correct.
        if (rate.rate) field->setText(first ? rate.text : FormatNum(*rate.rate, 8, false));
    }
    other->setText(field->text());
}

// Only the starting partner is carried over here. A click beside the tabs arrives as -1 and
// changes nothing.
void frmYscys::TabClick(int tab)
{
    // The partner of the tab now shown goes to the other tab.
    if (tab == 1) Edit2[0]->setText(edtCust2->text());
    else if (tab == 0) edtCust2->setText(Edit2[0]->text());
}

// This table pairs each box with its lookup button, and showing, F2 and leaving all rely on it.
// Boxes without a button, such as the order numbers, give null.
QToolButton* frmYscys::buttonOf(const QObject* box) const
{
    const QList<QPair<const QObject*, QToolButton*>> pairs{
        {Edit2[0], cmdCus},       {EdtCusPre, CmdCusPre},       {Edit2[1], cmdDeptPre},   {EdtDeptPre, cmdDeptPre2},
        {Edit2[2], cmdPersonPre}, {EdtPsnPre, cmdPersonPre2},   {txtContractID1, CmdContractID1},
        {edtCust2, cmdCust2},     {EdtCusAr, CmdCusAr},         {Edit3[1], cmdDeptAR},    {EdtDeptAr, cmdDeptAR2},
        {Edit3[2], cmdPersonAR},  {EdtPsnAr, cmdPersonAR2},     {txtContractID2, CmdContractID2},
        {Edit1, cmdDate}};
    for (const auto& p : pairs)
        if (box && p.first == box) return p.second;
    return nullptr;
}

// Shows at most one lookup button. A box without a button yields null, which equals none of the
// listed buttons, so all are hidden.
void frmYscys::showButtonOf(const QObject* box)
{
    for (QToolButton* b : {cmdCus, CmdCusPre, cmdDeptPre, cmdDeptPre2, cmdPersonPre, cmdPersonPre2, CmdContractID1,
                           cmdCust2, CmdCusAr, cmdDeptAR, cmdDeptAR2, cmdPersonAR, cmdPersonAR2, CmdContractID2, cmdDate})
        b->setVisible(b == buttonOf(box));
}

bool frmYscys::isPartnerBox(const QObject* box) const
{
    return box == Edit2[0] || box == edtCust2 || box == EdtCusPre || box == EdtCusAr;
}

bool frmYscys::isDeptBox(const QObject* box) const
{
    return box == Edit2[1] || box == EdtDeptPre || box == Edit3[1] || box == EdtDeptAr;
}

bool frmYscys::isPersonBox(const QObject* box) const
{
    return box == Edit2[2] || box == EdtPsnPre || box == Edit3[2] || box == EdtPsnAr;
}

// Pairs the partner boxes of the two tabs, start with start and end with end. Departments and
// persons have no twin, as their ranges may differ between advances and documents.
QLineEdit* frmYscys::twinOf(const QLineEdit* box) const
{
    if (box == Edit2[0]) return edtCust2;
    if (box == edtCust2) return Edit2[0];
    if (box == EdtCusPre) return EdtCusAr;
    if (box == EdtCusAr) return EdtCusPre;
    return nullptr;
}

// Checks and normalises a box as the focus goes to next; false means the value was refused, with
// the focus normally sent back. Rates, total and order numbers are handled first because they have
// no lookup button.
bool frmYscys::LeaveField(QWidget* widget, QWidget* next)
{
    auto* box = qobject_cast<QLineEdit*>(widget);
    if (!box || m_leaving) return true;
    // Whichever rate box is left, its text goes to the other one, so checkRate can always read
    // edtRate.
    if (box == edtRate || box == edtRate2) {
        (box == edtRate ? edtRate2 : edtRate)->setText(box->text());
        return true;
    }
    if (box == txtTotal) {
        TotalLeft();
        return true;
    }
    if (box == txtOrderNo1) {
        // The number is carried to the second tab only while the box there is blank, so a
        // different one typed there is not overwritten. Contracts follow the same rule below.
        if (boxText(txtOrderNo2).isEmpty()) txtOrderNo2->setText(txtOrderNo1->text());
        return true;
    }
    QToolButton* own = buttonOf(box);
    // Moving to the box's own lookup button is part of filling it, so a half-typed value is not
    // refused yet. Going to cancel skips the check too, or a bad entry would stop the user from
    // closing the window.
    if (!own || next == own || next == cmdCancel) return true;
    if (box == txtContractID1 || box == txtContractID2) {
        if (box == txtContractID1 && boxText(txtContractID2).isEmpty()) txtContractID2->setText(txtContractID1->text());
        own->setVisible(false);
        return true;
    }
    // The messages shown below take the focus themselves and bring this method in again. The flag
    // makes such a nested call return at once, and Reset clears it on every return path.
    m_leaving = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_leaving};
    const QString text = boxText(box);
    if (box == Edit1) {
        if (text.isEmpty()) return refuse(box, QStringLiteral("请输入日期"));
        const QString date = CheckDateText(text, false);
        if (date.isEmpty()) return refuse(box, QStringLiteral("日期非法"));
        box->setText(date);
        own->setVisible(false);
        return true;
    }
    const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
    if (isPartnerBox(box)) {
        if (!text.isEmpty() && pub) {
            // The partner box ends up holding the code, whether a code or a name was typed. An
            // unknown partner is cleared, unlike a bad department or person, whose text stays for
            // correction.
            const QString code = partnerCode(text);
            if (code.isEmpty()) {
                box->clear();
                return refuse(box, m_side == Side::AP ? QStringLiteral("供应商非法") : QStringLiteral("客户非法"));
            }
            box->setText(code);
        }
        if (!CheckDwAuth(box, m_sysId, QStringLiteral("R"))) return false;
        own->setVisible(false);
        // An emptied partner box empties its twin too, so both tabs always search the same range.
        twinOf(box)->setText(box->text());
        return true;
    }
    // An empty box means no limit. Its button is not hidden here; the event filter does that after
    // true is returned.
    if (text.isEmpty() || !pub) return true;
    if (isDeptBox(box)) {
        const QString code = pub->CodeName(PubSvc::Archive::Department, text, PubSvc::kToCode);
        if (code.isEmpty()) return refuse(box, QStringLiteral("部门非法"));
        // The box shows the name from here on, even if one of the next two checks refuses the
        // department. The code is kept in a local variable for the lookup of the lowest-level
        // flag.
        box->setText(pub->CodeName(PubSvc::Archive::Department, code, PubSvc::kCodeToName));
        DeptRecord dept;
        if (!GetDeptInfo(code, dept) || !dept.bDepEnd) return refuse(box, QStringLiteral("部门应为末级部门"));
        if (!CheckDeptAuth(box, QStringLiteral("R"))) return false;
        own->setVisible(false);
        return true;
    }
    if (isPersonBox(box)) {
        const QString code = pub->CodeName(PubSvc::Archive::Person, text, PubSvc::kToCode);
        if (code.isEmpty()) return refuse(box, QStringLiteral("业务员非法"));
        box->setText(pub->CodeName(PubSvc::Archive::Person, code, PubSvc::kCodeToName));
        own->setVisible(false);
    }
    return true;
}

// The current text is passed in as the starting value and replaced only if the lookup is confirmed
// with something chosen. Focus returns to the box in either case.
void frmYscys::referContract(QLineEdit* box)
{
    Guarded(QStringLiteral("合同参照"), [&] {
        QString text = boxText(box);
        if (CRef(CurrentReferContext()).RefRet(kRefContracts, OwnContractFilter(m_side), text) && !text.isEmpty())
            box->setText(text);
    });
    box->setFocus();
}

void frmYscys::referDate()
{
    ReferDate(Edit1, m_side == Side::AP ? QStringLiteral("预付冲应付日期") : QStringLiteral("预收冲应收日期"));
    // The date is rewritten only if it is valid. Anything else stays as it is and is refused by
    // LeaveField when the box loses the focus.
    const QString d = CheckDateText(boxText(Edit1), false);
    if (!d.isEmpty()) Edit1->setText(d);
    Edit1->setFocus();
}

// Central point for focus, F2 and Enter in the watched fields. Focus events are still passed on at
// the end, since the boxes need them for their own cursor and selection.
bool frmYscys::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn && box) {
        showButtonOf(box);
    } else if (event->type() == QEvent::FocusOut && box) {
        QWidget* next = QApplication::focusWidget();
        // The button stays visible if the value was refused or if the focus is going to that very
        // button; hiding it then would take it away before the click is finished.
        if (LeaveField(box, next) && next != buttonOf(box)) showButtonOf(nullptr);
    } else if (event->type() == QEvent::KeyPress) {
        QList<QPair<QLineEdit*, QToolButton*>> f2;
        for (QLineEdit* b : {Edit2[0], EdtCusPre, Edit2[1], EdtDeptPre, Edit2[2], EdtPsnPre, txtContractID1, edtCust2,
                             EdtCusAr, Edit3[1], EdtDeptAr, Edit3[2], EdtPsnAr, txtContractID2, Edit1})
            f2.append({b, buttonOf(b)});
        if (PressButtonOnF2(watched, event, f2)) return true;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enterMoves = isPartnerBox(watched) || isDeptBox(watched) || isPersonBox(watched) ||
                                watched == edtRate || watched == edtRate2 || watched == Combo1 || watched == cmbMoney2;
        // Enter moves on like Tab, and the resulting loss of focus runs LeaveField. The event is
        // consumed so that the dialog does not also react to it. Order, contract, date and total
        // boxes are not included.
        if (enterMoves && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            FocusNext(static_cast<QWidget*>(watched), this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmYscys::keyPressEvent(QKeyEvent* event)
{
    // Only plain F1 opens help; combinations such as Shift+F1 go on to the dialog.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(this, property("HelpContextID").toLongLong());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmYscys::closeEvent(QCloseEvent* event)
{
    // A window can receive more than one close event, and the flag makes sure that lock and claim
    // are given up once only.
    if (!m_closed) {
        m_closed = true;
        // Closing is never refused; what fails on the way is let go.
        if (HasCurrentSession()) {
            try {
                m_lock.release(CurrentSession());
            } catch (const std::exception&) {
            }
        }
        sLockDw.clear();
        // The claim is released even without a session or after the lock release threw, since it
        // does not depend on either.
        m_claim.release();
    }
    event->accept();
}

// Registers how the window is opened under its name. The claim, if one comes with the request, is
// taken over before Start; the window lives on the stack until ShowModal returns, and the result
// is 1 however it was closed.
void RegisterYscysWindow(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmYscys"), [](const WindowRequest& r) {
        frmYscys w;
        if (!r.claim.isEmpty()) w.adoptClaim(r.claim);
        w.Start();
        ShowModal(&w);
        return 1;
    });
}

}  // namespace arap
