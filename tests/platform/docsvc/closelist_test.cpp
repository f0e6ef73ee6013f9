// The receipt and payment list's query on the demo company: every element
// of the receipt filter and location against the bills found, the location's
// first bill, the card's type, data rights and the columns the list reads.
#include "platform/db/Error.h"
#include "platform/docsvc/DocList.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "support/DemoEnv.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

// One stored bill of the test data. Amounts are in cents, so 34500 means 345.00, and an empty text
// means that the bill has no such value.
struct Bill {
    const char* side;
    const char* type;
    const char* number;
    const char* date;
    const char* partner;
    const char* dept;
    const char* currency;
    qint64 foreignCents;
    qint64 localCents;
    const char* auditor;
    const char* maker;
    const char* style;  // settlement style; the note, account, bank account, order and contract follow it
    bool opening = false;
};

// Receivables: two receipts and a refund payment, one receipt of a customer
// outside the ordinary user's rights numbered with an apostrophe and a
// percent sign, an opening receipt the list never shows; a payment of the
// payables side.
const Bill kBills[] = {
    {"AR", "48", "R001", "2025-03-01", "C001", "0301", "人民币", 10000, 10000, "", "刘洋", "1"},
    {"AR", "48", "R002", "2025-03-15", "C002", "", "美元", 5000, 34500, "李秀英", "李秀英", "2"},
    {"AR", "49", "P001", "2025-03-20", "C001", "", "人民币", 3000, 3000, "", "李秀英", ""},
    {"AR", "48", "O'B%1", "2025-04-01", "C011", "", "人民币", 20000, 20000, "", "李秀英", "1"},
    {"AR", "48", "Q001", "2025-01-01", "C001", "", "人民币", 100, 100, "", "刘洋", "", true},
    {"AP", "49", "P002", "2025-03-01", "V001", "", "人民币", 10000, 10000, "", "刘洋", "1"},
};

// Each test starts logged in as the supervisor on the receivables side, with the table holding
// just the bills of kBills, so expected results can name them.
class CloseListTest : public ::testing::Test {
protected:
    // Logs in and builds the service afresh; Init is handed the emptied conn and info, which the
    // tests use afterwards. A test may call it again to change user or side: the stored bills
    // stay, but query objects built on the earlier pub must not be used any more.
    void start(const QString& user, const QString& sysId = QStringLiteral("AR"))
    {
        login = env.login(user, sysId);
        ASSERT_TRUE(login);
        conn.reset();
        info.reset();
        pub = std::make_unique<PubSvc>();
        ASSERT_TRUE(pub->Init(*login, conn, info)) << pub->LastError().toStdString();
    }

    void SetUp() override
    {
        start(demo::kSupervisor);
        // The demo company's own bills would turn up in the results, so both tables are emptied
        // before the inserts, lines first.
        conn->exec(QStringLiteral("DELETE FROM Ap_CloseBills"));
        conn->exec(QStringLiteral("DELETE FROM Ap_CloseBill"));
        for (const Bill& b : kBills) insert(b);
    }

    // Writes the row directly, past the service and its checks. That allows a rate of 1.0 beside
    // 50.00 foreign and 345.00 local, and numbers no rule would give out.
    void insert(const Bill& b)
    {
        const QString style = QString::fromUtf8(b.style);
        // Derives the remaining fields from the style, so one value tells the bills apart in all
        // of them: style 1 gives N1, 1001, 6222-1, SO1, 01 and HT1. Without a style they all stay
        // empty.
        const auto with = [&style](const char* prefix) { return style.isEmpty() ? QString() : QLatin1String(prefix) + style; };
        conn->insertRow(QStringLiteral("Ap_CloseBill"),
                        {{QStringLiteral("cFlag"), b.side},
                         {QStringLiteral("cVouchType"), b.type},
                         {QStringLiteral("cVouchID"), b.number},
                         {QStringLiteral("dVouchDate"), b.date},
                         {QStringLiteral("cDwCode"), b.partner},
                         {QStringLiteral("cDeptCode"), b.dept},
                         {QStringLiteral("cPerson"), QStringLiteral("P-") + QString::fromUtf8(b.number)},
                         {QStringLiteral("cexch_name"), b.currency},
                         {QStringLiteral("iExchRate"), 1.0},
                         {QStringLiteral("iAmount_f"), Money::fromCents(b.foreignCents)},
                         {QStringLiteral("iAmount"), Money::fromCents(b.localCents)},
                         {QStringLiteral("iRAmount_f"), Money::fromCents(b.foreignCents)},
                         {QStringLiteral("iRAmount"), Money::fromCents(b.localCents)},
                         {QStringLiteral("cCheckMan"), b.auditor},
                         {QStringLiteral("cOperator"), b.maker},
                         {QStringLiteral("cSSCode"), style},
                         {QStringLiteral("cNoteNo"), with("N")},
                         {QStringLiteral("cCode"), with("100")},
                         {QStringLiteral("cBankAccount"), with("6222-")},
                         {QStringLiteral("cOrderNo"), with("SO")},
                         {QStringLiteral("cContractType"), with("0")},
                         {QStringLiteral("cContractID"), with("HT")},
                         {QStringLiteral("bStartFlag"), b.opening ? 1 : 0}});
    }

