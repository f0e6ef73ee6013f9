// What the services store, tried as an outside caller would, through the
// calls the cards make: a card still holding a deleted document reaches
// no other; contract settlements keep to the field rules, the archives and
// the data rights; amounts are stored as the ledger posts them.
#include "DocTestKit.h"

#include "platform/bank/ChequeRegister.h"
#include "platform/contract/CBusJSD.h"
#include "platform/contract/ContractSettlements.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocList.h"
#include "platform/docsvc/DocRows.h"
#include "platform/docsvc/balance/ContractBalanceBO.h"
#include "platform/docsvc/pur/PurBillBO.h"
#include "platform/docsvc/pur/PurRules.h"
#include "platform/docsvc/sale/SaleBillBO.h"
#include "platform/docsvc/sale/SaleRules.h"
#include "platform/refer/ReferFilter.h"
#include "platform/refer/ReferSource.h"
#include "platform/workflow/ApprovalFlow.h"
#include "support/HostileInputs.h"
#include "support/LedgerInvariants.h"

#include <QDomDocument>
#include <cmath>
#include <functional>
#include <limits>

namespace arap::test {
namespace {

// Builds the request an invoice's audit takes. The key's attribute is named by the caller, SBVID
// for sales and PBVID for purchases. Key, version and number all come from the caller's card, so
// an outdated card sends outdated ones.
QString conditionXml(const char* keyName, const QString& key, const QString& version, const QString& type,
                     const QString& number)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("condition"));
    e.setAttribute(QStringLiteral("type"), 0);
    e.setAttribute(QString::fromLatin1(keyName), key);
    e.setAttribute(QStringLiteral("Zorvts"), version);
    e.setAttribute(QStringLiteral("cVouchType"), type);
    e.setAttribute(QStringLiteral("cVouchID"), number);
    doc.appendChild(e);
    return doc.toString(-1);
}

// Plays the part of the cards against the services: helpers build, save, load, delete and audit
// documents through sessions with a number each, and the tests look at the stored rows through
// conn. Writing helpers open the transaction themselves and commit only when the service accepted.
class StoredValuesTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        // The item and the contract that the helpers below use by code. The contract belongs to
        // customer C001, the partner of settlement().
        conn->exec(QStringLiteral("INSERT INTO Inventory (cInvCode, cInvName, bsale) VALUES ('I001', '电机', 1)"));
        conn->exec(QStringLiteral("INSERT INTO arap_Contract (strContractID, strContractName, strContractKind, "
                                  "strBisectionUnit) VALUES ('HT-1', '整机合同', '销售类合同', 'C001')"));
    }

    // Every column of the row of the key, as text.
    QString row(const QString& table, const QString& key, qint64 id)
    {
        // Table and column names are spliced into the statement, so pass only fixed names; the id
        // is bound. A row that does not exist gives an empty text, and NULL looks the same as an
        // empty value.
        const RecordSet rs = conn->query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, key), {id});
        QStringList out;
        for (const QVariantList& r : rs.rows())
            for (const QVariant& v : r) out << v.toString();
        return out.join(u'|');
    }

    // ------------------------------------------------ sales invoices

    std::unique_ptr<SaleBillBO> sales(int sessionNo) const
    {
        // Each session number is a desktop of its own, so two of these act as two operators on the
        // same invoices.
        auto bo = std::make_unique<SaleBillBO>();
        EXPECT_TRUE(bo->init(0, session("AR", sessionNo)));
        return bo;
    }
    // A new invoice typed as the card types it; its key.
    QString saleInvoice(SaleBillBO& bo, const QString& customer)
    {
        // Head and line are rebuilt after every change, because rowsetValues() hands out values
        // and not a view into the document.
        Card c;
        bo.prepareCard(c.head, false, &c.body);
        QList<RowValues> heads = rowsetValues(c.head);
        heads[0].set(QStringLiteral("cCusCode"), customer);
        c.head = makeRowset(salebill::headFields(), heads);
        EXPECT_EQ(bo.headFieldCheck(QStringLiteral("cCusCode"), c.head, c.body), QString());
        RowValues line;
        // The order matters as it does on the card: when the price is checked, the line already
        // holds the item, the tax rate and the quantity.
        const std::pair<const char*, const char*> typed[] = {
            {"cInvCode", "I001"}, {"iTaxRate", "13"}, {"iQuantity", "2"}, {"iUnitPrice", "100"}};
        for (const auto& [field, value] : typed) {
            line.set(QString::fromLatin1(field), QString::fromLatin1(value));
            QDomDocument one = makeRowset(salebill::bodyFields(), {line});
            EXPECT_EQ(bo.bodyFieldCheck(QString::fromLatin1(field), one, c.head, 1), QString()) << field;
            // Each check may fill in other cells of the line, so the checked line is read back
            // before the next field is typed into it.
            line = rowsetValues(one).value(0);
        }
        c.body = makeRowset(salebill::bodyFields(), {line});
        QString key;
        // A refusal is reported but does not stop the test; the key is then whatever the save left
        // in it.
        EXPECT_EQ(saveSale(bo, c, false, key), QString());
        return key;
    }
    QString saveSale(SaleBillBO& bo, Card& c, bool modify, QString& key)
    {
        // The service works inside the transaction of its caller. A refusal leaves without the
        // commit, so nothing half saved remains. An empty text means the invoice was stored.
        Transaction t(*bo.session().db);
        const QString refusal = bo.save(c.head, c.body, modify, key);
        if (refusal.isEmpty()) t.commit();
        return refusal;
    }
    QString deleteSale(SaleBillBO& bo, const Card& c)
    {
        // The delete gets only the head, so the invoice it means, and its version, are those the
        // card was loaded with.
        Transaction t(*bo.session().db);
        const QString refusal = bo.deleteBill(c.head);
        if (refusal.isEmpty()) t.commit();
        return refusal;
    }
    bool auditSale(SaleBillBO& bo, const Card& c, QString& text)
    {
        Transaction t(*bo.session().db);
        // Taken from the card and not read again from the database; that is what lets a stale card
        // send a stale audit.
        const QString cond = conditionXml("SBVID", c.value("SBVID"), c.value("Zorvts"), c.value("cVouchType"), c.value("cSBVCode"));
        if (!bo.audit(cond, text)) return false;
        t.commit();
        return true;
    }

    // ------------------------------------------------ purchase invoices

    std::unique_ptr<PurBillBO> purchases(int sessionNo) const
    {
        auto bo = std::make_unique<PurBillBO>();
        EXPECT_TRUE(bo->init(4, session("AP", sessionNo), true, QStringLiteral("appurz")));
        return bo;
    }
    Card purCard(PurBillBO& bo, const QString& vendor, const QString& cost)
    {
        // The defaults arrive as elements with a key and a value, and are turned into one head row
        // before the vendor and the account are set.
        QDomDocument defaults;
        bo.AddNew(defaults);
        RowValues h;
        for (QDomElement e = defaults.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            h.set(e.attribute(QStringLiteral("key")), e.attribute(QStringLiteral("value")));
        h.set(QStringLiteral("cVenCode"), vendor);
        h.set(QStringLiteral("cHeadCode"), QStringLiteral("2202"));
        // Only what an operator would type: item, quantity, unit cost and tax rate. The line goes
        // through no field check, so working out its amounts is left to the save.
        RowValues l;
        l.set(QStringLiteral("cInvCode"), QStringLiteral("I001"));
        l.set(QStringLiteral("iPBVQuantity"), QStringLiteral("2"));
        l.set(QStringLiteral("iOriCost"), cost);
        l.set(QStringLiteral("iTaxRate"), QStringLiteral("17"));
        return Card{makeRowset(purbill::headFields(), {h}), makeRowset(purbill::bodyFields(), {l})};
    }
    QString savePur(PurBillBO& bo, Card& c, bool modify, QString& key)
    {
        Transaction t(*bo.session().db);
        // The mode is 1 for changing a stored invoice and 2 for a new one, whose key comes back in
        // key.
        const QString refusal = bo.VoucherSave2(c.head, c.body, modify ? 1 : 2, key);
        if (refusal.isEmpty()) t.commit();
        return refusal;
    }
    Card loadPur(PurBillBO& bo, const QString& key)
    {
        Card c;
        bo.GetVoucherData(c.head, c.body, PurMoveCondition{false}, key);
        return c;
    }
    QString deletePur(PurBillBO& bo, Card& c)
    {
        Transaction t(*bo.session().db);
        const QString refusal = bo.Delete(c.head, c.body);
        if (refusal.isEmpty()) t.commit();
        return refusal;
    }
    bool auditPur(PurBillBO& bo, const Card& c, QString& text)
    {
        Transaction t(*bo.session().db);
        // The bill type on the card is translated to the document type the audit expects. The
        // result is used without a test, so the card must carry a known type.
        const QString cond = conditionXml("PBVID", c.value("PBVID"), c.value("Zorvts"),
                                          purbill::kindOfType(c.value("cPBVBillType"))->type, c.value("cPBVCode"));
        if (!Sign_PurBill(bo.session(), cond, text)) return false;
        t.commit();
        return true;
    }

    // ------------------------------------------------ settlements

    SettlementSpec settlement(const QString& number) const
    {
        // A settlement that is accepted as it stands. Tests change one field of it, so a refusal
        // can be put down to that field.
        SettlementSpec s;
        s.side = Side::AR;
        s.number = number;
        s.date = QDate(2024, 3, 10);
        s.partner = QStringLiteral("C001");
        s.contract = QStringLiteral("HT-1");
        s.department = QStringLiteral("01");
        s.maker = QStringLiteral("合同管理员");
        s.lines << SettlementLine{Money::fromWhole(100), Money(), {}, {}, 0, {}};
        return s;
    }
    QString addSettlement(const SettlementSpec& s)
    {
        // The recorder refuses by throwing. The error becomes text here, so that an empty string
        // means stored and a refusal can be compared like those of the other services.
        try {
            Transaction t(*conn);
            AddContractSettlement(*conn, s);
            t.commit();
            return QString();
        } catch (const Error& e) {
            return e.description();
        }
    }
    DocAnswer run(const std::function<DocAnswer()>& op)
    {
        // The operation runs inside the transaction, which is committed only when the answer is
        // ok.
        Transaction t(*conn);
        const DocAnswer a = op();
        if (a.ok) t.commit();
        return a;
    }
    int ledgerRows(const QString& number)
    {
        // An audited settlement posts one row and one that was not audited none, so the tests read
        // the count as its state.
        return conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cVouchType = '60' AND cVouchID = ?"), {number})
            .toInt();
    }
};

