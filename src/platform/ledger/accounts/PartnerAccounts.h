#pragma once
// The accounts a partner's amounts go to when a document names none: the
// receivable (payable) and the advance account of a partner in a currency,
// and the default account of fees. They come from the settings tables:
// the side's control accounts (Ap_CtrlCode), kept by the item the option
// CtlKMRefer of that side chooses, else the side's basic accounts
// (Ap_InputCode). Everything is read at each call; an empty text, never an
// error, when nothing matches. Database failures pass to the caller.
#include "platform/session/Side.h"

#include <QString>

namespace arap {

class Db;

enum class PartnerAccountKind {
    Receivable,  // receivable on AR, payable on AP: cCtrlCode, rows 31-34
    Advance,     // advance received or paid: cPreCode, rows 41-44
};

// The side's CtlKMRefer: 1 partner classes, 2 partners, 3 district
// classes; 1 when the option is not stored, anything else as stored.
int ControlAccountMode(Db& db, Side side);

// The code the side's control row of a partner is kept under in a mode:
// its class (cCCCode of the customer on AR, cVCCode of the vendor on AP),
// the partner itself, or its district class (cDCCode); empty when the
// partner has none or the mode is none of these.
QString ControlAccountKey(Db& db, Side side, int mode, const QString& partner);

// The partner's account of the kind in the currency (empty: the local
// currency) on the side: its control row's account when that row's
// currency column names the currency; else the basic account, row 31 (41)
// for the local currency, else the one of rows 32-34 (42-44) whose
// currency column names it.
QString PartnerAccount(Db& db, Side side, const QString& localCurrency, PartnerAccountKind kind,
                       const QString& partner, const QString& currency);

// The side's account of income and expense fees: basic row 50.
QString DefaultAccount(Db& db, Side side);

}  // namespace arap
