// Whether a processing needs a voucher, judged over the ledger rows its
// posting wrote: documents audited through their services, write-offs
// built by the write-off engine, transfers posted by the transfer posting.
#include "../posting/ProcessingKit.h"

#include "platform/db/Db.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/ledger/LedgerWriter.h"
#include "posting/TransferPosting.h"
#include "verification/WriteOffBatch.h"
#include "vouchers/VoucherKinds.h"

#include <functional>
#include <tuple>

using namespace arap;
using namespace arap::test;

namespace {

// Tests first post something through the real services, then ask IsPZNeeded about the ledger rows
// left under its code and number. The expected answer is true when those rows end up on different
// accounts or on none that is known, false when they all stand on the partner account.
class IsPZNeededTest : public ProcessingFixture {
protected:
    // Partner and advance accounts differ on each side (1122 and 2203, 2202 and 1123); the advance
    // cases depend on that. The rows are updated, so they must already exist.
    IsPZNeededTest()
    {
        // Receivable and advance accounts of the local currency, each side.
        for (const auto& [num, ar, ap] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"31", "1122", "2202"}, {"41", "2203", "1123"}})
            conn->exec("UPDATE Ap_InputCode SET cArCode = ?, cApCode = ? WHERE cNum = ?", {ar, ap, num});
    }

    bool needed(Side side, const QString& code, const QString& number) const
    {
        return IsPZNeeded(session(side), code, number);
    }

    void setKm(qint64 line, const char* account)
    {
        // An empty account is stored as empty text, not Null, and must count as no account named.
        conn->exec("UPDATE Ap_CloseBills SET cKm = ? WHERE ID = ?", {account, line});
    }

    // Writes off the whole of the document with the bill's first line, as
    // the write-off engine builds it, and returns the processing number.
    QString writeOff(Side side, const GeneratedBill& bill, bool advance, const QString& docType, const QString& docNumber,
                     const char* amount)
    {
        const Session s = session(side);
        const QString billType = side == Side::AR ? QStringLiteral("48") : QStringLiteral("49");
        cLsCancel engine;
        engine.bSameHx = true;
        engine.dHxDate = day(6, 20);
        // 48 marks the receipt on the receivables side, 49 the payment on the payables side. The
        // same value goes to the engine and to the close entry.
        engine.cRPFlag = billType;
        auto c = engine.oCloses->Add(QStringLiteral("1"));
        c->ID = bill.firstLineId;
        c->cRPFlag = billType;
        c->cJSDNum = bill.cVouchID;
        c->cDwCode = side == Side::AR ? QStringLiteral("C001") : QStringLiteral("V001");
        c->cExchName = QStringLiteral("人民币");
        c->iExchRate = 1;
        c->bPrePay = advance;
        // Local and currency amounts are equal because the rate is 1; the document side below must
        // carry the same amount for the write-off to be whole.
        c->iJsdHxAmount = c->iJsdHxAmount_f = money(amount);
        auto v = c->vouchs().Add(QStringLiteral("1"));
        v->cVouchType = docType;
        v->cVouchCode = docNumber;
        v->dVouchDate = v->cAccountPDate = day(3, 10);
        v->cExchName = QStringLiteral("人民币");
        v->iExchRate = 1;
        v->iCancelAmount = v->iCancelAmount_f = money(amount);
        std::shared_ptr<clsBillList> list;
        QString err;
        // Throws because a gtest ASSERT cannot be used in a function that returns a value. The
        // reason ends up in the test's output.
        if (!engine.BuildCloseEntries(s, err, *c, list)) throw std::runtime_error(("write-off: " + err).toStdString());
        Transaction t(*conn);
        writeBillList(s, *list);
        t.commit();
        // This helper never sets the number; it is filled in while the engine works, so it is read
        // only after the build.
        return c->cCancelNo;
    }

    // An audited purchase ("01") or outsourcing ("11") invoice of V001 with
    // one line of 100.00 per debit account given (empty: none); its line ids.
    std::vector<qint64> purchaseInvoice(bool outsourcing, const QString& number, const std::vector<QString>& accounts)
    {
        const QString head = outsourcing ? QStringLiteral("OM_PurBillVouch") : QStringLiteral("PurBillVouch");
        const QString type = outsourcing ? QStringLiteral("11") : QStringLiteral("01");
        conn->insertRow(head, {{"cPBVCode", number}, {"cPBVBillType", type}, {"dPBVDate", day(3, 10)},
                               {"cVenCode", "V001"}, {"cUnitCode", "V001"}, {"cExch_Name", "人民币"}, {"cExchRate", 1},
                               {"bNegative", false}, {"cPBVMaker", "采购员"}, {"iNetLock", 0}, {"bFirst", 0}});
        const qint64 id = conn->scalar(QStringLiteral("SELECT PBVID FROM %1 WHERE cPBVCode = ?").arg(head), {number})
                              .toLongLong();
        std::vector<qint64> ids;
        for (const QString& account : accounts) {
            // An empty account becomes Null in cDebitHead, meaning the line names no debit
            // account. I001 must exist in Inventory for the caller's case.
            conn->insertRow(head + QLatin1Char('s'),
                            {{"PBVID", id}, {"cInvCode", "I001"}, {"iPBVQuantity", 1.0}, {"iOriSum", money("100")},
                             {"iSum", money("100")}, {"cDebitHead", account.isEmpty() ? SqlValue(kNull) : SqlValue(account)}});
            // The highest id is the line just inserted, as nothing else writes to the table in
            // between.
            ids.push_back(conn->scalar(QStringLiteral("SELECT MAX(ID) FROM %1s").arg(head)).toLongLong());
        }
        const auto ops = documentOps(type, session(Side::AP));
        QString text;
        Transaction t(*conn);
        // The audit is what posts the ledger rows; an invoice merely inserted would leave nothing
        // to judge.
        const DocAnswer a = ops->audit(DocRef{QString::number(id), number, QString(), QString()}, text);
        if (!a.ok) throw std::runtime_error(("purchase invoice: " + a.reason + " " + text).toStdString());
        t.commit();
        return ids;
    }

    // A posting of one processing whose rows move the counter documents
    // given, each row 10.00 on the receivables side for C001.
    void postRows(const QString& code, const QString& number, const std::vector<std::pair<QString, QString>>& counters)
    {
        const Session s = session(Side::AR);
        clsBillList bills;
        // The row's own document is R0 each time and only the counter type varies, so a change in
        // the answer can come only from the counter document.
        for (const auto& [type, id] : counters) {
            auto b = std::make_shared<clsBill>();
            b->iPeriod = 6;
            b->cVouchType = QStringLiteral("R0");
            b->cVouchID = id;
            b->dVouchDate = b->dRegDate = day(6, 20);
            b->cDwCode = QStringLiteral("C001");
            b->cExch_Name = QStringLiteral("人民币");
            b->iExchRate = 1;
            b->cFlag = QStringLiteral("AR");
            b->iAmount = b->iAmount_f = money("10");
            b->cProcStyle = code;
            b->cCancelNo = number;
            b->cCoVouchType = type;
            b->cCoVouchID = id;
            bills.Add(b);
        }
        Transaction t(*conn);
        writeBillList(s, bills);
        t.commit();
    }
};

