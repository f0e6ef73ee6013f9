// Print formats per operator and window, the default format of a grid and
// the report printer's template rows.
#include "platform/db/Db.h"
#include "shell/GridSheet.h"
#include "shell/PrnFormat.h"
#include "shell/windows/CardPrinting.h"
#include "support/LoginFixture.h"
#include "support/SessionFixture.h"

#include <QDomDocument>

namespace arap {
namespace {

// Adds nothing to the session fixture; the class only gives its tests the globals in g and the
// database behind db(). The list tail needs a real login and has its own fixture further down.
class PrnFormatTest : public test::SessionFixture {};

// A grid of the given column widths (twips) and alignment codes.
void shape(GridSheet& grid, const QList<int>& widths, const QList<int>& aligns = {})
{
    // The grid gets its size first, so that each index the loop passes on already exists.
    grid.setCols(int(widths.size()));
    grid.setRows(1);
    for (int c = 0; c < widths.size(); ++c) {
        grid.setColWidth(c, widths.at(c));
        // QList::value returns 0 past the end of the list, so a test that leaves out the
        // alignments gets code 0 in each column.
        grid.setColAlignment(c, aligns.value(c));
    }
}

// Parses the text and returns its root element. The check is an EXPECT because an ASSERT cannot be
// used in a function that returns a value. After a parse failure the caller goes on with a null
// element, whose attributes read as empty strings.
QDomElement formatRoot(const QString& text)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(text)) << text.toStdString();
    return doc.documentElement();
}

