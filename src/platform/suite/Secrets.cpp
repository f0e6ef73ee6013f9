/*
 * Hashes and verifies passwords with libsodium's argon2id, and makes and hashes random tickets.
 * The functions that call libsodium first pass through ensureSodium, and passwords reach it as
 * UTF-8 bytes held in a Utf8 object. The only shared state is the cost for new hashes.
 */
#include "platform/suite/Secrets.h"

#include "platform/db/Error.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <atomic>
#include <sodium.h>

namespace arap::secrets {

namespace {

constexpr int kSecretsError = 50200;

std::atomic<HashCost> g_hashCost{HashCost::Interactive};

void ensureSodium()
{
    // sodium_init is safe to call more than once and from several threads.
    if (sodium_init() < 0) throw Error(kSecretsError, QStringLiteral("secrets"), QStringLiteral("密码库初始化失败"));
}

// Holds a password's UTF-8 bytes and zeroes them on destruction, also when an exception leaves the
// scope. Copying is disabled so that two objects do not share one buffer.
class Utf8 {
public:
    explicit Utf8(const QString& s) : m_bytes(s.toUtf8()) {}
    ~Utf8() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    Utf8(const Utf8&) = delete;
    Utf8& operator=(const Utf8&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

}  // namespace

void setHashCost(HashCost cost) { g_hashCost = cost; }

QString hashPassword(const QString& password)
{
    ensureSodium();
    const Utf8 pw(password);
    const bool minimum = g_hashCost == HashCost::Minimum;
    // The buffer size includes the terminating zero, which ends the text for fromLatin1 below.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.data(), pw.size(),
                          minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Error(kSecretsError, QStringLiteral("hashPassword"), QStringLiteral("内存不足，无法计算口令散列"));
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& encodedHash, const QString& password)
{
    ensureSodium();
    // Other hash formats are turned away before any costly work, as is the empty text of a user
    // without a password.
    if (!encodedHash.startsWith(QLatin1String("$argon2id$"))) return false;
    const QByteArray hash = encodedHash.toLatin1();
    const Utf8 pw(password);
    return crypto_pwhash_str_verify(hash.constData(), pw.data(), pw.size()) == 0;
}

void verifyDummy(const QString& password)
{
    // Computed once, on the first call, with the cost set at that time; setHashCost has to come
    // earlier to affect it.
    static const QString dummy = hashPassword(QStringLiteral("dummy password of no user"));
    verifyPassword(dummy, password);
}

QString newTicket()
{
    ensureSodium();
    // 32 bytes are 256 bits, and two hex digits per byte give 64 characters.
    unsigned char buf[32];
    randombytes_buf(buf, sizeof buf);
    const QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(buf), sizeof buf).toHex());
    sodium_memzero(buf, sizeof buf);
    return hex;
}

QString ticketHash(const QString& ticket)
{
    // Blanks or a line break around a ticket do not change its hash, but letter case does.
    return QString::fromLatin1(QCryptographicHash::hash(ticket.trimmed().toLatin1(), QCryptographicHash::Sha256).toHex());
}

void wipe(QString& text)
{
    text.fill(QLatin1Char(' '));
    text.clear();
}

}  // namespace arap::secrets
