// The processing state of notes posted through the note posting: the last
// processing by ID, the register's buttons for each state with the row's
// balance, rate and expiry, and the note invariants after every posting.
#include "../posting/ProcessingKit.h"

#include "notes/NoteState.h"
#include "platform/db/Error.h"
#include "posting/NotePosting.h"

#include <functional>

using namespace arap;
using namespace arap::test;

namespace {

class NoteStateTest : public ProcessingFixture {
protected:
    NoteStateTest()
    {
        for (const auto& [num, ar, ap] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"03", "6603", "6603"}, {"04", "6603", "6603"}, {"06", "1121", "2201"}, {"07", "1121", "2201"}})
            conn->exec("UPDATE Ap_InputCode SET cArCode = ?, cApCode = ? WHERE cNum = ?", {ar, ap, num});
    }

    struct NoteSpec {
        double rate = 5;
        QDate expiry = QDate(2025, 9, 30);
        bool opening = false;
        qint64 bill = 0;
    };

    void note(Side side, const QString& number, const char* face, const NoteSpec& spec)
    {
        conn->insertRow("Ap_Note", {{"cLink", sideText(side) + "50" + number}, {"cVouchType", "50"}, {"cVouchID", number},
                                    {"cFlag", sideText(side)}, {"cDwCode", side == Side::AR ? "C001" : "V001"},
                                    {"iAmount", money(face)}, {"iRAmount", money(face)}, {"iRate", spec.rate},
                                    {"cDeptCode", "01"}, {"cPerson", "P01"}, {"dSignDate", day(3, 1)},
                                    {"dExpireDate", spec.expiry}, {"bStartFlag", spec.opening ? 1 : 0},
                                    {"iCloseID", spec.bill ? SqlValue(spec.bill) : SqlValue(kNull)}});
    }

    // A posting of the code on the note; its number (the test fails on a refusal).
    QString post(Side side, const QString& number, const char* code, const char* amount = "0", const char* interest = "0",
                 const QDate& date = day(6, 20), const std::function<void(clsNoteCL&)>& more = {})
    {
        clsNoteCL r(session(side));
        r.cNote = std::make_shared<clsDJ>(session(side));
        r.cNote->cVouchType = QStringLiteral("50");
        r.cNote->cVouchID = number;
        r.dDate = date;
        r.iJE = money(amount);
        r.iLX = money(interest);
        r.cDeptCode = QStringLiteral("01");
        r.cPerson = QStringLiteral("P01");
        r.cDwCode = QStringLiteral("V001");
        if (more) more(r);
        QString err;
        const QString no = JZ_PJ(session(side), QString::fromLatin1(code), r, false, err);
        EXPECT_FALSE(no.isEmpty()) << code << ": " << err;
        EXPECT_EQ(broken(), QString()) << "after " << code;
        return no;
    }

    // The buttons as the register's row shows the note now.
    NoteButtons buttons(Side side, const QString& number, const Session* with = nullptr)
    {
        const RecordSet n = conn->query("SELECT Auto_ID, iRAmount, iRate, dExpireDate FROM Ap_Note WHERE cVouchID = ? AND cFlag = ?",
                                        {number, sideText(side)});
        EXPECT_EQ(n.recordCount(), 1);
        NoteRowFacts row;
        row.autoId = n["Auto_ID"].toInt64();
        row.balance = n["iRAmount"].toMoney();
        row.hasRate = n["iRate"].toDouble() != 0;
        row.expiry = n["dExpireDate"].toDate();
        return NoteButtonStates(with ? *with : session(side), row);
    }
};

QString flags(const NoteButtons& b)
{
    QString out;
    for (const auto& [on, letter] : {std::pair{b.modify, 'M'}, {b.remove, 'D'}, {b.TX, 'T'}, {b.BS, 'B'}, {b.ZC, 'Z'},
                                     {b.JS, 'S'}, {b.JX, 'X'}})
        out += on ? QLatin1Char(letter) : QLatin1Char('-');
    return out + u' ' + b.bsCaption() + u' ' + b.lastCode;
}

