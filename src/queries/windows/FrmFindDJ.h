#pragma once
// "应收单查询"/"应付单查询": the conditions of the query of other receivable
// or payable documents. "确 认" checks the codes, exchanges the query
// claims, hands the conditions to the result list and closes; "取 消"
// closes and changes nothing.
#include "queries/windows/HeadQueryDialog.h"

namespace arap {

class FrmFindDJ : public HeadQueryDialog {
    Q_OBJECT
public:
    explicit FrmFindDJ(QWidget* parent = nullptr);

    // The lists, captions, defaults and states of an opening.
    void Start();
    // The conditions of the controls (after the checks; no rights).
    DocumentConditions conditions() const;
    void OkClick() override;
};

}  // namespace arap
