/*
 * Shows one page at a time of the sales or purchase orders that match a filter and hands the
 * chosen order number back through gPickedOrderNo. Filter fixes the list key, takes the condition
 * from the filter dialog and calls QueryPage, which also serves paging, refreshing and column
 * changes. The query object keeps a work table between pages, and QueryPage builds it only when
 * none exists. Steps that change the condition or the columns, or that want fresh data, must
 * therefore drop it first. Buttons and shortcut keys both end in ButtonClick, and closing or
 * destroying the window runs unload.
 */
#include "settlements/windows/frmVoucherList.h"

#include "platform/docsvc/VoucherListSaPu.h"
#include "platform/suite/Login.h"
#include "platform/modal/ExecModal.h"
#include "platform/ui/ColSetDialog.h"
#include "platform/ui/VouchList.h"
#include "shell/windows/RateText.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ListFilter.h"
#include "shell/windows/UserSettings.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace arap {

namespace {

struct ListButton {
    const char* key;
    const char* caption;
};

// The key is matched without regard to case by ButtonClick and by the button lookup, so its
// spelling here, "Pring" included, has to agree with both.
const ListButton kButtons[] = {
    {"Pring", "打印"},  {"Preview", "预览"},      {"export", "输出"}, {"filter", "过滤"},
    {"Locate", "定位"}, {"filtersetting", "滤设"}, {"colset", "栏目"}, {"SoToMo", "确定"},
    {"refresh", "刷新"}, {"help", "帮助"},         {"exit", "退出"},
};

const QString kPageSizeKey = QStringLiteral("pagesize/pagesize");
constexpr int kDefaultPageSize = 500;

bool purchaseKey(const QString& key) { return key.trimmed() == VoucherListSaPu::kPurchaseKey; }

// The column formats of each key; a field the list does not show is left
// alone. The quantity and price formats go as the purchase and sales lists
// have always shown them.
struct FieldFormats {
    QStringList fields;
    QString format;
};

// The same field can take a different format in the two lists: iSum and iUnitPrice show two
// decimals for the purchase key but follow gQuanFmt for the sales key. Keep a field in one group
// per key, since setFormats applies the groups in order and a later one would win.
QList<FieldFormats> formatsOf(const QString& key, const Globals& g)
{
    const bool po = purchaseKey(key);
    QStringList money{"iARMoney", "iNatDiscount", "iMoney", "iTax", "iNatMoney", "iNatTax", "iKPMoney", "iDiscount", "iFHMoney", "iNatSum"};
    if (po) money << "iSum" << "iBargain" << "iCost" << "iUnitPrice" << "iNatUnitPrice";
    else money << "fSalePrice";
    QStringList dates{"dDate", "dPreDate", "cDefine6", "cDefine4", "cCusDefine15", "cCusDefine16", "cInvDefine15", "cInvDefine16",
                      "cDefine36", "cDefine37"};
    if (po) dates << "dPODate" << "dArriveDate";
    QList<FieldFormats> out{
        {money, QStringLiteral("#,##0.00")},
        {po ? QStringList{"iQuotedPrice", "iInvLSCost", "iTaxUnitPrice"}
            : QStringList{"iUnitPrice", "fSaleCost", "iSum", "iNatUnitPrice", "iQuotedPrice", "iInvLSCost", "iTaxUnitPrice"},
         g.gQuanFmt},
        {{"fUnitQuantity", "iKPQuantity", "iKPNum", "iQuantity", "iFHQuantity", "ftotolput", "fwtcput"}, g.gPriceFmt},
        {{"iNum", "iFHNum"}, g.gBillPriceFmt},
        {{"kl", "kl2", "dkl1", "dkl2"}, g.gNumFmt},
        {{"headtaxrate", "itaxrate"}, g.gExchRateFmt},
        // Nothing sets the invoice rate's own format.
        {{"iinvexchrate"}, QString()},
        {{"iexchrate"}, ExchRateFormat()},
        {dates, QStringLiteral("yyyy-mm-dd")},
        {{"cDefine7", "cDefine16", "cDefine26", "cDefine27", "cinvdefine13", "cinvdefine14", "ccusdefine13", "ccusdefine14"},
         QStringLiteral("#,#0.000000")},
    };
    if (!po) out << FieldFormats{{"iCusCreLine"}, QStringLiteral("###.0000")};
    return out;
}

}  // namespace

