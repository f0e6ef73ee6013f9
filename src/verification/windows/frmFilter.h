#pragma once
// The condition dialog "选择付款--条件" of the payment selection; it edits
// the condition of the list frmSelectPay.
#include <QDialog>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace arap {

class frmSelectPay;

class frmFilter : public QDialog {
    Q_OBJECT
public:
    // The dialog edits the list's condition.
    explicit frmFilter(frmSelectPay* list, QWidget* parent = nullptr);

    // Vendors, currencies and the fields from the condition.
    void Start();
    // Quick locate: the next vendor holding the text, offering to wrap.
    void Locate();
    void SelectAll(bool on);
    void ChooseCurrency();
    bool LeaveRate();
    bool LeaveDept();
    bool LeavePerson();
    // "确认": true when the condition was stored and the list filled.
    bool Sure();
    bool DateChecks();

    QTabWidget* SSTab1 = nullptr;
    QListWidget* List1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdAll = nullptr;
    QPushButton* cmdNone = nullptr;
    QLineEdit* txtPayDate = nullptr;
    QLineEdit* txtVouchDate = nullptr;
    QLineEdit* txtArriveDate = nullptr;
    QCheckBox* ChkZk = nullptr;
    QComboBox* CboExchName = nullptr;
    QLineEdit* txtExchRate = nullptr;
    QLineEdit* txtDept = nullptr;
    QLineEdit* txtPsn = nullptr;
    QLineEdit* txtDigest = nullptr;
    QToolButton* cmdDept = nullptr;
    QToolButton* cmdPsn = nullptr;
    QToolButton* cmdDigest = nullptr;
    QPushButton* cmdSure = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTab(int tab, QWidget* focus);
    QString deptText(const QString& code) const;
    QString personText(const QString& code) const;

    QPointer<frmSelectPay> m_list;
    QString m_deptCode;   // the department chosen
    QString m_person;     // the person chosen
    int m_rateDecimals = 2;
};

}  // namespace arap
