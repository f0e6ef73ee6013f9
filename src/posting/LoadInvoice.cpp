#include "posting/LoadInvoice.h"

#include "platform/db/Db.h"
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

enum class Family { Sales, Purchase, Outsourcing };

std::optional<Family> familyOf(const QString& type)
{
    const auto within = [&type](const char* low, const char* high) {
        return type.size() == 2 && type >= QLatin1String(low) && type <= QLatin1String(high);
    };
    if (within("26", "29")) return Family::Sales;
    if (within("01", "06")) return Family::Purchase;
    if (within("11", "13")) return Family::Outsourcing;
    return std::nullopt;
}

// One statement per family, every column under the name the loader reads,
// so the head's and the line's same-named columns never clash.
const QString kDefines = QStringLiteral(
    "h.cDefine1, h.cDefine2, h.cDefine3, h.cDefine4, h.cDefine5, h.cDefine6, h.cDefine7, h.cDefine8, h.cDefine9, "
    "h.cDefine10, h.cDefine11, h.cDefine12, h.cDefine13, h.cDefine14, h.cDefine15, h.cDefine16");

QString salesSelect()
{
    return QStringLiteral(
               "SELECT h.cVouchType AS vType, h.cSBVCode AS vID, h.dDate AS vDate, h.cAccountPDate AS dueDate, "
               "h.cCusCode AS partner, h.cDepCode AS dept, h.cPersonCode AS person, h.bReturnFlag AS red, "
               "h.cexch_name AS exch, h.iExchRate AS exchRate, h.cSOCode AS headOrder, h.cPayCode AS payCode, "
               "h.cChecker AS reviewer, h.cVerifier AS auditor, l.cMemo AS digest, %1, "
               "l.AutoID AS lineId, l.cInvCode AS invCode, l.iNatSum AS total, l.iSum AS totalF, "
               "l.iMoneySum AS settled, l.iExchSum AS settledF, l.iQuantity AS quantity, "
               "l.iTaxUnitPrice AS price, 0 AS taxRate, l.cIncomeSub AS lineCode, l.cItem_Class AS xmClass, "
               "l.cItemCode AS xm, l.cItemName AS xmName, l.cSOCode AS lineOrder "
               "FROM SaleBillVouch h INNER JOIN SaleBillVouchs l ON h.SBVID = l.SBVID "
               "WHERE h.cVouchType = ? AND h.cSBVCode = ?")
        .arg(kDefines);
}

// Purchase and outsourcing invoices share their columns.
QString purchaseSelect(Family f)
{
    const bool om = f == Family::Outsourcing;
    return QStringLiteral(
               "SELECT h.cPBVBillType AS vType, h.cPBVCode AS vID, h.dPBVDate AS vDate, h.cAccountPDate AS dueDate, "
               "h.cUnitCode AS partner, h.cDepCode AS dept, h.cPersonCode AS person, h.bNegative AS red, "
               "h.cExch_Name AS exch, h.cExchRate AS exchRate, h.cOrderCode AS headOrder, h.cPayCode AS payCode, "
               "h.cPBVVerifier AS auditor, h.cPBVMemo AS digest, %1, "
               "l.ID AS lineId, l.cInvCode AS invCode, l.iSum AS total, l.iOriSum AS totalF, "
               "l.iTotal AS settled, l.iOriTotal AS settledF, l.iPBVQuantity AS quantity, l.iOriCost AS price, "
               "COALESCE(l.iTaxRate, h.iPBVTaxRate, 0) AS taxRate, l.cDebitHead AS lineCode, "
               "l.cItem_Class AS xmClass, l.cItemCode AS xm, l.cItemName AS xmName "
               "FROM %2 h INNER JOIN %3 l ON h.PBVID = l.PBVID WHERE h.cPBVBillType = ? AND h.cPBVCode = ?")
        .arg(kDefines, om ? QStringLiteral("OM_PurBillVouch") : QStringLiteral("PurBillVouch"),
             om ? QStringLiteral("OM_PurBillVouchs") : QStringLiteral("PurBillVouchs"));
}

Money exact(double v) { return Money::fromUnits(qint64(std::llround(v * Money::kScale))); }
Money abs(Money m) { return m < Money() ? -m : m; }

// One invoice line as stored; empty settled amounts count 0.
struct StoredLine {
    clsBillInv fields;  // what the side line takes from the line
    Money total, totalF, settled, settledF;
    double quantity = 0;
    Money open() const { return total - settled; }
    Money openF() const { return totalF - settledF; }
};

StoredLine storedLine(const RecordSet& rs, int row, Family f)
{
    const auto field = [&rs, row](const char* name) { return rs.at(row, QString::fromLatin1(name)); };
    StoredLine l;
    l.total = field("total").toMoney();
    l.totalF = field("totalF").toMoney();
    l.settled = field("settled").toMoney();
    l.settledF = field("settledF").toMoney();
    l.quantity = field("quantity").toDouble();
    clsBillInv& inv = l.fields;
    inv.cInvCode = field("invCode").toString();
    inv.iInvID = field("lineId").toInt64();
    // A purchase invoice of type "01" keeps its costs without tax.
    double price = field("price").toDouble();
    if (f != Family::Sales && field("vType").toString() == QLatin1String("01"))
        price *= 1 + field("taxRate").toDouble() / 100;
    inv.iPrice = exact(price);
    inv.cCode = field("lineCode").toString();
    inv.cItem_Class = field("xmClass").toString();
    inv.cItemCode = field("xm").toString();
    inv.cItemName = field("xmName").toString();
    if (f == Family::Sales) inv.cOrderNo = field("lineOrder").toString();
    return l;
}

