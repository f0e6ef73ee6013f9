// The sales invoice service's invariants over every sequence, and a failure
// at each of its writes.
#include "SaleBillFixture.h"
#include "platform/db/Error.h"
#include "platform/docsvc/PartnerCredit.h"
#include "support/LedgerInvariants.h"

#include <functional>

namespace arap::test::salebilltest {
namespace {

// Runs chains of steps on one invoice and checks the stored data after each step, so a broken rule
// is reported with the sequence and step that caused it.
TEST_F(SaleBillTest, InvariantsHoldAfterEverySequence)
{
    using Step = std::function<void(SaleBillTest&, SaleBillBO&, QString& link, const InvoiceInput&)>;
    // link is passed by reference: this step fills it and the later steps find the invoice by it,
    // so a sequence has to begin with save.
    const Step save = [](SaleBillTest& t, SaleBillBO& bo, QString& l, const InvoiceInput& invoice) { l = t.create(bo, invoice); };
    // The card is loaded anew because the steps before may have raised the stored version, and a
    // save from an older card is refused as stale. An ASSERT in a step leaves just that lambda;
    // the sequence goes on and the checks after it still run.
    const Step modify = [](SaleBillTest& t, SaleBillBO& bo, QString& l, const InvoiceInput&) {
        Card c = t.load(bo, l);
        ASSERT_EQ(t.cell(bo, c, 1, QStringLiteral("iUnitPrice"), QStringLiteral("150")), QString());
        QString out;
        ASSERT_EQ(t.save(bo, c, true, out), QString());
    };
    // Auditing moves the posted balance by the invoice and leaves the due
    // amount (I5); cancelling moves both back.
    const auto posted = [](SaleBillTest& t, SaleBillBO& bo, const QString& l, bool cancel) {
        const Session& s = bo.session();
        const Money due = GetArDueAmount(s, QStringLiteral("C001"));
        const Money balance = GetCusBalance(s, QStringLiteral("C001"));
        // Summed from the stored lines in local currency, so a foreign invoice is expected to move
        // the balance by its converted amount. For a red invoice the total is negative: auditing
        // then lowers the balance and cancelling raises it, with the same formula.
        const Money total = Money::fromVariant(t.conn->scalar(
            QStringLiteral("SELECT CAST(SUM(iNatSum) AS BIGINT) FROM SaleBillVouchs WHERE SBVID = ?"), {l.toLongLong()}));
        QString text;
        ASSERT_TRUE(cancel ? t.cancelAudit(bo, l, text) : t.audit(bo, l, text)) << text;
        EXPECT_EQ(GetArDueAmount(s, QStringLiteral("C001")), due);
        EXPECT_EQ(GetCusBalance(s, QStringLiteral("C001")), cancel ? balance - total : balance + total);
    };
    const Step audit = [posted](SaleBillTest& t, SaleBillBO& bo, QString& l, const InvoiceInput&) { posted(t, bo, l, false); };
    const Step cancel = [posted](SaleBillTest& t, SaleBillBO& bo, QString& l, const InvoiceInput&) { posted(t, bo, l, true); };
    const Step remove = [](SaleBillTest& t, SaleBillBO& bo, QString& l, const InvoiceInput&) { ASSERT_EQ(t.remove(bo, l), QString()); };
    // A line dropped on the card and a new one typed in its place.
    const Step relines = [](SaleBillTest& t, SaleBillBO& bo, QString& l, const InvoiceInput&) {
        Card c = t.load(bo, l);
        QList<RowValues> rows = rowsetValues(c.body);
        // Row 0 is dropped and row 1 serves as the pattern for the new line, so both must exist.
        ASSERT_GE(rows.size(), 2);
        // The row stays in the rowset with the mark D; the save reads the mark to delete the
        // stored line.
        rows[0].set(QStringLiteral("editprop"), QStringLiteral("D"));
        RowValues added = rows[1];
        // With its AutoID blank the copy counts as a new line; with the ID kept it would stand for
        // the line it was copied from.
        added.set(QStringLiteral("AutoID"), QString());
        rows << added;
        c.body = makeRowset(salebill::bodyFields(), rows);
        QString out;
        ASSERT_EQ(t.save(bo, c, true, out), QString());
    };

    InvoiceInput blue;
    InvoiceInput foreign;
    foreign.currency = QStringLiteral("美元");
    InvoiceInput red;
    red.kind = 1;
    // A red invoice needs lines of its own: the default ones are positive, and a red save refuses
    // those.
    red.lines = {LineIn{QStringLiteral("I001"), QStringLiteral("-2")}, LineIn{QStringLiteral("I002"), QStringLiteral("-1")}};
    struct Sequence {
        const char* name;
        InvoiceInput invoice;
        std::vector<Step> steps;
        // Set for sequences that end with remove, after which the database must look as it did
        // before the save.
        bool roundTrip;
    };
    const std::vector<Sequence> sequences{
        {"save audit", blue, {save, audit}, false},
        {"save modify audit cancel", blue, {save, modify, audit, cancel}, false},
        {"foreign save, lines dropped and added", foreign, {save, relines, modify, audit}, false},
        {"foreign save audit cancel audit", foreign, {save, audit, cancel, audit}, false},
        {"round trip", blue, {save, audit, cancel, remove}, true},
        {"red round trip", red, {save, audit, cancel, remove}, true},
    };
    for (const Sequence& seq : sequences) {
        SCOPED_TRACE(seq.name);
        // Leaves no invoice or posting of the sequence before, so the checks below speak of this
        // sequence alone.
        conn->exec(QStringLiteral("DELETE FROM Ap_Detail"));
        conn->exec(QStringLiteral("DELETE FROM SaleBillVouchs"));
        conn->exec(QStringLiteral("DELETE FROM SaleBillVouch"));
        // Taken after the clearing, as the state a round trip must come back to.
        const QString empty = snapshot();
        auto bo = sales(seq.invoice.kind);
        QString link;
        // A new invoice is stored with version 0, so -1 lets the first comparison pass.
        qint64 lastVersion = -1;
        int step = 0;
        for (const Step& run : seq.steps) {
            SCOPED_TRACE(++step);
            run(*this, *bo, link, seq.invoice);
            const QString broken = brokenInvariants(*conn);
            EXPECT_TRUE(broken.isEmpty()) << broken;
            EXPECT_EQ(brokenInvoiceSums(*conn), QString());
            // Once remove has run there is no row and so no version to compare, hence the test for
            // a valid value.
            const QVariant v = conn->scalar(QStringLiteral("SELECT Zorvts FROM SaleBillVouch WHERE SBVID = ?"), {link.toLongLong()});
            if (v.isValid()) {
                // Strictly greater: audit and cancel must raise the version as a modifying save
                // does, or a card read before them could still be saved.
                EXPECT_GT(v.toLongLong(), lastVersion);  // I11
                lastVersion = v.toLongLong();
            }
        }
        if (seq.roundTrip) {
            EXPECT_EQ(snapshot(), empty);  // I12
        }
        // I13: numbers unique per type, own-posting keys per side.
        EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT cSBVCode FROM SaleBillVouch GROUP BY cVouchType, cSBVCode HAVING COUNT(*) > 1) x"), 0);
    }
}

// Fails the first write of an operation, then the second, and so on until a run gets through. With
// three writes, the runs for failAt 1, 2 and 3 must leave the database untouched; the run for 4
// counts three writes, finishes, and ends the loop.
TEST_F(SaleBillTest, AFailureAtAnyWriteLeavesTheDatabaseAsBefore)
{
    using Arrange = std::function<QString(SaleBillTest&, SaleBillBO&)>;
    using Run = std::function<bool(SaleBillTest&, SaleBillBO&, const QString& link, QString& err)>;
    struct FaultCase {
        const char* name;
        Arrange arrange;
        Run run;
    };
    // Brings calls that answer a refusal text into the form of audit and cancelAudit: true for
    // success, the text in err.
    const auto ok = [](const QString& refusal, QString& err) {
        err = refusal;
        return refusal.isEmpty();
    };
    const std::vector<FaultCase> cases{
        {"save", [](SaleBillTest&, SaleBillBO&) { return QString(); },
         [ok](SaleBillTest& t, SaleBillBO& bo, const QString&, QString& err) {
             // Filled inside the run, so an attempt never starts from a card a failed save may
             // have changed.
             Card c = t.fill(bo, {});
             QString link;
             return ok(t.save(bo, c, false, link), err);
         }},
        {"modify", [](SaleBillTest& t, SaleBillBO& bo) { return t.create(bo); },
         [ok](SaleBillTest& t, SaleBillBO& bo, const QString& l, QString& err) {
             // Changes both a line and the head, so the attempts reach writes to either table.
             Card c = t.load(bo, l);
             QList<RowValues> rows = rowsetValues(c.body);
             rows[0].set(QStringLiteral("editprop"), QStringLiteral("D"));
             c.body = makeRowset(salebill::bodyFields(), rows);
             setField(c.head, salebill::headFields(), QStringLiteral("cMemo"), QStringLiteral("改"));
             QString out;
             return ok(t.save(bo, c, true, out), err);
         }},
        {"audit", [](SaleBillTest& t, SaleBillBO& bo) { return t.create(bo); },
         [](SaleBillTest& t, SaleBillBO& bo, const QString& l, QString& err) { return t.audit(bo, l, err); }},
        {"cancel audit",
         [](SaleBillTest& t, SaleBillBO& bo) {
             const QString l = t.create(bo);
             QString text;
             // EXPECT rather than ASSERT, because this lambda returns a value and ASSERT can only
             // return from a void function.
             EXPECT_TRUE(t.audit(bo, l, text)) << text;
             return l;
         },
         [](SaleBillTest& t, SaleBillBO& bo, const QString& l, QString& err) { return t.cancelAudit(bo, l, err); }},
        {"delete", [](SaleBillTest& t, SaleBillBO& bo) { return t.create(bo); },
         [ok](SaleBillTest& t, SaleBillBO& bo, const QString& l, QString& err) { return ok(t.remove(bo, l), err); }},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto bo = sales();
        const QString link = c.arrange(*this, *bo);
        int failAt = 1;
        // The loop has no condition of its own: it ends at the break once a run completes, or at
        // the limit of 50.
        for (;; ++failAt) {
            SCOPED_TRACE(failAt);
            ASSERT_LT(failAt, 50) << "the operation never completed";
            const QString before = snapshot();
            int writes = 0;
            // The counter lives for one attempt and the hook refers to it, so bo must get the new
            // session before the operation runs.
            Session s = session("AR");
            s.beforeWrite = [&writes, failAt](const QString& sql) {
                if (++writes == failAt) throw DbError(sql, QStringLiteral("injected failure"), QStringLiteral("XX000"));
            };
            bo->init(0, s);
            QString err;
            const bool done = c.run(*this, *bo, link, err);
            // Holds for failed and completed runs alike: a lock left behind would block the next
            // attempt.
            EXPECT_EQ(lockBook->held(), 0);
            // Fewer writes than failAt means the fault was never thrown, so this run had to
            // succeed.
            if (writes < failAt) {
                EXPECT_TRUE(done) << err;
                break;
            }
            EXPECT_FALSE(done);
            // The injected text proves the run stopped at the fault and not at some refusal before
            // it.
            EXPECT_EQ(err, "injected failure");
            EXPECT_EQ(snapshot(), before);
        }
        // Had the first run completed without a write, no failure would have been tried at all.
        EXPECT_GT(failAt, 1) << "the operation writes nothing";
        const QString broken = brokenInvariants(*conn);
        EXPECT_TRUE(broken.isEmpty()) << broken;
    }
}

}  // namespace
}  // namespace arap::test::salebilltest
