#pragma once
// The detail-ledger rows a saved voucher adds (iFlag 3): one per entry of
// the voucher bound to a controlled account that stands for no row of its
// own. Written from voucher making's work table, set-based.
#include <QString>

namespace arap {

class Db;

// Inserts a row of flag 3 for every entry of work table 1 of the voucher
// (voucherId) with iLink 3 or 6, a side's control text and a number: the
// voucher's period, date, type and line, the entry's own amounts in the
// local currency (foreign amounts equal), its side as cFlag. The work
// table's name must be a plain identifier. Throws the database's error.
int InsertVoucherRows(Db& db, const QString& workTable, const QString& voucherId, const QString& localCurrency);

}  // namespace arap
