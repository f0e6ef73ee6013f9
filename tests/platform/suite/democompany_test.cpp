// The demo company on a fresh account database: what it holds, that its
// archives refer to each other consistently, and that it is all or nothing.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/AccountYear.h"
#include "platform/suite/DemoCompany.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

// Builds the demo company in an empty account database and reads the result back with SQL, so the
// checks rest on the stored rows and not on anything the builder reports. The fixture owns the
// database and one connection, and the tests pass that same connection to the builder and to their
// own queries. A test has to call BuildDemoAccountData before it looks at the content, since SetUp
// only creates the schema. Two tests look at the contents for one year, one at a leap year, and
// the last two at runs that must throw and leave nothing changed.
class DemoCompanyTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so every test starts from its own
    // database. The tests depend on that, because a second build on a filled database throws.
    void SetUp() override
    {
        account = std::make_unique<test::TestDatabase>(SchemaKind::Account);
        db = account->connect();
    }

    // Takes a query that yields a single number, such as a count(*). The table names in these
    // queries are spliced in as text because SQL can't bind an identifier; values go through
    // params.
    int count(const QString& sql, const SqlParams& params = {}) { return db->scalar(sql, params).toInt(); }

    // Settings are keyed by subsystem and name together and are stored as text, so switches are
    // compared with "True" and "False", not with a bool.
    QString option(const char* sysId, const char* name)
    {
        return db->scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = ? AND cName = ?"),
                          {QLatin1String(sysId), QLatin1String(name)}).toString();
    }

    // Declared before db on purpose: members are destroyed in reverse order, so the connection
    // closes before the database object behind it goes away.
    std::unique_ptr<test::TestDatabase> account;
    std::unique_ptr<Db> db;
};

