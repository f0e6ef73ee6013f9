// Entries of bad debts over the rows the occurrence and recovery postings
// write: the provision from the parameters, the occurrence's booked
// accounts and its closing debit, the recovery's receipt, lines and
// reinstatements, the side table, the refusal of a receipt gone, and the
// balance of every request; the lookups the processing builders share.
#include "EntryKit.h"
#include "VoucherKit.h"

#include "platform/docsvc/close/CloseBillBO.h"
#include "posting/BadDebtPosting.h"
#include "support/EntryBalance.h"
#include "vouchers/BadDebtEntries.h"
#include "vouchers/EntryBuilding.h"

#include <QDomDocument>

using namespace arap;
using namespace arap::test;

namespace {

// A list as lines, for readable failures.
std::string asText(const QStringList& l) { return l.join(u'\n').toStdString(); }

class BadDebtEntriesTest : public VoucherFixture {
protected:
    BadDebtEntriesTest()
    {
        for (const auto& [code, name, side, cls] : std::initializer_list<std::tuple<const char*, const char*, const char*, const char*>>{
                 {"1231", "坏账准备", "", ""}, {"6701", "资产减值损失", "", ""}, {"6602", "管理费用", "", ""},
                 {"112202", "应收账款-项目", "AR", "00"}, {"112203", "应收账款-其他", "AR", ""}, {"2203", "预收账款", "AR", ""},
                 {"112102", "商业承兑汇票", "", ""}})
            conn->insertRow("code", {{"ccode", code}, {"ccode_name", name}, {"bend", 1},
                                     {"cother", *side ? SqlValue(QString::fromUtf8(side)) : SqlValue(kNull)},
                                     {"cass_item", *cls ? SqlValue(QString::fromUtf8(cls)) : SqlValue(kNull)}});
        for (const auto& [row, ar, ap] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"31", "1122", "2202"}, {"41", "2203", "1151"}, {"05", "6602", "6603"}, {"50", "6603", "6603"},
                 {"06", "1121", "2201"}, {"07", "112102", "2201"}})
            basicAccount(row, ar, ap);
        conn->insertRow("Ap_SStyleCode", {{"cSettleStyle", "2"}, {"cExch_Name", "人民币"}, {"cCode", "1002"}, {"cFlag", "AR"}});
        conn->insertRow("Ar_BadPara", {{"iJtStyle", 1}, {"cHzCode", "1231"}, {"cDyCode", "6701"}, {"cCancelNo", "HZ0001"},
                                       {"cProcStyle", "9F"}, {"dJtDate", "2025-06-30"}, {"iJtAmount", money("800")}});
    }

    Session of(Side side = Side::AR, int badAccStyle = 1) const
    {
        Session x = session(side);
        x.sysInfo = info;
        x.BadAccStyle = badAccStyle;
        return x;
    }

    // The request's entries through the dispatch; every request balances.
    clsFLList build(const clsZD& request, const Session& s)
    {
        EntryLookups k(s);
        clsFLList out;
        EXPECT_TRUE(BuildFL(k, request, out));
        EXPECT_EQ(entryImbalance(entriesAsWritten(out)), QString());
        return out;
    }
    clsFLList build(const clsZD& request) { return build(request, of()); }

    std::shared_ptr<clsDJ> pick(const QString& type, const QString& number, const char* amount)
    {
        auto p = std::make_shared<clsDJ>(session(Side::AR));
        p->cVouchType = type;
        p->cVouchID = number;
        p->cDwCode = QStringLiteral("C001");
        p->iAmount = p->iAmount_f = money(amount);
        return p;
    }

    // The occurrence of the picks on June 20; its number.
    QString occur(const std::vector<std::shared_ptr<clsDJ>>& picks)
    {
        clsHzfs r;
        r.CDJs = std::make_shared<clsDJList>();
        for (const auto& p : picks) r.CDJs->Add(p);
        r.cCustCode = QStringLiteral("C001");
        r.cDeptCode = QStringLiteral("01");
        r.cExch_Name = QStringLiteral("人民币");
        r.iExchRate = 1;
        r.dDate = day(6, 20);
        QString err;
        const QString no = JZ_HZFS(session(Side::AR), r, err);
        if (no.isEmpty()) throw std::runtime_error(("occurrence: " + err).toStdString());
        return no;
    }

    // An unaudited receipt of C001 by cheque with one line per (kind,
    // partner, amount), recovered on June 20; the recovery's number.
    QString recover(const std::vector<std::tuple<int, const char*, const char*>>& lines, GeneratedBill* made = nullptr)
    {
        QDomDocument body;
        Money total;
        for (const auto& [kind, partner, amount] : lines) {
            AddGeneratedLine(body, {{"iType", QString::number(kind)}, {"cCusVen", partner}, {"iAmt", amount}, {"iAmt_f", amount},
                                    {"cDepCode", "01"}, {"cXmClass", "00"}, {"cXm", "X1"}});
            total += money(amount);
        }
        GeneratedBill bill;
        QString err;
        {
            Transaction t(*conn);
            if (!CreateBillByBO(session(Side::AR), kGeneratedCloseBill,
                                GeneratedHead({{"cVouchType", "48"}, {"dVouchDate", "2025-06-15"}, {"cDwCode", "C001"},
                                               {"cexch_name", "人民币"}, {"iExchRate", "1"}, {"iAmount", total.toString(2)},
                                               {"iAmount_f", total.toString(2)}, {"cSSCode", "2"}, {"cDefine1", "追回"}}),
                                body, bill, err, QStringLiteral("AR")))
                throw std::runtime_error(("receipt: " + err).toStdString());
            t.commit();
        }
        clsHzsh r;
        r.CJsd = std::make_shared<clsDJ>(session(Side::AR));
        r.CJsd->cVouchType = QStringLiteral("48");
        r.CJsd->cVouchID = bill.cVouchID;
        r.Zorvts = conn->scalar("SELECT Zorvts FROM Ap_CloseBill WHERE iID = ?", {bill.iID}).toString();
        r.cCustCode = QStringLiteral("C001");
        r.cExch_Name = QStringLiteral("人民币");
        r.iExchRate = 1;
        r.dDate = day(6, 20);
        const QString no = JZ_HZSH(session(Side::AR), r, err);
        if (no.isEmpty()) throw std::runtime_error(("recovery: " + err).toStdString());
        if (made) *made = bill;
        return no;
    }
};

