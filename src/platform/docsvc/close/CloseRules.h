#pragma once
// The rules of receipts ("48") and payments ("49"), tables Ap_CloseBill
// (head, key iID) and Ap_CloseBills (lines of kind iType 0 receivable or
// payable, 1 advance, 2 other expense), over the common row layer: their
// columns, the fields a card edits and what each derives, the checks
// before a save, and the contract payment alarm of a saved payment.
// CloseBillBO runs them; the card reads only its names and texts here.
#include "platform/docsvc/DocKinds.h"
#include "platform/docsvc/DocRows.h"
#include "platform/docsvc/DocAnswer.h"
#include "platform/docsvc/RowColumns.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/Session.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace arap::closebill {

inline const QString kReceipt = ownReceiptType(Side::AR);
inline const QString kPayment = ownReceiptType(Side::AP);
// Line kinds.
constexpr int kOwnKind = 0;
constexpr int kAdvanceKind = 1;
constexpr int kExpenseKind = 2;

// ---- columns (CloseColumns.cpp)

// The head's columns: those the card fills, then those only the service
// writes. The partner's caption depends on the side.
const Columns& headColumns(Side side);
// The line's columns; iRAmt, iRAmt_f and bPrePay are set by the service
// from the line before every write.
const Columns& lineColumns();
QStringList headFields(Side side);
QStringList bodyFields(Side side);
// The head's flags, carried as "True"/"False" in the rowsets.
const QStringList& headFlags();

inline const HeadTable kHead{DocTable::CloseHead, QStringLiteral("iID"), QStringLiteral("Zorvts"), QStringLiteral("cCheckMan")};
LineTable lineTable();

// The number kind of a bill type on the side: "RR", "RP", "PR", "PP".
QString numberKind(Side side, const QString& type);
// The name of a line kind on the side ("应收款", "预付款", "其他费用", ...),
// and the kind of a name or code text; -1 when it is none.
QString kindName(Side side, int kind);
int kindOf(Side side, const QString& text);

// ---- fields (CloseFields.cpp)

// A new card's head: the side, type and opening flag, the login date, the
// operator and the local currency at rate 1.
RowValues blankHead(const Session& s, const QString& type, bool opening);
// Applies one edited head field, or field of body line `row` (1-based,
// added when missing), and what it derives; false with the reason when the
// value is refused.
bool applyHeadField(const Session& s, DocRows& d, const QString& key, const QString& value, QString& errText);
bool applyBodyField(const Session& s, DocRows& d, int row, const QString& key, const QString& value, QString& errText);
// Fills the defaults of body line `row`: the first kind, the head's
// partner, department and person, and the head amount not yet on lines.
void fillLineDefaults(const Session& s, DocRows& d, int row);
// The flags of the head as the rowsets carry them ("True"/"False").
void flagsAsText(RowValues& head);

// ---- checks (CloseChecks.cpp)

inline const QString kDuplicateNumber = QStringLiteral("单据编号重复");
inline const QString kDateMonthClosed = QStringLiteral("单据日期所在月已结账，请重新输入日期");
inline const QString kUnbalanced = QStringLiteral("表头金额与表体金额不平衡。");
inline const QString kForeignNeedsRate = QStringLiteral("外币单据必须输入汇率！");
inline const QString kFromBank = QStringLiteral("网上银行的付款单不能删改。");
inline const QString kToBank = QStringLiteral("已导出到网上银行付款单不能删改。");
inline const QString kNoteBill = QStringLiteral("票据生成的结算单不能删除。");
inline const QString kClaimCentre = QStringLiteral("报账中心生成的结算单不能删改。");

// The first reason the bill may not be saved, "" when it may; the lines
// are tidied (kind names, the open amounts and advance marks the service
// keeps). `provisional` is the number the service last offered for the
// type (a head that still carries it was not typed).
QString checkBill(const Session& s, DocRows& d, bool isNew, const QString& provisional);
// Why a stored bill (head row of Ap_CloseBill) may not be changed or
// deleted by the card: bank flags, a note's bill (delete only, unless the
// note itself deletes it), the expense-claim centre; "" when it may.
QString sourceRefusal(const RecordSet& stored, bool deleting, bool byNote);
// The refusal of a write on the head's partner and department or any
// line's partner; "" when the session may write them all.
QString billRightRefusal(const Session& s, const QString& partner, const QString& department, const QStringList& linePartners);

// ---- audit (CloseAudit.cpp)

inline const QString kBankUnconfirmed = QStringLiteral("网上银行尚未支付确认的付款单不能审核。");
inline const QString kBankNoCancel = QStringLiteral("网上银行的付款单不能弃审。");

// The own posting of a bill (head row of Ap_CloseBill, its lines by ID):
// per line a row in the counter column (kind 2 with iFlag 10, kind 1 an
// advance), and for a daily bill one settlement row (iFlag 6) in the side
// column; the side's own type posts as it is, the other type negated.
// A batch passes `styleAccounts` to look each settlement style's account
// up once (style and currency → account).
clsBillList ownBillsOfBill(const Session& s, const RecordSet& head, const RecordSet& lines, bool opening,
                           QHash<QString, QString>* styleAccounts = nullptr);
// Audits the located bill in the caller's transaction: refuses an audited
// or cash-settled bill, a bill of a closed month (empty reason) and a
// payment exported to online banking the bank has not confirmed; marks the
// checker, raises the version and writes the own posting.
DocAnswer auditBill(const Session& s, const RecordSet& head, bool opening);
// A bill as stored: its head row and its lines by ID.
struct StoredBill {
    RecordSet head, lines;
};
// The batch audit's form of auditBill for many bills at once, in the
// caller's transaction: the same refusals, each refused bill passed over
// (and one whose own rows exist already), the heads marked by one UPDATE
// at their versions and the own postings written by the ledger writer's
// batch form. The keys audited, in the order given.
QList<qint64> auditBillSet(const Session& s, const QList<StoredBill>& bills, bool opening);
// Cancels the audit through the common cancel-audit routine; a bill from
// online banking, a line already verified or a head verification mark is
// refused.
DocAnswer cancelAuditBill(const Session& s, const RecordSet& head);

// ---- contract payment alarm (ContractAlarm.cpp)

// The alarm of a saved payment on the payables side: one element "合同"
// for each contract the bill names (head or line) that has a main contract
// and a ratio, when the payments naming it exceed the ratio times the
// receivables side's receipts naming the main contract; "" when there is
// none (and always on the receivables side).
QString contractAlarm(const Session& s, qint64 billId);

}  // namespace arap::closebill
