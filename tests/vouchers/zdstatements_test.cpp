// The selection statements of batch voucher making over fixture postings
// of every kind on both sides: what each kind lists without a condition,
// each condition alone, the data rights, the options, and typed values
// that must stay values (apostrophes, "%", "_").
#include "../posting/ProcessingKit.h"

#include "platform/db/Db.h"
#include "platform/suite/SysInfo.h"
#include "vouchers/ZdStatements.h"

#include <functional>

using namespace arap;
using namespace arap::test;

namespace {

// One detail-ledger row; amounts in whole yuan.
struct R {
    // The order of the fields matters. Several rows below are positional, such as {"AR", "R0",
    // "JZR0D1", "R0", "D1", 40, 0, "C002"}, and designated initialisers must follow declaration
    // order too. Add a new field at the end and give it a default, or the positional rows shift.
    const char* side;
    const char* proc;
    const char* cancel;
    const char* type;
    const char* number;
    int debit = 0;
    int credit = 0;
    const char* partner = nullptr;
    const char* dept = nullptr;
    // Stays 0 for ordinary rows; the fixture uses 6 for the settlement row of a receipt or payment
    // and 5 for cash settlements. SK1 has a row of 90 with 0 and another of 90 with 6, yet its
    // expected amount is 90, not 180.
    int flag = 0;
    // The document the row is booked against. For a cash settlement it names the invoice settled,
    // and in write-off HX1 it separates the row of 90 against invoice S001 from the row of 5
    // against the receipt itself.
    const char* coType = nullptr;
    const char* coNumber = nullptr;
    const char* date = "2025-03-10";
    // Period 0 marks an opening row: S003 has one of 70 and no voucher, and is still absent from
    // the expected SA list.
    int period = 3;
    // Null means still to be vouchered. S002 carries PZ9 and therefore must not appear, even where
    // a number range covers it.
    const char* voucher = nullptr;
    const char* currency = "人民币";
    const char* sign = "Z";
    const char* person = nullptr;
    const char* settle = nullptr;
    const char* contractType = nullptr;
    const char* contract = nullptr;
};

// A null pointer becomes a null QVariant rather than empty text, so fields left at nullptr reach
// the table as null. The rights tests depend on this: a row without a department or partner is
// judged differently from one that has a code.
QVariant text(const char* t) { return t ? QVariant(QString::fromUtf8(t)) : QVariant(); }

// Holds one set of postings that the tests below share. Expected lists name exact sums and order,
// so an extra row can change several tests at once. GoogleTest builds a new fixture object for
// each test, so options changed in one test start again from the constructor's values in the next.
class ZdStatementsTest : public ProcessingFixture {
protected:
    ZdStatementsTest()
    {
        Db& d = *conn;
        // Partner rights are granted by this iid, not by the partner code: the grant {"Customer",
        // "2"} means C002. Department grants use the department code itself, such as "01".
        d.exec("UPDATE Customer SET iid = 1 WHERE cCusCode = 'C001'");
        d.exec("UPDATE Customer SET iid = 2 WHERE cCusCode = 'C002'");
        d.exec("UPDATE Vendor SET iid = 1 WHERE cVenCode = 'V001'");
        d.exec("UPDATE Vendor SET iid = 2 WHERE cVenCode = 'V002'");
        // The code combines an apostrophe with both LIKE wildcards. Searching for K'1_% must find
        // its document D2, while K'1__ must find nothing, although as a LIKE pattern it would
        // match this code.
        d.insertRow("Customer", {{"cCusCode", "K'1_%"}, {"cCusName", "奥'尼尔"}, {"iid", 3}});
        d.insertRow("Department", {{"cDepCode", "02"}, {"cDepName", "二部"}, {"iDepGrade", 1}, {"bDepEnd", 1}});
        // The grants table that the rights conditions are tested against. Being temporary, it
        // exists on this connection alone, so statements that use it must run on the same conn.
        d.exec("CREATE TEMP TABLE arap_SessRight (cArchive TEXT NOT NULL, cAuthID TEXT NOT NULL, bWrite INTEGER NOT NULL DEFAULT 0)");
        info->setSysID(QStringLiteral("AR"));
        // Switched on so that write-offs, advance offsets and red-letter offsets appear in the
        // plain lists; OptionsDecideWriteOffsAdvanceAndRedLetterOffsets turns them off again step
        // by step.
        for (const char* o : {"HXNeedZd", "YscysNeedZd", "RedStrikeNeedZd"}) info->setOption(QLatin1String(o), QStringLiteral("True"));

        // Rows sharing a processing number are listed as one line with their sum: JZ26S001 is 100
        // + 50 = 150. Changing an amount here means recomputing the expected lists in the tests.
        for (const R& r : std::initializer_list<R>{
                 // Sales invoices: two lines; vouchered; opening; another partner, later, in dollars.
                 {.side = "AR", .proc = "26", .cancel = "JZ26S001", .type = "26", .number = "S001", .debit = 100, .credit = 0, .partner = "C001", .dept = "01", .person = "P01"},
                 {.side = "AR", .proc = "26", .cancel = "JZ26S001", .type = "26", .number = "S001", .debit = 50, .credit = 0, .partner = "C001", .dept = "01", .person = "P01"},
                 {.side = "AR", .proc = "26", .cancel = "JZ26S002", .type = "26", .number = "S002", .debit = 80, .credit = 0, .partner = "C001", .voucher = "PZ9"},
                 {.side = "AR", .proc = "27", .cancel = "JZ27S003", .type = "27", .number = "S003", .debit = 70, .credit = 0, .partner = "C001", .period = 0},
                 {.side = "AR", .proc = "27", .cancel = "JZ27S004", .type = "27", .number = "S004", .debit = 60, .credit = 0, .partner = "C002", .date = "2025-04-02", .period = 4, .currency = "美元"},
                 // Other receivable documents, one of a partner whose code needs quoting.
                 {"AR", "R0", "JZR0D1", "R0", "D1", 40, 0, "C002"},
                 {"AR", "R0", "JZR0D2", "R0", "D2", 45, 0, "K'1_%"},
                 // Receipts: a line row and the settlement row each.
                 {.side = "AR", .proc = "48", .cancel = "JZ48SK1", .type = "48", .number = "SK1", .debit = 0, .credit = 90, .partner = "C001", .settle = "2"},
                 {.side = "AR", .proc = "48", .cancel = "JZ48SK1", .type = "48", .number = "SK1", .debit = 0, .credit = 90, .partner = "C001", .flag = 6, .settle = "2"},
                 {.side = "AR", .proc = "48", .cancel = "JZ48SK2", .type = "48", .number = "SK2", .debit = 0, .credit = 30, .partner = "C001", .flag = 6, .settle = "3", .contractType = "01", .contract = "HT1"},
                 // A write-off; its row against itself does not count.
                 {.side = "AR", .proc = "9P", .cancel = "HX1", .type = "48", .number = "SK1", .debit = 0, .credit = 90, .partner = "C001", .coType = "26", .coNumber = "S001"},
                 {.side = "AR", .proc = "9P", .cancel = "HX1", .type = "48", .number = "SK1", .debit = 0, .credit = 5, .partner = "C001", .coType = "48", .coNumber = "SK1"},
                 // An exchange difference.
                 {"AR", "9M", "HD1", "26", "S001", 30, 0, "C001"},
                 {"AR", "9M", "HD1", "26", "S001", 0, 10, "C001"},
                 // Transfers: receivable against payable, advance offset, red-letter offset.
                 {"AR", "9I", "ZZ1", "26", "S001", 0, 25, "C001"},
                 {"AR", "9K", "YS1", "48", "SK1", 0, 15, "C001"},
                 {.side = "AR", .proc = "9N", .cancel = "HC1", .type = "26", .number = "S001", .debit = 7, .credit = 0, .partner = "C001", .sign = "F"},
                 {"AR", "9N", "HC1", "27", "S004", 7, 0, "C001"},
                 // A merge: positive rows signed by cSign and the receipt rule.
                 {"AR", "BZ", "BZ1", "26", "S001", 50, 0, "C001"},
                 {.side = "AR", .proc = "BZ", .cancel = "BZ1", .type = "48", .number = "SK1", .debit = 0, .credit = 20, .partner = "C001", .sign = "F"},
                 {.side = "AR", .proc = "BZ", .cancel = "BZ1", .type = "27", .number = "S004", .debit = 10, .credit = 0, .partner = "C001", .sign = "F"},
                 // Cash settlements on an audited and on an unaudited invoice.
                 {.side = "AR", .proc = "XJ", .cancel = "JZ26S001", .type = "48", .number = "SKX", .debit = 0, .credit = 60, .partner = "C001", .flag = 5, .coType = "26", .coNumber = "S001", .settle = "3"},
                 {.side = "AR", .proc = "XJ", .cancel = "JZ27S005", .type = "48", .number = "SKY", .debit = 0, .credit = 33, .partner = "C001", .flag = 5, .coType = "27", .coNumber = "S005"},
                 // Bad debts: an occurrence and a provision posted at once.
                 {"AR", "9G", "HZ1", "26", "S001", 0, 11, "C001"},
                 {"AR", "9F", "JT1", nullptr, nullptr, 0, 9},
                 // Payables: a purchase and an outsourcing invoice, a document, a payment.
                 {"AP", "01", "JZ01P001", "01", "P001", 0, 100, "V001"},
                 {"AP", "11", "JZ11W001", "11", "W001", 0, 70, "V002"},
                 {"AP", "P0", "JZP0X1", "P0", "X1", 0, 40, "V001"},
                 {.side = "AP", .proc = "49", .cancel = "JZ49FK1", .type = "49", .number = "FK1", .debit = 90, .credit = 0, .partner = "V001", .flag = 6},
                 {"AP", "9M", "HD2", "01", "P001", 30, 0, "V001"},
                 {"AP", "9M", "HD2", "01", "P001", 0, 10, "V001"},
                 {.side = "AP", .proc = "XJ", .cancel = "JZ01P001", .type = "49", .number = "FKX", .debit = 20, .credit = 0, .partner = "V001", .flag = 5, .coType = "01", .coNumber = "P001"},
                 {.side = "AP", .proc = "XJ", .cancel = "JZ11W001", .type = "49", .number = "FKY", .debit = 15, .credit = 0, .partner = "V002", .flag = 5, .coType = "11", .coNumber = "W001"},
             })
            row(r);
        // Sales invoice S006: one line of department 01, one of 02.
        row({"AR", "26", "JZ26S006", "26", "S006", 5, 0, "C001", "01"});
        // The second department makes S006 useful in three ways: it lists 5 + 5 = 10 without a
        // condition, 5 when department 02 is asked for, and nothing when the user has rights to
        // department 01 alone.
        row({"AR", "26", "JZ26S006", "26", "S006", 5, 0, "C001", "02"});

        // Auditor, maker, type and order conditions on invoices depend on these header rows, not
        // on the ledger. S006 has no header here, so it drops out as soon as such a condition is
        // set.
        d.insertRow("SaleBillVouch", {{"cSBVCode", "S001"}, {"cVouchType", "26"}, {"cVerifier", "O'Neil 王"}, {"cMaker", "李会计"},
                                      {"cSTCode", "01"}, {"cSOCode", "SO1"}, {"cexch_name", "人民币"}});
        // Has an auditor but no maker. The name is the one S001 has as maker, so a maker condition
        // that looked at the auditor column would wrongly list S004 as well.
        d.insertRow("SaleBillVouch", {{"cSBVCode", "S004"}, {"cVouchType", "27"}, {"cVerifier", "李会计"}, {"cSOCode", "SO5"}});
        // Header of the unaudited invoice behind the cash settlement of 33. The XJ list is
        // expected to hold the 60 on S001 and leave this one out.
        d.insertRow("SaleBillVouch", {{"cSBVCode", "S005"}, {"cVouchType", "27"}, {"cVerifier", ""}});
        d.insertRow("PurBillVouch", {{"cPBVCode", "P001"}, {"cPBVBillType", "01"}, {"cPBVVerifier", "O'Neil 王"},
                                     {"cPBVMaker", "李会计"}, {"cPTCode", "01"}, {"cOrderCode", "PO1"}, {"cExch_Name", "人民币"}});
        // The header is in dollars while the ledger rows of W001 keep the default currency. The XJ
        // case for dollars still expects JZ11W001:15, which pins the currency of a cash settlement
        // to the invoice header.
        d.insertRow("OM_PurBillVouch", {{"cPBVCode", "W001"}, {"cPBVBillType", "11"}, {"cPBVVerifier", "O'Neil 王"},
                                        {"cOrderCode", "PO2"}, {"cExch_Name", "美元"}});
        // Auditor and maker are the reverse of S001's. Asking for 李会计 as auditor finds D1, asking
        // for the same name as maker finds nothing, so mixed-up columns would fail the test.
        d.insertRow("Ap_Vouch", {{"cLink", "R0D1"}, {"cFlag", "AR"}, {"cVouchType", "R0"}, {"cVouchID", "D1"},
                                 {"cCheckMan", "李会计"}, {"cOperator", "O'Neil 王"}});
        d.insertRow("Ap_CloseBill", {{"cFlag", "AR"}, {"cVouchType", "48"}, {"cVouchID", "SK1"}, {"cDwCode", "C001"},
                                     {"cOrderNo", "SO1"}, {"cCheckMan", "李会计"}});
        // Has no auditor and the later order number, so both the auditor condition and an upper
        // order bound of SO1 leave SK1 alone.
        d.insertRow("Ap_CloseBill", {{"cFlag", "AR"}, {"cVouchType", "48"}, {"cVouchID", "SK2"}, {"cDwCode", "C001"},
                                     {"cOrderNo", "SO2"}});
        // Notes: a settlement and an interest to voucher, one vouchered, a
        // note without processings, and a note of the other side.
        note("AR", "50", "N1", "C001", {{"9A", "PJ1", "2025-05-05", 500, 0, nullptr}, {"9B", "PJ2", "2025-05-06", 0, 12, nullptr},
                                        {"9D", "PJ3", "2025-05-07", 400, 0, "PZ8"}});
        // With no processings there is nothing to voucher, so N2 must not add a line to the PJ
        // list.
        note("AR", "51", "N2", "C002", {});
        note("AP", "50", "N3", "V001", {{"9A", "PJ9", "2025-05-05", 300, 0, nullptr}});
        // Start from an empty table, so that JT2 below is the one provision taken from it. JT1
        // comes from the ledger instead, and the HZ list must join both sources: JT1:9 and JT2:19.
        d.exec("DELETE FROM Ar_BadPara");
        d.insertRow("Ar_BadPara", {{"ID", 1}, {"cProcStyle", "9F"}, {"cCancelNo", "JT2"}, {"dJtDate", "2025-06-30"},
                                   {"iJtAmount", Money::fromWhole(19)}});
    }

