/*
 * Lists the open documents that match the condition and lets the operator set a discount and an
 * amount to pay on each. FillVouch reads the rows into m_items and binds a grid whose hidden iItem
 * column holds each row's index there, so amounts find their item after any sort. Typed cells pass
 * through checkCell, while ToggleRow and SelectAll fill whole rows; these paths write to the item
 * and the grid together, let netRow adjust negative lines, and refresh the total. Sure sorts by
 * vendor and opens the payment window over the chosen items.
 */
#include "verification/windows/frmSelectPay.h"

#include "platform/db/RecordSet.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "platform/ui/VouchList.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/GridSheet.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/RecordLocks.h"
#include "shell/windows/Forms.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ListBatch.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/frmMain.h"
#include "verification/windows/frmFilter.h"
#include "verification/windows/frmPayBill.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

constexpr qint64 kHelpId = 35011001;
// Index of the row's entry in m_items, counted from 0; it is the only link between a grid row and
// its amounts.
const QString kItem = QStringLiteral("iItem");
const QString kDiscount = QStringLiteral("iDisAmount_f");
const QString kPay = QStringLiteral("iPay_f");

struct Column {
    const char* field;
    const char* caption;
    int width;
    int align;  // 0 left, 1 right
};
// Widths that keep 付款金额 in sight on a 1280 x 800 screen and show a
// type, department or person ("01  专用发票") whole; the digest gives way.
const Column kColumns[] = {
    {"cDw", "供应商", 1500, 0},       {"cType", "单据类型", 1200, 0},   {"cVouchID", "单据编号", 1000, 0},
    {"cInv", "产品", 2000, 0},        {"cSortKey", "", 0, 0},           {"cDept", "部门", 1100, 0},
    {"cPsn", "业务员", 1000, 0},      {"cDigest", "摘要", 1000, 0},     {"dVouchDate", "单据日期", 1150, 0},
    {"cAccountPDate", "到期日", 1150, 0}, {"cLineKey", "", 0, 0},       {"iAmount_f", "金额", 1250, 1},
    {"iRAmount_f", "余额", 1250, 1},  {"iAgio_f", "可享受折扣", 1100, 1}, {"iDisAmount_f", "折扣", 1000, 1},
    {"iPay_f", "付款金额", 1300, 1},
};
// Must equal the number of entries in kColumns, since the loops index by it. The positions matter
// too: FillVouch lists its values in this order, and SortBy, isAmountColumn and the show calls use
// fixed column numbers.
constexpr int kColumnCount = 16;

const ToolBarButton kButtons[] = {{"Print", "打印"}, {"Preview", "预览"}, {"Output", "输出"}, {"", ""},
                                  {"All", "全选"},   {"None", "全消"},    {"", ""},          {"Query", "查询"},
                                  {"Refresh", "刷新"}, {"", ""},          {"Sure", "确认"},  {"", ""},
                                  {"Help", "帮助"},  {"Quit", "退出"}};

QString codeName(const QString& code, const QString& name)
{
    // "01" and a name give the code, two spaces and the name; without a code the name is dropped
    // as well.
    return code.isEmpty() ? QString() : code + QStringLiteral("  ") + name;
}

// Zero is shown as an empty cell, and ToggleRow relies on that: two empty cells mean that the row
// is not selected.
QString amountText(Money m) { return m.isZero() ? QString() : m.toGroupedString(2); }

// 金额, 余额, 可享受折扣, 折扣, 付款金额.
bool isAmountColumn(int col) { return col >= 11 && col < kColumnCount; }

// A typed or shown amount: group separators ignored, empty as 0; none when
// it is no number.
std::optional<Money> readAmount(const QString& text)
{
    // "1,234.50" reads as 1234.50. Commas are dropped wherever they stand, so their grouping is
    // not checked.
    QString t = text.trimmed();
    t.remove(u',');
    if (t.isEmpty()) return Money();
    return Money::parse(t);
}

// SortBy parses this same format back, so the two must change together. An invalid date gives an
// empty cell.
QString shownDate(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

}  // namespace

