// Note operations: the open amount and history of each code, the document
// a transferred-out or returned note becomes, an endorsement against
// payables with its advance for the rest, the refusals and their boxes,
// and the database as before after any failure.
#include "ProcessingKit.h"

#include "platform/db/Error.h"
#include "platform/session/Messages.h"
#include "platform/suite/Login.h"
#include "posting/GeneratedBills.h"
#include "posting/NotePosting.h"
#include "posting/PostMarks.h"
#include "posting/SystemLock.h"

using namespace arap;
using namespace arap::test;

namespace {

class NotePostTest : public ProcessingFixture {
protected:
    NotePostTest()
    {
        for (const auto& [num, ar, ap] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"03", "6603", "6603"}, {"04", "6603", "6603"}, {"06", "1121", "2201"}, {"07", "1121", "2201"}})
            conn->exec("UPDATE Ap_InputCode SET cArCode = ?, cApCode = ? WHERE cNum = ?", {ar, ap, num});
    }

    // A note of the side with its open amount; an endorser makes the
    // endorsed amount its base.
    void note(Side side, const QString& number, const char* open, const QString& endorser = QString())
    {
        const Money base = money(open);
        conn->insertRow("Ap_Note", {{"cLink", sideText(side) + "50" + number}, {"cVouchType", "50"}, {"cVouchID", number},
                                    {"cFlag", sideText(side)}, {"cDwCode", side == Side::AR ? "C001" : "V001"},
                                    {"cEndorser", endorser.isEmpty() ? SqlValue(kNull) : SqlValue(endorser)},
                                    {"iEndorAmount", endorser.isEmpty() ? Money() : base}, {"iAmount", base}, {"iRAmount", base},
                                    {"cDeptCode", "01"}, {"cPerson", "P01"}, {"dSignDate", day(3, 1)}});
    }

    clsNoteCL request(Side side, const QString& number, const char* amount = "0", const char* interest = "0",
                      const char* expense = "0")
    {
        clsNoteCL r(session(side));
        r.cNote = std::make_shared<clsDJ>(session(side));
        r.cNote->cVouchType = QStringLiteral("50");
        r.cNote->cVouchID = number;
        r.dDate = day(6, 20);
        r.iJE = money(amount);
        r.iLX = money(interest);
        r.iFY = money(expense);
        r.cDeptCode = QStringLiteral("01");
        r.cPerson = QStringLiteral("P01");
        return r;
    }

    std::shared_ptr<clsDJ> payable(const QString& type, const QString& number, const char* amount)
    {
        auto p = std::make_shared<clsDJ>(session(Side::AP));
        p->cFlag = QStringLiteral("AP");
        p->cVouchType = type;
        p->cVouchID = number;
        p->cDwCode = QStringLiteral("V001");
        p->iAmount = p->iAmount_f = money(amount);
        return p;
    }

    Money noteOpen(const QString& number) const
    {
        return Money::fromVariant(conn->scalar("SELECT iRAmount FROM Ap_Note WHERE cVouchID = ?", {number}));
    }
    RecordSet history(const QString& number) const
    {
        return conn->query("SELECT u.* FROM Ap_Note_Sub u JOIN Ap_Note n ON n.cLink = u.cLink WHERE n.cVouchID = ? ORDER BY u.ID",
                           {number});
    }
    QString notesState() const
    {
        QString out = snapshot();
        for (const char* sql : {"SELECT * FROM Ap_Note ORDER BY Auto_ID", "SELECT * FROM Ap_Note_Sub ORDER BY ID"}) {
            const RecordSet rs = conn->query(QString::fromLatin1(sql));
            for (int r = 0; r < rs.recordCount(); ++r)
                for (int c = 0; c < rs.fieldCount(); ++c) out += rs.at(r, c).toString() + QLatin1Char('|');
            out += QStringLiteral("--\n");
        }
        return out;
    }
};

