#pragma once
// The reconciliation's condition dialog "对账条件". It stays loaded while
// frmDZ lives; the claim system id + "060205" is held from a confirmation
// until the result window closes.
#include <QDialog>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace arap {

class frmDZTJ : public QDialog {
    Q_OBJECT
public:
    explicit frmDZTJ(QWidget* parent = nullptr);
    // The loaded dialog, or a new one.
    static frmDZTJ* instance();
    static frmDZTJ* openInstance();

    QRadioButton *optStyle1, *optStyle2, *optMon, *optRq;
    QComboBox *cboMon1, *cboMon2, *cboKm, *cboExch;
    QLineEdit *txtDate1, *txtDate2, *txtDwCode1, *txtDwCode2;
    QToolButton *cmdDate1, *cmdDate2, *cmdDw1, *cmdDw2;
    QLabel *Lblkm, *lblDw;
    QCheckBox *chkWzd, *chkSum, *chkNoBalance;
    QPushButton *cmdOK, *cmdCancel;

    // The period of a month-list entry.
    int periodOf(int index) const { return m_firstMonth + index; }
    int firstMonth() const { return m_firstMonth; }

    void cboMon1Click();
    void cboMon2Click();
    void optMonClick();
    void optRqClick();
    void optStyle1Click();
    void optStyle2Click();
    void cboKmClick();
    void cboExchClick();
    // The checks, the claim, the request and the result window; false
    // when a check or the claim refused (the dialog stays open).
    bool cmdOKClick();
    void cmdCancelClick();
    // The request of the last confirmation.
    QString request() const { return m_request; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool refuse(const QString& text, QWidget* focus);
    QString m_sysId;
    int m_firstMonth = 1;
    QString m_request;
};

}  // namespace arap