QString frmSelectPay::field(int col)
{
    return col >= 0 && col < kColumnCount ? QString::fromLatin1(kColumns[col].field) : QString();
}

frmSelectPay::frmSelectPay(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSelectPay"));
    setWindowTitle(QStringLiteral("选择付款--单据"));
    setProperty("HelpContextID", kHelpId);
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
    // The grid does not exist yet, so this first call relies on the null checks in TBReDraw and
    // leaves the selection buttons and "Sure" disabled.
    TBReDraw();

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("picHead"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(0xE5, 0xE5, 0xE5));  // 15066597
    panel->setPalette(pal);
    auto* head = new QHBoxLayout(panel);
    lblTitle = new QLabel(QStringLiteral("选择付款列表"), panel);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont font = lblTitle->font();
    font.setPointSize(font.pointSize() + 6);
    font.setBold(true);
    lblTitle->setFont(font);
    auto* lblSum = new QLabel(QStringLiteral("付款总计"), panel);
    lblSum->setObjectName(QStringLiteral("lblSum"));
    txtSum = new QLineEdit(panel);
    txtSum->setObjectName(QStringLiteral("txtSum"));
    txtSum->setReadOnly(true);
    txtSum->setAlignment(Qt::AlignRight);
    txtSum->setMaximumWidth(160);
    head->addWidget(lblSum);
    head->addWidget(txtSum);
    head->addStretch(1);
    head->addWidget(lblTitle);
    head->addStretch(2);

    sGrid = new VouchList(this);
    sGrid->setObjectName(QStringLiteral("sGrid"));
    QList<ColItem> layout;
    for (int c = 0; c < kColumnCount; ++c) {
        ColItem item;
        item.FieldName = QLatin1String(kColumns[c].field);
        item.Caption = QString::fromUtf8(kColumns[c].caption);
        item.Width = kColumns[c].width;
        item.Visible = kColumns[c].width > 0;
        item.Align = kColumns[c].align;
        item.Sum = isAmountColumn(c);
        item.Pos = c + 1;
        layout << item;
    }
    // The tick column goes in front and iItem at the end, so the grid has 18 columns and its own
    // numbers are one higher than those of kColumns. That is why cells are addressed by field name
    // rather than by number.
    ColItem tick;
    tick.FieldName = VouchListModel::kSelCol;
    tick.Visible = false;
    tick.Width = 0;
    layout.prepend(tick);
    ColItem hidden;
    hidden.FieldName = kItem;
    hidden.Visible = false;
    hidden.Width = 0;
    layout << hidden;
    sGrid->setColumns(layout);
    // The vendor (behind the hidden tick column) stays in view.
    sGrid->setFixedCols(2);
    VouchListModel& m = sGrid->model();
    // The amounts are amounts: shown "#,##0.00", read back exactly and
    // summed in the totals row.
    QStringList amounts;
    for (int c = 0; c < kColumnCount; ++c)
        if (isAmountColumn(c)) {
            amounts << field(c);
            m.setColFormat(field(c), QStringLiteral("#,##0.00"));
        }
    m.setMoneyFields(amounts);
    // Only the discount and the payment get an editor; FillVouch later withdraws the one for the
    // discount when discounts are switched off.
    m.setColumnEditor(kDiscount, VouchListModel::ColumnEditor::number(2));
    m.setColumnEditor(kPay, VouchListModel::ColumnEditor::number(2));
    m.setEditMode(true);
    m.setCellCheck([this](int row, const QString& f, QString& text) { return checkCell(row, f, text); });
    SetGridStyle(sGrid);
    // Activating a discount or payment cell is left to editing; on any other cell it selects or
    // deselects the row.
    connect(sGrid, &VouchList::cellActivated, this, [this](int row, const QString& f) {
        if (f.compare(kDiscount, Qt::CaseInsensitive) != 0 && f.compare(kPay, Qt::CaseInsensitive) != 0) ToggleRow(row);
    });
    // The grid reports a field name and SortBy wants a kColumns number. The tick column and iItem
    // have no entry there, so they never start a sort.
    connect(sGrid, &VouchList::headerClicked, this, [this](const QString& f) {
        for (int c = 0; c < kColumnCount; ++c)
            if (field(c).compare(f, Qt::CaseInsensitive) == 0) SortBy(c);
    });

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->addWidget(Toolbar1);
    layoutBox->addWidget(panel);
    layoutBox->addWidget(sGrid, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    CTBCtrl1->Redraw();
    setWindowIcon(ModuleIcon(QStringLiteral("AP")));
}

frmSelectPay::~frmSelectPay() = default;

clsSelectPay& frmSelectPay::MyCond()
{
    // Created on first use and dropped by closeEvent. Code that must not create a condition tests
    // m_cond or hasCondition instead.
    if (!m_cond) m_cond = std::make_unique<clsSelectPay>(CurrentSession());
    return *m_cond;
}

void frmSelectPay::TBReDraw()
{
    for (QAction* a : m_buttons) a->setToolTip(a->text());
    if (QAction* p = button(QStringLiteral("Preview"))) p->setToolTip(QStringLiteral("打印预览"));
    // Rows counts the header row 0, so more than 1 means at least one document.
    const bool rows = sGrid && sGrid->model().Rows() > 1;
    if (QAction* a = button(QStringLiteral("All"))) a->setEnabled(rows);
    if (QAction* a = button(QStringLiteral("None"))) a->setEnabled(rows);
    // Needs a total above zero, so a selection whose negative lines cancel it out cannot be
    // confirmed from the tool bar.
    if (QAction* a = button(QStringLiteral("Sure"))) a->setEnabled(sGrid && Total() > Money());
}

// Also serves as "Refresh": amounts already entered are discarded, because every item is rebuilt
// with zero discount and payment. If the query fails, the list is rebound without rows instead of
// keeping the old ones.
void frmSelectPay::FillVouch()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<PayListRow> rows;
    const bool ok = Guarded(QStringLiteral("选择付款"), [&] { rows = SelectPayRows(CurrentSession(), MyCond()); });
    QApplication::restoreOverrideCursor();
    m_items.clear();
    const bool agio = OptionOn(QStringLiteral("DispCurAgio"));
    const bool line = ok && PaysByLine(CurrentSession());
    QStringList fields;
    for (int c = 0; c < kColumnCount; ++c) fields << field(c);
    fields << kItem;
    QList<QVariantList> data;
    for (PayListRow& r : rows) {
        // With discounts switched off the available amount is zeroed in the item itself, so
        // selecting the row later pays the full balance.
        if (!agio) r.available = Money();
        // The values follow kColumns, with iItem last. The size of m_items before the push_back
        // below is the index of this row, so the first row gets 0. The texts must be taken before
        // r is moved into the item.
        QVariantList v{codeName(r.cDwCode, r.cDwName),
                       codeName(r.cVouchType, r.cTypeName),
                       r.cVouchID,
                       codeName(r.cInvCode, r.cInvName),
                       QString(),
                       codeName(r.cDeptCode, r.cDepName),
                       codeName(r.cPerson, r.cPersonName),
                       r.cDigest,
                       shownDate(r.dVouchDate),
                       shownDate(r.cAccountPDate),
                       r.lineKey(),
                       r.iAmount_f.toVariant(),
                       r.iRAmount_f.toVariant(),
                       r.available.isZero() ? QVariant() : r.available.toVariant(),
                       QVariant(),
                       QVariant(),
                       QString::number(qulonglong(m_items.size()))};
        data << v;
        m_items.push_back(PayItem{std::move(r), Money(), Money()});
    }
    VouchListModel& m = sGrid->model();
    m.setAppendMode(false);
    m.bind(RecordSet(fields, data));
    // Takes a kColumns number and finds the grid column by field name, which allows for the tick
    // column in front.
    const auto show = [this](int col, bool on) {
        sGrid->view()->setColumnHidden(sGrid->model().columnOf(field(col)), !on);
        if (on) sGrid->setColWidth(field(col), kColumns[col].width);
    };
    // The product is shown only when payment goes by document line.
    show(3, line);
    show(13, agio);
    show(14, agio);
    m.setColumnEditor(kDiscount, agio ? VouchListModel::ColumnEditor::number(2) : VouchListModel::ColumnEditor{});
    refreshTotal();
    // A refresh of an open window only brings it to the front and keeps the size the user gave it.
    if (!isVisible()) {
        ShowModeless(this);
        showMaximized();
    }
    raise();
    activateWindow();
}

