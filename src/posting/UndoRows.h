#pragma once
// Which sides' rows of a processing its undo removes: both sides for the
// transfers between the ledgers and the endorsement, the payables for a
// returned note, this side for everything else.
#include "platform/db/SqlValue.h"

#include <QString>

namespace arap {

struct Session;

struct UndoRowScope {
    QString condition;  // " AND cFlag = ?" or ""
    SqlParams params;
};

UndoRowScope undoRowScope(const Session& s, const QString& procStyle);

}  // namespace arap
