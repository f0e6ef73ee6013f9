// Class look-ups by code or name: a code asked for comes back as it is, a
// name gives its code, a code beats another entry's equal name, a shared
// name gives the lowest code, a typed apostrophe is just a character.
#include "platform/db/Db.h"
#include "platform/lookups/ClassLookups.h"
#include "platform/session/Session.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>

using namespace arap;
using namespace arap::test;

namespace {

// Runs four class look-ups through one shared table of cases, then checks the look-up that follows
// the session's side and the one for inventories. Each test gets an account database of its own,
// and the rows go in through the same connection the look-ups read from. classes() fills a class
// table with six rows whose codes, names and order collide on purpose, so a wrong rule of
// precedence gives a different answer. The flag decides the direction: 0 asks for the name, and 1
// or 7 asks for the code.
class ClassLookupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        account = std::make_unique<TestDatabase>(SchemaKind::Account);
        conn = std::shared_ptr<Db>(account->connect());
    }
    // A null QVariant is stored as SQL Null, not as empty text, so code 04 has no name at all.
    void add(const char* table, const char* codeColumn, const char* nameColumn, const char* code, const QVariant& name)
    {
        conn->insertRow(QString::fromLatin1(table), {{QString::fromLatin1(codeColumn), QString::fromUtf8(code)},
                                                      {QString::fromLatin1(nameColumn), name.isNull() ? SqlValue(kNull) : SqlValue(name.toString())}});
    }
    void classes(const char* table, const char* codeColumn, const char* nameColumn)
    {
        add(table, codeColumn, nameColumn, "01", QStringLiteral("批发"));
        add(table, codeColumn, nameColumn, "02", QStringLiteral("01"));  // a name equal to another's code
        // The quote would end an SQL literal if the text were pasted into a statement, so this row
        // is found only when the text stays plain data.
        add(table, codeColumn, nameColumn, "03", QStringLiteral("O'Brien"));
        add(table, codeColumn, nameColumn, "04", QVariant());
        // 06 goes in before 05 under the same name, so the expected 05 comes from the order of the
        // codes and not from the order of insertion.
        add(table, codeColumn, nameColumn, "06", QStringLiteral("零售"));
        add(table, codeColumn, nameColumn, "05", QStringLiteral("零售"));
    }

    // Members are destroyed in reverse order, so the connection goes before the database it was
    // opened on.
    std::unique_ptr<TestDatabase> account;
    std::shared_ptr<Db> conn;
};

using Lookup = std::function<QString(const QString&, int)>;

TEST_F(ClassLookupsTest, CodeOrNameToNameOrCode)
{
    classes("CustomerClass", "cCCCode", "cCCName");
    classes("VendorClass", "cVCCode", "cVCName");
    classes("DistrictClass", "cDCCode", "cDCName");
    classes("InventoryClass", "cInvCCode", "cInvCName");
    // All four share one signature, so every case runs against every class table; a class that
    // behaved differently would show under its own trace name.
    const std::pair<const char*, Lookup> lookups[] = {
        {"customer class", [&](const QString& t, int f) { return GetCusClass(*conn, t, f); }},
        {"vendor class", [&](const QString& t, int f) { return GetVenClass(*conn, t, f); }},
        {"district", [&](const QString& t, int f) { return GetDistrictClass(*conn, t, f); }},
        {"inventory class", [&](const QString& t, int f) { return GetInvClass(*conn, t, f); }},
    };
    struct Case {
        const char* name;
        QString text;
        int flag;
        QString want;
    };
    // "01" is both the code of the first row and the name of row 02. Asked for the code, a match
    // by name would give 02, while the match by code gives 01. Flag 7 shows that a value other
    // than 1 asks for the code too.
    const Case cases[] = {
        {"a code asking for the code comes back", "01", 1, "01"},
        {"a name asking for the code", "批发", 7, "01"},
        {"a code asking for the name", "01", 0, "批发"},
        {"a name asking for the name", "批发", 0, "批发"},
        {"a code beats another's equal name", "01", 1, "01"},
        {"the other's name is found when no code equals it", "O'Brien", 1, "03"},
        {"an apostrophe is a character", "O'Brien", 0, "O'Brien"},
        {"a Null name gives empty", "04", 0, ""},
        {"a shared name gives the lowest code", "零售", 1, "05"},
        {"nothing matches, name", "99", 0, ""},
        {"nothing matches, code", "' OR '1'='1", 1, ""},
        {"empty", "", 1, ""},
    };
    for (const auto& [what, lookup] : lookups) {
        SCOPED_TRACE(what);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(lookup(c.text, c.flag), c.want);
        }
    }
}

TEST_F(ClassLookupsTest, PartnerClassesOfTheSideAndInventories)
{
    // Both tables hold code 01 under different names, so only the session's side can decide which
    // name comes back.
    add("CustomerClass", "cCCCode", "cCCName", "01", QStringLiteral("批发"));
    add("VendorClass", "cVCCode", "cVCName", "01", QStringLiteral("原料商"));
    Session s;
    s.db = conn;
    s.side = Side::AR;
    EXPECT_EQ(GetDwClass(s, QStringLiteral("01"), 0), QStringLiteral("批发"));
    s.side = Side::AP;
    EXPECT_EQ(GetDwClass(s, QStringLiteral("01"), 0), QStringLiteral("原料商"));
    EXPECT_EQ(GetDwClass(s, QStringLiteral("原料商"), 1), QStringLiteral("01"));

    // This item's additional code GB is also the next item's code. Asked for the name of GB, the
    // additional code would give 钢板, and the code gives 国标件.
    conn->insertRow(QStringLiteral("Inventory"), {{QStringLiteral("cInvCode"), QStringLiteral("I'01")},
                                                  {QStringLiteral("cInvName"), QStringLiteral("钢板")},
                                                  {QStringLiteral("cInvAddCode"), QStringLiteral("GB")}});
    conn->insertRow(QStringLiteral("Inventory"), {{QStringLiteral("cInvCode"), QStringLiteral("GB")},
                                                  {QStringLiteral("cInvName"), QStringLiteral("国标件")}});
    struct Case {
        QString text;
        int flag;
        QString want;
    };
    const Case cases[] = {
        {"I'01", 0, "钢板"}, {"钢板", 1, "I'01"}, {"GB", 0, "国标件"},  // the code beats the additional code
        {"none", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GetInvCodeName(*conn, c.text, c.flag), c.want) << c.text.toStdString();
}

}  // namespace
