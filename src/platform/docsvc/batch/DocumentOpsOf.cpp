/*
 * Puts one set of operations (load, move, delete, audit, cancel audit) over the separate services
 * of other documents, sales and purchase invoices, receipts or payments, and opening notes. A
 * factory picks the wrapper by the family of the type code, or builds it over a service that a
 * card already holds. Loads and moves pass the service's rowsets through and treat a head without
 * fields as a document that is gone. Auditing goes another way: the base class writes a condition
 * and calls the sign entry registered for the kind. Wrappers that navigate by condition remember
 * the key last shown, while the invoice wrappers rely on the position their service keeps.
 */
#include "platform/docsvc/batch/DocumentOpsOf.h"

#include "platform/docsvc/DocRows.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/batch/BatchSign.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/docsvc/note/ApNoteBO.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/docsvc/pur/PurBillBO.h"
#include "platform/docsvc/sale/SaleBillBO.h"
#include "platform/session/Guards.h"

namespace arap {

namespace {

// The text travels with a refusal alone; a done answer does not carry it.
DocAnswer answerOf(bool ok, const QString& text) { return ok ? DocAnswer::done() : DocAnswer::refused(text); }
// The services' "" = done answers.
DocAnswer answerOf(const QString& refusal) { return answerOf(refusal.isEmpty(), refusal); }
// A key that finds nothing gives a head row without fields.
bool loaded(const QDomDocument& head)
{
    // An empty rowset and a first row without fields both count as not loaded, so callers can
    // answer kGone for either. The row count is tested first because first() must not be called on
    // an empty list.
    const QList<RowValues> rows = rowsetValues(head);
    return !rows.isEmpty() && !rows.first().items().isEmpty();
}

// The audit condition of a reference: the key under the kind's key name
// (cLink for other documents), the type, number and version, and the
// settled-on-the-spot flag of an invoice.
QString auditConditionOf(const DocKind& kind, const QString& type, const DocRef& doc)
{
    QDomDocument xml;
    QDomElement e = xml.createElement(QStringLiteral("condition"));
    e.setAttribute(QStringLiteral("type"), QStringLiteral("0"));
    const QString keyName = kind.family == DocFamily::OtherDocument ? QStringLiteral("cLink") : kind.headKey;
    e.setAttribute(keyName, doc.key);
    // Without a version the attribute is left out altogether instead of being sent empty.
    if (!doc.version.isEmpty()) e.setAttribute(QStringLiteral("Zorvts"), doc.version);
    e.setAttribute(QStringLiteral("cVouchType"), type);
    e.setAttribute(QStringLiteral("cVouchID"), doc.number);
    if (kind.isInvoice() && !doc.cash.isEmpty()) e.setAttribute(QStringLiteral("cCancelNo"), doc.cash);
    xml.appendChild(e);
    // An indent of -1 makes Qt write the XML without added line breaks or spaces.
    return xml.toString(-1);
}

// The service the operations run on: their own, or a card's that
// outlives them (its conditions then the card's).
template <class Service>
struct Held {
    // own is declared before bo and is therefore built first, so bo can bind to *own. With a
    // borrowed service own stays null and nothing is deleted when the holder goes; the lender must
    // keep the service alive.
    explicit Held(Service* borrowed) : own(borrowed ? nullptr : std::make_unique<Service>()), bo(borrowed ? *borrowed : *own) {}
    std::unique_ptr<Service> own;
    Service& bo;
};

// Holds what the families share: the type code, the session, the read right and the signing.
// Loading, moving and deleting differ by service and are left to the derived classes.
class OpsBase : public DocumentOps {
public:
    OpsBase(QString type, const Session& s) : m_type(std::move(type)), m_s(s) {}
    const QString& type() const override { return m_type; }

    DocAnswer audit(const DocRef& doc, QString& text) override { return sign(doc, text, false); }
    DocAnswer cancelAudit(const DocRef& doc, QString& text) override { return sign(doc, text, true); }

