#pragma once
// Assembly of voucher entries into finished voucher lines: the entries of
// every request go into work table 1, auxiliaries the account does not
// carry are cleared, every row gets a merge number, the groups are summed
// and netted into work table 2, numbered into vouchers and copied into the
// general ledger's interface table, where the voucher editor finds them.
// Shows nothing: progress goes to a callback, a refusal comes back as text
// and message flags.
#include "platform/session/Progress.h"
#include "vouchers/EntryBuilding.h"
#include "vouchers/VoucherRecords.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace arap {

struct Session;

// The voucher interface table's name (the general ledger's WbTableName).
QString VoucherInterfaceTable();

// (Re)creates work table 1: a TEMP copy of the interface table's columns,
// the link columns of voucher making and their five indexes. The name must
// be a plain identifier (the work-table names are fixed). Throws the
// database's error.
void CreateZDTmp(const Session& s, const QString& name);

// Progress of a stage: steps done, the steps of the stage and its text
// (a total of 0 when it has no steps to count).
using AssemblyProgress = Progress;

struct AssemblyAnswer {
    bool ok = false;
    // The refusal to show (empty when the builder said no) and its flags.
    QString refusal;
    int flags = 0;
    // The processings passed over because their entries net to nothing,
    // as "name number", in request order; their rows are marked as needing
    // no voucher (committed even when no voucher is left).
    QStringList passedOver;
};

// Assembles the requests into vouchers waiting in the interface table.
// Work table 1 must exist (CreateZDTmp); work table 2 is made here. A
// request without date gets the login date. Everything runs in one
// transaction (a savepoint inside the caller's): a refusal or an error
// leaves the interface table and work table 1 as they were, voucher
// numbers drawn stay used. Without a builder the run's own EntryBuilder
// builds the entries. Throws the database's error.
AssemblyAnswer AssemblePZ(const Session& s, clsZDList& requests, const QString& workTable1, const QString& workTable2,
                          const BuildEntries& builder = {}, const AssemblyProgress& progress = {});

// The long document number a voucher line carries while it waits or is
// open in the editor: the document number cut or filled with blanks to 30
// bytes (a double-byte character counting two), then the merge number.
QString LongOutId(const QString& documentNumber, const QString& mergeNo);

}  // namespace arap
