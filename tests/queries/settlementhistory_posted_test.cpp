// The settlement history over what the posting engines themselves leave in
// the ledger: write-offs (of advances, and with a rest split off as a new
// advance), transfers, red-letter offsets and merges, seen from the
// documents and from the receipts and payments on both sides.
#include "../verification/WriteOffPostingKit.h"

#include "exchange_baddebt/ExchangeDifference.h"
#include "platform/suite/SysInfo.h"
#include "posting/MergePosting.h"
#include "posting/TransferPosting.h"
#include "queries/SettlementHistory.h"
#include "queries/VerifyDetailServer.h"
#include "transfers/RedOffset.h"

namespace arap::test {
namespace {

// One side's party: its partner, its receipt (or payment) type and the
// type of its other documents, with the names the history shows of them.
struct Party {
    Side side;
    QString partner, partnerName, bill, billName, doc, docName;
    bool docDebit;
};
const Party kAr{Side::AR, QStringLiteral("C001"), QStringLiteral("华东"), QStringLiteral("48"), QStringLiteral("收款单"),
                QStringLiteral("R0"), QStringLiteral("应收单"), true};
const Party kAp{Side::AP, QStringLiteral("V001"), QStringLiteral("宝钢"), QStringLiteral("49"), QStringLiteral("付款单"),
                QStringLiteral("P0"), QStringLiteral("应付单"), false};

class SettledByTheEngine : public WriteOffPostingFixture {
protected:
    SettlementResult run(Side side, SettledKind kind, const QString& type, const QString& number, const char* start,
                         const QString& partner)
    {
        const Session s = session(side);
        SettlementHistory h(s);
        SettlementRequest r;
        r.kind = kind;
        r.typeCode = type;
        r.number = number;
        r.partner = partner;
        r.amount = r.amountF = money(start);
        SettlementResult res = h.lines(r);
        EXPECT_FALSE(res.error.has_value()) << res.error.value_or(QString());
        return res;
    }

    QStringList history(SettledKind kind, const QString& type, const QString& number, const char* start,
                        const QString& partner = QStringLiteral("C001"))
    {
        QStringList out;
        for (const HistoryLine& l : run(Side::AR, kind, type, number, start, partner).lines)
            out << QStringList{l.date, l.style, l.settleNumber, l.typeName, l.number, l.amount.toString(), l.balance.toString()}
                       .join(QLatin1Char('|'));
        return out;
    }

    // The lines seen from the party's side: a document's as
    // "date|style|settle number|amount|balance", a receipt's or payment's as
    // "partner|style|type|number|amount|balance" (local; every case is in
    // local currency, so the foreign figures must be the same).
    QStringList seen(const Party& p, SettledKind kind, const QString& type, const QString& number, const char* start)
    {
        QStringList out;
        for (const HistoryLine& l : run(p.side, kind, type, number, start, p.partner).lines) {
            EXPECT_EQ(l.amountF, l.amount) << l.number;
            EXPECT_EQ(l.balanceF, l.balance) << l.number;
            if (kind == SettledKind::Receipt)
                out << QStringList{l.partnerName, l.style, l.typeName, l.number, l.amount.toString(), l.balance.toString()}
                           .join(QLatin1Char('|'));
            else
                out << QStringList{l.date, l.style, l.settleNumber, l.amount.toString(), l.balance.toString()}.join(QLatin1Char('|'));
        }
        return out;
    }

