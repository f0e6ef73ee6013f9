#pragma once
// The aging analysis: the request that shows the report filter, has the
// aging server compute the condition and fills the result window, and the
// result window itself: the server's columns in two header rows, its rows,
// the query object's values to narrow the result to, detail or summary
// rows, the ratio columns, the document of a row, and printing.
#include "platform/db/RecordSet.h"
#include "reports/ModQuery.h"
#include "shell/GridPrint.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;
class QVBoxLayout;

namespace arap {

class BigButtonBar;
class GridSheet;
class LedgerSheet;
class WindowRegistry;
class ZorvGridSP;
namespace print {
class ReportPrinter;
}

class FrmYSZLFX2 : public QWidget, public IGroupPrintWindow {
    Q_OBJECT
public:
    explicit FrmYSZLFX2(QWidget* parent = nullptr);
    ~FrmYSZLFX2() override;
    // The loaded window, or none.
    static FrmYSZLFX2* openInstance();
    // The loaded window, or a new one (loaded, not shown).
    static FrmYSZLFX2* instance();

    QString XmlCondition;
    int icxtype = 0;
    int imxtype = 0;
    int ishowtype = 0;

    // Builds the tool bar and applies the user's button rights; once per window.
    void initToolbar();
    void SetQueryXM();
    // The server's column layout, rows and query items. A document that
    // does not read raises Error (54300) with the routine as its source.
    void loadhead(const QString& head);
    void loadbody2(const QString& body);
    void loadCXXM(const RecordSet& items);
    // Back to the two header rows; the record set is not read.
    void loadbody(const RecordSet& unused);
    // 1 print, 2 preview, 3 output to a file; without a grid the result
    // grid under the query item's text, with the set-up dialog.
    void PrnSet(int type, GridSheet* grid = nullptr, const QString& title = QString());
    void PrnSet(int type, GridSheet& printGrid, const QString& title) override { PrnSet(type, &printGrid, title); }
    void CombItem_Click();
    // A button by key (any case); an error inside is shown as source,
    // number and description.
    void ButtonClick(const QString& key);
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    LedgerSheet& sheet() const;
    LedgerSheet& printSheet() const;

    bool detailMode() const { return m_detail; }
    QString queryField() const { return m_queryField; }
    QString detailField() const { return m_detailField; }
    // How often the tool bar was built.
    int toolbarBuilds() const { return m_toolbarBuilds; }
    // The condition of the last re-query.
    QString lastRequery() const { return m_lastRequery; }

    QLabel *LblItem, *LabSum, *LabExch, *LblExch, *LabPeriod, *LblPeriod;
    QComboBox* CombItem;
    ZorvGridSP* ZorvGrid1;
    ZorvGridSP* ZorvGrid2;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    print::ReportPrinter* RTPrn1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void groupPrint();
    void openDocument();
    void switchDetail();
    void switchRatios();
    void requery(const QString& entry);

    QHash<QString, QAction*> m_buttons;
    QString m_sysId;
    QString m_queryField;
    QString m_queryCaption;
    QString m_detailField;
    bool m_detail = false;
    bool m_refilling = false;
    bool m_closing = false;
    int m_toolbarBuilds = 0;
    QString m_lastRequery;
    QVBoxLayout* m_panelLayout = nullptr;
};

// The module's request state (the codes that outlive a run).
AgeRequestState& CurrentAgeRequest();
// Shows the side's aging filter and builds the condition; "" when
// cancelled or when there is no report manager.
QString GetAgeCondition();
// One analysis from the filter to the shown window.
void RunAgeAnalysis();

// "RunAgeAnalysis" (modeless).
void RegisterAgingWindows(WindowRegistry& registry);

}  // namespace arap
