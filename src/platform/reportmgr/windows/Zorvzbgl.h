#pragma once
// The account-book list: a tree of a system's report groups and their
// reports (filter-only definitions left out), with the format editor of a
// report's columns and the maintenance dialog of the groups. They work on
// the login's session and tell the user through its message sink.
#include "platform/reportmgr/RptDefinitions.h"
#include "platform/session/Session.h"

#include <QDialog>
#include <QWidget>

class QListWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace arap {

class Zorvzbgl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGroupNode = 1;
    static constexpr int kReportNode = 2;

    explicit Zorvzbgl(QWidget* parent = nullptr);

    void SetContext(const Session& s, const QString& sysId);
    // Reads the groups and reports again; the selected node stays selected.
    void Refresh();

    // Of the selected node; a report node gives its group's key and number.
    QString ReportName() const;
    QString ReportID() const;  // the report's id as text, empty on a group
    QString GroupKey() const;
    int GroupNo() const;
    int NodeKind() const;  // 0 none, 1 a group, 2 a report
    // Selects the first node of this text; false when there is none.
    bool SelectNode(const QString& text);

    // The new-report dialog: a name and the report copied.
    void NewReport();
    // Copies the report `from` under the name into the selected group and
    // selects it; false (the reason told) when refused.
    bool NewReportAs(const QString& name, const QString& from);

    QTreeWidget* tree() const { return m_tree; }

signals:
    void NodeChange();
    void OpenRequest();
    void MaintRequest();

private:
    QTreeWidgetItem* current() const;
    Session m_s;
    QString m_sysId;
    QTreeWidget* m_tree = nullptr;
};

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

// The groups of a system's report list: add, rename, remove an empty one.
class ZbglMaintDialog : public QDialog {
    Q_OBJECT
public:
    explicit ZbglMaintDialog(QWidget* parent = nullptr);

    // Loads the groups (the given one selected) and shows the dialog modally.
    void Run(const Session& s, const QString& sysId, const QString& groupKey);
    void Load(const Session& s, const QString& sysId, const QString& groupKey);
    // Each false (the reason told) when refused.
    bool AddGroup(const QString& name);
    bool RenameGroup(const QString& oldName, const QString& name);
    bool RemoveGroup(const QString& name);

    QListWidget* list() const { return m_list; }

private:
    void reload(const QString& select);
    int numberOf(const QString& name) const;
    Session m_s;
    QString m_sysId;
    QList<rptdefs::RptGroup> m_groups;
    QListWidget* m_list = nullptr;
};

}  // namespace arap
