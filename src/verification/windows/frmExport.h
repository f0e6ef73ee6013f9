#pragma once
// "付款单导出列表": the payments the export service lists for the condition
// of "付款单导出", in the list control with the layout of the receipt and
// payment list. "导出" hands every ticked payment to online banking, each
// in a transaction of its own, writes the bank file of what went through
// and shows the outcome ("导出结果", with the report "导出报告" of the
// successes or the failures). The window holds the export's claim (system
// id + "231") and the condition window until it closes.
#include "platform/suite/ColSet.h"
#include "shell/clsTask.h"

#include <QHash>
#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QToolBar;

namespace arap {

class BigButtonBar;
class FrmExportData;
class VouchList;
class WindowRegistry;

class frmExport : public QWidget {
    Q_OBJECT
public:
    explicit frmExport(QWidget* parent = nullptr);
    ~frmExport() override;

    QString SxmlCondition;
    // The claim "导出" of the condition window took; released at unload.
    QString windowClaim;

    // Tool bar, layout, claim; no query yet.
    void Start();
    // Asks the export service for the payments of SxmlCondition; a refusal
    // is shown and the list stays as it was.
    bool LoadVDate();
    void ButtonClick(const QString& key);
    void ExportToBank();
    // Opens the current row's payment in its card.
    void OpenVouchCard();
    // The condition window "过滤" shows again (kept with its entries).
    void setConditionWindow(std::unique_ptr<FrmExportData> window);
    FrmExportData* conditionWindow() const { return m_filter.get(); }
    // Where the bank files go: the user's setting "Options/BankOutbox", else
    // "bank-outbox" in the data folder.
    static QString BankOutbox();

    VouchList& Grid() const { return *m_grid; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    QToolBar* toolBar() const { return Toolbar1; }
    // The counts of the last pass.
    int AccountAll = 0;
    // Called before each ticked row is exported (tests change the data here).
    std::function<void(int row)> onExportRow;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showFilter();
    void columnSettings();

    VouchList* m_grid = nullptr;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    ColSet m_colSet;
    QString m_sysId;
    QHash<QString, QAction*> m_buttons;
    TaskClaim m_claim;
    std::unique_ptr<FrmExportData> m_filter;
    bool m_unloaded = false;
};

// "FrmExportData" (the commands "AR10209" and "AP10210") and "frmExport".
void RegisterVerificationWindows(WindowRegistry& registry);

}  // namespace arap
