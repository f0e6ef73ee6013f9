/*
 * Builds a modeless window that compares opening balances account by account. The registry entry
 * creates and shows the window, then calls Start, which lays out the two header rows and has
 * FillCompareGrid read the accounts into m_rows and write one grid line for each, with a total
 * line last. Drill relies on that layout: it reads the account code back from the grid and offers
 * the accounts in m_rows as choices to the reconciliation window. The system id taken in the
 * constructor decides the header wording and is also part of the claim that closeEvent ends.
 */
#include "opening/windows/frmQCDZ.h"

#include "platform/print/PrintControl.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/LedgerSheet.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/clsTask.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/windows/ZorvGridSP.h"

#include <QCloseEvent>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

// Five pairs of columns: account, partner, module opening, ledger opening, difference. Start joins
// header row 0 pair by pair, so a new column has to come with a partner, and heads, second, widths
// and the cells in FillCompareGrid must change together.
constexpr int kCols = 10;
constexpr int kHeadRows = 2;
constexpr int L = 1, R = 7;

QString amount(const Money& m) { return m.toGroupedString(2); }

const ToolBarButton kButtons[] = {{"Print", "打印"}, {"", ""}, {"Quit", "退出"}};

}  // namespace

frmQCDZ::frmQCDZ(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmQCDZ"));
    setWindowTitle(QStringLiteral("期初对账"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    // Without globals the window behaves as the receivables side. The value is kept because
    // closeEvent must build the claim from the same id.
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
    lblTitle = new QLabel(QStringLiteral("期初对账"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(QFont(QStringLiteral("宋体"), 14));
    lblTitle->setAlignment(Qt::AlignCenter);
    lblPeriod = new QLabel(this);
    lblPeriod->setObjectName(QStringLiteral("lblPeriod"));
    ZorvGrid1 = new ZorvGridSP(this);
    ZorvGrid1->setObjectName(QStringLiteral("ZorvGrid1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(Toolbar1);
    layout->addWidget(lblTitle);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(6, 0, 6, 6);
    inner->addWidget(lblPeriod);
    inner->addWidget(ZorvGrid1, 1);
    layout->addLayout(inner, 1);
    connect(ZorvGrid1, &ZorvGridSP::dblClick, this, [this](int row) { Drill(row); });
}

frmQCDZ::~frmQCDZ() = default;

LedgerSheet& frmQCDZ::sheet() const { return ZorvGrid1->sheet(); }

void frmQCDZ::Start()
{
    setWindowIcon(ModuleIcon(m_sysId));
    LedgerSheet& s = sheet();
    // Alignment codes as the flex grid reads them: 1 left, 7 right.
    s.setTypeName(GridSheet::kFlexGrid);
    s.setCols(kCols);
    s.reset(kHeadRows, kHeadRows, 2);
    const bool ap = m_sysId == QLatin1String("AP");
    const QString heads[kCols] = {QStringLiteral("科目"),
                                  QStringLiteral("科目"),
                                  ap ? QStringLiteral("供应商") : QStringLiteral("客户"),
                                  ap ? QStringLiteral("供应商") : QStringLiteral("客户"),
                                  (ap ? QStringLiteral("应付") : QStringLiteral("应收")) + QStringLiteral("期初"),
                                  QString(),
                                  QStringLiteral("总账期初"),
                                  QString(),
                                  QStringLiteral("差额"),
                                  QString()};
    const QString second[kCols] = {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("编号"),
                                   QStringLiteral("名称"), QStringLiteral("原币"), QStringLiteral("本币"),
                                   QStringLiteral("原币"), QStringLiteral("本币"), QStringLiteral("原币"),
                                   QStringLiteral("本币")};
    // Columns 2 and 3 get width 0 and FillCompareGrid leaves them empty, but they still count as
    // columns, so the amounts stay in 4 to 9.
    const int widths[kCols] = {1600, 2000, 0, 0, 1600, 1600, 1600, 1600, 1600, 1600};
    for (int c = 0; c < kCols; ++c) {
        // An empty heading repeats the one to its left: column 5 gets the text of column 4. It
        // looks back one column only, so two empty headings in a row would not work, and column 0
        // must have a text.
        s.setText(0, c, heads[c].isEmpty() ? heads[c - 1] : heads[c]);
        s.setText(1, c, second[c]);
        s.setColumnLayout(c, widths[c], c < 4 ? L : R);
    }
    for (int c = 0; c < kCols; c += 2) s.joinCells(0, c, 0, c + 1, true);
    s.setGridFonts(QStringLiteral("宋体"), 9, QStringLiteral("宋体"), 9, -1);
    FillCompareGrid();
    ZorvGrid1->layoutColumns();
}

// Can run again, since it first cuts the grid back to the header rows and empties m_rows. If the
// query fails inside Guarded, m_rows stays empty and a total row is still written below the
// header.
void frmQCDZ::FillCompareGrid()
{
    LedgerSheet& s = sheet();
    s.setRows(kHeadRows);
    m_rows.clear();
    Guarded(QStringLiteral("期初对账"), [this] {
        const Session session = CurrentSession();
        const int period = hasGlobals() && globals().gSysInfo ? globals().gSysInfo->FirstPeriod() : 1;
        m_rows = OpeningCompareRows(session, period);
    });
    // Read in a guarded step of its own, so a failure here does not cost the accounts already held
    // in m_rows.
    int currencies = 0;
    Guarded(QStringLiteral("期初对账"), [&] {
        const Session session = CurrentSession();
        currencies = OpeningCurrencyCount(session);
        const int period = hasGlobals() && globals().gSysInfo ? globals().gSysInfo->FirstPeriod() : 1;
        const QDate first = session.pub ? session.pub->PeriodFirstDate(period) : QDate();
        if (first.isValid()) lblPeriod->setText(QStringLiteral("期初日期：") + first.toString(QStringLiteral("yyyy-MM-dd")));
    });
    Money module, ledger, module_f, ledger_f;
    for (const OpeningCompareRow& r : m_rows) {
        const QStringList cells{r.code,
                                r.name,
                                QString(),
                                QString(),
                                amount(r.module_f),
                                amount(r.module),
                                amount(r.ledger_f),
                                amount(r.ledger),
                                amount(r.module_f - r.ledger_f),
                                amount(r.module - r.ledger)};
        // The cells are joined by tabs in grid column order, with the code first because Drill
        // reads it from column 0. A difference is module minus ledger: 1,200.00 against 1,000.00
        // shows 200.00, and a smaller module opening shows a negative amount.
        s.addItem(cells.join(QLatin1Char('\t')), r.differs() ? std::optional<std::uint32_t>(kQcDiffers) : 0xFFFFFFu);
        module += r.module;
        ledger += r.ledger;
        module_f += r.module_f;
        ledger_f += r.ledger_f;
    }
    // Starts as ten empty cells, so whatever is not set below stays blank, including the foreign
    // sums when there are several currencies.
    QStringList total(kCols);
    total[1] = QStringLiteral("合计");
    // Foreign amounts add up only while the openings are in one currency.
    if (currencies <= 1) {
        total[4] = amount(module_f);
        total[6] = amount(ledger_f);
        total[8] = amount(module_f - ledger_f);
    }
    total[5] = amount(module);
    total[7] = amount(ledger);
    total[9] = amount(module - ledger);
    s.addItem(total.join(QLatin1Char('\t')));
}

// Grid rows are the two header rows, the accounts, then the total. With 5 accounts the grid has 8
// rows: rows 2 to 6 open the reconciliation and row 7, the total, does not.
void frmQCDZ::Drill(int row)
{
    LedgerSheet& s = sheet();
    // The header rows and the total row open nothing.
    if (row < kHeadRows || row >= s.rows() - 1) return;
    const QString code = s.text(row, 0);
    QStringList entries;
    for (const OpeningCompareRow& r : m_rows) entries << r.code + QLatin1Char(' ') + r.name;
    Guarded(QStringLiteral("期初对账"), [&] {
        const Session session = CurrentSession();
        const SysInfo* info = hasGlobals() ? globals().gSysInfo.get() : nullptr;
        const QDate start = info ? info->StartDate() : QDate();
        const int loginYear = info ? info->Year() : session.calendar.yearBegin().year();
        // The start month counts only if the start date lies in the login year. A start of
        // 2023-04-01 gives period 4 for login year 2023, but period 1 for login year 2024, where
        // the year's own first period applies.
        const int period = start.isValid() && start.year() == loginYear ? start.month() : 1;
        const QDate date = session.pub ? session.pub->PeriodFirstDate(period) : QDate();
        WindowRequest r;
        r.name = QStringLiteral("frmDZ");
        r.members.insert(QStringLiteral("sXml"), OpeningDrillXml(code, date));
        r.members.insert(QStringLiteral("CombItem"), entries);
        OpenWindow(r);
    });
}

// Made on first use and then kept, so the format storing is attached once per window.
print::PrintControl& frmQCDZ::PrintControl1()
{
    if (!m_print) {
        m_print = std::make_unique<print::PrintControl>();
        StorePrnFormatOnChange(*m_print, PrnModuleId(QStringLiteral("_QCDZ_")));
    }
    return *m_print;
}

void frmQCDZ::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("print"))
        Guarded(QStringLiteral("打印"), [this] {
            // The format is loaded anew for each print, under the same module id that
            // PrintControl1 stores changes under.
            PrintGrid(0, sheet(), PrintControl1(), lblTitle->text(), this, QVariant(), QVariant(),
                      LoadPrnFormat(PrnModuleId(QStringLiteral("_QCDZ_"))), QString());
        });
    else if (k == QLatin1String("quit")) close();
}

// Gives back the claim that was taken before the window opened. The text must match the one it was
// taken under: system id plus kQcCompareClaim.
void frmQCDZ::closeEvent(QCloseEvent* event)
{
    clsTask().TaskEnd(m_sysId + kQcCompareClaim);
    event->accept();
}

void RegisterOpeningCompareWindow(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmQCDZ"), [](const WindowRequest& r) {
        // The claim stays taken while the window is open; it gives it back.
        if (QWidget* open = FindForm(QStringLiteral("frmQCDZ"))) {
            BringFormToFront(open);
            return 1;
        }
        auto* w = new frmQCDZ(nullptr);
        // The window has no parent to delete it, so closing it must free it.
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        ShowModeless(w);
        w->showMaximized();
        // Comes after the window is shown maximised, so the column layout at the end of Start is
        // done with the window already in that state.
        w->Start();
        (void)r;
        return 1;
    });
}

}  // namespace arap
