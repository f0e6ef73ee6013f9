// The voucher-making driver and the voucher editor's host: claims, checks
// and locks of a run, the work tables, the editor's saves with the
// write-back inside the save's transaction, and what is left when the
// editor closes. Entries come from the test's own builder, the editor is a
// script that saves through the general ledger's voucher store.
#include "EditorKit.h"

#include "platform/contract/ContractSettlements.h"
#include "platform/docsvc/balance/ContractBalanceBO.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/gl/ZzPub.h"
#include "support/EntryBalance.h"
#include "platform/suite/Login.h"
#include "vouchers/VoucherEditorHost.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/VoucherMaking.h"

#include <set>

using namespace arap;
using namespace arap::test;

namespace {

// Runs the driver against the fixture's database with recorders in place of locks, claims,
// messages and editor. Only the entry builder is scripted here, so a test picks the entries
// through entriesOf, starts a run through run(), and then reads the recorders and tables.
class DriverTest : public VoucherFixture {
protected:
    DriverTest()
    {
        // Gives the ledger a second voucher type, which a later test sets on a waiting voucher
        // before saving it to see that the choice is remembered.
        conn->insertRow("dsign", {{"cSign", "收"}, {"ctext", "收款凭证"}, {"i_id", 2}, {"iSignSeq", 2}});
        // Logs every request it is asked to build, together with the date it sees. The date log
        // therefore shows what the driver passed on, after any defaulting, and an empty log proves
        // that a run stopped before assembly.
        host.builder = [this](const Session&, const clsZD& r, clsFLList& out) {
            built << r.cCancelNo + QLatin1Char('@') + r.dBillDate.toString(Qt::ISODate);
            int inid = 0;
            // The count comes first because operator[] would insert an empty list for an unknown
            // number, and the request would then build no entries instead of the plain pair.
            std::vector<clsFL> entries = entriesOf.count(r.cCancelNo) ? entriesOf[r.cCancelNo] : plainEntries(r);
            // Works on a copy of each entry, so the lists in entriesOf stay as the test wrote
            // them. The batch of the request becomes the voucher key, which is why requests of
            // batches 1 and 2 end up as two waiting vouchers; the line number restarts at 1 for
            // each request.
            for (clsFL e : entries) {
                e.coutno_id = r.cPH.toInt();
                e.cProcNo = r.cPH;
                e.inid = ++inid;
                out.AddFL(std::make_shared<clsFL>(e));
            }
            return true;
        };
    }

    // Builds a new session per call, but all of them share the same recorders. Hooks set on one
    // session, such as beforeWrite, do not reach the next, while logs add up over several runs
    // until a test clears them.
    Session run(Side side = Side::AR) const
    {
        Session x = session(side);
        x.sysInfo = info;
        x.locks = locks;
        x.login = claims;
        x.messages = sink;
        return x;
    }

    // A processing of the side as its ledger row, with or without voucher.
    void processing(Side side, const QString& code, const QString& number, const QString& voucher = QString())
    {
        // The document number and the cancel number are the same here, as are voucher type and
        // processing style. A missing voucher is stored as NULL, not as an empty string, since
        // that is the state of a row still waiting for one.
        conn->insertRow("Ap_Detail", {{"cFlag", sideText(side)},
                                      {"cVouchType", code},
                                      {"cVouchID", number},
                                      {"cProcStyle", code},
                                      {"cCancelNo", number},
                                      {"iFlag", 0},
                                      {"cPZID", voucher.isEmpty() ? SqlValue(kNull) : SqlValue(voucher)}});
    }

    // Two balanced lines of 100 that link nothing.
    static std::vector<clsFL> plainEntries(const clsZD& r)
    {
        // Debit 1122 and credit 6001 each carry 100 in local and foreign amount. The control text
        // of the credit line is the one a later test expects the editor to receive.
        clsFL debit = base(r.cProcStyle, r.cVouchID, r.cCancelNo);
        debit.cCode = QStringLiteral("1122");
        debit.md = debit.md_f = money("100");
        debit.ccodecontrol = QStringLiteral("AR");
        clsFL credit = base(r.cProcStyle, r.cVouchID, r.cCancelNo);
        credit.cCode = QStringLiteral("6001");
        credit.mc = credit.mc_f = money("100");
        credit.ccodecontrol = QStringLiteral("! AR AP #");
        return {debit, credit};
    }

    // Builds one entry of a run's list. Without a document the cancel number stands in for it, and
    // without a date the field stays null, which leaves the driver to fill in the login date.
    static std::shared_ptr<clsZD> request(const QString& batch, const QString& code, const QString& number,
                                          const QString& document = QString(), const QDate& date = QDate())
    {
        auto r = std::make_shared<clsZD>();
        r->cPH = batch;
        r->cProcStyle = code;
        r->cCancelNo = number;
        r->cVouchID = document.isEmpty() ? number : document;
        r->cProcSign = GetZDSign(code);
        r->cPzlb = QStringLiteral("记");
        r->dBillDate = date;
        return r;
    }

    // Probes with a SELECT because the work tables come and go during a run; a database error is
    // taken as the table not being there.
    bool tableExists(const QString& name) const
    {
        try {
            conn->query(QStringLiteral("SELECT COUNT(*) FROM ") + name);
            return true;
        } catch (const DbError&) {
            return false;
        }
    }

    // Puts text and flags in one string, so that a single comparison covers both: refusals are
    // expected with 64, caught errors with 16.
    QStringList prompts() const
    {
        QStringList out;
        for (const auto& m : sink->shown()) out << QStringLiteral("%1 (%2)").arg(m.prompt).arg(m.flags);
        return out;
    }

    // Keeps a log of lock and unlock calls and the keys held now (mine). Tests steer it through
    // others for keys held elsewhere, failOn for a key whose lock throws, and afterLock for
    // something that happens just as a lock is granted.
    std::shared_ptr<RecordingLocks> locks = std::make_shared<RecordingLocks>();
    // Separates history from state: taken lists the claims granted during a run, held those not
    // yet given back. A test needs both, since an empty held alone would also fit a run that
    // claimed nothing.
    std::shared_ptr<ClaimLog> claims = std::make_shared<ClaimLog>();
    ScriptedHost host;
    // Entries to build, keyed by the request's cCancelNo; a number without a list gets the plain
    // pair.
    std::map<QString, std::vector<clsFL>> entriesOf;
    // One "number@date" text per built request, in the order in which the driver asked for them.
    QStringList built;
};

// The check for an existing voucher has to come first in MakeProcPZ, because a refused run must
// leave both the claim log and the lock log empty.
TEST_F(DriverTest, AnExistingVoucherIsRefusedWithoutAClaimOrLock)
{
    processing(Side::AR, QStringLiteral("R0"), QStringLiteral("JZR01"), QStringLiteral("PZ7"));
    // Another side's voucher, or another processing's, does not count.
    processing(Side::AP, QStringLiteral("R0"), QStringLiteral("JZR02"), QStringLiteral("PZ8"));
    // The same number now exists twice: on the payables side with PZ8 and on the receivables side
    // without a voucher. HasVoucher must answer false for the receivables row, so it has to filter
    // by side.
    processing(Side::AR, QStringLiteral("R0"), QStringLiteral("JZR02"));
    EXPECT_TRUE(HasVoucher(run(), QStringLiteral("R0"), QStringLiteral("JZR01")));
    EXPECT_FALSE(HasVoucher(run(), QStringLiteral("R0"), QStringLiteral("JZR02")));

    EXPECT_FALSE(MakeProcPZ(run(), QStringLiteral("R0"), QStringLiteral("JZR01"), QStringLiteral("1"), host));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("凭证已生成,不能重复制单。 (64)")});
    EXPECT_TRUE(claims->taken.isEmpty());
    EXPECT_TRUE(locks->log.isEmpty());
    EXPECT_TRUE(host.editor.opened.isEmpty());
}

