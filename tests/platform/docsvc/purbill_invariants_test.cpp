// The purchase invoice service's invariants over every sequence, a failure
// at each of its writes, and the writes of an opening save or delete.
#include "PurBillFixture.h"
#include "platform/db/Error.h"
#include "support/LedgerInvariants.h"

#include <functional>

namespace arap::test::purbilltest {
namespace {

// These tests drive the purchase invoice service against a real database and judge it by what is
// stored afterwards, not by its answers alone. The first test runs sequences of save, modify,
// audit, cancel and delete, handing one invoice key from step to step and checking the books after
// each step. The second repeats such operations with a database error thrown at one write after
// another. The third calls the service's combined opening save and delete. An opening invoice is
// signed in the same transaction as its save, so its audit must be cancelled before it can be
// modified or deleted.
TEST_F(PurBillTest, InvariantsHoldAfterEverySequence)
{
    using Step = std::function<void(PurBillTest&, PurBillBO&, QString& key, const InvoiceIn&)>;
    // Fills the key that the later steps of the sequence work on, so a sequence has to start with
    // this step or with openSave.
    const Step save = [](PurBillTest& t, PurBillBO& bo, QString& k, const InvoiceIn& in) { k = t.create(bo, in); };
    // Loads the stored card, sets the first line's cost to 150 and saves it as a modify. The key
    // the save hands back goes to a local, so the sequence keeps its own.
    const Step modify = [](PurBillTest& t, PurBillBO& bo, QString& k, const InvoiceIn&) {
        Card c = t.load(bo, k);
        QList<RowValues> rows = rowsetValues(c.body);
        rows[0].set(QStringLiteral("iOriCost"), QStringLiteral("150"));
        c.body = makeRowset(purbill::bodyFields(), rows);
        QString out;
        // A failed ASSERT leaves only this lambda. The loop that runs the steps goes on and still
        // checks the invariants after the failed step.
        ASSERT_EQ(t.save(bo, c, true, out), QString());
    };
    // Audit and cancel share one call: false signs the invoice, true takes the signature back.
    const Step audit = [](PurBillTest& t, PurBillBO& bo, QString& k, const InvoiceIn&) {
        QString text;
        ASSERT_TRUE(t.sign(bo, k, false, text)) << text;
    };
    const Step cancel = [](PurBillTest& t, PurBillBO& bo, QString& k, const InvoiceIn&) {
        QString text;
        ASSERT_TRUE(t.sign(bo, k, true, text)) << text;
    };
    const Step remove = [](PurBillTest& t, PurBillBO& bo, QString& k, const InvoiceIn&) { ASSERT_EQ(t.remove(bo, k), QString()); };
    // The opening card's work: each in one transaction, the invoice signed
    // again before it commits.
    const Step openSave = [](PurBillTest& t, PurBillBO& bo, QString& k, const InvoiceIn& in) {
        // The transaction is opened on the service's own connection, so that the save and the
        // signing belong to it. An ASSERT that fails below returns before the commit and leaves
        // both uncommitted.
        Transaction tx(*bo.session().db);
        // Puts the service on the opening invoices before the card is filled and saved.
        bo.SetMoveCondition(PurMoveCondition{true});
        Card c = t.fill(bo, in);
        // Mode 2 stores a new invoice and fills the key; openModify passes 1 to save over the
        // invoice that the key names.
        ASSERT_EQ(bo.VoucherSave2(c.head, c.body, 2, k), QString());
        QString text;
        ASSERT_TRUE(t.openingSign(bo, k, false, text)) << text;
        tx.commit();
    };
    // The order matters: cancel the audit, load, save, sign again. The card is loaded after the
    // cancel so that it holds the invoice as the cancel left it, and the commit comes last so that
    // no unsigned opening invoice is ever left in the books.
    const Step openModify = [](PurBillTest& t, PurBillBO& bo, QString& k, const InvoiceIn&) {
        Transaction tx(*bo.session().db);
        QString text;
        ASSERT_TRUE(t.openingSign(bo, k, true, text)) << text;
        Card c = t.load(bo, k, true);
        QList<RowValues> rows = rowsetValues(c.body);
        rows[0].set(QStringLiteral("iOriCost"), QStringLiteral("150"));
        c.body = makeRowset(purbill::bodyFields(), rows);
        ASSERT_EQ(bo.VoucherSave2(c.head, c.body, 1, k), QString());
        ASSERT_TRUE(t.openingSign(bo, k, false, text)) << text;
        tx.commit();
    };
    // Cancels the audit first, which takes the ledger rows away, and then deletes the card loaded
    // after it. Both stand or fall with the one commit.
    const Step openDelete = [](PurBillTest& t, PurBillBO& bo, QString& k, const InvoiceIn&) {
        Transaction tx(*bo.session().db);
        QString text;
        ASSERT_TRUE(t.openingSign(bo, k, true, text)) << text;
        Card c = t.load(bo, k, true);
        ASSERT_EQ(bo.Delete(c.head, c.body), QString());
        tx.commit();
    };

    InvoiceIn blue;
    InvoiceIn foreign;
    foreign.currency = QStringLiteral("美元");
    foreign.rate = QStringLiteral("7.1");
    InvoiceIn red;
    red.word = QStringLiteral("appurp");
    red.blue = false;
    // A red invoice needs negative amounts, so its only line carries the quantity -2.
    red.lines = {LineIn{QStringLiteral("I001"), QStringLiteral("-2")}};
    InvoiceIn outsourcing;
    outsourcing.kind = 6;
    outsourcing.word = QStringLiteral("wwypurbill");
    InvoiceIn opening;
    opening.date = QStringLiteral("2023-12-31");
    // Copied after the date was set, so the outsourcing invoice is dated 2023-12-31 too.
    InvoiceIn openingOutsourcing = opening;
    openingOutsourcing.kind = 6;
    openingOutsourcing.word = QStringLiteral("wwappurz");
    // I1 audited exactly when posted, I2 one row per line of the amount as
    // stored, period 0 exactly for opening invoices, I15 opening invoices
    // signed and no period-0 row without one; I11 versions, I12 round trips.
    struct Sequence {
        const char* name;
        InvoiceIn in;
        std::vector<Step> steps;
        // True for the sequences that end in a delete: the database must then equal the snapshot
        // taken before their first step.
        bool roundTrip;
    };
    const std::vector<Sequence> sequences{
        {"save modify audit cancel", blue, {save, modify, audit, cancel}, false},
        {"foreign save audit cancel audit", foreign, {save, audit, cancel, audit}, false},
        {"round trip", blue, {save, audit, cancel, remove}, true},
        {"red round trip", red, {save, audit, cancel, remove}, true},
        {"outsourcing round trip", outsourcing, {save, audit, cancel, remove}, true},
        {"opening save modify delete", opening, {openSave, openModify, openModify, openDelete}, true},
        {"opening outsourcing save delete", openingOutsourcing, {openSave, openDelete}, true},
    };
    for (const Sequence& seq : sequences) {
        SCOPED_TRACE(seq.name);
        // The first two sequences leave an invoice behind, so every sequence starts by clearing
        // the ledger, then the lines, then the heads. Lines go before the heads they belong to.
        for (const char* table : {"Ap_Detail", "PurBillVouchs", "PurBillVouch", "OM_PurBillVouchs", "OM_PurBillVouch"})
            conn->exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // Taken after the clearing, so a round trip is compared with empty invoice tables and not
        // with what an earlier sequence left.
        const QString empty = snapshot();
        auto bo = service(seq.in);
        QString key;
        // Lies below every version number from 0 up, so the first step passes whatever version a
        // new invoice starts with.
        qint64 lastVersion = -1;
        int step = 0;
        for (const Step& run : seq.steps) {
            SCOPED_TRACE(++step);
            run(*this, *bo, key, seq.in);
            const QString broken = brokenInvariants(*conn);
            EXPECT_TRUE(broken.isEmpty()) << broken;
            EXPECT_EQ(brokenInvoiceSums(*conn), QString());
            const RecordSet h = head(*bo, key);
            // After a delete there is no head left to read, and the version check is skipped.
            if (!h.isEmpty()) {
                // The version must rise strictly with each step, even when the step stores nothing
                // new: the second openModify sets the cost to the same 150 and still has to raise
                // it.
                EXPECT_GT(h[QStringLiteral("Zorvts")].toInt64(), lastVersion);  // I11
                lastVersion = h[QStringLiteral("Zorvts")].toInt64();
            }
        }
        if (seq.roundTrip) {
            EXPECT_EQ(snapshot(), empty);  // I12
        }
        // No two invoices of one type may share a code. The same code under two different types is
        // allowed.
        EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT cPBVCode FROM PurBillVouch GROUP BY cPBVBillType, cPBVCode "
                        "HAVING COUNT(*) > 1) x"),
                  0);
        // Each operation gives back its locks, so none may be held once a sequence is over.
        EXPECT_EQ(lockBook->held(), 0);
    }
}

