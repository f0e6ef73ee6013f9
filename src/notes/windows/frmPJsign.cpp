/*
 * Runs the register window for notes: a grid of notes with their processing rows, totals above it,
 * and a toolbar that opens the add, change, delete and processing steps. FillNoteGrid reads the
 * found rows window by window into the sheet of the shared NoteRegister, and the register's
 * signals then drive the totals and rowRule, which sets the buttons for the current row. Each
 * button goes through ButtonClick to a method that checks rights, takes a task claim or a document
 * lock, or both, and then opens a modal window or deletes. These methods read the note's key and
 * version back from hidden grid columns, so the grid text is working data as well as display.
 * opening() must have set up the captions and widths before rows are loaded, which is why
 * FillNoteGrid calls it first.
 */
#include "notes/windows/frmPJsign.h"

#include "notes/NoteAccess.h"
#include "notes/NoteStore.h"
#include "notes/windows/frmPJadd.h"
#include "notes/windows/frmPjFind.h"
#include "platform/db/Db.h"
#include "platform/print/PrintControl.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/TitleBand.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/RecordLocks.h"
#include "shell/windows/Forms.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace arap {

namespace {

constexpr qint64 kHelpAr = 34004001;
constexpr qint64 kHelpAp = 35004001;
// The rows between repaints.
constexpr int kRepaintEvery = 100;

// An entry with an empty key is a separator. Some keys are in upper case here, while the lookups
// in m_buttons use lower case, so code walking this table has to lower the key first.
const ToolBarButton kButtons[] = {
    {"print", "打印"}, {"preview", "预览"}, {"out", "输出"},    {"", ""},         {"add", "增加"},  {"update", "修改"},
    {"delete", "删除"}, {"", ""},           {"find", "查询"},   {"refresh", "刷新"}, {"", ""},        {"TX", "贴现"},
    {"BS", "背书"},    {"ZC", "转出"},     {"JS", "结算"},     {"JX", "计息"},    {"", ""},         {"help", "帮助"},
    {"exit", "退出"},
};

// The pictures of the keys the large-button bar has none for.
struct KeyPicture {
    const char* key;
    QStyle::StandardPixmap pixmap;
};
// These keys are looked up in m_buttons as they stand, so they must be in lower case; a key
// without a button is skipped.
const KeyPicture kPictures[] = {
    {"find", QStyle::SP_FileDialogContentsView}, {"tx", QStyle::SP_ArrowDown},       {"bs", QStyle::SP_ArrowForward},
    {"zc", QStyle::SP_ArrowRight},               {"js", QStyle::SP_DialogApplyButton}, {"jx", QStyle::SP_FileDialogInfoView},
};

// The captions of the grid: the blanks around a caption give the column
// its starting width; "^" centres it.
const char* const kCaptions =
    "^ 序号 |^  收到日期  |^   种    类   |^  编    号  |^   承兑单位   |^  承兑银行  |^   背书单位   |^ 背书金额 |^ 票面金额 |"
    "^ 票面利率 |^ 票据余额 |^  签发日期  |^  到 期 日  |^  部    门  |^ 业 务 员 |^ 处理方式 |^ 处理日期 |^  贴现银行  |"
    "^  被背书单位 |^ 贴 现 率 |^ 利    息 |^ 费    用 |^ 处理金额 |^ 经 手 人 |系统号";

// Alignment codes of the grid kind: 1 left, 4 centre, 7 right.
constexpr int L = 1, C = 4, R = 7;
// One code per column in NoteCol order. A new column needs its entry here and, if it is to be
// shown, a caption at the same position in kCaptions.
const int kAlign[NoteCol::Count] = {C, L, C, L, L, L, L, R, R, R, R, L, L, L, L, L, L, L, L, R, R, R, R, L, L, L};
// The columns the payables side hides.
const int kPayablesHidden[] = {NoteCol::ReceiptDate, NoteCol::Endorser,   NoteCol::EndorseAmount,
                               NoteCol::DiscountBank, NoteCol::Endorsee, NoteCol::DiscountRate};

// A null or unreadable date gives an empty cell. Year-first text also means that sortByColumn,
// which compares text, puts dates in calendar order.
QString dateCell(const Field& f)
{
    const QDate d = f.toDate();
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}
// "##,##0.00", with 0 shown blank when asked.
QString moneyCell(const Field& f, bool zeroBlank)
{
    // A null amount is treated like zero: blank when zeroBlank is set, "0.00" otherwise. fillRow
    // asks for the visible zero for the balance, so a used-up note still shows its balance.
    if (f.isNull()) return zeroBlank ? QString() : QStringLiteral("0.00");
    const Money m = f.toMoney();
    return zeroBlank && m.isZero() ? QString() : m.toGroupedString(2);
}
// "##,#0.00###" followed by "%"; blank for 0 or none.
QString rateCell(const Field& f)
{
    const double v = f.toDouble();
    if (f.isNull() || v == 0) return QString();
    // Five decimals are written and trailing zeros cut until two decimals remain. So 5.25 goes
    // from "5.25000" to "5.25%", 5.5 stops at "5.50%", and 5.125 gives "5.125%".
    QString t = QString::number(v, 'f', 5);
    while (t.endsWith(u'0') && t.indexOf(u'.') < t.size() - 3) t.chop(1);
    return GroupThousands(t) + u'%';
}

// Falls back to "AR" when no globals are set up, so the window can be built without them. The
// constructor stores the result once in m_sysId, which then selects the rows, the claims and the
// payables layout.
QString sysIdNow() { return hasGlobals() ? globals().sysId : QStringLiteral("AR"); }

}  // namespace

