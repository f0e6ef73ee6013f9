/*
 * Carries a bad-debt write-off from the search for a customer's open documents to its booking. The
 * terms become a filter, the filter yields a record set, and the sheet keeps its rows in memory
 * while amounts are typed or toggled. The sheet then builds a posting request from the rows with
 * an amount, and BookOccurrence posts it and lowers the reserve. The sheet does not learn the
 * outcome by itself: the caller runs booked() after a successful booking only, as it takes the
 * amounts off the balances unconditionally.
 */
#include "exchange_baddebt/BadDebtOccurrence.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"
#include "platform/suite/SysInfo.h"
#include "posting/BadDebtPosting.h"
#include "posting/PostingQueries.h"
#include "transfers/OpenVouchQuery.h"

#include <QLoggingCategory>

namespace arap {

Q_LOGGING_CATEGORY(lcOccurrence, "arap.baddebt.occurrence")

namespace {

// Dates enter the filter as text of this form.
const QString kDay = QStringLiteral("yyyy-MM-dd");

// A typed amount ("1,234.5"); none when blank, 0 when it is no number.
std::optional<Money> typedAmount(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) return std::nullopt;
    // Text that is no number becomes 0 and not "none", so enter() refuses it as not above 0,
    // whereas a blank takes the row out of the booking. Rounding comes first: "0.004" turns into 0
    // and is refused too.
    return Money::parse(t).value_or(Money()).rounded(2);
}

OccurrenceAnswer refused(const QString& text, int flags, int row = -1) { return OccurrenceAnswer{false, text, flags, row}; }

}  // namespace

ReferFilter OccurrenceCondition(const OccurrenceTerms& t)
{
    // Customer, currency and sign are conditions in every case, even when the term is empty; the
    // others are added only when they are set.
    ReferFilter f = ReferFilter::equal(QStringLiteral("cDwCode"), t.customer);
    if (!t.department.isEmpty()) f.andEqual(QStringLiteral("cDeptCode"), t.department);
    if (!t.person.isEmpty()) f.andEqual(QStringLiteral("cPerson"), t.person);
    f.andEqual(QStringLiteral("cExch_Name"), t.currency.trimmed());
    f.andEqual(QStringLiteral("cSign"), QStringLiteral("Z"));
    const QString type = QStringLiteral("cVouchType");
    // An empty or unlisted kind adds no condition on the type.
    if (t.kind == QStringLiteral("销售发票")) f.andLike({type}, QStringLiteral("2%"));
    else if (t.kind == QStringLiteral("应收单")) f.andLike({type}, QStringLiteral("R%"));
    else if (t.kind == QStringLiteral("合同结算单")) f.andEqual(type, QStringLiteral("60"));
    // Joined to the kind by AND, so a type outside the kind, such as "26" with "应收单" (R%), finds
    // nothing.
    if (!t.typeCode.isEmpty()) f.andEqual(type, t.typeCode);
    if (!t.numberFrom.isEmpty()) f.andAtLeast(QStringLiteral("cVouchID"), t.numberFrom);
    if (!t.numberTo.isEmpty()) f.andAtMost(QStringLiteral("cVouchID"), t.numberTo);
    if (t.dateFrom) f.andAtLeast(QStringLiteral("dVouchDate"), t.dateFrom->toString(kDay));
    if (t.dateTo) f.andAtMost(QStringLiteral("dVouchDate"), t.dateTo->toString(kDay));
    if (t.balanceFrom) f.andAtLeast(QStringLiteral("iRAmount_f"), t.balanceFrom->toVariant());
    if (t.balanceTo) f.andAtMost(QStringLiteral("iRAmount_f"), t.balanceTo->toVariant());
    return f;
}

RecordSet OpenOccurrenceDocuments(const Session& s, const ReferFilter& condition)
{
    return GetOpenVouchRst(s, condition, QStringLiteral("AR"), kOccurrenceKinds, kOccurrenceLevel);
}

