#pragma once
// Document numbers of a type under its numbering rule (arap_NumberRule):
// prefix + a serial of fixed length. Serials are drawn from the counter of
// the type and side (Ap_CancelNo, kind = type code) on a connection that
// commits at once, so a number once drawn is never drawn again, whatever
// the caller's transaction does and however many sessions draw at once.
#include "platform/db/NumberRules.h"

#include <QList>
#include <QString>
#include <functional>

namespace arap {

class Db;
struct Session;

inline constexpr int kNumberingError = 50201;
// Numbers typed over a long run of serials are passed over; beyond this
// many something is wrong with the counter.
inline constexpr int kMaxNumberSkips = 10000;

// The rule of the type as the session's service keeps it (read each time
// when the session has no memo).
NumberRule readNumberRule(const Session& s, const QString& type);

// Stores the prefix, serial length and flags of an existing rule; the
// refusal's text, empty when stored. A prefix holds at most 10 characters,
// a serial 1 to 12 digits.
QString saveNumberRule(Db& db, const NumberRule& rule);

using NumberInUse = std::function<bool(const QString& number)>;

// The number the next draw would give, not taken: the counter's next
// serial, passing over numbers already in use.
QString peekNumber(Db& db, const NumberRule& rule, const QString& side, const NumberInUse& inUse);
// Draws a fresh number, passing over numbers already in use (typed ones).
// Throws Error kNumberingError when no free number turns up.
QString drawNumber(Db& db, const NumberRule& rule, const QString& side, const NumberInUse& inUse);

// Ap_Proc_VoucherNumber: keeps the numbering rules in step with the
// document types. action 1 renames the rule, 2 removes it, any other value
// adds it (typed numbers kept, duplicates replaced, serial of 8) unless
// it exists.
void Ap_Proc_VoucherNumber(Db& db, const QString& cardNumber, const QString& cardName, int action = 0);

}  // namespace arap
