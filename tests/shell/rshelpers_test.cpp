/*
 * Checks the helpers that read attributes and rows from XML rowsets, turn a RecordSet into such
 * XML and back, fill a GridModel from a RecordSet and run a query with bound values. The XML and
 * grid tests need no login: they work on literal XML or on record sets built in place, and kRowset
 * serves both the row lookup and the import without a schema. Only the last test runs in a
 * session, whose connection it uses to create and fill its table.
 */
#include "platform/db/Db.h"
#include "shell/GridModel.h"
#include "shell/RsHelpers.h"
#include "support/SessionFixture.h"

#include <QAbstractItemModelTester>

using namespace arap;

namespace {

// The three rows are uneven on purpose: the first has no cDigest, the second has an empty one and
// no iAmount, the third has only cVouchID. There is no schema section, so field names can come
// only from the rows' attributes.
const char* kRowset =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:rs='urn:schemas-microsoft-com:rowset' "
    "xmlns:z='#RowsetSchema'><rs:data>"
    "<z:row cVouchID='0001' iAmount='10'/><z:row cVouchID='0002' cDigest=''/><z:row cVouchID='0003'/>"
    "</rs:data></xml>";

QDomDocument parse(const char* text)
{
    QDomDocument d;
    d.setContent(QString::fromUtf8(text), true);
    return d;
}

TEST(XmlHelpers, GetXmlAttrDefaults)
{
    QDomDocument d = parse("<condition a='' b='0' c='x'/>");
    const QDomElement e = d.documentElement();
    // With the flag off, an empty attribute stays an empty string; with it on, both an empty and
    // an absent attribute become the number 0. A null element gives an invalid variant instead.
    EXPECT_EQ(GetXmlAttr(e, QStringLiteral("a"), false), QVariant(QString()));
    EXPECT_EQ(GetXmlAttr(e, QStringLiteral("a"), true), QVariant(0));
    EXPECT_EQ(GetXmlAttr(e, QStringLiteral("missing"), true), QVariant(0));
    EXPECT_EQ(GetXmlAttr(e, QStringLiteral("b"), false).toString(), QStringLiteral("0"));
    EXPECT_EQ(GetXmlAttr(e, QStringLiteral("c"), true).toString(), QStringLiteral("x"));
    EXPECT_FALSE(GetXmlAttr(QDomElement(), QStringLiteral("c"), false).isValid());
}

TEST(XmlHelpers, GetXmlRowTakesOneRowAfterAnEmptyData)
{
    const QDomDocument doc = parse(kRowset);
    // Rows count from 1, so 3 picks voucher 0003, while 0 and 4 lie outside the three rows and
    // give a null document.
    const QDomDocument last = GetXmlRow(doc, 3);
    ASSERT_FALSE(last.isNull());
    const QDomElement root = last.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("xml"));
    // The result keeps an emptied rs:data as first child, and the picked row follows it as a
    // sibling directly under xml. RowsetRows has to find the row there too.
    const QDomElement data = root.firstChildElement();
    EXPECT_EQ(data.nodeName(), QStringLiteral("rs:data"));
    EXPECT_FALSE(data.hasChildNodes());
    const QList<QDomElement> rows = RowsetRows(last);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].attribute(QStringLiteral("cVouchID")), QStringLiteral("0003"));
    EXPECT_EQ(rows[0].parentNode().toElement().tagName(), QStringLiteral("xml"));

    EXPECT_TRUE(GetXmlRow(doc, 4).isNull());
    EXPECT_TRUE(GetXmlRow(doc, 0).isNull());
    EXPECT_TRUE(GetXmlRow(QDomDocument(), 1).isNull());
}

TEST(XmlHelpers, XmlEncodeEscapesAmpersandFirst)
{
    // If the ampersand were replaced after the other characters, the &lt; made from < would turn
    // into &amp;lt;.
    EXPECT_EQ(XmlEncode(QStringLiteral("a<b&'c'")), QStringLiteral("a&lt;b&amp;&apos;c&apos;"));
    EXPECT_EQ(XmlEncode(QStringLiteral("\"x\" > y")), QStringLiteral("&quot;x&quot; &gt; y"));
    EXPECT_EQ(XmlEncode(QString()), QString());
}

TEST(XmlHelpers, IsAmountAndNullToZero)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    EXPECT_TRUE(IsAmount(QStringLiteral("1,234.50"), en));
    EXPECT_TRUE(IsAmount(QStringLiteral("-3"), en));
    EXPECT_FALSE(IsAmount(QStringLiteral("abc"), en));
    EXPECT_FALSE(IsAmount(QString(), en));
    EXPECT_EQ(NullToZero(QVariant()), QVariant(0));
    // A variant that has the string type but a null value counts as null too. A real value comes
    // back unchanged: the text "5" stays text.
    EXPECT_EQ(NullToZero(QVariant(QMetaType::fromType<QString>())), QVariant(0));
    EXPECT_EQ(NullToZero(QVariant(QStringLiteral("5"))), QVariant(QStringLiteral("5")));
}