// Finds the number of writes by trying. Each round lets one more write through than the round
// before, until the operation finishes without meeting the fault. An operation of three writes
// fails in rounds 1, 2 and 3 and completes in round 4. Because a failed round must leave the
// database unchanged, the next round can start from the same arranged invoice.
TEST_F(PurBillTest, AFailureAtAnyWriteLeavesTheDatabaseAsBefore)
{
    using Arrange = std::function<QString(PurBillTest&, PurBillBO&)>;
    using Run = std::function<bool(PurBillTest&, PurBillBO&, const QString& key, QString& err)>;
    struct FaultCase {
        const char* name;
        // Runs once per case and without a fault, so its writes are not counted. It returns the
        // key for the runs to use, or an empty one where the run creates the invoice itself.
        Arrange arrange;
        // Repeated in every round; returns true when the operation completed, otherwise false with
        // the reason in err.
        Run run;
    };
    // Turns the service's answer, where an empty text means success, into the bool and error text
    // that a run reports.
    const auto ok = [](const QString& refusal, QString& err) {
        err = refusal;
        return refusal.isEmpty();
    };
    const auto created = [](PurBillTest& t, PurBillBO& bo) { return t.create(bo, InvoiceIn{}); };
    const std::vector<FaultCase> cases{
        {"save", [](PurBillTest&, PurBillBO&) { return QString(); },
         [ok](PurBillTest& t, PurBillBO& bo, const QString&, QString& err) {
             Card c = t.fill(bo, InvoiceIn{});
             QString key;
             return ok(t.save(bo, c, false, key), err);
         }},
        {"modify", created,
         [ok](PurBillTest& t, PurBillBO& bo, const QString& k, QString& err) {
             Card c = t.load(bo, k);
             QList<RowValues> rows = rowsetValues(c.body);
             rows[0].set(QStringLiteral("editprop"), QStringLiteral("D"));
             c.body = makeRowset(purbill::bodyFields(), rows);
             QString out;
             return ok(t.save(bo, c, true, out), err);
         }},
        {"audit", created, [](PurBillTest& t, PurBillBO& bo, const QString& k, QString& err) { return t.sign(bo, k, false, err); }},
        {"cancel audit",
         [created](PurBillTest& t, PurBillBO& bo) {
             const QString k = created(t, bo);
             QString text;
             EXPECT_TRUE(t.sign(bo, k, false, text)) << text;
             return k;
         },
         [](PurBillTest& t, PurBillBO& bo, const QString& k, QString& err) { return t.sign(bo, k, true, err); }},
        {"delete", created, [ok](PurBillTest& t, PurBillBO& bo, const QString& k, QString& err) { return ok(t.remove(bo, k), err); }},
        // The opening card saves and signs (or unsigns and deletes) in one transaction.
        {"opening save and sign", [](PurBillTest&, PurBillBO&) { return QString(); },
         [](PurBillTest& t, PurBillBO& bo, const QString&, QString& err) {
             Transaction tx(*bo.session().db);
             bo.SetMoveCondition(PurMoveCondition{true});
             InvoiceIn in;
             in.date = QStringLiteral("2023-12-31");
             Card c = t.fill(bo, in);
             QString key;
             err = bo.VoucherSave2(c.head, c.body, 2, key);
             // Signing is tried only after a save without refusal, so err keeps the first failure.
             // Returning here skips the commit, and the snapshot comparison then shows whether a
             // save that had succeeded was undone with the failed signing.
             if (!err.isEmpty() || !t.openingSign(bo, key, false, err)) return false;
             tx.commit();
             return true;
         }},
        {"opening unsign and delete",
         [](PurBillTest& t, PurBillBO& bo) {
             Transaction tx(*bo.session().db);
             bo.SetMoveCondition(PurMoveCondition{true});
             InvoiceIn in;
             in.date = QStringLiteral("2023-12-31");
             Card c = t.fill(bo, in);
             QString key;
             QString text;
             EXPECT_EQ(bo.VoucherSave2(c.head, c.body, 2, key), QString());
             EXPECT_TRUE(t.openingSign(bo, key, false, text)) << text;
             // Committed, so that the runs start from an invoice that is already stored and
             // signed.
             tx.commit();
             return key;
         },
         [](PurBillTest& t, PurBillBO& bo, const QString& k, QString& err) {
             Transaction tx(*bo.session().db);
             // The cancel comes first, so a fault in the delete that follows must also bring back
             // the signature and the ledger rows.
             if (!t.openingSign(bo, k, true, err)) return false;
             Card c = t.load(bo, k, true);
             err = bo.Delete(c.head, c.body);
             if (!err.isEmpty()) return false;
             tx.commit();
             return true;
         }},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto bo = service(InvoiceIn{});
        const QString key = c.arrange(*this, *bo);
        int failAt = 1;
        for (;; ++failAt) {
            SCOPED_TRACE(failAt);
            // Bounds the loop: an operation that still meets the fault at its 49th write ends the
            // test instead of running on.
            ASSERT_LT(failAt, 50) << "the operation never completed";
            const QString before = snapshot();
            // The hook below counts into this variable by reference, so each round needs its own
            // session, given to the service by init.
            int writes = 0;
            Session s = session("AP");
            s.beforeWrite = [&writes, failAt](const QString& sql) {
                // Throws at exactly one write and lets later ones pass. An operation that carried
                // on after the error would therefore store something, and the snapshot would show
                // it.
                if (++writes == failAt) throw DbError(sql, QStringLiteral("injected failure"), QStringLiteral("XX000"));
            };
            bo->init(4, s, true, QStringLiteral("appurz"));
            QString err;
            const bool done = c.run(*this, *bo, key, err);
            // Locks must be free after a failed round as well as after a completed one.
            EXPECT_EQ(lockBook->held(), 0);
            // Fewer writes than failAt means that the fault was never reached, so this round must
            // have succeeded and the search is over.
            if (writes < failAt) {
                EXPECT_TRUE(done) << err;
                break;
            }
            EXPECT_FALSE(done);
            // The service has to hand the database error back as its own answer; an exception that
            // escaped would end the test here.
            EXPECT_EQ(err, "injected failure");
            EXPECT_EQ(snapshot(), before);
        }
        // Leaving the loop in round 1 would mean that the operation made no write at all and that
        // the case had proved nothing.
        EXPECT_GT(failAt, 1) << "the operation writes nothing";
        const QString broken = brokenInvariants(*conn);
        EXPECT_TRUE(broken.isEmpty()) << broken;
    }
}