// A card holds document A; another session deletes A and saves B. The
// card's modify, audit and delete reach nothing, B stays as saved, and B
// never gets A's key. Where a key did come again (a database whose keys
// were reused before), the number the request names still tells them apart.
TEST_F(StoredValuesTest, AStaleCardOfADeletedDocumentNeverReachesAnother)
{
    {
        SCOPED_TRACE("other documents");
        // Two sessions at once: the first keeps the outdated card, the second deletes and saves
        // behind its back.
        auto first = service("AR", 1);
        auto second = service("AR", 2);
        const QString a = create(*first, DocSpec{});
        // Loaded while A still exists, so the card carries a link and a version that were once
        // valid.
        Card stale = load(*first, a);
        const qint64 keyA = conn->scalar(QStringLiteral("SELECT Auto_ID FROM Ap_Vouch WHERE cLink = ?"), {a}).toLongLong();
        QString err;
        ASSERT_TRUE(remove(*second, a, err)) << err;
        DocSpec other;
        other.partner = QStringLiteral("C002");
        const QString b = create(*second, other);
        EXPECT_NE(b, a);
        const qint64 keyB = conn->scalar(QStringLiteral("SELECT Auto_ID FROM Ap_Vouch WHERE cLink = ?"), {b}).toLongLong();
        // A new key above that of the deleted document shows the key was not handed out again.
        EXPECT_GT(keyB, keyA);
        // B's whole row is taken before the three attempts and compared after them, so a change in
        // any column would show, not only in the amounts.
        const QString before = row(QStringLiteral("Ap_Vouch"), QStringLiteral("Auto_ID"), keyB);
        EXPECT_FALSE(save(*first, stale, false, err));
        EXPECT_EQ(err, kGone);
        QString text;
        // The version is sent along, as the card would send it.
        EXPECT_FALSE(audit(*first, a, text, stale.value("Zorvts")));
        EXPECT_FALSE(remove(*first, a, err, stale.value("Zorvts")));
        EXPECT_EQ(err, kGone);
        EXPECT_EQ(row(QStringLiteral("Ap_Vouch"), QStringLiteral("Auto_ID"), keyB), before);
    }
    {
        SCOPED_TRACE("sales invoices");
        auto first = sales(1);
        auto second = sales(2);
        const QString a = saleInvoice(*first, QStringLiteral("C001"));
        Card stale;
        first->loadByKey(stale.head, stale.body, a);
        ASSERT_EQ(stale.value("SBVID"), a);
        // The second session deletes with a card it loaded itself, so this delete is refused for
        // nothing.
        Card held;
        second->loadByKey(held.head, held.body, a);
        ASSERT_EQ(deleteSale(*second, held), QString());
        const QString b = saleInvoice(*second, QStringLiteral("C002"));
        EXPECT_GT(b.toLongLong(), a.toLongLong());
        // Tries the stale delete and audit, then expects the row under the given key unchanged and
        // no ledger row of a sales invoice. The row is read anew in each call, so the move to
        // another key further down does not count as a change.
        const auto check = [&](const QString& key) {
            const QString before = row(QStringLiteral("SaleBillVouch"), QStringLiteral("SBVID"), key.toLongLong());
            QString link, text;
            Card modified = stale;
            EXPECT_EQ(deleteSale(*first, modified), kGone);
            EXPECT_FALSE(auditSale(*first, stale, text));
            EXPECT_EQ(row(QStringLiteral("SaleBillVouch"), QStringLiteral("SBVID"), key.toLongLong()), before);
            EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cVouchType = '26'")).toInt(), 0);
        };
        // Here A's key belongs to no invoice at all.
        check(b);
        QString link;
        Card modified = stale;
        EXPECT_EQ(saveSale(*first, modified, true, link), kGone);
        // B moved onto A's key: the number the card names is not B's.
        conn->exec(QStringLiteral("UPDATE SaleBillVouchs SET SBVID = ? WHERE SBVID = ?"), {a.toLongLong(), b.toLongLong()});
        conn->exec(QStringLiteral("UPDATE SaleBillVouch SET SBVID = ? WHERE SBVID = ?"), {a.toLongLong(), b.toLongLong()});
        // Now a row does exist under the key the card sends, and it is B's. A service that looked
        // at the key alone would delete or audit B.
        check(a);
    }
    {
        SCOPED_TRACE("purchase invoices");
        auto first = purchases(1);
        auto second = purchases(2);
        Card newA = purCard(*first, QStringLiteral("V001"), QStringLiteral("100"));
        QString a, b;
        ASSERT_EQ(savePur(*first, newA, false, a), QString());
        Card stale = loadPur(*first, a);
        // As with the sales invoices, the deleting session has its own current card and the first
        // one keeps the outdated one.
        Card held = loadPur(*second, a);
        ASSERT_EQ(deletePur(*second, held), QString());
        Card newB = purCard(*second, QStringLiteral("V002"), QStringLiteral("80"));
        ASSERT_EQ(savePur(*second, newB, false, b), QString());
        EXPECT_GT(b.toLongLong(), a.toLongLong());
        // The same two attempts through the purchase service; the row of the key must come out as
        // it went in.
        const auto check = [&](const QString& key) {
            const QString before = row(QStringLiteral("PurBillVouch"), QStringLiteral("PBVID"), key.toLongLong());
            QString text;
            Card removed = stale;
            EXPECT_EQ(deletePur(*first, removed), kGone);
            EXPECT_FALSE(auditPur(*first, stale, text));
            EXPECT_EQ(row(QStringLiteral("PurBillVouch"), QStringLiteral("PBVID"), key.toLongLong()), before);
        };
        check(b);
        QString key;
        Card modified = stale;
        EXPECT_EQ(savePur(*first, modified, true, key), kGone);
        conn->exec(QStringLiteral("UPDATE PurBillVouchs SET PBVID = ? WHERE PBVID = ?"), {a.toLongLong(), b.toLongLong()});
        conn->exec(QStringLiteral("UPDATE PurBillVouch SET PBVID = ? WHERE PBVID = ?"), {a.toLongLong(), b.toLongLong()});
        // The key matches again but belongs to the invoice of V002, and both requests must still
        // fail.
        check(a);
    }
}