// ---------------------------------------------------------------- sheet

void OccurrenceSheet::load(const RecordSet& rs, const std::function<QDate(const QDate&, const QString&)>& dueOf,
                           std::optional<QDate> dueFrom, std::optional<QDate> dueTo)
{
    clear();
    for (int r = 0; r < rs.recordCount(); ++r) {
        OccurrenceRow row;
        row.date = rs.at(r, QStringLiteral("dVouchDate")).toDate();
        row.due = row.date;
        const Field pay = rs.at(r, QStringLiteral("cPayCode"));
        // Without a payment term, or without a dueOf function, the document counts as due on its
        // own date.
        if (!pay.isNull() && dueOf) row.due = dueOf(row.date, pay.toString());
        // The due date is worked out here and is not part of the filter, so its range is applied
        // row by row. Both ends belong to the range.
        if (dueFrom && row.due < *dueFrom) continue;
        if (dueTo && row.due > *dueTo) continue;
        row.typeName = rs.at(r, QStringLiteral("cTypeName")).toString();
        row.typeCode = rs.at(r, QStringLiteral("cVouchType")).toString();
        row.vouchId = rs.at(r, QStringLiteral("cVouchID")).toString();
        row.balance = rs.at(r, QStringLiteral("iRAmount_f")).toMoney();
        row.department = rs.at(r, QStringLiteral("cDepName")).toString();
        row.person = rs.at(r, QStringLiteral("cPersonName")).toString();
        m_rows.push_back(row);
    }
}

void OccurrenceSheet::clear()
{
    m_rows.clear();
    m_totalBlank = false;
}

Money OccurrenceSheet::totalBalance() const
{
    Money sum;
    for (const OccurrenceRow& r : m_rows) sum += r.balance;
    return sum;
}

Money OccurrenceSheet::totalAmount() const
{
    Money sum;
    for (const OccurrenceRow& r : m_rows)
        if (r.amount) sum += *r.amount;
    return sum;
}

QString OccurrenceSheet::totalAmountText() const { return m_totalBlank ? QString() : totalAmount().toGroupedString(2); }

OccurrenceAnswer OccurrenceSheet::toggle(int row)
{
    // A row outside the sheet is ignored and answered as ok, with nothing changed.
    if (row < 0 || row >= documentCount()) return {};
    OccurrenceRow& r = m_rows[size_t(row)];
    if (r.balance < Money()) return refused(kOccurrencePositiveOnly, 64, row);
    // Only a full amount is blanked. With a balance of 100 and an amount of 30, the first toggle
    // gives 100 and the second blanks it.
    if (r.amount && *r.amount == r.balance) r.amount.reset();
    else r.amount = r.balance;
    m_totalBlank = false;
    return {};
}

// Stops at the first row that fails; rows without an amount pass. For a balance of 100, the amount
// 0 is refused, 100 is accepted and 100.01 is refused. A negative balance can meet no amount, as
// it would have to be above 0 and below 0 at once.
OccurrenceAnswer OccurrenceSheet::check() const
{
    for (int i = 0; i < documentCount(); ++i) {
        const OccurrenceRow& r = m_rows[size_t(i)];
        if (!r.amount) continue;
        if (*r.amount <= Money()) return refused(kOccurrenceAboveZero, 48, i);
        if (*r.amount > r.balance) return refused(kOccurrenceWithinBalance, 48, i);
    }
    return {};
}

OccurrenceAnswer OccurrenceSheet::enter(int row, const QString& text)
{
    if (row < 0 || row >= documentCount()) return {};
    OccurrenceRow& r = m_rows[size_t(row)];
    const std::optional<Money> before = r.amount;
    // The amount is stored first because check() reads the rows themselves; a refusal puts the
    // former one back. The refused row in the answer may be another than the one typed in.
    r.amount = typedAmount(text);
    const OccurrenceAnswer a = check();
    if (!a.ok) {
        r.amount = before;
        return a;
    }
    m_totalBlank = false;
    return {};
}

