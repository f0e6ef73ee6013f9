#pragma once
// The entry building of voucher making: one call per request appends the
// request's voucher entries to a fresh list. Assembly takes the builder as
// an argument, so tests hand it their own entries.
#include "vouchers/VoucherRecords.h"

#include <functional>

namespace arap {

struct Session;

// Appends the entries of the request's business kind to the list; false
// stops the assembly. No business kind has a builder here yet: the answer
// is true with no entries.
bool BuildFL(const Session& s, const clsZD& request, clsFLList& entries);

using EntryBuilder = std::function<bool(const Session& s, const clsZD& request, clsFLList& entries)>;

}  // namespace arap
