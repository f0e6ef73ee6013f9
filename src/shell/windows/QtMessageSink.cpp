/*
 * Turns a message request into a modal QMessageBox and blocks until it is answered. The flags
 * select the icon, the buttons and the default button; a small table pairs each Qt button with its
 * mb answer code and serves both to build the box and to translate the result.
 */
#include "shell/windows/QtMessageSink.h"

#include "shell/Globals.h"
#include "shell/windows/Forms.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace arap {

int QtMessageSink::show(const QString& prompt, int flags, const QString& caption, bool plain)
{
    // Over the window the user works in: a modal one, the active one, or
    // the host's frame.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) parent = QApplication::activeWindow();
    // globals() is read only after hasGlobals(), so a message can also appear while no session is
    // installed.
    if (!parent && hasGlobals() && globals().gFrmProxy) parent = globals().gFrmProxy->frameWindow();
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(prompt);
    if (!plain) {
        // The masked bits are compared as one value, not tested flag by flag; an unlisted value
        // leaves the box without an icon.
        switch (flags & 0x70) {
        case mb::Critical: box.setIcon(QMessageBox::Critical); break;
        case mb::Question: box.setIcon(QMessageBox::Question); break;
        case mb::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case mb::Information: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
    }
    struct B { QMessageBox::StandardButton button; int answer; };
    // Order matters here: the default button is picked by position in this list, while Qt arranges
    // the buttons on screen by platform convention.
    QList<B> buttons;
    switch (mb::buttons(flags)) {
    case mb::OkCancel: buttons = {{QMessageBox::Ok, mb::IdOk}, {QMessageBox::Cancel, mb::IdCancel}}; break;
    case mb::AbortRetryIgnore:
        buttons = {{QMessageBox::Abort, mb::IdAbort}, {QMessageBox::Retry, mb::IdRetry}, {QMessageBox::Ignore, mb::IdIgnore}};
        break;
    case mb::YesNoCancel:
        buttons = {{QMessageBox::Yes, mb::IdYes}, {QMessageBox::No, mb::IdNo}, {QMessageBox::Cancel, mb::IdCancel}};
        break;
    case mb::YesNo: buttons = {{QMessageBox::Yes, mb::IdYes}, {QMessageBox::No, mb::IdNo}}; break;
    case mb::RetryCancel: buttons = {{QMessageBox::Retry, mb::IdRetry}, {QMessageBox::Cancel, mb::IdCancel}}; break;
    default: buttons = {{QMessageBox::Ok, mb::IdOk}}; break;
    }
    QMessageBox::StandardButtons all;
    for (const B& b : buttons) all |= b.button;
    box.setStandardButtons(all);
    // With YesNo and DefaultButton2 the index is 1, so No is the default; a lone OK button keeps
    // index 0.
    const int defaultIndex = (flags & mb::DefaultButton2) && buttons.size() > 1 ? 1 : 0;
    box.setDefaultButton(buttons.at(defaultIndex).button);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const B& b : buttons)
        if (b.button == pressed) return b.answer;
    // Reached when the result matches none of the offered buttons; the answer is then derived from
    // the flags.
    return mb::safeAnswer(flags);
}

}  // namespace arap
