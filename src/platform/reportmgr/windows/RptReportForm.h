#pragma once
// The window of an open report: its title, the filter's values in a line
// and the grid (two header rows with equal neighbours joined; widths,
// alignment and visibility from the format; subtotal and total rows bold).
// The tool bar prints, previews and outputs the grid under the operator's
// format, filters and recomputes, offers the module's actions and drills
// down from a row.
#include "platform/print/PrintTable.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QTableWidget;
class QToolBar;

namespace arap {

class RptDesk;
struct RptOpenReport;

class RptReportForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderRows = 2;

    RptReportForm(RptDesk& desk, const QString& reportName, QWidget* parent = nullptr);
    ~RptReportForm() override;

    const QString& reportName() const { return m_name; }
    // Draws the report's list again.
    void fill(const RptOpenReport& report);

    QTableWidget* grid() const { return m_grid; }
    QComboBox* formatBox() const { return m_formats; }
    QLabel* filterLine() const { return m_filterLine; }
    // The conditions above the grid as one line of text.
    const QString& filterText() const { return m_filterText; }
    // The current data row, -1 when none.
    int currentDataRow() const;
    // The grid as the print layer takes it.
    print::PrintTable printTable() const;

    // The tool bar's buttons by key: "print", "preview", "output", "filter",
    // "drill", "refresh", "help", "exit".
    void Toolbar1_ButtonClick(const QString& key);
    void chooseAction(const QString& action);
    // Set by the desk when the manager closes the report.
    void closeFromManager();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    RptOpenReport* report() const;
    void joinHeaders(const RptOpenReport& report);
    void fitFigures(const RptOpenReport& report);

    RptDesk& m_desk;
    QString m_name;
    QToolBar* m_toolbar = nullptr;
    QComboBox* m_formats = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_filterLine = nullptr;
    QString m_filterText;
    QTableWidget* m_grid = nullptr;
    bool m_managerCloses = false;
};

}  // namespace arap
