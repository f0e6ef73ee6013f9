/*
 * Checks the tables of an account database by writing rows and watching which inserts the database
 * refuses. The fixture opens a connection to an Account test database before each test, and the
 * tests work through that connection alone. Accepted rows are read back or counted, while a
 * repeated key must surface as DbError. Near-duplicates that differ in one column show which
 * columns take part in a key.
 */
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Migrations.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <limits>

using namespace arap;

namespace {

class DocumentsSchemaTest : public ::testing::Test {
protected:
    // Runs before each test on a new fixture object. Tests that count rows rely on the tables
    // starting empty.
    void SetUp() override
    {
        account = std::make_unique<test::TestDatabase>(SchemaKind::Account);
        db = account->connect();
    }
    // Declared before the connection, so it is destroyed after it: members go in reverse order.
    std::unique_ptr<test::TestDatabase> account;
    std::unique_ptr<Db> db;
};

TEST_F(DocumentsSchemaTest, EveryDocumentTableExists)
{
    const char* tables[] = {"Ap_Vouch",       "Ap_Vouchs",        "Ap_CloseBill",   "Ap_CloseBills",
                            "SaleBillVouch",  "SaleBillVouchs",   "PurBillVouch",   "PurBillVouchs",
                            "OM_PurBillVouch", "OM_PurBillVouchs", "Ap_Detail",      "Ap_SStyleCode",
                            "Ap_Note",        "Ap_Note_Sub"};
    for (const char* t : tables) {
        // Puts the table name into a failure message; EXPECT_TRUE lets the loop go on, so one run
        // reports each missing table.
        SCOPED_TRACE(t);
        EXPECT_TRUE(db->tableExists(QString::fromLatin1(t)));
    }
}

TEST_F(DocumentsSchemaTest, DocumentNumbersAreUniquePerTypeAndIdsAreAssigned)
{
    // One unit below the int64 maximum. A double cannot hold this value exactly, so the read-back
    // below would differ if the amount passed through one.
    const Money big = Money::fromUnits(std::numeric_limits<int64_t>::max() - 1);
    db->insertRow(QStringLiteral("Ap_Vouch"), {{QStringLiteral("cLink"), "R00001"}, {QStringLiteral("cFlag"), "AR"},
                                               {QStringLiteral("cVouchType"), "R0"}, {QStringLiteral("cVouchID"), "0001"},
                                               {QStringLiteral("iAmount"), big}});
    // Same side and number as the first row but type R1, so it must be accepted.
    db->insertRow(QStringLiteral("Ap_Vouch"), {{QStringLiteral("cLink"), "R10001"}, {QStringLiteral("cFlag"), "AR"},
                                               {QStringLiteral("cVouchType"), "R1"}, {QStringLiteral("cVouchID"), "0001"}});
    // The link is new here, so the refusal has to come from the repeated side, type and number
    // (AR, R0, 0001).
    EXPECT_THROW(db->insertRow(QStringLiteral("Ap_Vouch"), {{QStringLiteral("cLink"), "other"},
                                                            {QStringLiteral("cFlag"), "AR"},
                                                            {QStringLiteral("cVouchType"), "R0"},
                                                            {QStringLiteral("cVouchID"), "0001"}}),
                 DbError);
    // None of the inserts set Auto_ID, Zorvts or bd_c, so what is read for them was filled in by
    // the database layer.
    RecordSet rs = db->query(QStringLiteral("SELECT Auto_ID, iAmount, Zorvts, bd_c FROM Ap_Vouch ORDER BY Auto_ID"));
    // Two rows also show that the refused insert left nothing behind. ASSERT stops the test before
    // at(1) could reach past the end.
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_GT(rs.at(1, QStringLiteral("Auto_ID")).toInt64(), rs.at(0, QStringLiteral("Auto_ID")).toInt64());
    EXPECT_EQ(rs.at(0, QStringLiteral("iAmount")).toMoney(), big);
    EXPECT_EQ(rs.at(0, QStringLiteral("Zorvts")).toInt64(), 0);
    EXPECT_EQ(rs.at(1, QStringLiteral("bd_c")).toInt(), 0);

    db->insertRow(QStringLiteral("PurBillVouch"), {{QStringLiteral("cPBVCode"), "P1"}, {QStringLiteral("cPBVBillType"), "01"}});
    // The same code and type as in PurBillVouch is accepted, because the two tables keep separate
    // keys.
    db->insertRow(QStringLiteral("OM_PurBillVouch"), {{QStringLiteral("cPBVCode"), "P1"}, {QStringLiteral("cPBVBillType"), "01"}});
    EXPECT_THROW(db->insertRow(QStringLiteral("PurBillVouch"),
                               {{QStringLiteral("cPBVCode"), "P1"}, {QStringLiteral("cPBVBillType"), "01"}}),
                 DbError);
    db->insertRow(QStringLiteral("SaleBillVouch"), {{QStringLiteral("cSBVCode"), "S1"}, {QStringLiteral("cVouchType"), "26"}});
    EXPECT_THROW(db->insertRow(QStringLiteral("SaleBillVouch"),
                               {{QStringLiteral("cSBVCode"), "S1"}, {QStringLiteral("cVouchType"), "26"}}),
                 DbError);
}

TEST_F(DocumentsSchemaTest, BillPaidForOthersRepeatsItsNumberOncePerPartner)
{
    // Type and number are fixed, so only side, pay-for-other value and partner vary. A DbError
    // passes through the lambda to the caller.
    const auto bill = [&](const char* side, int payForOther, const char* partner) {
        db->insertRow(QStringLiteral("Ap_CloseBill"),
                      {{QStringLiteral("cFlag"), side}, {QStringLiteral("cVouchType"), "48"},
                       {QStringLiteral("cVouchID"), "0000000001"}, {QStringLiteral("iPayForOther"), payForOther},
                       {QStringLiteral("cDwCode"), partner}});
    };
    bill("AR", 1, "C01");
    bill("AR", 2, "C02");
    bill("AR", 2, "C03");
    // Differs from the first bill only in its side, which shows that the side belongs to the key.
    bill("AP", 1, "C01");
    // Repeats the second bill in all its columns; C03 above passed because only its partner
    // differed.
    EXPECT_THROW(bill("AR", 2, "C02"), DbError);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_CloseBill WHERE cVouchID = ?"), {"0000000001"}).toInt(), 4);
}

TEST_F(DocumentsSchemaTest, SettlementStyleAccountIsOnePerSideStyleAndCurrency)
{
    const auto row = [&](const char* side, const char* exch, const char* code) {
        db->insertRow(QStringLiteral("Ap_SStyleCode"), {{QStringLiteral("cFlag"), side}, {QStringLiteral("cSettleStyle"), "1"},
                                                        {QStringLiteral("cExch_Name"), exch}, {QStringLiteral("cCode"), code}});
    };
    row("AR", "人民币", "1001");
    row("AP", "人民币", "1002");
    row("AR", "美元", "100201");
    // Only the account code differs from the first row, so the code is not part of the key and a
    // second account is refused.
    EXPECT_THROW(row("AR", "人民币", "1003"), DbError);
    EXPECT_THROW(db->insertRow(QStringLiteral("Ap_Note"), {{QStringLiteral("cFlag"), "AR"}, {QStringLiteral("cVouchType"), "50"}}),
                 DbError);  // a note needs its number
}

}  // namespace
