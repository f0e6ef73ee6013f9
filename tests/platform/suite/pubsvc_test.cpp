// The public service on the demo company: lookups, document types,
// account properties, rows by a condition and the data rights of the
// demo's ordinary user.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "support/DemoEnv.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

using test::DemoEnv;
using test::kDemoYear;
const QString kPassword = test::kDemoPassword;

// Each test starts logged in as the demo's ordinary user on the receivables side. A test that
// needs another user or side calls start again, which replaces login, conn, info and svc together.
class PubSvcTest : public ::testing::Test {
protected:
    void SetUp() override { start(demo::kUser); }

    // May be called again in the middle of a test. Pointers and results taken from the former
    // service must not be relied on after that.
    void start(const QString& user, const QString& sysId = QStringLiteral("AR"))
    {
        login = env.login(user, sysId);
        // An ASSERT inside a helper returns from the helper only. Called in the middle of a test,
        // a failure here is recorded but the calling test goes on.
        ASSERT_TRUE(login);
        // Emptied first so that whatever they hold after Init was put there by this Init and not
        // by an earlier start.
        conn.reset();
        info.reset();
        svc = std::make_unique<PubSvc>();
        ASSERT_TRUE(svc->Init(*login, conn, info)) << svc->LastError().toStdString();
    }

    // Puts the condition into the SQL as text, because the strings under test are SQL fragments
    // made by the service. An empty condition means no restriction and counts the whole table.
    int countWhere(const QString& table, const QString& condition)
    {
        QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(table);
        if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
        return conn->scalar(sql).toInt();
    }

    // Declared first and so destroyed last: the service, the connection and the login are gone
    // before the environment they were made from.
    DemoEnv env;
    std::shared_ptr<Login> login;
    std::shared_ptr<Db> conn;
    std::shared_ptr<SysInfo> info;
    std::unique_ptr<PubSvc> svc;
};

TEST_F(PubSvcTest, InitHandsBackTheConnectionAndSysInfo)
{
    ASSERT_TRUE(conn);
    ASSERT_TRUE(info);
    // The same object and not merely an equal one: changes made through conn in these tests are
    // made on the connection the login uses.
    EXPECT_EQ(conn.get(), login->accountDb().get());
    EXPECT_EQ(info->OperatorName(), QStringLiteral("刘洋"));
    EXPECT_EQ(info->CompanyName(), QStringLiteral("上海恒远机电有限公司"));
    EXPECT_EQ(info->AccName(), QStringLiteral("演示账套"));
}

