#pragma once
// The open documents of a side: the rows of the views AR_cancel1/3 and
// AP_cancel1/3 (by document / by line) that still carry an open foreign
// amount, of the kinds a mask asks for, under the caller's condition and
// the user's data rights. Transfers, merges, the endorsement against
// payables and the bad-debt occurrence list their documents through it.
//
// The caller's condition is a filter over the views' columns (values
// bound, names checked against the column list before any SQL is built).
// The query writes nothing, shows nothing and passes every error up.
#include "platform/db/RecordSet.h"
#include "platform/db/SqlValue.h"
#include "platform/refer/ReferFilter.h"

#include <QString>
#include <optional>

namespace arap {

struct Session;

// Kinds of open documents, OR-ed into a mask; a mask of 0 asks for
// receipts and payments (types "4…"), a mask without any of these bits
// adds no kind condition at all.
inline constexpr int kOpenInvoices = 1;
inline constexpr int kOpenOtherDocs = 2;
inline constexpr int kOpenAdvances = 4;
inline constexpr int kOpenContracts = 8;

// Verification by document line: the level that reads the by-line views.
inline constexpr int kLevelByLine = 3;

inline constexpr int kOpenVouchError = 50800;

// The statement from " FROM " on, with its bound values, for a caller that
// puts its own select list in front and its own order behind.
struct OpenVouchStatement {
    QString sysId;  // the side queried: "AR" or "AP"
    QString view;   // e.g. "AR_cancel1"
    // " FROM <view> v WHERE …"; columns as "v.<name>". The by-document
    // view's rows without receipts when no receipts or advances are asked.
    QString from;
    SqlParams params;

    // Runs "SELECT " + select + from + " ORDER BY " + order and the
    // tie-breakers (type, number, line key, contract row). Both lists name
    // view columns ("cVouchID, iRAmount_f", "dVouchDate desc"); "*" selects
    // every column. A name outside the views raises "<owner>没有列[<name>]"
    // before any SQL runs.
    RecordSet open(const Session& s, const QString& select, const QString& order = QString()) const;
};

// The column of the views a name means, as "v.<name>"; empty when the
// views have none of that name (compared without case).
QString OpenVouchColumn(const QString& name);

// "AR" or "AP" as given; anything else means the session's side.
QString OpenVouchSide(const Session& s, const QString& sysId);

// The verification level of a side: this side's option ApHXStyle, the
// other side's AccInformation row '01' (missingOther when it has none).
int OpenVouchLevel(const Session& s, const QString& sysId, int missingOther);

// The statement without a select list. Its level is the side's own
// (another side without its '01' row reads by document).
// An empty condition raises before any SQL.
OpenVouchStatement GetOpenVouchSql(const Session& s, const ReferFilter& condition, const QString& sysId, int kindMask);

// Every column of the open rows, ordered by date, type, number, line key
// and contract row (nulls first on both databases), so a list and an
// automatic run repeat. The level, when not given, is the named side's
// option.
RecordSet GetOpenVouchRst(const Session& s, const ReferFilter& condition, const QString& sysId, int kindMask,
                          std::optional<int> level = std::nullopt);

}  // namespace arap
