// The life of other documents against the ledger's invariants: audited
// exactly when posted (I1), own rows complete (I2), versions (I11), round
// trips (I12) and unique numbers (I13), checked after every step of a table
// of operation sequences; and a database failure injected at each write of
// save, audit, cancel audit and delete leaves everything as it was.
#include "DocTestKit.h"

#include "platform/db/Error.h"
#include "platform/docsvc/DocXml.h"
#include "shell/RsHelpers.h"

#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// I1, I2 and I13 over every document and ledger row of both sides; the
// broken rules as text, empty when all hold.
QString brokenInvariants(Db& db)
{
    QStringList broken;
    const RecordSet docs = db.query("SELECT cFlag, cVouchType, cVouchID, cCheckMan, bd_c, iAmount, iAmount_f, bStartFlag "
                                    "FROM Ap_Vouch ORDER BY Auto_ID");
    for (int r = 0; r < docs.recordCount(); ++r) {
        const QString side = docs.at(r, "cFlag").toString();
        const QString type = docs.at(r, "cVouchType").toString();
        const QString number = docs.at(r, "cVouchID").toString();
        const QString doc = side + "/" + type + number;
        // A name of blanks counts as unaudited, because the text is trimmed before the test.
        const bool audited = !docs.at(r, "cCheckMan").toString().trimmed().isEmpty();
        // Side-signed: AR debit minus credit, AP credit minus debit.
        const QString plus = side == "AR" ? "iDAmount" : "iCAmount";
        const QString minus = side == "AR" ? "iCAmount" : "iDAmount";
        // Sums up the document's own posting in one row. The posting is found by its key, JZ plus
        // type plus number, so document 00000001 of type R0 has the key JZR000000001. The column
        // names go in through arg, since SQL parameters can carry values but not names.
        const RecordSet own = db.query(
            QString("SELECT COUNT(*) AS n, CAST(SUM(%1 - %2) AS BIGINT) AS amt, CAST(SUM(%1_f - %2_f) AS BIGINT) AS amtf, "
                    "COUNT(DISTINCT iPeriod) AS periods, COUNT(DISTINCT dRegDate) AS dates, MIN(iPeriod) AS period "
                    "FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND cCancelNo = ?")
                .arg(plus, minus),
            {side, type, "JZ" + type + number});
        const int n = own["n"].toInt();
        // Looks wider than the own posting: a row of another kind that refers to the document
        // counts too, in either pair of type and number columns.
        const int naming = db.scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = ? AND ((cCoVouchType = ? AND cCoVouchID = ?) "
                                     "OR (cVouchType = ? AND cVouchID = ?))",
                                     {side, type, number, type, number})
                               .toInt();
        const int postings = db.scalar("SELECT COUNT(DISTINCT cCancelNo) FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? "
                                       "AND cCoVouchType = ? AND cCoVouchID = ?",
                                       {side, type, type, number})
                                 .toInt();
        if (audited != (n > 0)) broken << "I1 " + doc + ": audited and posted differ";
        if (!audited && naming > 0) broken << "I1 " + doc + ": unaudited but named by a ledger row";
        if (postings > 1) broken << "I1 " + doc + ": more than one own posting";
        // The I2 checks compare the document with its posting, which an unaudited document must
        // not have.
        if (!audited) continue;
        // Blue means bd_c is set on the AR side and not set on the AP side, so an AP document with
        // bd_c 0 gives false == false and is blue.
        const bool blue = (side == "AR") == docs.at(r, "bd_c").toBool();
        // The posted sum is side-signed, so a red document of 321.09 must have posted -321.09, on
        // either side.
        const Money dir = blue ? docs.at(r, "iAmount").toMoney() : -docs.at(r, "iAmount").toMoney();
        const Money dirF = blue ? docs.at(r, "iAmount_f").toMoney() : -docs.at(r, "iAmount_f").toMoney();
        if (n != 1) broken << "I2 " + doc + QString(": %1 own rows").arg(n);
        if (own["amt"].toMoney() != dir || own["amtf"].toMoney() != dirF) broken << "I2 " + doc + ": posted amount differs";
        // COUNT(DISTINCT) skips nulls, so a row without a period or date gives 0 and is reported
        // as well.
        if (own["periods"].toInt() != 1 || own["dates"].toInt() != 1) broken << "I2 " + doc + ": rows of several periods";
        if ((own["period"].toInt() == 0) != docs.at(r, "bStartFlag").toBool()) broken << "I2 " + doc + ": period 0 unlike opening";
    }
    if (db.scalar("SELECT COUNT(*) FROM (SELECT cFlag, cProcStyle, cCancelNo FROM Ap_Detail WHERE cCancelNo LIKE 'JZ%' "
                  "GROUP BY cFlag, cProcStyle, cCancelNo HAVING COUNT(DISTINCT cCoVouchID) > 1) x")
            .toInt()
        > 0)
        broken << "I13 an own posting key names two documents";
    if (db.scalar("SELECT COUNT(*) FROM (SELECT cFlag FROM Ap_Vouch GROUP BY cFlag, cVouchType, cVouchID HAVING COUNT(*) > 1) x")
            .toInt()
        > 0)
        broken << "I13 a document number is used twice";
    return broken.join('\n');
}

