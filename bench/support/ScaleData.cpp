/*
 * Fills a database with generated documents of one year and their ledger rows, and removes them
 * again. fillScaleSet writes the master rows, then the document heads from a row counter, the
 * lines selected from those heads, and the ledger rows selected from the audited documents; later
 * steps read the rows of earlier ones, so the order matters. fillOthersAndBills does the parts
 * both sides share, steered by a SideOf. Generated documents are found again only by their code
 * prefix, so a second fill needs a clear first, and a foreign code with such a prefix would be
 * taken along.
 */
#include "support/ScaleData.h"

#include "platform/db/Db.h"

namespace arap::bench {

namespace {

// Every generated code starts with this letter, so clearing finds them.
const QString kPrefix = QStringLiteral("Z");

// The row counter 0 … n − 1 the set forms read.
QString counter() { return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "); }

// Document i's fields as SQL over the counter's i: its number, date,
// period, customer, amount and whether it is audited.
QString number(const char* kind) { return QStringLiteral("'Z%1' || CAST(10000000 + i AS TEXT)").arg(QLatin1String(kind)); }
// The same month as in date(), so the iPeriod of a receipt or payment agrees with its date.
QString month() { return QStringLiteral("(1 + i % 12)"); }
// Days stop at 28, so the date exists in any month. Row 14 gives month 1 + 2 = 03 and day 1 + 14 =
// 15.
QString date(int year)
{
    return QStringLiteral("'%1-' || CASE WHEN 1 + i % 12 < 10 THEN '0' ELSE '' END || CAST(1 + i % 12 AS TEXT) || '-' || "
                          "CASE WHEN 1 + i % 28 < 10 THEN '0' ELSE '' END || CAST(1 + i % 28 AS TEXT)")
        .arg(year);
}
// Brings a placeholder of its own: the partner count is bound second, after the counter's. The
// CAST gives it an integer type for the modulo, and it must not be 0.
QString customerOf() { return QStringLiteral("'ZC' || CAST(100000 + i % CAST(? AS INTEGER) AS TEXT)"); }
// Runs from 1000000 to 2268800: row 5 gives (10000 + 65) × 100 = 1006500.
QString amount() { return QStringLiteral("CAST((10000 + (i % 977) * 13) * 100 AS BIGINT)"); }
// Unless all are audited, rows 0, 10, 20 and so on get NULL. The ledger inserts test the stored
// name for NULL, so those documents get no ledger row.
QString checker(bool all)
{
    return all ? QStringLiteral("'审核'") : QStringLiteral("CASE WHEN i % 10 = 0 THEN NULL ELSE '审核' END");
}
// Has to use the same condition as checker(), since Ap_Vouch stores both.
QString checked(bool all) { return all ? QStringLiteral("1") : QStringLiteral("CASE WHEN i % 10 = 0 THEN 0 ELSE 1 END"); }

}  // namespace

// Repeats the formula of the SQL that inserts the customers: customer 3 is ZC100003.
QString ScaleSet::customer(int i) { return QStringLiteral("ZC%1").arg(100000 + i); }
QString ScaleSet::vendor(int i) { return QStringLiteral("ZV%1").arg(100000 + i); }

namespace {

// The other documents, receipts or payments and the ledger rows of one
// side; the invoices apart, as their tables differ.
struct SideOf {
    const char* flag;     // 'AR' / 'AP'
    const char* partner;  // code prefix: ZC customers, ZV vendors
    const char* other;    // other document type, receipt or payment type
    const char* bill;
    const char* letter;   // number letters: R/K receivables, P/F payables
    const char* billLetter;
    // 1 puts the document on the debit side of the ledger and the receipt on the credit side; 0
    // puts the document on the credit side and the payment on the debit side.
    int bd;               // the other document's direction
};
// clearScaleSet repeats these types and letters as literals: R0 and R give the link R0ZR10000000,
// which it finds with 'R0ZR%'. A change here needs the same change there.
constexpr SideOf kReceivables{"AR", "ZC", "R0", "48", "R", "K", 1};
constexpr SideOf kPayables{"AP", "ZV", "P0", "49", "P", "F", 0};

QString partnerOf(const SideOf& s)
{
    return QStringLiteral("'%1' || CAST(100000 + i % CAST(? AS INTEGER) AS TEXT)").arg(QLatin1String(s.partner));
}

// The SELECT appended to this must give 26 values in exactly this order, the debit pair before the
// credit pair.
QString ledgerInsert()
{
    return QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchSType, cVouchID, dVouchDate, dRegDate, cDigest, cDwCode, "
        "cDeptCode, cExch_Name, iExchRate, iDAmount, iDAmount_f, iCAmount, iCAmount_f, cProcStyle, cCancelNo, bPrePay, iFlag, "
        "cCoVouchType, cCoVouchID, cSign, cCode, iClosesID, iCoClosesID) ");
}

// Other documents and receipts (payments), one line each, with the ledger
// rows of the audited ones.
void fillOthersAndBills(Db& db, const SideOf& s, int others, int bills, int partners, int y, bool all)
{
    const QString flag = QLatin1String(s.flag);
    const QString other = QLatin1String(s.other);
    const QString bill = QLatin1String(s.bill);
    const QString numberOther = number(s.letter);
    const QString numberBill = number(s.billLetter);
    // The counter always yields its first row: no documents, no insert.
    if (others > 0)
        db.exec(counter() + QStringLiteral("INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, cDeptCode, "
                                           "cCode, cDigest, bd_c, cexch_name, iExchRate, iAmount, iAmount_f, iRAmount, iRAmount_f, "
                                           "cOperator, cCheckMan, bChecked) SELECT '%6' || %1, '%7', '%6', %1, %2, %3, 'ZB1', "
                                           "'1122', '单据', %8, '人民币', 1, %4, %4, %4, %4, '基准', %5, "
                                           "%9 FROM n")
                                .arg(numberOther, date(y), partnerOf(s), amount(), checker(all), other, flag)
                                .arg(s.bd)
                                .arg(checked(all)),
                {others, partners});
    // One line per head, with the head's amounts and, through 1 - bd_c, the opposite direction. It
    // selects by prefix, not by what this call inserted.
    db.exec(QStringLiteral("INSERT INTO Ap_Vouchs (cLink, bd_c, cCode, cDigest, iAmount, iAmount_f, cExch_Name, iExchRate) "
                           "SELECT cLink, 1 - bd_c, '6001', cDigest, iAmount, iAmount_f, '人民币', 1 FROM Ap_Vouch "
                           "WHERE cFlag = ? AND cVouchType = ? AND cVouchID LIKE 'Z%'"),
            {flag, other});
    db.exec(counter() + QStringLiteral("INSERT INTO Ap_CloseBill (cFlag, cVouchType, cVouchID, dVouchDate, iPeriod, cDwCode, "
                                       "cSSCode, cexch_name, iExchRate, iAmount, iAmount_f, iRAmount, iRAmount_f, cCode, "
                                       "cDigest, cOperator, cCheckMan) SELECT '%7', '%8', %1, %2, %3, %4, '1', '人民币', 1, "
                                       "%5, %5, %5, %5, '1002', '结算', '基准', %6 FROM n")
                            .arg(numberBill, date(y), month(), partnerOf(s), amount(), checker(all), flag, bill),
            {bills, partners});
    // iID is read from the saved heads, so this has to follow the insert above.
    db.exec(QStringLiteral("INSERT INTO Ap_CloseBills (iID, iType, cCusVen, iAmt, iAmt_f, iRAmt, iRAmt_f, cKm) "
                           "SELECT iID, 0, cDwCode, iAmount, iAmount_f, iRAmount, iRAmount_f, '1122' FROM Ap_CloseBill "
                           "WHERE cFlag = ? AND cVouchType = ? AND cVouchID LIKE 'Z%'"),
            {flag, bill});
    // The side's debit is the receivables' document and the payables'
    // payment.
    const bool ar = s.bd == 1;
    // Row 5 of the receivables becomes iDAmount 1006500 and iCAmount 0; for the payables the two
    // change places. The period is cut from the date's sixth and seventh characters, so 06 gives
    // 6.
    db.exec(ledgerInsert() + QStringLiteral("SELECT cFlag, CAST(substr(dVouchDate, 6, 2) AS INTEGER), cVouchType, '2', cVouchID, "
                                            "dVouchDate, dVouchDate, cDigest, cDwCode, 'ZB1', '人民币', 1, %1, %2, %3, %4, "
                                            "cVouchType, '', 0, 0, cVouchType, cVouchID, 'Z', '1122', 0, 0 FROM Ap_Vouch "
                                            "WHERE cFlag = ? AND cVouchID LIKE 'Z%' AND cCheckMan IS NOT NULL")
                                 .arg(ar ? "iAmount" : "0", ar ? "iAmount_f" : "0", ar ? "0" : "iAmount", ar ? "0" : "iAmount_f"),
            {flag});
    // Debit and credit are swapped against the insert above. iClosesID carries the bill's iID,
    // where the other ledger inserts write 0.
    db.exec(ledgerInsert() + QStringLiteral("SELECT cFlag, iPeriod, cVouchType, '0', cVouchID, dVouchDate, dVouchDate, cDigest, "
                                            "cDwCode, 'ZB1', '人民币', 1, %1, %2, %3, %4, cVouchType, '', 0, 0, cVouchType, "
                                            "cVouchID, 'Z', '1122', iID, 0 FROM Ap_CloseBill "
                                            "WHERE cFlag = ? AND cVouchID LIKE 'Z%' AND cCheckMan IS NOT NULL")
                                 .arg(ar ? "0" : "iAmount", ar ? "0" : "iAmount_f", ar ? "iAmount" : "0", ar ? "iAmount_f" : "0"),
            {flag});
}

}  // namespace

// Receipts take what the integer divisions leave, so the three kinds add up to size: 1000 gives
// 400 invoices, 200 others, 400 receipts and 20 customers; 7 gives 2, 1 and 4 with one customer.
ScaleMix ScaleMix::ofSize(int size)
{
    ScaleMix m;
    m.customers = std::max(1, size / 50);
    m.invoices = size * 2 / 5;
    m.others = size / 5;
    m.receipts = size - m.invoices - m.others;
    return m;
}

ScaleSet fillScaleSet(Db& db, int size, bool payables) { return fillScaleSet(db, ScaleMix::ofSize(size), payables); }

ScaleSet fillScaleSet(Db& db, const ScaleMix& mix, bool payables)
{
    ScaleSet set;
    set.documents = mix.invoices + mix.others + mix.receipts;
    // At least one, as the partner formulas take the row number modulo this count. The vendors use
    // the same count.
    set.customers = std::max(1, mix.customers);
    const int invoices = mix.invoices;
    const int others = mix.others;
    const int receipts = mix.receipts;
    const bool all = mix.allAudited;
    const int y = set.year;
    Transaction t(db);
    // Periods and the department may exist already and are then left as they are; clearScaleSet
    // does not remove them. A period ends the day before the next month's first, which covers
    // February in leap years.
    for (int m = 1; m <= 12; ++m)
        db.exec(QStringLiteral("INSERT INTO arap_Period (iPeriod, dBegin, dEnd) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                {m, QDate(y, m, 1), QDate(y, m, 1).addMonths(1).addDays(-1)});
    db.exec(QStringLiteral("INSERT INTO Department (cDepCode, cDepName, bDepEnd) VALUES ('ZB1', '销售部', 1) ON CONFLICT DO NOTHING"));
    // Customer ids start at 800000 and vendor ids at 900000, so the two ranges stay apart up to
    // 100000 partners.
    db.exec(counter() + QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, cCusDepart, iCusCreLine, iid) "
                                       "SELECT 'ZC' || CAST(100000 + i AS TEXT), '客户' || CAST(i AS TEXT), "
                                       "'ZC' || CAST(i AS TEXT), 'ZB1', CAST(500000000000 AS BIGINT), 800000 + i FROM n"),
            {set.customers});

    // Sales invoices, one line each, the head keeping the sums of its
    // lines as the invoice service writes them; the audited ones with
    // their ledger row.
    db.exec(counter() + QStringLiteral("INSERT INTO SaleBillVouch (cSBVCode, cVouchType, dDate, cCusCode, cDepCode, cexch_name, "
                                       "iExchRate, iTaxRate, cMaker, cChecker, cVerifier, iLinesAmount_f, iLinesAmount) "
                                       "SELECT %1, '26', %2, %3, 'ZB1', '人民币', 1, 13, '基准', %4, %4, %5, %5 FROM n")
                            .arg(number("S"), date(y), customerOf(), checker(all), amount()),
            {invoices, set.customers});
    db.exec(QStringLiteral("INSERT INTO SaleBillVouchs (SBVID, cInvCode, iQuantity, iTaxUnitPrice, iNatSum, iSum, iMoneySum, "
                           "iExchSum, cIncomeSub) SELECT SBVID, 'I1', 1, 100, iLinesAmount, iLinesAmount_f, 0, 0, '6001' "
                           "FROM SaleBillVouch WHERE cSBVCode LIKE 'ZS%'"));
    fillOthersAndBills(db, kReceivables, others, receipts, set.customers, y, all);
    // With one line per invoice the join gives one ledger row for an audited invoice, its amount
    // on the debit side. Unaudited ones have no cVerifier and drop out.
    db.exec(ledgerInsert() + QStringLiteral("SELECT 'AR', CAST(substr(h.dDate, 6, 2) AS INTEGER), '26', '1', h.cSBVCode, h.dDate, "
                                            "h.dDate, '销售发票', h.cCusCode, 'ZB1', '人民币', 1, l.iNatSum, l.iSum, 0, 0, '26', '', "
                                            "0, 0, '26', h.cSBVCode, 'Z', '1122', 0, 0 FROM SaleBillVouch h "
                                            "INNER JOIN SaleBillVouchs l ON l.SBVID = h.SBVID "
                                            "WHERE h.cSBVCode LIKE 'ZS%' AND h.cVerifier IS NOT NULL"));

    if (payables) {
        // The same on the payables side: vendors, purchase invoices, other
        // documents and payments.
        db.exec(counter() + QStringLiteral("INSERT INTO Vendor (cVenCode, cVenName, cVenAbbName, iVenCreLine, iid) "
                                           "SELECT 'ZV' || CAST(100000 + i AS TEXT), '供应商' || CAST(i AS TEXT), "
                                           "'ZV' || CAST(i AS TEXT), CAST(500000000000 AS BIGINT), 900000 + i FROM n"),
                {set.customers});
        db.exec(counter() + QStringLiteral("INSERT INTO PurBillVouch (cPBVCode, cPBVBillType, dPBVDate, cVenCode, cDepCode, "
                                           "cExch_Name, cExchRate, iPBVTaxRate, cPBVMaker, cPBVVerifier, iNetLock, "
                                           "iLinesAmount_f, iLinesAmount) SELECT %1, '01', %2, %3, 'ZB1', '人民币', 1, 13, "
                                           "'基准', %4, 0, %5, %5 FROM n")
                                .arg(number("B"), date(y), partnerOf(kPayables), checker(all), amount()),
                {invoices, set.customers});
        // The unit paid is the vendor, as the invoice service fills it.
        db.exec(QStringLiteral("UPDATE PurBillVouch SET cUnitCode = cVenCode WHERE cPBVCode LIKE 'ZB%'"));
        // Reads PBVID and the amounts from the heads, so it has to run after them and before the
        // ledger insert, which joins these lines.
        db.exec(QStringLiteral("INSERT INTO PurBillVouchs (PBVID, cInvCode, iPBVQuantity, iOriSum, iSum) "
                               "SELECT PBVID, 'I1', 1, iLinesAmount_f, iLinesAmount FROM PurBillVouch WHERE cPBVCode LIKE 'ZB%'"));
        fillOthersAndBills(db, kPayables, others, receipts, set.customers, y, all);
        // Mirrors the sales ledger insert: debit 0 and the line's sums as credit.
        db.exec(ledgerInsert() + QStringLiteral("SELECT 'AP', CAST(substr(h.dPBVDate, 6, 2) AS INTEGER), '01', '1', h.cPBVCode, "
                                                "h.dPBVDate, h.dPBVDate, '采购发票', h.cVenCode, 'ZB1', '人民币', 1, 0, 0, "
                                                "l.iSum, l.iOriSum, '01', '', 0, 0, '01', h.cPBVCode, 'Z', '2202', 0, 0 "
                                                "FROM PurBillVouch h INNER JOIN PurBillVouchs l ON l.PBVID = h.PBVID "
                                                "WHERE h.cPBVCode LIKE 'ZB%' AND h.cPBVVerifier IS NOT NULL"));
    }
    t.commit();
    return set;
}

// Invoice and bill lines go before their heads, because they are found through the heads' codes;
// with the heads gone first they would stay behind. On a database without a generated set nothing
// matches and nothing is deleted.
void clearScaleSet(Db& db)
{
    Transaction t(db);
    // Goes by partner code, not by document number, so ledger rows of other documents for these
    // partners go too.
    db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE (cFlag = 'AR' AND cDwCode LIKE 'ZC%') OR (cFlag = 'AP' AND cDwCode LIKE 'ZV%')"));
    db.exec(QStringLiteral("DELETE FROM PurBillVouchs WHERE PBVID IN (SELECT PBVID FROM PurBillVouch WHERE cPBVCode LIKE 'ZB%')"));
    db.exec(QStringLiteral("DELETE FROM PurBillVouch WHERE cPBVCode LIKE 'ZB%'"));
    db.exec(QStringLiteral("DELETE FROM SaleBillVouchs WHERE SBVID IN (SELECT SBVID FROM SaleBillVouch WHERE cSBVCode LIKE 'ZS%')"));
    db.exec(QStringLiteral("DELETE FROM SaleBillVouch WHERE cSBVCode LIKE 'ZS%'"));
    // cLink is the type followed by the number, so these lines are found without their heads.
    db.exec(QStringLiteral("DELETE FROM Ap_Vouchs WHERE cLink LIKE 'R0ZR%' OR cLink LIKE 'P0ZP%'"));
    db.exec(QStringLiteral("DELETE FROM Ap_Vouch WHERE cVouchID LIKE 'ZR%' OR cVouchID LIKE 'ZP%'"));
    db.exec(QStringLiteral("DELETE FROM Ap_CloseBills WHERE iID IN (SELECT iID FROM Ap_CloseBill WHERE cVouchID LIKE 'ZK%' "
                           "OR cVouchID LIKE 'ZF%')"));
    db.exec(QStringLiteral("DELETE FROM Ap_CloseBill WHERE cVouchID LIKE 'ZK%' OR cVouchID LIKE 'ZF%'"));
    db.exec(QStringLiteral("DELETE FROM Customer WHERE cCusCode LIKE 'ZC%'"));
    db.exec(QStringLiteral("DELETE FROM Vendor WHERE cVenCode LIKE 'ZV%'"));
    t.commit();
}

}  // namespace arap::bench
