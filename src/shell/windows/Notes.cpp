/*
 * Shows a user's reminder notes for a date in modal windows. The start-up list turns each open
 * note into a tickable row, waits for the window to close, then writes the ticks back through the
 * same ReminderBook; the notebook leaves all of its work to frmNote.
 */
#include "shell/windows/Notes.h"

#include "platform/suite/Reminders.h"
#include "shell/windows/Forms.h"
#include "shell/windows/frmNote.h"
#include "shell/windows/NotesKit.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace arap {

int NoteShow(Db& sys, const QString& userId, const QDate& date)
{
    ReminderBook book(sys, userId);
    const QList<Reminder> notes = book.openNotesOf(date);
    if (notes.isEmpty()) return 0;
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("frmNoteShow"));
    dlg.setWindowTitle(QStringLiteral("今日提醒"));
    auto* lay = new QVBoxLayout(&dlg);
    lay->addWidget(new QLabel(date.toString(QStringLiteral("yyyy年M月d日")) + QStringLiteral(" 的记事："), &dlg));
    auto* list = new QListWidget(&dlg);
    list->setObjectName(QStringLiteral("lstNotes"));
    for (const Reminder& r : notes) noteItem(r, list);
    lay->addWidget(list);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, &dlg);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    QObject::connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    lay->addWidget(box);
    dlg.resize(380, 260);
    ShowModal(&dlg);
    // The dialog's result is not consulted, so ticks count however the window was closed. Each row
    // carries its note's id under Qt::UserRole, set by noteItem.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) book.setDone(list->item(i)->data(Qt::UserRole).toLongLong(), true);
    // Counts the notes shown, not those ticked.
    return int(notes.size());
}

void NoteTool(Db& sys, const QString& userId, const QDate& date)
{
    frmNote dlg(sys, userId, date);
    dlg.resize(720, 360);
    ShowModal(&dlg);
}

}  // namespace arap
