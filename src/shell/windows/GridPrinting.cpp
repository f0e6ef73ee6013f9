/*
 * Turns a GridSheet into printed output along two routes. PrintGrid renders the grid and a format
 * as XML and hands both to a print control. PrintGridRt reads a PrintEx row, copies the grid into
 * a PrintTable and sets up the window's report printer through its public fields before starting a
 * job. The caption record in globals() is shared state: it has to be filled before PrintGridRt,
 * its strtop picks the layout, and a job that runs through empties it. Column formats have to be
 * set again before each PrintGridRt call, which clears them on leaving.
 */
#include "shell/windows/GridPrinting.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/print/PrintControl.h"
#include "platform/print/ReportPrinter.h"
#include "shell/Globals.h"
#include "shell/GridPrint.h"
#include "shell/GridSheet.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"

#include <QAbstractItemView>
#include <QScopeGuard>
#include <QWidget>

namespace arap {

namespace {

// Right is tested before centre, and whatever carries neither flag, such as a justified or purely
// vertical alignment, comes out as Left.
print::HAlign toHAlign(Qt::Alignment a)
{
    if (a & Qt::AlignRight) return print::HAlign::Right;
    if (a & Qt::AlignHCenter) return print::HAlign::Center;
    return print::HAlign::Left;
}

// Throws for a null window as well as for a missing printer, so callers may use the reference, and
// afterwards the window, without a check of their own.
print::ReportPrinter& reportPrinterOf(QWidget* window)
{
    auto* rtp = window ? window->findChild<print::ReportPrinter*>(QStringLiteral("RTPrn1")) : nullptr;
    if (!rtp) throw Error(50210, QStringLiteral("PrintGridRt"), QStringLiteral("窗口没有报表打印控件"));
    return *rtp;
}

// The grid behind a window's header control (a view over a GridSheet).
const GridSheet* headerGridOf(QWidget* window, const QString& name)
{
    // A view counts only when its model is itself a GridSheet; otherwise a GridSheet child object
    // of the same name is looked for. The answer may be null, and the callers then leave the
    // printer's header table as it is.
    if (auto* view = window->findChild<QAbstractItemView*>(name))
        if (auto* sheet = qobject_cast<const GridSheet*>(view->model())) return sheet;
    return window->findChild<GridSheet*>(name);
}

}  // namespace

// The argument selects the overload that takes a record, so this is no recursion;
// ReportTemplateDir and TemplateFilePath below work the same way.
void ClearPrintCaption() { ClearPrintCaption(globals().gPrnCaption); }

QString ReportTemplateDir() { return ReportTemplateDir(globals().reportDir); }

std::optional<QString> TemplateFilePath(const QString& fileName)
{
    return TemplateFilePath(ReportTemplateDir(), globals().side(), fileName);
}

// Copies all rows and columns, hidden ones included, so column numbers in the table equal those of
// the grid.
print::PrintTable ToPrintTable(const GridSheet& grid)
{
    print::PrintTable t;
    t.fixedRows = grid.fixedRows();
    t.fixedCols = grid.fixedCols();
    for (int r = 0; r < grid.rows(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.cols(); ++c) {
            // A header cell under a join over both rows repeats its text,
            // which the printer reads as a cell spanning rows.
            row.append(r < grid.fixedRows() ? grid.headText(r, c) : grid.text(r, c));
            // Each cell of a join reports the same range, so the join is recorded only at its
            // first column. A join over columns 2 to 4 of row 0 gives one entry {0, 2, 4} at c = 2
            // and nothing at 3 and 4.
            const auto [first, last] = grid.joinedRange(r, c);
            if (first == c && last > first) t.joins.append({r, first, last});
        }
        t.cells.append(row);
        t.rowHeights.append(grid.rowHeight(r));
    }
    for (int c = 0; c < grid.cols(); ++c) {
        t.colWidths.append(grid.colWidth(c));
        t.colAligns.append(toHAlign(grid.displayAlignment(c)));
    }
    t.font = {grid.fontName(), grid.fontSize(), grid.fontBold(), false};
    return t;
}

void PrintGrid(int mode, const GridSheet& grid, print::PrintControl& control, const QString& title, QWidget* owner,
               const QVariant& unused1, const QVariant& unused2, const QString& storedFormat, const QString& headerFieldsXml)
{
    Q_UNUSED(unused1);
    Q_UNUSED(unused2);
    // This comes before the mode is looked at, so a grid with header rows only does not open the
    // page setup either.
    if (grid.rows() == grid.fixedRows()) return;
    QString format;
    if (!storedFormat.isEmpty()) FormatFromWidths(storedFormat, grid, format);
    else DefaultPrnFormat(format, grid, headerFieldsXml);
    QString data;
    GridToPrintXml(data, grid, title, headerFieldsXml, mode == 2);
    // Data and format are loaded for every mode, and a refused format throws before anything is
    // printed, shown or exported.
    if (!control.SetDataStyleXML(data, false, format, false, QStringLiteral("Default")))
        throw Error(50211, QStringLiteral("PrintGrid"), QStringLiteral("打印格式不是有效的XML"));
    switch (mode) {
    case 0: control.DoPrint(); break;
    case 1:
        control.SetOwner(owner);
        control.PrintPreview();
        break;
    case 2: {
        int answer = 0;
        control.ExportToFile(answer, QStringLiteral("10"), QStringLiteral("255"));
        break;
    }
    case 3: control.PageSetup(); break;
    default: break;
    }
}

void StorePrnFormatOnChange(print::PrintControl& control, const QString& moduleId)
{
    // The control is also the context object, so the connection ends with it. The module id is
    // captured by value because the slot outlives this call. A second call for the same control
    // would connect again and save each change twice.
    QObject::connect(&control, &print::PrintControl::formatChanged, &control,
                     [moduleId](const QString& part1, const QString& part2) {
                         Guarded(QStringLiteral("保存打印格式"), [&] { SavePrnFormat(moduleId, part1 + part2); });
                     });
}

int PrintGridRt(QWidget* window, const GridSheet& grid, int tableNum, int printType, bool setupDialog, int& resultCode)
{
    Globals& g = globals();
    PrintCaption& caption = g.gPrnCaption;
    print::ReportPrinter& rtp = reportPrinterOf(window);
    rtp.InitPrnEnv(g.sysId, QString::number(tableNum));
    // The column formats the window defined count for this job only.
    const auto endFormats = qScopeGuard([&rtp] { rtp.clearColFormats(); });

    const std::optional<PrintExRow> row = ReadPrintEx(tableNum);
    if (!row) {
        resultCode = -1;
        PlainMsgBox(QStringLiteral("未找到打印模版，请检查! "), QString(), mb::Exclamation);
        return 0;
    }
    // resultCode is not written on this path, so the caller's initial value stands.
    if (row->ititleres != 2) return 0;

    int result = 0;
    if (printType == 3) {
        caption.strtop.clear();
        rtp.objrtpBodyGrid = ToPrintTable(grid);
        // The file job needs no installed printer and no template files. Its answer reaches the
        // caller through resultCode only; the return value stays 0.
        const int answer = rtp.rtpPrintToFile(-2, QString(), 10, rtp.objrtpBodyGrid.visibleCols());
        resultCode = answer;
        if (answer == 67) SysMsgBox(QStringLiteral("无输出数据。"), mb::SystemModal);
        else if (answer != 0) SysMsgBox(QString::number(answer), mb::SystemModal);
    } else {
        if (rtp.printerName().isEmpty()) {
            resultCode = -1;
            PlainMsgBox(QStringLiteral("没有安装打印机！"), QString(), mb::Exclamation);
            return 0;
        }
        if (printType == 1 || printType == 2) {
            // Template names come from the database: only files of the
            // template folder are opened.
            QString head;
            QString tail;
            if (!row->crespathhead.trimmed().isEmpty()) head = TemplateFilePath(row->crespathhead).value_or(QString());
            if (!row->crespathtail.trimmed().isEmpty()) tail = TemplateFilePath(row->crespathtail).value_or(QString());
            // A blank name means the template has no such part, while a name that yields no path
            // stops the job. With crespathhead filled but not found, head is empty and the message
            // appears; with crespathhead blank, head is empty too and printing goes on.
            if ((!row->crespathhead.trimmed().isEmpty() && head.isEmpty())
                || (!row->crespathtail.trimmed().isEmpty() && tail.isEmpty())) {
                resultCode = -1;
                PlainMsgBox(QStringLiteral("未找到打印模版，请检查! "), QString(), mb::Exclamation);
                return 0;
            }
            if (!g.gDb.TmpDb)
                throw Error(50212, QStringLiteral("PrintGridRt"), QStringLiteral("临时数据库未打开"));
            // The captions go into the temporary database before the printer is given its path;
            // title and tail both read the table named print.
            FillPrintTable(*g.gDb.TmpDb, caption);
            rtp.strrtpTempBase = g.gDb.TmpDbPath;
            rtp.strrtpTitleTempletFile = head;
            rtp.strrtpTailTempletFile = tail;
            rtp.strrtpTitleTempTable = QStringLiteral("print");
            rtp.strrtpTailTempTable = QStringLiteral("print");
            rtp.objrtpBodyGrid = ToPrintTable(grid);

            // This is a reference into the shared record, so strtop may be cleared only after the
            // comparisons below. A text that matches none of them leaves the header, type and
            // repeat settings untouched.
            const QString& top = caption.strtop;
            if (top == kPrnTopColumns) {
                if (const GridSheet* h = headerGridOf(window, QStringLiteral("Header"))) rtp.objrtpHeader = ToPrintTable(*h);
                rtp.lngrtpType = 1;
            } else if (top == kPrnTopRows) {
                if (const GridSheet* h = headerGridOf(window, QStringLiteral("Header1"))) rtp.objrtpHeader = ToPrintTable(*h);
                rtp.lngrtpType = 5;
            } else if (top == kPrnTopHideRows) {
                rtp.brtpDelRowHeightIs0 = true;
            } else if (top == kPrnTopLedger) {
                rtp.lngrtpBodyRepeatBegin = 0;
                rtp.lngrtpBodyRepeatEnd = grid.fixedCols();
                if (const GridSheet* h = headerGridOf(window, QStringLiteral("Header1"))) rtp.objrtpHeader = ToPrintTable(*h);
                rtp.brtpDelRowHeightIs0 = true;
            }
            rtp.lngrtpBorderType = 1;
            rtp.lngrtpPaperSize = row->cpapertype.toInt();
            // A user size kept with the template goes with its code.
            rtp.paperUserSize = rtp.lngrtpPaperSize == 256 && row->iselfdefwidth && row->iselfdefheight
                ? QSize(*row->iselfdefwidth, *row->iselfdefheight)
                : QSize();
            rtp.lngrtpPaperOrient = row->borientation != 0 ? 1 : 0;

            if (printType == 1) {
                rtp.brtpUseSetupDialog = setupDialog;
                const int answer = rtp.rtpPrinting();
                resultCode = answer;
                result = answer;
            } else {
                rtp.rtpSetParent(window->window());
                // The preview's answer goes to resultCode alone; result stays 0 and the page setup
                // block below is not entered.
                resultCode = rtp.rtpPrintPreview();
            }
            caption.strtop.clear();
        }
        // Runs for page setup itself and also after a print that answered 0, so the page data is
        // stored then too. The last argument of rtpPageSetup tells the two apart: false for type
        // 4, true after a print.
        if (printType == 4 || (printType == 1 && result == 0)) {
            int width = 0;
            int height = 0;
            QString printerName(64, QLatin1Char(' '));
            const int answer = rtp.rtpPageSetup(width, height, printerName, printType != 4);
            if (answer == -1) {
                resultCode = -1;
                PlainMsgBox(QStringLiteral("没有检测到默认打印机！！！"), window->windowTitle(), mb::Critical);
                return result;
            }
            // Answer 1002 stores nothing in page setup, but after a print it is stored like every
            // other answer except -1.
            if (!(printType == 4 && answer == 1002)) StorePrintExPage(*row, answer, width, height);
        }
    }
    ClearPrintCaption();
    return result;
}

int PrintGridCols(const GridSheet& grid, print::ReportPrinter& printer, int col, const QString& text, int kind, int size)
{
    if (!grid.isColVisible(col)) return 0;
    int hidden = 0;
    // The printer counts visible columns only. For col 4 with columns 1 and 2 hidden, hidden is 2
    // and the format goes to printer column 2.
    for (int c = 0; c < col; ++c)
        if (!grid.isColVisible(c)) ++hidden;
    return printer.rtpSetColFormat(col - hidden, text, kind, size);
}

QString PrintColTitle(const GridSheet& grid, int col)
{
    // Needs two header rows. A top text A over a caption B gives (A)B; a caption joined over both
    // rows reads the same twice and gives an empty title.
    const QString top = grid.headText(0, col);
    const QString caption = grid.headText(1, col);
    return top == caption ? QString() : QLatin1Char('(') + top + QLatin1Char(')') + caption;
}

void PrnMarginCls::MarginInit(QWidget* window, int tableNum)
{
    print::ReportPrinter& rtp = reportPrinterOf(window);
    const std::optional<PrintExRow> row = ReadPrintEx(tableNum);
    // Without a row or a stored left margin the printer keeps its margins, even if a right margin
    // is stored. A missing right margin alone falls back to the printer's present one.
    if (!row || !row->ileftmargin) return;
    int left = 0, top = 0, right = 0, bottom = 0;
    rtp.rtpGetMargins(left, top, right, bottom);
    rtp.rtpSetMargins(*row->ileftmargin, top, row->irightmargin.value_or(right), bottom);
}

void PrnMarginCls::MarginSave(QWidget* window, int tableNum)
{
    print::ReportPrinter& rtp = reportPrinterOf(window);
    int left = 0, top = 0, right = 0, bottom = 0;
    // All four margins are read, but only left and right are stored, which is why MarginInit takes
    // top and bottom from the printer.
    rtp.rtpGetMargins(left, top, right, bottom);
    SavePrintExMargins(tableNum, left, right);
}

PrnMarginCls& PrnMargin()
{
    static PrnMarginCls shared;
    return shared;
}

}  // namespace arap
