/*
 * Checks the date and account of a note operation, works out its interest, discount and balances,
 * and hands the filled request to the posting. Each check stops at the first rule that fails and
 * answers with its message, an empty one meaning accepted. The rule functions supply the messages,
 * and CheckNoteAccount decides from them what to test. The arithmetic functions take plain values,
 * while their counterparts with a session read the stored note first. PostNoteOperation does not
 * run the checks itself, so the caller must do so beforehand.
 */
#include "notes/NoteOperations.h"

#include "platform/db/Db.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/MessageSink.h"
#include "platform/session/Session.h"
#include "platform/suite/SysInfo.h"
#include "posting/NotePosting.h"

#include <QStringList>

namespace arap {

namespace {

const QString kDay = QStringLiteral("yyyy-MM-dd");

// Passes every message on and keeps what was shown, so a failed posting's
// reason is added to "记账失败!" only when the posting did not show it.
class RecordingSink : public MessageSink {
public:
    explicit RecordingSink(std::shared_ptr<MessageSink> inner) : m_inner(std::move(inner)) {}
    int show(const QString& prompt, int flags, const QString& caption, bool plain) override
    {
        m_shown << prompt;
        // Without an inner sink the prompt is still recorded and the answer is 0.
        return m_inner ? m_inner->show(prompt, flags, caption, plain) : 0;
    }
    // Compares whole texts: a reason shown with anything added to it does not count as shown.
    bool showed(const QString& text) const { return m_shown.contains(text); }

private:
    std::shared_ptr<MessageSink> m_inner;
    QStringList m_shown;
};

}  // namespace

NoteRefusal CheckNoteOperationDate(const Session& s, const QString& word, const QDate& date)
{
    // Period 0 stands for an invalid date or one outside the calendar. It is refused first because
    // the closed month test below needs a real period.
    const int period = date.isValid() ? s.calendar.periodOf(date) : 0;
    if (period == 0) return {word + QStringLiteral("日期应在本会计年内"), 48, NoteField::Date};
    if (s.sysInfo) {
        const QDate start = s.sysInfo->StartDate(s.sysId());
        // The start date limits only its own year, and by month rather than by day. If period 3
        // begins on 1 March, a start date of 15 March refuses 28 February but lets 1 March pass.
        if (start.isValid() && start.year() == s.calendar.year()) {
            const QDate first = s.calendar.firstDay(start.month());
            if (first.isValid() && first > date)
                return {word + QStringLiteral("日期应大于等于系统启用日期") + first.toString(kDay), 48, NoteField::Date};
        }
    }
    // Takes the later of the session's closed month and the one SysInfo reports. With 4 closed, a
    // date in period 4 is refused and one in period 5 goes on.
    const int closed = qMax(s.lastClosedPeriod, s.sysInfo ? s.sysInfo->LastClosedPeriod(s.sysId()) : 0);
    if (closed >= period) return {word + QStringLiteral("日期所在月已结账，请重新输入日期"), 48, NoteField::Date};
    // The login date itself is accepted.
    if (date > s.loginDate) return {word + QStringLiteral("日期大于本会计日"), 48, NoteField::Date};
    return {};
}

NoteAccountRule SettleAccountRule()
{
    // Setting both controlled texts is what turns on both tests; the account must belong to
    // neither side.
    NoteAccountRule r;
    r.notEnd = QStringLiteral("结算科目应为末级科目");
    r.arControlled = QStringLiteral("结算科目不应是应收受控科目");
    r.apControlled = QStringLiteral("结算科目不应是应付受控科目");
    r.foreign = QStringLiteral("结算科目应为本币科目");
    return r;
}

NoteAccountRule DiscountAccountRule()
{
    NoteAccountRule r;
    r.notEnd = QStringLiteral("本科目应为末级科目");
    r.arControlled = QStringLiteral("本科目不应是应收受控类型");
    r.apControlled = QStringLiteral("本科目不应是应付受控类型");
    r.foreign = QStringLiteral("本科目应为本币科目");
    return r;
}

NoteAccountRule TransferAccountRule(const Session& s)
{
    const QString word = s.isAp() ? QStringLiteral("应付单科目") : QStringLiteral("应收单科目");
    NoteAccountRule r;
    // controllingSide stays empty, so CheckNoteAccount compares with the session's side, matching
    // the words chosen here.
    r.ownSideControlled = true;
    r.notEnd = word + QStringLiteral("应为末级科目");
    r.notOwn = word + (s.isAp() ? QStringLiteral("应为应付受控科目") : QStringLiteral("应为应收受控科目"));
    r.foreign = word + QStringLiteral("应为本币科目");
    return r;
}

NoteRefusal CheckNoteAccount(const Session& s, const QString& text, const NoteAccountRule& rule)
{
    const QString code = text.trimmed();
    if (code.isEmpty()) return {};
    GlAccounts accounts(*s.db);
    const QString found = accounts.check(code);
    if (found.isEmpty()) return {QStringLiteral("科目") + code + QStringLiteral("不存在"), 48, NoteField::Account};
    const KmProperties p = accounts.properties(found);
    // An empty text counts as accepted, so a rule must carry a message for each test that can
    // refuse under it, notEnd and foreign included.
    const auto refuse = [](const QString& message) { return NoteRefusal{message, 48, NoteField::Account}; };
    if (!p.bEnd) return refuse(rule.notEnd);
    const bool foreign = !p.cExch_Name.trimmed().isEmpty();
    // Changes only which message comes first; an account with a currency is refused in any case by
    // the last test.
    if (rule.currencyFirst && foreign) return refuse(rule.foreign);
    const QString other = p.cOther.trimmed().toUpper();
    // An account with a blank cOther fails here but passes the neutral branch, which refuses only
    // "AR" and "AP".
    if (rule.ownSideControlled) {
        if (other != (rule.controllingSide.isEmpty() ? s.sysId() : rule.controllingSide)) return refuse(rule.notOwn);
    } else {
        // A rule without the text does not check that side.
        if (other == QLatin1String("AR") && !rule.arControlled.isEmpty()) return refuse(rule.arControlled);
        if (other == QLatin1String("AP") && !rule.apControlled.isEmpty()) return refuse(rule.apControlled);
    }
    if (foreign) return refuse(rule.foreign);
    return {};
}

std::optional<Money> NoteAmountText(const QString& text)
{
    // Commas are dropped wherever they stand: "1,234.50" reads as 1234.50, and "1,2" as 12.
    const QString t = QString(text).remove(u',').trimmed();
    if (t.isEmpty()) return Money();
    return Money::parse(t);
}

// A stored 1000 settled with 1010, interest 15 and fee 5 leaves 0: interest raises what can be
// settled, the fee lowers it.
Money SettledBalance(Money stored, Money amount, Money interest, Money fee) { return stored - amount + interest - fee; }

// Ten units make the 0.001, so one unit is 0.0001: a balance of -0.0010 passes and -0.0011 does
// not.
bool SettledBalanceAccepted(Money balance) { return balance >= Money::fromUnits(-10); }

std::optional<Money> NoteStoredBalance(const Session& s, qint64 autoId)
{
    const RecordSet rs = s.db->query(QStringLiteral("SELECT iRAmount FROM Ap_Note WHERE Auto_ID = ?"), {autoId});
    if (rs.isEmpty()) return std::nullopt;
    return rs["iRAmount"].toMoney();
}

Money NoteInterest(Money face, double ratePercent, const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid()) return Money();
    const qint64 days = from.daysTo(to);
    // The start day is not counted, so equal dates give 0. A face of 10000 at 3.6 percent for 90
    // days gives 10000 * 0.036 * 90 / 360 = 90.00.
    return face.multipliedBy(ratePercent / 100.0 * double(days) / 360.0, 2);
}

