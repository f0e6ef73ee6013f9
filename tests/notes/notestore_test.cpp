// Saving a note with its bill and deleting the two: what the note row and
// the bill hold on each side, a modify replacing the bill, the refusals
// (stale, processed, duplicate, the bill service's), and every write failed
// in turn leaving notes and bills as they were.
#include "../posting/ProcessingKit.h"

#include "notes/NoteQuery.h"
#include "notes/NoteStore.h"
#include "platform/db/Error.h"
#include "platform/db/Migrations.h"
#include "platform/docsvc/note/ApNoteBO.h"

#include <functional>
#include <limits>

using namespace arap;
using namespace arap::test;

namespace {

class NoteStoreTest : public ProcessingFixture {
protected:
    NoteStoreTest()
    {
        conn->exec("UPDATE Ap_InputCode SET cArCode = '1121', cApCode = '2201' WHERE cNum IN ('06', '07')");
    }

    static NoteEntry entry(Side side, const QString& number, const char* face)
    {
        NoteEntry e;
        e.cVouchType = kNoteBank;
        e.cVouchID = number;
        e.unitCode = side == Side::AR ? QStringLiteral("C001") : QStringLiteral("V001");
        e.face = money(face);
        e.rate = 4.5;
        e.receiptDate = day(3, 12);
        e.signDate = day(3, 10);
        e.expireDate = day(9, 10);
        e.bank = QStringLiteral("工商银行");
        e.deptCode = QStringLiteral("01");
        e.personCode = QStringLiteral("P01");
        e.ssCode = QStringLiteral("3");
        e.digest = QStringLiteral("收到票据");
        e.account = QStringLiteral("1121");
        return e;
    }

    NoteSaveAnswer save(Side side, const NoteEntry& e)
    {
        const NoteSaveAnswer a = SaveNote(session(side), e);
        EXPECT_TRUE(a.ok) << a.text;
        return a;
    }

    // Notes and bills as text, to compare before and after a refusal.
    QString tables() const
    {
        QString out;
        for (const char* sql : {"SELECT * FROM Ap_Note ORDER BY Auto_ID", "SELECT * FROM Ap_CloseBill ORDER BY iID",
                                "SELECT * FROM Ap_CloseBills ORDER BY ID"}) {
            const RecordSet rs = conn->query(QString::fromLatin1(sql));
            for (int r = 0; r < rs.recordCount(); ++r) {
                for (int c = 0; c < rs.fieldCount(); ++c) out += rs.at(r, c).toString() + u'|';
                out += u'\n';
            }
        }
        return out;
    }
    RecordSet bill(qint64 id) const { return conn->query("SELECT * FROM Ap_CloseBill WHERE iID = ?", {id}); }
    RecordSet noteRow(qint64 id) const { return conn->query("SELECT * FROM Ap_Note WHERE Auto_ID = ?", {id}); }
};

// An endorsed note on the receivables side: the bill is the endorser's
// unaudited receipt of the endorsed amount, pointing back to the note; the
// note keeps face, balance, account and dates.
TEST_F(NoteStoreTest, AnAddStoresTheNoteAndItsUnauditedBill)
{
    NoteEntry e = entry(Side::AR, "N-1", "12345.5");
    e.endorserCode = QStringLiteral("C002");
    e.endorseAmount = money("10000");
    const NoteSaveAnswer a = save(Side::AR, e);
    const RecordSet n = noteRow(a.autoId);
    ASSERT_EQ(n.recordCount(), 1);
    EXPECT_EQ(n["cLink"].toString(), QStringLiteral("AR50N-1"));
    EXPECT_EQ(n["cEndorser"].toString(), QStringLiteral("C002"));
    EXPECT_EQ(n["iAmount"].toMoney(), money("12345.5"));
    EXPECT_EQ(n["iRAmount"].toMoney(), money("10000"));
    EXPECT_EQ(n["iEndorAmount"].toMoney(), money("10000"));
    EXPECT_EQ(n["dReceiptDate"].toDate(), day(3, 12));
    EXPECT_EQ(n["cCode"].toString(), QStringLiteral("1121"));
    EXPECT_EQ(n["cOperator"].toString(), operatorName);
    EXPECT_EQ(n["iCloseID"].toInt64(), a.closeId);
    EXPECT_EQ(a.version, n["Zorvts"].toString());
    const RecordSet b = bill(a.closeId);
    ASSERT_EQ(b.recordCount(), 1);
    EXPECT_EQ(b["cVouchType"].toString(), QStringLiteral("48"));
    EXPECT_EQ(b["cDwCode"].toString(), QStringLiteral("C002"));
    EXPECT_EQ(b["iAmount"].toMoney(), money("10000"));
    EXPECT_EQ(b["cCoVouchType"].toString(), QStringLiteral("50"));
    EXPECT_EQ(b["cCoVouchID"].toString(), QStringLiteral("N-1"));
    EXPECT_EQ(b["cNoteNo"].toString(), QStringLiteral("N-1"));
    EXPECT_EQ(b["cSrcFlag"].toString(), QStringLiteral("C"));
    EXPECT_EQ(b["dVouchDate"].toDate(), day(3, 12));
    EXPECT_TRUE(b["cCheckMan"].toString().isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBills WHERE iID = ?", {a.closeId}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail"), 0);
}