// Builds the widgets and wires the signals, but leaves captions, column widths and the month check
// to opening(). The register is created before the grid because the grid uses the register's sheet
// as its model.
frmPJsign::frmPJsign(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPJsign"));
    setWindowTitle(QStringLiteral("票据管理"));
    m_sysId = sysIdNow();
    m_register = new NoteRegister(this);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
    for (const KeyPicture& p : kPictures)
        if (QAction* a = m_buttons.value(QLatin1String(p.key))) a->setIcon(style()->standardIcon(p.pixmap));

    m_panel = NewTitleBand(this, QStringLiteral("票据管理"), lblTitle);
    m_panel->setAutoFillBackground(true);
    QPalette pal = m_panel->palette();
    pal.setColor(QPalette::Window, QColor(0xE5, 0xE5, 0xE5));
    m_panel->setPalette(pal);
    QFont f = lblTitle->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    lblTitle->setFont(f);
    // Makes a label as a child of the band, so Qt deletes it along with the band, and gives it an
    // object name by which it can be found.
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, m_panel);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    lblNum = label("lblNum", QStringLiteral("0 张"));
    lblTotal1 = label("lblTotal1", QStringLiteral("0.00"));
    lblTotal2 = label("lblTotal2", QStringLiteral("0.00"));
    // Hidden on purpose: its text remembers the row that rowRule last handled, so that the same
    // row isn't worked out twice. Writing "-1" into it forces the next run, since no row has that
    // number.
    Label3 = label("Label3", QStringLiteral("0"));
    Label3->hide();
    auto* pg = new QGridLayout(m_panel);
    pg->addWidget(lblTitle, 0, 0, 1, 7);
    pg->addWidget(new QLabel(QStringLiteral("票据总数："), m_panel), 1, 0);
    pg->addWidget(lblNum, 1, 1);
    pg->setColumnStretch(2, 1);
    pg->addWidget(new QLabel(QStringLiteral("总金额："), m_panel), 1, 3);
    pg->addWidget(lblTotal1, 1, 4);
    pg->addWidget(new QLabel(QStringLiteral("总余额："), m_panel), 1, 5);
    pg->addWidget(lblTotal2, 1, 6);
    // Takes the whole width below the totals and wraps, because the reason that showWhy puts here
    // can be a full sentence.
    lblWhy = label("lblWhy", QString());
    lblWhy->setWordWrap(true);
    QPalette why = lblWhy->palette();
    why.setColor(QPalette::WindowText, QColor(0x99, 0x33, 0x00));
    lblWhy->setPalette(why);
    pg->addWidget(lblWhy, 2, 0, 1, 7);

    SuperGrid1 = new QTableView(this);
    SuperGrid1->setObjectName(QStringLiteral("SuperGrid1"));
    SuperGrid1->setModel(&m_register->sheet());
    // The captions are row 0 of the sheet itself, so both Qt headers are hidden. Data rows
    // therefore start at 1, and row 0 has to be left out wherever rows are handled.
    SuperGrid1->horizontalHeader()->hide();
    SuperGrid1->verticalHeader()->hide();
    SuperGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    SuperGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    SuperGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SuperGrid1->setFont(QFont(QStringLiteral("宋体"), 9));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addWidget(m_panel);
    layout->addWidget(SuperGrid1, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->setObjectName(QStringLiteral("CTBCtrl1"));
    // Both bars send their mouse presses through eventFilter, so a right click gives the same menu
    // whichever of them is showing.
    Toolbar1->installEventFilter(this);
    CTBCtrl1->installEventFilter(this);

    // A press on row 0 is a press on a caption and sorts by that column; a press on any other row
    // makes it the register's current row.
    connect(SuperGrid1, &QTableView::pressed, this, [this](const QModelIndex& at) {
        if (at.row() == 0) sortByColumn(at.column());
        else m_register->setCurrentRow(at.row());
        // The small bar shows what the row rule set.
        if (!BigButtonTicked()) CTBCtrl1->Redraw();
    });
    connect(SuperGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& at) {
        if (at.row() > 0) ButtonClick(QStringLiteral("update"));
    });
    // The register owns the current row and the grid follows it. The view is touched only if it
    // stands elsewhere, which avoids selecting the same row again after a mouse press.
    connect(m_register, &NoteRegister::currentRowChanged, this, [this](int row, bool again) {
        if (row > 0 && SuperGrid1->currentIndex().row() != row) SuperGrid1->selectRow(row);
        rowRule(row, again);
    });
    connect(m_register, &NoteRegister::totalsChanged, this, [this] { showTotals(); });
    connect(m_register, &NoteRegister::repaintWanted, SuperGrid1->viewport(), [this] { SuperGrid1->viewport()->update(); });
}

frmPJsign::~frmPJsign() = default;

// The control is made on first use and kept, so that the handler storing a changed format is
// attached once and not with every print.
print::PrintControl& frmPJsign::printControl()
{
    if (!m_print) {
        m_print = std::make_unique<print::PrintControl>();
        // A format the user changes is kept for the next print.
        StorePrnFormatOnChange(*m_print, PrnModuleId(QStringLiteral("_PJSign_")));
    }
    return *m_print;
}

// Sets up everything that depends on the ledger side and the session. It runs once, guarded by
// m_opened, so each later FillNoteGrid can call it without resetting the columns.
void frmPJsign::opening()
{
    if (m_opened) return;
    m_opened = true;
    // Sizes are in twips, at 15 to the pixel, so this gives 612 by 467 pixels.
    resize(9180 / 15, 7005 / 15);
    setWindowIcon(ModuleIcon(m_sysId));
    const bool ap = m_sysId == QLatin1String("AP");
    setProperty("HelpContextID", ap ? kHelpAp : kHelpAr);
    GridSheet& sheet = m_register->sheet();
    sheet.setFont(QStringLiteral("宋体"), 9);
    const QStringList captions = QString::fromUtf8(kCaptions).split(u'|');
    const QFontMetrics fm(SuperGrid1->font());
    for (int c = 0; c < NoteCol::Count; ++c) {
        // There are 25 captions, so a column past the last one gets an empty caption and no width.
        const QString raw = c < captions.size() ? QString(captions[c]).remove(u'^') : QString();
        sheet.setText(0, c, raw.trimmed());
        sheet.setColAlignment(c, kAlign[c]);
        // The blanks around the caption are measured too, which is why the width comes from the
        // raw text and the cell gets the trimmed one. A caption 92 pixels wide becomes 100 with
        // the margin and is stored as 1500 twips.
        const int px = raw.isEmpty() ? 0 : fm.horizontalAdvance(raw) + 8;
        // Columns from AutoId on get width 0 and so are hidden below. Their text is still filled
        // in, because the other methods read the note's key and version from there.
        sheet.setColWidth(c, c >= NoteCol::AutoId ? 0 : px * 15);
    }
    // The payables side has no TX and BS buttons, hides the columns listed in kPayablesHidden and
    // names the unit column differently. This must come before the loop that turns zero widths
    // into hidden columns.
    if (ap) {
        for (const char* key : {"TX", "BS"}) m_buttons.value(QString::fromLatin1(key).toLower())->setVisible(false);
        for (int c : kPayablesHidden) sheet.setColWidth(c, 0);
        sheet.setText(0, NoteCol::Unit, QStringLiteral("收票单位"));
    }
    for (int c = 0; c < NoteCol::Count; ++c) {
        SuperGrid1->setColumnHidden(c, sheet.colWidth(c) == 0);
        if (sheet.colWidth(c) > 0) SuperGrid1->setColumnWidth(c, sheet.colWidth(c) / 15);
    }
    // The closed month is read once here and kept in m_monthClosed. rowRule relies on that value
    // to turn the buttons off again after each change of row.
    if (HasCurrentSession()) m_monthClosed = NoteLoginMonthClosed(CurrentSession());
    if (m_monthClosed) {
        for (const char* key : {"add", "update", "delete", "tx", "bs", "zc", "js", "jx"})
            m_buttons.value(QLatin1String(key))->setEnabled(false);
        // Has to follow the disabling above, since showWhy puts the reason only into the tips of
        // buttons that are already off.
        showWhy(NoteMonthClosedWhy(CurrentSession()));
    }
    SetGridStyle(SuperGrid1);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    CTBCtrl1->Redraw();
}

