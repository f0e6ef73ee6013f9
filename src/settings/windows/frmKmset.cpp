/*
 * Runs the settings window of the session's system: a tree on the left chooses which page of a
 * stack shows on the right. A table of Page records ties each key to its caption, claim, help ids,
 * grid and load, add and delete callbacks, so one switching routine serves all of them. Choosing a
 * node checks the page being left, gives up the claims, takes the new page's claim, loads its data
 * if needed and then brings it forward. Construction builds the pages, but Start must follow,
 * because it fills the tree and prepares the basic page. The loaded flags, the active key and
 * pendingEditValid carry the state from one switch to the next.
 */
#include "settings/windows/frmKmset.h"

#include "platform/print/ReportPrinter.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "settings/windows/BadDebtPage.h"
#include "settings/windows/BasicAccountsPage.h"
#include "settings/windows/ControlAccountsPage.h"
#include "settings/windows/DocTypesPage.h"
#include "settings/windows/IntervalGridPage.h"
#include "settings/windows/ProductAccountsPage.h"
#include "settings/windows/SettleStyleAccountsPage.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Startup.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/SuperGrid.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace arap {

namespace {

// The root node has no Page record, so page() gives null for this key and switchPage returns false
// on it.
const QString kRoot = QStringLiteral("z");
const QString kBasic = QStringLiteral("ywkm");
const QString kControl = QStringLiteral("kzkm");
const QString kProduct = QStringLiteral("cpkm");
const QString kSettle = QStringLiteral("jsfskm");
const QString kBad = QStringLiteral("SetBad");
const QString kAging = QStringLiteral("SetZl");
const QString kAlarm = QStringLiteral("SetAlarm");
const QString kTypes = QStringLiteral("SetDj");

// The claims every switch and the close give up (system id + code; "0403"
// and "0405" cover both sides' aging claims).
const char* const kClaimCodes[] = {"0401", "0405", "0404", "0403", "0301"};

// The order counts: TBReDraw gives the action at each index of the tool bar the caption at the
// same index here, so the entries with empty keys must keep their places.
const ToolBarButton kButtons[] = {{"print", "打印"}, {"preview", "预览"}, {"out", "输出"}, {"", ""}, {"add", "增加"},
                                  {"delete", "删除"}, {"", ""},             {"help", "帮助"}, {"exit", "退出"}};

// Returning false makes switchPage treat the load as failed: the page is neither marked as loaded
// nor made the active one, and the next click on it asks again.
bool notProvided()
{
    PlainMsgBox(QStringLiteral("此功能暂未提供。"));
    return false;
}

// Pixels of the suite's twips.
int px(int twips) { return twips / 15; }

}  // namespace

// Builds every widget and the page table but reads no settings; the tree stays empty until Start.
frmKmset::frmKmset(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmKmset"));
    setWindowTitle(QStringLiteral("初始设置"));
    // Without a session the window takes the AR side, and m_ar holds for every system id except
    // "AP".
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    m_ar = m_sysId != QLatin1String("AP");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->addWidget(Toolbar1);
    buildToolbar();
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    TreeView1 = new QTreeWidget(Splitter1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    // Mouse presses reach the tree's viewport and key events reach the tree itself, so eventFilter
    // has to watch both.
    TreeView1->viewport()->installEventFilter(this);
    TreeView1->installEventFilter(this);

    auto* right = new QWidget(Splitter1);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(6, 4, 6, 6);
    Label1 = new QLabel(right);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setAlignment(Qt::AlignCenter);
    rightLayout->addWidget(Label1);
    Pages = new QStackedWidget(right);
    Pages->setObjectName(QStringLiteral("Pages"));
    rightLayout->addWidget(Pages, 1);
    Splitter1->addWidget(TreeView1);
    Splitter1->addWidget(right);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The division by 15 drops the remainder: 2800 gives 186 pixels for the tree and 6500 gives
    // 433 for the pages.
    Splitter1->setSizes({px(2800), px(6500)});
    layout->addWidget(Splitter1, 1);

    RTPrn1 = new print::ReportPrinter(this);
    RTPrn1->setObjectName(QStringLiteral("RTPrn1"));
    buildPages();
    // These are handed the window itself, so they come after the tool bar, the grids and the page
    // table have been built.
    new ControlAccountsPage(*this);
    new ProductAccountsPage(*this);
    new SettleStyleAccountsPage(*this);
}

frmKmset::~frmKmset() = default;

void frmKmset::buildToolbar()
{
    AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { Toolbar1_ButtonClick(key); });
}

