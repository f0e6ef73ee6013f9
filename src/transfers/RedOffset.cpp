/*
 * Lists the open red and blue balances and posts the offset between them. getRedRst reads the
 * open-document view, while getRedRst2 and getBlueRst2 run the ledger statement that ledgerOpen
 * builds. For a posting the caller fills the two lists of clsHpdc and calls AP_JZ_HPDC, which
 * takes the system lock, draws a number, opens a transaction and drives an Offset: build both
 * lists, post both, then send the contract movements. Failures on the way travel as Refusal or
 * Error and become errMsg in AP_JZ_HPDC.
 */
#include "transfers/RedOffset.h"

#include "platform/contract/CBusJSD.h"
#include "platform/db/Db.h"
#include "platform/db/Dialect.h"
#include "platform/db/Error.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/ledger/PostingLookups.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "posting/LoadBill.h"
#include "posting/OpenAmounts.h"
#include "posting/SystemLock.h"
#include "posting/TransferPosting.h"
#include "transfers/OpenVouchQuery.h"
#include "transfers/RedConditions.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLoad)

namespace arap {

namespace {

// Any bit outside the kinds: the caller's condition alone picks the kinds.
constexpr int kNoKindClause = 16;

// Decides both how the ledger is grouped and how open amounts are lowered, so the two stay in
// step. A session without sysInfo counts as verifying by document.
bool byLine(const Session& s) { return s.sysInfo && s.sysInfo->ApHXStyle() == kLevelByLine; }

// A failure that ends the offset with its text.
struct Refusal {
    QString text;
};

// The ledger query of one side: the open balance expression, the partner
// join and the rights, grouped by document or line, ordered by due date.
clsHpdc::LedgerStatement ledgerOpen(const Session& s, const ReferFilter& filter, bool red)
{
    const bool ar = !s.isAp();
    QString balance;
    // The expression turns a red balance positive. On the AR side a red document with debit -100
    // and credit 0 counts as 100, and a type 49 row with debit 100 counts as 100 too. Rows that
    // are neither add 0, and the HAVING clause drops groups without a positive sum.
    if (red) {
        balance = ar ? QStringLiteral("CASE WHEN d.cCoVouchType = '49' THEN d.iDAmount_f - d.iCAmount_f "
                                      "WHEN d.cSign = 'F' THEN d.iCAmount_f - d.iDAmount_f ELSE 0 END")
                     : QStringLiteral("CASE WHEN d.cCoVouchType = '48' THEN d.iCAmount_f - d.iDAmount_f "
                                      "WHEN d.cSign = 'F' THEN d.iDAmount_f - d.iCAmount_f ELSE 0 END");
    } else {
        const QString bill = ar ? QStringLiteral("48") : QStringLiteral("49");
        const QString own = ar ? QStringLiteral("d.iDAmount_f - d.iCAmount_f") : QStringLiteral("d.iCAmount_f - d.iDAmount_f");
        const QString against = ar ? QStringLiteral("d.iCAmount_f - d.iDAmount_f") : QStringLiteral("d.iDAmount_f - d.iCAmount_f");
        // %2 is the balance against the side's own column and %3 the balance on it. On AR a type
        // 48 row with credit 100 and debit 30 gives 70 through %2, and an invoice with sign Z,
        // debit 100 and credit 30 gives 70 through %3.
        balance = QStringLiteral("CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '%1' THEN %2 ELSE %3 END "
                                 "ELSE CASE WHEN d.cSign = 'F' THEN %2 ELSE %3 END END")
                      .arg(bill, against, own);
    }
    const bool line = byLine(s);
    QString select = QStringLiteral("SELECT d.cDwCode, d.cCoVouchType, d.cCoVouchID, MAX(d.dVouchDate) AS dVouchDate, "
                                    "MAX(d.cExch_Name) AS cExch_Name, MAX(d.iExchRate) AS iExchRate, "
                                    "MAX(COALESCE(d.bPrePay, 0)) AS bPrePay, ");
    // These three columns exist for blue alone and shift the ones after them, which the ORDER BY
    // at the end has to allow for.
    if (!red) select += QStringLiteral("MAX(d.cDeptCode) AS cDeptCode, MAX(d.cPerson) AS cPerson, MAX(d.cDigest) AS cDigest, ");
    select += QStringLiteral("CAST(SUM(%1) AS BIGINT) AS iRAmount_f, ").arg(balance);
    // The ID expression must agree with the GROUP BY below. By document, an invoice's ID is 0 and
    // its product and BalancesGUID are NULL, while receipts and payments keep their iCoClosesID in
    // both modes.
    select += line ? QStringLiteral("MAX(d.cInvCode) AS cInvCode, CASE WHEN d.cCoVouchType LIKE '4%' THEN d.iCoClosesID "
                                    "ELSE d.iBVid END AS ID, d.BalancesGUID AS BalancesGUID")
                   : QStringLiteral("NULL AS cInvCode, CASE WHEN d.cCoVouchType LIKE '4%' THEN d.iCoClosesID ELSE 0 END AS ID, "
                                    "NULL AS BalancesGUID");
    SqlParams params;
    const QString owner = red ? QStringLiteral("getRedRst2") : QStringLiteral("getBlueRst2");
    // Raised before any SQL is run. The blue query has no such check: an empty blue filter leaves
    // just the fixed terms and the rights in the WHERE clause.
    if (red && filter.isEmpty())
        throw Error(kOpenVouchError, owner, QStringLiteral("%1: 查询条件不能为空").arg(owner));
    const QString condition = ReferFilterSql(filter, RedLedgerColumn, s.db->dialect(), params, owner);
    const QString rights = s.pub ? s.pub->AuthCondition(ar ? QStringLiteral("Customer") : QStringLiteral("Vendor"),
                                                        QStringLiteral("p.iid"), QStringLiteral("d.cDeptCode"))
                                 : QString();
    // The partner is joined for its right alone: without a rights clause
    // SQLite would still seek it for every ledger row.
    QString sql = select + QStringLiteral(" FROM Ap_Detail d");
    if (rights.contains(QLatin1String("p.iid")))
        sql += ar ? QStringLiteral(" LEFT JOIN Customer p ON d.cDwCode = p.cCusCode")
                  : QStringLiteral(" LEFT JOIN Vendor p ON d.cDwCode = p.cVenCode");
    sql += QStringLiteral(" LEFT JOIN PayCondition pc ON d.cPayCode = pc.cPayCode WHERE ");
    if (!condition.isEmpty()) sql += condition + QStringLiteral(" AND ");
    sql += QStringLiteral("d.iFlag < 3 AND d.cFlag = ?");
    // ReferFilterSql has already put the filter's values into params and its text stands first in
    // the WHERE clause, so the system id must follow them to meet its own placeholder.
    params.emplace_back(s.sysId());
    if (!rights.isEmpty()) sql += QStringLiteral(" AND ") + rights;
    // A document's rows are one balance whatever line id its writers left
    // on them (none or 0); receipts and payments go by line.
    sql += line ? QStringLiteral(" GROUP BY d.cDwCode, d.cCoVouchType, d.cCoVouchID, CASE WHEN d.cCoVouchType LIKE '4%' "
                                 "THEN d.iCoClosesID ELSE d.iBVid END, d.BalancesGUID")
                : QStringLiteral(" GROUP BY d.cDwCode, d.cCoVouchType, d.cCoVouchID, CASE WHEN d.cCoVouchType LIKE '4%' "
                                 "THEN d.iCoClosesID ELSE 0 END");
    // The sum is tested per group, so a document whose rows cancel out, say 100 and -100, is not
    // listed.
    sql += QStringLiteral(" HAVING SUM(%1) > 0").arg(balance);
    // Equal due dates keep the order of the documents and lines (the ID
    // column, by its place in the select list), so a run repeats.
    // Without credit days the due date is the document date as stored
    // ("yyyy-MM-dd"); the date arithmetic for every document was a sixth
    // of the list's time.
    const QString last = QStringLiteral("MAX(d.dVouchDate)");
    const QString days = QStringLiteral("COALESCE(MAX(pc.iPayCreDays), 0)");
    // ID is the 10th column of the red select and, after the three extra columns, the 13th of the
    // blue one. Adding or moving a select column before it means changing these numbers.
    sql += QStringLiteral(" ORDER BY CASE WHEN %1 = 0 THEN %2 ELSE %3 END, d.cCoVouchType, d.cCoVouchID, %4")
               .arg(days, last, s.db->dialect().addDays(last, days), red ? QStringLiteral("10") : QStringLiteral("13"));
    return {sql, params};
}

Money rounded(Money m) { return m.rounded(2); }

// The state of one posting run. It keeps references to the session and the clsHpdc, so it must not
// outlive either. The order of calls matters: build makes the bills post needs, and post fills
// m_contract for postContractLines, which therefore comes after both lists.
class Offset {
public:
    Offset(const Session& s, clsHpdc& h, QString number)
        : m_s(s), m_h(h), m_number(std::move(number)), m_period(s.calendar.periodOf(h.dDate))
    {
    }

