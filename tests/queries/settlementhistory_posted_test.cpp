// The settlement history over what the write-off engine itself leaves in
// the ledger: an other document written off against a receipt, seen from
// both documents, and a receipt settling two documents one after the
// other.
#include "../verification/WriteOffPostingKit.h"

#include "queries/SettlementHistory.h"

namespace arap::test {
namespace {

class SettledByTheEngine : public WriteOffPostingFixture {
protected:
    QStringList history(SettledKind kind, const QString& type, const QString& number, const char* start,
                        const QString& partner = QStringLiteral("C001"))
    {
        const Session s = session(Side::AR);
        SettlementHistory h(s);
        SettlementRequest r;
        r.kind = kind;
        r.typeCode = type;
        r.number = number;
        r.partner = partner;
        r.amount = r.amountF = money(start);
        const SettlementResult res = h.lines(r);
        EXPECT_FALSE(res.error.has_value()) << res.error.value_or(QString());
        QStringList out;
        for (const HistoryLine& l : res.lines)
            out << QStringList{l.date, l.style, l.settleNumber, l.typeName, l.number, l.amount.toString(), l.balance.toString()}
                       .join(QLatin1Char('|'));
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

}  // namespace
}  // namespace arap::test