    // A session without a rights object may read everything; otherwise partner and department must
    // both pass.
    bool mayRead(const QString& partner, const QString& department) const override
    {
        return !m_s.rights || (m_s.rights->partner(partner, false) && m_s.rights->department(department, false));
    }

protected:
    // Through the kind's audit entries, which the processing list calls by
    // name as well.
    DocAnswer sign(const DocRef& doc, QString& text, bool cancel)
    {
        // The entry's name is built from the direction and the kind's signFamily, so a family X
        // needs both Sign_X and CancelSign_X registered.
        const QString prefix = cancel ? QStringLiteral("CancelSign_") : QStringLiteral("Sign_");
        const SignEntry entry = FindSignEntry(prefix + kind().signFamily);
        // A name without an entry is answered with a plain refusal that has no text.
        if (!entry) return DocAnswer::refused();
        // answerOf takes text by reference, so it sees what the entry wrote into it during this
        // same call.
        return answerOf(entry(m_s, auditConditionOf(kind(), m_type, doc), text), text);
    }

    QString m_type;
    // Kept by value, so the operations do not depend on the caller's Session object staying in
    // place.
    Session m_s;
};

// The services that load by a condition (other documents, receipts and
// payments): the key of the last document loaded is where navigation
// starts.
template <class Service>
class ConditionOps : public OpsBase {
public:
    ConditionOps(const QString& type, const Session& s, Service* borrowed = nullptr)
        : OpsBase(type, s), m_held(borrowed), m_bo(m_held.bo)
    {
        // A borrowed service is already set up by its card, and initialising it again here would
        // interfere with that state.
        if (!borrowed) m_bo.init(s);
    }

    DocAnswer load(const QString& key, QDomDocument& head, QDomDocument& body) override
    {
        // Location 0 stands for the keyed document itself, not a move.
        return show(loadConditionOf(key, 0), key, head, body);
    }
    DocAnswer navigate(DocLocation where, QDomDocument& head, QDomDocument& body) override
    {
        // The number of the DocLocation goes straight into the condition; CloseBillBO::load, for
        // one, reads 1 as first, 2 as previous, 3 as next and 4 as last, so the enum's values must
        // stay in step. The empty key tells show() to take the new position from the head that
        // comes back.
        return show(loadConditionOf(m_current, int(where)), QString(), head, body);
    }
    bool atFirst() const override { return m_bo.atFirst(); }
    bool atLast() const override { return m_bo.atLast(); }
    void restoreAtFirst(bool flag) override { m_bo.restoreAtFirst(flag); }
    void restoreAtLast(bool flag) override { m_bo.restoreAtLast(flag); }

protected:
    // Derived classes supply the two things that differ: how the condition is written and which
    // head field is the key.
    virtual QString loadConditionOf(const QString& key, int location) const = 0;
    virtual QString keyOf(const RowValues& head) const = 0;

    // Must stay declared before m_bo, which is bound to the service inside it.
    Held<Service> m_held;
    Service& m_bo;

private:
    // Moves m_current only after a document has really arrived. A refused or empty load leaves it
    // alone, so the next move still starts from the last document shown.
    DocAnswer show(const QString& condition, const QString& key, QDomDocument& head, QDomDocument& body)
    {
        int vtId = 0;
        QString err;
        if (!m_bo.load(condition, head, body, vtId, err)) return DocAnswer::refused(err);
        if (!loaded(head)) return DocAnswer::refused(kGone);
        // After a load by key the key is already known; after a move it has to be read from the
        // head.
        m_current = key.isEmpty() ? keyOf(rowsetValues(head).value(0)) : key;
        return DocAnswer::done(vtId);
    }

    // Empty until the first successful load.
    QString m_current;
};

class OtherDocumentOps : public ConditionOps<ApVouchBO> {
public:
    using ConditionOps::ConditionOps;
    // A card pages within the colour of the document it shows.
    std::function<std::optional<bool>()> blue;

    DocAnswer remove(const QString& key) override
    {
        QString err;
        return answerOf(m_bo.deleteVouch(deleteCondition(key), err, QString()), err);
    }

protected:
    QString loadConditionOf(const QString& key, int location) const override
    {
        // The colour is asked for on a move alone. A load by key (location 0) passes none, so a
        // red document still opens on a card that pages through blue ones.
        const std::optional<bool> colour = blue && location != 0 ? blue() : std::nullopt;
        return loadCondition(1, key, colour, m_type, location);
    }
    QString keyOf(const RowValues& head) const override { return head.value(QStringLiteral("cLink")); }
};

// Keeps no current key of its own: first, previous, next and last are relative to where the
// service stands.
class SalesInvoiceOps : public OpsBase {
public:
    SalesInvoiceOps(const QString& type, const Session& s, SaleBillBO* borrowed = nullptr)
        : OpsBase(type, s), m_held(borrowed), m_bo(m_held.bo)
    {
        // The settings below are for a service made here; a borrowed one keeps those of its card.
        if (borrowed) return;
        m_bo.init(kind().blueVoucherType, s);
        m_bo.setReviewedOnly(false);
    }

