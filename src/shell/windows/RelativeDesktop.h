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

// Shows or hides the command tree: records the state (gTreeShown) and docks
// the tree again, which sets the main window's tree menu item and tells the
// host to show or hide its tree.
void ShowCommandTree(bool shown);
bool IsTreeShown();
// The tree stays pinned to the desktop (no floating or flow-chart window
// here): the menu item stays enabled with its check mark following the
// state, and the tree control fills its panel.
void DockCommandTree(int top, bool intoFlow);

}  // namespace arap
