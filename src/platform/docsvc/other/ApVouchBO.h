#pragma once
// The document service of other receivable ("R0"-"R9") and payable
// ("P0"-"P9") documents, tables Ap_Vouch (head, key cLink = type + number)
// and Ap_Vouchs (counter-account lines). A card creates one per window and
// talks to it in XML: the load condition, field-change cells, the head and
// body rowsets, the audit and delete conditions.
//
// Every write runs through the write runner (WriteRunner.h): in a
// transaction of its own, joining the caller's when one is open, committed
// when done and rolled back when refused or failed; it reports failure as
// false with a reason. Writes are refused unless the operator holds the
// write right on the document's partner and department; load and
// navigation pass over documents the operator may not read.
//
// The service reads and writes through the common row layer (DocRows.h)
// and runs the document's own rules (other/VouchRules.h).
//
// Lifecycle: save writes no ledger row; audit writes the document's own
// detail-ledger row (processing code = type, number "JZ" + type + number)
// on the date the option RegDateRefer chooses; cancel audit removes it
// through the shared routine (OwnPosting.h). Every change raises the row
// version Zorvts; a request that carries an older version changes nothing.
#include "platform/docsvc/DocKinds.h"
#include "platform/db/RecordSet.h"
#include "platform/docsvc/DocAnswer.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/DocService.h"
#include "platform/docsvc/DocRows.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/DocumentOps.h"
#include "platform/docsvc/OpeningPosting.h"
#include "platform/docsvc/other/VouchRules.h"

#include <QSet>
#include "platform/session/Session.h"

#include <QDomDocument>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace arap {

class Login;
class SysInfo;

class ApVouchBO : public DocService {
public:
    ApVouchBO();
    ~ApVouchBO();
    ApVouchBO(const ApVouchBO&) = delete;
    ApVouchBO& operator=(const ApVouchBO&) = delete;

    // Opening mode, set before init: load, navigation and every write see
    // only opening documents (bStartFlag), a new card is one, and the
    // opening card's writes below are offered.
    void setOpening(bool opening) { m_opening = opening; }
    bool opening() const { return m_opening; }

    // Loads by condition (root "conditon"): keytype 0 a blank card with
    // defaults, 1 the document of cLink; location 1-4 moves to the first,
    // previous, next or last readable document of the type (and of the
    // direction bplus when given). A key that finds nothing gives a head
    // row without fields. vtId: in for a new card, out the stored
    // document's template (0 when none).
    bool load(const QString& condition, QDomDocument& head, QDomDocument& body, int& vtId, QString& errText);

    // The next number of the type, not taken (mode "取假号").
    QString provisionalNumber(const QString& vouchType, const QDomDocument& head, const QString& mode);
    // The numbering rule's flags: the number may be typed; a duplicate is
    // replaced by a fresh number.
    bool allowManualNumber(const QString& vouchType);
    bool retakeNumber(const QString& vouchType);

    // Applies one edited field (cell location 0 head, 1 body row) and the
    // fields derived from it; false with the reason when the value is
    // refused (the rowsets are then unchanged).
    bool fieldChange(const QString& cell, QDomDocument& head, QDomDocument& body, QString& errText);
    // Fills the defaults of body line `line` (1-based; added when the body
    // has fewer lines).
    void newBodyLine(QDomDocument& head, QDomDocument& body, int& line);
    // True when the document may be saved; the body may come back tidied.
    bool check(QDomDocument& head, QDomDocument& body, QString& errText, bool isNew);
    // Saves head and lines (lines marked editprop "D", or missing from the
    // body, are deleted); the head and body then hold the stored document.
    // The document the check just passed, unchanged, is not checked again.
    bool save(QDomDocument& head, QDomDocument& body, QString& errText, bool isNew);
    // save as the card does it: the document marked checked.
    bool saveEntered(QDomDocument& head, QDomDocument& body, QString& errText, bool isNew);
    // Deletes an unaudited document; zorvts, when not empty, must be the
    // stored version.
    bool deleteVouch(const QString& condition, QString& errText, const QString& zorvts);
    // Audit and cancel audit by the audit condition (type 0, cLink, Zorvts,
    // cVouchType, cVouchID). A condition with bFirst true signs an opening
    // document (period-0 row of its open amount) or takes that back, found
    // by type and number as loaded; the cancel also takes back the rows of
    // a document already deleted. A refusal for a stale, missing or already
    // (un)audited document has an empty reason.
    bool audit(const QString& condition, QString& text);
    bool cancelAudit(const QString& condition, QString& text);
    // The batch audit's form, in one transaction: the documents of the
    // references' keys (cLink) read by one statement and audited as a set,
    // each keeping the refusals audit has (passed over untouched). The keys
    // audited; `unknown` gets the references whose key found no document
    // (a list may hand a number as key: audit those one by one).
    QSet<QString> auditBatch(const QList<DocRef>& refs, QList<DocRef>* unknown = nullptr);

