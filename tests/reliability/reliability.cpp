// Several desktops at once on one account set, one of them killed at
// random moments. Worker processes log in and save, modify, audit, cancel
// the audit of and delete other receivable documents of the same two
// customers through the document service, as the cards do; a victim does
// the same while holding claims and a record lock, and is killed with
// SIGKILL, again and again. Afterwards the lifecycle invariants must hold,
// and once the session time-out has passed the killed sessions' claims and
// locks must be gone.
//
//   arap_reliability [--workers N] [--ops N] [--kills N] [--seed N]
//
// The database is that of the tests: SQLite, or PostgreSQL when
// ARAP_TEST_PG_URL names a server. Exits 0 when everything held.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/docsvc/DocXml.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/Login.h"
#include "platform/suite/ProgramStart.h"
#include "platform/suite/Secrets.h"
#include "platform/suite/SessionStore.h"
#include "platform/suite/SysInfo.h"
#include "support/LedgerInvariants.h"
#include "support/LoginEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <optional>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace arap;

namespace {

// Short, so the run waits seconds for the killed sessions to expire.
constexpr int kSessionTimeoutSeconds = 3;
// A tenth of the time-out: the session's last-seen time is renewed about every 300 ms against a
// limit of 3 s, so several beats in a row may be late before a live session counts as dead.
// Raising this towards 3000 makes healthy workers lose their sessions and fails the run.
constexpr int kHeartbeatMs = 300;
const QString kAccId = QStringLiteral("001");
constexpr int kYear = 2025;
// Must match the customers that prepare() inserts. There are only two, so the processes keep
// meeting on the same partners.
const QStringList kPartners{QStringLiteral("C001"), QStringLiteral("C002")};
// killVictim() compares the number of arap_Claim rows with the length of this list. A new victim
// takes the same codes while a dead one may still hold them, so the run relies on these claims not
// shutting each other out.
const QStringList kClaims{QStringLiteral("AR21101"), QStringLiteral("AR0501")};
// Stands in for an empty refusal text. It contains spaces, so the parent has to read a refusal as
// the whole rest of its line.
const QString kNothing = QStringLiteral("(nothing to do, stale or already done)");
// What sessions racing over the same documents may answer each other; the
// lock refusal comes only from a killed session's lock before its time-out.
const QStringList kExpectedRefusals{
    kNothing,
    QStringLiteral("该单据已被其他人修改，请执行刷新功能后再试。"),
    QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。"),
    QStringLiteral("该单据已审核，不能修改。"),
    QStringLiteral("该单据已审核，不能删除。"),
    QStringLiteral("该单据被锁定，请稍侯再试。"),
};

// The parent reads these lines through a pipe, where stdout is buffered in blocks. Without the
// flush a victim's "session" line would stay in the buffer, and killVictim() would wait for it
// until its time-out.
void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// ------------------------------------------------------------------ worker

class Worker {
public:
    // The heart-beat thread starts last, once everything that can be refused has succeeded. A
    // constructor that throws runs no destructor of its class, and a thread still running at that
    // point would end the process through std::terminate.
    Worker(const QString& systemUrl, const QString& userId, unsigned seed) : m_rng(seed), m_user(userId)
    {
        m_login = std::make_shared<Login>(systemUrl);
        // Workers share one user, so the process id keeps their machine names apart.
        m_login->setMachineName(QStringLiteral("PC-%1-%2").arg(userId).arg(QCoreApplication::applicationPid()));
        LoginFields f;
        f.accId = kAccId;
        f.year = kYear;
        f.userId = userId;
        f.password = test::LoginEnv::password(userId);
        f.loginDate = QDate(kYear, 3, 15);
        if (!m_login->LogInWith(QStringLiteral("AR"), f))
            throw std::runtime_error(("login: " + m_login->LastErrorText()).toStdString());
        std::shared_ptr<SysInfo> info;
        QString err;
        // init() fills in m_db, the account set's connection. The queries and transactions of the
        // operations below run on it.
        if (!m_bo.init(*m_login, m_db, info, err)) throw std::runtime_error(("service: " + err).toStdString());
        // The desktop's timer keeps the session alive; here a thread of its
        // own does, so a step that waits on a lock does not stop it.
        m_beat = std::thread([this, systemUrl, session = m_login->SessionId()] {
            // The thread has a connection of its own and shares none with step(), which may be in
            // the middle of a transaction or waiting on a lock.
            auto sys = Db::open(systemUrl);
            while (!m_stop) {
                // The time comes from the database's clock, so processes are compared by one
                // clock. No row updated means that someone has swept this session away as dead;
                // the parent fails the run on any count above zero.
                if (sys->exec(QStringLiteral("UPDATE arap_Session SET dLastSeen = %1 WHERE iSession = ?")
                                  .arg(sys->dialect().utcNow()),
                              {session})
                    == 0)
                    ++lostSessions;
                // Workers also sweep, so the claims and locks of killed sessions can be freed
                // while documents are still being worked on.
                sessions::releaseDeadSessions(*sys);
                QThread::msleep(kHeartbeatMs);
            }
        });
    }

