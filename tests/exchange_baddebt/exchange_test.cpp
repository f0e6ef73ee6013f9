// Exchange differences: the work table of open foreign-currency lines and
// its revaluation, the grouped results and the selection, and the posting
// with its open amounts, contract movements and voucher requests, undone
// exactly, with any failure leaving the database as it was.
#include "UndoKit.h"

#include "exchange_baddebt/ExchangeDifference.h"
#include "platform/db/Error.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/openitems/OpenItems.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "posting/SystemLock.h"
#include "posting/UndoEngine.h"

#include <functional>
#include <ostream>

using namespace arap;
using namespace arap::test;

// Lists of texts as gtest shows them: one quoted text each.
void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << "{";
    for (const QString& t : list) *os << " \"" << t.toStdString() << "\"";
    *os << " }";
}

namespace {

// The same text also stands literally in the rate documents, in the default of selectAll and in
// the expected rows, so a change here has to be made there too.
const QString kUsd = QStringLiteral("美元");
const QString kLocal = QStringLiteral("人民币");

// Two kinds of data feed the tests. invoice() audits a real document, so a posting can move its
// open amount and be undone; ledgerRow() writes Ap_Detail alone and serves tests that read the
// work table. A ledgerRow() row must be gone before a test posts and compares state().
class ExchangeTest : public UndoFixture {
protected:
    // The operator's session with the exchange style of the options.
    Session styled(Side side, int style) const
    {
        // The session is a copy and gets a SysInfo of its own, so a style set for one engine does
        // not reach another engine of the same test.
        Session s = session(side);
        auto info = std::make_shared<SysInfo>();
        info->setOption(QStringLiteral("ExchStyle"), QString::number(style));
        info->setSysID(sideText(side));
        s.sysInfo = info;
        return s;
    }

    // An audited invoice of the type ("26" of C001, "01" or "11" of V001)
    // in dollars at 7 with one line per foreign amount; its number and line
    // ids.
    std::pair<QString, std::vector<qint64>> invoice(const QString& type, const std::vector<const char*>& amounts)
    {
        // The lines refer to item I001, which is inserted once however many invoices a test makes.
        if (count("SELECT COUNT(*) FROM Inventory WHERE cInvCode = 'I001'") == 0)
            conn->insertRow("Inventory", {{"cInvCode", "I001"}, {"cInvName", "电机"}, {"bsale", 1}});
        // The first digit of the type picks the tables: "26" goes to SaleBillVouch, "11" to
        // OM_PurBillVouch and "01" to PurBillVouch.
        const bool sales = type.startsWith(u'2');
        const QString head = sales ? QStringLiteral("SaleBillVouch")
                                   : (type.startsWith(u'1') ? QStringLiteral("OM_PurBillVouch") : QStringLiteral("PurBillVouch"));
        // The number is the count of headers plus one, padded to four digits, then the type: the
        // first sales invoice is FP000126. The type at the end keeps the first "01" and the first
        // "11" invoice apart, since each header table counts from one.
        const QString no = QStringLiteral("FP%1").arg(count("SELECT COUNT(*) FROM " + head) + 1, 4, 10, QLatin1Char('0')) + type;
        qint64 id = 0;
        if (sales) {
            conn->insertRow(head, {{"cSBVCode", no}, {"cVouchType", type}, {"dDate", day(3, 10)}, {"cCusCode", "C001"},
                                   {"cDepCode", "01"}, {"cexch_name", kUsd}, {"iExchRate", 7.0}, {"bReturnFlag", false},
                                   {"cChecker", "复核人"}, {"cMaker", "开票人"}});
            // The database assigns the header's key, so it is read back by the number just built;
            // the lines and the audit both need it.
            id = conn->scalar("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = ?", {no}).toLongLong();
        } else {
            conn->insertRow(head, {{"cPBVCode", no}, {"cPBVBillType", type}, {"dPBVDate", day(3, 10)}, {"cVenCode", "V001"}, {"cUnitCode", "V001"},
                                   {"cDepCode", "01"}, {"cExch_Name", kUsd}, {"cExchRate", 7.0}, {"bNegative", false},
                                   {"cPBVMaker", "采购员"}, {"iNetLock", 0}, {"bFirst", 0}});
            id = conn->scalar("SELECT PBVID FROM " + head + " WHERE cPBVCode = ?", {no}).toLongLong();
        }
        std::vector<qint64> lines;
        for (const char* a : amounts) {
            const Money f = money(a);
            // The local amount follows the header's rate of 7: "10" gives 70.00. Every expected
            // difference on these invoices starts from this product.
            const Money l = f.multipliedBy(7);
            if (sales) {
                conn->insertRow("SaleBillVouchs", {{"SBVID", id}, {"cInvCode", "I001"}, {"iQuantity", 1.0},
                                                   {"iTaxUnitPrice", 1.0}, {"iSum", f}, {"iNatSum", l}});
                // The highest id under this header is the line inserted a moment ago, so the ids
                // are collected in the order of the amounts, and lineIds[1] belongs to the second
                // amount.
                lines.push_back(conn->scalar("SELECT MAX(AutoID) FROM SaleBillVouchs WHERE SBVID = ?", {id}).toLongLong());
            } else {
                // Both purchase header tables have a line table of the same name with an "s"
                // added, so one statement serves "01" and "11".
                conn->insertRow(head + "s", {{"PBVID", id}, {"cInvCode", "I001"}, {"iPBVQuantity", 1.0}, {"iOriSum", f}, {"iSum", l}});
                lines.push_back(conn->scalar("SELECT MAX(ID) FROM " + head + "s WHERE PBVID = ?", {id}).toLongLong());
            }
        }
        // Sales invoices are audited on the receivables side and purchase invoices on the payables
        // side. Until the audit is committed the invoice is only a stored document.
        const auto ops = documentOps(type, session(sales ? Side::AR : Side::AP));
        QString text;
        Transaction t(*conn);
        const DocAnswer a = ops->audit(DocRef{QString::number(id), no, QString(), QString()}, text);
        // A refused audit throws before the commit, so the test stops here with the reason instead
        // of failing later on a missing line or a wrong amount.
        if (!a.ok) throw std::runtime_error(("invoice: " + a.reason + " " + text).toStdString());
        t.commit();
        return {no, lines};
    }

