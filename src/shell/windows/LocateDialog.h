#pragma once
// The frame of the cards' location dialogs: OK checks the entries (a
// refusal keeps the dialog open), finds the key of the first matching
// document and closes; Cancel, Escape and the window box cancel and leave
// no key, also when the dialog was never shown on screen.
#include <QDialog>
#include <QString>
#include <functional>

namespace arap {

class LocateDialog : public QDialog {
    Q_OBJECT
public:
    // Answers: cancelled, and the key found (empty when none matched).
    bool bCancel = false;
    QString LinkID;

    void reject() override;

protected:
    explicit LocateDialog(QWidget* parent);
    // OK: `check` refuses with its own message; `find` answers the key,
    // an error it throws is shown under `action` and keeps the dialog.
    void locate(const QString& action, const std::function<bool()>& check, const std::function<QString()>& find);
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace arap
