/*
 * Lets the user choose and order the items that make up a voucher's digest, separately for each
 * voucher-making type. Start builds the tree and selects the node for cZdType; NodeClick then
 * reads that type's items into the grid. From there the grid itself is the working state: marking
 * and moving change its cells, relabel shows the result, and save reads the rows back and stores
 * them. Nothing is written until the Save button is pressed.
 */
#include "vouchers/windows/frmDigset.h"

#include "platform/db/Error.h"
#include "platform/session/Messages.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "vouchers/VoucherKinds.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace arap {

namespace {

// Converts twips (1440 to the inch) to pixels at 96 per inch, so 15 twips make one pixel. The
// integer division drops the fraction: px(300) is 20 and px(100) is 6.
int px(int twips) { return twips * 96 / 1440; }

struct Node {
    const char* key;
    const char* caption;
    const char* apCaption;  // nullptr: the same; "" the node is receivables only
    // The number under which ReadDigestItems and SaveDigestItems know the type. It is independent
    // of the position in the tree: the third node carries 10.
    int zdType;
};

// The types in the order the tree shows them.
const Node kNodes[] = {
    {"fpsz", "发票制单", nullptr, 0},         {"yssz", "应收单制单", "应付单制单", 1},
    {"htjsdsz", "合同结算单制单", nullptr, 10}, {"jsdsz", "收付款单制单", nullptr, 9},
    {"hxsz", "核销制单", nullptr, 2},          {"zzsz", "转账制单", nullptr, 3},
    {"bzsz", "并账制单", nullptr, 4},          {"pjsz", "票据处理制单", nullptr, 5},
    {"xjsz", "现结制单", nullptr, 6},          {"sysz", "汇兑损益制单", nullptr, 7},
    {"hzsz", "坏账处理制单", "", 8},
};

const ToolBarButton kButtons[] = {
    {"Save", "保存"}, {"", ""}, {"AllSelect", "全选"}, {"AllCancel", "全消"}, {"", ""},
    {"Up", "上移"},   {"Down", "下移"}, {"", ""}, {"Help", "帮助"}, {"exit", "退出"},
};

// Each tree item carries its key under kKeyRole; kTypeRole is set on the type nodes only, which is
// how selectedType tells them from the root.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kTypeRole = Qt::UserRole + 1;
// The text of the second column is the only record of a selection; rows compares the cell with
// this value.
const QString kMark = QStringLiteral("Y");

}  // namespace

// Maps a voucher-making type to a node key. Types of both sides can share a node, as SA and PU
// both give "fpsz", and an unknown or empty type gives "z", the root.
QString DigsetNodeOf(const QString& type)
{
    static const QHash<QString, QString> nodes{
        {"SA", "fpsz"}, {"PU", "fpsz"}, {"AR", "yssz"}, {"AP", "yssz"}, {"HT", "htjsdsz"}, {"RP", "jsdsz"},
        {"HX", "hxsz"}, {"PJ", "pjsz"}, {"SY", "sysz"}, {"ZZ", "zzsz"}, {"BZ", "bzsz"},   {"XJ", "xjsz"},
        {"HZ", "hzsz"},
    };
    return nodes.value(type, QStringLiteral("z"));
}

// Only lays out the widgets. The tree stays empty until Start, which needs cZdType set beforehand.
frmDigset::frmDigset(const Session& s, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_s(s)
{
    setObjectName(QStringLiteral("frmDigset"));
    setWindowTitle(QStringLiteral("摘要设置"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { Toolbar1_ButtonClick(key); });
    layout->addWidget(Toolbar1);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(px(100), px(100), px(100), px(100));
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setFixedWidth(px(2800));
    body->addWidget(TreeView1);

    auto* right = new QVBoxLayout;
    Grid = new QTableWidget(0, 2, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("设置内容"), QStringLiteral("选中")});
    Grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    Grid->horizontalHeader()->setStretchLastSection(false);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(px(300));
    Grid->setColumnWidth(0, px(2000));
    Grid->setColumnWidth(1, px(1000));
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetGridStyle(Grid);
    right->addWidget(Grid, 1);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setMinimumHeight(px(600));
    right->addWidget(Label1);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);
    resize(px(6600), px(5400));

    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, [this] { Toolbar1_ButtonClick(QStringLiteral("Help")); });
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { NodeClick(item->data(0, kKeyRole).toString()); });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { Grid_DblClick(row); });
}