    DocAnswer load(const QString& key, QDomDocument& head, QDomDocument& body) override
    {
        // loadByKey hands back no result here, so success is judged from the head.
        m_bo.loadByKey(head, body, key);
        return loaded(head) ? DocAnswer::done() : DocAnswer::refused(kGone);
    }
    DocAnswer remove(const QString& key) override
    {
        // deleteBill wants the head and not a key, so the invoice is loaded first; one that is
        // gone ends here with the refusal of that load.
        QDomDocument head, body;
        if (const DocAnswer a = load(key, head, body); !a.ok) return a;
        return answerOf(m_bo.deleteBill(head));
    }
    DocAnswer navigate(DocLocation where, QDomDocument& head, QDomDocument& body) override
    {
        // The cast carries the number over unchanged, so DocLocation and SaleBillBO::Location must
        // be numbered alike.
        m_bo.loadAt(SaleBillBO::Location(int(where)), head, body);
        return loaded(head) ? DocAnswer::done() : DocAnswer::refused(kGone);
    }
    bool atFirst() const override { return m_bo.atBegin(); }
    bool atLast() const override { return m_bo.atEnd(); }

private:
    Held<SaleBillBO> m_held;
    SaleBillBO& m_bo;
};

// Serves purchase and outsourcing invoices alike; the service kind and bill word from the table of
// kinds tell the service which it is.
class PurchaseInvoiceOps : public OpsBase {
public:
    PurchaseInvoiceOps(const QString& type, const Session& s, PurBillBO* borrowed = nullptr, bool opening = false)
        : OpsBase(type, s), m_held(borrowed), m_bo(m_held.bo), m_cond{opening}
    {
        if (!borrowed) m_bo.init(kind().serviceKind, s, true, kind().billWord);
    }

    DocAnswer load(const QString& key, QDomDocument& head, QDomDocument& body) override
    {
        // An empty key is sent as "0", since the call without a key is the one navigate uses to
        // fetch the last document.
        m_bo.GetVoucherData(head, body, m_cond, key.isEmpty() ? QStringLiteral("0") : key);
        return loaded(head) ? DocAnswer::done() : DocAnswer::refused(kGone);
    }
    DocAnswer remove(const QString& key) override
    {
        // Delete takes the whole document, so it is loaded first, as for sales invoices.
        QDomDocument head, body;
        if (const DocAnswer a = load(key, head, body); !a.ok) return a;
        return answerOf(m_bo.Delete(head, body));
    }
    DocAnswer navigate(DocLocation where, QDomDocument& head, QDomDocument& body) override
    {
        switch (where) {
        case DocLocation::First: m_bo.MoveFirst(head, body); break;
        case DocLocation::Previous: m_bo.MovePrevious(head, body); break;
        case DocLocation::Next: m_bo.MoveNext(head, body); break;
        // Without a key the service returns the last document that meets the condition.
        case DocLocation::Last: m_bo.GetVoucherData(head, body, m_cond); break;
        }
        return loaded(head) ? DocAnswer::done() : DocAnswer::refused(kGone);
    }
    bool atFirst() const override { return m_bo.Bof(); }
    bool atLast() const override { return m_bo.Eof(); }
    void restoreAtFirst(bool flag) override { m_bo.restoreAtFirst(flag); }
    void restoreAtLast(bool flag) override { m_bo.restoreAtLast(flag); }

private:
    Held<PurBillBO> m_held;
    PurBillBO& m_bo;
    // Fixed at construction; it carries the opening flag into the loads.
    PurMoveCondition m_cond;
};

class ReceiptPaymentOps : public ConditionOps<CloseBillBO> {
public:
    using ConditionOps::ConditionOps;
    // Stays false for operations made by type code; documentOpsOver sets it from the card, and it
    // then goes into the condition of each load and move.
    bool opening = false;

