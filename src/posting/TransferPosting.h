#pragma once
// Transfers: documents of one side set against documents or advances of
// the other without cash ("9I" receivables against payables, "9J"
// payables against receivables, "9K" advance receipts against
// receivables, "9L" advance payments against payables).
//
// One posting holds "SYSLOCK2" from its first step to its last and runs in
// one transaction that begins before the picked documents are loaded, so
// the loader's audit check sees them as the posting writes them. It writes
// one ledger row per side, creates an advance or other document for any
// difference of "9I"/"9J" (audited by the operator, rows iFlag 1 and 6),
// lowers the open amounts of every picked document but contract
// settlements ("60"), whose lines go to the contract-balance service, and
// commits. Every failure rolls everything back (the number drawn stays
// used) and answers "".
#include "platform/ledger/PostingRecords.h"

#include <QString>

namespace arap {

struct Session;

// The processing number, or "" on failure with the reason in errText when
// one is known (a refused lock and an unknown code leave it untouched; an
// unknown code draws no number). show ends a posting with "记账完毕！",
// or "记账失败！" when lowering an open amount failed.
QString JZ_ZZ(const Session& s, const QString& code, clsZZ& request, bool show, QString& errText);
inline QString JZ_ZZ(const Session& s, const QString& code, clsZZ& request, QString& errText)
{
    return JZ_ZZ(s, code, request, true, errText);
}

// The contract-balance rows ("root"/"row") of the write list's sides whose
// counter type is "60", one per line, dated `date`; "" when there is none.
QString ContractMovesXml(const clsBillList& bills, const QDate& date);

}  // namespace arap
