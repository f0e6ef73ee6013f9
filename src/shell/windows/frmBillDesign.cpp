/*
 * Edits the display and print templates of the cards: a card is picked, then one of its templates,
 * whose name, title and items are then changed and stored. BillDesignItems holds the working copy
 * of the items for the grid, while the dialog reads and writes through a CardTemplates made by
 * store(). m_vtId is the template being edited, with 0 for none, and m_loading silences the list
 * handlers while code fills the lists. Before another card or template is picked, a template is
 * copied or the dialog closes, settle() must agree, since it asks about unsaved edits. After a
 * save, a copy or a change of default the list is read again and the template concerned is shown.
 */
#include "shell/windows/frmBillDesign.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/Login.h"
#include "platform/suite/VoucherTemplate.h"
#include "platform/modal/ExecModal.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace arap {

namespace {

// Sections 1 and 2 are the body and the foot; every other number is named as the head.
QString sectionName(int section)
{
    if (section == 1) return QStringLiteral("表体");
    if (section == 2) return QStringLiteral("表尾");
    return QStringLiteral("表头");
}

QString kindName(int kind) { return kind == kPrintTemplate ? QStringLiteral("打印") : QStringLiteral("显示"); }

// Throws instead of returning a null connection, so callers can use the reference directly.
Db& conn()
{
    const Globals& g = globals();
    if (!g.gDb.Conn) throw Error(50260, QStringLiteral("frmBillDesign"), QStringLiteral("数据库连接未打开"));
    return *g.gDb.Conn;
}

}  // namespace

// ------------------------------------------------------------------ items

void BillDesignItems::setItems(QList<CardTemplateItem> items)
{
    // Sorting by section first keeps each section in one unbroken run of rows, which move() relies
    // on when it looks at the neighbouring row. The sort is stable, so items with the same section
    // and position keep the order they came in. A freshly set list counts as unchanged.
    beginResetModel();
    std::stable_sort(items.begin(), items.end(), [](const CardTemplateItem& a, const CardTemplateItem& b) {
        return a.section != b.section ? a.section < b.section : a.pos < b.pos;
    });
    m_items = std::move(items);
    m_dirty = false;
    endResetModel();
}

// Row order is what counts while editing; the stored positions are only worked out here, on a
// copy. Each section counts from 1, so rows of sections 0, 0, 1, 1, 1 get positions 1, 2, 1, 2, 3.
// The bound keeps an odd section number inside the three counters: -1 counts with 0, and 5 counts
// with 2.
QList<CardTemplateItem> BillDesignItems::items() const
{
    QList<CardTemplateItem> out = m_items;
    int pos[3] = {0, 0, 0};
    for (CardTemplateItem& i : out) i.pos = ++pos[qBound(0, i.section, 2)];
    return out;
}

// Swaps the row with the one "by" rows away. Both must exist and lie in the same section, so the
// first body row cannot move up into the head. The items' pos values are left alone, as items()
// numbers them anew from the row order.
int BillDesignItems::move(int row, int by)
{
    const int to = row + by;
    if (row < 0 || row >= m_items.size() || to < 0 || to >= m_items.size()) return -1;
    if (m_items.at(row).section != m_items.at(to).section) return -1;
    beginResetModel();
    m_items.swapItemsAt(row, to);
    m_dirty = true;
    endResetModel();
    return to;
}

// A flat table: a valid parent is a cell, and cells have no children.
int BillDesignItems::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

int BillDesignItems::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant BillDesignItems::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size()) return QVariant();
    const CardTemplateItem& i = m_items.at(index.row());
    // The two tick columns answer only this role and give no text, so their cells show just the
    // box.
    if (role == Qt::CheckStateRole) {
        if (index.column() == Shown) return i.visible ? Qt::Checked : Qt::Unchecked;
        if (index.column() == Required) return i.required ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case Section: return sectionName(i.section);
        case Field: return i.fieldName;
        case ItemName: return i.itemName;
        // The editor opens with the item's own caption, which may be empty, while the cell shows
        // what shownCaption() returns.
        case Caption: return role == Qt::EditRole ? i.caption : i.shownCaption();
        case Width: return i.width;
        default: return QVariant();
        }
    }
    // Items that are switched off stay in the list, greyed in every column, so that they can be
    // switched on again.
    if (role == Qt::ForegroundRole && !i.visible) return QColor(0x90, 0x90, 0x90);
    return QVariant();
}

