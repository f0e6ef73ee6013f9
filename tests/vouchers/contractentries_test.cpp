// Entries of contract settlements: contract and tax entries per line, then
// the partner entries on the first line's account, on both sides; the
// settlement's own marks, items, links and switches; the side's view read
// in key order; a database error; the balance of every settlement.
#include "EntryKit.h"
#include "VoucherKit.h"

#include "support/EntryBalance.h"
#include "vouchers/ContractEntries.h"
#include "vouchers/EntryBuilding.h"

using namespace arap;
using namespace arap::test;

namespace {

// One balance line as the side's view gives it.
struct Row {
    const char* guid;
    const char* natMoney;  // without tax, local
    const char* amount;    // with tax, local
    const char* code = nullptr;  // the partner account recorded
    const char* itemClass = "";  // nullptr: the line stands for an inventory
    const char* itemCode = "";
    const char* money = nullptr;     // foreign without tax; nullptr: local
    const char* amountF = nullptr;   // foreign with tax; nullptr: local
    double quantity = 2;
};

class ContractEntriesTest : public VoucherFixture {
protected:
    ContractEntriesTest()
    {
        for (const auto& [row, ar, ap, name] : std::initializer_list<std::tuple<const char*, const char*, const char*, const char*>>{
                 {"31", "1122", "2202", ""}, {"32", "112201", "220201", "美元"}, {"51", "6401", "1405", ""},
                 {"12", "222101", "", ""}, {"22", "", "222102", ""}})
            conn->exec("UPDATE Ap_InputCode SET cArCode = ?, cApCode = ?, cArCodeName = ?, cApCodeName = ? WHERE cNum = ?",
                       {QString::fromUtf8(ar), QString::fromUtf8(ap), QString::fromUtf8(name), QString::fromUtf8(name),
                        QString::fromUtf8(row)});
        conn->insertRow("Inventory", {{"cInvCode", "I001"}, {"cInvName", "电机"}, {"cInvCCode", "01"}});
        conn->insertRow("Ap_InvCode", {{"itag", 1}, {"cKeyCode", "01"}, {"cFlag", "AR"}, {"cInpCode2", "222109"}});
        conn->insertRow("code", {{"ccode", "222109"}, {"ccode_name", "电机销项税"}, {"bend", 1}, {"cass_item", "ch"}});
    }

    Session of(Side side) const
    {
        Session x = session(side);
        x.sysInfo = info;
        return x;
    }

    static RecordSet rows(const std::vector<Row>& lines, const char* currency = "人民币", double rate = 1)
    {
        QStringList fields{"cVouchID", "BalancesGUID", "cDwCode",   "cCode",     "cExch_Name", "iExchRate",
                           "dVouchDate", "cDigest",    "cDeptCode", "cPerson",   "cItem_Class", "cItemCode",
                           "cInvCode", "iNatMoney",    "iMoney",    "iAmount",   "iAmount_f",  "iAmount_s", "cDefine1"};
        auto text = [](const char* t) { return t ? QVariant(QString::fromUtf8(t)) : QVariant(); };
        QList<QVariantList> out;
        for (const Row& r : lines)
            out << QVariantList{"HJ1",
                                text(r.guid),
                                "C001",
                                text(r.code),
                                text(currency),
                                rate,
                                "2025-05-25",
                                "合同结算",
                                "01",
                                "P01",
                                text(r.itemClass),
                                text(r.itemCode),
                                "I001",
                                money(r.natMoney).toVariant(),
                                money(r.money ? r.money : r.natMoney).toVariant(),
                                money(r.amount).toVariant(),
                                money(r.amountF ? r.amountF : r.amount).toVariant(),
                                r.quantity,
                                "甲"};
        return RecordSet(fields, out);
    }

    static clsZD request()
    {
        clsZD r;
        r.cProcStyle = QStringLiteral("60");
        r.cVouchID = QStringLiteral("HJ1");
        r.cCancelNo = QStringLiteral("JZ60HJ1");
        r.cPH = QStringLiteral("5");
        r.cPzlb = QStringLiteral("记");
        // Whatever the request holds, the entries carry their own marks.
        r.cProcSign = QStringLiteral("SA");
        return r;
    }

    clsFLList make(Side side, const RecordSet& rs)
    {
        EntryLookups k(of(side));
        clsFLList out;
        MakeContractEntries(k, request(), rs, out);
        return out;
    }

