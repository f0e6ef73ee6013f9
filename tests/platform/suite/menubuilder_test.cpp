// The command tree a user sees: built from the function list, as far as the
// user's rights reach.
#include "platform/db/Db.h"
#include "platform/suite/AccountAdmin.h"
#include "platform/suite/MenuBuilder.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

// Returns the ids of the leaves in document order. A node that contains further nodes is a group
// and is left out, so a group left without children would be reported as a command.
QStringList commands(const QDomDocument& menu)
{
    QStringList out;
    const QDomNodeList nodes = menu.elementsByTagName(QStringLiteral("node"));
    for (int i = 0; i < nodes.size(); ++i) {
        const QDomElement e = nodes.at(i).toElement();
        // elementsByTagName finds nodes at any depth, so the test for a child node is what
        // separates groups from commands.
        if (e.firstChildElement(QStringLiteral("node")).isNull()) out << e.attribute(QStringLiteral("id"));
    }
    return out;
}

// Walks only the direct children of the root element, in order, so the result can be compared with
// the expected group sequence as a whole list.
QStringList topGroups(const QDomDocument& menu)
{
    QStringList out;
    for (QDomElement e = menu.documentElement().firstChildElement(QStringLiteral("node")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("node")))
        out << e.attribute(QStringLiteral("name"));
    return out;
}

// Works on a system database with account set 001 and two users: boss, who is a supervisor, and
// clerk, who starts without any right.
class MenuBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys = std::make_unique<test::TestDatabase>(SchemaKind::System);
        db = sys->connect();
        // Must exist before createAccountSet, which is given its URL.
        account = std::make_unique<test::TestDatabase>(SchemaKind::Account);
        admin::createAccountSet(*db, sys->url(),
                                {QStringLiteral("001"), 2026, QStringLiteral("演示"), QStringLiteral("公司"),
                                 QStringLiteral("人民币"), account->url()});
        admin::addUser(*db, QStringLiteral("boss"), QStringLiteral("主管"), true);
        admin::addUser(*db, QStringLiteral("clerk"), QStringLiteral("会计"), false);
    }
    void grant(const char* id)
    {
        admin::grantRight(*db, QStringLiteral("clerk"), QStringLiteral("001"), QString::fromLatin1(id));
    }
    QDomDocument menu(const char* side, const char* user)
    {
        return BuildMenuXml(*db, QString::fromLatin1(side), QStringLiteral("001"), QString::fromLatin1(user));
    }
    // Members are destroyed in reverse order, so the connection db goes before the databases
    // declared above it.
    std::unique_ptr<test::TestDatabase> sys;
    std::unique_ptr<test::TestDatabase> account;
    std::unique_ptr<Db> db;
};

TEST_F(MenuBuilderTest, ASupervisorSeesTheWholeTreeOfTheSideGroupedAsTheFunctionList)
{
    const QDomDocument ar = menu("AR", "boss");
    EXPECT_EQ(ar.documentElement().attribute(QStringLiteral("SysID")), QStringLiteral("AR"));
    EXPECT_EQ(topGroups(ar), (QStringList{QStringLiteral("设置"), QStringLiteral("日常处理"), QStringLiteral("单据查询"),
                                          QStringLiteral("账表管理"), QStringLiteral("其他处理")}));
    const QStringList ids = commands(ar);
    EXPECT_TRUE(ids.contains(QStringLiteral("AR1010307")));
    // The same number under AP is expected to be absent below, so the two trees are not copies of
    // each other with another prefix.
    EXPECT_TRUE(ids.contains(QStringLiteral("AR1020601")));  // bad debts: receivables only
    // Rights below a command are not commands.
    EXPECT_FALSE(ids.contains(QStringLiteral("AR0501")));
    for (const QString& id : ids) EXPECT_TRUE(id.startsWith(QLatin1String("AR"))) << id.toStdString();

    const QStringList ap = commands(menu("AP", "boss"));
    EXPECT_TRUE(ap.contains(QStringLiteral("AP1010307")));
    EXPECT_FALSE(ap.contains(QStringLiteral("AP1020601")));
}

// Rights work in both directions along the tree: one on a group opens what lies below, and one
// below a command brings up the command itself.
TEST_F(MenuBuilderTest, AUserSeesWhatTheRightsReach)
{
    EXPECT_TRUE(commands(menu("AR", "clerk")).isEmpty());
    // Groups must vanish together with their commands, or a user without rights would see empty
    // headings.
    EXPECT_TRUE(topGroups(menu("AR", "clerk")).isEmpty());

    struct Case {
        const char* name;
        const char* grant;
        QStringList shown;     // must be there
        QStringList notShown;  // must not
    };
    // AR103 is a group, so AR10301 and AR10307 appear, but not AR1020101, which lies elsewhere.
    // AR0501 is no command itself, as the supervisor's tree shows, yet granting it must bring up
    // AR1020101 and not its neighbour AR1020102.
    const Case cases[] = {
        {"a right on a group covers everything below", "AR103",
         {QStringLiteral("AR10301"), QStringLiteral("AR10307")}, {QStringLiteral("AR1020101")}},
        {"a right below a command shows the command", "AR0501",
         {QStringLiteral("AR1020101")}, {QStringLiteral("AR1020102"), QStringLiteral("AR10401")}},
        {"a command right shows that command", "AR1050301",
         {QStringLiteral("AR1050301")}, {QStringLiteral("AR1050302")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grant(c.grant);
        const QStringList ids = commands(menu("AR", "clerk"));
        for (const QString& id : c.shown) EXPECT_TRUE(ids.contains(id)) << id.toStdString();
        for (const QString& id : c.notShown) EXPECT_FALSE(ids.contains(id)) << id.toStdString();
        // The other side is another module with rights of its own.
        EXPECT_TRUE(commands(menu("AP", "clerk")).isEmpty());
        // Without this the next case would start with the former right still granted and its
        // notShown list would prove nothing.
        admin::revokeRight(*db, QStringLiteral("clerk"), QStringLiteral("001"), QString::fromLatin1(c.grant));
    }
}

}  // namespace