void frmDigset::Start()
{
    const bool ar = !m_s.isAp();
    setProperty("HelpContextID", ar ? kHelpAr : kHelpAp);
    // Centred on the main window, 500 twips above the middle.
    QRect area;
    if (hasGlobals())
        if (auto* main = qobject_cast<QWidget*>(globals().gMainForm.data())) area = main->geometry();
    // Without a main window, or with one of empty geometry, the primary screen's available area is
    // used; with neither, the dialog is not moved.
    if (area.isEmpty())
        if (QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
    // The lift of 500 twips comes to 33 pixels: in an area 900 high starting at 0, a dialog 360
    // high gets its top at 270 - 33 = 237.
    if (!area.isEmpty())
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2 - px(500));
    buildTree();
    NodeClick(DigsetNodeOf(cZdType));
}

void frmDigset::buildTree()
{
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("凭证摘要设置")});
    root->setData(0, kKeyRole, QStringLiteral("z"));
    for (const Node& n : kNodes) {
        // A null apCaption falls back to the common caption, while an empty one leaves the node
        // out on the AP side. So "yssz" reads "应付单制单" there and "hzsz" does not appear.
        const char* caption = m_s.isAp() && n.apCaption ? n.apCaption : n.caption;
        if (!*caption) continue;
        auto* item = new QTreeWidgetItem(root, {QString::fromUtf8(caption)});
        item->setData(0, kKeyRole, QString::fromLatin1(n.key));
        item->setData(0, kTypeRole, n.zdType);
    }
    root->setExpanded(true);
}

QStringList frmDigset::nodeKeys() const
{
    QStringList keys;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) keys << (*it)->data(0, kKeyRole).toString();
    return keys;
}

QString frmDigset::selectedNode() const
{
    const QTreeWidgetItem* item = TreeView1->currentItem();
    return item ? item->data(0, kKeyRole).toString() : QString();
}

// Type 0 is a real type, so the absence of one is told by an empty optional and not by a number.
// The root and an empty selection both give it.
std::optional<int> frmDigset::selectedType() const
{
    const QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item || !item->data(0, kTypeRole).isValid()) return std::nullopt;
    return item->data(0, kTypeRole).toInt();
}

void frmDigset::NodeClick(const QString& key)
{
    QTreeWidgetItem* node = nullptr;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if ((*it)->data(0, kKeyRole).toString() == key) node = *it;
    // A key that is not in the tree falls back to the root. This also covers "HZ" on the AP side,
    // whose node buildTree leaves out.
    if (!node) node = TreeView1->topLevelItem(0);
    // Must come before selectedType and fill, since both the type read and the label's caption are
    // taken from the current item.
    TreeView1->setCurrentItem(node);
    std::vector<DigestItem> items;
    if (const auto type = selectedType()) {
        try {
            items = ReadDigestItems(m_s, *type);
        } catch (const Error& e) {
            SysMsgBox(m_s, e.description(), mb::Critical);
        }
    }
    // Runs in every case, so the root or a failed read leaves an empty grid and not the rows of
    // the node shown before. Marks and moves not yet saved are replaced here too.
    fill(items);
}

void frmDigset::fill(const std::vector<DigestItem>& items)
{
    // Dropping to zero rows first deletes the old cells. Both cells of each new row then get an
    // item, which rows and Grid_DblClick rely on when they use item() without a null check.
    Grid->setRowCount(0);
    Grid->setRowCount(int(items.size()));
    for (int r = 0; r < int(items.size()); ++r) {
        auto* caption = new QTableWidgetItem(items[size_t(r)].caption);
        caption->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Grid->setItem(r, 0, caption);
        auto* mark = new QTableWidgetItem(items[size_t(r)].selected ? kMark : QString());
        mark->setTextAlignment(Qt::AlignCenter);
        Grid->setItem(r, 1, mark);
    }
    if (!items.empty()) Grid->setCurrentCell(0, 0);
    relabel();
}