void OccurrenceSheet::selectAll()
{
    for (OccurrenceRow& r : m_rows) r.amount = r.balance;
    m_totalBlank = false;
}

void OccurrenceSheet::clearAll()
{
    for (OccurrenceRow& r : m_rows) r.amount.reset();
    m_totalBlank = false;
}

// Takes the amounts as they stand, without running check(). With no amount set, the request holds
// an empty list and not a null one.
clsHzfs OccurrenceSheet::request(const Session& s, const OccurrenceHead& head) const
{
    clsHzfs q;
    q.CDJs = std::make_shared<clsDJList>();
    q.cCustCode = head.customer;
    q.cDeptCode = head.department;
    q.cPerson = head.person;
    q.cExch_Name = head.currency;
    // A blank currency counts as local. The rate is then 1 whatever the head says, and the local
    // amount equals the document amount.
    const bool local = head.currency.trimmed().isEmpty() || head.currency == s.localCurrency;
    q.iExchRate = local ? 1 : head.rate;
    q.dDate = head.date;
    for (const OccurrenceRow& r : m_rows) {
        if (!r.amount) continue;
        auto d = std::make_shared<clsDJ>(s);
        d->cVouchType = r.typeCode;
        d->cVouchID = r.vouchId;
        d->cDwCode = head.customer;
        d->cExch_Name = head.currency;
        d->iAmount_f = *r.amount;
        // Converted document by document; BookOccurrence adds up these local amounts for the
        // reserve.
        d->iAmount = local ? *r.amount : CalcNatMoney(s, *r.amount, head.currency, head.rate);
        q.CDJs->Add(d);
    }
    return q;
}

void OccurrenceSheet::booked()
{
    std::vector<OccurrenceRow> left;
    for (OccurrenceRow& r : m_rows) {
        if (r.amount) {
            // A balance of 100 with 30 written off stays listed with 70; with 100 written off it
            // reaches 0 and the row is dropped.
            r.balance -= *r.amount;
            r.amount.reset();
        }
        if (!r.balance.isZero()) left.push_back(r);
    }
    m_rows = std::move(left);
    m_totalBlank = true;
}

// ---------------------------------------------------------------- booking

int BadDebtMethod(const Session& s)
{
    // The settings held by the session come first; the table is queried only when the session has
    // none.
    if (s.sysInfo) return s.sysInfo->BadAccStyle();
    return s.db
        ->scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AR' AND cName = 'BadAccStyle'"))
        .toInt();
}

OccurrenceBooking BookOccurrence(const Session& s, clsHzfs& request)
{
    OccurrenceBooking out;
    // The list counts from 1. The total must be complete before the posting starts, since the
    // function passed to it lowers the reserve by this sum.
    if (request.CDJs)
        for (long i = 1; i <= request.CDJs->count(); ++i) out.localTotal += request.CDJs->item(i)->iAmount;
    const bool reserve = BadDebtMethod(s) != kDirectWriteOff;
    QString err;
    out.number = JZ_HZFS(s, request, err, [&](const QString&) {
        if (!reserve) return;
        // One relative update: other functions move the reserve too.
        out.reserveLowered = docWrite(s, QStringLiteral("UPDATE Ar_BadPara SET iRemainAmount = COALESCE(iRemainAmount, 0) - ?"),
                                      {out.localTotal}) > 0;
    });
    // An empty number means the posting failed. The reserve update may already have run and set
    // the flag by then, so it is taken back; localTotal keeps the requested sum.
    if (out.number.isEmpty()) {
        out.reserveLowered = false;
        out.error = err;
        qCInfo(lcOccurrence).noquote() << "occurrence not booked:" << err;
    } else {
        qCInfo(lcOccurrence).noquote() << "occurrence booked" << out.number << out.localTotal.toString(2);
    }
    return out;
}

}  // namespace arap
