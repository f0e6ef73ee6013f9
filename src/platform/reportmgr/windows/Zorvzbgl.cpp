/*
 * Shows the report groups of a system as a tree with their reports beneath and tells its owner by
 * signals what the user picked. Refresh rebuilds the tree from the database and stores kind, id,
 * group name and group number as item data; the getters read these back from the current item.
 * SetContext has to come before Refresh, which leaves the tree empty without a connection.
 * NewReport asks for a name and a source report, and NewReportAs makes the copy and refreshes the
 * tree.
 */
#include "platform/reportmgr/windows/Zorvzbgl.h"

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

namespace {

// Numbered from Qt::UserRole, where Qt's own roles end. Values are stored on column 0, so they
// must be read from column 0 too.
enum Role { KindRole = Qt::UserRole, IdRole, GroupKeyRole, GroupNoRole };

}  // namespace

// --- Zorvzbgl

Zorvzbgl::Zorvzbgl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Zorvzbgl1"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setHeaderLabels({QStringLiteral("报表"), QStringLiteral("编号")});
    m_tree->setFont(QFont(QStringLiteral("宋体"), 9));
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    // This also fires during Refresh, when clearing the tree drops the current item and again when
    // the node is reselected, so a slot can meet NodeKind() 0.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { emit NodeChange(); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->data(0, KindRole).toInt() == kReportNode) emit OpenRequest();
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* open = menu.addAction(QStringLiteral("打开"));
        open->setEnabled(NodeKind() == kReportNode);
        QAction* add = menu.addAction(QStringLiteral("新建报表..."));
        // The key is filled on a group and on a report inside one. A report listed at the top
        // level has none, so there is no group to add to.
        add->setEnabled(!GroupKey().isEmpty());
        QAction* maint = menu.addAction(QStringLiteral("分组维护..."));
        // The position is relative to the viewport, not to the tree with its header. exec returns
        // null when the menu is dismissed, and then no branch below applies.
        QAction* chosen = menu.exec(m_tree->viewport()->mapToGlobal(at));
        if (chosen == open) emit OpenRequest();
        else if (chosen == add) NewReport();
        else if (chosen == maint) emit MaintRequest();
    });
}

void Zorvzbgl::SetContext(const Session& s, const QString& sysId)
{
    m_s = s;
    m_sysId = sysId;
}

void Zorvzbgl::Refresh()
{
    // Kind and name are read before clear(), since the getters depend on the current item. For a
    // group the key is its name, so either way keep is a text SelectNode can find.
    const int kind = NodeKind();
    const QString keep = kind == kReportNode ? ReportName() : GroupKey();
    m_tree->clear();
    if (!m_s.db) return;
    try {
        QHash<QString, QTreeWidgetItem*> groups;
        for (const rptdefs::RptGroup& g : rptdefs::Groups(*m_s.db, m_sysId)) {
            auto* item = new QTreeWidgetItem(m_tree, {g.name, g.number > 0 ? QString::number(g.number) : QString()});
            item->setData(0, KindRole, kGroupNode);
            item->setData(0, GroupKeyRole, g.name);
            item->setData(0, GroupNoRole, g.number);
            groups.insert(g.name, item);
        }
        for (const RptDefinition& d : rptdefs::List(*m_s.db, m_sysId)) {
            // Groups are inserted first so that each report can look up its parent by name.
            // value() gives null for a group that is not in the hash, and the report then goes to
            // the top level instead of being dropped.
            QTreeWidgetItem* parent = groups.value(d.group);
            auto* item = parent ? new QTreeWidgetItem(parent, {d.name, QString::number(d.id)})
                                : new QTreeWidgetItem(m_tree, {d.name, QString::number(d.id)});
            item->setData(0, KindRole, kReportNode);
            item->setData(0, IdRole, QString::number(d.id));
            // A report takes key and number from its parent item, so GroupKey() and GroupNo()
            // answer the same on a report as on its group. Without a parent they are empty and 0.
            item->setData(0, GroupKeyRole, parent ? parent->data(0, GroupKeyRole) : QVariant(QString()));
            item->setData(0, GroupNoRole, parent ? parent->data(0, GroupNoRole) : QVariant(0));
        }
    } catch (const std::exception& e) {
        // Nodes built before the failure stay in the tree; the steps below still run on them.
        tell(m_s, reason(e), mb::Critical);
    }
    m_tree->expandAll();
    m_tree->resizeColumnToContents(0);
    if (!keep.isEmpty()) SelectNode(keep);
}

QTreeWidgetItem* Zorvzbgl::current() const { return m_tree->currentItem(); }

QString Zorvzbgl::ReportName() const
{
    const QTreeWidgetItem* i = current();
    return i && i->data(0, KindRole).toInt() == kReportNode ? i->text(0) : QString();
}

QString Zorvzbgl::ReportID() const
{
    const QTreeWidgetItem* i = current();
    // A group never gets an IdRole value, and a missing value converts to an empty string.
    return i ? i->data(0, IdRole).toString() : QString();
}

QString Zorvzbgl::GroupKey() const
{
    const QTreeWidgetItem* i = current();
    return i ? i->data(0, GroupKeyRole).toString() : QString();
}

int Zorvzbgl::GroupNo() const
{
    const QTreeWidgetItem* i = current();
    return i ? i->data(0, GroupNoRole).toInt() : 0;
}

int Zorvzbgl::NodeKind() const
{
    const QTreeWidgetItem* i = current();
    return i ? i->data(0, KindRole).toInt() : 0;
}

bool Zorvzbgl::SelectNode(const QString& text)
{
    // Reports are child items, so the search needs MatchRecursive; without it only top-level nodes
    // would be found. It compares column 0, so a name matches but an id does not.
    const QList<QTreeWidgetItem*> found = m_tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
    if (found.isEmpty()) return false;
    m_tree->setCurrentItem(found.first());
    return true;
}

void Zorvzbgl::NewReport()
{
    if (GroupKey().isEmpty() || !m_s.db) return;
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("新建报表"));
    auto* name = new QLineEdit(&dlg);
    name->setObjectName(QStringLiteral("txtName"));
    auto* from = new QComboBox(&dlg);
    from->setObjectName(QStringLiteral("cboFrom"));
    try {
        for (const RptDefinition& d : rptdefs::List(*m_s.db, m_sysId)) from->addItem(d.name);
    } catch (const std::exception& e) {
        tell(m_s, reason(e), mb::Critical);
        return;
    }
    // The selected report is offered as the source; on a group node the combo box keeps its own
    // first choice.
    if (!ReportName().isEmpty()) from->setCurrentText(ReportName());
    auto* form = new QFormLayout(&dlg);
    form->addRow(QStringLiteral("报表名称"), name);
    form->addRow(QStringLiteral("复制自"), from);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    form->addRow(buttons);
    // The dialog closes only when the copy succeeded. After a refusal it stays open with the typed
    // name, so the user can correct it.
    connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        if (NewReportAs(name->text(), from->currentText())) dlg.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    ExecModal(dlg);
}

bool Zorvzbgl::NewReportAs(const QString& name, const QString& from)
{
    // The copy goes into the group of the current node, which may be the group itself or a report
    // inside it.
    const QString group = GroupKey();
    if (group.isEmpty() || !m_s.db) return false;
    try {
        rptdefs::Copy(*m_s.db, m_sysId, from, name, group);
    } catch (const std::exception& e) {
        tell(m_s, reason(e));
        return false;
    }
    // Refresh puts the selection back on the earlier node, so the new report is selected after it,
    // by its trimmed name.
    Refresh();
    SelectNode(name.trimmed());
    return true;
}

}  // namespace arap
