// The document operations every service offers through its kind's row:
// load, navigation with its flags, audit, cancel audit, removal and the
// read right, here over other documents; kinds no service stores have none.
#include "DocTestKit.h"

#include "platform/docsvc/batch/DocumentOpsOf.h"

#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// Creates three other documents through a service and then works on them through the DocumentOps
// that documentOps returns for a type code and a session. The first test uses one such object for
// load, navigation, audit, cancel and removal, so its steps depend on order: the object keeps a
// position between calls, and the audit state left by one call decides the next answer. The second
// test goes through a table of codes and checks for which of them an object comes back.
class DocumentOpsTest : public DocFixture {};

TEST_F(DocumentOpsTest, OtherDocumentsThroughTheirKindsOperations)
{
    const auto bo = service(QStringLiteral("AR"));
    QStringList links, numbers;
    for (int i = 0; i < 3; ++i) {
        links << create(*bo, DocSpec{});
        numbers << load(*bo, links.last()).value(QStringLiteral("cVouchID"));
    }
    const std::unique_ptr<DocumentOps> ops = documentOps(QStringLiteral("R0"), session(QStringLiteral("AR")));
    ASSERT_NE(ops, nullptr);
    EXPECT_EQ(ops->kind().family, DocFamily::OtherDocument);

    QDomDocument head, body;
    ASSERT_TRUE(ops->load(links[1], head, body).ok);
    EXPECT_EQ(rowsetValues(head).value(0).value(QStringLiteral("cVouchID")), numbers[1]);
    const DocAnswer gone = ops->load(QStringLiteral("R0NONE"), head, body);
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(gone.reason, kGone);

    // Navigation moves from the last one loaded and says where it stands.
    struct Step { DocLocation where; int index; bool first, last; };
    // The index points into numbers, in order of creation. A step starts where the one before it
    // ended: First gives 0, Next 1, Last 2 and Previous 1. Starting with First makes the table
    // independent of the failed load above.
    const Step steps[] = {{DocLocation::First, 0, true, false},
                          {DocLocation::Next, 1, false, false},
                          {DocLocation::Last, 2, false, true},
                          {DocLocation::Previous, 1, false, false}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.index);
        ASSERT_TRUE(ops->navigate(st.where, head, body).ok);
        EXPECT_EQ(rowsetValues(head).value(0).value(QStringLiteral("cVouchID")), numbers[st.index]);
        EXPECT_EQ(ops->atFirst(), st.first);
        EXPECT_EQ(ops->atLast(), st.last);
    }

    // Audited, it cannot go; unaudited again, it can.
    QString text;
    const DocRef second{links[1], numbers[1], QString(), QString()};
    ASSERT_TRUE(ops->audit(second, text).ok) << text;
    EXPECT_FALSE(ops->remove(links[1]).ok);
    // The same reference is refused now because the document is already audited, not because the
    // reference is bad: cancelAudit accepts it on the next line.
    EXPECT_FALSE(ops->audit(second, text).ok);
    ASSERT_TRUE(ops->cancelAudit(second, text).ok) << text;
    ASSERT_TRUE(ops->remove(links[1]).ok);
    EXPECT_FALSE(ops->load(links[1], head, body).ok);
    EXPECT_FALSE(ops->remove(links[1]).ok);

    EXPECT_TRUE(ops->mayRead(QStringLiteral("C001"), QStringLiteral("01")));
}

TEST_F(DocumentOpsTest, EachStoredFamilyHasItsOperationsAndNoOtherKindHas)
{
    const Session s = session(QStringLiteral("AR"));
    struct Case { const char* type; bool served; };
    for (const Case& c : {Case{"R0", true}, Case{"P3", true}, Case{"26", true}, Case{"29", true}, Case{"01", true},
                          Case{"12", true}, Case{"48", true}, Case{"49", true}, Case{"50", false}, Case{"60", false},
                          Case{"ZZ", false}, Case{"", false}}) {
        SCOPED_TRACE(c.type);
        const std::unique_ptr<DocumentOps> ops = documentOps(QString::fromLatin1(c.type), s);
        EXPECT_EQ(ops != nullptr, c.served);
        // Guarded because ops is null for the codes that are not served.
        if (ops) EXPECT_EQ(ops->type(), QString::fromLatin1(c.type));
    }
}

}  // namespace
