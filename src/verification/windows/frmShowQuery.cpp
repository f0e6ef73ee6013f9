/*
 * Sums up an export pass: how many payments matched, how many succeeded and how many failed, with
 * a button to list each kind. The caller fills oSuccess, oFailure, AccountAll and bankFile, then
 * calls Start to turn them into labels. ShowDetail reads the same two lists when a button is
 * clicked, so they must stay filled while the dialog is open.
 */
#include "verification/windows/frmShowQuery.h"

#include "shell/windows/Forms.h"
#include "verification/windows/frmQueryDetail.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// Every row of the report carries this document type, as ExportResultRow has none of its own.
const QString kPaymentText = QStringLiteral("付款单");

}  // namespace

frmShowQuery::frmShowQuery(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShowQuery"));
    setWindowTitle(QStringLiteral("导出结果"));
    lblAll = new QLabel(this);
    lblAll->setObjectName(QStringLiteral("lblAll"));
    lblSuccess = new QLabel(this);
    lblSuccess->setObjectName(QStringLiteral("lblSuccess"));
    lblFailure = new QLabel(this);
    lblFailure->setObjectName(QStringLiteral("lblFailure"));
    lblFile = new QLabel(this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setWordWrap(true);
    cmdSuccess = new QPushButton(QStringLiteral(">>"), this);
    cmdSuccess->setObjectName(QStringLiteral("cmdSuccess"));
    cmdFailure = new QPushButton(QStringLiteral(">>"), this);
    cmdFailure->setObjectName(QStringLiteral("cmdFailure"));
    cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto* g = new QGridLayout(this);
    g->addWidget(lblAll, 0, 0, 1, 2);
    g->addWidget(lblSuccess, 1, 0);
    g->addWidget(cmdSuccess, 1, 1);
    g->addWidget(lblFailure, 2, 0);
    g->addWidget(cmdFailure, 2, 1);
    g->addWidget(lblFile, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    g->addLayout(buttons, 4, 0, 1, 2);
    connect(cmdSuccess, &QPushButton::clicked, this, [this] { ShowDetail(true); });
    connect(cmdFailure, &QPushButton::clicked, this, [this] { ShowDetail(false); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
}

// Success and failure counts are taken from the lists, overwriting what the caller put there.
// AccountAll is shown as given and is not checked against their sum. Labels do not follow later
// changes, so changed lists need another call.
void frmShowQuery::Start()
{
    AccountSuccess = int(oSuccess.size());
    AccountFailure = int(oFailure.size());
    lblAll->setText(QStringLiteral("符合条件的共有") + QString::number(AccountAll) + QStringLiteral("条记录"));
    lblSuccess->setText(QString::number(AccountSuccess) + QStringLiteral("条记录导出成功"));
    lblFailure->setText(QString::number(AccountFailure) + QStringLiteral("条记录导出失败"));
    lblFile->setText(bankFile.isEmpty() ? QString() : QStringLiteral("网上银行文件：") + bankFile);
    // Without a bank file the label is hidden as well as emptied.
    lblFile->setVisible(!bankFile.isEmpty());
}

void frmShowQuery::ShowDetail(bool success)
{
    // Only a reference to the chosen list; the report takes its texts row by row.
    const QList<ExportResultRow>& rows = success ? oSuccess : oFailure;
    if (rows.isEmpty()) return;
    frmQueryDetail report(this);
    // Must precede Start, which adds the reason column only for failures. AddData drops the reason
    // again for successes, so the loop can pass it for both kinds.
    report.bSuccess = success;
    report.Start();
    for (const ExportResultRow& r : rows)
        report.AddData(r.number, kPaymentText, r.partner, r.bankAccount, r.currency, r.amount, r.reason);
    // After the last row, since the widths depend on the texts, and before the window is shown.
    report.FitToRows();
    ShowModal(&report);
}

}  // namespace arap
