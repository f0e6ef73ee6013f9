// The reconciliation with the general ledger over a small book: vouchers
// made here, a line entered in the general ledger by hand, a line changed
// by hand, rows without voucher, openings, two currencies and quantities,
// a department and an item account and the payables side. Every figure is
// checked against sums worked out by hand.
#include "platform/db/Db.h"
#include "platform/suite/Reconciliation.h"
#include "support/TestDatabase.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// Fills one account database with subledger rows in Ap_Detail and general ledger lines in
// GL_accvouch, then compares what DzQuery and DzDetailQuery return with fixed figures. fillBook
// runs through the suite setup, and every test then queries that same book over its own
// connection, so a changed row or line can move the sums of several tests. A test sets the
// session's side, builds a request for March 2025 and passes it to run, which flattens the records
// into a map and leaves their order and names in the fixture. The detail query is read directly
// instead.
const QString U = QStringLiteral("人民币");

// Amounts are stored as whole ten-thousandths, so 40 becomes 400000. Rounding matters because a
// decimal fraction may sit just below its true value as a double, and a plain cast would then lose
// one unit.
qlonglong units(double v) { return qlonglong(std::llround(v * 10000)); }
Money yuan(double v) { return Money::fromUnits(units(v)); }
// Goes back from stored units to a plain number. The book's local amounts are whole, so the
// division is exact and the tests can compare vectors of doubles with plain equality.
double amount(Money m) { return double(m.units()) / 10000.0; }

// One row of Ap_Detail in short form. Null pointers mean the column is left out of the insert, and
// the defaults describe a local-currency row without voucher, department or item.
struct SideRow {
    const char* flag;
    const char* partner;
    const char* account;
    // Period 0 marks an opening, which carries no date. The dated rows use the month as their
    // period, so 2 falls before the requested range, 3 inside it and 4 after it.
    int period;
    const char* date;
    double debit, credit;
    // A dated row without this id counts only when the request sets binc. The opening of period 0
    // has none either, yet it is expected in both cases.
    const char* pzid = nullptr;
    const char* currency = "人民币";
    double foreign = 0;  // on whichever side is not 0
    double quantity = 0;
    // The one row with 3 here repeats PZ2's debit of 300 and must stay out of the sums: C01's
    // local debit is 330, not 630.
    int iFlag = 0;
    const char* dept = nullptr;
    const char* item = nullptr;
    const char* id = "0000000001";
};

// One line of GL_accvouch in short form, with md the debit and mc the credit. Unlike a subledger
// row it leaves the currency null for local amounts, and the query still has to report such a line
// under the session's local currency.
struct GlLine {
    int period;
    const char* date;
    const char* account;
    const char* partner;
    double md, mc;
    const char* outNo = nullptr;
    // Lines passed on from the subledger name their system here. Openings and the line entered by
    // hand pass null, which is what makes the source system come out empty in the detail list.
    const char* outSys = "AR";
    const char* currency = nullptr;
    double foreign = 0;
    double quantity = 0;
    int iflag = 0;
    const char* dept = nullptr;
    const char* item = nullptr;
    int no = 1;
};

