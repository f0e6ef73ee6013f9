// The sales invoice service driven as its card drives it: save in a
// transaction, reload, copy, delete, audit and cancel audit, on a small
// account set (the field checks: salebill_fields_test.cpp).
#include "SaleBillKit.h"

#include "platform/db/Error.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/docsvc/PartnerCredit.h"
#include "platform/docsvc/sale/SaleBillSign.h"
#include "support/LedgerInvariants.h"

namespace arap::test {
namespace {

TEST_F(SaleBillTest, SavedInvoiceReloadsCopiesAndDeletesWithoutTouchingTheLedger)
{
    auto bo = sales();
    const QString link = create(*bo);
    ASSERT_FALSE(link.isEmpty());
    Card c = load(*bo, link);
    EXPECT_EQ(c.value("SBVID"), link);
    EXPECT_EQ(c.value("cSBVCode"), "00000001");
    EXPECT_EQ(c.value("cCusAbbName"), "华东机电");
    EXPECT_EQ(c.value("cMaker"), "张会计");
    EXPECT_EQ(c.value("cChecker"), "张会计");  // counts as reviewed while sales keeps no invoices
    EXPECT_EQ(c.value("cVerifier"), "");
    EXPECT_EQ(c.value("Zorvts"), "0");
    ASSERT_EQ(c.lineCount(), 2);
    EXPECT_EQ(c.line(1, "iSum"), "226.00");
    EXPECT_EQ(c.line(2, "iMoney"), "151.50");
    EXPECT_EQ(c.line(2, "iTax"), "19.70");
    EXPECT_EQ(c.line(2, "iNatSum"), "171.20");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail"), 0);

    // A copy is a new invoice of the same lines.
    conn->exec(QStringLiteral("UPDATE SaleBillVouchs SET iMoneySum = 5, cClue = 'V1' WHERE SBVID = ?"), {link.toLongLong()});
    c = load(*bo, link);
    bo->prepareCard(c.head, true, &c.body);
    for (const char* f : {"SBVID", "cSBVCode", "Zorvts", "cVerifier"}) EXPECT_EQ(c.value(f), "") << f;
    for (const char* f : {"AutoID", "SBVID", "iMoneySum", "cClue"}) EXPECT_EQ(c.line(1, f), "") << f;
    EXPECT_EQ(c.line(1, "iSum"), "226.00");
    QString copy;
    ASSERT_EQ(save(*bo, c, false, copy), QString());
    EXPECT_NE(copy, link);
    EXPECT_EQ(c.value("cSBVCode"), "00000002");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouchs WHERE SBVID = ? AND COALESCE(cClue, '') = '' AND COALESCE(iMoneySum, 0) = 0",
                    {copy.toLongLong()}),
              2);

    EXPECT_EQ(remove(*bo, link), QString());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouch WHERE SBVID = ?", {link.toLongLong()}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouchs WHERE SBVID = ?", {link.toLongLong()}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouchs"), 2);
    EXPECT_EQ(load(*bo, link).value("SBVID"), "");
    EXPECT_EQ(remove(*bo, link), kGone);
}

