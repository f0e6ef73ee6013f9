#pragma once
// A small receivables book for the receipts aging. Period 2026-03-01 to
// 03-31; intervals 账期内, 1-30, 31-60, 60 days and more.
//
//   R1 C01 03-10 line 11, 1000: settles I1 (01-10, due 02-09) 600 on 03-12
//      (dept 01), I2 (03-01, due 03-10) 300 on 03-20 (dept 02), I3 50 on
//      04-02 (after the period); 100 left in advance.
//   R2 C02 03-15 line 12, 700 (美元 100): settles I7 (03-15, due 03-16) in
//      full on 03-16.
//   R3 C01 02-20 line 13 (before the period): settles I4 200 on 03-05.
//   R4 C03 03-05 line 14, 400 (dept 0101): settles I5 (01-20, due 01-20;
//      the partner's terms give 02-19) on 03-06; a 9K transfer of 80; I6
//      settled 100 and undone on 03-07.
//   Customers C01 (class 0101), C02 (0102), C03 (02, terms of 30 days).
#include "platform/db/Db.h"
#include "platform/db/Money.h"

#include <QString>

namespace arap::test {

inline SqlValue agingYuan(double v) { return Money::fromCents(qRound64(v * 100)); }

inline void fillAgingBook(Db& db)
{
    for (auto [code, name] : {std::pair{"01", "一类"}, {"0101", "一类甲"}, {"0102", "一类乙"}, {"02", "二类"}})
        db.insertRow("CustomerClass", {{"cCCCode", code}, {"cCCName", name}});
    for (auto [code, name] : {std::pair{"01", "销售一部"}, {"0101", "一部一组"}, {"02", "销售二部"}})
        db.insertRow("Department", {{"cDepCode", code}, {"cDepName", name}});
    db.insertRow("Person", {{"cPersonCode", "P1"}, {"cPersonName", "张三"}});
    db.insertRow("AccountPeriod", {{"cAccountPID", "T30"}, {"cAccountPName", "三十天"}, {"iDays", 30}});
    db.insertRow("PayCondition", {{"cPayCode", "PC30"}, {"cPayName", "月结"}, {"cAccountPID", "T30"}});
    struct Cust {
        const char *code, *name, *abb, *cls, *terms;
        int iid;
    };
    for (const Cust& c : {Cust{"C01", "甲公司", "甲", "0101", nullptr, 1}, Cust{"C02", "乙公司", "乙", "0102", nullptr, 2},
                          Cust{"C03", "丙公司", "丙", "02", "PC30", 3}}) {
        ColumnValues v{{"cCusCode", c.code}, {"cCusName", c.name}, {"cCusAbbName", c.abb}, {"cCCCode", c.cls}, {"iid", c.iid}};
        if (c.terms) v.push_back({"cCusPayCond", c.terms});
        db.insertRow("Customer", v);
    }
    for (auto [num, days, text] : {std::tuple{"01", 30, "1-30天"}, {"02", 60, "31-60天"}, {"03", 9999, "60天以上"}})
        db.insertRow("Ap_BillAge", {{"cFlag", "AR"}, {"cNum", num}, {"iCount", days}, {"cDays", text}});

    struct Bill {
        int iid, line;
        const char *id, *partner, *date;
    };
    for (const Bill& b : {Bill{1, 11, "R1", "C01", "2026-03-10"}, Bill{2, 12, "R2", "C02", "2026-03-15"},
                          Bill{3, 13, "R3", "C01", "2026-02-20"}, Bill{4, 14, "R4", "C03", "2026-03-05"}}) {
        db.insertRow("Ap_CloseBill", {{"iID", b.iid}, {"cFlag", "AR"}, {"cVouchType", "48"}, {"cVouchID", b.id},
                                      {"cDwCode", b.partner}, {"dVouchDate", b.date}, {"cexch_name", "人民币"}});
        db.insertRow("Ap_CloseBills", {{"ID", b.line}, {"iID", b.iid}, {"cCusVen", b.partner}});
    }

    // The rows a settlement posts: the receipt's own row (counter document
    // the receipt) and, per settled document, its row and the receipt's
    // row taking the amount back out of the advance.
    struct Line {
        int line;
        const char *receipt, *partner, *coType, *coId, *docDate, *due, *regDate;
        double credit;
        const char* dept;
        const char* proc = "48";
        const char* currency = "人民币";
        double foreign = 0;
    };
    const Line lines[] = {
        {11, "R1", "C01", "48", "R1", "2026-03-10", nullptr, "2026-03-10", 1000, "01"},
        {11, "R1", "C01", "26", "I1", "2026-01-10", "2026-02-09", "2026-03-12", 600, "01"},
        {11, "R1", "C01", "48", "R1", "2026-03-10", nullptr, "2026-03-12", -600, "01"},
        {11, "R1", "C01", "26", "I2", "2026-03-01", "2026-03-10", "2026-03-20", 300, "02"},
        {11, "R1", "C01", "48", "R1", "2026-03-10", nullptr, "2026-03-20", -300, "02"},
        {11, "R1", "C01", "26", "I3", "2026-01-15", "2026-01-15", "2026-04-02", 50, "01"},
        {11, "R1", "C01", "48", "R1", "2026-03-10", nullptr, "2026-04-02", -50, "01"},
        {12, "R2", "C02", "48", "R2", "2026-03-15", nullptr, "2026-03-15", 700, "02", "48", "美元", 100},
        {12, "R2", "C02", "26", "I7", "2026-03-15", "2026-03-16", "2026-03-16", 700, "02", "48", "美元", 100},
        {12, "R2", "C02", "48", "R2", "2026-03-15", nullptr, "2026-03-16", -700, "02", "48", "美元", -100},
        {13, "R3", "C01", "26", "I4", "2026-01-05", "2026-01-05", "2026-03-05", 200, "01"},
        {14, "R4", "C03", "48", "R4", "2026-03-05", nullptr, "2026-03-05", 400, "0101"},
        {14, "R4", "C03", "26", "I5", "2026-01-20", "2026-01-20", "2026-03-06", 400, "0101"},
        {14, "R4", "C03", "48", "R4", "2026-03-05", nullptr, "2026-03-06", -400, "0101"},
        {14, "R4", "C03", "26", "I8", "2026-01-20", "2026-01-20", "2026-03-06", 80, "0101", "9K"},
        {14, "R4", "C03", "26", "I6", "2026-02-01", "2026-02-01", "2026-03-07", 100, "0101"},
        {14, "R4", "C03", "26", "I6", "2026-02-01", "2026-02-01", "2026-03-07", -100, "0101"},
    };
    for (const Line& l : lines) {
        ColumnValues v{{"cFlag", "AR"},          {"cDwCode", l.partner},        {"iPeriod", 3},
                       {"dVouchDate", l.docDate}, {"dRegDate", l.regDate},       {"cVouchType", "48"},
                       {"cVouchID", l.receipt},   {"cCoVouchType", l.coType},    {"cCoVouchID", l.coId},
                       {"iDAmount", agingYuan(0)}, {"iCAmount", agingYuan(l.credit)}, {"iDAmount_f", agingYuan(0)},
                       {"iCAmount_f", agingYuan(l.foreign != 0 ? l.foreign : l.credit)},
                       {"cExch_Name", QString::fromUtf8(l.currency)}, {"cDeptCode", l.dept}, {"cPerson", "P1"},
                       {"cProcStyle", l.proc},    {"cSign", "Z"},                {"iFlag", 0},
                       {"iClosesID", l.line}};
        if (l.due) v.push_back({"cAccountPDate", l.due});
        db.insertRow("Ap_Detail", v);
    }
}

}  // namespace arap::test
