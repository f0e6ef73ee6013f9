/*
 * Moves open ledger balances from one partner to another by writing pairs of details that offset
 * each other. JZ_BZ takes the system lock, draws a processing number and sends the caller's rows
 * one by one through a Merge, whose add reads a row's balance groups from Ap_Detail and counts the
 * row's amounts down while pair collects the details. Nothing is written to Ap_Detail until every
 * row has passed; the collected details then go out together and are committed. An amount that no
 * balance can take raises an error, and the commit is never reached.
 */
#include "posting/MergePosting.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/ledger/PostingLookups.h"
#include "platform/session/Session.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "posting/SystemLock.h"

#include <cmath>

namespace arap {

namespace {

const QString kMergeCode = QStringLiteral("BZ");

// Verification by document line (ApHXStyle 3): one balance group per row.
bool mergesByLine(const Session& s)
{
    // Options already loaded in the session win; the table is asked only when the session carries
    // none.
    if (s.sysInfo) return s.sysInfo->ApHXStyle() == 3;
    const QVariant v = s.db->scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = ? AND cName = ?"),
                                    {s.sysId(), QStringLiteral("ApHXStyle")});
    return v.toString().trimmed() == QLatin1String("3");
}

// Builds the balance query for both modes. The placeholders run side, type, number, partner,
// receipt line and, by line, the line id, so add must push its parameters in that order. MIN picks
// one value for the descriptive columns that are not grouped, and the aliases are the names add
// and pair read back.
QString groupSql(bool byLine)
{
    QString columns = QStringLiteral(
        "MIN(cAccountPDate) AS cAccountPDate, MIN(cDeptCode) AS cDep, MIN(cPerson) AS cPre, "
        "MIN(cCode) AS cCode, MIN(cItem_Class) AS cItem_Class, MIN(cItemCode) AS cItemCode, MIN(cItemName) AS cItemName, "
        "MIN(cDigest) AS cDig, MIN(iPrice) AS iPri, "
        "CAST(SUM(iDAmount) AS BIGINT) AS imd, CAST(SUM(iDAmount_f) AS BIGINT) AS imd_f, "
        "CAST(SUM(iCAmount) AS BIGINT) AS imc, CAST(SUM(iCAmount_f) AS BIGINT) AS imc_f, "
        "SUM(iDAmount_s) AS imd_s, SUM(iCAmount_s) AS imc_s, "
        "MIN(iExchRate) AS iExc, MIN(cOrderNo) AS cOrd, MIN(cSSCode) AS cSSc, MIN(cSign) AS cZFSign, MIN(cPayCode) AS cPay, "
        "MIN(cContractType) AS cContractType, MIN(cContractID) AS cContractID");
    for (int i = 1; i <= 16; ++i) columns += QStringLiteral(", MIN(cDefine%1) AS cDefine%1").arg(i);
    const QString where = QStringLiteral(
        " FROM Ap_Detail WHERE cFlag = ? AND cCoVouchType = ? AND cCoVouchID = ? AND cDwCode = ? "
        "AND COALESCE(iFlag, 0) < 3 AND COALESCE(iCoClosesID, 0) = ?");
    // Without GROUP BY the aggregates yield exactly one row even when nothing matches, with NULL
    // sums, which add has to test for. BalancesGUID is not selected in this form, so pair takes it
    // from the merge row.
    if (byLine)
        return QStringLiteral("SELECT %1, MIN(cInvCode) AS cInv, MIN(iBVid) AS iBV, MIN(iCoClosesID) AS iCoClosesId%2 "
                              "AND COALESCE(iBVid, 0) = ?")
            .arg(columns, where);
    // The fixed order decides which balance is used up first when the amount covers only some of
    // the groups.
    return QStringLiteral("SELECT %1, cInvCode AS cInv, COALESCE(iBVid, 0) AS iBV, COALESCE(iCoClosesID, 0) AS iCoClosesId, "
                          "BalancesGUID%2 GROUP BY cInvCode, COALESCE(iBVid, 0), COALESCE(iCoClosesID, 0), BalancesGUID "
                          "ORDER BY cInvCode, COALESCE(iBVid, 0), COALESCE(iCoClosesID, 0), BalancesGUID")
        .arg(columns, where);
}

QString text(const RecordSet& rs, int r, const char* name) { return rs.at(r, QString::fromLatin1(name)).toString(); }

// Sizes are compared without their sign, so negative amounts follow the same test: -80 covers a
// balance of -60.
Money absOf(Money m) { return m < Money() ? -m : m; }

class Merge {
public:
    Merge(const Session& s, QString number, int period, QString target)
        : m_s(s), m_number(std::move(number)), m_period(period), m_target(std::move(target)), m_byLine(mergesByLine(s)),
          m_ar(s.sysId() == QLatin1String("AR")), m_sql(groupSql(m_byLine))
    {
    }

