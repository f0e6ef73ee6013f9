#pragma once
// The note entry window: one commercial note entered ("票据增加"), changed
// ("票据修改") or looked at ("票据查询", voucher making's view, bPjcx). The
// payables side has no received date, endorser or endorsement amount, and
// calls the unit "收票单位". Fields are checked when left; OK checks the
// note in a fixed order and saves it with its bill (NoteStore), then
// writes the register's row and totals. Closing ends the claim of the
// note edit and, after a change, releases the note's and its bill's locks
// this session holds.
#include "platform/db/Money.h"
#include "shell/clsTask.h"

#include <QDialog>
#include <QList>
#include <QPair>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace arap {

class NoteRegister;
class WindowRegistry;

inline const QString kNoteAddCaption = QStringLiteral("票据增加");
inline const QString kNoteModifyCaption = QStringLiteral("票据修改");
inline const QString kNoteViewCaption = QStringLiteral("票据查询");

class frmPJadd : public QDialog {
    Q_OBJECT
public:
    explicit frmPJadd(QWidget* parent = nullptr);
    ~frmPJadd() override;

    // Set before the window loads: the view touches no register.
    bool bPjcx = false;
    // The row version: the bill's as the register opens a change, the
    // note's after a save.
    QString Zorvts;
    // The balance the register row showed before a change.
    Money OriSum;

    // The register whose current row a change works on and whose rows a
    // save writes (none for the view).
    void setRegister(NoteRegister* reg) { m_register = reg; }
    // The claim the opener took, ended when the window closes.
    void holdClaim(TaskClaim claim) { m_claim = std::move(claim); }
    // The note's key and type and its bill's key and type, whose locks a
    // change releases at closing.
    void setLockedNote(const QString& noteType, qint64 autoId) { m_noteType = noteType, m_autoId = autoId; }

    // Loading: the side's layout, settlement styles and banks, the kind.
    void Start();
    // The check of a field being left for `next` (none: OK's own run);
    // false after its refusal was shown.
    bool LeaveField(QLineEdit* box, QWidget* next);
    // "确定": the checks and the save of the note with its bill.
    void OkClick();
    // Fills the fields from the side's stored note (voucher making's view;
    // side "" is the login's).
    bool FillFromNote(const QString& type, const QString& number, const QString& side = QString());

    QLineEdit* Edit1 = nullptr;  // received date
    QToolButton* Command9 = nullptr;
    QComboBox* Combo3 = nullptr;  // settlement style
    QComboBox* Combo1 = nullptr;  // kind
    QLineEdit* Edit2 = nullptr;   // number
    QLineEdit* Edit3 = nullptr;   // accepting unit
    QToolButton* Command1 = nullptr;
    QComboBox* Combo2 = nullptr;  // accepting bank
    QLineEdit* Edit4 = nullptr;   // endorser
    QToolButton* Command2 = nullptr;
    QLineEdit* Edit5 = nullptr;  // endorsement amount
    QLineEdit* Edit6 = nullptr;  // face value
    QLineEdit* Edit7 = nullptr;  // rate
    QLineEdit* Edit8 = nullptr;  // sign date
    QToolButton* Command3 = nullptr;
    QLineEdit* Edit9 = nullptr;  // due date
    QToolButton* Command4 = nullptr;
    QLineEdit* Edit10 = nullptr;  // department
    QToolButton* Command5 = nullptr;
    QLineEdit* Edit11 = nullptr;  // salesperson
    QToolButton* Command6 = nullptr;
    QLineEdit* edtDigest = nullptr;
    QToolButton* cmdDigest = nullptr;
    QPushButton* Command7 = nullptr;  // 确定
    QPushButton* Command8 = nullptr;  // 取消

    QLabel* lblReceived = nullptr;
    QLabel* lblStyle = nullptr;
    QLabel* lblUnit = nullptr;
    QLabel* lblEndorser = nullptr;
    QLabel* lblEndorseAmount = nullptr;

    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ap() const;
    QToolButton* buttonOf(const QLineEdit* box) const;
    void showButtonOf(const QLineEdit* box);
    void referOf(QLineEdit* box);
    bool saveNote();
    void writeRegister(qint64 autoId, Money face, Money endorse, bool endorsed);
    void release();

    NoteRegister* m_register = nullptr;
    TaskClaim m_claim;
    QString m_noteType;
    qint64 m_autoId = 0;
    QString m_sysId;
    bool m_leaving = false;
    bool m_released = false;
    QList<QPair<QLineEdit*, QToolButton*>> m_pairs;
};

// Registers the query dialog "frmPjFind", and "frmPJadd" as voucher making
// opens it: members cVouchType, cVouchID and cFlag (the side).
void RegisterNoteWindows(WindowRegistry& registry);

}  // namespace arap