// The lines a load posts, with their amounts; quantities come last.
class LoadedLines {
public:
    LoadedLines(const Session& s, const LoadRequest& r, const QString& currency)
        : m_rate(r.rate), m_multiply(r.rate != 0 && multipliesRate(*s.db, currency))
    {
    }

    // The local amount of a foreign one at the given rate, else the stored.
    Money local(Money foreign, Money stored) const
    {
        if (m_rate == 0) return stored;
        return m_multiply ? foreign.multipliedBy(m_rate, 4) : foreign.dividedBy(m_rate, 4);
    }

    void add(const StoredLine& l, Money amount, Money amountF)
    {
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
            const StoredLine& l = *t.line;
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
        const StoredLine* line;
    };
    double m_rate;
    bool m_multiply;
    std::vector<Taken> m_taken;
};

// Spreads the picked amount over the lines' open amounts: lines against
// the invoice's sign first and whole, then the others in line order until
// the amount is placed; what no line takes goes onto the first line.
void spread(LoadedLines& out, const std::vector<StoredLine>& lines, bool red, Money rest, Money restF)
{
    const auto against = [red](const StoredLine& l) { return red ? l.totalF > Money() : l.totalF < Money(); };
    for (const StoredLine& l : lines) {
        if (!against(l)) continue;
        const Money f = l.openF();
        const Money a = out.local(f, l.open());
        out.add(l, a, f);
        rest -= a;
        restF -= f;
    }
    for (const StoredLine& l : lines) {
        if (against(l)) continue;
        const Money f = l.openF();
        if (red ? f <= restF : f >= restF) {
            out.add(l, out.local(restF, rest), restF);
            rest = restF = Money();
            break;
        }
        const Money a = out.local(f, l.open());
        out.add(l, a, f);
        rest -= a;
        restF -= f;
    }
    if (abs(restF) > Money::fromCents(1) && !out.isEmpty()) {
        clsBillInv& first = out.first();
        first.iAmount_f += restF;
        first.iAmount += rest;
    }
}

}  // namespace

bool LoadInvoiceBill(const Session& s, const LoadRequest& r, const clsDJ& pick, clsBill& side, QString& message)
{
    const std::optional<Family> family = familyOf(pick.cVouchType);
    if (!family) return false;
    const bool sales = *family == Family::Sales;

    QString sql = sales ? salesSelect() : purchaseSelect(*family);
    SqlParams params{pick.cVouchType, pick.cVouchID};
    if (!pick.cInvCode.isEmpty()) {
        sql += sales ? QStringLiteral(" AND l.cInvCode = ? AND l.AutoID = ?")
                     : QStringLiteral(" AND l.cInvCode = ? AND l.ID = ?");
        params.push_back(pick.cInvCode);
        params.push_back(pick.iInvID);
    }
    sql += sales ? QStringLiteral(" ORDER BY l.AutoID") : QStringLiteral(" ORDER BY l.ID");
    const RecordSet rs = s.db->query(sql, params);
    if (rs.isEmpty()) return false;
    const auto head = [&rs](const char* name) { return rs.at(0, QString::fromLatin1(name)); };

    // Every check before the side is touched.
    if (sales && head("reviewer").toString().trimmed().isEmpty()) {
        message = kInvoiceNotReviewed;
        return false;
    }
    const QString type = head("vType").toString();
    const bool own = r.procStyle == type;
    const PostingDate date = OwnPostingDate(s, head("vDate").toDate());
    if (own && !date.refusal.isEmpty()) {
        message = date.refusal;
        return false;
    }
    if (!own && head("auditor").toString().trimmed().isEmpty()) {
        message = kPickNotAudited;
        return false;
    }

    QString currency = head("exch").toString();
    if (!sales && currency.isEmpty()) currency = s.localCurrency;
    const bool red = head("red").toBool();
    const bool partial = !pick.iAmount_f.isZero();
    // A bad-debt occurrence leaves out the sales lines settled in full.
    const bool skipSettled = sales && partial && r.procStyle == QLatin1String("9G");

    std::vector<StoredLine> lines;
    lines.reserve(size_t(rs.recordCount()));
    for (int row = 0; row < rs.recordCount(); ++row) {
        StoredLine l = storedLine(rs, row, *family);
        if (skipSettled && l.totalF == l.settledF) continue;
        lines.push_back(std::move(l));
    }

    LoadedLines loaded(s, r, currency);
    if (!partial) {
        for (const StoredLine& l : lines) loaded.add(l, loaded.local(l.totalF, l.total), l.totalF);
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
    side.cVouchID = head("vID").toString();
    side.dVouchDate = head("vDate").toDate();
    side.cAccountPDate = head("dueDate").toDate();
    side.dRegDate = date.regDate;
    side.cDigest = head("digest").toString();
    side.cDwCode = head("partner").toString();
    side.cDeptCode = head("dept").toString();
    side.cPerson = head("person").toString();
    side.bd_c = s.side == Side::AR;
    side.cSign = signText(!red);
    side.iAmount = amount;
    side.iAmount_f = amountF;
    side.cExch_Name = currency;
    side.iExchRate = r.rate != 0 ? r.rate : head("exchRate").toDouble();
    side.cFlag = sales ? QStringLiteral("AR") : QStringLiteral("AP");
    side.bCashSale = false;
    side.cOrderNo = head("headOrder").toString();
    side.cPayCode = head("payCode").toString();
    side.cProcStyle = type;
    side.cCancelNo = r.cancelNo;
    for (int i = 0; i < 16; ++i) side.cDefine[i] = rs.at(0, QStringLiteral("cDefine%1").arg(i + 1)).value();
    side.InvList = list;
    return true;
}

}  // namespace arap
