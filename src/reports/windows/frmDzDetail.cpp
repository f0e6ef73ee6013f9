/*
 * Shows the entries behind a reconciliation in a grid with two header rows, adds a subtotal after
 * a run of entries, and leads from a row to its voucher or document. The caller puts the request
 * into sXml and then calls Run, which queries, applies the layout and fills the rows; printing
 * takes its header values from the same sXml. An entry row ends in a cell of drill attributes that
 * VoucherDrill reads back. The order of cells built in Run is therefore shared with the drills,
 * the format list and the width check, which count the amount and drill columns from the right
 * because the two styles differ in width.
 */
#include "reports/windows/frmDzDetail.h"

#include "ledgers/BalanceDir.h"
#include "ledgers/windows/FrmYEKMCX.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/db/SqlValue.h"
#include "platform/gl/ZzPub.h"
#include "platform/print/PrintControl.h"
#include "platform/suite/Reconciliation.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "reports/windows/ReconciliationGrid.h"
#include "reports/windows/ReconciliationWindowKit.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/Viewers.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/ZorvGridSP.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace arap {

namespace {

const ToolBarButton kDetailButtons[] = {{"Print", "打印"}, {"Preview", "预览"}, {"Output", "输出"}, {"", ""},
                                        {"Bill", "凭证"},  {"Vouch", "单据"},   {"", ""},       {"Help", "帮助"},
                                        {"Quit", "退出"}};

}  // namespace

