/*
 * Lets the user adjust the balance of each aging interval and books the resulting provision less
 * the reserve already there. Start fills the grid; a committed balance goes through balanceTaken,
 * which recomputes its row, and refreshTotal then renews the sum in Edit2. The shown texts are the
 * working state: the total is summed from the cells and book reads its amount back from Edit2. The
 * claim handed to Start is given up by finish or closeEvent.
 */
#include "exchange_baddebt/windows/frmAge2.h"

#include "exchange_baddebt/BadDebtProvision.h"
#include "exchange_baddebt/windows/ProvisionKit.h"
#include "exchange_baddebt/windows/frmBpre.h"
#include "platform/db/Error.h"
#include "platform/print/PrintControl.h"
#include "platform/session/Session.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/Vouchers.h"
#include "shell/windows/Forms.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/SuperGrid.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

// Entries stand in the order of kCaptions, blanks included. The keys are lower case because
// Toolbar1_ButtonClick lowers a key before comparing it.
const ToolBarButton kAgeButtons[] = {{"print", "打印"}, {"preview", "预览"}, {"out", "输出"}, {"", ""},
                                     {"jz", "确认"},    {"", ""},             {"help", "帮助"}, {"quit", "退出"}};
// The super grid's left alignment code.
constexpr int kLeft = 1;

// The leading number of a text ("12.5abc" is 12.5, "abc" 0).
Money leadingMoney(const QString& text)
{
    // Accepts an optional sign, then digits with an optional fraction, or a fraction alone such as
    // ".5".
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch()) return Money();
    // The pattern lets "12." through, so a closing point is cut off before parsing. A number Money
    // cannot parse counts as zero.
    return Money::parse(m.captured(0).endsWith(QLatin1Char('.')) ? m.captured(0).chopped(1) : m.captured(0)).value_or(Money());
}

// Used for rates. Unlike leadingMoney it leaves commas in, so "1,234" would give 1.
double leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text.trimmed());
    return m.hasMatch() ? m.captured(0).toDouble() : 0;
}

}  // namespace

frmAge2::frmAge2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAge2"));
    setWindowTitle(QStringLiteral("账龄分析法"));
    setProperty("HelpContextID", kProvisionHelpId);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Toolbar1 = newToolbar(this, kAgeButtons, [this](const QString& key) { Toolbar1_ButtonClick(key); });
    Toolbar1->installEventFilter(this);
    SuperGrid1 = newGrid(this);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* frameBox = new QHBoxLayout(Frame1);
    frameBox->setContentsMargins(0, 0, 0, 0);
    const auto box = [this, frameBox](const char* name, const char* caption) {
        auto* label = new QLabel(QString::fromUtf8(caption), Frame1);
        auto* edit = new QLineEdit(Frame1);
        edit->setObjectName(QLatin1String(name));
        edit->setAlignment(Qt::AlignRight);
        // Both are computed: the reserve and the sum less it.
        edit->setReadOnly(true);
        edit->setMaximumWidth(160);
        frameBox->addWidget(label);
        frameBox->addWidget(edit);
        return edit;
    };
    Edit1 = box("Edit1", "坏账准备余额");
    frameBox->addSpacing(24);
    Edit2 = box("Edit2", "本次提取");
    frameBox->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(Toolbar1);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(8, 0, 8, 0);
    inner->addWidget(SuperGrid1, 1);
    inner->addWidget(Frame1);
    layout->addLayout(inner, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->installEventFilter(this);

    SuperGrid& g = grid();
    g.setCols(5);
    g.setRows(1);
    connect(&g, &SuperGrid::cellCommitted, this, [this](int row, int col) { balanceTaken(row, col); });
    // 9000 is the sum of the column widths set in Start (2200 + 2000 + 2400 + 2400); at 15 to the
    // pixel that is 600, plus 40 for margins and frame.
    resize(9000 / 15 + 40, 420);
}

frmAge2::~frmAge2() = default;

SuperGrid& frmAge2::grid() const { return SuperGrid1->grid(); }

QAction* frmAge2::button(const QString& key) const { return actionOf(Toolbar1, key); }

// Created on first use. Format changes are stored under the same "_Age_" key that print loads its
// format from.
print::PrintControl& frmAge2::PrintControl1()
{
    if (!m_print) {
        m_print = std::make_unique<print::PrintControl>();
        StorePrnFormatOnChange(*m_print, PrnModuleId(QStringLiteral("_Age_")));
    }
    return *m_print;
}

