/*
 * Fills the hooks of ItemAccountGrid for the control accounts: columns, reading, account check and
 * storing. The grid's columns are code, name, account, currency, advance account, currency. The
 * base class checks a typed account, calls accepted to set its currency, and calls store once the
 * cell is committed; stored brings a line back after a failed write.
 */
#include "settings/windows/ControlAccountsPage.h"

#include "platform/suite/SysInfo.h"
#include "shell/Globals.h"
#include "shell/Startup.h"
#include "shell/windows/SuperGrid.h"

namespace arap {

ControlAccountsPage::ControlAccountsPage(frmKmset& window) : ItemAccountGrid(window, QStringLiteral("kzkm")) {}

int ControlAccountsPage::mode() const
{
    const auto info = sessionSysInfo(globals());
    // Without session information the mode is 0, which gives the partner headings.
    return info ? info->CtlKMRefer() : 0;
}

ItemAccountPage ControlAccountsPage::read(const Session& s, int mode) const { return LoadControlAccounts(s, mode); }

QStringList ControlAccountsPage::headers(int mode) const
{
    const bool ap = payables();
    QStringList h;
    if (mode == 1) h << QStringLiteral("类别编码") << QStringLiteral("编码名称");
    else if (mode == 3) h << QStringLiteral("地区编码") << QStringLiteral("地区名称");
    else if (ap) h << QStringLiteral("供应商编码") << QStringLiteral("供应商简称");
    else h << QStringLiteral("客户编码") << QStringLiteral("客户简称");
    h << (ap ? QStringLiteral("应付科目") : QStringLiteral("应收科目")) << QStringLiteral("币种")
      << (ap ? QStringLiteral("预付科目") : QStringLiteral("预收科目")) << QStringLiteral("币种");
    return h;
}

// Narrow enough for each account's name beside it.
QList<int> ControlAccountsPage::widths() const { return {1500, 2200, 1500, 0, 1500, 0}; }

ItemAccountCheck ControlAccountsPage::check(const Session& s, const QString& text) const
{
    const auto info = sessionSysInfo(globals());
    return CheckControlAccount(s, info && info->SysAppStyle(), text);
}

// An account in column 2 sets the currency in 3, one in column 4 sets 5, so store finds each pair
// matching.
void ControlAccountsPage::accepted(int row, int col, const ItemAccountCheck& c) { m_grid.setTextMatrix(row, col + 1, c.currency); }

void ControlAccountsPage::store(const Session& s, int row)
{
    const auto cell = [this, row](int c) { return m_grid.TextMatrix(row, c); };
    // The kind comes from the loaded heading, not from mode(), so a line is stored under the kind
    // it was read as.
    StoreControlAccounts(s, ControlItemKind(m_grid.TextMatrix(0, 0)), cell(0), cell(2), cell(3), cell(4), cell(5));
}

QStringList ControlAccountsPage::stored(const Session& s, int row) const
{
    return StoredControlAccounts(s, ControlItemKind(m_grid.TextMatrix(0, 0)), m_grid.TextMatrix(row, 0));
}

}  // namespace arap
