/*
 * Turns a mail's parts into a MIME message with a MAC, and back. ComposeMail hashes the
 * attachment, computes the MAC over that digest with the side, sites, date and message id, and
 * writes the headers and two base64 parts. ReadMail checks in a fixed order: header syntax, side
 * and sites, the walk over the parts, base64, digest and last the MAC; it returns parts only when
 * all of them hold. PeekMail uses the same header reader without those checks, so its result is
 * for display. Writer and reader must build the MAC text byte for byte alike, hence the shared
 * helpers.
 */
#include "platform/mail/MailMessage.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QList>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <sodium.h>

namespace arap {

namespace {

// The longest line RFC 5322 allows, not counting its CR LF; the reader refuses longer header and
// body lines.
constexpr qsizetype kMaxLine = 998;
constexpr qsizetype kBase64Line = 76;
// Bytes of subject per encoded word: 60 base64 characters, within the 75 a
// word may have.
constexpr qsizetype kWordBytes = 45;

const QByteArray kCrlf("\r\n");

QString reasonText(const char16_t* r) { return QString::fromUtf16(r); }

// The count must be a multiple of 4, because whole 32-bit words are filled and a remainder would
// stay uninitialised. Twelve bytes are three words and give 24 hex digits.
QByteArray randomHex(int bytes)
{
    QByteArray b(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(b.data()), bytes / 4);
    return b.toHex();
}

QByteArray digestOf(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex(); }

// Field order, the newline separators and the "site-" form are part of the mail format: changing
// one makes the MAC of every existing mail fail. The digest goes in as lower-case hex, which is
// why ReadMail lowers the header's digest first.
QByteArray macText(const QString& side, const QString& from, const QString& to, const QByteArray& digest)
{
    return side.toUtf8() + '\n' + SiteAddress(from).toUtf8() + '\n' + SiteAddress(to).toUtf8() + '\n' + digest;
}

// Mails made now also sign their date and message id, so an older mail
// cannot pass for a newer one; "2 " in front of the MAC says so. A MAC
// without it is an older mail's, over the four fields alone.
const QByteArray kMacDated("2 ");

QByteArray datedMacText(const QString& side, const QString& from, const QString& to, const QByteArray& digest,
                        const QString& date, const QString& messageId)
{
    return macText(side, from, to, digest) + '\n' + date.toUtf8() + '\n' + messageId.toUtf8();
}

// sodium_init may be called repeatedly: it returns 1 when the library is already set up, and only
// a negative result is a failure.
bool sodiumReady() { return sodium_init() >= 0; }

QByteArray macOf(const QByteArray& text, const QByteArray& key)
{
    // crypto_auth reads a fixed number of key bytes, so a key of another length must not reach it.
    // The result is then empty, which no reader accepts as a MAC.
    if (key.size() != kMailKeySize || !sodiumReady()) return {};
    QByteArray mac(crypto_auth_BYTES, Qt::Uninitialized);
    crypto_auth(reinterpret_cast<unsigned char*>(mac.data()), reinterpret_cast<const unsigned char*>(text.constData()),
                quint64(text.size()), reinterpret_cast<const unsigned char*>(key.constData()));
    return mac.toHex();
}

bool macMatches(const QByteArray& text, const QByteArray& macHex, const QByteArray& key)
{
    if (key.size() != kMailKeySize || !sodiumReady()) return false;
    const QByteArray mac = QByteArray::fromHex(macHex);
    // fromHex skips characters that are not hex digits, so the decoded bytes are turned back to
    // hex and compared: a MAC with stray characters inside is refused, while upper-case digits are
    // accepted.
    if (mac.size() != crypto_auth_BYTES || mac.toHex() != macHex.toLower()) return false;
    return crypto_auth_verify(reinterpret_cast<const unsigned char*>(mac.constData()),
                              reinterpret_cast<const unsigned char*>(text.constData()), quint64(text.size()),
                              reinterpret_cast<const unsigned char*>(key.constData()))
           == 0;
}

void appendBase64(QByteArray& out, const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    // 300 bytes become 400 characters, that is five lines of 76 and one of 20. Empty data adds no
    // line at all.
    for (qsizetype i = 0; i < b64.size(); i += kBase64Line) out += b64.mid(i, kBase64Line) + kCrlf;
}

// The subject as UTF-8 encoded words, folded, each word whole characters.
QByteArray encodeSubject(const QString& subject)
{
    // Only printable ASCII goes out as it is. A control character, such as a line break, forces
    // the encoded form and so cannot end the header line early.
    bool plain = true;
    for (QChar c : subject)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) plain = false;
    // The limit of 900 keeps the line below kMaxLine with "Subject: " in front; a longer plain
    // subject is folded into encoded words like any other.
    if (plain && subject.size() < 900) return subject.toLatin1();
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty()) return;
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < subject.size(); ++i) {
        QString one(subject.at(i));
        // Both halves of a surrogate pair are converted together, since a half alone has no valid
        // UTF-8 form.
        if (subject.at(i).isHighSurrogate() && i + 1 < subject.size()) one += subject.at(++i);
        const QByteArray bytes = one.toUtf8();
        // A character that no longer fits starts a new word. With three-byte Chinese characters,
        // 15 fill the 45 bytes and the 16th opens the next word.
        if (chunk.size() + bytes.size() > kWordBytes) flush();
        chunk += bytes;
    }
    flush();
    return out;
}