    // Also runs when holdLikeADesktop() throws: destroying a thread that was not joined would end
    // the process. After logOut() the thread is already joined, hence the test. The wait lasts up
    // to about one beat.
    ~Worker()
    {
        m_stop = true;
        if (m_beat.joinable()) m_beat.join();
    }

    // Takes what a card and a window would hold while the work goes on.
    void holdLikeADesktop()
    {
        for (const QString& claim : kClaims)
            if (!m_login->FunctionClaim(claim, kClaimTake))
                throw std::runtime_error(("claim: " + m_login->LastErrorText()).toStdString());
        // The lock has to outlive this object, which ends with the function: killVictim() looks
        // for its row after the process is dead.
        DocLockSvc locks(m_login);
        // The key holds the session's number, so victims do not refuse each other's lock and the
        // checker can later ask for each one by name.
        if (!locks.lock(QStringLiteral("90"), QStringLiteral("结算"), m_user, m_login->MachineName(),
                        {victimKey(m_login->SessionId())}))
            throw std::runtime_error(("lock: " + locks.lastRefusal()).toStdString());
    }

    qint64 session() const { return m_login->SessionId(); }

    // One random operation; its outcome is counted.
    void step()
    {
        QString refusal;
        bool done = false;
        try {
            std::uniform_int_distribution<int> pick(0, 99);
            const int p = pick(m_rng);
            // Out of a hundred draws 35 save, 15 modify, 25 audit, 15 cancel an audit and 10
            // delete; a draw of 60, for example, audits. Saves outnumber deletes, so documents
            // build up for the other operations to meet on.
            if (p < 35) done = save(refusal);
            else if (p < 50) done = modify(refusal);
            else if (p < 75) done = audit(true, refusal);
            else if (p < 90) done = audit(false, refusal);
            else done = remove(refusal);
        } catch (const Error& e) {
            // A thrown error is a fault, not a refusal, and fails the run. Since done is still
            // false, the step is also counted among the refused below, which keeps done plus
            // refused equal to the number of steps.
            ++faults;
            say(QStringLiteral("fault ") + e.description());
        }
        if (done) ++this->done;
        else ++refused[refusal.isEmpty() ? kNothing : refusal];
    }

    void logOut()
    {
        // The beat stops before the log-out. A beat after it could find the session's row gone and
        // report a session lost that had ended as it should.
        m_stop = true;
        m_beat.join();
        m_login->LogOut();
    }

    // Session 17 locks "V17". The victim, the check after the kill and the final check all build
    // the key here, so they mean the same row.
    static QString victimKey(qint64 session) { return QStringLiteral("V%1").arg(session); }

    int done = 0;
    int faults = 0;
    // Atomic because the beat thread counts while the main thread reads; the other counters belong
    // to step() alone.
    std::atomic<int> lostSessions = 0;
    QMap<QString, int> refused;

private:
    // A document as it was when picked. Another process may change or delete it before it is used;
    // the version goes along with an audit or a delete so the service can notice that.
    struct Doc {
        QString link;
        QString version;
    };

    // A stored document, audited or not; none when there is none.
    std::optional<Doc> anyDoc(bool audited)
    {
        // COALESCE makes a NULL checker count as not audited. The pick is made before the
        // operation opens its transaction, which leaves room for the races this run is after.
        const RecordSet rs = m_db->query(
            QStringLiteral("SELECT cLink, Zorvts FROM Ap_Vouch WHERE cFlag = 'AR' AND COALESCE(cCheckMan, '') %1 ''")
                .arg(audited ? QStringLiteral("<>") : QStringLiteral("=")));
        if (rs.isEmpty()) return std::nullopt;
        // Needs at least one row: a distribution from 0 to -1 is undefined, which is why an empty
        // result returned above.
        std::uniform_int_distribution<int> pick(0, rs.recordCount() - 1);
        const int r = pick(m_rng);
        return Doc{rs.at(r, QStringLiteral("cLink")).toString(), rs.at(r, QStringLiteral("Zorvts")).toString()};
    }

