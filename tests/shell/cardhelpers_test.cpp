/*
 * Tests the helpers behind the document cards against a database seeded by the fixture and by the
 * single tests. They cover free items, filters, number rules, decimal formats, invoice types,
 * opening invoices, vouchers and balances. Several helpers take no side or settings as arguments
 * but read them from the session globals, so tests change g before calling. Reference dialogs are
 * answered by a scripted runner, whose answer has to be set before the call that opens the dialog.
 * Other helpers return their result by changing an argument, which the tests then have to reset
 * between calls.
 */
#include "platform/db/Db.h"
#include "shell/CardHelpers.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/Globals.h"
#include "support/ScriptedRefer.h"
#include "support/SessionFixture.h"

#include <QDomElement>
#include <gtest/gtest.h>

using namespace arap;

namespace {

// Two inventories, the captions and values of two free items, and the
// decimals of the account set as migrated.
class CardHelpersTest : public test::SessionFixture {
protected:
    void SetUp() override
    {
        // The base set-up must come first, since the lines below already use its database and
        // globals.
        SessionFixture::SetUp();
        runner = std::make_shared<test::ScriptedReferRunner>();
        g.gReferRunner = runner;
        // I1 has only the first free item switched on, the second inventory has both. The doubled
        // apostrophe stores the code I'2, which makes any lookup that pastes the code into SQL
        // fail.
        db().exec(QStringLiteral("INSERT INTO Inventory (cInvCode, cInvName, bfree1, bfree2) VALUES "
                                 "('I1', '钢板', 1, 0), ('I''2', '螺丝', 1, 1)"));
        // The second caption is NULL on purpose, to bring out the fallback to the built-in name
        // 自由项2.
        db().exec(QStringLiteral("INSERT INTO userdef (cClass, cItem, CitemName) VALUES "
                                 "('存货', '自由项1', '颜色'), ('存货', '自由项2', NULL)"));
        // The values under id 20 belong to cfree1 and those under 21 to cfree2. Each value has an
        // alias that users may enter in its place.
        db().exec(QStringLiteral("INSERT INTO UserDefine (cID, cValue, cAlias) VALUES ('20', '红色', 'R'), "
                                 "('20', '蓝色', 'B'), ('20', 'O''Neil', 'ON'), ('21', '大', 'L')"));
    }

    static QString attribute(const QDomDocument& doc, const QString& name)
    {
        // The default separates an attribute that is missing from one stored with an empty text;
        // both would otherwise read as empty.
        return doc.documentElement().attribute(name, QStringLiteral("<none>"));
    }

