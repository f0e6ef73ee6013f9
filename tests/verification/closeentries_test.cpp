// The entries of one settlement line: the bill side by kind of bill, the
// cash-discount pair, the currency difference and the settlement side,
// over audited documents in the database.
#include "WriteOffTestKit.h"

#include "platform/ledger/OpenAmountMessages.h"
#include "posting/LoadOthers.h"
#include "posting/OpenAmounts.h"

using namespace arap;
using namespace arap::test;

namespace {

// Builds the entries of settlement lines and compares them, as text, with what the bills should
// give, without writing them to the ledger. A test puts the settlement line and its documents into
// the database, fills a clsClose through line and bill, and runs the engine through build; the
// entries follow the order of the bills, with the settlement side last. In the text an entry reads
// type, counter type, column, local/foreign amount, mark and flag, followed by its lines as
// local/foreign amount and quantity.
class CloseEntries : public WriteOffFixture {
protected:
    // Sets q over the lines of the whole table in id order, not of one invoice, and stops at the
    // shorter of the two. With several invoices, the call has to come before later ones are added
    // if their lines are to stay as they are.
    void quantities(InvoiceKind kind, const std::vector<double>& q)
    {
        const QString column = kind == InvoiceKind::Sales ? QStringLiteral("iQuantity") : QStringLiteral("iPBVQuantity");
        const QString key = kind == InvoiceKind::Sales ? QStringLiteral("AutoID") : QStringLiteral("ID");
        RecordSet rs = conn->query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(key, QLatin1String(linesTable(kind))));
        for (size_t i = 0; i < q.size() && !rs.eof(); ++i, rs.moveNext())
            conn->exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(QLatin1String(linesTable(kind)), column, key),
                       {q[i], rs.field(0).toInt64()});
    }
};

}  // namespace

TEST_F(CloseEntries, WholeInvoiceSpreadsOverOpenLinesInOrder)
{
    const Session s = at(Side::AR);
    const qint64 id = settlementLine(QStringLiteral("48"), QStringLiteral("SK1"), Side::AR, "80");
    invoice(InvoiceKind::Sales, QStringLiteral("26"), QStringLiteral("XS1"), {{"60", "60"}, {"50", "50"}});
    quantities(InvoiceKind::Sales, {6, 10});
    cLsCancel engine;
    engine.bSameHx = true;
    auto c = line(engine, id, QStringLiteral("48"), QStringLiteral("SK1"), "80");
    bill(*c, QStringLiteral("26"), QStringLiteral("XS1"), "80");
    const auto list = build(s, engine, *c);
    ASSERT_TRUE(built) << error;
    // 80 takes 60 of the first line and 20 of the second, and the quantity goes along in
    // proportion: 20 / 50 x 10 = 4. The amounts stand on the lines, so the entry itself shows
    // 0.00, and the settlement side is -80 in the same column.
    EXPECT_EQ(entriesText(*list),
              (QStringList{"48 26 C 0.00/0.00 Z 0: 60.00/60.00 6.00, 20.00/20.00 4.00", "48 48 C -80.00/-80.00 - 0"}));
    EXPECT_FALSE(c->cCancelNo.isEmpty());
    const clsBill& e = *list->item(1);
    const clsBill& settle = *list->item(2);
    EXPECT_EQ(e.cCancelNo, c->cCancelNo);
    EXPECT_EQ(settle.cCancelNo, c->cCancelNo);
    EXPECT_EQ(e.cVouchID, QStringLiteral("SK1"));
    EXPECT_EQ(e.cCoVouchID, QStringLiteral("XS1"));
    EXPECT_EQ(e.cProcStyle, QStringLiteral("9P"));
    EXPECT_EQ(e.iPeriod, 7);
    EXPECT_EQ(e.dRegDate, hxDate());
    EXPECT_EQ(e.cDigest, QStringLiteral("收款"));
    EXPECT_EQ(e.iClosesID, id);
    EXPECT_EQ(e.cSSCode, QStringLiteral("1"));
    EXPECT_EQ(e.cFlag, QStringLiteral("AR"));
    // The settlement side carries the receipt line's account, item and contract.
    EXPECT_EQ(settle.cCode.toString(), QStringLiteral("2203"));
    EXPECT_EQ(settle.cItemCode.toString(), QStringLiteral("X9"));
    EXPECT_EQ(settle.cItemName.toString(), QStringLiteral("项目九"));
    EXPECT_EQ(settle.cContractID, QStringLiteral("K9"));
    EXPECT_EQ(settle.cOrderNo, QStringLiteral("SO9"));
    EXPECT_EQ(settle.cDeptCode, QStringLiteral("D9"));
    EXPECT_EQ(settle.iClosesID, id);
    // The settlement side is its own counter document, so both ids are those of the receipt line.
    EXPECT_EQ(settle.iCoClosesID, id);
    EXPECT_EQ(settle.cAccountPDate, QDate(2024, 7, 1));
}