QString decodeWords(const QString& value)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?\\s]+)\\?([Bb])\\?([A-Za-z0-9+/=]*)\\?="));
    static const QRegularExpression between(QStringLiteral("\\?=\\s+=\\?"));
    QString v = value;
    // White space between two encoded words comes from folding and is not part of the text, so it
    // goes before the words are decoded. Otherwise a long subject would show a gap at each fold.
    v.replace(between, QStringLiteral("?==?"));
    QString out;
    qsizetype at = 0;
    auto it = word.globalMatch(v);
    while (it.hasNext()) {
        const auto m = it.next();
        out += v.mid(at, m.capturedStart() - at);
        // Words in another charset or with faulty base64 stay in the text as written.
        if (m.captured(1).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0) {
            const auto d = QByteArray::fromBase64Encoding(m.captured(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            out += d ? QString::fromUtf8(d.decoded) : m.captured(0);
        } else {
            out += m.captured(0);
        }
        at = m.capturedEnd();
    }
    return out + v.mid(at);
}

// Walks the message line by line without copying it.
class Lines {
public:
    // Only a reference is kept and the lines handed out point into the same bytes, so the message
    // must outlive both; a temporary must not be passed.
    explicit Lines(const QByteArray& raw) : m_raw(raw) {}
    // The next line without its CR LF; false at the end. ended tells
    // whether the line had its line break.
    bool next(QByteArrayView& line, bool* ended = nullptr)
    {
        if (m_pos >= m_raw.size()) return false;
        qsizetype nl = m_raw.indexOf('\n', m_pos);
        const bool hasBreak = nl >= 0;
        if (!hasBreak) nl = m_raw.size();
        qsizetype end = nl;
        // A bare LF ends a line as well. For "ab\r\n" at position 0 the break is at 3, the CR
        // pulls the end back to 2, and the next line starts at 4.
        if (end > m_pos && m_raw.at(end - 1) == '\r') --end;
        line = QByteArrayView(m_raw.constData() + m_pos, end - m_pos);
        m_pos = hasBreak ? nl + 1 : nl;
        if (ended) *ended = hasBreak;
        return true;
    }

private:
    const QByteArray& m_raw;
    qsizetype m_pos = 0;
};

struct Header {
    QByteArray name;  // lower case
    QString value;
};

// Reads header lines up to the empty line. False for an over-long line,
// a line that is no header, text that is not UTF-8, or no empty line.
bool readHeaders(Lines& lines, QList<Header>& headers)
{
    QByteArrayView line;
    bool ended = false;
    QByteArray current;
    // Finishes the header collected so far. It runs when the next header or the empty line shows
    // that no folded line follows, so the value is decoded whole.
    auto close = [&]() -> bool {
        if (current.isEmpty()) return true;
        const qsizetype colon = current.indexOf(':');
        // Refuses a line without a colon as well as one with nothing before it.
        if (colon <= 0) return false;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString value = utf8(current.mid(colon + 1));
        if (utf8.hasError()) return false;
        headers.append({current.left(colon).trimmed().toLower(), value.trimmed()});
        current.clear();
        return true;
    };
    while (lines.next(line, &ended)) {
        // A last line without its break may be cut off, so it is not used. Headers finished before
        // it stay in the list, which PeekMail relies on when it gets only the start of a mail.
        if (line.size() > kMaxLine || !ended) return false;
        if (line.isEmpty()) return close();
        if (line.front() == ' ' || line.front() == '\t') {
            if (current.isEmpty()) return false;
            // The leading white space of a folded line is kept: decodeWords needs it between two
            // words, and it belongs to the value the MAC is checked over.
            current += line.toByteArray();
            continue;
        }
        if (!close()) return false;
        current = line.toByteArray();
    }
    return false;
}

// The first header of that name wins, and count lets a caller refuse a repeated one. The name must
// be given in lower case, as readHeaders stores it.
QString headerValue(const QList<Header>& headers, const char* name, int* count = nullptr)
{
    QString value;
    int n = 0;
    for (const Header& h : headers)
        if (h.name == name) {
            if (n++ == 0) value = h.value;
        }
    if (count) *count = n;
    return value;
}

// A parameter of a structured header (boundary, filename).
QString parameter(const QString& value, const QString& name)
{
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*") + QRegularExpression::escape(name)
                                    + QStringLiteral("\\s*=\\s*(?:\"([^\"]*)\"|([^;\\s]+))"),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(value);
    if (!m.hasMatch()) return {};
    // The first group holds a quoted value, the second a bare one; a group that took no part in
    // the match is null.
    return m.captured(1).isNull() ? m.captured(2) : m.captured(1);
}

QString siteOfAddress(const QString& address)
{
    // "site-07" gives "07"; "site-123" or a full mail address gives an empty string, which
    // ReadMail refuses.
    static const QRegularExpression re(QStringLiteral("^site-(\\d{1,2})$"));
    const auto m = re.match(address.trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

bool isBase64Line(QByteArrayView line)
{
    // An "=" is let through anywhere and an empty line passes; the strict decoding of the joined
    // text judges the padding.
    for (char c : line)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '='))
            return false;
    return true;
}

}  // namespace

