// The row layer every document service writes through: values compared in
// their stored form, line diffs that write only what changed, numbered
// inserts that draw again, version-checked head writes and the one write
// runner that commits a done answer and undoes a refusal or a fault.
#include "platform/db/Error.h"
#include "platform/db/RowsetXml.h"
#include "platform/docsvc/DocRows.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/DocSql.h"
#include "platform/docsvc/WriteRunner.h"
#include "platform/docsvc/other/VouchRules.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using namespace arap;
using namespace arap::test;

namespace {

// Attribute order in a serialised DOM follows a per-process hash seed, so
// documents are compared with their attributes sorted.
QString canonical(const QDomNode& node)
{
    // A node of another kind, such as the document itself, adds nothing but its children, so a
    // null document gives an empty string. Several checks below rely on that for a document that
    // was never made.
    QString out;
    if (node.isElement()) {
        const QDomElement e = node.toElement();
        QStringList attributes;
        const QDomNamedNodeMap map = e.attributes();
        for (int i = 0; i < map.count(); ++i) {
            const QDomAttr a = map.item(i).toAttr();
            attributes << a.name() + "=\"" + a.value() + "\"";
        }
        // Sorting takes away the order of the attributes alone. Children keep document order, so
        // rows or schema fields that swapped places still make two documents differ.
        attributes.sort();
        out += "<" + e.tagName() + (attributes.isEmpty() ? "" : " " + attributes.join(' ')) + ">";
    } else if (node.isText()) {
        // The prefixes T, C and P keep a text, a comment and an instruction with the same content
        // apart. Values are written without escaping, so the result is for comparing and is not
        // XML that could be parsed again.
        out += "T:" + node.nodeValue();
    } else if (node.isComment()) {
        out += "C:" + node.nodeValue();
    } else if (node.isProcessingInstruction()) {
        out += "P:" + node.nodeName() + " " + node.nodeValue();
    }
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        out += canonical(child);
    if (node.isElement())
        out += "</" + node.toElement().tagName() + ">";
    return out;
}

// ------------------------------------------------------------ columns

TEST(RowColumns, ValuesCompareInTheirStoredForm)
{
    struct Case {
        const char* name;
        ColumnKind kind;
        QString text;  // as a rowset carries it
        QVariant stored;
        bool same;
    };
    // Amounts are stored as whole ten-thousandths: 12.5 becomes 125000 and matches, 12.51 becomes
    // 125100 and does not. A blank amount becomes 0 and so differs from Null, while a blank text
    // or whole number becomes Null. Blanks around a code are dropped, but a free text keeps them
    // and counts as changed.
    const Case cases[] = {
        {"amount with fewer decimals", ColumnKind::Amount, "12.5", qlonglong(125000), true},
        {"amount of another value", ColumnKind::Amount, "12.51", qlonglong(125000), false},
        {"blank amount is zero", ColumnKind::Amount, "", qlonglong(0), true},
        {"blank amount is not Null", ColumnKind::Amount, "", QVariant(), false},
        {"rate with a trailing zero", ColumnKind::Real, "7.10", 7.1, true},
        {"date with slashes", ColumnKind::Date, "2024/3/5", "2024-03-05", true},
        {"code with blanks", ColumnKind::Code, " C1 ", "C1", true},
        {"free text keeps its blanks", ColumnKind::Text, " a", "a", false},
        {"blank text is Null", ColumnKind::Text, "", QVariant(), true},
        {"flag as a word", ColumnKind::Flag, "true", 1, true},
        {"blank number is Null", ColumnKind::Int, "", QVariant(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Columns columns{{QStringLiteral("x"), c.kind}};
        const auto value = storedValue(c.text, c.kind);
        // A text that does not fit its kind gives no value at all, so this must hold before the
        // value is taken out below.
        ASSERT_TRUE(value.has_value());
        // The result names its column X while the column list says x, so the comparison also has
        // to find the stored field whatever its case.
        const RecordSet stored({QStringLiteral("X")}, {{c.stored}});
        EXPECT_EQ(sameAsStored({{QStringLiteral("x"), *value}}, stored, 0, {&columns}), c.same);
    }
}

TEST(RowColumns, FieldNamesMatchWithoutRegardToCase)
{
    struct Case {
        const char* name;
        QString stored, asked;
        bool found;
    };
    // The pairs aim at shortcuts in case folding. '@' and '`' differ by the same single bit as 'A'
    // and 'a', so folding by that bit alone would wrongly join a@b and a`b. U+212A is the Kelvin
    // sign, which folds to a plain k, so an ASCII-only comparison would miss that match.
    const Case cases[] = {
        {"same spelling", "cDwCode", "cDwCode", true},
        {"other case", "cDwCode", "CDWCODE", true},
        {"same length, other name", "cDwCode", "cPerson", false},
        {"differs only in a digit", "cDefine1", "cDefine2", false},
        {"only letters fold", "a@b", "a`b", false},
        {"wider letters fold too", QStringLiteral("Ärger"), QStringLiteral("äRGER"), true},
        {"ascii against a wide letter", QStringLiteral("k1"), QStringLiteral("\u212A1"), true},
        {"prefix is not the name", "cCode", "cCode_name", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowValues row;
        // A first field that none of the pairs asks for makes the lookup pass over a wrong name,
        // and it is the one extra item in the count below.
        row.set("iAmount", "1");
        row.set(c.stored, "v");
        EXPECT_EQ(row.has(c.asked), c.found);
        EXPECT_EQ(row.value(c.asked), c.found ? QStringLiteral("v") : QString());
        // Setting through another case changes the one field.
        row.set(c.asked, "w");
        // When the name was found, the second set replaced its value and two items remain: iAmount
        // and the stored name. When it was not, the set added a third one.
        EXPECT_EQ(row.items().size(), c.found ? 2 : 3);
    }
}

// The column loops find a row's values in one pass; each must find what
// RowValues::value finds, whatever the case of the names, and read stored
// rows by place as by name.
TEST(RowColumns, ColumnLoopsFindWhatTheRowFinds)
{
    // The order of this list matters twice: the values come out in it, and a refusal names the
    // first bad column in it. cMaker is there to show that a column the card may not edit is
    // passed over even when the row carries a value for it.
    Columns columns{plainColumn("cCode", ColumnKind::Code), plainColumn("iAmount", ColumnKind::Amount),
                    plainColumn("dDate", ColumnKind::Date), serviceColumn("cMaker", ColumnKind::Text),
                    plainColumn("iRate", ColumnKind::Real), plainColumn("k1", ColumnKind::Text)};
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> values;
    };
    const Case cases[] = {
        {"as spelt", {{"cCode", "C1"}, {"iAmount", "12.5"}, {"dDate", "2024-03-05"}, {"iRate", "7"}}},
        {"other case, other order", {{"IRATE", "0.5"}, {"ccode", " C2 "}, {"DDATE", "2024/3/5"}}},
        {"values of no column", {{"partnerName", "x"}, {"cMaker", "m"}, {"k1", "a"}}},
        {"a wide letter that folds to a column's", {{QStringLiteral("\u212A1"), "b"}, {"iAmount", "1"}}},
        {"a refused value", {{"iAmount", "12x"}, {"dDate", "2024-02-30"}}},
        {"none", {}},
    };
    // The second round runs the same rows against the names changed at the end of the first. cCode
    // then stands in the fifth place with kind Real, so anything remembered about the list by its
    // address or length would read "C1" as a code from the first place and fail here.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            RowValues row;
            for (const auto& [name, value] : c.values) row.set(name, value);
            ColumnValues expected;
            // The expected values are built the slow way, with one lookup by name for each
            // editable column. A value its column refuses counts as Null here; reporting it is
            // left to valueRefusal.
            for (const Column& col : columns)
                if (col.editable)
                    expected.emplace_back(col.name, storedValue(row.value(col.name), col.kind).value_or(SqlValue(kNull)));
            const ColumnValues got = editableValues(row, columns);
            // The sizes must agree before the loop indexes both lists side by side.
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].first, expected[i].first);
                EXPECT_EQ(got[i].second.variant(), expected[i].second.variant()) << got[i].first.toStdString();
            }
            QString refusal;
            // The first refused column in list order gives the message. With iAmount 12x and dDate
            // 2024-02-30 both wrong, iAmount stands earlier in the list, so the text is
            // iAmount[12x]不正确！ and the date is not mentioned.
            for (const Column& col : columns) {
                if (!col.editable || storedValue(row.value(col.name), col.kind)) continue;
                refusal = col.name + QStringLiteral("[") + row.value(col.name).trimmed() + QStringLiteral("]不正确！");
                break;
            }
            EXPECT_EQ(valueRefusal(row, columns), refusal);
        }
        // The same list renamed in place is another list.
        columns[0].name = QStringLiteral("cOther");
        columns[4].name = QStringLiteral("cCode");
    }

    // Stored rows of two results whose columns stand in other places, read
    // in turn through one list.
    const Columns read{plainColumn("a", ColumnKind::Text), plainColumn("b", ColumnKind::Real)};
    // Here a and b stand at places 0 and 1, in the second result at places 2 and 0. Places
    // remembered from the first result would read 0.25 as a and 1 as b from the second.
    const RecordSet first({QStringLiteral("A"), QStringLiteral("B")}, {{QString("x"), 2.0}});
    const RecordSet second({QStringLiteral("B"), QStringLiteral("z"), QStringLiteral("a")}, {{0.25, 1, QString("y")}});
    // Two rounds make each result follow the other, so places kept from the last read are wrong at
    // every change of result and must be looked up again.
    for (int round = 0; round < 2; ++round) {
        RowValues one, two;
        readColumns(one, first, 0, read);
        readColumns(two, second, 0, read);
        EXPECT_EQ(one.value("a"), "x");
        EXPECT_EQ(one.value("b"), "2");
        EXPECT_EQ(two.value("a"), "y");
        EXPECT_EQ(two.value("b"), "0.25");
    }
}

