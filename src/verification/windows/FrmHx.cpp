/*
 * Drives manual write-off of one partner's settlement lines against his bills through two editable
 * grids. An opener sets the window's public members and filters; a refresh then locks the partner,
 * hands those settings to the sheet and loads the grids from it. Edits, activated cells and
 * toolbar commands go to the sheet, and the cells it reports as changed are copied back, so grid
 * and sheet must keep the same row order. InitHead has to run before a load, because loading
 * selects and fills by the column layouts. Closing gives back the claim and the partner's lock.
 */
#include "verification/windows/FrmHx.h"

#include "platform/db/Error.h"
#include "platform/db/RecordSet.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ColSetDialog.h"
#include "platform/ui/ToolBarButtons.h"
#include "platform/ui/VouchList.h"
#include "posting/PostingQueries.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/Machine.h"
#include "shell/MessageBox.h"
#include "shell/RecordLocks.h"
#include "shell/Vouchers.h"
#include "shell/WrittenReport.h"
#include "shell/windows/Forms.h"
#include "settlements/windows/HxLaunch.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/RateText.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/frmMain.h"
#include "verification/MidExch.h"
#include "verification/PaySelection.h"
#include "verification/WriteOffBatch.h"
#include "verification/windows/FrmHlset.h"
#include "verification/windows/FrmHxTJ.h"
#include "vouchers/VoucherKinds.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

const QString kSettle = QStringLiteral("iSettle");
const QString kMid = QStringLiteral("iSettleMid");
const QString kZk = QStringLiteral("iZk");
const QString kRate = QStringLiteral("iExchRate");
const QString kWriteOffCode = QStringLiteral("9P");

// Separators after "保存" and after "全消".
const ToolBarButton kButtons[] = {{"fentan", "分摊"}, {"save", "保存"},     {"", ""},         {"filter", "过滤"},
                           {"lm", "栏目"},     {"all", "全选"},      {"none", "全消"}, {"", ""},
                           {"Hl", "汇率"},     {"Refresh", "刷新"},  {"help", "帮助"}, {"quit", "退出"}};

// Amount columns: summed exactly, shown "#,##0.00".
const QStringList kMoneyColumns{QStringLiteral("iAmount_f"), QStringLiteral("iAmount"), QStringLiteral("iRAmount_f"),
                                QStringLiteral("iRAmount"),  kSettle,  kZk, kMid, QStringLiteral("iCanZk")};
// Columns shown with the quantity format and the bill-price format.
const QStringList kQuantityColumns{QStringLiteral("iPBVQuantity"), QStringLiteral("cDefine7"), QStringLiteral("cDefine16"),
                                   QStringLiteral("cDefine26"),    QStringLiteral("cDefine27"), QStringLiteral("cInvDefine13"),
                                   QStringLiteral("cInvDefine14")};
const QStringList kPriceColumns{QStringLiteral("iOriCost"), QStringLiteral("iCost")};
// What the sheet reads of a settlement line, selected whatever the layout shows.
const QStringList kSettleNeeds{QStringLiteral("cVouchType"), QStringLiteral("cVouchID"), QStringLiteral("ID"),
                               QStringLiteral("cDwCode"),    QStringLiteral("dVouchDate"), QStringLiteral("cExch_Name"),
                               QStringLiteral("iExchRate"),  QStringLiteral("iType"),      QStringLiteral("bPrePay"),
                               QStringLiteral("iRAmount_f"), QStringLiteral("cDeptCode"),  QStringLiteral("cPerson"),
                               QStringLiteral("cDigest"),    QStringLiteral("cOrderNo")};

