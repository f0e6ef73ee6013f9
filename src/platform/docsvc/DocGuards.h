#pragma once
// The login's own implementations of the guards a document service
// enforces itself (platform/session/Guards.h), and the texts of a refusal.
#include "platform/db/SqlValue.h"
#include "platform/session/Guards.h"
#include "platform/session/Session.h"
#include "platform/session/Side.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

namespace arap {

class Db;
class DocLockSvc;
class RightsSvc;

// The login's data rights (RightsSvc), checked only where the account set
// switches them on: partners by CustAuthCtrl (AR) / VendAuthCtrl (AP),
// departments by DeptAuthCtrl.
class RightsSvcDocRights : public DocRights {
public:
    RightsSvcDocRights(std::shared_ptr<RightsSvc> svc, Side side, bool partnersOn, bool departmentsOn)
        : m_svc(std::move(svc)), m_ap(side == Side::AP), m_partnersOn(partnersOn), m_departmentsOn(departmentsOn)
    {
    }
    bool partner(const QString& code, bool write) override;
    bool department(const QString& code, bool write) override;

private:
    std::shared_ptr<RightsSvc> m_svc;
    bool m_ap;
    bool m_partnersOn;
    bool m_departmentsOn;
};

// The refusals of a missing right: "您没有使用客户[" + code + " " + name +
// "]写的权限。" (vendors and departments alike), with the name read on db.
QString partnerRightRefusal(Db& db, bool ap, const QString& code, bool write);
QString departmentRightRefusal(Db& db, const QString& code, bool write);
// The refusal of a write on the session's partner and department, the
// partner's first; "" when the session may write both (or checks none).
QString writeRightRefusal(const Session& s, const QString& partner, const QString& department);
// The refusal of a stored document the operator may not read, by a text
// that names nothing it holds; "" when he may.
QString readRightRefusal(const Session& s, const QString& partner, const QString& department);
// The refusal of a write to a stored document, before anything about its
// state is said: the read right first, then the write right.
QString storedWriteRefusal(const Session& s, const QString& partner, const QString& department);

// Which partners and departments the session's operator may read, asked
// once per pair for the life of a service.
class ReadableCache {
public:
    bool mayRead(const Session& s, const QString& partner, const QString& department);
    void clear() { m_known.clear(); }

private:
    QHash<QString, bool> m_known;
};

// The key column of the first row of an ordered query (without LIMIT)
// whose partner and department (columns cDwCode, cDeptCode) the operator
// may read, reading a page at a time; "" when none.
QString firstReadable(const Session& s, const QString& sql, const SqlParams& params, const QString& keyColumn,
                      const std::function<bool(const QString& partner, const QString& department)>& mayRead);

// The login's record-lock service: locks held by the session in the
// system database, seen by every work station.
class DocLockSvcLocks : public DocLocks {
public:
    explicit DocLockSvcLocks(std::shared_ptr<DocLockSvc> svc) : m_svc(std::move(svc)) {}
    bool lock(const QString& type, const QString& operation, const QString& operatorName, const QString& machine,
              const QString& key) override;
    bool lockForWrite(const QString& type, const QString& operation, const QString& operatorName,
                      const QString& machine, const QString& key) override;
    bool unlock(const QString& type, const QString& key) override;
    bool holds(const QString& type, const QString& key) override;

private:
    std::shared_ptr<DocLockSvc> m_svc;
};

}  // namespace arap