// Save, Modify, NoopSave, Audit, CancelAudit and Delete must succeed; step expects a refusal for
// the other eight. The same service call can stand behind several values, which differ in the
// state of the document or in the version sent.
enum class Op {
    Save,
    Modify,
    NoopSave,
    Audit,
    CancelAudit,
    Delete,
    StaleModify,
    StaleAudit,
    StaleCancel,
    StaleDelete,
    AuditAgain,
    CancelUnaudited,
    ModifyAudited,
    DeleteAudited,
};

// The steps of a sequence work on one document, so Save has to come first: it sets the link the
// later steps use.
struct Sequence {
    const char* name;
    std::vector<Op> ops;
    bool roundTrip;  // ends where it began (I12)
};

struct Variant {
    const char* name;
    QString side;
    bool blue;
    QString currency;
};

class LifecycleTest : public DocFixture {
protected:
    void setHeadAttr(Card& c, const QString& field, const QString& value)
    {
        for (QDomElement e : RowsetRows(c.head)) e.setAttribute(field, value);
    }

    // Runs one step; checks its outcome, the version rule and, for a
    // refusal, that nothing changed.
    void step(ApVouchBO& bo, Op op, const Variant& v, QString& link)
    {
        const QString before = snapshot();
        // Before the Save there is no link and so no version to read; the -1 is replaced by the
        // expected 0 below.
        const qint64 version = link.isEmpty() ? -1 : storedVersion(link).toLongLong();
        const QString older = QString::number(version - 1);
        QString err;
        bool expectOk = true;
        qint64 expectVersion = version;
        bool ok = false;
        switch (op) {
        case Op::Save: {
            DocSpec spec;
            spec.side = v.side;
            spec.blue = v.blue;
            spec.currency = v.currency;
            spec.amountF = QStringLiteral("321.09");
            // The lines add up to the head amount, 300.00 + 21.09 = 321.09. Their last value is
            // false for AR blue and AP red and true for AR red and AP blue.
            spec.lines = {{QStringLiteral("6001"), QStringLiteral("300.00"), !((v.side == "AR") == v.blue)},
                          {QStringLiteral("6051"), QStringLiteral("21.09"), !((v.side == "AR") == v.blue)}};
            Card c = fill(bo, spec);
            ok = save(bo, c, true, err);
            link = c.value("cLink");
            expectVersion = 0;
            break;
        }
        case Op::Modify:
        case Op::ModifyAudited:
        case Op::StaleModify: {
            Card c = load(bo, link);
            // The version is put back after loading, so the card looks as if it had been read
            // before the last write.
            if (op == Op::StaleModify) setHeadAttr(c, "Zorvts", older);
            // The running number makes each digest differ from the stored one; a save without a
            // change keeps the version, as NoopSave shows, and the expected increase would not
            // come. The edit itself is accepted even on an audited document; the refusal comes
            // from the save.
            EXPECT_TRUE(bo.fieldChange(headCell("cDigest", QString("摘要%1").arg(++m_edits)), c.head, c.body, err)) << err;
            ok = save(bo, c, false, err);
            expectOk = op == Op::Modify;
            if (expectOk) ++expectVersion;
            break;
        }
        case Op::NoopSave: {
            Card c = load(bo, link);
            // A card saved as loaded is accepted and leaves the version alone, so expectVersion
            // keeps its starting value.
            ok = save(bo, c, false, err);
            break;
        }
        case Op::Audit:
        case Op::AuditAgain:
        case Op::StaleAudit:
            // The stale case sends the version one below the stored one; the others send *, which
            // the plain Audit shows to be accepted.
            ok = audit(bo, link, err, op == Op::StaleAudit ? older : QStringLiteral("*"));
            expectOk = op == Op::Audit;
            if (expectOk) ++expectVersion;
            break;
        case Op::CancelAudit:
        case Op::CancelUnaudited:
        case Op::StaleCancel:
            ok = cancelAudit(bo, link, err, op == Op::StaleCancel ? older : QStringLiteral("*"));
            expectOk = op == Op::CancelAudit;
            if (expectOk) ++expectVersion;
            break;
        case Op::Delete:
        case Op::DeleteAudited:
        case Op::StaleDelete:
            ok = remove(bo, link, err, op == Op::StaleDelete ? older : QStringLiteral("*"));
            expectOk = op == Op::Delete;
            if (op != Op::Delete) {
                EXPECT_FALSE(err.isEmpty()) << "a refused delete says why";
            }
            break;
        }
        EXPECT_EQ(ok, expectOk) << err;
        if (!expectOk) {
            EXPECT_EQ(snapshot(), before) << "a refused request changed something";
        }
        if (op == Op::Delete) {
            EXPECT_TRUE(storedVersion(link).isEmpty());
        } else {
            // Save gives version 0, and each Modify, Audit and CancelAudit that succeeds adds one.
            // The second sequence therefore runs through 0, 1, 1, 2, 3, 4, 5, the repeated 1 being
            // the NoopSave.
            EXPECT_EQ(storedVersion(link).toLongLong(), expectVersion) << "I11";
        }
        // Covers the documents left by earlier sequences too, so damage to a neighbour shows.
        const QString broken = brokenInvariants(*conn);
        EXPECT_TRUE(broken.isEmpty()) << broken;
        EXPECT_EQ(lockBook->held(), 0);
    }

