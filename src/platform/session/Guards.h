#pragma once
// The guards engine code enforces itself, as small interfaces so an engine
// is tested without a login: data rights on partners and departments,
// record locks, and the display templates of a card. The login's own
// implementations live with the services (platform/docsvc/DocGuards.h).
#include "platform/db/RecordSet.h"

#include <QString>

namespace arap {

class DocRights {
public:
    virtual ~DocRights() = default;
    // Whether the operator may read (write false) or write the side's
    // partner of the code. An empty code needs no right.
    virtual bool partner(const QString& code, bool write) = 0;
    virtual bool department(const QString& code, bool write) = 0;
};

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
    // Whether this session holds the lock already (a window took it around
    // the write): the write then neither takes nor gives it back.
    virtual bool holds(const QString& type, const QString& key)
    {
        (void)type;
        (void)key;
        return false;
    }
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
