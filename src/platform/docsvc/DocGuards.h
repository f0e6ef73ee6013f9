#pragma once
// The guards a document service enforces itself, as small interfaces so the
// service is tested without a login: data rights on partners and
// departments, record locks, and the display templates of a card.
#include "platform/db/RecordSet.h"

#include <QString>
#include <memory>

namespace arap {

class Db;
class PubSvc;

class DocRights {
public:
    virtual ~DocRights() = default;
    // Whether the operator may read (write false) or write the side's
    // partner of the code. An empty code needs no right.
    virtual bool partner(const QString& code, bool write) = 0;
    virtual bool department(const QString& code, bool write) = 0;
};

// The rights of the login as the public service holds them for the session
// (the account set's switches, supervisor, the user's rows).
class PubSvcDocRights : public DocRights {
public:
    explicit PubSvcDocRights(std::shared_ptr<PubSvc> pub) : m_pub(std::move(pub)) {}
    bool partner(const QString& code, bool write) override;
    bool department(const QString& code, bool write) override;

private:
    std::shared_ptr<PubSvc> m_pub;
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
    virtual bool unlock(const QString& type, const QString& key) = 0;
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
