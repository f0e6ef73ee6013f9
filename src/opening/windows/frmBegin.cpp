/*
 * Shows the opening documents of the receivable or payable side as one read-only list, with their
 * signed local total, and starts adding, deleting, importing, locating, comparing and printing
 * from it. Tool bar, keys and double click lead to the same handlers; these read the chosen row
 * from the sheet and turn its type name back into a document code. One list is open at a time,
 * held in g_list, and its two conditions must be set before a load. Deleting hides rows in place
 * instead of reloading, so a row height of 0 in the sheet marks a row that no longer counts. The
 * list closes only after its opening cards have closed.
 */
#include "opening/windows/frmBegin.h"

#include "opening/OpeningOps.h"
#include "opening/windows/frmJDQuery.h"
#include "opening/windows/frmQCDZ.h"
#include "opening/windows/frmbFilter.h"
#include "platform/db/Error.h"
#include "platform/docsvc/balance/ContractBalanceBO.h"
#include "platform/db/Db.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/print/PrintControl.h"
#include "platform/session/Session.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/FrozenColumns.h"
#include "platform/ui/ToolBarButtons.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/CurrentSession.h"
#include "shell/CardHelpers.h"
#include "shell/ErrorLog.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

constexpr qint64 kHelpAr = 34001007;
constexpr qint64 kHelpAp = 35001006;
// Put behind the side's id to name the task claim of the open list. It is begun when the window is
// registered as opened and ended in closeEvent, so both places must build the same name.
const QString kListClaim = QStringLiteral("36");
constexpr int kImportLogNumber = 54350;

// An entry with an empty key is a separator, which TBReDraw skips. ButtonClick compares the keys
// in lower case, so a key renamed here must be renamed there and in SetToolbarState.
const ToolBarButton kButtons[] = {
    {"Print", "打印"},   {"Preview", "预览"}, {"Output", "输出"}, {"", ""},          {"Add", "增加"},
    {"Delete", "删除"},  {"Import", "引入"},  {"", ""},           {"Filter", "过滤"}, {"Locate", "定位"},
    {"", ""},            {"Vouch", "单据"},   {"Update", "刷新"}, {"Compare", "对账"}, {"", ""},
    {"Help", "帮助"},    {"Quit", "退出"},
};

// Caption (AR / AP), width in twips, alignment (flex grid: 1 left, 4
// centre, 7 right).
struct ListColumn {
    const char* ar;
    // Null where the receivable caption serves both sides.
    const char* ap;
    // Zero hides the column in the grid, yet the sheet still holds its text.
    int width;
    int align;
};
constexpr int L = 1, C = 4, R = 7;
// The position in this table is the column number, so the rows must stay in the order of BeginCol;
// rowText fills its cells by the same numbers.
const ListColumn kColumns[BeginCol::Count] = {
    {"单据类型", nullptr, 1600, L}, {"单据编号", nullptr, 1600, L}, {"单据日期", nullptr, 1200, L},
    {"客户编号", "供应商编号", 0, L}, {"客户", "供应商", 2000, L},   {"合同类型", nullptr, 1000, L},
    {"合同号", nullptr, 1000, L},   {"合同", nullptr, 1000, L},     {"订单号", nullptr, 1000, L},
    {"科目", nullptr, 1500, L},     {"币种", nullptr, 800, L},      {"摘要", nullptr, 1800, L},
    {"方向", nullptr, 420, C},      {"原币余额", nullptr, 1600, R}, {"本币余额", nullptr, 1600, R},
    {"部门编号", nullptr, 0, L},    {"部门", nullptr, 1200, L},     {"项目大类编号", nullptr, 0, L},
    {"项目编号", nullptr, 0, L},    {"项目", nullptr, 1200, L},     {"业务员编号", nullptr, 0, L},
    {"业务员", nullptr, 1200, L},
};

// Object names of the windows that closeCards has to close before the list may go. A card kind
// left out here would stay open behind a closed list.
const char* const kOpeningCards[] = {"frmQcBill", "frmQcVouch", "frmQcClose", "frmQcNote"};

// The one open list, or null. As a QPointer it also turns null by itself when the widget is
// destroyed.
QPointer<frmBegin> g_list;

QString sysIdNow() { return hasGlobals() ? globals().sysId : QStringLiteral("AR"); }

// Read afresh on each call, so a month closed meanwhile shows at the next check. Without globals
// or system information the result is a default OpeningPeriods, which the callers pass on to the
// same tests.
OpeningPeriods periodsNow()
{
    OpeningPeriods p;
    if (!hasGlobals() || !globals().gSysInfo) return p;
    const SysInfo& info = *globals().gSysInfo;
    p.firstPeriod = info.FirstPeriod();
    p.lastClosed = info.LastClosedPeriod();
    p.loginYear = info.Year();
    p.thisStart = info.StartDate();
    p.glStart = info.StartDate(QStringLiteral("GL"));
    p.cmStart = info.StartDate(QStringLiteral("CM"));
    return p;
}

