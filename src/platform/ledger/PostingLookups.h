#pragma once
// Small look-ups the postings share, on the session's connection; they open
// no transaction and pass database errors up.
#include <QString>

namespace arap {

class Session;

// The type class (Ap_VouchType.cTypeClass) of a document type or processing
// code; "" when the code has no row or no class.
QString GetTypeClass(const Session& s, const QString& type);

}  // namespace arap
