/*
 * Takes posted processings back by reading what their ledger rows booked, giving those amounts
 * back to the documents and then deleting the rows. CancelProc is the entry: it runs
 * CanCancelProc, opens the transaction and picks undoOwnPosting, UndoNoteProc or UndoProc by the
 * kind of the code. UndoProc turns Row records into BillHxRequest changes, applies them in one
 * list through restore, and deletes documents the processing had created. The rows must be read
 * before DeleteProcRows runs, since the amounts come from them. Failures are thrown as Error, so
 * the commit is not reached. UndoAccrual stands apart and works on the reserve record alone.
 */
#include "posting/UndoEngine.h"

#include "platform/contract/CBusJSD.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/docsvc/DocumentOps.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"
#include "platform/suite/SysInfo.h"
#include "posting/OpenAmounts.h"
#include "posting/PostingQueries.h"
#include "posting/UndoRows.h"

#include <QDomDocument>
#include <QLoggingCategory>
#include <set>

Q_LOGGING_CATEGORY(lcUndo, "arap.posting.undo")

namespace arap {

// Tells which ledger rows an undo covers: both sides for 9I, 9J and 9E, payables for TP, otherwise
// the session's side. The period check and the deletion both use it, so a change here moves both
// together. The empty scope adds no condition and no parameter.
UndoRowScope undoRowScope(const Session& s, const QString& procStyle)
{
    if (procStyle == QLatin1String("9I") || procStyle == QLatin1String("9J") || procStyle == QLatin1String("9E"))
        return {};
    if (procStyle == QLatin1String("TP")) return {QStringLiteral(" AND cFlag = ?"), {QStringLiteral("AP")}};
    return {QStringLiteral(" AND cFlag = ?"), {s.sysId()}};
}

namespace {

Money abs(Money m) { return m < Money() ? -m : m; }

bool isReceiptType(const QString& type) { return type == QLatin1String("48") || type == QLatin1String("49"); }

// A session of the other side where a row of it is to be changed.
Session onSide(const Session& s, const QString& side)
{
    // The copy leaves the caller's session as it is but keeps its database pointer, so writes
    // through it fall into the same transaction. Anything other than "AP" becomes receivables.
    Session o = s;
    o.side = side.trimmed().toUpper() == QLatin1String("AP") ? Side::AP : Side::AR;
    return o;
}

// With style 4 there is no reserve to keep, and changeReserve then writes nothing. A session
// without system information counts as keeping one.
bool directWriteOff(const Session& s) { return s.sysInfo && s.sysInfo->BadAccStyle() == 4; }

// One ledger row of the processing, as the undo needs it.
struct Row {
    // type and number name the row's own document, coType and coNumber its counter document.
    // UndoProc gives back to the own document, except for 9P, where it is the counter document.
    QString side, type, number, coType, coNumber, invCode, sign, partner;
    // lineId serves invoice lines and closeLineId the lines of receipts and payments; 0 means that
    // no line is named.
    qint64 lineId = 0, closeLineId = 0;
    Money debit, credit, debitF, creditF;
    double debitS = 0, creditS = 0;
    bool prepay = false;
    // 1 marks a row whose document the processing created, and rows of 3 or more give nothing back
    // to a document.
    int flag = 0;
    // Adding both columns gives the row's amount whichever of the two it was booked in.
    Money a() const { return debit + credit; }
    Money af() const { return debitF + creditF; }
};

// Returns the rows in posting order. For 9E just the payables rows are read, although
// DeleteProcRows later removes the rows of both sides.
QList<Row> processingRows(const Session& s, const QString& code, const QString& number)
{
    // The endorsement gives back the payables it offset.
    const UndoRowScope scope = code == QLatin1String("9E")
                                   ? UndoRowScope{QStringLiteral(" AND cFlag = ?"), {QStringLiteral("AP")}}
                                   : undoRowScope(s, code);
    SqlParams params{code, number};
    params.insert(params.end(), scope.params.begin(), scope.params.end());
    const RecordSet rs = s.db->query(
        QStringLiteral("SELECT cFlag, cVouchType, cVouchID, cCoVouchType, cCoVouchID, cInvCode, cSign, cDwCode, iBVid, "
                       "iCoClosesID, iDAmount, iCAmount, iDAmount_f, iCAmount_f, iDAmount_s, iCAmount_s, bPrePay, iFlag "
                       "FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ?%1 ORDER BY Auto_ID")
            .arg(scope.condition),
        params);
    QList<Row> rows;
    // Fields are read by position, so the numbers below must change together with the column list
    // of the SELECT.
    for (int i = 0; i < rs.recordCount(); ++i) {
        Row r;
        r.side = rs.at(i, 0).toString().trimmed();
        r.type = rs.at(i, 1).toString().trimmed();
        r.number = rs.at(i, 2).toString();
        r.coType = rs.at(i, 3).toString().trimmed();
        r.coNumber = rs.at(i, 4).toString();
        r.invCode = rs.at(i, 5).toString();
        r.sign = rs.at(i, 6).toString().trimmed();
        r.partner = rs.at(i, 7).toString();
        r.lineId = rs.at(i, 8).toInt64();
        r.closeLineId = rs.at(i, 9).toInt64();
        r.debit = rs.at(i, 10).toMoney();
        r.credit = rs.at(i, 11).toMoney();
        r.debitF = rs.at(i, 12).toMoney();
        r.creditF = rs.at(i, 13).toMoney();
        r.debitS = rs.at(i, 14).toDouble();
        r.creditS = rs.at(i, 15).toDouble();
        r.prepay = rs.at(i, 16).toBool();
        r.flag = rs.at(i, 17).toInt();
        rows << r;
    }
    return rows;
}

// Throws instead of returning, so steps already done in the transaction are not committed.
// CancelProc shows the text; the default one stands in when the service gave no reason.
void fail(const char* routine, const QString& text)
{
    throw Error(kUndoError, QString::fromLatin1(routine), text.isEmpty() ? QStringLiteral("单据未结算金额不足，不能处理。") : text);
}

// Every open amount of the list back in one change list: all or none.
// What the rows took is given back as it stands: a revaluation may have
// left a local open amount beyond the document's amount, so only the
// foreign amounts are held to it.
void restore(const Session& s, QList<BillHxRequest> requests, const char* routine)
{
    // An empty list is normal, for example when the rows carried no amounts, and is not an error.
    if (requests.isEmpty()) return;
    for (BillHxRequest& q : requests) q.checkLocal = false;
    QString err;
    if (!UpdateBillHx(s, requests, err)) fail(routine, err);
}

// Only these kinds can be addressed by a single line, which is what bOneLine asks for.
bool invoiceType(const QString& type)
{
    const int kind = GetVouchKind(type);
    return kind == 1 || kind == 2 || kind == 9;
}

// The write-off: each counter document gets back what the row settled.
QList<BillHxRequest> writeOffRequests(const QList<Row>& rows, bool& contract,
                                      std::set<std::pair<QString, QString>>& bills)
{
    // Besides the requests it fills two results for the caller: whether a contract settlement was
    // among the rows, and which receipts and payments were touched. The set keeps a bill once even
    // if several rows name it.
    QList<BillHxRequest> out;
    for (const Row& r : rows) {
        if (r.flag >= 3) continue;
        if (r.coType == QLatin1String("60")) contract = true;
        BillHxRequest q;
        BillHxInfo& i = q.info;
        i.cVouchType = r.coType;
        i.cVouchID = r.coNumber;
        i.cInvCode = r.invCode;
        i.bPrePay = r.prepay;
        i.iInvID = r.lineId;
        i.cFlag = r.side;
        // The booked amount goes in with the opposite sign: a debit of 300 becomes -300.
        i.iAmount = -r.a();
        i.iAmount_f = -r.af();
        i.iAmount_s = -(r.debitS + r.creditS);
        // This is a text comparison: "27" sorts before "48", while types that begin with R or P
        // sort after it. For a row of sign "F" the amounts are turned round again, so 300 booked
        // goes in as 300.
        if (r.coType < QLatin1String("48") && r.sign == QLatin1String("F")) {
            i.iAmount = -i.iAmount;
            i.iAmount_f = -i.iAmount_f;
            i.iAmount_s = -i.iAmount_s;
        }
        // Receipts and payments are found by their own line id and partner, and "UnHx" takes the
        // place of the row's inventory code. It has to be set before signMode is chosen, which
        // tests for it.
        if (isReceiptType(r.coType)) {
            i.cInvCode = QStringLiteral("UnHx");
            i.iInvID = r.closeLineId;
            i.cDwCode = r.partner;
            bills.insert({r.coType, r.coNumber});
        } else if (invoiceType(r.coType) && r.lineId != 0) {
            i.bOneLine = true;
        }
        q.signMode = i.cInvCode == QLatin1String("UnHx") || r.coType.startsWith(u'R') || r.coType.startsWith(u'P') ? 1 : 0;
        // Nothing settled: 0 would ask for the whole open amount.
        if ((i.iAmount.isZero() && i.iAmount_f.isZero()) || r.coType == QLatin1String("60")) continue;
        out << q;
    }
    return out;
}

// A receipt or payment whose lines are all open in full again is no longer
// written off; its advance flag follows its lines.
void clearWrittenOff(const Session& s, const std::set<std::pair<QString, QString>>& bills)
{
    // Must run after restore, because it compares the open amounts just given back. With lines of
    // 300 and 200 of which 300 and 150 are open, the second still differs and the head stays
    // untouched. Lines of iType 2 and above are ignored, and a missing iType counts as 0.
    for (const auto& [type, number] : bills)
        docWrite(s,
                 QStringLiteral("UPDATE Ap_CloseBill SET cCancelMan = NULL, bPrePay = CASE WHEN EXISTS (SELECT 1 FROM "
                                "Ap_CloseBills l WHERE l.iID = Ap_CloseBill.iID AND l.iType = 1) THEN 1 ELSE 0 END, "
                                "Zorvts = Zorvts + 1 WHERE cVouchType = ? AND cVouchID = ? AND cFlag = ? AND NOT EXISTS "
                                "(SELECT 1 FROM Ap_CloseBills l WHERE l.iID = Ap_CloseBill.iID AND COALESCE(l.iType, 0) < 2 "
                                "AND COALESCE(l.iRAmt_f, 0) <> COALESCE(l.iAmt_f, 0))"),
                 {type, number, s.sysId()});
}

void removeContractMoves(const Session& s, const QString& code, const QString& number)
{
    // One row with code and number stands for the whole processing, so a single call is enough
    // however many "60" lines it had. A refusal by the service is thrown and stops the ledger undo
    // with it.
    QDomDocument xml;
    QDomElement root = xml.createElement(QStringLiteral("root"));
    QDomElement row = xml.createElement(QStringLiteral("row"));
    row.setAttribute(QStringLiteral("cProcStyle"), code);
    row.setAttribute(QStringLiteral("cCancelNo"), number);
    root.appendChild(row);
    xml.appendChild(root);
    CBusJSD service;
    service.ConfigA(s);
    QString err;
    if (!service.SetBalanceDetails(xml.toString(-1), false, err)) throw Error(kContractUndoError, kContractUndoSource, err);
}

// A positive amount raises the reserve and a negative one lowers it. An empty remaining amount
// counts as 0.
void changeReserve(const Session& s, Money raise)
{
    if (raise.isZero() || directWriteOff(s)) return;
    docWrite(s, QStringLiteral("UPDATE Ar_BadPara SET iRemainAmount = COALESCE(iRemainAmount, 0) + ?"), {raise});
}

void undoRecovery(const Session& s, const QString& code, const QString& number, const QList<Row>& rows)
{
    if (rows.isEmpty()) return;
    // All rows of a recovery belong to one receipt, so the first row's number is enough to find
    // it.
    const QVariant id = s.db->scalar(
        QStringLiteral("SELECT iID FROM Ap_CloseBill WHERE cVouchType = '48' AND cVouchID = ? AND cFlag = 'AR'"),
        {rows.first().number});
    if (!id.isValid() || id.isNull()) fail("UndoProc", QStringLiteral("结算单不存在或已被其他人操作。"));
    // The reserve rose by the amount booked; a recovery booked before that
    // was recorded gives back its ledger debits.
    const RecordSet booked = s.db->query(QStringLiteral("SELECT iAmount FROM Ar_BadRecovery WHERE cCancelNo = ?"), {number});
    // The recorded amount is read before its record is deleted below. If 500 was booked, the
    // reserve falls by 500; without a record, ledger debits of 300 and 200 lead to the same
    // result.
    Money raised;
    if (!booked.isEmpty()) {
        raised = booked.field(0).toMoney();
    } else {
        for (const Row& r : rows) raised += r.debit;
    }
    changeReserve(s, -raised);
    docWrite(s, QStringLiteral("DELETE FROM Ar_BadRecovery WHERE cCancelNo = ?"), {number});
    // The lines go first because the head's open amounts are then summed from them. Lines of 100,
    // 50 and 20 with kinds 0, 1 and 2 give a head of 150.
    docWrite(s, QStringLiteral("UPDATE Ap_CloseBills SET iRAmt = iAmt, iRAmt_f = iAmt_f WHERE iID = ?"), {id});
    // The head follows its lines of kind 0 and 1.
    docWrite(s,
             QStringLiteral("UPDATE Ap_CloseBill SET cCheckMan = NULL, Zorvts = Zorvts + 1, "
                            "iRAmount = COALESCE((SELECT CAST(SUM(l.iRAmt) AS BIGINT) FROM Ap_CloseBills l WHERE "
                            "l.iID = Ap_CloseBill.iID AND COALESCE(l.iType, 0) < 2), 0), "
                            "iRAmount_f = COALESCE((SELECT CAST(SUM(l.iRAmt_f) AS BIGINT) FROM Ap_CloseBills l WHERE "
                            "l.iID = Ap_CloseBill.iID AND COALESCE(l.iType, 0) < 2), 0) WHERE iID = ?"),
             {id});
    DeleteProcRows(s, code, number);
}

// What the rows of a transfer, offset, exchange difference or bad debt
// give back to their own documents.
BillHxRequest ownRequest(const QString& code, const Row& r)
{
    // Addresses the row's own document, unlike writeOffRequests, which addresses the counter
    // document.
    BillHxRequest q;
    BillHxInfo& i = q.info;
    i.cVouchType = r.type;
    i.cVouchID = r.number;
    i.cInvCode = r.invCode;
    i.cDwCode = r.partner;
    i.bPrePay = r.prepay;
    i.cFlag = r.side;
    // The line id is chosen by the counter type, not by the document's own type.
    i.iInvID = isReceiptType(r.coType) ? r.closeLineId : r.lineId;
    i.bHx = true;
    i.bOneLine = invoiceType(r.type) && r.lineId != 0;
    q.signMode = isReceiptType(r.type) ? 0 : 1;
    const Money a = r.a();
    const Money af = r.af();
    // The usual case reverses the booking: a row of 300 gives -300. The branches below replace
    // this where the sign must differ.
    i.iAmount = -a;
    i.iAmount_f = -af;
    // An exchange difference keeps the sign of its row, so 300 stays 300 and -300 stays -300.
    if (code == QLatin1String("9M")) {
        i.iAmount = a;
        i.iAmount_f = af;
    } else if (code == QLatin1String("9N")) {
        i.iAmount = a;
        i.iAmount_f = af;
        // For types that begin with 4 the size alone counts, so a row of -200 gives 200, and the
        // request is marked "UnHx" with bHx off.
        if (r.type.startsWith(u'4')) {
            i.iAmount = abs(a);
            i.iAmount_f = abs(af);
            i.cInvCode = QStringLiteral("UnHx");
            i.bHx = false;
        }
    } else if (isReceiptType(r.type)
               && (code == QLatin1String("9K") || code == QLatin1String("9L") || code == QLatin1String("9I")
                   || code == QLatin1String("9J"))) {
        // For receipts and payments in a transfer the result is negative whatever the sign of the
        // row: both 200 and -200 give -200, where a plain reversal would turn -200 into 200.
        i.iAmount = -abs(a);
        i.iAmount_f = -abs(af);
    }
    return q;
}

// The document behind a row the processing created, on the row's side:
// an other document with its lines, or the receipt or payment with its.
void deleteCreated(const Session& s, const Row& r) { DeleteGeneratedDoc(onSide(s, r.side), r.type, r.number); }

// The document an undone document posting belongs to, by its family's
// cancel audit (which gives back only the locks it took itself).
UndoAnswer undoOwnPosting(const Session& s, const QString& code, const QString& number)
{
    // The document is found through the first ledger row of the posting. A missing row, an unknown
    // type or a type without a head table ends in a silent refusal.
    const auto first = firstDocumentOf(s, code, number);
    if (!first) return UndoAnswer::refused();
    const auto& [type, docNo] = *first;
    const DocKind* kind = docKind(type);
    if (!kind || !kind->head) return UndoAnswer::refused();
    // Other documents are keyed by type followed by number. The remaining families need the key
    // column of their head table, which is looked up by type and number.
    QString key = type + docNo;
    if (kind->family != DocFamily::OtherDocument) {
        const QVariant k = s.db->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                                            .arg(kind->headKey, kind->headTableName(), kind->typeColumn, kind->numberColumn),
                                        {type, docNo});
        if (!k.isValid() || k.isNull()) return UndoAnswer::refused();
        key = k.toString();
    }
    QString text;
    const DocAnswer a = documentOps(type, s)->cancelAudit(DocRef{key, docNo, QString(), QString()}, text);
    if (a.ok) return UndoAnswer::allowed();
    // The reason in the answer comes first; the text filled by the call is used when there is
    // none.
    return UndoAnswer::refused(a.reason.isEmpty() ? text : a.reason, mb::Information);
}

}  // namespace