// Fills the page table. Each page's clears list names the pages whose loaded flag falls when this
// page is shown, so that they read their data afresh the next time.
void frmKmset::buildPages()
{
    Frame1 = new BasicAccountsPage(Pages);
    Pages->addWidget(Frame1);
    for (int i = 1; i <= 7; ++i) {
        auto* view = new SuperGridView(Pages);
        view->setObjectName(QStringLiteral("SuperGrid%1").arg(i));
        SuperGrids << view;
    }
    // The grid at index 5, named SuperGrid6, goes into the bad debt page. The loop below therefore
    // leaves it out of the stack, where Frame2 takes its place.
    auto* badDebt = new BadDebtPage(SuperGrids.at(5), Pages);
    Frame2 = badDebt;
    for (int i : {0, 1, 2, 3, 4, 6}) Pages->addWidget(SuperGrids.at(i));
    Pages->addWidget(Frame2);

    // Neither the basic nor the product page is in this list. The basic page loads at every visit
    // anyway, while showing another page does not drop the product page's flag through these
    // lists.
    const QStringList allButProduct{kControl, kSettle, kBad, kAging, kAlarm, kTypes};
    const auto others = [&](const QString& own) {
        QStringList out = allButProduct;
        out.removeAll(own);
        return out;
    };
    // key, caption, claim, help ids, grid (-1: none), print format.
    const auto add = [this](const QString& key, const char* caption, const QString& claim, qint64 helpAr, qint64 helpAp,
                            int grid, int format) -> Page& {
        Page p{key, QString::fromUtf8(caption), claim};
        p.helpAr = helpAr;
        p.helpAp = helpAp;
        if (grid >= 0) p.grid = SuperGrids.at(grid);
        p.printFormat = format;
        m_pages << std::move(p);
        return m_pages.last();
    };
    const QString accounts = QStringLiteral("0401");

    // The reference from add is good only until the next add, which may move the records in
    // memory; each page is therefore finished before the following one is added.
    Page& basic = add(kBasic, "基本科目设置", accounts, 34001002, 35001002, -1, 0);
    basic.control = Frame1;
    basic.load = [this] { return Frame1->Load(); };
    basic.loadsEveryTime = true;
    basic.clears = allButProduct;

    add(kControl, "控制科目设置", accounts, 34001002, 35001002, 0, 23).clears = {kSettle, kBad, kAging, kAlarm, kTypes};
    add(kProduct, "产品科目设置", accounts, 34001002, 35001002, 1, 24).clears = allButProduct;

    Page& settle = add(kSettle, "结算方式科目设置", accounts, 34001002, 35001002, 2, 25);
    settle.clears = others(kSettle);
    // Coming back to this page while it is still loaded leaves the other pages' flags alone;
    // switchPage has the worked case.
    settle.clearOnLoadOnly = true;

    // The AP help id is 0 because buildTree gives this page a node on the AR side only. A print
    // format of 0 makes PrnSet pass it over.
    Page& bad = add(kBad, "坏账准备设置", QStringLiteral("0405"), 34001003, 0, 5, 0);
    bad.control = Frame2;
    bad.clears = others(kBad);
    bad.clearOnLoadOnly = true;

    // The aging page claims fixed codes, not system id + a shared one.
    Page& aging = add(kAging, "账龄区间设置", m_ar ? QStringLiteral("AR0403") : QStringLiteral("AP0405"), 34001004,
                      35001003, 3, 26);
    aging.fixedClaim = true;
    aging.clears = others(kAging);

    add(kAlarm, "报警级别设置", QStringLiteral("0404"), 34001005, 35001004, 4, 27).clears = others(kAlarm);
    add(kTypes, "单据类型设置", QStringLiteral("0301"), 34001006, 35001005, 6, 28);
    for (const QString& key : {kSettle, kBad, kAging, kAlarm, kTypes}) page(key)->addDelete = true;

    // The table must be complete by now, since bindPages stores pointers to its records and a
    // later addition could leave them dangling.
    bindPages(badDebt);

    for (Page& p : m_pages) {
        // A page that has set its own control keeps it, as the bad debt page does although it also
        // has a grid.
        if (!p.control) p.control = p.grid;
        // Pages still to be built claim their function and say so.
        if (!p.load) p.load = notProvided;
        if (p.grid) {
            SuperGrid& g = p.grid->grid();
            g.setCols(2);
            g.setRows(1);
        }
    }
}

