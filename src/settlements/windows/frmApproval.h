#pragma once
// The approval window ("单据审批"): the bill, the decisions taken on it so
// far and the opinion of the approver whose turn it is. "同意" closes it
// with kAgree, "不同意" with kDisagree, closing it otherwise decides nothing.
#include "platform/workflow/ApprovalFlow.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace arap {

class frmApproval : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAgree = 1;
    static constexpr int kDisagree = 2;

    explicit frmApproval(QWidget* parent = nullptr);
    void Show(const QString& billText, const QList<ApprovalStep>& steps);
    // The decisions only, nothing to decide ("审批记录").
    void ShowHistory(const QString& billText, const QList<ApprovalStep>& steps);
    QLineEdit* opinion() const { return txtOpinion; }
    QTreeWidget* steps() const { return lsvSteps; }

private:
    QLineEdit* txtOpinion = nullptr;
    QTreeWidget* lsvSteps = nullptr;
    QLabel* lblBill = nullptr;
    QWidget* m_decision = nullptr;
};

// Shows the approval window for the bill to the approver whose turn it is
// and records the decision: true when the approver agreed and no step
// remains; false with the flow's Errnum 1 (not the operator's turn, no
// window), 2 (approval goes on), 3 (disagreed) or 0 (closed). The opinion
// typed comes back.
bool LoadEAUI(clsJorbExamine& flow, const QString& kind, const QString& key, const QString& billText, QString& opinion,
              QWidget* parent);
// Shows the decisions taken on the bill so far, oldest first; true once
// shown.
bool ResearchEAStream(clsJorbExamine& flow, const QString& kind, const QString& key, const QString& billText, QWidget* parent);

}  // namespace arap
