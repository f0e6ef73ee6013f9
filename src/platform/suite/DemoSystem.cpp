/*
 * Builds the demo account set first and then the two people who work in it. Empty passwords are
 * refused before anything is created. createAccountSet() is handed the filling of the account
 * database as a callback in its spec, while users, passwords and rights are written afterwards and
 * committed together on the system database.
 */
#include "platform/suite/DemoSystem.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/AccountAdmin.h"
#include "platform/suite/DemoCompany.h"

namespace arap::demo {

void BuildDemoSystem(Db& sys, const QString& systemUrl, int year, const QString& supervisorPassword,
                     const QString& userPassword, const QString& accountUrl)
{
    if (supervisorPassword.isEmpty() || userPassword.isEmpty())
        throw Error(50211, QStringLiteral("demo"), QStringLiteral("口令不能为空。"));
    admin::AccountSetSpec spec;
    spec.accId = kAccId;
    spec.year = year;
    spec.name = QStringLiteral("演示账套");
    spec.company = DemoCompanyName();
    spec.dbUrl = accountUrl;
    spec.fill = [year](Db& account) { BuildDemoAccountData(account, year); };
    admin::createAccountSet(sys, systemUrl, spec);

    Transaction t(sys);
    // A user id that already exists keeps its name and supervisor flag, but the passwords below
    // are set in either case.
    const auto ensureUser = [&sys](const QString& id, const QString& name, bool supervisor) {
        if (sys.scalar(QStringLiteral("SELECT count(*) FROM UA_User WHERE cUser_Id = ?"), {id}).toInt() == 0)
            admin::addUser(sys, id, name, supervisor);
    };
    ensureUser(kSupervisor, QStringLiteral("李秀英"), true);
    ensureUser(kUser, QStringLiteral("刘洋"), false);
    admin::setPassword(sys, kSupervisor, supervisorPassword);
    admin::setPassword(sys, kUser, userPassword);
    admin::allowAccountSet(sys, kSupervisor, kAccId);
    admin::allowAccountSet(sys, kUser, kAccId);
    // Daily work, queries and reports; no settings, options or closing.
    for (const char* id : {"AR102", "AR103", "AR104", "AP103", "AP104"})
        admin::grantRight(sys, kUser, kAccId, QLatin1String(id));
    // Keys are the customers' iid as text, so "1" to "10" are granted and customer 11 onwards gets
    // no grant here.
    for (int iid = 1; iid <= kUserCustomers; ++iid)
        admin::grantDataRight(sys, kUser, kAccId, QStringLiteral("Customer"), QString::number(iid), true, true);
    for (const char* dep : {"03", "0301"})
        admin::grantDataRight(sys, kUser, kAccId, QStringLiteral("Department"), QLatin1String(dep), true, true);
    // The last flag is false here and true in the grants above: this department can be read but
    // not worked on.
    admin::grantDataRight(sys, kUser, kAccId, QStringLiteral("Department"), QStringLiteral("0302"), true, false);
    t.commit();
}

}  // namespace arap::demo