// The lookups of the processing builders on the settings and documents.
TEST_F(BadDebtEntriesTest, LookupsOfTheProcessingBuilders)
{
    // GetCtrlKm: only accounts the named system controls, all of them in
    // the simple model.
    struct Ctrl {
        const char* account;
        const char* system;  // "" this side's
        bool simple;
        const char* expected;
    };
    const Ctrl ctrl[] = {
        {"", "", false, ""},           {"1122", "", false, "1122"}, {"2202", "", false, ""},
        {"2202", "AP", false, "2202"}, {"1002", "", false, ""},     {"1002", "", true, "1002"},
        {"", "", true, ""},            {"9999", "", false, ""},
    };
    for (const Ctrl& c : ctrl) {
        SCOPED_TRACE(std::string(c.account) + "/" + c.system);
        Session s = of();
        s.SysAppStyle = c.simple;
        EntryLookups k(s);
        EXPECT_EQ(k.GetCtrlKm(QString::fromUtf8(c.account), QString::fromUtf8(c.system)), QString::fromUtf8(c.expected));
    }

    // GetBadKm: the provision account, empty when Null or without a row.
    {
        EntryLookups k(of());
        EXPECT_EQ(k.GetBadKm(), QStringLiteral("1231"));
        conn->exec("UPDATE Ar_BadPara SET cHzCode = NULL");
        EXPECT_EQ(k.GetBadKm(), QString());
        conn->exec("DELETE FROM Ar_BadPara");
        EXPECT_EQ(k.GetBadKm(), QString());
    }

    // GetVouchKm: the other document's account, empty when Null or gone.
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "500", true);
    const QString r2 = otherDoc(Side::AR, "R0", "C001", "300", true);
    conn->exec("UPDATE Ap_Vouch SET cCode = '112203' WHERE cVouchID = ? AND cFlag = 'AR'", {r1});
    conn->exec("UPDATE Ap_Vouch SET cCode = NULL WHERE cVouchID = ? AND cFlag = 'AR'", {r2});
    EntryLookups k(of());
    EXPECT_EQ(k.GetVouchKm("R0", r1), QStringLiteral("112203"));
    EXPECT_EQ(k.GetVouchKm("R0", r2), QString());
    EXPECT_EQ(k.GetVouchKm("R0", "NONE"), QString());

    // GetProcVouchId: the document of the processing's first row.
    const QString no = occur({pick("R0", r2, "100"), pick("R0", r1, "200")});
    EXPECT_EQ(k.GetProcVouchId("9G", no), r2);
    EXPECT_EQ(k.GetProcVouchId("9H", no), QString());
    EXPECT_EQ(k.GetProcVouchId("9G", "HZ9999"), QString());

    // The partner accounts of a named side.
    EXPECT_EQ(k.PartnerAccountOn(Side::AP, "V001", QString()), QStringLiteral("2202"));
    EXPECT_EQ(k.AdvanceAccountOn(Side::AP, "V001", QStringLiteral("人民币")), QStringLiteral("1151"));
    EXPECT_EQ(k.PartnerAccountOn(Side::AR, "C001", QString()), QStringLiteral("1122"));
}

