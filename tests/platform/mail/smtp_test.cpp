// Remote mail through mail servers: site 01 submits to a local server that
// delivers into site 02's inbox as a site's own server would (a Received
// line on top, LF line ends), and 02 reads it as any other mail.
#include "platform/mail/Mailbox.h"
#include "platform/mail/SmtpSubmit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace arap;

namespace {

// Runs a mailbox's mail server route end to end against a local Python server process, then checks
// the setting parsers by themselves. A fixture test starts a Sink on site 02's inbox and only then
// builds the relay, because the port is known once the server reports it. Site 01's mailbox
// delivers the transfer file, and the outcome is read from three places: the receiver's list, the
// sender's sent copies and the server's log. The suite setup decides once whether Python and
// openssl can be used, and the fixture's tests skip when they cannot.
const QByteArray kKey = QByteArray(32, '\x5a');
const QString kPython = QStringLiteral("/usr/bin/python3");

// A file that cannot be opened reads as empty, so a log not yet written gives no lines instead of
// an error.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The test server, running until the object goes.
class Sink {
public:
    // Blocks until the server says it is ready, so a test may connect as soon as the object
    // exists. On a failed start or a missing READY line the port stays 0, which the tests assert
    // against before going on.
    Sink(const QString& maildir, const QString& log, const QStringList& options) : m_log(log)
    {
        m_process.start(kPython, QStringList{QStringLiteral(ARAP_SMTP_SINK), maildir, log} + options);
        if (!m_process.waitForStarted(10000)) return;
        // Other output is passed over; 20 seconds of silence or the end of the process leaves the
        // loop with the port still 0.
        while (m_process.waitForReadyRead(20000)) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("READY ")) {
                // "READY 40123" gives 40123; text that is no number gives 0, the same as a server
                // that never started.
                m_port = quint16(line.mid(6).toUInt());
                return;
            }
        }
    }
    ~Sink()
    {
        // End of input is the signal to stop, and the kill comes only after ten seconds without an
        // exit. The second wait collects a killed process, so the QProcess is not destroyed while
        // it still runs.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) m_process.kill();
        m_process.waitForFinished(5000);
    }
    quint16 port() const { return m_port; }
    // Reads the file afresh on each call, so the result holds what the server had written by that
    // moment.
    QStringList log() const { return QString::fromUtf8(readAll(m_log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

private:
    QProcess m_process;
    QString m_log;
    quint16 m_port = 0;
};

class SmtpMailTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QProcess probe;
        probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
        // One import proves both the interpreter and the module. The exit code counts only after
        // the process has finished, so a Python that cannot start also ends as unusable.
        s_usable = probe.waitForFinished(30000) && probe.exitCode() == 0;
        if (!s_usable) return;
        // A certificate of the test's own for 127.0.0.1.
        s_certs = new QTemporaryDir;
        QProcess ssl;
        ssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), s_certs->filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                   s_certs->filePath(QStringLiteral("cert.pem"))});
        s_usable = ssl.waitForFinished(60000) && ssl.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        // The pointer is still null when the Python probe failed; deleting null does nothing.
        delete s_certs;
        s_certs = nullptr;
    }

    void SetUp() override
    {
        // Must come first: s_certs may be null here, and cert() and key() dereference it. A skip
        // in SetUp keeps the test body from running too.
        if (!s_usable) GTEST_SKIP() << "python3-aiosmtpd or openssl missing (scripts/install-deps installs them)";
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(receiver.ensure());
        transfer = root.filePath(QStringLiteral("transfer.db"));
        // Gives a binary pattern with zero and high bytes: i = 7 makes 917 + 1 = 918, stored as
        // 150. A transfer that treats the file as text would change it.
        for (int i = 0; i < 50000; ++i) payload += char((i * 131 + i / 7) & 0xff);
        payload += "\r\n.\r\n.line\n";  // what SMTP's end of data looks like, inside the file
        QFile f(transfer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed when f goes out of scope, so the whole payload is on disk before a
        // test delivers it.
        f.write(payload);
    }

    QString cert() const { return s_certs->filePath(QStringLiteral("cert.pem")); }
    QString key() const { return s_certs->filePath(QStringLiteral("key.pem")); }
    QString log() const { return root.filePath(QStringLiteral("sink.log")); }
    QString inbox() const { return QDir(root.path()).filePath(QStringLiteral("02/inbox")); }

    // The plain starting point: no certificate file, user or password, which tests add as they
    // need them. Only sites 01 and 02 have addresses, and the refusal case for site 03 relies on
    // that.
    SmtpRelay relay(quint16 port) const
    {
        SmtpRelay r;
        r.host = QStringLiteral("127.0.0.1");
        r.port = port;
        r.sites = ParseSiteAddresses(QStringLiteral("01=ar01@example.com; 02=ar02@example.com"));
        r.timeoutMs = 15000;
        return r;
    }
    Mailbox sender(const SmtpRelay& r) const
    {
        Mailbox m(root.path(), QStringLiteral("01"), QStringLiteral("AR"), kKey);
        m.setRelay(r);
        return m;
    }
    QList<MailEntry> sentCopies() const
    {
        QList<MailEntry> out;
        // Opens a new mailbox on the same root, so a sent copy counts only if it was really stored
        // there, not just remembered by the sender.
        for (const MailEntry& e : Mailbox(root.path(), QStringLiteral("01"), QStringLiteral("AR"), kKey).list())
            if (e.sent) out << e;
        return out;
    }

    // 02 finds one waiting mail and reads the file back byte for byte.
    void expectReceived(const QString& subject)
    {
        const QList<MailEntry> rows = receiver.list();
        // Guards rows[0] below. A failed assertion here returns from this helper only; the calling
        // test continues.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].state, MailState::Waiting);
        EXPECT_EQ(rows[0].peer, QStringLiteral("01"));
        EXPECT_EQ(rows[0].subject, subject);
        QString reason;
        const auto mail = receiver.read(rows[0], &reason);
        ASSERT_TRUE(mail.has_value()) << reason.toStdString();
        // The payload ends in a lone dot line and a line starting with a dot, so a dropped dot or
        // a changed line end shows up here.
        EXPECT_EQ(mail->attachment, payload);
        EXPECT_TRUE(receiver.markReceived(rows[0]));
        // Lists again to see the stored state; value(0) yields a default entry if the list is
        // empty, where an index would be out of range.
        EXPECT_EQ(receiver.list().value(0).state, MailState::Received);
        EXPECT_EQ(sentCopies().size(), 1);
    }

    static inline bool s_usable = false;
    static inline QTemporaryDir* s_certs = nullptr;
    QTemporaryDir root;
    // Built from root.path(), so root has to stay declared above it.
    Mailbox receiver{root.path(), QStringLiteral("02"), QStringLiteral("AR"), kKey};
    QString transfer;
    QByteArray payload;
};

