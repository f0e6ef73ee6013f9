/*
 * Answers small questions about documents, notes, currencies and processings for posting and undo,
 * working on the session's own connection. Most functions first pick a branch by document family
 * or processing code and then run a query suited to it, because the tables name their keys and
 * columns differently. DeleteGeneratedDoc is the one that changes data, and it relies on its
 * caller's transaction to keep head and lines together. CheckNoteCancel puts a message box around
 * noteCancelAllowed, and GetCancelAmount reuses the aggregate that lists can embed in their own
 * statements.
 */
#include "posting/PostingQueries.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/ledger/accounts/InputCodes.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"

namespace arap {

namespace {

// Finds the field through tables of member pointers and returns its address inside c, so the
// caller writes straight into the record. The common codes are tried first, then the table of one
// side: "21" on payables gives cInput11, while "11" on payables gives nullptr.
QString* inputField(InputCodeSet& c, const QString& code, bool ap)
{
    struct Slot { const char* code; QString InputCodeSet::*field; };
    static const Slot common[] = {
        {"01", &InputCodeSet::cInput01}, {"02", &InputCodeSet::cInput02}, {"03", &InputCodeSet::cInput03},
        {"04", &InputCodeSet::cInput04}, {"05", &InputCodeSet::cInput05}, {"06", &InputCodeSet::cInput06},
        {"07", &InputCodeSet::cInput07}, {"08", &InputCodeSet::cInput08}, {"31", &InputCodeSet::cInput31},
        {"32", &InputCodeSet::cInput32}, {"33", &InputCodeSet::cInput33}, {"34", &InputCodeSet::cInput34},
        {"41", &InputCodeSet::cInput41}, {"42", &InputCodeSet::cInput42}, {"43", &InputCodeSet::cInput43},
        {"44", &InputCodeSet::cInput44}, {"49", &InputCodeSet::cInput49},
    };
    static const Slot ar[] = {
        {"11", &InputCodeSet::cInput11}, {"12", &InputCodeSet::cInput12}, {"13", &InputCodeSet::cInput13}};
    static const Slot apSlots[] = {{"21", &InputCodeSet::cInput11}, {"22", &InputCodeSet::cInput12}};
    for (const Slot& slot : common)
        if (code == QLatin1String(slot.code)) return &(c.*slot.field);
    if (ap) {
        for (const Slot& slot : apSlots)
            if (code == QLatin1String(slot.code)) return &(c.*slot.field);
    } else {
        for (const Slot& slot : ar)
            if (code == QLatin1String(slot.code)) return &(c.*slot.field);
    }
    return nullptr;
}

}  // namespace

void GetInputCodes(const Session& s, InputCodeSet& codes)
{
    // A field whose code is not among the rows keeps what the caller had in it, so a reused record
    // should be emptied first.
    for (const InputCodeRow& row : ReadInputCodes(*s.db, s.side))
        if (QString* field = inputField(codes, row.cNum, s.isAp())) *field = row.code;
}

Money CalcNatMoney(const Session& s, Money amount, const QString& currency, double rate)
{
    // The currency table is asked before the local currency is considered, so a local currency
    // with a row of its own is converted like a foreign one. With 100.00 and a rate of 7 the
    // result is 700.00 when bcal is set and 14.29 when it is not.
    RecordSet rs = s.db->query(QStringLiteral("SELECT bcal FROM foreigncurrency WHERE cexch_name = ?"), {currency});
    if (rs.isEmpty()) {
        if (currency == s.localCurrency) return amount;
        SysMsgBox(s, QStringLiteral("非法的币名！"), mb::Critical);
        return Money();
    }
    // Keeps a zero rate away from the division below.
    if (rate == 0) return Money();
    return rs[QStringLiteral("bcal")].toBool() ? amount.multipliedBy(rate, 2) : amount.dividedBy(rate, 2);
}

bool DeleteGeneratedDoc(const Session& s, const QString& type, const QString& number)
{
    if (isFamily(type, DocFamily::OtherDocument)) {
        // The link is read first because the lines are keyed by cLink alone and not by type and
        // number. Without a link there is nothing to find them by, so the function stops before
        // any delete.
        const QVariant link =
            s.db->scalar(QStringLiteral("SELECT cLink FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ? AND cFlag = ?"),
                         {type, number, s.sysId()});
        if (!link.isValid() || link.isNull()) return false;
        docWrite(s, QStringLiteral("DELETE FROM Ap_Vouchs WHERE cLink = ?"), {link});
        docWrite(s, QStringLiteral("DELETE FROM Ap_Vouch WHERE cLink = ?"), {link});
        return true;
    }
    if (isFamily(type, DocFamily::ReceiptPayment)) {
        // The lines must go before the heads: the inner select finds their iID through
        // Ap_CloseBill, and once the heads are deleted it would match nothing and leave the lines
        // behind. True is returned here even when no head matched.
        docWrite(s,
                 QStringLiteral("DELETE FROM Ap_CloseBills WHERE iID IN (SELECT iID FROM Ap_CloseBill WHERE "
                                "cVouchType = ? AND cVouchID = ? AND cFlag = ?)"),
                 {type, number, s.sysId()});
        docWrite(s, QStringLiteral("DELETE FROM Ap_CloseBill WHERE cVouchType = ? AND cVouchID = ? AND cFlag = ?"),
                 {type, number, s.sysId()});
        return true;
    }
    return false;
}

void GetMakerChecker(const Session& s, const QString& type, const QString& number, QString& maker, QString& checker)
{
    QString sql;
    SqlParams params;
    const std::optional<DocFamily> family = familyOf(type);
    if (family == DocFamily::OtherDocument) {
        sql = QStringLiteral("SELECT cOperator, cCheckMan FROM Ap_Vouch WHERE cLink = ?");
        // An other document is found by type and number joined into its link, so type "R0" with
        // number "0001" looks for "R00001".
        params = {type + number};
    } else if (family == DocFamily::ReceiptPayment) {
        sql = QStringLiteral("SELECT cOperator, cCheckMan FROM Ap_CloseBill WHERE cVouchType = ? AND cVouchID = ? "
                             "AND cFlag = ?");
        params = {type, number, s.sysId()};
    } else if (family == DocFamily::SalesInvoice) {
        sql = QStringLiteral("SELECT cMaker, cVerifier FROM SaleBillVouch WHERE cSBVCode = ? AND cVouchType = ?");
        // The values follow the order of the placeholders, which has the number first in this
        // statement.
        params = {number, type};
    } else if (family == DocFamily::PurchaseInvoice) {
        sql = QStringLiteral("SELECT cPBVMaker, cPBVVerifier FROM PurBillVouch WHERE cPBVBillType = ? AND cPBVCode = ?");
        params = {type, number};
    } else {
        return;
    }
    RecordSet rs = s.db->query(sql, params);
    if (rs.isEmpty()) return;
    // Read by position, since the column names differ from table to table.
    maker = rs.field(0).toString();
    checker = rs.field(1).toString();
}

DocAnswer noteCancelAllowed(const Session& s, const QString& procStyle, const QString& cancelNo)
{
    // When several rows share the cancel number, the one with the lowest ID is the point from
    // which later work on the note is counted.
    RecordSet first = s.db->query(
        QStringLiteral("SELECT cLink, ID FROM Ap_Note_Sub WHERE cProcStyle = ? AND cCancelNo = ? ORDER BY ID LIMIT 1"),
        {procStyle, cancelNo});
    if (first.isEmpty()) return DocAnswer::refused(kNoteProcGone);
    const QString link = first[QStringLiteral("cLink")].toString();
    const qint64 id = first[QStringLiteral("ID")].toInt64();
    RecordSet later;
    // Stands after the look-up on purpose: these two codes skip the test for later rows, but a
    // processing that is already gone is still refused.
    if (procStyle == QLatin1String("9C") || procStyle == QLatin1String("9D")) return DocAnswer::done();
    if (procStyle == QLatin1String("9A") || procStyle == QLatin1String("9B")) {
        // Other later rows do not block these codes. A "9A" with ID 5 can be undone although a
        // "9B" with ID 7 follows, but not when the row with ID 7 is a "9D".
        later = s.db->query(QStringLiteral("SELECT cProcStyle FROM Ap_Note_Sub WHERE cLink = ? AND cProcStyle IN (?, ?, ?) "
                                           "AND ID > ? LIMIT 1"),
                            {link, "9C", "9D", "9E", id});
    } else {
        // For the remaining codes a later row of any kind on the same link is enough to refuse.
        later = s.db->query(QStringLiteral("SELECT cProcStyle FROM Ap_Note_Sub WHERE cLink = ? AND ID > ? LIMIT 1"),
                            {link, id});
    }
    if (later.isEmpty()) return DocAnswer::done();
    return DocAnswer::refused(kNoteProcLater);
}

bool CheckNoteCancel(const Session& s, const QString& procStyle, const QString& cancelNo, bool show)
{
    const DocAnswer a = noteCancelAllowed(s, procStyle, cancelNo);
    if (!a.ok && show) SysMsgBox(s, a.reason, mb::Critical);
    return a.ok;
}

QString transferAmountAggregate()
{
    // The outer brackets matter: they make the minus sign in the first branch apply to the whole
    // sum and not just to iDAmount.
    const QString a = QStringLiteral("(COALESCE(d.iDAmount, 0) + COALESCE(d.iCAmount, 0))");
    // Transfers of "9K" and "9L" store their "48"/"49" rows negated, so the sign is turned back.
    // For "9I" and "9J" the rows with iFlag 6 are left out, because they mirror the row of a
    // generated bill. For "9N" the positive rows alone count, so that +80.00 and -80.00 show 80.00
    // and not 0.
    return QStringLiteral("CAST(SUM(CASE "
                          "WHEN d.cProcStyle IN ('9K', '9L') AND d.cVouchType IN ('48', '49') THEN -%1 "
                          "WHEN d.cProcStyle IN ('9I', '9J') AND d.iFlag <> 6 THEN %1 "
                          "WHEN d.cProcStyle = '9N' AND %1 > 0 THEN %1 ELSE 0 END) AS BIGINT)")
        .arg(a);
}

Money GetCancelAmount(const Session& s, const QString& procStyle, const QString& cancelNo)
{
    // Shared by both statements below; the alias d has to stay, as the aggregate names its columns
    // through it.
    const QString where = QStringLiteral(" FROM Ap_Detail d WHERE d.cProcStyle = ? AND d.cCancelNo = ? AND d.cFlag = ?");
    SqlParams params{procStyle, cancelNo, s.sysId()};
    QString sql;
    if (procStyle == QLatin1String("9K") || procStyle == QLatin1String("9L") || procStyle == QLatin1String("9I")
        || procStyle == QLatin1String("9J") || procStyle == QLatin1String("9N")) {
        sql = QStringLiteral("SELECT ") + transferAmountAggregate() + where;
    } else if (procStyle == QLatin1String("BZ")) {
        // The partner whose rows were written first.
        sql = QStringLiteral("SELECT -CAST(SUM(COALESCE(d.iDAmount, 0) + COALESCE(d.iCAmount, 0)) AS BIGINT)") + where +
              QStringLiteral(" GROUP BY d.cDwCode ORDER BY MAX(d.Auto_ID) LIMIT 1");
    } else {
        return Money();
    }
    return Money::fromVariant(s.db->scalar(sql, params));
}

}  // namespace arap