QVariant BillDesignItems::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // The order must match the Column enum, which indexes this array; a new column needs its name
    // at the same place.
    static const char* const names[] = {"显示", "区域", "字段", "项目名称", "显示名称", "宽度", "必输"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(names[section]) : QVariant();
}

// Only the two tick columns can be ticked, and only caption and width can be typed; setData()
// accepts the same four columns, so the two methods must be changed together.
Qt::ItemFlags BillDesignItems::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Shown || index.column() == Required) f |= Qt::ItemIsUserCheckable;
    if (index.column() == Caption || index.column() == Width) f |= Qt::ItemIsEditable;
    return f;
}

// Takes ticks for Shown and Required and text for Caption and Width. Anything else returns false
// before the model is marked as changed, so a refused entry leaves both the item and the dirty
// flag as they were.
bool BillDesignItems::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_items.size()) return false;
    CardTemplateItem& i = m_items[index.row()];
    if (role == Qt::CheckStateRole) {
        const bool on = value.toInt() == Qt::Checked;
        if (index.column() == Shown) i.visible = on;
        else if (index.column() == Required) i.required = on;
        else return false;
    } else if (role == Qt::EditRole) {
        if (index.column() == Caption) {
            // The item's own name stands when the caption is cleared.
            const QString t = value.toString().trimmed();
            // A caption typed the same as the item name is stored empty too, so an empty caption
            // is the single form for "no caption of its own".
            i.caption = t == i.itemName ? QString() : t;
        } else if (index.column() == Width) {
            bool ok = false;
            const int w = value.toString().trimmed().toInt(&ok);
            // Whole numbers from 0 to 2000 are taken: "120" is stored, while "", "12.5" and "2001"
            // are refused and the old width stays.
            if (!ok || w < 0 || w > 2000) return false;
            i.width = w;
        } else {
            return false;
        }
    } else {
        return false;
    }
    m_dirty = true;
    // The whole row is announced, not just the cell, because switching Shown changes the text
    // colour of every column.
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ColumnCount - 1));
    return true;
}

// ------------------------------------------------------------------ window

frmBillDesign::frmBillDesign(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBillDesign"));
    setWindowTitle(QStringLiteral("单据设计"));
    resize(980, 620);

    m_cards = new QComboBox(this);
    m_cards->setObjectName(QStringLiteral("cboCard"));
    m_templates = new QListWidget(this);
    m_templates->setObjectName(QStringLiteral("lstTemplate"));
    auto* copy = new QPushButton(QStringLiteral("复制模版"), this);
    copy->setObjectName(QStringLiteral("cmdCopy"));
    auto* makeDefault = new QPushButton(QStringLiteral("设为默认"), this);
    makeDefault->setObjectName(QStringLiteral("cmdDefault"));
    auto* users = new QPushButton(QStringLiteral("使用权限"), this);
    users->setObjectName(QStringLiteral("cmdUsers"));
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("单据"), this));
    left->addWidget(m_cards);
    left->addWidget(new QLabel(QStringLiteral("模版"), this));
    left->addWidget(m_templates, 1);
    left->addWidget(copy);
    left->addWidget(makeDefault);
    left->addWidget(users);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtName"));
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("txtTitle"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("模版名称"), m_name);
    form->addRow(QStringLiteral("单据标题"), m_title);

    m_items = new BillDesignItems;
    m_items->setParent(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdItems"));
    m_grid->setModel(m_items);
    // One whole row at a time, since the move buttons work on the grid's current row.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(BillDesignItems::Shown, 48);
    m_grid->setColumnWidth(BillDesignItems::Section, 56);
    m_grid->setColumnWidth(BillDesignItems::Field, 120);
    m_grid->setColumnWidth(BillDesignItems::ItemName, 150);
    m_grid->setColumnWidth(BillDesignItems::Caption, 150);
    m_grid->setColumnWidth(BillDesignItems::Width, 64);

    auto* up = new QPushButton(QStringLiteral("上移"), this);
    up->setObjectName(QStringLiteral("cmdUp"));
    auto* down = new QPushButton(QStringLiteral("下移"), this);
    down->setObjectName(QStringLiteral("cmdDown"));
    auto* rule1 = new QPushButton(QStringLiteral("表头线颜色"), this);
    rule1->setObjectName(QStringLiteral("cmdRule1"));
    auto* rule2 = new QPushButton(QStringLiteral("表体线颜色"), this);
    rule2->setObjectName(QStringLiteral("cmdRule2"));
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("cmdSave"));
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("cmdQuit"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(up);
    buttons->addWidget(down);
    buttons->addSpacing(16);
    buttons->addWidget(rule1);
    buttons->addWidget(rule2);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(quit);

    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(m_grid, 1);
    right->addLayout(buttons);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 0);
    main->addLayout(right, 1);

    // The combo box has already changed when this runs. If settle() says no, the box goes back to
    // m_cardIndex, the last card accepted, with m_loading set so that this handler does not run
    // again for the correction.
    connect(m_cards, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_loading) return;
        if (!settle()) {
            m_loading = true;
            m_cards->setCurrentIndex(m_cardIndex);
            m_loading = false;
            return;
        }
        m_cardIndex = index;
        // Any edits left are given up at this point: with no template id, isDirty() reports false.
        m_vtId = 0;
        loadTemplates();
    });
    connect(m_templates, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing the list reports row -1, which stands for no template.
        if (m_loading || row < 0) return;
        const int id = m_templates->item(row)->data(Qt::UserRole).toInt();
        if (id == m_vtId) return;
        if (!selectTemplate(id)) {
            // Stay on the template shown.
            m_loading = true;
            // The list has already moved to the new row, so the row that carries m_vtId is looked
            // up and made current again.
            for (int r = 0; r < m_templates->count(); ++r)
                if (m_templates->item(r)->data(Qt::UserRole).toInt() == m_vtId) m_templates->setCurrentRow(r);
            m_loading = false;
        }
    });
    // textEdited is sent for typing only, not for setText(), so filling the boxes from a template
    // does not mark the header as changed.
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_headerDirty = true; });
    connect(m_title, &QLineEdit::textEdited, this, [this] { m_headerDirty = true; });
    connect(up, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveCurrent(1); });
    connect(copy, &QPushButton::clicked, this, &frmBillDesign::copyTemplate);
    connect(makeDefault, &QPushButton::clicked, this, &frmBillDesign::makeDefault);
    connect(users, &QPushButton::clicked, this, &frmBillDesign::chooseUsers);
    connect(rule1, &QPushButton::clicked, this, [this] { chooseRuleColor(1); });
    connect(rule2, &QPushButton::clicked, this, [this] { chooseRuleColor(2); });
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    connect(quit, &QPushButton::clicked, this, &frmBillDesign::reject);

    Guarded(QStringLiteral("单据设计"), [this] { loadCards(); });
}

