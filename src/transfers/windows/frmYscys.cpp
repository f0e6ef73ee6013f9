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

constexpr qint64 kHelpAr = 34006001;
constexpr qint64 kHelpAp = 35005001;

const QStringList kPreFields{QStringLiteral("cVouchID"),    QStringLiteral("dVouchDate"),  QStringLiteral("cSSName"),
                             QStringLiteral("cOrderNo"),    QStringLiteral("cContractID"), QStringLiteral("cContractName"),
                             QStringLiteral("iAmount_f"),   QStringLiteral("iRAmount_f"),  QStringLiteral("cTransAmount"),
                             QStringLiteral("ID")};
const QStringList kDocFields{QStringLiteral("cMain"),        QStringLiteral("cSub"),         QStringLiteral("cTypeName"),
                             QStringLiteral("cVouchID"),     QStringLiteral("dVouchDate"),   QStringLiteral("dExpireDate"),
                             QStringLiteral("cInvName"),     QStringLiteral("cOrderNo"),     QStringLiteral("cContractID"),
                             QStringLiteral("cContractName"), QStringLiteral("iAmount_f"),   QStringLiteral("iRAmount_f"),
                             QStringLiteral("cTransAmount")};
// The stored header formats of the two lists.
const QString kPreFormat = QStringLiteral(
    "^  结算单号  |^ 日    期 |^ 结算方式 |^ 订单号 |^ 合同号 |^ 合同名称 |^  金    额 |^  余    额  |^  转账金额  |");
const QString kDocFormat = QStringLiteral(
    "主号|子号|^ 单据类型 |^ 单据编号 |^ 单据日期  |^  到期日期  |^ 产品名称 |^ 订单号 |^ 合同号 |^ 合同名称 |^  金    额  |^  余    额  |^  转账金额 ");
const QString kSuccess = QStringLiteral("成功");
const QString kFailure = QStringLiteral("失败");

Side sideNow() { return hasGlobals() ? globals().side() : Side::AR; }
QString boxText(const QLineEdit* e) { return e->text().trimmed(); }
const QStringList& fieldsOf(YscysList list) { return list == YscysList::Advances ? kPreFields : kDocFields; }

}  // namespace

QString frmYscys::fieldOf(YscysList list, int column) { return fieldsOf(list).value(column); }

frmYscys::frmYscys(QWidget* parent) : QDialog(parent), m_lock(sideNow())
{
    m_side = sideNow();
    m_sysId = sideText(m_side);
    setObjectName(QStringLiteral("frmYscys"));
    setWindowTitle(QStringLiteral("预收冲应收"));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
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
    connect(cmbType, &QComboBox::activated, this, [this](int) { TypeClick(); });
    connect(Combo1, &QComboBox::activated, this, [this](int) { CurrencyClick(true); });
    connect(cmbMoney2, &QComboBox::activated, this, [this](int) { CurrencyClick(false); });
    connect(SSTab1->tabBar(), &QTabBar::tabBarClicked, this, [this](int tab) { TabClick(tab); });
    connect(txtTotal, &QLineEdit::textEdited, this, [this] { TotalEdited(); });
    for (YscysList l : {YscysList::Advances, YscysList::Documents}) {
        connect(&Grid(l), &VouchList::rowDoubleClicked, this, [this, l](int r, const QString& f) { RowDoubleClick(l, r, f); });
        connect(&Grid(l), &VouchList::headerClicked, this, [this, l](const QString& f) { HeaderClick(l, f); });
    }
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

void frmYscys::adoptClaim(const QString& claim)
{
    if (m_claim.held()) m_claim.release();
    m_claim = TaskClaim::adopt(claim);
}

int frmYscys::level() const { return HasCurrentSession() ? OpenVouchLevel(CurrentSession(), m_sysId, 2) : 2; }

void frmYscys::Start()
{
    const bool ap = m_side == Side::AP;
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", ap ? kHelpAp : kHelpAr);
    for (QPushButton* b : {cmdAllPre, cmdNoPre, cmdAllAR, cmdNoAR}) b->setEnabled(false);
    SSTab1->setCurrentIndex(0);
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
        cmbType->addItems({QStringLiteral("付款单"), QStringLiteral("收款单")});
    }
    layOutGrid(YscysList::Documents);
    cmbType->setCurrentIndex(0);
    if (HasCurrentSession())
        Edit1->setText(CheckDateText(CurrentSession().loginDate.toString(QStringLiteral("yyyy-MM-dd")), false));
    bNormalDir = true;
    sLockDw.clear();
    m_pre.rows.clear();
    m_docs.rows.clear();
    fillGrid(YscysList::Advances);
    fillGrid(YscysList::Documents);
    showButtonOf(nullptr);
    SetGridStyle(SuperGrid1);
    SetGridStyle(SuperGrid2);
}

