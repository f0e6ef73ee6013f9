#include "platform/reportmgr/windows/Zorvzbgl.h"

#include "platform/db/Db.h"
#include "platform/modal/ExecModal.h"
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

enum Role { KindRole = Qt::UserRole, IdRole, GroupKeyRole, GroupNoRole };

void tell(const Session& s, const QString& text, int flags = mb::Exclamation) { SysMsgBox(s, text, flags); }

QString reason(const std::exception& e) { return QString::fromUtf8(e.what()); }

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
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { emit NodeChange(); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->data(0, KindRole).toInt() == kReportNode) emit OpenRequest();
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* open = menu.addAction(QStringLiteral("打开"));
        open->setEnabled(NodeKind() == kReportNode);
        QAction* add = menu.addAction(QStringLiteral("新建报表..."));
        add->setEnabled(!GroupKey().isEmpty());
        QAction* maint = menu.addAction(QStringLiteral("分组维护..."));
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
            QTreeWidgetItem* parent = groups.value(d.group);
            auto* item = parent ? new QTreeWidgetItem(parent, {d.name, QString::number(d.id)})
                                : new QTreeWidgetItem(m_tree, {d.name, QString::number(d.id)});
            item->setData(0, KindRole, kReportNode);
            item->setData(0, IdRole, QString::number(d.id));
            item->setData(0, GroupKeyRole, parent ? parent->data(0, GroupKeyRole) : QVariant(QString()));
            item->setData(0, GroupNoRole, parent ? parent->data(0, GroupNoRole) : QVariant(0));
        }
    } catch (const std::exception& e) {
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
    if (!ReportName().isEmpty()) from->setCurrentText(ReportName());
    auto* form = new QFormLayout(&dlg);
    form->addRow(QStringLiteral("报表名称"), name);
    form->addRow(QStringLiteral("复制自"), from);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        if (NewReportAs(name->text(), from->currentText())) dlg.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    ExecModal(dlg);
}

bool Zorvzbgl::NewReportAs(const QString& name, const QString& from)
{
    const QString group = GroupKey();
    if (group.isEmpty() || !m_s.db) return false;
    try {
        rptdefs::Copy(*m_s.db, m_sysId, from, name, group);
    } catch (const std::exception& e) {
        tell(m_s, reason(e));
        return false;
    }
    Refresh();
    SelectNode(name.trimmed());
    return true;
}

// --- ZbglFormatEditor

ZbglFormatEditor::ZbglFormatEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZbglFormatEditor"));
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("栏目"), QStringLiteral("标题"), QStringLiteral("宽度"), QStringLiteral("显示"), QStringLiteral("分组")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* up = new QPushButton(QStringLiteral("上移"), this);
    auto* down = new QPushButton(QStringLiteral("下移"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("保存"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto* side = new QVBoxLayout;
    side->addWidget(up);
    side->addWidget(down);
    side->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    connect(up, &QPushButton::clicked, this, [this] { Move(m_grid->currentRow(), -1); });
    connect(down, &QPushButton::clicked, this, [this] { Move(m_grid->currentRow(), 1); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Save()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(640, 480);
}

bool ZbglFormatEditor::Load(const Session& s, const QString& reportName, const QString& sysId,
                            const QString& operatorName)
{
    Q_UNUSED(operatorName);
    m_s = s;
    std::optional<RptDefinition> def;
    try {
        if (s.db) def = rptdefs::Find(*s.db, sysId, reportName);
    } catch (const std::exception& e) {
        tell(s, reason(e), mb::Critical);
        return false;
    }
    if (!def) {
        tell(s, QStringLiteral("报表[%1]不存在。").arg(reportName));
        return false;
    }
    m_def = *def;
    setWindowTitle(QStringLiteral("报表格式 - ") + m_def.name);
    fillGrid();
    return true;
}

bool ZbglFormatEditor::Edit(const Session& s, const QString& reportName, const QString& sysId,
                            const QString& operatorName)
{
    if (!Load(s, reportName, sysId, operatorName)) return false;
    return ExecModal(*this) == QDialog::Accepted;
}

void ZbglFormatEditor::fillGrid()
{
    m_grid->setRowCount(int(m_def.fields.size()));
    for (int r = 0; r < m_def.fields.size(); ++r) {
        const RptFieldDef& f = m_def.fields.at(r);
        auto* name = new QTableWidgetItem(f.name);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(r, 0, name);
        m_grid->setItem(r, 1, new QTableWidgetItem(f.caption));
        m_grid->setItem(r, 2, new QTableWidgetItem(QString::number(f.width)));
        for (int c : {3, 4}) {
            auto* check = new QTableWidgetItem;
            check->setFlags((check->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
            check->setCheckState((c == 3 ? f.visible : f.tpyGroup == 2) ? Qt::Checked : Qt::Unchecked);
            m_grid->setItem(r, c, check);
        }
    }
    m_grid->resizeColumnsToContents();
}

void ZbglFormatEditor::Move(int row, int by)
{
    const int to = row + by;
    if (row < 0 || to < 0 || row >= m_grid->rowCount() || to >= m_grid->rowCount()) return;
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        QTableWidgetItem* a = m_grid->takeItem(row, c);
        QTableWidgetItem* b = m_grid->takeItem(to, c);
        m_grid->setItem(row, c, b);
        m_grid->setItem(to, c, a);
    }
    m_grid->setCurrentCell(to, 0);
}

bool ZbglFormatEditor::Save()
{
    if (!m_s.db || m_def.id == 0) return false;
    QList<RptFieldDef> fields;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        RptFieldDef f;
        f.name = m_grid->item(r, 0)->text();
        for (const RptFieldDef& was : m_def.fields)
            if (was.name == f.name) f = was;
        f.caption = m_grid->item(r, 1)->text();
        bool ok = false;
        const int width = m_grid->item(r, 2)->text().trimmed().toInt(&ok);
        if (!ok || width < -1) {
            tell(m_s, QStringLiteral("栏目[%1]的宽度必须是整数。").arg(f.name));
            return false;
        }
        f.width = width;
        f.visible = m_grid->item(r, 3)->checkState() == Qt::Checked;
        f.tpyGroup = m_grid->item(r, 4)->checkState() == Qt::Checked ? 2 : 0;
        fields.append(f);
    }
    try {
        rptdefs::SaveFields(*m_s.db, m_def.id, fields);
    } catch (const std::exception& e) {
        tell(m_s, QStringLiteral("保存格式出现异常，原因为[") + reason(e) + u']', mb::Critical);
        return false;
    }
    m_def.fields = fields;
    return true;
}

// --- ZbglMaintDialog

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
        if (ok) AddGroup(name);
    });
    connect(rename, &QPushButton::clicked, this, [this] {
        const QListWidgetItem* item = m_list->currentItem();
        if (!item) return;
        bool ok = false;
        const QString name = QInputDialog::getText(this, QStringLiteral("分组改名"), QStringLiteral("分组名称"),
                                                   QLineEdit::Normal, item->text(), &ok);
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
    if (!m_s.db) return;
    try {
        m_groups = rptdefs::Groups(*m_s.db, m_sysId);
    } catch (const std::exception& e) {
        tell(m_s, reason(e), mb::Critical);
    }
    for (const rptdefs::RptGroup& g : m_groups) {
        m_list->addItem(g.name);
        if (g.name == select) m_list->setCurrentRow(m_list->count() - 1);
    }
}

int ZbglMaintDialog::numberOf(const QString& name) const
{
    for (const rptdefs::RptGroup& g : m_groups)
        if (g.name == name) return g.number;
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
