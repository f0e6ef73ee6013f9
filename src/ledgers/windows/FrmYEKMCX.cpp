/*
 * Shows the balances of partners by account in one of two grids: the balance table, or the
 * three-column table when request.icx is 2. A choice in either selector reloads the rows through
 * RefreshBalance or RefreshThreeColumn, while ApplyOutFormat sets headings and column widths from
 * the format in CombOut. The grids also ask back, through columnQuery, which columns to show, so
 * the width lists and the answer lists have to agree. Two flags are shared by these paths: bMX for
 * the detail columns 2 and 3, bLJ for the cumulative columns. A double click or the detail button
 * copies the request and the selectors into the detail window. The request has to be filled before
 * a refresh, since the loaders, headings and column answers read it.
 */
#include "ledgers/windows/FrmYEKMCX.h"

#include "ledgers/BalanceTable.h"
#include "ledgers/windows/FrmYEKMMXZ.h"
#include "ledgers/windows/FrmYETJKH.h"
#include "ledgers/windows/LedgerCombos.h"
#include "ledgers/windows/LedgerHeadStrip.h"
#include "platform/db/Error.h"
#include "platform/gl/ZzPub.h"
#include "platform/print/ReportPrinter.h"
#include "platform/text/ByteText.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/ZorvGridSP.h"
#include "shell/windows/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

// An entry with an empty key stands for no button of its own, and TBReDraw skips it. ButtonClick
// compares the keys in lower case, so a new key needs a lower-case branch there.
const ToolBarButton kButtons[] = {{"TB_Print", "打印"}, {"TB_View", "预览"},  {"TB_Out", "输出"}, {"", ""},
                                  {"TB_Query", "查询"}, {"TB_Detail", "明细"}, {"TB_XM", "项目"}, {"TB_XX", "详细"},
                                  {"", ""},             {"TB_LJ", "累计"},     {"", ""},         {"TB_Help", "帮助"},
                                  {"TB_Exit", "退出"}};
// The picture of each button.
const char* const kImages[][2] = {{"TB_Print", "Print"}, {"TB_View", "PrintView"}, {"TB_Out", "Out"},
                                  {"TB_Query", "Find"},  {"TB_Detail", "MX"},      {"TB_XM", "XM"},
                                  {"TB_XX", "XX"},       {"TB_LJ", "LJ"},          {"TB_Help", "Help"},
                                  {"TB_Exit", "Quit"}};

// A selector entry that stands for no single code. It has to be tested before GetItemCode is
// called on the text; RefreshBalance then leaves the account empty and the dimension at
// request.StrYyy.
const QString kAll = QStringLiteral("全部");
// The order matters, because the functions below address the formats by index: 0 is amount only, 1
// adds the foreign currency, 2 adds the quantity, 3 has all three. The comparison is by exact
// text, so a format combo entry spelled differently matches none of them.
const QString kFormats[] = {QStringLiteral("金额式"), QStringLiteral("外币金额式"), QStringLiteral("数量金额式"),
                            QStringLiteral("数量外币式")};

// Alignment codes of the ledger grid.
constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kCentre = 2;

// Widths of a format: the columns at 0, 2000 and 1000, the cumulative
// columns with their width, and the direction column at 260.
struct FormatWidths {
    // The three lists name disjoint columns, and ApplyOutFormat writes each list with its fixed
    // width.
    QList<int> zero, w2000, w1000;
    QList<int> cumulative;
    // Used only while bLJ is on; otherwise the columns in cumulative get width 0.
    int cumulativeWidth = 0;
};

// The figures stand in groups of three, quantity, foreign currency and local amount, starting at
// columns 5, 8, 11, 14, 17 and 21. For the amount format the first two of each group go to zero: 5
// and 6 vanish and 7 stays, and so on to 21, 22 and 23. The groups at 14 and 17 are the cumulative
// ones, which leaves 16 and 19 in that list. An unknown format gives nullopt, and the caller then
// keeps the present widths.
std::optional<FormatWidths> balanceWidths(const QString& format)
{
    if (format == kFormats[0]) return FormatWidths{{5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 21, 22}, {7, 10, 13, 23}, {}, {16, 19}, 2000};
    if (format == kFormats[1]) return FormatWidths{{5, 8, 11, 14, 17, 21}, {}, {6, 7, 9, 10, 12, 13, 22, 23}, {15, 16, 18, 19}, 1000};
    if (format == kFormats[2]) return FormatWidths{{6, 9, 12, 15, 18, 22}, {}, {5, 7, 8, 10, 11, 13, 21, 23}, {14, 16, 17, 19}, 1000};
    if (format == kFormats[3])
        return FormatWidths{{}, {}, {5, 6, 7, 8, 9, 10, 11, 12, 13, 21, 22, 23}, {14, 15, 16, 17, 18, 19}, 1000};
    return std::nullopt;
}

// Same scheme with groups starting at 4, 7 and 11; column 10 between them is the direction. There
// are no cumulative columns in this grid, so that list stays empty.
std::optional<FormatWidths> threeColumnWidths(const QString& format)
{
    if (format == kFormats[0]) return FormatWidths{{4, 5, 7, 8, 11, 12}, {6, 9, 13}, {}, {}, 0};
    if (format == kFormats[1]) return FormatWidths{{4, 7, 11}, {}, {5, 6, 8, 9, 12, 13}, {}, 0};
    if (format == kFormats[2]) return FormatWidths{{5, 8, 12}, {}, {4, 6, 7, 9, 11, 13}, {}, 0};
    if (format == kFormats[3]) return FormatWidths{{}, {}, {4, 5, 6, 7, 8, 9, 11, 12, 13}, {}, 0};
    return std::nullopt;
}