// Takes over ownership of the claim, which this window then holds until closeEvent releases it.
void frmPJsign::holdClaim(TaskClaim claim) { m_claim = std::move(claim); }

void frmPJsign::showTotals()
{
    lblNum->setText(QString::number(m_register->noteCount()) + QStringLiteral(" 张"));
    lblTotal1->setText(m_register->faceTotal().toGroupedString(2));
    lblTotal2->setText(m_register->balanceTotal().toGroupedString(2));
}

// Copies record r of the window just read into sheet row `row`. The two numbers differ: the sheet
// counts on across all windows and has its captions in row 0, so the sheet row also serves as the
// serial number shown.
void frmPJsign::fillRow(int row, const RecordSet& rs, int r)
{
    NoteRegister& g = *m_register;
    const auto f = [&](const char* name) { return rs.at(r, QLatin1String(name)); };
    const auto text = [&](const char* name) { return f(name).toString(); };
    g.setText(row, NoteCol::RowNo, QString::number(row));
    g.setText(row, NoteCol::ReceiptDate, dateCell(f("dReceiptDate")));
    g.setText(row, NoteCol::TypeName, text("cTypeName"));
    g.setText(row, NoteCol::Number, text("cVouchID"));
    g.setText(row, NoteCol::Unit, text("cDwName"));
    g.setText(row, NoteCol::Bank, text("cBank1"));
    g.setText(row, NoteCol::Endorser, text("cEndName"));
    g.setText(row, NoteCol::EndorseAmount, moneyCell(f("iEndorAmount"), true));
    g.setText(row, NoteCol::Face, moneyCell(f("iAmount1"), true));
    g.setText(row, NoteCol::Rate, rateCell(f("iRate")));
    g.setText(row, NoteCol::Balance, moneyCell(f("iRAmount"), false));
    g.setText(row, NoteCol::SignDate, dateCell(f("dSignDate")));
    g.setText(row, NoteCol::ExpireDate, dateCell(f("dExpireDate")));
    g.setText(row, NoteCol::Department, text("cDepName"));
    g.setText(row, NoteCol::Person, text("cPersonName"));
    g.setText(row, NoteCol::ProcName, text("cProcName"));
    g.setText(row, NoteCol::ProcDate, dateCell(f("dDate")));
    // cBank2 has two uses, told apart by the processing code. With 9D it goes into the discount
    // bank column; with 9E it goes into the endorsee column, as cBankName if there is one and as
    // the bare cBank2 otherwise. With any other code neither column is written.
    const QString code = text("cProcStyle").trimmed();
    const QString bank2 = text("cBank2");
    if (code == QLatin1String("9D")) g.setText(row, NoteCol::DiscountBank, bank2);
    if (code == QLatin1String("9E") && !bank2.isEmpty()) {
        const QString name = text("cBankName");
        g.setText(row, NoteCol::Endorsee, name.isEmpty() ? bank2 : name);
    }
    const Field rate = f("iDisctIntrest");
    if (!rate.isNull()) g.setText(row, NoteCol::DiscountRate, rate.toDouble() == 0 ? QString() : QString::number(rate.toDouble()) + u'%');
    g.setText(row, NoteCol::Interest, moneyCell(f("iIntrest"), true));
    g.setText(row, NoteCol::Expense, moneyCell(f("iExpense"), true));
    g.setText(row, NoteCol::ProcAmount, moneyCell(f("iAmount2"), true));
    g.setText(row, NoteCol::ProcOperator, text("coperator2"));
    // These two cells are read back later: the key finds the note for changing, deleting and
    // processing, and the version goes along with a delete or an operation. Don't reformat them
    // for display.
    g.setText(row, NoteCol::AutoId, text("Auto_ID"));
    g.setText(row, NoteCol::Version, text("Zorvts").trimmed());
}

