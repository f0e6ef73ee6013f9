/*
 * Shows one editable data row from which the bad-debt provision is worked out, prints it and books
 * it. The column count set by SetLayout selects the variant: five columns mean the receivables
 * method, with a reserve column and a difference column, and other counts mean the sales method.
 * SetLayout has to run before Start, which fills the row from the database. After that an edit of
 * the base passes checkBase, then baseTaken recomputes the dependent cells, and book reads its
 * amount back from the cells. Label1 carries the result of the last check from the grid's handlers
 * to the toolbar.
 */
#include "exchange_baddebt/windows/frmBpre.h"

#include "exchange_baddebt/BadDebtProvision.h"
#include "exchange_baddebt/windows/ProvisionKit.h"
#include "exchange_baddebt/windows/frmAge2.h"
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

Q_LOGGING_CATEGORY(lcProvisionWindows, "arap.baddebt.provision")

namespace {

const ToolBarButton kBpreButtons[] = {{"print", "打印"}, {"preview", "预览"}, {"out", "输出"}, {"", ""},
                                      {"jz", "确认"},    {"", ""},             {"help", "帮助"}, {"exit", "退出"}};
// These words double as a flag: Toolbar1_ButtonClick compares Label1 with kFailure to see whether
// the edit was refused.
const QString kSuccess = QStringLiteral("成功");
const QString kFailure = QStringLiteral("失败");

}  // namespace

// ---------------------------------------------------------------- frmBpre