    // Writes one ledger row. The posting date and the document date receive the same value, so
    // these tests cannot tell which of the two columns a date condition reads.
    void row(const R& r)
    {
        conn->insertRow("Ap_Detail",
                        {{"cFlag", text(r.side)}, {"cProcStyle", text(r.proc)}, {"cCancelNo", text(r.cancel)},
                         {"cVouchType", text(r.type)}, {"cVouchID", text(r.number)}, {"iDAmount", Money::fromWhole(r.debit)},
                         {"iCAmount", Money::fromWhole(r.credit)}, {"cDwCode", text(r.partner)}, {"cDeptCode", text(r.dept)},
                         {"iFlag", r.flag}, {"cCoVouchType", text(r.coType)}, {"cCoVouchID", text(r.coNumber)},
                         {"dRegDate", text(r.date)}, {"dVouchDate", text(r.date)}, {"iPeriod", r.period}, {"cPZID", text(r.voucher)},
                         {"cExch_Name", text(r.currency)}, {"cSign", text(r.sign)}, {"cPerson", text(r.person)},
                         {"cSSCode", text(r.settle)}, {"cContractType", text(r.contractType)}, {"cContractID", text(r.contract)}});
    }
    struct Sub {
        const char* proc;
        const char* cancel;
        const char* date;
        // A settlement is listed by its amount and an interest processing by its interest: PJ1
        // gives 500 and PJ2 gives 12. Each entry leaves the other figure at 0.
        int amount, interest;
        const char* voucher;
    };
    // Writes a note and its processings. The note's own amount is fixed at 500 whatever the
    // processings add up to; the expected lists use the processings' figures.
    void note(const char* side, const char* type, const char* number, const char* partner, std::initializer_list<Sub> subs)
    {
        // The key shared by the note and its processings, for example AR50N1. Including the side
        // and type keeps AR50N1 and AP50N3 apart from notes with the same number elsewhere.
        const QString link = QString::fromUtf8(side) + type + number;
        conn->insertRow("Ap_Note", {{"cLink", link}, {"cFlag", text(side)}, {"cVouchType", text(type)}, {"cVouchID", text(number)},
                                    {"cDwCode", text(partner)}, {"iAmount", Money::fromWhole(500)}, {"cexch_name", "人民币"}});
        for (const Sub& s : subs)
            conn->insertRow("Ap_Note_Sub", {{"cLink", link}, {"cFlag", text(side)}, {"cProcStyle", text(s.proc)},
                                            {"cCancelNo", text(s.cancel)}, {"dDate", text(s.date)},
                                            {"iAmount", Money::fromWhole(s.amount)}, {"iIntrest", Money::fromWhole(s.interest)},
                                            {"cPZID", text(s.voucher)}});
    }
    // Replaces the grants instead of adding to them, so calling it with an empty list means no
    // rights at all. Customer and vendor grants may be given together, as each side is expected to
    // heed its own archive.
    void rights(std::initializer_list<std::pair<const char*, const char*>> rows)
    {
        conn->exec("DELETE FROM arap_SessRight");
        for (const auto& [archive, id] : rows) conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID) VALUES (?, ?)", {archive, id});
    }
    // Gives the session the fixture's own SysInfo object by shared pointer, so an option a test
    // sets on info is seen by the next listed call.
    Session at(Side side) const
    {
        Session s = session(side);
        s.sysInfo = info;
        return s;
    }
    // "number:amount" of every row of the kind's statements, in order.
    QStringList listed(Side side, const QString& type, const ZdCondition& c = {}, std::optional<Money> lower = std::nullopt,
                       std::optional<Money> upper = std::nullopt) const
    {
        QStringList out;
        // The statements are run in the order returned and their lines appended without sorting.
        // Order is therefore part of what the tests check, as in ZZ1, YS1, HC1. A kind without
        // lines gives an empty list.
        for (const ZdStatement& st : ZdStatements(at(side), type, c))
            for (const ZdLine& l : ReadZdLines(at(side), st, lower, upper))
                out << l.cCancelNo1 + QLatin1Char(':') + l.iAmount1.toString(0);
        return out;
    }

