// The ledger writers column by column: the single-bill writer and the list
// writer on head and line rows, the record writer, the own posting, the
// half-cent filter, rounding, and what a failure leaves behind.
#include "LedgerTestKit.h"

#include "platform/db/Error.h"
#include "platform/ledger/PostingLookups.h"

#include <functional>

using namespace arap;
using namespace arap::test;

namespace {

// Expected text for a NULL column. It has to differ from "" because several rules below store NULL
// on one kind of row and an empty string on another.
constexpr const char* kNull = "<null>";

// The four rows one bill gives: a head row and a line row through each of
// the two bill writers.
enum class Way { SingleHead, SingleLine, ListHead, ListLine };
// The order here is the index order of ColumnCase::expected, so reordering these entries means
// reordering the four values of each case.
constexpr Way kWays[] = {Way::SingleHead, Way::SingleLine, Way::ListHead, Way::ListLine};
const char* wayName(Way w)
{
    switch (w) {
    case Way::SingleHead: return "WriteBillDetail head";
    case Way::SingleLine: return "WriteBillDetail line";
    case Way::ListHead: return "SaveBillListDetail head";
    case Way::ListLine: return "SaveBillListDetail line";
    }
    return "";
}

class LedgerWriterTest : public LedgerFixture {
protected:
    // Writes the bill (with the line for the line ways) in a transaction
    // of its own and returns the stored rows; the ledger is emptied first.
    RecordSet writeOne(Way way, clsBill b, const std::shared_ptr<clsBillInv>& line)
    {
        // Tests assert exact row counts and read row 0, so rows from an earlier call must be gone
        // before this one writes.
        conn->exec(QStringLiteral("DELETE FROM Ap_Detail"));
        // The bill is a copy, but its line list is held by pointer; a new list keeps the caller's
        // lines untouched. Left empty it yields a head row, while with a line added it yields a
        // line row instead.
        b.InvList = std::make_shared<clsBillInvList>();
        // The head ways never touch the line, so a caller may pass nullptr for them.
        if (way == Way::SingleLine || way == Way::ListLine) b.InvList->Add(line);
        // The side is taken from the bill after the case has changed it, so that session and bill
        // agree even when an AR bill was switched to AP.
        const Session s = session(sideOf(b.cFlag));
        committed([&] {
            if (way == Way::SingleHead || way == Way::SingleLine) {
                EXPECT_TRUE(WriteBillDetail(s, b));
            } else {
                clsBillList list;
                list.Add(std::make_shared<clsBill>(b));
                QString err;
                EXPECT_TRUE(SaveBillListDetail(s, list, err)) << err;
            }
        });
        return rows();
    }

