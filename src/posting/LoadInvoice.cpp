/*
 * Reads an invoice with one joined query and turns its lines into posting lines whose sums become
 * the head's amounts. LoadInvoiceBill drives it: readStoredInvoice gives the stored values, the
 * refusals are tested, LoadedLines collects the lines with their amounts (whole totals, or the
 * picked amount through spread), finish sets the quantities, and only then is the side filled.
 * Amounts must be final before finish runs, because partial quantities are computed from them. The
 * SQL of each family delivers the same column order, so one set of code reads all three.
 */
#include "posting/LoadInvoice.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/session/Direction.h"
#include "platform/session/Session.h"

#include <cmath>
#include <optional>
#include <vector>

namespace arap {

namespace {

// The order is that of the rows in statement()'s table, which is indexed with int(f).
enum class Family { Sales, Purchase, Outsourcing };

std::optional<Family> invoiceFamilyOf(const QString& type)
{
    // An unknown type is mapped to Note, which lands in default like the other kinds that are no
    // invoice.
    switch (familyOf(type).value_or(DocFamily::Note)) {
    case DocFamily::SalesInvoice: return Family::Sales;
    case DocFamily::PurchaseInvoice: return Family::Purchase;
    case DocFamily::OutsourcingInvoice: return Family::Outsourcing;
    default: return std::nullopt;
    }
}

// The columns the loader reads, in the order of its statements: head
// columns first (read from the first row), then the line's.
enum Col {
    // The numeric value is both the position in the SELECT list and the index used to read a
    // record, so a new column has to go into both lists at the same place, before Define1.
    VType, VID, VDate, DueDate, Partner, Dept, Person, Red, Exch, ExchRate, HeadOrder, PayCode, Reviewer, Auditor,
    Digest, LineId, InvCode, Total, TotalF, Settled, SettledF, Quantity, Price, TaxRate, LineCode, XmClass, Xm,
    XmName, LineOrder, Define1  // then the 16 defines
};

// Each family's expression of every column up to the defines; a column the
// family does not have reads Null.
constexpr const char* kSalesColumns[Define1] = {
    "h.cVouchType", "h.cSBVCode", "h.dDate", "h.cAccountPDate", "h.cCusCode", "h.cDepCode", "h.cPersonCode",
    "h.bReturnFlag", "h.cexch_name", "h.iExchRate", "h.cSOCode", "h.cPayCode", "h.cChecker", "h.cVerifier",
    "l.cMemo", "l.AutoID", "l.cInvCode", "l.iNatSum", "l.iSum", "l.iMoneySum", "l.iExchSum", "l.iQuantity",
    "l.iTaxUnitPrice", "NULL", "l.cIncomeSub", "l.cItem_Class", "l.cItemCode", "l.cItemName", "l.cSOCode"};
// Same length and order as the sales list: the array size catches an entry too many, but one too
// few would compile and leave a null pointer at the end. The tax rate falls back from the line to
// the head and then to 0.
constexpr const char* kPurchaseColumns[Define1] = {
    "h.cPBVBillType", "h.cPBVCode", "h.dPBVDate", "h.cAccountPDate", "h.cUnitCode", "h.cDepCode", "h.cPersonCode",
    "h.bNegative", "h.cExch_Name", "h.cExchRate", "h.cOrderCode", "h.cPayCode", "NULL", "h.cPBVVerifier",
    "h.cPBVMemo", "l.ID", "l.cInvCode", "l.iSum", "l.iOriSum", "l.iTotal", "l.iOriTotal", "l.iPBVQuantity",
    "l.iOriCost", "COALESCE(l.iTaxRate, h.iPBVTaxRate, 0)", "l.cDebitHead", "l.cItem_Class", "l.cItemCode",
    "l.cItemName", "NULL"};

// The statement of a family, for the whole invoice or one named line; built
// once from the fixed lists above.
QString statementOf(Family f, bool oneLine)
{
    const bool sales = f == Family::Sales;
    QStringList columns;
    const char* const* list = sales ? kSalesColumns : kPurchaseColumns;
    for (int c = 0; c < Define1; ++c) columns << QString::fromLatin1(list[c]);
    for (int i = 1; i <= 16; ++i) columns << QStringLiteral("h.cDefine%1").arg(i);
    QString from;
    if (sales)
        from = QStringLiteral("FROM SaleBillVouch h INNER JOIN SaleBillVouchs l ON h.SBVID = l.SBVID "
                              "WHERE h.cVouchType = ? AND h.cSBVCode = ?");
    else
        from = QStringLiteral("FROM %1 h INNER JOIN %1s l ON h.PBVID = l.PBVID "
                              "WHERE h.cPBVBillType = ? AND h.cPBVCode = ?")
                   .arg(f == Family::Outsourcing ? QStringLiteral("OM_PurBillVouch") : QStringLiteral("PurBillVouch"));
    const QString key = sales ? QStringLiteral("l.AutoID") : QStringLiteral("l.ID");
    // These two placeholders follow type and number, the order in which readStoredInvoice binds
    // its values.
    if (oneLine) from += QStringLiteral(" AND l.cInvCode = ? AND %1 = ?").arg(key);
    // The line id order decides which lines a partial amount reaches first.
    return QStringLiteral("SELECT %1 %2 ORDER BY %3").arg(columns.join(QStringLiteral(", ")), from, key);
}

const QString& statement(Family f, bool oneLine)
{
    static const QString all[3][2] = {
        {statementOf(Family::Sales, false), statementOf(Family::Sales, true)},
        {statementOf(Family::Purchase, false), statementOf(Family::Purchase, true)},
        {statementOf(Family::Outsourcing, false), statementOf(Family::Outsourcing, true)},
    };
    return all[int(f)][oneLine ? 1 : 0];
}

// Rounds to the nearest unit of Money's scale instead of cutting off, so a binary fraction just
// below a unit does not lose it.
Money exact(double v) { return Money::fromUnits(qint64(std::llround(v * Money::kScale))); }
Money abs(Money m) { return m < Money() ? -m : m; }

StoredInvoiceLine storedLine(const RecordSet& rs, int row, Family f)
{
    const auto field = [&rs, row](Col c) { return rs.at(row, int(c)); };
    StoredInvoiceLine l;
    l.total = field(Total).toMoney();
    l.totalF = field(TotalF).toMoney();
    l.settled = field(Settled).toMoney();
    l.settledF = field(SettledF).toMoney();
    l.quantity = field(Quantity).toDouble();
    clsBillInv& inv = l.fields;
    inv.cInvCode = field(InvCode).toString();
    inv.iInvID = field(LineId).toInt64();
    // A purchase invoice of type "01" keeps its costs without tax.
    double price = field(Price).toDouble();
    // A cost of 100 at a tax rate of 13 gives 113; other types keep the stored price.
    if (f != Family::Sales && field(VType).toString() == QLatin1String("01"))
        price *= 1 + field(TaxRate).toDouble() / 100;
    inv.iPrice = exact(price);
    inv.cCode = field(LineCode).toString();
    inv.cItem_Class = field(XmClass).toString();
    inv.cItemCode = field(Xm).toString();
    inv.cItemName = field(XmName).toString();
    inv.cOrderNo = field(LineOrder).toString();
    return l;
}

// The lines a load posts, with their amounts; quantities come last.
class LoadedLines {
public:
    // With rate 0 the currency is not looked up, since local() then returns the stored amount.
    // Otherwise the currency must already be resolved, as it decides between multiplying and
    // dividing.
    LoadedLines(const Session& s, const LoadRequest& r, const QString& currency)
        : m_rate(r.rate), m_multiply(r.rate != 0 && multipliesRate(*s.db, currency))
    {
    }