PayItem& frmSelectPay::itemOf(int row)
{
    // Pass data rows only: text that is no number converts to 0 and would silently yield the first
    // item. An index beyond the list makes at() throw.
    return m_items.at(size_t(sGrid->model().text(row, kItem).toInt()));
}

const PayItem& frmSelectPay::itemOf(int row) const
{
    return m_items.at(size_t(sGrid->model().text(row, kItem).toInt()));
}

int frmSelectPay::rowOfItem(size_t index) const
{
    const VouchListModel& m = sGrid->model();
    for (int r = 1; r < m.Rows(); ++r)
        if (m.text(r, kItem).toInt() == int(index)) return r;
    // Row 0 is the header, so 0 can stand for "not found", and netRow tests for it.
    return 0;
}

// Runs on a typed cell before it is accepted. False refuses the entry; true accepts it, with text
// rewritten to the display form. The item changes only after the checks have passed, so a refused
// entry leaves the amounts as they were.
bool frmSelectPay::checkCell(int row, const QString& f, QString& text)
{
    if (!sGrid->model().isDataRow(row)) return false;
    PayItem& item = itemOf(row);
    const Money balance = item.row.iRAmount_f;
    const std::optional<Money> typed = readAmount(text);
    if (!typed) return false;
    const Money value = *typed;
    VouchListModel& m = sGrid->model();
    if (f.compare(kDiscount, Qt::CaseInsensitive) == 0) {
        // Clearing the discount leaves the payment as it stands; the payment is not raised back to
        // the full balance.
        if (text.trimmed().isEmpty()) {
            item.discount = Money();
            text.clear();
            refreshTotal();
            return true;
        }
        if (value < Money()) {
            SysMsgBox(QStringLiteral("折扣不能为负数！"), 48);
            return false;
        }
        // The discount must leave something to pay: on a balance of 100.00, 99.99 passes and
        // 100.00 does not. A negative balance refuses every number here.
        if (value >= balance) {
            SysMsgBox(QStringLiteral("折扣必须小于余额！"), 48);
            return false;
        }
        item.discount = value;
        text = amountText(value);
        // A discount selects the row for the rest of the balance, replacing a payment typed
        // earlier: 100.00 with a discount of 5.00 sets the payment to 95.00. A typed 0 changes
        // only the discount.
        if (!value.isZero()) {
            item.pay = balance - value;
            m.setText(row, kPay, amountText(item.pay));
        }
    } else if (f.compare(kPay, Qt::CaseInsensitive) == 0) {
        // No payment means no discount either, so an empty or zero entry deselects the row.
        if (value.isZero()) {
            item.pay = Money();
            item.discount = Money();
            text.clear();
            m.setText(row, kDiscount, QString());
        } else {
            if (value < Money()) {
                SysMsgBox(QStringLiteral("付款金额不能为负数！"), 48);
                return false;
            }
            // The discount already granted lowers the limit: with a balance of 100.00 and a
            // discount of 5.00, 95.00 passes and 95.01 is refused. A smaller amount is a part
            // payment and keeps the discount.
            if (value > balance - item.discount) {
                SysMsgBox(QStringLiteral("付款金额不能大于单据余额！"), 48);
                return false;
            }
            item.pay = value;
            text = amountText(value);
        }
    } else {
        return true;
    }
    netRow(row);
    refreshTotal();
    return true;
}

