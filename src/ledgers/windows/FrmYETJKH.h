#pragma once
// The ledger conditions: the user picks a ledger kind and the fields that
// kind needs (account, query object, months, balance range and direction,
// statistic item, detail object, item class, account and item ranges). OK
// claims the ledger function, writes the request into the target window,
// shows it and fills its selectors, which runs its first query.
#include "ledgers/LedgerRequest.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace arap {

struct WindowRequest;
class WindowRegistry;
class XmCombos;

class FrmYETJKH : public QDialog {
    Q_OBJECT
public:
    explicit FrmYETJKH(QWidget* parent = nullptr);
    ~FrmYETJKH() override;

    // The target window: "FrmYEKMCX" (balance tables) or "FrmYEKMMXZ".
    QString SCXform;
    bool balanceTarget() const;

    // Load steps 1-5 for the target.
    void Start();
    // The kind list's click.
    void SelectKind(int index);
    void DetailObjectClick();
    void StatisticClick(bool partnerOption);
    void StartMonthClick();
    void EndMonthClick();
    void AccountClick();
    void ItemClassClick();
    void ToggleAccountRange();
    void ToggleItemRange();
    // The reference of the object field (button or F2).
    void ReferClick();
    void OkClick();
    void CancelClick();

    // Height in twips as the window sets it.
    int heightTwips() const { return m_heightTwips; }
    // The top (twips) of the object row's label, field and button.
    QList<int> objectRowTops() const;

    QListWidget* List1 = nullptr;
    QComboBox *Combkm, *Combyf1, *Combyf2, *CombItem1, *CombXM, *Combo1;
    QLineEdit *TxtItem, *Txtye1, *Txtye2;
    QToolButton* ComdCZ = nullptr;
    QLabel *LblItem, *LblKm, *LblMonth, *LblYe, *LblFx, *LblDetail, *LblXM;
    QList<QLabel*> separators;  // "━━━" of the months and of the bounds
    QCheckBox *Chkfx1, *Chkfx2, *ChkXYED, *ChkJZPZ;
    QRadioButton *OptKH, *OptCXXM, *OptJe, *OptYe;
    QPushButton *Comdkm, *ComdXM, *ComdQR, *ComdQX;
    QFrame* Frame4 = nullptr;
    QListWidget* SelList = nullptr;
    XmCombos* XmCombos1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    bool onAp() const { return m_sysId == QLatin1String("AP"); }
    QString partner() const;
    QString claimName() const;
    // A stop after the claim: the button again, and the claim given back
    // unless the target window holds it.
    void stopAfterClaim();
    bool targetOpen() const;
    void setHeightTwips(int twips);
    void placeObjectRow(bool firstRow);
    bool detailShowsPartner() const;
    void setDetailEntries(const QStringList& entries);
    // The code of the object text for the kind ("" none).
    QString objectCode(int kind, const QString& text) const;
    // Writes the request into the target window (balance or detail), shows
    // it and fills its selectors, which runs its first query.
    template <class Target>
    void writeRequest(Target* target, const LedgerRequest& request, int kind, const QString& period);

    QString m_sysId;
    int m_heightTwips = 4080;
    bool m_objectFirstRow = false;
    QGridLayout* m_grid = nullptr;
};

// The opener of "FrmYETJKH": the conditions of the target named in the
// request's "SCXform" (the kind in "List1" when given). A target not
// provided yet answers as the registry does before anything opens.
int OpenLedgerConditions(const WindowRequest& request);

}  // namespace arap
