#pragma once
// "单据处理": the side's other documents and invoices of the document
// filter's condition in the list control. From here a document opens in
// its card, a new one is added, an unaudited one deleted, and the ticked
// rows are audited or their audit cancelled one by one, the failures
// listed. The filter's "确认" sets XmlCondition and calls LoadVDate.
#include "platform/suite/ColSet.h"
#include "shell/clsTask.h"

#include <QHash>
#include <QWidget>
#include <memory>

class QAction;
class QToolBar;

namespace arap {

class VouchList;
class frmNoImport;

class frmVouch : public QWidget {
    Q_OBJECT
public:
    explicit frmVouch(QWidget* parent = nullptr);
    ~frmVouch() override;

    QString XmlCondition;
    // The claim "21102" the filter's "确认" holds for the list; released
    // at unload.
    QString windowClaim;

    // Tool bar, rights, layout; no query yet.
    void Start();
    // Queries the rows of XmlCondition and shows the window; false when
    // the query failed (the list then stays as it was).
    bool LoadVDate();
    void OpenVouchCard();
    void Delete();
    void BatchSign(bool cancel);
    bool SignOneVouch(const QString& type, const QString& key, bool isInvoice, QString& message, bool cancel);
    // The tool bar's button of the key, as clicked (rights applied first).
    void ButtonClick(const QString& key);
    // The grid position of a field, with the list's fallbacks; −1 none.
    int ColumnOf(const QString& field) const;
    // Unload: refused while a batch runs.
    bool unload();

    VouchList& Grid() const { return *m_grid; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    bool busy() const { return m_busy; }
    QString printModuleId() const;
    // The failure list of the last batch (tests read it).
    frmNoImport* failureList() const { return m_failures.get(); }
    // Called while each row of a batch runs (tests close the window here).
    std::function<void(int row)> onBatchRow;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString sysId() const { return m_sysId; }
    bool ap() const { return m_sysId == QStringLiteral("AP"); }
    void buildToolbar();
    void applyRights();
    void fillItemNames();
    void setFormats();
    bool deleteInvoice(const QString& type, const QString& linkId);
    void showFilter();
    void columnSettings();

    QString m_sysId;
    VouchList* m_grid = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QHash<QString, QAction*> m_buttons;  // by lower-case key
    ColSet m_colSet;
    std::unique_ptr<frmNoImport> m_failures;
    TaskClaim m_windowClaim;
    bool m_busy = false;
    bool m_unloaded = false;
};

class WindowRegistry;
// The window "frmVouch" of the registry (the filter's "确认" opens it).
void RegisterDocumentListWindow(WindowRegistry& registry);

}  // namespace arap