// Lets NetDocument work on the items of the row's document, then copies the payments of its
// negative lines into the grid. Lines belong to one document when type and number both match.
// Without the copy the cells would differ from the items that Total adds up.
void frmSelectPay::netRow(int row)
{
    const size_t at = size_t(sGrid->model().text(row, kItem).toInt());
    NetDocument(m_items, at);
    const PayListRow& doc = m_items[at].row;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const PayItem& it = m_items[i];
        if (it.row.iRAmount_f >= Money() || it.row.cVouchType != doc.cVouchType || it.row.cVouchID != doc.cVouchID) continue;
        if (const int r = rowOfItem(i)) sGrid->model().setText(r, kPay, amountText(it.pay));
    }
}

void frmSelectPay::ToggleRow(int row)
{
    VouchListModel& m = sGrid->model();
    if (!m.isDataRow(row)) return;
    PayItem& item = itemOf(row);
    // Negative lines are not selected by hand; their amounts come from netRow.
    if (item.row.iRAmount_f < Money()) return;
    // A row with either amount filled counts as selected, so toggling a part payment clears it.
    // For a balance of 100.00 with 2.00 available, the first toggle gives a discount of 2.00 and a
    // payment of 98.00, the second empties both.
    const bool select = m.text(row, kDiscount).isEmpty() && m.text(row, kPay).isEmpty();
    item.discount = select ? item.row.available : Money();
    item.pay = select ? item.row.iRAmount_f - item.discount : Money();
    m.setText(row, kDiscount, amountText(item.discount));
    m.setText(row, kPay, amountText(item.pay));
    netRow(row);
    refreshTotal();
}