// Callers run this after they have taken what they need from the rows. The number of rows deleted
// is not looked at, so the answer is true even if there were none, while a database error passes
// up.
bool DeleteProcRows(const Session& s, const QString& procStyle, const QString& cancelNo)
{
    const UndoRowScope scope = undoRowScope(s, procStyle);
    SqlParams params{procStyle, cancelNo};
    params.insert(params.end(), scope.params.begin(), scope.params.end());
    docWrite(s, QStringLiteral("DELETE FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ?") + scope.condition, params);
    return true;
}

bool UndoProc(const Session& s, const QString& procStyle, const QString& cancelNo)
{
    const QString code = procStyle.trimmed().toUpper();
    // The rows are loaded before anything changes, because every later step works from this list.
    const QList<Row> rows = processingRows(s, code, cancelNo);
    bool contract = false;
    if (code == QLatin1String("BZ")) {
        // A merge moved balances between partners; no document changed.
    } else if (code == QLatin1String("9H")) {
        // The recovery deletes its ledger rows itself, so this branch leaves before the common
        // ending.
        undoRecovery(s, code, cancelNo, rows);
        return true;
    } else if (code == QLatin1String("9P")) {
        // The bills are collected while the requests are built, and their heads are updated once
        // restore has succeeded.
        std::set<std::pair<QString, QString>> bills;
        restore(s, writeOffRequests(rows, contract, bills), "UndoProc");
        clearWrittenOff(s, bills);
    } else {
        QList<BillHxRequest> requests;
        QList<Row> created;
        Money reserve;
        for (const Row& r : rows) {
            if (r.type == QLatin1String("9H")) continue;
            if (r.coType == QLatin1String("60")) contract = true;
            const BillHxRequest q = ownRequest(code, r);
            // ownRequest has already turned the sign, so subtracting adds the amounts up: rows of
            // 100 and 50 give -100 and -50, and the reserve rises by 150. The sum is taken before
            // the flag is tested, so it includes rows that ask for no change of a document.
            if (code == QLatin1String("9G")) reserve -= q.info.iAmount;
            // A created document is deleted, so nothing is given back to it. Contract settlements
            // go to the contract service instead, and rows without amounts are left out.
            if (r.flag == 1) {
                created << r;
            } else if (r.flag < 3 && r.type != QLatin1String("60")
                       && !(q.info.iAmount.isZero() && q.info.iAmount_f.isZero())) {
                requests << q;
            }
        }
        if (code == QLatin1String("9G")) changeReserve(s, reserve);
        // Open amounts are restored before created documents are deleted. If restore throws, no
        // deletion has been tried.
        restore(s, requests, "UndoProc");
        for (const Row& r : created) deleteCreated(s, r);
    }
    if (contract) removeContractMoves(s, code, cancelNo);
    DeleteProcRows(s, code, cancelNo);
    return true;
}

