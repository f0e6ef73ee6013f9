// The audit and cancel audit of sales invoices: the own rows, what an audit
// right after the save reads, its refusals, and the audits by name.
#include "SaleBillFixture.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/docsvc/sale/SaleBillSign.h"

#include <functional>

namespace arap::test::salebilltest {
namespace {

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
}  // namespace arap::test::salebilltest
