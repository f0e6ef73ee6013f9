#pragma once
// The document operations of a type code, served by the service its row
// in the table of kinds names.
#include "platform/docsvc/DocumentOps.h"
#include "platform/session/Session.h"

#include <memory>

namespace arap {

// Null for a type no document service stores (notes, contract
// settlements, unknown codes).
std::unique_ptr<DocumentOps> documentOps(const QString& typeCode, const Session& s);

}  // namespace arap
