/*
 * Writes test data straight into the tables with insertRow, so no audit or posting engine runs and
 * nothing checks that the amounts agree. A row is described as plain text and numbers in a struct,
 * and one function turns it into an insert into Ap_Detail. The cash sale builds on that: it writes
 * the invoice, its lines and the cash bill first, reads their ids back, and then derives the
 * ledger rows from them, since those rows refer to the ids. No transaction is opened here; a
 * caller that wants the whole set to stand or fall together has to open one.
 */
#pragma once
// Ledger rows of processings that no posting of ours writes yet (exchange
// differences, red-letter offsets, cash settlements), in the shapes the
// postings leave them: one row per document side, the processing's code
// and number, this side's flag, no voucher.
#include "platform/db/Db.h"
#include "platform/db/Money.h"
#include "platform/db/SqlValue.h"

#include <QDate>
#include <QString>
#include <vector>

namespace arap::test {

// The text fields are bare pointers that own nothing, so whatever they point to must live until
// insertLedgerRow has returned. The cash sale fills this struct with designated initializers,
// which C++ accepts in declaration order alone: moving a field here can stop that code from
// compiling.
struct LedgerRow {
    const char* proc = "9M";       // cProcStyle
    const char* cancelNo = "HD1";  // the processing's number
    const char* side = "AR";
    const char* type = "26";        // the document the row concerns
    const char* number = "S1";
    const char* debit = "0";        // local amounts
    const char* credit = "0";
    const char* code = nullptr;     // the account posted to; nullptr: Null
    qint64 line = 0;                // iBVid
    qint64 closeLine = 0;           // iCoClosesID
    const char* guid = nullptr;     // BalancesGUID
    bool prepay = false;
    const char* coType = nullptr;   // nullptr: type
    const char* coNumber = nullptr; // nullptr: number
    const char* partner = nullptr;  // nullptr: C001 on AR, V001 on AP
    const char* currency = "美元";
    double rate = 6.5;
    // Foreign amounts are not worked out from the rate. A row of 10.00 at 6.5 needs debitF "10"
    // and debit "65"; with debit alone the foreign column stays zero.
    const char* debitF = "0";
    const char* creditF = "0";
    const char* itemClass = nullptr;
    const char* itemCode = nullptr;
    int flag = 0;                   // iFlag
    const char* pzid = nullptr;     // a voucher already made
    QDate date = QDate(2025, 6, 20);  // dRegDate and dVouchDate
    const char* settleStyle = nullptr;
    const char* inventory = nullptr;
    double debitQ = 0;
    double creditQ = 0;
};

// Null and empty differ here: nullptr becomes SQL Null, while "" is passed on as a text value.
inline SqlValue rowText(const char* t) { return t ? SqlValue(QString::fromUtf8(t)) : SqlValue(kNull); }

// Text that does not parse becomes zero without an error, so a mistyped amount shows up as a row
// of 0 and not as a failed setup.
inline Money amountOf(const char* t) { return Money::parse(QString::fromLatin1(t)).value_or(Money()); }

// The period is the month of the date, whatever the year, and the same date fills the document,
// registration and voucher date columns. Without its own counter document a row points at itself:
// type "26", number "S1" also become cCoVouchType and cCoVouchID.
inline void insertLedgerRow(Db& db, const LedgerRow& r)
{
    // Anything other than exactly "AP" gets the customer as its default partner, though cFlag
    // still stores the side as given.
    const bool ap = QLatin1String(r.side) == QLatin1String("AP");
    db.insertRow("Ap_Detail",
                 {{"cFlag", r.side},
                  {"iPeriod", r.date.month()},
                  {"cVouchType", r.type},
                  {"cVouchID", r.number},
                  {"dVouchDate", r.date},
                  {"dRegDate", r.date},
                  {"dPZDate", r.date},
                  {"cDigest", "汇兑 O'Neil"},
                  {"cDwCode", r.partner ? r.partner : (ap ? "V001" : "C001")},
                  {"cDeptCode", "01"},
                  {"cPerson", "P01"},
                  {"cInvCode", rowText(r.inventory)},
                  {"cExch_Name", r.currency},
                  {"iExchRate", r.rate},
                  {"iDAmount", amountOf(r.debit)},
                  {"iCAmount", amountOf(r.credit)},
                  {"iDAmount_f", amountOf(r.debitF)},
                  {"iCAmount_f", amountOf(r.creditF)},
                  {"iDAmount_s", r.debitQ},
                  {"iCAmount_s", r.creditQ},
                  {"cSSCode", rowText(r.settleStyle)},
                  {"cProcStyle", r.proc},
                  {"cCancelNo", r.cancelNo},
                  {"bPrePay", r.prepay ? 1 : 0},
                  {"iFlag", r.flag},
                  {"cCoVouchType", r.coType ? r.coType : r.type},
                  {"cCoVouchID", r.coNumber ? r.coNumber : r.number},
                  {"cCode", rowText(r.code)},
                  {"cItem_Class", rowText(r.itemClass)},
                  {"cItemCode", rowText(r.itemCode)},
                  {"cDefine1", "甲"},
                  {"iCoClosesID", r.closeLine},
                  {"BalancesGUID", rowText(r.guid)},
                  {"iBVid", r.line},
                  {"cPZID", rowText(r.pzid)}});
}

// An invoice settled in cash when it was entered, as its audit leaves it
// (local currency): the invoice with its lines (settled), the cash bill of
// one line (closed), and the rows of "XJ" under "JZ" + type + number: per
// line the invoice's own row and the bill's settlement row, then the money
// row (flag 5).
struct CashLine {
    const char* net;
    const char* tax;
    const char* account = nullptr;  // cIncomeSub / cDebitHead
};
// For payables, side and type have to be changed together, as the default type belongs to a sales
// invoice. With no lines the bill and the money row are still written, with a total of zero.
struct CashSale {
    const char* side = "AR";
    const char* type = "26";  // "26"-"29", "01"-"06", "11"-"13"
    const char* number = "XS1";
    std::vector<CashLine> lines;
    bool money = true;         // the money row
    bool moneyOtherColumn = false;  // the money row's amount not in its usual column (AR credit, AP debit)
    const char* bill = "XB1";
};

// The defaults give "JZ26XS1". The bill and its ledger rows both carry this number, which is what
// ties them to one processing.
inline QString cashCancelNo(const CashSale& c) { return QStringLiteral("JZ%1%2").arg(QString::fromUtf8(c.type), QString::fromUtf8(c.number)); }

// The invoice's line ids.
inline std::vector<qint64> insertCashSale(Db& db, const CashSale& c)
{
    const bool ap = QLatin1String(c.side) == QLatin1String("AP");
    const QString type = QString::fromUtf8(c.type);
    // This matters on the payable side alone, where it picks the tables: "11" goes to
    // OM_PurBillVouch, "01" to PurBillVouch.
    const bool om = type.startsWith(u'1');
    const char* partner = ap ? "V001" : "C001";
    const QDate date(2025, 6, 20);
    Money total;
    std::vector<qint64> ids;
    if (!ap) {
        db.insertRow("SaleBillVouch", {{"cSBVCode", c.number}, {"cVouchType", c.type}, {"dDate", date}, {"cCusCode", partner},
                                       {"cDepCode", "01"}, {"cPersonCode", "P01"}, {"cexch_name", "人民币"}, {"iExchRate", 1.0},
                                       {"cMemo", "现结销售"}, {"cMaker", "开票人"}, {"cChecker", "复核人"}, {"cVerifier", "李会计"},
                                       {"bpayment", 1}});
    } else {
        db.insertRow(om ? "OM_PurBillVouch" : "PurBillVouch",
                     {{"cPBVCode", c.number}, {"cPBVBillType", c.type}, {"dPBVDate", date}, {"cVenCode", partner}, {"cUnitCode", partner},
                      {"cDepCode", "01"}, {"cPersonCode", "P01"}, {"cExch_Name", "人民币"}, {"cExchRate", 1.0}, {"cPBVMemo", "现结采购"},
                      {"cPBVMaker", "采购员"}, {"cPBVVerifier", "李会计"}, {"bpayment", 1}});
    }
    // The head's id is looked up by number, so the number must be unused in its table; otherwise
    // the lines could be attached to an older invoice.
    const qint64 head = ap ? db.scalar(QStringLiteral("SELECT PBVID FROM %1 WHERE cPBVCode = ?").arg(om ? "OM_PurBillVouch" : "PurBillVouch"),
                                       {c.number}).toLongLong()
                           : db.scalar("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = ?", {c.number}).toLongLong();
    for (const CashLine& l : c.lines) {
        const Money net = amountOf(l.net);
        const Money tax = amountOf(l.tax);
        // The total grows by net plus tax, so a line of "100" and "13" adds 113. The bill, its
        // line and the money row all use this sum.
        total += net + tax;
        if (!ap) {
            db.insertRow("SaleBillVouchs", {{"SBVID", head}, {"cInvCode", "I001"}, {"iQuantity", 2.0}, {"iNatMoney", net},
                                            {"iMoney", net}, {"iNatTax", tax}, {"iTax", tax}, {"iNatSum", net + tax},
                                            {"iSum", net + tax}, {"iMoneySum", net + tax}, {"iExchSum", net + tax},
                                            {"cIncomeSub", rowText(l.account)}});
            // The highest id is the line just inserted as long as ids rise and nobody else writes
            // in between. The ids keep the order of c.lines, which the ledger loop below relies on
            // when it indexes both together.
            ids.push_back(db.scalar("SELECT MAX(AutoID) FROM SaleBillVouchs").toLongLong());
        } else {
            const char* lines = om ? "OM_PurBillVouchs" : "PurBillVouchs";
            db.insertRow(lines, {{"PBVID", head}, {"cInvCode", "I001"}, {"iPBVQuantity", 2.0}, {"iMoney", net}, {"iOriMoney", net},
                                 {"iTaxPrice", tax}, {"iOriTaxPrice", tax}, {"iSum", net + tax}, {"iOriSum", net + tax},
                                 {"iTotal", net + tax}, {"iOriTotal", net + tax}, {"cDebitHead", rowText(l.account)}});
            ids.push_back(db.scalar(QStringLiteral("SELECT MAX(ID) FROM %1").arg(QLatin1String(lines))).toLongLong());
        }
    }
    const char* billType = ap ? "49" : "48";
    db.insertRow("Ap_CloseBill", {{"cFlag", c.side}, {"cVouchType", billType}, {"cVouchID", c.bill}, {"dVouchDate", date},
                                  {"iPeriod", 6}, {"cDwCode", partner}, {"cDeptCode", "01"}, {"cPerson", "P01"}, {"cSSCode", "3"},
                                  {"cNoteNo", "ZP-1"}, {"cDigest", "现结"}, {"cexch_name", "人民币"}, {"iExchRate", 1.0},
                                  {"iAmount", total}, {"iAmount_f", total}, {"cItem_Class", "00"}, {"cItemCode", "J1"},
                                  {"cOperator", "出纳"}, {"cCheckMan", "李会计"},
                                  {"cCancelNo", cashCancelNo(c)}});
    // The side is part of the lookup because a receivable and a payable bill may share a number.
    const qint64 billId = db.scalar("SELECT iID FROM Ap_CloseBill WHERE cVouchID = ? AND cFlag = ?", {c.bill, c.side}).toLongLong();
    db.insertRow("Ap_CloseBills", {{"iID", billId}, {"iType", 0}, {"cCusVen", partner}, {"iAmt", total}, {"iAmt_f", total}});
    const qint64 billLine = db.scalar("SELECT MAX(ID) FROM Ap_CloseBills").toLongLong();

    // Kept in a variable because each row holds just a pointer into these bytes; a temporary would
    // be gone before the insert. The amount text in the lambda is held for the same reason.
    const QByteArray cancelNo = cashCancelNo(c).toUtf8();
    auto row = [&](const char* rowType, const char* rowNumber, const Money& amount, bool debit, qint64 line, int flag, qint64 close) {
        const QByteArray a = amount.toString(2).toLatin1();
        // The counter document is the invoice for all rows, including those whose own type and
        // number are the bill's. Foreign amounts equal the local ones, as the rate is 1, and
        // quantities stay 0.
        LedgerRow r{.proc = "XJ", .cancelNo = cancelNo.constData(), .side = c.side, .type = rowType, .number = rowNumber,
                    .debit = debit ? a.constData() : "0", .credit = debit ? "0" : a.constData(), .code = ap ? "2202" : "1122",
                    .line = line, .closeLine = close, .coType = c.type, .coNumber = c.number, .currency = "人民币", .rate = 1,
                    .debitF = debit ? a.constData() : "0", .creditF = debit ? "0" : a.constData(), .flag = flag,
                    .settleStyle = flag == 5 ? "3" : nullptr, .inventory = "I001"};
        insertLedgerRow(db, r);
    };
    // The two rows of a line cancel out. On receivables a line of 113 gives the invoice a debit of
    // 113 and the bill a credit of 113; on payables the columns swap. Both name the invoice line,
    // but the settlement row alone also names the bill's line.
    for (size_t i = 0; i < c.lines.size(); ++i) {
        const Money sum = amountOf(c.lines[i].net) + amountOf(c.lines[i].tax);
        row(c.type, c.number, sum, !ap, ids[i], 0, 0);
        row(billType, c.bill, sum, ap, ids[i], 0, billLine);
    }
    // The comparison works as an exclusive or: payables go to debit and receivables to credit, and
    // moneyOtherColumn flips either. The row carries the whole total once, with no invoice line.
    if (c.money) row(billType, c.bill, total, ap != c.moneyOtherColumn, 0, 5, 0);
    return ids;
}

}  // namespace arap::test
