#pragma once
// "产品科目设置": the revenue (purchase), tax and, on receivables, sales
// return accounts of each inventory class or inventory, as the option
// SaPuKMRefer chooses (Ap_InvCode). A line whose accounts are all emptied
// loses its row.
#include "settings/windows/ItemAccountGrid.h"

namespace arap {

class ProductAccountsPage : public ItemAccountGrid {
    Q_OBJECT
public:
    explicit ProductAccountsPage(frmKmset& window);

protected:
    int mode() const override;
    ItemAccountPage read(const Session& s, int mode) const override;
    QStringList headers(int mode) const override;
    QList<int> widths() const override;
    QList<int> accountColumns() const override { return {2, 3, 4}; }
    ItemAccountCheck check(const Session& s, const QString& text) const override;
    void store(const Session& s, int row) override;
    QStringList stored(const Session& s, int row) const override;
};

}  // namespace arap
