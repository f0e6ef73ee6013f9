#pragma once
// "收付款单查询": the conditions of the query of receipts and payments. "确 认"
// checks the dates, codes, amounts, settle style, contract type and the
// voucher pair, exchanges the query claims, hands the conditions to the
// result list and closes; "取 消" closes and changes nothing.
#include "queries/windows/HeadQueryDialog.h"

namespace arap {

class FrmFindJSD : public HeadQueryDialog {
    Q_OBJECT
public:
    explicit FrmFindJSD(QWidget* parent = nullptr);

    void Start();
    ReceiptConditions conditions() const;
    void OkClick() override;
    void HideRefButtons() override;
    void ReferClick(const QString& key) override;
    // The rules of the boxes for a click on one (a change made by a rule
    // counts as a click).
    void BoxClicked(QCheckBox* box);

    QLineEdit *txtNoteNo1, *txtNoteNo2, *txtOrderCode1, *txtOrderCode2, *txtContractType, *txtContractID1, *txtContractID2;
    QToolButton *cmdContractType, *cmdContractID1, *cmdContractID2;
    QComboBox* CboCheckMan;
    QCheckBox *chkYing, *ChkYSH, *chkFei;

protected:
    bool f2(QWidget* field) override;
    bool focusIn(QWidget* field) override;
    void focusOut(QWidget* field, QWidget* next) override;

private:
    QToolButton* contractButtonOf(const QWidget* field) const;
    void setByRule(QCheckBox* box, bool on);
};

}  // namespace arap
