/*
 * Turns a GridSheet into print input along two routes. GridToPrintXml writes the whole grid as one
 * XML document, while GridToPrint copies the rows into a scratch grid and hands that to the window
 * whenever the key column changes. Both read the source grid's layout as well as its texts, so
 * hidden columns and joined headers shape the result. Beside them stand helpers that fill the
 * one-row caption table, normalise dates and resolve template paths. Session data such as the
 * operator's name is read at the time of each call.
 */
#include "shell/GridPrint.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/AccountSetLine.h"
#include "shell/CurrentSession.h"
#include "shell/GridSheet.h"
#include "shell/MessageBox.h"
#include "shell/PrintCaption.h"
#include "shell/PrnFormat.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>

namespace arap {

void ClearPrintCaption(PrintCaption& c)
{
    // The last text is copied out first, because assigning a fresh PrintCaption replaces the whole
    // record, further included.
    const QString keep = c.further.back();
    c = PrintCaption();
    c.further.back() = keep;
}

namespace {

bool isZorvGridType(const QString& type)
{
    return type.compare(QLatin1String("ZORVGRID"), Qt::CaseInsensitive) == 0
        || type.compare(QLatin1String("ZORVGRIDSP"), Qt::CaseInsensitive) == 0;
}

// Walks the tree depth first and gathers matching elements at any level, in document order, so the
// wrapper element around the fields does not matter.
void collectFields(const QDomNode& node, QList<QDomElement>& out)
{
    for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement()) continue;
        const QDomElement e = n.toElement();
        if (e.tagName() == QStringLiteral("字段")) out.append(e);
        collectFields(e, out);
    }
}

// The line every printed page opens with: the login's account set,
// "账套：[001]上海恒远机电有限公司"; empty without a login.
QString PrintAccountSetLine() { return PrintedAccountSetLine(CurrentSession().sysInfo.get()); }

QDomElement textElement(QDomDocument& doc, const QString& name, const QString& text)
{
    QDomElement e = doc.createElement(name);
    // An empty text gives an element without a text node; the element itself is still returned, so
    // an empty cell keeps its place in the row.
    if (!text.isEmpty()) e.appendChild(doc.createTextNode(text));
    return e;
}

QDomElement cell(QDomDocument& doc, const QString& text) { return textElement(doc, QStringLiteral("单元"), text); }

// Builds one caption per visible column, except that a join in row 0 of a two-level header gives a
// single caption for all its visible columns. For example, a top text T over visible columns A and
// B becomes "T@2|A,B", or "T@2|TA,TB" in export mode. Other columns take the text of the last
// fixed row, or an empty caption when the grid has no fixed rows.
QStringList columnCaptions(const GridSheet& grid, bool exportMode)
{
    QStringList captions;
    const bool twoLevel = isZorvGridType(grid.typeName()) && grid.fixedRows() >= 2;
    const int lastFixed = grid.fixedRows() - 1;
    for (int c = 0; c < grid.cols(); ++c) {
        if (!grid.isColVisible(c)) continue;
        if (twoLevel) {
            const auto [first, last] = grid.joinedRange(0, c);
            if (last > first) {
                // The join's first column may be hidden, in which case c already stands further
                // right; the top text is still looked up at the first column, and at c only if
                // that is empty.
                QString top = grid.text(0, first);
                if (top.isEmpty()) top = grid.text(0, c);
                QStringList subs;
                for (int k = c; k <= last; ++k) {
                    if (!grid.isColVisible(k)) continue;
                    subs.append(exportMode ? top + grid.text(1, k) : grid.text(1, k));
                }
                // The number counts the visible columns only: a join over three columns with one
                // hidden gives "@2".
                captions.append(top + QLatin1Char('@') + QString::number(subs.size()) + QLatin1Char('|')
                                + subs.join(QLatin1Char(',')));
                // Jumps to the end of the join, and the loop's own increment then moves on to the
                // first column after it. Without this the remaining columns would be captioned
                // again.
                c = last;
                continue;
            }
        }
        captions.append(lastFixed >= 0 ? grid.headText(lastFixed, c) : QString());
    }
    return captions;
}

}  // namespace

