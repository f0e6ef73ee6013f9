// The general ledger's voucher store on the demo company: the checks, the
// numbers per period and type, the interface columns kept, the save
// callback's answer, modification and two sessions saving at once.
#include "GlFixture.h"

#include "platform/db/Error.h"
#include "platform/gl/CodeRemarks.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace arap::test {
namespace {

// Saves, loads, modifies and books vouchers through GlVoucherStore and BookGlVouchers, and then
// reads the tables to see what was really written. Vouchers come from sale(), either built
// directly, stored at once, or put into the interface table and picked up with loadWaiting(). A
// save checks the voucher, gives it a number, writes its lines and asks the callback; a refusal or
// a false answer must leave the tables as they were. Many tests therefore compare rows or counts
// from before and after a call. The last tests cover two connections saving together and the
// booking run.
class GlStoreTest : public GlFixture {
protected:
    // A balanced voucher on a customer: receivable against revenue.
    static std::vector<WbLine> sale(double amount = 100)
    {
        // Each line gives account, debit, credit and control text, and the first one also the
        // customer. Both amounts come from the same parameter, so the voucher balances for any
        // value.
        return {{QStringLiteral("112201"), amount, 0, QStringLiteral("AR"), QStringLiteral("C001")},
                {QStringLiteral("6051"), 0, amount, QStringLiteral("! AR AP #")}};
    }
    // An empty text means that the voucher passes.
    QString refusal(const GlVoucher& v) { return GlVoucherStore(session()).check(v); }
};

TEST_F(GlStoreTest, EachCheckRefusesWithItsTextAndStoresNothing)
{
    // An account that asks for an item, needed by the case of the missing item further down.
    db().insertRow(QStringLiteral("code"), {{QStringLiteral("ccode"), QStringLiteral("5101")},
                                            {QStringLiteral("ccode_name"), QStringLiteral("制造费用")},
                                            {QStringLiteral("bend"), 1},
                                            {QStringLiteral("cass_item"), QStringLiteral("01")}});
    struct Case {
        const char* name;
        std::function<void(GlVoucher&)> change;
        QString refused;  // empty: the voucher passes
    };
    auto line = [](GlVoucher& v, int n) -> GlLine& { return v.lines.at(size_t(n - 1)); };
    // Each case makes its change to a fresh, valid voucher, so the text it expects can only come
    // from that change.
    const Case cases[] = {
        {"as made", [](GlVoucher&) {}, QString()},
        {"unknown type", [](GlVoucher& v) { v.csign = QStringLiteral("收"); }, QStringLiteral("凭证类别不存在！")},
        {"date before the year", [](GlVoucher& v) { v.date = QDate(2024, 12, 31); },
         QStringLiteral("凭证日期不在本会计年度内！")},
        {"month closed in the ledger",
         [this](GlVoucher&) { db().exec(QStringLiteral("UPDATE GL_mend SET bFlag_GL = 1 WHERE iPeriod = 3")); },
         QStringLiteral("凭证日期所在月份总账已结账，不能保存！")},
        {"blank lines only",
         [](GlVoucher& v) {
             // The lines stay in the vector with no columns filled; such lines do not count as
             // entries.
             for (GlLine& l : v.lines) l.col.clear();
         },
         QStringLiteral("凭证没有分录！")},
        {"parent account", [&](GlVoucher& v) { line(v, 2).set(QStringLiteral("ccode"), QStringLiteral("1122")); },
         QStringLiteral("第2行科目[1122]不存在或不是末级科目！")},
        {"unknown account", [&](GlVoucher& v) { line(v, 1).set(QStringLiteral("ccode"), QStringLiteral("9999")); },
         QStringLiteral("第1行科目[9999]不存在或不是末级科目！")},
        {"unbalanced", [&](GlVoucher& v) { line(v, 2).set(QStringLiteral("mc"), qlonglong(999'0000)); },
         QStringLiteral("借贷不平衡，不能保存！")},
        {"a line bound to AR on another account",
         [&](GlVoucher& v) { line(v, 1).set(QStringLiteral("ccode"), QStringLiteral("1001")); },
         QStringLiteral("第1行科目[1001]不符合本行的受控要求！")},
        {"a line free of AR and AP on a payables account",
         [&](GlVoucher& v) { line(v, 2).set(QStringLiteral("ccode"), QStringLiteral("220201")); },
         QStringLiteral("第2行科目[220201]不符合本行的受控要求！")},
        {"a line free of AR alone on a payables account",
         [&](GlVoucher& v) {
             // The control text shuts out only the ledgers it names. With AR alone in it, payables
             // account 220201 is allowed, while the case above names AP too and is refused.
             line(v, 2).set(QStringLiteral("ccodecontrol"), QStringLiteral("! AR #"));
             line(v, 2).set(QStringLiteral("ccode"), QStringLiteral("220201"));
             line(v, 2).set(QStringLiteral("csup_id"), QStringLiteral("V001"));
         },
         QString()},
        {"customer missing while it may be entered",
         [&](GlVoucher& v) { line(v, 1).set(QStringLiteral("ccus_id"), QVariant()); }, QStringLiteral("第1行缺少客户！")},
        {"customer missing but no switch lets it in",
         [&](GlVoucher& v) {
             line(v, 1).set(QStringLiteral("ccus_id"), QVariant());
             // Both switches are turned off here. With the voucher as made, the same missing
             // customer is refused, as the case before shows.
             line(v, 1).set(QStringLiteral("bPCSedit"), 0);
             line(v, 1).set(QStringLiteral("bCusSupInput"), 0);
         },
         QString()},
        {"department missing", [&](GlVoucher& v) { line(v, 2).set(QStringLiteral("ccode"), QStringLiteral("6601")); },
         QStringLiteral("第2行缺少部门！")},
        {"department missing, switch off",
         [&](GlVoucher& v) {
             line(v, 2).set(QStringLiteral("ccode"), QStringLiteral("6601"));
             // Account 6601 asks for a department, but with this switch at 0 the gap is let
             // through.
             line(v, 2).set(QStringLiteral("bDeptedit"), 0);
         },
         QString()},
        {"person missing",
         [&](GlVoucher& v) {
             line(v, 2).set(QStringLiteral("ccode"), QStringLiteral("1221"));
             // The department is filled in so that the missing person is the only thing left to
             // report.
             line(v, 2).set(QStringLiteral("cdept_id"), QStringLiteral("01"));
         },
         QStringLiteral("第2行缺少个人！")},
        {"item missing", [&](GlVoucher& v) { line(v, 2).set(QStringLiteral("ccode"), QStringLiteral("5101")); },
         QStringLiteral("第2行缺少项目！")},
        {"a zero line and a blank line beside",
         [&](GlVoucher& v) {
             // One extra line has an account but no amounts, the other has nothing at all. Neither
             // upsets the balance, and neither causes a refusal beside valid lines.
             GlLine zero = GlLine::added(QStringLiteral("! AR AP #"));
             zero.set(QStringLiteral("ccode"), QStringLiteral("6051"));
             v.lines.push_back(zero);
             v.lines.push_back(GlLine::added(QStringLiteral("! AR AP #")));
         },
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case of the closed month changes the table and not the voucher, so the months are
        // opened again before every case.
        db().exec(QStringLiteral("UPDATE GL_mend SET bFlag_GL = 0"));
        GlVoucher v = voucher(sale());
        c.change(v);
        EXPECT_EQ(refusal(v), c.refused);
        // Vouchers that pass are not saved; otherwise the zero counts below would fail in later
        // cases.
        if (c.refused.isEmpty()) continue;
        // Saving must run the same checks by itself: a caller that never called check() gets the
        // same text.
        const DocAnswer a = GlVoucherStore(session()).saveNew(v, {});
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.reason, c.refused);
        EXPECT_EQ(count(QStringLiteral("GL_accvouch")), 0);
        // A refused voucher must not use up a number either.
        EXPECT_EQ(count(QStringLiteral("arap_GlVouchNo")), 0);
    }
}

TEST_F(GlStoreTest, NumbersRunFromOnePerPeriodAndTypeAndLinesInShownOrder)
{
    // A second voucher type with sequence 2, which must come back in isignseq below.
    db().exec(QStringLiteral("INSERT INTO dsign (cSign, ctext, i_id, iSignSeq) VALUES ('收', '收款凭证', 2, 2)"));
    struct Step {
        const char* sign;
        const char* date;
        int number;
    };
    // Numbers follow the order of saving and not the date: 15 March is saved after 31 March and
    // gets 3. April starts again at 1, and so does the other type within March.
    const Step steps[] = {{"记", "2025-03-01", 1}, {"记", "2025-03-31", 2}, {"记", "2025-04-02", 1},
                          {"收", "2025-03-10", 1}, {"记", "2025-03-15", 3}, {"收", "2025-04-30", 1}};
    for (const Step& st : steps) {
        GlVoucher v = voucher(sale(), QString::fromUtf8(st.date));
        v.csign = QString::fromUtf8(st.sign);
        // Shown order: revenue first.
        std::swap(v.lines[0], v.lines[1]);
        ASSERT_TRUE(GlVoucherStore(session()).saveNew(v, {}).ok);
        // saveNew writes the number it has given into the voucher passed to it.
        EXPECT_EQ(v.number, st.number) << st.sign << st.date;
    }
    const RecordSet rs = db().query(QStringLiteral(
        "SELECT inid, ccode, isignseq, dbill_date, cbill FROM GL_accvouch WHERE iPeriod = 3 AND csign = '收' ORDER BY inid"));
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.at(0, QStringLiteral("ccode")).toString(), QStringLiteral("6051"));
    EXPECT_EQ(rs.at(1, QStringLiteral("inid")).toInt(), 2);
    EXPECT_EQ(rs.at(0, QStringLiteral("isignseq")).toInt(), 2);
    EXPECT_EQ(rs.at(0, QStringLiteral("dbill_date")).toString(), QStringLiteral("2025-03-10"));
    EXPECT_EQ(rs.at(0, QStringLiteral("cbill")).toString(), session().operatorName);
}

TEST_F(GlStoreTest, AWaitingVoucherKeepsItsInterfaceColumnsAndTheUsersEdits)
{
    db().exec(QStringLiteral("UPDATE AutoSetFieldInf SET isDefined = 0 WHERE cfieldename = 'cCodeRemark02'"));
    const ColumnValues more = {{QStringLiteral("ctext1"), SqlValue(QStringLiteral("T1"))},
                               {QStringLiteral("cDefine1"), SqlValue(QStringLiteral("自定义"))},
                               {QStringLiteral("cdept_id"), SqlValue(QStringLiteral("01"))},
                               {QStringLiteral("cCodeRemark02"), SqlValue(QStringLiteral("备注值"))}};
    std::vector<WbLine> first = sale(250);
    // Only the first line gets the extra columns, which is why one row is expected in
    // GL_CodeRemark later.
    first[0].extra = more;
    wait(QStringLiteral("PZ0007"), first);
    // A foreign line: the account's currency goes with the rate.
    wait(QStringLiteral("PZ0008"),
         {{QStringLiteral("112202"), 70, 0, QStringLiteral("AR"), QStringLiteral("C001"), QStringLiteral("美元货款"), {},
           {{QStringLiteral("nfrat"), SqlValue(7.0)}, {QStringLiteral("md_f"), SqlValue(Money::fromWhole(10))}}},
          {QStringLiteral("6051"), 0, 70, QStringLiteral("! AR AP #")}});
    // Read now, because a successful save removes these rows from the interface table.
    const RecordSet before = db().query(QStringLiteral("SELECT * FROM arap_VouchWb WHERE coutno_id = 'PZ0007' ORDER BY inid"));

    GlVoucherStore store(session());
    std::vector<GlVoucher> waiting = store.loadWaiting();
    ASSERT_EQ(waiting.size(), 2u);
    GlVoucher v = waiting[0];
    EXPECT_EQ(v.outNoId, QStringLiteral("PZ0007"));
    EXPECT_EQ(v.period, 3);
    ASSERT_EQ(v.lines.size(), 2u);
    // The apostrophes must reach the table as they are, without ending a text in the statement.
    v.lines[1].set(QStringLiteral("cdigest"), QStringLiteral("O'Neil's 收入"));
    // Stays within March, so the period read above remains valid.
    store.setDate(v, QDate(2025, 3, 20));
    ASSERT_TRUE(store.saveNew(v, {}).ok);

    const RecordSet after = db().query(QStringLiteral("SELECT * FROM GL_accvouch WHERE coutno_id = 'PZ0007' ORDER BY inid"));
    ASSERT_EQ(after.recordCount(), 2);
    // Columns the save or this test sets anew, so they may differ between the two tables.
    const QStringList changed = {QStringLiteral("i_id"), QStringLiteral("ino_id"), QStringLiteral("cdigest"),
                                 QStringLiteral("doutbilldate"), QStringLiteral("cbill")};
    for (int r = 0; r < 2; ++r)
        for (const QString& f : before.fieldNames()) {
            // Remark columns are skipped because they go to GL_CodeRemark and are checked there.
            // Columns that the voucher table does not have cannot be compared.
            if (changed.contains(f, Qt::CaseInsensitive) || CodeRemarkColumn(f) == f || !after.hasField(f)) continue;
            EXPECT_EQ(after.at(r, f).toString(), before.at(r, f).toString()) << f.toStdString() << " line " << r + 1;
        }
    EXPECT_EQ(after.at(1, QStringLiteral("cdigest")).toString(), QStringLiteral("O'Neil's 收入"));
    EXPECT_EQ(after.at(0, QStringLiteral("cdigest")).toString(), QStringLiteral("销售商品"));
    for (const char* f : {"doutbilldate", "dbill_date"}) EXPECT_EQ(after.at(0, f).toString(), QStringLiteral("2025-03-20"));
    EXPECT_EQ(after.at(1, QStringLiteral("coutid")).toString(), QStringLiteral("DPZ0007"));
    // A remark is found by period, type, voucher number and line number, so it needs the number
    // given during the save.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT cCodeRemark02 FROM GL_CodeRemark WHERE iPeriod = 3 AND cSign = '记' "
                                         "AND ino_id = ? AND inid = 1"),
                          {v.number})
                  .toString(),
              QStringLiteral("备注值"));
    EXPECT_EQ(count(QStringLiteral("GL_CodeRemark")), 1);
    // The saved voucher left the interface table; the other waits.
    EXPECT_EQ(count(QStringLiteral("arap_VouchWb"), QStringLiteral("coutno_id = 'PZ0007'")), 0);
    EXPECT_EQ(count(QStringLiteral("arap_VouchWb"), QStringLiteral("coutno_id = 'PZ0008'")), 2);