bool UndoNoteProc(const Session& s, const QString& procStyle, const QString& cancelNo)
{
    const QString code = procStyle.trimmed().toUpper();
    const RecordSet sub = s.db->query(QStringLiteral("SELECT cLink, iAmount, iIntrest, iExpense, cCoVouchType, cCoVouchID "
                                                     "FROM Ap_Note_Sub WHERE cProcStyle = ? AND cCancelNo = ? AND cFlag = ? "
                                                     "ORDER BY ID"),
                                      {code, cancelNo, s.sysId()});
    // Undone meanwhile: nothing to give back is no success.
    if (sub.isEmpty()) return false;
    // The amounts are those of the first sub-row, while the deletion at the end covers all
    // sub-rows of the processing on this side.
    const QVariant link = sub.field(0).value();
    const Money amount = sub.field(1).toMoney();
    const Money interest = sub.field(2).toMoney();
    const Money expense = sub.field(3).toMoney();
    Money change;
    if (code == QLatin1String("9A") || code == QLatin1String("9D") || code == QLatin1String("9E")
        || code == QLatin1String("9C")) {
        // The note gets back what these processings took from it: with an amount of 1000, interest
        // of 30 and an expense of 10 that is 980. For the same figures 9B takes 30 off the note
        // and TP takes off 1000.
        change = amount - interest + expense;
    } else if (code == QLatin1String("9B")) {
        change = -interest;
    } else if (code == QLatin1String("TP")) {
        change = -amount;
    }
    if (code == QLatin1String("9E")) {
        // UndoProc runs only when the endorsement has payables rows. It gives back the offset
        // payables and deletes the ledger rows of both sides.
        if (!GetLaterProc(onSide(s, QStringLiteral("AP")), code, cancelNo).isEmpty()) UndoProc(s, code, cancelNo);
    } else if (code == QLatin1String("9C") || code == QLatin1String("TP")) {
        // The document made from the note, on the side its row was posted.
        const QString coType = sub.field(4).toString();
        const QString coNumber = sub.field(5).toString();
        // The side must be read before the ledger rows are deleted, since it comes from one of
        // them. If no such row is found, TP falls back to payables and 9C to the session's side.
        const QVariant side = s.db->scalar(QStringLiteral("SELECT cFlag FROM Ap_Detail WHERE cProcStyle = ? AND "
                                                          "cCancelNo = ? AND cVouchType = ? AND cVouchID = ? LIMIT 1"),
                                           {code, cancelNo, coType, coNumber});
        const QString made = side.isValid() && !side.isNull() ? side.toString()
                                                               : (code == QLatin1String("TP") ? QStringLiteral("AP") : s.sysId());
        DeleteGeneratedDoc(onSide(s, made), coType, coNumber);
        DeleteProcRows(s, code, cancelNo);
    }
    // An update that hits no row means the note is gone. Throwing keeps the deletions made above
    // from being committed.
    if (docWrite(s, QStringLiteral("UPDATE Ap_Note SET iRAmount = COALESCE(iRAmount, 0) + ?, Zorvts = Zorvts + 1 WHERE cLink = ?"),
                 {change, link})
        == 0)
        fail("UndoNoteProc", QStringLiteral("票据不存在或已被其他人操作。"));
    docWrite(s, QStringLiteral("DELETE FROM Ap_Note_Sub WHERE cProcStyle = ? AND cCancelNo = ? AND cFlag = ?"),
             {code, cancelNo, s.sysId()});
    return true;
}

