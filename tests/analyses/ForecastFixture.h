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
//   AP received goods
//     RK01 G01 audited, 05-15 due 06-15: I1 5 pcs 800                    -> 800 / 5
//     RK02 G01 audited red: I1 1 pc 160                                  -> -160 / -1
//     RK03 G01 not audited: 300                                          -> no row
#include "platform/db/Db.h"
#include "platform/db/Money.h"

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
                          Note{4, "FH04", "K02", "2026-06-02", "2026-07-02", "美元", 7, "王五", 0}}) {
        ColumnValues v{{"DLID", n.id}, {"cDLCode", n.code}, {"cVouchType", "05"}, {"dDate", n.date}, {"cCusCode", n.partner},
                       {"cDepCode", "01"}, {"cPersonCode", "P1"}, {"cexch_name", n.currency}, {"iExchRate", n.rate},
                       {"bReturnFlag", n.red}};
        if (n.due) v.push_back({"cAccountPDate", n.due});
        if (n.verifier) v.push_back({"cVerifier", n.verifier});
        db.insertRow("dispatchlist", v);
    }
    for (const Line& l : {Line{1, "I1", 10, 1000, 1000, 4, 400, 400}, Line{1, "I2", 3, 300, 300, 3, 300, 300},
                          Line{2, "I2", 2, 200, 200, 0, 0, 0}, Line{3, "I1", 5, 500, 500, 0, 0, 0},
                          Line{4, "I1", 1, 100, 700, 0, 0, 0}})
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

}  // namespace arap::test