    QString amount()
    {
        // From 1.00 to 99999.99. Cents are padded to two digits, so 12305 gives "123.05" and not
        // "123.5".
        std::uniform_int_distribution<int> cents(100, 9999999);
        const int c = cents(m_rng);
        return QStringLiteral("%1.%2").arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0'));
    }

    bool change(QDomDocument& head, QDomDocument& body, const QString& cell, QString& refusal)
    {
        return m_bo.fieldChange(cell, head, body, refusal);
    }

    bool save(QString& refusal)
    {
        // Follows the card: load an empty document, enter the head fields, add a line, enter its
        // account, then check and save in one transaction. The first refusal ends it, and a return
        // before the commit stores nothing.
        QDomDocument head, body;
        int vtId = 0;
        // Four new documents in five are blue, the rest are not.
        std::bernoulli_distribution blue(0.8);
        if (!m_bo.load(loadCondition(0, QString(), blue(m_rng), QStringLiteral("R0"), 0), head, body, vtId, refusal))
            return false;
        std::uniform_int_distribution<int> partner(0, int(kPartners.size()) - 1);
        const QString a = amount();
        if (!change(head, body, headCell(QStringLiteral("cDwCode"), kPartners.at(partner(m_rng))), refusal)
            || !change(head, body, headCell(QStringLiteral("iAmount_f"), a), refusal)
            || !change(head, body, headCell(QStringLiteral("cDigest"), QStringLiteral("并发 ") + m_user), refusal))
            return false;
        int line = 1;
        m_bo.newBodyLine(head, body, line);
        if (!change(head, body, bodyCell(1, QStringLiteral("cCode"), QStringLiteral("6001")), refusal)) return false;
        Transaction t(*m_db);
        if (!m_bo.check(head, body, refusal, true) || !m_bo.save(head, body, refusal, true)) return false;
        // The save writes the new link into the head, and it is the only way here to find the
        // stored row.
        const QString link = rowsetValues(head).value(0).value(QStringLiteral("cLink"));
        // Read before the commit, while no other session can see the document. Afterwards another
        // worker might already have deleted it, the key would come back as 0, and the parent takes
        // 0 for a failure.
        const qint64 key =
            m_db->scalar(QStringLiteral("SELECT Auto_ID FROM Ap_Vouch WHERE cLink = ? AND cFlag = 'AR'"), {link}).toLongLong();
        t.commit();
        // Every new document's key, for the check that none came twice.
        say(QStringLiteral("key %1 %2").arg(key).arg(link));
        return true;
    }

    bool modify(QString& refusal)
    {
        const auto doc = anyDoc(false);
        if (!doc) return false;
        QDomDocument head, body;
        int vtId = 0;
        // The link begins with the two characters of the document type and goes on with the
        // number; audit() splits it the same way.
        if (!m_bo.load(loadCondition(1, doc->link, std::nullopt, doc->link.left(2), 0), head, body, vtId, refusal))
            return false;
        if (rowsetValues(head).value(0).value(QStringLiteral("cLink")).isEmpty()) return false;  // gone meanwhile
        const QString a = amount();
        // Head and line get the same amount, so the document still adds up when it is checked.
        if (!change(head, body, headCell(QStringLiteral("iAmount_f"), a), refusal)
            || !change(head, body, bodyCell(1, QStringLiteral("iAmount_f"), a), refusal))
            return false;
        Transaction t(*m_db);
        if (!m_bo.check(head, body, refusal, false) || !m_bo.save(head, body, refusal, false)) return false;
        t.commit();
        return true;
    }

    bool audit(bool audit, QString& refusal)
    {
        // Auditing picks among the unaudited documents and cancelling among the audited ones. By
        // the time the request arrives another process may have done the same, which ends in a
        // refusal.
        const auto doc = anyDoc(!audit);
        if (!doc) return false;
        const QString condition = auditCondition(doc->link, doc->version, doc->link.left(2), doc->link.mid(2));
        Transaction t(*m_db);
        if (!(audit ? m_bo.audit(condition, refusal) : m_bo.cancelAudit(condition, refusal))) return false;
        t.commit();
        return true;
    }

