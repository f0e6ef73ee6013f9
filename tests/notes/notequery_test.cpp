// The note query's statement run over a few notes of both sides: each
// condition's rows or its refusal (message, box, field), the values found
// as typed, and the order of the rows.
#include "../posting/ProcessingKit.h"

#include "notes/NoteQuery.h"
#include "platform/session/Messages.h"
#include "posting/NotePosting.h"

#include <functional>

using namespace arap;
using namespace arap::test;

namespace {

// Fixture and cases that run the note query against stored notes. The constructor stores
// receivable and payable notes and posts processings on two of them; a test fills a condition, and
// run() builds the statement, executes it and flattens the rows or the refusal into one string to
// compare. The expected strings depend on the constructor's exact numbers, dates and amounts, so a
// note added or changed there can alter the result of many cases at once.
class NoteQueryTest : public ProcessingFixture {
protected:
    NoteQueryTest()
    {
        // A department with bDepEnd 0, so the case filtering on 02 is refused instead of returning
        // no rows.
        conn->insertRow("Department", {{"cDepCode", "02"}, {"cDepName", "华东区"}, {"iDepGrade", 1}, {"bDepEnd", 0}});
        //     number, side, type, unit, bank, face, rate, expiry, received, department
        note("A1", Side::AR, "50", "C001", "工商'银行%", "100", 5, day(7, 5), day(3, 2), "01");
        note("A2", Side::AR, "51", "C002", "建设银行", "50", 4.5, day(7, 15), day(3, 3), QString());
        // Expiring on 6-20, this is the only receivable note already due at the 6-30 login date,
        // which is why the alert with 0 days finds it alone.
        note("9", Side::AR, "50", "C001", "工商银行", "200", 0, day(6, 20), day(3, 4), QString());
        // The bank name matches A1's except where A1 has the apostrophe and the percent sign, so a
        // bank search treating both as wildcards would bring in 10/ as an extra row.
        note("10", Side::AR, "50", "C001", "工商X银行Y", "300", 6, day(8, 1), day(3, 5), QString());
        note("O'1", Side::AR, "50", "C002", QString(), "400", 6, day(8, 1), day(3, 6), QString());
        // Processed: a settlement with a fee of 5, then interest of 12.
        note("B1", Side::AR, "50", "C001", QString(), "1000", 6, day(9, 1), day(3, 1), QString());
        // The two processings carry different dates, fees and interest, so a condition on any of
        // these can pick one row of B1 without the other.
        post(Side::AR, "B1", "9A", "100", "0", "5", day(6, 10));
        post(Side::AR, "B1", "9B", "0", "12", "0", day(6, 20));
        note("P1", Side::AP, "50", "V001", QString(), "500", 6, day(9, 1), day(3, 1), QString());
        post(Side::AP, "P1", "9A", "100", "0", "0", day(6, 20));
        note("P2", Side::AP, "51", "V002", QString(), "600", 6, day(9, 1), day(3, 2), QString());
    }

    // Stores an unprocessed note, its balance iRAmount equal to its face. A blank bank or
    // department is stored as NULL, not as empty text. The sign date is fixed at 3-1, so only the
    // receipt date varies the order.
    void note(const QString& number, Side side, const char* type, const char* unit, const QString& bank, const char* face,
              double rate, const QDate& expiry, const QDate& received, const QString& dept)
    {
        conn->insertRow("Ap_Note", {{"cLink", sideText(side) + type + number}, {"cVouchType", type}, {"cVouchID", number},
                                    {"cFlag", sideText(side)}, {"cDwCode", unit},
                                    {"cBank", bank.isEmpty() ? SqlValue(kNull) : SqlValue(bank)}, {"iAmount", money(face)},
                                    {"iRAmount", money(face)}, {"iRate", rate}, {"dSignDate", day(3, 1)},
                                    {"dExpireDate", expiry}, {"dReceiptDate", received},
                                    {"cDeptCode", dept.isEmpty() ? SqlValue(kNull) : SqlValue(dept)}});
    }

