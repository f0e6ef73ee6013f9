// The folder mailbox, the mail format and the mail component, between two
// sites "01" and "02" of one side under one temporary root.
#include "platform/mail/MailComponent.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/Mailbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

using namespace arap;

namespace {

// Drives two mail components that share a root folder, a side and a key: a is site 01, b is site
// 02. Sending runs from NewMail, which announces a file to fill, to EndNewMail, which delivers or
// drops it; receiving runs from Receive, which hands out the attachment's file, to EndGetFrom,
// which says whether it was taken. The tests follow the mail files through the folders and check
// their state, permissions and bytes. The format tests call ComposeMail and ReadMail directly,
// without any folder.
const QByteArray kKey = QByteArray(32, '\x5a');
// A key of the same length but other bytes, for a mail whose MAC is well formed and still does not
// match.
const QByteArray kOtherKey = QByteArray(32, '\x17');

// Gives the permission bits alone, without the file type. A path that cannot be read gives -1,
// which equals no expected mode.
int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

// Builds the same 70000 bytes on each call, so a test can compare against a fresh copy. Every byte
// value occurs, including zero, CR and LF, which would suffer if the attachment were treated as
// text. The i / 7 term keeps the pattern from repeating every 256 bytes.
QByteArray payload()
{
    QByteArray b;
    for (int i = 0; i < 70000; ++i) b += char((i * 131 + i / 7) & 0xff);
    return b;
}

// A file that cannot be opened reads as empty, so comparing it with a payload fails instead of
// crashing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only if all bytes were accepted; a short write counts as failure. Truncating keeps the mode
// of a file that already exists.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

class MailboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal check, since everything below needs the root folder.
        ASSERT_TRUE(root.isValid());
        for (auto* m : {&a, &b}) {
            m->SetSysID(QStringLiteral("AR"));
            m->SetRoot(root.path());
            m->SetKey(kKey);
        }
        // Only the site and the temporary folder differ between the two. Both components are
        // started after their settings are in place.
        a.SetSite(QStringLiteral("01"));
        b.SetSite(QStringLiteral("02"));
        a.SetTempDir(tempA.path());
        b.SetTempDir(tempB.path());
        a.Start();
        b.Start();
    }

    // Sends the bytes from 01 to 02 through the component, as the send
    // window would fill the file.
    void send(const QByteArray& bytes, const QString& subject = QStringLiteral("月末传输"))
    {
        // The spy has to be connected before NewMail, because the signal comes during that call
        // and carries the path of the file to fill.
        QSignalSpy asked(&a, &MailComponent::AfterNewMail);
        ASSERT_TRUE(a.NewMail(QStringLiteral("02"), subject)) << qPrintable(a.lastError());
        ASSERT_EQ(asked.size(), 1);
        const QString file = asked.at(0).at(0).toString();
        ASSERT_TRUE(writeFile(file, bytes));
        // False means the file was filled and is to be sent; true would give the mail up.
        a.EndNewMail(false);
        EXPECT_TRUE(a.lastError().isEmpty()) << qPrintable(a.lastError());
        EXPECT_FALSE(QFileInfo::exists(file));
    }

    // A mail file placed here by hand is listed as waiting, just like one delivered by the
    // component.
    QString inboxNew(const QString& site = QStringLiteral("02")) const
    {
        return QDir(root.path()).filePath(site + QStringLiteral("/inbox/new"));
    }

    // The good mail 01 -> 02 as a hand-carried file would hold it.
    static QByteArray goodMail(const QString& side = QStringLiteral("AR"), const QString& from = QStringLiteral("01"),
                               const QString& to = QStringLiteral("02"), const QByteArray& key = kKey)
    {
        // The defaults make a mail that site 02 accepts. A caller changes one argument to get a
        // mail that is correctly signed but wrong in that one respect.
        MailParts m;
        m.side = side;
        m.fromSite = from;
        m.toSite = to;
        m.subject = QStringLiteral("远程传输");
        m.attachmentName = QStringLiteral("AR0120261217.db");
        m.attachment = payload();
        return ComposeMail(m, key);
    }

    // The folders are declared before the components, so they outlive them when the fixture is
    // destroyed.
    QTemporaryDir root;
    QTemporaryDir tempA;
    QTemporaryDir tempB;
    MailComponent a;
    MailComponent b;
};

