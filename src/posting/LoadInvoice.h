#pragma once
// Loading a sales, purchase or outsourcing invoice as a posting side: the
// branch the document loader dispatches to for invoices. Reads run in the
// caller's transaction; database errors pass up. A refusal leaves the side
// as it was.
#include "posting/LoadOthers.h"

#include <QString>

namespace arap {

struct Session;
struct clsDJ;
struct clsBill;

inline const QString kInvoiceNotReviewed = QStringLiteral("此发票尚未在销售系统复核，暂时不能审核。");

// The invoice the pick names (sales "26"-"29", purchase "01"-"06",
// outsourcing "11"-"13" by its type), or only its named line, one side
// line per invoice line in line order. A picked foreign amount of 0 loads
// the stored totals, any other amount is spread over the open amounts
// (lines of the opposite sign first, an excess onto the first line); the
// head's amounts are the sums of the lines loaded. A sales invoice must be
// reviewed; its own posting (code = its type) is refused in a closed
// period or outside the year; any other load of an unaudited invoice is
// refused. False with the message untouched for an invoice not found or a
// type that is no invoice.
bool LoadInvoiceBill(const Session& s, const LoadRequest& r, const clsDJ& pick, clsBill& side, QString& message);

}  // namespace arap