// Connects the grid pages to this window: they get callbacks for the add and delete buttons and
// the button bar, and the window gets their load, add and delete actions. All of them share the
// one pendingEditValid flag, which mayLeaveActive reads before a page is left.
void frmKmset::bindPages(BadDebtPage* badDebt)
{
    const auto bind = [this](IntervalGridPage& grid) {
        grid.setAddDelete = [this](bool on) { setAddDelete(on); };
        grid.refreshBar = [this] { CTBCtrl1->Redraw(); };
        grid.pendingEditValid = &pendingEditValid;
    };
    const std::pair<QString, IntervalKind> lists[] = {{kAging, IntervalKind::Aging}, {kAlarm, IntervalKind::Alarm}};
    for (const auto& [key, kind] : lists) {
        Page* p = page(key);
        auto* grid = new IntervalGridPage(kind, p->grid->grid(), this);
        bind(*grid);
        p->load = [grid] { return grid->Load(); };
        p->add = [grid] { grid->Add(); };
        p->del = [grid] { grid->Delete(); };
    }
    bind(badDebt->rates());

    Page* types = page(kTypes);
    auto* typesPage = new DocTypesPage(types->grid->grid(), this);
    typesPage->setAddDelete = [this](bool on) { setAddDelete(on); };
    // Switches delete alone, in the tool bar and in the main window's menu, and leaves add as it
    // is; setAddDelete moves the two together.
    typesPage->setDelete = [this](bool on) {
        if (QAction* a = Toolbar1->findChild<QAction*>(QStringLiteral("delete"))) a->setEnabled(on);
        if (frmMain* main = MainForm())
            if (QAction* a = main->action(QStringLiteral("mnuKmDel"))) a->setEnabled(on);
    };
    typesPage->refreshBar = [this] { CTBCtrl1->Redraw(); };
    typesPage->pendingEditValid = &pendingEditValid;
    types->load = [typesPage] { return typesPage->Load(); };
    types->add = [typesPage] { typesPage->Add(); };
    types->del = [typesPage] { typesPage->Delete(); };
    Page* bad = page(kBad);
    // Whether add and delete apply is known only after the load, so the record is updated here;
    // switchPage reads addDelete after calling load and so gets the new value.
    bad->load = [badDebt, bad] {
        const bool ok = badDebt->Load();
        // Add and delete serve the rates by age only.
        bad->addDelete = badDebt->addDelete();
        return ok;
    };
    bad->add = [badDebt] { badDebt->rates().Add(); };
    bad->del = [badDebt] { badDebt->rates().Delete(); };
}

// Gives null for a key without a record, such as the root's or the empty m_active before the first
// switch. The pointer leads into m_pages itself, so changes made through it last.
frmKmset::Page* frmKmset::page(const QString& key)
{
    for (Page& p : m_pages)
        if (p.key == key) return &p;
    return nullptr;
}

