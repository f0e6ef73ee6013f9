/*
 * Builds the dialog that asks for a receiving site and a subject; it checks and sends nothing
 * itself, and the caller reads both fields after it was accepted.
 */
#include "platform/mail/windows/frmNewMail.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace arap {

frmNewMail::frmNewMail(const QStringList& sites, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewMail"));
    setWindowTitle(QStringLiteral("新邮件"));
    cboSite = new QComboBox;
    cboSite->setObjectName(QStringLiteral("cboSite"));
    // Editable, so a site without a folder yet can be typed in; the text may therefore be empty or
    // no valid site id.
    cboSite->setEditable(true);
    cboSite->addItems(sites);
    txtSubject = new QLineEdit(QStringLiteral("远程传输"));
    txtSubject->setObjectName(QStringLiteral("txtSubject"));
    txtSubject->setMaxLength(200);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("对方站点"), cboSite);
    form->addRow(QStringLiteral("主题"), txtSubject);
    auto* box = new QDialogButtonBox;
    box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Installing the layout gives the parentless widgets above their owner, this dialog.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(box);
}

}  // namespace arap