    // The same object is installed as g.gReferRunner, so a test scripts the answer and afterwards
    // reads what the dialog was shown.
    std::shared_ptr<test::ScriptedReferRunner> runner;
};

TEST_F(CardHelpersTest, FreeItemValuesAreCheckedAgainstTheInventoryAndTheArchive)
{
    struct Case {
        const char* name;
        const char* field;
        const char* value;
        const char* inventory;
        const char* answer;
        const char* stored;  // attribute of the field in doc; null: doc untouched
    };
    // An alias is stored as its full value, R becoming 红色. An empty value passes even if the item
    // is off, and is stored as empty so that it clears the field. An inventory that does not exist
    // gets the same message as one with the item switched off. A field that is no free item gives
    // no message and stores nothing.
    const Case cases[] = {
        {"value", "cfree1", "红色", "I1", "", "红色"},
        {"alias stands for its value", "cfree1", "R", "I1", "", "红色"},
        {"apostrophe", "cfree1", "O'Neil", "I'2", "", "O'Neil"},
        {"field name in capitals", "CFREE1", "蓝色", "I1", "", "蓝色"},
        {"not in the archive", "cfree1", "绿色", "I1", "[颜色]录入错误，请检查！", nullptr},
        {"percent is no wildcard here", "cfree1", "%", "I1", "[颜色]录入错误，请检查！", nullptr},
        {"empty value", "cfree1", "", "I1", "", ""},
        {"item off for the inventory", "cfree2", "大", "I1", "该存货没有启用[自由项2]设置，不能输入！", nullptr},
        {"item off, empty value passes", "cfree2", "", "I1", "", ""},
        {"unknown inventory", "cfree1", "红色", "I9", "该存货没有启用[颜色]设置，不能输入！", nullptr},
        {"not a free item", "cInvCode", "whatever", "I1", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document for each row, so that isNull() afterwards proves this very call wrote
        // nothing.
        QDomDocument doc;
        const QString answer = CheckFreeItem(QString::fromUtf8(c.field), QString::fromUtf8(c.value),
                                             QString::fromUtf8(c.inventory), doc);
        EXPECT_EQ(answer, QString::fromUtf8(c.answer));
        // This tests the pointer, not the text: "" means the attribute must exist and be empty,
        // nullptr that the document must stay untouched.
        if (c.stored) {
            EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("z:row"));
            // The attribute name is in lower case however the field was written, so CFREE1 is
            // stored under cfree1.
            EXPECT_EQ(attribute(doc, QString::fromUtf8(c.field).toLower()), QString::fromUtf8(c.stored));
        } else {
            EXPECT_TRUE(doc.isNull());
        }
    }
}

TEST_F(CardHelpersTest, FreeItemNamesAndInventoryFlags)
{
    // Three outcomes in turn: the caption from userdef, the built-in name where the caption is
    // NULL, and an empty text where there is no caption row or the field is no free item.
    EXPECT_EQ(GetFreeItemName(QStringLiteral("cfree1")), QStringLiteral("颜色"));
    EXPECT_EQ(GetFreeItemName(QStringLiteral("cfree2")), QStringLiteral("自由项2"));
    EXPECT_EQ(GetFreeItemName(QStringLiteral("cfree3")), QString());
    EXPECT_EQ(GetFreeItemName(QStringLiteral("cInvCode")), QString());

    EXPECT_TRUE(GetInvInfo(QStringLiteral("I1"), QStringLiteral("bfree1")));
    EXPECT_TRUE(GetInvInfo(QStringLiteral("I'2"), QStringLiteral("BFREE2")));
    EXPECT_FALSE(GetInvInfo(QStringLiteral("I1"), QStringLiteral("bfree2")));
    EXPECT_FALSE(GetInvInfo(QStringLiteral("I1"), QStringLiteral("bfree3")));  // default 0
    EXPECT_FALSE(GetInvInfo(QStringLiteral("I9"), QStringLiteral("bfree1")));
    // The flag is a column name, which cannot be bound as a parameter. A text that is more than a
    // plain column name must answer false, and so must a name the table does not have, without an
    // error reaching the caller.
    EXPECT_FALSE(GetInvInfo(QStringLiteral("I1"), QStringLiteral("bfree1 FROM Inventory; --")));
    EXPECT_FALSE(GetInvInfo(QStringLiteral("I1"), QStringLiteral("bNoSuch")));
    // A NULL flag reads as switched off. The same call answered true above, so the update alone
    // makes the difference.
    db().exec(QStringLiteral("UPDATE Inventory SET bfree1 = NULL WHERE cInvCode = 'I1'"));
    EXPECT_FALSE(GetInvInfo(QStringLiteral("I1"), QStringLiteral("bfree1")));

    EXPECT_EQ(FreeItemFields(QStringLiteral("cFree4")), QStringLiteral("29"));
    EXPECT_EQ(FreeItemFields(QStringLiteral("cdefine19")), QString());
}

TEST_F(CardHelpersTest, LikeFiltersBindTheValue)
{
    // With true as the last argument the fields are compared by Like with a % appended, with false
    // by equality. Empty field names are left out of the chain. toText() writes the value as an
    // SQL literal, so a'b appears as 'a''b%'.
    EXPECT_EQ(BuildLikeFilter(QStringLiteral("a'b"), QStringLiteral("cAlias"), QStringLiteral("cValue"), QString(), true)
                  .toText(),
              QStringLiteral("(cAlias Like 'a''b%' or cValue Like 'a''b%')"));
    EXPECT_EQ(BuildLikeFilter(QStringLiteral("x"), QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("f3"), false)
                  .toText(),
              QStringLiteral("(f1='x' or f2='x' or f3='x')"));
}

TEST_F(CardHelpersTest, FreeItemReferenceStartsFromTheValue)
{
    // The lower-case b finds alias B without regard to case, and the reference lists that one row.
    // On return the argument holds the value 蓝色, not the alias, while chosen holds the whole
    // record.
    QString value = QStringLiteral("b");
    std::optional<RecordSet> chosen;
    runner->choose(QString());
    ReferFreeItem(QStringLiteral("cfree1"), value, {}, chosen);
    EXPECT_EQ(value, QStringLiteral("蓝色"));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->at(0, QStringLiteral("cAlias")).toString(), QStringLiteral("B"));
    EXPECT_EQ(runner->last().listed.recordCount(), 1);