QString frmKmset::title() const { return Label1->text(); }

void frmKmset::adoptClaim(const QString& claim)
{
    // Held until the first page switch or the close gives every claim up.
    Q_UNUSED(claim);
}

void frmKmset::buildTree()
{
    Globals& g = globals();
    // Without system information the defaults are style 1 and not simple, which leaves no node out
    // on the AR side.
    const auto info = sessionSysInfo(g);
    const int badStyle = info ? info->BadAccStyle() : 1;
    const bool simple = info && info->SysAppStyle();
    QIcon picture;
    picture.addPixmap(style()->standardPixmap(QStyle::SP_DirClosedIcon), QIcon::Normal);
    picture.addPixmap(style()->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected);

    TreeView1->clear();
    const auto node = [&](QTreeWidgetItem* item, const QString& key, const QString& caption) {
        item->setText(0, caption);
        item->setData(0, Qt::UserRole, key);
        item->setIcon(0, picture);
        return item;
    };
    QTreeWidgetItem* root = node(new QTreeWidgetItem(TreeView1), kRoot, QStringLiteral("设置科目"));
    // Node captions come from the page records, the same texts that go into Label1 and by which
    // the tool bar finds its page again.
    for (const QString& key : {kBasic, kControl, kProduct, kSettle}) node(new QTreeWidgetItem(root), key, page(key)->caption);
    if (m_ar && badStyle != 4) node(new QTreeWidgetItem(TreeView1), kBad, page(kBad)->caption);
    node(new QTreeWidgetItem(TreeView1), kAging, page(kAging)->caption);
    node(new QTreeWidgetItem(TreeView1), kAlarm, page(kAlarm)->caption);
    if (!simple) node(new QTreeWidgetItem(TreeView1), kTypes, page(kTypes)->caption);
    root->setExpanded(true);

    // The basic page learns its side and styles here, before any switch can call its Load.
    Frame1->Prepare(m_ar ? Side::AR : Side::AP, badStyle, simple);
}

// To be called once after construction, with ZLFX already set. It shows the basic page's frame
// without loading it or taking its claim; m_active stays empty until a switch succeeds.
void frmKmset::Start()
{
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", m_ar ? kHelpAr : kHelpAp);
    TBReDraw();
    setAddDelete(false);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    buildTree();
    selectNode(kBasic);
    Label1->setText(page(kBasic)->caption);
    Pages->setCurrentWidget(Frame1);
    // Until a page is selected the frame shows nothing stored: leaving one
    // of its empty boxes must not clear an account.
    Frame1->setEnabled(false);
    resize(px(9450), px(6930));
    if (ZLFX) {
        selectNode(kAging);
        Label1->setText(page(kAging)->caption);
        switchPage(kAging);
    }
}

// Keys in the order of the tree from top to bottom, each parent before its children and the root
// included.
QStringList frmKmset::nodeKeys() const
{
    QStringList out;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) out << (*it)->data(0, Qt::UserRole).toString();
    return out;
}

QString frmKmset::selectedNode() const
{
    const QTreeWidgetItem* item = TreeView1->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

// Moves the tree's selection without turning the page. A key that has no node leaves the selection
// where it was.
void frmKmset::selectNode(const QString& key)
{
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key) {
            // Keeps the tree from announcing a selection made by code as if the user had made it.
            const QSignalBlocker quiet(TreeView1);
            TreeView1->setCurrentItem(*it);
            return;
        }
}

// On the AR side the basic page's "0401" becomes "AR0401", while the aging page's "AR0403" is used
// as it stands.
QString frmKmset::claimOf(const Page& p) const { return p.fixedClaim ? p.claimCode : m_sysId + p.claimCode; }

// Ends the whole list of claims without asking which one is held, so callers need not know the
// page being left. Without a session or a login it does nothing.
void frmKmset::releaseClaims()
{
    if (!hasGlobals() || !globals().gLogin) return;
    clsTask task;
    for (const char* code : kClaimCodes) task.TaskEnd(m_sysId + QLatin1String(code));
}

