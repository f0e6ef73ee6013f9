// The request and entry lists, the voucher-making types and the
// general-ledger voucher type a code proposes.
#include "vouchers/VoucherKinds.h"
#include "vouchers/VoucherRecords.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"
#include "support/SessionFixture.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Only cCancelNo is set; the lists need nothing more to tell their members apart. QLatin1String
// reads one character per byte, so numbers passed here have to stay ASCII.
std::shared_ptr<clsZD> request(const char* number)
{
    auto r = std::make_shared<clsZD>();
    r->cCancelNo = QLatin1String(number);
    return r;
}

TEST(VoucherLists, KeysFollowTheOrderOfAddition)
{
    // Keys count from 1, not from 0, and a new member takes the next one: three additions answer
    // to 1, 2 and 3.
    clsZDList requests;
    const auto first = request("HX01");
    EXPECT_EQ(requests.Add(first), first) << "Add hands back the request itself";
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.item(1), first);
    requests.Add(request("HX02"));
    requests.Add(request("HX03"));
    ASSERT_EQ(requests.count(), 3);
    EXPECT_EQ(requests.item(2)->cCancelNo, QStringLiteral("HX02"));
    EXPECT_EQ(requests.item(3)->cCancelNo, QStringLiteral("HX03"));
    // A member is shared: a change through the caller's pointer is the list's.
    first->cPH = QStringLiteral("1");
    EXPECT_EQ(requests.item(1)->cPH, QStringLiteral("1"));

    // The last key goes, so 1 and 2 keep their members. A key that has gone throws on reading and
    // on a second removal alike, which means callers cannot probe for a member by asking for it.
    requests.Remove(3);
    EXPECT_EQ(requests.count(), 2);
    EXPECT_THROW(requests.item(3), Error);
    EXPECT_THROW(requests.Remove(3), Error);

    clsFLList entries;
    for (int i = 1; i <= 3; ++i) {
        auto e = std::make_shared<clsFL>();
        // The inid is ten times the key, so a lookup that mixed up the two numbers would show.
        e->inid = i * 10;
        entries.AddFL(e);
    }
    ASSERT_EQ(entries.count(), 3);
    EXPECT_EQ(entries.item(1)->inid, 10);
    EXPECT_EQ(entries.item(2)->inid, 20);
    EXPECT_EQ(entries.item(3)->inid, 30);
    // Removing from the front leaves a gap instead of renumbering: count() falls to 2, key 1
    // throws and inid 20 still answers to key 2. A loop from 1 to count() would therefore stumble
    // on key 1 and miss key 3.
    entries.Remove(1);
    EXPECT_EQ(entries.count(), 2);
    EXPECT_THROW(entries.item(1), Error);
    EXPECT_EQ(entries.item(2)->inid, 20);
}

TEST(VoucherKindsTest, BusinessCodesGiveTheirVoucherMakingType)
{
    struct Case { const char* code; const char* type; };
    const Case cases[] = {
        {"26", "SA"}, {"29", "SA"}, {"01", "PU"}, {"06", "PU"}, {"11", "PU"}, {"13", "PU"},
        // Other documents are "AR" whichever side they belong to.
        {"R0", "AR"}, {"R9", "AR"}, {"P0", "AR"}, {"P3", "AR"},
        {"48", "RP"}, {"49", "RP"}, {"9P", "HX"},
        {"50", "PJ"}, {"51", "PJ"}, {"9A", "PJ"}, {"9E", "PJ"}, {"TP", "PJ"},
        {"9M", "SY"}, {"9I", "ZZ"}, {"9J", "ZZ"}, {"9K", "ZZ"}, {"9L", "ZZ"}, {"9N", "ZZ"}, {"BZ", "ZZ"},
        {"9G", "HZ"}, {"9H", "HZ"}, {"9F", "JT"}, {"60", "HT"},
        // Any other code is its own type.
        {"XJ", "XJ"}, {"9O", "9O"}, {"9Q", "9Q"}, {"07", "07"}, {"25", "25"}, {"ZZ", "ZZ"}, {"", ""},
    };
    // The fallback row matters as much as the mapped ones: an unmapped code such as "07" comes
    // back unchanged, and so does the empty code, so a caller gets no error for a code GetZDSign
    // does not know.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetZDSign(QLatin1String(c.code)), QLatin1String(c.type));
    }
}