    bool remove(QString& refusal)
    {
        const auto doc = anyDoc(false);
        if (!doc) return false;
        Transaction t(*m_db);
        if (!m_bo.deleteVouch(deleteCondition(doc->link), refusal, doc->version)) return false;
        t.commit();
        return true;
    }

    // Used by step() and its helpers only, not by the beat thread, so it needs no guard.
    std::mt19937 m_rng;
    QString m_user;
    std::shared_ptr<Login> m_login;
    std::shared_ptr<Db> m_db;
    ApVouchBO m_bo;
    std::atomic<bool> m_stop = false;
    std::thread m_beat;
};

// ops < 0: until killed.
int runWorker(const QString& systemUrl, const QString& user, unsigned seed, int ops, bool victim)
{
    Worker w(systemUrl, user, seed);
    // The holds come before the session line. The parent starts its countdown to the kill on that
    // line and then expects the claims and the lock to exist.
    if (victim) w.holdLikeADesktop();
    say(QStringLiteral("session %1").arg(w.session()));
    for (int i = 0; ops < 0 || i < ops; ++i) w.step();
    // Logging out joins the beat thread, so the count of lost sessions is final when the summary
    // is printed.
    w.logOut();
    // The parent splits these lines at spaces. The refusal text comes last because it may contain
    // spaces itself.
    say(QStringLiteral("summary %1 %2 %3").arg(w.done).arg(w.faults).arg(w.lostSessions));
    for (auto it = w.refused.cbegin(); it != w.refused.cend(); ++it)
        say(QStringLiteral("refused %1 %2").arg(it.value()).arg(it.key()));
    return 0;
}

// ------------------------------------------------------------------ parent

struct Options {
    int workers = 4;
    int ops = 25;
    int kills = 3;
    unsigned seed = 0;
};

class Run {
public:
    // One seed fixes the workers' seeds and the moments of the kills, but not how the processes
    // interleave, so a repeated run may still go differently.
    explicit Run(const Options& o) : m_o(o), m_rng(o.seed) {}