    // The stored voucher reads back with its remark and the same lines.
    const std::optional<GlVoucher> back = store.load(QStringLiteral("AR"), 3, QStringLiteral("26"), QStringLiteral("PZ0007"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->number, v.number);
    // Loading puts the remark back among the line's columns, although it is stored in another
    // table.
    EXPECT_EQ(back->lines[0].text(QStringLiteral("cCodeRemark02")), QStringLiteral("备注值"));
    EXPECT_EQ(back->debit(), Money::fromWhole(250));

    // With the first voucher gone from the interface table, the foreign one is now at the front.
    GlVoucher foreign = store.loadWaiting().at(0);
    ASSERT_TRUE(store.saveNew(foreign, {}).ok);
    EXPECT_EQ(foreign.number, v.number + 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT cexch_name FROM GL_accvouch WHERE coutno_id = 'PZ0008' AND inid = 1")).toString(),
              QStringLiteral("美元"));
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT cexch_name FROM GL_accvouch WHERE coutno_id = 'PZ0008' AND inid = 2")).isNull());
}

TEST_F(GlStoreTest, ACallbackAnsweringFalseLeavesEverythingAsBefore)
{
    db().exec(QStringLiteral("UPDATE AutoSetFieldInf SET isDefined = 0 WHERE cfieldename = 'cCodeRemark01'"));
    std::vector<WbLine> lines = sale();
    // The remark makes the save write to GL_CodeRemark too, so the test can see that this table is
    // undone as well.
    lines[0].extra = {{QStringLiteral("cCodeRemark01"), SqlValue(QStringLiteral("R"))}};
    wait(QStringLiteral("PZ0001"), lines);
    const QStringList wbBefore = rows(QStringLiteral("arap_VouchWb"));
    const QStringList digestsBefore = rows(QStringLiteral("GL_bDigest"));

    GlVoucherStore store(session());
    GlVoucher v = store.loadWaiting().at(0);
    int calls = 0;
    int linesSeen = 0;
    // The callback gets the lines as stored, before the save is final. It writes a row of its own
    // through db(), and that row has to disappear together with the voucher when it answers false.
    const DocAnswer a = store.saveNew(v, [&](const RecordSet& stored) {
        ++calls;
        linesSeen = stored.recordCount();
        // What a write-back wrote before it failed.
        db().exec(QStringLiteral("INSERT INTO GL_bDigest (cid, ctext) VALUES ('X', 'written by the callback')"));
        return false;
    });
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.reason, QStringLiteral("凭证回写失败，凭证未保存。"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(linesSeen, 2);
    // The voucher in memory goes back as well: it must not keep a number that was never stored,
    // since the same object is saved again below.
    EXPECT_EQ(v.number, 0);
    EXPECT_EQ(count(QStringLiteral("GL_accvouch")), 0);
    EXPECT_EQ(count(QStringLiteral("GL_CodeRemark")), 0);
    EXPECT_EQ(rows(QStringLiteral("GL_bDigest")), digestsBefore);
    EXPECT_EQ(rows(QStringLiteral("arap_VouchWb")), wbBefore);

    // Nothing was used up: the next save takes number 1.
    ASSERT_TRUE(store.saveNew(v, [](const RecordSet&) { return true; }).ok);
    EXPECT_EQ(v.number, 1);
}

TEST_F(GlStoreTest, AModifiedVoucherKeepsTypeNumberAndPeriod)
{
    // Takes number 1 and serves as a neighbour that the changes to number 2 must not touch.
    stored(sale(10));
    GlVoucher v = stored(sale(20));
    ASSERT_EQ(v.number, 2);
    GlVoucherStore store(session());
    GlVoucher m = *store.load(3, QStringLiteral("记"), 2);
    ASSERT_EQ(m.lines.size(), 2u);
    // Amount columns hold the raw units of Money. The debit becomes 35 and the new line adds a
    // credit of 15 to the existing 20, so the voucher still balances.
    m.lines[0].set(QStringLiteral("md"), qlonglong(Money::fromWhole(35).units()));
    GlLine extra = GlLine::added(QStringLiteral("! AR AP #"));
    extra.set(QStringLiteral("ccode"), QStringLiteral("6051"));
    extra.set(QStringLiteral("mc"), qlonglong(Money::fromWhole(15).units()));
    m.lines.push_back(extra);
    store.setDate(m, QDate(2025, 3, 28));

    // Lives outside the callback so that the lines it was given can be examined after the save.
    RecordSet seen;
    ASSERT_TRUE(store.saveModified(m, [&](const RecordSet& lines) {
                         seen = lines;
                         return true;
                     }).ok);
    EXPECT_EQ(m.number, 2);
    // The callback sees the new set of lines, with the added one numbered 3, and not the two lines
    // from before the change.
    ASSERT_EQ(seen.recordCount(), 3);
    EXPECT_EQ(seen.at(2, QStringLiteral("inid")).toInt(), 3);
    EXPECT_EQ(count(QStringLiteral("GL_accvouch"), QStringLiteral("iPeriod = 3 AND csign = '记' AND ino_id = 2")), 3);
    // The neighbour still has its two lines, so the old lines were replaced for number 2 only.
    EXPECT_EQ(count(QStringLiteral("GL_accvouch"), QStringLiteral("ino_id = 1")), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAX(dbill_date) FROM GL_accvouch WHERE ino_id = 2")).toString(),
              QStringLiteral("2025-03-28"));

    // Another period, or a write-back that fails, changes nothing.
    const QStringList before = rows(QStringLiteral("GL_accvouch"));
    GlVoucher moved = *store.load(3, QStringLiteral("记"), 2);
    store.setDate(moved, QDate(2025, 4, 1));
    EXPECT_EQ(store.saveModified(moved, {}).reason, QStringLiteral("修改凭证不能改变会计期间！"));
    GlVoucher failing = *store.load(3, QStringLiteral("记"), 2);
    failing.lines.pop_back();
    // Without the added 15 the debit has to return to 20. Otherwise the balance check would refuse
    // first and the callback would not be reached.
    failing.lines[0].set(QStringLiteral("md"), qlonglong(Money::fromWhole(20).units()));
    EXPECT_EQ(store.saveModified(failing, [](const RecordSet&) { return false; }).reason,
              QStringLiteral("凭证回写失败，凭证未保存。"));
    EXPECT_EQ(rows(QStringLiteral("GL_accvouch")), before);

    // What the ledger did meanwhile holds the voucher.
    struct Case {
        const char* name;
        const char* set;
        QString refused;
    };
    const Case cases[] = {{"audited", "ccheck = '审核人'", QStringLiteral("此凭证已审核，不能修改")},
                          {"booked", "cbook = '记账人', ibook = 1", QStringLiteral("此凭证已记账,不能修改")},
                          {"void", "iflag = 1", QStringLiteral("此凭证已作废,不能修改")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded before the table is changed, so the refusal must come from the rows as they are
        // at saving. In the second case the loaded copy is still audited while the table says
        // booked, and the booked text is expected.
        GlVoucher open = *store.load(3, QStringLiteral("记"), 2);
        // Removes the marks of the case before, so that each refusal has a single cause.
        db().exec(QStringLiteral("UPDATE GL_accvouch SET ccheck = NULL, cbook = NULL, ibook = 0, iflag = NULL"));
        db().exec(QStringLiteral("UPDATE GL_accvouch SET ") + QString::fromUtf8(c.set) + QStringLiteral(" WHERE ino_id = 2"));
        const QStringList held = rows(QStringLiteral("GL_accvouch"));
        EXPECT_EQ(store.saveModified(open, {}).reason, c.refused);
        EXPECT_EQ(rows(QStringLiteral("GL_accvouch")), held);
    }
}

TEST_F(GlStoreTest, TwoSessionsSavingAtOnceNeverRepeatNorSkipANumber)
{
    constexpr int kPerSession = 12;
    const Session base = session();
    auto worker = [&](int no) {
        // An error escaping a thread would end the whole test program.
        try {
            Session s = base;
            // Each thread opens its own connection; with a shared one the two saves would not
            // compete as separate sessions.
            s.db = std::shared_ptr<Db>(account->connect());
            // The name ends up in cbill and lets the query below tell whose lines carry a number.
            s.operatorName = QStringLiteral("会计%1").arg(no);
            GlVoucherStore store(s);
            for (int i = 0; i < kPerSession; ++i) {
                GlVoucher v = voucher(sale(i + 1));
                const DocAnswer a = store.saveNew(v, [](const RecordSet&) { return true; });
                EXPECT_TRUE(a.ok) << a.reason.toStdString();
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << "session " << no << ": " << e.what();
        }
    };
    std::thread a(worker, 1);
    std::thread b(worker, 2);
    // Both threads must have ended before the rows are counted; a std::thread destroyed without
    // being joined would end the program.
    a.join();
    b.join();
    // Had both sessions taken the same number, its group would show four lines and two makers
    // instead of two lines and one maker.
    const RecordSet rs = db().query(QStringLiteral(
        "SELECT ino_id, COUNT(*) AS n, COUNT(DISTINCT cbill) AS makers FROM GL_accvouch GROUP BY ino_id ORDER BY ino_id"));
    // Two sessions with 12 vouchers each give 24 numbers. Row r must hold r + 1, so they run from
    // 1 to 24 without a gap.
    ASSERT_EQ(rs.recordCount(), 2 * kPerSession);
    for (int r = 0; r < rs.recordCount(); ++r) {
        EXPECT_EQ(rs.at(r, QStringLiteral("ino_id")).toInt(), r + 1);
        EXPECT_EQ(rs.at(r, QStringLiteral("n")).toInt(), 2);
        EXPECT_EQ(rs.at(r, QStringLiteral("makers")).toInt(), 1);
    }
}

TEST_F(GlStoreTest, BookingMarksValidUnbookedVouchersUpToThePeriod)
{
    // Gives two vouchers in February, the second of them voided below, and one each in March and
    // April.
    stored(sale(), QStringLiteral("2025-02-10"));
    const GlVoucher voided = stored(sale(), QStringLiteral("2025-02-11"));
    stored(sale(), QStringLiteral("2025-03-10"));
    stored(sale(), QStringLiteral("2025-04-10"));
    db().exec(QStringLiteral("UPDATE GL_accvouch SET iflag = 1 WHERE iPeriod = 2 AND ino_id = ?"), {voided.number});
    // March already has an auditor, whose name the booking must keep.
    db().exec(QStringLiteral("UPDATE GL_accvouch SET ccheck = '审核人' WHERE iPeriod = 3"));

    // Counts vouchers and not lines: one from February and one from March, although four lines are
    // marked.
    EXPECT_EQ(BookGlVouchers(db(), 3, QStringLiteral("记账员")), 2);
    const RecordSet rs = db().query(QStringLiteral(
        "SELECT iPeriod, ino_id, ccheck, cbook, ibook FROM GL_accvouch WHERE inid = 1 ORDER BY iPeriod, ino_id"));
    QStringList got;
    for (int r = 0; r < rs.recordCount(); ++r)
        got << QStringLiteral("%1-%2 %3 %4 %5")
                   .arg(rs.at(r, 0).toInt())
                   .arg(rs.at(r, 1).toInt())
                   .arg(rs.at(r, 2).toString(), rs.at(r, 3).toString())
                   .arg(rs.at(r, 4).toInt());
    // The unaudited voucher gets the booker as auditor too, while March keeps its own. The void
    // one and the one from April have both names empty, which leaves three blanks before the 0.
    EXPECT_EQ(got, (QStringList{QStringLiteral("2-1 记账员 记账员 1"), QStringLiteral("2-2   0"),
                                QStringLiteral("3-1 审核人 记账员 1"), QStringLiteral("4-1   0")}));
    // A second run finds nothing left to book, so repeating it does no harm.
    EXPECT_EQ(BookGlVouchers(db(), 3, QStringLiteral("记账员")), 0);
}

}  // namespace
}  // namespace arap::test