// Keeps the tool bar and the main window's menu in step; the menu part is skipped when there is no
// main window.
void frmKmset::setAddDelete(bool on)
{
    for (const char* key : {"add", "delete"})
        if (QAction* a = Toolbar1->findChild<QAction*>(QLatin1String(key))) a->setEnabled(on);
    if (frmMain* main = MainForm())
        for (const char* name : {"mnuKmAdd", "mnuKmDel"})
            if (QAction* a = main->action(QLatin1String(name))) a->setEnabled(on);
}

// Turns to a page on a command from outside, without the mayLeaveActive check that ClickNode makes
// first.
void frmKmset::NodeClick(const QString& key)
{
    selectNode(key);
    switchPage(key);
}

// Makes the page of the key the active one and returns true, or returns false when the key has no
// page, the claim is refused, or the guard or load fails. In those cases m_active, the caption,
// the help id and the add and delete state stay as they were.
bool frmKmset::switchPage(const QString& key)
{
    releaseClaims();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool switched = false;
    Page* p = page(key);
    if (p && clsTask().TaskBegin(claimOf(*p))) {
        if (p->key == kBasic) Pages->setCurrentWidget(Frame1);
        bool ok = true;
        // Guarded runs first and the lambda sets ok inside it; the ok after && is thus the guard's
        // own answer, and both must be true. The load below works the same way.
        if (p->guard) ok = Guarded(QStringLiteral("读取") + p->caption, [&] { ok = p->guard(); }) && ok;
        const bool loads = ok && (p->loadsEveryTime || !p->loaded);
        if (loads) ok = Guarded(QStringLiteral("读取") + p->caption, [&] { ok = p->load(); }) && ok;
        if (ok) {
            // Example: settle, then types, then settle again. Types clears nothing, so settle is
            // still loaded; being clearOnLoadOnly it skips this block and types stays loaded too.
            // With aging in place of settle the block runs, and types must load again at its next
            // visit.
            if (loads || !p->clearOnLoadOnly) {
                for (const QString& other : p->clears)
                    if (Page* o = page(other)) o->loaded = false;
                p->loaded = true;
            }
            m_active = p->key;
            setProperty("HelpContextID", m_ar ? p->helpAr : p->helpAp);
            // Must come after the load, because the bad debt page sets its addDelete there.
            setAddDelete(p->addDelete);
            Label1->setText(p->caption);
            Pages->setCurrentWidget(p->control);
            if (p->key == kBasic) Frame1->setEnabled(true);
            switched = true;
        }
    }
    CTBCtrl1->Redraw();
    QApplication::restoreOverrideCursor();
    return switched;
}

// Reports the refusal and reopens column 3 of the last row for editing. The result is false so
// that mayLeaveActive can return it directly.
bool frmKmset::lastRowRefused(SuperGrid& grid, const QString& message)
{
    SysMsgBox(message, mb::Exclamation);
    grid.setCurrentCell(grid.Rows() - 1, 3);
    grid.SetFocus();
    grid.StartEdit();
    return false;
}

