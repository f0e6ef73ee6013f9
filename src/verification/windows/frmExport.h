#pragma once
// "付款单导出列表": the payments the export service lists for the condition
// of "付款单导出", in the list control with the layout of the receipt and
// payment list. "导出" hands every ticked payment to online banking, each
// in a transaction of its own, writes the bank file of what went through
// and shows the outcome ("导出结果", with the report "导出报告" of the
// successes or the failures). The window holds the export's claim (system
// id + "231") and the condition window until it closes.
#include "platform/db/Money.h"
#include "platform/suite/ColSet.h"
#include "shell/clsTask.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QToolBar;
class QTreeWidget;

namespace arap {

class BigButtonBar;
class FrmExportData;
class VouchList;
class WindowRegistry;

// One payment of an export pass as the result windows show it.
struct ExportResultRow {
    QString number;
    QString partner;
    QString bankAccount;
    QString currency;
    Money amount;
    QString reason;  // empty on success
};

// "导出报告": the successes (bSuccess) or the failures with their reasons.
class frmQueryDetail : public QDialog {
    Q_OBJECT
public:
    explicit frmQueryDetail(QWidget* parent = nullptr);
    bool bSuccess = true;
    // Sets the columns of the list asked for.
    void Start();
    void AddData(const QString& number, const QString& type, const QString& who, const QString& account,
                 const QString& currency, Money amount, const QString& reason);
    void ClearContent();
    // Widens the columns to their texts (a reason is read whole) and the
    // window to its columns, within the screen.
    void FitToRows();
    QTreeWidget* lsvResult = nullptr;
};

// "导出结果": the counts of a pass and ">>" to the report of each kind.
class frmShowQuery : public QDialog {
    Q_OBJECT
public:
    explicit frmShowQuery(QWidget* parent = nullptr);
    int AccountAll = 0;
    int AccountSuccess = 0;
    int AccountFailure = 0;
    QList<ExportResultRow> oSuccess;
    QList<ExportResultRow> oFailure;
    // The bank file written after the pass ("" when none).
    QString bankFile;
    // The labels from the counts.
    void Start();
    // ">>": the report of the kind; nothing while its count is 0.
    void ShowDetail(bool success);

    QLabel* lblAll = nullptr;
    QLabel* lblSuccess = nullptr;
    QLabel* lblFailure = nullptr;
    QLabel* lblFile = nullptr;
    QPushButton* cmdSuccess = nullptr;
    QPushButton* cmdFailure = nullptr;
    QPushButton* cmdClose = nullptr;
};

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
