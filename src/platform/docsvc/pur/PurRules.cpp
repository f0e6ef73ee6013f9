/*
 * Holds the rules of the purchase and outsourcing invoice: its columns and kinds, the defaults and
 * checks of its head and lines, and the step from stored invoice to ledger rows. Before a save,
 * checkInvoice completes and tests the rows, deriving each kept line's amounts through deriveLine.
 * For an audit, an invoice is first located with its key and row version, then marked with its
 * verifier at that version, and only then turned into a bill whose own rows are written.
 * Cancelling goes back through the same type, number and version. Refusals are returned as texts
 * or answers; no transaction is opened here.
 */
#include "platform/docsvc/pur/PurRules.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocFields.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/OpeningPosting.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/docsvc/SetAudit.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/session/Direction.h"
#include "platform/text/AmountText.h"
#include "platform/text/DateText.h"
#include "platform/text/FieldRules.h"

#include <QDomDocument>
#include <QSet>
#include <cmath>

namespace arap::purbill {

namespace {

using K = ColumnKind;

const QString kDateMonthClosed = QStringLiteral("单据日期所在月已结账，请重新输入日期");
const QString kRateNeeded = QStringLiteral("外币发票必须输入汇率！");
const QString kNoLocks = QStringLiteral("没有记录锁服务，不能弃审。");
const QString kNetLocked = QStringLiteral("该发票已被网上业务锁定，不能审核。");

// Empty or unreadable text counts as 0 here and in amount below, so a caller that must tell a
// blank from a zero has to look at the field's text itself.
double number(const RowValues& r, const QString& field) { return readNumber(r.value(field)).value_or(0); }
Money amount(const RowValues& r, const QString& field) { return readAmount(r.value(field)).value_or(Money()); }
void setAmount(RowValues& r, const QString& field, Money m) { r.set(field, rowAmountText(m)); }
// Rounds to the nearest smallest unit Money can hold, halves away from zero; rounding to the
// session's amount decimals is a separate step left to the caller.
Money exact(double v) { return Money::fromUnits(qint64(std::llround(v * Money::kScale))); }
QString notFound(const QString& what, const QString& text) { return what + u'[' + text + QStringLiteral("]不存在！"); }

// Gives the caption that refusals show for a column. The table's keys are lower case, so the name
// is lowered before the search, and a column without an entry is shown under its own name.
QString captionOf(const QString& column)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("cpbvcode"), QStringLiteral("发票号")},     {QStringLiteral("dpbvdate"), QStringLiteral("开票日期")},
        {QStringLiteral("cvencode"), QStringLiteral("供应商")},     {QStringLiteral("cunitcode"), QStringLiteral("代垫单位")},
        {QStringLiteral("cexch_name"), QStringLiteral("币种")},     {QStringLiteral("cexchrate"), QStringLiteral("汇率")},
        {QStringLiteral("ipbvtaxrate"), QStringLiteral("税率")},    {QStringLiteral("cheadcode"), QStringLiteral("科目")},
        {QStringLiteral("cpbvmemo"), QStringLiteral("备注")},       {QStringLiteral("cinvcode"), QStringLiteral("存货编码")},
        {QStringLiteral("ipbvquantity"), QStringLiteral("数量")},   {QStringLiteral("ioricost"), QStringLiteral("原币单价")},
        {QStringLiteral("iorimoney"), QStringLiteral("原币金额")},  {QStringLiteral("ioritaxprice"), QStringLiteral("原币税额")},
        {QStringLiteral("iorisum"), QStringLiteral("原币价税合计")}, {QStringLiteral("itaxrate"), QStringLiteral("税率")},
        {QStringLiteral("caccountpdate"), QStringLiteral("到期日")},
        {QStringLiteral("cdepcode"), QStringLiteral("部门")},       {QStringLiteral("cpersoncode"), QStringLiteral("业务员")},
        {QStringLiteral("cptcode"), QStringLiteral("采购类型")},    {QStringLiteral("cordercode"), QStringLiteral("订单号")},
        {QStringLiteral("cpaycode"), QStringLiteral("付款条件")},   {QStringLiteral("cincode"), QStringLiteral("入库单号")},
        {QStringLiteral("cbustype"), QStringLiteral("业务类型")},   {QStringLiteral("cdebithead"), QStringLiteral("采购科目")},
        {QStringLiteral("ctaxhead"), QStringLiteral("税金科目")},   {QStringLiteral("citem_class"), QStringLiteral("项目大类")},
        {QStringLiteral("citemcode"), QStringLiteral("项目编码")},  {QStringLiteral("citemname"), QStringLiteral("项目")},
        {QStringLiteral("citem_name"), QStringLiteral("项目名称")}, {QStringLiteral("inum"), QStringLiteral("件数")},
        {QStringLiteral("icost"), QStringLiteral("本币单价")},      {QStringLiteral("imoney"), QStringLiteral("本币金额")},
        {QStringLiteral("itaxprice"), QStringLiteral("本币税额")},  {QStringLiteral("isum"), QStringLiteral("本币价税合计")},
        {QStringLiteral("iinvexchrate"), QStringLiteral("换算率")},
    };
    const QString key = column.toLower();
    // The prefix is seven characters long, so the rest is the item's number: cDefine12 gives 12
    // and the caption 表头自定义项12.
    if (key.startsWith(QLatin1String("cdefine"))) return QStringLiteral("表头自定义项%1").arg(key.mid(7).toInt());
    return captions.value(key, column);
}

