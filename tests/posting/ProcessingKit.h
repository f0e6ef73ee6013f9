#pragma once
// A small account set for the processings that create documents: one login
// (for "SYSLOCK2") and a second one to hold it, customers and vendors,
// settlement styles, accounts; audited documents made through the services,
// and the state of the module's tables as text to compare before and after.
#include "platform/db/Db.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/Guards.h"
#include "platform/session/Session.h"
#include "posting/GeneratedBills.h"
#include "support/LoginEnv.h"
#include "support/ScriptedSink.h"

#include <QDomDocument>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }

namespace arap::test {

// Record locks that are always free.
class FreeLocks : public DocLocks {
public:
    bool lock(const QString&, const QString&, const QString&, const QString&, const QString&) override { return true; }
    bool unlock(const QString&, const QString&) override { return true; }
};

class ProcessingFixture : public ::testing::Test {
protected:
    ProcessingFixture();

    // The operator's session of the side; logged in as the first user once
    // logIn() was called (the system lock is then taken through the login).
    Session session(Side side = Side::AR) const;
    // Logs the two users in (passwords are hashed at full cost, so only
    // the tests of the lock do).
    void logIn();
    static QDate day(int month, int d) { return QDate(2025, month, d); }

    // An audited other document made and audited through the service; its
    // number.
    // A currency other than the local one takes the rate (local = amount x
    // rate). Lines, when given, are the service's rows as they stand.
    QString otherDoc(Side side, const QString& type, const QString& partner, const char* amount, bool debit,
                     const QDate& date = day(3, 10), const QString& currency = QString(), int rate = 1,
                     const QDomDocument& lines = QDomDocument());
    // An audited receipt or payment with one line per (kind, amount); its
    // bill.
    GeneratedBill closeBill(Side side, const QString& type, const QString& partner,
                            const std::vector<std::pair<int, const char*>>& lines, const QDate& date = day(3, 10),
                            const QString& currency = QString(), int rate = 1);

    // An audited sales invoice "26" of C001 with one line per amount
    // (local currency); its number and line ids.
    std::pair<QString, std::vector<qint64>> salesInvoice(const std::vector<int>& amounts, const QDate& date = day(3, 10));

    // An audited purchase invoice "01" (an outsourcing invoice "11") of V001
    // with one line per amount (local currency); its number and line ids.
    std::pair<QString, std::vector<qint64>> purchaseInvoice(const std::vector<int>& amounts, const QDate& date = day(3, 10),
                                                            bool outsourcing = false);

    // An audited contract settlement ("60") of the customer C001 with one
    // line per amount; its number.
    QString contractSettlement(const std::vector<const char*>& amounts, const QDate& date = day(3, 10));

    // Every row of the tables a processing writes, as text.
    QString snapshot() const;
    // The module's invariants after processings, as text ("" when all hold).
    QString broken() const;
    int count(const QString& sql, const SqlParams& params = {}) const;
    // The open amount of an other document (by cLink) and of a receipt or
    // payment line.
    Money openOf(const QString& link) const;
    Money lineOpen(qint64 id) const;
    // How many hold "SYSLOCK2" now.
    int systemLockClaims();

    LoginEnv env;
    std::shared_ptr<Login> login;
    std::shared_ptr<Login> other;  // a second user
    std::shared_ptr<Db> conn;
    std::shared_ptr<ScriptedSink> sink = std::make_shared<ScriptedSink>();
    QString operatorName = QStringLiteral("O'Neil 王");
};

Money money(const char* text);

}  // namespace arap::test
