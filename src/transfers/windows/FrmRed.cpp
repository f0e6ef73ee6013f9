/*
 * Offsets one partner's red documents against its blue ones: two grids list the open documents,
 * the iSettle column takes the amounts and a save posts both lists as one processing. Filter()
 * stores the conditions and applies the column layouts, then DoRefresh() locks the partner, loads
 * both grids and proposes the red balances in full. The blue amounts come from typing, a double
 * click or Allocate() and are bounded by the red total. SaveOffset() compares the two totals,
 * turns the filled rows into two document lists and hands them to clsHpdc. The partner and
 * conditions last locked are kept apart from the requested ones, so that a refused lock can go
 * back to them.
 */
#include "transfers/windows/FrmRed.h"

#include "platform/db/Error.h"
#include "platform/db/RecordSet.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ColSetDialog.h"
#include "platform/ui/ToolBarButtons.h"
#include "platform/ui/VouchList.h"
#include "posting/PostingQueries.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Lookups.h"
#include "shell/Vouchers.h"
#include "shell/WrittenReport.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "transfers/OpenVouchQuery.h"
#include "transfers/RedOffset.h"
#include "transfers/windows/FrmRedTJ.h"
#include "vouchers/VoucherKinds.h"

#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

const QString kSettle = QStringLiteral("iSettle");
const QString kBalance = QStringLiteral("iRAmount_f");
// cVouchType of contract lines. By line they are identified by a GUID instead of a numeric ID, and
// they carry no cInvCode into the posting.
const QString kContract = QStringLiteral("60");
const QString kMoneyFormat = QStringLiteral("#,##0.00");

const ToolBarButton kButtons[] = {{"fentan", "分摊"}, {"save", "保存"},    {"", ""},         {"filter", "过滤"},
                                  {"lm", "栏目"},     {"all", "全选"},     {"none", "全消"}, {"", ""},
                                  {"Refresh", "刷新"}, {"help", "帮助"},   {"quit", "退出"}};

// Shared by ApplyLayout(), which formats these columns, and LoadGrid(), which turns their values
// into Money. A money column missing here would be loaded as plain text.
const QStringList kMoneyColumns{QStringLiteral("iAmount_f"), QStringLiteral("iAmount"), kBalance,
                                QStringLiteral("iRAmount"), kSettle};
const QStringList kDateColumns{QStringLiteral("dVouchDate"), QStringLiteral("dExpireDate")};

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isAny(const QString& field, const QStringList& names)
{
    for (const QString& n : names)
        if (same(field, n)) return true;
    return false;
}

// Runs a step; an error is shown with its description (16) and stops it.
template <typename F>
bool described(F&& f)
{
    try {
        f();
        return true;
    } catch (const Error& e) {
        SysMsgBox(e.description(), mb::Critical);
    } catch (const std::exception& e) {
        SysMsgBox(QString::fromUtf8(e.what()), mb::Critical);
    }
    return false;
}

// Without a session or system settings the answer is false, which hides cInvCode and makes
// contract rows use their plain ID.
bool byLine() { return hasGlobals() && globals().gSysInfo && globals().gSysInfo->ApHXStyle() == kLevelByLine; }

int fieldOf(const RecordSet& rs, const QString& name) { return rs.fieldIndex(name); }

}  // namespace