    int main()
    {
        prepare();
        QList<QProcess*> workers;
        for (int i = 1; i <= m_o.workers; ++i) workers << start(QStringLiteral("worker"), m_o.ops, false);
        QList<qint64> killed;
        // Victims come one after another while the workers run in the background, so each kill can
        // fall into the middle of their work.
        for (int k = 0; k < m_o.kills; ++k) killed << killVictim();
        int totalDone = 0, totalFaults = 0, lost = 0;
        QMap<QString, int> refused;
        QMap<qint64, QStringList> keys;  // each new document's key: the documents it was given to
        for (QProcess* p : workers) {
            if (!p->waitForFinished(240000) || p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
                fail(QStringLiteral("a worker did not end well: ") + QString::fromUtf8(p->readAllStandardError()));
            for (const QString& line : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'))) {
                const QStringList f = line.split(QLatin1Char(' '));
                if (f.value(0) == QLatin1String("summary")) {
                    totalDone += f.value(1).toInt();
                    totalFaults += f.value(2).toInt();
                    lost += f.value(3).toInt();
                } else if (f.value(0) == QLatin1String("refused")) {
                    // Takes everything from the third word on: "refused 3 (nothing to do, stale or
                    // already done)" keeps its text whole.
                    refused[line.section(QLatin1Char(' '), 2)] += f.value(1).toInt();
                } else if (f.value(0) == QLatin1String("key")) {
                    keys[f.value(1).toLongLong()] << f.value(2);
                } else if (f.value(0) == QLatin1String("fault")) {
                    say(QStringLiteral("worker fault: ") + line.mid(6));
                }
            }
        }
        for (auto it = refused.cbegin(); it != refused.cend(); ++it) {
            say(QStringLiteral("  refused %1× %2").arg(it.value()).arg(it.key()));
            if (!kExpectedRefusals.contains(it.key())) fail(QStringLiteral("a refusal no race explains: ") + it.key());
        }
        if (totalFaults > 0) fail(QStringLiteral("%1 operations failed with an error").arg(totalFaults));
        if (lost > 0) fail(QStringLiteral("%1 live sessions were declared dead").arg(lost));
        // Without this a run in which every step was refused would pass, with nothing tested.
        if (totalDone == 0) fail(QStringLiteral("no operation was done"));
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            if (it.key() == 0 || it.value().size() > 1)
                fail(QStringLiteral("the key %1 was given to %2").arg(it.key()).arg(it.value().join(QStringLiteral(", "))));

        {
            // The workers have ended and the victims are dead by now, so the books are checked at
            // rest.
            auto account = m_env->account();
            const QString broken = test::brokenInvariants(*account, test::InvariantScope::Full);
            if (!broken.isEmpty()) fail(QStringLiteral("invariants broken:\n") + broken);
        }
        checkFreedAfterTimeout(killed);

        say(QStringLiteral("reliability: %1, %2 workers × %3 operations (%4 done, %5 refused), %6 kills; "
                           "invariants hold, %7 new documents each with a key of its own, killed sessions' "
                           "claims and locks freed after the time-out")
                .arg(test::backendName())
                .arg(m_o.workers)
                .arg(m_o.ops)
                .arg(totalDone)
                .arg(m_o.workers * m_o.ops - totalDone)
                .arg(killed.size())
                .arg(keys.size()));
        return 0;
    }

private:
    // Ends the run; the databases and the workers go with the Run.
    [[noreturn]] static void fail(const QString& why) { throw std::runtime_error(why.toStdString()); }

    void prepare()
    {
        m_env = std::make_unique<test::LoginEnv>(kYear);
        Db& sys = m_env->sys();
        // Both settings are written before the first worker logs in. The time-out must agree with
        // kSessionTimeoutSeconds, from which the final wait is worked out.
        sys.exec(QStringLiteral("UPDATE arap_SysSetting SET cValue = ? WHERE cName = 'SessionTimeout'"),
                 {QString::number(kSessionTimeoutSeconds)});
        sys.exec(QStringLiteral("UPDATE arap_SysSetting SET cValue = '1' WHERE cName = 'HeartbeatInterval'"));
        auto acc = m_env->account();
        acc->exec(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, iid) VALUES "
                                 "('C001', '华东机电', '华东', 1), ('C002', '北方重工', '北方', 2)"));
        acc->exec(QStringLiteral("INSERT INTO code (ccode, ccode_name, cother, bend) VALUES "
                                 "('1122', '应收账款', 'AR', 1), ('6001', '主营业务收入', NULL, 1)"));
        // One user per role: each login is a session of its own anyway.
        m_env->addUser(QStringLiteral("worker"), QStringLiteral("会计"), {QStringLiteral("AR")});
        m_env->addUser(QStringLiteral("victim"), QStringLiteral("断电"), {QStringLiteral("AR")});
        m_env->addUser(QStringLiteral("checker"), QStringLiteral("检查"), {QStringLiteral("AR")});
    }

    // A worker process, owned by the run: one still running when the run
    // ends is killed with it.
    QProcess* start(const QString& user, int ops, bool victim)
    {
        // The process belongs to the run before it starts, so it is cleaned up even when the start
        // fails and throws.
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess* p = m_processes.back().get();
        p->setProgram(QCoreApplication::applicationFilePath());
        // The order is the one main() reads by position: address, user, seed, number of
        // operations, and whether it is a victim.
        p->setArguments({QStringLiteral("--worker"), m_env->systemUrl(), user, QString::number(m_rng()),
                         QString::number(ops), victim ? QStringLiteral("victim") : QStringLiteral("plain")});
        p->start();
        if (!p->waitForStarted(30000)) fail(QStringLiteral("cannot start a worker"));
        return p;
    }

