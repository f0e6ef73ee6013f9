#pragma once
// The entry building of voucher making: one call per request appends the
// request's voucher entries to a fresh list. The builder of a run keeps one
// reader of settings and archives (EntryLookups) for all its requests.
// Assembly takes the builder as an argument, so tests hand it their own
// entries.
#include "vouchers/EntryLookups.h"
#include "vouchers/VoucherRecords.h"

#include <functional>
#include <memory>

namespace arap {

struct Session;

// The builders a business code goes to, in the order the dispatch tests
// them.
enum class EntryKind {
    None,               // no entries: notes "50", "51" and unknown codes
    ContractSettlement, // "60"
    SalesInvoice,       // "26" - "29"
    PurchaseInvoice,    // "01" - "06" and outsourcing "11" - "13"
    Document,           // other documents "R*", "P*"
    ReceiptPayment,     // "48", "49"
    WriteOff,           // "9P"
    NoteReturn,         // "TP"
    NoteOperation,      // "9A" - "9E"
    BadDebtProvision,   // "9F"
    BadDebtOccurrence,  // "9G"
    BadDebtRecovery,    // "9H"
    Transfer,           // "9I" - "9L"
    ExchangeDifference, // "9M"
    CashSettlement,     // "XJ"
    Merge,              // "BZ"
    RedOffset,          // "9N"
};

// The builder of a business code: by its business kind (GetVouchKind),
// kinds 0 and 7 by the code itself.
EntryKind EntryKindOf(const QString& code);

// Appends the entries of one request through the run's reader; false
// stops the assembly. Kinds whose builder is not there yet give no entries
// and true. A database error passes to the caller: nothing half-built is
// taken as done.
bool BuildFL(EntryLookups& lookups, const clsZD& request, clsFLList& entries);

// The same with a reader of its own (one request, nothing kept).
bool BuildFL(const Session& s, const clsZD& request, clsFLList& entries);

// The entry builder of one voucher-making run, callable as BuildFL: it
// keeps the run's reader, made on the first request (or handed in, to be
// shared with the run's other steps). Copies share the reader.
class EntryBuilder {
public:
    EntryBuilder() = default;
    explicit EntryBuilder(std::shared_ptr<EntryLookups> lookups) : m_lookups(std::move(lookups)) {}

    bool operator()(const Session& s, const clsZD& request, clsFLList& entries) const;
    // The run's reader for the session (a new one when the session's
    // connection or side is another).
    EntryLookups& lookups(const Session& s) const;

private:
    mutable std::shared_ptr<EntryLookups> m_lookups;
};

// Whatever builds entries for assembly: an EntryBuilder, BuildFL, or a
// test's own entries.
using BuildEntries = std::function<bool(const Session& s, const clsZD& request, clsFLList& entries)>;

}  // namespace arap
