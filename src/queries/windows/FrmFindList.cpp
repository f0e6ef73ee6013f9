/*
 * Shows the rows of one of three document queries and leads from the current row to its document,
 * its settlement or its voucher. A caller sets DisplayType, indxfrm and Condition before
 * LoadVData, which picks the column layout, runs the statement and only then refills the grid.
 * Buttons and shortcut keys meet in ButtonClick, and the actions on a row read it through
 * getColValue and currentDocument. The query claim is held by the window and released in
 * closeEvent, after beforeClose has dealt with changed column widths.
 */
#include "queries/windows/FrmFindList.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ColSetDialog.h"
#include "platform/ui/ToolBarButtons.h"
#include "platform/ui/VouchList.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/Viewers.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

// The keys are matched in lower case, both in m_buttons and in ButtonClick. Entries with an empty
// key have no action to look up, so TBReDraw passes over them.
const ToolBarButton kButtons[] = {{"Print", "打印"},    {"Preview", "预览"}, {"Output", "输出"}, {"", ""},
                                  {"find", "查询"},     {"TB_DanJu", "单据"}, {"TB_XX", "详细"},  {"TB_PZ", "凭证"},
                                  {"TB_Set", "设置"},   {"", ""},            {"Help", "帮助"},   {"Quit", "退出"}};

QString sysIdNow() { return hasGlobals() ? globals().sysId : QStringLiteral("AR"); }

// The display formats of the list, in the order they are given.
const char* const kDateColumns[] = {"dVouchDate", "cAccountPDate"};

}  // namespace

FrmFindList::FrmFindList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmFindList"));
    setWindowTitle(QStringLiteral("单据查询结果列表"));
    m_sysId = sysIdNow();
    // An empty layout from the start lets colLayout() and beforeClose dereference the pointer even
    // if nothing was ever loaded.
    m_colSet = std::make_unique<ColSet>();
    // 1.1 icon by side.
    setWindowIcon(ModuleIcon(m_sysId));
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The map of actions has to be filled before TBReDraw and the enabling below, which look
    // buttons up in it.
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
    m_grid = new VouchList(this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Toolbar1);
    layout->addWidget(m_grid, 1);
    // 1.2 – 1.4: captions, "find" and "Quit" enabled, the compact bar.
    TBReDraw();
    for (const char* k : {"find", "Quit"}) m_buttons.value(QString::fromLatin1(k).toLower())->setEnabled(true);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    // The list sees keys before its controls.
    m_grid->view()->installEventFilter(this);
    m_grid->view()->viewport()->installEventFilter(this);
    connect(m_grid, &VouchList::rowDoubleClicked, this, [this](int, const QString&) { ShowDocument(); });
    connect(m_grid, &VouchList::printFormatChanged, this,
            [this](const QString& format) { SavePrnFormat(printModuleId(), format); });
    // Rows bound through a feed can be fetched after LoadVData has returned, outside its try
    // block; a failure then is reported from here.
    connect(&m_grid->model(), &VouchListModel::fetchFailed, this, [](const QString& description) {
        SysMsgBox(QStringLiteral("查询单据出现异常，原因为[") + description + QStringLiteral("]"), mb::Critical);
    });
    connect(Toolbar1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        raise();
        frmMain* main = MainForm();
        if (!main || !main->MnuTB) return;
        main->MnuTB->popup(Toolbar1->mapToGlobal(at));
    });
    // 1.5 – 1.6.
    m_reload = true;
    Guarded(QStringLiteral("装入"), [] { LoadDecDigits(); });
}

FrmFindList::~FrmFindList() = default;

FrmFindList* FrmFindList::openInstance() { return qobject_cast<FrmFindList*>(FindForm(QStringLiteral("FrmFindList"))); }

// A new list is registered under its window and deletes itself when closed. Callers should
// therefore fetch the pointer again rather than keep it across a close.
FrmFindList* FrmFindList::instance()
{
    if (FrmFindList* open = openInstance()) return open;
    auto* list = new FrmFindList();
    list->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(list);
    return list;
}