Money SuggestedNoteInterest(const Session& s, qint64 autoId, Money face, double ratePercent, const QDate& signDate,
                            const QDate& date)
{
    if (!date.isValid()) return Money();
    const RecordSet rs = s.db->query(QStringLiteral("SELECT b.dDate FROM Ap_Note n JOIN Ap_Note_Sub b ON b.cLink = n.cLink "
                                                    "AND b.cFlag = n.cFlag WHERE n.Auto_ID = ? AND n.cFlag = ? "
                                                    "AND b.cProcStyle = '9B' ORDER BY b.dDate DESC"),
                                     {autoId, s.sysId()});
    const QDate last = rs.isEmpty() ? QDate() : rs["dDate"].toDate();
    if (last.isValid()) {
        const Money i = NoteInterest(face, ratePercent, last, date);
        // A negative result means the latest accrual lies after the date, and the sign date is
        // tried instead. Zero is returned as it is: after an accrual on the same day nothing more
        // is proposed, rather than the whole interest again.
        if (i >= Money()) return i;
    }
    const Money i = NoteInterest(face, ratePercent, signDate, date);
    return i < Money() ? Money() : i;
}

NoteDiscount DiscountOf(Money balance, double noteRatePercent, const QDate& start, const QDate& expire,
                        double discountRatePercent, const QDate& loginDate)
{
    NoteDiscount d;
    d.maturity = balance;
    // A missing date or a zero rate leaves the maturity at the balance. A balance of 10000 at 3.6
    // percent over 180 days matures at 10180.
    if (noteRatePercent != 0 && start.isValid() && expire.isValid())
        d.maturity = balance + balance.multipliedBy(noteRatePercent * double(start.daysTo(expire)) / 360.0 / 100.0, 4);
    // Continuing that note, 90 days left at a discount rate of 3.6 percent cost 10180 * 0.009 =
    // 91.62, which leaves a net of 10088.38. Maturity and interest keep four decimals; only the
    // net is rounded to the cent.
    if (expire.isValid() && loginDate.isValid())
        d.interest = d.maturity.multipliedBy(discountRatePercent * double(loginDate.daysTo(expire)) / 360.0 / 100.0, 4);
    d.net = (d.maturity - d.interest).rounded(2);
    return d;
}