TEST_F(CloseEntries, TheLastLineTakesTheLocalRest)
{
    currency(QStringLiteral("美元"), true);
    const Session s = at(Side::AR);
    const qint64 id = settlementLine(QStringLiteral("48"), QStringLiteral("SK1"), Side::AR, "80", QStringLiteral("美元"), 6.5);
    invoice(InvoiceKind::Sales, QStringLiteral("26"), QStringLiteral("XS1"), {{"390", "60"}, {"325", "50"}}, false,
            QStringLiteral("美元"));
    cLsCancel engine;
    engine.bSameHx = true;
    auto c = line(engine, id, QStringLiteral("48"), QStringLiteral("SK1"), "520.01", "80", QStringLiteral("美元"), 6.5);
    bill(*c, QStringLiteral("26"), QStringLiteral("XS1"), "520.01", "80", QStringLiteral("美元"), 6.5);
    const auto list = build(s, engine, *c);
    ASSERT_TRUE(built) << error;
    // The first line takes 60 at 6.5 = 390.00. The second gets what is left of the local amount,
    // 520.01 - 390.00 = 130.01, and not 20 x 6.5 = 130.00, so the lines add up to the bill to the
    // cent.
    EXPECT_EQ(entryText(*list->item(1)), QStringLiteral("48 26 C 0.00/0.00 Z 0: 390.00/60.00 0.00, 130.01/20.00 0.00"));
}

TEST_F(CloseEntries, RedAndNegativeInvoiceLines)
{
    const Session s = at(Side::AR);
    const qint64 id = settlementLine(QStringLiteral("49"), QStringLiteral("FK1"), Side::AR, "120");
    // A blue invoice leaves its negative line alone; a red one takes only
    // lines of 0 or less, with negative amounts.
    invoice(InvoiceKind::Sales, QStringLiteral("26"), QStringLiteral("XB"), {{"100", "100"}, {"-30", "-30"}, {"50", "50"}});
    // The second pair of amounts on a line is what has been settled already: -50 with -10 settled
    // leaves 40 open.
    invoice(InvoiceKind::Sales, QStringLiteral("26"), QStringLiteral("XR"),
            {{"-100", "-100"}, {"30", "30"}, {"0", "0"}, {"-50", "-50", "-10", "-10"}}, true);
    cLsCancel engine;
    engine.bSameHx = true;
    auto c = line(engine, id, QStringLiteral("49"), QStringLiteral("FK1"), "120");
    bill(*c, QStringLiteral("26"), QStringLiteral("XB"), "120");
    bill(*c, QStringLiteral("26"), QStringLiteral("XR"), "130");
    const auto list = build(s, engine, *c);
    ASSERT_TRUE(built) << error;
    // XB gives 100 and 20 of the 50, passing over -30. XR gives -100, passes over 30 and 0, and
    // adds -30 from the last line. The mark F comes with type 49, while the sign of each amount
    // follows the invoice. The settlement side is the 120 given for the line and not a sum of its
    // bills; with bSameHx set, no difference entry is added.
    EXPECT_EQ(entriesText(*list), (QStringList{"49 26 C 0.00/0.00 F 0: 100.00/100.00 0.00, 20.00/20.00 0.00",
                                               "49 26 C 0.00/0.00 F 0: -100.00/-100.00 0.00, -30.00/-30.00 0.00",
                                               "49 49 C 120.00/120.00 - 0"}));
}