TEST_F(DemoCompanyTest, HoldsACompleteCompanyForTheYear)
{
    // 2026 isn't a leap year, which the 365 daily rates and the period dates below rely on.
    BuildDemoAccountData(*db, 2026);

    struct Rows {
        const char* table;
        int atLeast;
    };
    // These are lower bounds, so the demo data may grow without touching this table. The exact
    // number of customers is fixed elsewhere, in IsAllOrNothing.
    const Rows rows[] = {
        {"Customer", 30},     {"Vendor", 30},       {"CustomerClass", 4}, {"VendorClass", 4},
        {"DistrictClass", 10}, {"Department", 8},   {"Person", 12},       {"Inventory", 20},
        {"InventoryClass", 6}, {"SettleStyle", 6},  {"PayCondition", 4},  {"AccountPeriod", 2},
        {"Bank", 2},          {"SaleType", 2},      {"PurchaseType", 2},  {"GL_bDigest", 5},
        {"code", 40},         {"foreigncurrency", 2}, {"fitem", 1},       {"fitemss01", 3},
    };
    for (const Rows& r : rows) {
        SCOPED_TRACE(r.table);
        EXPECT_GE(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(r.table))), r.atLeast);
    }

    // Local currency, and the two foreign ones at realistic period rates.
    EXPECT_EQ(option("AA", "cBaseExch"), QStringLiteral("人民币"));
    // The local currency is named only in the option; a row for it among the foreign currencies
    // would be an error.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM foreigncurrency WHERE cexch_name = ?"), {QStringLiteral("人民币")}), 0);
    struct Rate {
        const char* name;
        const char* code;
        double low, high;
    };
    // The low and high values are a plausible band for each currency, not exact rates, so the
    // builder may vary the rate from month to month inside it.
    for (const Rate& r : {Rate{"美元", "USD", 6.5, 7.6}, Rate{"欧元", "EUR", 7.0, 8.6}}) {
        SCOPED_TRACE(r.code);
        // The name holds Chinese text in UTF-8, so it needs fromUtf8; QLatin1String would turn
        // each byte into a character of its own and the lookups would find nothing.
        const QString name = QString::fromUtf8(r.name);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT cexch_code FROM foreigncurrency WHERE cexch_name = ?"), {name}).toString(),
                  QLatin1String(r.code));
        // Rows of iType 2 carry the period number as text in cdate, "1" to "12", while rows of
        // iType 1 carry a full date. That is why the period check compares with QString::number
        // and the daily check matches '2026-%'.
        RecordSet rs = db->query(QStringLiteral("SELECT cdate, nflat FROM exch WHERE cexch_name = ? AND iType = 2"), {name});
        EXPECT_EQ(rs.recordCount(), 12);
        for (; !rs.eof(); rs.moveNext()) {
            EXPECT_GE(rs[QStringLiteral("nflat")].toDouble(), r.low);
            EXPECT_LE(rs[QStringLiteral("nflat")].toDouble(), r.high);
        }
        // Types 2 and 3 together must give two rows for each period, so a missing month is
        // reported by its number, which a yearly total couldn't do.
        for (int period = 1; period <= 12; ++period)
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM exch WHERE cexch_name = ? AND iType IN (2, 3) AND cdate = ?"),
                            {name, QString::number(period)}),
                      2) << period;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM exch WHERE cexch_name = ? AND iType = 1 AND cdate LIKE '2026-%'"),
                        {name}),
                  365);
    }

    // The year: twelve months, all open; receivables, payables and the
    // general ledger started on its first day, sales and purchasing not in use.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM arap_Period")), 12);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT dBegin FROM arap_Period WHERE iPeriod = 1")).toString(), QLatin1String("2026-01-01"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT dEnd FROM arap_Period WHERE iPeriod = 12")).toString(), QLatin1String("2026-12-31"));
    // The three flags are tested in one condition, so a month counts as open only if receivables,
    // payables and the ledger are all open in the same row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM GL_mend WHERE bFlag_AR = 0 AND bFlag_AP = 0 AND bFlag_GL = 0")), 12);
    for (const char* sys : {"AR", "AP", "GL"})
        EXPECT_EQ(SystemStartDate(*db, QLatin1String(sys)), QDate(2026, 1, 1)) << sys;
    // An invalid date is how SystemStartDate answers for a subsystem that hasn't been started.
    for (const char* sys : {"SA", "PU", "CM"})
        EXPECT_FALSE(SystemStartDate(*db, QLatin1String(sys)).isValid()) << sys;

    // Accounts the settings will point at, with their auxiliary accounting.
    struct Acct {
        const char* code;
        const char* name;
        const char* system;  // "" none
        bool partner;        // customer (AR) or vendor (AP) accounting
        bool end;
    };
    // The parents 1122 and 2202 carry no system and no partner accounting; their children 112201
    // and 220201 do. An account with end set to false must have bend 0, which the consistency test
    // then ties to having children.
    const Acct accts[] = {
        {"1122", "应收账款", "", false, false}, {"112201", "人民币", "AR", true, true},
        {"2202", "应付账款", "", false, false}, {"220201", "人民币", "AP", true, true},
        {"2203", "预收账款", "AR", true, true}, {"1123", "预付账款", "AP", true, true},
        {"1121", "应收票据", "AR", true, true}, {"2201", "应付票据", "AP", true, true},
        {"1231", "坏账准备", "", false, true},  {"6603", "财务费用", "", false, false},
        {"660302", "汇兑损益", "", false, true}, {"1001", "库存现金", "", false, true},
        {"100201", "工商银行人民币户", "", false, true},
    };
    for (const Acct& a : accts) {
        SCOPED_TRACE(a.code);
        RecordSet rs = db->query(QStringLiteral("SELECT ccode_name, cother, bend, bcus, bsup FROM code WHERE ccode = ?"),
                                 {QLatin1String(a.code)});
        // An assertion and not an expectation, because the field reads below need a current row.
        // It ends the whole test, so accounts later in the table go unchecked when one is missing.
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs[QStringLiteral("ccode_name")].toString(), QString::fromUtf8(a.name));
        EXPECT_EQ(rs[QStringLiteral("cother")].toString(), QLatin1String(a.system));
        EXPECT_EQ(rs[QStringLiteral("bend")].toBool(), a.end);
        const bool ar = QLatin1String(a.system) == QLatin1String("AR");
        // Partner accounting falls on exactly one side. For 112201 (AR, partner) bcus is true and
        // bsup false; for 220201 (AP, partner) it is the reverse; for 1001 partner is false, so
        // both must be false.
        EXPECT_EQ(rs[QStringLiteral("bcus")].toBool(), a.partner && ar);
        EXPECT_EQ(rs[QStringLiteral("bsup")].toBool(), a.partner && !ar);
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT cexch_name FROM code WHERE ccode = '112202'")).toString(), QStringLiteral("美元"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT bbank FROM code WHERE ccode = '100202'")).toInt(), 1);

    // A payment condition with cash-discount terms inside its credit days.
    EXPECT_GE(count(QStringLiteral("SELECT count(*) FROM PayCondition WHERE iPayFaRate1 > 0 AND iPayFaDays1 > 0 "
                                   "AND iPayFaDays1 < iPayCreDays")),
              2);
    // Data rights on the receivables side, cash discounts on both.
    EXPECT_EQ(option("AR", "CustAuthCtrl"), QLatin1String("True"));
    EXPECT_EQ(option("AR", "DeptAuthCtrl"), QLatin1String("True"));
    EXPECT_EQ(option("AP", "VendAuthCtrl"), QLatin1String("False"));
    EXPECT_EQ(option("AP", "DispCurAgio"), QLatin1String("True"));
    EXPECT_FALSE(DemoCompanyName().isEmpty());
}

