#pragma once
// The reminder notes of the users (system database): each note belongs to
// one user and one day and is open until marked done.
#include <QDate>
#include <QList>
#include <QString>

namespace arap {

class Db;

struct Reminder {
    qint64 id = 0;
    QDate date;
    QString text;
    bool done = false;
};

class ReminderBook {
public:
    ReminderBook(Db& sys, QString userId) : m_sys(sys), m_user(std::move(userId)) {}

    // The user's notes of a day, in the order written.
    QList<Reminder> notesOf(const QDate& date);
    // The notes of a day still open.
    QList<Reminder> openNotesOf(const QDate& date);
    // The days between from and to (inclusive) that have notes.
    QList<QDate> daysWithNotes(const QDate& from, const QDate& to);
    qint64 add(const QDate& date, const QString& text);
    void setDone(qint64 id, bool done);
    void remove(qint64 id);

private:
    Db& m_sys;
    QString m_user;
};

}  // namespace arap
