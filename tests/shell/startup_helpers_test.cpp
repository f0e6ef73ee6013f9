/*
 * Checks the helpers of program start: recognising and cutting a portal command line, creating a
 * session's temporary database, shortening the machine name and opening the user's settings file.
 * Parsing and shortening are tested on plain strings; the database and the settings are written
 * into temporary directories that are deleted with the test. The settings functions take no
 * arguments, so their test publishes its own Globals through a GlobalsScope before calling them.
 */
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "shell/Globals.h"
#include "shell/Machine.h"
#include "shell/PortalLine.h"
#include "shell/TempLocalDb.h"
#include "shell/windows/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace arap;

namespace {

const QChar T = QLatin1Char('\t');

TEST(PortalLine, OnlyADashCapitalLAtTheVeryStartIsAPortalStart)
{
    struct Case { const char* name; QString line; bool portal; };
    const Case cases[] = {
        {"portal", QStringLiteral("-L{a\tb\tc\td\te\tf}"), true},
        {"leading blank", QStringLiteral(" -L{a\tb\tc\td\te\tf}"), false},
        {"lower case", QStringLiteral("-l{a\tb\tc\td\te\tf}"), false},
        {"empty", QString(), false},
        {"other option", QStringLiteral("/L"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsPortalCommandLine(c.line), c.portal);
    }
}

TEST(PortalLine, CutsFiveFieldsAndTheRemainderBetweenTheBraces)
{
    struct Case { const char* name; QString line; QStringList fields; QString remainder; };
    // Five TABs separate the fields from the remainder, and later TABs belong to the remainder, so
    // x TAB y survives whole. In the blanks case the fifth TAB ends the trimmed text; if trimming
    // took TABs as well, only four would be left and the line would be refused.
    const Case cases[] = {
        {"text around the braces is ignored",
         QStringLiteral("-L before {001\t2026\tdemo\t2026-03-31\tTICKET\tgl text} after"),
         {"001", "2026", "demo", "2026-03-31", "TICKET"}, QStringLiteral("gl text")},
        {"remainder keeps its own TABs", QStringLiteral("-L{a\tb\tc\td\te\tx\ty}"),
         {"a", "b", "c", "d", "e"}, QStringLiteral("x\ty")},
        {"empty fields and an empty remainder", QStringLiteral("-L{\t\t\t\t\t}"),
         {"", "", "", "", ""}, QString()},
        {"blanks around the inner text are trimmed, TABs are not", QStringLiteral("-L{  a\tb\tc\td\te\t  }"),
         {"a", "b", "c", "d", "e"}, QString()},
        {"the first closing brace ends the text", QStringLiteral("-L{a\tb\tc\td\te\tr}x}"),
         {"a", "b", "c", "d", "e"}, QStringLiteral("r")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PortalLogin p = ParsePortalLine(c.line);
        EXPECT_EQ(p.fields, c.fields);
        EXPECT_EQ(p.remainder, c.remainder);
    }
}

TEST(PortalLine, TooFewTabsOrMissingBracesAreAnError)
{
    // A valid line needs an opening brace, a later closing brace and five TABs between them. The
    // last line has both braces and five TABs, but the braces come in the wrong order.
    const QString bad[] = {
        QStringLiteral("-L{a\tb\tc\td\te}"),  // four TABs
        QStringLiteral("-L{}"),
        QStringLiteral("-L a\tb\tc\td\te\tf"),  // no braces
        QStringLiteral("-L}a\tb\tc\td\te\tf{"),
    };
    for (const QString& line : bad) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_THROW(ParsePortalLine(line), Error);
    }
}

TEST(TempLocalDb, EachSessionGetsAPrivateFileThatLogOffRemoves)
{
    QTemporaryDir parent;
    // Both calls get the same side and the same parent directory, so the paths can differ only if
    // create makes a separate place for each call.
    auto one = TempLocalDb::create(QStringLiteral("AR"), parent.path());
    auto two = TempLocalDb::create(QStringLiteral("AR"), parent.path());
    EXPECT_NE(one->path(), two->path());
    EXPECT_EQ(QFileInfo(one->path()).fileName(), QStringLiteral("ARBrontal.db"));
    EXPECT_TRUE(QFileInfo::exists(one->path()));
    // Only the owner may enter the folder.
    const QFile::Permissions perms = QFileInfo(one->folder()).permissions();
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther));

    // Grid printing's work table lives there.
    one->db()->exec(QStringLiteral("CREATE TABLE print (Caption TEXT)"));
    one->db()->exec(QStringLiteral("INSERT INTO print (Caption) VALUES (?)"), {QStringLiteral("应收明细账")});
    EXPECT_EQ(one->db()->scalar(QStringLiteral("SELECT Caption FROM print")).toString(), QStringLiteral("应收明细账"));
    EXPECT_FALSE(two->db()->tableExists(QStringLiteral("print")));

    // Read before remove, so that the check does not depend on what the object reports afterwards.
    const QString folder = one->folder();
    EXPECT_TRUE(one->remove());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(one->remove());  // again: nothing left to do
    // Removing one session's folder must leave the other session's file in place.
    EXPECT_TRUE(QFileInfo::exists(two->path()));
}

TEST(MachineName, IsCutAtOneHundredTwentyEightBytes)
{
    EXPECT_EQ(CutMachineName(QStringLiteral("ws-acc-01")), QStringLiteral("ws-acc-01"));
    EXPECT_EQ(CutMachineName(QString(200, QLatin1Char('a'))).size(), 128);
    // A character above U+007F counts two: 64 of them fill the 128 bytes.
    EXPECT_EQ(CutMachineName(QString(100, QChar(0x8D22))).size(), 64);
    // The cut falls between characters: "a" takes 1 byte and 63 wide characters take 126, together
    // 127. One more would make 129, so 64 characters remain and one byte stays unused.
    EXPECT_EQ(CutMachineName(QStringLiteral("a") + QString(100, QChar(0x8D22))).size(), 64);
    // The real name depends on the computer that runs the test, so only its presence can be
    // checked.
    EXPECT_FALSE(GetMachineName().isEmpty());
}

TEST(UserSettings, OneIniFilePerApplicationTitleWithTheRegistryNames)
{
    QTemporaryDir dir;
    Globals g;
    g.appTitle = appTitleFor(QStringLiteral("AP"));
    g.settingsDir = dir.path();
    GlobalsScope scope(g);
    {
        // The inner block destroys the settings object, which writes the pending value to disk
        // before the file is read directly below.
        auto s = OpenUserSettings();
        s->setValue(QStringLiteral("Settings/MainLeft"), QStringLiteral("1500"));
    }
    // The expected title is written out instead of being taken from appTitleFor, so a changed
    // title, and with it a changed file name, fails here.
    const QString file = QDir(dir.path()).filePath(QStringLiteral("应付款管理.ini"));
    EXPECT_EQ(UserSettingsPath(), file);
    ASSERT_TRUE(QFileInfo::exists(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The part of the key before the slash becomes the section and the rest the entry:
    // Settings/MainLeft is stored as MainLeft under [Settings].
    EXPECT_TRUE(text.contains(QStringLiteral("[Settings]")));
    EXPECT_TRUE(text.contains(QStringLiteral("MainLeft=1500")));
}

}  // namespace
