#pragma once
// What the document card windows read of the installed login alike.
#include <QString>

namespace arap::vouchcard {

// The installed login's side ("AR" without a login) and whether a
// currency is its local one (a blank name is).
QString cardSysId();
bool isLoginCurrency(const QString& currency);

}  // namespace arap::vouchcard
