#pragma once
// The lifecycle invariants of other documents and invoices (sales,
// purchase, outsourcing) against the detail ledger, over every document
// and ledger row of both sides: audited exactly when posted, own rows of
// the signed amount (one per other document, one per invoice line; I1,
// I2), period-0 rows exactly for signed opening documents (I15), unique
// numbers and own-posting keys (I13); with the full check also no ledger row or
// line without its document, no document without lines, lines that
// balance the head, and a number counter beyond every number in use.
// The scope of processings adds what postings other than a document's own
// must keep: every unit's live rows sum to its open amount (I3), the
// receipt heads to their lines and the write-off mark only with a
// write-off (I4), and each posting one period, date and voucher state,
// balanced where it moves amounts between documents (I8).
#include <QString>

namespace arap {
class Db;
}

namespace arap::test {

enum class InvariantScope {
    Postings,     // I1, I2, I13, I15
    Full,         // and the completeness of every document and its counter
    Processings,  // Postings and the ledger against open amounts after
                  // processings: I3, I4, I8; receipts and payments audited
                  // exactly when posted (I1) and notes' open amounts (I14)
};

// The broken rules as text, one per line; empty when all hold.
QString brokenInvariants(Db& db, InvariantScope scope = InvariantScope::Postings);

// Invoice heads whose kept sums of their lines' foreign and local amounts
// (the lists read them) differ from the lines; part of the full check.
QString brokenInvoiceSums(Db& db);

// The invariants of receipts and payments before any audit: the head's
// open amounts are the sum of its kind 0/1 lines (I4) and its key copy
// Auto_ID its key; every line open in full; no line without its bill;
// numbers unique per side and type (I13); no processing number.
QString brokenBillInvariants(Db& db);

}  // namespace arap::test