// Ends the edit in the active page's grid and checks its last row; false means the user must stay.
// Pages without a grid, and the time before any page is active, pass at once, as does the settle
// page on closing.
bool frmKmset::mayLeaveActive(bool closing)
{
    Page* p = page(m_active);
    if (!p || !p->grid) return true;
    if (closing && p->key == kSettle) return true;
    SuperGrid& grid = p->grid->grid();
    // These pages start from a clean flag, so that an earlier refusal does not hold the user; on
    // the others a false left by an earlier edit still counts.
    if (p->key == kControl || p->key == kProduct || p->key == kSettle) pendingEditValid = true;
    if (!grid.EndEdit()) pendingEditValid = false;
    if (!pendingEditValid) return false;
    const int last = grid.Rows() - 1;
    // A grid of two rows or fewer is not asked for a name.
    if (p->key == kAlarm && grid.Rows() > 2 && grid.TextMatrix(last, 3).trimmed().isEmpty())
        return lastRowRefused(grid, QStringLiteral("最后一级的级别名不能为空"));
    if (p->key == kBad && last >= grid.sheet().fixedRows()) {
        const double rate = grid.TextMatrix(last, 3).trimmed().toDouble();
        // Switching needs a rate above 0, closing accepts 0. An empty or unreadable cell reads as
        // 0, so it stops a switch but not the close; 100 passes both ways and 100.5 neither.
        if (closing ? rate < 0 : rate <= 0)
            return lastRowRefused(grid, closing ? QStringLiteral("最后一级的计提比率应大于等于0")
                                                : QStringLiteral("最后一级的计提比率应大于0"));
        if (rate > 100) return lastRowRefused(grid, QStringLiteral("最后一级的计提比率应小于等于100"));
    }
    return true;
}

// The user's way to a page. When leaving is refused, the selection and caption go back to the
// active page and its claim is kept, since releaseClaims has not run yet.
bool frmKmset::ClickNode(const QString& key)
{
    if (!mayLeaveActive(false)) {
        selectNode(m_active);
        if (const Page* p = page(m_active)) Label1->setText(p->caption);
        return false;
    }
    selectNode(key);
    return switchPage(key);
}

void frmKmset::TBReDraw()
{
    const QList<QAction*> actions = Toolbar1->actions();
    // Bounded by both lengths, so a tool bar with more or fewer actions than kButtons is not
    // overrun.
    for (int i = 0; i < actions.size() && i < int(std::size(kButtons)); ++i)
        actions[i]->setText(QString::fromUtf8(kButtons[i].caption));
    if (CTBCtrl1->isVisible()) CTBCtrl1->Redraw();
}

// Closes open edits on the three account grids before the button bar is arranged anew. The answer
// of EndEdit is not used here.
void frmKmset::Form_Resize()
{
    for (const QString& key : {kControl, kProduct, kSettle}) {
        SuperGrid& g = page(key)->grid->grid();
        g.EndEdit();
        // Product and settle go back to their first data row, if they have one; the control page
        // keeps its current cell.
        if (key != kControl && g.Rows() > g.sheet().fixedRows()) g.setCurrentCell(g.sheet().fixedRows(), 0);
    }
    CTBCtrl1->arrange();
}

void frmKmset::Toolbar1_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    const QString t = title();
    Page* p = nullptr;
    // The page is found by the caption on display, not by m_active, so captions must stay unique.
    // Right after Start this finds the basic page although none is active yet.
    for (Page& candidate : m_pages)
        if (candidate.caption == t) p = &candidate;
    if (k == QLatin1String("add") || k == QLatin1String("delete")) {
        // The keys arrive here by name, so the page's own state is asked again whatever the button
        // shows.
        if (!p || !p->addDelete) return;
        const auto& action = k == QLatin1String("add") ? p->add : p->del;
        if (action) action();
    } else if (k == QLatin1String("print") || k == QLatin1String("preview") || k == QLatin1String("out")) {
        PrnSet(k == QLatin1String("print") ? 1 : k == QLatin1String("preview") ? 2 : 3);
    } else if (k == QLatin1String("help")) {
        help();
    } else if (k == QLatin1String("exit")) {
        ZLFX = false;
        // An earlier refused edit must not block the exit; closeEvent still ends the current edit
        // and checks the last row.
        pendingEditValid = true;
        close();
    }
}

