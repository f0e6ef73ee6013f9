#pragma once
// Small look-ups the postings share, on the session's connection; they open
// no transaction and pass database errors up.
#include <QString>
#include <QStringList>
#include <functional>

namespace arap {

struct Session;

// The type class (Ap_VouchType.cTypeClass) of a document type or processing
// code; "" when the code has no row or no class.
QString GetTypeClass(const Session& s, const QString& type);

// Processing numbers: the one way to draw a number that every row of a
// processing shares.
//
// The numbering procedure as called: (kind, side flag, site id) -> number,
// empty when the procedure answered nothing.
using CancelNoProcedure = std::function<QString(const QString&, const QString&, const QString&)>;

inline constexpr int kCancelNoAttempts = 5;
inline constexpr int kCancelNoError = 50010;

// Draws a number of the kind (Ap_Proc_CancelNo on the session's database)
// for the side (default: the system id) and the remote site of the option
// RemoteID. The counter lives outside the caller's transaction, so a number
// is never drawn twice, whether the processing commits or rolls back.
// Throws Error 50010 "GetCancelNo" when the session has no connection or
// the procedure answers empty kCancelNoAttempts times; database failures
// pass through.
QString GetCancelNo(const Session& s, const QString& kind, const QString& side = QString());
// `count` numbers drawn at once, in the order single draws would give them.
QStringList GetCancelNos(const Session& s, const QString& kind, int count, const QString& side = QString());
// The same over a given procedure, system id and site.
QString GetCancelNo(const QString& kind, const QString& side, const QString& sysId, const QString& remoteId,
                    const CancelNoProcedure& procedure);

}  // namespace arap
