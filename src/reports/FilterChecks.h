#pragma once
// The checks of a confirmed report filter. Items are visited in the
// filter's order, names lower-cased; the first failing item ends the
// checks and its text is the answer ("" when every item passes). An end
// is filled when its value, trimmed, is not empty.
#include "platform/reportmgr/RptTypes.h"

#include <QString>

namespace arap {

struct Session;

// The verification detail report: the partner, class, district,
// department, person, inventory, inventory class and account look-ups on
// both ends, the currency on the first; options trimmed.
QString CancelFilterRefusal(const Session& s, const RptFilter& filter);

// One of the eight standard reports: the look-ups (accounts by the general
// ledger's check; the item class found is kept for a later item; items and
// contract types by code), the options as stored, the months and, on the
// detail ledgers and statements, the dates. An end of the dates that is no
// date is refused with "日期不合法".
QString StandardFilterRefusal(const Session& s, const QString& reportName, const RptFilter& filter);

// The aging analysis: the look-ups (items and contract types by code or
// name), the options trimmed, the months analysed and the end date. An
// empty month count gets the login's calendar month, an empty end date the
// login date (the system's start date when that is later); both stay in
// the filter whatever the answer.
QString AgeFilterRefusal(const Session& s, RptFilter& filter);

}  // namespace arap
