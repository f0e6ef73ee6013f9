/*
 * Shows an aging analysis of receipts or payments in a grid with two header rows. InitAgeHead
 * loads the buckets and lays out the columns for the layout chosen in CombOut. RunAging then joins
 * this window's query fields with the options of the hidden FrmYSSKFX1 dialog into one request and
 * appends the result rows to the grid. CombItemClick and the 详细 button change the filter or the
 * detail flag and run again. The header must be built before a run, because a run stops while no
 * bucket is loaded.
 */
#include "analyses/windows/FrmYSSKFX2.h"

#include "analyses/windows/FrmYSSKFX1.h"
#include "analyses/windows/RcptAgingWindowKit.h"
#include "analyses/windows/ResultKeys.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/db/Error.h"
#include "platform/print/ReportPrinter.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/ByteText.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/clsTask.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/LedgerSheet.h"
#include "shell/MessageBox.h"
#include "shell/windows/FieldGuards.h"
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
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// Print template numbers, one for each layout. templateNum() picks one for printing, while the
// margins of all three are loaded on opening and saved on closing, so a further template has to be
// added to both loops.
constexpr int kAgeTemplate = 9;
constexpr int kMonthTemplate = 10;
constexpr int kDocumentTemplate = 11;

// ButtonClick compares these keys in lower case and kImages refers to them. Entries with an empty
// key have no caption to restore, so TBReDraw passes over them.
const ToolBarButton kButtons[] = {{"TB_Print", "打印"}, {"TB_View", "预览"}, {"TB_Out", "输出"},   {"TB_LD", "连打"},
                                  {"", ""},             {"TB_Query", "查询"}, {"TB_Detail", "单据"}, {"TB_XX", "详细"},
                                  {"TB_BL", "比率"},    {"", ""},             {"TB_Help", "帮助"},   {"TB_Exit", "退出"}};

// Pairs a button key with a picture name. initToolbar skips a key that has no button, and a
// picture that comes back empty leaves the button's icon as it was.
const char* const kImages[][2] = {{"TB_Print", "Print"}, {"TB_View", "PrintView"}, {"TB_Out", "Out"}, {"TB_LD", "LD"},
                                  {"TB_Query", "Find"},  {"TB_Detail", "MX"},      {"TB_XX", "XX"},   {"TB_BL", "BL"},
                                  {"TB_Help", "Help"},   {"TB_Exit", "Quit"}};

// Passed to setColumnLayout: partner texts go left, amounts and percentages right.
constexpr int kLeft = 0;
constexpr int kRight = 1;
}  // namespace