// Prints the grid of the page on display: 1 prints, 2 previews, 3 outputs. Pages with print format
// 0, the basic and bad debt ones, return without printing.
void frmKmset::PrnSet(int iPrnType)
{
    Globals& g = globals();
    g.gPrnCaption.Caption = title();
    const Page* p = nullptr;
    for (const Page& candidate : m_pages)
        if (candidate.caption == title() && candidate.printFormat > 0) p = &candidate;
    if (!p) return;
    const SuperGrid& grid = p->grid->grid();
    // The header and a single line: nothing worth printing.
    if (grid.Rows() == 2) return;
    // Printed as shown: an account's name beside it.
    const GridSheet& cells = grid.sheet();
    GridSheet shown;
    shown.setTypeName(cells.typeName());
    shown.setFixedRows(cells.fixedRows());
    shown.setRows(cells.rows());
    shown.setCols(cells.cols());
    // Copies the columns in display order: with the order 0, 2, 1 the copy's column 1 takes its
    // width, alignment and texts from column 2 of the sheet. The grid itself is left unchanged.
    const QList<int> order = grid.colOrder();
    for (int at = 0; at < order.size(); ++at) {
        const int c = order.at(at);
        shown.setColWidth(at, cells.colWidth(c));
        shown.setColAlignment(at, cells.colAlignment(c));
        for (int r = 0; r < cells.rows(); ++r) shown.setText(r, at, cells.text(r, c));
    }
    int answer = 0;
    Guarded(QStringLiteral("打印"), [&] { PrintGridRt(this, shown, p->printFormat, iPrnType, true, answer); });
}

// The id is the one Start set or the last successful switch replaced.
void frmKmset::help() { ShowHelp(this, property("HelpContextID").toLongLong()); }

void frmKmset::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        help();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Turns clicks and keys in the tree into page switches, the clicks through the check for leaving.
bool frmKmset::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* m = static_cast<QMouseEvent*>(event);
        if (QTreeWidgetItem* item = TreeView1->itemAt(m->position().toPoint())) {
            // Clicks on the expand arrow only fold the tree.
            const QRect row = TreeView1->visualItemRect(item);
            // The row's rectangle starts right of the indentation: if it begins at x = 40, a press
            // at 39 goes on to the tree and one at 40 turns the page.
            if (m->position().x() >= row.left()) {
                ClickNode(item->data(0, Qt::UserRole).toString());
                // Swallowing the press keeps the tree from moving its selection by itself;
                // ClickNode moves it once leaving is allowed.
                return true;
            }
        }
    } else if (watched == TreeView1 && event->type() == QEvent::KeyRelease) {
        // By the time a key is released the tree has already moved its current item, so the page
        // follows the selection. The release of any key counts, not just the arrows.
        const QString key = selectedNode();
        if (!key.isEmpty()) switchPage(key);
    }
    return QWidget::eventFilter(watched, event);
}

void frmKmset::closeEvent(QCloseEvent* event)
{
    releaseClaims();
    if (!mayLeaveActive(true)) {
        // A refused close keeps the window open, with the tree back on the page whose last row or
        // edit needs attention.
        selectNode(m_active);
        event->ignore();
        return;
    }
    // The menu entries belong to the main window and outlive this one, so they are switched off
    // here.
    setAddDelete(false);
    event->accept();
}

// Enters the opener of this window. A request may name a page in NodeClick and may set ZLFX, which
// is read only when a new window is made.
void RegisterSettingsWindow(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmKmset"), [](const WindowRequest& r) {
        const QString start = r.members.value(QStringLiteral("NodeClick")).toString();
        // One settings window: a second command turns the open one to its page.
        if (auto* open = qobject_cast<frmKmset*>(FindForm(QStringLiteral("frmKmset")))) {
            ActivateForm(QStringLiteral("frmKmset"));
            if (!start.isEmpty()) open->NodeClick(start);
            return 1;
        }
        auto* w = new frmKmset(nullptr);
        // ZLFX has to be set before Start, which decides by it whether to open on the aging page.
        w->ZLFX = r.members.value(QStringLiteral("ZLFX")).toBool();
        w->adoptClaim(r.claim);
        w->Start();
        ShowModeless(w);
        // Comes after Start, because the tree and the basic page must be ready before a page is
        // switched to.
        if (!start.isEmpty()) w->NodeClick(start);
        return 1;
    });
}

}  // namespace arap
