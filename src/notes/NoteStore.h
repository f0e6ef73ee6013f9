#pragma once
// The writes of a daily note: saving it with the receipt ("48", AR) or
// payment ("49", AP) bill it owns, and deleting the two together. Each is
// one transaction through the write runner: the bill goes through the
// receipt and payment service (a modify deletes the old bill as the
// note's and saves a new one), the note row follows; any refusal or fault
// leaves note and bill as they were. Values are bound.
#include "platform/db/Money.h"

#include <QDate>
#include <QString>
#include <optional>

namespace arap {

struct Session;

inline const QString kNoteBank = QStringLiteral("50");
inline const QString kNoteCommercial = QStringLiteral("51");
inline const QString kNoteChanged = QStringLiteral("此票据已进行过其他处理,请执行刷新功能后再试。");

// The note as the entry window hands it over, codes already looked up.
struct NoteEntry {
    bool modify = false;
    qint64 autoId = 0;        // modify: the note rewritten
    QString versionText;      // modify: the version the window was opened at ("" skips the check)
    QString cVouchType;       // "50" / "51"
    QString cVouchID;
    QString unitCode;
    QString endorserCode;     // AR only; "" without endorser
    Money endorseAmount;      // with an endorser
    Money face;
    std::optional<double> rate;
    QDate receiptDate;        // AR; AP takes the sign date
    QDate signDate;
    QDate expireDate;
    QString bank;
    QString deptCode;
    QString personCode;
    QString ssCode;
    QString digest;
    QString account;          // the note account of the kind ("" none)
};

// What no note may store, whoever sends it: face and endorsement amounts to
// the cent within the amount range, a rate that is a number from 0 to the
// module's largest rate, sign and expiry dates that are dates, a bank name
// within its column and on one line. The refusal names the field.
QString NoteEntryRefusal(const NoteEntry& e);

struct NoteSaveAnswer {
    bool ok = false;
    bool fault = false;       // an error, not a refusal
    QString text;             // the refusal's or the fault's text
    qint64 autoId = 0;
    qint64 closeId = 0;
    QString version;          // the note's row version as text
};

// Adds or rewrites the note with a new bill.
NoteSaveAnswer SaveNote(const Session& s, const NoteEntry& entry);

struct NoteDeleteAnswer {
    bool ok = false;
    QString text;
};

// Deletes the note of the key at the register row's version with its bill,
// while the note has no processing: else kNoteChanged. A note gone meanwhile
// gives "单据不存在！"; the service's refusal of the bill its text.
NoteDeleteAnswer DeleteNote(const Session& s, qint64 autoId, const QString& versionText);

// The note account of the kind: '06' bank, '07' commercial, the side's
// column; "" when none.
QString NoteAccount(const Session& s, const QString& cVouchType);

// The partner's end date: an empty code 9999-12-31, no partner row
// 1899-12-30 (sealed for every sign date), no end date 9999-12-31. side
// "AR" reads customers, anything else vendors; "" is the session's side.
QDate GetDwEndDate(const Session& s, const QString& code, const QString& side = QString());

// The note number is taken by another note of the side and kind.
bool NoteNumberTaken(const Session& s, const QString& cVouchType, const QString& number, qint64 exceptAutoId);

}  // namespace arap
