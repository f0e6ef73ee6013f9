/*
 * Sends a voucher request to the builder for its business code, which appends entries to the
 * caller's list. EntryKindOf turns the code into a kind and BuildFL switches on it. The lookup
 * reader is passed in, made for a single call, or kept by an EntryBuilder across requests. BuildFL
 * returns true on every path, so a failure reaches the caller only as an exception.
 */
#include "vouchers/EntryBuilding.h"

#include "platform/docsvc/DocKinds.h"
#include "platform/session/Session.h"
#include "vouchers/BadDebtEntries.h"
#include "vouchers/ContractEntries.h"
#include "vouchers/DocumentEntries.h"
#include "vouchers/InvoiceEntries.h"
#include "vouchers/NoteEntries.h"

namespace arap {

// The numeric kind is tried first, so a code it settles never reaches the text comparisons. Those
// are exact and case-sensitive: "9p" ends as None.
EntryKind EntryKindOf(const QString& code)
{
    switch (GetVouchKind(code)) {
    case 8: return EntryKind::ContractSettlement;
    case 1: return EntryKind::SalesInvoice;
    case 2:
    case 9: return EntryKind::PurchaseInvoice;
    case 3:
    case 4: return EntryKind::Document;
    case 5:
    case 6: return EntryKind::ReceiptPayment;
    default: break;
    }
    if (code == QLatin1String("9P")) return EntryKind::WriteOff;
    if (code == QLatin1String("TP")) return EntryKind::NoteReturn;
    // The length test has to come first, since at(1) needs a second character. "9A" to "9E" match
    // here, while "9F" falls through to the next test.
    if (code.size() == 2 && code.at(0) == u'9' && code.at(1) >= u'A' && code.at(1) <= u'E') return EntryKind::NoteOperation;
    if (code == QLatin1String("9F")) return EntryKind::BadDebtProvision;
    if (code == QLatin1String("9G")) return EntryKind::BadDebtOccurrence;
    if (code == QLatin1String("9H")) return EntryKind::BadDebtRecovery;
    if (code.size() == 2 && code.at(0) == u'9' && code.at(1) >= u'I' && code.at(1) <= u'L') return EntryKind::Transfer;
    if (code == QLatin1String("9M")) return EntryKind::ExchangeDifference;
    if (code == QLatin1String("XJ")) return EntryKind::CashSettlement;
    if (code == QLatin1String("BZ")) return EntryKind::Merge;
    if (code == QLatin1String("9N")) return EntryKind::RedOffset;
    return EntryKind::None;
}

// The list is not cleared here; entries already in it stay in front of the new ones.
bool BuildFL(EntryLookups& lookups, const clsZD& request, clsFLList& entries)
{
    switch (EntryKindOf(request.cProcStyle)) {
    case EntryKind::SalesInvoice:
        BuildSaleFL(lookups, request, entries);
        return true;
    case EntryKind::PurchaseInvoice:
        BuildPurchaseFL(lookups, request, entries);
        return true;
    case EntryKind::ContractSettlement:
        BuildContractFL(lookups, request, entries);
        return true;
    case EntryKind::Document:
        BuildDocumentFL(lookups, request, entries);
        return true;
    case EntryKind::ReceiptPayment:
        BuildReceiptFL(lookups, request, entries);
        return true;
    case EntryKind::BadDebtProvision:
        BuildBadDebtProvisionFL(lookups, request, entries);
        return true;
    case EntryKind::BadDebtOccurrence:
        BuildBadDebtOccurrenceFL(lookups, request, entries);
        return true;
    case EntryKind::BadDebtRecovery:
        BuildBadDebtRecoveryFL(lookups, request, entries);
        return true;
    case EntryKind::NoteReturn:
        BuildNoteReturnFL(lookups, request, entries);
        return true;
    case EntryKind::NoteOperation:
        BuildNoteFL(lookups, request, entries);
        return true;
    // Builders still to come give no entries.
    case EntryKind::WriteOff:
    case EntryKind::Transfer:
    case EntryKind::ExchangeDifference:
    case EntryKind::CashSettlement:
    case EntryKind::Merge:
    case EntryKind::RedOffset:
    case EntryKind::None:
        return true;
    }
    // Reached only by a value outside the enum. Without a default label in the switch, the
    // compiler can warn when a new kind has no case.
    return true;
}

bool BuildFL(const Session& s, const clsZD& request, clsFLList& entries)
{
    // The reader ends with this call, so the settings are read again on the next one.
    EntryLookups lookups(s);
    return BuildFL(lookups, request, entries);
}

EntryLookups& EntryBuilder::lookups(const Session& s) const
{
    // Replaces only this object's pointer. A copy that shares the old reader keeps it alive and
    // goes on using it.
    if (!m_lookups || !m_lookups->serves(s)) m_lookups = std::make_shared<EntryLookups>(s);
    return *m_lookups;
}

bool EntryBuilder::operator()(const Session& s, const clsZD& request, clsFLList& entries) const
{
    // The session is checked on every request, so a change of session between two requests is
    // noticed before any entry is built.
    return BuildFL(lookups(s), request, entries);
}

}  // namespace arap
