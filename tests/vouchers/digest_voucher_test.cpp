// Summaries and code-remark values on the way from a sales invoice's
// entries through assembly to a saved voucher.
#include "VoucherKit.h"

#include "vouchers/Digest.h"

using namespace arap;
using namespace arap::test;

namespace {

// Sets up the summary items and remark columns before a test assembles, because the entries are
// summarised and filled during assembly.
class DigestVoucherTest : public VoucherFixture {
protected:
    DigestVoucherTest()
    {
        // Type, number and customer name make the invoices' summaries.
        conn->exec("UPDATE Ap_DigSet SET bSelect = 0, Id = 99 WHERE cFlag = 'AR' AND iZdType = 0");
        // The update above has unselected the type's items and moved them to 99, so only the three
        // marked here remain, at positions 1, 2 and 3 in loop order.
        int position = 0;
        for (const char* id : {"coutbillsign", "coutid", "cCusName"})
            conn->exec("UPDATE Ap_DigSet SET bSelect = 1, Id = ? WHERE cFlag = 'AR' AND iZdType = 0 AND cId = ?",
                       {++position, QString::fromLatin1(id)});
        // The receivable carries the customer and the sale type as remarks.
        conn->exec("UPDATE AutoSetFieldInf SET isDefined = 0, carchivename = 'customer' WHERE cfieldename = 'cCodeRemark01'");
        conn->exec("UPDATE AutoSetFieldInf SET isDefined = 0, carchivename = 'saletype' WHERE cfieldename = 'cCodeRemark02'");
        conn->insertRow("gl_coderemarkitem", {{"ccode", "1122"}, {"remarkitem", "cCodeRemark01"}});
        conn->insertRow("gl_coderemarkitem", {{"ccode", "1122"}, {"remarkitem", "cCodeRemark02"}});
    }
};

TEST_F(DigestVoucherTest, InvoiceLinesSummarisedAndRemarksSaved)
{
    // Two lines of 100 and 40 still leave two waiting entries, one receivable and one revenue, as
    // the revenue lines are summed up.
    const auto [number, lines] = salesInvoice({100, 40});
    conn->exec("UPDATE SaleBillVouch SET cSTCode = '01' WHERE cSBVCode = ?", {number});
    assemble({{"1", invoiceEntries(number, lines)}});

    const RecordSet waiting = conn->query("SELECT ccode, cdigest, cCodeRemark01, cCodeRemark02 FROM arap_VouchWb ORDER BY inid");
    ASSERT_EQ(waiting.recordCount(), 2);
    for (int r = 0; r < waiting.recordCount(); ++r)
        EXPECT_EQ(waiting.at(r, "cdigest").toString(), QStringLiteral("专用发票_%1_华东机电").arg(number));
    // The order of the two entries is left open: the receivable is looked up by its account, and 1
    // - receivable is then the other row.
    const int receivable = waiting.at(0, "ccode").toString() == "1122" ? 0 : 1;
    EXPECT_EQ(waiting.at(receivable, "cCodeRemark01").toString(), "C001");
    EXPECT_EQ(waiting.at(receivable, "cCodeRemark02").toString(), "01");
    EXPECT_TRUE(waiting.at(1 - receivable, "cCodeRemark01").isNull()) << "revenue has no remark items";

    const QString v = saveFirst();
    const RecordSet saved = conn->query(
        "SELECT a.ccode, r.cCodeRemark01, r.cCodeRemark02 FROM GL_accvouch a "
        "JOIN GL_CodeRemark r ON r.iPeriod = a.iPeriod AND r.cSign = a.csign AND r.ino_id = a.ino_id AND r.inid = a.inid "
        "WHERE a.coutno_id = ?",
        {v});
    // The inner join keeps only entries that have a remark row, so one record shows that the
    // revenue entry was saved without one.
    ASSERT_EQ(saved.recordCount(), 1);
    EXPECT_EQ(saved.at(0, 0).toString(), "1122");
    EXPECT_EQ(saved.at(0, 1).toString(), "C001");
    EXPECT_EQ(saved.at(0, 2).toString(), "01");
    EXPECT_EQ(brokenLinks(), QString());
}

}  // namespace