// CodeName translates in a direction chosen by mode. kToCode accepts a code, a name or a short
// name, and text that matches nothing gives an empty string and no error.
TEST_F(PubSvcTest, CodeAndNameLookups)
{
    using A = PubSvc::Archive;
    struct Case {
        const char* name;
        A archive;
        QString text;
        int mode;
        QString expected;
    };
    // C002 is reached from its full name, its short name and its own code. Unit means the partner
    // of the current side, here a customer; the payables test below gets a vendor from it. An
    // apostrophe must not break the lookup, and a text of blanks counts as nothing.
    const Case cases[] = {
        {"customer name", A::Customer, QStringLiteral("C001"), PubSvc::kCodeToName, QStringLiteral("上海东方机电设备有限公司")},
        {"customer short name", A::Customer, QStringLiteral("C001"), PubSvc::kCodeToShortName, QStringLiteral("东方机电")},
        {"code from name", A::Customer, QStringLiteral("上海浦江自动化工程有限公司"), PubSvc::kToCode, QStringLiteral("C002")},
        {"code from short name", A::Customer, QStringLiteral("浦江自动化"), PubSvc::kToCode, QStringLiteral("C002")},
        {"code from code", A::Customer, QStringLiteral("C002"), PubSvc::kToCode, QStringLiteral("C002")},
        {"unit on receivables", A::Unit, QStringLiteral("C001"), PubSvc::kCodeToName, QStringLiteral("上海东方机电设备有限公司")},
        {"vendor", A::Vendor, QStringLiteral("V001"), PubSvc::kCodeToShortName, QStringLiteral("宝联钢材")},
        {"department", A::Department, QStringLiteral("0301"), PubSvc::kCodeToName, QStringLiteral("销售一部")},
        {"department code", A::Department, QStringLiteral("财务部"), PubSvc::kToCode, QStringLiteral("02")},
        {"person", A::Person, QStringLiteral("004"), PubSvc::kCodeToName, QStringLiteral("刘洋")},
        {"currency name of code", A::Currency, QStringLiteral("USD"), PubSvc::kCodeToName, QStringLiteral("美元")},
        {"currency code of name", A::Currency, QStringLiteral("欧元"), PubSvc::kToCode, QStringLiteral("EUR")},
        {"unknown code", A::Customer, QStringLiteral("C999"), PubSvc::kCodeToName, QString()},
        {"apostrophe is only a value", A::Customer, QStringLiteral("O'Brien"), PubSvc::kToCode, QString()},
        {"blank", A::Customer, QStringLiteral("  "), PubSvc::kCodeToName, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(svc->CodeName(c.archive, c.text, c.mode), c.expected);
    }
}

// Mode 0 turns a type code into its name and mode 1 a name into its code. Types of the other side
// are unknown: 26 has a name on receivables and none after the switch to payables.
TEST_F(PubSvcTest, DocumentTypesOfTheSide)
{
    EXPECT_EQ(svc->VouchType(QStringLiteral("48"), 0), QStringLiteral("收款单"));
    EXPECT_EQ(svc->VouchType(QStringLiteral("收款单"), 1), QStringLiteral("48"));
    EXPECT_EQ(svc->VouchType(QStringLiteral("26"), 0), QStringLiteral("专用发票"));
    EXPECT_EQ(svc->VouchType(QStringLiteral("01"), 0), QString());  // a purchase invoice type
    EXPECT_TRUE(svc->VouchTypeNames().contains(QStringLiteral("收款单")));
    EXPECT_FALSE(svc->VouchTypeNames().contains(QStringLiteral("采购专用发票")));

    // The login's side decides what Unit means, so from here on V001 is found as a unit without
    // naming the vendor archive.
    start(demo::kSupervisor, QStringLiteral("AP"));
    EXPECT_EQ(svc->VouchType(QStringLiteral("26"), 0), QString());
    EXPECT_EQ(svc->CodeName(PubSvc::Archive::Unit, QStringLiteral("V001"), PubSvc::kCodeToShortName), QStringLiteral("宝联钢材"));
}

// Goes through the small lookups one after the other. Where a lookup can fail, the test covers the
// failing answer next to the good one.
TEST_F(PubSvcTest, PeriodsAccountsAndRates)
{
    bool ok = false;
    EXPECT_EQ(svc->DateToPeriod(QDate(kDemoYear, 8, 31), &ok), 8);
    EXPECT_TRUE(ok);
    // The day after the year's end belongs to no period: the result is 0 and ok turns false, so
    // callers can tell it from a real period number.
    EXPECT_EQ(svc->DateToPeriod(QDate(kDemoYear + 1, 1, 1), &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(svc->PeriodFirstDate(2), QDate(kDemoYear, 2, 1));
    EXPECT_EQ(svc->PeriodLastDate(2), QDate(kDemoYear, 2, 28));

    // The last argument selects the property: 0 gives the code itself, 3 the currency and 12 the
    // side the account belongs to. Selector 3 is empty for 112201 and names the dollar for 220202.
    EXPECT_EQ(AccountProperty(svc->conn(), QStringLiteral("112201"), 0), QStringLiteral("112201"));
    EXPECT_EQ(AccountProperty(svc->conn(), QStringLiteral("112201"), 12), QStringLiteral("AR"));
    EXPECT_EQ(AccountProperty(svc->conn(), QStringLiteral("112201"), 3), QString());
    EXPECT_EQ(AccountProperty(svc->conn(), QStringLiteral("220202"), 3), QStringLiteral("美元"));
    EXPECT_EQ(AccountProperty(svc->conn(), QStringLiteral("220202"), 12), QStringLiteral("AP"));
    // Selector 4 answers with the words True and False. The shorter code 1122 gives False and the
    // longer 112201, which begins with it, gives True.
    EXPECT_EQ(AccountProperty(svc->conn(), QStringLiteral("1122"), 4), QStringLiteral("False"));
    EXPECT_EQ(AccountProperty(svc->conn(), QStringLiteral("112201"), 4), QStringLiteral("True"));
    // An account that does not exist and a selector that is not known both give an empty string,
    // so the result alone does not tell the two apart.
    EXPECT_EQ(AccountProperty(svc->conn(), QStringLiteral("9999"), 0), QString());
    EXPECT_EQ(AccountProperty(svc->conn(), QStringLiteral("112201"), 55), QString());

    int decimals = -1;
    EXPECT_TRUE(svc->ExchRateDecimals(QStringLiteral("美元"), decimals));
    EXPECT_EQ(decimals, 4);
    // 0x0306 has 3 in its high byte and 6 in its low byte. Expecting 6 shows that the high byte is
    // masked off; the whole number would be 774.
    conn->exec(QStringLiteral("UPDATE foreigncurrency SET idec = ? WHERE cexch_name = ?"), {0x0306, QStringLiteral("欧元")});
    EXPECT_TRUE(svc->ExchRateDecimals(QStringLiteral("欧元"), decimals));
    EXPECT_EQ(decimals, 6);  // the low byte
    // Set back to -1 so that the check after the failing call can show that the output is left
    // alone when the method returns false.
    decimals = -1;
    EXPECT_FALSE(svc->ExchRateDecimals(QStringLiteral("人民币"), decimals));
    EXPECT_EQ(decimals, -1);
    EXPECT_EQ(svc->CurrencyNames().first(), QStringLiteral("人民币"));
    EXPECT_TRUE(svc->CurrencyNames().contains(QStringLiteral("欧元")));
    EXPECT_TRUE(svc->OperatorNames().contains(QStringLiteral("李秀英")));
    EXPECT_EQ(svc->ItemName(QStringLiteral("01"), QStringLiteral("003")), QStringLiteral("电机生产线改造"));
    EXPECT_EQ(svc->ItemName(QStringLiteral("01"), QStringLiteral("999")), QString());
    // A class containing a semicolon gives an empty name and no error. The same kind of input is
    // tried on ItemOf in the next test.
    EXPECT_EQ(svc->ItemName(QStringLiteral("0;1"), QStringLiteral("003")), QString());
}

// ItemOf accepts a code or a name and returns code and name as a pair. The class ch, in either
// case, searches the inventories, and other classes their own items.
TEST_F(PubSvcTest, AnItemIsFoundByCodeOrNameInItsClassTheInventoriesForCh)
{
    const struct {
        const char* itemClass;
        const char* typed;
        const char* code;  // nullptr: no item
        const char* name;
    } cases[] = {
        {"01", "003", "003", "电机生产线改造"},
        {"01", "电机生产线改造", "003", "电机生产线改造"},
        {"ch", "R001", "R001", "冷轧钢板"},
        {"ch", " 热轧圆钢 ", "R002", "热轧圆钢"},
        {"CH", "R001", "R001", "冷轧钢板"},
        {"ch", "003", nullptr, nullptr},   // an item of another class
        {"01", "R001", nullptr, nullptr},  // an inventory is no item of 01
        {"ch", "R001' OR '1'='1", nullptr, nullptr},
        {"c;h", "R001", nullptr, nullptr},
        {"ch", "", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.itemClass) + " " + c.typed);
        // The table holds UTF-8 literals with Chinese names, so fromUtf8 is needed; a Latin-1
        // conversion would garble them.
        const auto item = svc->ItemOf(QString::fromUtf8(c.itemClass), QString::fromUtf8(c.typed));
        if (!c.code) {
            EXPECT_FALSE(item.has_value());
            // Cases without an item are finished here, because the lines below dereference the
            // optional.
            continue;
        }
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(item->first, QString::fromUtf8(c.code));
        EXPECT_EQ(item->second, QString::fromUtf8(c.name));
        // Feeds the code found back into ItemName, so the two lookups must agree on the name.
        EXPECT_EQ(svc->ItemName(QString::fromUtf8(c.itemClass), item->first), QString::fromUtf8(c.name));
    }
}

// Values are bound and so can be anything, while table and column names become part of the SQL and
// are therefore checked. A bad name throws, and a strange value merely finds nothing.
TEST_F(PubSvcTest, RowsOfATableByBoundConditions)
{
    // The table name is written in lower case here and with a capital below; both must be
    // accepted.
    RecordSet rs = svc->GetRows(QStringLiteral("customer"), {{QStringLiteral("cCCCode"), QStringLiteral("0101")}});
    // Makes sure that the loop has rows to check, since it would pass on an empty result.
    EXPECT_GT(rs.recordCount(), 0);
    for (int i = 0; i < rs.recordCount(); ++i) EXPECT_EQ(rs.at(i, QStringLiteral("cCCCode")).toString(), QStringLiteral("0101"));
    // If the value were pasted into the SQL, the OR would match every customer. As a bound value
    // it is just a code that nobody has.
    EXPECT_EQ(svc->GetRows(QStringLiteral("Customer"), {{QStringLiteral("cCusCode"), QStringLiteral("x' OR '1'='1")}})
                  .recordCount(),
              0);
    // An empty condition list means the whole table and not an empty result.
    EXPECT_EQ(svc->GetRows(QStringLiteral("Department"), {}).recordCount(), countWhere(QStringLiteral("Department"), {}));

    struct Bad {
        const char* name;
        QString table;
        QString column;
    };
    const Bad bad[] = {
        {"table outside the list", QStringLiteral("UA_User"), QStringLiteral("cUser_Id")},
        {"table with SQL", QStringLiteral("Customer; DELETE FROM Customer"), QStringLiteral("cCusCode")},
        {"column with SQL", QStringLiteral("Customer"), QStringLiteral("cCusCode = cCusCode OR 1")},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        // UA_User is a real table, so the first case shows that being well formed is not enough:
        // the table has to be one that GetRows admits.
        EXPECT_THROW(svc->GetRows(b.table, {{b.column, QStringLiteral("1")}}), Error);
    }
    // The customers are still there, so the DELETE hidden in the table name above was not run.
    EXPECT_GE(countWhere(QStringLiteral("Customer"), {}), 30);
}

// Checks the same rights in two forms: as a condition for a query and as an answer about one code.
// The first argument of AuthCondition names the partner column and the second the department
// column; an empty one is left out.
TEST_F(PubSvcTest, DataRightsOfTheOrdinaryUser)
{
    const QString cond = svc->AuthCondition(QStringLiteral("iid"), QString());
    // An empty condition means unrestricted, so for this user it would be a wrong answer, and
    // countWhere would then count every customer.
    ASSERT_FALSE(cond.isEmpty());
    EXPECT_EQ(countWhere(QStringLiteral("Customer"), cond), demo::kUserCustomers);
    // Rights are answered as -1 for allowed and 0 for refused, so the result should be compared
    // with these values and not tested as greater than zero.
    EXPECT_EQ(svc->PartnerRight(QStringLiteral("C001"), QStringLiteral("W")), -1);
    EXPECT_EQ(svc->PartnerRight(QStringLiteral("C010")), -1);
    EXPECT_EQ(svc->PartnerRight(QStringLiteral("C011")), 0);
    // A code that does not exist is answered like one without the right.
    EXPECT_EQ(svc->PartnerRight(QStringLiteral("C999")), 0);

    // Departments: 03 and 0301 read and write, 0302 read only; a row
    // without a department passes on the partner right alone.
    const QString dept = svc->AuthCondition(QString(), QStringLiteral("d.cDepCode"));
    // The three are 03, 0301 and 0302. Read only is enough here, since this condition is the one
    // for reading.
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT count(*) FROM Department d WHERE ") + dept).toInt(), 3);
    EXPECT_EQ(svc->DeptRight(QStringLiteral("0302"), QStringLiteral("R")), -1);
    // The same department is allowed for R one line above. Asking for W separates reading from
    // writing.
    EXPECT_EQ(svc->DeptRight(QStringLiteral("0302"), QStringLiteral("W")), 0);
    EXPECT_EQ(svc->DeptRight(QStringLiteral("02")), 0);
    // The condition is applied to another table with its own alias and must keep just the persons
    // of the three departments.
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT count(*) FROM Person p WHERE ") +
                           svc->AuthCondition(QString(), QStringLiteral("p.cDepCode")))
                  .toInt(),
              conn->scalar(QStringLiteral("SELECT count(*) FROM Person WHERE cDepCode IN ('03', '0301', '0302')")).toInt());
    // The column becomes part of the SQL text, so anything but a plain name has to throw. This one
    // would close the bracket and add a condition that is true for every row.
    EXPECT_THROW(svc->AuthCondition(QStringLiteral("iid) OR (1=1"), QString()), Error);

    // The write form: exactly the customers the user may write.
    const QString write = svc->WriteAuthCondition(QStringLiteral("Customer"), QStringLiteral("iid"));
    ASSERT_FALSE(write.isEmpty());
    int writable = 0;
    // Asks for the write right customer by customer and counts the hits. The condition must select
    // the same number, so the two ways of deciding cannot drift apart unnoticed.
    for (RecordSet rs = conn->query(QStringLiteral("SELECT cCusCode FROM Customer")); !rs.eof(); rs.moveNext())
        if (svc->PartnerRight(rs.field(0).toString(), QStringLiteral("W")) == -1) ++writable;
    EXPECT_EQ(countWhere(QStringLiteral("Customer"), write), writable);
    // Two zero counts would also be equal, so at least one writable customer is required.
    EXPECT_GT(writable, 0);
    EXPECT_THROW(svc->WriteAuthCondition(QStringLiteral("Customer"), QStringLiteral("iid) OR (1=1")), Error);

    // Switched off by the main window's hand-over: no condition, every code allowed.
    login->SetDataRightSwitches(QStringLiteral("customer=False,department=False"));
    EXPECT_EQ(svc->AuthCondition(QStringLiteral("iid"), QStringLiteral("cDepCode")), QString());
    EXPECT_EQ(svc->WriteAuthCondition(QStringLiteral("Customer"), QStringLiteral("iid")), QString());
    EXPECT_EQ(svc->PartnerRight(QStringLiteral("C011")), -1);

    // The supervisor is never limited.
    start(demo::kSupervisor);
    // For a supervisor the condition is empty and no lookup is needed, so callers must be ready to
    // build their query without a WHERE part.
    EXPECT_EQ(svc->AuthCondition(QStringLiteral("iid"), QStringLiteral("cDepCode")), QString());
    EXPECT_EQ(svc->PartnerRight(QStringLiteral("C030")), -1);
}