TEST_F(CloseEntries, PayablesReceiptAgainstAnInvoiceLineIsReversed)
{
    const Session s = at(Side::AP);
    const qint64 id = settlementLine(QStringLiteral("48"), QStringLiteral("SK2"), Side::AP, "40");
    const auto lines = invoice(InvoiceKind::Purchase, QStringLiteral("01"), QStringLiteral("CG1"), {{"100", "100"}, {"20", "20"}});
    quantities(InvoiceKind::Purchase, {10, 2});
    conn->exec(QStringLiteral("UPDATE PurBillVouchs SET cDebitHead = '1405', iOriCost = 10, cItemCode = 'X1' WHERE ID = ?"),
               {lines[0]});
    conn->exec(QStringLiteral("UPDATE PurBillVouch SET cOrderCode = 'PO1', cAccountPDate = '2024-09-30', iPBVTaxRate = 13"));
    cLsCancel engine;
    engine.bSameHx = true;
    auto c = line(engine, id, QStringLiteral("48"), QStringLiteral("SK2"), "40");
    auto v = bill(*c, QStringLiteral("01"), QStringLiteral("CG1"), "40");
    v->cInvCode = QStringLiteral("I1");
    v->iInvID = lines[0];
    const auto list = build(s, engine, *c);
    ASSERT_TRUE(built) << error;
    // A receipt in payables reverses, so the blue invoice line gives a negative debit and a
    // negative quantity: -40 / 100 x 10 = -4. As the bill names one line, its amount also stands
    // on the entry, unlike that of a spread invoice.
    EXPECT_EQ(entriesText(*list),
              (QStringList{"48 01 D -40.00/-40.00 F 0: -40.00/-40.00 -4.00", "48 48 D 40.00/40.00 - 0"}));
    const clsBill& e = *list->item(1);
    const auto l = e.InvList->item(1);
    EXPECT_EQ(l->iInvID, lines[0]);
    EXPECT_EQ(l->cCode.toString(), QStringLiteral("1405"));
    EXPECT_EQ(l->cItemCode.toString(), QStringLiteral("X1"));
    // The price has the header's tax rate of 13 added to the line's cost of 10: 10 x 1.13 = 11.30.
    EXPECT_EQ(l->iPrice, m("11.30"));
    EXPECT_EQ(e.cOrderNo, QStringLiteral("PO1"));
    EXPECT_EQ(e.cAccountPDate, QDate(2024, 9, 30));
}

