#pragma once
// The module's commands: every id of both sides with the function it runs,
// whether it is refused while the year is carried forward, the claim taken
// in front of it and the first window it opens. The main window's
// dispatcher (m_oMenu_OnCommand) runs the rows.
#include <QList>
#include <QString>
#include <QVariantMap>

namespace arap {

enum class CommandAction {
    // Claim (when the row names one) and show the first window; the window
    // releases the claim when it closes.
    Window,
    // Claim, show the editor modally, release the claim once it returns.
    ClaimedEditor,
    InitialSettings,
    Options,
    BadDebtProvision,
    BadDebtOccurrence,
    BadDebtRecovery,
    BadDebtQuery,
    MonthEnd,
    CancelClosing,
    Reconciliation,
    RemoteTransfer,
    ReceiptEntry,
    // "FIXME"/"CLOSEME": show or hide the command tree.
    TreeSwitch,
};

struct CommandRow {
    QString id;        // whole and upper case: "AR10101"
    QString function;  // the function's name, for people reading logs and tests
    CommandAction action = CommandAction::Window;
    // Refused while this year's data is carried forward.
    bool yearCheck = false;
    // The claim: the system id followed by this code, or the whole name
    // when claimWhole is set ("AS028Q").
    QString claim;
    bool claimWhole = false;
    // The first window on the receivables and the payables side (the same
    // name when the sides share it); empty for rows that open no window.
    QString windowAR;
    QString windowAP;
    bool modal = false;
    // Public members set on the window before it shows.
    QVariantMap members;
};

// Every row, both sides.
const QList<CommandRow>& CommandTable();
// The row of an id compared as a whole in upper case; none for an id that
// matches nothing.
const CommandRow* FindCommand(const QString& cMenuId);

// The claim of a row for the running side ("" when it takes none).
QString CommandClaim(const CommandRow& row, const QString& sysId);
// The first window of a row for the running side.
QString CommandWindow(const CommandRow& row, const QString& sysId);

// Names under which later work registers windows the commands open.
inline const QString kBillDesignWindow = QStringLiteral("BillDesign.clsBillDesign");
inline const QString kBillSetupWindow = QStringLiteral("ZorvBillComponent.clsBillComponent");

}  // namespace arap
