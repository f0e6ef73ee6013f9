#pragma once
// The system side of the demo: account set "001" of the year with the demo
// company in its account database, a supervisor and an ordinary user whose
// customer and department data rights are switched on and limited. The
// passwords are the caller's (no password is built in).
#include <QString>

namespace arap {

class Db;

namespace demo {

inline const QString kAccId = QStringLiteral("001");
inline const QString kSupervisor = QStringLiteral("lixy");   // 李秀英, 财务部
inline const QString kUser = QStringLiteral("liuyang");      // 刘洋, 销售一部
// The customers (iid 1-10, C001-C010) and departments the ordinary user may
// work with; "0302" he may only read.
inline constexpr int kUserCustomers = 10;

// Throws Error when the account set and year exist or a password is empty.
// accountUrl: the account database (default: beside the system database or
// on its server, see admin::defaultAccountUrl).
void BuildDemoSystem(Db& sys, const QString& systemUrl, int year, const QString& supervisorPassword,
                     const QString& userPassword, const QString& accountUrl = QString());

}  // namespace demo
}  // namespace arap
