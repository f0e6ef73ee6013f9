// What a card's check, save and audit of one document read: a save right
// after its check does not check again, an audit right after the save does
// not search again, and neither shortcut lets a changed document through.
#include "DocTestKit.h"

#include "platform/docsvc/DocXml.h"
#include "shell/RsHelpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace arap;
using namespace arap::test;

namespace {

void setHead(Card& c, const QString& field, const QString& value)
{
    for (QDomElement e : RowsetRows(c.head)) e.setAttribute(field, value);
}

void setLine(Card& c, int row, const QString& field, const QString& value)
{
    QDomElement e = RowsetRows(c.body).at(row - 1);
    e.setAttribute(field, value);
}

// A line the card deleted travels marked "D".
void addDeletedLine(Card& c)
{
    QDomElement data = c.body.documentElement().lastChildElement();
    QDomElement row = c.body.createElement(QStringLiteral("z:row"));
    row.setAttribute(QStringLiteral("Auto_id"), QStringLiteral("999"));
    row.setAttribute(QStringLiteral("editprop"), QStringLiteral("D"));
    data.appendChild(row);
}

class ReadOnceTest : public DocFixture {
protected:
    // Statements sent so far on the account connection and its counter.
    qint64 runs() const { return conn->statementCounts().runs + conn->counterConnection().statementCounts().runs; }

    static DocSpec withLine()
    {
        DocSpec spec;
        spec.lines = {{QStringLiteral("6001"), QStringLiteral("100.00")}};
        return spec;
    }

    // Audits the saved card at the version it shows, counting statements.
    qint64 auditRuns(ApVouchBO& bo, const Card& card)
    {
        const QString link = card.value(QStringLiteral("cLink"));
        QString err;
        const qint64 at = runs();
        EXPECT_TRUE(bo.audit(auditCondition(link, card.value(QStringLiteral("Zorvts")), link.left(2),
                                            card.value(QStringLiteral("cVouchID"))),
                             err))
            << err;
        return runs() - at;
    }

    // The statements of a new document's check, save and audit in one
    // transaction, as a batch runs them; `between` is what the card does
    // after the check.
    struct Steps {
        qint64 check = 0, save = 0, audit = 0;
    };
    Steps steps(ApVouchBO& bo, bool checkFirst, const std::function<void(Card&)>& between = {})
    {
        Card card = fill(bo, withLine());
        Steps s;
        QString err;
        Transaction t(*conn);
        qint64 at = runs();
        if (checkFirst) {
            EXPECT_TRUE(bo.check(card.head, card.body, err, true)) << err;
            s.check = runs() - at;
            if (between) between(card);
        }
        at = runs();
        EXPECT_TRUE(bo.save(card.head, card.body, err, true)) << err;
        s.save = runs() - at;
        s.audit = auditRuns(bo, card);
        t.commit();
        return s;
    }
};

TEST_F(ReadOnceTest, ASaveAfterItsCheckAndAnAuditAfterItsSaveReadNothingAgain)
{
    auto bo = service("AR");
    // A save on its own checks the document itself.
    const Steps alone = steps(*bo, false);
    // The card marks the head checked and adds its deleted lines between
    // check and save: the same document still.
    const Steps checked = steps(*bo, true, [](Card& c) {
        setHead(c, QStringLiteral("bChecked"), QStringLiteral("1"));
        addDeletedLine(c);
    });
    EXPECT_GT(checked.check, 0);
    EXPECT_EQ(checked.save, alone.save - checked.check);
    // The first audit read the type's class; the service keeps it.
    EXPECT_EQ(checked.audit, alone.audit - 1);

    // The audit of a document saved before the last one searches for it.
    Card earlier = fill(*bo, withLine());
    Card last = fill(*bo, withLine());
    QString err;
    ASSERT_TRUE(save(*bo, earlier, true, err)) << err;
    ASSERT_TRUE(save(*bo, last, true, err)) << err;
    Transaction t(*conn);
    EXPECT_EQ(auditRuns(*bo, earlier), checked.audit + 1);
    t.commit();
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail")).toInt(), 3);
}

TEST_F(ReadOnceTest, ADocumentChangedAfterItsCheckIsCheckedAgainAtSave)
{
    struct Case {
        const char* name;
        std::function<void(Card&)> change;
        QString refusal;
    };
    const Case cases[] = {
        {"unknown partner on the head", [](Card& c) { setHead(c, "cDwCode", "C999"); }, "客户[C999]不存在！"},
        {"unknown account on a line", [](Card& c) { setLine(c, 1, "cCode", "9999"); }, "第1行科目[9999]不存在！"},
        {"line amount off balance",
         [](Card& c) {
             setLine(c, 1, "iAmount_f", "90.00");
             setLine(c, 1, "iAmount", "90.00");
         },
         "表头金额与表体金额不平衡。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bo = service("AR");
        Card card = fill(*bo, withLine());
        QString err;
        ASSERT_TRUE(bo->check(card.head, card.body, err, true)) << err;
        c.change(card);
        EXPECT_FALSE(bo->save(card.head, card.body, err, true));
        EXPECT_EQ(err, c.refusal);
    }
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_Vouch").toInt(), 0);
}

TEST_F(ReadOnceTest, AnAuditAfterTheSaveNeverWritesADocumentChangedSince)
{
    auto first = service("AR");
    auto second = service("AR", 2);
    Card card = fill(*first, withLine());
    QString err;
    ASSERT_TRUE(first->check(card.head, card.body, err, true)) << err;
    ASSERT_TRUE(first->save(card.head, card.body, err, true)) << err;
    const QString link = card.value("cLink");
    const QString savedVersion = card.value("Zorvts");

    // Another user changes it before the first one audits.
    Card theirs = load(*second, link);
    ASSERT_TRUE(second->fieldChange(headCell("cDigest", "改过"), theirs.head, theirs.body, err)) << err;
    ASSERT_TRUE(save(*second, theirs, false, err)) << err;
    ASSERT_NE(storedVersion(link), savedVersion);

    EXPECT_FALSE(first->audit(auditCondition(link, savedVersion, link.left(2), card.value("cVouchID")), err));
    EXPECT_TRUE(err.isEmpty()) << err;
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_Detail").toInt(), 0);
    EXPECT_TRUE(load(*first, link).value("cCheckMan").isEmpty());
    // At the version stored now it is audited, with the changed digest.
    EXPECT_TRUE(audit(*first, link, err)) << err;
    EXPECT_EQ(conn->scalar("SELECT cDigest FROM Ap_Detail WHERE cCancelNo = ?", {"JZ" + link}).toString(), "改过");
}

}  // namespace
