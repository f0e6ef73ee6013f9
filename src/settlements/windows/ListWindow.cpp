/*
 * Builds a window with a tool bar over a grid, fills the grid from an XML filter condition, and
 * runs audit or cancel batches over its ticked rows. OpenListWindow hands over the condition and
 * claim, then calls Start for the column layout and LoadVDate for the query, which takes its sort
 * orders from that layout. Tool bar clicks and list keys meet in ButtonClick, which passes keys it
 * does not know to the derived class. Batches run from signTicked through runBatch, whose busy
 * flag makes unload, and so closeEvent, refuse to close the window until the rows are done.
 */
#include "settlements/windows/ListWindow.h"

#include "platform/suite/ListCondition.h"
#include "platform/suite/Login.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ColSetDialog.h"
#include "platform/ui/VouchList.h"
#include "shell/windows/RateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/windows/WindowPlacement.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ListBatch.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <optional>

namespace arap {

namespace {

// Standard tool bar, used when a family's Keys bring no buttons. "S1" becomes a separator as the
// empty keys do, but keeps its name so that it can be looked up.
const ListWindow::Button kButtons[] = {
    {"Print", "打印"},      {"Preview", "预览"}, {"Output", "输出"},        {"S1", ""},
    {"Add", "增加"},        {"Delete", "删除"},  {"", ""},                 {"SelectAll", "全选"},
    {"CancelAll", "全消"},  {"Sign", "审核"},    {"CancelSign", "弃审"},    {"", ""},
    {"Filter", "过滤"},     {"Locate", "定位"},  {"", ""},                 {"Vouch", "单据"},
    {"Column", "栏目"},     {"Refresh", "刷新"}, {"", ""},                 {"Help", "帮助"},
    {"Quit", "退出"},
};

}  // namespace

ListWindow::ListWindow(const QString& name, const QString& caption, const Keys& keys, QWidget* parent)
    : QWidget(parent), m_keys(keys)
{
    setObjectName(name);
    setWindowTitle(caption);
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_grid = new VouchList(this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Toolbar1);
    layout->addWidget(m_grid, 1);
    buildToolbar();
    ShowKeysInToolTips(Toolbar1);
    // The filter sits on the table view itself, so eventFilter sees a key press before the table
    // acts on it.
    m_grid->view()->installEventFilter(this);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());

    // Data rows run from 1 to Rows() - 1. A double click in the tick column is left out, so that
    // ticking quickly does not open a card.
    connect(m_grid, &VouchList::rowDoubleClicked, this, [this](int row, const QString& field) {
        if (row >= 1 && row < m_grid->model().Rows() && field.compare(VouchListModel::kSelCol, Qt::CaseInsensitive) != 0)
            OpenVouchCard();
    });
    connect(&m_grid->model(), &VouchListModel::rowsFetched, this, [this](int first, int last) {
        Guarded(m_keys.action, [&] { afterRows(first, last); });
    });
    connect(&m_grid->model(), &VouchListModel::fetchFailed, this,
            [](const QString& description) { SysMsgBox(description, mb::OkOnly); });
    connect(m_grid, &VouchList::headerClicked, this, &ListWindow::sortBy);
    connect(m_grid, &VouchList::printFormatChanged, this,
            [this](const QString& format) { SavePrnFormat(printModuleId(), format); });
}

// Defined here because m_failures is a unique_ptr to frmNoImport, which the header only
// forward-declares; deleting it needs the complete type.
ListWindow::~ListWindow() = default;

// Print formats are kept per layout and user: layout "L" and user "u1" give "L_u1", and without
// globals the key is "L_".
QString ListWindow::printModuleId() const
{
    const QString user = hasGlobals() ? globals().userId : QString();
    return m_keys.layout + QLatin1Char('_') + user;
}