void fillBook(Db& db)
{
    // Adds one account whose optional attributes are written only when given. The side in cother
    // is what makes it a control account: 6001 has none, so its line of 77 must not reach any
    // record. An item account also needs its item class, 97, which ties it to the fitem row and
    // the fitemss97 table below.
    auto account = [&](const char* code, const char* side, const char* currency = nullptr, const char* measure = nullptr,
                       bool dept = false, bool item = false) {
        ColumnValues v{{QStringLiteral("ccode"), QString::fromLatin1(code)},
                       {QStringLiteral("ccode_name"), QStringLiteral("科目") + QString::fromLatin1(code)},
                       {QStringLiteral("igrade"), 1},
                       {QStringLiteral("bend"), 1},
                       {QStringLiteral("bdept"), dept ? 1 : 0},
                       {QStringLiteral("bitem"), item ? 1 : 0}};
        if (side) v.push_back({QStringLiteral("cother"), QString::fromLatin1(side)});
        if (currency) v.push_back({QStringLiteral("cexch_name"), QString::fromLatin1(currency)});
        if (measure) v.push_back({QStringLiteral("cmeasure"), QString::fromUtf8(measure)});
        if (item) v.push_back({QStringLiteral("cass_item"), QStringLiteral("97")});
        db.insertRow(QStringLiteral("code"), v);
    };
    // The accounts differ in one respect each, so a test can pick a case by code: 1122 is plain,
    // 112203 has a currency and a unit, 112204 splits by department and 112205 by item.
    account("1122", "AR");
    account("112203", "AR", "USD", "件");
    account("112204", "AR", nullptr, nullptr, true);
    account("112205", "AR", nullptr, nullptr, false, true);
    account("2202", "AP");
    account("6001", nullptr);
    // The last code holds an apostrophe, which would end a quoted SQL text early if a query pasted
    // the code into its statement.
    for (const char* c : {"C01", "C02", "C03", "C04'X"})
        db.insertRow(QStringLiteral("Customer"), {{QStringLiteral("cCusCode"), QString::fromLatin1(c)},
                                                  {QStringLiteral("cCusName"), QStringLiteral("客户") + QString::fromLatin1(c)},
                                                  {QStringLiteral("cCusAbbName"), QStringLiteral("简") + QString::fromLatin1(c)}});
    db.insertRow(QStringLiteral("Vendor"), {{QStringLiteral("cVenCode"), QStringLiteral("V01")},
                                            {QStringLiteral("cVenName"), QStringLiteral("供方一")},
                                            {QStringLiteral("cVenAbbName"), QStringLiteral("供一")}});
    for (const char* d : {"D1", "D2"})
        db.insertRow(QStringLiteral("Department"), {{QStringLiteral("cDepCode"), QString::fromLatin1(d)},
                                                    {QStringLiteral("cDepName"), QStringLiteral("部门") + QString::fromLatin1(d)}});
    db.insertRow(QStringLiteral("fitem"), {{QStringLiteral("citem_class"), QStringLiteral("97")},
                                           {QStringLiteral("citem_name"), QStringLiteral("测试项目")}});
    // The item names of class 97 live in a table of their own, which has to exist before the
    // insert below. The by-account test reads the name of I1 from here.
    db.exec(QStringLiteral("CREATE TABLE fitemss97 (citemcode VARCHAR(20), citemname VARCHAR(60))"));
    db.insertRow(QStringLiteral("fitemss97"), {{QStringLiteral("citemcode"), QStringLiteral("I1")},
                                               {QStringLiteral("citemname"), QStringLiteral("项目一")}});

    // Rows pair with the ledger lines further down by voucher id. Two pairs disagree in amount,
    // PZ4 with 50 against 60 and PZ9 with 30 against 25, and the detail test expects exactly those
    // to be listed. Change an amount on one side only and the voucher turns into a difference.
    const SideRow rows[] = {
        {"AR", "C01", "1122", 0, nullptr, 1000, 0},                             // opening
        {"AR", "C01", "1122", 2, "2025-02-10", 500, 0, "PZ1"},                  // before the start: opening
        {"AR", "C01", "1122", 3, "2025-03-05", 300, 0, "PZ2"},                  //
        {"AR", "C01", "1122", 3, "2025-03-05", 300, 0, "PZ2", "人民币", 0, 0, 3},  // a copy of the voucher: never counted
        {"AR", "C01", "1122", 3, "2025-03-20", 0, 200, nullptr, "人民币", 0, 0, 0, nullptr, nullptr, "0000000009"},  // no voucher
        {"AR", "C01", "112203", 3, "2025-03-06", 700, 0, "PZ3", "USD", 100, 5.5},
        {"AR", "C02", "1122", 3, "2025-03-07", 0, 50, "PZ4"},
        {"AR", "C01", "1122", 4, "2025-04-02", 999, 0, "PZ5"},  // after the end
        {"AR", "C02", "112204", 3, "2025-03-08", 80, 0, "PZ6", "人民币", 0, 0, 0, "D1"},
        {"AR", "C02", "112204", 3, "2025-03-08", 20, 0, "PZ6", "人民币", 0, 0, 0, "D2"},
        {"AR", "C01", "112205", 3, "2025-03-09", 30, 0, "PZ9", "人民币", 0, 0, 0, nullptr, "I1"},
        {"AR", "C03", "1122", 3, "2025-03-10", 10, 0, "PZ8"},
        {"AR", "C04'X", "1122", 3, "2025-03-10", 1, 0, "PZ10"},
        {"AP", "V01", "2202", 0, nullptr, 0, 100},
        {"AP", "V01", "2202", 3, "2025-03-09", 30, 400, "PZ7"},
    };
    for (const SideRow& r : rows) {
        // Without a foreign amount the _f columns repeat the local ones, so a debit of 300 is
        // stored as 3000000 in both. With one, the figure goes to the side that holds the local
        // amount: PZ3 gets 700 in iDAmount, 100 in iDAmount_f and 0 in both credit columns.
        const bool foreign = r.foreign != 0;
        ColumnValues v{{QStringLiteral("cFlag"), QLatin1String(r.flag)},
                       {QStringLiteral("iPeriod"), r.period},
                       {QStringLiteral("cDwCode"), QString::fromLatin1(r.partner)},
                       {QStringLiteral("cCode"), QLatin1String(r.account)},
                       {QStringLiteral("cExch_Name"), QString::fromUtf8(r.currency)},
                       {QStringLiteral("cVouchType"), QStringLiteral("R0")},
                       {QStringLiteral("cVouchID"), QLatin1String(r.id)},
                       {QStringLiteral("cDigest"), QStringLiteral("摘要")},
                       {QStringLiteral("iDAmount"), units(r.debit)},
                       {QStringLiteral("iCAmount"), units(r.credit)},
                       {QStringLiteral("iDAmount_f"), units(foreign ? (r.debit ? r.foreign : 0) : r.debit)},
                       {QStringLiteral("iCAmount_f"), units(foreign ? (r.credit ? r.foreign : 0) : r.credit)},
                       {QStringLiteral("iDAmount_s"), r.debit ? r.quantity : 0.0},
                       {QStringLiteral("iCAmount_s"), r.credit ? r.quantity : 0.0},
                       {QStringLiteral("iFlag"), r.iFlag}};
        // Optional columns are left out of the insert rather than written as empty text, so a row
        // without voucher or date has these columns unset.
        if (r.date) v.push_back({QStringLiteral("dRegDate"), QLatin1String(r.date)});
        if (r.pzid) v.push_back({QStringLiteral("cPZID"), QLatin1String(r.pzid)});
        if (r.dept) v.push_back({QStringLiteral("cDeptCode"), QLatin1String(r.dept)});
        if (r.item) {
            v.push_back({QStringLiteral("cItemCode"), QLatin1String(r.item)});
            v.push_back({QStringLiteral("cItem_Class"), QStringLiteral("97")});
        }
        db.insertRow(QStringLiteral("Ap_Detail"), v);
    }

    const GlLine lines[] = {
        {0, nullptr, "1122", "C01", 1000, 0, nullptr, nullptr},
        {2, "2025-02-10", "1122", "C01", 500, 0, "PZ1"},
        {3, "2025-03-05", "1122", "C01", 300, 0, "PZ2", "AR", nullptr, 0, 0, 0, nullptr, nullptr, 2},
        {3, "2025-03-06", "112203", "C01", 700, 0, "PZ3", "AR", "USD", 100, 5.5, 0, nullptr, nullptr, 3},
        {3, "2025-03-07", "1122", "C02", 0, 60, "PZ4", "AR", nullptr, 0, 0, 0, nullptr, nullptr, 7},  // changed by hand
        {3, "2025-03-15", "1122", "C01", 40, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 8},  // entered by hand
        {3, "2025-03-16", "1122", "C01", 9999, 0, nullptr, nullptr, nullptr, 0, 0, 1},  // void
        {3, "2025-03-08", "112204", "C02", 80, 0, "PZ6", "AR", nullptr, 0, 0, 0, "D1"},
        {3, "2025-03-08", "112204", "C02", 20, 0, "PZ6", "AR", nullptr, 0, 0, 0, "D2"},
        {3, "2025-03-09", "112205", "C01", 25, 0, "PZ9", "AR", nullptr, 0, 0, 0, nullptr, "I1"},
        {3, "2025-03-10", "1122", "C03", 10, 0, "PZ8"},
        {3, "2025-03-10", "1122", "C04'X", 1, 0, "PZ10"},
        {4, "2025-04-02", "1122", "C01", 999, 0, "PZ5"},
        {3, "2025-03-10", "6001", "C01", 77, 0},  // no control account
        {0, nullptr, "2202", "V01", 0, 100, nullptr, nullptr},
        {3, "2025-03-09", "2202", "V01", 30, 400, "PZ7", "AP"},
    };
    // Numbers the lines through the whole book, because several of them share the default voucher
    // number 1 and would otherwise not be told apart by inid.
    int i = 0;
    for (const GlLine& l : lines) {
        // QByteArray compares the text, where two char pointers would compare addresses. The
        // payables account stores its partner in csup_id, the others in ccus_id.
        const bool ap = QByteArray(l.account) == "2202";
        ColumnValues v{{QStringLiteral("iPeriod"), l.period},
                       {QStringLiteral("csign"), QStringLiteral("记")},
                       {QStringLiteral("ino_id"), l.no},
                       {QStringLiteral("inid"), ++i},
                       {QStringLiteral("ccode"), QLatin1String(l.account)},
                       {ap ? QStringLiteral("csup_id") : QStringLiteral("ccus_id"), QString::fromLatin1(l.partner)},
                       {QStringLiteral("md"), units(l.md)},
                       {QStringLiteral("mc"), units(l.mc)},
                       {QStringLiteral("md_f"), units(l.md ? l.foreign : 0)},
                       {QStringLiteral("mc_f"), units(l.mc ? l.foreign : 0)},
                       {QStringLiteral("nd_s"), l.md ? l.quantity : 0.0},
                       {QStringLiteral("nc_s"), l.mc ? l.quantity : 0.0},
                       {QStringLiteral("cdigest"), QStringLiteral("凭证摘要")}};
        if (l.date) v.push_back({QStringLiteral("dbill_date"), QLatin1String(l.date)});
        if (l.outNo) v.push_back({QStringLiteral("coutno_id"), QLatin1String(l.outNo)});
        if (l.outSys) v.push_back({QStringLiteral("coutsysname"), QLatin1String(l.outSys)});
        // Left unset for local lines, whose md_f and mc_f are also stored as 0. The foreign
        // figures of a local record therefore cannot come from those columns alone.
        if (l.currency) v.push_back({QStringLiteral("cexch_name"), QLatin1String(l.currency)});
        if (l.iflag) v.push_back({QStringLiteral("iflag"), l.iflag});
        if (l.dept) v.push_back({QStringLiteral("cdept_id"), QLatin1String(l.dept)});
        if (l.item) {
            v.push_back({QStringLiteral("citem_id"), QLatin1String(l.item)});
            v.push_back({QStringLiteral("citem_class"), QStringLiteral("97")});
        }
        db.insertRow(QStringLiteral("GL_accvouch"), v);
    }
}

