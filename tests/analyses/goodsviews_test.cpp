// The views of goods delivered or received and not invoiced yet: only
// audited notes, only the open part of a line, returns negative, the
// note's date standing in for a missing due date, and the partner's
// attributes the analyses group and filter by.
#include "analyses/ForecastFixture.h"
#include "platform/db/Db.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// Reads the two views of uninvoiced goods from a prepared database and compares their rows as
// text. The database copy is filled once for the suite and shared through s_db, while each test
// opens its own connection in SetUp. lines() selects a fixed list of columns from the named view
// and joins each record with blanks, so an empty field shows as two blanks in a row or one at the
// end.
class GoodsViewsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("forecast-goods-1"), [](Db& db) {
            // Just one customer, one vendor and one item get master data. Documents on other codes
            // must still be listed, with empty names.
            db.insertRow("Customer", {{"cCusCode", "K01"}, {"cCusName", "甲商行"}, {"cCusAbbName", "甲"}, {"iid", 7}});
            db.insertRow("Vendor", {{"cVenCode", "G01"}, {"cVenName", "一号厂"}, {"cVenAbbName", "一厂"}, {"iid", 9}});
            db.insertRow("Inventory", {{"cInvCode", "I1"}, {"cInvName", "钢板"}});
            fillForecastGoods(db);
        });
    }
    static void TearDownTestSuite() { s_db.reset(); }
    void SetUp() override { db = s_db->connect(); }

    QStringList lines(const char* view)
    {
        // The view name is put into the text because a table name cannot be a bound value. The
        // sort order keeps the expected lists stable.
        const RecordSet rs = db->query(QStringLiteral("SELECT cVouchID, cVouchType, cTypeName, cDwCode, cDwName, cInvCode, cInvName, "
                                                      "dVouchDate, cAccountPDate, cExch_Name, iAmount_f, iAmount, iAmount_s, cAuthID "
                                                      "FROM %1 ORDER BY cVouchID, cInvCode")
                                           .arg(QLatin1String(view)));
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList f;
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const QString name = rs.fieldNames().at(c).toLower();
                // iAmount and iAmount_f are printed as money with two decimals; iAmount_s also has
                // the prefix but is a plain number, hence the exclusion.
                if (name.startsWith(QLatin1String("iamount")) && name != QLatin1String("iamount_s"))
                    f << rs.at(r, c).toMoney().toString();
                else if (name == QLatin1String("iamount_s"))
                    f << QString::number(rs.at(r, c).toDouble());
                else
                    f << rs.at(r, c).toString();
            }
            out << f.join(u' ');
        }
        return out;
    }

    static inline std::unique_ptr<TestDatabase> s_db;
    std::unique_ptr<Db> db;
};

TEST_F(GoodsViewsTest, DeliveredGoodsNotInvoiced)
{
    // FH02 shows its note date 2026-05-12 again as the due date, and item I2 has no name. K02 and
    // K03 have no customer row, so name and last field are empty. FH04 is 100.00 in dollars and
    // 700.00 in local money.
    EXPECT_EQ(lines("V_OutNotBalance"),
              (QStringList{"FH01 05 发货单 K01 甲商行 I1 钢板 2026-05-10 2026-05-20 人民币 600.00 600.00 6 7",
                           "FH02 05 退货单 K01 甲商行 I2  2026-05-12 2026-05-12 人民币 -200.00 -200.00 -2 7",
                           "FH04 05 发货单 K02  I1 钢板 2026-06-02 2026-07-02 美元 100.00 700.00 1 ",
                           "FH05 05 发货单 K03  I1 钢板 2026-05-20 2026-05-30 人民币 2000.00 2000.00 20 "}));
}

TEST_F(GoodsViewsTest, ReceivedGoodsNotInvoiced)
{
    // Both lines come to 160.00 a unit: 5 open units give 800.00, the returned one -160.00.
    EXPECT_EQ(lines("V_InNotBalance"),
              (QStringList{"RK01 01 采购入库单 G01 一号厂 I1 钢板 2026-05-15 2026-06-15 人民币 800.00 800.00 5 9",
                           "RK02 01 红字入库单 G01 一号厂 I1 钢板 2026-05-16 2026-06-16 人民币 -160.00 -160.00 -1 9"}));
}

}  // namespace
