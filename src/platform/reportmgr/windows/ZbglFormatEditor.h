#pragma once
#include "platform/reportmgr/RptDefinitions.h"
#include "platform/session/Session.h"

#include <QDialog>
#include <QString>

class QTableWidget;

namespace arap {

// The columns of one report: caption, order, width, shown and the group
// mark; saved in one transaction.
class ZbglFormatEditor : public QDialog {
    Q_OBJECT
public:
    explicit ZbglFormatEditor(QWidget* parent = nullptr);

    // Loads the report's columns; false (told) when there is no such report.
    bool Load(const Session& s, const QString& reportName, const QString& sysId, const QString& operatorName);
    // Load, then shown modally; true when saved.
    bool Edit(const Session& s, const QString& reportName, const QString& sysId, const QString& operatorName);
    // Writes the grid; false (told) when it failed.
    bool Save();
    // Moves a line up (-1) or down (1).
    void Move(int row, int by);

    // Columns: 栏目, 标题, 宽度, 显示, 分组.
    QTableWidget* grid() const { return m_grid; }

private:
    void fillGrid();
    Session m_s;
    RptDefinition m_def;
    QTableWidget* m_grid = nullptr;
};

}  // namespace arap
