/*
 * Audits documents singly by entry-point name and in batches by list condition. A batch queries
 * the list, keeps the unaudited rows of one kind that the operator may write, and hands their
 * references in slices to that kind's set audit. References the set audit could not find go one by
 * one through the operations of their document type, each under its own savepoint. Audited rows
 * become the report and the other candidates only a count, while an Error ends the batch with its
 * description. The counting functions use the same list and filter, so they give the number of
 * documents a batch would try, not how many will pass.
 */
#include "platform/docsvc/batch/BatchSign.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/docsvc/DocList.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/docsvc/note/ApNoteBO.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/docsvc/pur/PurBillBO.h"
#include "platform/docsvc/sale/SaleBillBO.h"
#include "platform/docsvc/sale/SaleBillSign.h"
#include "platform/session/Guards.h"
#include "platform/suite/ListCondition.h"
#include "platform/text/AmountText.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <QSet>

namespace arap {

namespace {

// The text parameter goes straight through to the business object, which is built and initialised
// anew for each call, so no state is kept between calls.
bool forwardApVouch(const Session& s, const QString& condition, QString& text, bool cancel)
{
    ApVouchBO bo;
    bo.init(s);
    return cancel ? bo.cancelAudit(condition, text) : bo.audit(condition, text);
}

bool forwardCloseBill(const Session& s, const QString& condition, QString& text, bool cancel)
{
    CloseBillBO bo;
    bo.init(s);
    if (cancel) return bo.cancelAudit(condition, text);
    // On an audit the text carries the opinion in and the answer out, so the opinion is copied
    // before the call. Empty text is passed as no opinion rather than as an empty one.
    const std::optional<QString> opinion = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    return bo.audit(condition, text, opinion);
}

// The kind settles three things in a batch: which list is queried, which of its rows belong, and
// which set audit handles them.
enum class Kind { SaleInvoice, PurInvoice, OmInvoice, Document, Receipt };

bool isOutsourcingType(const QString& type) { return isFamily(type, DocFamily::OutsourcingInvoice); }

// Splits the shared documents list by type class and type. A class "1" row of an outsourcing type
// belongs to OmInvoice and not to PurInvoice; a row of another class belongs to Document alone.
// SaleInvoice takes every invoice without a type test, because its callers turn the payable side
// away first.
bool belongs(Kind kind, const RecordSet& rows, int r)
{
    if (kind == Kind::Receipt) return true;  // one family in its list
    const bool invoice = rows.at(r, QStringLiteral("cTypeClass")).toString() == QLatin1String("1");
    const QString type = rows.at(r, QStringLiteral("cVouchType")).toString();
    switch (kind) {
    case Kind::SaleInvoice: return invoice;
    case Kind::PurInvoice: return invoice && !isOutsourcingType(type);
    case Kind::OmInvoice: return invoice && isOutsourcingType(type);
    case Kind::Document: return !invoice;
    case Kind::Receipt: break;
    }
    return false;
}

// The document a row of the list names; the version is left out, so the
// service audits what is stored now.
DocRef rowRef(Kind kind, const RecordSet& rows, int r)
{
    DocRef ref;
    ref.key = rows.at(r, QStringLiteral("LinkID")).toString();
    ref.number = rows.at(r, QStringLiteral("cVouchID")).toString();
    // Only invoices carry the cash mark, with any nonzero bpayment becoming "1". For receipts and
    // other documents the field keeps its default.
    if (kind != Kind::Receipt && kind != Kind::Document)
        ref.cash = rows.at(r, QStringLiteral("bpayment")).toInt() != 0 ? QStringLiteral("1") : QStringLiteral("0");
    return ref;
}

// What the report shows of an audited document's list row.
RowValues reportRow(const RecordSet& rows, int r, const QString& partnerName)
{
    RowValues row;
    row.set(QStringLiteral("cTypeName"), rows.at(r, QStringLiteral("cTypeName")).toString());
    row.set(QStringLiteral("cVouchID"), rows.at(r, QStringLiteral("cVouchID")).toString());
    row.set(QStringLiteral("cDwCode"), rows.at(r, QStringLiteral("cDwCode")).toString());
    // The list has one partner name column for both sides, but the report names it by side. The
    // caller must pass the same name here and in the rowset's column list.
    row.set(partnerName, rows.at(r, QStringLiteral("cDwName")).toString());
    row.set(QStringLiteral("cexch_name"), rows.at(r, QStringLiteral("cexch_name")).toString());
    row.set(QStringLiteral("iExchRate"), rows.at(r, QStringLiteral("iExchRate")).toString());
    row.set(QStringLiteral("iAmount_f"), rowAmountText(rows.at(r, QStringLiteral("iAmount_f")).toMoney()));
    row.set(QStringLiteral("iAmount"), rowAmountText(rows.at(r, QStringLiteral("iAmount")).toMoney()));
    return row;
}

RecordSet listRows(const Session& s, const QString& condition, Kind kind)
{
    const ListFamily family = kind == Kind::Receipt ? ListFamily::Receipts : ListFamily::Documents;
    return DocListQuery(*s.db, s.side, QString(), family).Query(condition);
}

// The documents to audit: unaudited, of the kind, writable.
QList<int> candidateRows(const Session& s, const RecordSet& rows, Kind kind)
{
    // The result holds row indexes, not copies, so it is valid only with the very record set it
    // was made from.
    QList<int> candidates;
    for (int r = 0; r < rows.recordCount(); ++r) {
        if (!belongs(kind, rows, r)) continue;
        // A row that already has an auditor is left out here and so never counts as passed over.
        if (!rows.at(r, QStringLiteral("cCheckMan")).toString().isEmpty()) continue;
        // Only what the operator may write; the service would refuse the rest.
        const QString partner = rows.at(r, QStringLiteral("cDwCode")).toString();
        const QString dept = rows.at(r, QStringLiteral("cDeptCode")).toString();
        // A session without a rights object is not restricted. With one, both the partner and the
        // department must be writable.
        if (s.rights && (!s.rights->partner(partner, true) || !s.rights->department(dept, true))) continue;
        candidates << r;
    }
    return candidates;
}

// The invoice kind of a purchase batch's condition (csubid), or none.
std::optional<Kind> purKind(const QString& condition)
{
    // The value is trimmed and upper-cased, so " pu " selects purchase invoices. Text that is no
    // condition gives an empty value and ends as none, like an unknown csubid.
    const std::optional<ListCondition> c = ListCondition::fromXml(condition);
    const QString sub = c ? c->attribute(QStringLiteral("csubid")).trimmed().toUpper() : QString();
    if (sub == QLatin1String("PU")) return Kind::PurInvoice;
    if (sub == QLatin1String("OM")) return Kind::OmInvoice;
    return std::nullopt;
}

int countCandidates(const Session& s, const QString& condition, Kind kind)
{
    return int(candidateRows(s, listRows(s, condition, kind), kind).size());
}

// Every kind per slice as a set:
// one transaction, heads and lines read once, one UPDATE of the heads, the
// ledger writer's batch form.
constexpr qsizetype kBillsPerSlice = 500;

// Audits a slice's references as a set: the keys audited, those whose key
// found nothing into `unknown`.
using SliceAudit = std::function<QSet<QString>(const QList<DocRef>&, QList<DocRef>*)>;

// Turns numeric ids into plain decimal text, so that 42 can be matched with the reference key
// "42".
QSet<QString> keyTexts(const QSet<qint64>& ids)
{
    QSet<QString> keys;
    for (const qint64 id : ids) keys.insert(QString::number(id));
    return keys;
}

// The returned function keeps its own copy of the session, including the beforeWrite hook, and
// builds a fresh business object for each slice. When that hook refers to locals of runBatch, the
// function must not outlive them.
SliceAudit sliceAuditOf(Kind kind, const Session& s)
{
    switch (kind) {
    case Kind::Receipt:
        return [s](const QList<DocRef>& refs, QList<DocRef>* unknown) {
            CloseBillBO bo;
            bo.init(s);
            return keyTexts(bo.auditBatch(refs, unknown));
        };
    case Kind::SaleInvoice:
        return [s](const QList<DocRef>& refs, QList<DocRef>* unknown) {
            SaleBillBO bo;
            bo.init(0, s);
            return keyTexts(bo.auditBatch(refs, unknown));
        };
    case Kind::PurInvoice:
    case Kind::OmInvoice: {
        const purbill::Family family = kind == Kind::OmInvoice ? purbill::Family::Outsourcing : purbill::Family::Purchase;
        return [s, family](const QList<DocRef>& refs, QList<DocRef>* unknown) {
            return keyTexts(AuditPurBillBatch(s, family, refs, unknown));
        };
    }
    case Kind::Document:
        break;
    }
    return [s](const QList<DocRef>& refs, QList<DocRef>* unknown) {
        ApVouchBO bo;
        bo.init(s);
        // This set audit already answers with text keys, so no conversion is needed.
        return bo.auditBatch(refs, unknown);
    };
}

// Runs the whole batch for one kind. Each candidate ends either in the report or in passedOver;
// nothing is refused for the batch as a whole unless an Error is thrown.
BatchAnswer runBatch(const Session& s, const QString& condition, Kind kind)
{
    BatchAnswer answer;
    const QString partnerName = s.isAp() ? QStringLiteral("cVenName") : QStringLiteral("cCusName");
    QList<RowValues> audited;
    try {
        const RecordSet rows = listRows(s, condition, kind);
        // A fault the session injects into a write stops the batch; the
        // service would otherwise answer it as a refusal.
        std::optional<Error> fault;
        // The audits get this copy, with the recording hook, while the list is read through the
        // original session. The hook holds a reference to fault, which is declared before every
        // object that keeps a copy of the session and so outlives them.
        Session inner = s;
        if (s.beforeWrite) {
            inner.beforeWrite = [&fault, outer = s.beforeWrite](const QString& sql) {
                try {
                    outer(sql);
                } catch (const Error& e) {
                    fault = e;
                    throw;
                }
            };
        }
        const QList<int> candidates = candidateRows(s, rows, kind);
        // The operations of each type met, through the kind's row.
        std::map<QString, std::unique_ptr<DocumentOps>> opsOf;
        const auto auditOne = [&](int r) {
            const QString type = rows.at(r, QStringLiteral("cVouchType")).toString();
            auto found = opsOf.find(type);
            // A type without operations is stored as a null entry, so it is looked up only once;
            // its rows are then passed over.
            if (found == opsOf.end()) found = opsOf.emplace(type, documentOps(type, inner)).first;
            DocumentOps* ops = found->second.get();
            if (!ops) return false;
            // The savepoint confines a refusal to this one document: whatever it wrote is undone,
            // and the documents audited before it stay.
            Savepoint sp(*s.db);
            QString text;
            const bool done = ops->audit(rowRef(kind, rows, r), text).ok;
            // This test must come before the result is judged, since a recorded fault may look
            // like an ordinary refusal and the batch would run on.
            if (fault) throw *fault;
            if (!done || !sp.release()) {
                sp.rollback();
                return false;
            }
            return true;
        };

        // Each slice as a set; a reference whose key found nothing is
        // audited alone.
        const SliceAudit auditSlice = sliceAuditOf(kind, inner);
        // With 1200 candidates the slices hold 500, 500 and 200, as mid() stops at the end of the
        // list.
        for (qsizetype at = 0; at < candidates.size(); at += kBillsPerSlice) {
            const QList<int> slice = candidates.mid(at, kBillsPerSlice);
            QList<DocRef> refs;
            for (const int r : slice) refs << rowRef(kind, rows, r);
            QList<DocRef> unknown;
            const QSet<QString> done = auditSlice(refs, &unknown);
            if (fault) throw *fault;
            QSet<QString> lookUp;
            for (const DocRef& ref : unknown) lookUp.insert(ref.key);
            for (qsizetype i = 0; i < slice.size(); ++i) {
                const int r = slice.at(i);
                // Unknown references are matched by the key exactly as sent. Audited keys are
                // matched after trimming, because keyTexts yields bare digits: a key "42 " must
                // still find "42".
                const bool ok = lookUp.contains(refs.at(i).key) ? auditOne(r) : done.contains(refs.at(i).key.trimmed());
                if (ok) audited << reportRow(rows, r, partnerName);
                else ++answer.passedOver;
            }
        }
    } catch (const Error& e) {
        // The rows gathered so far are dropped from the answer and the audited count is zero, but
        // passedOver keeps what it had reached. No earlier slice is rolled back here.
        answer.error = e.description();
        answer.audited = 0;
        return answer;
    }
    answer.ok = true;
    answer.audited = int(audited.size());
    // The columns are listed explicitly, with the names reportRow sets, and do not depend on a
    // first row being present.
    answer.rowset = makeRowset({QStringLiteral("cTypeName"), QStringLiteral("cVouchID"), QStringLiteral("cDwCode"), partnerName,
                                QStringLiteral("cexch_name"), QStringLiteral("iExchRate"), QStringLiteral("iAmount_f"),
                                QStringLiteral("iAmount")},
                               audited)
                        .toString(-1);
    return answer;
}

}  // namespace

bool Sign_ApVouch(const Session& s, const QString& condition, QString& text)
{
    return forwardApVouch(s, condition, text, false);
}

bool CancelSign_ApVouch(const Session& s, const QString& condition, QString& text)
{
    return forwardApVouch(s, condition, text, true);
}

bool Sign_CloseBill(const Session& s, const QString& condition, QString& text)
{
    return forwardCloseBill(s, condition, text, false);
}

bool CancelSign_CloseBill(const Session& s, const QString& condition, QString& text)
{
    return forwardCloseBill(s, condition, text, true);
}

// Matches the name without regard to case, so "sign_apvouch" finds Sign_ApVouch. An unknown name
// gives a null pointer, which the caller must test before calling.
SignEntry FindSignEntry(const QString& name)
{
    static const std::pair<const char*, SignEntry> entries[] = {
        {"Sign_ApVouch", &Sign_ApVouch},   {"CancelSign_ApVouch", &CancelSign_ApVouch},
        {"Sign_SaleBill", &Sign_SaleBill}, {"CancelSign_SaleBill", &CancelSign_SaleBill},
        {"Sign_PurBill", &Sign_PurBill},   {"CancelSign_PurBill", &CancelSign_PurBill},
        {"Sign_CloseBill", &Sign_CloseBill}, {"CancelSign_CloseBill", &CancelSign_CloseBill},
        {"Sign_ApNote", &Sign_ApNote},       {"CancelSign_ApNote", &CancelSign_ApNote},
    };
    for (const auto& [n, entry] : entries)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return entry;
    return nullptr;
}

BatchAnswer BatchSign_SaleBill(const Session& s, const QString& condition)
{
    // Sale invoices are not audited on the payable side, so the answer there is a success with an
    // empty rowset. The values are positional and must follow the field order of BatchAnswer.
    if (s.isAp()) return {true, makeRowset({}, {}).toString(-1), 0, 0, QString()};
    return runBatch(s, condition, Kind::SaleInvoice);
}

BatchAnswer BatchSign_PurBill(const Session& s, const QString& condition)
{
    // The kind is checked before the side, so a condition without a usable csubid is an error on
    // either side.
    const std::optional<Kind> kind = purKind(condition);
    if (!kind) {
        BatchAnswer a;
        a.error = QStringLiteral("批审条件缺少发票类别(csubid)。");
        return a;
    }
    if (!s.isAp()) return {true, makeRowset({}, {}).toString(-1), 0, 0, QString()};
    return runBatch(s, condition, *kind);
}

BatchAnswer BatchSign_ApVouch(const Session& s, const QString& condition)
{
    return runBatch(s, condition, Kind::Document);
}

BatchAnswer BatchSign_CloseBill(const Session& s, const QString& condition)
{
    return runBatch(s, condition, Kind::Receipt);
}

int CountBatchSign_SaleBill(const Session& s, const QString& condition)
{
    return s.isAp() ? 0 : countCandidates(s, condition, Kind::SaleInvoice);
}

int CountBatchSign_PurBill(const Session& s, const QString& condition)
{
    const std::optional<Kind> kind = purKind(condition);
    // A count has no room for an error text: a missing csubid gives 0 here, where the batch itself
    // reports it.
    return kind && s.isAp() ? countCandidates(s, condition, *kind) : 0;
}

int CountBatchSign_ApVouch(const Session& s, const QString& condition)
{
    return countCandidates(s, condition, Kind::Document);
}

int CountBatchSign_CloseBill(const Session& s, const QString& condition)
{
    return countCandidates(s, condition, Kind::Receipt);
}

}  // namespace arap
