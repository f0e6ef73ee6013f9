#pragma once
// Contract settlements as the contract component records them (head and
// balance lines, unaudited), for the administration tool, the demo company
// and tests, and the demo company's settlements of both sides.
#include "platform/db/Money.h"
#include "platform/session/Side.h"

#include <QDate>
#include <QList>
#include <QString>

namespace arap {

class Db;

struct SettlementLine {
    Money amount_f;  // negative on a red line
    Money amount;    // local amount; zero: the foreign amount at the rate
    QString invCode;
    QString account;
    double quantity = 0;
    QString digest;
};

struct SettlementSpec {
    Side side = Side::AR;
    QString number;
    QDate date;
    QString partner;
    QString contract;
    QString currency;  // empty: the local currency
    double rate = 1;
    bool opening = false;
    QString department;
    QString person;
    QString digest;
    QString maker;
    QList<SettlementLine> lines;
};

// Stores the settlement with new line keys, in the caller's transaction.
// The head carries the default display and print templates of its card.
// Throws Error when the number is taken, there is no line, a red and a
// blue sign meet on one line or the date is missing.
void AddContractSettlement(Db& account, const SettlementSpec& spec);

// The demo company's settlements of the year: per side a few daily ones
// (one with a red line, one in US dollars) and opening ones dated the
// year before, imported as opening balances. One transaction.
void AddDemoSettlements(Db& account, int year);

}  // namespace arap
