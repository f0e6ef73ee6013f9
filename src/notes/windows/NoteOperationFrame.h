#pragma once
// The frame every note operation window follows: opened by the register
// for its current row with the claim and the note's lock held; date and
// account fields show their calendar or reference button while they have
// the focus (F2 presses it, Enter moves on); OK runs the window's checks,
// posts the request (NoteOperations), offers the voucher and writes the
// processing into the register's rows and total; closing, on every path,
// releases the note's lock.
#include "notes/NoteOperations.h"
#include "platform/db/Money.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace arap {

class NoteRegister;
class WindowRegistry;
struct clsDJ;
struct Session;
struct WindowRequest;

class NoteOperationFrame : public QDialog {
    Q_OBJECT
public:
    // word: "结算"; code: "9A".
    NoteOperationFrame(const QString& word, const QString& code, QWidget* parent = nullptr);
    ~NoteOperationFrame() override;

    // The register and the note's lock the register took (type, Auto_ID).
    void setRegister(NoteRegister* reg) { m_register = reg; }
    void setLockedNote(const QString& noteType, qint64 autoId) { m_noteType = noteType, m_autoId = autoId; }

    // Loading: icon, help, pictures, the window's defaults.
    void Start();
    // "确定": the checks, then the posting; the window closes after any
    // posting attempt.
    void OkClick();

    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The box "记账失败!" comes with (the discount's 48).
    int failFlags = 0;

    void done(int r) override;

    // The note of the register's row as a request names it.
    static std::shared_ptr<clsDJ> noteReference(const Session& s, const NoteRegister& g, int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // The window's defaults after the frame's loading.
    virtual void defaults() = 0;
    // The window's OK checks in order; false after a refusal was shown.
    virtual bool checkFields() = 0;
    // The request's own fields (the note reference is filled).
    virtual void fillRequest(clsNoteCL& request) = 0;
    // The register's new balance and its cells on the current row.
    virtual Money newBalance() const = 0;
    virtual void writeCells(NoteRegister& g, int row) = 0;
    // The change of the total-balance label.
    virtual Money totalChange() const = 0;
    // After OK was disabled, before the posting: false closes the window
    // without posting.
    virtual bool confirmPosting() { return true; }
    // Settlement and interest re-read the note's version.
    virtual bool readsVersion() const { return true; }
    // The new version on every row of the note; otherwise on the row that
    // was current and the row added only.
    virtual bool versionOnEveryRow() const { return true; }
    // Right after the posting attempt, before its message or the voucher.
    virtual void afterPosting() {}
    // A posting done: the voucher question, the register refresh and close.
    void finishPosted(const QString& number);
    // The register refresh after a posting, with the note's new version.
    void refresh(const QString& version);
    // A field being left for next; false keeps the focus there.
    virtual bool leaveField(QLineEdit* box, QWidget* next);
    // The widget of a refusal's field.
    virtual QWidget* fieldWidget(NoteField field) const = 0;

    // Shows the refusal and moves the focus to its field; false.
    bool refuse(const NoteRefusal& r);
    bool refuse(const QString& text, NoteField field, int flags = 48);
    // A date box with its calendar, or an account box with its reference.
    void addDateBox(QLineEdit* box, QToolButton* button, const QString& calendarCaption);
    void addAccountBox(QLineEdit* box, QToolButton* button);
    // One line of a window's fields: its caption, the field and, when there
    // is one, the button or sign beside it.
    static void addFieldLine(QGridLayout* grid, int row, QWidget* caption, QWidget* field, QWidget* beside);
    // The date chain of the frame on a date box (blank: the login date).
    bool checkDateChain(QLineEdit* box);
    // The date of a box, blank: the login date.
    QDate dateOf(const QLineEdit* box) const;
    // The register's current row, 0 when none.
    int row() const;
    QString cell(int col) const;
    QString sysId() const { return m_sysId; }
    bool ap() const { return m_sysId == QLatin1String("AP"); }
    const QString& word() const { return m_word; }
    NoteRegister* reg() const { return m_register; }
    // The fields' pairs of box and button.
    QList<QPair<QLineEdit*, QToolButton*>> m_pairs;
    // The operator's name as the register shows it.
    QString operatorName() const;
    // A money cell: "##,##0.00", blank text stays blank.
    static QString moneyCell(const QString& typed);

private:
    void post();
    void showButtonOf(const QLineEdit* box);
    void referOf(QLineEdit* box);
    void release();

    QString m_word;
    QString m_code;
    QString m_sysId;
    NoteRegister* m_register = nullptr;
    QString m_noteType;
    qint64 m_autoId = 0;
    QHash<QLineEdit*, QString> m_calendars;
    QList<QLineEdit*> m_accounts;
    bool m_leaving = false;
    bool m_released = false;
};

// The operation windows the register opens by name: members NoteRegister,
// Auto_ID and cVouchType of the note whose lock the register holds.
void RegisterNoteOperationWindows(WindowRegistry& registry);

}  // namespace arap