// One description serves both families, since headColumns takes no family; only the table names
// differ, and headTable picks those. The date, the vendor and the currency are the required
// columns that missingRefusal tests in checkInvoice.
Columns makeHead()
{
    Columns c{
        plainColumn("cPBVCode", K::Code),      requiredColumn("dPBVDate", K::Date, QStringLiteral("开票日期")),
        plainColumn("dSDate", K::Date),        plainColumn("cAccountPDate", K::Date),
        plainColumn("cUnitCode", K::Code),     requiredColumn("cVenCode", K::Code, QStringLiteral("供应商")),
        plainColumn("cDepCode", K::Code),      plainColumn("cPersonCode", K::Code),
        plainColumn("cPTCode", K::Code),       plainColumn("cOrderCode", K::Code),
        plainColumn("cPayCode", K::Code),      requiredColumn("cExch_Name", K::Code, QStringLiteral("币种")),
        plainColumn("cExchRate", K::Real),     plainColumn("iPBVTaxRate", K::Real),
        plainColumn("cHeadCode", K::Code),     plainColumn("cPBVMemo", K::Text),
        plainColumn("cInCode", K::Code),       plainColumn("cBusType", K::Text),
        plainColumn("bpayment", K::Flag),      plainColumn("ivtid", K::Int),
    };
    // The user-defined items of the head are stored with it.
    for (int i = 1; i <= 16; ++i) {
        // Items 5 and 15 are whole numbers, 7 and 16 are reals and the other twelve are text; the
        // kind decides how a typed value is checked and stored, so it has to match the column in
        // the database.
        const ColumnKind kind = (i == 5 || i == 15) ? K::Int : (i == 7 || i == 16) ? K::Real : K::Text;
        c.push_back({QStringLiteral("cDefine%1").arg(i), kind});
    }
    for (const Column& s : {serviceColumn("cPBVBillType", K::Code), serviceColumn("bNegative", K::Flag),
                            serviceColumn("cPBVMaker", K::Text), serviceColumn("cPBVVerifier", K::Text),
                            serviceColumn("cAccounter", K::Text), serviceColumn("bOriginal", K::Flag),
                            serviceColumn("bFirst", K::Flag), serviceColumn("bIAFirst", K::Flag),
                            serviceColumn("iNetLock", K::Int), serviceColumn("cSource", K::Text)})
        c.push_back(s);
    return describedColumns(std::move(c), QStringLiteral("PurBillVouch"), captionOf);
}

Columns makeLines()
{
    Columns c{
        plainColumn("cInvCode", K::Code),     plainColumn("iPBVQuantity", K::Real), plainColumn("iNum", K::Real),
        plainColumn("iOriCost", K::Real),     plainColumn("iCost", K::Real),        plainColumn("iOriMoney", K::Amount),
        plainColumn("iMoney", K::Amount),     plainColumn("iOriTaxPrice", K::Amount), plainColumn("iTaxPrice", K::Amount),
        plainColumn("iOriSum", K::Amount),    plainColumn("iSum", K::Amount),       plainColumn("iTaxRate", K::Real),
        plainColumn("iinvexchrate", K::Real), plainColumn("cDebitHead", K::Code),   plainColumn("cTaxHead", K::Code),
        plainColumn("cItem_Class", K::Code),  plainColumn("cItemCode", K::Code),    plainColumn("cItemName", K::Text),
        plainColumn("cItem_Name", K::Text),
    };
    for (const Column& s : {serviceColumn("iOriTotal", K::Amount), serviceColumn("iTotal", K::Amount),
                            serviceColumn("cClue", K::Text), serviceColumn("dSignDate", K::Date)})
        c.push_back(s);
    return describedColumns(std::move(c), QStringLiteral("PurBillVouchs"), captionOf);
}

QStringList namesOf(const Columns& columns)
{
    QStringList names;
    for (const Column& c : columns) names << c.name;
    return names;
}