// The 24 figures of a record, local amounts and quantities by group.
struct Figures {
    // The keys are the group names of the record. BA, DA, CA and EA are the subledger's opening,
    // debit, credit and closing; qc, jf, df and qm are the same four from the general ledger.
    QMap<QString, double> q;
    QMap<QString, Money> f, l;
};

// Shares one database for the suite and gives each test a new session. The side is not set here,
// so a test has to set it before its first query. The tests themselves insert nothing, so their
// order does not matter.
class ReconciliationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("reconciliation-book-1"), fillBook); }
    static void TearDownTestSuite() { s_db.reset(); }

    void SetUp() override
    {
        s.db = std::shared_ptr<Db>(s_db->connect());
        // Must equal the currency text stored in the subledger rows, since ledger lines without a
        // currency are reported under this name and have to land in the same record.
        s.localCurrency = U;
    }

    // Style 0 groups by partner and currency, style 1 takes a single account and so needs its
    // code. The two dates are written differently, with dashes and with slashes, and both forms
    // must be understood. An empty partner bound or currency sets no limit.
    QString request(int style, const QString& account = QString(), bool binc = false, const QString& currency = QString(),
                    const QString& from = QString(), const QString& to = QString())
    {
        return SetDzAttributes(QString(), {{QStringLiteral("style"), QString::number(style)},
                                           {QStringLiteral("ccode"), account},
                                           {QStringLiteral("cexch_name"), currency},
                                           {QStringLiteral("startdate"), QStringLiteral("2025-03-01")},
                                           {QStringLiteral("enddate"), QStringLiteral("2025/03/31")},
                                           {QStringLiteral("cdwcode1"), from},
                                           {QStringLiteral("cdwcode2"), to},
                                           {QStringLiteral("bnobal"), QStringLiteral("0")},
                                           {QStringLiteral("binc"), binc ? QStringLiteral("1") : QStringLiteral("0")}});
    }

    // The records by "partner|key|currency".
    QMap<QString, Figures> run(QString& req)
    {
        // The request comes in by reference because DzQuery writes the account's attributes back
        // into it. A failed query is reported with EXPECT, as ASSERT cannot be used in a function
        // that returns a value; the caller then finds empty keys and zero figures.
        RecordSet rs;
        const QString error = DzQuery(s, req, rs);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        QMap<QString, Figures> out;
        // Only the keys start afresh for each run. The names are overwritten key by key, so a name
        // from an earlier run in the same test can still be there.
        keys.clear();
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString key = rs[QStringLiteral("WLCode")].toString() + QLatin1Char('|') + rs[QStringLiteral("FZcode")].toString()
                                + QLatin1Char('|') + rs[QStringLiteral("cExch_Name")].toString();
            // The list keeps the order of the records and would show a key twice, while the map
            // sorts its keys and keeps just the last record of each.
            keys << key;
            names[key] = rs[QStringLiteral("WLName")].toString() + QLatin1Char('/') + rs[QStringLiteral("WLAbbName")].toString()
                         + QLatin1Char('/') + rs[QStringLiteral("FZName")].toString();
            Figures f;
            // Each group has three fields: the bare name for the local amount, _f for the foreign
            // amount and _s for the quantity.
            for (const char* g : {"BA", "DA", "CA", "qc", "jf", "df", "EA", "qm"}) {
                const QString n = QLatin1String(g);
                f.q[n] = rs[n + QStringLiteral("_s")].toDouble();
                f.f[n] = rs[n + QStringLiteral("_f")].toMoney();
                f.l[n] = rs[n].toMoney();
            }
            out[key] = f;
        }
        return out;
    }

    // Local amounts of the eight groups in the record order.
    static std::vector<double> locals(const Figures& f)
    {
        // The first four numbers are the subledger's and the last four the ledger's, so a partner
        // reconciles when both halves are equal.
        std::vector<double> v;
        for (const char* g : {"BA", "DA", "CA", "EA", "qc", "jf", "df", "qm"}) v.push_back(amount(f.l[QLatin1String(g)]));
        return v;
    }

    static inline std::unique_ptr<TestDatabase> s_db;
    Session s;
    QStringList keys;
    QMap<QString, QString> names;
};

