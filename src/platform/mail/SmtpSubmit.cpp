/*
 * Submits one mail over a blocking SMTP conversation and parses the texts that configure it.
 * SubmitMail checks the addresses, then drives one Conversation through connecting, EHLO, STARTTLS
 * when offered, login when a user is set, the two envelope commands, DATA and QUIT. Each step
 * sends a command and waits for a reply whose first digit it names. The first failure stores its
 * reason, drops the socket and returns false, so every later step must be skipped. The parsers
 * work on text alone and open no connection.
 */
#include "platform/mail/SmtpSubmit.h"

#include "platform/mail/MailMessage.h"

#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QList>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

namespace arap {

namespace {

// A reply line longer than this, or more lines than this, is no server's.
constexpr int kMaxReplyLine = 4096;
constexpr int kMaxReplyLines = 100;

struct Reply {
    int code = 0;
    QList<QByteArray> lines;  // the texts after the code
    // Only the last line of a reply goes into the reason, cut to 200 characters so a talkative
    // server cannot flood the message.
    QString text() const
    {
        QString t = QString::number(code);
        if (!lines.isEmpty()) t += QLatin1Char(' ') + QString::fromUtf8(lines.last()).left(200);
        return t;
    }
};

// Holds the relay by reference and the error pointer as given, so both must outlive the object;
// error may be null.
class Conversation {
public:
    Conversation(const SmtpRelay& relay, QString* error) : m_relay(relay), m_error(error) {}

    // Returns false so that a failing step can end with "return fail(...)". Callers build the text
    // from errorString() before the abort here.
    bool fail(const QString& why)
    {
        if (m_error) *m_error = why;
        m_socket.abort();
        return false;
    }

    bool open()
    {
        m_socket.connectToHost(m_relay.host, m_relay.port);
        if (!m_socket.waitForConnected(m_relay.timeoutMs))
            return fail(QStringLiteral("无法连接邮件服务器 %1:%2：%3")
                            .arg(m_relay.host)
                            .arg(m_relay.port)
                            .arg(m_socket.errorString()));
        // The server speaks first: its greeting must be read before EHLO, or it would be taken for
        // the answer to EHLO.
        return expect(2);
    }

    // Reads one reply; its code's first digit must be the one expected.
    bool expect(int digit, Reply* out = nullptr)
    {
        // A reply may span lines: "250-SIZE" has a dash after the code and continues, "250 HELP"
        // has a blank and ends it. A bare "250" ends it too, with an empty text. The code of the
        // last line counts.
        Reply r;
        for (;;) {
            QByteArray line;
            if (!readLine(line)) return false;
            if (line.size() < 3 || r.lines.size() >= kMaxReplyLines) return fail(QStringLiteral("邮件服务器应答不合法"));
            bool ok = false;
            const int code = line.left(3).toInt(&ok);
            if (!ok || (line.size() > 3 && line[3] != ' ' && line[3] != '-'))
                return fail(QStringLiteral("邮件服务器应答不合法"));
            r.code = code;
            r.lines.append(line.mid(4));
            if (line.size() == 3 || line[3] == ' ') break;
        }
        // Integer division leaves the class of the reply: 354 / 100 is 3, which suits DATA, while
        // 550 gives 5 and is reported as a refusal.
        if (r.code / 100 != digit) return fail(QStringLiteral("邮件服务器拒绝：") + r.text());
        if (out) *out = std::move(r);
        return true;
    }

    bool command(const QByteArray& line, int digit, Reply* out = nullptr)
    {
        return send(line + "\r\n") && expect(digit, out);
    }

    bool send(const QByteArray& bytes)
    {
        // write() may take fewer bytes than offered, so the loop goes on from where it stopped.
        // The second loop waits until the socket's buffer is empty; the timeout applies to each
        // wait, not to the whole mail.
        qint64 at = 0;
        while (at < bytes.size()) {
            const qint64 n = m_socket.write(bytes.constData() + at, bytes.size() - at);
            if (n < 0) return fail(QStringLiteral("邮件服务器连接中断：") + m_socket.errorString());
            at += n;
        }
        while (m_socket.bytesToWrite() > 0)
            if (!m_socket.waitForBytesWritten(m_relay.timeoutMs))
                return fail(QStringLiteral("邮件服务器连接中断：") + m_socket.errorString());
        return true;
    }

    // EHLO; the extensions the server names, upper case.
    bool hello(QList<QByteArray>& extensions)
    {
        Reply r;
        if (!command("EHLO " + helloName(), 2, &r)) return false;
        extensions.clear();
        for (qsizetype i = 1; i < r.lines.size(); ++i) extensions.append(r.lines[i].trimmed().toUpper());
        return true;
    }

