// The card control and the other-document service together, wired as the
// document card wires them: the service's template, its rowsets in the
// control, each edit through the service's field change, new lines with
// the service's defaults, and the control's rowsets saved, lines deleted
// on the card included.
#include "platform/db/Db.h"
#include "platform/db/RowsetXml.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/StoredCardTemplates.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/VoucherModel.h"
#include "support/LoginFixture.h"

using namespace arap;

namespace {

// The card's answers to the control: the service decides every field.
class ServiceCard : public VoucherEvents {
public:
    // Both references must outlive this object, which owns neither the service nor the control.
    ServiceCard(ApVouchBO& bo, VoucherModel& card) : m_bo(bo), m_card(card) {}

    // value goes both ways: it arrives as typed and, once accepted, leaves as the service put it
    // in the head, so the control shows the service's form. After a refusal it is left as typed
    // and cancel is 1.
    void headCellCheck(const QString& key, QString& value, int& cancel) override
    {
        apply(headCell(key, value), cancel);
        if (cancel == 0) value = rowsetValues(m_head).first().value(key);
    }
    void bodyCellCheck(QString& value, int& cancel, int line, int column) override
    {
        // The control names a body cell by column number, while the service's cell address needs
        // the field key.
        const QString key = m_card.bodyField(column).key;
        apply(bodyCell(line, key, value), cancel);
        if (cancel == 0) value = rowsetValues(m_body).value(line - 1).value(key);
    }
    // Writes back just the new line. Unlike apply(), it leaves the head and the other lines on the
    // card as they are.
    void newBodyLine(int line) override
    {
        QDomDocument head, body;
        m_card.getVoucherData(head, body);
        m_bo.newBodyLine(head, body, line);
        m_card.replaceLine(line, lineOf(body, line));
    }

    // Filled by fieldChange() through apply(); meaningful after an edit was refused.
    QString refusal;

private:
    // Packs one line as a rowset of its own, the shape replaceLine() takes. A line number outside
    // the rowset gives an empty row, because QList::value() returns a default there.
    static QDomDocument lineOf(const QDomDocument& body, int line)
    {
        const QList<RowValues> rows = rowsetValues(body);
        return makeRowset(ApVouchBO::bodyFields(), {rows.value(line - 1)});
    }

    // One edit's round trip: the card's current rowsets go to the service, which changes them in
    // place, and the result is put back on the card. A refusal returns before anything is put
    // back, so the card keeps its earlier values.
    void apply(const QString& cell, int& cancel)
    {
        m_card.getVoucherData(m_head, m_body);
        if (!m_bo.fieldChange(cell, m_head, m_body, refusal)) {
            cancel = 1;
            return;
        }
        const RowValues head = rowsetValues(m_head).first();
        // The whole head and all the card's lines are put back, not just the edited cell, since
        // one change can fill others: entering cDwCode also fills cCusAbbName.
        for (const auto& [key, value] : head.items()) m_card.setHeadText(key, value);
        for (int line = 1; line <= m_card.rowCount(); ++line) m_card.replaceLine(line, lineOf(m_body, line));
    }

    ApVouchBO& m_bo;
    VoucherModel& m_card;
    // The rowsets of the latest apply(). The two cell checks read the accepted value from them, so
    // apply() has to run first.
    QDomDocument m_head, m_body;
};

class CardServiceTest : public test::LoginFixture {
protected:
    bool demoCompany() const override { return true; }

    // The login comes first because init() takes the logged-in operator. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override
    {
        LoginFixture::SetUp();
        loginAs(QStringLiteral("boss"), QStringLiteral("主管"), {}, QStringLiteral("AR"), true);
        std::shared_ptr<Db> conn;
        std::shared_ptr<SysInfo> info;
        QString err;
        ASSERT_TRUE(bo.init(*g.gLogin, conn, info, err)) << err.toStdString();
    }

    // Looks the column up by key, so the tests don't depend on the template's column order.
    int column(const char* key) const { return card.bodyColumn(QString::fromUtf8(key)); }

