/*
 * Shows a forecast of receipts or payments by object, detail and period in a fixed set of columns,
 * and hides the ones not wanted by giving them width 0. A run goes through LoadData: it settles
 * the buttons, copies the toggles into condition, lets CombOutClick rebuild header and widths, and
 * has FillForecastGrid query and add the rows. That order matters, because the filling reads a
 * column width to choose its layout. condition is the shared state that header, widths, buttons
 * and query all read.
 */
#include "analyses/windows/FrmYsSkYc2.h"

#include "analyses/ForecastGrid.h"
#include "analyses/windows/ForecastWindowKit.h"
#include "analyses/windows/frmSkyc.h"
#include "analyses/windows/ResultKeys.h"
#include "ledgers/windows/FrmYEKMCX.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/gl/ZzPub.h"
#include "platform/print/ReportPrinter.h"
#include "platform/text/ByteText.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/clsTask.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/LookupCombos.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/Viewers.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/ZorvGridSP.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// The window has a single print template; its margins are loaded in the constructor and saved on
// closing.
constexpr int kTemplate = 18;

// Only these two objects have an abbreviation. For others HeadRedraw and CombOutClick give its
// column, 2 or 5, width 0. The comparison is on the exact text.
bool partnerObject(const QString& object)
{
    return object == QStringLiteral("客户") || object == QStringLiteral("供应商");
}

// ButtonClick compares the keys in lower case, so the capitals in TB_HELP make no difference
// there.
const ToolBarButton kButtons[] = {{"TB_Print", "打印"}, {"TB_View", "预览"}, {"TB_Out", "输出"},  {"", ""},
                                  {"TB_Find", "查询"},  {"TB_Detail", "详细"}, {"TB_Open", "展开"}, {"TB_Vouch", "单据"},
                                  {"", ""},             {"TB_HELP", "帮助"},   {"TB_Exit", "退出"}};

const char* const kImages[][2] = {{"TB_Print", "Print"}, {"TB_View", "PrintView"}, {"TB_Out", "Out"},
                                  {"TB_Find", "Find"},   {"TB_Detail", "Detail"},   {"TB_Open", "Open"},
                                  {"TB_Vouch", "Vouch"}, {"TB_HELP", "help"},       {"TB_Exit", "Quit"}};

constexpr int kLeft = 0;
constexpr int kRight = 1;
}  // namespace