void ListWindow::buildToolbar()
{
    // The span does not own its buttons, so a family's array must still exist while the
    // constructor runs.
    const std::span<const Button> buttons = m_keys.buttons.empty() ? std::span<const Button>(kButtons) : m_keys.buttons;
    for (const Button& b : buttons) {
        const QString key = QLatin1String(b.key);
        if (key.isEmpty() || key == QStringLiteral("S1")) {
            QAction* sep = Toolbar1->addSeparator();
            // Only a named separator enters m_buttons; unnamed ones would all share the empty key.
            if (!key.isEmpty()) {
                sep->setObjectName(key);
                m_buttons.insert(key.toLower(), sep);
            }
            continue;
        }
        QAction* a = Toolbar1->addAction(QString::fromUtf8(b.caption));
        a->setObjectName(key);
        a->setToolTip(a->text());
        // The key is captured by value, as the loop's string is gone by the time the button is
        // clicked.
        connect(a, &QAction::triggered, this, [this, key] { ButtonClick(key); });
        m_buttons.insert(key.toLower(), a);
    }
}

void ListWindow::applyRights()
{
    // Unlike the constructor, this reads globals() without asking hasGlobals(), so Start and
    // ButtonClick need the globals in place.
    Globals& g = globals();
    if (g.gLogin && !m_keys.rights.isEmpty()) ButtonRight::apply(m_keys.rights, *g.gLogin, Toolbar1);
    // Buttons the rights or the family hid leave no empty group behind.
    CTBCtrl1->Redraw();
}

void ListWindow::Form_Resize() { CTBCtrl1->arrange(); }

// Call once XmlCondition and windowClaim are set and before LoadVDate. The column set is
// initialised with database and user before Load reads the layout, and the grid has its columns
// before rows arrive.
void ListWindow::Start()
{
    Globals& g = globals();
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", m_keys.help);
    prepare();
    if (g.gLogin && g.gLogin->systemDb()) m_colSet.Init(g.gLogin->systemDb(), g.userId);
    m_colSet.Load(m_keys.layout, 1);
    m_grid->setColumns(m_colSet.Cols().items());
    LoadDecDigits();
    applyRights();
    // Takes over the claim named by windowClaim, so that unload can release it through
    // m_windowClaim.
    m_windowClaim = TaskClaim::adopt(windowClaim);
}

// Runs on each LoadVDate before the feed is bound, so the formats are in place when the first rows
// come in.
void ListWindow::setFormats()
{
    const Globals& g = globals();
    VouchListModel& m = m_grid->model();
    for (const char* f : {"dVouchDate", "cAccountPDate", "cdefine4", "cdefine6"}) m.setColFormat(QLatin1String(f), QStringLiteral("yyyy-mm-dd"));
    for (const char* f : {"iAmount_f", "iAmount", "iRAmount_f", "iRAmount"}) m.setColFormat(QLatin1String(f), QStringLiteral("#,##0.00"));
    m.setMoneyFields({QStringLiteral("iAmount_f"), QStringLiteral("iAmount"), QStringLiteral("iRAmount_f"), QStringLiteral("iRAmount")});
    // The "_f" amounts are tied to the currency named in the row's cexch_name, while iAmount and
    // iRAmount stay plain money fields.
    m.setForeignMoneyFields({QStringLiteral("iAmount_f"), QStringLiteral("iRAmount_f")}, QStringLiteral("cexch_name"));
    m.setColFormat(QStringLiteral("iExchRate"), ExchRateFormat());
    m.setColFormat(QStringLiteral("iTaxRate"), g.gRateFmt);
    for (const char* f : {"cdefine7", "cdefine16"}) m.setColFormat(QLatin1String(f), g.gPriceFmt);
}

