#pragma once
// "合同结算单过滤条件": the criteria of the contract settlement list. "确认"
// takes the list's claim "21102" again and hands the list-query condition
// to the list; the dialog stays loaded while hidden, so the list's
// "Filter" shows the last criteria.
#include "platform/suite/ListCondition.h"

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace arap {

class frmBalanceQuery : public QDialog {
    Q_OBJECT
public:
    explicit frmBalanceQuery(QWidget* parent = nullptr);
    ~frmBalanceQuery() override;

    // Lists and starting values.
    void Start();
    bool CheckInput();
    ListCondition BuildCondition() const;
    void Confirm();
    void CancelClick();
    // The contract references of the two number boxes.
    void ReferContract(QLineEdit* box);

    // Where "确认" sends its condition; by default the list window
    // "frmBalanceList" opens (or, open already, queries) with it.
    std::function<void(const QString& condition)> listOpener;

    QLineEdit* txtDwCode1 = nullptr;
    QLineEdit* txtDwCode2 = nullptr;
    QToolButton* cmdDw1 = nullptr;
    QToolButton* cmdDw2 = nullptr;
    QComboBox* CboDirection = nullptr;
    QLineEdit* txtBalanceDate1 = nullptr;
    QLineEdit* txtBalanceDate2 = nullptr;
    QToolButton* cmdDate1 = nullptr;
    QToolButton* cmdDate2 = nullptr;
    QLineEdit* txtBalanceID1 = nullptr;
    QLineEdit* txtBalanceID2 = nullptr;
    QComboBox* CboExchName = nullptr;
    QLineEdit* txtAmount_f1 = nullptr;
    QLineEdit* txtAmount_f2 = nullptr;
    QLineEdit* txtAmount1 = nullptr;
    QLineEdit* txtAmount2 = nullptr;
    QLineEdit* txtDep = nullptr;
    QToolButton* cmdDep = nullptr;
    QLineEdit* txtPsn = nullptr;
    QToolButton* cmdPsn = nullptr;
    QComboBox* cboOperator = nullptr;
    QComboBox* cboContractType = nullptr;
    QLineEdit* txtContractID1 = nullptr;
    QLineEdit* txtContractID2 = nullptr;
    QToolButton* cmdContractID1 = nullptr;
    QToolButton* cmdContractID2 = nullptr;
    QCheckBox* chkNoCheck = nullptr;
    QCheckBox* chkChecked = nullptr;
    QComboBox* CboCheckMan = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ap() const;
    QString m_sysId;
};

// The filter kept loaded between its showings (made and started at the
// first call), and its unload when the list unloads.
frmBalanceQuery* BalanceFilter();
void UnloadBalanceFilter();

class WindowRegistry;
// The filter "frmBalanceQuery" (command 1020103) and the list
// "frmBalanceList" of the registry.
void RegisterBalanceListWindows(WindowRegistry& registry);

}  // namespace arap
