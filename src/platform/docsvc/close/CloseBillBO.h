#pragma once
// The receipt and payment service: receipts ("48") and payments ("49") of
// a side, tables Ap_CloseBill (head, key iID) and Ap_CloseBills (lines). A
// card creates one per window and talks to it in XML: the load condition
// (keytype 0 new, 2 by iID), field-change cells, the head and body
// rowsets, the delete condition.
//
// The service works on the bills of its opening flag only (bStartFlag):
// the daily card on daily bills, an opening card on opening ones. Every
// write runs through the write runner (WriteRunner.h), joining the
// caller's transaction; a refusal dooms it. Writes are refused unless the
// operator holds the write right on every partner the bill names (head
// and lines) and on its department; load and navigation pass over bills
// the operator may not read. Save writes no ledger row (audit does); every
// change raises the row version Zorvts, and a request that carries an
// older version changes nothing.
#include "platform/db/RecordSet.h"
#include "platform/docsvc/DocAnswer.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/DocService.h"
#include "platform/docsvc/DocRows.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/DocumentOps.h"
#include "platform/docsvc/OpeningPosting.h"
#include "platform/session/Session.h"

#include <QDomDocument>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace arap {

class Login;
class SysInfo;

class CloseBillBO : public DocService {
public:
    CloseBillBO();
    ~CloseBillBO();
    CloseBillBO(const CloseBillBO&) = delete;
    CloseBillBO& operator=(const CloseBillBO&) = delete;

    // The opening flag; set before initialising.
    void setOpening(bool opening) { m_opening = opening; }
    bool opening() const { return m_opening; }
    // Loads by condition (root "conditon"): keytype 0 a blank card with one
    // empty line, 2 the bill of iID; location 1-4 moves to the first,
    // previous, next or last readable bill of the type, by number. A key
    // that finds nothing gives a head row without fields.
    bool load(const QString& condition, QDomDocument& head, QDomDocument& body, int& vtId, QString& errText);

    // The next number of the type, not taken (mode "取假号").
    QString provisionalNumber(const QString& vouchType, const QDomDocument& head, const QString& mode);
    bool allowManualNumber(const QString& vouchType);
    bool retakeNumber(const QString& vouchType);

    bool fieldChange(const QString& cell, QDomDocument& head, QDomDocument& body, QString& errText);
    void newBodyLine(QDomDocument& head, QDomDocument& body, int& line);
    bool check(QDomDocument& head, QDomDocument& body, QString& errText, bool isNew);
    // Saves head and lines (lines marked editprop "D", or missing from the
    // body, are deleted); the head and body then hold the stored bill.
    // Done: text is the contract payment alarm ("" when none). Refused:
    // text is the reason.
    bool save(QDomDocument& head, QDomDocument& body, QString& text, bool isNew);
    // save as the card does it: the bill marked checked and, for a payment
    // of the payables side, put under the approval workflow.
    bool saveEntered(QDomDocument& head, QDomDocument& body, QString& text, bool isNew);
    // Deletes an unaudited bill with its lines; zorvts, when not empty,
    // must be the stored version.
    bool deleteBill(const QString& condition, QString& errText, const QString& zorvts);

    // Audit and cancel audit by condition (root "condition": iID, else
    // cVouchType and cVouchID; Zorvts, when given, must be the stored
    // version). Audit answers done with an empty text (a voucher may be
    // made); a stale, missing, audited or closed-month bill is refused
    // with an empty reason.
    //
    // A payment that must still pass approval is refused with
    // "该单据尚需继续审批。" unless an opinion comes with it (batch lists):
    // then the operator's agreement is recorded as the next step (refused
    // when it is not the operator's turn), and the bill is audited with
    // the text "TRUE" when no step remains, else the step alone stays with
    // the text "该单据尚需继续审批。" (done, not audited).
    bool audit(const QString& condition, QString& text, const std::optional<QString>& opinion = std::nullopt);
    bool cancelAudit(const QString& condition, QString& text);
    // An audit or cancel-audit condition with bFirst true signs an opening
    // bill (rows of period 0 per line, no settlement row) or takes that
    // back, the bill found by type and number as loaded; the cancel also
    // takes back the rows of a bill already deleted.