// Includes the operator, so print formats are kept per user and per layout. m_layoutKey is empty
// until the first load, and without globals the id ends in the underscore.
QString FrmFindList::printModuleId() const
{
    return m_layoutKey + QLatin1Char('_') + (hasGlobals() ? globals().userId : QString());
}

// Joins the system id and the code at position indxfrm. The starting value -1, or anything above
// 2, gives an empty name, which reclaim() takes as nothing to claim.
QString FrmFindList::claimName() const
{
    if (indxfrm < 0 || indxfrm > 2) return QString();
    return m_sysId + queryClaimCodes().at(indxfrm);
}

void FrmFindList::reclaim()
{
    if (m_claim.held() || claimName().isEmpty()) return;
    // adopt() is called only after TaskBegin has succeeded, so m_claim never stands for a claim
    // that was refused. After a refusal the list simply stays without one.
    if (clsTask().TaskBegin(claimName(), nullptr, false)) m_claim = TaskClaim::adopt(claimName());
}

// Preview and Output first copy the state of Print; the rights of the query kind are applied on
// top, so the order matters. Without a known kind or a login only the copying is done.
void FrmFindList::applyPrintRights()
{
    QAction* print = button(QStringLiteral("Print"));
    for (const char* k : {"Preview", "Output"}) button(QLatin1String(k))->setEnabled(print->isEnabled());
    const std::optional<QueryKind> kind = queryKindOfDisplay(DisplayType);
    if (!kind || !hasGlobals() || !globals().gLogin) return;
    ButtonRight::apply(queryKindInfo(*kind, sideOf(m_sysId)).rightsKey, *globals().gLogin, Toolbar1);
    CTBCtrl1->Redraw();
}

void FrmFindList::setFormats()
{
    VouchListModel& m = m_grid->model();
    const QStringList money{QStringLiteral("iAmount_f"), QStringLiteral("iAmount"), QStringLiteral("iRAmount_f"),
                            QStringLiteral("iRAmount")};
    m.setMoneyFields(money);
    // The foreign amounts are tied to the currency name in cexch_name, which can differ from row
    // to row; the other two amounts are not.
    m.setForeignMoneyFields({QStringLiteral("iAmount_f"), QStringLiteral("iRAmount_f")}, QStringLiteral("cexch_name"));
    for (const char* f : kDateColumns) m.setColFormat(QLatin1String(f), QStringLiteral("yyyy-mm-dd"));
    for (const QString& f : money) m.setColFormat(f, QStringLiteral("#,##0.00"));
    m.setColFormat(QStringLiteral("iExchRate"), QStringLiteral("0.00000000"));
    for (const char* f : {"doutbilldate", "dSDate"}) m.setColFormat(QLatin1String(f), QStringLiteral("yyyy-mm-dd"));
    for (const char* f : {"cdefine7", "cdefine16"}) m.setColFormat(QLatin1String(f), QStringLiteral("#,##0.000000"));
    for (const char* f : {"cdefine4", "cdefine6"}) m.setColFormat(QLatin1String(f), QStringLiteral("yyyy-mm-dd"));
}