// Reloads the whole grid from the statement. keepDialog leaves an open frmPjFind visible;
// otherwise it is hidden once the first window has brought rows, so that a search without a hit
// leaves the dialog in place.
void frmPJsign::FillNoteGrid(const QString& status, const NoteStatement& statement, bool keepDialog)
{
    Q_UNUSED(status);
    opening();
    // Stored before the query runs, so the refresh button and the reload after a delete repeat
    // this statement even if this load finds nothing or fails.
    StrFind = statement;
    NoteRegister& g = *m_register;
    GridSheet& sheet = g.sheet();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores repainting and the cursor on every way out: the early return for an empty result,
    // the normal end and an exception. Override cursors stack in Qt, so each set needs its one
    // restore.
    struct Restore {
        QTableView* view;
        ~Restore()
        {
            view->setUpdatesEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } restore{SuperGrid1};
    // Read before clearRows, so that the same row number can be chosen again after the load.
    const int keep = g.currentRow();
    try {
        const Session s = CurrentSession();
        // An empty record set asks for the first window; later calls pass the window just read,
        // from which the statement goes on.
        RecordSet rs = statement.next(*s.db, RecordSet());
        if (rs.isEmpty()) {
            g.clearRows();
            g.setTotals(0, Money(), Money());
            Label3->setText(QStringLiteral("-1"));
            g.setCurrentRow(0);
            return;
        }
        if (!keepDialog)
            if (QWidget* dialog = FindForm(QStringLiteral("frmPjFind"))) dialog->hide();
        // Lets the hidden dialog vanish from the screen before the load keeps the thread busy.
        QCoreApplication::processEvents();
        g.clearRows();
        g.setTotals(0, Money(), Money());
        SuperGrid1->setUpdatesEnabled(false);
        int count = 0;
        Money face, balance;
        while (!rs.isEmpty()) {
            int row = sheet.rows();
            // Makes room for the whole window at once; `row` then starts at the first of the new
            // rows.
            sheet.setRows(row + rs.recordCount());
            for (int r = 0; r < rs.recordCount(); ++r, ++row) {
                fillRow(row, rs, r);
                // A note counts once per run of its rows.
                if (sheet.text(row, NoteCol::AutoId) != sheet.text(row - 1, NoteCol::AutoId)) {
                    // Only a change of Auto_ID adds to the totals, since a note with several
                    // processing rows repeats its amounts in each. Keys 7, 7, 9 with faces 100,
                    // 100, 50 give two notes and 150. This needs the rows of a note to be
                    // adjacent; the first data row is compared with the caption row and so counts.
                    ++count;
                    face += rs.at(r, QStringLiteral("iAmount1")).toMoney();
                    balance += rs.at(r, QStringLiteral("iRAmount")).toMoney();
                }
                g.setTotals(count, face, balance);
                if (row % kRepaintEvery == 0) {
                    // Repainting is off during the load for speed. Every hundredth row it is
                    // turned on just long enough for the pending events to paint the rows so far
                    // and the running totals.
                    SuperGrid1->setUpdatesEnabled(true);
                    QCoreApplication::processEvents();
                    SuperGrid1->setUpdatesEnabled(false);
                }
            }
            // A window that isn't full is the last, which saves a query. If the last window
            // happens to be exactly full, the next call brings an empty one and the loop condition
            // ends the load.
            if (rs.recordCount() < kNoteFeedWindow) break;
            rs = statement.next(*s.db, rs);
        }
        SuperGrid1->setUpdatesEnabled(true);
        // The captions' widths are where the columns start; the rows widen them.
        for (int c = 0; c < NoteCol::Count; ++c)
            if (!SuperGrid1->isColumnHidden(c)) {
                // Fits the column to its contents first, then widens it back if that made it
                // narrower than its caption's starting width.
                SuperGrid1->resizeColumnToContents(c);
                if (SuperGrid1->columnWidth(c) < sheet.colWidth(c) / 15) SuperGrid1->setColumnWidth(c, sheet.colWidth(c) / 15);
            }
        // The row rule runs for the current row whichever it is.
        Label3->setText(QStringLiteral("-1"));
        // Keeps the row number, not the note: after a reload another note may stand there. If the
        // old number is out of range, the first row is taken.
        g.setCurrentRow(keep >= 1 && keep <= g.dataRows() ? keep : 1);
    } catch (const std::exception& e) {
        PlainMsgBox(QString::fromUtf8(e.what()), QStringLiteral("提示"), mb::Information);
    }
}

// Writes the captions and tips back from kButtons and redraws the large-button bar. Separators
// have no action and are passed over.
void frmPJsign::TBReDraw()
{
    for (const ToolBarButton& b : kButtons) {
        if (!*b.key) continue;
        if (QAction* a = m_buttons.value(QString::fromLatin1(b.key).toLower())) {
            a->setText(QString::fromUtf8(b.caption));
            a->setToolTip(QString::fromUtf8(b.caption));
        }
    }
    CTBCtrl1->Redraw();
}

// Switches the buttons that act on an existing note. "add" is left out because it needs no row.
void frmPJsign::setButtons(bool on)
{
    for (const char* key : {"update", "delete", "tx", "bs", "zc", "js", "jx"}) m_buttons.value(QLatin1String(key))->setEnabled(on);
}

// Works out which buttons the current row allows. It starts with everything on and narrows that by
// the answer of NoteButtonStates; without a row, a session or a found note the buttons stay on,
// and the called methods do their own checks. `again` forces a run for the row already handled.
void frmPJsign::rowRule(int row, bool again)
{
    if (!again && Label3->text() == QString::number(row)) return;
    Label3->setText(QString::number(row));
    setButtons(true);
    m_state = NoteButtons{};
    QAction* bs = m_buttons.value(QStringLiteral("bs"));
    // The caption may still be the return word from the row before, so it is reset first.
    // endorseOrReturn reads this text to decide what to do.
    bs->setText(kEndorseWord);
    bs->setToolTip(kEndorseWord);
    if (row > 0 && HasCurrentSession()) {
        const NoteRegister& g = *m_register;
        NoteRowFacts facts;
        // The facts come from the grid's text, not from a new query, so they are as old as the
        // last load.
        facts.autoId = g.text(row, NoteCol::AutoId).toLongLong();
        facts.balance = NoteRegister::cellMoney(g.text(row, NoteCol::Balance));
        facts.hasRate = !g.text(row, NoteCol::Rate).trimmed().isEmpty();
        // The cell holds dashes while this parse takes slashes, so the text passes through
        // CheckDateText first. A text that doesn't fit gives an invalid date.
        facts.expiry = QDate::fromString(CheckDateText(g.text(row, NoteCol::ExpireDate), false), QStringLiteral("yyyy/MM/dd"));
        NoteButtons b;
        if (Guarded(QStringLiteral("票据管理"), [&] { b = NoteButtonStates(CurrentSession(), facts); }) && b.found) {
            m_state = b;
            m_buttons.value(QStringLiteral("update"))->setEnabled(b.modify);
            m_buttons.value(QStringLiteral("delete"))->setEnabled(b.remove);
            m_buttons.value(QStringLiteral("tx"))->setEnabled(b.TX);
            bs->setEnabled(b.BS);
            m_buttons.value(QStringLiteral("zc"))->setEnabled(b.ZC);
            m_buttons.value(QStringLiteral("js"))->setEnabled(b.JS);
            m_buttons.value(QStringLiteral("jx"))->setEnabled(b.JX);
            bs->setText(b.bsCaption());
            bs->setToolTip(b.bsCaption());
        }
    }
    // While the login month is closed nothing is changed or processed.
    if (m_monthClosed) setButtons(false);
    // The closed month outranks the reason belonging to the note. The call must come after all
    // enabling above, because showWhy looks at the state of each button.
    showWhy(m_monthClosed && HasCurrentSession() ? NoteMonthClosedWhy(CurrentSession()) : m_state.fixedWhy);
    CTBCtrl1->Redraw();
}

// An empty reason clears the label and sets the plain captions as tips again. Buttons that are on
// get their caption as well, so no old reason is left behind from another row.
void frmPJsign::showWhy(const QString& why)
{
    lblWhy->setText(why);
    // A greyed button names its reason when the pointer rests on it.
    for (const char* key : {"add", "update", "delete"}) {
        QAction* a = m_buttons.value(QLatin1String(key));
        const bool off = !a->isEnabled() && !why.isEmpty();
        a->setToolTip(off ? a->text() + QStringLiteral("：") + why : a->text());
    }
}

// Sorts the data rows in ascending order by the text of one column, ignoring case. All cells of a
// row move together, hidden ones included, so that key and version stay with their note.
void frmPJsign::sortByColumn(int col)
{
    NoteRegister& g = *m_register;
    const int n = g.dataRows();
    if (n < 2) return;
    QList<QStringList> rows;
    rows.reserve(n);
    for (int r = 1; r <= n; ++r) {
        QStringList cells;
        for (int c = 0; c < NoteCol::Count; ++c) cells << g.text(r, c);
        rows << cells;
    }
    // The stable sort keeps the earlier order among equal cells: sorting by date and then by type
    // leaves each type in date order.
    std::stable_sort(rows.begin(), rows.end(), [col](const QStringList& a, const QStringList& b) {
        return a.at(col).compare(b.at(col), Qt::CaseInsensitive) < 0;
    });
    for (int r = 1; r <= n; ++r)
        for (int c = 0; c < NoteCol::Count; ++c) g.setText(r, c, rows.at(r - 1).at(c));
    // Another note may stand on the current row now.
    g.moveCurrentRow();
}

// Passes the mode on to PrintGrid: 0 for print, 1 for preview and 2 for output, as ButtonClick
// sets it. An empty register prints nothing.
void frmPJsign::printRows(int mode)
{
    if (m_register->dataRows() == 0) return;
    print::PrintControl& control = printControl();
    Guarded(QStringLiteral("打印"), [&] {
        PrintGrid(mode, m_register->sheet(), control, QStringLiteral("票据管理"), this, QVariant(), QVariant(),
                  LoadPrnFormat(PrnModuleId(QStringLiteral("_PJSign_"))));
    });
}

// The one entry point for the toolbar and for a double click on a row. The key is lowered first,
// so "TX" from the table and "tx" both work.
void frmPJsign::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("print")) printRows(0);
    else if (k == QLatin1String("preview")) printRows(1);
    else if (k == QLatin1String("out")) printRows(2);
    else if (k == QLatin1String("add")) addNote();
    else if (k == QLatin1String("update")) changeNote();
    else if (k == QLatin1String("delete")) deleteNote();
    else if (k == QLatin1String("find")) {
        frmPjFind dialog;
        dialog.Start();
        ShowModal(&dialog);
    } else if (k == QLatin1String("refresh")) {
        // Without an earlier search there is no statement to repeat, so nothing happens.
        if (!StrFind.isEmpty()) FillNoteGrid(cTypePj, StrFind, true);
    } else if (k == QLatin1String("tx")) runOperation(QStringLiteral("贴现"));
    else if (k == QLatin1String("zc")) runOperation(QStringLiteral("转出"));
    else if (k == QLatin1String("js")) runOperation(QStringLiteral("结算"));
    else if (k == QLatin1String("jx")) runOperation(QStringLiteral("计息"));
    else if (k == QLatin1String("bs")) endorseOrReturn();
    else if (k == QLatin1String("help")) ShowHelp(this, property("HelpContextID").toLongLong());
    else if (k == QLatin1String("exit")) close();
}