TEST_F(CloseEntries, ContractRowsByGuidOrSpread)
{
    const Session s = at(Side::AR);
    const qint64 id = settlementLine(QStringLiteral("48"), QStringLiteral("SK1"), Side::AR, "100");
    settlement(Side::AR, QStringLiteral("JS1"), {{"g1", "30", "30", 3}, {"g2", "50", "50", 5}});
    cLsCancel engine;
    engine.bSameHx = true;
    auto c = line(engine, id, QStringLiteral("48"), QStringLiteral("SK1"), "100");
    bill(*c, QStringLiteral("60"), QStringLiteral("JS1"), "60");
    auto byGuid = bill(*c, QStringLiteral("60"), QStringLiteral("JS1"), "40");
    byGuid->GUID = QStringLiteral("g2");
    const auto list = build(s, engine, *c);
    ASSERT_TRUE(built) << error;
    // 60 without a GUID takes g1 whole and 30 of g2, with a quantity of 30 / 50 x 5 = 3. The bill
    // naming g2 takes its 40 from that row alone: 40 / 50 x 5 = 4. Unlike a spread invoice, a
    // spread contract also shows the full 60.00 on the entry, so adding entry and lines would
    // count it twice.
    EXPECT_EQ(entriesText(*list), (QStringList{"48 60 C 60.00/60.00 Z 0: 30.00/30.00 3.00, 30.00/30.00 3.00",
                                               "48 60 C 40.00/40.00 Z 0: 40.00/40.00 4.00",
                                               "48 48 C -100.00/-100.00 - 0"}));
    const clsBill& spread = *list->item(1);
    EXPECT_EQ(spread.InvList->item(1)->GUID.toString(), QStringLiteral("g1"));
    EXPECT_EQ(spread.InvList->item(2)->GUID.toString(), QStringLiteral("g2"));
    EXPECT_EQ(spread.cDeptCode, QStringLiteral("D1"));
    EXPECT_EQ(spread.cContractID, QStringLiteral("K1"));
    EXPECT_EQ(spread.cItem_Class.toString(), QStringLiteral("00"));
    EXPECT_EQ(list->item(2)->InvList->item(1)->GUID.toString(), QStringLiteral("g2"));
}

TEST_F(CloseEntries, OtherDocumentsReceiptLinesNotesAndOtherKinds)
{
    const Session s = at(Side::AR);
    const qint64 id = settlementLine(QStringLiteral("48"), QStringLiteral("SK1"), Side::AR, "100");
    otherDoc(QStringLiteral("R0"), QStringLiteral("QT1"), Side::AR, true, "200", "200", 20);
    docDate("QT1", "2024-07-05");
    const qint64 refund = settlementLine(QStringLiteral("49"), QStringLiteral("FK7"), Side::AR, "30");
    cLsCancel engine;
    engine.bSameHx = true;
    auto c = line(engine, id, QStringLiteral("48"), QStringLiteral("SK1"), "100");
    bill(*c, QStringLiteral("R0"), QStringLiteral("QT1"), "50");
    auto asBill = bill(*c, QStringLiteral("49"), QStringLiteral("FK7"), "30");
    // A payment used as a bill is identified by its line id, which comes back as iCoClosesID on
    // the entry.
    asBill->iInvID = refund;
    // This test creates neither PJ1 nor Q1: for types 50 and ZZ the entry is built without a
    // document to look up.
    bill(*c, QStringLiteral("50"), QStringLiteral("PJ1"), "10");
    bill(*c, QStringLiteral("ZZ"), QStringLiteral("Q1"), "10");
    const auto list = build(s, engine, *c);
    ASSERT_TRUE(built) << error;
    EXPECT_EQ(entriesText(*list), (QStringList{"48 R0 C 50.00/50.00 Z 0", "48 49 C 30.00/30.00 Z 0",
                                               "48 50 C 10.00/10.00 Z 0", "48 ZZ C 10.00/10.00 Z 0",
                                               "48 48 C -100.00/-100.00 - 0"}));
    const clsBill& other = *list->item(1);
    // 50 written off from 200 with a quantity of 20 gives 50 / 200 x 20 = 5.
    EXPECT_DOUBLE_EQ(other.iAmount_s, 5);
    EXPECT_EQ(other.cAccountPDate, QDate(2024, 7, 5));
    EXPECT_EQ(other.cCode.toString(), QStringLiteral("1122"));
    EXPECT_EQ(other.cDefine[0].toString(), QStringLiteral("x"));
    const clsBill& receipt = *list->item(2);
    EXPECT_EQ(receipt.iCoClosesID, refund);
    EXPECT_EQ(receipt.cCode.toString(), QStringLiteral("2203"));
    EXPECT_EQ(receipt.cOrderNo, QStringLiteral("SO9"));
    // Notes and other kinds carry the common fields only.
    const clsBill& note = *list->item(3);
    EXPECT_EQ(note.cAccountPDate, QDate(2024, 8, 2));
    EXPECT_TRUE(note.cCode.isNull());
    EXPECT_EQ(note.iCoClosesID, 0);
}

