/*
 * Collects one login attempt in a modal form and hands it back as LoginFields. QtLoginPrompt::ask
 * makes a new dialog for each attempt: setup fills it, the runner or exec() runs it, confirm
 * decides whether it may close as accepted, and fields reads the widgets back. The combo box items
 * carry indexes into m_choices, so setup fills both from the same list.
 */
#include "platform/host/LoginDialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arap {

LoginDialog::LoginDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("登录"));
    setModal(true);

    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("txtUser"));
    m_user->setMaxLength(20);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("cboAccount"));
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("dtpDate"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("lblError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_error->hide();
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("操作员"), m_user);
    form->addRow(QStringLiteral("密码"), m_password);
    form->addRow(QStringLiteral("账套"), m_account);
    form->addRow(QStringLiteral("操作日期"), m_date);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addLayout(buttons);

    // The OK button goes through confirm and not straight to accept, so incomplete entries keep
    // the dialog open.
    connect(m_ok, &QPushButton::clicked, this, &LoginDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void LoginDialog::setup(const QList<AccountSetChoice>& choices, const LoginFields& fields, const QString& errorText)
{
    m_choices = choices;
    m_account->clear();
    // With no match the combo box stays on its first item, which Qt selects when it is added to an
    // empty box.
    int current = -1;
    for (int i = 0; i < choices.size(); ++i) {
        const AccountSetChoice& c = choices[i];
        // A set without a name is labelled by its company: accId 001, company ABC and year 2024
        // give "[001]ABC 2024年".
        const QString label = QStringLiteral("[%1]%2 %3年").arg(c.accId, c.name.isEmpty() ? c.company : c.name).arg(c.year);
        // The item's data is the position in m_choices, which is how fields() finds the set and
        // year again.
        m_account->addItem(label, i);
        // The set's id and year must both match, as one account set can be offered for several
        // years.
        if (c.accId == fields.accId && c.year == fields.year) current = i;
    }
    if (current >= 0) m_account->setCurrentIndex(current);
    m_user->setText(fields.userId);
    m_password->clear();
    m_date->setDate(fields.loginDate.isValid() ? fields.loginDate : QDate::currentDate());
    m_error->setText(errorText);
    m_error->setVisible(!errorText.isEmpty());
    (fields.userId.isEmpty() ? m_user : m_password)->setFocus();
}

LoginFields LoginDialog::fields() const
{
    LoginFields f;
    f.userId = m_user->text().trimmed();
    // Taken untrimmed, unlike the user id, since blanks may belong to a password.
    f.password = m_password->text();
    f.loginDate = m_date->date();
    // With nothing selected the data is invalid and toInt() gives 0, which is also the first
    // choice's index, so currentIndex() is checked as well.
    const int i = m_account->currentData().toInt();
    if (m_account->currentIndex() >= 0 && i >= 0 && i < m_choices.size()) {
        f.accId = m_choices[i].accId;
        f.year = m_choices[i].year;
    }
    return f;
}

void LoginDialog::confirm()
{
    // Trimmed as in fields(), so an operator of blanks only is refused here and not passed on as
    // empty.
    if (m_user->text().trimmed().isEmpty()) {
        m_error->setText(QStringLiteral("请输入操作员。"));
        m_error->show();
        m_user->setFocus();
        return;
    }
    // The index is negative when no account sets were offered.
    if (m_account->currentIndex() < 0) {
        m_error->setText(QStringLiteral("没有可以登录的账套。"));
        m_error->show();
        return;
    }
    accept();
}

QtLoginPrompt::QtLoginPrompt(QWidget* parent, Runner runner) : m_parent(parent), m_runner(std::move(runner)) {}

bool QtLoginPrompt::ask(const QList<AccountSetChoice>& choices, LoginFields& fields, const QString& errorText)
{
    LoginDialog dialog(m_parent);
    dialog.setup(choices, fields, errorText);
    const int result = m_runner ? m_runner(dialog) : dialog.exec();
    // On cancel the caller's fields stay as they were.
    if (result != QDialog::Accepted) return false;
    fields = dialog.fields();
    return true;
}

}  // namespace arap