// Filters the shared document kinds down to the two invoice families once, keeping their order.
// The searches below take the first match, so that order decides if two entries ever share a name.
const QList<Kind>& kinds()
{
    static const QList<Kind> k = [] {
        QList<Kind> kinds;
        for (const DocKind& d : docKinds()) {
            if (d.family == DocFamily::PurchaseInvoice)
                kinds.push_back({d.code, d.name, d.billWord, Family::Purchase});
            else if (d.family == DocFamily::OutsourcingInvoice)
                kinds.push_back({d.code, d.name, d.billWord, Family::Outsourcing});
        }
        return kinds;
    }();
    return k;
}

// Ordering by the line key keeps the ledger rows in the order of the invoice's lines.
RecordSet linesOf(const Session& s, Family f, qint64 id)
{
    return s.db->query(QStringLiteral("SELECT * FROM %1 WHERE PBVID = ? ORDER BY ID").arg(tableName(lineTable(f).table)),
                       {id});
}

}  // namespace

// Built at the first call and kept for the life of the program, so references to it stay valid.
const Columns& headColumns()
{
    static const Columns c = makeHead();
    return c;
}

// lineTable hands out the address of this list, so it has to remain a static object and may not
// become a returned temporary.
const Columns& lineColumns()
{
    static const Columns c = makeLines();
    return c;
}

// The lists are made once: every card's rowsets are made with them.
QStringList headFields()
{
    // The key and the row version come first, then the stored columns. The three names at the end
    // are no columns of the invoice, so they are added here and not in makeHead, whose columns are
    // what gets checked and stored.
    static const QStringList fields = QStringList{QStringLiteral("PBVID"), QStringLiteral("Zorvts")} + namesOf(headColumns())
                                      + QStringList{QStringLiteral("cVenName"), QStringLiteral("cVenAbbName"),
                                                    QStringLiteral("cDepName")};
    return fields;
}

QStringList bodyFields()
{
    static const QStringList fields = QStringList{QStringLiteral("ID"), QStringLiteral("PBVID"), QStringLiteral("cInvName")}
                                      + namesOf(lineColumns()) + QStringList{QStringLiteral("editprop")};
    return fields;
}

// Names the key, version and verifier columns together with the table, which is what
// updateAtVersion and the audit functions need to mark an invoice of either family with the same
// code.
HeadTable headTable(Family f)
{
    return {f == Family::Purchase ? DocTable::PurHead : DocTable::OmHead, QStringLiteral("PBVID"),
            QStringLiteral("Zorvts"), QStringLiteral("cPBVVerifier")};
}

LineTable lineTable(Family f)
{
    return {f == Family::Purchase ? DocTable::PurLines : DocTable::OmLines, QStringLiteral("ID"), QStringLiteral("PBVID"),
            &lineColumns()};
}

// Accepts a type code or a kind's name, trimmed. The name 其他票据 is read as 其他收据, for the comparison
// by name only; the comparison by code uses the text as given. Nothing is returned when neither
// matches.
std::optional<Kind> kindOfType(const QString& typeOrName)
{
    const QString t = typeOrName.trimmed();
    const QString name = t == QStringLiteral("其他票据") ? QStringLiteral("其他收据") : t;
    for (const Kind& k : kinds())
        if (k.type == t || k.name == name) return k;
    return std::nullopt;
}

QStringList typesOfWord(const QString& word)
{
    QStringList types;
    for (const Kind& k : kinds())
        if (k.word == word) types << k.type;
    return types;
}

// For these two words iOriCost is stored without tax, so OwnBillOfPurchaseInvoice has to add the
// line's tax before it gives the price to the ledger.
bool costWithoutTax(const QString& word) { return word == QLatin1String("appurz") || word == QLatin1String("wwappurz"); }

// The order matters: blankHead takes the first entry as the tax rate of a new invoice. A word not
// named here gets the single choice 7.
QStringList taxRateChoices(const QString& word)
{
    if (word == QLatin1String("appurz") || word == QLatin1String("wwappurz"))
        return {QStringLiteral("17.00"), QStringLiteral("10.00"), QStringLiteral("0.00")};
    if (word == QLatin1String("appurp") || word == QLatin1String("wwappurp")) return {QStringLiteral("17")};
    return {QStringLiteral("7")};
}

// Only the two purchase words share the list above. Any other word, the outsourcing ones included,
// is offered the single choice 7.
QStringList cardTaxRateChoices(const QString& word)
{
    if (word == QLatin1String("appurz") || word == QLatin1String("appurp")) return taxRateChoices(word);
    return {QStringLiteral("7")};
}

// The first document kind with this service number decides the family; a number that no kind
// carries gives nothing, which the caller has to treat as unknown.
std::optional<Family> familyOfKind(int kind)
{
    for (const DocKind& d : docKinds()) {
        if (d.serviceKind != kind) continue;
        return d.family == DocFamily::OutsourcingInvoice ? Family::Outsourcing : Family::Purchase;
    }
    return std::nullopt;
}