QString PrintHeaderXml(const QList<PrintHeaderField>& fields)
{
    QDomDocument doc;
    QDomElement head = doc.createElement(QStringLiteral("表头"));
    for (const PrintHeaderField& f : fields) {
        QDomElement e = doc.createElement(QStringLiteral("字段"));
        e.setAttribute(QStringLiteral("名字"), f.caption);
        e.setAttribute(QStringLiteral("对齐方式"), QStringLiteral("左"));
        e.setAttribute(QStringLiteral("左顶点"), f.left);
        e.setAttribute(QStringLiteral("宽"), f.width);
        e.setAttribute(QStringLiteral("高"), QStringLiteral("100"));
        e.appendChild(doc.createTextNode(f.value));
        head.appendChild(e);
    }
    doc.appendChild(head);
    // An indent of -1 makes Qt write the XML without added line breaks or spaces.
    return doc.toString(-1);
}

void GridToPrintXml(QString& dataXml, const GridSheet& grid, const QString& title, const QString& headerFieldsXml,
                    bool exportMode)
{
    const Session s = CurrentSession();
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0' standalone='yes'")));
    QDomElement root = doc.createElement(QStringLiteral("数据"));
    doc.appendChild(root);
    QDomElement task = doc.createElement(QStringLiteral("任务"));
    root.appendChild(task);

    // Every page opens with the account set it comes from.
    task.appendChild(textElement(doc, QStringLiteral("页眉"), PrintAccountSetLine()));
    task.appendChild(textElement(doc, QStringLiteral("标题"), title));

    QDomElement head = doc.createElement(QStringLiteral("表头"));
    QDomDocument fields;
    // Header text that is empty or does not parse leaves the header element empty; the document is
    // still built, and no error is reported.
    if (!headerFieldsXml.isEmpty() && fields.setContent(headerFieldsXml)) {
        QList<QDomElement> found;
        collectFields(fields, found);
        // The fields belong to another QDomDocument, so each is imported as a deep copy before it
        // is attached here.
        for (const QDomElement& f : found) head.appendChild(doc.importNode(f, true));
    }
    task.appendChild(head);

    QDomElement body = doc.createElement(QStringLiteral("表体"));
    QDomElement bodyHead = doc.createElement(QStringLiteral("表体头"));
    for (const QString& caption : columnCaptions(grid, exportMode)) bodyHead.appendChild(cell(doc, caption));
    body.appendChild(bodyHead);
    for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
        QDomElement row = doc.createElement(QStringLiteral("表体行"));
        for (int c = 0; c < grid.cols(); ++c)
            if (grid.isColVisible(c)) row.appendChild(cell(doc, grid.text(r, c)));
        body.appendChild(row);
    }
    task.appendChild(body);

    QDomElement tail = doc.createElement(QStringLiteral("表尾"));
    const std::pair<QString, QString> tailFields[] = {
        {QStringLiteral("单位："), PrintUnitName()},
        {QStringLiteral("制表："), s.operatorName},
        {QStringLiteral("打印日期："), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))},
        {QString(), QStringLiteral("【Orvelle软件】")},
    };
    for (const auto& [name, text] : tailFields) {
        QDomElement f = textElement(doc, QStringLiteral("字段"), text);
        f.setAttribute(QStringLiteral("名字"), name);
        tail.appendChild(f);
    }
    task.appendChild(tail);
    task.appendChild(textElement(doc, QStringLiteral("页脚"), QStringLiteral("第 %p 页, 共 %P 页")));
    dataXml = doc.toString(-1);
}