// Makes a new store on each call, over the open connection and for the operator of the login, or
// for the global user id when there is no login object. It throws when the connection is not open.
CardTemplates frmBillDesign::store() const
{
    const Globals& g = globals();
    return CardTemplates(conn(), g.gLogin ? g.gLogin->UserId() : g.userId, true);
}

// Builds the card list from the templates themselves. Several templates can share a card number,
// so only the first one met adds an entry, and its title labels the card. The card number is kept
// as the entry's data, where selectCard() finds it.
void frmBillDesign::loadCards()
{
    m_loading = true;
    m_cards->clear();
    QStringList seen;
    for (const CardTemplateInfo& t : store().templates()) {
        if (seen.contains(t.cardNum)) continue;
        seen << t.cardNum;
        m_cards->addItem(t.cardNum + QLatin1Char(' ') + t.title, t.cardNum);
    }
    // The change handler is silenced while the box fills, so the accepted index is recorded by
    // hand and the templates are loaded by the call below.
    m_cardIndex = m_cards->currentIndex();
    m_loading = false;
    loadTemplates();
}

// Lists the current card's templates without showing any of them. The template id goes into each
// item's user data, which is how the other methods match a row to m_vtId.
void frmBillDesign::fillTemplateList()
{
    const QString card = m_cards->currentData().toString();
    const bool was = m_loading;
    m_loading = true;
    m_templates->clear();
    for (const CardTemplateInfo& t : store().templates(card)) {
        auto* item = new QListWidgetItem(kindName(t.kind) + QStringLiteral("：") + t.name +
                                         (t.isDefault ? QStringLiteral("（默认）") : QString()));
        item->setData(Qt::UserRole, t.vtId);
        m_templates->addItem(item);
    }
    // Puts back the earlier value rather than false, so a caller that is itself loading stays
    // silenced.
    m_loading = was;
}

void frmBillDesign::loadTemplates()
{
    fillTemplateList();
    // A card with no templates passes 0, which empties the fields and the grid.
    showTemplate(m_templates->count() > 0 ? m_templates->item(0)->data(Qt::UserRole).toInt() : 0);
}

void frmBillDesign::loadTemplatesKeeping(int vtId)
{
    fillTemplateList();
    showTemplate(vtId);
}

