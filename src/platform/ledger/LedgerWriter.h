#pragma once
// The one writer of detail-ledger rows (Ap_Detail): the single-bill writer,
// the two batch writers and the own posting of a document. Nothing else
// inserts into Ap_Detail.
//
// Every writer runs inside the caller's open transaction on the session's
// connection and raises an Error when none is open, so no caller can store
// half a posting; commit and rollback are the caller's. Rows are stored in
// the order of the bills and their lines, each write going through the
// session's write hook.
//
// Row rules shared by the bill writers: the bill's bd_c alone picks the
// debit or the credit columns and a negative (red) amount stays negative
// there; amounts are rounded half away from zero to two decimals; a head
// row's quantity is rounded to the session's quantity decimals, a line's is
// stored as it is; empty texts of the optional columns become Null; an
// empty counter document is the row's own; a head row carries no line
// columns (cInvCode, iPrice, iBVid, BalancesGUID).
#include "platform/ledger/PostingRecords.h"
#include "platform/session/Side.h"

#include <QDate>
#include <QList>
#include <QString>

namespace arap {

class Session;

// Writes one bill: one head row when it has no lines, else one row per
// line; a head or line whose local and foreign amounts are both below 0.005
// in absolute value yields no row. Returns true; a failure raises.
bool WriteBillDetail(const Session& s, const clsBill& bill);

// Writes every bill of the list like WriteBillDetail, with the list's own
// rules: no type class, a line's own order number before the bill's, the
// bill's iFlag on the lines of a cash-discount bill ("9O"), and the counter
// receipt line (iCoClosesID) only on rows whose counter type begins with
// "4". A failure raises; rows already stored stay in the caller's
// transaction.
void writeBillList(const Session& s, const clsBillList& bills);
// The same as true, or (a failed write) false with the database's text in
// errText. Outside a transaction it raises as writeBillList does.
bool SaveBillListDetail(const Session& s, const clsBillList& bills, QString& errText);

// Writes every record as it is, one row each, all-zero records included;
// ino_id is the record's. Batched: the rows go in multi-row INSERTs (one
// pass of the write hook per statement) instead of one statement each.
// Returns true; a failure raises.
bool WriteDetails(const Session& s, const ClsDetailList& rows, bool batched = false);

// The rest of a receipt or payment line that a write-off splits off as a
// new advance line of the same bill.
struct LineSplit {
    QString type;    // "48" / "49"
    QString number;  // the bill's cVouchID
    qint64 lineId = 0;     // the written-off line
    qint64 newLineId = 0;  // the new advance line
    Money rest, restF;     // magnitudes
    // The write-off, whose rows carry the split when the line's own row
    // must stay as it is.
    QString cancelNo;
    int period = 0;
    QDate regDate;
};

// Moves the rest of a line's own row (the row of its own posting naming the
// line) onto a copy for the new line, in the row's own sign: the copy
// holds the rest, the row is lowered by it. A row under a voucher or in a
// closed period stays as it is: two rows of the write-off then carry the
// split instead, the old line's in the side column and the new line's in
// the counter column. True when the own row was moved, false when the two
// rows were written. Raises when the line has no own row; runs in the
// caller's transaction like every writer.
bool SplitLineRow(const Session& s, const LineSplit& split);

// The key of a document's own posting: processing code = the document type,
// processing number "JZ" + type + number, always taken with the side.
struct OwnPosting {
    Side side = Side::AR;  // cFlag
    QString type;    // cVouchType = cProcStyle
    QString number;  // cVouchID

    QString cancelNo() const { return QStringLiteral("JZ") + type + number; }
};

// Writes a document's own posting with WriteBillDetail's rules but without
// the 0.005 filter, so every audited document has its rows. Raises unless
// the bill is an own posting (cProcStyle = cVouchType, cCancelNo = "JZ" +
// type + number, cFlag a side) and no row of that posting exists yet for
// its side. A row without an account takes the partner's: fees lines
// (iFlag 10) the default account, advance lines (bPrePay) the advance
// account, the others the receivable (payable) account in the bill's
// currency (accounts/PartnerAccounts.h); settlement rows (iFlag 6) keep
// what they carry.
void WriteOwnRows(const Session& s, const clsBill& bill);
// The same for a posting of several bills (a receipt's line rows and its
// settlement row): every bill must be the same own posting.
void WriteOwnRows(const Session& s, const clsBillList& bills);
// The batch form: the own postings of several documents (each list one
// posting, as above) in one call, their rows in multi-row INSERTs. One
// statement looks for rows already there; raises, writing nothing, when a
// posting has some.
void WriteOwnRows(const Session& s, const QList<clsBillList>& postings);
// The postings of the list that have rows already (one statement per side
// and type).
QList<OwnPosting> ownPostingsWithRows(const Session& s, const QList<OwnPosting>& postings);

}  // namespace arap
