// Lists the open invoices, other documents and contract settlements of
// one customer after another through the open-document query (the view
// by document, the names joined, the kinds' clause, ordered), over an
// account set of N documents. The baseline is the floor for that answer:
// one kept statement written by hand over the tables (no view of ours)
// that gives the same rows, the same columns in the same order with the
// same names looked up, in the same order, read through the same
// connection into the same record sets. The two answers are compared cell
// by cell afterwards and the bench dies on any difference. (The floor
// once read the invoices and other documents in three columns, unsorted
// and without names: less than the list shows.) The two take turns block
// by block.
//
//   bench_openvouch [--size N] [--db URL]   (default 100000 documents, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchSession.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"
#include "support/ScaleData.h"

#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/suite/ProgramStart.h"
#include "transfers/OpenVouchQuery.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arap;
using bench::die;
using bench::Stopwatch;
using bench::Timing;
using bench::countsOf;

namespace {

constexpr int kBlock = 20;

// The open documents of one customer, each kind from its own tables: the
// invoices summed from their lines, the contract settlements from theirs
// less what contracts moved, the other documents as they are; then the
// names and the list's order. Every row is the customer's, so its name is
// read once by its key.
const QString kBaselineSql = QStringLiteral(
    "SELECT d.cVouchType, d.cVouchID, d.ID, d.cInvCode, d.BalancesGUID, d.dVouchDate, d.cAccountPDate, d.cDwCode, "
    "d.cDeptCode, d.cPerson, d.cExch_Name, d.iExchRate, d.cSign, d.bPrePay, d.iAmount, d.iAmount_f, d.iRAmount, "
    "d.iRAmount_f, d.cDigest, d.cOrderNo, d.cPayCode, d.cSSCode, d.cCode, d.cItem_Class, d.cItemCode, d.cContractType, "
    "d.cContractID, d.cAccountPDate AS dExpireDate, t.cTypeName, c.cCusName AS cDwName, c.iid AS cAuthID, dp.cDepName, "
    "ps.cPersonName, CAST(NULL AS TEXT) AS cInvName, CAST(NULL AS TEXT) AS cSSName, k.strContractName AS cContractName "
    "FROM ("
    " SELECT h.cVouchType, h.cSBVCode AS cVouchID, 0 AS ID, CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS BalancesGUID,"
    " h.dDate AS dVouchDate, COALESCE(NULLIF(h.cAccountPDate, ''), h.dDate) AS cAccountPDate, h.cCusCode AS cDwCode,"
    " h.cDepCode AS cDeptCode, h.cPersonCode AS cPerson,"
    " COALESCE(NULLIF(h.cexch_name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')) AS cExch_Name,"
    " h.iExchRate, CASE WHEN h.bReturnFlag = 1 THEN 'F' ELSE 'Z' END AS cSign, 0 AS bPrePay,"
    " CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * CAST(SUM(COALESCE(l.iNatSum, 0)) AS BIGINT) AS iAmount,"
    " CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * CAST(SUM(COALESCE(l.iSum, 0)) AS BIGINT) AS iAmount_f,"
    " CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * CAST(SUM(COALESCE(l.iNatSum, 0) - COALESCE(l.iMoneySum, 0)) AS BIGINT) AS iRAmount,"
    " CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * CAST(SUM(COALESCE(l.iSum, 0) - COALESCE(l.iExchSum, 0)) AS BIGINT) AS iRAmount_f,"
    " h.cMemo AS cDigest, MAX(COALESCE(l.cSOCode, h.cSOCode)) AS cOrderNo, h.cPayCode, CAST(NULL AS TEXT) AS cSSCode,"
    " h.cHeadCode AS cCode, MAX(l.cItem_Class) AS cItem_Class, MAX(l.cItemCode) AS cItemCode,"
    " CAST(NULL AS TEXT) AS cContractType, CAST(NULL AS TEXT) AS cContractID"
    " FROM SaleBillVouch h JOIN SaleBillVouchs l ON l.SBVID = h.SBVID"
    " WHERE h.cCusCode = ? AND COALESCE(h.cVerifier, '') <> '' AND COALESCE(h.cInvalider, '') = ''"
    " AND h.cVouchType IN ('26', '27', '28', '29')"
    " GROUP BY h.SBVID, h.cVouchType, h.cSBVCode, h.cCusCode"
    " HAVING CAST(SUM(COALESCE(l.iSum, 0) - COALESCE(l.iExchSum, 0)) AS BIGINT) <> 0"
    " UNION ALL"
    " SELECT CAST('60' AS TEXT), h.cBalanceID, 0, CAST(NULL AS TEXT), CAST(NULL AS TEXT), MAX(h.dtProduceDate),"
    " MAX(COALESCE(NULLIF(h.cAccountPDate, ''), h.dtProduceDate)), h.cDwCode, MAX(h.cDeptCode), MAX(h.cPerson),"
    " MAX(COALESCE(NULLIF(h.cExch_Name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch'))),"
    " MAX(h.iExchRate), MAX(CASE WHEN l.bd_c = 1 THEN 'Z' ELSE 'F' END), 0,"
    " CAST(SUM(CASE WHEN l.bd_c = 1 THEN 1 ELSE -1 END * l.iNatMoney) AS BIGINT),"
    " CAST(SUM(CASE WHEN l.bd_c = 1 THEN 1 ELSE -1 END * l.iMoney) AS BIGINT),"
    " CAST(SUM(CASE WHEN l.bd_c = 1 THEN 1 ELSE -1 END * (l.iNatMoney - COALESCE((SELECT CAST(SUM(m.decrmb) AS BIGINT) FROM arap_ContractMove m"
    " WHERE m.balancesguid = l.balancesguid), 0))) AS BIGINT),"
    " CAST(SUM(CASE WHEN l.bd_c = 1 THEN 1 ELSE -1 END * (l.iMoney - COALESCE((SELECT CAST(SUM(m.decmoney) AS BIGINT) FROM arap_ContractMove m"
    " WHERE m.balancesguid = l.balancesguid), 0))) AS BIGINT),"
    " MAX(COALESCE(l.cDigest, h.cDigest)), CAST(NULL AS TEXT), CAST(NULL AS TEXT), CAST(NULL AS TEXT), MAX(l.cKmCode),"
    " MAX(l.cItem_Class), MAX(l.cItemCode), MAX(k.strContractType), MAX(h.strContractID)"
    " FROM CM_Balance h JOIN CM_Balances l ON l.cBalanceID = h.cBalanceID"
    " LEFT JOIN arap_Contract k ON k.strContractID = h.strContractID"
    " WHERE h.cFlag = 'AR' AND h.cDwCode = ? AND COALESCE(h.cAdmin, '') <> ''"
    " GROUP BY h.cDwCode, h.cBalanceID"
    " HAVING CAST(SUM(CASE WHEN l.bd_c = 1 THEN 1 ELSE -1 END * (l.iMoney - COALESCE((SELECT CAST(SUM(m.decmoney) AS BIGINT)"
    " FROM arap_ContractMove m WHERE m.balancesguid = l.balancesguid), 0))) AS BIGINT) <> 0"
    " UNION ALL"
    " SELECT v.cVouchType, v.cVouchID, 0, CAST(NULL AS TEXT), CAST(NULL AS TEXT), v.dVouchDate,"
    " COALESCE(NULLIF(v.cAccountPDate, ''), v.dVouchDate), v.cDwCode, v.cDeptCode, v.cPerson,"
    " COALESCE(NULLIF(v.cexch_name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')),"
    " v.iExchRate, CASE WHEN v.bd_c = 1 THEN 'Z' ELSE 'F' END, 0, v.iAmount, v.iAmount_f, v.iRAmount, v.iRAmount_f,"
    " v.cDigest, CAST(NULL AS TEXT), v.cPayCode, CAST(NULL AS TEXT), v.cCode, v.cItem_Class, v.cItemCode,"
    " CAST(NULL AS TEXT), CAST(NULL AS TEXT)"
    " FROM Ap_Vouch v"
    " WHERE v.cFlag = 'AR' AND v.cDwCode = ? AND COALESCE(v.cCheckMan, '') <> '' AND v.cVouchType LIKE 'R%' AND v.iRAmount_f <> 0"
    ") d "
    "LEFT JOIN Ap_VouchType t ON t.cTypeCode = d.cVouchType "
    "LEFT JOIN Customer c ON c.cCusCode = ? "
    "LEFT JOIN Department dp ON dp.cDepCode = d.cDeptCode "
    "LEFT JOIN Person ps ON ps.cPersonCode = d.cPerson "
    "LEFT JOIN arap_Contract k ON k.strContractID = d.cContractID "
    "ORDER BY d.dVouchDate NULLS FIRST, d.cVouchType NULLS FIRST, d.cVouchID NULLS FIRST, d.ID NULLS FIRST, "
    "d.BalancesGUID NULLS FIRST");

// The first cell where two answers part, or an empty text.
QString firstDifference(const RecordSet& a, const RecordSet& b)
{
    if (a.fieldCount() != b.fieldCount()) return QStringLiteral("%1 columns against %2").arg(a.fieldCount()).arg(b.fieldCount());
    for (int i = 0; i < a.fieldCount(); ++i)
        if (a.fieldNames()[i].compare(b.fieldNames()[i], Qt::CaseInsensitive) != 0)
            return QStringLiteral("column %1 is %2 against %3").arg(i).arg(a.fieldNames()[i], b.fieldNames()[i]);
    if (a.recordCount() != b.recordCount()) return QStringLiteral("%1 rows against %2").arg(a.recordCount()).arg(b.recordCount());
    for (int r = 0; r < a.recordCount(); ++r)
        for (int i = 0; i < a.fieldCount(); ++i) {
            const Field x = a.at(r, i), y = b.at(r, i);
            if (x.isNull() != y.isNull() || x.value() != y.value())
                return QStringLiteral("row %1, %2: %3 against %4")
                    .arg(r)
                    .arg(a.fieldNames()[i], x.isNull() ? QStringLiteral("null") : x.toString(),
                         y.isNull() ? QStringLiteral("null") : y.toString());
        }
    return QString();
}

// Every tenth customer listed has a contract settlement of two lines (one
// credited, one partly moved to another contract) and a red invoice, so
// the answers compared hold each kind and sign the list shows.
void addSettlementsAndRed(Db& db, int partners, int year)
{
    Transaction t(db);
    for (int i = 0; i < partners; i += 10) {
        const QString c = bench::ScaleSet::customer(i);
        const QString n = QString::number(i);
        db.exec(QStringLiteral("INSERT INTO arap_Contract (strContractID, strContractName, strContractType) VALUES (?, ?, '1')"),
                {QStringLiteral("ZK") + n, QStringLiteral("合同") + n});
        db.exec(QStringLiteral("INSERT INTO CM_Balance (cBalanceID, cFlag, dtProduceDate, cDwCode, strContractID, cExch_Name, "
                               "iExchRate, cAdmin, cDeptCode, cDigest) VALUES (?, 'AR', ?, ?, ?, '人民币', 1, '基准', 'ZB1', '结算')"),
                {QStringLiteral("ZM") + n, QDate(year, 1 + i % 12, 15), c, QStringLiteral("ZK") + n});
        for (int line = 0; line < 2; ++line)
            db.exec(QStringLiteral("INSERT INTO CM_Balances (balancesguid, cBalanceID, bd_c, cKmCode, iMoney, iNatMoney, cItem_Class, "
                                   "cItemCode) VALUES (?, ?, ?, '1122', ?, ?, '00', ?)"),
                    {QStringLiteral("ZG%1-%2").arg(n).arg(line), QStringLiteral("ZM") + n, 1 - line, 900000 - line * 200000,
                     900000 - line * 200000, QStringLiteral("X%1").arg(line)});
        db.exec(QStringLiteral("INSERT INTO arap_ContractMove (balancesguid, decmoney, decrmb, cbalanceid) VALUES (?, 150000, 150000, ?)"),
                {QStringLiteral("ZG%1-0").arg(n), QStringLiteral("ZM") + n});
        db.exec(QStringLiteral("UPDATE SaleBillVouch SET bReturnFlag = 1 WHERE SBVID = (SELECT MIN(SBVID) FROM SaleBillVouch "
                               "WHERE cCusCode = ? AND cSBVCode LIKE 'ZS%')"),
                {c});
    }
    t.commit();
}

void clearSettlements(Db& db)
{
    db.exec(QStringLiteral("DELETE FROM arap_ContractMove WHERE balancesguid LIKE 'ZG%'"));
    db.exec(QStringLiteral("DELETE FROM CM_Balances WHERE cBalanceID LIKE 'ZM%'"));
    db.exec(QStringLiteral("DELETE FROM CM_Balance WHERE cBalanceID LIKE 'ZM%'"));
    db.exec(QStringLiteral("DELETE FROM arap_Contract WHERE strContractID LIKE 'ZK%'"));
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("openvouch"), 100000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    bench::clearScaleSet(db);
    clearSettlements(db);
    const bench::ScaleSet set = bench::fillScaleSet(db, args.size);
    const int partners = qMin(set.customers, 200);
    addSettlementsAndRed(db, partners, set.year);
    db.exec(QStringLiteral("UPDATE AccInformation SET cValue = '2' WHERE cSysID = 'AR' AND cID = '01'"));
    // A company's books have their statistics (taken on closing, or by the
    // server): without them SQLite guesses the side flag selective.
    db.exec(QStringLiteral("ANALYZE"));
    const Session s = bench::benchSession(conn, Side::AR, QDate(set.year, 12, 31));
    QTextStream out(stdout);

    // Both keep their answers and drop them after the timing alike.
    QList<RecordSet> oursSets, baseSets;
    oursSets.reserve(partners);
    baseSets.reserve(partners);
    Timing ours, baseline;
    bench::takeTurns(
        partners, kBlock,
        [&](int first, int n) {
            const StatementCounts before = countsOf(db);
            Stopwatch watch;
            for (int i = first; i < first + n; ++i)
                oursSets << GetOpenVouchRst(s, ReferFilter::equal(QStringLiteral("cDwCode"), bench::ScaleSet::customer(i)),
                                            QStringLiteral("AR"), 11);
            return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
        },
        [&](int first, int n) {
            const StatementCounts before = countsOf(db);
            Stopwatch watch;
            for (int i = first; i < first + n; ++i) {
                const QString c = bench::ScaleSet::customer(i);
                baseSets << db.query(kBaselineSql, {c, c, c, c});
            }
            return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
        },
        ours, baseline);
    // Each side listed the customers in the same order, block by block.
    qint64 oursRows = 0;
    for (int i = 0; i < partners; ++i) {
        const QString difference = firstDifference(oursSets[i], baseSets[i]);
        if (!difference.isEmpty())
            die(QStringLiteral("%1: ours and the baseline differ: %2").arg(bench::ScaleSet::customer(i), difference));
        oursRows += oursSets[i].recordCount();
    }
    if (oursRows == 0) die(QStringLiteral("no open document listed"));
    clearSettlements(db);
    bench::clearScaleSet(db);
    const bool postgres = !db.isSqlite();
    out << "documents: " << args.size << ", customers listed: " << partners << " (" << oursRows
        << " open documents), database: " << conn->displayUrl() << "\n";
    bench::report(out, QStringLiteral("ours"), ours, partners, postgres, QStringLiteral("customer"));
    bench::report(out, QStringLiteral("baseline"), baseline, partners, postgres, QStringLiteral("customer"));
    out << bench::summaryLine(QStringLiteral("openvouch"), ours.wall, baseline.wall) << "\n";
    return 0;
}
