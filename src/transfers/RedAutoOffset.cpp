// The automatic red-letter offset. The partners come from one statement
// joining the red and the blue balances per partner; per partner the two
// ordered ledger reads of the offset queries and one posting. At most one
// partner lock is held at a time.
#include "transfers/RedAutoOffset.h"

#include "platform/db/Db.h"
#include "platform/db/Dialect.h"
#include "platform/db/Error.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "transfers/RedConditions.h"
#include "transfers/RedOffset.h"
#include "transfers/TransferHelpers.h"
#include "vouchers/VoucherKinds.h"

namespace arap {

namespace {

QString partnerName(const Session& s, const QString& code)
{
    // Without the suite service the short name is read straight from the partner table of the
    // session's side.
    if (s.pub) return s.pub->CodeName(PubSvc::Archive::Unit, code, PubSvc::kCodeToShortName);
    const QString sql = s.isAp() ? QStringLiteral("SELECT cVenAbbName FROM Vendor WHERE cVenCode = ?")
                                 : QStringLiteral("SELECT cCusAbbName FROM Customer WHERE cCusCode = ?");
    return s.db->scalar(sql, {code}).toString();
}

QString text(const RecordSet& rs, int row, const char* field) { return rs.at(row, QString::fromLatin1(field)).toString(); }

// One side's grouped balance per partner: the condition on the ledger, the
// side's open rows, the rights on the partner's iid and the department.
QString sideSql(const Session& s, const ReferFilter& filter, const QString& codeAs, const QString& sum,
                const QString& amountAs, const QString& owner, SqlParams& params)
{
    const bool ap = s.isAp();
    // The rights text names p.iid, so the partner table is joined below only when there is such a
    // text. No rights condition means no join.
    const QString rights = s.pub ? s.pub->AuthCondition(ap ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                                                        QStringLiteral("p.iid"), QStringLiteral("d.cDeptCode"))
                                 : QString();
    QString sql = QStringLiteral("SELECT d.cDwCode AS %1, CAST(%2 AS BIGINT) AS %3 FROM Ap_Detail d").arg(codeAs, sum, amountAs);
    if (!rights.isEmpty())
        sql += ap ? QStringLiteral(" LEFT JOIN Vendor p ON d.cDwCode = p.cVenCode")
                  : QStringLiteral(" LEFT JOIN Customer p ON d.cDwCode = p.cCusCode");
    sql += QStringLiteral(" WHERE ");
    // The filter's values enter params before the side id, in the order their placeholders appear
    // in the statement. Moving either clause means moving its values too.
    const QString condition = ReferFilterSql(filter, RedLedgerColumn, s.db->dialect(), params, owner);
    if (!condition.isEmpty()) sql += condition + QStringLiteral(" AND ");
    sql += QStringLiteral("d.iFlag < 3 AND d.cFlag = ?");
    params.emplace_back(s.sysId());
    if (!rights.isEmpty()) sql += QStringLiteral(" AND ") + rights;
    // Partners whose sum is zero or negative drop out here, and the inner join in RedAutoPartners
    // then needs a positive sum on both sides.
    sql += QStringLiteral(" GROUP BY d.cDwCode HAVING %1 > 0").arg(sum);
    return sql;
}

// The offset spent over a side's documents in their order: each takes its
// balance, the last what is left.
void spend(const Session& s, const RecordSet& rows, Money offset, double rate, clsDJList& out)
{
    // For an offset of 100 over balances of 60 and 70, the first document takes 60, the second 40,
    // and the loop ends with rest at 0. Documents after that point get no entry.
    Money rest = offset;
    for (int r = 0; r < rows.recordCount() && rest > Money(); ++r) {
        auto d = std::make_shared<clsDJ>(s);
        d->cDwCode = text(rows, r, "cDwCode");
        d->cVouchID = text(rows, r, "cCoVouchID");
        d->cVouchType = text(rows, r, "cCoVouchType");
        d->cExch_Name = text(rows, r, "cExch_Name");
        const Money balance = rows.at(r, QStringLiteral("iRAmount_f")).toMoney();
        d->iAmount_f = rest < balance ? rest : balance;
        d->iAmount = ToNatAmount(s, d->iAmount_f, d->cExch_Name, rate, 2);
        // Type 60 rows are identified by their GUID, the others carry the inventory code; the ID
        // goes along in both cases.
        if (d->cVouchType == QLatin1String("60")) d->GUID = text(rows, r, "BalancesGUID");
        else d->cInvCode = text(rows, r, "cInvCode");
        d->iInvID = rows.at(r, QStringLiteral("ID")).toInt64();
        out.Add(d);
        rest -= d->iAmount_f;
    }
}

}  // namespace

RecordSet RedAutoPartners(const Session& s, const RedAutoConditions& c)
{
    const bool ap = s.isAp();
    QString red = ap ? QStringLiteral("SUM(d.iDAmount_f - d.iCAmount_f)") : QStringLiteral("SUM(d.iCAmount_f - d.iDAmount_f)");
    // Direction 1 turns the red sum round. On AR, credits of 80 against debits of 20 count as 60,
    // but as -60 under direction 1, which leaves the partner out.
    if (c.direction == 1) red.prepend(u'-');
    const QString bill = ap ? QStringLiteral("49") : QStringLiteral("48");
    // own is the balance in the side's normal direction, against its opposite. The blue sum uses
    // against for the side's own receipt type and for other documents signed F, so these count as
    // positive amounts too. On AR an invoice with debit 100 and credit 30 adds 70, and a type 48
    // receipt with credit 50 adds 50.
    const QString own = ap ? QStringLiteral("d.iCAmount_f - d.iDAmount_f") : QStringLiteral("d.iDAmount_f - d.iCAmount_f");
    const QString against = ap ? QStringLiteral("d.iDAmount_f - d.iCAmount_f") : QStringLiteral("d.iCAmount_f - d.iDAmount_f");
    const QString blue = QStringLiteral("SUM(CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '%1' THEN %2 "
                                        "ELSE %3 END ELSE CASE WHEN d.cSign = 'F' THEN %2 ELSE %3 END END)")
                             .arg(bill, against, own);
    SqlParams params;
    const QString a = sideSql(s, c.red, QStringLiteral("cDwCode1"), red, QStringLiteral("iRAmount_f1"),
                              QStringLiteral("AutoRedOffset"), params);
    // Shares params with the call before it. The red part must be built first, because its
    // placeholders come first in the joined statement.
    const QString b = sideSql(s, c.blue, QStringLiteral("cDwCode2"), blue, QStringLiteral("iRAmount_f2"),
                              QStringLiteral("AutoRedOffset"), params);
    // In code order, so that a run repeats.
    return s.db->query(QStringLiteral("SELECT a.cDwCode1, a.iRAmount_f1, b.cDwCode2, b.iRAmount_f2 FROM (%1) a "
                                      "INNER JOIN (%2) b ON a.cDwCode1 = b.cDwCode2 ORDER BY a.cDwCode1")
                           .arg(a, b),
                       params);
}

// Each partner in the list is locked, offset and posted in its own turn, and the outcome is
// gathered in result.rows. A failure to read the partner list ends the run with result.error,
// whereas a later Error costs only the partner it belongs to.
RedAutoResult AutoRedOffset(const Session& s, const RedAutoConditions& c, const RedAutoProgress& progress)
{
    RedAutoResult result;
    RecordSet partners;
    try {
        partners = RedAutoPartners(s, c);
    } catch (const Error& e) {
        result.error = e.description();
        return result;
    }
    const int n = partners.recordCount();
    if (n == 0) {
        result.nothing = true;
        return result;
    }
    const QString word = s.isAp() ? QStringLiteral("供应商") : QStringLiteral("客户");
    // Read once for the whole run; without system options no voucher is requested.
    const bool vouchers = s.sysInfo && s.sysInfo->RedStrikeNeedZd();
    PartnerLock lock(s.side);
    for (int i = 0; i < n; ++i) {
        const QString code = partners.at(i, QStringLiteral("cDwCode1")).toString();
        // Declared outside the try so that the handler can report it; it is still empty when the
        // release or the name lookup itself fails.
        QString name;
        try {
            // Releasing at the top of each turn covers every way the previous turn ended,
            // including continue and a caught error.
            lock.release(s);
            name = partnerName(s, code);
            if (progress) progress(i + 1, n, QStringLiteral("正在处理") + word + code + name);
            // A partner whose lock cannot be had gets a row saying so, and the run moves on
            // without waiting.
            if (!lock.take(s, code)) {
                result.rows.push_back({code, name, kRedAutoLocked});
                continue;
            }
            const Money redSum = partners.at(i, QStringLiteral("iRAmount_f1")).toMoney();
            const Money blueSum = partners.at(i, QStringLiteral("iRAmount_f2")).toMoney();
            if (redSum <= Money() || blueSum <= Money()) continue;
            // The smaller side limits the offset: 500 red against 300 blue gives 300. Both lists
            // are spent from this same amount, so neither side is offset beyond its sum.
            const Money offset = blueSum < redSum ? blueSum : redSum;
            // The filters are copied for each partner; narrowing the shared conditions would carry
            // one partner's code into the next turn.
            ReferFilter redFilter = c.red;
            redFilter.andEqual(QStringLiteral("cDwCode"), code);
            ReferFilter blueFilter = c.blue;
            blueFilter.andEqual(QStringLiteral("cDwCode"), code);
            const RecordSet reds = clsHpdc::getRedRst2(s, redFilter);
            const RecordSet blues = clsHpdc::getBlueRst2(s, blueFilter);
            if (reds.recordCount() == 0 || blues.recordCount() == 0) continue;
            // A new object for each partner, so no documents of the previous one remain in its
            // lists.
            clsHpdc h;
            h.iExchRate = c.rate;
            h.dDate = c.date;
            spend(s, reds, offset, h.iExchRate, h.CRedVouchs());
            spend(s, blues, offset, h.iExchRate, h.CBlueVouchs());
            // Comes after spend has filled both lists, as it works on the finished rows and the
            // whole offset.
            PlaceLocalRest(s, h.CRedVouchs(), offset, c.currency, c.rate);
            PlaceLocalRest(s, h.CBlueVouchs(), offset, c.currency, c.rate);
            QString err;
            const QString number = h.AP_JZ_HPDC(s, err, true);
            // An empty number means that the posting failed, with the reason in err. A posting
            // that throws is reported by the handler at the end of the turn.
            if (number.isEmpty()) {
                result.rows.push_back({code, name, err});
                continue;
            }
            // Recorded before the voucher is requested, so the posted offset is reported whatever
            // happens to its voucher.
            result.rows.push_back({code, name, ReportAmountText(offset), true, offset, number});
            std::shared_ptr<clsZD> zd;
            try {
                // A failure here is caught inside the turn; the outer handler would add a second,
                // failed row for a partner already posted.
                if (vouchers) zd = NeededVoucherRequest(s, kRedOffsetCode, number, code);
            } catch (const Error&) {
                // The offset stands; its voucher is made later by hand.
            }
            if (zd) result.vouchers->Add(zd);
        } catch (const Error& e) {
            // The partner fails alone; those before it stand, the run goes on.
            result.rows.push_back({code, name, e.description()});
        }
    }
    try {
        // The last partner's lock is still held when the loop ends. An Error from releasing it is
        // dropped, so the results already gathered are returned.
        lock.release(s);
    } catch (const Error&) {
    }
    return result;
}

}  // namespace arap