// Starts a head in the local currency at rate 1 on the login date. Number, vendor and department
// stay empty, so a blank head does not pass checkInvoice until at least the vendor is filled in.
RowValues blankHead(const Session& s, const Kind& k, bool blue)
{
    RowValues h;
    h.set(QStringLiteral("dPBVDate"), dateText(s.loginDate));
    // The operator's id stands in when the session has no name; the audits choose the verifier in
    // the same way.
    h.set(QStringLiteral("cPBVMaker"), s.operatorName.isEmpty() ? s.operatorId : s.operatorName);
    h.set(QStringLiteral("cExch_Name"), s.localCurrency);
    h.set(QStringLiteral("cExchRate"), QStringLiteral("1"));
    h.set(QStringLiteral("cPBVBillType"), k.name);
    h.set(QStringLiteral("cSource"), kSourcePayable);
    h.set(QStringLiteral("cBusType"), kOrdinaryPurchase);
    // The flag is stored inverted: a red invoice has bNegative set, and OwnBillOfPurchaseInvoice
    // turns it back into blue.
    h.set(QStringLiteral("bNegative"), flagText(!blue));
    h.set(QStringLiteral("iPBVTaxRate"), taxRateChoices(k.word).value(0));
    return h;
}

void deriveLine(const Session& s, const RowValues& head, RowValues& line, bool costHasTax)
{
    const double qty = number(line, QStringLiteral("iPBVQuantity"));
    const double cost = number(line, QStringLiteral("iOriCost"));
    // A line without a rate of its own takes the head's and keeps it (the
    // audit prices a special kind's line by it).
    if (line.value(QStringLiteral("iTaxRate")).trimmed().isEmpty())
        line.set(QStringLiteral("iTaxRate"), head.value(QStringLiteral("iPBVTaxRate")).trimmed());
    const double taxRate = number(line, QStringLiteral("iTaxRate"));
    // A line without a cost keeps the money and tax typed on it. Reading the blank cost as 0 would
    // wipe them out, hence the test on the text and not on the number.
    if (!line.value(QStringLiteral("iOriCost")).trimmed().isEmpty()) {
        const Money gross = exact(qty * cost).rounded(s.amountDecimals);
        // A cost with tax gives the sum, one without tax the money.
        const Money money = costHasTax ? gross.dividedBy(1 + taxRate / 100, s.amountDecimals) : gross;
        // With tax included, the tax is what remains after the rounded money, so the two always
        // add up to the gross; calculating it separately could miss by one unit of the last
        // decimal.
        const Money tax = costHasTax ? gross - money : money.multipliedBy(taxRate / 100, s.amountDecimals);
        setAmount(line, QStringLiteral("iOriMoney"), money);
        setAmount(line, QStringLiteral("iOriTaxPrice"), tax);
    }
    // The sum is rebuilt even when no cost is given, so a typed sum never disagrees with its money
    // and tax.
    setAmount(line, QStringLiteral("iOriSum"),
              amount(line, QStringLiteral("iOriMoney")) + amount(line, QStringLiteral("iOriTaxPrice")));
    const QString currency = head.value(QStringLiteral("cExch_Name"));
    const bool local = isLocalCurrency(s, currency);
    const double rate = local ? 1.0 : number(head, QStringLiteral("cExchRate"));
    // For the local currency the lookup is skipped. For a foreign one it tells whether the rate
    // multiplies or divides, which both the amounts and the unit cost below follow.
    const bool multiply = local || multipliesRate(*s.db, currency.trimmed());
    // Local amounts equal the original ones for the local currency; otherwise they are converted
    // and rounded to the session's decimals, the caption naming the amount being converted.
    const auto toLocal = [&](const char* from, const char* to, const QString& caption) {
        const Money m = amount(line, QString::fromLatin1(from));
        setAmount(line, QString::fromLatin1(to), local ? m : convertedToLocal(m, multiply, rate, s.amountDecimals, caption));
    };
    toLocal("iOriMoney", "iMoney", QStringLiteral("本币金额"));
    toLocal("iOriTaxPrice", "iTaxPrice", QStringLiteral("本币税额"));
    // Added from the two converted parts and not converted from iOriSum, so rounding cannot make
    // the local sum differ from local money plus local tax.
    setAmount(line, QStringLiteral("iSum"), amount(line, QStringLiteral("iMoney")) + amount(line, QStringLiteral("iTaxPrice")));
    // A missing or negative rate is replaced by 1 so that the division for the unit cost cannot
    // divide by zero.
    const double r = rate > 0 ? rate : 1.0;
    // The unit cost keeps up to 15 significant digits and is not rounded to the amount decimals.
    // Example: cost 10 at rate 7 gives 70 when the currency multiplies; at rate 0.125 it gives 80
    // when it divides.
    line.set(QStringLiteral("iCost"), QString::number(local ? cost : multiply ? cost * r : cost / r, 'g', 15));
}

