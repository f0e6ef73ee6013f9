#pragma once
// A document's own posting in the detail ledger (processing code = the
// document type, processing number "JZ" + type + number, always with the
// side) and the one cancel-audit routine every family goes through: the
// cards, the batch lists and the undo of a document's own posting.
//
// Every family's audit builds the clsBill of its own rows and writes it
// with the ledger's WriteOwnRows (platform/ledger/LedgerWriter.h), in the
// audit's transaction; CancelOwnPosting is the one routine that removes
// own rows.
#include "platform/db/RecordSet.h"
#include "platform/db/SqlValue.h"
#include "platform/docsvc/DocAnswer.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/session/Session.h"

#include <QDate>
#include <QString>
#include <functional>

namespace arap {

// The refusals of the routine.
inline const QString kNotAudited = QStringLiteral("该单据尚未审核，不能弃审。");
inline const QString kAuditedByProcessing = QStringLiteral("该单据由其他处理生成，不能弃审。");
inline const QString kVouchered = QStringLiteral("该单据已经制凭证，不能弃审。");
inline const QString kProcessedFurther = QStringLiteral("已做过后续处理，不能弃审。");
inline const QString kPostingMonthClosed = QStringLiteral("单据记账月份已经结账，不能弃审。");
inline const QString kLockedSuffix = QStringLiteral("被锁定，请稍侯再试。");
// Opening rows (period 0) stay as they are once a month is closed.
inline const QString kOpeningClosed = QStringLiteral("    系统第一个月份已经结账，\r\r不能对期初余额进行增删改!");
inline const QString kCancelAuditOperation = QStringLiteral("单据弃审");
// An invoice settled on the spot writes a cash settlement, not built yet:
// both invoice families refuse its audit alike.
inline const QString kCashSettledNotYet = QStringLiteral("现结发票暂不能审核。");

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
    // Whether the document still is as located. A refusal read while
    // another session changed the document is no refusal of its own: the
    // card's default text (stale) fits it. Empty: not asked.
    std::function<bool()> stillAsLocated;
};

// Cancels the audit in the caller's transaction: refuses when the document
// is not audited, was posted by another processing, carries a voucher, is
// named by any other posting of the side (the earliest such row chooses
// the text), or its posting month is closed; then, holding the partner
// lock ("90"/"91") and the voucher-making lock ("ZD", key = the own
// number), checks again, clears the marks and deletes the own rows. The
// locks are released before it returns. Database failures throw.
DocAnswer CancelOwnPosting(const Session& s, const CancelAuditRequest& r);

// When a document's own posting goes into the ledger: on the login date
// when RegDateRefer is 1, else on the document date, in that date's period.
// A date outside the year, or in a closed period, is refused with the text
// that points to the option.
struct PostingDate {
    int period = 0;
    QDate regDate;
    QString refusal;  // "" when the posting may be written
};
PostingDate OwnPostingDate(const Session& s, const QDate& documentDate);

// The own posting of an other document (Ap_Vouch head row): one head row
// on the side's natural column, negative when the document is red, posted
// in the period and on the date the audit chose.
clsBill OwnBillOfOtherDocument(const Session& s, const RecordSet& head, int period, const QDate& regDate);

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

// The refusal for a later posting of the code, worded as the undo words
// it; "已做过后续处理，不能弃审。" for any other code.
QString LaterPostingRefusal(const QString& procStyle);

}  // namespace arap