// The columns a format hides (the answer False) and those that follow bLJ.
struct FormatAnswers {
    QList<int> hidden;
    QList<int> cumulative;
};

// The hidden and cumulative lists repeat the zero and cumulative lists of balanceWidths for the
// same format. Change both together, or a column gets a width while the grid is told to hide it,
// or the other way round.
std::optional<FormatAnswers> balanceAnswers(const QString& format)
{
    if (format == kFormats[0]) return FormatAnswers{{5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 21, 22}, {16, 19}};
    if (format == kFormats[1]) return FormatAnswers{{5, 8, 11, 14, 17, 21}, {15, 16, 18, 19}};
    if (format == kFormats[2]) return FormatAnswers{{6, 9, 12, 15, 18, 22}, {14, 16, 17, 19}};
    // The grid shows what the answer shows: the cumulative columns follow
    // bLJ here too, or "累计" could not hide them again.
    if (format == kFormats[3]) return FormatAnswers{{}, {14, 15, 16, 17, 18, 19}};
    return std::nullopt;
}

// An empty list and nullopt differ: the empty list of the fourth format means every column is
// shown, while nullopt makes ThreeColumnQuery leave the grid's own answer alone. The lists repeat
// the zero lists of threeColumnWidths.
std::optional<QList<int>> threeColumnHidden(const QString& format)
{
    if (format == kFormats[0]) return QList<int>{4, 5, 7, 8, 11, 12};
    if (format == kFormats[1]) return QList<int>{4, 7, 11};
    if (format == kFormats[2]) return QList<int>{5, 8, 12};
    if (format == kFormats[3]) return QList<int>{};
    return std::nullopt;
}

// Only the left text is trimmed, so the literal has to be written without blanks. Case is ignored:
// " CCODE " equals "cCode".
bool same(const QString& a, const char* b) { return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

void fillFixedFormats(QComboBox* out)
{
    out->clear();
    for (const QString& f : kFormats) out->addItem(f);
}

// Offers the formats that fit the account. Without the globals or their gZzPub object there is
// nothing to ask, and the combo gets the four fixed formats instead.
void fillBookFormats(QComboBox* out, const QString& account)
{
    const std::shared_ptr<ZzPub> zz = hasGlobals() ? globals().gZzPub : nullptr;
    if (!zz) {
        fillFixedFormats(out);
        return;
    }
    FillBookTypeCombo(*zz, out, account);
}

// Header texts of a grid: one text per cell of a span, the span joined.
void headSpan(LedgerSheet& s, int row1, int col1, int row2, int col2, const QString& text)
{
    // The text goes into each cell of the span and not just the first, because single header cells
    // are read and rewritten later: PrnSet joins headText of rows 0 and 1 for a column, and
    // setHeadPair replaces both cells of a pair. A span of one cell is written but not joined.
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c) s.setText(r, c, text);
    if (row1 != row2 || col1 != col2) s.joinCells(row1, col1, row2, col2, true);
}

// Column plan that the width lists, the column answers and PrnSet all rely on by number: 0-1
// account, 2-3 partner, 4 opening direction, 5-7 opening balance, 8-10 debit, 11-13 credit, 14-19
// cumulative debit and credit, 20 closing direction, 21-23 closing balance, 24 credit limit.
// Moving a column means changing all of those places.
void setupBalanceGrid(LedgerSheet& s, const QString& partner)
{
    s.setCols(25);
    s.reset(2, 2, 2);
    s.setHeadFont(QStringLiteral("宋体"), 9, false);
    s.setFont(QStringLiteral("宋体"), 9, false);
    headSpan(s, 0, 0, 0, 1, QStringLiteral("科    目"));
    headSpan(s, 0, 2, 0, 3, partner);
    for (int c : {0, 2}) {
        s.setText(1, c, QStringLiteral("编  号"));
        s.setText(1, c + 1, QStringLiteral("名    称"));
    }
    headSpan(s, 0, 4, 1, 4, QStringLiteral("方向"));
    const QStringList qfl{QStringLiteral("数量"), QStringLiteral("外币"), QStringLiteral("本币")};
    const QStringList qfa{QStringLiteral("数量"), QStringLiteral("外币"), QStringLiteral("金额")};
    auto group = [&](int first, const QString& top, const QStringList& sub) {
        headSpan(s, 0, first, 0, first + 2, top);
        for (int i = 0; i < 3; ++i) s.setText(1, first + i, sub.at(i));
    };
    group(5, QStringLiteral("期初余额"), qfl);
    group(8, QStringLiteral("借    方"), qfl);
    group(11, QStringLiteral("贷    方"), qfl);
    group(14, QStringLiteral("借方累计"), qfa);
    group(17, QStringLiteral("贷方累计"), qfa);
    headSpan(s, 0, 20, 1, 20, QStringLiteral("方向"));
    group(21, QStringLiteral("期末余额"), qfl);
    headSpan(s, 0, 24, 1, 24, QStringLiteral("信用额度"));
    const int widths[] = {1500, 2000, 1500, 2000, 260};
    for (int c = 0; c < 4; ++c) s.setColumnLayout(c, widths[c], kLeft);
    s.setColumnLayout(4, 260, kCentre);
    for (int c = 5; c < 24; ++c) s.setColAlignment(c, kRight);
    s.setColAlignment(20, kCentre);
    // The credit limit starts closed; ApplyOutFormat and RefreshBalance open it to 1500 when
    // request.IntInclude is 2 or more.
    s.setColumnLayout(24, 0, kRight);
}