// The operations without documents: the note's open amount and the
// history row of each, and the bill reference of the request kept.
TEST_F(NotePostTest, SettleInterestAndDiscountKeepTheHistory)
{
    struct Case {
        const char* code;
        const char* amount, *interest, *expense;
        const char* open;                      // the note's afterwards
        const char* rowAmount, *rowInterest, *rowExpense;
    };
    const Case cases[] = {
        {"9A", "400", "10", "5", "605", "400", "10", "5"},
        {"9B", "0", "12", "0", "1012", "0", "12", "0"},
        {"9B", "50", "12", "3", "1012", "0", "12", "0"},  // interest only, whatever else is sent
        {"9D", "0", "10", "5", "0", "1005", "10", "5"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString number = QStringLiteral("N%1").arg(++n);
        note(Side::AR, number, "1000");
        clsNoteCL r = request(Side::AR, number, c.amount, c.interest, c.expense);
        r.CJsd->cVouchID = QStringLiteral("SK0007");
        r.cDwCode = QStringLiteral("工商银行");
        r.iTXL = 3.5;
        QString err;
        const QString no = JZ_PJ(session(Side::AR), QString::fromLatin1(c.code), r, false, err);
        ASSERT_FALSE(no.isEmpty()) << err;
        EXPECT_EQ(noteOpen(number), money(c.open));
        const RecordSet h = history(number);
        ASSERT_EQ(h.recordCount(), 1);
        EXPECT_EQ(h["iAmount"].toMoney(), money(c.rowAmount));
        EXPECT_EQ(h["iIntrest"].toMoney(), money(c.rowInterest));
        EXPECT_EQ(h["iExpense"].toMoney(), money(c.rowExpense));
        EXPECT_EQ(h["cProcStyle"].toString(), QString::fromLatin1(c.code));
        EXPECT_EQ(h["cCancelNo"].toString(), no);
        EXPECT_EQ(h["cCoVouchType"].toString(), QStringLiteral("48"));
        EXPECT_EQ(h["cCoVouchID"].toString(), QStringLiteral("SK0007"));
        EXPECT_EQ(h["cOperator"].toString(), operatorName);
        EXPECT_TRUE(h["cCode"].isNull());
        const bool discount = QLatin1String(c.code) == QLatin1String("9D");
        EXPECT_EQ(h["cBank"].toString(), discount ? QStringLiteral("工商银行") : QString());
        EXPECT_EQ(h["iDisctIntrest"].isNull(), !discount);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail"), 0) << "these operations write no ledger row";
    EXPECT_EQ(count("SELECT COUNT(DISTINCT cProcStyle || cCancelNo) FROM Ap_Note_Sub"), 4);
    EXPECT_TRUE(sink->shown().empty());
    EXPECT_EQ(broken(), QString());
}

// Transfer out: an audited document of the type chosen for the whole
// amount, and one "9C" row naming it; the history names it too.
TEST_F(NotePostTest, TransferOutMakesAnAuditedDocumentAndItsRow)
{
    note(Side::AR, "N1", "1000");
    clsNoteCL r = request(Side::AR, "N1", "0", "20", "5");
    r.CJsd->cVouchType = QStringLiteral("R0");
    r.cCode = QStringLiteral("1122");
    QString err;
    const QString no = JZ_PJ(session(Side::AR), "9C", r, err);
    ASSERT_FALSE(no.isEmpty()) << err;
    EXPECT_TRUE(sink->sawPrompt(kPostDone));
    const RecordSet doc = conn->query("SELECT cVouchType, cVouchID, cDwCode, iAmount, iRAmount, cCheckMan, bd_c FROM Ap_Vouch");
    ASSERT_EQ(doc.recordCount(), 1);
    EXPECT_EQ(doc["cVouchID"].toString(), r.CJsd->cVouchID) << "the number goes back into the request";
    EXPECT_EQ(doc["iAmount"].toMoney(), money("1015"));
    EXPECT_EQ(doc["cCheckMan"].toString(), operatorName);
    const RecordSet rows = conn->query("SELECT * FROM Ap_Detail");
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows["cProcStyle"].toString(), QStringLiteral("9C"));
    EXPECT_EQ(rows["cCancelNo"].toString(), no);
    EXPECT_EQ(rows["cVouchID"].toString(), r.CJsd->cVouchID);
    EXPECT_EQ(rows["cCoVouchID"].toString(), r.CJsd->cVouchID);
    EXPECT_EQ(rows["iDAmount"].toMoney(), money("1015")) << "a receivable: debit";
    EXPECT_EQ(rows["cDigest"].toString(), QStringLiteral("票据转出N1"));
    EXPECT_EQ(rows["cCode"].toString(), QStringLiteral("1122"));
    EXPECT_EQ(noteOpen("N1"), Money());
    const RecordSet h = history("N1");
    ASSERT_EQ(h.recordCount(), 1);
    EXPECT_EQ(h["iAmount"].toMoney(), money("1015"));
    EXPECT_EQ(h["cCoVouchType"].toString(), QStringLiteral("R0"));
    EXPECT_EQ(h["cCoVouchID"].toString(), r.CJsd->cVouchID);
    EXPECT_EQ(broken(), QString());
}

// Endorsement against payables: the payables' rows and open amounts, an
// advance payment for the rest with its two rows, none when the payables
// take it all, the whole amount as advance for the window's empty item.
TEST_F(NotePostTest, EndorsementOffsetsPayablesAndLeavesTheRestAsAdvance)
{
    const QString p1 = otherDoc(Side::AP, "P0", "V001", "500", false);
    const QString p2 = otherDoc(Side::AP, "P0", "V001", "800", false);
    const QString p3 = otherDoc(Side::AP, "P0", "V001", "1000", false);
    struct Case {
        const char* label;
        std::vector<std::pair<QString, const char*>> items;  // number ("" the empty item), amount
        const char* advance;                                  // nullptr: none
    };
    const Case cases[] = {
        {"700 of payables on 1000", {{p1, "400"}, {p2, "300"}}, "300"},
        {"payables of 1000", {{p3, "1000"}}, nullptr},
        {"the empty item alone", {{QString(), "0"}}, "1000"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString number = QStringLiteral("E%1").arg(++n);
        note(Side::AR, number, "1000");
        clsNoteCL r = request(Side::AR, number);
        r.cSSCode = QStringLiteral("2");
        for (const auto& [doc, amount] : c.items) {
            auto item = doc.isEmpty() ? std::make_shared<clsDJ>(session(Side::AR)) : payable("P0", doc, amount);
            item->cDwCode = QStringLiteral("V001");
            r.CApVouchs->Add(item);
        }
        const int bills = count("SELECT COUNT(*) FROM Ap_CloseBill");
        QString err;
        const QString no = JZ_PJ(session(Side::AR), "9E", r, false, err);
        ASSERT_FALSE(no.isEmpty()) << err;
        const int payableRows =
            count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9E' AND cCancelNo = ? AND cVouchType = 'P0'", {no});
        int offsets = 0;
        for (const auto& [doc, amount] : c.items) offsets += doc.isEmpty() ? 0 : 1;
        EXPECT_EQ(payableRows, offsets);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ? AND cProcStyle = '9E'", {no}),
                  offsets + (c.advance ? 2 : 0))
            << "nothing else in the ledger";
        const RecordSet adv = conn->query(
            "SELECT iFlag, iDAmount, iCAmount, bPrePay, cVouchID, iCoClosesID, cFlag, cDigest FROM Ap_Detail "
            "WHERE cProcStyle = '9E' AND cCancelNo = ? AND cVouchType = '49' ORDER BY iFlag",
            {no});
        if (!c.advance) {
            EXPECT_EQ(adv.recordCount(), 0);
            EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBill"), bills);
        } else {
            ASSERT_EQ(adv.recordCount(), 2);
            EXPECT_EQ(adv.at(0, "iFlag").toInt(), 1);
            EXPECT_EQ(adv.at(0, "iDAmount").toMoney(), money(c.advance));
            EXPECT_TRUE(adv.at(0, "bPrePay").toBool());
            EXPECT_EQ(adv.at(1, "iFlag").toInt(), 6);
            EXPECT_EQ(adv.at(1, "iCAmount").toMoney(), money(c.advance));
            EXPECT_EQ(adv.at(0, "cDigest").toString(), QStringLiteral("背书冲应付形成预付款"));
            EXPECT_EQ(adv.at(0, "iCoClosesID").toInt64(), r.iCoClosesID);
            const RecordSet bill = conn->query("SELECT cVouchID, iAmount, cCheckMan, cDwCode, cFlag FROM Ap_CloseBill WHERE cVouchID = ?",
                                               {adv.at(0, "cVouchID").toString()});
            ASSERT_EQ(bill.recordCount(), 1);
            EXPECT_EQ(bill["iAmount"].toMoney(), money(c.advance));
            EXPECT_EQ(bill["cCheckMan"].toString(), operatorName);
            EXPECT_EQ(bill["cFlag"].toString(), QStringLiteral("AP"));
            EXPECT_EQ(r.CApVouchs->item(1)->cVouchID, bill["cVouchID"].toString());
        }
        EXPECT_EQ(noteOpen(number), Money());
        const RecordSet h = history(number);
        ASSERT_EQ(h.recordCount(), 1);
        EXPECT_EQ(h["iAmount"].toMoney(), money("1000"));
        EXPECT_EQ(h["cBank"].toString(), QStringLiteral("V001"));
        EXPECT_EQ(broken(), QString());
    }
    EXPECT_EQ(openOf("P0" + p1), money("100"));
    EXPECT_EQ(openOf("P0" + p2), money("500"));
    EXPECT_EQ(openOf("P0" + p3), Money());
}

// An endorsement against a purchase invoice's line: the line's row and
// its settled amount; the invoice's other line is left alone.
TEST_F(NotePostTest, EndorsementOffsetsAPurchaseInvoiceLine)
{
    const auto [inv, lines] = purchaseInvoice({300, 200});
    note(Side::AR, "E1", "1000");
    clsNoteCL r = request(Side::AR, "E1");
    auto item = payable("01", inv, "300");
    item->cInvCode = QStringLiteral("I001");
    item->iInvID = lines[0];
    r.CApVouchs->Add(item);
    QString err;
    const QString no = JZ_PJ(session(Side::AR), "9E", r, false, err);
    ASSERT_FALSE(no.isEmpty()) << err;
    const RecordSet row = conn->query("SELECT iBVid, iDAmount, cDwCode, cFlag FROM Ap_Detail WHERE cProcStyle = '9E' AND cVouchType = '01'");
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row["iBVid"].toInt64(), lines[0]);
    EXPECT_EQ(row["iDAmount"].toMoney(), money("300"));
    EXPECT_EQ(row["cFlag"].toString(), QStringLiteral("AP"));
    const RecordSet settled = conn->query("SELECT iTotal FROM PurBillVouchs WHERE ID IN (?, ?) ORDER BY ID", {lines[0], lines[1]});
    EXPECT_EQ(settled.at(0, "iTotal").toMoney(), money("300"));
    EXPECT_EQ(settled.at(1, "iTotal").toMoney(), Money());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBill WHERE cVouchType = '49' AND iAmount = ?", {money("700")}), 1);
    EXPECT_EQ(broken(), QString());
}