    DocAnswer remove(const QString& key) override
    {
        QString err;
        return answerOf(m_bo.deleteBill(billDeleteCondition(key, false), err, QString()), err);
    }

protected:
    QString loadConditionOf(const QString& key, int location) const override
    {
        return billLoadCondition(2, key, m_type, location, opening);
    }
    QString keyOf(const RowValues& head) const override { return head.value(QStringLiteral("iID")); }
};

// Opening notes: a head alone, keyed by cLink; the body stays empty.
class NoteOps : public OpsBase {
public:
    // Created over a note card's service by documentOpsOver; documentOps answers null for the note
    // family.
    NoteOps(const QString& type, const Session& s, ApNoteBO* borrowed = nullptr)
        : OpsBase(type, s), m_held(borrowed), m_bo(m_held.bo)
    {
        if (!borrowed) m_bo.init(s);
    }

    DocAnswer load(const QString& key, QDomDocument& head, QDomDocument&) override
    {
        return show(loadCondition(1, key, std::nullopt, m_type, 0), key, head);
    }
    DocAnswer remove(const QString& key) override
    {
        QString err;
        return answerOf(m_bo.deleteOpening(key, QString(), err), err);
    }
    DocAnswer navigate(DocLocation where, QDomDocument& head, QDomDocument&) override
    {
        return show(loadCondition(1, m_current, std::nullopt, m_type, int(where)), QString(), head);
    }
    bool atFirst() const override { return m_bo.atFirst(); }
    bool atLast() const override { return m_bo.atLast(); }
    void restoreAtFirst(bool flag) override { m_bo.restoreAtFirst(flag); }
    void restoreAtLast(bool flag) override { m_bo.restoreAtLast(flag); }

private:
    // Works like ConditionOps::show, but the note service loads a head without a body, so the
    // template cannot serve it. The key is again kept only after a successful load.
    DocAnswer show(const QString& condition, const QString& key, QDomDocument& head)
    {
        int vtId = 0;
        QString err;
        if (!m_bo.load(condition, head, vtId, err)) return DocAnswer::refused(err);
        if (!loaded(head)) return DocAnswer::refused(kGone);
        m_current = key.isEmpty() ? rowsetValues(head).value(0).value(QStringLiteral("cLink")) : key;
        return DocAnswer::done();
    }

    Held<ApNoteBO> m_held;
    ApNoteBO& m_bo;
    QString m_current;
};

}  // namespace

// Each call builds a fresh service under the session given. The caller must test for null before
// use.
std::unique_ptr<DocumentOps> documentOps(const QString& typeCode, const Session& s)
{
    const DocKind* kind = docKind(typeCode);
    // Covers an unknown code as well as a kind that has no head table to store into.
    if (!kind || !kind->head) return nullptr;
    switch (kind->family) {
    case DocFamily::OtherDocument: return std::make_unique<OtherDocumentOps>(typeCode, s);
    case DocFamily::SalesInvoice: return std::make_unique<SalesInvoiceOps>(typeCode, s);
    case DocFamily::PurchaseInvoice:
    case DocFamily::OutsourcingInvoice: return std::make_unique<PurchaseInvoiceOps>(typeCode, s);
    case DocFamily::ReceiptPayment: return std::make_unique<ReceiptPaymentOps>(typeCode, s);
    case DocFamily::ContractSettlement:
    case DocFamily::Note: break;
    }
    return nullptr;
}

std::unique_ptr<DocumentOps> documentOpsOver(ApVouchBO& bo, const QString& type, std::function<std::optional<bool>()> blue)
{
    // The session is taken from the card's service, so rights and signing follow the same login as
    // the card.
    auto ops = std::make_unique<OtherDocumentOps>(type, bo.session(), &bo);
    ops->blue = std::move(blue);
    return ops;
}

std::unique_ptr<DocumentOps> documentOpsOver(SaleBillBO& bo, const QString& type)
{
    return std::make_unique<SalesInvoiceOps>(type, bo.session(), &bo);
}

std::unique_ptr<DocumentOps> documentOpsOver(PurBillBO& bo, const QString& type, bool opening)
{
    return std::make_unique<PurchaseInvoiceOps>(type, bo.session(), &bo, opening);
}

std::unique_ptr<DocumentOps> documentOpsOver(CloseBillBO& bo, const QString& type, bool opening)
{
    // The flag is set right after construction, before any load can build a condition from it.
    auto ops = std::make_unique<ReceiptPaymentOps>(type, bo.session(), &bo);
    ops->opening = opening;
    return ops;
}

std::unique_ptr<DocumentOps> documentOpsOver(ApNoteBO& bo, const QString& type)
{
    return std::make_unique<NoteOps>(type, bo.session(), &bo);
}

}  // namespace arap
