#pragma once
// The processing state of a commercial note: which operations its last
// processing (by ID) leaves open, and the rules the note register applies
// to the selected row to enable change, delete and the six operations.
// Everything here only reads, with bound values.
#include "platform/db/Money.h"

#include <QDate>
#include <QString>

namespace arap {

struct Session;

// One flag per operation: settle, interest, transfer out, discount,
// endorse, return.
struct NoteOpState {
    bool bJS = false;
    bool bJX = false;
    bool bZC = false;
    bool bTX = false;
    bool bBS = false;
    bool bTP = false;
};

// The state after the note's last processing: none, "9A", "9B" or "TP"
// leave the five operations open; "9C" and "9D" nothing; "9E" only the
// return, and that only when the endorsement offset payables (it left
// payables-side ledger rows under its number).
void LastNoteProc(const Session& s, NoteOpState& state, const QString& cLink, QString& lastCode);

// What the register's row shows of the note: its key, balance, rate and
// expiry (an invalid date when the cell holds none).
struct NoteRowFacts {
    qint64 autoId = 0;
    Money balance;
    bool hasRate = false;
    QDate expiry;
};

inline const QString kEndorseWord = QStringLiteral("背书");
inline const QString kReturnWord = QStringLiteral("退票");

// The register's buttons for a row. Without the note (deleted meanwhile)
// everything stays allowed, as the row rule leaves it.
struct NoteButtons {
    bool found = false;
    bool modify = true;
    bool remove = true;
    bool TX = true;  // discount
    bool BS = true;  // endorse or return
    bool ZC = true;  // transfer out
    bool JS = true;  // settle
    bool JX = true;  // interest
    NoteOpState state;
    QString lastCode;
    // Why "修改" and "删除" are off; empty while they are on.
    QString fixedWhy;
    // "退票" while the note can be returned, else "背书".
    QString bsCaption() const { return state.bTP ? kReturnWord : kEndorseWord; }
};

// The rules in their order over the note, its history and bill and the
// row: an opening note, a note with processings or with an audited bill is
// neither changed nor deleted; the last processing sets the operations; a
// zero balance closes all but the return, no rate the interest, an expiry
// before the login date the discount; the payables side has no discount,
// endorsement or return; while the login month is closed nothing is
// changed, deleted or processed.
NoteButtons NoteButtonStates(const Session& s, const NoteRowFacts& row);

// Why nothing is added, changed or processed while the login month is
// closed, with the way out.
QString NoteMonthClosedWhy(const Session& s);

// The business key (cLink) of the side's note; "" when it is gone.
QString NoteLinkOf(const Session& s, qint64 autoId);

// The module's last closed period is not before the login date's period.
bool NoteLoginMonthClosed(const Session& s);

}  // namespace arap
