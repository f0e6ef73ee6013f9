#pragma once
// The account database's numbering procedures, as functions over our tables.
#include <QString>
#include <QStringList>

namespace arap {

class Db;

// Ap_Proc_CancelNo: draws the next processing number of a kind for a side
// and remote site. The counter moves on a connection of its own that
// commits at once, so a number once drawn is never drawn again, also when
// the caller's transaction rolls back, and two sessions never share one.
// Returns the number as text: the site id followed by ten digits.
QString Ap_Proc_CancelNo(Db& db, const QString& cType, const QString& cFlag, const QString& cID);
// `count` numbers in a row drawn at once (one statement), as that many
// draws one after the other would give them; empty when the counter
// answered nothing.
QStringList Ap_Proc_CancelNos(Db& db, const QString& cType, const QString& cFlag, const QString& cID, int count);

// sp_sysStart_haddata: whether the side ("AR" or "AP") already holds
// business data: a detail-ledger row, an other document, a receipt or
// payment, a note, or an invoice of its own (sales invoices on AR, purchase
// and outsourcing invoices on AP). Any other id holds none.
bool sp_sysStart_haddata(Db& db, const QString& cSubId);

}  // namespace arap