bool IsSiteId(const QString& id)
{
    // Ids are compared as text elsewhere, so "1" and "01" both pass but are two different sites.
    static const QRegularExpression re(QStringLiteral("^\\d{1,2}$"));
    return re.match(id).hasMatch();
}

QString SiteAddress(const QString& id) { return QStringLiteral("site-") + id; }

QByteArray ComposeMail(const MailParts& mail, const QByteArray& key)
{
    const QByteArray digest = digestOf(mail.attachment);
    // No body line can be taken for the boundary, since "-" and "_" are not in the base64 alphabet
    // used for both parts.
    const QByteArray boundary = "=_arap_" + randomHex(12);
    // The date is turned to UTC because its text gets a fixed "+0000".
    const QDateTime date = (mail.date.isValid() ? mail.date : QDateTime::currentDateTimeUtc()).toUTC();
    const QString messageId = mail.messageId.isEmpty()
                                  ? QStringLiteral("<%1.%2@arap>").arg(QString::fromLatin1(randomHex(8)), mail.fromSite)
                                  : mail.messageId;
    const QByteArray name = mail.attachmentName.toUtf8();
    QByteArray out;
    out += "From: " + SiteAddress(mail.fromSite).toUtf8() + kCrlf;
    out += "To: " + SiteAddress(mail.toSite).toUtf8() + kCrlf;
    // The C locale gives English day and month names on any machine. This same text goes into the
    // header and the MAC, so it must not be formatted a second time.
    const QString dateText = QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")) + QStringLiteral(" +0000");
    out += "Date: " + dateText.toLatin1() + kCrlf;
    out += "Message-ID: " + messageId.toUtf8() + kCrlf;
    out += "Subject: " + encodeSubject(mail.subject) + kCrlf;
    out += "MIME-Version: 1.0" + kCrlf;
    out += "X-Arap-Side: " + mail.side.toUtf8() + kCrlf;
    out += "X-Arap-Sha256: " + digest + kCrlf;
    out += "X-Arap-Mac: " + kMacDated
           + macOf(datedMacText(mail.side, mail.fromSite, mail.toSite, digest, dateText, messageId), key) + kCrlf;
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + kCrlf;
    out += kCrlf;
    out += "This is a multi-part message in MIME format." + kCrlf;
    out += "--" + boundary + kCrlf;
    out += "Content-Type: text/plain; charset=UTF-8" + kCrlf;
    out += "Content-Transfer-Encoding: base64" + kCrlf + kCrlf;
    appendBase64(out, (QStringLiteral("远程传输文件：") + mail.attachmentName + QStringLiteral("\r\n")).toUtf8());
    out += "--" + boundary + kCrlf;
    out += "Content-Type: application/vnd.sqlite3; name=\"" + name + "\"" + kCrlf;
    out += "Content-Transfer-Encoding: base64" + kCrlf;
    out += "Content-Disposition: attachment; filename=\"" + name + "\"" + kCrlf + kCrlf;
    appendBase64(out, mail.attachment);
    out += "--" + boundary + "--" + kCrlf;
    return out;
}