TEST_F(CloseEntries, CashDiscountAddsAPairUnderOneNumberPerBill)
{
    const Session s = at(Side::AR);
    const qint64 id = settlementLine(QStringLiteral("48"), QStringLiteral("SK1"), Side::AR, "170");
    const auto lines = invoice(InvoiceKind::Sales, QStringLiteral("26"), QStringLiteral("XS1"), {{"105", "105"}});
    // Called before XS2 exists, so only the line of 105 is given a quantity.
    quantities(InvoiceKind::Sales, {21});
    invoice(InvoiceKind::Sales, QStringLiteral("26"), QStringLiteral("XS2"), {{"50", "50"}, {"30", "30"}});
    otherDoc(QStringLiteral("R0"), QStringLiteral("QT1"), Side::AR, true, "20", "20");
    cLsCancel engine;
    engine.bSameHx = true;
    auto c = line(engine, id, QStringLiteral("48"), QStringLiteral("SK1"), "170");
    auto first = bill(*c, QStringLiteral("26"), QStringLiteral("XS1"), "100");
    first->cInvCode = QStringLiteral("I1");
    first->iInvID = lines[0];
    // 100 written off and 5 of discount use up the line of 105 exactly.
    first->iDisAmount = first->iDisAmount_f = m("5");
    auto second = bill(*c, QStringLiteral("26"), QStringLiteral("XS2"), "60");
    second->iDisAmount = second->iDisAmount_f = m("2");
    bill(*c, QStringLiteral("R0"), QStringLiteral("QT1"), "10");
    const auto list = build(s, engine, *c);
    ASSERT_TRUE(built) << error;
    // A discounted bill adds two 9O entries right after its own: flag 0 in the bill's column and
    // flag 7 in the opposite one. With 21 pieces for 105, the 100 carries 20 and the discount of 5
    // carries 1. The settlement side is 100 + 60 + 10 = 170, without the discounts.
    EXPECT_EQ(entriesText(*list), (QStringList{
                                      "48 26 C 100.00/100.00 Z 0: 100.00/100.00 20.00",
                                      "9O 26 C 5.00/5.00 Z 0: 5.00/5.00 1.00",
                                      "9O 26 D 5.00/5.00 Z 7: 5.00/5.00 1.00",
                                      "48 26 C 0.00/0.00 Z 0: 50.00/50.00 0.00, 10.00/10.00 0.00",
                                      "9O 26 C 2.00/2.00 Z 0: 2.00/2.00 0.00",
                                      "9O 26 D 2.00/2.00 Z 7: 2.00/2.00 0.00",
                                      "48 R0 C 10.00/10.00 Z 0",
                                      "48 48 C -170.00/-170.00 - 0",
                                  }));
    const clsBill& core = *list->item(2);
    const clsBill& granted = *list->item(3);
    EXPECT_EQ(core.cDigest, QStringLiteral("核销"));
    EXPECT_EQ(granted.cDigest, QStringLiteral("现金折扣"));
    EXPECT_EQ(core.cVouchID, granted.cVouchID);
    EXPECT_EQ(core.cCoVouchID, QStringLiteral("XS1"));
    EXPECT_EQ(core.cCancelNo, c->cCancelNo);
    EXPECT_EQ(core.iClosesID, id);
    // Both entries of a pair hold the same line list, so a change made through one shows in the
    // other.
    EXPECT_EQ(core.InvList, granted.InvList);
    EXPECT_NE(list->item(5)->cVouchID, core.cVouchID);
    // Two discounted bills drew two numbers, the third none.
    const QString zk1 = core.cVouchID, zk2 = list->item(5)->cVouchID;
    // next draws a number itself. Its ending of 3 shows that two were drawn before it, one for
    // each pair.
    const QString zk3 = next(s, "ZK");
    EXPECT_LT(zk1, zk2);
    EXPECT_LT(zk2, zk3);
    EXPECT_EQ(zk3.right(1), QStringLiteral("3"));
}