TEST_F(MailboxTest, AFileSentBy01ArrivesAt02ByteForByteAndIsReceivedOnlyWhenEnded)
{
    const QByteArray data = payload();
    send(data);

    // The sender keeps its copy under "已发送".
    const auto sent = a.rows();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].sent);
    EXPECT_EQ(sent[0].state, MailState::Sent);
    EXPECT_EQ(sent[0].peer, QStringLiteral("02"));

    auto rows = b.rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows[0].sent);
    EXPECT_EQ(MailStateText(rows[0].state), QStringLiteral("未接收"));
    EXPECT_EQ(rows[0].peer, QStringLiteral("01"));
    EXPECT_EQ(rows[0].subject, QStringLiteral("月末传输"));
    // Two minutes of tolerance leave room for a slow run.
    EXPECT_LE(qAbs(rows[0].date.secsTo(QDateTime::currentDateTime())), 120);
    // The attachment travels as base64, which alone turns 70000 bytes into 93336.
    EXPECT_GT(rows[0].size, data.size());

    // Given up: the mail waits again.
    QSignalSpy got(&b, &MailComponent::OnGetFrom);
    ASSERT_TRUE(b.Receive(rows[0])) << qPrintable(b.lastError());
    ASSERT_EQ(got.size(), 1);
    // The component stays busy from Receive until EndGetFrom, and meanwhile refuses a new mail and
    // the closing of the list.
    EXPECT_TRUE(b.busy());
    EXPECT_FALSE(b.NewMail(QStringLiteral("01"), QString()));  // one attachment out at a time
    EXPECT_FALSE(b.CloseMailList());
    const QString first = got.at(0).at(0).toString();
    EXPECT_EQ(readAll(first), data);
    EXPECT_EQ(modeOf(first), 0600);
    b.EndGetFrom(true);
    EXPECT_FALSE(b.busy());
    rows = b.rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].state, MailState::Waiting);

    // Imported: received, and its file stays until the list shows again.
    ASSERT_TRUE(b.Receive(rows[0]));
    ASSERT_EQ(got.size(), 2);
    const QString second = got.at(1).at(0).toString();
    // The file handed out the first time is gone by now; the second Receive announced its own.
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(readAll(second), data);
    b.EndGetFrom(false);
    b.EndGetFrom(false);  // a second end changes nothing
    rows = b.rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(MailStateText(rows[0].state), QStringLiteral("已接收"));
    // A received mail cannot be taken again: the call fails and no further signal is sent.
    EXPECT_FALSE(b.Receive(rows[0]));
    EXPECT_EQ(got.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(second));
    b.ShowMailList();
    EXPECT_FALSE(QFileInfo::exists(second));

    // Folders 0700 and mail files 0600 on both sides.
    for (const QString& d : {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("02/inbox"),
                             QStringLiteral("02/inbox/new"), QStringLiteral("02/inbox/cur"), QStringLiteral("01/sent/cur")})
        EXPECT_EQ(modeOf(QDir(root.path()).filePath(d)), 0700) << qPrintable(d);
    // Walks the whole tree, so the count below also shows that no partly written file was left
    // behind in a tmp folder.
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        EXPECT_EQ(modeOf(it.next()), 0600) << qPrintable(it.filePath());
        ++files;
    }
    EXPECT_EQ(files, 2);  // the received mail and the sender's copy
}

