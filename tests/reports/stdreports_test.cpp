// The standard reports over a small book: each report's figures against
// hand sums, the options one by one, the payables side's signs, the
// filter defaults of the module's reports and the routines that open them.
#include "platform/db/Db.h"
#include "platform/reportmgr/RptDefinitions.h"
#include "platform/reportmgr/RptManager.h"
#include "reports/ReportCallBack.h"
#include "reports/ReportDrill.h"
#include "reports/StandardReports.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "support/LoginEnv.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

// Texts shown as texts in the failures.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

using namespace arap;
using namespace arap::test;

namespace {

SqlValue yuan(double v) { return Money::fromCents(qRound64(v * 100)); }

struct Line {
    const char* flag;
    const char* partner;
    int period;
    const char* date;
    const char* type;
    const char* id;
    double debit;
    double credit;
    const char* coType = nullptr;
    const char* coId = nullptr;
    const char* proc = nullptr;
    int iFlag = 0;
    double foreign = 0;  // on the debit or credit, whichever is not 0
    double quantity = 0;
    const char* currency = "人民币";
    const char* dept = nullptr;
};

// C01: an opening balance, an invoice in dollars with a quantity, a receipt
// that settles part of it, another document, a red-letter offset against
// that document, and a voucher copy that no report reads. C02: an invoice
// settled in full. C03: an opening debit and credit that cancel. V01 on
// the payables side: an opening credit, an invoice and a payment. C01 and
// V01 name each other as related partners. Unaudited documents stand
// beside the ledger (see fillUnaudited).
void fillUnaudited(Db& db);

void fillBook(Db& db)
{
    db.insertRow("Customer", {{"cCusCode", "C01"}, {"cCusName", "一号客户"}, {"cCusAbbName", "一号"}, {"iid", 1},
                              {"cRelVendor", "V01"}});
    db.insertRow("Customer", {{"cCusCode", "C02"}, {"cCusName", "二号客户"}, {"cCusAbbName", "二号"}, {"iid", 2}});
    db.insertRow("Customer", {{"cCusCode", "C03"}, {"cCusName", "三号客户"}, {"cCusAbbName", "三号"}, {"iid", 3}});
    db.insertRow("Vendor", {{"cVenCode", "V01"}, {"cVenName", "一号供应商"}, {"cVenAbbName", "供一"}, {"iid", 1},
                            {"cRelCustomer", "C01"}});
    const Line lines[] = {
        {"AR", "C01", 0, "2026-01-01", "R0", "Q1", 1000, 0, "R0", "Q1"},
        {"AR", "C01", 1, "2026-01-10", "26", "I1", 500, 0, "26", "I1", "26", 0, 70, 10, "美元", "01"},
        {"AR", "C01", 2, "2026-02-05", "48", "R1", 0, 300, "26", "I1", "48", 0, 0, 0, "人民币", "01"},
        {"AR", "C01", 3, "2026-03-03", "R0", "O1", 200, 0, "R0", "O1", "R0", 0, 0, 0, "人民币", "01"},
        {"AR", "C01", 3, "2026-03-04", "9N", "H1", 0, 50, "R0", "O1", "9N", 0, 0, 0, "人民币", "01"},
        {"AR", "C01", 3, "2026-03-05", "26", "I1", 999, 0, "26", "I1", "26", 3},
        {"AR", "C02", 2, "2026-02-10", "26", "I2", 800, 0, "26", "I2", "26", 0, 0, 0, "人民币", "02"},
        {"AR", "C02", 2, "2026-02-20", "48", "R2", 0, 800, "26", "I2", "48", 0, 0, 0, "人民币", "02"},
        {"AR", "C03", 0, "2026-01-01", "R0", "Q3", 100, 0, "R0", "Q3"},
        {"AR", "C03", 0, "2026-01-01", "R0", "Q4", 0, 100, "R0", "Q4"},
        {"AR", "C01", 5, "2026-05-05", "R0", "O5", 123, 0, "R0", "O5"},
        {"AP", "V01", 0, "2026-01-01", "P0", "Q9", 0, 400, "P0", "Q9"},
        {"AP", "V01", 2, "2026-02-11", "27", "P1", 0, 600, "27", "P1", "27"},
        {"AP", "V01", 3, "2026-03-12", "49", "F1", 250, 0, "27", "P1", "49"},
    };
    for (const Line& l : lines) {
        ColumnValues v{{"cFlag", l.flag},          {"cDwCode", l.partner},   {"iPeriod", l.period},
                       {"dRegDate", l.date},       {"dVouchDate", l.date},   {"cVouchType", l.type},
                       {"cVouchID", l.id},         {"cDigest", QStringLiteral("摘要") + QLatin1String(l.id)},
                       {"iDAmount", yuan(l.debit)}, {"iCAmount", yuan(l.credit)}, {"iFlag", l.iFlag},
                       {"cExch_Name", QString::fromUtf8(l.currency)},
                       {"iExchRate", l.foreign != 0 ? 7.0 : 1.0},
                       {"iDAmount_f", yuan(l.debit != 0 ? (l.foreign != 0 ? l.foreign : l.debit) : 0)},
                       {"iCAmount_f", yuan(l.credit != 0 ? l.credit : 0)},
                       {"iDAmount_s", l.debit != 0 ? l.quantity : 0.0},
                       {"iCAmount_s", l.credit != 0 ? l.quantity : 0.0},
                       {"cPZID", QStringLiteral("PZ-") + QLatin1String(l.id)}};
        if (l.coType) v.push_back({"cCoVouchType", l.coType});
        if (l.coId) v.push_back({"cCoVouchID", l.coId});
        v.push_back({"cProcStyle", l.proc ? SqlValue(l.proc) : SqlValue(l.type)});
        if (l.dept) v.push_back({"cDeptCode", l.dept});
        db.insertRow("Ap_Detail", v);
    }
    fillUnaudited(db);
}

// Documents not audited yet, each beside one that is audited (or voided)
// and so is no addition. C01: a sales invoice of two lines (150 in
// February), a receipt of 60 and a refund of 10 in March. C02: other
// documents, a debit of 70 dated last year, a credit of 15 in January, a
// debit of 40 in March and one in April. V01: a purchase invoice of 30 in
// February and a payment of 20 in March.
void fillUnaudited(Db& db)
{
    const auto invoice = [&db](int id, const char* no, const char* date, const char* verifier, const char* voided,
                               std::initializer_list<std::pair<const char*, double>> lines) {
        db.insertRow("SaleBillVouch", {{"SBVID", id}, {"cSBVCode", no}, {"cVouchType", "26"}, {"dDate", date},
                                       {"cCusCode", "C01"}, {"cexch_name", "人民币"},
                                       {"cVerifier", verifier ? SqlValue(verifier) : SqlValue(kNull)},
                                       {"cInvalider", voided ? SqlValue(voided) : SqlValue(kNull)}});
        for (const auto& [inventory, amount] : lines)
            db.insertRow("SaleBillVouchs", {{"SBVID", id}, {"cInvCode", inventory}, {"iNatSum", yuan(amount)},
                                            {"iSum", yuan(amount)}, {"iQuantity", amount / 50}});
    };
    invoice(1, "S9", "2026-02-12", nullptr, nullptr, {{"A1", 100}, {"A2", 50}});
    invoice(2, "S8", "2026-02-13", "审核人", nullptr, {{"A1", 1000}});
    invoice(3, "S7", "2026-02-14", nullptr, "作废人", {{"A1", 2000}});
    struct Doc {
        const char* table;
        const char* flag;
        const char* partner;
        const char* type;
        const char* no;
        const char* date;
        int debit;  // Ap_Vouch's direction
        double amount;
        const char* checker;
    };
    const Doc docs[] = {
        {"Ap_Vouch", "AR", "C02", "R0", "U3", "2025-12-20", 1, 70, nullptr},
        {"Ap_Vouch", "AR", "C02", "R0", "U2", "2026-01-20", 0, 15, nullptr},
        {"Ap_Vouch", "AR", "C02", "R0", "U1", "2026-03-01", 1, 40, nullptr},
        {"Ap_Vouch", "AR", "C02", "R0", "U4", "2026-04-02", 1, 90, nullptr},
        {"Ap_Vouch", "AR", "C02", "R0", "U5", "2026-03-02", 1, 5000, "审核人"},
        {"Ap_CloseBill", "AR", "C01", "48", "K1", "2026-03-10", 0, 60, nullptr},
        {"Ap_CloseBill", "AR", "C01", "49", "K2", "2026-03-11", 0, 10, nullptr},
        {"Ap_CloseBill", "AR", "C01", "48", "K3", "2026-03-11", 0, 5000, "审核人"},
        {"Ap_CloseBill", "AP", "V01", "49", "F9", "2026-03-13", 0, 20, nullptr},
    };
    for (const Doc& d : docs) {
        ColumnValues v{{"cFlag", d.flag},          {"cVouchType", d.type},     {"cVouchID", d.no},
                       {"dVouchDate", d.date},     {"cDwCode", d.partner},     {"cexch_name", "人民币"},
                       {"iAmount", yuan(d.amount)}, {"iAmount_f", yuan(d.amount)},
                       {"cCheckMan", d.checker ? SqlValue(d.checker) : SqlValue(kNull)}};
        if (QLatin1String(d.table) == QLatin1String("Ap_Vouch")) v.push_back({"bd_c", d.debit});
        db.insertRow(d.table, v);
    }
    db.insertRow("PurBillVouch", {{"PBVID", 1}, {"cPBVCode", "PB9"}, {"cPBVBillType", "01"}, {"dPBVDate", "2026-02-15"},
                                  {"cVenCode", "V01"}, {"cUnitCode", "V01"}, {"cExch_Name", "人民币"},
                                  {"cPBVVerifier", kNull}, {"bNegative", 0}, {"iNetLock", 0}});
    db.insertRow("PurBillVouchs", {{"PBVID", 1}, {"iSum", yuan(30)}, {"iOriSum", yuan(30)}});

    // Goods sent to C01 and not invoiced: 100 open of an audited note in
    // March, a return of 30 in February; an unaudited note and a settled
    // one are none. Goods received from V01: 80 in February.
    struct Note {
        int id;
        const char* no;
        const char* date;
        const char* verifier;
        int returned;
        double amount;
        double settled;
    };
    const Note notes[] = {{1, "D1", "2026-03-06", "审核人", 0, 120, 20},
                          {2, "D2", "2026-02-07", "审核人", 1, 30, 0},
                          {3, "D3", "2026-03-07", nullptr, 0, 500, 0},
                          {4, "D4", "2026-03-08", "审核人", 0, 70, 70}};
    for (const Note& n : notes) {
        db.insertRow("dispatchlist", {{"DLID", n.id}, {"cDLCode", n.no}, {"cVouchType", "05"}, {"dDate", n.date},
                                      {"cCusCode", "C01"}, {"cexch_name", "人民币"},
                                      {"cVerifier", n.verifier ? SqlValue(n.verifier) : SqlValue(kNull)},
                                      {"bReturnFlag", n.returned}});
        db.insertRow("dispatchlists", {{"DLID", n.id}, {"cInvCode", "A1"}, {"iQuantity", 1.0}, {"iSum", yuan(n.amount)},
                                       {"iNatSum", yuan(n.amount)}, {"iSettleSum", yuan(n.settled)},
                                       {"iNatSettleSum", yuan(n.settled)}});
    }
    db.insertRow("arap_GoodsIn", {{"ID", 1}, {"cCode", "G1"}, {"dDate", "2026-02-20"}, {"cVenCode", "V01"},
                                  {"cexch_name", "人民币"}, {"cHandler", "经手人"}, {"bRedVouch", 0}});
    db.insertRow("arap_GoodsIns", {{"ID", 1}, {"iQuantity", 4.0}, {"iSum", yuan(80)}, {"iOriSum", yuan(80)}});
}

// A computed report: its rows as texts by column name.
struct Sheet {
    QStringList columns;
    QList<QList<RptValue>> rows;
    QList<RptRowKind> kinds;