// The buttons and the grid have to exist before HeadRedraw and the compact bar. The lists are
// connected only after the header is drawn.
FrmYsSkYc2::FrmYsSkYc2(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmYsSkYc2"));
    m_sysId = sysIdNow();
    const bool ap = isAp(m_sysId);
    // 1. caption, help, icon, restored size.
    setWindowIcon(ModuleIcon(m_sysId));
    setWindowTitle(titleOf(m_sysId));
    resize(8685 / 15, 6135 / 15);
    setProperty("HelpContextID", helpId(m_sysId));
    RTPrn1 = new print::ReportPrinter(this);
    RTPrn1->setObjectName(QStringLiteral("RTPrn1"));

    // 2. the tool bar and its pictures; 详细 and 展开 toggle.
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
    for (const auto& image : kImages) {
        QAction* a = button(QLatin1String(image[0]));
        if (!a) continue;
        a->setProperty("imageKey", QLatin1String(image[1]));
        const QIcon icon = BigButtonBar::picture(this, QLatin1String(image[1]));
        if (!icon.isNull()) a->setIcon(icon);
    }
    // The checked state of these two buttons is the mode itself; LoadData copies it into condition
    // before each query.
    button(QStringLiteral("TB_Detail"))->setCheckable(true);
    button(QStringLiteral("TB_Open"))->setCheckable(true);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette back = Picture1->palette();
    back.setColor(QPalette::Window, QColor(0xE5, 0xE5, 0xE5));  // 15066597
    Picture1->setPalette(back);
    Label5 = new QLabel(titleOf(m_sysId), Picture1);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setFont(QFont(QStringLiteral("宋体"), 14));
    Label5->setAlignment(Qt::AlignCenter);
    LblItem = new QLabel(Picture1);
    LblItem->setObjectName(QStringLiteral("LblItem"));
    CombItem = new QComboBox(Picture1);
    CombItem->setObjectName(QStringLiteral("CombItem"));
    CombItem->setMinimumContentsLength(16);
    LblExch = new QLabel(QStringLiteral("币    种:"), Picture1);
    LblExch->setObjectName(QStringLiteral("LblExch"));
    txtexch = new QLabel(Picture1);
    txtexch->setObjectName(QStringLiteral("txtexch"));
    LblRQ = new QLabel(QStringLiteral("预测日期:"), Picture1);
    LblRQ->setObjectName(QStringLiteral("LblRQ"));
    txtjzrq = new QLabel(Picture1);
    txtjzrq->setObjectName(QStringLiteral("txtjzrq"));
    LblCaption = new QLabel(Picture1);
    LblCaption->setObjectName(QStringLiteral("LblCaption"));
    CombOut = new QComboBox(this);
    CombOut->setObjectName(QStringLiteral("CombOut"));
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(Label5);
    top->addStretch(1);
    auto* second = new QHBoxLayout;
    second->addWidget(LblItem);
    second->addWidget(CombItem);
    second->addSpacing(10);
    second->addWidget(LblExch);
    second->addWidget(txtexch);
    second->addSpacing(10);
    second->addWidget(LblRQ);
    second->addWidget(txtjzrq);
    second->addStretch(1);
    second->addWidget(LblCaption);
    auto* panel = new QVBoxLayout(Picture1);
    panel->setContentsMargins(6, 4, 10, 4);
    panel->addLayout(top);
    panel->addLayout(second);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->addWidget(Picture1, 1);
    head->addWidget(CombOut, 0, Qt::AlignBottom);

    zorvGrid1 = new ZorvGridSP(this);
    zorvGrid1->setObjectName(QStringLiteral("zorvGrid1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addLayout(head);
    layout->addWidget(zorvGrid1, 1);
    // 3. - 4. the header and the compact bar.
    HeadRedraw();
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    // The answer goes back through a bool reference, so the slot must run during the emit.
    connect(zorvGrid1, &ZorvGridSP::columnQuery, this, &FrmYsSkYc2::ColumnQuery, Qt::DirectConnection);
    connect(CombItem, &QComboBox::activated, this, [this](int) { CombItemClick(); });
    // A new output format changes header and widths only, without a new query. Setting CombOut
    // from code does not send this signal, so CombOutClick has to be called there.
    connect(CombOut, &QComboBox::activated, this, [this](int) { CombOutClick(); });
    zorvGrid1->installEventFilter(this);
    // 5. - 8. margins, button rights, the compact bar; errors are ignored.
    Guarded(QStringLiteral("装入"), [this, ap] {
        PrnMargin().MarginInit(this, kTemplate);
        if (hasGlobals() && globals().gLogin)
            ButtonRight::apply(ap ? QStringLiteral("oth_AP_FKYC") : QStringLiteral("oth_AR_SKYC"), *globals().gLogin, Toolbar1);
        // Comes after the rights have been applied to Toolbar1, so that the compact bar is drawn
        // from the final state of the buttons.
        CTBCtrl1->Redraw();
    });
    zorvGrid1->layoutColumns();
}

FrmYsSkYc2::~FrmYsSkYc2() = default;

FrmYsSkYc2* FrmYsSkYc2::openInstance() { return qobject_cast<FrmYsSkYc2*>(FindForm(QStringLiteral("FrmYsSkYc2"))); }

// Reuses the open window and otherwise registers a new one. WA_DeleteOnClose destroys the window
// when it closes, so callers should ask again instead of storing the pointer.
FrmYsSkYc2* FrmYsSkYc2::instance()
{
    if (FrmYsSkYc2* open = openInstance()) return open;
    auto* w = new FrmYsSkYc2();
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(w);
    return w;
}

LedgerSheet& FrmYsSkYc2::sheet() const { return zorvGrid1->sheet(); }

// The two header rows do not count; a sheet with fewer rows gives 0.
int FrmYsSkYc2::dataRows() const { return std::max(0, sheet().rows() - 2); }

// Writes both header rows and the default widths and alignments, leaving the data rows alone.
// Columns 0-2 are the object, 3-5 the detail, 6-9 the document, 10-21 four groups of quantity,
// foreign and local amount, 22-23 the advance, and from 24 on five periods of three columns. The
// other methods address columns by these numbers, so a change of order has to be made in all of
// them.
void FrmYsSkYc2::HeadRedraw()
{
    const bool ap = isAp(m_sysId);
    const ForecastCondition& c = condition;
    const QString other = ap ? QStringLiteral("其他应付款") : QStringLiteral("应收款");
    const QString advance = ap ? QStringLiteral("预付款") : QStringLiteral("预收款");
    LedgerSheet& s = sheet();
    s.setRedraw(false);
    // The rows stay: a new output format only changes header and widths.
    s.setCols(kForecastColumns);
    // The two header rows must exist before they can be fixed. The fixed columns are set only
    // while there is no data row.
    if (s.rows() < 2) s.setRows(2);
    s.setFixedRows(2);
    if (s.rows() == 2) s.setFixedCols(2);
    s.setHeadFont(QStringLiteral("宋体"), 9, false);
    s.setFont(QStringLiteral("宋体"), 9, false);
    QStringList row0, row1;
    row0 << c.cYcObject << c.cYcObject << c.cYcObject << c.cMxObject << c.cMxObject << c.cMxObject;
    row1 << QStringLiteral("编号") << QStringLiteral("名称") << QStringLiteral("简称") << QStringLiteral("编号")
         << QStringLiteral("名称") << QStringLiteral("简称");
    for (const char* t : {"单据类型", "单据号", "单据日期", "到期日"}) {
        row0 << QString::fromUtf8(t);
        row1 << QString::fromUtf8(t);
    }
    const QString quantities[] = {QStringLiteral("数量"), QStringLiteral("外币"), QStringLiteral("本币")};
    for (const QString& group : {QStringLiteral("金额"), ap ? QStringLiteral("付款总计") : QStringLiteral("收款总计"),
                                 QStringLiteral("货款"), other})
        for (const QString& q : quantities) {
            row0 << group;
            row1 << q;
        }
    // The advance has no quantity, so its group is two columns wide, and the merging below has to
    // treat column 22 separately.
    row0 << advance << advance;
    row1 << QStringLiteral("外币") << QStringLiteral("本币");
    // Anything other than 按周 is worded in months. Only the fifth caption ends in 以后, as in 第五周以后.
    const QString unit = c.cQueryType == QStringLiteral("按周") ? QStringLiteral("周") : QStringLiteral("月");
    const char* const ordinals[] = {"第一", "第二", "第三", "第四", "第五"};
    for (int i = 0; i < 5; ++i) {
        const QString caption = QString::fromUtf8(ordinals[i]) + unit + (i == 4 ? QStringLiteral("以后") : QString());
        for (const QString& part : {QStringLiteral("货款"), other, advance}) {
            row0 << caption;
            row1 << part;
        }
    }
    // The lists hold 6 + 4 + 4 * 3 + 2 + 5 * 3 = 39 captions. kForecastColumns must not exceed
    // that, or at() would read past their end.
    for (int col = 0; col < kForecastColumns; ++col) {
        s.setText(0, col, row0.at(col));
        s.setText(1, col, row1.at(col));
    }
    const int fixed[10] = {1200, 1600, partnerObject(c.cYcObject) ? 1200 : 0, 1200, 1600,
                           partnerObject(c.cMxObject) ? 1200 : 0, 1500, 1500, 1200, 1200};
    for (int col = 0; col < kForecastColumns; ++col)
        s.setColumnLayout(col, col < 10 ? fixed[col] : 1600, col < 10 ? kLeft : kRight);
    // Merges the upper header in groups of three, with two exceptions. At 6 the four document
    // columns are each merged downwards, and a = 7 makes the step of 3 continue at 10. At 22 only
    // two columns are merged, and a = 21 leads on to 24.
    for (int a = 0; a < kForecastColumns; a += 3) {
        if (a == 6) {
            for (int col = 6; col < 10; ++col) s.joinCells(0, col, 1, col, true);
            a = 7;  // continues at 10
            continue;
        }
        if (a == 22) {
            s.joinCells(0, 22, 0, 23, true);
            a = 21;  // continues at 24
            continue;
        }
        s.joinCells(0, a, 0, a + 2, true);
    }
    s.setRedraw(true);
    zorvGrid1->layoutColumns();
}

// Turns the output format, the toggles and the condition into column widths. It starts from the
// defaults of HeadRedraw, and later steps override earlier ones: the format step also touches
// column 9 and the periods, which steps 5 and 7 then settle. The steps must keep this order.
void FrmYsSkYc2::CombOutClick()
{
    HeadRedraw();
    const ForecastCondition& c = condition;
    const bool detail = button(QStringLiteral("TB_Detail"))->isChecked();
    const bool document = button(QStringLiteral("TB_Open"))->isChecked();
    LedgerSheet& s = sheet();
    s.setRedraw(false);
    // 2. the amount columns by the format.
    const QString format = CombOut->currentText();
    QList<int> shown;
    // 金额式 shows the local amount of each group: 12, 15, 18, 21 and 23. The other formats add the
    // foreign amount, the quantity or both. An empty or unknown format leaves the list empty, and
    // the default widths stand.
    if (format == QStringLiteral("金额式"))
        shown = {12, 15, 18, 21, 23};
    else if (format == QStringLiteral("外币金额式"))
        shown = {11, 12, 14, 15, 17, 18, 20, 21, 22, 23};
    else if (format == QStringLiteral("数量金额式"))
        shown = {10, 12, 13, 15, 16, 18, 19, 21, 23};
    else if (format == QStringLiteral("数量外币式"))
        for (int col = 9; col < kForecastColumns; ++col) shown << col;
    if (!format.isEmpty() && !shown.isEmpty())
        for (int col = 9; col < kForecastColumns; ++col) s.setColWidth(col, shown.contains(col) ? 1600 : 0);
    // 3. - 4. the detail columns, the abbreviations.
    const bool details = detail && c.cMxObject != c.cYcObject;
    // If detail and object are the same, columns 3 to 5 would carry the same headings as 0 to 2,
    // so they are hidden even with 详细 pressed.
    s.setColWidth(3, details ? 1500 : 0);
    s.setColWidth(4, details ? 2500 : 0);
    s.setColWidth(5, details ? 1500 : 0);
    if (!partnerObject(c.cYcObject)) s.setColWidth(2, 0);
    if (!partnerObject(c.cMxObject)) s.setColWidth(5, 0);
    // 5. the document columns.
    if (document) {
        s.setColWidth(6, 1500);
        for (int col : {7, 8, 9}) s.setColWidth(col, 1200);
    } else {
        // The 金额 group in columns 10 to 12 goes with the document columns, so without documents
        // the amounts begin with the totals at 13.
        for (int col = 6; col <= 12; ++col) s.setColWidth(col, 0);
    }
    // 6. the kinds not forecast.
    if (!c.bHk)
        for (int col : {16, 17, 18}) s.setColWidth(col, 0);
    if (!c.bYsk)
        for (int col : {19, 20, 21}) s.setColWidth(col, 0);
    if (!c.bPre)
        for (int col : {22, 23}) s.setColWidth(col, 0);
    // 7. the periods.
    const bool periods = !c.cQueryType.isEmpty() && !document;
    // Periods need a query type and are not combined with document rows. This sets every period
    // column, because the format step may have given them width 0 or 1600.
    for (int col = 24; col < kForecastColumns; ++col) s.setColWidth(col, periods ? 1200 : 0);
    s.setRedraw(true);
    zorvGrid1->layoutColumns();
}

// Shows only the toggles that fit the condition. 详细 needs a detail object different from the main
// one. 展开 needs iNum to be 0 and neither object to be inventory or an inventory class. 单据 reads
// the visibility of 展开 back, so it has to be set after it.
void FrmYsSkYc2::RefreshForecastButtons()
{
    const ForecastCondition& c = condition;
    auto inventory = [](const QString& o) { return o == QStringLiteral("存货") || o == QStringLiteral("存货分类"); };
    QAction* open = button(QStringLiteral("TB_Open"));
    button(QStringLiteral("TB_Detail"))->setVisible(c.cYcObject != c.cMxObject);
    open->setVisible(!inventory(c.cYcObject) && !inventory(c.cMxObject) && c.iNum == 0);
    button(QStringLiteral("TB_Vouch"))->setVisible(open->isVisible() && open->isChecked());
    if (CTBCtrl1 && CTBCtrl1->isVisible()) Guarded(QStringLiteral("按钮"), [this] { CTBCtrl1->Redraw(); });
}

void FrmYsSkYc2::CombItemClick()
{
    const int index = CombItem->currentIndex();
    // The first entry and no selection both clear the item. While bCXFW is off, FLCode1 follows
    // the item; otherwise it is left as it was.
    condition.item = index <= 0 ? QString() : GetItemCode(CombItem->currentText());
    if (!condition.bCXFW) condition.FLCode1 = condition.item;
    LoadData();
}

// Runs the forecast for the present condition. The tool bar is disabled meanwhile and ButtonClick
// refuses keys while it is, so no second load starts from there. The buttons are refreshed first
// because the visibility of 展开 enters condition.document.
void FrmYsSkYc2::LoadData()
{
    Toolbar1->setEnabled(false);
    RefreshForecastButtons();
    // A hidden toggle counts as released: its mode cannot be left.
    QAction* detail = button(QStringLiteral("TB_Detail"));
    QAction* open = button(QStringLiteral("TB_Open"));
    condition.detail = detail->isChecked();
    condition.document = open->isVisible() && open->isChecked();
    CombOutClick();
    // A failing load shows its description before the tool bar is
    // enabled again.
    FillForecastGrid();
    Toolbar1->setEnabled(true);
}

// Replaces the data rows by a new query result. QueryForecast delivers forecast rows, the filler
// turns them into grid rows, and its callback appends those to the sheet. Without a session the
// grid keeps its old rows.
void FrmYsSkYc2::FillForecastGrid()
{
    if (!HasCurrentSession()) return;
    const Session session = CurrentSession();
    LblCaption->setText(QStringLiteral("正在准备数据信息,请稍候..."));
    // Lets the caption just set be painted before the query takes over the thread. User input is
    // held back until later.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    LedgerSheet& s = sheet();
    s.setRedraw(false);
    s.setRows(2);
    s.reset(2, 2, 3);
    ForecastGridLayout layout;
    layout.document = condition.document;
    // CombOutClick gives column 4 a width only when 详细 is pressed and the detail object differs,
    // so it must have run before this line.
    layout.objectName = s.colWidth(4) != 0;
    Guarded(titleOf(m_sysId), [&] { layout.classForm = ForecastObjectOf(sideOf(m_sysId), condition.cYcObject).isClass(); });
    layout.firstLevel = condition.iLvl1;
    layout.quantityDecimals = session.quantityDecimals;
    int rows = 0;
    ForecastGridFiller filler(layout, [&](ForecastGridRowKind, const QStringList& cells) {
        s.addItem(cells.join(QLatin1Char('\t')));
        // Draws the grid after each 100 rows and lets painting through, but no user input, since a
        // click could otherwise be handled while the sheet is half filled.
        if (++rows % 100 == 0) {
            s.setRedraw(true);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            s.setRedraw(false);
        }
    });
    bool first = true;
    Guarded(titleOf(m_sysId), [&] {
        // Local to the guarded block, so it ends with the query, also when the query throws.
        const WaitRun wait(QStringLiteral("正在预测，请稍候..."), this);
        QueryForecast(session, condition, [&](const ForecastRow& row) {
            // Only the first row sets the caption, which then stays the same until the end of the
            // run.
            if (first) {
                LblCaption->setText(QStringLiteral("正在处理(") + row.FLCode + QLatin1Char(' ') + row.FLName + QStringLiteral(")的数据"));
                first = false;
            }
            filler.add(row);
        }, wait.progress());
        // Has to follow the last row so that the filler can complete its output. A query that
        // throws skips it, and the rows added so far stay.
        filler.finish();
    });
    LblCaption->clear();
    s.setRedraw(true);
    zorvGrid1->layoutColumns();
}

// Repeats the column choice of CombOutClick as a yes or no for the grid's column query, in a
// numbering of its own.
void FrmYsSkYc2::ColumnQuery(int col, bool& shown) const
{
    // The query's numbering leaves out the abbreviations (2, 5) and the
    // period columns (24 on); those keep the grid's own answer.
    if (col == 2 || col == 5 || col >= 24) return;
    // Closes the gaps left by the two abbreviations: column 4 becomes 3, column 6 becomes 4 and
    // column 23 becomes 21. The tests below use these numbers.
    const int n = col < 2 ? col : col < 5 ? col - 1 : col - 2;
    const ForecastCondition& c = condition;
    const QString format = CombOut->currentText();
    // Lists what each format hides and has to match the widths in CombOutClick. For 金额式, number 8
    // is column 10, the quantity, and 9 is column 11, the foreign amount. A format not listed
    // hides nothing.
    static const QHash<QString, QList<int>> hiddenByFormat = {{QStringLiteral("金额式"), {8, 9, 11, 12, 14, 15, 17, 18, 20}},
                                                             {QStringLiteral("外币金额式"), {8, 11, 14, 17}},
                                                             {QStringLiteral("数量金额式"), {9, 12, 15, 18, 20}},
                                                             {QStringLiteral("数量外币式"), {}}};
    bool on = !hiddenByFormat.value(format).contains(n);
    // In grid columns, numbers 2 and 3 are the detail in 3 and 4, numbers 4 to 10 are the document
    // group in 6 to 12, and 14 to 21 are the three kinds in 16 to 23.
    if ((n == 2 || n == 3) && !(c.detail && c.cMxObject != c.cYcObject)) on = false;
    if (n >= 4 && n <= 10 && !c.document) on = false;
    if (n >= 14 && n <= 16 && !c.bHk) on = false;
    if (n >= 17 && n <= 19 && !c.bYsk) on = false;
    if ((n == 20 || n == 21) && !c.bPre) on = false;
    // The answer only ever hides: a column the widths left at 0 stays so.
    shown = shown && on;
}

// Fills the caption for each type of print, but defines the output fields only for type 3. A field
// that fails shows its code and ends the method before PrintGridRt.
void FrmYsSkYc2::PrnSet(int prntype)
{
    PrintCaption& head = globals().gPrnCaption;
    // This caption is a shared global object, so its fields are written anew for each print, and
    // the globals must exist.
    head.Caption = Label5->text();
    head.ItemName1 = LblItem->text() + QStringLiteral("：");
    head.ItemStr1 = CombItem->currentText();
    head.Exch = QStringLiteral("币种：") + txtexch->text();
    head.sDate = LblRQ->text() + QLatin1Char(' ') + txtjzrq->text();
    const LedgerSheet& grid = sheet();
    if (prntype == 3) {
        auto failed = [](int rc) {
            if (rc == 0) return false;
            SysMsgBox(QStringLiteral("输出格式设置错误（%1）").arg(rc), mb::SystemModal);
            return true;
        };
        RTPrn1->objrtpBodyGrid = ToPrintTable(grid);
        int shownCols = 0;
        for (int col = 0; col < grid.cols(); ++col)
            if (grid.colWidth(col) != 0) ++shownCols;
        if (failed(RTPrn1->rtpSetColFormat(-1, QString(), 10, shownCols))) return;
        // Lengths for code, name and abbreviation, used for the object and, through col - 3, again
        // for the detail.
        const int sizes[] = {20, 100, 50};
        for (int col = 0; col < grid.cols(); ++col) {
            const QString h0 = grid.headText(0, col);
            const QString h1 = grid.headText(1, col);
            int rc = 0;
            // The titles keep the fields apart. The object joins both header rows, and the detail
            // puts the same text between # signs, so the two differ even if the objects are equal.
            // Where the header rows differ, the upper one goes in brackets: 收款总计 over 数量 gives
            // (收款总计)数量.
            if (col < 3)
                rc = PrintGridCols(grid, *RTPrn1, col, h0 + h1, 10, sizes[col]);
            else if (col < 6)
                rc = PrintGridCols(grid, *RTPrn1, col, QStringLiteral("#") + h0 + h1 + QStringLiteral("#"), 10, sizes[col - 3]);
            else if (col < 8)
                rc = PrintGridCols(grid, *RTPrn1, col, h0, 10, 30);
            else if (h0 == h1)
                rc = PrintGridCols(grid, *RTPrn1, col, h0 == QStringLiteral("单据日期") || h0 == QStringLiteral("到期日") ? h0 : QString(),
                                   h0 == QStringLiteral("单据日期") || h0 == QStringLiteral("到期日") ? 8 : 5, 0);
            else
                rc = PrintGridCols(grid, *RTPrn1, col, QStringLiteral("(") + h0 + QStringLiteral(")") + h1,
                                   h1 == QStringLiteral("数量") ? 7 : 5, 0);
            if (failed(rc)) return;
        }
    }
    int rc = 0;
    PrintGridRt(this, grid, kTemplate, prntype, true, rc);
}

// Serves tool bar and keyboard, and does nothing while a load has the bar disabled. Branches that
// do not return end in RefreshForecastButtons, so the buttons fit the state reached.
void FrmYsSkYc2::ButtonClick(const QString& key)
{
    if (!Toolbar1->isEnabled()) return;
    const QString k = key.toLower();
    if (k == QLatin1String("tb_print")) {
        Guarded(QStringLiteral("打印"), [this] { PrnSet(1); });
    } else if (k == QLatin1String("tb_view")) {
        if (dataRows() > 0) Guarded(QStringLiteral("预览"), [this] { PrnSet(2); });
    } else if (k == QLatin1String("tb_out")) {
        if (dataRows() > 0) Guarded(QStringLiteral("输出"), [this] { PrnSet(3); });
    } else if (k == QLatin1String("tb_find")) {
        frmSkyc::ShowDialog();
        return;
    } else if (k == QLatin1String("tb_detail") || k == QLatin1String("tb_open")) {
        // LoadData takes the mode from the checked state of the buttons, so the toggle must
        // already have switched when this is called.
        LoadData();
    } else if (k == QLatin1String("tb_vouch")) {
        const int row = sheet().Row();
        // Rows 0 and 1 are the header, and a current row beyond the sheet is refused as well.
        if (row < 2 || row >= sheet().rows()) return;
        const QString type = sheet().text(row, 6).trimmed();
        const QString number = sheet().text(row, 7).trimmed();
        if (number.isEmpty() || !HasCurrentSession()) return;
        // Column 6 holds the name of the document type. If no code is found for it, the name
        // itself is passed to the viewer.
        QString code = GetVouchTypeName(type, 1);
        if (code.isEmpty()) code = type;
        Guarded(QStringLiteral("单据"), [&] { DocumentViewer(CurrentSession()).ShowData(code, number, m_sysId); });
        return;
    } else if (k == QLatin1String("tb_help")) {
        ShowHelp(this, property("HelpContextID").toLongLong());
    } else if (k == QLatin1String("tb_exit")) {
        close();
        // Returns at once, since close() leads to the deletion of the window and its buttons
        // should not be refreshed any more.
        return;
    }
    RefreshForecastButtons();
}

void FrmYsSkYc2::keyPressEvent(QKeyEvent* event)
{
    if (!resultListKey(event, [this](const QString& k) { return button(k); }, [this](const QString& k) { ButtonClick(k); }))
        QWidget::keyPressEvent(event);
}

bool FrmYsSkYc2::eventFilter(QObject* watched, QEvent* event)
{
    // Catches Ctrl+P and F3 while the grid has the focus and gives them to the window's handler.
    // Returning true stops the grid from handling them a second time.
    if (watched == zorvGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_P && key->modifiers() == Qt::ControlModifier) || key->key() == Qt::Key_F3) {
            keyPressEvent(const_cast<QKeyEvent*>(key));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// m_closing lets the clean-up run only once, also if unloading the dialog should bring another
// close event. The claim is ended under the same id, m_sysId + kClaim, and only with a login.
void FrmYsSkYc2::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        m_closing = true;
        Guarded(QStringLiteral("打印设置"), [this] { PrnMargin().MarginSave(this, kTemplate); });
        if (hasGlobals() && globals().gLogin) clsTask().TaskEnd(m_sysId + kClaim);
        if (frmSkyc* dialog = frmSkyc::openInstance()) UnloadForm(dialog);
    }
    event->accept();
}

}  // namespace arap
