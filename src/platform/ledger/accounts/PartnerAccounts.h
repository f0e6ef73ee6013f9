#pragma once
// The accounts a partner's amounts go to when a document names none: the
// receivable (payable) and the advance account of a partner in a currency,
// and the default account of fees. They come from the settings tables:
// the side's control accounts (Ap_CtrlCode), kept by the item the option
// CtlKMRefer of that side chooses, else the side's basic accounts
// (Ap_InputCode). Everything is read at each call (a book: once per
// partner, in one statement); an empty text, never an error, when nothing
// matches. Database failures pass to the caller.
#include "platform/ledger/accounts/InputCodes.h"
#include "platform/session/Side.h"

#include <QList>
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

// What one partner's accounts on a side are chosen from, read in one
// statement: the side's CtlKMRefer, the control rows the partner could be
// kept under (its class, itself, its district class) and the basic rows.
// A writer that posts many rows reads one book per partner instead of
// three or four statements per account. It holds what was stored when
// read: keep it no longer than the transaction it was read in.
class PartnerAccountBook {
public:
    static PartnerAccountBook read(Db& db, Side side, const QString& partner);

    // As PartnerAccount.
    QString account(PartnerAccountKind kind, const QString& localCurrency, const QString& currency) const;
    // As DefaultAccount.
    QString defaultAccount() const;

private:
    struct ControlRow {
        int itag = 0;
        QString key, code, codeCurrency, advance, advanceCurrency;
    };
    int m_mode = 1;
    QString m_key;  // the control row's key in the side's mode
    QList<ControlRow> m_control;
    QList<InputCodeRow> m_basic;  // in cNum order
};

}  // namespace arap
