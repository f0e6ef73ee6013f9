#pragma once
// The display templates of the card layer handed to the document services:
// the template a new card starts with and the layout of a template, by the
// template tables of the account set and the operator's template rights.
#include "platform/docsvc/DocGuards.h"

#include <memory>

namespace arap {

class Db;

class CardTemplateAdapter : public CardTemplateSource {
public:
    CardTemplateAdapter(std::shared_ptr<Db> db, QString userId, bool supervisor);
    int newCardTemplate(const QString& cardNum) override;
    RecordSet cardTemplate(const QString& cardNum, int vtId) override;

private:
    std::shared_ptr<Db> m_db;
    QString m_userId;
    bool m_supervisor = false;
};

}  // namespace arap
