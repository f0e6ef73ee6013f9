#pragma once
// The demo company's documents of the month a trial starts in, so its
// lists are not empty: per side a few invoices, other documents and
// receipts or payments, some audited, and the opening balances of each
// family (other documents blue and red, a receipt or payment of two lines,
// a bank and a commercial note, sales or purchase invoices of both kinds),
// made and signed through the document services as the supervisor
// entering them on the cards would.
#include <QDate>
#include <QString>

namespace arap {

// Logs in as the user on the account set and year for each side and enters
// the documents dated in day's month (the year's December when day lies in
// another year). Throws Error with the service's reason when one is refused.
void AddDemoDocuments(const QString& systemUrl, const QString& accId, int year, const QString& userId,
                      const QString& password, const QDate& day);

}  // namespace arap