    // The key (iID) of the bill of the type and number among this
    // service's (daily or opening) bills; "" when none.
    QString keyOf(const QString& type, const QString& number) const;

    // The opening card's writes, each one write (any refusal leaves
    // nothing): saveOpening checks a copy of the body, when modifying takes
    // back the sign under the number as loaded, saves marked checked (with
    // the lines deleted on the card) and signs under the saved number; the
    // head and body then hold the stored bill (its key iID). deleteOpening
    // takes back the sign of the opening bill of the key read at `version`
    // and deletes it with its lines. Refused while a month is closed, and
    // for a bill a line of which is no longer open in full.
    bool saveOpening(QDomDocument& head, QDomDocument& body, bool modify, const QString& loadedNumber, QString& errText);
    bool deleteOpening(const QString& iID, const QString& version, QString& errText);
    // The same as an answer; a fault raises, after the rollback.
    DocAnswer removeOpening(const QString& iID, const QString& version);
    // The batch audit's form: the bills of the references (key, number,
    // version when given) audited at once, as audit() without an opinion
    // would audit each, in one transaction (the caller's when open): heads
    // and lines read in one statement each, the heads marked by one UPDATE.
    // A refused bill is passed over. The keys audited; `unknown` gets the
    // references whose key names no bill of theirs (the caller may look
    // them up one by one).
    QSet<qint64> auditBatch(const QList<DocRef>& refs, QList<DocRef>* unknown = nullptr);

    // Late-bound members used by the processing list and by bills created
    // without a card.
    bool GetVouchData(const QString& condition, QDomDocument& head, QDomDocument& body, int unused, QString& errText);
    void AutoAddBodyRecord(QDomDocument& head, QDomDocument& body, int line) { newBodyLine(head, body, line); }
    bool CellCheck(const QString& cell, QDomDocument& head, QString& errText);
    bool SaveVouch(QDomDocument& head, QDomDocument& body, QString& errText, bool isNew)
    {
        return save(head, body, errText, isNew);
    }
    bool DeleteVouch(const QString& condition, QString& errText) { return deleteBill(condition, errText, QString()); }
    // The one save reserved to postings, as ApVouchBO's: a new bill checked
    // and stored inside the caller's open transaction, then audited by the
    // operator without own rows when the head names a checker (bPerform and
    // cSrcFlag from the head either way), its version raised. A head sent without lines gets one line of its
    // amounts, partner, department and person (an advance when its
    // bPrepay is set): a bill is open through its lines.
    bool saveGenerated(QDomDocument& head, QDomDocument& body, QString& errText);
    // The other entry reserved to postings: a stored, unaudited daily bill
    // audited by the operator for the processing that posts it (a
    // bad-debt recovery), inside the caller's open transaction, while it
    // is still at `version`; its version goes up and no own rows are
    // written. A gone, audited or changed bill is refused with an empty
    // reason.
    DocAnswer auditByProcessing(qint64 iID, qint64 version);

    QStringList headFields() const;
    QStringList bodyFields() const;

private:
    bool loadStored(qint64 id, DocRows& d) const;
    void writeBill(const DocRows& d, QDomDocument& head, QDomDocument& body) const;
    QString neighbour(const QString& type, const QString& fromNumber, bool forward, bool fromEdge) const;
    QString checkBill(DocRows& d, bool isNew) const;
    // The stored head row of a bill of this service's side and flag.
    RecordSet storedHead(qint64 id) const;
    // The stored head a condition names, unless it is of another version.
    RecordSet auditTarget(const QString& condition) const;
    // The refusal of a write on the stored bill's partners and department.
    QString rightRefusal(const RecordSet& stored) const;
    QString rightRefusal(const RecordSet& stored, const QStringList& linePartners) const;
    DocAnswer insertBill(DocRows& d);
    DocAnswer updateBill(DocRows& d);

    // The opening bill of the type and number (else of the key).
    RecordSet openingHead(const QString& type, const QString& number, const QString& iID) const;
    DocAnswer signOpening(const SignCondition& c);
    DocAnswer cancelSignOpening(const SignCondition& c);

    bool m_opening = false;
    // The number of every bill a load showed, by key.
    QHash<qint64, QString> m_shownNumbers;
};

}  // namespace arap
