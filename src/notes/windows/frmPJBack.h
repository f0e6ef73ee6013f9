#pragma once
// The endorsement window "票据背书" on the note operation frame; it opens
// the payables window "冲销应付账款" (frmBackAP) to offset the endorsee's
// payables. The endorsement and
// its payables window share one hand-over (the fields, the vendor under
// lock, the claim and the outcome), not each other's controls.
#include "notes/NoteEndorsement.h"
#include "notes/windows/NoteOperationFrame.h"
#include "shell/clsTask.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace arap {

class NoteRegister;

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

}  // namespace arap
