#pragma once
// The display templates of the cards: those kept in the account database
// (CardTemplates), judged for the operator of a login. The document
// services offer them and the cards show them.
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

}  // namespace arap
