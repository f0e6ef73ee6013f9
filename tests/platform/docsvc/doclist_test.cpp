// The document processing list's query on the demo company: every element
// of the document filter against the documents found, sorting, data rights
// and paging, on both sides.
#include "platform/db/Error.h"
#include "platform/db/SchemaInfo.h"
#include "platform/docsvc/DocList.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "support/DemoEnv.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace arap;

namespace {

// Fills emptied document tables with a few known documents and compares what the list finds with
// literal numbers. The fixture's start() logs in and sets up the services, SetUp() clears the
// tables and inserts the documents of both sides, and a test calls start() again to change user or
// side over the same rows. Conditions are built as ListCondition, passed as XML to a DocListQuery
// on the current PubSvc, and read back through numbers() or found(). Later tests also cover the
// paged work table, statements kept on the server and the views behind the totals row.
struct Doc {
    const char* type;  // "R0"/"P0" documents, else invoices
    const char* number;
    const char* date;
    const char* partner;
    const char* dept;
    const char* currency;
    // Amounts are whole cents: 11700 is 117.00.
    qint64 foreignCents;
    qint64 localCents;
    // Set apart from the sign of the amounts: 0002 is red with positive amounts, S002 red with
    // negative ones.
    bool blue;
    const char* auditor;
    const char* maker;
    const char* extra;  // AR: sales type; AP invoices: "settled" or ""
    // Written by insert() for sales invoices only, like the checker below; S002 is the one
    // document that sets them.
    bool cash = false;
    const char* checker = "";
};

// Receivables: three documents (one of a customer outside the ordinary
// user's rights, one numbered with an apostrophe and a percent sign) and
// two sales invoices, the second red, audited and cash-settled.
const Doc kArDocs[] = {
    {"R0", "0001", "2025-03-01", "C001", "0301", "人民币", 10000, 10000, true, "", "刘洋", ""},
    {"R0", "0002", "2025-03-15", "C002", "", "美元", 5000, 34500, false, "李秀英", "李秀英", ""},
    {"R0", "O'B%1", "2025-04-01", "C011", "", "人民币", 20000, 20000, true, "", "李秀英", ""},
    {"26", "S001", "2025-03-10", "C001", "0301", "人民币", 11700, 11700, true, "", "刘洋", "01"},
    {"27", "S002", "2025-03-20", "C003", "", "人民币", -5000, -5000, false, "李秀英", "李秀英", "", true, "王"},
};

// Payables: a document, a purchase invoice fully settled and an
// outsourcing invoice not settled.
const Doc kApDocs[] = {
    {"P0", "0001", "2025-03-01", "V001", "", "人民币", 10000, 10000, true, "", "李秀英", ""},
    {"01", "P001", "2025-03-05", "V001", "", "人民币", 10000, 10000, true, "", "刘洋", "settled"},
    {"12", "M001", "2025-03-06", "V002", "", "人民币", 8000, 8000, true, "", "李秀英", ""},
};

class DocListTest : public ::testing::Test {
protected:
    // May be called again within a test: the rows stay, but pub and conn are replaced, so a
    // DocListQuery made on the earlier PubSvc must not be used afterwards.
    void start(const QString& user, const QString& sysId = QStringLiteral("AR"))
    {
        login = env.login(user, sysId);
        ASSERT_TRUE(login);
        // Emptied first, so Init() is not handed the connection and info of the previous login.
        conn.reset();
        info.reset();
        pub = std::make_unique<PubSvc>();
        ASSERT_TRUE(pub->Init(*login, conn, info)) << pub->LastError().toStdString();
    }

    void SetUp() override
    {
        start(demo::kSupervisor);
        // The demo company's own documents go, so the lists hold just the rows of the two arrays;
        // its customers and vendors stay. Line tables come before their heads, so no step leaves
        // lines without a head.
        for (const char* t : {"Ap_Vouchs", "Ap_Vouch", "SaleBillVouchs", "SaleBillVouch", "PurBillVouchs", "PurBillVouch",
                              "OM_PurBillVouchs", "OM_PurBillVouch"})
            conn->exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Both sides are filled whichever one is logged in, so a payables test only needs another
        // start().
        for (const Doc& d : kArDocs) insert(d, QStringLiteral("AR"));
        for (const Doc& d : kApDocs) insert(d, QStringLiteral("AP"));
    }