void frmPJsign::addNote()
{
    // The claim is taken before the window is built and then moved into it. Adding, changing and
    // deleting use the same claim name, so they share one claim on each ledger side.
    TaskClaim claim = TaskClaim::take(m_sysId + kNoteEditClaim);
    if (!claim.held()) return;
    frmPJadd w;
    w.setRegister(m_register);
    w.holdClaim(std::move(claim));
    w.setWindowTitle(kNoteAddCaption);
    w.Start();
    ShowModal(&w);
}

// Opens the current note for changing, or only for viewing. Each obstacle in turn (rights, earlier
// processing, an opening note, a lock, an audited or written-off bill) either ends the attempt or,
// if the user agrees, clears `editable` and goes on.
void frmPJsign::changeNote()
{
    const int row = m_register->currentRow();
    if (row < 1) {
        SysMsgBox(QStringLiteral("请您选择要修改的票据"), mb::Information);
        return;
    }
    const Session s = CurrentSession();
    const QString key = m_register->text(row, NoteCol::AutoId).trimmed();
    RecordSet note;
    if (!Guarded(QStringLiteral("票据管理"), [&] {
            note = s.db->query(QStringLiteral("SELECT * FROM Ap_Note WHERE Auto_ID = ? AND cFlag = ?"), {key.toLongLong(), m_sysId});
        }))
        return;
    if (note.isEmpty()) {
        SysMsgBox(QStringLiteral("此票据已删除,请刷新"), mb::Information);
        return;
    }
    bool editable = true;
    // Turns the answer to a question into a decision: Yes switches to viewing and returns true,
    // anything else returns false and makes the caller leave.
    const auto viewOnly = [&](int answer) {
        if (answer != mb::IdYes) return false;
        editable = false;
        return true;
    };
    QString reason;
    if (!CheckNoteRights(reason)
        && !viewOnly(PlainMsgBox(QStringLiteral("你不能修改票据，由于\r\n") + reason + QStringLiteral("\r\n只能查看，是否继续？"),
                                 QStringLiteral("提示 "), mb::YesNo | mb::Information)))
        return;
    const QString type = note["cVouchType"].toString();
    // This local hides the method opening() for the rest of the function.
    const bool opening = note["bStartFlag"].toBool();
    bool processed = false;
    if (!Guarded(QStringLiteral("票据管理"), [&] {
            processed = s.db->scalar(QStringLiteral("SELECT 1 FROM Ap_Note_Sub WHERE cLink = ?"), {note["cLink"].toString()}).isValid();
        }))
        return;
    if (processed && !viewOnly(SysMsgBox(QStringLiteral("此票据已处理过,只能查看,是否继续"), mb::YesNo | mb::Question))) return;
    // `editable` is tested first, so a user who has already agreed to view only isn't asked again
    // for this reason. The lock and bill checks below do the same.
    if (editable && opening && !viewOnly(SysMsgBox(QStringLiteral("此票据为期初票据,只能查看,是否继续"), mb::YesNo | mb::Question)))
        return;
    bool locked = false;
    if (!Guarded(QStringLiteral("票据管理"), [&] { locked = LockDoc(type, QStringLiteral("修改"), s.operatorName, s.machineName, key); }))
        return;
    // From here on the early exits that follow a successful lock must call this, or the note would
    // stay locked for others.
    const auto unlock = [&] { Guarded(QStringLiteral("票据管理"), [&] { UnlockDoc(type, key); }); };
    if (editable && !locked && !viewOnly(SysMsgBox(QStringLiteral("此票据被锁定,只能查看,是否继续"), mb::YesNo | mb::Question))) return;
    RecordSet bill;
    if (!Guarded(QStringLiteral("票据管理"), [&] {
            bill = s.db->query(QStringLiteral("SELECT cCancelMan, cSSCode, Zorvts, cCheckMan FROM Ap_CloseBill WHERE iID = ?"),
                               {note["iCloseID"].toInt64()});
        })) {
        unlock();
        return;
    }
    // An opening note may lack a settlement bill; for any other note a missing bill ends the
    // attempt.
    if (bill.isEmpty() && !opening) {
        SysMsgBox(QStringLiteral("找不到此票据所对应结算单,修改失败"), mb::Information);
        unlock();
        return;
    }
    if (!opening) {
        // Returns true to go on, either because the column is blank, because viewing was already
        // agreed or because the user agrees now. On a refusal it gives the lock back and returns
        // false.
        const auto offer = [&](const char* column, const QString& text) {
            if (!editable || bill[QLatin1String(column)].toString().trimmed().isEmpty()) return true;
            if (viewOnly(SysMsgBox(text, mb::YesNo | mb::Question))) return true;
            unlock();
            return false;
        };
        if (!offer("cCheckMan", QStringLiteral("此票据对应的结算单已审核,只能查看,是否继续"))) return;
        if (!offer("cCancelMan", QStringLiteral("此票据对应的结算单已核销,只能查看,是否继续"))) return;
    }
    TaskClaim claim;
    // Viewing needs no claim, so in that case the empty one is moved into the window.
    if (editable) {
        claim = TaskClaim::take(m_sysId + kNoteEditClaim);
        if (!claim.held()) {
            unlock();
            return;
        }
    }
    frmPJadd w;
    w.setRegister(m_register);
    w.holdClaim(std::move(claim));
    // Hands the type and key of the note to the window. This method doesn't unlock after the
    // dialog, so the lock is no longer its business from here.
    w.setLockedNote(type, key.toLongLong());
    w.setWindowTitle(kNoteModifyCaption);
    w.Start();
    w.Zorvts = bill.isEmpty() ? QString() : bill["Zorvts"].toString();
    const auto cell = [&](int col) { return m_register->text(row, col); };
    if (m_sysId != QLatin1String("AP")) w.Edit1->setText(cell(NoteCol::ReceiptDate));
    w.Combo1->setCurrentText(cell(NoteCol::TypeName));
    w.Edit2->setText(cell(NoteCol::Number));
    w.Edit3->setText(cell(NoteCol::Unit));
    w.Combo2->setEditText(cell(NoteCol::Bank));
    w.Edit4->setText(cell(NoteCol::Endorser));
    if (!cell(NoteCol::Face).trimmed().isEmpty()) {
        // OriSum takes the face amount first and is then replaced by the endorsed amount if that
        // isn't zero. With a face of 1,000.00 and an endorsement of 800.00, Edit6 shows 1000.00,
        // Edit5 shows 800.00 and OriSum ends as 800.
        w.OriSum = NoteRegister::cellMoney(cell(NoteCol::Face));
        w.Edit6->setText(w.OriSum.toString(2));
    }
    if (!NoteRegister::cellMoney(cell(NoteCol::EndorseAmount)).isZero()) {
        w.OriSum = NoteRegister::cellMoney(cell(NoteCol::EndorseAmount));
        w.Edit5->setText(w.OriSum.toString(2));
    }
    // Cuts off the percent sign that rateCell appended: "5.25%" becomes "5.25".
    if (const QString rate = cell(NoteCol::Rate).trimmed(); !rate.isEmpty()) w.Edit7->setText(rate.left(rate.size() - 1));
    w.Edit8->setText(cell(NoteCol::SignDate));
    w.Edit9->setText(cell(NoteCol::ExpireDate));
    w.Edit10->setText(cell(NoteCol::Department));
    w.Edit11->setText(cell(NoteCol::Person));
    if (!bill.isEmpty()) {
        // The session may come without the archive service; the style then stays as the window set
        // it.
        const QString style = s.pub ? s.pub->CodeName(PubSvc::Archive::SettleStyle, bill["cSSCode"].toString(), PubSvc::kCodeToName) : QString();
        if (!style.isEmpty()) w.Combo3->setCurrentText(style);
    }
    w.edtDigest->setText(note["cDigest"].toString());
    // Viewing turns the button off. The second condition keeps it off if the window had already
    // disabled it itself.
    w.Command7->setEnabled(editable && w.Command7->isEnabled());
    ShowModal(&w);
}