namespace {

// Resets the scratch grid to an empty group: the source's column layout and header rows, but no
// data rows. GridToPrint calls it before the first group and again after each group handed over,
// so rows of one group never reach the next.
void preparePrintGrid(const GridSheet& source, GridSheet& printGrid)
{
    // Clearing comes first because it also drops the joins and row heights left by the previous
    // group.
    printGrid.clearRows();
    printGrid.setTypeName(source.typeName());
    printGrid.setCols(source.cols());
    printGrid.setFixedRows(source.fixedRows());
    printGrid.setFixedCols(source.fixedCols());
    printGrid.setFont(source.fontName(), source.fontSize(), source.fontBold());
    for (int c = 0; c < source.cols(); ++c) {
        // colWidth() reads 0 for a column the view hid, so such a column arrives in the print grid
        // with width 0 and stays invisible there.
        printGrid.setColWidth(c, source.colWidth(c));
        printGrid.setColAlignment(c, source.colAlignment(c));
    }
    // The header rows go with every group, joins included.
    const int fixed = qMin(source.fixedRows(), source.rows());
    printGrid.setRows(fixed);
    for (int r = 0; r < fixed; ++r) {
        printGrid.setRowHeight(r, source.rowHeight(r));
        for (int c = 0; c < source.cols(); ++c) {
            printGrid.setText(r, c, source.text(r, c));
            const QRect cell = source.joinedCell(r, c);
            // Every cell of a join reports the same rectangle, so the join is made only when its
            // top left cell comes up. Single cells need none.
            if (cell.topLeft() == QPoint(c, r) && cell.size() != QSize(1, 1))
                printGrid.joinCells(cell.top(), cell.left(), cell.bottom(), cell.right(), true);
        }
    }
}

void appendRow(const GridSheet& source, int row, GridSheet& printGrid)
{
    const int r = printGrid.rows();
    printGrid.setRows(r + 1);
    printGrid.setRowHeight(r, source.rowHeight(row));
    for (int c = 0; c < source.cols(); ++c) printGrid.setText(r, c, source.text(row, c));
}

}  // namespace

// Groups are runs of neighbouring rows with the same key, so the source must already be ordered by
// the key column; a key that comes back later starts another group. With the keys A, A, B, 合计 the
// window gets A's two rows when B is met and B's row when 合计 is met, and the total row is dropped
// at the end.
void GridToPrint(IGroupPrintWindow& window, const GridSheet& source, GridSheet& printGrid, int keyCol,
                 const QVariant& unused, const QString& title)
{
    Q_UNUSED(unused);
    try {
        preparePrintGrid(source, printGrid);
        QString previousKey;
        QString groupTitle;
        for (int r = source.fixedRows(); r < source.rows(); ++r) {
            QCoreApplication::processEvents();
            const QString key = source.text(r, keyCol);
            // The test runs before the current row is appended, so the print grid and groupTitle
            // still describe the finished group. An empty previous key triggers no printing: rows
            // without a key stay in the scratch grid and go out with the group that follows.
            if (!previousKey.isEmpty() && key != previousKey) {
                window.PrnSet(1, printGrid, groupTitle);
                preparePrintGrid(source, printGrid);
            }
            previousKey = key;
            // Without a fixed title the group is named by the column right of the key, and the
            // last row of the group decides.
            groupTitle = title.isEmpty() ? source.text(r, keyCol + 1) : title;
            appendRow(source, r, printGrid);
            // No later row can reveal a key change, so the last group has to be handed over here.
            if (r == source.rows() - 1) {
                // A closing total row is never printed as a group of its own.
                if (key.contains(QStringLiteral("合计")) || key.isEmpty()) break;
                window.PrnSet(1, printGrid, groupTitle);
            }
        }
    } catch (const Error& e) {
        SysMsgBox(e.description(), mb::Information);
    } catch (const std::exception& e) {
        SysMsgBox(QString::fromUtf8(e.what()), mb::Information);
    }
}