// Three answers have to be told apart: the voucher id, an empty string when the row exists but has
// no voucher, and the "gone" text when no row matches. Other tests rely on the empty answer to
// prove that a processing still waits.
TEST_F(DriverTest, GetProcPzIdReadsTheTableOfTheCode)
{
    processing(Side::AR, QStringLiteral("26"), QStringLiteral("JZ261"), QStringLiteral("PZ1"));
    processing(Side::AP, QStringLiteral("26"), QStringLiteral("JZ262"), QStringLiteral("PZ2"));
    conn->insertRow("Ap_Note_Sub", {{"cLink", "N1"}, {"cProcStyle", "9A"}, {"cCancelNo", "PJ1"}, {"cPZID", "PZ3"}});
    // A note row without a voucher id, the one case in the table that must give the empty answer.
    conn->insertRow("Ap_Note_Sub", {{"cLink", "N2"}, {"cProcStyle", "TP"}, {"cCancelNo", "TP1"}});
    conn->insertRow("Ar_BadPara", {{"ID", 1}, {"cProcStyle", "9F"}, {"cCancelNo", "JT1"}, {"cPZID", "PZ4"}});
    struct Case {
        Side side;
        const char* code;
        const char* number;
        QString answer;
    };
    const QString gone = QStringLiteral("已进行取消操作");
    // Code 26 is looked up in Ap_Detail by side, 9A and TP in Ap_Note_Sub, 9F in Ar_BadPara. The
    // last row asks for PJ1 under 9B: the number exists, but under 9A, so the code must take part
    // in the match.
    const Case cases[] = {
        {Side::AR, "26", "JZ261", "PZ1"},   {Side::AR, "26", "JZ262", gone},  // the other side's row
        {Side::AP, "26", "JZ262", "PZ2"},   {Side::AR, "9A", "PJ1", "PZ3"},   {Side::AR, "TP", "TP1", ""},
        {Side::AR, "9F", "JT1", "PZ4"},     {Side::AR, "9F", "JT2", gone},    {Side::AR, "9B", "PJ1", gone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.number);
        EXPECT_EQ(GetProcPzId(run(c.side), QLatin1String(c.code), QLatin1String(c.number)), c.answer);
    }
}

// On payables the codes 01 and XJ need two claims, P0 just one; receivables need AR0402 alone,
// even for a code that begins with 0. The rule therefore depends on side and code together.
TEST_F(DriverTest, ClaimsFollowTheSideAndTheCode)
{
    struct Case {
        const char* name;
        Side side;
        const char* code;
        const char* refused;
        QStringList taken;
        bool made;  // the editor opened
    };
    const Case cases[] = {
        {"AP purchase invoice", Side::AP, "01", "", {"AP0402", "AP0403"}, true},
        {"AP cash settlement", Side::AP, "XJ", "", {"AP0402", "AP0403"}, true},
        {"AP payable", Side::AP, "P0", "", {"AP0402"}, true},
        {"AR invoice", Side::AR, "26", "", {"AR0402"}, true},
        {"AR code beginning 0", Side::AR, "01", "", {"AR0402"}, true},
        {"AP 0403 refused", Side::AP, "01", "AP0403", {"AP0402"}, false},
        {"AR 0402 refused", Side::AR, "26", "AR0402", {}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives every case its own processing, JZ1 to JZ7, so that no case meets a row that an
        // earlier one worked on.
        const QString number = QStringLiteral("JZ%1").arg(++n);
        processing(c.side, QLatin1String(c.code), number);
        // The recorders outlive the session of a case, so what the previous case logged has to go
        // before the next run.
        claims->taken.clear();
        claims->refused = {QLatin1String(c.refused)};
        host.editor.opened.clear();
        sink->clear();
        // False is expected in every case, also where the editor opened, so the return value does
        // not tell the cases apart; the number of editor openings does.
        EXPECT_FALSE(MakeProcPZ(run(c.side), QLatin1String(c.code), number, QString(), host));
        EXPECT_EQ(claims->taken, c.taken);
        EXPECT_TRUE(claims->held.empty()) << "every claim given back";
        EXPECT_EQ(host.editor.opened.size(), c.made ? 1 : 0);
        // The prompt names the refused claim itself, for example AP0403, and not the one granted
        // before it.
        if (!c.made) {
            EXPECT_EQ(prompts(), QStringList{QStringLiteral("功能冲突: %1 (64)").arg(QLatin1String(c.refused))});
        }
        EXPECT_TRUE(locks->mine.empty());
    }
}

// Requests are checked and locked one after the other: A1 is locked, A2 has no row any more, and
// the run stops before A3. What it had locked must be released again.
TEST_F(DriverTest, AnUndoneRequestEndsTheRunBeforeAnyWorkTable)
{
    processing(Side::AR, QStringLiteral("R0"), QStringLiteral("A1"));
    processing(Side::AR, QStringLiteral("R0"), QStringLiteral("A3"));
    // Left over from an earlier run: stays untouched.
    CreateZDTmp(run(), T1);
    // Plants a marker row in the work table. Finding it unchanged after the run shows that the
    // driver had not yet recreated or filled TmpZD1 when it gave up.
    conn->exec("INSERT INTO TmpZD1 (coutno_id) VALUES ('earlier')");
    clsZDList list;
    list.Add(request("1", "R0", "A1"));
    list.Add(request("1", "R0", "A2"));  // undone
    list.Add(request("1", "R0", "A3"));
    EXPECT_FALSE(MakePZ(run(), list, host));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("已被其他人生成凭证或取消操作 (64)")});
    // There is no lock entry for A2, so the driver looks at a request before it tries to lock it,
    // and the unlocking covers exactly the one lock taken.
    EXPECT_EQ(locks->log, (QStringList{"lock ZD 制单 A1", "unlock ZD A1"}));
    EXPECT_EQ(conn->scalar("SELECT coutno_id FROM TmpZD1").toString(), QStringLiteral("earlier"));
    EXPECT_TRUE(built.isEmpty());
    // The first count is the size of the list, 3; the second is the number of locks really held,
    // 1.
    EXPECT_EQ(host.waits, (QStringList{"正在对单据加锁 3", "正在解锁单据 1"}));
}