    ApVouchBO bo;
    VoucherModel card;
};

// Follows one document from a blank card to a stored one, then loads it again and deletes a line.
// head and body are reused throughout, so each step works on what the step before left in them.
TEST_F(CardServiceTest, TheControlEntersSavesAndDeletesLinesThroughTheService)
{
    int vtId = 0;
    QString err;
    ASSERT_TRUE(bo.newCardTemplate(QStringLiteral("AR04"), vtId, err));
    EXPECT_EQ(vtId, CardTemplates(db(), QString(), true).defaultTemplate(QStringLiteral("AR04")));
    QDomDocument head, body;
    ASSERT_TRUE(bo.load(loadCondition(0, QString(), true, QStringLiteral("R0"), 0), head, body, vtId, err)) << err.toStdString();
    // The control gets its template and its events before newVoucher() hands it the rowsets.
    card.setTemplate(bo.cardTemplate(QStringLiteral("AR04"), vtId));
    ServiceCard events(bo, card);
    card.setEvents(&events);
    card.newVoucher(VoucherModel::kNewCard, head, body);
    EXPECT_EQ(card.headText(QStringLiteral("VT_ID")), QString::number(vtId));

    // The service fills what hangs on the partner; it refuses an unknown one.
    ASSERT_TRUE(card.editHead(QStringLiteral("cDwCode"), QStringLiteral("C003")));
    EXPECT_FALSE(card.headText(QStringLiteral("cCusAbbName")).isEmpty());
    EXPECT_FALSE(card.editHead(QStringLiteral("cDwCode"), QStringLiteral("NOBODY")));
    // The refused partner never reached the card: apply() returned before writing back, so C003
    // stands.
    EXPECT_EQ(card.headText(QStringLiteral("cDwCode")), QStringLiteral("C003"));
    EXPECT_FALSE(events.refusal.isEmpty());
    // Typed with a thousands separator on purpose; the default of the second line below shows it
    // was read as 1500.
    ASSERT_TRUE(card.editHead(QStringLiteral("iAmount_f"), QStringLiteral("1,500")));
    ASSERT_TRUE(card.editHead(QStringLiteral("cDigest"), QStringLiteral("设备调试")));

    // Two lines with the service's defaults, the second balancing the head.
    ASSERT_EQ(card.addLine(), 1);
    EXPECT_EQ(card.bodyText(1, QStringLiteral("cDirection")), QStringLiteral("贷"));
    // Must be entered before the second line is added, because that line's default amount is what
    // remains of the head.
    ASSERT_TRUE(card.editBody(1, column("iAmount_f"), QStringLiteral("1000")));
    ASSERT_TRUE(card.editBody(1, column("cCode"), QStringLiteral("6051")));
    ASSERT_EQ(card.addLine(), 2);
    EXPECT_EQ(card.bodyText(2, QStringLiteral("iAmount")), QStringLiteral("500.00"));
    // Looks up the lowest 2221 account with bend set instead of fixing a code the chart of
    // accounts might not hold.
    const QString tax =
        db().scalar(QStringLiteral("SELECT ccode FROM code WHERE bend = 1 AND ccode LIKE '2221%' ORDER BY ccode LIMIT 1")).toString();
    ASSERT_TRUE(card.editBody(2, column("cCode"), tax));

    QString message;
    ASSERT_TRUE(card.headCheck(message)) << message.toStdString();
    ASSERT_TRUE(card.bodyCheck(message)) << message.toStdString();
    // Fetched again after the edits: check() and save() see these documents, not the card itself.
    card.getVoucherData(head, body);
    ASSERT_TRUE(bo.check(head, body, err, true)) << err.toStdString();
    {
        Transaction t(db());
        ASSERT_TRUE(bo.save(head, body, err, true)) << err.toStdString();
        t.commit();
    }
    // Read from head after save(), and the key for finding the stored rows from here on.
    const QString link = rowsetValues(head).first().value(QStringLiteral("cLink"));
    ASSERT_FALSE(link.isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Ap_Vouchs WHERE cLink = ?"), {link}).toInt(), 2);

    // Modifying: the first line deleted on the card, its amount moved.
    int stored = 0;
    // This time the document is loaded by its link, and stored receives the template it was saved
    // with.
    ASSERT_TRUE(bo.load(loadCondition(1, link, std::nullopt, QStringLiteral("R0"), 0), head, body, stored, err));
    EXPECT_EQ(stored, vtId);
    card.setEditMode(VoucherModel::kEdit);
    card.setVoucherData(head, body);
    ASSERT_EQ(card.rowCount(), 2);
    const QString kept = card.bodyText(2, QStringLiteral("Auto_id"));
    ASSERT_TRUE(card.deleteLine(1));
    // The remaining line takes over the full head amount: its own 500 plus the 1000 of the deleted
    // line.
    ASSERT_TRUE(card.editBody(1, column("iAmount_f"), QStringLiteral("1500")));
    card.getVoucherData(head, body);
    // A deleted line stays in the rowset, behind the live one and marked D, so that save() can
    // tell which stored row to remove.
    EXPECT_EQ(RowsetRows(body).last().attribute(QStringLiteral("editprop")), QStringLiteral("D"));
    ASSERT_TRUE(bo.check(head, body, err, false)) << err.toStdString();
    {
        Transaction t(db());
        ASSERT_TRUE(bo.save(head, body, err, false)) << err.toStdString();
        t.commit();
    }
    const RecordSet lines = db().query(QStringLiteral("SELECT Auto_id, iAmount FROM Ap_Vouchs WHERE cLink = ?"), {link});
    ASSERT_EQ(lines.recordCount(), 1);
    // The same Auto_id shows the surviving row was updated in place, not deleted and inserted
    // anew.
    EXPECT_EQ(lines[QStringLiteral("Auto_id")].toString(), kept);
    EXPECT_EQ(lines[QStringLiteral("iAmount")].toMoney(), Money::fromWhole(1500));
}

// Having no usable template is not an error: newCardTemplate() still returns true and gives 0 as
// the id.
TEST_F(CardServiceTest, TheServiceOffersOnlyTemplatesTheOperatorMayUse)
{
    const int seeded = CardTemplates(db(), QString(), true).defaultTemplate(QStringLiteral("AR04"));
    CardTemplates(db(), QString(), true).setUsers(seeded, {QStringLiteral("somebody")});
    loginAs(QStringLiteral("clerk"), QStringLiteral("出纳"), {QStringLiteral("AR0501")});
    ApVouchBO other;
    std::shared_ptr<Db> conn;
    std::shared_ptr<SysInfo> info;
    QString err;
    ASSERT_TRUE(other.init(*g.gLogin, conn, info, err)) << err.toStdString();
    // Starts at -1 so that the 0 expected below must come from the call.
    int vtId = -1;
    ASSERT_TRUE(other.newCardTemplate(QStringLiteral("AR04"), vtId, err));
    EXPECT_EQ(vtId, 0);
    // A stored document still shows with the card number's template.
    vtId = seeded;
    // The user list limits what is offered for a new card, not a lookup by a known id.
    EXPECT_GT(other.cardTemplate(QStringLiteral("AR04"), vtId).recordCount(), 0);
}

// A null connection gives 0 and an empty record set, so callers need no check of their own.
TEST_F(CardServiceTest, StoredTemplatesWithoutAConnectionOfferNone)
{
    StoredCardTemplates none(nullptr, QStringLiteral("demo"), true);
    EXPECT_EQ(none.newCardTemplate(QStringLiteral("AR04")), 0);
    EXPECT_EQ(none.cardTemplate(QStringLiteral("AR04"), 1).recordCount(), 0);
    // With the account's connection the same operator gets the seeded one.
    const int seeded = CardTemplates(db(), QString(), true).defaultTemplate(QStringLiteral("AR04"));
    // Without this guard, a missing seed would make both sides of the next comparison 0 and let it
    // pass.
    ASSERT_GT(seeded, 0);
    StoredCardTemplates stored(g.gDb.Conn, QStringLiteral("demo"), true);
    EXPECT_EQ(stored.newCardTemplate(QStringLiteral("AR04")), seeded);
    EXPECT_GT(stored.cardTemplate(QStringLiteral("AR04"), seeded).recordCount(), 0);
}

}  // namespace
