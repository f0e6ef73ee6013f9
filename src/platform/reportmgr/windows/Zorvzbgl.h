#pragma once
// The account-book list: a tree of a system's report groups and their
// reports (filter-only definitions left out), with the format editor of a
// report's columns and the maintenance dialog of the groups. They work on
// the login's session and tell the user through its message sink.
#include "platform/reportmgr/RptDefinitions.h"
#include "platform/session/Session.h"

#include <QWidget>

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

}  // namespace arap
