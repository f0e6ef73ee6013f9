#pragma once
// Processing numbers as the windows draw them, on the session the desktop
// installed; the session forms are in platform/ledger/PostingLookups.h.
#include "platform/ledger/PostingLookups.h"

#include <QString>

namespace arap {

QString GetCancelNo(const QString& kind, const QString& side = QString());

}  // namespace arap