// The lock's side is fixed here for the window's whole life; without globals it falls back to AR.
FrmRed::FrmRed(QWidget* parent) : QWidget(parent), m_lock(hasGlobals() ? globals().side() : Side::AR)
{
    setObjectName(kRedWindow);
    setWindowTitle(QStringLiteral("红票对冲"));
    const QString sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    setProperty("HelpContextID", ap() ? 35005003 : 34006003);
    setWindowIcon(ModuleIcon(sysId));

    TbrCancel = new QToolBar(this);
    TbrCancel->setObjectName(QStringLiteral("TbrCancel"));
    TbrCancel->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_buttons = AddToolBarButtons(TbrCancel, kButtons, [this](const QString& key) { ToolbarCommand(key); });
    auto* menu = new QMenu(this);
    for (const auto& [key, caption] : {std::pair{"redlm", "红票"}, std::pair{"bluelm", "蓝票"}}) {
        QAction* item = menu->addAction(QString::fromUtf8(caption));
        // The handler keeps its own copy of the key, as the loop variable no longer exists when
        // the menu entry is chosen.
        const QString k = QLatin1String(key);
        item->setObjectName(k);
        connect(item, &QAction::triggered, this, [this, k] { ToolbarCommand(k); });
    }
    button(QStringLiteral("lm"))->setMenu(menu);
    if (auto* tb = qobject_cast<QToolButton*>(TbrCancel->widgetForAction(button(QStringLiteral("lm")))))
        tb->setPopupMode(QToolButton::MenuButtonPopup);

    m_gridRed = new VouchList(this);
    m_gridRed->setObjectName(QStringLiteral("GridRed"));
    m_gridBlue = new VouchList(this);
    m_gridBlue->setObjectName(QStringLiteral("GridBlue"));
    for (VouchList* grid : {m_gridRed, m_gridBlue}) {
        const bool red = grid == m_gridRed;
        VouchListModel& m = grid->model();
        m.setEditMode(true);
        m.setBlankZeros(true);
        // Cells outside iSettle get false, so an edit there is not accepted. Inside iSettle the
        // check may also rewrite the text, to clear a zero or to group the digits.
        m.setCellCheck([this, red](int row, const QString& field, QString& text) {
            if (!same(field, kSettle)) return false;
            return red ? checkRed(row, text) : checkBlue(row, text);
        });
        // A double click fills or clears the row's amount, except in iSettle itself, where it is
        // left to the cell's editing.
        connect(grid, &VouchList::cellActivated, this, [this, red](int row, const QString& field) {
            if (same(field, kSettle)) return;
            if (red) DoubleClickRed(row);
            else DoubleClickBlue(row);
        });
    }
    // Red documents in red, blue ones in the list's own colour.
    m_gridRed->model().setRowForeground([](int) { return QVariant(QColor(255, 0, 0)); });

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("PicSeparate"));
    split->addWidget(m_gridRed);
    split->addWidget(m_gridBlue);
    split->setChildrenCollapsible(false);
    split->setHandleWidth(3);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 0, 2, 0);
    box->addWidget(TbrCancel);
    box->addWidget(split, 1);
    CTBCtrl1 = new BigButtonBar(TbrCancel, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    CTBCtrl1->Redraw();

    // Without a system database the layouts are not initialised; columns() and closeEvent()
    // therefore ask IsLoaded() before they touch one.
    if (hasGlobals() && globals().gLogin && globals().gLogin->systemDb()) {
        m_colRed.Init(globals().gLogin->systemDb(), globals().userId);
        m_colBlue.Init(globals().gLogin->systemDb(), globals().userId);
    }
}

// Deletes a conditions window that ToolbarCommand() created. One handed in through setConditions()
// is not deleted here; closeEvent() schedules that.
FrmRed::~FrmRed()
{
    if (m_ownConditions && m_conditions) delete m_conditions.data();
}

bool FrmRed::ap() const { return hasGlobals() && globals().side() == Side::AP; }

void FrmRed::setConditions(FrmRedTJ* conditions) { m_conditions = conditions; }

// Reads the conditions from the window's dynamic properties, which have to be set beforehand; a
// property that is not set yields a default ReferFilter.
void FrmRed::Filter()
{
    Filter(property("RedCondition").value<ReferFilter>(), property("BlueCondition").value<ReferFilter>());
}

void FrmRed::Filter(const ReferFilter& red, const ReferFilter& blue)
{
    // Stored before the lock is tried, since lockPartner() puts the shown conditions back into
    // these two when it is refused. On the first call no partner is held yet, so the lock is first
    // tried in DoRefresh(), after the layouts are applied.
    m_red = red;
    m_blue = blue;
    // Another partner is locked first: refused, the grids stay as they are.
    if (!m_lock.held().isEmpty() && !lockPartner()) return;
    const QString key = ap() ? QStringLiteral("Ap_Hpdc") : QStringLiteral("Ar_Hpdc");
    described([&] {
        m_colRed.Load(key);
        m_colBlue.Load(key);
        ApplyLayout(m_colRed, *m_gridRed, m_shownRed);
        ApplyLayout(m_colBlue, *m_gridBlue, m_shownBlue);
    });
    // Lets pending events run, so that the freshly laid out grids can be painted before the
    // queries start.
    QCoreApplication::processEvents();
    DoRefresh();
}

