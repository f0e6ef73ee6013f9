/*
 * Tests what the user gets to see and what is written to disk for them: message boxes, the error
 * log and the settings file. Each test that needs a session fills a local Globals and then puts it
 * in force with GlobalsScope. Boxes go to a scripted sink that supplies the answer and records
 * prompt, flags and caption. Log tests write to temporary folders and check the text, the size cap
 * and the file permissions.
 */
#include "platform/db/Error.h"
#include "shell/ErrorLog.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/UserSettings.h"
#include "support/ScriptedSink.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace arap;

namespace {

// Stands in for the wait window and counts CloseWait calls, including calls made when it is
// already closed.
class FakeWait : public IWaitWindow {
public:
    bool open = false;
    int closes = 0;
    void ShowWait(const QString&) override { open = true; }
    void CloseWait() override { open = false; ++closes; }
    bool isOpen() const override { return open; }
};

// Records whether the wait window was still open when the box came.
class ProbeSink : public test::ScriptedSink {
public:
    // Must be set before the first box, since show() dereferences it.
    std::shared_ptr<FakeWait> wait;
    // Starts as true so that the later check for false fails if show() was never reached.
    bool waitOpenAtBox = true;
    int show(const QString& p, int f, const QString& c, bool plain) override
    {
        // The state is read before the base class answers, at the moment the box would appear.
        waitOpenAtBox = wait->isOpen();
        return ScriptedSink::show(p, f, c, plain);
    }
};

// A wait window still open could cover the question, so the order is close first, then show; the
// probe checks exactly that.
TEST(SysMsgBox, ClosesTheWaitWindowFirstAndCarriesTheTitle)
{
    Globals g;
    g.appTitle = appTitleFor(QStringLiteral("AP"));
    auto wait = std::make_shared<FakeWait>();
    auto sink = std::make_shared<ProbeSink>();
    sink->wait = wait;
    g.gWait = wait;
    g.messageSink = sink;
    GlobalsScope scope(g);

    wait->ShowWait(QStringLiteral("..."));
    sink->expect(QStringLiteral("是否立即制单？"), mb::IdYes);
    EXPECT_EQ(SysMsgBox(QStringLiteral("是否立即制单？"), mb::YesNo | mb::Question), mb::IdYes);
    EXPECT_FALSE(sink->waitOpenAtBox);
    EXPECT_EQ(wait->closes, 1);
    ASSERT_EQ(sink->shown().size(), 1u);
    EXPECT_EQ(sink->shown()[0].caption, QStringLiteral("应付款管理"));
    // 36 is mb::YesNo | mb::Question just as passed in, so no further flag was added on the way.
    EXPECT_EQ(sink->shown()[0].flags, 36);

    PlainMsgBox(QStringLiteral("此项功能未启用！"));
    EXPECT_TRUE(sink->shown()[1].plain);
    EXPECT_EQ(sink->shown()[1].caption, QStringLiteral("应付款管理"));
}

// No box can be shown without a sink, so the reply is fixed by the buttons: No if there is no
// Cancel, Cancel if there is, and Ok for a plain notice.
TEST(SysMsgBox, WithoutASinkAQuestionGetsTheAnswerThatChangesNothing)
{
    Globals g;
    GlobalsScope scope(g);
    EXPECT_EQ(SysMsgBox(QStringLiteral("?"), mb::YesNo), mb::IdNo);
    EXPECT_EQ(SysMsgBox(QStringLiteral("?"), mb::YesNoCancel), mb::IdCancel);
    EXPECT_EQ(SysMsgBox(QStringLiteral("!"), mb::Information), mb::IdOk);
}

// Guarded turns an Error into a box and a false result. The text is built from the action name and
// the error's description; its source "x" does not appear.
TEST(SysMsgBox, TrappedErrorsAreShownWithTheActionFraming)
{
    Globals g;
    auto sink = std::make_shared<test::ScriptedSink>();
    g.messageSink = sink;
    GlobalsScope scope(g);
    const bool ok = Guarded(QStringLiteral("功能申请"), [] { throw Error(1, QStringLiteral("x"), QStringLiteral("网络中断")); });
    EXPECT_FALSE(ok);
    ASSERT_EQ(sink->shown().size(), 1u);
    EXPECT_EQ(sink->shown()[0].prompt, QStringLiteral("功能申请出现异常，原因为[网络中断]"));
    EXPECT_TRUE(Guarded(QStringLiteral("a"), [] {}));
}

TEST(GetResStr, ReturnsTheMessage)
{
    EXPECT_EQ(GetResStr(QStringLiteral("应收单"), 5415), QStringLiteral("应收单"));
}

TEST(ErrorLog, EntryHasTheNineLinesWithColonsInColumnEighteen)
{
    const Error err(50005, QStringLiteral("GetMidRate"), QStringLiteral("无中间币种汇率"));
    const QString entry = ErrLogEntry(QStringLiteral("arap-desk"), QStringLiteral("FrmHxTJ.cmdItem_Click"), err,
                                      QDateTime(QDate(2026, 1, 2), QTime(13, 4, 5)));
    const QStringList lines = entry.split(QStringLiteral("\r\n"));
    // Nine parts also mean there is no line break after the last line, which would add an empty
    // tenth. The file test below finds one at the end, so it is added on writing.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], QString(70, QLatin1Char('-')));
    EXPECT_EQ(lines[1], QStringLiteral("Time             : 2026-01-02 13:04:05"));
    EXPECT_EQ(lines[2], QStringLiteral("[Program Information]"));
    EXPECT_EQ(lines[3], QStringLiteral("  Name           : arap-desk"));
    EXPECT_EQ(lines[4], QStringLiteral("  Function       : FrmHxTJ.cmdItem_Click"));
    // The text inside the brackets is left open; only the form of the heading is fixed.
    EXPECT_TRUE(lines[5].startsWith(QLatin1Char('[')) && lines[5].endsWith(QLatin1Char(']')));
    EXPECT_EQ(lines[6], QStringLiteral("  Source         : GetMidRate"));
    EXPECT_EQ(lines[7], QStringLiteral("  Number         : 50005"));
    EXPECT_EQ(lines[8], QStringLiteral("  Description    : 无中间币种汇率"));
    for (int i : {1, 3, 4, 6, 7, 8}) EXPECT_EQ(lines[i].indexOf(QLatin1Char(':')), 17) << i;
}

TEST(ErrorLog, SizeCapAndWriteFlag)
{
    QTemporaryDir dir;
    const Error err(1, QStringLiteral("s"), QStringLiteral("d"));
    const QString path = ErrorLogPath(dir.path());

    Globals g;
    g.dataDir = dir.path();
    GlobalsScope scope(g);
    // With the write flag false, not even an empty file may be created.
    WriteErrLog(QStringLiteral("f"), false, err);
    EXPECT_FALSE(QFile::exists(path));

    struct Case { const char* name; qint64 size; bool kept; };
    // The cap is inclusive: a file of exactly kErrLogMaxBytes is kept and grows past it, and one
    // byte more makes the next entry start a new file.
    for (const Case c : {Case{"exactly the cap is appended to", kErrLogMaxBytes, true},
                         Case{"one byte more is started again", kErrLogMaxBytes + 1, false}}) {
        SCOPED_TRACE(c.name);
        {
            // The inner block closes the file, so the filler is on disk before WriteErrLog looks
            // at its size.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(c.size, 'x'));
        }
        WriteErrLog(QStringLiteral("f"), true, err);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        const QByteArray rule(70, '-');
        EXPECT_EQ(all.startsWith("xxxx"), c.kept);
        EXPECT_EQ(all.count(rule), 1);
        // In the kept file the rule starts right behind the filler, at c.size; in a restarted one
        // it is at 0.
        EXPECT_EQ(all.indexOf(rule), c.kept ? c.size : 0);
        EXPECT_TRUE(all.endsWith("  Description    : d\r\n"));
    }
}

TEST(ErrorLog, PathHasOneSeparator)
{
    EXPECT_EQ(ErrorLogPath(QStringLiteral("/var/data/")), QStringLiteral("/var/data/error.log"));
    EXPECT_EQ(ErrorLogPath(QStringLiteral("/var/data")), QStringLiteral("/var/data/error.log"));
    // A trailing backslash counts as a separator too, so a drive root gets no slash added.
    EXPECT_EQ(ErrorLogPath(QStringLiteral("C:\\")), QStringLiteral("C:\\error.log"));
}

// Linux refuses to create folders under /proc even for root, so the failure does not depend on who
// runs the test.
TEST(ErrorLog, UnwritableFolderRaisesToTheCaller)
{
    EXPECT_THROW(WriteErrLogTo(QStringLiteral("/proc/no-such-folder"), QStringLiteral("f"),
                               Error(1, QStringLiteral("s"), QStringLiteral("d"))),
                 Error);
}

}  // namespace

