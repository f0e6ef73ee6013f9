/*
 * Makes the two alert condition dialogs reachable by name through the window registry. Opening
 * either name fetches that dialog's instance and shows it modally, ignoring the request's content.
 */
#include "analyses/windows/AlertWindows.h"

#include "analyses/windows/frmAlertTJ.h"
#include "analyses/windows/frmAlertXyTJ.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/suite/SysInfo.h"
#include "shell/Globals.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

namespace arap {

void RegisterAlertWindows(WindowRegistry& registry)
{
    // The instance is fetched inside the lambda, at each opening, so registering creates no dialog
    // and needs no session.
    registry.add(QStringLiteral("frmAlertTJ"), [](const WindowRequest&) { return ShowModal(frmAlertTJ::instance()); });
    registry.add(QStringLiteral("frmAlertXyTJ"), [](const WindowRequest&) { return ShowModal(frmAlertXyTJ::instance()); });
}

}  // namespace arap
