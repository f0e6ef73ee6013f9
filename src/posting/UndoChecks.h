#pragma once
// Whether a posted processing (or a document's own posting) may be undone:
// nothing built on it later, no voucher, no closed month touched, and for
// notes the note register agreeing. The checks only read; they run before
// the undo's transaction, under the partner locks of the undo list, and
// show nothing: the answer carries the text and the box flags for the
// window. Database errors pass up.
#include <QString>
#include <optional>
#include <utility>

namespace arap {

struct Session;

// The answer of a check or of an undo: allowed/done, or refused with the
// text to show (empty for a silent refusal) and the box flags.
struct UndoAnswer {
    bool ok = false;
    QString text;
    int flags = 0;

    static UndoAnswer allowed() { return {true, QString(), 0}; }
    static UndoAnswer refused(const QString& text = QString(), int flags = 0) { return {false, text, flags}; }
};

inline const QString kUndoTransferred = QStringLiteral("已转账,不能恢复");
inline const QString kUndoArClosed = QStringLiteral("应收系统已结账,不能恢复");
inline const QString kUndoApClosed = QStringLiteral("应付系统已结账,不能恢复");
inline const QString kUndoLaterExchange = QStringLiteral("已做过汇兑损益,不能取消!");
inline const QString kUndoAdvanceReceiptUsed = QStringLiteral("已形成预收款并被使用,不能恢复");
inline const QString kUndoAdvancePaymentUsed = QStringLiteral("已形成预付款并被使用,不能恢复");
inline const QString kUndoRecoveryUsed = QStringLiteral("已做后续操作,不能恢复");
inline const QString kUndoMergeUsed = QStringLiteral("并账后已做过其他处理,不能取消!");
inline const QString kUndoErrorType = QStringLiteral("error type");

// The code of the earliest row (by Auto_ID) of this side that names the
// document of the processing's first row, as its own number or as the
// document it processes, and belongs to another posting (code or number
// differing); that document's own type when there is none; "" when the
// processing has no rows on this side.
QString GetLaterProc(const Session& s, const QString& procStyle, const QString& cancelNo);

// The counter type of the earliest row of another posting that processes
// the document the processing created (its first row of iFlag 1), on that
// row's side; "" when there is none or nothing was created.
QString GetLaterCoProc(const Session& s, const QString& procStyle, const QString& cancelNo);

// The document (type, number) of the processing's first row on this side;
// none when it has no rows there.
std::optional<std::pair<QString, QString>> firstDocumentOf(const Session& s, const QString& procStyle,
                                                           const QString& cancelNo);

// Whether the processing may be undone now.
UndoAnswer CanCancelProc(const Session& s, const QString& procStyle, const QString& cancelNo);

// The last closed period of a side ("AR"/"AP"): the login's system
// information, else the session's own for its side (0 for the other).
int closedPeriodOf(const Session& s, const QString& side);

}  // namespace arap