    int m_edits = 0;
};

TEST_F(LifecycleTest, InvariantsHoldAfterEveryStepOfEverySequence)
{
    // In the last sequence a Modify precedes the stale steps, so the version they send, 0 while 1
    // is stored, is one the document really had. StaleCancel follows the Audit and sends 1 against
    // a stored 2.
    const Sequence sequences[] = {
        {"save, audit, cancel audit, delete", {Op::Save, Op::Audit, Op::CancelAudit, Op::Delete}, true},
        {"modify before and after an audit",
         {Op::Save, Op::Modify, Op::NoopSave, Op::Audit, Op::CancelAudit, Op::Modify, Op::Audit},
         false},
        {"an audited document refuses changes",
         {Op::Save, Op::Audit, Op::ModifyAudited, Op::DeleteAudited, Op::AuditAgain, Op::CancelAudit, Op::CancelUnaudited,
          Op::Delete},
         true},
        {"older versions change nothing",
         {Op::Save, Op::Modify, Op::StaleModify, Op::StaleAudit, Op::StaleDelete, Op::Audit, Op::StaleCancel,
          Op::CancelAudit, Op::Delete},
         true},
    };
    const Variant variants[] = {
        {"AR blue local", "AR", true, ""},
        {"AR red dollars", "AR", false, "美元"},
        {"AP blue yen", "AP", true, "日元"},
        {"AP red local", "AP", false, ""},
    };
    for (const Variant& v : variants) {
        for (const Sequence& s : sequences) {
            SCOPED_TRACE(std::string(v.name) + ": " + s.name);
            auto bo = service(v.side);
            const QString start = snapshot();
            QString link;
            int n = 0;
            for (Op op : s.ops) {
                SCOPED_TRACE(n++);
                step(*bo, op, v, link);
            }
            // Documents of earlier sequences stay; a round trip leaves only them.
            if (s.roundTrip) {
                EXPECT_EQ(snapshot(), start) << "I12";
            }
        }
    }
}

// ------------------------------------------------------------ faults

class FaultTest : public LifecycleTest {
public:
    using DocFixture::audit;
    using DocFixture::cancelAudit;
    using DocFixture::create;
    using DocFixture::fill;
    using DocFixture::load;
    using DocFixture::remove;
    using DocFixture::save;
    using LifecycleTest::setHeadAttr;
};