    // Returns the numbers sorted, so these comparisons cover which bills are found and not their
    // order. The order is tested on its own in the location test.
    QStringList found(const ListCondition& c)
    {
        const RecordSet rs = DocListQuery(*pub, ListFamily::Receipts).Query(c.toXml());
        QStringList n;
        for (int r = 0; r < rs.recordCount(); ++r) n << rs.at(r, QStringLiteral("cVouchID")).toString();
        n.sort();
        return n;
    }

    // The list hands out ids while the tests speak in numbers. This turns the one into the other
    // by reading the table.
    QString numberOf(const QString& linkId)
    {
        return conn->scalar(QStringLiteral("SELECT cVouchID FROM Ap_CloseBill WHERE iID = ?"), {linkId.toLongLong()}).toString();
    }

    // Members are destroyed from the bottom up, so pub goes before the connection and the login it
    // was set up with, and env goes last.
    test::DemoEnv env;
    std::shared_ptr<Login> login;
    std::shared_ptr<Db> conn;
    std::shared_ptr<SysInfo> info;
    std::unique_ptr<PubSvc> pub;
};

// The location's condition with every box empty on a card of the type.
ListCondition emptyLocation(const char* type)
{
    // The empty boxes must not narrow anything, but the two audit flags do: only unaudited bills
    // are wanted, so R002, which has an auditor, is left out wherever this condition is used.
    ListCondition c;
    c.setAttribute(QStringLiteral("bLocate"), QStringLiteral("True"));
    c.addRange(QStringLiteral("cDwCode"), QString(), QString())
        .addRange(QStringLiteral("cVouchID"), QString(), QString())
        .addRange(QStringLiteral("dVouchDate"), QString(), QString())
        .addRange(QStringLiteral("cNoteNo"), QString(), QString())
        .addRange(QStringLiteral("iAmount_f"), QString(), QString())
        .addRange(QStringLiteral("iAmount"), QString(), QString())
        .addValue(QStringLiteral("cOperator"), QString())
        .addFlag(QStringLiteral("bChecked"), false)
        .addFlag(QStringLiteral("bNoChecked"), true)
        .addValue(QStringLiteral("cVouchType"), QString::fromLatin1(type));
    return c;
}

