// A document's settlement history over detail-ledger rows as the
// processings leave them: the events of an invoice or other document by
// date with the codes each kind leaves out, and a receipt's processings
// with cash settlements, write-offs and the share of a transfer or
// offset handed out over the documents it settled.
#include "DocTestKit.h"

#include "queries/SettlementHistory.h"

namespace arap::test {
namespace {

// One detail-ledger row; amounts in whole units, the foreign ones a tenth
// of the local unless given.
struct Detail {
    const char* flag;
    const char* type;
    const char* number;
    const char* coType;
    const char* coNumber;
    const char* proc;
    const char* cancelNo;
    const char* date;
    qint64 debit = 0;
    qint64 credit = 0;
    int iFlag = 0;
    int prepay = 0;
    const char* partner = "C001";
};

class SettlementHistoryTest : public DocFixture {
protected:
    void add(const Detail& d)
    {
        const auto units = [](qint64 whole) { return Money::fromWhole(whole).units(); };
        const auto tenth = [](qint64 whole) { return Money::fromWhole(whole).units() / 10; };
        const auto text = [](const char* t) { return t ? SqlValue(QString::fromUtf8(t)) : SqlValue(kNull); };
        conn->insertRow(QStringLiteral("Ap_Detail"),
                        {{QStringLiteral("cFlag"), text(d.flag)},           {QStringLiteral("cVouchType"), text(d.type)},
                         {QStringLiteral("cVouchID"), text(d.number)},      {QStringLiteral("cCoVouchType"), text(d.coType)},
                         {QStringLiteral("cCoVouchID"), text(d.coNumber)},  {QStringLiteral("cProcStyle"), text(d.proc)},
                         {QStringLiteral("cCancelNo"), text(d.cancelNo)},   {QStringLiteral("dRegDate"), text(d.date)},
                         {QStringLiteral("dVouchDate"), text(d.date)},      {QStringLiteral("cDwCode"), text(d.partner)},
                         {QStringLiteral("cExch_Name"), QStringLiteral("美元")}, {QStringLiteral("iPeriod"), 3},
                         {QStringLiteral("iDAmount"), units(d.debit)},      {QStringLiteral("iCAmount"), units(d.credit)},
                         {QStringLiteral("iDAmount_f"), tenth(d.debit)},    {QStringLiteral("iCAmount_f"), tenth(d.credit)},
                         {QStringLiteral("iFlag"), d.iFlag},                {QStringLiteral("bPrePay"), d.prepay}});
    }

    SettlementResult run(Side side, SettledKind kind, const QString& type, const QString& number, qint64 start,
                         const QString& partner = QStringLiteral("C001"))
    {
        const Session s = session(sideText(side));
        SettlementHistory h(s);
        SettlementRequest r;
        r.kind = kind;
        r.typeCode = type;
        r.number = number;
        r.partner = partner;
        r.amount = Money::fromWhole(start);
        r.amountF = Money::fromWhole(start).mulDiv(Money::fromWhole(1), Money::fromWhole(10), 4);
        return h.lines(r);
    }

