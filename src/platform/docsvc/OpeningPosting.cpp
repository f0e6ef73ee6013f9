/*
 * Reads and writes the condition text of a sign or cancel-sign request, and takes back the
 * period-0 ledger rows of an opening document by side, type and number. The undo learns the
 * partner from the rows themselves, then hands a request built without a document head to
 * CancelOwnPosting, which does the checks, the locking and the delete.
 */
#include "platform/docsvc/OpeningPosting.h"

#include "platform/db/Db.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/session/Direction.h"

namespace arap {

namespace {

const QString kNoLocks = QStringLiteral("没有记录锁服务，不能弃审。");

}  // namespace

QString openingClosedRefusal(const Session& s) { return s.lastClosedPeriod >= 1 ? kOpeningClosed : QString(); }

std::optional<SignCondition> readSignCondition(const QString& condition, const QString& keyName)
{
    QDomDocument holder;
    const QDomElement e = messageElement(condition, holder);
    if (e.isNull()) return std::nullopt;
    const RowValues c = RowValues::fromElement(e);
    return SignCondition{c.value(keyName).trimmed(), c.value(QStringLiteral("cVouchType")).trimmed(),
                         c.value(QStringLiteral("cVouchID")).trimmed(), c.value(QStringLiteral("Zorvts")).trimmed(),
                         xmlFlag(c.value(QStringLiteral("bFirst")))};
}

QString signConditionText(const QString& keyName, const SignCondition& c)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("condition"));
    e.setAttribute(QStringLiteral("type"), QStringLiteral("0"));
    e.setAttribute(keyName, c.key);
    if (!c.version.isEmpty()) e.setAttribute(QStringLiteral("Zorvts"), c.version);
    e.setAttribute(QStringLiteral("cVouchType"), c.type);
    e.setAttribute(QStringLiteral("cVouchID"), c.number);
    if (c.opening) e.setAttribute(QStringLiteral("bFirst"), QStringLiteral("true"));
    doc.appendChild(e);
    return doc.toString(-1);
}

DocAnswer cancelOpeningRows(const Session& s, const QString& type, const QString& number, const QString& documentName)
{
    const OwnPosting posting{s.side, type, number};
    // One row is enough: it proves that something was posted and supplies the partner code for the
    // partner lock.
    const RecordSet own = s.db->query(QStringLiteral("SELECT cDwCode FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? "
                                                     "AND cCancelNo = ? AND iPeriod = 0 LIMIT 1"),
                                      {sideText(s.side), type, posting.cancelNo()});
    // Nothing posted and nothing stored: nothing to take back.
    if (own.isEmpty()) return DocAnswer::done();
    // Tested here so that the refusal names the missing lock service; CancelOwnPosting would
    // report the document as locked.
    if (!s.locks) return DocAnswer::refused(kNoLocks);
    CancelAuditRequest r;
    r.posting = posting;
    // No head is read here, and a blank checker would be refused as not audited.
    r.checker = QStringLiteral("期初");
    r.partner = own[QStringLiteral("cDwCode")].toString();
    r.documentName = documentName;
    // There are no marks to clear, but an empty function would make CancelOwnPosting refuse.
    r.clearMarks = [] { return true; };
    return CancelOwnPosting(s, r);
}

}  // namespace arap