void frmSelectPay::SelectAll(bool on)
{
    VouchListModel& m = sGrid->model();
    for (int r = 1; r < m.Rows(); ++r) {
        PayItem& item = itemOf(r);
        if (item.row.iRAmount_f < Money()) continue;
        item.discount = on ? item.row.available : Money();
        item.pay = on ? item.row.iRAmount_f - item.discount : Money();
        m.setText(r, kDiscount, amountText(item.discount));
        m.setText(r, kPay, amountText(item.pay));
    }
    // A second pass, so that netting starts only when every positive line of a document has its
    // new amount.
    for (int r = 1; r < m.Rows(); ++r) netRow(r);
    refreshTotal();
}

Money frmSelectPay::Total() const
{
    Money sum;
    // Negative payments count too, so they lower the sum.
    for (const PayItem& i : m_items) sum += i.pay;
    return sum;
}

void frmSelectPay::refreshTotal()
{
    txtSum->setText(amountText(Total()));
    TBReDraw();
}

// Returns copies in the grid's present order, which is why Sure sorts first. Negative lines with a
// payment are included.
std::vector<PayItem> frmSelectPay::ChosenItems() const
{
    std::vector<PayItem> out;
    const VouchListModel& m = sGrid->model();
    for (int r = 1; r < m.Rows(); ++r) {
        const PayItem& i = itemOf(r);
        if (!i.pay.isZero()) out.push_back(i);
    }
    return out;
}

void frmSelectPay::SortBy(int col)
{
    VouchListModel& m = sGrid->model();
    const QString f = field(col);
    // Dates and amounts sort by number through the hidden cSortKey column; as text, "10.00" would
    // come before "9.00". A date becomes its days since 1 January of the year 100, an amount its
    // value with four decimals. Empty cells get an empty key, which also overwrites the one from
    // an earlier sort.
    if (col == 8 || col == 9 || (col >= 11 && col <= 15)) {
        // The sort key column holds the plain value.
        for (int r = 1; r < m.Rows(); ++r) {
            const QString shown = m.text(r, f);
            QString key;
            if (!shown.isEmpty())
                key = col <= 9 ? QString::number(QDate(100, 1, 1).daysTo(QDate::fromString(shown, QStringLiteral("yyyy-MM-dd"))))
                               : Money::fromVariant(m.value(r, f)).toString(4);
            m.setText(r, QStringLiteral("cSortKey"), key);
        }
        m.sortRows(QStringLiteral("cSortKey"), VouchListModel::SortAs::Number);
    } else if (col != 4 && col != 10) {
        m.sortRows(f, VouchListModel::SortAs::Text);
    }
    if (m.Rows() > 1) sGrid->setCurrentCell(1, f);
}