// Prepares a copy of the layout's columns and gives it to the grid; the layout itself stays
// unchanged, so hiding a column here does not end up in the stored settings. A column without
// width counts as hidden, and a hidden one gets width 0.
void FrmRed::ApplyLayout(ColSet& layout, VouchList& grid, QList<ColItem>& shown)
{
    QList<ColItem> items = layout.Cols().items();
    const bool hideLines = !byLine();
    for (ColItem& c : items) {
        if (same(c.FieldName, kSettle)) c.Sum = true;
        if (same(c.FieldName, QStringLiteral("cInvCode")) && hideLines) c.Visible = false;
        if (c.Width <= 0) c.Visible = false;
        if (!c.Visible) c.Width = 0;
    }
    // Kept without the tick column: LoadGrid() builds its field list from these items and
    // closeEvent() compares the grid's widths with them.
    shown = items;
    ColItem tick;
    tick.FieldName = VouchListModel::kSelCol;
    tick.Visible = false;
    tick.Width = 0;
    QList<ColItem> withTick = items;
    withTick.prepend(tick);
    grid.setColumns(withTick);
    // The layout's fixed columns (behind the tick column) stay in view.
    const int fixed = layout.FixedCols();
    // With 10 columns, 2 fixed ones become 3 because of the tick column in front. A count of 0, or
    // of 10, where nothing would be left to scroll, gives 0.
    grid.setFixedCols(fixed > 0 && fixed < items.size() ? fixed + 1 : 0);
    VouchListModel& m = grid.model();
    m.setMoneyFields(kMoneyColumns);
    for (const ColItem& c : items) {
        if (isAny(c.FieldName, kMoneyColumns)) m.setColFormat(c.FieldName, kMoneyFormat);
        else if (isAny(c.FieldName, kDateColumns)) m.setColFormat(c.FieldName, QStringLiteral("yyyy-mm-dd"));
    }
    m.setColumnEditor(kSettle, VouchListModel::ColumnEditor::number(2));
    SetGridStyle(&grid);
}

// True when the lock on cDwCode is granted. An error has already been shown by described(), so the
// message about another user appears just for a plain refusal.
bool FrmRed::lockPartner()
{
    const Session s = CurrentSession();
    bool granted = false;
    // The new partner is locked before the old one is let go: refused, the
    // window stays on the partner it holds, grids and amounts as they are.
    if (described([&] { granted = m_lock.take(s, cDwCode); }) && !granted) {
        QString name;
        if (s.pub) name = s.pub->CodeName(PubSvc::Archive::Unit, cDwCode, PubSvc::kCodeToShortName);
        SysMsgBox((name.isEmpty() ? cDwCode : name) + QStringLiteral("被其他用户锁定"), mb::Information);
    }
    if (granted) return true;
    // Goes back to the partner and conditions the grids show, so that a later save or refresh
    // works on what is visible. Before the first load there is nothing to go back to.
    if (!m_shownDw.isEmpty()) {
        cDwCode = m_shownDw;
        m_red = m_shownRedFilter;
        m_blue = m_shownBlueFilter;
    }
    return false;
}

// Reads both grids again under the partner's lock. Amounts entered before are not carried over:
// the red rows are proposed in full again, whatever had been cleared or reduced.
void FrmRed::DoRefresh()
{
    if (!lockPartner()) return;
    // Taken over after the lock is granted and not before, because lockPartner() returns to these
    // values on the next refusal.
    m_shownDw = cDwCode;
    m_shownRedFilter = m_red;
    m_shownBlueFilter = m_blue;
    loadRed();
    loadBlue();
    SelectAllRed();
}

// If the query fails, the error is shown and the grid keeps its rows; loadBlue() still runs
// afterwards. The sort order comes from the red layout.
void FrmRed::loadRed()
{
    RecordSet rs;
    if (!described([&] { rs = clsHpdc::getRedRst(CurrentSession(), m_red, m_colRed.OrderText()); })) return;
    described([&] { LoadGrid(*m_gridRed, m_shownRed, rs); });
}