MailSummary PeekMail(const QByteArray& head)
{
    // Fields that were not reached or do not parse stay empty, and the date invalid.
    MailSummary s;
    Lines lines(head);
    QList<Header> headers;
    readHeaders(lines, headers);  // whatever was read before a fault
    s.fromSite = siteOfAddress(headerValue(headers, "from"));
    s.toSite = siteOfAddress(headerValue(headers, "to"));
    s.subject = decodeWords(headerValue(headers, "subject"));
    s.date = QDateTime::fromString(headerValue(headers, "date"), Qt::RFC2822Date);
    return s;
}

std::optional<MailParts> ReadMail(const QByteArray& raw, const QString& site, const QString& side, const QByteArray& key,
                                  QString* reason)
{
    auto refuse = [&](const char16_t* r) -> std::optional<MailParts> {
        if (reason) *reason = reasonText(r);
        return std::nullopt;
    };
    Lines lines(raw);
    QList<Header> headers;
    if (raw.isEmpty() || !readHeaders(lines, headers)) return refuse(kMailDamaged);

    int sides = 0;
    const QString mailSide = headerValue(headers, "x-arap-side", &sides);
    int tos = 0;
    const QString to = headerValue(headers, "to", &tos);
    // Exactly one side header is allowed, so there is no doubt which value was checked; the same
    // holds for the receiver and sender below.
    if (sides != 1 || (mailSide != QLatin1String("AR") && mailSide != QLatin1String("AP"))) return refuse(kMailForeign);
    if (tos != 1 || mailSide != side || siteOfAddress(to) != site) return refuse(kMailForeign);
    int froms = 0;
    const QString from = siteOfAddress(headerValue(headers, "from", &froms));
    // A mail that names this site as its own sender is refused too.
    if (froms != 1 || from.isEmpty() || from == site) return refuse(kMailSender);

    const QString type = headerValue(headers, "content-type");
    const QString boundaryText = parameter(type, QStringLiteral("boundary"));
    if (!type.trimmed().startsWith(QLatin1String("multipart/mixed"), Qt::CaseInsensitive) || boundaryText.isEmpty())
        return refuse(kMailDamaged);
    // For a boundary "b" the parts start at "--b" and the message ends at "--b--". Whole lines are
    // compared, so a longer line beginning the same way is ordinary content.
    const QByteArray open = "--" + boundaryText.toUtf8();
    const QByteArray close = open + "--";

    // The preamble, up to the first boundary.
    QByteArrayView line;
    bool found = false;
    while (lines.next(line))
        if (line == open) {
            found = true;
            break;
        }
    if (!found) return refuse(kMailDamaged);

    int attachments = 0;
    QByteArray base64;
    QString fileName;
    bool closed = false;
    // Each round starts just after an opening boundary: it reads the part's headers, then its body
    // up to the next boundary. Parts other than the attachment are passed over.
    while (!closed) {
        QList<Header> part;
        if (!readHeaders(lines, part)) return refuse(kMailDamaged);
        const bool isAttachment =
            headerValue(part, "content-disposition").trimmed().startsWith(QLatin1String("attachment"), Qt::CaseInsensitive);
        if (isAttachment) {
            if (++attachments > 1) return refuse(kMailDamaged);
            if (headerValue(part, "content-transfer-encoding").trimmed().compare(QLatin1String("base64"), Qt::CaseInsensitive) != 0)
                return refuse(kMailDamaged);
            fileName = decodeWords(parameter(headerValue(part, "content-disposition"), QStringLiteral("filename")));
        }
        bool next = false;
        while (lines.next(line)) {
            if (line == open || line == close) {
                closed = line == close;
                next = true;
                break;
            }
            if (line.size() > kMaxLine) return refuse(kMailDamaged);
            if (isAttachment) {
                if (!isBase64Line(line)) return refuse(kMailDamaged);
                base64 += line.toByteArray();
                // Checked while collecting, so an oversized body is refused early. The 3 bytes
                // allow for padding: an attachment of exactly 268435456 bytes is estimated here at
                // 268435458. The exact size is checked after decoding.
                if (base64.size() / 4 * 3 > kMaxAttachment + 3) return refuse(kMailDamaged);
            }
        }
        if (!next) return refuse(kMailDamaged);  // no closing boundary
    }
    if (attachments != 1) return refuse(kMailDamaged);
    const auto result = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    // The length must be a whole number of four-character groups, so base64 without its padding is
    // refused.
    if (!result || result.decoded.size() > kMaxAttachment || base64.size() % 4 != 0) return refuse(kMailDamaged);
    const QByteArray* decoded = &result.decoded;

    const QByteArray digest = headerValue(headers, "x-arap-sha256").trimmed().toLatin1();
    // This finds a changed attachment. The MAC below covers the digest rather than the attachment
    // itself, so it speaks for the content only after this comparison.
    if (digest.isEmpty() || digest.toLower() != digestOf(*decoded)) return refuse(kMailDigest);
    const QByteArray mac = headerValue(headers, "x-arap-mac").trimmed().toLatin1();
    int dates = 0;
    int ids = 0;
    const QString dateText = headerValue(headers, "date", &dates);
    const QString messageId = headerValue(headers, "message-id", &ids);
    bool dated = false;
    // The space in the prefix cannot occur in a hex MAC, so the two forms cannot be confused. Here
    // date and message id must each occur once, as the MAC covers the values read above.
    if (mac.startsWith(kMacDated)) {
        if (dates != 1 || ids != 1
            || !macMatches(datedMacText(mailSide, from, site, digest.toLower(), dateText, messageId), mac.mid(kMacDated.size()), key))
            return refuse(kMailSender);
        dated = true;
    } else if (mac.isEmpty() || !macMatches(macText(mailSide, from, site, digest.toLower()), mac, key)) {
        return refuse(kMailSender);
    }

    MailParts m;
    m.side = mailSide;
    m.fromSite = from;
    m.toSite = site;
    m.subject = decodeWords(headerValue(headers, "subject"));
    // A date that does not parse leaves an invalid QDateTime and does not refuse the mail.
    m.date = QDateTime::fromString(dateText, Qt::RFC2822Date);
    m.messageId = messageId;
    m.dateSigned = dated;
    m.attachmentName = fileName;
    m.attachment = *decoded;
    return m;
}

}  // namespace arap
