// The order picker's paged list on the demo company's orders: the list's
// own condition (open, audited), the filter's criteria, pages, a new
// filter, two sessions of one user, data rights and refusals.
#include "platform/db/Error.h"
#include "platform/docsvc/VoucherListSaPu.h"
#include "platform/suite/ColSet.h"
#include "platform/suite/ListCondition.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "support/DemoEnv.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

// Keeps a login, the connection and info that PubSvc::Init fills, and the Session passed to the
// list together. The session's db is the same connection as conn, so SQL a test runs through conn
// goes over the connection the list itself uses.
struct OrderSession {
    std::shared_ptr<Login> login;
    std::shared_ptr<Db> conn;
    std::shared_ptr<SysInfo> info;
    Session session;
};

class OrderListTest : public ::testing::Test {
protected:
    // Logs the user in and builds a session on its own connection. The checks are EXPECT and not
    // ASSERT because a fatal gtest assertion can only stand in a function that returns void. A
    // failed login therefore has to return early by hand, before *o.login is dereferenced, and the
    // caller then gets a session without a connection.
    OrderSession start(const QString& user)
    {
        OrderSession o;
        o.login = env.login(user);
        EXPECT_TRUE(o.login);
        if (!o.login) return o;
        auto pub = std::make_shared<PubSvc>();
        // Init fills conn and info, which are still null here, so the session can take its db only
        // after this call.
        EXPECT_TRUE(pub->Init(*o.login, o.conn, o.info)) << pub->LastError().toStdString();
        o.session.db = o.conn;
        o.session.pub = pub;
        return o;
    }

    // Reads the order numbers in row order, from the column that belongs to the key. Comparing the
    // result with a QStringList thus checks the sort order as well as the set of orders.
    static QStringList numbers(const RecordSet& rs, const QString& key)
    {
        QStringList out;
        const QString field = VoucherListSaPu::NumberField(key);
        for (int i = 0; i < rs.recordCount(); ++i) out << rs.at(i, field).toString();
        return out;
    }

    // Every number of the condition on one page.
    QStringList found(const QString& key, const ListCondition& c)
    {
        // A fresh list per call, queried as a new filter, so no work table of an earlier criterion
        // can influence the result. The row count equals the rows on the page only while the
        // result fits in the page size of 100.
        VoucherListSaPu list(sup.session);
        const VoucherListSaPu::Page p = list.QueryPage(key, c.toXml(), 100, 1, true);
        EXPECT_TRUE(p.ok) << p.message.toStdString();
        EXPECT_EQ(p.rowCount, p.rows.recordCount());
        return numbers(p.rows, key);
    }

    void SetUp() override { sup = start(demo::kSupervisor); }

    // Declared before sup, so it is destroyed after it: the session's objects are released while
    // the environment still exists.
    test::DemoEnv env;
    OrderSession sup;
};

TEST_F(OrderListTest, ListsOpenAuditedOrdersOfEitherKeyAndRefusesOtherKeys)
{
    // SO0004 is missing because it is not audited yet; the paging test audits it and sees it join
    // the list.
    EXPECT_EQ(found(QStringLiteral("17"), ListCondition()), (QStringList{"SO0001", "SO0002", "SO0003", "SO0006"}));
    EXPECT_EQ(found(QStringLiteral("88"), ListCondition()), (QStringList{"PO0001", "PO0002"}));

    VoucherListSaPu list(sup.session);
    // A refusal comes back as ok == false with a message that names the key, not as an exception.
    const VoucherListSaPu::Page other = list.QueryPage(QStringLiteral("27"), ListCondition().toXml(), 10, 1, true);
    EXPECT_FALSE(other.ok);
    EXPECT_TRUE(other.message.contains(QStringLiteral("27")));
    // A later page before any first query has no work table to read.
    const VoucherListSaPu::Page early = list.QueryPage(QStringLiteral("17"), ListCondition().toXml(), 10, 2, false);
    EXPECT_FALSE(early.ok);
    EXPECT_FALSE(early.message.isEmpty());
    // A condition that is not one, and an element the order list does not know.
    EXPECT_FALSE(list.QueryPage(QStringLiteral("17"), QStringLiteral("istatus ='全部'"), 10, 1, true).ok);
    ListCondition foreign;
    // An unknown element has to fail the whole query. Ignoring it would return the orders as if
    // the user had set no such criterion.
    foreign.addRange(QStringLiteral("cVouchID"), QStringLiteral("1"), QString());
    const VoucherListSaPu::Page refused = list.QueryPage(QStringLiteral("17"), foreign.toXml(), 10, 1, true);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("cVouchID")));
    // None of the refused queries above may leave the list in the built state.
    EXPECT_FALSE(list.isBuilt());
}

