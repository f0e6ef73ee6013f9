/*
 * Shows the detail ledger of a ledger request, in a detail grid or, for kind 8, in a multi-column
 * grid, with its conditions, drill, voucher, print and output actions. The kind in request.icx
 * steers nearly all of it: labels, widths, which grid shows, which loader runs and which print
 * template is used. Choosing an account refills the format list, runs the query and then applies
 * the format; choosing a second item runs the query for the same account. Loads process events as
 * they report progress, so the busy state locks the selectors and refuses closing until the load
 * returns. The request must be written before a selector is clicked, because the click handlers
 * read it.
 */
#include "ledgers/windows/FrmYEKMMXZ.h"

#include "ledgers/BalanceTable.h"
#include "ledgers/DetailLedger.h"
#include "ledgers/windows/FrmYEKMCX.h"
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
#include "shell/windows/Viewers.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/ZorvGridSP.h"
#include "shell/windows/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

// The keys are what ButtonClick compares, in lower case, and what kImages repeats. Entries with an
// empty key carry no caption or action, so loops over this table have to skip them.
const ToolBarButton kButtons[] = {{"TB_Print", "打印"}, {"TB_View", "预览"}, {"TB_Out", "输出"}, {"TB_LD", "连打"},
                                  {"", ""},             {"TB_Query", "查询"}, {"TB_Sum", "总账"}, {"TB_DJ", "凭证"},
                                  {"TB_XM", "项目"},    {"", ""},             {"TB_Help", "帮助"}, {"TB_Exit", "退出"}};
// Picture and tip of each button; "连打" shows the picture of "打印".
const char* const kImages[][3] = {{"TB_Print", "Print", "打印"},  {"TB_View", "PrintView", "预览"}, {"TB_Out", "Out", "输出"},
                                  {"TB_LD", "Print", "连打"},     {"TB_Query", "Find", "查询"},     {"TB_Sum", "ZZ", "联查总账"},
                                  {"TB_DJ", "DJ", "联查凭证"},    {"TB_XM", "XM", ""},              {"TB_Help", "Help", "帮助"},
                                  {"TB_Exit", "Quit", "退出"}};

// The selector text that stands for no restriction. The queries compare against it before taking a
// code, and pass an empty code in its place.
const QString kAll = QStringLiteral("全部");
const QString kFormats[] = {QStringLiteral("金额式"), QStringLiteral("外币金额式"), QStringLiteral("数量金额式"),
                            QStringLiteral("数量外币式")};

constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kCentre = 2;

// Widths of columns 9-20 by format: the columns at 0, 2000 and 1000; the
// direction column is 260 in every format.
struct FormatWidths {
    QList<int> zero, w2000, w1000;
};

// Columns 11-13, 14-16 and 18-20 each run quantity, foreign currency, local currency; 9 is the
// rate and 10 the price. So "金额式" keeps only 13, 16 and 20, while "外币金额式" drops price and
// quantities (10, 11, 14, 18) and keeps the rest at 1000. A text that is none of the four gives
// nullopt, and the caller then leaves the widths alone.
std::optional<FormatWidths> formatWidths(const QString& format)
{
    if (format == kFormats[0]) return FormatWidths{{9, 10, 11, 12, 14, 15, 18, 19}, {13, 16, 20}, {}};
    if (format == kFormats[1]) return FormatWidths{{10, 11, 14, 18}, {}, {9, 12, 13, 15, 16, 19, 20}};
    if (format == kFormats[2]) return FormatWidths{{9, 12, 15, 19}, {}, {10, 11, 13, 14, 16, 18, 20}};
    if (format == kFormats[3]) return FormatWidths{{}, {}, {9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20}};
    return std::nullopt;
}

// The columns a format answers False; none for a text that is no format.
std::optional<QList<int>> hiddenColumns(const QString& format)
{
    // These lists repeat the zero-width columns of formatWidths and add column 7, which holds the
    // voucher keys and is not meant for reading. Change both functions together, or a column will
    // be sized one way and answered another.
    if (format == kFormats[0]) return QList<int>{7, 9, 10, 11, 12, 14, 15, 18, 19};
    if (format == kFormats[1]) return QList<int>{7, 10, 11, 14, 18};
    if (format == kFormats[2]) return QList<int>{7, 9, 12, 15, 19};
    if (format == kFormats[3]) return QList<int>{7};
    return std::nullopt;
}

// Only the first argument is trimmed, so the literal must be written without blanks. Case is
// ignored: " CCODE" matches "cCode".
bool same(const QString& a, const char* b) { return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// Writes the text into each cell of the block before joining it, so reading any cell of a joined
// head gives the same words. A block of one cell is written but not joined.
void headSpan(LedgerSheet& s, int row1, int col1, int row2, int col2, const QString& text)
{
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c) s.setText(r, c, text);
    if (row1 != row2 || col1 != col2) s.joinCells(row1, col1, row2, col2, true);
}