// Returns false without a message when DisplayType names no known kind or there is no session.
// Otherwise it loads the layout, runs the query and fills the grid, in that order, because the
// layout supplies both the selected columns and the sort order of the statement.
bool FrmFindList::LoadVData()
{
    const std::optional<QueryKind> kind = queryKindOfDisplay(DisplayType);
    if (!kind || !HasCurrentSession()) return false;
    const Session s = CurrentSession();
    const QueryKindInfo info = queryKindInfo(*kind, s.side);
    applyPrintRights();
    // The flag is off only while ButtonClick reloads after the column settings; reading the stored
    // layout then would replace the one just edited.
    if (m_reload) {
        // A fresh layout per load: another operator's changes show.
        auto colSet = std::make_unique<ColSet>();
        if (hasGlobals() && globals().gLogin && globals().gLogin->systemDb())
            colSet->Init(globals().gLogin->systemDb(), globals().userId);
        colSet->Load(info.layoutKey, 1);
        m_colSet = std::move(colSet);
        m_layoutKey = info.layoutKey;
        m_helpId = info.helpId;
        setProperty("HelpContextID", m_helpId);
    }
    DocQueryStatement st;
    std::optional<RowFeed> feed;
    RecordSet whole;
    QApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back on each way out of the function, the return in the catch
    // block included.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    try {
        st = composeDocQuery(*kind, s.side, m_colSet->SelectList(), m_colSet->OrderText(), Condition);
        // Run before the list is touched, so a refusal keeps its rows.
        if (st.order.isEmpty()) {
            whole = s.db->query(st.text(), st.params);
        } else {
            feed = st.feed(*s.db);
            feed->window(0, 1);
        }
    } catch (const Error& e) {
        SysMsgBox(QStringLiteral("查询单据出现异常，原因为[") + e.description() + QStringLiteral("]"), mb::Critical);
        return false;
    }
    // From here on the query has been accepted, so the statement is remembered and the old
    // contents of the grid may go.
    m_statement = st;
    VouchListModel& m = m_grid->model();
    m.setAppendMode(false);
    m_grid->setColumns(m_colSet->Cols().items());
    // printModuleId() is built from m_layoutKey, so the format can be looked up only after the
    // layout block above has set it.
    m_grid->setPrintFormat(LoadPrnFormat(printModuleId()));
    m_grid->setPrintTail(BuildPrnTail());
    m_grid->setTitle(windowTitle());
    setFormats();
    bool ok = true;
    if (feed) {
        ok = Guarded(QStringLiteral("查询单据"), [&] { m.bindFeed(*feed); });
    } else {
        m.bind(whole);
    }
    // Row 1 is selected only when Rows() is at least 2; a count of 1 means there is no such row to
    // select.
    if (ok && m.Rows() > 1) m_grid->setCurrentRow(1);
    raise();
    return ok;
}