// Takes one opening invoice through a refused save, a save, a modify, a refused delete and a
// delete. After each call the number of heads and of ledger rows tells whether the whole write
// stood or none of it.
TEST_F(PurBillTest, AnOpeningSaveOrDeleteIsOneWriteAfterTheLineChecks)
{
    InvoiceIn in;
    in.date = QStringLiteral("2023-12-31");
    auto bo = service(in);
    Card none;
    // The opening condition reaches the service through this call; the card it fills is not used.
    bo->GetVoucherData(none.head, none.body, PurMoveCondition{true});
    const auto invoices = [&] { return count("SELECT COUNT(*) FROM PurBillVouch"); };
    const auto posted = [&] { return count("SELECT COUNT(*) FROM Ap_Detail"); };

    // The lines are checked before anything is written; the last line
    // refused is named.
    conn->exec(QStringLiteral("INSERT INTO code (ccode, ccode_name, cother, bend, cexch_name) VALUES ('220201', '美元应付', 'AP', 1, '美元')"));
    const struct {
        const char* itemClass;
        const char* item;
        const char* account;
        const char* refusal;
    } lines[] = {
        {"01", "", "", "第2行科目为项目核算，请输入项目。"},
        {"", "", "220201", "第2行科目相关的币种与表头的币种不符！"},
        {"", "", "2202", ""},
    };
    for (const auto& l : lines) {
        Card c = fill(*bo, in);
        QList<RowValues> rows = rowsetValues(c.body);
        rows[1].set(QStringLiteral("citem_class"), QLatin1String(l.itemClass));
        rows[1].set(QStringLiteral("citemcode"), QLatin1String(l.item));
        rows[1].set(QStringLiteral("cdebithead"), QLatin1String(l.account));
        c.body = makeRowset(purbill::bodyFields(), rows);
        EXPECT_EQ(bo->OpeningLinesRefusal(c.head, c.body), QString::fromUtf8(l.refusal)) << l.account;
        QString key, text;
        // The accepted case is only checked and not saved, so no invoice is in the table when the
        // closed month is tried.
        if (*l.refusal) {
            EXPECT_FALSE(bo->SaveOpening(c.head, c.body, false, QString(), 0, key, text));
            EXPECT_EQ(text, QString::fromUtf8(l.refusal));
            EXPECT_EQ(invoices(), 0);
        }
    }

    // A closed month refuses the audit: the save goes with it.
    setLastClosed(1);
    // After every change of the last closed month the service is started again before a card is
    // filled or loaded.
    bo->init(4, session("AP"), true, QStringLiteral("appurz"));
    Card c = fill(*bo, in);
    QString key, text;
    EXPECT_FALSE(bo->SaveOpening(c.head, c.body, false, QString(), 7, key, text));
    EXPECT_EQ(text, QStringLiteral("    系统第一个月份已经结账，\r\r不能对期初余额进行增删改!"));
    EXPECT_EQ(invoices(), 0);
    EXPECT_EQ(posted(), 0);

    setLastClosed(0);
    bo->init(4, session("AP"), true, QStringLiteral("appurz"));
    // The card is filled anew rather than reused from the refused save.
    c = fill(*bo, in);
    ASSERT_TRUE(bo->SaveOpening(c.head, c.body, false, QString(), 7, key, text)) << text;
    const RecordSet h = head(*bo, key);
    EXPECT_EQ(h[QStringLiteral("ivtid")].toInt(), 7);
    EXPECT_FALSE(h[QStringLiteral("cPBVVerifier")].toString().isEmpty());
    EXPECT_EQ(h[QStringLiteral("dSDate")].toDate(), QDate(2023, 12, 31));
    // One ledger row for each of the invoice's two lines.
    EXPECT_EQ(posted(), 2);
    const QString number = h[QStringLiteral("cPBVCode")].toString();

    // A modify cancels the audit, saves and audits again, in one write.
    Card m = load(*bo, key, true);
    ASSERT_TRUE(bo->SaveOpening(m.head, m.body, true, number, 7, key, text)) << text;
    // Still two rows, not four: the cancel removed the first audit's rows before the new audit
    // posted again.
    EXPECT_EQ(posted(), 2);
    EXPECT_EQ(bo->StoredVersion(key), head(*bo, key)[QStringLiteral("Zorvts")].toString());

    // The delete is refused by the closed month's cancel and changes nothing.
    setLastClosed(1);
    bo->init(4, session("AP"), true, QStringLiteral("appurz"));
    Card d = load(*bo, key, true);
    bool auditRefused = false;
    EXPECT_FALSE(bo->DeleteOpening(d.head, d.body, number, text, auditRefused));
    // Tells the caller that the refusal came from cancelling the audit and not from the delete
    // itself.
    EXPECT_TRUE(auditRefused);
    EXPECT_EQ(invoices(), 1);
    EXPECT_EQ(posted(), 2);

    setLastClosed(0);
    bo->init(4, session("AP"), true, QStringLiteral("appurz"));
    // Loaded again after the restart, so the delete works on the invoice as it is stored now.
    d = load(*bo, key, true);
    ASSERT_TRUE(bo->DeleteOpening(d.head, d.body, number, text, auditRefused)) << text;
    EXPECT_EQ(invoices(), 0);
    EXPECT_EQ(posted(), 0);
    EXPECT_EQ(brokenInvariants(*conn), QString());
    EXPECT_EQ(lockBook->held(), 0);
}

}  // namespace
}  // namespace arap::test::purbilltest