TEST_F(ReconciliationTest, ByPartnerAndCurrencyEveryFigureAgainstHandSums)
{
    s.side = Side::AR;
    for (bool binc : {false, true}) {
        SCOPED_TRACE(binc ? "with rows without voucher" : "vouchered rows only");
        QString req = request(0, QString(), binc);
        const auto r = run(req);
        // Ordered by partner; one record per partner and currency.
        EXPECT_EQ(keys, (QStringList{QStringLiteral("C01||USD"), QStringLiteral("C01||人民币"), QStringLiteral("C02||人民币"),
                                     QStringLiteral("C03||人民币"), QStringLiteral("C04'X||人民币")}));
        // C01 local: opening 1000 + 500 before the start on both sides; the
        // side's debit 300 (the copy not counted), its credit 200 only with
        // rows without voucher; the ledger's debit 300 + 40 by hand, the
        // void line and April left out. Items account 112205: 30 / 25.
        const double ca = binc ? 200 : 0;
        // With binc the subledger closes at 1500 + 330 - 200 = 1630, without it at 1830. The
        // ledger's debit is 300 + 40 + 25 = 365 and closes at 1865; had the line on 6001 slipped
        // in, the debit would be 442.
        EXPECT_EQ(locals(r[QStringLiteral("C01||人民币")]),
                  (std::vector<double>{1500, 330, ca, 1830 - ca, 1500, 365, 0, 1865}));
        // Foreign equals local in the local currency, on both sides.
        EXPECT_EQ(r[QStringLiteral("C01||人民币")].f[QStringLiteral("EA")], yuan(1830 - ca));
        // The ledger lines behind this figure store 0 as their foreign amount, so it is right only
        // if the query takes the local amount in its place.
        EXPECT_EQ(r[QStringLiteral("C01||人民币")].f[QStringLiteral("qm")], yuan(1865));
        // C01 USD: foreign and quantities of the unit account.
        const Figures usd = r[QStringLiteral("C01||USD")];
        EXPECT_EQ(locals(usd), (std::vector<double>{0, 700, 0, 700, 0, 700, 0, 700}));
        EXPECT_EQ(usd.f[QStringLiteral("DA")], yuan(100));
        EXPECT_EQ(usd.f[QStringLiteral("qm")], yuan(100));
        EXPECT_DOUBLE_EQ(usd.q[QStringLiteral("DA")], 5.5);
        EXPECT_DOUBLE_EQ(usd.q[QStringLiteral("jf")], 5.5);
        EXPECT_DOUBLE_EQ(usd.q[QStringLiteral("EA")], 5.5);
        EXPECT_DOUBLE_EQ(usd.q[QStringLiteral("BA")], 0);
        // C02: the credit changed by hand in the ledger, the department
        // account's two lines in one record.
        EXPECT_EQ(locals(r[QStringLiteral("C02||人民币")]), (std::vector<double>{0, 100, 50, 50, 0, 100, 60, 40}));
        EXPECT_EQ(locals(r[QStringLiteral("C03||人民币")]), (std::vector<double>{0, 10, 0, 10, 0, 10, 0, 10}));
        // The name ends in a slash because grouping by partner leaves the department or item name
        // empty.
        EXPECT_EQ(names[QStringLiteral("C03||人民币")], QStringLiteral("客户C03/简C03/"));
    }
}

