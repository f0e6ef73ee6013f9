// The opening-balance list's conditions and statement on the demo company
// without documents: the where and filter fragments of the dialog's
// fields as the list runs them, the grouped rows of period 0 (cancelling
// rows, a foreign net of zero, debit totals, two partners, order, filter
// and rights together) on both sides, and the local total's text.
#include "opening/OpeningList.h"

#include "platform/db/Db.h"
#include "platform/session/Session.h"
#include "shell/CurrentSession.h"
#include "shell/LoginSession.h"
#include "support/DemoSession.h"

#include <functional>

namespace arap::test {
namespace {

struct Listed {
    QString type, number, unit;
    bool debit;
    Money foreign, local;
    bool operator==(const Listed&) const = default;
};

void PrintTo(const std::vector<Listed>& v, std::ostream* os)
{
    for (const auto& l : v)
        *os << "[" << l.type.toStdString() << " " << l.number.toStdString() << " " << l.unit.toStdString() << " "
            << (l.debit ? "D " : "C ") << l.foreign.toString().toStdString() << "/" << l.local.toString().toStdString()
            << "] ";
}

class OpeningListTest : public DemoSessionFixture {
protected:
    QString sysId = QStringLiteral("AR");
    bool ap() const { return sysId == QLatin1String("AP"); }
    void login(const QString& side = QStringLiteral("AR"))
    {
        loginSupervisor(side);
        sysId = side;
    }
    QString partner(int n = 1) const
    {
        return QStringLiteral("%1%2").arg(ap() ? QStringLiteral("V") : QStringLiteral("C")).arg(n, 3, 10, QLatin1Char('0'));
    }
    QString other() const { return ap() ? QStringLiteral("P0") : QStringLiteral("R0"); }

    // One opening row: debit and credit in foreign and local currency.
    void row(const QString& type, const QString& number, const QString& unit, qint64 d, qint64 df, qint64 c, qint64 cf,
             int period = 0, const QString& dept = QStringLiteral("0301"))
    {
        db().insertRow("Ap_Detail", {{"cFlag", sysId}, {"cVouchType", type}, {"cVouchID", number}, {"cDwCode", unit},
                                     {"iPeriod", period}, {"dVouchDate", QStringLiteral("2024-12-31")},
                                     {"dRegDate", QStringLiteral("2024-12-31")}, {"cCode", QStringLiteral("1122")},
                                     {"cExch_Name", QStringLiteral("人民币")}, {"cDeptCode", dept},
                                     {"iDAmount", Money::fromWhole(d)}, {"iDAmount_f", Money::fromWhole(df)},
                                     {"iCAmount", Money::fromWhole(c)}, {"iCAmount_f", Money::fromWhole(cf)},
                                     {"iFlag", 0}});
    }

