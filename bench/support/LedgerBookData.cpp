/*
 * Fills an account database with a general ledger computed from row numbers alone, so the same
 * sizes give the same rows. Short lists go in row by row; the large ones are INSERT … SELECT
 * statements over a recursive counter, which builds the rows inside the database. Partner,
 * department and person codes in the ledger lines are not looked up but rebuilt with the formulas
 * that created the master rows, so a changed range or offset has to change in both places. One
 * transaction spans it all and is committed at the end.
 */
#include "support/LedgerBookData.h"

#include "platform/db/Db.h"

namespace arap::bench {

namespace {

// Yields i from 0 to count − 1: a count of 3 gives 0, 1, 2. The first row comes out whatever the
// count is. The text stands in front of the statement, which makes the count its first bound
// value.
QString counter() { return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "); }

}  // namespace

// Must agree with the SQL below, which builds 'K' || CAST(100000 + i AS TEXT): customer 7 is
// K100007.
QString bookCustomer(int i) { return QStringLiteral("K%1").arg(100000 + i); }
QString bookVendor(int i) { return QStringLiteral("S%1").arg(100000 + i); }

void fillLedgerBook(Db& db, const LedgerBookSize& size)
{
    Transaction t(db);
    // Accounts: receivables (a parent over nine local accounts and one in
    // dollars with quantities, advances) and payables; department
    // accounting on every one.
    struct Account {
        const char* code;
        const char* name;
        int grade;
        // 0 only for 1122, which gets no ledger lines itself; they go to its sub-accounts.
        int leaf;
        // Also decides the partner flags: AR gives bcus 1 and bsup 0, AP the reverse.
        const char* side;
        int debit;
        // A null currency or measure is stored as NULL; only 112299 has both.
        const char* currency;
        const char* measure;
    };
    const Account accounts[] = {
        {"1122", "应收账款", 1, 0, "AR", 1, nullptr, nullptr},  {"112201", "人民币一", 2, 1, "AR", 1, nullptr, nullptr},
        {"112202", "人民币二", 2, 1, "AR", 1, nullptr, nullptr}, {"112203", "人民币三", 2, 1, "AR", 1, nullptr, nullptr},
        {"112204", "人民币四", 2, 1, "AR", 1, nullptr, nullptr}, {"112205", "人民币五", 2, 1, "AR", 1, nullptr, nullptr},
        {"112206", "人民币六", 2, 1, "AR", 1, nullptr, nullptr}, {"112207", "人民币七", 2, 1, "AR", 1, nullptr, nullptr},
        {"112208", "人民币八", 2, 1, "AR", 1, nullptr, nullptr}, {"112209", "人民币九", 2, 1, "AR", 1, nullptr, nullptr},
        {"112299", "美元", 2, 1, "AR", 1, "USD", "件"},         {"2203", "预收账款", 1, 1, "AR", 0, nullptr, nullptr},
        {"2202", "应付账款", 1, 1, "AP", 0, nullptr, nullptr}, {"1123", "预付账款", 1, 1, "AP", 1, nullptr, nullptr},
    };
    for (const Account& a : accounts)
        db.insertRow(QStringLiteral("code"),
                     {{QStringLiteral("ccode"), QString::fromLatin1(a.code)}, {QStringLiteral("ccode_name"), QString::fromUtf8(a.name)},
                      {QStringLiteral("igrade"), a.grade}, {QStringLiteral("bend"), a.leaf},
                      {QStringLiteral("cother"), QString::fromLatin1(a.side)}, {QStringLiteral("bproperty"), a.debit},
                      {QStringLiteral("bdept"), 1}, {QStringLiteral("bcus"), QByteArray(a.side) == "AR" ? 1 : 0},
                      {QStringLiteral("bsup"), QByteArray(a.side) == "AP" ? 1 : 0},
                      {QStringLiteral("cexch_name"), a.currency ? SqlValue(QString::fromLatin1(a.currency)) : SqlValue(kNull)},
                      {QStringLiteral("cmeasure"), a.measure ? SqlValue(QString::fromUtf8(a.measure)) : SqlValue(kNull)}});
    // Partners take their class as 1 + i % 9 and their district as i % 30, so this loop and the
    // next must cover 01 to 09 and D0 to D29.
    for (int c = 1; c <= 9; ++c) {
        const QString code = QStringLiteral("0%1").arg(c);
        db.insertRow(QStringLiteral("CustomerClass"), {{QStringLiteral("cCCCode"), code}, {QStringLiteral("cCCName"), QStringLiteral("客户类") + code}});
        db.insertRow(QStringLiteral("VendorClass"), {{QStringLiteral("cVCCode"), code}, {QStringLiteral("cVCName"), QStringLiteral("供应商类") + code}});
    }
    for (int d = 0; d < 30; ++d)
        db.insertRow(QStringLiteral("DistrictClass"), {{QStringLiteral("cDCCode"), QStringLiteral("D%1").arg(d)},
                                                       {QStringLiteral("cDCName"), QStringLiteral("地区%1").arg(d)}});
    // Gives codes 010 to 029. The ledger lines pick one with 10 + i % 20, so the 20 has to match
    // there.
    db.exec(counter() + QStringLiteral("INSERT INTO Department (cDepCode, cDepName) SELECT '0' || CAST(10 + i AS TEXT), "
                                       "'部门' || CAST(i AS TEXT) FROM n"),
            {20});
    db.exec(counter() + QStringLiteral("INSERT INTO Person (cPersonCode, cPersonName) SELECT 'P' || CAST(100 + i AS TEXT), "
                                       "'业务员' || CAST(100 + i AS TEXT) FROM n"),
            {50});
    // Every tenth partner without a full name.
    db.exec(counter() + QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, cCCCode, cDCCode, iCusCreLine) "
                                       "SELECT 'K' || CAST(100000 + i AS TEXT), CASE WHEN i % 10 = 0 THEN '' ELSE '客户' || "
                                       "CAST(i AS TEXT) END, '客' || CAST(i AS TEXT), '0' || CAST(1 + i % 9 AS TEXT), "
                                       "'D' || CAST(i % 30 AS TEXT), (i % 7) * 10000000 FROM n"),
            {size.customers});
    db.exec(counter() + QStringLiteral("INSERT INTO Vendor (cVenCode, cVenName, cVenAbbName, cVCCode, cDCCode, iVenCreLine) "
                                       "SELECT 'S' || CAST(100000 + i AS TEXT), CASE WHEN i % 10 = 0 THEN '' ELSE '供应商' || "
                                       "CAST(i AS TEXT) END, '供' || CAST(i AS TEXT), '0' || CAST(1 + i % 9 AS TEXT), "
                                       "'D' || CAST(i % 30 AS TEXT), 0 FROM n"),
            {size.vendors});
    // The lines: period 0 to 12, six accounts in turn, a partner of the
    // account's side, two in three debits, one in a hundred and one not
    // booked (iflag 1); dated in the period's month.
    const QString amount = QStringLiteral("((10000 + (i % 97) * 13) * 100)");
    // Direction and account both come from i: remainders 0 and 3 of i % 6 are credits, the other
    // four debits. The lines on 2203 are therefore credits only, those on 112299 debits only.
    const QString debit = QStringLiteral("(i % 3 <> 0)");
    // Remainders 0 to 3 post to receivable accounts and carry a customer, 4 and 5 to payable
    // accounts and carry a vendor. This must agree with the account CASE in the insert.
    const QString ar = QStringLiteral("(i % 6 < 4)");
    // Row 7 of the default size: period 7, ino_id 1, inid 4, account 112299 in USD, customer
    // K100049, debit (10000 + 91) × 100 = 1009100, md_f 1009100 / 7 = 144157 by integer division,
    // nd_s 3.0, department 017, person P107, date 2026-07-08. Period 0 has no month of its own and
    // is dated in January. A space follows the modulo signs, so QString::arg does not take them
    // for place markers. The customer and vendor counts are divisors here and must be at least 1.
    db.exec(counter()
                + QStringLiteral("INSERT INTO GL_accvouch (iPeriod, csign, ino_id, inid, ccode, cexch_name, ccus_id, csup_id, "
                                 "md, mc, md_f, mc_f, nd_s, nc_s, cdept_id, cperson_id, cname, citem_id, citem_class, iflag, ibook, dbill_date) "
                                 "SELECT i % 13, '记', i / 4, i % 4 + 1, CASE i % 6 WHEN 1 THEN '112299' "
                                 "WHEN 0 THEN '11220' || CAST(1 + (i / 6) % 9 AS TEXT) WHEN 2 THEN '11220' || CAST(1 + (i / 6 + 4) % 9 AS TEXT) WHEN 3 THEN '2203' WHEN 4 THEN '2202' ELSE '1123' END, "
                                 "CASE WHEN i % 6 = 1 THEN 'USD' END, "
                                 "CASE WHEN %3 THEN 'K' || CAST(100000 + (i * 7) % %4 AS TEXT) END, "
                                 "CASE WHEN NOT %3 THEN 'S' || CAST(100000 + (i * 7) % %5 AS TEXT) END, "
                                 "CASE WHEN %2 THEN %1 ELSE 0 END, CASE WHEN %2 THEN 0 ELSE %1 END, "
                                 "CASE WHEN i % 6 = 1 AND %2 THEN %1 / 7 ELSE 0 END, CASE WHEN i % 6 = 1 AND NOT %2 THEN %1 / 7 ELSE 0 END, "
                                 "CASE WHEN i % 6 = 1 AND %2 THEN 1.0 + i % 5 ELSE 0 END, CASE WHEN i % 6 = 1 AND NOT %2 THEN 1.0 + i % 5 ELSE 0 END, "
                                 "'0' || CAST(10 + i % 20 AS TEXT), 'P' || CAST(100 + i % 50 AS TEXT), '业务员' || CAST(100 + i % 50 AS TEXT), "
                                 "'I' || CAST(i % 100 AS TEXT), '01', CASE WHEN i % 101 = 0 THEN 1 END, 1, "
                                 "'2026-' || CASE WHEN i % 13 < 10 THEN '0' ELSE '' END || CAST(CASE WHEN i % 13 = 0 THEN 1 ELSE i % 13 END AS TEXT) "
                                 "|| '-' || CASE WHEN i % 28 < 9 THEN '0' ELSE '' END || CAST(1 + i % 28 AS TEXT) FROM n")
                      .arg(amount, debit, ar)
                      .arg(size.customers)
                      .arg(size.vendors),
            {size.lines});
    // Each side's own opening row per partner.
    db.exec(counter() + QStringLiteral("INSERT INTO Ap_Detail (cFlag, iPeriod, cDwCode, cCode, cExch_Name, iDAmount, iCAmount, "
                                       "iDAmount_f, iCAmount_f, cDeptCode, cPerson) SELECT 'AR', 0, 'K' || CAST(100000 + i AS TEXT), "
                                       "'112201', '人民币', (i % 50) * 10000, 0, (i % 50) * 10000, 0, '0' || CAST(10 + i % 20 AS TEXT), "
                                       "'P' || CAST(100 + i % 50 AS TEXT) FROM n"),
            {size.customers});
    // Vendors open on the credit side, customers on the debit side. Vendor 7 gets 7 × 10000 =
    // 70000; partners 0, 50, 100 and so on open at zero.
    db.exec(counter() + QStringLiteral("INSERT INTO Ap_Detail (cFlag, iPeriod, cDwCode, cCode, cExch_Name, iDAmount, iCAmount, "
                                       "iDAmount_f, iCAmount_f, cDeptCode, cPerson) SELECT 'AP', 0, 'S' || CAST(100000 + i AS TEXT), "
                                       "'2202', '人民币', 0, (i % 50) * 10000, 0, (i % 50) * 10000, '0' || CAST(10 + i % 20 AS TEXT), "
                                       "'P' || CAST(100 + i % 50 AS TEXT) FROM n"),
            {size.vendors});
    t.commit();
}

}  // namespace arap::bench
