/*
 * Sets up the session a document service works with and answers template and account queries from
 * it; both forms of init end in the same reset, so nothing cached under one session serves the
 * next.
 */
#include "platform/docsvc/DocService.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocNumbering.h"
#include "platform/docsvc/SessionOfLogin.h"
#include "platform/docsvc/StoredCardTemplates.h"

namespace arap {

bool DocService::init(Login& login, std::shared_ptr<Db>& conn, std::shared_ptr<SysInfo>& sysInfo, QString& errText)
{
    std::optional<Session> s = ServiceSessionOfLogin(login, conn, sysInfo, errText);
    // Leaving here keeps the session and caches of an earlier init as they were.
    if (!s) return false;
    init(std::move(*s));
    return true;
}

void DocService::init(Session session)
{
    m_s = std::move(session);
    // Replaces even a memo the passed session brought along.
    m_s.typeMemo = std::make_shared<DocTypeMemo>();
    m_readable.clear();
    m_provisional.clear();
    // Comes last, so an override finds the new session in place and the caches empty.
    afterInit();
}

bool DocService::newCardTemplate(const QString& cardNum, int& vtId, QString& errText)
{
    return newCardTemplateOf(m_s, cardNum, vtId, errText);
}

RecordSet DocService::cardTemplate(const QString& cardNum, int& vtId) { return cardTemplateOf(m_s, cardNum, vtId); }

QStringList DocService::sideAccounts() const
{
    QStringList items;
    // Without a connection the list is empty, just as when no account matches.
    if (!m_s.db) return items;
    const RecordSet rs = m_s.db->query(
        QStringLiteral("SELECT cCode, cCode_name FROM Code WHERE cOther = ? AND bend = 1 ORDER BY cCode"), {m_s.sysId()});
    for (int r = 0; r < rs.recordCount(); ++r)
        items << rs.at(r, QStringLiteral("cCode")).toString() + QLatin1Char(' ') + rs.at(r, QStringLiteral("cCode_name")).toString();
    return items;
}

}  // namespace arap
