/*
 * Shows the debt analysis of one system in a grid of 26 columns under two heading rows, with a
 * tool bar and a panel for item, currency and cut-off date. The public fields such as FLCode, mx
 * and QH say what to analyse, while the settings come from the FrmYSQKFX1 dialog at each load.
 * CombItemClick is the central path: it packs the fields with request, rebuilds the headings with
 * HeadRedraw and then streams the QueryDebt rows into the sheet. Buttons flip mx or QH and run
 * that path again, or only change column widths. Closing saves the print margins, ends the claim
 * and unloads the dialog.
 */
#include "analyses/windows/Frmysqkfx2.h"

#include "analyses/windows/DebtWindowKit.h"
#include "analyses/windows/FrmYSQKFX1.h"
#include "analyses/windows/ResultKeys.h"
#include "ledgers/windows/FrmYEKMCX.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/print/ReportPrinter.h"
#include "platform/text/ByteText.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/clsTask.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/LookupCombos.h"
#include "shell/windows/ShellWindows.h"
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

// The margins are loaded, saved and printed under this one number, so all three uses must keep
// sharing it.
constexpr int kTemplate = 18;

// An entry with an empty key has no button behind it, and TBReDraw skips it. ButtonClick compares
// keys in lower case, so a key added here needs a lower-case branch there.
const ToolBarButton kButtons[] = {{"TB_Print", "打印"}, {"TB_View", "预览"},   {"TB_Out", "输出"},    {"", ""},
                                  {"TB_Find", "查询"},  {"TB_KeHu", "明细"},   {"TB_ChP", "详细"},    {"TB_Detail", "切换"},
                                  {"", ""},             {"TB_HELP", "帮助"},   {"TB_Exit", "退出"}};

// Each pair is a button key from kButtons and the name of its picture.
const char* const kImages[][2] = {{"TB_Print", "Print"}, {"TB_View", "PrintView"}, {"TB_Out", "Out"},
                                  {"TB_Find", "Find"},   {"TB_Detail", "ZZ"},      {"TB_KeHu", "DJ"},
                                  {"TB_ChP", "Exchange"}, {"TB_HELP", "help"},     {"TB_Exit", "Quit"}};

// Grid alignment codes.
constexpr int kLeft = 0;

constexpr int kRight = 1;
}  // namespace

