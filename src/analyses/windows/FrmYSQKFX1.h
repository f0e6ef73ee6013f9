#pragma once
// The condition dialog of the debt analysis (欠款分析). It stays loaded,
// hidden, while Frmysqkfx2 lives: every run reads its settings.
#include "analyses/DebtAnalysis.h"

#include <QDialog>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace arap {

class FrmYSQKFX1 : public QDialog {
    Q_OBJECT
public:
    explicit FrmYSQKFX1(QWidget* parent = nullptr);
    static FrmYSQKFX1* instance();
    static FrmYSQKFX1* openInstance();

    QComboBox *CombItem, *CombExch;
    QLineEdit *txtfxdx, *txtjzrq, *txtYe1, *txtYe2, *txtdxgs;
    QToolButton *Command1, *Command2;
    QSpinBox* VScroll1;
    QRadioButton *Optshx, *OptJx, *Optqb, *Optcy, *Optwce;
    QCheckBox *Chkbhwsd, *Chkxsbfb, *Chkxsxy, *Chkxsbj, *Chkxsyw, *Chkxszz, *chkHk, *chkYsk, *ChkSkd;
    QPushButton *Commqr, *ComdQX;

    // The settings a run reads.
    DebtSettings settings() const;

    void CombItemClick();
    void ChkxsxyClick();
    void ChkxsbjClick();
    void Command1Click();
    void Command2Click();
    // The end date box losing the focus; false when it refused.
    bool txtjzrqLostFocus();
    void VScroll1Change();
    void txtdxgsChange();
    // The checks, the claim, the request and the result window; false
    // when a check, the claim or the lookup stopped it.
    bool CommqrClick();
    void ComdQXClick();

    // True when the side has alarm bands.
    static bool HasAlarmSet();
    // Shows the dialog modally; afterwards it stays loaded, hidden, while
    // the result window is open (unless it unloaded itself).
    static int ShowDialog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void unload();
    QString m_sysId;
    bool m_syncing = false;
    bool m_unloading = false;
};

}  // namespace arap