    void add(ClsNewDJ& row);
    ClsDetailList details;

private:
    // Row r of g supplies the descriptive values; the last argument is true when the balance lies
    // in the debit column.
    void pair(const ClsNewDJ& row, const RecordSet& g, int r, Money local, Money foreign, double quantity, bool other);

    const Session& m_s;
    QString m_number;
    int m_period;
    QString m_target;
    bool m_byLine;
    bool m_ar;
    QString m_sql;
};

// Spreads one row over its groups. The amounts are subtracted in the caller's own row, so after a
// raise it holds what was still left and not what it came with.
void Merge::add(ClsNewDJ& row)
{
    SqlParams params{m_s.sysId(), row.cVouchType, row.cVouchID, row.cDwCode, row.iClosesID};
    QString sql = m_sql;
    if (m_byLine) {
        params.push_back(row.iBVid);
        // The condition and its parameter are both appended last, which keeps them in step. A
        // blank GUID leaves the sum over the whole line.
        if (!row.GUID.toString().trimmed().isEmpty()) {
            sql += QStringLiteral(" AND BalancesGUID = ?");
            params.push_back(row.GUID.toString());
        }
    }
    const RecordSet g = m_s.db->query(sql, params);
    if (g.isEmpty() || (m_byLine && g.at(0, QStringLiteral("imd_f")).isNull() && g.at(0, QStringLiteral("imc_f")).isNull()))
        return;  // no ledger rows: nothing to move
    // A receipt or payment lies in the counter column; everything else in
    // the side column (AR debit, AP credit).
    const bool receipt = row.cVouchType.startsWith(QLatin1Char('4'));
    bool whole = false;
    for (int r = 0; r < g.recordCount(); ++r) {
        const Money d = g.at(r, QStringLiteral("imd")).toMoney();
        const Money df = g.at(r, QStringLiteral("imd_f")).toMoney();
        const Money c = g.at(r, QStringLiteral("imc")).toMoney();
        const Money cf = g.at(r, QStringLiteral("imc_f")).toMoney();
        const double ds = g.at(r, QStringLiteral("imd_s")).toDouble();
        const double cs = g.at(r, QStringLiteral("imc_s")).toDouble();
        // The balance as the amount to move is given: in the column it lies in.
        const bool sideIsDebit = m_ar != receipt;
        // Debit less credit for an AR invoice or an AP payment, credit less debit for the other
        // two cases. An AR invoice with 100 in debit and 30 in credit has 70 to move.
        const Money balance = sideIsDebit ? d - c : c - d;
        const Money balanceF = sideIsDebit ? df - cf : cf - df;
        const double balanceS = sideIsDebit ? ds - cs : cs - ds;
        // The foreign balance is the divisor of the ratio below, so zero has to be passed over
        // here; a purely local rest in such a group stays where it is.
        if (balanceF.isZero()) continue;
        // Only a balance on the amount's side of zero takes anything.
        if ((balanceF > Money()) == (row.iAmount_f > Money()) && !row.iAmount_f.isZero()) {
            // A balance moved whole in foreign moves its whole local balance:
            // the row's own conversion may differ from it by its rounding.
            whole = absOf(row.iAmount_f) >= absOf(balanceF);
            // Example: 100 foreign and 700 local against groups of 60 / 421 and 50 / 351. The
            // first goes whole and takes 421, leaving 40 / 279; the second gives 40 of its 50 and,
            // as 279 is below 351, the remaining 279.
            const Money moved = whole || absOf(row.iAmount) >= absOf(balance) ? balance : row.iAmount;
            const Money movedF = whole ? balanceF : row.iAmount_f;
            // Quantity follows the foreign share: 40 out of 50 moves 0.8 of the group's quantity,
            // rounded to the session's quantity decimals.
            const double ratio = double(movedF.units()) / double(balanceF.units());
            const double quantity = FormatNum(balanceS * ratio, m_s.quantityDecimals, false).toDouble();
            row.iAmount -= moved;
            row.iAmount_f -= movedF;
            row.iAmount_s = quantity;
            if (!moved.isZero() || !movedF.isZero() || quantity != 0) pair(row, g, r, moved, movedF, quantity, sideIsDebit);
        }
        if (row.iAmount_f.isZero()) break;
    }
    // What the conversion left after the last balance went whole is no
    // amount of any document.
    if (row.iAmount_f.isZero() && whole) row.iAmount = Money();
    // A local rest after a partial foreign move is not dropped: 40 / 400 against a group of 50 /
    // 351 moves 351, leaves 49 and raises.
    if (!row.iAmount.isZero() || !row.iAmount_f.isZero())
        throw Error(kMergeError, QStringLiteral("JZ_BZ"), kMergeShort);
}

// Collects two details that cancel out: the first is filled from the merge row and the group, the
// second is its copy for the target partner with the signs turned. The document's total over both
// partners therefore stays as it was.
void Merge::pair(const ClsNewDJ& row, const RecordSet& g, int r, Money local, Money foreign, double quantity, bool debit)
{
    auto src = std::make_shared<ClsDetail>();
    ClsDetail& d = *src;
    d.cProcStyle = kMergeCode;
    d.cCancelNo = m_number;
    d.iPeriod = m_period;
    d.cFlag = m_s.sysId();
    d.cVouchType = row.cVouchType;
    d.cVouchID = row.cVouchID;
    d.cDwCode = row.cDwCode;
    d.cExch_Name = row.cExch_Name;
    d.iExchRate = row.iExchRate;
    d.dRegDate = row.dRegDate;
    d.dVouchDate = row.dVouchDate;
    d.bPrePay = row.cVouchType.startsWith(QLatin1Char('4'));
    d.cDigest = text(g, r, "cDig");
    if (d.cDigest.isEmpty()) d.cDigest = QStringLiteral("并账");
    d.cDeptCode = text(g, r, "cDep");
    d.cPerson = text(g, r, "cPre");
    d.cInvCode = text(g, r, "cInv");
    d.cOrderNo = text(g, r, "cOrd");
    d.cPayCode = text(g, r, "cPay");
    d.cSign = text(g, r, "cZFSign");
    d.cAccountPDate = g.at(r, QStringLiteral("cAccountPDate")).toDate();
    d.cContractType = text(g, r, "cContractType");
    d.cContractID = text(g, r, "cContractID");
    d.cCode = text(g, r, "cCode");
    d.cItem_Class = text(g, r, "cItem_Class");
    d.cItemCode = text(g, r, "cItemCode");
    const QVariant name = g.at(r, QStringLiteral("cItemName")).value();
    d.cItemName = name;
    for (int i = 0; i < 16; ++i) d.cDefine[i] = g.at(r, QStringLiteral("cDefine%1").arg(i + 1)).value();
    d.iPrice = g.at(r, QStringLiteral("iPri")).toDouble();
    d.cSSCode = text(g, r, "cSSc");
    // Which key ties the detail to its part of the document depends on the type: the receipt line
    // for types starting with 4, the balance GUID for 60, the document line for the rest.
    if (row.cVouchType.startsWith(QLatin1Char('4'))) {
        if (!g.at(r, QStringLiteral("iCoClosesId")).isNull()) d.iClosesID = g.at(r, QStringLiteral("iCoClosesId")).toInt64();
    } else if (row.cVouchType == QLatin1String("60")) {
        d.GUID = m_byLine ? row.GUID : g.at(r, QStringLiteral("BalancesGUID")).value();
    } else if (!g.at(r, QStringLiteral("iBV")).isNull()) {
        d.iBVid = g.at(r, QStringLiteral("iBV")).toInt64();
    }
    // Off the source partner: the column the balance lies in, negated.
    if (debit) {
        d.iDAmount = -local;
        d.iDAmount_f = -foreign;
        d.iDAmount_s = -quantity;
    } else {
        d.iCAmount = -local;
        d.iCAmount_f = -foreign;
        d.iCAmount_s = -quantity;
    }
    // Copied only once the source is complete, so both carry the same document data. For an AR
    // invoice of 100 the source has -100 in debit and the target +100.
    auto dst = std::make_shared<ClsDetail>(d);
    dst->cDwCode = m_target;
    dst->iDAmount = -d.iDAmount;
    dst->iDAmount_f = -d.iDAmount_f;
    dst->iDAmount_s = -d.iDAmount_s;
    dst->iCAmount = -d.iCAmount;
    dst->iCAmount_f = -d.iCAmount_f;
    dst->iCAmount_s = -d.iCAmount_s;
    details.Add(src);
    details.Add(dst);
}

}  // namespace

QString JZ_BZ(const Session& s, clsNewDJList& rows, const QString& target, bool& flag)
{
    flag = true;
    // Declared before the transaction, so when an error unwinds the function the transaction ends
    // first and the lock is given back after it.
    SystemLock lock(s);
    if (!lock.held()) return QString();
    const QString number = GetCancelNo(s, kMergeCode);
    // One period serves the whole merge, taken from the first row's dRegDate; the list counts from
    // 1. An empty list gives period 0 and still returns a number.
    const int period = rows.count() > 0 ? s.calendar.periodOf(rows.item(1)->dRegDate) : 0;
    Merge merge(s, number, period, target);
    Transaction tx(*s.db);
    for (long i = 1; i <= rows.count(); ++i) merge.add(*rows.item(i));
    WriteDetails(s, merge.details);
    tx.commit();
    return number;
}

}  // namespace arap
