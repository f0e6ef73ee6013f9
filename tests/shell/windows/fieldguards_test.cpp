/*
 * Checks the department and partner permission guards on real line edits in a shown window. The
 * fixture adds one department and one customer, switches data permission control on for both, and
 * logs in a user with limited rights. Each test makes that session current through a GlobalsScope,
 * fills the field and calls a guard. It then reads the outcome from the message sink, the field's
 * text and the focus.
 */
#include "platform/db/Db.h"
#include "platform/suite/AccountAdmin.h"
#include "shell/MessageBox.h"
#include "shell/windows/FieldGuards.h"
#include "support/LoginSetup.h"
#include "support/SessionFixture.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace arap;

namespace {

class FieldGuardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setup.account().exec(QStringLiteral("INSERT INTO Department (cDepCode, cDepName) VALUES ('01', '销售部')"));
        setup.account().exec(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, iid) VALUES ('C01', '华联', 1)"));
        setup.account().exec(QStringLiteral("UPDATE AccInformation SET cValue = 'True' WHERE cSysID = 'AR' "
                                            "AND cName IN ('DeptAuthCtrl', 'CustAuthCtrl')"));
        setup.addUser(QStringLiteral("liu"), QStringLiteral("刘洋"));
        // The flags true, false allow reading department 01 but not writing it. Customer C01 gets
        // no grant, so even a read of it is refused.
        admin::grantDataRight(setup.system(), QStringLiteral("liu"), test::LoginSetup::kAccId,
                              QStringLiteral("Department"), QStringLiteral("01"), true, false);
        session = setup.open(QStringLiteral("liu"));

        auto* layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        field = new QLineEdit(&window);
        layout->addWidget(other);
        layout->addWidget(field);
        window.show();
        window.activateWindow();
        // A widget reports hasFocus only in the active window, so the focus checks would fail
        // without this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Focus starts on the other box, so finding it in the field later shows that the guard
        // moved it.
        other->setFocus();
    }

    test::LoginSetup setup;
    std::unique_ptr<test::ModuleSession> session;
    QWidget window;
    QLineEdit* other = nullptr;
    QLineEdit* field = nullptr;
};

TEST_F(FieldGuardsTest, RefusedWriteOnADepartmentEmptiesTheFieldAndTakesTheFocus)
{
    GlobalsScope scope(session->g);
    field->setText(QStringLiteral("01"));
    EXPECT_FALSE(CheckDeptAuth(field, QStringLiteral("W")));
    ASSERT_EQ(session->sink->shown().size(), 1u);
    EXPECT_EQ(session->sink->shown()[0].prompt, QStringLiteral("您没有使用部门[01 销售部]写的权限。"));
    EXPECT_EQ(session->sink->shown()[0].flags, mb::Information);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->hasFocus());

    // The name is accepted in place of the code. A permitted read leaves text and focus alone, and
    // the count staying at 1 shows no second message.
    field->setText(QStringLiteral("销售部"));
    other->setFocus();
    EXPECT_TRUE(CheckDeptAuth(field, QStringLiteral("R")));
    EXPECT_EQ(field->text(), QStringLiteral("销售部"));
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(session->sink->shown().size(), 1u);
}

TEST_F(FieldGuardsTest, RefusedPartnerNamesTheCustomer)
{
    GlobalsScope scope(session->g);
    field->setText(QStringLiteral("华联"));
    EXPECT_FALSE(CheckDwAuth(field, QString(), QStringLiteral("R")));
    ASSERT_EQ(session->sink->shown().size(), 1u);
    EXPECT_EQ(session->sink->shown()[0].prompt, QStringLiteral("您没有使用客户[C01 华联]读的权限。"));
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->hasFocus());

    // Blank input names no partner, so even a write check passes and the two spaces stay as typed.
    field->setText(QStringLiteral("  "));
    EXPECT_TRUE(CheckDwAuth(field, QString(), QStringLiteral("W")));
    EXPECT_EQ(field->text(), QStringLiteral("  "));
}

}  // namespace