    // A bare ledger row for the work table alone (no document behind it).
    void ledgerRow(Side side, const QString& type, const QString& number, const QString& partner, qint64 line,
                   const QString& currency, const char* debitF, const char* debit, const QString& account = QString(),
                   const char* creditF = "0", const char* credit = "0")
    {
        // Register date, document date and period are fixed at 10 March 2025, period 3, and the
        // department at "01"; the date and department cases of ConditionsFindValuesAsTyped rely on
        // these values.
        ColumnValues row{{"cFlag", sideText(side)}, {"cProcStyle", type},  {"cCancelNo", "JZ" + type + number},
                         {"cVouchType", type},      {"cVouchID", number},  {"cCoVouchType", type},
                         {"cCoVouchID", number},    {"cDwCode", partner},  {"iPeriod", 3},
                         {"dRegDate", "2025-03-10"}, {"dVouchDate", "2025-03-10"}, {"cExch_Name", currency},
                         {"iDAmount_f", money(debitF)}, {"iDAmount", money(debit)}, {"iCAmount_f", money(creditF)},
                         {"iCAmount", money(credit)}, {"iFlag", 0}, {"cDeptCode", "01"}};
        // Without an account the column is left out of the insert altogether, so no empty text is
        // stored in cCode.
        if (!account.isEmpty()) row.push_back({"cCode", account});
        // Receipts and payments ("48", "49") keep their line key in iCoClosesID, the other types
        // in iBVid. The R0 and R1 rows of the tests pass 0, as they have no lines.
        if (type.startsWith(u'4')) row.push_back({"iCoClosesID", line});
        else row.push_back({"iBVid", line});
        conn->insertRow("Ap_Detail", row);
    }

    static HdsyCondition dollars(double rate, bool bcal = true)
    {
        // The rate names no account. GroupingsAndSelection builds its condition by hand because it
        // needs one rate for each account.
        HdsyCondition c;
        c.rates << HdsyRate{QString(), kUsd, rate, bcal};
        return c;
    }

    // Rows of the work table, one text each, in a fixed order.
    QStringList table(const clsHdsy& h, const QString& columns) const
    {
        QStringList out;
        // The order is partner, then type, number and ID. In GroupingsAndSelection this gives F1,
        // F1, D1, D2 for C001, as "26" sorts before "R0", and then S1, D3 for C002.
        const RecordSet rs = conn->query("SELECT " + columns + " FROM " + h.tableName() + " ORDER BY cDwCode, vtype, vid, ID");
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const QString name = rs.fieldNames().at(c).toLower();
                const Field f = rs.at(r, c);
                // Amount columns are known by the start of their lower-case name and shown with
                // two decimals: iRAmount prints as 70.00, while Rate stays 7.1. A new amount
                // column with another prefix would print unrounded. Null shows as "-", which keeps
                // it apart from 0.00.
                const bool amount = name.startsWith(QLatin1String("ir")) || name.startsWith(QLatin1String("iajust"))
                                    || name.startsWith(QLatin1String("idiff"));
                cells << (f.isNull() ? QStringLiteral("-") : amount ? f.toMoney().toString(2) : f.toString());
            }
            out << cells.join(u' ');
        }
        return out;
    }

    static QStringList lines(const RecordSet& rs, const std::vector<const char*>& columns)
    {
        // Rows stay in the order of the record set, so a comparison with the result of GetHdsyRst
        // also checks the order the engine returns. The cells are formatted as in table(), but the
        // columns are taken by name.
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList cells;
            for (const char* c : columns) {
                const Field f = rs.at(r, QLatin1String(c));
                const QString name = QString::fromLatin1(c).toLower();
                const bool amount = name.startsWith(QLatin1String("ir")) || name.startsWith(QLatin1String("iajust"))
                                    || name.startsWith(QLatin1String("idiff"));
                cells << (f.isNull() ? QStringLiteral("-") : amount ? f.toMoney().toString(2) : f.toString());
            }
            out << cells.join(u' ');
        }
        return out;
    }

    // The posting's rows: type, number's position, debit, credit.
    QStringList posted(const QString& number) const
    {
        QStringList out;
        // Auto_ID puts the rows in the order they were written, which is how the two lines of one
        // invoice can be compared in sequence.
        const RecordSet rs = conn->query(
            "SELECT cVouchType, cCoVouchID, iDAmount, iCAmount, iDAmount_f, iCAmount_f, iExchRate, cDigest, dRegDate, "
            "dPZDate, iPeriod, iFlag, cExch_Name FROM Ap_Detail WHERE cProcStyle = '9M' AND cCancelNo = ? ORDER BY Auto_ID",
            {number});
        for (int r = 0; r < rs.recordCount(); ++r) {
            // What is the same for each posted row is checked here, so each test that reads its
            // rows checks it as well: a revaluation moves local money only, hence both foreign
            // amounts and the rate are zero.
            EXPECT_TRUE(rs.at(r, "iDAmount_f").toMoney().isZero() && rs.at(r, "iCAmount_f").toMoney().isZero());
            EXPECT_EQ(rs.at(r, "iExchRate").toDouble(), 0.0);
            EXPECT_EQ(rs.at(r, "cDigest").toString(), QStringLiteral("汇兑损益"));
            // Both dates and the period below come from calc; if that date is changed, these three
            // expectations have to follow.
            EXPECT_EQ(rs.at(r, "dRegDate").toString(), "2025-06-30");
            EXPECT_EQ(rs.at(r, "dPZDate").toString(), "2025-06-30");
            EXPECT_EQ(rs.at(r, "iPeriod").toInt(), 6);
            EXPECT_EQ(rs.at(r, "iFlag").toInt(), 0);
            // A row reads as type, debit and credit: "26 0.04/0.00" is an invoice line with 0.04
            // on the debit side.
            out << rs.at(r, "cVouchType").toString() + u' ' + rs.at(r, "iDAmount").toMoney().toString(2) + u'/'
                       + rs.at(r, "iCAmount").toMoney().toString(2);
        }
        return out;
    }

    bool tableGone(const QString& name) const
    {
        // A count that runs proves the table is still there; a dropped table shows as an Error
        // from the query. The number counted does not matter.
        try {
            conn->scalar("SELECT COUNT(*) FROM " + name);
        } catch (const Error&) {
            return true;
        }
        return false;
    }

    // Selects every row of the current run (by currency, both directions).
    static void selectAll(clsHdsy& h, const QStringList& currencies = {QStringLiteral("美元")})
    {
        QList<HdsySelected> rows;
        // The direction is part of the key, so each currency needs a debit and a credit row; with
        // one of them alone, either the receipts or the invoices would stay unmarked.
        for (const QString& c : currencies)
            for (bool debit : {true, false}) rows << HdsySelected{QString(), QString(), QString(), QString(), c, debit};
        h.UpdateSelection(hdsySelectionXml(HdsyGrouping::Currency, rows));
    }

    // Undoes the numbers newest first, each in a transaction of its own.
    void undo(Side side, const QStringList& numbers)
    {
        // Later postings may build on earlier ones, so the numbers are taken from the back. A
        // failed ASSERT leaves this helper only; the caller still goes on to compare state().
        for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
            Transaction t(*conn);
            // "9M" is the process style under which the exchange differences stand in Ap_Detail,
            // the same one posted() filters by.
            ASSERT_TRUE(UndoProc(session(side), "9M", *it)) << *it;
            t.commit();
        }
    }

    // The date handed to Save, 30 June 2025. It comes back as the register and voucher date and as
    // period 6 of the posted rows.
    const QDate calc = day(6, 30);
};