// Every code a partner, person, inventory or account carries leads to an
// end-level row that exists; grades and end flags follow the codes.
TEST_F(DemoCompanyTest, ArchivesReferToEachOtherConsistently)
{
    BuildDemoAccountData(*db, 2026);
    struct Check {
        const char* name;
        const char* sql;  // rows that break the rule
    };
    // Each query selects offenders, so an empty result is a pass. A null code matches nothing in
    // NOT EXISTS and counts as an offender, except for the account currency, which may be null.
    // Account and department parents are found by code prefix: 112201 has grade 2 and needs a row
    // such as 1122 with grade 1. Vendors have no department query of their own, but the person
    // query matches the vendor's department, and the person department query requires that to be
    // end-level.
    const Check checks[] = {
        {"customer class", "SELECT cCusCode FROM Customer c WHERE NOT EXISTS "
                           "(SELECT 1 FROM CustomerClass k WHERE k.cCCCode = c.cCCCode AND k.bCCEnd = 1)"},
        {"customer district", "SELECT cCusCode FROM Customer c WHERE NOT EXISTS "
                              "(SELECT 1 FROM DistrictClass k WHERE k.cDCCode = c.cDCCode AND k.bDCEnd = 1)"},
        {"customer department", "SELECT cCusCode FROM Customer c WHERE NOT EXISTS "
                                "(SELECT 1 FROM Department k WHERE k.cDepCode = c.cCusDepart AND k.bDepEnd = 1)"},
        {"customer person", "SELECT cCusCode FROM Customer c WHERE NOT EXISTS "
                            "(SELECT 1 FROM Person k WHERE k.cPersonCode = c.cCusPPerson AND k.cDepCode = c.cCusDepart)"},
        {"customer payment condition", "SELECT cCusCode FROM Customer c WHERE NOT EXISTS "
                                       "(SELECT 1 FROM PayCondition k WHERE k.cPayCode = c.cCusPayCond)"},
        {"vendor class", "SELECT cVenCode FROM Vendor c WHERE NOT EXISTS "
                         "(SELECT 1 FROM VendorClass k WHERE k.cVCCode = c.cVCCode AND k.bVCEnd = 1)"},
        {"vendor district", "SELECT cVenCode FROM Vendor c WHERE NOT EXISTS "
                            "(SELECT 1 FROM DistrictClass k WHERE k.cDCCode = c.cDCCode AND k.bDCEnd = 1)"},
        {"vendor person", "SELECT cVenCode FROM Vendor c WHERE NOT EXISTS "
                          "(SELECT 1 FROM Person k WHERE k.cPersonCode = c.cVenPPerson AND k.cDepCode = c.cVenDepart)"},
        {"vendor payment condition", "SELECT cVenCode FROM Vendor c WHERE NOT EXISTS "
                                     "(SELECT 1 FROM PayCondition k WHERE k.cPayCode = c.cVenPayCond)"},
        {"person department", "SELECT cPersonCode FROM Person c WHERE NOT EXISTS "
                              "(SELECT 1 FROM Department k WHERE k.cDepCode = c.cDepCode AND k.bDepEnd = 1)"},
        {"inventory class", "SELECT cInvCode FROM Inventory c WHERE NOT EXISTS "
                            "(SELECT 1 FROM InventoryClass k WHERE k.cInvCCode = c.cInvCCode AND k.bInvCEnd = 1)"},
        {"account currency", "SELECT ccode FROM code c WHERE c.cexch_name IS NOT NULL AND NOT EXISTS "
                             "(SELECT 1 FROM foreigncurrency k WHERE k.cexch_name = c.cexch_name)"},
        {"leaf account with a child", "SELECT a.ccode FROM code a WHERE a.bend = 1 AND EXISTS "
                                      "(SELECT 1 FROM code b WHERE b.ccode LIKE a.ccode || '%' AND b.ccode <> a.ccode)"},
        {"parent account without a child", "SELECT a.ccode FROM code a WHERE a.bend = 0 AND NOT EXISTS "
                                            "(SELECT 1 FROM code b WHERE b.ccode LIKE a.ccode || '%' AND b.ccode <> a.ccode)"},
        {"account without its parent", "SELECT a.ccode FROM code a WHERE a.igrade > 1 AND NOT EXISTS "
                                       "(SELECT 1 FROM code b WHERE a.ccode LIKE b.ccode || '%' AND b.igrade = a.igrade - 1)"},
        {"AR account without customer accounting", "SELECT ccode FROM code WHERE cother = 'AR' AND bcus = 0"},
        {"AP account without vendor accounting", "SELECT ccode FROM code WHERE cother = 'AP' AND bsup = 0"},
        {"department grade", "SELECT a.cDepCode FROM Department a WHERE a.iDepGrade > 1 AND NOT EXISTS "
                             "(SELECT 1 FROM Department b WHERE a.cDepCode LIKE b.cDepCode || '%' "
                             "AND b.iDepGrade = a.iDepGrade - 1 AND b.bDepEnd = 0)"},
        {"item category", "SELECT citemcode FROM fitemss01 c WHERE NOT EXISTS "
                          "(SELECT 1 FROM fitemss01class k WHERE k.cItemCcode = c.citemccode)"},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.name);
        RecordSet rs = db->query(QLatin1String(c.sql));
        // The message is evaluated only when the expectation fails, so at(0, 0) is read only if
        // there is a row, and it names the first offender.
        EXPECT_TRUE(rs.eof()) << rs.at(0, 0).toString().toStdString();
    }

    // Grades follow the account set's coding scheme ("4222").
    RecordSet accounts = db->query(QStringLiteral("SELECT ccode, igrade FROM code"));
    for (; !accounts.eof(); accounts.moveNext()) {
        const QString code = accounts[QStringLiteral("ccode")].toString();
        // Code lengths of 4, 6 and 8 map to grades 1, 2 and 3, so 112201 must have grade 2. Any
        // other length expects 0, so a 10-digit account stored with grade 4 would fail here until
        // this mapping is extended.
        const int expected = code.size() == 4 ? 1 : code.size() == 6 ? 2 : code.size() == 8 ? 3 : 0;
        EXPECT_EQ(accounts[QStringLiteral("igrade")].toInt(), expected) << code.toStdString();
    }
    // Data-rights keys: customers and vendors numbered 1..n without gaps.
    for (const char* table : {"Customer", "Vendor"}) {
        // The three comparisons together prove the numbering. With ids 1, 2, 4 the highest is 4
        // but the count is 3; with 1, 1, 3 the highest fits but only 2 are distinct. An empty
        // table fails too, as its minimum is null and reads as 0.
        RecordSet ids = db->query(QStringLiteral("SELECT min(iid) AS lo, max(iid) AS hi, count(DISTINCT iid) AS n, count(*) AS c "
                                                 "FROM %1").arg(QLatin1String(table)));
        EXPECT_EQ(ids[QStringLiteral("lo")].toInt(), 1) << table;
        EXPECT_EQ(ids[QStringLiteral("hi")].toInt(), ids[QStringLiteral("c")].toInt()) << table;
        EXPECT_EQ(ids[QStringLiteral("n")].toInt(), ids[QStringLiteral("c")].toInt()) << table;
    }
}

