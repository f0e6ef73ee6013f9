#pragma once
// The openers of the module's windows, keyed by the window's name
// ("frmTypeSel", "frmAccParaSet", "Customer.clsCustomer", ...). Callers
// open a window by name; a window nobody has registered yet answers that
// the function is not provided and gives back the claim taken for it.
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace arap {

struct WindowRequest {
    QString name;
    // Shown modally (the caller waits) or modeless.
    bool modal = false;
    // Public members set on the window before it is shown (sCardNum,
    // cVouchType, LinkID, iVoucherState, ...).
    QVariantMap members;
    // The command line handed over with the command.
    QString cmdLine;
    // A claim the caller took for the window; the window releases it when
    // it closes, or the registry does when no window opens.
    QString claim;
};

// Creates the window, sets its members and shows it through ShowModal or
// ShowModeless. Returns the modal result, or 1 when a modeless window was
// shown and 0 when none was.
using WindowOpener = std::function<int(const WindowRequest&)>;

inline constexpr int kWindowNotProvided = -1;

class WindowRegistry {
public:
    void add(const QString& name, WindowOpener opener);
    bool has(const QString& name) const;
    QStringList names() const;
    // Runs the window's opener. Without one: the plain box "此功能暂未提供。",
    // the request's claim released, and kWindowNotProvided.
    int open(const WindowRequest& request) const;

private:
    QMap<QString, WindowOpener> m_openers;  // by lower-case name
};

// Gives back a claim a request handed over to a window that did not open.
void ReleaseWindowClaim(const QString& claim);

// Opens through the session's registry (globals().gWindows).
int OpenWindow(const WindowRequest& request);

}  // namespace arap
