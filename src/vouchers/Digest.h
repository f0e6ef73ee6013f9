#pragma once
// The summary text of a voucher line and its code-remark values: the
// summary items chosen for a voucher-making type, the summary made of them
// for an entry, and the code-remark columns of a line's account. Assembly
// calls these once per request and per entry.
#include "platform/db/RecordSet.h"
#include "platform/gl/CodeRemarks.h"
#include "vouchers/VoucherRecords.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

namespace arap {

struct Session;

// The code-remark fields in use and the remark items of every account
// (ccode, remarkitem), read once per assembly.
struct CodeRemarkSetup {
    std::vector<CodeRemarkField> fields;
    RecordSet accountItems;
};

// Reads the setup; a failing read leaves it empty.
CodeRemarkSetup ReadCodeRemarkSetup(const Session& s);

// The summary items selected for the voucher-making type; none yet.
RecordSet GetDigSet(const Session& s, const QString& procSign);
// The summary of the entry made of the items; without items the entry's
// own summary.
QString MakeDigest(const Session& s, const clsFL& entry, const RecordSet& items);
// Fills the code-remark columns of a new work-table row (column -> value)
// for its account; leaves them empty until remark values are made.
void FillRemark(const Session& s, const QString& account, QHash<QString, QVariant>& remarks,
                const CodeRemarkSetup& setup);

}  // namespace arap