// In each case the first request is locked without trouble and the second one fails, so the run
// always has a lock to give back. The lock conflict is worded by side, customer or vendor.
TEST_F(DriverTest, ALockElsewhereOrAVoucherMadeMeanwhileReleasesTheLocksTaken)
{
    struct Case {
        const char* name;
        Side side;
        bool heldElsewhere;  // else the voucher is made while the lock is taken
        QString message;
    };
    const Case cases[] = {
        {"customer locked", Side::AR, true, QStringLiteral("该客户已被锁定！ (64)")},
        {"vendor locked", Side::AP, true, QStringLiteral("该供应商已被锁定！ (64)")},
        {"made before the lock", Side::AR, false, QStringLiteral("已被其他人生成凭证或取消操作 (64)")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter rises twice per case, giving B1 and B2, then B3 and B4, then B5 and B6, so a
        // voucher id set in one case cannot disturb another.
        const QString first = QStringLiteral("B%1").arg(++n);
        const QString second = QStringLiteral("B%1").arg(++n);
        processing(c.side, QStringLiteral("P0"), first);
        processing(c.side, QStringLiteral("P0"), second);
        locks->log.clear();
        locks->others.clear();
        // Removes the hook of an earlier case, which refers to that case's local variables.
        locks->afterLock = {};
        sink->clear();
        if (c.heldElsewhere) {
            locks->others = {second};
        } else {
            // Writes a voucher id to the second processing at the moment its lock is granted. The
            // check made before locking has passed by then, so only a second check under the lock
            // can notice the change.
            locks->afterLock = [&](const QString& key) {
                if (key == second)
                    conn->exec("UPDATE Ap_Detail SET cPZID = 'PZ9' WHERE cCancelNo = ?", {key});
            };
        }
        clsZDList list;
        list.Add(request("1", "P0", first));
        list.Add(request("1", "P0", second));
        EXPECT_FALSE(MakePZ(run(c.side), list, host));
        EXPECT_EQ(prompts(), QStringList{c.message});
        // In the last case the second lock was granted too, so both keys have to be released there
        // and not merely the first.
        EXPECT_TRUE(locks->mine.empty()) << locks->log.join(u',').toStdString();
        EXPECT_TRUE(built.isEmpty());
    }
}

// Follows a complete run in which the user looks at two vouchers and closes the editor. Work
// tables, waiting rows and locks must all be gone, and both processings must be free for another
// run.
TEST_F(DriverTest, DatesAndAnEditorClosedWithoutSaving)
{
    processing(Side::AR, QStringLiteral("R0"), QStringLiteral("C1"));
    processing(Side::AR, QStringLiteral("R0"), QStringLiteral("C2"));
    clsZDList list;
    // C1 has no date and must get the login date, 2025-06-30; C2 brings 12 June and must keep it.
    // Their different batches make two vouchers.
    list.Add(request("1", "R0", "C1"));
    list.Add(request("2", "R0", "C2", QString(), day(6, 12)));
    QStringList dates;
    // The script only reads the waiting vouchers and saves none of them.
    host.editor.user = [&](ScriptedEditor& e) {
        for (const GlVoucher& v : e.waiting()) dates << v.date.toString(Qt::ISODate);
    };
    QStringList ledgerWrites;
    Session s = run();
    // The hook sees a statement before it is carried out. That catches a ledger write even if it
    // were undone later, which the row count further down could not show.
    s.beforeWrite = [&](const QString& sql) {
        if (sql.contains(QLatin1String("GL_accvouch"), Qt::CaseInsensitive)) ledgerWrites << sql;
    };
    // True although nothing was saved: the result of MakePZ does not say whether a voucher was
    // stored. That is what lastSave and saved are for.
    EXPECT_TRUE(MakePZ(s, list, host));
    EXPECT_EQ(built, (QStringList{"C1@2025-06-30", "C2@2025-06-12"}));
    // The driver writes the default date into the request object itself, so the caller's list is
    // changed by the run. The first request has index 1 in this list.
    EXPECT_EQ(list.item(1)->dBillDate, s.loginDate);
    // Sorted because the order in which the editor lists waiting vouchers is not what is tested
    // here.
    dates.sort();
    EXPECT_EQ(dates, (QStringList{"2025-06-12", "2025-06-30"}));
    // The opening ends in a blank voucher id, as these vouchers are new; modifying a stored one
    // passes its id in that place.
    EXPECT_EQ(host.editor.opened, QStringList{QStringLiteral("AR AR0508 0 0 ")});
    EXPECT_EQ(host.editor.control, QStringLiteral("! AR AP #"));
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
    // Nothing saved: no ledger voucher written, nothing left behind.
    EXPECT_TRUE(ledgerWrites.isEmpty()) << ledgerWrites.join(u'\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM GL_accvouch"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM arap_VouchWb"), 0);
    EXPECT_FALSE(tableExists(T1));
    EXPECT_FALSE(tableExists(T2));
    EXPECT_TRUE(locks->mine.empty());
    EXPECT_EQ(locks->log.filter(QStringLiteral("unlock")).size(), 2);
    EXPECT_FALSE(host.lastSave);
    // An empty answer, not the "gone" text: the rows are still there and simply have no voucher.
    for (const char* n : {"C1", "C2"}) EXPECT_EQ(GetProcPzId(s, QStringLiteral("R0"), QLatin1String(n)), QString());
}

// Places a failure at three successive stages of a payables run. Whatever the stage, the user gets
// a single prompt with flags 16, the editor stays shut, and locks and claims are given back.
TEST_F(DriverTest, AnErrorInACheckALockOrAssemblyLeavesNoLockOrClaim)
{
    conn->insertRow("Ap_Note_Sub", {{"cLink", "N1"}, {"cProcStyle", "9A"}, {"cCancelNo", "D1"}});
    processing(Side::AP, QStringLiteral("01"), QStringLiteral("D2"));
    processing(Side::AP, QStringLiteral("01"), QStringLiteral("D3"));
    struct Case {
        const char* name;
        const char* code;
        const char* number;
        // Sets the failure up on the session or on the shared recorders; undo takes back what it
        // did to the database, so that the next case starts with a working schema.
        std::function<void(Session&)> inject;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"the check under the lock", "9A", "D1",
         [&](Session&) {
             // Renames the table just after the lock is granted. The check before the lock still
             // reads it, and only the one under the lock fails.
             locks->afterLock = [&](const QString&) { conn->exec("ALTER TABLE Ap_Note_Sub RENAME TO Ap_Note_Sub_x"); };
         },
         [&] { conn->exec("ALTER TABLE Ap_Note_Sub_x RENAME TO Ap_Note_Sub"); }},
        {"the lock", "01", "D2", [&](Session&) { locks->failOn = QStringLiteral("D2"); }, [] {}},
        {"assembly", "01", "D3",
         [&](Session& s) {
             // Fails the first insert into the work table. By then claims and locks are in place,
             // which makes this the case with the most to clean up.
             s.beforeWrite = [](const QString& sql) {
                 if (sql.startsWith(QLatin1String("INSERT INTO TmpZD1")))
                     throw DbError(sql, QStringLiteral("磁盘已满"), QStringLiteral("53100"));
             };
         },
         [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session per case, as the beforeWrite hook of the assembly case must not stay
        // active for another one.
        Session s = run(Side::AP);
        c.inject(s);
        sink->clear();
        claims->taken.clear();
        MakeProcPZ(s, QLatin1String(c.code), QLatin1String(c.number), QString(), host);
        // The recorders and the schema are restored before the first assertion, because a failing
        // ASSERT leaves the test at once and would skip the repair.
        locks->afterLock = {};
        locks->failOn.clear();
        c.undo();
        // An ASSERT, since the next lines read element 0 and need it to exist.
        ASSERT_EQ(sink->shown().size(), 1u) << prompts().join(u'|').toStdString();
        EXPECT_TRUE(sink->shown()[0].prompt.startsWith(QStringLiteral("制单出现异常，原因为["))) << prompts().join(u'|').toStdString();
        EXPECT_EQ(sink->shown()[0].flags, 16);
        // Shows that the run had got as far as claiming, without which the empty held list below
        // would prove nothing.
        EXPECT_FALSE(claims->taken.isEmpty());
        EXPECT_TRUE(claims->held.empty());
        EXPECT_TRUE(locks->mine.empty());
        EXPECT_TRUE(host.editor.opened.isEmpty());
    }
}

// The editor's host over audited sales invoices.
class HostTest : public DriverTest {
protected:
    // Invoice 1 of one line of 100: the receivable linked to the line, the
    // revenue split over two accounts under document numbers of their own,
    // one with a blank, one of 31 bytes.
    void oddNumbers(const QString& number, qint64 line)
    {
        std::vector<clsFL> e = invoiceEntries(number, {line});
        e[1].mc = e[1].mc_f = money("60");
        e[1].coutid = kBlank;
        // Without a table name the line has no document to be linked to; the copy taken below
        // inherits this, so only the receivable points at the invoice.
        e[1].cTableName.clear();
        clsFL rest = e[1];
        rest.cCode = QStringLiteral("6603");
        rest.mc = rest.mc_f = money("40");
        rest.coutid = kLong;
        e.push_back(rest);
        // The key has to equal the cancel number of the request, "JZ26" followed by the invoice
        // number, or the builder would fall back to the plain pair.
        entriesOf[QStringLiteral("JZ26") + number] = e;
    }

    // The blank matters because a line number separated by a blank may follow a document number,
    // and cutting it off must not cut into the number itself.
    const QString kBlank = QStringLiteral("合同 001");
    const QString kLong = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
};

// One editor session with two waiting vouchers, of which the user saves the first. The save must
// touch only the documents of its own batch, and closing the editor must discard the rest.
TEST_F(HostTest, SavingTheFirstOfTwoVouchersLinksItAndDiscardsTheOther)
{
    const auto [first, lines1] = salesInvoice({100});
    const auto [second, lines2] = salesInvoice({50});
    oddNumbers(first, lines1.front());
    entriesOf[QStringLiteral("JZ26") + second] = invoiceEntries(second, lines2);
    clsZDList list;
    list.Add(request("1", "26", QStringLiteral("JZ26") + first, first));
    list.Add(request("2", "26", QStringLiteral("JZ26") + second, second));
    QString shownFirst;
    // A failing ASSERT inside the script leaves only the script, so the test checks the number of
    // saved vouchers again after the run.
    host.editor.user = [&](ScriptedEditor& e) {
        ASSERT_EQ(e.waiting().size(), 2u);
        // Picks the voucher by its document number and changes its type before saving, as a user
        // would in the editor.
        const DocAnswer a = e.saveWaiting(first, [](GlVoucher& v) { v.csign = QStringLiteral("收"); });
        ASSERT_TRUE(a.ok) << a.reason.toStdString();
    };
    EXPECT_TRUE(MakePZ(run(), list, host));
    ASSERT_EQ(host.saved.size(), 1);
    const QString v = host.saved.front();
    EXPECT_TRUE(host.lastSave);
    // Only batch 1 is reported as saved; batch 2 was waiting in the same editor but never stored.
    EXPECT_EQ(host.batches, QStringList{QStringLiteral("1")});
    // The order of the messages is the order of the write-back: first the work table, then the
    // receivable and payable accounts, last the documents.
    EXPECT_EQ(host.editor.shown, (QStringList{"正在将凭证分录信息回写到临时表中,请稍候...", "正在更新应收应付科目账,请稍候...",
                                              "正在回写单据的科目及辅助项信息,请稍候..."}));

    // The saved voucher's lines carry their whole document numbers.
    const RecordSet ids = conn->query("SELECT coutid FROM GL_accvouch WHERE coutno_id = ? ORDER BY coutid", {v});
    QStringList outIds;
    for (int r = 0; r < ids.recordCount(); ++r) outIds << ids.at(r, 0).toString();
    // The receivable keeps the invoice number, while the two revenue lines keep their own numbers,
    // the one with a blank and the long one, neither cut nor padded.
    QStringList expected{first, kBlank, kLong};
    expected.sort();
    EXPECT_EQ(outIds, expected);
    // Its rows and its invoice carry it; the voucher type is remembered.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ? AND cPZID = ?", {QStringLiteral("JZ26") + first, v}), 1);
    EXPECT_EQ(conn->scalar("SELECT cClue FROM SaleBillVouchs WHERE AutoID = ?", {lines1.front()}).toString(), v);
    // The type chosen in the editor is stored for document type 26.
    EXPECT_EQ(conn->scalar("SELECT cSign FROM Ap_VouchType WHERE cTypeCode = '26'").toString(), QStringLiteral("收"));
    // The other voucher is gone and its invoice still waits.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT coutno_id) FROM GL_accvouch"), 1);
    // The discarded voucher leaves its processing in the waiting state, so it can be picked up by
    // a new run.
    EXPECT_EQ(GetProcPzId(run(), QStringLiteral("26"), QStringLiteral("JZ26") + second), QString());
    EXPECT_TRUE(conn->scalar("SELECT cClue FROM SaleBillVouchs WHERE AutoID = ?", {lines2.front()}).toString().isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM arap_VouchWb"), 0);
    EXPECT_FALSE(tableExists(T1));
    EXPECT_TRUE(locks->mine.empty());
    EXPECT_EQ(brokenLinks(), QString());
}

// The write-back belongs to the transaction of the save. When its update of the invoice lines
// fails, the ledger voucher must vanish with it, or the ledger would hold a voucher that no
// document knows of.
TEST_F(HostTest, AFailedWriteBackStoresNothing)
{
    const auto [number, lines] = salesInvoice({100});
    entriesOf[QStringLiteral("JZ26") + number] = invoiceEntries(number, lines);
    clsZDList list;
    list.Add(request("1", "26", QStringLiteral("JZ26") + number, number));
    Session s = run();
    // Lets everything pass up to the update of the invoice lines, so the failure comes after the
    // voucher has been written and not before.
    s.beforeWrite = [](const QString& sql) {
        if (sql.startsWith(QLatin1String("UPDATE SaleBillVouchs"), Qt::CaseInsensitive))
            throw DbError(sql, QStringLiteral("磁盘已满"), QStringLiteral("53100"));
    };
    // Taken once the invoice is audited and before the run, so any difference afterwards comes
    // from the failed save.
    const QString before = snapshot();
    DocAnswer answer;
    host.editor.user = [&](ScriptedEditor& e) {
        // The answer is kept outside the script because the checks on it follow after the editor
        // has closed. Right after the refused save, no row of the work table may carry a voucher
        // number.
        answer = e.saveWaiting(number);
        // The write-back ran as far as the documents inside the save.
        EXPECT_EQ(count("SELECT COUNT(*) FROM TmpZD1 WHERE ino_id IS NOT NULL"), 0);
    };
    // Still true, as the editor did open; the failure shows only in the answer to the save and in
    // the host's own state.
    EXPECT_TRUE(MakePZ(s, list, host));
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.reason, GlVoucherStore::kWriteBackFailed);
    EXPECT_FALSE(host.lastSave);
    EXPECT_TRUE(host.saved.isEmpty());
    // The user is shown the database's own message, while the answer to the store carries the
    // fixed write-back reason.
    EXPECT_EQ(host.editor.shown.last(), QStringLiteral("磁盘已满"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM GL_accvouch"), 0);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(host.batches.isEmpty());
    // The voucher type is remembered only together with a successful save.
    EXPECT_TRUE(conn->scalar("SELECT cSign FROM Ap_VouchType WHERE cTypeCode = '26'").toString().isEmpty());
    EXPECT_EQ(GetProcPzId(run(), QStringLiteral("26"), QStringLiteral("JZ26") + number), QString());
    EXPECT_FALSE(conn->inTransaction());
}

// Links every kind of record to one voucher, saves its reversing copy through the host, and
// expects the links gone. Both vouchers stay in the ledger but no longer name the subsystem they
// came from.
TEST_F(HostTest, AReversalClearsEveryLinkAndDetachesBothVouchers)
{
    for (const Side side : {Side::AR, Side::AP}) {
        SCOPED_TRACE(sideText(side).toStdString());
        const QString v = QStringLiteral("PZ-%1").arg(sideText(side));
        const QString sys = sideText(side);
        // Everything a voucher links, linked to v.
        const auto [number, lines] = side == Side::AR ? salesInvoice({100}) : purchaseInvoice({100});
        // Sales and purchase lines live in different tables but share the columns cClue and
        // dSignDate, so one statement text serves both sides.
        const QString invoiceLines = side == Side::AR ? QStringLiteral("SaleBillVouchs") : QStringLiteral("PurBillVouchs");
        conn->exec(QStringLiteral("UPDATE %1 SET cClue = ?, dSignDate = '2025-06-30'").arg(invoiceLines), {v});
        if (side == Side::AP) conn->insertRow("OM_PurBillVouchs", {{"PBVID", 99}, {"cClue", v}, {"dSignDate", "2025-06-30"}});
        else conn->insertRow("Ar_BadPara", {{"ID", 1}, {"cPZID", v}});
        otherDoc(side, side == Side::AR ? QStringLiteral("R0") : QStringLiteral("P0"),
                 side == Side::AR ? QStringLiteral("C001") : QStringLiteral("V001"), "30", side == Side::AR);
        conn->exec("UPDATE Ap_Vouch SET cPZID = ?", {v});
        conn->exec("UPDATE Ap_CloseBill SET cPZID = ?", {v});
        // This row carries an account as well as the voucher id. Unlike the account in Ap_Detail,
        // it has to be cleared along with the link.
        conn->insertRow("Ap_Note_Sub", {{"cLink", "N-" + sys}, {"cPZID", v}, {"cCode", "1121"}});
        conn->insertRow("CM_Balance", {{"cBalanceID", "B-" + sys}, {"cFlag", sys}, {"dtProduceDate", "2025-06-01"}, {"cPZID", v}});
        conn->exec("UPDATE Ap_Detail SET cPZID = ?, cGLSign = '记', iGLno_id = 1, cCode = '1122' WHERE cFlag = ?", {v, sys});
        // A row with iFlag 3 is expected to be deleted by the reversal, whereas the side's other
        // rows are kept and merely lose their voucher.
        conn->insertRow("Ap_Detail", {{"cFlag", sys}, {"iFlag", 3}, {"cPZID", v}, {"cCode", "1122"}});
        // The reversed voucher as stored, and its reversing copy waiting.
        CreateVoucherInterfaceTable(*conn);
        // The first pass stores the voucher with 100 in the ledger, the second puts a copy with
        // -100 among the waiting ones under the id "HC-" plus the side.
        for (const bool stored : {true, false}) {
            const QString id = stored ? v : QStringLiteral("HC-") + sys;
            // The columns take the amount as the units of Money, not as a decimal text.
            const qint64 amount = money(stored ? "100" : "-100").units();
            for (int line = 1; line <= 2; ++line) {
                ColumnValues row{{"coutno_id", id},     {"coutsysname", sys},  {"coutsign", sys},
                                 {"csign", "记"},        {"inid", line},        {"ioutperiod", 6},
                                 {"doutbilldate", "2025-06-30"},               {"ccode", line == 1 ? "1122" : "6001"},
                                 {"md", line == 1 ? amount : 0},               {"mc", line == 1 ? 0 : amount},
                                 {"cdigest", "冲销"},    {"bvouchedit", 1},     {"bvalueedit", 1}};
                // Only the stored voucher has a number, a period and a booking date; the waiting
                // copy gets none from the test.
                if (stored) {
                    row.emplace_back("ino_id", 1);
                    row.emplace_back("iPeriod", 6);
                    row.emplace_back("dbill_date", "2025-06-30");
                }
                conn->insertRow(stored ? QStringLiteral("GL_accvouch") : QStringLiteral("arap_VouchWb"), row);
            }
        }

        // Uses the host directly, without the driver, because a reversal starts from a voucher and
        // not from a list of requests. The flag and the id of the reversed voucher must be set
        // before loading.
        VoucherEditorHost h(run(side));
        h.bHC = true;
        h.cPZID = v;
        ScriptedEditor editor;
        DocAnswer a;
        editor.user = [&](ScriptedEditor& e) {
            ASSERT_EQ(e.waiting().size(), 1u);
            a = e.saveWaiting(QString());
        };
        EXPECT_TRUE(h.LoadZZPz(editor));
        ASSERT_TRUE(a.ok) << a.reason.toStdString();
        EXPECT_TRUE(h.bSave);
        // The test passed only the id of the reversed voucher, so the host found the id of the
        // copy by itself among the waiting rows.
        EXPECT_EQ(h.coutno_id, QStringLiteral("HC-") + sys);
        EXPECT_EQ(editor.opened, QStringList{sys + QLatin1Char(' ') + sys + QStringLiteral("0508 0 0 ")});

        // Voucher id and signing date must go together; a line keeping either of them is counted.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE cClue IS NOT NULL OR dSignDate IS NOT NULL").arg(invoiceLines)), 0);
        if (side == Side::AP) EXPECT_EQ(count("SELECT COUNT(*) FROM OM_PurBillVouchs WHERE cClue IS NOT NULL"), 0);
        else EXPECT_EQ(count("SELECT COUNT(*) FROM Ar_BadPara WHERE cPZID IS NOT NULL"), 0);
        for (const char* table : {"Ap_Vouch", "Ap_CloseBill", "Ap_Note_Sub", "CM_Balance", "Ap_Detail"})
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE cPZID = ?").arg(QLatin1String(table)), {v}), 0) << table;
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Note_Sub WHERE cCode IS NOT NULL"), 0);
        // Counts over both sides, so the deletion must be complete in each pass.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE iFlag = 3"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cGLSign IS NOT NULL OR iGLno_id IS NOT NULL"), 0);
        // The account a row was posted to stays.
        EXPECT_GT(count("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = ? AND cCode = '1122'", {sys}), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM GL_accvouch WHERE coutsysname IS NOT NULL"), 0);
        // Two ids are left, the original and its reversal, which proves that detaching did not
        // delete either of them.
        EXPECT_EQ(count("SELECT COUNT(DISTINCT coutno_id) FROM GL_accvouch"), 2);
        EXPECT_EQ(brokenLinks(), QString());
        // The counts above look at the whole ledger table, so the vouchers of the first side would
        // spoil those of the second.
        conn->exec("DELETE FROM GL_accvouch");
        conn->exec("DELETE FROM Ar_BadPara");
    }
}

// A missing voucher ends the loading before the editor opens. The unrelated waiting row W1 must
// survive, so this early exit may not run the cleanup that follows a closed editor.
TEST_F(HostTest, ModifyingAVoucherThatIsGoneOpensNothing)
{
    CreateVoucherInterfaceTable(*conn);
    conn->insertRow("arap_VouchWb", {{"coutno_id", "W1"}, {"ccode", "1122"}});
    VoucherEditorHost h(run());
    h.bModify = true;
    h.cPZID = QStringLiteral("nope");
    ScriptedEditor editor;
    EXPECT_FALSE(h.LoadZZPz(editor));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("凭证未发现！ (16)")});
    EXPECT_TRUE(editor.opened.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM arap_VouchWb"), 1) << "nothing cleaned up";
}

// The stored document numbers of a voucher carry a line number while it is being edited, and
// closing the editor has to remove it even when nothing was saved.
TEST_F(HostTest, ModifyCutsTheLineNumbersWhenTheEditorClosesUnsaved)
{
    // Three shapes of document number: "0000000001 1" becomes "0000000001", "合同 001 2" loses only
    // its last part and becomes "合同 001", and "NO-3" has no blank and stays as it is.
    for (int line = 1; line <= 3; ++line)
        conn->insertRow("GL_accvouch",
                        {{"coutno_id", "PZ5"}, {"coutsysname", "AR"}, {"coutsign", "AR"}, {"csign", "记"}, {"inid", line},
                         {"ino_id", 5}, {"iperiod", 6}, {"ccode", "1122"},
                         {"coutid", line == 1 ? QStringLiteral("0000000001 1") : line == 2 ? QStringLiteral("合同 001 2") : QStringLiteral("NO-3")}});
    VoucherEditorHost h(run());
    h.bModify = true;
    h.cPZID = QStringLiteral("PZ5");
    ScriptedEditor editor;
    EXPECT_TRUE(h.LoadZZPz(editor));
    // A stored voucher is opened under another function than a new one and with its own id at the
    // end.
    EXPECT_EQ(editor.opened, QStringList{QStringLiteral("AR AR31101 2 6 PZ5")});
    // LoadZZPz answered true above, so here too the success of a save has to be read from bSave.
    EXPECT_FALSE(h.bSave);
    const RecordSet r = conn->query("SELECT coutid FROM GL_accvouch ORDER BY inid");
    ASSERT_EQ(r.recordCount(), 3);
    EXPECT_EQ(r.at(0, 0).toString(), QStringLiteral("0000000001"));
    EXPECT_EQ(r.at(1, 0).toString(), QStringLiteral("合同 001"));
    EXPECT_EQ(r.at(2, 0).toString(), QStringLiteral("NO-3"));
}

}  // namespace

// Audited invoices made into vouchers with the entries their builders make,
// through the driver and the editor's host.
class InvoiceVoucherTest : public HostTest {
protected:
    // Sets up the accounts from which the real builders derive their entries. The expected lines
    // of the tests below follow from these settings, so a change here shifts them.
    InvoiceVoucherTest()
    {
        host.builder = {};  // the run's own builder
        // An empty control text is stored as NULL; of these accounts only 112201 is controlled by
        // receivables and kept by customer.
        for (const auto& [code, name, side, customers] :
             std::initializer_list<std::tuple<const char*, const char*, const char*, int>>{
                 {"222101", "销项税额", "", 0}, {"222102", "进项税额", "", 0}, {"1402", "在途物资", "", 0},
                 {"112201", "应收美元", "AR", 1}})
            conn->insertRow("code", {{"ccode", code}, {"ccode_name", name}, {"bend", 1}, {"bcus", customers},
                                     {"cother", *side ? SqlValue(QString::fromUtf8(side)) : SqlValue(kNull)}});
        // Each row holds the receivables account and the payables account of one purpose: 11 and
        // 21 for the goods, 12 and 22 for the tax, 31 for the partner's balance.
        for (const auto& [row, ar, ap] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"11", "6001", ""}, {"12", "222101", ""}, {"21", "", "1402"}, {"22", "", "222102"}, {"31", "1122", "2202"}})
            basicAccount(row, ar, ap);
        // Gives US dollars a receivable account of their own, which is why the dollar invoice is
        // expected on 112201 and not on 1122.
        conn->exec("UPDATE Ap_InputCode SET cArCode = '112201', cArCodeName = '美元' WHERE cNum = '32'");
        conn->insertRow("Inventory", {{"cInvCode", "I001"}, {"cInvName", "电机"}, {"bsale", 1}});
    }

    // An audited sales invoice in US dollars at 7: a line with tax, one without.
    QString dollarSale()
    {
        // Counts the invoices already there, so repeated calls in one test give XU1, XU2 and so
        // on.
        const QString no = QStringLiteral("XU%1").arg(count("SELECT COUNT(*) FROM SaleBillVouch") + 1);
        conn->insertRow("SaleBillVouch", {{"cSBVCode", no}, {"cVouchType", "26"}, {"dDate", day(6, 10)}, {"cCusCode", "C001"},
                                          {"cDepCode", "01"}, {"cexch_name", "美元"}, {"iExchRate", 7.0}, {"cMemo", "出口电机"},
                                          {"bReturnFlag", false}, {"cChecker", "复核人"}, {"cMaker", "开票人"}});
        const qint64 id = conn->scalar("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = ?", {no}).toLongLong();
        // Local amounts are the foreign ones times 7: 100 and 50 become 700 and 350, the tax of 17
        // becomes 119. The totals are 1050 plus 119, or 1169 local, against 167 in dollars.
        for (const auto& [qty, nat, cur, natTax, tax] : std::initializer_list<std::tuple<double, int, int, int, int>>{
                 {2, 700, 100, 119, 17}, {1, 350, 50, 0, 0}})
            conn->insertRow("SaleBillVouchs",
                            {{"SBVID", id}, {"cInvCode", "I001"}, {"iQuantity", qty}, {"iTaxUnitPrice", double(cur + tax) / qty},
                             {"iNatMoney", Money::fromWhole(nat)}, {"iMoney", Money::fromWhole(cur)},
                             {"iNatTax", Money::fromWhole(natTax)}, {"iTax", Money::fromWhole(tax)},
                             {"iNatSum", Money::fromWhole(nat + natTax)}, {"iSum", Money::fromWhole(cur + tax)}});
        audit(QStringLiteral("26"), Side::AR, id, no);
        return no;
    }

    // An audited purchase invoice of three taxed lines in the local currency.
    QString taxedPurchase()
    {
        const QString no = QStringLiteral("CT%1").arg(count("SELECT COUNT(*) FROM PurBillVouch") + 1);
        conn->insertRow("PurBillVouch", {{"cPBVCode", no}, {"cPBVBillType", "01"}, {"dPBVDate", day(6, 8)}, {"cUnitCode", "V001"},
                                         {"cVenCode", "V001"}, {"cDepCode", "01"}, {"cExch_Name", "人民币"}, {"cExchRate", 1.0},
                                         {"cPBVMemo", "采购钢材"}, {"bNegative", false}, {"cPBVMaker", "采购员"},
                                         {"iNetLock", 0}, {"bFirst", 0}});
        const qint64 id = conn->scalar("SELECT PBVID FROM PurBillVouch WHERE cPBVCode = ?", {no}).toLongLong();
        // The tax is a tenth of the net amount: 10, 20 and 30 on 100, 200 and 300. That gives 600
        // net, 60 tax and 660 in all.
        for (int net : {100, 200, 300})
            conn->insertRow("PurBillVouchs", {{"PBVID", id}, {"cInvCode", "I001"}, {"iPBVQuantity", 1.0},
                                              {"iMoney", Money::fromWhole(net)}, {"iOriMoney", Money::fromWhole(net)},
                                              {"iTaxPrice", Money::fromWhole(net / 10)}, {"iOriTaxPrice", Money::fromWhole(net / 10)},
                                              {"iSum", Money::fromWhole(net + net / 10)}, {"iOriSum", Money::fromWhole(net + net / 10)}});
        audit(QStringLiteral("01"), Side::AP, id, no);
        return no;
    }

    // Audits through the same document operations as the program. A refusal throws before the
    // commit, so a test cannot go on with an invoice that was not audited.
    void audit(const QString& type, Side side, qint64 id, const QString& no)
    {
        const auto ops = documentOps(type, session(side));
        QString text;
        Transaction t(*conn);
        const DocAnswer a = ops->audit(DocRef{QString::number(id), no, QString(), QString()}, text);
        if (!a.ok) throw std::runtime_error((a.reason + QLatin1Char(' ') + text).toStdString());
        t.commit();
    }

    // The saved voucher's lines: account D/C local/foreign, in line order.
    QStringList voucherLines(const QString& v) const
    {
        const RecordSet r = conn->query("SELECT ccode, md, mc, md_f, mc_f FROM GL_accvouch WHERE coutno_id = ? ORDER BY inid", {v});
        QStringList out;
        for (int i = 0; i < r.recordCount(); ++i) {
            // The side is read from the local debit amount: anything but zero is a debit, also a
            // negative amount, so a red line shows as "D-40.00" and does not change to the credit
            // side.
            const bool debit = !r.at(i, 1).toMoney().isZero();
            out << QStringLiteral("%1 %2%3/%4")
                       .arg(r.at(i, 0).toString(), debit ? QStringLiteral("D") : QStringLiteral("C"),
                            r.at(i, debit ? 1 : 2).toMoney().toString(2), r.at(i, debit ? 3 : 4).toMoney().toString(2));
        }
        return out;
    }

    // The lines in account order, as one text.
    static std::string sorted(QStringList lines)
    {
        // Works on a copy, so the caller's list keeps its order.
        lines.sort();
        return lines.join(u',').toStdString();
    }

    // Makes the voucher of an audited document at once and saves it in the
    // editor; the saved voucher's id, empty when none was saved.
    QString makeAndSave(Side side, const QString& type, const QString& cancelNo, const QString& number)
    {
        // Clears what an earlier voucher of the same test left, as the result is read from
        // host.saved.
        host.saved.clear();
        sink->clear();
        saveTheVoucher(number);
        // False is the expected answer even when the voucher is saved, hence the id is taken from
        // the host.
        EXPECT_FALSE(MakeProcPZ(run(side), type, cancelNo, number, host));
        EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
        return host.saved.size() == 1 ? host.saved.front() : QString();
    }

    // Saves the one waiting voucher, checking first that it balances.
    void saveTheVoucher(const QString& number)
    {
        // Captures the number by value because the script runs long after this method has
        // returned.
        host.editor.user = [this, number](ScriptedEditor& e) {
            ASSERT_EQ(e.waiting().size(), 1u);
            // The check reads the waiting vouchers before the save, so an unbalanced builder
            // result is reported as such and not as a refused save.
            EXPECT_EQ(unbalancedWaitingVouchers(*conn), QString());
            const DocAnswer a = e.saveWaiting(number);
            ASSERT_TRUE(a.ok) << a.reason.toStdString();
        };
    }
};

// Takes one invoice per side from audit to saved voucher with the real builders. Lines on the same
// account are merged: the three purchase lines of 100, 200 and 300 must give a single debit of
// 600.
TEST_F(InvoiceVoucherTest, AnAuditedInvoiceBecomesOneVoucherOnTheSettingsAccounts)
{
    struct Case {
        Side side;
        QString type;
        QString number;
        QStringList lines;
        QString lineTable, accountColumn, account;
    };
    const QString sale = dollarSale();
    const QString purchase = taxedPurchase();
    const Case cases[] = {
        {Side::AR, QStringLiteral("26"), sale,
         {"112201 D1169.00/167.00", "6001 C1050.00/150.00", "222101 C119.00/17.00"},
         QStringLiteral("SaleBillVouchs"), QStringLiteral("cIncomeSub"), QStringLiteral("112201")},
        {Side::AP, QStringLiteral("01"), purchase,
         {"1402 D600.00/0.00", "222102 D60.00/0.00", "2202 C660.00/0.00"},
         QStringLiteral("PurBillVouchs"), QStringLiteral("cDebitHead"), QStringLiteral("2202")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        // The number of the posting made by the audit, for example "JZ26XU1" for sales invoice
        // XU1.
        const QString cancelNo = QStringLiteral("JZ") + c.type + c.number;
        const QString v = makeAndSave(c.side, c.type, cancelNo, c.number);
        ASSERT_FALSE(v.isEmpty());
        // The merged lines in any order.
        EXPECT_EQ(sorted(voucherLines(v)), sorted(c.lines));
        // Own rows and lines carry the voucher; the controlled account is
        // written back to the lines.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ? AND (cPZID IS NULL OR cPZID <> ?)", {cancelNo, v}), 0);
        // Makes sure that there are rows at all, since the zero count before it would also hold
        // for an empty set.
        EXPECT_GT(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ?", {cancelNo}), 0);
        // Covers the whole line table, which works because the test has one invoice per table.
        // COALESCE turns NULL into a mismatch, so a line that was not written back is counted too.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COALESCE(cClue, '') <> ? OR COALESCE(%2, '') <> ?")
                            .arg(c.lineTable, c.accountColumn),
                        {v, c.account}),
                  0);
        EXPECT_EQ(brokenLinks(), QString());
        EXPECT_TRUE(locks->mine.empty());

        // A second try is refused.
        sink->clear();
        host.editor.opened.clear();
        // The script that saves is still in place, so only the refusal keeps a second voucher from
        // being made.
        EXPECT_FALSE(MakeProcPZ(run(c.side), c.type, cancelNo, c.number, host));
        EXPECT_EQ(prompts(), QStringList{QStringLiteral("凭证已生成,不能重复制单。 (64)")});
        EXPECT_TRUE(host.editor.opened.isEmpty());
    }
}

// The builder needs the inventory to make its entries. When that read fails, the run has to end
// like any other error: one prompt, no editor and an unchanged database.
TEST_F(InvoiceVoucherTest, AFailingReadOfTheBuilderReachesNoEditor)
{
    const QString number = dollarSale();
    conn->exec("ALTER TABLE Inventory RENAME TO Inventory_x");
    const QString before = snapshot();
    EXPECT_FALSE(MakeProcPZ(run(), QStringLiteral("26"), QStringLiteral("JZ26") + number, number, host));
    // Restored before the assertions, so that a failing one does not leave the schema changed.
    conn->exec("ALTER TABLE Inventory_x RENAME TO Inventory");
    ASSERT_EQ(sink->shown().size(), 1u) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(sink->shown()[0].prompt.startsWith(QStringLiteral("制单出现异常，原因为["))) << prompts().join(u'|').toStdString();
    EXPECT_EQ(sink->shown()[0].flags, 16);
    EXPECT_TRUE(host.editor.opened.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM arap_VouchWb"), 0);
    EXPECT_TRUE(locks->mine.empty());
    EXPECT_TRUE(claims->held.empty());
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(conn->inTransaction());
}

// The summary items chosen for invoices and the receivable's code remarks
// reach the saved voucher.
TEST_F(InvoiceVoucherTest, ChosenSummaryAndCodeRemarksReachTheSavedVoucher)
{
    // Deselects all items first, so that the summary consists of the three chosen below and
    // nothing from the default settings.
    conn->exec("UPDATE Ap_DigSet SET bSelect = 0, Id = 99 WHERE cFlag = 'AR' AND iZdType = 0");
    int position = 0;
    for (const char* id : {"coutbillsign", "coutid", "cCusName"})
        conn->exec("UPDATE Ap_DigSet SET bSelect = 1, Id = ? WHERE cFlag = 'AR' AND iZdType = 0 AND cId = ?",
                   {++position, QString::fromLatin1(id)});
    // Ties the first code remark to the customer and the second to the department.
    conn->exec("UPDATE AutoSetFieldInf SET isDefined = 0, carchivename = 'customer' WHERE cfieldename = 'cCodeRemark01'");
    conn->exec("UPDATE AutoSetFieldInf SET isDefined = 0, carchivename = 'department' WHERE cfieldename = 'cCodeRemark02'");
    // Asks for both remarks on the receivable account alone, so the revenue and tax lines must end
    // up without any.
    conn->insertRow("gl_coderemarkitem", {{"ccode", "112201"}, {"remarkitem", "cCodeRemark01"}});
    conn->insertRow("gl_coderemarkitem", {{"ccode", "112201"}, {"remarkitem", "cCodeRemark02"}});

    const QString number = dollarSale();
    saveTheVoucher(number);
    EXPECT_FALSE(MakeProcPZ(run(), QStringLiteral("26"), QStringLiteral("JZ26") + number, number, host));
    ASSERT_EQ(host.saved.size(), 1);
    const QString v = host.saved.front();
    // The LEFT JOIN keeps lines that have no remark row, which is the expected state of two of the
    // three. A remark belongs to a line by period, voucher type, voucher number and line number.
    const RecordSet lines = conn->query(
        "SELECT a.ccode, a.cdigest, r.cCodeRemark01, r.cCodeRemark02 FROM GL_accvouch a "
        "LEFT JOIN GL_CodeRemark r ON r.iPeriod = a.iPeriod AND r.cSign = a.csign AND r.ino_id = a.ino_id AND r.inid = a.inid "
        "WHERE a.coutno_id = ? ORDER BY a.inid",
        {v});
    ASSERT_EQ(lines.recordCount(), 3);
    for (int i = 0; i < lines.recordCount(); ++i) {
        SCOPED_TRACE(lines.at(i, 0).toString().toStdString());
        // All lines share one summary: bill type, number and customer name, joined by underscores
        // in the chosen order.
        EXPECT_EQ(lines.at(i, 1).toString(), QStringLiteral("专用发票_%1_华东机电").arg(number));
        const bool receivable = lines.at(i, 0).toString() == QLatin1String("112201");
        EXPECT_EQ(lines.at(i, 2).toString(), receivable ? QStringLiteral("C001") : QString());
        EXPECT_EQ(lines.at(i, 3).toString(), receivable ? QStringLiteral("01") : QString());
    }
}

// Audited other documents, receipts and payments and contract settlements
// made into vouchers by their own builders, through the driver and the
// editor's host, and what the save writes back to them.
class SettlementVoucherTest : public InvoiceVoucherTest {
protected:
    // Adds the accounts for advances, charges, contracts and bank. Here partner is the name of a
    // column, bcus or bsup, so it decides whether an account is kept by customer or by supplier.
    SettlementVoucherTest()
    {
        for (const auto& [code, name, side, partner] : std::initializer_list<std::tuple<const char*, const char*, const char*, const char*>>{
                 {"2203", "预收账款", "AR", "bcus"}, {"112301", "预付账款", "AP", "bsup"}})
            conn->insertRow("code", {{"ccode", code}, {"ccode_name", name}, {"bend", 1}, {"cother", side}, {partner, 1}});
        conn->exec("UPDATE code SET bsup = 1 WHERE ccode = '2202'");
        basicAccount("41", "2203", "112301");
        basicAccount("50", "6603", "6603");
        basicAccount("51", "6001", "1402");
        // Receipts and payments in the local currency take their bank account from this settlement
        // style, giving the lines on 1002.
        conn->insertRow("Ap_SStyleCode", {{"cSettleStyle", "2"}, {"cExch_Name", "人民币"}, {"cCode", "1002"}, {"cFlag", "AR"}});
    }

    // An audited other document of the side's first partner, one line per
    // (account, amount) on the side opposite to its head; its number.
    QString document(Side side, const QString& type, const std::vector<std::pair<const char*, const char*>>& lines,
                     const QString& currency = QString(), int rate = 1)
    {
        // The head amount is the sum of the lines in the document's currency, while each line also
        // gets its local amount. At rate 7, lines of 80 and 20 give a head of 100 and local
        // amounts of 560 and 140.
        Money total;
        QDomDocument body;
        for (const auto& [account, amount] : lines) {
            AddGeneratedLine(body, {{"cCode", account}, {"cDigest", "运费"}, {"iAmount", money(amount).multipliedBy(rate).toString(2)},
                                    {"iAmount_f", amount}});
            total += money(amount);
        }
        // Held in a variable of its own because the call below takes a plain pointer into it.
        const QByteArray head = total.toString(2).toLatin1();
        return otherDoc(side, type, side == Side::AP ? QStringLiteral("V001") : QStringLiteral("C001"), head.constData(),
                        side == Side::AR, day(6, 10), currency, rate, body);
    }

    // An audited contract settlement of the side's first partner, one line
    // per amount, none with an account of its own; its number.
    QString settlement(Side side, const std::vector<const char*>& amounts)
    {
        SettlementSpec spec;
        spec.side = side;
        // The number depends on the side alone, so a test can create one settlement per side.
        spec.number = QStringLiteral("HJ-") + sideText(side);
        spec.date = day(6, 12);
        spec.partner = side == Side::AP ? QStringLiteral("V001") : QStringLiteral("C001");
        spec.department = QStringLiteral("01");
        spec.maker = QStringLiteral("合同管理员");
        for (const char* a : amounts) spec.lines << SettlementLine{money(a), Money(), QStringLiteral("I001"), QString(), 1, {}};
        // Creating and auditing share one transaction; if the audit refuses, the exception leaves
        // before the commit and the settlement is not kept.
        Transaction t(*conn);
        AddContractSettlement(*conn, spec);
        QString reply;
        const DocAnswer a = ContractBalanceBO(session(side)).audit({spec.number, false, std::nullopt}, reply);
        if (!a.ok) throw std::runtime_error(("contract: " + a.reason + " " + reply).toStdString());
        t.commit();
        return spec.number;
    }

    // The rows of a statement as text: cells by "|", rows by ";", the
    // voucher id as "V".
    QString rowsText(const QString& sql, const SqlParams& params, const QString& voucher) const
    {
        const RecordSet r = conn->query(sql, params);
        QStringList rows;
        for (int i = 0; i < r.recordCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < r.fieldCount(); ++c) {
                const QString cell = r.at(i, c).toString();
                // The voucher id is known only after the save, so it is replaced by "V" and the
                // expected texts can be constants. The comparison is for the whole cell.
                cells << (!voucher.isEmpty() && cell == voucher ? QStringLiteral("V") : cell);
            }
            rows << cells.join(u'|');
        }
        return rows.join(u';');
    }
};

// Runs six kinds of document through their own builders and compares two things: the voucher in
// the ledger and what the save left in the document's own tables.
TEST_F(SettlementVoucherTest, EachAuditedDocumentBecomesOneVoucherAndCarriesItsLinks)
{
    struct Case {
        const char* name;
        Side side;
        QString type;
        QString number;
        QStringList lines;  // the saved voucher's lines, in any order
        QString written;    // what the write-back left in the document, by its key
        // A receipt or payment is found by its numeric id, the other documents by their number,
        // hence a value that can hold either.
        SqlValue key;
        QString expected;
    };
    // The lines are pairs of type and amount. 10, 100 and 50 add up to the 160 debited to the
    // bank; type 0 is credited to the receivable 1122, type 1 to the advance account 2203 and type
    // 2 to 6603.
    const GeneratedBill receipt = closeBill(Side::AR, QStringLiteral("48"), QStringLiteral("C001"), {{2, "10"}, {0, "100"}, {1, "50"}}, day(6, 11));
    // A payment on the receivables side keeps the accounts of a receipt and turns the sign, so
    // both lines show -40 instead of changing sides.
    const GeneratedBill payment = closeBill(Side::AR, QStringLiteral("49"), QStringLiteral("C001"), {{0, "40"}}, day(6, 11));
    // Sorted by line id, so the expected text follows the order in which the lines were created:
    // type 2, then 0, then 1. The line of type 2 is expected to stay without an account.
    const QString bill = QStringLiteral("SELECT h.cPZID, h.cCode, l.iType, l.cKm FROM Ap_CloseBill h JOIN Ap_CloseBills l "
                                        "ON l.iID = h.iID WHERE h.iID = ? ORDER BY l.ID");
    const QString documentOf = QStringLiteral("SELECT cPZID, cCode FROM Ap_Vouch WHERE cFlag = '%1' AND cVouchID = ?");
    const QString balance = QStringLiteral("SELECT h.cPZID, l.cKmCode FROM CM_Balance h JOIN CM_Balances l "
                                           "ON l.cBalanceID = h.cBalanceID WHERE h.cBalanceID = ? ORDER BY l.balancesguid");
    const QString receivable = document(Side::AR, QStringLiteral("R0"), {{"6001", "80"}, {"6603", "20"}}, QStringLiteral("美元"), 7);
    const QString payable = document(Side::AP, QStringLiteral("P0"), {{"1402", "300"}});
    // Both amounts go to the same accounts, so the voucher shows 800 once, while the write-back
    // must reach each of the two lines.
    const QString contractAr = settlement(Side::AR, {"500", "300"});
    const QString contractAp = settlement(Side::AP, {"200", "100"});
    const Case cases[] = {
        {"other receivable in US dollars", Side::AR, "R0", receivable,
         {"112201 D700.00/100.00", "6001 C560.00/80.00", "6603 C140.00/20.00"}, documentOf.arg("AR"), receivable, "V|112201"},
        {"other payable", Side::AP, "P0", payable, {"2202 C300.00/0.00", "1402 D300.00/0.00"}, documentOf.arg("AP"), payable,
         "V|2202"},
        {"receipt of every line type", Side::AR, "48", receipt.cVouchID,
         {"1002 D160.00/0.00", "6603 C10.00/0.00", "1122 C100.00/0.00", "2203 C50.00/0.00"}, bill, receipt.iID,
         "V|1002|2|;V|1002|0|1122;V|1002|1|2203"},
        {"payment on receivables", Side::AR, "49", payment.cVouchID, {"1002 D-40.00/0.00", "1122 C-40.00/0.00"}, bill,
         payment.iID, "V|1002|0|1122"},
        {"contract settlement on receivables", Side::AR, "60", contractAr, {"6001 C800.00/0.00", "1122 D800.00/0.00"}, balance,
         contractAr, "V|1122;V|1122"},
        {"contract settlement on payables", Side::AP, "60", contractAp, {"1402 D300.00/0.00", "2202 C300.00/0.00"}, balance,
         contractAp, "V|2202;V|2202"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString cancelNo = QStringLiteral("JZ") + c.type + c.number;
        const QString v = makeAndSave(c.side, c.type, cancelNo, c.number);
        ASSERT_FALSE(v.isEmpty());
        EXPECT_EQ(sorted(voucherLines(v)), sorted(c.lines));
        // Compares after the save, when head and lines must both carry the result: the voucher id
        // in the head, the account in the lines or, for other documents, in the head too.
        EXPECT_EQ(rowsText(c.written, {c.key}, v).toStdString(), c.expected.toStdString());
        // Every row of the posting carries the voucher; its own rows the
        // line of their account.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ? AND (cPZID IS NULL OR cPZID <> ?)", {cancelNo, v}), 0);
        // Counts own rows without a matching ledger line. Both the line number and the account
        // have to agree, so a row pointing at the wrong line of the right voucher is found as
        // well.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail d WHERE d.cCancelNo = ? AND d.iFlag = 0 AND NOT EXISTS "
                        "(SELECT 1 FROM GL_accvouch g WHERE g.coutno_id = ? AND g.inid = d.ino_id AND g.ccode = d.cCode)",
                        {cancelNo, v}),
                  0);
        // Own rows must exist, or the count of mismatches above would be zero without having
        // tested anything.
        EXPECT_GT(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ? AND iFlag = 0", {cancelNo}), 0);
        EXPECT_EQ(brokenLinks().toStdString(), std::string());
        EXPECT_TRUE(locks->mine.empty());
        EXPECT_TRUE(claims->held.empty());
    }
}