// Differs from DeleteNote only by the case of its first letter: this one takes the claim and
// reloads the grid, the other does the checking and deleting.
void frmPJsign::deleteNote()
{
    TaskClaim claim = TaskClaim::take(m_sysId + kNoteEditClaim);
    if (!claim.held()) return;
    if (DeleteNote() && !StrFind.isEmpty()) FillNoteGrid(cTypePj, StrFind, true);
}

// Deletes the current note after checking rights, locks and the state of its bill. A true result
// makes deleteNote reload the grid; refusals and failed database calls return false.
bool frmPJsign::DeleteNote()
{
    const int row = m_register->currentRow();
    if (row > 0) {
        QString reason;
        if (!CheckNoteRights(reason)) {
            PlainMsgBox(QStringLiteral("你不能删除此张单据,由于\r\n") + reason, QStringLiteral("提示 "), mb::Information);
            return false;
        }
    }
    if (row < 1) {
        SysMsgBox(QStringLiteral("请您选择要删除的票据"), mb::Information);
        return false;
    }
    if (SysMsgBox(QStringLiteral("确认删除序号为") + m_register->text(row, NoteCol::RowNo) + QStringLiteral("的票据吗？"),
                  mb::YesNo | mb::Question)
        != mb::IdYes)
        return true;
    const Session s = CurrentSession();
    const QString key = m_register->text(row, NoteCol::AutoId).trimmed();
    RecordSet note;
    if (!Guarded(QStringLiteral("票据管理"), [&] {
            note = s.db->query(QStringLiteral("SELECT cVouchType, iCloseID, bStartFlag FROM Ap_Note WHERE Auto_ID = ? AND cFlag = ?"),
                               {key.toLongLong(), m_sysId});
        }))
        return false;
    if (note.isEmpty()) {
        SysMsgBox(QStringLiteral("此票据已删除"), mb::Information);
        return false;
    }
    const QString type = note["cVouchType"].toString();
    bool locked = false;
    if (!Guarded(QStringLiteral("票据管理"), [&] { locked = LockDoc(type, QStringLiteral("删除"), s.operatorName, s.machineName, key); }))
        return false;
    if (!locked) {
        SysMsgBox(QStringLiteral("此票据被锁定,不能删除！"), mb::Information);
        return false;
    }
    // Every way out from here gives back the locks taken.
    QString billType;
    QString billKey;
    // Runs its function when the method is left, whichever return is taken. The lambda refers to
    // billType and billKey, so both must be declared above it: locals are destroyed in reverse
    // order, and they have to outlive it.
    struct Release {
        std::function<void()> run;
        ~Release() { run(); }
    } release{[&] {
        Guarded(QStringLiteral("票据管理"), [&] {
            // billKey stays empty until the bill's lock has been obtained, so a bill locked by
            // somebody else isn't unlocked here.
            if (!billKey.isEmpty()) UnlockDoc(billType, billKey);
            UnlockDoc(type, key);
        });
    }};
    if (note["bStartFlag"].toBool()) {
        SysMsgBox(QStringLiteral("此票据为期初票据,不能删除"), mb::Information);
        return false;
    }
    RecordSet bill;
    if (!Guarded(QStringLiteral("票据管理"), [&] {
            bill = s.db->query(QStringLiteral("SELECT iID, cVouchType, cCheckMan, cCancelMan FROM Ap_CloseBill WHERE iID = ?"),
                               {note["iCloseID"].toInt64()});
        }))
        return false;
    // A note without a bill skips the checks below and goes straight to the delete.
    if (!bill.isEmpty()) {
        const QString id = bill["iID"].toString();
        bool billLocked = false;
        if (!Guarded(QStringLiteral("票据管理"), [&] {
                billLocked = LockDoc(bill["cVouchType"].toString(), QStringLiteral("删除"), s.operatorName, s.machineName, id);
            }))
            return false;
        if (!billLocked) {
            SysMsgBox(QStringLiteral("此票据对应的单据被锁定,不能删除！"), mb::Information);
            return false;
        }
        // Set only after the lock is held, and before the checks below, so that their returns
        // already release the bill as well.
        billType = bill["cVouchType"].toString();
        billKey = id;
        if (!bill["cCheckMan"].toString().trimmed().isEmpty()) {
            SysMsgBox(QStringLiteral("此票据对应的单据已审核,不能删除！"), mb::Information);
            return false;
        }
        if (!bill["cCancelMan"].toString().trimmed().isEmpty()) {
            SysMsgBox(QStringLiteral("此票据对应的单据已核消,不能删除！"), mb::Information);
            return false;
        }
    }
    NoteDeleteAnswer a;
    // The qualification is needed because the member of the same name hides the free function. The
    // version from the grid goes along, so the delete is tied to the state of the note that the
    // user saw.
    if (!Guarded(QStringLiteral("票据管理"), [&] { a = arap::DeleteNote(s, key.toLongLong(), m_register->text(row, NoteCol::Version)); }))
        return false;
    if (!a.ok) {
        if (a.text == kNoteChanged) SysMsgBox(a.text, mb::Information);
        else PlainMsgBox(a.text, QStringLiteral("提示"), mb::Information);
        return false;
    }
    return true;
}

