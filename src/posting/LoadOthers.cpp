/*
 * Loads three kinds of documents as posting sides: an other document, one line of a receipt or
 * payment, and the open rows of a contract balance. Each loader runs its own statement, refuses an
 * unaudited document unless this is its own posting, and touches the caller's side only after the
 * last refusal. The two single-record loaders build a temporary bill, convert it with applyRate
 * and copy it with fillCommon. The contract loader instead spreads the picked amount with
 * RestSpread, which carries the remaining foreign and local amounts from row to row.
 */
#include "posting/LoadOthers.h"

#include "platform/db/Db.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/docsvc/balance/ContractBalanceBO.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/session/Direction.h"
#include "platform/session/Session.h"
#include "posting/PostingQueries.h"

namespace arap {

namespace {

// A blank text becomes a null value, not an empty string; any other text is returned untrimmed.
QVariant orNull(const QString& v) { return v.trimmed().isEmpty() ? QVariant() : QVariant(v); }

Money magnitude(Money v) { return v < Money() ? -v : v; }

// The fields every loaded head carries alike.
void fillCommon(clsBill& side, const clsBill& b)
{
    // cSign and iAmount_s are not copied; LoadOtherDocBill sets them after this call.
    side.iPeriod = b.iPeriod;
    side.cVouchType = b.cVouchType;
    side.cVouchID = b.cVouchID;
    side.dVouchDate = b.dVouchDate;
    side.cAccountPDate = b.cAccountPDate;
    side.dRegDate = b.dRegDate;
    side.cDigest = b.cDigest;
    side.cDwCode = b.cDwCode;
    side.cDeptCode = b.cDeptCode;
    side.cPerson = b.cPerson;
    side.cCode = b.cCode;
    side.bd_c = b.bd_c;
    side.iAmount = b.iAmount;
    side.iAmount_f = b.iAmount_f;
    side.cExch_Name = b.cExch_Name;
    side.iExchRate = b.iExchRate;
    side.cFlag = b.cFlag;
    side.bCashSale = false;
    side.cPayCode = b.cPayCode;
    side.cProcStyle = b.cProcStyle;
    side.cCancelNo = b.cCancelNo;
    side.cItem_Class = b.cItem_Class;
    side.cItemCode = b.cItemCode;
    side.cItemName = b.cItemName;
    for (int i = 0; i < 16; ++i) side.cDefine[i] = b.cDefine[i];
}

// The local amount at the rate the caller gave, when it gave one.
void applyRate(const Session& s, const LoadRequest& r, clsBill& b)
{
    // Without a rate the stored or picked local amount stays. Otherwise iAmount_f and cExch_Name
    // must already be final, as the local amount is computed from them.
    if (r.rate == 0) return;
    b.iAmount = CalcNatMoney(s, b.iAmount_f, b.cExch_Name, r.rate);
    b.iExchRate = r.rate;
}

}  // namespace

// Gives one line its share and returns true once the rest is used up. With a rest of 100, a line
// open for 60 takes 60 and leaves 40; the next, open for 90, takes 40 and ends it. The foreign
// amounts alone decide the branch, the local ones follow.
bool RestSpread::take(clsBillInv& line, Money openF, Money openLocal, bool negative)
{
    // Compared by size, so negative rests work the same way. A rest equal to the open amount goes
    // to the second branch, where the line takes the local rest itself and no rounding difference
    // stays behind.
    if (magnitude(restF) > magnitude(openF)) {
        line.iAmount_f = signedAmount(magnitude(openF), !negative);
        line.iAmount = signedAmount(magnitude(openLocal), !negative);
        rest -= line.iAmount;
        restF -= line.iAmount_f;
        return false;
    }
    // The sign here is that of the rest, not of the negative argument, so the caller must start
    // the rest with the right sign.
    line.iAmount = rest;
    line.iAmount_f = restF;
    rest = restF = Money();
    return true;
}

QString otherDocLoadStatement() { return QStringLiteral("SELECT * FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ?"); }

QString closeLineLoadStatement()
{
    static const QString sql = [] {
        QStringList head{QStringLiteral("cVouchType"), QStringLiteral("cVouchID"), QStringLiteral("dVouchDate"),
                         QStringLiteral("cDigest"),    QStringLiteral("cDwCode"),  QStringLiteral("cexch_name"),
                         QStringLiteral("iExchRate"),  QStringLiteral("cFlag"),    QStringLiteral("cCheckMan"),
                         QStringLiteral("cSSCode")};
        for (int i = 1; i <= 16; ++i) head << QStringLiteral("cDefine%1").arg(i);
        for (QString& c : head) c = QStringLiteral("h.") + c;
        // The line's key alone finds the row. LineID and cXmName are aliases that
        // LoadCloseLineBill reads by name, so they must change together with it.
        return QStringLiteral("SELECT %1, l.ID AS LineID, l.iType, l.cCusVen, l.iAmt, l.iAmt_f, l.cKm, l.cXmClass, "
                              "l.cXm, l.cItemName AS cXmName, l.cDepCode, l.cPersonCode, l.cOrderID, l.cConType, "
                              "l.cConID FROM Ap_CloseBill h INNER JOIN Ap_CloseBills l ON h.iID = l.iID WHERE l.ID = ?")
            .arg(head.join(QStringLiteral(", ")));
    }();
    return sql;
}

QString contractRowsLoadStatement(bool ar, bool byGuid)
{
    static const QString columns = [] {
        QStringList c{QStringLiteral("BalancesGUID"), QStringLiteral("cVouchID"),     QStringLiteral("dVouchDate"),
                      QStringLiteral("cAccountPDate"), QStringLiteral("cDigest"),     QStringLiteral("cDeptCode"),
                      QStringLiteral("cPerson"),      QStringLiteral("cCode"),        QStringLiteral("bd_c"),
                      QStringLiteral("cExch_Name"),   QStringLiteral("iExchRate"),    QStringLiteral("cInvCode"),
                      QStringLiteral("iAmount_f"),    QStringLiteral("iRAmount"),     QStringLiteral("iRAmount_f"),
                      QStringLiteral("iAmount_s"),    QStringLiteral("cItem_Class"),  QStringLiteral("cItemCode"),
                      QStringLiteral("cItemName"),    QStringLiteral("cContractType"), QStringLiteral("cContractID"),
                      QStringLiteral("cCheckMan")};
        for (int i = 1; i <= 16; ++i) c << QStringLiteral("cDefine%1").arg(i);
        return c.join(QStringLiteral(", "));
    }();
    // Fixed names alone go into the text; the key is bound. The order matters to LoadContractRows:
    // its first row supplies the head fields, and a partial amount reaches the rows in this
    // sequence.
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY BalancesGUID")
        .arg(columns, ar ? QStringLiteral("AR_V_Balance") : QStringLiteral("AP_V_Balance"),
             byGuid ? QStringLiteral("BalancesGUID") : QStringLiteral("cVouchID"));
}

bool LoadOtherDocBill(const Session& s, const LoadRequest& r, const clsDJ& pick, clsBill& side, QString& message)
{
    const RecordSet head = s.db->query(otherDocLoadStatement(), {pick.cVouchType, pick.cVouchID});
    if (head.isEmpty()) return false;

    const QString type = head[QStringLiteral("cVouchType")].toString();
    const bool own = r.procStyle == type;
    const PostingDate date = OwnPostingDate(s, head[QStringLiteral("dVouchDate")].toDate());
    if (own && !date.refusal.isEmpty()) {
        message = date.refusal;
        return false;
    }
    if (!own && head[QStringLiteral("cCheckMan")].toString().trimmed().isEmpty()) {
        message = kPickNotAudited;
        return false;
    }

    // Direction by the document's own side, whatever side loads it.
    Session docSide = s;
    docSide.side = sideOf(head[QStringLiteral("cFlag")].toString());
    clsBill b = OwnBillOfOtherDocument(docSide, head, own ? date.period : 0, date.regDate);
    if (!pick.iAmount_f.isZero()) {
        const bool blue = b.cSign == QLatin1String("Z");
        const Money storedF = head[QStringLiteral("iAmount_f")].toMoney();
        // Picking 50 of a stored 200 with quantity 10 gives 2.5; a stored amount of 0 gives 0 and
        // avoids the division.
        const double quantity = storedF.isZero()
                                    ? 0
                                    : head[QStringLiteral("iAmount_s")].toDouble() * double(pick.iAmount_f.units())
                                          / double(storedF.units());
        b.iAmount = signedAmount(pick.iAmount, blue);
        b.iAmount_f = signedAmount(pick.iAmount_f, blue);
        b.iAmount_s = signedQuantity(quantity, blue);
    }
    // Comes after the pick, so that the local amount is converted from the picked foreign one.
    applyRate(s, r, b);
    // Overwrites the direction derived from the document's own side, while cSign keeps it: bd_c
    // tells which side loads.
    b.bd_c = s.side == Side::AR;
    b.cFlag = head[QStringLiteral("cFlag")].toString();
    b.cProcStyle = type;
    b.cCancelNo = r.cancelNo;

    fillCommon(side, b);
    side.iAmount_s = b.iAmount_s;
    side.cSign = b.cSign;
    return true;
}

bool LoadCloseLineBill(const Session& s, const LoadRequest& r, const clsDJ& pick, clsBill& side, QString& message)
{
    // The pick's type and number are not compared with the row, so iInvID has to be the line's ID.
    const RecordSet row = s.db->query(closeLineLoadStatement(), {pick.iInvID});
    if (row.isEmpty()) return false;
    const auto text = [&row](const char* name) { return row[QString::fromLatin1(name)].toString(); };

    const bool own = r.procStyle == text("cVouchType");
    if (!own && text("cCheckMan").trimmed().isEmpty()) {
        message = kPickNotAudited;
        return false;
    }

    clsBill b;
    b.dVouchDate = row[QStringLiteral("dVouchDate")].toDate();
    b.iPeriod = s.calendar.periodOf(b.dVouchDate);
    b.cVouchType = pick.cVouchType;
    b.cVouchID = text("cVouchID");
    b.cAccountPDate = b.dVouchDate;
    b.dRegDate = b.dVouchDate;
    b.cDigest = text("cDigest");
    // The line's partner goes before the head's, which fills in when the line names none.
    b.cDwCode = text("cCusVen").trimmed().isEmpty() ? text("cDwCode") : text("cCusVen");
    b.cDeptCode = text("cDepCode");
    b.cPerson = text("cPersonCode");
    b.cCode = orNull(text("cKm"));
    b.bd_c = s.side == Side::AR;
    const bool picked = !pick.iAmount_f.isZero();
    // The foreign amount chooses the source of both, so a picked amount is not paired with a
    // stored one.
    b.iAmount = picked ? pick.iAmount : row[QStringLiteral("iAmt")].toMoney();
    b.iAmount_f = picked ? pick.iAmount_f : row[QStringLiteral("iAmt_f")].toMoney();
    b.cExch_Name = text("cexch_name");
    b.iExchRate = row[QStringLiteral("iExchRate")].toDouble();
    applyRate(s, r, b);
    b.cFlag = text("cFlag");
    b.cProcStyle = pick.cVouchType;
    b.cCancelNo = r.cancelNo;
    b.cItem_Class = orNull(text("cXmClass"));
    b.cItemCode = orNull(text("cXm"));
    b.cItemName = orNull(text("cXmName"));
    for (int i = 0; i < 16; ++i) b.cDefine[i] = row[QStringLiteral("cDefine%1").arg(i + 1)].value();

    fillCommon(side, b);
    side.bPrePay = row[QStringLiteral("iType")].toInt() == 1;
    side.cSSCode = text("cSSCode");
    side.iClosesID = side.iCoClosesID = row[QStringLiteral("LineID")].toInt64();
    side.cOrderNo = text("cOrderID");
    side.cContractType = text("cConType");
    side.cContractID = text("cConID");
    return true;
}

bool LoadContractRows(const Session& s, const LoadRequest& r, const clsDJ& pick, clsBill& side, QString& message)
{
    // The flag picks the view here and bd_c below, so a pick without one follows the session.
    const QString flag = pick.cFlag.trimmed().isEmpty() ? s.sysId() : pick.cFlag;
    const bool ar = flag == QLatin1String("AR");
    const bool byGuid = !pick.GUID.toString().trimmed().isEmpty();
    const RecordSet rows = s.db->query(contractRowsLoadStatement(ar, byGuid),
        {byGuid ? pick.GUID.toString() : pick.cVouchID});
    if (rows.isEmpty()) return false;
    const auto first = [&rows](const char* name) { return rows.at(0, QString::fromLatin1(name)); };

    const QDate vouchDate = first("dVouchDate").toDate();
    const bool own = r.procStyle == kBalanceType;
    // The default for a load that is not the own posting: the document date and its period, with
    // no refusal.
    PostingDate date{s.calendar.periodOf(vouchDate), vouchDate, QString()};
    if (own) {
        date = OwnPostingDate(s, vouchDate);
        if (!date.refusal.isEmpty()) {
            message = date.refusal;
            return false;
        }
    }
    if (!own && first("cCheckMan").toString().trimmed().isEmpty()) {
        message = kPickNotAudited;
        return false;
    }

    // The picked amount in the settlement's direction, spread row by row.
    const bool blue = first("bd_c").toBool();
    // When bd_c is false, a picked 100 starts as -100 and a picked -100 stays so, since take()
    // hands the last line the rest with its sign.
    RestSpread spread{blue ? pick.iAmount : -magnitude(pick.iAmount),
                      blue ? pick.iAmount_f : -magnitude(pick.iAmount_f)};
    const QString currency = first("cExch_Name").toString().isEmpty() ? s.localCurrency : first("cExch_Name").toString();
    const bool multiply = multipliesRate(*s.db, pick.cExch_Name.isEmpty() ? currency : pick.cExch_Name);
    auto lines = std::make_shared<clsBillInvList>();
    for (int i = 0; i < rows.recordCount(); ++i) {
        const auto row = [&rows, i](const char* name) { return rows.at(i, QString::fromLatin1(name)); };
        const Money openF = row("iRAmount_f").toMoney();
        // A row with nothing open gives no line, though the stop test below still runs for it.
        if (!openF.isZero()) {
            auto line = std::make_shared<clsBillInv>();
            line->GUID = row("BalancesGUID").value();
            line->cInvCode = row("cInvCode").toString();
            const Money totalF = row("iAmount_f").toMoney();
            // A whole open amount: without a rate its open local amount,
            // as a multiplying currency would give 0.
            const Money f = magnitude(openF);
            const Money l = r.rate == 0 ? magnitude(row("iRAmount").toMoney())
                            : multiply  ? f.multipliedBy(r.rate, 2)
                                        : f.dividedBy(r.rate, 2);
            // The line's sign comes from the row's total when the open amount is taken whole. The
            // answer is not needed, as the end is tested below.
            spread.take(*line, openF, l, totalF < Money());
            // The share is of the row's total, not of what is open: 50 taken from a total of 200
            // with quantity 10 gives 2.5.
            if (!totalF.isZero())
                line->iAmount_s =
                    row("iAmount_s").toDouble() * double(line->iAmount_f.units()) / double(totalF.units());
            line->cCode = orNull(row("cCode").toString());
            line->cItem_Class = orNull(row("cItem_Class").toString());
            line->cItemCode = orNull(row("cItemCode").toString());
            line->cItemName = orNull(row("cItemName").toString());
            line->cContractType = row("cContractType").toString();
            line->cContractID = row("cContractID").toString();
            lines->Add(line);
        }
        // The test turns with the row's direction: when bd_c is true a rest of 40 goes on and 0
        // stops, otherwise -40 goes on. Rows after the stop are not listed.
        if (row("bd_c").toBool() ? spread.restF <= Money() : spread.restF >= Money()) break;
    }

    side.iPeriod = date.period;
    side.cVouchType = pick.cVouchType;
    side.cVouchID = first("cVouchID").toString();
    side.dVouchDate = vouchDate;
    side.cAccountPDate = first("cAccountPDate").isNull() ? vouchDate : first("cAccountPDate").toDate();
    side.dRegDate = date.regDate;
    side.cDigest = first("cDigest").toString();
    side.cDeptCode = first("cDeptCode").toString();
    side.cPerson = first("cPerson").toString();
    side.cCode = orNull(first("cCode").toString());
    // Set by the flag, not by the session's side as in the other loaders.
    side.bd_c = ar;
    side.cSign = signText(blue);
    side.cExch_Name = currency;
    side.iExchRate = r.rate != 0 ? r.rate : first("iExchRate").toDouble();
    side.cFlag = flag;
    side.bPrePay = false;
    side.cCancelNo = r.cancelNo;
    side.cItem_Class = orNull(first("cItem_Class").toString().trimmed());
    side.cItemCode = orNull(first("cItemCode").toString());
    side.cItemName = orNull(first("cItemName").toString());
    for (int i = 0; i < 16; ++i) side.cDefine[i] = rows.at(0, QStringLiteral("cDefine%1").arg(i + 1)).value();
    // The list is empty when no row has an open amount; the load still answers true.
    side.InvList = lines;
    return true;
}

}  // namespace arap
