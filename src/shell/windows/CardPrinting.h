#pragma once
// Bill cards printed, previewed or designed through their print template,
// and the print audit the card windows ask before a card prints.
#include "platform/print/ReportDocument.h"
#include "shell/CardPrintSource.h"

#include <QString>

class QWidget;

namespace arap {

// The printed card: title, head fields, lines and tail fields.
print::ReportSpec CardReportSpec(const CardPrintTemplate& tpl, const CardPrintData& data);

// Prints ("print"), previews ("preview") or designs ("design") the card
// last named by CardKeyInfo for the document key, through the installed
// card print source. Errors are thrown.
void PrintCard(QString& key, QString& action, QWidget* owner = nullptr);

// False when printing the document of the card is refused: the operator
// lacks the print right, or the check itself fails (the print is then
// refused, never let through). Each allowed print is recorded. An empty key
// (no document shown) is always allowed.
bool VouchPrintAudit(const QString& cardNum, const QString& key);

}  // namespace arap