// Values no settlement may carry are refused by the recorder (what
// arapctl add-settlement calls) with the field's caption, and nothing is
// stored; one stored behind the services' back is refused at its audit
// and posts nothing, so no ledger sum overflows.
TEST_F(StoredValuesTest, HostileSettlementValuesAreRefusedWhenRecordedAndWhenAudited)
{
    struct Case {
        const char* name;
        std::function<void(SettlementSpec&)> spoil;
        const char* refusal;
    };
    // Far beyond any text limit tested here, so it also shows that a very long value is refused
    // with a caption and not by the database.
    const QString longText(10000, QLatin1Char('9'));
    // Each row spoils one field. In the row for the local amount the original amount is only -1,
    // so the local one is what gets refused. The dates sit on the edges: 1752-12-31 is the day
    // before 1753 begins, and in a 2024 account set 2026-01-01 is the first day past next year.
    const Case cases[] = {
        {"an amount beyond the range", [](SettlementSpec& s) { s.lines[0].amount_f = *Money::parse("900000000000000"); },
         "原币金额超出金额范围"},
        {"the largest amount there is",
         [](SettlementSpec& s) { s.lines[0].amount_f = Money::fromUnits(std::numeric_limits<int64_t>::max()); },
         "原币金额超出金额范围"},
        {"a local amount beyond the range",
         [](SettlementSpec& s) { s.lines[0] = SettlementLine{Money::fromWhole(-1), *Money::parse("-1000000000000"), {}, {}, 0, {}}; },
         "本币金额超出金额范围"},
        {"a 10,000-character number", [&](SettlementSpec& s) { s.number = longText; }, "结算单号不能超过30个字节"},
        {"a 10,000-character digest", [&](SettlementSpec& s) { s.digest = longText; }, "摘要不能超过60个字节"},
        {"NUL in the digest", [](SettlementSpec& s) { s.digest = QStringLiteral("a") + QChar(0) + QStringLiteral("b"); },
         "摘要中不能含有空字符"},
        {"an unknown customer", [](SettlementSpec& s) { s.partner = QStringLiteral("C999"); }, "客户[C999]不存在"},
        {"no customer", [](SettlementSpec& s) { s.partner.clear(); }, "客户不能为空"},
        {"a vendor on the receivable side", [](SettlementSpec& s) { s.partner = QStringLiteral("V001"); }, "客户[V001]不存在"},
        {"an unknown currency", [](SettlementSpec& s) { s.currency = QStringLiteral("金币"); }, "币种[金币]不存在"},
        {"an unknown department", [](SettlementSpec& s) { s.department = QStringLiteral("99"); }, "部门[99]不存在"},
        {"an unknown contract", [](SettlementSpec& s) { s.contract = QStringLiteral("HT-X"); }, "合同编号[HT-X]不存在"},
        {"a date before 1753", [](SettlementSpec& s) { s.date = QDate(1752, 12, 31); }, "结算日期[1752-12-31]不正确"},
        {"a date after next year", [](SettlementSpec& s) { s.date = QDate(2026, 1, 1); }, "结算日期[2026-01-01]不正确"},
        {"a rate that is no number", [](SettlementSpec& s) { s.rate = std::nan(""); }, "汇率"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettlementSpec s = settlement(QStringLiteral("H1"));
        c.spoil(s);
        // Compared by its beginning, since the text goes on after the caption. The second call, in
        // the message, runs only when the check has failed.
        EXPECT_TRUE(addSettlement(s).startsWith(QString::fromUtf8(c.refusal))) << addSettlement(s);
        // Holds only while nothing has been stored, so the valid settlements have to come after
        // this loop.
        EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM CM_Balance")).toInt(), 0);
    }
    ASSERT_EQ(addSettlement(settlement(QStringLiteral("OK1"))), QString());

    // Stored behind the recorder's back: the audit refuses, nothing posts.
    ASSERT_EQ(addSettlement(settlement(QStringLiteral("RAW1"))), QString());
    ASSERT_EQ(addSettlement(settlement(QStringLiteral("RAW2"))), QString());
    // Written by SQL to get past the recorder. Adding anything positive to the largest 64-bit
    // amount would overflow, so the audit has to refuse before it sums.
    conn->exec(QStringLiteral("UPDATE CM_Balances SET iMoney = ?, iNatMoney = ? WHERE cBalanceID = 'RAW1'"),
               {Money::fromUnits(std::numeric_limits<int64_t>::max()), Money::fromUnits(std::numeric_limits<int64_t>::max())});
    conn->exec(QStringLiteral("UPDATE CM_Balance SET cDwCode = 'C999' WHERE cBalanceID = 'RAW2'"));
    ContractBalanceBO bo(session("AR"));
    QString reply;
    // Only the four characters of the caption are compared.
    EXPECT_EQ(run([&] { return bo.audit({QStringLiteral("RAW1"), false, std::nullopt}, reply); }).reason.left(4), "原币金额");
    EXPECT_EQ(run([&] { return bo.audit({QStringLiteral("RAW2"), false, std::nullopt}, reply); }).reason, "客户[C999]不存在！");
    EXPECT_EQ(ledgerRows(QStringLiteral("RAW1")) + ledgerRows(QStringLiteral("RAW2")), 0);
    // The same audit accepts an untouched settlement, so the two refusals above come from the
    // values and not from the setting.
    EXPECT_TRUE(run([&] { return bo.audit({QStringLiteral("OK1"), false, std::nullopt}, reply); }).ok);
    EXPECT_EQ(ledgerRows(QStringLiteral("OK1")), 1);
    EXPECT_EQ(brokenInvariants(*conn), QString());
}

// The hostile list in a settlement's texts: as the customer, the contract
// and the department never found, so refused with nothing stored; as the
// digest stored exactly (a blank one as none) or refused by its caption. What is stored audits
// and posts one row; the invariants hold.
TEST_F(StoredValuesTest, TheHostileListInASettlementIsRefusedOrStoredAsTyped)
{
    // Gives each attempt a number of its own: HX1, HX2 and HX3 for the unknown codes of the first
    // value, then HD4 for its digest, when the value is not blank. A refusal for a number already
    // in use cannot get in the way.
    int n = 0;
    for (const HostileValue& v : HostileTexts()) {
        SCOPED_TRACE(v.label);
        // Three fields in which a hostile text is a code nobody has. The functions refer to the
        // current value and are used up before the loop moves on.
        const struct {
            const char* caption;
            std::function<void(SettlementSpec&)> put;
        } unknown[] = {{"客户", [&](SettlementSpec& s) { s.partner = v.text; }},
                       {"合同编号", [&](SettlementSpec& s) { s.contract = v.text; }},
                       {"部门", [&](SettlementSpec& s) { s.department = v.text; }}};
        // Taken by reference on purpose: the test below recognises the customer's entry by its
        // address.
        for (const auto& u : unknown) {
            // A blank contract or department is none; a blank customer is refused.
            if (v.text.trimmed().isEmpty() && &u != &unknown[0]) continue;
            SettlementSpec s = settlement(QStringLiteral("HX%1").arg(++n));
            u.put(s);
            const QString refusal = addSettlement(s);
            // Cut to 80 characters so that a very long value does not flood the failure message.
            EXPECT_TRUE(refusal.startsWith(QString::fromUtf8(u.caption))) << refusal.left(80).toStdString();
            EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM CM_Balance WHERE cBalanceID = ?"), {s.number}).toInt(), 0);
        }
        SettlementSpec s = settlement(QStringLiteral("HD%1").arg(++n));
        s.digest = v.text;
        const QString refusal = addSettlement(s);
        // A digest may be refused or stored, but nothing in between: a refusal must name the field
        // and leave no row.
        if (!refusal.isEmpty()) {
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("摘要"))) << refusal.left(80).toStdString();
            EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM CM_Balance WHERE cBalanceID = ?"), {s.number}).toInt(), 0);
            continue;
        }
        // Surrounding blanks are dropped and nothing else is changed, so a digest of blanks only
        // is stored as empty.
        EXPECT_EQ(conn->scalar(QStringLiteral("SELECT cDigest FROM CM_Balance WHERE cBalanceID = ?"), {s.number}).toString(), v.text.trimmed());
        ContractBalanceBO bo(session("AR"));
        QString reply;
        // What was accepted must also get through the audit; a text that only fails there would
        // leave a settlement nobody can finish.
        EXPECT_TRUE(run([&] { return bo.audit({s.number, false, std::nullopt}, reply); }).ok);
        EXPECT_EQ(ledgerRows(s.number), 1);
    }
    EXPECT_EQ(brokenInvariants(*conn), QString());
}