    // Posts through JZ_PJ instead of inserting rows, so the queried processings are those the real
    // posting writes. The voucher type is fixed at 50, so notes of type 51 such as A2 and P2
    // cannot be processed with this helper.
    void post(Side side, const QString& number, const char* code, const char* amount, const char* interest,
              const char* expense, const QDate& date)
    {
        clsNoteCL r(session(side));
        r.cNote = std::make_shared<clsDJ>(session(side));
        r.cNote->cVouchType = QStringLiteral("50");
        r.cNote->cVouchID = number;
        r.dDate = date;
        r.iJE = money(amount);
        r.iLX = money(interest);
        r.iFY = money(expense);
        QString err;
        // An empty result means the posting failed. The assertion leaves only this helper, not the
        // calling test, which goes on with the failure recorded.
        ASSERT_FALSE(JZ_PJ(session(side), QString::fromLatin1(code), r, false, err).isEmpty()) << err;
    }

    // The rows of the condition as "number/code", or the refusal as
    // "!message flags caption field".
    QString run(Side side, const NoteQueryCondition& c)
    {
        // A refused condition returns before any statement runs. The leading exclamation mark
        // keeps a refusal distinct from a row list; no rows at all give an empty string.
        const NoteQueryAnswer a = BuildNoteQuery(session(side), c);
        if (!a.ok)
            return QStringLiteral("!%1 %2 %3 %4").arg(a.message).arg(a.flags).arg(a.caption).arg(int(a.focus));
        const RecordSet rs = a.statement.feed(*conn).all();
        QStringList out;
        // A note without processings has an empty cProcStyle and reads as "A1/", while a processed
        // note gives one entry per processing, as in "B1/9A,B1/9B".
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.at(r, "cVouchID").toString() + u'/' + rs.at(r, "cProcStyle").toString();
        return out.join(u',');
    }
};

// The order follows the receipt date, not the insertion: B1 is stored after O'1 but was received
// on 3-1 and comes first.
const char* const kAllAr = "B1/9A,B1/9B,A1/,A2/,9/,10/,O'1/";

// One condition at a time on the receivables side.
TEST_F(NoteQueryTest, ConditionsSelectOrRefuse)
{
    using Fill = std::function<void(NoteQueryCondition&)>;
    // Must use the same pattern as run(), since the two strings are compared whole: message,
    // flags, caption and field.
    const auto refusal = [](const char* message, int field, int flags = mb::Exclamation, const char* caption = "") {
        return QStringLiteral("!%1 %2 %3 %4").arg(QString::fromUtf8(message)).arg(flags).arg(QString::fromUtf8(caption)).arg(field);
    };
    struct Case {
        const char* label;
        Fill fill;
        QString expected;
    };
    const Case cases[] = {
        {"all blank", [](NoteQueryCondition&) {}, QString::fromUtf8(kAllAr)},
        {"not processed, fee and interest ranges dropped",
         [](NoteQueryCondition& c) {
             // An unprocessed note has no fee or interest to compare, so the two ranges would
             // empty the list if they were still applied.
             c.status = kNotProcessedWord;
             c.feeFrom = money("1");
             c.interestTo = money("1");
         },
         "A1/,A2/,9/,10/,O'1/"},
        {"settled", [](NoteQueryCondition& c) { c.status = QStringLiteral("结算"); }, "B1/9A"},
        {"fee from 5 with interest to 12 (strict)",
         [](NoteQueryCondition& c) {
             // The lower bound includes its own value: 9A has a fee of exactly 5 and interest 0,
             // below 12. 9B has no fee and drops out.
             c.feeFrom = money("5");
             c.interestTo = money("12");
         },
         "B1/9A"},
        {"number 9 to 10 compares as text",
         [](NoteQueryCondition& c) {
             // As text "9" sorts after "10", so the range counts as reversed, although as numbers
             // it would hold both notes.
             c.numberFrom = QStringLiteral("9");
             c.numberTo = QStringLiteral("10");
         },
         refusal("票据编号起始值应小于等于终止值", int(NoteQueryField::NumberFrom))},
        {"number A1 to A1",
         [](NoteQueryCondition& c) {
             // The blanks around both bounds must be trimmed for A1 to match; equal bounds select
             // that single number.
             c.numberFrom = QStringLiteral(" A1");
             c.numberTo = QStringLiteral("A1 ");
         },
         "A1/"},
        {"number with an apostrophe",
         [](NoteQueryCondition& c) {
             c.numberFrom = QStringLiteral("O'1");
             c.numberTo = QStringLiteral("O'1");
         },
         "O'1/"},
        {"face 100 to 50",
         [](NoteQueryCondition& c) {
             c.faceFrom = money("100");
             c.faceTo = money("50");
         },
         refusal("票据面值起始值应小于等于终止值", int(NoteQueryField::None))},
        {"face 50 to 50",
         [](NoteQueryCondition& c) {
             c.faceFrom = money("50");
             c.faceTo = money("50");
         },
         "A2/"},
        {"face up to 100 includes 100", [](NoteQueryCondition& c) { c.faceTo = money("100"); }, "A1/,A2/"},
        {"rate below 5 excludes 5", [](NoteQueryCondition& c) { c.rateTo = 5; }, "A2/,9/"},
        {"rate 5 to 5", [](NoteQueryCondition& c) { c.rateFrom = c.rateTo = 5; }, "A1/"},
        {"rate 6 to 5",
         [](NoteQueryCondition& c) {
             // Only a start above the end is refused. Equal bounds such as 5 to 5 are valid and
             // find A1, even though an upper rate of 5 alone leaves A1 out.
             c.rateFrom = 6;
             c.rateTo = 5;
         },
         refusal("票据利率起始值应小于等于终止值", int(NoteQueryField::None))},
        {"bank with an apostrophe and a percent sign", [](NoteQueryCondition& c) { c.bank = QStringLiteral(" 工商'银行% "); },
         "A1/"},
        {"kind commercial", [](NoteQueryCondition& c) { c.typeCode = QStringLiteral("51"); }, "A2/"},
        {"unit", [](NoteQueryCondition& c) { c.unit = QStringLiteral("C002"); }, "A2/,O'1/"},
        {"end-level department", [](NoteQueryCondition& c) { c.department = QStringLiteral("01"); }, "A1/"},
        {"department with sub-departments", [](NoteQueryCondition& c) { c.department = QStringLiteral("02"); },
         refusal("部门应为末级部门", int(NoteQueryField::Department))},
        {"expiry from 8-1 to 7-1",
         [](NoteQueryCondition& c) {
             c.expireFrom = day(8, 1);
             c.expireTo = day(7, 1);
         },
         refusal("到期日起始值应小于等于终止值", int(NoteQueryField::ExpireFrom))},
        {"received 3-3 to 3-4",
         [](NoteQueryCondition& c) {
             // Both ends count: A2 was received on 3-3 and 9 on 3-4.
             c.receivedFrom = day(3, 3);
             c.receivedTo = day(3, 4);
         },
         "A2/,9/"},
        {"processed from 6-15", [](NoteQueryCondition& c) { c.processedFrom = day(6, 15); }, "B1/9B"},
        {"alert 0 days: expired by the login date",
         [](NoteQueryCondition& c) {
             c.alert = true;
             c.alertDays = 0;
         },
         "9/"},
        {"alert 10 days",
         [](NoteQueryCondition& c) {
             // Ten days from 6-30 reach 7-10, which takes in A1 expiring on 7-5 but not A2 on
             // 7-15.
             c.alert = true;
             c.alertDays = 10;
         },
         "A1/,9/"},
        {"alert negative",
         [](NoteQueryCondition& c) {
             c.alert = true;
             c.alertDays = -1;
         },
         refusal("报警提前天数不能为负！", int(NoteQueryField::AlertDays), mb::Information, "错误提示")},
        {"alert days cleared",
         [](NoteQueryCondition& c) { c.alert = true; },
         refusal("报警提前天数不能为负！", int(NoteQueryField::AlertDays), mb::Information, "错误提示")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh condition for each case, so nothing set by one carries over to the next.
        NoteQueryCondition cond;
        c.fill(cond);
        EXPECT_EQ(run(Side::AR, cond), c.expected);
    }
}

// The payables side: its statuses, its own notes only, and the processing
// date range applied there too.
TEST_F(NoteQueryTest, PayablesSide)
{
    // The lists are compared with their order. The first entry is a single space, the choice that
    // sets no status.
    EXPECT_EQ(noteStatusWords(session(Side::AP)),
              (QStringList{" ", "转出", "结算", "计息", QString(kNotProcessedWord)}));
    EXPECT_EQ(noteStatusWords(session(Side::AR)),
              (QStringList{" ", "贴现", "背书", "转出", "结算", "计息", "退票", QString(kNotProcessedWord)}));
    EXPECT_EQ(run(Side::AP, {}), QStringLiteral("P1/9A,P2/"));
    NoteQueryCondition none;
    none.status = kNotProcessedWord;
    EXPECT_EQ(run(Side::AP, none), QStringLiteral("P2/"));
    NoteQueryCondition later;
    // One day after P1's settlement on 6-20. P2 has no processing date and fails the range as
    // well, so nothing remains.
    later.processedFrom = day(6, 21);
    EXPECT_EQ(run(Side::AP, later), QString());
    // The endorser and endorsement amount do not exist on this side.
    NoteQueryCondition endorser;
    // Both values are ignored here, so the result equals that of a blank condition.
    endorser.endorser = QStringLiteral("V001");
    endorser.endorseFrom = money("1");
    EXPECT_EQ(run(Side::AP, endorser), QStringLiteral("P1/9A,P2/"));
}

// The register reads a long list a window at a time, each window after the
// last row of the one before: whatever the window's size, the windows
// together give the whole order's rows once each, where a window ends
// inside a note's processings, among notes of one receipt date, or among
// notes without a receipt date (first on SQLite, last on PostgreSQL).
TEST_F(NoteQueryTest, WindowsTogetherGiveTheWholeOrder)
{
    // S1 and S2 share A1's receipt date of 3-2, so a window can end among the three, and the date
    // alone cannot say where the next one starts.
    note("S1", Side::AR, "50", "C001", QString(), "70", 6, day(9, 1), day(3, 2), QString());
    note("S2", Side::AR, "50", "C002", QString(), "80", 6, day(9, 1), day(3, 2), QString());
    post(Side::AR, "S2", "9A", "10", "0", "0", day(6, 11));
    post(Side::AR, "S2", "9B", "0", "3", "0", day(6, 12));
    note("Z1", Side::AR, "50", "C001", QString(), "90", 6, day(9, 1), day(3, 9), QString());
    post(Side::AR, "Z1", "9A", "10", "0", "0", day(6, 13));
    post(Side::AR, "Z1", "9B", "0", "2", "0", day(6, 14));
    note("Z2", Side::AR, "51", "C002", QString(), "95", 6, day(9, 1), day(3, 9), QString());
    // note() always stores a receipt date, so it is cleared afterwards. A plain comparison with
    // NULL is never true in SQL, so continuing after such a row needs its own handling.
    conn->exec("UPDATE Ap_Note SET dReceiptDate = NULL WHERE cVouchID IN ('Z1', 'Z2')");

    const auto key = [](const RecordSet& rs, int r) {
        return rs.at(r, "cVouchID").toString() + u'/' + rs.at(r, "ID").toString();
    };
    for (const QString& status : {QString(), QStringLiteral("计息")}) {
        NoteQueryCondition c;
        c.status = status;
        const NoteQueryAnswer a = BuildNoteQuery(session(Side::AR), c);
        ASSERT_TRUE(a.ok);
        const RecordSet whole = a.statement.feed(*conn).all();
        QStringList expected;
        for (int r = 0; r < whole.recordCount(); ++r) expected << key(whole, r);
        // Guards against comparing two short lists: the constructor gives 7 receivable rows and
        // this test adds 6, making 13; interest was posted on B1, S2 and Z1, making 3.
        ASSERT_GE(expected.size(), status.isEmpty() ? 13 : 3);
        for (int size = 1; size <= 4; ++size) {
            QStringList got;
            RecordSet rs;
            // The bound allows one window more than there are rows: at size 1, 13 full windows are
            // followed by an empty one that ends the loop. It also stops a statement that keeps
            // repeating rows.
            for (int windows = 0; windows <= expected.size(); ++windows) {
                // The previous window is passed in to mark where to continue, and the empty set of
                // the first pass starts at the top. Replacing rs here is what moves the reading
                // forward.
                rs = a.statement.next(*conn, rs, size);
                for (int r = 0; r < rs.recordCount(); ++r) got << key(rs, r);
                if (rs.recordCount() < size) break;
            }
            EXPECT_EQ(got, expected) << "status '" << status.toStdString() << "', windows of " << size;
        }
    }
}

}  // namespace
