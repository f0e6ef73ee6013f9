/*
 * Checks the text typed in a box against the user's data rights; both checks leave the reaction to
 * the answer to settle.
 */
#include "shell/windows/FieldGuards.h"

#include "shell/DataRights.h"
#include "shell/MessageBox.h"

#include <QLineEdit>

namespace arap {

namespace {

bool settle(QLineEdit* field, const AuthAnswer& answer)
{
    if (answer.allowed) return true;
    // The box is emptied only after the message call returns.
    SysMsgBox(answer.message, mb::Information);
    field->clear();
    field->setFocus();
    return false;
}

}  // namespace

bool CheckDwAuth(QLineEdit* field, const QString& sysId, const QString& access)
{
    return settle(field, CheckDwAuthText(field->text(), sysId, access));
}

bool CheckDeptAuth(QLineEdit* field, const QString& access)
{
    return settle(field, CheckDeptAuthText(field->text(), access));
}

}  // namespace arap
