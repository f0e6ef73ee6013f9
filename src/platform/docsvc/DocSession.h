#pragma once
// What a document service needs of the login: the account connection, the
// side, the operator, the login date, the calendar and closing state, the
// options that steer posting, and the guards it enforces itself (data
// rights, record locks). A service keeps a copy for its life; the cards
// make a new service per window, so a closing in between is seen.
#include "platform/db/AccountCalendar.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

namespace arap {

class Db;
class DocLocks;
class DocRights;
class CardTemplateSource;

struct DocSession {
    std::shared_ptr<Db> db;
    QString sysId = QStringLiteral("AR");
    QString operatorId;
    QString operatorName;
    QString machineName;
    QDate loginDate;
    AccountCalendar calendar;
    // Highest closed period of this side; 0 when none is closed.
    int lastClosedPeriod = 0;
    QString localCurrency = QStringLiteral("人民币");
    // Option RegDateRefer: 1 posts on the login date, 0 on the document date.
    int regDateRefer = 0;
    // Rate basis of the account set: true period rates, false daily rates.
    bool fixedExch = true;
    int amountDecimals = 2;

    // Data rights on partners and departments; null: none are checked.
    std::shared_ptr<DocRights> rights;
    // Record locks; cancel audit refuses when there are none to take.
    std::shared_ptr<DocLocks> locks;
    // Display templates of the cards; null: no template is offered.
    std::shared_ptr<CardTemplateSource> templates;

    // Called with each statement a service is about to write; a test
    // throws here to fail the write as the database would.
    std::function<void(const QString& sql)> beforeWrite;

    bool isAp() const { return sysId == QLatin1String("AP"); }
    QString sideLetter() const { return sysId.right(1); }
};

}  // namespace arap
