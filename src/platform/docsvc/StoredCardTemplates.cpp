/*
 * Answers the cards' template questions by building a short-lived CardTemplates over the shared
 * connection for each call, with the operator and supervisor flag fixed at construction.
 */
#include "platform/docsvc/StoredCardTemplates.h"

#include "platform/db/Error.h"
#include "platform/db/Db.h"
#include "platform/suite/CardTemplates.h"

namespace arap {

StoredCardTemplates::StoredCardTemplates(std::shared_ptr<Db> db, QString userId, bool supervisor)
    : m_db(std::move(db)), m_userId(std::move(userId)), m_supervisor(supervisor)
{
}

int StoredCardTemplates::newCardTemplate(const QString& cardNum)
{
    if (!m_db) return 0;
    return CardTemplates(*m_db, m_userId, m_supervisor).newCardTemplate(cardNum);
}

RecordSet StoredCardTemplates::cardTemplate(const QString& cardNum, int vtId)
{
    if (!m_db) return RecordSet();
    return CardTemplates(*m_db, m_userId, m_supervisor).cardTemplate(cardNum, vtId);
}

bool newCardTemplateOf(const Session& s, const QString& cardNum, int& vtId, QString& errText)
{
    errText.clear();
    try {
        vtId = s.templates ? s.templates->newCardTemplate(cardNum) : 0;
        return true;
    } catch (const Error& e) {
        // An Error becomes text and the id goes back to 0, so a failed read leaves no earlier id
        // with the caller.
        errText = e.description();
        vtId = 0;
        return false;
    }
}

RecordSet cardTemplateOf(const Session& s, const QString& cardNum, int vtId)
{
    // Id 0 is the answer for no template, so the source is not asked for it.
    if (!s.templates || vtId == 0) return RecordSet();
    return s.templates->cardTemplate(cardNum, vtId);
}

}  // namespace arap