TEST(XmlHelpers, RowsetRoundTripKeepsNullsAndValues)
{
    // Amounts are given in ten-thousandths: 1230000 reads back as the whole amount 123.
    RecordSet rs({QStringLiteral("cVouchID"), QStringLiteral("cDigest"), QStringLiteral("iAmount")},
                 {{QStringLiteral("R1"), QStringLiteral("a<'&b"), qlonglong(1230000)},
                  {QStringLiteral("R2"), QVariant(QMetaType::fromType<QString>()), qlonglong(0)}});
    const QDomDocument doc = RecordSetToXml(rs);
    QDomDocument reparsed;
    // Going through text, not just the DOM tree, is what puts the escaping of <, ' and & to the
    // test.
    ASSERT_TRUE(reparsed.setContent(doc.toString(), true));
    const RecordSet back = RecordSetFromXml(reparsed);
    ASSERT_EQ(back.recordCount(), 2);
    EXPECT_EQ(back.fieldNames(), rs.fieldNames());
    EXPECT_EQ(back.at(0, QStringLiteral("cDigest")).toString(), QStringLiteral("a<'&b"));
    EXPECT_EQ(back.at(0, QStringLiteral("iAmount")).toMoney(), Money::fromWhole(123));
    // A null must not merge with a zero or an empty value: the second row's digest comes back
    // null, its amount of 0 does not.
    EXPECT_TRUE(back.at(1, QStringLiteral("cDigest")).isNull());
    EXPECT_FALSE(back.at(1, QStringLiteral("iAmount")).isNull());

    const RecordSet noSchema = RecordSetFromXml(parse(kRowset));
    EXPECT_EQ(noSchema.recordCount(), 3);
    // Sorted because the order in which the attributes are found is not part of the expectation.
    QStringList names = noSchema.fieldNames();
    names.sort();
    EXPECT_EQ(names, QStringList({"cDigest", "cVouchID", "iAmount"}));
}

TEST(GridFill, HeaderNoHeaderAndAppend)
{
    const RecordSet rs({QStringLiteral("a"), QStringLiteral("b")},
                       {{QStringLiteral("1"), QVariant(QMetaType::fromType<QString>())}, {QStringLiteral("2"), QStringLiteral("y")}});
    const RecordSet empty({QStringLiteral("a"), QStringLiteral("b")}, {});

    struct Case { const char* name; bool noHeader; int rows; int firstDataRow; };
    // The expected row count includes the header: two records give 3 rows with data from row 1, or
    // 2 rows with data from row 0.
    for (const Case c : {Case{"with header", false, 3, 1}, Case{"no header", true, 2, 0}}) {
        SCOPED_TRACE(c.name);
        GridModel grid;
        QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::Warning);
        LoadGridFromRs(rs, grid, c.noHeader);
        EXPECT_EQ(grid.rows(), c.rows);
        EXPECT_EQ(grid.text(c.firstDataRow, 0), QStringLiteral("1"));
        EXPECT_EQ(grid.text(c.firstDataRow, 1), QString());
        EXPECT_EQ(grid.text(c.firstDataRow + 1, 1), QStringLiteral("y"));

        // Appending adds the two records but no second header, so 3 rows become 5 and the first
        // new record stands at the old row count.
        LoadGridFromRs(rs, grid, c.noHeader, true);
        EXPECT_EQ(grid.rows(), c.rows + 2);
        EXPECT_EQ(grid.text(c.rows, 0), QStringLiteral("1"));

        GridModel blank;
        LoadGridFromRs(empty, blank, c.noHeader);
        EXPECT_EQ(blank.rows(), c.noHeader ? 0 : 1);
    }
}

class OpenRsTest : public test::SessionFixture {};

TEST_F(OpenRsTest, ReadsOnTheSessionConnectionWithBoundValues)
{
    db().exec(QStringLiteral("CREATE TABLE t_names (cCode TEXT, cName TEXT)"));
    // Both values hold a single quote, which would end an SQL literal early if the text were
    // pasted into the statement.
    db().insertRow(QStringLiteral("t_names"), {{QStringLiteral("cCode"), "D'01"}, {QStringLiteral("cName"), "销售'部"}});
    RecordSet rs = OpenRs(QStringLiteral("SELECT cName FROM t_names WHERE cCode = ?"), {"D'01"});
    ASSERT_FALSE(rs.eof());
    // The query returns cName and the test asks for cname, so the lookup by field name ignores
    // case.
    EXPECT_EQ(rs[QStringLiteral("cname")].toString(), QStringLiteral("销售'部"));
}

}  // namespace