TEST_F(MailboxTest, AGivenUpNewMailDeliversNothingAndHalfWrittenMailIsNotListed)
{
    QSignalSpy asked(&a, &MailComponent::AfterNewMail);
    ASSERT_TRUE(a.NewMail(QStringLiteral("02"), QString()));
    const QString file = asked.at(0).at(0).toString();
    // NewMail has already created the file, empty and with mode 0600, so whoever fills it writes
    // into a file that is private from the start.
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(QFileInfo(file).size(), 0);
    EXPECT_EQ(modeOf(file), 0600);
    a.EndNewMail(true);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(a.rows().isEmpty());
    EXPECT_TRUE(b.rows().isEmpty());
    EXPECT_TRUE(QDir(tempA.path()).isEmpty());

    // A mail still being written (tmp/) is nobody's yet.
    ASSERT_TRUE(writeFile(QDir(root.path()).filePath(QStringLiteral("02/inbox/tmp/1.x.arap")), goodMail()));
    EXPECT_TRUE(b.rows().isEmpty());

    // The sites offered are the folders under the root but our own.
    QDir(root.path()).mkpath(QStringLiteral("07"));
    QDir(root.path()).mkpath(QStringLiteral("notasite"));
    EXPECT_EQ(a.otherSites(), (QStringList{QStringLiteral("02"), QStringLiteral("07")}));

    // Bad receivers are refused before any file is made.
    for (const QString& bad : {QStringLiteral("01"), QStringLiteral("123"), QStringLiteral("a1"), QStringLiteral("../02"),
                               QString()}) {
        EXPECT_FALSE(a.NewMail(bad, QString())) << qPrintable(bad);
        EXPECT_EQ(a.lastError(), QStringLiteral("对方站点不合法"));
    }
    // Still the one signal from the first NewMail, so no refused receiver led to a file being
    // asked for.
    EXPECT_EQ(asked.size(), 1);

    // Without the company key nothing is sent, and nothing read is marked.
    MailComponent nokey;
    // Set up as site 02 like b, but no key is ever set.
    nokey.SetSysID(QStringLiteral("AR"));
    nokey.SetRoot(root.path());
    nokey.SetSite(QStringLiteral("02"));
    nokey.Start();
    EXPECT_FALSE(nokey.NewMail(QStringLiteral("01"), QString()));
    ASSERT_TRUE(writeFile(QDir(inboxNew()).filePath(QStringLiteral("2.y.arap")), goodMail()));
    // Listing works without the key; only receiving needs it.
    const auto rows = nokey.rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(nokey.Receive(rows[0]));
    // The mail stays waiting and is not marked damaged, since a missing key says nothing about the
    // mail itself.
    EXPECT_EQ(nokey.rows()[0].state, MailState::Waiting);
}

// Changes the first occurrence only. If the text is not there the result is empty, which the size
// check in the test below turns into a failure, so a case cannot quietly run on an unchanged mail.
QByteArray replaced(QByteArray mail, const QByteArray& from, const QByteArray& to)
{
    const qsizetype at = mail.indexOf(from);
    if (at < 0) return {};
    return mail.replace(at, from.size(), to);
}

// Cuts from the first match through the end of that line, CRLF included. It removes one line only,
// so it suits headers that are not folded. A missing name gives an empty result.
QByteArray withoutHeader(const QByteArray& mail, const QByteArray& name)
{
    const qsizetype at = mail.indexOf(name);
    if (at < 0) return {};
    return QByteArray(mail).remove(at, mail.indexOf("\r\n", at) + 2 - at);
}

// The 10 is the length of the text searched for, up to and including the opening quote. The mail
// must have a quoted boundary, as the result is not checked here.
QByteArray boundaryOf(const QByteArray& mail)
{
    const qsizetype at = mail.indexOf("boundary=\"") + 10;
    return mail.mid(at, mail.indexOf('"', at) - at);
}