// The provision: a credit on the reserve and a debit on its contra
// account of the last provision's amount, negative as stored; no
// parameters: the message and no entry.
TEST_F(BadDebtEntriesTest, ProvisionFromTheParameters)
{
    struct Case {
        const char* label;
        const char* amount;  // nullptr: no parameter row
        QStringList entries;
    };
    const Case cases[] = {
        {"a provision", "800", {"1 1231 C800.00/0.00 q0 r0 ! AR AP # L0", "2 6701 D800.00/0.00 q0 r0 ! AR AP # L0"}},
        {"a provision given back", "-150.5",
         {"1 1231 C-150.50/0.00 q0 r0 ! AR AP # L0", "2 6701 D-150.50/0.00 q0 r0 ! AR AP # L0"}},
        {"no parameters", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.amount)
            conn->exec("UPDATE Ar_BadPara SET iJtAmount = ?", {money(c.amount)});
        else
            conn->exec("DELETE FROM Ar_BadPara");
        sink->clear();
        const clsFLList entries = build(processingRequest("9F", "HZ0001"));
        EXPECT_EQ(asText(entryBriefs(entries, true)), asText(c.entries));
        if (!c.amount) {
            ASSERT_EQ(sink->shown().size(), 1u);
            EXPECT_EQ(sink->shown()[0].prompt, QStringLiteral("未执行坏账计提！"));
            EXPECT_EQ(sink->shown()[0].flags, mb::Information);
            continue;
        }
        EXPECT_TRUE(sink->shown().empty());
        for (long i = 1; i <= entries.count(); ++i) {
            const clsFL& e = *entries.item(i);
            EXPECT_EQ(e.cDigest, QStringLiteral("计提坏账准备"));
            EXPECT_EQ(e.doutdate, day(6, 30)) << "the login date";
            EXPECT_TRUE(e.coutbillsign.isEmpty() && e.coutid.isEmpty());
            EXPECT_FALSE(e.bvalueedit) << "the amount is locked";
            EXPECT_TRUE(e.bcodeedit && e.bPCSedit);
            EXPECT_EQ(e.idoc, 0);
            EXPECT_EQ(e.cTableName + u'|' + e.cFieldName + u'|' + e.iBillno_id, QStringLiteral("AR_BadPara||1"));
            EXPECT_EQ(e.cCancelNo, QStringLiteral("HZ0001"));
            EXPECT_TRUE(e.ccus_id.isEmpty() && e.cdept_id.isEmpty() && !e.cDefine[0].has_value());
        }
    }
}

