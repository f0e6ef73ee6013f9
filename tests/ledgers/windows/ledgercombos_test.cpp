// The ledger lists as the windows see them: "全部" first, the entry chosen
// (its handlers run) or none, lists kept or emptied as each filler does.
#include "ledgers/windows/LedgerCombos.h"
#include "platform/db/Db.h"
#include "platform/gl/ZzPub.h"
#include "platform/text/ByteText.h"
#include "shell/LoginSession.h"
#include "support/DemoSession.h"
#include "support/SessionFixture.h"

#include <QComboBox>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Display texts in list order, so one comparison with a QStringList pins both the order and the
// number of entries. The current index is not part of it and is checked apart.
QStringList textsOf(const QComboBox& c)
{
    QStringList out;
    for (int i = 0; i < c.count(); ++i) out << c.itemText(i);
    return out;
}

class LedgerCombosTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        loginSupervisor();
    }
    Session session() const { return SessionOf(g); }
};

TEST_F(LedgerCombosTest, ObjectListStartsWithAllAndSelectsTheMatch)
{
    QComboBox list;
    list.addItems({QStringLiteral("old"), QStringLiteral("entries")});
    // The two old entries must go: the filler empties the list first, and for this field it adds
    // nothing after "全部".
    FillItemCombo(session(), &list, QStringLiteral("cCode"), QString());
    EXPECT_EQ(textsOf(list), QStringList{QStringLiteral("全部")});

    // A range selects nothing.
    FillItemCombo(session(), &list, QStringLiteral("cDeptCode"), QString(), QStringLiteral("05"), true);
    // Nine entries are "全部" at index 0 and eight departments, so index 1 is the first department.
    EXPECT_EQ(list.count(), 9);
    EXPECT_EQ(list.itemText(1), QStringLiteral("01  总经理办公室"));
    EXPECT_EQ(list.currentIndex(), -1);

    // A name two persons share: the last one is chosen and its handler runs.
    db().insertRow(QStringLiteral("Person"), {{QStringLiteral("cPersonCode"), QStringLiteral("901")},
                                              {QStringLiteral("cPersonName"), QStringLiteral("王芳")}});
    db().insertRow(QStringLiteral("Person"), {{QStringLiteral("cPersonCode"), QStringLiteral("902")},
                                              {QStringLiteral("cPersonName"), QStringLiteral("王芳")}});
    // Attached before the fill, so it records the index changes of this fill. Emptying and
    // refilling can emit too, hence the comparison of the last signal with the final index.
    QSignalSpy chosen(&list, &QComboBox::currentIndexChanged);
    FillItemCombo(session(), &list, QStringLiteral("cName"), QStringLiteral("王芳"));
    EXPECT_EQ(list.currentText(), QStringLiteral("902  王芳"));
    // The code is read back out of "code  name"; it tells apart two persons whose names are equal.
    EXPECT_EQ(GetItemCode(list.currentText()), QStringLiteral("902"));
    EXPECT_FALSE(chosen.isEmpty());
    EXPECT_EQ(chosen.last().at(0).toInt(), list.currentIndex());
}

TEST_F(LedgerCombosTest, MonthAndAccountLists)
{
    const Session s = session();
    QComboBox start, end;
    FillMonthCombo(s, &start);
    // A start at index 0 leaves all twelve months for the end list.
    start.setCurrentIndex(0);
    FillEndMonthCombo(s, &start, &end);
    EXPECT_EQ(end.count(), 12);
    // Periods count from 1 and indexes from 0: a login in period 3 selects index 2.
    EXPECT_EQ(end.currentIndex(), s.calendar.periodOf(s.loginDate) - 1);
    EXPECT_EQ(start.currentIndex(), 0);

    // Entries put in first stay in front and keep the selection.
    QComboBox accounts;
    accounts.addItem(QStringLiteral("全部"));
    FillArApKmCombo(s, &accounts, true);
    EXPECT_EQ(accounts.currentText(), QStringLiteral("全部"));
    EXPECT_EQ(accounts.itemText(1), QStringLiteral("1121 应收票据"));
    QComboBox leaves;
    // The same filler on an empty list: the first account lands at index 0 and becomes current.
    FillArApKmCombo(s, &leaves, true);
    EXPECT_EQ(leaves.currentText(), QStringLiteral("1121 应收票据"));

    // Parents: none for grade-1 accounts, the target emptied.
    QComboBox tops, parents;
    tops.addItems({QStringLiteral("全部"), QStringLiteral("1121 应收票据"), QStringLiteral("2203 预收账款")});
    parents.addItem(QStringLiteral("stale"));
    FillParentKmCombo(s, &tops, &parents);
    EXPECT_EQ(parents.count(), 0);
    FillParentKmCombo(s, &accounts, &parents);
    EXPECT_EQ(textsOf(parents), QStringList{QStringLiteral("1122 应收账款")});
    EXPECT_EQ(parents.currentIndex(), 0);

    QComboBox formats;
    formats.addItem(QStringLiteral("stale"));
    // The account narrows the formats: 112202 has amount and foreign currency, and neither of the
    // quantity formats.
    FillBookTypeCombo(*g.gZzPub, &formats, QStringLiteral("112202"));
    EXPECT_EQ(textsOf(formats), (QStringList{QStringLiteral("金额式"), QStringLiteral("外币金额式")}));
    QComboBox vendorAccounts;
    FillKmAssCombo(*g.gZzPub, &vendorAccounts, 16);
    EXPECT_TRUE(textsOf(vendorAccounts).contains(QStringLiteral("220201 人民币")));
}

}  // namespace
}  // namespace arap::test
