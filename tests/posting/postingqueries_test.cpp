// The look-ups the postings and the undo share: basic accounts, local
// amounts, generated documents, makers and checkers, note undo checks and
// the amounts the undo window shows.
#include "PostingTestKit.h"

#include "platform/db/Error.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/session/Writes.h"
#include "posting/PostingQueries.h"

using namespace arap;
using namespace arap::test;

namespace {

// Checks the look-ups against rows seeded in the fixture's database. A test writes its rows
// through conn or a fixture helper, calls a look-up with a session for one side, and compares the
// result, the remaining rows or the prompts collected in sink. The session's side matters as much
// as the key: several tests store the same number on both sides to prove that the other side's
// rows stay out. Because sink accumulates, tables of cases that count messages clear it before the
// call.
class PostingQueriesTest : public PostingFixture {
protected:
    // Sets both sides' accounts on a role row that must already exist; an UPDATE for an unknown
    // role would change nothing.
    void account(const char* code, const char* ar, const char* ap)
    {
        conn->exec(QStringLiteral("UPDATE Ap_InputCode SET cArCode = ?, cApCode = ? WHERE cNum = ?"), {ar, ap, code});
    }
    // No date or sequence is stored, so the order of the calls is what makes one processing later
    // than another.
    void noteSub(const char* link, const char* proc, const char* cancelNo)
    {
        conn->insertRow(QStringLiteral("Ap_Note_Sub"),
                        {{"cLink", link}, {"cProcStyle", proc}, {"cCancelNo", cancelNo}, {"cFlag", "AR"}});
    }
    // Ledger rows through the one writer: (partner, debit, credit, role, type).
    struct Row { const char* partner; const char* debit; const char* credit; int flag; const char* type; };
    // Every row of one call shares the processing style and cancel number. The helper commits its
    // own transaction, so call it before the look-up and outside any other transaction of the
    // test.
    void ledger(const char* proc, const char* cancelNo, Side side, const std::vector<Row>& rows)
    {
        ClsDetailList list;
        for (const Row& r : rows) {
            auto d = std::make_shared<ClsDetail>();
            d->cFlag = sideText(side);
            d->cVouchType = r.type;
            d->cVouchID = QStringLiteral("X");
            d->cDwCode = r.partner;
            d->iDAmount = m(r.debit);
            d->iCAmount = m(r.credit);
            d->cProcStyle = proc;
            d->cCancelNo = cancelNo;
            d->iFlag = r.flag;
            list.Add(d);
        }
        Transaction t(*conn);
        WriteDetails(session(side), list);
        t.commit();
    }
};

TEST_F(PostingQueriesTest, InputCodesFillTheSidesFields)
{
    // The letter names the column and the digits name the role, so a value read from the wrong
    // place shows at once.
    account("01", "A01", "P01");
    account("11", "A11", "P11");
    account("12", "A12", "P12");
    account("13", "A13", "P13");
    account("21", "A21", "P21");
    account("22", "A22", "P22");
    account("49", "A49", "P49");
    conn->exec(QStringLiteral("UPDATE Ap_InputCode SET cApCode = NULL WHERE cNum = '31'"));
    // Role 09 is not seeded, so it needs an insert where the others take an update.
    conn->insertRow(QStringLiteral("Ap_InputCode"), {{"cNum", "09"}, {"cArCode", "A09"}, {"cApCode", "P09"}});

    InputCodeSet ar;
    GetInputCodes(session(Side::AR), ar);
    EXPECT_EQ(ar.cInput01, "A01");
    EXPECT_EQ(ar.cInput11, "A11");
    EXPECT_EQ(ar.cInput12, "A12");
    EXPECT_EQ(ar.cInput13, "A13");
    EXPECT_EQ(ar.cInput49, "A49");

    InputCodeSet ap;
    // A value left from before shows that a null account overwrites the field instead of being
    // skipped.
    ap.cInput31 = QStringLiteral("stale");
    GetInputCodes(session(Side::AP), ap);
    EXPECT_EQ(ap.cInput01, "P01");
    // On the payable side, roles 21 and 22 fill cInput11 and cInput12. P11, P12 and P13 are stored
    // as well but must not appear, so cInput13 stays empty.
    EXPECT_EQ(ap.cInput11, "P21");
    EXPECT_EQ(ap.cInput12, "P22");
    EXPECT_EQ(ap.cInput13, "");
    EXPECT_EQ(ap.cInput31, "");  // Null reads as empty
    EXPECT_EQ(ap.cInput49, "P49");
}

TEST_F(PostingQueriesTest, EveryRoleIsSeededWithEmptyAccounts)
{
    // Kept in ascending order to match the query's ORDER BY; the whole lists are compared, so a
    // missing, extra or repeated role fails.
    const QStringList roles = {"01", "02", "03", "04", "05", "06", "07", "08", "11", "12", "13",
                               "21", "22", "31", "32", "33", "34", "35", "36", "37", "38", "41",
                               "42", "43", "44", "45", "46", "47", "48", "49", "50", "51"};
    RecordSet rs = conn->query(QStringLiteral("SELECT cNum, cArCode, cApCode FROM Ap_InputCode ORDER BY cNum"));
    QStringList seen;
    for (; !rs.eof(); rs.moveNext()) {
        seen << rs[QStringLiteral("cNum")].toString();
        // Joining the two columns checks both at once, with null and empty text counting alike.
        EXPECT_EQ(rs[QStringLiteral("cArCode")].toString() + rs[QStringLiteral("cApCode")].toString(), "");
    }
    EXPECT_EQ(seen, roles);
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AP' AND cName = "
                                          "'KeepInDate'"))
                  .toString(),
              "False");
}

