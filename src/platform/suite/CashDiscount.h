#pragma once
// The cash discount a payment condition gives: it depends on the account
// set's option to show cash discounts, so it sits with the system
// information rather than with the plain archive look-ups.
#include <QString>

namespace arap {

struct Session;

// The cash-discount rate (per cent) of the condition for a payment `days`
// after the document date: the rate of the first of its four terms whose
// days reach the payment (a term without days never matches); 0 with the
// option DispCurAgio off, an unknown condition or no term reached. The
// code is trimmed.
double GetAgioRate(const Session& s, const QString& payCode, int days);

}  // namespace arap
