#include "posting/OpenAmounts.h"

#include "platform/db/Db.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "shell/Lookups.h"

#include <vector>

namespace arap {

namespace {

// A value lies between 0 and the amount, on the amount's side of 0.
bool within(Money value, Money amount)
{
    return amount >= Money() ? value >= Money() && value <= amount : value <= Money() && value >= amount;
}

Money abs(Money m) { return m < Money() ? -m : m; }

bool inCodeRange(const QString& t, const char* low, const char* high)
{
    return t >= QLatin1String(low) && t <= QLatin1String(high);
}

// ---- other documents -------------------------------------------------

bool updateOtherDoc(const Session& s, const BillHxInfo& info, Money a, Money f, int signMode, double rate,
                    QString& errText)
{
    RecordSet rs = s.db->query(QStringLiteral("SELECT Auto_ID, cFlag, bd_c, iAmount, iAmount_f, iAmount_s, iRAmount, "
                                              "iRAmount_f, iRAmount_s FROM Ap_Vouch WHERE cLink = ?"),
                               {info.cVouchType + info.cVouchID});
    if (rs.isEmpty()) {
        errText = kBillHxNotFound;
        return false;
    }
    const bool whole = a.isZero();
    const bool debit = rs[QStringLiteral("bd_c")].toBool();
    const bool onAr = rs[QStringLiteral("cFlag")].toString() == QLatin1String("AR");
    if (signMode == 1 && debit != onAr) {
        a = -a;
        f = -f;
    }
    const Money amount = rs[QStringLiteral("iAmount")].toMoney();
    const Money amountF = rs[QStringLiteral("iAmount_f")].toMoney();
    const Money open = rs[QStringLiteral("iRAmount")].toMoney();
    const Money openF = rs[QStringLiteral("iRAmount_f")].toMoney();
    const QVariant openS = rs[QStringLiteral("iRAmount_s")].value();

    Money newOpen, newOpenF;
    QVariant newOpenS = 0.0;
    if (!whole) {
        newOpen = (open - a).rounded(2);
        newOpenF = (openF - f).rounded(2);
        newOpenS = openS;
        if (!amountF.isZero()) {
            const double q = rs[QStringLiteral("iAmount_s")].toDouble() * double(newOpenF.units()) / double(amountF.units());
            newOpenS = FormatNum(q, s.quantityDecimals, true).toDouble();
        }
    }
    if (!within(newOpenF, amountF) || (rate == 0 && !within(newOpen, amount))) {
        errText = kBillHxShort;
        return false;
    }
    const bool sameS = openS.toDouble() == newOpenS.toDouble();  // Null counts 0
    if (newOpen == open && newOpenF == openF && sameS) return true;
    docWrite(s,
             QStringLiteral("UPDATE Ap_Vouch SET iRAmount = ?, iRAmount_f = ?, iRAmount_s = ?, Zorvts = Zorvts + 1 "
                            "WHERE Auto_ID = ?"),
             {newOpen, newOpenF, newOpenS, rs[QStringLiteral("Auto_ID")].value()});
    return true;
}

// ---- receipt and payment lines ---------------------------------------

bool updateReceiptLine(const Session& s, const BillHxInfo& info, Money a, Money f, int signMode, double rate,
                       QString& errText)
{
    if (!info.bHx) {
        if (info.cInvCode != QLatin1String("UnHx")) return true;
        if (signMode != 0) {
            a = abs(a);
            f = abs(f);
        }
    } else {
        a = -a;
        f = -f;
    }
    RecordSet rs = s.db->query(
        QStringLiteral("SELECT iID, iType, iAmt, iAmt_f, iRAmt, iRAmt_f FROM Ap_CloseBills WHERE ID = ?"), {info.iInvID});
    if (rs.isEmpty()) {
        errText = kBillHxNotFound;
        return false;
    }
    const Money newOpen = (rs[QStringLiteral("iRAmt")].toMoney() + a).rounded(2);
    const Money newOpenF = (rs[QStringLiteral("iRAmt_f")].toMoney() + f).rounded(2);
    if (!within(newOpenF, rs[QStringLiteral("iAmt_f")].toMoney()) ||
        (rate == 0 && !within(newOpen, rs[QStringLiteral("iAmt")].toMoney()))) {
        errText = kBillHxShort;
        return false;
    }
    if (newOpen == rs[QStringLiteral("iRAmt")].toMoney() && newOpenF == rs[QStringLiteral("iRAmt_f")].toMoney())
        return true;
    docWrite(s, QStringLiteral("UPDATE Ap_CloseBills SET iRAmt = ?, iRAmt_f = ? WHERE ID = ?"),
             {newOpen, newOpenF, info.iInvID});
    // The head's open amount is the sum over its receivable/payable and
    // advance lines; other-expense lines stay out of it.
    const int kind = rs[QStringLiteral("iType")].toInt();
    const bool counted = kind == 0 || kind == 1;
    docWrite(s,
             QStringLiteral("UPDATE Ap_CloseBill SET iRAmount = iRAmount + ?, iRAmount_f = iRAmount_f + ?, "
                            "Zorvts = Zorvts + 1 WHERE iID = ?"),
             {counted ? newOpen - rs[QStringLiteral("iRAmt")].toMoney() : Money(),
              counted ? newOpenF - rs[QStringLiteral("iRAmt_f")].toMoney() : Money(), rs[QStringLiteral("iID")].value()});
    return true;
}

// ---- invoices ---------------------------------------------------------

struct InvoiceTables {
    const char* head;
    const char* lines;
    const char* headKey;
    const char* lineKey;
    const char* number;
    const char* type;
    const char* total;      // line total, local
    const char* totalF;     // line total, foreign
    const char* settled;    // settled, local
    const char* settledF;   // settled, foreign
    const char* red;
    const char* currency;
    bool inDate;  // the line carries the settlement date
};

constexpr InvoiceTables kSales{"SaleBillVouch", "SaleBillVouchs", "SBVID", "AutoID", "cSBVCode", "cVouchType",
                               "iNatSum", "iSum", "iMoneySum", "iExchSum", "bReturnFlag", "cexch_name", false};
constexpr InvoiceTables kPurchase{"PurBillVouch", "PurBillVouchs", "PBVID", "ID", "cPBVCode", "cPBVBillType",
                                  "iSum", "iOriSum", "iTotal", "iOriTotal", "bNegative", "cExch_Name", true};
constexpr InvoiceTables kOutsourcing{"OM_PurBillVouch", "OM_PurBillVouchs", "PBVID", "ID", "cPBVCode", "cPBVBillType",
                                     "iSum", "iOriSum", "iTotal", "iOriTotal", "bNegative", "cExch_Name", true};

struct InvoiceLine {
    qint64 id = 0;
    Money total, totalF;
    Money settled, settledF;  // as stored
    Money newSettled, newSettledF;
    QVariant inDate;
};

bool updateInvoice(const Session& s, const InvoiceTables& t, const BillHxInfo& info, Money a, Money f, int signMode,
                   double rate, QString& errText)
{
    const QString l = QString::fromLatin1(t.lines);
    const QString h = QString::fromLatin1(t.head);
    QString sql = QStringLiteral("SELECT h.%1 AS headKey, h.%2 AS red, h.%3 AS currency, l.%4 AS lineKey, "
                                 "l.%5 AS total, l.%6 AS totalF, l.%7 AS settled, l.%8 AS settledF%9 "
                                 "FROM %10 h INNER JOIN %11 l ON h.%1 = l.%1 WHERE h.%12 = ? AND h.%13 = ?")
                      .arg(QLatin1String(t.headKey), QLatin1String(t.red), QLatin1String(t.currency),
                           QLatin1String(t.lineKey), QLatin1String(t.total), QLatin1String(t.totalF),
                           QLatin1String(t.settled), QLatin1String(t.settledF),
                           t.inDate ? QStringLiteral(", l.dInDate AS inDate") : QString(), h, l,
                           QLatin1String(t.type), QLatin1String(t.number));
    SqlParams params{info.cVouchType, info.cVouchID};
    const bool oneLine = !info.cInvCode.isEmpty();
    if (oneLine) {
        sql += QStringLiteral(" AND l.%1 = ?").arg(QLatin1String(t.lineKey));
        params.push_back(info.iInvID);
    }
    sql += QStringLiteral(" ORDER BY l.%1").arg(QLatin1String(t.lineKey));
    RecordSet rs = s.db->query(sql, params);
    if (rs.isEmpty()) {
        errText = kBillHxNotFound;
        return false;
    }
    const qint64 headKey = rs[QStringLiteral("headKey")].toInt64();
    const bool red = rs[QStringLiteral("red")].toBool();
    const QString currency = rs[QStringLiteral("currency")].toString();
    std::vector<InvoiceLine> lines;
    for (; !rs.eof(); rs.moveNext()) {
        InvoiceLine line;
        line.id = rs[QStringLiteral("lineKey")].toInt64();
        line.total = rs[QStringLiteral("total")].toMoney();
        line.totalF = rs[QStringLiteral("totalF")].toMoney();
        line.settled = line.newSettled = rs[QStringLiteral("settled")].toMoney();
        line.settledF = line.newSettledF = rs[QStringLiteral("settledF")].toMoney();
        if (t.inDate) line.inDate = rs[QStringLiteral("inDate")].value();
        lines.push_back(line);
    }

    const bool whole = a.isZero();
    if (signMode != 1 && red) {
        a = -a;
        f = -f;
    }
    const bool multiply = rate != 0 && multipliesRate(*s.db, currency);
    const auto localOf = [&](Money foreign) {
        return multiply ? foreign.multipliedBy(rate, 2) : foreign.dividedBy(rate, 2);
    };

    if (oneLine) {
        InvoiceLine& line = lines.front();
        if (whole) {
            line.newSettled = line.total.rounded(2);
            line.newSettledF = line.totalF.rounded(2);
        } else {
            line.newSettled = (line.settled + a).rounded(2);
            line.newSettledF = (line.settledF + f).rounded(2);
        }
    } else {
        // The invoice's direction: lines of the other sign are settled (or,
        // on a restore, re-opened) in full first, then the rest is spread
        // over the lines of the direction in line order.
        const Money zero;
        const bool dirUp = !red;
        const Money lead = !f.isZero() ? f : a;
        const bool restoring = !whole && (dirUp ? lead < zero : lead > zero);
        const auto against = [&](const InvoiceLine& x) { return dirUp ? x.totalF < zero : x.totalF > zero; };

        for (InvoiceLine& line : lines) {
            if (!against(line)) continue;
            const Money targetF = restoring ? zero : line.totalF.rounded(2);
            if (line.settledF == targetF) continue;
            line.newSettledF = targetF;
            line.newSettled = restoring ? zero : rate != 0 ? localOf(line.totalF) : line.total.rounded(2);
            f = (f - (line.newSettledF - line.settledF)).rounded(2);
            a = (a - (line.newSettled - line.settled)).rounded(2);
        }
        for (InvoiceLine& line : lines) {
            if (against(line)) continue;
            if (whole) {
                line.newSettledF = line.totalF.rounded(2);
                line.newSettled = rate != 0 ? localOf(line.newSettledF) : line.total.rounded(2);
                continue;
            }
            const bool takes = restoring ? !line.settled.isZero() || !line.settledF.isZero() : line.total != line.settled;
            if (takes) {
                const Money room = restoring ? -line.settledF : line.totalF - line.settledF;
                Money part = restoring ? -line.settled : line.total - line.settled;
                Money partF = room;
                if (abs(room) > abs(f)) {
                    part = a;
                    partF = f;
                }
                if (rate != 0) part = localOf(partF);
                a = (a - part).rounded(2);
                f = (f - partF).rounded(2);
                line.newSettled = (line.settled + part).rounded(2);
                line.newSettledF = (line.settledF + partF).rounded(2);
            }
            if (f.isZero()) {
                // A local rest the rounding left goes onto the first line.
                if (!a.isZero()) {
                    lines.front().newSettled = (lines.front().newSettled + a).rounded(2);
                    a = Money();
                }
                break;
            }
        }
        if (!whole && (!f.isZero() || !a.isZero())) {
            errText = kBillHxShort;
            return false;
        }
    }

    bool changed = false;
    for (const InvoiceLine& line : lines) {
        if (!within(line.total - line.newSettled, line.total) && rate == 0) {
            errText = kBillHxShort;
            return false;
        }
        if (!within(line.totalF - line.newSettledF, line.totalF)) {
            errText = kBillHxShort;
            return false;
        }
        changed = changed || line.newSettled != line.settled || line.newSettledF != line.settledF;
    }
    if (!changed) return true;

    // The settlement date of a purchase line on the payables side, unless
    // the switch keeps it: set when first settled, cleared when nothing is
    // settled any more.
    const bool stamp = t.inDate && s.isAp() && !(s.sysInfo && s.sysInfo->KeepInDate());
    const QString update =
        QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?%4 WHERE %5 = ?")
            .arg(l, QLatin1String(t.settled), QLatin1String(t.settledF),
                 stamp ? QStringLiteral(", dInDate = ?") : QString(), QLatin1String(t.lineKey));
    for (const InvoiceLine& line : lines) {
        if (line.newSettled == line.settled && line.newSettledF == line.settledF) continue;
        SqlParams values{line.newSettled, line.newSettledF};
        if (stamp) {
            if (line.newSettledF.isZero())
                values.push_back(SqlValue(kNull));
            else if (line.inDate.isNull() || line.inDate.toString().isEmpty())
                values.push_back(s.loginDate);
            else
                values.push_back(line.inDate);
        }
        values.push_back(line.id);
        docWrite(s, update, values);
    }
    docWrite(s, QStringLiteral("UPDATE %1 SET Zorvts = Zorvts + 1 WHERE %2 = ?").arg(h, QLatin1String(t.headKey)),
             {headKey});
    return true;
}

}  // namespace

bool UpdateBillHx(const Session& s, BillHxInfo& info, int signMode, double rate, QString& errText)
{
    errText.clear();
    const Money a = info.iAmount.rounded(2);
    const Money f = info.iAmount_f.rounded(2);
    switch (GetVouchKind(info.cVouchType)) {
    case 3:
    case 4: return updateOtherDoc(s, info, a, f, signMode, rate, errText);
    case 5:
    case 6: return updateReceiptLine(s, info, a, f, signMode, rate, errText);
    case 8: return true;  // contract balances live with the contract service
    case 1: return updateInvoice(s, kSales, info, a, f, signMode, rate, errText);
    case 2: return updateInvoice(s, kPurchase, info, a, f, signMode, rate, errText);
    case 9: return updateInvoice(s, kOutsourcing, info, a, f, signMode, rate, errText);
    default: return false;
    }
}

void CopyBill(const Session& s, const clsBill& src, clsBill& dst)
{
    dst.bCashSale = src.bCashSale;
    dst.bd_c = src.bd_c;
    dst.bPrePay = src.bPrePay;
    dst.cCancelNo = src.cCancelNo;
    dst.cCoVouchType = src.cCoVouchType.isEmpty() ? src.cVouchType : src.cCoVouchType;
    dst.cCoVouchID = src.cCoVouchID.isEmpty() ? src.cVouchID : src.cCoVouchID;
    dst.iClosesID = src.iClosesID;
    dst.iCoClosesID = src.iCoClosesID;
    for (int i = 0; i < 16; ++i) dst.cDefine[i] = src.cDefine[i];
    dst.cDeptCode = src.cDeptCode;
    dst.cDigest = src.cDigest;
    dst.cDwCode = src.cDwCode;
    dst.cExch_Name = src.cExch_Name;
    dst.cFlag = src.cFlag;
    dst.cOrderNo = src.cOrderNo;
    dst.cPayCode = src.cPayCode;
    if (dst.cPayCode.isEmpty() && dst.cCoVouchType != QLatin1String("48") && dst.cCoVouchType != QLatin1String("49"))
        dst.cPayCode = GetPayCond(s, dst.cCoVouchType, dst.cCoVouchID);
    dst.cPerson = src.cPerson;
    dst.cProcStyle = src.cProcStyle;
    dst.cSSCode = src.cSSCode;
    dst.cVouchID = src.cVouchID;
    dst.cVouchType = src.cVouchType;
    dst.dRegDate = src.dRegDate;
    dst.dVouchDate = src.dVouchDate;
    dst.cAccountPDate = src.cAccountPDate;
    dst.iAmount = src.iAmount;
    dst.iAmount_f = src.iAmount_f;
    dst.iAmount_s = src.iAmount_s;
    dst.iExchRate = src.iExchRate;
    dst.iFlag = src.iFlag;
    dst.InvList = src.InvList;
    dst.iPeriod = src.iPeriod;
    dst.cSign = src.cSign;
    dst.cCode = src.cCode;
    dst.cItem_Class = src.cItem_Class;
    dst.cItemCode = src.cItemCode;
    dst.cItemName = src.cItemName;
    dst.cContractType = src.cContractType;
    dst.cContractID = src.cContractID;
}

QString GetPayCond(const Session& s, const QString& type, const QString& number)
{
    QString sql;
    if (inCodeRange(type, "01", "06"))
        sql = QStringLiteral("SELECT cPayCode FROM PurBillVouch WHERE cPBVCode = ? AND cPBVBillType = ?");
    else if (inCodeRange(type, "26", "29"))
        sql = QStringLiteral("SELECT cPayCode FROM SaleBillVouch WHERE cSBVCode = ? AND cVouchType = ?");
    else if (inCodeRange(type, "R0", "R9") || inCodeRange(type, "P0", "P9"))
        sql = QStringLiteral("SELECT cPayCode FROM Ap_Vouch WHERE cVouchID = ? AND cVouchType = ?");
    else
        return QString();
    const QVariant v = s.db->scalar(sql, {number, type});
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

}  // namespace arap
