/*
 * Tests the functions that fill combo boxes from lookup tables. The fixture seeds a few rows into
 * the session database, the tests run a filler on fresh combos, and the helper turns a combo into
 * a list of texts. Comparing that whole list checks order, captions and the absence of extra
 * entries in one step. The account combo also depends on the system id held in the shared session
 * globals.
 */
#include "platform/db/Db.h"
#include "shell/windows/LookupCombos.h"
#include "support/SessionFixture.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace arap;

namespace {

class LookupCombosTest : public test::SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // Inserted against code order, 97 before 00. The tests expect 00 first, so a list that
        // merely followed insertion would fail.
        db().exec(QStringLiteral("INSERT INTO fitem (citem_class, citem_name) VALUES ('97', '现金流量'), ('00', '项目')"));
        db().exec(QStringLiteral("INSERT INTO SettleStyle (cSSCode, cSSName) VALUES ('2', '支票'), ('1', '现金')"));
        db().exec(QStringLiteral("INSERT INTO foreigncurrency (cexch_name, cexch_code) VALUES ('美元', 'USD')"));
        // The two accounts differ in cother, AR or AP, so each system must see just one of them.
        db().exec(QStringLiteral("INSERT INTO code (ccode, ccode_name, cother, bend) VALUES "
                                 "('1122', '应收账款', 'AR', 1), ('2202', '应付账款', 'AP', 1)"));
    }

    static QStringList items(const QComboBox& c)
    {
        QStringList out;
        for (int i = 0; i < c.count(); ++i) out << c.itemText(i);
        return out;
    }
};

TEST_F(LookupCombosTest, FillersAddInTheirOrder)
{
    QComboBox exch;
    // An entry present beforehand shows that this filler appends and does not clear the combo.
    exch.addItem(QStringLiteral("kept"));
    FillExchCombo(&exch, 1);
    EXPECT_EQ(items(exch), QStringList({QStringLiteral("kept"), QStringLiteral("所有币种"), QStringLiteral("人民币"),
                                        QStringLiteral("美元")}));
    QComboBox exchOnly;
    // With 0 the entry for all currencies is left out and the list starts at 人民币.
    FillExchCombo(&exchOnly, 0);
    EXPECT_EQ(items(exchOnly), QStringList({QStringLiteral("人民币"), QStringLiteral("美元")}));

    QComboBox styles;
    FillSSNameCombo(&styles);
    EXPECT_EQ(items(styles), QStringList({QStringLiteral("现金"), QStringLiteral("支票")}));

    QComboBox types;
    FillVouchTypeCombo(&types, QStringLiteral("JSD"));
    EXPECT_EQ(items(types), QStringList({QStringLiteral("00  所有类型"), QStringLiteral("48  收款单"),
                                         QStringLiteral("49  付款单")}));
}

TEST_F(LookupCombosTest, ItemClassComboIsClearedAndFirstEntrySelected)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("old"));
    // Passing true puts an empty entry first. The "old" entry has to vanish, unlike in the
    // currency combo.
    FillItemClassCombo(&combo, QString(), true);
    EXPECT_EQ(items(combo), QStringList({QString(), QStringLiteral("00  项目"), QStringLiteral("97  现金流量")}));
    EXPECT_EQ(combo.currentIndex(), 0);
    // A class code narrows the list to that class, and the three entries of the previous call are
    // replaced.
    FillItemClassCombo(&combo, QStringLiteral("97"));
    EXPECT_EQ(items(combo), QStringList({QStringLiteral("97  现金流量")}));
    EXPECT_EQ(combo.currentIndex(), 0);
}

TEST_F(LookupCombosTest, AccountComboPutsAllAccountsFirstAndSelectsIt)
{
    QComboBox combo;
    FillArApAccountCombo(&combo);
    EXPECT_EQ(items(combo), QStringList({QStringLiteral("所有科目"), QStringLiteral("1122  应收账款")}));
    EXPECT_EQ(combo.currentText(), QStringLiteral("所有科目"));
    // Switching the system id before the second call changes which account is offered: 2202 in
    // place of 1122.
    g.sysId = QStringLiteral("AP");
    QComboBox payables;
    FillArApAccountCombo(&payables);
    EXPECT_EQ(items(payables), QStringList({QStringLiteral("所有科目"), QStringLiteral("2202  应付账款")}));
}

}  // namespace