void FrmRed::loadBlue()
{
    RecordSet rs;
    if (!described([&] { rs = clsHpdc::getBlueRst(CurrentSession(), m_blue, m_colBlue.OrderText()); })) return;
    described([&] { LoadGrid(*m_gridBlue, m_shownBlue, rs); });
}

// Rebuilds the record set's rows in the order of the shown columns and binds the result to the
// grid. Fields the record set lacks stay in the row as empty values, so the columns and values
// keep matching by position.
void FrmRed::LoadGrid(VouchList& grid, const QList<ColItem>& shown, const RecordSet& rs)
{
    const Session s = CurrentSession();
    const bool lines = byLine();
    QStringList fields;
    for (const ColItem& c : shown) fields << c.FieldName;
    const auto shownWithWidth = [&](const QString& f) {
        for (const ColItem& c : shown)
            if (same(c.FieldName, f)) return c.Visible && c.Width > 0;
        return false;
    };
    // Maker and checker are looked up per row, which costs a call for each document, so this is
    // done when a visible column needs one of them and the record set does not bring it.
    const bool makers = (fieldOf(rs, QStringLiteral("cOperator")) < 0 && shownWithWidth(QStringLiteral("cOperator"))) ||
                        (fieldOf(rs, QStringLiteral("cCheckMan")) < 0 && shownWithWidth(QStringLiteral("cCheckMan")));
    const int typeAt = fieldOf(rs, QStringLiteral("cVouchType"));
    const int numberAt = fieldOf(rs, QStringLiteral("cVouchID"));
    const int guidAt = fieldOf(rs, QStringLiteral("BalancesGUID"));
    // Positions are resolved once before the row loop; a negative one marks a field the record set
    // does not have.
    QList<int> at;
    for (const QString& f : fields) at << fieldOf(rs, f);
    QList<QVariantList> data;
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QVariantList& row = rs.rows().at(r);
        const QString type = typeAt >= 0 ? row.value(typeAt).toString() : QString();
        QString maker, checker;
        if (makers && typeAt >= 0 && numberAt >= 0) GetMakerChecker(s, type, row.value(numberAt).toString(), maker, checker);
        QVariantList v;
        for (int i = 0; i < fields.size(); ++i) {
            const QString& f = fields[i];
            // By line, the ID column of a contract row carries BalancesGUID. CollectSettle() reads
            // it back from the same column as the GUID, so the two conditions have to change
            // together.
            if (same(f, QStringLiteral("ID")) && lines && type == kContract && guidAt >= 0) {
                v << row.value(guidAt).toString();
            } else if (at[i] >= 0) {
                const QVariant value = row.value(at[i]);
                // A null amount stays null and is not turned into 0.
                if (isAny(f, kMoneyColumns)) v << (value.isNull() ? QVariant() : Money::fromVariant(value).toVariant());
                else if (isAny(f, kDateColumns)) v << value.toDate();
                else v << (value.isNull() ? QVariant() : QVariant(value.toString()));
            } else if (same(f, QStringLiteral("cOperator")) && makers) {
                v << maker;
            } else if (same(f, QStringLiteral("cCheckMan")) && makers) {
                v << checker;
            } else {
                v << QVariant();
            }
        }
        data << v;
    }
    VouchListModel& m = grid.model();
    m.setAppendMode(false);
    m.bind(RecordSet(fields, data));
}

// Picks the shown columns by comparing addresses: a grid other than the red one is treated as the
// blue one.
void FrmRed::LoadGrid(VouchList& grid, const RecordSet& rs)
{
    LoadGrid(grid, &grid == m_gridRed ? m_shownRed : m_shownBlue, rs);
}

Money FrmRed::settle(const VouchList& grid, int row) const { return Money::fromVariant(grid.model().value(row, kSettle)); }

Money FrmRed::balance(const VouchList& grid, int row) const { return Money::fromVariant(grid.model().value(row, kBalance)); }

Money FrmRed::total(const VouchList& grid) const { return grid.model().moneySum(kSettle); }

// Proposes each red row's whole balance, replacing what was entered. Data rows are counted from 1,
// so the loops over a grid start there and stop below Rows().
void FrmRed::SelectAllRed()
{
    VouchListModel& m = m_gridRed->model();
    for (int row = 1; row < m.Rows(); ++row) m.setText(row, kSettle, balance(*m_gridRed, row).toGroupedString(2));
}

