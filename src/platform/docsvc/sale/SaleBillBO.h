#pragma once
// The sales invoice service: sales invoices of one kind (type "26"-"29",
// blue or red) in SaleBillVouch (head, key SBVID) and SaleBillVouchs
// (lines, key AutoID). The sales invoice card creates one per window and
// talks to it in the persisted rowset form: load and navigation, a new
// card or a copy, the number, field checks answering the fields they
// derive as R elements (name, value), save, delete, audit and cancel audit.
//
// Every write runs through the write runner (WriteRunner.h): in the
// caller's transaction when one is open, committed when done and rolled
// back when refused or failed. Save writes no ledger row; audit writes the
// invoice's own detail-ledger rows (one per line) through the ledger
// writer; cancel audit removes them through the common routine
// (OwnPosting.h). Every change raises the row version Zorvts; a request
// carrying an older version changes nothing.
#include "platform/db/RecordSet.h"
#include "platform/docsvc/DocAnswer.h"
#include "platform/docsvc/DocRows.h"
#include "platform/docsvc/DocumentOps.h"
#include "platform/docsvc/PartnerCredit.h"
#include "platform/docsvc/sale/SaleRules.h"
#include "platform/session/Session.h"

#include <QDomDocument>
#include <QHash>
#include <QSet>
#include <QString>
#include <memory>

namespace arap {

class Login;
class SysInfo;

// The switches the card hands the service: data rights on customers
// (CustAuthCtrl) and on departments (DeptAuthCtrl).
struct SaleBillContext {
    bool customerRights = false;
    bool departmentRights = false;
};

class SaleBillBO {
public:
    enum class Location { First = 1, Previous = 2, Next = 3, Last = 4 };

    SaleBillBO();
    ~SaleBillBO();
    SaleBillBO(const SaleBillBO&) = delete;
    SaleBillBO& operator=(const SaleBillBO&) = delete;

    // Initialises for the kind (VoucherType 0/1 "26", 2/3 "27", 5/6 "29",
    // 7/8 "28"; even blue, odd red) from the login, which must outlive the
    // service; the data rights follow the context's switches. False with
    // the reason for an unknown kind or a login that gives no session.
    bool init(int voucherType, Login& login, std::shared_ptr<Db>& conn, std::shared_ptr<SysInfo>& sysInfo,
              const SaleBillContext& context, QString& errText);
    // Initialises with a session the caller made (engines, tests).
    bool init(int voucherType, Session session);
    const Session& session() const { return m_s; }
    QString vouchType() const { return m_type; }
    bool isBlue() const { return m_blue; }
    QString cardNumber() const { return salebill::cardNumberOf(m_type); }

    // Navigation passes over invoices that are opening ones or not
    // reviewed by sales (the card browses only those); off: every invoice
    // of the kind.
    void setReviewedOnly(bool on) { m_reviewedOnly = on; }
    // Opening mode: navigation moves among the opening invoices of the
    // kind only, and a new invoice is an opening one (bFirst).
    void setOpening(bool on) { m_opening = on; }
    bool opening() const { return m_opening; }

    // The invoice of the key; a head row without fields when there is none
    // (or the operator may not read it).
    bool loadByKey(QDomDocument& head, QDomDocument& body, const QString& key);
    // The first, previous, next or last readable invoice of the kind in
    // number order, moving from the one last loaded; the current one again
    // when there is none that way.
    bool loadAt(Location where, QDomDocument& head, QDomDocument& body);
    // Whether there is no readable invoice before / after the last loaded.
    bool atBegin() const { return m_atBegin; }
    bool atEnd() const { return m_atEnd; }

    // Display templates (0: none for the operator).
    int newCardTemplate(const QString& cardNum) const;
    RecordSet templateRecordSet(const QString& vtId, const QString& cardNum) const;

    // A new card (copy false; the head's ivtid is kept) or a copy of the
    // shown invoice (copy true, with its body).
    void prepareCard(QDomDocument& head, bool copy, QDomDocument* body);
    // The next number of the kind, not taken, and the numbering rule's
    // document (its flags "允许手工修改" and "重号自动重取").
    QString number(const QDomDocument& head, QDomDocument& rule);

    // Field checks: "" when accepted, the rowsets then carrying the derived
    // fields, each also as an R element (name, value) under the document
    // element; else the refusal, the rowsets unchanged.
    QString headFieldCheck(const QString& key, QDomDocument& head, QDomDocument& body);
    QString bodyFieldCheck(const QString& key, QDomDocument& row, const QDomDocument& head, int rowNo);

