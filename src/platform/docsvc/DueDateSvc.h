#pragma once
// The payment-terms service: the due date of a document from its payment
// terms. The terms period (AccountPeriod, by id) adds its days; without
// one, the payment condition (by name) lends its own terms period or else
// its credit days; without either the due date is the document date.
#include <QDate>
#include <QString>

namespace arap {

class Db;

class DueDateSvc {
public:
    explicit DueDateSvc(Db& db) : m_db(db) {}
    QDate DueDate(const QString& accountPid, const QDate& date, const QString& payName) const;

private:
    Db& m_db;
};

}  // namespace arap
