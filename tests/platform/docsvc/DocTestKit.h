#pragma once
// A small account set for the document services and builders that drive
// ApVouchBO the way a card does: blank card, field changes, lines, check,
// save in a transaction, audit, cancel audit, delete.
#include "platform/db/Db.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/session/Session.h"
#include "support/SessionFixture.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <memory>
#include <mutex>
#include <ostream>

// QString in failure messages ("<< err").
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }

namespace arap::test {

// Record locks of several sessions of one account set, in memory.
class LockBook {
public:
    bool lock(int session, const QString& type, const QString& key);
    bool unlock(int session, const QString& type, const QString& key);
    int heldBy(int session) const;
    int held() const;

private:
    mutable std::mutex m_mutex;
    QMap<QPair<QString, QString>, int> m_held;
};

class BookLocks : public DocLocks {
public:
    BookLocks(std::shared_ptr<LockBook> book, int session) : m_book(std::move(book)), m_session(session) {}
    bool lock(const QString& type, const QString&, const QString&, const QString&, const QString& key) override
    {
        return m_book->lock(m_session, type, key);
    }
    bool unlock(const QString& type, const QString& key) override { return m_book->unlock(m_session, type, key); }

private:
    std::shared_ptr<LockBook> m_book;
    int m_session;
};

// Rights by code: everything is allowed until a set is restricted.
class TableRights : public DocRights {
public:
    bool partner(const QString& code, bool write) override;
    bool department(const QString& code, bool write) override;

    bool partnersRestricted = false;
    bool departmentsRestricted = false;
    QSet<QString> readPartners, writePartners, readDepartments, writeDepartments;
};

// The rowsets a card holds.
struct Card {
    QDomDocument head;
    QDomDocument body;

    QString value(const QString& field) const;
    QString line(int row, const QString& field) const;
    int lineCount() const;
};

struct LineSpec {
    QString account;
    QString amountF;
    bool debit = false;
};

struct DocSpec {
    QString side = QStringLiteral("AR");
    bool blue = true;
    QString partner;  // default: the side's first partner
    QString currency;  // empty: local
    QString rate;
    QString amountF = QStringLiteral("100.00");
    QString digest;
    QString date;  // empty: the login date
    QString number;
    QList<LineSpec> lines;
};

class DocFixture : public SessionFixture {
protected:
    void SetUp() override;

    // The session of one login on the side; session 1 unless said.
    Session session(const QString& side, int sessionNo = 1) const;
    std::unique_ptr<ApVouchBO> service(const QString& side, int sessionNo = 1) const;
    static QString typeOf(const QString& side) { return side == QLatin1String("AP") ? QStringLiteral("P0") : QStringLiteral("R0"); }

    // A new card filled through the service's field changes (fails the
    // test when a change is refused).
    Card fill(ApVouchBO& bo, const DocSpec& spec);
    // Saves in a transaction of its own, committed only on success.
    bool save(ApVouchBO& bo, Card& card, bool isNew, QString& err);
    // A saved document; returns its cLink (fails the test otherwise).
    QString create(ApVouchBO& bo, const DocSpec& spec);
    Card load(ApVouchBO& bo, const QString& link, int location = 0, std::optional<bool> bplus = std::nullopt);
    // Audit and cancel audit with the stored version unless one is given.
    bool audit(ApVouchBO& bo, const QString& link, QString& text, const QString& version = QStringLiteral("*"));
    bool cancelAudit(ApVouchBO& bo, const QString& link, QString& text, const QString& version = QStringLiteral("*"));
    bool remove(ApVouchBO& bo, const QString& link, QString& err, const QString& version = QStringLiteral("*"));

    // The accounts own rows fall back on: the control row of C001 and V001
    // (kept by partner) and the basic rows 31, 32, 41 and 50 of both sides.
    void setPartnerAccounts();

    QString storedVersion(const QString& link);
    // Every row of the module's document tables, as text, in key order.
    QString snapshot();
    void setRegDateRefer(int v) { m_regDateRefer = v; }
    void setLastClosed(int p) { m_lastClosed = p; }
    void setLoginDate(const QDate& d) { m_loginDate = d; }

    std::shared_ptr<LockBook> lockBook = std::make_shared<LockBook>();
    std::shared_ptr<TableRights> rights;  // null: no rights checked
    std::shared_ptr<Db> conn;

private:
    int m_regDateRefer = 0;
    int m_lastClosed = 0;
    QDate m_loginDate{2024, 3, 15};
};

}  // namespace arap::test