// The payables side: a payment bill of the vendor, dated the sign date,
// the sign date also the note's received date; no endorser is kept.
TEST_F(NoteStoreTest, APayablesNoteOwnsAPaymentOnItsSignDate)
{
    NoteEntry e = entry(Side::AP, "P-1", "800");
    e.endorserCode = QStringLiteral("V002");
    e.endorseAmount = money("500");
    e.account = QStringLiteral("2201");
    const NoteSaveAnswer a = save(Side::AP, e);
    const RecordSet n = noteRow(a.autoId);
    EXPECT_EQ(n["dReceiptDate"].toDate(), day(3, 10));
    EXPECT_TRUE(n["cEndorser"].toString().isEmpty());
    EXPECT_EQ(n["iRAmount"].toMoney(), money("800"));
    const RecordSet b = bill(a.closeId);
    EXPECT_EQ(b["cVouchType"].toString(), QStringLiteral("49"));
    EXPECT_EQ(b["cFlag"].toString(), QStringLiteral("AP"));
    EXPECT_EQ(b["cDwCode"].toString(), QStringLiteral("V001"));
    EXPECT_EQ(b["dVouchDate"].toDate(), day(3, 10));
    EXPECT_EQ(b["iAmount"].toMoney(), money("800"));
}

// A modify replaces the bill by a new one, rewrites the key and raises the
// version; a modify at an older version, of a processed note or to a taken
// number changes nothing.
TEST_F(NoteStoreTest, AModifyReplacesTheBillAndRefusesStaleOrProcessedNotes)
{
    const NoteSaveAnswer a = save(Side::AR, entry(Side::AR, "M-1", "1000"));
    save(Side::AR, entry(Side::AR, "M-2", "1000"));
    NoteEntry e = entry(Side::AR, "M-1b", "1500");
    e.modify = true;
    e.autoId = a.autoId;
    e.versionText = a.version;
    e.cVouchType = kNoteCommercial;
    e.bank.clear();
    const NoteSaveAnswer m = save(Side::AR, e);
    EXPECT_NE(m.closeId, a.closeId);
    EXPECT_EQ(bill(a.closeId).recordCount(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBills WHERE iID = ?", {a.closeId}), 0);
    const RecordSet n = noteRow(a.autoId);
    EXPECT_EQ(n["cLink"].toString(), QStringLiteral("AR51M-1b"));
    EXPECT_EQ(n["iCloseID"].toInt64(), m.closeId);
    EXPECT_EQ(n["Zorvts"].toInt64(), a.version.toLongLong() + 1);
    EXPECT_TRUE(n["cBank"].isNull());
    EXPECT_EQ(bill(m.closeId)["cCoVouchID"].toString(), QStringLiteral("M-1b"));

    const QString before = tables();
    struct Case {
        const char* label;
        std::function<void(NoteEntry&)> change;
        QString expected;
    };
    const Case cases[] = {
        {"older version", [&](NoteEntry& x) { x.versionText = a.version; }, kNoteChanged},
        {"taken number", [&](NoteEntry& x) { x.cVouchType = kNoteBank; x.cVouchID = QStringLiteral("M-2"); }, kDuplicateNoteNumber},
        {"bill refused", [&](NoteEntry& x) { x.unitCode = QStringLiteral("C999"); }, QStringLiteral("客户[C999]不存在！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NoteEntry x = e;
        x.versionText = m.version;
        c.change(x);
        const NoteSaveAnswer r = SaveNote(session(Side::AR), x);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.fault);
        EXPECT_EQ(r.text, c.expected);
        EXPECT_EQ(tables(), before);
    }
    // Unchanged and at its version: accepted, its own number no duplicate.
    NoteEntry same = e;
    same.versionText = m.version;
    EXPECT_TRUE(SaveNote(session(Side::AR), same).ok);
    // A processed note is neither changed nor deleted.
    conn->insertRow("Ap_Note_Sub", {{"cLink", "AR51M-1b"}, {"cProcStyle", "9B"}, {"cCancelNo", "X1"}, {"cFlag", "AR"}});
    const QString processed = tables();
    same.versionText = noteRow(a.autoId)["Zorvts"].toString();
    EXPECT_EQ(SaveNote(session(Side::AR), same).text, kNoteChanged);
    EXPECT_EQ(DeleteNote(session(Side::AR), a.autoId, same.versionText).text, kNoteChanged);
    EXPECT_EQ(tables(), processed);
}

// A rate left blank on an add is stored as none, so a rate range leaves
// the note out; a modify with the field blank writes 0, which the range
// then lists.
TEST_F(NoteStoreTest, ABlankRateStaysBlankUntilAModify)
{
    save(Side::AR, entry(Side::AR, "R-1", "100"));  // 4.5
    NoteEntry blank = entry(Side::AR, "R-2", "100");
    blank.rate.reset();
    const NoteSaveAnswer b = save(Side::AR, blank);
    EXPECT_TRUE(noteRow(b.autoId)["iRate"].isNull());
    const auto listed = [&](std::optional<double> from, std::optional<double> to) {
        NoteQueryCondition c;
        c.rateFrom = from;
        c.rateTo = to;
        const NoteQueryAnswer a = BuildNoteQuery(session(Side::AR), c);
        EXPECT_TRUE(a.ok) << a.message.toStdString();
        const RecordSet rs = a.statement.feed(*conn).all();
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r) out << rs.at(r, "cVouchID").toString();
        return out;
    };
    EXPECT_EQ(listed(std::nullopt, 3.6), QStringList{});
    EXPECT_EQ(listed(std::nullopt, 5.0), QStringList{"R-1"});
    EXPECT_EQ(listed(0.0, std::nullopt), QStringList{"R-1"});
    EXPECT_EQ(listed(std::nullopt, std::nullopt), (QStringList{"R-1", "R-2"}));
    NoteEntry m = blank;
    m.modify = true;
    m.autoId = b.autoId;
    m.versionText = b.version;
    save(Side::AR, m);
    EXPECT_EQ(noteRow(b.autoId)["iRate"].value().toDouble(), 0.0);
    EXPECT_EQ(listed(std::nullopt, 3.6), QStringList{"R-2"});
}

// The mend of stored rows: a note never changed since its add loses the 0
// the add wrote for a blank rate; a changed note, a typed rate and an
// opening note keep theirs.
TEST_F(NoteStoreTest, StoredBlankRatesAreMendedOnlyOnUnchangedNotes)
{
    const auto add = [&](const char* number, const SqlValue& rate, int version, int opening) {
        conn->insertRow("Ap_Note", {{"cLink", QStringLiteral("AR50") + number}, {"cVouchType", "50"}, {"cVouchID", number},
                                    {"cFlag", "AR"}, {"cDwCode", "C001"}, {"iAmount", money("10")}, {"iRAmount", money("10")},
                                    {"iRate", rate}, {"Zorvts", version}, {"bStartFlag", opening}});
    };
    add("Z0", 0.0, 0, 0);
    add("Z1", 0.0, 1, 0);
    add("T0", 3.5, 0, 0);
    add("Q0", 0.0, 0, 1);
    conn->exec("DELETE FROM arap_SchemaVersion WHERE iVersion = 1540");
    EXPECT_EQ(migrate(*conn, SchemaKind::Account), 1);
    const RecordSet rs = conn->query("SELECT cVouchID, iRate FROM Ap_Note ORDER BY cVouchID");
    QStringList out;
    for (int r = 0; r < rs.recordCount(); ++r)
        out << rs.at(r, "cVouchID").toString() + u'=' + (rs.at(r, "iRate").isNull() ? QStringLiteral("null")
                                                                                    : QString::number(rs.at(r, "iRate").value().toDouble()));
    EXPECT_EQ(out, (QStringList{"Q0=0", "T0=3.5", "Z0=null", "Z1=0"}));
}

// The same number may be a bank and a commercial note, and a note of the
// other side; twice the same kind on one side is refused.
TEST_F(NoteStoreTest, TheNumberIsUniquePerSideAndKind)
{
    save(Side::AR, entry(Side::AR, "U-1", "100"));
    NoteEntry commercial = entry(Side::AR, "U-1", "100");
    commercial.cVouchType = kNoteCommercial;
    commercial.bank.clear();
    save(Side::AR, commercial);
    save(Side::AP, entry(Side::AP, "U-1", "100"));
    const NoteSaveAnswer again = SaveNote(session(Side::AR), entry(Side::AR, "U-1", "100"));
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.text, kDuplicateNoteNumber);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBill"), 3);
}

// Values no accountant means never reach a note or its bill, whoever sends
// them: each is refused naming its field, and nothing is stored.
TEST_F(NoteStoreTest, HostileValuesAreRefusedWithTheirFieldNamed)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::function<void(NoteEntry&)> change;
        const char* why;
    } cases[] = {
        {"face below a cent", [](NoteEntry& e) { e.face = Money::fromUnits(50); }, "票据面值最多两位小数！"},
        {"face 1,000.005", [](NoteEntry& e) { e.face = Money::fromUnits(10000050); }, "票据面值最多两位小数！"},
        {"face beyond the range", [](NoteEntry& e) { e.face = Money::fromUnits(std::numeric_limits<int64_t>::max()); },
         "票据面值超出金额范围，绝对值不能超过999,999,999,999.99！"},
        {"endorsement below a cent", [](NoteEntry& e) { e.endorseAmount = Money::fromUnits(1); }, "背书金额最多两位小数！"},
        {"rate 1e20", [](NoteEntry& e) { e.rate = 1e20; }, "票面利率必须是0到1000000之间的数。"},
        {"rate -5", [](NoteEntry& e) { e.rate = -5; }, "票面利率必须是0到1000000之间的数。"},
        {"rate NaN", [nan](NoteEntry& e) { e.rate = nan; }, "票面利率必须是0到1000000之间的数。"},
        {"rate inf", [inf](NoteEntry& e) { e.rate = inf; }, "票面利率必须是0到1000000之间的数。"},
        {"expiry 2025-02-30", [](NoteEntry& e) { e.expireDate = QDate(2025, 2, 30); }, "到期日非法"},
        {"no sign date", [](NoteEntry& e) { e.signDate = QDate(); }, "签发日期非法"},
        {"bank of 31 bytes", [](NoteEntry& e) { e.bank = QString(31, u'x'); }, "承兑银行不能超过30个字节(一个汉字占两个字节)！"},
        {"bank with a line break", [](NoteEntry& e) { e.bank = QStringLiteral("工商\n银行"); }, "承兑银行中不能含有控制字符！"},
    };
    const QString before = tables();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoteEntry e = entry(Side::AR, "H-1", "100");
        c.change(e);
        const NoteSaveAnswer a = SaveNote(session(Side::AR), e);
        EXPECT_FALSE(a.ok);
        EXPECT_FALSE(a.fault);
        EXPECT_EQ(a.text, QString::fromUtf8(c.why));
        EXPECT_EQ(tables(), before);
    }
    // The edges still pass: two decimals, rate 0 and the largest rate.
    NoteEntry e = entry(Side::AR, "H-2", "1000.05");
    e.rate = 0;
    save(Side::AR, e);
    e = entry(Side::AR, "H-3", "1");
    e.rate = 1000000;
    save(Side::AR, e);
}

