#pragma once
// The endorsement window "票据背书" and the return window "票据退票" on the
// note operation frame, and the payables window "冲销应付账款" the
// endorsement opens to offset the endorsee's payables. The endorsement and
// its payables window share one hand-over (the fields, the vendor under
// lock, the claim and the outcome), not each other's controls.
#include "notes/NoteEndorsement.h"
#include "notes/windows/NoteOperationFrame.h"
#include "shell/clsTask.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace arap {

class NoteRegister;
class SuperGrid;
class SuperGridView;

// What the endorsement hands to its payables window and gets back.
struct EndorsementHandOver {
    EndorsementFields fields;
    QString endorseeName;
    // The vendor under the record lock "91" while the payables window is open.
    QString sLockVend;
    TaskClaim claim;  // "AR050502"
    EndorseePayables payables;
    QString outcome = QStringLiteral("失败");  // "成功" after the posting
    bool succeeded() const { return outcome == QStringLiteral("成功"); }
    // Gives back the vendor lock and the claim; again finds nothing.
    void release();
};

class frmPJBack : public NoteOperationFrame {
    Q_OBJECT
public:
    explicit frmPJBack(QWidget* parent = nullptr);

    // Date, amount, endorsee, interest, expense, account.
    QLineEdit* Edit1[6] = {};
    QToolButton* cmdDate = nullptr;
    QToolButton* cmdVendor = nullptr;
    QToolButton* cmdAccount = nullptr;
    QRadioButton* Option1 = nullptr;  // "冲销应付账款"
    QRadioButton* Option2 = nullptr;  // "其    他"
    QLabel* Label7 = nullptr;         // the payables window's outcome

    const EndorsementHandOver& handOver() const { return m_handOver; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void defaults() override;
    bool checkFields() override;
    void fillRequest(clsNoteCL& request) override;
    Money newBalance() const override { return Money(); }
    void writeCells(NoteRegister& g, int row) override;
    Money totalChange() const override;
    bool versionOnEveryRow() const override { return !m_offset; }
    void afterPosting() override { m_handOver.release(); }
    bool leaveField(QLineEdit* box, QWidget* next) override;
    QWidget* fieldWidget(NoteField field) const override;

private:
    void optionChanged();
    void focusTaken(QWidget* to);
    bool offsetWay();
    bool offsetChecked() const;
    EndorsementFields collect() const;

    EndorsementHandOver m_handOver;
    bool m_offset = false;  // the posting is an offset way
};

// The payables of the endorsee with the amount to offset against each.
class frmBackAP : public QDialog {
    Q_OBJECT
public:
    frmBackAP(EndorsementHandOver& handOver, NoteRegister* reg, QWidget* parent = nullptr);
    ~frmBackAP() override;

    SuperGridView* SuperGrid1 = nullptr;
    QLabel* Label1 = nullptr;  // the payables side's verification level
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    SuperGrid& grid() const;
    QString cell(int row, int col) const;
    // Data rows (the total row not counted).
    int dataRows() const;
    // Types the amount into the row's offset cell; false when refused.
    bool enterAmount(int row, const QString& text);
    // The double-click: the row's amount between blank and its balance.
    void toggleRow(int row);
    void OkClick();

    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void checkEntry(const QString& text, bool& cancel, int row, int col);
    void netDocument(int row);
    void total();

    EndorsementHandOver& m_handOver;
    NoteRegister* m_register;
    int m_row = 0;
};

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
