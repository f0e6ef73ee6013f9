// Audits by name and the batch audit by condition: only the unaudited
// documents of the condition the operator may write, a refused one passed
// over, a fault rolling the kind back, the audited rows handed back.
#include "DocTestKit.h"

#include "platform/db/Error.h"
#include "platform/db/RowsetXml.h"
#include "platform/docsvc/batch/BatchSign.h"
#include "platform/suite/ListCondition.h"

#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

class BatchSignTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        auto bo = service(QStringLiteral("AR"));
        a = create(*bo, spec("C001", "2024-03-01", "100.00"));
        closed = create(*bo, spec("C002", "2024-01-10", "200.00"));
        c = create(*bo, spec("C002", "2024-03-05", "300.00"));
        d = create(*bo, spec("C001", "2024-03-06", "400.00"));
        QString text;
        ASSERT_TRUE(audit(*bo, d, text)) << text;
        auto ap = service(QStringLiteral("AP"));
        DocSpec payable = spec("V001", "2024-03-02", "50.00");
        payable.side = QStringLiteral("AP");
        e = create(*ap, payable);
        // January is closed now: its document cannot be audited any more.
        setLastClosed(1);
    }

    static DocSpec spec(const char* partner, const char* date, const char* amount)
    {
        DocSpec s;
        s.partner = QString::fromUtf8(partner);
        s.date = QString::fromUtf8(date);
        s.amountF = QString::fromUtf8(amount);
        return s;
    }

    QString checker(const QString& link)
    {
        return conn->scalar(QStringLiteral("SELECT cCheckMan FROM Ap_Vouch WHERE cLink = ?"), {link}).toString();
    }

    // The batch in a transaction of the caller's, committed when it ran.
    BatchAnswer batch(const Session& s, const ListCondition& condition)
    {
        Transaction t(*conn);
        BatchAnswer answer = BatchSign_ApVouch(s, condition.toXml());
        if (answer.ok) t.commit();
        else t.rollback();
        return answer;
    }

    static QStringList rowNumbers(const BatchAnswer& answer, const char* attribute = "cVouchID")
    {
        QDomDocument doc;
        QStringList out;
        if (!doc.setContent(answer.rowset)) return out;
        for (const QDomElement& r : RowsetRows(doc)) out << r.attribute(QString::fromLatin1(attribute));
        return out;
    }

    QString numberOf(const QString& link)
    {
        return conn->scalar(QStringLiteral("SELECT cVouchID FROM Ap_Vouch WHERE cLink = ?"), {link}).toString();
    }

    QString a, closed, c, d, e;
};

TEST_F(BatchSignTest, AuditsTheUnauditedDocumentsOfTheConditionAndPassesOverARefusedOne)
{
    const QString before = checker(d);
    const BatchAnswer answer = batch(session(QStringLiteral("AR")), ListCondition());
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.audited, 2);
    EXPECT_EQ(answer.passedOver, 1);
    EXPECT_EQ(checker(a), QStringLiteral("张会计"));
    EXPECT_EQ(checker(c), QStringLiteral("张会计"));
    EXPECT_EQ(checker(closed), QString());  // refused, its writes undone
    EXPECT_EQ(checker(d), before);
    EXPECT_EQ(checker(e), QString());  // the other side's
    EXPECT_EQ(rowNumbers(answer), (QStringList{numberOf(a), numberOf(c)}));
    EXPECT_EQ(rowNumbers(answer, "cCusName"), (QStringList{QStringLiteral("华东机电有限公司"), QStringLiteral("北方重工")}));
    EXPECT_EQ(rowNumbers(answer, "iAmount"), (QStringList{QStringLiteral("100.00"), QStringLiteral("300.00")}));
    // Their own rows were written as a single audit writes them.
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT count(*) FROM Ap_DetailCust WHERE cProcStyle = 'R0' AND cCancelNo IN (?, ?)"),
                           {QStringLiteral("JZR0") + numberOf(a), QStringLiteral("JZR0") + numberOf(c)})
                  .toInt(),
              2);

    // Nothing is left to audit: a second run audits nothing.
    const BatchAnswer again = batch(session(QStringLiteral("AR")), ListCondition());
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.audited, 0);
    EXPECT_TRUE(rowNumbers(again).isEmpty());
}

TEST_F(BatchSignTest, KeepsToTheConditionAndToThePartnersTheOperatorMayWrite)
{
    ListCondition onlyC002;
    onlyC002.addRange(QStringLiteral("cDwCode"), QStringLiteral("C002"), QStringLiteral("C002"));
    BatchAnswer answer = batch(session(QStringLiteral("AR")), onlyC002);
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(rowNumbers(answer), QStringList{numberOf(c)});
    EXPECT_EQ(checker(a), QString());

    rights = std::make_shared<TableRights>();
    rights->partnersRestricted = true;
    rights->readPartners = {QStringLiteral("C001"), QStringLiteral("C002")};
    rights->writePartners = {QStringLiteral("C002")};
    answer = batch(session(QStringLiteral("AR")), ListCondition());
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.audited, 0);  // C002's open one is audited already, C001's may not be written
    EXPECT_EQ(checker(a), QString());
}

