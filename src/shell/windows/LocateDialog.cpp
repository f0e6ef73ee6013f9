/*
 * Keeps bCancel and LinkID in step for location dialogs, whichever way they end.
 */
#include "shell/windows/LocateDialog.h"

#include "shell/MessageBox.h"

#include <QCloseEvent>

namespace arap {

LocateDialog::LocateDialog(QWidget* parent) : QDialog(parent) {}

void LocateDialog::locate(const QString& action, const std::function<bool()>& check, const std::function<QString()>& find)
{
    bCancel = false;
    if (!check()) return;
    LinkID.clear();
    // An empty key still accepts; only an error keeps the dialog open, with LinkID already cleared
    // of an earlier result.
    if (Guarded(action, [&] { LinkID = find(); })) accept();
}

void LocateDialog::reject()
{
    bCancel = true;
    LinkID.clear();
    QDialog::reject();
}

void LocateDialog::closeEvent(QCloseEvent* event)
{
    bCancel = true;
    LinkID.clear();
    QDialog::closeEvent(event);
}

}  // namespace arap