TEST_F(MailboxTest, DamagedOrForeignMailsAreRefusedWithTheirReasonAndOnlyMarked)
{
    const QByteArray good = goodMail();
    // 76 characters are one full line of the encoded body, so this text can be found in the mail
    // without a line break inside it.
    const QByteArray b64 = payload().toBase64().left(76);
    const QByteArray boundary = boundaryOf(good);
    const qsizetype attachmentPart = good.lastIndexOf("--" + boundary + "\r\nContent-Type: application");
    const QByteArray closing = "--" + boundary + "--\r\n";
    // The part starts with its own boundary line and ends just before the closing one, so
    // inserting it there makes a complete second attachment.
    const QByteArray part = good.mid(attachmentPart, good.indexOf(closing) - attachmentPart);
    QByteArray flipped = good;
    // One base64 letter is swapped for another valid one. The body still decodes, and only the
    // digest can tell that it changed.
    flipped[good.indexOf(b64) + 40] = flipped[good.indexOf(b64) + 40] == 'A' ? 'B' : 'A';
    QByteArray twoParts = good;
    twoParts.insert(good.indexOf(closing), part);
    QByteArray longHeader = good;
    // The line has 8 + 1000 = 1008 characters, above the limit of 998, and is otherwise an
    // ordinary header.
    longHeader.insert(0, "X-Note: " + QByteArray(1000, 'x') + "\r\n");

    const QString damaged = QString::fromUtf16(kMailDamaged);
    const QString digest = QString::fromUtf16(kMailDigest);
    const QString sender = QString::fromUtf16(kMailSender);
    const QString foreign = QString::fromUtf16(kMailForeign);
    // The reasons also fix the order of the checks. A wrong digest breaks the MAC as well but is
    // reported as a digest fault, and a missing side is reported as foreign although the MAC
    // covers the side. The mail from site 02 to itself has a valid MAC and is still refused for
    // its sender.
    const struct {
        const char* name;
        QByteArray mail;
        QString reason;
    } cases[] = {
        {"cut in half", good.left(good.size() / 2), damaged},
        {"cut inside the base64", good.left(good.indexOf(b64) + 1000), damaged},
        {"one byte flipped", flipped, digest},
        {"no closing boundary", replaced(good, closing, QByteArray()), damaged},
        {"no attachment", replaced(good, "Content-Disposition: attachment", "Content-Disposition: inline"), damaged},
        {"two attachments", twoParts, damaged},
        {"base64 that does not decode", replaced(good, b64, "!!" + b64.mid(2)), damaged},
        {"digest missing", withoutHeader(good, "X-Arap-Sha256:"), digest},
        {"digest wrong", replaced(good, "X-Arap-Sha256: ", "X-Arap-Sha256: 00"), digest},
        {"mac missing", withoutHeader(good, "X-Arap-Mac:"), sender},
        {"mac made with another key", goodMail(QStringLiteral("AR"), QStringLiteral("01"), QStringLiteral("02"), kOtherKey), sender},
        {"mac of another receiver", replaced(goodMail(QStringLiteral("AR"), QStringLiteral("01"), QStringLiteral("03")),
                                             "To: site-03", "To: site-02"), sender},
        {"from site-02", goodMail(QStringLiteral("AR"), QStringLiteral("02"), QStringLiteral("02")), sender},
        {"from site-abc", replaced(good, "From: site-01", "From: site-abc"), sender},
        // The date and message id are signed: an old mail cannot be made new.
        {"date moved", replaced(good, "\r\nDate: ", "\r\nDate: Fri, 01 Jan 2100 00:00:00 +0000\r\nX-Old-Date: "), sender},
        {"date removed", withoutHeader(good, "Date:"), sender},
        {"message id changed", replaced(good, "Message-ID: <", "Message-ID: <x"), sender},
        {"signed mac made undated", replaced(good, "X-Arap-Mac: 2 ", "X-Arap-Mac: "), sender},
        {"side AP read by AR", goodMail(QStringLiteral("AP")), foreign},
        {"no side", withoutHeader(good, "X-Arap-Side:"), foreign},
        {"to another site", goodMail(QStringLiteral("AR"), QStringLiteral("01"), QStringLiteral("03")), foreign},
        {"header line above 998", longHeader, damaged},
        {"0-byte file", QByteArray(), damaged},
    };
    // Numbers the files, so each case can be found again under its own name in cur.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Catches a replacement that found nothing to change; only the case of the empty file may
        // be empty.
        ASSERT_TRUE(c.mail.size() > 0 || QByteArray(c.name) == "0-byte file");
        const QString path = QDir(inboxNew()).filePath(QStringLiteral("%1.case.arap").arg(++n));
        ASSERT_TRUE(writeFile(path, c.mail));
        MailEntry entry;
        // Looked up by path, because the list also holds the mails of the earlier cases.
        for (const MailEntry& e : b.rows())
            if (e.path == QFileInfo(path).absoluteFilePath()) entry = e;
        ASSERT_EQ(entry.state, MailState::Waiting);
        // A new spy for each case, so the count covers this mail alone.
        QSignalSpy got(&b, &MailComponent::OnGetFrom);
        EXPECT_FALSE(b.Receive(entry));
        EXPECT_EQ(b.lastError(), c.reason);
        EXPECT_EQ(got.size(), 0);
        EXPECT_FALSE(b.busy());
        // Only the mark: the mail is in cur unchanged, and no file was made.
        EXPECT_FALSE(QFileInfo::exists(path));
        // The mark is a suffix in the style of Maildir: new/1.case.arap becomes
        // cur/1.case.arap:2,T, and its bytes are compared with what was written.
        const QString marked = QDir(root.path()).filePath(QStringLiteral("02/inbox/cur/%1.case.arap:2,T").arg(n));
        EXPECT_EQ(readAll(marked), c.mail);
        // Refusal comes before any attachment is written out, so the temporary folder stays empty.
        EXPECT_TRUE(QDir(tempB.path()).isEmpty());
        for (const MailEntry& e : b.rows())
            if (e.path == QFileInfo(marked).absoluteFilePath()) {
                EXPECT_EQ(MailStateText(e.state), QStringLiteral("已损坏"));
            }
    }

    // The good mail carried by hand into the inbox is received.
    ASSERT_TRUE(writeFile(QDir(inboxNew()).filePath(QStringLiteral("good.arap")), good));
    QSignalSpy got(&b, &MailComponent::OnGetFrom);
    // The refused mails are all marked by now, so the good one is the only mail still waiting.
    for (const MailEntry& e : b.rows())
        if (e.state == MailState::Waiting) {
            EXPECT_TRUE(b.Receive(e)) << qPrintable(b.lastError());
        }
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(readAll(got.at(0).at(0).toString()), payload());
}