// An inch is 1440 twips or 254 tenths of a millimetre, so a width becomes twips * 254 / 1440: 1500
// gives 264.58 and so 265. The two halves belong together: 63.5 gives 64 under either rule, while
// 190.5 gives 190 only when halves go to the even neighbour; rounding up would give 191.
TEST(ColWidthList, ConvertsTwipsToTenthsOfMillimetreRoundingHalvesToEven)
{
    struct Case {
        const char* name;
        QList<int> widths;
        QString expected;
    } cases[] = {
        {"default width counts as 1500 twips", {-1}, QStringLiteral("265")},
        {"an inch", {1440}, QStringLiteral("254")},
        {"63.5 rounds to 64", {360}, QStringLiteral("64")},
        {"190.5 rounds to 190", {1080}, QStringLiteral("190")},
        {"hidden columns are left out", {1440, 0, 360}, QStringLiteral("254,64")},
        {"all hidden gives an empty list", {0, 0}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridSheet grid;
        shape(grid, c.widths);
        EXPECT_EQ(ColWidthList(grid), c.expected);
    }
}

// A code has no meaning without the grid type. Code 1 is 右 on kZorvGrid but 左 on kFlexGrid, code 7
// is 中 on the first and 右 on the second, and code 0 is 左 on the first and 中 on the second.
TEST(AlignmentWord, DependsOnTheGridKind)
{
    struct Case {
        QString type;
        int code;
        QString word;
    } cases[] = {
        {GridSheet::kZorvGrid, 0, QStringLiteral("左")},  {GridSheet::kZorvGrid, 1, QStringLiteral("右")},
        {GridSheet::kZorvGrid, 7, QStringLiteral("中")},  {QStringLiteral("zorvgridSP"), 1, QStringLiteral("右")},
        {GridSheet::kFlexGrid, 1, QStringLiteral("左")},  {GridSheet::kFlexGrid, 7, QStringLiteral("右")},
        {GridSheet::kFlexGrid, 0, QStringLiteral("中")},  {GridSheet::kSuperGrid, 9, QStringLiteral("中")},
    };
    for (const Case& c : cases) {
        // The label joins type and code, since the type alone repeats between the rows of the
        // table.
        SCOPED_TRACE((c.type + QLatin1Char(' ') + QString::number(c.code)).toStdString());
        EXPECT_EQ(AlignmentWord(c.type, c.code), c.word);
    }
}

// The middle column has width 0 and must drop out of the width list and the alignment list alike,
// or the two would no longer match column by column.
TEST_F(PrnFormatTest, DefaultFormatCarriesTheGridsColumnsFontAndHeaderFields)
{
    GridSheet grid;
    // The type has to be set before the format is built, as it decides how the alignment codes 1
    // and 7 are put into words.
    grid.setTypeName(GridSheet::kFlexGrid);
    shape(grid, {1440, 0, -1}, {1, 0, 7});
    grid.setFont(QStringLiteral("黑体"), 10.5);
    QString text;
    // One header field sits inside a 行 and the other directly under 表头, so the input covers both
    // nestings.
    DefaultPrnFormat(text, grid,
                     QStringLiteral("<表头><行><字段 名字='科目：'>1122</字段></行><字段 名字='币种：'>人民币</字段></表头>"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version='1.0' standalone='yes'?>"))) << text.toStdString();

    const QDomElement root = formatRoot(text);
    EXPECT_EQ(root.tagName(), QStringLiteral("格式"));
    QStringList order;
    // Collects the direct children in document order, so that a missing, added or moved section
    // fails the comparison.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) order << e.tagName();
    EXPECT_EQ(order, (QStringList{QStringLiteral("打印设置"), QStringLiteral("纸张设置"), QStringLiteral("页眉"),
                                  QStringLiteral("标题"), QStringLiteral("表头"), QStringLiteral("表体"),
                                  QStringLiteral("表尾"), QStringLiteral("页脚")}));

    const QDomElement head = root.firstChildElement(QStringLiteral("表头"));
    // elementsByTagName counts at any depth. The next check is stricter: 科目 came in nested in a 行
    // but must now be a direct child of the header.
    EXPECT_EQ(head.elementsByTagName(QStringLiteral("字段")).size(), 2);
    EXPECT_EQ(head.firstChildElement(QStringLiteral("字段")).attribute(QStringLiteral("名字")), QStringLiteral("科目："));

    const QDomElement body = root.firstChildElement(QStringLiteral("表体"));
    // Widths 1440, 0 and -1 give 254, nothing and 265. The hidden column leaves no empty place
    // between the commas.
    EXPECT_EQ(body.attribute(QStringLiteral("列宽")), QStringLiteral("254,265"));
    EXPECT_EQ(body.attribute(QStringLiteral("页合计")), QStringLiteral("小计,4,6"));
    const QDomElement row = body.firstChildElement(QStringLiteral("表体行"));
    // Codes 1, 0 and 7 on a flex grid would be 左, 中 and 右; the 中 belongs to the hidden column and
    // is gone.
    EXPECT_EQ(row.attribute(QStringLiteral("对齐方式")), QStringLiteral("左,右"));
    EXPECT_EQ(row.attribute(QStringLiteral("字体名")), QStringLiteral("黑体"));
    EXPECT_EQ(row.attribute(QStringLiteral("字体大小")), QStringLiteral("10.5"));
    EXPECT_EQ(root.firstChildElement(QStringLiteral("纸张设置")).attribute(QStringLiteral("页边距")),
              QStringLiteral("200,180,180,180"));
    EXPECT_EQ(root.firstChildElement(QStringLiteral("表尾")).elementsByTagName(QStringLiteral("字段")).size(), 4);
}

// With each column hidden the format must still be well-formed XML. QDomElement::attribute returns
// an empty string for a missing attribute as well as for an empty one, so either form passes.
TEST_F(PrnFormatTest, DefaultFormatOfAGridWithoutVisibleColumnsHasEmptyLists)
{
    GridSheet grid;
    shape(grid, {0, 0, 0});
    QString text;
    DefaultPrnFormat(text, grid, QString());
    const QDomElement body = formatRoot(text).firstChildElement(QStringLiteral("表体"));
    EXPECT_EQ(body.attribute(QStringLiteral("列宽")), QString());
    EXPECT_EQ(body.firstChildElement(QStringLiteral("表体行")).attribute(QStringLiteral("对齐方式")), QString());
}

// The name holds both kinds of quote, so switching the attribute's delimiter cannot help: the
// writer has to escape. An unescaped quote would already fail the parse in formatRoot.
TEST_F(PrnFormatTest, DefaultFormatQuotesAFontNameThatHoldsQuotes)
{
    GridSheet grid;
    shape(grid, {1440});
    grid.setFont(QStringLiteral("O'Brien \"Sans\""), 9);
    QString text;
    DefaultPrnFormat(text, grid, QString());
    const QDomElement row = formatRoot(text).firstChildElement(QStringLiteral("表体")).firstChildElement(QStringLiteral("表体行"));
    EXPECT_EQ(row.attribute(QStringLiteral("字体名")), QStringLiteral("O'Brien \"Sans\""));
}

// The stored text is a fragment without a single root and comes back wrapped in 格式. It lists three
// widths while the grid has two columns; the result follows the grid, and the title and alignments
// stay as stored.
TEST_F(PrnFormatTest, FormatFromWidthsReplacesOnlyTheColumnWidths)
{
    GridSheet grid;
    shape(grid, {1440, 360});
    QString out;
    const QString stored = QStringLiteral("<标题 打印=\"否\"/><表体 列宽=\"1,2,3\" 页合计=\"小计\"><表体行 对齐方式=\"右,右\"/></表体>");
    // The return value is false although the widths were replaced, so a caller must take the
    // result from out and not read false as a failure.
    EXPECT_FALSE(FormatFromWidths(stored, grid, out));
    const QDomElement root = formatRoot(out);
    EXPECT_EQ(root.firstChildElement(QStringLiteral("标题")).attribute(QStringLiteral("打印")), QStringLiteral("否"));
    const QDomElement body = root.firstChildElement(QStringLiteral("表体"));
    EXPECT_EQ(body.attribute(QStringLiteral("列宽")), QStringLiteral("254,64"));
    EXPECT_EQ(body.firstChildElement(QStringLiteral("表体行")).attribute(QStringLiteral("对齐方式")), QStringLiteral("右,右"));
}

// The first text has no 表体 and the second breaks off inside its tag. The results are compared as
// strings because the second cannot be parsed. The wrapper's declaration has a space before its
// closing mark, unlike the one DefaultPrnFormat writes, and the comparison is exact.
TEST_F(PrnFormatTest, FormatFromWidthsLeavesTextWithoutABodyOrNotXmlWrappedButUnchanged)
{
    GridSheet grid;
    shape(grid, {1440});
    for (const QString& stored : {QStringLiteral("<标题 打印=\"否\"/><表尾 高=\"100\"/>"), QStringLiteral("<表体 列宽='1'")}) {
        SCOPED_TRACE(stored.toStdString());
        QString out;
        EXPECT_FALSE(FormatFromWidths(stored, grid, out));
        EXPECT_EQ(out, QStringLiteral("<?xml version='1.0' standalone='yes' ?><格式>") + stored + QStringLiteral("</格式>"));
    }
}

TEST_F(PrnFormatTest, FormatsAreKeptPerModuleIdAndReplaced)
{
    // The operator must be set before the id is built, because the id ends with it: AR, then
    // _Hdsy_, then demo.
    g.userId = QStringLiteral("demo");
    const QString id = PrnModuleId(QStringLiteral("_Hdsy_"));
    EXPECT_EQ(id, QStringLiteral("AR_Hdsy_demo"));
    // A format that was never saved loads as an empty string and raises no error.
    EXPECT_EQ(LoadPrnFormat(id), QString());

    // Titles typed by users may hold apostrophes; they store like any text.
    const QString first = QStringLiteral("<标题 文字='O'Neil &amp; 子公司'/>");
    // An apostrophe inside a single-quoted attribute is not well-formed XML, so the equal
    // read-back also shows that the text is kept as given, well-formed or not.
    SavePrnFormat(id, first);
    EXPECT_EQ(LoadPrnFormat(id), first);
    SavePrnFormat(id, QStringLiteral("<表体 列宽=\"1\"/>"));
    EXPECT_EQ(LoadPrnFormat(id), QStringLiteral("<表体 列宽=\"1\"/>"));
    // One row after two saves shows that the second replaced the first instead of being added next
    // to it.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM prn_Format")).toInt(), 1);
    EXPECT_EQ(LoadPrnFormat(QStringLiteral("AR_Hdsy_other")), QString());
}

// The tail needs an account set in the system database and a logged-in operator, hence the login
// fixture.
class PrnTailTest : public test::LoginFixture {};

TEST_F(PrnTailTest, ListTailNamesUnitOperatorAndLoginDate)
{
    // A unit name with XML's special characters stays text.
    env->sys().exec(QStringLiteral("UPDATE arap_AccountSet SET cCompany = ?"), {QStringLiteral("华东<贸易>&公司")});
    // The unit name is changed before the login, so the tail shows it whether it is read at login
    // or when the tail is built.
    loginAs(QStringLiteral("demo"), QStringLiteral("王会计"));
    QDomDocument doc;
    // Parsing fails if the < or & of the unit name went in unescaped; text() below then gives the
    // decoded characters back.
    ASSERT_TRUE(doc.setContent(BuildPrnTail()));
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("表尾"));
    const QDomNodeList fields = doc.documentElement().elementsByTagName(QStringLiteral("字段"));
    // An ASSERT, because the checks that follow index the three fields.
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields.at(0).toElement().text(), QStringLiteral("单位：华东<贸易>&公司"));
    EXPECT_EQ(fields.at(1).toElement().text(), QStringLiteral("制表：王会计"));
    EXPECT_EQ(fields.at(2).toElement().text(), QStringLiteral("打印日期：2025-03-15"));
}

// The match is exact and case-sensitive: AR04 gives cLink, ar04 gives an empty key. The card
// number is stored in g.gPrnCardNum even when the card is unknown, so an empty key does not mean
// that nothing changed.
TEST_F(PrnFormatTest, CardKeyInfoNamesTheKeyFieldAndRemembersTheCard)
{
    struct Case {
        QString card;
        QString key;
    } cases[] = {
        {QStringLiteral("AR04"), QStringLiteral("cLink")}, {QStringLiteral("AP04"), QStringLiteral("cLink")},
        {QStringLiteral("AR_R"), QStringLiteral("iid")},   {QStringLiteral("AR_P"), QStringLiteral("iid")},
        {QStringLiteral("AP_R"), QStringLiteral("iid")},   {QStringLiteral("AP_P"), QStringLiteral("iid")},
        {QStringLiteral("07"), QString()},                 {QStringLiteral("ar04"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card.toStdString());
        EXPECT_EQ(CardKeyInfo(c.card), c.key);
        EXPECT_EQ(g.gPrnCardNum, c.card);
    }
}

TEST_F(PrnFormatTest, EachSideReadsItsOwnTemplateRows)
{
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(side.toStdString());
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM PrintEx WHERE csystemname = ?"), {side}).toInt(), 20);
    }
    // Only the AP copy of table 3 is changed, so a read that ignored the side would show up in one
    // of the two halves below.
    db().exec(QStringLiteral("UPDATE PrintEx SET ititleres = 1, ileftmargin = 77 WHERE csystemname = 'AP' AND ntablenum = 3"));

    // ReadPrintEx gets just the table number; the side comes from g.sysId, which therefore has to
    // be set before each read.
    g.sysId = QStringLiteral("AP");
    auto ap = ReadPrintEx(3);
    ASSERT_TRUE(ap);
    EXPECT_EQ(ap->ititleres, 1);
    EXPECT_EQ(ap->ileftmargin, 77);
    EXPECT_EQ(ap->crespathhead, QStringLiteral("Title03.xml"));

    g.sysId = QStringLiteral("AR");
    auto ar = ReadPrintEx(3);
    ASSERT_TRUE(ar);
    EXPECT_EQ(ar->ititleres, 2);
    EXPECT_FALSE(ar->ileftmargin);
    // An unknown table number gives an empty result, which callers have to test before they
    // dereference it.
    EXPECT_FALSE(ReadPrintEx(99));
}

// The answer carries paper and orientation in one number: 9 + 65536 is stored as paper 9 with
// orientation 1, a plain 9 as paper 9 with orientation 0. Width and height are kept just for the
// user size, 256.
TEST_F(PrnFormatTest, PageSetupStoresPaperSizeAndOrientationChanges)
{
    struct Case {
        const char* name;
        QString paperBefore;
        int orientationBefore;
        int answer;
        int width, height;
        bool written;
        QString paperAfter;
        QVariant widthAfter, heightAfter;
        int orientationAfter;
    } cases[] = {
        {"same paper and orientation write nothing", QStringLiteral("9"), 0, 9, 0, 0, false, QStringLiteral("9"), QVariant(),
         QVariant(), 0},
        {"a user size keeps its width and height", QStringLiteral("9"), 0, 256, 1500, 2000, true, QStringLiteral("256"), 1500,
         2000, 0},
        {"back to a standard size clears them", QStringLiteral("256"), 0, 8, 0, 0, true, QStringLiteral("8"), QVariant(),
         QVariant(), 0},
        {"landscape is stored", QStringLiteral("9"), 0, 9 + 65536, 0, 0, true, QStringLiteral("9"), QVariant(), QVariant(), 1},
        {"portrait again", QStringLiteral("9"), 1, 9, 0, 0, true, QStringLiteral("9"), QVariant(), QVariant(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one row, so each resets it first. The sizes 10 and 20 are marks that
        // tell values left alone from values replaced or cleared.
        db().exec(QStringLiteral("UPDATE PrintEx SET cpapertype = ?, borientation = ?, iselfdefwidth = 10, iselfdefheight = 20 "
                                 "WHERE csystemname = 'AR' AND ntablenum = 4"),
                  {c.paperBefore, c.orientationBefore});
        const PrintExRow row = *ReadPrintEx(4);
        // Takes the row as read before the change and returns whether anything was written.
        EXPECT_EQ(StorePrintExPage(row, c.answer, c.width, c.height), c.written);
        const PrintExRow after = *ReadPrintEx(4);
        EXPECT_EQ(after.cpapertype, c.paperAfter);
        EXPECT_EQ(after.borientation, c.orientationAfter);
        if (!c.written) {
            EXPECT_EQ(after.iselfdefwidth, 10);
            continue;
        }
        // When only the orientation changed, the size columns are not checked.
        if (c.paperAfter == c.paperBefore) continue;
        // Going from 9 to 256 stores 1500 and 2000; going from 256 to 8 must empty both columns,
        // so the marks 10 and 20 may not survive.
        EXPECT_EQ(after.iselfdefwidth.has_value(), c.widthAfter.isValid());
        if (c.widthAfter.isValid()) {
            EXPECT_EQ(*after.iselfdefwidth, c.widthAfter.toInt());
            EXPECT_EQ(*after.iselfdefheight, c.heightAfter.toInt());
        } else {
            EXPECT_FALSE(after.iselfdefheight);
        }
    }
}

}  // namespace
}  // namespace arap