// A returned note: open again by the amount returned, a payable of that
// amount with its "TP" row; in a closed payables period the box says why
// (as information) and nothing is written.
TEST_F(NotePostTest, ReturnedNoteMakesAPayableUnlessThePeriodIsClosed)
{
    note(Side::AR, "T1", "1000");
    {
        clsNoteCL r = request(Side::AR, "T1");
        auto whole = std::make_shared<clsDJ>(session(Side::AR));
        whole->cDwCode = QStringLiteral("V001");
        r.CApVouchs->Add(whole);
        QString err;
        ASSERT_FALSE(JZ_PJ(session(Side::AR), "9E", r, false, err).isEmpty()) << err;
    }
    clsNoteCL r = request(Side::AR, "T1", "600", "7", "3");
    r.CApVouchs->Add(payable("P0", QString(), "600"));
    QString err;
    const QString no = JZ_PJ(session(Side::AR), "TP", r, false, err);
    ASSERT_FALSE(no.isEmpty()) << err;
    EXPECT_EQ(noteOpen("T1"), money("600"));
    const RecordSet h = history("T1");
    ASSERT_EQ(h.recordCount(), 2);
    EXPECT_EQ(h.at(1, "iAmount").toMoney(), money("600"));
    EXPECT_EQ(h.at(1, "iIntrest").toMoney(), Money());
    EXPECT_EQ(h.at(1, "iExpense").toMoney(), Money());
    EXPECT_EQ(h.at(1, "cCoVouchType").toString(), QStringLiteral("P0"));
    const QString created = r.CApVouchs->item(1)->cVouchID;
    EXPECT_EQ(h.at(1, "cCoVouchID").toString(), created);
    const RecordSet doc = conn->query("SELECT iAmount, cCheckMan, cFlag FROM Ap_Vouch WHERE cVouchID = ? AND cVouchType = 'P0'", {created});
    ASSERT_EQ(doc.recordCount(), 1);
    EXPECT_EQ(doc["cFlag"].toString(), QStringLiteral("AP"));
    EXPECT_EQ(doc["iAmount"].toMoney(), money("600"));
    EXPECT_EQ(doc["cCheckMan"].toString(), operatorName);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = 'TP' AND cCancelNo = ? AND cVouchID = ? AND iCAmount = ?",
                    {no, created, money("600")}),
              1);
    EXPECT_EQ(broken(), QString());

    // Payables closed through June: the return dated June 20 is refused.
    Session closed = session(Side::AP);
    closed.lastClosedPeriod = 6;
    note(Side::AP, "T2", "0");
    const QString before = notesState();
    clsNoteCL again = request(Side::AP, "T2", "100");
    again.CApVouchs->Add(payable("P0", QString(), "100"));
    err.clear();
    sink->clear();
    EXPECT_EQ(JZ_PJ(closed, "TP", again, err), QString());
    EXPECT_EQ(err, kReturnPeriodClosed);
    ASSERT_EQ(sink->shown().size(), 1u);
    EXPECT_EQ(sink->shown()[0].prompt, kReturnPeriodClosed);
    EXPECT_EQ(sink->shown()[0].flags, mb::Information);
    EXPECT_EQ(notesState(), before);
}

