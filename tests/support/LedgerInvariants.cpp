/*
 * Holds the ledger table Ap_Detail against the documents it was posted from and returns each
 * contradiction as a line of text, an empty string when none is found. The entry points at the end
 * create the list, pass it through one check after another and join it; the checks only append, so
 * their order decides nothing but the order of the lines. Many checks are a single query for
 * offenders run by eachRowOf, while postings() and invoices() walk the documents one by one to
 * compare several facts about each. Amounts are side-signed, so an ordinary document is positive
 * on either side.
 */
#include "support/LedgerInvariants.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocNumbering.h"

#include <QStringList>

namespace arap::test {

namespace {

// Rows listed by a query, one refusal each.
void eachRowOf(Db& db, const QString& sql, const QString& what, QStringList& broken)
{
    // The query must select the offenders themselves and put their name in its first column; no
    // rows means the rule holds. A reported line reads, for example, "I8 merge does not balance:
    // AR/BZ12".
    const RecordSet rs = db.query(sql);
    for (int r = 0; r < rs.recordCount(); ++r) broken << what + ": " + rs.at(r, 0).toString();
}

// The invoice tables of the two sides: one own row per line, credit on
// payables, debit on receivables.
struct InvoiceTables {
    // The cFlag value of the ledger rows that belong to this table; it also decides which way
    // their amounts are signed.
    const char* side;
    const char* head;
    const char* lines;
    const char* key;
    // The line's key, which its ledger rows carry in iBVid.
    const char* lineKey;
    // The invoice's type, which is also the cProcStyle of its own posting.
    const char* type;
    // Together with the type it forms the posting key in cCancelNo: type 27 with number 0005 gives
    // JZ270005.
    const char* number;
    // A name in this column marks the invoice as audited.
    const char* verifier;
    const char* local;    // the line's local amount posted
    const char* foreign;  // and its foreign amount
    const char* opening;  // the opening flag ("" none)
    // Inserted into queries as SQL text, so any query using it must give the lines table the alias
    // l.
    const char* open;     // the line's local open amount (alias l)
    const char* openF;    // and its foreign open amount
};

// The same column name changes its meaning between the sides: iSum is the foreign amount on
// SaleBillVouchs but the local one on the two purchase tables, whose foreign amount is iOriSum.
// Keep the order local, foreign when adding a table.
constexpr InvoiceTables kInvoiceTables[] = {
    {"AR", "SaleBillVouch", "SaleBillVouchs", "SBVID", "AutoID", "cVouchType", "cSBVCode", "cVerifier", "iNatSum", "iSum", "bFirst",
     "COALESCE(l.iNatSum, 0) - COALESCE(l.iMoneySum, 0)", "COALESCE(l.iSum, 0) - COALESCE(l.iExchSum, 0)"},
    {"AP", "PurBillVouch", "PurBillVouchs", "PBVID", "ID", "cPBVBillType", "cPBVCode", "cPBVVerifier", "iSum", "iOriSum", "bFirst",
     "COALESCE(l.iSum, 0) - COALESCE(l.iTotal, 0)", "COALESCE(l.iOriSum, 0) - COALESCE(l.iOriTotal, 0)"},
    {"AP", "OM_PurBillVouch", "OM_PurBillVouchs", "PBVID", "ID", "cPBVBillType", "cPBVCode", "cPBVVerifier", "iSum", "iOriSum",
     "bFirst", "COALESCE(l.iSum, 0) - COALESCE(l.iTotal, 0)", "COALESCE(l.iOriSum, 0) - COALESCE(l.iOriTotal, 0)"},
};

// An invoice's own rows (values: its type twice): its own posting's, or,
// settled in cash at entry, the invoice's rows of the cash settlement
// (flag 0, the invoice itself as document).
const QString kOwnInvoiceRows =
    QStringLiteral("(cProcStyle = ? OR (cProcStyle = 'XJ' AND cVouchType = ? AND COALESCE(iFlag, 0) = 0))");

// Invoices: audited exactly when posted (I1), one row per line with the
// line's amounts as stored, all in one period, period 0 exactly for
// opening invoices (I2), and opening invoices audited (I15).
void invoices(Db& db, const InvoiceTables& t, QStringList& broken)
{
    // Each invoice takes two queries on its own rows and lines plus a count of the rows naming it.
    // The first two I1 tests and the I15 test apply to every invoice, the I2 tests only to audited
    // ones.
    const QString side = QLatin1String(t.side);
    const QString opening = *t.opening ? QString("COALESCE(%1, 0)").arg(t.opening) : QString("0");
    const RecordSet docs = db.query(QString("SELECT %1 AS id, %2 AS type, %3 AS number, %4 AS verifier, %5 AS opening FROM %6 "
                                            "ORDER BY %1")
                                        .arg(t.key, t.type, t.number, t.verifier, opening, t.head));
    // Side-signed: AR debit minus credit, AP credit minus debit.
    const QString plus = side == "AR" ? "iDAmount" : "iCAmount";
    const QString minus = side == "AR" ? "iCAmount" : "iDAmount";
    for (int r = 0; r < docs.recordCount(); ++r) {
        const QString type = docs.at(r, "type").toString();
        const QString number = docs.at(r, "number").toString();
        const QString doc = side + "/" + type + number;
        // Null and blank verifiers both count as unaudited.
        const bool audited = !docs.at(r, "verifier").toString().trimmed().isEmpty();
        const bool isOpening = docs.at(r, "opening").toInt() != 0;
        // Collects the invoice's own rows under its JZ key. Rows of flag 3 stay out because they
        // carry the voucher's period and date, which would look like a second period here.
        const RecordSet own = db.query(
            QString("SELECT COUNT(*) AS n, CAST(SUM(%1 - %2) AS BIGINT) AS amt, CAST(SUM(%1_f - %2_f) AS BIGINT) AS amtf, "
                    "COUNT(DISTINCT iPeriod) AS periods, COUNT(DISTINCT dRegDate) AS dates, MIN(iPeriod) AS period "
                    "FROM Ap_Detail WHERE cFlag = ? AND %3 AND cCancelNo = ? AND COALESCE(iFlag, 0) <> 3")
                .arg(plus, minus, kOwnInvoiceRows),
            {side, type, type, "JZ" + type + number});
        // Counts rows that name the invoice in either role, as the document whose balance is
        // touched or as the document that touches it. An unaudited invoice may appear in neither.
        const int naming = db.scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = ? AND ((cCoVouchType = ? AND cCoVouchID = ?) "
                                     "OR (cVouchType = ? AND cVouchID = ?))",
                                     {side, type, number, type, number})
                               .toInt();
        const int n = own["n"].toInt();
        // Catches both directions: an audited invoice without rows and an unaudited one that still
        // has some.
        if (audited != (n > 0)) broken << "I1 " + doc + ": audited and posted differ";
        if (!audited && naming > 0) broken << "I1 " + doc + ": unaudited but named by a ledger row";
        if (isOpening && !audited) broken << "I15 " + doc + ": opening invoice not audited";
        // Without an audit there is no posting to hold against the lines, so the I2 tests stop
        // here.
        if (!audited) continue;
        // Sums the lines and counts those for which no own row carries their key. The subselect's
        // place markers come first in the text, so its four values are bound before the invoice's
        // id.
        const RecordSet lines = db.query(
            QString("SELECT COUNT(*) AS n, CAST(SUM(%1) AS BIGINT) AS amt, CAST(SUM(%2) AS BIGINT) AS amtf, "
                    "SUM(CASE WHEN NOT EXISTS (SELECT 1 FROM Ap_Detail WHERE cFlag = ? AND %6 "
                    "AND cCancelNo = ? AND iBVid = l.%3) THEN 1 ELSE 0 END) AS unposted FROM %4 l WHERE l.%5 = ?")
                .arg(t.local, t.foreign, t.lineKey, t.lines, t.key, kOwnInvoiceRows),
            {side, type, type, "JZ" + type + number, docs.at(r, "id").toInt64()});
        if (n != lines["n"].toInt()) broken << "I2 " + doc + QString(": %1 own rows for %2 lines").arg(n).arg(lines["n"].toInt());
        if (lines["unposted"].toInt() > 0) broken << "I2 " + doc + ": a line without its own row";
        if (own["amt"].toMoney() != lines["amt"].toMoney() || own["amtf"].toMoney() != lines["amtf"].toMoney())
            broken << "I2 " + doc + ": posted amount differs";
        // COUNT(DISTINCT) ignores nulls, so rows without any period or date give 0 and are
        // reported as well, not only rows spread over two.
        if (own["periods"].toInt() != 1 || own["dates"].toInt() != 1) broken << "I2 " + doc + ": rows of several periods";
        // Works both ways: an opening invoice posted to a later period is reported, and so is an
        // ordinary one posted to period 0. MIN(iPeriod) stands for all rows once the test above
        // has passed.
        if ((own["period"].toInt() == 0) != isOpening) broken << "I2 " + doc + ": period 0 unlike opening";
    }
}

// Period-0 rows of purchase and outsourcing invoices only for signed
// opening invoices (I15).
void openingRows(Db& db, QStringList& broken)
{
    // Both tables post under the flag AP, so the type codes share out the rows between them.
    // Without that split each table's query would report the other table's opening rows, since it
    // looks for the invoice in one table only.
    for (const char* head : {"PurBillVouch", "OM_PurBillVouch"})
        eachRowOf(db,
                  QString("SELECT d.cProcStyle || d.cCancelNo FROM Ap_Detail d WHERE d.cFlag = 'AP' AND d.iPeriod = 0 "
                          "AND d.cProcStyle IN (%2) AND NOT EXISTS (SELECT 1 FROM %1 p WHERE 'JZ' || p.cPBVBillType || p.cPBVCode = d.cCancelNo "
                          "AND p.bFirst = 1 AND COALESCE(p.cPBVVerifier, '') <> '')")
                      .arg(QLatin1String(head),
                           QLatin1String(head) == QLatin1String("PurBillVouch") ? "'01', '02', '03', '04', '05', '06'"
                                                                                  : "'11', '12', '13'"),
                  "I15 period-0 row of no signed opening invoice", broken);
    // The other families: other documents, receipts and payments, sales
    // invoices and notes (signed when their row exists: notes have no checker).
    const struct {
        const char* table;
        // A condition on the ledger row under alias d, put into the query as it stands. The
        // underscore in the LIKE patterns matches exactly one character, so they take
        // two-character styles starting with R or P.
        const char* types;
        const char* number;
        // Left empty for a table without a checker column; the existence of the opening document
        // is then enough.
        const char* checker;
        const char* opening;
        bool sided;
    } families[] = {
        {"Ap_Vouch", "(d.cProcStyle LIKE 'R_' OR d.cProcStyle LIKE 'P_')", "cVouchID", "cCheckMan", "bStartFlag", true},
        {"Ap_CloseBill", "d.cProcStyle IN ('48', '49')", "cVouchID", "cCheckMan", "bStartFlag", true},
        {"SaleBillVouch", "d.cProcStyle IN ('26', '27', '28', '29') AND d.cFlag = 'AR'", "cSBVCode", "cVerifier", "bFirst", false},
        {"Ap_Note", "d.cProcStyle IN ('50', '51')", "cVouchID", "", "bStartFlag", true},
    };
    // One query per table looks for period-0 rows whose key JZ, type and number leads to no
    // opening document there. It reads flag 3 rows too, as it has no condition on iFlag.
    for (const auto& f : families) {
        const QString checked = *f.checker ? QString(" AND COALESCE(p.%1, '') <> ''").arg(f.checker) : QString();
        // Where the table holds both sides, the document must be on the row's own side, or a
        // receivable could vouch for a payable of the same type and number. SaleBillVouch is not
        // compared this way; its condition on the row demands AR instead.
        const QString sided = f.sided ? QString(" AND p.cFlag = d.cFlag") : QString();
        eachRowOf(db,
                  QString("SELECT d.cFlag || d.cProcStyle || d.cCancelNo FROM Ap_Detail d WHERE d.iPeriod = 0 AND %1 "
                          "AND NOT EXISTS (SELECT 1 FROM %2 p WHERE 'JZ' || p.cVouchType || p.%3 = d.cCancelNo "
                          "AND p.%4 = 1%5%6)")
                      .arg(QLatin1String(f.types), QLatin1String(f.table), QLatin1String(f.number), QLatin1String(f.opening),
                           checked, sided),
                  QString("I15 period-0 row of no signed opening document (%1)").arg(f.table), broken);
    }
}

// Walks the documents of Ap_Vouch and holds each against its ledger rows, then runs the invoice
// and opening checks and two tests for duplicate numbers. An invoice has one own row per line,
// while a document here has exactly one in all, equal to the amount of its head.
void postings(Db& db, QStringList& broken)
{
    const RecordSet docs = db.query("SELECT cFlag, cVouchType, cVouchID, cCheckMan, bd_c, iAmount, iAmount_f, bStartFlag "
                                    "FROM Ap_Vouch ORDER BY Auto_ID");
    for (int r = 0; r < docs.recordCount(); ++r) {
        const QString side = docs.at(r, "cFlag").toString();
        const QString type = docs.at(r, "cVouchType").toString();
        const QString number = docs.at(r, "cVouchID").toString();
        const QString doc = side + "/" + type + number;
        const bool audited = !docs.at(r, "cCheckMan").toString().trimmed().isEmpty();
        // Side-signed: AR debit minus credit, AP credit minus debit.
        const QString plus = side == "AR" ? "iDAmount" : "iCAmount";
        const QString minus = side == "AR" ? "iCAmount" : "iDAmount";
        // Own rows are those whose style is the document's own type and whose key is JZ, type and
        // number. Rows that settle or offset the document have another style and are left to
        // openAmounts().
        const RecordSet own = db.query(
            QString("SELECT COUNT(*) AS n, CAST(SUM(%1 - %2) AS BIGINT) AS amt, CAST(SUM(%1_f - %2_f) AS BIGINT) AS amtf, "
                    "COUNT(DISTINCT iPeriod) AS periods, COUNT(DISTINCT dRegDate) AS dates, MIN(iPeriod) AS period "
                    "FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND cCancelNo = ? AND COALESCE(iFlag, 0) <> 3")
                .arg(plus, minus),
            {side, type, "JZ" + type + number});
        const int n = own["n"].toInt();
        // As for invoices, rows naming the document in either role count, whatever style they
        // have.
        const int naming = db.scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = ? AND ((cCoVouchType = ? AND cCoVouchID = ?) "
                                     "OR (cVouchType = ? AND cVouchID = ?))",
                                     {side, type, number, type, number})
                               .toInt();
        // Counts distinct keys, not rows, among the rows of the document's own style. A second
        // posting under a different key would escape the query above, which looks for the one
        // expected key.
        const int ownPostings = db.scalar("SELECT COUNT(DISTINCT cCancelNo) FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? "
                                          "AND cCoVouchType = ? AND cCoVouchID = ?",
                                          {side, type, type, number})
                                    .toInt();
        // A document a processing created and audited carries that
        // processing's rows instead of own rows.
        const bool created = n == 0
                             && db.scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = ? AND cVouchType = ? AND cVouchID = ? "
                                          "AND cProcStyle <> ?",
                                          {side, type, number, type})
                                        .toInt()
                                    > 0;
        // Own rows or a processing's rows both count as posted; an audited document with neither
        // is reported, and so is an unaudited one with either.
        if (audited != (n > 0 || created)) broken << "I1 " + doc + ": audited and posted differ";
        if (!audited && naming > 0) broken << "I1 " + doc + ": unaudited but named by a ledger row";
        if (ownPostings > 1) broken << "I1 " + doc + ": more than one own posting";
        // A document carried by a processing has no own row, so the amount and period tests below
        // would report it wrongly. Its balance is still covered by openAmounts() in the
        // Processings scope.
        if (!audited || created) continue;
        // Blue means debit on AR and credit on AP. A payable of 100 with bd_c false is blue and
        // must have posted +100 as credit minus debit; with bd_c true it is red and must have
        // posted -100.
        const bool blue = (side == "AR") == docs.at(r, "bd_c").toBool();
        const Money dir = blue ? docs.at(r, "iAmount").toMoney() : -docs.at(r, "iAmount").toMoney();
        const Money dirF = blue ? docs.at(r, "iAmount_f").toMoney() : -docs.at(r, "iAmount_f").toMoney();
        if (n != 1) broken << "I2 " + doc + QString(": %1 own rows").arg(n);
        if (own["amt"].toMoney() != dir || own["amtf"].toMoney() != dirF) broken << "I2 " + doc + ": posted amount differs";
        if (own["periods"].toInt() != 1 || own["dates"].toInt() != 1) broken << "I2 " + doc + ": rows of several periods";
        // Opening documents belong in period 0 and no others do; a mismatch either way is
        // reported.
        if ((own["period"].toInt() == 0) != docs.at(r, "bStartFlag").toBool()) broken << "I2 " + doc + ": period 0 unlike opening";
    }
    for (const InvoiceTables& t : kInvoiceTables) invoices(db, t, broken);
    openingRows(db, broken);
    // The key is built by joining type and number without a separator, so this makes sure that
    // within one side and style it still leads to one document. However many keys clash, one
    // message is added.
    if (db.scalar("SELECT COUNT(*) FROM (SELECT cFlag, cProcStyle, cCancelNo FROM Ap_Detail WHERE cCancelNo LIKE 'JZ%' "
                  "GROUP BY cFlag, cProcStyle, cCancelNo HAVING COUNT(DISTINCT cCoVouchID) > 1) x")
            .toInt()
        > 0)
        broken << "I13 an own posting key names two documents";
    // Numbers are unique per side and type: receivables and payables may use the same number, and
    // so may two types on one side.
    if (db.scalar("SELECT COUNT(*) FROM (SELECT cFlag FROM Ap_Vouch GROUP BY cFlag, cVouchType, cVouchID HAVING COUNT(*) > 1) x")
            .toInt()
        > 0)
        broken << "I13 a document number is used twice";
}

// The head's open amounts are the sum of its kind 0/1 lines (I4).
void billHeads(Db& db, QStringList& broken)
{
    // A head without lines of kind 0 or 1 must show 0, because the empty sum is turned into 0.
    // Lines of other kinds are left out of the sum, so an open amount on them must not appear in
    // the head.
    eachRowOf(db,
            "SELECT b.cFlag || '/' || b.cVouchType || b.cVouchID FROM Ap_CloseBill b WHERE b.iRAmount <> "
            "(SELECT COALESCE(SUM(l.iRAmt), 0) FROM Ap_CloseBills l WHERE l.iID = b.iID AND l.iType < 2) "
            "OR b.iRAmount_f <> (SELECT COALESCE(SUM(l.iRAmt_f), 0) FROM Ap_CloseBills l WHERE l.iID = b.iID AND l.iType < 2)",
            "I4 head open amount is not the sum of its lines", broken);
}

// A row's amount side-signed (AR debit − credit, AP credit − debit), local
// and foreign, and the rows that make balances and open amounts.
const char* const kSigned = "CASE WHEN d.cFlag = 'AR' THEN COALESCE(d.iDAmount, 0) - COALESCE(d.iCAmount, 0) "
                            "ELSE COALESCE(d.iCAmount, 0) - COALESCE(d.iDAmount, 0) END";
// Like kSigned and kLive, this text expects Ap_Detail under the alias d. Null amounts count as 0,
// since a single null would otherwise make the difference null and drop the row from the sum.
const char* const kSignedF = "CASE WHEN d.cFlag = 'AR' THEN COALESCE(d.iDAmount_f, 0) - COALESCE(d.iCAmount_f, 0) "
                             "ELSE COALESCE(d.iCAmount_f, 0) - COALESCE(d.iDAmount_f, 0) END";
// A row without a flag counts as flag 0 and is live; flag 3 and above stay out of balances.
const char* const kLive = "COALESCE(d.iFlag, 0) < 3";

// Σ side-signed live rows as amt and amtf, grouped by the key columns.
QString liveSums(const QString& keys, const QString& where = QString())
{
    // Returns a bracketed subselect to be joined under an alias. The keys serve as select list and
    // as grouping, so d.cFlag inside is cFlag outside. A key without live rows has no group at
    // all, so callers use a LEFT JOIN and read the missing sum as 0. The optional condition
    // narrows the rows before they are summed.
    return QString("(SELECT %1, CAST(SUM(%2) AS BIGINT) AS amt, CAST(SUM(%3) AS BIGINT) AS amtf FROM Ap_Detail d "
                   "WHERE %4%5 GROUP BY %1)")
        .arg(keys, kSigned, kSignedF, kLive, where.isEmpty() ? QString() : " AND " + where);
}

// I3: every unit of an audited document has, over the live rows naming it
// (all partners, all periods), its signed open amount, local and foreign.
void openAmounts(Db& db, QStringList& broken)
{
    // Other documents: the head's open amount, negated when red.
    const QString dir = "(CASE WHEN (v.cFlag = 'AR' AND COALESCE(v.bd_c, 0) = 1) OR (v.cFlag <> 'AR' AND COALESCE(v.bd_c, 0) = 0) "
                        "THEN 1 ELSE -1 END)";
    // For a blue receivable of 100 of which 40 has been settled, the rows add up to 100 - 40 = 60,
    // and iRAmount must be 60; a red one with 60 open must add up to -60. An audited document
    // without any live row counts as 0 and must therefore have nothing open.
    eachRowOf(db,
              QString("SELECT v.cFlag || '/' || v.cVouchType || v.cVouchID FROM Ap_Vouch v LEFT JOIN %1 x "
                      "ON x.cFlag = v.cFlag AND x.cCoVouchType = v.cVouchType AND x.cCoVouchID = v.cVouchID "
                      "WHERE COALESCE(v.cCheckMan, '') <> '' AND (COALESCE(x.amt, 0) <> %2 * COALESCE(v.iRAmount, 0) "
                      "OR COALESCE(x.amtf, 0) <> %2 * COALESCE(v.iRAmount_f, 0))")
                  .arg(liveSums("d.cFlag, d.cCoVouchType, d.cCoVouchID"), dir),
              "I3 other document's ledger differs from its open amount", broken);

    // Invoices, line by line and as a whole (rows naming no line count
    // only there).
    for (const InvoiceTables& t : kInvoiceTables) {
        // The joins below match type and number but not the side, so the side has to be fixed
        // inside the sums.
        const QString side = QString("d.cFlag = '%1'").arg(t.side);
        // A line of 100 with 30 settled must have rows adding up to 70. The first arg() fills %1
        // to %9 and the second the remaining %10 and %11, so the texts inserted by the first must
        // not contain a place marker of their own.
        eachRowOf(db,
                  QString("SELECT '%1/' || h.%6 || h.%7 || ' line ' || CAST(l.%5 AS TEXT) FROM %2 h JOIN %3 l ON l.%4 = h.%4 "
                          "LEFT JOIN %8 x ON x.cCoVouchType = h.%6 AND x.cCoVouchID = h.%7 AND x.iBVid = l.%5 "
                          "WHERE COALESCE(h.%9, '') <> '' AND (COALESCE(x.amt, 0) <> %10 OR COALESCE(x.amtf, 0) <> %11)")
                      .arg(t.side, t.head, t.lines, t.key, t.lineKey, t.type, t.number,
                           liveSums("d.cCoVouchType, d.cCoVouchID, d.iBVid", side), t.verifier)
                      .arg(t.open, t.openF),
                  "I3 invoice line's ledger differs from its open amount", broken);
        // Rows naming the invoice but none of its lines add nothing.
        eachRowOf(db,
                  QString("SELECT '%1/' || h.%5 || h.%6 FROM %2 h JOIN (SELECT d.cCoVouchType AS t, d.cCoVouchID AS n, "
                          "d.iBVid AS lineid, %8 AS amt, %9 AS amtf FROM Ap_Detail d WHERE d.cFlag = '%1' AND %10) x "
                          "ON x.t = h.%5 AND x.n = h.%6 AND (x.lineid IS NULL OR NOT EXISTS "
                          "(SELECT 1 FROM %3 l WHERE l.%4 = h.%4 AND l.%7 = x.lineid)) "
                          "WHERE COALESCE(h.%11, '') <> '' GROUP BY h.%4, h.%5, h.%6 "
                          "HAVING CAST(SUM(x.amt) AS BIGINT) <> 0 OR CAST(SUM(x.amtf) AS BIGINT) <> 0")
                      .arg(t.side, t.head, t.lines, t.key, t.type, t.number, t.lineKey, kSigned, kSignedF)
                      .arg(kLive, t.verifier),
                  "I3 invoice rows naming none of its lines do not sum to zero", broken);
    }

    // Receipt and payment lines of kind 0/1: the side's own kind lowers the
    // balance. A bill carrying a processing number belongs to another
    // document's posting and is not audited on its own.
    eachRowOf(db,
              QString("SELECT b.cFlag || '/' || b.cVouchType || b.cVouchID || ' line ' || CAST(l.ID AS TEXT) "
                      "FROM Ap_CloseBill b JOIN Ap_CloseBills l ON l.iID = b.iID LEFT JOIN %1 x ON x.cFlag = b.cFlag "
                      "AND x.cCoVouchType = b.cVouchType AND x.cCoVouchID = b.cVouchID AND x.iCoClosesID = l.ID "
                      "WHERE COALESCE(b.cCheckMan, '') <> '' AND b.cCancelNo IS NULL AND COALESCE(l.iType, 0) < 2 "
                      "AND (COALESCE(x.amt, 0) <> %2 * COALESCE(l.iRAmt, 0) OR COALESCE(x.amtf, 0) <> %2 * COALESCE(l.iRAmt_f, 0))")
                  .arg(liveSums("d.cFlag, d.cCoVouchType, d.cCoVouchID, d.iCoClosesID"),
                       "(CASE WHEN (b.cFlag = 'AR' AND b.cVouchType = '48') OR (b.cFlag = 'AP' AND b.cVouchType = '49') "
                       "THEN -1 ELSE 1 END)"),
              "I3 receipt line's ledger differs from its open amount", broken);

    // Contract lines: the line's open amount as stored (red lines negative).
    eachRowOf(db,
              QString("SELECT v.side || '/60' || v.cVouchID || ' line ' || v.BalancesGUID FROM "
                      "(SELECT 'AR' AS side, cVouchID, BalancesGUID, iRAmount, iRAmount_f, cCheckMan FROM AR_V_Balance "
                      "UNION ALL SELECT 'AP', cVouchID, BalancesGUID, iRAmount, iRAmount_f, cCheckMan FROM AP_V_Balance) v "
                      "LEFT JOIN %1 x ON x.cFlag = v.side AND x.BalancesGUID = v.BalancesGUID "
                      "WHERE v.cCheckMan IS NOT NULL AND (COALESCE(x.amt, 0) <> v.iRAmount OR COALESCE(x.amtf, 0) <> v.iRAmount_f)")
                  .arg(liveSums("d.cFlag, d.BalancesGUID", "d.BalancesGUID IS NOT NULL")),
              "I3 contract line's ledger differs from its open amount", broken);
}

// I4 beyond the heads: a bill marked written off has a write-off row on
// one of its lines.
void writeOffMarks(Db& db, QStringList& broken)
{
    // One write-off row on any line of the bill is enough. The lines are reached through
    // iCoClosesID, so a row that names only the bill's number does not count.
    eachRowOf(db,
              "SELECT b.cFlag || '/' || b.cVouchType || b.cVouchID FROM Ap_CloseBill b WHERE COALESCE(b.cCancelMan, '') <> '' "
              "AND NOT EXISTS (SELECT 1 FROM Ap_Detail d JOIN Ap_CloseBills l ON l.ID = d.iCoClosesID "
              "WHERE l.iID = b.iID AND d.cFlag = b.cFlag AND d.cProcStyle = '9P')",
              "I4 written-off mark without a write-off row", broken);
}

// I8: one posting, one period, date and voucher state (the postings
// written on both sides under one number count as one); advances against
// documents and red-letter offsets balance per partner, a merge over the
// posting, a same-currency write-off per partner up to its discount rows.
// The voucher's rows of flag 3 carry the voucher's period and date.
void postingCoherence(Db& db, QStringList& broken)
{
    // Styles written on both sides get an empty side, so their AR and AP rows fall into one group.
    // Flag 3 rows give null for period and date, which COUNT(DISTINCT) skips, yet their voucher
    // number still counts. That number is null-proofed on purpose: a posting with a voucher on
    // some rows only then has two values and is reported.
    eachRowOf(db,
              "SELECT p.cProcStyle || p.cCancelNo FROM (SELECT CASE WHEN d.cProcStyle IN ('9I', '9J', '9E', 'TP') THEN '' "
              "ELSE d.cFlag END AS side, d.cProcStyle, d.cCancelNo, CASE WHEN d.iFlag = 3 THEN NULL ELSE d.iPeriod END AS iPeriod, "
              "CASE WHEN d.iFlag = 3 THEN NULL ELSE d.dRegDate END AS dRegDate, COALESCE(d.cPZID, '') AS pz "
              "FROM Ap_Detail d) p GROUP BY p.side, p.cProcStyle, p.cCancelNo "
              "HAVING COUNT(DISTINCT p.iPeriod) > 1 OR COUNT(DISTINCT p.dRegDate) > 1 OR COUNT(DISTINCT p.pz) > 1",
              "I8 rows of one posting differ in period, date or voucher", broken);
    // Settling 50 of a receivable with an advance credits the document and debits the advance,
    // side-signed -50 and +50, which leaves 0 for the partner. Both currencies must come to 0.
    eachRowOf(db,
              QString("SELECT d.cFlag || '/' || d.cProcStyle || d.cCancelNo || ' ' || COALESCE(d.cDwCode, '') FROM Ap_Detail d "
                      "WHERE d.cProcStyle IN ('9K', '9L', '9N') AND %1 GROUP BY d.cFlag, d.cProcStyle, d.cCancelNo, d.cDwCode "
                      "HAVING CAST(SUM(%2) AS BIGINT) <> 0 OR CAST(SUM(%3) AS BIGINT) <> 0")
                  .arg(kLive, kSigned, kSignedF),
              "I8 advance or offset posting does not balance for the partner", broken);
    // The partner is not part of the grouping here: moving 80 from one partner to another gives
    // -80 and +80, which balance only over the whole posting.
    eachRowOf(db,
              QString("SELECT d.cFlag || '/BZ' || d.cCancelNo FROM Ap_Detail d WHERE d.cProcStyle = 'BZ' AND %1 "
                      "GROUP BY d.cFlag, d.cCancelNo HAVING CAST(SUM(%2) AS BIGINT) <> 0 OR CAST(SUM(%3) AS BIGINT) <> 0")
                  .arg(kLive, kSigned, kSignedF),
              "I8 merge does not balance", broken);
    // The discount rows that lower a bill with it: "核销" on "9O", iFlag 0.
    eachRowOf(db,
              QString("SELECT d.cFlag || '/9P' || d.cCancelNo || ' ' || COALESCE(d.cDwCode, '') FROM Ap_Detail d "
                      "JOIN (SELECT cFlag, cCancelNo FROM Ap_Detail WHERE cProcStyle = '9P' GROUP BY cFlag, cCancelNo "
                      "HAVING COUNT(DISTINCT COALESCE(cExch_Name, '')) = 1) one ON one.cFlag = d.cFlag AND one.cCancelNo = d.cCancelNo "
                      "WHERE d.cProcStyle = '9P' AND %1 AND NOT (COALESCE(d.cVouchType, '') = '9O' AND COALESCE(d.iFlag, 0) = 0) "
                      "GROUP BY d.cFlag, d.cCancelNo, d.cDwCode "
                      "HAVING CAST(SUM(%2) AS BIGINT) <> 0 OR CAST(SUM(%3) AS BIGINT) <> 0")
                  .arg(kLive, kSigned, kSignedF),
              "I8 same-currency write-off does not balance for the partner but by its discount", broken);
}

// I1 for daily receipts and payments (cash bills of an invoice aside):
// audited exactly when a posting names them, by their own rows or by the
// processing that created or audited them.
void billPostings(Db& db, QStringList& broken)
{
    // A condition on the bill under alias b, true when a ledger row of the same side names it in
    // either role. No flag or style is asked for, so any kind of row counts.
    const QString named = "EXISTS (SELECT 1 FROM Ap_Detail d WHERE d.cFlag = b.cFlag AND ((d.cVouchType = b.cVouchType "
                          "AND d.cVouchID = b.cVouchID) OR (d.cCoVouchType = b.cVouchType AND d.cCoVouchID = b.cVouchID)))";
    // Both facts are turned into 1 or 0, so one comparison finds an audited bill without rows as
    // well as an unaudited bill with rows. Opening bills and bills carrying a processing number
    // are left out.
    eachRowOf(db,
              QString("SELECT b.cFlag || '/' || b.cVouchType || b.cVouchID FROM Ap_CloseBill b WHERE b.cCancelNo IS NULL "
                      "AND COALESCE(b.bStartFlag, 0) = 0 AND (CASE WHEN COALESCE(b.cCheckMan, '') <> '' THEN 1 ELSE 0 END) "
                      "<> (CASE WHEN %1 THEN 1 ELSE 0 END)")
                  .arg(named),
              "I1 bill audited and posted differ", broken);
}

// I14: a note's open amount is its base (the endorsed amount when it has an
// endorser) less what its processings took: the history row's amount less
// interest plus expense, a return giving its amount back.
void notes(Db& db, QStringList& broken)
{
    // With a base of 1000 and one history row of 400, interest 10 and expense 5, the note has lost
    // 400 - 10 + 5 = 395 and must have 605 open. A TP row enters the sum negatively and so raises
    // the open amount by its full amount. A note without history must still have its whole base
    // open.
    eachRowOf(db,
              "SELECT n.cFlag || '/' || n.cVouchType || n.cVouchID FROM Ap_Note n WHERE COALESCE(n.iRAmount, 0) <> "
              "(CASE WHEN COALESCE(n.cEndorser, '') <> '' THEN COALESCE(n.iEndorAmount, 0) ELSE COALESCE(n.iAmount, 0) END) "
              "- COALESCE((SELECT CAST(SUM(CASE WHEN u.cProcStyle = 'TP' THEN -COALESCE(u.iAmount, 0) ELSE COALESCE(u.iAmount, 0) "
              "- COALESCE(u.iIntrest, 0) + COALESCE(u.iExpense, 0) END) AS BIGINT) FROM Ap_Note_Sub u WHERE u.cLink = n.cLink), 0)",
              "I14 note's open amount differs from its history", broken);
}

// Shared by completeness() and brokenInvoiceSums(). Heads whose iLinesAmount is null keep no sums
// and are passed over; for the others the foreign and the local sum must both match, and a head
// without lines must hold 0.
void invoiceSums(Db& db, QStringList& broken)
{
    // An invoice head that keeps its lines' sums keeps them right.
    struct Invoices { const char *head, *lines, *key, *number, *foreign, *local; };
    // The last two columns are foreign, then local, the reverse of kInvoiceTables: iLinesAmount_f
    // is held against iSum for sales invoices but against iOriSum for the purchase tables.
    for (const Invoices& t : {Invoices{"SaleBillVouch", "SaleBillVouchs", "SBVID", "cSBVCode", "iSum", "iNatSum"},
                              Invoices{"PurBillVouch", "PurBillVouchs", "PBVID", "cPBVCode", "iOriSum", "iSum"},
                              Invoices{"OM_PurBillVouch", "OM_PurBillVouchs", "PBVID", "cPBVCode", "iOriSum", "iSum"}})
        eachRowOf(db,
                  QStringLiteral("SELECT '%1/' || h.%4 FROM %1 h WHERE h.iLinesAmount IS NOT NULL AND "
                                 "(h.iLinesAmount_f <> (SELECT COALESCE(SUM(l.%5), 0) FROM %2 l WHERE l.%3 = h.%3) "
                                 "OR h.iLinesAmount <> (SELECT COALESCE(SUM(l.%6), 0) FROM %2 l WHERE l.%3 = h.%3))")
                      .arg(QLatin1String(t.head), QLatin1String(t.lines), QLatin1String(t.key), QLatin1String(t.number),
                           QLatin1String(t.foreign), QLatin1String(t.local)),
                  "invoice head keeps other sums than its lines", broken);
}

// Checks that ledger, heads, lines and counters refer to each other without gaps. It accepts only
// Ap_Vouch documents and sales invoices as the document of a ledger row, so it suits data whose
// ledger holds nothing else, and it runs in the Full scope only.
void completeness(Db& db, QStringList& broken)
{
    // The side is part of the match, so a payable row is not excused by a receivable of the same
    // type and number. A sales invoice can stand only behind AR rows.
    eachRowOf(db,
            "SELECT d.cFlag || '/' || d.cCoVouchType || d.cCoVouchID FROM Ap_Detail d WHERE NOT EXISTS "
            "(SELECT 1 FROM Ap_Vouch v WHERE v.cFlag = d.cFlag AND v.cVouchType = d.cCoVouchType "
            "AND v.cVouchID = d.cCoVouchID) AND NOT EXISTS (SELECT 1 FROM SaleBillVouch b WHERE d.cFlag = 'AR' "
            "AND b.cVouchType = d.cCoVouchType AND b.cSBVCode = d.cCoVouchID)",
            "ledger row without its document", broken);
    // Lines are tied to their head by cLink; this query and the next test that tie from both ends.
    eachRowOf(db,
            "SELECT l.cLink FROM Ap_Vouchs l WHERE NOT EXISTS (SELECT 1 FROM Ap_Vouch v WHERE v.cLink = l.cLink)",
            "line without its document", broken);
    eachRowOf(db,
            "SELECT v.cFlag || '/' || v.cLink FROM Ap_Vouch v WHERE NOT EXISTS "
            "(SELECT 1 FROM Ap_Vouchs l WHERE l.cLink = v.cLink)",
            "document without lines", broken);
    // Head debit +, lines by their own direction: the sum is zero.
    eachRowOf(db,
            "SELECT v.cFlag || '/' || v.cLink FROM Ap_Vouch v JOIN Ap_Vouchs l ON l.cLink = v.cLink "
            "GROUP BY v.cFlag, v.cLink, v.bd_c, v.iAmount, v.iAmount_f "
            "HAVING CAST(SUM(CASE WHEN l.bd_c = 1 THEN l.iAmount ELSE -l.iAmount END) AS BIGINT) "
            "+ CASE WHEN v.bd_c = 1 THEN v.iAmount ELSE -v.iAmount END <> 0 "
            "OR CAST(SUM(CASE WHEN l.bd_c = 1 THEN l.iAmount_f ELSE -l.iAmount_f END) AS BIGINT) "
            "+ CASE WHEN v.bd_c = 1 THEN v.iAmount_f ELSE -v.iAmount_f END <> 0",
            "lines do not balance the head", broken);
    // Amounts kept on invoice heads are part of completeness too, although they do not touch the
    // ledger.
    invoiceSums(db, broken);

    // Every drawn number lies at or below its counter.
    const RecordSet used = db.query("SELECT cFlag, cVouchType, cVouchID FROM Ap_Vouch");
    for (int r = 0; r < used.recordCount(); ++r) {
        const QString side = used.at(r, "cFlag").toString();
        const QString type = used.at(r, "cVouchType").toString();
        const QString number = used.at(r, "cVouchID").toString();
        // The rule is read by type, while the counter below is kept per type and side.
        const NumberRule rule = readNumberRule(db, type);
        bool ok = false;
        // What follows the prefix is the serial: with prefix AB, number AB0012 gives 12, and the
        // counter must be 12 or more. An empty or non-numeric rest leaves ok false, and the number
        // is then not held against the counter.
        const qint64 serial = number.mid(rule.prefix.size()).toLongLong(&ok);
        if (!number.startsWith(rule.prefix) || !ok) continue;  // a typed number
        const QVariant counter = db.counterConnection().scalar(
            "SELECT iCancelNo FROM Ap_CancelNo WHERE cType = ? AND cFlag = ? AND cID = ''", {type, side});
        // A missing counter row is reported like one that lags behind, since numbers have been
        // drawn without it.
        if (!counter.isValid() || counter.toLongLong() < serial)
            broken << "counter of " + side + "/" + type + " behind number " + number;
    }
}

}  // namespace