void frmYscys::layOutGrid(YscysList list)
{
    const bool pre = list == YscysList::Advances;
    const QStringList captions = (pre ? kPreFormat : kDocFormat).split(QLatin1Char('|'));
    const QStringList& fields = fieldsOf(list);
    // Widths in twips; 0 hides (the advance's ID, the documents' keys and,
    // by document, the product).
    const QList<int> widths = pre ? QList<int>{1300, 1500, 1100, 1100, 1100, 1400, 1300, 1300, 1300, 0}
                                  : QList<int>{0, 0, 1100, 1300, 1500, 1500, level() == 3 ? 1400 : 0, 1100, 1100,
                                               1400, 1300, 1300, 1300};
    QList<ColItem> cols;
    ColItem tick;
    tick.FieldName = VouchListModel::kSelCol;
    tick.Visible = false;
    tick.Width = 0;
    cols << tick;
    for (int c = 0; c < fields.size(); ++c) {
        ColItem i;
        i.FieldName = fields[c];
        QString caption = captions.value(c);
        if (caption.startsWith(QLatin1Char('^'))) caption = caption.mid(1);
        i.Caption = caption.trimmed();
        i.Width = widths[c];
        i.Visible = widths[c] > 0;
        i.Align = YscysGrid::isNumberColumn(list, c) ? 1 : 0;
        i.Pos = c + 1;
        cols << i;
    }
    VouchList& grid = Grid(list);
    grid.setColumns(cols);
    VouchListModel& m = grid.model();
    m.setEditMode(true);
    VouchListModel::ColumnEditor e = VouchListModel::ColumnEditor::number(2);
    e.maxBytes = 16;
    m.setColumnEditor(fields[YscysGrid::amountColumn(list)], e);
    m.setCellCheck([this, list](int row, const QString& f, QString& text) { return checkCell(list, row, f, text); });
    m.setRowForeground([this, pre](int) -> QVariant {
        const bool red = pre ? !bNormalDir : m_docsRed;
        if (!red) return {};
        return QColor(255, 0, 0);
    });
}

void frmYscys::fillGrid(YscysList list)
{
    const YscysGrid& g = rows(list);
    const QStringList& fields = fieldsOf(list);
    const int n = int(fields.size());
    QList<QVariantList> data;
    for (int r = 0; r < int(g.rows.size()); ++r) {
        QVariantList cells;
        for (int c = 0; c < n; ++c) cells << g.cell(r, c);
        data << cells;
    }
    QVariantList last;
    for (int c = 0; c < n; ++c) last << QString();
    if (g.hasRows()) {
        last[list == YscysList::Advances ? 0 : 2] = kYscysTotal;
        last[YscysGrid::balanceColumn(list)] = g.balanceTotal().toGroupedString(2);
        last[YscysGrid::amountColumn(list)] = g.amountTotal().toGroupedString(2);
    }
    data << last;
    VouchListModel& m = Grid(list).model();
    m.setAppendMode(false);
    m.bind(RecordSet(fields, data));
    const QString amount = fields[YscysGrid::amountColumn(list)];
    for (int row = 1; row < m.Rows(); ++row) {
        const int i = row - 1;
        const bool data = i < int(g.rows.size());
        // Documents: a negative balance takes no entry (its amount follows
        // the document's positive lines).
        const bool locked = !data || (list == YscysList::Documents && g.rows[size_t(i)].balance < Money());
        m.setCellLocked(row, amount, locked);
    }
    // The list's own totals row is not shown: the window keeps its own.
    QTableView* view = Grid(list).view();
    for (int i = 0; i < m.rowCount() - 1; ++i) view->setRowHidden(i, false);
    view->setRowHidden(m.rowCount() - 1, true);
    view->viewport()->update();
}