TEST_F(CloseEntries, ReceivablesPaymentReversesEveryEntry)
{
    const Session s = at(Side::AR);
    const qint64 id = settlementLine(QStringLiteral("49"), QStringLiteral("FK1"), Side::AR, "100");
    invoice(InvoiceKind::Sales, QStringLiteral("26"), QStringLiteral("XR"), {{"-105", "-105"}}, true);
    cLsCancel engine;
    engine.bSameHx = false;
    auto c = line(engine, id, QStringLiteral("49"), QStringLiteral("FK1"), "101");
    auto v = bill(*c, QStringLiteral("26"), QStringLiteral("XR"), "100");
    v->iDisAmount = v->iDisAmount_f = m("5");
    const auto list = build(s, engine, *c);
    ASSERT_TRUE(built) << error;
    // The columns stay as for a receipt and the amounts change sign. In the credit column -100 - 1
    // + 101 = 0, so the difference entry covers the 1 by which the line exceeds its bill. The
    // discount pair of -5 stands in both columns and plays no part in that.
    EXPECT_EQ(entriesText(*list), (QStringList{"49 26 C 0.00/0.00 F 0: -100.00/-100.00 0.00",
                                               "9O 26 C -5.00/-5.00 F 0: -5.00/-5.00 0.00",
                                               "9O 26 D -5.00/-5.00 F 7: -5.00/-5.00 0.00",
                                               "49 9Q C -1.00/0.00 - 4",
                                               "49 49 C 101.00/101.00 - 0"}));
}

TEST_F(CloseEntries, CurrencyDifferenceOnlyAcrossCurrencies)
{
    struct Case {
        Side side;
        const char* type;
        bool same;
        const char* settled;  // the settlement line's local amount
        QStringList expected;  // the entries after the bill side
    };
    // The bill is 650 local in each case. Settled at 652, the 2 more goes into the bill's column:
    // 650 + 2 - 652 = 0. Settled at 649, the 1 less goes into the opposite column: a credit of 650
    // - 649 = 1 against a debit of 1. No 9Q entry arises at 652 with bSameHx set, nor at 650,
    // where nothing differs.
    const Case cases[] = {
        {Side::AR, "48", false, "652", {"48 9Q C 2.00/0.00 - 4", "48 48 C -652.00/-100.00 - 0"}},
        {Side::AP, "49", false, "652", {"49 9Q D 2.00/0.00 - 4", "49 49 D -652.00/-100.00 - 0"}},
        {Side::AR, "48", false, "649", {"48 9Q D 1.00/0.00 - 4", "48 48 C -649.00/-100.00 - 0"}},
        {Side::AR, "48", true, "652", {"48 48 C -652.00/-100.00 - 0"}},
        {Side::AR, "48", false, "650", {"48 48 C -650.00/-100.00 - 0"}},
    };
    int n = 0;
    for (const Case& k : cases) {
        const Session s = at(k.side);
        const QString type = QString::fromLatin1(k.type);
        const QString number = QStringLiteral("JS%1").arg(++n);
        const qint64 id = settlementLine(type, number, k.side, k.settled, QStringLiteral("欧元"), 7);
        cLsCancel engine;
        engine.bSameHx = k.same;
        // The local amount is used as given: the settlement side shows 652 and not 100 x 7 = 700.
        auto c = line(engine, id, type, number, k.settled, "100", QStringLiteral("欧元"), 7);
        bill(*c, QStringLiteral("ZZ"), QStringLiteral("Q1"), "650", "100", QStringLiteral("美元"), 6.5);
        // next uses up a number each time, so the gap to the call after the build is 1 if the
        // build drew none and 2 if it drew one for the difference.
        const QString before = next(s, "CY");
        const auto list = build(s, engine, *c);
        ASSERT_TRUE(built) << error;
        QStringList after = entriesText(*list);
        after.removeFirst();
        EXPECT_EQ(after, k.expected) << n;
        const bool drew = k.expected.size() == 2;
        const QString following = next(s, "CY");
        // Only the last three digits are compared, which works as long as the counter does not
        // pass 999 between the two calls.
        EXPECT_EQ(following.right(3).toInt() - before.right(3).toInt(), drew ? 2 : 1) << n;
        if (drew) {
            const clsBill& diff = *list->item(2);
            EXPECT_EQ(diff.cExch_Name, s.localCurrency);
            EXPECT_EQ(diff.iExchRate, 1);
            EXPECT_EQ(diff.cDigest, QStringLiteral("币种兑换差异"));
            EXPECT_EQ(diff.cVouchID, number);
            EXPECT_FALSE(diff.cCoVouchID.isEmpty());
            EXPECT_FALSE(diff.cAccountPDate.isValid());
        }
    }
}