UndoAnswer CancelProc(const Session& s, const QString& procStyle, const QString& cancelNo)
{
    const QString code = procStyle.trimmed().toUpper();
    try {
        const UndoAnswer check = CanCancelProc(s, code, cancelNo);
        if (!check.ok) return check;
        const int kind = GetVouchKind(code);
        Transaction t(*s.db);
        UndoAnswer outcome = UndoAnswer::allowed();
        // The three paths report differently: the first returns a full answer, the second true or
        // false, and UndoProc signals trouble by throwing, so the initial consent stands for it.
        if (kind >= 1 && kind <= 4)
            outcome = undoOwnPosting(s, code, cancelNo);
        else if (kind == 7)
            outcome = UndoNoteProc(s, code, cancelNo) ? UndoAnswer::allowed() : UndoAnswer::refused();
        else
            UndoProc(s, code, cancelNo);
        // A refusal arrives here as a value and not as an exception, so the rollback is called by
        // hand to drop what was written before it.
        if (!outcome.ok) {
            t.rollback();
            return outcome;
        }
        t.commit();
        qCInfo(lcUndo).noquote() << "undone" << code << cancelNo;
        return outcome;
    } catch (const Error& e) {
        // The window gets the description of the error as its text, and the log records which
        // processing failed.
        qCWarning(lcUndo).noquote() << "undo of" << code << cancelNo << "failed:" << e.description();
        return UndoAnswer::refused(e.description(), mb::Exclamation);
    }
}