    // Unlike writeOne this does not empty the ledger first: the result holds earlier rows as well,
    // and a call with no records returns what was already stored.
    RecordSet writeDetails(const std::vector<ClsDetail>& records)
    {
        ClsDetailList list;
        for (const ClsDetail& d : records) list.Add(std::make_shared<ClsDetail>(d));
        committed([&] { EXPECT_TRUE(WriteDetails(session(), list)); });
        return rows();
    }
};

// One rule for one column: change is applied to a fresh bill and line, the bill is written in each
// of the four ways, and the stored cell is compared with the matching entry of expected.
struct ColumnCase {
    const char* name;
    std::function<void(clsBill&, clsBillInv&)> change;
    const char* column;
    // Expected per way: single head, single line, list head, list line.
    const char* expected[4];
};

TEST_F(LedgerWriterTest, BillWritersFillEachColumnByTheirRules)
{
    // For rules that the unchanged sample bill and line already show.
    const auto none = [](clsBill&, clsBillInv&) {};
    const ColumnCase cases[] = {
        {"period", none, "iPeriod", {"3", "3", "3", "3"}},
        {"type", none, "cVouchType", {"R0", "R0", "R0", "R0"}},
        {"type class by the type; the list writer leaves it", none, "cVouchSType", {"2", "2", kNull, kNull}},
        {"type class of a code without class", [](clsBill& b, clsBillInv&) { b.cVouchType = "9A"; }, "cVouchSType",
         {"", "", kNull, kNull}},
        {"type class of an unknown code", [](clsBill& b, clsBillInv&) { b.cVouchType = "Q7"; }, "cVouchSType",
         {"", "", kNull, kNull}},
        {"number", none, "cVouchID", {"0000000001", "0000000001", "0000000001", "0000000001"}},
        {"document date", none, "dVouchDate", {"2024-03-05", "2024-03-05", "2024-03-05", "2024-03-05"}},
        {"due date", none, "cAccountPDate", {"2024-04-04", "2024-04-04", "2024-04-04", "2024-04-04"}},
        {"no due date", [](clsBill& b, clsBillInv&) { b.cAccountPDate = QDate(); }, "cAccountPDate",
         {kNull, kNull, kNull, kNull}},
        {"posting date", none, "dRegDate", {"2024-03-15", "2024-03-15", "2024-03-15", "2024-03-15"}},
        {"voucher date is the posting date", none, "dPZDate", {"2024-03-15", "2024-03-15", "2024-03-15", "2024-03-15"}},
        {"digest", none, "cDigest", {"转账", "转账", "转账", "转账"}},
        {"empty digest", [](clsBill& b, clsBillInv&) { b.cDigest.clear(); }, "cDigest", {kNull, kNull, kNull, kNull}},
        {"partner", none, "cDwCode", {"C001", "C001", "C001", "C001"}},
        {"empty partner: null on head rows only", [](clsBill& b, clsBillInv&) { b.cDwCode.clear(); }, "cDwCode",
         {kNull, "", kNull, ""}},
        {"empty department", [](clsBill& b, clsBillInv&) { b.cDeptCode = ""; }, "cDeptCode", {kNull, kNull, kNull, kNull}},
        {"empty person", [](clsBill& b, clsBillInv&) { b.cPerson = ""; }, "cPerson", {kNull, kNull, kNull, kNull}},
        {"inventory on line rows only", none, "cInvCode", {kNull, "I001", kNull, "I001"}},
        {"empty inventory", [](clsBill&, clsBillInv& l) { l.cInvCode.clear(); }, "cInvCode", {kNull, kNull, kNull, kNull}},
        {"currency", [](clsBill& b, clsBillInv&) { b.cExch_Name = "日元"; }, "cExch_Name", {"日元", "日元", "日元", "日元"}},
        {"empty currency stays empty", [](clsBill& b, clsBillInv&) { b.cExch_Name.clear(); }, "cExch_Name",
         {"", "", "", ""}},
        {"rate", [](clsBill& b, clsBillInv&) { b.iExchRate = 0.0625; }, "iExchRate", {"0.0625", "0.0625", "0.0625", "0.0625"}},
        {"price on line rows only", none, "iPrice", {kNull, "12.3456", kNull, "12.3456"}},
        {"side", [](clsBill& b, clsBillInv&) { b.cFlag = "AP"; }, "cFlag", {"AP", "AP", "AP", "AP"}},
        {"order: the list writer prefers the line's", none, "cOrderNo", {"SO-1", "SO-1", "SO-1", "LO-1"}},
        {"order: a line without one takes the bill's", [](clsBill&, clsBillInv& l) { l.cOrderNo.clear(); }, "cOrderNo",
         {"SO-1", "SO-1", "SO-1", "SO-1"}},
        {"order: none at all",
         [](clsBill& b, clsBillInv& l) {
             // Both numbers must go, since the list writer falls back from the line's to the
             // bill's. The single-bill writer then stores "" on its line row, where the other
             // three ways store NULL.
             b.cOrderNo.clear();
             l.cOrderNo.clear();
         },
         "cOrderNo", {kNull, "", kNull, kNull}},
        {"empty payment terms", [](clsBill& b, clsBillInv&) { b.cPayCode.clear(); }, "cPayCode", {kNull, kNull, kNull, kNull}},
        {"processing code", none, "cProcStyle", {"9I", "9I", "9I", "9I"}},
        {"processing number", none, "cCancelNo", {"ZZ0000000001", "ZZ0000000001", "ZZ0000000001", "ZZ0000000001"}},
        {"advance only on head rows", none, "bPrePay", {"1", "0", "1", "0"}},
        {"no advance keeps the default", [](clsBill& b, clsBillInv&) { b.bPrePay = false; }, "bPrePay", {"0", "0", "0", "0"}},
        {"role: head the bill's, lines the line's", none, "iFlag", {"1", "4", "1", "4"}},
        {"role of cash-discount lines in the list writer",
         [](clsBill& b, clsBillInv&) { b.cVouchType = "9O"; }, "iFlag", {"1", "4", "1", "1"}},
        {"empty settlement style", [](clsBill& b, clsBillInv&) { b.cSSCode.clear(); }, "cSSCode", {kNull, kNull, kNull, kNull}},
        {"counter type", none, "cCoVouchType", {"48", "48", "48", "48"}},
        {"counter number", none, "cCoVouchID", {"SK0001", "SK0001", "SK0001", "SK0001"}},
        {"empty counter type: the row's own", [](clsBill& b, clsBillInv&) { b.cCoVouchType.clear(); }, "cCoVouchType",
         {"R0", "R0", "R0", "R0"}},
        {"empty counter number: the row's own", [](clsBill& b, clsBillInv&) { b.cCoVouchID.clear(); }, "cCoVouchID",
         {"0000000001", "0000000001", "0000000001", "0000000001"}},
        {"empty sign", [](clsBill& b, clsBillInv&) { b.cSign.clear(); }, "cSign", {kNull, kNull, kNull, kNull}},
        {"account: head the bill's, lines the line's", none, "cCode", {"1122", "6001", "1122", "6001"}},
        {"no account",
         [](clsBill& b, clsBillInv& l) {
             // The bill is given a null string and the line a null QVariant; both have to end as
             // NULL.
             b.cCode = QString();
             l.cCode = QVariant();
         },
         "cCode", {kNull, kNull, kNull, kNull}},
        {"item class trimmed", none, "cItem_Class", {"01", "02", "01", "02"}},
        {"item code trimmed", none, "cItemCode", {"X1", "X2", "X1", "X2"}},
        {"blank item code",
         [](clsBill& b, clsBillInv& l) {
             // Codes are trimmed before the test for emptiness, so a code of blanks becomes NULL
             // and not "". The item name two cases below keeps its outer spaces.
             b.cItemCode = "   ";
             l.cItemCode = "  ";
         },
         "cItemCode", {kNull, kNull, kNull, kNull}},
        {"item name not trimmed", none, "cItemName", {" 项目一 ", " 项目二 ", " 项目一 ", " 项目二 "}},
        {"user item from the bill on every row", none, "cDefine1", {"甲", "甲", "甲", "甲"}},
        {"numeric user item", none, "cDefine5", {"7", "7", "7", "7"}},
        {"empty user item", [](clsBill& b, clsBillInv&) { b.cDefine[1] = QString(); }, "cDefine2", {kNull, kNull, kNull, kNull}},
        {"own receipt line", none, "iClosesID", {"11", "11", "11", "11"}},
        {"receipt counter without line: the list writer takes the own line", none, "iCoClosesID", {"0", "0", "11", "11"}},
        {"receipt counter with its line",
         [](clsBill& b, clsBillInv&) {
             // With a counter line of 22 the four ways agree. In the case above, where the sample
             // bill has none, the single-bill writer stores 0 and the list writer falls back to
             // the row's own line, 11.
             b.cCoVouchType = "49";
             b.iCoClosesID = 22;
         },
         "iCoClosesID", {"22", "22", "22", "22"}},
        {"invoice counter: the list writer stores 0",
         [](clsBill& b, clsBillInv&) {
             // Same line number 22, but against counter type 26: the single-bill writer still
             // stores it, while the list writer puts 0.
             b.cCoVouchType = "26";
             b.iCoClosesID = 22;
         },
         "iCoClosesID", {"22", "22", "0", "0"}},
        {"contract: head the bill's, lines the line's", none, "cContractID", {"HT-1", "HT-2", "HT-1", "HT-2"}},
        {"contract kind", none, "cContractType", {"销售", "采购", "销售", "采购"}},
        {"no contract",
         [](clsBill& b, clsBillInv& l) {
             b.cContractID.clear();
             l.cContractID.clear();
         },
         "cContractID", {kNull, kNull, kNull, kNull}},
        {"contract balance row only on lines against a contract",
         [](clsBill& b, clsBillInv&) { b.cCoVouchType = "60"; }, "BalancesGUID", {kNull, "g-1", kNull, "g-1"}},
        {"no contract balance row against a receipt", none, "BalancesGUID", {kNull, kNull, kNull, kNull}},
        {"empty contract balance row",
         [](clsBill& b, clsBillInv& l) {
             // Type 60 is what makes the writers store the line's GUID at all, so it must be set
             // here; otherwise NULL would come from the counter type and the empty GUID would go
             // untested.
             b.cCoVouchType = "60";
             l.GUID = QString();
         },
         "BalancesGUID", {kNull, kNull, kNull, kNull}},
        {"source line on line rows only", none, "iBVid", {kNull, "501", kNull, "501"}},
        {"no voucher line", none, "ino_id", {kNull, kNull, kNull, kNull}},
        {"no voucher", none, "cPZID", {kNull, kNull, kNull, kNull}},
    };
    // The column rules do not depend on the side or the currency.
    struct Variant {
        const char* name;
        Side side;
        bool foreign;
    };
    // Each case runs on both variants with the same expected values, so a rule that began to
    // depend on side or currency would fail in one of them.
    for (const Variant v : {Variant{"AR foreign", Side::AR, true}, Variant{"AP local", Side::AP, false}}) {
        SCOPED_TRACE(v.name);
        for (const ColumnCase& c : cases) {
            SCOPED_TRACE(c.name);
            for (int w = 0; w < 4; ++w) {
                SCOPED_TRACE(wayName(kWays[w]));
                // Built anew for each way, so that a change made by one case cannot leak into the
                // next.
                clsBill b = fullBill(v.side);
                // A local bill has rate 1 and equal local and foreign amounts. This is set before
                // the case's change, so a case on currency or rate still wins: the rate case
                // stores 0.0625 in the local variant too.
                if (!v.foreign) {
                    b.cExch_Name = "人民币";
                    b.iExchRate = 1;
                    b.iAmount_f = b.iAmount;
                }
                auto line = fullLine();
                c.change(b, *line);
                const RecordSet rs = writeOne(kWays[w], b, line);
                // An assertion and not an expectation, because the next line reads row 0 and the
                // bill must have given exactly one row.
                ASSERT_EQ(rs.recordCount(), 1);
                EXPECT_EQ(cell(rs, 0, c.column), c.expected[w]) << c.column;
            }
        }
    }
}

// One amount rule: the input amounts are decimal text, so that a half cent such as 1.2350 is not
// blurred by a binary literal, and the expected values are given for the chosen columns.
struct AmountCase {
    const char* name;
    Side side;
    // True selects the iD columns, false the iC columns; the side has no say in it, as the AP case
    // with true shows.
    bool bd_c;
    const char* local;
    const char* foreign;
    double quantity;
    // Expected: local, foreign and quantity of the chosen columns, as
    // head row and as line row; the other columns keep their defaults.
    const char* expLocal;
    const char* expForeign;
    // Head and line differ only in quantity: 2.34567 is stored as 2.346 on a head row and
    // unchanged on a line row.
    const char* expHeadQuantity;
    const char* expLineQuantity;
};

TEST_F(LedgerWriterTest, DirectionAloneChoosesTheColumnsAndAmountsRoundToCents)
{
    // Amounts round to cents with halves away from zero: 1.2349 gives 1.23, 1.2350 gives 1.24 and
    // -1.2350 gives -1.24. A red amount stays negative in the chosen columns and does not move to
    // the opposite ones. For head quantities -4.0005 must give -4.001, judged by its decimal
    // digits.
    const AmountCase cases[] = {
        {"AR blue local", Side::AR, true, "100.00", "100.00", 2.5, "100.0000", "100.0000", "2.5", "2.5"},
        {"AP blue foreign", Side::AP, false, "710.00", "100.00", 3, "710.0000", "100.0000", "3", "3"},
        {"AR red: negative in the debit columns", Side::AR, true, "-100", "-100", -1, "-100.0000", "-100.0000", "-1", "-1"},
        {"AP red against its usual column", Side::AP, true, "-71.00", "-10.00", 0, "-71.0000", "-10.0000", "0", "0"},
        {"below half a cent rounds down", Side::AR, true, "1.2349", "1.2349", 0, "1.2300", "1.2300", "0", "0"},
        {"half a cent rounds away from zero", Side::AR, false, "1.2350", "-1.2350", 0, "1.2400", "-1.2400", "0", "0"},
        {"negative half a cent", Side::AP, false, "-1.2350", "0.005", 0, "-1.2400", "0.0100", "0", "0"},
        {"head quantity to three decimals, line as it is", Side::AR, true, "1", "1", 2.34567, "1.0000", "1.0000", "2.346",
         "2.34567"},
        {"quantity halves round on the decimal", Side::AP, false, "1", "1", -4.0005, "1.0000", "1.0000", "-4.001", "-4.0005"},
    };
    for (const AmountCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (Way w : kWays) {
            SCOPED_TRACE(wayName(w));
            // Decides which object gets the case's amounts: line rows take theirs from the line,
            // head rows from the bill.
            const bool lineRow = w == Way::SingleLine || w == Way::ListLine;
            clsBill b = fullBill(c.side);
            // The direction is set on the bill for line rows too; a line row follows its bill.
            b.bd_c = c.bd_c;
            auto line = fullLine();
            (lineRow ? line->iAmount : b.iAmount) = amountOf(c.local);
            (lineRow ? line->iAmount_f : b.iAmount_f) = amountOf(c.foreign);
            (lineRow ? line->iAmount_s : b.iAmount_s) = c.quantity;
            const RecordSet rs = writeOne(w, b, line);
            ASSERT_EQ(rs.recordCount(), 1);
            const QString on = c.bd_c ? "iD" : "iC";
            const QString off = c.bd_c ? "iC" : "iD";
            EXPECT_EQ(cell(rs, 0, on + "Amount"), c.expLocal);
            EXPECT_EQ(cell(rs, 0, on + "Amount_f"), c.expForeign);
            // Compared as numbers, so the text form in which the database returns a quantity does
            // not matter.
            EXPECT_EQ(rs.at(0, on + "Amount_s").toDouble(), QString(lineRow ? c.expLineQuantity : c.expHeadQuantity).toDouble());
            EXPECT_EQ(cell(rs, 0, off + "Amount"), "0.0000");
            EXPECT_EQ(cell(rs, 0, off + "Amount_f"), "0.0000");
            // The unused quantity column stays NULL, whereas the unused amount columns read
            // 0.0000.
            EXPECT_EQ(cell(rs, 0, off + "Amount_s"), kNull);
        }
    }
}

// A row is dropped when both its local and its foreign amount round to zero; one of them reaching
// half a cent is enough to keep it. Dropping a row is not a failure, so the writers still return
// true.
TEST_F(LedgerWriterTest, AmountsBelowHalfACentWriteNoRowButStillSucceed)
{
    // One bill and the number of rows it must leave. Without lines the head amounts are tested by
    // the filter, with lines each line's own amounts are.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> lines;  // empty: a head row
        const char* headLocal;
        const char* headForeign;
        int rows;
        const char* firstLocal;  // iDAmount of the first row
    };
    // 0.004 and -0.004 both round to zero, so no row. With 0 and 0.005 the foreign side becomes
    // 0.01, so the row stays with a local amount of 0.0000. Of the three lines the middle one, 0
    // and 0.0049, is dropped and two remain. In the last case no line survives, and the head
    // amount of 50 does not bring a head row back.
    const Case cases[] = {
        {"head 0.004 / -0.004", {}, "0.004", "-0.004", 0, nullptr},
        {"head 0 / 0.005", {}, "0", "0.005", 1, "0.0000"},
        {"head -0.005 / 0", {}, "-0.005", "0", 1, "-0.0100"},
        {"three lines, the middle one zero; the bill's own amount ignored",
         {{"10", "10"}, {"0", "0.0049"}, {"20", "20"}}, "999", "999", 2, "10.0000"},
        {"lines all below half a cent", {{"0.001", "0.001"}, {"-0.0049", "0"}}, "50", "50", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool list : {false, true}) {
            SCOPED_TRACE(list ? "SaveBillListDetail" : "WriteBillDetail");
            // The same case runs once per writer and counts rows exactly, so the first writer's
            // rows must go.
            conn->exec("DELETE FROM Ap_Detail");
            auto b = std::make_shared<clsBill>(fullBill(Side::AR));
            // Set for the cases with lines as well, where a large head amount shows that it is not
            // used.
            b->iAmount = amountOf(c.headLocal);
            b->iAmount_f = amountOf(c.headForeign);
            for (const auto& [local, foreign] : c.lines) {
                auto l = fullLine();
                l->iAmount = amountOf(local);
                l->iAmount_f = amountOf(foreign);
                b->InvList->Add(l);
            }
            committed([&] {
                if (!list) {
                    EXPECT_TRUE(WriteBillDetail(session(), *b));
                } else {
                    clsBillList bills;
                    bills.Add(b);
                    QString err;
                    EXPECT_TRUE(SaveBillListDetail(session(), bills, err)) << err;
                }
            });
            const RecordSet rs = rows();
            ASSERT_EQ(rs.recordCount(), c.rows);
            // Cases that leave no row have no first amount to compare.
            if (c.firstLocal) {
                EXPECT_EQ(cell(rs, 0, "iDAmount"), c.firstLocal);
            }
        }
    }
}