// Changes the card through the combo box, so its handler asks about unsaved edits and loads the
// list. An unknown card number changes nothing, and when the card has no template of the kind, the
// one already shown stays.
void frmBillDesign::selectCard(const QString& cardNum, int kind)
{
    const int at = m_cards->findData(cardNum);
    if (at < 0) return;
    if (at != m_cards->currentIndex()) m_cards->setCurrentIndex(at);
    // The handler runs inside setCurrentIndex() and puts the old card back when the user stays, so
    // the index has to be checked again here.
    if (m_cards->currentIndex() != at) return;
    for (const CardTemplateInfo& t : store().templates(cardNum))
        if (t.kind == kind) {
            selectTemplate(t.vtId);
            return;
        }
}

// Without a template there is nothing to store, so setting m_vtId to 0 also gives up pending edits
// without a question.
bool frmBillDesign::isDirty() const { return m_vtId != 0 && (m_headerDirty || m_items->isDirty()); }

// Returns true when the caller may go on. Yes depends on save(), so a failed save holds the user
// on the template. No leaves the edits and their flags in place, and the caller is expected to
// replace them or close.
bool frmBillDesign::settle()
{
    if (!isDirty()) return true;
    const int answer = SysMsgBox(QStringLiteral("单据模版已修改，是否保存？"), mb::YesNoCancel | mb::Question);
    if (answer == mb::IdCancel) return false;
    if (answer == mb::IdYes) return save();
    return true;
}

bool frmBillDesign::selectTemplate(int vtId)
{
    if (vtId == m_vtId) return true;
    if (!settle()) return false;
    return Guarded(QStringLiteral("单据设计"), [this, vtId] { showTemplate(vtId); });
}

// Loads the template into the fields and the grid and marks its row in the list. It asks nothing,
// so unsaved edits must be settled before the call. An id of 0, or one the store does not know,
// leaves everything empty and m_vtId at 0.
void frmBillDesign::showTemplate(int vtId)
{
    // No template counts as shown until the load is complete; the id is set again as the last
    // step.
    m_vtId = 0;
    m_loading = true;
    const std::optional<CardTemplateInfo> info = vtId ? store().info(vtId) : std::nullopt;
    m_name->setText(info ? info->name : QString());
    m_title->setText(info ? info->title : QString());
    m_items->setItems(info ? store().items(vtId) : QList<CardTemplateItem>());
    // Brings the list in line with the template shown; m_loading keeps the row handler from
    // answering.
    for (int r = 0; r < m_templates->count(); ++r)
        if (m_templates->item(r)->data(Qt::UserRole).toInt() == vtId) m_templates->setCurrentRow(r);
    m_loading = false;
    m_headerDirty = false;
    m_vtId = info ? vtId : 0;
}

bool frmBillDesign::save()
{
    if (m_vtId == 0) return true;
    return Guarded(QStringLiteral("保存单据模版"), [this] {
        CardTemplates s = store();
        // The stored record is read anew and only its name and title are replaced, so its other
        // fields go back as they were read.
        std::optional<CardTemplateInfo> info = s.info(m_vtId);
        if (!info) throw Error(50261, QStringLiteral("frmBillDesign"), QStringLiteral("模版已被删除"));
        info->name = m_name->text().trimmed();
        info->title = m_title->text().trimmed();
        s.save(*info, m_items->items());
        // The change flags are cleared only after the store has accepted the template; if it
        // throws, the edits still count as unsaved.
        m_items->setClean();
        m_headerDirty = false;
        const int id = m_vtId;
        m_vtId = 0;
        // The list is read again because its entries carry the template name, which may just have
        // changed.
        loadTemplatesKeeping(id);
    });
}

void frmBillDesign::moveCurrent(int by)
{
    const QModelIndex cur = m_grid->currentIndex();
    if (!cur.isValid()) return;
    const int to = m_items->move(cur.row(), by);
    // move() resets the model, which clears the grid's current cell. Setting it to the new row
    // lets repeated clicks carry the same field further.
    if (to >= 0) m_grid->setCurrentIndex(m_items->index(to, cur.column()));
}