// A mail made before the date was signed carries a MAC over side, sites and
// digest alone: it still reads, its date marked as unsigned.
TEST(MailFormat, AnOlderMailWithoutASignedDateStillReads)
{
    MailParts m;
    m.side = QStringLiteral("AR");
    m.fromSite = QStringLiteral("01");
    m.toSite = QStringLiteral("02");
    // A fixed date in UTC without fractions of a second, so it can be compared exactly after
    // reading.
    m.date = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    m.attachmentName = QStringLiteral("AR01.db");
    m.attachment = payload();
    const QByteArray raw = ComposeMail(m, kKey);
    QString reason;
    const auto signedRead = ReadMail(raw, QStringLiteral("02"), QStringLiteral("AR"), kKey, &reason);
    ASSERT_TRUE(signedRead) << qPrintable(reason);
    EXPECT_TRUE(signedRead->dateSigned);
    EXPECT_EQ(signedRead->date, m.date);
    EXPECT_FALSE(signedRead->messageId.isEmpty());

    // 15 is the length of the header name with its colon and blank; the digest runs from there to
    // the end of the line.
    const qsizetype at = raw.indexOf("X-Arap-Sha256: ") + 15;
    const QByteArray digest = raw.mid(at, raw.indexOf("\r\n", at) - at);
    // The older MAC covers these four values joined by line feeds, with none at the end; one byte
    // more would give another MAC.
    const QByteArray text = "AR\nsite-01\nsite-02\n" + digest;
    QByteArray mac(crypto_auth_BYTES, Qt::Uninitialized);
    // The library must be initialised before it is used. A repeated call returns 1, so any result
    // from 0 up is good.
    ASSERT_GE(sodium_init(), 0);
    // crypto_auth takes no key length and reads 32 bytes, which is why the test keys have exactly
    // that size.
    crypto_auth(reinterpret_cast<unsigned char*>(mac.data()), reinterpret_cast<const unsigned char*>(text.constData()),
                quint64(text.size()), reinterpret_cast<const unsigned char*>(kKey.constData()));
    const qsizetype macAt = raw.indexOf("X-Arap-Mac: ");
    QByteArray old = raw;
    // The new value lacks the "2 " that a current mail has before its MAC. Without that mark the
    // mail is checked by the older rule, and the date counts as unsigned.
    old.replace(macAt, raw.indexOf("\r\n", macAt) - macAt, "X-Arap-Mac: " + mac.toHex());
    const auto oldRead = ReadMail(old, QStringLiteral("02"), QStringLiteral("AR"), kKey, &reason);
    ASSERT_TRUE(oldRead) << qPrintable(reason);
    EXPECT_FALSE(oldRead->dateSigned);
    EXPECT_EQ(oldRead->attachment, m.attachment);
    // Its date is not covered, so only the other fields hold it.
    EXPECT_FALSE(ReadMail(replaced(old, "From: site-01", "From: site-03"), QStringLiteral("02"), QStringLiteral("AR"), kKey, &reason));
}

