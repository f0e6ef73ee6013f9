// The receipt and payment card's tool bar and keys: the buttons each state
// shows, the audit that does not apply, entry without a display template.
#include "CloseLrFixture.h"
#include "shell/MessageBox.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace arap::test::closelr {
namespace {

const QString kNoTemplate = QStringLiteral("对不起,您没有使用该单据模版的权限!");

// The bar in view and in entry, per side and bill type: audit and cancel
// audit both offered, the approval stream on payables payments only, the
// cheque register on payments only; while entering only the entry buttons.
TEST_F(CloseLrTest, ToolBarShowsExactlyTheButtonsTheStateAllows)
{
    struct Case {
        const char* side;
        const char* type;
        const char* partner;
        bool approvals;
        bool cheque;
    };
    // Type 49 turns the cheque register on for both sides, but the approval stream needs AP as
    // well, so AP 49 is the one row with both.
    const Case cases[] = {
        {"AR", "48", "C001", false, false},
        {"AR", "49", "C001", false, true},
        {"AP", "48", "V001", false, false},
        {"AP", "49", "V001", true, true},
    };
    // Compared as a whole list, so order and separators count. The same list must hold while
    // adding (state 2) and while modifying (state 1).
    const QStringList entry{"Save", "Cancel", "|", "AddLine", "DelLine", "|", "Help", "Quit"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + c.type);
        loginSupervisor(QLatin1String(c.side));
        w.reset();
        open(2, QString(), QLatin1String(c.type));
        EXPECT_EQ(shownBar(), entry);
        EXPECT_TRUE(w->findChild<QComboBox*>("cboShowTemplate")->isVisibleTo(w.get())) << "adding";
        ASSERT_FALSE(enterBill(QLatin1String(c.partner), "10", "5").isEmpty());

        const QStringList view = shownBar();
        for (const char* key : {"Print", "Preview", "Output", "Copy", "Add", "Modify", "Delete", "Sign", "CancelSign", "Locate", "Hx",
                                "Chg", "Update", "Help", "Quit"})
            EXPECT_TRUE(view.contains(QLatin1String(key))) << key;
        for (const char* key : {"Save", "Cancel", "AddLine", "DelLine"}) EXPECT_FALSE(view.contains(QLatin1String(key))) << key;
        EXPECT_EQ(view.contains("ViewEA"), c.approvals);
        EXPECT_EQ(view.contains("Register"), c.cheque);
        EXPECT_FALSE(view.contains("|") && view.indexOf("|") == 0) << "no separator leads";
        // Starts at 1 so that view[i - 1] exists. A group whose buttons are all hidden must not
        // leave its separator next to another one.
        for (int i = 1; i < view.size(); ++i) EXPECT_FALSE(view[i] == "|" && view[i - 1] == "|") << "no two separators";
        for (QAction* a : w->toolBar()->actions())
            if (!a->isSeparator()) {
                // Checked for hidden buttons too: a shown button must be enabled and a hidden one
                // disabled, so no button stands greyed in view.
                EXPECT_EQ(a->isVisible(), a->isEnabled()) << a->objectName().toStdString();
            }

        // The answer is queued before the click because the question comes up while the click is
        // still running.
        sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
        click("Sign");
        const QStringList audited = shownBar();
        EXPECT_TRUE(audited.contains("Sign") && audited.contains("CancelSign")) << audited.join(' ').toStdString();
        EXPECT_FALSE(audited.contains("Modify") || audited.contains("Delete"));

        EXPECT_FALSE(button("Modify")->isEnabled()) << "an audited bill is not modified";
        sink().expect(QStringLiteral("是否弃审该当前单据？"), mb::IdYes);
        click("CancelSign");
        // Modify is hidden on an audited bill, so this works only once the audit above has been
        // cancelled; if that failed, the state below is not 1 and the prompts tell why.
        click("Modify");
        ASSERT_EQ(w->iVoucherState, 1) << sink().prompts().join('|').toStdString();
        EXPECT_EQ(shownBar(), entry);
        EXPECT_FALSE(w->findChild<QComboBox*>("cboShowTemplate")->isVisibleTo(w.get())) << "modifying";
        sink().expect(QStringLiteral("是否放弃该单据的录入？"), mb::IdYes);
        click("Cancel");
    }
    // Walks the actions themselves instead of shownBar(), so buttons hidden in the current state
    // are checked as well.
    for (QAction* a : w->toolBar()->actions()) {
        if (a->isSeparator()) continue;
        EXPECT_EQ(a->toolTip(), a->objectName() == "Register" ? QStringLiteral("支票登记") : a->text());
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    }
    // The large buttons are the same buttons; shown, they replace the bar.
    QToolBar* big = w->bigButtonBar();
    EXPECT_EQ(big->objectName(), "CTBCtrl1");
    // Compares action pointers, so both bars must hold the very same objects in the same order.
    EXPECT_EQ(big->actions(), w->toolBar()->actions());
    big->show();
    // The small bar is looked at only after this call, here and again once the large bar is
    // hidden.
    w->Form_Resize();
    EXPECT_FALSE(w->toolBar()->isVisibleTo(w.get()));
    big->hide();
    w->Form_Resize();
    EXPECT_TRUE(w->toolBar()->isVisibleTo(w.get()));
}

