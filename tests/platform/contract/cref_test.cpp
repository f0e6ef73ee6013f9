// The contract reference on the demo company: the kinds, types and
// partners its condition objects admit, the dialog's choice and the public
// service's contract-type lookup and list.
#include "platform/contract/CRef.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "support/DemoEnv.h"
#include "support/ScriptedRefer.h"

#include <gtest/gtest.h>

using namespace arap;
using test::Column;

namespace {

// Runs the contract reference CRef against the demo company. Condition builders turn a side, a
// type and a partner into a ReferFilter, List returns the rows it admits, and RefRet offers those
// rows in a dialog and hands back the chosen code. A scripted runner stands in for the dialog: it
// is told its answer before each RefRet, and last() then shows what it was offered. The final test
// asks PubSvc directly for contract types. Expected contract numbers are built from the demo year
// and a short tail.
QString id(const char* tail) { return QStringLiteral("HT%1-").arg(test::kDemoYear) + QString::fromUtf8(tail); }

// Keeps the order of the tails. The results are compared as ordered lists, so the tails must be
// written in the order in which List returns the contracts.
QStringList ids(std::initializer_list<const char*> tails)
{
    QStringList out;
    for (const char* t : tails) out << id(t);
    return out;
}

// Holds one login, connection and reference context per test. The context gets only the bare
// pointer of conn, so the conn member has to stay alive as long as ctx is used.
class CRefTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        login = env.login(demo::kUser);
        ASSERT_TRUE(login);
        // Init supplies conn and info, so it has to succeed before the context takes the
        // connection. A fatal failure in SetUp makes GoogleTest skip the test body.
        ASSERT_TRUE(pub.Init(*login, conn, info)) << pub.LastError().toStdString();
        runner = std::make_shared<test::ScriptedReferRunner>();
        ctx.account = conn.get();
        ctx.runner = runner;
    }

    test::DemoEnv env;
    std::shared_ptr<Login> login;
    std::shared_ptr<Db> conn;
    std::shared_ptr<SysInfo> info;
    PubSvc pub;
    std::shared_ptr<test::ScriptedReferRunner> runner;
    ReferContext ctx;
};

TEST_F(CRefTest, ContractFiltersAdmitKindsTypesAndPartners)
{
    struct Case {
        const char* name;
        Side side;
        // Adds the sales or purchase kind to the receivables or payables kind of the side. For AR,
        // false leaves only YS-001, while true brings in XS-001 and XS-002 as well.
        bool trade;
        QString type;
        // When set, the type text may match the type's name as well as its code; otherwise only
        // the code counts.
        bool byName;
        QString partner;
        QStringList expected;
    };
    const QList<Case> cases{
        {"receivables and sales", Side::AR, true, {}, false, {}, ids({"XS-001", "XS-002", "YS-001"})},
        {"receivables only", Side::AR, false, {}, false, {}, ids({"YS-001"})},
        {"payables and purchases, closed too", Side::AP, true, {}, false, {}, ids({"CG-001", "YF-001", "YF-002"})},
        {"type code", Side::AR, true, QStringLiteral("01"), false, {}, ids({"XS-001", "XS-002"})},
        {"type by name", Side::AR, true, QStringLiteral("产品销售"), true, {}, ids({"XS-001", "XS-002"})},
        {"a name is no code", Side::AR, true, QStringLiteral("产品销售"), false, {}, {}},
        {"type and partner", Side::AR, true, QStringLiteral("01"), false, QStringLiteral("C003"), ids({"XS-002"})},
        {"partner of the other side's kind", Side::AR, true, {}, false, QStringLiteral("V001"), {}},
        {"type of a kind not admitted", Side::AR, false, QStringLiteral("01"), false, {}, {}},
        {"apostrophe is a character", Side::AR, true, QStringLiteral("0' or '1'='1"), true, {}, {}},
        {"blanks around are no part", Side::AP, false, QStringLiteral(" 04 "), false, QStringLiteral(" V002 "),
         ids({"YF-001"})},
    };
    // One CRef serves all the cases, so a filter must not carry over from one List call to the
    // next.
    CRef ref(ctx);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReferFilter f = ContractFilter({ContractKinds(c.side, c.trade), c.type, c.byName, c.partner});
        EXPECT_EQ(Column(ref.List(kRefContracts, f), QStringLiteral("strContractID")), c.expected);
    }
    // No kind admits no contract.
    EXPECT_EQ(ref.List(kRefContracts, ContractFilter({{}, {}, false, {}})).recordCount(), 0);
}

TEST_F(CRefTest, FilterTextsReadAsTheCallersWordThem)
{
    // Several kinds are joined by "or" inside brackets, so that a condition added with "and"
    // applies to them all. A single kind, as in the next check, stands without brackets. The type
    // list names the kind cCharacter, the contract list strContractKind.
    EXPECT_EQ(ContractTypeFilter(ContractKinds(Side::AR, true)).toText(),
              QStringLiteral("(cCharacter='应收类合同' or cCharacter='销售类合同')"));
    EXPECT_EQ(ContractFilter({ContractKinds(Side::AP, false), QStringLiteral("04"), true, QStringLiteral("V002")}).toText(),
              QStringLiteral("strContractKind='应付类合同' and (strContractType='04' or cTypeName='04') and "
                             "strBisectionUnit='V002'"));
}

