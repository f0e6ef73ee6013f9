// The card control's data model without a view: rowsets in and out, the
// user's edits with the card's checks, lines, copies, templates, totals.
#include "platform/suite/CardTemplates.h"
#include "platform/ui/VoucherModel.h"
#include "shell/RsHelpers.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace arap;

namespace {

// Sets only what each field needs; everything else keeps the defaults of CardTemplateItem, so
// smallTemplate spells out just the exceptions. Section 0 is the head and 1 the lines. Type D is a
// date, M an amount, N a number and C plain text.
CardTemplateItem item(const char* key, int section, const char* caption, const char* type = "C")
{
    CardTemplateItem i;
    i.fieldName = QString::fromUtf8(key);
    i.section = section;
    i.itemName = QString::fromUtf8(caption);
    i.type = QString::fromUtf8(type);
    return i;
}

// A small card: number, date, partner, amount and summary on the head; a
// direction, account, summary and two summed amounts on the lines.
RecordSet smallTemplate(int vtId = 7)
{
    QList<CardTemplateItem> items;
    CardTemplateItem number = item("cVouchID", 0, "单据编号");
    // The number is locked by the template, which is why typing one is refused until enableField
    // opens it.
    number.canModify = false;
    number.maxLength = 10;
    items << number << item("dVouchDate", 0, "单据日期", "D");
    CardTemplateItem partner = item("cDwCode", 0, "客户编码");
    partner.required = true;
    partner.reference = true;
    items << partner << item("iAmount", 0, "金额", "M") << item("iExchRate", 0, "汇率", "N");
    CardTemplateItem digest = item("cDigest", 0, "摘要");
    // The limit counts bytes, two for a Chinese character. 运输费 makes 6 and fits, while 运费运费运 makes
    // 10 and is refused although it has only five characters.
    digest.maxLength = 8;
    items << digest;
    // An invisible field with a data source, a validity check and a caption, there to show that
    // itemState still answers for fields the card does not display.
    CardTemplateItem hidden = item("cDefine1", 0, "表头自定义项1");
    hidden.visible = false;
    hidden.sourceKind = QStringLiteral("1");
    hidden.source = QStringLiteral("Department,cDepName");
    hidden.validity = true;
    hidden.caption = QStringLiteral("分部");
    items << hidden;
    // The line fields count from 0 in this order: direction 0, account 1, summary 2, amount 3,
    // foreign amount 4, user-defined 5. The tests pass these numbers to editBody and to the grid,
    // so a field put in between shifts them.
    CardTemplateItem dir = item("cDirection", 1, "方向");
    dir.required = true;
    items << dir << item("cCode", 1, "科目") << item("cDigest", 1, "摘要");
    CardTemplateItem amount = item("iAmount", 1, "本币金额", "M");
    amount.sum = true;
    CardTemplateItem foreign = item("iAmount_f", 1, "原币金额", "M");
    foreign.sum = true;
    CardTemplateItem udf = item("cDefine22", 1, "表体自定义项1");
    udf.required = true;
    items << amount << foreign << udf << item("cOperator", 2, "制单人");
    // Positions run on through all sections in list order, starting at 1.
    for (int i = 0; i < items.size(); ++i) items[i].pos = i + 1;
    CardTemplateInfo info;
    info.vtId = vtId;
    info.cardNum = QStringLiteral("AR04");
    info.name = QStringLiteral("应收单显示模版");
    info.title = QStringLiteral("应收单");
    return CardTemplates::layoutRecordSet(info, items);
}

QDomDocument headRowset()
{
    // cLink and Zorvts are not on the template; they are here to show that the model carries
    // unknown fields through. The amount equals the sum of the three lines, 1000.00 + 130.00 +
    // 104.50.
    return RecordSetToXml(RecordSet({"cLink", "cVouchID", "dVouchDate", "cDwCode", "iAmount", "iExchRate", "cDigest", "Zorvts"},
                                    {{"R00000000017", "0000000017", "2025-03-05", "C001", "1234.50", "1", "代垫运费", "3"}}));
}

QDomDocument bodyRowset()
{
    // Auto_id identifies a stored line and is not a template field. cDefine22 is left out although
    // the template requires it, which the body check relies on.
    return RecordSetToXml(RecordSet({"Auto_id", "cDirection", "cCode", "cDigest", "iAmount", "iAmount_f"},
                                    {{"41", "贷", "6001", "主营业务收入", "1000.00", "1000.00"},
                                     {"42", "贷", "2221", "销项税额", "130.00", "130.00"},
                                     {"43", "贷", "6051", "代垫运费", "104.50", "104.50"}}));
}

// Attribute "key" of each row of a rowset, and each row's editprop.
QStringList column(const QDomDocument& doc, const char* key)
{
    // A missing attribute reads as an empty string, so an expected "" means either an empty value
    // or none at all.
    QStringList out;
    for (const QDomElement& r : RowsetRows(doc)) out << r.attribute(QString::fromUtf8(key));
    return out;
}

// The card's answers: refusals and replacements by field, and a record.
class CardEvents : public VoucherEvents {
public:
    // The value is a reference and cancel an output: a nonzero cancel refuses the edit, and a
    // changed value is what gets stored. The call is noted before it is judged, so refused values
    // are on record too.
    void headCellCheck(const QString& key, QString& value, int& cancel) override
    {
        heads << key + QLatin1Char('=') + value;
        if (refuse.contains(key + QLatin1Char('=') + value)) cancel = 1;
        if (replace.contains(key)) value = replace.value(key);
    }
    void bodyCellCheck(QString& value, int& cancel, int line, int column) override
    {
        bodies << QStringLiteral("%1/%2=%3").arg(line).arg(column).arg(value);
        // The model hands over amounts already written with two decimals, so a typed 9999 arrives
        // here as 9999.00.
        if (value == QLatin1String("9999.00")) cancel = 1;
    }
    void newBodyLine(int line) override { newLines << line; }
    void numberWanted() override { ++numbers; }
    void autoFill(const QString& key, const QString& value) override { fills << key + QLatin1Char('=') + value; }