// Three bills through one call: one dropped whole, one losing a line, one kept. The filter must go
// on to the next line or bill and must not end the call, and the rows must come out in bill order.
TEST_F(LedgerWriterTest, ListWriterSkipsPerBillAndPerLineInOrder)
{
    // A bill without lines at 0.001 on both amounts, which falls below the filter as a head row.
    auto tiny = std::make_shared<clsBill>(fullBill(Side::AP));
    tiny->iAmount = amountOf("0.001");
    tiny->iAmount_f = amountOf("0.001");
    auto lines = std::make_shared<clsBill>(fullBill(Side::AP));
    lines->cVouchID = "0000000002";
    // The line of 50 gives a row and the line of 0 does not.
    for (const char* a : {"50", "0"}) {
        auto l = fullLine();
        l->iAmount = l->iAmount_f = amountOf(a);
        lines->InvList->Add(l);
    }
    auto third = std::make_shared<clsBill>(fullBill(Side::AP));
    third->cVouchID = "0000000003";
    clsBillList bills;
    for (const auto& b : {tiny, lines, third}) bills.Add(b);
    QString err;
    committed([&] { EXPECT_TRUE(SaveBillListDetail(session(Side::AP), bills, err)) << err; });
    const RecordSet rs = rows();
    // None from the first bill, one of two from the second and one from the third.
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(cell(rs, 0, "cVouchID"), "0000000002");
    EXPECT_EQ(cell(rs, 0, "iCAmount"), "50.0000");
    EXPECT_EQ(cell(rs, 1, "cVouchID"), "0000000003");
    // The third bill keeps the sample's own amount, and AP amounts land in the iC columns here.
    EXPECT_EQ(cell(rs, 1, "iCAmount"), "710.0000");

    // An empty list writes nothing and succeeds.
    clsBillList empty;
    committed([&] { EXPECT_TRUE(SaveBillListDetail(session(Side::AP), empty, err)); });
    // Still the two rows of the first call.
    EXPECT_EQ(rowCount(), 2);
}