// An operator without the read right of a settlement's customer neither
// pages to it nor loads it, and its audit and cancel are refused before
// anything about its state is said; the write right alone is not enough
// to write.
TEST_F(StoredValuesTest, SettlementsOfCustomersTheOperatorMayNotReadAreNeitherShownNorWritten)
{
    for (const char* n : {"S1", "S2", "S3"}) {
        SettlementSpec s = settlement(QString::fromLatin1(n));
        // S1 and S3 belong to C001 and S2 to C002, the one customer the operator may read later
        // on.
        if (QLatin1String(n) == QLatin1String("S2")) s.partner = QStringLiteral("C002");
        ASSERT_EQ(addSettlement(s), QString());
    }
    {
        // Audited before the restriction is set, so S3 is in an audited state the operator must
        // not learn of.
        ContractBalanceBO boss(session("AR"));
        QString reply;
        ASSERT_TRUE(run([&] { return boss.audit({QStringLiteral("S3"), false, std::nullopt}, reply); }).ok);
    }
    // Has to be set before the next session is made. Both lists name C002 only, which puts S1 and
    // S3 out of reach.
    rights = std::make_shared<TableRights>();
    rights->partnersRestricted = true;
    rights->readPartners = {QStringLiteral("C002")};
    rights->writePartners = {QStringLiteral("C002")};
    ContractBalanceBO bo(session("AR"));
    const QDate enable(2024, 1, 1);
    // Paging sees S2 only, whichever way.
    EXPECT_EQ(bo.neighbour(QString(), 1, false, enable), "S2");
    EXPECT_EQ(bo.neighbour(QString(), 4, false, enable), "S2");
    // Stepping from S2 either way finds nothing, though S1 and S3 lie on both sides of it by
    // number. An empty answer also keeps their numbers hidden.
    EXPECT_EQ(bo.neighbour(QStringLiteral("S2"), 2, false, enable), "");
    EXPECT_EQ(bo.neighbour(QStringLiteral("S2"), 3, false, enable), "");

    CBusJSD card;
    card.ConfigA(session("AR"));
    QDomDocument head, body;
    QString err;
    EXPECT_FALSE(card.GetBalanceData(QStringLiteral("S1"), head, body, err));
    EXPECT_EQ(err, kNoReadRight);
    // The allowed customer still loads, so the refusal of S1 does not come from a card that
    // refuses everything.
    EXPECT_TRUE(card.GetBalanceData(QStringLiteral("S2"), head, body, err)) << err;

    QString reply;
    EXPECT_EQ(run([&] { return bo.audit({QStringLiteral("S1"), false, std::nullopt}, reply); }).reason, kNoReadRight);
    // Audited already, yet the right answers first and names no one.
    EXPECT_EQ(run([&] { return bo.audit({QStringLiteral("S3"), false, std::nullopt}, reply); }).reason, kNoReadRight);
    // Cancelling gives the same text for the audited S3 and for S1, which was not audited, so the
    // answer does not tell the two states apart.
    EXPECT_EQ(run([&] { return bo.cancelAudit({QStringLiteral("S3"), false, std::nullopt}); }).reason, kNoReadRight);
    EXPECT_EQ(run([&] { return bo.cancelAudit({QStringLiteral("S1"), false, std::nullopt}); }).reason, kNoReadRight);
    EXPECT_EQ(ledgerRows(QStringLiteral("S1")), 0);
    // Still the row from the first audit: neither the refused audit nor the refused cancel touched
    // the ledger.
    EXPECT_EQ(ledgerRows(QStringLiteral("S3")), 1);

    // Read but not write: refused with the write right's text.
    rights->readPartners << QStringLiteral("C001");
    // The lists are changed in place and the existing service sees it, so the rights are looked up
    // at each call and not copied when the service is set up.
    const DocAnswer a = run([&] { return bo.audit({QStringLiteral("S1"), false, std::nullopt}, reply); });
    EXPECT_FALSE(a.ok);
    EXPECT_TRUE(a.reason.contains(QStringLiteral("写的权限"))) << a.reason;
    rights->writePartners << QStringLiteral("C001");
    // With both rights the same request goes through, which shows that only the rights stood in
    // its way.
    EXPECT_TRUE(run([&] { return bo.audit({QStringLiteral("S1"), false, std::nullopt}, reply); }).ok);
}