// An occurrence: one credit per ledger row on the account its document
// was booked to, then one debit of their sums on the provision account.
TEST_F(BadDebtEntriesTest, OccurrenceCreditsTheBookedAccountsThenDebitsTheProvision)
{
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "500", true);
    const QString r2 = otherDoc(Side::AR, "R0", "C001", "300", true);
    const auto [inv, lines] = salesInvoice({300, 200});
    const QString h = contractSettlement({"60"});
    const QString guid = conn->scalar("SELECT MIN(BalancesGUID) FROM AR_V_Balance WHERE cVouchID = ?", {h}).toString();
    conn->exec("UPDATE Ap_Vouch SET cCode = '112203', cItem_Class = '00', cItemCode = 'R1' WHERE cVouchID = ? AND cFlag = 'AR'", {r1});
    conn->exec("UPDATE Ap_Vouch SET cCode = NULL, cItem_Class = '00', cItemCode = 'R2' WHERE cVouchID = ? AND cFlag = 'AR'", {r2});
    // The first line booked to an account of item class "00", the second
    // to none yet.
    conn->exec("UPDATE SaleBillVouchs SET cIncomeSub = '112202', cItem_Class = '00', cItemCode = 'X1' WHERE AutoID = ?", {lines[0]});
    conn->exec("UPDATE SaleBillVouchs SET cIncomeSub = '', cItem_Class = '01', cItemCode = 'X2' WHERE AutoID = ?", {lines[1]});
    auto contract = pick("60", h, "25");
    contract->GUID = guid;
    const QString no = occur({pick("R0", r1, "200"), pick("26", inv, "500"), pick("R0", r2, "100"), contract});
    const clsZD request = processingRequest("9G", no);

    clsFLList entries = build(request);
    // The quantities credited: the invoice lines' and the share of the
    // contract line's.
    const QString contractQuantity =
        QStringLiteral("%1").arg(conn->scalar("SELECT iCAmount_s FROM Ap_Detail WHERE cProcStyle = '9G' AND cVouchType = '60'").toDouble());
    EXPECT_EQ(asText(entryBriefs(entries, true)),
              asText({"1 112203 C200.00/200.00 q0 r0 AR L0", "2 112202 C300.00/300.00 q1 r0 AR L0",
                     "3 1122 C200.00/200.00 q1 r0 AR L0", "4 - C100.00/100.00 q0 r0 AR L0",
                     "5 1122 C25.00/25.00 q" + contractQuantity + " r0 AR L0", "6 1231 D825.00/825.00 q0 r0 ! AR # v L0"}));
    ASSERT_EQ(entries.count(), 6);
    const RecordSet rows = conn->query("SELECT Auto_ID, cVouchType, cVouchID, dVouchDate, cDigest, iBVid, BalancesGUID "
                                       "FROM Ap_Detail WHERE cProcStyle = '9G' AND cCancelNo = ? ORDER BY Auto_ID",
                                       {no});
    ASSERT_EQ(rows.recordCount(), 5);
    // Items: the document's as stored, the line's mapped into the
    // account's class, none for a document without account.
    const QString items[] = {"00/R1", "00/X1", "01/X2", "/", "/"};
    const QString links[] = {"AP_Detail|Auto_ID|" + rows.at(0, "Auto_ID").toString(),
                             "SaleBillVouchs|AutoID|" + QString::number(lines[0]),
                             "SaleBillVouchs|AutoID|" + QString::number(lines[1]),
                             "AP_Detail|Auto_ID|" + rows.at(3, "Auto_ID").toString(),
                             "AR_V_Balance|balancesguid|{" + guid + "}"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const clsFL& e = *entries.item(i + 1);
        EXPECT_EQ(e.cItem_Class + u'/' + e.citem_id, items[i]);
        EXPECT_EQ(e.cTableName + u'|' + e.cFieldName + u'|' + e.iBillno_id, links[i]);
        EXPECT_EQ(e.coutbillsign, rows.at(i, "cVouchType").toString());
        EXPECT_EQ(e.coutid, rows.at(i, "cVouchID").toString());
        EXPECT_EQ(e.cDigest, rows.at(i, "cDigest").toString());
        EXPECT_EQ(e.doutdate, rows.at(i, "dVouchDate").toDate());
        EXPECT_EQ(e.ccus_id, QStringLiteral("C001"));
        EXPECT_EQ(e.idoc, 0);
    }
    // The closing debit: the first row's date, department and partner, the
    // processing's code and first document.
    const clsFL& d = *entries.item(6);
    EXPECT_EQ(d.coutbillsign, QStringLiteral("9G"));
    EXPECT_EQ(d.coutid, r1);
    EXPECT_EQ(d.cDigest, QStringLiteral("坏账发生"));
    EXPECT_EQ(d.doutdate, rows.at(0, "dVouchDate").toDate());
    EXPECT_EQ(d.ccus_id, QStringLiteral("C001"));
    EXPECT_EQ(d.cdept_id, entries.item(1)->cdept_id);
    EXPECT_EQ(d.cItem_Class + d.citem_id, QString());
    EXPECT_EQ(d.iBillno_id, rows.at(0, "Auto_ID").toString());

    // What the documents and parameters may lack.
    struct Change {
        const char* label;
        const char* sql;
        int entry;
        QString brief;
        QString item;
    };
    const Change changes[] = {
        {"the line no longer there", "DELETE FROM SaleBillVouchs WHERE AutoID = %1", 2, "2 1122 C300.00/300.00 q1 r0 AR L0", "/"},
        {"the provision account empty", "UPDATE Ar_BadPara SET cHzCode = ''", 6, "6 6602 D825.00/825.00 q0 r0 ! AR # v L0", "/"},
        {"the provision account Null", "UPDATE Ar_BadPara SET cHzCode = NULL", 6, "6 6602 D825.00/825.00 q0 r0 ! AR # v L0", "/"},
        {"no parameters", "DELETE FROM Ar_BadPara", 6, "6 6602 D825.00/825.00 q0 r0 ! AR # v L0", "/"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.label);
        const QString sql = QString::fromLatin1(c.sql);
        conn->exec(sql.contains(QLatin1String("%1")) ? sql.arg(lines[0]) : sql);
        entries = build(request);
        ASSERT_EQ(entries.count(), 6);
        const clsFL& e = *entries.item(c.entry);
        EXPECT_EQ(entryBrief(e, true), c.brief);
        EXPECT_EQ(e.cItem_Class + u'/' + e.citem_id, c.item);
    }
}

