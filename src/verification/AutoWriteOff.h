#pragma once
// The automatic write-off: every partner of the chosen range that has both
// open receipts (payments) and open bills is locked in turn, its open
// settlement lines are paired greedily with its bills (oldest line first,
// bills by due date, no cash discount, nothing split off) and the pairs are
// posted as one batch by the write-off engine; one report row per partner.
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "platform/refer/ReferFilter.h"
#include "platform/session/Progress.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace arap {

struct Session;
class cLsCancel;

// What the conditions window hands over.
struct AutoHxConditions {
    ReferFilter settle;        // the settlement documents (view columns)
    ReferFilter bills;         // the bills (view columns)
    ReferFilter settleAmount;  // on iAmount_f; narrows only the partner's own query
    ReferFilter billAmount;    // on iAmount_f; likewise
    ReferFilter billCode;      // on cCode, the bills' account range
    bool join = false;         // the settlement condition names the document head's fields
    QString settleType;        // "48" or "49": never offered as a bill
    QDate hxDate;
};

struct AutoHxRow {
    QString code;
    QString name;
    QString text;  // the total written off "#,##0.00", the engine's text or the lock refusal
    bool posted = false;
    Money total;
};

struct AutoHxResult {
    std::vector<AutoHxRow> rows;
    // A database error that stopped the run (the rows before it stand).
    QString error;
    bool nothingToSettle() const { return rows.empty() && error.isEmpty(); }
};

inline const QString kAutoHxLocked = QStringLiteral("被其他用户锁定");
inline const QString kAutoHxNothing = QStringLiteral("没有可以结算的单据！");
inline const QString kAutoHxCaption = QStringLiteral("自动核销报告");

// Called before each partner: partners done, partners in all, the label
// ("正在处理客户C001 name"). Once with (0, 0, "") before the selection.
using AutoHxProgress = Progress;

AutoHxResult AutoWriteOff(const Session& s, const AutoHxConditions& c, const AutoHxProgress& progress = {});

// The partners with something on both sides, in code order: fills the
// connection's work tables HxTmp1 (open settlement sum per partner) and
// HxTmp2 (open bill sum, the own type left out) and reads their join.
RecordSet AutoHxPartners(const Session& s, const AutoHxConditions& c);

}  // namespace arap