UndoAnswer UndoAccrual(const Session& s)
{
    try {
        Transaction t(*s.db);
        const RecordSet rs =
            s.db->query(QStringLiteral("SELECT ID, cPZID, iJtAmount, dJtDate FROM Ar_BadPara ORDER BY ID LIMIT 1"));
        // Without a record or with no accrued amount there is nothing to undo. The same test
        // silently refuses a second call, because the update below clears the amount.
        if (rs.isEmpty() || rs.field(2).toMoney().isZero()) return UndoAnswer::refused();
        if (!rs.field(1).toString().trimmed().isEmpty()) return UndoAnswer::refused(kUndoTransferred, mb::Critical);
        const int period = s.calendar.periodOf(QDate::fromString(rs.field(3).toString().left(10), Qt::ISODate));
        if (period <= closedPeriodOf(s, QStringLiteral("AR"))) return UndoAnswer::refused(kUndoArClosed, mb::Information);
        // SQL evaluates the right-hand sides on the old values, so iJtAmount is still available
        // for the subtraction although the same statement clears it. A reserve of 1500 with 500
        // accrued goes back to 1000.
        docWrite(s,
                 QStringLiteral("UPDATE Ar_BadPara SET iRemainAmount = COALESCE(iRemainAmount, 0) - COALESCE(iJtAmount, 0), "
                                "iJtAmount = NULL, dJtDate = NULL WHERE ID = ?"),
                 {rs.field(0).value()});
        t.commit();
        return UndoAnswer::allowed();
    } catch (const Error& e) {
        return UndoAnswer::refused(e.description(), mb::Exclamation);
    }
}

}  // namespace arap