// Reads the items back in grid order, so the order the user arranged is the order handed to
// SaveDigestItems.
std::vector<DigestItem> frmDigset::rows() const
{
    std::vector<DigestItem> out;
    for (int r = 0; r < Grid->rowCount(); ++r)
        out.push_back({Grid->item(r, 0)->text(), Grid->item(r, 1)->text() == kMark});
    return out;
}

void frmDigset::relabel()
{
    QStringList marked;
    for (const DigestItem& item : rows())
        if (item.selected) marked << item.caption;
    const QTreeWidgetItem* node = TreeView1->currentItem();
    // Joins the marked captions in row order: with A and C marked out of A, B, C, the label reads
    // the node's caption, "：" and "A-C". With nothing marked, only the caption and the colon
    // remain.
    Label1->setText((node ? node->text(0) : QString()) + QStringLiteral("：") + marked.join(QLatin1Char('-')));
}

void frmDigset::Grid_DblClick(int row)
{
    if (row < 0 || row >= Grid->rowCount()) return;
    QTableWidgetItem* mark = Grid->item(row, 1);
    mark->setText(mark->text() == kMark ? QString() : kMark);
    relabel();
}

void frmDigset::swapRows(int a, int b)
{
    if (a < 0 || b < 0 || a >= Grid->rowCount() || b >= Grid->rowCount()) return;
    for (int c = 0; c < 2; ++c) {
        // Both items are taken out before either is put back, because setItem deletes an item
        // still sitting in the target cell. takeItem passes ownership here and setItem returns it
        // to the grid.
        QTableWidgetItem* x = Grid->takeItem(a, c);
        QTableWidgetItem* y = Grid->takeItem(b, c);
        Grid->setItem(a, c, y);
        Grid->setItem(b, c, x);
    }
    // The selection follows the moved line to row b, so pressing Up repeatedly carries the same
    // line on: from row 2, swapRows(2, 1) leaves row 1 current. With no current column, the first
    // is used.
    Grid->setCurrentCell(b, Grid->currentColumn() < 0 ? 0 : Grid->currentColumn());
    relabel();
}

void frmDigset::save()
{
    const auto type = selectedType();
    // The root has no items of its own, so saving there does nothing.
    if (!type) return;
    try {
        SaveDigestItems(m_s, *type, rows());
    } catch (const Error& e) {
        SysMsgBox(m_s, QStringLiteral("摘要设置保存失败，原因为[") + e.description() + QStringLiteral("]"), mb::Critical);
    }
}

void frmDigset::Toolbar1_ButtonClick(const QString& key)
{
    // Keys are compared in lower case because the button table mixes cases, such as "AllSelect"
    // and "exit".
    const QString k = key.toLower();
    if (k == QLatin1String("save")) {
        save();
    } else if (k == QLatin1String("allselect") || k == QLatin1String("allcancel")) {
        for (int r = 0; r < Grid->rowCount(); ++r) Grid->item(r, 1)->setText(k == QLatin1String("allselect") ? kMark : QString());
        relabel();
    } else if (k == QLatin1String("up")) {
        const int r = Grid->currentRow();
        // Row 0 cannot move up, and with no current row r is -1, so this one test covers both.
        if (r > 0) swapRows(r, r - 1);
    } else if (k == QLatin1String("down")) {
        const int r = Grid->currentRow();
        if (r >= 0 && r + 1 < Grid->rowCount()) swapRows(r, r + 1);
    } else if (k == QLatin1String("help")) {
        ShowHelp(this, property("HelpContextID").toLongLong());
    } else if (k == QLatin1String("exit")) {
        reject();
    }
}

void RegisterDigsetWindow(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmDigset"), [](const WindowRequest& r) {
        if (!HasCurrentSession()) return 0;
        frmDigset w(CurrentSession());
        // The type has to be set before Start, which picks the node from it. A request without the
        // member gives an empty text and so opens on the root.
        w.cZdType = r.members.value(QStringLiteral("cZdType")).toString();
        w.Start();
        return ShowModal(&w);
    });
}

}  // namespace arap
