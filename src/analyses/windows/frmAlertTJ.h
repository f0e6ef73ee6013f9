#pragma once
// The due-date and discount alert conditions ("报警查询条件"). It stays loaded
// while its list frmAlert lives; the claim system id + "060105" is held
// from a confirmation until the list closes.
#include "analyses/AlertQuery.h"

#include <QDialog>
#include <QString>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace arap {

class frmAlertTJ : public QDialog {
    Q_OBJECT
public:
    explicit frmAlertTJ(QWidget* parent = nullptr);
    static frmAlertTJ* instance();
    static frmAlertTJ* openInstance();

    QRadioButton *optXy, *opyZk;
    QSpinBox* UpDown1;
    QLineEdit *txtAlertDays, *txtDwCode1, *txtDwCode2, *txtVouchID1, *txtVouchID2, *txtVouchDate1, *txtVouchDate2,
        *txtRegDate1, *txtRegDate2, *txtJE1, *txtJE2, *txtYE1, *txtYE2, *txtDep, *txtPsn, *txtCode, *txtItem;
    QToolButton *cmdDw1, *cmdDw2, *cmdVDate1, *cmdVDate2, *cmdRDate1, *cmdRDate2, *cmdDep, *cmdPsn, *cmdKm, *cmdXm;
    QComboBox *CboVouchName, *cboVouchType, *cboExchName;
    QCheckBox *chkChecked, *chkNoCheck, *chkYZD, *chkWZD;
    QLabel* Label3;
    QPushButton *cmdOK, *cmdCancel;

    void CboVouchNameClick();
    // The account box left: the item box only for an account with an item class.
    void txtCodeLostFocus();
    // Checks, translations, the record, the claim and the list; false when
    // a check or the claim refused.
    bool cmdOKClick();
    void cmdCancelClick();
    // The record of the last confirmation's checks (also when the claim
    // was refused).
    const std::optional<AlertCondition>& lastCondition() const { return m_last; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void statusClicked(QCheckBox* box);
    QString itemClass() const;
    QString m_sysId;
    std::optional<AlertCondition> m_last;
    bool m_coupling = false;
};

}  // namespace arap
