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

// The key field of a card's document ("cLink", "iid" or ""); remembers the
// card number for PrintCard.
QString CardKeyInfo(const QString& cardNum);

// Prints ("print"), previews ("preview") or designs ("design") the card
// last named by CardKeyInfo for the document key, through the installed
// card print source. Errors are thrown.
void PrintCard(QString& key, QString& action, QWidget* owner = nullptr);

// The function right that lets the operator print documents of a card:
// the opening invoices' print right for opening invoice cards, the receipt
// and payment card for receipts and payments, the note entry for notes, and
// the document card for every other card.
QString CardPrintRight(const QString& sysId, const QString& cardNum);

// False when printing the document of the card is refused: the logged-in
// operator lacks the card's print right, or the check itself fails (the
// print is then refused, never let through). Each allowed print is
// recorded. An empty key (no document shown) is always allowed.
bool VouchPrintAudit(const QString& cardNum, const QString& key);

}  // namespace arap