    bool startTls()
    {
        if (!command("STARTTLS", 2)) return false;
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        // No certificate error is ignored in this class, so a server whose certificate does not
        // verify fails the handshake below.
        conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!m_relay.caFile.isEmpty()) {
            // These certificates are added to the default ones, not put in their place. A file
            // that yields none ends the submission instead of going on without it.
            const auto extra = QSslCertificate::fromPath(m_relay.caFile);
            if (extra.isEmpty()) return fail(QStringLiteral("无法读取邮件服务器证书 ") + m_relay.caFile);
            conf.addCaCertificates(extra);
        }
        m_socket.setSslConfiguration(conf);
        m_socket.startClientEncryption();
        if (!m_socket.waitForEncrypted(m_relay.timeoutMs)) {
            QStringList why;
            for (const QSslError& e : m_socket.sslHandshakeErrors()) why << e.errorString();
            if (why.isEmpty()) why << m_socket.errorString();
            return fail(QStringLiteral("邮件服务器的加密连接失败：") + why.join(QStringLiteral("；")));
        }
        return true;
    }

    // Needs the extension list of the latest EHLO. PLAIN is preferred because it takes one round
    // trip; LOGIN asks for user and password separately.
    bool login(const QList<QByteArray>& extensions)
    {
        if (!m_socket.isEncrypted()) return fail(QStringLiteral("邮件服务器未提供加密连接，不能发送密码"));
        QList<QByteArray> mechanisms;
        // Both spellings are five characters long, so mid(5) leaves the names: "AUTH PLAIN LOGIN"
        // gives PLAIN and LOGIN.
        for (const QByteArray& e : extensions)
            if (e.startsWith("AUTH ") || e.startsWith("AUTH=")) mechanisms += e.mid(5).split(' ');
        QByteArray user = m_relay.user.toUtf8();
        QByteArray password = m_relay.password.toUtf8();
        bool ok = false;
        if (mechanisms.contains("PLAIN")) {
            // The token is a zero byte, the user, a zero byte and the password: user "a" with
            // password "b" becomes "AGEAYg==".
            QByteArray token = ('\0' + user + '\0' + password).toBase64();
            ok = command("AUTH PLAIN " + token, 2);
            token.fill('\0');
        } else if (mechanisms.contains("LOGIN")) {
            QByteArray u = user.toBase64();
            QByteArray p = password.toBase64();
            ok = command("AUTH LOGIN", 3) && command(u, 3) && command(p, 2);
            p.fill('\0');
        } else {
            fail(QStringLiteral("邮件服务器不接受可用的登录方式"));
        }
        password.fill('\0');
        return ok;
    }

    // A line holding a single dot ends the mail in SMTP, hence the doubling. For example ".a\nb"
    // is sent as "..a", "b" and the closing ".", each with CRLF. An empty message sends only the
    // closing dot.
    bool data(const QByteArray& message)
    {
        if (!command("DATA", 3)) return false;
        // CRLF lines, a leading dot doubled, a missing last line break added.
        QByteArray out;
        out.reserve(message.size() + message.size() / 64 + 8);
        qsizetype pos = 0;
        while (pos < message.size()) {
            qsizetype nl = message.indexOf('\n', pos);
            if (nl < 0) nl = message.size();
            qsizetype end = nl;
            // Drops the CR of a CRLF pair, since CRLF is appended to each line below and the CR
            // would otherwise be sent twice.
            if (end > pos && message.at(end - 1) == '\r') --end;
            if (end > pos && message.at(pos) == '.') out += '.';
            out.append(message.constData() + pos, end - pos);
            out += "\r\n";
            pos = nl + 1;
        }
        out += ".\r\n";
        return send(out) && expect(2);
    }

    void quit()
    {
        // The mail is accepted already; a server that hangs up is no fault.
        if (send("QUIT\r\n")) expect(2);
        m_socket.disconnectFromHost();
    }

private:
    bool readLine(QByteArray& line)
    {
        // Waits until a whole line is buffered. The size check stops a server that keeps sending
        // without a line break from filling memory.
        while (!m_socket.canReadLine()) {
            if (m_socket.bytesAvailable() > kMaxReplyLine) return fail(QStringLiteral("邮件服务器应答不合法"));
            if (!m_socket.waitForReadyRead(m_relay.timeoutMs))
                return fail(QStringLiteral("邮件服务器无应答：") + m_socket.errorString());
        }
        line = m_socket.readLine(kMaxReplyLine + 2);
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        return true;
    }