// Returns the first refusal, or an empty text when the invoice may be stored. It also completes d
// in place: partner and vendor, the local rate, and the amounts of each kept line. These changes
// are made on the way, so a refused d may already be partly changed.
QString checkInvoice(const Session& s, DocRows& d, bool blue, bool costHasTax)
{
    Db& db = *s.db;
    RowValues& h = d.head;
    // The partner of the ledger; the vendor follows it unless typed.
    if (h.value(QStringLiteral("cUnitCode")).trimmed().isEmpty())
        h.set(QStringLiteral("cUnitCode"), h.value(QStringLiteral("cVenCode")).trimmed());
    // Together with the step above, either code fills the other. This has to come before the test
    // for missing fields, as cVenCode is required and a head that names only cUnitCode would
    // otherwise be refused.
    if (h.value(QStringLiteral("cVenCode")).trimmed().isEmpty())
        h.set(QStringLiteral("cVenCode"), h.value(QStringLiteral("cUnitCode")).trimmed());
    if (const QString missing = missingRefusal(h, headColumns()); !missing.isEmpty()) return missing;
    const QString dateValue = h.value(QStringLiteral("dPBVDate")).trimmed();
    const QDate date = readDate(dateValue);
    if (!documentDateAllowed(s.calendar, date, xmlFlag(h.value(QStringLiteral("bFirst")))))
        return QStringLiteral("开票日期[") + dateValue + QStringLiteral("]不正确！");
    if (const QString bad = valueRefusal(h, headColumns()); !bad.isEmpty()) return bad;
    // Applies only when regDateRefer is 0, and never to an opening invoice. With period 3 as the
    // last closed one, a date in period 3 is refused and one in period 4 passes; a date outside
    // any period, given as 0 or less, is not refused here.
    if (s.regDateRefer == 0 && !xmlFlag(h.value(QStringLiteral("bFirst")))) {
        const int period = s.calendar.periodOf(date);
        if (period > 0 && period <= s.lastClosedPeriod) return kDateMonthClosed;
    }
    const QString vendor = h.value(QStringLiteral("cUnitCode")).trimmed();
    const QString typedVendor = h.value(QStringLiteral("cVenCode")).trimmed();
    const QString dept = h.value(QStringLiteral("cDepCode")).trimmed();
    // The head's archives and the lines' inventories in one read.
    const NamedArchives known = readNamedArchives(s, {vendor, typedVendor}, dept, QString(), d.lines);
    if (!known.partners.contains(vendor)) return notFound(QStringLiteral("供应商"), vendor);
    // The typed vendor is tested separately only when it differs from the ledger partner, which
    // has just been found.
    if (typedVendor != vendor && !known.partners.contains(typedVendor))
        return notFound(QStringLiteral("供应商"), typedVendor);
    if (!dept.isEmpty() && !known.department) return notFound(QStringLiteral("部门"), dept);
    // The write right is asked for the ledger partner, not for the typed vendor, and only once
    // both codes are known to exist.
    if (const QString r = writeRightRefusal(s, vendor, dept); !r.isEmpty()) return r;

    const QString currency = h.value(QStringLiteral("cExch_Name")).trimmed();
    // A typed rate is overwritten for the local currency; a foreign one must exist and have a rate
    // above zero, which deriveLine relies on when it converts the lines.
    if (isLocalCurrency(s, currency)) {
        h.set(QStringLiteral("cExchRate"), QStringLiteral("1"));
    } else {
        if (!foreignCurrencyExists(db, currency)) return notFound(QStringLiteral("币种"), currency);
        if (number(h, QStringLiteral("cExchRate")) <= 0) return kRateNeeded;
    }
    // A blank rate reads as 0 and passes; only a negative one is refused.
    if (number(h, QStringLiteral("iPBVTaxRate")) < 0)
        return QStringLiteral("税率[") + h.value(QStringLiteral("iPBVTaxRate")).trimmed() + QStringLiteral("]不正确！");
    // Counts the lines that are not deleted, and messages use this count. With three lines of
    // which the first is deleted, a fault in the third is reported as 第2行.
    int kept = 0;
    for (RowValues& l : d.lines) {
        if (isDeletedLine(l)) continue;
        ++kept;
        const QString at = QStringLiteral("第") + QString::number(kept) + QStringLiteral("行");
        const QString inv = l.value(QStringLiteral("cInvCode")).trimmed();
        // A kept line without an inventory refuses the whole invoice with the text for an invoice
        // without lines, and without a row number.
        if (inv.isEmpty()) return kNoLines;
        if (const QString bad = valueRefusal(l, lineColumns()); !bad.isEmpty()) return at + bad;
        if (!known.inventories.contains(inv)) return at + notFound(QStringLiteral("存货"), inv);
        // The line's figures are tested before deriveLine multiplies them.
        if (const QString bad = lineFiguresRefusal(l, lineColumns(), QStringLiteral("iPBVQuantity"), QStringLiteral("iOriCost"),
                                                   QStringLiteral("iTaxRate"));
            !bad.isEmpty())
            return at + bad;
        try {
            deriveLine(s, h, l, costHasTax);
        } catch (const Error&) {
            // A calculation that fails is reported as a sum out of range for this row, so the
            // caller gets a refusal text and no exception.
            return at + amountRangeText(QStringLiteral("本币价税合计"));
        }
        const Money sum = amount(l, QStringLiteral("iOriSum"));
        const Money natSum = amount(l, QStringLiteral("iSum"));
        if (!amountInRange(natSum)) return at + amountRangeText(QStringLiteral("本币价税合计"));
        const double qty = number(l, QStringLiteral("iPBVQuantity"));
        // The sign is tested after the amounts are derived, because a negative cost shows only in
        // the sums. Zero is accepted on both sides, so a line of zero amounts fits a blue and a
        // red invoice alike.
        if (blue && (sum < Money() || natSum < Money() || qty < 0)) return kBlueNegative;
        if (!blue && (sum > Money() || natSum > Money() || qty > 0)) return kRedPositive;
    }
    // Reached with no kept line when the list is empty or when every line in it is deleted.
    if (kept == 0) return kNoLines;
    return QString();
}

