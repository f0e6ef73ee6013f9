#pragma once
// The return window "票据退票" on the note operation frame.
#include "notes/windows/NoteOperationFrame.h"

#include <QList>
#include <QPair>
#include <QString>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace arap {

// The return of an endorsed note: a payable of the endorsee again.
class frmPJTP : public NoteOperationFrame {
    Q_OBJECT
public:
    explicit frmPJTP(QWidget* parent = nullptr);

    QLineEdit* edtDate = nullptr;
    QToolButton* cmdDate = nullptr;
    QLineEdit* edtDw = nullptr;
    QLineEdit* edtAmount = nullptr;
    QComboBox* cmbType = nullptr;
    QLineEdit* edtKm = nullptr;
    QToolButton* cmdKm = nullptr;

protected:
    void defaults() override;
    bool checkFields() override;
    bool confirmPosting() override;
    void fillRequest(clsNoteCL& request) override;
    Money newBalance() const override;
    void writeCells(NoteRegister& g, int row) override;
    Money totalChange() const override { return newBalance(); }
    bool leaveField(QLineEdit* box, QWidget* next) override;
    QWidget* fieldWidget(NoteField field) const override;

private:
    QList<QPair<QString, QString>> m_types;
};

}  // namespace arap
