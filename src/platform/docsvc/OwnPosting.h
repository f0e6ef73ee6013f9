#pragma once
// A document's own posting in the detail ledger (processing code = the
// document type, processing number "JZ" + type + number, always with the
// side) and the one cancel-audit routine every family goes through: the
// cards, the batch lists and the undo of a document's own posting.
#include "platform/db/SqlValue.h"
#include "platform/docsvc/DocSession.h"

#include <QString>
#include <functional>

namespace arap {

struct OwnPosting {
    QString side;    // cFlag
    QString type;    // cVouchType = cProcStyle
    QString number;  // cVouchID

    QString cancelNo() const { return QStringLiteral("JZ") + type + number; }
};

// The answer of a service operation: done, or refused with a reason (which
// may be empty: the card then shows its default text).
struct DocAnswer {
    bool ok = false;
    QString reason;

    static DocAnswer done() { return {true, QString()}; }
    static DocAnswer refused(const QString& reason = QString()) { return {false, reason}; }
};

// The refusals of the routine.
inline const QString kNotAudited = QStringLiteral("该单据尚未审核，不能弃审。");
inline const QString kAuditedByProcessing = QStringLiteral("该单据由其他处理生成，不能弃审。");
inline const QString kVouchered = QStringLiteral("该单据已经制凭证，不能弃审。");
inline const QString kProcessedFurther = QStringLiteral("已做过后续处理，不能弃审。");
inline const QString kPostingMonthClosed = QStringLiteral("单据记账月份已经结账，不能弃审。");
inline const QString kLockedSuffix = QStringLiteral("被锁定，请稍侯再试。");
inline const QString kCancelAuditOperation = QStringLiteral("单据弃审");

struct CancelAuditRequest {
    OwnPosting posting;
    // The document as the family located it (version already compared).
    QString checker;
    QString voucherMark;  // cPZID of the head, or the voucher link of its lines
    QString partner;      // partner code: the key of the partner lock
    // Put before the lock refusal; empty: "该单据".
    QString documentName;
    // Refusals of the family beyond the ledger's (receipt lines written
    // off, ...); "" when none.
    std::function<QString()> familyChecks;
    // Clears the checker and raises the version when the document still is
    // as located; false when it changed meanwhile (nothing written then).
    std::function<bool()> clearMarks;
};

// Cancels the audit in the caller's transaction: refuses when the document
// is not audited, was posted by another processing, carries a voucher, is
// named by any other posting of the side (the earliest such row chooses
// the text), or its posting month is closed; then, holding the partner
// lock ("90"/"91") and the voucher-making lock ("ZD", key = the own
// number), checks again, clears the marks and deletes the own rows. The
// locks are released before it returns. Database failures throw.
DocAnswer CancelOwnPosting(const DocSession& s, const CancelAuditRequest& r);

// A statement over the ledger with its values.
struct LedgerSearch {
    QString sql;
    SqlParams params;
};

// The earliest row of the side, other than the document's own posting,
// that names the document as its own number or as the document it
// processes (column cProcStyle). Two indexed searches: it never reads a
// side's whole ledger.
LedgerSearch LaterPostingSearch(const OwnPosting& p);

// Whether own rows of the posting exist.
bool OwnRowsExist(const DocSession& s, const OwnPosting& p);

// The refusal for a later posting of the code, worded as the undo words
// it; "已做过后续处理，不能弃审。" for any other code.
QString LaterPostingRefusal(const QString& procStyle);

}  // namespace arap
