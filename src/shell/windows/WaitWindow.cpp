/*
 * Builds and drives a small modeless dialog with a text and a progress bar for work that holds the
 * user-interface thread. The free ShowWait puts a fresh window into globals().gWait, the callback
 * from WaitProgress updates that window or reopens it, and WaitRun ties it to a scope. Changes of
 * text or bar end in paintNow, which processes pending events briefly, since a busy loop would
 * otherwise leave the dialog unpainted.
 */
#include "shell/windows/WaitWindow.h"

#include "shell/windows/Forms.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace arap {

WaitWindow::WaitWindow(QWidget* owner, bool showProgress, bool centred, bool onTop, const QString& caption)
    : m_centred(centred)
{
    // CustomizeWindowHint with only the title hint leaves the title bar without a close button.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (onTop) flags |= Qt::WindowStaysOnTopHint;
    m_dlg = new QDialog(owner, flags);
    m_dlg->setObjectName(QStringLiteral("frmWait"));
    m_dlg->setWindowTitle(caption.isEmpty() ? (hasGlobals() ? globals().appTitle : QString()) : caption);
    m_dlg->setModal(false);
    auto* lay = new QVBoxLayout(m_dlg);
    lay->setContentsMargins(24, 18, 24, 18);
    m_label = new QLabel(m_dlg);
    m_label->setObjectName(QStringLiteral("lblInfo"));
    m_label->setMinimumWidth(280);
    m_label->setWordWrap(true);
    lay->addWidget(m_label);
    m_bar = new QProgressBar(m_dlg);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0 to 0 shows a moving busy bar until setMax brings a total.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    m_bar->setVisible(showProgress);
    lay->addWidget(m_bar);
}

WaitWindow::~WaitWindow() { CloseWait(); }

void WaitWindow::ShowWait(const QString& text)
{
    if (!m_dlg) return;
    m_label->setText(text);
    m_dlg->adjustSize();
    // The dialog is placed only when it appears, so later texts do not move it.
    if (!m_dlg->isVisible()) {
        const QWidget* owner = m_dlg->parentWidget();
        QRect area;
        if (m_centred && owner && owner->isVisible()) area = owner->frameGeometry();
        else if (const QScreen* s = QApplication::primaryScreen()) area = s->availableGeometry();
        // A dialog of 300 x 100 has its centre at (149, 49), so an area centred on (500, 400) puts
        // its corner at (351, 351).
        if (area.isValid()) m_dlg->move(area.center() - m_dlg->rect().center());
        m_dlg->show();
    }
    paintNow();
}

void WaitWindow::CloseWait()
{
    // The pointer is null once the owner has deleted the dialog or after an earlier close, so
    // closing twice is harmless and the destructor can always call this.
    if (m_dlg) {
        m_dlg->hide();
        m_dlg->deleteLater();
        m_dlg.clear();
    }
}

bool WaitWindow::isOpen() const { return m_dlg && m_dlg->isVisible(); }

void WaitWindow::setMax(int max)
{
    if (!m_bar) return;
    // A total of 0 or less brings back the busy bar.
    m_bar->setRange(0, qMax(0, max));
    // A counted bar says how far it is: "done/total".
    m_bar->setFormat(QStringLiteral("%v/%m"));
    m_bar->setTextVisible(max > 0);
    paintNow();
}

// A bar that has no value yet reports -1, which counts as 0 here.
int WaitWindow::position() const { return m_bar ? qMax(0, m_bar->value()) : 0; }

void WaitWindow::setPosition(int position)
{
    if (!m_bar) return;
    // QProgressBar ignores a value outside its range, so 12 of 10 is set as 10 instead of being
    // lost.
    m_bar->setValue(qBound(m_bar->minimum(), position, qMax(m_bar->minimum(), m_bar->maximum())));
    paintNow();
}

QString WaitWindow::text() const { return m_label ? m_label->text() : QString(); }

void WaitWindow::paintNow()
{
    // Long loops run on the user-interface thread: let the window paint.
    if (m_dlg && m_dlg->isVisible()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ShowWait(const QString& text, bool showProgress, bool centred, bool onTop, const QVariant& caption, QWidget* owner)
{
    Globals& g = globals();
    if (!owner) {
        owner = qobject_cast<QWidget*>(g.gMainForm.data());
        // The main window stays hidden; the host's frame stands in for it.
        if ((!owner || !owner->isVisible()) && g.gFrmProxy && g.gFrmProxy->frameWindow()) owner = g.gFrmProxy->frameWindow();
    }
    g.gWait.reset();
    // The local pointer keeps the window alive through ShowWait, whose event processing may run
    // code that releases gWait.
    auto w = std::make_shared<WaitWindow>(owner, showProgress, centred, onTop,
                                          caption.isValid() ? caption.toString() : QString());
    g.gWait = w;
    w->ShowWait(text);
}

Progress WaitProgress(QWidget* owner)
{
    return [owner](int done, int total, const QString& text) {
        if (!hasGlobals()) return;
        Globals& g = globals();
        if (!g.gWait || !g.gWait->isOpen()) ShowWait(text, true, true, true, QVariant(), owner);
        // Opening the window processes events, so gWait may be empty again by now.
        if (!g.gWait) return;
        // The total goes first because setPosition clamps to it: 5 of 20 against an old total of 3
        // would stop at 3.
        g.gWait->setMax(total);
        g.gWait->setPosition(done);
        if (!text.isEmpty()) g.gWait->ShowWait(text);
    };
}

WaitRun::WaitRun(const QString& text, QWidget* owner) : m_progress(WaitProgress(owner))
{
    if (hasGlobals()) ShowWait(text, true, true, true, QVariant(), owner);
}

// Closes whatever gWait holds by then, including a window the callback has reopened.
WaitRun::~WaitRun() { CloseWait(); }

void CloseWait()
{
    if (!hasGlobals()) return;
    Globals& g = globals();
    if (g.gWait) g.gWait->CloseWait();
    g.gWait.reset();
}

}  // namespace arap
