#pragma once
// Month-end of one side: the month to close next, the checklist run before
// closing it, the documents and processings behind each checklist row, the
// closing itself and the reopening of the last closed month. No window:
// every answer comes back with the text and box flags the window shows.
//
// The closed flag of a month lives in the account set (GL_mend, one column
// per side), the side's maximum closed month with the login (code 202).
// The flag is the truth: closing and reopening commit it first, switching
// it only from the state they expect (a second closing of the month finds
// it closed), and record the login's month after; the flag is put back
// when the login refuses. A run stopped between the two is completed from
// the flags at the next login and before the next closing or reopening
// (Login::AlignClosedMonth).
#include "platform/session/Progress.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace arap {

struct Session;
class SysInfo;

// The month after the last: every month of the year is closed.
inline constexpr int kAllMonthsClosed = 13;

// The larger of the last closed period + 1 and the side's first period;
// 13 when all twelve are closed.
int MonthToClose(const SysInfo& info);

// The lists behind the checklist rows.
enum class EndKind {
    Unaudited = 1,           // documents and the linked system's invoices not audited
    UnauditedReceipts = 2,   // receipts (AR) / payments (AP) not audited
    DocumentsNoVoucher = 3,  // documents without voucher
    ReceiptsNoVoucher = 4,   // receipts / payments without voucher
    NotesNoVoucher = 5,      // note processings without voucher
    OthersNoVoucher = 6,     // other processings without voucher
    Contracts = 7,           // contract settlements not audited
};

// Whether contract management is in use (it has a start date).
bool UsesContracts(const SysInfo& info);
// The kinds in checklist order: 1, 7 (with contracts), 2, 3, 4, 5, 6.
QList<EndKind> ChecklistKinds(bool withContracts);
// "本年" when the last closed period is 11, else "截止到本月".
QString ChecklistPrefix(const SysInfo& info);
// The checklist captions, in checklist order.
QStringList ChecklistCaptions(const Session& s);
// The detail list's entries, one per checklist row in the same order.
QStringList DetailEntries(const Session& s);
// The kind of a detail-list entry (0-based); nullopt out of range.
std::optional<EndKind> DetailKindOfEntry(bool withContracts, int entry);

// First and last day of month m, and whether a document's date must also
// be on or after the first day (RegDateRefer 0) or only on or before the
// last (1).
struct MonthWindow {
    QDate first;
    QDate last;
    bool fromFirst = true;
};
MonthWindow MonthWindowOf(const Session& s, int m);

struct ChecklistRow {
    EndKind kind = EndKind::Unaudited;
    QString caption;
    bool yes = true;  // "是": nothing found
    QString answer() const { return yes ? QStringLiteral("是") : QStringLiteral("否"); }
};

struct MonthEndChecklist {
    int month = 0;
    QList<ChecklistRow> rows;
    // The closing rule of the options AllZDMonthEnd and RegDateRefer.
    bool canClose = false;
    std::optional<bool> yes(EndKind kind) const;
};

// Called before each test of the checklist: tests done, tests in all, the
// caption of the next one.
using MonthEndProgress = Progress;

// Runs every test of the checklist for month m (existence queries, values
// bound) and the closing rule. Raises the database's error.
MonthEndChecklist CheckMonthEnd(const Session& s, int m, const MonthEndProgress& progress = {});
// Whether the processings the voucher options (HXNeedZd, YscysNeedZd,
// RedStrikeNeedZd) make voucher-bearing all have their vouchers up to m;
// stops at the first that still needs one.
bool CheckNeedZdDone(const Session& s, int m);
// The closing rule over answered rows.
bool ClosingRuleHolds(const MonthEndChecklist& c, bool allZdMonthEnd, int regDateRefer);

// One line of a detail list: type name, number, date, partner ("code
// name"); the balance column stays empty.
struct EndDetailRow {
    QString typeName;
    QString number;
    QString date;
    QString partner;
    QString balance;
};
// The documents and processings behind one checklist row for month m.
// Raises the database's error.
QList<EndDetailRow> LoadEndDetail(const Session& s, int m, EndKind kind);

// What a closing or reopening answers: success or the refusal, with the
// message and its box flags. A closing refused because the checklist no
// longer lets it close carries the new answers.
struct MonthEndAnswer {
    bool ok = false;
    QString text;
    int flags = 0;
    std::optional<MonthEndChecklist> checklist;
};

// "一月" ... "十二月"; empty outside 1-12.
QString MonthName(int month);

// What the write hook (Session::beforeWrite) is called with before the
// login records a closed month.
inline const QString kRecordClosedMonth = QStringLiteral("GetAccInfo(202)");

inline const QString kChecklistChanged = QStringLiteral("结账检查结果已变化，请重新检查。");

// Closes month m: a month already closed is refused with its name +
// "已结账"; the linked sales (AR) or purchasing (AP) system must have
// closed m, the checklist is run again and must still allow closing, then
// the flag and the login's month change and the system information is read
// again.
MonthEndAnswer CloseMonth(const Session& s, int m, const MonthEndProgress& progress = {});
// Reopens the last closed month k: refused while the general ledger has
// closed k or the year is carried forward; otherwise the login's month goes
// to k - 1 and k's flag is cleared (a month another session reopened
// meanwhile: its name + "未结账"), and the system information is read again.
MonthEndAnswer ReopenLastMonth(const Session& s);

}  // namespace arap