// Keeps the whole head row beside the fields picked from it, since the audit reads further columns
// from that row. The lines are left empty, which tells auditInvoice to read them itself.
std::optional<Located> locatedOf(const RecordSet& rs)
{
    if (rs.isEmpty()) return std::nullopt;
    Located l;
    l.row = rs;
    l.id = rs[QStringLiteral("PBVID")].toInt64();
    l.type = rs[QStringLiteral("cPBVBillType")].toString();
    l.number = rs[QStringLiteral("cPBVCode")].toString();
    l.version = rs[QStringLiteral("Zorvts")].toInt64();
    l.verifier = rs[QStringLiteral("cPBVVerifier")].toString();
    l.vendor = rs[QStringLiteral("cUnitCode")].toString();
    l.department = rs[QStringLiteral("cDepCode")].toString();
    l.opening = rs[QStringLiteral("bFirst")].toBool();
    return l;
}

// Selects every column because the row is later handed to OwnBillOfPurchaseInvoice and to the
// audit's refusals.
std::optional<Located> locateById(const Session& s, Family f, qint64 id)
{
    return locatedOf(s.db->query(
        QStringLiteral("SELECT * FROM %1 WHERE PBVID = ?").arg(tableName(headTable(f).table)), {id}));
}

// The type belongs to the search: the number alone is not taken to identify an invoice.
std::optional<Located> locateByNumber(const Session& s, Family f, const QString& type, const QString& number)
{
    return locatedOf(s.db->query(QStringLiteral("SELECT * FROM %1 WHERE cPBVBillType = ? AND cPBVCode = ?")
                                   .arg(tableName(headTable(f).table)),
                               {type, number}));
}

// Turns stored rows into the bill the ledger rows are written from. The single audits and the
// batch audit share it, so a change here reaches all of them. It reads only what it is given, and
// period and date must already have been decided by the caller.
clsBill OwnBillOfPurchaseInvoice(const Session& s, const RecordSet& head, const RecordSet& lines, int period,
                                 const QDate& regDate)
{
    const auto text = [&head](const char* name) { return head[QString::fromLatin1(name)].toString(); };
    const bool blue = !head[QStringLiteral("bNegative")].toBool();
    const QString type = text("cPBVBillType");
    // A type that matches no kind yields an empty word, so its cost is taken as including tax.
    const bool withoutTax = costWithoutTax(kindOfType(type) ? kindOfType(type)->word : QString());
    clsBill b;
    b.iPeriod = period;
    b.cVouchType = type;
    b.cVouchID = text("cPBVCode");
    b.dVouchDate = head[QStringLiteral("dPBVDate")].toDate();
    b.cAccountPDate = head[QStringLiteral("cAccountPDate")].toDate();
    b.dRegDate = regDate;
    b.cDigest = text("cPBVMemo");
    b.cDwCode = text("cUnitCode");
    b.cDeptCode = text("cDepCode");
    b.cPerson = text("cPersonCode");
    b.cExch_Name = text("cExch_Name");
    b.iExchRate = head[QStringLiteral("cExchRate")].toDouble();
    b.cFlag = s.sysId();
    b.bd_c = false;  // payables: invoices credit the vendor
    b.cPayCode = text("cPayCode");
    b.cOrderNo = text("cOrderCode");
    b.cProcStyle = type;
    // Built from side, type and number alone, so the reply of the audit and the later cancel can
    // form the same value without storing it.
    b.cCancelNo = OwnPosting{s.side, type, b.cVouchID}.cancelNo();
    b.cSign = signText(blue);
    b.cCode = head[QStringLiteral("cHeadCode")].value();
    for (int r = 0; r < lines.recordCount(); ++r) {
        const auto field = [&lines, r](const char* name) { return lines.at(r, QString::fromLatin1(name)); };
        auto inv = std::make_shared<clsBillInv>();
        inv->cInvCode = field("cInvCode").toString();
        inv->iInvID = field("ID").toInt64();
        const double cost = field("iOriCost").toDouble();
        // The ledger price includes tax. A special invoice's cost of 10 at a line rate of 17
        // becomes 11.7; deriveLine stored the rate on the line for this purpose. Other kinds pass
        // their cost on unchanged.
        const double price = withoutTax ? cost * (1 + field("iTaxRate").toDouble() / 100) : cost;
        inv->iPrice = exact(price);
        // The open amount (D5): all of it until the line is settled.
        inv->iAmount = field("iSum").toMoney() - field("iTotal").toMoney();
        // The same difference in the invoice's currency: a sum of 117.00 with 17.00 already
        // settled leaves 100.00 open.
        inv->iAmount_f = field("iOriSum").toMoney() - field("iOriTotal").toMoney();
        inv->iAmount_s = field("iPBVQuantity").toDouble();
        // The account of the head goes on each line, as the bill's rows are not given the line's
        // own purchase account.
        inv->cCode = b.cCode;
        inv->cItem_Class = field("cItem_Class").value();
        inv->cItemCode = field("cItemCode").value();
        inv->cItemName = field("cItemName").value();
        inv->cOrderNo = b.cOrderNo;
        // A voucher made elsewhere for the invoice links its rows too.
        inv->cPZID = field("cClue").value();
        b.InvList->Add(inv);
    }
    return b;
}

