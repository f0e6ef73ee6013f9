// The voucher list's engine over vouchers made by the real builders from
// audited invoices, other documents, receipts, payments and contract
// settlements: the query, deletion (its refusals in order, a failure at
// each statement), modification and reversal through the editor's host with
// a scripted editor, the general ledger's voucher locks and the claims.
#include "EditorKit.h"

#include "platform/suite/DocLockSvc.h"
#include "vouchers/VoucherQuery.h"
#include "vouchers/VoucherUndo.h"
#include "vouchers/ZdStatements.h"

using namespace arap;
using namespace arap::test;

namespace {

// A document kind made into a voucher.
struct Kind {
    // Used in traces and in the errors vouchered() throws.
    const char* name;
    Side side;
    // The processing code: vouchered() chooses how to build the document by it and looks up the
    // ledger rows with it as cProcStyle.
    const char* code;
};

// Tests pick single kinds by position, such as kKinds[0] for the sales invoice and kKinds[5] for
// the payment. Add new kinds at the end, or those tests change their subject.
const Kind kKinds[] = {
    {"sales invoice", Side::AR, "26"},  {"purchase invoice", Side::AP, "01"}, {"receivable", Side::AR, "R0"},
    {"payable", Side::AP, "P0"},        {"receipt", Side::AR, "48"},          {"payment", Side::AP, "49"},
    {"contract settlement", Side::AR, "60"},
};

class VoucherUndoTest : public VoucherFixture {
protected:
    VoucherUndoTest()
    {
        logIn();
        // Two lock services over two logins: the first goes into the sessions under test, the
        // second lets a test hold a voucher lock as another user.
        lockService = std::make_shared<DocLockSvc>(login);
        otherLocks = std::make_shared<DocLockSvc>(other);
        // An empty side becomes Null in cother, so only 2203 and 1151 are bound to a side,
        // receivables and payables respectively.
        for (const auto& [code, name, side, customers] :
             std::initializer_list<std::tuple<const char*, const char*, const char*, int>>{
                 {"222101", "销项税额", "", 0}, {"222102", "进项税额", "", 0}, {"1402", "在途物资", "", 0},
                 {"2203", "预收账款", "AR", 1}, {"1151", "预付账款", "AP", 0}, {"6401", "主营业务成本", "", 0}})
            conn->insertRow("code", {{"ccode", code}, {"ccode_name", name}, {"bend", 1}, {"bcus", customers},
                                     {"cother", *side ? SqlValue(QString::fromUtf8(side)) : SqlValue(kNull)}});
        // Each entry is a row code with its receivables and its payables account; an empty string
        // means that side has none. Row 11 serves receivables alone, row 21 payables alone, row 31
        // both.
        for (const auto& [row, ar, ap] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"11", "6001", ""}, {"12", "222101", ""}, {"21", "", "1402"}, {"22", "", "222102"}, {"31", "1122", "2202"},
                 {"41", "2203", "1151"}, {"51", "6001", "6401"}})
            basicAccount(row, ar, ap);
        conn->insertRow("Ap_SStyleCode", {{"cSettleStyle", "2"}, {"cExch_Name", "人民币"}, {"cCode", "1002"}, {"cFlag", "AR"}});
        // The item is added only if the base fixture has not already stored it, which avoids a
        // second I001.
        if (count("SELECT COUNT(*) FROM Inventory WHERE cInvCode = 'I001'") == 0)
            conn->insertRow("Inventory", {{"cInvCode", "I001"}, {"cInvName", "电机"}, {"bsale", 1}});
    }

    Session run(Side side = Side::AR) const
    {
        // The session comes back by value, so a test may set beforeWrite or lastClosedPeriod on
        // its copy without touching others. The claim log and the lock service are shared
        // pointers: what one session claims or locks is seen through the fixture.
        Session x = session(side);
        x.sysInfo = info;
        x.login = claims;
        x.lockService = lockService;
        return x;
    }

    // An audited document of the kind, made into a voucher and saved; its
    // voucher id.
    QString vouchered(const Kind& k)
    {
        // Three steps lead to the voucher: build the document by its code, find the processing
        // number its audit left in Ap_Detail, then run MakeProcPZ with an editor that saves at
        // once.
        const QString code = QLatin1String(k.code);
        QString number;
        QString cancelNo;
        if (code == QLatin1String("26")) {
            number = salesInvoice({100, 50}).first;
            // Lines without tax: the net amount is the whole.
            conn->exec("UPDATE SaleBillVouchs SET iNatMoney = iNatSum, iMoney = iSum, iNatTax = 0, iTax = 0");
        } else if (code == QLatin1String("01")) {
            number = purchaseInvoice({80}).first;
            // The same for purchases: without tax the line amount equals the sum. The update has
            // no condition and so reaches the lines of purchase invoices made earlier in the test
            // too.
            conn->exec("UPDATE PurBillVouchs SET iMoney = iSum, iOriMoney = iOriSum, iTaxPrice = 0, iOriTaxPrice = 0");
        } else if (code == QLatin1String("60")) {
            number = contractSettlement({"120"});
        } else if (code == QLatin1String("48") || code == QLatin1String("49")) {
            const GeneratedBill b = closeBill(k.side, code, k.side == Side::AP ? QStringLiteral("V001") : QStringLiteral("C001"),
                                              {{0, "70"}, {1, "30"}});
            number = b.cVouchID;
        } else {
            number = otherDoc(k.side, code, k.side == Side::AP ? QStringLiteral("V001") : QStringLiteral("C001"), "90", k.side == Side::AR);
            // The line is inserted by hand and belongs to its document through cLink, so the link
            // is read back first. Its 90 equals the document's amount.
            const QString link = conn->scalar("SELECT cLink FROM Ap_Vouch WHERE cVouchID = ? AND cFlag = ?",
                                              {number, sideText(k.side)}).toString();
            conn->insertRow("Ap_Vouchs", {{"cLink", link}, {"bd_c", k.side == Side::AP ? 1 : 0}, {"cCode", "6401"},
                                          {"cDigest", "运费"}, {"iAmount", money("90")}, {"iAmount_f", money("90")},
                                          {"cExch_Name", "人民币"}, {"iExchRate", 1.0}});
        }
        // The document may stand in the ledger as cVouchID or as cCoVouchID, so both are searched.
        // The earliest row, by Auto_ID, supplies the processing number.
        cancelNo = conn->scalar("SELECT cCancelNo FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND (cVouchID = ? OR cCoVouchID = ?) "
                                "ORDER BY Auto_ID LIMIT 1",
                                {sideText(k.side), code, number, number}).toString();
        // Failures throw here because gtest's ASSERT macros return without a value and so cannot
        // be used in a function that returns one.
        if (cancelNo.isEmpty()) throw std::runtime_error("no ledger rows of " + number.toStdString());
        // Voucher ids of earlier calls are dropped, so the count of one below speaks of this
        // document alone.
        host.saved.clear();
        // The script has to be in place before MakeProcPZ, which opens the editor during its run.
        // It insists on exactly one waiting voucher and saves it unchanged.
        host.editor.user = [](ScriptedEditor& e) {
            const std::vector<GlVoucher> w = e.waiting();
            if (w.size() != 1) throw std::runtime_error("waiting vouchers: " + std::to_string(w.size()));
            const DocAnswer a = e.saveWaiting(QString());
            if (!a.ok) throw std::runtime_error("save: " + a.reason.toStdString());
        };
        MakeProcPZ(run(k.side), code, cancelNo, number, host);
        // The error quotes the messages shown, since a refusal by MakeProcPZ is told to the user
        // and would otherwise be lost.
        if (host.saved.size() != 1) throw std::runtime_error("no voucher for " + std::string(k.name) + ": " +
                                                             sink->prompts().join(u'|').toStdString());
        // The script and the record of openings are reset, so the calling test starts with an
        // editor that does nothing and an empty list. The sink is not emptied; tests that count
        // messages do that themselves.
        host.editor.user = {};
        host.editor.opened.clear();
        // Remembered because deletion and reversal cut the voucher id from the ledger rows, after
        // which the processing could no longer be found from the voucher.
        processings[host.saved.front()] = {code, cancelNo};
        return host.saved.front();
    }

    // The date comes from the ledger because deletion and modification find no voucher under
    // another date. The number is a fixed text, whatever ino_id holds; tests in which it counts
    // use listedNo().
    ListedVoucher listed(const QString& id) const
    {
        ListedVoucher v;
        v.id = id;
        v.date = conn->scalar("SELECT dbill_date FROM GL_accvouch WHERE coutno_id = ? LIMIT 1", {id}).toDate();
        v.number = QStringLiteral("记-0001");
        return v;
    }

    // What carries the voucher id anywhere in the module's tables.
    QStringList carriers(const QString& id) const
    {
        // An empty result means that no document or ledger row points to the voucher any more. The
        // listed invoice tables keep the id in cClue, the others in cPZID. Table and column names
        // cannot be bound as parameters and are put into the text; the id is bound.
        QStringList out;
        for (const auto& [table, column] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"Ap_Detail", "cPZID"}, {"Ap_Vouch", "cPZID"}, {"Ap_CloseBill", "cPZID"}, {"Ap_Note_Sub", "cPZID"},
                 {"CM_Balance", "cPZID"}, {"Ar_BadPara", "cPZID"}, {"SaleBillVouchs", "cClue"}, {"PurBillVouchs", "cClue"},
                 {"OM_PurBillVouchs", "cClue"}})
            if (count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column)), {id}) > 0)
                out << QLatin1String(table);
        return out;
    }

    // Every table deletion or reversal may touch, as text.
    QString tables() const
    {
        // Two of these texts are compared to show that nothing changed. The fixture's snapshot is
        // extended by the general ledger and the tables that carry voucher links.
        QString out = snapshot();
        // The ordering lets unchanged rows come out in the same place at both readings. Of the
        // invoice lines only the key, the link and the sign date are taken.
        for (const char* sql : {"SELECT * FROM GL_accvouch ORDER BY i_id", "SELECT AutoID, cClue, dSignDate FROM SaleBillVouchs ORDER BY AutoID",
                                "SELECT ID, cClue, dSignDate FROM PurBillVouchs ORDER BY ID", "SELECT * FROM CM_Balance ORDER BY cBalanceID",
                                "SELECT * FROM Ar_BadPara", "SELECT * FROM Ap_Note_Sub ORDER BY ID"}) {
            const RecordSet rs = conn->query(QString::fromLatin1(sql));
            for (int r = 0; r < rs.recordCount(); ++r)
                for (int c = 0; c < rs.fieldCount(); ++c) out += rs.at(r, c).toString() + QLatin1Char('|');
            out += QStringLiteral("--\n");
        }
        return out;
    }

    bool voucherLocked(const QString& id) const
    {
        // The lock key is made of period, sign and number, not of the voucher id. It is read from
        // the ledger, so this works only while the voucher has rows there; it still does after a
        // deletion, which voids the rows and keeps them.
        const RecordSet v = conn->query("SELECT iPeriod, csign, ino_id FROM GL_accvouch WHERE coutno_id = ? LIMIT 1", {id});
        return lockService
            ->holder(ZzPub::VoucherLockType(), ZzPub::VoucherLockKey(v.at(0, 0).toInt(), v.at(0, 1).toString(), v.at(0, 2).toInt()))
            .has_value();
    }

    QStringList listedIds(const Session& s, const VoucherQueryConditions& c = {}) const
    {
        // The ids keep the order of the query, so tests can check sorting as well as selection.
        // The id is taken out of the row's key: AR,6,AR,PZJT gives PZJT.
        const RecordSet r = QueryVouchers(s, c);
        QStringList out;
        for (int i = 0; i < r.recordCount(); ++i) out << VoucherIdOfKey(r.at(i, QStringLiteral("cKey")).toString());
        return out;
    }

    // Whether batch voucher making lists the processing, under any of its
    // kinds and no condition.
    bool waitsForVoucher(const Session& s, const QString& code, const QString& cancelNo) const
    {
        // sysId() adds the side's own type for other documents, AR or AP. A line counts only if
        // code and processing number both agree, since other documents may be waiting under the
        // same code.
        for (const QString& type : {QStringLiteral("SA"), QStringLiteral("PU"), s.sysId(), QStringLiteral("RP"),
                                    QStringLiteral("HX"), QStringLiteral("PJ"), QStringLiteral("SY"), QStringLiteral("ZZ"),
                                    QStringLiteral("BZ"), QStringLiteral("XJ"), QStringLiteral("HZ")})
            for (const ZdStatement& st : ZdStatements(s, type, ZdCondition{}))
                for (const ZdLine& l : ReadZdLines(s, st))
                    if (l.cProcStyle == code && l.cCancelNo1 == cancelNo) return true;
        return false;
    }

    // The log has two views: taken keeps what was claimed until a test empties it, held shows the
    // claims not yet given back.
    std::shared_ptr<ClaimLog> claims = std::make_shared<ClaimLog>();
    std::shared_ptr<DocLockSvc> lockService;
    std::shared_ptr<DocLockSvc> otherLocks;
    // Keeps the ids of the vouchers saved through it and owns the scripted editor that the tests
    // pass on to modification and reversal.
    ScriptedHost host;
    std::map<QString, std::pair<QString, QString>> processings;  // voucher -> (code, processing)
};