    // Starts a victim, lets it work a random moment and kills it; its
    // session, which must still hold its claims and lock right then.
    qint64 killVictim()
    {
        QProcess* p = start(QStringLiteral("victim"), -1, true);
        qint64 session = 0;
        // Output may arrive in pieces and hold other lines, so whole lines only are read until one
        // names the session; 0 means not yet seen.
        while (session == 0) {
            if (!p->waitForReadyRead(60000))
                fail(QStringLiteral("the victim did not start: ") + QString::fromUtf8(p->readAllStandardError()));
            while (p->canReadLine()) {
                const QString line = QString::fromUtf8(p->readLine()).trimmed();
                if (line.startsWith(QLatin1String("session "))) session = line.mid(8).toLongLong();
            }
        }
        // The victim already holds its claims and lock here. Between 50 and 1200 ms later it may
        // be between two steps or inside a transaction.
        std::uniform_int_distribution<int> moment(50, 1200);
        QThread::msleep(moment(m_rng));
        p->kill();  // SIGKILL
        p->waitForFinished(30000);
        // Restarted at each kill, so in the end it measures the time since the last one.
        m_lastKill.start();

        // Right after the kill its claims and its lock are still there: only
        // the time-out may free them.
        Db& sys = m_env->sys();
        const int claims = sys.scalar(QStringLiteral("SELECT COUNT(*) FROM arap_Claim WHERE iSession = ?"), {session}).toInt();
        const int locks = sys.scalar(QStringLiteral("SELECT COUNT(*) FROM arap_Lock WHERE iSession = ? AND cKey = ?"),
                                     {session, Worker::victimKey(session)})
                              .toInt();
        if (claims != kClaims.size() || locks != 1)
            fail(QStringLiteral("the killed session %1 held %2 claims and %3 locks: %4 %5")
                     .arg(session)
                     .arg(claims)
                     .arg(locks)
                     .arg(QString::fromUtf8(p->readAllStandardOutput()), QString::fromUtf8(p->readAllStandardError())));
        return session;
    }

    void checkFreedAfterTimeout(const QList<qint64>& killed)
    {
        // The last victim's heartbeat was at most a moment before its kill.
        const qint64 expired = (kSessionTimeoutSeconds + 1) * 1000 + 500;
        if (m_lastKill.isValid() && m_lastKill.elapsed() < expired) QThread::msleep(expired - m_lastKill.elapsed());
        auto checker = m_env->login(QStringLiteral("checker"));
        if (!checker) fail(QStringLiteral("checker login: ") + m_env->lastError());
        DocLockSvc locks(checker);
        QStringList keys;
        for (qint64 s : killed) keys << Worker::victimKey(s);
        // One call asks for the locks of all the killed sessions, so a single one left over
        // refuses it.
        if (!locks.lock(QStringLiteral("90"), QStringLiteral("结算"), QStringLiteral("检查"), QStringLiteral("PC-C"), keys))
            fail(QStringLiteral("a killed session's lock outlived the time-out: ") + locks.lastRefusal());
        Db& sys = m_env->sys();
        for (qint64 s : killed) {
            for (const char* table : {"arap_Claim", "arap_Lock", "arap_Session"})
                if (sys.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE iSession = ?").arg(QLatin1String(table)), {s})
                        .toInt()
                    > 0)
                    fail(QStringLiteral("%1 keeps rows of the killed session %2").arg(QLatin1String(table)).arg(s));
        }
        checker->LogOut();
    }

    Options m_o;
    std::mt19937 m_rng;
    std::unique_ptr<test::LoginEnv> m_env;
    std::vector<std::unique_ptr<QProcess>> m_processes;  // after m_env: they end first
    QElapsedTimer m_lastKill;
};

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    // Set by the test run: password hashes at the least cost.
    if (qEnvironmentVariable("ARAP_TEST_HASH_COST") == QLatin1String("minimum"))
        secrets::setHashCost(secrets::HashCost::Minimum);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.value(1) == QLatin1String("--worker"))
            return runWorker(args.value(2), args.value(3), args.value(4).toUInt(), args.value(5).toInt(),
                             args.value(6) == QLatin1String("victim"));
        Options o;
        // Drawn at random unless --seed replaces it, and printed below, so the same choices can be
        // asked for again.
        o.seed = std::random_device{}();
        for (int i = 1; i + 1 < args.size(); i += 2) {
            const QString name = args.at(i);
            const QString value = args.at(i + 1);
            if (name == QLatin1String("--workers")) o.workers = value.toInt();
            else if (name == QLatin1String("--ops")) o.ops = value.toInt();
            else if (name == QLatin1String("--kills")) o.kills = value.toInt();
            else if (name == QLatin1String("--seed")) o.seed = value.toUInt();
            else {
                say(QStringLiteral("usage: arap_reliability [--workers N] [--ops N] [--kills N] [--seed N]"));
                return 2;
            }
        }
        say(QStringLiteral("seed %1").arg(o.seed));
        // When a check throws, the Run is destroyed before the handler prints, which also kills
        // the workers still running.
        return Run(o).main();
    } catch (const Error& e) {
        say(QStringLiteral("reliability: FAILED: ") + e.description());
    } catch (const std::exception& e) {
        say(QStringLiteral("reliability: FAILED: ") + QString::fromUtf8(e.what()));
    }
    return 1;
}