frmVoucherList::frmVoucherList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmVoucherList"));
    setWindowTitle(QStringLiteral("单据列表"));
    setWindowState(windowState() | Qt::WindowMaximized);
    Toolbar = new QToolBar(this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    m_list = new VouchList(this);
    m_list->setObjectName(QStringLiteral("VouchList"));
    m_list->setPaged(true);
    m_list->setBeyondPage(VouchList::BeyondPage::First);
    m_list->model().setTickMode(VouchListModel::TickMode::One);
    m_list->model().setBlankZeros(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Toolbar);
    layout->addWidget(m_list, 1);
    buildToolbar();

    // Read before setPageInfo so the page bar starts with the user's saved size instead of the
    // member's initial 500.
    m_nPageSize = StoredPageSize();
    m_list->setPageInfo(m_page, m_pageCount, m_nPageSize);
    m_list->setPrintTail(BuildPrnTail());
    if (hasGlobals()) {
        const Globals& g = globals();
        if (g.gLogin && g.gLogin->systemDb()) oColset.Init(g.gLogin->systemDb(), g.userId);
    }
    // One ticked row: the row the user selects.
    connect(m_list, &VouchList::rowSelected, this, [this](int row) { m_list->model().setTicked(row, true); });
    connect(m_list, &VouchList::printFormatChanged, this,
            [this](const QString& format) { SavePrnFormat(printModuleId(), format); });
    // The size is stored before goToPage because QueryPage reads it back from the settings; the
    // other way round the page would still load with the old size.
    connect(m_list, &VouchList::pageRequested, this, [this](int page, int) {
        // "确定" keeps the typed page size; a refused text is not kept.
        StorePageSize(m_list->pageSizeBox()->text());
        goToPage(page);
    });
    connect(m_list, &VouchList::pageSizeEntered, this, [this](int size) {
        // An unchanged size keeps the current page. A new one returns to page 1 because page
        // numbers shift with the size: page 5 starts at row 2001 with 500 rows a page, but at row
        // 401 with 100. Nothing is queried here.
        if (size == StoredPageSize()) return;
        StorePageSize(QString::number(size));
        m_page = 1;
    });
}

frmVoucherList::~frmVoucherList()
{
    // Covers a window destroyed without being closed, such as one whose filter was cancelled;
    // after a normal close unload returns at once.
    unload();
}

void frmVoucherList::buildToolbar()
{
    for (const ListButton& b : kButtons) {
        const QString key = QLatin1String(b.key);
        QAction* a = Toolbar->addAction(QString::fromUtf8(b.caption));
        a->setObjectName(key);
        a->setToolTip(key == QStringLiteral("filtersetting") ? QStringLiteral("过滤设置") : a->text());
        connect(a, &QAction::triggered, this, [this, key] { ButtonClick(key); });
        // Stored in lower case because button() lowers the key it is asked for.
        m_buttons.insert(key.toLower(), a);
    }
}

// Print formats are kept per list key and user, so the sales and purchase lists do not overwrite
// each other's layout.
QString frmVoucherList::printModuleId() const
{
    return VouchKey + QStringLiteral("_Print_") + (hasGlobals() ? globals().userId : QString());
}

int frmVoucherList::StoredPageSize()
{
    bool ok = false;
    const qlonglong v = OpenUserSettings()->value(kPageSizeKey).toString().trimmed().toLongLong(&ok);
    // The upper bound keeps the cast to int within range; 2147483647 itself already falls back to
    // 500.
    return ok && v > 0 && v < 2147483647LL ? int(v) : kDefaultPageSize;
}

