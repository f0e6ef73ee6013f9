#pragma once
// The display templates of the cards: those kept in the account database
// (CardTemplates), judged for the operator of a login. The document
// services offer them and the cards show them.
#include "platform/session/Session.h"
#include "platform/docsvc/DocGuards.h"

#include <memory>

namespace arap {

class Db;

class StoredCardTemplates : public CardTemplateSource {
public:
    // Without a connection no template is offered.
    StoredCardTemplates(std::shared_ptr<Db> db, QString userId, bool supervisor);
    int newCardTemplate(const QString& cardNum) override;
    RecordSet cardTemplate(const QString& cardNum, int vtId) override;

private:
    std::shared_ptr<Db> m_db;
    QString m_userId;
    bool m_supervisor = false;
};

// What the document services answer the cards: the display template the
// session's operator may use for a new card (0: none; false with the
// reason when the templates cannot be read), and the layout of one (empty
// without templates).
bool newCardTemplateOf(const Session& s, const QString& cardNum, int& vtId, QString& errText);
RecordSet cardTemplateOf(const Session& s, const QString& cardNum, int vtId);

}  // namespace arap