    // "date|style|settle number|currency|amountF|balanceF|amount|balance".
    static QStringList documentLines(const SettlementResult& r)
    {
        EXPECT_FALSE(r.error.has_value()) << r.error.value_or(QString());
        QStringList out;
        for (const HistoryLine& l : r.lines)
            out << QStringList{l.date, l.style, l.settleNumber, l.currency, l.amountF.toString(), l.balanceF.toString(),
                               l.amount.toString(), l.balance.toString()}
                       .join(QLatin1Char('|'));
        return out;
    }
    // "partner|style|type name|number|amount|balance" (the foreign ones a
    // tenth, checked apart).
    static QStringList receiptLines(const SettlementResult& r)
    {
        EXPECT_FALSE(r.error.has_value()) << r.error.value_or(QString());
        QStringList out;
        for (const HistoryLine& l : r.lines)
            out << QStringList{l.partnerName, l.style, l.typeName, l.number, l.amount.toString(0), l.balance.toString(0)}
                       .join(QLatin1Char('|'));
        return out;
    }
};

TEST_F(SettlementHistoryTest, ADocumentNeverSettledHasNoLine)
{
    add({"AR", "R0", "D1", "R0", "D1", "R0", nullptr, "2024-03-01", 1000, 0});
    add({"AR", "48", "K1", "48", "K1", "48", nullptr, "2024-03-01", 0, 1000});
    EXPECT_TRUE(documentLines(run(Side::AR, SettledKind::Document, "R0", "D1", 1000)).isEmpty());
    EXPECT_TRUE(documentLines(run(Side::AR, SettledKind::Invoice, "26", "S9", 1000)).isEmpty());
    EXPECT_TRUE(receiptLines(run(Side::AR, SettledKind::Receipt, "48", "K1", 1000)).isEmpty());
}

// An other document: one line per ledger row naming it, by date; its own
// rows (codes P0 to R9), "9C", "BZ", "TP" and flags 1, 4, 7 left out;
// exchange differences and red offsets counted against the settled
// amount.
TEST_F(SettlementHistoryTest, AnOtherDocumentListsEachSettlingRowByDate)
{
    add({"AR", "R0", "D1", "R0", "D1", "R0", nullptr, "2024-03-01", 1000, 0});
    add({"AR", "48", "K1", "R0", "D1", "9P", "HX1", "2024-03-10", 0, 300});
    add({"AR", "9M", "M1", "R0", "D1", "9M", "HD1", "2024-03-12", 0, 10});
    add({"AR", "R0", "D2", "R0", "D1", "9N", "HC1", "2024-03-15", 0, 200});
    add({"AR", "R0", "D1", "R0", "D1", "9K", "YS1", "2024-03-08", 0, 100});
    for (const char* code : {"9C", "BZ", "TP", "P0", "R9", "R0"}) add({"AR", "48", "K2", "R0", "D1", code, "X", "2024-03-09", 0, 1});
    for (const int flag : {1, 4, 7}) add({"AR", "48", "K3", "R0", "D1", "9P", "HX2", "2024-03-09", 0, 1, flag});
    // Another document's rows.
    add({"AR", "48", "K1", "R0", "D3", "9P", "HX1", "2024-03-10", 0, 500});
    EXPECT_EQ(documentLines(run(Side::AR, SettledKind::Document, "R0", "D1", 1000)),
              (QStringList{"2024/03/08|预收冲应收||美元|10.00|90.00|100.00|900.00",
                           "2024/03/10|核销|K1|美元|30.00|60.00|300.00|600.00",
                           "2024/03/12|汇兑损益||美元|-1.00|61.00|-10.00|610.00",
                           "2024/03/15|红票对冲||美元|-20.00|81.00|-200.00|810.00"}));
}

// An invoice: the rows of one date, partner, code and processing in one
// line; cash settlements only as settled (flag 5); codes below "48" and
// "BZ", flags 4 and 7 left out.
TEST_F(SettlementHistoryTest, AnInvoiceGroupsEachProcessingAndListsCashOnlyAsSettled)
{
    add({"AR", "26", "S1", "26", "S1", "26", nullptr, "2024-03-01", 500, 0});
    add({"AR", "48", "K9", "26", "S1", "XJ", "XJ1", "2024-03-01", 0, 100, 5});
    add({"AR", "48", "K8", "26", "S1", "XJ", "XJ2", "2024-03-02", 0, 50, 0});
    add({"AR", "48", "K1", "26", "S1", "9P", "HX1", "2024-03-05", 0, 60});
    add({"AR", "48", "K1", "26", "S1", "9P", "HX1", "2024-03-05", 0, 40});
    add({"AR", "48", "K1", "26", "S1", "9P", "HX3", "2024-03-05", 0, 5, 4});
    add({"AR", "48", "K1", "26", "S1", "9P", "HX4", "2024-03-05", 0, 5, 7});
    add({"AR", "48", "K1", "26", "S1", "BZ", "B1", "2024-03-06", 0, 5});
    add({"AR", "9M", "M1", "26", "S1", "9M", "HD1", "2024-03-07", 20, 0});
    EXPECT_EQ(documentLines(run(Side::AR, SettledKind::Invoice, "26", "S1", 500)),
              (QStringList{"2024/03/01|现结|K9|美元|10.00|40.00|100.00|400.00",
                           "2024/03/05|核销|K1|美元|10.00|30.00|100.00|300.00",
                           "2024/03/07|汇兑损益||美元|-2.00|32.00|-20.00|320.00"}));
}

// A receipt: its cash settlement (advance lines raise the balance again),
// then a write-off that skips its own line, lists the documents it
// settled, shows another document that names the receipt negated under
// that document's own type and number, and takes a note's difference by
// the side's rule. The groups come in partner, own and counter document
// order; the balance goes below zero.
TEST_F(SettlementHistoryTest, AReceiptListsCashSettlementsAndWriteOffsWithAnUnboundedBalance)
{
    add({"AR", "48", "K1", "26", "S1", "XJ", "XJ1", "2024-03-01", 0, 300, 5});
    add({"AR", "48", "K1", nullptr, nullptr, "XJ", "XJ1", "2024-03-01", 0, 100, 0, 1});
    add({"AR", "48", "K1", "48", "K1", "9P", "HX1", "2024-03-05", 0, 999});
    add({"AR", "48", "K1", "R0", "D1", "9P", "HX1", "2024-03-05", 600, 0});
    add({"AR", "R0", "D2", "48", "K1", "9P", "HX1", "2024-03-05", 0, 50});
    add({"AR", "48", "K1", "9Q", "Q1", "9P", "HX1", "2024-03-05", 20, 0});
    // Flag 3 and another processing's rows are not this write-off's.
    add({"AR", "48", "K1", "R0", "D4", "9P", "HX1", "2024-03-05", 7, 0, 3});
    add({"AR", "48", "K7", "R0", "D5", "9P", "HX1", "2024-03-05", 7, 0});
    EXPECT_EQ(receiptLines(run(Side::AR, SettledKind::Receipt, "48", "K1", 500)),
              (QStringList{"华东机电|现结|专用发票|S1|300|200", "华东机电|预收款|收款单|K1|100|300",
                           "华东机电|核销|汇率差异|Q1|-20|320", "华东机电|核销|应收单|D1|600|-280",
                           "华东机电|核销|应收单|D2|-50|-230"}));
}

// A transfer or red offset hands the receipt's own amount out over the
// documents in partner and document order: capped by what is left, a
// document met with nothing left is not listed; only "9N", "9L" on the
// payables side and "9K" on the receivables side share.
TEST_F(SettlementHistoryTest, AShareIsHandedOutInDocumentOrderCappedByWhatIsLeft)
{
    struct Case {
        Side side;
        const char* code;
        bool shared;
    };
    const Case cases[] = {{Side::AR, "9K", true}, {Side::AR, "9N", true}, {Side::AP, "9L", true},
                          {Side::AR, "9L", false}, {Side::AP, "9K", false}};
    int n = 0;
    for (const Case& c : cases) {
        const bool ap = c.side == Side::AP;
        const char* flag = ap ? "AP" : "AR";
        const char* receipt = ap ? "49" : "48";
        const char* invoice = ap ? "01" : "26";
        const char* partner = ap ? "V001" : "C001";
        const QByteArray number = "K" + QByteArray::number(++n);
        const QByteArray cancel = "YS" + QByteArray::number(n);
        const QByteArray s1 = number + "-S1", s2 = number + "-S2", s3 = number + "-S3";
        add({flag, receipt, number.constData(), receipt, number.constData(), c.code, cancel.constData(), "2024-03-05", 0, -250, 0, 0, partner});
        add({flag, invoice, s1.constData(), invoice, s1.constData(), c.code, cancel.constData(), "2024-03-05", 0, 100, 0, 0, partner});
        add({flag, invoice, s2.constData(), invoice, s2.constData(), c.code, cancel.constData(), "2024-03-05", 0, 200, 0, 0, partner});
        add({flag, invoice, s3.constData(), invoice, s3.constData(), c.code, cancel.constData(), "2024-03-05", 0, 50, 0, 0, partner});
        // An exchange difference of another document in the same processing.
        add({flag, "R0", "D9", "R0", "D9", "9M", cancel.constData(), "2024-03-05", 0, 7, 0, 0, partner});
        const SettlementResult r = run(c.side, SettledKind::Receipt, receipt, number, 1000, partner);
        const QString name = ap ? QStringLiteral("宝钢") : QStringLiteral("华东机电");
        QStringList expected;
        if (c.shared)
            expected << "S1|100|900" << "S2|150|750";
        else
            expected << "S1|100|900" << "S2|200|700" << "S3|50|650";
        QStringList got;
        for (const HistoryLine& l : r.lines) {
            got << l.number.mid(number.size() + 1) + '|' + l.amount.toString(0) + '|' + l.balance.toString(0);
            EXPECT_EQ(l.partnerName, name);
            // Foreign amounts capped by the foreign amount left, by themselves.
            EXPECT_EQ(l.amountF, l.amount.mulDiv(Money::fromWhole(1), Money::fromWhole(10), 4)) << c.code;
        }
        EXPECT_EQ(got, expected) << sideText(c.side).toStdString() << " " << c.code;
    }
}

// A statement the database refuses: its text, no line and no throw.
TEST_F(SettlementHistoryTest, ARefusedStatementGivesItsText)
{
    add({"AR", "48", "K1", "R0", "D1", "9P", "HX1", "2024-03-05", 600, 0});
    ASSERT_EQ(run(Side::AR, SettledKind::Receipt, "48", "K1", 1000).lines.size(), 1);
    conn->exec(QStringLiteral("ALTER TABLE Ap_Detail RENAME TO Ap_Detail_gone"));
    for (const SettledKind kind : {SettledKind::Invoice, SettledKind::Document, SettledKind::Receipt}) {
        const SettlementResult r = run(Side::AR, kind, "48", "K1", 1000);
        EXPECT_TRUE(r.lines.isEmpty());
        ASSERT_TRUE(r.error.has_value());
        EXPECT_TRUE(r.error->contains(QStringLiteral("ap_detail"), Qt::CaseInsensitive)) << *r.error;
    }
}

}  // namespace
}  // namespace arap::test