// Without a current row the answer is yes, which leaves it to the callers to ask for a selection.
// The unit, department and endorser are checked as the grid shows them.
bool frmPJsign::CheckNoteRights(QString& reason)
{
    const int row = m_register->currentRow();
    if (row < 1) return true;
    NoteRightsAnswer a;
    if (!Guarded(QStringLiteral("票据管理"), [&] {
            a = arap::CheckNoteRights(CurrentSession(), m_register->text(row, NoteCol::Unit),
                                      m_register->text(row, NoteCol::Department), m_register->text(row, NoteCol::Endorser));
        })) {
        // A failed check counts as a refusal, but with an empty reason. runOperation and
        // endorseOrReturn take that as the sign to show no message of their own.
        reason.clear();
        return false;
    }
    reason = a.reason;
    return a.allowed;
}

void frmPJsign::runOperation(const QString& word)
{
    if (m_register->currentRow() > 0) {
        QString reason;
        if (!CheckNoteRights(reason)) {
            if (!reason.isEmpty())
                PlainMsgBox(QStringLiteral("你不能对此张单据进行") + word + QStringLiteral("操作,由于\r\n") + reason,
                            QStringLiteral(" 提示"), mb::Information);
            return;
        }
    }
    // Operations use another claim name than editing. The claim is a local here, so it lives until
    // OpenNoteOperation returns, which is after the modal window has closed.
    TaskClaim claim = TaskClaim::take(m_sysId + kNoteOperationClaim);
    if (!claim.held()) return;
    OpenNoteOperation(word);
}