// Builds the fixed layout of 21 columns under two head rows. Data therefore starts at row 2, which
// is why the other methods treat a row count of 2 as an empty grid.
void setupDetailGrid(LedgerSheet& s, int year, const QString& partnerHead)
{
    s.setCols(21);
    s.reset(2, 2, 4);
    s.setHeadFont(QStringLiteral("宋体"), 9, false);
    s.setFont(QStringLiteral("宋体"), 9, false);
    headSpan(s, 0, 0, 0, 1, QString::number(year) + QStringLiteral("年"));
    s.setText(1, 0, QStringLiteral("月"));
    s.setText(1, 1, QStringLiteral("日"));
    headSpan(s, 0, 2, 1, 2, QStringLiteral("凭证号"));
    headSpan(s, 0, 3, 0, 4, QStringLiteral("科    目"));
    headSpan(s, 0, 5, 0, 6, partnerHead);
    // Both pairs, 3-4 and 5-6, get the same second head row. Their first head row changes later
    // with the kind and the second-level column.
    for (int c : {3, 5}) {
        s.setText(1, c, QStringLiteral("编  号"));
        s.setText(1, c + 1, QStringLiteral("名    称"));
    }
    headSpan(s, 0, 7, 1, 7, QStringLiteral("凭证线索"));
    headSpan(s, 0, 8, 1, 8, QStringLiteral("摘    要"));
    headSpan(s, 0, 9, 1, 9, QStringLiteral("汇率"));
    headSpan(s, 0, 10, 1, 10, QStringLiteral("单价"));
    const QStringList sub{QStringLiteral("数量"), QStringLiteral("外币"), QStringLiteral("本币")};
    // Heads three neighbouring columns at once: group(11, "借方") joins row 0 over 11-13 and puts
    // quantity, foreign and local currency below.
    auto group = [&](int first, const QString& top) {
        headSpan(s, 0, first, 0, first + 2, top);
        for (int i = 0; i < 3; ++i) s.setText(1, first + i, sub.at(i));
    };
    group(11, QStringLiteral("借方"));
    group(14, QStringLiteral("贷方"));
    headSpan(s, 0, 17, 1, 17, QStringLiteral("方向"));
    group(18, QStringLiteral("余    额"));
    // Column 7 gets width 0 because it carries the voucher keys. Columns 9-20 get only their
    // alignment here, except 17; their widths come with the format in ApplyOutFormat.
    const int widths[] = {400, 400, 1200, 1000, 2000, 1000, 2000, 0, 2000};
    for (int c = 0; c < 9; ++c) s.setColumnLayout(c, widths[c], c < 2 ? kRight : kLeft);
    for (int c = 9; c <= 20; ++c) s.setColAlignment(c, kRight);
    s.setColumnLayout(17, 260, kCentre);
}

// An Error carries its own description, which is preferred; other exceptions have their what()
// text read as UTF-8.
QString errorText(const std::exception& e)
{
    if (const auto* err = dynamic_cast<const Error*>(&e)) return err->description();
    return QString::fromUtf8(e.what());
}

}  // namespace

// Appends the entries to the target and then clicks the one that is current in the source. The
// click runs the target's handlers, so the target's request must be complete by then, and the
// caller must clear the target first or the entries pile up. Only the texts are carried over, not
// item data.
void CopySelector(const QComboBox* from, QComboBox* to)
{
    {
        // Adding the first entry to an empty combo box makes it current and signals a change. The
        // blocker ends with this block, so the click after it is heard.
        const QSignalBlocker quiet(to);
        for (int i = 0; i < from->count(); ++i) to->addItem(from->itemText(i));
    }
    ClickEntryText(to, from->currentText());
}