TEST_F(IsPZNeededTest, WriteOffOfAnInvoiceJudgedByItsLineAndTheReceiptLine)
{
    struct Case {
        const char* name;
        int lineKind;        // 0 ordinary, 1 advance
        const char* km;      // the receipt line's account
        const char* income;  // the invoice line's account; null: none
        bool needed;
    };
    // A voucher is needed when the two sides of the write-off stand on different accounts. An
    // unnamed receipt line falls back to 1122, or to 2203 if it is an advance; an unnamed invoice
    // line falls back to 1122. So 2203 against 1122 gives true, but 1131 against 1131 gives false
    // although neither is the partner account.
    const Case cases[] = {
        {"receipt line names the partner account", 0, "1122", nullptr, false},
        {"both fall back to the partner account", 0, "", nullptr, false},
        {"advance line: the advance account differs", 1, "", nullptr, true},
        {"advance line naming the partner account", 1, "1122", nullptr, false},
        {"invoice line names its revenue account", 0, "1122", "6001", true},
        {"both name the same other account", 0, "1131", "1131", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [invoice, lines] = salesInvoice({100});
        if (c.income) conn->exec("UPDATE SaleBillVouchs SET cIncomeSub = ? WHERE AutoID = ?", {c.income, lines[0]});
        const GeneratedBill receipt = closeBill(Side::AR, "48", "C001", {{c.lineKind, "100"}});
        setKm(receipt.firstLineId, c.km);
        const QString no = writeOff(Side::AR, receipt, c.lineKind == 1, QStringLiteral("26"), invoice, "100");
        // One row for the invoice and one for the receipt. Without this check a write-off that
        // posted nothing would pass the false cases, because no rows also answers false.
        ASSERT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9P' AND cCancelNo = ?", {no}), 2);
        EXPECT_EQ(needed(Side::AR, QStringLiteral("9P"), no), c.needed);
    }
}

// A document's own posting: the accounts of its own rows.
TEST_F(IsPZNeededTest, OwnPostingsOfDocuments)
{
    struct Case {
        const char* name;
        // A function rather than a value, so each document is posted inside the loop, under its
        // own trace, and not while the table is being built.
        std::function<std::pair<QString, QString>()> post;  // type and number
        bool needed;
    };
    const Case cases[] = {
        {"other document: one row on the partner account",
         [&] { return std::pair{QStringLiteral("R0"), otherDoc(Side::AR, "R0", "C001", "80", true)}; }, false},
        {"other document in a currency without an account",
         [&] {
             // No dollar account is set up in this fixture, so the row's account cannot be found.
             // That counts as needing a voucher, not as standing on the partner account.
             return std::pair{QStringLiteral("R0"),
                              otherDoc(Side::AR, "R0", "C001", "80", true, day(3, 10), QStringLiteral("美元"), 7)};
         },
         true},
        // The settlement row has no receipt line: it stands on the partner account.
        {"plain receipt",
         [&] { return std::pair{QStringLiteral("48"), closeBill(Side::AR, "48", "C001", {{0, "100"}}).cVouchID}; },
         false},
        {"advance receipt",
         [&] { return std::pair{QStringLiteral("48"), closeBill(Side::AR, "48", "C001", {{1, "100"}}).cVouchID}; },
         true},
        {"sales invoice without line accounts",
         [&] { return std::pair{QStringLiteral("26"), salesInvoice({100, 50}).first}; }, false},
        {"sales invoice with revenue on its second line",
         [&] {
             const auto [no, lines] = salesInvoice({100, 50});
             // The invoice is already posted when the account is set, so the answer has to come
             // from the invoice line as it is now. Using the second line shows that the search
             // does not stop at the first.
             conn->exec("UPDATE SaleBillVouchs SET cIncomeSub = '6001' WHERE AutoID = ?", {lines[1]});
             return std::pair{QStringLiteral("26"), no};
         },
         true},
        {"contract settlement on the partner account",
         [&] { return std::pair{QStringLiteral("60"), contractSettlement({"60", "30"})}; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [type, number] = c.post();
        // A document's own posting is filed under JZ, its type and its number, so invoice CG1 of
        // type 01 becomes JZ01CG1.
        const QString cancelNo = QStringLiteral("JZ") + type + number;
        ASSERT_GT(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ?", {type, cancelNo}), 0);
        EXPECT_EQ(needed(Side::AR, type, cancelNo), c.needed);
    }
}

// Purchase lines name their debit account; outsourcing lines are read from
// their own table, whose line ids repeat those of purchase lines.
TEST_F(IsPZNeededTest, PurchaseAndOutsourcingInvoicesReadTheirOwnLines)
{
    if (count("SELECT COUNT(*) FROM Inventory WHERE cInvCode = 'I001'") == 0)
        conn->insertRow("Inventory", {{"cInvCode", "I001"}, {"cInvName", "电机"}});
    // Both first invoices need two lines so that their line ids coincide. Do not add an invoice
    // before either of them or change the number of lines.
    const auto purchase = purchaseInvoice(false, QStringLiteral("CG1"), {QStringLiteral("1403"), QString()});
    const auto outsourced = purchaseInvoice(true, QStringLiteral("WW1"), {QString(), QString()});
    // With equal ids, reading WW1's lines from the purchase table would find 1403 on CG1's line
    // and wrongly answer true. If the ids differed, the check on WW1 below would prove nothing.
    ASSERT_EQ(purchase, outsourced) << "the fixture needs the same line ids in both tables";
    // The account is on the second line of an outsourcing invoice, so WW2 answers true only if its
    // own table is read, and read to the end.
    const auto named = purchaseInvoice(true, QStringLiteral("WW2"), {QString(), QStringLiteral("1403")});

    EXPECT_TRUE(needed(Side::AP, QStringLiteral("01"), QStringLiteral("JZ01CG1")));
    EXPECT_FALSE(needed(Side::AP, QStringLiteral("11"), QStringLiteral("JZ11WW1")));
    EXPECT_TRUE(needed(Side::AP, QStringLiteral("11"), QStringLiteral("JZ11WW2")));
    EXPECT_FALSE(needed(Side::AR, QStringLiteral("11"), QStringLiteral("JZ11WW2"))) << "a payables posting";
}

TEST_F(IsPZNeededTest, NotesAndProcessingsAsCounterDocumentsHaveNoAccount)
{
    const QString doc = otherDoc(Side::AR, "R0", "C001", "80", true);
    struct Case { const char* name; const char* counter; bool needed; };
    const Case cases[] = {
        {"a document again", "R0", false},
        {"bank acceptance note", "50", true},
        {"commercial acceptance note", "51", true},
        {"currency difference of a write-off", "9Q", true},
        {"advance against receivables", "9K", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString number = QStringLiteral("PJ%1").arg(++n);
        const QString counter = QLatin1String(c.counter);
        // The first row is harmless, so only the second can make the answer true. Only the R0
        // counter points to a document that exists; for the other types the number is a filler and
        // the type alone has to decide.
        postRows(QStringLiteral("9A"), number, {{QStringLiteral("R0"), doc}, {counter, counter == QLatin1String("R0") ? doc : number}});
        EXPECT_EQ(needed(Side::AR, QStringLiteral("9A"), number), c.needed);
    }
    // The first row alone decides too.
    postRows(QStringLiteral("9A"), QStringLiteral("PJ9"), {{QStringLiteral("50"), QStringLiteral("N1")}});
    EXPECT_TRUE(needed(Side::AR, QStringLiteral("9A"), QStringLiteral("PJ9")));
}

TEST_F(IsPZNeededTest, NoRowsNeedNoVoucher)
{
    const GeneratedBill receipt = closeBill(Side::AR, "48", "C001", {{1, "100"}});
    const QString doc = otherDoc(Side::AR, "R0", "C001", "100", true);
    const QString no = writeOff(Side::AR, receipt, true, QStringLiteral("R0"), doc, "100");
    // The control for the lines below: the advance receipt makes this write-off need a voucher.
    // Each false that follows therefore comes from a key that does not match, not from the
    // accounts.
    ASSERT_TRUE(needed(Side::AR, QStringLiteral("9P"), no));
    // One digit more must not match, so the number is compared whole and not by its beginning.
    EXPECT_FALSE(needed(Side::AR, QStringLiteral("9P"), no + QStringLiteral("0")));
    EXPECT_FALSE(needed(Side::AR, QStringLiteral("9K"), no)) << "another code under the number";
    EXPECT_FALSE(needed(Side::AP, QStringLiteral("9P"), no)) << "the other side has no such write-off";
    // Quotes in a number are part of the value: the text is compared as it stands and matches no
    // row.
    EXPECT_FALSE(needed(Side::AR, QStringLiteral("9P"), QStringLiteral("x' OR '1'='1")));
}

// Each side draws its own write-off numbers: the first of each side share
// one, and each side judges its own rows.
TEST_F(IsPZNeededTest, SidesSharingAProcessingNumberAreJudgedApart)
{
    const GeneratedBill receipt = closeBill(Side::AR, "48", "C001", {{0, "100"}});
    const QString receivable = otherDoc(Side::AR, "R0", "C001", "100", true);
    const QString arNo = writeOff(Side::AR, receipt, false, QStringLiteral("R0"), receivable, "100");

    // An advance on this side and an ordinary receipt on the other give opposite answers, so rows
    // taken from the wrong side would show.
    const GeneratedBill payment = closeBill(Side::AP, "49", "V001", {{1, "100"}});
    const QString payable = otherDoc(Side::AP, "P0", "V001", "100", false);
    const QString apNo = writeOff(Side::AP, payment, true, QStringLiteral("P0"), payable, "100");
    // The test means something only while both sides draw the same number; if numbering ever
    // changes, it stops here.
    ASSERT_EQ(arNo, apNo);

    EXPECT_FALSE(needed(Side::AR, QStringLiteral("9P"), arNo));
    EXPECT_TRUE(needed(Side::AP, QStringLiteral("9P"), apNo));
}

// Receivables against payables post a row on each side under one number;
// each side's row stands on its own partner account.
TEST_F(IsPZNeededTest, TransferAcrossBothSidesNeedsAVoucherFromEitherSide)
{
    const QString r = otherDoc(Side::AR, "R0", "C001", "100", true);
    const QString p = otherDoc(Side::AP, "P0", "V001", "100", false);
    clsZZ request;
    request.cCustCode = QStringLiteral("C001");
    request.cVendCode = QStringLiteral("V001");
    request.cExch_Name = QStringLiteral("人民币");
    request.iExchRate = 1;
    request.dDate = day(6, 20);
    // The receivable goes into the first list and the payable into the second, each picked with a
    // session of its own side. Both are 100, so the two sides of the transfer match.
    for (const auto& [side, type, number, partner] :
         {std::tuple{Side::AR, "R0", r, "C001"}, std::tuple{Side::AP, "P0", p, "V001"}}) {
        auto pick = std::make_shared<clsDJ>(session(side));
        pick->cVouchType = QLatin1String(type);
        pick->cVouchID = number;
        pick->cDwCode = QLatin1String(partner);
        pick->iAmount = pick->iAmount_f = money("100");
        (side == Side::AR ? request.CDJlist1 : request.CDJlist2)->Add(pick);
    }
    QString err;
    // An empty number means the posting was refused, with the reason in err. Only the receivables
    // session posts, yet rows for both sides are written.
    const QString no = JZ_ZZ(session(Side::AR), QStringLiteral("9I"), request, false, err);
    ASSERT_FALSE(no.isEmpty()) << err;
    ASSERT_EQ(count("SELECT COUNT(DISTINCT cFlag) FROM Ap_Detail WHERE cProcStyle = '9I' AND cCancelNo = ?", {no}), 2);

    // Each row alone is on its own partner account and would answer false. Only 1122 against 2202
    // taken together gives true, so for this code the rows of both sides must be read whichever
    // side asks, unlike the 9P write-offs above, which are judged per side.
    EXPECT_TRUE(needed(Side::AR, QStringLiteral("9I"), no));
    EXPECT_TRUE(needed(Side::AP, QStringLiteral("9I"), no));
}

}  // namespace