TEST_F(ReconciliationTest, TheRequestComesBackWithTheAccountsAttributes)
{
    s.side = Side::AR;
    struct Case {
        const char* name;
        int style;
        const char* account;
        const char* currency;
        const char* measure;
        const char* dept;
        const char* item;
    };
    const Case cases[] = {
        {"by partner", 0, "", "", "", "0", "0"},
        {"a foreign unit account", 1, "112203", "USD", "件", "0", "0"},
        {"a department account", 1, "112204", "人民币", "", "1", "0"},
        {"an item account", 1, "112205", "人民币", "", "0", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No currency is requested, so what comes back is taken from the account: USD for 112203
        // and the local currency for an account that names none. By partner there is no account,
        // and the currency stays empty.
        QString req = request(c.style, QLatin1String(c.account));
        run(req);
        EXPECT_EQ(DzAttribute(req, QStringLiteral("cexch_name")), QString::fromUtf8(c.currency));
        EXPECT_EQ(DzAttribute(req, QStringLiteral("cmeasure")), QString::fromUtf8(c.measure));
        EXPECT_EQ(DzAttribute(req, QStringLiteral("bdept")), QLatin1String(c.dept));
        EXPECT_EQ(DzAttribute(req, QStringLiteral("bitem")), QLatin1String(c.item));
        // The start date checks that writing the attributes back leaves the rest of the request as
        // it was.
        EXPECT_EQ(DzAttribute(req, QStringLiteral("startdate")), QStringLiteral("2025-03-01"));
    }
}

TEST_F(ReconciliationTest, ByAccountSplitsByDepartmentOrItem)
{
    s.side = Side::AR;
    QString dept = request(1, QStringLiteral("112204"));
    const auto d = run(dept);
    EXPECT_EQ(keys, (QStringList{QStringLiteral("C02|D1|人民币"), QStringLiteral("C02|D2|人民币")}));
    // The two departments' 80 and 20 add up to the 100 that the partner grouping shows for C02 in
    // one record.
    EXPECT_EQ(locals(d[QStringLiteral("C02|D1|人民币")]), (std::vector<double>{0, 80, 0, 80, 0, 80, 0, 80}));
    EXPECT_EQ(locals(d[QStringLiteral("C02|D2|人民币")]), (std::vector<double>{0, 20, 0, 20, 0, 20, 0, 20}));
    EXPECT_EQ(names[QStringLiteral("C02|D1|人民币")], QStringLiteral("客户C02/简C02/部门D1"));

    QString item = request(1, QStringLiteral("112205"));
    const auto i = run(item);
    EXPECT_EQ(keys, QStringList{QStringLiteral("C01|I1|人民币")});
    EXPECT_EQ(locals(i[QStringLiteral("C01|I1|人民币")]), (std::vector<double>{0, 30, 0, 30, 0, 25, 0, 25}));
    EXPECT_EQ(names[QStringLiteral("C01|I1|人民币")], QStringLiteral("客户C01/简C01/项目一"));

    // One account only: the other accounts' lines stay out.
    QString one = request(1, QStringLiteral("1122"));
    const auto o = run(one);
    // Compared with the grouping by partner, account 112205 drops out on both sides: the debit
    // falls from 330 to 300 in the subledger and from 365 to 340 in the ledger.
    EXPECT_EQ(locals(o[QStringLiteral("C01||人民币")]), (std::vector<double>{1500, 300, 0, 1800, 1500, 340, 0, 1840}));
}

TEST_F(ReconciliationTest, PartnerRangeAndCurrencyLimitTheRecords)
{
    s.side = Side::AR;
    // Both ends of the range are included: C02 and C03 stay, while C01 and C04'X fall outside.
    QString range = request(0, QString(), false, QString(), QStringLiteral("C02"), QStringLiteral("C03"));
    run(range);
    EXPECT_EQ(keys, (QStringList{QStringLiteral("C02||人民币"), QStringLiteral("C03||人民币")}));
    QString usd = request(0, QString(), false, QStringLiteral("USD"));
    run(usd);
    EXPECT_EQ(keys, QStringList{QStringLiteral("C01||USD")});
    EXPECT_EQ(DzAttribute(usd, QStringLiteral("cexch_name")), QStringLiteral("USD"));
    // A code with an apostrophe is a value like any other.
    QString quote = request(0, QString(), false, QString(), QStringLiteral("C04'X"), QStringLiteral("C04'X"));
    run(quote);
    EXPECT_EQ(keys, QStringList{QStringLiteral("C04'X||人民币")});
    // Reading the code back also shows that the apostrophe survives being written into the request
    // as an attribute.
    EXPECT_EQ(DzAttribute(quote, QStringLiteral("cdwcode1")), QStringLiteral("C04'X"));
}

TEST_F(ReconciliationTest, PayablesBalancesAreCreditLessDebitOnBothSides)
{
    s.side = Side::AP;
    QString req = request(0);
    const auto r = run(req);
    EXPECT_EQ(keys, QStringList{QStringLiteral("V01||人民币")});
    // The closing is 100 + 400 - 30 = 470. Taken as debit less credit, as for receivables, the
    // opening would be -100 and the closing -470. Debit and credit themselves keep their places.
    EXPECT_EQ(locals(r[QStringLiteral("V01||人民币")]), (std::vector<double>{100, 30, 400, 470, 100, 30, 400, 470}));
    EXPECT_EQ(names[QStringLiteral("V01||人民币")], QStringLiteral("供方一/供一/"));
}

TEST_F(ReconciliationTest, TheDetailListsRowsWithoutVoucherFirstThenUnmatchedLines)
{
    s.side = Side::AR;
    struct Case {
        const char* name;
        const char* partner;
        bool binc;
        QStringList expected;  // kind, number, source system, local debit, credit
    };
    const Case cases[] = {
        // The hand line (no source system); the matched vouchers stay out.
        // The item account's voucher line (25) differs from the side's 30.
        {"hand line", "C01", false, {QStringLiteral("1|1|AR|25|0"), QStringLiteral("1|8||40|0")}},
        {"with rows without voucher", "C01", true,
         {QStringLiteral("0|0||0|200"), QStringLiteral("1|1|AR|25|0"), QStringLiteral("1|8||40|0")}},
        // The line changed by hand differs from the side's rows of PZ4.
        {"changed line", "C02", false, {QStringLiteral("1|7|AR|0|60")}},
        {"balanced partner", "C03", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The detail needs a partner and a currency on top of the usual request. The hand line of
        // 40 stores no currency, so asking for the local one must find it all the same.
        const QString req = SetDzAttributes(request(0, QString(), c.binc, U),
                                            {{QStringLiteral("cwlcode"), QLatin1String(c.partner)},
                                             {QStringLiteral("cwlname"), QStringLiteral("名")}});
        RecordSet rs;
        const QString error = DzDetailQuery(s, req, rs);
        // ASSERT ends the test here, since the records of a failed query are not worth reading;
        // the remaining cases are then not run.
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        QStringList got;
        // Each record becomes one text. The leading 0 or 1 tells a subledger row, which has no
        // voucher number, from a ledger line: "1|8||40|0" is voucher 8 without source system,
        // debit 40. The order of the texts is compared too.
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            got << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(rs[QStringLiteral("ino_id")].toInt() ? 1 : 0)
                       .arg(rs[QStringLiteral("ino_id")].toInt())
                       .arg(rs[QStringLiteral("coutsysname")].toString())
                       .arg(amount(rs[QStringLiteral("md")].toMoney()))
                       .arg(amount(rs[QStringLiteral("mc")].toMoney()));
        EXPECT_EQ(got, c.expected);
        // The columns must be there even when no record is, as for the balanced partner C03.
        for (const char* col : {"dbill_date", "coutbillsign", "coutid", "ino_id", "cSign", "cCode", "cDigest", "nd_s", "md_f", "md",
                                "nc_s", "mc_f", "mc", "coutsysname", "ibook", "coutsign", "coutno_id"})
            EXPECT_TRUE(rs.hasField(QLatin1String(col))) << col;
    }
}

TEST_F(ReconciliationTest, ABadRequestIsAnErrorTextNotAThrow)
{
    s.side = Side::AR;
    RecordSet rs;
    // A request without dates has to fail as well. It is a variable of its own because DzQuery
    // takes the request by reference.
    QString none = QStringLiteral("<root style='0'/>");
    EXPECT_FALSE(DzQuery(s, none, rs).isEmpty());
    // Style 1 with an empty account code. Only the presence of an error text is checked, not its
    // wording, and an exception leaving the call would fail the test.
    QString noAccount = request(1);
    EXPECT_FALSE(DzQuery(s, noAccount, rs).isEmpty());
    EXPECT_FALSE(DzDetailQuery(s, request(0), rs).isEmpty());  // no partner
}

}  // namespace
