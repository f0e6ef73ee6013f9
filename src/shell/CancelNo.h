#pragma once
// Processing numbers: the one way to draw a number that every row of a
// processing shares.
#include <QString>
#include <functional>

namespace arap {

// The numbering procedure as called: (kind, side flag, site id) -> number,
// empty when the procedure answered nothing.
using CancelNoProcedure = std::function<QString(const QString&, const QString&, const QString&)>;

inline constexpr int kCancelNoAttempts = 5;
inline constexpr int kCancelNoError = 50010;

// Draws a number of the kind for the side (default: the system id) and the
// remote site of the option RemoteID. Throws Error 50010 "GetCancelNo" when
// the procedure answers empty kCancelNoAttempts times; database failures
// pass through.
QString GetCancelNo(const QString& kind, const QString& side = QString());
QString GetCancelNo(const QString& kind, const QString& side, const QString& sysId, const QString& remoteId,
                    const CancelNoProcedure& procedure);

}  // namespace arap