// Serves the first load as well as "刷新" and a changed column layout. An unreadable condition
// returns before the grid is touched.
bool ListWindow::LoadVDate()
{
    std::optional<ListCondition> condition = ListCondition::fromXml(XmlCondition);
    if (!condition) {
        SysMsgBox(QStringLiteral("过滤条件非法！"), mb::OkOnly);
        return false;
    }
    // Only columns with a sort setting add an order, and they are added in column order. With
    // columns A (none), B (sorted) and C (sorted), the query gets B and then C.
    for (const ColItem& c : m_colSet.Cols().items())
        if (!c.Sort.isEmpty()) condition->addOrder(c.FieldName, c.Sort);

    // Set by the last statement inside Guarded, so it stays false whenever the query or the
    // binding breaks off earlier.
    bool ok = false;
    Guarded(m_keys.action, [&] {
        Globals& g = globals();
        ShowWait(QStringLiteral("正在查询单据，请稍候..."), false, true, true, QVariant(), this);
        const RowFeed rows = feed(condition->toXml());
        VouchListModel& m = m_grid->model();
        m.setAppendMode(false);
        m_grid->setPrintFormat(LoadPrnFormat(printModuleId()));
        m_grid->setPrintTail(BuildPrnTail());
        m_grid->setTitle(windowTitle());
        setFormats();
        if (g.gWait) g.gWait->ShowWait(QStringLiteral("正在装入单据，请稍候..."));
        if (g.gWait) g.gWait->ShowWait(QStringLiteral("正在处理数据格式，请稍候..."));
        // The first window of rows and the condition's totals; names are
        // looked up as each window arrives.
        m.bindFeed(rows);
        // The new rows come in the layout's order, so the header sort is forgotten and the next
        // click on a column starts ascending again.
        m_sortField.clear();
        m_sortDescending = false;
        ok = true;
    });
    // Stands outside the guarded block so that the wait window also goes away after a failed
    // query.
    CloseWait();
    if (!ok) return false;
    // Only the first load places the window; a refresh of a visible list leaves its size and
    // position as the operator has them.
    if (!isVisible()) {
        // A list opens maximised in the main window unless the operator
        // left it otherwise.
        setWindowState(windowState() | Qt::WindowMaximized);
        ShowPlaced(this);
    }
    raise();
    activateWindow();
    return true;
}

// Keys are compared in lower case, so callers may pass any case. Quit goes through close() and
// closeEvent, and therefore has no effect while a batch is running.
void ListWindow::ButtonClick(const QString& key)
{
    applyRights();
    const QString k = key.toLower();
    VouchListModel& m = m_grid->model();
    if (k == QStringLiteral("print")) m_grid->print();
    else if (k == QStringLiteral("preview")) m_grid->preview();
    else if (k == QStringLiteral("output")) m_grid->output();
    else if (k == QStringLiteral("add")) addBill();
    else if (k == QStringLiteral("delete")) Delete();
    else if (k == QStringLiteral("selectall")) m.tickAll();
    else if (k == QStringLiteral("cancelall")) m.clearTicks();
    else if (k == QStringLiteral("sign")) BatchSign(false);
    else if (k == QStringLiteral("cancelsign")) BatchSign(true);
    else if (k == QStringLiteral("filter")) showFilter();
    else if (k == QStringLiteral("locate")) m_grid->toggleLocateBar();
    else if (k == QStringLiteral("vouch")) OpenVouchCard();
    else if (k == QStringLiteral("column")) columnSettings();
    else if (k == QStringLiteral("refresh")) LoadVDate();
    else if (k == QStringLiteral("help")) ShowHelp(this, property("HelpContextID").toLongLong());
    else if (k == QStringLiteral("quit")) close();
    else otherButton(k);
}

// Clicking the same header alternates the direction: ascending, descending, ascending. Another
// column starts ascending, and the tick column is not sortable.
void ListWindow::sortBy(const QString& field)
{
    if (field.isEmpty() || field.compare(VouchListModel::kSelCol, Qt::CaseInsensitive) == 0) return;
    // Must compare with the old m_sortField before the next line overwrites it; otherwise each
    // click would look like a repeat.
    m_sortDescending = field.compare(m_sortField, Qt::CaseInsensitive) == 0 && !m_sortDescending;
    m_sortField = field;
    Guarded(m_keys.action, [&] { m_grid->model().sortRows(field, VouchListModel::SortAs::Text, m_sortDescending); });
}

void ListWindow::columnSettings()
{
    if (!ColSetDialog::Edit(m_colSet, this)) return;
    m_grid->setColumns(m_colSet.Cols().items());
    // A query is needed, not just a redraw, because the layout's sort orders are part of the
    // condition sent to the feed.
    LoadVDate();
}