// Runs the one check that reads only invoice heads and lines, so it needs no ledger rows and no
// audited documents.
QString brokenInvoiceSums(Db& db)
{
    QStringList broken;
    invoiceSums(db, broken);
    return broken.join(QLatin1Char('\n'));
}

// The posting checks run in every scope. Full adds completeness(), Processings adds the checks on
// open amounts, write-offs, bills and notes; neither contains the other, so a test that needs both
// must call this twice.
QString brokenInvariants(Db& db, InvariantScope scope)
{
    QStringList broken;
    postings(db, broken);
    if (scope == InvariantScope::Full) completeness(db, broken);
    if (scope == InvariantScope::Processings) {
        openAmounts(db, broken);
        billHeads(db, broken);
        writeOffMarks(db, broken);
        postingCoherence(db, broken);
        billPostings(db, broken);
        notes(db, broken);
    }
    return broken.join('\n');
}

// Describes bills that nothing has settled yet: every line is open in full and no processing
// number is set. Once a bill has been used these rules no longer hold, and brokenInvariants() with
// the Processings scope is the check to use.
QString brokenBillInvariants(Db& db)
{
    QStringList broken;
    billHeads(db, broken);
    // A missing Auto_ID is read as -1, so that it is reported; compared as null it would slip
    // through.
    eachRowOf(db, "SELECT b.cVouchID FROM Ap_CloseBill b WHERE COALESCE(b.Auto_ID, -1) <> b.iID", "Auto_ID is not the key",
            broken);
    // A line of 100 from which 30 has been taken has 70 open and is reported here, while
    // billHeads() would accept it as long as the head agrees.
    eachRowOf(db, "SELECT CAST(l.ID AS TEXT) FROM Ap_CloseBills l WHERE l.iRAmt <> l.iAmt OR l.iRAmt_f <> l.iAmt_f",
            "line not open in full", broken);
    eachRowOf(db,
            "SELECT CAST(l.ID AS TEXT) FROM Ap_CloseBills l WHERE NOT EXISTS (SELECT 1 FROM Ap_CloseBill b WHERE b.iID = l.iID)",
            "line without its bill", broken);
    // billPostings() and the receipt part of openAmounts() skip bills with such a number, so one
    // set by mistake would hide the bill from them.
    eachRowOf(db, "SELECT b.cVouchID FROM Ap_CloseBill b WHERE b.cCancelNo IS NOT NULL", "processing number written", broken);
    if (db.scalar("SELECT COUNT(*) FROM (SELECT cFlag FROM Ap_CloseBill GROUP BY cFlag, cVouchType, cVouchID "
                  "HAVING COUNT(*) > 1) x")
            .toInt()
        > 0)
        broken << "I13 a bill number is used twice";
    return broken.join('\n');
}

}  // namespace arap::test
