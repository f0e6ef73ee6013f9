#pragma once
// The host's form proxy: what the module asks of the host about its
// windows.
class QWidget;

namespace arap {

class FormProxy {
public:
    virtual ~FormProxy() = default;
    // The module window the user works in now, or none.
    virtual QWidget* GetActiveForm() = 0;
    // Places a modeless module window in the host's work area and shows it.
    virtual void ShowForm(QWidget* form) = 0;
    // Brings an open module window to the front.
    virtual void BringToFront(QWidget* form) = 0;
    // The window the user sees as the module's main window (its position
    // is remembered at log-off), or none.
    virtual QWidget* frameWindow() = 0;
};

}  // namespace arap
