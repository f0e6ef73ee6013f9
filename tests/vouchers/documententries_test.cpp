// Entries of other documents, receipts and payments: the head or
// settlement entry on the partner's or the settlement account with its
// side and sign, the line entries with their own sides and switches, the
// accounts looked up when none is stored, links, partners and items; a
// document or bill not found, a database error, and the balance of every
// complete document, as entries and as waiting vouchers.
#include "EntryKit.h"
#include "VoucherKit.h"

#include "support/EntryBalance.h"
#include "vouchers/EntryBuilding.h"

using namespace arap;
using namespace arap::test;

namespace {

// Leaving the account out of a DocLine would give the default 6001, so a case that needs a line
// without account has to pass a null pointer. The typed constant says so in the table.
const char* kNullText = nullptr;

// Cases fill the fields by position and leave out the tail, so the order of the fields matters and
// a new one belongs at the end.
struct DocLine {
    int bd_c = 0;  // -1: Null
    const char* amount = "100";
    const char* amountF = nullptr;  // nullptr: the local amount
    const char* code = "6001";
    const char* partner = nullptr;
};

// type chooses the account when km is null: 0 the partner's receivable or payable, 1 the advance
// account, 2 the fees.
struct CloseLine {
    int type = 0;
    const char* amount = "100";
    const char* amountF = nullptr;
    const char* km = nullptr;
};

// The helpers write source rows straight into the tables, build() turns them into entries, and
// brief() makes one line of text of an entry, so the tests can compare whole documents at a
// glance.
class DocumentEntriesTest : public VoucherFixture {
protected:
    DocumentEntriesTest()
    {
        // Basic accounts: receivable/payable (local, US dollar), advance
        // (local, US dollar), fees, notes and the settlement styles.
        for (const auto& [row, ar, ap, name] : std::initializer_list<std::tuple<const char*, const char*, const char*, const char*>>{
                 {"31", "1122", "2202", ""}, {"32", "112201", "220201", "美元"}, {"41", "2203", "1123", ""},
                 {"42", "220301", "112301", "美元"}, {"50", "660301", "660302", ""}, {"06", "1121", "2201", ""},
                 {"07", "112102", "220102", ""}})
            conn->exec("UPDATE Ap_InputCode SET cArCode = ?, cApCode = ?, cArCodeName = ?, cApCodeName = ? WHERE cNum = ?",
                       {QString::fromUtf8(ar), QString::fromUtf8(ap), QString::fromUtf8(name), QString::fromUtf8(name),
                        QString::fromUtf8(row)});
        // Style 3 has a different account for each currency on receivables and another one on
        // payables, so 100201, 100202 or 100203 in a result shows that both currency and side were
        // respected.
        for (const auto& [style, currency, code, side] : std::initializer_list<std::tuple<const char*, const char*, const char*, const char*>>{
                 {"3", "人民币", "100201", "AR"}, {"3", "美元", "100202", "AR"}, {"3", "人民币", "100203", "AP"}})
            conn->insertRow("Ap_SStyleCode", {{"cSettleStyle", style}, {"cExch_Name", currency}, {"cCode", code}, {"cFlag", side}});
    }

    // A null pointer becomes SQL Null while "" stays an empty text. The case of a bill that is not
    // from a note relies on this difference.
    static SqlValue orNull(const char* t) { return t ? SqlValue(QString::fromUtf8(t)) : SqlValue(kNull); }
    // Negative stands for Null, so that -1 in a case can test a missing direction.
    static SqlValue flag(int v) { return v < 0 ? SqlValue(kNull) : SqlValue(v); }

    // Adds the fixture's system information to the session, which the builder is then given.
    Session of(Side side) const
    {
        Session x = session(side);
        x.sysInfo = info;
        return x;
    }