// An amount of four decimals is stored rounded to the account set's two,
// half away from zero, as the ledger posts it: typed on the card, or sent
// straight to the save; documents and ledger then agree.
TEST_F(StoredValuesTest, AmountsAreStoredRoundedAsTheLedgerPostsThem)
{
    auto bo = service("AR");
    DocSpec spec;
    // Head and line carry the same four decimals. Both round to 12.35, so the document still
    // agrees with itself once stored.
    spec.amountF = QStringLiteral("12.3456");
    spec.lines = {LineSpec{QStringLiteral("6001"), QStringLiteral("12.3456"), false}};
    const QString link = create(*bo, spec);
    const RecordSet head = conn->query(QStringLiteral("SELECT iAmount, iAmount_f FROM Ap_Vouch WHERE cLink = ?"), {link});
    EXPECT_EQ(head[QStringLiteral("iAmount_f")].toMoney(), *Money::parse("12.35"));
    EXPECT_EQ(head[QStringLiteral("iAmount")].toMoney(), *Money::parse("12.35"));
    const RecordSet line = conn->query(QStringLiteral("SELECT iAmount_f FROM Ap_Vouchs WHERE cLink = ?"), {link});
    EXPECT_EQ(line[QStringLiteral("iAmount_f")].toMoney(), *Money::parse("12.35"));
    QString text;
    // The audit posts the stored amounts, so it would meet any difference between head and line.
    ASSERT_TRUE(audit(*bo, link, text)) << text;

    // A sales invoice line saved with amounts the card never worked out.
    auto sale = sales(1);
    const QString key = saleInvoice(*sale, QStringLiteral("C001"));
    Card c;
    sale->loadByKey(c.head, c.body, key);
    QList<RowValues> lines = rowsetValues(c.body);
    // The unrounded parts add up: 10.9256 and 1.4200 make 12.3456. Rounded one by one they are
    // 10.93 and 1.42, which make 12.35, the same as the rounded sum, so the line is accepted.
    lines[0].set(QStringLiteral("iMoney"), QStringLiteral("10.9256"));
    lines[0].set(QStringLiteral("iTax"), QStringLiteral("1.4200"));
    lines[0].set(QStringLiteral("iSum"), QStringLiteral("12.3456"));
    lines[0].set(QStringLiteral("iNatMoney"), QStringLiteral("10.9256"));
    lines[0].set(QStringLiteral("iNatTax"), QStringLiteral("1.4200"));
    lines[0].set(QStringLiteral("iNatSum"), QStringLiteral("12.3456"));
    c.body = makeRowset(salebill::bodyFields(), lines);
    QString ignored;
    ASSERT_EQ(saveSale(*sale, c, true, ignored), QString());
    const RecordSet stored = conn->query(QStringLiteral("SELECT iSum, iNatSum, iMoney FROM SaleBillVouchs WHERE SBVID = ?"),
                                         {key.toLongLong()});
    EXPECT_EQ(stored[QStringLiteral("iSum")].toMoney(), *Money::parse("12.35"));
    EXPECT_EQ(stored[QStringLiteral("iNatSum")].toMoney(), *Money::parse("12.35"));
    EXPECT_EQ(stored[QStringLiteral("iMoney")].toMoney(), *Money::parse("10.93"));
    // Loaded again after the save, so the audit names the version stored now and not the one from
    // before.
    Card again;
    sale->loadByKey(again.head, again.body, key);
    ASSERT_TRUE(auditSale(*sale, again, text)) << text;
    // Compares documents and ledger once both kinds have been posted.
    EXPECT_EQ(brokenInvariants(*conn, InvariantScope::Full), QString());
}

