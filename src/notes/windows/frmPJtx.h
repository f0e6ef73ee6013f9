#pragma once
#include "notes/windows/NoteOperationFrame.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace arap {

// The discount window "票据贴现" (receivables only): the net proposed
// from the discount rate, split against the balance into interest or fee.
class frmPJtx : public NoteOperationFrame {
    Q_OBJECT
public:
    explicit frmPJtx(QWidget* parent = nullptr);

    QComboBox* cboBank = nullptr;
    QLineEdit* txtDate = nullptr;
    QToolButton* cmdDate = nullptr;
    QLineEdit* txtRate = nullptr;
    QLineEdit* txtNet = nullptr;
    QLineEdit* txtInterest = nullptr;
    QLineEdit* txtFee = nullptr;
    QLineEdit* txtAccount = nullptr;
    QToolButton* cmdAccount = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void defaults() override;
    bool checkFields() override;
    void fillRequest(clsNoteCL& request) override;
    Money newBalance() const override { return Money(); }
    void writeCells(NoteRegister& g, int row) override;
    Money totalChange() const override;
    bool readsVersion() const override { return false; }
    bool leaveField(QLineEdit* box, QWidget* next) override;
    QWidget* fieldWidget(NoteField field) const override;

private:
    void splitNet();
};

}  // namespace arap
