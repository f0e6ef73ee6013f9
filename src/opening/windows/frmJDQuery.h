#pragma once
// "期初余额--定位": one opening document among those the list selects,
// described by single values; "确认" looks it up under the list's own
// conditions and rights and makes its row the list's current and top row.
// The fields, lists, references and keys are the filter dialog's.
#include "opening/OpeningOps.h"
#include "opening/windows/frmbFilter.h"

namespace arap {

class frmJDQuery : public frmbFilter {
    Q_OBJECT
public:
    explicit frmJDQuery(QWidget* parent = nullptr);

    // The fields and held codes as the criterion reads them.
    OpeningLocateInput LocateInput() const;
    SqlCondition BuildLocateCriterion() const;
    // Checks, criterion, lookup, row; the dialog stays open only after
    // "未找到满足条件的单据。也许未刷新，请刷新后再试。".
    void Confirm() override;
    void CancelClick() override;

    // The one contract number of the dialog.
    QLineEdit* txtContractID = nullptr;
    QToolButton* cmdContractID = nullptr;

private:
    void unload();
};

inline const QString kLocateNotFound = QStringLiteral("未找到满足条件的单据。也许未刷新，请刷新后再试。");

}  // namespace arap
