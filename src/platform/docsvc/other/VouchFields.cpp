// The fields of an other document as the card edits them: each edited
// field has a rule that checks the value and fills what it derives (a
// partner's department, person and payment condition; a currency's rate;
// local amounts; the due date). A field without a rule is kept as typed.
#include "platform/db/Error.h"
#include "platform/docsvc/DocFieldRules.h"
#include "platform/docsvc/DocFields.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/DueDateSvc.h"
#include "platform/docsvc/other/VouchRules.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/session/Direction.h"
#include "platform/suite/ItemClass.h"
#include "platform/text/AmountText.h"
#include "platform/text/ByteText.h"
#include "platform/text/DateText.h"
#include "platform/text/FieldRules.h"

#include <QHash>

namespace arap::otherdoc {

namespace {

using namespace fieldrules;

// Head and lines spell their currency column differently, each as in its own column list; the rate
// has one name for both.
const QString kHeadCurrency = QStringLiteral("cexch_name");
const QString kLineCurrency = QStringLiteral("cExch_Name");
const QString kRate = QStringLiteral("iExchRate");

bool isLocal(const Session& s, const QString& currency) { return isLocalCurrency(s, currency); }

// The local amount of the row from its foreign amount; without a rate it
// stays as it is (the check asks for one).
void toLocal(const Session& s, RowValues& r, const QString& currency, const QString& rate)
{
    // A foreign amount that can't be read leaves the local amount untouched.
    const auto f = readAmount(r.value(QStringLiteral("iAmount_f")));
    if (!f) return;
    if (const auto local = localAmount(s, *f, currency, rate)) r.set(QStringLiteral("iAmount"), rowAmountText(*local));
}

// A line's currency and rate: its own, else the head's.
QString lineCurrency(const RowValues& h, const RowValues& l)
{
    // An empty currency on a line means the head's; nothing is written to the line here.
    return l.value(kLineCurrency).isEmpty() ? h.value(kHeadCurrency) : l.value(kLineCurrency);
}

// Decided apart from the currency: a line with its own currency but an empty rate is converted at
// the head's rate.
QString lineRate(const RowValues& h, const RowValues& l) { return l.value(kRate).isEmpty() ? h.value(kRate) : l.value(kRate); }

// Replaces local amounts typed by hand wherever the foreign amount can be read and a conversion is
// possible. Deleted lines keep what they have.
void recomputeLocal(const Session& s, DocRows& d)
{
    RowValues& h = d.head;
    toLocal(s, h, h.value(kHeadCurrency), h.value(kRate));
    for (RowValues& l : d.lines)
        if (!isDeletedLine(l)) toLocal(s, l, lineCurrency(h, l), lineRate(h, l));
}

// The account period of the head and its name.
void setAccountPeriod(Db& db, RowValues& h, const QString& pid)
{
    // An empty pid clears the name too, without asking the archive, so code and name do not drift
    // apart.
    h.set(QStringLiteral("caccountpid"), pid);
    h.set(QStringLiteral("caccountpname"), pid.isEmpty() ? QString() : archiveName(db, Archive::AccountPeriod, pid));
}

// The condition brings its account period along, and one without a period clears the head's. The
// due date is left to the caller, which refreshes it afterwards.
void setPayCondition(Db& db, RowValues& h, const PayConditionRecord& pc)
{
    h.set(QStringLiteral("cPayCode"), pc.code);
    h.set(QStringLiteral("cPayName"), pc.name);
    setAccountPeriod(db, h, pc.accountPeriod);
}

// The partner and what the head takes over from it.
void fillPartner(const Session& s, RowValues& h, const QString& code)
{
    const auto partner = fillPartnerBasics(s, h, code);
    if (!partner) return;
    // A partner without a payment condition leaves the head's present one in place.
    if (!partner->payCondition.isEmpty())
        if (const auto pc = readPayCondition(*s.db, partner->payCondition)) setPayCondition(*s.db, h, *pc);
    // Comes last because the due date is computed from the account period and condition name just
    // filled.
    refreshDueDate(s, h);
}

// The currency of the edited row: a line's own, else the head's.
QString currencyOf(const Edit& e) { return e.line ? lineCurrency(e.d.head, e.row) : e.row.value(kHeadCurrency); }

// Local amounts after a change: the line's, or the head's and every line's.
void recompute(const Edit& e)
{
    // Reads the row, so a rule must store its new value before calling this. A head edit also goes
    // through the lines, because some of them may use the head's currency or rate.
    if (e.line) toLocal(e.s, e.row, currencyOf(e), lineRate(e.d.head, e.row));
    else recomputeLocal(e.s, e.d);
}

// No code from headPartnerCode means the edit failed; an empty code is accepted but fills nothing
// from a partner.
bool headPartner(Edit& e)
{
    const auto code = headPartnerCode(e);
    if (!code) return false;
    if (!code->isEmpty()) fillPartner(e.s, e.row, *code);
    return true;
}

// A currency, typed as name or code, and its current rate; lines of the
// head's currency follow a head's change.
bool currency(Edit& e)
{
    QString name = e.t;
    // The local currency needs no archive entry; any other text must be found there by name or
    // code.
    if (!isLocal(e.s, e.t)) {
        name = findArchiveCode(e.db(), Archive::Currency, e.t);
        if (name.isEmpty()) return e.notFound(QStringLiteral("币种"), e.t);
    }
    // A currency left empty becomes the local one.
    if (name.isEmpty()) name = e.s.localCurrency;
    // Taken before the row is overwritten, since the loop below needs the old head currency to
    // tell which lines followed it.
    const QString old = e.row.value(kHeadCurrency);
    // The rate is the one for the head's document date, for a line as well.
    const double rate = currentRate(e.s, name, e.d.head.value(QStringLiteral("dVouchDate")));
    // Without a known rate the field is emptied and not left with the former currency's rate.
    const QString text = rate > 0 ? rateText(rate) : QString();
    e.row.set(e.line ? kLineCurrency : kHeadCurrency, name);
    e.row.set(kRate, text);
    if (!e.line)
        for (RowValues& l : e.d.lines) {
            const QString lc = l.value(kLineCurrency);
            // With the head going from USD to EUR, lines in USD or without a currency become EUR,
            // and a GBP line keeps its currency and rate.
            if (lc.isEmpty() || lc == old) {
                l.set(kLineCurrency, name);
                l.set(kRate, text);
            }
        }
    recompute(e);
    return true;
}

bool rate(Edit& e)
{
    const auto r = readNumber(e.t);
    // A rate of 0 is accepted while editing; checkDoc refuses it later for a foreign currency.
    if (!r || *r < 0) return e.wrong(QStringLiteral("汇率"));
    const QString text = e.t.isEmpty() ? QString() : rateText(*r);
    e.row.set(kRate, text);
    // A new head rate goes to the lines in the head's currency or without one; lines in another
    // currency keep their own.
    if (!e.line)
        for (RowValues& l : e.d.lines)
            if (l.value(kLineCurrency).isEmpty() || l.value(kLineCurrency) == e.row.value(kHeadCurrency)) l.set(kRate, text);
    recompute(e);
    return true;
}

// Marks the edit as wrong when the text is no amount, so callers only have to return false.
std::optional<Money> amount(Edit& e)
{
    const auto m = readAmount(e.t);
    if (!m) e.wrong(QStringLiteral("金额"));
    return m;
}

// The foreign amount leads: the local one is derived from it, at once and on each later recompute.
bool foreignAmount(Edit& e)
{
    const auto m = amount(e);
    if (!m) return false;
    e.row.set(QStringLiteral("iAmount_f"), rowAmountText(*m));
    recompute(e);
    return true;
}

bool localAmount(Edit& e)
{
    const auto m = amount(e);
    if (!m) return false;
    e.row.set(QStringLiteral("iAmount"), rowAmountText(*m));
    // In the local currency the two amounts are kept equal. In a foreign one the typed local
    // amount stands beside the foreign amount: 100 at 7.1 gives 710, and a typed 712 stays until a
    // change of currency, rate or foreign amount computes it again.
    if (isLocal(e.s, currencyOf(e))) e.row.set(QStringLiteral("iAmount_f"), rowAmountText(*m));
    return true;
}

bool documentDate(Edit& e)
{
    const auto d = date(e, QStringLiteral("单据日期"));
    if (!d) return false;
    // Only the upper limit is tested while typing; the save applies documentDateAllowed, which
    // also looks at bStartFlag.
    if (*d > lastDocumentDate(e.s.calendar)) return e.wrong(QStringLiteral("单据日期"));
    // Refused where it is typed, as the save would refuse it.
    if (e.s.regDateRefer == 0) {
        const int period = e.s.calendar.periodOf(*d);
        if (period > 0 && period <= e.s.lastClosedPeriod) return e.refuse(kDocumentMonthClosed);
    }
    e.row.set(QStringLiteral("dVouchDate"), dateText(*d));
    // The due date counts from the document date, so it has to follow.
    refreshDueDate(e.s, e.row);
    return true;
}

// A due date typed by hand lasts until refreshDueDate next runs, after a change of document date,
// partner, payment condition or account period.
bool dueDate(Edit& e)
{
    const auto d = date(e, QStringLiteral("到期日"));
    if (!d) return false;
    e.row.set(QStringLiteral("caccountpdate"), dateText(*d));
    return true;
}

bool payCondition(Edit& e)
{
    const auto code = archiveCode(e, Archive::PayCondition, QStringLiteral("付款条件"));
    if (!code) return false;
    if (code->isEmpty()) {
        // Clearing the condition also clears the account period that came with it.
        for (const char* f : {"cPayCode", "cPayName", "caccountpid", "caccountpname"}) e.row.set(QString::fromLatin1(f), QString());
    } else {
        // If the record can't be read, the code is kept alone, and the name and account period are
        // emptied.
        setPayCondition(e.db(), e.row, readPayCondition(e.db(), *code).value_or(PayConditionRecord{*code, {}, {}}));
    }
    refreshDueDate(e.s, e.row);
    return true;
}

// Changes the period alone; the payment condition stays, even if it names another period.
bool accountPeriod(Edit& e)
{
    const auto pid = archiveCode(e, Archive::AccountPeriod, QStringLiteral("账期"));
    if (!pid) return false;
    setAccountPeriod(e.db(), e.row, *pid);
    refreshDueDate(e.s, e.row);
    return true;
}

// The lines keep their directions, so turning the head round can unbalance a document that has
// lines.
bool headDirection(Edit& e)
{
    e.row.set(QStringLiteral("bd_c"), flagText(xmlFlag(e.t)));
    return true;
}

// Serves two fields: bd_c brings a flag, cDirection one of the two words for debit and credit, and
// any other word is refused. Both fields are written whichever was edited, so they agree.
bool lineDirection(Edit& e)
{
    bool debit = false;
    if (e.key.compare(QLatin1String("bd_c"), Qt::CaseInsensitive) == 0) debit = xmlFlag(e.t);
    else if (e.t == QStringLiteral("借")) debit = true;
    else if (e.t != QStringLiteral("贷")) return e.wrong(QStringLiteral("方向"));
    e.row.set(QStringLiteral("bd_c"), flagText(debit));
    e.row.set(QStringLiteral("cDirection"), debit ? QStringLiteral("借") : QStringLiteral("贷"));
    return true;
}

bool linePartner(Edit& e) { return lineArchive(e, partnerArchive(e.s.isAp()), partnerWord(e.s), QStringLiteral("cDwCode")); }
bool lineDepartment(Edit& e) { return lineArchive(e, Archive::Department, QStringLiteral("部门"), QStringLiteral("cDeptCode")); }
bool linePerson(Edit& e) { return lineArchive(e, Archive::Person, QStringLiteral("业务员"), QStringLiteral("cPerson")); }

// A field shown as code, abbreviation or name has one rule under all its names, so an edit in any
// of them goes the same way. The partner's names depend on the side.
RuleTable makeHeadRules(Side side)
{
    const PartnerColumns p = partnerColumns(side == Side::AP);
    RuleTable t;
    add(t, {QStringLiteral("cDwCode"), p.abbr, p.name, QStringLiteral("cDwName")}, headPartner);
    add(t, {QStringLiteral("cDeptCode"), QStringLiteral("cDepName")}, headDepartment);
    add(t, {QStringLiteral("cPerson"), QStringLiteral("cPersonName")}, headPerson);
    add(t, {kHeadCurrency}, currency);
    add(t, {kRate}, rate);
    add(t, {QStringLiteral("iAmount_f")}, foreignAmount);
    add(t, {QStringLiteral("iAmount")}, localAmount);
    add(t, {QStringLiteral("dVouchDate")}, documentDate);
    add(t, {QStringLiteral("caccountpdate")}, dueDate);
    add(t, {QStringLiteral("cPayCode"), QStringLiteral("cPayName")}, payCondition);
    add(t, {QStringLiteral("caccountpid"), QStringLiteral("caccountpname")}, accountPeriod);
    add(t, {QStringLiteral("cCode")}, account);
    add(t, {QStringLiteral("cItem_Class")}, itemClass);
    add(t, {QStringLiteral("cItemCode")}, itemCode);
    add(t, {QStringLiteral("bd_c")}, headDirection);
    return t;
}

// Edits run through these tables without changing them; both sides' are built on the first call.
const RuleTable& headRules(Side side)
{
    static const RuleTable ar = makeHeadRules(Side::AR);
    static const RuleTable ap = makeHeadRules(Side::AP);
    return side == Side::AP ? ap : ar;
}

// Uses the same functions as the head for currency, rate, amounts and account; they tell the two
// apart by e.line or work on e.row alone.
const RuleTable& lineRules()
{
    static const RuleTable t = [] {
        RuleTable r;
        add(r, {QStringLiteral("cDirection"), QStringLiteral("bd_c")}, lineDirection);
        add(r, {QStringLiteral("cCode")}, account);
        add(r, {QStringLiteral("iAmount_f")}, foreignAmount);
        add(r, {QStringLiteral("iAmount")}, localAmount);
        add(r, {kLineCurrency}, currency);
        add(r, {kRate}, rate);
        add(r, {QStringLiteral("cDwCode")}, linePartner);
        add(r, {QStringLiteral("cDeptCode")}, lineDepartment);
        add(r, {QStringLiteral("cPerson")}, linePerson);
        return r;
    }();
    return t;
}

}  // namespace

// Without a valid document date the due date stays as it is. Otherwise it is overwritten, even if
// it was typed by hand.
void refreshDueDate(const Session& s, RowValues& head)
{
    const QDate date = readDate(head.value(QStringLiteral("dVouchDate")));
    if (!date.isValid()) return;
    const QDate due =
        DueDateSvc(*s.db).DueDate(head.value(QStringLiteral("caccountpid")), date, head.value(QStringLiteral("cPayName")));
    head.set(QStringLiteral("caccountpdate"), dateText(due));
}

RowValues blankHead(const Session& s, const RowValues& condition)
{
    RowValues h;
    const QString bplus = condition.value(QStringLiteral("bplus"));
    // An empty bplus counts as blue; debitOf then turns blue and the side into the head's
    // direction.
    const bool blue = bplus.trimmed().isEmpty() || xmlFlag(bplus);
    h.set(QStringLiteral("cFlag"), s.sysId());
    // MAX without GROUP BY gives one row even for an unknown type, with NULL in it, so the name is
    // then empty.
    const QString type = condition.value(QStringLiteral("cVouchType")).trimmed();
    h.set(QStringLiteral("cVouchType"), type);
    // The type's name, shown beside the code as a stored document shows it.
    h.set(QStringLiteral("cTypeName"),
          s.db->scalar(QStringLiteral("SELECT MAX(cTypeName) FROM Ap_VouchType WHERE cTypeCode = ?"), {type}).toString());
    h.set(QStringLiteral("bd_c"), flagText(debitOf(blue, s.side)));
    h.set(QStringLiteral("dVouchDate"), dateText(s.loginDate));
    h.set(QStringLiteral("cOperator"), s.operatorName);
    h.set(kHeadCurrency, s.localCurrency);
    h.set(kRate, QStringLiteral("1"));
    h.set(QStringLiteral("bStartFlag"), flagText(false));
    h.set(QStringLiteral("bChecked"), flagText(false));
    // Needs dVouchDate, so it runs after the date is set.
    refreshDueDate(s, h);
    return h;
}

// Picks the rules by the session's side, since the partner's field names differ between the two.
bool applyHeadField(const Session& s, DocRows& d, const QString& key, const QString& value, QString& errText)
{
    return applyHead(headRules(s.side), s, d, key, value, errText);
}

bool applyBodyField(const Session& s, DocRows& d, int row, const QString& key, const QString& value, QString& errText)
{
    return applyLine(lineRules(), s, d, row, key, value, errText);
}

// Debit counts as positive and credit as negative: 50 on a credit row gives -50. An empty or
// unreadable amount is zero. Both the save check and the line defaults depend on this one sign
// rule.
Money signedByDirection(const RowValues& row, const QString& field)
{
    const Money m = readAmount(row.value(field)).value_or(Money());
    return xmlFlag(row.value(QStringLiteral("bd_c"))) ? m : -m;
}

// row counts from 1 and must name an existing line. What the line already holds is kept, apart
// from cDirection, which is rewritten from bd_c.
void fillLineDefaults(DocRows& d, int row)
{
    RowValues& l = d.lines[row - 1];
    const RowValues& h = d.head;
    // Writes only into an empty field and only a value that is not empty.
    const auto fill = [&l](const QString& field, const QString& value) {
        if (l.value(field).isEmpty() && !value.isEmpty()) l.set(field, value);
    };
    const bool headDebit = xmlFlag(h.value(QStringLiteral("bd_c")));
    if (l.value(QStringLiteral("bd_c")).isEmpty()) l.set(QStringLiteral("bd_c"), flagText(!headDebit));
    // Settled before the amounts below, whose sign depends on it.
    const bool debit = xmlFlag(l.value(QStringLiteral("bd_c")));
    l.set(QStringLiteral("cDirection"), debit ? QStringLiteral("借") : QStringLiteral("贷"));
    fill(QStringLiteral("cDigest"), h.value(QStringLiteral("cDigest")));
    fill(kLineCurrency, h.value(kHeadCurrency));
    fill(kRate, h.value(kRate));
    fill(QStringLiteral("cDeptCode"), h.value(QStringLiteral("cDeptCode")));
    fill(QStringLiteral("cPerson"), h.value(QStringLiteral("cPerson")));
    fill(QStringLiteral("cItem_Class"), h.value(QStringLiteral("cItem_Class")));
    fill(QStringLiteral("cItemCode"), h.value(QStringLiteral("cItemCode")));
    fill(QStringLiteral("cItemName"), h.value(QStringLiteral("cItemName")));
    // The amount that balances the lines against the head.
    for (const QString& field : {QStringLiteral("iAmount"), QStringLiteral("iAmount_f")}) {
        // Each amount is handled by itself, so a typed foreign amount does not stop the local one
        // from being filled.
        if (!l.value(field).isEmpty()) continue;
        Money sum = signedByDirection(h, field);
        // The line itself and deleted lines are left out, so sum is what still has to be balanced.
        for (int i = 0; i < d.lines.size(); ++i)
            if (i != row - 1 && !isDeletedLine(d.lines.at(i))) sum += signedByDirection(d.lines.at(i), field);
        // With a debit head of 100 and another credit line of 60, sum is 40 and a new credit line
        // gets 40. A debit line would need -40, so it gets 0: a default is never negative.
        const Money rest = debit ? -sum : sum;
        l.set(field, rowAmountText(rest > Money() ? rest : Money()));
    }
}


}  // namespace arap::otherdoc