// The system id is read once here and kept, so the icon, help topic, partner wording and later
// document drills stay with the system that was current when the window was built.
frmDzDetail::frmDzDetail(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDzDetail"));
    setWindowTitle(QStringLiteral("对账明细"));
    m_sysId = sysIdNow();
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", helpId(m_sysId));
    addButtons(this, Toolbar1, m_buttons, kDetailButtons, [this](const QString& key) { ButtonClick(key); });
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    LabSum = newLabel(panel, "LabSum", QStringLiteral("对账不平的明细记录"));
    LabSum->setFont(QFont(QStringLiteral("宋体"), 14));
    LabSum->setAlignment(Qt::AlignCenter);
    lblWL = newLabel(panel, "lblWL", partnerWord(m_sysId) + QStringLiteral("："));
    lblFz = newLabel(panel, "lblFz", QStringLiteral("币种："));
    Lblkm = newLabel(panel, "Lblkm", QStringLiteral("科目:"));
    LblCaption = newLabel(panel, "LblCaption", QString());
    CombOut = newList(panel, "CombOut");
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(LabSum);
    top->addStretch(1);
    top->addWidget(CombOut);
    auto* second = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{lblWL, lblFz, Lblkm, LblCaption}) second->addWidget(w);
    second->addStretch(1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(top);
    panelLayout->addLayout(second);
    ZorvGrid1 = new ZorvGridSP(this);
    ZorvGrid1->setObjectName(QStringLiteral("ZorvGrid1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addWidget(panel);
    layout->addWidget(ZorvGrid1, 1);
    // The compact bar is built on Toolbar1, so it has to follow addButtons, which gives that
    // pointer its value.
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    TBReDraw();
    // Column 3 holds the voucher number in both styles. When it is empty no voucher exists, and
    // the row can lead only to its document.
    connect(ZorvGrid1, &ZorvGridSP::dblClick, this, [this](int row) {
        if (sheet().text(row, 3).isEmpty()) DocumentDrill(row);
        else VoucherDrill(row);
    });
    // The answer travels back through the bool reference, so the slot must run inside the emit. A
    // queued call would come too late for the grid to read it.
    connect(ZorvGrid1, &ZorvGridSP::columnWidthQuery, this,
            [this](int col, bool& allowed) { allowed = ColWidthAllowed(col, allowed); }, Qt::DirectConnection);
    // The activated signal comes from a user's choice, not from a change made in code, which is
    // why Run calls CombOut_Click itself.
    connect(CombOut, &QComboBox::activated, this, [this](int) { CombOut_Click(); });
    resize(900, 560);
}

frmDzDetail::~frmDzDetail() = default;

LedgerSheet& frmDzDetail::sheet() const { return ZorvGrid1->sheet(); }
// Subtotal rows and the blank row between two runs are counted too, so this can exceed the number
// of entries read.
int frmDzDetail::dataRows() const { return std::max(0, sheet().rows() - 2); }

void frmDzDetail::TBReDraw()
{
    const std::pair<const char*, const char*> tips[] = {{"Print", "打印"},     {"Preview", "预览"}, {"Output", "输出"},
                                                        {"Bill", "联查凭证"}, {"Vouch", "联查单据"}, {"Help", "帮助"},
                                                        {"Quit", "退出"}};
    for (const auto& [key, tip] : tips)
        if (QAction* a = button(QLatin1String(key))) a->setToolTip(QString::fromUtf8(tip));
}

print::PrintControl& frmDzDetail::PrintControl1()
{
    // Built on first use. The module id given here must stay the same as the one printGrid loads
    // from, or a changed print format would be stored where the next print does not look.
    if (!m_print) {
        m_print = std::make_unique<print::PrintControl>();
        StorePrnFormatOnChange(*m_print, PrnModuleId(QStringLiteral("_Dzmx_")));
    }
    return *m_print;
}

bool frmDzDetail::Run()
{
    const Session s = CurrentSession();
    RecordSet rs;
    // The query reports failure as text and success as an empty string. On failure the grid has
    // not been touched yet.
    const QString error = DzDetailQuery(s, sXml, rs);
    if (!error.isEmpty()) {
        SysMsgBox(error, mb::Critical);
        return false;
    }
    // A value other than "1" counts as style 0, which has the extra cCode column. A row thus has
    // 14 cells in style 0 and 13 in style 1, and both sumRow and the entry loop must keep to that.
    m_style = DzAttribute(sXml, QStringLiteral("style")) == QLatin1String("1") ? 1 : 0;
    LedgerSheet& grid = sheet();
    grid.setRedraw(false);
    ApplyDzLayout(grid, DzDetailLayout(s, sXml));
    setWindowState(windowState() | Qt::WindowMaximized);
    // The column widths of the chosen format have to be set on the layout just applied, before the
    // rows go in.
    CombOut_Click();
    grid.setRedraw(false);
    const int dec = s.quantityDecimals;
    const int cols = grid.cols();
    DzTotals run;
    auto sumRow = [&](const QString& label) {
        QStringList cells{QStringLiteral("合计")};
        // Pads up to the first quantity. With the caption in column 0, five blanks put it in
        // column 6 for style 0, and four put it in column 5 for style 1, matching the entry rows.
        for (int i = 0; i < (m_style == 0 ? 5 : 4); ++i) cells << QString();
        cells << quantityCell(run.s[DzTotals::jf]) << AmountCell(run.f[DzTotals::jf]) << AmountCell(run.l[DzTotals::jf])
              << quantityCell(run.s[DzTotals::df]) << AmountCell(run.f[DzTotals::df]) << AmountCell(run.l[DzTotals::df])
              << label << QString();
        grid.addItem(cells.join(QLatin1Char('\t')));
    };
    bool hadVoucher = false;
    bool any = false;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const int no = rs[QStringLiteral("ino_id")].toInt();
        // Closes the run without vouchers when the first numbered entry follows it. For ino_id 0,
        // 0, 5, 7 the grid gets two entries, a subtotal, a blank row, two entries and the final
        // subtotal. If the first entry already has a number, only the two header rows exist and no
        // break is made. This relies on the query delivering the unnumbered entries first.
        if (grid.rows() > 2 && no != 0 && !hadVoucher) {
            sumRow(QStringLiteral("未制凭证"));
            ClearDzTotals(run);
            grid.addItem(QStringList(cols, QString()).join(QLatin1Char('\t')), kDzRunBreak);
        }
        hadVoucher = no != 0;
        any = true;
        const QString date = rs[QStringLiteral("dbill_date")].toString().left(10);
        // The voucher number is padded to at least four digits, so sign X and number 12 give
        // "X-0012", while 12345 stays whole. The cell is left empty for number 0, and the
        // double-click test depends on that.
        QStringList cells{date, rs[QStringLiteral("coutbillsign")].toString(), rs[QStringLiteral("coutid")].toString(),
                          no == 0 ? QString()
                                  : rs[QStringLiteral("cSign")].toString() + QLatin1Char('-') + QStringLiteral("%1").arg(no, 4, 10, QLatin1Char('0'))};
        if (m_style == 0) cells << rs[QStringLiteral("cCode")].toString();
        cells << rs[QStringLiteral("cDigest")].toString();
        // Quantities are rounded before they are added, so a subtotal is the sum of the rounded
        // row values and not of the raw ones.
        const double nd = rounded(rs[QStringLiteral("nd_s")].toDouble(), dec);
        const double nc = rounded(rs[QStringLiteral("nc_s")].toDouble(), dec);
        const Money mdf = rs[QStringLiteral("md_f")].toMoney(), md = rs[QStringLiteral("md")].toMoney();
        const Money mcf = rs[QStringLiteral("mc_f")].toMoney(), mc = rs[QStringLiteral("mc")].toMoney();
        run.s[DzTotals::jf] += nd;
        run.f[DzTotals::jf] += mdf;
        run.l[DzTotals::jf] += md;
        run.s[DzTotals::df] += nc;
        run.f[DzTotals::df] += mcf;
        run.l[DzTotals::df] += mc;
        cells << quantityCell(nd) << AmountCell(mdf) << AmountCell(md) << quantityCell(nc) << AmountCell(mcf) << AmountCell(mc);
        const QString outSys = rs[QStringLiteral("coutsysname")].toString().trimmed();
        cells << (no == 0 ? QStringLiteral("未制凭证") : DzSystemName(outSys) + QStringLiteral("系统制作的凭证"));
        const int period = s.pub ? s.pub->DateToPeriod(dateFromText(date)) : s.calendar.periodOf(dateFromText(date));
        // Entries from another system are found by that system's own sign and number, those of the
        // general ledger by book flag, voucher sign and voucher number. Both forms use the same
        // five keys, so VoucherDrill need not know which one it reads. A ledger entry without a
        // voucher gets k4 "0", which VoucherDrill refuses.
        QList<std::pair<QString, QString>> drill;
        if (!outSys.isEmpty() && outSys != QLatin1String("GL")) {
            drill = {{QStringLiteral("csysid"), outSys},
                     {QStringLiteral("k1"), outSys},
                     {QStringLiteral("k2"), QString::number(period)},
                     {QStringLiteral("k3"), rs[QStringLiteral("coutsign")].toString()},
                     {QStringLiteral("k4"), rs[QStringLiteral("coutno_id")].toString()}};
        } else {
            drill = {{QStringLiteral("csysid"), QStringLiteral("GL")},
                     {QStringLiteral("k1"), rs[QStringLiteral("ibook")].toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0")},
                     {QStringLiteral("k2"), QString::number(period)},
                     {QStringLiteral("k3"), rs[QStringLiteral("cSign")].toString()},
                     {QStringLiteral("k4"), QString::number(no)}};
        }
        // The drill text must stay the last cell, since drillText reads the last column. A stray
        // TAB in a digest would push it out of place, hence the replacement in each cell before
        // the join.
        cells << SetDzAttributes(QString(), drill);
        // A drill text is one cell: no TAB or line break inside.
        for (QString& c : cells) c.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        grid.addItem(cells.join(QLatin1Char('\t')));
    }
    // The last run has no following entry to close it, so it gets its subtotal here, labelled by
    // the kind of the last entry. An empty result adds no subtotal.
    if (any) sumRow(hadVoucher ? QStringLiteral("其他系统制作的凭证") : QStringLiteral("未制凭证"));
    grid.setRedraw(true);
    if (grid.rows() > 2) grid.setRow(2);
    ZorvGrid1->layoutColumns();
    return false;
}

void frmDzDetail::CombOut_Click()
{
    LedgerSheet& s = sheet();
    const auto classes = formatClasses(CombOut->currentText());
    // An unknown format leaves the widths alone. Fewer than eight columns would make the index
    // s.cols() - 8 negative.
    if (!classes || s.cols() < 8) return;
    for (int d = 3; d <= 8; ++d) {
        // Counted from the right, 3 and 6 are the local amounts, 4 and 7 the foreign amounts, 5
        // and 8 the quantities. In style 0 with 14 columns, d = 8 is column 6, the first quantity.
        const int cls = (d == 3 || d == 6) ? 0 : (d == 4 || d == 7) ? 1 : 2;
        s.setColwidth(s.cols() - d, (*classes)[cls] ? 1600 : 0);
    }
    ZorvGrid1->layoutColumns();
}

bool frmDzDetail::ColWidthAllowed(int col, bool gridAnswer) const
{
    // Uses the same distances from the right as CombOut_Click, so the two must change together.
    // Distance 1 is the drill text, which may not be widened into view; foreign amounts and
    // quantities can be resized only in formats that include them.
    const int d = sheet().cols() - col;
    if (d == 1) return false;
    const QString f = CombOut->currentText();
    if (d == 3 || d == 6) return true;
    if (d == 4 || d == 7) return f == kFormats[1] || f == kFormats[3];
    if (d == 5 || d == 8) return f == kFormats[2] || f == kFormats[3];
    return gridAnswer;
}

QString frmDzDetail::drillText(int row) const { return sheet().text(row, sheet().cols() - 1); }

void frmDzDetail::VoucherDrill(int row)
{
    // A negative row means the current one, as when the tool bar calls without an argument. Rows 0
    // and 1 are headers.
    if (row < 0) row = sheet().Row();
    if (row < 2 || row >= sheet().rows()) return;
    const QString text = drillText(row);
    // Subtotal and blank rows carry no drill text and end here.
    if (text.isEmpty()) return;
    const QString k4 = DzAttribute(text, QStringLiteral("k4")).trimmed();
    if (k4.isEmpty() || k4 == QLatin1String("0")) return;
    GlVoucherViewer viewer;
    viewer.zzLogin = CurrentSession();
    viewer.zzSys = hasGlobals() ? globals().gZzPub : nullptr;
    viewer.StartUpPz(DzAttribute(text, QStringLiteral("csysid")), QStringLiteral("*"), 3, QStringLiteral("CN"),
                     DzAttribute(text, QStringLiteral("k1")), DzAttribute(text, QStringLiteral("k2")),
                     DzAttribute(text, QStringLiteral("k3")), k4);
}

void frmDzDetail::DocumentDrill(int row)
{
    if (row < 0) row = sheet().Row();
    if (row < 2 || row >= sheet().rows()) return;
    const Session s = CurrentSession();
    if (!s.pub) return;
    // The document type comes from the sign in column 1, and a sign without a type code ends the
    // drill. Column 2 then names the single document.
    const QString code = s.pub->VouchType(sheet().text(row, 1), 1);
    if (code.isEmpty()) return;
    DocumentListViewer(s).DjList2(m_sysId, code, sheet().text(row, 2));
}

void frmDzDetail::printGrid(int mode)
{
    // The values are escaped because a partner name containing "<" or "&" would otherwise break
    // the header markup.
    const QString header = QStringLiteral("<表头><字段 名字='") + partnerWord(m_sysId)
                           + QStringLiteral("：' 对齐方式='左' 左顶点='0,200' 宽='800' 高='100'>")
                           + DzAttribute(sXml, QStringLiteral("cwlname")).toHtmlEscaped()
                           + QStringLiteral("</字段><字段 名字='币种：' 关键字='币种：' 对齐方式='左' 左顶点='800,200' 宽='800' 高='100'>")
                           + DzAttribute(sXml, QStringLiteral("cexch_name")).toHtmlEscaped()
                           + QStringLiteral("</字段><字段 名字='科目：' 关键字='科目：' 对齐方式='左' 左顶点='1200,200' 宽='800' 高='100'>")
                           + DzAttribute(sXml, QStringLiteral("ccode")).toHtmlEscaped() + QStringLiteral("</字段></表头>");
    PrintGrid(mode, sheet(), PrintControl1(), LabSum->text(), this, QVariant(), QVariant(),
              LoadPrnFormat(PrnModuleId(QStringLiteral("_Dzmx_"))), header);
}

void frmDzDetail::ButtonClick(const QString& key)
{
    // Keys are compared in lower case. Print, preview and output differ only in the mode 0, 1 or 2
    // handed to printGrid.
    const QString k = key.toLower();
    if (k == QLatin1String("print")) Guarded(QStringLiteral("打印"), [this] { printGrid(0); });
    else if (k == QLatin1String("preview")) Guarded(QStringLiteral("预览"), [this] { printGrid(1); });
    else if (k == QLatin1String("output")) Guarded(QStringLiteral("输出"), [this] { printGrid(2); });
    else if (k == QLatin1String("bill")) Guarded(QStringLiteral("凭证"), [this] { VoucherDrill(); });
    else if (k == QLatin1String("vouch")) Guarded(QStringLiteral("单据"), [this] { DocumentDrill(); });
    else if (k == QLatin1String("help")) ShowHelp(this, property("HelpContextID").toLongLong());
    else if (k == QLatin1String("quit")) close();
}

}  // namespace arap
