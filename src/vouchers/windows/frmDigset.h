#pragma once
// "摘要设置": which summary items make up the summary of the voucher entries
// of each voucher-making type, and in which order. A tree of the types, the
// items of the selected type with their marks, and under them the shape of
// the summary. "保存" stores the order shown and the marks of the type;
// leaving a type drops what was not saved.
#include "platform/session/Session.h"
#include "vouchers/Digest.h"

#include <QDialog>
#include <optional>

class QLabel;
class QTableWidget;
class QToolBar;
class QTreeWidget;

namespace arap {

class WindowRegistry;

class frmDigset : public QDialog {
    Q_OBJECT
public:
    static constexpr qint64 kHelpAr = 34007002;
    static constexpr qint64 kHelpAp = 35006002;

    explicit frmDigset(const Session& s, QWidget* parent = nullptr);

    // The voucher-making type the window opens on; set before Start.
    QString cZdType;

    // Window load: place, tree, the node of cZdType loaded.
    void Start();
    // Loads the node's items (the root: none); unsaved changes are dropped.
    void NodeClick(const QString& key);
    void Toolbar1_ButtonClick(const QString& key);
    // Toggles the row's mark.
    void Grid_DblClick(int row);

    // The tree's node keys in order, the selected one, its type number.
    QStringList nodeKeys() const;
    QString selectedNode() const;
    std::optional<int> selectedType() const;
    // The grid's rows (heading row left out).
    std::vector<DigestItem> rows() const;

    QToolBar* Toolbar1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QTableWidget* Grid = nullptr;
    QLabel* Label1 = nullptr;

private:
    void buildTree();
    void fill(const std::vector<DigestItem>& items);
    void relabel();
    void swapRows(int a, int b);
    void save();

    Session m_s;
};

// The node of the tree a voucher-making type opens on; "z" (the root) for
// a type without one.
QString DigsetNodeOf(const QString& type);

// Registers "frmDigset": modal, on the type of the member "cZdType".
void RegisterDigsetWindow(WindowRegistry& registry);

}  // namespace arap