// One row per open line, signed and sided by the side's table, revalued
// at the entered rate.
TEST_F(ExchangeTest, WorkTableSignsSidesAndRevaluesEachOpenLine)
{
    // Each side gets a document, a settlement and an invoice, all at 7, so that both directions
    // occur on both sides.
    otherDoc(Side::AR, "R0", "C001", "100", true, day(3, 10), kUsd, 7);
    closeBill(Side::AR, "48", "C001", {{0, "50"}}, day(3, 12), kUsd, 7);
    invoice("26", {"10", "20"});
    otherDoc(Side::AP, "P0", "V001", "100", false, day(3, 10), kUsd, 7);
    closeBill(Side::AP, "49", "V001", {{0, "50"}}, day(3, 12), kUsd, 7);
    invoice("01", {"30"});
    // A local-currency document is not in a run over dollars.
    otherDoc(Side::AR, "R0", "C001", "80", true);

    // bd_c tells the side of the balance, 1 for debit and 0 for credit; the amounts themselves
    // stay positive for documents on either side.
    const QString columns = QStringLiteral("vtype, cDwName, iRAmount_f, iRAmount, bd_c, Rate, iAjustAmount, iDiffAmount, dDate");
    clsHdsy ar(styled(Side::AR, 2));
    ASSERT_TRUE(ar.PrepareTmpData(hdsyConditionXml(dollars(7.1))));
    // The first invoice line holds 10.00 dollars at 70.00; 10 x 7.1 = 71.00, a difference of 1.00.
    // The receipt "48" reduces receivables, so its 50.00 dollars stand on the credit side with a
    // positive 5.00.
    EXPECT_EQ(table(ar, columns), (QStringList{"26 华东机电 10.00 70.00 1 7.1 71.00 1.00 2025-03-10",
                                               "26 华东机电 20.00 140.00 1 7.1 142.00 2.00 2025-03-10",
                                               "48 华东机电 50.00 350.00 0 7.1 355.00 5.00 2025-03-12",
                                               "R0 华东机电 100.00 700.00 1 7.1 710.00 10.00 2025-03-10"}));
    clsHdsy ap(styled(Side::AP, 2));
    ASSERT_TRUE(ap.PrepareTmpData(hdsyConditionXml(dollars(7.1))));
    // On payables the directions turn round: the invoice and the P0 document are credit balances,
    // and the payment "49" is the debit one.
    EXPECT_EQ(table(ap, columns), (QStringList{"01 宝山钢材 30.00 210.00 0 7.1 213.00 3.00 2025-03-10",
                                               "49 宝山钢材 50.00 350.00 1 7.1 355.00 5.00 2025-03-12",
                                               "P0 宝山钢材 100.00 700.00 0 7.1 710.00 10.00 2025-03-10"}));
}