TEST_F(OrderListTest, EachCriterionOfTheFilterRestrictsTheOrders)
{
    // An order whose number holds an apostrophe, audited and open.
    sup.conn->insertRow(QStringLiteral("so_somain"), {{QStringLiteral("cSOCode"), QStringLiteral("SO'7")},
                                                      {QStringLiteral("dDate"), QDate(2025, 6, 1)},
                                                      {QStringLiteral("cCusCode"), QStringLiteral("C001")},
                                                      {QStringLiteral("cVerifier"), QStringLiteral("李秀英")}});
    struct Case {
        const char* key;
        const char* element;
        const char* start;  // nullptr: a value element with `end` as text
        const char* end;
        QStringList want;
    };
    // The wanted numbers are compared in order, so SO'7 stands last although an apostrophe has a
    // lower character code than a digit. It is dated 2025-06-01: the range ending 2025-05-31
    // leaves it out, the one open from 2025-03-03 includes it. An empty bound leaves that side
    // open, and two empty bounds restrict nothing.
    const Case cases[] = {
        {"17", "csocode", "SO0002", "SO0003", {"SO0002", "SO0003"}},
        {"17", "csocode", "SO'7", "SO'7", {"SO'7"}},
        {"17", "csocode", "", "", {"SO0001", "SO0002", "SO0003", "SO0006", "SO'7"}},
        {"17", "dDate", "2025-02-01", "2025-05-31", {"SO0002", "SO0003", "SO0006"}},
        {"17", "dDate", "2025-03-03", "", {"SO0003", "SO0006", "SO'7"}},
        {"17", "cCusCode", nullptr, "C001", {"SO0001", "SO'7"}},
        {"17", "istatus", nullptr, "1", {"SO0001", "SO0002", "SO0003", "SO0006", "SO'7"}},
        // Not audited: the list itself keeps audited orders only.
        {"17", "istatus", nullptr, "0", {}},
        {"17", "istatus", nullptr, "", {"SO0001", "SO0002", "SO0003", "SO0006", "SO'7"}},
        {"88", "cPOID", "PO0002", "", {"PO0002"}},
        {"88", "dPODate", "", "2025-01-31", {"PO0001"}},
        {"88", "cVenCode", nullptr, "V002", {"PO0002"}},
        {"88", "cState", nullptr, "0", {}},
        {"88", "cState", nullptr, "1", {"PO0001", "PO0002"}},
    };
    for (const Case& c : cases) {
        ListCondition condition;
        // Tests the pointer, not the text: an empty start still makes a range, and only nullptr
        // makes a value element.
        if (c.start) condition.addRange(QLatin1String(c.element), QString::fromUtf8(c.start), QString::fromUtf8(c.end));
        else condition.addValue(QLatin1String(c.element), QString::fromUtf8(c.end));
        EXPECT_EQ(found(QLatin1String(c.key), condition), c.want) << c.key << " " << c.element << " " << c.end;
    }
    ListCondition badDate;
    // Month 13 does not exist. The query must be refused with the offending text in the message,
    // not run without the date.
    badDate.addRange(QStringLiteral("dDate"), QStringLiteral("2025-13-01"), QString());
    VoucherListSaPu list(sup.session);
    const VoucherListSaPu::Page p = list.QueryPage(QStringLiteral("17"), badDate.toXml(), 10, 1, true);
    EXPECT_FALSE(p.ok);
    EXPECT_TRUE(p.message.contains(QStringLiteral("2025-13-01")));
}