TEST_F(CloseListTest, EachElementOfTheFilterAndLocationFindsItsBills)
{
    using L = QStringList;
    struct Case {
        const char* what;
        ListCondition condition;
        L expected;
    };
    // These helpers build conditions of one element each, or one pair of flags, so that a wrong
    // result points at the element that caused it.
    auto v = [](const char* name, const char* value) {
        ListCondition c;
        c.addValue(QString::fromUtf8(name), QString::fromUtf8(value));
        return c;
    };
    auto r = [](const char* name, const char* start, const char* end) {
        ListCondition c;
        c.addRange(QString::fromUtf8(name), QString::fromUtf8(start), QString::fromUtf8(end));
        return c;
    };
    auto pair = [](bool audited, bool unaudited) {
        ListCondition c;
        c.addFlag(QStringLiteral("bChecked"), audited).addFlag(QStringLiteral("bNoChecked"), unaudited);
        return c;
    };
    // Four of the six stored bills: Q001 is an opening bill and P002 belongs to the payables side.
    const L all{"O'B%1", "P001", "R001", "R002"};
    // Ranges include both ends: foreign amounts 30 to 50.00 find P001 with 30.00 and R002 with
    // 50.00. An open end sets no limit, so partners from C002 also give C011. Account 1002 is the
    // prefix 100 with style 2, hence R002. Having both audit flags off finds nothing, while
    // leaving both flags out finds all.
    const Case cases[] = {
        {"nothing: daily bills of the side only", ListCondition(), all},
        {"the location's empty boxes on a receipt card", emptyLocation("48"), {"O'B%1", "R001"}},
        {"the location's empty boxes on a payment card", emptyLocation("49"), {"P001"}},
        {"receipts", v("cVouchType", "48"), {"O'B%1", "R001", "R002"}},
        {"a type name is no type", v("cVouchType", "收款单"), {}},
        {"partners from", r("cDwCode", "C002", ""), {"O'B%1", "R002"}},
        {"one partner", r("cDwCode", "C001", "C001"), {"P001", "R001"}},
        {"empty ranges", r("cDwCode", "", ""), all},
        {"department", v("cDeptCode", "0301"), {"R001"}},
        {"person", v("cPerson", "P-R002"), {"R002"}},
        {"number with apostrophe and percent", r("cVouchID", "O'B%1", "O'B%1"), {"O'B%1"}},
        {"a percent is no wildcard", r("cVouchID", "%", "%"), {}},
        {"dates", r("dVouchDate", "2025-03-10", "2025-03-31"), {"P001", "R002"}},
        {"one date with dots", r("dVouchDate", "2025.3.15", "2025.3.15"), {"R002"}},
        {"currency", v("cExch_Name", "美元"), {"R002"}},
        {"settlement style", v("cSSCode", "1"), {"O'B%1", "R001"}},
        {"account", v("cCode", "1002"), {"R002"}},
        {"note numbers", r("cNoteNo", "N2", ""), {"R002"}},
        {"bank account", v("cBankAccount", "6222-1"), {"O'B%1", "R001"}},
        {"local amounts", r("iAmount", "100", ""), {"O'B%1", "R001", "R002"}},
        {"foreign amounts", r("iAmount_f", "30", "50.00"), {"P001", "R002"}},
        {"maker", v("cOperator", "刘洋"), {"R001"}},
        {"audited only", pair(true, false), {"R002"}},
        {"unaudited only", pair(false, true), {"O'B%1", "P001", "R001"}},
        {"neither audit state", pair(false, false), {}},
        {"both audit states", pair(true, true), all},
        {"auditor", v("cCheckMan", "李秀英"), {"R002"}},
        {"order numbers", r("cOrderNo", "SO2", "SO2"), {"R002"}},
        {"contract type", v("cContractType", "01"), {"O'B%1", "R001"}},
        {"contract numbers from", r("cContractID", "HT2", ""), {"R002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sorted in the same way as the result of found, so the lists in the table can be written
        // in any order.
        L expected = c.expected;
        expected.sort();
        EXPECT_EQ(found(c.condition), expected);
    }
    // What the list does not know, or cannot read, is refused, never run.
    DocListQuery q(*pub, ListFamily::Receipts);
    EXPECT_THROW(q.Query(v("cTypeClass", "1").toXml()), Error);
    EXPECT_THROW(q.Query(r("iAmount", "1' OR '1'='1", "").toXml()), Error);
}

TEST_F(CloseListTest, LocationGivesTheFirstReadableBillByNumber)
{
    // First returns the id of a single bill, or an empty text if none fits. Query with the same
    // condition returns rows in the order of the list.
    DocListQuery q(*pub, ListFamily::Receipts);
    // By number, not by date: O'B%1 (April) comes before R001 (March).
    EXPECT_EQ(numberOf(q.First(emptyLocation("48").toXml())), "O'B%1");
    // The same condition without the location mark lists by date.
    ListCondition listed = emptyLocation("48");
    listed.setAttribute(QStringLiteral("bLocate"), QStringLiteral("False"));
    // R001 of 1 March comes before O'B%1 of 1 April by date, the reverse of their order by number.
    // That makes the effect of the mark visible.
    EXPECT_EQ(q.Query(listed.toXml()).at(0, QStringLiteral("cVouchID")).toString(), "R001");
    // A sort the user chose does not move the location.
    ListCondition sorted = emptyLocation("48");
    // Ascending by amount would put R001 with 100.00 ahead of O'B%1 with 200.00, so getting O'B%1
    // shows that the chosen sort was not applied.
    sorted.addOrder(QStringLiteral("iAmount"), QStringLiteral("asc"));
    EXPECT_EQ(numberOf(q.First(sorted.toXml())), "O'B%1");
    ListCondition none = emptyLocation("48");
    // The condition already holds an empty range for the number. This second one still takes
    // effect, and no bill matches it.
    none.addRange(QStringLiteral("cVouchID"), QStringLiteral("zzz"), QStringLiteral("zzz"));
    EXPECT_EQ(q.First(none.toXml()), QString());

    // The ordinary user reads neither C011's bill nor department 02's.
    start(demo::kUser);
    // P001 has the same partner as R001, which this user can read. Moving it to department 02
    // therefore leaves the department as the only reason for it to be hidden.
    conn->exec(QStringLiteral("UPDATE Ap_CloseBill SET cDeptCode = '02' WHERE cVouchID = 'P001'"));
    // A new query is needed, as the earlier one was built on the service that start has just
    // replaced.
    DocListQuery mine(*pub, ListFamily::Receipts);
    EXPECT_EQ(numberOf(mine.First(emptyLocation("48").toXml())), "R001");
    EXPECT_EQ(mine.First(emptyLocation("49").toXml()), QString());
    // The same empty condition gave the supervisor four bills. The two the user may not read are
    // dropped without an error.
    EXPECT_EQ(found(ListCondition()), (QStringList{"R001", "R002"}));
}

TEST_F(CloseListTest, RowsCarryTheColumnsTheListReadsOnBothSides)
{
    ListCondition one;
    one.addRange(QStringLiteral("cVouchID"), QStringLiteral("R002"), QStringLiteral("R002"));
    const RecordSet rs = DocListQuery(*pub, ListFamily::Receipts).Query(one.toXml());
    ASSERT_EQ(rs.recordCount(), 1);
    // LinkID is the id of the bill's own row, which is what numberOf looks up.
    EXPECT_EQ(numberOf(rs.at(0, QStringLiteral("LinkID")).toString()), "R002");
    EXPECT_EQ(rs.at(0, QStringLiteral("cTypeName")).toString(), QStringLiteral("收款单"));
    EXPECT_EQ(rs.at(0, QStringLiteral("cVouchType")).toString(), QStringLiteral("48"));
    EXPECT_EQ(rs.at(0, QStringLiteral("cCheckMan")).toString(), QStringLiteral("李秀英"));
    EXPECT_EQ(rs.at(0, QStringLiteral("iAmount")).toMoney(), Money::fromCents(34500));
    EXPECT_EQ(rs.at(0, QStringLiteral("iRAmount_f")).toMoney(), Money::fromCents(5000));
    // The row stores just the partner's code, so a filled name shows that the list looked it up.
    // On this side the general name and the customer name are the same text.
    EXPECT_FALSE(rs.at(0, QStringLiteral("cDwName")).toString().isEmpty());
    EXPECT_EQ(rs.at(0, QStringLiteral("cDwName")).toString(), rs.at(0, QStringLiteral("cCusName")).toString());

    // Logging in to the payables side changes the result without any condition: only P002 remains,
    // and its partner's name is found in the vendor column.
    start(demo::kSupervisor, QStringLiteral("AP"));
    const RecordSet ap = DocListQuery(*pub, ListFamily::Receipts).Query(ListCondition().toXml());
    ASSERT_EQ(ap.recordCount(), 1);
    EXPECT_EQ(ap.at(0, QStringLiteral("cVouchID")).toString(), "P002");
    EXPECT_EQ(ap.at(0, QStringLiteral("cTypeName")).toString(), QStringLiteral("付款单"));
    EXPECT_FALSE(ap.at(0, QStringLiteral("cVenName")).toString().isEmpty());
}

}  // namespace
