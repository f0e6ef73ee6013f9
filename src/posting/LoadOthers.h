#pragma once
// Loading an other document (head only), one receipt or payment line and
// the balance rows of a contract settlement as a posting side. These are the branches the document loader dispatches
// to by kind. Reads run in the caller's transaction; database errors pass
// up. A refusal leaves the side as it was.
#include <QString>

#include "platform/db/Money.h"

namespace arap {

struct Session;
struct clsDJ;
struct clsBill;
struct clsBillInv;

// An amount spread over open lines in order. A line whose open amount the
// rest exceeds takes that open amount (negative on a negative line);
// otherwise it takes the whole rest, local rest included, and the rest is
// used up. take answers whether the line took the rest.
struct RestSpread {
    Money rest, restF;
    bool take(clsBillInv& line, Money openF, Money openLocal, bool negative);
};

inline const QString kPickNotAudited = QStringLiteral("单据尚未审核，不能处理。");

// What the loader was asked besides the picked document: the processing
// number and code, and the rate (0: the document's own).
struct LoadRequest {
    QString cancelNo;
    QString procStyle;
    double rate = 0;
};

// An other receivable or payable document: in the side's normal direction
// "Z", else "F" with every amount negated; a picked foreign amount loads
// that much (quantity pro rata), none the whole document. Its own posting
// (code = its type) is refused in a closed period or outside the year;
// any other load of an unaudited document is refused. The line list is
// not touched.
bool LoadOtherDocBill(const Session& s, const LoadRequest& r, const clsDJ& pick, clsBill& side, QString& message);

// One receipt or payment line, found by its line id alone; amounts,
// department, person and item from the line, the rest from the head.
bool LoadCloseLineBill(const Session& s, const LoadRequest& r, const clsDJ& pick, clsBill& side, QString& message);

// The balance rows of a contract settlement from the side's balance view
// (the picked cFlag), the one row its GUID names or every row of the
// number, in BalancesGUID order, as lines of the side. The picked amount
// is spread over the rows, each line capped at its row's open foreign
// amount; a picked 0 gives at most one line of 0. A settlement not
// audited is refused unless it is its own posting, which also takes its
// posting date from the own-posting rule. The head carries no partner,
// amounts or processing code: the caller sets them.
bool LoadContractRows(const Session& s, const LoadRequest& r, const clsDJ& pick, clsBill& side, QString& message);

// The statements of these loaders, for checks of their plans: the other
// document by type and number; the receipt or payment line by its id; the
// balance rows of a side's settlement by its GUID or its number.
QString otherDocLoadStatement();
QString closeLineLoadStatement();
QString contractRowsLoadStatement(bool ar, bool byGuid);

}  // namespace arap