    QString at(int row, const char* col) const
    {
        const int c = int(columns.indexOf(QLatin1String(col)));
        return c < 0 ? QStringLiteral("?") : RptCellText(rows.at(row).at(c));
    }
    // The rows' texts of a few columns, joined by "|".
    QStringList lines(std::initializer_list<const char*> cols) const
    {
        QStringList out;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells;
            for (const char* c : cols) cells << at(r, c);
            out << cells.join(u'|');
        }
        return out;
    }
};

class StdReportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("std-reports-book-3"), fillBook); }
    static void TearDownTestSuite() { s_db.reset(); }

    void SetUp() override
    {
        s.db = std::shared_ptr<Db>(s_db->connect());
        s.side = Side::AR;
        s.operatorId = QStringLiteral("demo");
        s.loginDate = QDate(2026, 3, 15);
        s.calendar = AccountCalendar(2026);
    }

    // The report's stored definition, its defaults, then the given values.
    Sheet run(Side side, StdReportKind kind, const QList<QPair<QString, QStringList>>& values = {},
              const QString& groupColumn = QString())
    {
        s.side = side;
        const QString name = StdReportName(side, kind);
        const std::optional<RptDefinition> def = rptdefs::Find(*s.db, sideText(side), name);
        EXPECT_TRUE(def.has_value()) << name.toStdString();
        if (!def) return {};
        RptFormat format = def->format();
        if (!groupColumn.isEmpty())
            for (RptColumn& c : format.cols) c.TpyGroup = c.Name.compare(groupColumn, Qt::CaseInsensitive) == 0 ? 2 : 0;
        RptFilter filter = def->filter();
        InitReportFilter(s, name, filter, &format);
        for (const auto& [item, ends] : values) {
            RptFilterItem* i = filter.itemByName(item);
            EXPECT_NE(i, nullptr) << item.toStdString();
            if (!i) continue;
            i->setValue1(ends.value(0));
            i->setValue2(ends.value(1));
        }
        filter.prepare(true);
        StdLedgerData data(side, kind);
        Sheet sheet;
        sheet.columns = data.columns();
        data.compute(s, filter, format, [&](RptRow&& r) {
            sheet.rows.append(QList<RptValue>(r.values.begin(), r.values.end()));
            sheet.kinds.append(r.kind);
        });
        return sheet;
    }

    static inline std::unique_ptr<TestDatabase> s_db;
    Session s;
};

const QList<QPair<QString, QStringList>> kQ1{{"iMonth", {"1", "3"}}};

TEST_F(StdReportsTest, BalanceTableAgainstHandSums)
{
    const Sheet b = run(Side::AR, StdReportKind::Balance, kQ1);
    EXPECT_EQ(b.lines({"cDwCode", "cDwName", "qc", "jf", "df", "ye", "jf_f", "jf_s"}),
              (QStringList{"C01|一号客户|1,000.00|700.00|350.00|1,350.00|270.00|10",
                           "C02|二号客户||800.00|800.00||800.00|", "C03|三号客户||||||",
                           "合计||1,000.00|1,500.00|1,150.00|1,350.00|1,070.00|10"}));
    EXPECT_EQ(b.kinds.last(), RptRowKind::Total);

    // Later months: the first months' movement becomes the opening.
    EXPECT_EQ(run(Side::AR, StdReportKind::Balance, {{"iMonth", {"2", "3"}}}).lines({"cDwCode", "qc", "jf", "df", "ye"}).first(),
              QStringLiteral("C01|1,500.00|200.00|350.00|1,350.00"));
}

