// The audit and cancel audit of purchase and outsourcing invoices: the own
// rows, what an audit right after the save reads, its refusals, and the
// opening invoices' postings.
#include "PurBillFixture.h"
#include "support/LedgerInvariants.h"

#include <functional>

namespace arap::test::purbilltest {
namespace {

// Each case saves an invoice, audits it, then compares Ap_Detail with the stored lines instead of
// fixed amounts, so whatever the save worked out is what the audit must post. The cancel at the
// end of the loop uses the same cCancelNo to show that every row is gone again.
TEST_F(PurBillTest, AuditWritesOneCreditRowPerLineAsStored)
{
    struct Case {
        const char* name;
        InvoiceIn in;
        const char* sign;
        bool priceWithTax;  // iPrice = cost x (1 + rate) for the special kinds
    };
    InvoiceIn special;
    InvoiceIn red;
    red.word = QStringLiteral("appurp");
    red.blue = false;
    red.lines = {LineIn{QStringLiteral("I001"), QStringLiteral("-2"), QStringLiteral("117")},
                 LineIn{QStringLiteral("I002"), QStringLiteral("-1"), QStringLiteral("10"), QStringLiteral("0")}};
    // Copied from the special case, so only currency and rate differ. With a rate other than 1,
    // iCAmount and iCAmount_f should hold different figures, and a mix-up of local and original
    // amounts shows.
    InvoiceIn foreign = special;
    foreign.currency = QStringLiteral("美元");
    foreign.rate = QStringLiteral("7.1");
    InvoiceIn outsourcing;
    outsourcing.kind = 6;
    outsourcing.word = QStringLiteral("wwappurp");
    const std::vector<Case> cases{{"special blue", special, "Z", true},
                                  {"ordinary red", red, "F", false},
                                  {"special foreign", foreign, "Z", true},
                                  {"outsourcing ordinary", outsourcing, "Z", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bo = service(c.in);
        const QString key = create(*bo, c.in);
        // The cases mix both families, and the lines of an outsourcing invoice sit in a table of
        // their own. Both the update below and the comparison query depend on this choice.
        const QString lineTable = bo->family() == purbill::Family::Purchase ? QStringLiteral("PurBillVouchs")
                                                                             : QStringLiteral("OM_PurBillVouchs");
        // A value in cClue would end up as cPZID on the posted rows, and cancelling would then be
        // refused. Clearing it keeps the null check on cPZID and the cancel below independent of
        // what the save put there.
        conn->exec(QStringLiteral("UPDATE %1 SET cClue = NULL WHERE PBVID = ?").arg(lineTable), {key.toLongLong()});
        QString text;
        ASSERT_TRUE(sign(*bo, key, false, text)) << text;
        const RecordSet h = head(*bo, key);
        const QString type = h[QStringLiteral("cPBVBillType")].toString();
        const QString number = h[QStringLiteral("cPBVCode")].toString();
        // After a successful audit, text holds an XML reply, not a message. Its cCancelNo is "JZ"
        // plus bill type plus number, so type 01 gives JZ01 followed by the number, and this is
        // the key by which the posted rows are found.
        QDomDocument reply;
        ASSERT_TRUE(reply.setContent(text)) << text;
        EXPECT_EQ(reply.documentElement().attribute(QStringLiteral("cProcStyle")), type);
        EXPECT_EQ(reply.documentElement().attribute(QStringLiteral("cCancelNo")), "JZ" + type + number);
        EXPECT_EQ(h[QStringLiteral("cPBVVerifier")].toString(), "张会计");
        // Sorted by ID here and by Auto_ID below, so row r and line r belong together only if the
        // audit posts in line order. The iBVid check in the loop proves the pairing.
        const RecordSet lines =
            conn->query(QStringLiteral("SELECT * FROM %1 WHERE PBVID = ? ORDER BY ID").arg(lineTable), {key.toLongLong()});
        const RecordSet rows = conn->query(QStringLiteral("SELECT * FROM Ap_Detail WHERE cCancelNo = ? ORDER BY Auto_ID"),
                                           {"JZ" + type + number});
        // This has to stop the test on a mismatch, because the loop uses the row index to read the
        // lines as well.
        ASSERT_EQ(rows.recordCount(), lines.recordCount());
        for (int r = 0; r < rows.recordCount(); ++r) {
            SCOPED_TRACE(r);
            const auto row = [&](const char* f) { return rows.at(r, QString::fromLatin1(f)); };
            const auto line = [&](const char* f) { return lines.at(r, QString::fromLatin1(f)); };
            EXPECT_EQ(row("cFlag").toString(), "AP");
            EXPECT_EQ(row("cVouchType").toString(), type);
            EXPECT_EQ(row("cVouchID").toString(), number);
            EXPECT_EQ(row("cDwCode").toString(), "V001");
            EXPECT_EQ(row("cSign").toString(), c.sign);
            // Red invoices are held to the same columns as blue ones: the stored amounts and
            // quantity go to the credit side unchanged, iDAmount stays zero, and only cSign turns
            // from Z to F.
            EXPECT_EQ(row("iCAmount").toMoney(), line("iSum").toMoney());
            EXPECT_EQ(row("iCAmount_f").toMoney(), line("iOriSum").toMoney());
            EXPECT_EQ(row("iCAmount_s").toDouble(), line("iPBVQuantity").toDouble());
            EXPECT_EQ(row("iDAmount").toMoney(), Money());
            EXPECT_EQ(row("iBVid").toInt64(), line("ID").toInt64());
            // iPrice is expected in the original currency, as it starts from iOriCost. With a cost
            // of 100 and a tax rate of 13, a special invoice expects 100 * (1 + 13 / 100) = 113,
            // an ordinary one 100. The tolerance absorbs rounding in the double arithmetic.
            const double cost = line("iOriCost").toDouble();
            EXPECT_NEAR(row("iPrice").toDouble(), c.priceWithTax ? cost * (1 + line("iTaxRate").toDouble() / 100) : cost, 1e-9);
            EXPECT_EQ(row("cCode").toString(), "2202");
            EXPECT_EQ(row("cDigest").toString(), "材料款");
            EXPECT_TRUE(row("cPZID").isNull());
        }

        // Cancelling takes the rows back and clears the auditor.
        ASSERT_TRUE(sign(*bo, key, true, text)) << text;
        EXPECT_TRUE(head(*bo, key)[QStringLiteral("cPBVVerifier")].isNull());
        EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ?"), {"JZ" + type + number}).toInt(), 0);
        // Checked after both the audit and its cancel, so a lock left behind by either one fails
        // the case.
        EXPECT_EQ(lockBook->held(), 0);
    }
}

// The link travels from cClue on the invoice lines to the posted rows during the audit, and from
// then on it blocks the cancel. The update must therefore come before the audit.
TEST_F(PurBillTest, AVoucherLinkOnTheLinesLinksTheOwnRows)
{
    InvoiceIn in;
    auto bo = service(in);
    const QString key = create(*bo, in);
    conn->exec(QStringLiteral("UPDATE PurBillVouchs SET cClue = 'PZ-0007' WHERE PBVID = ?"), {key.toLongLong()});
    QString text;
    ASSERT_TRUE(sign(*bo, key, false, text)) << text;
    const QString number = head(*bo, key)[QStringLiteral("cPBVCode")].toString();
    expectOwnRowsOn(number, QStringLiteral("PZ-0007"));
    // Vouchered: the audit stays.
    EXPECT_FALSE(sign(*bo, key, true, text));
    EXPECT_EQ(text, QStringLiteral("该单据已经制凭证，不能弃审。"));
    // Two rows, one for each line of the default invoice: the refused cancel must not have removed
    // any of them.
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ?"), {"JZ01" + number}).toInt(), 2);
    EXPECT_EQ(lockBook->held(), 0);
}

// The card's audit right after its save takes the invoice as the save
// stored it and reads nothing again, but only while it is still stored so:
// what a second session did in between is refused or posted as the audit
// of the stored invoice does.
TEST_F(PurBillTest, AuditRightAfterSaveReadsNothingAgainAndSeesWhatASecondSessionChanged)
{
    struct Case {
        const char* name;
        // Three states matter: null saves through the second service, an empty string does
        // nothing, and other text is run as SQL. Null has to be tested before the first character
        // is looked at.
        const char* between;  // run by the second session on the invoice's key; null: its own save
        bool audited;
        QString voucher;  // the own rows' cPZID when audited
    };
    // The untouched case must stay first. It sets the statement count that the later audited case
    // is compared with; placed after it, that comparison would run against -1 and pass whatever
    // the audit did.
    const std::vector<Case> cases{
        {"nothing", "", true, QString()},
        {"modified through its service", nullptr, false, QString()},
        {"net locked", "UPDATE PurBillVouch SET iNetLock = 1 WHERE PBVID = ?", false, QString()},
        {"audited there", "UPDATE PurBillVouch SET cPBVVerifier = '李' WHERE PBVID = ?", false, QString()},
        {"deleted", "DELETE FROM PurBillVouch WHERE PBVID = ?", false, QString()},
        {"a voucher's link on the lines", "UPDATE PurBillVouchs SET cClue = 'PZ-7' WHERE PBVID = ?", true,
         QStringLiteral("PZ-7")},
    };
    const auto runs = [this] { return conn->statementCounts().runs; };
    qint64 fastest = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceIn in;
        auto bo = service(in, 1);
        auto second = service(in, 2);
        Card card = fill(*bo, in);
        QString key;
        ASSERT_EQ(save(*bo, card, false, key), QString());
        if (!c.between) {
            // The second session loads its own card and saves it as a modification, so the first
            // session's card still describes the invoice as it was before this change.
            Card theirs = load(*second, key);
            setField(theirs.head, purbill::headFields(), QStringLiteral("cPBVMemo"), QStringLiteral("别人改过"));
            QString out;
            ASSERT_EQ(save(*second, theirs, true, out), QString());
        } else if (*c.between) {
            second->session().db->exec(QString::fromUtf8(c.between), {key.toLongLong()});
        }
        // Taken after the second session's change, so a refused audit is measured only by what it
        // wrote itself.
        const QString before = snapshot();
        // The condition is filled from the card in hand, not from a new read of the head. It asks
        // for the audit of the invoice as the first session knows it.
        const QString condition = conditionXml(key, card.value(QStringLiteral("Zorvts")), card.value(QStringLiteral("cPBVBillType")),
                                               card.value(QStringLiteral("cPBVCode")));
        // Preset to a value no refusal gives, so an empty text afterwards proves that Sign cleared
        // it.
        QString text = QStringLiteral("x");
        // Counting starts after the snapshot and the condition are built, so their statements stay
        // out. The transaction itself is inside the measured span, as it is in the reference
        // measurement at the end of the test.
        const qint64 at = runs();
        bool ok = false;
        {
            Transaction t(*conn);
            ok = bo->Sign(condition, text);
            if (ok) t.commit();
        }
        const qint64 spent = runs() - at;
        EXPECT_EQ(ok, c.audited) << text.toStdString();
        if (!c.audited) {
            EXPECT_EQ(text, QString());
            EXPECT_EQ(snapshot(), before);
            continue;
        }
        expectOwnRowsOn(card.value(QStringLiteral("cPBVCode")), c.voucher);
        // Refused cases have already left the loop, so only the voucher link case reaches the
        // comparison. It must cost more statements than the untouched audit, which shows that the
        // changed invoice was read again.
        if (QLatin1String(c.name) == QLatin1String("nothing")) fastest = spent;
        else EXPECT_GT(spent, fastest);
    }
    // Untouched, the audit reads neither head nor lines, which the audit
    // through the entry that holds no save reads.
    InvoiceIn in;
    auto bo = service(in);
    const QString key = create(*bo, in);
    // Read before the counter is taken, so that this query is not mistaken for one made by the
    // audit.
    const RecordSet h = head(*bo, key);
    const QString asStored = conditionXml(key, h[QStringLiteral("Zorvts")].toString(), h[QStringLiteral("cPBVBillType")].toString(),
                                          h[QStringLiteral("cPBVCode")].toString());
    const qint64 at = runs();
    Transaction t(*conn);
    QString text;
    // The free function gets only the session and the condition, so it cannot use what the service
    // kept from its save.
    ASSERT_TRUE(Sign_PurBill(bo->session(), asStored, text)) << text.toStdString();
    t.commit();
    // The 2 stands for the head read and the lines read. If this audit takes 12 statements, the
    // one right after the save must have taken exactly 10. A change that adds a statement to only
    // one of the two paths breaks this.
    EXPECT_EQ(fastest, runs() - at - 2);
}

// Saved and audited in one transaction, the audit trusts the save's rows
// only while nothing ran through the connection between the two.
TEST_F(PurBillTest, AuditInTheSaveTransactionSeesWhatRanBetween)
{
    struct Case {
        const char* name;
        const char* between;  // run on the same connection; "" nothing
        bool audited;
        QString voucher;  // the own rows' cPZID when audited
    };
    const std::vector<Case> cases{
        {"nothing", "", true, QString()},
        {"net locked", "UPDATE PurBillVouch SET iNetLock = 1 WHERE PBVID = ?", false, QString()},
        {"audited", "UPDATE PurBillVouch SET cPBVVerifier = '李' WHERE PBVID = ?", false, QString()},
        {"a voucher's link on the lines", "UPDATE PurBillVouchs SET cClue = 'PZ-7' WHERE PBVID = ?", true,
         QStringLiteral("PZ-7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceIn in;
        auto bo = service(in, 1);
        Card card = fill(*bo, in);
        // Opened before the save, so the save, the statement in between and the audit all share
        // it. VoucherSave2 is called directly for that reason.
        Transaction t(*conn);
        QString key;
        ASSERT_EQ(bo->VoucherSave2(card.head, card.body, 2, key), QString());
        if (*c.between) conn->exec(QString::fromUtf8(c.between), {key.toLongLong()});
        // Read inside the open transaction, so it includes the uncommitted invoice and the change
        // made to it. A refusal must leave both as they are; the case then ends without a commit.
        const QString before = snapshot();
        QString text = QStringLiteral("x");
        const bool ok = bo->Sign(conditionXml(key, card.value(QStringLiteral("Zorvts")), card.value(QStringLiteral("cPBVBillType")),
                                              card.value(QStringLiteral("cPBVCode"))),
                                 text);
        EXPECT_EQ(ok, c.audited) << text.toStdString();
        if (!c.audited) {
            EXPECT_EQ(text, QString());
            EXPECT_EQ(snapshot(), before);
            continue;
        }
        expectOwnRowsOn(card.value(QStringLiteral("cPBVCode")), c.voucher);
        t.commit();
    }
}

TEST_F(PurBillTest, AuditRefusalsWithoutAReasonOfTheirOwnAreBlank)
{
    struct Case {
        const char* name;
        // The fixture is passed in as an argument because the lambdas in the table capture
        // nothing.
        std::function<void(PurBillTest&, const QString& key)> arrange;
        // The stale case sends 7, which has to differ from the version of a freshly saved invoice
        // for the refusal to occur.
        QString version;  // "*": as stored
        bool cancel;
        QString refusal;
    };
    const std::vector<Case> cases{
        {"stale", [](PurBillTest&, const QString&) {}, QStringLiteral("7"), false, QString()},
        {"net locked",
         [](PurBillTest& t, const QString& k) {
             t.conn->exec(QStringLiteral("UPDATE PurBillVouch SET iNetLock = 1 WHERE PBVID = ?"), {k.toLongLong()});
         },
         QStringLiteral("*"), false, QString()},
        {"audited",
         [](PurBillTest& t, const QString& k) {
             t.conn->exec(QStringLiteral("UPDATE PurBillVouch SET cPBVVerifier = '李' WHERE PBVID = ?"), {k.toLongLong()});
         },
         QStringLiteral("*"), false, QString()},
        {"cancel of an unaudited one", [](PurBillTest&, const QString&) {}, QStringLiteral("*"), true,
         QStringLiteral("该单据尚未审核，不能弃审。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceIn in;
        auto bo = service(in);
        const QString key = create(*bo, in);
        c.arrange(*this, key);
        // Follows arrange, so the prepared change does not count as something the audit wrote.
        const QString before = snapshot();
        QString text = QStringLiteral("x");
        EXPECT_FALSE(sign(*bo, key, c.cancel, text, c.version));
        EXPECT_EQ(text, c.refusal);
        EXPECT_EQ(snapshot(), before);
    }
}

// An invoice settled on the spot is refused at audit, whether the stored
// flag or the card's condition says so, and nothing is written.
TEST_F(PurBillTest, AnInvoiceSettledOnTheSpotIsRefusedAtAudit)
{
    struct Case {
        const char* name;
        bool stored;     // bpayment on the head
        // On the condition this attribute is a 0 or 1 flag, whereas in the audit's reply the same
        // name carries the JZ number.
        bool condition;  // cCancelNo of the card's condition
    };
    for (const Case& c : {Case{"stored", true, false}, Case{"condition", false, true}, Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        InvoiceIn in;
        auto bo = service(in);
        const QString key = create(*bo, in);
        // Both flags are written explicitly in each case, 0 included, so in the first two cases
        // the refusal can come from one source only.
        conn->exec(QStringLiteral("UPDATE PurBillVouch SET bpayment = ? WHERE PBVID = ?"), {c.stored ? 1 : 0, key.toLongLong()});
        const RecordSet h = head(*bo, key);
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(conditionXml(key, h[QStringLiteral("Zorvts")].toString(),
                                                h[QStringLiteral("cPBVBillType")].toString(), h[QStringLiteral("cPBVCode")].toString())));
        doc.documentElement().setAttribute(QStringLiteral("cCancelNo"), c.condition ? 1 : 0);
        const QString before = snapshot();
        QString text;
        {
            Transaction t(*conn);
            EXPECT_FALSE(Sign_PurBill(bo->session(), doc.toString(-1), text));
        }
        EXPECT_EQ(text, QStringLiteral("现结发票暂不能审核。"));
        EXPECT_EQ(snapshot(), before);
    }
    // Not settled on the spot: the same invoice audits.
    InvoiceIn in;
    auto bo = service(in);
    const QString key = create(*bo, in);
    QString text;
    EXPECT_TRUE(sign(*bo, key, false, text)) << text.toStdString();
}

TEST_F(PurBillTest, OpeningInvoicesPostInPeriodZeroAndCancelByNumberEvenWhenGone)
{
    // Save and sign in one transaction, as the opening card does.
    InvoiceIn in;
    in.date = QStringLiteral("2023-12-31");
    auto bo = service(in);
    Card none;
    // Loading an empty card with this condition has to precede create: it is what makes the next
    // saved invoice an opening one. The bFirst assertion below stops the test if that did not take
    // effect.
    bo->GetVoucherData(none.head, none.body, PurMoveCondition{true});
    const QString key = create(*bo, in);
    const RecordSet h = head(*bo, key);
    ASSERT_EQ(h[QStringLiteral("bFirst")].toInt(), 1);
    const QString number = h[QStringLiteral("cPBVCode")].toString();
    // An opening condition differs from the usual one in two attributes: cCancelNo is absent and
    // bFirst is true. The version is a parameter because the last step has no head left to read it
    // from.
    const auto opening = [&](const QString& version) {
        QDomDocument doc;
        doc.setContent(conditionXml(key, version, QStringLiteral("01"), number));
        doc.documentElement().removeAttribute(QStringLiteral("cCancelNo"));
        doc.documentElement().setAttribute(QStringLiteral("bFirst"), QStringLiteral("true"));
        return doc.toString(-1);
    };
    // Reads the current version from the head on each call, so it works only while the invoice
    // exists. It commits only when the call succeeded.
    const auto run = [&](bool cancel, QString& text) {
        Transaction t(*bo->session().db);
        const bool ok = cancel ? CancelSign_PurBill(bo->session(), opening(head(*bo, key)[QStringLiteral("Zorvts")].toString()), text)
                               : Sign_PurBill(bo->session(), opening(head(*bo, key)[QStringLiteral("Zorvts")].toString()), text);
        if (ok) t.commit();
        return ok;
    };
    const auto rows = [&] {
        return conn->query(QStringLiteral("SELECT iPeriod, iCAmount FROM Ap_Detail WHERE cCancelNo = ?"), {"JZ01" + number});
    };

    // Once a month is closed the opening balance stays as it is.
    setLastClosed(1);
    // The service is initialised again after each change of the closed month, so that every step
    // runs on one set up under the new state. Keep the two calls together and in this order.
    bo->init(4, session("AP"), true, QStringLiteral("appurz"));
    QString text;
    EXPECT_FALSE(run(false, text));
    EXPECT_EQ(text, QStringLiteral("    系统第一个月份已经结账，\r\r不能对期初余额进行增删改!"));
    EXPECT_EQ(rows().recordCount(), 0);

    setLastClosed(0);
    bo->init(4, session("AP"), true, QStringLiteral("appurz"));
    ASSERT_TRUE(run(false, text)) << text;
    const RecordSet posted = rows();
    // Must stop on a mismatch, since the loop below reads rows 0 and 1 directly.
    ASSERT_EQ(posted.recordCount(), 2);
    for (int r = 0; r < 2; ++r) EXPECT_EQ(posted.at(r, QStringLiteral("iPeriod")).toInt(), 0);
    EXPECT_EQ(brokenInvariants(*conn), QString());

    setLastClosed(1);
    bo->init(4, session("AP"), true, QStringLiteral("appurz"));
    // Closing a month blocks the cancel as well as the audit, so the two posted rows stay.
    EXPECT_FALSE(run(true, text));
    EXPECT_EQ(rows().recordCount(), 2);

    // The list deletes the invoice first, then cancels the sign by number.
    setLastClosed(0);
    bo->init(4, session("AP"), true, QStringLiteral("appurz"));
    conn->exec(QStringLiteral("DELETE FROM PurBillVouchs WHERE PBVID = ?"), {key.toLongLong()});
    conn->exec(QStringLiteral("DELETE FROM PurBillVouch WHERE PBVID = ?"), {key.toLongLong()});
    {
        Transaction t(*conn);
        // With the head gone there is no version to compare, so a fixed 1 is passed. The rows are
        // still found, as their cCancelNo is made up of type and number, both of which the
        // condition carries.
        ASSERT_TRUE(CancelSign_PurBill(bo->session(), opening(QStringLiteral("1")), text)) << text;
        t.commit();
    }
    EXPECT_EQ(rows().recordCount(), 0);
    // Covers the refused calls too, which must give back their locks just like the successful
    // ones.
    EXPECT_EQ(lockBook->held(), 0);
}

}  // namespace
}  // namespace arap::test::purbilltest