TEST_F(VoucherUndoTest, DeletionOfEachKindClearsEveryLinkAndTheDocumentsWaitAgain)
{
    // The kinds run one after another in one database, so counts without a voucher condition, such
    // as the one on iFlag = 3, cover the earlier kinds as well.
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const QString v = vouchered(k);
        const Session s = run(k.side);
        const auto [code, cancelNo] = processings[v];
        // This makes sure there is something to clear; without it, the empty list expected after
        // the deletion would prove nothing.
        ASSERT_FALSE(carriers(v).isEmpty());
        EXPECT_TRUE(listedIds(s).contains(v));
        // The counterpart of the check after the deletion: a processing with a voucher must not be
        // offered for another one.
        EXPECT_FALSE(waitsForVoucher(s, code, cancelNo));
        // The accounts the rows were posted to, which deletion keeps.
        const QString accounts = [&] {
            // Rows with iFlag 3 are left out because none of them survive the deletion. The rest
            // are kept as text, each as its Auto_ID, an equals sign and its account.
            const RecordSet r = conn->query("SELECT Auto_ID, cCode FROM Ap_Detail WHERE cPZID = ? AND iFlag <> 3 ORDER BY Auto_ID", {v});
            QStringList out;
            for (int i = 0; i < r.recordCount(); ++i) out << r.at(i, 0).toString() + u'=' + r.at(i, 1).toString();
            return out.join(u',');
        }();
        // The row ids have to be noted now: deletion empties cPZID, and after that the voucher no
        // longer leads to its rows.
        const QStringList rowIds = [&] {
            QStringList out;
            for (const QString& a : accounts.split(u',')) out << a.section(u'=', 0, 0);
            return out;
        }();
        sink->clear();
        // vouchered() made claims of its own; they are forgotten so that the comparison below sees
        // the deletion's claim alone.
        claims->taken.clear();
        sink->expect(QStringLiteral("确定要删除此凭证吗"), mb::IdYes);
        EXPECT_TRUE(DeleteVoucher(s, listed(v)));
        // The one message is the question itself: a successful deletion says nothing more.
        EXPECT_TRUE(sink->shown().size() == 1) << sink->prompts().join(u'|').toStdString();
        EXPECT_EQ(carriers(v), QStringList());
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE iFlag = 3"), 0);
        // Void means iflag 1 on each line. Null has to be asked for separately, since in SQL a
        // comparison of Null with 1 is not true and such lines would slip through.
        EXPECT_EQ(count("SELECT COUNT(*) FROM GL_accvouch WHERE coutno_id = ? AND (iflag IS NULL OR iflag <> 1)", {v}), 0);
        EXPECT_GT(count("SELECT COUNT(*) FROM GL_accvouch WHERE coutno_id = ?", {v}), 0) << "the voucher stays, void";
        // The documents' rows wait for a voucher again with their accounts.
        EXPECT_EQ(GetProcPzId(s, code, cancelNo), QString());
        // Contract settlements get their vouchers from the contract side,
        // never in batches; every other kind is listed again.
        EXPECT_EQ(waitsForVoucher(s, code, cancelNo), QLatin1String(k.code) != QLatin1String("60"));
        // The same rows are read again by id and written in the same form and order, so one
        // comparison covers all their accounts.
        QStringList after;
        for (const QString& id : rowIds)
            after << id + u'=' + conn->scalar("SELECT cCode FROM Ap_Detail WHERE Auto_ID = ?", {id.toLongLong()}).toString();
        EXPECT_EQ(after.join(u','), accounts);
        EXPECT_FALSE(listedIds(s).contains(v));
        // Exactly one claim was made, under the name of the side, AR31101 or AP31101, and the next
        // check shows that it was given back.
        EXPECT_EQ(claims->taken, QStringList{sideText(k.side) + QStringLiteral("31101")});
        EXPECT_TRUE(claims->held.empty());
        EXPECT_FALSE(voucherLocked(v));
        EXPECT_EQ(brokenLinks(), QString());
    }
}

