#pragma once
// What the document card windows share: the tool bar built from a table of
// buttons, the title strip with the template lists, and the keys that
// stand for tool-bar buttons.
#include <QHash>
#include <QString>
#include <functional>
#include <span>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QToolBar;
class QWidget;

namespace arap {
class ctlVoucher;
}

namespace arap::vouchcard {

// A tool-bar button; an empty key is a separator, "S1" a separator kept
// under its key (it hides with the entry buttons).
struct ButtonDef {
    const char* key;
    const char* caption;
};

// The tool bar "Toolbar1" of the buttons in their order, each with its
// caption as tool tip, entered under its lower-case key; a click runs
// click(key).
QToolBar* buildToolbar(QWidget* owner, std::span<const ButtonDef> buttons, QHash<QString, QAction*>& byKey,
                       const std::function<void(const QString&)>& click);

// The title strip "Picture1" (colour 15066597, 44 pixels high) with the
// title "lblTitle" centred and the display and print template lists with
// their labels at the right.
struct TitleStrip {
    QWidget* strip = nullptr;
    QLabel* title = nullptr;
    QLabel* showLabel = nullptr;
    QComboBox* showList = nullptr;
    QLabel* printLabel = nullptr;
    QComboBox* printList = nullptr;
};
TitleStrip buildTitleStrip(QWidget* owner);

// Lays a card window out from top to bottom: the tool bar, the title
// strip, and a new card control in a scroll area, which it answers.
ctlVoucher* layOutCard(QWidget* owner, QToolBar* bar, QWidget* strip, const QString& cardName);

// The installed login's side ("AR" without a login) and whether a
// currency is its local one (a blank name is).
QString cardSysId();
bool isLoginCurrency(const QString& currency);

// The button a key press stands for on a card: F5 Add, F8 Modify, F6 Save,
// Page Up/Down Previous/Next (with Alt First/Last), Ctrl+I AddLine, Ctrl+D
// DelLine, Ctrl+P Print, Ctrl+F3 Locate; "" for any other key.
QString buttonOfKey(const QKeyEvent* event);

}  // namespace arap::vouchcard