TEST_F(SaleBillTest, SaveRefusesWhatCannotBeStoredAndStoresNothing)
{
    struct Case {
        const char* name;
        InvoiceInput invoice;
        std::function<void(SaleBillTest&, Card&)> tamper;
        QString refusal;
    };
    InvoiceInput red;
    red.kind = 1;
    InvoiceInput foreign;
    foreign.currency = QStringLiteral("美元");
    const auto lineField = [](const char* name, const char* value) {
        return [=](SaleBillTest&, Card& c) {
            QList<RowValues> rows = rowsetValues(c.body);
            rows[0].set(QString::fromLatin1(name), QString::fromUtf8(value));
            c.body = makeRowset(salebill::bodyFields(), rows);
        };
    };
    const auto headField = [](const char* name, const char* value) {
        return [=](SaleBillTest&, Card& c) {
            setField(c.head, salebill::headFields(), QString::fromLatin1(name), QString::fromUtf8(value));
        };
    };
    const std::vector<Case> cases{
        {"blue with a negative line", {}, lineField("iSum", "-1"), salebill::kBlueNegative},
        {"blue with a negative quantity", {}, lineField("iQuantity", "-2"), salebill::kBlueNegative},
        {"red with a positive line", red, [](SaleBillTest&, Card&) {}, salebill::kRedPositive},
        {"no line with an inventory", {}, lineField("cInvCode", ""), salebill::kNoLines},
        {"every line deleted", {},
         [](SaleBillTest&, Card& c) {
             QList<RowValues> rows = rowsetValues(c.body);
             for (RowValues& r : rows) r.set(QStringLiteral("editprop"), QStringLiteral("D"));
             c.body = makeRowset(salebill::bodyFields(), rows);
         },
         salebill::kNoLines},
        {"unknown inventory", {}, lineField("cInvCode", "I999"), QStringLiteral("第1行存货[I999]不存在！")},
        {"foreign without a rate", foreign, headField("iExchRate", "0"), QStringLiteral("外币发票必须输入汇率！")},
        {"unknown customer", {}, headField("cCusCode", "C999"), QStringLiteral("客户[C999]不存在！")},
        {"no customer", {}, headField("cCusCode", ""), QStringLiteral("客户不能为空！")},
        {"a date in a closed month",
         {},
         [](SaleBillTest& t, Card&) { t.setLastClosed(3); },
         QStringLiteral("单据日期所在月已结账，请重新输入日期")},
        {"a memo beyond its bytes", {}, headField("cMemo", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一"),
         QStringLiteral("备注不能超过60个字节")},
        {"a customer the operator may not write",
         {},
         [](SaleBillTest& t, Card&) {
             t.rights = std::make_shared<TableRights>();
             t.rights->partnersRestricted = true;
             t.rights->readPartners = {QStringLiteral("C001")};
         },
         QStringLiteral("您没有使用客户[C001 华东机电有限公司]写的权限。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rights.reset();
        setLastClosed(0);
        auto bo = sales(c.invoice.kind);
        Card card = fill(*bo, c.invoice);
        c.tamper(*this, card);
        bo = sales(c.invoice.kind);
        QString link;
        const QString refusal = save(*bo, card, false, link);
        EXPECT_TRUE(refusal.startsWith(c.refusal)) << refusal;
        EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouch"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouchs"), 0);
    }
}

TEST_F(SaleBillTest, TypedNumbersAndDuplicatesFollowTheRule)
{
    auto bo = sales();
    InvoiceInput typed;
    typed.number = QStringLiteral("X-1");
    EXPECT_FALSE(create(*bo, typed).isEmpty());
    // The rule replaces a duplicate by a fresh number...
    Card c = fill(*bo, typed);
    QString link;
    ASSERT_EQ(save(*bo, c, false, link), QString());
    EXPECT_EQ(c.value("cSBVCode"), "00000001");
    // ...unless it keeps typed numbers only.
    conn->exec(QStringLiteral("UPDATE arap_NumberRule SET bRetake = 0 WHERE CardNumber = '26'"));
    c = fill(*bo, typed);
    EXPECT_EQ(save(*bo, c, false, link), salebill::kDuplicateNumber);
    // The number shown at Add is not a typed one: it is drawn at save.
    QDomDocument rule;
    const QString shown = bo->number(c.head, rule);
    EXPECT_EQ(rule.documentElement().attribute(QStringLiteral("允许手工修改")), "True");
    EXPECT_EQ(rule.documentElement().attribute(QStringLiteral("重号自动重取")), "False");
    c = fill(*bo, {});
    setField(c.head, salebill::headFields(), QStringLiteral("cSBVCode"), shown);
    auto other = sales(0, 2);
    ASSERT_FALSE(create(*other).isEmpty());
    ASSERT_EQ(save(*bo, c, false, link), QString());
    EXPECT_NE(c.value("cSBVCode"), shown);
}

TEST_F(SaleBillTest, ModifyAndDeleteOnlyWhatIsStoredUnauditedAtTheVersionRead)
{
    auto first = sales(0, 1);
    auto second = sales(0, 2);
    const QString link = create(*first);
    Card mine = load(*first, link);
    Card theirs = load(*second, link);

    // A save that changes nothing keeps the version.
    QString out;
    ASSERT_EQ(save(*first, mine, true, out), QString());
    EXPECT_EQ(version(link), "0");

    setField(mine.head, salebill::headFields(), QStringLiteral("cMemo"), QStringLiteral("改过"));
    ASSERT_EQ(save(*first, mine, true, out), QString());
    EXPECT_EQ(out, link);
    EXPECT_EQ(version(link), "1");
    EXPECT_EQ(mine.value("Zorvts"), "1");

    setField(theirs.head, salebill::headFields(), QStringLiteral("cMemo"), QStringLiteral("也改"));
    EXPECT_EQ(save(*second, theirs, true, out), kStale);
    {
        Transaction t(*second->session().db);
        EXPECT_EQ(second->deleteBill(theirs.head), kStale);
    }

    // A line removed on the card goes from the store.
    QList<RowValues> rows = rowsetValues(mine.body);
    rows[1].set(QStringLiteral("editprop"), QStringLiteral("D"));
    mine.body = makeRowset(salebill::bodyFields(), rows);
    ASSERT_EQ(save(*first, mine, true, out), QString());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouchs WHERE SBVID = ?", {link.toLongLong()}), 1);
    EXPECT_EQ(version(link), "2");

    QString text;
    ASSERT_TRUE(audit(*first, link, text)) << text;
    mine = load(*first, link);
    EXPECT_EQ(save(*first, mine, true, out), "该单据已审核，不能修改。");
    EXPECT_EQ(remove(*first, link), "该单据已审核，不能删除。");

    const QString opening = create(*first);
    conn->exec(QStringLiteral("UPDATE SaleBillVouch SET bIAFirst = 1 WHERE SBVID = ?"), {opening.toLongLong()});
    Card o = load(*first, opening);
    EXPECT_EQ(save(*first, o, true, out), "此发票为存货系统期初，不能删改。");
    EXPECT_EQ(remove(*first, opening), "此发票为存货系统期初，不能删改。");
}

TEST_F(SaleBillTest, AuditWritesOneOwnRowPerLineAsStored)
{
    struct Case {
        const char* name;
        InvoiceInput invoice;
        const char* sign;
    };
    InvoiceInput blue;
    blue.lines = {LineIn{QStringLiteral("I001"), QStringLiteral("2"), QStringLiteral("100"), QStringLiteral("13")},
                  LineIn{QStringLiteral("I002"), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("0")}};
    InvoiceInput red = blue;
    red.kind = 1;
    red.lines = {LineIn{QStringLiteral("I001"), QStringLiteral("-2"), QStringLiteral("100"), QStringLiteral("13")},
                 LineIn{QStringLiteral("I002"), QStringLiteral("-1"), QStringLiteral("10"), QStringLiteral("0")}};
    InvoiceInput foreign = blue;
    foreign.currency = QStringLiteral("美元");
    foreign.date = QStringLiteral("2024-04-02");
    const std::vector<Case> cases{{"blue", blue, "Z"}, {"red", red, "F"}, {"foreign", foreign, "Z"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bo = sales(c.invoice.kind);
        const QString link = create(*bo, c.invoice);
        conn->exec(QStringLiteral("UPDATE SaleBillVouch SET cHeadCode = '1122', cMemo = '货款' WHERE SBVID = ?"), {link.toLongLong()});
        QString text;
        ASSERT_TRUE(audit(*bo, link, text)) << text;
        const RecordSet h = conn->query(QStringLiteral("SELECT * FROM SaleBillVouch WHERE SBVID = ?"), {link.toLongLong()});
        const QString number = h[QStringLiteral("cSBVCode")].toString();
        QDomDocument reply;
        ASSERT_TRUE(reply.setContent(text)) << text;
        EXPECT_EQ(reply.documentElement().tagName(), "root");
        EXPECT_EQ(reply.documentElement().attribute(QStringLiteral("cProcStyle")), "26");
        EXPECT_EQ(reply.documentElement().attribute(QStringLiteral("cCancelNo")), "JZ26" + number);
        EXPECT_EQ(h[QStringLiteral("cVerifier")].toString(), "张会计");
        EXPECT_EQ(h[QStringLiteral("Zorvts")].toInt(), 1);
        const RecordSet lines = conn->query(QStringLiteral("SELECT * FROM SaleBillVouchs WHERE SBVID = ? ORDER BY AutoID"),
                                            {link.toLongLong()});
        const RecordSet rows = conn->query(QStringLiteral("SELECT * FROM Ap_Detail WHERE cCancelNo = ? ORDER BY Auto_ID"),
                                           {"JZ26" + number});
        ASSERT_EQ(rows.recordCount(), 2);
        for (int r = 0; r < 2; ++r) {
            SCOPED_TRACE(r);
            const auto row = [&](const char* f) { return rows.at(r, QString::fromLatin1(f)); };
            const auto line = [&](const char* f) { return lines.at(r, QString::fromLatin1(f)); };
            EXPECT_EQ(row("cFlag").toString(), "AR");
            EXPECT_EQ(row("cVouchType").toString(), "26");
            EXPECT_EQ(row("cVouchID").toString(), number);
            EXPECT_EQ(row("cProcStyle").toString(), "26");
            EXPECT_EQ(row("iFlag").toInt(), 0);
            EXPECT_EQ(row("cDwCode").toString(), "C001");
            EXPECT_EQ(row("cDeptCode").toString(), "01");
            EXPECT_EQ(row("cPerson").toString(), "P01");
            EXPECT_EQ(row("cSign").toString(), c.sign);
            EXPECT_EQ(row("iDAmount").toMoney(), line("iNatSum").toMoney());
            EXPECT_EQ(row("iDAmount_f").toMoney(), line("iSum").toMoney());
            EXPECT_EQ(row("iDAmount_s").toDouble(), line("iQuantity").toDouble());
            EXPECT_EQ(row("iCAmount").toMoney(), Money());
            EXPECT_EQ(row("iBVid").toInt64(), line("AutoID").toInt64());
            EXPECT_EQ(row("cInvCode").toString(), line("cInvCode").toString());
            EXPECT_DOUBLE_EQ(row("iPrice").toDouble(), line("iTaxUnitPrice").toDouble());
            EXPECT_EQ(row("cCode").toString(), "1122");
            EXPECT_EQ(row("cDigest").toString(), "货款");
            EXPECT_EQ(row("cExch_Name").toString(), h[QStringLiteral("cexch_name")].toString());
            EXPECT_EQ(row("iPeriod").toInt(), c.invoice.date.isEmpty() ? 3 : 4);
            EXPECT_TRUE(row("cPZID").isNull());
        }
        EXPECT_EQ(rows.at(0, QStringLiteral("iDAmount")).toMoney(),
                  c.invoice.kind == 1 ? -Money::fromWhole(226) : c.invoice.currency.isEmpty() ? Money::fromWhole(226) : Money::fromCents(160460));
    }
}

// What one invoice's save and the audit right after it send, as the card
// commits them: the lines go in one statement each way and the partner's
// accounts are read once, so a longer invoice costs no more statements.
// The accounts are read in the audit's own transaction, so a change
// another user makes to them is posted by the next audit.
TEST_F(SaleBillTest, SaveAndAuditCostTheSameStatementsWhateverTheLinesAndPostTheAccountsStoredNow)
{
    setPartnerAccounts();
    auto bo = sales();
    const auto runs = [this] { return conn->statementCounts().runs + conn->counterConnection().statementCounts().runs; };
    // Saves and audits an invoice of n lines; its statements, and its key.
    const auto saveAndAudit = [&](int n, QString& link) {
        InvoiceInput in;
        in.lines = QList<LineIn>(n, LineIn{});
        Card c = fill(*bo, in);
        const qint64 at = runs();
        Transaction t(*conn);
        EXPECT_EQ(bo->save(c.head, c.body, false, link), QString());
        QString text;
        EXPECT_TRUE(bo->audit(auditXml(link, c.value(QStringLiteral("Zorvts")), c.value(QStringLiteral("cVouchType")),
                                       c.value(QStringLiteral("cSBVCode"))),
                              text))
            << text;
        t.commit();
        return runs() - at;
    };
    QString first, one, two, five;
    saveAndAudit(2, first);  // the service reads its numbering rule and type class once
    const qint64 oneLine = saveAndAudit(1, one);
    const qint64 twoLines = saveAndAudit(2, two);
    const qint64 fiveLines = saveAndAudit(5, five);
    EXPECT_EQ(fiveLines, twoLines);
    // A single line's ledger row goes alone, with the posting's guard.
    EXPECT_EQ(oneLine, twoLines - 1);
    // BEGIN, the check's read, the numbering rule (a new card reads it
    // afresh), the number, head, lines, the audit's read of head and lines,
    // its update, the accounts, two ledger inserts, COMMIT.
    EXPECT_LE(twoLines, 13);
    const auto accounts = [this](const QString& link) {
        return conn->query(QStringLiteral("SELECT DISTINCT cCode FROM Ap_Detail WHERE cVouchType = '26' AND cVouchID = "
                                          "(SELECT cSBVCode FROM SaleBillVouch WHERE SBVID = ?)"),
                           {link.toLongLong()});
    };
    EXPECT_EQ(accounts(five).recordCount(), 1);
    EXPECT_EQ(accounts(five).at(0, 0).toString(), "112211");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE iBVid IN (SELECT AutoID FROM SaleBillVouchs WHERE SBVID = ?)",
                    {five.toLongLong()}),
              5);

    // Another user moves the customer's control account; the same service's
    // next audit posts to the new one.
    conn->exec(QStringLiteral("UPDATE Ap_CtrlCode SET cCtrlCode = '112299' WHERE cKeyCode = 'C001' AND cFlag = 'AR'"));
    QString after;
    saveAndAudit(1, after);
    EXPECT_EQ(accounts(after).at(0, 0).toString(), "112299");
    EXPECT_EQ(accounts(one).at(0, 0).toString(), "112211");
}

