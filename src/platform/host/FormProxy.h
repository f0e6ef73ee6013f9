#pragma once
// The host's form proxy: what the module asks of the host about its
// windows.
#include <QDomDocument>
#include <QString>

class QWidget;

namespace arap {

// The arrangements of the windows menu.
enum class FormArrangement { TileHorizontal, TileVertical, Cascade, ArrangeIcons };

class FormProxy {
public:
    virtual ~FormProxy() = default;
    // The module window the user works in now, or none.
    virtual QWidget* GetActiveForm() = 0;
    // Places a modeless module window in the host's work area and shows it.
    virtual void ShowForm(QWidget* form) = 0;
    // Brings an open module window to the front.
    virtual void BringToFront(QWidget* form) = 0;
    // Whether a module window is open in the work area, and arranging them
    // there; a host without a work area has none.
    virtual bool HasForms() { return false; }
    virtual void ArrangeForms(FormArrangement how) { (void)how; }
    // The window the user sees as the module's main window (its position
    // is remembered at log-off), or none.
    virtual QWidget* frameWindow() = 0;
    // The module's command tree was built again (after a change of the
    // accounting model): the host shows the new menu document and hands
    // back the one it keeps.
    virtual QDomDocument ReloadMenu(const QString& sysId, const QDomDocument& menu)
    {
        (void)sysId;
        return menu;
    }
};

}  // namespace arap