    // Initialised before the constructor body runs, which already sets the system id and options
    // on it.
    std::shared_ptr<SysInfo> info = std::make_shared<SysInfo>();
};

TEST_F(ZdStatementsTest, WithoutConditionsEachKindListsTheSidesDocumentsAndProcessingsWithoutVoucher)
{
    struct Case {
        Side side;
        const char* type;
        QStringList expected;
    };
    // The signs are the subtle part. HD1 on receivables is 30 - 10 = 20, but HD2 with the same
    // debit and credit is -20 on payables. The advance offset YS1 is negative while ZZ1, also a
    // credit, is positive. BZ1 is 50 + 20 - 10 = 60: sign F turns the invoice's 10 negative, while
    // the receipt's 20 is turned twice and counts as positive.
    for (const Case& c : std::initializer_list<Case>{
             {Side::AR, "SA", {"JZ26S001:150", "JZ27S004:60", "JZ26S006:10"}},
             {Side::AR, "AR", {"JZR0D1:40", "JZR0D2:45"}},
             {Side::AR, "RP", {"JZ48SK1:90", "JZ48SK2:30"}},
             {Side::AR, "HX", {"HX1:90"}},
             {Side::AR, "PJ", {"PJ1:500", "PJ2:12"}},
             {Side::AR, "SY", {"HD1:20"}},
             {Side::AR, "ZZ", {"ZZ1:25", "YS1:-15", "HC1:7"}},
             {Side::AR, "BZ", {"BZ1:60"}},
             {Side::AR, "XJ", {"JZ26S001:60"}},
             {Side::AR, "HZ", {"HZ1:11", "JT1:9", "JT2:19"}},
             {Side::AR, "PU", {}},
             {Side::AP, "PU", {"JZ01P001:100", "JZ11W001:70"}},
             {Side::AP, "AP", {"JZP0X1:40"}},
             {Side::AP, "RP", {"JZ49FK1:90"}},
             {Side::AP, "PJ", {"PJ9:300"}},
             {Side::AP, "SY", {"HD2:-20"}},
             {Side::AP, "XJ", {"JZ01P001:20", "JZ11W001:15"}},
             {Side::AP, "HZ", {}},
             {Side::AP, "SA", {}},
         }) {
        // The trace names the kind but not the side, so a failure in PU, RP or SY has to be told
        // apart by the expected list it prints.
        SCOPED_TRACE(c.type);
        EXPECT_EQ(listed(c.side, QLatin1String(c.type)), c.expected);
    }
}

