// The bad-debt occurrence: the sheet of open documents with its entry
// rules, the request it builds, and the booking that posts the documents
// and lowers the reserve in one transaction, undone to the cent.
#include "UndoKit.h"

#include "exchange_baddebt/BadDebtOccurrence.h"
#include "platform/db/Error.h"
#include "platform/suite/SysInfo.h"
#include "posting/UndoEngine.h"

using namespace arap;
using namespace arap::test;

namespace {

const QString kUsd = QStringLiteral("美元");

// Listing goes through the fixture's plain session, while booking and undoing go through occ(),
// which also carries the write-off method. A test calls setMethod first, then lists, fills in
// amounts, builds the request and books it.
class OccurrenceTest : public UndoFixture {
protected:
    // The open documents of C001 in the currency as the dialog lists them.
    OccurrenceSheet listed(const QString& currency, const std::function<void(OccurrenceTerms&)>& more = {})
    {
        OccurrenceTerms t;
        t.customer = QStringLiteral("C001");
        t.currency = currency;
        // Runs after the defaults are set, so a test can narrow the condition or override the
        // customer and currency.
        if (more) more(t);
        OccurrenceSheet sheet;
        // No due-date function and no bounds are passed here. Filtering by due date is covered in
        // SheetRules, which loads the sheet from its own rows.
        sheet.load(OpenOccurrenceDocuments(session(Side::AR), OccurrenceCondition(t)), {}, std::nullopt, std::nullopt);
        return sheet;
    }
    // Finds a document by number so that tests need not assume the order of the list. It gives -1
    // when the number is not listed, so check the result before using it as a row index.
    static int rowOf(const OccurrenceSheet& sheet, const QString& number)
    {
        for (int i = 0; i < sheet.documentCount(); ++i)
            if (sheet.rows()[size_t(i)].vouchId == number) return i;
        return -1;
    }
    static OccurrenceHead head(const QString& currency, double rate)
    {
        OccurrenceHead h;
        h.customer = QStringLiteral("C001");
        h.department = QStringLiteral("01");
        h.currency = currency;
        h.rate = rate;
        h.date = day(6, 20);
        return h;
    }
    // The operator's session under the method in use.
    Session occ() const
    {
        // Built anew on each call, so it picks up the current m_method, and a write hook set on
        // one session does not reach the next.
        Session s = session(Side::AR);
        auto info = std::make_shared<SysInfo>();
        info->setSysID(QStringLiteral("AR"));
        info->setOption(QStringLiteral("BadAccStyle"), QString::number(m_method));
        s.sysInfo = info;
        return s;
    }
    // Keeps the method in two places that must agree: m_method, which occ() puts into the
    // session's options, and the AccInformation row in the database. Deleting before inserting
    // leaves a single row when a loop calls this repeatedly.
    void setMethod(int method)
    {
        m_method = method;
        conn->exec("DELETE FROM AccInformation WHERE cSysID = 'AR' AND cName = 'BadAccStyle'");
        conn->insertRow("AccInformation", {{"cSysID", "AR"}, {"cID", "BadAccStyle"}, {"cName", "BadAccStyle"},
                                           {"cValue", QString::number(method)}});
    }
    int m_method = 1;
};

// Two dollar documents written off in part and in whole at the dialog's
// rate: each local amount converted on its own (the sum is a cent above
// the total's conversion), the "9G" rows carry them, the open amounts fall
// by the foreign amounts and the reserve by the sum of the local ones.
// Undone, everything is as before, to the cent.
TEST_F(OccurrenceTest, ForeignBookingLowersOpenAmountsAndReserveAndUndoesExactly)
{
    setMethod(1);
    // The expected local amounts below come from the 6.85 in the request's head, not from the 7
    // given here.
    const QString a = otherDoc(Side::AR, "R0", "C001", "100", true, day(3, 10), kUsd, 7);
    const QString b = otherDoc(Side::AR, "R0", "C001", "20.03", true, day(3, 12), kUsd, 7);
    otherDoc(Side::AR, "R0", "C001", "50", true);  // in yuan: not listed
    // Taken after the documents exist, so the comparison at the end covers just the booking and
    // its undoing.
    const QString before = state();

    OccurrenceSheet sheet = listed(kUsd);
    ASSERT_EQ(sheet.documentCount(), 2);
    const int ra = rowOf(sheet, a);
    const int rb = rowOf(sheet, b);
    ASSERT_TRUE(ra >= 0 && rb >= 0);
    // One document in part by typing, 10.03 of 100, and the other in whole by toggling, which
    // takes its balance of 20.03. Together they make 30.06.
    ASSERT_TRUE(sheet.enter(ra, "10.03").ok);
    ASSERT_TRUE(sheet.toggle(rb).ok);
    EXPECT_EQ(sheet.totalAmountText(), "30.06");
    clsHzfs request = sheet.request(session(Side::AR), head(kUsd, 6.85));
    ASSERT_EQ(request.CDJs->count(), 2);
    EXPECT_EQ(request.iExchRate, 6.85);

    const OccurrenceBooking booked = BookOccurrence(occ(), request);
    ASSERT_FALSE(booked.number.isEmpty()) << booked.error;
    // 10.03 × 6.85 = 68.7055 gives 68.71 and 20.03 × 6.85 = 137.2055 gives 137.21, in sum 205.92.
    // Converting the total instead, 30.06 × 6.85 = 205.911, would give 205.91, so this figure
    // tells the two ways apart.
    EXPECT_EQ(booked.localTotal, money("205.92"));
    EXPECT_TRUE(booked.reserveLowered);
    // 1000 less the local 205.92, not less the 30.06 in dollars.
    EXPECT_EQ(reserve(), money("794.08"));
    // The booking number stands in cCancelNo of each posted row, which is how the rows of one
    // booking are found again.
    const RecordSet rows = conn->query("SELECT cVouchID, iCAmount, iCAmount_f FROM Ap_Detail WHERE cProcStyle = '9G' AND cCancelNo = ? "
                                       "ORDER BY cVouchID",
                                       {booked.number});
    ASSERT_EQ(rows.recordCount(), 2);
    QStringList credits;
    for (int r = 0; r < rows.recordCount(); ++r)
        credits << rows.at(r, "cVouchID").toString() + u' ' + rows.at(r, "iCAmount").toMoney().toString(2) + u' '
                       + rows.at(r, "iCAmount_f").toMoney().toString(2);
    const QString ca = a + " 68.71 10.03";
    const QString cb = b + " 137.21 20.03";
    // The test does not fix which document number sorts first, so the expected list follows the
    // order of the query.
    EXPECT_EQ(credits, a < b ? QStringList({ca, cb}) : QStringList({cb, ca}));
    // Listed again: the whole one is gone, the other lower.
    const OccurrenceSheet again = listed(kUsd);
    ASSERT_EQ(again.documentCount(), 1);
    EXPECT_EQ(again.rows()[0].vouchId, a);
    EXPECT_EQ(again.rows()[0].balance, money("89.97"));
    EXPECT_EQ(broken(), "");

    ASSERT_TRUE(UndoProc(occ(), "9G", booked.number));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(reserve(), money("1000"));
}

// Where the reserve stays: direct write-off, no parameter row; and a
// refused posting or a failed reserve write leaves everything as it was.
TEST_F(OccurrenceTest, WhenTheReserveStaysAndFailuresLeaveEverything)
{
    // noRow leaves Ar_BadPara empty, missingDocument spoils the request after it is built, and
    // failReserve makes the reserve write throw. reserveAfter is not read when noRow is set, hence
    // the empty text there.
    struct Case {
        const char* name;
        int method;
        bool noRow;
        bool missingDocument;
        bool failReserve;
        bool posted;
        const char* reserveAfter;
    };
    const Case cases[] = {
        {"method 4 books without the reserve", 4, false, false, false, true, "1000"},
        {"no parameter row", 1, true, false, false, true, ""},
        {"a document gone refuses the posting", 1, false, true, false, false, "1000"},
        {"a failed reserve rolls the posting back", 2, false, false, true, false, "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMethod(c.method);
        // Rebuilt on each pass so that every case starts from a known reserve, whatever the one
        // before left.
        conn->exec("DELETE FROM Ar_BadPara");
        if (!c.noRow) conn->insertRow("Ar_BadPara", {{"ID", 1}, {"iRemainAmount", money("1000")}, {"iJtAmount", Money()}});
        const QString doc = otherDoc(Side::AR, "R0", "C001", "300", true);
        const QString before = state();
        // Documents of earlier passes are still open, their bookings undone or never made, so the
        // range is narrowed to this pass's document to get exactly one row.
        OccurrenceSheet sheet = listed(QStringLiteral("人民币"), [&](OccurrenceTerms& t) { t.numberFrom = t.numberTo = doc; });
        ASSERT_EQ(sheet.documentCount(), 1);
        ASSERT_TRUE(sheet.enter(0, "120").ok);
        clsHzfs request = sheet.request(session(Side::AR), head(QStringLiteral("人民币"), 0));
        EXPECT_EQ(request.iExchRate, 1) << "the local currency books at 1";
        // Changed after the sheet has accepted the amount and built the request, so the refusal
        // has to come from the booking. The items count from 1.
        if (c.missingDocument) request.CDJs->item(1)->cVouchID = QStringLiteral("NONE'1");
        Session s = occ();
        // The hook sits on this session alone. The fixture's own writes go through conn, and the
        // error text thrown here must come back in the booking's error.
        if (c.failReserve)
            s.beforeWrite = [](const QString& sql) {
                if (sql.contains(QLatin1String("Ar_BadPara"))) throw Error(1, QStringLiteral("test"), QStringLiteral("准备写失败"));
            };
        const OccurrenceBooking b = BookOccurrence(s, request);
        EXPECT_EQ(!b.number.isEmpty(), c.posted) << b.error;
        if (c.posted) {
            // The cases that post are the ones where the reserve stays, so this holds without a
            // column of its own. A case that posts and lowers the reserve would need one.
            EXPECT_FALSE(b.reserveLowered);
            EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9G' AND cCancelNo = ?", {b.number}), 1);
            ASSERT_TRUE(UndoProc(occ(), "9G", b.number));
        } else {
            EXPECT_FALSE(b.error.isEmpty());
            if (c.failReserve) {
                EXPECT_EQ(b.error, "准备写失败");
            }
        }
        // Neither booking nor undoing may create the parameter row when there was none.
        if (c.noRow) {
            EXPECT_EQ(count("SELECT COUNT(*) FROM Ar_BadPara"), 0);
        } else {
            EXPECT_EQ(reserve(), money(c.reserveAfter));
        }
        // Reached by both branches: a posted case has been undone by now, and a refused one must
        // have left nothing behind.
        EXPECT_EQ(state(), before);
    }
}

// The sheet's rules: the due-date filter after the query, double click
// refusing a negative balance, typed amounts checked top to bottom, 全选
// taking a negative balance that the check then refuses, and the rows
// after a booking.
TEST_F(OccurrenceTest, SheetRules)
{
    const QStringList fields{"dVouchDate", "cPayCode", "cTypeName", "cVouchType", "cVouchID", "iRAmount_f", "cDepName", "cPersonName"};
    // Makes a fresh record set for each load. A1 has no payment code and A3 has a negative
    // balance; the department and person are filled, null and empty in turn.
    const auto rs = [&] {
        return RecordSet(fields, {{"2025-03-01", QVariant(), "其他应收单", "R0", "A1", money("100").toVariant(), "销售一部", "刘洋"},
                                  {"2025-03-01", "30", "其他应收单", "R0", "A2", money("50").toVariant(), QVariant(), QVariant()},
                                  {"2025-03-05", QVariant(), "其他应收单", "R0", "A3", money("-20").toVariant(), "", ""}});
    };
    // Stands in for the payment terms by reading the code as a number of days. A2 with "30" falls
    // due on 31 March, while a missing code adds 0 days.
    const auto due = [](const QDate& d, const QString& pay) { return d.addDays(pay.toInt()); };
    struct Range {
        const char* name;
        std::optional<QDate> from, to;
        QStringList numbers;
    };
    // The filter looks at the due date, not the document date: A1 and A2 are both dated 1 March,
    // yet only A1 falls within 1 to 10 March. A1 lies right on the lower bound and stays, so that
    // bound is inclusive.
    const Range ranges[] = {
        {"no range", std::nullopt, std::nullopt, {"A1", "A2", "A3"}},
        {"payment term moves A2 out", QDate(2025, 3, 1), QDate(2025, 3, 10), {"A1", "A3"}},
        {"only A2 by its term", QDate(2025, 3, 20), std::nullopt, {"A2"}},
        {"excluding all", QDate(2025, 5, 1), std::nullopt, {}},
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.name);
        OccurrenceSheet s;
        s.load(rs(), due, r.from, r.to);
        QStringList got;
        for (const OccurrenceRow& row : s.rows()) got << row.vouchId;
        EXPECT_EQ(got, r.numbers);
    }

    OccurrenceSheet s;
    s.load(rs(), due, std::nullopt, std::nullopt);
    EXPECT_EQ(s.rows()[1].due, QDate(2025, 3, 31));
    // The negative balance counts too: 100 + 50 - 20 = 130.
    EXPECT_EQ(s.totalBalance(), money("130"));
    EXPECT_EQ(s.totalAmountText(), "0.00");
    const OccurrenceAnswer negative = s.toggle(2);
    EXPECT_EQ(negative.text, kOccurrencePositiveOnly);
    EXPECT_EQ(negative.flags, 64);
    ASSERT_TRUE(s.toggle(0).ok);
    EXPECT_EQ(s.totalAmountText(), "100.00");
    ASSERT_TRUE(s.toggle(0).ok);
    EXPECT_FALSE(s.rows()[0].amount.has_value()) << "a second double click blanks it";

    struct Typed {
        int row;
        const char* text;
        const char* refusal;
    };
    // Entered in this order on one sheet. 100.01 is a cent over the balance, while 50 equals it
    // and passes. "1,000" is refused as too large, so it is read as a thousand and not as 1. Empty
    // text is accepted and blanks the amount.
    const Typed typed[] = {{0, "0", "本次发生坏账金额应大于0"}, {0, "-5", "本次发生坏账金额应大于0"},
                           {0, "100.01", "本次发生坏账金额应小于等于余额"}, {0, "1,000", "本次发生坏账金额应小于等于余额"},
                           {0, "40", nullptr}, {1, "50", nullptr}, {1, "", nullptr}};
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text);
        const OccurrenceAnswer a = s.enter(t.row, QString::fromUtf8(t.text));
        EXPECT_EQ(a.ok, t.refusal == nullptr);
        if (t.refusal) {
            EXPECT_EQ(a.text, QString::fromUtf8(t.refusal));
            EXPECT_EQ(a.flags, 48);
        }
    }
    // What remains of the entries: 40 on the first row, and the 50 on the second blanked again.
    EXPECT_EQ(s.rows()[0].amount, money("40"));
    EXPECT_FALSE(s.rows()[1].amount.has_value());

    // Replaces the 40 typed before with the full balance, hence 100 + 50 - 20 = 130.
    s.selectAll();
    EXPECT_EQ(s.totalAmountText(), "130.00");
    const OccurrenceAnswer all = s.check();
    EXPECT_EQ(all.text, kOccurrenceAboveZero) << "全选 took the negative balance";
    EXPECT_EQ(all.row, 2);
    // Blanking the row is enough to satisfy the check although its balance is still negative,
    // since blank rows are passed over and also stay out of the request.
    ASSERT_TRUE(s.enter(2, "").ok);
    ASSERT_TRUE(s.enter(0, "60").ok);
    ASSERT_TRUE(s.check().ok);
    // The head's rate of 7 must not touch the local currency: the 60 stays 60 in iAmount and does
    // not become 420.
    const clsHzfs q = s.request(session(Side::AR), head(QStringLiteral("人民币"), 7));
    ASSERT_EQ(q.CDJs->count(), 2);
    EXPECT_EQ(q.CDJs->item(1)->cVouchID, "A1");
    EXPECT_EQ(q.CDJs->item(1)->iAmount, money("60"));
    EXPECT_EQ(q.CDJs->item(2)->iAmount_f, money("50"));
    // Adjusts the sheet in memory, with no new query: A1 falls from 100 to 40, A2 from 50 to 0 and
    // drops out, and A3 moves up to index 1.
    s.booked();
    ASSERT_EQ(s.documentCount(), 2) << "A2 reached 0";
    EXPECT_EQ(s.rows()[0].balance, money("40"));
    EXPECT_EQ(s.rows()[1].vouchId, "A3");
    // After a booking the total is blank, unlike the "0.00" of a freshly loaded sheet.
    EXPECT_EQ(s.totalAmountText(), "");
    EXPECT_EQ(s.totalBalance(), money("20"));
}

