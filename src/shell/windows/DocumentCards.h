#pragma once
// The card a document's type opens, asked for one document by its type
// and number: the lists' card command and the document viewer of voucher
// making open cards through here.
#include "shell/windows/WindowRegistry.h"

#include <QString>
#include <optional>

namespace arap {

// The request for the card of the side's document (type, number) in its
// browse state: invoices and receipts are found by number (their card is
// opened on their key), other documents and contract settlements open on
// their number. Null with the refusal to show when the document is gone,
// and with an empty refusal when no card shows the type (notes,
// processings). Raises the database's error.
std::optional<WindowRequest> DocumentCardRequest(const QString& sysId, const QString& type, const QString& number,
                                                 QString& refusal);

// Opens that card under the claim its lists take (system id + "21101", for
// receipts and payments + "22101"), handed over to the card. False when no
// card opened; a refusal has been shown.
bool OpenDocumentCard(const QString& sysId, const QString& type, const QString& number);

}  // namespace arap
