// The end-of-posting message, the accrual mark, document checkers and the
// voucher link of a purchase invoice's own posting.
#include "PostingTestKit.h"

#include "platform/ledger/PostingRecords.h"
#include "posting/PostMarks.h"
#include "shell/MessageBox.h"

using namespace arap;
using namespace arap::test;

namespace {

// Covers what happens around a posting: the closing message, the accrual row, the payment code,
// the checker on a document and the voucher link on ledger rows. Tests seed documents, call one
// function, then read the tables back through conn or the messages through sink. Rows that must
// not change are seeded beside those that must, and whole snapshots or row lists are compared to
// catch stray writes. Null is shown as "~" where it has to differ from empty text.
class PostMarksTest : public PostingFixture {
protected:
    QString text(const QString& sql, const SqlParams& p = {}) const { return conn->scalar(sql, p).toString(); }
    // The document is entered both as the voucher and as its counterpart. Voucher link, period and
    // item are left unset, so detailRows shows them as "~" until a link fills them.
    void ledgerRow(const char* proc, const char* cancelNo, const char* coType, const char* coID, const char* flag,
                   int role)
    {
        conn->insertRow(QStringLiteral("Ap_Detail"),
                        {{"cFlag", flag}, {"cVouchType", coType}, {"cVouchID", coID}, {"cCoVouchType", coType},
                         {"cCoVouchID", coID}, {"cProcStyle", proc}, {"cCancelNo", cancelNo}, {"iFlag", role},
                         {"cCode", "2202"}, {"cDwCode", "V001"}});
    }
    // Per row in insert order: "cPZID|cCode|iSignSeq|cItem_Class|cItemCode", nulls as "~".
    QStringList detailRows() const
    {
        QStringList out;
        RecordSet rs = conn->query(QStringLiteral(
            "SELECT cPZID, cCode, iSignSeq, cItem_Class, cItemCode FROM Ap_Detail ORDER BY Auto_ID"));
        // Insert order lets a test address its rows by position, so expected lists must follow the
        // order of the ledgerRow calls.
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList f;
            for (int c = 0; c < 5; ++c) f << (rs.at(r, c).isNull() ? QStringLiteral("~") : rs.at(r, c).toString());
            out << f.join(u'|');
        }
        return out;
    }
};

TEST_F(PostMarksTest, PostResultShowsDoneAsInformationAndFailureAsError)
{
    const Session s = session();
    ShowPostResult(s, false);
    ShowPostResult(s, true);
    ASSERT_EQ(sink->shown().size(), 2u);
    EXPECT_EQ(sink->shown()[0].prompt, QStringLiteral("记账失败！"));
    // The mask drops the other flag bits, so the comparison depends on the kind of message alone.
    EXPECT_EQ(sink->shown()[0].flags & 0x70, mb::Critical);
    EXPECT_EQ(sink->shown()[1].prompt, QStringLiteral("记账完毕！"));
    EXPECT_EQ(sink->shown()[1].flags & 0x70, mb::Information);
}

TEST_F(PostMarksTest, AccrualMarksTheProvisionRowOrRefusesWithoutOne)
{
    const Session s = session();
    conn->exec(QStringLiteral("DELETE FROM Ar_BadPara"));
    struct Case { bool row; bool show; const char* result; int messages; };
    // Row and show are crossed: the row decides the result, "1" or empty, and show decides whether
    // one message appears, on success as on refusal.
    for (const Case& c : {Case{false, false, "", 0}, Case{false, true, "", 1}, Case{true, false, "1", 0},
                          Case{true, true, "1", 1}}) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " show " << c.show);
        // Clears what the previous case inserted; otherwise a case without a row could find an old
        // one.
        conn->exec(QStringLiteral("DELETE FROM Ar_BadPara"));
        if (c.row) conn->insertRow(QStringLiteral("Ar_BadPara"), {{"ID", 1}, {"iJtAmount", 0}});
        sink->clear();
        QString message;
        EXPECT_EQ(JZ_JT(s, m("123.45"), c.show, message), QString::fromLatin1(c.result));
        EXPECT_EQ(int(sink->shown().size()), c.messages);
        if (!c.row) {
            // The reason comes back in the argument even when nothing is shown.
            EXPECT_EQ(message, QStringLiteral("坏账计提未执行！"));
            if (c.show) {
                EXPECT_EQ(sink->shown()[0].flags & 0x70, mb::Critical);
            }
            // A refused accrual must not create the row it missed.
            EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ar_BadPara")).toInt(), 0);
            // The checks below read row 0, which does not exist in this case.
            continue;
        }
        EXPECT_TRUE(message.isEmpty());
        if (c.show) {
            EXPECT_EQ(sink->shown()[0].prompt, QStringLiteral("记账完毕！"));
        }
        // The row was inserted with amount 0 and without date or style, so these three values can
        // come only from the call.
        RecordSet rs = conn->query(QStringLiteral("SELECT dJtDate, iJtAmount, cProcStyle FROM Ar_BadPara"));
        EXPECT_EQ(rs.at(0, 0).toString(), QStringLiteral("2024-06-30"));
        EXPECT_EQ(rs.at(0, 1).toMoney(), m("123.45"));
        EXPECT_EQ(rs.at(0, 2).toString(), QStringLiteral("9F"));
    }
}