TEST(RowColumns, WholeNumbersAreWrittenAsTheGeneralFormatWritesThem)
{
    // The values surround the point where the general format with 15 digits changes its form:
    // 999999999999999 still has 15 digits and is written out, 1e15 needs 16 and becomes 1e+15.
    // 123456789012345678 also has to be rounded to 15 digits. A shortcut for whole numbers must
    // stop before that point.
    const double values[] = {1, -1, 13, 100, 1e14, 999999999999999, -999999999999999, 1e15, 1e16, 123456789012345678.0,
                             0.5, -0.0, 0, 2.5e-7, 1e300};
    for (const double v : values) {
        SCOPED_TRACE(v);
        const RecordSet stored({QStringLiteral("x")}, {{v}});
        // The expected text comes from QString::number itself, so special values such as -0.0 need
        // no text written by hand here.
        EXPECT_EQ(columnText(stored.at(0, 0), ColumnKind::Real), QString::number(v, 'g', 15));
    }
}

TEST(RowColumns, AHeadReadWithItsLinesSplitsAtTheMarker)
{
    // Head and line share column names; the marker stands between them.
    const QStringList names{"Auto_ID", "cLink", "partnerName", "mark", "Auto_id", "cLink", "iAmount"};
    // A null stands where an outer join finds no line for the head. Such a row still carries the
    // head, but its null line key must keep it from counting as a line.
    const QVariant none;
    struct Case {
        const char* name;
        QList<QVariantList> rows;
        QString marker;
        int heads;
        QList<qlonglong> lineIds;
    };
    // A missing marker gives no head and no lines although a row is there, since nothing then
    // tells where the head's columns end.
    const Case cases[] = {
        {"no head", {}, "mark", 0, {}},
        {"head without lines", {{7, "R01", "甲", 1, none, none, none}}, "mark", 1, {}},
        {"head with two lines", {{7, "R01", "甲", 1, 11, "R01", 5}, {7, "R01", "甲", 1, 12, "R01", 6}}, "mark", 1, {11, 12}},
        {"marker missing", {{7, "R01", "甲", 1, 11, "R01", 5}}, "other", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is asked for as AUTO_ID, which matches the head's Auto_ID as well as the line's
        // Auto_id when case is ignored. It has to be looked for behind the marker; otherwise the
        // head's key 7 would make a line out of a head that has none.
        const HeadAndLines split = splitHeadAndLines(RecordSet(names, c.rows), c.marker, "AUTO_ID");
        ASSERT_EQ(split.head.recordCount(), c.heads);
        ASSERT_EQ(split.lines.recordCount(), c.lineIds.size());
        if (c.heads == 0) continue;
        // The marker column itself belongs to neither part: the head ends before it and the lines
        // start after it.
        EXPECT_EQ(split.head.fieldNames(), QStringList({"Auto_ID", "cLink", "partnerName"}));
        EXPECT_EQ(split.head[QStringLiteral("Auto_ID")].toInt64(), 7);
        EXPECT_EQ(split.lines.fieldNames(), QStringList({"Auto_id", "cLink", "iAmount"}));
        for (int r = 0; r < c.lineIds.size(); ++r) {
            EXPECT_EQ(split.lines.at(r, QStringLiteral("Auto_id")).toInt64(), c.lineIds.at(r));
            // In the rows above each line's amount is its key less 6, 11 with 5 and 12 with 6,
            // which shows that a key and its amount were read from the same row.
            EXPECT_EQ(split.lines.at(r, QStringLiteral("iAmount")).toInt64(), c.lineIds.at(r) - 6);
        }
    }
}

TEST(RowColumns, RowsetsFilledInPlaceReadAsNewlyMadeOnes)
{
    const QStringList fields{"cLink", "cDigest", "iAmount"};
    RowValues a;
    a.set("cLink", "R01");
    a.set("iAmount", "1.00");
    a.set("partnerName", "O'Neil & <Co>");  // not in the fixed list
    RowValues b;
    b.set("CDIGEST", "二");
    const QList<RowValues> rows{a, b};
    // There are three old rows against two new ones, so a fill that overwrites rows without
    // removing the surplus would leave the third behind and fail.
    const QList<RowValues> old{b, b, b};
    const auto parsed = [](const QString& text, bool namespaces) {
        QDomDocument doc;
        doc.setContent(text, namespaces);
        return doc;
    };
    // The text is written without indentation. Line breaks and blanks between the elements could
    // come back as text nodes when it is parsed, and the document would no longer have the shape
    // of a newly made one.
    const QString made = makeRowset(fields, {}).toString(-1);
    struct Case {
        const char* name;
        QDomDocument doc;
        bool inPlace;
    };
    QDomDocument extraRootAttribute = makeRowset(fields, old);
    extraRootAttribute.documentElement().setAttribute("x", "1");
    // Each of the next documents differs from a made rowset in one small detail of its frame.
    // Filling them in place would carry that detail into the result, so a new document has to be
    // built instead.
    QDomDocument renumbered = makeRowset(fields, old);
    renumbered.elementsByTagName("s:AttributeType").item(1).toElement().setAttribute("rs:number", "02");
    QDomDocument comment = makeRowset(fields, old);
    comment.documentElement().lastChild().appendChild(comment.createComment("c"));
    // The comment just appended is the last child of the data, so this takes it out again and the
    // data is as before. What remains different is the comment the next line puts between the
    // schema and the data.
    comment.documentElement().lastChild().removeChild(comment.documentElement().lastChild().lastChild());
    comment.documentElement().insertBefore(comment.createComment("c"), comment.documentElement().lastChild());
    // A document is reused when its fields, in order and spelling, are the start of the list
    // needed; the missing ones are then added. With cLink and cDigest present, iAmount and the
    // card's own partnerName follow. A field too many, another order or another case means a new
    // document.
    const Case cases[] = {
        {"the same fields, rows replaced", makeRowset(fields, old), true},
        {"the first fields", makeRowset(fields.mid(0, 2), {}), true},
        {"the card's own field already there", makeRowset(fields + QStringList{"partnerName"}, old), true},
        {"read from its text", parsed(made, false), true},
        {"no document", QDomDocument(), false},
        {"fields in another order", makeRowset({"cDigest", "cLink"}, {}), false},
        {"a field more than needed", makeRowset(fields + QStringList{"partnerName", "x"}, {}), false},
        {"a name differing in case", makeRowset({"CLINK"}, {}), false},
        {"an attribute more on the root", extraRootAttribute, false},
        {"a field numbered otherwise", renumbered, false},
        {"a comment between schema and data", comment, false},
        {"a declaration before the root", parsed("<?xml version=\"1.0\"?>" + made, false), false},
        {"read with namespaces", parsed(made, true), false},
        {"another document", parsed("<xml><rs:data/></xml>", false), false},
    };
    // All cases expect the same result, since whether the old document was reused must not show in
    // the content. Only the handle held below tells the two ways apart.
    const QString expected = canonical(makeRowset(fields, rows));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filling changes the tree that all copies of a QDomDocument share, so each case works on
        // a deep copy and the prepared document stays as it was. A null document has nothing to
        // clone.
        QDomDocument doc = c.doc.isNull() ? QDomDocument() : c.doc.cloneNode(true).toDocument();
        // This copy is a second handle to the same tree, not a second document. It follows a fill
        // in place and keeps the old tree when doc is given a new one.
        const QDomDocument held = doc;
        const QString before = canonical(held);
        fillRowset(doc, fields, rows);
        EXPECT_EQ(canonical(doc), expected);
        // In place every handle sees the rows; else what was held stays.
        EXPECT_EQ(canonical(held), c.inPlace ? expected : before);
        const QList<RowValues> back = rowsetValues(doc);
        // Reading the rows back through rowsetValues shows that the filled document also serves as
        // input, including the quote, ampersand and angle brackets in the partner's name.
        ASSERT_EQ(back.size(), 2);
        EXPECT_EQ(back[0].value("partnerName"), "O'Neil & <Co>");
        EXPECT_EQ(back[1].value("cDigest"), "二");
    }
}