void ListWindow::keyPressEvent(QKeyEvent* event)
{
    // F1 is the window's help, which "帮助" also opens.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(this, property("HelpContextID").toLongLong());
        event->accept();
        return;
    }
    // Keys that match no button go on to QWidget, so the default handling still applies.
    if (!PressListKey(event, m_buttons, [this](const QString& key) { ButtonClick(key); })) QWidget::keyPressEvent(event);
}

bool ListWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the select-all and cancel-all keys are taken from the table, and only while their
    // button exists, is enabled and is visible. Returning true from here stops the table's own
    // cell selection; other keys reach the table unchanged.
    if (watched == m_grid->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString k = CardKeyOf(key);
        const QAction* b = m_buttons.value(k.toLower());
        if ((k == QLatin1String("SelectAll") || k == QLatin1String("CancelAll")) && b && b->isEnabled() && b->isVisible())
            return PressListKey(key, m_buttons, [this](const QString& button) { ButtonClick(button); });
    }
    return QWidget::eventFilter(watched, event);
}

// Runs work over the data rows, then drops rows that no longer fit the condition. It visits
// unticked rows too, so work has to check the tick itself. After it returns, m_failures still
// holds the failures for the result window.
void ListWindow::runBatch(bool cancel, const std::function<bool(int row)>& work)
{
    VouchListModel& m = m_grid->model();
    Globals& g = globals();
    ShowWait(cancel ? QStringLiteral("正在弃审单据，请稍侯...") : QStringLiteral("正在审核单据，请稍侯..."), true, true, true,
             QStringLiteral("提示"), this);
    // "全选" ticked the whole condition: its rows not read yet come first.
    if (m.allTicked()) Guarded(m_keys.action, [&] { m.fetchAll(); });
    // Row 0 is no data row: with Rows() at 4 the maximum is 3, which the position reaches on the
    // last row. The maximum is set after fetchAll, when the row count is final.
    if (g.gWait) {
        g.gWait->setMax(m.Rows() - 1);
        g.gWait->setPosition(0);
    }
    // While this is set unload refuses, so a close request that arrives between rows cannot delete
    // the window under the loop.
    m_busy = true;
    // A fresh list for each batch replaces the failures of the previous one.
    m_failures = std::make_unique<frmNoImport>(this);
    m_failures->iType = cancel ? 2 : 1;
    for (int row = 1; row < m.Rows(); ++row) {
        // A row that answers false has still been worked, so it is reported and counted in the
        // progress before the loop ends.
        const bool goOn = work(row);
        if (onBatchRow) onBatchRow(row);
        if (g.gWait) g.gWait->setPosition(row);
        if (!goOn) break;
    }
    // Rows the batch took out of the condition leave the list (audited ones
    // a list of unaudited documents, and the other way round) and no
    // longer push the next window.
    const std::optional<ListCondition> condition = ListCondition::fromXml(XmlCondition);
    // A missing element or an unreadable condition counts as not set, in which case no row is
    // removed on its account.
    const auto flagOn = [&condition](const char* name) {
        const auto e = condition ? condition->element(QLatin1String(name)) : std::nullopt;
        return e && e->value.trimmed() == QLatin1String("1");
    };
    // With bNoChecked 1 and bChecked 0 only unaudited rows belong in the list, so audited ones
    // leave. With both at 1, or neither, both values are false and all rows stay.
    const bool onlyUnaudited = flagOn("bNoChecked") && !flagOn("bChecked");
    const bool onlyAudited = flagOn("bChecked") && !flagOn("bNoChecked");
    if (rowsLeaveByAuditState && (onlyUnaudited || onlyAudited))
        for (int row = m.Rows() - 1; row >= 1; --row) {
            // The walk goes from the bottom up because removing a row shifts those below it: after
            // row 5 goes, row 4 is still row 4. The checker name written by signTicked decides the
            // state, so failed rows stay.
            const bool audited = !m.text(row, QStringLiteral("cCheckMan")).trimmed().isEmpty();
            if (onlyUnaudited ? audited : !audited) m.removeDataRow(row);
        }
    Guarded(m_keys.action, [&] { m.recount(); });
    m_busy = false;
    CloseWait();
}