TEST_F(PostMarksTest, PayCodeReadsInvoicesAndOtherDocumentsOnly)
{
    const Session s = session(Side::AP);
    invoice(InvoiceKind::Purchase, QStringLiteral("01"), QStringLiteral("P1"), {{"10", "10"}}, false,
            QStringLiteral("人民币"), QStringLiteral("T30"));
    EXPECT_EQ(GetPayCode(s, QStringLiteral("01"), QStringLiteral("P1")), QStringLiteral("T30"));
    // The number exists under type 01, so an empty result shows that the type is part of the
    // search.
    EXPECT_EQ(GetPayCode(s, QStringLiteral("02"), QStringLiteral("P1")), QString());
    // Type 48 yields an empty code rather than the invoice with the same number.
    EXPECT_EQ(GetPayCode(s, QStringLiteral("48"), QStringLiteral("P1")), QString());
}

TEST_F(PostMarksTest, CheckerIsSetOrClearedOnTheNamedDocumentOnly)
{
    Session s = session(Side::AP);
    // The apostrophe would end a quoted literal early if the name were pasted into the SQL text
    // unescaped.
    s.operatorName = QStringLiteral("O'Brien");
    invoice(InvoiceKind::Purchase, QStringLiteral("01"), QStringLiteral("P1"), {{"10", "10"}});
    // P2 is the control: it shares table and type with P1 and must keep its checker.
    invoice(InvoiceKind::Purchase, QStringLiteral("01"), QStringLiteral("P2"), {{"10", "10"}});
    invoice(InvoiceKind::Sales, QStringLiteral("26"), QStringLiteral("S1"), {{"10", "10"}});
    otherDoc(QStringLiteral("P0"), QStringLiteral("D1"), Side::AP, false, "5", "5");
    // Table and column names cannot be bound as parameters, so they are put into the text; the
    // number is bound.
    const auto version = [&](const char* table, const char* key, const char* number) {
        return conn->scalar(QStringLiteral("SELECT Zorvts FROM %1 WHERE %2 = ?").arg(QLatin1String(table),
                                                                                      QLatin1String(key)),
                            {number})
            .toLongLong();
    };
    // Keeps null apart from empty text, because clearing must leave null.
    const auto checker = [&](const char* table, const char* column, const char* key, const char* number) {
        QVariant v = conn->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                      .arg(QLatin1String(column), QLatin1String(table), QLatin1String(key)),
                                  {number});
        return v.isNull() ? QStringLiteral("~") : v.toString();
    };

    clsDJ pick(s);
    pick.cVouchType = QStringLiteral("01");
    pick.cVouchID = QStringLiteral("P1");
    const qint64 before = version("PurBillVouch", "cPBVCode", "P1");
    EXPECT_TRUE(SetDocChecker(s, pick, false));
    EXPECT_EQ(checker("PurBillVouch", "cPBVVerifier", "cPBVCode", "P1"), QStringLiteral("~"));
    EXPECT_EQ(checker("PurBillVouch", "cPBVVerifier", "cPBVCode", "P2"), QStringLiteral("辛"));
    // One call raises the row's version by exactly one.
    EXPECT_EQ(version("PurBillVouch", "cPBVCode", "P1"), before + 1);

    struct Case { const char* type; const char* number; const char* table; const char* column; const char* key; };
    // The session stays on the payable side while a sales invoice is marked too, so it is the
    // document type that chooses the table and the column.
    for (const Case& c : {Case{"01", "P1", "PurBillVouch", "cPBVVerifier", "cPBVCode"},
                          Case{"26", "S1", "SaleBillVouch", "cVerifier", "cSBVCode"},
                          Case{"P0", "D1", "Ap_Vouch", "cCheckMan", "cVouchID"}}) {
        SCOPED_TRACE(c.type);
        pick.cVouchType = QString::fromLatin1(c.type);
        pick.cVouchID = QString::fromLatin1(c.number);
        EXPECT_TRUE(SetDocChecker(s, pick, true));
        EXPECT_EQ(checker(c.table, c.column, c.key, c.number), QStringLiteral("O'Brien"));
    }

    const QString all = snapshot();
    // Type 48 counts as success but writes nothing, which the full snapshot confirms.
    pick.cVouchType = QStringLiteral("48");
    EXPECT_TRUE(SetDocChecker(s, pick, false));
    EXPECT_EQ(snapshot(), all);
}

