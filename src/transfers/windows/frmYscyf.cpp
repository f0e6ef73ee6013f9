/*
 * Offsets a partner's open documents on the session's own side against those of a partner on the
 * opposite side, either as documents or as advances. Each find routine checks the date, locks the
 * partner and loads its documents into m_own or m_other; the grids are drawn from those two row
 * sets. Amounts get into the rows by typing, by double-click or by spreading a total, and OkClick
 * then checks both sets, builds one request and posts it. AutoClick leaves the grids out and posts
 * a plan allocated from fresh queries. The constructor only builds and wires the widgets, so Start
 * has to run before the window is shown, and closing gives back the locks and the claim.
 */
#include "transfers/windows/frmYscyf.h"

#include "platform/contract/CRef.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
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
#include "transfers/OpenVouchQuery.h"
#include "transfers/windows/TransferWindowKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>
#include <utility>

namespace arap {

namespace {

constexpr qint64 kHelpAr = 34006002;
constexpr qint64 kHelpAp = 35005002;

const QString kAmt = QStringLiteral("cZzAmount");
const QString kBal = QStringLiteral("cBalance");
const QString kCol7 = QStringLiteral("cCol7");
// Order matters: the captions, widths and alignments in layOutGrid and the value lists in fillGrid
// are matched to these names by position, so a field added here needs an entry in each of them.
const QStringList kFields{QStringLiteral("cMain"),       QStringLiteral("cSub"),        QStringLiteral("cTypeName"),
                          QStringLiteral("cVouchID"),    QStringLiteral("dVouchDate"),  QStringLiteral("cContractID"),
                          QStringLiteral("cContractName"), kCol7,                        kBal,
                          kAmt};
// The stored caption formats of the two grids.
const QString kFormat1 = QStringLiteral(
    "主号|子号|^ 单据类型 |^ 单据编号 |^ 单据日期 |^ 合同号 |^ 合同名称 |^ 产品名称 |^   金    额  |^   转账金额  ");
const QString kFormat2 = QStringLiteral(
    "主号|子号|^ 单据类型 |^ 单据编号 |^ 单据日期 |^ 合同号 |^ 合同名称 |^ 产品名称 |^  金    额  |^  转账金额  ");

// Without globals the window falls back to the receivable side, so it can still be built.
Side sideNow() { return hasGlobals() ? globals().side() : Side::AR; }
Side otherOf(Side s) { return s == Side::AP ? Side::AR : Side::AP; }
QString boxText(const QLineEdit* e) { return e->text().trimmed(); }
// These two texts double as a flag in Label13: checkCell writes the outcome of an amount entry
// there and OkClick reads it back before it posts.
const QString kSuccess = QStringLiteral("成功");
const QString kFailure = QStringLiteral("失败");

}  // namespace

// The locks call sideNow() themselves because m_side gets its value only in the body. m_lock1
// belongs to the own side's partner and m_lock2 to the opposite side's.
frmYscyf::frmYscyf(QWidget* parent)
    : QDialog(parent), m_lock1(sideNow()), m_lock2(otherOf(sideNow()))
{
    m_side = sideNow();
    m_sysId = sideText(m_side);
    m_otherId = sideText(otherOf(m_side));
    setObjectName(QStringLiteral("frmYscyf"));
    setWindowTitle(QStringLiteral("应收冲应付"));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    const auto button = [](QWidget* owner, const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), owner);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default, so Enter in a field would click one of them.
        // With that off, Enter is left to the focus move in eventFilter.
        b->setAutoDefault(false);
        return b;
    };

    auto* ownPage = new QWidget(SSTab1);
    // The index carries the meaning: 0 partner, 1 department, 2 exchange rate, 3 person. Edit3 has
    // no slot for the rate, which is edtRate2 on that page, so index 2 is the rate here but the
    // person there.
    const char* ownNames[4] = {"Edit2_0", "Edit2_1", "Edit2_2", "Edit2_3"};
    for (int i = 0; i < 4; ++i) Edit2[i] = NewFilterBox(ownNames[i], ownPage);
    cmdCus = NewReferButton("cmdCus", ownPage);
    cmdDeptAR = NewReferButton("cmdDeptAR", ownPage);
    cmdPersonAR = NewReferButton("cmdPersonAR", ownPage);
    Combo1 = NewFilterList("Combo1", ownPage);
    txtContractID1 = NewFilterBox("txtContractID1", ownPage);
    CmdContractID1 = NewReferButton("CmdContractID1", ownPage);
    SuperGrid1 = new VouchList(ownPage);
    SuperGrid1->setObjectName(QStringLiteral("SuperGrid1"));
    cmdFindAr = button(ownPage, "cmdFindAr", "过滤");
    cmdAllAr = button(ownPage, "cmdAllAr", "分摊");
    {
        auto* g = new QGridLayout;
        g->setColumnStretch(1, 1);
        g->setColumnStretch(4, 1);
        AddFilterRow(g, QStringLiteral("客户"), Edit2[0], cmdCus, Edit2[1], cmdDeptAR, QStringLiteral("部门"));
        AddFilterRow(g, QStringLiteral("币种"), Combo1, nullptr, Edit2[2], nullptr, QStringLiteral("汇  率"));
        AddFilterRow(g, QStringLiteral("业务员"), Edit2[3], cmdPersonAR, txtContractID1, CmdContractID1, QStringLiteral("合同号"));
        auto* b = new QHBoxLayout;
        b->addStretch();
        b->addWidget(cmdFindAr);
        b->addWidget(cmdAllAr);
        auto* v = new QVBoxLayout(ownPage);
        v->addLayout(g);
        v->addWidget(SuperGrid1, 1);
        v->addLayout(b);
    }
    auto* otherPage = new QWidget(SSTab1);
    const char* otherNames[3] = {"Edit3_0", "Edit3_1", "Edit3_2"};
    for (int i = 0; i < 3; ++i) Edit3[i] = NewFilterBox(otherNames[i], otherPage);
    cmdSup = NewReferButton("cmdSup", otherPage);
    cmdDeptAP = NewReferButton("cmdDeptAP", otherPage);
    cmdPersonAP = NewReferButton("cmdPersonAP", otherPage);
    CmbMoney2 = NewFilterList("CmbMoney2", otherPage);
    edtRate2 = NewFilterBox("edtRate2", otherPage);
    txtContractID2 = NewFilterBox("txtContractID2", otherPage);
    CmdContractID2 = NewReferButton("CmdContractID2", otherPage);
    SuperGrid2 = new VouchList(otherPage);
    SuperGrid2->setObjectName(QStringLiteral("SuperGrid2"));
    cmdFindAp = button(otherPage, "cmdFindAp", "过滤");
    cmdAllAp = button(otherPage, "cmdAllAp", "分摊");
    {
        auto* g = new QGridLayout;
        g->setColumnStretch(1, 1);
        g->setColumnStretch(4, 1);
        AddFilterRow(g, QStringLiteral("供应商"), Edit3[0], cmdSup, Edit3[1], cmdDeptAP, QStringLiteral("部  门"));
        AddFilterRow(g, QStringLiteral("币  种"), CmbMoney2, nullptr, edtRate2, nullptr, QStringLiteral("汇  率"));
        AddFilterRow(g, QStringLiteral("业务员"), Edit3[2], cmdPersonAP, txtContractID2, CmdContractID2, QStringLiteral("合同号"));
        auto* b = new QHBoxLayout;
        b->addStretch();
        b->addWidget(cmdFindAp);
        b->addWidget(cmdAllAp);
        auto* v = new QVBoxLayout(otherPage);
        v->addLayout(g);
        v->addWidget(SuperGrid2, 1);
        v->addLayout(b);
    }
    SSTab1->addTab(ownPage, QStringLiteral("应收"));
    SSTab1->addTab(otherPage, QStringLiteral("应付"));
    // The partner captions are the filter rows' first labels.
    const auto firstLabel = [](QWidget* page) {
        QLabel* first = nullptr;
        for (QLabel* l : page->findChildren<QLabel*>())
            if (!first && (l->text() == QStringLiteral("客户") || l->text() == QStringLiteral("供应商"))) first = l;
        return first;
    };
    // The labels are found by their caption, so this has to run before Start renames them for the
    // payable side. A null result is allowed for; Start tests both pointers.
    lblDw1 = firstLabel(ownPage);
    lblDw2 = firstLabel(otherPage);

    Edit1 = NewFilterBox("Edit1", this);
    cmdDate = NewReferButton("cmdDate", this);
    txtTotal = NewFilterBox("txtTotal", this);
    Opt1 = new QRadioButton(QStringLiteral("应收冲应付"), this);
    Opt1->setObjectName(QStringLiteral("Opt1"));
    Opt2 = new QRadioButton(QStringLiteral("预收冲预付"), this);
    Opt2->setObjectName(QStringLiteral("Opt2"));
    chkSign = new QCheckBox(QStringLiteral("负单据"), this);
    chkSign->setObjectName(QStringLiteral("chkSign"));
    lblMoney1 = new QLabel(QStringLiteral("币种1"), this);
    lblMoney1->setObjectName(QStringLiteral("lblMoney1"));
    lblMoney2 = new QLabel(QStringLiteral("币种2"), this);
    lblMoney2->setObjectName(QStringLiteral("lblMoney2"));
    Label13 = new QLabel(kSuccess, this);
    Label13->setObjectName(QStringLiteral("Label13"));
    // The three hidden labels serve as storage. Label13 keeps the outcome of the last amount
    // check, lblMoney1 and lblMoney2 the currency each grid was listed in, and OkClick relies on
    // all three.
    Label13->setVisible(false);
    lblMoney1->setVisible(false);
    lblMoney2->setVisible(false);
    cmdAuto = button(this, "cmdAuto", "自动转账");
    cmdOk = button(this, "cmdOk", "确定");
    cmdCancel = button(this, "cmdCancel", "取消");

    auto* foot = new QGridLayout;
    foot->addWidget(new QLabel(QStringLiteral("日期"), this), 0, 0);
    foot->addWidget(Edit1, 0, 1);
    foot->addWidget(cmdDate, 0, 2);
    foot->addWidget(new QLabel(QStringLiteral("转账总金额"), this), 0, 3);
    foot->addWidget(txtTotal, 0, 4);
    foot->addWidget(Opt1, 0, 5);
    foot->addWidget(Opt2, 0, 6);
    foot->addWidget(chkSign, 0, 7);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblMoney1);
    buttons->addWidget(lblMoney2);
    buttons->addWidget(Label13);
    buttons->addStretch();
    buttons->addWidget(cmdAuto);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(foot);
    layout->addLayout(buttons);

    // The first page is the session's own side whatever its widget names say: on the payable side
    // cmdCus opens the vendors and cmdSup the customers.
    const bool ap = m_side == Side::AP;
    const int own = ap ? kReferVendors : kReferCustomers;
    const int other = ap ? kReferCustomers : kReferVendors;
    connect(cmdCus, &QToolButton::clicked, this, [this, own] { ReferArchiveBox(Edit2[0], own); });
    connect(cmdSup, &QToolButton::clicked, this, [this, other] { ReferArchiveBox(Edit3[0], other); });
    connect(cmdDeptAR, &QToolButton::clicked, this, [this] { ReferArchiveBox(Edit2[1], kReferDepartments); });
    connect(cmdDeptAP, &QToolButton::clicked, this, [this] { ReferArchiveBox(Edit3[1], kReferDepartments); });
    connect(cmdPersonAR, &QToolButton::clicked, this, [this] { ReferArchiveBox(Edit2[3], kReferPersons); });
    connect(cmdPersonAP, &QToolButton::clicked, this, [this] { ReferArchiveBox(Edit3[2], kReferPersons); });
    connect(CmdContractID1, &QToolButton::clicked, this, [this] { referContract(true); });
    connect(CmdContractID2, &QToolButton::clicked, this, [this] { referContract(false); });
    connect(cmdDate, &QToolButton::clicked, this, [this] { referDate(); });
    connect(cmdFindAr, &QPushButton::clicked, this, [this] { FindOwnClick(); });
    connect(cmdFindAp, &QPushButton::clicked, this, [this] { FindOtherClick(); });
    connect(cmdAllAr, &QPushButton::clicked, this, [this] { AllClick(); });
    connect(cmdAllAp, &QPushButton::clicked, this, [this] { AllClick(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cmdAuto, &QPushButton::clicked, this, [this] { AutoClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    // activated and clicked fire on user action only. CurrencyClick can therefore set the other
    // list, and Start can tick the options, without these handlers running again.
    connect(Combo1, &QComboBox::activated, this, [this](int) { CurrencyClick(true); });
    connect(CmbMoney2, &QComboBox::activated, this, [this](int) { CurrencyClick(false); });
    connect(Opt1, &QRadioButton::clicked, this, [this] { ModeClick(); });
    connect(Opt2, &QRadioButton::clicked, this, [this] { ModeClick(); });
    connect(chkSign, &QCheckBox::clicked, this, [this] { SignClick(); });
    connect(txtTotal, &QLineEdit::textEdited, this, [this] { TotalEdited(); });
    connect(SuperGrid1, &VouchList::rowDoubleClicked, this, [this](int r, const QString& f) { RowDoubleClick(true, r, f); });
    connect(SuperGrid2, &VouchList::rowDoubleClicked, this, [this](int r, const QString& f) { RowDoubleClick(false, r, f); });
    // The filter gives these fields their check on leaving, their reference button on entering,
    // and the F2 and Enter keys. The two currency lists below are watched for keys only.
    for (QLineEdit* box : {Edit2[0], Edit2[1], Edit2[2], Edit2[3], Edit3[0], Edit3[1], Edit3[2], edtRate2, txtContractID1,
                           txtContractID2, Edit1, txtTotal})
        box->installEventFilter(this);
    Combo1->installEventFilter(this);
    CmbMoney2->installEventFilter(this);
    layOutGrid(SuperGrid1);
    layOutGrid(SuperGrid2);
    resize(1000, 620);
}

frmYscyf::~frmYscyf() = default;

void frmYscyf::adoptClaim(const QString& claim)
{
    // A claim held from before is given back first, so that taking over a new one does not leave
    // the old one standing.
    if (m_claim.held()) m_claim.release();
    m_claim = TaskClaim::adopt(claim);
}

void frmYscyf::Start()
{
    // Automatic transfer needs a total above zero; TotalEdited and TotalLeft enable the button
    // once there is one.
    cmdAuto->setEnabled(false);
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", m_side == Side::AP ? kHelpAp : kHelpAr);
    SSTab1->setCurrentIndex(0);
    for (QComboBox* c : {Combo1, CmbMoney2}) {
        c->clear();
        // A failed read leaves the list empty instead of stopping the window. Index -1 stands for
        // "no currency chosen yet", which the find routines and AutoClick test for before they
        // fill one in.
        Guarded(windowTitle(), [&] { c->addItems(ExchComboEntries(false)); });
        c->setCurrentIndex(-1);
    }
    // The constructor's captions are those of the receivable side, so only the payable side has
    // texts to replace.
    if (m_side == Side::AP) {
        setWindowTitle(QStringLiteral("应付冲应收"));
        if (lblDw1) lblDw1->setText(QStringLiteral("供应商"));
        if (lblDw2) lblDw2->setText(QStringLiteral("客  户"));
        SSTab1->setTabText(0, QStringLiteral("  应付  "));
        SSTab1->setTabText(1, QStringLiteral("  应收  "));
        Opt1->setText(QStringLiteral("应付冲应收"));
        Opt2->setText(QStringLiteral("预付冲预收"));
    }
    // The mode has to be set before showColumn7, which reads Opt2 to decide on the caption and
    // width of the seventh column.
    Opt1->setChecked(true);
    chkSign->setChecked(false);
    showColumn7();
    emptyGrids();
    if (HasCurrentSession())
        Edit1->setText(CheckDateText(CurrentSession().loginDate.toString(QStringLiteral("yyyy-MM-dd")), false));
    sLockDw1.clear();
    sLockDw2.clear();
    // A reference button shows only while its field has the focus; showButtonOf brings it back.
    for (QToolButton* b : {cmdCus, cmdDeptAR, cmdPersonAR, cmdSup, cmdDeptAP, cmdPersonAP, CmdContractID1, CmdContractID2, cmdDate})
        b->setVisible(false);
    SetGridStyle(SuperGrid1);
    SetGridStyle(SuperGrid2);
}

// The level is asked for again on each call, and each side has its own. Compared with
// kYscyfByLine, the own level decides whether the product column shows and whether negative own
// rows take part in offsetting.
int frmYscyf::ownLevel() const { return HasCurrentSession() ? OpenVouchLevel(CurrentSession(), m_sysId, 2) : 2; }
int frmYscyf::otherLevel() const { return HasCurrentSession() ? OpenVouchLevel(CurrentSession(), m_otherId, 2) : 2; }

void frmYscyf::layOutGrid(VouchList* grid)
{
    const QStringList captions = (grid == SuperGrid1 ? kFormat1 : kFormat2).split(QLatin1Char('|'));
    const int widths[10] = {0, 0, 1300, 1300, 1350, 1100, 1500, 1500, 1400, 1400};
    const int aligns[10] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
    QList<ColItem> cols;
    // The list's selection column is laid out but hidden, because rows are chosen by their amount
    // and not by a tick. The ten data columns follow it at positions 1 to 10.
    ColItem tick;
    tick.FieldName = VouchListModel::kSelCol;
    tick.Visible = false;
    tick.Width = 0;
    cols << tick;
    for (int c = 0; c < 10; ++c) {
        ColItem i;
        i.FieldName = kFields[c];
        QString caption = captions.value(c);
        // The caret is a layout mark of the stored format and not part of the caption. "^ 单据类型 "
        // becomes "单据类型"; spaces inside a caption stay.
        if (caption.startsWith(QLatin1Char('^'))) caption = caption.mid(1);
        i.Caption = caption.trimmed();
        i.Width = widths[c];
        // Width 0 marks a column as hidden, which is how the first two fields are carried along
        // without being seen.
        i.Visible = widths[c] > 0;
        i.Align = aligns[c];
        i.Pos = c + 1;
        cols << i;
    }
    grid->setColumns(cols);
    VouchListModel& m = grid->model();
    m.setEditMode(true);
    m.setColumnEditor(kAmt, VouchListModel::ColumnEditor::number(2));
    const bool own = grid == SuperGrid1;
    // Typed amounts go through checkCell, which puts them into the row set. The grid is told apart
    // once here and captured by value, since the hook outlives this call.
    m.setCellCheck([this, own](int row, const QString& f, QString& text) { return checkCell(own, row, f, text); });
    // The colour follows the check box at the time of painting, so the rows need no mark of their
    // own: all of them are red while negative documents are chosen.
    m.setRowForeground([this](int) -> QVariant {
        if (!chkSign->isChecked()) return {};
        return QColor(255, 0, 0);
    });
}

// Sets up the seventh column of both grids alike. Start calls it once, and ModeClick calls it when
// the user switches between documents and advances.
void frmYscyf::showColumn7()
{
    // By line the own side's option shows the products; the mode of
    // advances always shows the kind of money.
    const bool advances = Opt2->isChecked();
    const bool show = advances || ownLevel() == kYscyfByLine;
    for (VouchList* g : {SuperGrid1, SuperGrid2}) {
        QList<ColItem> cols = g->model().columns();
        for (ColItem& c : cols) {
            if (c.FieldName != kCol7) continue;
            // Three cases: advances give "款项类型" at width 1000, documents by line give "产品名称" at
            // width 1500, and otherwise the caption is empty, the width 0 and the column hidden.
            c.Caption = advances ? QStringLiteral("款项类型") : (show ? QStringLiteral("产品名称") : QString());
            c.Width = show ? (advances ? 1000 : 1500) : 0;
            c.Visible = show;
        }
        g->setColumns(cols);
    }
    // A new layout drops the rows: show them again.
    fillGrid(true);
    fillGrid(false);
}

// Binds a grid to its row set from scratch. Documents keep their order, so grid row n is rows[n -
// 1]; checkCell, RowDoubleClick and showAmounts depend on that.
void frmYscyf::fillGrid(bool own)
{
    const YscyfGrid& g = own ? m_own : m_other;
    VouchList* grid = own ? SuperGrid1 : SuperGrid2;
    QList<QVariantList> data;
    for (const YscyfRow& r : g.rows)
        data << QVariantList{QString(),
                             r.subKey,
                             r.typeName,
                             r.vouchId,
                             r.date.isValid() ? r.date.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
                             r.contractId,
                             r.contractName,
                             r.column7,
                             r.balance.toGroupedString(2),
                             AmountCellText(r.amount)};
    // One line follows the documents: the totals if there are any, otherwise a blank line. With
    // two documents the totals stand in grid row 3.
    if (g.hasDocuments())
        data << QVariantList{QString(), QString(), kYscyfTotal, QString(), QString(), QString(), QString(), QString(),
                             g.balanceTotal().toGroupedString(2), g.amountTotal().toGroupedString(2)};
    else data << QVariantList{QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                              QString(), QString()};
    VouchListModel& m = grid->model();
    m.setAppendMode(false);
    m.bind(RecordSet(kFields, data));
    for (int row = 1; row < m.Rows(); ++row) {
        const int i = row - 1;
        const bool document = i < int(g.rows.size());
        // Typing is blocked on the line after the documents, which has no row behind it, and on
        // documents with a balance below zero. A balance of exactly zero stays open for typing.
        m.setCellLocked(row, kAmt, !document || g.rows[size_t(i)].balance < Money());
    }
    // The list's own totals row is not shown: the grid has its own.
    QTableView* view = grid->view();
    // The last model row moves with the number of documents. Rows hidden by an earlier fill are
    // therefore shown again before the new last one is hidden.
    for (int i = 0; i < m.rowCount() - 1; ++i) view->setRowHidden(i, false);
    view->setRowHidden(m.rowCount() - 1, true);
}

// Writes only the amount cells and the total, without binding the grid again, so it can be used
// from within a cell check. It expects the grid to show the same rows in the same order as the
// last fillGrid.
void frmYscyf::showAmounts(bool own)
{
    const YscyfGrid& g = own ? m_own : m_other;
    VouchListModel& m = (own ? SuperGrid1 : SuperGrid2)->model();
    for (int i = 0; i < int(g.rows.size()); ++i) m.setText(i + 1, kAmt, AmountCellText(g.rows[size_t(i)].amount));
    if (g.hasDocuments()) m.setText(int(g.rows.size()) + 1, kAmt, g.amountTotal().toGroupedString(2));
}

// Drops the listed documents with their amounts and redraws both grids. The partner locks and the
// remembered partner texts are left as they are.
void frmYscyf::emptyGrids()
{
    m_own.rows.clear();
    m_other.rows.clear();
    fillGrid(true);
    fillGrid(false);
}

// Takes a typed amount into the row set and returns whether the cell may keep it. Other columns
// and the line after the documents are turned down without a message. text goes both ways: it
// comes in as typed and leaves as the stored amount formatted for the cell.
bool frmYscyf::checkCell(bool own, int row, const QString& field, QString& text)
{
    YscyfGrid& g = own ? m_own : m_other;
    if (field.compare(kAmt, Qt::CaseInsensitive) != 0 || row < 1 || row > int(g.rows.size())) return false;
    // The own grid offsets negative lines only by line; the counterpart always.
    const bool offset = !own || ownLevel() == kYscyfByLine;
    const TransferAnswer a = EnterTransferAmount(g.rows, row - 1, text, offset);
    // The failure text has to be set even when the answer has no message, because it is what keeps
    // OkClick from posting after a refused entry.
    if (!a.ok) {
        Label13->setText(kFailure);
        if (!a.text.isEmpty()) SysMsgBox(a.text, a.flags);
        (own ? SuperGrid1 : SuperGrid2)->setFocus();
        return false;
    }
    text = AmountCellText(g.rows[size_t(row - 1)].amount);
    // The entry was given all rows of the grid and not just this one, so the whole amount column
    // and the total are written again.
    showAmounts(own);
    if (own) Label13->setText(kSuccess);
    return true;
}

void frmYscyf::RowDoubleClick(bool own, int row, const QString& field)
{
    YscyfGrid& g = own ? m_own : m_other;
    // A double-click in the amount column is left to the cell's editor; anywhere else on a
    // document it toggles that document's amount. Grid row 1 is rows[0], hence the range and the
    // row - 1 below.
    if (field.compare(kAmt, Qt::CaseInsensitive) == 0 || row < 1 || row > int(g.rows.size())) return;
    const bool offset = !own || ownLevel() == kYscyfByLine;
    const TransferAnswer a = ToggleTransferAmount(g.rows, row - 1, offset);
    // The amounts are redrawn before the message, so the grid already shows the state the message
    // speaks of.
    showAmounts(own);
    if (!a.ok && !a.text.isEmpty()) SysMsgBox(a.text, a.flags);
}

void frmYscyf::AllClick()
{
    // An open cell editor is closed first so that its value passes checkCell before the spread
    // overwrites the rows. A refused entry stops the spread.
    if (!SuperGrid1->endEdit() || !SuperGrid2->endEdit()) return;
    // An empty or unreadable total counts as zero. The find pages' two spread buttons both end
    // here, and the spread works on both row sets at once.
    const std::optional<Money> total = readAmount(plainNumberText(txtTotal->text()));
    SpreadTransferTotals(m_own.rows, m_other.rows, total.value_or(Money()));
    showAmounts(true);
    showAmounts(false);
}

// Shows the message first and moves the focus after it, so the field has the focus once the box is
// gone. The result is always false, which lets a caller refuse and return in one statement; a null
// focus leaves the focus alone.
bool frmYscyf::refuse(QWidget* focus, const QString& text, int flags)
{
    SysMsgBox(text, flags);
    if (focus) focus->setFocus();
    return false;
}

// True means the caller may go on. An answer names its field by object name, such as "Edit1",
// which is looked up among the window's children; a refusal without text still stops the caller,
// only silently.
bool frmYscyf::showAnswer(const TransferAnswer& a)
{
    if (a.ok) return true;
    QWidget* focus = a.focus.isEmpty() ? nullptr : findChild<QWidget*>(a.focus);
    if (a.text.isEmpty()) return false;
    return refuse(focus, a.text, a.flags);
}

QString frmYscyf::codeOf(PubSvc::Archive archive, const QString& text) const { return ArchiveCodeOf(archive, text); }

// The side picks the archive: on the payable side this page's partner is looked up as a vendor,
// and otherCode does the reverse. LeaveField, OkClick and AutoClick take an empty result as an
// unknown partner.
QString frmYscyf::ownCode() const
{
    return codeOf(m_side == Side::AP ? PubSvc::Archive::Vendor : PubSvc::Archive::Customer, boxText(Edit2[0]));
}

QString frmYscyf::otherCode() const
{
    return codeOf(m_side == Side::AP ? PubSvc::Archive::Customer : PubSvc::Archive::Vendor, boxText(Edit3[0]));
}

std::optional<QDate> frmYscyf::dateOfField() const { return DateOfBox(Edit1); }

// A field without a readable date and one with an invalid date are refused alike. date is written
// only on success.
bool frmYscyf::dateOrRefuse(QDate& date)
{
    const std::optional<QDate> d = dateOfField();
    if (!d || !d->isValid()) return refuse(Edit1, QStringLiteral("日期非法"));
    date = *d;
    return true;
}

bool frmYscyf::lockFor(PartnerLock& lock, QString& lockedText, QLineEdit* box, const QString& code)
{
    return LockListedPartner(lock, lockedText, box, code, windowTitle(), mb::Information);
}

// Lists the own side's documents. The order is date, partner, currency, lock, query, so a refusal
// up to the lock leaves the rows listed before in place.
void frmYscyf::FindOwnClick()
{
    const Session s = CurrentSession();
    if (boxText(Edit1).isEmpty()) Edit1->setText(CheckDateText(s.loginDate.toString(QStringLiteral("yyyy-MM-dd")), false));
    QDate date;
    if (!dateOrRefuse(date)) return;
    TransferDateWords words;
    // The wording is set here so that this one refusal can be recognised by its text below. It
    // alone loses its focus target, so the cursor is not moved to the date field.
    words.afterLogin = QStringLiteral("转账日期大于本会计日");
    TransferAnswer a = CheckTransferDate(s, date, words, QStringLiteral("Edit1"));
    a.flags = 64;
    if (a.text == words.afterLogin) a.focus.clear();
    if (!showAnswer(a)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Gives the normal cursor back on each way out below, the refusals included.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (boxText(Edit2[0]).isEmpty()) {
        refuse(nullptr, m_side == Side::AP ? QStringLiteral("请您选择输入供应商名称") : QStringLiteral("请您选择输入客户名称"));
        return;
    }
    if (Combo1->currentText().trimmed().isEmpty()) {
        // A missing currency is taken from the other page first, then from the first entry. The
        // test is repeated because setCurrentText on a list that is not editable changes nothing
        // when it has no such entry.
        if (!CmbMoney2->currentText().trimmed().isEmpty()) Combo1->setCurrentText(CmbMoney2->currentText());
        if (Combo1->currentText().trimmed().isEmpty() && Combo1->count() > 0) Combo1->setCurrentIndex(0);
    }
    YscyfFilter f;
    f.side = m_side;
    f.partner = ownCode();
    f.dept = codeOf(PubSvc::Archive::Department, boxText(Edit2[1]));
    f.person = codeOf(PubSvc::Archive::Person, boxText(Edit2[3]));
    f.currency = Combo1->currentText().trimmed();
    f.date = date;
    f.advances = Opt2->isChecked();
    f.negative = chkSign->isChecked();
    f.contract = boxText(txtContractID1);
    // The partner is locked before its documents are read, so the balances listed are those of a
    // partner this window already holds.
    if (!lockFor(m_lock1, sLockDw1, Edit2[0], f.partner)) return;
    RecordSet rs;
    m_own.rows.clear();
    // A query that fails leaves the grid without documents.
    if (Guarded(windowTitle(), [&] { rs = GetOpenVouchRst(s, YscyfCondition(f), m_sysId, YscyfKindMask(f.advances)); }))
        m_own.load(rs, m_side, ownLevel(), f.advances);
    fillGrid(true);
    // The listed currency is kept apart from the list box, which the user can still change;
    // OkClick puts it back before posting.
    if (m_own.hasDocuments()) lblMoney1->setText(f.currency);
    // Both grids have to come from the same mode, so it is fixed from the first listing on, even
    // one that found nothing. finishTransfer and AutoClick open it again.
    Opt1->setEnabled(false);
    Opt2->setEnabled(false);
}

void frmYscyf::FindOtherClick()
{
    const Session s = CurrentSession();
    if (boxText(Edit1).isEmpty()) Edit1->setText(CheckDateText(s.loginDate.toString(QStringLiteral("yyyy-MM-dd")), false));
    QDate date;
    if (!dateOrRefuse(date)) return;
    // This side's year and start, then the other side's closing (not this
    // side's), then the login date.
    TransferDateWords words;
    words.afterLogin = QStringLiteral("转账日期大于本会计日");
    TransferAnswer a = CheckTransferDate(s, date, words, QStringLiteral("Edit1"));
    // Two answers of the shared check are set aside and decided below: its closing is the own
    // side's, and its login date would come too early. A date after the login date that lies in a
    // period the other side has closed is thus refused for the closing.
    if (a.text == words.closed || a.text == words.afterLogin) a = TransferAnswer{};
    if (a.ok) {
        const int period = s.calendar.periodOf(date);
        // The last closed period is itself closed. If the other side is closed up to period 5, a
        // date in period 5 is refused and one in period 6 goes on to the login date.
        if (ClosedPeriodOf(s, m_otherId) >= period)
            a = TransferAnswer::refuse(QStringLiteral("转账日期所在月已结账，请重新输入日期"), QStringLiteral("Edit1"));
        else if (date > s.loginDate)
            a = TransferAnswer::refuse(words.afterLogin);
    }
    // Set after the answer may have been replaced, so the refusals made here get the same flags as
    // those of the shared check.
    a.flags = 64;
    if (!showAnswer(a)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (boxText(Edit3[0]).isEmpty()) {
        refuse(nullptr, m_side == Side::AP ? QStringLiteral("请您选择输入客户名称") : QStringLiteral("请您选择输入供应商名称"));
        return;
    }
    if (CmbMoney2->currentText().trimmed().isEmpty()) {
        if (!Combo1->currentText().trimmed().isEmpty()) CmbMoney2->setCurrentText(Combo1->currentText());
        if (CmbMoney2->currentText().trimmed().isEmpty() && CmbMoney2->count() > 0) CmbMoney2->setCurrentIndex(0);
    }
    YscyfFilter f;
    // The counterpart is read wholly as the opposite side: its side, its system id and its own
    // level go into the query and the load, while mode and sign are the ones both pages share.
    f.side = otherOf(m_side);
    f.partner = otherCode();
    f.dept = codeOf(PubSvc::Archive::Department, boxText(Edit3[1]));
    f.person = codeOf(PubSvc::Archive::Person, boxText(Edit3[2]));
    f.currency = CmbMoney2->currentText().trimmed();
    f.date = date;
    f.advances = Opt2->isChecked();
    f.negative = chkSign->isChecked();
    f.contract = boxText(txtContractID2);
    if (!lockFor(m_lock2, sLockDw2, Edit3[0], f.partner)) return;
    RecordSet rs;
    m_other.rows.clear();
    if (Guarded(windowTitle(), [&] { rs = GetOpenVouchRst(s, YscyfCondition(f), m_otherId, YscyfKindMask(f.advances)); }))
        m_other.load(rs, f.side, otherLevel(), f.advances);
    fillGrid(false);
    if (m_other.hasDocuments()) lblMoney2->setText(f.currency);
    Opt1->setEnabled(false);
    Opt2->setEnabled(false);
}

YscyfHead frmYscyf::headOf(const QDate& date) const
{
    const Session s = CurrentSession();
    YscyfHead h;
    // custCode holds the own page's partner and vendCode the counterpart, also on the payable
    // side, where the first is a vendor and the second a customer. Department and person come from
    // the own page alone.
    h.custCode = ownCode();
    h.vendCode = otherCode();
    h.deptCode = codeOf(PubSvc::Archive::Department, boxText(Edit2[1]));
    h.person = codeOf(PubSvc::Archive::Person, boxText(Edit2[3]));
    h.currency = Combo1->currentText().trimmed();
    // No currency, the first entry of the list and the session's local currency all count as local
    // and give rate 1. For any other currency the typed rate is used unchecked, so the callers
    // verify that it is above zero first.
    const bool local = h.currency.isEmpty() || Combo1->currentIndex() == 0 || h.currency == s.localCurrency;
    h.rate = local ? 1 : plainNumberText(Edit2[2]->text()).toDouble();
    h.date = date;
    h.pre = Opt2->isChecked();
    h.negative = chkSign->isChecked();
    return h;
}

// Returns the window to the state before a listing. The partner locks are not released here.
void frmYscyf::finishTransfer()
{
    emptyGrids();
    Opt1->setEnabled(true);
    Opt2->setEnabled(true);
}

// Posts what the two grids hold. Until the request is built, a refusal returns with the listed
// rows and amounts kept, so the user can correct and try again.
void frmYscyf::OkClick()
{
    // The flag has to be reset before the editors are closed: endEdit can run checkCell, which may
    // write the failure that is tested in the same breath.
    Label13->setText(kSuccess);
    if (!SuperGrid1->endEdit() || !SuperGrid2->endEdit() || Label13->text() == kFailure) return;
    if (!m_own.hasDocuments() && !m_other.hasDocuments()) return;
    const Session s = CurrentSession();
    QDate date;
    if (!dateOrRefuse(date)) return;
    if (!showAnswer(CheckYscyfSides(s, date, false, QStringLiteral("Edit1")))) return;
    // The grids decide, not the list boxes: if the currency was changed after listing, the one the
    // documents were listed in is restored before rates and currencies are compared.
    if (m_own.hasDocuments() && Combo1->currentText() != lblMoney1->text()) Combo1->setCurrentText(lblMoney1->text());
    if (m_other.hasDocuments() && CmbMoney2->currentText() != lblMoney2->text()) CmbMoney2->setCurrentText(lblMoney2->text());
    const bool ap = m_side == Side::AP;
    const QString ownCurrency = Combo1->currentText().trimmed();
    if (!ownCurrency.isEmpty() && Combo1->currentIndex() != 0 && ownCurrency != s.localCurrency) {
        if (boxText(Edit2[2]).isEmpty()) return void(refuse(Edit2[2], QStringLiteral("请您输入汇率")));
        if (plainNumberText(Edit2[2]->text()).toDouble() <= 0) return void(refuse(Edit2[2], QStringLiteral("汇率应大于0")));
    }
    // Currencies are compared only when both sides have documents; with one side listed there is
    // nothing to match.
    if (m_own.hasDocuments() && m_other.hasDocuments() && ownCurrency != CmbMoney2->currentText().trimmed()) {
        refuse(nullptr, (ap ? QStringLiteral("应付(") : QStringLiteral("应收(")) + ownCurrency +
                            (ap ? QStringLiteral(")与应收(") : QStringLiteral(")与应付(")) +
                            CmbMoney2->currentText().trimmed() + QStringLiteral(")的币种不同"));
        return;
    }
    // The partner fields are put back for the same reason as the currencies: the codes in the
    // request are read from these texts and must belong to the documents listed. ownCode and
    // otherCode run only after this, through headOf.
    if (m_own.hasDocuments() && !sLockDw1.isEmpty()) Edit2[0]->setText(sLockDw1);
    if (m_other.hasDocuments() && !sLockDw2.isEmpty()) Edit3[0]->setText(sLockDw2);
    const QString arWord = QStringLiteral("应收");
    const QString apWord = QStringLiteral("应付");
    const QString ownWord = ap ? apWord : arWord;
    const QString otherWord = ap ? arWord : apWord;
    Money s1;
    Money s2;
    // Tells rows without any amount from rows whose amounts are zero; the two get different
    // messages if both sums come out as zero.
    bool anyText = false;
    for (const auto& [grid, sum, word] : {std::tuple{&m_own, &s1, ownWord}, std::tuple{&m_other, &s2, otherWord}}) {
        for (const YscyfRow& r : grid->rows) {
            if (!r.amount) continue;
            anyText = true;
            if (r.amount->isZero()) continue;
            // The limit holds for positive balances only: 120 against a balance of 100 is refused,
            // while an amount on a negative balance goes into the sum as it is. Amounts of 100 and
            // -30 give 70.
            if (r.balance > Money() && r.balance < *r.amount) return void(refuse(nullptr, word + QStringLiteral("转账金额大于余额")));
            *sum += *r.amount;
        }
    }
    // Both sums can be zero although amounts were entered, for example 50 and -50 on one side.
    // Nothing would be moved then, so this is refused as well.
    if (s1.isZero() && s2.isZero()) {
        refuse(nullptr, anyText ? QStringLiteral("请您选择要转账的单据") : QStringLiteral("请您选择输入转账金额"));
        return;
    }
    if (s1 != s2) {
        // s1 is the own side, so the comparison flips on the payable side. With s1 = 100 and s2 =
        // 80 the receivables are larger on the receivable side, but on the payable side the 100
        // are payables and the result is false.
        const bool receivablesLarger = (s1 > s2) != ap;
        QString q;
        if (receivablesLarger)
            q = Opt1->isChecked() ? QStringLiteral("是否将应收剩余金额作为预付款处理") : QStringLiteral("是否将应收剩余金额作为应付款处理");
        else q = Opt1->isChecked() ? QStringLiteral("是否将应付剩余金额作为预收款处理") : QStringLiteral("是否将应付剩余金额作为应收款处理");
        // Unequal sums are allowed, but the remainder becomes a new item on the other side, so the
        // user has to agree. Any answer but yes leaves the grids untouched.
        if (SysMsgBox(q, mb::YesNo | mb::Question) != mb::IdYes) return;
    }
    for (const auto& [grid, word] : {std::pair{&m_own, ownWord}, std::pair{&m_other, otherWord}}) {
        for (const YscyfRow& r : grid->rows)
            if (r.amount && *r.amount > Money() && r.date > date)
                return void(refuse(nullptr, word + QStringLiteral("款日期应小于等于转账日期")));
    }
    // Read only now, after the partner and currency fields were put back, because the head takes
    // its codes from those fields.
    const YscyfHead head = headOf(date);
    if (head.custCode.isEmpty())
        return void(refuse(nullptr, QStringLiteral("请输入合法") + (ap ? QStringLiteral("供应商！") : QStringLiteral("客户！"))));
    if (head.vendCode.isEmpty())
        return void(refuse(nullptr, QStringLiteral("请输入合法") + (ap ? QStringLiteral("客户！") : QStringLiteral("供应商！"))));
    clsZZ request;
    // If building the request fails, nothing has been posted and the listed rows stay.
    if (!Guarded(windowTitle(), [&] { request = YscyfRequest(s, head, m_own, m_other); })) return;
    if (request.CDJlist1->count() > 0 || request.CDJlist2->count() > 0) {
        QString reason;
        const QString number = PostYscyf(s, request, reason);
        // An empty number means the posting failed and reason says why. The voucher is offered
        // only after a posting that gave a number, and a failure while making it does not undo the
        // transfer.
        if (!number.isEmpty()) {
            if (SysMsgBox(QStringLiteral("是否立即制单"), mb::YesNo | mb::Question) == mb::IdYes)
                Guarded(windowTitle(), [&] { MakeProcPZ(YscyfCode(m_side), number, QString()); });
        } else {
            SysMsgBox(reason, 0);
        }
    }
    // The grids are emptied after a failed posting too, so the next attempt starts from newly read
    // balances.
    finishTransfer();
}

// Transfers the typed total without listing: both partners are locked, read, allocated and posted
// in one run. Nothing is taken from the grids.
void frmYscyf::AutoClick()
{
    const Session s = CurrentSession();
    const bool ap = m_side == Side::AP;
    QDate date;
    if (!dateOrRefuse(date)) return;
    if (!showAnswer(CheckYscyfSides(s, date, true, QStringLiteral("Edit1")))) return;
    // Documents listed earlier are dropped here, because the run gives up the locks they were
    // listed under and may change their balances.
    emptyGrids();
    const QString own = ownCode();
    const QString other = otherCode();
    if (own.isEmpty())
        return void(refuse(nullptr, QStringLiteral("请输入合法") + (ap ? QStringLiteral("供应商！") : QStringLiteral("客户！"))));
    if (other.isEmpty())
        return void(refuse(nullptr, QStringLiteral("请输入合法") + (ap ? QStringLiteral("客户！") : QStringLiteral("供应商！"))));
    // If the own page has no currency, both pages get the first entry. If only the counterpart
    // lacks one, it follows the own page further down, and then the two have to agree.
    if (Combo1->currentText().trimmed().isEmpty() && Combo1->count() > 0) {
        Combo1->setCurrentIndex(0);
        CmbMoney2->setCurrentIndex(0);
    }
    const QString currency = Combo1->currentText().trimmed();
    if (Combo1->currentIndex() != 0 && currency != s.localCurrency) {
        if (boxText(Edit2[2]).isEmpty()) return void(refuse(Edit2[2], QStringLiteral("请您输入汇率")));
        if (plainNumberText(Edit2[2]->text()).toDouble() <= 0) return void(refuse(Edit2[2], QStringLiteral("汇率应大于0")));
    }
    if (CmbMoney2->currentText().trimmed().isEmpty()) CmbMoney2->setCurrentText(Combo1->currentText());
    if (currency != CmbMoney2->currentText().trimmed()) {
        refuse(nullptr, (ap ? QStringLiteral("应付(") : QStringLiteral("应收(")) + currency +
                            (ap ? QStringLiteral(")与应收(") : QStringLiteral(")与应付(")) +
                            CmbMoney2->currentText().trimmed() + QStringLiteral(")的币种不同"));
        return;
    }
    // The window's locks are given back; both partners are held for the run.
    Guarded(windowTitle(), [&] {
        m_lock1.release(s);
        m_lock2.release(s);
    });
    // The remembered partner texts go with the locks, since no listed documents depend on them any
    // more.
    sLockDw1.clear();
    sLockDw2.clear();
    // False covers both a lock held by another user, which is reported here by the partner's text,
    // and a failure while asking, which Guarded catches.
    const auto takeFor = [&](PartnerLock& lock, QLineEdit* box, const QString& code) {
        bool granted = false;
        if (!Guarded(windowTitle(), [&] { granted = lock.take(s, code); })) return false;
        if (!granted) SysMsgBox(boxText(box) + QStringLiteral("被其他用户锁定"), mb::Information);
        return granted;
    };
    if (!takeFor(m_lock1, Edit2[0], own)) return;
    if (!takeFor(m_lock2, Edit3[0], other)) {
        // Both partners are held or neither: if the second lock is not granted, the first is given
        // back before leaving.
        Guarded(windowTitle(), [&] { m_lock1.release(s); });
        return;
    }
    const Money total = readAmount(plainNumberText(txtTotal->text())).value_or(Money());
    YscyfHead head = headOf(date);
    YscyfFilter f;
    f.side = m_side;
    f.partner = own;
    f.dept = head.deptCode;
    f.person = head.person;
    f.currency = currency;
    f.date = date;
    f.advances = Opt2->isChecked();
    f.negative = chkSign->isChecked();
    f.contract = boxText(txtContractID1);
    // The counterpart's filter starts as a copy, so date, mode and sign are sure to be the same on
    // both sides. What belongs to a page is then replaced, and each of those fields has to be
    // named below.
    YscyfFilter g = f;
    g.side = otherOf(m_side);
    g.partner = other;
    g.dept = codeOf(PubSvc::Archive::Department, boxText(Edit3[1]));
    g.person = codeOf(PubSvc::Archive::Person, boxText(Edit3[2]));
    g.currency = CmbMoney2->currentText().trimmed();
    g.contract = boxText(txtContractID2);
    YscyfAutoPlan plan;
    // Both reads and the allocation share one guard: if any of them fails, no plan is used and
    // nothing is posted, but the locks are still released below.
    const bool read = Guarded(windowTitle(), [&] {
        const RecordSet mine = GetOpenVouchRst(s, YscyfCondition(f), m_sysId, YscyfKindMask(f.advances));
        const RecordSet theirs = GetOpenVouchRst(s, YscyfCondition(g), m_otherId, YscyfKindMask(g.advances));
        plan = YscyfAllocate(s, head, total, mine, ownLevel(), theirs, otherLevel());
    });
    if (read) {
        if (!plan.found()) {
            SysMsgBox(QStringLiteral("未找到转账的单据！"), mb::Information);
        } else if (plan.question.isEmpty() || SysMsgBox(plan.question, mb::YesNo | mb::Question) == mb::IdYes) {
            QString reason;
            const QString number = PostYscyf(s, plan.request, reason);
            if (!number.isEmpty()) {
                if (SysMsgBox(QStringLiteral("是否立即制单"), mb::YesNo | mb::Question) == mb::IdYes)
                    Guarded(windowTitle(), [&] { MakeProcPZ(YscyfCode(m_side), number, QString()); });
            } else {
                SysMsgBox(reason, mb::Critical);
            }
        }
    }
    // From the second lock on, every path has to come through here. An early return added in
    // between would have to release both locks itself.
    Guarded(windowTitle(), [&] {
        m_lock1.release(s);
        m_lock2.release(s);
    });
    Opt1->setEnabled(true);
    Opt2->setEnabled(true);
}

// Keeps both pages on one currency and both rate fields on one rate, whichever list was used.
void frmYscyf::CurrencyClick(bool own)
{
    QComboBox* chosen = own ? Combo1 : CmbMoney2;
    QComboBox* mirror = own ? CmbMoney2 : Combo1;
    mirror->setCurrentText(chosen->currentText());
    const QString currency = chosen->currentText().trimmed();
    QLineEdit* field = own ? Edit2[2] : edtRate2;
    if (currency.isEmpty()) {
        field->clear();
        return;
    }
    TransferRate rate;
    // The rate is looked up for the transfer date; if the field gives no date, the login date
    // stands in.
    const QDate date = dateOfField().value_or(CurrentSession().loginDate);
    if (!Guarded(windowTitle(), [&] { rate = RateOfCurrency(CurrentSession(), currency, date); })) return;
    for (QLineEdit* e : {Edit2[2], edtRate2}) {
        // The local currency takes no rate, so the field is emptied and closed. headOf uses 1 in
        // that case.
        if (rate.local) {
            e->clear();
            e->setEnabled(false);
            continue;
        }
        e->setEnabled(true);
        // Without a stored rate the field keeps its text, so a rate typed before is still there to
        // be checked by OkClick and AutoClick.
        if (rate.rate) e->setText(e == edtRate2 ? FormatNum(*rate.rate, 8, false) : rate.text);
        auto* v = new QDoubleValidator(0, 1e8, rate.decimals, e);
        // A double validator accepts exponents by default; the standard notation limits the field
        // to plain decimals. The field is the validator's parent and owns it, as setValidator
        // itself takes no ownership.
        v->setNotation(QDoubleValidator::StandardNotation);
        e->setValidator(v);
        e->setMaxLength(rate.digits + 1);
    }
}

// Only the column changes here. Rows need no new reading, because a listing disables the two
// options.
void frmYscyf::ModeClick() { showColumn7(); }

void frmYscyf::SignClick()
{
    if (!SuperGrid1->endEdit() || !SuperGrid2->endEdit()) return;
    // Rows listed for the other sign no longer fit the filter, so both grids have to be listed
    // again.
    emptyGrids();
}

void frmYscyf::TotalEdited()
{
    CheckTypedTotal(txtTotal);
    cmdAuto->setEnabled(TypedTotal(txtTotal) > Money());
}

// Repeats the button's test because the check on leaving may set the text by code, which does not
// raise textEdited. Leaving the total is never refused.
bool frmYscyf::TotalLeft()
{
    CheckLeftTotal(txtTotal);
    cmdAuto->setEnabled(TypedTotal(txtTotal) > Money());
    return true;
}

// Null means the field has no reference, as with the rates and the total. LeaveField uses that to
// let such fields go without a check.
QToolButton* frmYscyf::buttonOf(const QObject* box) const
{
    if (box == Edit2[0]) return cmdCus;
    if (box == Edit2[1]) return cmdDeptAR;
    if (box == Edit2[3]) return cmdPersonAR;
    if (box == Edit3[0]) return cmdSup;
    if (box == Edit3[1]) return cmdDeptAP;
    if (box == Edit3[2]) return cmdPersonAP;
    if (box == txtContractID1) return CmdContractID1;
    if (box == txtContractID2) return CmdContractID2;
    if (box == Edit1) return cmdDate;
    return nullptr;
}

void frmYscyf::showButtonOf(const QObject* box)
{
    for (QToolButton* b : {cmdCus, cmdDeptAR, cmdPersonAR, cmdSup, cmdDeptAP, cmdPersonAP, CmdContractID1, CmdContractID2, cmdDate})
        b->setVisible(b == buttonOf(box));
}

// Checks a field as the focus moves to next and puts the accepted value into it in its standard
// form. False means the refusal was shown and the field keeps its button.
bool frmYscyf::LeaveField(QWidget* widget, QWidget* next)
{
    auto* box = qobject_cast<QLineEdit*>(widget);
    // A refusal opens a message box and sets the focus, and both raise further focus events while
    // the check still runs. m_leaving lets those pass without a second check.
    if (!box || m_leaving) return true;
    // The two rate fields show one rate, so leaving either copies its text to the other.
    if (box == Edit2[2]) {
        edtRate2->setText(Edit2[2]->text());
        return true;
    }
    if (box == edtRate2) {
        Edit2[2]->setText(edtRate2->text());
        return true;
    }
    if (box == txtTotal) return TotalLeft();
    QToolButton* own = buttonOf(box);
    // Going to the field's own button or to cancel is not checked; otherwise a half-typed value
    // would block the very way to look it up or to leave.
    if (!own || next == own || next == cmdCancel) return true;
    if (box == txtContractID1) {
        // The own contract is offered to the counterpart only if that field is empty, so a
        // contract typed there is not overwritten.
        if (boxText(txtContractID2).isEmpty()) txtContractID2->setText(txtContractID1->text());
        return true;
    }
    if (box == txtContractID2) return true;
    m_leaving = true;
    // Clears the flag on each of the many returns below, so that the next field is checked again.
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
        return true;
    }
    if (text.isEmpty()) return true;
    const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
    if (!pub) return true;
    const bool ap = m_side == Side::AP;
    if (box == Edit2[0]) {
        const QString code = ownCode();
        if (code.isEmpty()) return refuse(box, ap ? QStringLiteral("供应商非法") : QStringLiteral("客户非法"));
        // The partner field ends up with the code, while departments and persons below end up with
        // the name. The queries convert either back through codeOf.
        box->setText(code);
        const QString sql = ap ? QStringLiteral("SELECT cRelCustomer FROM Vendor WHERE cVenCode = ?")
                               : QStringLiteral("SELECT cRelVendor FROM Customer WHERE cCusCode = ?");
        // Each partner record can name its counterpart in the other archive, which is then filled
        // in for the second page. If a record is found, its value replaces what stood there; a
        // failing query leaves the field and the checking goes on.
        Guarded(windowTitle(), [&] {
            const RecordSet rs = CurrentSession().db->query(sql, {code});
            if (rs.recordCount() > 0) Edit3[0]->setText(rs.at(0, 0).toString());
        });
        return CheckDwAuth(box, m_sysId, QStringLiteral("R"));
    }
    if (box == Edit3[0]) {
        const QString code = otherCode();
        if (code.isEmpty()) return refuse(box, ap ? QStringLiteral("客户非法") : QStringLiteral("供应商非法"));
        box->setText(code);
        return CheckDwAuth(box, m_otherId, QStringLiteral("R"));
    }
    if (box == Edit2[1] || box == Edit3[1]) {
        // The typed text is turned into the code and back into the name, so a code and a name that
        // mean the same department leave the same text in the field.
        const QString code = pub->CodeName(PubSvc::Archive::Department, text, PubSvc::kToCode);
        if (code.isEmpty()) return refuse(box, QStringLiteral("部门非法"));
        box->setText(pub->CodeName(PubSvc::Archive::Department, code, PubSvc::kCodeToName));
        return CheckDeptAuth(box, QStringLiteral("R"));
    }
    if (box == Edit2[3] || box == Edit3[2]) {
        const QString code = pub->CodeName(PubSvc::Archive::Person, text, PubSvc::kToCode);
        if (code.isEmpty()) return refuse(box, QStringLiteral("业务员非法"));
        box->setText(pub->CodeName(PubSvc::Archive::Person, code, PubSvc::kCodeToName));
    }
    return true;
}

void frmYscyf::referContract(bool own)
{
    QLineEdit* box = own ? txtContractID1 : txtContractID2;
    Guarded(QStringLiteral("合同参照"), [&] {
        QString text = boxText(box);
        const ReferFilter filter = own ? OwnContractFilter(m_side) : CounterpartContractFilter(m_side);
        // The field changes only if the reference was confirmed with a contract; cancelling keeps
        // what was typed. The focus goes back to the field in either case, even after an error.
        if (CRef(CurrentReferContext()).RefRet(kRefContracts, filter, text) && !text.isEmpty()) box->setText(text);
    });
    box->setFocus();
}

void frmYscyf::referDate()
{
    ReferDate(Edit1, m_side == Side::AP ? QStringLiteral("应付冲应收日期") : QStringLiteral("应收冲应付日期"));
    // A date that cannot be read is left in the field, where LeaveField refuses it later.
    const QString d = CheckDateText(boxText(Edit1), false);
    if (!d.isEmpty()) Edit1->setText(d);
}

bool frmYscyf::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn && box) {
        showButtonOf(box);
    } else if (event->type() == QEvent::FocusOut && box) {
        // Qt has already moved the focus when this event arrives, so this is the widget about to
        // receive it, or null if the focus leaves the application.
        QWidget* next = QApplication::focusWidget();
        // The button stays visible when the focus goes to the button itself, as hiding it would
        // lose the click, and when the field was refused and gets the focus back.
        if (LeaveField(box, next) && next != buttonOf(box)) showButtonOf(nullptr);
    } else if (event->type() == QEvent::KeyPress) {
        if (PressButtonOnF2(watched, event,
                            {{Edit2[0], cmdCus}, {Edit2[1], cmdDeptAR}, {Edit2[3], cmdPersonAR}, {Edit3[0], cmdSup},
                             {Edit3[1], cmdDeptAP}, {Edit3[2], cmdPersonAP}, {txtContractID1, CmdContractID1},
                             {txtContractID2, CmdContractID2}, {Edit1, cmdDate}}))
            return true;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter moves on only from these fields. The contract, date and total fields are not among
        // them and pass the key on to their normal handling.
        const bool enterMoves = watched == Edit2[0] || watched == Edit2[1] || watched == Edit2[2] || watched == Edit2[3] ||
                                watched == Edit3[0] || watched == Edit3[1] || watched == Edit3[2] || watched == edtRate2 ||
                                watched == Combo1 || watched == CmbMoney2;
        if (enterMoves && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            FocusNext(static_cast<QWidget*>(watched), this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmYscyf::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        // The help number is the property that Start sets for the side. Only a plain F1 is taken;
        // other keys keep the dialog's own behaviour.
        ShowHelp(this, property("HelpContextID").toLongLong());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmYscyf::closeEvent(QCloseEvent* event)
{
    // The release runs once, even if the window gets more than one close event.
    if (!m_closed) {
        m_closed = true;
        // Closing is never refused; what fails on the way is let go.
        if (HasCurrentSession()) {
            const Session s = CurrentSession();
            for (PartnerLock* l : {&m_lock1, &m_lock2}) {
                // Each lock has its own try, so a failure on the first still lets the second one
                // and then the claim be released.
                try {
                    l->release(s);
                } catch (const std::exception&) {
                }
            }
        }
        m_claim.release();
    }
    event->accept();
}

void RegisterYscyfWindow(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmYscyf"), [](const WindowRequest& r) {
        frmYscyf w;
        // The claim is taken over before Start, so the window already owns it during setup. The
        // window lives on the stack and is gone once ShowModal returns.
        if (!r.claim.isEmpty()) w.adoptClaim(r.claim);
        w.Start();
        ShowModal(&w);
        return 1;
    });
}

}  // namespace arap