// Builds the window without running a query; the first one comes when a selector is clicked or a
// grid asks for a refresh. The buttons must exist before they are looked up, and the selectors and
// grids before they are connected.
FrmYEKMMXZ::FrmYEKMMXZ(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmYEKMMXZ"));
    setWindowTitle(QStringLiteral("单位往来科目明细账"));
    // Without globals the window takes the receivables side. The id picks the icon, help topic,
    // rights key and partner word, and is the prefix of the task names.
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    const bool ap = m_sysId == QLatin1String("AP");
    // 1. icon and help.
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", ap ? qint64(35010002) : qint64(34011002));
    RTPrn1 = new print::ReportPrinter(this);
    RTPrn1->setObjectName(QStringLiteral("RTPrn1"));
    // A ledger's page reads a row a line; long names are cut with "…".
    RTPrn1->oneLineRows = true;
    // 2. margins: a later template with stored margins wins.
    Guarded(QStringLiteral("打印设置"), [this] {
        // The three numbers are the templates PrnSet chooses from: 16 for kind 2, 17 for kind 8
        // and 4 for the rest.
        for (int t : {4, 16, 17}) PrnMargin().MarginInit(this, t);
    });
    // 3. – 4. the tool bar; "项目" is hidden.
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
    for (const auto& image : kImages) {
        QAction* a = button(QLatin1String(image[0]));
        a->setProperty("imageKey", QLatin1String(image[1]));
        a->setToolTip(QString::fromUtf8(image[2]));
        const QIcon icon = BigButtonBar::picture(this, QLatin1String(image[1]));
        // A missing picture leaves the button with its caption alone.
        if (!icon.isNull()) a->setIcon(icon);
    }
    button(QStringLiteral("TB_XM"))->setVisible(false);
    TBReDraw();

    // The header strip.
    const LedgerHeadStrip strip = BuildLedgerHeadStrip(this, true);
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

    // 5. the grids.
    zorvGrid1 = new ZorvGridSP(this);
    zorvGrid1->setObjectName(QStringLiteral("zorvGrid1"));
    ZorvGrid2 = new ZorvGridSP(this);
    ZorvGrid2->setObjectName(QStringLiteral("ZorvGrid2"));
    // The year in the head is that of the login date, so a session opened for an earlier year
    // shows that year; today's date serves only when there is no session.
    int year = QDate::currentDate().year();
    if (HasCurrentSession()) year = CurrentSession().loginDate.year();
    setupDetailGrid(zorvGrid1->sheet(), year, ap ? QStringLiteral("供 应 商") : QStringLiteral("客    户"));
    // This second grid has two uses: it is the view of kind 8, and otherwise the hidden page that
    // StartConPrint fills group by group. What it holds while hidden is therefore not a query
    // result.
    ZorvGrid2->setVisible(false);

    // The stop strip, shown until the first query ends.
    Picture2 = new QWidget(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setAutoFillBackground(true);
    QPalette stopStrip = Picture2->palette();
    stopStrip.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    Picture2->setPalette(stopStrip);
    cmdStop = new QPushButton(QStringLiteral("停止统计"), Picture2);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    auto* stopLayout = new QHBoxLayout(Picture2);
    stopLayout->setContentsMargins(6, 2, 6, 2);
    stopLayout->addStretch(1);
    stopLayout->addWidget(cmdStop);

    // Both grids have the same stretch, and showMultiColumn hides one of them, so the visible one
    // gets the whole space between the head and the stop strip.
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

    connect(zorvGrid1, &ZorvGridSP::refresh, this, &FrmYEKMMXZ::RefreshDetail);
    connect(ZorvGrid2, &ZorvGridSP::refresh, this, &FrmYEKMMXZ::RefreshMulti);
    // The slot answers by writing into the bool it is handed by reference, so it has to run inside
    // the emit; a queued call would come too late.
    connect(zorvGrid1, &ZorvGridSP::columnQuery, this, &FrmYEKMMXZ::DetailColumnQuery, Qt::DirectConnection);
    connect(zorvGrid1, &ZorvGridSP::dblClick, this, [this](int) { DrillBalance(); });
    // Qt emits activated for a user's choice and not for a change of index made in code. Code that
    // wants these handlers to run goes through ClickEntry or ClickEntryText.
    connect(CombItem, &QComboBox::activated, this, [this](int) { CombItemClick(); });
    connect(CombItem1, &QComboBox::activated, this, [this](int) { CombItem1Click(); });
    connect(CombOut, &QComboBox::activated, this, [this](int) { ApplyOutFormat(); });
    connect(cmdStop, &QPushButton::clicked, this, &FrmYEKMMXZ::StopClick);
    ConnectToolbarMenu(this, Toolbar1);

    // 7. from here on errors are ignored.
    Guarded(QStringLiteral("装入"), [this, ap] {
        // The bar is redrawn again after the rights have been applied to the tool bar, so that it
        // follows the buttons as they then stand.
        CTBCtrl1->Redraw();
        if (hasGlobals() && globals().gLogin)
            ButtonRight::apply(ap ? QStringLiteral("oth_AP_KMMX") : QStringLiteral("oth_AR_KMMX"), *globals().gLogin, Toolbar1);
        CTBCtrl1->Redraw();
    });
    zorvGrid1->layoutColumns();
}

FrmYEKMMXZ::~FrmYEKMMXZ() = default;

// The cast also gives null when no form of that name is registered, which instance() takes as the
// signal to make one.
FrmYEKMMXZ* FrmYEKMMXZ::openInstance() { return qobject_cast<FrmYEKMMXZ*>(FindForm(QStringLiteral("FrmYEKMMXZ"))); }

// Registering the new window is what lets the next call find it instead of making a second. It
// deletes itself on closing, so callers must not keep the pointer beyond that.
FrmYEKMMXZ* FrmYEKMMXZ::instance()
{
    if (FrmYEKMMXZ* open = openInstance()) return open;
    auto* w = new FrmYEKMMXZ();
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(w);
    return w;
}

QString FrmYEKMMXZ::partnerWord() const
{
    return m_sysId == QLatin1String("AP") ? QStringLiteral("供应商") : QStringLiteral("客户");
}

// Maximises only when the window is being shown; one already on screen keeps the size the user
// gave it and is just brought to the front.
void FrmYEKMMXZ::ShowWindow()
{
    if (!isVisible()) {
        ShowModeless(this);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    raise();
    activateWindow();
}

void FrmYEKMMXZ::TBReDraw()
{
    for (const ToolBarButton& b : kButtons)
        if (*b.key) button(QLatin1String(b.key))->setText(QString::fromUtf8(b.caption));
}

// Besides a resize, CombItemClick calls this before and after its query, to bring the large-button
// bar in line with the current setting and layout.
void FrmYEKMMXZ::Form_Resize()
{
    Guarded(QStringLiteral("布局"), [this] {
        CTBCtrl1->followBigButtonItem(BigButtonTicked());
        CTBCtrl1->arrange();
    });
}

// Columns col and col + 1 share one joined head in row 0, so both cells must hold the same text.
void FrmYEKMMXZ::setHeadPair(int col, const QString& text)
{
    LedgerSheet& s = zorvGrid1->sheet();
    s.setText(0, col, text);
    s.setText(0, col + 1, text);
    zorvGrid1->viewport()->update();
}

// The row-0 texts of columns 5 and 6 by the second-level column; other
// columns leave them.
void FrmYEKMMXZ::setSecondLevelTexts()
{
    // The comparison ignores case and outer blanks. A column name not listed here leaves the text
    // empty, and the head keeps its last words.
    const QString& c = request.StrMXXM;
    QString text;
    if (same(c, "cDwCode") || same(c, "ccus_id") || same(c, "csup_id")) text = partnerWord();
    else if (same(c, "cCode")) text = QStringLiteral("科目");
    else if (same(c, "cItemCode") || same(c, "citem_id")) text = QStringLiteral("项目");
    else if (same(c, "cPerson") || same(c, "cPerson_id")) text = QStringLiteral("业务员");
    else if (same(c, "cDeptCode") || same(c, "cdept_id")) text = QStringLiteral("部门");
    if (!text.isEmpty()) setHeadPair(5, text);
}

// The blocker keeps clearing and refilling from being taken for a choice. The first entry is
// current afterwards; callers click an entry themselves to apply a format.
void FrmYEKMMXZ::fillFixedFormats()
{
    const QSignalBlocker quiet(CombOut);
    CombOut->clear();
    for (const QString& f : kFormats) CombOut->addItem(f);
}

void FrmYEKMMXZ::showMultiColumn(bool on)
{
    ZorvGrid2->setVisible(on);
    zorvGrid1->setVisible(!on);
    // The continuous print reads the detail grid: in the multi-column view
    // it would print the rows of an earlier query.
    button(QStringLiteral("TB_LD"))->setEnabled(!on);
}

// Does two separate jobs: the heads and labels follow request.icx, the widths follow the text in
// CombOut. A text left empty in the switch leaves its label as it was, so kind 0 does not touch
// LabItem1 and kind 1 does not touch LabItem.
void FrmYEKMMXZ::ApplyOutFormat()
{
    const QString partner = partnerWord();
    QString head, item, item1, sum;
    switch (request.icx) {
    case 0: head = item = QStringLiteral("科目"); sum = QStringLiteral("科目明细账"); break;
    case 1: head = item1 = partner; sum = partner + QStringLiteral("明细账"); break;
    case 2: head = item1 = partner; item = QStringLiteral("科目"); sum = QStringLiteral("三栏明细账"); break;
    case 3:
        // For kinds 3 and 4 the head of columns 3-4 depends on the request's FLCode, while the
        // selector label stays department or project. With FLCode "cDepCode" the head reads "部门";
        // with another code it is the partner word.
        head = same(request.FLCode, "cDepCode") ? QStringLiteral("部门") : partner;
        item = QStringLiteral("科目");
        item1 = QStringLiteral("部门");
        sum = QStringLiteral("部门明细账");
        break;
    case 4:
        head = same(request.FLCode, "citemcode") || same(request.FLCode, "cInvCode") ? QStringLiteral("项目") : partner;
        item = QStringLiteral("科目");
        item1 = QStringLiteral("项目");
        sum = QStringLiteral("项目明细账");
        break;
    case 5: head = item1 = QStringLiteral("业务员"); item = QStringLiteral("科目"); sum = QStringLiteral("业务员明细账"); break;
    case 6:
        head = item1 = partner + QStringLiteral("分类");
        item = QStringLiteral("科目");
        sum = partner + QStringLiteral("分类明细账");
        break;
    case 7:
        head = item1 = QStringLiteral("地区分类");
        item = QStringLiteral("科目");
        sum = QStringLiteral("地区分类明细账");
        break;
    case 8: head = item1 = partner; item = QStringLiteral("科目"); sum = QStringLiteral("多栏明细账"); break;
    default: break;
    }
    if (!head.isEmpty()) setHeadPair(3, head);
    if (!item.isEmpty()) LabItem->setText(item);
    if (!item1.isEmpty()) LabItem1->setText(item1);
    if (!sum.isEmpty()) LabSum->setText(sum);
    setSecondLevelTexts();
    LedgerSheet& s = zorvGrid1->sheet();
    // With "数量金额式", for example, columns 9, 12, 15 and 19 go to 0 and 10, 11, 13, 14, 16, 18 and
    // 20 to 1000. The columns are laid out afterwards, once the new widths are all in place.
    if (const std::optional<FormatWidths> w = formatWidths(CombOut->currentText())) {
        for (int c : w->zero) s.setColWidth(c, 0);
        for (int c : w->w2000) s.setColWidth(c, 2000);
        for (int c : w->w1000) s.setColWidth(c, 1000);
        s.setColWidth(17, 260);
    }
    zorvGrid1->layoutColumns();
}

// The caller's value of shown stands when the format text is unknown. The check for kind 2 comes
// last so that it overrides the format's answer, which would show columns 3 and 4.
void FrmYEKMMXZ::DetailColumnQuery(int col, bool& shown) const
{
    if (const std::optional<QList<int>> hidden = hiddenColumns(CombOut->currentText())) shown = !hidden->contains(col);
    // The grid shows a column answered True even at width 0: the
    // three-column ledger's account columns stay hidden.
    if (request.icx == 2 && (col == 3 || col == 4)) shown = false;
}

// Runs a complete change of account: refill the formats, show the grid of the kind, query, then
// apply the format. The format comes last because its click sets heads and widths on the grid the
// query has just filled.
void FrmYEKMMXZ::CombItemClick()
{
    Form_Resize();
    raise();
    // Remembered before the list is refilled, as refilling moves the current index. An index of -1
    // counts as 0.
    const int position = CombOut->currentIndex() > 0 ? CombOut->currentIndex() : 0;
    const QString text = CombItem->currentText();
    if (text != kAll) {
        const QSignalBlocker quiet(CombOut);
        const std::shared_ptr<ZzPub> zz = hasGlobals() ? globals().gZzPub : nullptr;
        // With a single account the list is filled for that account's code, so it may be shorter
        // than the four fixed formats; "全部" gets all four.
        if (zz) FillBookTypeCombo(*zz, CombOut, GetItemCode(text));
        else fillFixedFormats();
    } else {
        fillFixedFormats();
    }
    if (request.icx == 8) {
        showMultiColumn(true);
        multiColumnQuery(text == kAll ? QString() : GetItemCode(text));
    } else {
        showMultiColumn(false);
        RefreshDetail();
    }
    // Keeps the user's format by position where the new list reaches that far: position 1 of 2
    // entries stays 1, position 3 of 2 entries falls back to 0. The click runs ApplyOutFormat.
    ClickEntry(CombOut, position < CombOut->count() ? position : 0);
    Form_Resize();
}

void FrmYEKMMXZ::CombItem1Click()
{
    // The two selectors may be filled one after the other. While the account list is shown but
    // still empty, a query would only end in the "请选择" message, so it waits for the click on the
    // account.
    if (!CombItem->isHidden() && CombItem->count() == 0) return;
    // Without an account selector CombItemClick is not there to fill the formats, so it happens
    // here. isHidden is asked rather than isVisible, because a selector switched on counts as
    // shown even while its window is not yet on screen.
    if (CombItem->isHidden()) {
        fillFixedFormats();
        ClickEntry(CombOut, 0);
    }
    if (request.icx == 8) {
        showMultiColumn(true);
        const QString text = CombItem->currentText();
        multiColumnQuery(text == kAll ? QString() : GetItemCode(text));
        return;
    }
    showMultiColumn(false);
    RefreshDetail();
}

// The click arrives while a load is running, through the processEvents call in the progress
// callback. It sets the flag that RefreshDetail hands to its loaders; the rest of the busy state
// is undone when the load returns.
void FrmYEKMMXZ::StopClick()
{
    bStop = true;
    Picture2->setVisible(false);
}

// Brackets the load in RefreshDetail; each call with true must be followed by one with false, or
// the selectors stay locked and the window refuses to close. The stop flag is cleared on entry,
// since the previous run left it set.
void FrmYEKMMXZ::setBusy(bool on)
{
    QAction* sum = button(QStringLiteral("TB_Sum"));
    if (on) {
        LblCaption->setVisible(true);
        CombItem1->setEnabled(false);
        CombItem->setEnabled(false);
        sum->setEnabled(false);
        m_refreshing = true;
        bStop = false;
        Picture2->setVisible(true);
        return;
    }
    bStop = true;
    Picture2->setVisible(false);
    m_refreshing = false;
    CombItem1->setEnabled(true);
    // For kind 8 the account stays locked, as it does after RefreshMulti.
    CombItem->setEnabled(request.icx != 8);
    LblCaption->clear();
    LblCaption->setVisible(false);
    // RefreshMulti hides the format list, so a detail query after a multi-column one has to bring
    // it back.
    CombOut->setVisible(true);
    sum->setEnabled(true);
    Guarded(QStringLiteral("刷新"), [this] {
        CTBCtrl1->Redraw();
        if (CTBCtrl1->isVisible()) CTBCtrl1->arrange();
    });
}

// Reads the selectors, then loads the detail or the three-column ledger into zorvGrid1. The early
// returns all come before setBusy(true), so they leave no state to undo, and a caught exception
// still reaches setBusy(false).
void FrmYEKMMXZ::RefreshDetail()
{
    // 1. the account.
    QString account;
    // The account stays empty, meaning no restriction, both for "全部" and when the selector is
    // hidden. An empty text in a shown selector is refused instead.
    if (!CombItem->isHidden()) {
        const QString text = CombItem->currentText();
        if (text.isEmpty()) {
            SysMsgBox(QStringLiteral("请选择输入合适的查询项目"), mb::Exclamation);
            return;
        }
        if (text != kAll) account = GetItemCode(text);
    }
    // 2. the second item.
    QString item = request.StrYyy;
    // A shown selector overrides the request's StrYyy, even when "全部" turns the code into an empty
    // one.
    if (!CombItem1->isHidden()) {
        const QString text = CombItem1->currentText();
        item = text == kAll ? QString() : GetItemCode(text);
    }
    if (!HasCurrentSession()) return;
    // 3. – 4.
    setBusy(true);
    LedgerSheet& sheet = zorvGrid1->sheet();
    const bool three = request.icx == 2;
    // Kind 2 gives columns 3-6 the widths 0, 0, 1500, 2000, the others 1500, 2000, 1500, 2000.
    // Setting all four each time undoes the zeros left by an earlier kind.
    const int widths[] = {three ? 0 : 1500, three ? 0 : 2000, 1500, 2000};
    for (int i = 0; i < 4; ++i) sheet.setColWidth(3 + i, widths[i]);
    zorvGrid1->layoutColumns();
    // A local object, so it lives through the whole load although the progress callback lets other
    // events run.
    const Session s = CurrentSession();
    const LedgerRun run{s, sheet,
                        [this](const QString& t) {
                            LblCaption->setText(t);
                            // The stop button must be pressable; the busy
                            // state keeps the selectors and the unload out.
                            QCoreApplication::processEvents();
                        },
                        LedgerBookOf(s)};
    try {
        if (three) LoadThreeColumnDetail(run, request, item, account, bStop);
        else LoadDetailLedger(run, request, item, account, bStop);
    } catch (const std::exception& e) {
        // The loader may have been interrupted with redraw off, so it is turned on here. Cutting
        // back to the two head rows keeps a half-loaded ledger from passing for a result.
        sheet.setRedraw(true);
        sheet.setRows(2);
        SysMsgBox(QStringLiteral("查询账表出现异常，原因为[") + errorText(e) + QStringLiteral("]"), mb::Critical);
    }
    // 5.
    setBusy(false);
    zorvGrid1->layoutColumns();
}

// Prepares kind 8 in three steps that depend on each other: GetSubKms fills m_subKms,
// SetLedgerGrid lays out ZorvGrid2 from it, and RefreshMulti loads the rows. Laying out again also
// replaces whatever continuous print left in that grid.
void FrmYEKMMXZ::multiColumnQuery(const QString& account)
{
    if (!HasCurrentSession()) return;
    bool found = false;
    try {
        found = GetSubKms(CurrentSession(), m_subKms, account, request.bJeYe);
    } catch (const std::exception& e) {
        SysMsgBox(QStringLiteral("查询账表出现异常，原因为[") + errorText(e) + QStringLiteral("]"), mb::Critical);
        return;
    }
    if (!found) {
        // The grid keeps what it showed.
        SysMsgBox(QStringLiteral("该科目不能进行多栏账查询！"), mb::Information);
        return;
    }
    const std::shared_ptr<ZzPub> zz = hasGlobals() ? globals().gZzPub : nullptr;
    // Without ZzPub a default grid definition is used, so the layout still gets built.
    SetLedgerGrid(m_subKms, ZorvGrid2->sheet(), zz ? zz->GridDef() : GlGridDef());
    ZorvGrid2->layoutColumns();
    RefreshMulti();
}

// Loads the rows for the m_subKms that multiColumnQuery left behind, and is run again by the
// grid's own refresh without finding the sub-accounts anew. It sets the busy state itself rather
// than through setBusy, because the controls it gives back at the end are different ones.
void FrmYEKMMXZ::RefreshMulti()
{
    // 1. – 2.
    if (!CombItem->isHidden() && CombItem->currentText().isEmpty()) {
        SysMsgBox(QStringLiteral("请选择输入合适的查询项目"), mb::Exclamation);
        return;
    }
    QString partner = request.StrYyy;
    if (!CombItem1->isHidden() && !CombItem1->currentText().isEmpty()) partner = GetItemCode(CombItem1->currentText());
    if (!HasCurrentSession()) return;
    // 3.
    LblCaption->setVisible(true);
    CombOut->setVisible(false);
    CombItem1->setEnabled(false);
    CombItem->setEnabled(false);
    m_refreshing = true;
    bStop = false;
    Picture2->setVisible(true);
    // 4. The build does not read the stop flag: the button only hides its strip.
    LedgerSheet& sheet = ZorvGrid2->sheet();
    const Session s = CurrentSession();
    try {
        BuildMultiLedger(s, m_subKms, sheet, true, request.IntMonth1, request.IntMonth2,
                         [this](const QString& t) {
                             LblCaption->setText(t);
                             QCoreApplication::processEvents();
                         },
                         partner);
    } catch (const std::exception& e) {
        sheet.setRedraw(true);
        sheet.setRows(2);
        SysMsgBox(QStringLiteral("查询账表出现异常，原因为[") + errorText(e) + QStringLiteral("]"), mb::Critical);
    }
    // 5. The account and the format stay out: only the partner changes here.
    bStop = true;
    Picture2->setVisible(false);
    m_refreshing = false;
    CombItem1->setEnabled(true);
    LblCaption->clear();
    LblCaption->setVisible(false);
    // DrillBalance opens nothing for kind 8, so the button is switched off here; setBusy(false)
    // turns it on again after a detail query.
    button(QStringLiteral("TB_Sum"))->setEnabled(false);
    ZorvGrid2->layoutColumns();
}

// Opens the balance table with this window's request, selectors and format. The claim is dropped
// and taken anew, so one left from an earlier drill does not stand in the way; when the table
// opens, the claim stays held after this method returns.
void FrmYEKMMXZ::DrillBalance()
{
    const QString claim = m_sysId + QStringLiteral("060402");
    clsTask task;
    task.TaskEnd(claim);
    if (!task.TaskBegin(claim, nullptr, true)) return;
    QAction* sum = button(QStringLiteral("TB_Sum"));
    // A disabled button also means that a load or another drill is under way, so a double click
    // cannot start a second one.
    if (zorvGrid1->sheet().rows() <= 2 || !sum->isEnabled() || request.icx == 8) {
        // Nothing opens: the claim goes back.
        task.TaskEnd(claim);
        return;
    }
    sum->setEnabled(false);
    FrmYEKMCX* target = FrmYEKMCX::instance();
    // 4. the request; the three-column kind shows the whole year.
    CopyForDrill(request, target->request);
    if (request.icx == 2) {
        // The range runs from the book's first period, or 1 without a session, to 12, whatever
        // months the detail showed.
        target->request.IntMonth1 = std::uint8_t(HasCurrentSession() ? LedgerBookOf(CurrentSession()).firstPeriod : 1);
        target->request.IntMonth2 = 12;
    }
    // 5. – 6.
    target->LblPeriod->setText(LblPeriod->text());
    target->LabItem->setVisible(!LabItem->isHidden());
    target->CombItem->setVisible(!CombItem->isHidden());
    target->LabItem1->setVisible(!LabItem1->isHidden());
    target->CombItem1->setVisible(!CombItem1->isHidden());
    // CopySelector appends, so both lists are emptied first. A selector hidden here leaves its
    // counterpart empty as well as hidden.
    target->CombItem->clear();
    target->CombItem1->clear();
    // The second item goes before the account, so it is already chosen when the click on the
    // account starts a query. The request was copied earlier for the same reason.
    if (!CombItem1->isHidden()) CopySelector(CombItem1, target->CombItem1);
    // 7. – 8.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    target->ShowWindow();
    if (!CombItem->isHidden()) CopySelector(CombItem, target->CombItem);
    // 9.
    const int position = CombOut->currentIndex();
    // The format is carried by position, and only if the target's list reaches that far; otherwise
    // the target keeps its own.
    if (position >= 0 && position < target->CombOut->count()) ClickEntry(target->CombOut, position);
    BringFormToFront(target);
    sum->setEnabled(true);
}

// Returns exactly four or more strings, or nullopt when the current row names no voucher;
// OpenVoucher reads indexes 0 to 3 without checking. Kind 8 has no key column and builds them from
// the row's date, number and text.
std::optional<QStringList> FrmYEKMMXZ::VoucherKeys() const
{
    if (request.icx == 8) {
        const LedgerSheet& g = ZorvGrid2->sheet();
        const int r = g.Row();
        if (r < 2 || r >= g.rows() || g.text(r, 1).trimmed().isEmpty()) return std::nullopt;
        const std::shared_ptr<ZzPub> zz = hasGlobals() ? globals().gZzPub : nullptr;
        if (!zz) return std::nullopt;
        const QDate d = zz->StrToDate(g.text(r, 1));
        const int period = zz->DateToPeriod(d);
        if (period == 0) return std::nullopt;
        const QString number = g.text(r, 2);
        const int dash = SumPos(number, QStringLiteral("-"));
        // If SumPos gives 2 for "记-12", left(1) yields "记" and mid(2) yields "12". Without a dash
        // a position of 0 gives an empty first part and the whole text as the second. A text
        // starting with "*" in column 3 makes the first key "0".
        return QStringList{g.text(r, 3).startsWith(QLatin1Char('*')) ? QStringLiteral("0") : QStringLiteral("1"),
                           QString::number(period), number.left(qMax(0, dash - 1)), number.mid(dash)};
    }
    const LedgerSheet& g = zorvGrid1->sheet();
    const int r = g.Row();
    if (r < 2 || r >= g.rows()) return std::nullopt;
    const QString key = g.text(r, 7).trimmed();
    if (key.isEmpty()) return std::nullopt;
    // A shorter key is padded with empty strings: "1,3" becomes "1", "3", "", "".
    QStringList keys = key.split(QLatin1Char(','));
    while (keys.size() < 4) keys << QString();
    return keys;
}

// A row without a voucher, such as one with an empty column 7, is passed over without a message.
void FrmYEKMMXZ::OpenVoucher()
{
    Guarded(QStringLiteral("凭证"), [this] {
        const std::optional<QStringList> keys = VoucherKeys();
        if (!keys || !HasCurrentSession()) return;
        GlVoucherViewer viewer;
        viewer.zzLogin = CurrentSession();
        if (hasGlobals()) viewer.zzSys = globals().gZzPub;
        viewer.StartUpPz(QStringLiteral("GL"), m_sysId + QStringLiteral("060104"), 3, QStringLiteral("CN"), keys->at(0),
                         keys->at(1), keys->at(2), keys->at(3));
    });
}

// The key is compared in lower case, and an unknown one does nothing. The print flag is dropped
// here; only the continuous print looks at it.
void FrmYEKMMXZ::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    Guarded(QStringLiteral("明细账"), [&] {
        int flag = 0;
        if (k == QLatin1String("tb_print")) PrnSet(1, nullptr, QString(), flag);
        else if (k == QLatin1String("tb_view")) PrnSet(2, nullptr, QString(), flag);
        else if (k == QLatin1String("tb_out")) PrnSet(3, nullptr, QString(), flag);
        else if (k == QLatin1String("tb_ld")) StartConPrint();
        else if (k == QLatin1String("tb_query")) {
            WindowRequest r;
            r.name = QStringLiteral("FrmYETJKH");
            r.modal = true;
            // Tells the conditions which window asked and which kind is showing now.
            r.members = {{QStringLiteral("SCXform"), QStringLiteral("FrmYEKMMXZ")}, {QStringLiteral("List1"), int(request.icx)}};
            OpenWindow(r);
        } else if (k == QLatin1String("tb_sum")) {
            DrillBalance();
        } else if (k == QLatin1String("tb_dj")) {
            OpenVoucher();
        } else if (k == QLatin1String("tb_xm")) {
            setSecondLevelTexts();
        } else if (k == QLatin1String("tb_help")) {
            ShowHelp(this, property("HelpContextID").toLongLong());
        } else if (k == QLatin1String("tb_exit")) {
            close();
        }
    });
}

// Prints the visible grid when no grid or no item text is given, otherwise the page it is handed.
// Returning early, on a format error or an empty grid, leaves errorFlag as the caller set it.
void FrmYEKMMXZ::PrnSet(int prntype, LedgerSheet* grid, const QString& itemText, int& errorFlag)
{
    // 1. the print head.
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
    head.sDate = QStringLiteral("期间：") + LblPeriod->text();
    // 2.
    const int templateNo = request.icx == 2 ? 16 : request.icx == 8 ? 17 : 4;
    auto failed = [](int rc) {
        if (rc == 0) return false;
        SysMsgBox(QStringLiteral("输出格式设置错误（%1）").arg(rc), mb::SystemModal);
        return true;
    };
    // Hands the grid to the printer and tells it how many columns have a width. In "金额式", outside
    // kind 2, the set widths leave 0-6, 8, 13, 16, 17 and 20, which makes 12.
    auto defineAll = [&](const LedgerSheet& g) {
        RTPrn1->objrtpBodyGrid = ToPrintTable(g);
        int shownCols = 0;
        for (int c = 0; c < g.cols(); ++c)
            if (g.colWidth(c) != 0) ++shownCols;
        return !failed(RTPrn1->rtpSetColFormat(-1, QString(), 10, shownCols));
    };
    const LedgerSheet* toPrint = nullptr;
    if (request.icx == 8) {
        // 3. the multi-column ledger.
        const LedgerSheet& g = ZorvGrid2->sheet();
        // Column formats are declared for output only; print and preview go straight to
        // PrintGridRt.
        if (prntype == 3) {
            if (!defineAll(g)) return;
            for (int c : {4, 5, 7})
                if (failed(PrintGridCols(g, *RTPrn1, c, PrintColTitle(g, c), 7, 0))) return;
        }
        if (g.rows() < 3) return;
        toPrint = &g;
    } else if (!grid || itemText.isEmpty()) {
        // 4. the detail grid.
        const LedgerSheet& g = zorvGrid1->sheet();
        if (prntype == 3) {
            if (!defineAll(g)) return;
            const int widths[] = {15, 40, 20, 100};
            // The two head rows are put together as the column title, because "编  号" alone appears
            // under both pairs.
            for (int i = 0; i < 4; ++i)
                if (failed(PrintGridCols(g, *RTPrn1, 3 + i, g.headText(0, 3 + i) + g.headText(1, 3 + i), 10, widths[i])))
                    return;
            if (failed(PrintGridCols(g, *RTPrn1, 8, QString(), 10, 60))) return;
            // Column 17 shows the direction, not a figure, and gets no format of its own here.
            for (int c = 9; c <= 20; ++c)
                if (c != 17 && failed(PrintGridCols(g, *RTPrn1, c, PrintColTitle(g, c), 7, 0))) return;
        }
        if (g.rows() < 3) return;
        toPrint = &g;
    } else {
        // 5. one group of the continuous print, of every detail kind.
        head.ItemStr2 = itemText;
        if (grid->rows() <= 2) return;
        toPrint = grid;
    }
    // 6.
    PrintGridRt(this, *toPrint, templateNo, prntype, true, errorFlag);
}

// Prints the detail grid group by group, using the hidden ZorvGrid2 as the page. Kind 8 is turned
// away because that grid is then the view itself and would be overwritten.
void FrmYEKMMXZ::StartConPrint()
{
    if (request.icx == 8) return;
    const LedgerSheet& source = zorvGrid1->sheet();
    LedgerSheet& page = ZorvGrid2->sheet();
    // 1. – 2. the detail layout, with the page's own joins.
    page.copyLayout(source);
    page.setFont(QStringLiteral("宋体"), 9, false);
    // The joins copied with the layout are dropped, and only those the printed page needs are set
    // again.
    page.clearJoins();
    page.joinCells(0, 0, 0, 1, true);
    page.joinCells(0, 2, 1, 2, true);
    page.joinCells(0, 5, 0, 6, true);
    page.joinCells(0, 8, 1, 8, true);
    page.joinCells(0, 17, 1, 17, true);
    // 3.
    MXConPrint(source, page, 5, QString(), [this](LedgerSheet& group, const QString& title) {
        // The title always contains at least a blank, so PrnSet takes the branch for a given page.
        // The flag goes back to MXConPrint, where a nonzero value ends the run.
        int flag = 0;
        PrnSet(1, &group, title, flag);
        return flag;
    });
}

// Collects neighbouring rows with the same key and prints them when the key changes. For keys A,
// A, B, "合计" it prints A with two rows, then B with one, and stops at the total. Rows of one group
// must stand together, or the group comes out in several pieces.
void MXConPrint(const LedgerSheet& source, LedgerSheet& page, int keyCol, const QString& itemName,
                const std::function<int(LedgerSheet& page, const QString& title)>& print)
{
    // Leaves the page with its heads only, and gives it the source's font again after the reset.
    auto resetPage = [&] {
        page.reset(2, source.fixedRows(), source.fixedCols());
        page.setFont(source.fontName(), source.fontSize(), source.fontBold());
    };
    try {
        resetPage();
        QString k;
        QString n;
        const int last = source.rows() - 1;
        for (int j = source.fixedRows(); j <= last; ++j) {
            QCoreApplication::processEvents();
            const QString key = source.text(j, keyCol);
            // An empty key is not a group: on A, "", B the empty row causes A to be printed and is
            // itself left out, and B then starts on an empty page.
            if (!k.isEmpty() && key != k) {
                if (print(page, k + QLatin1Char(' ') + n) != 0) return;
                resetPage();
            }
            k = key;
            n = itemName.isEmpty() ? source.text(j, keyCol + 1) : itemName;
            if (!k.isEmpty()) page.appendRows(source, j, 1);
            if (j == last) {
                // The last group has no following key to trigger it, so it is printed here, after
                // its last row was added. A closing total or a row without a key gets no page.
                if (k.contains(QStringLiteral("合计")) || k.isEmpty()) return;
                print(page, k + QLatin1Char(' ') + n);
            }
        }
    } catch (const std::exception& e) {
        SysMsgBox(errorText(e), mb::Information);
    }
}

// A running load processes events from inside this window's own methods. Closing then would delete
// the window beneath them, so the event is refused until the load ends.
void FrmYEKMMXZ::closeEvent(QCloseEvent* event)
{
    if (m_refreshing) {
        event->ignore();
        return;
    }
    // Lets the task be given back and the margins be saved once only, even if a second close event
    // arrives.
    if (!m_closing) {
        m_closing = true;
        if (hasGlobals() && globals().gLogin) clsTask().TaskEnd(m_sysId + QStringLiteral("060401"));
        Guarded(QStringLiteral("打印设置"), [this] {
            for (int t : {16, 17, 4}) PrnMargin().MarginSave(this, t);
        });
    }
    event->accept();
}

}  // namespace arap
