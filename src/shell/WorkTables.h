#pragma once
// Names of voucher making's work tables. They are temporary tables of the
// session's own connection, so a fixed name never meets another session's.
#include <QString>

namespace arap {

inline QString WorkTableZD1() { return QStringLiteral("TmpZD1"); }
inline QString WorkTableZD2() { return QStringLiteral("TmpZD2"); }

}  // namespace arap
