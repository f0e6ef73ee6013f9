// The grid print control's data document, group printing, the caption
// record, the report printer's one-row table and its template files.
#include "platform/db/Db.h"
#include "shell/GridPrint.h"
#include "shell/windows/GridPrinting.h"
#include "shell/GridSheet.h"
#include "support/LoginFixture.h"
#include "support/SessionFixture.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

namespace arap {
namespace {

class GridPrintTest : public test::SessionFixture {};
// Used where the expected texts name the company and the user, which come from a login.
class GridPrintLoginTest : public test::LoginFixture {};

// Looks at direct children only and keeps document order. A null parent gives an empty list, so a
// missing section shows up as a failed comparison and not as a crash.
QStringList cellTexts(const QDomElement& parent)
{
    QStringList out;
    for (QDomElement c = parent.firstChildElement(QStringLiteral("单元")); !c.isNull(); c = c.nextSiblingElement(QStringLiteral("单元")))
        out << c.text();
    return out;
}

// Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function
// that returns one. If the text does not parse, the result is a null element and later lookups
// give empty texts.
QDomElement taskOf(const QString& xml)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(xml));
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("数据"));
    return doc.documentElement().firstChildElement(QStringLiteral("任务"));
}

// A balance grid: code, name, then opening and period columns under
// two-level headers, the opening credit column hidden.
void balanceGrid(GridSheet& grid, const QString& type)
{
    // The type name decides whether the joined headers set up below are read as two levels or
    // ignored.
    grid.setTypeName(type);
    grid.setCols(6);
    grid.setFixedRows(2);
    grid.setRows(2);
    const QStringList top = {QStringLiteral("客户编码"), QStringLiteral("客户名称"), QStringLiteral("期初余额"),
                             QStringLiteral("期初余额"), QStringLiteral("本期发生"), QStringLiteral("本期发生")};
    const QStringList sub = {QStringLiteral("客户编码"), QStringLiteral("客户名称"), QStringLiteral("借方"),
                             QStringLiteral("贷方"), QStringLiteral("借方"), QStringLiteral("贷方")};
    for (int c = 0; c < 6; ++c) {
        grid.setText(0, c, top.at(c));
        grid.setText(1, c, sub.at(c));
    }
    // The arguments are the row, then the first and last column, so columns 2-3 and 4-5 each share
    // one top caption.
    grid.joinCells(0, 2, 3);
    grid.joinCells(0, 4, 5);
    // Width 0 hides the opening credit column, which leaves the first joined caption with one
    // visible column out of two.
    grid.setColWidth(3, 0);
    // Tabs separate the cells. The empty fifth part belongs to the hidden column 3 only if counted
    // from 0 as the fourth cell, so the text has to keep one part per column, hidden ones
    // included.
    grid.addItem(QStringLiteral("C001\t华联超市\t1,000.00\t\t200.00\t50.00"));
}