TEST_F(VoucherUndoTest, AFailureAtEachStatementOfTheDeletionChangesNothing)
{
    for (const Kind& k : {kKinds[0], kKinds[5]}) {
        SCOPED_TRACE(k.name);
        const QString v = vouchered(k);
        bool deleted = false;
        // Each round lets the deletion fail one write later. With eight writes, rounds 1 to 8 fail
        // at writes 1 to 8 and round 9 meets no failure and goes through. The bound of 20 ends the
        // loop if the deletion never succeeds.
        for (int failAt = 1; !deleted && failAt < 20; ++failAt) {
            SCOPED_TRACE(failAt);
            Session s = run(k.side);
            int n = 0;
            // The hook runs before a write, so throwing at number failAt means the writes before
            // it were carried out and have to be rolled back. The counter n starts anew in each
            // round.
            s.beforeWrite = [&](const QString& sql) {
                if (++n == failAt) throw DbError(sql, QStringLiteral("磁盘已满"), QStringLiteral("53100"));
            };
            // Taken in each round, after the failure before it: the next attempt has to start from
            // the same untouched voucher.
            const QString before = tables();
            sink->clear();
            sink->expect(QStringLiteral("确定要删除此凭证吗"), mb::IdYes);
            deleted = DeleteVoucher(s, listed(v));
            if (deleted) {
                // Success no earlier than round 9 means at least eight writes were made to fail in
                // turn. A deletion with fewer statements than that would end the loop too soon and
                // be noticed here.
                EXPECT_GE(failAt, 9) << "every statement had its turn";
                break;
            }
            EXPECT_EQ(sink->prompts().last(), QStringLiteral("凭证删除失败，请稍侯再试"));
            EXPECT_EQ(sink->shown().back().flags, 64);
            EXPECT_EQ(tables(), before);
            // Equal tables alone could still hide an open transaction, in which the next round
            // would then run. The claim and the voucher lock have to be given back on failure as
            // well.
            EXPECT_FALSE(conn->inTransaction());
            EXPECT_TRUE(claims->held.empty());
            EXPECT_FALSE(voucherLocked(v));
        }
        EXPECT_TRUE(deleted);
        EXPECT_EQ(carriers(v), QStringList());
    }
}