namespace {

// What the session writes for the user — the error log, its folder, the
// settings file — is the user's alone, whatever the umask says.
TEST(PrivateFiles, TheErrorLogAndTheSettingsFileAreTheUsersAlone)
{
    QTemporaryDir dir;
    Globals g;
    // Neither level exists yet, so the parent "data" has to be created as well, and it is checked
    // below along with the folder itself.
    g.dataDir = dir.filePath(QStringLiteral("data/arap"));
    g.settingsDir = dir.filePath(QStringLiteral("config/arap"));
    GlobalsScope scope(g);
    // A umask of 0 removes no permission bits, so the strict modes must come from the code under
    // test. It applies to the whole process and is put back after the writes.
    const mode_t old = umask(0);
    WriteErrLog(QStringLiteral("f"), true, Error(1, QStringLiteral("s"), QStringLiteral("d")));
    {
        auto s = OpenUserSettings();
        s->setValue(QStringLiteral("Settings/MainLeft"), QStringLiteral("450"));
        s->sync();
    }
    umask(old);
    // Qt reports the current user's rights in separate User bits beside the Owner bits. They are
    // masked out so that owner, group and others can be compared exactly.
    const auto mode = [](const QString& path) {
        return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    };
    for (const QString& folder : {dir.filePath(QStringLiteral("data")), g.dataDir, g.settingsDir}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(mode(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    for (const QString& file : {ErrorLogPath(g.dataDir), UserSettingsPath()}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFileInfo::exists(file));
        EXPECT_EQ(mode(file), QFile::ReadOwner | QFile::WriteOwner);
    }
}

}  // namespace