// What a card would never send, sent straight to the save of a sales or a
// purchase invoice: refused by the service with the field's caption, and
// nothing is stored; what the card works out is worked out again.
TEST_F(StoredValuesTest, RawSavesOfInvoicesAreCheckedAsTheCardWouldCheckThem)
{
    using Tamper = std::function<void(RowValues& head, RowValues& line)>;
    struct Case {
        const char* name;
        Tamper tamper;
        const char* refusal;
    };
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // 61 letters are 61 bytes, one more than a memo may have and well over the bank name's 50 and
    // the free item's 20. The 31 digits below are one over the 30 of a number.
    const QString memo61 = QString(61, QLatin1Char('m'));
    const QString number31 = QString(31, QLatin1Char('9'));
    // Makes a change to one head field. Name and value are copied into the function, because it is
    // called long after this one has returned.
    const auto head = [](const char* field, QString value) -> Tamper {
        return [field, value](RowValues& h, RowValues&) { h.set(QString::fromLatin1(field), value); };
    };
    const auto line = [](const char* field, QString value) -> Tamper {
        return [field, value](RowValues&, RowValues& l) { l.set(QString::fromLatin1(field), value); };
    };
    {
        SCOPED_TRACE("sales invoices");
        const Case cases[] = {
            {"a memo beyond its bytes", head("cMemo", memo61), "备注不能超过60个字节"},
            {"NUL in the business type", head("cBusType", nul), "业务类型中不能含有空字符"},
            {"a 31-character number", head("cSBVCode", number31), "发票号不能超过30个字节"},
            {"a bank name beyond its bytes", head("cbname", memo61), "开户银行不能超过50个字节"},
            {"an unknown customer", head("cCusCode", QStringLiteral("C999")), "客户[C999]不存在"},
            {"a negative head tax rate", head("iTaxRate", QStringLiteral("-13")), "税率[-13]不正确"},
            {"an unknown inventory", line("cInvCode", QStringLiteral("I999")), "第1行存货[I999]不存在"},
            {"a free item beyond its bytes", line("cFree1", memo61), "第1行自由项1不能超过20个字节"},
            {"a negative line tax rate", line("iTaxRate", QStringLiteral("-13")), "第1行税率[-13]不正确"},
            {"a quantity beyond the range",
             [](RowValues&, RowValues& l) {
                 // Three bad values at once. A price of -5 alone is refused as wrong for a blue
                 // line, so this row also shows that the range of the quantity is looked at before
                 // the price.
                 l.set(QStringLiteral("iQuantity"), QStringLiteral("1e20"));
                 l.set(QStringLiteral("iUnitPrice"), QStringLiteral("-5"));
                 l.set(QStringLiteral("iSum"), QStringLiteral("11.30"));
             },
             "第1行数量超出金额范围"},
            {"a negative price on a blue line", line("iUnitPrice", QStringLiteral("-5")), "蓝字"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto bo = sales(1);
            // A valid invoice is made and loaded to get every field as the service stores it, and
            // then deleted, so that the table is empty when the spoiled copy is sent.
            const QString key = saleInvoice(*bo, QStringLiteral("C001"));
            Card card;
            bo->loadByKey(card.head, card.body, key);
            ASSERT_EQ(deleteSale(*bo, card), QString());
            RowValues h = rowsetValues(card.head).value(0);
            RowValues l = rowsetValues(card.body).value(0);
            // Without its key, number and line key the copy counts as a new invoice and not as a
            // change to the deleted one.
            h.set(QStringLiteral("SBVID"), QString());
            h.set(QStringLiteral("cSBVCode"), QString());
            l.set(QStringLiteral("AutoID"), QString());
            c.tamper(h, l);
            card.head = makeRowset(salebill::headFields(), {h});
            card.body = makeRowset(salebill::bodyFields(), {l});
            QString link;
            const QString refusal = saveSale(*bo, card, false, link);
            // The caption may stand behind the number of the line, so it is looked for anywhere in
            // the text.
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal;
            EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM SaleBillVouch")).toInt(), 0);
        }
        // A sum the money and tax do not make: refused, and a cent apart
        // (each rounded on its own) made again from them.
        auto bo = sales(1);
        const QString key = saleInvoice(*bo, QStringLiteral("C001"));
        Card card;
        bo->loadByKey(card.head, card.body, key);
        const QString before = row(QStringLiteral("SaleBillVouchs"), QStringLiteral("SBVID"), key.toLongLong());
        // Neither 0 nor 10 is near what money and tax make, so both are more than a rounding
        // difference.
        for (const char* sum : {"0", "10"}) {
            // A fresh copy each time, so the first attempt leaves nothing behind in the second.
            Card tampered = card;
            QList<RowValues> lines = rowsetValues(tampered.body);
            lines[0].set(QStringLiteral("iSum"), QString::fromLatin1(sum));
            tampered.body = makeRowset(salebill::bodyFields(), lines);
            QString link;
            EXPECT_TRUE(saveSale(*bo, tampered, true, link).startsWith(QStringLiteral("第1行价税合计[%1]不正确").arg(sum)));
        }
        EXPECT_EQ(row(QStringLiteral("SaleBillVouchs"), QStringLiteral("SBVID"), key.toLongLong()), before);
        QList<RowValues> lines = rowsetValues(card.body);
        // Rounded one by one, 200.005 becomes 200.01 and 26.005 becomes 26.01, which make 226.02.
        // The sum sent is 226.01, a cent less, so it is accepted and replaced.
        lines[0].set(QStringLiteral("iMoney"), QStringLiteral("200.005"));
        lines[0].set(QStringLiteral("iTax"), QStringLiteral("26.005"));
        lines[0].set(QStringLiteral("iSum"), QStringLiteral("226.01"));
        card.body = makeRowset(salebill::bodyFields(), lines);
        QString link;
        ASSERT_EQ(saveSale(*bo, card, true, link), QString());
        const RecordSet stored = conn->query(QStringLiteral("SELECT iMoney, iTax, iSum, iNatSum FROM SaleBillVouchs WHERE SBVID = ?"),
                                             {key.toLongLong()});
        EXPECT_EQ(stored[QStringLiteral("iMoney")].toMoney(), *Money::parse("200.01"));
        EXPECT_EQ(stored[QStringLiteral("iSum")].toMoney(), *Money::parse("226.02"));
        // The local sum was not sent changed, yet it follows the new one, so the save works out
        // the local amounts again too.
        EXPECT_EQ(stored[QStringLiteral("iNatSum")].toMoney(), *Money::parse("226.02"));
    }
    {
        SCOPED_TRACE("purchase invoices");
        // The same kinds of mistake as above, with the field names of a purchase invoice. Those on
        // the line are expected with the line's number in front.
        const Case cases[] = {
            {"a memo beyond its bytes", head("cPBVMemo", memo61), "备注不能超过60个字节"},
            {"NUL in the business type", head("cBusType", nul), "业务类型中不能含有空字符"},
            {"an inbound code beyond its bytes", head("cInCode", number31), "入库单号不能超过30个字节"},
            {"a 31-character number", head("cPBVCode", number31), "发票号不能超过30个字节"},
            {"an unknown vendor", head("cVenCode", QStringLiteral("V999")), "供应商[V999]不存在"},
            {"a negative head tax rate", head("iPBVTaxRate", QStringLiteral("-17")), "税率[-17]不正确"},
            {"an item name beyond its bytes", line("cItemName", memo61), "第1行项目不能超过60个字节"},
            {"an unknown inventory", line("cInvCode", QStringLiteral("I999")), "第1行存货[I999]不存在"},
            {"a negative line tax rate", line("iTaxRate", QStringLiteral("-17")), "第1行税率[-17]不正确"},
            {"a quantity beyond the range", line("iPBVQuantity", QStringLiteral("1e20")), "第1行数量超出金额范围"},
            {"a cost beyond the range", line("iOriCost", QStringLiteral("1e15")), "第1行原币单价超出金额范围"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto bo = purchases(1);
            // No stored invoice is needed as a pattern here, because the helper fills a complete
            // card that has not been saved.
            Card card = purCard(*bo, QStringLiteral("V001"), QStringLiteral("100"));
            RowValues h = rowsetValues(card.head).value(0);
            RowValues l = rowsetValues(card.body).value(0);
            c.tamper(h, l);
            card.head = makeRowset(purbill::headFields(), {h});
            card.body = makeRowset(purbill::bodyFields(), {l});
            QString key;
            const QString refusal = savePur(*bo, card, false, key);
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal;
            EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM PurBillVouch")).toInt(), 0);
        }
        // The user-defined items of the head are stored, not dropped.
        auto bo = purchases(1);
        Card card = purCard(*bo, QStringLiteral("V001"), QStringLiteral("100"));
        RowValues h = rowsetValues(card.head).value(0);
        // One user-defined item holds text and the other a number, so both kinds are seen to reach
        // their columns.
        h.set(QStringLiteral("cDefine1"), QStringLiteral("合同A"));
        h.set(QStringLiteral("cDefine7"), QStringLiteral("2.5"));
        card.head = makeRowset(purbill::headFields(), {h});
        QString key;
        ASSERT_EQ(savePur(*bo, card, false, key), QString());
        const RecordSet stored =
            conn->query(QStringLiteral("SELECT cDefine1, cDefine7 FROM PurBillVouch WHERE PBVID = ?"), {key.toLongLong()});
        EXPECT_EQ(stored[QStringLiteral("cDefine1")].toString(), "合同A");
        EXPECT_DOUBLE_EQ(stored[QStringLiteral("cDefine7")].toDouble(), 2.5);
    }
}

// A rate beyond all reason, typed or sent straight to a save, is refused
// with the caption of the rate or of the amount it would carry beyond the
// range, never with the money layer's own text; nothing is stored.
TEST_F(StoredValuesTest, AnAbsurdRateIsRefusedWithACaption)
{
    // A currency other than the account set's own, so that the rate has something to convert.
    const QString dollar = QStringLiteral("美元");
    struct Case {
        const char* name;
        const char* rate;
    };
    const Case rates[] = {{"a rate beyond what a conversion can hold", "1e30"},
                          {"a rate that carries the amount beyond the range", "1e12"}};
    // The money layer's own message puts an opening bracket behind its words, and the captions
    // have none. A text is good when it is not empty and has no such bracket.
    const auto captioned = [](const QString& refusal) {
        return !refusal.isEmpty() && !refusal.contains(QStringLiteral("金额超出范围 (")) && !refusal.contains(u'(');
    };
    for (const Case& c : rates) {
        SCOPED_TRACE(c.name);
        const QString rate = QString::fromLatin1(c.rate);
        {
            SCOPED_TRACE("sales invoice: the rate typed, then saved");
            auto bo = sales(1);
            const QString key = saleInvoice(*bo, QStringLiteral("C001"));
            Card card;
            bo->loadByKey(card.head, card.body, key);
            const QString before = row(QStringLiteral("SaleBillVouchs"), QStringLiteral("SBVID"), key.toLongLong());
            QList<RowValues> heads = rowsetValues(card.head);
            heads[0].set(QStringLiteral("cexch_name"), dollar);
            card.head = makeRowset(salebill::headFields(), heads);
            // The currency goes through its check first, as on the card, and the rate is typed
            // into the head that this leaves.
            ASSERT_EQ(bo->headFieldCheck(QStringLiteral("cexch_name"), card.head, card.body), QString());
            heads = rowsetValues(card.head);
            heads[0].set(QStringLiteral("iExchRate"), rate);
            card.head = makeRowset(salebill::headFields(), heads);
            QString typed;
            // A refusal may come back as text or be thrown. Both end up in front of the operator,
            // so both are held to the same rule.
            try {
                typed = bo->headFieldCheck(QStringLiteral("iExchRate"), card.head, card.body);
            } catch (const Error& e) {
                typed = e.description();
            }
            EXPECT_TRUE(captioned(typed)) << typed;
            heads[0].set(QStringLiteral("iExchRate"), rate);
            // Built again with the absurd rate, so the save gets it whatever the check before has
            // made of the head.
            card.head = makeRowset(salebill::headFields(), heads);
            QString link;
            QString saved;
            try {
                saved = saveSale(*bo, card, true, link);
            } catch (const Error& e) {
                saved = e.description();
            }
            EXPECT_TRUE(captioned(saved)) << saved;
            // The rate would change the local amounts of the lines, so the line is what must have
            // stayed as it was.
            EXPECT_EQ(row(QStringLiteral("SaleBillVouchs"), QStringLiteral("SBVID"), key.toLongLong()), before);
        }
        {
            SCOPED_TRACE("purchase invoice: the rate typed, then saved");
            auto bo = purchases(1);
            Card card = purCard(*bo, QStringLiteral("V001"), QStringLiteral("100"));
            RowValues h = rowsetValues(card.head).value(0);
            h.set(QStringLiteral("cExch_Name"), dollar);
            h.set(QStringLiteral("cExchRate"), rate);
            card.head = makeRowset(purbill::headFields(), {h});
            QString typed;
            try {
                typed = bo->HeadCheck(QStringLiteral("cExchRate"), card.head, card.body);
            } catch (const Error& e) {
                typed = e.description();
            }
            // The field check of a purchase invoice may let the rate pass; the save below may not.
            EXPECT_TRUE(typed.isEmpty() || captioned(typed)) << typed;
            card.head = makeRowset(purbill::headFields(), {h});
            QString key;
            QString saved;
            try {
                saved = savePur(*bo, card, false, key);
            } catch (const Error& e) {
                saved = e.description();
            }
            EXPECT_TRUE(captioned(saved)) << saved;
            // The card was new, so a refusal has to leave the table empty.
            EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM PurBillVouch")).toInt(), 0);
        }
        {
            SCOPED_TRACE("contract settlement recorded");
            SettlementSpec s = settlement(QStringLiteral("JS-RATE"));
            s.currency = dollar;
            // The recorder takes the rate as a number, so there is no typed text to check, only
            // the value.
            s.rate = rate.toDouble();
            const QString refusal = addSettlement(s);
            EXPECT_TRUE(captioned(refusal)) << refusal;
            EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM CM_Balance")).toInt(), 0);
        }
    }
}

// A daily document dated in a year before the account set's is refused at
// its save with the date's own text (its audit would find no period); the
// first day of the year is taken, and opening invoices and settlements are
// dated before it.
TEST_F(StoredValuesTest, ADailyDocumentOfAnEarlierYearIsRefusedAtSave)
{
    struct Case {
        const char* date;
        bool taken;
    };
    // The account set's year is 2024. The first date misses it by one day, the second by many
    // years, and the third is its first day, which must be taken.
    const Case dates[] = {{"2023-12-31", false}, {"1999-06-01", false}, {"2024-01-01", true}};
    for (const Case& c : dates) {
        SCOPED_TRACE(c.date);
        const QString date = QString::fromLatin1(c.date);
        {
            SCOPED_TRACE("other document");
            auto bo = service("AR");
            DocSpec spec;
            spec.date = date;
            // The card is only filled, not saved, so the save below is the first to see the date.
            Card card = fill(*bo, spec);
            QString err;
            EXPECT_EQ(save(*bo, card, true, err), c.taken) << err;
            if (!c.taken) EXPECT_EQ(err, QStringLiteral("单据日期[%1]不正确！").arg(date));
        }
        {
            SCOPED_TRACE("sales invoice");
            // Saved first with the date a new card has and changed afterwards, so this tries the
            // date on a modification, while the other blocks try it on a new document.
            auto bo = sales(1);
            const QString key = saleInvoice(*bo, QStringLiteral("C001"));
            Card card;
            bo->loadByKey(card.head, card.body, key);
            QList<RowValues> heads = rowsetValues(card.head);
            heads[0].set(QStringLiteral("dDate"), date);
            card.head = makeRowset(salebill::headFields(), heads);
            QString link;
            const QString refusal = saveSale(*bo, card, true, link);
            EXPECT_EQ(refusal, c.taken ? QString() : QStringLiteral("开票日期[%1]不正确！").arg(date));
        }
        {
            SCOPED_TRACE("purchase invoice");
            auto bo = purchases(1);
            Card card = purCard(*bo, QStringLiteral("V001"), QStringLiteral("100"));
            RowValues h = rowsetValues(card.head).value(0);
            h.set(QStringLiteral("dPBVDate"), date);
            card.head = makeRowset(purbill::headFields(), {h});
            QString key;
            const QString refusal = savePur(*bo, card, false, key);
            EXPECT_EQ(refusal, c.taken ? QString() : QStringLiteral("开票日期[%1]不正确！").arg(date));
        }
        {
            SCOPED_TRACE("contract settlement");
            // The date is part of the number, so no two rounds use the same one.
            SettlementSpec s = settlement(QStringLiteral("Y") + date);
            s.date = QDate::fromString(date, Qt::ISODate);
            EXPECT_EQ(addSettlement(s), c.taken ? QString() : QStringLiteral("结算日期[%1]不正确！").arg(date));
        }
    }
    // One stored behind the recorder's back is refused at its audit with
    // the same text, before it is taken for a document of the next year.
    ASSERT_EQ(addSettlement(settlement(QStringLiteral("RAW"))), QString());
    // The recorder would refuse this date, so it is put in by SQL.
    conn->exec(QStringLiteral("UPDATE CM_Balance SET dtProduceDate = ? WHERE cBalanceID = 'RAW'"), {QDate(2023, 6, 30)});
    ContractBalanceBO balances(session("AR"));
    QString reply;
    EXPECT_EQ(run([&] { return balances.audit({QStringLiteral("RAW"), false, std::nullopt}, reply); }).reason,
              "结算日期[2023-06-30]不正确！");
    EXPECT_EQ(ledgerRows(QStringLiteral("RAW")), 0);
    // An opening settlement is dated before the year.
    SettlementSpec opening = settlement(QStringLiteral("QC1"));
    // Marked as opening, a date the daily settlement would be refused for is accepted.
    opening.opening = true;
    opening.date = QDate(2023, 12, 20);
    EXPECT_EQ(addSettlement(opening), QString());

    // An opening purchase invoice is dated before the year.
    auto bo = purchases(1);
    // The flag turns the card to opening invoices. The date is the very one refused above for a
    // daily purchase invoice, so only the kind of invoice makes the difference.
    bo->SetMoveCondition(PurMoveCondition{true});
    Card card = purCard(*bo, QStringLiteral("V001"), QStringLiteral("100"));
    RowValues h = rowsetValues(card.head).value(0);
    h.set(QStringLiteral("dPBVDate"), QStringLiteral("2023-12-31"));
    card.head = makeRowset(purbill::headFields(), {h});
    QString key;
    EXPECT_EQ(savePur(*bo, card, false, key), QString());
}

// NUL, which PostgreSQL cannot bind, is refused by the approval flow, the
// settlement look-ups and the reference filter with the field's caption
// before any statement reaches the database.
TEST_F(StoredValuesTest, NulIsRefusedWithACaptionBeforeItReachesTheDatabase)
{
    // Cut off at the NUL this would read "1", an ordinary number, so a check that stops there
    // would take it for a good one.
    const QString nul = QStringLiteral("1") + QChar(0);
    Session s = session("AP");
    EXPECT_THROW(SetApprovalFlow(s, kPaymentBillKind, {nul}), Error);
    {
        Transaction t(*conn);
        // A working flow with the operator as its one approver, so the decisions below are refused
        // because of the NUL and not because there is no flow.
        SetApprovalFlow(s, kPaymentBillKind, {s.operatorId});
        t.commit();
    }
    clsJorbExamine flow;
    flow.init(s);
    // First the NUL is in the document's number, then in the opinion; each is named by its own
    // caption.
    EXPECT_FALSE(flow.decide(kPaymentBillKind, nul, QStringLiteral("同意"), true));
    EXPECT_EQ(flow.ErrDescript, "单据中不能含有空字符！");
    EXPECT_FALSE(flow.decide(kPaymentBillKind, QStringLiteral("1"), nul, true));
    EXPECT_EQ(flow.ErrDescript, "审批意见中不能含有空字符！");
    EXPECT_TRUE(flow.steps(kPaymentBillKind, nul).isEmpty());
    // No decision was recorded, so the flow still stands at its first approver.
    EXPECT_EQ(flow.nextApprover(kPaymentBillKind, nul), s.operatorId);

    ContractBalanceBO bo(session("AR"));
    QString reply;
    // Called without a transaction, unlike in the other tests: the refusal has to come before any
    // statement is run.
    EXPECT_EQ(bo.audit({nul, false, std::nullopt}, reply).reason, "结算单号中不能含有空字符！");
    EXPECT_EQ(bo.cancelAudit({nul, false, std::nullopt}).reason, "结算单号中不能含有空字符！");
    // Paging has no way to give a reason, so it answers that there is no neighbour.
    EXPECT_EQ(bo.neighbour(nul, 3, false, QDate(2024, 1, 1)), "");
    CBusJSD card;
    card.ConfigA(session("AR"));
    QDomDocument h, b;
    QString err;
    EXPECT_FALSE(card.GetBalanceData(nul, h, b, err));
    EXPECT_EQ(err, "结算单号中不能含有空字符！");

    ReferSource source;
    source.title = QStringLiteral("客户");
    source.table = QStringLiteral("Customer");
    // The caption comes from the column filtered on. Both begin with the same two characters, so
    // one comparison below serves both filters.
    source.columns = {{QStringLiteral("cCusCode"), QStringLiteral("客户编码")}, {QStringLiteral("cCusName"), QStringLiteral("客户名称")}};
    SqlParams params;
    for (const ReferFilter& f : {ReferFilter::equal(QStringLiteral("cCusCode"), nul),
                                 ReferFilter::like({QStringLiteral("cCusName")}, nul)}) {
        try {
            // Building the statement must throw already; it is not run here.
            source.selectSql(f, params, *conn);
            ADD_FAILURE() << "a value with NUL reached the statement";
        } catch (const Error& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("中不能含有空字符"))) << e.description();
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("客户"))) << e.description();
        }
    }
}