void FrmRed::ClearRed()
{
    VouchListModel& m = m_gridRed->model();
    for (int row = 1; row < m.Rows(); ++row) m.setText(row, kSettle, QString());
}

namespace {

// A typed amount: none for a text that is no amount.
std::optional<Money> typed(const QString& text)
{
    QString t = text.trimmed();
    // Removes the thousands separators, so that text the grid itself wrote can be read again:
    // "1,234.50" becomes 1234.50. Empty text counts as zero, which the checks use to clear the
    // cell.
    t.remove(u',');
    if (t.isEmpty()) return Money();
    return Money::parse(t, QLocale::c());
}

}  // namespace

// Accepts an amount from 0 up to the row's balance and rewrites the text in grouped form. With a
// balance of 2,000.00, "1234.5" becomes "1,234.50", 2000 passes and 2000.01 is refused. Text that
// is no amount is refused without a message.
bool FrmRed::checkRed(int row, QString& text)
{
    if (!m_gridRed->model().isDataRow(row)) return false;
    const std::optional<Money> amount = typed(text);
    if (!amount) return false;
    // Zero is stored as an empty cell, the same state a second double click or "none" leaves
    // behind.
    if (amount->isZero()) {
        text.clear();
        return true;
    }
    if (*amount < Money()) {
        SysMsgBox(QStringLiteral("本次结算金额不能为负数，请重新输入。"), mb::Exclamation);
        return false;
    }
    if (*amount > balance(*m_gridRed, row)) {
        SysMsgBox(QStringLiteral("本次结算金额不能大于余额，请重新输入。"), mb::Exclamation);
        return false;
    }
    text = amount->toGroupedString(2);
    return true;
}

// Like checkRed(), with a second bound: the amount may not exceed what the other blue rows leave
// of the red total. With 500 on the red side and 300 on other blue rows, this row takes at most
// 200, even if its balance is 350.
bool FrmRed::checkBlue(int row, QString& text)
{
    if (!m_gridBlue->model().isDataRow(row)) return false;
    const std::optional<Money> amount = typed(text);
    if (!amount) return false;
    if (amount->isZero()) {
        text.clear();
        return true;
    }
    if (*amount < Money()) {
        SysMsgBox(QStringLiteral("本次结算金额不能为负数，请重新输入。"), mb::Exclamation);
        return false;
    }
    // Tested before the balance, so when both bounds are exceeded the message speaks of the red
    // amount falling short.
    if (*amount > RestForBlue(row)) {
        SysMsgBox(QStringLiteral("结算单金额不足，请重新输入。"), mb::Exclamation);
        return false;
    }
    if (*amount > balance(*m_gridBlue, row)) {
        SysMsgBox(QStringLiteral("本次结算金额不能大于单据余额，请重新输入。"), mb::Exclamation);
        return false;
    }
    text = amount->toGroupedString(2);
    return true;
}

// The red total less the blue amounts of the other rows. The row itself is left out so that
// changing its amount is not counted against the old one. The result is negative when red amounts
// were lowered after the blue ones had been entered.
Money FrmRed::RestForBlue(int row) const
{
    Money rest = total(*m_gridRed);
    const VouchListModel& m = m_gridBlue->model();
    for (int r = 1; r < m.Rows(); ++r)
        if (r != row) rest -= settle(*m_gridBlue, r);
    return rest;
}

// Toggles the row: an amount that is not zero, even a partial one, is cleared; otherwise the whole
// balance is filled in.
void FrmRed::DoubleClickRed(int row)
{
    VouchListModel& m = m_gridRed->model();
    if (!m.isDataRow(row)) return;
    if (!settle(*m_gridRed, row).isZero()) m.setText(row, kSettle, QString());
    else m.setText(row, kSettle, balance(*m_gridRed, row).toGroupedString(2));
}

// Toggles the row like the red side, but fills in no more than the red total still covers.
void FrmRed::DoubleClickBlue(int row)
{
    VouchListModel& m = m_gridBlue->model();
    if (!m.isDataRow(row)) return;
    if (!settle(*m_gridBlue, row).isZero()) {
        m.setText(row, kSettle, QString());
        return;
    }
    const Money rest = RestForBlue(row);
    const Money open = balance(*m_gridBlue, row);
    // Nothing left of the red total (or less than nothing), or a balance
    // below 0: nothing is filled.
    if (rest <= Money() || open < Money()) return;
    // With 200 left, a balance of 350 gets 200 and a balance of 150 gets 150, leaving 50 for other
    // rows.
    m.setText(row, kSettle, (open < rest ? open : rest).toGroupedString(2));
}