namespace {

// The audit's refusal of the invoice as located; none (and the posting
// date) when it may be audited.
std::optional<DocAnswer> refusalOf(const Session& s, const Located& loc, bool cashSettled, PostingDate& when)
{
    const RecordSet& h = loc.row;
    // An audited or net-locked invoice is refused without a text, so the caller cannot tell these
    // two from a stale version by the answer alone.
    if (!loc.verifier.trimmed().isEmpty()) return DocAnswer::refused();
    if (h[QStringLiteral("iNetLock")].toInt64() != 0) return DocAnswer::refused();
    // Either sign is enough: the caller's finding that the invoice was settled in cash, or the
    // flag stored on the head.
    if (cashSettled || h[QStringLiteral("bpayment")].toBool()) return DocAnswer::refused(kCashSettledNotYet);
    if (loc.opening) {
        // Opening invoices may be audited only while no period is closed. They are posted to
        // period 0 under their own invoice date, whereas a daily invoice gets period and date from
        // OwnPostingDate, which may refuse.
        if (s.lastClosedPeriod >= 1) return DocAnswer::refused(kOpeningClosed);
        when.period = 0;
        when.regDate = h[QStringLiteral("dPBVDate")].toDate();
    } else {
        when = OwnPostingDate(s, h[QStringLiteral("dPBVDate")].toDate());
        if (!when.refusal.isEmpty()) return DocAnswer::refused(when.refusal);
    }
    return std::nullopt;
}

// The own rows of the invoice whose head was just marked, and the reply.
DocAnswer posted(const Session& s, const Located& loc, const RecordSet& lines, const PostingDate& when, QString& reply)
{
    // The head must already be marked at its version when this runs; otherwise two audits of one
    // invoice could both write rows.
    WriteOwnRows(s, OwnBillOfPurchaseInvoice(s, loc.row, lines, when.period, when.regDate));
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("root"));
    root.setAttribute(QStringLiteral("cProcStyle"), loc.type);
    root.setAttribute(QStringLiteral("cCancelNo"), OwnPosting{s.side, loc.type, loc.number}.cancelNo());
    doc.appendChild(root);
    // An indent of -1 makes Qt write the reply without any line breaks or spaces between elements.
    reply = doc.toString(-1);
    return DocAnswer::done();
}

// The names the save's insert gives beside the head's columns.
constexpr int kSavedNames = 3;

}  // namespace

// Checks, marks, then posts. The mark succeeds only at the located version, so an invoice changed
// since then is refused without a text and gets no ledger rows. Mark and rows are separate writes,
// so the caller's transaction has to cover both; otherwise a failure in posting would leave an
// invoice marked as audited without rows.
DocAnswer auditInvoice(const Session& s, Family f, const Located& loc, bool cashSettled, QString& reply)
{
    PostingDate when;
    if (auto refusal = refusalOf(s, loc, cashSettled, when)) return *refusal;
    const QString auditor = s.operatorName.isEmpty() ? s.operatorId : s.operatorName;
    if (!updateAtVersion(s, headTable(f), {{QStringLiteral("cPBVVerifier"), auditor}}, loc.id, loc.version))
        return DocAnswer::refused();
    // Lines that came with the located invoice are used as they are; otherwise they are read now.
    return posted(s, loc, loc.lines.isEmpty() ? linesOf(s, f, loc.id) : loc.lines, when, reply);
}

