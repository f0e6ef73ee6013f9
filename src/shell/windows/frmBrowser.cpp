/*
 * Checks a web address and hands it to the system's browser, while the window itself keeps only
 * the trail of addresses. A typed, start or search address goes through Navigate(), which accepts
 * or refuses it, then through open(), which launches it and records it, and on to
 * navigationComplete(), which updates the title, the address box and the note shown in the pane.
 * Back, forward and refresh reopen an entry of m_history, where m_historyPos marks the current one
 * and -1 means none yet. m_updating keeps changes made by code to the address box from being taken
 * as the user's choice.
 */
#include "shell/windows/frmBrowser.h"

#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/UserSettings.h"
#include "shell/windows/ShellWindows.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace arap {

namespace {

// Trims the value, so a setting of blanks only counts as unset for the callers that test for
// empty.
QString setting(const char* key)
{
    const auto s = OpenUserSettings();
    return s->value(QStringLiteral("Browser/") + QLatin1String(key)).toString().trimmed();
}

}  // namespace

QString BrowserStartAddress() { return setting("StartAddress"); }

QString BrowserSearchAddress() { return setting("SearchAddress"); }

frmBrowser::frmBrowser(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmBrowser"));
    setWindowTitle(QStringLiteral("网上Orvelle"));
    // The window can also be built before the globals exist; it then has no module icon.
    if (hasGlobals()) setWindowIcon(ModuleIcon(globals().sysId));

    tbToolBar = new QToolBar(this);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto button = [this](const char* key, const char* text, void (frmBrowser::*slot)()) {
        QAction* a = tbToolBar->addAction(QString::fromUtf8(text));
        a->setObjectName(QLatin1String(key));
        connect(a, &QAction::triggered, this, slot);
    };
    button("Back", "后退", &frmBrowser::GoBack);
    button("Forward", "前进", &frmBrowser::GoForward);
    button("Stop", "停止", &frmBrowser::Stop);
    button("Refresh", "刷新", &frmBrowser::Refresh);
    button("Home", "主页", &frmBrowser::GoHome);
    button("Search", "搜索", &frmBrowser::GoSearch);

    picAddress = new QWidget(this);
    picAddress->setObjectName(QStringLiteral("picAddress"));
    auto* addr = new QHBoxLayout(picAddress);
    addr->setContentsMargins(3, 0, 3, 0);
    lblAddress = new QLabel(QStringLiteral("地址(&A):"), picAddress);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    cboAddress = new QComboBox(picAddress);
    cboAddress->setObjectName(QStringLiteral("cboAddress"));
    cboAddress->setEditable(true);
    // Enter must not add the raw text to the list: navigationComplete() alone adds visited
    // addresses, in their final form and without repeats.
    cboAddress->setInsertPolicy(QComboBox::NoInsert);
    lblAddress->setBuddy(cboAddress);
    addr->addWidget(lblAddress);
    addr->addWidget(cboAddress, 1);
    // A chosen entry, or Enter in the box, opens the address.
    connect(cboAddress, &QComboBox::activated, this, [this] {
        if (!m_updating) Navigate(cboAddress->currentText());
    });
    connect(cboAddress->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (!m_updating) Navigate(cboAddress->currentText());
    });

    brwWebBrowser = new QTextBrowser(this);
    brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    // The pane must not try to load a link itself; the click still arrives as anchorClicked and is
    // sent to the system's browser.
    brwWebBrowser->setOpenLinks(false);
    connect(brwWebBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { open(url, true); });

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(tbToolBar);
    lay->addWidget(picAddress);
    lay->addWidget(brwWebBrowser, 1);
    resize(640, 420);

    const QString start = BrowserStartAddress();
    if (start.isEmpty()) {
        brwWebBrowser->setHtml(QStringLiteral("<p>在地址栏输入网址后按回车，网页将在浏览器中打开。</p>"));
    } else {
        m_updating = true;
        cboAddress->addItem(start);
        cboAddress->setEditText(start);
        m_updating = false;
        // With a start address set, building the window already opens that page in the browser.
        Navigate(start);
    }
}

