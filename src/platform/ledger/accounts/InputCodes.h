#pragma once
// The one reader of the basic accounts (Ap_InputCode): one row per role,
// both sides in one table, each side reading its own two columns
// (cArCode/cArCodeName on receivables, cApCode/cApCodeName on payables).
// The settings page, the postings and the partner-account look-ups all
// read it here.
#include "platform/session/Side.h"

#include <QList>
#include <QString>

namespace arap {

class Db;

struct InputCodeRow {
    QString cNum;
    QString code;      // the side's account, Null as ""
    QString currency;  // its currency name column, Null as ""
};

// Every row with the side's account (and, asked for, its currency name),
// in cNum order; empty when the table holds no row. Database failures pass
// to the caller.
QList<InputCodeRow> ReadInputCodes(Db& db, Side side, bool withCurrency = false);

}  // namespace arap