// Refusals with the note's texts: a note not there (or of the other
// side), an amount beyond the open amount, a note changed by another
// session meanwhile, an unaudited payable, the lock held elsewhere, an
// unknown code; nothing is written by any, and no box is shown.
TEST_F(NotePostTest, RefusalsWriteNothing)
{
    logIn();
    note(Side::AR, "N1", "1000");
    const QString p1 = otherDoc(Side::AP, "P0", "V001", "500", false);
    conn->exec("UPDATE Ap_Vouch SET cCheckMan = NULL WHERE cVouchID = ? AND cFlag = 'AP'", {p1});
    const QString before = notesState();
    struct Case {
        const char* label;
        const char* code;
        const char* noteNumber;
        Side side;
        const char* amount;
        bool unauditedPayable;
        QString text;
    };
    const Case cases[] = {
        {"no such note", "9A", "N9", Side::AR, "10", false, kNoteGone},
        {"a note of the other side", "9A", "N1", Side::AP, "10", false, kNoteGone},
        {"beyond the open amount", "9A", "N1", Side::AR, "1000.01", false, kNoteShort},
        {"an unaudited payable", "9E", "N1", Side::AR, "0", true, QStringLiteral("单据尚未审核，不能处理。")},
        {"an unknown code", "9Z", "N1", Side::AR, "10", false, kNoteUnknownCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clsNoteCL r = request(c.side, QString::fromLatin1(c.noteNumber), c.amount);
        if (c.unauditedPayable) r.CApVouchs->Add(payable("P0", p1, "500"));
        QString err;
        EXPECT_EQ(JZ_PJ(session(c.side), QString::fromLatin1(c.code), r, err), QString());
        EXPECT_EQ(err, c.text);
        EXPECT_EQ(notesState(), before);
        EXPECT_EQ(systemLockClaims(), 0);
    }

    // Another session changes the note while the posting runs.
    {
        Session s = session(Side::AR);
        s.beforeWrite = [&](const QString& sql) {
            if (sql.startsWith(QLatin1String("UPDATE Ap_Note ")))
                conn->exec("UPDATE Ap_Note SET cDigest = '改', Zorvts = Zorvts + 1 WHERE cVouchID = 'N1'");
        };
        clsNoteCL r = request(Side::AR, "N1", "10");
        QString err;
        EXPECT_EQ(JZ_PJ(s, "9A", r, false, err), QString());
        EXPECT_EQ(err, kNoteGone);
        EXPECT_EQ(notesState(), before);
    }

    // Another session holds the system lock for the whole call.
    {
        Session holder = session(Side::AR);
        holder.login = other;
        SystemLock held(holder);
        ASSERT_TRUE(held.held());
        clsNoteCL r = request(Side::AR, "N1", "10");
        QString err;
        EXPECT_EQ(JZ_PJ(session(Side::AR), "9A", r, err), QString());
        EXPECT_FALSE(err.isEmpty());
        EXPECT_TRUE(held.held());
    }
    EXPECT_EQ(notesState(), before);
    EXPECT_TRUE(sink->shown().empty());

    // The documents' services refuse: an advance for a vendor not there is
    // an error (16), a transferred-out document for a partner not there
    // information (64); both said in the box and the error text.
    struct Refused {
        const char* code;
        int flags;
    };
    for (const Refused& c : {Refused{"9E", mb::Critical}, Refused{"9C", mb::Information}}) {
        SCOPED_TRACE(c.code);
        clsNoteCL r = request(Side::AR, "N1");
        auto item = std::make_shared<clsDJ>(session(Side::AR));
        item->cDwCode = QStringLiteral("V999");
        r.CApVouchs->Add(item);
        r.CJsd->cVouchType = QStringLiteral("R0");
        conn->exec("UPDATE Ap_Note SET cDwCode = 'C999' WHERE cVouchID = 'N1'");
        sink->clear();
        QString err;
        EXPECT_EQ(JZ_PJ(session(Side::AR), QString::fromLatin1(c.code), r, err), QString());
        EXPECT_FALSE(err.isEmpty());
        ASSERT_EQ(sink->shown().size(), 1u);
        EXPECT_EQ(sink->shown()[0].prompt, err);
        EXPECT_EQ(sink->shown()[0].flags, c.flags);
        conn->exec("UPDATE Ap_Note SET cDwCode = 'C001' WHERE cVouchID = 'N1'");
        EXPECT_EQ(notesState(), before);
        EXPECT_EQ(systemLockClaims(), 0);
    }
}

// A failure at every write of a transfer-out, an endorsement with its
// advance and a return leaves the database as before, the lock free.
TEST_F(NotePostTest, FailureAtAnyWriteLeavesNothingBehind)
{
    logIn();
    const QString p1 = otherDoc(Side::AP, "P0", "V001", "700", false);
    const auto make = [&](const QString& code, const QString& number) {
        clsNoteCL r = request(Side::AR, number, code == QLatin1String("TP") ? "300" : "0", "10", "4");
        r.cSSCode = QStringLiteral("2");
        if (code == QLatin1String("9C")) r.CJsd->cVouchType = QStringLiteral("R0");
        if (code == QLatin1String("9E")) r.CApVouchs->Add(payable("P0", p1, "700"));
        if (code == QLatin1String("TP")) r.CApVouchs->Add(payable("P0", QString(), "300"));
        return r;
    };
    for (const char* code : {"9C", "9E", "TP"}) {
        const QString number = QStringLiteral("F") + QLatin1String(code);
        note(Side::AR, number, "1000");
        const QString before = notesState();
        for (int k = 1;; ++k) {
            Session s = session(Side::AR);
            int writes = 0;
            s.beforeWrite = [&](const QString&) {
                if (++writes == k) throw Error(1, QStringLiteral("test"), QStringLiteral("injected"));
            };
            clsNoteCL r = make(QString::fromLatin1(code), number);
            QString err;
            const QString no = JZ_PJ(s, QString::fromLatin1(code), r, false, err);
            if (!no.isEmpty()) {
                EXPECT_GT(k, 2) << code << ": a document, its row and the note";
                break;
            }
            EXPECT_EQ(err, QStringLiteral("injected")) << code << " write " << k;
            EXPECT_EQ(notesState(), before) << code << " write " << k;
            EXPECT_EQ(systemLockClaims(), 0) << code << " write " << k;
            ASSERT_LT(k, 60);
        }
        EXPECT_EQ(broken(), QString()) << code;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBill WHERE cVouchType = '49'"), 1) << "the endorsement's advance";
}

}  // namespace