// One button serves two operations, and its caption, set by rowRule, tells which is meant.
void frmPJsign::endorseOrReturn()
{
    const QString word = m_buttons.value(QStringLiteral("bs"))->text();
    const int row = m_register->currentRow();
    if (row > 0) {
        QString reason;
        if (!CheckNoteRights(reason)) {
            if (!reason.isEmpty())
                PlainMsgBox(QStringLiteral("你不能对此张单据进行") + word + QStringLiteral("操作, 由于\r\n") + reason,
                            QStringLiteral(" 提示"), mb::Information);
            return;
        }
    }
    NoteOpState state;
    QString last;
    if (!Guarded(QStringLiteral("票据管理"), [&] {
            const Session s = CurrentSession();
            // The state is read again from the database, because the caption may date from an
            // older load. Without a row the link is empty.
            const QString link = row > 0 ? NoteLinkOf(s, m_register->text(row, NoteCol::AutoId).toLongLong()) : QString();
            LastNoteProc(s, state, link, last);
        }))
        return;
    TaskClaim claim = TaskClaim::take(m_sysId + kNoteOperationClaim);
    if (!claim.held()) return;
    // Caption and fresh state must agree; if the note has changed in between, no window opens.
    if (word == kEndorseWord && state.bBS) OpenNoteOperation(kEndorseWord);
    else if (word == kReturnWord && state.bTP) OpenNoteOperation(kReturnWord);
}

// Carries out the part common to all operations: read the note afresh, lock it, open the window
// that belongs to the word and unlock again. The caller must already hold the operation claim.
void frmPJsign::OpenNoteOperation(const QString& word)
{
    // The words double as keys, so a word passed by runOperation or endorseOrReturn must match an
    // entry exactly. An unlisted word would give an empty window name.
    static const QHash<QString, QString> windows{
        {QStringLiteral("背书"), QStringLiteral("frmPJBack")},   {QStringLiteral("转出"), QStringLiteral("frmPJchange")},
        {QStringLiteral("贴现"), QStringLiteral("frmPJtx")},     {QStringLiteral("结算"), QStringLiteral("frmPJsettle")},
        {QStringLiteral("计息"), QStringLiteral("frmPJJX")},     {QStringLiteral("退票"), QStringLiteral("frmPJTP")},
    };
    const int row = m_register->currentRow();
    if (row < 1) {
        SysMsgBox(QStringLiteral("请您选择要") + word + QStringLiteral("的票据"), mb::Information);
        return;
    }
    const Session s = CurrentSession();
    NoteForOperation note;
    if (!Guarded(QStringLiteral("票据管理"), [&] {
            // Key and version are both passed. A note that can't be found with them is reported as
            // already processed, and the user is told to refresh.
            note = ReadNoteForOperation(s, m_register->text(row, NoteCol::AutoId).toLongLong(),
                                        m_register->text(row, NoteCol::Version));
        }))
        return;
    if (!note.found) {
        SysMsgBox(QStringLiteral("此票据已进行过其他处理,请执行刷新功能后再试。"), mb::Information);
        return;
    }
    const QString key = QString::number(note.autoId);
    bool locked = false;
    if (!Guarded(QStringLiteral("票据管理"),
                 [&] { locked = LockDoc(note.cVouchType, word, s.operatorName, s.machineName, key); }))
        return;
    if (!locked) {
        SysMsgBox(QStringLiteral("网络上其他人正在处理此票据,请稍候再试！"), mb::Information);
        return;
    }
    WindowRequest r;
    r.name = windows.value(word);
    // The window has to be modal, because the unlock below follows as soon as OpenWindow returns.
    r.modal = true;
    r.members = {{kNoteRegisterMember, QVariant::fromValue<QObject*>(m_register)},
                 {QStringLiteral("Auto_ID"), note.autoId},
                 {QStringLiteral("cLink"), note.cLink},
                 {QStringLiteral("cVouchType"), note.cVouchType}};
    Guarded(QStringLiteral("票据管理"), [&] { OpenWindow(r); });
    // Guarded separately from the opening, so the lock is given back even if the window failed to
    // open.
    Guarded(QStringLiteral("票据管理"), [&] { UnlockDoc(note.cVouchType, key); });
}

void frmPJsign::Form_Resize()
{
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    CTBCtrl1->arrange();
}

void frmPJsign::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The title stays centred over the band.
    if (m_panel->width() > 500 / 15) lblTitle->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

// A press on either bar brings the window to the front. A right press also opens the toolbar menu
// and is swallowed; a left press goes on to the button below it.
bool frmPJsign::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Toolbar1 || watched == CTBCtrl1) && event->type() == QEvent::MouseButtonPress) {
        BringFormToFront(this);
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            if (frmMain* main = MainForm(); main && main->MnuTB) {
                const QList<QAction*> items = main->MnuTB->actions();
                // The last menu entry is ticked if the bar shows more than bare icons, so the tick
                // is brought up to date just before the menu appears.
                if (!items.isEmpty() && items.last()->isCheckable())
                    items.last()->setChecked(Toolbar1->toolButtonStyle() != Qt::ToolButtonIconOnly);
                main->MnuTB->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmPJsign::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(this, property("HelpContextID").toLongLong());
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The claim is given back here and not left to the destructor, since a closed Qt widget can live
// on hidden.
void frmPJsign::closeEvent(QCloseEvent* event)
{
    m_claim.release();
    event->accept();
}

// Looks the window up but doesn't create it: the result is null if there is no such form or it is
// of another class, so callers must check it.
frmPJsign* OpenNoteRegister() { return qobject_cast<frmPJsign*>(FindForm(QStringLiteral("frmPJsign"))); }

void RegisterNoteRegisterWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmPjFind"), [](const WindowRequest& r) {
        // Neither a claim nor the year guard: the dialog's OK claims.
        ReleaseWindowClaim(r.claim);
        // The dialog lives on the stack, which is enough because ShowModal returns after it has
        // closed; its result is passed back to the registry's caller.
        frmPjFind dialog;
        dialog.Start();
        return ShowModal(&dialog);
    });
}

}  // namespace arap