// A recovery: the receipt's debit, then per row the line's entry and,
// after each reinstatement, its credit on the provision account.
TEST_F(BadDebtEntriesTest, RecoveryReceiptLinesAndReinstatements)
{
    GeneratedBill bill;
    const QString no = recover({{0, "C001", "300"}, {0, "C001", "200"}, {1, "C001", "100"}, {2, "C001", "20"}}, &bill);
    const clsZD request = processingRequest("9H", no);
    const QStringList asPosted{"1 1002 D620.00/620.00 q0 r0 ! AR AP # v L6", "2 1122 C300.00/300.00 q0 r0 AR L0",
                               "3 1122 C200.00/200.00 q0 r0 AR L0",         "4 2203 C100.00/100.00 q0 r0 AR L0",
                               "5 6603 C20.00/20.00 q0 r0 ! AR AP # v L10",  "6 1122 D300.00/300.00 q0 r0 AR L0",
                               "7 1231 C300.00/300.00 q0 r0 ! AR AP # v L0", "8 1122 D200.00/200.00 q0 r0 AR L0",
                               "9 1231 C200.00/200.00 q0 r0 ! AR AP # v L0"};
    clsFLList entries = build(request);
    EXPECT_EQ(asText(entryBriefs(entries, true)), asText(asPosted));
    ASSERT_EQ(entries.count(), 9);
    const clsFL& r = *entries.item(1);
    EXPECT_EQ(r.cDigest, QStringLiteral("坏账收回(结算)"));
    EXPECT_EQ(r.coutbillsign + r.coutid, QStringLiteral("48") + bill.cVouchID);
    EXPECT_EQ(r.doutdate, day(6, 15));
    EXPECT_EQ(r.dt_date, day(6, 15));
    EXPECT_EQ(r.csettle, QStringLiteral("2"));
    EXPECT_EQ(r.ccus_id, QStringLiteral("C001"));
    EXPECT_EQ(r.cTableName + u'|' + r.cFieldName + u'|' + r.iBillno_id, "AP_CloseBill|48|" + bill.cVouchID);
    EXPECT_EQ(r.cDefine[0].value_or(QString()), QStringLiteral("追回"));
    const RecordSet closes = conn->query("SELECT ID FROM Ap_CloseBills WHERE iID = ? ORDER BY ID", {bill.iID});
    const int lineOf[] = {0, 1, 2, 3, 0, 0, 1, 1};  // entries 2 ... 9
    for (int i = 2; i <= 9; ++i) {
        SCOPED_TRACE(i);
        const clsFL& e = *entries.item(i);
        EXPECT_EQ(e.cTableName + u'|' + e.cFieldName + u'|' + e.iBillno_id,
                  "AP_CloseBills|ID|" + closes.at(lineOf[i - 2], 0).toString());
        EXPECT_EQ(e.bPrePay, i == 4);
        EXPECT_EQ(e.ccus_id, QStringLiteral("C001"));
        EXPECT_EQ(e.cDigest, QStringLiteral("坏账收回"));
        EXPECT_EQ(e.dt_date, day(6, 30)) << "the rows' date";
        // The line's item on the line's entry, none on the provision's.
        EXPECT_EQ(e.cItem_Class + u'/' + e.citem_id, i == 7 || i == 9 ? QStringLiteral("/") : QStringLiteral("00/X1"));
    }

    // Other readings of the same rows.
    struct Change {
        const char* label;
        const char* sql;  // %1 the bill's iID
        int badAccStyle;
        std::vector<std::pair<int, QString>> entries;  // number, brief
    };
    const Change changes[] = {
        {"a prepayment line with its own account", "UPDATE Ap_CloseBills SET cKm = '112203' WHERE iID = %1 AND iType = 1", 1,
         {{4, "4 112203 C100.00/100.00 q0 r0 AR L0"}}},
        {"direct write-off", "", 4,
         {{7, "7 6602 C300.00/300.00 q0 r0 ! AR AP # v L0"}, {9, "9 6602 C200.00/200.00 q0 r0 ! AR AP # v L0"}}},
        {"no provision account", "UPDATE Ar_BadPara SET cHzCode = NULL", 1,
         {{7, "7 - C300.00/300.00 q0 r0 ! AR AP # v L0"}, {9, "9 - C200.00/200.00 q0 r0 ! AR AP # v L0"}}},
        {"no provision account, direct write-off", "", 4, {{7, "7 6602 C300.00/300.00 q0 r0 ! AR AP # v L0"}}},
        {"a receipt of a commercial note", "UPDATE Ap_CloseBill SET cSrcFlag = 'C', cCoVouchType = '51', cRPMan = 'C002' WHERE iID = %1",
         1, {{1, "1 112102 D620.00/620.00 q0 r0 AR v L6"}}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.label);
        const QString sql = QString::fromLatin1(c.sql);
        if (!sql.isEmpty()) conn->exec(sql.contains(QLatin1String("%1")) ? sql.arg(bill.iID) : sql);
        entries = build(request, of(Side::AR, c.badAccStyle));
        ASSERT_EQ(entries.count(), 9);
        for (const auto& [n, brief] : c.entries) EXPECT_EQ(entryBrief(*entries.item(n), true), brief);
    }
    EXPECT_EQ(entries.item(1)->ccus_id, QStringLiteral("C002")) << "the note's payer";

    // The receipt's head gone: the building ends with the error, nothing
    // is built.
    conn->exec("UPDATE Ap_CloseBill SET cVouchID = 'GONE' WHERE iID = ?", {bill.iID});
    EntryLookups k(of());
    clsFLList none;
    try {
        BuildFL(k, request, none);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.description(), QStringLiteral("结算单") + bill.cVouchID + QStringLiteral("不存在！"));
    }
    EXPECT_EQ(none.count(), 0);
}