// Spreads the red total over the blue rows from top to bottom, so the grid's order decides who is
// served first. A red total of 500 over balances of 300, 400 and 100 gives 300, 200 and nothing.
// What exceeds all balances stays unallocated, and CheckOffset() then refuses the save.
void FrmRed::Allocate()
{
    // Open edits are ended first, because the totals are read from the model; an edit that cannot
    // be ended stops the allocation.
    if (!m_gridRed->endEdit() || !m_gridBlue->endEdit()) return;
    VouchListModel& m = m_gridBlue->model();
    // Earlier blue amounts are cleared first: the loop below stops once the red total is used up
    // and would leave old amounts in the rows after that.
    for (int row = 1; row < m.Rows(); ++row) m.setText(row, kSettle, QString());
    Money rest = total(*m_gridRed);
    for (int row = 1; row < m.Rows() && !rest.isZero(); ++row) {
        const Money open = balance(*m_gridBlue, row);
        const Money amount = open < rest ? open : rest;
        m.setText(row, kSettle, amount.toGroupedString(2));
        rest -= amount;
    }
}

// The blue total is tested first for being above 0; equality then means the red total is above 0
// too.
bool FrmRed::CheckOffset()
{
    const Money blue = total(*m_gridBlue);
    if (blue <= Money()) {
        SysMsgBox(QStringLiteral("尚未红冲任何单据,不能保存！"), mb::Critical);
        return false;
    }
    if (total(*m_gridRed) != blue) {
        SysMsgBox(QStringLiteral("红票本次对冲金额不等于蓝票本次对冲金额,不能保存！"), mb::Critical);
        return false;
    }
    return true;
}

// Fills the two lists of the request from the rows with an amount, skipping zero rows. False means
// an error was shown; the request may then be half filled and must not be posted.
bool FrmRed::CollectSettle(clsHpdc& h)
{
    return described([&] {
        const Session s = CurrentSession();
        const bool lines = byLine();
        h.iExchRate = iExchRate;
        h.dDate = dDate;
        for (VouchList* grid : {m_gridRed, m_gridBlue}) {
            const VouchListModel& m = grid->model();
            clsDJList& list = grid == m_gridRed ? h.CRedVouchs() : h.CBlueVouchs();
            for (int row = 1; row < m.Rows(); ++row) {
                const Money amount = settle(*grid, row);
                if (amount.isZero()) continue;
                auto d = std::make_shared<clsDJ>(s);
                d->cDwCode = m.text(row, QStringLiteral("cDwCode"));
                d->cVouchType = m.text(row, QStringLiteral("cVouchType"));
                d->cVouchID = m.text(row, QStringLiteral("cVouchID"));
                d->cExch_Name = m.text(row, QStringLiteral("cExch_Name"));
                d->iAmount_f = amount;
                // Each row is converted to local currency on its own, so the sum of the rows can
                // differ from the converted total; PlaceLocalRest() settles that difference below.
                d->iAmount = ToNatAmount(s, amount, d->cExch_Name, h.iExchRate, 2);
                const bool contract = d->cVouchType == kContract;
                if (!contract) d->cInvCode = m.text(row, QStringLiteral("cInvCode"));
                // The key has to match what LoadGrid() put into the ID column: a GUID for a
                // contract line by line, a number otherwise. Read as a number, a GUID would lose
                // the link to its line.
                if (contract && lines) d->GUID = m.text(row, QStringLiteral("ID"));
                else d->iInvID = m.text(row, QStringLiteral("ID")).toLongLong();
                list.Add(d);
            }
            // The side's local rounding goes to a line whose document can take it.
            PlaceLocalRest(s, list, total(*grid), cExchName, iExchRate);
        }
    });
}