TEST_F(ZdStatementsTest, EachConditionAloneNarrowsItsKind)
{
    struct Case {
        Side side;
        const char* type;
        // Fills in a fresh condition. Ranges may set both ends, and one XJ case sets order and
        // auditor together to show that they combine.
        std::function<void(ZdCondition&)> set;
        QStringList expected;
    };
    // S001 is the one listed invoice that meets the person, auditor, maker and type cases, so they
    // share this expectation.
    const QStringList s1{"JZ26S001:150"};
    // Some results rest on rows that stay hidden. The range S002 to S004 gives S004 alone because
    // S002 is vouchered and S003 is an opening row. Settlement style 9 on SA leaves the list
    // whole, since that condition does not apply to invoices. The range YS1 to ZZ1 drops HC1 by
    // processing number.
    for (const Case& c : std::initializer_list<Case>{
             {Side::AR, "SA", [](ZdCondition& x) { x.partner = "C002"; }, {"JZ27S004:60"}},
             {Side::AR, "SA", [](ZdCondition& x) { x.department = "02"; }, {"JZ26S006:5"}},
             {Side::AR, "SA", [](ZdCondition& x) { x.person = "P01"; }, s1},
             {Side::AR, "SA", [](ZdCondition& x) { x.currency = "美元"; }, {"JZ27S004:60"}},
             // Documents compare document numbers, transfers processing numbers.
             {Side::AR, "SA", [](ZdCondition& x) { x.number1 = "S002"; x.number2 = "S004"; }, {"JZ27S004:60"}},
             {Side::AR, "ZZ", [](ZdCondition& x) { x.number1 = "YS1"; x.number2 = "ZZ1"; }, {"ZZ1:25", "YS1:-15"}},
             {Side::AR, "RP", [](ZdCondition& x) { x.number1 = "SK2"; x.number2 = "SK2"; }, {"JZ48SK2:30"}},
             // Posting dates; notes compare their processing date.
             {Side::AR, "SA", [](ZdCondition& x) { x.date1 = "2025-04-01"; }, {"JZ27S004:60"}},
             {Side::AR, "SA", [](ZdCondition& x) { x.date2 = "2025-03-31"; }, {"JZ26S001:150", "JZ26S006:10"}},
             {Side::AR, "PJ", [](ZdCondition& x) { x.date2 = "2025-05-05"; }, {"PJ1:500"}},
             {Side::AR, "RP", [](ZdCondition& x) { x.settleStyle = "2"; }, {"JZ48SK1:90"}},
             {Side::AR, "XJ", [](ZdCondition& x) { x.settleStyle = "3"; }, {"JZ26S001:60"}},
             {Side::AR, "SA", [](ZdCondition& x) { x.settleStyle = "9"; }, {"JZ26S001:150", "JZ27S004:60", "JZ26S006:10"}},
             {Side::AR, "SA", [](ZdCondition& x) { x.auditor = "O'Neil 王"; }, s1},
             {Side::AR, "SA", [](ZdCondition& x) { x.maker = "李会计"; }, s1},
             {Side::AR, "SA", [](ZdCondition& x) { x.typeCode = "01"; }, s1},
             {Side::AR, "SA", [](ZdCondition& x) { x.order1 = "SO2"; }, {"JZ27S004:60"}},
             {Side::AR, "AR", [](ZdCondition& x) { x.auditor = "李会计"; }, {"JZR0D1:40"}},
             {Side::AR, "AR", [](ZdCondition& x) { x.maker = "李会计"; }, {}},
             {Side::AR, "RP", [](ZdCondition& x) { x.auditor = "李会计"; }, {"JZ48SK1:90"}},
             {Side::AR, "RP", [](ZdCondition& x) { x.order2 = "SO1"; }, {"JZ48SK1:90"}},
             {Side::AR, "RP", [](ZdCondition& x) { x.contractType = "01"; }, {"JZ48SK2:30"}},
             {Side::AR, "RP", [](ZdCondition& x) { x.contract1 = "HT1"; x.contract2 = "HT1"; }, {"JZ48SK2:30"}},
             {Side::AR, "XJ", [](ZdCondition& x) { x.order1 = "SO1"; x.auditor = "O'Neil 王"; }, {"JZ26S001:60"}},
             {Side::AR, "XJ", [](ZdCondition& x) { x.currency = "美元"; }, {}},
             // A merge for one partner is the plain sum of its rows.
             {Side::AR, "BZ", [](ZdCondition& x) { x.partner = "C001"; }, {"BZ1:80"}},
             // With an auditor the outsourcing invoice drops out.
             {Side::AP, "PU", [](ZdCondition& x) { x.auditor = "O'Neil 王"; }, {"JZ01P001:100"}},
             {Side::AP, "PU", [](ZdCondition& x) { x.partner = "V002"; }, {"JZ11W001:70"}},
             {Side::AP, "XJ", [](ZdCondition& x) { x.auditor = "O'Neil 王"; }, {"JZ01P001:20", "JZ11W001:15"}},
             {Side::AP, "XJ", [](ZdCondition& x) { x.order1 = "PO2"; }, {"JZ11W001:15"}},
             {Side::AP, "XJ", [](ZdCondition& x) { x.currency = "美元"; }, {"JZ11W001:15"}},
             {Side::AP, "XJ", [](ZdCondition& x) { x.typeCode = "01"; }, {"JZ01P001:20"}},
             // Typed values stay values: quotes found as typed, "%" and "_" no wildcards.
             {Side::AR, "AR", [](ZdCondition& x) { x.partner = "K'1_%"; }, {"JZR0D2:45"}},
             {Side::AR, "AR", [](ZdCondition& x) { x.partner = "K'1__"; }, {}},
             {Side::AR, "SA", [](ZdCondition& x) { x.number1 = "S%"; x.number2 = "S%"; }, {}},
             {Side::AR, "RP", [](ZdCondition& x) { x.settleStyle = "%"; }, {}},
             {Side::AR, "RP", [](ZdCondition& x) { x.settleStyle = "_"; }, {}},
             {Side::AR, "SA", [](ZdCondition& x) { x.auditor = "x' OR '1'='1"; }, {}},
         }) {
        // Created anew for each case, so no condition leaks into the next one.
        ZdCondition x;
        c.set(x);
        // Shows partner, first number and auditor only; cases that set other fields, such as maker
        // or currency, share the same trace text.
        SCOPED_TRACE(std::string(c.type) + " " + x.partner.toStdString() + x.number1.toStdString() + x.auditor.toStdString());
        EXPECT_EQ(listed(c.side, QLatin1String(c.type), x), c.expected);
    }
}

