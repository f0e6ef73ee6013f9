/*
 * Passes the current session on to the session form of GetCancelNo.
 */
#include "shell/CancelNo.h"

#include "shell/CurrentSession.h"

namespace arap {

QString GetCancelNo(const QString& kind, const QString& side) { return GetCancelNo(CurrentSession(), kind, side); }

}  // namespace arap
