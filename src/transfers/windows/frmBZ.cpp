/*
 * Runs a modal dialog that lists the open documents of one partner and moves chosen amounts to
 * another. FindClick checks the head fields, locks the source partner and loads its documents into
 * m_sheet; typing, double clicks and the two selection buttons then change m_sheet, and the grid
 * is written from it. OkClick hands the sheet and the head fields to m_sheet.move. Grid rows count
 * from 1 and sheet rows from 0, hence the row - 1 wherever one is turned into the other. Start has
 * to run after construction and before the window is shown, as it fills the currencies and the
 * defaults.
 */
#include "transfers/windows/frmBZ.h"

#include "platform/contract/CRef.h"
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
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

constexpr qint64 kHelpAr = 34006004;
constexpr qint64 kHelpAp = 35005004;

const QString kSub = QStringLiteral("cSub");
const QString kDir = QStringLiteral("cDir");
const QString kMove = QStringLiteral("iBzAmount");
// The order is binding: captions, widths and alignments in layOutGrid and the values in fillGrid
// are matched to these names by position. kDir and kMove have to be defined above, because
// constants of one source file are initialised from top to bottom.
const QStringList kFields{QStringLiteral("cInvCode"),   QStringLiteral("cSub"),          QStringLiteral("cTypeName"),
                          QStringLiteral("cVouchID"),   QStringLiteral("dVouchDate"),    QStringLiteral("cContractID"),
                          QStringLiteral("cContractName"), QStringLiteral("cInvName"),   kDir,
                          QStringLiteral("iAmount_f"),  QStringLiteral("iRAmount_f"),    kMove};

Side sideNow() { return hasGlobals() ? globals().side() : Side::AR; }
QString boxText(const QLineEdit* e) { return e->text().trimmed(); }

// An unset amount becomes an invalid variant, which keeps it distinct from an entered zero.
QVariant moneyCell(const std::optional<Money>& m) { return m ? m->toVariant() : QVariant(); }

}  // namespace