// Posts the offset in a fixed order: end the edits, compare the totals, make sure the lock is
// held, collect, post, report, read again. The exits before posting leave the grids and their
// amounts as they are, so the user can correct and retry.
void FrmRed::SaveOffset()
{
    if (!m_gridRed->endEdit() || !m_gridBlue->endEdit()) return;
    if (!CheckOffset()) return;
    // Never posts for a partner the window does not hold.
    if (m_lock.held().isEmpty()) return;
    clsHpdc h;
    if (!CollectSettle(h)) return;
    const Session s = CurrentSession();
    QString err;
    const QString number = h.AP_JZ_HPDC(s, err, false);
    // An empty processing number means nothing was posted; the reason is in err.
    if (number.isEmpty()) {
        SysMsgBox(err, mb::Critical);
        return;
    }
    // What was offset is said; the voucher question, when the option asks
    // for it, closes the same box.
    const auto side = [](clsDJList& list) {
        QStringList docs;
        for (long i = 1; i <= list.count(); ++i) {
            const auto d = list.item(i);
            const QString doc = GetVouchTypeName(d->cVouchType, 0) + u' ' + d->cVouchID;
            // Several lines of one document are named once in the report.
            if (!docs.contains(doc)) docs << doc;
        }
        return docs.join(QStringLiteral("、"));
    };
    const QStringList lines{QStringLiteral("红票：") + side(h.CRedVouchs()), QStringLiteral("蓝票：") + side(h.CBlueVouchs())};
    // The amount is read from the grid here, before DoRefresh() loads new rows over it.
    const QString head = WrittenLine(QStringLiteral("红票对冲已保存：处理号"), number, QString(), total(*m_gridBlue));
    bool offer = false;
    // The offset is already posted at this point. If this query fails, offer stays false and the
    // result is still reported, without the voucher question.
    described([&] { offer = s.sysInfo && s.sysInfo->RedStrikeNeedZd() && IsPZNeeded(s, kRedOffsetCode, number); });
    if (!offer) {
        SysMsgBox(WrittenReport(head, lines), mb::Information);
    } else if (SysMsgBox(WrittenReport(head, lines, QStringLiteral("是否立即制单")), mb::YesNo | mb::Question) ==
               mb::IdYes) {
        described([&] { MakeProcPZ(kRedOffsetCode, number, QString()); });
    }
    // Runs whatever was answered about the voucher, so that the grids show the balances after the
    // offset.
    DoRefresh();
}

// Lets the user edit one grid's layout and applies it. Amounts entered in that grid are not kept
// when it is read again, while the other grid keeps its own.
void FrmRed::columns(bool red)
{
    ColSet& layout = red ? m_colRed : m_colBlue;
    if (!layout.IsLoaded() || !ColSetDialog::Edit(layout, this)) return;
    VouchList& grid = red ? *m_gridRed : *m_gridBlue;
    described([&] { ApplyLayout(layout, grid, red ? m_shownRed : m_shownBlue); });
    // Only that grid is read again, with the conditions shown; no lock is
    // taken and no amount proposed.
    RecordSet rs;
    const Session s = CurrentSession();
    if (!described([&] {
            rs = red ? clsHpdc::getRedRst(s, m_shownRedFilter, layout.OrderText())
                     : clsHpdc::getBlueRst(s, m_shownBlueFilter, layout.OrderText());
        }))
        return;
    described([&] { LoadGrid(grid, red ? m_shownRed : m_shownBlue, rs); });
}

void FrmRed::ToolbarCommand(const QString& key)
{
    // Keys are compared in lower case, since the button list spells one of them "Refresh".
    const QString k = key.toLower();
    if (k == QLatin1String("fentan")) {
        described([&] { Allocate(); });
    } else if (k == QLatin1String("save")) {
        SaveOffset();
    } else if (k == QLatin1String("filter")) {
        // Without a conditions window handed over by the opener, one is created on first use and
        // marked as owned, so that the destructor deletes it. Later uses show the same window
        // again.
        if (!m_conditions) {
            m_conditions = new FrmRedTJ;
            m_ownConditions = true;
            m_conditions->Start();
        }
        m_conditions->IsAuto = false;
        m_conditions->CancelMode = 0;
        // Confirmed, the conditions hand themselves to this window (Filter).
        ShowModal(m_conditions);
    } else if (k == QLatin1String("lm") || k == QLatin1String("redlm")) {
        columns(true);
    } else if (k == QLatin1String("bluelm")) {
        columns(false);
    } else if (k == QLatin1String("all")) {
        SelectAllRed();
    } else if (k == QLatin1String("none")) {
        ClearRed();
    } else if (k == QLatin1String("refresh")) {
        DoRefresh();
    } else if (k == QLatin1String("help")) {
        ShowHelp(this, property("HelpContextID").toLongLong());
    } else if (k == QLatin1String("quit")) {
        close();
    }
}