TEST_F(SmtpMailTest, AMailSubmittedToAServerWithoutEncryptionArrivesInTheReceivingSitesInbox)
{
    Sink sink(inbox(), log(), {});
    ASSERT_NE(sink.port(), 0);
    QString error;
    ASSERT_TRUE(sender(relay(sink.port())).deliver(QStringLiteral("02"), QStringLiteral("远程传输"), transfer, &error))
        << error.toStdString();
    expectReceived(QStringLiteral("远程传输"));
    const QStringList lines = sink.log();
    // contains() compares whole lines, so this also shows the mail went unencrypted: over TLS the
    // line would end in " TLS".
    EXPECT_TRUE(lines.contains(QStringLiteral("MAIL ar01@example.com")));
    EXPECT_TRUE(lines.contains(QStringLiteral("RCPT ar02@example.com")));
}

TEST_F(SmtpMailTest, StartTlsIsTakenWhenOfferedAndThePasswordGoesOnlyOverIt)
{
    Sink sink(inbox(), log(), {QStringLiteral("--tls"), cert(), key(), QStringLiteral("--auth"), QStringLiteral("ar01"),
                               QStringLiteral("pa ss")});
    ASSERT_NE(sink.port(), 0);
    SmtpRelay r = relay(sink.port());
    // The certificate is self-signed, so the client accepts it only when told to trust this file;
    // the first refusal case leaves it out and fails.
    r.caFile = cert();
    r.user = QStringLiteral("ar01");
    r.password = QStringLiteral("pa ss");
    QString error;
    ASSERT_TRUE(sender(r).deliver(QStringLiteral("02"), QStringLiteral("月结"), transfer, &error)) << error.toStdString();
    expectReceived(QStringLiteral("月结"));
    const QStringList lines = sink.log();
    EXPECT_TRUE(lines.contains(QStringLiteral("AUTH PLAIN ar01 pa ss TLS"))) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("MAIL ar01@example.com TLS")));
}

