#pragma once
// "控制科目设置": the receivable (payable) and advance accounts of each
// partner class, partner or district class, as the option CtlKMRefer
// chooses (Ap_CtrlCode). The currency columns stay hidden; an accepted
// account puts its currency beside it.
#include "settings/windows/ItemAccountGrid.h"

namespace arap {

class ControlAccountsPage : public ItemAccountGrid {
    Q_OBJECT
public:
    explicit ControlAccountsPage(frmKmset& window);

protected:
    int mode() const override;
    ItemAccountPage read(const Session& s, int mode) const override;
    QStringList headers(int mode) const override;
    QList<int> widths() const override;
    QList<int> accountColumns() const override { return {2, 4}; }
    ItemAccountCheck check(const Session& s, const QString& text) const override;
    void accepted(int row, int col, const ItemAccountCheck& c) override;
    void store(const Session& s, int row) override;
    QStringList stored(const Session& s, int row) const override;
};

}  // namespace arap