    static QByteArray helloName()
    {
        const QString name = QHostInfo::localHostName();
        static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.-]{0,250}$"));
        // A machine name that does not fit the pattern, such as "office_1", is replaced by an
        // address literal, which EHLO also accepts.
        return re.match(name).hasMatch() ? name.toLatin1() : QByteArray("[127.0.0.1]");
    }

    const SmtpRelay& m_relay;
    QString* m_error;
    QSslSocket m_socket;
};

}  // namespace

// Fills host, port and user only. An empty text returns nothing and leaves error untouched, which
// is how a caller tells "not set" from "malformed". As ':' separates the parts, neither host nor
// user can contain one.
std::optional<SmtpRelay> ParseSmtpSetting(const QString& text, QString* error)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const QStringList parts = t.split(QLatin1Char(':'));
    static const QRegularExpression hostRe(QStringLiteral("^[A-Za-z0-9._-]{1,253}$"));
    SmtpRelay r;
    bool ok = parts.size() <= 3 && hostRe.match(parts[0]).hasMatch();
    r.host = parts[0];
    // An empty port keeps the default, so "mail::bob" means port 25 with user bob; "mail:70000"
    // parses as a number but is refused by the range check.
    if (ok && parts.size() >= 2 && !parts[1].isEmpty()) {
        const uint port = parts[1].toUInt(&ok);
        ok = ok && port > 0 && port <= 65535;
        r.port = quint16(port);
    }
    if (ok && parts.size() == 3) {
        r.user = parts[2].trimmed();
        ok = !r.user.contains(QLatin1Char('\r')) && !r.user.contains(QLatin1Char('\n'));
    }
    if (!ok) {
        if (error) *error = QStringLiteral("邮件服务器设置不合法");
        return std::nullopt;
    }
    return r;
}

// Checks the form only: "a@b" passes, and no domain is looked up. The pattern admits ASCII alone,
// so toLatin1() in SubmitMail loses nothing.
bool IsMailAddress(const QString& address)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]{1,64}@[A-Za-z0-9.-]{1,253}$"));
    return re.match(address).hasMatch();
}

QHash<QString, QString> ParseSiteAddresses(const QString& text)
{
    QHash<QString, QString> sites;
    static const QRegularExpression sep(QStringLiteral("[;,\\s]+"));
    // Blanks separate pairs, so "01 = a@b" falls into three pieces and none of them is a pair.
    for (const QString& pair : text.split(sep, Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString id = pair.left(eq).trimmed();
        const QString address = pair.mid(eq + 1).trimmed();
        // The first '=' splits the pair, so an address may contain another. For a repeated id the
        // last valid pair wins.
        if (IsSiteId(id) && IsMailAddress(address)) sites.insert(id, address);
    }
    return sites;
}

QString DefaultSmtpPasswordFile(const QString& dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("remote-smtp.secret"));
}

// Reads at most 4096 bytes. Blanks around the password are kept; only the CR of a CRLF line end is
// removed. An unreadable file and an empty first line look the same to the caller.
QString ReadSmtpPassword(const QString& path)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = f.read(4096);
    const qsizetype nl = bytes.indexOf('\n');
    QString password = QString::fromUtf8(nl >= 0 ? bytes.left(nl) : bytes);
    if (password.endsWith(QLatin1Char('\r'))) password.chop(1);
    bytes.fill('\0');
    return password;
}

bool SubmitMail(const SmtpRelay& relay, const QString& from, const QString& to, const QByteArray& message,
                QString* error)
{
    if ((!from.isEmpty() && !IsMailAddress(from)) || !IsMailAddress(to)) {
        if (error) *error = QStringLiteral("邮件地址不合法");
        return false;
    }
    Conversation c(relay, error);
    QList<QByteArray> extensions;
    if (!c.open() || !c.hello(extensions)) return false;
    if (extensions.contains("STARTTLS")) {
        // EHLO is repeated because the server may offer other extensions once encrypted, AUTH
        // among them; hello() clears the earlier list.
        if (!c.startTls() || !c.hello(extensions)) return false;
    }
    if (!relay.user.isEmpty() && !c.login(extensions)) return false;
    // An empty sender is allowed and gives "MAIL FROM:<>", the null return path.
    if (!c.command("MAIL FROM:<" + from.toLatin1() + ">", 2)) return false;
    if (!c.command("RCPT TO:<" + to.toLatin1() + ">", 2)) return false;
    if (!c.data(message)) return false;
    c.quit();
    // The server took the mail when data() succeeded, so the outcome of QUIT does not change the
    // result.
    return true;
}

}  // namespace arap