void frmVoucherList::StorePageSize(const QString& text)
{
    int size = 0;
    if (VouchList::validPageSize(text, &size)) OpenUserSettings()->setValue(kPageSizeKey, QString::number(size));
}

// With cInvalider ='所有已作废' the text is bracketed and lower-cased, the quoted word is removed, and
// the remaining "cinvalider =" becomes a null test, giving ( not cinvalider is null ).
// Lower-casing lets the column name match however it was written. An empty text stays empty,
// without brackets.
QString frmVoucherList::getWhereStrFromVostrel(const QString& strKey, const QString& text)
{
    Q_UNUSED(strKey);  // the "01" list's closer conditions never reach the picker
    if (text.isEmpty()) return QString();
    QString where = QLatin1Char('(') + text + QLatin1Char(')');
    if (where.contains(QStringLiteral("所有已作废"))) {
        where = where.toLower();
        where.remove(QStringLiteral("'所有已作废'"));
        where.replace(QStringLiteral("cinvalider ="), QStringLiteral(" not cinvalider is null "));
    }
    if (where.contains(QStringLiteral("所有未作废"))) {
        where = where.toLower();
        where.remove(QStringLiteral("'所有未作废'"));
        where.replace(QStringLiteral("cinvalider ="), QStringLiteral(" cinvalider is null "));
    }
    return where;
}

// Matches are literal: one space before the equals sign, none after it, and the exact case of the
// column name. ISNULL makes a null state count as 0, so istatus ='未审核' also finds rows whose state
// was never set. The cState forms are rewritten for the purchase key only.
QString frmVoucherList::RewriteStatus(const QString& key, const QString& where)
{
    QString w = where;
    if (w.contains(QStringLiteral("istatus ="))) {
        w.replace(QStringLiteral("istatus ='已审核'"), QStringLiteral(" ISNULL(istatus,0) =1"));
        w.replace(QStringLiteral("istatus ='未审核'"), QStringLiteral(" ISNULL(istatus,0) =0  "));
        w.replace(QStringLiteral("istatus ='全部'"), QStringLiteral(" ISNULL(istatus,0) <> -1 "));
    }
    if (purchaseKey(key)) {
        w.replace(QStringLiteral("cState ='已审核'"), QStringLiteral(" ISNULL(cState,0) =1"));
        w.replace(QStringLiteral("cState ='未审核'"), QStringLiteral(" ISNULL(cState,0) =0  "));
        w.replace(QStringLiteral("cState ='全部'"), QStringLiteral(" ISNULL(cState,0) <> -1 "));
    }
    return w;
}

// Any key other than the purchase key is treated as the sales key. The key, system id and help
// topic are set before the dialog opens because the dialog is built from them; a cancelled dialog
// leaves the condition and the work table as they were.
bool frmVoucherList::Filter(const QString& cKeys)
{
    VouchKey = cKeys.trimmed();
    if (purchaseKey(VouchKey)) {
        m_sSysID = QStringLiteral("PU");
    } else {
        VouchKey = VoucherListSaPu::kSalesKey;
        m_sSysID = QStringLiteral("SA");
    }
    setProperty("HelpContextID", purchaseKey(VouchKey) ? 12030100 : 10060102);
    setProperty("Tag", VouchKey);
    ListFilter filter(VouchKey, m_sSysID, false, this);
    if (ExecModal(filter) != QDialog::Accepted) return false;
    // Without this QueryPage would find the table still built and page through the rows of the
    // previous condition.
    dropWorkTable();
    m_condition = filter.Condition().toXml();
    QueryPage(QString());
    return true;
}

void frmVoucherList::dropWorkTable()
{
    if (VchlstSaPu) VchlstSaPu->DropWorkTable();
}