// The audit right after a save takes the invoice as the save stored it and
// reads nothing again, but only while it is still stored so: whatever a
// second session did between the save and the audit is refused as the
// audit of the stored invoice refuses it, or posted as stored.
TEST_F(SaleBillTest, AuditRightAfterSaveReadsNothingAgainAndSeesWhatASecondSessionChanged)
{
    setPartnerAccounts();
    struct Case {
        const char* name;
        std::function<void(SaleBillTest&, SaleBillBO& second, const QString& link)> between;
        bool audited;
        QString refusal;
        QString itemCode;  // of the own rows when audited
        QString orderNo;
    };
    const auto exec = [](SaleBillBO& second, const char* sql, const QString& link) {
        second.session().db->exec(QString::fromUtf8(sql), {link.toLongLong()});
    };
    const std::vector<Case> cases{
        {"nothing", [](SaleBillTest&, SaleBillBO&, const QString&) {}, true, QString(), QString(), QString()},
        {"modified through its service",
         [](SaleBillTest& t, SaleBillBO& second, const QString& link) {
             Card c = t.load(second, link);
             setField(c.head, salebill::headFields(), QStringLiteral("cMemo"), QStringLiteral("别人改过"));
             QString out;
             ASSERT_EQ(t.save(second, c, true, out), QString());
         },
         false, QString(), QString(), QString()},
        {"audited there first",
         [](SaleBillTest& t, SaleBillBO& second, const QString& link) {
             QString text;
             ASSERT_TRUE(t.audit(second, link, text)) << text;
         },
         false, QString(), QString(), QString()},
        {"invalidated", [&](SaleBillTest&, SaleBillBO& second, const QString& link) {
             exec(second, "UPDATE SaleBillVouch SET cInvalider = '王' WHERE SBVID = ?", link);
         },
         false, QString(), QString(), QString()},
        {"deleted", [&](SaleBillTest&, SaleBillBO& second, const QString& link) {
             exec(second, "DELETE FROM SaleBillVouchs WHERE SBVID = ?", link);
             exec(second, "DELETE FROM SaleBillVouch WHERE SBVID = ?", link);
         },
         false, QString(), QString(), QString()},
        {"settled on the spot", [&](SaleBillTest&, SaleBillBO& second, const QString& link) {
             exec(second, "UPDATE SaleBillVouch SET bpayment = 1 WHERE SBVID = ?", link);
         },
         false, QStringLiteral("现结发票暂不能审核。"), QString(), QString()},
        {"order number set without the version", [&](SaleBillTest&, SaleBillBO& second, const QString& link) {
             exec(second, "UPDATE SaleBillVouch SET cSOCode = 'SO-7' WHERE SBVID = ?", link);
         },
         true, QString(), QString(), QStringLiteral("SO-7")},
        {"a voucher's link and item on the lines", [&](SaleBillTest&, SaleBillBO& second, const QString& link) {
             exec(second, "UPDATE SaleBillVouchs SET cClue = 'PZ1', cItem_Class = '00', cItemCode = 'X9' WHERE SBVID = ?", link);
         },
         true, QString(), QStringLiteral("X9"), QString()},
        {"a line removed without the version", [&](SaleBillTest&, SaleBillBO& second, const QString& link) {
             second.session().db->exec(QStringLiteral("DELETE FROM SaleBillVouchs WHERE AutoID = (SELECT MAX(AutoID) FROM "
                                                      "SaleBillVouchs WHERE SBVID = ?)"),
                                       {link.toLongLong()});
         },
         true, QString(), QString(), QString()},
    };
    const auto runs = [this] { return conn->statementCounts().runs; };
    qint64 fastest = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bo = sales(0, 1);
        auto second = sales(0, 2);
        Card card = fill(*bo, {});
        QString link;
        ASSERT_EQ(save(*bo, card, false, link), QString());
        c.between(*this, *second, link);
        const QString before = snapshot();
        const QString condition = auditXml(link, card.value(QStringLiteral("Zorvts")), card.value(QStringLiteral("cVouchType")),
                                           card.value(QStringLiteral("cSBVCode")));
        QString text = QStringLiteral("x");
        const qint64 at = runs();
        bool ok = false;
        {
            Transaction t(*conn);
            ok = bo->audit(condition, text);
            if (ok) t.commit();
        }
        const qint64 spent = runs() - at;
        EXPECT_EQ(ok, c.audited) << text.toStdString();
        if (!c.audited) {
            EXPECT_EQ(text, c.refusal);
            EXPECT_EQ(snapshot(), before);
            continue;
        }
        const int lines = count("SELECT COUNT(*) FROM SaleBillVouchs WHERE SBVID = ?", {link.toLongLong()});
        const RecordSet own = conn->query(QStringLiteral("SELECT iBVid, cItemCode, cOrderNo FROM Ap_Detail WHERE cCancelNo = ? "
                                                         "ORDER BY iBVid"),
                                          {"JZ26" + card.value(QStringLiteral("cSBVCode"))});
        ASSERT_EQ(own.recordCount(), lines);
        for (int r = 0; r < own.recordCount(); ++r) {
            EXPECT_EQ(own.at(r, QStringLiteral("cItemCode")).toString(), c.itemCode) << r;
            EXPECT_EQ(own.at(r, QStringLiteral("cOrderNo")).toString(), c.orderNo) << r;
        }
        EXPECT_FALSE(version(link).isEmpty());
        if (QLatin1String(c.name) == QLatin1String("nothing")) fastest = spent;
        // Whatever changed is read again.
        else EXPECT_GT(spent, fastest);
    }
    // Untouched, the audit reads neither head nor lines, which the audit
    // by a service that did not save the invoice reads.
    auto bo = sales(0, 1);
    const QString link = create(*bo);
    auto other = sales(0, 1);
    const QString asStored = condition(link);
    const qint64 at = runs();
    Transaction t(*conn);
    QString text;
    ASSERT_TRUE(other->audit(asStored, text)) << text.toStdString();
    t.commit();
    EXPECT_EQ(fastest, runs() - at - 2);
}

