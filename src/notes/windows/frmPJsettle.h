/*
 * Declares the settlement dialog, which plugs its fields and checks into the shared note operation
 * frame and remembers the balance left after settling.
 */
#pragma once
#include "notes/windows/NoteOperationFrame.h"

#include <QString>

class QLineEdit;
class QToolButton;

namespace arap {

// The settlement window "票据结算".
class frmPJsettle : public NoteOperationFrame {
    Q_OBJECT
public:
    explicit frmPJsettle(QWidget* parent = nullptr);

    QLineEdit* txtDate = nullptr;
    QToolButton* cmdDate = nullptr;
    QLineEdit* txtAmount = nullptr;
    QLineEdit* txtInterest = nullptr;
    QLineEdit* txtFee = nullptr;
    QLineEdit* txtAccount = nullptr;
    QToolButton* cmdAccount = nullptr;

protected:
    void defaults() override;
    bool checkFields() override;
    void fillRequest(clsNoteCL& request) override;
    // Meaningful only after checkFields has passed; before that it returns the initial or an
    // earlier value.
    Money newBalance() const override { return m_balance; }
    void writeCells(NoteRegister& g, int row) override;
    Money totalChange() const override;
    bool leaveField(QLineEdit* box, QWidget* next) override;
    QWidget* fieldWidget(NoteField field) const override;

private:
    // What remains of the note after this settlement. checkFields sets it before testing the
    // limit, so a refused entry also leaves its result here until the next run.
    Money m_balance;
};

}  // namespace arap
