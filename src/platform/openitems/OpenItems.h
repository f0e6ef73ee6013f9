#pragma once
// Open items as sets. The reader gathers the open amounts of every
// document kind of a selection with one UNION ALL, built from the table
// of kinds (DocKinds.h), into the connection's temporary table
// tmp_openitems, and reads them back in the order a matching function
// needs: partner, currency, due date, date, type, number, line. The
// writer applies a list of changes to open amounts with one UPDATE ...
// FROM per table (the changes travel in the temporary table
// tmp_openchanges, filled by bound batches), checking the versions the
// reader gave and refusing an open amount that would change sign or pass
// its document's amount, with nothing written. The undo gives back what
// the ledger rows of a processing number lowered and removes those rows.
//
// Matching itself is no part of this: a pure function over the reader's
// sorted items yields the writer's changes.
//
// Writer and undo run in the caller's transaction (outside one they
// raise Error) and write through the session's write door.
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "platform/docsvc/DocAnswer.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/session/Session.h"

#include <QDate>
#include <QVariant>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace arap {

struct OpenItemSelection {
    Side side = Side::AR;
    QStringList partners;           // empty: every partner
    QString currency;               // empty: every currency
    QString department, person;     // empty: any
    QDate from, to;                 // document date; invalid: open
    QDate dueFrom, dueTo;           // due date; invalid: open
    QList<DocFamily> families;      // empty: every family that keeps open amounts
    bool auditedOnly = false;
};

struct OpenItem {
    QString type;
    qint64 docKey = 0;
    qint64 lineKey = 0;  // the document's key again where the open amount is the head's
    QString number;
    QString partner, currency, department, person;
    QString date, due;   // ISO dates as stored
    Money open, openF;   // in the document's sign
    Money amount, amountF;
    qint64 version = 0;  // the head's version when read
};

// Gathers the selection into tmp_openitems (emptied first); the number of
// items.
int gatherOpenItems(const Session& s, const OpenItemSelection& selection);
// The gathered items in matching order.
QList<OpenItem> gatheredOpenItems(const Session& s);

// A line (or head) as its caller already read it, with the columns
// openStoredColumns names, in the transaction the change is applied in:
// the writer then does not read it again (its version is still checked
// by the write).
struct OpenStored {
    qint64 docKey = 0, lineKey = 0, version = 0;
    Money amount, amountF, open, openF;  // open: the open (or settled) columns as the kind keeps them
    QVariant quantity, openQuantity;     // head-level kinds
    QVariant inDate;                     // kinds that stamp dInDate
    bool counted = true;                 // receipt lines: counts in the head's open amount
};

// The select list of what the writer needs of a kind's line (or head),
// the head aliased h and the lines l; openStoredAt reads it back from
// column `first` of row `row`.
const QString& openStoredColumns(const DocKind& kind);
OpenStored openStoredAt(const DocKind& kind, const RecordSet& rs, int row, int first);

// A change of one open amount: the amount settled (positive lowers the
// open amount of a blue document, negative restores it; in the
// document's sign), on the line (or head) key of the type's table.
// version: the head's version the change was computed from, -1 for
// whatever is stored. whole: the whole open amount is settled (the
// amounts are then ignored).
struct OpenChange {
    QString type;
    qint64 lineKey = 0;
    Money amount, amountF;
    qint64 version = -1;
    bool whole = false;
    std::optional<OpenStored> stored;  // empty: the writer reads the line
    Money localSlack;  // the local open amount may pass its range by this much
};

struct OpenWriteOptions {
    bool checkLocal = true;  // false: local open amounts are not checked (rates recomputed)
};

inline const QString kOpenItemMissing = QStringLiteral("内部错误：NO Find!");

// Applies the changes. Refused, with nothing written: a line that is not
// there (kOpenItemMissing), a version another write passed (kStale), an
// open amount that would change sign or pass its amount (kBillHxShort).
// Every document changed goes up one version.
DocAnswer applyOpenChanges(const Session& s, const QList<OpenChange>& changes, const OpenWriteOptions& options = {});

// Gives back every open amount the side's ledger rows of the processing
// number lowered (rows with iFlag below 3, on their counter document: the
// line of iBVid, the receipt line of iCoClosesID, an other document
// itself) and deletes the processing's rows of the side. The number of
// ledger rows removed.
int undoOpenItems(const Session& s, const QString& cancelNo);

}  // namespace arap