TEST_F(CloseEntries, DifferentCurrencyBatchSharesItsNumber)
{
    const Session s = at(Side::AR);
    const qint64 a = settlementLine(QStringLiteral("48"), QStringLiteral("SK1"), Side::AR, "10");
    const qint64 b = settlementLine(QStringLiteral("48"), QStringLiteral("SK2"), Side::AR, "10");
    cLsCancel engine;
    // The number is drawn before the first build, since each build then puts the engine's batch
    // number into the cCancelNo of its settlement line.
    engine.drawBatchNumber(s);
    auto c1 = line(engine, a, QStringLiteral("48"), QStringLiteral("SK1"), "10");
    auto c2 = line(engine, b, QStringLiteral("48"), QStringLiteral("SK2"), "10");
    bill(*c1, QStringLiteral("ZZ"), QStringLiteral("Q1"), "10");
    bill(*c2, QStringLiteral("ZZ"), QStringLiteral("Q2"), "10");
    build(s, engine, *c1);
    ASSERT_TRUE(built) << error;
    build(s, engine, *c2);
    ASSERT_TRUE(built) << error;
    // Without this check, two lines left with empty numbers would pass the comparisons below.
    EXPECT_FALSE(engine.batchNumber().isEmpty());
    EXPECT_EQ(c1->cCancelNo, engine.batchNumber());
    EXPECT_EQ(c2->cCancelNo, engine.batchNumber());
}