// The total table's months and subtotal, the detail ledger's running
// balance and the balance table's closing all agree.
TEST_F(StdReportsTest, TotalTableAndDetailLedgerAgreeWithTheBalanceTable)
{
    const Sheet t = run(Side::AR, StdReportKind::Total, kQ1);
    EXPECT_EQ(t.lines({"cDwCode", "cDwName", "iMonth", "qc", "jf", "df", "ye"}).mid(0, 4),
              (QStringList{"C01|一号客户|1|1,000.00|500.00||1,500.00", "C01|一号客户|2|1,500.00||300.00|1,200.00",
                           "C01|一号客户|3|1,200.00|200.00|50.00|1,350.00", "C01|小计||1,000.00|700.00|350.00|1,350.00"}));
    EXPECT_EQ(t.kinds.at(3), RptRowKind::Subtotal);

    const Sheet d = run(Side::AR, StdReportKind::Detail, kQ1 + QList<QPair<QString, QStringList>>{{"cDwCode", {"C01", "C01"}}});
    EXPECT_EQ(d.lines({"cDwCode", "dDate", "vid", "dgst", "cPzid", "jf", "df", "ye"}),
              (QStringList{"C01|||期初余额||||1,000.00", "C01|2026-01-10|I1|摘要I1|PZ-I1|500.00||1,500.00",
                           "C01|2026-02-05|R1|摘要R1|PZ-R1||300.00|1,200.00",
                           "C01|2026-03-03|O1|摘要O1|PZ-O1|200.00||1,400.00",
                           "C01|2026-03-04|H1|摘要H1|PZ-H1||50.00|1,350.00", "C01|||小计||700.00|350.00|1,350.00"}));
    EXPECT_EQ(d.at(1, "rate"), QStringLiteral("7"));
    EXPECT_EQ(d.at(1, "cSysId"), QStringLiteral("AR"));
    EXPECT_EQ(d.at(1, "price"), QStringLiteral("50"));

    // Every partner's closing is the same in the three reports.
    const Sheet b = run(Side::AR, StdReportKind::Balance, kQ1);
    const Sheet all = run(Side::AR, StdReportKind::Detail, kQ1);
    for (int r = 0; r + 1 < b.rows.size(); ++r) {
        const QString code = b.at(r, "cDwCode");
        QString detailLast;
        QString totalLast;
        for (int i = 0; i < all.rows.size(); ++i)
            if (all.at(i, "cDwCode") == code && all.kinds.at(i) == RptRowKind::Subtotal) detailLast = all.at(i, "ye");
        for (int i = 0; i < t.rows.size(); ++i)
            if (t.at(i, "cDwCode") == code && t.at(i, "iMonth") == QStringLiteral("3")) totalLast = t.at(i, "ye");
        EXPECT_EQ(detailLast, b.at(r, "ye")) << code.toStdString();
        EXPECT_EQ(totalLast, b.at(r, "ye")) << code.toStdString();
    }
}

TEST_F(StdReportsTest, DatesReplaceTheMonthsOnTheDetailLedger)
{
    const Sheet d = run(Side::AR, StdReportKind::Detail,
                        {{"dDate", {"2026-02-01", "2026-03-03"}}, {"cDwCode", {"C01", "C01"}}, {"iMonth", {"3", "3"}}});
    EXPECT_EQ(d.lines({"vid", "dgst", "jf", "df", "ye"}),
              (QStringList{"|期初余额|||1,500.00", "R1|摘要R1||300.00|1,200.00", "O1|摘要O1|200.00||1,400.00",
                           "|小计|200.00|300.00|1,400.00"}));
}

// The statement: by default every row with its running balance in the
// second block; settled, each document with its open balance followed by
// the rows that settled it.
TEST_F(StdReportsTest, StatementInBothModes)
{
    const QList<QPair<QString, QStringList>> c01{{"iMonth", {"1", "3"}}, {"cDwCode", {"C01", "C01"}}};
    const Sheet all = run(Side::AR, StdReportKind::Statement, c01);
    EXPECT_EQ(all.lines({"vid", "jf", "df", "ye", "ye2"}),
              (QStringList{"||||1,000.00", "I1|500.00|||1,500.00", "R1||300.00||1,200.00", "O1|200.00|||1,400.00",
                           "H1||50.00||1,350.00", "|700.00|350.00||1,350.00"}));
    const Sheet settled = run(Side::AR, StdReportKind::Statement, c01 + QList<QPair<QString, QStringList>>{{"dzmode", {"回款"}}});
    EXPECT_EQ(settled.lines({"vid", "jf", "df", "ye2"}),
              (QStringList{"|||1,000.00", "I1|500.00||200.00", "R1||300.00|", "O1|200.00||150.00", "H1||50.00|",
                           "|700.00|350.00|1,350.00"}));
    // Month 0 on the statement: the opening rows become movement.
    const Sheet fromZero = run(Side::AR, StdReportKind::Statement, {{"iMonth", {"0", "3"}}, {"cDwCode", {"C01", "C01"}}});
    EXPECT_EQ(fromZero.lines({"vid", "jf", "ye2"}).first(), QStringLiteral("||"));
    EXPECT_EQ(fromZero.lines({"vid", "jf", "ye2"}).last(), QStringLiteral("|1,700.00|1,350.00"));
}

