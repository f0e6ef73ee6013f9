#pragma once
// The desktop that hosts the module: the command tree in a dock beside the
// work area where the module's windows open, the module's menus and status
// texts, and the host's report manager. It is the module's form proxy.
#include "platform/host/FormProxy.h"
#include "platform/host/HostReports.h"

#include <QDomDocument>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QDockWidget;
class QLabel;
class QMdiArea;
class QSettings;

namespace arap {

class CommandTree;

class Desktop : public QMainWindow, public FormProxy {
    Q_OBJECT
public:
    explicit Desktop(QWidget* parent = nullptr);
    ~Desktop() override;

    // FormProxy
    QWidget* GetActiveForm() override;
    void ShowForm(QWidget* form) override;
    void BringToFront(QWidget* form) override;
    bool HasForms() override;
    void ArrangeForms(FormArrangement how) override;
    QWidget* frameWindow() override { return this; }
    QDomDocument ReloadMenu(const QString& sysId, const QDomDocument& menu) override;

    CommandTree* commandTree() const { return m_tree; }
    QMdiArea* workArea() const { return m_area; }
    QDockWidget* commandDock() const { return m_dock; }

    // The text the empty work area shows: the module's title and a line
    // about the company and login.
    void setBanner(const QString& title, const QString& subtitle);

    // Shows the commands of the menu document in the dock.
    void setMenu(const QDomDocument& menu);
    // Takes the module's menus into the menu bar.
    void adoptMenus(const QList<QMenu*>& menus);
    // The three status texts (account set, operator, business date) and
    // the database in use.
    void setStatusTexts(const QStringList& texts, const QStringList& toolTips = {});
    void setDatabaseText(const QString& text);
    QString statusText(int panel) const;

    // Asked before the window closes: false keeps it open (a refused
    // log-off).
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }

    // Moves and sizes the window from the position the settings remember
    // ("Settings", "MainLeft"... in twips); false when none is remembered.
    bool restoreGeometryFrom(QSettings& settings);

signals:
    // The user chose a command of the tree.
    void commandChosen(const QString& cMenuId, const QString& cMenuName, const QString& cAuthId,
                       const QString& cCmdLine);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CommandTree* m_tree = nullptr;
    QDockWidget* m_dock = nullptr;
    QMdiArea* m_area = nullptr;
    QLabel* m_panels[3] = {nullptr, nullptr, nullptr};
    QLabel* m_dbLabel = nullptr;
    std::function<bool()> m_closeGuard;
};

// A picture of the desktop with every other visible window of the program
// (modal ones on top) drawn where it stands, each with a title bar.
QImage RenderDesktop(QWidget* desktop);

// Twips per pixel at the usual 96 dots per inch.
inline constexpr int kTwipsPerPixel = 15;

}  // namespace arap
