/*
 * Shows a bill's approval steps in a modal dialog and passes the current approver's decision on to
 * the approval flow. LoadEAUI checks whose turn it is, runs the dialog and turns its result code
 * into a call to decide. ResearchEAStream uses the same dialog with the decision part hidden.
 */
#include "settlements/windows/frmApproval.h"

#include "shell/windows/Forms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace arap {

frmApproval::frmApproval(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmApproval"));
    setWindowTitle(QStringLiteral("单据审批"));
    auto* layout = new QVBoxLayout(this);
    lblBill = new QLabel(this);
    layout->addWidget(lblBill);
    lsvSteps = new QTreeWidget(this);
    lsvSteps->setHeaderLabels({QStringLiteral("步骤"), QStringLiteral("审批人"), QStringLiteral("意见"), QStringLiteral("结论"),
                               QStringLiteral("时间")});
    layout->addWidget(lsvSteps);
    // Opinion and both buttons share this one parent, so ShowHistory can hide them together.
    m_decision = new QWidget(this);
    auto* decision = new QVBoxLayout(m_decision);
    decision->setContentsMargins(0, 0, 0, 0);
    decision->addWidget(new QLabel(QStringLiteral("审批意见"), m_decision));
    txtOpinion = new QLineEdit(m_decision);
    decision->addWidget(txtOpinion);
    auto* buttons = new QHBoxLayout;
    auto* agree = new QPushButton(QStringLiteral("同意"), m_decision);
    auto* disagree = new QPushButton(QStringLiteral("不同意"), m_decision);
    buttons->addStretch();
    buttons->addWidget(agree);
    buttons->addWidget(disagree);
    decision->addLayout(buttons);
    layout->addWidget(m_decision);
    // Wide enough for the opinions and times without scrolling.
    resize(640, 360);
    // The four widths add up to 450, which leaves most of the remaining 190 pixels of the dialog's
    // 640 to the time column.
    lsvSteps->setColumnWidth(0, 50);
    lsvSteps->setColumnWidth(1, 100);
    lsvSteps->setColumnWidth(2, 240);
    lsvSteps->setColumnWidth(3, 60);
    // The codes 1 and 2 differ from the 0 (Rejected) that QDialog returns on Esc or the close
    // button, so LoadEAUI can tell a decision from a dismissal.
    connect(agree, &QPushButton::clicked, this, [this] { done(kAgree); });
    connect(disagree, &QPushButton::clicked, this, [this] { done(kDisagree); });
}

void frmApproval::Show(const QString& billText, const QList<ApprovalStep>& steps)
{
    lblBill->setText(billText);
    // Emptied first, so a second Show does not append to the earlier steps.
    lsvSteps->clear();
    for (const ApprovalStep& s : steps)
        lsvSteps->addTopLevelItem(new QTreeWidgetItem(
            {QString::number(s.step), s.user, s.opinion, s.agreed ? QStringLiteral("同意") : QStringLiteral("不同意"),
             s.when.toString(QStringLiteral("yyyy-MM-dd HH:mm"))}));
}

void frmApproval::ShowHistory(const QString& billText, const QList<ApprovalStep>& steps)
{
    setWindowTitle(QStringLiteral("审批记录"));
    m_decision->hide();
    Show(billText, steps);
}

bool ResearchEAStream(clsJorbExamine& flow, const QString& kind, const QString& key, const QString& billText, QWidget* parent)
{
    flow.ClearError();
    frmApproval w(parent);
    w.ShowHistory(billText, flow.steps(kind, key));
    ShowModal(&w);
    return true;
}

bool LoadEAUI(clsJorbExamine& flow, const QString& kind, const QString& key, const QString& billText, QString& opinion,
              QWidget* parent)
{
    flow.ClearError();
    // Checked before the dialog is built: another operator gets the error and no window, and the
    // opinion passed in stays as it was.
    if (flow.nextApprover(kind, key) != flow.operatorId()) {
        flow.Errnum = 1;
        flow.ErrDescript = kNotCurrentApprover;
        return false;
    }
    frmApproval w(parent);
    w.Show(billText, flow.steps(kind, key));
    w.opinion()->setText(opinion);
    const int result = ShowModal(&w);
    // Copied back before the result is checked, so the text typed is kept for the caller even when
    // the dialog is dismissed.
    opinion = w.opinion()->text();
    if (result != frmApproval::kAgree && result != frmApproval::kDisagree) return false;
    return flow.decide(kind, key, opinion, result == frmApproval::kAgree);
}

}  // namespace arap
