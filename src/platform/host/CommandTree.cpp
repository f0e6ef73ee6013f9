/*
 * Turns nested menu XML into tree items, and an activated leaf back into a command signal. SetMenu
 * clears the tree and fills it recursively through addNodes. Each item carries its id, auth and
 * cmdline attributes in data roles, so runItem and findCommand need only the item and the document
 * is not kept. An item without children counts as a command, one with children as a group.
 */
#include "platform/host/CommandTree.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>

namespace arap {

namespace {

enum Role { IdRole = Qt::UserRole + 1, AuthRole, CmdLineRole };

void addNodes(const QDomElement& parent, QTreeWidget* tree, QTreeWidgetItem* parentItem, const QIcon& groupIcon,
              const QIcon& leafIcon)
{
    for (QDomElement e = parent.firstChildElement(QStringLiteral("node")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("node"))) {
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(tree);
        item->setText(0, e.attribute(QStringLiteral("name")));
        item->setData(0, IdRole, e.attribute(QStringLiteral("id")));
        item->setData(0, AuthRole, e.attribute(QStringLiteral("auth")));
        item->setData(0, CmdLineRole, e.attribute(QStringLiteral("cmdline")));
        // Only a child called "node" makes a group, the same test the loop uses, so this agrees
        // with childCount() later.
        const bool group = !e.firstChildElement(QStringLiteral("node")).isNull();
        item->setIcon(0, group ? groupIcon : leafIcon);
        if (group) addNodes(e, tree, item, groupIcon, leafIcon);
        else item->setToolTip(0, e.attribute(QStringLiteral("id")));
    }
}

}  // namespace

CommandTree::CommandTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("m_oMenu"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(true);
    setIndentation(16);
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) { runItem(item); });
}

void CommandTree::SetMenu(const QDomDocument& menu)
{
    clear();
    const QIcon groupIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon leafIcon = style()->standardIcon(QStyle::SP_FileIcon);
    addNodes(menu.documentElement(), this, nullptr, groupIcon, leafIcon);
    expandToDepth(0);
    // No item stays current after a reload, so nothing appears chosen.
    setCurrentItem(nullptr);
}

QTreeWidgetItem* CommandTree::findCommand(const QString& id) const
{
    // The iterator wants a non-const tree, hence the cast; nothing is changed. Groups are passed
    // over even when their id matches, and among duplicate ids the first leaf in tree order wins.
    for (QTreeWidgetItemIterator it(const_cast<CommandTree*>(this)); *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->data(0, IdRole).toString().compare(id, Qt::CaseInsensitive) == 0)
            return *it;
    return nullptr;
}

void CommandTree::runItem(QTreeWidgetItem* item)
{
    if (!item || item->childCount() > 0) return;
    emit OnCommand(item->data(0, IdRole).toString(), item->text(0), item->data(0, AuthRole).toString(),
                   item->data(0, CmdLineRole).toString());
}

}  // namespace arap
