/*
 * Supplies the shared item grid with what is particular to inventory accounts: which option picks
 * the items, how they are read, checked and written, and how the columns are headed. The option
 * value from mode() steers reading and headings, while store() and stored() tell the kind of item
 * from the heading already in the grid.
 */
#include "settings/windows/ProductAccountsPage.h"

#include "platform/suite/SysInfo.h"
#include "shell/Globals.h"
#include "shell/Startup.h"
#include "shell/windows/SuperGrid.h"

namespace arap {

ProductAccountsPage::ProductAccountsPage(frmKmset& window) : ItemAccountGrid(window, QStringLiteral("cpkm")) {}

int ProductAccountsPage::mode() const
{
    // Without system information the mode is 0.
    const auto info = sessionSysInfo(globals());
    return info ? info->SaPuKMRefer() : 0;
}

ItemAccountPage ProductAccountsPage::read(const Session& s, int mode) const { return LoadProductAccounts(s, mode); }

QStringList ProductAccountsPage::headers(int mode) const
{
    const bool ap = payables();
    QStringList h;
    if (mode == 1) h << QStringLiteral("类别编码") << QStringLiteral("编码名称");
    else h << QStringLiteral("存货编码") << QStringLiteral("存货名称");
    // The third heading is empty on payables but still present, so the column numbers 2 to 4 hold
    // on both sides.
    if (ap) h << QStringLiteral("采购科目") << QStringLiteral("产品采购税金科目") << QString();
    else h << QStringLiteral("销售收入科目") << QStringLiteral("应交增值税科目") << QStringLiteral("销售退回科目");
    return h;
}

// The sales return column has no width on payables.
QList<int> ProductAccountsPage::widths() const { return {1500, 1800, 1500, 1800, payables() ? 0 : 1500}; }

ItemAccountCheck ProductAccountsPage::check(const Session& s, const QString& text) const
{
    return CheckProductAccount(s, text);
}

void ProductAccountsPage::store(const Session& s, int row)
{
    const auto cell = [this, row](int c) { return m_grid.TextMatrix(row, c); };
    // The kind comes from the loaded heading, not from the option read anew, so the line is
    // written as what the grid shows.
    StoreProductAccounts(s, ProductItemKind(m_grid.TextMatrix(0, 0)), cell(0), cell(2), cell(3), cell(4));
}

QStringList ProductAccountsPage::stored(const Session& s, int row) const
{
    return StoredProductAccounts(s, ProductItemKind(m_grid.TextMatrix(0, 0)), m_grid.TextMatrix(row, 0));
}

}  // namespace arap