void FrmFindList::ShowList()
{
    // A list that is already visible keeps its size and state and just comes to the front.
    if (!isVisible()) {
        ShowModeless(this);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    raise();
    activateWindow();
}

// An empty text stands both for an empty cell and for no data row being current; currentDocument
// treats the two alike.
QString FrmFindList::getColValue(const QString& colName) const
{
    const int row = m_grid->currentRow();
    if (!m_grid->model().isDataRow(row)) return QString();
    return m_grid->model().text(row, colName);
}

// The caption of Print speaks for the whole bar. If it has one, the tool tips are set and the
// captions left alone; if it is empty, the captions are set instead.
void FrmFindList::TBReDraw()
{
    const bool texts = !button(QStringLiteral("Print"))->text().isEmpty();
    for (const ToolBarButton& b : kButtons) {
        if (!*b.key) continue;
        QAction* a = button(QLatin1String(b.key));
        const QString text = QString::fromUtf8(b.caption);
        const QString tip = QLatin1String(b.key) == QLatin1String("TB_Set") ? QStringLiteral("栏目设置") : text;
        if (texts) a->setToolTip(tip);
        else a->setText(text);
    }
}

void FrmFindList::Form_Resize()
{
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    CTBCtrl1->arrange();
}

void FrmFindList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

// The type column holds a name, so its code is looked up. A failed lookup leaves typeCode empty
// and the result is false, which makes the callers stop. number may already be filled in that
// case.
bool FrmFindList::currentDocument(QString& number, QString& typeCode) const
{
    number = getColValue(QStringLiteral("cVouchID")).trimmed();
    const QString typeName = getColValue(QStringLiteral("cTypeName")).trimmed();
    if (number.isEmpty() || typeName.isEmpty()) return false;
    typeCode.clear();
    Guarded(QStringLiteral("查询单据"), [&] { typeCode = GetVouchTypeName(typeName, 1); });
    return !typeCode.isEmpty();
}

void FrmFindList::ShowDocument()
{
    QString number, code;
    if (!currentDocument(number, code) || !HasCurrentSession()) return;
    DocumentViewer(CurrentSession()).ShowData(code, number, m_sysId);
}

// Passes the row's two amounts to the settlement window. Three sources are tried, each overriding
// the one before: the cell text, the model's own value if valid, and the opening sums if the
// document has any.
void FrmFindList::ShowSettleDetail()
{
    QString number, code;
    if (!currentDocument(number, code) || !HasCurrentSession()) return;
    const Session s = CurrentSession();
    // A text that can't be parsed counts as zero, so an empty amount does not stop the action.
    Money amount = Money::parse(getColValue(QStringLiteral("iAmount")), QLocale::c()).value_or(Money());
    Money amountF = Money::parse(getColValue(QStringLiteral("iAmount_f")), QLocale::c()).value_or(Money());
    const QVariant rowAmount = m_grid->model().value(m_grid->currentRow(), QStringLiteral("iAmount"));
    const QVariant rowAmountF = m_grid->model().value(m_grid->currentRow(), QStringLiteral("iAmount_f"));
    if (rowAmount.isValid()) amount = Money::fromVariant(rowAmount);
    if (rowAmountF.isValid()) amountF = Money::fromVariant(rowAmountF);
    // A document entered as an opening balance shows its opening rows.
    bool ok = Guarded(QStringLiteral("查询单据"), [&] {
        if (const std::optional<OpeningSums> opening = openingSums(*s.db, m_sysId, code, number)) {
            amount = opening->amount;
            amountF = opening->amountF;
        }
    });
    if (!ok) return;
    // An earlier settlement window is unloaded first, so the new one starts from this row's
    // values.
    if (QWidget* open = FindForm(QStringLiteral("FrmFindDjJS"))) UnloadForm(open);
    QString partner;
    if (s.pub) partner = s.pub->CodeName(PubSvc::Archive::Unit, getColValue(QStringLiteral("cDwCode")), PubSvc::kToCode);
    WindowRequest r;
    r.name = QStringLiteral("FrmFindDjJS");
    r.modal = true;
    // Amounts travel as whole numbers of Money units, which avoids rounding on the way; the
    // receiver has to read them in the same unit.
    r.members = {{QStringLiteral("iZJe"), QVariant::fromValue(qlonglong(amount.units()))},
                 {QStringLiteral("iZJe_f"), QVariant::fromValue(qlonglong(amountF.units()))},
                 {QStringLiteral("indx"), indxfrm + 1},
                 {QStringLiteral("cVouchID"), number},
                 {QStringLiteral("cVouchType"), code},
                 {QStringLiteral("cDwCode"), partner}};
    OpenWindow(r);
}

// Finds the voucher by date, sign and number. A row without a voucher date, or whose cPZNum can't
// be split into sign and number, ends the action silently.
void FrmFindList::ShowVoucher()
{
    QString number, code;
    if (!currentDocument(number, code) || !HasCurrentSession()) return;
    const QString date = getColValue(QStringLiteral("doutbilldate")).trimmed();
    if (date.isEmpty()) return;
    QString sign;
    int voucherNo = 0;
    if (!splitVoucherNumber(getColValue(QStringLiteral("cPZNum")).trimmed(), sign, voucherNo)) return;
    const Session s = CurrentSession();
    std::optional<GlVoucherKeys> keys;
    // Only the first ten characters are the date: "2024-03-15 00:00:00" becomes "2024-03-15". A
    // failed search returns here, while a search that ran and found nothing leaves keys empty and
    // gets its own message below.
    if (!Guarded(QStringLiteral("查询凭证"), [&] { keys = findListedVoucher(*s.db, date.left(10), sign, voucherNo); }))
        return;
    if (!keys) {
        SysMsgBox(QStringLiteral("数据库中已查不到此凭证,联查失败"), mb::Exclamation);
        return;
    }
    GlVoucherViewer viewer;
    viewer.zzLogin = s;
    if (hasGlobals()) viewer.zzSys = globals().gZzPub;
    viewer.StartUpPz(m_sysId, m_sysId + QStringLiteral("060104"), 3, QString(), keys->coutsysname,
                     QString::number(keys->period), keys->coutsign, keys->coutno_id);
}

void FrmFindList::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("print")) m_grid->print();
    else if (k == QLatin1String("preview")) m_grid->preview();
    else if (k == QLatin1String("output")) m_grid->output();
    else if (k == QLatin1String("find")) {
        static const char* const kWindows[] = {"FrmFindFP", "FrmFindDJ", "FrmFindJSD"};
        // indxfrm is the index into kWindows, so the array has to keep the order of the query
        // kinds, and the range test must come before the access.
        if (indxfrm < 0 || indxfrm > 2) return;
        WindowRequest r;
        r.name = QLatin1String(kWindows[indxfrm]);
        r.modal = true;
        OpenWindow(r);
    } else if (k == QLatin1String("tb_danju")) ShowDocument();
    else if (k == QLatin1String("tb_xx")) ShowSettleDetail();
    else if (k == QLatin1String("tb_pz")) ShowVoucher();
    else if (k == QLatin1String("tb_set")) {
        // Leaving the dialog without a confirmed change skips the reload. Otherwise the same query
        // runs again with the edited layout, and the flag goes back so that the next query reads
        // the stored one.
        if (!ColSetDialog::Edit(*m_colSet, this)) return;
        m_reload = false;
        LoadVData();
        m_reload = true;
    } else if (k == QLatin1String("help")) ShowHelp(this, m_helpId);
    else if (k == QLatin1String("quit")) close();
}

