#pragma once
// The notebook ("记事簿") where a user writes and ticks off notes by day.
#include <QDate>
#include <QDialog>
#include <QString>
#include <memory>

class QCalendarWidget;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace arap {

class Db;
class ReminderBook;

// The notebook: a calendar, the notes of the chosen day (ticked when
// done), and a line to add one.
class frmNote : public QDialog {
    Q_OBJECT
public:
    frmNote(Db& sys, const QString& userId, const QDate& date, QWidget* parent = nullptr);
    ~frmNote() override;

    QCalendarWidget* calendar = nullptr;
    QListWidget* lstNotes = nullptr;
    QLineEdit* txtNote = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdClose = nullptr;

    void loadDay(const QDate& date);
    void addNote();
    void deleteNote();

private:
    void markDays();
    std::unique_ptr<ReminderBook> m_book;
    bool m_loading = false;
};

}  // namespace arap