// Each state of a note, posted as the register would meet it, against the
// buttons: M modify, D delete, T discount, B endorse/return, Z transfer
// out, S settle, X interest; then the endorse button's caption and the
// last code.
TEST_F(NoteStateTest, ButtonsFollowTheLastProcessingAndTheRow)
{
    const QString payable = otherDoc(Side::AP, "P0", "V001", "1000", false);
    const GeneratedBill audited = closeBill(Side::AR, "48", "C001", {{0, "1000"}});
    struct Case {
        const char* label;
        NoteSpec spec;
        std::function<void(const QString&)> history;
        const char* expected;
    };
    const Case cases[] = {
        {"new note", {}, nullptr, "MDTBZSX 背书 "},
        {"partial settlement", {}, [this](const QString& n) { post(Side::AR, n, "9A", "400"); },
         "--TBZSX 背书 9A"},
        {"whole settlement", {}, [this](const QString& n) { post(Side::AR, n, "9A", "1000"); },
         "------- 背书 9A"},
        {"interest twice",
         {},
         [this](const QString& n) {
             post(Side::AR, n, "9B", "0", "12");
             post(Side::AR, n, "9B", "0", "8");
         },
         "--TBZSX 背书 9B"},
        {"transferred out",
         {},
         [this](const QString& n) {
             post(Side::AR, n, "9C", "0", "0", day(6, 20), [](clsNoteCL& r) {
                 r.CJsd->cVouchType = QStringLiteral("R0");
                 r.cCode = QStringLiteral("1122");
             });
         },
         "------- 背书 9C"},
        {"discounted", {}, [this](const QString& n) { post(Side::AR, n, "9D", "0", "10"); }, "------- 背书 9D"},
        {"endorsed without payables", {}, [this](const QString& n) { post(Side::AR, n, "9E"); },
         "------- 背书 9E"},
        // Balance 0 after the endorsement; the return stays open.
        {"endorsed against payables",
         {},
         [this, payable](const QString& n) {
             post(Side::AR, n, "9E", "0", "0", day(6, 20), [&](clsNoteCL& r) {
                 auto p = std::make_shared<clsDJ>(session(Side::AP));
                 p->cFlag = QStringLiteral("AP");
                 p->cVouchType = QStringLiteral("P0");
                 p->cVouchID = payable;
                 p->cDwCode = QStringLiteral("V001");
                 p->iAmount = p->iAmount_f = money("1000");
                 r.CApVouchs->Add(p);
             });
         },
         "---B--- 退票 9E"},
        {"returned after an endorsement",
         {},
         [this](const QString& n) {
             post(Side::AR, n, "9E", "0", "0", day(6, 10), [&](clsNoteCL& r) {
                 auto whole = std::make_shared<clsDJ>(session(Side::AR));
                 whole->cDwCode = QStringLiteral("V001");
                 r.CApVouchs->Add(whole);
             });
             post(Side::AR, n, "TP", "600", "0", day(6, 20), [&](clsNoteCL& r) {
                 auto p = std::make_shared<clsDJ>(session(Side::AP));
                 p->cFlag = QStringLiteral("AP");
                 p->cVouchType = QStringLiteral("P0");
                 p->cDwCode = QStringLiteral("V001");
                 p->iAmount = p->iAmount_f = money("600");
                 r.CApVouchs->Add(p);
             });
         },
         "--TBZSX 背书 TP"},
        {"rate 0", {0}, nullptr, "MDTBZS- 背书 "},
        {"expiring on the login date", {5, day(6, 30)}, nullptr, "MDTBZSX 背书 "},
        {"expired the day before", {5, day(6, 29)}, nullptr, "MD-BZSX 背书 "},
        // The discount has the highest ID although the settlement is dated later.
        {"last by ID, not by date",
         {},
         [this](const QString& n) {
             post(Side::AR, n, "9A", "100", "0", day(6, 25));
             post(Side::AR, n, "9D", "0", "0", day(6, 5));
         },
         "------- 背书 9D"},
        {"opening note", {5, day(9, 30), true}, nullptr, "--TBZSX 背书 "},
        {"audited bill", {5, day(9, 30), false, audited.iID}, nullptr, "--TBZSX 背书 "},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString number = QStringLiteral("N%1").arg(++n);
        note(Side::AR, number, "1000", c.spec);
        if (c.history) c.history(number);
        EXPECT_EQ(flags(buttons(Side::AR, number)), QString::fromUtf8(c.expected));
    }
}

// The last processing alone: no row, and an endorsement whose number left
// ledger rows on the payables side only through another code.
TEST_F(NoteStateTest, LastProcessingOfAKey)
{
    note(Side::AR, "L1", "1000", {});
    NoteOpState st;
    st.bTP = true;
    QString last = QStringLiteral("x");
    LastNoteProc(session(), st, "AR50L1", last);
    EXPECT_EQ(last, QString());
    EXPECT_TRUE(st.bJS && st.bJX && st.bZC && st.bTX && st.bBS);
    EXPECT_FALSE(st.bTP);
    const QString no = post(Side::AR, "L1", "9E");
    // A receivables-side row under the endorsement's number is no offset.
    conn->insertRow("Ap_Detail", {{"cFlag", "AR"}, {"cProcStyle", "9E"}, {"cCancelNo", no}, {"cVouchType", "R0"},
                                  {"cVouchID", "X1"}, {"cDwCode", "C001"}, {"iPeriod", 6}, {"iFlag", 0}});
    LastNoteProc(session(), st, "AR50L1", last);
    EXPECT_EQ(last, QStringLiteral("9E"));
    EXPECT_FALSE(st.bTP || st.bJS || st.bJX || st.bZC || st.bTX || st.bBS);
    // A link that quotes is a value like any other.
    LastNoteProc(session(), st, "AR50L1' OR '1'='1", last);
    EXPECT_EQ(last, QString());
}

// The payables side offers no discount, endorsement or return; a closed
// login month nothing; a note gone leaves every button as it was.
TEST_F(NoteStateTest, SideClosedMonthAndGoneNote)
{
    note(Side::AP, "P1", "1000", {});
    EXPECT_EQ(flags(buttons(Side::AP, "P1")), QStringLiteral("MD-BZSX 背书 ").replace(u'B', u'-'));
    note(Side::AR, "C1", "1000", {});
    Session closed = session(Side::AR);
    closed.lastClosedPeriod = 6;
    EXPECT_TRUE(NoteLoginMonthClosed(closed));
    EXPECT_EQ(flags(buttons(Side::AR, "C1", &closed)), QStringLiteral("------- 背书 "));
    closed.lastClosedPeriod = 5;
    EXPECT_FALSE(NoteLoginMonthClosed(closed));
    EXPECT_EQ(flags(buttons(Side::AR, "C1", &closed)), QStringLiteral("MDTBZSX 背书 "));
    NoteRowFacts gone;
    gone.autoId = 999999;
    const NoteButtons b = NoteButtonStates(session(), gone);
    EXPECT_FALSE(b.found);
    EXPECT_EQ(flags(b), QStringLiteral("MDTBZSX 背书 "));
    // The other side's note is not this side's.
    NoteRowFacts other;
    other.autoId = conn->scalar("SELECT Auto_ID FROM Ap_Note WHERE cVouchID = 'P1'").toLongLong();
    EXPECT_FALSE(NoteButtonStates(session(Side::AR), other).found);
}

}  // namespace