// Compares whole names without regard to case, so "isettle" matches kSettle, while "iCanZk" does
// not match kZk.
bool isAny(const QString& field, const QStringList& names)
{
    for (const QString& n : names)
        if (field.compare(n, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Locking and unlocking both take the type from here; the two must name the same one, or the
// unlock would not address the lock that was taken.
QString lockType() { return globals().side() == Side::AP ? kVendorLockType : QStringLiteral("90"); }

// Runs a step; an error is shown with its description (16).
template <typename F>
bool described(F&& f)
{
    // The exception ends here, so the caller learns only success or failure. Whatever the step
    // assigned before it threw stays assigned, and code after the call still runs unless it tests
    // the result.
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

// The row counts from 0, as in the sheet. Data rows of the grid start at 1, so a caller holding a
// grid row subtracts 1 first, while the row of an HxCell is passed as it is.
const HxRow& rowOf(const HxSheet& sheet, HxGridKind kind, int row)
{
    const HxGrid& g = kind == HxGridKind::Settle ? sheet.settle : sheet.bills;
    return g.rows.at(size_t(row));
}

}  // namespace

FrmHx::FrmHx(QWidget* parent) : QWidget(parent)
{
    Globals& g = globals();
    const bool ap = g.side() == Side::AP;
    setObjectName(QStringLiteral("FrmHx"));
    setWindowTitle(QStringLiteral("单据核销"));
    setProperty("HelpContextID", ap ? 99300007 : 99350007);
    setWindowIcon(ModuleIcon(g.sysId));

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
    for (QAction* a : m_buttons) a->setToolTip(a->text());
    auto* menu = new QMenu(this);
    for (const auto& [key, caption] : {std::pair{"jsdlm", "收付款单"}, std::pair{"djlm", "单据"}}) {
        QAction* item = menu->addAction(QString::fromUtf8(caption));
        const QString k = QLatin1String(key);
        item->setObjectName(k);
        connect(item, &QAction::triggered, this, [this, k] { ButtonClick(QStringLiteral("lm"), k); });
    }
    button(QStringLiteral("lm"))->setMenu(menu);
    // The button gets two parts: its face sends "lm", which opens the settlement columns, and its
    // arrow opens the menu to choose between both layouts.
    if (auto* tb = qobject_cast<QToolButton*>(Toolbar1->widgetForAction(button(QStringLiteral("lm")))))
        tb->setPopupMode(QToolButton::MenuButtonPopup);
    auto* spacer = new QWidget(Toolbar1);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Toolbar1->addWidget(spacer);
    CombDw = new QComboBox(Toolbar1);
    CombDw->setObjectName(QStringLiteral("CombDw"));
    CombDw->setMinimumContentsLength(18);
    QAction* comb = Toolbar1->addWidget(CombDw);
    comb->setObjectName(QStringLiteral("CombDwAction"));
    // A widget placed in a toolbar is shown and hidden through its action, not through the widget
    // itself. It stays hidden until applyMembers receives more than one partner.
    comb->setVisible(false);
    // The activated signal comes from a user's pick only. Setting the index in code, as
    // lockPartner and applyMembers do, therefore does not start another refresh.
    connect(CombDw, &QComboBox::activated, this, [this](int index) { PickPartner(index); });

    m_gridJsd = new VouchList(this);
    m_gridJsd->setObjectName(QStringLiteral("GridJsd"));
    m_gridVouch = new VouchList(this);
    m_gridVouch->setObjectName(QStringLiteral("GridVouch"));
    for (HxGridKind kind : {HxGridKind::Settle, HxGridKind::Bill}) {
        VouchList& grid = gridOf(kind);
        VouchListModel& m = grid.model();
        m.setEditMode(true);
        m.setBlankZeros(true);
        // Each grid passes its own kind along, so one checkCell serves both and still reaches the
        // right rows of the sheet.
        m.setCellCheck([this, kind](int row, const QString& f, QString& text) { return checkCell(kind, row, f, text); });
        SetGridStyle(&grid);
        connect(&grid, &VouchList::cellActivated, this, [this, kind](int row, const QString& f) { activate(kind, row, f); });
    }
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("PicSeparate"));
    split->addWidget(m_gridJsd);
    split->addWidget(m_gridVouch);
    split->setChildrenCollapsible(false);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(Toolbar1);
    box->addWidget(split, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    CTBCtrl1->Redraw();

    // Without a login database the layouts are given no source here. The column dialog and the
    // closing step test IsLoaded before they use a layout.
    if (g.gLogin && g.gLogin->systemDb()) {
        m_colJsd.Init(g.gLogin->systemDb(), g.userId);
        m_colVouch.Init(g.gLogin->systemDb(), g.userId);
    }
    LoadDecDigits();
}

FrmHx::~FrmHx() = default;

void FrmHx::adoptClaim(const QString& claim)
{
    // A reused window may still hold the claim of an earlier request. That one is released before
    // the new claim takes its place.
    if (m_claim.held()) m_claim.release();
    m_claim = TaskClaim::adopt(claim);
}

// The layouts are loaded before the grids are set up from them, and both must be done before any
// row is read: the settlement query, the sort orders and the displayed fields come from here.
void FrmHx::InitHead()
{
    const bool ap = globals().side() == Side::AP;
    m_colJsd.Load(ap ? QStringLiteral("Ap_Hxjsd") : QStringLiteral("Ar_Hxjsd"));
    m_colVouch.Load(ap ? QStringLiteral("Ap_BeHxeddj") : QStringLiteral("Ar_behxeddj"));
    SetupGrid(HxGridKind::Settle);
    SetupGrid(HxGridKind::Bill);
}

// Works on a copy of the layout, so the adjustments for display never reach the stored one. The
// copy is kept in m_shownJsd or m_shownVouch, which fills the grid later and serves as the measure
// for changed widths at closing.
void FrmHx::SetupGrid(HxGridKind kind)
{
    const Globals& g = globals();
    QList<ColItem> layout = layoutOf(kind).Cols().items();
    for (ColItem& c : layout) {
        // The middle amount shows only when the currencies differ, whatever the layout says. With
        // bSameHx false, a stored width of 0 becomes 1000 and a visible column of 800 keeps its
        // 800.
        if (same(c.FieldName, kMid)) {
            if (bSameHx) c.Width = 0;
            else if (c.Width == 0 || !c.Visible) c.Width = 1000;
            c.Visible = !bSameHx;
        }
        // From here on width 0 and hidden mean the same: a column without width is hidden, and a
        // hidden one loses its width.
        if (c.Width <= 0) c.Visible = false;
        if (!c.Visible) c.Width = 0;
    }
    (kind == HxGridKind::Settle ? m_shownJsd : m_shownVouch) = layout;
    // The tick column goes in front of the layout but stays invisible. It is not added to the kept
    // copy, so that copy holds only the layout's own columns.
    ColItem tick;
    tick.FieldName = VouchListModel::kSelCol;
    tick.Visible = false;
    tick.Width = 0;
    QList<ColItem> withTick = layout;
    withTick.prepend(tick);
    VouchList& grid = gridOf(kind);
    grid.setColumns(withTick);
    // The layout's fixed columns (behind the tick column) stay in view.
    const int fixed = layoutOf(kind).FixedCols();
    // The hidden tick column takes one place, hence the 1 added: 2 fixed columns out of 10 give 3.
    // With 0 fixed columns, or with all 10 fixed, nothing is held, as no column would be left to
    // scroll.
    grid.setFixedCols(fixed > 0 && fixed < layout.size() ? fixed + 1 : 0);
    VouchListModel& m = grid.model();
    m.setMoneyFields(kMoneyColumns);
    for (const ColItem& c : layout) {
        if (isAny(c.FieldName, kMoneyColumns)) m.setColFormat(c.FieldName, QStringLiteral("#,##0.00"));
        else if (isAny(c.FieldName, kQuantityColumns)) m.setColFormat(c.FieldName, g.gQuanFmt);
        else if (isAny(c.FieldName, kPriceColumns)) m.setColFormat(c.FieldName, g.gBillPriceFmt);
        else if (c.FieldName == kRate) m.setColFormat(kRate, ExchRateFormat());
    }
    m.setColumnEditor(kSettle, VouchListModel::ColumnEditor::number(2));
    m.setColumnEditor(kMid, VouchListModel::ColumnEditor::number(2));
    // The rate can be typed only on the settlement side, with 8 decimals, and the iZk amount only
    // on the bill side, with 2. FillHxGrid then locks single cells within these columns.
    if (kind == HxGridKind::Settle) m.setColumnEditor(kRate, VouchListModel::ColumnEditor::number(8));
    else m.setColumnEditor(kZk, VouchListModel::ColumnEditor::number(2));
}

// Only stores the filter; nothing is read until a refresh. A number other than 1 or 2 changes
// nothing.
void FrmHx::SetFilter(int which, const ReferFilter& filter)
{
    if (which == 1) m_filter1 = filter;
    else if (which == 2) m_filter2 = filter;
}

void FrmHx::Filter(const ReferFilter& settleFilter, const ReferFilter& billFilter)
{
    // The grids are set up anew first, since bSameHx may have changed and decides whether the
    // middle column shows. Handling pending events then lets the window repaint before the queries
    // run.
    InitHead();
    QCoreApplication::processEvents();
    m_filter1 = settleFilter;
    m_filter2 = billFilter;
    // When the rates cannot be loaded the new filters stay in place but no rows are read. initMid
    // has already told the user why.
    if (CancelMode == 0 && !bSameHx && !initMid()) return;
    DoRefresh();
}

void FrmHx::DoRefresh() { refresh(Both); }
void FrmHx::DoRefresh1() { refresh(SettleOnly); }
void FrmHx::DoRefresh2() { refresh(BillsOnly); }

bool FrmHx::lockPartner()
{
    // The new partner is locked before the old one is let go: a refusal
    // leaves the window on the partner it holds.
    if (!m_locked.isEmpty() && m_locked == cDwCode) return true;
    const Session s = CurrentSession();
    bool granted = false;
    // If LockDoc throws, granted is still false, so an error is treated like a refusal and the old
    // partner is kept.
    described([&] { granted = LockDoc(lockType(), kSettleLockOperation, s.operatorName, GetMachineName(), cDwCode); });
    if (!granted) {
        const QString name = globals().side() == Side::AP ? GetVenName(cDwCode) : GetCusName(cDwCode);
        SysMsgBox((name.isEmpty() ? cDwCode : name) + QStringLiteral("被其他用户锁定"), mb::Information);
        // The code, both filters and the combo box go back to the partner still locked, so that a
        // later refresh does not query the refused one. With no earlier lock there is nothing to
        // go back to, and cDwCode keeps the refused code.
        if (!m_locked.isEmpty()) {
            cDwCode = m_locked;
            m_filter1.setValue(QStringLiteral("cDwCode"), m_locked);
            m_filter2.setValue(QStringLiteral("cDwCode"), m_locked);
            // The space after the code keeps a short code from matching a longer one: "01 " finds
            // "01 Name" but not "011 Name".
            const int at = CombDw->findText(m_locked + QLatin1Char(' '), Qt::MatchStartsWith);
            if (at >= 0) CombDw->setCurrentIndex(at);
        }
        return false;
    }
    if (!m_locked.isEmpty()) UnlockDoc(lockType(), m_locked);
    m_locked = cDwCode;
    return true;
}

// Three cases arise when the middle rates are needed but not loaded. Refreshing both grids stops
// with a message, refreshing the bills tries to load the rates first, and refreshing the
// settlement lines goes on without them, so a card's document can show before its rates are known.
void FrmHx::refresh(Which which)
{
    const bool viaMiddle = CancelMode == 0 && !bSameHx;
    if (viaMiddle && !m_mid) {
        if (which == Both) {
            SysMsgBox(kMidNotSet, mb::Information);
            return;
        }
        if (which == BillsOnly && !initMid()) return;
    }
    if (!lockPartner()) return;
    const Session s = CurrentSession();
    // The sheet works from its own copy of the window's settings, so they are handed over again
    // before each load. A change to a public member of the window has no effect on the sheet until
    // then.
    m_sheet.side = s.side;
    m_sheet.bSameHx = bSameHx;
    m_sheet.CancelMode = CancelMode;
    m_sheet.dHxDate = dHxDate;
    m_sheet.cRPFlag = cRPFlag;
    m_sheet.cDwCode = cDwCode;
    // Rates left from an earlier write-off through a middle currency are withheld when the current
    // one does not use them.
    m_sheet.mid = viaMiddle ? m_mid : nullptr;
    if (which != BillsOnly) loadGrid(HxGridKind::Settle);
    if (which != SettleOnly) loadGrid(HxGridKind::Bill);
    // The preset runs only after both grids were read. Its answer goes through show, which copies
    // the changed cells into the grids.
    if (which == Both) show(m_sheet.PresetSettle());
}

// A failed query is reported by described and the grid is then filled with whatever rows the sheet
// holds, so grid and sheet still agree.
void FrmHx::loadGrid(HxGridKind kind)
{
    const Session s = CurrentSession();
    cLsCancel service;
    service.cRPFlag = cRPFlag;
    if (kind == HxGridKind::Settle) {
        described([&] {
            m_sheet.lineLevel = PaysByLine(s);
            // Fields the sheet depends on are added to the query when the user's layout leaves
            // them out. The test for names already present keeps a column from being selected
            // twice.
            QStringList select = m_colJsd.SelectList().split(QStringLiteral(", "), Qt::SkipEmptyParts);
            for (const QString& need : kSettleNeeds)
                if (!isAny(need, select)) select << need;
            m_sheet.loadSettle(service.getCloseRst(s, select.join(QStringLiteral(", ")), m_filter1, m_colJsd.OrderText()));
        });
        FillHxGrid(HxGridKind::Settle);
    } else {
        described([&] {
            m_sheet.lineLevel = PaysByLine(s);
            m_sheet.loadBills(s, service.getCancelRst(s, m_filter2, m_colVouch.OrderText()));
            // Maker and checker only when a column shows them.
            bool shown = false;
            // Maker and checker cost one lookup for each bill, so the loop below is skipped unless
            // at least one of the two columns is visible with a width.
            for (const ColItem& c : m_shownVouch)
                if ((same(c.FieldName, QStringLiteral("cOperator")) || same(c.FieldName, QStringLiteral("cCheckMan"))) &&
                    c.Visible && c.Width > 0)
                    shown = true;
            // This leaves only the lambda; the grid is still filled afterwards.
            if (!shown) return;
            for (HxRow& r : m_sheet.bills.rows) {
                QString maker, checker;
                GetMakerChecker(s, r.cell(QStringLiteral("cVouchType")), r.cell(QStringLiteral("cVouchID")), maker, checker);
                r.setCell(QStringLiteral("cOperator"), maker);
                r.setCell(QStringLiteral("cCheckMan"), checker);
            }
        });
        FillHxGrid(HxGridKind::Bill);
    }
}

// Rebuilds the grid from the sheet, in the order of the displayed fields. The sheet stays the
// source of the values, and the grid holds a copy for display and input.
void FrmHx::FillHxGrid(HxGridKind kind)
{
    const QList<ColItem>& layout = kind == HxGridKind::Settle ? m_shownJsd : m_shownVouch;
    const HxGrid& sheetGrid = kind == HxGridKind::Settle ? m_sheet.settle : m_sheet.bills;
    QStringList fields;
    for (const ColItem& c : layout) fields << c.FieldName;
    QList<QVariantList> data;
    for (const HxRow& r : sheetGrid.rows) {
        QVariantList v;
        for (const QString& f : fields) {
            const QString text = r.cell(f);
            // Amounts are parsed with the C locale, independent of the user's regional settings.
            // An empty text stays a null value, and a text that cannot be parsed becomes a default
            // Money.
            if (isAny(f, kMoneyColumns)) v << (text.isEmpty() ? QVariant() : Money::parse(text, QLocale::c()).value_or(Money()).toVariant());
            else v << text;
        }
        data << v;
    }
    VouchList& grid = gridOf(kind);
    VouchListModel& m = grid.model();
    // Grid row n must stand for sheet row n - 1. A row appended in the grid would have no
    // counterpart in the sheet.
    m.setAppendMode(false);
    m.bind(RecordSet(fields, data));
    const QString local = CurrentSession().localCurrency;
    for (int row = 1; row < m.Rows(); ++row) {
        const HxRow& r = sheetGrid.rows[size_t(row - 1)];
        // Cells that take input: the rate of a foreign line, the middle
        // amounts only through the middle currency.
        const QString currency = r.cell(QStringLiteral("cExch_Name"));
        // A line without a currency, or in the local one, takes no typed rate.
        if (kind == HxGridKind::Settle) m.setCellLocked(row, kRate, currency.isEmpty() || currency == local);
        m.setCellLocked(row, kMid, bSameHx);
    }
}

void FrmHx::copyCells(const HxAnswer& answer)
{
    for (const HxCell& c : answer.changed) {
        if (c.row == HxSheet::kTotalsRow) continue;  // the grid sums its own
        VouchListModel& m = gridOf(c.grid).model();
        // The sheet may change a field that the user's layout does not contain; such a cell has no
        // place in the grid and is passed over.
        if (m.columnOf(c.column) < 0) continue;
        m.setText(c.row + 1, c.column, rowOf(m_sheet, c.grid, c.row).cell(c.column));
    }
}

// Cells are copied before the message and also for a refusal, so the grid shows the sheet's state
// while the message box is open. The text of an accepted answer is not shown.
bool FrmHx::show(const HxAnswer& answer)
{
    copyCells(answer);
    if (!answer.accepted && !answer.text.isEmpty()) SysMsgBox(answer.text, answer.flags);
    return answer.accepted;
}

// Called by the grid with the typed text before it is taken over. An entry in grid row 3 goes to
// sheet row 2, and a false result refuses it.
bool FrmHx::checkCell(HxGridKind kind, int row, const QString& field, QString& text)
{
    if (!gridOf(kind).model().isDataRow(row)) return false;
    const HxAnswer a = kind == HxGridKind::Settle ? m_sheet.editSettle(row - 1, field, text)
                                                  : m_sheet.editBill(row - 1, field, text);
    if (!show(a)) {
        // The sheet decides whether a refused text is emptied or left as typed.
        if (a.clearText) text.clear();
        return false;
    }
    // The accepted text is replaced by the sheet's own value, so that the cell shows what the
    // sheet stored rather than what was typed.
    text = rowOf(m_sheet, kind, row - 1).cell(field);
    return true;
}

void FrmHx::activate(HxGridKind kind, int row, const QString& field)
{
    // These columns are for typing, so activating one of their cells must not also switch the
    // row's selection.
    if (isAny(field, {kSettle, kZk, kMid, kRate})) return;
    if (!gridOf(kind).model().isDataRow(row)) return;
    show(kind == HxGridKind::Settle ? m_sheet.toggleSettle(row - 1) : m_sheet.toggleBill(row - 1));
}

void FrmHx::columns(HxGridKind kind)
{
    ColSet& layout = layoutOf(kind);
    if (!layout.IsLoaded() || !ColSetDialog::Edit(layout, this)) return;
    // The grid takes the new columns before the rows are read, because FillHxGrid goes by the copy
    // of the layout made here.
    SetupGrid(kind);
    // Only that grid is read again; the partner's lock stays as it is.
    loadGrid(kind);
}

void FrmHx::save()
{
    // A cell still being edited is finished first, so its amount passes checkCell and reaches the
    // sheet before the save. If either grid cannot end its edit, nothing is saved.
    if (!m_gridJsd->endEdit() || !m_gridVouch->endEdit()) return;
    const Session s = CurrentSession();
    HxSaved saved = m_sheet.SaveWriteOff(s);
    // The sheet may answer with a question instead of saving. Only a Yes repeats the call with
    // true, and the second result replaces the first, so a refusal at that point is still reported
    // below.
    if (saved.ask) {
        if (SysMsgBox(saved.text, saved.flags ? saved.flags : mb::YesNo | mb::Question) != mb::IdYes) return;
        saved = m_sheet.SaveWriteOff(s, true);
    }
    if (!saved.posted) {
        if (!saved.text.isEmpty()) SysMsgBox(saved.text, saved.flags ? saved.flags : mb::Critical);
        return;
    }
    reportSaved(s, *saved.batch);
    // Both grids are read again, since the saved write-off has changed the data they were loaded
    // from.
    DoRefresh();
}

void FrmHx::reportSaved(const Session& s, const cLsCancel& batch)
{
    QStringList lines;
    QStringList numbers;
    Money total;
    // Several closes can share one number. Three closes numbered A, A and B give three lines and a
    // total of all three amounts, but count as two numbers, and at most two vouchers are
    // requested.
    for (const auto& close : *batch.oCloses) {
        if (!close->cCancelNo.isEmpty() && !numbers.contains(close->cCancelNo)) numbers << close->cCancelNo;
        QStringList bills;
        // A close may have no bill list at all; its line then names the settlement document alone.
        if (const Vouchs* v = close->vouchsIfAny())
            for (const auto& bill : *v) {
                const QString entry = GetVouchTypeName(bill->cVouchType, 0) + u' ' + bill->cVouchCode;
                if (!bills.contains(entry)) bills << entry;
            }
        const QString documents = GetVouchTypeName(close->cRPFlag, 0) + u' ' + close->cJSDNum +
                                  (bills.isEmpty() ? QString() : QStringLiteral(" → ") + bills.join(QStringLiteral("、")));
        lines << WrittenLine(QStringLiteral("核销"), close->cCancelNo, documents, close->iJsdHxAmount_f);
        total += close->iJsdHxAmount_f;
    }
    const QString head = QStringLiteral("核销已保存：%1 个处理号，核销金额合计 %2")
                             .arg(numbers.size())
                             .arg(total.toGroupedString(2));
    // The voucher is offered as the transfers offer theirs: when the
    // option asks for write-off vouchers and the processing still needs one.
    auto requests = std::make_shared<clsZDList>();
    if (s.sysInfo && s.sysInfo->HXNeedZd())
        Guarded(windowTitle(), [&] {
            // The partner comes from the first close, and from the window only when the batch has
            // none. Items count from 1.
            const QString partner = batch.oCloses->item(1) ? batch.oCloses->item(1)->cDwCode : cDwCode;
            for (const QString& number : numbers)
                if (auto zd = NeededVoucherRequest(s, kWriteOffCode, number, partner)) requests->Add(zd);
        });
    if (requests->count() == 0) {
        SysMsgBox(WrittenReport(head, lines), mb::Information);
        return;
    }
    if (SysMsgBox(WrittenReport(head, lines, QStringLiteral("是否立即制单")), mb::YesNo | mb::Question) != mb::IdYes)
        return;
    // A single request goes straight to the voucher of that number, while several are passed on
    // together as a list.
    if (requests->count() == 1)
        Guarded(windowTitle(), [&] { MakeProcPZ(kWriteOffCode, requests->item(1)->cCancelNo, QString()); });
    else Guarded(windowTitle(), [&] { MakePZ(*requests); });
}

void FrmHx::PickPartner(int index)
{
    // Without a settlement filter there is nothing to apply the partner to, so the pick is
    // ignored.
    if (m_filter1.isEmpty() || index < 0) return;
    // An entry holds the code, a space and further text: "V01 Name" gives "V01". A code containing
    // a space would be cut short.
    const QString code = CombDw->itemText(index).section(QLatin1Char(' '), 0, 0);
    cDwCode = code;
    // Picking the partner already locked reads nothing again, which leaves the amounts entered so
    // far untouched.
    if (code == m_locked) return;
    m_filter1.setValue(QStringLiteral("cDwCode"), code);
    m_filter2.setValue(QStringLiteral("cDwCode"), code);
    DoRefresh();
}

void FrmHx::ButtonClick(const QString& key, const QString& menuKey)
{
    // A menu key takes precedence over the button's key. Both are compared in lower case, so "Hl"
    // from the button table arrives as "hl".
    const QString k = (menuKey.isEmpty() ? key : menuKey).toLower();
    if (k == QLatin1String("fentan")) {
        // As in a save, open edits are finished first, so that the allocation counts the amounts
        // just typed.
        if (!m_gridJsd->endEdit() || !m_gridVouch->endEdit()) return;
        show(bSameHx ? m_sheet.Allocate() : m_sheet.AllocateMid());
    } else if (k == QLatin1String("save")) {
        save();
    } else if (k == QLatin1String("filter")) {
        ShowHxConditions(*this);
    } else if (k == QLatin1String("lm") || k == QLatin1String("jsdlm")) {
        columns(HxGridKind::Settle);
    } else if (k == QLatin1String("djlm")) {
        columns(HxGridKind::Bill);
    } else if (k == QLatin1String("all")) {
        show(m_sheet.SelectAllSettle());
    } else if (k == QLatin1String("none")) {
        show(m_sheet.ClearAllSettle());
    } else if (k == QLatin1String("hl")) {
        showRates();
    } else if (k == QLatin1String("refresh")) {
        DoRefresh();
    } else if (k == QLatin1String("help")) {
        ShowHelp(this, property("HelpContextID").toLongLong());
    } else if (k == QLatin1String("quit")) {
        close();
    }
}

void FrmHx::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ButtonClick(QStringLiteral("help"));
        event->accept();
        return;
    }
    // As on the cards: F6 saves, Esc closes.
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_F6 || event->key() == Qt::Key_Escape)) {
        const QString key = event->key() == Qt::Key_F6 ? QStringLiteral("save") : QStringLiteral("quit");
        // The keys follow the state of their buttons, so a disabled button disables its key too.
        // The event is accepted in either case and does not travel on to a parent widget.
        if (QAction* b = button(key); b && b->isEnabled()) ButtonClick(key);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmHx::closeEvent(QCloseEvent* event)
{
    // A second close event is accepted without releasing, unlocking or asking again.
    if (m_unloaded) {
        event->accept();
        return;
    }
    m_unloaded = true;
    // Closing is never refused; what fails on the way is let go.
    m_claim.release();
    if (!m_locked.isEmpty()) {
        // An unlock that fails is shown but does not keep the window open, and the partner is
        // forgotten either way.
        described([&] { UnlockDoc(lockType(), m_locked); });
        m_locked.clear();
    }
    bool changed = false;
    QList<std::pair<ColSet*, QList<ColItem>>> taken;
    for (HxGridKind kind : {HxGridKind::Settle, HxGridKind::Bill}) {
        ColSet& layout = layoutOf(kind);
        if (!layout.IsLoaded()) continue;
        VouchList& grid = gridOf(kind);
        QList<ColItem> shown = kind == HxGridKind::Settle ? m_shownJsd : m_shownVouch;
        // The middle amounts' column is sized by the window, not the user.
        for (ColItem& c : shown)
            if (same(c.FieldName, kMid)) c.Visible = false;
        if (!grid.widthsChanged(shown, 10)) continue;
        // Starts from the stored layout, not from the displayed copy, whose hidden columns were
        // set to width 0 and whose middle column was adjusted by SetupGrid.
        QList<ColItem> items = layout.Cols().items();
        for (ColItem& c : items) {
            if (same(c.FieldName, kMid) || !c.Visible) continue;
            const int now = grid.colWidth(c.FieldName);
            // Only a difference above 10 counts: a column of 1000 now at 1010 keeps 1000, at 1011
            // it becomes 1011.
            if (now > 0 && std::abs(now - c.Width) > 10) c.Width = now;
        }
        taken.append({&layout, items});
        changed = true;
    }
    if (changed && SysMsgBox(QStringLiteral("是否保存列宽？"), mb::YesNo | mb::Question) == mb::IdYes) {
        // The new widths were collected in copies, so after a No the layouts are unchanged.
        for (auto& [layout, items] : taken) {
            layout->Cols().setItems(items);
            described([&] { layout->SaveWidths(); });
        }
    }
    event->accept();
}

bool FrmHx::initMid()
{
    // The old table is dropped first, so midLoaded answers false if anything below fails.
    m_mid.reset();
    const Session s = CurrentSession();
    return described([&] {
        QString middle = MidExchSetting(s.localCurrency);
        MidExchRows table = ReadMidExch(s, middle);
        // Asks for rates until the middle currency has some. Confirming the dialog without rates
        // for it brings the dialog up again; leaving it unconfirmed ends the loop through the
        // exception, which described shows before it returns false.
        while (table.rows.empty()) {
            FrmHlset rates(this);
            rates.cJSDExchName = cJSDExchName;
            rates.iJSDExchRate = iJSDExchRate;
            rates.Start();
            ShowModal(&rates);
            if (!rates.bOk) throw Error(kMidNotSetError, QStringLiteral("initMid"), kMidNotSet);
            // The dialog may have chosen another middle currency, so the setting is read again
            // before its rates are.
            middle = MidExchSetting(s.localCurrency);
            table = ReadMidExch(s, middle);
        }
        m_mid = MidRatesOf(s, middle, table, cJSDExchName, iJSDExchRate);
        m_sheet.mid = m_mid;
    });
}

void FrmHx::showRates()
{
    FrmHlset rates(this);
    rates.cJSDExchName = cJSDExchName;
    rates.iJSDExchRate = iJSDExchRate;
    rates.Start();
    ShowModal(&rates);
    // Confirmed rates are read into the window and the sheet at once, but the rows in the grids
    // are not loaded again here.
    if (rates.bOk) initMid();
}

// ---- openers ---------------------------------------------------------------

namespace {

// Holds the one open window of this kind. The QPointer turns null by itself when the window is
// deleted on closing, so the next request creates a new one.
QPointer<FrmHx>& openHx()
{
    static QPointer<FrmHx> window;
    return window;
}

// The open window brought to the front, or a new one; none without an owner.
FrmHx* hxWindow(const WindowRequest& r)
{
    QPointer<FrmHx>& w = openHx();
    if (w) {
        w->raise();
        w->activateWindow();
        return w;
    }
    QWidget* owner = nullptr;
    if (!CardOwner(r, owner)) return nullptr;
    w = new FrmHx(owner);
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    ShowModeless(w);
    w->showMaximized();
    return w;
}

// A member missing from the request leaves the window's value as it was. The exchange rate is the
// exception: without one it becomes 0, so a reused window does not carry over the rate of the
// previous document.
void applyMembers(FrmHx& w, const QVariantMap& m)
{
    if (m.contains(QStringLiteral("cRPFlag"))) w.cRPFlag = m.value(QStringLiteral("cRPFlag")).toString();
    if (m.contains(QStringLiteral("cDwCode"))) w.cDwCode = m.value(QStringLiteral("cDwCode")).toString();
    if (m.contains(QStringLiteral("bSameHx"))) w.bSameHx = m.value(QStringLiteral("bSameHx")).toBool();
    if (m.contains(QStringLiteral("cJSDExchName"))) w.cJSDExchName = m.value(QStringLiteral("cJSDExchName")).toString();
    w.iJSDExchRate = m.value(QStringLiteral("iJSDExchRate")).toString().toDouble();
    if (m.contains(QStringLiteral("CancelMode"))) w.CancelMode = m.value(QStringLiteral("CancelMode")).toInt();
    if (m.contains(QStringLiteral("dHxDate"))) w.dHxDate = m.value(QStringLiteral("dHxDate")).toDate();
    if (m.contains(QStringLiteral("CombDw"))) {
        const QStringList partners = m.value(QStringLiteral("CombDw")).toStringList();
        w.CombDw->clear();
        w.CombDw->addItems(partners);
        const bool many = partners.size() > 1;
        // The window keeps no pointer to the combo box's action, so it is found by the object name
        // given in the constructor.
        for (QAction* a : w.findChildren<QAction*>(QStringLiteral("CombDwAction"))) a->setVisible(many);
        if (many) w.CombDw->setCurrentIndex(0);
    }
}

}  // namespace

void RegisterHxWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("FrmHx"), [](const WindowRequest& r) {
        FrmHx* w = hxWindow(r);
        if (!w) {
            // With no window to take the claim over, it is released here, or it would stay held
            // with nobody to give it back.
            ReleaseWindowClaim(r.claim);
            return 0;
        }
        // Rates of the previous document are dropped before the new members arrive. This opener
        // reads no rows; that is left to a later refresh or Filter call.
        w->forgetRates();
        applyMembers(*w, r.members);
        if (!r.claim.isEmpty()) w->adoptClaim(r.claim);
        return 1;
    });
    // The commands open the conditions alone; a receipt or payment card's
    // request opens the window on its bill and its partner's open
    // documents first, then the conditions of the bills.
    registry.add(QStringLiteral("FrmHxTJ"), [](const WindowRequest& r) {
        const QVariantMap hx = r.members.value(QStringLiteral("FrmHx")).toMap();
        // Without the nested "FrmHx" values the request concerns the conditions only, and no
        // write-off window is opened here.
        if (hx.isEmpty()) return OpenHxConditions(r);
        FrmHx* w = hxWindow(r);
        if (!w) {
            ReleaseWindowClaim(r.claim);
            return 0;
        }
        w->forgetRates();
        applyMembers(*w, hx);
        if (!r.claim.isEmpty()) w->adoptClaim(r.claim);
        // The order matters: layouts first, then the filters, then the settlement lines, which are
        // queried with both. The conditions come last, over a window that already shows the
        // partner's documents.
        w->InitHead();
        w->SetFilter(1, hx.value(QStringLiteral("Filter1")).value<ReferFilter>());
        w->SetFilter(2, hx.value(QStringLiteral("Filter2")).value<ReferFilter>());
        w->DoRefresh1();
        ShowHxConditions(*w, r.members);
        return 1;
    });
}

}  // namespace arap
