#include "exchange_baddebt/windows/frmBpre.h"

#include "exchange_baddebt/BadDebtProvision.h"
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
const ToolBarButton kAgeButtons[] = {{"print", "打印"}, {"preview", "预览"}, {"out", "输出"}, {"", ""},
                                     {"jz", "确认"},    {"", ""},             {"help", "帮助"}, {"quit", "退出"}};
const char* const kCaptions[] = {"打印", "预览", "输出", "", "确认", "", "帮助", "退出"};

const QString kSuccess = QStringLiteral("成功");
const QString kFailure = QStringLiteral("失败");
const QString kZeroAmount = QStringLiteral("坏账计提金额不能等于0");
const QString kVoucherQuestion = QStringLiteral("是否立即制单");

// The super grid's alignment codes.
constexpr int kLeft = 1;
constexpr int kRight = 7;

// A cell's amount as shown ("1,234.50"); none when it is not a number.
std::optional<Money> shownMoney(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) return std::nullopt;
    return Money::parse(t);
}

// The leading number of a text ("12.5abc" is 12.5, "abc" 0).
Money leadingMoney(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch()) return Money();
    return Money::parse(m.captured(0).endsWith(QLatin1Char('.')) ? m.captured(0).chopped(1) : m.captured(0)).value_or(Money());
}

double leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text.trimmed());
    return m.hasMatch() ? m.captured(0).toDouble() : 0;
}

QString grouped(Money m) { return m.toGroupedString(2); }

QString rateText(double percent) { return QString::number(percent, 'f', 3); }

void applyButtonCaptions(QToolBar* bar, BigButtonBar* big)
{
    const QList<QAction*> actions = bar->actions();
    for (int i = 0; i < actions.size() && i < int(std::size(kCaptions)); ++i)
        actions[i]->setText(QString::fromUtf8(kCaptions[i]));
    if (big && big->isVisible()) big->Redraw();
}

QToolBar* newToolbar(QWidget* window, std::span<const ToolBarButton> buttons, const std::function<void(const QString&)>& click)
{
    auto* bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    AddToolBarButtons(bar, buttons, click);
    return bar;
}

QAction* actionOf(QToolBar* bar, const QString& key)
{
    for (QAction* a : bar->actions())
        if (a->objectName().compare(key, Qt::CaseInsensitive) == 0) return a;
    return nullptr;
}

SuperGridView* newGrid(QWidget* window)
{
    auto* view = new SuperGridView(window);
    view->setObjectName(QStringLiteral("SuperGrid1"));
    GridSheet& sheet = view->grid().sheet();
    sheet.setTypeName(GridSheet::kSuperGrid);
    sheet.setFont(QStringLiteral("宋体"), 9);
    sheet.setFixedRows(1);
    sheet.setFixedCols(0);
    return view;
}

bool isHelpKey(const QKeyEvent* event) { return event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier; }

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
        if (h.startsWith(QLatin1Char('^'))) h.remove(0, 1);
        sheet.setText(0, c, h.trimmed());
        sheet.setColAlignment(c, kRight);
        g.setColwidth(c, 2000);
    }
    lockAllButBase();
}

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
        para = ReadProvisionPara(s);
        base = receivables() ? GetArBalance(s) : SalesProvisionBase(s);
    } catch (const Error& e) {
        qCWarning(lcProvisionWindows).noquote() << "provision base not read:" << e.description();
    }
    SuperGrid& g = grid();
    if (base) g.setTextMatrix(1, 0, grouped(*base));
    const std::optional<double> rate = para ? para->rate : std::nullopt;
    if (!rate) {
        g.setTextMatrix(1, 1, QStringLiteral("100%"));
        g.setTextMatrix(1, 2, cell(0));
    } else {
        g.setTextMatrix(1, 1, rateText(*rate * 100) + QLatin1Char('%'));
        if (base) g.setTextMatrix(1, 2, grouped(base->multipliedBy(*rate, 2)));
    }
    if (receivables()) {
        const Money remain = para ? para->remain : Money();
        g.setTextMatrix(1, 3, grouped(remain));
        const Money provision = shownMoney(cell(2)).value_or(Money());
        g.setTextMatrix(1, 4, grouped(provision - remain));
    }
    g.setCurrentCell(1, 0);
    SetGridStyle(SuperGrid1);
    Label1->setText(kSuccess);
}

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
    if (SysMsgBox(kVoucherQuestion, mb::Question | mb::YesNo) == mb::IdYes)
        MakeProcPZ(QStringLiteral("9F"), b.cancelNo, QString());
    close();
}

void frmBpre::print(int mode)
{
    const GridSheet& sheet = grid().sheet();
    if (sheet.rows() <= sheet.fixedRows()) return;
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

// ---------------------------------------------------------------- frmAge2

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
    resize(9000 / 15 + 40, 420);
}

frmAge2::~frmAge2() = default;

SuperGrid& frmAge2::grid() const { return SuperGrid1->grid(); }