    // The opening card's writes, each one write (any refusal leaves
    // nothing): saveOpening checks, when modifying takes back the sign
    // under the number as loaded, saves marked checked and signs under the
    // saved number; the head and body then hold the stored document (its
    // key cLink). deleteOpening takes back the sign of the opening
    // document of the key read at `version` and deletes it with its lines.
    // Refused while a month is closed, and for a document whose open
    // amount moved.
    bool saveOpening(QDomDocument& head, QDomDocument& body, bool modify, const QString& loadedNumber, QString& errText);
    bool deleteOpening(const QString& cLink, const QString& version, QString& errText);
    // The same as an answer; a fault raises, after the rollback.
    DocAnswer removeOpening(const QString& cLink, const QString& version);

    // Late-bound members used by the processing list and by documents that
    // postings create.
    bool GetVouchData(const QString& condition, QDomDocument& head, QDomDocument& body, int unused, QString& errText);
    void AutoAddBodyRecord(QDomDocument& head, QDomDocument& body, int line) { newBodyLine(head, body, line); }
    bool CellCheck(const QString& cell, QDomDocument& head, QString& errText);
    bool SaveVouch(QDomDocument& head, QDomDocument& body, QString& errText, bool isNew)
    {
        return save(head, body, errText, isNew);
    }
    bool DeleteVouch(const QString& condition, QString& errText) { return deleteVouch(condition, errText, QString()); }
    // The one save reserved to postings: a new document checked and stored
    // as save does, inside the caller's open transaction (refused without),
    // then marked audited by the operator (bound, the head's bPerform kept)
    // with its version raised and without own ledger rows: such a document
    // is undone only with its processing. The head then holds the stored
    // document (cVouchID, cLink).
    bool saveGenerated(QDomDocument& head, QDomDocument& body, QString& errText);

    // Field lists of the rowsets.
    QStringList headFields() const;
    static QStringList bodyFields();
    // The card number of the side's document card ("AR04" / "AP04").
    QString cardNumber() const { return familyKind(DocFamily::OtherDocument).card.number(m_s.sysId()); }

private:
    // Reads the stored document; `located` gets its head as a search by
    // key would find it.
    bool loadStored(const QString& cLink, DocRows& d, otherdoc::Located* located = nullptr) const;
    // The document from its head row (with the names headNames gives) and
    // its lines as stored.
    void readStored(const RecordSet& head, const RecordSet& lines, DocRows& d, otherdoc::Located* located) const;
    void writeDoc(const DocRows& d, QDomDocument& head, QDomDocument& body) const;
    // The stored document may still be modified; else why not.
    QString modifyRefusal(const RowValues& head) const;
    // Whether the document is the one the last check passed for the same
    // purpose (the card marks the head checked and adds its deleted lines
    // in between); the mark is used up.
    bool passedCheck(const DocRows& d, bool isNew);
    DocAnswer saveDoc(DocRows& d, bool isNew);
    // Inserts the document; stored gets its head as stored.
    DocAnswer insertDoc(DocRows& d, otherdoc::Located& stored);
    DocAnswer updateDoc(DocRows& d);

    std::optional<otherdoc::Located> locate(const RowValues& condition) const;
    // The opening document of the type and number (else of the key).
    std::optional<otherdoc::Located> locateOpening(const QString& type, const QString& number, const QString& cLink) const;
    DocAnswer signOpening(const SignCondition& c);
    DocAnswer cancelSignOpening(const SignCondition& c);
    std::optional<otherdoc::Located> auditTarget(const QString& condition) const;
    // The document the last save stored, when the condition names it at
    // the version the save left.
    std::optional<otherdoc::Located> savedTarget(const QString& condition);
    bool mayRead(const QString& partner, const QString& department) const;
    QString neighbour(const QString& type, int direction, const QString& fromNumber, bool forward, bool fromEdge) const;

    void afterInit() override;

    // The document as the last check passed and tidied it.
    struct Checked {
        DocRows rows;
        bool isNew = false;
        QString provisional;
    };
    std::optional<Checked> m_checked;
    bool m_opening = false;
    // The head the last save read back; each write guards its version, so
    // a row changed meanwhile is never written from it.
    std::optional<otherdoc::Located> m_saved;
};

}  // namespace arap
