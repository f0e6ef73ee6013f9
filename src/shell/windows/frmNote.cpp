/*
 * Shows a modal-style notebook dialog over a ReminderBook, which holds the stored notes. A
 * calendar selection runs loadDay, which rebuilds the list for that date and then lets markDays
 * repaint the days that have notes. Adding and deleting write to the book first and then reload
 * the selected day, so the list is read back rather than patched. Ticking a row writes its done
 * state straight through, and m_loading keeps the rebuild itself from doing the same.
 */
#include "shell/windows/frmNote.h"

#include "platform/suite/Reminders.h"
#include "shell/windows/NotesKit.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace arap {

frmNote::frmNote(Db& sys, const QString& userId, const QDate& date, QWidget* parent)
    : QDialog(parent), m_book(std::make_unique<ReminderBook>(sys, userId))
{
    setObjectName(QStringLiteral("frmNote"));
    setWindowTitle(QStringLiteral("记事簿"));
    auto* lay = new QHBoxLayout(this);
    calendar = new QCalendarWidget(this);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setGridVisible(true);
    // An invalid date falls back to today. The signals are connected further down, so this
    // selection loads nothing; the loadDay call at the end of the constructor does.
    calendar->setSelectedDate(date.isValid() ? date : QDate::currentDate());
    lay->addWidget(calendar);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("当日记事（勾选表示已完成）："), this));
    lstNotes = new QListWidget(this);
    lstNotes->setObjectName(QStringLiteral("lstNotes"));
    right->addWidget(lstNotes, 1);
    auto* addRow = new QHBoxLayout;
    txtNote = new QLineEdit(this);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setPlaceholderText(QStringLiteral("输入记事内容"));
    cmdAdd = new QPushButton(QStringLiteral("增加"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    addRow->addWidget(txtNote, 1);
    addRow->addWidget(cmdAdd);
    right->addLayout(addRow);
    auto* buttons = new QHBoxLayout;
    cmdDelete = new QPushButton(QStringLiteral("删除"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    buttons->addWidget(cmdDelete);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    right->addLayout(buttons);
    lay->addLayout(right, 1);

    connect(calendar, &QCalendarWidget::selectionChanged, this, [this] { loadDay(calendar->selectedDate()); });
    // Turning the page need not change the selected date, so the new month is marked without
    // reloading the list.
    connect(calendar, &QCalendarWidget::currentPageChanged, this, [this] { markDays(); });
    connect(cmdAdd, &QPushButton::clicked, this, &frmNote::addNote);
    connect(txtNote, &QLineEdit::returnPressed, this, &frmNote::addNote);
    connect(cmdDelete, &QPushButton::clicked, this, &frmNote::deleteNote);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    // itemChanged also fires for changes made in code; only a change outside loadDay is stored.
    // The note's id travels in Qt::UserRole.
    connect(lstNotes, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_loading) m_book->setDone(item->data(Qt::UserRole).toLongLong(), item->checkState() == Qt::Checked);
    });
    loadDay(calendar->selectedDate());
}

// Defined here because the header only forward-declares ReminderBook, and unique_ptr needs the
// complete type to delete it.
frmNote::~frmNote() = default;

void frmNote::loadDay(const QDate& date)
{
    m_loading = true;
    lstNotes->clear();
    for (const Reminder& r : m_book->notesOf(date)) noteItem(r, lstNotes);
    m_loading = false;
    markDays();
}

void frmNote::addNote()
{
    const QString text = txtNote->text().trimmed();
    if (text.isEmpty()) return;
    m_book->add(calendar->selectedDate(), text);
    txtNote->clear();
    loadDay(calendar->selectedDate());
}

void frmNote::deleteNote()
{
    QListWidgetItem* item = lstNotes->currentItem();
    if (!item) return;
    m_book->remove(item->data(Qt::UserRole).toLongLong());
    loadDay(calendar->selectedDate());
}

// A null date clears all formats, so a day whose last note was deleted loses its mark. The range
// runs to the month's last day: 1 February 2024 plus a month is 1 March, less a day is 29
// February.
void frmNote::markDays()
{
    const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
    calendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(0x1F, 0x4E, 0x8C));
    for (const QDate& d : m_book->daysWithNotes(first, first.addMonths(1).addDays(-1))) calendar->setDateTextFormat(d, bold);
}

}  // namespace arap