// The order of the steps matters: TBReDraw needs the filled m_buttons, HeadRedraw needs m_sysId
// and the grid, and the compact bar is built on the finished tool bar. No query runs here; the
// grid holds only its headings until CombItemClick is called.
Frmysqkfx2::Frmysqkfx2(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frmysqkfx2"));
    // Read once and kept, so the headings and the claim ended in closeEvent stay with the system
    // the window was opened for.
    m_sysId = sysIdNow();
    const bool ap = m_sysId == QLatin1String("AP");
    // 1. icon, title, size, help.
    setWindowIcon(ModuleIcon(m_sysId));
    setWindowTitle(kTitle);
    // Integer division gives a start size of 609 by 409.
    resize(9135 / 15, 6135 / 15);
    setProperty("HelpContextID", helpId(m_sysId));
    RTPrn1 = new print::ReportPrinter(this);
    RTPrn1->setObjectName(QStringLiteral("RTPrn1"));

    // 2. the tool bar and its pictures.
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
    for (const auto& image : kImages) {
        QAction* a = button(QLatin1String(image[0]));
        // A picture whose key has no button is passed over.
        if (!a) continue;
        a->setProperty("imageKey", QLatin1String(image[1]));
        const QIcon icon = BigButtonBar::picture(this, QLatin1String(image[1]));
        if (!icon.isNull()) a->setIcon(icon);
    }

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // Without this a plain child widget would not paint the window colour set in the palette
    // below.
    Picture1->setAutoFillBackground(true);
    QPalette back = Picture1->palette();
    back.setColor(QPalette::Window, QColor(0xE5, 0xE5, 0xE5));  // 15066597
    Picture1->setPalette(back);
    Label5 = new QLabel(kTitle, Picture1);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setFont(QFont(QStringLiteral("宋体"), 14));
    Label5->setAlignment(Qt::AlignCenter);
    LblItem = new QLabel(QStringLiteral("项  目"), Picture1);
    LblItem->setObjectName(QStringLiteral("LblItem"));
    CombItem = new QComboBox(Picture1);
    CombItem->setObjectName(QStringLiteral("CombItem"));
    CombItem->setMinimumContentsLength(16);
    LblExch = new QLabel(QStringLiteral("币    种:"), Picture1);
    LblExch->setObjectName(QStringLiteral("LblExch"));
    txtexch = new QLabel(Picture1);
    txtexch->setObjectName(QStringLiteral("txtexch"));
    LblRQ = new QLabel(QStringLiteral("截止日期:"), Picture1);
    LblRQ->setObjectName(QStringLiteral("LblRQ"));
    txtjzrq = new QLabel(Picture1);
    txtjzrq->setObjectName(QStringLiteral("txtjzrq"));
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
    second->addStretch(1);
    second->addWidget(LblRQ);
    second->addWidget(txtjzrq);
    auto* panel = new QVBoxLayout(Picture1);
    panel->setContentsMargins(6, 4, 10, 4);
    panel->addLayout(top);
    panel->addLayout(second);

    zorvGrid1 = new ZorvGridSP(this);
    zorvGrid1->setObjectName(QStringLiteral("zorvGrid1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addWidget(Picture1);
    layout->addWidget(zorvGrid1, 1);
    // 3. the header.
    TBReDraw();
    HeadRedraw();
    // 4. the compact bar.
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    // The slot answers through its bool reference, so it must run inside the emit; a queued call
    // would come too late for the grid to read the answer.
    connect(zorvGrid1, &ZorvGridSP::columnQuery, this, &Frmysqkfx2::ColumnQuery, Qt::DirectConnection);
    // The activated signal comes from a choice by the user and not from changes made in code, so
    // filling the box or setting its index does not start a query.
    connect(CombItem, &QComboBox::activated, this, [this](int) { CombItemClick(); });
    zorvGrid1->installEventFilter(this);
    // 5. - 6. margins and button rights; errors are ignored.
    Guarded(QStringLiteral("装入"), [this, ap] {
        PrnMargin().MarginInit(this, kTemplate);
        if (hasGlobals() && globals().gLogin)
            ButtonRight::apply(ap ? QStringLiteral("oth_AP_QKFX") : QStringLiteral("oth_AR_QKFX"), *globals().gLogin, Toolbar1);
        CTBCtrl1->Redraw();
    });
    zorvGrid1->layoutColumns();
}

Frmysqkfx2::~Frmysqkfx2() = default;

// Gives null when no such form is open, since the cast passes a null pointer through.
Frmysqkfx2* Frmysqkfx2::openInstance() { return qobject_cast<Frmysqkfx2*>(FindForm(QStringLiteral("Frmysqkfx2"))); }

// Hands out the open window or creates and registers a new one. The new window deletes itself when
// closed, so a pointer to it must not be kept beyond that; openInstance is the way to ask whether
// it still exists.
Frmysqkfx2* Frmysqkfx2::instance()
{
    if (Frmysqkfx2* open = openInstance()) return open;
    auto* w = new Frmysqkfx2();
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(w);
    return w;
}

LedgerSheet& Frmysqkfx2::sheet() const { return zorvGrid1->sheet(); }

// Takes off the two heading rows but counts the total row: five debt rows plus the total make 8
// sheet rows and a result of 6. A sheet with headings alone gives 0.
int Frmysqkfx2::dataRows() const { return std::max(0, sheet().rows() - 2); }

// Writes the captions back from kButtons. The action is used without a null check, so every
// non-empty key in the table must have its button.
void Frmysqkfx2::TBReDraw()
{
    for (const ToolBarButton& b : kButtons)
        if (*b.key) button(QLatin1String(b.key))->setText(QString::fromUtf8(b.caption));
}

void Frmysqkfx2::Form_Resize()
{
    Guarded(QStringLiteral("布局"), [this] {
        CTBCtrl1->followBigButtonItem(BigButtonTicked());
        CTBCtrl1->arrange();
    });
}

// Copies the window's fields as they are now, so a later change to mx or QH takes effect only with
// the next run. The display settings are not part of it and travel separately as DebtSettings.
DebtRequest Frmysqkfx2::request() const
{
    DebtRequest r;
    r.FLTable = FLTable;
    r.MXTable = MXTable;
    r.FLCode = FLCode;
    r.FLName = FLName;
    r.FLAbbName = FLAbbName;
    r.CXXM = CXXM;
    r.CXAbbXM = CXAbbXM;
    r.mx = mx;
    r.QH = QH;
    return r;
}

// Rebuilds the headings, widths and alignment from the dialog's settings and from mx and QH. It
// resets the sheet, so it has to run before rows are added, and any width set by hand must be set
// again afterwards.
void Frmysqkfx2::HeadRedraw()
{
    // This call loads the dialog if it is not open, so it comes before the openInstance lookup
    // that reads the chosen object's text.
    const DebtSettings o = FrmYSQKFX1::instance()->settings();
    const FrmYSQKFX1* dialog = FrmYSQKFX1::openInstance();
    const bool ap = m_sysId == QLatin1String("AP");
    const QString obj = dialog ? dialog->CombItem->currentText() : DebtObjectOf(sideOf(m_sysId), 0).text;
    const QString partner = ap ? QStringLiteral("供应商") : QStringLiteral("客户");
    // Without mx the detail columns repeat the object's caption, but they have width 0 then. With
    // mx and QH set and FLCode "cDwCode" the caption is 存货; with QH off, or with FLCode
    // "cInvCode", it is the supplier or customer.
    const QString detail = !mx ? obj : (QH && FLCode != QLatin1String("cInvCode")) ? QStringLiteral("存货") : partner;
    LedgerSheet& s = sheet();
    s.setRedraw(false);
    s.setCols(26);
    s.reset(2, 2, 3);
    s.setHeadFont(QStringLiteral("宋体"), 9, false);
    s.setFont(QStringLiteral("宋体"), 9, false);
    // Neighbouring cells repeat a caption because the joins further down merge them into one group
    // heading.
    const QString row0[26] = {obj, obj, obj, detail, detail, detail, QStringLiteral("欠款总计"), QStringLiteral("信用额度"),
                              QStringLiteral("信用余额"), QStringLiteral("货款"), QStringLiteral("货款"),
                              chkText(ap, 1), chkText(ap, 1), chkText(ap, 2), chkText(ap, 2), QStringLiteral("报警级别"),
                              QStringLiteral("最后业务信息"), QStringLiteral("最后业务信息"), QStringLiteral("最后业务信息"),
                              QStringLiteral("最后业务信息"), QStringLiteral("最后业务信息"), QStringLiteral("最后业务信息"),
                              QStringLiteral("最早业务信息"), QStringLiteral("最早业务信息"), QStringLiteral("最早业务信息"),
                              QStringLiteral("最早业务信息")};
    const QString row1[26] = {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("简称"), QStringLiteral("编号"),
                              QStringLiteral("名称"), QStringLiteral("简称"), QStringLiteral("欠款总计"),
                              QStringLiteral("信用额度"), QStringLiteral("信用余额"), QStringLiteral("金额"), QStringLiteral("%"),
                              QStringLiteral("金额"), QStringLiteral("%"), QStringLiteral("金额"), QStringLiteral("%"),
                              QStringLiteral("报警级别"), ap ? QStringLiteral("采购时间") : QStringLiteral("销售时间"),
                              ap ? QStringLiteral("采购金额") : QStringLiteral("销售金额"), QStringLiteral("%"),
                              ap ? QStringLiteral("付款时间") : QStringLiteral("收款时间"),
                              ap ? QStringLiteral("付款金额") : QStringLiteral("收款金额"), QStringLiteral("%"),
                              QStringLiteral("最早欠款日期"), QStringLiteral("最早欠款金额"), QStringLiteral("%"),
                              QStringLiteral("最长欠款天数")};
    for (int c = 0; c < 26; ++c) {
        s.setText(0, c, row0[c]);
        s.setText(1, c, row1[c]);
    }
    // Width 0 hides a column. With goods on and shares off, column 9 gets 1300 and column 10 gets
    // 0. Columns 18, 21 and 24 are 0 whatever the settings say. The index must stay in step with
    // row0, row1, numeric and the cases in ColumnQuery.
    const int widths[26] = {1200, 1600, 1600, mx ? 1200 : 0, mx ? 1600 : 0, mx ? 1600 : 0, 1600,
                            o.credit ? 1200 : 0, o.credit ? 1200 : 0, o.goods ? 1300 : 0, o.goods && o.shares ? 800 : 0,
                            o.other ? 1300 : 0, o.other && o.shares ? 800 : 0, o.advances ? 1300 : 0,
                            o.advances && o.shares ? 800 : 0, o.alarm ? 1000 : 0, o.lastBusiness ? 1000 : 0,
                            o.lastBusiness ? 1200 : 0, 0, o.lastBusiness ? 1000 : 0, o.lastBusiness ? 1200 : 0, 0,
                            o.earliest ? 1200 : 0, o.earliest ? 1600 : 0, 0, o.earliest ? 1200 : 0};
    // Amounts, percentages and day counts are set to the right; codes, names, dates and the alarm
    // level to the left.
    static const bool numeric[26] = {false, false, false, false, false, false, true,  true,  true,  true,  true,  true,  true,
                                     true,  true,  false, false, true,  true,  false, true,  true,  false, true,  true,  true};
    for (int c = 0; c < 26; ++c) s.setColumnLayout(c, widths[c], numeric[c] ? kRight : kLeft);
    for (auto [a, b] : {std::pair{0, 2}, {3, 5}, {9, 10}, {11, 12}, {13, 14}, {16, 21}, {22, 25}}) s.joinCells(0, a, 0, b, true);
    // These columns carry the same caption in both heading rows, so they are joined downwards
    // rather than across.
    for (int c : {6, 7, 8, 15}) s.joinCells(0, c, 1, c, true);
    if (!o.shares)
        for (int c : {10, 12, 14, 18, 21}) s.setColWidth(c, 0);
    s.setRedraw(true);
    zorvGrid1->layoutColumns();
}

// Part 1 names the payables or receivables of columns 11 and 12; any other part names the
// prepayments of columns 13 and 14.
QString Frmysqkfx2::chkText(bool ap, int part)
{
    if (part == 1) return ap ? QStringLiteral("应付款") : QStringLiteral("应收款");
    return ap ? QStringLiteral("预付款") : QStringLiteral("预收款");
}

// Runs the analysis for the chosen item and refills the grid. Without a session it returns at once
// and leaves the grid as it was.
void Frmysqkfx2::CombItemClick()
{
    if (!HasCurrentSession()) return;
    // 1. the selected item's code ("全部" has none).
    const QString entry = CombItem->currentIndex() < 0 ? QString() : CombItem->currentText().trimmed();
    // Only an entry with a space inside it holds a code. Trimming comes first so that a trailing
    // space does not count, and an empty item is passed on when there is no code.
    const QString item = entry.contains(QLatin1Char(' ')) ? GetItemCode(entry) : QString();
    // 2. the detail columns and the run.
    const DebtRequest r = request();
    const DebtColumns detail = DebtDetailColumns(r);
    const DebtSettings o = FrmYSQKFX1::instance()->settings();
    // Clears the rows of the previous run and turns redrawing back on, which is why it is switched
    // off again just below.
    HeadRedraw();
    LedgerSheet& s = sheet();
    s.setRedraw(false);
    // Overrides the width of 1600 that HeadRedraw has just given this column.
    s.setColWidth(2, FLCode == QLatin1String("cDwCode") ? 1200 : 0);
    s.setColWidth(5, mx && detail.code != QLatin1String("cDwCode") ? 1200 : 0);
    const Session session = CurrentSession();
    DebtTotals totals;
    Guarded(kTitle, [&] {
        const WaitRun wait(QStringLiteral("正在分析欠款，请稍候..."), this);
        QueryDebt(session, r, o, item, detail, [&](const DebtRow& row) {
            s.addItem(DebtCells(session, o, row).join(QLatin1Char('\t')));
            totals.add(row);
            // Lets the grid paint after each hundred rows. User input is held back because a click
            // or key handled here could start this method again and reset the sheet while rows are
            // still being added.
            if (totals.rows % 100 == 0) {
                s.setRedraw(true);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                s.setRedraw(false);
            }
        }, wait.progress());
    });
    // More than the two heading rows means at least one debt was found. An empty result gets no
    // total row, so dataRows stays 0 and preview and output do nothing.
    if (s.rows() > 2) s.addItem(DebtTotalCells(totals).join(QLatin1Char('\t')));
    s.setRedraw(true);
    zorvGrid1->layoutColumns();
    if (CTBCtrl1->isVisible()) Guarded(QStringLiteral("按钮"), [this] { CTBCtrl1->Redraw(); });
}

// Answers whether a column may be shown. The value passed in counts as well: a column that arrives
// as false stays hidden. Columns without a case, such as 0, 1, 6 and 17, keep the value they came
// with, and so does every column when the dialog is not open.
void Frmysqkfx2::ColumnQuery(int col, bool& shown) const
{
    const FrmYSQKFX1* dialog = FrmYSQKFX1::openInstance();
    if (!dialog) return;
    const DebtSettings o = dialog->settings();
    // This grid shows a column of width 0 that the query answers True at
    // its default width: the answer only ever hides, so the share columns
    // 18, 21 and 24 keep width 0.
    const bool set = shown;
    switch (col) {
    // True for the first object in the dialog's list, and also when nothing is selected there.
    case 2: shown = dialog->CombItem->currentIndex() <= 0; break;
    case 3:
    case 4:
    case 5: shown = mx; break;
    case 7:
    case 8: shown = o.credit; break;
    case 9: shown = o.goods; break;
    case 10: shown = o.goods && o.shares; break;
    case 11: shown = o.other; break;
    case 12: shown = o.other && o.shares; break;
    case 13: shown = o.advances; break;
    case 14: shown = o.advances && o.shares; break;
    case 15: shown = o.alarm; break;
    case 16:
    case 18:
    case 19:
    case 21: shown = o.lastBusiness; break;
    case 22:
    case 24:
    case 25: shown = o.earliest; break;
    default: break;
    }
    shown = shown && set;
}

// Prints with type 1, previews with 2 and exports with 3, as ButtonClick passes them. Only the
// export needs the column formats set up first.
void Frmysqkfx2::PrnSet(int prntype)
{
    // This is the shared caption record, so the fields set here replace what an earlier print left
    // in them.
    PrintCaption& head = globals().gPrnCaption;
    head.Caption = Label5->text();
    head.ItemName1 = LblItem->text() + QStringLiteral("：");
    head.ItemStr1 = CombItem->currentText();
    head.Exch = QStringLiteral("币种：") + txtexch->text();
    head.sDate = QStringLiteral("截止日期: ") + txtjzrq->text();
    const LedgerSheet& grid = sheet();
    if (prntype == 3) {
        // Reports a non-zero code and returns true, on which the callers below leave PrnSet before
        // anything is output.
        auto failed = [](int rc) {
            if (rc == 0) return false;
            SysMsgBox(QStringLiteral("输出格式设置错误（%1）").arg(rc), mb::SystemModal);
            return true;
        };
        RTPrn1->objrtpBodyGrid = ToPrintTable(grid);
        int shownCols = 0;
        // Columns of width 0 are left out of the count given to the report.
        for (int c = 0; c < grid.cols(); ++c)
            if (grid.colWidth(c) != 0) ++shownCols;
        if (failed(RTPrn1->rtpSetColFormat(-1, QString(), 10, shownCols))) return;
        const int sizes[] = {20, 100, 20, 30};
        // The first four columns join both heading rows into one title, so 客户 over 编号 becomes
        // 客户编号, and they have fixed sizes; the remaining columns take their title from
        // PrintColTitle.
        for (int c = 0; c < 4; ++c)
            if (failed(PrintGridCols(grid, *RTPrn1, c, grid.headText(0, c) + grid.headText(1, c), 10, sizes[c]))) return;
        for (int c = 4; c < grid.cols(); ++c)
            if (failed(PrintGridCols(grid, *RTPrn1, c, PrintColTitle(grid, c), 7, 0))) return;
    }
    int rc = 0;
    PrintGridRt(this, grid, kTemplate, prntype, true, rc);
}

void Frmysqkfx2::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    // A dialog unloaded meanwhile is loaded again, hidden, with its defaults.
    FrmYSQKFX1* dialog = k == QLatin1String("tb_exit") ? nullptr : FrmYSQKFX1::instance();
    if (k == QLatin1String("tb_print")) {
        Guarded(QStringLiteral("打印"), [this] { PrnSet(1); });
    } else if (k == QLatin1String("tb_view")) {
        // Preview and output need at least one row below the headings.
        if (dataRows() > 0) Guarded(QStringLiteral("预览"), [this] { PrnSet(2); });
    } else if (k == QLatin1String("tb_out")) {
        if (dataRows() > 0) Guarded(QStringLiteral("输出"), [this] { PrnSet(3); });
    } else if (k == QLatin1String("tb_find")) {
        FrmYSQKFX1::ShowDialog();
    } else if (k == QLatin1String("tb_kehu")) {
        // Must change before CombItemClick, which reads mx for the request, the headings and the
        // widths.
        mx = !mx;
        CombItemClick();
        // QH makes a difference only in detail mode and when the object is not inventory itself,
        // so the button is usable just then.
        button(QStringLiteral("TB_ChP"))->setEnabled(mx && FLCode != QLatin1String("cInvCode"));
        // The next switch to detail therefore starts with suppliers or customers, not with
        // inventory.
        if (!mx) QH = false;
        if (CTBCtrl1->isVisible()) Guarded(QStringLiteral("按钮"), [this] { CTBCtrl1->Redraw(); });
    } else if (k == QLatin1String("tb_chp")) {
        // QH has no meaning without detail, so a call that arrives in that state changes nothing.
        if (!mx) return;
        QH = !QH;
        CombItemClick();
    } else if (k == QLatin1String("tb_detail")) {
        // Shows or hides the percentage columns by width alone, with no new query. The check box
        // is set before layoutColumns because ColumnQuery answers from the dialog's settings.
        LedgerSheet& s = sheet();
        if (dialog->Chkxsbfb->isChecked()) {
            for (int c : {10, 12, 14, 18, 21}) s.setColWidth(c, 0);
            dialog->Chkxsbfb->setChecked(false);
        } else {
            const std::pair<QCheckBox*, int> parts[] = {{dialog->chkHk, 9}, {dialog->chkYsk, 11}, {dialog->ChkSkd, 13}};
            for (const auto& [box, col] : parts) {
                if (!box->isChecked()) continue;
                // Each percentage stands just right of its amount: with chkYsk ticked, column 12
                // gets 800 and column 11 gets 1300.
                s.setColWidth(col + 1, 800);
                s.setColWidth(col, 1300);
            }
            if (dialog->Chkxsyw->isChecked())
                for (int c : {18, 21}) s.setColWidth(c, 0);
            dialog->Chkxsbfb->setChecked(true);
        }
        zorvGrid1->layoutColumns();
    } else if (k == QLatin1String("tb_help")) {
        ShowHelp(this, property("HelpContextID").toLongLong());
    } else if (k == QLatin1String("tb_exit")) {
        if (FrmYSQKFX1* open = FrmYSQKFX1::openInstance()) UnloadForm(open);
        close();
    }
}

// Keys that resultListKey does not take go on to the base class.
void Frmysqkfx2::keyPressEvent(QKeyEvent* event)
{
    if (!resultListKey(event, [this](const QString& k) { return button(k); }, [this](const QString& k) { ButtonClick(k); }))
        QWidget::keyPressEvent(event);
}

bool Frmysqkfx2::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees the keys of its grid first.
    if (watched == zorvGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+P and F3 go to the window's own key handling, and returning true keeps the grid
        // from acting on them too.
        if ((key->key() == Qt::Key_P && key->modifiers() == Qt::ControlModifier) || key->key() == Qt::Key_F3) {
            keyPressEvent(const_cast<QKeyEvent*>(key));
            return true;
        }
        // On the table's first line Up and Right act as Left: the grid
        // scrolls back to its leading columns instead.
        const LedgerSheet& s = zorvGrid1->sheet();
        // The row equal to fixedRows is the first one below the headings; a negative row is ruled
        // out.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Right) && s.Row() >= 0 && s.Row() == s.fixedRows()) {
            // The new event passes through this filter as well, but Left matches none of its
            // tests, so it reaches the grid and does not loop.
            QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, key->modifiers());
            QApplication::sendEvent(zorvGrid1, &left);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The flag is set before the work starts, so a second close event neither saves the margins nor
// ends the claim again. The event is accepted in either case.
void Frmysqkfx2::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        m_closing = true;
        Guarded(QStringLiteral("打印设置"), [this] { PrnMargin().MarginSave(this, kTemplate); });
        // The claim is named by the system id taken at construction plus kClaim, and it is ended
        // only while a login exists.
        if (hasGlobals() && globals().gLogin) clsTask().TaskEnd(m_sysId + kClaim);
        if (FrmYSQKFX1* dialog = FrmYSQKFX1::openInstance()) UnloadForm(dialog);
    }
    event->accept();
}

}  // namespace arap