TEST_F(PostMarksTest, VoucherLinkReachesOnlyThisSidesOwnRows)
{
    const Session s = session(Side::AP);
    invoice(InvoiceKind::Purchase, QStringLiteral("01"), QStringLiteral("P1"), {{"10", "10"}, {"5", "5"}});
    // Three rows under one number: an ordinary one, one with role 6, and one of the other side.
    // They separate the three outcomes expected at the end.
    ledgerRow("01", "JZ01P1", "01", "P1", "AP", 0);
    ledgerRow("01", "JZ01P1", "01", "P1", "AP", 6);
    ledgerRow("01", "JZ01P1", "01", "P1", "AR", 0);  // the other side's numbering
    const QStringList untouched = detailRows();

    // No link on the lines: nothing changes.
    EXPECT_EQ(LinkPurInvoiceVoucher(s, QStringLiteral("01"), QStringLiteral("P1")), QString());
    EXPECT_EQ(detailRows(), untouched);

    // A link but no own rows: one blank, nothing changes.
    invoice(InvoiceKind::Purchase, QStringLiteral("01"), QStringLiteral("P2"), {{"10", "10"}});
    // Lines refer to their header by PBVID, so the subquery turns the invoice number into that
    // key; every line of the invoice gets the link.
    conn->exec(QStringLiteral("UPDATE PurBillVouchs SET cClue = 'PZ9' WHERE PBVID = (SELECT PBVID FROM "
                              "PurBillVouch WHERE cPBVCode = 'P2')"));
    EXPECT_EQ(LinkPurInvoiceVoucher(s, QStringLiteral("01"), QStringLiteral("P2")), QStringLiteral(" "));
    EXPECT_EQ(detailRows(), untouched);

    // Link and own rows: the link on this side's rows, the voucher line's
    // account, period and item on its ordinary rows.
    conn->exec(QStringLiteral("UPDATE PurBillVouchs SET cClue = 'PZ1' WHERE PBVID = (SELECT PBVID FROM "
                              "PurBillVouch WHERE cPBVCode = 'P1')"));
    // Only account 220201 is marked for the payable side, and this mark tells the two voucher
    // lines apart.
    conn->insertRow(QStringLiteral("code"), {{"ccode", "220201"}, {"cother", "AP"}});
    conn->insertRow(QStringLiteral("code"), {{"ccode", "990101"}, {"cother", ""}});
    // Inserted first under the same link, so taking simply the first voucher line would give
    // 990101, period 3 and class X.
    conn->insertRow(QStringLiteral("GL_accvouch"),
                    {{"ccode", "990101"}, {"ioutperiod", 3}, {"coutno_id", "PZ1"}, {"citem_class", "X"}});
    conn->insertRow(QStringLiteral("GL_accvouch"),
                    {{"ccode", "220201"}, {"ioutperiod", 6}, {"coutno_id", "PZ1"}, {"citem_class", "01"},
                     {"citem_id", ""}});
    EXPECT_EQ(LinkPurInvoiceVoucher(s, QStringLiteral("01"), QStringLiteral("P1")), QStringLiteral(" "));
    // The ordinary row takes link, account, period and class, and the empty item code arrives as
    // null. The role 6 row takes the link but keeps 2202. The other side's row stays as inserted.
    EXPECT_EQ(detailRows(), (QStringList{QStringLiteral("PZ1|220201|6|01|~"), QStringLiteral("PZ1|2202|~|~|~"),
                                         QStringLiteral("~|2202|~|~|~")}));
}

}  // namespace
