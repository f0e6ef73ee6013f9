/*
 * Inserts fixed rows straight into the tables that the debt analysis reads, without going through
 * any posting code. fillDebtBook writes the master records first, then the ledger rows in
 * Ap_Detail, then the source invoices, documents and bills, and last the alarm bands; debtYuan
 * turns each amount into Money on the way. The posted balances come from Ap_Detail alone, and the
 * documents without a verifier or checker make the difference to the second column below. Nothing
 * derives one table from another, so a changed amount has to be carried by hand into its
 * counterpart rows and into the table below.
 */
#pragma once
// A small book for the debt analysis, shared by the engine and window
// tests: five customers and a vendor with posted invoices, settlements,
// other documents and advances, unaudited invoices, documents and bills,
// credit lines and alarm bands. Amounts in yuan; the end date of the
// runs is 2026-03-31.
//
//            posted up to 03-31                  with the unaudited ones
//   C01 甲   HK 2000 YSK 200 SKD 500 = 1700      HK 2030 SKD 540 = 1690  line 1000, class 0101, P1
//   C02 乙   HK 1350 (100 of it in 美元)          YSK 150 SKD 80  = 1420  line 0,    class 0102, P11
//   C03 丙   SKD 600 = -600                                               line 5000, class 02,   P1
//   C04 丁   HK 800                              HK 1300                 no line,   class 0101, P1
//   C05 戊   HK 300 (document dated 04-02)                               line 2000, class 02,   P1
//   V01      HK 1300 (an outsourcing invoice 300) SKD 200 = 1100  with the unaudited invoice 1500
#include "platform/db/Db.h"
#include "platform/db/Money.h"

#include <QString>

