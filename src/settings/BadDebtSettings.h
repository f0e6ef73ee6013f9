#pragma once
// The parameters of the bad-debt provision (Ar_BadPara, one row, the
// receivables side only): the method they belong to, the rate (methods 1
// and 2), the opening balance, the provision account and its contra
// account. The rates by age of method 3 are an interval list
// (settings/IntervalList.h). Once this year's provision is made, or a bad
// debt has occurred or been recovered, the parameters are read only.
#include <QString>
#include <QStringList>

namespace arap {

struct Session;

struct BadDebtParams {
    bool found = false;  // the stored row belongs to the method
    QString rate;        // per cent; below 1 with three decimals
    QString balance;     // "####0.00"
    QString account;
    QString contra;
    // Why the page is read only, in the order they are told; empty: editable.
    QStringList locks;
};

// The stored parameters of the method; a row of another method shows
// nothing and locks nothing.
BadDebtParams LoadBadDebtParams(const Session& s, int method);

// The check of an account box when it is left: empty passes; an unknown
// account or one that is not a leaf is refused.
QString BadDebtAccountLeaveRefusal(const Session& s, const QString& text);

struct BadDebtInput {
    int method = 0;
    bool rateShown = false;
    QString rate;
    QString balance;
    QString account;
    QString contra;
    int ageLines = 0;  // lines of the rate grid (method 3)
};

struct BadDebtConfirm {
    QString message;   // the refusal, or "储存完毕"
    int flags = 0;
    int focus = -1;    // the box to go back to; -1: none
    bool clearBox = false;
    bool stored = false;
    QString cancelNo;  // the provision's processing number as stored
};

// Checks the boxes and stores the row in one transaction: a new row draws
// its processing number ("HZ"), an existing one keeps it. Throws the
// database's error after rolling back.
BadDebtConfirm ConfirmBadDebt(const Session& s, const BadDebtInput& in);

}  // namespace arap