// The order of construction matters: InitAgeHead reads CombOut, writes to the grid's sheet and
// looks up a tool bar button, so the widgets and initToolbar() come before it. The signals are
// connected after that.
FrmYSSKFX2::FrmYSSKFX2(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmYSSKFX2"));
    // Title, icon, help id, the receivable or payable wording and the claim ended in closeEvent
    // all derive from this id.
    m_sysId = sysIdNow();
    // 1. icon, caption, help.
    setWindowIcon(ModuleIcon(m_sysId));
    setWindowTitle(titleOf(m_sysId));
    setProperty("HelpContextID", helpId(m_sysId));
    resize(9135 / 15, 6135 / 15);
    RTPrn1 = new print::ReportPrinter(this);
    RTPrn1->setObjectName(QStringLiteral("RTPrn1"));

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->installEventFilter(this);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette back = Picture1->palette();
    back.setColor(QPalette::Window, QColor(0xE5, 0xE5, 0xE5));  // 15066597
    Picture1->setPalette(back);
    LabSum = new QLabel(titleOf(m_sysId), Picture1);
    LabSum->setObjectName(QStringLiteral("LabSum"));
    LabSum->setFont(QFont(QStringLiteral("宋体"), 14));
    LabSum->setAlignment(Qt::AlignCenter);
    LblItem = new QLabel(Picture1);
    LblItem->setObjectName(QStringLiteral("LblItem"));
    CombItem = new QComboBox(Picture1);
    CombItem->setObjectName(QStringLiteral("CombItem"));
    CombItem->setMinimumContentsLength(16);
    LabExch = new QLabel(QStringLiteral("币    种:"), Picture1);
    LblExch = new QLabel(Picture1);
    LblExch->setObjectName(QStringLiteral("LblExch"));
    LabPeriod = new QLabel(QStringLiteral("截止日期:"), Picture1);
    LblPeriod = new QLabel(Picture1);
    LblPeriod->setObjectName(QStringLiteral("LblPeriod"));
    CombOut = new QComboBox(this);
    CombOut->setObjectName(QStringLiteral("CombOut"));
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(LabSum);
    top->addStretch(1);
    top->addWidget(CombOut);
    auto* second = new QHBoxLayout;
    second->addWidget(LblItem);
    second->addWidget(CombItem);
    second->addSpacing(10);
    second->addWidget(LabExch);
    second->addWidget(LblExch);
    second->addStretch(1);
    second->addWidget(LabPeriod);
    second->addWidget(LblPeriod);
    auto* panel = new QVBoxLayout(Picture1);
    panel->setContentsMargins(6, 4, 10, 4);
    panel->addLayout(top);
    panel->addLayout(second);

    ZorvGrid1 = new ZorvGridSP(this);
    ZorvGrid1->setObjectName(QStringLiteral("ZorvGrid1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addWidget(Picture1);
    layout->addWidget(ZorvGrid1, 1);

    // 2. the margins of the three templates.
    Guarded(QStringLiteral("装入"), [this] {
        for (int t : {kAgeTemplate, kMonthTemplate, kDocumentTemplate}) PrnMargin().MarginInit(this, t);
    });
    // 3. the tool bar.
    initToolbar();
    // 4. the item list, the layout list and its header.
    LblItem->setText(QStringLiteral("查询项目"));
    CombItem->addItem(QStringLiteral("全部"));
    BBflag = false;
    CombOut->addItem(QStringLiteral("账龄"));
    // InitAgeHead reads the current text of this list, so an entry has to be selected before the
    // call.
    CombOut->setCurrentIndex(0);
    InitAgeHead();

    // The slot answers through a bool reference, so it has to run inside the emit; a queued call
    // would answer too late.
    connect(ZorvGrid1, &ZorvGridSP::columnQuery, this, &FrmYSSKFX2::ColumnQuery, Qt::DirectConnection);
    // A refresh repeats the run with strCX as it stands. Picking an item goes through
    // CombItemClick, which may replace strCX first.
    connect(ZorvGrid1, &ZorvGridSP::refresh, this, [this] { RunAging(); });
    connect(&sheet(), &LedgerSheet::currentRowChanged, this, [this](int) { currentRowChanged(); });
    connect(CombItem, &QComboBox::activated, this, [this](int) { CombItemClick(); });
    // Qt sends activated only when the user picks an entry, so code that sets CombOut itself has
    // to call InitAgeHead too. Picking a layout rebuilds the header but starts no run.
    connect(CombOut, &QComboBox::activated, this, [this](int) { InitAgeHead(); });
    ZorvGrid1->installEventFilter(this);
    ZorvGrid1->layoutColumns();
}

FrmYSSKFX2::~FrmYSSKFX2() = default;

FrmYSSKFX2* FrmYSSKFX2::openInstance() { return qobject_cast<FrmYSSKFX2*>(FindForm(QStringLiteral("FrmYSSKFX2"))); }

// Returns the open window, or makes one and registers it so that FindForm can find it next time.
// The window deletes itself on close, so a pointer must not be kept beyond that; openInstance()
// gives null when no window is found.
FrmYSSKFX2* FrmYSSKFX2::instance()
{
    if (FrmYSSKFX2* open = openInstance()) return open;
    auto* w = new FrmYSSKFX2();
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(w);
    return w;
}

LedgerSheet& FrmYSSKFX2::sheet() const { return ZorvGrid1->sheet(); }

// Leaves out the two header rows: 12 sheet rows give 10, and fewer than 2 give 0 instead of a
// negative count.
int FrmYSSKFX2::dataRows() const { return std::max(0, sheet().rows() - 2); }

// The first call builds the buttons. A later call finds m_buttons filled and only refreshes the
// compact bar's mode, the user's rights and the drawing.
void FrmYSSKFX2::initToolbar()
{
    if (m_buttons.isEmpty()) {
        m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
        for (const auto& image : kImages) {
            QAction* a = button(QLatin1String(image[0]));
            if (!a) continue;
            a->setProperty("imageKey", QLatin1String(image[1]));
            const QIcon icon = BigButtonBar::picture(this, QLatin1String(image[1]));
            if (!icon.isNull()) a->setIcon(icon);
        }
        // These lookups are not tested for null, so both keys must stay in kButtons. 单据 starts
        // disabled because no document row is current yet; currentRowChanged() decides from then
        // on.
        button(QStringLiteral("TB_LD"))->setVisible(false);
        button(QStringLiteral("TB_Detail"))->setEnabled(false);
        CTBCtrl1 = new BigButtonBar(Toolbar1, this);
        CTBCtrl1->installEventFilter(this);
    }
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    // The rights are applied to Toolbar1 first and the compact bar is redrawn afterwards. Without
    // a login no rights are applied here.
    Guarded(QStringLiteral("按钮"), [this] {
        if (hasGlobals() && globals().gLogin)
            ButtonRight::apply(isAp(m_sysId) ? QStringLiteral("oth_AP_FKFX") : QStringLiteral("oth_AR_SKFX"), *globals().gLogin,
                               Toolbar1);
        CTBCtrl1->Redraw();
    });
}

// Writes the captions of kButtons back, undoing a change of text made in the meantime.
void FrmYSSKFX2::TBReDraw()
{
    for (const ToolBarButton& b : kButtons)
        if (*b.key) button(QLatin1String(b.key))->setText(QString::fromUtf8(b.caption));
}

void FrmYSSKFX2::Form_Resize()
{
    Guarded(QStringLiteral("布局"), [this] {
        CTBCtrl1->followBigButtonItem(BigButtonTicked());
        CTBCtrl1->arrange();
    });
}

// The match is on the visible text of CombOut. 账龄 and an empty or unknown text all give the
// interval template, the same fallback that request() uses for its layout.
int FrmYSSKFX2::templateNum() const
{
    const QString layout = CombOut->currentText();
    if (layout == QStringLiteral("月份")) return kMonthTemplate;
    if (layout == QStringLiteral("单据")) return kDocumentTemplate;
    return kAgeTemplate;
}

// Rebuilds the buckets and both header rows for the current layout. The buckets come first because
// their number fixes the number of columns. For 月份, LblPeriod must already hold the date, since
// the month buckets are computed from it.
void FrmYSSKFX2::InitAgeHead()
{
    const QString layout = CombOut->currentText();
    const bool ap = isAp(m_sysId);
    // 1. the buckets.
    if (layout == QStringLiteral("月份")) {
        // iCols goes in with its previous value and is then replaced by the number of buckets
        // returned, so the column count below always fits the list. Slashes in the label become
        // dashes before the date is read.
        buckets = MonthBuckets(dateFromText(QString(LblPeriod->text()).replace(u'/', u'-')), iCols);
        iCols = int(buckets.size());
    } else {
        // Cleared before loading, so without a session the list stays empty, iCols becomes 0 and
        // the message in step 4 appears. 单据 takes this branch too: it shows no bucket columns, but
        // RunAging still needs iCols to be at least 1.
        buckets.clear();
        if (isSession()) Guarded(QStringLiteral("账龄区间"), [this] { buckets = LoadBillAge(CurrentSession()); });
        iCols = int(buckets.size());
    }
    // 2. the header.
    LedgerSheet& s = sheet();
    // Both branches below run on to setRedraw(true). A return added between the two calls would
    // leave the grid without drawing.
    s.setRedraw(false);
    const QString who = ap ? QStringLiteral("供 应 商") : QStringLiteral("客    户");
    if (layout == QStringLiteral("单据")) {
        s.setCols(7);
        s.reset(2, 2, 3);
        const QString row0[7] = {who, who, who, QStringLiteral("单据"), QStringLiteral("单据"), QStringLiteral("金额"),
                                 QStringLiteral("天数")};
        const QString row1[7] = {QStringLiteral("编  号"), QStringLiteral("名    称"), QStringLiteral("简    称"),
                                 QStringLiteral("类型"), QStringLiteral("编号"), QStringLiteral("金额"), QStringLiteral("天数")};
        const int widths[7] = {1500, 2500, 2500, 1500, 1500, 2000, 1000};
        for (int c = 0; c < 7; ++c) {
            s.setText(0, c, row0[c]);
            s.setText(1, c, row1[c]);
            s.setColWidth(c, widths[c]);
        }
        // Merged cells carry the same text throughout. The partner spans columns 0 to 2 and the
        // document columns 3 and 4, while amount and days each span both header rows.
        s.joinCells(0, 0, 0, 2, true);
        s.joinCells(0, 3, 0, 4, true);
        for (int c : {5, 6}) s.joinCells(0, c, 1, c, true);
    } else {
        // Six fixed columns plus an amount and a percentage for each bucket: 4 buckets give 6 + 2
        // * 4 = 14 columns, and the bucket with k = 1 takes columns 8 and 9. ButtonClick and
        // ColumnQuery rely on the result that, from column 4 on, amounts are even and percentages
        // odd.
        const int cols = 6 + 2 * std::max(0, iCols);
        s.setCols(cols);
        s.reset(2, 2, 3);
        const QString advance = ap ? QStringLiteral("预付款") : QStringLiteral("预收款");
        const QString row0[6] = {who, who, who, QStringLiteral("金额"), advance, advance};
        const QString row1[6] = {QStringLiteral("编  号"), QStringLiteral("名    称"), QStringLiteral("简    称"),
                                 QStringLiteral("金额"), QStringLiteral("金额"), QStringLiteral("％")};
        const int widths[6] = {1500, 2500, 2500, 1500, 1500, 800};
        for (int c = 0; c < 6; ++c) {
            s.setText(0, c, row0[c]);
            s.setText(1, c, row1[c]);
            if (c == 0)
                s.setColWidth(c, widths[c]);
            else
                s.setColumnLayout(c, widths[c], c < 3 ? kLeft : kRight);
        }
        for (int k = 0; k < iCols; ++k) {
            const int c = 6 + 2 * k;
            s.setText(0, c, buckets[size_t(k)].label);
            s.setText(0, c + 1, buckets[size_t(k)].label);
            s.setText(1, c, QStringLiteral("金额"));
            s.setText(1, c + 1, QStringLiteral("％"));
            s.setColumnLayout(c, 1500, kRight);
            s.setColumnLayout(c + 1, 800, kRight);
            s.joinCells(0, c, 0, c + 1, true);
        }
        s.joinCells(0, 0, 0, 2, true);
        s.joinCells(0, 3, 1, 3, true);
        s.joinCells(0, 4, 0, 5, true);
    }
    s.setHeadFont(QStringLiteral("宋体"), 9, false);
    s.setFont(QStringLiteral("宋体"), 9, false);
    s.setRedraw(true);
    SetGridStyle(ZorvGrid1);
    ZorvGrid1->layoutColumns();
    // 3. 连打 with the other layouts.
    const FrmYSSKFX1* dialog = FrmYSSKFX1::openInstance();
    // Without a loaded dialog the button is enabled. This changes only its enabled state, not the
    // visibility set in initToolbar.
    button(QStringLiteral("TB_LD"))->setEnabled(!(dialog && dialog->OptQJ3->isChecked()));
    // 4. no bucket.
    if (iCols <= 0) SysMsgBox(kNoBillAgeText, mb::Exclamation);
}

// Read afresh for each run, so changes in the window and in the dialog both count. Codes, names
// and filter come from this window, dates and options from the dialog's controls. If the dialog is
// not loaded, those dates and options keep the defaults of AgingRequest.
AgingRequest FrmYSSKFX2::request() const
{
    AgingRequest r;
    r.cxCode = StrCXXM;
    r.cxName = strCXName;
    r.mxCode = StrMXXM;
    r.mxName = strMXName;
    r.mxAbbName = strMXAbbName;
    r.strCX = strCX;
    r.bMX = bMX;
    const QString layout = CombOut->currentText();
    r.layout = layout == QStringLiteral("月份")   ? AgingLayout::Month
               : layout == QStringLiteral("单据") ? AgingLayout::Document
                                                 : AgingLayout::Interval;
    r.buckets = buckets;
    r.currency = LblExch->text();
    if (const FrmYSSKFX1* d = FrmYSSKFX1::openInstance()) {
        r.start = normalDate(d->Txtstart->text());
        r.end = normalDate(d->TxtEnd->text());
        r.cutOff = dateFromText(normalDate(d->TxtJZRQ->text()));
        r.range = d->ChkRange1->isChecked();
        r.dueByPartner = d->OptTJ2->isChecked();
        // OptFX3 is not asked: when neither of the first two is checked, the receipt is the
        // reference.
        r.reference = d->OptFX1->isChecked()   ? AgingReference::Settlement
                      : d->OptFX2->isChecked() ? AgingReference::CutOff
                                               : AgingReference::Receipt;
    }
    return r;
}

// Starts a run for the item list and for 详细. The first call keeps the strCX already set; bFirst is
// then cleared, so later calls take the filter from the list.
void FrmYSSKFX2::CombItemClick()
{
    // 1. later runs take their filter from the list.
    if (!bFirst) {
        const QString entry = CombItem->currentText();
        // The first entry, no selection and the text 全部 all give an empty strCX, meaning no
        // filter. Other entries are reduced to their code.
        strCX = CombItem->currentIndex() <= 0 || entry == QStringLiteral("全部") ? QString() : GetItemCode(entry);
    }
    // 2. the run.
    RunAging();
    bFirst = false;
}

// Drops the old rows, runs the analysis and appends rows as they arrive. Nothing happens without a
// bucket or a session. The item list and 详细 are disabled meanwhile, because either would start a
// second run into the same sheet.
void FrmYSSKFX2::RunAging()
{
    if (iCols < 1 || !isSession()) return;
    QAction* detail = button(QStringLiteral("TB_XX"));
    CombItem->setEnabled(false);
    detail->setEnabled(false);
    const Session session = CurrentSession();
    BBflag = AgingForeign(session, LblExch->text());
    LedgerSheet& s = sheet();
    s.setRedraw(false);
    s.setRows(2);
    // Width 0 hides the abbreviation unless the detail field is cDwCode. InitAgeHead sets this
    // column to 2500, so the width has to be set again here after the header is built.
    s.setColWidth(2, StrMXXM == QLatin1String("cDwCode") ? 2500 : 0);
    int added = 0;
    const WaitRun wait(QStringLiteral("正在分析账龄，请稍候..."), this);
    // The arap:: prefix is needed, since inside this class the plain name finds the member
    // function. An error comes back as text and is shown only after drawing and buttons are
    // restored; rows added before it stay in the grid.
    const QString error = arap::RunAging(session, request(), [&](const QStringList& cells) {
        s.addItem(cells.join(QLatin1Char('\t')));
        // The grid is drawn after 200 rows, 400 rows and so on, with drawing off in between. User
        // input is excluded, so no click is handled in the middle of a run.
        if (++added % 200 == 0) {
            s.setRedraw(true);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            s.setRedraw(false);
        }
    }, wait.progress());
    s.setRedraw(true);
    ZorvGrid1->layoutColumns();
    CombItem->setEnabled(true);
    detail->setEnabled(true);
    // The rows have changed, so 单据 is judged again for the row that is now current.
    currentRowChanged();
    if (!error.isEmpty()) SysMsgBox(error, mb::Exclamation);
    if (CTBCtrl1 && CTBCtrl1->isVisible()) Guarded(QStringLiteral("按钮"), [this] { CTBCtrl1->Redraw(); });
}

// 单据 opens a settled document: only on a document row of that layout.
void FrmYSSKFX2::currentRowChanged()
{
    const LedgerSheet& s = sheet();
    const int row = s.Row();
    // Rows 0 and 1 are the header. Column 3 holds the document type and column 4 its number, and a
    // row lacking either one leaves the button disabled.
    const bool document = CombOut->currentText() == QStringLiteral("单据") && row >= 2 && row < s.rows()
                          && !s.text(row, 4).isEmpty() && !s.text(row, 3).isEmpty();
    button(QStringLiteral("TB_Detail"))->setEnabled(document);
    if (CTBCtrl1 && CTBCtrl1->isVisible()) Guarded(QStringLiteral("按钮"), [this] { CTBCtrl1->Redraw(); });
}

// When the advance amount in column 4 has width 0, the even columns from 4 on, which are the
// amounts, are hidden with it. The answer is only ever turned off; other columns keep the grid's
// own.
void FrmYSSKFX2::ColumnQuery(int col, bool& shown) const
{
    if (col >= 4 && col % 2 == 0 && sheet().cols() > 4 && sheet().colWidth(4) == 0) shown = false;
}

// Prints (1), previews (2) or outputs (3) the given grid, or this window's own sheet when grid is
// null. A title that is not empty replaces the item list's text in the caption.
void FrmYSSKFX2::PrnSet(int iPrnType, LedgerSheet* grid, const QString& title)
{
    // 1. the caption.
    PrintCaption& head = globals().gPrnCaption;
    // The caption is a global shared with other printing, so these fields are written anew each
    // time. The globals must exist by now.
    head.Caption = LabSum->text();
    head.ItemName1 = LblItem->text() + QStringLiteral("：");
    head.ItemStr1 = title.isEmpty() ? CombItem->currentText() : title;
    head.Exch = QStringLiteral("币种：") + LblExch->text();
    head.sDate = QStringLiteral("月份：") + LblPeriod->text();
    // 2. the template.
    const int tableNum = templateNum();
    const LedgerSheet& g = grid ? *grid : sheet();
    // 3. the fields of an output.
    if (iPrnType == 3) {
        // Shows a return code other than 0 and tells the caller to stop, so a failed column
        // definition ends PrnSet before PrintGridRt is reached.
        auto failed = [](int rc) {
            if (rc == 0) return false;
            SysMsgBox(Error(rc, QStringLiteral("PrnSet"), QStringLiteral("输出格式设置错误（%1）").arg(rc)).description(),
                      mb::SystemModal);
            return true;
        };
        RTPrn1->objrtpBodyGrid = ToPrintTable(g);
        int shownCols = 0;
        for (int c = 0; c < g.cols(); ++c)
            if (g.colWidth(c) != 0) ++shownCols;
        // Columns of width 0 are hidden, so they are left out of the count handed over.
        if (failed(RTPrn1->rtpSetColFormat(-1, QString(), 10, shownCols))) return;
        const bool documents = tableNum == kDocumentTemplate;
        const int texts = documents ? 4 : 2;
        const int sizes[] = {20, 100, 20, 30};
        for (int c = 0; c < texts; ++c)
            if (failed(PrintGridCols(g, *RTPrn1, c, g.headText(0, c) + g.headText(1, c), 10, sizes[c]))) return;
        for (int c = texts; c < g.cols(); ++c)
            if (failed(PrintGridCols(g, *RTPrn1, c, documents ? QString() : PrintColTitle(g, c), 7, 0))) return;
    }
    // 4. print, preview or output.
    int rc = 0;
    PrintGridRt(this, g, tableNum, iPrnType, title.isEmpty(), rc);
}

// Serves the tool bar and the keyboard alike. Keys are compared in lower case, and an unknown key
// has no effect.
void FrmYSSKFX2::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    const bool documents = CombOut->currentText() == QStringLiteral("单据");
    if (k == QLatin1String("tb_print")) {
        Guarded(QStringLiteral("打印"), [this] { PrnSet(1); });
    } else if (k == QLatin1String("tb_view")) {
        Guarded(QStringLiteral("预览"), [this] { PrnSet(2); });
    } else if (k == QLatin1String("tb_out")) {
        if (dataRows() > 0) Guarded(QStringLiteral("输出"), [this] { PrnSet(3); });
    } else if (k == QLatin1String("tb_query")) {
        FrmYSSKFX1::instance();
        FrmYSSKFX1::ShowDialog();
    } else if (k == QLatin1String("tb_detail")) {
        const LedgerSheet& s = sheet();
        const int row = s.Row();
        // The row is tested again although currentRowChanged() steers the button, since the key
        // handler can call this method too.
        if (!documents || row < 2 || row >= s.rows() || s.text(row, 4).isEmpty() || !isSession()) return;
        Guarded(QStringLiteral("单据"), [&] {
            const Session session = CurrentSession();
            const QString type = session.pub ? session.pub->VouchType(s.text(row, 3), 1) : QString();
            DocumentViewer(session).ShowData(type, s.text(row, 4), m_sysId);
        });
    } else if (k == QLatin1String("tb_xx")) {
        // If the queried item and the detail are the same field there is nothing to break down,
        // and the document layout has no such switch.
        if (StrMXXM == StrCXXM || documents) return;
        LedgerSheet& s = sheet();
        // Turning detail off heads columns 0 and 1 with the queried item's name. Turning it on
        // uses the word for the detail field, or the partner word when none of the three codes
        // matches. bMX has to change before CombItemClick, because request() copies it.
        if (bMX) {
            for (int c : {0, 1}) s.setText(0, c, LblItem->text());
            bMX = false;
        } else {
            QString word = partnerWord(m_sysId);
            if (StrMXXM == QLatin1String("cInvCode")) word = QStringLiteral("产品");
            if (StrMXXM == QLatin1String("cPerson")) word = QStringLiteral("业务员");
            if (StrMXXM == QLatin1String("cDeptCode")) word = QStringLiteral("部门");
            for (int c : {0, 1}) s.setText(0, c, word);
            bMX = true;
        }
        CombItemClick();
    } else if (k == QLatin1String("tb_bl")) {
        if (documents) return;
        LedgerSheet& s = sheet();
        // Column 5, the first percentage, stands for all of them. The loop walks the pairs: c = 5
        // with amount 4, c = 7 with amount 6. Hidden percentages give the amount 2000, shown ones
        // 1000 + 1000, so a pair keeps its total width.
        const bool shown = s.colWidth(5) != 0;
        for (int c = 5; c < s.cols(); c += 2) {
            s.setColWidth(c, shown ? 0 : 1000);
            s.setColWidth(c - 1, shown ? 2000 : 1000);
        }
        ZorvGrid1->layoutColumns();
    } else if (k == QLatin1String("tb_help")) {
        ShowHelp(this, property("HelpContextID").toLongLong());
    } else if (k == QLatin1String("tb_exit")) {
        close();
    }
}

void FrmYSSKFX2::keyPressEvent(QKeyEvent* event)
{
    // TB_Query is named because the query button of this bar has that key. Keys the helper does
    // not take go on to QWidget.
    if (!resultListKey(event, [this](const QString& k) { return button(k); }, [this](const QString& k) { ButtonClick(k); }, QStringLiteral("TB_Query")))
        QWidget::keyPressEvent(event);
}

bool FrmYSSKFX2::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees these keys before the grid does. Ctrl+P and F3 go to the window's own
    // handler, and returning true keeps the grid from acting on them as well.
    if (watched == ZorvGrid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_P && key->modifiers() == Qt::ControlModifier) || key->key() == Qt::Key_F3) {
            keyPressEvent(key);
            return true;
        }
    }
    if ((watched == Toolbar1 || watched == CTBCtrl1) && event->type() == QEvent::MouseButtonPress) {
        BringFormToFront(this);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            if (frmMain* main = MainForm(); main && main->MnuTB) {
                const QList<QAction*> items = main->MnuTB->actions();
                const QList<QAction*> buttons = Toolbar1->actions();
                // The last menu entry shows whether the bar has captions: its first button must
                // have a text and the style must not be icons only. It is set just before the menu
                // opens, so it reflects the present state.
                if (!items.isEmpty() && items.last()->isCheckable())
                    items.last()->setChecked(!buttons.isEmpty() && !buttons.first()->text().isEmpty()
                                             && Toolbar1->toolButtonStyle() != Qt::ToolButtonIconOnly);
                main->MnuTB->popup(mouse->globalPosition().toPoint());
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The clean-up runs once: m_closing is set first, so a further close event is merely accepted. It
// saves the margins, ends the claim if there is a login, and unloads the dialog that served this
// window.
void FrmYSSKFX2::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        m_closing = true;
        Guarded(QStringLiteral("打印设置"), [this] {
            for (int t : {kAgeTemplate, kMonthTemplate, kDocumentTemplate}) PrnMargin().MarginSave(this, t);
        });
        if (hasGlobals() && globals().gLogin) clsTask().TaskEnd(m_sysId + kClaim);
        if (FrmYSSKFX1* dialog = FrmYSSKFX1::openInstance()) UnloadForm(dialog);
    }
    event->accept();
}

}  // namespace arap