// The record writer does not choose columns by a direction and has no half-cent filter: debit and
// credit amounts of one record are both stored, and a record of zeros still gives a row. What it
// does adjust is rounding, empty texts and the counter columns.
TEST_F(LedgerWriterTest, RecordWriterStoresEachRecordAsItIs)
{
    // Sets just the key fields, so its row shows what unset fields turn into: dates and most texts
    // become NULL, numbers 0, and the counter type and number become the row's own P0 and
    // 0000000009.
    ClsDetail zero;
    zero.cFlag = "AP";
    zero.cVouchType = "P0";
    zero.cVouchID = "0000000009";
    zero.cProcStyle = "BZ";
    zero.cCancelNo = "BZ0000000001";
    // Counter type 48 is what lets iCoClosesID through: this row stores 9, and the rows with
    // counter 26, 60 or none store NULL.
    ClsDetail receipt = fullDetail();
    receipt.cCoVouchType = "48";
    receipt.cCoVouchID = "SK0002";
    // Counter type 60 does the same for the contract balance row: g-9 is stored here and NULL in
    // the other four.
    ClsDetail contract = fullDetail();
    contract.cCoVouchType = "60";
    contract.cCoVouchID = "HT0001";
    contract.bPrePay = false;
    // Empty texts must end as NULL, with the partner code as the exception: it is stored as "".
    // The blank item class is trimmed first and becomes NULL as well, while the item code, left
    // alone, stays X3.
    ClsDetail blanks = fullDetail();
    blanks.cDigest = blanks.cDeptCode = blanks.cPerson = blanks.cInvCode = blanks.cCode = blanks.cOrderNo = "";
    blanks.cPayCode = blanks.cSSCode = blanks.cSign = blanks.cContractType = blanks.cContractID = blanks.cDwCode = "";
    blanks.cItem_Class = "  ";
    blanks.cItemName = QString();
    // The order of this list is the order of the five values in each Expect entry.
    const RecordSet rs = writeDetails({fullDetail(), zero, receipt, contract, blanks});
    ASSERT_EQ(rs.recordCount(), 5);

    struct Expect {
        const char* column;
        const char* values[5];  // full, all-zero, receipt counter, contract counter, blanks
    };
    // Amounts are rounded to cents but quantities and price are not: 1.23456 and 3.14159 come back
    // in full. ino_id is stored as 0 here, where the bill writers leave it NULL.
    const Expect expected[] = {
        {"iPeriod", {"4", "0", "4", "4", "4"}},
        {"cVouchSType", {"1", "2", "1", "1", "1"}},
        {"dPZDate", {"2024-04-20", kNull, "2024-04-20", "2024-04-20", "2024-04-20"}},
        {"cAccountPDate", {"2024-05-01", kNull, "2024-05-01", "2024-05-01", "2024-05-01"}},
        {"iDAmount", {"1.2300", "0.0000", "1.2300", "1.2300", "1.2300"}},
        {"iDAmount_f", {"-1.2400", "0.0000", "-1.2400", "-1.2400", "-1.2400"}},
        {"iCAmount", {"1.2400", "0.0000", "1.2400", "1.2400", "1.2400"}},
        {"iCAmount_f", {"0.0000", "0.0000", "0.0000", "0.0000", "0.0000"}},
        {"iDAmount_s", {"1.23456", "0", "1.23456", "1.23456", "1.23456"}},
        {"iCAmount_s", {"0.5", "0", "0.5", "0.5", "0.5"}},
        {"iPrice", {"3.14159", "0", "3.14159", "3.14159", "3.14159"}},
        {"cCoVouchType", {"26", "P0", "48", "60", "26"}},
        {"cCoVouchID", {"FP0001", "0000000009", "SK0002", "HT0001", "FP0001"}},
        {"iClosesID", {"9", "0", "9", "9", "9"}},
        {"iCoClosesID", {kNull, kNull, "9", kNull, kNull}},
        {"BalancesGUID", {kNull, kNull, kNull, "g-9", kNull}},
        {"iBVid", {"77", "0", "77", "77", "77"}},
        {"ino_id", {"0", "0", "0", "0", "0"}},
        {"bPrePay", {"1", "0", "1", "0", "1"}},
        {"iFlag", {"6", "0", "6", "6", "6"}},
        {"cDwCode", {"C002", "", "C002", "C002", ""}},
        {"cDigest", {"并账", kNull, "并账", "并账", kNull}},
        {"cInvCode", {"I002", kNull, "I002", "I002", kNull}},
        {"cCode", {"1122", kNull, "1122", "1122", kNull}},
        {"cOrderNo", {"SO-2", kNull, "SO-2", "SO-2", kNull}},
        {"cPayCode", {"02", kNull, "02", "02", kNull}},
        {"cSSCode", {"1", kNull, "1", "1", kNull}},
        {"cSign", {"F", kNull, "F", "F", kNull}},
        {"cContractID", {"HT-9", kNull, "HT-9", "HT-9", kNull}},
        {"cItem_Class", {"03", kNull, "03", "03", kNull}},
        {"cItemCode", {"X3", kNull, "X3", "X3", "X3"}},
        {"cItemName", {" 项目三 ", kNull, " 项目三 ", " 项目三 ", kNull}},
        {"cDefine16", {"2.5", kNull, "2.5", "2.5", "2.5"}},
        {"cExch_Name", {"人民币", "", "人民币", "人民币", "人民币"}},
    };
    for (const Expect& e : expected) {
        for (int r = 0; r < 5; ++r) EXPECT_EQ(cell(rs, r, e.column), e.values[r]) << e.column << " row " << r;
    }

    // An empty list writes nothing and succeeds.
    const RecordSet again = writeDetails({});
    // Nothing was added: writeDetails returns the whole table, which still holds the five rows
    // from above.
    EXPECT_EQ(again.recordCount(), 5);
}