// A rowset's schema is taken over by the next rowset of its fields once
// its own document is gone. What that next one carries is what a new
// build carries, whatever became of the schema before; a document still
// held is never touched.
TEST(RowColumns, RowsetsMadeAfterOthersAreGoneCarryWhatNewOnesCarry)
{
    RowValues a;
    a.set("cLink", "R01");
    a.set("iAmount", "1.00");
    a.set("partnerName", "O'Neil & <Co>");
    RowValues b;
    b.set("CDIGEST", "二");
    const QList<RowValues> rows{a, b};
    // The schema of these fields as written by hand, the rows as made.
    const auto expected = [](const QStringList& fields) {
        QString schema;
        for (const QString& f : fields) schema += "<s:AttributeType name=\"" + f + "\"></s:AttributeType>";
        // This is written in the form canonical gives: attributes in sorted order, and & and < in
        // the values left unescaped. Writing it by hand keeps the check independent of makeRowset,
        // which could otherwise be wrong in the same way on both sides.
        return "<xml xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\" xmlns:rs=\"urn:schemas-microsoft-com:rowset\" "
               "xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\" xmlns:z=\"#RowsetSchema\">"
               "<s:Schema id=\"RowsetSchema\"><s:ElementType content=\"eltOnly\" name=\"row\">"
               + schema
               + "</s:ElementType></s:Schema><rs:data>"
                 "<z:row cLink=\"R01\" iAmount=\"1.00\" partnerName=\"O'Neil & <Co>\"></z:row>"
                 "<z:row cDigest=\"二\"></z:row></rs:data></xml>";
    };
    struct Case {
        const char* name;
        std::function<void(QDomDocument&, const QStringList& fields)> change;  // while the first document lives
    };
    // The changes touch different places: the root's attributes, a field's attributes, nodes added
    // among or inside the fields, the part behind the data, and the root itself. A schema taken
    // over without noticing one of them would carry it into the next rowset.
    const Case cases[] = {
        {"left as made", [](QDomDocument&, const QStringList&) {}},
        {"an attribute more on the root", [](QDomDocument& d, const QStringList&) { d.documentElement().setAttribute("x", "1"); }},
        {"a field numbered",
         [](QDomDocument& d, const QStringList&) { d.elementsByTagName("s:AttributeType").item(1).toElement().setAttribute("rs:number", "2"); }},
        {"a field renamed",
         [](QDomDocument& d, const QStringList&) { d.elementsByTagName("s:AttributeType").item(0).toElement().setAttribute("name", "cOther"); }},
        {"a comment among the fields",
         [](QDomDocument& d, const QStringList&) { d.elementsByTagName("s:ElementType").item(0).appendChild(d.createComment("c")); }},
        {"a text inside a field",
         [](QDomDocument& d, const QStringList&) { d.elementsByTagName("s:AttributeType").item(2).appendChild(d.createTextNode("t")); }},
        {"a field added by a refill",
         [](QDomDocument& d, const QStringList& fields) { fillRowset(d, fields + QStringList{"x"}, {}); }},
        {"a change after the data",
         [](QDomDocument& d, const QStringList&) { d.documentElement().appendChild(d.createElement("R")); }},
        {"the root taken out", [](QDomDocument& d, const QStringList&) { d.removeChild(d.documentElement()); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fields of this case alone, so the first document is built anew.
        const QStringList fields{"cLink", "cDigest", "iAmount", QString("cCase%1").arg(++n)};
        // The rows carry partnerName, which is not among the fields asked for, so the schema lists
        // it after them: four fields of the case and this one, five in all.
        const QStringList all = fields + QStringList{"partnerName"};
        QDomElement heldRow;
        QString made;
        {
            // The inner block ends the life of both documents before the next ones are made. Were
            // one of them still held, its schema could not be taken over and the loop below would
            // not test that path.
            QDomDocument first = makeRowset(fields, rows);
            // The text is kept before the change is made. It can be compared as it stands, without
            // sorting attributes, because the later documents are made in the same process.
            made = first.toString(-1);
            EXPECT_EQ(canonical(first), expected(all));
            heldRow = RowsetRows(first).first();
            // Held: a second one of the same fields is a document of its own.
            const QDomDocument second = makeRowset(fields, rows);
            // Making the second rowset must leave the first one whole, text and rows, although
            // both are made from the same fields.
            EXPECT_EQ(first.toString(-1), made);
            EXPECT_EQ(canonical(second), expected(all));
            c.change(first, all);
        }
        // Each rowset made here is gone at the end of its pass, so the later passes may take over
        // a schema that has already been handed on, not just the one the case changed.
        for (int again = 0; again < 3; ++again) {
            const QDomDocument next = makeRowset(fields, rows);
            EXPECT_EQ(next.toString(-1), made);
            EXPECT_EQ(canonical(next), expected(all));
            const QList<RowValues> back = rowsetValues(next);
            ASSERT_EQ(back.size(), 2);
            EXPECT_EQ(back[0].value("partnerName"), "O'Neil & <Co>");
            EXPECT_EQ(back[1].value("cDigest"), "二");
        }
        // A row held past its document keeps what it carried.
        EXPECT_EQ(heldRow.attribute("partnerName"), "O'Neil & <Co>");
        // The three are cLink, iAmount and partnerName; the empty cDigest was not written as an
        // attribute.
        EXPECT_EQ(heldRow.attributes().count(), 3);
    }
}

TEST(RowColumns, RefusalsNameTheFirstColumnInTableOrder)
{
    Columns columns{{QStringLiteral("dDate"), ColumnKind::Date, true, true, QStringLiteral("日期")},
                    {QStringLiteral("cCode"), ColumnKind::Code, true, true},
                    {QStringLiteral("iAmount"), ColumnKind::Amount},
                    {QStringLiteral("iDone"), ColumnKind::Int, false}};
    RowValues row;
    row.set(QStringLiteral("iAmount"), QStringLiteral("12x"));
    row.set(QStringLiteral("iDone"), QStringLiteral("not a number"));
    EXPECT_EQ(missingRefusal(row, columns), QStringLiteral("日期不能为空！"));
    // The thirtieth of February is wrong but not empty, so the check for missing values passes on
    // to the next column and leaves the date to valueRefusal.
    row.set(QStringLiteral("dDate"), QStringLiteral("2024-02-30"));
    // Without a caption the column's own name says it.
    EXPECT_EQ(missingRefusal(row, columns), QStringLiteral("cCode不能为空！"));
    row.set(QStringLiteral("cCode"), QStringLiteral("A"));
    EXPECT_EQ(missingRefusal(row, columns), QString());
    // The row was given iAmount before dDate, and both are wrong. The date is named because it
    // comes first in the column list; the order in which the row was filled does not count.
    EXPECT_EQ(valueRefusal(row, columns), QStringLiteral("日期[2024-02-30]不正确！"));
    // 2024 is a leap year, so this day exists and the date is no longer refused.
    row.set(QStringLiteral("dDate"), QStringLiteral("2024-02-29"));
    // What only the service writes is not the card's to get right.
    EXPECT_EQ(valueRefusal(row, columns), QStringLiteral("iAmount[12x]不正确！"));
}

// The field rules every service inherits through its column table.
TEST(RowColumns, ValuesBeyondWhatTheColumnsHoldAreRefusedByCaption)
{
    Column text{QStringLiteral("cDigest"), ColumnKind::Text};
    text.caption = QStringLiteral("摘要");
    // A Chinese character counts as two bytes: 汉字ab is 2 + 2 + 1 + 1 = 6 and fits, 汉字abc is 7 and
    // does not. Three emoji also make 6, although each takes two UTF-16 units; counted unit by
    // unit they would come to 12.
    text.maxBytes = 6;
    Column code{QStringLiteral("cCode"), ColumnKind::Code};
    code.caption = QStringLiteral("科目");
    code.maxBytes = 4;
    Column amount{QStringLiteral("iAmount"), ColumnKind::Amount};
    amount.caption = QStringLiteral("金额");
    Column real{QStringLiteral("nRate"), ColumnKind::Real};
    real.caption = QStringLiteral("汇率");
    const Columns columns{text, code, amount, real};
    struct Case {
        const char* name;
        const char* column;
        QString value;
        QString refusal;
    };
    const QString range = QStringLiteral("金额超出金额范围，绝对值不能超过999,999,999,999.99！");
    // The amount limit holds for the absolute value: -999999999999.99 is still accepted and
    // 1000000000000.00, one cent more than the limit, is refused. For a code the bytes are counted
    // after trimming, so the eight characters around 1122 count as four.
    const Case cases[] = {
        {"text of exactly its bytes", "cDigest", QStringLiteral("汉字ab"), QString()},
        {"text a byte over", "cDigest", QStringLiteral("汉字abc"), QStringLiteral("摘要不能超过6个字节(一个汉字占两个字节)！")},
        {"an emoji counts as one wide character", "cDigest", QStringLiteral("😀😀😀"), QString()},
        {"blanks around a code do not count", "cCode", QStringLiteral("  1122  "), QString()},
        {"code a byte over", "cCode", QStringLiteral("11220"), QStringLiteral("科目不能超过4个字节(一个汉字占两个字节)！")},
        {"NUL in a text", "cDigest", QStringLiteral("a") + QChar(0), QStringLiteral("摘要中不能含有空字符！")},
        {"largest amount", "iAmount", QStringLiteral("-999999999999.99"), QString()},
        {"amount a cent over", "iAmount", QStringLiteral("1000000000000.00"), range},
        {"not a number", "nRate", QStringLiteral("nan"), QStringLiteral("汇率[nan]不正确！")},
        {"infinity", "nRate", QStringLiteral("-inf"), QStringLiteral("汇率[-inf]不正确！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowValues row;
        // Each row carries this one value. The other columns stay empty and are not refused for
        // it, so the message can only come from the column under test.
        row.set(QLatin1String(c.column), c.value);
        EXPECT_EQ(valueRefusal(row, columns), c.refusal);
    }
}

// ------------------------------------------------------------ writes

class RowLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        account = std::make_unique<TestDatabase>(SchemaKind::Account);
        conn = std::shared_ptr<Db>(account->connect());
        s.db = conn;
        s.beforeWrite = [this](const QString& sql) {
            writes << sql.section(QLatin1Char(' '), 0, 0);
            // The statement is already in the list when the number is compared, so failAt counts
            // from 1 and 0 never matches. It counts from the last time the list was cleared.
            if (writes.size() == failAt) throw DbError(sql, QStringLiteral("injected failure"), QStringLiteral("XX000"));
        };
    }

    qint64 head(const QString& number, qint64 version = 0, const QString& checker = QString())
    {
        // Rows set up here go straight through the connection and not through the session, so they
        // do not appear in writes and cannot trigger the injected fault. The link is R0 followed
        // by the number: number 1 gives R01.
        conn->insertRow(QStringLiteral("Ap_Vouch"), {{QStringLiteral("cLink"), QStringLiteral("R0") + number},
                                                     {QStringLiteral("cFlag"), QStringLiteral("AR")},
                                                     {QStringLiteral("cVouchType"), QStringLiteral("R0")},
                                                     {QStringLiteral("cVouchID"), number},
                                                     {QStringLiteral("Zorvts"), version},
                                                     {QStringLiteral("cCheckMan"), checker.isEmpty() ? SqlValue(kNull) : SqlValue(checker)}});
        // The key is found again by the number alone, so a test must not use the same number for
        // two heads.
        return conn->scalar(QStringLiteral("SELECT Auto_ID FROM Ap_Vouch WHERE cVouchID = ?"), {number}).toLongLong();
    }
    qint64 line(const QString& link, const QString& digest, qint64 amount)
    {
        conn->insertRow(QStringLiteral("Ap_Vouchs"), {{QStringLiteral("cLink"), link},
                                                      {QStringLiteral("cDigest"), digest},
                                                      {QStringLiteral("bd_c"), 0},
                                                      {QStringLiteral("iAmount"), Money::fromWhole(amount)},
                                                      {QStringLiteral("iAmount_f"), Money::fromWhole(amount)}});
        // The highest key is that of the line just inserted, as long as nothing else adds lines in
        // between.
        return conn->scalar(QStringLiteral("SELECT MAX(Auto_id) FROM Ap_Vouchs")).toLongLong();
    }
    // A body row as the card sends it back.
    static RowValues row(qint64 id, const QString& digest, const QString& amount, bool deleted = false)
    {
        RowValues r;
        // An id of 0 leaves the key out, which is how the card sends a line that was never stored.
        if (id) r.set(QStringLiteral("Auto_id"), QString::number(id));
        // This matches the 0 that line() stores. Without it an untouched row would differ from its
        // stored line and the diff would call it changed.
        r.set(QStringLiteral("bd_c"), QStringLiteral("0"));
        r.set(QStringLiteral("cDigest"), digest);
        r.set(QStringLiteral("iAmount"), amount);
        r.set(QStringLiteral("iAmount_f"), amount);
        if (deleted) r.set(QStringLiteral("editprop"), QStringLiteral("D"));
        return r;
    }
    RecordSet storedLines(const QString& link)
    {
        return conn->query(QStringLiteral("SELECT * FROM Ap_Vouchs WHERE cLink = ? ORDER BY Auto_id"), {link});
    }
    // "digest amount" of each line of the link, in key order.
    QStringList linesOf(const QString& link)
    {
        QStringList out;
        const RecordSet rs = storedLines(link);
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.at(r, QStringLiteral("cDigest")).toString() + u' ' + rs.at(r, QStringLiteral("iAmount")).toMoney().toString(2);
        return out;
    }
    int count(const QString& verb) const { return int(writes.count(verb)); }

    // The database is declared before the connection and the session that use it. Members are
    // destroyed in reverse order, so both let go of the connection before the database goes.
    std::unique_ptr<TestDatabase> account;
    std::shared_ptr<Db> conn;
    Session s;
    QStringList writes;  // the verb of each statement written
    int failAt = 0;
};

TEST_F(RowLayerTest, TheLineDiffWritesOnlyWhatChanged)
{
    head(QStringLiteral("1"));
    const QString link = QStringLiteral("R01");
    const qint64 a = line(link, QStringLiteral("a"), 10);
    const qint64 b = line(link, QStringLiteral("b"), 20);
    const qint64 c = line(link, QStringLiteral("c"), 30);
    const QList<RowValues> body{
        row(a, QStringLiteral("a"), QStringLiteral("10.00")),  // as stored
        row(b, QStringLiteral("b"), QStringLiteral("25")),     // changed
        row(c, QStringLiteral("c"), QStringLiteral("30"), true),  // deleted on the card
        row(0, QStringLiteral("new"), QStringLiteral("5")),
        row(b, QStringLiteral("b again"), QStringLiteral("1")),  // a key given twice is a new line
    };
    const LineTable t = otherdoc::lineTable();
    const LineDiff diff = diffLines(body, storedLines(link), t);
    // These are places in the body counted from 0: row 3 has no key, and row 4 repeats a key that
    // row 1 has already taken.
    EXPECT_EQ(diff.added, (QList<int>{3, 4}));
    ASSERT_EQ(diff.kept.size(), 2);
    EXPECT_FALSE(diff.kept[0].changed);
    EXPECT_TRUE(diff.kept[1].changed);
    // A removed line is given by its stored key, not by its place in the body, since that key is
    // what the delete needs.
    EXPECT_EQ(diff.removed, (QList<qint64>{c}));
    EXPECT_TRUE(diff.changed());

    writeLines(s, t, body, diff, link, link);
    EXPECT_EQ(count(QStringLiteral("UPDATE")), 1);
    EXPECT_EQ(count(QStringLiteral("INSERT")), 2);
    EXPECT_EQ(count(QStringLiteral("DELETE")), 1);
    // The new lines take higher keys in the order of the body, so they follow the kept ones. The
    // repeated key left the stored line b with the values of its first row.
    EXPECT_EQ(linesOf(link), (QStringList{"a 10.00", "b 25.00", "new 5.00", "b again 1.00"}));

    // Read back unchanged, the rowset changes nothing.
    QList<RowValues> again;
    const RecordSet stored = storedLines(link);
    for (int r = 0; r < stored.recordCount(); ++r) {
        RowValues l;
        // The key is set apart from the columns because the diff matches lines by it; without it
        // all these rows would count as new.
        l.set(QStringLiteral("Auto_id"), stored.at(r, QStringLiteral("Auto_id")).toString());
        readColumns(l, stored, r, otherdoc::lineColumns());
        again << l;
    }
    // Stored values turned into card text and back must compare as equal, otherwise opening and
    // saving a document would rewrite all its lines.
    EXPECT_FALSE(diffLines(again, stored, t).changed());
}

TEST_F(RowLayerTest, ANewLinkMovesEveryKeptLine)
{
    head(QStringLiteral("1"));
    const qint64 a = line(QStringLiteral("R01"), QStringLiteral("a"), 10);
    const qint64 b = line(QStringLiteral("R01"), QStringLiteral("b"), 20);
    const QList<RowValues> body{row(a, QStringLiteral("a"), QStringLiteral("10")), row(b, QStringLiteral("b"), QStringLiteral("20"))};
    const LineTable t = otherdoc::lineTable();
    const LineDiff diff = diffLines(body, storedLines(QStringLiteral("R01")), t);
    // The diff compares the contents of the lines and says nothing about the link. A caller that
    // skips writeLines because nothing changed would leave the lines behind under the old link.
    EXPECT_FALSE(diff.changed());
    // The new link comes first and the old one second. As they differ, both kept lines are updated
    // although their contents are the same.
    writeLines(s, t, body, diff, QStringLiteral("R02"), QStringLiteral("R01"));
    EXPECT_EQ(count(QStringLiteral("UPDATE")), 2);
    EXPECT_TRUE(linesOf(QStringLiteral("R01")).isEmpty());
    EXPECT_EQ(linesOf(QStringLiteral("R02")), (QStringList{"a 10.00", "b 20.00"}));
}

// A column empty in every line goes into the insert's text as NULL; one
// empty in some lines only stays bound, so each line reads back as given.
TEST_F(RowLayerTest, LinesInsertedTogetherReadBackWithTheirOwnEmptyValues)
{
    head(QStringLiteral("1"));
    QString sql;
    // This replaces the hook of the fixture, so writes stays empty here and the text of the last
    // statement is kept instead. The hook refers to a local variable, so nothing may be written
    // through the session once this test has returned.
    s.beforeWrite = [&sql](const QString& text) { sql = text; };
    QList<RowValues> body{row(0, QStringLiteral("a"), QStringLiteral("10")), row(0, QString(), QStringLiteral("20")),
                          row(0, QStringLiteral("c"), QString())};
    body[1].set(QStringLiteral("cItemCode"), QStringLiteral("I2"));
    const RecordSet stored = insertLines(s, otherdoc::lineTable(), body, QStringLiteral("R01"));
    ASSERT_EQ(stored.recordCount(), 3);
    const QStringList columns{"cDigest", "iAmount", "cItemCode", "cItemName", "iAmount_s"};
    // Amounts come back in ten-thousandths, 10 as 100000. The third line's blank amount reads 0
    // and not Null, while iAmount_s, which no row sets, stays Null.
    const QList<QStringList> expected{{"a", "100000", "", "", ""}, {"", "200000", "I2", "", ""}, {"c", "0", "", "", ""}};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        QStringList got;
        for (const QString& c : columns) got << stored.at(r, c).toString();
        EXPECT_EQ(got, expected[r]);
        // A Null and an empty text both turn into an empty string in the comparison above, so
        // whether the database holds Null has to be asked separately.
        EXPECT_EQ(stored.at(r, QStringLiteral("cDigest")).isNull(), r == 1);
        EXPECT_EQ(stored.at(r, QStringLiteral("cItemCode")).isNull(), r != 1);
        EXPECT_TRUE(stored.at(r, QStringLiteral("cItemName")).isNull());
        EXPECT_TRUE(stored.at(r, QStringLiteral("iAmount_s")).isNull());
    }
    // Every line has as many values bound and as many NULLs written.
    const QString values = sql.section(QStringLiteral(" VALUES "), 1).section(QStringLiteral(" RETURNING "), 0, 0);
    // The outer brackets are cut off before splitting at the ones between the lines, so that the
    // first and last group have the same form as the middle one.
    const QStringList lines = values.mid(1, values.size() - 2).split(QStringLiteral("), ("));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("NULL")));
    // The second line has no digest and the third no amount, yet the groups are equal: those gaps
    // are bound values. Had a gap been written as NULL in its own line only, the groups would
    // differ here.
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(lines[2], lines[0]);
}