    // The local amount of a foreign one at the given rate, else the stored.
    Money local(Money foreign, Money stored) const
    {
        if (m_rate == 0) return stored;
        // At a rate of 8, a foreign 100 becomes 800 when the currency multiplies and 12.5 when it
        // divides.
        return m_multiply ? foreign.multipliedBy(m_rate, 4) : foreign.dividedBy(m_rate, 4);
    }

    void add(const StoredInvoiceLine& l, Money amount, Money amountF)
    {
        // The fields are copied so amounts can be set without changing the stored line. Of that
        // line only the address is kept, so the vector it lives in must outlive this object and
        // must not grow meanwhile.
        auto inv = std::make_shared<clsBillInv>(l.fields);
        inv->iAmount = amount;
        inv->iAmount_f = amountF;
        m_taken.push_back({inv, &l});
    }

    bool isEmpty() const { return m_taken.empty(); }
    clsBillInv& first() { return *m_taken.front().inv; }

    // A partial line's quantity follows its share of the line's total.
    std::shared_ptr<clsBillInvList> finish(bool partial, bool noQuantity) const
    {
        auto list = std::make_shared<clsBillInvList>();
        for (const Taken& t : m_taken) {
            const StoredInvoiceLine& l = *t.line;
            if (noQuantity)
                t.inv->iAmount_s = 0;
            else if (!partial)
                t.inv->iAmount_s = l.quantity;
            else
                t.inv->iAmount_s = l.totalF.isZero() ? 0
                                                     : l.quantity * double(t.inv->iAmount_f.units())
                                                           / double(l.totalF.units());
            list->Add(t.inv);
        }
        return list;
    }

private:
    struct Taken {
        std::shared_ptr<clsBillInv> inv;
        const StoredInvoiceLine* line;
    };
    double m_rate;
    bool m_multiply;
    std::vector<Taken> m_taken;
};

// Spreads the picked amount over the lines' open amounts: lines against
// the invoice's sign first and whole, then the others in line order until
// the amount is placed; what no line takes goes onto the first line.
void spread(LoadedLines& out, const std::vector<StoredInvoiceLine>& lines, bool red, Money rest, Money restF)
{
    // Picking 100 on lines open for -20, 50 and 90 of an invoice that is not red: the -20 is taken
    // first and raises the rest to 120, the 50 is taken whole, and 70 of the 90 finish it, so the
    // lines again sum to 100.
    const auto against = [red](const StoredInvoiceLine& l) { return red ? l.totalF > Money() : l.totalF < Money(); };
    for (const StoredInvoiceLine& l : lines) {
        if (!against(l)) continue;
        const Money f = l.openF();
        const Money a = out.local(f, l.open());
        out.add(l, a, f);
        rest -= a;
        restF -= f;
    }
    for (const StoredInvoiceLine& l : lines) {
        if (against(l)) continue;
        const Money f = l.openF();
        // The comparison turns with the sign: a red rest of -70 fits into an open -90 because -90
        // <= -70.
        if (red ? f <= restF : f >= restF) {
            // Without a rate the last line takes the local rest as it is, so the local amounts sum
            // to the picked one however the earlier lines' local and foreign amounts relate. With
            // a rate it is converted from the foreign rest.
            out.add(l, out.local(restF, rest), restF);
            rest = restF = Money();
            break;
        }
        const Money a = out.local(f, l.open());
        out.add(l, a, f);
        rest -= a;
        restF -= f;
    }
    // After a complete placement the rest is 0, and a foreign rest of up to 0.01 is not added to
    // any line.
    if (abs(restF) > Money::fromCents(1) && !out.isEmpty()) {
        clsBillInv& first = out.first();
        first.iAmount_f += restF;
        first.iAmount += rest;
    }
}

}  // namespace

QString invoiceLoadStatement(const QString& type, bool oneLine)
{
    const std::optional<Family> family = invoiceFamilyOf(type);
    return family ? statement(*family, oneLine) : QString();
}

std::optional<StoredInvoice> readStoredInvoice(const Session& s, const QString& type, const QString& number,
                                               const QString& invCode, qint64 lineId)
{
    const std::optional<Family> family = invoiceFamilyOf(type);
    if (!family) return std::nullopt;
    // The line id counts only together with a code; without one the whole invoice is read.
    const bool oneLine = !invCode.isEmpty();
    SqlParams params{type, number};
    if (oneLine) {
        params.push_back(invCode);
        params.push_back(lineId);
    }
    const RecordSet rs = s.db->query(statement(*family, oneLine), params);
    // The inner join gives no row for an invoice without lines either, so that too counts as not
    // found.
    if (rs.isEmpty()) return std::nullopt;
    const auto head = [&rs](Col c) { return rs.at(0, int(c)); };

    StoredInvoice inv;
    inv.sales = *family == Family::Sales;
    inv.type = head(VType).toString();
    inv.number = head(VID).toString();
    inv.date = head(VDate).toDate();
    inv.due = head(DueDate).toDate();
    inv.partner = head(Partner).toString();
    inv.dept = head(Dept).toString();
    inv.person = head(Person).toString();
    inv.red = head(Red).toBool();
    inv.currency = head(Exch).toString();
    inv.rate = head(ExchRate).toDouble();
    inv.headOrder = head(HeadOrder).toString();
    inv.payCode = head(PayCode).toString();
    inv.reviewer = head(Reviewer).toString();
    inv.auditor = head(Auditor).toString();
    inv.digest = head(Digest).toString();
    for (int i = 0; i < 16; ++i) inv.defines[i] = head(Col(Define1 + i)).value();
    inv.lines.reserve(size_t(rs.recordCount()));
    for (int row = 0; row < rs.recordCount(); ++row) inv.lines.push_back(storedLine(rs, row, *family));
    return inv;
}

bool LoadInvoiceBill(const Session& s, const LoadRequest& r, const clsDJ& pick, clsBill& side, QString& message)
{
    const std::optional<StoredInvoice> found = readStoredInvoice(s, pick.cVouchType, pick.cVouchID, pick.cInvCode,
                                                                 pick.iInvID);
    if (!found) return false;
    const StoredInvoice& inv = *found;
    const bool sales = inv.sales;

    // Every check before the side is touched.
    if (sales && inv.reviewer.trimmed().isEmpty()) {
        message = kInvoiceNotReviewed;
        return false;
    }
    const QString type = inv.type;
    const bool own = r.procStyle == type;
    // Computed for every load, since regDate is needed either way; its refusal and period count
    // only for the own posting.
    const PostingDate date = OwnPostingDate(s, inv.date);
    if (own && !date.refusal.isEmpty()) {
        message = date.refusal;
        return false;
    }
    if (!own && inv.auditor.trimmed().isEmpty()) {
        message = kPickNotAudited;
        return false;
    }

    QString currency = inv.currency;
    // Has to come before LoadedLines, which looks up the rate's direction by this currency.
    if (!sales && currency.isEmpty()) currency = s.localCurrency;
    const bool red = inv.red;
    // The foreign amount alone decides: a pick with a local amount but a foreign 0 loads the full
    // totals.
    const bool partial = !pick.iAmount_f.isZero();
    // A bad-debt occurrence leaves out the sales lines settled in full.
    const bool skipSettled = sales && partial && r.procStyle == QLatin1String("9G");

    std::vector<StoredInvoiceLine> lines;
    lines.reserve(inv.lines.size());
    for (const StoredInvoiceLine& l : inv.lines) {
        if (skipSettled && l.totalF == l.settledF) continue;
        lines.push_back(l);
    }

    LoadedLines loaded(s, r, currency);
    if (!partial) {
        // These are the stored totals, not the open amounts, so earlier settlements are not
        // deducted.
        for (const StoredInvoiceLine& l : lines) loaded.add(l, loaded.local(l.totalF, l.total), l.totalF);
    } else {
        // A red or return invoice spreads a negative amount whatever was picked.
        const Money rest = red ? -abs(pick.iAmount) : pick.iAmount;
        const Money restF = red ? -abs(pick.iAmount_f) : pick.iAmount_f;
        spread(loaded, lines, red, rest, restF);
    }
    const std::shared_ptr<clsBillInvList> list = loaded.finish(partial, r.procStyle == QLatin1String("9M"));

    // The head's amounts are what its lines post.
    Money amount, amountF;
    for (long k = 1; k <= list->count(); ++k) {
        amount += list->item(k)->iAmount;
        amountF += list->item(k)->iAmount_f;
    }

    side.iPeriod = own ? date.period : 0;
    side.cVouchType = type;
    side.cVouchID = inv.number;
    side.dVouchDate = inv.date;
    side.cAccountPDate = inv.due;
    side.dRegDate = date.regDate;
    side.cDigest = inv.digest;
    side.cDwCode = inv.partner;
    side.cDeptCode = inv.dept;
    side.cPerson = inv.person;
    // bd_c follows the session's side while cFlag follows the invoice: a purchase invoice loaded
    // from the receivables side gets bd_c true and cFlag "AP".
    side.bd_c = s.side == Side::AR;
    side.cSign = signText(!red);
    side.iAmount = amount;
    side.iAmount_f = amountF;
    side.cExch_Name = currency;
    side.iExchRate = r.rate != 0 ? r.rate : inv.rate;
    side.cFlag = sales ? QStringLiteral("AR") : QStringLiteral("AP");
    side.bCashSale = false;
    side.cOrderNo = inv.headOrder;
    side.cPayCode = inv.payCode;
    // This is the invoice's type even when another processing asked for the load.
    side.cProcStyle = type;
    side.cCancelNo = r.cancelNo;
    for (int i = 0; i < 16; ++i) side.cDefine[i] = inv.defines[i];
    side.InvList = list;
    return true;
}

}  // namespace arap