bool frmBrowser::Navigate(const QString& address)
{
    const QString text = address.trimmed();
    if (text.isEmpty()) return false;
    // Fills in what the user left out: "localhost" becomes an http address. An absolute file path
    // becomes a file address, which the scheme test below refuses.
    QUrl url = QUrl::fromUserInput(text);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        SysMsgBox(QStringLiteral("[%1]不是网页地址，只能打开以 http:// 或 https:// 开头的地址。").arg(text),
                  mb::Exclamation);
        return false;
    }
    return open(url, true);
}

// Launches the address and returns false, with history and address box untouched, when the system
// does not take it. Callers pass record as false when they revisit an entry of the history, so the
// pages ahead of it are kept.
bool frmBrowser::open(const QUrl& url, bool record)
{
    if (!QDesktopServices::openUrl(url)) {
        SysMsgBox(QStringLiteral("无法启动浏览器打开[%1]。").arg(url.toDisplayString()), mb::Exclamation);
        return false;
    }
    if (record) {
        // A new address drops the pages ahead of the current one.
        while (m_history.size() > m_historyPos + 1) m_history.removeLast();
        // With three addresses and position 0, the loop leaves one, the new address becomes the
        // second and the position moves to 1.
        m_history << url.toString();
        m_historyPos = int(m_history.size()) - 1;
    }
    navigationComplete(url);
    return true;
}

void frmBrowser::navigationComplete(const QUrl& url)
{
    const QString shown = url.toString();
    // The display form leaves out a password in the address, so the title and the visible link
    // text do not show it.
    m_location = url.toDisplayString();
    setWindowTitle(m_location);
    // The address moves to the top of the list, once.
    m_updating = true;
    // Runs from the end so that removing an entry does not shift those still to be checked.
    for (int i = cboAddress->count() - 1; i >= 0; --i)
        if (cboAddress->itemText(i) == shown) cboAddress->removeItem(i);
    cboAddress->insertItem(0, shown);
    cboAddress->setCurrentIndex(0);
    m_updating = false;
    // Both values go into one arg() call because the encoded address can hold sequences such as
    // "%2F", which a second arg() would take for the marker %2. Both are escaped since they become
    // part of the HTML.
    brwWebBrowser->setHtml(QStringLiteral("<p>已在浏览器中打开：</p><p><a href=\"%1\">%2</a></p>")
                               .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), m_location.toHtmlEscaped()));
}

void frmBrowser::GoBack()
{
    if (m_historyPos <= 0) return;
    --m_historyPos;
    open(QUrl(m_history.at(m_historyPos)), false);
}

void frmBrowser::GoForward()
{
    // Before the first page the position is -1 and the history is empty, so 0 >= 0 ends the call
    // here.
    if (m_historyPos + 1 >= m_history.size()) return;
    ++m_historyPos;
    open(QUrl(m_history.at(m_historyPos)), false);
}

void frmBrowser::GoHome()
{
    // The setting is read on each click, so a new start address takes effect while the window is
    // open.
    const QString home = BrowserStartAddress();
    if (!home.isEmpty()) Navigate(home);
}

void frmBrowser::GoSearch()
{
    const QString search = BrowserSearchAddress();
    if (!search.isEmpty()) Navigate(search);
}

void frmBrowser::Refresh()
{
    // Opens the current address once more without adding it to the history.
    if (m_historyPos >= 0) open(QUrl(m_history.at(m_historyPos)), false);
}

void frmBrowser::Stop()
{
    // Pages load in the browser: there is nothing to stop here.
    if (!m_location.isEmpty()) setWindowTitle(m_location);
}

QStringList frmBrowser::addresses() const
{
    QStringList out;
    for (int i = 0; i < cboAddress->count(); ++i) out << cboAddress->itemText(i);
    return out;
}

}  // namespace arap