// Returns true even when the button is disabled or hidden and nothing happens, so the shortcut is
// used up and does not travel on to other controls.
bool FrmFindList::pressIfShown(const QString& key)
{
    QAction* a = button(key);
    if (!a || !a->isEnabled() || !a->isVisible()) return true;
    ButtonClick(key);
    return true;
}

bool FrmFindList::handleKey(QKeyEvent* event)
{
    // Masking drops modifiers such as the keypad flag. Print needs Ctrl alone, so Ctrl+Shift+P is
    // not taken, while F3 works with any modifier.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_P && mods == Qt::ControlModifier) return pressIfShown(QStringLiteral("Print"));
    if (event->key() == Qt::Key_F3) return pressIfShown(QStringLiteral("find"));
    return false;
}

void FrmFindList::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Handles shortcuts before the grid can use the key, and makes a right press open the settlement
// detail.
bool FrmFindList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) return true;
    if (watched == m_grid->view()->viewport() && event->type() == QEvent::MouseButtonPress &&
        (static_cast<QMouseEvent*>(event)->buttons() & Qt::RightButton)) {
        const QModelIndex at = m_grid->view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // The row under the pointer must become current first, because ShowSettleDetail reads the
        // current row. A press below the rows leaves the selection, so the detail of the row
        // already current opens.
        if (at.isValid()) m_grid->setCurrentRow(VouchListModel::listRow(at.row()));
        ShowSettleDetail();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmFindList::beforeClose()
{
    // This is a copy: the new widths go into it and reach the layout only after the question is
    // answered with yes. A layout that was never loaded counts as unchanged.
    QList<ColItem> items = m_colSet->Cols().items();
    const bool changed = m_colSet->IsLoaded() && m_grid->widthsChanged(items, 10);
    if (QWidget* dj = FindForm(QStringLiteral("FrmFindDJ"))) UnloadForm(dj);
    if (!changed) return;
    if (SysMsgBox(QStringLiteral("是否保存列宽？"), mb::YesNo | mb::Question) != mb::IdYes) return;
    m_grid->takeWidths(items);
    m_colSet->Cols().setItems(items);
    // An error while saving is kept inside Guarded, so closing goes on.
    Guarded(QStringLiteral("保存列宽"), [&] { m_colSet->SaveWidths(); });
}

void FrmFindList::closeEvent(QCloseEvent* event)
{
    // The flag keeps the width question from being asked again if a further close event arrives.
    if (!m_closing) {
        m_closing = true;
        beforeClose();
    }
    // The claim of the query goes back with the list, none other.
    m_claim.release();
    event->accept();
}

}  // namespace arap