std::optional<NoteDiscount> NoteDiscountOf(const Session& s, const QString& cVouchType, const QString& cVouchID,
                                           double discountRatePercent)
{
    const RecordSet n = s.db->query(QStringLiteral("SELECT cLink, iRate, iRAmount, dSignDate, dExpireDate FROM Ap_Note "
                                                   "WHERE cFlag = ? AND cVouchType = ? AND cVouchID = ?"),
                                    {s.sysId(), cVouchType, cVouchID});
    if (n.isEmpty()) return std::nullopt;
    QDate start = n["dSignDate"].toDate();
    // The "9D" row with the lowest ID counts, and a missing or invalid date in it leaves the sign
    // date in place. The amount discounted is the remaining balance, not the face.
    const RecordSet d = s.db->query(QStringLiteral("SELECT dDate FROM Ap_Note_Sub WHERE cLink = ? AND cProcStyle = '9D' ORDER BY ID"),
                                    {n["cLink"].toString()});
    if (!d.isEmpty() && d["dDate"].toDate().isValid()) start = d["dDate"].toDate();
    return DiscountOf(n["iRAmount"].toMoney(), n["iRate"].toDouble(), start, n["dExpireDate"].toDate(), discountRatePercent,
                      s.loginDate);
}

NoteSplit SplitAgainstBalance(Money balance, Money amount)
{
    // With a balance of 1000, an amount of 1010 gives interest 10 and an amount of 980 gives a fee
    // of 20. At most one of the two is non-zero, and SettledBalance with this split comes to 0.
    const Money d = balance - amount;
    if (d > Money()) return {Money(), d};
    return {-d, Money()};
}

QList<QPair<QString, QString>> NoteTransferTypes(const Session& s)
{
    QList<QPair<QString, QString>> out;
    const RecordSet rs = s.db->query(QStringLiteral("SELECT cTypeCode, cTypeName FROM Ap_VouchType WHERE cTypeClass = '2' "
                                                    "AND cFlag = ? ORDER BY cTypeCode"),
                                     {s.letter()});
    for (int r = 0; r < rs.recordCount(); ++r) out.append({rs.at(r, 0).toString(), rs.at(r, 1).toString()});
    return out;
}

QStringList NoteBanks(const Session& s)
{
    QStringList out;
    const RecordSet rs = s.db->query(QStringLiteral("SELECT cBName FROM Bank"));
    for (int r = 0; r < rs.recordCount(); ++r) out << rs.at(r, 0).toString();
    return out;
}

QDate NoteExpiryDate(const Session& s, qint64 autoId)
{
    const RecordSet rs = s.db->query(QStringLiteral("SELECT dExpireDate FROM Ap_Note WHERE Auto_ID = ?"), {autoId});
    return rs.isEmpty() ? QDate() : rs["dExpireDate"].toDate();
}

QString NoteVersionText(const Session& s, qint64 autoId)
{
    // A row listed before the note changed holds the old version and no longer matches in
    // ReadNoteForOperation, so the register needs this text again after an operation.
    const RecordSet rs = s.db->query(QStringLiteral("SELECT Zorvts FROM Ap_Note WHERE Auto_ID = ?"), {autoId});
    return rs.isEmpty() ? QString() : rs["Zorvts"].toString();
}

NotePostAnswer PostNoteOperation(const Session& s, const QString& code, clsNoteCL& request)
{
    // Works on a copy of the session so that the recording sink replaces the message sink for this
    // posting only. The sink wraps the caller's own, so messages still get through.
    Session quiet = s;
    auto sink = std::make_shared<RecordingSink>(s.messages);
    quiet.messages = sink;
    QString err;
    NotePostAnswer a;
    a.number = JZ_PJ(quiet, code, request, false, err);
    // A failure whose text was already shown leaves the reason empty, so callers must test
    // posted() and not the reason to learn the outcome.
    if (!a.posted() && !sink->showed(err)) a.reason = err;
    return a;
}

}  // namespace arap
