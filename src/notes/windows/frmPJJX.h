#pragma once
#include "notes/windows/NoteOperationFrame.h"

#include <QString>

class QLineEdit;
class QToolButton;

namespace arap {

// The interest window "票据计息": the interest suggested from the note's
// last accrual (or its sign date) whenever a valid date is left.
class frmPJJX : public NoteOperationFrame {
    Q_OBJECT
public:
    explicit frmPJJX(QWidget* parent = nullptr);

    QLineEdit* txtDate = nullptr;
    QToolButton* cmdDate = nullptr;
    QLineEdit* txtInterest = nullptr;

    // The suggestion for the date field's date into the interest field.
    void suggest();
    // The check when the interest field (flags 48) or OK (16) takes the
    // focus; false after its refusal.
    bool checkNoteDate(int flags);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void defaults() override;
    bool checkFields() override;
    void fillRequest(clsNoteCL& request) override;
    Money newBalance() const override;
    void writeCells(NoteRegister& g, int row) override;
    Money totalChange() const override;
    bool leaveField(QLineEdit* box, QWidget* next) override;
    QWidget* fieldWidget(NoteField field) const override;

private:
    Money interest() const;
    bool m_skipOk = false;
};

}  // namespace arap