    // With an empty value, only the filter passed by the caller narrows the list, here to the row
    // with alias R. Cancelling leaves the value as it was.
    value.clear();
    runner->cancel();
    ReferFreeItem(QStringLiteral("cfree1"), value, ReferFilter::equal(QStringLiteral("cAlias"), QStringLiteral("R")), chosen);
    EXPECT_EQ(test::Column(runner->last().listed, QStringLiteral("cValue")), QStringList{QStringLiteral("红色")});
    EXPECT_TRUE(value.isEmpty());

    // The beginning of a value is enough to find it, and the apostrophe must reach the query as
    // data.
    value = QStringLiteral("O'");
    runner->choose(QString());
    ReferFreeItem(QStringLiteral("cfree1"), value, {}, chosen);
    EXPECT_EQ(value, QStringLiteral("O'Neil"));

    // For a field that is no free item the value is cleared and no dialog runs; the unchanged
    // count of seen dialogs proves the second part.
    const size_t before = runner->seen().size();
    value = QStringLiteral("kept?");
    ReferFreeItem(QStringLiteral("cdefine1"), value, {}, chosen);
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(runner->seen().size(), before);
}

TEST_F(CardHelpersTest, BillNumberRuleFlags)
{
    struct Case {
        const char* xml;
        bool retake;
        bool manual;
    };
    // Automatic retake implies manual entry: the second row forbids manual changes but sets
    // retake, and still both answers are true. True, 1 and -1 count as set, False and 0 as not
    // set, and a missing attribute as not set.
    const Case cases[] = {
        {"<r 允许手工修改='True' 重号自动重取='False'/>", false, true},
        {"<r 允许手工修改='False' 重号自动重取='True'/>", true, true},
        {"<r 允许手工修改='0' 重号自动重取='1'/>", true, true},
        {"<r 允许手工修改='False' 重号自动重取='False'/>", false, false},
        {"<r/>", false, false},
        {"<r 允许手工修改='-1'/>", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QString::fromUtf8(c.xml)));
        EXPECT_EQ(IsRetakeNo(doc), c.retake);
        EXPECT_EQ(IsAllowManualNo(doc), c.manual);
    }
    // A document without a root element must answer false as well.
    EXPECT_FALSE(IsAllowManualNo(QDomDocument()));
}