void frmYscys::showAmounts(YscysList list)
{
    const YscysGrid& g = rows(list);
    VouchListModel& m = Grid(list).model();
    const QString amount = fieldOf(list, YscysGrid::amountColumn(list));
    for (int i = 0; i < int(g.rows.size()); ++i) m.setText(i + 1, amount, AmountCellText(g.rows[size_t(i)].amount));
    if (g.hasRows()) m.setText(int(g.rows.size()) + 1, amount, g.amountTotal().toGroupedString(2));
}

void frmYscys::emptyGrid(YscysList list)
{
    (list == YscysList::Advances ? m_pre : m_docs).rows.clear();
    fillGrid(list);
    enableSelection(list, false);
}

void frmYscys::enableSelection(YscysList list, bool on)
{
    const bool pre = list == YscysList::Advances;
    (pre ? cmdAllPre : cmdAllAR)->setEnabled(on);
    (pre ? cmdNoPre : cmdNoAR)->setEnabled(on);
}

bool frmYscys::offsetLines(YscysList list) const { return list == YscysList::Documents && m_docs.level == 3; }

bool frmYscys::checkCell(YscysList list, int row, const QString& field, QString& text)
{
    YscysGrid& g = list == YscysList::Advances ? m_pre : m_docs;
    const QString amount = fieldOf(list, YscysGrid::amountColumn(list));
    if (field.compare(amount, Qt::CaseInsensitive) != 0 || row < 1 || row > int(g.rows.size())) return false;
    const TransferAnswer a = EnterTransferAmount(g.rows, row - 1, text, offsetLines(list), 48);
    if (!a.ok) {
        Label13->setText(kFailure);
        if (!a.text.isEmpty()) SysMsgBox(a.text, a.flags);
        Grid(list).setFocus();
        return false;
    }
    text = AmountCellText(g.rows[size_t(row - 1)].amount);
    showAmounts(list);
    if (list == YscysList::Advances) Label13->setText(kSuccess);
    // The entry ends away from the amount column.
    const QString away = fieldOf(list, list == YscysList::Advances ? 1 : 2);
    QTimer::singleShot(0, this, [this, list, row, away] { Grid(list).setCurrentCell(row, away); });
    return true;
}

void frmYscys::RowDoubleClick(YscysList list, int row, const QString& field)
{
    YscysGrid& g = list == YscysList::Advances ? m_pre : m_docs;
    const QString amount = fieldOf(list, YscysGrid::amountColumn(list));
    if (field.compare(amount, Qt::CaseInsensitive) == 0 || row < 1 || row > int(g.rows.size())) return;
    const TransferAnswer a = ToggleTransferAmount(g.rows, row - 1, offsetLines(list), 48);
    showAmounts(list);
    if (!a.ok && !a.text.isEmpty()) SysMsgBox(a.text, a.flags);
}

void frmYscys::AllClick(YscysList list)
{
    if (!Grid(list).endEdit()) return;
    YscysGrid& g = list == YscysList::Advances ? m_pre : m_docs;
    // Every balance as it stands, negative ones too, without the offset.
    for (YscysRow& r : g.rows) r.amount = r.balance;
    showAmounts(list);
}

void frmYscys::NoClick(YscysList list)
{
    if (!Grid(list).endEdit()) return;
    ClearTransferAmounts((list == YscysList::Advances ? m_pre : m_docs).rows);
    showAmounts(list);
}

void frmYscys::AssignClick()
{
    if (!SuperGrid1->endEdit() || !SuperGrid2->endEdit()) return;
    SpreadTransferTotals(m_pre.rows, m_docs.rows, TypedTotal(txtTotal));
    showAmounts(YscysList::Advances);
    showAmounts(YscysList::Documents);
}