// arrange runs once for a case and run once for each failure point, so run must be repeatable as
// long as it fails.
struct FaultCase {
    const char* name;
    // Prepares the document (outside the injection) and returns its link.
    std::function<QString(FaultTest&, ApVouchBO&)> arrange;
    // The operation under injection; true when it succeeded.
    std::function<bool(FaultTest&, ApVouchBO&, const QString& link, QString& err)> run;
};

DocSpec twoLines()
{
    DocSpec spec;
    spec.lines = {{QStringLiteral("6001"), QStringLiteral("60.00"), false}, {QStringLiteral("6051"), QStringLiteral("40.00"), false}};
    return spec;
}

TEST_F(FaultTest, AFailureAtAnyWriteLeavesTheDatabaseAsBefore)
{
    const FaultCase cases[] = {
        {"save a new document", [](FaultTest&, ApVouchBO&) { return QString(); },
         [](FaultTest& t, ApVouchBO& bo, const QString&, QString& err) {
             Card c = t.fill(bo, twoLines());
             return t.save(bo, c, true, err);
         }},
        {"modify head and lines",
         [](FaultTest& t, ApVouchBO& bo) { return t.create(bo, twoLines()); },
         [](FaultTest& t, ApVouchBO& bo, const QString& link, QString& err) {
             Card c = t.load(bo, link);
             for (QDomElement e : RowsetRows(c.body)) {
                 e.setAttribute("editprop", "D");
                 break;
             }
             bo.fieldChange(bodyCell(2, "iAmount_f", "70"), c.head, c.body, err);
             int line = 3;
             bo.newBodyLine(c.head, c.body, line);
             bo.fieldChange(bodyCell(3, "cCode", "6601"), c.head, c.body, err);
             bo.fieldChange(headCell("cDigest", "改"), c.head, c.body, err);
             return t.save(bo, c, false, err);
         }},
        {"audit", [](FaultTest& t, ApVouchBO& bo) { return t.create(bo, twoLines()); },
         [](FaultTest& t, ApVouchBO& bo, const QString& link, QString& err) { return t.audit(bo, link, err); }},
        {"cancel audit",
         [](FaultTest& t, ApVouchBO& bo) {
             const QString link = t.create(bo, twoLines());
             QString text;
             // Audited here, before the hook is in place, so failAt counts just the writes of the
             // cancel.
             EXPECT_TRUE(t.audit(bo, link, text)) << text;
             return link;
         },
         [](FaultTest& t, ApVouchBO& bo, const QString& link, QString& err) { return t.cancelAudit(bo, link, err); }},
        {"delete", [](FaultTest& t, ApVouchBO& bo) { return t.create(bo, twoLines()); },
         [](FaultTest& t, ApVouchBO& bo, const QString& link, QString& err) { return t.remove(bo, link, err); }},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto bo = service("AR");
        const QString link = c.arrange(*this, *bo);
        // Fails the first write, then the second, and so on. An operation of five writes fails for
        // 1 to 5 and completes at 6.
        int failAt = 1;
        for (;; ++failAt) {
            SCOPED_TRACE(failAt);
            ASSERT_LT(failAt, 50) << "the operation never completed";
            const QString before = snapshot();
            // The hook refers to this counter, so the service must not write after the turn ends;
            // the next turn gives it a new session first.
            int writes = 0;
            Session s = session("AR");
            s.beforeWrite = [&writes, failAt](const QString& sql) {
                // Throws at the exact count and not beyond it, so a write tried after the failure
                // would go through and could show in the snapshot.
                if (++writes == failAt) throw DbError(sql, QStringLiteral("injected failure"), QStringLiteral("XX000"));
            };
            bo->init(s);
            QString err;
            const bool ok = c.run(*this, *bo, link, err);
            EXPECT_EQ(lockBook->held(), 0);
            // Fewer writes than failAt means that the hook did not throw, so the operation ran to
            // its end.
            if (writes < failAt) {
                EXPECT_TRUE(ok) << err;
                break;
            }
            EXPECT_FALSE(ok);
            EXPECT_EQ(err, "injected failure");
            EXPECT_EQ(snapshot(), before);
            const QString broken = brokenInvariants(*conn);
            EXPECT_TRUE(broken.isEmpty()) << broken;
        }
        EXPECT_GT(failAt, 1) << "the operation writes nothing";
    }
}

}  // namespace