bool frmVoucherList::QueryPage(const QString& mode)
{
    // Created on the first query, so the window itself can be constructed without a login; the
    // missing session is reported only here.
    if (!VchlstSaPu) {
        if (!HasCurrentSession()) {
            PlainMsgBox(QStringLiteral("没有登录。"), windowTitle(), mb::Exclamation);
            return false;
        }
        VchlstSaPu = std::make_unique<VoucherListSaPu>(CurrentSession());
    }
    m_nPageSize = StoredPageSize();
    if (m_page < 1) m_page = 1;
    // True on the first query and after each drop; turning pages in between reuses the existing
    // table.
    const bool build = !VchlstSaPu->isBuilt();
    const VoucherListSaPu::Page r = VchlstSaPu->QueryPage(VouchKey, m_condition, m_nPageSize, m_page, build);
    if (!r.ok) {
        PlainMsgBox(r.message, windowTitle(), mb::Exclamation);
        return false;
    }
    // The key's layout first, so the rows bind to its columns.
    const bool append = mode.trimmed().compare(QLatin1String("append"), Qt::CaseInsensitive) == 0;
    VoucherListSaPu::ListFormat(VouchKey, oColset);
    m_cols = oColset.Cols();
    VouchListModel& m = m_list->model();
    // Appended rows go under the columns already shown, so the columns are only replaced on a full
    // load.
    if (!append) m_list->setColumns(m_cols.items());
    LoadDecDigits();
    setFormats();
    m.setAppendMode(append);
    m.bind(r.rows);
    const QString title = purchaseKey(VouchKey) ? QStringLiteral("采购订单列表") : QStringLiteral("销售订单列表");
    m_list->setTitle(title);
    setWindowTitle(title);
    // Must follow bind, since the status words are worked out from the bound rows and written back
    // into them.
    if (purchaseKey(VouchKey)) ShowStatusTexts(r.rowCount);
    m_rowCount = r.rowCount;
    m_pageCount = std::max(1, r.pageCount);
    // When the result has shrunk, say page 7 was asked for and 3 pages remain, the page number
    // goes back to 1.
    m_page = m_pageCount < m_page ? 1 : r.page;
    m_list->setPageInfo(m_page, m_pageCount, m_nPageSize);
    return true;
}

// Runs after the columns are set, because columnOf decides which formats apply.
void frmVoucherList::setFormats()
{
    VouchListModel& m = m_list->model();
    m.setMoneyFields({QStringLiteral("iMoney"), QStringLiteral("iTax"), QStringLiteral("iSum")});
    for (const FieldFormats& f : formatsOf(VouchKey, globals()))
        for (const QString& field : f.fields)
            if (m.columnOf(field) >= 0) m.setColFormat(field, f.format);
}

void frmVoucherList::ShowStatusTexts(int rowCount)
{
    VouchListModel& m = m_list->model();
    // Row 0 is the heading, so the last data row is Rows() - 1. With a rowCount of 1200 and 501
    // rows in the model, the loop stops at 500.
    const int last = std::min(rowCount, m.Rows() - 1);
    for (int row = 1; row <= last; ++row) {
        const QString text = !m.text(row, QStringLiteral("ccloser")).trimmed().isEmpty()     ? QStringLiteral("已关闭")
                             : !m.text(row, QStringLiteral("cverifier")).trimmed().isEmpty() ? QStringLiteral("已审核")
                                                                                              : QStringLiteral("未审核");
        m.setText(row, QStringLiteral("cState"), text);
    }
}

void frmVoucherList::goToPage(int page)
{
    // Out-of-range requests are pulled to the nearest page: with 4 pages, 9 gives 4 and 0 gives 1.
    m_page = std::clamp(page, 1, std::max(1, m_pageCount));
    QueryPage(QString());
}