void frmSelectPay::ShowFilter()
{
    frmFilter dialog(this);
    dialog.Start();
    ShowModal(&dialog);
}

void frmSelectPay::Sure()
{
    // Closes an open cell editor first, so that an amount still being typed is in the total. If
    // the entry is refused, the focus goes back to the grid and no payment window opens.
    if (!sGrid->endEdit()) {
        sGrid->setFocus();
        return;
    }
    if (Total().isZero()) {
        SysMsgBox(QStringLiteral("付款金额大于零时才能付款！"), 48);
        return;
    }
    // Brings the rows of each vendor together before the payment window takes its items from the
    // list.
    sGrid->model().sortRows(QStringLiteral("cDw"), VouchListModel::SortAs::Text);
    frmPayBill pay(this);
    pay.Start();
    ShowModal(&pay);
}

// Prints, previews or exports for type 1, 2 or 3. The sheet is a copy of the grid by kColumns
// number, with the captions in row 0, so rows keep their present order and the tick and iItem
// columns stay out.
void frmSelectPay::PrnSet(int type)
{
    Globals& g = globals();
    g.gPrnCaption.Caption = lblTitle->text();
    g.gPrnCaption.ItemName2 = QStringLiteral("付款总计");
    g.gPrnCaption.ItemStr2 = txtSum->text();
    g.gPrnCaption.Exch = MyCond().cExchName;
    g.gPrnCaption.sDate = CheckDateText(CurrentSession().loginDate.toString(QStringLiteral("yyyy/MM/dd")), false);
    const VouchListModel& m = sGrid->model();
    GridSheet sheet;
    sheet.setTypeName(GridSheet::kSuperGrid);
    sheet.setRows(m.Rows());
    sheet.setCols(kColumnCount);
    for (int c = 0; c < kColumnCount; ++c) {
        sheet.setColWidth(c, sGrid->colWidth(field(c)));
        sheet.setText(0, c, QString::fromUtf8(kColumns[c].caption));
        for (int r = 1; r < m.Rows(); ++r) sheet.setText(r, c, m.displayText(r, field(c)));
    }
    int answer = 0;
    Guarded(QStringLiteral("打印"), [&] { PrintGridRt(this, sheet, 1, type, true, answer); });
}

void frmSelectPay::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("print")) PrnSet(1);
    else if (k == QLatin1String("preview")) PrnSet(2);
    else if (k == QLatin1String("output")) {
        // Export is skipped for a list without documents; printing and preview are not.
        if (sGrid->model().Rows() > 1) PrnSet(3);
    } else if (k == QLatin1String("all")) SelectAll(true);
    else if (k == QLatin1String("none")) SelectAll(false);
    else if (k == QLatin1String("query")) ShowFilter();
    else if (k == QLatin1String("refresh")) FillVouch();
    else if (k == QLatin1String("sure")) {
        Sure();
        TBReDraw();
    } else if (k == QLatin1String("help")) ShowHelp(this, kHelpId);
    else if (k == QLatin1String("quit")) close();
}

void frmSelectPay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(this, kHelpId);
        event->accept();
        return;
    }
    // Ctrl+K: the condition dialog (the tool bar has no "Filter").
    if (event->key() == Qt::Key_K && event->modifiers() == Qt::ControlModifier) {
        ShowFilter();
        event->accept();
        return;
    }
    // Keys that are not handled above are offered to the tool bar's buttons, and the rest go to
    // the base class.
    if (!PressListKey(event, m_buttons, [this](const QString& key) { ButtonClick(key); })) QWidget::keyPressEvent(event);
}

void frmSelectPay::closeEvent(QCloseEvent* event)
{
    // Releases everything once, even if the window is closed again. The vendor codes come from the
    // condition, so the locks must be given back before it is reset. m_cond is tested directly
    // because MyCond would create one just to close.
    if (!m_unloaded) {
        if (m_cond)
            for (const QString& code : m_cond->Vends()) UnlockDoc(kVendorLockType, code);
        m_cond.reset();
        m_claim.release();
        m_unloaded = true;
    }
    event->accept();
}

}  // namespace arap