    // Saves head and lines (lines marked editprop "D", or missing from the
    // body, are deleted); "" when saved, linkId then the key and the
    // rowsets the stored invoice; else the refusal.
    QString save(QDomDocument& head, QDomDocument& body, bool modify, QString& linkId);
    // Deletes the unaudited invoice of the head at its version; "" when
    // deleted.
    QString deleteBill(const QDomDocument& head);

    // Audit and cancel audit by the condition (type 0, SBVID, Zorvts,
    // cVouchType, cVouchID, cCancelNo). The audit's text is then the reply
    // <root cProcStyle cCancelNo/>; a refusal's text its reason, empty for
    // a stale, missing, invalidated or already (un)audited invoice.
    bool audit(const QString& condition, QString& text);
    bool cancelAudit(const QString& condition, QString& text);
    // With bFirst true in the condition they sign an opening invoice (rows
    // of period 0, one per line, of what is open of it) or take that back,
    // the invoice found by type and number as loaded; the cancel also takes
    // back the rows of an invoice already deleted.

    // Why the opening invoice of the key may not be changed or deleted
    // ("" when it may): carried over from the inventory system's opening,
    // or a line partly settled.
    QString openingRefusal(const QString& key) const;
    // The opening card's writes, each one write (any refusal leaves
    // nothing): saveOpening, when modifying, takes back the sign under the
    // number as loaded, saves and signs under the saved number; key and the
    // rowsets then hold the stored invoice. deleteOpening takes back the
    // sign of the opening invoice of the key read at `version` and deletes
    // it with its lines. Refused while a month is closed and as
    // openingRefusal says.
    bool saveOpening(QDomDocument& head, QDomDocument& body, bool modify, const QString& loadedNumber, QString& key,
                     QString& text);
    bool deleteOpening(const QString& key, const QString& version, QString& text);
    // The same as an answer; a fault raises, after the rollback.
    DocAnswer removeOpening(const QString& key, const QString& version);
    // The batch audit's form, in one transaction: the invoices of the
    // references' keys (SBVID) read by one statement and audited as a set,
    // each keeping the refusals audit has (passed over untouched). The keys
    // audited; `unknown` gets the references whose key found no invoice of
    // their number (a list may hand a number as key: audit those one by one).
    QSet<qint64> auditBatch(const QList<DocRef>& refs, QList<DocRef>* unknown = nullptr);

    // The credit figures of the customer, less the stored invoice of the
    // key being modified ("" or "0": none).
    CustomerCredit creditFigures(const QString& customer, const QString& leftOutKey) const;

private:
    bool readStored(qint64 id, DocRows& d) const;
    // The invoice from its head row (with the names the load joins) and its
    // lines as stored.
    void readStored(const RecordSet& head, const RecordSet& lines, DocRows& d) const;
    void writeDoc(const DocRows& d, QDomDocument& head, QDomDocument& body) const;
    bool mayRead(const QString& customer, const QString& department) const;
    // The readable invoice next to the number (none: the edge), "" when none.
    QString neighbour(const QString& fromNumber, bool forward) const;
    void showLoaded(const DocRows& d, QDomDocument& head, QDomDocument& body);
    DocAnswer saveDoc(DocRows& d, bool modify);
    DocAnswer insertDoc(DocRows& d, bool blue);
    std::optional<salebill::Located> auditTarget(const QString& condition, bool& cashSettled) const;
    // The invoice the last save inserted when the condition names it at the
    // version saved; forgotten either way.
    std::optional<salebill::Located> savedTarget(const QString& condition);
    DocAnswer signOpening(const QString& condition, bool cancel, QString& reply);

    Session m_s;
    QString m_type;
    bool m_blue = true;
    bool m_reviewedOnly = false;
    bool m_opening = false;
    bool m_atBegin = true;
    bool m_atEnd = true;
    QString m_currentNumber;
    // The number last handed out: a head still carrying it was not typed.
    QString m_provisional;
    mutable QHash<QString, bool> m_readable;
    // The invoice the last save inserted, as its inserts gave it back: the
    // audit right after it searches nothing again while the invoice is
    // stored as saved (updateAsSaved).
    std::optional<salebill::Located> m_saved;
};

}  // namespace arap