// Tries the formats in turn and takes the first that gives a valid date. "2024/3/5" fails the
// two-digit forms, matches "yyyy/M/d" and becomes "2024.03.05". When none fits, the text comes
// back as passed in, with its outer spaces.
QString PrintDateText(const QString& text)
{
    static const char* const formats[] = {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy.MM.dd", "yyyy-M-d",
                                          "yyyy/M/d",   "yyyy.M.d",   "yyyyMMdd"};
    const QString t = text.trimmed();
    for (const char* f : formats) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) return d.toString(QStringLiteral("yyyy.MM.dd"));
    }
    return text;
}

void FillPrintTable(Db& tmpDb, const PrintCaption& c)
{
    const Session s = CurrentSession();
    // Dropping the table first leaves exactly one row after each call, however often it is filled.
    tmpDb.exec(QStringLiteral("DROP TABLE IF EXISTS print"));
    tmpDb.exec(QStringLiteral("CREATE TABLE print (Caption TEXT, ItemName1 TEXT, ItemStr1 TEXT, ItemName2 TEXT, "
                              "ItemStr2 TEXT, Exch TEXT, sdate TEXT, Yyy TEXT, dw TEXT, p_n TEXT, p_date TEXT, "
                              "str1 TEXT, str2 TEXT, str3 TEXT, strtop TEXT, zt TEXT)"));
    tmpDb.insertRow(QStringLiteral("print"),
                    {{QStringLiteral("Caption"), c.Caption},
                     {QStringLiteral("ItemName1"), c.ItemName1},
                     {QStringLiteral("ItemStr1"), c.ItemStr1},
                     {QStringLiteral("ItemName2"), c.ItemName2},
                     {QStringLiteral("ItemStr2"), c.ItemStr2},
                     {QStringLiteral("Exch"), c.Exch},
                     {QStringLiteral("sdate"), PrintDateText(c.sDate)},
                     {QStringLiteral("Yyy"), QString()},
                     {QStringLiteral("dw"), PrintUnitName()},
                     {QStringLiteral("p_n"), s.operatorName},
                     {QStringLiteral("p_date"), QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"))},
                     {QStringLiteral("str1"), c.str1.left(70)},
                     {QStringLiteral("str2"), c.str2},
                     {QStringLiteral("str3"), c.str3},
                     {QStringLiteral("strtop"), c.strtop},
                     {QStringLiteral("zt"), PrintAccountSetLine()}});
}

QString ReportTemplateDir(const QString& configured)
{
    return configured.isEmpty() ? QStringLiteral(":/reports") : configured;
}

// Returns nothing for a name that fails a check and for a path that is not an existing file, so
// callers must handle the empty result.
std::optional<QString> TemplateFilePath(const QString& dir, Side side, const QString& fileName)
{
    const QString name = fileName.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return std::nullopt;
    // Separators and colons would let the name reach another folder or drive, so one such
    // character, or a control character, rejects the whole name.
    for (const QChar ch : name)
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':') || ch.unicode() < 0x20)
            return std::nullopt;
    const QString path =
        dir + (side == Side::AP ? QStringLiteral("/ypgl/") : QStringLiteral("/ysgl/")) + sideText(side) + name;
    const QFileInfo file(path);
    if (!file.exists() || !file.isFile()) return std::nullopt;
    // Paths starting with a colon are Qt resources compiled into the program, where the canonical
    // path check on links is skipped.
    if (!dir.startsWith(QLatin1Char(':'))) {
        // A link inside the folder must not lead out of it.
        const QString base = QFileInfo(dir).canonicalFilePath();
        const QString real = file.canonicalFilePath();
        // The added slash keeps a sibling folder from matching: with the base "/a/rep", the file
        // "/a/rep2/x" is refused. A folder that does not exist has an empty canonical path and is
        // refused too.
        if (base.isEmpty() || !real.startsWith(base + QLatin1Char('/'))) return std::nullopt;
    }
    return path;
}

}  // namespace arap
