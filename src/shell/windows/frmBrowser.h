#pragma once
// The web window: an address box with the addresses visited, most recent
// first, and the tool bar of a browser. Pages open in the user's own web
// browser; the start address is the per-user setting "Browser/StartAddress"
// (none by default), the search page "Browser/SearchAddress".
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QTextBrowser;
class QToolBar;
class QUrl;

namespace arap {

class frmBrowser : public QWidget {
    Q_OBJECT
public:
    explicit frmBrowser(QWidget* parent = nullptr);

    // Opens the address: web addresses only (http, https; a bare host is
    // taken as http). False, with a message, when it cannot be opened.
    bool Navigate(const QString& address);
    void GoBack();
    void GoForward();
    void GoHome();
    void GoSearch();
    void Refresh();
    void Stop();

    // The addresses of the address box, most recent first.
    QStringList addresses() const;
    QString locationName() const { return m_location; }

    QToolBar* tbToolBar = nullptr;
    QWidget* picAddress = nullptr;
    QLabel* lblAddress = nullptr;
    QComboBox* cboAddress = nullptr;
    QTextBrowser* brwWebBrowser = nullptr;

private:
    bool open(const QUrl& url, bool record);
    void navigationComplete(const QUrl& url);

    QString m_location;
    QStringList m_history;
    int m_historyPos = -1;
    bool m_updating = false;
};

// The start and search addresses of the per-user settings (empty when unset).
QString BrowserStartAddress();
QString BrowserSearchAddress();

}  // namespace arap