void FrmRed::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ToolbarCommand(QStringLiteral("help"));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Releases the partner's lock and offers to save changed column widths; the close is accepted
// whatever the answer.
void FrmRed::closeEvent(QCloseEvent* event)
{
    // A further close event passes straight through, so the lock is not released twice and the
    // question about the widths is not repeated.
    if (m_unloaded) {
        event->accept();
        return;
    }
    m_unloaded = true;
    // The claim of the conditions' confirmation goes with them.
    if (m_conditions) m_conditions->close();
    described([&] { m_lock.release(CurrentSession()); });
    bool changed = false;
    // Holds changed copies of the columns; they are written into the layouts after a yes, so a no
    // leaves the layouts untouched.
    QList<std::pair<ColSet*, QList<ColItem>>> taken;
    for (VouchList* grid : {m_gridRed, m_gridBlue}) {
        const bool red = grid == m_gridRed;
        ColSet& layout = red ? m_colRed : m_colBlue;
        if (!layout.IsLoaded()) continue;
        const QList<ColItem>& shown = red ? m_shownRed : m_shownBlue;
        if (!grid->widthsChanged(shown, 10)) continue;
        QList<ColItem> items = layout.Cols().items();
        for (ColItem& c : items) {
            // Hidden columns keep the width stored in the layout; the 0 that ApplyLayout() gives
            // them exists in its own copy.
            if (!c.Visible) continue;
            const int now = grid->colWidth(c.FieldName);
            // Small differences are ignored: a column of 120 is still unchanged at 130 and takes
            // the new width from 131. A width of 0, as ApplyLayout() sets for cInvCode when not by
            // line, is not written back.
            if (now > 0 && std::abs(now - c.Width) > 10) c.Width = now;
        }
        taken.append({&layout, items});
        changed = true;
    }
    if (changed && SysMsgBox(QStringLiteral("是否保存列宽？"), mb::YesNo | mb::Question) == mb::IdYes) {
        for (auto& [layout, items] : taken) {
            layout->Cols().setItems(items);
            // Each layout is saved in a step of its own, so an error with one does not keep the
            // other from being saved.
            described([&] { layout->SaveWidths(); });
        }
    }
    // Deletion is deferred to the event loop, so the conditions window is not destroyed in the
    // middle of this event. This applies to one handed in as well.
    if (m_conditions) m_conditions->deleteLater();
    event->accept();
}

// Registers how the window is opened from a request. The result is 0 when no owner can be
// determined and 1 once the window was shown, even if the partner's lock was then refused.
void RegisterFrmRed(WindowRegistry& registry)
{
    registry.add(kRedWindow, [](const WindowRequest& r) {
        QWidget* owner = nullptr;
        if (!CardOwner(r, owner)) return 0;
        auto* w = new FrmRed(owner);
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        const QVariantMap& m = r.members;
        // Partner, currency, rate and date have to be set before Filter(), which locks the partner
        // through cDwCode.
        w->cDwCode = m.value(QStringLiteral("cDwCode")).toString();
        w->cExchName = m.value(QStringLiteral("cExchName")).toString();
        w->iExchRate = m.value(QStringLiteral("iExchRate")).toDouble();
        w->dDate = m.value(QStringLiteral("dDate")).toDate();
        // If the request brings no FrmRedTJ object the cast gives null, and the filter button
        // creates its own conditions window later.
        w->setConditions(qobject_cast<FrmRedTJ*>(m.value(QStringLiteral("FrmRedTJ")).value<QObject*>()));
        ShowModeless(w);
        w->showMaximized();
        // Comes after the window is shown, so that its messages, such as a partner locked by
        // another user, appear over a visible window.
        w->Filter(m.value(QStringLiteral("RedCondition")).value<ReferFilter>(),
                  m.value(QStringLiteral("BlueCondition")).value<ReferFilter>());
        return 1;
    });
}

}  // namespace arap
