#pragma once
// The checks of the function guards that need no window: the period check
// of the bad-debt functions, the bad-debt parameters they read, and
// SetMaxCloseMonth, which month-end calls after closing a month.
#include <QString>
#include <optional>

namespace arap {

class Db;
class Login;
struct Globals;

// Whether the login may run the command, by the rule the command tree
// offers commands with: a right on the command, above it or on a function
// below it (a supervisor holds every right; an id outside the function list
// needs none). Empty when it may, else the refusal.
QString CommandRightRefusal(Login& login, const QString& cMenuId);

// "系统登录在启用日期之前，不能执行此项功能！" when the login date's period
// lies before this side's first period, "系统登录月份已经结账，不能执行此项功能！"
// when the login period is already closed; empty when the login may work.
QString LoginPeriodRefusal(const Globals& g);

// "请您先进行坏账的初始设置" and where that setting is made.
QString BadDebtSetupText();

// The one row of Ar_BadPara, or none.
struct BadDebtPara {
    int iJtStyle = 0;
    QString dJtDate;  // empty until this year's provision is booked
};
std::optional<BadDebtPara> ReadBadDebtPara(Db& db);
// Whether Ar_BadAge holds any interval.
bool HasBadDebtAges(Db& db);

// Records the maximum closed month (the last closed period + 1, raised to
// the first period when lower) through the login and reads the system
// information again. On failure says so and returns false.
bool SetMaxCloseMonth();

}  // namespace arap
