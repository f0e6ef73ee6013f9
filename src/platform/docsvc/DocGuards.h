#pragma once
// The guards a document service enforces itself, as small interfaces so the
// service is tested without a login: data rights on partners and
// departments, record locks, and the display templates of a card.
#include "platform/db/RecordSet.h"

#include <QString>
#include <memory>

namespace arap {

class Db;
class DocLockSvc;
class RightsSvc;

class DocRights {
public:
    virtual ~DocRights() = default;
    // Whether the operator may read (write false) or write the side's
    // partner of the code. An empty code needs no right.
    virtual bool partner(const QString& code, bool write) = 0;
    virtual bool department(const QString& code, bool write) = 0;
};

// The login's data rights (RightsSvc), checked only where the account set
// switches them on: partners by CustAuthCtrl (AR) / VendAuthCtrl (AP),
// departments by DeptAuthCtrl.
class RightsSvcDocRights : public DocRights {
public:
    RightsSvcDocRights(std::shared_ptr<RightsSvc> svc, const QString& sysId, bool partnersOn, bool departmentsOn)
        : m_svc(std::move(svc)), m_ap(sysId == QLatin1String("AP")), m_partnersOn(partnersOn), m_departmentsOn(departmentsOn)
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

class DocLocks {
public:
    virtual ~DocLocks() = default;
    // True when this session now holds the lock of the type and key; false
    // when another session holds it.
    virtual bool lock(const QString& type, const QString& operation, const QString& operatorName,
                      const QString& machine, const QString& key) = 0;
    // A lock for the span of one write, released before the service call
    // returns: another session's lock of that kind is waited for a moment
    // rather than refused at once.
    virtual bool lockForWrite(const QString& type, const QString& operation, const QString& operatorName,
                              const QString& machine, const QString& key)
    {
        return lock(type, operation, operatorName, machine, key);
    }
    virtual bool unlock(const QString& type, const QString& key) = 0;
};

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

private:
    std::shared_ptr<DocLockSvc> m_svc;
};

// Display templates of the cards (kept by the card control's layer).
class CardTemplateSource {
public:
    virtual ~CardTemplateSource() = default;
    // The display template the operator may use for a new card of the card
    // number; 0 when there is none.
    virtual int newCardTemplate(const QString& cardNum) = 0;
    // The layout of the template, for the card control.
    virtual RecordSet cardTemplate(const QString& cardNum, int vtId) = 0;
};

}  // namespace arap
