#pragma once
// The frame of a list window of the filters' conditions (the document
// processing list, the receipt and payment list): the tool bar with its
// pictures, large-button bar and button rights, the list control with the
// column layout of its key, the query with the layout's sort orders, print
// format and footer, the keys, the row-by-row batch with its busy flag,
// wait window and result windows, and the unload's width question. A
// family gives its query, its cards, its delete and its batch.
#include "platform/db/RowFeed.h"
#include "platform/suite/ColSet.h"
#include "platform/ui/BigButtonBar.h"
#include "shell/clsTask.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>
#include <span>

class QAction;
class QToolBar;

namespace arap {

class VouchList;
class frmNoImport;
struct WindowRequest;

class ListWindow : public QWidget {
    Q_OBJECT
public:
    ~ListWindow() override;

    QString XmlCondition;
    // The list claim the filter's "确认" holds for the window; released at
    // unload.
    QString windowClaim;

    // Tool bar, rights, layout; no query yet.
    void Start();
    // Queries the rows of XmlCondition (with the layout's sort orders) and
    // shows the window; false when the query failed (the list then stays
    // as it was).
    bool LoadVDate();
    // The tool bar's button of the key, as clicked (rights applied first).
    void ButtonClick(const QString& key);
    // Unload: refused while a batch runs.
    bool unload();

    virtual void OpenVouchCard() = 0;
    // A list without "删除" keeps the default, which does nothing.
    virtual void Delete() {}
    virtual void BatchSign(bool cancel) = 0;

    VouchList& Grid() const { return *m_grid; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    QToolBar* toolBar() const { return Toolbar1; }
    QToolBar* bigButtonBar() const { return CTBCtrl1; }
    // Lays the list out after the main window's big-button switch: the
    // tool bar shows while the large-button bar is hidden.
    Q_INVOKABLE void Form_Resize();
    bool busy() const { return m_busy; }
    QString printModuleId() const;
    // The failure list of the last batch (tests read it).
    frmNoImport* failureList() const { return m_failures.get(); }
    // Called while each row of a batch runs (tests close the window here).
    std::function<void(int row)> onBatchRow;

    // A tool bar button: key "" is a separator.
    struct Button {
        const char* key;
        const char* caption;
    };
    // The keys of a family: the layout (ColSet) and print format key, the
    // button-rights key (none: every button stays as built), the help id,
    // the name its messages go under and its tool bar (none: the standard
    // one with "增加" and "删除").
    struct Keys {
        QString layout;
        QString rights;
        qint64 help = 0;
        QString action;
        std::span<const Button> buttons = {};
    };

protected:
    ListWindow(const QString& name, const QString& caption, const Keys& keys, QWidget* parent);

    QString sysId() const { return m_sysId; }
    bool ap() const { return m_sysId == QStringLiteral("AP"); }
    // The family's rows of a condition, read on demand.
    virtual RowFeed feed(const QString& conditionXml) = 0;
    // After list rows first … last were read (names looked up, cells
    // mended); the rows come a window at a time.
    virtual void afterRows(int first, int last)
    {
        Q_UNUSED(first);
        Q_UNUSED(last);
    }
    virtual void addBill() {}
    virtual void showFilter() = 0;
    // A button of the family's own tool bar the frame does not know.
    virtual void otherButton(const QString& key) { Q_UNUSED(key); }
    // Window load of the family, before the layout and rights.
    virtual void prepare() {}
    // Unload of the family, after the widths and the list claim.
    virtual void unloaded() {}
    // The button rights of the family's key (none without a key), then
    // the large-button bar redrawn over what is left shown.
    void applyRights();

    // The batch frame: the wait window with the side's text, the busy flag
    // and a new failure list; each data row is handed to the row's work,
    // which answers false to stop after it.
    void runBatch(bool cancel, const std::function<bool(int row)>& work);
    // Whether rows a batch audited (or cancelled) leave a list whose
    // condition asks for the other audit state only.
    bool rowsLeaveByAuditState = true;
    // One failure of the batch: type name, number and reason.
    void addFailure(bool cancel, int row, const QString& reason);
    // The type name and number a failure of the row is listed under
    // (TAB-separated).
    virtual QString failureHead(int row) const;
    // Audits (or cancels) each ticked row through sign under the side's
    // batch claim (a refusal runs nothing): a done row gets the operator
    // as checker (none on a cancel), a failed one is listed, every row run
    // is unticked, and the result shown.
    void signTicked(bool cancel, const std::function<bool(int row, QString& message)>& sign);
    // The count window of a batch that counted rows, else "请选择单据。".
    void showBatchResult(bool cancel, int selected);

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Ctrl+A on the rows ticks them all rather than selecting cells.
    bool eventFilter(QObject* watched, QEvent* event) override;

    VouchList* m_grid = nullptr;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    ColSet m_colSet;

private:
    void buildToolbar();
    void setFormats();
    void columnSettings();
    // A header click: the list read again in that column's order, the
    // other way round on a second click.
    void sortBy(const QString& field);

    QString m_sysId;
    Keys m_keys;
    QHash<QString, QAction*> m_buttons;  // by lower-case key
    std::unique_ptr<frmNoImport> m_failures;
    TaskClaim m_windowClaim;
    bool m_busy = false;
    bool m_unloaded = false;
    QString m_sortField;
    bool m_sortDescending = false;
};

// Opens the list window the registry's request names: made over the
// request's owner, with its condition and the list claim handed over,
// queried and shown; 0 when the query failed.
int OpenListWindow(const WindowRequest& request, const std::function<std::unique_ptr<ListWindow>(QWidget* owner)>& make);

}  // namespace arap
