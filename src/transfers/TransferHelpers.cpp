/*
 * Steps that the transfer functions share: checking the posting date, finding the exchange rate,
 * locking a partner, posting with a reason that can be shown, and fitting local amounts to a
 * converted total. Most functions stand alone and take what they need from the session and the
 * database. PartnerLock is the exception: it remembers the partner it holds between calls.
 * CheckTransferDate relies on ClosedPeriodOf, and the rest that PlaceLocalRest leaves on an entry
 * is read later by the posting.
 */
#include "transfers/TransferHelpers.h"

#include "platform/contract/CRef.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/session/Guards.h"
#include "platform/session/Session.h"
#include "platform/suite/AccountYear.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/docsvc/DocKinds.h"
#include "posting/OpenAmounts.h"
#include "posting/PostingQueries.h"
#include "posting/TransferPosting.h"

namespace arap {

// The session's own side and the other side have separate sources, with GL_mend as the last
// resort. 0 means no period is closed, also when the query finds no row. The side must arrive
// trimmed and in capitals, as CheckTransferDate passes it, because any text but "AP" reads the AR
// flag in that query.
int ClosedPeriodOf(const Session& s, const QString& side)
{
    if (side == s.sysId()) return s.sysInfo ? qMax(0, s.sysInfo->LastClosedPeriod()) : s.lastClosedPeriod;
    if (s.sysInfo) return qMax(0, s.sysInfo->LastClosedPeriod(side));
    const QString column = side == QLatin1String("AP") ? QStringLiteral("bFlag_AP") : QStringLiteral("bFlag_AR");
    return s.db->scalar(QStringLiteral("SELECT MAX(iPeriod) FROM GL_mend WHERE %1 = 1").arg(column)).toInt();
}

// The tests run in a fixed order and the first that fails gives the text: outside the year, before
// the start, closed period, after the login date. A blank sysId means the session's own side.
TransferAnswer CheckTransferDate(const Session& s, const QDate& date, const TransferDateWords& words,
                                 const QString& focusField, const QString& sysId)
{
    const QString side = sysId.trimmed().isEmpty() ? s.sysId() : sysId.trimmed().toUpper();
    const int period = date.isValid() ? s.calendar.periodOf(date) : 0;
    if (period == 0) return TransferAnswer::refuse(words.notInYear, focusField);
    const QDate start = SystemStartDate(*s.db, side);
    // A start in another year sets no limit here. The comparison uses the first day for the
    // start's month, not the start itself: with a start on 15 May and a first day of 1 May, 3 May
    // passes and 30 April is refused.
    if (start.isValid() && start.year() == s.calendar.year()) {
        const QDate first = s.calendar.firstDay(start.month());
        if (first.isValid() && first > date)
            return TransferAnswer::refuse(words.beforeStart + first.toString(QStringLiteral("yyyy-MM-dd")), focusField);
    }
    // Closing covers the earlier periods too: with period 3 closed, dates in periods 1 to 3 are
    // refused and period 4 goes on to the next test.
    if (ClosedPeriodOf(s, side) >= period) return TransferAnswer::refuse(words.closed, focusField);
    if (date > s.loginDate) return TransferAnswer::refuse(words.afterLogin, focusField);
    return TransferAnswer{};
}

// A blank currency returns the defaults and the local currency sets just the local flag. When no
// rate is found the decimals and digits are filled in but rate and text keep their defaults, so
// the caller can still set up its input.
TransferRate RateOfCurrency(const Session& s, const QString& currency, const QDate& date)
{
    TransferRate r;
    const QString name = currency.trimmed();
    if (name.isEmpty()) return r;
    if (name == s.localCurrency) {
        r.local = true;
        return r;
    }
    const int dec = currencyDecimals(*s.db, name).value_or(0);
    r.decimals = dec;
    r.digits = 8 + dec;
    const QDate on = date.isValid() ? date : s.loginDate;
    const QVariant basis =
        s.db->scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AA' AND cID = '23'"));
    // Daily rates need the stored text to be exactly "False". A missing setting or any other text
    // leads to the period rate.
    const bool daily = basis.isValid() && basis.toString().trimmed() == QLatin1String("False");
    const double rate = daily ? dailyRate(*s.db, name, on) : periodRate(*s.db, name, s.calendar.periodOf(on));
    if (rate != 0) {
        r.rate = rate;
        // At least one decimal is shown, even for a currency stored with 0.
        r.text = FormatNum(rate, dec == 0 ? 1 : dec, true);
    }
    return r;
}

PartnerLock::PartnerLock(Side partnerSide, QString operation)
    : m_type(typeOf(partnerSide)), m_operation(std::move(operation))
{
}

QString PartnerLock::typeOf(Side partnerSide) { return partnerSide == Side::AP ? QStringLiteral("91") : QStringLiteral("90"); }

// Moves the lock to another partner and answers false when it is refused. Asking again for the
// partner already held succeeds without calling the service. A blank code locks nothing but gives
// up the partner held so far.
bool PartnerLock::take(const Session& s, const QString& code)
{
    const QString key = code.trimmed();
    if (!m_held.isEmpty() && key == m_held) return true;
    if (!s.locks) throw Error(kLedgerError, QStringLiteral("LockDw"), QStringLiteral("记录锁服务未启动"));
    if (!key.isEmpty() && !s.locks->lock(m_type, m_operation, s.operatorName, s.machineName, key)) return false;
    // The old partner is released after the new one is locked, so a refusal above leaves the
    // former lock and m_held as they were.
    if (!m_held.isEmpty()) s.locks->unlock(m_type, m_held);
    m_held = key;
    return true;
}

// May be called repeatedly, as nothing happens when no partner is held. The partner is forgotten
// even when the lock service is gone.
void PartnerLock::release(const Session& s)
{
    if (m_held.isEmpty()) return;
    if (s.locks) s.locks->unlock(m_type, m_held);
    m_held.clear();
}

// Drops the zero before the decimal point: 0.50 becomes ".50", -0.50 becomes "-.50" and zero
// becomes ".00". Amounts from 1 upwards keep their text.
QString ReportAmountText(Money m)
{
    QString t = m.toGroupedString(2);
    if (t.startsWith(QLatin1String("0."))) t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0."))) t.remove(1, 1);
    return t;
}

// Looks for the line by its numeric key in the table for the side and type, then for the product
// by name. A line that is found settles the answer even if its product code is blank; the name is
// used when the key is no number or matches nothing.
QString ProductOfLine(const Session& s, Side side, const QString& type, const QString& key, const QString& name)
{
    QString sql;
    if (side == Side::AR) sql = QStringLiteral("SELECT cInvCode FROM SaleBillVouchs WHERE AutoID = ?");
    else if (type == QLatin1String("11") || type == QLatin1String("12") || type == QLatin1String("13"))
        sql = QStringLiteral("SELECT cInvCode FROM OM_PurBillVouchs WHERE ID = ?");
    else sql = QStringLiteral("SELECT cInvCode FROM PurBillVouchs WHERE ID = ?");
    bool number = false;
    const qint64 id = key.trimmed().toLongLong(&number);
    if (number) {
        const RecordSet rs = s.db->query(sql, {id});
        if (rs.recordCount() > 0) return rs.at(0, QStringLiteral("cInvCode")).toString();
    }
    return s.db->scalar(QStringLiteral("SELECT cInvCode FROM Inventory WHERE cInvName = ?"), {name}).toString();
}

// Guarantees that an empty number comes with a reason: the one from the posting, the description
// of a caught Error, or the general text when both are blank.
QString PostTransfer(const Session& s, const QString& code, clsZZ& request, QString& reason)
{
    reason.clear();
    QString number;
    try {
        number = JZ_ZZ(s, code, request, false, reason);
    } catch (const Error& e) {
        number.clear();
        reason = e.description();
    }
    if (number.isEmpty() && reason.trimmed().isEmpty()) reason = QStringLiteral("记账失败！");
    return number;
}

// Converting entries one by one can miss the converted total. If the total converts to 655.55 and
// the entries add up to 655.54, the rest of 0.01 goes to one entry. Nothing changes for an empty
// list, a blank currency or the local currency.
void PlaceLocalRest(const Session& s, clsDJList& list, Money foreignTotal, const QString& currency, double rate)
{
    if (list.count() == 0 || currency.trimmed().isEmpty() || currency == s.localCurrency) return;
    Money sum;
    for (int i = 1; i <= list.count(); ++i) sum += list.item(i)->iAmount;
    const Money rest = CalcNatMoney(s, foreignTotal, currency, rate) - sum;
    if (rest.isZero()) return;
    const auto abs = [](Money m) { return m < Money() ? -m : m; };
    const bool negative = foreignTotal < Money();
    // The first entry would often be a document whose local open amount
    // is smaller than its amount with the rest: the rest goes where the
    // document can take it, so no open amount leaves 0 .. its amount.
    for (int i = 1; i <= list.count(); ++i) {
        clsDJ& d = *list.item(i);
        const Money after = d.iAmount + rest;
        // The rest must not turn an entry's sign against that of the total; an entry that becomes
        // exactly 0 is allowed.
        if (!after.isZero() && (after < Money()) != negative) continue;
        // Receipts, payments and entries with a product are measured by their own line, others by
        // the whole document, which line id 0 asks for.
        const bool line = isFamily(d.cVouchType, DocFamily::ReceiptPayment) || !d.cInvCode.isEmpty();
        const std::optional<Money> open = LocalOpenAmount(s, d.cVouchType, d.cVouchID, line ? d.iInvID : 0);
        // An entry whose open amount is unknown is accepted without this test.
        if (open && abs(after) > *open) continue;
        d.iAmount = after;
        return;
    }
    // No document has the room: the first entry takes the rest all the
    // same and its posting lets that document's local open amount pass
    // 0 .. its amount by the rest, a local rest the exchange difference
    // settles later, as a revaluation leaves one.
    list.item(1)->iAmount += rest;
    // Set on this fallback alone. For a red-letter offset, Offset::build copies it to the bill and
    // Offset::post hands it on as localSlack.
    list.item(1)->iLocalRest = rest;
}

ReferFilter OwnContractFilter(Side side) { return ContractFilter({ContractKinds(side, true), QString(), false, QString()}); }

// Swaps the side and otherwise makes the same request as OwnContractFilter: for AP it asks for the
// kinds of AR, and for AR those of AP.
ReferFilter CounterpartContractFilter(Side side)
{
    return ContractFilter({ContractKinds(side == Side::AP ? Side::AR : Side::AP, true), QString(), false, QString()});
}

}  // namespace arap
