#pragma once
// The command-tree control: shows the module's commands from the menu XML
// and raises a command when the user picks a leaf.
//
// Menu XML: <Menu SysID="AR"> with nested <node id name auth cmdline/>
// elements; a node with children is a group, a leaf is a command.
#include <QDomDocument>
#include <QTreeWidget>

namespace arap {

class CommandTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CommandTree(QWidget* parent = nullptr);

    // Replaces the tree by the commands of the menu document.
    void SetMenu(const QDomDocument& menu);
    int Status() const { return m_status; }
    void setStatus(int status) { m_status = status; }
    QString SubSystem() const { return m_subSystem; }
    void setSubSystem(const QString& sysId) { m_subSystem = sysId; }

    // The item of a command id (any case), or none.
    QTreeWidgetItem* findCommand(const QString& id) const;
    // Raises the command of the item when it is a leaf.
    void runItem(QTreeWidgetItem* item);

signals:
    void OnCommand(const QString& cMenuId, const QString& cMenuName, const QString& cAuthId, const QString& cCmdLine);

private:
    int m_status = 0;
    QString m_subSystem;
};

}  // namespace arap