// An own posting is recognised by its key: the processing code equals the document type, and the
// processing number is "JZ" followed by type and number. WriteOwnRows raises an Error for a bill
// that breaks this or for a key already posted on that side.
TEST_F(LedgerWriterTest, OwnPostingHasNoFilterAndIsWrittenOncePerSide)
{
    // Builds a valid own posting. The sample bill has type R0 and number 0000000001, so the
    // processing number becomes JZR00000000001.
    const auto own = [](Side side) {
        clsBill b = fullBill(side);
        // With the counter cleared the row has to take its own type, which is checked as R0 below.
        b.cCoVouchType.clear();
        b.cCoVouchID.clear();
        b.cProcStyle = b.cVouchType;
        b.cCancelNo = "JZ" + b.cVouchType + b.cVouchID;
        // Zero amounts, which the two bill writers would drop, show that the half-cent filter does
        // not apply here.
        b.iAmount = Money();
        b.iAmount_f = Money();
        return b;
    };
    // Refused, with nothing written: bills that are not an own posting, and
    // a second posting of the side.
    struct Refusal {
        const char* name;
        std::function<void(clsBill&)> change;
    };
    // Each entry breaks one condition of the valid key and leaves the rest. The second differs in
    // the last digit alone, and "ar " names no side.
    const Refusal refusals[] = {
        {"processing code differs", [](clsBill& b) { b.cProcStyle = "9I"; }},
        {"processing number differs", [](clsBill& b) { b.cCancelNo = "JZR00000000002"; }},
        {"processing number of a processing", [](clsBill& b) { b.cCancelNo = "ZZ0000000001"; }},
        {"no side", [](clsBill& b) { b.cFlag = "ar "; }},
    };
    // Commits after the throw on purpose: a rollback would remove a row written before the
    // refusal, and the row counts that follow could not reveal it.
    const auto refused = [&](const clsBill& b) {
        Transaction t(*conn);
        EXPECT_THROW(WriteOwnRows(session(), b), Error);
        t.commit();
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        clsBill b = own(Side::AR);
        r.change(b);
        refused(b);
        EXPECT_EQ(rowCount(), 0);
    }

    committed([&] { WriteOwnRows(session(), own(Side::AR)); });
    ASSERT_EQ(rowCount(), 1);
    const RecordSet rs = rows();
    EXPECT_EQ(cell(rs, 0, "cCoVouchType"), "R0");
    EXPECT_EQ(cell(rs, 0, "cVouchSType"), "2");
    // The zero posting is stored with its amount and not skipped.
    EXPECT_EQ(cell(rs, 0, "iDAmount"), "0.0000");
    refused(own(Side::AR));
    EXPECT_EQ(rowCount(), 1);

    // The same key on the other side is another posting.
    committed([&] { WriteOwnRows(session(Side::AP), own(Side::AP)); });
    EXPECT_EQ(rowCount(), 2);
}