bool frmYscys::checkRate(double& rate)
{
    rate = 1;
    const QString currency = Combo1->currentText().trimmed();
    if (Combo1->currentIndex() == 0 || currency.isEmpty() || currency == CurrentSession().localCurrency) return true;
    if (boxText(edtRate).isEmpty()) return refuse(edtRate, QStringLiteral("请您输入汇率"));
    rate = plainNumberText(edtRate->text()).toDouble();
    if (rate <= 0) return refuse(edtRate, QStringLiteral("汇率应大于0"));
    return true;
}

void frmYscys::OkClick()
{
    const bool ap = m_side == Side::AP;
    // Pending entries end first; a refused one stops here (it said why).
    Label13->setText(kSuccess);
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
    if (Combo1->currentText() != lblMoney1->text()) Combo1->setCurrentText(lblMoney1->text());
    if (cmbMoney2->currentText() != lblMoney2->text()) cmbMoney2->setCurrentText(lblMoney2->text());
    cmbType->setCurrentIndex(bNormalDir ? 0 : 1);
    if (lblMoney1->text() != lblMoney2->text())
        return void(refuse(nullptr, preWord + lblMoney1->text() + docWord + lblMoney2->text() + QStringLiteral(")的币种不同")));
    if (!bNormalDir != m_docsRed) return void(refuse(nullptr, QStringLiteral("方向不同")));
    double rate = 1;
    if (!checkRate(rate)) return;
    const std::optional<QDate> date = DateOfBox(Edit1);
    if (!date || !date->isValid()) return void(refuse(Edit1, QStringLiteral("日期非法")));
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
    if (!Guarded(windowTitle(), [&] { request = YscysRequest(s, head, m_pre, m_docs); })) return;
    if (request.CJSDList->count() > 0 && request.CDJlist1->count() > 0) {
        const QString code = YscysCode(m_side);
        QString reason;
        const QString number = PostTransfer(s, code, request, reason);
        if (!number.isEmpty()) {
            bool voucher = false;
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

void frmYscys::AutoClick()
{
    QDate date;
    if (!checkListDate(date)) return;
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
    c.pre.deptFrom = ArchiveCodeOf(PubSvc::Archive::Department, boxText(Edit2[1]));
    c.pre.deptTo = ArchiveCodeOf(PubSvc::Archive::Department, boxText(EdtDeptPre));
    c.pre.personFrom = ArchiveCodeOf(PubSvc::Archive::Person, boxText(Edit2[2]));
    c.pre.personTo = ArchiveCodeOf(PubSvc::Archive::Person, boxText(EdtPsnPre));
    c.pre.currency = Combo1->currentText().trimmed();
    c.pre.date = date;
    c.pre.orderNo = boxText(txtOrderNo1);
    c.pre.contract = boxText(txtContractID1);
    c.docs = c.pre;
    c.docs.deptFrom = ArchiveCodeOf(PubSvc::Archive::Department, boxText(Edit3[1]));
    c.docs.deptTo = ArchiveCodeOf(PubSvc::Archive::Department, boxText(EdtDeptAr));
    c.docs.personFrom = ArchiveCodeOf(PubSvc::Archive::Person, boxText(Edit3[2]));
    c.docs.personTo = ArchiveCodeOf(PubSvc::Archive::Person, boxText(EdtPsnAr));
    c.docs.currency = cmbMoney2->currentText().trimmed();
    if (c.docs.currency.isEmpty() && cmbMoney2->count() > 0) c.docs.currency = cmbMoney2->itemText(0).trimmed();
    c.docs.orderNo = boxText(txtOrderNo2);
    c.docs.contract = boxText(txtContractID2);
    c.partnerFrom = partnerCode(boxText(Edit2[0]));
    c.partnerTo = partnerCode(boxText(EdtCusPre));
    c.rate = rate;
    if (!boxText(txtTotal).isEmpty()) c.total = TypedTotal(txtTotal);

    YscysAutoResult result;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        RecordSet balances;
        if (!Guarded(windowTitle(), [&] { balances = YscysPartnerBalances(s, c); })) return;
        if (balances.recordCount() == 0) {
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
    if (!result.error.isEmpty()) SysMsgBox(result.error, mb::Critical);
    if (s.sysInfo && s.sysInfo->YscysNeedZd() && result.vouchers->count() > 0 &&
        SysMsgBox(QStringLiteral("是否立即制单"), mb::YesNo | mb::Question) == mb::IdYes)
        Guarded(windowTitle(), [&] { MakePZ(*result.vouchers); });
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

void frmYscys::HeaderClick(YscysList list, const QString& field)
{
    const int column = fieldsOf(list).indexOf(field);
    if (column < 0) return;
    bool& flag = list == YscysList::Advances ? m_sort1 : m_sort2;
    sort(int(list), flag, column);
    flag = !flag;
}

void frmYscys::sort(int index, bool isUp, int column)
{
    const YscysList list = index == 1 ? YscysList::Advances : YscysList::Documents;
    YscysGrid& g = list == YscysList::Advances ? m_pre : m_docs;
    if (!g.hasRows()) return;
    SortYscysRows(g, column, isUp);
    fillGrid(list);
}

void frmYscys::TotalEdited() { CheckTypedTotal(txtTotal); }

void frmYscys::TotalLeft() { CheckLeftTotal(txtTotal); }

bool frmYscys::refuse(QWidget* focus, const QString& text, int flags)
{
    SysMsgBox(text, flags);
    if (focus) focus->setFocus();
    return false;
}

bool frmYscys::showAnswer(const TransferAnswer& a)
{
    if (a.ok) return true;
    QWidget* focus = a.focus.isEmpty() ? nullptr : findChild<QWidget*>(a.focus);
    if (a.text.isEmpty()) return false;
    return refuse(focus, a.text, a.flags);
}

QString frmYscys::partnerCode(const QString& text) const
{
    return ArchiveCodeOf(m_side == Side::AP ? PubSvc::Archive::Vendor : PubSvc::Archive::Customer, text);
}

// The date of a list: the login date when blank; inside the login year,
// not before the start month, not in a closed month, not after the login
// date. Every refusal comes before any lock.
bool frmYscys::checkListDate(QDate& date)
{
    const Session s = CurrentSession();
    if (boxText(Edit1).isEmpty()) Edit1->setText(CheckDateText(s.loginDate.toString(QStringLiteral("yyyy-MM-dd")), false));
    const std::optional<QDate> d = DateOfBox(Edit1);
    if (!d || !d->isValid()) return refuse(Edit1, QStringLiteral("日期非法"));
    date = *d;
    TransferDateWords words;
    words.afterLogin = QStringLiteral("转账日期大于本会计日");
    TransferAnswer a = CheckTransferDate(s, date, words, QStringLiteral("Edit1"));
    a.flags = 48;
    if (a.text == words.afterLogin) a.focus.clear();
    return showAnswer(a);
}

void frmYscys::FindPreClick()
{
    QDate date;
    if (!checkListDate(date)) return;
    const Session s = CurrentSession();
    const bool ap = m_side == Side::AP;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (boxText(Edit2[0]).isEmpty()) {
        refuse(nullptr, ap ? QStringLiteral("请您选择输入供应商") : QStringLiteral("请您选择输入客户"));
        return;
    }
    const QString code = partnerCode(boxText(Edit2[0]));
    if (!LockListedPartner(m_lock, sLockDw, Edit2[0], code, windowTitle(), 48)) return;
    if (Combo1->currentText().trimmed().isEmpty() && Combo1->count() > 0) {
        Combo1->setCurrentIndex(0);
        CurrencyClick(true);
    }
    YscysFilter f;
    f.side = m_side;
    f.normal = cmbType->currentIndex() != 1;
    f.partner = code;
    f.deptFrom = ArchiveCodeOf(PubSvc::Archive::Department, boxText(Edit2[1]));
    f.deptTo = ArchiveCodeOf(PubSvc::Archive::Department, boxText(EdtDeptPre));
    f.personFrom = ArchiveCodeOf(PubSvc::Archive::Person, boxText(Edit2[2]));
    f.personTo = ArchiveCodeOf(PubSvc::Archive::Person, boxText(EdtPsnPre));
    f.currency = Combo1->currentText().trimmed();
    f.date = date;
    f.orderNo = boxText(txtOrderNo1);
    f.contract = boxText(txtContractID1);
    RecordSet rs;
    // A query that fails yields no rows.
    YscysGrid found;
    if (Guarded(windowTitle(), [&] { rs = GetOpenVouchRst(s, YscysAdvanceCondition(f), QString(), kYscysAdvanceMask); }))
        found.load(rs, YscysList::Advances, level());
    const QString none = ap ? QStringLiteral("未找到符合要求的预付款") : QStringLiteral("未找到符合要求的预收款");
    if (!found.hasRows()) {
        emptyGrid(YscysList::Advances);
        // Receipts of the ordinary kind are no advances: name their road.
        bool ordinary = false;
        Guarded(windowTitle(), [&] { ordinary = YscysOpenNonAdvanceReceipts(s, f); });
        const QString next =
            !ordinary ? QString()
            : ap ? QStringLiteral("\n该供应商未核销的付款单款项类型为“应付款”，不是预付款，不能在此冲销；"
                                  "请在 日常处理 ▸ 核销处理 ▸ 手工核销 中用这些付款单核销应付单据。")
                 : QStringLiteral("\n该客户未核销的收款单款项类型为“应收款”，不是预收款，不能在此冲销；"
                                  "请在 日常处理 ▸ 核销处理 ▸ 手工核销 中用这些收款单核销应收单据。");
        QApplication::restoreOverrideCursor();
        SysMsgBox(none + next, 48);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    bNormalDir = f.normal;
    m_pre = std::move(found);
    fillGrid(YscysList::Advances);
    enableSelection(YscysList::Advances, true);
    lblCust1->setText(Edit2[0]->text());
    lblMoney1->setText(Combo1->currentText());
}

void frmYscys::FindArClick()
{
    QDate date;
    if (!checkListDate(date)) return;
    const Session s = CurrentSession();
    const bool ap = m_side == Side::AP;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (boxText(edtCust2).isEmpty()) {
        refuse(nullptr, ap ? QStringLiteral("请您先选择输入供应商名称") : QStringLiteral("请您先选择输入客户名称"));
        return;
    }
    if (cmbMoney2->currentText().trimmed().isEmpty() && cmbMoney2->count() > 0) {
        cmbMoney2->setCurrentIndex(0);
        CurrencyClick(false);
    }
    YscysFilter f;
    f.side = m_side;
    f.normal = bNormalDir;
    f.partner = partnerCode(boxText(edtCust2));
    f.deptFrom = ArchiveCodeOf(PubSvc::Archive::Department, boxText(Edit3[1]));
    f.deptTo = ArchiveCodeOf(PubSvc::Archive::Department, boxText(EdtDeptAr));
    f.personFrom = ArchiveCodeOf(PubSvc::Archive::Person, boxText(Edit3[2]));
    f.personTo = ArchiveCodeOf(PubSvc::Archive::Person, boxText(EdtPsnAr));
    f.currency = cmbMoney2->currentText().trimmed();
    f.date = date;
    f.orderNo = boxText(txtOrderNo2);
    f.contract = boxText(txtContractID2);
    if (!LockListedPartner(m_lock, sLockDw, edtCust2, f.partner, windowTitle(), 48)) return;
    m_docsRed = !bNormalDir;
    RecordSet rs;
    YscysGrid found;
    if (Guarded(windowTitle(), [&] { rs = GetOpenVouchRst(s, YscysDocumentCondition(f), m_sysId, kYscysDocumentMask); }))
        found.load(rs, YscysList::Documents, level());
    if (!found.hasRows()) {
        emptyGrid(YscysList::Documents);
        return;
    }
    m_docs = std::move(found);
    fillGrid(YscysList::Documents);
    lblMoney2->setText(cmbMoney2->currentText());
    lblCust2->setText(edtCust2->text());
    enableSelection(YscysList::Documents, true);
}

void frmYscys::TypeClick()
{
    const bool normal = cmbType->currentIndex() != 1;
    if (normal != bNormalDir) {
        bNormalDir = normal;
        emptyGrid(YscysList::Advances);
    }
    SuperGrid1->view()->viewport()->update();
}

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
    const QDate date = DateOfBox(Edit1).value_or(CurrentSession().loginDate);
    if (!Guarded(windowTitle(), [&] { rate = RateOfCurrency(CurrentSession(), currency, date); })) return;
    if (rate.local) {
        field->clear();
        field->setEnabled(false);
    } else {
        field->setEnabled(true);
        auto* v = new QDoubleValidator(0, 1e8, rate.decimals, field);
        v->setNotation(QDoubleValidator::StandardNotation);
        field->setValidator(v);
        field->setMaxLength(rate.digits + 1);
        if (rate.rate) field->setText(first ? rate.text : FormatNum(*rate.rate, 8, false));
    }
    other->setText(field->text());
}

void frmYscys::TabClick(int tab)
{
    // The partner of the tab now shown goes to the other tab.
    if (tab == 1) Edit2[0]->setText(edtCust2->text());
    else if (tab == 0) edtCust2->setText(Edit2[0]->text());
}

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

QLineEdit* frmYscys::twinOf(const QLineEdit* box) const
{
    if (box == Edit2[0]) return edtCust2;
    if (box == edtCust2) return Edit2[0];
    if (box == EdtCusPre) return EdtCusAr;
    if (box == EdtCusAr) return EdtCusPre;
    return nullptr;
}

bool frmYscys::LeaveField(QWidget* widget, QWidget* next)
{
    auto* box = qobject_cast<QLineEdit*>(widget);
    if (!box || m_leaving) return true;
    if (box == edtRate || box == edtRate2) {
        (box == edtRate ? edtRate2 : edtRate)->setText(box->text());
        return true;
    }
    if (box == txtTotal) {
        TotalLeft();
        return true;
    }
    if (box == txtOrderNo1) {
        if (boxText(txtOrderNo2).isEmpty()) txtOrderNo2->setText(txtOrderNo1->text());
        return true;
    }
    QToolButton* own = buttonOf(box);
    if (!own || next == own || next == cmdCancel) return true;
    if (box == txtContractID1 || box == txtContractID2) {
        if (box == txtContractID1 && boxText(txtContractID2).isEmpty()) txtContractID2->setText(txtContractID1->text());
        own->setVisible(false);
        return true;
    }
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
            const QString code = partnerCode(text);
            if (code.isEmpty()) {
                box->clear();
                return refuse(box, m_side == Side::AP ? QStringLiteral("供应商非法") : QStringLiteral("客户非法"));
            }
            box->setText(code);
        }
        if (!CheckDwAuth(box, m_sysId, QStringLiteral("R"))) return false;
        own->setVisible(false);
        twinOf(box)->setText(box->text());
        return true;
    }
    if (text.isEmpty() || !pub) return true;
    if (isDeptBox(box)) {
        const QString code = pub->CodeName(PubSvc::Archive::Department, text, PubSvc::kToCode);
        if (code.isEmpty()) return refuse(box, QStringLiteral("部门非法"));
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
    const QString d = CheckDateText(boxText(Edit1), false);
    if (!d.isEmpty()) Edit1->setText(d);
    Edit1->setFocus();
}

bool frmYscys::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn && box) {
        showButtonOf(box);
    } else if (event->type() == QEvent::FocusOut && box) {
        QWidget* next = QApplication::focusWidget();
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
        if (enterMoves && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            FocusNext(static_cast<QWidget*>(watched), this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmYscys::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(this, property("HelpContextID").toLongLong());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmYscys::closeEvent(QCloseEvent* event)
{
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
        m_claim.release();
    }
    event->accept();
}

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
