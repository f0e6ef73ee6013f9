#pragma once
// What every document service keeps alike: its session (from a login or
// made by the caller), the display templates it offers the cards, the
// at-first and at-last flags of its last load, the provisional numbers it
// handed out, and which partners and departments the operator may read.
#include "platform/db/RecordSet.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/session/Session.h"

#include <QHash>
#include <QStringList>
#include <QString>
#include <memory>

namespace arap {

class Login;
class SysInfo;

class DocService {
public:
    virtual ~DocService() = default;

    // Initialises from the login, which must outlive the service: a null
    // connection becomes the login's account connection and a null SysInfo
    // a new one, both handed back. Data rights, record locks and display
    // templates are the login's.
    bool init(Login& login, std::shared_ptr<Db>& conn, std::shared_ptr<SysInfo>& sysInfo, QString& errText);
    // Initialises with a session the caller made (engines, tests).
    void init(Session session);
    const Session& session() const { return m_s; }
    void setTemplateSource(std::shared_ptr<CardTemplateSource> source) { m_s.templates = std::move(source); }

    // The display template the operator may use for a new card (0: none).
    bool newCardTemplate(const QString& cardNum, int& vtId, QString& errText);
    // The layout of a display template for the card control (empty
    // without templates).
    RecordSet cardTemplate(const QString& cardNum, int& vtId);

    // The side's own leaf accounts as a head's account list offers them:
    // code, a blank, name.
    QStringList sideAccounts() const;

    // Whether the last load reached the first or the last document.
    bool atFirst() const { return m_atFirst; }
    bool atLast() const { return m_atLast; }
    void restoreAtFirst(bool flag) { m_atFirst = flag; }
    void restoreAtLast(bool flag) { m_atLast = flag; }

protected:
    // What a service keeps of its last operations starts afresh with a new
    // session.
    virtual void afterInit() {}

    Session m_s;
    bool m_atFirst = false;
    bool m_atLast = false;
    // The provisional number last handed out per type: a head that still
    // carries it was not typed by the user.
    QHash<QString, QString> m_provisional;
    mutable ReadableCache m_readable;
};

}  // namespace arap
