#include "platform/modal/ExecModal.h"

#include "platform/modal/ScreenRoom.h"

#include <QDialog>

namespace arap {

namespace {
ModalHandler& handler()
{
    static ModalHandler h;
    return h;
}
}  // namespace

int ExecModal(QDialog& dialog)
{
    MakeRoomForTitle(dialog);
    if (handler()) {
        // The handler may open further modal windows; it is kept meanwhile.
        ModalHandler h = handler();
        return h(dialog);
    }
    return dialog.exec();
}

ModalHandlerScope::ModalHandlerScope(ModalHandler h) : m_previous(std::move(handler())) { handler() = std::move(h); }

ModalHandlerScope::~ModalHandlerScope() { handler() = std::move(m_previous); }

}  // namespace arap