// Column plan: 0-1 month and day, 2 voucher number, 3 summary, 4-6 debit, 7-9 credit, 10
// direction, 11-13 balance. The year stands only in the heading above month and day and is fixed
// when the window is built.
void setupThreeColumnGrid(LedgerSheet& s, int year)
{
    s.setCols(14);
    s.reset(2, 2, 2);
    s.setHeadFont(QStringLiteral("宋体"), 9, false);
    s.setFont(QStringLiteral("宋体"), 9, false);
    headSpan(s, 0, 0, 0, 1, QString::number(year) + QStringLiteral("年"));
    s.setText(1, 0, QStringLiteral("月"));
    s.setText(1, 1, QStringLiteral("日"));
    headSpan(s, 0, 2, 1, 2, QStringLiteral("凭证号数"));
    headSpan(s, 0, 3, 1, 3, QStringLiteral("摘要"));
    const QStringList sub{QStringLiteral("数量"), QStringLiteral("外币"), QStringLiteral("金额")};
    auto group = [&](int first, const QString& top) {
        headSpan(s, 0, first, 0, first + 2, top);
        for (int i = 0; i < 3; ++i) s.setText(1, first + i, sub.at(i));
    };
    group(4, QStringLiteral("借方"));
    group(7, QStringLiteral("贷方"));
    headSpan(s, 0, 10, 1, 10, QStringLiteral("方向"));
    group(11, QStringLiteral("余额"));
    s.setColAlignment(0, kRight);
    s.setColAlignment(1, kRight);
    s.setColumnLayout(2, 1200, kLeft);
    s.setColumnLayout(3, 1200, kLeft);
    for (int c = 4; c < 14; ++c) s.setColAlignment(c, kRight);
    s.setColAlignment(10, kCentre);
}

}  // namespace

// Selects an entry as if the user had picked it. QComboBox emits activated only for user choices,
// so it is emitted here by hand; blocking signals during setCurrentIndex keeps other change
// signals quiet. The handler therefore runs once, even when the entry was already current. An
// index outside the list emits nothing.
void ClickEntry(QComboBox* list, int index)
{
    {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(index);
    }
    if (index >= 0 && index < list->count()) emit list->activated(index);
}

// When no entry matches the text, the present choice stays and no handler runs.
void ClickEntryText(QComboBox* list, const QString& text)
{
    const int at = list->findText(text);
    if (at >= 0) ClickEntry(list, at);
}

