#pragma once
// What the note register checks before an operation starts on a row: the
// operator's write rights on the note's unit, department and endorser,
// and the note read again under the read rights at the version the row
// carries. Values are bound; the rights conditions are the public
// service's.
#include <QString>

namespace arap {

struct Session;

struct NoteRightsAnswer {
    bool allowed = true;
    QString reason;  // why not, for the box
};

// The write rights of the row's unit, department and endorser (the names
// its columns show; blank ones are not checked). Each is checked only
// while the option of its archive is on.
NoteRightsAnswer CheckNoteRights(const Session& s, const QString& unitName, const QString& departmentName,
                                 const QString& endorserName);

// The note of the row as an operation takes it.
struct NoteForOperation {
    bool found = false;  // false: changed, processed or deleted since listed, or out of rights
    qint64 autoId = 0;
    QString cVouchType;
    QString cLink;
};

// The note by key at the row's version (its text; a text that is no
// number never matches), within the operator's data rights on its unit
// and department.
NoteForOperation ReadNoteForOperation(const Session& s, qint64 autoId, const QString& versionText);

}  // namespace arap