    // Chooses the tables from the type and the side: R and P types go to Ap_Vouch, other types of
    // the AR side to SaleBillVouch with two lines, and the rest to one of the two purchase heads
    // with one line.
    void insert(const Doc& d, const QString& side)
    {
        const QString type = QString::fromUtf8(d.type);
        const Money foreign = Money::fromCents(d.foreignCents);
        const Money local = Money::fromCents(d.localCents);
        if (type.startsWith(u'R') || type.startsWith(u'P')) {
            // bd_c turns round with the side: a blue receivable and a red payable get 1, a red
            // receivable and a blue payable 0.
            const bool ar = side == QLatin1String("AR");
            // cLink joins type and number, which keeps the two documents numbered 0001 apart as
            // R00001 and P00001. cPerson is made from the number, so a person finds exactly one
            // document.
            conn->insertRow(QStringLiteral("Ap_Vouch"),
                            {{QStringLiteral("cLink"), type + QString::fromUtf8(d.number)},
                             {QStringLiteral("cFlag"), side},
                             {QStringLiteral("cVouchType"), type},
                             {QStringLiteral("cVouchID"), d.number},
                             {QStringLiteral("dVouchDate"), d.date},
                             {QStringLiteral("cDwCode"), d.partner},
                             {QStringLiteral("cDeptCode"), d.dept},
                             {QStringLiteral("cPerson"), QStringLiteral("P-") + QString::fromUtf8(d.number)},
                             {QStringLiteral("cexch_name"), d.currency},
                             {QStringLiteral("iAmount_f"), foreign},
                             {QStringLiteral("iAmount"), local},
                             {QStringLiteral("bd_c"), (d.blue == ar) ? 1 : 0},
                             {QStringLiteral("cCheckMan"), d.auditor},
                             {QStringLiteral("cOperator"), d.maker}});
        } else if (side == QLatin1String("AR")) {
            // The head gets no amounts here; they go on the lines below. bReturnFlag is the
            // opposite of blue.
            conn->insertRow(QStringLiteral("SaleBillVouch"),
                            {{QStringLiteral("cSBVCode"), d.number},
                             {QStringLiteral("cVouchType"), type},
                             {QStringLiteral("dDate"), d.date},
                             {QStringLiteral("cCusCode"), d.partner},
                             {QStringLiteral("cDepCode"), d.dept},
                             {QStringLiteral("cPersonCode"), QStringLiteral("P-") + QString::fromUtf8(d.number)},
                             {QStringLiteral("cexch_name"), d.currency},
                             {QStringLiteral("iExchRate"), 1.0},
                             {QStringLiteral("bReturnFlag"), d.blue ? 0 : 1},
                             {QStringLiteral("cVerifier"), d.auditor},
                             {QStringLiteral("cMaker"), d.maker},
                             {QStringLiteral("cChecker"), d.checker},
                             {QStringLiteral("cSTCode"), d.extra},
                             {QStringLiteral("bpayment"), d.cash ? 1 : 0}});
            // The key comes from the database and is read back by number, so a sales invoice
            // number may be used only once. Each line then gets half: 117.00 becomes two lines of
            // 58.50. The halving is a whole-number division, so the amounts must divide evenly by
            // two.
            const qint64 id = conn->scalar(QStringLiteral("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = ?"), {d.number}).toLongLong();
            // Two lines, so the list must sum them.
            for (int i = 0; i < 2; ++i)
                conn->insertRow(QStringLiteral("SaleBillVouchs"),
                                {{QStringLiteral("SBVID"), (long long)id},
                                 {QStringLiteral("iSum"), Money::fromUnits(foreign.units() / 2)},
                                 {QStringLiteral("iNatSum"), Money::fromUnits(local.units() / 2)}});
        } else {
            // Types 11 to 13 begin with 1 and go to the outsourcing tables, so 12 lands there and
            // 01 in PurBillVouch. The two heads share their column names, which lets one insert
            // serve both.
            const bool om = type.startsWith(u'1');
            const QString head = om ? QStringLiteral("OM_PurBillVouch") : QStringLiteral("PurBillVouch");
            conn->insertRow(head, {{QStringLiteral("cPBVCode"), d.number},
                                   {QStringLiteral("cPBVBillType"), type},
                                   {QStringLiteral("dPBVDate"), d.date},
                                   {QStringLiteral("cVenCode"), d.partner},
                                   {QStringLiteral("cDepCode"), d.dept},
                                   {QStringLiteral("cExch_Name"), d.currency},
                                   {QStringLiteral("bNegative"), d.blue ? 0 : 1},
                                   {QStringLiteral("cPBVVerifier"), d.auditor},
                                   {QStringLiteral("cPBVMaker"), d.maker}});
            const qint64 id =
                conn->scalar(QStringLiteral("SELECT PBVID FROM %1 WHERE cPBVCode = ?").arg(head), {d.number}).toLongLong();
            // Settled means that iTotal on the line equals its local sum: P001 has 100.00 of
            // 100.00, M001 has 0 of 80.00.
            const bool settled = QLatin1String(d.extra) == QLatin1String("settled");
            // The line table's name is the head's with an s added.
            conn->insertRow(head + u's', {{QStringLiteral("PBVID"), (long long)id},
                                          {QStringLiteral("iOriSum"), foreign},
                                          {QStringLiteral("iSum"), local},
                                          {QStringLiteral("iTotal"), settled ? local : Money()}});
        }
    }

    // Keeps the order of the records, for tests of sorting and paging; found() is for tests where
    // only the set of documents counts.
    QStringList numbers(const RecordSet& rs)
    {
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r) out << rs.at(r, QStringLiteral("cVouchID")).toString();
        return out;
    }

    // Sorts the numbers, so the expected list must be sorted as well. A new query is made on the
    // current pub each time, which keeps it usable after another start().
    QStringList found(const ListCondition& c)
    {
        DocListQuery q(*pub);
        QStringList n = numbers(q.Query(c.toXml()));
        n.sort();
        return n;
    }

    // Declared first and so destroyed last: the services and the connection below are gone before
    // the environment they came from.
    test::DemoEnv env;
    std::shared_ptr<Login> login;
    std::shared_ptr<Db> conn;
    std::shared_ptr<SysInfo> info;
    std::unique_ptr<PubSvc> pub;
};

