#pragma once
// "合同结算单列表": the contract settlements of the filter's condition in
// the list control. A settlement opens in its card, its contract in the
// contract viewer, and the ticked rows are audited or their audit
// cancelled one by one, each in its own transaction, the failures listed.
#include "platform/contract/windows/PVisit.h"
#include "platform/suite/ColSet.h"
#include "shell/clsTask.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QToolBar;

namespace arap {

class PVisit;
class VouchList;
class WindowRegistry;
class frmNoImport;

class frmBalanceList : public QWidget {
    Q_OBJECT
public:
    explicit frmBalanceList(QWidget* parent = nullptr);
    ~frmBalanceList() override;

    QString XmlCondition;
    // The claim "21102" the filter's "确认" holds for the list.
    QString windowClaim;

    void Start();
    // Queries the settlements of XmlCondition and shows the window; false
    // when the query failed.
    bool LoadVDate();
    void OpenVouchCard();
    void OpenContract();
    void BatchSign(bool cancel);
    bool SignBalance(const QString& number, QString& message, bool cancel);
    void ButtonClick(const QString& key);
    bool unload();

    VouchList& Grid() const { return *m_grid; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    QString listKey() const;
    QString printModuleId() const;
    bool busy() const { return m_busy; }
    frmNoImport* failureList() const { return m_failures.get(); }
    PVisit* contractViewer() const { return m_viewer; }
    // Called while each row of a batch runs (tests look in here).
    std::function<void(int row)> onBatchRow;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showFilter();
    void columnSettings();

    QString m_sysId;
    VouchList* m_grid = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QHash<QString, QAction*> m_buttons;
    ColSet m_colSet;
    std::unique_ptr<frmNoImport> m_failures;
    QPointer<PVisit> m_viewer;
    TaskClaim m_windowClaim;
    bool m_busy = false;
    bool m_unloaded = false;
};

// Opens the list with the condition (the one loaded already queries
// again), handing it the claim the filter took.
void OpenBalanceList(const QString& condition, const QString& claim);
void RegisterBalanceListWindow(WindowRegistry& registry);

}  // namespace arap
