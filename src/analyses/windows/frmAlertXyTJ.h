#pragma once
// The credit alert conditions ("信用预警条件"). It stays loaded while its
// list frmAlertXy lives; the claim system id + "060106" is held from a
// confirmation until the list closes.
#include "analyses/CreditAlert.h"

#include <QDialog>
#include <QString>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace arap {

class frmAlertXyTJ : public QDialog {
    Q_OBJECT
public:
    explicit frmAlertXyTJ(QWidget* parent = nullptr);
    static frmAlertXyTJ* instance();
    static frmAlertXyTJ* openInstance();

    QLineEdit *txtCreditRate, *txtDwCode1, *txtDwCode2, *txtDate;
    QCheckBox *chkZeroCredit, *chkUnAudited, *chkYZD, *chkWZD;
    QComboBox* CboExchName;
    QToolButton *cmdDw1, *cmdDw2, *cmdDate;
    QLabel* lblDwName;
    QPushButton *cmdOk, *cmdCancel;

    bool cmdOkClick();
    const std::optional<CreditAlertCondition>& lastCondition() const { return m_last; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_sysId;
    std::optional<CreditAlertCondition> m_last;
};

}  // namespace arap