// The condition the filter writes with every box at its start value.
ListCondition filterDefaults()
{
    ListCondition c;
    c.setAttribute(QStringLiteral("type"), QStringLiteral("1")).setAttribute(QStringLiteral("bReport"), QStringLiteral("TRUE"));
    // The empty ranges limit nothing, but the flags do. On the receivables side they leave
    // unaudited documents that are not cash-settled: 0001, O'B%1 and S001. On the payables side
    // bSettled also drops the unsettled invoice M001.
    c.addValue(QStringLiteral("cTypeClass"), QStringLiteral("0"))
        .addRange(QStringLiteral("cDwCode"), QString(), QString())
        .addRange(QStringLiteral("cVouchID"), QString(), QString())
        .addRange(QStringLiteral("dVouchDate"), QString(), QString())
        .addRange(QStringLiteral("iAmount_f"), QString(), QString())
        .addRange(QStringLiteral("iAmount"), QString(), QString())
        .addFlag(QStringLiteral("bChecked"), false)
        .addFlag(QStringLiteral("bNoChecked"), true)
        .addFlag(QStringLiteral("bPayment"), false)
        .addFlag(QStringLiteral("bSettled"), true)
        .addFlag(QStringLiteral("bNoSettled"), false);
    return c;
}

TEST_F(DocListTest, EachElementOfTheFilterFindsItsDocumentsOnTheReceivablesSide)
{
    using L = QStringList;
    struct Case {
        const char* what;
        ListCondition condition;
        L expected;
    };
    // One value for one element. bPayment shows that a flag need not select its own kind: "0"
    // takes the cash-settled S002 out, while "1" lists it along with all the others.
    auto v = [](const char* name, const char* value) {
        ListCondition c;
        c.addValue(QString::fromUtf8(name), QString::fromUtf8(value));
        return c;
    };
    // An empty end leaves that side of the range open, and both ends belong to it: foreign amounts
    // from 50 to 100.00 find 0002 with exactly 50.00 and 0001 with exactly 100.00.
    auto r = [](const char* name, const char* start, const char* end) {
        ListCondition c;
        c.addRange(QString::fromUtf8(name), QString::fromUtf8(start), QString::fromUtf8(end));
        return c;
    };
    // The two flags of a pair are read together: each one admits its own state, so both on find
    // everything and both off find nothing, rather than lifting the limit.
    auto pair = [](const char* a, bool on, const char* b, bool on2) {
        ListCondition c;
        c.addFlag(QString::fromUtf8(a), on).addFlag(QString::fromUtf8(b), on2);
        return c;
    };
    const L all{"0001", "0002", "O'B%1", "S001", "S002"};
    // Partner codes compare as text, so "from C002" takes in C011 and its document O'B%1. Local
    // amounts from 100 leave out only S002 with -50.00. A range from % to % finds nothing, though
    // O'B%1 contains that sign, and a date written 2025.3.15 means the same day as 2025-03-15.
    const Case cases[] = {
        {"nothing", ListCondition(), all},
        {"the filter's start values", filterDefaults(), {"0001", "O'B%1", "S001"}},
        {"both kinds", v("cTypeClass", "0"), all},
        {"invoices", v("cTypeClass", "1"), {"S001", "S002"}},
        {"documents", v("cTypeClass", "2"), {"0001", "0002", "O'B%1"}},
        {"invoice type", v("cVouchType", "26"), {"S001"}},
        {"document type", v("cVouchType", "R0"), {"0001", "0002", "O'B%1"}},
        {"partners from", r("cDwCode", "C002", ""), {"0002", "O'B%1", "S002"}},
        {"partners to", r("cDwCode", "", "C001"), {"0001", "S001"}},
        {"empty ranges", r("cDwCode", "", ""), all},
        {"department", v("cDeptCode", "0301"), {"0001", "S001"}},
        {"person", v("cPerson", "P-S002"), {"S002"}},
        {"apostrophe and percent", r("cVouchID", "O'B%1", "O'B%1"), {"O'B%1"}},
        {"a percent is no wildcard", r("cVouchID", "%", "%"), {}},
        {"dates", r("dVouchDate", "2025-03-10", "2025-03-31"), {"0002", "S001", "S002"}},
        {"dates with dots", r("dVouchDate", "2025.3.15", "2025.3.15"), {"0002"}},
        {"currency", v("cExch_Name", "美元"), {"0002"}},
        {"blue", v("bplus", "1"), {"0001", "O'B%1", "S001"}},
        {"red", v("bplus", "0"), {"0002", "S002"}},
        {"local amounts", r("iAmount", "100", ""), {"0001", "0002", "O'B%1", "S001"}},
        {"foreign amounts", r("iAmount_f", "50", "100.00"), {"0001", "0002"}},
        {"audited only", pair("bChecked", true, "bNoChecked", false), {"0002", "S002"}},
        {"neither audit state", pair("bChecked", false, "bNoChecked", false), {}},
        {"both audit states", pair("bChecked", true, "bNoChecked", true), all},
        {"without cash-settled", v("bPayment", "0"), {"0001", "0002", "O'B%1", "S001"}},
        {"with cash-settled", v("bPayment", "1"), all},
        {"settled pair does not apply here", pair("bSettled", false, "bNoSettled", true), all},
        {"auditor", v("cCheckMan", "李秀英"), {"0002", "S002"}},
        {"sales type", v("cSTCode", "01"), {"S001"}},
        {"maker", v("cMaker", "刘洋"), {"0001", "S001"}},
        {"reviewer", v("cChecker", "王"), {"S002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        L expected = c.expected;
        // Brought into the order that found() returns, so the table may list its numbers in any
        // order.
        expected.sort();
        EXPECT_EQ(found(c.condition), expected);
    }
    // What the list does not know, or cannot read, is refused, never run.
    DocListQuery q(*pub);
    // cPTCode is an element of the payables side, where the totals test below uses it; here it is
    // unknown and throws instead of being passed over, which would list too much.
    EXPECT_THROW(q.Query(v("cPTCode", "01").toXml()), Error);
    // A date must be readable as one. The quote itself is not the reason: the number range above
    // takes O'B%1 as plain text.
    EXPECT_THROW(q.Query(r("dVouchDate", "1' OR '1'='1", "").toXml()), Error);
    EXPECT_THROW(q.Query(QStringLiteral("not xml")), Error);
}

TEST_F(DocListTest, ThePayablesSideFindsItsInvoicesByTypeNameAndSettledState)
{
    // The payables rows are there already from SetUp(); only the login changes.
    start(demo::kSupervisor, QStringLiteral("AP"));
    using L = QStringList;
    auto pair = [](bool settled, bool unsettled) {
        ListCondition c;
        c.addFlag(QStringLiteral("bSettled"), settled).addFlag(QStringLiteral("bNoSettled"), unsettled);
        return c;
    };
    ListCondition byName;
    // cVouchType takes a kind's name as well as its code: the name finds P001 of type 01, and the
    // code P0 below finds the document.
    byName.addValue(QStringLiteral("cVouchType"), QStringLiteral("专用发票"));
    ListCondition byCode;
    byCode.addValue(QStringLiteral("cVouchType"), QStringLiteral("P0"));
    ListCondition maker;
    maker.addValue(QStringLiteral("cPBVMaker"), QStringLiteral("刘洋"));
    EXPECT_EQ(found(ListCondition()), (L{"0001", "M001", "P001"}));
    EXPECT_EQ(found(byName), (L{"P001"}));
    EXPECT_EQ(found(byCode), (L{"0001"}));
    EXPECT_EQ(found(maker), (L{"P001"}));
    // The settled pair sorts only the invoices. The document 0001 comes through with either flag,
    // P001 only as settled and M001 only as unsettled.
    EXPECT_EQ(found(pair(true, false)), (L{"0001", "P001"}));
    EXPECT_EQ(found(pair(false, true)), (L{"0001", "M001"}));
    EXPECT_EQ(found(pair(true, true)), (L{"0001", "M001", "P001"}));
    // With the start values bSettled is on and bNoSettled off, so this must equal the settled case
    // above.
    EXPECT_EQ(found(filterDefaults()), (L{"0001", "P001"}));
    // The receivables' own elements are not the payables'.
    ListCondition arOnly;
    arOnly.addValue(QStringLiteral("cSTCode"), QStringLiteral("01"));
    DocListQuery q(*pub);
    EXPECT_THROW(q.Query(arOnly.toXml()), Error);

    // Rows carry the list's columns: key, type name, partner name, sums.
    const RecordSet rs = q.Query(byName.toXml());
    // Stops the test before row 0 is read when there is none.
    ASSERT_EQ(rs.recordCount(), 1);
    // For a purchase invoice the link is its PBVID. PurBillVouch holds just the one row, so the
    // look-up needs no condition.
    EXPECT_EQ(rs.at(0, QStringLiteral("LinkID")).toString(),
              conn->scalar(QStringLiteral("SELECT PBVID FROM PurBillVouch")).toString());
    EXPECT_EQ(rs.at(0, QStringLiteral("cTypeName")).toString(), QStringLiteral("专用发票"));
    // The 10000 cents on its line are 100 whole.
    EXPECT_EQ(rs.at(0, QStringLiteral("iAmount")).toMoney(), Money::fromWhole(100));
    EXPECT_FALSE(rs.at(0, QStringLiteral("cDwName")).toString().isEmpty());
}

TEST_F(DocListTest, OrdersByMappedColumnsOnlyAndKeepsTheUsersDataRights)
{
    ListCondition c;
    c.addOrder(QStringLiteral("iAmount"), QStringLiteral("desc"));
    DocListQuery q(*pub);
    // By local amount, downwards: 345.00, 200.00, 117.00, 100.00 and -50.00.
    EXPECT_EQ(numbers(q.Query(c.toXml())), (QStringList{"0002", "O'B%1", "S001", "0001", "S002"}));

    // Unmapped names and unknown directions are ignored: the list's own order
    // (date, type, number) stays.
    ListCondition odd;
    // An unknown sort column is dropped without an error, unlike an unknown filter element, which
    // throws. The second order has a mapped column, so there it is the direction that makes it
    // fall away.
    odd.addOrder(QStringLiteral("iAmount; DROP TABLE Ap_Vouch"), QStringLiteral("desc"))
        .addOrder(QStringLiteral("cVouchID"), QStringLiteral("sideways"));
    const QStringList byDate{"0001", "S001", "0002", "S002", "O'B%1"};
    EXPECT_EQ(numbers(q.Query(odd.toXml())), byDate);
    ListCondition two;
    // Column names match whatever their case, here cvouchid. Invoices sort before documents by
    // class, and the second order applies within each class: S002 and S001, then O'B%1, 0002 and
    // 0001.
    two.addOrder(QStringLiteral("cTypeClass"), QStringLiteral("ASC")).addOrder(QStringLiteral("cvouchid"), QStringLiteral("DESC"));
    EXPECT_EQ(numbers(q.Query(two.toXml())), (QStringList{"S002", "S001", "O'B%1", "0002", "0001"}));

    // The ordinary user reads neither C011's document nor department 02's.
    start(demo::kUser);
    // S002 had no department, so it is given one outside the user's rights. O'B%1 falls out
    // through its partner instead, while 0002, whose department is empty, stays listed. The check
    // uses found() because q was built on the PubSvc that start() has just replaced.
    conn->exec(QStringLiteral("UPDATE SaleBillVouch SET cDepCode = '02' WHERE cSBVCode = 'S002'"));
    EXPECT_EQ(found(ListCondition()), (QStringList{"0001", "0002", "S001"}));
}

// Each document is listed once with its kind's and partner's names and
// the partner's rights key as the archives hold them, and stays listed
// (names empty) when its partner or kind is missing from them.
TEST_F(DocListTest, EveryDocumentIsListedOnceWithTheArchivesNames)
{
    // The two archives differ in table and column names but return the same two columns, so one
    // loop can read both by position.
    const struct {
        const char* side;
        const char* archive;  // partner code, name and rights key
        Doc orphan;           // of a partner and a kind the archives lack
    } sides[] = {
        {"AR", "SELECT cCusName, iid FROM Customer WHERE cCusCode = ?",
         {"RZ", "X001", "2025-05-01", "C-NONE", "", "人民币", 100, 100, true, "", "刘洋", ""}},
        {"AP", "SELECT cVenName, iid FROM Vendor WHERE cVenCode = ?",
         {"PZ", "X002", "2025-05-01", "V-NONE", "", "人民币", 100, 100, true, "", "刘洋", ""}},
    };
    for (const auto& side : sides) {
        SCOPED_TRACE(side.side);
        start(demo::kSupervisor, QLatin1String(side.side));
        // RZ and PZ begin with R and P, so insert() puts the orphans into Ap_Vouch like ordinary
        // documents.
        insert(side.orphan, QLatin1String(side.side));
        const RecordSet rs = DocListQuery(*pub).Query(ListCondition().toXml());
        // Counted from the tables themselves: four documents and two invoices on the AR side, two
        // and two on the AP side. A join that repeats a document makes the list longer than this,
        // and one that loses the orphan makes it shorter. The flag keeps the other side's rows in
        // Ap_Vouch out of the count.
        const qint64 documents = conn->scalar(QStringLiteral("SELECT count(*) FROM Ap_Vouch WHERE cFlag = ?"), {side.side}).toLongLong() +
                                 (QLatin1String(side.side) == QLatin1String("AR")
                                      ? conn->scalar(QStringLiteral("SELECT count(*) FROM SaleBillVouch")).toLongLong()
                                      : conn->scalar(QStringLiteral("SELECT (SELECT count(*) FROM PurBillVouch) + "
                                                                    "(SELECT count(*) FROM OM_PurBillVouch)")).toLongLong());
        ASSERT_EQ(rs.recordCount(), documents);
        int named = 0;
        for (int r = 0; r < rs.recordCount(); ++r) {
            const QString number = rs.at(r, QStringLiteral("cVouchID")).toString();
            // Read again by the row's own partner code. No row here means that the list must show
            // an empty name and an empty rights key.
            const RecordSet partner = conn->query(QLatin1String(side.archive), {rs.at(r, QStringLiteral("cDwCode")).value()});
            const QVariant kind = conn->scalar(QStringLiteral("SELECT cTypeName FROM Ap_VouchType WHERE cTypeCode = ?"),
                                               {rs.at(r, QStringLiteral("cVouchType")).value()});
            EXPECT_EQ(rs.at(r, QStringLiteral("cTypeName")).toString(), kind.toString()) << qPrintable(number);
            EXPECT_EQ(rs.at(r, QStringLiteral("cDwName")).toString(),
                      partner.recordCount() ? partner.at(0, 0).toString() : QString()) << qPrintable(number);
            EXPECT_EQ(rs.at(r, QStringLiteral("cAuthID")).toString(),
                      partner.recordCount() ? partner.at(0, 1).toString() : QString()) << qPrintable(number);
            // Counts the rows with both partner and kind found. Without it, names that were empty
            // everywhere would still compare equal.
            if (partner.recordCount() && !kind.toString().isEmpty()) ++named;
        }
        // The orphan is there without names; the others have both.
        EXPECT_EQ(named, documents - 1);
    }
}

TEST_F(DocListTest, PagesThroughAWorkTableMadeOncePerFilter)
{
    DocListQuery q(*pub);
    EXPECT_FALSE(q.isOpen());
    // There are no pages until Open() has run; asking for one throws.
    EXPECT_THROW(q.Page(1), Error);
    // Open() returns the number of rows in the whole list, not on a page: five rows at two a page
    // make three pages.
    EXPECT_EQ(q.Open(ListCondition().toXml(), 2), 5);
    EXPECT_EQ(q.PageCount(), 3);
    const QString firstWork = q.workTable();
    EXPECT_EQ(numbers(q.Page(1)), (QStringList{"0001", "S001"}));
    EXPECT_EQ(numbers(q.Page(2)), (QStringList{"0002", "S002"}));
    const RecordSet last = q.Page(3);
    EXPECT_EQ(numbers(last), (QStringList{"O'B%1"}));
    // iListRow counts through the whole list, so the single row of page 3 has number 5 and not 1.
    EXPECT_EQ(last.at(0, QStringLiteral("iListRow")).toInt(), 5);
    EXPECT_EQ(numbers(q.Page(9)), (QStringList{"O'B%1"}));  // held to the last page
    // Held at the other end too: page 0 gives page 1.
    EXPECT_EQ(numbers(q.Page(0)), (QStringList{"0001", "S001"}));
    // A document added now does not move the pages of this filter.
    insert({"R0", "0000", "2025-01-01", "C001", "", "人民币", 100, 100, true, "", "", ""}, QStringLiteral("AR"));
    EXPECT_EQ(numbers(q.Page(1)), (QStringList{"0001", "S001"}));
    // Only cuts the same work table anew, without another Open(): five rows still, the document
    // just added not among them.
    q.SetPageSize(10);
    EXPECT_EQ(q.PageCount(), 1);
    EXPECT_EQ(q.Page(1).recordCount(), 5);

    // A new filter: a new work table, the old one dropped.
    ListCondition invoices;
    invoices.addValue(QStringLiteral("cTypeClass"), QStringLiteral("1"));
    // Opened again on the same object without a Close() in between; the condition and the page
    // size both change.
    EXPECT_EQ(q.Open(invoices.toXml(), 1), 2);
    EXPECT_EQ(q.PageCount(), 2);
    EXPECT_NE(q.workTable(), firstWork);
    // Reading the old table by its name must fail, which shows that it was dropped and not merely
    // forgotten.
    EXPECT_THROW(conn->scalar(QStringLiteral("SELECT count(*) FROM ") + firstWork), Error);
    // Nothing found still gives one empty page.
    ListCondition none;
    // S002 sorts before zzz, so the range is valid but empty.
    none.addRange(QStringLiteral("cVouchID"), QStringLiteral("zzz"), QString());
    EXPECT_EQ(q.Open(none.toXml(), 10), 0);
    EXPECT_EQ(q.PageCount(), 1);
    EXPECT_EQ(q.Page(1).recordCount(), 0);
    // The name has to be taken before Close(), to look for the table afterwards.
    const QString lastWork = q.workTable();
    q.Close();
    EXPECT_FALSE(q.isOpen());
    EXPECT_THROW(conn->scalar(QStringLiteral("SELECT count(*) FROM ") + lastWork), Error);
}

}  // namespace

namespace {

ListCondition valueOf(const char* name, const char* value)
{
    ListCondition c;
    c.addValue(QString::fromUtf8(name), QString::fromUtf8(value));
    return c;
}

// An empty start or end leaves that side open, as in the filter test above.
ListCondition rangeOf(const char* name, const char* start, const char* end)
{
    ListCondition c;
    c.addRange(QString::fromUtf8(name), QString::fromUtf8(start), QString::fromUtf8(end));
    return c;
}

// Sets both flags of a pair, since one state is judged together with the other.
ListCondition flagsOf(const char* a, bool on, const char* b, bool on2)
{
    ListCondition c;
    c.addFlag(QString::fromUtf8(a), on).addFlag(QString::fromUtf8(b), on2);
    return c;
}

// One condition and the view its totals should come from; check() in the totals test runs the
// condition both through that view and through the list view.
struct TotalsCase {
    const char* what;
    ListCondition condition;
    const char* reads;  // the view the totals read: a totals view, or the list view itself
};

}  // namespace

// The whole list, its rows in order and its work table, read again and
// again on one connection with a range of partners: the same rows every
// time, and on PostgreSQL no statement of the list view kept on the server
// (a kept one is planned without its range from its sixth run on).
TEST_F(DocListTest, TheWholeListReadAgainAndAgainIsNeverAKeptStatement)
{
    DocListQuery q(*pub);
    // C011 sorts after C003, so O'B%1 is left out and four documents remain.
    const QString range = rangeOf("cDwCode", "C001", "C003").toXml();
    const QStringList expected{"0001", "S001", "0002", "S002"};
    // The statements on the server that read the list view.
    const auto keptReadingTheList = [this] {
        // pg_prepared_statements exists only on PostgreSQL; on SQLite the count is 0 and the test
        // checks just the rows. The view shows the statements of the current session, so it has to
        // be asked on the connection the list itself uses.
        if (conn->isSqlite()) return 0;
        // The pattern is passed as a value rather than written into the text, so the count does
        // not find its own statement.
        return conn->scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE statement ILIKE ?"),
                            {QStringLiteral("%AR_DocList%")})
            .toInt();
    };
    // Seven runs reach past the sixth, and both ways of reading the whole list are run each time:
    // Query() and the feed's all().
    for (int run = 1; run <= 7; ++run) {
        EXPECT_EQ(numbers(q.Query(range)), expected) << run;
        EXPECT_EQ(numbers(q.Feed(range).all()), expected) << run;
    }
    EXPECT_EQ(keptReadingTheList(), 0);
    // Its work table (each new one drops what the connection kept).
    for (int run = 1; run <= 7; ++run) {
        // Each Open() replaces the work table of the run before and must find the same four rows.
        EXPECT_EQ(q.Open(range, 10), 4) << run;
        EXPECT_EQ(numbers(q.Page(1)), expected) << run;
    }
    EXPECT_EQ(keptReadingTheList(), 0);
    // The list's first window stays kept: what the count would catch.
    EXPECT_EQ(numbers(q.Feed(range).window(0, 2)), (QStringList{"0001", "S001"}));
    // Proves that the counter can see a kept statement at all; otherwise the two zeros above would
    // say nothing.
    if (!conn->isSqlite()) EXPECT_EQ(keptReadingTheList(), 1);
}