// The condition's values are bound: a number with an apostrophe is a
// number like any other, and the kind, number and balance ranges select.
TEST_F(OccurrenceTest, ConditionsSelect)
{
    const QString small = otherDoc(Side::AR, "R0", "C001", "80", true);
    const QString big = otherDoc(Side::AR, "R0", "C001", "900", true);
    struct Case {
        const char* name;
        std::function<void(OccurrenceTerms&)> terms;
        QStringList numbers;
    };
    // Each entry adds its terms to the customer and currency that listed() sets. The balances 80
    // and 900 lie on either side of the 100 used as a bound.
    const Case cases[] = {
        {"balance from 100", [](OccurrenceTerms& t) { t.balanceFrom = money("100"); }, {big}},
        {"balance to 100", [](OccurrenceTerms& t) { t.balanceTo = money("100"); }, {small}},
        {"number range of one", [&](OccurrenceTerms& t) { t.numberFrom = t.numberTo = small; }, {small}},
        {"an apostrophe finds nothing", [](OccurrenceTerms& t) { t.numberFrom = QStringLiteral("' OR 1=1 --"); t.numberTo = t.numberFrom; }, {}},
        {"sales invoices only", [](OccurrenceTerms& t) { t.kind = QStringLiteral("销售发票"); }, {}},
        {"other receivables", [](OccurrenceTerms& t) { t.kind = QStringLiteral("应收单"); t.typeCode = QStringLiteral("R0"); }, {small, big}},
        {"another department", [](OccurrenceTerms& t) { t.department = QStringLiteral("99"); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OccurrenceSheet s = listed(QStringLiteral("人民币"), c.terms);
        QStringList got;
        for (const OccurrenceRow& r : s.rows()) got << r.vouchId;
        // Both lists are sorted because the cases are about which documents are found, not about
        // their order.
        got.sort();
        QStringList want = c.numbers;
        want.sort();
        EXPECT_EQ(got, want);
    }
}

}  // namespace
