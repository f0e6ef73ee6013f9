#pragma once
#include "platform/reportmgr/RptDefinitions.h"
#include "platform/session/Session.h"

#include <QDialog>
#include <QList>
#include <QString>

class QListWidget;

namespace arap {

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