// A list's totals row comes from the narrowest view of the summed and
// filtered columns that holds every column the condition tests, else from
// the list view itself; each gives the same count, exact sums and
// currencies as the list view.
TEST_F(DocListTest, TheTotalsViewsSumWhatTheListViewsSum)
{
    const QStringList money{QStringLiteral("iAmount_f"), QStringLiteral("iAmount"), QStringLiteral("iRAmount_f"),
                            QStringLiteral("iRAmount")};
    // Hides the fixture's numbers() within this test. Like family below, it is captured by
    // reference, so a change to either applies to the checks that follow.
    QStringList numbers;
    const QString spanned = QStringLiteral("cexch_name");
    ListFamily family = ListFamily::Documents;
    // Sums one condition through the view the feed chooses and again through the list view, and
    // compares the two. The query is made anew on *pub, so the check follows each later start().
    // It returns the number of rows for the caller that wants it.
    const auto check = [&](const TotalsCase& c) {
        SCOPED_TRACE(c.what);
        const RowFeed feed = DocListQuery(*pub, family).Feed(c.condition.toXml());
        // Takes the view's name out of the statement. It relies on the alias v and on a WHERE that
        // is there even for an empty condition.
        static const QRegularExpression from(QStringLiteral("FROM (\\w+) v WHERE"));
        EXPECT_EQ(from.match(feed.totalsSql(money, numbers, spanned)).captured(1), QLatin1String(c.reads));
        const RecordSet ours = feed.totals(money, numbers, spanned);
        // Asking for every column forces the list view itself, which gives the figures to compare
        // with.
        const RecordSet wide = feed.reading(QStringLiteral("v.*")).totals(money, numbers, spanned);
        EXPECT_EQ(ours.at(0, QStringLiteral("iListCount")).toInt64(), wide.at(0, QStringLiteral("iListCount")).toInt64());
        // Compared as Money and so to the last unit; the plain numbers below are doubles and may
        // differ by rounding.
        for (const QString& m : money) EXPECT_EQ(ours.at(0, m).toMoney(), wide.at(0, m).toMoney()) << qPrintable(m);
        for (const QString& n : numbers) EXPECT_DOUBLE_EQ(ours.at(0, n).toDouble(), wide.at(0, n).toDouble()) << qPrintable(n);
        // The least and the greatest currency of the rows found, which must agree as well.
        for (const char* span : {"cSpanLeast", "cSpanMost"})
            EXPECT_EQ(ours.at(0, QLatin1String(span)).toString(), wide.at(0, QLatin1String(span)).toString()) << span;
        return ours.at(0, QStringLiteral("iListCount")).toInt64();
    };

    // One invoice keeps sums of its own to the unit, one in dollars is
    // summed from its lines.
    conn->exec(QStringLiteral("UPDATE SaleBillVouch SET iLinesAmount_f = ?, iLinesAmount = ? WHERE cSBVCode = 'S001'"),
               {Money::fromUnits(1170123), Money::fromUnits(1170127)});
    // S002 is given no sums of its own, so its amounts still have to come from its two lines.
    conn->exec(QStringLiteral("UPDATE SaleBillVouch SET cexch_name = '美元', iExchRate = 6.9 WHERE cSBVCode = 'S002'"));
    // Makes sure that the list view shows the sum kept on the head, 1170127 units, and not the
    // 117.00 of its lines. Otherwise the views could agree with each other on the wrong figure.
    ASSERT_EQ(conn->scalar(QStringLiteral("SELECT iAmount FROM AR_DocList WHERE cVouchID = 'S001'")).toLongLong(), 1170127);
    const char* dates = "AR_DocListDateSums";
    const char* sums = "AR_DocListSums";
    // The narrowest view serves conditions on date, currency and the two amounts; one on partner,
    // number, maker or the like needs the wider one. With neither audit state chosen the narrow
    // view is still expected, as nothing can be found whatever the auditor column holds.
    const TotalsCase receivables[] = {
        {"nothing", ListCondition(), dates},
        {"dates", rangeOf("dVouchDate", "2025-03-10", "2025-03-31"), dates},
        {"currency", valueOf("cExch_Name", "美元"), dates},
        {"local amounts", rangeOf("iAmount", "100", ""), dates},
        {"foreign amounts", rangeOf("iAmount_f", "50", "117.0123"), dates},
        {"the filter's start values", filterDefaults(), sums},
        {"invoices", valueOf("cTypeClass", "1"), sums},
        {"partners", rangeOf("cDwCode", "C001", "C003"), sums},
        {"department", valueOf("cDeptCode", "0301"), sums},
        {"person", valueOf("cPerson", "P-S002"), sums},
        {"numbers", rangeOf("cVouchID", "0002", "S001"), sums},
        {"red", valueOf("bplus", "0"), sums},
        {"audited only", flagsOf("bChecked", true, "bNoChecked", false), sums},
        {"neither audit state", flagsOf("bChecked", false, "bNoChecked", false), dates},
        {"without cash-settled", valueOf("bPayment", "0"), sums},
        {"settled only", flagsOf("bSettled", true, "bNoSettled", false), sums},
        {"auditor", valueOf("cCheckMan", "李秀英"), sums},
        {"sales type", valueOf("cSTCode", "01"), sums},
        {"maker", valueOf("cMaker", "刘洋"), sums},
        {"reviewer", valueOf("cChecker", "王"), sums},
        // A type given by code or name reads the kind's name.
        {"type", valueOf("cVouchType", "26"), "AR_DocList"},
    };
    for (const TotalsCase& c : receivables) check(c);
    // A summed column the narrowest view lacks takes the next.
    numbers = {QStringLiteral("iExchRate")};
    check({"a rate summed", ListCondition(), sums});
    // Cleared again, so the checks below sum the money columns only.
    numbers.clear();

    // Receipts: an opening one is in neither; one in dollars.
    conn->exec(QStringLiteral("DELETE FROM Ap_CloseBills"));
    conn->exec(QStringLiteral("DELETE FROM Ap_CloseBill"));
    // The local amount is three units above the foreign one, so a view that mixed up the two
    // columns would give a different sum.
    const auto receipt = [&](const char* number, const char* partner, const char* currency, qint64 units, int opening) {
        conn->insertRow(QStringLiteral("Ap_CloseBill"), {{QStringLiteral("cFlag"), QStringLiteral("AR")},
                                                         {QStringLiteral("cVouchType"), QStringLiteral("48")},
                                                         {QStringLiteral("cVouchID"), number},
                                                         {QStringLiteral("dVouchDate"), QStringLiteral("2025-03-12")},
                                                         {QStringLiteral("cDwCode"), partner},
                                                         {QStringLiteral("cSSCode"), QStringLiteral("1")},
                                                         {QStringLiteral("cexch_name"), currency},
                                                         {QStringLiteral("iExchRate"), 1.0},
                                                         {QStringLiteral("iAmount_f"), Money::fromUnits(units)},
                                                         {QStringLiteral("iAmount"), Money::fromUnits(units + 3)},
                                                         {QStringLiteral("iRAmount_f"), Money::fromUnits(units)},
                                                         {QStringLiteral("iRAmount"), Money::fromUnits(units + 3)},
                                                         {QStringLiteral("bStartFlag"), opening}});
    };
    // Odd units such as 1000001 show up a sum that was rounded on the way. K003 is the opening
    // receipt, so K001 and K002 remain.
    receipt("K001", "C001", "人民币", 1000001, 0);
    receipt("K002", "C002", "美元", 2000002, 0);
    receipt("K003", "C001", "人民币", 3000003, 1);
    // Must be set before the next check(), which reads it when it builds the query.
    family = ListFamily::Receipts;
    const char* heads = "AR_CloseListSums";
    // The number is compared as well: if both views let the opening receipt in, their sums would
    // still agree, but the count would be 3.
    EXPECT_EQ(check({"nothing", ListCondition(), heads}), 2);
    check({"partner", rangeOf("cDwCode", "C001", "C001"), heads});
    check({"settlement style", valueOf("cSSCode", "1"), heads});
    check({"currency", valueOf("cExch_Name", "美元"), heads});

    // The payables: the settled flag counts lines and stays in the list view.
    start(demo::kSupervisor, QStringLiteral("AP"));
    // Back from receipts to documents before the payables are checked.
    family = ListFamily::Documents;
    // P001 gets sums of its own, as S001 did; M001 is left to be summed from its line.
    conn->exec(QStringLiteral("UPDATE PurBillVouch SET iLinesAmount_f = ?, iLinesAmount = ? WHERE cPBVCode = 'P001'"),
               {Money::fromUnits(1000001), Money::fromUnits(1000003)});
    // The start values switch bSettled on, so on this side they need the full list view, whereas
    // the same condition on the receivables side was served by AR_DocListSums.
    const TotalsCase payables[] = {
        {"nothing", ListCondition(), "AP_DocListDateSums"},
        {"dates", rangeOf("dVouchDate", "2025-03-02", "2025-03-31"), "AP_DocListDateSums"},
        {"maker", valueOf("cPBVMaker", "刘洋"), "AP_DocListSums"},
        {"purchase type", valueOf("cPTCode", "01"), "AP_DocListSums"},
        {"settled only", flagsOf("bSettled", true, "bNoSettled", false), "AP_DocList"},
        {"the filter's start values", filterDefaults(), "AP_DocList"},
    };
    for (const TotalsCase& c : payables) check(c);

    // A user whose data rights limit the lists: the rights key is the list
    // views'.
    start(demo::kUser);
    // Even an empty condition needs the list view here, because the user's rights are tested on a
    // column that the totals views lack.
    check({"data rights", ListCondition(), "AR_DocList"});
    family = ListFamily::Receipts;
    check({"data rights", ListCondition(), "AR_CloseList"});

    // The columns the code knows are the views' own.
    for (const char* view : {"AR_DocList", "AP_DocList", "AR_CloseList", "AP_CloseList"})
        for (const DocListQuery::SumsView& v : DocListQuery::sumsViewsOf(QLatin1String(view))) {
            // Both lists are put into lower case and sorted, so only the names count. A column
            // known to the code but absent from the view would break a totals statement, and one
            // missing from the code's list could send a total to a wider view than it needs;
            // either difference fails.
            QStringList known = v.columns, real = TableColumns(*conn, v.view);
            for (QStringList* l : {&known, &real}) {
                for (QString& c : *l) c = c.toLower();
                l->sort();
            }
            EXPECT_EQ(known, real) << qPrintable(v.view);
        }
}