// Each option alone, against the default run's figures of C01 (jf 700,
// df 350, ye 1,350) and the three partners.
TEST_F(StdReportsTest, OptionsOneByOne)
{
    struct Case {
        const char* what;
        QList<QPair<QString, QStringList>> values;
        QString groupColumn;
        QStringList expected;  // code|qc|jf|df|ye
    };
    const QList<Case> cases{
        {"red-letter offsets left out", {{"cIncHPDC", {"不包含"}}}, {},
         {"C01|1,000.00|700.00|300.00|1,400.00", "C02||800.00|800.00|", "C03||||", "合计|1,000.00|1,500.00|1,100.00|1,400.00"}},
        {"all-zero partners dropped", {{"includezero", {"否"}}}, {},
         {"C01|1,000.00|700.00|350.00|1,350.00", "C02||800.00|800.00|", "合计|1,000.00|1,500.00|1,150.00|1,350.00"}},
        {"one currency", {{"cExch_Name", {"美元"}}}, {}, {"C01||500.00||500.00", "合计||500.00||500.00"}},
        {"a partner range", {{"cDwCode", {"C02", "C03"}}}, {}, {"C02||800.00|800.00|", "C03||||", "合计||800.00|800.00|"}},
        {"unaudited documents", {{"UnVerify", {"包含"}}}, {},
         {"C01|1,000.00|850.00|350.00|1,500.00", "C02|70.00|840.00|815.00|95.00", "C03||||",
          "合计|1,070.00|1,690.00|1,165.00|1,595.00"}},
        {"unaudited receipts", {{"uncheck", {"包含"}}}, {},
         {"C01|1,000.00|700.00|400.00|1,300.00", "C02||800.00|800.00|", "C03||||", "合计|1,000.00|1,500.00|1,200.00|1,300.00"}},
        {"goods sent, not invoiced", {{"Out", {"包含"}}}, {},
         {"C01|1,000.00|770.00|350.00|1,420.00", "C02||800.00|800.00|", "C03||||", "合计|1,000.00|1,570.00|1,150.00|1,420.00"}},
        {"the related vendor's rows", {{"codw", {"包含"}}}, {},
         {"C01|600.00|950.00|950.00|600.00", "C02||800.00|800.00|", "C03||||", "合计|600.00|1,750.00|1,750.00|600.00"}},
        {"a split layout without the related rows", {{"ShowMode", {"应收应付分列"}}}, {},
         {"C01|1,000.00|700.00|350.00|1,350.00", "C02||800.00|800.00|", "C03||||", "合计|1,000.00|1,500.00|1,150.00|1,350.00"}},
        {"grouped by department", {}, QStringLiteral("cDeptCode"),
         {"|1,000.00|||1,000.00", "01||700.00|350.00|350.00", "02||800.00|800.00|", "合计|1,000.00|1,500.00|1,150.00|1,350.00"}},
    };
    for (const Case& c : cases) {
        const Sheet b = run(Side::AR, StdReportKind::Balance, kQ1 + c.values, c.groupColumn);
        const char* code = c.groupColumn.isEmpty() ? "cDwCode" : "cDeptCode";
        QStringList got;
        for (int r = 0; r < b.rows.size(); ++r)
            got << QStringList{b.at(r, code), b.at(r, "qc"),
                               b.at(r, "jf"), b.at(r, "df"), b.at(r, "ye")}
                       .join(u'|');
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // The detail ledger drops a partner whose figures are all 0 as well.
    const Sheet d = run(Side::AR, StdReportKind::Detail, kQ1 + QList<QPair<QString, QStringList>>{{"includezero", {"否"}}});
    EXPECT_FALSE(d.lines({"cDwCode"}).contains(QStringLiteral("C03")));
    EXPECT_TRUE(run(Side::AR, StdReportKind::Detail, kQ1).lines({"cDwCode"}).contains(QStringLiteral("C03")));
}

// Unaudited documents count by their document date: last year's in the
// opening, a month's in that month, a later one not at all; an audited or
// voided document is no addition.
TEST_F(StdReportsTest, UnauditedDocumentsByTheirDocumentDate)
{
    using Values = QList<QPair<QString, QStringList>>;
    const Values unaudited{{"UnVerify", {"包含"}}};
    EXPECT_EQ(run(Side::AR, StdReportKind::Total, kQ1 + unaudited + Values{{"cDwCode", {"C02", "C02"}}})
                  .lines({"cDwCode", "iMonth", "qc", "jf", "df", "ye"}),
              (QStringList{"C02|1|70.00||15.00|55.00", "C02|2|55.00|800.00|800.00|55.00", "C02|3|55.00|40.00||95.00",
                           "C02||70.00|840.00|815.00|95.00"}));
    EXPECT_EQ(run(Side::AR, StdReportKind::Balance, Values{{"iMonth", {"4", "4"}}, {"cDwCode", {"C02", "C02"}}} + unaudited)
                  .lines({"cDwCode", "qc", "jf", "ye"})
                  .first(),
              QStringLiteral("C02|95.00|90.00|185.00"));

    // The detail ledger with the unaudited receipts too: an invoice line by
    // line (on one day by amount), a refund as a negative credit, the
    // running balance through them.
    const Sheet d = run(Side::AR, StdReportKind::Detail,
                        kQ1 + unaudited + Values{{"uncheck", {"包含"}}, {"cDwCode", {"C01", "C01"}}});
    EXPECT_EQ(d.lines({"dDate", "vid", "jf", "df", "ye"}),
              (QStringList{"||||1,000.00", "2026-01-10|I1|500.00||1,500.00", "2026-02-05|R1||300.00|1,200.00",
                           "2026-02-12|S9|50.00||1,250.00", "2026-02-12|S9|100.00||1,350.00",
                           "2026-03-03|O1|200.00||1,550.00", "2026-03-04|H1||50.00|1,500.00",
                           "2026-03-10|K1||60.00|1,440.00", "2026-03-11|K2||-10.00|1,450.00", "||850.00|400.00|1,450.00"}));
    EXPECT_EQ(d.at(3, "jf_s"), QStringLiteral("1"));
    EXPECT_EQ(d.at(3, "price"), QStringLiteral("50"));
    EXPECT_EQ(d.at(3, "cSysId"), QStringLiteral("AR"));
    EXPECT_EQ(run(Side::AR, StdReportKind::Balance, kQ1 + unaudited + Values{{"uncheck", {"包含"}}}).at(0, "ye"),
              QStringLiteral("1,450.00"));

    // On the settlement statement an unaudited document is a document of
    // its own with its open balance.
    EXPECT_EQ(run(Side::AR, StdReportKind::Statement,
                  kQ1 + unaudited + Values{{"cDwCode", {"C02", "C02"}}, {"dzmode", {"回款"}}})
                  .lines({"vid", "jf", "df", "ye2"}),
              (QStringList{"|||70.00", "U2||15.00|-15.00", "I2|800.00||", "R2||800.00|", "U1|40.00||40.00",
                           "|840.00|815.00|95.00"}));

    // Goods received and not invoiced stand as a purchase invoice would.
    EXPECT_EQ(run(Side::AP, StdReportKind::Balance, kQ1 + Values{{"zangu", {"包含"}}})
                  .lines({"cDwCode", "qc", "jf", "df", "ye"})
                  .first(),
              QStringLiteral("V01|400.00|250.00|680.00|830.00"));

    // The payables side: the purchase invoice a credit, the payment a debit.
    EXPECT_EQ(run(Side::AP, StdReportKind::Balance, kQ1 + unaudited + Values{{"uncheck", {"包含"}}})
                  .lines({"cDwCode", "qc", "jf", "df", "ye"})
                  .first(),
              QStringLiteral("V01|400.00|270.00|630.00|760.00"));
}

// The related partner's rows stand under ours, signed as our side signs:
// in our columns, or in the second block when the layout is split; the
// balances take both.
TEST_F(StdReportsTest, RelatedPartnersRowsInTheSameOrTheSecondBlock)
{
    using Values = QList<QPair<QString, QStringList>>;
    const Values c01 = kQ1 + Values{{"codw", {"包含"}}, {"cDwCode", {"C01", "C01"}}};
    const Values split{{"ShowMode", {"应收应付分列"}}};
    EXPECT_EQ(run(Side::AR, StdReportKind::Detail, c01).lines({"vid", "cSysId", "jf", "df", "ye"}),
              (QStringList{"||||600.00", "I1|AR|500.00||1,100.00", "R1|AR||300.00|800.00", "P1|AP||600.00|200.00",
                           "O1|AR|200.00||400.00", "H1|AR||50.00|350.00", "F1|AP|250.00||600.00",
                           "||950.00|950.00|600.00"}));
    EXPECT_EQ(run(Side::AR, StdReportKind::Detail, c01 + split).lines({"vid", "jf", "df", "jf2", "df2", "ye"}),
              (QStringList{"|||||600.00", "I1|500.00||||1,100.00", "R1||300.00|||800.00", "P1||||600.00|200.00",
                           "O1|200.00||||400.00", "H1||50.00|||350.00", "F1|||250.00||600.00",
                           "|700.00|350.00|250.00|600.00|600.00"}));
    EXPECT_EQ(run(Side::AR, StdReportKind::Balance, c01 + split).lines({"cDwCode", "cDwName", "qc", "jf", "df", "jf2", "df2", "ye"}),
              (QStringList{"C01|一号客户|600.00|700.00|350.00|250.00|600.00|600.00",
                           "合计||600.00|700.00|350.00|250.00|600.00|600.00"}));
    EXPECT_EQ(run(Side::AR, StdReportKind::Total, c01 + split).lines({"iMonth", "qc", "jf", "df", "jf2", "df2", "ye"}).mid(1, 1),
              QStringList{QStringLiteral("2|1,100.00||300.00||600.00|200.00")});

    // From the payables side the same pair nets to the opposite figure.
    EXPECT_EQ(run(Side::AP, StdReportKind::Balance, kQ1 + Values{{"codw", {"包含"}}}).lines({"cDwCode", "qc", "jf", "df", "ye"}),
              (QStringList{"V01|-600.00|950.00|950.00|-600.00", "合计|-600.00|950.00|950.00|-600.00"}));
    // With the unaudited documents the related partner's come along.
    EXPECT_EQ(run(Side::AR, StdReportKind::Balance, c01 + Values{{"UnVerify", {"包含"}}}).at(0, "ye"),
              QStringLiteral("720.00"));
}

TEST_F(StdReportsTest, PayablesBalancesAreCreditLessDebit)
{
    EXPECT_EQ(run(Side::AP, StdReportKind::Balance, kQ1).lines({"cDwCode", "cDwName", "qc", "jf", "df", "ye"}),
              (QStringList{"V01|一号供应商|400.00|250.00|600.00|750.00", "合计||400.00|250.00|600.00|750.00"}));
    EXPECT_EQ(run(Side::AP, StdReportKind::Detail, kQ1).lines({"vid", "ye"}),
              (QStringList{"|400.00", "P1|1,000.00", "F1|750.00", "|750.00"}));
}

// With the customer rights in force an operator sees the customers he may
// see; without them every one.
TEST_F(StdReportsTest, DataRightsLimitThePartners)
{
    LoginEnv env(2026);
    std::shared_ptr<Db> conn = env.account();
    fillBook(*conn);
    env.addUser(QStringLiteral("u1"), QStringLiteral("张三"));
    const std::shared_ptr<Login> login = env.login(QStringLiteral("u1"), QStringLiteral("AR"), QDate(2026, 3, 15));
    ASSERT_TRUE(login) << env.lastError().toStdString();
    auto pub = std::make_shared<PubSvc>();
    std::shared_ptr<SysInfo> info;
    ASSERT_TRUE(pub->Init(*login, conn, info)) << pub->LastError().toStdString();
    s.db = conn;
    s.pub = pub;
    EXPECT_EQ(run(Side::AR, StdReportKind::Balance, kQ1).lines({"cDwCode"}),
              (QStringList{"C01", "C02", "C03", "合计"}));
    login->SetDataRightSwitches(QStringLiteral("customer=True"));
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Customer', '2', 0)");
    EXPECT_EQ(run(Side::AR, StdReportKind::Balance, kQ1).lines({"cDwCode", "ye"}),
              (QStringList{"C02|", "合计|"}));
    QStringList partners = run(Side::AR, StdReportKind::Detail, kQ1).lines({"cDwCode"});
    partners.removeDuplicates();
    EXPECT_EQ(partners, QStringList{QStringLiteral("C02")});
}

// The filter defaults: each end by itself, value and list value together,
// the value types, the aging end date, and nothing for other reports.
TEST_F(StdReportsTest, FilterDefaults)
{
    const auto item = [](const char* name, const QVariant& a = QString(), const QVariant& b = QString()) {
        RptFilterItem i;
        i.Name = QLatin1String(name);
        i.range = true;
        i.setValue1(a);
        i.setValue2(b);
        return i;
    };
    struct Case {
        const char* report;
        int closed;
        QDate login;
        RptFilterItem given;
        QVariant first;
        QVariant second;
    };
    const QVariant none = QString();
    const QList<Case> cases{
        {"应收余额表", 0, {2026, 3, 15}, item("IMONTH"), 3, 3},
        {"应收余额表", 0, {2026, 3, 15}, item("iMonth", 5), 5, 3},
        {"应收余额表", 0, {2026, 3, 15}, item("iMonth", 5, 7), 5, 7},
        {"应付对账单", 0, {2026, 3, 15}, item("dzmode"), QStringLiteral("明细"), none},
        {"应付对账单", 0, {2026, 3, 15}, item("dzmode", QStringLiteral("付款")), QStringLiteral("付款"), none},
        {"应收明细账", 0, {2026, 3, 15}, item("cIncHPDC"), QStringLiteral("包含"), none},
        {"应收明细账", 0, {2026, 3, 15}, item("ShowMode"), QStringLiteral("应收应付同列"), none},
        {"应收账龄分析", 3, {2026, 5, 20}, item("Enddate"), QDate(2026, 4, 30), none},
        {"应收账龄分析", 3, {2026, 4, 10}, item("Enddate"), QDate(2026, 4, 10), none},
        {"应收账龄分析", 12, {2026, 4, 10}, item("Enddate"), QDate(2026, 4, 10), none},
        {"应付账龄分析", 0, {2026, 4, 10}, item("cxtype"), QStringLiteral("供应商"), QStringLiteral("供应商")},
        {"应付账龄分析", 0, {2026, 4, 10}, item("fxMonth"), 6, none},
        {"应收核销明细表", 0, {2026, 4, 10}, item("dDate"), QDate(2026, 4, 1), QDate(2026, 4, 10)},
        {"应付核销明细表", 0, {2026, 4, 10}, item("spreadstyle"), QStringLiteral("根据应付展开其付款"), none},
        {"自定义报表", 0, {2026, 4, 10}, item("iMonth"), none, none},
        {"应收账龄分析", 0, {2026, 4, 10}, item("iMonth"), none, none},
    };
    for (const Case& c : cases) {
        s.lastClosedPeriod = c.closed;
        s.loginDate = c.login;
        RptFilter f;
        f.add(c.given);
        InitReportFilter(s, QString::fromUtf8(c.report), f, nullptr);
        const RptFilterItem& got = f.item(1);
        const std::string what = std::string(c.report) + " " + got.Name.toStdString();
        EXPECT_EQ(got.varValue, c.first) << what;
        EXPECT_EQ(got.varValue.typeId(), c.first.typeId()) << what;
        EXPECT_EQ(got.ListValue1, got.varValue) << what;
        EXPECT_EQ(got.varValue2, c.second) << what;
        EXPECT_EQ(got.ListValue2, got.varValue2) << what;
    }

    // Column flags on the standard reports only.
    RptFormat format;
    for (const char* n : {"cDwCode", "CCODE_NAME", "ccontractname", "jf", "dgst"}) format.cols.append(RptColumn{QLatin1String(n)});
    RptFormat other = format;
    RptFilter empty;
    InitReportFilter(s, QStringLiteral("应付总账表"), empty, &format);
    InitReportFilter(s, QStringLiteral("自定义报表"), empty, &other);
    QList<bool> flags;
    for (const RptColumn& c : format.cols) flags << c.CodeName;
    EXPECT_EQ(flags, (QList<bool>{true, true, true, false, false}));
    for (const RptColumn& c : other.cols) EXPECT_FALSE(c.CodeName);
}

// The routines: the report of the side and kind with its authority id,
// the kind's stored action emptied, the host given the module's context.
TEST_F(StdReportsTest, RoutinesOpenTheSidesReports)
{
    class Views : public IRptViews {
    public:
        bool runFilter(const QString& name, RptFilter& filter, const std::shared_ptr<RptRefInterface>&) override
        {
            shown << name;
            const RptFilterItem* m = filter.itemByName(QStringLiteral("iMonth"));
            month = m ? m->varValue : QVariant();
            return true;
        }
        void showReport(RptOpenReport& report) override { opened << report.def.name + u'|' + QString::number(report.rowKinds.size()); }
        void closeReport(RptOpenReport&) override {}
        QStringList shown;
        QStringList opened;
        QVariant month;
    };
    struct Case {
        Side side;
        StdReportKind kind;
        const char* name;
        const char* auth;
    };
    const QList<Case> cases{{Side::AP, StdReportKind::Detail, "应付明细账", "AP060202"},
                            {Side::AR, StdReportKind::Statement, "应收对账单", "AR060203"},
                            {Side::AR, StdReportKind::Balance, "应收余额表", "AR060204"},
                            {Side::AP, StdReportKind::Total, "应付总账表", "AP060201"}};
    for (const Case& c : cases) {
        s.side = c.side;
        Views views;
        QStringList asked;
        RptManager mgr([this] { return s; });
        mgr.setViews(&views);
        mgr.setRightCheck([&asked](const QString& id) {
            asked << id;
            return true;
        });
        InstallStandardReports(mgr);
        StdReportActions actions;
        actions.of(c.kind) = QStringLiteral("外币金额式");
        actions.of(StdReportKind::Balance == c.kind ? StdReportKind::Total : StdReportKind::Balance) = QStringLiteral("数量金额式");
        ShowStandardReport(mgr, s, c.kind, actions, QStringLiteral("help.qch"));
        EXPECT_EQ(views.shown, QStringList{QString::fromUtf8(c.name)});
        EXPECT_EQ(views.month, QVariant(3));
        ASSERT_EQ(views.opened.size(), 1);
        EXPECT_TRUE(views.opened.first().startsWith(QString::fromUtf8(c.name) + u'|'));
        EXPECT_NE(views.opened.first(), QString::fromUtf8(c.name) + QStringLiteral("|0"));
        EXPECT_TRUE(asked.contains(QLatin1String(c.auth))) << c.name;
        EXPECT_TRUE(actions.of(c.kind).isEmpty());
        EXPECT_FALSE((StdReportKind::Balance == c.kind ? actions.gTotalAction : actions.gBalanceAction).isEmpty());
        EXPECT_EQ(mgr.hostSys().sysId(), sideText(c.side));
        EXPECT_EQ(mgr.hostSys().connection(), s.db);
        EXPECT_EQ(mgr.hostSys().helpPath(), QStringLiteral("help.qch"));
    }
    // A new login empties every stored action.
    StdReportActions a;
    int one = 0;
    int two = 0;
    a.watchLogin(&one);
    a.gDetailAction = QStringLiteral("金额式");
    a.watchLogin(&one);
    EXPECT_EQ(a.gDetailAction, QStringLiteral("金额式"));
    a.watchLogin(&two);
    EXPECT_TRUE(a.gDetailAction.isEmpty());
}

// The eight names get their data object, a drill-down object and their
// actions ("..." on the detail ledgers only); any other name nothing.
TEST_F(StdReportsTest, DataLibraryHandsOverTheStandardReportsOnly)
{
    clsDataLibrary lib;
    struct Asked {
        bool data = false;
        bool sub = false;
        QStringList actions;
        bool none = true;
    };
    const auto ask = [&](const QString& name) {
        std::shared_ptr<IRptDataObject> data;
        std::shared_ptr<IRptGetSub> sub;
        std::shared_ptr<RptRefInterface> ref;
        std::shared_ptr<RptFilter> filter;
        QVariant user;
        bool shield = false;
        bool high = false;
        std::shared_ptr<RptActionList> actions;
        EXPECT_TRUE(lib.GetCallBackPoint(name, data, sub, ref, filter, user, shield, actions, high));
        Asked a;
        a.data = data != nullptr;
        a.sub = dynamic_cast<clsGetSub*>(sub.get()) != nullptr;
        a.actions = actions ? actions->actions() : QStringList();
        a.none = !data && !sub && !actions && !ref && !filter && !user.isValid() && !shield && !high;
        return a;
    };
    const QStringList four{"金额式", "外币金额式", "数量外币式", "数量金额式"};
    for (Side side : {Side::AR, Side::AP})
        for (StdReportKind kind : {StdReportKind::Total, StdReportKind::Balance, StdReportKind::Detail, StdReportKind::Statement}) {
            const Asked a = ask(StdReportName(side, kind));
            EXPECT_TRUE(a.data && a.sub);
            EXPECT_EQ(a.actions, kind == StdReportKind::Detail ? QStringList{"..."} + four : four);
        }
    for (const char* other : {"应收账龄分析", "自定义报表"}) EXPECT_TRUE(ask(QString::fromUtf8(other)).none) << other;
}

// A format with the columns the formats switch, all hidden or all shown.
RptFormat amountColumns(bool visible)
{
    RptFormat f;
    for (const char* c : {"rate", "price", "qc_f", "qc_s", "qc", "jf_f", "jf_s", "jf", "df_f", "df_s", "df", "ye_f",
                          "ye_s", "ye", "jf_f2", "jf_s2", "jf2", "df_f2", "df_s2", "df2", "ye_f2", "ye_s2", "ye2"}) {
        RptColumn col;
        col.Name = QLatin1String(c);
        col.visible = visible;
        f.cols.append(col);
    }
    return f;
}

QString shown(const RptFormat& f)
{
    QStringList out;
    for (const RptColumn& c : f.cols)
        if (c.visible) out << c.Name;
    return out.join(u' ');
}

TEST(StdReportFormats, ApplyRepFormatAsTheTableSays)
{
    struct Case {
        const char* action;
        const char* report;
        bool split;
        bool detail;
        bool startShown;
        const char* shown;
    };
    const Case cases[] = {
        {"金额式", "应收余额表", false, false, false, "qc jf df ye"},
        {"外币金额式", "应收余额表", false, false, false, "rate qc_f qc jf_f jf df_f df ye_f ye"},
        {"数量外币式", "应付总账表", true, false, false,
         "rate price qc_f qc_s qc jf_f jf_s jf df_f df_s df ye_f ye_s ye jf_f2 jf_s2 jf2 df_f2 df_s2 df2"},
        {"数量金额式", "应收明细账", true, false, false, "price qc_s qc jf_s jf df_s df ye_s ye jf_s2 jf2 df_s2 df2"},
        // Without the split flag the second block keeps what it had.
        {"金额式", "应收总账表", false, false, true, "qc jf df ye jf_f2 jf_s2 jf2 df_f2 df_s2 df2 ye_f2 ye_s2 ye2"},
        // The statements: the first block's balance by the detail flag, the second's by the format.
        {"外币金额式", "应收对账单", false, true, false, "rate qc_f qc jf_f jf df_f df ye_f2 ye2"},
        {"外币金额式", "应付对账单", false, false, false, "rate qc_f qc jf_f jf df_f df ye_f ye ye_f2 ye2"},
        {"数量金额式", "应收对账单", false, true, true, "price qc_s qc jf_s jf df_s df jf_f2 jf_s2 jf2 df_f2 df_s2 df2 ye_s2 ye2"},
        {"金额式", "应收对账单", false, false, false, "qc jf df ye ye2"},
        // Anything else changes nothing.
        {"...", "应收对账单", true, true, true, nullptr},
        {"金额式 ", "应收余额表", true, false, false, ""},
    };
    for (const Case& c : cases) {
        RptFormat f = amountColumns(c.startShown);
        const QString before = shown(f);
        ApplyRepFormat(QString::fromUtf8(c.action), QString::fromUtf8(c.report), c.split, c.detail, f);
        EXPECT_EQ(shown(f), c.shown ? QString::fromUtf8(c.shown) : before) << c.action << " " << c.report;
    }
}

TEST(StdReportFormats, LayoutFlagsReadTheItemsInTheirOrder)
{
    struct Case {
        QList<QPair<const char*, const char*>> items;
        bool split;
        bool detail;
    };
    const QList<Case> cases{
        {{{"codw", "包含"}, {"ShowMode", "应收应付分列"}, {"dzmode", "明细"}}, true, true},
        {{{"codw", "包含"}, {"ShowMode", "应收应付同列"}}, false, false},
        {{{"CODW", "包含"}}, true, false},
        // ShowMode before codw: codw alone decides.
        {{{"ShowMode", "应收应付同列"}, {"codw", "包含"}}, true, false},
        {{{"codw", "不包含"}, {"showmode", "应收应付分列"}, {"dzmode", "回款"}}, false, false},
        {{{"codw", " 包含"}, {"dzmode", ""}}, false, false},
    };
    for (const Case& c : cases) {
        RptFilter f;
        for (const auto& [name, value] : c.items) {
            RptFilterItem i;
            i.Name = QLatin1String(name);
            i.setValue1(QString::fromUtf8(value));
            f.add(i);
        }
        const StdLayoutFlags flags = StdReportLayoutFlags(f);
        EXPECT_EQ(flags.split, c.split) << c.items.first().first;
        EXPECT_EQ(flags.detail, c.detail) << c.items.first().first;
    }
}

// The viewers of the drill-downs, recording what they were asked.
class RecordingViewers : public IStdDrillViewers {
public:
    QString choose(const QStringList& lines) override
    {
        calls << QStringLiteral("choose:") + lines.join(u',');
        return answer;
    }
    void showDocuments(const QString& sysId, const QString& typeCode, const QString& documentNo) override
    {
        calls << QStringLiteral("documents:%1|%2|%3").arg(sysId, typeCode, documentNo);
    }
    void showVoucher(const QString& sysId, const QString& outSysName, int period, const QString& outSign,
                     const QString& outId) override
    {
        calls << QStringLiteral("voucher:%1|%2|%3|%4|%5").arg(sysId, outSysName).arg(period).arg(outSign, outId);
    }
    bool claim(const QString& function) override
    {
        calls << QStringLiteral("claim:") + function;
        return claimAnswer;
    }
    void release(const QString& function) override { calls << QStringLiteral("release:") + function; }
    std::shared_ptr<StdContractView> showContract(const QString& contractId) override
    {
        calls << QStringLiteral("contract:") + contractId;
        struct View : StdContractView {
            explicit View(QStringList& c) : calls(c) {}
            void ShutDown() override { calls << QStringLiteral("shutdown"); }
            QStringList& calls;
        };
        return std::make_shared<View>(calls);
    }
    QString answer;
    bool claimAnswer = true;
    QStringList calls;
};

// The views of the manager: every filter confirmed as it comes.
class ConfirmingViews : public IRptViews {
public:
    bool runFilter(const QString&, RptFilter&, const std::shared_ptr<RptRefInterface>&) override { return true; }
    void showReport(RptOpenReport& report) override { shown << report.def.name; }
    void closeReport(RptOpenReport&) override {}
    QStringList shown;
};

class StdDrillTest : public StdReportsTest {
protected:
    void SetUp() override
    {
        StdReportsTest::SetUp();
        mgr = std::make_unique<RptManager>([this] { return s; });
        mgr->setViews(&views);
        mgr->setRightCheck([](const QString&) { return true; });
        StdDrillContext ctx;
        ctx.actions = [this]() -> StdReportActions& { return actions; };
        ctx.viewers = viewers;
        InstallStandardReports(*mgr, ctx);
    }
    void TearDown() override { mgr.reset(); }

    RptOpenReport& open(StdReportKind kind, const QStringList& partner = {})
    {
        ShowStandardReport(*mgr, s, kind, actions, QString());
        RptOpenReport* r = mgr->openReport(StdReportName(s.side, kind));
        EXPECT_NE(r, nullptr);
        if (!partner.isEmpty()) {
            r->filter->itemByName(QStringLiteral("cDwCode"))->setValue1(partner.first());
            r->filter->itemByName(QStringLiteral("cDwCode"))->setValue2(partner.last());
            r->filter->itemByName(QStringLiteral("iMonth"))->setValue1(1);
            mgr->compute(*r, {});
        }
        return *r;
    }
    // The data row whose cell of the column reads the text.
    static int rowOf(const RptOpenReport& r, const char* column, const QString& text)
    {
        const int c = r.format.GetColByname(QLatin1String(column));
        const RptGrid& g = r.ObjReportListForm.MSHFlexGrid1;
        for (int row = 0; row < g.rows(); ++row)
            if (g.TextMatrix(row, c) == text) return row;
        return -1;
    }
    static QString cell(const RptOpenReport& r, int row, const char* column)
    {
        return r.ObjReportListForm.MSHFlexGrid1.TextMatrix(row, r.format.GetColByname(QLatin1String(column)));
    }

    ConfirmingViews views;
    std::shared_ptr<RecordingViewers> viewers = std::make_shared<RecordingViewers>();
    StdReportActions actions;
    std::unique_ptr<RptManager> mgr;
};

// A double click on a balance-table row opens the detail ledger of that
// partner, without the chooser; the balance table's action is kept.
TEST_F(StdDrillTest, BalanceTableRowOpensThatPartnersDetailLedger)
{
    RptOpenReport& balance = open(StdReportKind::Balance);
    const int row = rowOf(balance, "cDwCode", QStringLiteral("C02"));
    ASSERT_GE(row, 0);
    mgr->runAction(balance, QStringLiteral("..."), row);
    RptOpenReport* detail = mgr->openReport(QStringLiteral("应收明细账"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->filter->itemByName(QStringLiteral("cDwCode"))->varValue.toString(), QStringLiteral("C02"));
    EXPECT_EQ(detail->filter->itemByName(QStringLiteral("cDwCode"))->varValue2.toString(), QStringLiteral("C02"));
    const RptGrid& rows = detail->ObjReportListForm.MSHFlexGrid1;
    ASSERT_GT(rows.rows(), 0);
    for (int r = 0; r < rows.rows(); ++r) EXPECT_EQ(cell(*detail, r, "cDwCode"), QStringLiteral("C02"));
    EXPECT_TRUE(viewers->calls.isEmpty());
    EXPECT_EQ(actions.gBalanceAction, QStringLiteral("..."));
    EXPECT_TRUE(actions.gDetailAction.isEmpty());
    // The two reports' filters are apart from here on.
    EXPECT_NE(detail->filter, balance.filter);

    // No header column names the partner: the item is emptied.
    RptGrid& head = balance.ObjReportListForm.GridTitle;
    const int cols = head.cols();
    head.clear();
    head.addRow(QStringList(cols, QStringLiteral("x")));
    head.addRow(QStringList(cols, QStringLiteral("y")));
    mgr->runAction(balance, QStringLiteral("金额式"), row);
    EXPECT_EQ(balance.filter->itemByName(QStringLiteral("cDwCode"))->varValue.toString(), QString());
    EXPECT_EQ(actions.gBalanceAction, QStringLiteral("金额式"));
}

// A format action hides the grouping columns but those of the group
// column, and formats the amounts.
TEST_F(StdDrillTest, FormatActionShowsTheGroupAndTheFormatsColumns)
{
    RptOpenReport& balance = open(StdReportKind::Balance);
    RptFormat& f = balance.format;
    f.colVisible(f.GetColByname(QStringLiteral("cDeptCode")), true);
    f.colVisible(f.GetColByname(QStringLiteral("cDwAbbName")), false);
    mgr->runAction(balance, QStringLiteral("外币金额式"), -1);
    EXPECT_FALSE(f.isVisible(f.GetColByname(QStringLiteral("cDeptCode"))));
    for (const char* c : {"cDwCode", "cDwName", "cDwAbbName", "qc_f", "ye_f", "rate", "ye"})
        EXPECT_TRUE(f.isVisible(f.GetColByname(QLatin1String(c)))) << c;
    for (const char* c : {"qc_s", "price"}) EXPECT_FALSE(f.isVisible(f.GetColByname(QLatin1String(c)))) << c;
    EXPECT_EQ(actions.gBalanceAction, QStringLiteral("外币金额式"));
    EXPECT_TRUE(viewers->calls.isEmpty());
}

// A receipt of 2,000.00 written off against a document of 2,131.31 with a
// cash discount of 131.31, as the write-off engine leaves its rows: the
// detail ledger lists the write-off's rows by the processing's kind and the
// document each settles, never as receipts; 联查单据 on such a row opens
// the settled document.
TEST_F(StdDrillTest, AWriteOffIsListedByItsKindAndTheDocumentItSettles)
{
    Transaction tx(*s.db);
    struct Row {
        const char* date;
        const char* type;
        const char* id;
        double debit, credit;
        const char* coType;
        const char* coId;
        const char* proc;
        int iFlag;
    };
    const Row rows[] = {
        {"2026-02-01", "R0", "X1", 2131.31, 0, "R0", "X1", "R0", 0},
        {"2026-02-05", "48", "K1", 0, 2000, "48", "K1", "48", 0},
        {"2026-02-06", "48", "K1", 0, 2000, "R0", "X1", "9P", 0},
        {"2026-02-06", "9O", "ZK01", 0, 131.31, "R0", "X1", "9P", 0},
        {"2026-02-06", "9O", "ZK01", 131.31, 0, "R0", "X1", "9P", 7},
        {"2026-02-06", "48", "K1", 0, -2000, "48", "K1", "9P", 0},
    };
    for (const Row& r : rows)
        s.db->insertRow(QStringLiteral("Ap_Detail"),
                        {{"cFlag", "AR"}, {"cDwCode", "C09"}, {"iPeriod", 2}, {"dRegDate", r.date}, {"dVouchDate", r.date},
                         {"cVouchType", r.type}, {"cVouchID", r.id}, {"iDAmount", yuan(r.debit)}, {"iCAmount", yuan(r.credit)},
                         {"iDAmount_f", yuan(r.debit)}, {"iCAmount_f", yuan(r.credit)}, {"iFlag", r.iFlag},
                         {"cExch_Name", "人民币"}, {"iExchRate", 1.0}, {"cCoVouchType", r.coType}, {"cCoVouchID", r.coId},
                         {"cProcStyle", r.proc}, {"cCancelNo", QStringLiteral("HX01")}});
    RptOpenReport& detail = open(StdReportKind::Detail, {"C09", "C09"});
    QStringList shown;
    const RptGrid& g = detail.ObjReportListForm.MSHFlexGrid1;
    for (int row = 0; row < g.rows(); ++row)
        shown << QStringList{cell(detail, row, "vType"), cell(detail, row, "vid"), cell(detail, row, "jf"),
                             cell(detail, row, "df")}
                     .join(u'|');
    EXPECT_EQ(shown, (QStringList{"|||", "应收单|X1|2,131.31|", "收款单|K1||2,000.00", "核销|X1||2,000.00",
                                  "现金折扣|X1||131.31", "核销|K1||-2,000.00", "||2,131.31|2,131.31"}));

    const int settling = rowOf(detail, "vType", QStringLiteral("现金折扣"));
    ASSERT_GE(settling, 0);
    viewers->answer = QStringLiteral("联查单据");
    for (const int row : {settling, settling - 1}) {
        viewers->calls.clear();
        mgr->runAction(detail, QStringLiteral("..."), row);
        EXPECT_EQ(viewers->calls.value(1), QStringLiteral("documents:AR|R0|X1"));
    }
}

// The chooser of a detail-ledger row and each of its lines.
TEST_F(StdDrillTest, ChooserOnADetailLedgerRow)
{
    Transaction tx(*s.db);
    s.db->exec(QStringLiteral("UPDATE Ap_Detail SET cContractID = 'HT-9' WHERE cVouchID = 'I1' AND iFlag = 0"));
    s.db->insertRow(QStringLiteral("GL_accvouch"), {{"iPeriod", 1}, {"csign", "记"}, {"ino_id", 7}, {"inid", 1},
                                                   {"coutsysname", "AR"}, {"ioutperiod", 1}, {"coutsign", "AR"},
                                                   {"coutno_id", "PZ-I1"}});
    RptOpenReport& detail = open(StdReportKind::Detail, {"C01", "C01"});
    const int opening = rowOf(detail, "dgst", QStringLiteral("期初余额"));
    const int invoice = rowOf(detail, "vid", QStringLiteral("I1"));
    const int receipt = rowOf(detail, "vid", QStringLiteral("R1"));
    ASSERT_GE(opening, 0);
    ASSERT_GE(invoice, 0);
    ASSERT_GE(receipt, 0);
    const QString chooser = QStringLiteral("choose:联查余额表,联查单据,联查凭证,联查合同");
    const auto pick = [&](const char* line, int row) {
        viewers->calls.clear();
        viewers->answer = QString::fromUtf8(line);
        mgr->runAction(detail, QStringLiteral("..."), row);
        return viewers->calls;
    };

    // Closed without a click: nothing; "..." stays the stored action, so a
    // confirmed filter later applies no format.
    EXPECT_EQ(pick("", invoice), QStringList{chooser});
    EXPECT_EQ(actions.gDetailAction, QStringLiteral("..."));

    EXPECT_EQ(pick("联查单据", opening), QStringList{chooser});
    // The row's type name back to the code of the invoice it came from.
    EXPECT_FALSE(cell(detail, invoice, "vType").isEmpty());
    EXPECT_EQ(pick("联查单据", invoice), (QStringList{chooser, QStringLiteral("documents:AR|26|I1")}));

    EXPECT_EQ(pick("联查凭证", invoice), (QStringList{chooser, QStringLiteral("voucher:AR|AR|1|AR|PZ-I1")}));
    // A voucher id no voucher line carries, and a row without one: nothing.
    EXPECT_EQ(pick("联查凭证", receipt), QStringList{chooser});
    EXPECT_EQ(pick("联查凭证", opening), QStringList{chooser});

    EXPECT_EQ(pick("联查合同", invoice),
              (QStringList{chooser, QStringLiteral("claim:AR060108"), QStringLiteral("contract:HT-9"), QStringLiteral("release:AR060108")}));
    EXPECT_EQ(pick("联查合同", receipt), (QStringList{chooser, QStringLiteral("claim:AR060108"), QStringLiteral("release:AR060108")}));
    viewers->claimAnswer = false;
    EXPECT_EQ(pick("联查合同", invoice), (QStringList{chooser, QStringLiteral("claim:AR060108")}));

    // A format without cSysId opens the module's own documents.
    detail.format.cols[detail.format.GetColByname(QStringLiteral("cSysId"))].Name = QStringLiteral("xSysId");
    s.side = Side::AP;
    const QStringList own = pick("联查单据", invoice);
    ASSERT_EQ(own.size(), 2);
    EXPECT_TRUE(own.at(1).startsWith(QStringLiteral("documents:AP|"))) << own.at(1).toStdString();
    s.side = Side::AR;

    // "联查余额表" opens the balance table under the ledger's filter.
    EXPECT_EQ(pick("联查余额表", invoice), QStringList{chooser});
    RptOpenReport* balance = mgr->openReport(QStringLiteral("应收余额表"));
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(balance->filter->itemByName(QStringLiteral("cDwCode"))->varValue.toString(), QStringLiteral("C01"));
    EXPECT_EQ(rowOf(*balance, "cDwCode", QStringLiteral("C02")), -1);

    // The contract viewer the drill-down kept ends with it.
    viewers->calls.clear();
    mgr->closeReport(QStringLiteral("应收明细账"));
    EXPECT_EQ(viewers->calls, QStringList{QStringLiteral("shutdown")});
    tx.rollback();
}

// On a statement with "明细" the chosen format leaves the first block's
// balance hidden; a total table offers no chooser.
TEST_F(StdDrillTest, StatementFormatAndTotalTableDrill)
{
    RptOpenReport& statement = open(StdReportKind::Statement);
    statement.filter->itemByName(QStringLiteral("dzmode"))->setValue1(QStringLiteral("明细"));
    mgr->runAction(statement, QStringLiteral("外币金额式"), -1);
    const RptFormat& f = statement.format;
    for (const char* c : {"ye", "ye_f", "ye_s2"}) EXPECT_FALSE(f.isVisible(f.GetColByname(QLatin1String(c)))) << c;
    for (const char* c : {"ye2", "ye_f2"}) EXPECT_TRUE(f.isVisible(f.GetColByname(QLatin1String(c)))) << c;
    EXPECT_EQ(actions.gStatementAction, QStringLiteral("外币金额式"));

    RptOpenReport& total = open(StdReportKind::Total);
    mgr->runAction(total, QStringLiteral("..."), 0);
    EXPECT_TRUE(viewers->calls.isEmpty());
    EXPECT_EQ(mgr->openReports(), (QStringList{QStringLiteral("应收对账单"), QStringLiteral("应收总账表")}));
    EXPECT_EQ(actions.gTotalAction, QStringLiteral("..."));
}

}  // namespace