TEST_F(GridPrintLoginTest, DataDocumentHoldsTitleFieldsVisibleColumnsRowsAndTail)
{
    GridSheet grid;
    grid.setCols(3);
    grid.setRows(1);
    grid.setText(0, 0, QStringLiteral("编码"));
    grid.setText(0, 1, QStringLiteral("隐藏"));
    grid.setText(0, 2, QStringLiteral("名称"));
    // The hidden column must vanish from captions and rows alike: "01, x, 甲" is expected as 01 and
    // 甲. Dropping it in only one place would shift values under the wrong captions.
    grid.setColWidth(1, 0);
    grid.addItem(QStringLiteral("01\tx\t甲"));
    grid.addItem(QStringLiteral("02\ty\t乙"));

    QString xml;
    // The header is handed over as ready XML and has to arrive as elements, not as escaped text,
    // for the lookup of its field below to work.
    GridToPrintXml(xml, grid, QStringLiteral("客户列表"), QStringLiteral("<表头><字段 名字='地区：'>华东</字段></表头>"), false);
    const QDomElement task = taskOf(xml);
    // Every page opens with the login's account set.
    EXPECT_TRUE(task.firstChildElement(QStringLiteral("页眉")).text().startsWith(QStringLiteral("账套：[")))
        << task.firstChildElement(QStringLiteral("页眉")).text().toStdString();
    EXPECT_EQ(task.firstChildElement(QStringLiteral("标题")).text(), QStringLiteral("客户列表"));
    EXPECT_EQ(task.firstChildElement(QStringLiteral("表头")).firstChildElement(QStringLiteral("字段")).text(), QStringLiteral("华东"));
    const QDomElement body = task.firstChildElement(QStringLiteral("表体"));
    EXPECT_EQ(cellTexts(body.firstChildElement(QStringLiteral("表体头"))), (QStringList{QStringLiteral("编码"), QStringLiteral("名称")}));
    QList<QStringList> rows;
    for (QDomElement r = body.firstChildElement(QStringLiteral("表体行")); !r.isNull(); r = r.nextSiblingElement(QStringLiteral("表体行")))
        rows << cellTexts(r);
    EXPECT_EQ(rows, (QList<QStringList>{{QStringLiteral("01"), QStringLiteral("甲")}, {QStringLiteral("02"), QStringLiteral("乙")}}));

    QStringList tail;
    // Each closing field keeps its caption in an attribute and its value as text; the two are
    // joined here so that one comparison covers both.
    for (QDomElement f = task.firstChildElement(QStringLiteral("表尾")).firstChildElement(); !f.isNull(); f = f.nextSiblingElement())
        tail << f.attribute(QStringLiteral("名字")) + f.text();
    // Stops the test on a wrong count, since the at() calls below need four entries.
    ASSERT_EQ(tail.size(), 4);
    EXPECT_EQ(tail.at(0), QStringLiteral("单位：测试公司"));
    EXPECT_EQ(tail.at(1), QStringLiteral("制表：王会计"));
    EXPECT_EQ(tail.at(2), QStringLiteral("打印日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(tail.at(3), QStringLiteral("【Orvelle软件】"));
    // The page number marks stay in the document as they are; no numbers are filled in at this
    // stage.
    EXPECT_EQ(task.firstChildElement(QStringLiteral("页脚")).text(), QStringLiteral("第 %p 页, 共 %P 页"));
}

// Header fields whose captions and values hold XML's own characters reach
// the printed header as typed.
TEST_F(GridPrintLoginTest, HeaderFieldsKeepQuotesAndAmpersandsAsTyped)
{
    GridSheet grid;
    grid.setCols(1);
    grid.setRows(1);
    grid.setText(0, 0, QStringLiteral("编码"));
    // The caption ends up in an attribute and the value in element text, so apostrophe, ampersand,
    // angle brackets and double quotes are tried in both places. They must be escaped exactly
    // once: without it the document would not parse, and escaped twice the value would read back
    // as "&lt;全部&gt;". The second field has an empty value and must still follow the first.
    const QString header = PrintHeaderXml({{QStringLiteral("客户'A&B：'"), QStringLiteral("0,200"), QStringLiteral("800"),
                                            QStringLiteral("<全部> & \"甲\"")},
                                           {QStringLiteral("币种"), QStringLiteral("800,200"), QStringLiteral("400"), QString()}});
    QString xml;
    GridToPrintXml(xml, grid, QString(), header, false);
    const QDomElement head = taskOf(xml).firstChildElement(QStringLiteral("表头"));
    const QDomElement first = head.firstChildElement(QStringLiteral("字段"));
    EXPECT_EQ(first.attribute(QStringLiteral("名字")), QStringLiteral("客户'A&B：'"));
    EXPECT_EQ(first.attribute(QStringLiteral("左顶点")), QStringLiteral("0,200"));
    EXPECT_EQ(first.text(), QStringLiteral("<全部> & \"甲\""));
    EXPECT_EQ(first.nextSiblingElement(QStringLiteral("字段")).attribute(QStringLiteral("名字")), QStringLiteral("币种"));
}

TEST_F(GridPrintTest, TwoLevelHeadersCountVisibleSubColumns)
{
    // A joined caption is written as top text, "@", the number of visible columns, "|" and their
    // sub captions. 期初余额 spans columns 2 and 3, but 3 is hidden, so it gives "@1|借方"; 本期发生 keeps
    // both and gives "@2|借方,贷方". Export mode puts the top text before each sub caption. A flex
    // grid yields one plain caption per visible column, taken from the lower header row.
    struct Case {
        const char* name;
        QString type;
        bool exportMode;
        QStringList captions;
    } cases[] = {
        {"print", GridSheet::kZorvGrid, false,
         {QStringLiteral("客户编码"), QStringLiteral("客户名称"), QStringLiteral("期初余额@1|借方"), QStringLiteral("本期发生@2|借方,贷方")}},
        {"export prefixes the top caption", QStringLiteral("ZORVGRIDSP"), true,
         {QStringLiteral("客户编码"), QStringLiteral("客户名称"), QStringLiteral("期初余额@1|期初余额借方"),
          QStringLiteral("本期发生@2|本期发生借方,本期发生贷方")}},
        {"flex grids have no joined headers", GridSheet::kFlexGrid, false,
         {QStringLiteral("客户编码"), QStringLiteral("客户名称"), QStringLiteral("借方"), QStringLiteral("借方"), QStringLiteral("贷方")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridSheet grid;
        balanceGrid(grid, c.type);
        QString xml;
        GridToPrintXml(xml, grid, QString(), QString(), c.exportMode);
        const QDomElement body = taskOf(xml).firstChildElement(QStringLiteral("表体"));
        EXPECT_EQ(cellTexts(body.firstChildElement(QStringLiteral("表体头"))), c.captions);
        // Six columns less the hidden one leave five cells in every mode, even where joined
        // headers reduce the captions to four.
        EXPECT_EQ(cellTexts(body.firstChildElement(QStringLiteral("表体行"))).size(), 5);
    }
}

// Takes the place of the print window and notes what each PrnSet call was given. The texts are
// copied out during the call because the caller passes one and the same print grid for all groups.
struct GroupRecorder : IGroupPrintWindow {
    struct Printed {
        QString title;
        QStringList keys;
        QString header;
    };
    void PrnSet(int type, GridSheet& printGrid, const QString& title) override
    {
        EXPECT_EQ(type, 1);
        Printed p{title, {}, printGrid.text(0, 0)};
        // Starts after the fixed rows, so the header is not counted among the keys.
        for (int r = printGrid.fixedRows(); r < printGrid.rows(); ++r) p.keys << printGrid.text(r, 0);
        printed.push_back(p);
    }
    std::vector<Printed> printed;
};

TEST_F(GridPrintTest, GroupPrintingPrintsEachKeyAndNeverTheClosingTotalAlone)
{
    // A group is a run of rows with equal keys. For A, A, B, 合计 the change to B prints {A, A}, the
    // total row ends {B}, and the total itself is not printed. Without a total the last run must
    // still be printed, and an empty key ends a run just as a total does. With no title given,
    // each group is titled by its own name column, such as 名A; a given title is used unchanged.
    struct Case {
        const char* name;
        QStringList keys;
        QString title;
        QList<QStringList> groups;
        QStringList titles;
    } cases[] = {
        {"closing total row", {"A", "A", "B", "合计"}, QString(), {{"A", "A"}, {"B"}}, {"名A", "名B"}},
        {"last group printed", {"A", "B", "B"}, QString(), {{"A"}, {"B", "B"}}, {"名A", "名B"}},
        {"empty key closes", {"A", "A", ""}, QStringLiteral("标题"), {{"A", "A"}}, {"标题"}},
        {"only a total", {"总合计"}, QString(), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridSheet source;
        source.setCols(2);
        source.setRows(1);
        source.setText(0, 0, QStringLiteral("客户"));
        // Key and name differ by a prefix, so a title taken from the key column would be noticed.
        for (const QString& k : c.keys) source.addItem(k + QStringLiteral("\t名") + k);
        GridSheet printGrid;
        GroupRecorder window;
        GridToPrint(window, source, printGrid, 0, QVariant(), c.title);
        // The count must match before the loop, which uses the index of a printed group to read
        // the expected lists.
        ASSERT_EQ(window.printed.size(), size_t(c.groups.size()));
        for (size_t i = 0; i < window.printed.size(); ++i) {
            EXPECT_EQ(window.printed[i].keys, c.groups.at(int(i)));
            EXPECT_EQ(window.printed[i].title, c.titles.at(int(i)));
            EXPECT_EQ(window.printed[i].header, QStringLiteral("客户"));
        }
    }
    // Holds for the source with only a total row as well: printing nothing raises no message.
    EXPECT_TRUE(sink().shown().empty());
}

TEST_F(GridPrintTest, ClearPrintCaptionKeepsTheLastFurtherText)
{
    // A reference to the session's own record. ClearPrintCaption takes no argument and works on
    // that record, so its effect is visible through c.
    PrintCaption& c = g.gPrnCaption;
    c.Caption = QStringLiteral("余额表");
    c.ItemStr1 = QStringLiteral("1122");
    c.strtop = kPrnTopLedger;
    c.further[0] = QStringLiteral("a");
    c.further[7] = QStringLiteral("kept");
    ClearPrintCaption();
    EXPECT_TRUE(c.Caption.isEmpty());
    EXPECT_TRUE(c.ItemStr1.isEmpty());
    EXPECT_TRUE(c.strtop.isEmpty());
    EXPECT_TRUE(c.further[0].isEmpty());
    // The last further text outlives the clearing, so a value put there stays until something
    // writes over it.
    EXPECT_EQ(c.further[7], QStringLiteral("kept"));
}

TEST(PrintDateText, FormatsDatesAndLeavesOtherTexts)
{
    // Complete dates are padded and written with points, so 2024/3/5 becomes 2024.03.05. Texts
    // that are no full date, and impossible days such as 30 February, come back unchanged and are
    // not blanked.
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("2024-03-05"), QStringLiteral("2024.03.05")}, {QStringLiteral("2024/3/5"), QStringLiteral("2024.03.05")},
        {QStringLiteral("2024.12.31"), QStringLiteral("2024.12.31")}, {QStringLiteral("2024年3月"), QStringLiteral("2024年3月")},
        {QStringLiteral("2024-02-30"), QStringLiteral("2024-02-30")}, {QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(PrintDateText(c.in), c.out);
    }
}

TEST_F(GridPrintLoginTest, PrintTableHoldsOneRowOfTheCaption)
{
    QTemporaryDir dir;
    // Declared after the folder, so the database is closed before the folder is removed. The file
    // is new, so FillPrintTable has to make the table itself.
    auto tmp = Db::open(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("tmp.db")));
    PrintCaption c;
    c.Caption = QStringLiteral("应收明细账");
    c.ItemName1 = QStringLiteral("科目：");
    c.ItemStr1 = QStringLiteral("1122 应收账款");
    c.sDate = QStringLiteral("2024-03-05");
    // Eighty characters, to be cut to seventy below. The limit counts characters and not bytes, as
    // this one takes three bytes in UTF-8.
    c.str1 = QString(80, QChar(0x5355));
    c.strtop = kPrnTopColumns;
    FillPrintTable(*tmp, c);
    // The second call must replace the row of the first and must not stumble over the existing
    // table; the count of one below depends on both.
    FillPrintTable(*tmp, c);
    RecordSet rs = tmp->query(QStringLiteral("SELECT * FROM print"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs["Caption"].toString(), QStringLiteral("应收明细账"));
    EXPECT_EQ(rs["ItemStr1"].toString(), QStringLiteral("1122 应收账款"));
    EXPECT_EQ(rs["sdate"].toString(), QStringLiteral("2024.03.05"));
    // Company and user are not set in the caption record; they come from the login.
    EXPECT_EQ(rs["dw"].toString(), QStringLiteral("测试公司"));
    EXPECT_EQ(rs["p_n"].toString(), QStringLiteral("王会计"));
    EXPECT_EQ(rs["p_date"].toString(), QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));
    EXPECT_EQ(rs["str1"].toString().size(), 70);
    // A field left unset reads as empty text. toString gives the same for NULL, so this does not
    // tell the two apart.
    EXPECT_EQ(rs["Yyy"].toString(), QString());
    EXPECT_EQ(rs["strtop"].toString(), kPrnTopColumns);
}

TEST_F(GridPrintTest, TemplateFilesAreTakenOnlyFromTheTemplateFolder)
{
    // The name is given without its prefix: the session's sysId goes in front and also picks the
    // folder, ysgl for AR and ypgl for AP. value_or turns a missing result into an empty path, so
    // a failure prints both texts.
    EXPECT_EQ(TemplateFilePath(QStringLiteral("Title03.xml")).value_or(QString()), QStringLiteral(":/reports/ysgl/ARTitle03.xml"));
    g.sysId = QStringLiteral("AP");
    EXPECT_EQ(TemplateFilePath(QStringLiteral("Tail.xml")).value_or(QString()), QStringLiteral(":/reports/ypgl/APTail.xml"));
    g.sysId = QStringLiteral("AR");
    // Refused are names with a folder part in either slash style, absolute and resource paths, a
    // bare "..", the empty name, and a plain name for which no file exists.
    for (const QString& bad : {QStringLiteral("../ypgl/APTail.xml"), QStringLiteral("sub/Title03.xml"), QStringLiteral("..\\Tail.xml"),
                              QStringLiteral("/etc/passwd"), QStringLiteral(":/reports/ysgl/ARTail.xml"), QStringLiteral(".."),
                              QStringLiteral(""), QStringLiteral("Missing.xml")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(TemplateFilePath(bad));
    }

    // A folder on disk: its own files, never a link leading out of it.
    QTemporaryDir outside;
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("ysgl"));
    QFile own(folder.filePath(QStringLiteral("ysgl/ARHead.xml")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("<模板/>");
    // Closing flushes the content, so the file is complete on disk before it is looked up.
    own.close();
    QFile secret(outside.filePath(QStringLiteral("secret.xml")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.close();
    // The link has the right prefix and lies in the right folder, and its target exists. Only the
    // place it leads to can be the reason for refusing it, so the path has to be resolved before
    // it is compared with the folder.
    ASSERT_TRUE(QFile::link(secret.fileName(), folder.filePath(QStringLiteral("ysgl/ARLink.xml"))));
    // Replaces the built-in ":/reports" as root, while the subfolder and the prefix are formed as
    // before.
    g.reportDir = folder.path();
    EXPECT_EQ(TemplateFilePath(QStringLiteral("Head.xml")).value_or(QString()), folder.filePath(QStringLiteral("ysgl/ARHead.xml")));
    EXPECT_FALSE(TemplateFilePath(QStringLiteral("Link.xml")));
}

}  // namespace
}  // namespace arap