    // An other document of the side's partner (C001 / V001) with its lines.
    void document(Side side, const char* type, const char* number, int bd_c, const char* amount, double quantity,
                  const std::vector<DocLine>& lines, const char* code = nullptr, const char* currency = "人民币",
                  double rate = 1, const char* amountF = nullptr)
    {
        // Head and lines are tied together by this link, type followed by number: R0 and D1 give
        // R0D1. The pair must be unique within a test.
        const QString link = QString::fromUtf8(type) + QString::fromUtf8(number);
        const bool ap = side == Side::AP;
        // Without its own currency amount the local one is stored in both fields, which fits a
        // rate of 1. Department, person and item differ from those of the lines below, so a test
        // can see whether an entry took them from the head or from its line.
        conn->insertRow("Ap_Vouch", {{"cLink", link}, {"cFlag", ap ? "AP" : "AR"}, {"cVouchType", type}, {"cVouchID", number},
                                     {"dVouchDate", "2025-05-20"}, {"cDwCode", ap ? "V001" : "C001"}, {"cDeptCode", "01"},
                                     {"cPerson", "P01"}, {"cCode", orNull(code)}, {"cDigest", "代垫运费"}, {"bd_c", flag(bd_c)},
                                     {"cexch_name", orNull(currency)}, {"iExchRate", rate}, {"iAmount", money(amount)},
                                     {"iAmount_f", money(amountF ? amountF : amount)}, {"iAmount_s", quantity},
                                     {"cItem_Class", "97"}, {"cItemCode", "X1"}, {"cVouchID1", "B7"}, {"cDefine1", "甲"},
                                     {"cCheckMan", "李会计"}});
        // Currency and rate are the head's. A line without partner is stored with Null, and the
        // builder is expected to fill in the head's partner.
        for (const DocLine& l : lines)
            conn->insertRow("Ap_Vouchs", {{"cLink", link}, {"bd_c", flag(l.bd_c)}, {"cCode", orNull(l.code)},
                                          {"cDigest", "运费"}, {"iAmount", money(l.amount)},
                                          {"iAmount_f", money(l.amountF ? l.amountF : l.amount)}, {"cExch_Name", orNull(currency)},
                                          {"iExchRate", rate}, {"cDwCode", orNull(l.partner)}, {"cDeptCode", "02"},
                                          {"cPerson", "P02"}, {"cItem_Class", "00"}, {"cItemCode", "Y1"}});
    }

    // A receipt or payment of the side's partner with its lines; its iID.
    qint64 bill(Side side, const char* type, const char* number, const char* amount, const std::vector<CloseLine>& lines,
                const char* code = nullptr, const char* currency = "人民币", double rate = 1, const char* note = nullptr,
                const char* rpMan = nullptr, const char* amountF = nullptr)
    {
        const bool ap = side == Side::AP;
        const char* partner = ap ? "V001" : "C001";
        conn->insertRow("Ap_CloseBill", {{"cFlag", ap ? "AP" : "AR"}, {"cVouchType", type}, {"cVouchID", number},
                                         {"dVouchDate", "2025-05-21"}, {"cDwCode", partner}, {"cDeptCode", "01"},
                                         {"cPerson", "P01"}, {"cSSCode", "3"}, {"cNoteNo", "ZP-9"}, {"cCoVouchType", orNull(note)},
                                         {"cDigest", "收货款"}, {"cexch_name", orNull(currency)}, {"iExchRate", rate},
                                         {"iAmount", money(amount)}, {"iAmount_f", money(amountF ? amountF : amount)},
                                         {"cCode", orNull(code)}, {"cRPMan", orNull(rpMan)}, {"cItem_Class", "97"},
                                         {"cItemCode", "X1"}, {"cDefine1", "甲"}, {"cCheckMan", "李会计"}});
        // The lines refer to the bill by iID, which is known only after the insert. The flag is
        // part of the search because the same type and number may exist on the other side.
        const qint64 id = conn->scalar("SELECT iID FROM Ap_CloseBill WHERE cVouchType = ? AND cVouchID = ? AND cFlag = ?",
                                       {type, number, ap ? "AP" : "AR"})
                              .toLongLong();
        // The lines carry the bill's own partner, and again other departments, persons and items
        // than the head.
        for (const CloseLine& l : lines)
            conn->insertRow("Ap_CloseBills", {{"iID", id}, {"iType", l.type}, {"cCusVen", partner}, {"iAmt", money(l.amount)},
                                              {"iAmt_f", money(l.amountF ? l.amountF : l.amount)}, {"cKm", orNull(l.km)},
                                              {"cXmClass", "00"}, {"cXm", "Y1"}, {"cDepCode", "02"}, {"cPersonCode", "P02"}});
        return id;
    }

    // The fixed "4" comes back in the entries, as coutno_id 4 and as the process number.
    static clsZD request(const char* type, const char* number) { return entryRequest(type, number, "4"); }