void frmBillDesign::copyTemplate()
{
    // The copy is made from the stored template by its id, so edits on screen have to be saved or
    // given up first.
    if (m_vtId == 0 || !settle()) return;
    QInputDialog ask(this);
    ask.setObjectName(QStringLiteral("dlgCopyTemplate"));
    ask.setWindowTitle(QStringLiteral("复制模版"));
    ask.setLabelText(QStringLiteral("新模版名称："));
    ask.setTextValue(m_name->text() + QStringLiteral("（副本）"));
    if (ExecModal(ask) != QDialog::Accepted) return;
    const QString name = ask.textValue();
    Guarded(QStringLiteral("复制模版"), [this, &name] {
        const int id = store().copyTemplate(m_vtId, name);
        // The old template is let go only once the copy exists; a failure or Cancel leaves it on
        // screen.
        m_vtId = 0;
        loadTemplatesKeeping(id);
    });
}

void frmBillDesign::makeDefault()
{
    if (m_vtId == 0) return;
    Guarded(QStringLiteral("设为默认模版"), [this] {
        store().setDefault(m_vtId);
        const int id = m_vtId;
        m_vtId = 0;
        // Reading the list again moves the default mark to the right entry.
        loadTemplatesKeeping(id);
    });
}

// Shows the operators of the system database with the template's present users ticked, and on OK
// passes the ticked ids to the store. Cancel leaves before setUsers() is reached. With none ticked
// the list passed is empty, which the label in the dialog explains as open to all operators.
void frmBillDesign::chooseUsers()
{
    if (m_vtId == 0) return;
    Guarded(QStringLiteral("模版使用权限"), [this] {
        const Globals& g = globals();
        const std::shared_ptr<Db> sys = g.gLogin ? g.gLogin->systemDb() : nullptr;
        if (!sys) throw Error(50262, QStringLiteral("frmBillDesign"), QStringLiteral("系统数据库未打开"));
        const QStringList chosen = store().users(m_vtId);
        QDialog dlg(this);
        dlg.setObjectName(QStringLiteral("frmTemplateUsers"));
        dlg.setWindowTitle(QStringLiteral("模版使用权限"));
        auto* list = new QListWidget(&dlg);
        list->setObjectName(QStringLiteral("lstUsers"));
        const RecordSet users = sys->query(QStringLiteral("SELECT cUser_Id, cUser_Name FROM UA_User ORDER BY cUser_Id"));
        for (int r = 0; r < users.recordCount(); ++r) {
            const QString id = users.at(r, 0).toString();
            auto* item = new QListWidgetItem(id + QLatin1Char(' ') + users.at(r, 1).toString(), list);
            // The id is kept apart from the text, which joins id and name, so that it can be read
            // back unchanged on OK.
            item->setData(Qt::UserRole, id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(chosen.contains(id) ? Qt::Checked : Qt::Unchecked);
        }
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
        connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
        connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        auto* lay = new QVBoxLayout(&dlg);
        lay->addWidget(new QLabel(QStringLiteral("不选择操作员时，所有操作员都可以使用该模版。"), &dlg));
        lay->addWidget(list);
        lay->addWidget(box);
        if (ExecModal(dlg) != QDialog::Accepted) return;
        QStringList ids;
        for (int r = 0; r < list->count(); ++r)
            if (list->item(r)->checkState() == Qt::Checked) ids << list->item(r)->data(Qt::UserRole).toString();
        store().setUsers(m_vtId, ids);
    });
}

void frmBillDesign::chooseRuleColor(int which)
{
    Guarded(QStringLiteral("单据线条颜色"), [this, which] {
        Globals& g = globals();
        clsVoucherTemplate server;
        quint32 c1 = 0;
        quint32 c2 = 0;
        // Both colours are read although one is edited, because SetRuleColor() takes the pair and
        // the other must go back with its own value.
        server.GetRuleColor(conn(), c1, c2);
        // The colour number carries no alpha, so full alpha is added for the dialog and masked off
        // the answer: 0xFF0000 becomes 0xFFFF0000, an opaque red, and comes back as 0xFF0000.
        QColorDialog dlg(QColor::fromRgb(QRgb(0xFF000000u | (which == 1 ? c1 : c2))), this);
        dlg.setObjectName(QStringLiteral("dlgRuleColor"));
        if (ExecModal(dlg) != QDialog::Accepted) return;
        const quint32 chosen = quint32(dlg.selectedColor().rgb()) & 0xFFFFFF;
        (which == 1 ? c1 : c2) = chosen;
        server.SetRuleColor(conn(), c1, c2);
        // The globals follow only after the store call, so when that throws they keep the old
        // colours.
        g.gRuleColor1 = c1;
        g.gRuleColor2 = c2;
    });
}

// The quit button, Esc and the window's close box all end up here. The dialog stays open when the
// user cancels the question or the save fails.
void frmBillDesign::reject()
{
    if (!settle()) return;
    QDialog::reject();
}

}  // namespace arap
