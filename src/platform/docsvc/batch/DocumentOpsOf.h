#pragma once
// The document operations of a type code, served by the service its row
// in the table of kinds names.
#include "platform/docsvc/DocumentOps.h"
#include "platform/session/Session.h"

#include <functional>
#include <memory>
#include <optional>

namespace arap {

class ApNoteBO;
class ApVouchBO;
class CloseBillBO;
class PurBillBO;
class SaleBillBO;

// Null for a type no document service stores (notes, contract
// settlements, unknown codes).
std::unique_ptr<DocumentOps> documentOps(const QString& typeCode, const Session& s);

// The same over a card's own service, which outlives them, with the
// card's conditions: the colour other documents page within (asked at
// each move; none: both), the opening invoices or bills. The card's loads
// and moves go through them, so the move starts where the card stands.
std::unique_ptr<DocumentOps> documentOpsOver(ApVouchBO& bo, const QString& type, std::function<std::optional<bool>()> blue);
std::unique_ptr<DocumentOps> documentOpsOver(SaleBillBO& bo, const QString& type);
std::unique_ptr<DocumentOps> documentOpsOver(PurBillBO& bo, const QString& type, bool opening);
std::unique_ptr<DocumentOps> documentOpsOver(CloseBillBO& bo, const QString& type, bool opening);
// The opening notes of the type (keyed by cLink) over the note card's
// service; head only.
std::unique_ptr<DocumentOps> documentOpsOver(ApNoteBO& bo, const QString& type);

}  // namespace arap
