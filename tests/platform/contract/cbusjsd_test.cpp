// The demo company's contract settlements and the settlement component the
// card reads them through: head and body rowsets, templates, refusals of
// the recorder.
#include "platform/contract/CBusJSD.h"
#include "platform/contract/ContractSettlements.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/SessionOfLogin.h"
#include "platform/suite/SysInfo.h"
#include "support/DemoEnv.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

// Checks contract settlements of the demo company, first as rows in CM_Balance, CM_Balances and
// Ap_Detail, then as the head and body rowsets that CBusJSD hands out. SetUp records the demo
// settlements in the fixture's own account database, and the tests read them back by SQL or
// through a session from sessionOf. A component needs its session from ConfigA before it can load
// a settlement. The last test calls the recorder itself with bad input and checks that nothing is
// left behind.
class CBusJSDTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto db = env.account.connect();
        AddDemoSettlements(*db, test::kDemoYear);
    }

    Session sessionOf(const QString& sysId)
    {
        // The login goes into a fixture member so that it lives until the test ends, while conn
        // and info are locals that go out of scope on return.
        logins.push_back(env.login(demo::kUser, sysId));
        std::shared_ptr<Db> conn;
        std::shared_ptr<SysInfo> info;
        QString err;
        std::optional<Session> s = ServiceSessionOfLogin(*logins.back(), conn, info, err);
        // The fatal ASSERT form cannot be used in a function that returns a value, so a failed
        // session is recorded here and an empty Session is returned.
        EXPECT_TRUE(s) << err.toStdString();
        return s ? *s : Session();
    }

    test::DemoEnv env;
    std::vector<std::shared_ptr<Login>> logins;
};

QString contract(const char* tail) { return QStringLiteral("HT%1-").arg(test::kDemoYear) + QString::fromUtf8(tail); }