// The cheque register keeps what a bill can hold and nothing else, and a
// list page of 2,147,483,647 rows counts its pages without overflowing.
TEST_F(StoredValuesTest, TheChequeRegisterAndListPagingRefuseWhatTheyCannotHold)
{
    // The account that the valid cheque below is drawn on.
    conn->exec(QStringLiteral("INSERT INTO code (ccode, ccode_name, bend, bbank) VALUES ('1002', '银行存款', 1, 1)"));
    // A cheque the register would take. Each case spoils one value of a fresh copy.
    const auto valid = [] {
        ChequeValues v;
        v.account = QStringLiteral("1002");
        v.number = QStringLiteral("ZP001");
        v.settleStyle = QStringLiteral("2");
        v.amount = Money::fromWhole(100);
        v.date = QDate(2024, 3, 15);
        return v;
    };
    struct Case {
        const char* name;
        std::function<void(ChequeValues&)> spoil;
        const char* says;
    };
    // The texts are one byte over their limits: 61 for 60, 101 for 100 and 31 for 30. In a 2024
    // account set 2026-01-01 is the first day past next year.
    const Case cases[] = {
        {"a remark beyond its bytes", [](ChequeValues& v) { v.remark = QString(61, QLatin1Char('r')); }, "备注不能超过60个字节"},
        {"a payee beyond its bytes", [](ChequeValues& v) { v.payee = QString(101, QLatin1Char('p')); }, "收款人不能超过100个字节"},
        {"a negative amount", [](ChequeValues& v) { v.amount = Money::fromWhole(-5); }, "金额[-5.00]不正确"},
        {"an amount beyond the range", [](ChequeValues& v) { v.amount = *Money::parse("10000000000000"); }, "金额超出金额范围"},
        {"a date after next year", [](ChequeValues& v) { v.date = QDate(2026, 1, 1); }, "日期[2026-01-01]不正确"},
        {"a cheque number beyond its bytes", [](ChequeValues& v) { v.number = QString(31, QLatin1Char('9')); }, "支票号不能超过30个字节"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChequeValues v = valid();
        c.spoil(v);
        clsZPDJ reg;
        reg.init(session("AR"));
        // The calls build on each other: init, then the request, then the check that leaves its
        // text in zpmsg. The request itself is well formed and is taken; only the check finds the
        // bad value, and answers 1.
        ASSERT_TRUE(reg.ZPControl(chequeRequest(v)));
        EXPECT_EQ(reg.zpcheck(), 1);
        EXPECT_TRUE(reg.zpmsg.startsWith(QString::fromUtf8(c.says))) << reg.zpmsg;
        Transaction t(*conn);
        // Registering after a failed check must be refused as well. The transaction is not
        // committed in any case.
        EXPECT_FALSE(reg.StartZPDJ(false));
    }
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM arap_Cheque")).toInt(), 0);
    // NUL cannot travel in a request at all: the register does not take it.
    for (const auto& spoil : {std::function<void(ChequeValues&)>([](ChequeValues& v) { v.account += QChar(0); }),
                              std::function<void(ChequeValues&)>([](ChequeValues& v) { v.payee = QString(QChar(0)); })}) {
        // One function puts the NUL behind a good account and the other makes it the whole payee.
        // Their type is written out in the list because two lambdas have no type in common.
        ChequeValues nul = valid();
        spoil(nul);
        clsZPDJ reg;
        reg.init(session("AR"));
        EXPECT_FALSE(reg.ZPControl(chequeRequest(nul)));
    }

    auto bo = service("AR");
    create(*bo, DocSpec{});
    create(*bo, DocSpec{});
    DocListQuery list(*conn, Side::AR, QString());
    // With the usual rounding up, rows plus page size minus one, two rows would already exceed the
    // largest int. The answer is the number of documents found.
    EXPECT_EQ(list.Open(ListCondition().toXml(), std::numeric_limits<int>::max()), 2);
    EXPECT_EQ(list.PageCount(), 1);
    EXPECT_EQ(list.Page(1).recordCount(), 2);
    // A page number beyond the last gives the last page, not an empty one.
    EXPECT_EQ(list.Page(std::numeric_limits<int>::max()).recordCount(), 2);
    list.Close();
}

}  // namespace
}  // namespace arap::test