// Saved and audited in one transaction, the audit trusts the save's rows
// only while nothing ran through the connection between the two: a change
// made there in the same transaction is seen as a second session's is.
TEST_F(SaleBillTest, AuditInTheSaveTransactionSeesWhatRanBetween)
{
    setPartnerAccounts();
    struct Case {
        const char* name;
        const char* between;  // run on the same connection; "" nothing
        bool audited;
        QString refusal;
        QString itemCode;  // of the own rows when audited
        QString orderNo;
        int lines;
    };
    const std::vector<Case> cases{
        {"nothing", "", true, QString(), QString(), QString(), 2},
        {"invalidated", "UPDATE SaleBillVouch SET cInvalider = '王' WHERE SBVID = ?", false, QString(), QString(), QString(), 0},
        {"audited", "UPDATE SaleBillVouch SET cVerifier = '王' WHERE SBVID = ?", false, QString(), QString(), QString(), 0},
        {"settled on the spot", "UPDATE SaleBillVouch SET bpayment = 1 WHERE SBVID = ?", false,
         QStringLiteral("现结发票暂不能审核。"), QString(), QString(), 0},
        {"order number set without the version", "UPDATE SaleBillVouch SET cSOCode = 'SO-7' WHERE SBVID = ?", true,
         QString(), QString(), QStringLiteral("SO-7"), 2},
        {"a voucher's link and item on the lines",
         "UPDATE SaleBillVouchs SET cClue = 'PZ1', cItem_Class = '00', cItemCode = 'X9' WHERE SBVID = ?", true, QString(),
         QStringLiteral("X9"), QString(), 2},
        {"a line removed", "DELETE FROM SaleBillVouchs WHERE AutoID = (SELECT MAX(AutoID) FROM SaleBillVouchs WHERE SBVID = ?)",
         true, QString(), QString(), QString(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bo = sales();
        InvoiceInput in;
        in.lines = QList<LineIn>(2, LineIn{});
        Card card = fill(*bo, in);
        Transaction t(*conn);
        QString link;
        ASSERT_EQ(bo->save(card.head, card.body, false, link), QString());
        if (*c.between) conn->exec(QString::fromUtf8(c.between), {link.toLongLong()});
        const QString before = snapshot();
        QString text = QStringLiteral("x");
        const bool ok = bo->audit(auditXml(link, card.value(QStringLiteral("Zorvts")), card.value(QStringLiteral("cVouchType")),
                                           card.value(QStringLiteral("cSBVCode"))),
                                  text);
        EXPECT_EQ(ok, c.audited) << text.toStdString();
        if (!c.audited) {
            EXPECT_EQ(text, c.refusal);
            EXPECT_EQ(snapshot(), before);
            continue;
        }
        const RecordSet own = conn->query(QStringLiteral("SELECT iBVid, cItemCode, cOrderNo FROM Ap_Detail WHERE cCancelNo = ? "
                                                         "ORDER BY iBVid"),
                                          {"JZ26" + card.value(QStringLiteral("cSBVCode"))});
        ASSERT_EQ(own.recordCount(), c.lines);
        for (int r = 0; r < own.recordCount(); ++r) {
            EXPECT_EQ(own.at(r, QStringLiteral("cItemCode")).toString(), c.itemCode) << r;
            EXPECT_EQ(own.at(r, QStringLiteral("cOrderNo")).toString(), c.orderNo) << r;
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouch WHERE SBVID = ? AND cVerifier = ?",
                        {link.toLongLong(), QStringLiteral("张会计")}),
                  1);
        t.commit();
    }
}

// The own rows carry the invoice's order number.
TEST_F(SaleBillTest, OwnRowsCarryTheOrderNumber)
{
    auto bo = sales();
    const QString link = create(*bo);
    conn->exec(QStringLiteral("UPDATE SaleBillVouch SET cSOCode = 'SO-0042' WHERE SBVID = ?"), {link.toLongLong()});
    QString text;
    ASSERT_TRUE(audit(*bo, link, text)) << text.toStdString();
    const QString number =
        conn->scalar(QStringLiteral("SELECT cSBVCode FROM SaleBillVouch WHERE SBVID = ?"), {link.toLongLong()}).toString();
    const RecordSet rows =
        conn->query(QStringLiteral("SELECT cOrderNo FROM Ap_Detail WHERE cCancelNo = ? ORDER BY Auto_ID"), {"JZ26" + number});
    ASSERT_EQ(rows.recordCount(), 2);
    for (int r = 0; r < rows.recordCount(); ++r) EXPECT_EQ(rows.at(r, QStringLiteral("cOrderNo")).toString(), "SO-0042") << r;
}

TEST_F(SaleBillTest, AuditRefusalsLeaveTheInvoiceAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(SaleBillTest&, const QString& link)> arrange;
        QString version;  // "*": the stored one
        bool cash;
        QString refusal;
    };
    const std::vector<Case> cases{
        {"not reviewed by sales",
         [](SaleBillTest& t, const QString& l) { t.conn->exec("UPDATE SaleBillVouch SET cChecker = NULL WHERE SBVID = ?", {l.toLongLong()}); },
         "*", false, "此发票尚未在销售系统复核，暂时不能审核。"},
        {"invalidated",
         [](SaleBillTest& t, const QString& l) { t.conn->exec("UPDATE SaleBillVouch SET cInvalider = '王' WHERE SBVID = ?", {l.toLongLong()}); },
         "*", false, ""},
        {"stale", [](SaleBillTest&, const QString&) {}, "7", false, ""},
        {"settled on the spot", [](SaleBillTest&, const QString&) {}, "*", true, "现结发票暂不能审核。"},
        {"posting month closed", [](SaleBillTest& t, const QString&) { t.setLastClosed(3); }, "*", false,
         "3月份已结账，请修改选项中的[单据审核日期依据]。"},
        {"posting date outside the year",
         [](SaleBillTest& t, const QString& l) { t.conn->exec("UPDATE SaleBillVouch SET dDate = '2025-01-05' WHERE SBVID = ?", {l.toLongLong()}); },
         "*", false, "下年度单据不能在本年度审核，若想审核请修改选项中的[单据审核日期依据]。"},
        {"gone", [](SaleBillTest& t, const QString& l) { t.conn->exec("DELETE FROM SaleBillVouch WHERE SBVID = ?", {l.toLongLong()}); },
         "*", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLastClosed(0);
        auto bo = sales();
        const QString link = create(*bo);
        // The card's condition, read before anything else happens.
        const QString sent = condition(link, c.version, c.cash);
        c.arrange(*this, link);
        bo = sales();
        const QString before = snapshot();
        QString text = QStringLiteral("x");
        {
            Transaction t(*conn);
            EXPECT_FALSE(bo->audit(sent, text));
        }
        EXPECT_EQ(text, c.refusal);
        EXPECT_EQ(snapshot(), before);
    }
    auto bo = sales();
    const QString link = create(*bo);
    QString text;
    ASSERT_TRUE(audit(*bo, link, text)) << text;
    EXPECT_FALSE(audit(*bo, link, text));
    EXPECT_EQ(text, "");
}

TEST_F(SaleBillTest, CancelAuditTakesTheRowsBackUnlessSomethingFollowed)
{
    auto bo = sales();
    const QString link = create(*bo);
    QString text;
    EXPECT_FALSE(cancelAudit(*bo, link, text));
    EXPECT_EQ(text, kNotAudited);
    const QString saved = snapshot();
    ASSERT_TRUE(audit(*bo, link, text)) << text;
    ASSERT_TRUE(cancelAudit(*bo, link, text)) << text;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail"), 0);
    EXPECT_EQ(version(link), "2");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouch WHERE cVerifier IS NULL"), 1);
    EXPECT_EQ(lockBook->held(), 0);
    // Apart from the version the invoice is as saved.
    conn->exec(QStringLiteral("UPDATE SaleBillVouch SET Zorvts = 0"));
    EXPECT_EQ(snapshot(), saved);

    struct Case {
        const char* name;
        std::function<void(SaleBillTest&, const QString& number)> arrange;
        QString refusal;
    };
    const std::vector<Case> cases{
        {"a voucher on a line", [](SaleBillTest& t, const QString&) { t.conn->exec("UPDATE SaleBillVouchs SET cClue = 'PZ1'"); },
         kVouchered},
        {"a write-off names it",
         [](SaleBillTest& t, const QString& n) {
             t.conn->exec("INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, cCoVouchType, cCoVouchID, cProcStyle, "
                          "cCancelNo, cDwCode) VALUES ('AR', 3, '48', 'S1', '26', ?, '9P', 'HX1', 'C001')",
                          {n});
         },
         QStringLiteral("已核销,不能恢复")},
        {"its month closed since", [](SaleBillTest& t, const QString&) { t.setLastClosed(3); }, kPostingMonthClosed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn->exec(QStringLiteral("DELETE FROM Ap_Detail"));
        conn->exec(QStringLiteral("UPDATE SaleBillVouchs SET cClue = NULL"));
        setLastClosed(0);
        bo = sales();
        const QString l = create(*bo);
        ASSERT_TRUE(audit(*bo, l, text)) << text;
        const QString number = load(*bo, l).value("cSBVCode");
        c.arrange(*this, number);
        bo = sales();
        const QString before = snapshot();
        EXPECT_FALSE(cancelAudit(*bo, l, text));
        EXPECT_EQ(text, c.refusal);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(lockBook->held(), 0);
    }
}

TEST_F(SaleBillTest, NavigationGoesByNumberAmongReadableReviewedInvoicesOfTheKind)
{
    auto bo = sales();
    InvoiceInput other;
    other.customer = QStringLiteral("C002");
    const QString a = create(*bo);
    const QString b = create(*bo, other);
    const QString c = create(*bo);
    const QString d = create(*bo);
    InvoiceInput red;
    red.kind = 1;
    red.lines = {LineIn{QStringLiteral("I001"), QStringLiteral("-1")}};
    auto redBo = sales(1);
    const QString r = create(*redBo, red);
    create(*sales(2));  // another type
    conn->exec(QStringLiteral("UPDATE SaleBillVouch SET cChecker = NULL WHERE SBVID = ?"), {d.toLongLong()});

    rights = std::make_shared<TableRights>();
    rights->partnersRestricted = true;
    rights->readPartners = {QStringLiteral("C001")};
    bo = sales();
    bo->setReviewedOnly(true);
    Card card;
    const auto at = [&](SaleBillBO::Location where) {
        bo->loadAt(where, card.head, card.body);
        return card.value("SBVID");
    };
    EXPECT_EQ(at(SaleBillBO::Location::First), a);
    EXPECT_TRUE(bo->atBegin());
    EXPECT_FALSE(bo->atEnd());
    EXPECT_EQ(at(SaleBillBO::Location::Next), c);  // b's customer may not be read
    EXPECT_TRUE(bo->atEnd());                      // d is not reviewed
    EXPECT_EQ(at(SaleBillBO::Location::Next), c);
    EXPECT_EQ(at(SaleBillBO::Location::Previous), a);
    EXPECT_EQ(at(SaleBillBO::Location::Last), c);
    bo->loadByKey(card.head, card.body, b);
    EXPECT_EQ(card.value("SBVID"), "");

    // Deleting the last one: the card then asks for the previous one.
    rights.reset();
    bo = sales();
    bo->setReviewedOnly(true);
    bo->loadByKey(card.head, card.body, c);
    EXPECT_EQ(remove(*bo, c), QString());
    EXPECT_EQ(at(SaleBillBO::Location::Previous), b);

    redBo->setReviewedOnly(true);
    redBo->loadAt(SaleBillBO::Location::First, card.head, card.body);
    EXPECT_EQ(card.value("SBVID"), r);
    EXPECT_TRUE(redBo->atBegin() && redBo->atEnd());
}

TEST_F(SaleBillTest, InvariantsHoldAfterEverySequence)
{
    using Step = std::function<void(SaleBillTest&, SaleBillBO&, QString& link, const InvoiceInput&)>;
    const Step save = [](SaleBillTest& t, SaleBillBO& bo, QString& l, const InvoiceInput& invoice) { l = t.create(bo, invoice); };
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
        ASSERT_GE(rows.size(), 2);
        rows[0].set(QStringLiteral("editprop"), QStringLiteral("D"));
        RowValues added = rows[1];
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
    red.lines = {LineIn{QStringLiteral("I001"), QStringLiteral("-2")}, LineIn{QStringLiteral("I002"), QStringLiteral("-1")}};
    struct Sequence {
        const char* name;
        InvoiceInput invoice;
        std::vector<Step> steps;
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
        conn->exec(QStringLiteral("DELETE FROM Ap_Detail"));
        conn->exec(QStringLiteral("DELETE FROM SaleBillVouchs"));
        conn->exec(QStringLiteral("DELETE FROM SaleBillVouch"));
        const QString empty = snapshot();
        auto bo = sales(seq.invoice.kind);
        QString link;
        qint64 lastVersion = -1;
        int step = 0;
        for (const Step& run : seq.steps) {
            SCOPED_TRACE(++step);
            run(*this, *bo, link, seq.invoice);
            const QString broken = brokenInvariants(*conn);
            EXPECT_TRUE(broken.isEmpty()) << broken;
            EXPECT_EQ(brokenInvoiceSums(*conn), QString());
            const QVariant v = conn->scalar(QStringLiteral("SELECT Zorvts FROM SaleBillVouch WHERE SBVID = ?"), {link.toLongLong()});
            if (v.isValid()) {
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

TEST_F(SaleBillTest, AFailureAtAnyWriteLeavesTheDatabaseAsBefore)
{
    using Arrange = std::function<QString(SaleBillTest&, SaleBillBO&)>;
    using Run = std::function<bool(SaleBillTest&, SaleBillBO&, const QString& link, QString& err)>;
    struct FaultCase {
        const char* name;
        Arrange arrange;
        Run run;
    };
    const auto ok = [](const QString& refusal, QString& err) {
        err = refusal;
        return refusal.isEmpty();
    };
    const std::vector<FaultCase> cases{
        {"save", [](SaleBillTest&, SaleBillBO&) { return QString(); },
         [ok](SaleBillTest& t, SaleBillBO& bo, const QString&, QString& err) {
             Card c = t.fill(bo, {});
             QString link;
             return ok(t.save(bo, c, false, link), err);
         }},
        {"modify", [](SaleBillTest& t, SaleBillBO& bo) { return t.create(bo); },
         [ok](SaleBillTest& t, SaleBillBO& bo, const QString& l, QString& err) {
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
        for (;; ++failAt) {
            SCOPED_TRACE(failAt);
            ASSERT_LT(failAt, 50) << "the operation never completed";
            const QString before = snapshot();
            int writes = 0;
            Session s = session("AR");
            s.beforeWrite = [&writes, failAt](const QString& sql) {
                if (++writes == failAt) throw DbError(sql, QStringLiteral("injected failure"), QStringLiteral("XX000"));
            };
            bo->init(0, s);
            QString err;
            const bool done = c.run(*this, *bo, link, err);
            EXPECT_EQ(lockBook->held(), 0);
            if (writes < failAt) {
                EXPECT_TRUE(done) << err;
                break;
            }
            EXPECT_FALSE(done);
            EXPECT_EQ(err, "injected failure");
            EXPECT_EQ(snapshot(), before);
        }
        EXPECT_GT(failAt, 1) << "the operation writes nothing";
        const QString broken = brokenInvariants(*conn);
        EXPECT_TRUE(broken.isEmpty()) << broken;
    }
}


// The processing list audits by name over a fresh service, not the card's.
TEST_F(SaleBillTest, AuditEntryPointsByNameRunTheServiceRules)
{
    auto bo = sales();
    const QString link = create(*bo);
    const Session s = session("AR", 1);
    const auto sign = [&](bool cancel, const QString& condition, QString& text) {
        Transaction t(*s.db);
        const bool ok = cancel ? CancelSign_SaleBill(s, condition, text) : Sign_SaleBill(s, condition, text);
        if (ok) t.commit();
        return ok;
    };
    QString text;
    EXPECT_FALSE(sign(true, condition(link), text));
    EXPECT_EQ(text, kNotAudited);

    // Refusals change nothing; each says what the service says.
    struct Case {
        const char* name;
        QString condition;
        QString refusal;
    };
    const QString number = load(*bo, link).value("cSBVCode");
    const std::vector<Case> refused{
        {"stale version", condition(link, QStringLiteral("9")), ""},
        {"settled on the spot", condition(link, QStringLiteral("*"), true), "现结发票暂不能审核。"},
        {"no such invoice", auditXml(QStringLiteral("999999"), QStringLiteral("0"), QStringLiteral("26"), QStringLiteral("X-1")), ""},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const QString before = snapshot();
        text = QStringLiteral("x");
        EXPECT_FALSE(sign(false, c.condition, text));
        EXPECT_EQ(text, c.refusal);
        EXPECT_EQ(snapshot(), before);
    }

    // Accepted: the reply names the posting for voucher making.
    ASSERT_TRUE(sign(false, condition(link), text)) << text;
    QDomDocument reply;
    ASSERT_TRUE(reply.setContent(text)) << text;
    EXPECT_EQ(reply.documentElement().attribute(QStringLiteral("cProcStyle")), "26");
    const QString cancelNo = reply.documentElement().attribute(QStringLiteral("cCancelNo"));
    EXPECT_FALSE(cancelNo.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ? AND cCoVouchID = ?", {cancelNo, number}), 2);
    EXPECT_FALSE(sign(false, condition(link), text)) << "audited once only";

    // A voucher on the posting stops the cancel audit; without it it goes.
    conn->exec(QStringLiteral("UPDATE SaleBillVouchs SET cClue = 'PZ1'"));
    EXPECT_FALSE(sign(true, condition(link), text));
    EXPECT_EQ(text, kVouchered);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouch WHERE cVerifier IS NOT NULL"), 1);
    conn->exec(QStringLiteral("UPDATE SaleBillVouchs SET cClue = NULL"));
    ASSERT_TRUE(sign(true, condition(link), text)) << text;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SaleBillVouch WHERE cVerifier IS NULL"), 1);
}

}  // namespace
}  // namespace arap::test