// Needs the list that runBatch creates, so call it from a row's work or later. The entry reads
// type name, number and reason, separated by tabs.
void ListWindow::addFailure(bool cancel, int row, const QString& reason)
{
    m_failures->iType = cancel ? 2 : 1;
    m_failures->ZORVGrid1().addItem(failureHead(row) + QLatin1Char('\t') + reason);
}

QString ListWindow::failureHead(int row) const
{
    const VouchListModel& m = m_grid->model();
    return m.text(row, QStringLiteral("cTypeName")) + QLatin1Char('\t') + m.text(row, QStringLiteral("cVouchID"));
}

// Sign reports success by its return value and the reason for a failure in message. Rows are
// handled one by one, so a failure does not stop those after it.
void ListWindow::signTicked(bool cancel, const std::function<bool(int row, QString& message)>& sign)
{
    // The claim's name joins the module and the side: for "AR" it is "AR050101" for an audit and
    // "AR050102" for a cancel.
    TaskClaim claim = TaskClaim::take(m_sysId + (cancel ? QStringLiteral("050102") : QStringLiteral("050101")));
    if (!claim.held()) return;
    VouchListModel& m = m_grid->model();
    const QString operatorName = globals().userName;
    int selected = 0;
    runBatch(cancel, [&](int row) {
        // Answering true here skips the row and lets the batch continue; false would end it.
        if (!m.isTicked(row)) return true;
        ++selected;
        QString message;
        // Stays false if sign breaks off inside Guarded, so such a row is listed as a failure,
        // possibly with an empty reason.
        bool ok = false;
        Guarded(m_keys.action, [&] { ok = sign(row, message); });
        // This cell is what runBatch reads afterwards to decide whether the row leaves the list.
        if (ok) m.setText(row, QStringLiteral("cCheckMan"), cancel ? QString() : operatorName);
        else addFailure(cancel, row, message);
        m.setTicked(row, false);
        return true;
    });
    // Released before the result window opens, so the claim is not held while the operator reads
    // the counts.
    claim.release();
    showBatchResult(cancel, selected);
}

// The selected count covers successes and failures alike. When it is above zero, m_failures must
// exist, which holds after runBatch.
void ListWindow::showBatchResult(bool cancel, int selected)
{
    if (selected == 0) {
        SysMsgBox(QStringLiteral("请选择单据。"), mb::Information);
        return;
    }
    frmRmtMsg counts(*m_failures, this);
    counts.iType = cancel ? 2 : 1;
    counts.g_iSelectedCount = selected;
    counts.Show();
}

// May be called directly and again through closeEvent: m_unloaded makes later calls return true
// without saving widths or calling unloaded() twice.
bool ListWindow::unload()
{
    if (m_busy) return false;
    if (m_unloaded) return true;
    KeepChangedWidths(*m_grid, m_colSet);
    m_windowClaim.release();
    unloaded();
    m_unloaded = true;
    return true;
}

void ListWindow::closeEvent(QCloseEvent* event)
{
    if (unload()) event->accept();
    else event->ignore();
}

// The unique_ptr owns the window until the query has succeeded, so a failed one is destroyed on
// return. After release() the window lives on its own and WA_DeleteOnClose frees it when it
// closes.
int OpenListWindow(const WindowRequest& request, const std::function<std::unique_ptr<ListWindow>(QWidget* owner)>& make)
{
    QWidget* owner = nullptr;
    if (!CardOwner(request, owner)) return 0;
    std::unique_ptr<ListWindow> w = make(owner);
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    w->XmlCondition = request.members.value(QStringLiteral("XmlCondition")).toString();
    w->windowClaim = request.claim;
    w->Start();
    if (!w->LoadVDate()) return 0;
    w.release();
    return 1;
}

}  // namespace arap
