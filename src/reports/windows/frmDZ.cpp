/*
 * Shows the result of reconciling a payables or receivables side with the general ledger as a
 * coloured grid. The condition dialog frmDZTJ puts the request into sXml and starts Run, directly
 * or through CombItem_Click; Run queries, takes its mode flags from the request and fills the
 * grid, while CombOut_Click sizes the figure columns by the chosen format. Drill opens a row's
 * detail from a copy of the same request. Run and ColWidthAllowed also read the dialog's options,
 * so the dialog stays alive, hidden, until this window closes and unloads it.
 */
#include "reports/windows/frmDZ.h"

#include "ledgers/BalanceDir.h"
#include "ledgers/windows/FrmYEKMCX.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/gl/ZzPub.h"
#include "platform/print/PrintControl.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/Reconciliation.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/ByteText.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ToolBarButtons.h"
#include "reports/windows/frmDzDetail.h"
#include "reports/windows/frmDZTJ.h"
#include "reports/windows/ReconciliationGrid.h"
#include "reports/windows/ReconciliationWindowKit.h"
#include "shell/clsTask.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/Viewers.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/ZorvGridSP.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace arap {

namespace {

// A figure column's width: the grid widens it to its widest figure; its
// caption breaks over two lines.
constexpr int kFigureTwips = 1200;

// The keys are matched in lower case by ButtonClick and button(); the entries with empty texts are
// the separators.
const ToolBarButton kDzButtons[] = {{"Print", "打印"}, {"Preview", "预览"}, {"Output", "输出"}, {"", ""},
                                    {"Find", "查询"},  {"Detail", "详细"},  {"", ""},       {"Help", "帮助"},
                                    {"Quit", "退出"}};

// The class of a value column by its distance from the right edge: 0
// local, 1 foreign, 2 quantity.
int classOfDistance(int d) { return d % 3 == 1 ? 0 : d % 3 == 2 ? 1 : 2; }

// Fills the format list for an account, or with the first built-in format when there is no ZzPub.
// Setting the index does not emit activated, so the caller must still run CombOut_Click, directly
// or through Run, to apply the format.
void fillBookFormats(QComboBox* out, const QString& account)
{
    const std::shared_ptr<ZzPub> zz = hasGlobals() ? globals().gZzPub : nullptr;
    out->clear();
    if (zz) FillBookTypeCombo(*zz, out, account);
    else out->addItem(kFormats[0]);
    out->setCurrentIndex(0);
}

}  // namespace

