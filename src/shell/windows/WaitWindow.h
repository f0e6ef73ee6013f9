#pragma once
// The shared wait window with its progress bar. Only one is open at a time:
// it lives in globals().gWait, and SysMsgBox closes it before any message.
#include "platform/session/Progress.h"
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

// A progress callback for an engine's long run: it opens gWait when none
// is open, shows the unit's text with its count and moves the bar.
Progress WaitProgress(QWidget* owner = nullptr);

// The wait window over one long run: shown with the text and a bar while
// it lives, closed after (also when the run throws).
class WaitRun {
public:
    explicit WaitRun(const QString& text, QWidget* owner = nullptr);
    ~WaitRun();
    WaitRun(const WaitRun&) = delete;
    WaitRun& operator=(const WaitRun&) = delete;

    const Progress& progress() const { return m_progress; }

private:
    Progress m_progress;
};

}  // namespace arap