TEST_F(OrderListTest, PagesComeFromOneWorkTablePerFilter)
{
    VoucherListSaPu list(sup.session);
    VoucherListSaPu::Page p = list.QueryPage(QStringLiteral("17"), ListCondition().toXml(), 3, 1, true);
    ASSERT_TRUE(p.ok) << p.message.toStdString();
    // Four orders at three a page give two pages, the second holding only SO0006.
    EXPECT_EQ(p.rowCount, 4);
    EXPECT_EQ(p.pageCount, 2);
    EXPECT_EQ(numbers(p.rows, QStringLiteral("17")), (QStringList{"SO0001", "SO0002", "SO0003"}));
    // The name is kept so that the test can check later that this very table is gone.
    const QString work = list.workTable();
    EXPECT_FALSE(work.isEmpty());

    // An order audited now does not move the pages of this filter.
    sup.conn->exec(QStringLiteral("UPDATE so_somain SET cVerifier = 'x' WHERE cSOCode = 'SO0004'"));
    // With the last argument false the pages come from the work table already built, so the
    // condition may be empty.
    p = list.QueryPage(QStringLiteral("17"), QString(), 3, 2, false);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.page, 2);
    EXPECT_EQ(numbers(p.rows, QStringLiteral("17")), (QStringList{"SO0006"}));
    // A page beyond the count gives page 1; a new page size pages again.
    p = list.QueryPage(QStringLiteral("17"), QString(), 3, 7, false);
    EXPECT_EQ(p.page, 1);
    EXPECT_EQ(numbers(p.rows, QStringLiteral("17")).first(), QStringLiteral("SO0001"));
    // The same four rows at one a page make four pages, and the fourth is SO0006. No new filter is
    // needed for this.
    p = list.QueryPage(QStringLiteral("17"), QString(), 1, 4, false);
    EXPECT_EQ(p.pageCount, 4);
    EXPECT_EQ(numbers(p.rows, QStringLiteral("17")), (QStringList{"SO0006"}));
    // The other key does not read this key's table.
    EXPECT_FALSE(list.QueryPage(QStringLiteral("88"), QString(), 3, 1, false).ok);

    // A new filter: the earlier work table is dropped, the new one holds
    // the order audited meanwhile.
    p = list.QueryPage(QStringLiteral("17"), ListCondition().toXml(), 3, 1, true);
    // The four orders from before plus SO0004.
    EXPECT_EQ(p.rowCount, 5);
    EXPECT_THROW(sup.conn->scalar(QStringLiteral("SELECT count(*) FROM ") + work), Error);
    // Nothing found: one empty page.
    ListCondition none;
    none.addRange(QStringLiteral("csocode"), QStringLiteral("ZZ"), QString());
    // Page 2 is asked for, but an empty result still counts as one page, so page 1 comes back and
    // the query succeeds.
    p = list.QueryPage(QStringLiteral("17"), none.toXml(), 3, 2, true);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.pageCount, 1);
    EXPECT_EQ(p.page, 1);
    EXPECT_EQ(p.rows.recordCount(), 0);
    // Read before the drop, so that the last check can still address the table by name.
    const QString last = list.workTable();
    list.DropWorkTable();
    EXPECT_FALSE(list.isBuilt());
    EXPECT_THROW(sup.conn->scalar(QStringLiteral("SELECT count(*) FROM ") + last), Error);
}

TEST_F(OrderListTest, TwoSessionsOfOneUserKeepTheirOwnWorkTables)
{
    OrderSession second = start(demo::kSupervisor);
    // Fatal, because on a shared connection the checks below would say nothing about separate
    // sessions.
    ASSERT_NE(second.conn.get(), sup.conn.get());
    VoucherListSaPu a(sup.session);
    VoucherListSaPu b(second.session);
    ListCondition one;
    one.addRange(QStringLiteral("csocode"), QStringLiteral("SO0001"), QStringLiteral("SO0001"));
    ASSERT_TRUE(a.QueryPage(QStringLiteral("17"), one.toXml(), 10, 1, true).ok);
    ASSERT_TRUE(b.QueryPage(QStringLiteral("17"), ListCondition().toXml(), 10, 1, true).ok);
    // Read again after b has built its own table for the same user and key, which shows that b did
    // not replace the rows of a.
    EXPECT_EQ(numbers(a.QueryPage(QStringLiteral("17"), QString(), 10, 1, false).rows, QStringLiteral("17")),
              (QStringList{"SO0001"}));
    EXPECT_EQ(b.QueryPage(QStringLiteral("17"), QString(), 10, 1, false).rowCount, 4);
    // Neither connection sees the other's table.
    EXPECT_THROW(second.conn->scalar(QStringLiteral("SELECT count(*) FROM ") + a.workTable()), Error);
    // Both tables were read just above and still exist, so the error means that the other
    // connection cannot see them, not that they were dropped.
    EXPECT_THROW(sup.conn->scalar(QStringLiteral("SELECT count(*) FROM ") + b.workTable()), Error);
}