TEST_F(PostingQueriesTest, CalcNatMoney)
{
    // The flag chooses the direction: true multiplies, so 100 at 6.8 gives 680.00, and false
    // divides, so 100 at 8 gives 12.50.
    currency("美元", true);
    currency("欧元", false);
    struct Case { const char* currency; double rate; const char* expected; bool message; };
    // A zero rate gives 0.00 even where the currency divides, while 人民币 returns the amount
    // whatever the rate. 100 / 3 shows rounding to two places. An unregistered name gives 0.00 and
    // is the one case with a message.
    const Case cases[] = {
        {"美元", 6.8, "680.00", false},  {"欧元", 8, "12.50", false},  {"美元", 0, "0.00", false},
        {"欧元", 0, "0.00", false},      {"欧元", 3, "33.33", false},  {"人民币", 0, "100.00", false},
        {"XYZ", 6.8, "0.00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        sink->clear();
        EXPECT_EQ(CalcNatMoney(session(), m("100"), c.currency, c.rate).toString(), c.expected);
        // Must stop the test on a mismatch, since the prompt is read by index below.
        ASSERT_EQ(sink->shown().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(sink->shown()[0].prompt, "非法的币名！");
            EXPECT_EQ(sink->shown()[0].flags, 16);
        }
    }
}

TEST_F(PostingQueriesTest, CheckNoteCancel)
{
    // N1 is settled and then endorsed, so undoing PJJ1 is refused while PJB1 can go. On N2 the
    // later row is interest, which does not block the settlement. On N3 a return follows the
    // discount and still does not block it.
    noteSub("N1", "9A", "PJJ1");
    noteSub("N1", "9E", "PJB1");
    noteSub("N2", "9A", "PJJ2");
    noteSub("N2", "9B", "PJX2");
    noteSub("N3", "9D", "PJT3");
    noteSub("N3", "TP", "PTP3");
    struct Case { const char* name; const char* proc; const char* no; bool ok; QString shown; };
    const Case cases[] = {
        {"settlement of a note endorsed later", "9A", "PJJ1", false, kNoteProcLater},
        {"settlement followed only by interest", "9A", "PJJ2", true, QString()},
        {"interest, nothing later", "9B", "PJX2", true, QString()},
        {"discount passes whatever follows", "9D", "PJT3", true, QString()},
        {"endorsement, nothing later", "9E", "PJB1", true, QString()},
        {"return, nothing later", "TP", "PTP3", true, QString()},
        {"processing gone", "9A", "PJJ9", false, kNoteProcGone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        EXPECT_EQ(CheckNoteCancel(session(), c.proc, c.no, true), c.ok);
        EXPECT_EQ(sink->prompts().join("|"), c.shown);
        sink->clear();
        // The same question asked silently must give the same answer and leave no prompt.
        EXPECT_EQ(CheckNoteCancel(session(), c.proc, c.no, false), c.ok);
        EXPECT_TRUE(sink->shown().empty());
    }
    // The first row of a processing decides: a later row under the same
    // number belongs to it and does not count as later work.
    noteSub("N4", "9E", "PJB4");
    noteSub("N5", "9E", "PJB4");
    EXPECT_TRUE(CheckNoteCancel(session(), "9E", "PJB4", true));
}

TEST_F(PostingQueriesTest, CancelAmounts)
{
    // Expected 125.00 is 100 + 25; the negative debit is left out, not netted.
    ledger("9N", "HC1", Side::AR, {{"C1", "100", "0", 0, "26"}, {"C1", "-40", "0", 0, "26"}, {"C1", "0", "25", 0, "R0"}});
    // Expected -80.00 is C2's 70 + 10 with the sign turned; C3's 300 does not count.
    ledger("BZ", "BZ1", Side::AR, {{"C2", "70", "0", 0, "26"}, {"C2", "0", "10", 0, "26"}, {"C3", "300", "0", 0, "26"}});
    // Expected -70.00 is 50 + 20 turned negative, without the 999 on the type 26 row.
    ledger("9K", "YCF1", Side::AR, {{"C1", "50", "0", 0, "48"}, {"C1", "0", "20", 0, "49"}, {"C1", "999", "0", 0, "26"}});
    // The credit with role 6 adds nothing, so the result is 60.00 and not 120.00.
    ledger("9I", "FCY1", Side::AR, {{"C1", "60", "0", 0, "26"}, {"C1", "0", "60", 6, "48"}});
    // Same style and number on the other side: each session must see its own amount.
    ledger("9I", "FCY1", Side::AP, {{"V1", "0", "77", 0, "01"}});
    struct Case { const char* proc; const char* no; Side side; const char* expected; };
    // The last case borrows HC1, which exists under 9N, to show that the number alone does not
    // match.
    const Case cases[] = {
        {"9N", "HC1", Side::AR, "125.00"},  {"BZ", "BZ1", Side::AR, "-80.00"}, {"9K", "YCF1", Side::AR, "-70.00"},
        {"9I", "FCY1", Side::AR, "60.00"},  {"9I", "FCY1", Side::AP, "77.00"}, {"9I", "NONE", Side::AR, "0.00"},
        {"9P", "HC1", Side::AR, "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proc);
        EXPECT_EQ(GetCancelAmount(session(c.side), c.proc, c.no).toString(), c.expected);
    }
}

TEST_F(PostingQueriesTest, MakerAndChecker)
{
    otherDoc("P1", "M1", Side::AP, false, "10", "10");
    closeBill("48", "M2", Side::AR, {{0, "10", "10"}});
    invoice(InvoiceKind::Sales, "26", "M3", {{"1", "1"}});
    invoice(InvoiceKind::Purchase, "01", "M4", {{"1", "1"}});
    invoice(InvoiceKind::Outsourcing, "11", "M5", {{"1", "1"}});
    struct Case { const char* type; const char* no; Side side; const char* maker; const char* checker; };
    const Case cases[] = {
        {"P1", "M1", Side::AP, "甲", "乙"}, {"48", "M2", Side::AR, "丙", "丁"}, {"48", "M2", Side::AP, "m", "c"},
        {"26", "M3", Side::AR, "戊", "己"}, {"01", "M4", Side::AP, "庚", "辛"}, {"11", "M5", Side::AP, "m", "c"},
        {"P1", "M9", Side::AP, "m", "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.type, c.no).toStdString());
        // Placeholders tell "left untouched" from "set to empty": when no document is found, as
        // for M2 asked from the payable side, both must survive.
        QString maker = "m", checker = "c";
        GetMakerChecker(session(c.side), c.type, c.no, maker, checker);
        EXPECT_EQ(maker, c.maker);
        EXPECT_EQ(checker, c.checker);
    }
}

TEST_F(PostingQueriesTest, DeleteGeneratedDocOfThisSideWithItsLines)
{
    // G1 exists on both sides, with two lines here and one there, so the counts of 1 below can be
    // met only if the payable bill stays whole.
    closeBill("48", "G1", Side::AR, {{0, "10", "10"}, {1, "5", "5"}});
    closeBill("48", "G1", Side::AP, {{0, "7", "7"}});
    otherDoc("R0", "G2", Side::AR, true, "10", "10");
    // The line hangs on its header by type and number joined, here R0 and G2.
    conn->insertRow(QStringLiteral("Ap_Vouchs"), {{"cLink", "R0G2"}, {"iAmount", m("10")}});
    otherDoc("P0", "G3", Side::AP, false, "10", "10");
    const auto count = [this](const char* sql) { return conn->scalar(QString::fromLatin1(sql)).toInt(); };

    // The counts run on the same connection and so see the deletions before the commit.
    Transaction t(*conn);
    EXPECT_TRUE(DeleteGeneratedDoc(session(Side::AR), "48", "G1"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBill"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBills"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBill WHERE cFlag = 'AP'"), 1);

    EXPECT_TRUE(DeleteGeneratedDoc(session(Side::AR), "R0", "G2"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Vouchs"), 0);
    EXPECT_FALSE(DeleteGeneratedDoc(session(Side::AR), "P0", "G3"));  // the other side's
    EXPECT_FALSE(DeleteGeneratedDoc(session(Side::AR), "R0", "G9"));
    EXPECT_FALSE(DeleteGeneratedDoc(session(Side::AR), "50", "G1"));
    // The remaining header is G3, which the refused calls left alone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Vouch"), 1);
    t.commit();
}

TEST_F(PostingQueriesTest, DeleteGeneratedDocFailingAtEachWriteLeavesAllAsBefore)
{
    closeBill("49", "G1", Side::AP, {{0, "10", "10"}, {1, "5", "5"}});
    otherDoc("P0", "G2", Side::AP, false, "10", "10");
    conn->insertRow(QStringLiteral("Ap_Vouchs"), {{"cLink", "P0G2"}, {"iAmount", m("10")}});
    const QString before = snapshot();
    for (const char* type : {"49", "P0"}) {
        // Both document kinds take at least two writes; with fewer, the second round would not
        // throw and the test would fail.
        for (int failAt = 1; failAt <= 2; ++failAt) {
            SCOPED_TRACE(QStringLiteral("%1 write %2").arg(type).arg(failAt).toStdString());
            Session s = session(Side::AP);
            int writes = 0;
            // Throws before the chosen write takes place. With failAt 2 the first deletion has
            // already run, so only a rollback can restore it.
            s.beforeWrite = [&](const QString&) {
                if (++writes == failAt) throw Error(1, "test", "injected");
            };
            {
                // The inner block ends the uncommitted transaction before the snapshot is
                // compared.
                Transaction t(*conn);
                EXPECT_THROW(DeleteGeneratedDoc(s, type, type == QLatin1String("49") ? "G1" : "G2"), Error);
            }
            EXPECT_EQ(snapshot(), before);
        }
    }
}

}  // namespace
