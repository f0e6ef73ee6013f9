// The fields of a sales invoice as the card edits them, and the checks
// before it is saved. A line's amounts follow from quantity, price and tax
// rate (or work back from a typed amount); its local amounts follow from
// the head's currency and rate. All amounts are Money.
#include "platform/db/Error.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/DueDateSvc.h"
#include "platform/docsvc/sale/SaleRules.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/text/AmountText.h"
#include "platform/text/DateText.h"
#include "platform/text/FieldRules.h"

#include <QSet>
#include <cmath>

namespace arap::salebill {

namespace {

const QString kDateMonthClosed = QStringLiteral("单据日期所在月已结账，请重新输入日期");
const QString kRateNeeded = QStringLiteral("外币发票必须输入汇率！");

// Fifteen significant digits keep a typed 0.1 as 0.1; seventeen would show the binary remainder,
// 0.10000000000000001.
QString numberText(double v) { return QString::number(v, 'g', 15); }
// Empty and unreadable text both count as 0, here and in amount. Code that must tell them apart
// has to call readNumber or look at the text itself.
double number(const RowValues& r, const QString& field) { return readNumber(r.value(field)).value_or(0); }
Money amount(const RowValues& r, const QString& field) { return readAmount(r.value(field)).value_or(Money()); }
void setAmount(RowValues& r, const QString& field, Money m) { r.set(field, rowAmountText(m)); }
// A price or rate as an exact amount of four decimals.
Money exact(double v) { return Money::fromUnits(qint64(std::llround(v * Money::kScale))); }

QString notFound(const QString& what, const QString& text) { return what + u'[' + text + QStringLiteral("]不存在！"); }

// The tax rate of a line: its own, else the head's.
double taxRateOf(const RowValues& head, const RowValues& line)
{
    // Only a blank gives way to the head: a typed 0 is the line's own rate and makes it tax free.
    // When both are blank the result is 0.
    return line.value(QStringLiteral("iTaxRate")).trimmed().isEmpty() ? number(head, QStringLiteral("iTaxRate"))
                                                                        : number(line, QStringLiteral("iTaxRate"));
}

// Recomputes the due date from the document date and payment condition in the head, replacing
// whatever due date stood there. Call it after either of the two has changed.
void refreshDueDate(const Session& s, RowValues& h)
{
    const QDate date = readDate(h.value(QStringLiteral("dDate")));
    // Without a readable date there is nothing to count from, so the old due date stays.
    if (!date.isValid()) return;
    const auto pay = readPayCondition(*s.db, h.value(QStringLiteral("cPayCode")).trimmed());
    const QDate due = DueDateSvc(*s.db).DueDate(pay ? pay->accountPeriod : QString(), date, pay ? pay->name : QString());
    // When no due date can be worked out, the invoice falls due on its own date.
    h.set(QStringLiteral("cAccountPDate"), dateText(due.isValid() ? due : date));
}

// Used after the currency or exchange rate changes. Only the local figures are made again; the
// amounts in the invoice's currency stay as typed.
void refreshLines(const Session& s, DocRows& d)
{
    for (RowValues& l : d.lines)
        if (!isDeletedLine(l)) deriveLocal(s, d.head, l);
}

// Takes a code or a name and fills in what the customer's record brings with it. The head is
// written only after the lookup, the right and the record have all passed, so a refusal leaves no
// mixture of two customers.
QString setCustomer(const Session& s, RowValues& h, const QString& text)
{
    Db& db = *s.db;
    const QString code = findArchiveCode(db, Archive::Customer, text);
    if (code.isEmpty()) return notFound(QStringLiteral("客户"), text.trimmed());
    // Without a rights object in the session this check is skipped.
    if (s.rights && !s.rights->partner(code, false)) return partnerRightRefusal(db, false, code, false);
    const auto p = readPartner(db, false, code);
    if (!p) return notFound(QStringLiteral("客户"), text.trimmed());
    h.set(QStringLiteral("cCusCode"), code);
    h.set(QStringLiteral("cCusName"), p->name);
    h.set(QStringLiteral("cCusAbbName"), p->abbr);
    // Department, person and payment condition are replaced even where the customer has none, so
    // values of the previous customer do not linger.
    h.set(QStringLiteral("cDepCode"), p->department);
    h.set(QStringLiteral("cDepName"), archiveName(db, Archive::Department, p->department));
    h.set(QStringLiteral("cPersonCode"), p->person);
    h.set(QStringLiteral("cPersonName"), archiveName(db, Archive::Person, p->person));
    h.set(QStringLiteral("cPayCode"), p->payCondition);
    h.set(QStringLiteral("cPayName"), archiveName(db, Archive::PayCondition, p->payCondition));
    // Has to come last, because it reads the payment condition set just above.
    refreshDueDate(s, h);
    return QString();
}

// An archive field given as code or name: the code field and its name.
QString setArchive(const Session& s, RowValues& h, Archive archive, const QString& codeField, const QString& nameField,
                   const QString& what, const QString& text)
{
    const QString t = text.trimmed();
    // Clearing the text is allowed and empties both fields. Code and name are written as a pair
    // throughout, so the name shown belongs to the code stored.
    if (t.isEmpty()) {
        h.set(codeField, QString());
        h.set(nameField, QString());
        return QString();
    }
    const QString code = findArchiveCode(*s.db, archive, t);
    if (code.isEmpty()) return notFound(what, t);
    h.set(codeField, code);
    h.set(nameField, archiveName(*s.db, archive, code));
    return QString();
}

}  // namespace

// Starts a head that is consistent from the outset: local currency with rate 1, and a due date
// equal to the document date until a customer or payment condition moves it.
RowValues blankHead(const Session& s, const QString& type, bool blue)
{
    RowValues h;
    h.set(QStringLiteral("cVouchType"), type);
    h.set(QStringLiteral("dDate"), dateText(s.loginDate));
    h.set(QStringLiteral("cAccountPDate"), dateText(s.loginDate));
    h.set(QStringLiteral("cMaker"), s.operatorName);
    h.set(QStringLiteral("cexch_name"), s.localCurrency);
    h.set(QStringLiteral("iExchRate"), QStringLiteral("1"));
    // The flag marks the red invoice, hence the negation of blue.
    h.set(QStringLiteral("bReturnFlag"), flagText(!blue));
    h.set(QStringLiteral("bpayment"), flagText(false));
    h.set(QStringLiteral("cBusType"), kOrdinarySale);
    return h;
}

// Turns a loaded invoice into a new one: keys, number, time stamp and signatures go, the current
// operator becomes the maker and the opening flags are taken off. Date, customer, currency and
// amounts are kept.
void clearForCopy(const Session& s, DocRows& d)
{
    for (const char* f : {"SBVID", "cSBVCode", "Zorvts", "cVerifier", "cChecker", "cInvalider"})
        d.head.set(QString::fromLatin1(f), QString());
    d.head.set(QStringLiteral("cMaker"), s.operatorName);
    d.head.set(QStringLiteral("bFirst"), flagText(false));
    d.head.set(QStringLiteral("bIAFirst"), flagText(false));
    // The lines lose their keys too, so they no longer point at the source invoice's rows, along
    // with the service fields that belong to the source.
    for (RowValues& l : d.lines)
        for (const char* f : {"AutoID", "SBVID", "iMoneySum", "iExchSum", "cClue", "dSignDate", "editprop"})
            l.set(QString::fromLatin1(f), QString());
}

// Makes the local amounts and local price of one line from the head's currency and rate. It reads
// iMoney, iTax and iUnitPrice from the line, so those have to be final before the call.
void deriveLocal(const Session& s, const RowValues& head, RowValues& line)
{
    const QString currency = head.value(QStringLiteral("cexch_name"));
    const bool local = isLocalCurrency(s, currency);
    const double rate = local ? 1.0 : number(head, QStringLiteral("iExchRate"));
    // The local test comes first and spares a database read on local invoices.
    const bool multiply = local || multipliesRate(*s.db, currency.trimmed());
    const auto toLocal = [&](const char* from, const char* to, const QString& caption) {
        const Money m = amount(line, QString::fromLatin1(from));
        // A local amount is copied as it stands, so no conversion can round it away from the
        // original.
        setAmount(line, QString::fromLatin1(to), local ? m : convertedToLocal(m, multiply, rate, s.amountDecimals, caption));
    };
    toLocal("iMoney", "iNatMoney", QStringLiteral("本币金额"));
    toLocal("iTax", "iNatTax", QStringLiteral("本币税额"));
    // The local total is added up and not converted by itself: converting three amounts separately
    // could leave it a cent away from its parts.
    setAmount(line, QStringLiteral("iNatSum"),
              amount(line, QStringLiteral("iNatMoney")) + amount(line, QStringLiteral("iNatTax")));
    const double price = number(line, QStringLiteral("iUnitPrice"));
    // While a foreign invoice is still being edited its rate may be 0; taking 1 avoids a division
    // by zero. checkInvoice refuses such an invoice later.
    const double r = rate > 0 ? rate : 1.0;
    // A price of 10 at rate 8 becomes 80 for a currency that multiplies and 1.25 for one that
    // divides.
    line.set(QStringLiteral("iNatUnitPrice"), numberText(local ? price : multiply ? price * r : price / r));
}

// Brings the line into step after one field was edited; the new text is already in the row and key
// names it. The edited field decides which figures stand and which follow. An empty result means
// accepted, and a refusal of a number comes before any figure is written back.
QString applyLineField(const Session& s, const RowValues& head, RowValues& line, const QString& key)
{
    const QString k = key.trimmed().toLower();
    static const QStringList kNumbers{QStringLiteral("iquantity"), QStringLiteral("iunitprice"),
                                      QStringLiteral("itaxunitprice"), QStringLiteral("itaxrate"),
                                      QStringLiteral("imoney"), QStringLiteral("itax"), QStringLiteral("isum")};
    if (k == QLatin1String("cinvcode")) {
        const QString code = line.value(QStringLiteral("cInvCode")).trimmed();
        if (code.isEmpty()) return QString();
        const RecordSet inv = s.db->query(QStringLiteral("SELECT cInvName FROM Inventory WHERE cInvCode = ?"), {code});
        if (inv.isEmpty()) return notFound(QStringLiteral("存货"), code);
        line.set(QStringLiteral("cInvName"), inv[QStringLiteral("cInvName")].toString());
        // A new line takes the head's rate with its inventory; a rate already on the line is kept.
        if (line.value(QStringLiteral("iTaxRate")).trimmed().isEmpty())
            line.set(QStringLiteral("iTaxRate"), head.value(QStringLiteral("iTaxRate")));
        return QString();
    }
    // Other fields have no effect on the figures and are accepted without a check here.
    if (!kNumbers.contains(k)) return QString();
    const Column* c = findColumn(lineColumns(), key);
    const QString text = line.value(key);
    if (c && !storedValue(text, c->kind)) return c->caption + u'[' + text + QStringLiteral("]不正确！");

    const double qty = number(line, QStringLiteral("iQuantity"));
    const double taxRate = taxRateOf(head, line);
    const double factor = 1 + taxRate / 100;
    Money money = amount(line, QStringLiteral("iMoney"));
    Money sum = amount(line, QStringLiteral("iSum"));
    double price = number(line, QStringLiteral("iUnitPrice"));
    // From here on the price without tax leads: 113 with tax at 13 percent is taken as 100.
    if (k == QLatin1String("itaxunitprice")) price = number(line, QStringLiteral("iTaxUnitPrice")) / factor;
    try {
        if (k == QLatin1String("iquantity") || k == QLatin1String("iunitprice") || k == QLatin1String("itaxunitprice")
            || k == QLatin1String("itaxrate")) {
            // The price is rounded to four decimals before multiplying: 33.33333 times 3 counts as
            // 33.3333 times 3, which is 99.9999, or 100.00 at two decimals. A changed tax rate
            // also comes this way, so the price without tax holds and the total moves.
            money = exact(price).multipliedBy(qty, s.amountDecimals);
            const Money tax = money.multipliedBy(taxRate / 100, s.amountDecimals);
            sum = money + tax;
        } else if (k == QLatin1String("imoney")) {
            sum = money + money.multipliedBy(taxRate / 100, s.amountDecimals);
        } else if (k == QLatin1String("itax")) {
            // A typed tax is taken as it is, even if it differs from what the rate would give.
            sum = money + amount(line, QStringLiteral("iTax"));
        } else {  // isum: the amount without tax works back from the total
            // A total of 113.00 at 13 percent gives 100.00 without tax; the tax of 13.00 is the
            // difference taken below.
            money = sum.dividedBy(factor, s.amountDecimals);
        }
    } catch (const Error&) {
        return amountRangeText(QStringLiteral("价税合计"));
    }
    if (!amountInRange(sum)) return amountRangeText(QStringLiteral("价税合计"));
    // When an amount was typed, the price follows from it: 100.00 over a quantity of 3 gives
    // 33.3333333333333. With quantity 0 the old price stays, as there is nothing to divide by.
    if (k != QLatin1String("iquantity") && k != QLatin1String("iunitprice") && k != QLatin1String("itaxunitprice")
        && k != QLatin1String("itaxrate") && qty != 0)
        price = double(money.units()) / Money::kScale / qty;
    setAmount(line, QStringLiteral("iMoney"), money);
    // Tax is the difference, so money and tax add up to the total exactly, whichever way the
    // figures were worked.
    setAmount(line, QStringLiteral("iTax"), sum - money);
    setAmount(line, QStringLiteral("iSum"), sum);
    line.set(QStringLiteral("iUnitPrice"), numberText(price));
    line.set(QStringLiteral("iTaxUnitPrice"), numberText(price * factor));
    // A line without a rate of its own shows the head's once there is one;
    // before that it stays empty rather than pretending a rate of 0.
    if (line.value(QStringLiteral("iTaxRate")).trimmed().isEmpty() && !head.value(QStringLiteral("iTaxRate")).trimmed().isEmpty())
        line.set(QStringLiteral("iTaxRate"), numberText(taxRate));
    // Comes last because it reads the money, tax and price written above.
    deriveLocal(s, head, line);
    return QString();
}

// The head's counterpart of applyLineField, with the edited text already in the head. It takes the
// whole document because currency, exchange rate and tax rate reach into the lines.
QString applyHeadField(const Session& s, DocRows& d, const QString& key)
{
    RowValues& h = d.head;
    const QString k = key.trimmed().toLower();
    const QString text = h.value(key);
    if (k == QLatin1String("ccuscode") || k == QLatin1String("ccusname") || k == QLatin1String("ccusabbname"))
        return setCustomer(s, h, text);
    if (k == QLatin1String("cdepcode") || k == QLatin1String("cdepname"))
        return setArchive(s, h, Archive::Department, QStringLiteral("cDepCode"), QStringLiteral("cDepName"),
                          QStringLiteral("部门"), text);
    if (k == QLatin1String("cpersoncode") || k == QLatin1String("cpersonname"))
        return setArchive(s, h, Archive::Person, QStringLiteral("cPersonCode"), QStringLiteral("cPersonName"),
                          QStringLiteral("业务员"), text);
    if (k == QLatin1String("cpaycode") || k == QLatin1String("cpayname")) {
        const QString r = setArchive(s, h, Archive::PayCondition, QStringLiteral("cPayCode"), QStringLiteral("cPayName"),
                                     QStringLiteral("付款条件"), text);
        // A refused condition must not move the due date.
        if (r.isEmpty()) refreshDueDate(s, h);
        return r;
    }
    if (k == QLatin1String("ddate")) {
        const QDate date = readDate(text);
        if (!date.isValid()) return QStringLiteral("该日期不合法，请重新输入。");
        // The date is stored back in the one format dateText gives, however it was typed.
        h.set(QStringLiteral("dDate"), dateText(date));
        refreshDueDate(s, h);
        return QString();
    }
    if (k == QLatin1String("cexch_name")) {
        const QString currency = text.trimmed();
        if (!isLocalCurrency(s, currency) && !foreignCurrencyExists(*s.db, currency))
            return notFound(QStringLiteral("币种"), currency);
        h.set(QStringLiteral("cexch_name"), currency.isEmpty() ? s.localCurrency : currency);
        // The new rate has to be in the head before the lines are refreshed, since they read it
        // from there.
        h.set(QStringLiteral("iExchRate"),
              numberText(currentRate(s, currency, h.value(QStringLiteral("dDate")))));
        refreshLines(s, d);
        return QString();
    }
    if (k == QLatin1String("iexchrate")) {
        const auto rate = readNumber(text);
        // A rate of 0 passes during editing; for a foreign currency it is stopped in checkInvoice.
        if (!rate || *rate < 0) return QStringLiteral("汇率[") + text + QStringLiteral("]不正确！");
        refreshLines(s, d);
        return QString();
    }
    if (k == QLatin1String("itaxrate")) {
        const auto rate = readNumber(text);
        // Blank is allowed and means the head has no rate.
        if (!text.trimmed().isEmpty() && (!rate || *rate < 0)) return QStringLiteral("税率[") + text.trimmed() + QStringLiteral("]不正确！");
        // Lines typed before the head had a rate take it now; a line's own
        // rate (0 included) stays.
        for (RowValues& l : d.lines) {
            if (isDeletedLine(l) || !l.value(QStringLiteral("iTaxRate")).trimmed().isEmpty()
                || l.value(QStringLiteral("cInvCode")).trimmed().isEmpty())
                continue;
            // Treated as if the money had just been typed: 100.00 stays, and at 13 percent the tax
            // becomes 13.00 and the total 113.00. The line then holds the rate as its own, so a
            // later change in the head passes it by.
            if (const QString r = applyLineField(s, h, l, QStringLiteral("iMoney")); !r.isEmpty()) return r;
        }
        return QString();
    }
    // The remaining fields are only tested against their column's kind; fields outside the table,
    // such as display names, are accepted.
    if (const Column* c = findColumn(headColumns(), key); c && !storedValue(text, c->kind))
        return c->caption + u'[' + text + QStringLiteral("]不正确！");
    return QString();
}

// Returns the first refusal, or empty when the invoice may be saved. It also writes to the
// document: a local invoice gets rate 1, each kept line gets fresh local amounts, and a total one
// cent off is corrected. What is saved must therefore be the document after this call.
QString checkInvoice(const Session& s, DocRows& d, bool blue)
{
    Db& db = *s.db;
    RowValues& h = d.head;
    if (const QString missing = missingRefusal(h, headColumns()); !missing.isEmpty()) return missing;
    const QString dateValue = h.value(QStringLiteral("dDate")).trimmed();
    const QDate date = readDate(dateValue);
    // Opening invoices are dated before the year.
    if (!documentDateAllowed(s.calendar, date, xmlFlag(h.value(QStringLiteral("bFirst")))))
        return QStringLiteral("开票日期[") + dateValue + QStringLiteral("]不正确！");
    if (const QString bad = valueRefusal(h, headColumns()); !bad.isEmpty()) return bad;
    if (s.regDateRefer == 0) {
        const int period = s.calendar.periodOf(date);
        // With period 3 closed last, a date in period 3 is refused and one in period 4 passes. A
        // date for which the calendar gives no positive period is not held back here.
        if (period > 0 && period <= s.lastClosedPeriod) return kDateMonthClosed;
    }

    const QString customer = h.value(QStringLiteral("cCusCode")).trimmed();
    const QString dept = h.value(QStringLiteral("cDepCode")).trimmed();
    const QString person = h.value(QStringLiteral("cPersonCode")).trimmed();
    // The head's archives and the lines' inventories in one read.
    const NamedArchives known = readNamedArchives(s, {customer}, dept, person, d.lines);
    if (!known.partners.contains(customer)) return notFound(QStringLiteral("客户"), customer);
    // Department and person are optional; only a code that was given has to exist.
    if (!dept.isEmpty() && !known.department) return notFound(QStringLiteral("部门"), dept);
    if (!person.isEmpty() && !known.person) return notFound(QStringLiteral("业务员"), person);
    if (const QString r = writeRightRefusal(s, customer, dept); !r.isEmpty()) return r;

    const QString currency = h.value(QStringLiteral("cexch_name")).trimmed();
    if (isLocalCurrency(s, currency)) {
        // Settled before the lines are walked, because deriveLocal works with the head's currency
        // and rate.
        h.set(QStringLiteral("iExchRate"), QStringLiteral("1"));
    } else {
        if (!foreignCurrencyExists(db, currency)) return notFound(QStringLiteral("币种"), currency);
        if (number(h, QStringLiteral("iExchRate")) <= 0) return kRateNeeded;
    }

    if (number(h, QStringLiteral("iTaxRate")) < 0)
        return QStringLiteral("税率[") + h.value(QStringLiteral("iTaxRate")).trimmed() + QStringLiteral("]不正确！");
    int kept = 0;
    for (RowValues& l : d.lines) {
        if (isDeletedLine(l)) continue;
        // Counts only lines that are kept, so with the second of three deleted, a fault in the
        // third is reported as 第2行.
        ++kept;
        const QString at = QStringLiteral("第") + QString::number(kept) + QStringLiteral("行");
        const QString inv = l.value(QStringLiteral("cInvCode")).trimmed();
        if (inv.isEmpty()) return kNoLines;
        if (const QString bad = valueRefusal(l, lineColumns()); !bad.isEmpty()) return at + bad;
        if (!known.inventories.contains(inv)) return at + notFound(QStringLiteral("存货"), inv);
        if (const QString bad = lineFiguresRefusal(l, lineColumns(), QStringLiteral("iQuantity"), QStringLiteral("iUnitPrice"),
                                                   QStringLiteral("iTaxRate"));
            !bad.isEmpty())
            return at + bad;
        try {
            // Local amounts are made again from the final head, so figures that arrived with the
            // document are not relied on.
            deriveLocal(s, h, l);
        } catch (const Error&) {
            return at + amountRangeText(QStringLiteral("本币价税合计"));
        }
        const Money sum = amount(l, QStringLiteral("iSum"));
        const Money natSum = amount(l, QStringLiteral("iNatSum"));
        if (!amountInRange(natSum)) return at + amountRangeText(QStringLiteral("本币价税合计"));
        const double qty = number(l, QStringLiteral("iQuantity"));
        const Money money = amount(l, QStringLiteral("iMoney"));
        // Quantity, price and money go one way: a negative price cannot
        // make a blue line's money out of a positive quantity.
        const bool priceDown = number(l, QStringLiteral("iUnitPrice")) < 0;
        // Zero passes for both colours. A red line of quantity -2 at price 50 with money -100 is
        // accepted; its price stays positive and the quantity carries the sign.
        if (blue && (sum < Money() || natSum < Money() || money < Money() || qty < 0 || priceDown)) return kBlueNegative;
        if (!blue && (sum > Money() || natSum > Money() || money > Money() || qty > 0 || priceDown)) return kRedPositive;
        // The sum is what money and tax make: a cent apart (each rounded
        // on its own) it is made again, further apart it is refused.
        const Money made = money + amount(l, QStringLiteral("iTax"));
        const Money apart = sum - made;
        if (apart > Money::fromCents(1) || apart < Money::fromCents(-1))
            return at + QStringLiteral("价税合计[") + l.value(QStringLiteral("iSum")).trimmed() + QStringLiteral("]不正确！");
        // With 100.00 and 13.00, a total of 113.01 is set to 113.00 and 113.02 is refused. The
        // local total needs no such step, as deriveLocal adds it up from its parts.
        if (apart != Money()) setAmount(l, QStringLiteral("iSum"), made);
    }
    // Reached with no lines at all or with every line deleted.
    if (kept == 0) return kNoLines;
    return QString();
}

}  // namespace arap::salebill