void frmVoucherList::ButtonClick(const QString& key)
{
    const QString k = key.trimmed().toUpper();
    if (k == QStringLiteral("PRING")) printList(false);
    else if (k == QStringLiteral("PREVIEW")) printList(true);
    else if (k == QStringLiteral("EXPORT")) {
        // Fewer than two rows means the heading alone.
        if (m_list->model().Rows() < 2) SysMsgBox(QStringLiteral("没有可以输出的数据"), mb::Critical);
        else m_list->output();
    } else if (k == QStringLiteral("FILTER")) Filter(VouchKey);
    else if (k == QStringLiteral("LOCATE")) m_list->toggleLocateBar();
    else if (k == QStringLiteral("FILTERSETTING")) filterSettings();
    else if (k == QStringLiteral("COLSET")) columnSettings();
    else if (k == QStringLiteral("SOTOMO")) Pick();
    else if (k == QStringLiteral("REFRESH")) refresh();
    else if (k == QStringLiteral("HELP")) ShowHelp(this, property("HelpContextID").toLongLong());
    else if (k == QStringLiteral("EXIT")) close();
}

void frmVoucherList::printList(bool preview)
{
    // Loaded before each print or preview under the id that printFormatChanged saves to, so the
    // last saved layout is used.
    m_list->setPrintFormat(LoadPrnFormat(printModuleId()));
    if (preview) m_list->preview();
    else m_list->print();
}

void frmVoucherList::filterSettings()
{
    ListFilter settings(VouchKey, m_sSysID, true, this);
    ExecModal(settings);
}

void frmVoucherList::columnSettings()
{
    // Dropped before the dialog opens, so even after a cancelled edit the next page request
    // rebuilds the table.
    dropWorkTable();
    VoucherListSaPu::ListFormat(VouchKey, oColset);
    if (ColSetDialog::Edit(oColset, this)) QueryPage(QString());
}

// A failed query returns false instead of leaving early, so the button and the cursor are restored
// either way. Override cursors stack, so each set needs its restore.
void frmVoucherList::refresh()
{
    QAction* b = button(QStringLiteral("refresh"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    b->setEnabled(false);
    dropWorkTable();
    QueryPage(QString());
    b->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

void frmVoucherList::Pick()
{
    const VouchListModel& m = m_list->model();
    const QString field = VoucherListSaPu::NumberField(VouchKey);
    // Starts empty and is assigned even if no row is ticked, which clears an earlier pick. close()
    // then leads to unload through closeEvent.
    QString picked;
    for (int row = 1; row < m.Rows(); ++row)
        if (m.isTicked(row)) picked = m.text(row, field);
    gPickedOrderNo = picked;
    close();
}

void frmVoucherList::unload()
{
    if (m_unloaded) return;
    // Set before the releases so that close followed by destruction frees the claim and the table
    // once.
    m_unloaded = true;
    TaskClaim::adopt(strTaskId).release();
    strTaskId.clear();
    // The work table goes with the window.
    dropWorkTable();
}

void frmVoucherList::closeEvent(QCloseEvent* event)
{
    unload();
    event->accept();
}

void frmVoucherList::keyPressEvent(QKeyEvent* event)
{
    const auto run = [this](const char* key) {
        // A shortcut obeys its button's enabled state, so a disabled button cannot be triggered
        // from the keyboard.
        const QAction* b = button(QLatin1String(key));
        if (b && b->isEnabled()) ButtonClick(QLatin1String(key));
    };
    // The keypad flag is masked out so that it does not spoil the exact modifier comparison.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F3 && mods == Qt::NoModifier) run("filter");
    else if (event->key() == Qt::Key_F3 && mods == Qt::ControlModifier) run("Locate");
    else if (event->key() == Qt::Key_P && mods == Qt::ControlModifier) run("Pring");
    else if (event->key() == Qt::Key_F4 && mods == Qt::ControlModifier) run("exit");
    else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void RegisterOrderPickerWindow(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmVoucherList"), [](const WindowRequest& r) {
        auto w = std::make_unique<frmVoucherList>(nullptr);
        // Handed over before Filter runs, so a cancelled filter, which returns 0 and destroys the
        // window, still releases the claim.
        w->strTaskId = r.claim;
        if (!w->Filter(r.members.value(QStringLiteral("VouchKey")).toString())) return 0;
        return ShowModal(w.get());
    });
}

}  // namespace arap