FrmYEKMCX::FrmYEKMCX(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmYEKMCX"));
    setWindowTitle(QStringLiteral("单位往来科目余额表"));
    // The module decides the partner word, icon, help topic, button rights and the prefix of the
    // task claims. It is read once here and falls back to AR without globals.
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    const bool ap = m_sysId == QLatin1String("AP");
    // 1. icon and help.
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", ap ? qint64(35010001) : qint64(34011001));
    RTPrn1 = new print::ReportPrinter(this);
    RTPrn1->setObjectName(QStringLiteral("RTPrn1"));
    // A ledger's page reads a row a line; long names are cut with "…".
    RTPrn1->oneLineRows = true;
    // 2. margins of the two templates.
    Guarded(QStringLiteral("打印设置"), [this] {
        // The template numbers are those PrnSet prints with: 15 for the three-column grid, 3 for
        // the balance grid. closeEvent saves the margins under the same two numbers.
        PrnMargin().MarginInit(this, 15);
        PrnMargin().MarginInit(this, 3);
    });
    // 3. the tool bar; "项目" has no use here.
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
    for (const auto& image : kImages) {
        QAction* a = button(QLatin1String(image[0]));
        a->setProperty("imageKey", QLatin1String(image[1]));
        const QIcon icon = BigButtonBar::picture(this, QLatin1String(image[1]));
        if (!icon.isNull()) a->setIcon(icon);
    }
    button(QStringLiteral("TB_XM"))->setVisible(false);

    // The header strip.
    const LedgerHeadStrip strip = BuildLedgerHeadStrip(this, false);
    Picture1 = strip.Picture1;
    LblCaption = strip.LblCaption;
    LabSum = strip.LabSum;
    LabPeriod = strip.LabPeriod;
    LblPeriod = strip.LblPeriod;
    LabItem = strip.LabItem;
    LabItem1 = strip.LabItem1;
    CombItem = strip.CombItem;
    CombItem1 = strip.CombItem1;
    CombOut = strip.CombOut;

    // 4. – 5. the grids.
    TBReDraw();
    bMX = true;
    bLJ = false;
    zorvGrid1 = new ZorvGridSP(this);
    zorvGrid1->setObjectName(QStringLiteral("zorvGrid1"));
    ZorvGrid2 = new ZorvGridSP(this);
    ZorvGrid2->setObjectName(QStringLiteral("ZorvGrid2"));
    setupBalanceGrid(zorvGrid1->sheet(), partnerWord());
    int year = QDate::currentDate().year();
    if (HasCurrentSession()) year = CurrentSession().loginDate.year();
    setupThreeColumnGrid(ZorvGrid2->sheet(), year);
    // The balance grid is the one shown at first; ApplyOutFormat swaps the two by request.icx.
    ZorvGrid2->setVisible(false);
    Picture2 = new QFrame(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    static_cast<QFrame*>(Picture2)->setFrameShape(QFrame::HLine);
    Picture2->setFixedHeight(3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addWidget(Picture1);
    layout->addWidget(zorvGrid1, 1);
    layout->addWidget(ZorvGrid2, 1);
    layout->addWidget(Picture2);
    // 6. the large-button bar.
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());

    connect(zorvGrid1, &ZorvGridSP::refresh, this, &FrmYEKMCX::RefreshBalance);
    connect(ZorvGrid2, &ZorvGridSP::refresh, this, &FrmYEKMCX::RefreshThreeColumn);
    // The slot answers through its bool reference, which the grid reads once the signal returns.
    // The connection has to be direct, since a queued call would come too late to change the
    // answer.
    connect(zorvGrid1, &ZorvGridSP::columnQuery, this, &FrmYEKMCX::BalanceColumnQuery, Qt::DirectConnection);
    connect(ZorvGrid2, &ZorvGridSP::columnQuery, this, &FrmYEKMCX::ThreeColumnQuery, Qt::DirectConnection);
    connect(zorvGrid1, &ZorvGridSP::dblClick, this, [this](int) { DrillBalance(); });
    connect(ZorvGrid2, &ZorvGridSP::dblClick, this, [this](int) { DrillThreeColumn(); });
    // The selectors are wired to activated and not to a change of the current index, so code that
    // clears and refills a combo starts no query. Code that does want one goes through ClickEntry.
    connect(CombItem, &QComboBox::activated, this, [this](int) { CombItemClick(); });
    connect(CombItem1, &QComboBox::activated, this, [this](int) { CombItem1Click(); });
    connect(CombOut, &QComboBox::activated, this, [this](int) { ApplyOutFormat(); });
    ConnectToolbarMenu(this, Toolbar1);

    // 7. from here on errors are ignored.
    Guarded(QStringLiteral("装入"), [this, ap] {
        CTBCtrl1->Redraw();
        if (hasGlobals() && globals().gLogin)
            ButtonRight::apply(ap ? QStringLiteral("oth_AP_KMYE") : QStringLiteral("oth_AR_KMYE"), *globals().gLogin, Toolbar1);
        CTBCtrl1->Redraw();
    });
    zorvGrid1->layoutColumns();
    ZorvGrid2->layoutColumns();
}

FrmYEKMCX::~FrmYEKMCX() = default;

FrmYEKMCX* FrmYEKMCX::openInstance() { return qobject_cast<FrmYEKMCX*>(FindForm(QStringLiteral("FrmYEKMCX"))); }

// Keeps to one window: an open one is found by its form name before a new one is built and
// registered. The window deletes itself on close, so callers should ask again rather than keep the
// pointer.
FrmYEKMCX* FrmYEKMCX::instance()
{
    if (FrmYEKMCX* open = openInstance()) return open;
    auto* w = new FrmYEKMCX();
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(w);
    return w;
}

QString FrmYEKMCX::partnerWord() const
{
    return m_sysId == QLatin1String("AP") ? QStringLiteral("供应商") : QStringLiteral("客户");
}

void FrmYEKMCX::ShowWindow()
{
    // Maximizing is tied to the first showing, so a visible window that the user has resized is
    // only brought to the front.
    if (!isVisible()) {
        ShowModeless(this);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    raise();
    activateWindow();
}

void FrmYEKMCX::TBReDraw()
{
    for (const ToolBarButton& b : kButtons)
        if (*b.key) button(QLatin1String(b.key))->setText(QString::fromUtf8(b.caption));
}

void FrmYEKMCX::Form_Resize()
{
    Guarded(QStringLiteral("布局"), [this] {
        CTBCtrl1->followBigButtonItem(BigButtonTicked());
        CTBCtrl1->arrange();
    });
}

void FrmYEKMCX::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

void FrmYEKMCX::setHeadPair(int col, const QString& text)
{
    LedgerSheet& s = zorvGrid1->sheet();
    s.setText(0, col, text);
    s.setText(0, col + 1, text);
    zorvGrid1->viewport()->update();
}

// The row-0 texts of a pair of columns by a ledger column; other columns
// leave them.
void FrmYEKMCX::setTextsByColumn(int firstCol, const QString& c)
{
    // The first pair of columns accepts more names than the second. With firstCol 0, "cName" gives
    // the salesman heading; with firstCol 2 the same name matches nothing, the text stays empty
    // and the old heading is kept.
    QString text;
    if (same(c, "cDwCode") || same(c, "ccus_id") || same(c, "csup_id") || (firstCol == 0 && same(c, "SL")))
        text = partnerWord();
    else if (same(c, "cCode")) text = QStringLiteral("科目");
    else if (same(c, "cPerson") || same(c, "cPerson_id") || (firstCol == 0 && same(c, "cName")))
        text = QStringLiteral("业务员");
    else if (same(c, "cDeptCode") || same(c, "cdept_id")) text = QStringLiteral("部门");
    else if (same(c, "cItemCode") || same(c, "citem_id")) text = QStringLiteral("项目");
    else if (firstCol == 0 && same(c, "cDwCCode")) text = partnerWord() + QStringLiteral("分类");
    else if (firstCol == 0 && same(c, "cDwDCode")) text = QStringLiteral("地区分类");
    if (!text.isEmpty()) setHeadPair(firstCol, text);
}

void FrmYEKMCX::ApplyOutFormat()
{
    const QString format = CombOut->currentText();
    const QString partner = partnerWord();
    // The three-column table has its own grid, labels and widths, so this branch finishes the work
    // and returns before the balance headings are touched.
    if (request.icx == 2) {
        LabPeriod->setVisible(false);
        LblPeriod->setVisible(false);
        ZorvGrid2->setVisible(true);
        zorvGrid1->setVisible(false);
        LabItem->setText(QStringLiteral("科    目"));
        LabItem1->setText(partner);
        LabSum->setText(QStringLiteral("三栏余额表"));
        LedgerSheet& s = ZorvGrid2->sheet();
        if (const std::optional<FormatWidths> w = threeColumnWidths(format)) {
            for (int c : w->zero) s.setColWidth(c, 0);
            for (int c : w->w2000) s.setColWidth(c, 2000);
            for (int c : w->w1000) s.setColWidth(c, 1000);
            s.setColWidth(10, 260);
        }
        ZorvGrid2->layoutColumns();
        return;
    }
    LabPeriod->setVisible(true);
    LblPeriod->setVisible(true);
    zorvGrid1->setVisible(true);
    ZorvGrid2->setVisible(false);
    QString head;
    QString item1;
    QString sum;
    // An empty item1 leaves the second selector's label as it was, which is the case for kinds 0
    // and 4. Kinds 3 and 4 look at request.FLCode as well: a department table grouped by cDepCode
    // is headed with the department, and with the partner otherwise.
    switch (request.icx) {
    case 0: head = QStringLiteral("科目"); sum = QStringLiteral("科目余额表"); break;
    case 1: head = partner; item1 = partner; sum = partner + QStringLiteral("余额表"); break;
    case 3:
        head = same(request.FLCode, "cDepCode") ? QStringLiteral("部门") : partner;
        item1 = QStringLiteral("部门");
        sum = QStringLiteral("部门余额表");
        break;
    case 4:
        head = same(request.FLCode, "citemcode") || same(request.FLCode, "cInvCode") ? QStringLiteral("项目") : partner;
        sum = QStringLiteral("项目余额表");
        break;
    case 5: head = item1 = QStringLiteral("业务员"); sum = QStringLiteral("业务员余额表"); break;
    case 6: head = item1 = partner + QStringLiteral("分类"); sum = partner + QStringLiteral("分类余额表"); break;
    case 7: head = item1 = QStringLiteral("地区分类"); sum = QStringLiteral("地区分类余额表"); break;
    default: break;
    }
    if (!head.isEmpty()) setHeadPair(0, head);
    if (!item1.isEmpty()) LabItem1->setText(item1);
    if (!sum.isEmpty()) LabSum->setText(sum);
    // Runs after the heading of the first pair and sets only columns 2 and 3, from the request's
    // detail column.
    setTextsByColumn(2, request.StrMXXM);
    LedgerSheet& s = zorvGrid1->sheet();
    if (const std::optional<FormatWidths> w = balanceWidths(format)) {
        for (int c : w->zero) s.setColWidth(c, 0);
        for (int c : w->w2000) s.setColWidth(c, 2000);
        for (int c : w->w1000) s.setColWidth(c, 1000);
        // With the amount format and bLJ on, columns 16 and 19 open to 2000; with bLJ off they go
        // to 0. A change of format thus keeps the state of the cumulative button.
        for (int c : w->cumulative) s.setColWidth(c, bLJ ? w->cumulativeWidth : 0);
        s.setColWidth(20, 260);
    }
    s.setColWidth(24, request.IntInclude < 2 ? 0 : 1500);
    zorvGrid1->layoutColumns();
}

void FrmYEKMCX::CombItemClick()
{
    raise();
    // Refilling CombOut loses its selection, so the position is remembered first. An index of -1
    // counts as 0.
    const int position = CombOut->currentIndex() > 0 ? CombOut->currentIndex() : 0;
    // isHidden tells whether the selector was hidden on purpose, where isVisible would also be
    // false as long as the window itself is not shown. The queries can therefore run before the
    // window appears.
    if (!CombItem->isHidden()) {
        const QString text = CombItem->currentText();
        if (text != kAll && !text.isEmpty()) fillBookFormats(CombOut, GetItemCode(text));
        else fillFixedFormats(CombOut);
        if (request.icx == 2) RefreshThreeColumn();
        else RefreshBalance();
    } else {
        fillBookFormats(CombOut, QString());
    }
    // The format is restored by position and not by text. If position 3 was chosen and the new
    // account offers two formats, the first one is taken. ApplyOutFormat follows, because the
    // refresh laid the columns out before this choice was back.
    CombOut->setCurrentIndex(position < CombOut->count() ? position : 0);
    ApplyOutFormat();
}

void FrmYEKMCX::CombItem1Click()
{
    // A shown but empty account selector means that there is no account to query yet. Returning
    // here avoids the message the refresh would give for an empty choice.
    if (!CombItem->isHidden() && CombItem->count() == 0) return;
    // Without an account selector no account can limit the formats, so the four fixed ones are
    // offered and the amount format is chosen.
    if (CombItem->isHidden()) {
        fillFixedFormats(CombOut);
        CombOut->setCurrentIndex(0);
        ApplyOutFormat();
    }
    if (request.icx == 2) RefreshThreeColumn();
    else RefreshBalance();
}

void FrmYEKMCX::setBusy(bool on)
{
    // The loaders' progress calls process events in the middle of a query. This flag is what
    // DrillThreeColumn tests, while DrillBalance tests the detail button disabled below; both keep
    // a drill from starting on a half-filled grid.
    m_busy = on;
    for (QWidget* w : {static_cast<QWidget*>(CombItem1), static_cast<QWidget*>(CombItem)}) w->setEnabled(!on);
    button(QStringLiteral("TB_XX"))->setEnabled(!on);
    button(QStringLiteral("TB_Detail"))->setEnabled(!on);
    if (on) {
        LblCaption->setVisible(true);
        return;
    }
    LblCaption->clear();
    LblCaption->setVisible(false);
    Guarded(QStringLiteral("刷新"), [this] {
        CTBCtrl1->Redraw();
        if (CTBCtrl1->isVisible()) CTBCtrl1->arrange();
    });
}

void FrmYEKMCX::RefreshBalance()
{
    LedgerSheet& sheet = zorvGrid1->sheet();
    // The credit limit needs the detail columns too: it opens only when IntInclude is above 1 and
    // bMX is on.
    sheet.setColWidth(24, request.IntInclude > 1 && bMX ? 1500 : 0);
    QString account;
    if (!CombItem->isHidden()) {
        const QString text = CombItem->currentText();
        if (text.isEmpty()) {
            SysMsgBox(QStringLiteral("请选择输入合适的查询项目"), mb::Exclamation);
            return;
        }
        if (text != kAll) account = GetItemCode(text);
    }
    // The request's own value holds when the selector is hidden, empty or set to the "all" entry.
    // RefreshThreeColumn differs in the last case and passes an empty code.
    QString dimension = request.StrYyy;
    if (!CombItem1->isHidden() && !CombItem1->currentText().isEmpty() && CombItem1->currentText() != kAll)
        dimension = GetItemCode(CombItem1->currentText());
    if (!HasCurrentSession()) return;
    setBusy(true);
    const Session s = CurrentSession();
    // The progress callback writes the caption and lets it repaint during the load. User input is
    // excluded from the events processed, so a click cannot start a second query inside this one.
    const LedgerRun run{s, sheet,
                        [this](const QString& t) {
                            LblCaption->setText(t);
                            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                        },
                        LedgerBookOf(s)};
    // After a failure, drawing is switched on again in case the load stopped while it was off, and
    // the grid is cut to its two header rows so that no partial result remains. Both handlers fall
    // through to setBusy(false), which enables the selectors again.
    try {
        LoadBalanceTable(run, request, dimension, account, bMX);
    } catch (const Error& e) {
        sheet.setRedraw(true);
        sheet.setRows(2);
        SysMsgBox(QStringLiteral("查询账表出现异常，原因为[") + e.description() + QStringLiteral("]"), mb::Critical);
    } catch (const std::exception& e) {
        sheet.setRedraw(true);
        sheet.setRows(2);
        SysMsgBox(QStringLiteral("查询账表出现异常，原因为[") + QString::fromUtf8(e.what()) + QStringLiteral("]"),
                  mb::Critical);
    }
    setBusy(false);
    zorvGrid1->layoutColumns();
}

void FrmYEKMCX::RefreshThreeColumn()
{
    QString account;
    // Without an account selector the three-column table offers the amount format alone.
    // ApplyOutFormat runs at once so that the widths match before the rows arrive.
    if (CombItem->isHidden()) {
        CombOut->clear();
        CombOut->addItem(kFormats[0]);
        CombOut->setCurrentIndex(0);
        ApplyOutFormat();
    } else {
        const QString text = CombItem->currentText();
        if (text.isEmpty()) {
            SysMsgBox(QStringLiteral("请选择输入合适的查询项目"), mb::Exclamation);
            return;
        }
        if (text != kAll) account = GetItemCode(text);
    }
    QString dimension = request.StrYyy;
    // "全部" is the empty code here: every value of the dimension.
    if (!CombItem1->isHidden() && !CombItem1->currentText().isEmpty())
        dimension = CombItem1->currentText() == kAll ? QString() : GetItemCode(CombItem1->currentText());
    if (!HasCurrentSession()) return;
    setBusy(true);
    LedgerSheet& sheet = ZorvGrid2->sheet();
    const Session s = CurrentSession();
    const LedgerRun run{s, sheet,
                        [this](const QString& t) {
                            LblCaption->setText(t);
                            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                        },
                        LedgerBookOf(s)};
    try {
        LoadThreeColumnBalance(run, request, dimension, account);
    } catch (const Error& e) {
        sheet.setRedraw(true);
        sheet.setRows(2);
        SysMsgBox(QStringLiteral("查询账表出现异常，原因为[") + e.description() + QStringLiteral("]"), mb::Critical);
    } catch (const std::exception& e) {
        sheet.setRedraw(true);
        sheet.setRows(2);
        SysMsgBox(QStringLiteral("查询账表出现异常，原因为[") + QString::fromUtf8(e.what()) + QStringLiteral("]"),
                  mb::Critical);
    }
    setBusy(false);
    ZorvGrid2->layoutColumns();
}

void FrmYEKMCX::BalanceColumnQuery(int col, bool& shown) const
{
    // The later tests override the earlier ones. The format lists do not name column 24, so they
    // answer true for it and the credit limit test can still hide it; columns 2 and 3 finally
    // follow bMX alone. An unknown format leaves the grid's own answer in place.
    if (const std::optional<FormatAnswers> a = balanceAnswers(CombOut->currentText())) {
        if (a->hidden.contains(col)) shown = false;
        else if (a->cumulative.contains(col)) shown = bLJ;
        else shown = true;
    }
    if (col == 24 && request.IntInclude < 2) shown = false;
    if (col == 2 || col == 3) shown = bMX;
}

void FrmYEKMCX::ThreeColumnQuery(int col, bool& shown) const
{
    if (const std::optional<QList<int>> hidden = threeColumnHidden(CombOut->currentText())) shown = !hidden->contains(col);
}

void FrmYEKMCX::openDetail(bool fromThreeColumn)
{
    FrmYEKMMXZ* detail = FrmYEKMMXZ::instance();
    // 4. – 5. the request and the selectors' state.
    CopyForDrill(request, detail->request);
    // The detail window may be open already from an earlier drill, so the selectors' hidden state
    // is carried over both ways, showing as well as hiding.
    detail->LblPeriod->setText(LblPeriod->text());
    detail->LabItem->setVisible(!LabItem->isHidden());
    detail->CombItem->setVisible(!CombItem->isHidden());
    detail->LabItem1->setVisible(!LabItem1->isHidden());
    detail->CombItem1->setVisible(!CombItem1->isHidden());
    // 6. (the three-column drill shows the window last.)
    if (!fromThreeColumn) detail->ShowWindow();
    // 7. the selectors: selecting the entries runs the detail query.
    detail->CombItem->clear();
    detail->CombItem1->clear();
    // The second selector is filled before the account selector, so its entry is already there
    // when the account is selected.
    if (!CombItem1->isHidden()) CopySelector(CombItem1, detail->CombItem1);
    if (!CombItem->isHidden()) CopySelector(CombItem, detail->CombItem);
    // 8. – 9.
    const int position = CombOut->currentIndex();
    // The detail window's format list can be shorter than this one; a position beyond its end is
    // skipped. ClickEntry is used so that the handler for a user's choice runs there.
    if (position >= 0 && position < detail->CombOut->count()) ClickEntry(detail->CombOut, position);
    if (fromThreeColumn) detail->ShowWindow();
    BringFormToFront(detail);
}

// Gives back a claim left from an earlier drill before taking it anew, for example "AR060401".
// When TaskBegin refuses, nothing opens. After a successful drill the claim is not given back
// here.
void FrmYEKMCX::DrillBalance()
{
    const QString claim = m_sysId + QStringLiteral("060401");
    clsTask task;
    task.TaskEnd(claim);
    if (!task.TaskBegin(claim, nullptr, true)) return;
    QAction* detail = button(QStringLiteral("TB_Detail"));
    // Two rows are the header alone, so there is no line to drill into. A disabled detail button
    // means that a query or another drill is running.
    if (zorvGrid1->sheet().rows() <= 2 || !detail->isEnabled()) {
        // Nothing opens: the claim goes back.
        task.TaskEnd(claim);
        return;
    }
    // Disabling the button is the lock against a second double click while the detail window
    // loads, since this same method tests it on entry.
    detail->setEnabled(false);
    openDetail(false);
    detail->setEnabled(true);
}

// Follows DrillBalance with the same claim, but is barred by m_busy instead of by the detail
// button.
void FrmYEKMCX::DrillThreeColumn()
{
    const QString claim = m_sysId + QStringLiteral("060401");
    clsTask task;
    task.TaskEnd(claim);
    if (!task.TaskBegin(claim, nullptr, true)) return;
    if (ZorvGrid2->sheet().rows() <= 2 || m_busy) {
        task.TaskEnd(claim);
        return;
    }
    openDetail(true);
}

void FrmYEKMCX::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    Guarded(QStringLiteral("余额表"), [&] {
        if (k == QLatin1String("tb_print")) PrnSet(1);
        else if (k == QLatin1String("tb_view")) PrnSet(2);
        else if (k == QLatin1String("tb_out")) PrnSet(3);
        else if (k == QLatin1String("tb_query")) {
            // The conditions window learns from these members which window asked and which kind of
            // table is shown now, so that it can preselect it.
            WindowRequest r;
            r.name = QStringLiteral("FrmYETJKH");
            r.modal = true;
            r.members = {{QStringLiteral("SCXform"), QStringLiteral("FrmYEKMCX")}, {QStringLiteral("List1"), int(request.icx)}};
            OpenWindow(r);
        } else if (k == QLatin1String("tb_detail")) {
            if (request.icx == 2) DrillThreeColumn();
            else DrillBalance();
        } else if (k == QLatin1String("tb_xx")) {
            LedgerSheet& s = zorvGrid1->sheet();
            // Turning the detail off closes columns 2 and 3, heads the first pair by the grouping
            // column and shows the second selector if it has entries. Turning it on restores the
            // widths and hides that selector only when it is empty.
            if (bMX) {
                bMX = false;
                s.setColWidth(2, 0);
                s.setColWidth(3, 0);
                setTextsByColumn(0, request.StrFLXM);
                if (CombItem1->count() > 0) {
                    LabItem1->setVisible(true);
                    CombItem1->setVisible(true);
                }
            } else {
                bMX = true;
                s.setColWidth(2, 1500);
                s.setColWidth(3, 2000);
                setTextsByColumn(2, request.StrMXXM);
                if (CombItem1->count() == 0) {
                    LabItem1->setVisible(false);
                    CombItem1->setVisible(false);
                }
            }
            // The flag changes the rows and not just the widths, because RefreshBalance passes bMX
            // to the loader. Both ways end in a new query.
            if (!CombItem->isHidden()) CombItemClick();
            else CombItem1Click();
        } else if (k == QLatin1String("tb_lj")) {
            LedgerSheet& s = zorvGrid1->sheet();
            const QString format = CombOut->currentText();
            // No query is needed: the cumulative figures are already loaded and only their columns
            // open or close. Closing covers 14 to 19 whatever the format is. Opening follows the
            // cumulative lists of balanceWidths, so the foreign currency format opens 15, 16, 18
            // and 19 at 1000.
            if (bLJ) {
                for (int c = 14; c <= 19; ++c) s.setColWidth(c, 0);
                bLJ = false;
            } else {
                if (format == kFormats[2]) for (int c : {14, 17}) s.setColWidth(c, 1000);
                if (format == kFormats[1]) for (int c : {15, 18}) s.setColWidth(c, 1000);
                if (format == kFormats[3]) for (int c : {14, 15, 17, 18}) s.setColWidth(c, 1000);
                for (int c : {16, 19}) s.setColWidth(c, format == kFormats[0] ? 2000 : 1000);
                bLJ = true;
            }
            // BalanceColumnQuery answers from bLJ, so the flag has to be switched before the
            // columns are laid out.
            zorvGrid1->layoutColumns();
        } else if (k == QLatin1String("tb_help")) {
            ShowHelp(this, property("HelpContextID").toLongLong());
        } else if (k == QLatin1String("tb_exit")) {
            close();
        }
    });
}

void FrmYEKMCX::PrnSet(int prntype)
{
    PrintCaption& head = globals().gPrnCaption;
    head.Caption = LabSum->text();
    if (!LabItem->isHidden()) {
        head.ItemName1 = LabItem->text() + QStringLiteral("：");
        head.ItemStr1 = CombItem->currentText();
    }
    if (!LabItem1->isHidden()) {
        head.ItemName2 = LabItem1->text() + QStringLiteral("：");
        head.ItemStr2 = CombItem1->currentText();
    }
    if (!LabPeriod->isHidden()) head.sDate = QStringLiteral("期间：") + LblPeriod->text();
    const bool three = request.icx == 2;
    const int templateNo = three ? 15 : 3;
    const LedgerSheet& grid = three ? ZorvGrid2->sheet() : zorvGrid1->sheet();
    // Output needs the column formats declared first. Each step returns a code where 0 is success;
    // any other value is shown to the user and ends the output before PrintGridRt is reached.
    if (prntype == 3) {
        auto failed = [](int rc) {
            if (rc == 0) return false;
            SysMsgBox(QStringLiteral("输出格式设置错误（%1）").arg(rc), mb::SystemModal);
            return true;
        };
        RTPrn1->objrtpBodyGrid = ToPrintTable(grid);
        // Only columns with a width count as shown, so the exported table follows the format and
        // the cumulative state on the screen.
        int shownCols = 0;
        for (int c = 0; c < grid.cols(); ++c)
            if (grid.colWidth(c) != 0) ++shownCols;
        if (failed(RTPrn1->rtpSetColFormat(-1, QString(), 10, shownCols))) return;
        if (!three) {
            // Widths for the four text columns: code and name of the account, then of the partner.
            // Their titles join both header rows.
            const int widths[] = {15, 40, 20, 100};
            for (int c = 0; c < 4; ++c)
                if (failed(PrintGridCols(grid, *RTPrn1, c, grid.headText(0, c) + grid.headText(1, c), 10, widths[c])))
                    return;
            // The amount columns start at 5 and skip 20, because 4 and 20 hold the direction and
            // are not figures. The three-column grid likewise starts at 4 and skips its direction
            // column 10.
            for (int c = 5; c <= 24; ++c)
                if (c != 20 && failed(PrintGridCols(grid, *RTPrn1, c, PrintColTitle(grid, c), 7, 0))) return;
        } else {
            for (int c = 4; c <= 13; ++c)
                if (c != 10 && failed(PrintGridCols(grid, *RTPrn1, c, PrintColTitle(grid, c), 7, 0))) return;
        }
    }
    int rc = 0;
    PrintGridRt(this, grid, templateNo, prntype, true, rc);
}

void FrmYEKMCX::closeEvent(QCloseEvent* event)
{
    // A window can receive more than one close event; the flag lets the claim be given back and
    // the margins be saved once. The margin saving is guarded, so an error there does not keep the
    // window open.
    if (!m_closing) {
        m_closing = true;
        if (hasGlobals() && globals().gLogin) clsTask().TaskEnd(m_sysId + QStringLiteral("060402"));
        Guarded(QStringLiteral("打印设置"), [this] {
            PrnMargin().MarginSave(this, 3);
            PrnMargin().MarginSave(this, 15);
        });
    }
    event->accept();
}

void RegisterLedgerWindows(WindowRegistry& registry)
{
    // Opening by name only brings an existing window forward. When none is open the result is 0
    // and no window is created; the claim that came with the request is given back either way.
    registry.add(QStringLiteral("FrmYEKMCX"), [](const WindowRequest& r) {
        ReleaseWindowClaim(r.claim);
        FrmYEKMCX* open = FrmYEKMCX::openInstance();
        if (!open) return 0;
        open->ShowWindow();
        return 1;
    });
    registry.add(QStringLiteral("FrmYETJKH"), [](const WindowRequest& r) { return OpenLedgerConditions(r); });
    // The detail window is written and shown by the conditions or a drill;
    // opened by name it comes forward when open.
    registry.add(QStringLiteral("FrmYEKMMXZ"), [](const WindowRequest& r) {
        ReleaseWindowClaim(r.claim);
        FrmYEKMMXZ* open = FrmYEKMMXZ::openInstance();
        if (!open) return 0;
        open->ShowWindow();
        return 1;
    });
}

}  // namespace arap