frmDZ::frmDZ(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmDZ"));
    setWindowTitle(QStringLiteral("对账结果"));
    m_sysId = sysIdNow();
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", helpId(m_sysId));
    // Creates Toolbar1 and fills m_buttons, so it must come before the BigButtonBar and TBReDraw,
    // which use them.
    addButtons(this, Toolbar1, m_buttons, kDzButtons, [this](const QString& key) { ButtonClick(key); });

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    LabSum = newLabel(panel, "LabSum", QStringLiteral("与总账对账结果"));
    LabSum->setFont(QFont(QStringLiteral("宋体"), 14));
    LabSum->setAlignment(Qt::AlignCenter);
    LblCaption = newLabel(panel, "LblCaption", QString());
    LabItem = newLabel(panel, "LabItem", QStringLiteral("科目"));
    CombItem = newList(panel, "CombItem");
    CombItem->setMinimumContentsLength(16);
    CombOut = newList(panel, "CombOut");
    lblColor = newLabel(panel, "lblColor", QString());
    lblColor->setFixedSize(24, 14);
    lblColor->setAutoFillBackground(true);
    QPalette legend = lblColor->palette();
    legend.setColor(QPalette::Window, QColor::fromRgb(kDzUnbalanced));
    lblColor->setPalette(legend);
    lblColor->setFrameShape(QFrame::Box);
    lblSign = newLabel(panel, "lblSign", QStringLiteral("对账不平"));
    LabPeriod = newLabel(panel, "LabPeriod", QStringLiteral("日期:"));
    LblPeriod = newLabel(panel, "LblPeriod", QString());
    auto* top = new QHBoxLayout;
    top->addWidget(LblCaption);
    top->addStretch(1);
    top->addWidget(LabSum);
    top->addStretch(1);
    top->addWidget(lblColor);
    top->addWidget(lblSign);
    top->addWidget(CombOut);
    auto* second = new QHBoxLayout;
    second->addWidget(LabItem);
    second->addWidget(CombItem);
    second->addStretch(1);
    second->addWidget(LabPeriod);
    second->addWidget(LblPeriod);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(6, 4, 6, 4);
    panelLayout->addLayout(top);
    panelLayout->addLayout(second);

    ZorvGrid1 = new ZorvGridSP(this);
    ZorvGrid1->setObjectName(QStringLiteral("ZorvGrid1"));
    // Two header lines: data starts at row 2, which Run and Drill rely on.
    ZorvGrid1->setHeadLines(2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addWidget(panel);
    layout->addWidget(ZorvGrid1, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    TBReDraw();
    connect(ZorvGrid1, &ZorvGridSP::dblClick, this, [this](int row) { Drill(row); });
    // The slot answers through the reference allowed, so it must run directly, before the signal's
    // emitter goes on.
    connect(ZorvGrid1, &ZorvGridSP::columnWidthQuery, this,
            [this](int col, bool& allowed) { allowed = ColWidthAllowed(col); }, Qt::DirectConnection);
    // activated fires on a user's choice and not on setCurrentIndex, so code that changes either
    // list has to start the handler itself.
    connect(CombItem, &QComboBox::activated, this, [this](int) { CombItem_Click(); });
    connect(CombOut, &QComboBox::activated, this, [this](int) { CombOut_Click(); });
    // The user's rights are applied to the toolbar first, then the big button bar is redrawn from
    // the result.
    Guarded(QStringLiteral("装入"), [this] {
        if (hasGlobals() && globals().gLogin)
            ButtonRight::apply(m_sysId == QLatin1String("AP") ? QStringLiteral("rpt_AP_DZWithGL") : QStringLiteral("rpt_AR_DZWithGL"),
                               *globals().gLogin, Toolbar1);
        CTBCtrl1->Redraw();
    });
}

frmDZ::~frmDZ() = default;

frmDZ* frmDZ::openInstance() { return qobject_cast<frmDZ*>(FindForm(QStringLiteral("frmDZ"))); }

// Returns the open window, or creates and registers a new one. Qt deletes the window when it
// closes, so fetch it again here rather than keep the pointer.
frmDZ* frmDZ::instance()
{
    if (frmDZ* open = openInstance()) return open;
    auto* w = new frmDZ();
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(w);
    return w;
}

LedgerSheet& frmDZ::sheet() const { return ZorvGrid1->sheet(); }

void frmDZ::TBReDraw()
{
    // Separators have no caption and are skipped, as button() has no action to return for them.
    for (const ToolBarButton& b : kDzButtons)
        if (*b.caption) button(QLatin1String(b.key))->setToolTip(QString::fromUtf8(b.caption));
}

void frmDZ::Form_Resize()
{
    Guarded(QStringLiteral("布局"), [this] {
        CTBCtrl1->followBigButtonItem(BigButtonTicked());
        CTBCtrl1->arrange();
    });
}

print::PrintControl& frmDZ::PrintControl1()
{
    // Created on first use, so the hook that stores a changed print format is attached once.
    // printGrid loads the format under the same module id.
    if (!m_print) {
        m_print = std::make_unique<print::PrintControl>();
        StorePrnFormatOnChange(*m_print, PrnModuleId(QStringLiteral("_Dz_")));
    }
    return *m_print;
}

bool frmDZ::isHiddenInOpening(int col) const
{
    // The opening, debit and credit triples of the side, the general
    // ledger and the differences: the closing figures alone stay.
    if (!m_opening || col < m_lead) return false;
    // Each block has four groups of three columns, the fourth being the closing one. With m_lead
    // 4, column 12 gives 8 / 3 = 2, a credit column, and is hidden; column 13 gives 9 / 3 = 3 and
    // stays. The modulo repeats this for the ledger and difference blocks.
    return ((col - m_lead) / 3) % 4 != 3;
}

int frmDZ::formatShows(int col) const
{
    const auto classes = formatClasses(CombOut->currentText());
    if (!classes) return -1;
    // Counted from the right edge, because the number of leading columns varies. In 40 columns,
    // column 39 has distance 1 and is local, 38 is foreign and 37 is quantity.
    return (*classes)[classOfDistance(sheet().cols() - col)] ? 1 : 0;
}

// Applies the chosen format by giving a hidden column the width 0. An unknown format leaves the
// widths as they are. The layout and m_lead must already be in place, so Run calls this after
// ApplyDzLayout.
void frmDZ::CombOut_Click()
{
    LedgerSheet& s = sheet();
    s.setRedraw(false);
    const auto classes = formatClasses(CombOut->currentText());
    for (int c = m_lead; c < s.cols(); ++c) {
        if (classes) s.setColwidth(c, (*classes)[classOfDistance(s.cols() - c)] ? kFigureTwips : 0);
        // Comes after the format so that opening mode wins over a format that would show the
        // column.
        if (isHiddenInOpening(c)) s.setColwidth(c, 0);
    }
    s.setRedraw(true);
    ZorvGrid1->layoutColumns();
    // The general ledger's closing balance and the closing difference are
    // what the accountant reads first: the grid opens scrolled to its
    // right end, the difference's closing balance the last in view.
    if (!m_opening) ZorvGrid1->scrollToColumn(s.cols() - 1);
}

// Leading columns may be resized; hidden figure columns may not, or dragging would bring them back
// into view. An unknown format gives -1 from formatShows and counts as allowed.
bool frmDZ::ColWidthAllowed(int col) const
{
    const frmDZTJ* dialog = frmDZTJ::openInstance();
    const bool byPartner = !dialog || dialog->optStyle1->isChecked();
    if (col < (byPartner ? 3 : 2)) return true;
    if (isHiddenInOpening(col)) return false;
    if (col < m_lead) return true;
    return formatShows(col) != 0;
}

// Compares the side's totals with the ledger's: local amounts in every case, foreign ones if
// m_foreign is set, quantities when reconciling by account with a measure. For example, debits of
// 300 against 280 and credits of 200 against 180 both close at 100: outside opening mode the row
// is unbalanced, in opening mode it passes.
bool frmDZ::unbalanced(const DzTotals& t, bool byAccount) const
{
    const int dec = quantityDecimals();
    auto differs = [&](int a, int b, bool foreign, bool quantity) {
        if (t.l[a] != t.l[b]) return true;
        if (foreign && t.f[a] != t.f[b]) return true;
        if (quantity && !sameQuantity(t.s[a], t.s[b], dec)) return true;
        return false;
    };
    const bool quantity = byAccount && m_quantity;
    if (!m_opening && (differs(DzTotals::DA, DzTotals::jf, m_foreign, quantity) || differs(DzTotals::CA, DzTotals::df, m_foreign, quantity)))
        return true;
    return differs(DzTotals::EA, DzTotals::qm, m_foreign, quantity);
}

// Builds one tab-separated row: the leading cells, then 36 figures as four groups each for the
// side, the ledger and the difference, each group in the order quantity, foreign, local.
// classOfDistance and isHiddenInOpening depend on this order.
QString frmDZ::rowText(const QStringList& leading, const DzTotals& t) const
{
    QStringList cells = leading;
    auto triple = [&](double q, Money f, Money l) {
        cells << quantityCell(q) << AmountCell(f) << AmountCell(l);
    };
    for (int g : {int(DzTotals::BA), int(DzTotals::DA), int(DzTotals::CA), int(DzTotals::EA)}) triple(t.s[g], t.f[g], t.l[g]);
    for (int g : {int(DzTotals::qc), int(DzTotals::jf), int(DzTotals::df), int(DzTotals::qm)}) triple(t.s[g], t.f[g], t.l[g]);
    const std::pair<int, int> pairs[] = {{DzTotals::BA, DzTotals::qc}, {DzTotals::DA, DzTotals::jf}, {DzTotals::CA, DzTotals::df},
                                         {DzTotals::EA, DzTotals::qm}};
    // The difference is the side minus the ledger: a closing balance of 500 against 450 gives 50.
    for (const auto& [a, b] : pairs) triple(t.s[a] - t.s[b], t.f[a] - t.f[b], t.l[a] - t.l[b]);
    return cells.join(QLatin1Char('\t'));
}

// Runs the request in sXml and rebuilds the grid from the records. The return value is false on
// success too, so it tells a caller nothing about the outcome.
bool frmDZ::Run()
{
    // Lets pending events through first, such as the repaint after the dialog has hidden itself.
    QCoreApplication::processEvents();
    const Session s = CurrentSession();
    RecordSet rs;
    // The query works on a copy, so a failed run leaves sXml unchanged; after a good one the copy
    // replaces it and the flags are read from it.
    QString request = sXml;
    const QString error = DzQuery(s, request, rs);
    if (!error.isEmpty()) {
        SysMsgBox(error, mb::Critical);
        // A failed run gives the claim back at once.
        clsTask().TaskEnd(m_sysId + kClaim);
        return false;
    }
    sXml = request;
    // 2. the flags.
    m_style = DzAttribute(sXml, QStringLiteral("style")) == QLatin1String("1") ? 1 : 0;
    // A request without a currency differs from the local currency's name too, so a run over all
    // currencies also compares foreign amounts.
    m_foreign = s.localCurrency != DzAttribute(sXml, QStringLiteral("cexch_name"));
    if (m_style == 1) m_quantity = !DzAttribute(sXml, QStringLiteral("cmeasure")).isEmpty();
    m_dept = DzAttribute(sXml, QStringLiteral("bdept")) == QLatin1String("1");
    m_item = DzAttribute(sXml, QStringLiteral("bitem")) == QLatin1String("1");
    m_opening = DzAttribute(sXml, QStringLiteral("bfirst")) == QLatin1String("1");
    const bool noBalanced = DzAttribute(sXml, QStringLiteral("bnobal")) == QLatin1String("1");
    // 3. opening mode.
    if (m_opening) {
        for (const char* key : {"Find", "Detail"})
            if (QAction* a = button(QLatin1String(key))) a->setVisible(false);
        if (!BigButtonTicked()) CTBCtrl1->Redraw();
    }
    // 4. the layout.
    const DzGridLayout layout = DzLayout(s, sXml);
    // The figures take 36 columns, 3 blocks of 4 groups of 3. The rest are leading: code, name and
    // abbreviation, two more with departments or items, and the currency in style 0. Style 0
    // without departments or items has 40 columns, so m_lead is 4.
    m_lead = layout.cols - 36;
    LedgerSheet& grid = sheet();
    grid.setRedraw(false);
    ApplyDzLayout(grid, layout);
    CombOut_Click();
    // CombOut_Click turned redrawing on again; it goes off once more while the rows are added.
    grid.setRedraw(false);
    // closePartner lets events through during the fill, so the toolbar is disabled to keep a click
    // from starting another action on the half-built grid.
    Toolbar1->setEnabled(false);

    const frmDZTJ* dialog = frmDZTJ::openInstance();
    const bool byAccount = dialog && dialog->optStyle2->isChecked();
    const bool subtotals = dialog && dialog->chkSum->isChecked();
    const bool allCurrencies = !dialog || dialog->cboExch->currentIndex() <= 0;
    // A subtotal makes sense where a partner can have several rows: one for each currency in style
    // 0, or one for each department or item in style 1.
    const bool showSubtotal = subtotals && ((m_style == 0 && allCurrencies) || (m_style == 1 && (m_dept || m_item)));
    const int dec = s.quantityDecimals;

    // A sum over rows of several currencies has no foreign amount.
    auto add = [&](const QStringList& leading, const DzTotals& t, bool mixed = false) {
        const bool off = unbalanced(t, byAccount);
        QStringList cells = rowText(leading, t).split(QLatin1Char('\t'));
        if (mixed)
            for (int c = m_lead + 1; c < cells.size(); c += 3) cells[c].clear();
        grid.addItem(cells.join(QLatin1Char('\t')), off ? kDzUnbalanced : kDzBalanced);
    };
    QSet<QString> partnerCurrencies, totalCurrencies;
    auto addInto = [](DzTotals& to, const DzTotals& from) {
        for (int i = 0; i < 8; ++i) {
            to.s[i] += from.s[i];
            to.f[i] += from.f[i];
            to.l[i] += from.l[i];
        }
    };
    DzTotals current, partner, total;
    QString openCode, openName, openAbbr;
    bool any = false;
    // Ends a partner's group: its sums go into the grand total even if no subtotal row is shown,
    // then they are cleared for the next partner. It uses openCode and openName, so it must run
    // before they take the new record's values.
    auto closePartner = [&] {
        LblCaption->setText(QStringLiteral("正在处理[") + openName + QStringLiteral("]的数据"));
        QCoreApplication::processEvents();
        addInto(total, partner);
        QStringList leading{openCode, openName, openAbbr};
        if (m_dept || m_item) leading << QString() << QStringLiteral("  小计");
        if (m_style == 0) leading << QStringLiteral("  小计");
        // With balanced rows left out, the subtotal is judged by its own sums: two rows off by +10
        // and -10 are listed, but their subtotal balances and is dropped.
        if ((!noBalanced || unbalanced(partner, byAccount)) && showSubtotal) add(leading, partner, partnerCurrencies.size() > 1);
        ClearDzTotals(partner);
        partnerCurrencies.clear();
    };
    // The order must match the index values of DzTotals, because g picks both the record's field
    // name and the slot in the totals.
    static const char* const groups[] = {"BA", "DA", "CA", "qc", "jf", "df", "EA", "qm"};
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString code = rs[QStringLiteral("WLCode")].toString();
        // A change of code closes the group, so the records must arrive with a partner's rows
        // together; otherwise a partner would get several subtotals. The flag any keeps the first
        // record from closing an empty group.
        if (any && code != openCode) closePartner();
        any = true;
        openCode = code;
        openName = rs[QStringLiteral("WLName")].toString();
        openAbbr = rs[QStringLiteral("WLAbbName")].toString();
        for (int g = 0; g < 8; ++g) {
            const QString name = QLatin1String(groups[g]);
            const double q = rs[name + QStringLiteral("_s")].toDouble();
            // The closing quantities are kept as the query gives them; the other six are rounded
            // to the session's decimals.
            current.s[g] = (g == DzTotals::EA || g == DzTotals::qm) ? q : rounded(q, dec);
            current.f[g] = rs[name + QStringLiteral("_f")].toMoney();
            current.l[g] = rs[name].toMoney();
        }
        QStringList leading{openCode, openName, openAbbr};
        if (m_dept || m_item) leading << rs[QStringLiteral("FZcode")].toString() << rs[QStringLiteral("FZName")].toString();
        if (m_style == 0) leading << rs[QStringLiteral("cExch_Name")].toString();
        // Skipped balanced rows are not summed either, so with bnobal set the subtotals and the
        // total cover just the rows listed.
        if (!noBalanced || unbalanced(current, byAccount)) {
            add(leading, current);
            addInto(partner, current);
            // Currencies are collected in style 0 alone. In style 1 the sets stay empty, so the
            // sums keep their foreign amounts.
            if (m_style == 0) {
                partnerCurrencies.insert(rs[QStringLiteral("cExch_Name")].toString());
                totalCurrencies.insert(rs[QStringLiteral("cExch_Name")].toString());
            }
        }
    }
    // No change of code follows the last record, so its group is closed here, before the total is
    // written.
    if (any) closePartner();
    if (any) {
        // The empty code cell marks the total row, and Drill stops on it.
        QStringList leading{QString(), QStringLiteral("  合计"), QString()};
        if (m_dept || m_item) leading << QString() << QString();
        if (m_style == 0) leading << QString();
        add(leading, total, totalCurrencies.size() > 1);
    }
    LblCaption->clear();
    grid.setRedraw(true);
    if (grid.rows() > 2) grid.setRow(2);
    Toolbar1->setEnabled(true);
    ZorvGrid1->layoutColumns();
    // Only a hidden window is shown and maximized; a repeated run leaves the size of a visible one
    // alone.
    if (!isVisible()) {
        ShowModeless(this);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    raise();
    return false;
}

void frmDZ::CombItem_Click()
{
    const QString code = GetItemCode(CombItem->currentText()).isEmpty() ? GetCodePart(CombItem->currentText())
                                                                        : GetItemCode(CombItem->currentText());
    // The formats come before Run, which applies the one selected.
    fillBookFormats(CombOut, code);
    sXml = SetDzAttributes(sXml, {{QStringLiteral("ccode"), code}});
    // Run lets events through, so the list is disabled to keep a second choice from starting a run
    // inside this one.
    CombItem->setEnabled(false);
    Run();
    CombItem->setEnabled(true);
}

void frmDZ::Drill(int row)
{
    LedgerSheet& grid = sheet();
    if (row < 0) row = grid.Row();
    // 1. nothing in opening mode, on a header row or on the total row.
    if (m_opening || row < 2 || row >= grid.rows()) return;
    const QStringList cells = grid.rowCells(row);
    if (cells.value(0).isEmpty()) return;
    // 2. the request of the row.
    QString copy = SetDzAttributes(sXml, {{QStringLiteral("cwlcode"), cells.value(0)}, {QStringLiteral("cwlname"), cells.value(1)}});
    auto detail = std::make_unique<frmDzDetail>();
    QString currency;
    // 3. the account or the currency.
    if (m_style == 1) {
        detail->Lblkm->setText(QStringLiteral("科目：") + DzAttribute(sXml, QStringLiteral("ccode")));
        currency = DzAttribute(sXml, QStringLiteral("cexch_name"));
    } else {
        detail->Lblkm->clear();
        // In style 0 the currency is the last leading column. The local currency is taken as it
        // stands, another is translated through the archive, and without a name there is no drill.
        const QString cell = cells.value(m_lead - 1).trimmed();
        const Session s = CurrentSession();
        currency = cell == s.localCurrency ? cell
                   : s.pub                 ? s.pub->CodeName(PubSvc::Archive::Currency, cell, PubSvc::kCodeToName)
                                           : QString();
        if (currency.isEmpty()) return;
        copy = SetDzAttributes(copy, {{QStringLiteral("cexch_name"), currency}});
    }
    detail->lblFz->setText(QStringLiteral("币种：") + currency);
    // 4. - 5. the partner and the run.
    detail->lblWL->setText(partnerWord(m_sysId) + QStringLiteral("：") + cells.value(1));
    detail->sXml = copy;
    // The detail must be filled before CombOut_Click sizes its columns, and before its rows are
    // counted below.
    detail->Run();
    // 6. its formats.
    if (m_style == 1) fillBookFormats(detail->CombOut, DzAttribute(sXml, QStringLiteral("ccode")));
    else fillFormats(detail->CombOut, currency != localCurrency());
    detail->CombOut_Click();
    // 7. an empty detail closes; the row's colour says why.
    if (detail->dataRows() == 0) {
        if (grid.rowBackColour(row) == kDzUnbalanced)
            SysMsgBox(QStringLiteral("由于录入的期初数据或制单时改变了分录方向等造成对账不平，无法展开成详细。"), mb::Information);
        return;
    }
    // detail is destroyed when Drill returns, so this has to be a call that lasts until the window
    // is closed.
    ShowModal(detail.get());
}

void frmDZ::printGrid(int mode)
{
    // The account and the period are escaped because they are placed inside markup, where a < or &
    // in a name would break the header.
    const QString header = QStringLiteral("<表头><字段 名字='科目：' 关键字='科目：' 对齐方式='左' 左顶点='0,200' 宽='800' 高='100'>")
                           + (m_style == 1 ? CombItem->currentText().toHtmlEscaped() : QString())
                           + QStringLiteral("</字段><字段 名字='日期：' 对齐方式='左' 左顶点='800,200' 宽='800' 高='100'>")
                           + LblPeriod->text().toHtmlEscaped() + QStringLiteral("</字段></表头>");
    PrintGrid(mode, sheet(), PrintControl1(), LabSum->text(), this, QVariant(), QVariant(),
              LoadPrnFormat(PrnModuleId(QStringLiteral("_Dz_"))), header);
}

void frmDZ::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("print")) Guarded(QStringLiteral("打印"), [this] { printGrid(0); });
    else if (k == QLatin1String("preview")) Guarded(QStringLiteral("预览"), [this] { printGrid(1); });
    else if (k == QLatin1String("output")) Guarded(QStringLiteral("输出"), [this] { printGrid(2); });
    else if (k == QLatin1String("find")) ShowModal(frmDZTJ::instance());
    else if (k == QLatin1String("detail")) Drill();
    else if (k == QLatin1String("help")) ShowHelp(this, property("HelpContextID").toLongLong());
    else if (k == QLatin1String("quit")) close();
}

void frmDZ::closeEvent(QCloseEvent* event)
{
    // Releasing the claim and unloading the dialog must happen once, even if close is called
    // again; the flag is set first so that a nested close skips both.
    if (!m_closing) {
        m_closing = true;
        if (hasGlobals() && globals().gLogin) clsTask().TaskEnd(m_sysId + kClaim);
        if (frmDZTJ* dialog = frmDZTJ::openInstance()) UnloadForm(dialog);
    }
    QWidget::closeEvent(event);
}

}  // namespace arap
