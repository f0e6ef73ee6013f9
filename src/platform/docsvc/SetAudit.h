#pragma once
// The batch audit's common tail: documents that passed their family's
// audit checks are marked audited by one UPDATE at their versions and get
// their own ledger rows through the ledger writer's batch form, in the
// caller's transaction.
#include "platform/db/RecordSet.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/DocRows.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/DocumentOps.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/Session.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace arap {

struct SetAuditItem {
    qint64 id = 0;
    qint64 version = 0;
    OwnPosting posting;
    // Builds the own rows once the head is marked.
    std::function<clsBillList()> ownRows;
};

// The ids audited. An item whose own rows are there already, or whose head
// was changed meanwhile, is passed over untouched, as its single audit
// would refuse it.
QList<qint64> auditSet(const Session& s, const HeadTable& t, const ColumnValues& mark, const QList<SetAuditItem>& items);

// Marks the head of an invoice a save just inserted as audited (`mark`),
// raising its version, only while it is stored as saved (`saved` and
// `savedLines` as the save's inserts gave them; see updateAsSaved). When
// the save's transaction is still open and nothing ran through the
// connection since (`untouched`, Db::untouchedSince), the rows are as the
// inserts left them, so key, version and audit state are guard enough; a
// line linked at its save is left to the full audit either way. False
// (nothing written) when the guard finds a change.
bool markSavedAudited(const Session& s, const HeadTable& t, const ColumnValues& mark, bool untouched, const RecordSet& saved,
                      int extra, const LineTable& lines, const RecordSet& savedLines, const QString& voucherLink);

// The head rows of the references' numeric keys, each as a one-row set,
// read by one statement (`where` and its values narrow it further).
QHash<qint64, RecordSet> headsByKey(const Session& s, const QString& table, const QString& keyColumn,
                                    const QList<DocRef>& refs, const QString& where = QString(), const SqlParams& values = {});
// The rows of `table` whose `keyColumn` is one of the keys, in the order
// given, grouped by key (one statement).
QHash<qint64, RecordSet> rowsByKey(const Session& s, const QString& table, const QString& keyColumn,
                                   const QList<qint64>& keys, const QString& orderBy);

// The invoices the references name among the heads read by key, as their
// single audit would find them: a key whose head is missing or carries
// another number goes to `unknown` (the caller audits it alone); a head
// changed since the list read it, or one the operator may not write, is
// passed over; `cash` gets the keys a reference says are settled on the
// spot. `partner` is the invoice's partner member.
template <class Located>
QList<Located> invoicesOfRefs(const Session& s, const QList<DocRef>& refs, const QHash<qint64, RecordSet>& heads,
                              std::optional<Located> (*locatedOf)(const RecordSet&), QString Located::*partner,
                              QSet<qint64>& cash, QList<DocRef>* unknown)
{
    QList<Located> invoices;
    QSet<qint64> taken;
    for (const DocRef& ref : refs) {
        const QString key = ref.key.trimmed();
        const qint64 id = key.toLongLong();
        std::optional<Located> loc = locatedOf(heads.value(id));
        const QString number = ref.number.trimmed();
        if (!loc || !namesStored(number == key ? QString() : number, loc->number)) {
            if (unknown) unknown->append(ref);
            continue;
        }
        if (taken.contains(id)) continue;
        taken.insert(id);
        if (isStale(ref.version, loc->version)) continue;
        if (!storedWriteRefusal(s, (*loc).*partner, loc->department).isEmpty()) continue;
        if (xmlFlag(ref.cash)) cash.insert(id);
        invoices << std::move(*loc);
    }
    return invoices;
}

// An invoice that passed its family's audit checks, with its posting date.
template <class Located>
struct PassedInvoice {
    const Located* loc;
    PostingDate when;
};

// The invoices that passed, audited as a set: their lines read by one
// statement, each head marked with the auditor in `verifierColumn`, its own
// rows built by `ownBill(s, head, lines, period, registration date)`.
template <class Located, class OwnBill>
QList<qint64> auditPassedInvoices(const Session& s, const HeadTable& head, const QString& verifierColumn,
                                  const QString& lineTable, const QString& keyColumn, const QString& lineOrder,
                                  const QList<PassedInvoice<Located>>& passed, OwnBill ownBill)
{
    QList<qint64> ids;
    for (const auto& p : passed) ids << p.loc->id;
    const QHash<qint64, RecordSet> linesOf = rowsByKey(s, lineTable, keyColumn, ids, lineOrder);
    QList<SetAuditItem> items;
    for (const auto& p : passed)
        items.append({p.loc->id, p.loc->version, OwnPosting{s.side, p.loc->type, p.loc->number},
                      [&s, &linesOf, p, ownBill] {
                          clsBillList one;
                          one.Add(std::make_shared<clsBill>(
                              ownBill(s, p.loc->row, linesOf.value(p.loc->id), p.when.period, p.when.regDate)));
                          return one;
                      }});
    const QString auditor = s.operatorName.isEmpty() ? s.operatorId : s.operatorName;
    return auditSet(s, head, {{verifierColumn, auditor}}, items);
}

}  // namespace arap