TEST_F(RowLayerTest, HeadWritesNeedTheVersionAndTheAuditState)
{
    struct Case {
        const char* name;
        qint64 version;
        Audited state;
        QString checker;  // stored
        bool written;
    };
    const Case cases[] = {
        {"current version", 3, Audited::No, QString(), true},
        {"older version", 2, Audited::No, QString(), false},
        {"audited meanwhile", 3, Audited::No, QStringLiteral("张会计"), false},
        {"cancel of an audited one", 3, Audited::Yes, QStringLiteral("张会计"), true},
        {"cancel of one not audited", 3, Audited::Yes, QString(), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString number = QString::number(++n);
        // Each case has a head of its own, numbered 1 to 5, so a write that succeeded does not
        // raise the version the next case relies on.
        const qint64 id = head(number, 3, c.checker);
        EXPECT_EQ(updateAtVersion(s, otherdoc::kHead, {{QStringLiteral("cDigest"), QStringLiteral("改")}}, id, c.version, c.state),
                  c.written);
        const RecordSet rs = conn->query(QStringLiteral("SELECT cDigest, Zorvts FROM Ap_Vouch WHERE Auto_ID = ?"), {id});
        EXPECT_EQ(rs[QStringLiteral("cDigest")].toString(), c.written ? QStringLiteral("改") : QString());
        // A write that goes through raises the version from 3 to 4, which makes the version other
        // cards still hold out of date. One that is turned down leaves both the version and the
        // digest alone.
        EXPECT_EQ(rs[QStringLiteral("Zorvts")].toInt64(), c.written ? 4 : 3);
    }
    const qint64 audited = head(QStringLiteral("9"), 0, QStringLiteral("张会计"));
    // The version given is the right one, so it is the stored checker alone that prevents the
    // delete.
    EXPECT_FALSE(deleteAtVersion(s, otherdoc::kHead, audited, 0));
    const qint64 open = head(QStringLiteral("10"), 5);
    // The stale version has to be tried first, while the row still exists; after the delete below
    // it would fail for having no row to find.
    EXPECT_FALSE(deleteAtVersion(s, otherdoc::kHead, open, 4));
    EXPECT_TRUE(deleteAtVersion(s, otherdoc::kHead, open, 5));
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Vouch WHERE Auto_ID = ?"), {open}).toInt(), 0);
}

TEST_F(RowLayerTest, ANumberTakenMeanwhileIsDrawnAgainUnlessItWasTyped)
{
    NumberRule rule;
    rule.type = QStringLiteral("R0");
    const NumberInUse nothingInUse = [](const QString&) { return false; };
    // Another session stores the number the next draw gives.
    const QString next = peekNumber(*conn, rule, s.sysId(), nothingInUse);
    head(next);

    struct Case {
        const char* name;
        bool retake;
        bool typed;
        bool stored;
    };
    const Case cases[] = {
        {"drawn", false, false, true},
        {"typed", false, true, false},
        {"typed, duplicates retaken", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule is shared by the cases, so the flag is set anew each time. It matters for typed
        // numbers: without it a taken one is refused, with it another number is drawn.
        rule.retake = c.retake;
        ColumnValues values{{QStringLiteral("cFlag"), QStringLiteral("AR")}, {QStringLiteral("cVouchType"), QStringLiteral("R0")}};
        QString placed;
        // The function given here puts a number into the values before they are inserted and may
        // run again for another one. The link contains the number, so both must be set together.
        // What placed holds at the end is the last number tried.
        const auto id = insertNumbered(s, otherdoc::kHead, values, rule, next, c.typed, nothingInUse,
                                       [&](ColumnValues& v, const QString& number) {
                                           setColumnValue(v, QStringLiteral("cVouchID"), number);
                                           setColumnValue(v, QStringLiteral("cLink"), QStringLiteral("R0") + number);
                                           placed = number;
                                       });
        EXPECT_EQ(id.has_value(), c.stored);
        if (!id) continue;
        EXPECT_NE(placed, next);
        EXPECT_EQ(conn->scalar(QStringLiteral("SELECT cVouchID FROM Ap_Vouch WHERE Auto_ID = ?"), {*id}).toString(), placed);
    }
    // One row is the head stored beforehand under the taken number; the drawn case and the retaken
    // one add one each. The refused typed number left nothing behind.
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Vouch")).toInt(), 3);
}

// ------------------------------------------------------------ runner

TEST_F(RowLayerTest, TheRunnerCommitsDoneAndUndoesRefusalsAndFaults)
{
    struct Case {
        const char* name;
        bool refuse;
        int failAt;  // 0: no fault
        bool kept;
        QString text;  // what a true/false entry point says
    };
    const Case cases[] = {
        {"done", false, 0, true, QString()},
        {"refused after writing", true, 0, false, QStringLiteral("不行")},
        {"fault at the second write", false, 2, false, QStringLiteral("injected failure")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn->exec(QStringLiteral("DELETE FROM Ap_Vouchs"));
        // The fault is counted by the length of this list, so entries left from an earlier run
        // would move it to the wrong statement.
        writes.clear();
        failAt = c.failAt;
        const auto operation = [&] {
            docWrite(s, QStringLiteral("INSERT INTO Ap_Vouchs (cLink, cDigest) VALUES ('R01', 'one')"));
            // Two writes are needed for the fault case: the second one fails, and the check for no
            // lines then shows that the first was undone as well.
            docWrite(s, QStringLiteral("INSERT INTO Ap_Vouchs (cLink, cDigest) VALUES ('R01', 'two')"));
            return c.refuse ? DocAnswer::refused(QStringLiteral("不行")) : DocAnswer::done();
        };
        // A refusal comes back as an answer, but a database fault leaves runWrite as an exception,
        // so a direct caller has to be ready for both.
        if (c.failAt) EXPECT_THROW(runWrite(s, operation), DbError);
        else EXPECT_EQ(runWrite(s, operation).ok, !c.refuse);
        EXPECT_EQ(linesOf(QStringLiteral("R01")).size(), c.kept ? 2 : 0);

        conn->exec(QStringLiteral("DELETE FROM Ap_Vouchs"));
        writes.clear();
        QString text;
        // answerText turns both outcomes into false and a text: the reason of a refusal or the
        // message of the fault. The same operation runs again from an empty table to show that the
        // rows are undone this way too.
        EXPECT_EQ(answerText([&] { return runWrite(s, operation); }, text), c.kept);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(linesOf(QStringLiteral("R01")).size(), c.kept ? 2 : 0);
    }
}

TEST_F(RowLayerTest, ARefusalInsideTheCallersTransactionUndoesItAll)
{
    Transaction outer(*conn);
    conn->exec(QStringLiteral("INSERT INTO Ap_Vouchs (cLink, cDigest) VALUES ('R01', 'caller')"));
    const DocAnswer a = runWrite(s, [&] {
        docWrite(s, QStringLiteral("INSERT INTO Ap_Vouchs (cLink, cDigest) VALUES ('R01', 'service')"));
        return DocAnswer::refused();
    });
    EXPECT_FALSE(a.ok);
    // The refusal has ended the caller's transaction too, so committing it must fail loudly rather
    // than appear to succeed with nothing stored.
    EXPECT_THROW(outer.commit(), Error);
    // Both lines are gone, the one from the service and the one the caller wrote before calling
    // it. A caller cannot keep its own part after a refusal.
    EXPECT_TRUE(linesOf(QStringLiteral("R01")).isEmpty());
}

}  // namespace
