#pragma once
// The lifecycle invariants of other documents and sales invoices against
// the detail ledger, over every document and ledger row of both sides:
// audited exactly when posted, own rows of the signed amount (one per other
// document, one per invoice line; I1, I2), unique numbers
// and own-posting keys (I13); with the full check also no ledger row or
// line without its document, no document without lines, lines that
// balance the head, and a number counter beyond every number in use.
#include <QString>

namespace arap {
class Db;
}

namespace arap::test {

enum class InvariantScope {
    Postings,  // I1, I2, I13
    Full,      // and the completeness of every document and its counter
};

// The broken rules as text, one per line; empty when all hold.
QString brokenInvariants(Db& db, InvariantScope scope = InvariantScope::Postings);

}  // namespace arap::test