// An own posting's rows after the first go in one INSERT, with the columns
// empty in all of them written as NULL: a column filled on some rows only
// keeps each row's own value.
TEST_F(LedgerWriterTest, OwnRowsWrittenTogetherKeepEachRowsEmptyColumns)
{
    clsBill b = fullBill(Side::AR);
    b.cCoVouchType.clear();
    b.cCoVouchID.clear();
    b.cProcStyle = b.cVouchType;
    b.cCancelNo = "JZ" + b.cVouchType + b.cVouchID;
    b.InvList = std::make_shared<clsBillInvList>();
    // Varies the three columns under test; the rest of the line stays the same, so differences
    // between rows come from these arguments.
    const auto lineWith = [](const QString& inventory, const QString& item, const QString& contract) {
        auto l = fullLine();
        l->cInvCode = inventory;
        l->cItemCode = item;
        l->cContractID = contract;
        return l;
    };
    // Contract is empty on all four lines. Inventory and item are filled unevenly: among the last
    // three lines, which share a statement, inventory is present on the third alone and item on
    // the fourth alone. Treating a column as empty because one row lacks it would lose these
    // values, and a shifted value would show up in the wrong row.
    b.InvList->Add(lineWith("I001", "X1", ""));
    b.InvList->Add(lineWith("", "", ""));
    b.InvList->Add(lineWith("I003", "", ""));
    b.InvList->Add(lineWith("", "X4", ""));
    committed([&] { WriteOwnRows(session(), b); });
    ASSERT_EQ(rowCount(), 4);
    const RecordSet rs = rows();
    // Expected values by line order; an empty code is stored as NULL.
    const char* inventories[] = {"I001", kNull, "I003", kNull};
    const char* items[] = {"X1", kNull, kNull, "X4"};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(cell(rs, r, "cInvCode"), inventories[r]);
        EXPECT_EQ(cell(rs, r, "cItemCode"), items[r]);
        EXPECT_EQ(cell(rs, r, "cContractID"), kNull);
        // Columns filled alike on the four lines must not suffer from the NULL handling of their
        // neighbours.
        EXPECT_EQ(cell(rs, r, "iBVid"), "501");
        EXPECT_EQ(cell(rs, r, "iDAmount"), "355.0000");
    }
}

