#include "arap-desk/ModuleWindows.h"

#include "documents/windows/frmVouchLr.h"
#include "settings/windows/frmArchive.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowRegistry.h"

namespace arap {

void RegisterModuleWindows(WindowRegistry& registry)
{
    RegisterShellWindows(registry);
    RegisterArchiveWindows(registry);
    RegisterDocumentWindows(registry);
}

}  // namespace arap