// Checks the rights granted to the ordinary user, the stored form of both passwords and the
// refusals of BuildDemoSystem.
TEST_F(PubSvcTest, DemoUsersHaveTheirRightsAndPasswordsAreHashed)
{
    EXPECT_FALSE(login->IsSupervisor());
    EXPECT_TRUE(login->HasRight(QStringLiteral("AR1020101")));
    EXPECT_TRUE(login->HasRight(QStringLiteral("AR1040201")));
    EXPECT_FALSE(login->HasRight(QStringLiteral("AR1050301")));  // no closing
    EXPECT_FALSE(login->HasRight(QStringLiteral("AR10107")));    // no options
    // Refused although it only tests the claim, so the refusal comes from the missing right and
    // not from a claim held by someone else.
    EXPECT_FALSE(login->FunctionClaim(QStringLiteral("AR0509"), kClaimTest));
    RecordSet users = env.sys->query(QStringLiteral("SELECT cUser_Id, cPassHash, bSupervisor FROM UA_User ORDER BY cUser_Id"));
    // Fixes the number of users, so a further account added to the demo has to be accounted for
    // here.
    ASSERT_EQ(users.recordCount(), 2);
    for (; !users.eof(); users.moveNext()) {
        EXPECT_TRUE(users[QStringLiteral("cPassHash")].toString().startsWith(QStringLiteral("$argon2id$")));
        EXPECT_FALSE(users[QStringLiteral("cPassHash")].toString().contains(kPassword));
    }
    // The demo exists once per year.
    EXPECT_THROW(demo::BuildDemoSystem(*env.sys, env.system.url(), kDemoYear, kPassword, kPassword, env.account.url()), Error);
    // The year is free this time, so the empty password is what has to be refused.
    EXPECT_THROW(demo::BuildDemoSystem(*env.sys, env.system.url(), kDemoYear + 1, QString(), kPassword), Error);
}

}  // namespace