// The delete takes note and bill together, only at the row's version; a
// note gone meanwhile answers "单据不存在！".
TEST_F(NoteStoreTest, ADeleteTakesNoteAndBillAtTheRowsVersion)
{
    const NoteSaveAnswer a = save(Side::AR, entry(Side::AR, "D-1", "1000"));
    const QString before = tables();
    EXPECT_EQ(DeleteNote(session(Side::AR), a.autoId, QString::number(a.version.toLongLong() + 1)).text, kNoteChanged);
    EXPECT_EQ(DeleteNote(session(Side::AR), a.autoId, QStringLiteral("x")).text, kNoteChanged);
    EXPECT_EQ(tables(), before);
    const NoteDeleteAnswer d = DeleteNote(session(Side::AR), a.autoId, a.version);
    EXPECT_TRUE(d.ok) << d.text;
    EXPECT_EQ(noteRow(a.autoId).recordCount(), 0);
    EXPECT_EQ(bill(a.closeId).recordCount(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBills"), 0);
    EXPECT_EQ(DeleteNote(session(Side::AR), a.autoId, a.version).text, QStringLiteral("单据不存在！"));
}

// A bill audited meanwhile: the service refuses, the note stays.
TEST_F(NoteStoreTest, AnAuditedBillKeepsItsNote)
{
    const NoteSaveAnswer a = save(Side::AR, entry(Side::AR, "A-1", "1000"));
    conn->exec("UPDATE Ap_CloseBill SET cCheckMan = 'x' WHERE iID = ?", {a.closeId});
    const QString before = tables();
    const NoteDeleteAnswer d = DeleteNote(session(Side::AR), a.autoId, a.version);
    EXPECT_FALSE(d.ok);
    EXPECT_FALSE(d.text.isEmpty());
    EXPECT_EQ(tables(), before);
}

// Every write of an add, a modify and a delete failed in turn: a fault,
// and notes and bills as before.
TEST_F(NoteStoreTest, AFailedWriteLeavesNotesAndBillsAsBefore)
{
    const NoteSaveAnswer a = save(Side::AR, entry(Side::AR, "F-1", "1000"));
    NoteEntry modify = entry(Side::AR, "F-1", "900");
    modify.modify = true;
    modify.autoId = a.autoId;
    modify.versionText = a.version;
    struct Op {
        const char* label;
        std::function<bool(const Session&)> run;
    };
    const Op ops[] = {
        {"add", [&](const Session& s) { return SaveNote(s, entry(Side::AR, "F-2", "1000")).ok; }},
        {"modify", [&](const Session& s) { return SaveNote(s, modify).ok; }},
        {"delete", [&](const Session& s) { return DeleteNote(s, a.autoId, a.version).ok; }},
    };
    for (const Op& op : ops) {
        int writes = 0;
        {
            // Counted on a copy of the tables' state: run, count, undo.
            Session s = session(Side::AR);
            s.beforeWrite = [&](const QString&) { ++writes; };
            Transaction t(*conn);
            ASSERT_TRUE(op.run(s)) << op.label;
            t.rollback();
        }
        ASSERT_GT(writes, 1) << op.label;
        const QString before = tables();
        for (int failAt = 1; failAt <= writes; ++failAt) {
            SCOPED_TRACE(QStringLiteral("%1 write %2").arg(QLatin1String(op.label)).arg(failAt).toStdString());
            Session s = session(Side::AR);
            int n = 0;
            s.beforeWrite = [&](const QString&) {
                if (++n == failAt) throw Error(1, "test", "injected");
            };
            EXPECT_FALSE(op.run(s));
            EXPECT_EQ(tables(), before);
        }
    }
}

// The end date of a partner: none named, none found (sealed), no end date,
// an end date.
TEST_F(NoteStoreTest, EndDatesOfPartners)
{
    conn->exec("UPDATE Customer SET dEndDate = ? WHERE cCusCode = 'C002'", {day(3, 10)});
    const Session s = session(Side::AR);
    EXPECT_EQ(GetDwEndDate(s, QString()), QDate(9999, 12, 31));
    EXPECT_EQ(GetDwEndDate(s, QStringLiteral("C999")), QDate(1899, 12, 30));
    EXPECT_EQ(GetDwEndDate(s, QStringLiteral("C001")), QDate(9999, 12, 31));
    EXPECT_EQ(GetDwEndDate(s, QStringLiteral("C002")), day(3, 10));
    EXPECT_EQ(GetDwEndDate(s, QStringLiteral("C002"), QStringLiteral("AP")), QDate(1899, 12, 30));
    EXPECT_EQ(NoteAccount(s, kNoteCommercial), QStringLiteral("1121"));
    EXPECT_EQ(NoteAccount(session(Side::AP), kNoteBank), QStringLiteral("2201"));
}

}  // namespace
