// What auditing an other document writes: the checker on the head and the
// document's own detail-ledger row (processing code = type, number "JZ" +
// type + number), posted in the side's natural column on the login date or
// the document date as RegDateRefer says; and its undo through the common
// cancel-audit routine.
#include "platform/docsvc/DocSql.h"
#include "platform/docsvc/OpeningPosting.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/session/Direction.h"
#include "platform/docsvc/SetAudit.h"
#include "platform/docsvc/other/VouchRules.h"

namespace arap::otherdoc {

namespace {

// Returned by cancelAuditDoc when the session carries no lock service.
const QString kNoLocks = QStringLiteral("没有记录锁服务，不能弃审。");

}  // namespace

// Settles the posting date before touching anything, so a refused date leaves the head as it was.
// The head is then marked at loc.version, and only when that succeeds is the ledger row written.
DocAnswer auditDoc(const Session& s, const Located& loc)
{
    const PostingDate when = OwnPostingDate(s, loc.row[QStringLiteral("dVouchDate")].toDate());
    if (!when.refusal.isEmpty()) return DocAnswer::refused(when.refusal);

    // An operator without a name signs with the id, so the checker is blank only if both are.
    const QString checker = s.operatorName.isEmpty() ? s.operatorId : s.operatorName;
    if (!updateAtVersion(s, kHead, {{QStringLiteral("cCheckMan"), checker}}, loc.autoId, loc.version)) return DocAnswer::refused();
    WriteOwnRows(s, OwnBillOfOtherDocument(s, loc.row, when.period, when.regDate));
    return DocAnswer::done();
}

// Differs from auditDoc in three ways: openingClosedRefusal guards it, the row goes to period 0 on
// the document's own date whatever OwnPostingDate would say, and the amounts are what is still
// open.
DocAnswer auditOpeningDoc(const Session& s, const Located& loc)
{
    if (const QString r = openingClosedRefusal(s); !r.isEmpty()) return DocAnswer::refused(r);
    const QString checker = s.operatorName.isEmpty() ? s.operatorId : s.operatorName;
    if (!updateAtVersion(s, kHead, {{QStringLiteral("cCheckMan"), checker}}, loc.autoId, loc.version)) return DocAnswer::refused();
    clsBill b = OwnBillOfOtherDocument(s, loc.row, 0, loc.row[QStringLiteral("dVouchDate")].toDate());
    // The open amount (carried over documents may be partly settled).
    const bool blue = blueOf(loc.row[QStringLiteral("bd_c")].toBool(), s.side);
    // Replaces the amounts set by OwnBillOfOtherDocument. With 1000 on the document and 300 in
    // iRAmount, the row carries 300, signed by blue.
    b.iAmount = signedAmount(loc.row[QStringLiteral("iRAmount")].toMoney(), blue);
    b.iAmount_f = signedAmount(loc.row[QStringLiteral("iRAmount_f")].toMoney(), blue);
    WriteOwnRows(s, b);
    return DocAnswer::done();
}

// Documents with a refused posting date or a checker already set are left out silently; the others
// go to auditSet in one call.
QList<qint64> auditDocSet(const Session& s, const QList<Located>& docs)
{
    QList<SetAuditItem> items;
    for (const Located& loc : docs) {
        const PostingDate when = OwnPostingDate(s, loc.row[QStringLiteral("dVouchDate")].toDate());
        if (!when.refusal.isEmpty() || !loc.checker.isEmpty()) continue;
        // The row is built only when the callback runs. It holds loc by reference, so docs must
        // outlive the auditSet call, while when is copied because it ends with each pass of the
        // loop.
        items.append({loc.autoId, loc.version, OwnPosting{s.side, loc.type, loc.number}, [&s, &loc, when] {
                          clsBillList one;
                          one.Add(std::make_shared<clsBill>(OwnBillOfOtherDocument(s, loc.row, when.period, when.regDate)));
                          return one;
                      }});
    }
    const QString checker = s.operatorName.isEmpty() ? s.operatorId : s.operatorName;
    return auditSet(s, kHead, {{QStringLiteral("cCheckMan"), checker}}, items);
}

DocAnswer cancelAuditDoc(const Session& s, const Located& loc)
{
    if (!s.locks) return DocAnswer::refused(kNoLocks);
    // The request carries what was read at locating time; both callbacks compare against that same
    // version.
    CancelAuditRequest r;
    r.posting = OwnPosting{s.side, loc.type, loc.number};
    r.checker = loc.checker;
    r.voucherMark = loc.row[QStringLiteral("cPZID")].toString();
    r.partner = loc.partner;
    const qint64 autoId = loc.autoId;
    const qint64 version = loc.version;
    // Writing NULL removes the checker. Audited::Yes is passed because the head being changed is
    // an audited one.
    r.clearMarks = [&s, autoId, version] {
        return updateAtVersion(s, kHead, {{QStringLiteral("cCheckMan"), SqlValue(kNull)}}, autoId, version, Audited::Yes);
    };
    r.stillAsLocated = [&s, autoId, version] { return isAtVersion(s, kHead, autoId, version); };
    return CancelOwnPosting(s, r);
}

}  // namespace arap::otherdoc
