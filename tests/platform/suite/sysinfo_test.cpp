// The system information and the general ledger's public object of a login
// on the demo company, and saving the module options.
#include "platform/db/Db.h"
#include "platform/gl/ZzPub.h"
#include "platform/suite/AccountYear.h"
#include "platform/suite/DbHelper.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "support/LoginEnv.h"

#include <QDomDocument>
#include <gtest/gtest.h>

using namespace arap;

namespace {

// Checks a login's system information against a demo account set that the fixture builds for one
// fiscal year. The fixture logs a user in on the receivables side and initialises one information
// object from that login, and the tests compare its getters with the seeded data. Several tests
// change the account database behind that object, and the change shows only after a refresh.
// Saving options goes the other way: it updates the object at once and also the stored rows. The
// last two tests cover the ledger's period calendar, and an information object with no login at
// all.
constexpr int kYear = 2025;

class SysInfoTest : public ::testing::Test {
protected:
    // The user has to exist before the login, and the login before Init. Both results are asserted
    // fatally because Init dereferences the login pointer; when SetUp fails this way, googletest
    // skips the test body.
    void SetUp() override
    {
        env.addUser(QStringLiteral("lixy"), QStringLiteral("李秀英"), {}, true);
        login = env.login(QStringLiteral("lixy"), QStringLiteral("AR"), QDate(kYear, 5, 12));
        ASSERT_TRUE(login) << env.lastError().toStdString();
        ASSERT_TRUE(info.Init(*login)) << info.LastError().toStdString();
    }

    // Builds the document SaveOptions takes: a root element with one option element per pair,
    // holding name and value as attributes. The pairs keep their order, so a case can put a good
    // option ahead of a bad one. Going through the DOM escapes special characters, so odd values
    // still give well-formed XML.
    QString optionsXml(const QList<std::pair<QString, QString>>& options)
    {
        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("root"));
        doc.appendChild(root);
        for (const auto& [name, value] : options) {
            QDomElement e = doc.createElement(QStringLiteral("option"));
            e.setAttribute(QStringLiteral("name"), name);
            e.setAttribute(QStringLiteral("value"), value);
            root.appendChild(e);
        }
        return doc.toString();
    }

    // Declared first so that it is destroyed last: the login and the information object are gone
    // before the environment they came from.
    test::LoginEnv env{kYear, true};
    std::shared_ptr<Login> login;
    SysInfo info;
};

TEST_F(SysInfoTest, ValuesOfALoginOnTheDemoCompany)
{
    EXPECT_EQ(info.SysID(), QStringLiteral("AR"));
    EXPECT_EQ(info.AccId(), QStringLiteral("001"));
    EXPECT_EQ(info.AccName(), QStringLiteral("测试账套"));
    EXPECT_EQ(info.CompanyName(), QStringLiteral("上海恒远机电有限公司"));
    EXPECT_EQ(info.Year(), kYear);
    EXPECT_EQ(info.LocalCurrency(), QStringLiteral("人民币"));
    EXPECT_EQ(info.OperatorId(), QStringLiteral("lixy"));
    EXPECT_EQ(info.OperatorName(), QStringLiteral("李秀英"));
    EXPECT_EQ(info.LoginDate(), QDate(kYear, 5, 12));
    EXPECT_EQ(info.LoginPeriod(), 5);
    EXPECT_EQ(info.ConnectString(), login->AccountConnectString());

    // Receivables, payables and the general ledger start on 1 January;
    // sales and purchasing are not in use.
    EXPECT_EQ(info.StartDate(), QDate(kYear, 1, 1));
    EXPECT_EQ(info.EnableDate(), QDate(kYear, 1, 1));
    EXPECT_EQ(info.StartDate(QStringLiteral("AP")), QDate(kYear, 1, 1));
    EXPECT_EQ(info.StartDate(QStringLiteral("GL")), QDate(kYear, 1, 1));
    EXPECT_FALSE(info.StartDate(QStringLiteral("SA")).isValid());
    EXPECT_FALSE(info.StartDate(QStringLiteral("PU")).isValid());
    EXPECT_EQ(info.FirstPeriod(), 1);
    // With no month closed the value is 0, one below the first period 1.
    EXPECT_LT(info.LastClosedPeriod(), info.FirstPeriod());  // nothing closed
    EXPECT_EQ(info.LastClosedPeriod(QStringLiteral("GL")), 0);

    // Options: the demo switches customer and department rights on.
    EXPECT_TRUE(info.CustAuthCtrl());
    EXPECT_TRUE(info.DeptAuthCtrl());
    // Follows the right of the login's own side: customers for AR here, vendors for AP.
    EXPECT_TRUE(info.PartnerAuthCtrl());
    EXPECT_EQ(info.ApHXStyle(), 2);
    EXPECT_EQ(info.BadAccStyle(), 1);
    EXPECT_FALSE(info.SysAppStyle());
    EXPECT_EQ(info.RemoteID(), QString());
    EXPECT_EQ(info.option(QStringLiteral("ExpenseType")), QStringLiteral("R0"));
    EXPECT_EQ(info.QuantityDecimals(), 2);
    EXPECT_EQ(info.PriceDecimals(), 2);
    EXPECT_EQ(info.TaxRateDecimals(), 2);
    EXPECT_EQ(info.Calendar().periodCount(), 12);
}