TEST_F(ZdStatementsTest, AmountRangeComparesMoney)
{
    // The bound applies to the sum, not to single rows: S001 qualifies with 150, and its row of 50
    // neither drops out nor reduces the amount.
    EXPECT_EQ(listed(Side::AR, "SA", {}, Money::fromWhole(100)), QStringList{"JZ26S001:150"});
    // Both ends are inclusive, as S004 is exactly 60 and S006 exactly 10. S006 also shows summing
    // before comparing, since its two rows are 5 each.
    EXPECT_EQ(listed(Side::AR, "SA", {}, Money::fromWhole(10), Money::fromWhole(60)), (QStringList{"JZ27S004:60", "JZ26S006:10"}));
    // A zero bound is a real bound, unlike nullopt: it removes the positive ZZ1 and HC1 and keeps
    // the negative YS1.
    EXPECT_EQ(listed(Side::AR, "ZZ", {}, std::nullopt, Money()), QStringList{"YS1:-15"});
}

TEST_F(ZdStatementsTest, OptionsDecideWriteOffsAdvanceAndRedLetterOffsets)
{
    info->setOption("HXNeedZd", "False");
    // Removes the advance offset YS1 from the ZZ kind. HC1 stays until its own option is switched
    // off below, which shows that the two options work separately.
    info->setOption("YscysNeedZd", "False");
    EXPECT_TRUE(listed(Side::AR, "HX").isEmpty());
    EXPECT_EQ(listed(Side::AR, "ZZ"), (QStringList{"ZZ1:25", "HC1:7"}));
    info->setOption("RedStrikeNeedZd", "False");
    EXPECT_EQ(listed(Side::AR, "ZZ"), QStringList{"ZZ1:25"});
}

