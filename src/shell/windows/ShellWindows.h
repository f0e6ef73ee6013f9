#pragma once
// The shell's own windows (About, accounting calendar, web window) in the
// window openers, and the module's icon.
#include <QIcon>
#include <QString>

namespace arap {

class WindowRegistry;

// The icon of the side: receivables and payables each have their own.
QIcon ModuleIcon(const QString& sysId);

// Enters "frmAbout", "frmKJYL" (both modal), "frmBrowser" (modeless; an
// open one comes to the front), the notebook "frmNote", and the bill design
// and bill set-up.
void RegisterShellWindows(WindowRegistry& registry);

}  // namespace arap