namespace arap::test {

// Rounds to whole cents instead of truncating, since a product such as 0.29 * 100 falls just under
// 29 in binary floating point and would lose a cent.
inline SqlValue debtYuan(double v) { return Money::fromCents(qRound64(v * 100)); }

// Only inserts and clears nothing first, so it is meant for a database that does not hold these
// codes yet; a second call would bring the same keys again.
inline void fillDebtBook(Db& db)
{
    // The codes nest by prefix: 01 covers 0101 and 0102, hence C01, C02 and C04, while 02 has no
    // subclass and holds C03 and C05 directly.
    for (auto [code, name] : {std::pair{"01", "一类"}, {"0101", "一类甲"}, {"0102", "一类乙"}, {"02", "二类"}})
        db.insertRow("CustomerClass", {{"cCCCode", code}, {"cCCName", name}});
    db.insertRow("Department", {{"cDepCode", "01"}, {"cDepName", "销售一部"}});
    db.insertRow("Department", {{"cDepCode", "02"}, {"cDepName", "销售二部"}});
    // P1 is also the beginning of P11, so matching a person by prefix instead of by equality would
    // pull C02's rows in with P1's.
    db.insertRow("Person", {{"cPersonCode", "P1"}, {"cPersonName", "张三"}});
    db.insertRow("Person", {{"cPersonCode", "P11"}, {"cPersonName", "李四"}});
    db.insertRow("InventoryClass", {{"cInvCCode", "01"}, {"cInvCName", "材料"}});
    db.insertRow("InventoryClass", {{"cInvCCode", "0101"}, {"cInvCName", "钢材"}});
    // I1 sits in the subclass and I2 directly in its parent: class 0101 selects I1 only, a prefix
    // match on 01 selects both.
    db.insertRow("Inventory", {{"cInvCode", "I1"}, {"cInvName", "钢板"}, {"cInvCCode", "0101"}});
    db.insertRow("Inventory", {{"cInvCode", "I2"}, {"cInvName", "螺丝"}, {"cInvCCode", "01"}});
    // hasLine is kept apart from line because 0 is a real value here: C02 has a credit line of 0,
    // C04 has none.
    struct Cust {
        const char *code, *name, *abb, *cls;
        double line;
        bool hasLine;
        int iid;
    };
    for (const Cust& c : {Cust{"C01", "甲公司", "甲", "0101", 1000, true, 1}, Cust{"C02", "乙公司", "乙", "0102", 0, true, 2},
                          Cust{"C03", "丙公司", "丙", "02", 5000, true, 3}, Cust{"C04", "丁公司", "丁", "0101", 0, false, 4},
                          Cust{"C05", "戊公司", "戊", "02", 2000, true, 5}}) {
        ColumnValues v{{"cCusCode", c.code}, {"cCusName", c.name}, {"cCusAbbName", c.abb}, {"cCCCode", c.cls}, {"iid", c.iid}};
        // Without a line the column is left out of the insert, so C04 does not end up looking like
        // C02.
        if (c.hasLine) v.push_back({"iCusCreLine", debtYuan(c.line)});
        db.insertRow("Customer", v);
    }
    db.insertRow("Vendor", {{"cVenCode", "V01"}, {"cVenName", "一号供应商"}, {"cVenAbbName", "供一"}, {"iid", 1},
                            {"iVenCreLine", debtYuan(0)}});

    // A null regDate falls back to date, a null proc to type, and a foreign of 0 means that the
    // local amount is used.
    struct Line {
        const char *flag, *partner, *date, *type, *id, *coType;
        double debit, credit;
        const char *dept, *person, *inv;
        const char* regDate = nullptr;
        const char* proc = nullptr;
        const char* currency = "人民币";
        double foreign = 0;
    };
    // dRegDate, not dVouchDate, decides what is posted by 03-31: I5 is dated 03-25 but registered
    // 04-01 and stays out, I7 is dated 04-02 but registered 03-20 and counts. B1, with process 9H,
    // stays out too, so C02 has 400 + 250 + 700 = 1350. Receivables grow on the debit side,
    // payables on the credit side: V01 has 1000 + 300 - 200 = 1100.
    const Line lines[] = {
        {"AR", "C01", "2026-01-10", "26", "I1", "26", 3000, 0, "01", "P1", "I1"},
        {"AR", "C01", "2026-02-01", "48", "R1", "26", 0, 1000, "01", "P1", "I1"},
        {"AR", "C01", "2026-02-10", "R0", "O1", "R0", 200, 0, "01", "P1", nullptr},
        {"AR", "C01", "2026-02-15", "48", "R2", "48", 0, 500, "01", "P1", nullptr},
        {"AR", "C02", "2026-01-05", "26", "I2", "26", 400, 0, "02", "P11", "I2"},
        {"AR", "C02", "2026-01-05", "26", "I3", "26", 250, 0, "02", "P11", "I2"},
        {"AR", "C02", "2026-01-20", "26", "I4", "26", 700, 0, "02", "P11", "I1", nullptr, nullptr, "美元", 100},
        {"AR", "C02", "2026-03-25", "26", "I5", "26", 999, 0, "02", "P11", "I1", "2026-04-01"},
        {"AR", "C02", "2026-03-01", "9H", "B1", "R0", 888, 0, "02", "P11", nullptr, nullptr, "9H"},
        {"AR", "C03", "2026-02-05", "48", "R3", "48", 0, 600, "01", "P1", nullptr},
        {"AR", "C04", "2026-03-01", "26", "I6", "26", 800, 0, "02", "P1", "I2"},
        {"AR", "C05", "2026-04-02", "26", "I7", "26", 300, 0, "01", "P1", "I1", "2026-03-20"},
        {"AP", "V01", "2026-02-01", "01", "PI1", "01", 0, 1000, "01", "P1", "I1"},
        {"AP", "V01", "2026-01-15", "11", "OI1", "11", 0, 300, "01", "P1", "I1"},
        {"AP", "V01", "2026-02-20", "49", "F1", "49", 200, 0, "01", "P1", nullptr},
    };
    for (const Line& l : lines) {
        // The document currency amount, later written only on the side that has a local amount. I4
        // gets 100 against 700 local in debit; R3 has no foreign amount and a zero debit, so it
        // takes its credit of 600.
        const double f = l.foreign != 0 ? l.foreign : (l.debit != 0 ? l.debit : l.credit);
        // iPeriod is 1 in every row whatever the month, so only the dates tell the rows apart in
        // time. cCoVouchID repeats the row's own id; R1 reduces the invoices through its coType
        // 26.
        ColumnValues v{{"cFlag", l.flag},         {"cDwCode", l.partner},       {"iPeriod", 1},
                       {"dVouchDate", l.date},    {"dRegDate", l.regDate ? l.regDate : l.date},
                       {"cVouchType", l.type},    {"cVouchID", l.id},           {"cCoVouchType", l.coType},
                       {"cCoVouchID", l.id},      {"iDAmount", debtYuan(l.debit)}, {"iCAmount", debtYuan(l.credit)},
                       {"iDAmount_f", debtYuan(l.debit != 0 ? f : 0)}, {"iCAmount_f", debtYuan(l.credit != 0 ? f : 0)},
                       {"cExch_Name", QString::fromUtf8(l.currency)}, {"cDeptCode", l.dept}, {"cPerson", l.person},
                       {"cProcStyle", l.proc ? l.proc : l.type}, {"cSign", "Z"}, {"iFlag", 0}};
        // Rows such as R2, O1 and F1 carry no inventory code, so a filter on inventory cannot find
        // them.
        if (l.inv) v.push_back({"cInvCode", l.inv});
        db.insertRow("Ap_Detail", v);
    }

    // Sales invoices: verified, unverified and invalidated.
    struct Sale {
        int id;
        const char *cus, *date, *verifier, *invalider, *inv;
        double amount;
    };
    // Only 1 and 5 enter the unaudited column: C04 gets 800 + 500 = 1300, C01's invoices 2000 + 30
    // = 2030. The verified 2, 3 and 4 have no ledger row and so appear in neither column; the
    // invalidated 6 leaves C02 without its 444.
    for (const Sale& s : {Sale{1, "C04", "2026-03-05", nullptr, nullptr, "I2", 500}, Sale{2, "C01", "2026-03-10", "王", nullptr, "I1", 100},
                          Sale{3, "C01", "2026-03-10", "王", nullptr, "I1", 50}, Sale{4, "C01", "2026-04-05", "王", nullptr, "I1", 70},
                          Sale{5, "C01", "2026-03-20", nullptr, nullptr, "I1", 30}, Sale{6, "C02", "2026-03-02", nullptr, "赵", "I1", 444}}) {
        // Department 01 and P1 are fixed for every customer, though the ledger rows of C02 and C04
        // use 02. By department, C04's 1300 therefore splits into 800 under 02 and 500 under 01.
        ColumnValues h{{"SBVID", s.id}, {"cSBVCode", QStringLiteral("S%1").arg(s.id)}, {"cVouchType", "26"}, {"dDate", s.date},
                       {"cCusCode", s.cus}, {"cexch_name", "人民币"}, {"bReturnFlag", 0}, {"cDepCode", "01"}, {"cPersonCode", "P1"}};
        if (s.verifier) h.push_back({"cVerifier", s.verifier});
        if (s.invalider) h.push_back({"cInvalider", s.invalider});
        db.insertRow("SaleBillVouch", h);
        db.insertRow("SaleBillVouchs", {{"SBVID", s.id}, {"cInvCode", s.inv}, {"iNatSum", debtYuan(s.amount)},
                                        {"iSum", debtYuan(s.amount)}, {"iMoneySum", debtYuan(0)}, {"iExchSum", debtYuan(0)}});
    }

    // Purchase invoices: unverified (one locked) and two verified of one date.
    struct Pur {
        int id;
        const char *date, *verifier;
        int lock;
        double amount;
    };
    // Only 1 counts, 1100 + 400 = 1500. The lock keeps the 90 of invoice 2 out, and 3 and 4 are
    // verified without a ledger row.
    for (const Pur& p : {Pur{1, "2026-03-05", nullptr, 0, 400}, Pur{2, "2026-03-08", nullptr, 1, 90},
                         Pur{3, "2026-03-01", "王", 0, 120}, Pur{4, "2026-03-01", "王", 0, 80}}) {
        ColumnValues h{{"PBVID", p.id}, {"cPBVCode", QStringLiteral("P%1").arg(p.id)}, {"cPBVBillType", "01"},
                       {"dPBVDate", p.date}, {"cUnitCode", "V01"}, {"cVenCode", "V01"}, {"cExch_Name", "人民币"},
                       {"bNegative", 0}, {"iNetLock", p.lock}, {"cDepCode", "01"}, {"cPersonCode", "P1"}};
        if (p.verifier) h.push_back({"cPBVVerifier", p.verifier});
        db.insertRow("PurBillVouch", h);
        db.insertRow("PurBillVouchs", {{"PBVID", p.id}, {"cInvCode", "I1"}, {"iSum", debtYuan(p.amount)},
                                       {"iOriSum", debtYuan(p.amount)}, {"iTotal", debtYuan(0)}, {"iOriTotal", debtYuan(0)}});
    }

    // An unaudited other receivable of C02, dated before its invoices.
    db.insertRow("Ap_Vouch", {{"cFlag", "AR"}, {"cVouchType", "R0"}, {"cVouchID", "U1"}, {"dVouchDate", "2026-01-02"},
                              {"cDwCode", "C02"}, {"cDeptCode", "02"}, {"cPerson", "P11"}, {"bd_c", 1},
                              {"cexch_name", "人民币"}, {"iAmount", debtYuan(150)}, {"iAmount_f", debtYuan(150)},
                              {"iRAmount", debtYuan(150)}, {"iRAmount_f", debtYuan(150)}});

    // Receipts and payments: audited ones of C01, C03 and V01; unaudited ones
    // of C01 and C02 (a payment to C02 among them).
    struct Bill {
        const char *flag, *type, *id, *partner, *date, *checker;
        double amount;
    };
    // The checked bills R1, R2, R3 and F1 repeat ledger rows with the same id, date and amount, so
    // change both together. The unchecked ones add to SKD: C01 500 + 40 = 540, C02 100 - 20 = 80,
    // as the payment R6 counts against the receipt R5.
    for (const Bill& b : {Bill{"AR", "48", "R1", "C01", "2026-02-01", "王", 1000}, Bill{"AR", "48", "R2", "C01", "2026-02-15", "王", 500},
                          Bill{"AR", "48", "R3", "C03", "2026-02-05", "王", 600}, Bill{"AR", "48", "R4", "C01", "2026-03-15", nullptr, 40},
                          Bill{"AR", "48", "R5", "C02", "2026-03-03", nullptr, 100}, Bill{"AR", "49", "R6", "C02", "2026-03-04", nullptr, 20},
                          Bill{"AP", "49", "F1", "V01", "2026-02-20", "王", 200}}) {
        ColumnValues v{{"cFlag", b.flag}, {"cVouchType", b.type}, {"cVouchID", b.id}, {"cDwCode", b.partner},
                       {"dVouchDate", b.date}, {"cexch_name", "人民币"}, {"iAmount", debtYuan(b.amount)},
                       {"iAmount_f", debtYuan(b.amount)}, {"cDeptCode", "01"}, {"cPerson", "P1"}};
        // A missing cCheckMan is what marks a bill as unaudited.
        if (b.checker) v.push_back({"cCheckMan", b.checker});
        db.insertRow("Ap_CloseBill", v);
    }

    db.insertRow("Ap_AlarmSet", {{"cFlag", "AR"}, {"cNum", "01"}, {"cClassName", "正常"}, {"iRate", 0.0}, {"iRate1", 100.0},
                                 {"iRate2", "0-100%"}});
    // The upper bound 0 stands for an open end, as the label shows, so it must not be read as a
    // range from 100 down to 0. Both bands are for AR; the payables side has none.
    db.insertRow("Ap_AlarmSet", {{"cFlag", "AR"}, {"cNum", "02"}, {"cClassName", "警告"}, {"iRate", 100.0}, {"iRate1", 0.0},
                                 {"iRate2", "100%以上"}});
}

}  // namespace arap::test