    void build(const clsDJList& picks, bool red, clsBillList& out);
    // Writes the rows, lowers the open amounts and gathers the contract
    // lines of one list.
    void post(const clsBillList& bills, bool red);
    void postContractLines();

private:
    const Session& m_s;
    clsHpdc& m_h;
    QString m_number;
    int m_period;
    clsBillList m_contract;  // contract bills, their lines' signs changed
};

// Loads each pick as a bill and gives it the signs of the offset's rows. Picks come in with
// positive amounts, and the bills leave with +amount for red and -amount for blue, their lines
// turned to match. The caller's picks are not changed.
void Offset::build(const clsDJList& picks, bool red, clsBillList& out)
{
    for (long i = 1; i <= picks.count(); ++i) {
        const clsDJ& pick = *picks.item(i);
        auto bill = std::make_shared<clsBill>();
        QString message;
        // The first pick that can't be loaded ends the whole offset, with a standard text when the
        // loader gave no reason.
        if (!LoadBill(m_s, m_number, pick, *bill, m_h.iExchRate, QString(), message))
            throw Refusal{message.isEmpty() ? kBillHxNotFound : message};
        bill->iPeriod = m_period;
        if (bill->cDigest.isEmpty()) bill->cDigest = red ? kRedDigest : kBlueDigest;
        bill->cProcStyle = kRedOffsetCode;
        bill->cDwCode = pick.cDwCode;
        bill->dRegDate = m_h.dDate;
        bill->iAmount_s = -bill->iAmount_s;
        const long lines = bill->InvList->count();
        if (lines > 0) {
            const std::shared_ptr<clsBillInv> first = bill->InvList->item(1);
            // A pick with a product stands for one line, so the first line takes the pick's
            // amounts outright. The red amount is set negative here because the loop further down
            // changes the sign of each line.
            if (!pick.cInvCode.isEmpty()) {
                first->iAmount = red ? -pick.iAmount : pick.iAmount;
                first->iAmount_f = red ? -pick.iAmount_f : pick.iAmount_f;
            } else {
                // The first line takes the rounding, so the lines add up to
                // the offset (red: its negative, before the sign changes).
                Money sum;
                for (long k = 1; k <= lines; ++k) sum += rounded(bill->InvList->item(k)->iAmount);
                const Money rest = red ? pick.iAmount + sum : pick.iAmount - sum;
                // With a blue pick of 100.00 and three lines of 33.33 the sum is 99.99 and the
                // rest 0.01, so the first line becomes 33.34. For red the lines are -33.33, the
                // rest is again 0.01 and the first becomes -33.34. After the sign change they add
                // up to -100.00 and 100.00, the same as the bill heads.
                if (!rest.isZero()) first->iAmount = red ? rounded(first->iAmount) - rest : rounded(first->iAmount) + rest;
            }
        }
        if (red) {
            bill->iAmount = pick.iAmount;
            bill->iAmount_f = pick.iAmount_f;
        } else {
            bill->iAmount = -pick.iAmount;
            bill->iAmount_f = -pick.iAmount_f;
        }
        // Must come after the rounding above, which works on the signs the lines had when loaded.
        for (long k = 1; k <= lines; ++k) {
            clsBillInv& line = *bill->InvList->item(k);
            line.iAmount = -line.iAmount;
            line.iAmount_f = -line.iAmount_f;
            line.iAmount_s = -line.iAmount_s;
        }
        bill->iExchRate = m_h.iExchRate != 0 ? m_h.iExchRate : 1;
        bill->iLocalRest = pick.iLocalRest;
        // For receipts and payments the pick's iInvID is the closing line, the same id the ledger
        // query returns as ID. Turning bd_c puts the row in the column opposite to the bill's own.
        if (pick.cVouchType.startsWith(u'4')) {
            bill->iClosesID = bill->iCoClosesID = pick.iInvID;
            bill->bd_c = !bill->bd_c;
        }
        auto copy = std::make_shared<clsBill>();
        CopyBill(m_s, *bill, *copy);
        out.Add(copy);
    }
}

// Expects bills from build, with their signs already turned. Each bill gets its ledger rows first;
// then a contract is set aside for postContractLines and any other bill has its open amount
// lowered.
void Offset::post(const clsBillList& bills, bool red)
{
    const bool lineLevel = byLine(m_s);
    for (long i = 1; i <= bills.count(); ++i) {
        const clsBill& bill = *bills.item(i);
        WriteBillDetail(m_s, bill);
        if (bill.cVouchType == QLatin1String("60")) {
            auto moved = std::make_shared<clsBill>(bill);
            // Copying the bill copies just the pointer to its lines. The new list keeps the sign
            // change below away from the lines of the bill that was posted.
            moved->InvList = std::make_shared<clsBillInvList>();
            for (long k = 1; k <= bill.InvList->count(); ++k) {
                auto line = std::make_shared<clsBillInv>(*bill.InvList->item(k));
                line->iAmount = -line->iAmount;
                line->iAmount_f = -line->iAmount_f;
                moved->InvList->Add(line);
            }
            m_contract.Add(moved);
            // Contracts skip UpdateBillHx, since their balances are moved by the contract
            // component.
            continue;
        }
        BillHxInfo info;
        info.cVouchType = bill.cVouchType;
        info.cVouchID = bill.cVouchID;
        info.cFlag = bill.cFlag;
        info.cDwCode = bill.cDwCode;
        // By document both offsets spread the amount over the document's
        // lines: the first line alone could fall below 0.
        if (lineLevel && bill.InvList->count() > 0) {
            const clsBillInv& first = *bill.InvList->item(1);
            info.cInvCode = first.cInvCode;
            info.iInvID = first.iInvID;
            info.bOneLine = first.iInvID != 0;
        }
        // Receipts and payments are found by their closing line in both modes, so this overrides
        // what the line branch above may have set.
        const bool closeBill = bill.cVouchType.startsWith(u'4');
        if (closeBill) {
            info.iInvID = bill.iCoClosesID;
            info.bOneLine = false;
            info.bHx = true;
        }
        // With a pick of 100 a red document is passed as -100 and a blue one as 100, while
        // receipts and payments are passed as 100 on both sides.
        const bool asTheyStand = closeBill && red;
        info.iAmount = asTheyStand ? bill.iAmount : -bill.iAmount;
        info.iAmount_f = asTheyStand ? bill.iAmount_f : -bill.iAmount_f;
        // Carries the local rest that PlaceLocalRest may have left on the pick, so the update can
        // let the local open amount pass its limits by that much.
        info.localSlack = bill.iLocalRest;
        QString errText;
        if (!UpdateBillHx(m_s, info, 1, 0, errText)) throw Refusal{errText};
    }
}

// Sends the contract movements of both lists in one call. Without movements no component is set
// up. A refusal here still undoes the rows written before, because the transaction is open.
void Offset::postContractLines()
{
    const QString xml = ContractMovesXml(m_contract, m_h.dDate);
    if (xml.isEmpty()) return;
    CBusJSD component;
    component.ConfigA(m_s);
    QString errText;
    if (!component.SetBalanceDetails(xml, true, errText)) throw Refusal{errText};
}

}  // namespace

RecordSet clsHpdc::getRedRst(const Session& s, const ReferFilter& filter, const QString& order)
{
    // The statement's from part ends inside its WHERE clause, which is why a further condition can
    // simply be appended to it.
    OpenVouchStatement st = GetOpenVouchSql(s, filter, s.sysId(), kNoKindClause);
    st.from += QStringLiteral(" And v.iRAmount_f>0 ");
    return st.open(s, QStringLiteral("*"), order.trimmed().isEmpty() ? QStringLiteral("dVouchDate") : order);
}

clsHpdc::LedgerStatement clsHpdc::ledgerStatement(const Session& s, const ReferFilter& filter, bool red)
{
    return ledgerOpen(s, filter, red);
}

RecordSet clsHpdc::getRedRst2(const Session& s, const ReferFilter& filter)
{
    const LedgerStatement st = ledgerOpen(s, filter, true);
    return s.db->query(st.sql, st.params);
}

RecordSet clsHpdc::getBlueRst2(const Session& s, const ReferFilter& filter)
{
    const LedgerStatement st = ledgerOpen(s, filter, false);
    return s.db->query(st.sql, st.params);
}

// errMsg is written when the posting fails, so the caller must judge by the returned number and
// not by errMsg alone.
QString clsHpdc::AP_JZ_HPDC(const Session& s, QString& errMsg, bool)
{
    if (m_red->count() == 0 && m_blue->count() == 0) return QString();
    QString number;
    try {
        // The lock is declared before the transaction and so destroyed after it: the commit or
        // rollback is finished before another posting can get the lock.
        SystemLock lock(s);
        if (!lock.held()) {
            errMsg = lock.refusal();
            return QString();
        }
        // Drawn under the lock but before the transaction begins, so a later rollback does not
        // cover this step.
        number = GetCancelNo(s, s.isAp() ? QStringLiteral("HP") : QStringLiteral("HR"));
        Offset offset(s, *this, number);
        Transaction tx(*s.db);
        // Both sides are built before either is posted, so a pick that can't be loaded stops the
        // run before any row is written.
        clsBillList red, blue;
        offset.build(*m_red, true, red);
        offset.build(*m_blue, false, blue);
        offset.post(red, true);
        offset.post(blue, false);
        offset.postContractLines();
        tx.commit();
    } catch (const Refusal& r) {
        errMsg = r.text;
        qCInfo(lcLoad).noquote() << "red-letter offset" << number << "not posted:" << errMsg;
        return QString();
    } catch (const Error& e) {
        // A text already in errMsg is kept, while a Refusal above replaces it. Exceptions of other
        // types pass through to the caller.
        if (errMsg.isEmpty()) errMsg = e.description();
        qCWarning(lcLoad).noquote() << "red-letter offset" << number << "failed:" << e.description();
        return QString();
    }
    return number;
}

}  // namespace arap