TEST(MailFormat, TheMessageKeepsItsLineLimitsAndCarriesItsSubjectAndName)
{
    MailParts m;
    m.side = QStringLiteral("AP");
    m.fromSite = QStringLiteral("7");
    m.toSite = QStringLiteral("12");
    // One round is 25 bytes in UTF-8, so the subject has 500 and cannot fit a single encoded word.
    // The emoji takes two UTF-16 units, so a careless split would show when the subject is read
    // back.
    m.subject = QString(QStringLiteral("应付款远程传输😀")).repeated(20);
    m.date = QDateTime(QDate(2026, 12, 17), QTime(2, 30, 5), Qt::UTC);
    m.attachmentName = QStringLiteral("AP7.db");
    m.attachment = payload();
    const QByteArray raw = ComposeMail(m, kKey);
    // Splitting at the line feed leaves the CR on each line, hence the + 1 in both limits.
    const QList<QByteArray> lines = raw.split('\n');
    bool inAttachment = false;
    for (const QByteArray& l : lines) {
        EXPECT_LE(l.size(), 998 + 1);
        if (l.startsWith("Content-Disposition: attachment")) inAttachment = true;
        if (inAttachment && l.startsWith("--")) inAttachment = false;
        // Base64 has no colon, so this leaves out the headers of the part, and the size check
        // leaves out the blank line, which is just a CR.
        if (inAttachment && !l.contains(':') && l.size() > 1) {
            EXPECT_LE(l.size(), 76 + 1);
        }
    }
    // The leading CRLF ties the match to the start of a header line. The single-digit hour and
    // second must be padded to two digits.
    EXPECT_TRUE(raw.contains("\r\nDate: Thu, 17 Dec 2026 02:30:05 +0000\r\n"));
    EXPECT_TRUE(raw.contains("Content-Type: application/vnd.sqlite3; name=\"AP7.db\""));

    QString reason;
    const auto read = ReadMail(raw, QStringLiteral("12"), QStringLiteral("AP"), kKey, &reason);
    ASSERT_TRUE(read) << qPrintable(reason);
    EXPECT_EQ(read->subject, m.subject);
    EXPECT_EQ(read->fromSite, QStringLiteral("7"));
    EXPECT_EQ(read->date, m.date);
    EXPECT_EQ(read->attachmentName, m.attachmentName);
    EXPECT_EQ(read->attachment, m.attachment);
    // Peeking takes neither key nor site, yet must give the same subject as the full read.
    EXPECT_EQ(PeekMail(raw).subject, m.subject);
    // Site "7" is not site "07".
    EXPECT_TRUE(ReadMail(ComposeMail(m, kKey), QStringLiteral("12"), QStringLiteral("AP"), kKey, &reason));
    // The mail now goes to "7" and is read at "07". Sites are compared as text, not as numbers, so
    // it counts as a mail for somebody else.
    m.toSite = QStringLiteral("7");
    m.fromSite = QStringLiteral("12");
    EXPECT_FALSE(ReadMail(ComposeMail(m, kKey), QStringLiteral("07"), QStringLiteral("AP"), kKey, &reason));
    EXPECT_EQ(reason, QString::fromUtf16(kMailForeign));
}

}  // namespace
