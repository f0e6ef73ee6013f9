#pragma once
// The document loader every processing calls: turns a picked document into
// one posting side, by the kind of its type. Reads run in the caller's
// transaction and nothing is written; database errors pass up. A refusal
// leaves the side as it was.
#include "platform/docsvc/DocAnswer.h"

#include <QString>

namespace arap {

struct Session;
struct clsDJ;
struct clsBill;

// Fills the side from the picked document: invoices, other documents, a
// receipt or payment line or contract rows. cancelNo becomes the side's
// processing number; a rate other than 0 converts the local amounts from
// the foreign ones; procStyle is the processing code (the document's own
// type: its own posting, which is tested against the closed periods).
// Refused without a text for notes, note processings and any other type
// (the side untouched) and a document not found; refused with its text
// for a document that may not be posted.
DocAnswer loadPostingSide(const Session& s, const QString& cancelNo, const clsDJ& pick, clsBill& side, double rate = 0,
                          const QString& procStyle = QString());
// The same as true, or false with the refusal's text, if any, in message.
bool LoadBill(const Session& s, const QString& cancelNo, const clsDJ& pick, clsBill& side, double rate,
              const QString& procStyle, QString& message);
// The same with no rate and no processing code.
bool LoadBill(const Session& s, const QString& cancelNo, const clsDJ& pick, clsBill& side, QString& message);

}  // namespace arap