    static QString brief(const clsFL& e) { return entryBrief(e); }
    static QStringList briefs(const clsFLList& list) { return entryBriefs(list); }
};

TEST_F(ContractEntriesTest, ContractAndTaxThenPartnerEntries)
{
    struct Case {
        const char* name;
        Side side;
        std::vector<Row> lines;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"receivables: 1000 net, 1170 gross", Side::AR, {{"A", "1000", "1170"}},
         {"1 6401 C1000.00/1000.00 q2 r0 ! AR AP #", "2 222101 C170.00/170.00 q0 r0 ! AR AP # tax",
          "3 1122 D1170.00/1170.00 q2 r0 AR"}},
        {"payables: the sides reversed", Side::AP, {{"A", "1000", "1170"}},
         {"1 1405 D1000.00/1000.00 q2 r0 ! AR AP #", "2 222102 D170.00/170.00 q0 r0 ! AR AP # tax",
          "3 2202 C1170.00/1170.00 q2 r0 AP"}},
        {"equal amounts: no tax entry; net 0: the partner entry only", Side::AR,
         {{"A", "500", "500"}, {"B", "0", "0"}, {"C", "300", "351"}},
         {"1 6401 C500.00/500.00 q2 r0 ! AR AP #", "2 6401 C300.00/300.00 q2 r0 ! AR AP #",
          "3 222101 C51.00/51.00 q0 r0 ! AR AP # tax", "4 1122 D500.00/500.00 q2 r0 AR", "5 1122 D0.00/0.00 q2 r0 AR",
          "6 1122 D351.00/351.00 q2 r0 AR"}},
        {"every partner entry on the first line's recorded account", Side::AP,
         {{"A", "100", "100", "220203"}, {"B", "200", "200", "2202"}},
         {"1 1405 D100.00/100.00 q2 r0 ! AR AP #", "2 1405 D200.00/200.00 q2 r0 ! AR AP #", "3 220203 C100.00/100.00 q2 r0 AP",
          "4 220203 C200.00/200.00 q2 r0 AP"}},
        {"red line keeps its side", Side::AR, {{"A", "-100", "-117"}},
         {"1 6401 C-100.00/-100.00 q2 r0 ! AR AP #", "2 222101 C-17.00/-17.00 q0 r0 ! AR AP # tax",
          "3 1122 D-117.00/-117.00 q2 r0 AR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const clsFLList out = make(c.side, rows(c.lines));
        EXPECT_EQ(briefs(out), c.expected);
        EXPECT_EQ(entryImbalance(out), QString());
        for (long i = 1; i <= out.count(); ++i) {
            const clsFL& e = *out.item(i);
            SCOPED_TRACE(brief(e).toStdString());
            const bool partner = e.ccodecontrol != QLatin1String("! AR AP #");
            EXPECT_EQ(e.coutsign + e.coutbillsign + e.coutid + e.cSign, QStringLiteral("HT60HJ1记"));
            EXPECT_EQ(e.coutno_id, 5);
            EXPECT_EQ(e.cProcNo + e.cProcStyle + e.cCancelNo, QStringLiteral("560JZ60HJ1"));
            EXPECT_EQ(e.doutdate, QDate(2025, 5, 25));
            EXPECT_EQ(e.cDigest + e.cdept_id + e.cPerson_id, QStringLiteral("合同结算01P01"));
            EXPECT_EQ(e.ccus_id + QLatin1Char('/') + e.csup_id, c.side == Side::AP ? QStringLiteral("/C001") : QStringLiteral("C001/"));
            EXPECT_EQ(e.cTableName + e.cFieldName, (c.side == Side::AP ? QStringLiteral("AP") : QStringLiteral("AR")) +
                                                       QStringLiteral("_V_Balancebalancesguid"));
            EXPECT_TRUE(e.iBillno_id.startsWith(u'{') && e.iBillno_id.endsWith(u'}') && e.iBillno_id.size() == 3);
            EXPECT_EQ(e.iLink, 0);
            EXPECT_EQ(e.cDefine[0].value_or(QString()), QStringLiteral("甲"));
            EXPECT_EQ(e.bvalueedit, !partner);
            // Free of both sides, yet the partner stays as the line has it.
            EXPECT_FALSE(e.bPCSedit);
        }
    }
}

TEST_F(ContractEntriesTest, AccountsAndItemsOfTheLines)
{
    // The first line records no account: the customer's of its currency.
    // A line standing for an inventory takes the tax account of the
    // inventory's class (kept by inventory); a line of an item class keeps
    // its item on the contract account; a blank class gives none.
    const clsFLList out =
        make(Side::AR, rows({{"A", "700", "819", nullptr, nullptr, "I001", "100", "117"}, {"B", "70", "70", "1123", "00", "X1", "10", "10"},
                             {"C", "7", "7", "1123", "", "X2", "1", "1"}},
                            "美元", 7));
    EXPECT_EQ(briefs(out), (QStringList{"1 6401 C700.00/100.00 q2 r7 ! AR AP #", "2 222109 C119.00/17.00 q0 r7 ! AR AP # tax",
                                        "3 6401 C70.00/10.00 q2 r7 ! AR AP #", "4 6401 C7.00/1.00 q2 r7 ! AR AP #",
                                        "5 112201 D819.00/117.00 q2 r7 AR", "6 112201 D70.00/10.00 q2 r7 AR",
                                        "7 112201 D7.00/1.00 q2 r7 AR"}));
    QStringList items;
    for (long i = 1; i <= out.count(); ++i) items << out.item(i)->cItem_Class + QLatin1Char('/') + out.item(i)->citem_id;
    // Neither the contract nor the receivable account has an item class:
    // the class stays empty; the tax account is kept by inventory.
    EXPECT_EQ(items, (QStringList{"/I001", "ch/I001", "/X1", "/", "/I001", "/X1", "/X2"}));
}

TEST_F(ContractEntriesTest, TheSidesViewInKeyOrderAndNothingWithoutLines)
{
    const QString number = contractSettlement({"300", "200"});
    // The second line's key sorts first.
    const RecordSet keys = conn->query("SELECT balancesguid FROM CM_Balances WHERE cBalanceID = ? ORDER BY balancesguid", {number});
    ASSERT_EQ(keys.recordCount(), 2);
    clsZD r = request();
    r.cVouchID = number;
    clsFLList out;
    ASSERT_TRUE(BuildFL(of(Side::AR), r, out));
    // The view gives no tax: a contract and a partner entry per line.
    ASSERT_EQ(out.count(), 4);
    EXPECT_EQ(entryImbalance(out), QString());
    QStringList links;
    for (long i = 1; i <= out.count(); ++i) links << out.item(i)->iBillno_id;
    const QString first = QLatin1Char('{') + keys.at(0, 0).toString() + QLatin1Char('}');
    const QString second = QLatin1Char('{') + keys.at(1, 0).toString() + QLatin1Char('}');
    EXPECT_EQ(links, (QStringList{first, second, first, second}));
    EXPECT_EQ(out.item(1)->cTableName, QStringLiteral("AR_V_Balance"));

    // The other side's view and an unknown number give no entry.
    clsFLList none;
    EXPECT_TRUE(BuildFL(of(Side::AP), r, none));
    r.cVouchID = QStringLiteral("none");
    EXPECT_TRUE(BuildFL(of(Side::AR), r, none));
    EXPECT_EQ(none.count(), 0);

    // A failing read leaves the builder.
    r.cVouchID = number;
    conn->exec("ALTER TABLE Ap_InputCode RENAME TO gone_x");
    EXPECT_THROW(BuildFL(of(Side::AR), r, none), Error);
    conn->exec("ALTER TABLE gone_x RENAME TO Ap_InputCode");
}

TEST_F(ContractEntriesTest, GetContractKmBySide)
{
    EXPECT_EQ(GetContractKm(*std::make_unique<EntryLookups>(of(Side::AR))), QStringLiteral("6401"));
    EXPECT_EQ(GetContractKm(*std::make_unique<EntryLookups>(of(Side::AP))), QStringLiteral("1405"));
    conn->exec("UPDATE Ap_InputCode SET cArCode = NULL WHERE cNum = '51'");
    EXPECT_EQ(GetContractKm(*std::make_unique<EntryLookups>(of(Side::AR))), QString());
    conn->exec("DELETE FROM Ap_InputCode WHERE cNum = '51'");
    EXPECT_EQ(GetContractKm(*std::make_unique<EntryLookups>(of(Side::AP))), QString());
}

}  // namespace
