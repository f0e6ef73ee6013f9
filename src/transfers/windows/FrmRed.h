#pragma once
// Manual red-letter offset "红票对冲" (FrmRed): the open red documents of
// one partner in the upper grid, the open blue ones in the lower, the
// amounts to offset typed, double-clicked or allocated, and the offset
// saved through clsHpdc when both totals agree. The conditions window
// (FrmRedTJ) sets the partner, currency, rate and date and calls Filter;
// the window holds the partner's record lock from each refresh until the
// next one or its close.
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "platform/refer/ReferFilter.h"
#include "platform/suite/ColSet.h"
#include "transfers/TransferHelpers.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QWidget>

class QAction;
class QToolBar;

namespace arap {

class BigButtonBar;
class clsHpdc;
class FrmRedTJ;
class VouchList;
class WindowRegistry;

class FrmRed : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString cDwCode MEMBER cDwCode)
    Q_PROPERTY(QString cExchName MEMBER cExchName)
    Q_PROPERTY(double iExchRate MEMBER iExchRate)
    Q_PROPERTY(QDate dDate MEMBER dDate)
public:
    explicit FrmRed(QWidget* parent = nullptr);
    ~FrmRed() override;

    // Set by the conditions window before Filter.
    QString cDwCode;
    QString cExchName;
    double iExchRate = 0;
    QDate dDate;

    // Loads both layouts, keeps the conditions and refreshes.
    void Filter(const ReferFilter& red, const ReferFilter& blue);
    // The same with the conditions window's properties "RedCondition" and
    // "BlueCondition" (its hand-over to an open window).
    Q_INVOKABLE void Filter();
    // Locks the partner and reloads both grids, the red amounts proposed.
    void DoRefresh();
    // The conditions window "过滤" shows again.
    void setConditions(FrmRedTJ* conditions);

    void ToolbarCommand(const QString& key);
    void SelectAllRed();
    void ClearRed();
    void Allocate();
    bool CheckOffset();
    void SaveOffset();
    // Double-clicks on a document row outside the amount column.
    void DoubleClickRed(int row);
    void DoubleClickBlue(int row);
    // The red total less the amounts of the other blue rows.
    Money RestForBlue(int row) const;
    // The offset lines of both grids into the engine, each side's local
    // rounding on a line whose document can take it; false after an error
    // was shown.
    bool CollectSettle(clsHpdc& h);
    // Fills a grid with the records, as the layout lays it out.
    void LoadGrid(VouchList& grid, const RecordSet& rs);

    VouchList& GridRed() const { return *m_gridRed; }
    VouchList& GridBlue() const { return *m_gridBlue; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    const QString& sLockDw() const { return m_lock.held(); }
    ColSet& redLayout() { return m_colRed; }
    ColSet& blueLayout() { return m_colBlue; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyLayout(ColSet& layout, VouchList& grid, QList<ColItem>& shown);
    void LoadGrid(VouchList& grid, const QList<ColItem>& shown, const RecordSet& rs);
    bool lockPartner();
    void loadRed();
    void loadBlue();
    void columns(bool red);
    bool checkRed(int row, QString& text);
    bool checkBlue(int row, QString& text);
    Money total(const VouchList& grid) const;
    Money settle(const VouchList& grid, int row) const;
    Money balance(const VouchList& grid, int row) const;
    bool ap() const;

    VouchList* m_gridRed = nullptr;
    VouchList* m_gridBlue = nullptr;
    QToolBar* TbrCancel = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    QHash<QString, QAction*> m_buttons;
    ColSet m_colRed;
    ColSet m_colBlue;
    // The layouts as the grids were set up (widths compared at closing).
    QList<ColItem> m_shownRed;
    QList<ColItem> m_shownBlue;
    ReferFilter m_red;
    ReferFilter m_blue;
    // The partner and conditions the grids show (those of the lock held).
    QString m_shownDw;
    ReferFilter m_shownRedFilter;
    ReferFilter m_shownBlueFilter;
    PartnerLock m_lock;
    QPointer<FrmRedTJ> m_conditions;
    bool m_ownConditions = false;
    bool m_unloaded = false;
};

// The manual window "frmRed", opened by the conditions window's hand-over.
void RegisterFrmRed(WindowRegistry& registry);

}  // namespace arap
