/*
 * Keeps the report groups of one system in a list and changes them through rptdefs. Load stores
 * the session and system id, and reload reads the groups into m_groups and the list widget
 * together. The buttons ask for a name where one is needed and call AddGroup, RenameGroup or
 * RemoveGroup, which reload after a success so that the list shows what the database holds.
 * Callers work with names; numberOf turns a name into the group number using the last reload.
 */
#include "platform/reportmgr/windows/ZbglMaintDialog.h"

#include "platform/db/Db.h"
#include "platform/modal/ExecModal.h"
#include "platform/reportmgr/windows/ZbglKit.h"
#include "platform/session/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace arap {

ZbglMaintDialog::ZbglMaintDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZbglMaintDialog"));
    setWindowTitle(QStringLiteral("分组维护"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstGroups"));
    auto* add = new QPushButton(QStringLiteral("增加"), this);
    auto* rename = new QPushButton(QStringLiteral("改名"), this);
    auto* remove = new QPushButton(QStringLiteral("删除"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {add, rename, remove}) side->addWidget(b);
    side->addStretch(1);
    side->addWidget(close);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(side);
    connect(add, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString name = QInputDialog::getText(this, QStringLiteral("增加分组"), QStringLiteral("分组名称"),
                                                   QLineEdit::Normal, QString(), &ok);
        // Only Cancel stops here; an empty name confirmed with OK still goes on to AddGroup.
        if (ok) AddGroup(name);
    });
    connect(rename, &QPushButton::clicked, this, [this] {
        const QListWidgetItem* item = m_list->currentItem();
        if (!item) return;
        bool ok = false;
        const QString name = QInputDialog::getText(this, QStringLiteral("分组改名"), QStringLiteral("分组名称"),
                                                   QLineEdit::Normal, item->text(), &ok);
        // item->text() returns a copy, which RenameGroup needs: its reload clears the list and
        // deletes the item, then still compares against the old name when the rename failed.
        if (ok) RenameGroup(item->text(), name);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (const QListWidgetItem* item = m_list->currentItem()) RemoveGroup(item->text());
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(360, 300);
}

void ZbglMaintDialog::Load(const Session& s, const QString& sysId, const QString& groupKey)
{
    m_s = s;
    m_sysId = sysId;
    reload(groupKey);
}

void ZbglMaintDialog::Run(const Session& s, const QString& sysId, const QString& groupKey)
{
    Load(s, sysId, groupKey);
    ExecModal(*this);
}

void ZbglMaintDialog::reload(const QString& select)
{
    m_list->clear();
    m_groups.clear();
    // List and m_groups are emptied before this check, so no group of an earlier session or system
    // remains. A failed read below likewise leaves both empty.
    if (!m_s.db) return;
    try {
        m_groups = rptdefs::Groups(*m_s.db, m_sysId);
    } catch (const std::exception& e) {
        tell(m_s, reason(e), mb::Critical);
    }
    for (const rptdefs::RptGroup& g : m_groups) {
        m_list->addItem(g.name);
        // The item just added is the last one, so its row is count() - 1.
        if (g.name == select) m_list->setCurrentRow(m_list->count() - 1);
    }
}

int ZbglMaintDialog::numberOf(const QString& name) const
{
    for (const rptdefs::RptGroup& g : m_groups)
        if (g.name == name) return g.number;
    // 0 stands both for a name not in m_groups and for a listed group whose own number is 0; the
    // callers treat the two alike.
    return 0;
}

bool ZbglMaintDialog::AddGroup(const QString& name)
{
    if (!m_s.db) return false;
    try {
        rptdefs::AddGroup(*m_s.db, m_sysId, name);
    } catch (const std::exception& e) {
        tell(m_s, reason(e));
        return false;
    }
    // The selection looks for the trimmed name: after adding " A " the list selects "A".
    reload(name.trimmed());
    return true;
}

bool ZbglMaintDialog::RenameGroup(const QString& oldName, const QString& name)
{
    if (!m_s.db) return false;
    try {
        int number = numberOf(oldName);
        // A group only its reports named gets its row first.
        if (number == 0) number = rptdefs::AddGroup(*m_s.db, m_sysId, oldName);
        rptdefs::RenameGroup(*m_s.db, m_sysId, number, name);
    } catch (const std::exception& e) {
        tell(m_s, reason(e));
        // The list is read again even after a failure, because AddGroup above may already have
        // given the old group its row and number before the rename was refused.
        reload(oldName);
        return false;
    }
    reload(name.trimmed());
    return true;
}

bool ZbglMaintDialog::RemoveGroup(const QString& name)
{
    if (!m_s.db) return false;
    try {
        const int number = numberOf(name);
        // Number 0 means there is no row to remove. Throwing sends this refusal through the same
        // catch as a database error; toStdString encodes UTF-8 and reason() decodes it, so the
        // Chinese text arrives intact.
        if (number == 0) throw std::runtime_error(QStringLiteral("分组[%1]中还有报表，不能删除。").arg(name).toStdString());
        rptdefs::RemoveGroup(*m_s.db, m_sysId, number);
    } catch (const std::exception& e) {
        tell(m_s, reason(e));
        return false;
    }
    reload(QString());
    return true;
}

}  // namespace arap
