#pragma once
// The command tree of the main window.
#include <QDomDocument>

class QWidget;

namespace arap {

class CommandTree;
class Login;

// Builds the menu document of the login's side and user and shows it in
// the tree control (status 1, subsystem = the side). Returns the document.
QDomDocument InitMenu(Login& login, CommandTree* tree, QWidget* panel);

}  // namespace arap