// Audits from the rows the save gave back instead of reading them again. No answer means the
// invoice was not audited here: an opening invoice, a refusal, or a mark that did not succeed. The
// reason is dropped, so a caller who needs it has to go through auditInvoice.
std::optional<DocAnswer> auditSaved(const Session& s, Family f, const Located& saved, bool untouched, QString& reply)
{
    PostingDate when;
    if (saved.opening || refusalOf(s, saved, false, when)) return std::nullopt;
    const QString auditor = s.operatorName.isEmpty() ? s.operatorId : s.operatorName;
    if (!markSavedAudited(s, headTable(f), {{QStringLiteral("cPBVVerifier"), auditor}}, untouched, saved.row, kSavedNames,
                          lineTable(f), saved.lines, QStringLiteral("cClue")))
        return std::nullopt;
    return posted(s, saved, saved.lines, when, reply);
}

// Tests the whole set first and writes afterwards. An invoice that does not qualify is passed over
// without a message, and the keys returned are those audited. The tests repeat those of refusalOf,
// except that opening invoices are left out altogether, so a new refusal has to be added in both
// places.
QList<qint64> auditInvoiceSet(const Session& s, Family f, const QList<Located>& invoices, const QSet<qint64>& cashSettled)
{
    QList<PassedInvoice<Located>> passed;
    for (const Located& loc : invoices) {
        const RecordSet& h = loc.row;
        if (loc.opening || !loc.verifier.trimmed().isEmpty() || h[QStringLiteral("iNetLock")].toInt64() != 0) continue;
        if (cashSettled.contains(loc.id) || h[QStringLiteral("bpayment")].toBool()) continue;
        const PostingDate when = OwnPostingDate(s, h[QStringLiteral("dPBVDate")].toDate());
        if (!when.refusal.isEmpty()) continue;
        // Stores the address of the list's element and not a copy, so the invoices must stay
        // unchanged until the set has been audited.
        passed.append({&loc, when});
    }
    // The lines are read ordered by invoice and then by line key, so those of one invoice stand
    // together in their own order.
    return auditPassedInvoices(s, headTable(f), QStringLiteral("cPBVVerifier"), tableName(lineTable(f).table),
                               QStringLiteral("PBVID"), QStringLiteral("PBVID, ID"), passed, OwnBillOfPurchaseInvoice);
}

// Gathers what CancelOwnPosting needs to find the ledger rows, judge the cancel and clear the
// mark. Without a lock service it refuses at once, before anything is read or changed.
DocAnswer cancelAuditInvoice(const Session& s, Family f, const Located& loc)
{
    if (!s.locks) return DocAnswer::refused(kNoLocks);
    const HeadTable t = headTable(f);
    CancelAuditRequest r;
    r.posting = OwnPosting{s.side, loc.type, loc.number};
    r.checker = loc.verifier;
    // Takes one non-empty voucher mark from the lines, the greatest if there are several. When no
    // line has one, MAX runs over no rows and gives NULL.
    r.voucherMark = s.db->scalar(QStringLiteral("SELECT MAX(cClue) FROM %1 WHERE PBVID = ? AND COALESCE(cClue, '') <> ''")
                                     .arg(tableName(lineTable(f).table)),
                                 {loc.id})
                        .toString();
    r.partner = loc.vendor;
    r.documentName = QStringLiteral("发票") + loc.number;
    const qint64 id = loc.id;
    const qint64 version = loc.version;
    // Key and version are copied into the callbacks while the session is held by reference, so the
    // request may not outlive this call. The verifier is set to NULL only if the invoice is still
    // audited at the located version.
    r.clearMarks = [&s, t, id, version] {
        return updateAtVersion(s, t, {{QStringLiteral("cPBVVerifier"), SqlValue(kNull)}}, id, version, Audited::Yes);
    };
    // Tests the same version as clearMarks, so a change made since the invoice was located can be
    // noticed before the mark is touched.
    r.stillAsLocated = [&s, t, id, version] { return isAtVersion(s, t, id, version); };
    return CancelOwnPosting(s, r);
}

// An opening invoice that was found is cancelled like any other. When it was not found, only its
// opening rows are cancelled, searched by type and number since there is no key or version to go
// by.
DocAnswer cancelOpeningAudit(const Session& s, Family f, const QString& type, const QString& number,
                             const std::optional<Located>& loc)
{
    if (loc) return cancelAuditInvoice(s, f, *loc);
    return cancelOpeningRows(s, type, number, QStringLiteral("发票") + number);
}

}  // namespace arap::purbill