// The writers do not open a transaction themselves; a caller without one gets an Error before a
// row is stored. This holds for the list writer too, which raises here and does not report through
// its return value and err.
TEST_F(LedgerWriterTest, WritersOutsideATransactionRaiseAndWriteNothing)
{
    clsBill b = fullBill(Side::AR);
    clsBillList bills;
    bills.Add(std::make_shared<clsBill>(b));
    ClsDetailList details;
    details.Add(std::make_shared<ClsDetail>(fullDetail()));
    // Given a valid own key, so that the refusal below comes from the missing transaction and not
    // from the key check.
    clsBill own = b;
    own.cProcStyle = own.cVouchType;
    own.cCancelNo = "JZ" + own.cVouchType + own.cVouchID;
    QString err;
    EXPECT_THROW(WriteBillDetail(session(), b), Error);
    EXPECT_THROW(SaveBillListDetail(session(), bills, err), Error);
    EXPECT_THROW(WriteDetails(session(), details), Error);
    EXPECT_THROW(WriteOwnRows(session(), own), Error);
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(LedgerWriterTest, ARefusedRowFailsTheListWithTheDatabaseTextAndTheCallerRollsBack)
{
    // The third row repeats the first row's number, which the index refuses.
    conn->exec("CREATE UNIQUE INDEX ux_test_refusal ON Ap_Detail (cVouchID)");
    clsBillList bills;
    // N1 and N2 go in, the second N1 is refused, and N4 must not be tried any more.
    for (const char* number : {"N1", "N2", "N1", "N4"}) {
        auto b = std::make_shared<clsBill>(fullBill(Side::AR));
        b->cVouchID = number;
        bills.Add(b);
    }
    int writes = 0;
    Session s = session();
    // Runs before each row's statement, so the refused row is counted as well: two stored plus one
    // refused makes 3.
    s.beforeWrite = [&writes](const QString&) { ++writes; };
    {
        // Never committed, so leaving this block rolls back the rows the list writer had already
        // stored. The writer does not undo them itself; that is the caller's duty when it returns
        // false.
        Transaction t(*conn);
        QString err;
        EXPECT_FALSE(SaveBillListDetail(s, bills, err));
        // The database's own message must reach the caller through err; the match ignores case so
        // that it fits either database's wording.
        EXPECT_TRUE(err.contains("unique", Qt::CaseInsensitive)) << err;
        EXPECT_EQ(writes, 3);
        // On SQLite the caller's transaction still holds the first two rows
        // (PostgreSQL refuses every statement of a failed transaction).
        if (!usingPostgres()) {
            EXPECT_EQ(rowCount(), 2);
        }
    }
    // The block has ended and the rollback has taken the first two rows.
    EXPECT_EQ(rowCount(), 0);

    // The single-bill and record writers raise the refusal.
    auto dup = std::make_shared<clsBill>(fullBill(Side::AR));
    dup->cVouchID = "N1";
    // Committed, so that N1 is already in the table for the two refusals that follow.
    committed([&] { WriteBillDetail(session(), *dup); });
    {
        Transaction t(*conn);
        EXPECT_THROW(WriteBillDetail(session(), *dup), DbError);
    }
    ClsDetail d = fullDetail();
    d.cVouchID = "N1";
    ClsDetailList details;
    details.Add(std::make_shared<ClsDetail>(d));
    {
        Transaction t(*conn);
        EXPECT_THROW(WriteDetails(session(), details), DbError);
    }
    // The committed N1 row alone; neither refused write left anything.
    EXPECT_EQ(rowCount(), 1);
}

// The hook is called once per row with the row's INSERT, and an error thrown from it must stop the
// writer at that row. Other tests rely on this to count or break writes at a chosen point.
TEST_F(LedgerWriterTest, EveryRowGoesThroughTheWriteHook)
{
    // Three rows per writer; a failure injected at each of them.
    auto b = std::make_shared<clsBill>(fullBill(Side::AR));
    for (int i = 0; i < 3; ++i) b->InvList->Add(fullLine());
    clsBillList bills;
    bills.Add(b);
    ClsDetailList details;
    for (int i = 0; i < 3; ++i) details.Add(std::make_shared<ClsDetail>(fullDetail()));
    // Wraps the writers in one signature so that the loop below can treat them alike.
    const std::pair<const char*, std::function<bool(const Session&)>> writers[] = {
        {"WriteBillDetail", [&](const Session& s) { return WriteBillDetail(s, *b); }},
        {"SaveBillListDetail",
         [&](const Session& s) {
             QString err;
             const bool ok = SaveBillListDetail(s, bills, err);
             // The list writer reports failure by false and err where the others throw; raising
             // its text again lets the same catch check the message for all three.
             if (!ok) throw Error(0, "test", err);
             return ok;
         }},
        {"WriteDetails", [&](const Session& s) { return WriteDetails(s, details); }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        // Fails at the first, middle and last row, so both an untouched ledger and one with rows
        // already written are covered.
        for (int failAt = 1; failAt <= 3; ++failAt) {
            SCOPED_TRACE(failAt);
            int writes = 0;
            Session s = session();
            s.beforeWrite = [&writes, failAt](const QString& sql) {
                EXPECT_TRUE(sql.startsWith("INSERT INTO Ap_Detail"));
                // Counts first and then compares, so the failing row is included: with failAt 2,
                // one row is written and writes ends at 2.
                if (++writes == failAt) throw DbError(sql, "injected failure", "XX000");
            };
            {
                Transaction t(*conn);
                try {
                    write(s);
                    // Reached if the writer swallowed the error and returned normally.
                    ADD_FAILURE() << "the injected failure was not passed on";
                } catch (const Error& e) {
                    // The text must arrive unchanged, whether it came as an exception or by way of
                    // err.
                    EXPECT_EQ(e.description(), "injected failure");
                }
            }
            // No further row may be attempted after the failure; the uncommitted transaction then
            // leaves the table empty.
            EXPECT_EQ(writes, failAt);
            EXPECT_EQ(rowCount(), 0);
        }
    }
}

TEST_F(LedgerWriterTest, ColumnsAWriterLeavesKeepTheirDefaults)
{
    // A head row through the list writer, without advance: the line columns,
    // the counter columns, the type class and the voucher line are left.
    clsBill b = fullBill(Side::AR);
    // An advance would write 1 into bPrePay, and the column could not be compared with its
    // default.
    b.bPrePay = false;
    writeOne(Way::ListHead, b, nullptr);
    // Names a single column, so the database fills the rest. Comparing with this row avoids
    // repeating the defaults here. It must follow writeOne, which empties the table.
    conn->exec("INSERT INTO Ap_Detail (cFlag) VALUES ('AR')");
    const RecordSet rs = rows();
    ASSERT_EQ(rs.recordCount(), 2);
    // The iC columns belong in this list because the AR sample bill is written to the iD columns.
    for (const char* column : {"cVouchSType", "cInvCode", "iPrice", "iCAmount", "iCAmount_f", "iCAmount_s", "bPrePay",
                               "BalancesGUID", "iBVid", "ino_id", "cPZID", "iSignSeq", "cGLSign", "iGLno_id"})
        EXPECT_EQ(cell(rs, 0, column), cell(rs, 1, column)) << column;
}

TEST_F(LedgerWriterTest, TypeClassOfACode)
{
    // A known code without a class, an unknown code and an empty code give the same answer, an
    // empty string and no error. This is where the "" in the type class cases of the single-bill
    // writer comes from.
    const std::pair<const char*, const char*> cases[] = {
        {"R0", "2"}, {"48", "3"}, {"60", "4"}, {"26", "1"}, {"9A", ""}, {"Q7", ""}, {"", ""},
    };
    const Session s = session();
    for (const auto& [code, typeClass] : cases) EXPECT_EQ(GetTypeClass(s, code), typeClass) << code;
}

}  // namespace