TEST_F(BatchSignTest, AFaultMidBatchRollsTheKindBack)
{
    const QString before = snapshot();
    Session s = session(QStringLiteral("AR"));
    // The heads are marked together: the fault comes at the ledger rows,
    // after both documents' marks were written.
    int headUpdates = 0;
    s.beforeWrite = [&headUpdates](const QString& sql) {
        if (sql.contains(QLatin1String("UPDATE Ap_Vouch "), Qt::CaseInsensitive)) ++headUpdates;
        if (headUpdates > 0 && sql.contains(QLatin1String("INSERT INTO Ap_Detail"), Qt::CaseInsensitive))
            throw Error(50001, QStringLiteral("test"), QStringLiteral("磁盘已满"));
    };
    const BatchAnswer answer = batch(s, ListCondition());
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, QStringLiteral("磁盘已满"));
    EXPECT_GE(headUpdates, 1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(checker(a), QString());
}

// The documents are audited as a set: many cost the statements of a few,
// and one the single audit would refuse (own rows there already, changed
// by another user meanwhile) is passed over without holding up the others.
TEST_F(BatchSignTest, ManyDocumentsCostWhatAFewCostAndARefusedOneIsPassedOver)
{
    auto bo = service(QStringLiteral("AR"));
    const auto runs = [this] { return conn->statementCounts().runs + conn->counterConnection().statementCounts().runs; };
    const auto batchOf = [&](int count, QStringList& links) {
        for (int i = 0; i < count; ++i) links << create(*bo, spec("C001", "2024-03-10", "10.00"));
        const qint64 at = runs();
        const BatchAnswer answer = batch(session(QStringLiteral("AR")), ListCondition());
        EXPECT_TRUE(answer.ok) << answer.error;
        return std::make_pair(answer, runs() - at);
    };
    QStringList few, many;
    const auto [fewAnswer, fewRuns] = batchOf(2, few);
    const auto [manyAnswer, manyRuns] = batchOf(30, many);
    EXPECT_EQ(fewAnswer.audited, 4);  // a and c of the fixture besides
    EXPECT_EQ(manyAnswer.audited, 30);
    // The first batch also reads what the session keeps afterwards.
    EXPECT_LE(manyRuns, fewRuns);
    for (const QString& link : many) EXPECT_EQ(checker(link), QStringLiteral("张会计")) << link;
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT count(*) FROM Ap_DetailCust WHERE cProcStyle = 'R0' AND cVouchType = 'R0'")).toInt(),
              1 + 4 + 30);

    // Among others, one whose own rows are there already.
    QStringList mixed;
    for (int i = 0; i < 3; ++i) mixed << create(*bo, spec("C002", "2024-03-11", "20.00"));
    conn->exec(QStringLiteral("INSERT INTO Ap_Detail (cFlag, cVouchType, cVouchID, cProcStyle, cCancelNo, cDwCode, iDAmount, "
                              "iCAmount, iDAmount_f, iCAmount_f) VALUES ('AR', 'R0', ?, 'R0', ?, 'C002', 0, 0, 0, 0)"),
               {numberOf(mixed[1]), QStringLiteral("JZR0") + numberOf(mixed[1])});
    const BatchAnswer answer = batch(session(QStringLiteral("AR")), ListCondition());
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.audited, 2);
    EXPECT_EQ(answer.passedOver, 2);  // and the fixture's document of a closed month
    EXPECT_EQ(rowNumbers(answer), (QStringList{numberOf(mixed[0]), numberOf(mixed[2])}));
    EXPECT_EQ(checker(mixed[1]), QString());
}

TEST_F(BatchSignTest, EntriesByNameAndInvoiceBatchesOfTheOtherSide)
{
    for (const char* name : {"Sign_ApVouch", "CancelSign_ApVouch", "Sign_SaleBill", "CancelSign_SaleBill", "Sign_PurBill",
                             "CancelSign_PurBill", "sign_apvouch"})
        EXPECT_NE(FindSignEntry(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(FindSignEntry(QStringLiteral("Delete_ApVouch")), nullptr);

    // The entry audits by the condition the list sends (no version).
    SignEntry sign = FindSignEntry(QStringLiteral("Sign_ApVouch"));
    QString text;
    {
        Transaction t(*conn);
        ASSERT_TRUE(sign(session(QStringLiteral("AR")),
                         QStringLiteral("<condition type=\"0\" cLink=\"%1\" cVouchType=\"R0\" cVouchID=\"%2\"/>").arg(a, numberOf(a)),
                         text))
            << text;
        t.commit();
    }
    EXPECT_EQ(checker(a), QStringLiteral("张会计"));

    Transaction t(*conn);
    ListCondition pu;
    EXPECT_FALSE(BatchSign_PurBill(session(QStringLiteral("AP")), pu.toXml()).ok);  // no csubid
    pu.setAttribute(QStringLiteral("csubid"), QStringLiteral("PU"));
    const BatchAnswer none = BatchSign_PurBill(session(QStringLiteral("AP")), pu.toXml());
    EXPECT_TRUE(none.ok) << none.error;
    EXPECT_EQ(none.audited, 0);
    EXPECT_TRUE(BatchSign_SaleBill(session(QStringLiteral("AP")), ListCondition().toXml()).ok);
    t.commit();
}

}  // namespace