TEST_F(CloseEntries, RefusalsAndTheirTexts)
{
    const Session s = at(Side::AR);
    const qint64 id = settlementLine(QStringLiteral("48"), QStringLiteral("SK1"), Side::AR, "500");
    // The last argument leaves this line unaudited. Its case uses a bill that is otherwise good,
    // so the refusal can only come from the settlement.
    const qint64 unaudited = settlementLine(QStringLiteral("48"), QStringLiteral("SK2"), Side::AR, "500",
                                            QStringLiteral("人民币"), 1, false);
    // Open are 60 and 50 - 20 = 30, together 90, so a bill of 90.01 is one cent too much.
    const auto lines = invoice(InvoiceKind::Sales, QStringLiteral("26"), QStringLiteral("XS1"), {{"60", "60"}, {"50", "50", "20", "20"}});
    invoice(InvoiceKind::Sales, QStringLiteral("26"), QStringLiteral("XN"), {{"60", "60"}});
    // XN still has 60 open, so a bill of 10 can be refused only for the missing audit.
    conn->exec(QStringLiteral("UPDATE SaleBillVouch SET cVerifier = NULL WHERE cSBVCode = 'XN'"));
    // Open are 30 on g1 and 20 of the 50 on g2: 50.01 is too much for both rows together, and
    // 20.01 for g2 alone.
    settlement(Side::AR, QStringLiteral("JS1"), {{"g1", "30", "30"}, {"g2", "50", "20"}});
    otherDoc(QStringLiteral("R0"), QStringLiteral("QT1"), Side::AR, true, "20", "20");
    conn->exec(QStringLiteral("UPDATE Ap_Vouch SET cCheckMan = NULL"));

    struct Case {
        const char* name;
        qint64 line;
        const char* number;
        const char* type;
        const char* code;
        const char* invCode;  // with the first invoice line's id
        const char* guid;
        const char* amount;
        QString expected;
    };
    const Case cases[] = {
        {"open lines short", id, "SK1", "26", "XS1", "", "", "90.01", kBillHxShort},
        {"contract rows short", id, "SK1", "60", "JS1", "", "", "50.01", kBillHxShort},
        {"contract row short", id, "SK1", "60", "JS1", "", "g2", "20.01", kBillHxShort},
        {"invoice line missing", id, "SK1", "26", "XS1", "I9", "", "10", kBillHxNotFound},
        {"invoice missing", id, "SK1", "26", "XS9", "", "", "10", kBillHxNotFound},
        {"document missing", id, "SK1", "R0", "QT9", "", "", "10", kBillHxNotFound},
        {"receipt line missing", id, "SK1", "49", "FK9", "", "", "10", kBillHxNotFound},
        {"contract missing", id, "SK1", "60", "JS9", "", "", "10", kBillHxNotFound},
        {"contract row missing", id, "SK1", "60", "JS1", "", "g9", "10", kBillHxNotFound},
        {"invoice not audited", id, "SK1", "26", "XN", "", "", "10", kPickNotAudited},
        {"document not audited", id, "SK1", "R0", "QT1", "", "", "10", kPickNotAudited},
        {"settlement not audited", unaudited, "SK2", "26", "XS1", "", "", "10", kPickNotAudited},
        {"settlement missing", 99999, "SK9", "26", "XS1", "", "", "10", QStringLiteral("结算单SK9不存在！")},
        {"line of a document", id, "SK1", "R0", "QT1", "I1", "", "10", notAnInvoiceLine("R0", "QT1", "I1")},
        {"line of a contract", id, "SK1", "60", "JS1", "I1", "", "10", notAnInvoiceLine("60", "JS1", "I1")},
    };
    for (const Case& k : cases) {
        cLsCancel engine;
        engine.bSameHx = true;
        auto c = line(engine, k.line, QStringLiteral("48"), QString::fromLatin1(k.number), "500");
        auto v = bill(*c, QString::fromLatin1(k.type), QString::fromLatin1(k.code), k.amount);
        v->cInvCode = QString::fromLatin1(k.invCode);
        // I1 goes with the real id of the first line; otherwise the id is 100 past the last line's
        // and matches none. Without an inventory code that id does not select an invoice line: the
        // first case reports a shortage and not a missing line.
        v->iInvID = QString::fromLatin1(k.invCode) == QLatin1String("I1") ? lines[0] : lines[1] + 100;
        v->GUID = QString::fromLatin1(k.guid);
        const auto list = build(s, engine, *c);
        EXPECT_FALSE(built) << k.name;
        EXPECT_EQ(error, k.expected) << k.name;
        // A refusal leaves no partial entries: the list exists but has no items.
        EXPECT_EQ(list->count(), 0) << k.name;
    }

    // A line without bills leaves the message as it was.
    cLsCancel engine;
    // The engine is called directly here, so that message and list start with known values. The
    // call returns false yet gives no text, creates no list and sets no cancel number, so a false
    // result alone does not mean that message holds a reason.
    auto c = line(engine, id, QStringLiteral("48"), QStringLiteral("SK1"), "500");
    QString message = QStringLiteral("keep");
    std::shared_ptr<clsBillList> list;
    EXPECT_FALSE(engine.BuildCloseEntries(s, message, *c, list));
    EXPECT_EQ(message, QStringLiteral("keep"));
    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(c->cCancelNo.isEmpty());
}