TEST_F(CRefTest, TypeReferenceListsTheTypesOfTheAdmittedKinds)
{
    CRef ref(ctx);
    EXPECT_EQ(Column(ref.List(kRefContractTypes, ContractTypeFilter(ContractKinds(Side::AR, true))),
                     QStringLiteral("cTypeCode")),
              (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    EXPECT_EQ(Column(ref.List(kRefContractTypes, ContractTypeFilter(ContractKinds(Side::AP, false))),
                     QStringLiteral("cTypeCode")),
              QStringList{QStringLiteral("04")});
    // A contract column means nothing to the type list.
    EXPECT_THROW(ref.List(kRefContractTypes, ReferFilter::equal(QStringLiteral("strBisectionUnit"), QStringLiteral("C001"))),
                 Error);
    // A reference number that CRef does not know is refused even with an empty filter.
    EXPECT_THROW(ref.List(93, ReferFilter()), Error);
}

TEST_F(CRefTest, RefRetSearchesTheValueAndHandsBackTheChosenCode)
{
    CRef ref(ctx);
    const ReferFilter f = ContractFilter({ContractKinds(Side::AR, true), QStringLiteral("01"), false, {}});

    // The value narrows the list; the chosen row's number replaces it.
    QString value = QStringLiteral("002");
    runner->choose(QString(), {0});
    const std::optional<RecordSet> rows = ref.RefRet(kRefContracts, f, value);
    ASSERT_TRUE(rows);
    EXPECT_EQ(value, id("XS-002"));
    EXPECT_EQ(rows->at(0, QStringLiteral("strBisectionUnit")).toString(), QStringLiteral("C003"));
    EXPECT_EQ(rows->at(0, QStringLiteral("cTypeName")).toString(), QStringLiteral("产品销售"));
    EXPECT_EQ(Column(runner->last().listed, QStringLiteral("strContractID")), ids({"XS-002"}));
    EXPECT_EQ(runner->last().kind, kRefContracts);

    // Without a value every admitted row is listed; typing in the dialog narrows it.
    value.clear();
    // Row 0 is counted after the typed text has narrowed the list. Both contracts are offered, the
    // text leaves XS-002, and that is the number handed back; counted before narrowing, row 0
    // would be XS-001.
    runner->choose(QStringLiteral("伺服"), {0});
    ASSERT_TRUE(ref.RefRet(kRefContracts, f, value));
    EXPECT_EQ(Column(runner->last().listed, QStringLiteral("strContractID")), ids({"XS-001", "XS-002"}));
    EXPECT_EQ(value, id("XS-002"));

    // Cancelled: nothing handed back, the value kept.
    value = QStringLiteral("产品");
    runner->cancel();
    EXPECT_FALSE(ref.RefRet(kRefContractTypes, ContractTypeFilter(ContractKinds(Side::AR, true)), value));
    EXPECT_EQ(value, QStringLiteral("产品"));
    EXPECT_EQ(Column(runner->last().listed, QStringLiteral("cTypeCode")), QStringList{QStringLiteral("01")});

    // A type by name hands back its code.
    runner->choose(QString(), {0});
    // value still holds the partial name kept by the cancelled call, which narrows the list to
    // type 01, so row 0 is that type.
    ASSERT_TRUE(ref.RefRet(kRefContractTypes, ContractTypeFilter(ContractKinds(Side::AR, true)), value));
    EXPECT_EQ(value, QStringLiteral("01"));
}

TEST_F(CRefTest, PublicServiceLooksUpAndListsContractTypes)
{
    // Accepts a code or a name and returns the code. Text that matches neither gives an empty
    // string, not an error.
    const auto toCode = [this](const QString& text) {
        return pub.CodeName(PubSvc::Archive::ContractType, text, PubSvc::kToCode);
    };
    EXPECT_EQ(toCode(QStringLiteral("02")), QStringLiteral("02"));
    EXPECT_EQ(toCode(QStringLiteral("外协加工")), QStringLiteral("04"));
    EXPECT_EQ(toCode(QStringLiteral("99")), QString());
    // The quotes must be compared as part of the text. Were they read as SQL, the condition would
    // hold for every row and some code would come back.
    EXPECT_EQ(toCode(QStringLiteral("01' OR '1'='1")), QString());
    EXPECT_EQ(pub.CodeName(PubSvc::Archive::ContractType, QStringLiteral("03"), PubSvc::kCodeToName),
              QStringLiteral("原料采购"));
    // This list is not limited to a side: it shows the types of all four kinds, each as code,
    // blank and name.
    EXPECT_EQ(pub.ContractTypeNames(), (QStringList{QStringLiteral("01 产品销售"), QStringLiteral("02 工程服务"),
                                                    QStringLiteral("03 原料采购"), QStringLiteral("04 外协加工")}));
}

}  // namespace
