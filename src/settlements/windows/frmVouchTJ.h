#pragma once
// "单据过滤条件": the criteria of the document processing list. "确认" hands
// the list-query condition to the list; "批审" audits every unaudited
// invoice and document of the condition in one go, one transaction per
// kind, and reports the counts. A linked start from the sales, purchase or
// outsourcing module pre-fills the dialog for one invoice.
#include "platform/suite/ListCondition.h"

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace arap {

class frmReport;

class frmVouchTJ : public QDialog {
    Q_OBJECT
public:
    explicit frmVouchTJ(QWidget* parent = nullptr);
    ~frmVouchTJ() override;

    // Window load: lists, defaults and, for a pending linked call, the
    // linked document.
    void Start();
    bool CheckInput();
    ListCondition BuildCondition() const;
    QString BuildConditionText() const { return BuildCondition().toXml(); }
    // "确认", "批审" and "取消".
    void Confirm();
    void BatchSign();
    void CancelClick();

    // Where "确认" sends its condition (the list window's XmlCondition and
    // LoadVDate); by default the window "frmVouch" opens with it.
    std::function<void(const QString& condition)> listOpener;
    // The report of the last batch, while it is shown (tests read it).
    frmReport* lastReport() const { return m_report; }

    QComboBox* CboVouchName = nullptr;
    QComboBox* CboVouchType = nullptr;
    QComboBox* CboDirection = nullptr;
    QComboBox* CboExchName = nullptr;
    QLineEdit* txtDwCode1 = nullptr;
    QLineEdit* txtDwCode2 = nullptr;
    QToolButton* cmdDw1 = nullptr;
    QToolButton* cmdDw2 = nullptr;
    QLineEdit* txtVouchID1 = nullptr;
    QLineEdit* txtVouchID2 = nullptr;
    QLineEdit* txtVouchDate1 = nullptr;
    QLineEdit* txtVouchDate2 = nullptr;
    QToolButton* cmdDate1 = nullptr;
    QToolButton* cmdDate2 = nullptr;
    QLineEdit* txtAmount_f1 = nullptr;
    QLineEdit* txtAmount_f2 = nullptr;
    QLineEdit* txtAmount1 = nullptr;
    QLineEdit* txtAmount2 = nullptr;
    QLineEdit* txtDep = nullptr;
    QToolButton* cmdDep = nullptr;
    QLineEdit* txtPsn = nullptr;
    QToolButton* cmdPsn = nullptr;
    QComboBox* cboSaleType = nullptr;
    QComboBox* cboOperator = nullptr;
    QCheckBox* chkChecked = nullptr;
    QCheckBox* chkNoCheck = nullptr;
    QComboBox* CboCheckMan = nullptr;
    QFrame* Frame3 = nullptr;
    QCheckBox* chkPayment = nullptr;
    QFrame* Frame4 = nullptr;
    QLabel* lblChecker = nullptr;
    QComboBox* cboChecker = nullptr;
    QCheckBox* chkSettled = nullptr;
    QCheckBox* chkNoSettle = nullptr;
    QPushButton* cmdSign = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // F1 opens the window's help.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool ap() const;
    QString partnerWord() const;
    // Rebuilds the type list for the chosen kind, "全部" chosen.
    void fillTypes();
    void linkedStart();

    QString m_sysId;
    frmReport* m_report = nullptr;
};

// The window "frmVouchTJ" of the registry (the document processing
// commands open it).
class WindowRegistry;
void RegisterDocumentListWindows(WindowRegistry& registry);

}  // namespace arap