TEST_F(OrderListTest, TheOrdinaryUserSeesTheOrdersOfHisCustomersAndDepartments)
{
    OrderSession user = start(demo::kUser);
    VoucherListSaPu list(user.session);
    const VoucherListSaPu::Page p = list.QueryPage(QStringLiteral("17"), ListCondition().toXml(), 10, 1, true);
    ASSERT_TRUE(p.ok) << p.message.toStdString();
    // SO0006 is of customer C012 and department 0303, both outside his rights.
    EXPECT_EQ(numbers(p.rows, QStringLiteral("17")), (QStringList{"SO0001", "SO0002", "SO0003"}));
    // A customer of his in a department he may not read.
    user.conn->exec(QStringLiteral("UPDATE so_somain SET cDepCode = '0303' WHERE cSOCode = 'SO0002'"));
    // SO0002 drops out although its customer is still permitted, so an order must pass both the
    // customer and the department right. The query runs as a new filter because the existing work
    // table would not show the change.
    EXPECT_EQ(list.QueryPage(QStringLiteral("17"), ListCondition().toXml(), 10, 1, true).rowCount, 2);
}

TEST_F(OrderListTest, TheFiltersOrderReferenceOffersOrdersWithoutACloserWithinTheRights)
{
    // Runs the reference's own SQL with its parameters on the session's connection. The ORDER BY
    // on the code column gives the comparison a fixed order.
    const auto listed = [](const OrderSession& o, const QString& key) {
        const ReferSource s = VoucherListSaPu::OrderReference(o.session, key);
        QStringList out;
        RecordSet rs = o.conn->query(s.fromSql + QStringLiteral(" ORDER BY ") + s.codeColumn, s.fromParams);
        for (; !rs.eof(); rs.moveNext()) out << rs[s.codeColumn].toString();
        return out;
    };
    // Not audited yet counts; closed does not.
    EXPECT_EQ(listed(sup, QStringLiteral("17")), (QStringList{"SO0001", "SO0002", "SO0003", "SO0004", "SO0006"}));
    // PO0003 is offered here but is not in the picker's own list for key 88, which has only PO0001
    // and PO0002.
    EXPECT_EQ(listed(sup, QStringLiteral("88")), (QStringList{"PO0001", "PO0002", "PO0003"}));
    OrderSession user = start(demo::kUser);
    // Only SO0006 falls away against the supervisor; the unaudited SO0004 lies within this user's
    // rights.
    EXPECT_EQ(listed(user, QStringLiteral("17")), (QStringList{"SO0001", "SO0002", "SO0003", "SO0004"}));
}

TEST_F(OrderListTest, EachKeyHasItsSeededLayout)
{
    ColSet cols;
    ASSERT_TRUE(cols.Init(std::shared_ptr<Db>(env.system.connect()), demo::kSupervisor));
    // Both keys load into the same ColSet, so the second pass also fails if a column of key 17
    // that key 88 does not select were left behind.
    for (const char* key : {"17", "88"}) {
        ASSERT_TRUE(VoucherListSaPu::ListFormat(QLatin1String(key), cols)) << key;
        ASSERT_NE(cols.Cols().Item(VoucherListSaPu::NumberField(QLatin1String(key))), nullptr) << key;
        // Every column of the layout is one the list selects.
        const QString columns = VoucherListSaPu::SourceOf(QLatin1String(key))->columns.toLower();
        for (const ColItem& c : cols.Cols().items()) {
            // SelCol is a column of the layout alone and has no counterpart among the selected
            // columns. The other names are compared in lower case, since the layout and the SQL
            // may differ in case.
            if (c.FieldName == QStringLiteral("SelCol")) continue;
            EXPECT_TRUE(columns.contains(QStringLiteral("v.") + c.FieldName.toLower())) << key << " " << c.FieldName.toStdString();
        }
    }
    EXPECT_FALSE(VoucherListSaPu::ListFormat(QStringLiteral("27"), cols));
}

}  // namespace