    // The lines with their currency and both currencies' figures: after
    // the texts seen() gives, "currency|amount_f|balance_f|amount|balance".
    QStringList both(const Party& p, SettledKind kind, const QString& type, const QString& number, const char* start,
                     const char* startF)
    {
        const Session s = session(p.side);
        SettlementHistory h(s);
        QStringList out;
        for (const HistoryLine& l : h.lines({kind, type, number, p.partner, money(start), money(startF)}).lines) {
            QStringList cells = kind == SettledKind::Receipt ? QStringList{l.partnerName, l.style, l.typeName, l.number}
                                                             : QStringList{l.date, l.style, l.settleNumber};
            cells << l.currency << l.amountF.toString() << l.balanceF.toString() << l.amount.toString() << l.balance.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Writes off each (document, amount) against the bill line.
    void writeOff(const Party& p, const GeneratedBill& k, const std::vector<std::pair<QString, const char*>>& docs,
                  const char* rest = nullptr)
    {
        for (const auto& [doc, amount] : docs) {
            cLsCancel e = engine();
            auto c = line(e, p.bill, k, p.partner, amount);
            if (rest) c->ipreamount = c->ipreamount_f = money(rest);
            bill(*c, p.doc, doc, amount);
            QString err;
            ASSERT_TRUE(e.AP_JZ_HX(session(p.side), err, true)) << err;
        }
    }

    std::shared_ptr<clsDJ> pick(Side side, const QString& type, const QString& number, const QString& partner,
                                const char* amount, qint64 line = 0)
    {
        auto p = std::make_shared<clsDJ>(session(side));
        p->cFlag = sideText(side);
        p->cVouchType = type;
        p->cVouchID = number;
        p->cDwCode = partner;
        p->cExch_Name = QStringLiteral("人民币");
        p->iAmount = p->iAmount_f = money(amount);
        p->iInvID = line;
        return p;
    }

    clsZZ transfer()
    {
        clsZZ r;
        r.cCustCode = QStringLiteral("C001");
        r.cVendCode = QStringLiteral("V001");
        r.cDeptCode = QStringLiteral("01");
        r.cPerson = QStringLiteral("P01");
        r.cExch_Name = QStringLiteral("人民币");
        r.iExchRate = 1;
        r.dDate = day(6, 20);
        return r;
    }

    QString post(const Session& s, const QString& code, clsZZ& r)
    {
        QString err;
        const QString no = JZ_ZZ(s, code, r, false, err);
        EXPECT_FALSE(no.isEmpty()) << err;
        return no;
    }

    // The ledger as text, for the failure messages.
    QString ledger()
    {
        QString out;
        const RecordSet rs = conn->query("SELECT cFlag, cProcStyle, cCancelNo, cVouchType, cVouchID, cCoVouchType, cCoVouchID, cDwCode, "
                                         "iDAmount, iCAmount, iFlag, bPrePay FROM Ap_Detail ORDER BY Auto_ID");
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 12; ++c) cells << rs.at(r, c).toString();
            out += cells.join(QLatin1Char(' ')) + QLatin1Char('\n');
        }
        return out;
    }
};

TEST_F(SettledByTheEngine, AWriteOffShowsOnTheDocumentAndOnTheReceipt)
{
    const QString a = otherDoc(Side::AR, "R0", "C001", "400", true);
    const QString b = otherDoc(Side::AR, "R0", "C001", "300", true);
    const GeneratedBill k = closeBill(Side::AR, "48", "C001", {{0, "500"}});
    for (const auto& [doc, amount] : {std::pair{a, "400"}, std::pair{b, "100"}}) {
        cLsCancel e = engine();
        bill(*line(e, "48", k, "C001", amount), "R0", doc, amount);
        QString err;
        ASSERT_TRUE(e.AP_JZ_HX(session(), err, true)) << err;
    }
    EXPECT_EQ(history(SettledKind::Document, "R0", a, "400"), QStringList{"2025/06/30|核销|" + k.cVouchID + "|||400.00|0.00"});
    EXPECT_EQ(history(SettledKind::Document, "R0", b, "300"), QStringList{"2025/06/30|核销|" + k.cVouchID + "|||100.00|200.00"});
    EXPECT_EQ(history(SettledKind::Receipt, "48", k.cVouchID, "500"),
              (QStringList{"|核销||应收单|" + a + "|400.00|100.00", "|核销||应收单|" + b + "|100.00|0.00"}));
    // Never settled.
    EXPECT_EQ(history(SettledKind::Document, "R0", "none", "1"), QStringList());
}

// A receipt of 2,000.00 written off against a document of 2,131.31 (a
// sales invoice of 2,131.00) with a cash discount: the receipt and the
// discount are two lines, the discount named for what it is with the
// receipt that granted it, by the invoice statement (grouped by
// processing) as by the other document's (row by row); the receipt's own
// history lists what it paid, not the discount.
TEST_F(SettledByTheEngine, ACashDiscountIsALineOfItsOwn)
{
    const QString a = otherDoc(Side::AR, "R0", "C001", "2131.31", true);
    const auto [inv, lines] = salesInvoice({2131});
    struct Case {
        SettledKind kind;
        QString type, number;
        const char* start;
        const char* discount;
        qint64 line;
    };
    for (const Case& c : {Case{SettledKind::Document, QStringLiteral("R0"), a, "2131.31", "131.31", 0},
                          Case{SettledKind::Invoice, QStringLiteral("26"), inv, "2131", "131", lines[0]}}) {
        SCOPED_TRACE(c.type.toStdString());
        const GeneratedBill k = closeBill(Side::AR, "48", "C001", {{0, "2000"}});
        cLsCancel e = engine();
        auto v = bill(*line(e, "48", k, "C001", "2000"), c.type, c.number, "2000", c.line);
        v->iDisAmount = v->iDisAmount_f = money(c.discount);
        QString err;
        ASSERT_TRUE(e.AP_JZ_HX(session(), err, true)) << err;
        EXPECT_EQ(history(c.kind, c.type, c.number, c.start),
                  (QStringList{"2025/06/30|核销|" + k.cVouchID + "|||2000.00|" + money(c.discount).toString(),
                               "2025/06/30|现金折扣|" + k.cVouchID + "|||" + money(c.discount).toString() + "|0.00"}))
            << ledger();
        EXPECT_EQ(history(SettledKind::Receipt, "48", k.cVouchID, "2000"),
                  QStringList{"|核销||" + QString(c.kind == SettledKind::Invoice ? "专用发票" : "应收单") + "|" + c.number +
                              "|2000.00|0.00"});
    }
}

// An advance line written off, and a line whose unmatched rest is split
// off as a new advance (the split's rows are the receipt's own and point
// at it: no line), on both sides; the same history whether the receipt's
// own row was vouchered or not.
TEST_F(SettledByTheEngine, WriteOffsOfAdvancesAndSplitRests)
{
    for (const Party& p : {kAr, kAp}) {
        for (const bool vouchered : {false, true}) {
            SCOPED_TRACE(sideText(p.side).toStdString() + (vouchered ? " vouchered" : ""));
            const QString a = otherDoc(p.side, p.doc, p.partner, "400", p.docDebit);
            const QString b = otherDoc(p.side, p.doc, p.partner, "800", p.docDebit);
            const GeneratedBill advance = closeBill(p.side, p.bill, p.partner, {{1, "500"}});
            const GeneratedBill k = closeBill(p.side, p.bill, p.partner, {{0, "1000"}});
            if (vouchered) conn->exec("UPDATE Ap_Detail SET cPZID = 'PZ-7' WHERE cCancelNo = ?", {"JZ" + p.bill + k.cVouchID});
            writeOff(p, advance, {{a, "400"}});
            writeOff(p, k, {{b, "800"}}, "200");
            EXPECT_EQ(seen(p, SettledKind::Document, p.doc, a, "400"), QStringList{"2025/06/30|核销|" + advance.cVouchID + "|400.00|0.00"});
            EXPECT_EQ(seen(p, SettledKind::Document, p.doc, b, "800"), QStringList{"2025/06/30|核销|" + k.cVouchID + "|800.00|0.00"});
            EXPECT_EQ(seen(p, SettledKind::Receipt, p.bill, advance.cVouchID, "500"),
                      QStringList{p.partnerName + "|核销|" + p.docName + "|" + a + "|400.00|100.00"});
            EXPECT_EQ(seen(p, SettledKind::Receipt, p.bill, k.cVouchID, "1000"),
                      QStringList{p.partnerName + "|核销|" + p.docName + "|" + b + "|800.00|200.00"})
                << ledger();
        }
    }
}

// Documents of both sides set against each other: the invoice shows one
// line for its two lines, each document the amount it gave (the other
// side's whole, the difference going to a new advance); that advance
// carries only rows the history leaves out.
TEST_F(SettledByTheEngine, ReceivablesAgainstPayables)
{
    for (const Party& p : {kAr, kAp}) {
        SCOPED_TRACE(sideText(p.side).toStdString());
        const Party& q = p.side == Side::AR ? kAp : kAr;
        const QString code = p.side == Side::AR ? QStringLiteral("9I") : QStringLiteral("9J");
        const QString name = p.side == Side::AR ? QStringLiteral("应收冲应付") : QStringLiteral("应付冲应收");
        const auto [inv, lines] = p.side == Side::AR ? salesInvoice({60, 40}) : purchaseInvoice({60, 40});
        const QString invType = p.side == Side::AR ? QStringLiteral("26") : QStringLiteral("01");
        const QString ours = otherDoc(p.side, p.doc, p.partner, "70", p.docDebit);
        const QString theirs = otherDoc(q.side, q.doc, q.partner, "200", q.docDebit);
        const int bills = count("SELECT COUNT(*) FROM Ap_CloseBill");
        clsZZ r = transfer();
        if (p.side == Side::AP) std::swap(r.cCustCode, r.cVendCode);
        r.CDJlist1->Add(pick(p.side, invType, inv, p.partner, "60", lines[0]));
        r.CDJlist1->Add(pick(p.side, invType, inv, p.partner, "40", lines[1]));
        r.CDJlist1->Add(pick(p.side, p.doc, ours, p.partner, "70"));
        r.CDJlist2->Add(pick(q.side, q.doc, theirs, q.partner, "200"));
        ASSERT_FALSE(post(session(p.side), code, r).isEmpty());
        EXPECT_EQ(seen(p, SettledKind::Invoice, invType, inv, "100"), QStringList{"2025/06/20|" + name + "||100.00|0.00"});
        EXPECT_EQ(seen(p, SettledKind::Document, p.doc, ours, "70"), QStringList{"2025/06/20|" + name + "||70.00|0.00"});
        EXPECT_EQ(seen(q, SettledKind::Document, q.doc, theirs, "200"), QStringList{"2025/06/20|" + name + "||200.00|0.00"})
            << ledger();
        const RecordSet made = conn->query("SELECT cVouchType, cVouchID, cFlag FROM Ap_CloseBill ORDER BY iID DESC");
        ASSERT_EQ(made.recordCount(), bills + 1);
        EXPECT_EQ(seen(p, SettledKind::Receipt, made.at(0, 0).toString(), made.at(0, 1).toString(), "30"), QStringList());
    }
}

// Two advances against two documents: each advance's share goes to the
// documents in order, capped by what is left of it, and a document met
// when nothing is left is not listed; each document shows all it got.
TEST_F(SettledByTheEngine, AdvancesAgainstDocumentsAreSharedOutInOrder)
{
    for (const Party& p : {kAr, kAp}) {
        SCOPED_TRACE(sideText(p.side).toStdString());
        const QString code = p.side == Side::AR ? QStringLiteral("9K") : QStringLiteral("9L");
        const QString name = p.side == Side::AR ? QStringLiteral("预收冲应收") : QStringLiteral("预付冲应付");
        const GeneratedBill r1 = closeBill(p.side, p.bill, p.partner, {{1, "30"}});
        const GeneratedBill r2 = closeBill(p.side, p.bill, p.partner, {{1, "40"}});
        const QString a = otherDoc(p.side, p.doc, p.partner, "50", p.docDebit);
        const QString b = otherDoc(p.side, p.doc, p.partner, "20", p.docDebit);
        clsZZ r = transfer();
        if (p.side == Side::AP) std::swap(r.cCustCode, r.cVendCode);
        r.CJSDList->Add(pick(p.side, p.bill, r1.cVouchID, p.partner, "30", r1.firstLineId));
        r.CJSDList->Add(pick(p.side, p.bill, r2.cVouchID, p.partner, "40", r2.firstLineId));
        r.CDJlist1->Add(pick(p.side, p.doc, a, p.partner, "50"));
        r.CDJlist1->Add(pick(p.side, p.doc, b, p.partner, "20"));
        ASSERT_FALSE(post(session(p.side), code, r).isEmpty());
        EXPECT_EQ(seen(p, SettledKind::Receipt, p.bill, r1.cVouchID, "30"),
                  QStringList{p.partnerName + "|" + name + "|" + p.docName + "|" + a + "|30.00|0.00"})
            << ledger();
        EXPECT_EQ(seen(p, SettledKind::Receipt, p.bill, r2.cVouchID, "40"),
                  QStringList{p.partnerName + "|" + name + "|" + p.docName + "|" + a + "|40.00|0.00"});
        EXPECT_EQ(seen(p, SettledKind::Document, p.doc, a, "50"), QStringList{"2025/06/20|" + name + "||50.00|0.00"});
        EXPECT_EQ(seen(p, SettledKind::Document, p.doc, b, "20"), QStringList{"2025/06/20|" + name + "||20.00|0.00"});
    }
}

// The verification detail report by receipts hands each advance its share
// of a transfer as the history does, on both sides: each advance's lines
// are its history's lines, and the advances come out settled.
TEST_F(SettledByTheEngine, TheDetailReportByReceiptsSharesAdvancesAsTheHistoryDoes)
{
    for (const Party& p : {kAr, kAp}) {
        SCOPED_TRACE(sideText(p.side).toStdString());
        const QString code = p.side == Side::AR ? QStringLiteral("9K") : QStringLiteral("9L");
        const GeneratedBill r1 = closeBill(p.side, p.bill, p.partner, {{1, "30"}});
        const GeneratedBill r2 = closeBill(p.side, p.bill, p.partner, {{1, "40"}});
        const QString a = otherDoc(p.side, p.doc, p.partner, "50", p.docDebit);
        const QString b = otherDoc(p.side, p.doc, p.partner, "20", p.docDebit);
        clsZZ r = transfer();
        if (p.side == Side::AP) std::swap(r.cCustCode, r.cVendCode);
        r.CJSDList->Add(pick(p.side, p.bill, r1.cVouchID, p.partner, "30", r1.firstLineId));
        r.CJSDList->Add(pick(p.side, p.bill, r2.cVouchID, p.partner, "40", r2.firstLineId));
        r.CDJlist1->Add(pick(p.side, p.doc, a, p.partner, "50"));
        r.CDJlist1->Add(pick(p.side, p.doc, b, p.partner, "20"));
        ASSERT_FALSE(post(session(p.side), code, r).isEmpty());

        VerifyDetailCondition c;
        c.side = p.side;
        c.includeZero = true;
        c.spreadStyle = true;
        ArReportServer server;
        QString prompt;
        ASSERT_TRUE(server.prepare(session(p.side), c.toXml(), prompt, 4)) << prompt.toStdString();
        const std::optional<RecordSet> rs = server.Rows(VerifyDetailRowRequest(
            QStringLiteral("cvouchid1, cvouchid2, iamount2, iramount"), QStringLiteral("cvouchid1")));
        ASSERT_TRUE(rs.has_value()) << server.lastPrompt().toStdString();
        QStringList report;
        for (int i = 0; i < rs->recordCount(); ++i)
            if (rs->at(i, 0).toString() == r1.cVouchID || rs->at(i, 0).toString() == r2.cVouchID)
                report << QStringList{rs->at(i, 0).toString(), rs->at(i, 1).toString(), rs->at(i, 2).toMoney().toString(),
                                      rs->at(i, 3).toMoney().toString()}
                              .join(QLatin1Char('|'));
        QStringList history;
        for (const auto& [k, start] : {std::pair{&r1, "30"}, std::pair{&r2, "40"}})
            for (const HistoryLine& l : run(p.side, SettledKind::Receipt, p.bill, k->cVouchID, start, p.partner).lines)
                history << QStringList{k->cVouchID, l.number, l.amount.toString(), l.balance.toString()}.join(QLatin1Char('|'));
        EXPECT_EQ(report, history) << ledger();
        EXPECT_EQ(report, (QStringList{r1.cVouchID + "|" + a + "|30.00|0.00", r2.cVouchID + "|" + a + "|40.00|0.00"}));
    }
}

// A red-letter offset: the blue invoice shows the amount it lost, the red
// document the same amount negative from its negative start; the receipt
// set against a payment shows the payment and the payment the receipt.
TEST_F(SettledByTheEngine, RedLetterOffsets)
{
    const QString red = otherDoc(Side::AR, "R0", "C001", "150", false);
    const auto [inv, lines] = salesInvoice({60, 40});
    const GeneratedBill pay = closeBill(Side::AR, "49", "C001", {{0, "40"}});
    const GeneratedBill rec = closeBill(Side::AR, "48", "C001", {{0, "60"}});
    const auto offset = [&](std::shared_ptr<clsDJ> r, std::shared_ptr<clsDJ> b) {
        clsHpdc h;
        h.iExchRate = 1;
        h.dDate = day(6, 20);
        h.CRedVouchs().Add(r);
        h.CBlueVouchs().Add(b);
        QString err;
        EXPECT_FALSE(h.AP_JZ_HPDC(session(Side::AR), err, false).isEmpty()) << err;
    };
    offset(pick(Side::AR, "R0", red, "C001", "100"), pick(Side::AR, "26", inv, "C001", "100"));
    offset(pick(Side::AR, "49", pay.cVouchID, "C001", "40", pay.firstLineId),
           pick(Side::AR, "48", rec.cVouchID, "C001", "40", rec.firstLineId));
    EXPECT_EQ(seen(kAr, SettledKind::Invoice, "26", inv, "100"), QStringList{"2025/06/20|红票对冲||100.00|0.00"}) << ledger();
    EXPECT_EQ(seen(kAr, SettledKind::Document, "R0", red, "150"), QStringList{"2025/06/20|红票对冲||-100.00|-50.00"});
    EXPECT_EQ(seen(kAr, SettledKind::Receipt, "48", rec.cVouchID, "60"), QStringList{"华东|红票对冲|付款单|" + pay.cVouchID + "|40.00|20.00"});
    EXPECT_EQ(seen(kAr, SettledKind::Receipt, "49", pay.cVouchID, "40"), QStringList{"华东|红票对冲|收款单|" + rec.cVouchID + "|-40.00|0.00"});
}

// A red document (a credit one of receivables, a debit one of payables)
// written off against a refund: the ledger keeps both negative, so their
// start amounts, given positive by the list, are taken negative and the
// balances come down towards 0 instead of growing.
TEST_F(SettledByTheEngine, RedDocumentsKeepTheirSign)
{
    for (const Party& p : {kAr, kAp}) {
        SCOPED_TRACE(sideText(p.side).toStdString());
        const QString refund = p.side == Side::AR ? QStringLiteral("49") : QStringLiteral("48");
        const QString red = otherDoc(p.side, p.doc, p.partner, "150", !p.docDebit);
        const GeneratedBill k = closeBill(p.side, refund, p.partner, {{0, "100"}});
        Party refunding = p;
        refunding.bill = refund;
        writeOff(refunding, k, {{red, "100"}});
        EXPECT_EQ(seen(p, SettledKind::Document, p.doc, red, "150"), QStringList{"2025/06/30|核销|" + k.cVouchID + "|-100.00|-50.00"})
            << ledger();
        EXPECT_EQ(seen(p, SettledKind::Receipt, refund, k.cVouchID, "100"),
                  QStringList{p.partnerName + "|核销|" + p.docName + "|" + red + "|-100.00|0.00"});
        // A start already negative stays as it is.
        EXPECT_EQ(seen(p, SettledKind::Document, p.doc, red, "-150"), QStringList{"2025/06/30|核销|" + k.cVouchID + "|-100.00|-50.00"});
    }
}

// A merge moves balances to another partner and settles nothing: the
// merged invoice (a sales one: the kit's purchase invoices post without a
// partner, so a merge finds nothing of them), document and receipt show
// no line; the document written off afterwards by a receipt of the new
// partner shows that write-off, and the receipt the new partner's name.
TEST_F(SettledByTheEngine, AMergeIsNoSettlement)
{
    for (const Party& p : {kAr, kAp}) {
        SCOPED_TRACE(sideText(p.side).toStdString());
        Party q = p;  // the partner merged into
        q.partner = p.side == Side::AR ? QStringLiteral("C002") : QStringLiteral("V002");
        q.partnerName = p.side == Side::AR ? QStringLiteral("北方") : QStringLiteral("江南");
        const QString inv = p.side == Side::AR ? salesInvoice({60, 40}).first : QString();
        const QString doc = otherDoc(p.side, p.doc, p.partner, "400", p.docDebit);
        const GeneratedBill k = closeBill(p.side, p.bill, p.partner, {{0, "500"}});
        clsNewDJList rows;
        const auto add = [&](const QString& type, const QString& number, const char* amount, qint64 closeLine = 0) {
            auto r = std::make_shared<ClsNewDJ>();
            r->cVouchType = type;
            r->cVouchID = number;
            r->cDwCode = p.partner;
            r->cExch_Name = QStringLiteral("人民币");
            r->iExchRate = 1;
            r->iAmount = r->iAmount_f = money(amount);
            r->iClosesID = closeLine;
            r->dVouchDate = day(3, 10);
            r->dRegDate = day(6, 20);
            rows.Add(r);
        };
        if (p.side == Side::AR) add("26", inv, "100");
        add(p.doc, doc, "400");
        add(p.bill, k.cVouchID, "500", k.firstLineId);
        bool flag = false;
        const QString no = JZ_BZ(session(p.side), rows, q.partner, flag);
        ASSERT_FALSE(no.isEmpty());
        EXPECT_EQ(count("SELECT COUNT(DISTINCT cVouchType) FROM Ap_Detail WHERE cProcStyle = 'BZ' AND cCancelNo = ? AND cFlag = ?",
                        {no, sideText(p.side)}),
                  p.side == Side::AR ? 3 : 2)
            << ledger();
        if (p.side == Side::AR) EXPECT_EQ(seen(p, SettledKind::Invoice, "26", inv, "100"), QStringList());
        EXPECT_EQ(seen(p, SettledKind::Document, p.doc, doc, "400"), QStringList());
        EXPECT_EQ(seen(p, SettledKind::Receipt, p.bill, k.cVouchID, "500"), QStringList());

        const GeneratedBill k2 = closeBill(p.side, p.bill, q.partner, {{0, "300"}});
        writeOff(q, k2, {{doc, "300"}});
        EXPECT_EQ(seen(p, SettledKind::Document, p.doc, doc, "400"), QStringList{"2025/06/30|核销|" + k2.cVouchID + "|300.00|100.00"})
            << ledger();
        EXPECT_EQ(seen(q, SettledKind::Receipt, p.bill, k2.cVouchID, "300"),
                  QStringList{q.partnerName + "|核销|" + p.docName + "|" + doc + "|300.00|0.00"});
    }
}

// A receipt in local currency written off against a document in dollars
// at another rate: the receipt lists the rate difference (local only, by
// its side's rule) and the document, whose foreign amount is in dollars;
// the document's local balance goes below zero by the difference of the
// rates, as nothing has revalued it yet.
TEST_F(SettledByTheEngine, ACrossCurrencyWriteOff)
{
    for (const Party& p : {kAr, kAp}) {
        SCOPED_TRACE(sideText(p.side).toStdString());
        const QString doc = otherDoc(p.side, p.doc, p.partner, "100", p.docDebit, day(3, 10), QStringLiteral("美元"), 7);
        const GeneratedBill k = closeBill(p.side, p.bill, p.partner, {{0, "722"}});
        cLsCancel e = engine(false);
        bill(*line(e, p.bill, k, p.partner, "722"), p.doc, doc, "100", 0, QString(), QStringLiteral("美元"), 7.2, "720");
        QString err;
        ASSERT_TRUE(e.AP_JZ_HX(session(p.side), err, true)) << err;
        const QString cy = conn->scalar("SELECT MIN(cCoVouchID) FROM Ap_Detail WHERE cCoVouchType = '9Q' AND cFlag = ?",
                                        {sideText(p.side)})
                               .toString();
        ASSERT_FALSE(cy.isEmpty()) << ledger();
        EXPECT_EQ(both(p, SettledKind::Receipt, p.bill, k.cVouchID, "722", "722"),
                  (QStringList{p.partnerName + "|核销|汇率差异|" + cy + "|人民币|0.00|722.00|2.00|720.00",
                               p.partnerName + "|核销|" + p.docName + "|" + doc + "|美元|100.00|622.00|720.00|0.00"}))
            << ledger();
        EXPECT_EQ(both(p, SettledKind::Document, p.doc, doc, "700", "100"),
                  QStringList{"2025/06/30|核销|" + k.cVouchID + "|美元|100.00|0.00|720.00|-20.00"});
    }
}

// An exchange difference revalues a dollar document and a dollar receipt
// (each under a number of its own): the document's line is the local
// difference negated, raising its local balance; the receipt lists its own
// revaluation, negated as the side's own receipt type.
TEST_F(SettledByTheEngine, AnExchangeDifference)
{
    for (const Party& p : {kAr, kAp}) {
        SCOPED_TRACE(sideText(p.side).toStdString());
        const QString doc = otherDoc(p.side, p.doc, p.partner, "100", p.docDebit, day(3, 10), QStringLiteral("美元"), 7);
        const GeneratedBill k = closeBill(p.side, p.bill, p.partner, {{0, "100"}}, day(3, 10), QStringLiteral("美元"), 7);
        Session s = session(p.side);
        auto info = std::make_shared<SysInfo>();
        info->setOption(QStringLiteral("ExchStyle"), QStringLiteral("2"));
        info->setSysID(sideText(p.side));
        s.sysInfo = info;
        clsHdsy h(s);
        HdsyCondition c;
        c.rates << HdsyRate{QString(), QStringLiteral("美元"), 7.2, true};
        ASSERT_TRUE(h.PrepareTmpData(hdsyConditionXml(c)));
        QList<HdsySelected> rows;
        for (bool debit : {true, false}) rows << HdsySelected{QString(), QString(), QString(), QString(), QStringLiteral("美元"), debit};
        h.UpdateSelection(hdsySelectionXml(HdsyGrouping::Currency, rows));
        const HdsySaveResult r = h.Save(day(6, 30));
        ASSERT_TRUE(r.posted) << r.refusal;
        ASSERT_EQ(r.numbers.size(), 2);
        EXPECT_EQ(both(p, SettledKind::Document, p.doc, doc, "700", "100"),
                  QStringList{"2025/06/30|汇兑损益||美元|0.00|100.00|-20.00|720.00"})
            << ledger();
        EXPECT_EQ(both(p, SettledKind::Receipt, p.bill, k.cVouchID, "700", "100"),
                  QStringList{p.partnerName + "|汇兑损益|" + p.billName + "|" + k.cVouchID + "|美元|0.00|100.00|-20.00|720.00"});
    }
}

}  // namespace
}  // namespace arap::test
