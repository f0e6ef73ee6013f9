#pragma once
// One set of operations over a stored document, the same for every
// document service: load by key, remove, audit, cancel audit, navigate
// with its at-first and at-last flags, and the read right. Lists, batches
// and the later processings take them from the kind's row (DocKinds.h)
// through documentOps() (platform/docsvc/batch/DocumentOpsOf.h), never
// from a switch of their own. Every write runs as the services' one write
// (runWrite): it joins the caller's transaction when one is open.
#include "platform/docsvc/DocAnswer.h"
#include "platform/docsvc/DocKinds.h"

#include <QDomDocument>
#include <QString>

namespace arap {

// A document as a list row names it: its key (cLink of an other
// document, the head id of the rest), its number, the version read (""
// for whatever is stored) and, for invoices, the settled-on-the-spot flag
// an audit carries.
struct DocRef {
    QString key;
    QString number;
    QString version;
    QString cash;
};

enum class DocLocation { First = 1, Previous = 2, Next = 3, Last = 4 };

class DocumentOps {
public:
    virtual ~DocumentOps() = default;

    // The type code the operations were opened for, and its row.
    virtual const QString& type() const = 0;
    const DocKind& kind() const { return *docKind(type()); }

    // The document of the key into the card's rowsets; refused (kGone)
    // when there is none or the operator may not read it.
    virtual DocAnswer load(const QString& key, QDomDocument& head, QDomDocument& body) = 0;
    // Deletes the unaudited document of the key with its lines.
    virtual DocAnswer remove(const QString& key) = 0;
    // Audit and cancel audit; text carries a payment's approval opinion in
    // and the service's message out.
    virtual DocAnswer audit(const DocRef& doc, QString& text) = 0;
    virtual DocAnswer cancelAudit(const DocRef& doc, QString& text) = 0;
    // The first, previous, next or last readable document of the type,
    // moving from the one last loaded; refused when there is none.
    virtual DocAnswer navigate(DocLocation where, QDomDocument& head, QDomDocument& body) = 0;
    virtual bool atFirst() const = 0;
    virtual bool atLast() const = 0;
    // A card moving away from a key just deleted puts back the flag of the
    // side the move did not look at.
    virtual void restoreAtFirst(bool flag) { (void)flag; }
    virtual void restoreAtLast(bool flag) { (void)flag; }
    // Whether the operator may read documents of the partner and department.
    virtual bool mayRead(const QString& partner, const QString& department) const = 0;
};

}  // namespace arap
