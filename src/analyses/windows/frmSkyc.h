#pragma once
// The condition dialog of the collection (收款预测) and payment forecast
// (付款预测). It stays loaded, hidden, while FrmYsSkYc2 lives, so "查询"
// shows the last choice again.
#include <QDialog>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace arap {

class frmSkyc : public QDialog {
    Q_OBJECT
public:
    explicit frmSkyc(QWidget* parent = nullptr);
    static frmSkyc* instance();
    static frmSkyc* openInstance();
    static int ShowDialog();

    QComboBox *cboFL, *cboLevel1, *cboLevel2, *cboMX, *cboExch, *cboQueryType, *cboSort;
    QLineEdit *txtFL1, *txtFL2, *txtMX1, *txtMX2, *txtDate1, *txtDate2, *txtDays, *txtNum;
    QToolButton *cmdCX0, *cmdCX1, *cmdMX0, *cmdMX1, *cmdDate1, *cmdDate2;
    QCheckBox *chkRange1, *chkRange2, *chkHk, *chkYsk, *chkPre, *chkIncludeZangu, *chkInc, *chkPast;
    QSpinBox *UpDown1, *UpDown2;
    QRadioButton *Optshx, *OptJx;
    QLabel *lblLevel, *lblDays, *lblNum;
    QPushButton *ComdQR, *ComdQX;

    void cboFLClick();
    void cboMXClick();
    void cboLevelClick(int which);  // 1 or 2
    void cboSortClick();
    void chkRangeClick(int which);  // 1 or 2
    void chkPastClick();
    // A click on one of the three kinds of amounts.
    void kindClick(QCheckBox* clicked);
    // Leaving the count or days box; false when it refused the value.
    bool txtNumLostFocus();
    bool txtDaysLostFocus();
    void cmdCXClick(int i);
    void cmdMXClick(int i);
    void cmdDateClick(int i);
    // The checks, the claim and the hand-over; false when one stopped it.
    bool ComdQRClick();
    void ComdQXClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshDetailRange();
    void refreshSort();
    QString m_sysId;
    bool m_syncing = false;
    bool m_unloading = false;
};

}  // namespace arap
