#pragma once
// The shared wait window with its progress bar. Only one is open at a time:
// it lives in globals().gWait, and SysMsgBox closes it before any message.
#include "shell/Globals.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariant>

class QLabel;
class QProgressBar;
class QWidget;

namespace arap {

class WaitWindow : public IWaitWindow {
public:
    // showProgress: a progress bar under the text; centred: over the owner
    // rather than the screen; onTop: kept above the owner.
    WaitWindow(QWidget* owner, bool showProgress, bool centred, bool onTop, const QString& caption);
    ~WaitWindow() override;

    void ShowWait(const QString& text) override;
    void CloseWait() override;
    bool isOpen() const override;
    void setMax(int max) override;
    int position() const override;
    void setPosition(int position) override;

    QDialog* window() const { return m_dlg; }
    QString text() const;

private:
    void paintNow();

    QPointer<QDialog> m_dlg;
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    bool m_centred = true;
};

// Opens a new wait window in gWait (an earlier one is closed and released),
// owned by the given window or else the main window, and shows the text.
void ShowWait(const QString& text, bool showProgress = false, bool centred = true, bool onTop = true,
              const QVariant& caption = QVariant(), QWidget* owner = nullptr);
// Closes and releases gWait.
void CloseWait();

}  // namespace arap