TEST_F(SysInfoTest, ClosingAMonthShowsAfterRefresh)
{
    QVariant month(3);
    // Despite its name this call changes state: with 202 and month 3, the last closed period
    // becomes 3 once the information is read again.
    ASSERT_TRUE(login->GetAccInfo(202, month));
    // Still 0 because the object answers from the values it loaded at Init.
    EXPECT_EQ(info.LastClosedPeriod(), 0);
    ASSERT_TRUE(info.Refresh());
    EXPECT_EQ(info.LastClosedPeriod(), 3);
    // Closing is kept per side, so closing a receivables month leaves payables at 0.
    EXPECT_EQ(info.LastClosedPeriod(QStringLiteral("AP")), 0);

    // Other systems close through their month flags.
    auto acc = env.account();
    // Flags periods 1 and 2, so the ledger's last closed period must come out as 2.
    acc->exec(QStringLiteral("UPDATE GL_mend SET bFlag_GL = 1 WHERE iPeriod <= 2"));
    ASSERT_TRUE(info.Refresh());
    EXPECT_EQ(info.LastClosedPeriod(QStringLiteral("GL")), 2);
}

TEST_F(SysInfoTest, FirstPeriodFollowsTheStartDate)
{
    auto acc = env.account();
    struct Case {
        const char* name;
        QDate start;
        int firstPeriod;
    };
    // Only a start date inside the login year moves the first period: 10 April 2025 gives 4. A
    // start on 1 July 2023 gives 1, not 7, because the whole of 2025 lies after it. No start date
    // gives 1 too.
    const Case cases[] = {
        {"mid-year", QDate(kYear, 4, 10), 4},
        {"an earlier year", QDate(kYear - 2, 7, 1), 1},
        {"not in use", QDate(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The date is stored as text, so an invalid one is written as a null string instead of
        // going through dateText. Refresh must still succeed with it.
        acc->exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = 'AR' AND cName = 'dARStartDate'"),
                  {c.start.isValid() ? dateText(c.start) : QString()});
        ASSERT_TRUE(info.Refresh());
        EXPECT_EQ(info.StartDate(), c.start);
        EXPECT_EQ(info.FirstPeriod(), c.firstPeriod);
    }
}

TEST_F(SysInfoTest, SavesTheOptionsDocumentWholeOrNotAtAll)
{
    const QString before = info.option(QStringLiteral("ApHXStyle"));
    struct Case {
        const char* name;
        QList<std::pair<QString, QString>> options;
        bool saved;
    };
    // The first three cases put a valid ApHXStyle of 3 ahead of the bad option. If options were
    // applied one by one, the value would already have moved from 2 to 3 when the refusal came.
    const Case refused[] = {
        {"unknown option", {{QStringLiteral("ApHXStyle"), QStringLiteral("3")}, {QStringLiteral("Nonsense"), QStringLiteral("1")}}, false},
        {"other side's name", {{QStringLiteral("ApHXStyle"), QStringLiteral("3")}, {QStringLiteral("VendAuthCtrl"), QStringLiteral("True")}}, false},
        {"number expected", {{QStringLiteral("ApHXStyle"), QStringLiteral("3")}, {QStringLiteral("AlertDays"), QStringLiteral("x'; DROP")}}, false},
        {"flag expected", {{QStringLiteral("HXNeedZd"), QStringLiteral("maybe")}}, false},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(info.SaveOptions(optionsXml(c.options), *login));
        EXPECT_FALSE(info.LastError().isEmpty());
        EXPECT_EQ(info.option(QStringLiteral("ApHXStyle")), before);
    }
    // XML that breaks off inside a tag is refused as well.
    EXPECT_FALSE(info.SaveOptions(QStringLiteral("<root><option"), *login));

    // Flags are accepted as "False" and as "true", so their case does not matter. RemoteID is text
    // and must keep its leading zero.
    ASSERT_TRUE(info.SaveOptions(optionsXml({{QStringLiteral("ApHXStyle"), QStringLiteral("3")},
                                             {QStringLiteral("RemoteID"), QStringLiteral("07")},
                                             {QStringLiteral("CustAuthCtrl"), QStringLiteral("False")},
                                             {QStringLiteral("bChangTaxRate"), QStringLiteral("true")}}),
                                 *login))
        << info.LastError().toStdString();
    // The saving object shows the new values without a Refresh.
    EXPECT_EQ(info.ApHXStyle(), 3);
    EXPECT_EQ(info.RemoteID(), QStringLiteral("07"));
    EXPECT_FALSE(info.CustAuthCtrl());
    EXPECT_TRUE(info.bChangTaxRate());
    // Stored for the side, read back by a new SysInfo.
    SysInfo fresh;
    ASSERT_TRUE(fresh.Init(*login));
    EXPECT_EQ(fresh.ApHXStyle(), 3);
    EXPECT_EQ(fresh.RemoteID(), QStringLiteral("07"));
    auto acc = env.account();
    // Both sides have an option of this name, told apart by cSysID. Saving for AR must leave the
    // AP row at 2.
    EXPECT_EQ(acc->scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AP' AND cName = 'ApHXStyle'")).toString(),
              QStringLiteral("2"));

    // Another login (another side) may not save this one's options.
    auto ap = env.login(QStringLiteral("lixy"), QStringLiteral("AP"));
    // The document itself is valid, so the refusal has to come from the login.
    EXPECT_FALSE(info.SaveOptions(optionsXml({{QStringLiteral("ApHXStyle"), QStringLiteral("2")}}), *ap));
}

TEST_F(SysInfoTest, PayablesSideReadsItsOwnOptions)
{
    auto ap = env.login(QStringLiteral("lixy"), QStringLiteral("AP"), QDate(kYear, 11, 30));
    ASSERT_TRUE(ap);
    SysInfo apInfo;
    ASSERT_TRUE(apInfo.Init(*ap));
    EXPECT_EQ(apInfo.SysID(), QStringLiteral("AP"));
    EXPECT_EQ(apInfo.LoginPeriod(), 11);
    EXPECT_FALSE(apInfo.PartnerAuthCtrl());  // the demo switches rights on for receivables only
    // The same option reads R0 on the receivables side.
    EXPECT_EQ(apInfo.option(QStringLiteral("ExpenseType")), QString());
    // The counts and the zero-based position 17 pin the list of names and its order; adding,
    // removing or moving an option means updating these lines.
    EXPECT_EQ(SysInfo::OptionNames(QStringLiteral("AP")).size(), 29);
    EXPECT_EQ(SysInfo::OptionNames(QStringLiteral("AR")).size(), 30);
    EXPECT_EQ(SysInfo::OptionNames(QStringLiteral("AP")).at(17), QStringLiteral("VendAuthCtrl"));
}

TEST_F(SysInfoTest, GeneralLedgerObjectAnswersPeriodsOfTheCalendar)
{
    DbHelper helper;
    // The helper needs the login's account database before InitPubs2 is called.
    helper.Attach(login->accountDb());
    ZzPub zz;
    ASSERT_TRUE(zz.InitPubs2(QStringLiteral("AR"), login->DbObject(), helper, env.accId, kYear, login->UserName(),
                             login->LoginDate(), QString()));
    for (int p = 1; p <= 12; ++p) {
        SCOPED_TRACE(p);
        // AccDate counts periods from 0 while DateToPeriod answers from 1, hence p - 1. The second
        // argument picks the first day (0) or the last day (1).
        const QDate first = zz.AccountYMD().AccDate(p - 1, 0);
        const QDate last = zz.AccountYMD().AccDate(p - 1, 1);
        EXPECT_EQ(first, QDate(kYear, p, 1));
        // Stepping to the next month and back one day gives the month's true length: for p = 2, 1
        // March less a day is 28 February 2025.
        EXPECT_EQ(last, QDate(kYear, p, 1).addMonths(1).addDays(-1));
        EXPECT_EQ(zz.DateToPeriod(first), p);
        EXPECT_EQ(zz.DateToPeriod(last), p);
    }
    // Days just outside the year give 0, which is no period number.
    EXPECT_EQ(zz.DateToPeriod(QDate(kYear - 1, 12, 31)), 0);
    EXPECT_EQ(zz.DateToPeriod(QDate(kYear + 1, 1, 1)), 0);
    // Index 11 is December, so 12 is one past the end and yields an invalid date.
    EXPECT_FALSE(zz.AccountYMD().AccDate(12, 0).isValid());

    // Never attached to a database, unlike the helper above. InitPubs2 must return false even
    // though zz was initialised before.
    DbHelper closed;
    EXPECT_FALSE(zz.InitPubs2(QStringLiteral("AR"), login->DbObject(), closed, env.accId, kYear, QString(), QDate(), QString()));
}

TEST(SysInfoDetached, TestsSetTheSideAndOptionsWithoutADatabase)
{
    // No fixture and no Init here, so there is nothing to read and Refresh reports false.
    SysInfo info;
    EXPECT_FALSE(info.Refresh());
    info.setSysID(QStringLiteral("AP"));
    info.setOption(QStringLiteral("VendAuthCtrl"), QStringLiteral("True"));
    // setOption takes the text as it is, whereas SaveOptions refuses a non-number for this option.
    info.setOption(QStringLiteral("AlertDays"), QStringLiteral("x"));
    EXPECT_EQ(info.SysID(), QStringLiteral("AP"));
    // With the side set to AP the answer comes from VendAuthCtrl.
    EXPECT_TRUE(info.PartnerAuthCtrl());
    // Option names are looked up without regard to case.
    EXPECT_EQ(info.option(QStringLiteral("vendauthctrl")), QStringLiteral("True"));
    EXPECT_EQ(info.AlertDays(), 0);  // not a number: the default
}

}  // namespace
