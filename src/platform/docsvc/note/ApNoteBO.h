#pragma once
// The note service of the opening note card: the side's opening bank
// ("50") and commercial ("51") acceptance notes in Ap_Note, head only, key
// cLink = system id + type + number. The card talks to it in XML: the load
// condition (keytype 0 new, 1 by cLink; location 1-4 among the side's
// opening notes of the type, by number), field-change cells, the head
// rowset, the delete and sign conditions.
//
// The number is typed (no numbering), required and unique per side and
// type. A note is signed as one row of period 0 (iFlag 6, on the note
// account of its type) posting its open amount; cancel sign removes it.
// A note a note processing has named (Ap_Note_Sub) is neither changed
// nor deleted. Every write runs through the write runner, joining the
// caller's transaction; every change raises the row version Zorvts and a
// request carrying an older one changes nothing.
#include "platform/db/RecordSet.h"
#include "platform/docsvc/DocAnswer.h"
#include "platform/docsvc/DocService.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/OpeningPosting.h"
#include "platform/session/Session.h"

#include <QDomDocument>
#include <QString>
#include <QStringList>

namespace arap {

inline const QString kDuplicateNoteNumber = QStringLiteral("票据编号重复");

class ApNoteBO : public DocService {
public:
    ApNoteBO();
    ~ApNoteBO() override;
    ApNoteBO(const ApNoteBO&) = delete;
    ApNoteBO& operator=(const ApNoteBO&) = delete;

    // Loads by condition into the head; a key that finds nothing gives a
    // head row without fields. vtId: in for a new card, kept.
    bool load(const QString& condition, QDomDocument& head, int& vtId, QString& errText);
    // Applies one edited head field (cell location 0) and what it derives
    // (partner, department and person names, the currency's rate); false
    // with the reason when the value is refused (the head is unchanged).
    bool fieldChange(const QString& cell, QDomDocument& head, QString& errText);
    // Saves the head; the head then holds the stored note (its cLink).
    bool save(QDomDocument& head, QString& errText, bool isNew);
    // Deletes the unsigned note of the condition (keytype 1, cLink); zorvts,
    // when not empty, must be the stored version.
    bool deleteNote(const QString& condition, QString& errText, const QString& zorvts);
    // Sign and cancel sign by the condition (type 0, cLink, cVouchType,
    // cVouchID); the cancel also takes back the row of a note already
    // deleted. Refused while a month is closed.
    bool sign(const QString& condition, QString& text);
    bool cancelSign(const QString& condition, QString& text);

    // The opening card's writes, each one write: saveOpening, when
    // modifying, takes back the sign, saves and signs; deleteOpening takes
    // back the sign of the note of the key read at `version` and deletes
    // it. Refused while a month is closed and for a processed note.
    bool saveOpening(QDomDocument& head, bool modify, QString& errText);
    bool deleteOpening(const QString& cLink, const QString& version, QString& errText);
    // The same as an answer; a fault raises, after the rollback.
    DocAnswer removeOpening(const QString& cLink, const QString& version);

    QStringList headFields() const;
    // The card number of the side's note card ("AR03" / "AP03").
    QString cardNumber() const { return m_s.sysId() + QStringLiteral("03"); }

private:
    RecordSet stored(const QString& cLink) const;
    RecordSet storedByNumber(const QString& type, const QString& number) const;
    bool readStored(const QString& cLink, RowValues& head) const;
    void writeHead(const RowValues& head, QDomDocument& doc) const;
    QString neighbour(const QString& type, const QString& fromNumber, bool forward, bool fromEdge) const;
    DocAnswer saveHead(RowValues& head, bool isNew);
    DocAnswer signNote(const SignCondition& c);
    DocAnswer cancelSignNote(const SignCondition& c);
    DocAnswer removeNote(const RecordSet& note);
};

// The public service's entries by name, as the opening list calls them.
bool Sign_ApNote(const Session& s, const QString& condition, QString& text);
bool CancelSign_ApNote(const Session& s, const QString& condition, QString& text);

}  // namespace arap
