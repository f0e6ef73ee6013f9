/*
 * Decides from the ledger, the note tables and the closed periods whether a posted processing can
 * be taken back. CanCancelProc normalises the code and sends it to one branch: a document's own
 * posting, a note processing, a ledger processing or a merge. The first obstacle found ends the
 * check, so the order of the tests decides which text the user sees. Some refusals carry no text,
 * for example when the rows are already gone. Outside documentPosting, a branch gives its final
 * consent through closedRows, which picks its rows by the same scope as the deletion in the undo.
 */
#include "posting/UndoChecks.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/suite/SysInfo.h"
#include "posting/PostingQueries.h"
#include "posting/UndoRows.h"

#include <QDate>

namespace arap {

namespace {

// The match is exact and case-sensitive, which is why CanCancelProc passes on its trimmed,
// upper-case code.
bool isOneOf(const QString& code, std::initializer_list<const char*> codes)
{
    for (const char* c : codes)
        if (code == QLatin1String(c)) return true;
    return false;
}

// The earliest row of another posting naming the document T/N on the
// side, as its own number or as its counter document.
QString laterOnDocument(const Session& s, const QString& side, const QString& type, const QString& number,
                        const QString& procStyle, const QString& cancelNo)
{
    // One search per index; an OR of the two would read the side in key order.
    const QString other = QStringLiteral("AND (COALESCE(cProcStyle, '') <> ? OR COALESCE(cCancelNo, '') <> ?)");
    // The text of `other` replaces both %1 marks, so the five values are bound twice in the same
    // order. COALESCE lets a row without code or number count as another posting; a comparison
    // with NULL would drop it. One difference is enough: for 9P number 12, a row of 9P number 13
    // is found. UNION ALL may return a row twice, which does no harm because just the first by
    // Auto_ID is read.
    const RecordSet rs = s.db->query(
        QStringLiteral("SELECT cProcStyle FROM ("
                       "SELECT Auto_ID, cProcStyle FROM Ap_Detail WHERE cFlag = ? AND cVouchType = ? AND cVouchID = ? %1 "
                       "UNION ALL "
                       "SELECT Auto_ID, cProcStyle FROM Ap_Detail WHERE cFlag = ? AND cCoVouchType = ? AND cCoVouchID = ? %1"
                       ") later ORDER BY Auto_ID LIMIT 1")
            .arg(other),
        {side, type, number, procStyle, cancelNo, side, type, number, procStyle, cancelNo});
    return rs.isEmpty() ? QString() : rs.field(0).toString().trimmed();
}

// The later posting's code picks the box: these six give the critical one, other codes the
// information one.
int flagsOfLater(const QString& code)
{
    return isOneOf(code, {"9I", "9J", "9K", "9L", "9N", "9P"}) ? mb::Critical : mb::Information;
}

// A side other than "AP" gets the receivables text, so callers pass the side trimmed and in upper
// case.
QString closedText(const QString& side) { return side == QLatin1String("AP") ? kUndoApClosed : kUndoArClosed; }

// Rows of the processing in a closed period of their side (each side the
// undo removes rows of).
UndoAnswer closedRows(const Session& s, const QString& code, const QString& number)
{
    // The scope is shared with DeleteProcRows, so the periods tested are those of the rows that
    // would be deleted. Its parameters must follow code and number, because its condition stands
    // last in the WHERE clause.
    const UndoRowScope scope = undoRowScope(s, code);
    SqlParams params{code, number};
    params.insert(params.end(), scope.params.begin(), scope.params.end());
    RecordSet rs = s.db->query(QStringLiteral("SELECT cFlag, MIN(iPeriod) FROM Ap_Detail WHERE cProcStyle = ? AND "
                                              "cCancelNo = ?%1 GROUP BY cFlag ORDER BY cFlag")
                                   .arg(scope.condition),
                               params);
    // There is one group per side, holding its lowest period. With period 5 closed, rows in 5 and
    // 6 give 5 and are refused, while rows in 6 alone pass. AP sorts before AR, so payables are
    // reported first when both are closed. A processing without rows passes here; callers that
    // need rows test for them earlier.
    for (; !rs.eof(); rs.moveNext()) {
        const QString side = rs.field(0).toString().trimmed().toUpper();
        if (rs.field(1).toInt() <= closedPeriodOf(s, side)) return UndoAnswer::refused(closedText(side), mb::Information);
    }
    return UndoAnswer::allowed();
}

UndoAnswer documentPosting(const Session& s, const QString& code, const QString& number)
{
    // The first ledger row stands for the whole document. Without one there is nothing to undo,
    // and the refusal stays silent.
    const auto first = firstDocumentOf(s, code, number);
    if (!first) return UndoAnswer::refused();
    const QString later = laterOnDocument(s, s.sysId(), first->first, first->second, code, number);
    if (later.isEmpty()) return UndoAnswer::allowed();
    return UndoAnswer::refused(LaterPostingRefusal(later), flagsOfLater(later));
}

UndoAnswer noteProcessing(const Session& s, const QString& code, const QString& number)
{
    // The note register is asked first, and its reason is shown unchanged.
    const DocAnswer note = noteCancelAllowed(s, code, number);
    if (!note.ok) return UndoAnswer::refused(note.reason, mb::Critical);
    // The search leaves out sub-rows that have a cPZID, so an empty result covers both a voucher
    // already made and a sub-row that is gone. Both are answered with the same text.
    const RecordSet sub = s.db->query(QStringLiteral("SELECT cLink, dDate, iAmount, iIntrest, iExpense, cCoVouchType, "
                                                     "cCoVouchID, cFlag FROM Ap_Note_Sub WHERE cProcStyle = ? AND "
                                                     "cCancelNo = ? AND cFlag = ? AND cPZID IS NULL ORDER BY ID LIMIT 1"),
                                      {code, number, s.sysId()});
    if (sub.isEmpty()) return UndoAnswer::refused(kUndoTransferred, mb::Critical);
    const Money open =
        Money::fromVariant(s.db->scalar(QStringLiteral("SELECT iRAmount FROM Ap_Note WHERE cLink = ?"), {sub.field(0).value()}));
    const int subPeriod = s.calendar.periodOf(QDate::fromString(sub.field(1).toString().left(10), Qt::ISODate));
    const QString coType = sub.field(5).toString();
    const QString coNumber = sub.field(6).toString();

    // 9E and TP reach into payables whatever side the session is on, so the payables period is
    // tested in addition to the session's own.
    if (code == QLatin1String("9E") || code == QLatin1String("TP")) {
        if (subPeriod <= closedPeriodOf(s, QStringLiteral("AP"))) return UndoAnswer::refused(kUndoApClosed, mb::Information);
    }
    // A sub-row dated in a closed month of its side changes closed data.
    if (subPeriod <= closedPeriodOf(s, s.sysId())) return UndoAnswer::refused(closedText(s.sysId()), mb::Information);

    // The endorsement can be taken back only while the note's open amount is still zero and no
    // other posting has used the document it created.
    if (code == QLatin1String("9E")) {
        if (!open.isZero()) return UndoAnswer::refused();
        if (!GetLaterCoProc(s, code, number).isEmpty())
            return UndoAnswer::refused(kUndoAdvancePaymentUsed, mb::Information);
    } else if (code == QLatin1String("TP")) {
        // There is no filter on the side here: a ledger row of either side that processes the made
        // document under another code blocks the undo.
        const RecordSet later = s.db->query(QStringLiteral("SELECT 1 FROM Ap_Detail WHERE cCoVouchType = ? AND "
                                                           "cCoVouchID = ? AND cProcStyle <> 'TP' LIMIT 1"),
                                            {coType, coNumber});
        if (!later.isEmpty()) return UndoAnswer::refused(kUndoTransferred, mb::Critical);
    } else if (code == QLatin1String("9B")) {
        // The note must still have amount plus interest less expense open. With 1000, 20 and 5
        // that is 1015, so an open amount of 1014 is refused without text.
        const Money needed = sub.field(2).toMoney() + sub.field(3).toMoney() - sub.field(4).toMoney();
        if (open < needed) return UndoAnswer::refused();
    } else if (code == QLatin1String("9C")) {
        // The earliest other use of the document made from the note is named in the refusal, so
        // that the user knows what to cancel first. Where the type table has no name for it on
        // this side, the bare code is shown.
        const RecordSet later = s.db->query(
            QStringLiteral("SELECT cProcStyle FROM Ap_Detail WHERE cProcStyle <> ? AND cCoVouchType = ? AND "
                           "cCoVouchID = ? AND cFlag = ? ORDER BY Auto_ID LIMIT 1"),
            {code, coType, coNumber, s.sysId()});
        if (!later.isEmpty()) {
            const QString laterCode = later.field(0).toString().trimmed();
            const QVariant name = s.db->scalar(
                QStringLiteral("SELECT cTypeName FROM Ap_VouchType WHERE cTypeCode = ? AND cFlag LIKE ? LIMIT 1"),
                {laterCode, u'%' + s.letter() + u'%'});
            const QString typeName = name.isValid() && !name.isNull() ? name.toString() : laterCode;
            return UndoAnswer::refused(QStringLiteral("票据转出后做过[") + typeName + QStringLiteral("]，请按顺序取消操作。"),
                                       mb::Information);
        }
    }
    return closedRows(s, code, number);
}

UndoAnswer ledgerProcessing(const Session& s, const QString& code, const QString& number)
{
    // An aggregate without GROUP BY returns one row even when nothing matches, so COUNT(*) is what
    // tells an empty processing. MIN(cPZID) skips NULLs, so a single row with a voucher is enough
    // to block the undo.
    const RecordSet sum = s.db->query(QStringLiteral("SELECT MAX(cCoVouchID), MIN(cPZID), MIN(iPeriod), COUNT(*) FROM "
                                                     "Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ? AND cFlag = ?"),
                                      {code, number, s.sysId()});
    if (sum.field(3).toInt() == 0) return UndoAnswer::refused();  // undone meanwhile
    if (!sum.field(1).isNull()) return UndoAnswer::refused(kUndoTransferred, mb::Critical);
    const int firstPeriod = sum.field(2).toInt();
    if (code == QLatin1String("9I") || code == QLatin1String("9J")) {
        // The side the transfer reaches across.
        const QString across = code == QLatin1String("9I") ? QStringLiteral("AP") : QStringLiteral("AR");
        // The lowest period of this side's rows is held against the other side's closed period;
        // closedRows repeats the test with the rows of both sides. With payables closed up to 4, a
        // 9I posted in period 4 stops here.
        if (firstPeriod <= closedPeriodOf(s, across)) return UndoAnswer::refused(closedText(across), mb::Information);
        // GetLaterCoProc returns the type of the created document, not the code of its later use,
        // so "48" tells an advance receipt from an advance payment.
        const QString used = GetLaterCoProc(s, code, number);
        if (!used.isEmpty())
            return UndoAnswer::refused(used == QLatin1String("48") ? kUndoAdvanceReceiptUsed : kUndoAdvancePaymentUsed,
                                       mb::Information);
    } else if (code == QLatin1String("9H")) {
        // The receipt number comes from the MAX(cCoVouchID) read above. Rows of 9H itself do not
        // count as later use.
        const RecordSet later = s.db->query(QStringLiteral("SELECT 1 FROM Ap_Detail WHERE cCoVouchType = '48' AND "
                                                           "cCoVouchID = ? AND cFlag = 'AR' AND cProcStyle <> '9H' LIMIT 1"),
                                            {sum.field(0).value()});
        if (!later.isEmpty()) return UndoAnswer::refused(kUndoRecoveryUsed, mb::Information);
    }
    return closedRows(s, code, number);
}

UndoAnswer merge(const Session& s, const QString& number)
{
    // The join pairs a row of this merge with a later row on the same counter document, belonging
    // to another code or another merge number. If the merge wrote Auto_ID 10, a row 12 on that
    // document blocks it and a row 8 does not.
    const RecordSet later = s.db->query(
        QStringLiteral("SELECT 1 FROM Ap_Detail t1 INNER JOIN Ap_Detail t2 ON t1.cCoVouchType = t2.cCoVouchType AND "
                       "t1.cCoVouchID = t2.cCoVouchID WHERE t1.cProcStyle = 'BZ' AND t1.cCancelNo = ? AND "
                       "(t2.cProcStyle <> 'BZ' OR t2.cCancelNo <> ?) AND t1.cFlag = ? AND t2.cFlag = ? AND "
                       "t1.Auto_ID < t2.Auto_ID LIMIT 1"),
        {number, number, s.sysId(), s.sysId()});
    if (!later.isEmpty()) return UndoAnswer::refused(kUndoMergeUsed, mb::Information);
    return closedRows(s, QStringLiteral("BZ"), number);
}

}  // namespace

int closedPeriodOf(const Session& s, const QString& side)
{
    // A negative answer is raised to 0, so that periods from 1 upwards count as open.
    if (s.sysInfo) return qMax(0, s.sysInfo->LastClosedPeriod(side));
    return side == s.sysId() ? s.lastClosedPeriod : 0;
}

std::optional<std::pair<QString, QString>> firstDocumentOf(const Session& s, const QString& procStyle,
                                                           const QString& cancelNo)
{
    const RecordSet first = s.db->query(QStringLiteral("SELECT cVouchType, cVouchID FROM Ap_Detail WHERE cProcStyle = ? "
                                                       "AND cCancelNo = ? AND cFlag = ? ORDER BY Auto_ID LIMIT 1"),
                                        {procStyle, cancelNo, s.sysId()});
    if (first.isEmpty()) return std::nullopt;
    return std::pair{first.field(0).toString().trimmed(), first.field(1).toString()};
}

QString GetLaterProc(const Session& s, const QString& procStyle, const QString& cancelNo)
{
    // The fallback to the document's own type keeps the answer filled whenever rows exist.
    // UndoNoteProc relies on this to learn whether there is anything to undo on the payables side.
    const auto first = firstDocumentOf(s, procStyle, cancelNo);
    if (!first) return QString();
    const QString later = laterOnDocument(s, s.sysId(), first->first, first->second, procStyle, cancelNo);
    return later.isEmpty() ? first->first : later;
}

QString GetLaterCoProc(const Session& s, const QString& procStyle, const QString& cancelNo)
{
    // The created row is searched on both sides, since a transfer may create its document on the
    // other one. Its own cFlag then limits the second search.
    const RecordSet created = s.db->query(QStringLiteral("SELECT cCoVouchType, cCoVouchID, cFlag FROM Ap_Detail WHERE "
                                                         "cProcStyle = ? AND cCancelNo = ? AND iFlag = 1 ORDER BY Auto_ID "
                                                         "LIMIT 1"),
                                          {procStyle, cancelNo});
    if (created.isEmpty()) return QString();
    const RecordSet later = s.db->query(
        QStringLiteral("SELECT cCoVouchType FROM Ap_Detail WHERE cCoVouchType = ? AND cCoVouchID = ? AND cFlag = ? AND "
                       "(cProcStyle <> ? OR cCancelNo <> ?) ORDER BY Auto_ID LIMIT 1"),
        {created.field(0).value(), created.field(1).value(), created.field(2).value(), procStyle, cancelNo});
    return later.isEmpty() ? QString() : later.field(0).toString();
}

UndoAnswer CanCancelProc(const Session& s, const QString& procStyle, const QString& cancelNo)
{
    const QString code = procStyle.trimmed().toUpper();
    const int kind = GetVouchKind(code);
    // Own postings leave before the exchange test. There a 9M row naming the document already
    // counts as a later posting.
    if (kind >= 1 && kind <= 4) return documentPosting(s, code, cancelNo);

    // A later revaluation of the same document and partner blocks the undo, because it was
    // computed on the state this processing left. It must have both a higher Auto_ID and a later
    // dRegDate, so one of the same day does not block. 9M itself is exempt.
    if (code != QLatin1String("9M")) {
        const RecordSet exchange = s.db->query(
            QStringLiteral("SELECT 1 FROM Ap_Detail t1 INNER JOIN Ap_Detail t2 ON t1.cCoVouchType = t2.cCoVouchType AND "
                           "t1.cCoVouchID = t2.cCoVouchID AND t1.cDwCode = t2.cDwCode WHERE t1.cProcStyle = '9M' AND "
                           "t2.cProcStyle = ? AND t2.cCancelNo = ? AND t1.cFlag = ? AND t2.cFlag = ? AND "
                           "t1.Auto_ID > t2.Auto_ID AND t1.dRegDate > t2.dRegDate LIMIT 1"),
            {code, cancelNo, s.sysId(), s.sysId()});
        if (!exchange.isEmpty()) return UndoAnswer::refused(kUndoLaterExchange, mb::Information);
    }

    // At least one receipt or payment row without a voucher must remain on this side, else the
    // refusal is silent.
    if (code == QLatin1String("9P")) {
        const RecordSet free = s.db->query(
            QStringLiteral("SELECT 1 FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ? AND cVouchType IN ('48', '49') "
                           "AND cPZID IS NULL AND cFlag = ? LIMIT 1"),
            {code, cancelNo, s.sysId()});
        if (free.isEmpty()) return UndoAnswer::refused();
        return closedRows(s, code, cancelNo);
    }
    if (isOneOf(code, {"9A", "9B", "9C", "9D", "9E", "TP"})) return noteProcessing(s, code, cancelNo);
    if (isOneOf(code, {"9I", "9J", "9K", "9L", "9N", "9F", "9G", "9H", "9M"})) return ledgerProcessing(s, code, cancelNo);
    if (code == QLatin1String("BZ")) return merge(s, cancelNo);
    return UndoAnswer::refused(kUndoErrorType, mb::Critical);
}

}  // namespace arap