// The rate grid as the document carries it: empty currencies skipped, a
// rate of 0 or none taken as 1, bcal clear dividing.
TEST_F(ExchangeTest, RatesOfTheConditionDocument)
{
    otherDoc(Side::AR, "R0", "C001", "100", true, day(3, 10), kUsd, 7);
    // The document holds 100 dollars at 700.00. Multiplied by 7.1 it becomes 710.00; a rate read
    // as 1 gives 100.00 and so -600.00; divided by 0.125 it becomes 800.00, a difference of
    // 100.00.
    const struct {
        const char* what;
        QString exch;
        QStringList rows;  // iAjustAmount iDiffAmount
    } cases[] = {
        {"multiplied", R"(<Exch ccode="" cexch_name="美元" iexchrate="7.1" bcal="1"/>)", {"710.00 10.00"}},
        {"rate 0", R"(<Exch ccode="" cexch_name="美元" iexchrate="0" bcal="1"/>)", {"100.00 -600.00"}},
        {"no rate", R"(<Exch ccode="" cexch_name="美元" iexchrate="" bcal="1"/>)", {"100.00 -600.00"}},
        {"divided", R"(<Exch ccode="" cexch_name="美元" iexchrate="0.125" bcal="0"/>)", {"800.00 100.00"}},
        {"an empty currency first", R"(<Exch ccode="" cexch_name="" iexchrate="9" bcal="1"/><Exch ccode="" cexch_name="美元" iexchrate="7.2" bcal="1"/>)",
         {"720.00 20.00"}},
        {"no Exch", "", {}},
        {"only empty currencies", R"(<Exch ccode="" cexch_name="" iexchrate="7" bcal="1"/>)", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clsHdsy h(styled(Side::AR, 2));
        // The document is written as text, because cases such as an empty iexchrate cannot be
        // expressed through the numeric rate of HdsyRate.
        ASSERT_TRUE(h.PrepareTmpData("<condition><dRegDate>2025/06/30</dRegDate>" + c.exch + "</condition>"));
        EXPECT_EQ(table(h, "iAjustAmount, iDiffAmount"), c.rows);
        // Without a usable currency the preparation still succeeds and leaves an empty table; each
        // of the four groupings must then answer with no records instead of failing.
        if (c.rows.isEmpty()) {
            for (int g = 0; g < 4; ++g) EXPECT_EQ(h.GetHdsyRst(g, 0).recordCount(), 0) << g;
        }
    }
}

// A rate no accountant means is refused with the field named before the
// work table is filled: -5 revalued every document, "abc" read as 1 and
// 1e20 reached the driver as an integer overflow.
TEST_F(ExchangeTest, ARateOutOfItsRangeOrNoNumberIsRefused)
{
    // An open dollar document is present, so a rate that slipped through would have something to
    // revalue.
    otherDoc(Side::AR, "R0", "C001", "100", true, day(3, 10), kUsd, 7);
    // There are two messages: one for a number outside the range, with 1000000.5 just above the
    // upper end, and one for text that is no plain decimal number, such as thousands separators or
    // hexadecimal. An empty rate or 0 is in neither group, since those are taken as 1.
    const struct {
        const char* rate;
        const char* why;
    } cases[] = {
        {"-5", "美元 汇率必须是大于0且不超过1000000的数。"}, {"1e20", "美元 汇率必须是大于0且不超过1000000的数。"},
        {"1000000.5", "美元 汇率必须是大于0且不超过1000000的数。"},
        {"abc", "美元 汇率[abc]不正确！"},       {"1,000.005", "美元 汇率[1,000.005]不正确！"},
        {"1.2.3", "美元 汇率[1.2.3]不正确！"},   {"0x10", "美元 汇率[0x10]不正确！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        clsHdsy h(styled(Side::AR, 2));
        const QString xml = QStringLiteral("<condition><dRegDate>2025/06/30</dRegDate><Exch ccode=\"\" cexch_name=\"美元\" "
                                           "iexchrate=\"%1\" bcal=\"1\"/></condition>")
                                .arg(QLatin1String(c.rate));
        try {
            h.PrepareTmpData(xml);
            // Reached when nothing was thrown. ADD_FAILURE only records the failure, so the
            // remaining rates are still tried.
            ADD_FAILURE() << "not refused";
        } catch (const Error& e) {
            // The whole text is compared, so the currency in front of the message is checked along
            // with the reason.
            EXPECT_EQ(e.description(), QString::fromUtf8(c.why));
        }
    }
    // The largest rate kept still revalues.
    clsHdsy h(styled(Side::AR, 2));
    // The upper limit belongs to the range: 1000000 passes where 1000000.5 is refused.
    ASSERT_TRUE(h.PrepareTmpData("<condition><dRegDate>2025/06/30</dRegDate><Exch ccode=\"\" cexch_name=\"美元\" "
                                 "iexchrate=\"1000000\" bcal=\"1\"/></condition>"));
}

// The conditions narrow the run; their values are bound, so numbers and
// codes with an apostrophe, "<" or "&" are found as typed.
TEST_F(ExchangeTest, ConditionsFindValuesAsTyped)
{
    conn->insertRow("Customer", {{"cCusCode", "C'03"}, {"cCusName", "O'Hara & <Co>"}, {"cCusAbbName", "OH"}});
    // The apostrophe would end a text literal in SQL, and "<" and "&" have a meaning in XML, so
    // this number has to survive both the condition document and the query.
    ledgerRow(Side::AR, "R0", "A'1<&", "C'03", 0, kUsd, "10", "70");
    ledgerRow(Side::AR, "R0", "B1", "C'03", 0, kUsd, "20", "140");
    ledgerRow(Side::AR, "R1", "B2", "C001", 0, kUsd, "30", "210");
    // The receipt has its balance on the credit side, 40 dollars at 280, and its line key in
    // iCoClosesID.
    ledgerRow(Side::AR, "48", "S1", "C001", 5, kUsd, "0", "0", QString(), "40", "280");
    ledgerRow(Side::AR, "26", "F1", "C001", 9, kUsd, "50", "350");

    const struct {
        const char* what;
        // Each case changes a condition that already holds the dollar rate, so the rows it loses
        // are lost to that one change. A single type wins over the class: class 3 with type "26"
        // finds the invoice and no receipt.
        std::function<void(HdsyCondition&)> set;
        // The expected numbers are in text order. The registration date is an upper limit, so 9
        // March drops rows registered on the 10th, whereas the document date range includes both
        // of its ends. Department "0" finds "01" by its beginning.
        QStringList vids;
    } cases[] = {
        {"everything", [](HdsyCondition&) {}, {"A'1<&", "B1", "B2", "F1", "S1"}},
        {"a number with quote and markup", [](HdsyCondition& c) { c.numberFrom = c.numberTo = "A'1<&"; }, {"A'1<&"}},
        {"a partner with a quote", [](HdsyCondition& c) { c.partnerFrom = c.partnerTo = "C'03"; }, {"A'1<&", "B1"}},
        {"one type", [](HdsyCondition& c) { c.vouchType = "R1"; }, {"B2"}},
        {"invoices", [](HdsyCondition& c) { c.typeClass = 1; }, {"F1"}},
        {"other documents", [](HdsyCondition& c) { c.typeClass = 2; }, {"A'1<&", "B1", "B2"}},
        {"receipts", [](HdsyCondition& c) { c.typeClass = 3; }, {"S1"}},
        {"type over class", [](HdsyCondition& c) { c.typeClass = 3; c.vouchType = "26"; }, {"F1"}},
        {"registered before", [](HdsyCondition& c) { c.regDate = QDate(2025, 3, 9); }, {}},
        {"dated in range", [](HdsyCondition& c) { c.dateFrom = QDate(2025, 3, 10); c.dateTo = QDate(2025, 3, 10); },
         {"A'1<&", "B1", "B2", "F1", "S1"}},
        {"department prefix", [](HdsyCondition& c) { c.department = "0"; }, {"A'1<&", "B1", "B2", "F1", "S1"}},
        {"another department", [](HdsyCondition& c) { c.department = "02"; }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HdsyCondition condition = dollars(7.1);
        c.set(condition);
        clsHdsy h(styled(Side::AR, 2));
        ASSERT_TRUE(h.PrepareTmpData(hdsyConditionXml(condition)));
        QStringList vids = table(h, "vid");
        // The table comes back by partner and type, which is not the order of the numbers: for
        // C001 it is F1, S1, B2. Sorting lets one expected list serve whatever the partner.
        vids.sort();
        EXPECT_EQ(vids, c.vids);
    }

    clsHdsy h(styled(Side::AR, 2));
    // A document that cannot be parsed raises an Error; it must not pass for a condition without
    // rates, which would prepare an empty run and return true.
    EXPECT_THROW(h.PrepareTmpData("<condition><Exch"), Error);
    // The same holds for a registration date that is not a date.
    EXPECT_THROW(h.PrepareTmpData(R"(<condition><dRegDate>June</dRegDate><Exch cexch_name="美元"/></condition>)"), Error);
}

// The four groupings, their keys and their columns in the order the
// wizard's grids read; groups of zero total left out; the selection marks
// by the grouping's keys, the account and the direction, and only adds.
TEST_F(ExchangeTest, GroupingsAndSelection)
{
    // D1 and D2 differ in the account alone, D1 and D3 in the partner, and D3 and S1 in type,
    // number and direction, so each grouping joins or splits a different pair.
    ledgerRow(Side::AR, "R0", "D1", "C001", 0, kUsd, "100", "700", "112201");
    ledgerRow(Side::AR, "R0", "D2", "C001", 0, kUsd, "100", "700", "112202");
    ledgerRow(Side::AR, "R0", "D3", "C002", 0, kUsd, "100", "700", "112201");
    ledgerRow(Side::AR, "48", "S1", "C002", 4, kUsd, "0", "0", "112201", "100", "700");
    // Its gain and loss cancel out: the document's group is not shown.
    ledgerRow(Side::AR, "26", "F1", "C001", 7, kUsd, "100", "700", "112201");
    // The second line of F1 has a credit balance on a debit document: -700 becomes -710, a
    // difference of -10 against the +10 of the first line.
    ledgerRow(Side::AR, "26", "F1", "C001", 8, kUsd, "0", "0", "112201", "100", "700");

    HdsyCondition c;
    // One currency has two rates, chosen by account: D2 on 112202 is revalued to 720.00, the rows
    // on 112201 to 710.00.
    c.rates << HdsyRate{"112201", kUsd, 7.1, true} << HdsyRate{"112202", kUsd, 7.2, true};
    clsHdsy h(styled(Side::AR, 2));
    ASSERT_TRUE(h.PrepareTmpData(hdsyConditionXml(c)));
    const RecordSet doc = h.GetHdsyRst(HdsyGrouping::Document, true);
    // The number of columns and the place of the rate are checked because the grids read the
    // columns in order; moving one would shift the values shown.
    ASSERT_EQ(doc.fieldCount(), 16);
    EXPECT_EQ(doc.fieldNames().at(12).toLower(), "rate");
    EXPECT_EQ(lines(doc, {"VType", "VID", "cDwCode", "cCode", "cExch_Name", "iRAmount_f", "iRAmount", "rate", "iAjustAmount",
                          "bd_c", "iDiffAmount"}),
              (QStringList{"R0 D1 C001 112201 美元 100.00 700.00 7.1 710.00 1 10.00",
                           "R0 D2 C001 112202 美元 100.00 700.00 7.2 720.00 1 20.00",
                           "48 S1 C002 112201 美元 100.00 700.00 7.1 710.00 0 10.00",
                           "R0 D3 C002 112201 美元 100.00 700.00 7.1 710.00 1 10.00"}));
    // C001 splits by account into 10.00 and 20.00. C002 has one account but two directions, so S1
    // and D3 stay apart instead of adding up to 20.00.
    EXPECT_EQ(lines(h.GetHdsyRst(HdsyGrouping::PartnerCurrency, true), {"cDwCode", "cCode", "bd_c", "iDiffAmount"}),
              (QStringList{"C001 112201 1 10.00", "C001 112202 1 20.00", "C002 112201 0 10.00", "C002 112201 1 10.00"}));
    // The debit total is 10 + 20 + 10 from D1, D2 and D3, with F1 adding 10 - 10. The 0.00 that
    // hides F1 by document thus changes nothing here.
    EXPECT_EQ(lines(h.GetHdsyRst(HdsyGrouping::Currency, false), {"cExch_Name", "bd_c", "iDiffAmount"}),
              (QStringList{"美元 0 10.00", "美元 1 40.00"}));
    // By account: the account and the direction only.
    EXPECT_EQ(lines(h.GetHdsyRst(HdsyGrouping::Account, true), {"cCode", "bd_c", "iDiffAmount"}),
              (QStringList{"112201 0 10.00", "112201 1 20.00", "112202 1 20.00"}));

    // The flag is read from the work table itself, as the selection lives there until Save uses
    // it; an unmarked row has null, not 0.
    const auto marked = [&] { return table(h, "vid, SelectFlag"); };
    // The values of a selected row are type, number, partner, account, currency and direction. The
    // account is left empty here, and D1 is found although it is on 112201.
    h.UpdateSelection(hdsySelectionXml(HdsyGrouping::Document, {{"R0", "D1", "C001", QString(), kUsd, true}}));
    EXPECT_EQ(marked(), (QStringList{"F1 -", "F1 -", "D1 1", "D2 -", "S1 -", "D3 -"}));
    // A wrong direction marks nothing; partner and currency by account.
    h.UpdateSelection(hdsySelectionXml(HdsyGrouping::PartnerCurrency, {{"", "", "C002", "112201", kUsd, true}}));
    // The debit direction marks D3 and passes over S1, which has the same partner, account and
    // currency. D1 keeps its mark from the call before.
    EXPECT_EQ(marked(), (QStringList{"F1 -", "F1 -", "D1 1", "D2 -", "S1 -", "D3 1"}));
    // By account and credit, S1 is reached in turn; the two F1 lines are on the same account but
    // debit, so they stay unmarked.
    h.UpdateSelection(hdsySelectionXml(HdsyGrouping::Account, {{"", "", "", "112201", kUsd, false}}));
    EXPECT_EQ(marked(), (QStringList{"F1 -", "F1 -", "D1 1", "D2 -", "S1 1", "D3 1"}));
    // An empty selection clears nothing.
    h.UpdateSelection(hdsySelectionXml(HdsyGrouping::Currency, {}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM " + h.tableName() + " WHERE SelectFlag = 1"), 3);
    // A selection cut off in the middle is an error, not an empty selection.
    EXPECT_THROW(h.UpdateSelection("<selection type='0'><row"), Error);
}

// Style 1 clears residual local balances of documents whose foreign
// balance is settled; a residual that rounds to 0.00 is not shown.
TEST_F(ExchangeTest, ResidualLocalBalancesUnderStyleOne)
{
    const auto [no, lineIds] = invoice("26", {"100"});
    // Settled in full in dollars, 3.50 short in local money.
    {
        Transaction t(*conn);
        // The invoice stands at 100 dollars and 700.00. This row credits 100 dollars but only
        // 696.50, so the foreign balance is 0 and 3.50 of local money remains.
        conn->insertRow("Ap_Detail", {{"cFlag", "AR"}, {"cProcStyle", "9G"}, {"cCancelNo", "HZ1"}, {"cVouchType", "26"},
                                      {"cVouchID", no}, {"cCoVouchType", "26"}, {"cCoVouchID", no}, {"cDwCode", "C001"},
                                      {"iPeriod", 4}, {"dRegDate", "2025-04-02"}, {"dVouchDate", "2025-03-10"},
                                      {"cExch_Name", kUsd}, {"iCAmount", money("696.50")}, {"iCAmount_f", money("100")},
                                      {"iBVid", lineIds[0]}, {"cInvCode", "I001"}, {"cDigest", "坏账发生"}, {"iFlag", 0}});
        // The ledger row does not touch the invoice line. The same 696.50 and 100 are applied to
        // its open amount in the same transaction, so that both sides agree before the run.
        OpenChange settle;
        settle.type = "26";
        settle.lineKey = lineIds[0];
        settle.amount = money("696.50");
        settle.amountF = money("100");
        OpenWriteOptions o;
        o.checkLocal = false;
        ASSERT_TRUE(applyOpenChanges(session(Side::AR), {settle}, o).ok);
        t.commit();
    }
    ASSERT_EQ(broken(), "");
    // Taken before the Z1 row is added; that row is deleted again before the posting, so the
    // comparison at the end does not meet it.
    const QString before = state();
    // 0.004 of local money left on another document.
    conn->insertRow("Customer", {{"cCusCode", "C009"}, {"cCusName", "零头"}, {"cCusAbbName", "零头"}});
    ledgerRow(Side::AR, "R0", "Z1", "C009", 0, kUsd, "1", "7.004", QString(), "1", "7");

    clsHdsy h(styled(Side::AR, 1));
    ASSERT_TRUE(h.PrepareTmpData(hdsyConditionXml(dollars(7.3))));
    // The rate of 7.3 has no effect under style 1: Rate and iDiffAmount stay null, and the
    // residual itself is what is to be cleared.
    EXPECT_EQ(table(h, "vid, iRAmount_f, iRAmount, Rate, iDiffAmount"),
              (QStringList{QStringLiteral("%1 0.00 3.50 - -").arg(no), "Z1 0.00 0.00 - -"}));
    // Z1 is in the work table with 7.004 - 7 = 0.004, but the grouped result leaves it out, since
    // it rounds to 0.00.
    const RecordSet shown = h.GetHdsyRst(HdsyGrouping::Document, false);
    // The document grouping has 10 columns here against 16 under style 2.
    ASSERT_EQ(shown.fieldCount(), 10);
    EXPECT_EQ(lines(shown, {"VType", "VID", "cExch_Name", "bd_c", "iRAmount"}), QStringList{"26 " + no + " 美元 1 3.50"});
    conn->exec("DELETE FROM Ap_Detail WHERE cDwCode = 'C009'");

    // Deleting the ledger row does not empty the work table, which was filled earlier and still
    // holds Z1. A single number after Save shows that Z1 drew none.
    selectAll(h);
    const HdsySaveResult r = h.Save(calc);
    ASSERT_TRUE(r.posted) << r.refusal;
    ASSERT_EQ(r.numbers.size(), 1);
    // The balance of 3.50 is a debit, so it is cleared by -3.50 on the debit side rather than by a
    // credit.
    EXPECT_EQ(posted(r.numbers[0]), QStringList{"26 -3.50/0.00"});
    // The settled amount of the line rises from 696.50 to 700.00, the full local amount of the
    // invoice.
    EXPECT_EQ(Money::fromVariant(conn->scalar("SELECT iMoneySum FROM SaleBillVouchs WHERE AutoID = ?", {lineIds[0]})),
              money("700"));
    EXPECT_EQ(broken(), "");
    undo(Side::AR, r.numbers);
    EXPECT_EQ(state(), before);
}

// Style 2 on receivables: one number per document, the lines of one
// invoice sharing it, a line rounding to 0.00 drawing nothing; the
// documents' open amounts follow; undone exactly; the next run finds the
// revalued balances.
TEST_F(ExchangeTest, PostingDrawsOneNumberPerDocument)
{
    const auto [inv, lineIds] = invoice("26", {"10", "20"});
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "100", true, day(3, 10), kUsd, 7);
    const QString r2 = otherDoc(Side::AR, "R0", "C001", "50", true, day(3, 11), kUsd, 7);
    // 7.004 x 1 = 7.00: nothing to post.
    otherDoc(Side::AR, "R0", "C002", "1", true, day(3, 11), kUsd, 7);
    ASSERT_EQ(broken(), "");
    const QString before = state();
    const int rowsBefore = count("SELECT COUNT(*) FROM Ap_Detail");

    clsHdsy h(styled(Side::AR, 2));
    // The small rate step makes rounding visible: 10 x 7.004 = 70.04 gives 0.04, 20 dollars give
    // 0.08, 100 give 0.40 and 50 give 0.20.
    ASSERT_TRUE(h.PrepareTmpData(hdsyConditionXml(dollars(7.004))));
    // Save gives the table up and empties tableName(), so the name has to be kept beforehand to
    // ask for the table later.
    const QString work = h.tableName();
    selectAll(h);
    const HdsySaveResult r = h.Save(calc);
    ASSERT_TRUE(r.posted) << r.refusal;
    EXPECT_TRUE(r.refusal.isEmpty());
    // Three documents differ by at least a cent: the invoice with its two lines and the two R0
    // documents of C001.
    ASSERT_EQ(r.numbers.size(), 3);
    EXPECT_EQ(posted(r.numbers[0]), (QStringList{"26 0.04/0.00", "26 0.08/0.00"}));
    EXPECT_EQ(posted(r.numbers[1]), QStringList{"R0 0.40/0.00"});
    EXPECT_EQ(posted(r.numbers[2]), QStringList{"R0 0.20/0.00"});
    // Two rows for the invoice and one for each R0 document. The C002 row was selected as well and
    // must not appear.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail"), rowsBefore + 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9M' AND cDwCode = 'C002'"), 0);
    ASSERT_EQ(r.requests->count(), 3);
    // The requests count from 1 and the numbers from 0. Both run in the same order, one voucher
    // request for each posted document.
    for (long i = 1; i <= 3; ++i) {
        const clsZD& zd = *r.requests->item(i);
        EXPECT_EQ(zd.cCancelNo, r.numbers[int(i - 1)]);
        EXPECT_EQ(zd.cPH, "1");
        EXPECT_EQ(zd.cProcSign, "SY");
        EXPECT_EQ(zd.cProcStyle, "9M");
        EXPECT_EQ(zd.cDwCode, "C001");
        EXPECT_TRUE(zd.cVouchID.isEmpty());
    }
    // Settled amounts of the lines lowered, open amounts of the documents raised.
    EXPECT_EQ(Money::fromVariant(conn->scalar("SELECT iMoneySum FROM SaleBillVouchs WHERE AutoID = ?", {lineIds[1]})),
              money("-0.08"));
    // The open amount rises by the posted difference, 700.00 + 0.40.
    EXPECT_EQ(Money::fromVariant(conn->scalar("SELECT iRAmount FROM Ap_Vouch WHERE cVouchID = ? AND cVouchType = 'R0'", {r1})),
              money("700.40"));
    // The foreign open amount stays at 50, as a revaluation moves local money only.
    EXPECT_EQ(Money::fromVariant(conn->scalar("SELECT iRAmount_f FROM Ap_Vouch WHERE cVouchID = ? AND cVouchType = 'R0'", {r2})),
              money("50"));
    EXPECT_EQ(broken(), "");
    EXPECT_TRUE(h.tableName().isEmpty());
    EXPECT_TRUE(tableGone(work));

    clsHdsy next(styled(Side::AR, 2));
    ASSERT_TRUE(next.PrepareTmpData(hdsyConditionXml(dollars(7.004))));
    // At the same rate the balances already agree with their revaluation, so a second run shows
    // nothing and the difference cannot be posted twice.
    EXPECT_EQ(next.GetHdsyRst(HdsyGrouping::Document, false).recordCount(), 0);
    ASSERT_TRUE(next.PrepareTmpData(hdsyConditionXml(dollars(7.1))));
    // The balances are now 70.04 + 140.08 + 700.40 + 350.20 + 7.00 = 1267.72. The 181 dollars at
    // 7.1 are 1285.10, which leaves 17.38; from the old balances it would have been 18.10.
    EXPECT_EQ(lines(next.GetHdsyRst(HdsyGrouping::Currency, false), {"iRAmount", "iDiffAmount"}),
              QStringList{"1267.72 17.38"});

    undo(Side::AR, r.numbers);
    EXPECT_EQ(state(), before);
}

// Receipts and payments on both sides, purchase and outsourcing lines: the
// side of the row, the sign of the amount and the open amount moved, each
// undone exactly.
TEST_F(ExchangeTest, BillsAndPayableLinesPostOnTheirSide)
{
    const struct {
        const char* what;
        Side side;
        // A function, not a ready value, so that each document is made in its own turn and the
        // state() taken afterwards belongs to that case alone.
        std::function<std::pair<QString, qint64>()> make;  // number, line
        double rate;
        QString row;        // type debit/credit
        QString openSql;    // the open or settled amount of the line
        const char* open;
    } cases[] = {
        {"receivables, a payment whose debit balance grew", Side::AR,
         [&] {
             // 100 x 7.12 = 712.00 against 700.00: the debit balance grows, so +12.00 goes to the
             // debit side and the open amount becomes 712.00.
             const GeneratedBill b = closeBill(Side::AR, "49", "C001", {{0, "100"}}, day(3, 10), kUsd, 7);
             return std::pair{b.cVouchID, b.firstLineId};
         },
         7.12, "49 12.00/0.00", "SELECT iRAmt FROM Ap_CloseBills WHERE ID = ?", "712.00"},
        {"payables, a receipt whose credit balance shrank", Side::AP,
         [&] {
             // 100 x 6.95 = 695.00: the credit balance shrinks by 5.00. The row stays on the
             // credit side with a minus sign instead of changing sides.
             const GeneratedBill b = closeBill(Side::AP, "48", "V001", {{0, "100"}}, day(3, 10), kUsd, 7);
             return std::pair{b.cVouchID, b.firstLineId};
         },
         6.95, "48 0.00/-5.00", "SELECT iRAmt FROM Ap_CloseBills WHERE ID = ?", "695.00"},
        {"payables, a purchase line", Side::AP,
         [&] {
             // 10 x 7.5 = 75.00 against 70.00 raises the debt by 5.00 on the credit side. iTotal
             // holds what is settled, so a larger open amount shows as -5.00.
             const auto [no, ids] = invoice("01", {"10"});
             return std::pair{no, ids[0]};
         },
         7.5, "01 0.00/5.00", "SELECT iTotal FROM PurBillVouchs WHERE ID = ?", "-5.00"},
        {"payables, an outsourcing line", Side::AP,
         [&] {
             // The same figures as for the purchase line, but the posting has to find the line in
             // OM_PurBillVouchs.
             const auto [no, ids] = invoice("11", {"10"});
             return std::pair{no, ids[0]};
         },
         7.5, "11 0.00/5.00", "SELECT iTotal FROM OM_PurBillVouchs WHERE ID = ?", "-5.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [number, line] = c.make();
        ASSERT_EQ(broken(), "");
        const QString before = state();
        clsHdsy h(styled(c.side, 2));
        ASSERT_TRUE(h.PrepareTmpData(hdsyConditionXml(dollars(c.rate))));
        selectAll(h);
        const HdsySaveResult r = h.Save(calc);
        ASSERT_TRUE(r.posted) << r.refusal.toStdString();
        // One number only, which holds because the ledger rows of earlier cases have been moved to
        // another currency name and are no longer part of a dollar run.
        ASSERT_EQ(r.numbers.size(), 1);
        EXPECT_EQ(posted(r.numbers[0]), QStringList{c.row});
        EXPECT_EQ(Money::fromVariant(conn->scalar(c.openSql, {line})).toString(2), c.open);
        EXPECT_EQ(broken(), "");
        undo(c.side, r.numbers);
        EXPECT_EQ(state(), before);
        // Out of the next case's way.
        conn->exec("UPDATE Ap_Detail SET cExch_Name = 'X' WHERE cCoVouchID = ?", {number});
    }
}

// Contract settlements alone: no open-amount statement, every line's
// movement reported to the contract-balance component at once.
TEST_F(ExchangeTest, ContractSettlementsGoToTheContractComponent)
{
    const QString h1 = contractSettlement({"100", "50"});
    ASSERT_EQ(broken(), "");
    const QString before = state();
    HdsyCondition c;
    // The settlements are in local currency, so the run is over that currency. A rate of 0.9 turns
    // 100 into 90 and 50 into 45, differences of -10.00 and -5.00.
    c.rates << HdsyRate{QString(), kLocal, 0.9, true};
    clsHdsy h(styled(Side::AR, 2));
    ASSERT_TRUE(h.PrepareTmpData(hdsyConditionXml(c)));
    // Both lines belong to one document and one contract, hence a single group with -15.00.
    EXPECT_EQ(lines(h.GetHdsyRst(HdsyGrouping::Document, false), {"VType", "VID", "cContractID", "cContractName", "iDiffAmount"}),
              QStringList{"60 " + h1 + " HT-1 整机合同 -15.00"});
    selectAll(h, {kLocal});
    const HdsySaveResult r = h.Save(calc);
    ASSERT_TRUE(r.posted) << r.refusal;
    ASSERT_EQ(r.numbers.size(), 1);
    QStringList rows = posted(r.numbers[0]);
    // The order of the two lines is left open. Sorted as text, "60 -10.00" comes before "60
    // -5.00".
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"60 -10.00/0.00", "60 -5.00/0.00"}));
    // Both rows must carry the key that ties them to their movement at the contract component.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ? AND BalancesGUID IS NOT NULL", {r.numbers[0]}), 2);
    QStringList moves;
    const RecordSet rs = conn->query("SELECT decrmb, decmoney, cbillclass FROM arap_ContractMove WHERE ccancelno = ? AND "
                                     "cprocstyle = '9M' ORDER BY decrmb",
                                     {r.numbers[0]});
    for (int i = 0; i < rs.recordCount(); ++i)
        moves << rs.at(i, "decrmb").toMoney().toString(2) + u' ' + rs.at(i, "decmoney").toMoney().toString(2) + u' '
                     + rs.at(i, "cbillclass").toString();
    // The movements have the opposite sign of the posted rows: a debit of -10.00 is reported as
    // 10.00. The foreign part is zero, as in the ledger.
    EXPECT_EQ(moves, (QStringList{"5.00 0.00 60", "10.00 0.00 60"}));
    EXPECT_EQ(broken(), "");
    undo(Side::AR, r.numbers);
    EXPECT_EQ(state(), before);
}

// Only the partners and departments the operator may see are revalued.
TEST_F(ExchangeTest, RightsLimitTheRun)
{
    logIn();
    // C001 gets the right id 1 and the other customers 2; the right granted below is for id 1
    // alone.
    conn->exec("UPDATE Customer SET iid = CASE WHEN cCusCode = 'C001' THEN 1 ELSE 2 END");
    ledgerRow(Side::AR, "R0", "D1", "C001", 0, kUsd, "100", "700");
    ledgerRow(Side::AR, "R0", "D2", "C002", 0, kUsd, "100", "700");
    auto pub = std::make_shared<PubSvc>();
    std::shared_ptr<SysInfo> info;
    ASSERT_TRUE(pub->Init(*login, conn, info)) << pub->LastError().toStdString();
    Session s = styled(Side::AR, 2);
    s.pub = pub;
    // The switch turns the check on for customers, and the row inserted next grants the one id.
    // Both are set before the engine prepares its run.
    login->SetDataRightSwitches(QStringLiteral("customer=True"));
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Customer', '1', 0)");
    clsHdsy h(s);
    ASSERT_TRUE(h.PrepareTmpData(hdsyConditionXml(dollars(7.1))));
    // D2 has the same amounts as D1 and is missing from the work table itself, so no grouping or
    // selection can bring it back.
    EXPECT_EQ(table(h, "cDwCode, vid"), QStringList{"C001 D1"});
}

// Each run has a table of its own on the connection; a run left behind
// (a new run, the engine released) takes its table with it; nothing
// selected posts nothing and says nothing.
TEST_F(ExchangeTest, EachRunHasItsOwnTable)
{
    ledgerRow(Side::AR, "R0", "D1", "C001", 0, kUsd, "100", "700");
    QString kept;
    {
        clsHdsy h(styled(Side::AR, 2));
        // Both engines work on the same connection at the same time, so a fixed table name would
        // make them overwrite each other.
        clsHdsy other(styled(Side::AR, 2));
        ASSERT_TRUE(h.PrepareTmpData(hdsyConditionXml(dollars(7.1))));
        // Kept because the next PrepareTmpData of this engine replaces the name and drops the
        // table behind it.
        const QString first = h.tableName();
        ASSERT_TRUE(other.PrepareTmpData(hdsyConditionXml(dollars(7.2))));
        ASSERT_TRUE(h.PrepareTmpData(hdsyConditionXml(dollars(7.3))));
        EXPECT_NE(h.tableName(), first);
        EXPECT_NE(h.tableName(), other.tableName());
        EXPECT_TRUE(tableGone(first));
        // 100 x 7.2 - 700 = 20.00: the second run of the first engine has not touched this table,
        // whose own result at 7.3 is 30.00.
        EXPECT_EQ(table(other, "iDiffAmount"), QStringList{"20.00"});
        EXPECT_EQ(table(h, "iDiffAmount"), QStringList{"30.00"});

        const QString before = state();
        const HdsySaveResult none = h.Save(calc);
        // An unposted result with an empty refusal means there was nothing to do; a refused or
        // failed posting carries a text. The requests are an empty list, not a null pointer.
        EXPECT_FALSE(none.posted);
        EXPECT_TRUE(none.refusal.isEmpty());
        EXPECT_EQ(none.requests->count(), 0);
        EXPECT_EQ(state(), before);
        // A Save that posted nothing keeps the table, so the operator's run can go on. It goes
        // with the engine at the end of this block.
        kept = h.tableName();
        EXPECT_FALSE(tableGone(kept));
    }
    EXPECT_TRUE(tableGone(kept));
}

// A failure after any write of the posting leaves the database as it was
// and the system lock free; a lock held elsewhere is answered with its
// refusal and nothing written.
TEST_F(ExchangeTest, FailuresLeaveTheDatabaseAsItWas)
{
    logIn();
    // Four documents of different kinds take part, so that one posting writes invoice, document,
    // receipt and contract data, and a failure can fall between them.
    const auto [inv, lineIds] = invoice("26", {"10"});
    otherDoc(Side::AR, "R0", "C001", "100", true, day(3, 10), kUsd, 7);
    const GeneratedBill bill = closeBill(Side::AR, "48", "C001", {{0, "50"}}, day(3, 12), kUsd, 7);
    contractSettlement({"100"});
    const QString before = state();

    HdsyCondition c = dollars(7.1);
    c.rates << HdsyRate{QString(), kLocal, 0.9, true};
    // The counters are shared pointers because the session, and with it the hook, is copied into
    // the engine; the test must still reach the values the copy uses.
    auto writes = std::make_shared<int>(0);
    // With 0 the hook lets each write pass, since the count is already 1 at the first comparison.
    auto failAt = std::make_shared<int>(0);
    Session s = styled(Side::AR, 2);
    // The hook throws before the write with the number failAt, so the writes counted before it
    // have gone through and must be taken back.
    s.beforeWrite = [writes, failAt](const QString&) {
        if (++*writes == *failAt) throw Error(50999, QStringLiteral("test"), QStringLiteral("磁盘已满"));
    };
    clsHdsy h(s);
    ASSERT_TRUE(h.PrepareTmpData(hdsyConditionXml(c)));
    selectAll(h, {kUsd, kLocal});

    {
        // The lock is taken under another login and given back at the end of the block, before the
        // failure loop starts.
        Session holder = session();
        holder.login = other;
        SystemLock held(holder);
        ASSERT_TRUE(held.held());
        const HdsySaveResult r = h.Save(calc);
        EXPECT_FALSE(r.posted);
        EXPECT_FALSE(r.refusal.isEmpty());
        // A lock held elsewhere is answered with its own text, not with the one for a posting that
        // broke off.
        EXPECT_FALSE(r.refusal.startsWith(QStringLiteral("记账失败")));
        EXPECT_EQ(state(), before);
    }
    HdsySaveResult r;
    // The failure moves one write further each time, until the posting finishes before the count
    // reaches it. The same engine is used throughout, so a failed Save must also keep the work
    // table and the selection for the next attempt.
    for (*failAt = 1;; ++*failAt) {
        SCOPED_TRACE(*failAt);
        *writes = 0;
        r = h.Save(calc);
        if (r.posted) break;
        EXPECT_EQ(r.refusal, QStringLiteral("记账失败，原因是[磁盘已满]"));
        EXPECT_EQ(r.requests->count(), 0);
        EXPECT_EQ(state(), before);
        // No claim may stay behind, or the next attempt would be refused by the lock of the failed
        // one.
        EXPECT_EQ(systemLockClaims(), 0);
        // Ends the test if the posting never succeeds, as the loop has no other limit.
        ASSERT_LT(*failAt, 50);
    }
    // At least three writes have failed in turn; a hook that is not called would let the first
    // attempt post and prove nothing.
    EXPECT_GT(*failAt, 3);
    EXPECT_EQ(systemLockClaims(), 0);
    // One number for each document: the invoice, the R0 document, the receipt and the contract
    // settlement.
    EXPECT_EQ(r.numbers.size(), 4);
    EXPECT_EQ(broken(), "");
    s.beforeWrite = nullptr;
    undo(Side::AR, r.numbers);
    EXPECT_EQ(state(), before);
    (void)inv;
    (void)bill;
}

}  // namespace