// m_lock asks sideNow() itself because the initialisers run before the body assigns m_side. The
// object names set below are more than labels: showAnswer finds the field to focus by them.
frmBZ::frmBZ(QWidget* parent) : QDialog(parent), m_lock(sideNow())
{
    m_side = sideNow();
    m_sysId = sideText(m_side);
    const bool ap = m_side == Side::AP;
    setObjectName(QStringLiteral("frmBZ"));
    setWindowTitle(ap ? QStringLiteral("应付冲应付") : QStringLiteral("应收冲应收"));

    auto* head = new QGroupBox(this);
    edtDw1 = NewFilterBox("edtDw1", head);
    cmdDw1 = NewReferButton("cmdDw1", head);
    edtDw2 = NewFilterBox("edtDw2", head);
    cmdDw2 = NewReferButton("cmdDw2", head);
    edtDept = NewFilterBox("edtDept", head);
    cmdDept = NewReferButton("cmdDept", head);
    edtPsn = NewFilterBox("edtPsn", head);
    cmdPsn = NewReferButton("cmdPsn", head);
    cmdBz = NewFilterList("cmdBz", head);
    edtRate = NewFilterBox("edtRate", head);
    edtDate = NewFilterBox("edtDate", head);
    cmdDate = NewReferButton("cmdDate", head);
    txtContractID1 = NewFilterBox("txtContractID1", head);
    CmdContractID1 = NewReferButton("CmdContractID1", head);
    auto* g = new QGridLayout(head);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);
    AddFilterRow(g, QStringLiteral("转出户"), edtDw1, cmdDw1, edtDw2, cmdDw2, QStringLiteral("转入户"));
    AddFilterRow(g, QStringLiteral("部  门"), edtDept, cmdDept, edtPsn, cmdPsn, QStringLiteral("业务员"));
    AddFilterRow(g, QStringLiteral("币  种"), cmdBz, nullptr, edtRate, nullptr, QStringLiteral("汇  率"));
    AddFilterRow(g, QStringLiteral("日  期"), edtDate, cmdDate, txtContractID1, CmdContractID1, QStringLiteral("合同号"));

    auto* kinds = new QHBoxLayout;
    // The position is the meaning: FindClick passes ChkType[0] to ChkType[3] to BzKindMask in this
    // order, so captions and arguments have to move together.
    const char* captions[4] = {"货款", ap ? "其他应付款" : "其他应收款", ap ? "预付款" : "预收款", "合同结算单"};
    for (int i = 0; i < 4; ++i) {
        ChkType[i] = new QCheckBox(QString::fromUtf8(captions[i]), this);
        ChkType[i]->setObjectName(QStringLiteral("ChkType%1").arg(i));
        kinds->addWidget(ChkType[i]);
    }
    kinds->addStretch();
    Option1 = new QRadioButton(QStringLiteral("有痕迹"), this);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("无痕迹"), this);
    Option2->setObjectName(QStringLiteral("Option2"));
    kinds->addWidget(Option1);
    kinds->addWidget(Option2);

    SuperGrid1 = new VouchList(this);
    SuperGrid1->setObjectName(QStringLiteral("SuperGrid1"));

    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default, so Enter in a field could press one. Here
        // Enter is used to go to the next field.
        b->setAutoDefault(false);
        return b;
    };
    cmdFind = button("cmdFind", "过滤");
    cmdAll = button("cmdAll", "全选");
    cmdNone = button("cmdNone", "全消");
    cmdOK = button("cmdOK", "确定");
    cmdCancel = button("cmdCancel", "取消");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdFind, cmdAll, cmdNone}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(head);
    layout->addLayout(kinds);
    layout->addWidget(SuperGrid1, 1);
    layout->addLayout(buttons);

    const int partnerKind = ap ? kReferVendors : kReferCustomers;
    connect(cmdDw1, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(edtDw1, partnerKind); });
    connect(cmdDw2, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(edtDw2, partnerKind); });
    connect(cmdDept, &QToolButton::clicked, this, [this] { ReferArchiveBox(edtDept, kReferDepartments); });
    connect(cmdPsn, &QToolButton::clicked, this, [this] { ReferArchiveBox(edtPsn, kReferPersons); });
    connect(cmdDate, &QToolButton::clicked, this, [this] {
        ReferDate(edtDate, QStringLiteral("日期"));
        // The picked date is brought into the form CheckDateText gives, the same one that leaving
        // the field produces.
        const QString d = CheckDateText(boxText(edtDate), false);
        if (!d.isEmpty()) edtDate->setText(d);
    });
    connect(CmdContractID1, &QToolButton::clicked, this, [this] { referContract(); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { FindClick(); });
    connect(cmdAll, &QPushButton::clicked, this, [this] { AllClick(); });
    connect(cmdNone, &QPushButton::clicked, this, [this] { NoneClick(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    // activated reports choices of the user, not setCurrentIndex. Code that sets the currency
    // itself has to call CurrencyClick afterwards, as FindClick does.
    connect(cmdBz, &QComboBox::activated, this, [this](int) { CurrencyClick(); });
    connect(SuperGrid1, &VouchList::rowDoubleClicked, this, [this](int row, const QString& f) { RowDoubleClick(row, f); });
    for (QLineEdit* box : {edtDw1, edtDw2, edtDept, edtPsn, edtRate, edtDate, txtContractID1}) box->installEventFilter(this);
    cmdBz->installEventFilter(this);
    layOutGrid();
    resize(980, 600);
}

frmBZ::~frmBZ() = default;

void frmBZ::adoptClaim(const QString& claim)
{
    // A claim already held is given back first, so the window has one at most. closeEvent releases
    // the one adopted here.
    if (m_claim.held()) m_claim.release();
    m_claim = TaskClaim::adopt(claim);
}

void frmBZ::Start()
{
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", m_side == Side::AP ? kHelpAp : kHelpAr);
    cmdBz->clear();
    Guarded(windowTitle(), [&] { cmdBz->addItems(ExchComboEntries(false)); });
    // Adding entries to an empty combo box selects the first one. Going back to -1 leaves the
    // currency open, and FindClick takes the first entry if it is still open then.
    cmdBz->setCurrentIndex(-1);
    Option1->setChecked(true);
    cmdAll->setEnabled(false);
    cmdNone->setEnabled(false);
    edtDate->setText(CheckDateText(CurrentSession().loginDate.toString(QStringLiteral("yyyy-MM-dd")), false));
    ChkType[0]->setChecked(true);
    ChkType[1]->setChecked(true);
    // The buttons stay hidden until their field gets the focus; showButtonOf then shows the one
    // that belongs to it.
    for (QToolButton* b : {cmdDw1, cmdDw2, cmdDept, cmdPsn, cmdDate, CmdContractID1}) b->setVisible(false);
    SetGridStyle(SuperGrid1);
}

void frmBZ::layOutGrid()
{
    // The constructor calls this, so a session may not exist yet. The product name column is shown
    // just when documents are kept open by line.
    const bool byLine = HasCurrentSession() && OpenVouchLevel(CurrentSession(), QString(), 2) == kLevelByLine;
    const QStringList captions{QStringLiteral("主号"),     QStringLiteral("子号"),     QStringLiteral("单据类型"),
                               QStringLiteral("单据编号"), QStringLiteral("单据日期"), QStringLiteral("合同号"),
                               QStringLiteral("合同名称"), QStringLiteral("产品名称"), QStringLiteral("方向"),
                               QStringLiteral("金    额"), QStringLiteral("余    额"), QStringLiteral("并账金额")};
    // A width of 0 also hides the column. cInvCode and cSub are therefore bound but not seen,
    // which leaves 9 visible columns, or 10 when the product name is shown.
    const int widths[12] = {0, 0, 1300, 1300, 1200, 1200, 1600, byLine ? 1600 : 0, 600, 1500, 1500, 1500};
    const int aligns[12] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 1};
    QList<ColItem> cols;
    ColItem tick;
    tick.FieldName = VouchListModel::kSelCol;
    tick.Visible = false;
    tick.Width = 0;
    cols << tick;
    for (int c = 0; c < 12; ++c) {
        ColItem i;
        i.FieldName = kFields[c];
        i.Caption = captions[c];
        i.Width = widths[c];
        i.Visible = widths[c] > 0;
        i.Align = aligns[c];
        // Position 0 belongs to the hidden tick column, so kFields[0] stands at 1 and kMove, the
        // twelfth, at 12.
        i.Pos = c + 1;
        cols << i;
    }
    SuperGrid1->setColumns(cols);
    VouchListModel& m = SuperGrid1->model();
    m.setMoneyFields({QStringLiteral("iAmount_f"), QStringLiteral("iRAmount_f"), kMove});
    for (const QString& f : {QStringLiteral("iAmount_f"), QStringLiteral("iRAmount_f"), kMove})
        m.setColFormat(f, QStringLiteral("#,##0.00"));
    m.setEditMode(true);
    m.setColumnEditor(kMove, VouchListModel::ColumnEditor::number(2));
    m.setCellCheck([this](int row, const QString& f, QString& text) { return checkCell(row, f, text); });
    m.setRowForeground([this](int row) -> QVariant {
        const int i = row - 1;
        // The bounds test is needed because the model has rows the sheet lacks: row 0 gives i =
        // -1, and the list's own totals row lies behind the last sheet row.
        if (i < 0 || i >= int(m_sheet.rows.size()) || !m_sheet.rows[size_t(i)].red) return {};
        return QColor(255, 0, 0);
    });
    emptyGrid();
}

void frmBZ::fillGrid()
{
    // Rebuilds the whole grid from m_sheet, one value per name in kFields. Nothing is read back
    // from the grid, so an open cell editor has to be ended before this runs, as AllClick and
    // NoneClick do.
    QList<QVariantList> data;
    for (const BzRow& r : m_sheet.rows) {
        data << QVariantList{r.cInvCode,
                             r.subKey,
                             r.typeName,
                             r.vouchId,
                             r.date.isValid() ? QVariant(r.date.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant(),
                             r.contractId,
                             r.contractName,
                             r.invName,
                             r.total ? QString() : r.direction,
                             r.amount.toVariant(),
                             r.balance.toVariant(),
                             moneyCell(r.move)};
    }
    VouchListModel& m = SuperGrid1->model();
    m.setAppendMode(false);
    m.bind(RecordSet(kFields, data));
    // Amounts can be typed in document rows alone; the direction totals are computed by the sheet,
    // and their cells are locked.
    for (int row = 1; row < m.Rows(); ++row) m.setCellLocked(row, kMove, !m_sheet.isDocument(row - 1));
    // The list's own totals row is not shown: the two direction totals are
    // rows. The view keeps hidden rows by position, so show the rest again.
    QTableView* view = SuperGrid1->view();
    // With 5 sheet rows the totals row is view row 5 and gets hidden. If the next list has 9, view
    // row 5 is a real row and would stay hidden without this loop; the totals row is then view row
    // 9.
    for (int i = 0; i < m.rowCount() - 1; ++i) view->setRowHidden(i, false);
    view->setRowHidden(m.rowCount() - 1, true);
}

void frmBZ::emptyGrid()
{
    // Sheet and grid are emptied together so that they agree. The partner lock, m_lockedText and
    // m_listed are left alone.
    m_sheet.clear();
    fillGrid();
}

void frmBZ::showTotals()
{
    // Writes the amounts of the total rows in place instead of binding the grid again, because
    // checkCell calls this while a typed cell is still being checked.
    VouchListModel& m = SuperGrid1->model();
    for (int i = 0; i < int(m_sheet.rows.size()); ++i) {
        const BzRow& r = m_sheet.rows[size_t(i)];
        if (r.total) m.setText(i + 1, kMove, r.move ? r.move->toString(2) : QString());
    }
}

bool frmBZ::checkCell(int row, const QString& field, QString& text)
{
    // Returning false rejects the entry, so columns other than kMove, and rows that are no
    // documents, cannot be changed by typing.
    if (field.compare(kMove, Qt::CaseInsensitive) != 0 || !m_sheet.isDocument(row - 1)) return false;
    const BzAnswer a = m_sheet.enter(row - 1, text);
    if (!a.ok) {
        // A refusal without text is silent, but the entry is rejected all the same.
        if (!a.text.isEmpty()) SysMsgBox(a.text, a.flags);
        return false;
    }
    // The cell shows what the sheet holds after enter, not what was typed, so an accepted 12.5
    // reads 12.50. text is both input and output here.
    const std::optional<Money>& moved = m_sheet.rows[size_t(row - 1)].move;
    text = moved ? moved->toString(2) : QString();
    showTotals();
    return true;
}

bool frmBZ::refuse(QWidget* focus, const QString& text, int flags)
{
    // The message comes first: the box takes the focus while it is open, and the field gets it
    // afterwards. The result is false in all cases, so a check can return this call directly.
    SysMsgBox(text, flags);
    if (focus) focus->setFocus();
    return false;
}

bool frmBZ::showAnswer(const TransferAnswer& a)
{
    if (a.ok) return true;
    // focus is an object name such as "edtDate". If no widget has that name, the message is shown
    // and the focus stays where it is.
    QWidget* focus = a.focus.isEmpty() ? nullptr : findChild<QWidget*>(a.focus);
    if (a.text.isEmpty()) return false;
    return refuse(focus, a.text, a.flags);
}

QString frmBZ::partnerCode(const QString& text) const
{
    const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
    // Without the service, or for a blank text, the result is empty, just as for a name without a
    // code.
    if (!pub || text.trimmed().isEmpty()) return QString();
    return pub->CodeName(PubSvc::Archive::Unit, text.trimmed(), PubSvc::kToCode);
}

QDate frmBZ::dateOfField() const
{
    // The pattern has to match the form CheckDateText returns. A text it cannot read comes back
    // empty and gives an invalid QDate.
    return QDate::fromString(CheckDateText(boxText(edtDate), false), QStringLiteral("yyyy/MM/dd"));
}

// The head fields are checked and the condition is built before the lock is touched, so a mistake
// in the fields changes neither the lock nor the current list.
void frmBZ::FindClick()
{
    const Session s = CurrentSession();
    if (boxText(edtDw1).isEmpty()) {
        refuse(edtDw1, QStringLiteral("请您选择输入转出户"));
        return;
    }
    if (boxText(edtDate).isEmpty())
        edtDate->setText(CheckDateText(s.loginDate.toString(QStringLiteral("yyyy-MM-dd")), false));
    const QDate date = dateOfField();
    if (!showAnswer(CheckTransferDate(s, date, TransferDateWords{}, QStringLiteral("edtDate")))) return;
    bool anyKind = false;
    for (QCheckBox* c : ChkType) anyKind = anyKind || c->isChecked();
    if (!anyKind) {
        refuse(nullptr, QStringLiteral("至少选择一种并账类型"));
        return;
    }
    // A currency left open becomes the first entry, and its rate is looked up as if the user had
    // chosen it.
    if (cmdBz->currentText().isEmpty() && cmdBz->count() > 0) {
        cmdBz->setCurrentIndex(0);
        CurrencyClick();
    }
    const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
    const QString source = partnerCode(boxText(edtDw1));
    ReferFilter condition = ReferFilter::equal(QStringLiteral("cDwCode"), source);
    condition.andEqual(QStringLiteral("cExch_Name"), cmdBz->currentText());
    // Documents dated after the transfer date are left out; those of the same day are included.
    condition.andAtMost(QStringLiteral("dVouchDate"), date.toString(QStringLiteral("yyyy-MM-dd")));
    if (pub && !boxText(edtDept).isEmpty())
        condition.andEqual(QStringLiteral("cDeptCode"), pub->CodeName(PubSvc::Archive::Department, boxText(edtDept), PubSvc::kToCode));
    if (pub && !boxText(edtPsn).isEmpty())
        condition.andEqual(QStringLiteral("cPerson"), pub->CodeName(PubSvc::Archive::Person, boxText(edtPsn), PubSvc::kToCode));
    if (!boxText(txtContractID1).isEmpty()) condition.andEqual(QStringLiteral("cContractID"), boxText(txtContractID1));

    // The new source is locked before the old one is let go; a refusal
    // leaves the list and the lock as they were.
    if (boxText(edtDw1) != m_lockedText || m_lockedText.isEmpty()) {
        bool granted = false;
        if (!Guarded(windowTitle(), [&] { granted = m_lock.take(s, source); })) return;
        if (!granted) {
            SysMsgBox(boxText(edtDw1) + QStringLiteral("被其他用户锁定"), mb::Exclamation);
            return;
        }
    }
    // Recorded before the query: the lock now belongs to this partner even if loading fails, and
    // OkClick restores the field from this text.
    m_lockedText = boxText(edtDw1);
    m_listed = true;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor gives the cursor back on each way out, the early return after a failed query
    // included.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The old rows go before the query, so a failed one leaves an empty grid and not the documents
    // of the previous partner under the new lock.
    emptyGrid();
    const int mask = BzKindMask(ChkType[0]->isChecked(), ChkType[1]->isChecked(), ChkType[2]->isChecked(),
                                ChkType[3]->isChecked());
    RecordSet rs;
    if (!Guarded(windowTitle(), [&] { rs = GetOpenVouchRst(s, condition, s.sysId(), mask); })) return;
    const bool byLine = OpenVouchLevel(s, s.sysId(), 2) == kLevelByLine;
    // Drawing is off while the rows are loaded and bound. The callback turns it on just for
    // processEvents, so that pending painting gets through during a long load.
    SuperGrid1->view()->setUpdatesEnabled(false);
    m_sheet.load(rs, s.side, byLine, [this](int) {
        SuperGrid1->view()->setUpdatesEnabled(true);
        QCoreApplication::processEvents();
        SuperGrid1->view()->setUpdatesEnabled(false);
    });
    // Without documents, rows such as totals could remain in the sheet. Clearing it keeps
    // rows.empty() a valid test for "nothing listed" in AllClick and NoneClick.
    if (m_sheet.documentCount() == 0) m_sheet.clear();
    fillGrid();
    SuperGrid1->view()->setUpdatesEnabled(true);
    const bool any = m_sheet.documentCount() > 0;
    cmdAll->setEnabled(any);
    cmdNone->setEnabled(any);
}

void frmBZ::AllClick()
{
    // Ending the edit sends an open amount through checkCell first. If it is refused, the
    // selection is not changed and the user can correct the cell.
    if (m_sheet.rows.empty() || !SuperGrid1->endEdit()) return;
    m_sheet.selectAll();
    fillGrid();
}

void frmBZ::NoneClick()
{
    if (m_sheet.rows.empty() || !SuperGrid1->endEdit()) return;
    m_sheet.clearAll();
    fillGrid();
}

void frmBZ::RowDoubleClick(int row, const QString& field)
{
    // A double click on the amount cell is left to editing; on another column of a document row it
    // toggles the row. One cell and the totals are rewritten, not the whole grid.
    if (field.compare(kMove, Qt::CaseInsensitive) == 0 || !m_sheet.isDocument(row - 1)) return;
    m_sheet.toggle(row - 1);
    const std::optional<Money>& moved = m_sheet.rows[size_t(row - 1)].move;
    SuperGrid1->model().setText(row, kMove, moved ? moved->toString(2) : QString());
    showTotals();
}

void frmBZ::CurrencyClick()
{
    const Session s = CurrentSession();
    const QString currency = cmdBz->currentText().trimmed();
    if (currency.isEmpty()) {
        edtRate->clear();
        return;
    }
    TransferRate rate;
    if (!Guarded(windowTitle(), [&] { rate = RateOfCurrency(s, currency, dateOfField()); })) return;
    // The local currency needs no rate, so the field is emptied and locked; OkClick then passes an
    // empty rate text.
    if (rate.local) {
        edtRate->clear();
        edtRate->setEnabled(false);
        return;
    }
    edtRate->setEnabled(true);
    if (rate.rate) edtRate->setText(rate.text);
    auto* v = new QDoubleValidator(0, 1e8, rate.decimals, edtRate);
    // The validator's default notation would also accept exponents such as 1e5.
    v->setNotation(QDoubleValidator::StandardNotation);
    edtRate->setValidator(v);
    // The extra character leaves room for the decimal point: with digits = 8 the field takes 9
    // characters, as in 1234.5678.
    edtRate->setMaxLength(rate.digits + 1);
}

void frmBZ::OkClick()
{
    // An amount still in the editor has to reach the sheet before the move reads it; a refused one
    // stops here.
    if (!SuperGrid1->endEdit()) return;
    const Session s = CurrentSession();
    if (boxText(edtDate).isEmpty()) edtDate->setText(CheckDateText(s.loginDate.toString(QStringLiteral("yyyy-MM-dd")), false));
    // The listed rows belong to the locked partner, so a source typed since the last filtering is
    // replaced by the locked text.
    edtDw1->setText(m_lockedText);
    // Before any list the grid holds its header alone: nothing to say.
    if (!m_listed) return;
    BzMoveArgs args;
    args.date = dateOfField();
    // The source is the code the lock holds, not a new lookup of the field, so the move concerns
    // the partner that is really locked.
    args.source = m_lock.held();
    args.target = boxText(edtDw2).isEmpty() ? QString() : partnerCode(boxText(edtDw2));
    // A target typed and never left goes as typed: the move refuses one
    // that is no partner of the side.
    if (!boxText(edtDw2).isEmpty() && args.target.isEmpty()) args.target = boxText(edtDw2);
    args.currency = cmdBz->currentText().trimmed();
    args.rateText = edtRate->text();
    BzMoveResult r;
    if (!Guarded(windowTitle(), [&] { r = m_sheet.move(s, args); })) return;
    // A move that was not tried keeps the list, so the user can correct the field named in the
    // answer and confirm again.
    if (!r.tried) {
        showAnswer(r.answer);
        return;
    }
    // A number means the move was recorded, and the voucher can be made from it at once. No number
    // after a try means it failed, with a reason if there is one.
    if (!r.number.isEmpty()) {
        if (SysMsgBox(QStringLiteral("是否立即制单"), mb::YesNo | mb::Question) == mb::IdYes)
            Guarded(windowTitle(), [&] { MakeProcPZ(QStringLiteral("BZ"), r.number, QString()); });
    } else {
        SysMsgBox(r.reason.isEmpty() ? QStringLiteral("记账失败") : QStringLiteral("记账失败\n") + r.reason, mb::Exclamation);
    }
    // After a try the list is dropped whether it succeeded or not, so a further move starts from
    // freshly read balances. The lock stays, and filtering the same partner again does not take it
    // anew.
    emptyGrid();
    cmdAll->setEnabled(false);
    cmdNone->setEnabled(false);
}

QToolButton* frmBZ::buttonOf(const QObject* box) const
{
    if (box == edtDw1) return cmdDw1;
    if (box == edtDw2) return cmdDw2;
    if (box == edtDept) return cmdDept;
    if (box == edtPsn) return cmdPsn;
    if (box == edtDate) return cmdDate;
    if (box == txtContractID1) return CmdContractID1;
    return nullptr;
}

void frmBZ::showButtonOf(const QObject* box)
{
    // A null box, or one without a button such as edtRate, hides all six, since no button equals
    // null.
    for (QToolButton* b : {cmdDw1, cmdDw2, cmdDept, cmdPsn, cmdDate, CmdContractID1}) b->setVisible(b == buttonOf(box));
}

// True means the field may be left, false that it was refused. Moving to its own button or to
// cancel skips the check, so a wrong text can still be replaced from the list or abandoned.
bool frmBZ::LeaveField(QLineEdit* box, QWidget* next)
{
    QToolButton* own = buttonOf(box);
    if (!own || next == own || next == cmdCancel || m_leaving || box == txtContractID1 || boxText(box).isEmpty())
        return true;
    // The message of a refusal takes the focus and can cause another focus-out. The flag makes
    // that nested call return at once, and Reset clears it on each return path.
    m_leaving = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_leaving};
    const QString text = boxText(box);
    if (box == edtDate) {
        const QString date = CheckDateText(text, false);
        if (date.isEmpty()) return refuse(box, QStringLiteral("日期非法"));
        box->setText(date);
        return true;
    }
    const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
    if (!pub) return true;
    if (box == edtDw1 || box == edtDw2) {
        const QString code = partnerCode(text);
        if (code.isEmpty())
            return refuse(box, m_side == Side::AP ? QStringLiteral("供应商非法") : QStringLiteral("客户非法"));
        // The partner field is rewritten as its code, while department and person below are shown
        // by name. The authority check follows the rewriting and decides the result.
        box->setText(code);
        return CheckDwAuth(box, m_sysId, QStringLiteral("R"));
    }
    if (box == edtDept) {
        const QString code = pub->CodeName(PubSvc::Archive::Department, text, PubSvc::kToCode);
        if (code.isEmpty()) return refuse(box, QStringLiteral("部门非法"));
        box->setText(pub->CodeName(PubSvc::Archive::Department, code, PubSvc::kCodeToName));
        return CheckDeptAuth(box, QStringLiteral("R"));
    }
    if (box == edtPsn) {
        const QString code = pub->CodeName(PubSvc::Archive::Person, text, PubSvc::kToCode);
        if (code.isEmpty()) return refuse(box, QStringLiteral("业务员非法"));
        box->setText(pub->CodeName(PubSvc::Archive::Person, code, PubSvc::kCodeToName));
    }
    return true;
}

void frmBZ::referContract()
{
    Guarded(QStringLiteral("合同参照"), [&] {
        QString text = boxText(txtContractID1);
        // text goes in as the present value and comes back as the choice. The field is overwritten
        // just when something was chosen; the focus returns to it in either case.
        if (CRef(CurrentReferContext()).RefRet(kRefContracts, OwnContractFilter(m_side), text) && !text.isEmpty())
            txtContractID1->setText(text);
    });
    txtContractID1->setFocus();
}

bool frmBZ::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn && box) {
        showButtonOf(box);
    } else if (event->type() == QEvent::FocusOut && box) {
        QWidget* next = QApplication::focusWidget();
        // If the focus went to the field's own button, that button has to stay visible, or the
        // click would have no target. After a refusal it stays too.
        if (LeaveField(box, next) && next != buttonOf(box)) showButtonOf(nullptr);
    } else if (event->type() == QEvent::KeyPress) {
        if (PressButtonOnF2(watched, event,
                            {{edtDw1, cmdDw1}, {edtDw2, cmdDw2}, {edtDept, cmdDept}, {edtPsn, cmdPsn}, {edtDate, cmdDate},
                             {txtContractID1, CmdContractID1}}))
            return true;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Date and contract fields are not in this set, so Enter there goes on to the default
        // handling. For the others the key is consumed after the focus moves, which keeps it from
        // the dialog.
        const bool enterMoves = watched == edtDw1 || watched == edtDw2 || watched == edtDept || watched == edtPsn ||
                                watched == edtRate || watched == cmdBz;
        if (enterMoves && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            FocusNext(static_cast<QWidget*>(watched), this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmBZ::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        // The help number is the property Start sets from the side.
        ShowHelp(this, property("HelpContextID").toLongLong());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmBZ::closeEvent(QCloseEvent* event)
{
    // The flag makes a repeated close event harmless: lock and claim are given back once. The
    // claim is released even if freeing the lock threw.
    if (!m_closed) {
        m_closed = true;
        // Closing is never refused; what fails on the way is let go.
        if (HasCurrentSession()) {
            const Session s = CurrentSession();
            try {
                m_lock.release(s);
            } catch (const std::exception&) {
            }
        }
        m_claim.release();
    }
    event->accept();
}

void RegisterTransferWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmBZ"), [](const WindowRequest& r) {
        // Each request builds its own window on the stack, which works because ShowModal returns
        // only after it is closed. The claim is adopted before Start, so closing the window gives
        // it back.
        frmBZ w;
        if (!r.claim.isEmpty()) w.adoptClaim(r.claim);
        w.Start();
        ShowModal(&w);
        return 1;
    });
}

}  // namespace arap