TEST(VoucherKindsTest, KindListOfEachSide)
{
    struct Case { Side side; QStringList types; QStringList texts; };
    const Case cases[] = {
        {Side::AR,
         {"SA", "AR", "RP", "HX", "PJ", "SY", "ZZ", "BZ", "XJ", "HZ"},
         {"发票制单", "应收单制单", "收付款单制单", "核销制单", "票据处理制单", "汇兑损益制单", "转账制单", "并账制单",
          "现结制单", "坏账处理制单"}},
        {Side::AP,
         {"PU", "AP", "RP", "HX", "PJ", "SY", "ZZ", "BZ", "XJ"},
         {"发票制单", "应付单制单", "收付款单制单", "核销制单", "票据处理制单", "汇兑损益制单", "转账制单", "并账制单",
          "现结制单"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sideText(c.side).toStdString());
        QStringList types;
        QStringList texts;
        // Types and texts are collected in the order of kindList, so the comparisons below fail on
        // a changed order as well as on a changed entry.
        for (const VoucherKind* k : kindList(c.side)) {
            types << k->type;
            texts << k->entryText;
        }
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(texts, c.texts);
        // kindListEntry counts from 0, so the index equal to the size is the first one past the
        // end: 10 for receivables and 9 for payables. It answers with null there, not with an
        // exception.
        EXPECT_EQ(kindListEntry(c.side, int(c.types.size())), nullptr);
    }
    // The provision made at once is "JT", in the batch it is a bad debt.
    ASSERT_NE(kindListEntry(Side::AR, 9), nullptr);
    EXPECT_TRUE(kindListEntry(Side::AR, 9)->hasCode(QStringLiteral("9F")));
    EXPECT_EQ(GetZDSign(QStringLiteral("9F")), QStringLiteral("JT"));
}

TEST(VoucherKindsTest, SummaryNumbersAndTitles)
{
    // zdType does not lead back to one type: SA and PU share 0, AR and AP share 1, HZ and JT share
    // 8. JT and HT have a number but an empty title.
    struct Case { const char* type; int zdType; const char* title; };
    const Case cases[] = {
        {"SA", 0, "销售发票制单"}, {"PU", 0, "采购发票制单"}, {"AR", 1, "应收单制单"}, {"AP", 1, "应付单制单"},
        {"RP", 9, "收付款单制单"}, {"HX", 2, "核销制单"}, {"PJ", 5, "票据处理制单"}, {"SY", 7, "汇兑损益制单"},
        {"ZZ", 3, "转账制单"}, {"BZ", 4, "并账制单"}, {"XJ", 6, "现结制单"}, {"HZ", 8, "坏账制单"},
        {"JT", 8, ""}, {"HT", 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const VoucherKind* k = voucherKind(QLatin1String(c.type));
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->zdType, c.zdType);
        EXPECT_EQ(k->title, QString::fromUtf8(c.title));
    }
    ASSERT_NE(voucherKind(QStringLiteral("HP")), nullptr);
    // HP is a known type without a summary number, so callers have to test zdType before reading
    // it.
    EXPECT_FALSE(voucherKind(QStringLiteral("HP"))->zdType.has_value());
    // voucherKind takes types, not codes. The code 9P has to go through GetZDSign first, which
    // turns it into HX.
    EXPECT_EQ(voucherKind(QStringLiteral("9P")), nullptr);
}

class VoucherTypeTest : public ::testing::Test {
protected:
    VoucherTypeTest()
    {
        // The fixture and the session share one connection, so what a test writes through conn is
        // what GetPzlb and GetSign read through s.
        conn = std::shared_ptr<Db>(account.connect());
        s.db = conn;
        // Types in an order that is neither their signs' nor their i_id's.
        conn->exec(QStringLiteral("DELETE FROM dsign"));
        // The type added last, 收, has the lowest i_id. Where the tests expect 收 as the fallback,
        // neither the order of insertion nor that of the signs would give it.
        insertType("付", "付款凭证", 3);
        insertType("转", "转账凭证", 2);
        insertType("收", "收款凭证", 1);
        // A type without i_id comes after the numbered ones on either database.
        conn->insertRow(QStringLiteral("dsign"), {{"cSign", "丙"}, {"ctext", "无序凭证"}, {"i_id", kNull}});
    }
    void insertType(const char* sign, const char* text, int id)
    {
        conn->insertRow(QStringLiteral("dsign"), {{"cSign", sign}, {"ctext", text}, {"i_id", id}, {"iSignSeq", id}});
    }
    // This updates and never inserts: a code without a row in Ap_VouchType stores nothing, and no
    // error tells the test so.
    void remember(const char* code, const SqlValue& sign)
    {
        conn->exec(QStringLiteral("UPDATE Ap_VouchType SET cSign = ? WHERE cTypeCode = ?"), {sign, code});
    }

    // Members are destroyed from the last to the first, so the session and conn let go of the
    // connection before account is destroyed. Keep account declared first.
    TestDatabase account{SchemaKind::Account};
    std::shared_ptr<Db> conn;
    Session s;
};

TEST_F(VoucherTypeTest, ProposesTheRememberedTypeElseTheFirstOfTheLedger)
{
    // The pairs in stored are codes and the signs remembered for them; value is what GetPzlb is
    // asked, which may be a code or a voucher-making type.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, SqlValue>> stored;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"code with a stored sign", {{"26", "转"}}, "26", "转"},
        {"code with Null", {}, "26", "收"},
        {"code with an empty sign", {{"26", ""}}, "26", "收"},
        {"sign stored for another code", {{"27", "付"}}, "26", "收"},
        {"code unknown to the types", {}, "9Z", "收"},
        {"quote in the value", {{"26", "转"}}, "2'6", "收"},
        {"invoice type: its first code", {{"26", "转"}, {"28", "付"}}, "SA", "转"},
        {"invoice type: first code Null", {{"27", "付"}}, "SA", "收"},
        {"purchase type", {{"01", "付"}}, "PU", "付"},
        {"other documents by letter", {{"R0", "转"}}, "AR", "转"},
        {"payables letter ignores receivables", {{"R0", "转"}}, "AP", "收"},
        {"bad debts include the provision", {{"9F", "转"}}, "HZ", "转"},
        {"transfers", {{"9I", "付"}}, "ZZ", "付"},
        {"red-letter offset alone", {{"9I", "付"}, {"9N", "转"}}, "HP", "转"},
        {"notes: processings only", {{"50", "转"}}, "PJ", "收"},
        // Types not read over codes look the type up as a code.
        {"receipts type as a code", {{"48", "转"}}, "RP", "收"},
        {"contract type as a code", {{"60", "转"}}, "HT", "收"},
        {"contract code", {{"60", "转"}}, "60", "转"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the signs of the case before are wiped first. Otherwise
        // the 转 stored for 26 would answer the next case, which expects the fallback 收.
        conn->exec(QStringLiteral("UPDATE Ap_VouchType SET cSign = NULL"));
        for (const auto& [code, sign] : c.stored) remember(code, sign);
        // For a type read over its codes the first code decides: SA with 转 on 26 and 付 on 28 gives
        // 转. If that first code is Null, a later one does not step in: SA with 付 on 27 alone falls
        // back to 收.
        EXPECT_EQ(GetPzlb(s, QString::fromUtf8(c.value)), QString::fromUtf8(c.expected));
    }
}

TEST_F(VoucherTypeTest, NoVoucherTypeAtAllGivesNothing)
{
    // The sign is remembered on 27 only, so with dsign empty 26 has neither a stored sign nor a
    // fallback, while 27 still has its own.
    remember("27", "转");
    conn->exec(QStringLiteral("DELETE FROM dsign"));
    EXPECT_EQ(GetPzlb(s, QStringLiteral("26")), QString());
    EXPECT_EQ(GetPzlb(s, QStringLiteral("27")), QStringLiteral("转")) << "a remembered type needs no ledger row";
    EXPECT_EQ(GetSign(s, QStringLiteral("转账凭证")), QString());
}

TEST_F(VoucherTypeTest, SignOfATypeName)
{
    struct Case { const char* name; const char* sign; };
    const Case cases[] = {
        {"转账凭证", "转"}, {"收款凭证", "收"}, {"无序凭证", "丙"}, {"记账凭证", ""}, {"", ""}, {"转账凭证' OR '1'='1", ""},
    };
    // A name that matches no type gives an empty sign. The last case would match each row if the
    // name became part of the SQL text; the empty result shows that it is compared as one value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetSign(s, QString::fromUtf8(c.name)), QString::fromUtf8(c.sign));
    }
}

}  // namespace
}  // namespace arap::test