TEST_F(DemoCompanyTest, LeapYearGetsItsExtraDayOfRates)
{
    BuildDemoAccountData(*db, 2028);
    // There is no date filter here, so the count also catches daily rows that fall outside the
    // year.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM exch WHERE iType = 1 AND cexch_name = ?"), {QStringLiteral("美元")}),
              366);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT dEnd FROM arap_Period WHERE iPeriod = 2")).toString(), QLatin1String("2028-02-29"));
    EXPECT_EQ(SystemStartDate(*db, QStringLiteral("AR")), QDate(2028, 1, 1));
}

TEST_F(DemoCompanyTest, IsAllOrNothing)
{
    // A second run is refused before it writes.
    BuildDemoAccountData(*db, 2026);
    // Counted after the first run and compared later, so the test needn't know how many rates the
    // builder writes.
    const int rates = count(QStringLiteral("SELECT count(*) FROM exch"));
    EXPECT_THROW(BuildDemoAccountData(*db, 2026), Error);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Customer")), 30);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM exch")), rates);
}

TEST_F(DemoCompanyTest, FailureHalfWayLeavesTheDatabaseAsItWas)
{
    // A rate row already there makes the run fail after partners, classes
    // and options were written: all of it must go again.
    db->insertRow(QStringLiteral("exch"), {{QStringLiteral("cexch_name"), "美元"}, {QStringLiteral("iType"), 2},
                                           {QStringLiteral("cdate"), "1"}, {QStringLiteral("nflat"), 1.0}});
    // The row inserted above has the currency, type and period of a rate the builder writes
    // itself, the dollar's for period 1.
    EXPECT_THROW(BuildDemoAccountData(*db, 2026), Error);
    // These tables were empty before the run, so a zero count shows that what the failed run wrote
    // was taken back.
    for (const char* table : {"Customer", "Vendor", "CustomerClass", "Department", "arap_Period", "foreigncurrency", "code"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    // The row inserted by the test isn't part of the build and must survive its rollback, while no
    // rate from the failed run may stay beside it.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM exch")), 1);
    // A completed build sets this option to "True", so "False" shows that changed settings are
    // restored as well as inserted rows removed.
    EXPECT_EQ(option("AR", "CustAuthCtrl"), QLatin1String("False"));
    EXPECT_FALSE(SystemStartDate(*db, QStringLiteral("AR")).isValid());
    EXPECT_THROW(BuildDemoAccountData(*db, 1800), Error);
}

}  // namespace
