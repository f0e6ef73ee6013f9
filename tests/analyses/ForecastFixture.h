#pragma once
// A small book for the collection and payment forecast: goods delivered
// and received but not invoiced yet, shared by the view and forecast
// tests. Amounts in yuan.
//
//   AR dispatch notes (customers of the debt book are not needed here)
//     FH01 K01 audited, 05-10 due 05-20: I1 10 pcs 1000, 4 pcs 400 invoiced -> 600 / 6 open
//                                         I2 fully invoiced             -> no row
//     FH02 K01 audited return, 05-12: I2 2 pcs 200                       -> -200 / -2
//     FH03 K02 not audited: I1 500                                       -> no row
//     FH04 K02 audited in 美元: 100 USD = 700 local, none invoiced      -> 700 / 100 USD
//     FH05 K03 audited, due 05-30: I1 2000                               -> 2000 / 20
//   AP received goods
//     RK01 G01 audited, 05-15 due 06-15: I1 5 pcs 800                    -> 800 / 5
//     RK02 G01 audited red: I1 1 pc 160                                  -> -160 / -1
//     RK03 G01 not audited: 300                                          -> no row
#include "platform/db/Db.h"
#include "platform/db/Money.h"

#include <string>
#include <tuple>

namespace arap::test {

inline SqlValue fcYuan(double v) { return Money::fromCents(qRound64(v * 100)); }

inline void fillForecastGoods(Db& db)
{
    struct Note {
        int id;
        const char *code, *partner, *date, *due, *currency;
        double rate;
        const char* verifier;
        int red;
    };
    struct Line {
        int head;
        const char* inv;
        double qty, foreign, local, settledQty, settledForeign, settledLocal;
    };
    for (const Note& n : {Note{1, "FH01", "K01", "2026-05-10", "2026-05-20", "人民币", 1, "王五", 0},
                          Note{2, "FH02", "K01", "2026-05-12", nullptr, "人民币", 1, "王五", 1},
                          Note{3, "FH03", "K02", "2026-05-13", "2026-05-13", "人民币", 1, nullptr, 0},
                          Note{4, "FH04", "K02", "2026-06-02", "2026-07-02", "美元", 7, "王五", 0},
                          Note{5, "FH05", "K03", "2026-05-20", "2026-05-30", "人民币", 1, "王五", 0}}) {
        ColumnValues v{{"DLID", n.id}, {"cDLCode", n.code}, {"cVouchType", "05"}, {"dDate", n.date}, {"cCusCode", n.partner},
                       {"cDepCode", "01"}, {"cPersonCode", "P1"}, {"cexch_name", n.currency}, {"iExchRate", n.rate},
                       {"bReturnFlag", n.red}};
        if (n.due) v.push_back({"cAccountPDate", n.due});
        if (n.verifier) v.push_back({"cVerifier", n.verifier});
        db.insertRow("dispatchlist", v);
    }
    for (const Line& l : {Line{1, "I1", 10, 1000, 1000, 4, 400, 400}, Line{1, "I2", 3, 300, 300, 3, 300, 300},
                          Line{2, "I2", 2, 200, 200, 0, 0, 0}, Line{3, "I1", 5, 500, 500, 0, 0, 0},
                          Line{4, "I1", 1, 100, 700, 0, 0, 0}, Line{5, "I1", 20, 2000, 2000, 0, 0, 0}})
        db.insertRow("dispatchlists", {{"DLID", l.head}, {"cInvCode", l.inv}, {"iQuantity", l.qty}, {"iSum", fcYuan(l.foreign)},
                                       {"iNatSum", fcYuan(l.local)}, {"iSettleQuan", l.settledQty},
                                       {"iSettleSum", fcYuan(l.settledForeign)}, {"iNatSettleSum", fcYuan(l.settledLocal)}});

    for (const Note& n : {Note{1, "RK01", "G01", "2026-05-15", "2026-06-15", "人民币", 1, "赵六", 0},
                          Note{2, "RK02", "G01", "2026-05-16", "2026-06-16", "人民币", 1, "赵六", 1},
                          Note{3, "RK03", "G01", "2026-05-17", "2026-06-17", "人民币", 1, nullptr, 0}}) {
        ColumnValues v{{"ID", n.id}, {"cCode", n.code}, {"cVouchType", "01"}, {"dDate", n.date}, {"cAccountPDate", n.due},
                       {"cVenCode", n.partner}, {"cDepCode", "02"}, {"cPersonCode", "P1"}, {"cexch_name", n.currency},
                       {"iExchRate", n.rate}, {"bRedVouch", n.red}};
        if (n.verifier) v.push_back({"cHandler", n.verifier});
        db.insertRow("arap_GoodsIn", v);
    }
    for (const Line& l : {Line{1, "I1", 5, 800, 800, 0, 0, 0}, Line{2, "I1", 1, 160, 160, 0, 0, 0},
                          Line{3, "I2", 3, 300, 300, 0, 0, 0}})
        db.insertRow("arap_GoodsIns", {{"ID", l.head}, {"cInvCode", l.inv}, {"iQuantity", l.qty}, {"iOriSum", fcYuan(l.foreign)},
                                       {"iSum", fcYuan(l.local)}, {"iSettleQuan", l.settledQty},
                                       {"iOriSettleSum", fcYuan(l.settledForeign)}, {"iSettleSum", fcYuan(l.settledLocal)}});
}

// The forecast book: the goods above, a ledger with due dates around the
// bounds of a forecast from 2026-05-06 (a Wednesday; monthly bounds 06-01,
// 07-01, 08-01, 09-01; weekly 05-11, 05-18, 05-25, 06-01), advances,
// unaudited documents and classes of two grades.
//
//   class 01 (grade 1) > 0101 K01, 0102 K02; class 02 (grade 1, end) K03, K04
//   K01 invoices due 06-01 100, 06-02 200, 09-02 300, 05-01 40, 04-01 50;
//       other document due 05-20 70, contract settlement due 05-21 30,
//       receipt of 03-01 500 (an advance);
//       unaudited: invoice due 05-25 80, receipt of 04-01 20
//   K02 invoice in 美元 due 07-15 100 USD = 700; unaudited other document due 05-22 15
//   K03 invoice in 美元 due 05-20 100 USD = 700, settled by a receipt of
//       100 USD = 690: document currency 0, local 10
//   K04 only an unaudited receipt 30 and an unaudited refund 30
//   G01 (AP) purchase invoice 400, outsourcing invoice 300, other payable
//       60, contract settlement 25, all due 05-20; payment of 05-02 100
inline void fillForecastBook(Db& db)
{
    for (auto [code, name, grade, end] : {std::tuple{"01", "一类", 1, 0}, {"0101", "一类甲", 2, 1}, {"0102", "一类乙", 2, 1},
                                          {"02", "二类", 1, 1}})
        db.insertRow("CustomerClass", {{"cCCCode", code}, {"cCCName", name}, {"iCCGrade", grade}, {"bCCEnd", end}});
    db.insertRow("Department", {{"cDepCode", "01"}, {"cDepName", "销售部"}});
    db.insertRow("Department", {{"cDepCode", "02"}, {"cDepName", "采购部"}});
    db.insertRow("Person", {{"cPersonCode", "P1"}, {"cPersonName", "张三"}});
    db.insertRow("InventoryClass", {{"cInvCCode", "01"}, {"cInvCName", "材料"}});
    db.insertRow("Inventory", {{"cInvCode", "I1"}, {"cInvName", "钢板"}, {"cInvCCode", "01"}});
    db.insertRow("Inventory", {{"cInvCode", "I2"}, {"cInvName", "螺丝"}, {"cInvCCode", "01"}});
    for (auto [code, name, cls, iid] : {std::tuple{"K01", "甲商行", "0101", 1}, {"K02", "乙商行", "0102", 2},
                                        {"K03", "丙商行", "02", 3}, {"K04", "丁商行", "02", 4}})
        db.insertRow("Customer", {{"cCusCode", code}, {"cCusName", name}, {"cCusAbbName", QString::fromUtf8(name).left(1)},
                                  {"cCCCode", cls}, {"iid", iid}});
    db.insertRow("Vendor", {{"cVenCode", "G01"}, {"cVenName", "一号厂"}, {"cVenAbbName", "一厂"}, {"iid", 1}});

    struct Row {
        const char *flag, *partner, *date, *due, *type, *id, *coType, *coId;
        double debit, credit;
        const char* currency = "人民币";
        double foreign = 0;
        const char* inv = "I1";
    };
    const Row rows[] = {
        {"AR", "K01", "2026-04-20", "2026-06-01", "26", "SA", "26", "SA", 100, 0},
        {"AR", "K01", "2026-04-20", "2026-06-02", "26", "SB", "26", "SB", 200, 0},
        {"AR", "K01", "2026-04-20", "2026-09-02", "26", "SC", "26", "SC", 300, 0},
        {"AR", "K01", "2026-03-20", "2026-05-01", "26", "SD", "26", "SD", 40, 0},
        {"AR", "K01", "2026-03-01", "2026-04-01", "26", "SE", "26", "SE", 50, 0},
        {"AR", "K01", "2026-04-20", "2026-05-20", "R0", "OA", "R0", "OA", 70, 0, "人民币", 0, nullptr},
        {"AR", "K01", "2026-04-21", "2026-05-21", "60", "HA", "60", "HA", 30, 0, "人民币", 0, nullptr},
        {"AR", "K01", "2026-03-01", "2026-03-01", "48", "RA", "48", "RA", 0, 500, "人民币", 0, nullptr},
        {"AR", "K02", "2026-04-15", "2026-07-15", "26", "SF", "26", "SF", 700, 0, "美元", 100},
        {"AR", "K03", "2026-04-10", "2026-05-20", "26", "SG", "26", "SG", 700, 0, "美元", 100},
        {"AR", "K03", "2026-04-12", "2026-05-20", "48", "RB", "26", "SG", 0, 690, "美元", 100, nullptr},
        {"AP", "G01", "2026-04-20", "2026-05-20", "01", "PA", "01", "PA", 0, 400},
        {"AP", "G01", "2026-04-20", "2026-05-20", "11", "WA", "11", "WA", 0, 300},
        {"AP", "G01", "2026-04-20", "2026-05-20", "P0", "QA", "P0", "QA", 0, 60, "人民币", 0, nullptr},
        {"AP", "G01", "2026-04-20", "2026-05-20", "60", "HB", "60", "HB", 0, 25, "人民币", 0, nullptr},
        {"AP", "G01", "2026-05-02", "2026-05-02", "49", "FA", "49", "FA", 100, 0, "人民币", 0, nullptr},
    };
    for (const Row& r : rows) {
        const double f = r.foreign != 0 ? r.foreign : (r.debit != 0 ? r.debit : r.credit);
        ColumnValues v{{"cFlag", r.flag},          {"cDwCode", r.partner},      {"iPeriod", 4},
                       {"dVouchDate", r.date},     {"dRegDate", r.date},        {"cAccountPDate", r.due},
                       {"cVouchType", r.type},     {"cVouchID", r.id},          {"cCoVouchType", r.coType},
                       {"cCoVouchID", r.coId},     {"iDAmount", fcYuan(r.debit)}, {"iCAmount", fcYuan(r.credit)},
                       {"iDAmount_f", fcYuan(r.debit != 0 ? f : 0)}, {"iCAmount_f", fcYuan(r.credit != 0 ? f : 0)},
                       {"cExch_Name", r.currency}, {"cDeptCode", r.flag == std::string("AP") ? "02" : "01"},
                       {"cPerson", "P1"},          {"cProcStyle", r.type},      {"cSign", "Z"}, {"iFlag", 0}};
        if (r.inv) v.push_back({"cInvCode", r.inv});
        db.insertRow("Ap_Detail", v);
    }

    // Unaudited: a sales invoice and a receipt of K01, an other document of
    // K02, a receipt and a refund of K04 that cancel out.
    db.insertRow("SaleBillVouch", {{"SBVID", 1}, {"cSBVCode", "US1"}, {"cVouchType", "26"}, {"dDate", "2026-05-05"},
                                   {"cAccountPDate", "2026-05-25"}, {"cCusCode", "K01"}, {"cexch_name", "人民币"},
                                   {"bReturnFlag", 0}, {"cDepCode", "01"}, {"cPersonCode", "P1"}});
    db.insertRow("SaleBillVouchs", {{"SBVID", 1}, {"cInvCode", "I1"}, {"iQuantity", 2.0}, {"iNatSum", fcYuan(80)},
                                    {"iSum", fcYuan(80)}});
    db.insertRow("Ap_Vouch", {{"cFlag", "AR"}, {"cVouchType", "R0"}, {"cVouchID", "UO1"}, {"dVouchDate", "2026-05-02"},
                              {"cAccountPDate", "2026-05-22"}, {"cDwCode", "K02"}, {"cDeptCode", "01"}, {"cPerson", "P1"},
                              {"bd_c", 1}, {"cexch_name", "人民币"}, {"iAmount", fcYuan(15)}, {"iAmount_f", fcYuan(15)},
                              {"iRAmount", fcYuan(15)}, {"iRAmount_f", fcYuan(15)}});
    struct Bill {
        const char *type, *id, *partner, *date;
        double amount;
    };
    for (const Bill& b : {Bill{"48", "UR1", "K01", "2026-04-01", 20}, Bill{"48", "UR2", "K04", "2026-05-08", 30},
                          Bill{"49", "UR3", "K04", "2026-05-09", 30}})
        db.insertRow("Ap_CloseBill", {{"cFlag", "AR"}, {"cVouchType", b.type}, {"cVouchID", b.id}, {"cDwCode", b.partner},
                                      {"dVouchDate", b.date}, {"cexch_name", "人民币"}, {"iAmount", fcYuan(b.amount)},
                                      {"iAmount_f", fcYuan(b.amount)}, {"cDeptCode", "01"}, {"cPerson", "P1"}});
    fillForecastGoods(db);
}

}  // namespace arap::test