    QStringList refuse;
    QHash<QString, QString> replace;
    QStringList heads, bodies, fills;
    QList<int> newLines;
    int numbers = 0;
};

class VoucherModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The template goes in before the data, so the fields are known when the rowsets arrive.
        // The card is left in viewing mode, and tests that edit must switch it first.
        card.setTemplate(smallTemplate());
        card.setEvents(&events);
        card.setVoucherData(headRowset(), bodyRowset());
    }
    VoucherModel card;
    CardEvents events;
};

TEST_F(VoucherModelTest, RowsetsComeBackAsTheyWentIn)
{
    // The tester watches the grid model for as long as it lives and aborts the run when a rule of
    // item models is broken.
    QAbstractItemModelTester tester(card.bodyModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(card.templateId(), 7);
    EXPECT_EQ(card.title(), QStringLiteral("应收单"));
    EXPECT_EQ(card.rowCount(), 3);
    EXPECT_EQ(card.headText("cvouchid"), QStringLiteral("0000000017"));  // keys without regard to case
    EXPECT_EQ(card.bodyText(2, "cCode"), QStringLiteral("2221"));

    QDomDocument head, body;
    card.getVoucherData(head, body);
    const RecordSet h = RecordSetFromXml(head);
    ASSERT_EQ(h.recordCount(), 1);
    EXPECT_EQ(h["Zorvts"].toString(), QStringLiteral("3"));  // not on the template, still carried
    EXPECT_EQ(h["cLink"].toString(), QStringLiteral("R00000000017"));
    const RecordSet b = RecordSetFromXml(body);
    ASSERT_EQ(b.recordCount(), 3);
    EXPECT_EQ(b.at(2, "Auto_id").toString(), QStringLiteral("43"));
    // The editprop column only appears when there is a deleted line to mark.
    EXPECT_FALSE(b.hasField("editprop"));

    // The grid shows amounts grouped, numbers right-aligned and a totals row.
    const QAbstractItemModel& grid = *card.bodyModel();
    // Three lines and the totals row. Grid rows count from 0 while card lines count from 1, so the
    // totals stand at row 3.
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.headerData(1, Qt::Horizontal).toString(), QStringLiteral("科目"));
    EXPECT_EQ(grid.index(0, 3).data().toString(), QStringLiteral("1,000.00"));
    EXPECT_EQ(grid.index(3, 0).data().toString(), QStringLiteral("合计"));
    EXPECT_EQ(grid.index(3, 3).data().toString(), QStringLiteral("1,234.50"));
    EXPECT_EQ(card.total("iAmount"), Money::fromCents(123450));
}