TEST_F(CBusJSDTest, DemoSettlementsOfBothSidesOpeningOnesImported)
{
    Session ar = sessionOf("AR");
    Db& db = *ar.db;
    EXPECT_EQ(db.scalar("SELECT count(*) FROM CM_Balance WHERE cFlag = 'AR'").toInt(), 5);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM CM_Balance WHERE cFlag = 'AP'").toInt(), 3);
    // Opening ones are imported: audited, with period-0 rows of their amount.
    const RecordSet openings =
        db.query("SELECT h.cBalanceID, h.cAdmin, (SELECT CAST(SUM(d.iDAmount + d.iCAmount) AS BIGINT) FROM Ap_Detail d "
                 "WHERE d.cFlag = h.cFlag AND d.cCancelNo = 'JZ60' || h.cBalanceID AND d.iPeriod = 0) AS posted "
                 "FROM CM_Balance h WHERE h.intPre = 1 ORDER BY h.cBalanceID");
    // Each opening settlement's period-0 rows are found by JZ60 followed by its number, and debit
    // and credit are added so that one query serves both sides. The check is fatal because the
    // loop below indexes exactly three rows.
    ASSERT_EQ(openings.recordCount(), 3);
    // The amounts stand in the order of the query's ORDER BY cBalanceID, so a new opening
    // settlement needs its amount inserted at the matching place.
    const QList<Money> amounts{Money::fromWhole(40000), Money::fromWhole(15000), Money::fromWhole(25000)};
    for (int r = 0; r < 3; ++r) {
        EXPECT_FALSE(openings.at(r, "cAdmin").toString().isEmpty());
        EXPECT_EQ(openings.at(r, "posted").toMoney(), amounts[r]) << openings.at(r, "cBalanceID").toString().toStdString();
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM CM_Balance WHERE intPre = 0 AND cAdmin IS NOT NULL").toInt(), 0);
    // The red line is stored negative with its flag.
    EXPECT_EQ(db.scalar("SELECT iNatMoney FROM CM_Balances WHERE cBalanceID = 'JS0003' AND bd_c = 0").toLongLong(),
              Money::fromWhole(-5000).units());
}

TEST_F(CBusJSDTest, BalanceDataOfTheSideWithNamesAndOpenAmounts)
{
    CBusJSD ar;
    QDomDocument head, body;
    QString err;
    EXPECT_FALSE(ar.GetBalanceData("JS0001", head, body, err));
    EXPECT_FALSE(err.isEmpty()) << "not configured";
    ar.ConfigA(sessionOf("AR"));

    ASSERT_TRUE(ar.GetBalanceData("JS0002", head, body, err)) << err.toStdString();
    const QList<RowValues> h = rowsetValues(head);
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0].value("cDwName"), "苏州新区精密机械有限公司");
    EXPECT_EQ(h[0].value("strContractID"), contract("XS-002"));
    EXPECT_EQ(h[0].value("strContractName"), "伺服驱动器供货合同");
    EXPECT_EQ(h[0].value("cExch_Name"), "美元");
    EXPECT_EQ(h[0].value("dtProduceDate"), QStringLiteral("%1-03-05").arg(test::kDemoYear));
    EXPECT_EQ(h[0].value("cAdmin"), "");
    EXPECT_EQ(h[0].value("Modifytamp"), "1");
    const QList<RowValues> b = rowsetValues(body);
    ASSERT_EQ(b.size(), 1);
    // The line carries both currencies: 10,000.00 dollars at a rate of 7.1 give 71,000.00 in
    // iNatMoney. iRAmount equals that full amount, so nothing of the line counts as settled yet.
    EXPECT_EQ(b[0].value("iMoney"), "10000.00");
    EXPECT_EQ(b[0].value("iNatMoney"), "71000.00");
    EXPECT_EQ(b[0].value("iRAmount"), "71000.00");

    // The display and print templates the head names.
    const int show = h[0].value("intTemplateShowID").toInt();
    const int print = h[0].value("intTemplatePrintID").toInt();
    // Both numbers must be positive because template 0 yields no rows, as checked further down.
    ASSERT_GT(show, 0);
    ASSERT_GT(print, 0);
    EXPECT_NE(show, print);
    const RecordSet display = ar.GetTemplateData(show);
    ASSERT_GT(display.recordCount(), 10);
    QStringList fields;
    for (int r = 0; r < display.recordCount(); ++r) fields << display.at(r, "fieldname").toString();
    EXPECT_TRUE(fields.contains("cBalanceID"));
    EXPECT_TRUE(fields.contains("iNatMoney"));
    // The print template has its own number but must describe as many fields as the display
    // template.
    EXPECT_EQ(ar.GetTemplatePrnData(print).recordCount(), display.recordCount());
    EXPECT_EQ(ar.GetTemplateData(0).recordCount(), 0);

    // "0" is the empty card; another side's or an unknown number is refused.
    ASSERT_TRUE(ar.GetBalanceData("0", head, body, err));
    EXPECT_TRUE(rowsetValues(head).isEmpty());
    EXPECT_TRUE(rowsetValues(body).isEmpty());
    EXPECT_FALSE(ar.GetBalanceData("FJ0001", head, body, err));
    EXPECT_EQ(err, "合同结算单[FJ0001]不存在。");
    CBusJSD ap;
    ap.ConfigA(sessionOf("AP"));
    // The card number follows the side of the configured session; 60 is also the type code of the
    // contract settlement in Ap_VouchType.
    EXPECT_EQ(ap.cardNum(), "AP60");
    ASSERT_TRUE(ap.GetBalanceData("FJ0002", head, body, err)) << err.toStdString();
    EXPECT_EQ(rowsetValues(head)[0].value("cDwName"), "江苏沙洲钢铁销售有限公司");
    EXPECT_EQ(rowsetValues(body).size(), 2);
}

TEST_F(CBusJSDTest, RecorderRefusesWhatTheComponentWouldNot)
{
    auto db = env.account.connect();
    // Fills in a valid date and partner, so that each refusal below has only the one cause its
    // case names.
    const auto spec = [](const QString& number, QList<SettlementLine> lines) {
        SettlementSpec s;
        s.number = number;
        s.date = QDate(test::kDemoYear, 4, 1);
        s.partner = "C001";
        s.lines = lines;
        return s;
    };
    const SettlementLine blue{Money::fromWhole(10), Money(), {}, {}, 0, {}};
    // The two amounts have opposite signs, 10 against -70, which makes the line neither blue nor
    // red.
    const SettlementLine mixed{Money::fromWhole(10), Money::fromWhole(-70), {}, {}, 0, {}};
    EXPECT_THROW(AddContractSettlement(*db, spec("JS0001", {blue})), Error) << "number taken";
    EXPECT_THROW(AddContractSettlement(*db, spec("N1", {})), Error) << "no line";
    EXPECT_THROW(AddContractSettlement(*db, spec("N2", {mixed})), Error) << "red and blue on one line";
    SettlementSpec undated = spec("N3", {blue});
    undated.date = QDate();
    EXPECT_THROW(AddContractSettlement(*db, undated), Error);
    // A refusal must not leave a head row. JS0001 is left out of the count because SetUp has
    // already recorded it.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM CM_Balance WHERE cBalanceID IN ('N1', 'N2', 'N3')").toInt(), 0);
}

}  // namespace