QAction* frmAge2::button(const QString& key) const { return actionOf(Toolbar1, key); }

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
    const int widths[] = {0, 2200, 2000, 2400, 2400};
    for (int c = 0; c < 5; ++c) {
        sheet.setText(0, c, QString::fromUtf8(heads[c]));
        g.setColwidth(c, widths[c]);
        sheet.setColAlignment(c, c <= 1 ? kLeft : kRight);
    }
    if (rows.empty()) {
        SysMsgBox(QStringLiteral("坏账龄区间尚未设置"), mb::Exclamation);
        for (const char* key : {"print", "preview", "out", "jz"})
            if (QAction* a = button(QLatin1String(key))) a->setEnabled(false);
        CTBCtrl1->Redraw();
    }
    if (para) Edit1->setText(grouped(para->remain));
    for (int i = 0; i < int(rows.size()); ++i) {
        const AgeInterval& a = rows[size_t(i)];
        const int r = i + 1;
        g.setTextMatrix(r, 0, QString::number(a.bound));
        g.setTextMatrix(r, 1, a.days);
        g.setTextMatrix(r, 2, rateText(a.rate));
        g.setTextMatrix(r, 3, grouped(a.balance));
        g.setTextMatrix(r, 4, grouped(ProvisionOf(a.balance, leadingNumber(g.TextMatrix(r, 2)))));
        for (int c = 0; c < 5; ++c) g.setReadOnly(r, c, c != 3);
    }
    refreshTotal();
    if (!rows.empty()) g.setCurrentCell(1, 3);
    SetGridStyle(SuperGrid1);
}

void frmAge2::balanceTaken(int row, int col)
{
    if (col != 3 || row < 1) return;
    SuperGrid& g = grid();
    const Money balance = leadingMoney(g.TextMatrix(row, 3));
    if (balance.isZero()) {
        g.setTextMatrix(row, 3, QStringLiteral("0.00"));
        g.setTextMatrix(row, 4, QStringLiteral("0.00"));
    } else {
        g.setTextMatrix(row, 3, balance.toString(2));
        g.setTextMatrix(row, 4, grouped(ProvisionOf(balance, leadingNumber(g.TextMatrix(row, 2)))));
    }
    refreshTotal();
}

void frmAge2::refreshTotal()
{
    const SuperGrid& g = grid();
    Money sum;
    for (int r = 1; r < g.Rows(); ++r) sum += shownMoney(g.TextMatrix(r, 4)).value_or(Money());
    Edit2->setText(grouped(sum - shownMoney(Edit1->text()).value_or(Money())));
}

void frmAge2::Toolbar1_ButtonClick(const QString& key)
{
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
    grid().EndEdit();
    const Money amount = leadingMoney(Edit2->text());
    if (amount.isZero()) {
        SysMsgBox(kZeroAmount, mb::Information);
        return;
    }
    const ProvisionBooking b = BookProvision(CurrentSession(), amount);
    if (!b.booked) {
        SysMsgBox(b.message, b.flags);
        if (b.message == kProvisionNoPara) finish(QDialog::Rejected);
        return;
    }
    // The window goes first: the voucher is made without the claim.
    finish(QDialog::Accepted);
    if (SysMsgBox(kVoucherQuestion, mb::Question | mb::YesNo) == mb::IdYes)
        MakeProcPZ(QStringLiteral("9F"), b.cancelNo, QString());
}

void frmAge2::print(int mode)
{
    const GridSheet& sheet = grid().sheet();
    if (sheet.rows() <= sheet.fixedRows()) return;
    const QString key = PrnModuleId(QStringLiteral("_Age_"));
    Guarded(QStringLiteral("打印"), [&] {
        PrintGrid(mode, sheet, PrintControl1(), QStringLiteral("账龄分析法计提坏账"), this, QVariant(), QVariant(), LoadPrnFormat(key));
    });
}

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
    if ((watched == Toolbar1 || watched == CTBCtrl1) && event->type() == QEvent::MouseButtonPress) {
        raise();
        activateWindow();
        const auto* m = static_cast<QMouseEvent*>(event);
        frmMain* main = MainForm();
        if (m->button() == Qt::RightButton && main && main->MnuTB) {
            // Its text option is ticked while the buttons show captions.
            const QList<QAction*> items = main->MnuTB->actions();
            if (!items.isEmpty() && items.last()->isCheckable())
                items.last()->setChecked(Toolbar1->toolButtonStyle() != Qt::ToolButtonIconOnly);
            main->MnuTB->popup(m->globalPosition().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAge2::closeEvent(QCloseEvent* event)
{
    m_claim.release();
    QDialog::closeEvent(event);
}

void RegisterProvisionWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmBpre"), [](const WindowRequest& r) {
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
        frmAge2 w;
        w.Start(TaskClaim::adopt(r.claim));
        return ShowModal(&w);
    });
}

}  // namespace arap