TEST_F(CardHelpersTest, DecimalFormatsFollowTheAccountSet)
{
    LoadDecDigits();
    EXPECT_EQ(g.gQuanFmt, QStringLiteral("#,##0.00"));
    EXPECT_EQ(g.gExchRateFmt, QStringLiteral("#,##0.0000"));
    EXPECT_EQ(g.gRateFmt, QStringLiteral("#,##0.00"));

    // Zero decimals must drop the decimal point too, giving #,##0 and not "#,##0." with nothing
    // behind it.
    db().exec(QStringLiteral("UPDATE AccInformation SET cValue = '0' WHERE cSysID = 'AA' AND cName = 'iStrsQuanDecDgt'"));
    db().exec(QStringLiteral("UPDATE AccInformation SET cValue = '3' WHERE cSysID = 'AA' AND cName = 'iStrsPriDecDgt'"));
    // Without its row, the bill price still ends up with two decimals.
    db().exec(QStringLiteral("DELETE FROM AccInformation WHERE cSysID = 'AA' AND cName = 'iBillPrice'"));
    // A row must match both id and name.
    db().exec(QStringLiteral("UPDATE AccInformation SET cID = '99' WHERE cSysID = 'AA' AND cName = 'iNumDecDgt'"));
    LoadDecDigits();
    EXPECT_EQ(g.gQuanFmt, QStringLiteral("#,##0"));
    EXPECT_EQ(g.gPriceFmt, QStringLiteral("#,##0.000"));
    EXPECT_EQ(g.gBillPriceFmt, QStringLiteral("#,##0.00"));
    EXPECT_EQ(g.gNumFmt, QStringLiteral("#,##0.00"));

    // An unreadable setting stops the reading; what was read stays.
    g.gExchRateFmt = QStringLiteral("before");
    // LoadDecDigits never builds the text "before", so finding it afterwards proves the format was
    // not written.
    g.gRateFmt = QStringLiteral("before");
    db().exec(QStringLiteral("UPDATE AccInformation SET cValue = 'x' WHERE cSysID = 'AA' AND cName = 'iExchRateDecDgt'"));
    db().exec(QStringLiteral("UPDATE AccInformation SET cValue = '5' WHERE cSysID = 'AA' AND cName = 'iStrsQuanDecDgt'"));
    // The order of reading matters here. The quantity comes before the exchange rate and takes its
    // new 5 decimals; the exchange rate holds x and ends the reading; the rate comes later and is
    // not reached.
    LoadDecDigits();
    EXPECT_EQ(g.gQuanFmt, QStringLiteral("#,##0.00000"));
    EXPECT_EQ(g.gExchRateFmt, QStringLiteral("before"));
    EXPECT_EQ(g.gRateFmt, QStringLiteral("before"));
}