TEST_F(VoucherModelTest, HeadEditsGoThroughTheCardsCheck)
{
    struct Case {
        const char* name;
        const char* key;
        const char* typed;
        bool taken;
        const char* stored;  // the head's value afterwards
        // The value expected in the head after the attempt; for a refused edit it is the one from
        // before.
        bool cardAsked;
    };
    events.refuse = {QStringLiteral("cDwCode=C999")};
    events.replace = {{QStringLiteral("cDigest"), QStringLiteral("运费")}};
    card.setEditMode(VoucherModel::kEdit);
    // The cases run in order on one card and build on each other. The refused 12a finds the
    // 2000.50 of the case before, and the last case asks nothing because C002 was already stored
    // by the second. Reordering them changes the expected values.
    const Case cases[] = {
        {"a refused partner keeps the old one", "cDwCode", "C999", false, "C001", true},
        {"a partner the card accepts", "cDwCode", "C002", true, "C002", true},
        {"the card replaces the text", "cDigest", "运输费", true, "运费", true},
        {"an amount typed with a group separator", "iAmount", "2,000.5", true, "2000.50", true},
        {"letters are not an amount", "iAmount", "12a", false, "2000.50", false},
        {"a date with slashes", "dVouchDate", "2025/3/9", true, "2025-03-09", true},
        {"no 30th of February", "dVouchDate", "2025-02-30", false, "2025-03-09", false},
        {"longer than the field in bytes", "cDigest", "运费运费运", false, "运费", false},
        {"the number may not be typed", "cVouchID", "X1", false, "0000000017", false},
        {"an unknown field", "cNothing", "1", false, "", false},
        {"the same text asks nothing", "cDwCode", "C002", true, "C002", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.heads.clear();
        QString why;
        EXPECT_EQ(card.editHead(QString::fromUtf8(c.key), QString::fromUtf8(c.typed), &why), c.taken);
        EXPECT_EQ(card.headText(QString::fromUtf8(c.key)), QString::fromUtf8(c.stored));
        EXPECT_EQ(!events.heads.isEmpty(), c.cardAsked);
        // When the model refuses by itself, before the card is asked, it has to give a reason for
        // the user.
        if (!c.taken && !c.cardAsked) {
            EXPECT_FALSE(why.isEmpty());
        }
    }

    // The card lets the number be typed; emptying it asks for a number.
    card.enableField(QStringLiteral("cVouchID"), true);
    EXPECT_TRUE(card.editHead(QStringLiteral("cVouchID"), QStringLiteral("X1")));
    EXPECT_EQ(events.numbers, 0);
    // The format sets a tighter limit than the template: prefix R and a running number of 4 make 5
    // characters. R12345 has 6 and is refused, though the template would allow 10.
    card.setBillFormat(QStringLiteral("<单据编号 编号字段='cVouchID' 前缀='R' 流水号长度='4'/>"));
    EXPECT_FALSE(card.editHead(QStringLiteral("cVouchID"), QStringLiteral("R12345")));  // prefix + 4 only
    EXPECT_TRUE(card.editHead(QStringLiteral("cVouchID"), QString()));
    // Emptying the number raises the event once; typing one raised none.
    EXPECT_EQ(events.numbers, 1);

    // Viewing refuses everything without asking the card.
    card.setEditMode(VoucherModel::kView);
    events.heads.clear();
    EXPECT_FALSE(card.editHead(QStringLiteral("cDigest"), QStringLiteral("x")));
    EXPECT_TRUE(events.heads.isEmpty());
}

TEST_F(VoucherModelTest, BodyEditsGoThroughTheCardsCheck)
{
    card.setEditMode(VoucherModel::kEdit);
    // Lines count from 1 and columns from 0, so this is the amount of the second line.
    EXPECT_TRUE(card.editBody(2, 3, QStringLiteral("150")));
    EXPECT_EQ(card.bodyText(2, "iAmount"), QStringLiteral("150.00"));
    EXPECT_EQ(events.bodies, QStringList{QStringLiteral("2/3=150.00")});
    // The total follows the edit: 1,234.50 less the old 130.00 plus the new 150.00.
    EXPECT_EQ(card.totalText("iAmount"), QStringLiteral("1,254.50"));

    EXPECT_FALSE(card.editBody(2, 3, QStringLiteral("9999")));  // the card refuses
    EXPECT_EQ(card.bodyText(2, "iAmount"), QStringLiteral("150.00"));
    EXPECT_FALSE(card.editBody(4, 1, QStringLiteral("1122")));  // no such line
    EXPECT_FALSE(card.editBody(1, 9, QStringLiteral("1122")));  // no such column

    // Through the grid, as the view edits.
    QAbstractItemModel& grid = *card.bodyModel();
    EXPECT_TRUE(grid.setData(grid.index(0, 1), QStringLiteral("1122")));
    EXPECT_EQ(card.bodyText(1, "cCode"), QStringLiteral("1122"));
    // setData can only answer yes or no, so the reason for a refusal is kept in the body model for
    // the view to fetch.
    EXPECT_FALSE(grid.setData(grid.index(0, 3), QStringLiteral("abc")));
    EXPECT_FALSE(card.bodyModel()->lastRefusal().isEmpty());
    EXPECT_FALSE(grid.flags(grid.index(3, 3)) & Qt::ItemIsEditable);  // the totals row
}

TEST_F(VoucherModelTest, DeletedStoredLinesTravelMarkedD)
{
    // The spy has to be connected before the first change, as it counts only what is raised from
    // here on.
    QSignalSpy lines(&card, &VoucherModel::linesChanged);
    EXPECT_FALSE(card.deleteLine(2));  // not while viewing
    card.setEditMode(VoucherModel::kEdit);
    ASSERT_TRUE(card.deleteLine(2));
    EXPECT_EQ(card.rowCount(), 2);
    // The lines below a deleted one move up, so the former third line is now number 2.
    EXPECT_EQ(card.bodyText(2, "Auto_id"), QStringLiteral("43"));
    EXPECT_EQ(card.totalText("iAmount"), QStringLiteral("1,104.50"));

    // A line added and deleted again leaves nothing.
    EXPECT_EQ(card.addLine(), 3);
    EXPECT_EQ(events.newLines, QList<int>{3});
    card.setBodyText(3, QStringLiteral("cCode"), QStringLiteral("1122"));
    ASSERT_TRUE(card.deleteLine(3));
    // One signal each for the deletion, the addition and the second deletion. The refused
    // deletion, the mode change and setBodyText raise none.
    EXPECT_EQ(lines.count(), 3);

    QDomDocument head, body;
    card.getVoucherData(head, body);
    // The remaining lines come first and the deleted one last, with all its values and the mark D.
    // The line added and deleted in between has left no row.
    EXPECT_EQ(column(body, "Auto_id"), (QStringList{"41", "43", "42"}));
    EXPECT_EQ(column(body, "editprop"), (QStringList{"", "", "D"}));
    EXPECT_EQ(column(body, "cCode"), (QStringList{"6001", "6051", "2221"}));

    // Put back, the deleted line stays out of sight and in the rowset.
    card.setVoucherData(head, body);
    EXPECT_EQ(card.rowCount(), 2);
    EXPECT_EQ(card.deletedCount(), 1);
    QDomDocument head2, body2;
    card.getVoucherData(head2, body2);
    EXPECT_EQ(column(body2, "editprop"), (QStringList{"", "", "D"}));

    // A line replaced from a one-row rowset takes its values.
    const QDomDocument one = RecordSetToXml(RecordSet({"Auto_id", "cDirection", "cCode", "iAmount"}, {{"43", "借", "1122", "88"}}));
    ASSERT_TRUE(card.replaceLine(2, one));
    EXPECT_EQ(card.bodyText(2, "cDirection"), QStringLiteral("借"));
    // The one-row rowset has no cDigest, and the line's old summary is gone: the whole line is
    // replaced, not merged field by field.
    EXPECT_EQ(card.bodyText(2, "cDigest"), QString());
}

TEST_F(VoucherModelTest, TheCheckedBodyGetsTheDeletedLinesBack)
{
    // The service hands back the lines it checked, without the deleted ones.
    const QDomDocument checked = RecordSetToXml(RecordSet({"Auto_id", "cCode", "iAmount"}, {{"41", "6001", "1000.00"}}));
    // Copies of a QDomDocument share their content. The deep clone keeps addDeletedLines from
    // changing checked, which is used again below.
    QDomDocument unchanged = checked.cloneNode(true).toDocument();
    card.addDeletedLines(unchanged);
    // With nothing deleted the rowset stays as it was.
    EXPECT_EQ(column(unchanged, "Auto_id"), QStringList{"41"});

    card.setEditMode(VoucherModel::kEdit);
    ASSERT_TRUE(card.deleteLine(3));
    ASSERT_TRUE(card.deleteLine(2));
    // A line never stored has nothing to delete.
    card.addLine();
    ASSERT_TRUE(card.deleteLine(2));
    QDomDocument body = checked.cloneNode(true).toDocument();
    card.addDeletedLines(body);
    // The deleted rows follow the checked ones in the order they were deleted, 43 before 42.
    EXPECT_EQ(column(body, "Auto_id"), (QStringList{"41", "43", "42"}));
    EXPECT_EQ(column(body, "editprop"), (QStringList{"", "D", "D"}));
    EXPECT_EQ(column(body, "cCode"), (QStringList{"6001", "6051", "2221"}));
}

TEST_F(VoucherModelTest, ACopyIsANewCardWithoutDeletedLines)
{
    QDomDocument original, originalBody;
    card.getVoucherData(original, originalBody);
    // The document and note cards ask for a copy with mode 1, the receipt card with 3.
    for (const int mode : {1, VoucherModel::kCopyCard}) {
        SCOPED_TRACE(mode);
        // Loading the original again gives each mode the same start, with three lines and no
        // deleted ones left from the pass before.
        card.setVoucherData(original, originalBody);
        card.setEditMode(VoucherModel::kEdit);
        ASSERT_TRUE(card.deleteLine(1));
        QDomDocument head, body;
        card.getVoucherData(head, body);
        card.setEditMode(VoucherModel::kView);

        card.newVoucher(mode, head, body);
        EXPECT_EQ(card.editMode(), VoucherModel::kNew);
        EXPECT_EQ(card.voucherState(), 2);
        // The row marked D is dropped altogether: it is neither a line of the copy nor counted as
        // deleted.
        EXPECT_EQ(card.rowCount(), 2);
        EXPECT_EQ(card.deletedCount(), 0);
        card.setHeadText(QStringLiteral("cVouchID"), QString());
        // Lines of a copy were never stored: deleting one leaves no "D" row.
        ASSERT_TRUE(card.deleteLine(1));
        QDomDocument h2, b2;
        card.getVoucherData(h2, b2);
        // The copied lines still carry their old Auto_id, here 43, so a filled Auto_id alone does
        // not make a line count as stored.
        EXPECT_EQ(column(b2, "Auto_id"), QStringList{"43"});
        EXPECT_EQ(column(b2, "editprop"), QStringList{""});
        EXPECT_EQ(column(h2, "cVouchID"), QStringList{""});
        EXPECT_EQ(column(h2, "cDwCode"), QStringList{"C001"});
        card.setEditMode(VoucherModel::kView);
    }
}

TEST_F(VoucherModelTest, ChecksNameTheFirstEmptyRequiredField)
{
    QString message;
    EXPECT_TRUE(card.headCheck(message));
    // setHeadText writes directly: it works while viewing, where editHead would refuse, and leaves
    // the required field empty for the check to find.
    card.setHeadText(QStringLiteral("cDwCode"), QString());
    EXPECT_FALSE(card.headCheck(message));
    EXPECT_EQ(message, QStringLiteral("客户编码不能为空！"));

    // The direction is required; the user-defined column is the card's.
    EXPECT_TRUE(card.bodyCheck(message)) << message.toStdString();
    card.setBodyText(3, QStringLiteral("cDirection"), QString());
    EXPECT_FALSE(card.bodyCheck(message));
    // The message counts lines from 1 and names the field by its caption on the template.
    EXPECT_EQ(message, QStringLiteral("第3行方向不能为空！"));
}

TEST_F(VoucherModelTest, SummaryModeGroupsLinesAndRefusesEdits)
{
    card.setEditMode(VoucherModel::kEdit);
    // The first two lines now agree in direction, account and summary, so they fall into one
    // group. The third differs and stays alone.
    card.setBodyText(2, QStringLiteral("cCode"), QStringLiteral("6001"));
    card.setBodyText(2, QStringLiteral("cDigest"), QStringLiteral("主营业务收入"));
    card.setSummaryMode(true);
    const QList<QStringList> lines = card.summaryLines();
    ASSERT_EQ(lines.size(), 2);
    // The group adds up its amounts, 1,000.00 + 130.00.
    EXPECT_EQ(lines.at(0).at(3), QStringLiteral("1,130.00"));
    // Two groups and the totals row.
    EXPECT_EQ(card.bodyModel()->rowCount(), 3);
    QString why;
    EXPECT_FALSE(card.editBody(1, 1, QStringLiteral("1122"), &why));
    EXPECT_EQ(why, QStringLiteral("请先取消单据汇总，然后进行业务操作!"));
    // Line numbers start at 1, so 0 can only mean that no line was added.
    EXPECT_EQ(card.addLine(), 0);
    card.setSummaryMode(false);
    // The lines themselves were not touched by the grouping; all three are back with their totals.
    EXPECT_EQ(card.bodyModel()->rowCount(), 4);
}

TEST_F(VoucherModelTest, FieldsAnswerTheirDefinitionAndItemState)
{
    const VoucherField f = card.bodyField(3);
    EXPECT_EQ(f.key, QStringLiteral("iAmount"));
    EXPECT_EQ(f.type, VoucherFieldType::Amount);
    // An unknown key gives a null field, so callers test isNull() first.
    EXPECT_TRUE(card.voucherField(QStringLiteral("nothing")).isNull());
    EXPECT_EQ(card.bodyColumn(QStringLiteral("cdigest")), 2);

    // The state repeats the template's definition under other names: source kind 1 becomes
    // nDataSource, the source text sDataRule, and the caption sCardFormula1. The second argument
    // is the section, 0 for the head.
    const ItemState s = card.itemState(QStringLiteral("cDefine1"), 0);  // hidden, still known
    EXPECT_EQ(s.nDataSource, 1);
    EXPECT_EQ(s.sDataRule, QStringLiteral("Department,cDepName"));
    EXPECT_TRUE(s.bValidityCheck);
    EXPECT_EQ(s.sCardFormula1, QStringLiteral("分部"));
    EXPECT_EQ(s.sCardItemName, QStringLiteral("表头自定义项1"));

    // Decimals set by the card change what the grid shows, not the value.
    card.setFieldDecimals(1, QStringLiteral("iAmount"), 0);
    // 104.50 without decimals shows as 105, so a half is rounded up. Rounding to the even digit
    // would give 104.
    EXPECT_EQ(card.bodyModel()->index(2, 3).data().toString(), QStringLiteral("105"));
    EXPECT_EQ(card.bodyText(3, "iAmount"), QStringLiteral("104.50"));
    card.setFieldDecimals(0, QStringLiteral("iExchRate"), 4);
    card.setEditMode(VoucherModel::kEdit);
    // On the head the decimals also apply to what is typed: 7.12345 is stored as 7.1235.
    EXPECT_TRUE(card.editHead(QStringLiteral("iExchRate"), QStringLiteral("7.12345")));
    EXPECT_EQ(card.headText("iExchRate"), QStringLiteral("7.1235"));
}

TEST_F(VoucherModelTest, AutoFillSourcesRaiseTheEvent)
{
    // One relation with cDwCode as its source. An accepted edit of that field raises autoFill with
    // the new value, while the summary is no source and raises nothing.
    card.setAutoFillRelations(RecordSet({"cardnum", "cSourceField", "cTargetField", "cRule"},
                                        {{"AR04", "cDwCode", "cDeptCode", "Customer.cCusDepart"}}));
    card.setEditMode(VoucherModel::kEdit);
    EXPECT_TRUE(card.editHead(QStringLiteral("cDwCode"), QStringLiteral("C003")));
    EXPECT_TRUE(card.editHead(QStringLiteral("cDigest"), QStringLiteral("x")));
    EXPECT_EQ(events.fills, QStringList{QStringLiteral("cDwCode=C003")});
}

// Switching templates keeps what was entered, also in fields the new
// template does not show.
TEST_F(VoucherModelTest, ATemplateSwitchKeepsTheData)
{
    // The edit comes before the switch, so the test can tell entered data from loaded data
    // afterwards.
    card.setEditMode(VoucherModel::kNew);
    ASSERT_TRUE(card.editBody(1, 2, QStringLiteral("收入")));

    // The new template leaves out the summary on head and lines, and its amount is not marked for
    // summing.
    QList<CardTemplateItem> items{item("cDwCode", 0, "客户"), item("cCode", 1, "科目"), item("iAmount", 1, "金额", "M")};
    CardTemplateInfo info;
    info.vtId = 8;
    info.cardNum = QStringLiteral("AR04");
    info.title = QStringLiteral("应收单(简)");
    QDomDocument head, body;
    // The data is taken out before the template changes and handed back through newVoucher
    // afterwards. These two rowsets are what carries the entries across.
    card.getVoucherData(head, body);
    card.setTemplate(CardTemplates::layoutRecordSet(info, items));
    card.newVoucher(VoucherModel::kNewCard, head, body);

    EXPECT_EQ(card.templateId(), 8);
    EXPECT_EQ(card.bodyColumnCount(), 2);
    // -1 means the current template has no such column, though its data is still there.
    EXPECT_EQ(card.bodyColumn(QStringLiteral("cDigest")), -1);
    EXPECT_FALSE(card.hasTotals());
    QDomDocument h2, b2;
    card.getVoucherData(h2, b2);
    // The summary is still in the rowset, with the text entered under the old template and not the
    // loaded 主营业务收入.
    EXPECT_EQ(column(b2, "cDigest").first(), QStringLiteral("收入"));
    EXPECT_EQ(column(h2, "cDigest").first(), QStringLiteral("代垫运费"));
}

}  // namespace