    // A gtest ASSERT cannot be used in a function that returns a value, so a refusal is only
    // recorded and the list is handed back as it is.
    clsFLList build(Side side, const clsZD& r)
    {
        clsFLList out;
        EXPECT_TRUE(BuildFL(of(side), r, out));
        return out;
    }

    // In "1 112201 D700.00/100.00 q5 r7 AR L0" there follow the entry's number, its account, the
    // side with local and currency amount, the quantity, the rate and the control text. A missing
    // account shows as "-", and home currency as r0 although the rate is stored as 1.
    static QString brief(const clsFL& e) { return entryBrief(e, true); }
    static QStringList briefs(const clsFLList& list) { return entryBriefs(list, true); }
};

TEST_F(DocumentEntriesTest, DocumentHeadOnThePartnersAccountAndFreeLines)
{
    // No stored head account: the customer's of the currency.
    document(Side::AR, "R0", "D1", 1, "700", 5, {{0, "420", "60", "6001"}, {0, "280", "40", "6051", "C002"}}, nullptr,
             "美元", 7, "100");
    const clsZD r = request("R0", "D1");
    const clsFLList out = build(Side::AR, r);
    // The head takes 112201 from the dollar row of the basic accounts. 420 and 280 make 700, as 60
    // and 40 make 100 dollars. Only the head carries the quantity.
    EXPECT_EQ(briefs(out), (QStringList{"1 112201 D700.00/100.00 q5 r7 AR L0", "2 6001 C420.00/60.00 q0 r7 ! AR AP # v L0",
                                        "3 6051 C280.00/40.00 q0 r7 ! AR AP # v L0"}));
    // An empty text means that debit and credit agree; otherwise the text describes the
    // difference.
    EXPECT_EQ(entryImbalance(out), QString());

    const QString headId = conn->scalar("SELECT Auto_ID FROM Ap_Vouch WHERE cLink = 'R0D1'").toString();
    // Ordered by id, the lines stand in the order they were inserted, which is also the order of
    // their entries. Entry 2 therefore belongs to row 0, hence the i - 2 below.
    const RecordSet lineIds = conn->query("SELECT Auto_id FROM Ap_Vouchs WHERE cLink = 'R0D1' ORDER BY Auto_id");
    // Entries are counted from 1 and the head is the first.
    for (long i = 1; i <= out.count(); ++i) {
        const clsFL& e = *out.item(i);
        SCOPED_TRACE(brief(e).toStdString());
        const bool head = i == 1;
        EXPECT_EQ(e.coutsign, r.cProcSign);
        EXPECT_EQ(e.coutno_id, 4);
        EXPECT_EQ(e.doutdate, QDate(2025, 5, 20));
        // Several fields are joined into one comparison: R0 is the document type, D1 the number
        // and 记 the voucher sign.
        EXPECT_EQ(e.coutbillsign + e.coutid + e.cSign, QStringLiteral("R0D1记"));
        EXPECT_EQ(e.idoc, 1);
        // Process number 4, style R0 and the cancel number JZR0D1, which is made of JZ, type and
        // number.
        EXPECT_EQ(e.cProcNo + e.cProcStyle + e.cCancelNo, QStringLiteral("4R0JZR0D1"));
        EXPECT_EQ(e.cDigest, head ? QStringLiteral("代垫运费") : QStringLiteral("运费"));
        EXPECT_EQ(e.cTableName + e.cFieldName + e.iBillno_id,
                  head ? QStringLiteral("AP_VouchAuto_id") + headId
                       : QStringLiteral("AP_VouchsAuto_id") + lineIds.at(int(i) - 2, 0).toString());
        // A line without partner carries the head's.
        EXPECT_EQ(e.ccus_id + e.csup_id, i == 3 ? QStringLiteral("C002") : QStringLiteral("C001"));
        EXPECT_EQ(e.cdept_id + e.cPerson_id, head ? QStringLiteral("01P01") : QStringLiteral("02P02"));
        EXPECT_EQ(e.cItem_Class + e.citem_id, head ? QStringLiteral("97X1") : QStringLiteral("00Y1"));
        EXPECT_EQ(e.cBlueID, head ? QStringLiteral("B7") : QString());
        // Only the head carries the user-defined items.
        EXPECT_EQ(e.cDefine[0].value_or(QString()), head ? QStringLiteral("甲") : QString());
        EXPECT_EQ(e.bPCSedit, !head);
        EXPECT_FALSE(e.bTaxFlag);
    }
}

TEST_F(DocumentEntriesTest, DocumentSidesAndSigns)
{
    struct Case {
        const char* name;
        Side side;
        const char* type;
        int bd_c;
        const char* amount;
        double quantity;
        std::vector<DocLine> lines;
        const char* code;
        QStringList expected;
        // Switched off for a document without lines, whose head has nothing to balance it.
        bool complete = true;
    };
    // The head entry stays on its side, debit for receivables and credit for payables, and a
    // document of the opposite direction is shown by negative amounts and quantity. In the first
    // case -100 and 130 on debit make 30, which equals the credit line of 30. Lines keep their own
    // side and sign, and a Null direction puts them on credit.
    const std::vector<Case> cases = {
        {"red receivable: debit head negated with its quantity, lines keep sides and signs", Side::AR, "R1", 0, "100", 2,
         {{1, "130", nullptr, "6001"}, {0, "30", nullptr, "6603"}}, nullptr,
         {"1 1122 D-100.00/-100.00 q-2 r0 AR L0", "2 6001 D130.00/130.00 q0 r0 ! AR AP # v L0",
          "3 6603 C30.00/30.00 q0 r0 ! AR AP # v L0"}},
        {"a Null direction counts as credit", Side::AR, "R0", -1, "50", 0, {{-1, "-50", nullptr, "6001"}}, nullptr,
         {"1 1122 D-50.00/-50.00 q0 r0 AR L0", "2 6001 C-50.00/-50.00 q0 r0 ! AR AP # v L0"}},
        {"payable of debit direction: credit head negated", Side::AP, "P0", 1, "80", 1, {{0, "80", nullptr, "6603"}}, nullptr,
         {"1 2202 C-80.00/-80.00 q-1 r0 AP L0", "2 6603 C80.00/80.00 q0 r0 ! AR AP # v L0"}},
        {"payable of credit direction", Side::AP, "P1", 0, "80", 1, {{1, "80", nullptr, "6603"}}, nullptr,
         {"1 2202 C80.00/80.00 q1 r0 AP L0", "2 6603 D80.00/80.00 q0 r0 ! AR AP # v L0"}},
        {"the head's stored account; a line without account keeps none", Side::AR, "R9", 1, "60", 0,
         {{0, "60", nullptr, kNullText}}, "1123", {"1 1123 D60.00/60.00 q0 r0 AR L0", "2 - C60.00/60.00 q0 r0 ! AR AP # v L0"}},
        {"no lines: the head entry only", Side::AR, "R0", 1, "60", 0, {}, nullptr, {"1 1122 D60.00/60.00 q0 r0 AR L0"}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number is unique because the cases share one database and some repeat a type. It is
        // held in a variable, since only a pointer to its bytes is passed on.
        const QByteArray number = QByteArray("DS") + QByteArray::number(++n);
        document(c.side, c.type, number.constData(), c.bd_c, c.amount, c.quantity, c.lines, c.code);
        const clsFLList out = build(c.side, request(c.type, number.constData()));
        EXPECT_EQ(briefs(out), c.expected);
        if (c.complete) {
            EXPECT_EQ(entryImbalance(out), QString());
        }
        // None of these lines names a partner, so line entries must show the head's as well.
        for (long i = 1; i <= out.count(); ++i)
            EXPECT_EQ(out.item(i)->ccus_id + out.item(i)->csup_id, c.side == Side::AP ? QStringLiteral("V001") : QStringLiteral("C001"));
    }
}

TEST_F(DocumentEntriesTest, ReceiptSettlementThenLinesByType)
{
    // Types 2, 0, 1 without accounts: fees, the customer's receivable and
    // its advance account; the settlement style's account.
    const qint64 id = bill(Side::AR, "48", "S1", "600", {{2, "100"}, {0, "300"}, {1, "200"}});
    const clsZD r = request("48", "S1");
    const clsFLList out = build(Side::AR, r);
    EXPECT_EQ(briefs(out), (QStringList{"1 100201 D600.00/600.00 q0 r0 ! AR AP # v L6", "2 660301 C100.00/100.00 q0 r0 ! AR AP # v L10",
                                        "3 1122 C300.00/300.00 q0 r0 AR L0", "4 2203 C200.00/200.00 q0 r0 AR L0"}));
    EXPECT_EQ(entryImbalance(out), QString());

    const RecordSet lineIds = conn->query("SELECT ID FROM Ap_CloseBills WHERE iID = ? ORDER BY ID", {id});
    for (long i = 1; i <= out.count(); ++i) {
        const clsFL& e = *out.item(i);
        SCOPED_TRACE(brief(e).toStdString());
        const bool settlement = i == 1;
        EXPECT_EQ(e.coutsign, r.cProcSign);
        EXPECT_EQ(e.doutdate, QDate(2025, 5, 21));
        EXPECT_EQ(e.cDigest, QStringLiteral("收货款"));
        EXPECT_EQ(e.coutbillsign + e.coutid + e.cProcStyle + e.cCancelNo, QStringLiteral("48S148JZ48S1"));
        // The settlement entry links to the bill by iID, the others link to their own line by ID.
        EXPECT_EQ(e.cTableName + e.cFieldName + e.iBillno_id,
                  settlement ? QStringLiteral("AP_CloseBilliID") + QString::number(id)
                             : QStringLiteral("AP_CloseBillsID") + lineIds.at(int(i) - 2, 0).toString());
        EXPECT_EQ(e.csettle, settlement ? QStringLiteral("3") : QString());
        EXPECT_EQ(e.cn_id, QStringLiteral("ZP-9"));
        EXPECT_EQ(e.dt_date, QDate(2025, 5, 21));
        EXPECT_EQ(e.ccus_id + e.csup_id, QStringLiteral("C001"));
        EXPECT_EQ(e.cdept_id + e.cPerson_id, settlement ? QStringLiteral("01P01") : QStringLiteral("02P02"));
        EXPECT_EQ(e.cItem_Class + e.citem_id, settlement ? QStringLiteral("97X1") : QStringLiteral("00Y1"));
        // The bill's user-defined items go to the line entries too, whereas other documents give
        // them to the head entry alone.
        EXPECT_EQ(e.cDefine[0].value_or(QString()), QStringLiteral("甲"));
        // True for the settlement and the fee entry, false for the two on the partner's accounts,
        // whose control text is AR.
        EXPECT_EQ(e.bPCSedit, e.ccodecontrol == QLatin1String("! AR AP #"));
    }
}

TEST_F(DocumentEntriesTest, ReceiptAndPaymentFlowsOnBothSides)
{
    struct Case {
        const char* name;
        Side side;
        const char* type;
        std::vector<CloseLine> lines;
        const char* currency;
        double rate;
        const char* code;
        QStringList expected;
    };
    // Receivables settle on debit with their lines on credit, payables the other way round. The
    // flow that is usual for the side is positive, a receipt on receivables or a payment on
    // payables, and the opposite one is negated without changing sides: a payment of 250 and 50 on
    // receivables gives D-300 against C-250 and C-50. Stored accounts replace the looked-up ones,
    // but the control text still follows the line type, as 220202 keeps AP and 6603 does not get
    // AR.
    const std::vector<Case> cases = {
        {"payment on receivables: both negated", Side::AR, "49", {{0, "250"}, {2, "50", nullptr, "6603"}}, "人民币", 1, nullptr,
         {"1 100201 D-300.00/-300.00 q0 r0 ! AR AP # v L6", "2 1122 C-250.00/-250.00 q0 r0 AR L0",
          "3 6603 C-50.00/-50.00 q0 r0 ! AR AP # v L10"}},
        {"receipt on payables: credit settlement and debit lines negated", Side::AP, "48", {{1, "100"}, {0, "200"}},
         "人民币", 1, nullptr,
         {"1 100203 C-300.00/-300.00 q0 r0 ! AR AP # v L6", "2 1123 D-100.00/-100.00 q0 r0 AP L0",
          "3 2202 D-200.00/-200.00 q0 r0 AP L0"}},
        {"payment on payables, stored accounts", Side::AP, "49", {{0, "300", nullptr, "220202"}}, "人民币", 1, "1001",
         {"1 1001 C300.00/300.00 q0 r0 ! AR AP # v L6", "2 220202 D300.00/300.00 q0 r0 AP L0"}},
        {"US dollars: the currency's settlement, partner and advance accounts", Side::AR, "48",
         {{1, "140", "20"}, {2, "70", "10"}, {0, "490", "70"}}, "美元", 7, nullptr,
         {"1 100202 D700.00/100.00 q0 r7 ! AR AP # v L6", "2 220301 C140.00/20.00 q0 r7 AR L0",
          "3 660301 C70.00/10.00 q0 r7 ! AR AP # v L10", "4 112201 C490.00/70.00 q0 r7 AR L0"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray number = QByteArray("RP") + QByteArray::number(++n);
        // The head amount is summed from the lines, so a bill is complete in both currencies
        // without a second figure in the table: 140, 70 and 490 make 700, and 20, 10 and 70 make
        // 100 dollars.
        Money total, totalF;
        for (const CloseLine& l : c.lines) {
            total += money(l.amount);
            totalF += money(l.amountF ? l.amountF : l.amount);
        }
        // The bytes are kept in variables because bill() receives pointers into them.
        const QByteArray amount = total.toString(2).toLatin1(), amountF = totalF.toString(2).toLatin1();
        bill(c.side, c.type, number.constData(), amount.constData(), c.lines, c.code, c.currency, c.rate, nullptr, nullptr,
             amountF.constData());
        const clsFLList out = build(c.side, request(c.type, number.constData()));
        EXPECT_EQ(briefs(out), c.expected);
        EXPECT_EQ(entryImbalance(out), QString());
    }
}

TEST_F(DocumentEntriesTest, BillsFromNotesTakeTheNoteAccountBound)
{
    struct Case {
        const char* name;
        Side side;
        const char* note;
        const char* code;
        const char* rpMan;
        QString expected;
        const char* partner;
    };
    // A note binds the settlement entry to the side, so its control text is AR or AP and not the
    // open one. Without a stored account, note type 51 takes row 07 of the basic accounts. The
    // payer replaces the partner only on receivables: C002 appears there, while V002 is ignored in
    // favour of V001. An empty note type counts as no note, and then the payer is ignored too.
    const std::vector<Case> cases = {
        {"commercial note, no account: row 07, the payer as customer", Side::AR, "51", nullptr, "C002",
         "1 112102 D100.00/100.00 q0 r0 AR v L6", "C002"},
        {"bank note with a stored account, no payer", Side::AR, "50", "1121", nullptr, "1 1121 D100.00/100.00 q0 r0 AR v L6",
         "C001"},
        {"commercial note on payables keeps the vendor", Side::AP, "51", nullptr, "V002",
         "1 220102 C100.00/100.00 q0 r0 AP v L6", "V001"},
        {"not from a note: the settlement style", Side::AR, "", nullptr, "C002", "1 100201 D100.00/100.00 q0 r0 ! AR AP # v L6",
         "C001"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray number = QByteArray("PJ") + QByteArray::number(++n);
        // The flow usual for the side is chosen, so the amounts stay positive and only the account
        // and partner are at issue.
        const char* type = c.side == Side::AP ? "49" : "48";
        bill(c.side, type, number.constData(), "100", {{0, "100"}}, c.code, "人民币", 1, c.note, c.rpMan);
        const clsFLList out = build(c.side, request(type, number.constData()));
        // Stops the test on a wrong count, as the first entry is dereferenced right after.
        ASSERT_EQ(out.count(), 2);
        EXPECT_EQ(brief(*out.item(1)), c.expected);
        EXPECT_EQ(out.item(1)->ccus_id + out.item(1)->csup_id, QString::fromUtf8(c.partner));
        // The settlement entry can be edited only when it does not come from a note.
        EXPECT_EQ(out.item(1)->bPCSedit, QString::fromUtf8(c.note).isEmpty());
    }
}

TEST_F(DocumentEntriesTest, NotFoundGivesOneEntryWithoutAmounts)
{
    // The other side's bill and document of the number are not read.
    bill(Side::AP, "48", "N1", "100", {{0, "100"}});
    document(Side::AP, "R0", "N1", 1, "100", 1, {{0, "100"}});
    struct Case {
        const char* type;
        QString expected;
        QString link;
    };
    // A single entry without account is expected, with zero amounts on credit even on receivables,
    // where a found receipt settles on debit. The link texts end with the field name because there
    // is no row to take an id from.
    for (const Case& c : {Case{"48", "1 - C0.00/0.00 q0 r0 ! AR AP # v L6", "AP_CloseBilliID"},
                          Case{"49", "1 - C0.00/0.00 q0 r0 ! AR AP # v L6", "AP_CloseBilliID"},
                          Case{"R0", "1 - C0.00/0.00 q0 r0 AR L0", "AP_VouchAuto_id"}}) {
        SCOPED_TRACE(c.type);
        const clsZD r = request(c.type, QStringLiteral("R0") == QLatin1String(c.type) ? "none" : "N1");
        const clsFLList out = build(Side::AR, r);
        ASSERT_EQ(out.count(), 1);
        EXPECT_EQ(brief(*out.item(1)), c.expected);
        // Type and number are copied from the request, so the entry still tells which document was
        // asked for.
        EXPECT_EQ(out.item(1)->coutbillsign + out.item(1)->coutid, r.cProcStyle + r.cVouchID);
        EXPECT_EQ(out.item(1)->cTableName + out.item(1)->cFieldName + out.item(1)->iBillno_id, c.link);
    }
}

TEST_F(DocumentEntriesTest, ADatabaseErrorLeavesTheBuilder)
{
    document(Side::AR, "R0", "E1", 1, "100", 1, {{0, "100"}});
    bill(Side::AR, "48", "E1", "100", {{0, "100"}});
    // Each pair names a table and a document type whose entries need it. The bill has no stored
    // account, which is why its settlement style has to be looked up in Ap_SStyleCode.
    for (const auto& [table, type] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Ap_Vouch", "R0"}, {"Ap_Vouchs", "R0"}, {"Ap_CloseBills", "48"}, {"Ap_SStyleCode", "48"}}) {
        SCOPED_TRACE(table);
        // Renaming makes the next read of the table fail with a database error. The name is put
        // back at the end of the round, so that one table at a time is gone.
        conn->exec(QStringLiteral("ALTER TABLE %1 RENAME TO gone_x").arg(QLatin1String(table)));
        clsFLList out;
        // BuildFL is called directly, since here the exception is the expected result and no list
        // is wanted.
        EXPECT_THROW(BuildFL(of(Side::AR), request(type, "E1"), out), Error);
        conn->exec(QStringLiteral("ALTER TABLE gone_x RENAME TO %1").arg(QLatin1String(table)));
    }
}

TEST_F(DocumentEntriesTest, AssemblyGivesBalancedVouchersOnBothSides)
{
    for (Side side : {Side::AR, Side::AP}) {
        SCOPED_TRACE(side == Side::AP ? "AP" : "AR");
        // The interface table is there after the first run.
        if (side == Side::AP) conn->exec("DELETE FROM arap_VouchWb");
        // The same figures serve both sides. On receivables the head is D700 against credits of
        // 420 and 280; on payables it is C-700 with the same credits, which sum to zero.
        document(side, side == Side::AP ? "P0" : "R0", "A1", 1, "700", 1, {{0, "420", "60"}, {0, "280", "40"}}, nullptr,
                 "美元", 7, "100");
        document(side, side == Side::AP ? "P0" : "R0", "A2", 0, "50", 1, {{1, "50"}});
        // The lines of 100, 120 and 80 cover fees, partner and advance in one bill and make up its
        // 300.
        bill(side, "48", "A3", "300", {{2, "100"}, {0, "120"}, {1, "80"}});
        // The dollar bill balances in both currencies: 490 and 210 make 700, 70 and 30 make 100.
        bill(side, "49", "A4", "700", {{0, "490", "70"}, {1, "210", "30"}}, nullptr, "美元", 7, nullptr, nullptr, "100");
        Session x = of(side);
        clsZDList list;
        int batch = 0;
        for (const auto& [type, number] : std::initializer_list<std::pair<const char*, const char*>>{
                 {side == Side::AP ? "P0" : "R0", "A1"}, {side == Side::AP ? "P0" : "R0", "A2"}, {"48", "A3"}, {"49", "A4"}}) {
            auto r = std::make_shared<clsZD>(request(type, number));
            // Each request gets its own cPH, from 1 to 4, and four separate vouchers are expected
            // from them.
            r->cPH = QString::number(++batch);
            list.Add(r);
        }
        CreateZDTmp(x, T1);
        const AssemblyAnswer a = AssemblePZ(x, list, T1, T2);
        // The refusal text is printed on failure, and the checks on the waiting vouchers are
        // skipped, as they would mean nothing then.
        ASSERT_TRUE(a.ok) << a.refusal.toStdString();
        // Checked before the balance, because a table with missing vouchers, or an empty one,
        // would have nothing unbalanced and pass.
        EXPECT_EQ(count("SELECT COUNT(DISTINCT coutno_id) FROM arap_VouchWb"), 4);
        EXPECT_EQ(unbalancedWaitingVouchers(*conn), QString());
    }
}

}  // namespace
