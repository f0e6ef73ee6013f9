#pragma once
// Manual verification "单据核销" (FrmHx): the open settlement lines of one
// partner over his open bills, the amounts typed or allocated, and the
// write-off saved. Every rule and the save belong to the write-off sheet
// (HxSheet); the window shows the sheet's cells and its refusals, holds
// the partner's record lock and the claim of manual verification.
#include "platform/refer/ReferFilter.h"
#include "platform/suite/ColSet.h"
#include "shell/clsTask.h"
#include "verification/HxSheet.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;

namespace arap {

class BigButtonBar;
class MidRateTable;
class VouchList;

class FrmHx : public QWidget {
    Q_OBJECT
public:
    explicit FrmHx(QWidget* parent = nullptr);
    ~FrmHx() override;

    // Set by the openers before the first refresh.
    QString cDwCode;
    QString cRPFlag;
    bool bSameHx = true;
    QString cJSDExchName;
    double iJSDExchRate = 0;
    int CancelMode = 1;
    QDate dHxDate;
    QComboBox* CombDw = nullptr;

    // The column layouts, each grid set up from its own.
    void InitHead();
    // 1: the settlement filter, 2: the bill filter.
    void SetFilter(int which, const ReferFilter& filter);
    void Filter(const ReferFilter& settleFilter, const ReferFilter& billFilter);
    void DoRefresh();
    void DoRefresh1();
    void DoRefresh2();
    // Loads the middle-currency rates; false after saying why not.
    bool initMid();
    bool midLoaded() const { return m_mid != nullptr; }
    // A new settlement document: its rates are loaded afresh.
    void forgetRates()
    {
        m_mid.reset();
        m_sheet.mid.reset();
    }

    // Takes over the claim its opener took; released when the window closes.
    void adoptClaim(const QString& claim);
    void ButtonClick(const QString& key, const QString& menuKey = QString());
    // A pick in CombDw (its item index), as the user makes it.
    void PickPartner(int index);

    HxSheet& sheet() { return m_sheet; }
    VouchList& GridJsd() const { return *m_gridJsd; }
    VouchList& GridVouch() const { return *m_gridVouch; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    const ReferFilter& settleFilter() const { return m_filter1; }
    const ReferFilter& billFilter() const { return m_filter2; }
    QString lockedPartner() const { return m_locked; }
    ColSet& settleLayout() { return m_colJsd; }
    ColSet& billLayout() { return m_colVouch; }
    const MidRates* midRates() const { return m_mid.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum Which { Both, SettleOnly, BillsOnly };
    void refresh(Which which);
    bool lockPartner();
    void SetupGrid(HxGridKind kind);
    // Reads one grid's rows with its filter and layout into the sheet and the grid.
    void loadGrid(HxGridKind kind);
    void FillHxGrid(HxGridKind kind);
    void copyCells(const HxAnswer& answer);
    bool show(const HxAnswer& answer);
    bool checkCell(HxGridKind kind, int row, const QString& field, QString& text);
    void activate(HxGridKind kind, int row, const QString& field);
    void columns(HxGridKind kind);
    void save();
    // Says what the save wrote and offers its voucher.
    void reportSaved(const Session& s, const cLsCancel& batch);
    void showRates();
    VouchList& gridOf(HxGridKind kind) const { return kind == HxGridKind::Settle ? *m_gridJsd : *m_gridVouch; }
    ColSet& layoutOf(HxGridKind kind) { return kind == HxGridKind::Settle ? m_colJsd : m_colVouch; }

    VouchList* m_gridJsd = nullptr;
    VouchList* m_gridVouch = nullptr;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    QHash<QString, QAction*> m_buttons;
    ColSet m_colJsd;
    ColSet m_colVouch;
    // The layouts as the grids were set up (widths compared at closing).
    QList<ColItem> m_shownJsd;
    QList<ColItem> m_shownVouch;
    ReferFilter m_filter1;
    ReferFilter m_filter2;
    QString m_locked;
    HxSheet m_sheet;
    std::shared_ptr<MidRateTable> m_mid;
    TaskClaim m_claim;
    bool m_unloaded = false;
};

class WindowRegistry;
// "FrmHx" and the verification conditions "FrmHxTJ" (FrmHxTJ.h).
void RegisterHxWindows(WindowRegistry& registry);

}  // namespace arap