// The refusals of deletion and modification in their order: every state
// set at once, then taken away one by one from the first tested.
TEST_F(VoucherUndoTest, RefusalsComeInTheirOrder)
{
    const QString v = vouchered(kKinds[2]);
    const Session s0 = run();
    // Period, sign sequence and number identify the voucher for the supervisor's signature; period
    // and number serve again below for the other user's lock.
    const RecordSet first = conn->query("SELECT iPeriod, isignseq, ino_id FROM GL_accvouch WHERE coutno_id = ? LIMIT 1", {v});
    struct Step {
        const char* deletion;
        const char* modification;
        std::function<void(Session&)> undo;
    };
    // Four states are put on the voucher's lines at once: booked, checked, signed by the cashier
    // and marked as faulty with iflag 2.
    conn->exec("UPDATE GL_accvouch SET cbook = '记账人', ccheck = '审核人', ccashier = '出纳', iflag = 2 WHERE coutno_id = ?", {v});
    // The supervisor's signature is not in the voucher's lines but in a row of its own, found by
    // period, sign sequence and number.
    conn->insertRow("gl_ltdata1", {{"iperiod", first.at(0, 0).toInt()}, {"isignseq", first.at(0, 1).toInt()},
                                   {"ino_id", first.at(0, 2).toInt()}, {"cMaster", "主管"}});
    // The steps lower this through their reference. 12 closes the whole year, 6 still closes the
    // voucher's own period, 5 leaves it open. The year is tested first and the period only after
    // the cashier's signature, so the value goes down in two steps.
    int closed = 12;
    // The booking and cashier fields are emptied with Null and the checker with an empty string;
    // after either, the next refusal has its turn, so both count as not set.
    const Step steps[] = {
        {"本年度十二月份已经结账,不能凭证删除功能！", "本年度十二月份已经结账,不能修改凭证！", [&](Session&) { closed = 6; }},
        {"此凭证已记账,不能删除", "此凭证已记账,不能修改", [&](Session&) { conn->exec("UPDATE GL_accvouch SET cbook = NULL"); }},
        {"此凭证已审核，不能删除", "此凭证已审核，不能修改", [&](Session&) { conn->exec("UPDATE GL_accvouch SET ccheck = ''"); }},
        {"此凭证已经出纳签字,不能删除", "此凭证已经出纳签字,不能修改", [&](Session&) { conn->exec("UPDATE GL_accvouch SET ccashier = NULL"); }},
        {"此凭证所在期间已结账,不能删除", "此凭证所在期间已结账,不能修改", [&](Session&) { closed = 5; }},
        {"此凭证为标错凭证,请去掉标错后再删除", "此凭证为标错凭证,请去掉标错后再修改",
         [&](Session&) { conn->exec("UPDATE GL_accvouch SET iflag = NULL"); }},
        {"此凭证已经主管签字,不能删除", "此凭证已经主管签字,不能修改", [&](Session&) { conn->exec("DELETE FROM gl_ltdata1"); }},
    };
    const QString before = tables();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.deletion);
        // The session is copied anew in each step because closed has changed since the last one.
        Session s = s0;
        s.lastClosedPeriod = closed;
        sink->clear();
        claims->taken.clear();
        // A closed December is refused before the question, so no answer is prepared for it. The
        // other refusals come only after a Yes.
        if (closed < 12) sink->expect(QStringLiteral("确定要删除此凭证吗"), mb::IdYes);
        EXPECT_FALSE(DeleteVoucher(s, listed(v)));
        EXPECT_EQ(sink->prompts().last(), QString::fromUtf8(step.deletion));
        EXPECT_EQ(sink->shown().back().flags, 64);
        // Modification is tried in the same state, right after the refused deletion, so both are
        // shown to follow the same order with their own wording.
        EXPECT_FALSE(CheckVoucherModifiable(s, listed(v), host.editor));
        EXPECT_EQ(sink->prompts().last(), QString::fromUtf8(step.modification));
        EXPECT_TRUE(host.editor.opened.isEmpty());
        EXPECT_TRUE(claims->taken.isEmpty());
        EXPECT_FALSE(voucherLocked(v));
        // The state is taken away only after both refusals were seen. Until then it stands
        // together with all later ones, which proves that it is tested before them.
        step.undo(s);
    }
    // Nothing changed but the states taken away; the voucher still there.
    EXPECT_EQ(carriers(v).isEmpty(), false);

    // A voucher gone, and one another user holds, stop before any claim.
    Session s = s0;
    ListedVoucher wrongDate = listed(v);
    // The id is right and only the date is off by one day, yet the voucher counts as gone: the
    // date takes part in the search.
    wrongDate.date = wrongDate.date.addDays(-1);
    sink->clear();
    sink->expect(QStringLiteral("确定要删除此凭证吗"), mb::IdYes);
    EXPECT_FALSE(DeleteVoucher(s, wrongDate));
    EXPECT_EQ(sink->prompts().last(), QStringLiteral("数据库中已查不到此凭证,删除失败"));
    EXPECT_FALSE(CheckVoucherModifiable(s, wrongDate, host.editor));
    EXPECT_EQ(sink->prompts().last(), QStringLiteral("数据库中已查不到此凭证,修改失败"));
    // The key has to be built from the same three values as in voucherLocked(), or the second user
    // would lock some other voucher and the deletion would go ahead.
    ASSERT_TRUE(otherLocks->lock(ZzPub::VoucherLockType(), QStringLiteral("凭证修改"), QStringLiteral("李会计"), QStringLiteral("PC-li"),
                                 {ZzPub::VoucherLockKey(first.at(0, 0).toInt(), QStringLiteral("记"), first.at(0, 2).toInt())}));
    sink->clear();
    sink->expect(QStringLiteral("确定要删除此凭证吗"), mb::IdYes);
    EXPECT_FALSE(DeleteVoucher(s, listed(v)));
    // Two messages: the question, then the refusal. The lock is therefore tried only after the
    // user has agreed.
    ASSERT_EQ(sink->shown().size(), 2u);
    EXPECT_EQ(sink->shown().back().flags, 48) << "the lock's own refusal";
    EXPECT_TRUE(claims->taken.isEmpty());
    // No: nothing read, nothing locked.
    sink->clear();
    sink->expect(QStringLiteral("确定要删除此凭证吗"), mb::IdNo);
    EXPECT_FALSE(DeleteVoucher(run(), listed(v)));
    EXPECT_EQ(sink->shown().size(), 1u);
    EXPECT_GT(carriers(v).size(), 0);
}