// Both audit buttons show in view; the one that does not apply gives the
// service's refusal, framed.
TEST_F(CloseLrTest, TheAuditThatDoesNotApplyIsRefusedFramed)
{
    loginSupervisor();
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    sink().clear();
    // The question comes even though the bill is not audited; only after Yes does the refusal
    // appear.
    sink().expect(QStringLiteral("是否弃审该当前单据？"), mb::IdYes);
    click("CancelSign");
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_TRUE(sink().shown().back().prompt.startsWith(QStringLiteral("弃审未成功,原因为["))) << sink().prompts().join('|').toStdString();
    EXPECT_TRUE(stored("cCheckMan", id).isEmpty());

    sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
    click("Sign");
    // Without a stored audit the next Sign would be a first audit, and its refusal would prove
    // nothing.
    ASSERT_FALSE(stored("cCheckMan", id).isEmpty());
    sink().clear();
    click("Sign");
    ASSERT_FALSE(sink().shown().empty());
    const QString refusal = sink().shown().back().prompt;
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("审核未成功,原因为[")) && refusal.endsWith(QLatin1Char(']'))) << refusal.toStdString();
}

// Without a display template "增加" is hidden and "复制" refuses; the card
// stays in view.
TEST_F(CloseLrTest, AddAndCopyWithoutADisplayTemplate)
{
    loginSupervisor();
    const QString id = enterBill("C001", "10", "5");
    w->close();
    w.reset();
    // The items go first: their subquery reads arap_CardTemplate, so with the two deletes swapped
    // it would find no VT_ID and leave the items behind.
    db().exec("DELETE FROM voucheritems WHERE cardnum = 'AR_R' AND VT_ID IN (SELECT VT_ID FROM arap_CardTemplate WHERE iKind = 0)");
    db().exec("DELETE FROM arap_CardTemplate WHERE cardnum = 'AR_R' AND iKind = 0");
    // No WHERE clause: every bill loses its VT_ID, so none still points to a deleted template.
    db().exec("UPDATE Ap_CloseBill SET VT_ID = NULL");
    open(0, id);
    ASSERT_EQ(w->LinkID, id);
    EXPECT_FALSE(button("Add")->isVisible()) << "no template in use";
    press(Qt::Key_F5);
    EXPECT_EQ(w->iVoucherState, 0) << "the key of a hidden button does nothing";
    sink().clear();
    // Copy can still be pressed here, unlike Add; it must refuse with the message, stay in state 0
    // and keep no entry claim.
    click("Copy");
    EXPECT_EQ(w->iVoucherState, 0);
    EXPECT_FALSE(w->entryClaimed());
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, kNoTemplate);
    EXPECT_EQ(sink().shown().back().flags, mb::Information);
}

// The keys act only through a shown, enabled button.
TEST_F(CloseLrTest, KeysPressTheirButtonsOnlyWhenShown)
{
    loginSupervisor();
    const QString first = enterBill("C001", "10", "5");
    const QString second = enterBill("C002", "20", "5");
    press(Qt::Key_PageUp, Qt::AltModifier);
    EXPECT_EQ(w->LinkID, first);
    press(Qt::Key_PageUp);
    EXPECT_EQ(w->LinkID, first) << "at the first bill";
    press(Qt::Key_PageDown);
    EXPECT_EQ(w->LinkID, second);
    press(Qt::Key_PageUp);
    EXPECT_EQ(w->LinkID, first);
    press(Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(w->LinkID, second);
    press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(w->card()->rowCount(), 2) << "no line added in view";

    // Back to the first bill, so that Alt+PageDown below has a later bill to move to; on the last
    // one, staying put would prove nothing.
    press(Qt::Key_PageUp, Qt::AltModifier);
    press(Qt::Key_F8);
    ASSERT_EQ(w->iVoucherState, 1);
    press(Qt::Key_F5);
    EXPECT_EQ(w->iVoucherState, 1) << "Add is hidden while modifying";
    press(Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(w->LinkID, first) << "no move while modifying";
    // The key ignored in view now acts: the rows go from 2 to 3, and Ctrl+D takes them back to 2
    // before F6 ends the modification.
    press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(w->card()->rowCount(), 3);
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(w->card()->rowCount(), 2);
    press(Qt::Key_F6);
    EXPECT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    // F5 was ignored while modifying; back in view it gives state 2, so it was the hidden button
    // that stopped it and not a dead key.
    press(Qt::Key_F5);
    EXPECT_EQ(w->iVoucherState, 2);
}

}  // namespace
}  // namespace arap::test::closelr