    std::vector<Listed> list(const OpeningFilterInput& in = {})
    {
        const Session s = CurrentSession();
        const OpeningListStatement st = OpeningListQuery(s, BuildVouchWhere(s.isAp(), in), BuildVouchFilter(in));
        RecordSet rs = st.feed(db()).all();
        std::vector<Listed> out;
        for (; !rs.eof(); rs.moveNext())
            out.push_back({rs["cVouchType"].toString(), rs["cVouchID"].toString(), rs["cDwCode"].toString(),
                           rs["bD_c"].toInt() != 0, rs["iAmount_f"].toMoney(), rs["iAmount"].toMoney()});
        return out;
    }
};

// The Part's texts, values written in: each field alone and together, in
// the fixed order, on both sides.
TEST(OpeningConditionTest, WhereAndFilterFragments)
{
    struct Case {
        const char* name;
        bool ap;
        std::function<void(OpeningFilterInput&)> set;
        QString where;
        QString filter;
    };
    const Case cases[] = {
        {"nothing", false, [](OpeningFilterInput&) {}, "", ""},
        {"all kinds named", false, [](OpeningFilterInput& i) { i.kind = kAllKinds; }, "", ""},
        {"advance 48 on AR", false,
         [](OpeningFilterInput& i) {
             i.kind = AdvanceKind(false);
             i.typeCode = "48";
             i.direction = kPositive;
         },
         "cVouchType >='48' And cVouchType <='49' And cVouchType ='48'", "iAmount_f >0"},
        {"advance 49 on AR", false,
         [](OpeningFilterInput& i) {
             i.kind = AdvanceKind(false);
             i.typeCode = "49";
             i.direction = kNegative;
         },
         "cVouchType >='48' And cVouchType <='49' And cVouchType ='49'", "iAmount_f <0"},
        {"contract settlement", false,
         [](OpeningFilterInput& i) {
             i.kind = kContractKind;
             i.typeCode = "60";
         },
         "cVouchType ='60' And cVouchType ='60'", ""},
        {"sales invoices", false, [](OpeningFilterInput& i) { i.kind = InvoiceKind(false); },
         "cVouchType >='26' And cVouchType <='29'", ""},
        {"purchase invoices", true, [](OpeningFilterInput& i) { i.kind = InvoiceKind(true); },
         "(cVouchType like '0%' or cVouchType like '1%')", ""},
        {"other documents on AP with P0", true,
         [](OpeningFilterInput& i) {
             i.kind = VouchKind(true);
             i.typeCode = "P0";
         },
         "cVouchType Like 'P%' And cVouchType ='P0'", ""},
        {"notes", false, [](OpeningFilterInput& i) { i.kind = NoteKind(false); }, "cVouchType >='50' And cVouchType <='51'",
         ""},
        {"foreign from", false, [](OpeningFilterInput& i) { i.foreignFrom = Money::fromCents(123450); }, "",
         "iAmount_f >=1234.5"},
        {"every field in order", false,
         [](OpeningFilterInput& i) {
             i.kind = VouchKind(false);
             i.typeCode = "R0";
             i.direction = kNegative;
             i.vouchFrom = "A1";
             i.vouchTo = "A9";
             i.dateFrom = QDate(2004, 1, 5);
             i.dateTo = QDate(2004, 12, 31);
             i.account = "1122";
             i.currency = "美元";
             i.unit = "O'Neil";
             i.item = "I1";
             i.department = "03";
             i.person = "P01";
             i.contractType = "T1";
             i.contractFrom = "K1";
             i.contractTo = "K2";
             i.foreignFrom = Money::fromCents(-5000);
             i.foreignTo = Money::fromWhole(100);
             i.localFrom = Money::fromCents(1);
             i.localTo = Money::fromCents(99999999);
         },
         "cVouchType Like 'R%' And cVouchType ='R0' And cVouchID >='A1' And cVouchID <='A9' And dVouchDate >='2004-01-05' "
         "And dVouchDate <='2004-12-31' And cCode LIKE '1122%' And cExch_Name ='美元' And cDwCode ='O''Neil' And "
         "cItemCode ='I1' And cDeptCode LIKE '03%' And cPerson ='P01' And cContractType ='T1' And cContractID >='K1' And "
         "cContractID <='K2'",
         "iAmount_f <0 And iAmount_f >=-50 And iAmount_f <=100 And iAmount >=0.01 And iAmount <=999999.99"},
    };
    for (const Case& c : cases) {
        OpeningFilterInput in;
        c.set(in);
        const SqlCondition where = BuildVouchWhere(c.ap, in);
        const SqlCondition filter = BuildVouchFilter(in);
        EXPECT_EQ(RenderCondition(where), c.where) << c.name;
        EXPECT_EQ(RenderCondition(filter), c.filter) << c.name;
        // Every value is bound: as many placeholders as values.
        EXPECT_EQ(size_t(where.where.count(QLatin1Char('?'))), where.params.size()) << c.name;
        EXPECT_EQ(size_t(filter.where.count(QLatin1Char('?'))), filter.params.size()) << c.name;
        EXPECT_FALSE(where.where.contains("O'Neil")) << c.name;
    }
}

TEST(OpeningConditionTest, KindsAndTotalText)
{
    EXPECT_EQ(OpeningKinds(false, false), (QStringList{"所有种类", "销售发票", "应收单", "预收款", "应收票据"}));
    EXPECT_EQ(OpeningKinds(true, true), (QStringList{"所有种类", "采购发票", "应付单", "预付款", "应付票据", "合同结算单"}));
    EXPECT_EQ(OpeningKindTypeCodes(true, "采购发票").size(), 9);
    EXPECT_TRUE(OpeningKindTypeCodes(false, kAllKinds).isEmpty());
    EXPECT_EQ(NatSumText(Money::fromWhole(100) - Money::fromWhole(250)), QStringLiteral("贷 150.00"));
    EXPECT_EQ(NatSumText(Money::fromCents(123456789)), QStringLiteral("借 1,234,567.89"));
    EXPECT_EQ(NatSumText(Money()), QStringLiteral("0.00"));
    EXPECT_EQ(PlainAmount(Money::fromCents(123450)), QStringLiteral("1234.5"));
}

// The grouping and the balance test on both sides.
TEST_F(OpeningListTest, GroupsByDocumentAndKeepsNonZeroNets)
{
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(side.toStdString());
        login(side);
        db().exec("DELETE FROM Ap_Detail");
        const QString t = other();
        row(t, "CANCEL", partner(), 100, 100, 0, 0);  // cancels in both currencies
        row(t, "CANCEL", partner(), 0, 0, 100, 100);
        row(t, "LOCAL", partner(), 100, 50, 0, 0);    // foreign net 0, local not
        row(t, "LOCAL", partner(), 0, 0, 60, 50);
        row(t, "MIXED", partner(), 300, 300, 0, 0);   // debit and credit rows: the debit totals
        row(t, "MIXED", partner(), 0, 0, 80, 80);
        row("48", "CREDIT", partner(), 0, 0, 70, 70);  // credit only
        row(t, "TWO", partner(1), 10, 10, 0, 0);       // two partners: two rows
        row(t, "TWO", partner(2), 20, 20, 0, 0);
        row(t, "LATER", partner(), 5, 5, 0, 0, 1);     // not an opening row
        row("48", "CREDIT", partner(), 0, 0, 5, 5);    // last row: moves CREDIT after TWO
        db().insertRow("Ap_Detail", {{"cFlag", ap() ? "AR" : "AP"}, {"cVouchType", t}, {"cVouchID", "SIDE"},
                                     {"cDwCode", partner()}, {"iPeriod", 0}, {"iDAmount", Money::fromWhole(9)}});
        const std::vector<Listed> expected = {
            {t, "LOCAL", partner(), true, Money::fromWhole(50), Money::fromWhole(100)},
            {t, "MIXED", partner(), true, Money::fromWhole(300), Money::fromWhole(300)},
            {t, "TWO", partner(1), true, Money::fromWhole(10), Money::fromWhole(10)},
            {t, "TWO", partner(2), true, Money::fromWhole(20), Money::fromWhole(20)},
            {"48", "CREDIT", partner(), false, Money::fromWhole(75), Money::fromWhole(75)},
        };
        EXPECT_EQ(list(), expected);

        // The filter works on the grouped amounts: MIXED's debit total is
        // 300 though its net is 220.
        OpeningFilterInput in;
        in.localFrom = Money::fromWhole(250);
        EXPECT_EQ(list(in), std::vector<Listed>{expected[1]});
        in = {};
        in.unit = partner(2);
        in.typeCode = t;
        EXPECT_EQ(list(in), std::vector<Listed>{expected[3]});
    }
}

// A typed code with an apostrophe is found as typed; a user limited to
// some customers sees only their rows, with the filter on top.
TEST_F(OpeningListTest, ApostropheFoundAndRightsWithFilter)
{
    login();
    db().exec("DELETE FROM Ap_Detail");
    row("R0", "O'1", "C001", 10, 10, 0, 0);
    row("R0", "O'2", "C011", 20, 20, 0, 0);
    row("R0", "N3", "C001", 30, 30, 0, 0);
    OpeningFilterInput in;
    in.vouchFrom = "O'1";
    in.vouchTo = "O'2";
    EXPECT_EQ(list(in).size(), 2u);

    ReleaseLogin(g);
    loginUser();
    const std::vector<Listed> mine = list();
    ASSERT_EQ(mine.size(), 2u);
    for (const Listed& l : mine) EXPECT_EQ(l.unit, QStringLiteral("C001"));
    EXPECT_EQ(list(in).size(), 1u);
    in.foreignFrom = Money::fromWhole(15);
    EXPECT_TRUE(list(in).empty());

    // The filter condition comes first, then the rights, each after " and ".
    const Session s = CurrentSession();
    const OpeningListStatement st = OpeningListQuery(s, BuildVouchWhere(false, in), BuildVouchFilter(in));
    const qsizetype w = st.select.indexOf(" Where iPeriod=0 and (cVouchID >=? And cVouchID <=?) and (");
    EXPECT_GE(w, 0) << st.select.toStdString();
}

}  // namespace
}  // namespace arap::test