TEST_F(VoucherUndoTest, QueryConditionsSelectTheVouchers)
{
    // The order of making counts: the expected lists below name the invoice before the receipt.
    // The payable is there to show that the sides stay apart.
    const QString invoice = vouchered(kKinds[0]);
    const QString receipt = vouchered(kKinds[4]);
    const QString payable = vouchered(kKinds[3]);
    const Session ar = run();
    // A provision voucher, made on the receivables side.
    conn->exec("INSERT INTO Ar_BadPara (ID, cCancelNo, cProcStyle, dJtDate, cPZID) VALUES (1, 'JT0001', '9F', '2025-06-30', 'PZJT')");
    // The ledger line joins the provision through its id PZJT. Number 9 and maker 王 differ from
    // those of the other vouchers, so the conditions on number and maker can pick it out alone.
    conn->insertRow("GL_accvouch", {{"coutno_id", "PZJT"}, {"coutsysname", "AR"}, {"coutsign", "AR"}, {"csign", "记"}, {"inid", 1},
                                    {"ino_id", 9}, {"iperiod", 6}, {"dbill_date", "2025-06-30"}, {"doutbilldate", "2025-06-30"},
                                    {"cbill", "王"}, {"ccode", "6701"}});
    EXPECT_EQ(listedIds(ar), (QStringList{invoice, receipt, "PZJT"})) << "the provision after the others";
    EXPECT_TRUE(listedIds(run(Side::AP)).contains(payable));
    EXPECT_FALSE(listedIds(run(Side::AP)).contains(invoice));

    const RecordSet rows = QueryVouchers(ar, {});
    EXPECT_EQ(rows.at(2, QStringLiteral("cTypeName")).toString(), QStringLiteral("计提坏账"));
    // The voucher number is filled with zeros to four digits, so ino_id 9 reads 记-0009. The
    // document column shows the provision's cCancelNo instead.
    EXPECT_EQ(rows.at(2, QStringLiteral("cPZNo")).toString(), QStringLiteral("记-0009"));
    EXPECT_EQ(rows.at(2, QStringLiteral("cVouchID")).toString(), QStringLiteral("JT0001"));
    // The four parts of the key include the period, 6, and end with the voucher id, which is what
    // listedIds() takes out.
    EXPECT_EQ(rows.at(2, QStringLiteral("cKey")).toString(), QStringLiteral("AR,6,AR,PZJT"));
    EXPECT_EQ(rows.at(0, QStringLiteral("doutbilldate")).toString(), QStringLiteral("2025-06-30"));
    EXPECT_EQ(rows.at(0, QStringLiteral("cMark")).toString(), QString());
    // Booking turns the empty mark into 已记账. The vouchers stay booked for the cases that follow,
    // which still list them: booked vouchers are not left out.
    BookGlVouchers(*conn, 12, QStringLiteral("记账人"));
    EXPECT_EQ(QueryVouchers(ar, {}).at(0, QStringLiteral("cMark")).toString(), QStringLiteral("已记账"));

    struct Case {
        const char* name;
        VoucherQueryConditions c;
        QStringList ids;
    };
    // Starts from empty conditions and lets the case change only its own fields, so each case
    // tests one condition by itself.
    const auto with = [](auto set) {
        VoucherQueryConditions c;
        set(c);
        return c;
    };
    // Voucher numbers and document numbers are compared differently. The range 9 to 10 finds
    // voucher 9 because those are integers; as text "9" sorts after "10", so the same range of
    // document numbers holds nothing.
    const Case cases[] = {
        {"invoices", with([](auto& c) { c.businessType = 1; }), {invoice}},
        {"receipts", with([](auto& c) { c.businessType = 4; }), {receipt}},
        {"bad debts: provisions only here", with([](auto& c) { c.businessType = 11; }), {"PZJT"}},
        {"a date to alone", with([](auto& c) { c.dateTo = QDate(2025, 6, 30); }), {invoice, receipt, "PZJT"}},
        {"a date from after", with([](auto& c) { c.dateFrom = QDate(2025, 7, 1); }), {}},
        {"voucher numbers", with([](auto& c) { c.voucherFrom = 9; c.voucherTo = 10; }), {"PZJT"}},
        {"numbers 9 to 10 compare as text", with([](auto& c) { c.numberFrom = "9"; c.numberTo = "10"; }), {}},
        {"the partner", with([](auto& c) { c.partner = "C002"; }), {}},
        {"the maker", with([](auto& c) { c.maker = "王"; }), {"PZJT"}},
        {"a voucher type", with([](auto& c) { c.voucherType = "收"; }), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists are compared with their order, so the sorting has to hold under a condition
        // too.
        EXPECT_EQ(listedIds(ar, c.c), c.ids);
    }
    EXPECT_EQ(GetVoucherTypeCode(ar, QStringLiteral("记账凭证")), QStringLiteral("记"));
    // No type has this name, and the apostrophe must not upset the statement: the answer is simply
    // empty.
    EXPECT_EQ(GetVoucherTypeCode(ar, QStringLiteral("O'Neil")), QString());
    EXPECT_EQ(VoucherKeyParts(QStringLiteral("AR,6,AR,PZJT")), (QStringList{"AR", "6", "AR", "PZJT"}));
}

TEST_F(VoucherUndoTest, ModificationNumbersTheLinesAndRelinksByTheOldNumbers)
{
    const QString v = vouchered(kKinds[0]);
    const Session s = run();
    // Rows behind each line before the modification.
    const auto rowsOfLine = [&](int line) {
        return count("SELECT COUNT(*) FROM Ap_Detail WHERE cPZID = ? AND ino_id = ?", {v, line});
    };
    const int lines = count("SELECT COUNT(*) FROM GL_accvouch WHERE coutno_id = ?", {v});
    ASSERT_GE(lines, 2);
    // The counts before the swap; at the end each is expected under the other line number.
    const int first = rowsOfLine(1);
    const int second = rowsOfLine(2);
    // A suffix of its own number left on line 1 by a run that never ended.
    conn->exec("UPDATE GL_accvouch SET coutid = coutid || ' 1' WHERE coutno_id = ? AND inid = 1", {v});
    const QString document = conn->scalar("SELECT coutid FROM GL_accvouch WHERE coutno_id = ? AND inid = 2", {v}).toString();
    QStringList shown;
    // Plays the user inside the editor: load the voucher, change it and save it, all before
    // CheckVoucherModifiable returns.
    host.editor.user = [&](ScriptedEditor& e) {
        GlVoucherStore store(run());
        std::optional<GlVoucher> g = store.load(QStringLiteral("AR"), 6, QStringLiteral("AR"), v);
        ASSERT_TRUE(g);
        // The document numbers are noted as the editor sees them, with the line number hanging on
        // each. That suffix is what still tells a line's old place after it has been moved.
        for (const GlLine& l : g->lines) shown << l.text("coutid");
        // Lines 1 and 2 swap places; the summary changes.
        std::swap(g->lines[0], g->lines[1]);
        for (GlLine& l : g->lines) l.set("cdigest", QStringLiteral("改过的摘要"));
        // The callback receives the saved lines while the save is still running and passes them to
        // the module's own host, whose answer decides whether the save stands. bModify and cPZID
        // are set before ARPZ_Save, so it knows which voucher's rows to relink. ok starts as
        // false, so a save that never sets it counts as refused.
        const DocAnswer a = store.saveModified(*g, [&](const RecordSet& saved) {
            bool ok = false;
            VoucherEditorHost h(run());
            h.bModify = true;
            h.cPZID = v;
            h.ARPZ_Save(saved, ok);
            return ok;
        });
        ASSERT_TRUE(a.ok) << a.reason.toStdString();
        (void)e;
    };
    EXPECT_TRUE(CheckVoucherModifiable(s, listed(v), host.editor));
    ASSERT_EQ(shown.size(), lines);
    EXPECT_EQ(shown[0], document + QStringLiteral(" 1")) << "the old suffix cut first";
    EXPECT_EQ(shown[1], document + QStringLiteral(" 2"));
    EXPECT_EQ(host.editor.opened.last(), QStringLiteral("AR AR31101 2 6 ") + v);
    EXPECT_EQ(rowsOfLine(2), first);
    EXPECT_EQ(rowsOfLine(1), second);
    // The summary typed in the editor also reaches the ledger rows behind the voucher.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cPZID = ? AND cDigest <> '改过的摘要'", {v}), 0);
    // The suffixes were only needed during the editing; afterwards each line has its plain
    // document number back.
    EXPECT_EQ(count("SELECT COUNT(*) FROM GL_accvouch WHERE coutno_id = ? AND coutid <> ?", {v, document}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM arap_VouchWb"), 0);
    EXPECT_EQ(brokenLinks(), QString());

    // A voucher whose rows carry no line number is of an older version.
    conn->exec("UPDATE Ap_Detail SET ino_id = NULL WHERE cPZID = ?", {v});
    sink->clear();
    host.editor.opened.clear();
    EXPECT_FALSE(CheckVoucherModifiable(s, listed(v), host.editor));
    EXPECT_EQ(sink->prompts(), QStringList{QStringLiteral("该凭证为V3.01或更早期版本填制的凭证，不能修改")});
    EXPECT_TRUE(host.editor.opened.isEmpty());
    // The refusal must not leave line numbers behind on the document numbers.
    EXPECT_EQ(count("SELECT COUNT(*) FROM GL_accvouch WHERE coutno_id = ? AND coutid <> ?", {v, document}), 0);
    // A failing preparation says why.
    Session failing = s;
    failing.beforeWrite = [](const QString& sql) { throw DbError(sql, QStringLiteral("磁盘已满"), QStringLiteral("53100")); };
    // The line numbers are put back so that the check gets past the version test and reaches a
    // write that can fail.
    conn->exec("UPDATE Ap_Detail SET ino_id = 1 WHERE cPZID = ?", {v});
    sink->clear();
    EXPECT_FALSE(CheckVoucherModifiable(failing, listed(v), host.editor));
    ASSERT_EQ(sink->shown().size(), 1u);
    // Only the beginning is compared, as the rest of the text depends on how DbError words its
    // message.
    EXPECT_TRUE(sink->shown()[0].prompt.startsWith(QStringLiteral("凭证修改失败,原因为[磁盘已满")));
}

class ReversalTest : public VoucherUndoTest {
protected:
    ReversalTest()
    {
        // Both remark fields that booked() fills are set as not defined, and the reversal is
        // expected to carry their contents over as they are.
        conn->exec("UPDATE AutoSetFieldInf SET isDefined = 0 WHERE cfieldename IN ('cCodeRemark01', 'cCodeRemark03')");
    }

    // A sales invoice's voucher, booked, its number set and a code remark
    // of two rows on line 1 (the first counts).
    QString booked(int number)
    {
        const QString v = vouchered(kKinds[0]);
        // The number is changed before the remarks are stored because they find their line through
        // period, sign, number and line number; a remark under the old number would belong to
        // nothing.
        conn->exec("UPDATE GL_accvouch SET ino_id = ? WHERE coutno_id = ?", {number, v});
        conn->exec("DELETE FROM GL_CodeRemark");
        // Both rows describe the same line and differ only in cCodeRemark01. 第一 goes in first and
        // is the one the reversal should show.
        for (const char* remark : {"第一", "第二"})
            conn->insertRow("GL_CodeRemark", {{"iPeriod", 6}, {"cSign", "记"}, {"ino_id", number}, {"inid", 1},
                                              {"cCodeRemark01", remark}, {"cCodeRemark03", "三"}});
        // The expected 1 also states that this was the only voucher left to book, so booked() is
        // meant to be called once per test.
        EXPECT_EQ(BookGlVouchers(*conn, 12, QStringLiteral("记账人")), 1);
        return v;
    }
    ListedVoucher listedNo(const QString& v, const QString& number)
    {
        // The reversal quotes the number in its question and its summary, so the fixed text from
        // listed() will not do here.
        ListedVoucher l = listed(v);
        l.number = number;
        return l;
    }
};

TEST_F(ReversalTest, TheReversingVoucherNegatesEveryLineAndItsSaveDetachesBoth)
{
    const QString v = booked(7);
    const Session s = run();
    // Read before the reversal and sorted by line, so that row i can be compared with line i of
    // the new voucher.
    const RecordSet reversed = conn->query("SELECT inid, md, mc, coutid FROM GL_accvouch WHERE coutno_id = ? ORDER BY inid", {v});
    std::vector<GlVoucher> waiting;
    host.editor.user = [&](ScriptedEditor& e) {
        // The waiting voucher is copied out because the checks run after ReverseVoucher has
        // returned, when it has already been saved.
        waiting = e.waiting();
        ASSERT_EQ(waiting.size(), 1u);
        const DocAnswer a = e.saveWaiting(QString());
        ASSERT_TRUE(a.ok) << a.reason.toStdString();
    };
    sink->expect(QStringLiteral("确定要冲销凭证[记-0007]吗"), mb::IdYes);
    EXPECT_TRUE(ReverseVoucher(s, listedNo(v, "记-0007"), host.editor));
    ASSERT_EQ(waiting.size(), 1u);
    const GlVoucher& w = waiting.front();
    ASSERT_EQ(int(w.lines.size()), reversed.recordCount());
    for (int i = 0; i < reversed.recordCount(); ++i) {
        SCOPED_TRACE(i);
        const GlLine& l = w.lines[size_t(i)];
        EXPECT_EQ(l.text("cdigest"), QStringLiteral("冲销凭证(记-0007)"));
        // The amounts keep their column and change their sign: a debit of 150 becomes a debit of
        // -150, not a credit of 150. That way the account's turnover is taken back as well as its
        // balance.
        EXPECT_EQ(l.money("md"), -reversed.at(i, 1).toMoney());
        EXPECT_EQ(l.money("mc"), -reversed.at(i, 2).toMoney());
        EXPECT_EQ(l.text("coutid"), reversed.at(i, 3).toString());
        EXPECT_EQ(l.text("cbill"), operatorName);
        EXPECT_EQ(l.text("doutbilldate"), QStringLiteral("2025-06-30"));
        EXPECT_EQ(l.text("coutsysname"), QStringLiteral("AR"));
        EXPECT_EQ(l.number("ioutperiod"), 6);
        EXPECT_EQ(l.text("cCodeRemark01"), i == 0 ? QStringLiteral("第一") : QString());
        EXPECT_EQ(l.text("cCodeRemark03"), i == 0 ? QStringLiteral("三") : QString());
    }
    EXPECT_EQ(host.editor.opened.last(), QStringLiteral("AR AR0508 0 0 "));
    const QString reversing = w.outNoId;
    // Both vouchers lose their coutsysname and so stop belonging to this module: neither is listed
    // here any longer.
    EXPECT_EQ(count("SELECT COUNT(*) FROM GL_accvouch WHERE coutno_id IN (?, ?) AND coutsysname IS NOT NULL", {v, reversing}), 0);
    // Guards the check before it, which would also hold if the reversing voucher had never been
    // written.
    EXPECT_GT(count("SELECT COUNT(*) FROM GL_accvouch WHERE coutno_id = ?", {reversing}), 0);
    EXPECT_EQ(carriers(v), QStringList());
    // With the link cut the processing counts as having no voucher again, so a new one can be made
    // for it.
    EXPECT_EQ(GetProcPzId(s, processings[v].first, processings[v].second), QString());
    EXPECT_EQ(count("SELECT COUNT(*) FROM arap_VouchWb"), 0);
    // Reversal claims AR31102, where deletion claims AR31101.
    EXPECT_EQ(claims->taken.last(), QStringLiteral("AR31102"));
    EXPECT_TRUE(claims->held.empty());
    EXPECT_FALSE(voucherLocked(v));
    EXPECT_FALSE(listedIds(s).contains(v));
    EXPECT_EQ(brokenLinks(), QString());
}

TEST_F(ReversalTest, UnsavedNoOrUnbookedLeaveEverythingAsItWas)
{
    // Five digits show that the filling to four is a minimum: 7 reads 记-0007, but 12345 is not
    // cut.
    const QString v = booked(12345);
    const Session s = run();
    // Closed without saving: the row and the links stay.
    QString summary;
    // The script only looks at the waiting voucher and returns, as a user does who closes the
    // editor without saving.
    host.editor.user = [&](ScriptedEditor& e) { summary = e.waiting().front().lines.front().text("cdigest"); };
    // Used twice, here and after the failure further down, so nothing between the two may change
    // the voucher on purpose.
    const QString before = tables();
    sink->expect(QStringLiteral("确定要冲销凭证[记-12345]吗"), mb::IdYes);
    EXPECT_FALSE(ReverseVoucher(s, listedNo(v, "记-12345"), host.editor));
    EXPECT_EQ(summary, QStringLiteral("冲销凭证(记-12345)"));
    EXPECT_EQ(tables(), before);
    // The working row written for the editor is removed again even though no save took place.
    EXPECT_EQ(count("SELECT COUNT(*) FROM arap_VouchWb"), 0);
    EXPECT_FALSE(voucherLocked(v));
    EXPECT_TRUE(claims->held.empty());

    // No: nothing claimed, the editor not opened, the lock given back.
    host.editor.opened.clear();
    claims->taken.clear();
    // The third argument runs while the question is open and proves that the lock is already held
    // by then. Deletion does it the other way round: it asks first and locks after the Yes.
    sink->expect(QStringLiteral("确定要冲销凭证"), mb::IdNo, [&] { EXPECT_TRUE(voucherLocked(v)); });
    EXPECT_FALSE(ReverseVoucher(s, listedNo(v, "记-12345"), host.editor));
    EXPECT_TRUE(host.editor.opened.isEmpty());
    EXPECT_TRUE(claims->taken.isEmpty());
    EXPECT_FALSE(voucherLocked(v));

    // A failure before the editor: said, nothing left behind.
    Session failing = s;
    // Only the insert of the working row fails, so whatever was written before it has to be undone
    // too.
    failing.beforeWrite = [](const QString& sql) {
        if (sql.startsWith(QLatin1String("INSERT INTO arap_VouchWb"))) throw DbError(sql, QStringLiteral("磁盘已满"), QStringLiteral("53100"));
    };
    sink->clear();
    sink->expect(QStringLiteral("确定要冲销凭证"), mb::IdYes);
    EXPECT_FALSE(ReverseVoucher(failing, listedNo(v, "记-12345"), host.editor));
    EXPECT_TRUE(sink->prompts().last().startsWith(QStringLiteral("凭证冲销失败,原因为[磁盘已满")));
    EXPECT_EQ(sink->shown().back().flags, 16);
    // The working row is written before the editor opens, so this failure never reaches the user's
    // screen as an editor.
    EXPECT_TRUE(host.editor.opened.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM arap_VouchWb"), 0);
    EXPECT_TRUE(claims->held.empty());
    EXPECT_FALSE(voucherLocked(v));
    EXPECT_EQ(tables(), before);

    // December closed, and a voucher not booked.
    Session december = s;
    // The only message is the refusal: a closed December is told before any question is asked.
    december.lastClosedPeriod = 12;
    sink->clear();
    EXPECT_FALSE(ReverseVoucher(december, listedNo(v, "记-12345"), host.editor));
    EXPECT_EQ(sink->prompts(), QStringList{QStringLiteral("本年度十二月份已经结账,不能执行冲销功能！")});
    // Takes back the booking for the last refusal. It has to come after the comparison with
    // before, which would no longer hold.
    conn->exec("UPDATE GL_accvouch SET cbook = NULL");
    sink->clear();
    EXPECT_FALSE(ReverseVoucher(s, listedNo(v, "记-12345"), host.editor));
    EXPECT_EQ(sink->prompts(), QStringList{QStringLiteral("未记账凭证不能执行冲销功能！")});
    // The voucher lock is free after this refusal as well, whichever point the reversal had
    // reached.
    EXPECT_FALSE(voucherLocked(v));
    // A voucher that is gone.
    sink->clear();
    // Calls the step behind the question directly, with an id that no voucher has.
    EXPECT_FALSE(MakeHCPZ(s, QStringLiteral("nope"), host.editor));
    EXPECT_EQ(sink->prompts(), QStringList{QStringLiteral("该凭证不存在！")});
    EXPECT_EQ(sink->shown().back().flags, 16);
}

}  // namespace