frmBpre::frmBpre(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmBpre"));
    setWindowTitle(QStringLiteral("销售收入百分比法"));
    setProperty("HelpContextID", kProvisionHelpId);
    Toolbar1 = newToolbar(this, kBpreButtons, [this](const QString& key) { Toolbar1_ButtonClick(key); });
    Toolbar1->installEventFilter(this);
    SuperGrid1 = newGrid(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->hide();

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(Toolbar1);
    auto* gridBox = new QHBoxLayout;
    gridBox->setContentsMargins(8, 4, 8, 8);
    gridBox->addWidget(SuperGrid1);
    box->addLayout(gridBox, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->installEventFilter(this);

    SuperGrid& g = grid();
    // The direct connection matters because checkBase answers through the reference `cancel`,
    // which the grid can read only if the slot has run before the signal returns.
    connect(&g, &SuperGrid::validateCell, this,
            [this](const QString& text, bool& cancel, int row, int col) { checkBase(text, cancel, row, col); },
            Qt::DirectConnection);
    connect(&g, &SuperGrid::cellCommitted, this, [this](int row, int col) { baseTaken(row, col); });
    SetLayout(QStringLiteral("^   销售总额   |^   计提比率   |^   坏账准备   "));
}

frmBpre::~frmBpre() = default;

SuperGrid& frmBpre::grid() const { return SuperGrid1->grid(); }

QString frmBpre::cell(int col) const { return grid().TextMatrix(1, col); }

QAction* frmBpre::button(const QString& key) const { return actionOf(Toolbar1, key); }

print::PrintControl& frmBpre::RTPrn1()
{
    if (!m_print) {
        m_print = std::make_unique<print::PrintControl>();
        StorePrnFormatOnChange(*m_print, PrnModuleId(QStringLiteral("_Bpre_")));
    }
    return *m_print;
}

// The number of parts between the bars becomes m_cols, so this call also decides receivables():
// the constructor's header has two bars and gives three columns, the sales method.
void frmBpre::SetLayout(const QString& header)
{
    const QStringList heads = header.split(QLatin1Char('|'));
    m_cols = int(heads.size());
    SuperGrid& g = grid();
    g.setCols(m_cols);
    g.setRows(2);
    GridSheet& sheet = g.sheet();
    for (int c = 0; c < m_cols; ++c) {
        QString h = heads.at(c);
        // A leading '^' is an alignment mark of the header string, not part of the caption; the
        // columns are right aligned whatever it says.
        if (h.startsWith(QLatin1Char('^'))) h.remove(0, 1);
        sheet.setText(0, c, h.trimmed());
        sheet.setColAlignment(c, kRight);
        g.setColwidth(c, 2000);
    }
    lockAllButBase();
}

// Only the base in column 0 is open to typing. The other columns are derived from it or read from
// the parameters.
void frmBpre::lockAllButBase()
{
    for (int c = 1; c < m_cols; ++c) grid().setReadOnly(1, c, true);
    grid().setReadOnly(1, 0, false);
}

void frmBpre::Start(TaskClaim claim)
{
    m_claim = std::move(claim);
    setWindowIcon(ModuleIcon(QStringLiteral("AR")));
    TBReDraw();
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    CTBCtrl1->Redraw();

    const Session s = CurrentSession();
    std::optional<ProvisionPara> para;
    std::optional<Money> base;
    // A failed read leaves its cell empty; the window says nothing of it.
    try {
        // The parameters are read first, so when only the base fails the rate is still shown; when
        // the parameters fail, the base is not read either.
        para = ReadProvisionPara(s);
        base = receivables() ? GetArBalance(s) : SalesProvisionBase(s);
    } catch (const Error& e) {
        qCWarning(lcProvisionWindows).noquote() << "provision base not read:" << e.description();
    }
    SuperGrid& g = grid();
    if (base) g.setTextMatrix(1, 0, grouped(*base));
    const std::optional<double> rate = para ? para->rate : std::nullopt;
    // Without a stored rate the whole base counts as the provision.
    if (!rate) {
        g.setTextMatrix(1, 1, QStringLiteral("100%"));
        g.setTextMatrix(1, 2, cell(0));
    } else {
        // The stored rate is a fraction: 0.005 is shown as a percentage of 0.5, and a base of
        // 200,000 gives a provision of 1,000.00.
        g.setTextMatrix(1, 1, rateText(*rate * 100) + QLatin1Char('%'));
        if (base) g.setTextMatrix(1, 2, grouped(base->multipliedBy(*rate, 2)));
    }
    if (receivables()) {
        const Money remain = para ? para->remain : Money();
        g.setTextMatrix(1, 3, grouped(remain));
        // The provision is read back from its cell, so the difference agrees with the rounded
        // figure on screen: 1,000.00 against a reserve of 300.00 leaves 700.00, and against
        // 1,200.00 it leaves -200.00.
        const Money provision = shownMoney(cell(2)).value_or(Money());
        g.setTextMatrix(1, 4, grouped(provision - remain));
    }
    g.setCurrentCell(1, 0);
    SetGridStyle(SuperGrid1);
    Label1->setText(kSuccess);
}

// Refuses a base that cannot be read as money or is negative; zero passes. Besides cancelling the
// edit it marks Label1 as failed, which stops the toolbar command that ended the edit.
void frmBpre::checkBase(const QString& text, bool& cancel, int row, int col)
{
    if (row != 1 || col != 0) return;
    const std::optional<Money> v = shownMoney(text);
    if (!v || *v < Money()) {
        SysMsgBox(QStringLiteral("总额应大于等于0"), mb::Exclamation);
        cancel = true;
        Label1->setText(kFailure);
    }
}

// Follows an accepted edit of the base: rewrites it in grouped form and recomputes the provision
// and, for receivables, the difference. The rate comes from the text in column 1, not from the
// database.
void frmBpre::baseTaken(int row, int col)
{
    if (row != 1 || col != 0) return;
    SuperGrid& g = grid();
    const Money base = shownMoney(cell(0)).value_or(Money());
    g.setTextMatrix(1, 0, grouped(base));
    QString percent = cell(1);
    percent.chop(1);
    g.setTextMatrix(1, 2, grouped(base.multipliedBy(percent.toDouble() / 100.0, 2)));
    if (receivables()) {
        const Money provision = shownMoney(cell(2)).value_or(Money());
        const Money remain = shownMoney(cell(3)).value_or(Money());
        g.setTextMatrix(1, 4, grouped(provision - remain));
    }
    Label1->setText(kSuccess);
}

void frmBpre::TBReDraw() { applyButtonCaptions(Toolbar1, CTBCtrl1); }

// Label1 is reset first so that an earlier refusal does not block this click. EndEdit then closes
// an open cell edit, and if checkBase refuses it the command is dropped, whichever button was
// pressed, 退出 included.
void frmBpre::Toolbar1_ButtonClick(const QString& key)
{
    Label1->setText(kSuccess);
    grid().EndEdit();
    if (Label1->text() == kFailure) return;
    const QString k = key.toLower();
    if (k == QLatin1String("jz")) book();
    else if (k == QLatin1String("print")) print(0);
    else if (k == QLatin1String("preview")) print(1);
    else if (k == QLatin1String("out")) print(2);
    else if (k == QLatin1String("help")) ShowHelp(this, kProvisionHelpId);
    else if (k == QLatin1String("exit")) close();
}

// Checks the base once more, because Start leaves the cell empty after a failed read and no edit
// need have taken place since.
void frmBpre::book()
{
    const QString what = receivables() ? QStringLiteral("应收账款总额") : QStringLiteral("销售总额");
    if (cell(0).trimmed().isEmpty()) {
        SysMsgBox(QStringLiteral("请您输入") + what, mb::Exclamation);
        return;
    }
    const std::optional<Money> base = shownMoney(cell(0));
    if (!base || *base < Money()) {
        SysMsgBox(what + QStringLiteral("应大于等于0"), mb::Exclamation);
        return;
    }
    // For receivables the amount booked is the difference to the reserve, for sales the full
    // provision. Only zero is turned away here, so a negative difference goes on to BookProvision.
    const Money amount = shownMoney(cell(receivables() ? 4 : 2)).value_or(Money());
    if (amount.isZero()) {
        SysMsgBox(kZeroAmount, mb::Exclamation);
        return;
    }
    const ProvisionBooking b = BookProvision(CurrentSession(), amount);
    if (!b.booked) {
        // Refused or failed: nothing was booked, so no voucher is offered.
        SysMsgBox(b.message, b.flags);
        return;
    }
    // The window closes whether or not the voucher is wanted, since the booking is already done;
    // closing also gives up the claim.
    if (SysMsgBox(kVoucherQuestion, mb::Question | mb::YesNo) == mb::IdYes)
        MakeProcPZ(QStringLiteral("9F"), b.cancelNo, QString());
    close();
}

void frmBpre::print(int mode)
{
    const GridSheet& sheet = grid().sheet();
    if (sheet.rows() <= sheet.fixedRows()) return;
    // The same key is used in RTPrn1 to store a changed print format, so the user's settings are
    // found again at the next print.
    const QString key = PrnModuleId(QStringLiteral("_Bpre_"));
    Guarded(QStringLiteral("打印"),
            [&] { PrintGrid(mode, sheet, RTPrn1(), QStringLiteral(" 坏账计提"), this, QVariant(), QVariant(), LoadPrnFormat(key)); });
}

void frmBpre::keyPressEvent(QKeyEvent* event)
{
    if (isHelpKey(event)) {
        ShowHelp(this, kProvisionHelpId);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmBpre::eventFilter(QObject* watched, QEvent* event)
{
    // A press on either bar brings this window to the front; the event is then passed on, so the
    // button still gets its click.
    if ((watched == Toolbar1 || watched == CTBCtrl1) && event->type() == QEvent::MouseButtonPress) {
        raise();
        activateWindow();
    }
    return QWidget::eventFilter(watched, event);
}

void frmBpre::closeEvent(QCloseEvent* event)
{
    m_claim.release();
    event->accept();
}

void RegisterProvisionWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmBpre"), [](const WindowRequest& r) {
        // The window is created on the heap because it is modeless and has to outlive this
        // handler. An empty caption or header keeps the constructor's title and three columns.
        auto* w = new frmBpre;
        const QString caption = r.members.value(QStringLiteral("Caption")).toString();
        if (!caption.isEmpty()) w->setWindowTitle(caption);
        const QString header = r.members.value(QStringLiteral("GridHeader")).toString();
        if (!header.isEmpty()) w->SetLayout(header);
        w->Start(TaskClaim::adopt(r.claim));
        ShowModeless(w);
        w->showMaximized();
        return 1;
    });
    registry.add(QStringLiteral("frmAge2"), [](const WindowRequest& r) {
        // A local object is enough here: ShowModal returns only when the dialog is finished, and
        // its result goes back to the caller.
        frmAge2 w;
        w.Start(TaskClaim::adopt(r.claim));
        return ShowModal(&w);
    });
}

}  // namespace arap
