/*
 * Declares the transfer-out dialog, whose overrides plug its fields, checks and request into the
 * shared note operation frame.
 */
#pragma once
#include "notes/windows/NoteOperationFrame.h"

#include <QList>
#include <QPair>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace arap {

// The transfer-out window "票据转出": what remains of the note becomes a
// receivable (payable) document of the chosen type.
class frmPJchange : public NoteOperationFrame {
    Q_OBJECT
public:
    explicit frmPJchange(QWidget* parent = nullptr);

    QLineEdit* txtAmount = nullptr;
    QLineEdit* txtInterest = nullptr;
    QLineEdit* txtFee = nullptr;
    QLineEdit* txtDate = nullptr;
    QToolButton* cmdDate = nullptr;
    QLineEdit* txtAccount = nullptr;
    QToolButton* cmdAccount = nullptr;
    // Shows type names and keeps each code as item data, with a blank entry first.
    QComboBox* cboType = nullptr;
    QLabel* lblAccount = nullptr;
    QLabel* lblType = nullptr;

protected:
    void defaults() override;
    bool checkFields() override;
    bool confirmPosting() override;
    void fillRequest(clsNoteCL& request) override;
    // Always zero, because a transfer takes the whole balance even when the entered amount differs
    // from it by interest and fee.
    Money newBalance() const override { return Money(); }
    void writeCells(NoteRegister& g, int row) override;
    // Negative: the amount by which the register's total falls.
    Money totalChange() const override;
    bool readsVersion() const override { return false; }
    bool leaveField(QLineEdit* box, QWidget* next) override;
    QWidget* fieldWidget(NoteField field) const override;

private:
    bool refuseAccount(const NoteRefusal& r);
    // Code and name of each selectable document type, in list order. defaults rebuilds it together
    // with cboType, whose index is one higher because of the blank entry.
    QList<QPair<QString, QString>> m_types;
};

}  // namespace arap