namespace {

// Location over the demo: the lowest number wins, and a document the user
// may not read is never the answer.
TEST_F(PubSvcTest, LocationFindsTheLowestNumberTheUserMayRead)
{
    // One document to insert: its number, its partner and its department, where an empty
    // department means none.
    struct Doc {
        const char* number;
        const char* partner;
        const char* dept;
    };
    // C011 lies outside the ordinary user's customers, department 02
    // outside his departments.
    for (const Doc& d : {Doc{"0001", "C011", ""}, Doc{"0002", "C001", "02"}, Doc{"0003", "C001", "0301"},
                         Doc{"0004", "C002", ""}}) {
        // cLink is R0 followed by the number, so document 0003 becomes R00003. That is the form
        // LocateVouch answers in below.
        conn->insertRow(QStringLiteral("Ap_Vouch"),
                        {{QStringLiteral("cLink"), QStringLiteral("R0") + QLatin1String(d.number)},
                         {QStringLiteral("cFlag"), "AR"},
                         {QStringLiteral("cVouchType"), "R0"},
                         {QStringLiteral("cVouchID"), d.number},
                         {QStringLiteral("cDwCode"), d.partner},
                         {QStringLiteral("cDeptCode"), d.dept},
                         {QStringLiteral("bd_c"), 1}});
    }
    ListCondition c;
    // With bplus True the search finds these documents, whose bd_c is 1. The red condition below
    // differs only in asking for False and must find none.
    c.addValue(QStringLiteral("cVouchType"), QStringLiteral("R0")).addValue(QStringLiteral("bplus"), QStringLiteral("True"));
    // 0001 fails on its partner and 0002 on its department, so 0003 is the first the user may
    // read. 0004 is readable too but has a higher number.
    EXPECT_EQ(svc->LocateVouch(c), QStringLiteral("R00003"));

    ListCondition refused;
    // A range from C011 to C011 asks for exactly the partner this user may not read. The answer is
    // empty and gives no hint that a document exists.
    refused.addValue(QStringLiteral("cVouchType"), QStringLiteral("R0")).addRange(QStringLiteral("cDwCode"), "C011", "C011");
    EXPECT_EQ(svc->LocateVouch(refused), QString());

    ListCondition red;
    red.addValue(QStringLiteral("cVouchType"), QStringLiteral("R0")).addValue(QStringLiteral("bplus"), QStringLiteral("False"));
    EXPECT_EQ(svc->LocateVouch(red), QString());

    start(demo::kSupervisor);
    // The same conditions now give 0001, which shows that the rights and not the search made the
    // difference above.
    EXPECT_EQ(svc->LocateVouch(c), QStringLiteral("R00001"));
    EXPECT_EQ(svc->LocateVouch(refused), QStringLiteral("R00001"));
    // The payables side searches its own documents only.
    start(demo::kSupervisor, QStringLiteral("AP"));
    // The documents inserted above carry the flag AR, so even a supervisor finds nothing from the
    // payables side.
    EXPECT_EQ(svc->LocateVouch(c), QString());
}

}  // namespace

