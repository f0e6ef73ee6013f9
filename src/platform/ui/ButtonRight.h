#pragma once
// The button rights of a tool bar: the buttons the operator's function
// rights remove (HiddenButtons) are hidden. Buttons are the tool bar's
// actions (or tool buttons), named by their key.
#include <QString>

class QWidget;

namespace arap {

class Login;

class ButtonRight {
public:
    // Hides the buttons of the key the login may not use; returns how many
    // were hidden. Errors leave the tool bar as it is.
    static int apply(const QString& key, Login& login, QWidget* toolBar);
};

}  // namespace arap
