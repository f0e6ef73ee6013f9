#pragma once
// "初始设置": the settings window. A tree of pages on the left, the selected
// page on the right under its title. Every page works under a function
// claim of its own, which the page switch takes after giving up the
// window's previous one; each change on a page is written at once, so the
// window has no save command. The tool bar adds and deletes rows on the
// pages that allow it, prints the page's grid, opens help and closes.
//
// The pages are objects the window holds (key, caption, claim, help, page
// control, load, the check before it is left, add, delete); a page whose
// content is not built yet claims its function and says it is not
// provided instead of loading.
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace arap {

class BasicAccountsPage;
class BigButtonBar;
class SuperGrid;
class SuperGridView;
class WindowRegistry;

namespace print {
class ReportPrinter;
}

class frmKmset : public QWidget {
    Q_OBJECT
public:
    // One page of the tree.
    struct Page {
        QString key;
        QString caption;
        // The claim: system id + code, or the whole text when fixed.
        QString claimCode;
        bool fixedClaim = false;
        qint64 helpAr = 0;
        qint64 helpAp = 0;
        QWidget* control = nullptr;
        SuperGridView* grid = nullptr;
        int printFormat = 0;  // 0: the page does not print
        // Reads the page; false when it refused (it has said why).
        std::function<bool()> load;
        // Reads on every switch, not once until a mark is cleared.
        bool loadsEveryTime = false;
        // Add and delete are enabled once the page has loaded.
        bool addDelete = false;
        // The loaded marks a switch to the page clears; clearOnLoadOnly:
        // only when it actually loads.
        QStringList clears;
        bool clearOnLoadOnly = false;
        std::function<void()> add;
        std::function<void()> del;
        bool loaded = false;
    };

    static constexpr qint64 kHelpAr = 34001002;
    static constexpr qint64 kHelpAp = 35001002;

    explicit frmKmset(QWidget* parent = nullptr);
    ~frmKmset() override;

    // The claim the opening command took; the first page switch gives it up.
    void adoptClaim(const QString& claim);
    // Window load: tool bar, tree, the basic-accounts frame prepared (not
    // loaded, and disabled until a page is selected), and the aging page
    // when ZLFX is set.
    void Start();

    Q_INVOKABLE void NodeClick(const QString& key);
    void PrnSet(int iPrnType);
    void TBReDraw();
    Q_INVOKABLE void Form_Resize();
    Q_INVOKABLE void Toolbar1_ButtonClick(const QString& key);

    // Opened by the receipts-aging analysis: start on the aging page.
    bool ZLFX = false;
    // The last cell check of a grid page let its cell go.
    bool pendingEditValid = true;

    // Replaces the content of a page (the pages built after the window).
    Page* page(const QString& key);
    QString activePage() const { return m_active; }
    QString title() const;
    QStringList nodeKeys() const;
    QString selectedNode() const;

    // The tree click as the mouse makes it: the active grid page is left
    // only when its edit in progress is taken and its last row is whole.
    bool ClickNode(const QString& key);

    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QLabel* Label1 = nullptr;
    QStackedWidget* Pages = nullptr;
    BasicAccountsPage* Frame1 = nullptr;
    QWidget* Frame2 = nullptr;
    QList<SuperGridView*> SuperGrids;  // SuperGrid1 .. SuperGrid7
    print::ReportPrinter* RTPrn1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void buildPages();
    void buildTree();
    bool switchPage(const QString& key);
    void releaseClaims();
    QString claimOf(const Page& p) const;
    void setAddDelete(bool on);
    void selectNode(const QString& key);
    // The checks of leaving the active grid page; closing words the
    // bad-debt rate's lower bound as "大于等于0".
    bool mayLeaveActive(bool closing);
    bool lastRowRefused(SuperGrid& grid, const QString& message);
    void help();

    QString m_sysId;
    QString m_active;
    QList<Page> m_pages;
    bool m_ar = true;
};

// The window "frmKmset" of the registry: shown modeless with the claim the
// command took, then NodeClick with the page it chose (member
// "NodeClick"); member "ZLFX" opens it on the aging page.
void RegisterSettingsWindow(WindowRegistry& registry);

}  // namespace arap