namespace {

// A note number is used by another bill of the side under the same
// settlement style, found by the style's name; the bill shown is not its
// own duplicate.
TEST_F(PubSvcTest, NoteNumberUsedByAnotherBillOfTheSameStyle)
{
    // Inserts a bill and reads its iID back by side and number, so the pair must be unique within
    // this test. It captures this and not the connection, because start replaces conn.
    const auto bill = [this](const char* flag, const char* number, const char* style, const QString& note) {
        conn->insertRow(QStringLiteral("Ap_CloseBill"), {{QStringLiteral("cFlag"), flag},
                                                         {QStringLiteral("cVouchType"), "48"},
                                                         {QStringLiteral("cVouchID"), number},
                                                         {QStringLiteral("cSSCode"), style},
                                                         {QStringLiteral("cNoteNo"), note}});
        return conn->scalar(QStringLiteral("SELECT iID FROM Ap_CloseBill WHERE cFlag = ? AND cVouchID = ?"), {flag, number})
            .toLongLong();
    };
    // Apostrophe and angle brackets are characters that break a lookup pasted together as SQL or
    // markup. The note must still be matched literally.
    const QString quoted = QStringLiteral("O'Neil<7>");
    // Style code 202 belongs to the transfer cheque and 201 to the cash cheque, as the cases below
    // rely on. The bills are stored by code, while NoteNoUsed is asked by name.
    const qint64 first = bill("AR", "N0001", "202", QStringLiteral("ZP-1"));
    const qint64 quotedBill = bill("AR", "N0002", "201", quoted);
    bill("AP", "N0003", "202", QStringLiteral("ZP-9"));
    // A lookup without a result would convert to 0, and the cases for the bill's own number would
    // then exclude nothing.
    ASSERT_GT(first, 0);

    // The member own is the iID of the bill on screen as text; it is empty when there is no bill
    // to leave out.
    struct Case {
        const char* name;
        QString style;
        QString note;
        QString own;
        bool used;
    };
    const QString transfer = QStringLiteral("转账支票");
    const QString cash = QStringLiteral("现金支票");
    // ZP-1 is used by the first bill, so it counts as used unless that bill is the one asking. The
    // second case passes an id that no bill here has and adds blanks around the note, so it also
    // proves the trimming. Without a note or without a style the answer is false.
    const std::vector<Case> cases{
        {"another bill holds it", transfer, QStringLiteral("ZP-1"), QString(), true},
        {"spaces around the number", transfer, QStringLiteral(" ZP-1 "), QStringLiteral("999999"), true},
        {"the bill's own number", transfer, QStringLiteral("ZP-1"), QString::number(first), false},
        {"another style", cash, QStringLiteral("ZP-1"), QString(), false},
        {"the style's code is not its name", QStringLiteral("202"), QStringLiteral("ZP-1"), QString(), false},
        {"an apostrophe and brackets", cash, quoted, QString(), true},
        {"the same, its own bill", cash, quoted, QString::number(quotedBill), false},
        {"the other side's bill", transfer, QStringLiteral("ZP-9"), QString(), false},
        {"no number", transfer, QString(), QString(), false},
        {"no style", QString(), QStringLiteral("ZP-1"), QString(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(svc->NoteNoUsed(c.style, c.note, c.own), c.used) << c.name;

    // A second bill with the number makes it used for the first one too.
    bill("AR", "N0004", "202", QStringLiteral("ZP-1"));
    // Leaving out the own bill must not end the search: N0004 holds the same number under the same
    // style, so the first bill now has a duplicate.
    EXPECT_TRUE(svc->NoteNoUsed(transfer, QStringLiteral("ZP-1"), QString::number(first)));

    start(demo::kSupervisor, QStringLiteral("AP"));
    // ZP-9 was reported as free from the receivables side. The payables login sees its own bill,
    // and ZP-1 is free in turn.
    EXPECT_TRUE(svc->NoteNoUsed(transfer, QStringLiteral("ZP-9")));
    EXPECT_FALSE(svc->NoteNoUsed(transfer, QStringLiteral("ZP-1")));
}

}  // namespace

namespace {

// The partner accounts: the side's control row of the item CtlKMRefer
// chooses, kept in the currency asked, else the side's basic account of
// that currency; the default account is basic row 50.
TEST_F(PubSvcTest, PartnerAccountsFollowTheControlRowsThenTheBasicAccounts)
{
    start(demo::kSupervisor, QStringLiteral("AR"));
    // Changes rows by cNum and inserts none, so the rows named below must already be in
    // Ap_InputCode. Each row holds an account and its currency for both sides.
    const auto basic = [this](const char* cNum, const char* ar, const char* arName, const char* ap, const char* apName) {
        conn->exec(QStringLiteral("UPDATE Ap_InputCode SET cArCode = ?, cArCodeName = ?, cApCode = ?, cApCodeName = ? "
                                  "WHERE cNum = ?"),
                   {ar, arName, ap, apName, cNum});
    };
    // As the cases use them, rows 31, 32 and 34 give the partner account in local currency,
    // dollars and euros, and rows 41 and 43 the advance account in local currency and dollars.
    basic("31", "112201", "人民币", "220201", "人民币");
    basic("32", "112202", "美元", "220202", "美元");
    basic("34", "112203", "欧元", "", "");
    basic("41", "2203", "人民币", "1123", "人民币");
    basic("43", "220302", "美元", "", "");
    basic("50", "660303", "人民币", "660301", "人民币");
    // Inserts a control row. The itag says what cKeyCode means: 1 a partner class, 2 a partner and
    // 3 a district. Each row has an account and an advance account with a currency of its own for
    // each.
    const auto control = [this](int itag, const char* key, const char* side, const QVariant& account, const char* currency,
                                const QVariant& advance, const char* advanceCurrency) {
        conn->insertRow(QStringLiteral("Ap_CtrlCode"), {{QStringLiteral("itag"), itag},
                                                        {QStringLiteral("cKeyCode"), key},
                                                        {QStringLiteral("cFlag"), side},
                                                        {QStringLiteral("cCtrlCode"), account},
                                                        {QStringLiteral("cCtrlCode_f"), currency},
                                                        {QStringLiteral("cPreCode"), advance},
                                                        {QStringLiteral("cprecode_f"), advanceCurrency}});
    };
    // C001 and V001: class 0101, district 0101; C999 has neither.
    control(1, "0101", "AR", "112211", "人民币", "220311", "人民币");
    // Kept in dollars and without an advance account, so by partner the local currency and every
    // advance must fall back to the basic accounts.
    control(2, "C001", "AR", "112212", "美元", QVariant(), "人民币");
    control(3, "0101", "AR", "112213", "人民币", "220313", "人民币");
    control(1, "0101", "AP", "220211", "人民币", "112311", "人民币");
    control(3, "0101", "AP", "220213", "人民币", QVariant(), "人民币");
    // Has neither class nor district, so there is no key under which a control row could be found.
    conn->insertRow(QStringLiteral("Customer"), {{QStringLiteral("cCusCode"), "C999"}, {QStringLiteral("cCusName"), "无类客户"}});
    // Sets the option for one side. The loop calls it without starting the service again, so the
    // service has to read the option anew for each question.
    const auto mode = [this](const char* side, const char* value) {
        conn->exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = ? AND cName = 'CtlKMRefer'"),
                   {value, side});
    };

    struct Case {
        const char* name;
        const char* arMode;
        const char* apMode;
        bool advance;
        const char* partner;
        const char* currency;
        const char* side;  // asked for; "" the login's
        const char* expected;
    };
    // By class, C001 in local currency finds the control row with 112211. In dollars that row does
    // not fit, and basic row 32 gives 112202. By partner it is the other way round: the dollar row
    // fits with 112212, and local currency falls back to 112201. A currency found in neither place
    // gives an empty account. Asked for payables, C001 gets the basic account, since it is not a
    // vendor.
    const Case cases[] = {
        {"by class", "1", "1", false, "C001", "人民币", "", "112211"},
        {"no currency is the local one", "1", "1", false, "C001", "", "", "112211"},
        {"advance by class", "1", "1", true, "C001", "人民币", "", "220311"},
        {"a currency without a control row: row 32", "1", "1", false, "C001", "美元", "", "112202"},
        {"the third foreign row", "1", "1", false, "C001", "欧元", "", "112203"},
        {"advance in dollars: the foreign advance row", "1", "1", true, "C001", "美元", "", "220302"},
        {"a currency of no row at all", "1", "1", false, "C001", "日元", "", ""},
        {"a partner of no class", "1", "1", false, "C999", "人民币", "", "112201"},
        {"an unknown partner", "1", "1", true, "X000", "人民币", "", "2203"},
        {"by partner, kept in dollars", "2", "1", false, "C001", "美元", "", "112212"},
        {"by partner, local: the basic row", "2", "1", false, "C001", "人民币", "", "112201"},
        {"by partner, no advance account", "2", "1", true, "C001", "人民币", "", "2203"},
        {"by district", "3", "1", false, "C001", "人民币", "", "112213"},
        {"by district, advance", "3", "1", true, "C001", "", "", "220313"},
        {"the option not set", "0", "1", false, "C001", "人民币", "", "112201"},
        {"payables asked from receivables", "1", "1", false, "V001", "人民币", "AP", "220211"},
        {"payables by district, no advance", "1", "3", true, "V001", "人民币", "AP", "1123"},
        {"payables' foreign row", "1", "3", false, "V001", "美元", "AP", "220202"},
        {"a customer as a payables partner", "1", "1", false, "C001", "人民币", "AP", "220201"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mode("AR", c.arMode);
        mode("AP", c.apMode);
        // An empty side means the side of the login, so the payables cases have to name AP.
        const QString side = QLatin1String(c.side);
        const QString got = c.advance ? svc->AdvanceAccount(QLatin1String(c.partner), QString::fromUtf8(c.currency), side)
                                      : svc->UnitAccount(QLatin1String(c.partner), QString::fromUtf8(c.currency), side);
        // Compared as standard strings, because the expected value is a plain C string and a
        // failure then prints both readably.
        EXPECT_EQ(got.toStdString(), c.expected);
    }
    EXPECT_EQ(svc->DefaultAccount(), QStringLiteral("660303"));

    // From the payables side: its own rows, and the receivables' when asked.
    mode("AR", "1");
    mode("AP", "1");
    // The options are set back to class before the switch, because the last case of the loop left
    // payables on district.
    start(demo::kSupervisor, QStringLiteral("AP"));
    EXPECT_EQ(svc->UnitAccount(QStringLiteral("V001"), QStringLiteral("人民币")), QStringLiteral("220211"));
    EXPECT_EQ(svc->UnitAccount(QStringLiteral("C001"), QStringLiteral("人民币"), QStringLiteral("AR")), QStringLiteral("112211"));
    // The class row has an advance account in local currency only, so the dollar advance comes
    // from receivables row 43 even when asked from payables.
    EXPECT_EQ(svc->AdvanceAccount(QStringLiteral("C001"), QStringLiteral("美元"), QStringLiteral("AR")), QStringLiteral("220302"));
    EXPECT_EQ(svc->DefaultAccount(), QStringLiteral("660301"));

    // Empty tables: nothing, and no error.
    conn->exec(QStringLiteral("DELETE FROM Ap_CtrlCode"));
    // The rows stay but their values become NULL, which has to read as no account. Deleting the
    // rows below tests the other kind of emptiness.
    conn->exec(QStringLiteral("UPDATE Ap_InputCode SET cArCode = NULL, cApCode = NULL, cArCodeName = NULL, cApCodeName = NULL"));
    EXPECT_EQ(svc->UnitAccount(QStringLiteral("V001"), QStringLiteral("人民币")), QString());
    EXPECT_EQ(svc->AdvanceAccount(QStringLiteral("V001"), QStringLiteral("美元")), QString());
    EXPECT_EQ(svc->DefaultAccount(), QString());
    conn->exec(QStringLiteral("DELETE FROM Ap_InputCode"));
    EXPECT_EQ(svc->UnitAccount(QStringLiteral("C001"), QStringLiteral("人民币"), QStringLiteral("AR")), QString());
}

}  // namespace

namespace {

// The rights on general-ledger lines, which name partners and departments
// by code: the ordinary user's lists, a user left without any, and the
// supervisor.
TEST_F(PubSvcTest, RightsOnGeneralLedgerLines)
{
    // A null pointer is stored as NULL and an empty text as an empty string. Both occur in the
    // table, and both must count as naming nobody.
    struct Line {
        const char* customer;  // null: none
        const char* dept;      // null: none
    };
    // C001-C010 and departments 03, 0301, 0302 are the user's.
    const Line lines[] = {{"C001", "0301"}, {"C010", nullptr}, {"C011", "0301"}, {"C002", "02"},
                          {nullptr, "03"},  {nullptr, "04"},   {"", ""}};
    // A temporary table belongs to the connection that made it. It can be queried here because
    // conn is the connection the tests share with the login.
    conn->exec(QStringLiteral("CREATE TEMP TABLE gl_lines (ccus_id TEXT, cdept_id TEXT)"));
    for (const Line& l : lines)
        conn->exec(QStringLiteral("INSERT INTO gl_lines (ccus_id, cdept_id) VALUES (?, ?)"),
                   {l.customer ? SqlValue(QString::fromLatin1(l.customer)) : SqlValue(kNull),
                    l.dept ? SqlValue(QString::fromLatin1(l.dept)) : SqlValue(kNull)});
    // Returns the remaining lines as customer/department with a dash for NULL, so -/03 has no
    // customer and / has two empty texts. Sorting makes the comparison independent of the row
    // order.
    const auto kept = [&](const QString& condition) {
        // The alias g lets the same query serve conditions with the column written as g.ccus_id
        // and as plain ccus_id.
        QString sql = QStringLiteral("SELECT COALESCE(ccus_id, '-') || '/' || COALESCE(cdept_id, '-') FROM gl_lines g");
        if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
        QStringList out;
        for (RecordSet rs = conn->query(sql); !rs.eof(); rs.moveNext()) out << rs.field(0).toString();
        out.sort();
        return out;
    };

    struct Case {
        const char* name;
        QString partner, dept;
        QStringList rows;
    };
    // With both columns given, C011/0301 fails on the partner, C002/02 and -/04 on the department.
    // By partner alone, C002/02 and -/04 come back; by department alone, C011/0301 does. Lines
    // that leave the tested field empty or NULL pass in each case.
    const Case cases[] = {
        {"partner and department", QStringLiteral("g.ccus_id"), QStringLiteral("cDept_id"),
         {QStringLiteral("-/03"), QStringLiteral("/"), QStringLiteral("C001/0301"), QStringLiteral("C010/-")}},
        {"partner alone", QStringLiteral("ccus_id"), QString(),
         {QStringLiteral("-/03"), QStringLiteral("-/04"), QStringLiteral("/"), QStringLiteral("C001/0301"),
          QStringLiteral("C002/02"), QStringLiteral("C010/-")}},
        {"department alone", QString(), QStringLiteral("cdept_id"),
         {QStringLiteral("-/03"), QStringLiteral("/"), QStringLiteral("C001/0301"), QStringLiteral("C010/-"),
          QStringLiteral("C011/0301")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kept(svc->GlAuthCondition(c.partner, c.dept)), c.rows);
    }
    // A clean column name is not enough: cDwCode is used for partners elsewhere, but it is not
    // among the names accepted for ledger lines.
    EXPECT_THROW(svc->GlAuthCondition(QStringLiteral("cDwCode"), QString()), Error);
    EXPECT_THROW(svc->GlAuthCondition(QStringLiteral("ccus_id"), QStringLiteral("cdept_id OR 1=1")), Error);
    // Vendor rights are off for the demo user.
    EXPECT_EQ(svc->GlAuthCondition(QStringLiteral("csup_id"), QString()), QString());

    // Rights on, none granted: only lines naming neither.
    conn->exec(QStringLiteral("DELETE FROM arap_SessRight"));
    // Having no rights left must not turn into an empty condition, which would show everything.
    // Only the line with two empty texts remains, as it names neither a partner nor a department.
    EXPECT_EQ(kept(svc->GlAuthCondition(QStringLiteral("ccus_id"), QStringLiteral("cdept_id"))),
              (QStringList{QStringLiteral("/")}));

    start(demo::kSupervisor);
    // Only the text is compared, so the temporary table made on the former connection is no longer
    // needed after start.
    EXPECT_EQ(svc->GlAuthCondition(QStringLiteral("ccus_id"), QStringLiteral("cdept_id")), QString());
}

}  // namespace
