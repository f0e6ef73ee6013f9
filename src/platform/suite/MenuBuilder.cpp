/*
 * Builds one user's menu tree for one side and account set as XML. The function list is loaded
 * into a hash of nodes linked by parent id, then the user's grants are read into a set. A
 * recursive walk from the side's root node copies the permitted commands, and the groups that lead
 * to them, into the document. Ids are the only link between the steps.
 */
#include "platform/suite/MenuBuilder.h"

#include "platform/db/Db.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <algorithm>

namespace arap {

namespace {

struct Node {
    QString id;
    QString name;
    QString parent;
    int kind = 1;  // 0 group, 1 command, 2 right
    QStringList children;
};

}  // namespace

QDomDocument BuildMenuXml(Db& sys, const QString& sysId, const QString& accId, const QString& userId)
{
    const QString side = sysId.trimmed().toUpper();
    QHash<QString, Node> nodes;
    RecordSet rs = sys.query(QStringLiteral("SELECT cAuth_ID, cAuth_Name, cParent, iKind FROM UA_Auth "
                                            "WHERE upper(cSysID) = ? ORDER BY cAuth_ID"),
                             {side});
    for (; !rs.eof(); rs.moveNext()) {
        Node n;
        // Ids, parents and grants are all trimmed and upper-cased, so that they match as hash
        // keys.
        n.id = rs[QStringLiteral("cAuth_ID")].toString().trimmed().toUpper();
        n.name = rs[QStringLiteral("cAuth_Name")].toString();
        n.parent = rs[QStringLiteral("cParent")].toString().trimmed().toUpper();
        n.kind = rs[QStringLiteral("iKind")].toInt();
        nodes.insert(n.id, n);
    }
    // The contains check keeps nodes[] from inserting a key while the hash is being iterated. A
    // node whose parent is absent is linked nowhere and stays out of the menu.
    for (const Node& n : std::as_const(nodes))
        if (nodes.contains(n.parent)) nodes[n.parent].children << n.id;
    // Hash iteration loses the query's order, so siblings are sorted by id again.
    for (Node& n : nodes) std::sort(n.children.begin(), n.children.end());

    const bool supervisor =
        sys.scalar(QStringLiteral("SELECT bSupervisor FROM UA_User WHERE cUser_Id = ?"), {userId}).toInt() != 0;
    QSet<QString> granted;
    RecordSet rights = sys.query(QStringLiteral("SELECT cAuth_ID FROM arap_UserRight WHERE cUser_Id = ? AND cAcc_Id = ?"),
                                 {userId, accId});
    for (; !rights.eof(); rights.moveNext()) granted.insert(rights[QStringLiteral("cAuth_ID")].toString().trimmed().toUpper());

    // Granted on the node or above it.
    auto coveredFromAbove = [&](const QString& id) {
        // Stops the climb if the parent links form a loop.
        QSet<QString> seen;
        for (QString n = id; !n.isEmpty() && !seen.contains(n); n = nodes.value(n).parent) {
            if (granted.contains(n)) return true;
            seen.insert(n);
        }
        return false;
    };
    // Granted somewhere below the node.
    std::function<bool(const QString&)> grantedBelow = [&](const QString& id) {
        for (const QString& c : nodes.value(id).children)
            if (granted.contains(c) || grantedBelow(c)) return true;
        return false;
    };

    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Menu"));
    root.setAttribute(QStringLiteral("SysID"), side);
    doc.appendChild(root);

    // Returns whether anything of the node was added.
    std::function<bool(const QString&, QDomElement&)> add = [&](const QString& id, QDomElement& parent) {
        const Node& n = nodes[id];
        // Rights get no menu entry, but a grant on one still shows the command above it through
        // grantedBelow.
        if (n.kind == 2) return false;
        QDomElement e = doc.createElement(QStringLiteral("node"));
        e.setAttribute(QStringLiteral("id"), n.id);
        e.setAttribute(QStringLiteral("name"), n.name);
        if (n.kind == 1) {
            if (!supervisor && !coveredFromAbove(id) && !grantedBelow(id)) return false;
            e.setAttribute(QStringLiteral("auth"), n.id);
            e.setAttribute(QStringLiteral("cmdline"), QString());
            parent.appendChild(e);
            return true;
        }
        bool any = false;
        // add comes first: with any on the left, || would skip every sibling after the first one
        // added.
        for (const QString& c : n.children) any = add(c, e) || any;
        // A group with nothing permitted inside is dropped, supervisors included.
        if (any) parent.appendChild(e);
        return any;
    };
    // The side's root node is the module itself; its children head the tree.
    if (nodes.contains(side))
        for (const QString& c : nodes[side].children) add(c, root);
    // Without a root node for the side, the Menu element is returned empty.
    return doc;
}

}  // namespace arap
