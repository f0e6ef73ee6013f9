// The document loader: each kind reaches its loader, notes and unknown
// types are not loaded, the own posting's closed-period refusals, and the
// own load of a document whose audit was cancelled writes the audit's rows.
#include "LoadTestKit.h"

#include "platform/docsvc/other/VouchRules.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/session/Guards.h"
#include "posting/LoadBill.h"

using namespace arap;
using namespace arap::test;

namespace {

// Every lock is free: one session alone.
class FreeLocks : public DocLocks {
public:
    // Auditing and cancelling take their locks through the session's locks object. Granting every
    // request lets both run without a lock service.
    bool lock(const QString&, const QString&, const QString&, const QString&, const QString&) override { return true; }
    bool unlock(const QString&, const QString&) override { return true; }
};

class LoadBillTest : public LoadFixture {
protected:
    // Reads the document afresh and fills the structure that auditDoc and cancelAuditDoc take. It
    // has to be called again between the two, because it carries the checker and the Zorvts value
    // as they stood when the row was read.
    otherdoc::Located located(const QString& number) const
    {
        otherdoc::Located l;
        l.row = conn->query(QStringLiteral("SELECT * FROM Ap_Vouch WHERE cVouchID = ?"), {number});
        l.autoId = l.row[QStringLiteral("Auto_ID")].toInt64();
        l.cLink = l.row[QStringLiteral("cLink")].toString();
        l.type = l.row[QStringLiteral("cVouchType")].toString();
        l.number = number;
        l.version = l.row[QStringLiteral("Zorvts")].toInt64();
        l.checker = l.row[QStringLiteral("cCheckMan")].toString();
        l.partner = l.row[QStringLiteral("cDwCode")].toString();
        l.department = l.row[QStringLiteral("cDeptCode")].toString();
        return l;
    }
};

TEST_F(LoadBillTest, EachKindReachesItsLoader)
{
    otherDoc(QStringLiteral("R0"), QStringLiteral("D1"), Side::AR, true, "100", "100");
    otherDoc(QStringLiteral("P0"), QStringLiteral("D2"), Side::AP, false, "80", "80");
    // A close bill is loaded by one of its lines, so the ID of the first line is kept and later
    // handed over as iInvID.
    const qint64 receipt =
        closeBill(QStringLiteral("48"), QStringLiteral("S1"), Side::AR, {{0, "70", "70"}}).front();
    const qint64 payment =
        closeBill(QStringLiteral("49"), QStringLiteral("S2"), Side::AP, {{1, "60", "60"}}).front();
    settlement(Side::AR, QStringLiteral("J1"), {{"A1", "30", "30"}, {"A2", "50", "50"}});
    struct Case { Side side; const char* type; const char* number; qint64 lineId; const char* amount; QStringList lines; };
    // The settlement holds 30 and 50 and is picked with 35: A1 takes its 30 and A2 the remaining
    // 5. Its head amount comes out as 7.00, which is neither the pick nor a document amount but
    // what the side held before the load. In the same way the "kept" line shows that the other
    // four kinds leave the existing list alone.
    const Case cases[] = {
        {Side::AR, "R0", "D1", 0, "100.00", {"kept 0.00/0.00 0"}},
        {Side::AP, "P0", "D2", 0, "80.00", {"kept 0.00/0.00 0"}},
        {Side::AR, "48", "S1", receipt, "70.00", {"kept 0.00/0.00 0"}},
        {Side::AP, "49", "S2", payment, "60.00", {"kept 0.00/0.00 0"}},
        {Side::AR, "60", "J1", 0, "7.00", {"A1 30.00/30.00 0", "A2 5.00/5.00 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Session s = at(c.side);
        const QString type = QString::fromLatin1(c.type);
        clsDJ p = pick(s, type, QString::fromLatin1(c.number));
        p.iInvID = c.lineId;
        // Only the settlement needs a pick of its own here; 35 is chosen to end inside its second
        // line.
        if (type == QLatin1String("60")) p.iAmount = p.iAmount_f = m("35");
        clsBill side = marked();
        QString message;
        // Processing code 9I equals none of the document types used, so no case counts as a
        // document's own posting.
        ASSERT_TRUE(LoadBill(s, QStringLiteral("ZZ0009"), p, side, 0, QStringLiteral("9I"), message));
        EXPECT_TRUE(message.isEmpty());
        EXPECT_EQ(side.cVouchType, type);
        EXPECT_EQ(side.cVouchID, QString::fromLatin1(c.number));
        EXPECT_EQ(side.cCancelNo, QStringLiteral("ZZ0009"));
        EXPECT_EQ(side.iAmount.toString(), QString::fromLatin1(c.amount));
        // The line ID arrives for the two close bills and is 0 for the other kinds.
        EXPECT_EQ(side.iClosesID, c.lineId);
        EXPECT_EQ(showLines(side), c.lines);
    }
}

TEST_F(LoadBillTest, RateAndDefaultsReachTheLoader)
{
    currency(QStringLiteral("美元"), true);
    otherDoc(QStringLiteral("R0"), QStringLiteral("D1"), Side::AR, true, "650", "650", 0, "100", "100");
    // No condition is needed, as D1 is the only document in the table.
    conn->exec(QStringLiteral("UPDATE Ap_Vouch SET cexch_name = ?, iExchRate = 6.5"), {QStringLiteral("美元")});
    const Session s = at(Side::AR);
    clsBill side;
    QString message;
    ASSERT_TRUE(LoadBill(s, QStringLiteral("N1"), pick(s, QStringLiteral("R0"), QStringLiteral("D1")), side, 7,
                         QStringLiteral("9I"), message));
    // The rate passed in wins over the stored one: 100 foreign at 7 gives 700, not the stored 650.
    EXPECT_EQ(side.iAmount, m("700"));
    EXPECT_EQ(side.iExchRate, 7);
    clsBill plain;
    // The short form takes neither rate nor processing code. The stored 650 and the stored rate of
    // 6.5 are kept.
    ASSERT_TRUE(LoadBill(s, QStringLiteral("N2"), pick(s, QStringLiteral("R0"), QStringLiteral("D1")), plain, message));
    EXPECT_EQ(plain.iAmount, m("650"));
    EXPECT_EQ(plain.iExchRate, 6.5);
    EXPECT_EQ(plain.cCancelNo, QStringLiteral("N2"));
    EXPECT_EQ(plain.iPeriod, 0);  // no processing code: not its own posting
}

TEST_F(LoadBillTest, NotesAndUnknownTypesAreNotLoaded)
{
    otherDoc(QStringLiteral("R0"), QStringLiteral("D1"), Side::AR, true, "100", "100");
    const Session s = at(Side::AR);
    // D1 exists as an R0 document, so a refusal here comes from the type asked for. The type is
    // also passed as the processing code, which shows that claiming an own posting does not help.
    for (const char* type : {"50", "51", "9A", "9E", "TP", "ZZ", "", "61", "9I"}) {
        SCOPED_TRACE(type);
        clsBill side = marked();
        // A type that is not loaded is turned down silently: the caller's message and side must
        // both come back as they were.
        QString message = QStringLiteral("before");
        EXPECT_FALSE(LoadBill(s, QStringLiteral("N1"), pick(s, QString::fromLatin1(type), QStringLiteral("D1")), side,
                              0, QString::fromLatin1(type), message));
        EXPECT_EQ(message, QStringLiteral("before"));
        expectMarked(side);
    }
}

TEST_F(LoadBillTest, OwnPostingIsRefusedInAClosedPeriodOrAnotherYear)
{
    const QString closed = QStringLiteral("5月份已结账，请修改选项中的[单据审核日期依据]。");
    const QString nextYear = QStringLiteral("下年度单据不能在本年度审核，若想审核请修改选项中的[单据审核日期依据]。");
    otherDoc(QStringLiteral("R0"), QStringLiteral("D1"), Side::AR, true, "100", "100");
    settlement(Side::AR, QStringLiteral("J1"), {{"A1", "30", "30"}});
    struct Case {
        const char* type; const char* number; const char* date; int option; const char* proc;
        bool ok; int period; const char* regDate; QString message;
    };
    // A load is a document's own posting when the processing code equals its type. Option 0 then
    // goes by the document's date, so 2024-05-10 meets a closed month and 2025-01-02 another year.
    // Option 1 registers on 2024-06-30 in period 6, and the same documents pass. Under 9I the
    // closed month is not tested.
    const Case cases[] = {
        {"R0", "D1", "2024-05-10", 0, "R0", false, 0, "", closed},
        {"R0", "D1", "2024-05-10", 1, "R0", true, 6, "2024-06-30", ""},
        {"R0", "D1", "2025-01-02", 0, "R0", false, 0, "", nextYear},
        {"R0", "D1", "2025-01-02", 1, "R0", true, 6, "2024-06-30", ""},
        {"R0", "D1", "2024-05-10", 0, "9I", true, 0, "2024-05-10", ""},
        {"60", "J1", "2024-05-10", 0, "60", false, 0, "", closed},
        {"60", "J1", "2024-05-10", 1, "60", true, 6, "2024-06-30", ""},
        {"60", "J1", "2025-01-02", 0, "60", false, 0, "", nextYear},
        {"60", "J1", "2025-01-02", 1, "60", true, 6, "2024-06-30", ""},
        {"60", "J1", "2024-08-10", 0, "60", true, 8, "2024-08-10", ""},
        {"60", "J1", "2024-05-10", 0, "9I", true, 5, "2024-05-10", ""},  // not its own: the date's period
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.date << " option " << c.option << " " << c.proc);
        // Both documents get the date in every pass, whichever of them the case loads, so one loop
        // serves both types.
        docDate("D1", c.date);
        conn->exec(QStringLiteral("UPDATE CM_Balance SET dtProduceDate = ?"), {c.date});
        Session s = at(Side::AR);
        s.regDateRefer = c.option;
        clsDJ p = pick(s, QString::fromLatin1(c.type), QString::fromLatin1(c.number), "10", "10");
        clsBill side = marked();
        QString message;
        const bool ok = LoadBill(s, QStringLiteral("N1"), p, side, 0, QString::fromLatin1(c.proc), message);
        expectOutcome(ok, message, side, c.ok, c.message, c.period, c.regDate, c.date);
    }
}

TEST_F(LoadBillTest, OwnLoadAfterCancelledAuditWritesTheAuditsRows)
{
    // Audit, cancel the audit, then load the document as its own posting:
    // the one writer must give the audit's rows column by column.
    currency(QStringLiteral("美元"), true);
    struct Case { Side side; const char* type; bool debit; const char* amountF; const char* currency; };
    int n = 0;
    // The local amount is 260 throughout while the foreign one varies. At the rate of 2.6, 100
    // gives 260 but 40 would give 104, so a loader that worked the local amount out again would
    // produce a row different from the audit's.
    for (const Case& c : {Case{Side::AR, "R0", true, "100", "人民币"}, Case{Side::AR, "R0", false, "100", "美元"},
                          Case{Side::AR, "R1", true, "40", "美元"}, Case{Side::AP, "P0", false, "40", "美元"},
                          Case{Side::AP, "P0", true, "100", "人民币"}, Case{Side::AP, "P1", false, "260", "人民币"}}) {
        const QString number = QStringLiteral("D%1").arg(++n);
        const QString type = QString::fromLatin1(c.type);
        SCOPED_TRACE(number);
        otherDoc(type, number, c.side, c.debit, "260", "260", 3, c.amountF, c.amountF);
        docDate(number.toLatin1().constData(), "2024-07-10");
        // Clearing the checker makes the document start out unaudited.
        conn->exec(QStringLiteral("UPDATE Ap_Vouch SET cexch_name = ?, iExchRate = 2.6, cCheckMan = NULL "
                                  "WHERE cVouchID = ?"),
                   {QString::fromUtf8(c.currency), number});
        Session s = at(c.side);
        s.operatorName = QStringLiteral("审核人");
        // Must be set before auditDoc, which gets its locks from this session.
        s.locks = std::make_shared<FreeLocks>();
        const QString select = QStringLiteral("SELECT * FROM Ap_Detail WHERE cVouchID = ? AND cFlag = ?");
        {
            Transaction t(*conn);
            ASSERT_TRUE(otherdoc::auditDoc(s, located(number)).ok);
            t.commit();
        }
        // The audit's rows are read now because cancelling deletes them.
        const RecordSet audited = conn->query(select, {number, sideText(c.side)});
        {
            Transaction t(*conn);
            const DocAnswer undone = otherdoc::cancelAuditDoc(s, located(number));
            ASSERT_TRUE(undone.ok) << undone.reason;
            t.commit();
        }
        // With nothing left in the table, the rows read later can only come from WriteOwnRows.
        ASSERT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cVouchID = ?"), {number}).toInt(), 0);

        clsBill side;
        QString message;
        // The cancel number is built by OwnPosting because cCancelNo is among the columns
        // compared, and it has to match what the audit wrote. Passing the type as processing code
        // makes this an own posting.
        ASSERT_TRUE(LoadBill(s, OwnPosting{c.side, type, number}.cancelNo(), pick(s, type, number), side, 0, type,
                             message))
            << message;
        {
            Transaction t(*conn);
            // LoadBill only fills the side in memory; the rows reach Ap_Detail through this call.
            WriteOwnRows(s, side);
            t.commit();
        }
        const RecordSet loaded = conn->query(select, {number, sideText(c.side)});
        // Both counts are asserted before the comparison, since it reads row 0 of each set.
        ASSERT_EQ(audited.recordCount(), 1);
        ASSERT_EQ(loaded.recordCount(), 1);
        for (const QString& f : audited.fieldNames()) {
            // Auto_ID is the key of the row and differs for a row inserted anew; the remaining
            // columns must agree.
            if (f.compare(QLatin1String("Auto_ID"), Qt::CaseInsensitive) == 0) continue;
            EXPECT_EQ(loaded.at(0, f).value(), audited.at(0, f).value()) << f;
        }
    }
}

}  // namespace