// Each refusal sends nothing further than the step that failed: no password
// in the clear, no mail after a refused recipient, no copy under "已发送".
TEST_F(SmtpMailTest, RefusedSubmissionsDeliverNothingAndKeepNoCopy)
{
    struct Case {
        const char* name;
        QStringList server;
        bool trustCert;
        QString user, password;
        QString toSite;
        QString error;           // the start of the reason
        const char* neverLogged; // a log line start that must not appear
    };
    const QString auth = QStringLiteral("--auth");
    // The last field names a step beyond the point of failure. With the recipient refused, RCPT is
    // reached but DATA must not be; a site without an address must fail before even EHLO is sent.
    const QList<Case> cases{
        {"certificate not trusted", {QStringLiteral("--tls"), cert(), key()}, false, {}, {}, QStringLiteral("02"),
         QStringLiteral("邮件服务器的加密连接失败"), "MAIL"},
        {"password but no encryption offered",
         {auth, QStringLiteral("ar01"), QStringLiteral("secret"), QStringLiteral("--clear-auth")}, false,
         QStringLiteral("ar01"), QStringLiteral("secret"), QStringLiteral("02"), QStringLiteral("邮件服务器未提供加密连接"), "AUTH"},
        {"wrong password", {QStringLiteral("--tls"), cert(), key(), auth, QStringLiteral("ar01"), QStringLiteral("right")}, true,
         QStringLiteral("ar01"), QStringLiteral("wrong"), QStringLiteral("02"), QStringLiteral("邮件服务器拒绝：535"), "MAIL"},
        {"recipient refused", {QStringLiteral("--reject-rcpt")}, false, {}, {}, QStringLiteral("02"),
         QStringLiteral("邮件服务器拒绝：550"), "DATA"},
        {"site without an address", {}, false, {}, {}, QStringLiteral("03"), QStringLiteral("对方站点没有邮件地址"), "EHLO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one log path, and lines left by an earlier case could fail the check on
        // this one.
        QFile::remove(log());
        Sink sink(inbox(), log(), c.server);
        ASSERT_NE(sink.port(), 0);
        SmtpRelay r = relay(sink.port());
        if (c.trustCert) r.caFile = cert();
        r.user = c.user;
        r.password = c.password;
        QString error;
        EXPECT_FALSE(sender(r).deliver(c.toSite, QStringLiteral("远程传输"), transfer, &error));
        // Only the start is compared, for instance up to the reply code 535, so the wording after
        // it may vary.
        EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("secret")) || error.contains(QStringLiteral("wrong")));
        for (const QString& line : sink.log()) EXPECT_FALSE(line.startsWith(QLatin1String(c.neverLogged))) << line.toStdString();
        EXPECT_TRUE(receiver.list().isEmpty());
        EXPECT_TRUE(sentCopies().isEmpty());
    }
}

TEST_F(SmtpMailTest, AServerThatCannotBeReachedIsReported)
{
    quint16 port = 0;
    {
        Sink gone(inbox(), log(), {});
        // Takes a port that was just in use; leaving the block stops its server, so nothing should
        // be listening there when the mail is sent.
        port = gone.port();
    }
    ASSERT_NE(port, 0);
    QString error;
    EXPECT_FALSE(sender(relay(port)).deliver(QStringLiteral("02"), QStringLiteral("远程传输"), transfer, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法连接邮件服务器 127.0.0.1:"))) << error.toStdString();
    EXPECT_TRUE(sentCopies().isEmpty());
}

}  // namespace

// The settings: nothing read from them may end or add a protocol command.
TEST(SmtpSettings, ServerAndSiteAddressesAreTakenOnlyWhenWellFormed)
{
    struct Case {
        const char* text;
        bool valid;
        const char* host;
        int port;
        const char* user;
    };
    // The form is host, then optional port and user. An empty port means 25, 70000 is beyond the
    // 65535 limit, and a fourth part is refused.
    const Case cases[] = {
        {"mail.example.com", true, "mail.example.com", 25, ""},
        {"mail.example.com:587", true, "mail.example.com", 587, ""},
        {"mail.example.com:587:ar01", true, "mail.example.com", 587, "ar01"},
        {"mail.example.com::ar01", true, "mail.example.com", 25, "ar01"},
        {"mail.example.com:70000", false, "", 0, ""},
        {"mail.example.com:x", false, "", 0, ""},
        {"mail example.com", false, "", 0, ""},
        {"a:1:b:c", false, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const auto r = ParseSmtpSetting(QString::fromUtf8(c.text), &error);
        // Leaves the test on a mismatch, so r is never dereferenced without a value.
        ASSERT_EQ(r.has_value(), c.valid);
        if (!c.valid) {
            EXPECT_EQ(error, QStringLiteral("邮件服务器设置不合法"));
            continue;
        }
        EXPECT_EQ(r->host, QString::fromUtf8(c.host));
        EXPECT_EQ(r->port, c.port);
        EXPECT_EQ(r->user, QString::fromUtf8(c.user));
    }
    EXPECT_FALSE(ParseSmtpSetting(QStringLiteral("  ")).has_value());

    // Commas, semicolons and line breaks all end an entry, so site 02 keeps its address and the
    // RCPT text after it is dropped. Site 123 and the two addresses with angle brackets are left
    // out, which leaves three.
    const auto sites = ParseSiteAddresses(
        QStringLiteral("01=a@example.com,02=b@example.com\r\nRCPT TO:<x@y>;3=c@ex.com;123=d@ex.com;04=e@ex.com>;05=<f@ex.com>"));
    EXPECT_EQ(sites.size(), 3);
    EXPECT_EQ(sites.value(QStringLiteral("01")), QStringLiteral("a@example.com"));
    EXPECT_EQ(sites.value(QStringLiteral("02")), QStringLiteral("b@example.com"));
    EXPECT_EQ(sites.value(QStringLiteral("3")), QStringLiteral("c@ex.com"));
    for (const char* bad : {"a@b>\r\nDATA", "a b@c", "@c", "a@", "a@b@c"}) EXPECT_FALSE(IsMailAddress(QString::fromUtf8(bad))) << bad;
}