void frmAge2::TBReDraw() { applyButtonCaptions(Toolbar1, CTBCtrl1); }

void frmAge2::Start(TaskClaim claim)
{
    m_claim = std::move(claim);
    setWindowIcon(ModuleIcon(QStringLiteral("AR")));
    TBReDraw();
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    CTBCtrl1->Redraw();

    const Session s = CurrentSession();
    // Both start out empty, so a failed read of the intervals continues below like an empty list.
    // Without the parameters Edit1 stays blank, and refreshTotal counts that as zero.
    std::vector<AgeInterval> rows;
    std::optional<ProvisionPara> para;
    try {
        rows = LoadAgeIntervals(s);
        para = ReadProvisionPara(s);
    } catch (const Error& e) {
        qCWarning(lcProvisionWindows).noquote() << "aging not read:" << e.description();
    }
    SuperGrid& g = grid();
    GridSheet& sheet = g.sheet();
    g.setRows(1 + int(rows.size()));
    const char* const heads[] = {"账龄", "账龄区间", "比率(%)", "余额", "计提数"};
    // The interval's bound in column 0 gets no width; the user sees the interval text in column 1
    // instead.
    const int widths[] = {0, 2200, 2000, 2400, 2400};
    for (int c = 0; c < 5; ++c) {
        sheet.setText(0, c, QString::fromUtf8(heads[c]));
        g.setColwidth(c, widths[c]);
        sheet.setColAlignment(c, c <= 1 ? kLeft : kRight);
    }
    if (rows.empty()) {
        SysMsgBox(QStringLiteral("坏账龄区间尚未设置"), mb::Exclamation);
        // With no intervals there is nothing to print or book, so just help and quit stay usable.
        for (const char* key : {"print", "preview", "out", "jz"})
            if (QAction* a = button(QLatin1String(key))) a->setEnabled(false);
        CTBCtrl1->Redraw();
    }
    // The reserve must be in Edit1 before refreshTotal runs, since that subtracts whatever the box
    // shows.
    if (para) Edit1->setText(grouped(para->remain));
    for (int i = 0; i < int(rows.size()); ++i) {
        const AgeInterval& a = rows[size_t(i)];
        const int r = i + 1;
        g.setTextMatrix(r, 0, QString::number(a.bound));
        g.setTextMatrix(r, 1, a.days);
        g.setTextMatrix(r, 2, rateText(a.rate));
        g.setTextMatrix(r, 3, grouped(a.balance));
        // The rate is taken from the cell, not from the interval, so the first provision uses the
        // same three-decimal rate as balanceTaken does after an edit.
        g.setTextMatrix(r, 4, grouped(ProvisionOf(a.balance, leadingNumber(g.TextMatrix(r, 2)))));
        // Column 3, the balance, is the one column open to typing.
        for (int c = 0; c < 5; ++c) g.setReadOnly(r, c, c != 3);
    }
    refreshTotal();
    if (!rows.empty()) g.setCurrentCell(1, 3);
    SetGridStyle(SuperGrid1);
}

void frmAge2::balanceTaken(int row, int col)
{
    // Commits in other columns or in the header row change no balance.
    if (col != 3 || row < 1) return;
    SuperGrid& g = grid();
    const Money balance = leadingMoney(g.TextMatrix(row, 3));
    // Text without a leading number also ends up here, so "abc" becomes 0.00 with a provision of
    // 0.00.
    if (balance.isZero()) {
        g.setTextMatrix(row, 3, QStringLiteral("0.00"));
        g.setTextMatrix(row, 4, QStringLiteral("0.00"));
    } else {
        g.setTextMatrix(row, 3, balance.toString(2));
        g.setTextMatrix(row, 4, grouped(ProvisionOf(balance, leadingNumber(g.TextMatrix(row, 2)))));
    }
    refreshTotal();
}

// Sums the provisions as shown and subtracts the reserve: 300.00 and 200.00 against a reserve of
// 120.00 give 380.00. A cell that is not a number adds nothing. When the reserve exceeds the sum
// the result is negative.
void frmAge2::refreshTotal()
{
    const SuperGrid& g = grid();
    Money sum;
    for (int r = 1; r < g.Rows(); ++r) sum += shownMoney(g.TextMatrix(r, 4)).value_or(Money());
    Edit2->setText(grouped(sum - shownMoney(Edit1->text()).value_or(Money())));
}

