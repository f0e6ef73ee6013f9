/*
 * Edits the document numbering rules in a grid with one row for each rule. Load reads the rules
 * and builds the cells; ruleOfRow turns a row back into a NumberRule, both for the live sample and
 * for Save. Save writes the rows in one transaction and reloads after success. m_loading is shared
 * by Load and the itemChanged handler and keeps changes made in code from being taken for typing.
 * OpenNumberRules wraps the dialog for the window dispatcher and releases the request's claim.
 */
#include "shell/windows/frmNumberRule.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocNumbering.h"
#include "platform/host/FormProxy.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arap {

namespace {

// Clears only the editable flag, so the cell can still be selected with its row.
QTableWidgetItem* fixedCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The flags are set outright without ItemIsEditable: the box can be ticked, but no text can be
// typed beside it.
QTableWidgetItem* flagCell(bool on)
{
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

QString cellText(const QTableWidget* grid, int row, int col)
{
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? item->text().trimmed() : QString();
}

// Needs a fully built row: the two flag cells are dereferenced without a null test, whereas a
// missing text cell reads as empty.
NumberRule ruleOfRow(const QTableWidget* grid, int row)
{
    NumberRule r;
    r.type = cellText(grid, row, frmNumberRule::Type);
    r.name = cellText(grid, row, frmNumberRule::Name);
    r.prefix = cellText(grid, row, frmNumberRule::Prefix);
    bool ok = false;
    r.serialLen = cellText(grid, row, frmNumberRule::SerialLen).toInt(&ok);
    // Text that is no whole number, such as "4a" or an empty cell, becomes length 0, which also
    // blanks the sample.
    if (!ok) r.serialLen = 0;
    r.manual = grid->item(row, frmNumberRule::Manual)->checkState() == Qt::Checked;
    r.retake = grid->item(row, frmNumberRule::Retake)->checkState() == Qt::Checked;
    return r;
}

}  // namespace

frmNumberRule::frmNumberRule(Db& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmNumberRule"));
    setWindowTitle(QStringLiteral("单据编号设置"));
    grdRules = new QTableWidget(0, ColumnCount, this);
    grdRules->setObjectName(QStringLiteral("grdRules"));
    grdRules->setHorizontalHeaderLabels({QStringLiteral("单据类型"), QStringLiteral("类型名称"), QStringLiteral("编号前缀"),
                                         QStringLiteral("流水号长度"), QStringLiteral("允许手工修改"),
                                         QStringLiteral("重号自动重取"), QStringLiteral("编号示例")});
    grdRules->verticalHeader()->hide();
    grdRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRules->horizontalHeader()->setStretchLastSection(false);
    grdRules->setAlternatingRowColors(true);
    connect(grdRules, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // The sample follows the prefix and length as they are typed.
        if (m_loading || (item->column() != Prefix && item->column() != SerialLen)) return;
        const NumberRule r = ruleOfRow(grdRules, item->row());
        // Setting the sample text emits itemChanged again; the flag ends that nested call at once.
        m_loading = true;
        grdRules->item(item->row(), Sample)->setText(r.serialLen > 0 ? r.format(1) : QString());
        m_loading = false;
    });

    auto* note = new QLabel(QStringLiteral("单据编号 = 编号前缀 + 流水号；新单据显示下一个号码，保存时取得。"), this);
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("cmdSave"));
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("cmdQuit"));
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(note, 1);
    buttons->addWidget(save);
    buttons->addWidget(quit);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(grdRules, 1);
    lay->addLayout(buttons);
    Load();
    resize(760, 360);
}

void frmNumberRule::Load()
{
    // setItem emits itemChanged too. Without the flag, placing the prefix cell of a new row would
    // run ruleOfRow before the row's flag cells exist and dereference null.
    m_loading = true;
    const QList<NumberRule> rules = readNumberRules(m_db);
    grdRules->setRowCount(int(rules.size()));
    for (int row = 0; row < rules.size(); ++row) {
        const NumberRule& r = rules.at(row);
        grdRules->setItem(row, Type, fixedCell(r.type));
        grdRules->setItem(row, Name, fixedCell(r.name));
        grdRules->setItem(row, Prefix, new QTableWidgetItem(r.prefix));
        auto* len = new QTableWidgetItem(QString::number(r.serialLen));
        len->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdRules->setItem(row, SerialLen, len);
        grdRules->setItem(row, Manual, flagCell(r.manual));
        grdRules->setItem(row, Retake, flagCell(r.retake));
        grdRules->setItem(row, Sample, fixedCell(r.format(1)));
    }
    grdRules->resizeColumnsToContents();
    m_loading = false;
}

// The loop stops at the first refusal and leaves commit uncalled, so rows saved before it do not
// stay. With rows 1 and 2 accepted and row 3 refused, none of the three is stored. The refusal is
// shown after the lambda has ended, so the transaction is not held open while the message waits
// for the user.
bool frmNumberRule::Save()
{
    QString refusal;
    const bool ran = Guarded(QStringLiteral("保存"), [&] {
        Transaction t(m_db);
        for (int row = 0; row < grdRules->rowCount() && refusal.isEmpty(); ++row)
            refusal = saveNumberRule(m_db, ruleOfRow(grdRules, row));
        if (refusal.isEmpty()) t.commit();
    });
    if (!ran) return false;
    if (!refusal.isEmpty()) {
        SysMsgBox(refusal, mb::Exclamation);
        return false;
    }
    // Shows the rules as they now stand in the database, with their samples rebuilt.
    Load();
    return true;
}

// Without an account connection no dialog opens and the result is 0, but the claim is released on
// that path as well.
int OpenNumberRules(const WindowRequest& request)
{
    Globals& g = globals();
    int result = 0;
    if (g.gDb.Conn) {
        frmNumberRule w(*g.gDb.Conn, g.gFrmProxy ? g.gFrmProxy->frameWindow() : nullptr);
        result = ShowModal(&w);
    }
    ReleaseWindowClaim(request.claim);
    return result;
}

}  // namespace arap
