#pragma once
// "报表管理": the side's reports in the account-book list, grouped; from here
// the user creates (a copy of a report), deletes (never a standard report),
// opens and formats reports and maintains the groups. Modeless, maximised,
// one at a time.
#include <QHash>
#include <QWidget>

class QAction;
class QToolBar;

namespace arap {

class BigButtonBar;
class WindowRegistry;
class Zorvzbgl;
class ZbglFormatEditor;
class ZbglMaintDialog;

class frmTableManager : public QWidget {
    Q_OBJECT
public:
    explicit frmTableManager(QWidget* parent = nullptr);
    ~frmTableManager() override;

    static frmTableManager* openInstance();

    // The tool tips and pictures of the buttons.
    void TBReDraw();
    // By key: "New", "Delete", "Open", "Format", "Refresh", "Help", "Quit".
    void Toolbar1_ButtonClick(const QString& key);
    // The compact bar's click: 0 and a key act as that button.
    void CTBCtrl1_Click(int kind, const QString& key);
    void Zorvzbgl1_NodeChange();
    void Zorvzbgl1_OpenRequest();
    void Zorvzbgl1_MaintRequest();

    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }

    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    Zorvzbgl* Zorvzbgl1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString sysId() const { return m_sysId; }
    void openSelected();
    void deleteSelected();
    void formatSelected();
    // The selected report's id is a number above 0.
    bool idUsable() const;
    // The host's context and the report manager's open check.
    bool mayOpen(const QString& reportName);

    QString m_sysId;
    QHash<QString, QAction*> m_buttons;
    ZbglFormatEditor* m_formatEditor = nullptr;
    ZbglMaintDialog* m_maintDialog = nullptr;
};

void RegisterReportListWindow(WindowRegistry& registry);

}  // namespace arap
