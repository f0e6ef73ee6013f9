#pragma once
// Data rights on customers, vendors and departments (arap_DataRight of the
// system database): whether the operator may read ("R") or write ("W") the
// records of one code. Partners are granted by their internal id (iid of
// the account database), departments by their code. A supervisor holds
// every right. Whether rights are checked at all is the account set's
// option, decided by the caller.
#include <QString>
#include <memory>

namespace arap {

class Db;

struct RightsScope {
    QString accId;
    QString userId;
    bool supervisor = false;
    QString sysId;
};

class RightsSvc {
public:
    RightsSvc(std::shared_ptr<Db> systemDb, std::shared_ptr<Db> accountDb, RightsScope scope);

    // archive: "Customer", "Vendor" or "Department" (any other archive
    // throws); access "R" reads, anything else writes. An unknown code has
    // no right.
    bool check(const QString& archive, const QString& code, const QString& access);

    const RightsScope& scope() const { return m_scope; }

private:
    std::shared_ptr<Db> m_sys;
    std::shared_ptr<Db> m_acc;
    RightsScope m_scope;
};

}  // namespace arap