// The side table: on payables the rows' partner is a supplier (the
// receipt's stays a customer), basic account "05" comes from the payables
// column, the occurrence still asks the receivable, the recovery the
// side's own controlled account, and bound entries carry "AP".
TEST_F(BadDebtEntriesTest, ThePayablesReadingOfTheSameRows)
{
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "500", true);
    conn->exec("UPDATE Ap_Vouch SET cCode = NULL WHERE cVouchID = ?", {r1});
    const auto [inv, lines] = salesInvoice({300});
    conn->exec("UPDATE Ar_BadPara SET cHzCode = NULL");
    const QString occurrence = occur({pick("26", inv, "300"), pick("R0", r1, "100")});
    const QString recovery = recover({{0, "C001", "80"}});
    // The payables' partner account of C001: none of its own, the basic
    // row 31 of payables.
    const clsFLList g = build(processingRequest("9G", occurrence), of(Side::AP));
    EXPECT_EQ(asText(entryBriefs(g, true)), asText((QStringList{"1 1122 C300.00/300.00 q1 r0 AP L0", "2 - C100.00/100.00 q0 r0 AP L0",
                                                 "3 6603 D400.00/400.00 q0 r0 ! AR AP # v L0"})));
    for (long i = 1; i <= g.count(); ++i) EXPECT_EQ(g.item(i)->ccus_id + u'/' + g.item(i)->csup_id, QStringLiteral("/C001"));

    const clsFLList h = build(processingRequest("9H", recovery), of(Side::AP));
    EXPECT_EQ(asText(entryBriefs(h, true)), asText((QStringList{"1 1002 D80.00/80.00 q0 r0 ! AR AP # v L6", "2 2202 C80.00/80.00 q0 r0 AP L0",
                           "3 2202 D80.00/80.00 q0 r0 AP L0", "4 - C80.00/80.00 q0 r0 ! AR AP # v L0"})));
    EXPECT_EQ(h.item(1)->ccus_id + u'/' + h.item(1)->csup_id, QStringLiteral("C001/"));
    for (long i = 2; i <= h.count(); ++i) EXPECT_EQ(h.item(i)->ccus_id + u'/' + h.item(i)->csup_id, QStringLiteral("/C001"));
}

}  // namespace
