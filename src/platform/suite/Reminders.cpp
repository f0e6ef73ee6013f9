/*
 * Keeps one user's reminder notes in arap_Reminder through parameterised SQL. The list queries
 * hand their record set to read, which turns rows into Reminder values. Each statement is limited
 * to m_user, so one book neither shows nor changes another user's notes.
 */
#include "platform/suite/Reminders.h"

#include "platform/db/Db.h"

namespace arap {

namespace {

QList<Reminder> read(RecordSet rs)
{
    QList<Reminder> out;
    // An empty record set starts at eof, so a day without notes gives an empty list.
    for (; !rs.eof(); rs.moveNext()) {
        Reminder r;
        r.id = rs[QStringLiteral("ID")].toInt64();
        r.date = rs[QStringLiteral("dDate")].toDate();
        r.text = rs[QStringLiteral("cText")].toString();
        r.done = rs[QStringLiteral("bDone")].toInt() != 0;
        out << r;
    }
    return out;
}

}  // namespace

QList<Reminder> ReminderBook::notesOf(const QDate& date)
{
    return read(m_sys.query(QStringLiteral("SELECT ID, dDate, cText, bDone FROM arap_Reminder "
                                           "WHERE cUser_Id = ? AND dDate = ? ORDER BY ID"),
                            {m_user, date}));
}

QList<Reminder> ReminderBook::openNotesOf(const QDate& date)
{
    return read(m_sys.query(QStringLiteral("SELECT ID, dDate, cText, bDone FROM arap_Reminder "
                                           "WHERE cUser_Id = ? AND dDate = ? AND bDone = 0 ORDER BY ID"),
                            {m_user, date}));
}

QList<QDate> ReminderBook::daysWithNotes(const QDate& from, const QDate& to)
{
    QList<QDate> out;
    // DISTINCT lists a day once however many notes it has. Days whose notes are all done are
    // included, since bDone is not tested.
    RecordSet rs = m_sys.query(QStringLiteral("SELECT DISTINCT dDate FROM arap_Reminder "
                                              "WHERE cUser_Id = ? AND dDate >= ? AND dDate <= ? ORDER BY dDate"),
                               {m_user, from, to});
    for (; !rs.eof(); rs.moveNext()) out << rs[QStringLiteral("dDate")].toDate();
    return out;
}

qint64 ReminderBook::add(const QDate& date, const QString& text)
{
    // RETURNING hands back the new ID from the insert itself, with no second query. bDone is
    // written as 0 and not left null, because the test bDone = 0 in openNotesOf would not match
    // null.
    return m_sys
        .scalar(QStringLiteral("INSERT INTO arap_Reminder (cUser_Id, dDate, cText, bDone) VALUES (?, ?, ?, 0) "
                               "RETURNING ID"),
                {m_user, date, text})
        .toLongLong();
}

void ReminderBook::setDone(qint64 id, bool done)
{
    // An id that belongs to another user matches no row, and the caller is not told.
    m_sys.exec(QStringLiteral("UPDATE arap_Reminder SET bDone = ? WHERE ID = ? AND cUser_Id = ?"), {done, id, m_user});
}

void ReminderBook::remove(qint64 id)
{
    m_sys.exec(QStringLiteral("DELETE FROM arap_Reminder WHERE ID = ? AND cUser_Id = ?"), {id, m_user});
}

}  // namespace arap
