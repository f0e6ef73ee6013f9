#pragma once
// The reminder-notes windows: today's open notes at start-up, and the
// notebook ("记事簿") where a user writes and ticks off notes by day.
#include <QDate>
#include <QString>

namespace arap {

class Db;

// Today's open notes of the user, shown in a modal window when there are
// any; a note ticked there is marked done. Returns the number shown.
int NoteShow(Db& sys, const QString& userId, const QDate& date);
// Opens the notebook on the date.
void NoteTool(Db& sys, const QString& userId, const QDate& date);

}  // namespace arap