TEST_F(CardHelpersTest, InvoiceTypeNamesBecomeCodesBySide)
{
    struct Case {
        const char* name;
        const char* ar;
        const char* ap;
    };
    // The side matters only for the first two names: 专用发票 is 26 for receivables and 01 for
    // payables, 普通发票 27 and 02. Two names share the code 06, so a code cannot be turned back into
    // one name. Codes, unknown names and an empty text stay as they are.
    const Case cases[] = {
        {"专用发票", "26", "01"},         {"普通发票", "27", "02"},         {"运费发票", "03", "03"},
        {"废旧物资收购凭证", "04", "04"}, {"农副产品收购凭证", "05", "05"}, {"其他票据", "06", "06"},
        {"其他收据", "06", "06"},         {"销售调拨单", "28", "28"},       {"销售日报", "29", "29"},
        {"委外专用发票", "11", "11"},     {"委外普通发票", "12", "12"},     {"委外运费发票", "13", "13"},
        {"应收单", "应收单", "应收单"},   {"26", "26", "26"},               {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString t = QString::fromUtf8(c.name);
        InvoiceTypeName(t);  // the session's side: receivables
        EXPECT_EQ(t, QString::fromUtf8(c.ar));
        // The call above overwrote t with a code, so the name has to be put back before the other
        // side is tried.
        t = QString::fromUtf8(c.name);
        InvoiceTypeName(t, QStringLiteral("AP"));
        EXPECT_EQ(t, QString::fromUtf8(c.ap));
    }
    // The call without a side follows g.sysId at the moment of the call, so the same name now
    // becomes 02 instead of 27.
    g.sysId = QStringLiteral("AP");
    QString t = QStringLiteral("普通发票");
    InvoiceTypeName(t);
    EXPECT_EQ(t, QStringLiteral("02"));
}

TEST_F(CardHelpersTest, ArchiveNamesOfSummaryCodes)
{
    // Code 02 has a NULL text: the helper then answers with the code itself, as it does for codes
    // it does not find.
    db().exec(QStringLiteral("INSERT INTO GL_bDigest (cid, ctext) VALUES ('01', '收到货款'), ('02', NULL)"));
    EXPECT_EQ(GetRefName(QStringLiteral("01")), QStringLiteral("收到货款"));
    EXPECT_EQ(GetRefName(QStringLiteral("02")), QStringLiteral("02"));
    EXPECT_EQ(GetRefName(QStringLiteral("收到货款")), QStringLiteral("收到货款"));
    // The quoted text must be looked up as one value. Pasted into the SQL, it would match every
    // row and return some archive text instead.
    EXPECT_EQ(GetRefName(QStringLiteral("x' OR '1'='1")), QStringLiteral("x' OR '1'='1"));
    EXPECT_EQ(GetRefName(QString()), QString());
}

TEST_F(CardHelpersTest, OpeningInvoicesOfOtherSystemsAreRefused)
{
    db().exec(QStringLiteral("INSERT INTO SaleBillVouch (cSBVCode, cVouchType, bIAFirst) VALUES "
                             "('S1', '26', 1), ('S2', '27', 0), ('S3', '28', NULL)"));
    // The rows combine the two opening flags: P1 has only the purchase flag, P2 both, P3 only the
    // inventory flag, P4 neither. P5 has both, but with a type that is not checked.
    db().exec(QStringLiteral("INSERT INTO PurBillVouch (cPBVCode, cPBVBillType, bOriginal, bIAFirst) VALUES "
                             "('P1', '01', 1, 0), ('P2', '02', 1, 1), ('P3', '03', 0, 1), ('P4', '04', 0, 0), "
                             "('P5', '11', 1, 1)"));
    const QString inventory = QStringLiteral("此发票为存货系统期初，不能删改。");
    const QString purchase = QStringLiteral("此发票为采购系统期初，不能删改。");
    struct Case {
        const char* side;
        const char* type;
        const char* number;
        QString answer;
    };
    // If both flags are set, the inventory message wins, as P2 shows. Each side checks only its
    // own invoice types: type 01 passes under AR and 26 under AP although the flags are set. A
    // NULL flag and an unknown number pass as well.
    const Case cases[] = {
        {"AR", "26", "S1", inventory}, {"AR", "27", "S2", {}}, {"AR", "28", "S3", {}},  {"AR", "26", "S9", {}},
        {"AR", "01", "P2", {}},        {"AP", "01", "P1", purchase}, {"AP", "02", "P2", inventory},
        {"AP", "03", "P3", inventory}, {"AP", "04", "P4", {}}, {"AP", "11", "P5", {}}, {"AP", "26", "S1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + c.type + " " + c.number);
        // CheckInitInvoice takes no side, so each row sets the session's side before the call.
        g.sysId = QLatin1String(c.side);
        EXPECT_EQ(CheckInitInvoice(QLatin1String(c.type), QLatin1String(c.number)), c.answer);
    }
}

TEST_F(CardHelpersTest, VoucherOfASourceDocument)
{
    db().exec(QStringLiteral("INSERT INTO PurBillVouch (cPBVCode, cPBVBillType, bFirst) VALUES ('P1', '01', 0), ('P2', '02', 1)"));
    // The voucher id of an invoice is kept on its lines. They are inserted by a SELECT from the
    // heads because the database assigns PBVID.
    db().exec(QStringLiteral("INSERT INTO PurBillVouchs (PBVID, cClue) SELECT PBVID, 'pz-' || cPBVCode FROM PurBillVouch"));
    db().exec(QStringLiteral("INSERT INTO SaleBillVouch (cSBVCode, cVouchType) VALUES ('S1', '26')"));
    db().exec(QStringLiteral("INSERT INTO SaleBillVouchs (SBVID, cClue) SELECT SBVID, NULL FROM SaleBillVouch"));
    db().exec(QStringLiteral("INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, cPZID, bStartFlag) VALUES "
                             "('R0001', 'AR', 'R0', '0001', 'GL-9', 0), ('P0007', 'AP', 'P0', '0007', 'x', 1)"));
    // The same type and number exist on both sides with different vouchers, so a lookup that
    // ignores the flag would give the wrong one for one of them.
    db().exec(QStringLiteral("INSERT INTO Ap_CloseBill (cFlag, cVouchType, cVouchID, cPZID) VALUES "
                             "('AR', '48', '0001', 'GL-1'), ('AP', '48', '0001', 'GL-2')"));
    db().exec(QStringLiteral("INSERT INTO Ap_Note (cLink, cFlag, cVouchType, cVouchID, cPZID, bStartFlag) VALUES "
                             "('N1', 'AR', '50', 'N1', 'GL-5', 0)"));
    struct Case {
        const char* type;
        const char* number;
        const char* flag;
        const char* answer;
    };
    // Opening documents answer 期初 even if they carry a voucher id, as P0 0007 does with x. Type
    // and number must both match: 03 with P1 gives an empty text although P1 exists as 01. A NULL
    // voucher id is empty too. Types without a source table answer with the literal No cPZID.
    const Case cases[] = {
        {"01", "P1", "AP", "pz-P1"}, {"02", "P2", "AP", "期初"},  {"03", "P1", "AP", ""},
        {"26", "S1", "AR", ""},      {"R0", "0001", "AR", "GL-9"}, {"P0", "0007", "AP", "期初"},
        {"R1", "0001", "AR", ""},    {"48", "0001", "AR", "GL-1"}, {"48", "0001", "AP", "GL-2"},
        {"49", "0001", "AR", ""},    {"50", "N1", "AR", "GL-5"},   {"50", "N1", "AP", ""},
        {"60", "0001", "AR", "No cPZID"}, {"9P", "0001", "AR", "No cPZID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.number + " " + c.flag);
        EXPECT_EQ(GetSrcPzID(QLatin1String(c.type), QLatin1String(c.number), QLatin1String(c.flag)),
                  QString::fromUtf8(c.answer));
    }
}

TEST_F(CardHelpersTest, DocumentBalanceAndAMissingDocument)
{
    // Head debit 100.00 against lines credit 60.00 + 40.00 balances; the
    // second document is off by a cent; the third has no lines.
    db().exec(QStringLiteral("INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, bd_c, iAmount) VALUES "
                             "('L1', 'AR', 'R0', '1', 1, 1000000), ('L2', 'AR', 'R0', '2', 0, 500000), "
                             "('L3', 'AR', 'R0', '3', 1, 10000)"));
    db().exec(QStringLiteral("INSERT INTO Ap_Vouchs (cLink, bd_c, iAmount) VALUES ('L1', 0, 600000), ('L1', 0, 400000), "
                             "('L2', 1, 499900), ('L2', 1, 10)"));
    // Auto_ID is assigned by the database, so the tests look it up by link instead of assuming a
    // value.
    const auto id = [this](const char* link) {
        return qint64(db().scalar(QStringLiteral("SELECT Auto_ID FROM Ap_Vouch WHERE cLink = ?"), {QLatin1String(link)})
                          .toLongLong());
    };
    EXPECT_TRUE(IsVouchBalanced(id("L1")));
    // Amounts are stored in ten-thousandths, 1000000 being 100.00. The lines of L2 add up to
    // 499900 + 10 = 499910 against 500000 in the head, and a gap of 90 units must already count as
    // unbalanced.
    EXPECT_FALSE(IsVouchBalanced(id("L2")));
    // A head without lines is unbalanced, not trivially in order.
    EXPECT_FALSE(IsVouchBalanced(id("L3")));
    EXPECT_FALSE(IsVouchBalanced(id("L3") + 100));  // no such document
}

}  // namespace
