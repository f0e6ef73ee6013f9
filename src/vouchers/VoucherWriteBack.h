#pragma once
// Linking a saved general-ledger voucher back: its numbers and the user's
// edits into work table 1, the voucher onto the detail-ledger rows behind
// each line (and new rows of flag 3 for controlled lines without one),
// the accounts and items into the source documents, and for a modified
// voucher the new line numbers onto its rows. Each runs in the caller's
// transaction (the voucher store's save), binds every value, takes table
// and column names from fixed lists only, and raises the database's error.
#include <QString>
#include <optional>
#include <vector>

namespace arap {

class RecordSet;
struct Session;

// The voucher's type, number, period and date onto every row of the
// voucher; each saved line that carries a long document number gives its
// account, item, department, summary and line number to its merge group.
// savedLines: the stored lines (GL_accvouch columns).
bool WriteBackZDTmp(const Session& s, const RecordSet& savedLines, const QString& workTable1);

// The detail-ledger rows of the voucher's entries take the voucher; rows
// of flag 3 are added for controlled lines of iLink 3 or 6; note
// processings and the bad-debt settings take it; every row of each
// processing is stamped (both sides for "TP", "9E", "9I", "9J").
// known: what the caller knows of the voucher. head: its period, type and
// number (WriteBackZDTmp has just written them to every row of the
// voucher), otherwise read from work table 1; noNotes / noBadDebts /
// noOwnRows: no note row / bad-debt row / flag-3 row can come of it, so
// their statements are left out.
struct VoucherHead {
    int period = 0;
    QString csign;
    int number = 0;
};
// A processing of the voucher's rows (business code and number).
struct VoucherProcessing {
    QString style;
    QString cancelNo;
};
struct VoucherKnown {
    std::optional<VoucherHead> head;
    bool noNotes = false;
    bool noBadDebts = false;
    // No controlled row of link 3 or 6: no rows of flag 3 to add.
    bool noOwnRows = false;
    // Every processing of the voucher's rows (each row of it carries the
    // voucher's number, as WriteBackZDTmp leaves them): the rows to stamp
    // are found by these instead of from work table 1.
    std::optional<std::vector<VoucherProcessing>> processings;
};
bool UpdateDetailByPz(const Session& s, const QString& workTable1, const QString& voucherId,
                      const VoucherKnown& known = {});

// The accounts and items of the voucher's controlled lines into the
// documents, invoice lines, receipts and their lines, notes and contract
// balances they come from; invoices and receipts take the voucher.
bool WriteBackBills(const Session& s, const QString& workTable1, const QString& voucherId);

// A modified voucher: the rows of each old line number (after the last
// blank of the line's document number) take the line's new number,
// account, item, summary and department. Rows are mapped to their old
// line before any is updated.
bool WriteBackPz(const Session& s, const RecordSet& savedLines, const QString& voucherId);

}  // namespace arap