void frmAge2::Toolbar1_ButtonClick(const QString& key)
{
    // Matches no branch below for an unknown key, which is then ignored.
    const QString k = key.toLower();
    // A disabled button does nothing, also when reached by its key.
    if (QAction* a = button(k); a && !a->isEnabled()) return;
    if (k == QLatin1String("jz")) book();
    else if (k == QLatin1String("print")) print(0);
    else if (k == QLatin1String("preview")) print(1);
    else if (k == QLatin1String("out")) print(2);
    else if (k == QLatin1String("help")) ShowHelp(this, kProvisionHelpId);
    else if (k == QLatin1String("quit")) finish(QDialog::Rejected);
}

void frmAge2::book()
{
    // Ends a cell edit still open, so that a balance just typed can reach Edit2 before the amount
    // is read from it.
    grid().EndEdit();
    const Money amount = leadingMoney(Edit2->text());
    // Zero alone is refused here; a negative amount goes on to BookProvision.
    if (amount.isZero()) {
        SysMsgBox(kZeroAmount, mb::Information);
        return;
    }
    const ProvisionBooking b = BookProvision(CurrentSession(), amount);
    // A refusal leaves the window open with its claim, so the user can correct the balances and
    // try again. Missing parameters cannot be cured here, so that case closes the window.
    if (!b.booked) {
        SysMsgBox(b.message, b.flags);
        if (b.message == kProvisionNoPara) finish(QDialog::Rejected);
        return;
    }
    // The window goes first: the voucher is made without the claim.
    finish(QDialog::Accepted);
    // The booking result is a local copy, so its number is still at hand after the window has
    // closed.
    if (SysMsgBox(kVoucherQuestion, mb::Question | mb::YesNo) == mb::IdYes)
        MakeProcPZ(QStringLiteral("9F"), b.cancelNo, QString());
}

void frmAge2::print(int mode)
{
    const GridSheet& sheet = grid().sheet();
    // With nothing below the header rows there is nothing to print, preview or output.
    if (sheet.rows() <= sheet.fixedRows()) return;
    const QString key = PrnModuleId(QStringLiteral("_Age_"));
    Guarded(QStringLiteral("打印"), [&] {
        PrintGrid(mode, sheet, PrintControl1(), QStringLiteral("账龄分析法计提坏账"), this, QVariant(), QVariant(), LoadPrnFormat(key));
    });
}

// Releases the claim itself because done() does not pass through closeEvent. The closed mark is
// set before done() so that whoever waits on the dialog already finds it.
void frmAge2::finish(int result)
{
    m_claim.release();
    m_closed = true;
    done(result);
}

void frmAge2::keyPressEvent(QKeyEvent* event)
{
    if (isHelpKey(event)) {
        ShowHelp(this, kProvisionHelpId);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmAge2::eventFilter(QObject* watched, QEvent* event)
{
    // A press of any mouse button on either bar brings the window to the front first; a press
    // other than the right button then takes its normal course.
    if ((watched == Toolbar1 || watched == CTBCtrl1) && event->type() == QEvent::MouseButtonPress) {
        raise();
        activateWindow();
        const auto* m = static_cast<QMouseEvent*>(event);
        frmMain* main = MainForm();
        if (m->button() == Qt::RightButton && main && main->MnuTB) {
            // Its text option is ticked while the buttons show captions.
            const QList<QAction*> items = main->MnuTB->actions();
            // The text option is expected as the last entry of the main window's menu; it is left
            // alone if it cannot be ticked.
            if (!items.isEmpty() && items.last()->isCheckable())
                items.last()->setChecked(Toolbar1->toolButtonStyle() != Qt::ToolButtonIconOnly);
            main->MnuTB->popup(m->globalPosition().toPoint());
            // Reporting the press as handled keeps the bar from reacting to it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Closing by the title bar comes here and not through finish, so the claim is released but
// closed() stays false.
void frmAge2::closeEvent(QCloseEvent* event)
{
    m_claim.release();
    QDialog::closeEvent(event);
}

}  // namespace arap
