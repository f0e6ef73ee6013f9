#pragma once
// Helpers every card shares: inventory free items, the bill-number rule
// flags, the account set's number formats, invoice type names, archive
// names, the opening-invoice guard, the voucher of a source document and
// the balance test of a document. Statements run on the session's account
// connection with every value bound.
#include "platform/db/RecordSet.h"
#include "platform/refer/ReferFilter.h"

#include <QDomDocument>
#include <QString>
#include <optional>

namespace arap {

struct Globals;

// The archive id (UserDefine.cID) of a card field by its name; an empty
// text for names that have none (also cdefine17-cdefine21).
QString FreeItemFields(const QString& fieldName);

// The caption of a free item ("cfree1" ...): the user's name for it, else
// its item text ("自由项1"); empty for other fields and on any error.
QString GetFreeItemName(const QString& fieldName);

// The flag column of an inventory ("bfree1" ...) as a Boolean; false when
// there is no such inventory or column, the value is Null, or on error.
bool GetInvInfo(const QString& invCode, const QString& column);

// Any of the fields (f3 may be empty) starting with the value (like) or
// equal to it; the value is bound, so '%' and '_' in it stay wildcards of
// the like form only.
ReferFilter BuildLikeFilter(const QString& value, const QString& f1, const QString& f2, const QString& f3, bool like);

// The reference of a free item's values (cfree1-cfree10) starting from the
// value (its alias or value), with the extra conditions; a chosen row's
// cValue replaces the value and the chosen rows come back in chosen. Any
// other field empties the value. Errors pass to the caller.
void ReferFreeItem(const QString& fieldName, QString& value, const ReferFilter& extra,
                   std::optional<RecordSet>& chosen);

// Whether a free item's value may stand on a line of the inventory: an
// empty text when it may, else the refusal. doc receives one z:row whose
// attribute named like the field (lower case) holds the stored value
// (an empty one for an empty value). Fields other than cfree* pass.
// Database errors pass to the caller.
QString CheckFreeItem(const QString& fieldName, const QString& value, const QString& invCode, QDomDocument& doc);

// The flags of a bill-number rule document: "重号自动重取" (a duplicate
// number is drawn afresh), and "允许手工修改" or "重号自动重取" (the number may
// be typed). An attribute that is missing counts as not set.
bool IsRetakeNo(const QDomDocument& rule);
bool IsAllowManualNo(const QDomDocument& rule);

// Sets the six number formats of g from the account set's decimals on its
// connection ("#,##0" and a "." with as many zeros, "#,##0.00" when the
// option is missing). Stops at the first failure, the formats set so far
// kept. The windows' LoadDecDigits() (shell/windows/WindowHelpers.h) sets
// the installed ones.
void LoadDecDigits(Globals& g);

// Replaces an invoice type name by its type code (the special and ordinary
// invoice by side: "26"/"27" receivables, "01"/"02" payables); any other
// text stays. sysId defaults to the session's side.
void InvoiceTypeName(QString& typeName, const QString& sysId = QString());

// The summary text stored for a typed summary code; the text itself when
// there is none; empty for an empty text.
QString GetRefName(const QString& text);

// Empty, or the refusal to change or delete an invoice that another system
// brought in as its opening: sales invoices "26"-"29" on the receivables
// side, purchase invoices "01"-"06" on the payables side.
QString CheckInitInvoice(const QString& vouchType, const QString& number);

// The voucher id of a source document: its cPZID / cClue, "期初" for an
// opening document, empty when there is no such document, "No cPZID" for
// a type that has none. flag: the side of receipts, payments ("48", "49")
// and notes ("50", "51").
QString GetSrcPzID(const QString& vouchType, const QString& number, const QString& flag);

// Whether an other receivable or payable document (Ap_Vouch.Auto_ID)
// balances its lines: debit counts positive, credit negative, and the sum
// of head and lines is 0.00. A document that does not exist, or a failure,
// gives false.
bool IsVouchBalanced(qint64 autoId);

}  // namespace arap