// The card control of an opening card, by its name or the first one.
ctlVoucher* cardControl(QWidget* form)
{
    // The name is tried first because a form may hold more than one such control; null when it has
    // none.
    if (auto* c = form->findChild<ctlVoucher*>(QStringLiteral("Voucher1"))) return c;
    return form->findChild<ctlVoucher*>();
}

bool isOpeningCard(const QWidget* form)
{
    for (const char* name : kOpeningCards)
        if (form->objectName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

// Builds the widgets and reads nothing from the database. The columns, captions and rows come in
// Start, after the window has been shown.
frmBegin::frmBegin(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmBegin"));
    setWindowTitle(QStringLiteral("期初余额"));
    // Settled once for the life of the window: captions, claims, help context and button rights
    // are all chosen by it.
    m_sysId = sysIdNow();
    m_sheet.setTypeName(GridSheet::kFlexGrid);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette pal = Picture1->palette();
    pal.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    Picture1->setPalette(pal);
    Label1 = new QLabel(QStringLiteral("期初余额明细表"), Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(QFont(QStringLiteral("宋体"), 15));
    Label1->setAlignment(Qt::AlignCenter);
    lblNatSum = new QLabel(QStringLiteral("本币合计"), Picture1);
    lblNatSum->setObjectName(QStringLiteral("lblNatSum"));
    txtNatSum = new QLineEdit(Picture1);
    txtNatSum->setObjectName(QStringLiteral("txtNatSum"));
    txtNatSum->setReadOnly(true);
    txtNatSum->setAlignment(Qt::AlignRight);
    txtNatSum->setMaximumWidth(220);
    ProgressBar1 = new QProgressBar(Picture1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMaximumWidth(200);
    ProgressBar1->hide();
    auto* band = new QVBoxLayout(Picture1);
    band->addWidget(Label1);
    auto* sumRow = new QHBoxLayout;
    sumRow->addWidget(lblNatSum);
    sumRow->addWidget(txtNatSum);
    sumRow->addStretch();
    sumRow->addWidget(ProgressBar1);
    band->addLayout(sumRow);

    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(&m_sheet);
    // Row 0 of the sheet carries the captions, so the view's own headers would only add a second,
    // empty heading. The hidden horizontal header still keeps the widths and the column order.
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setFocusPolicy(Qt::StrongFocus);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addWidget(Picture1);
    layout->addWidget(Grid, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->setObjectName(QStringLiteral("CTBCtrl1"));

    // Row 0 is the caption row and cannot become the current row through this handler. The buttons
    // are refreshed in either case, since deleting and opening depend on the selection.
    connect(Grid, &QTableView::pressed, this, [this](const QModelIndex& at) {
        if (at.row() > 0) setCurrentRow(at.row());
        SetToolbarState();
    });
    connect(Grid, &QTableView::doubleClicked, this, [this](const QModelIndex& at) {
        if (at.row() > 0) OpenVouch();
    });
}

frmBegin::~frmBegin() = default;

// Made at the first print, so a list that is never printed does not create one. The module id must
// equal the one printRows loads its format with, or a changed format would not be found again.
print::PrintControl& frmBegin::PrintControl1()
{
    if (!m_print) {
        m_print = std::make_unique<print::PrintControl>();
        // A format the user changes is kept at once.
        StorePrnFormatOnChange(*m_print, PrnModuleId(QStringLiteral("_Begin_")));
    }
    return *m_print;
}

// Runs once; a second call returns at once. The sheet's columns and caption row must stand before
// LoadVData, which cuts the sheet back to that row, and the buttons come last because they depend
// on the rows and the selection.
void frmBegin::Start()
{
    if (m_started) return;
    m_started = true;
    const bool ap = m_sysId == QLatin1String("AP");
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", ap ? kHelpAp : kHelpAr);
    TBReDraw();
    m_sheet.setCols(BeginCol::Count);
    m_sheet.setRows(1);
    m_sheet.setFixedRows(1);
    m_sheet.setFixedCols(2);
    m_sheet.setFont(QStringLiteral("宋体"), 9);
    for (int c = 0; c < BeginCol::Count; ++c) {
        const ListColumn& col = kColumns[c];
        // Column 3 reads 供应商编号 on the payable side and 客户编号 otherwise; column 0 has no payable
        // caption and reads 单据类型 on both.
        m_sheet.setText(0, c, QString::fromUtf8(ap && col.ap ? col.ap : col.ar));
        m_sheet.setColWidth(c, col.width);
        m_sheet.setColAlignment(c, col.align);
        Grid->setColumnHidden(c, col.width == 0);
        // Fifteen twips make one pixel at 96 dpi: a width of 1600 gives 106 pixels, the fraction
        // being dropped.
        if (col.width > 0) Grid->setColumnWidth(c, col.width / 15);
    }
    // The balances read beside the partner, in view on a narrow screen;
    // the columns keep their numbers (printing keeps the sheet's order).
    QHeaderView* h = Grid->horizontalHeader();
    // Only the visual order changes. With the partner at visual place 4, direction, foreign and
    // local balance go to 5, 6 and 7. Each comes from further right, so the partner and the
    // columns already moved keep their places.
    int at = h->visualIndex(BeginCol::Unit);
    for (int c : {int(BeginCol::Direction), int(BeginCol::Foreign), int(BeginCol::Local)}) h->moveSection(h->visualIndex(c), ++at);
    SetGridStyle(Grid);
    // Type and number stay in view while the list scrolls sideways.
    (new FrozenColumns(Grid))->setCount(m_sheet.fixedCols());
    LoadVData();
    CTBCtrl1->SetDisplayStyle(BigButtonTicked() ? 2 : 1);
    Form_Resize();
    SetToolbarState();
}

// The one test for a usable selection: 0 stands for no row, for the caption row and for a row
// hidden by a delete. An invalid index has row -1 and gives 0 too.
int frmBegin::currentRow() const
{
    const int row = Grid->currentIndex().row();
    return row >= 1 && row <= dataRows() && m_sheet.rowHeight(row) != 0 ? row : 0;
}

void frmBegin::setCurrentRow(int row)
{
    // A row outside the data clears the current cell, after which currentRow gives 0.
    if (row < 1 || row > dataRows()) {
        Grid->setCurrentIndex(QModelIndex());
        return;
    }
    Grid->setCurrentIndex(m_sheet.index(row, BeginCol::Number));
    Grid->selectRow(row);
}

// Gives one record as tab-separated text in BeginCol order, the form addItem takes. It may throw
// on a bad value; LoadVData then leaves that record out.
QString frmBegin::rowText(const RecordSet& rs, int r) const
{
    const auto f = [&](const char* name) { return rs.at(r, QLatin1String(name)); };
    const auto t = [&](const char* name) { return f(name).toString(); };
    // All cells start empty, so a column not filled below still keeps its place between the tabs.
    QStringList cells(BeginCol::Count);
    cells[BeginCol::TypeName] = t("cTypeName");
    cells[BeginCol::Number] = t("cVouchID");
    const QDate date = f("dVouchDate").toDate();
    cells[BeginCol::Date] = date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    cells[BeginCol::UnitCode] = t("cDwCode");
    cells[BeginCol::Unit] = t("cDwName");
    // Codes with their names beside them.
    const auto named = [](const QString& code, const QHash<QString, QString>& names) {
        // A code without a known name stands alone; code 1122 named 应收账款 would read "1122 应收账款".
        const QString name = names.value(code);
        return name.isEmpty() ? code : code + QLatin1Char(' ') + name;
    };
    cells[BeginCol::ContractType] = named(t("cContractTypeName"), m_contractTypeNames);
    cells[BeginCol::ContractId] = t("cContractID");
    cells[BeginCol::Contract] = t("cContractName");
    cells[BeginCol::OrderNo] = t("cOrderNo");
    cells[BeginCol::Account] = named(t("cCode"), m_accountNames);
    cells[BeginCol::Currency] = t("cExch_Name");
    cells[BeginCol::Digest] = t("cDigest");
    cells[BeginCol::Direction] = f("bD_c").toInt() != 0 ? QStringLiteral("借") : QStringLiteral("贷");
    // SetHJ later reads the local amount back from this text, so the total is the sum of the
    // two-decimal figures shown, not of the stored values.
    cells[BeginCol::Foreign] = f("iAmount_f").toMoney().toGroupedString(2);
    cells[BeginCol::Local] = f("iAmount").toMoney().toGroupedString(2);
    cells[BeginCol::DeptCode] = t("cDeptCode");
    cells[BeginCol::Dept] = t("cDepName");
    // The item columns only with both class and code; the person columns
    // only with a person.
    if (!f("cItem_Class").isNull() && !f("cItemCode").isNull()) {
        cells[BeginCol::ItemClass] = t("cItem_Class");
        cells[BeginCol::ItemCode] = t("cItemCode");
        // Without the service the class and code are still kept in their hidden columns and just
        // the name stays blank.
        const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
        cells[BeginCol::Item] = pub ? pub->ItemName(t("cItem_Class"), t("cItemCode")) : QString();
    }
    if (!f("cPerson").isNull()) {
        cells[BeginCol::PersonCode] = t("cPerson");
        cells[BeginCol::Person] = t("cPersonName");
    }
    return cells.join(QLatin1Char('\t'));
}

// Rebuilds the list from the two conditions: the names first, since rowText looks them up, then
// the records window by window. A failure anywhere leaves just the caption row and a total over no
// rows.
void frmBegin::LoadVData()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Its destructor undoes the wait cursor, the frozen grid and the progress bar on every way
    // out, an exception included.
    struct Restore {
        frmBegin* w;
        ~Restore()
        {
            w->Grid->setUpdatesEnabled(true);
            w->ProgressBar1->hide();
            QApplication::restoreOverrideCursor();
        }
    } restore{this};
    // Back to the header row.
    m_sheet.setRows(1);
    try {
        const Session s = CurrentSession();
        m_accountNames.clear();
        m_contractTypeNames.clear();
        const RecordSet accounts = s.db->query(QStringLiteral("SELECT cCode, cCode_Name FROM Code"));
        for (int r = 0; r < accounts.recordCount(); ++r)
            m_accountNames.insert(accounts.at(r, 0).toString(), accounts.at(r, 1).toString());
        const RecordSet types = s.db->query(QStringLiteral("SELECT cTypeCode, cTypeName FROM cm_type"));
        for (int r = 0; r < types.recordCount(); ++r) m_contractTypeNames.insert(types.at(r, 0).toString(), types.at(r, 1).toString());
        const RowFeed feed = OpeningListQuery(s, cVouchWhere, cVouchFilter).feed(*s.db);
        // The first window is read ahead of the loop because its size decides how the count is
        // found; the loop then uses it without reading it again.
        RecordSet rs = feed.window(0, kOpeningFeedWindow);
        // A list within one window is its own count; a longer one is
        // counted once for the progress bar.
        const qint64 count = rs.recordCount() < kOpeningFeedWindow
                                 ? rs.recordCount()
                                 : feed.totals({}, {}).at(0, QStringLiteral("iListCount")).toInt64();
        ProgressBar1->setMinimum(0);
        ProgressBar1->setValue(0);
        // Clamped because the bar takes an int. The extra one keeps the maximum above 0 for an
        // empty list, as Qt shows a moving busy bar when minimum and maximum are both 0.
        ProgressBar1->setMaximum(int(qMin<qint64>(count + 1, INT_MAX)));
        ProgressBar1->show();
        Grid->setUpdatesEnabled(false);
        qint64 offset = 0;
        for (;;) {
            if (offset > 0) rs = feed.window(offset, kOpeningFeedWindow);
            for (int r = 0; r < rs.recordCount(); ++r) {
                // Counted before the row is built, so a record left out still moves the bar.
                ProgressBar1->setValue(ProgressBar1->value() + 1);
                QString row;
                // A record that cannot be turned into a row is left out.
                try {
                    row = rowText(rs, r);
                } catch (const std::exception&) {
                    continue;
                }
                m_sheet.addItem(row);
            }
            // A window that is not full is the last one. When the records fill the windows
            // exactly, one more read brings none and ends the loop here.
            if (rs.recordCount() < kOpeningFeedWindow) break;
            offset += rs.recordCount();
        }
    } catch (const std::exception& e) {
        // The grid keeps its header; the reason is shown.
        m_sheet.setRows(1);
        PlainMsgBox(QString::fromUtf8(e.what()), QString(), mb::Critical);
    }
    // Hiding belongs to the view and is set apart from the sheet's text. Showing every row again
    // makes sure that a row number hidden by an earlier delete does not hide a new document.
    for (int r = 1; r <= dataRows(); ++r) Grid->setRowHidden(r, false);
    FitFigureColumns(Grid, 1);
    if (dataRows() > 0) setCurrentRow(1);
    SetHJ();
}

// Adds the debit rows and subtracts the others: 借 500.00 and 贷 120.00 give 380.00. It must run
// after each change to the rows, as the printed heading takes its figure from the field filled
// here.
void frmBegin::SetHJ()
{
    txtNatSum->clear();
    Money sum;
    for (int r = 1; r <= dataRows(); ++r) {
        // Height 0 marks a row whose document was deleted since the last load.
        if (m_sheet.rowHeight(r) == 0) continue;
        // Text that cannot be read as an amount counts as zero.
        const Money local = readAmount(m_sheet.text(r, BeginCol::Local)).value_or(Money());
        if (m_sheet.text(r, BeginCol::Direction) == QStringLiteral("借")) sum += local;
        else sum -= local;
    }
    txtNatSum->setText(NatSumText(sum));
}

// Sets the buttons from three things: whether there are rows, the period state and the selected
// row. Keys and the delete of settlements read these states too, so they must be current before
// either is used.
void frmBegin::SetToolbarState()
{
    const bool rows = dataRows() > 0;
    for (const char* key : {"print", "preview", "output"}) button(QLatin1String(key))->setEnabled(rows);
    const OpeningPeriods p = periodsNow();
    const bool add = OpeningEditable(p);
    button(QStringLiteral("add"))->setEnabled(add);
    const bool selected = currentRow() > 0;
    // Deleting needs a selected row and the same open period as adding; opening the document needs
    // the row alone.
    button(QStringLiteral("delete"))->setEnabled(selected && add);
    button(QStringLiteral("vouch"))->setEnabled(selected);
    button(QStringLiteral("compare"))->setVisible(OpeningCompareVisible(p));
    button(QStringLiteral("import"))->setVisible(OpeningImportVisible(p));
    if (!BigButtonTicked()) CTBCtrl1->Redraw();
    // The login's rights are applied after the states above, which would otherwise overwrite them;
    // the big buttons are redrawn once both are settled.
    if (hasGlobals() && globals().gLogin)
        ButtonRight::apply(m_sysId == QLatin1String("AP") ? QStringLiteral("Vou_AP_QC") : QStringLiteral("Vou_AR_QC"),
                           *globals().gLogin, Toolbar1);
    CTBCtrl1->Redraw();
}

void frmBegin::TBReDraw()
{
    for (const ToolBarButton& b : kButtons) {
        if (!*b.key) continue;
        if (QAction* a = button(QString::fromLatin1(b.key))) a->setToolTip(QString::fromUtf8(b.caption));
    }
    CTBCtrl1->Redraw();
}

void frmBegin::Form_Resize()
{
    // This hides the bar, not its actions: an action's own visible and enabled flags stay as set,
    // so the shortcut keys work without the bar.
    Toolbar1->setVisible(BigButtonTicked());
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    CTBCtrl1->arrange();
}

QString frmBegin::GetPrintHeader() const
{
    // The sum goes into the heading as it stands in the field, so print and screen show the same
    // figure.
    return QStringLiteral("<表头> <字段 名字='") + lblNatSum->text()
           + QStringLiteral("：' 对齐方式='左' 左顶点='0,200' 宽='800' 高='100'>") + txtNatSum->text()
           + QStringLiteral("</字段></表头>");
}

// Mode 0 prints, 1 previews and 2 outputs. With no rows nothing is done and the print control is
// not even made.
void frmBegin::printRows(int mode)
{
    if (dataRows() == 0) return;
    print::PrintControl& control = PrintControl1();
    Guarded(QStringLiteral("打印"), [&] {
        PrintGrid(mode, m_sheet, control, Label1->text(), this, QVariant(), QVariant(),
                  LoadPrnFormat(PrnModuleId(QStringLiteral("_Begin_"))), GetPrintHeader());
    });
}

void frmBegin::compare()
{
    TaskClaim claim = TaskClaim::take(m_sysId + kQcCompareClaim);
    if (!claim.held()) return;
    WindowRequest r;
    r.name = QStringLiteral("frmQCDZ");
    // The claim passes to the request, since it has to outlast this function and stay with the
    // compare window.
    r.claim = claim.handOver();
    OpenWindow(r);
}

// The one entry for tool bar and keys. Help and quit return early; the other commands fall through
// to the refresh of the buttons.
void frmBegin::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("print")) printRows(0);
    else if (k == QLatin1String("preview")) printRows(1);
    else if (k == QLatin1String("output")) printRows(2);
    else if (k == QLatin1String("add")) ShowTypeSel();
    else if (k == QLatin1String("delete")) {
        Guarded(QStringLiteral("期初余额"), [this] { DeleteOpeningVouch(); });
        // The questions and messages of a delete take the focus; giving it back lets the user go
        // on by keyboard.
        Grid->setFocus();
    } else if (k == QLatin1String("import")) {
        Guarded(QStringLiteral("期初余额"), [this] { ImportContractBalance(); });
    } else if (k == QLatin1String("locate")) {
        ShowLocate();
    } else if (k == QLatin1String("filter")) {
        ShowModal(OpeningFilter());
    } else if (k == QLatin1String("vouch")) {
        OpenVouch();
    } else if (k == QLatin1String("update")) {
        // Lets pending painting finish before the load holds the window.
        QCoreApplication::processEvents();
        LoadVData();
    } else if (k == QLatin1String("compare")) {
        compare();
    } else if (k == QLatin1String("help")) {
        ShowHelp(this, property("HelpContextID").toLongLong());
        return;
    } else if (k == QLatin1String("quit")) {
        close();
        return;
    }
    // A command may run dialogs during which this list is closed. closeEvent clears g_list, so the
    // buttons are touched only while this is still the open list.
    if (g_list == this) SetToolbarState();
}

void frmBegin::OpenVouch()
{
    const int row = currentRow();
    if (row < 1) return;
    const QString name = m_sheet.text(row, BeginCol::TypeName).trimmed();
    const QString number = m_sheet.text(row, BeginCol::Number).trimmed();
    OpeningCard card;
    if (!Guarded(QStringLiteral("期初余额"), [&] {
            const Session s = CurrentSession();
            const QString code = s.pub ? s.pub->VouchType(name, 1) : QString();
            // Leaving here keeps card.window empty, and the test below then ends without opening
            // anything.
            if (code.isEmpty() || number.isEmpty()) return;
            card = OpeningCardFor(s, code, number);
        }))
        return;
    if (card.window.isEmpty()) return;
    WindowRequest r;
    r.name = card.window;
    for (const OpeningCardMember& m : card.members) r.members.insert(m.name, m.value);
    // Not every card names a claim. Where one is named and cannot be taken, nothing opens.
    if (!card.claim.isEmpty()) {
        TaskClaim claim = TaskClaim::take(card.claim);
        if (!claim.held()) return;
        r.claim = claim.handOver();
    }
    // The message does not end the method; the window is still opened after it.
    if (card.invoiceMissing)
        SysMsgBox(QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。"), mb::Information);
    Guarded(QStringLiteral("期初余额"), [&] { OpenWindow(r); });
}

void frmBegin::ShowTypeSel()
{
    // Tested again although the button is greyed, because the period may have been closed since
    // the buttons were last set.
    if (!OpeningEditable(periodsNow())) {
        SysMsgBox(kOpeningClosed, mb::Exclamation);
        return;
    }
    const bool ap = m_sysId == QLatin1String("AP");
    WindowRequest r;
    r.name = QStringLiteral("frmTypeSel");
    r.modal = true;
    r.members.insert(QStringLiteral("bFirst"), true);
    r.members.insert(QStringLiteral("names"), QStringList{InvoiceKind(ap), VouchKind(ap), AdvanceKind(ap), NoteKind(ap)});
    Guarded(QStringLiteral("期初余额"), [&] { OpenWindow(r); });
}

// True means that entry is closed and the caller must stop, the reverse of what the name suggests.
// With bMsg the user is told why.
bool CheckQcEditable(bool bMsg)
{
    if (OpeningEditable(periodsNow())) return false;
    if (bMsg) SysMsgBox(kOpeningClosed, mb::Exclamation);
    return true;
}

// Deletes the document of the current row in a fixed order: period test, claim, tests by document
// code, question, removal, then the rows. True when the document was removed or was found already
// gone; every refusal gives false.
bool frmBegin::DeleteOpeningVouch()
{
    const int row = currentRow();
    if (row < 1) return false;
    if (CheckQcEditable(true)) return false;
    // Taken before the tests, so that they, the question and the removal all run under one claim.
    TaskClaim claim = TaskClaim::take(m_sysId + kQcDeleteClaim);
    if (!claim.held()) return false;
    // Every way out below gives the claim back before its message.
    const auto refuse = [&claim](const QString& text, int flags) {
        claim.release();
        // Negative flags mean no message, used when the user answers No.
        if (flags >= 0) SysMsgBox(text, flags);
        return false;
    };
    // Kept untrimmed because the rows are compared with this exact text further down; just the
    // lookup of the code trims it.
    const QString name = m_sheet.text(row, BeginCol::TypeName);
    const QString number = m_sheet.text(row, BeginCol::Number);
    const Session s = CurrentSession();
    const QString code = s.pub ? s.pub->VouchType(name.trimmed(), 1) : QString();
    QString refusal;
    // For these two codes the link is looked up by side, code and number run together: AR, 50 and
    // 0001 give AR500001.
    if (code == QLatin1String("50") || code == QLatin1String("51")) {
        if (NoteLinkExists(s, m_sysId + code + number)) refusal = kQcNoteProcessed;
    } else if (code == QLatin1String("60")) {
        // Only where importing is offered: no settlement carried over.
        const QAction* import = button(QStringLiteral("import"));
        // Both flags are those SetToolbarState last set on the action, so its state decides
        // whether this kind may be deleted.
        if (!import->isVisible() || !import->isEnabled()) return refuse(kBalanceCarriedOver, mb::Information);
    } else {
        CheckQcProcessed(s, code, number, refusal);
    }
    if (!refusal.isEmpty()) return refuse(refusal, mb::Information);
    // Asked for each code, after the test of its own kind has passed.
    refusal = CheckInitInvoice(code, number);
    if (!refusal.isEmpty()) return refuse(refusal, mb::Information);
    if (SysMsgBox(kQcDeleteAsk, mb::YesNo | mb::Question) != mb::IdYes) return refuse(QString(), -1);
    DocAnswer answer;
    bool orphanRows = false;
    try {
        // Two kinds of failure: a refusal comes back in the answer and is shown with its reason,
        // while an exception is logged and shown as a general message.
        answer = RemoveOpeningDocument(s, code, number, &orphanRows);
    } catch (const std::exception& e) {
        WriteErrLog(QStringLiteral("DeleteOpeningVouch"), !s.dataDir.isEmpty(), e);
        return refuse(kQcDeleteFailed, mb::Exclamation);
    }
    if (!answer.ok) return refuse(answer.reason, mb::Information);
    claim.release();
    if (orphanRows) {
        // Another session had deleted the document: the list is stale.
        LoadVData();
        return true;
    }
    // The list is not reloaded: the rows are hidden in place. A receipt or
    // payment may stand on adjacent rows of its own.
    const auto same = [&](int r) {
        // Type and number together, since a number alone may occur under another type.
        return m_sheet.text(r, BeginCol::TypeName) == name && m_sheet.text(r, BeginCol::Number) == number;
    };
    const auto hideRow = [this](int r) {
        // Both are needed: the sheet's height is what currentRow and SetHJ test, and the view's
        // flag is what takes the row off the screen.
        m_sheet.setRowHeight(r, 0);
        Grid->setRowHidden(r, true);
    };
    // Each scan stops at the first row of another document. With rows 3, 4 and 5 alike and 4
    // current, the first hides 3, the second 5, and row 4 follows below.
    if (code.startsWith(QLatin1Char('4'))) {
        for (int r = row - 1; r >= 1 && same(r); --r) hideRow(r);
        for (int r = row + 1; r <= dataRows() && same(r); ++r) hideRow(r);
    }
    hideRow(row);
    // The selection goes to the next row still shown, else to the nearest one above. After
    // deleting the last of five rows it is row 4; when none is left the search ends at row 1,
    // itself hidden, and the selection is cleared.
    int next = row + 1;
    while (next <= dataRows() && m_sheet.rowHeight(next) == 0) ++next;
    if (next > dataRows()) {
        next = row - 1;
        while (next > 1 && m_sheet.rowHeight(next) == 0) --next;
        next = qMax(next, 1);
    }
    if (next <= dataRows()) {
        Grid->setCurrentIndex(m_sheet.index(next, BeginCol::Number));
        if (m_sheet.rowHeight(next) != 0) Grid->selectRow(next);
        else Grid->clearSelection();
    }
    SetHJ();
    return true;
}

// Asks, collects the settlement numbers from the first period's start, imports them behind a wait
// window and reports how many went in. Exceptions pass through to the guard in ButtonClick.
void frmBegin::ImportContractBalance()
{
    const Session s = CurrentSession();
    const SysInfo* info = hasGlobals() ? globals().gSysInfo.get() : nullptr;
    const QDate enable = info ? info->StartDate() : QDate();
    const QString subsystem = s.login ? s.login->SubSysName() : QString();
    if (SysMsgBox(ImportSettlementsQuestion(s.isAp(), enable.month(), subsystem), mb::YesNo | mb::Question) != mb::IdYes)
        return;
    // Without system information the first period is 1, and without the service the date falls
    // back to the start of the calendar year.
    const int first = info ? info->FirstPeriod() : 1;
    const QDate from = s.pub ? s.pub->PeriodFirstDate(first) : s.calendar.yearBegin();
    const QStringList numbers = OpeningSettlementsToImport(s, from);
    ShowWait(QStringLiteral("正在引入合同结算单，请稍侯..."), true);
    IWaitWindow* wait = hasGlobals() ? globals().gWait.get() : nullptr;
    if (wait) {
        wait->setMax(int(numbers.size()));
        wait->setPosition(0);
    }
    int done = 0;
    SettlementImport result;
    try {
        // Called with each number in turn. The bar shows the calls before this one: at the third
        // it stands at 2. Without a wait window it does nothing.
        result = ImportOpeningSettlements(s, numbers, [&](const QString& number) {
            if (!wait) return;
            if (done > 0) wait->setPosition(done);
            ++done;
            wait->ShowWait(QStringLiteral("正在引入合同结算单：") + number);
        });
    } catch (...) {
        // The wait window must be gone before the error travels on, or it would stay over the
        // message.
        CloseWait();
        throw;
    }
    CloseWait();
    // A refusal is not shown; the log keeps it with the settlement.
    for (const auto& [number, reason] : result.refused)
        WriteErrLog(QStringLiteral("ImportContractBalance"), !s.dataDir.isEmpty(),
                    Error(kImportLogNumber, QStringLiteral("合同结算单") + number, reason));
    // When nothing was imported the list is unchanged and keeps its selection; the count is
    // reported all the same, even when it is 0.
    if (result.imported > 0) LoadVData();
    SysMsgBox(QStringLiteral("共成功引入结算单") + QString::number(result.imported) + QStringLiteral("张!"), mb::Information);
}

void frmBegin::ShowLocate()
{
    // Each showing starts afresh: the blank kind, empty fields.
    const std::unique_ptr<frmJDQuery> dialog = std::make_unique<frmJDQuery>(this);
    dialog->Start();
    ShowModal(dialog.get());
}

// Closes the opening cards in two passes, browsing cards first, and gives false as soon as one
// stays open. Cards closed before that one stay closed.
bool frmBegin::closeCards()
{
    // Cards only showing their document close first.
    for (QWidget* form : Forms()) {
        if (!isOpeningCard(form)) continue;
        // A card without the control is left for the second pass.
        ctlVoucher* c = cardControl(form);
        if (c && c->voucherState() == 0) UnloadForm(form);
    }
    for (QWidget* form : Forms()) {
        // The forms are listed before any is closed, and closing one may take another with it, so
        // each is checked to be still open.
        if (!isOpeningCard(form) || !IsOpenForm(form)) continue;
        const int before = FormCount();
        UnloadForm(form);
        // An unchanged number of forms shows that the card refused to close, for instance because
        // the user cancelled.
        if (FormCount() == before) return false;
    }
    return true;
}

void frmBegin::closeEvent(QCloseEvent* event)
{
    // Comes before anything is cleared, so that a refused close leaves the list, its conditions
    // and its claim as they were.
    if (!closeCards()) {
        event->ignore();
        return;
    }
    cVouchWhere = {};
    cVouchFilter = {};
    if (QWidget* dz = FindForm(QStringLiteral("frmQCDZ"))) UnloadForm(dz);
    UnloadOpeningFilter();
    clsTask().TaskEnd(m_sysId + kListClaim);
    // With delete-on-close the widget is destroyed later, so the QPointer would still point here
    // for a while. Clearing it at once lets a new list open and stops ButtonClick from refreshing
    // this one.
    if (g_list == this) g_list.clear();
    event->accept();
}

void frmBegin::keyPressEvent(QKeyEvent* event)
{
    // Other modifiers are masked out, so Delete on the numeric keypad counts as the plain key.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QString key;
    if (event->key() == Qt::Key_F5 && mods == Qt::NoModifier) key = QStringLiteral("add");
    else if (event->key() == Qt::Key_P && mods == Qt::ControlModifier) key = QStringLiteral("print");
    else if (event->key() == Qt::Key_Delete && mods == Qt::NoModifier) key = QStringLiteral("delete");
    else if (event->key() == Qt::Key_F3 && mods == Qt::NoModifier) key = QStringLiteral("filter");
    else if (event->key() == Qt::Key_F3 && mods == Qt::ControlModifier) key = QStringLiteral("locate");
    else if (event->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
        ShowHelp(this, property("HelpContextID").toLongLong());
        event->accept();
        return;
    }
    if (!key.isEmpty()) {
        // A key does what its button may do: while the button is hidden or disabled the key is
        // swallowed without effect.
        QAction* a = button(key);
        if (a && a->isVisible() && a->isEnabled()) ButtonClick(key);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ShowOpeningList shows the window before calling Start, so an activation can arrive early;
// m_started keeps it from setting buttons until the list is ready.
bool frmBegin::event(QEvent* e)
{
    // The button states follow the period state when the window comes back.
    if (e->type() == QEvent::WindowActivate && m_started) Guarded(QStringLiteral("期初余额"), [this] { SetToolbarState(); });
    return QWidget::event(e);
}

frmBegin* OpeningList() { return g_list.data(); }

// Reuses the open list with the new conditions and reloads it, or makes a new one. The caller
// takes care of the claim, as none is taken here.
void ShowOpeningList(const SqlCondition& where, const SqlCondition& filter)
{
    if (g_list) {
        g_list->cVouchWhere = where;
        g_list->cVouchFilter = filter;
        BringFormToFront(g_list);
        g_list->Grid->setFocus();
        g_list->LoadVData();
        g_list->SetToolbarState();
        return;
    }
    auto* list = new frmBegin(nullptr);
    list->setAttribute(Qt::WA_DeleteOnClose, true);
    // Set before Start, whose load already reads them.
    list->cVouchWhere = where;
    list->cVouchFilter = filter;
    g_list = list;
    ShowModeless(list);
    list->showMaximized();
    // Lets the window appear before Start begins the load.
    QCoreApplication::processEvents();
    list->Start();
}

void RegisterOpeningListWindow(WindowRegistry& registry)
{
    RegisterOpeningCompareWindow(registry);
    // The locate dialog stands over the open list only.
    registry.add(QStringLiteral("frmJDQuery"), [](const WindowRequest& r) {
        ReleaseWindowClaim(r.claim);
        // Zero tells the opener that nothing was shown.
        if (!g_list) return 0;
        g_list->ShowLocate();
        return 1;
    });
    registry.add(QStringLiteral("frmBegin"), [](const WindowRequest& r) {
        // The list holds its claim while it is open, as after the filter.
        ReleaseWindowClaim(r.claim);
        // An open list already holds its claim, so a claim is begun just for a new one. If it is
        // refused, no window is made.
        if (!g_list) {
            clsTask task;
            const QString claim = sysIdNow() + kListClaim;
            task.TaskEnd(claim);
            if (!task.TaskBegin(claim)) return 0;
        }
        // Empty conditions: an open list loses its earlier filter and is loaded again.
        ShowOpeningList({}, {});
        return 1;
    });
}

}  // namespace arap