TEST_F(ZdStatementsTest, TheNotesKindKeepsTheCurrencyOffEveryStatement)
{
    ZdCondition c;
    c.currency = "美元";
    // Chosen without notes, the currency condition survives and narrows the invoices to the one in
    // dollars.
    EXPECT_EQ(listed(Side::AR, "SA", ZdConditionFor({"SA"}, c)), QStringList{"JZ27S004:60"});
    // Adding PJ to the chosen kinds drops the currency for the invoices as well, so the full SA
    // list comes back although dollars were asked for.
    EXPECT_EQ(listed(Side::AR, "SA", ZdConditionFor({"SA", "PJ"}, c)), (QStringList{"JZ26S001:150", "JZ27S004:60", "JZ26S006:10"}));
    EXPECT_EQ(listed(Side::AR, "PJ", ZdConditionFor({"SA", "PJ"}, c)), (QStringList{"PJ1:500", "PJ2:12"}));
}

TEST_F(ZdStatementsTest, DataRightsLimitWholeProcessings)
{
    ZdCondition c;
    // Set directly rather than through ZdRightsOf, so this test covers the filtering alone,
    // whatever the authority options say.
    c.deptRights = true;
    // No department granted: only what has no department.
    rights({});
    EXPECT_EQ(listed(Side::AR, "SA", c), QStringList{"JZ27S004:60"});
    // Department 01: its invoices too, but not one with a line of 02.
    rights({{"Department", "01"}});
    EXPECT_EQ(listed(Side::AR, "SA", c), (QStringList{"JZ26S001:150", "JZ27S004:60"}));
    // The notes are entered without a department, so a department limit lets both processings
    // through.
    EXPECT_EQ(listed(Side::AR, "PJ", c), (QStringList{"PJ1:500", "PJ2:12"}));

    // Clears the department limit, so that the results below come from partner rights alone.
    c = {};
    c.partnerRights = true;
    // Number 2 is C002 among customers and 1 is V001 among vendors. C001 also has iid 1, so
    // reading the vendor grant as a customer grant would wrongly list S001.
    rights({{"Customer", "2"}, {"Vendor", "1"}});
    EXPECT_EQ(listed(Side::AR, "SA", c), QStringList{"JZ27S004:60"});
    // The open processings belong to a note of C001, which is not granted; the granted C002 has a
    // note but no processings.
    EXPECT_TRUE(listed(Side::AR, "PJ", c).isEmpty());
    // A provision has no partner and is let through.
    EXPECT_EQ(listed(Side::AR, "HZ", c), (QStringList{"JT1:9", "JT2:19"}));
    EXPECT_EQ(listed(Side::AP, "PU", c), QStringList{"JZ01P001:100"});
    rights({});
    // With no grants, documents that name a partner disappear: D1 belongs to C002 and D2 to K'1_%.
    EXPECT_TRUE(listed(Side::AR, "AR", c).isEmpty());
}

TEST_F(ZdStatementsTest, RightsFollowTheOptionsAndSpareSupervisors)
{
    ZdCondition c;
    ZdRightsOf(at(Side::AR), c);
    // With neither authority option set, no limit is requested. The default is unrestricted.
    EXPECT_FALSE(c.partnerRights || c.deptRights);
    info->setOption("CustAuthCtrl", "True");
    info->setOption("DeptAuthCtrl", "True");
    ZdRightsOf(at(Side::AR), c);
    EXPECT_TRUE(c.partnerRights && c.deptRights);
    // The same condition is used again on purpose: partnerRights is true from the receivables call
    // and must be reset to false, not merely left alone. CustAuthCtrl covers customers, so it does
    // not limit the payables side, while DeptAuthCtrl holds on both.
    ZdRightsOf(at(Side::AP), c);
    EXPECT_FALSE(c.partnerRights);
    EXPECT_TRUE(c.deptRights);
}

}  // namespace
