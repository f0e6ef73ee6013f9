// Locating a stored receipt or payment from the card on the demo company:
// the condition of empty boxes, codes found for typed names, the coupled
// audit boxes, each refusal in its order, what the card shows afterwards
// and the ways the dialog is left.
#include "platform/db/Db.h"
#include "platform/db/Money.h"
#include "platform/suite/ListCondition.h"
#include "platform/ui/ctlVoucher.h"
#include "settlements/windows/frmCloseLoc.h"
#include "settlements/windows/frmCloseLr.h"
#include "shell/MessageBox.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Looks for stored bills through the locate dialog that the card opens. Most tests store bills,
// open a card on one of them and plan what the dialog does before triggering Locate, because the
// plan runs inside that trigger. The card's LinkID tells afterwards whether it moved to another
// bill or stayed. Coupled boxes and captions are tested on a dialog created without a card. Bills
// differ just in number, type, partner, auditor, settlement style and side, so the one that should
// be found can be worked out by hand.
const QString kNoMatch = QStringLiteral("未发现符合条件的单据。");

class CloseLocTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        loginSupervisor();
        // The demo's own bills are removed, since any one of them with a lower number could be
        // found in place of the expected one.
        db().exec(QStringLiteral("DELETE FROM Ap_CloseBills"));
        db().exec(QStringLiteral("DELETE FROM Ap_CloseBill"));
    }
    void TearDown() override
    {
        // Tests that work on the dialog alone leave no card. A card that was opened is closed
        // before it is destroyed, and both happen before the session ends.
        if (w) {
            w->close();
            w.reset();
        }
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    // The tests fill this by position, as in number, type, partner, auditor, style, side. A new
    // field belongs at the end; in the middle it would shift the values of the existing calls.
    struct Bill {
        QString number;
        QString type = QStringLiteral("48");
        QString partner = QStringLiteral("C001");
        QString checker;
        QString style;
        QString side = QStringLiteral("AR");
    };
    // A stored daily bill of the demo's March; answers its key.
    QString store(const Bill& b)
    {
        // The side comes from the bill and not from the login, so a test can store a bill of the
        // other side as a decoy.
        db().insertRow(QStringLiteral("Ap_CloseBill"), {{QStringLiteral("cFlag"), b.side},
                                                        {QStringLiteral("cVouchType"), b.type},
                                                        {QStringLiteral("cVouchID"), b.number},
                                                        {QStringLiteral("dVouchDate"), QStringLiteral("2025-03-05")},
                                                        {QStringLiteral("iPeriod"), 3},
                                                        {QStringLiteral("cDwCode"), b.partner},
                                                        {QStringLiteral("cexch_name"), QStringLiteral("人民币")},
                                                        {QStringLiteral("iExchRate"), 1.0},
                                                        {QStringLiteral("iAmount"), Money::fromWhole(100)},
                                                        {QStringLiteral("iAmount_f"), Money::fromWhole(100)},
                                                        {QStringLiteral("cSSCode"), b.style},
                                                        {QStringLiteral("cOperator"), QStringLiteral("李秀英")},
                                                        {QStringLiteral("cCheckMan"), b.checker}});
        // All three columns are needed: one test stores 0001 both as a receipt and as a payment.
        return db().scalar(QStringLiteral("SELECT iID FROM Ap_CloseBill WHERE cFlag = ? AND cVouchType = ? AND cVouchID = ?"),
                           {b.side, b.type, b.number})
            .toString();
    }

    // Type, card number and key are set before Start, so that the card comes up on the wanted
    // bill.
    void open(const QString& link, const QString& type = QStringLiteral("48"))
    {
        w = std::make_unique<frmCloseLr>();
        w->cVouchType = type;
        // Type 48 gives the receipt card, such as AR_R, and any other type the payment card, such
        // as AR_P.
        w->sCardNum = g.sysId + (type == QLatin1String("48") ? QStringLiteral("_R") : QStringLiteral("_P"));
        w->iVoucherState = 0;
        w->LinkID = link;
        w->Start();
        w->show();
        QApplication::processEvents();
    }
    void locate()
    {
        QAction* a = w->button(QStringLiteral("Locate"));
        // An ASSERT in a helper leaves the helper but not the test, so a disabled action shows up
        // as this failure followed by those of the checks after it.
        ASSERT_TRUE(a && a->isEnabled());
        // The trigger returns after the planned handler has run and the dialog has been left.
        a->trigger();
        QApplication::processEvents();
    }
    // The next dialog: h fills and leaves it and answers its result.
    void plan(std::function<int(frmCloseLoc&)> h)
    {
        // The cast relies on the name in the plan: the handler is meant for a frmCloseLoc and for
        // no other window.
        m_modals->expect(QStringLiteral("frmCloseLoc"), [h](QWidget& w) { return h(static_cast<frmCloseLoc&>(w)); });
    }
    void planOk(std::function<void(frmCloseLoc&)> fill)
    {
        plan([fill](frmCloseLoc& d) {
            fill(d);
            d.cmdOK->click();
            // A refused OK leaves the dialog open. It is cancelled here so that the handler still
            // ends with a definite result and the card stays on its bill.
            if (d.result() != QDialog::Accepted) d.cmdCancel->click();
            return d.result();
        });
    }
    QString shownNumber() { return w->card()->headText(QStringLiteral("cVouchID")); }

    std::unique_ptr<frmCloseLr> w;
    std::shared_ptr<ScriptedModal> m_modals;
};

TEST_F(CloseLocTest, EmptyBoxesFindTheFirstUnauditedBillOfTheCardsTypeByNumber)
{
    // The card starts on the highest number, so staying put and finding the right bill cannot look
    // alike.
    const QString shown = store({"0009"});
    store({"0001", "48", "C001", "李秀英"});
    store({"0001", "49"});
    const QString second = store({"0002"});
    // Number 0000 would come first of all, but it belongs to the payables side. With the audited
    // receipt and the payment also out, 0002 and 0009 remain, and the lower one is taken.
    store({"0000", "48", "C001", "", "", "AP"});
    QStringList elements;
    ListCondition condition;
    open(shown);
    planOk([&](frmCloseLoc& d) {
        EXPECT_EQ(d.cVouchType, QStringLiteral("48"));
        // Built inside the handler, while the dialog exists and before OK is pressed; the copies
        // are compared after it has gone.
        condition = d.BuildCondition();
        for (const ListCondition::Element& e : condition.elements()) elements << e.name;
    });
    locate();
    // The order is part of the comparison. cVouchType has no box of its own: the card's type is
    // added at the end.
    EXPECT_EQ(elements, (QStringList{"cDwCode", "cVouchID", "dVouchDate", "cNoteNo", "iAmount_f", "iAmount", "cOperator",
                                     "bChecked", "bNoChecked", "cVouchType"}));
    EXPECT_EQ(condition.attribute(QStringLiteral("bLocate")), QStringLiteral("True"));
    for (const char* range : {"cDwCode", "cVouchID", "dVouchDate", "cNoteNo", "iAmount_f", "iAmount"}) {
        const auto e = condition.element(QLatin1String(range));
        ASSERT_TRUE(e);
        EXPECT_FALSE(e->start || e->end) << range << " is written without bounds";
    }
    EXPECT_EQ(condition.element(QStringLiteral("cOperator"))->value, QString());
    // A new dialog looks for unaudited bills alone, which is why the audited 0001 is passed over.
    EXPECT_EQ(condition.element(QStringLiteral("bChecked"))->value, QStringLiteral("0"));
    EXPECT_EQ(condition.element(QStringLiteral("bNoChecked"))->value, QStringLiteral("1"));
    EXPECT_EQ(condition.element(QStringLiteral("cVouchType"))->value, QStringLiteral("48"));
    EXPECT_EQ(w->LinkID, second) << "the audited 0001 and the payment 0001 are passed over";
    EXPECT_EQ(shownNumber(), QStringLiteral("0002"));
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join(QLatin1Char('|')).toStdString();
}

TEST_F(CloseLocTest, PaymentCardNeverLocatesAReceipt)
{
    const QString payment = store({"0005", "49"});
    store({"0001"});
    open(payment, QStringLiteral("49"));
    // The typed number exists, but as a receipt. The type that the payment card adds to the
    // condition keeps it out.
    planOk([](frmCloseLoc& d) { d.txtVouchID->setText(QStringLiteral("0001")); });
    locate();
    EXPECT_TRUE(sink().sawPrompt(kNoMatch));
    EXPECT_EQ(sink().shown().back().flags, mb::Information);
    EXPECT_EQ(w->LinkID, payment) << "the card stays";
}

TEST_F(CloseLocTest, TypedNamesBecomeCodesAndAuditedBillsByAuditorAreFound)
{
    const QString first = store({"0001"});
    // Agrees with the wanted bill in all but number and auditor, so the auditor box has to decide
    // between the two.
    store({"0002", "48", "C001", "刘洋", "2"});
    const QString wanted = store({"0003", "48", "C001", "李秀英", "2"});
    QString partner, style, date;
    open(first);
    planOk([&](frmCloseLoc& d) {
        d.txtDwCode->setText(QStringLiteral("上海东方机电设备有限公司"));
        d.txtSettleStyle->setText(QStringLiteral("支票结算"));
        // Typed with dots and without padding, it still has to match the stored 2025-03-05.
        d.txtVouchDate->setText(QStringLiteral("2025.3.5"));
        // Clicked as a user would, which sets off the coupling: the audited box is ticked by the
        // dialog and the auditor list becomes usable.
        d.chkNoCheck->click();
        EXPECT_TRUE(d.chkChecked->isChecked()) << "unticking 未审核 ticks 已审核";
        EXPECT_TRUE(d.CboCheckMan->isEnabled());
        d.CboCheckMan->setCurrentIndex(d.CboCheckMan->findText(QStringLiteral("李秀英")));
        // Checked by hand first, because this call is what replaces names by codes. OK checks the
        // boxes again, so a code has to be accepted just as a name is.
        ASSERT_TRUE(d.CheckInput());
        partner = d.txtDwCode->text();
        style = d.txtSettleStyle->text();
        date = d.txtVouchDate->text();
    });
    locate();
    EXPECT_EQ(partner, QStringLiteral("C001"));
    EXPECT_EQ(style, QStringLiteral("2"));
    EXPECT_FALSE(date.contains(u'.'));
    EXPECT_EQ(w->LinkID, wanted);
    EXPECT_EQ(w->card()->headText(QStringLiteral("cCheckMan")), QStringLiteral("李秀英"));
}

TEST_F(CloseLocTest, UntickingTheAuditBoxesInTurnAlwaysLeavesOneTicked)
{
    // No card is opened here; the dialog stands on its own, and TearDown finds no card to close.
    frmCloseLoc d;
    d.Start();
    struct Step {
        const char* name;
        QCheckBox* box;
        bool noCheck, checked, auditorEnabled;
    };
    // The steps build on one another, starting from unaudited ticked and audited not. Unticking a
    // lone box ticks the other, as in the first and last step; with both ticked, unticking leaves
    // the other alone.
    const Step steps[] = {
        {"untick 未审核", d.chkNoCheck, false, true, true},
        {"tick 未审核 again", d.chkNoCheck, true, true, true},
        {"untick 已审核", d.chkChecked, true, false, false},
        {"untick 未审核 alone", d.chkNoCheck, false, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // An auditor is chosen before the audited box is unticked, so that the reset has something
        // to undo.
        if (s.box == d.chkChecked) d.CboCheckMan->setCurrentIndex(1);
        s.box->click();
        EXPECT_EQ(d.chkNoCheck->isChecked(), s.noCheck);
        EXPECT_EQ(d.chkChecked->isChecked(), s.checked);
        EXPECT_EQ(d.CboCheckMan->isEnabled(), s.auditorEnabled);
        if (!d.chkChecked->isChecked()) {
            EXPECT_EQ(d.CboCheckMan->currentIndex(), 0) << "the auditor is reset";
        }
    }
}

TEST_F(CloseLocTest, EachRefusalInItsOrderKeepsTheDialogOpenAtItsBox)
{
    struct Case {
        const char* name;
        std::function<void(frmCloseLoc&)> fill;
        const char* message;
        const char* box;
    };
    // Cases with two wrong boxes fix the order of the checks: the message and the focus must
    // belong to the one that is checked first.
    const Case cases[] = {
        {"unknown partner", [](frmCloseLoc& d) { d.txtDwCode->setText(QStringLiteral("无此客户")); }, "客户非法！", "txtDwCode"},
        {"partner before date",
         [](frmCloseLoc& d) {
             d.txtDwCode->setText(QStringLiteral("无此客户"));
             // Month 13 is wrong as well, but the partner is checked earlier and so gives the
             // message.
             d.txtVouchDate->setText(QStringLiteral("2025-13-01"));
         },
         "客户非法！", "txtDwCode"},
        {"no such day", [](frmCloseLoc& d) { d.txtVouchDate->setText(QStringLiteral("2025.2.30")); }, "日期非法！", "txtVouchDate"},
        {"foreign amount before local amount",
         [](frmCloseLoc& d) {
             // Both amounts are refused with the same text, so it is the box holding the focus
             // that tells which was checked first.
             d.txtAmount_f->setText(QStringLiteral("abc"));
             d.txtAmount->setText(QStringLiteral("xyz"));
         },
         "金额不合法！", "txtAmount_f"},
        {"local amount before department",
         [](frmCloseLoc& d) {
             // Two decimal points make this no number; the unknown department beside it must not
             // be reached.
             d.txtAmount->setText(QStringLiteral("1.2.3"));
             d.txtDep->setText(QStringLiteral("无此部门"));
         },
         "金额不合法！", "txtAmount"},
        {"unknown department", [](frmCloseLoc& d) { d.txtDep->setText(QStringLiteral("无此部门")); }, "部门非法！", "txtDep"},
        {"unknown person", [](frmCloseLoc& d) { d.txtPsn->setText(QStringLiteral("无此人")); }, "业务员非法！", "txtPsn"},
        {"person before settlement style",
         [](frmCloseLoc& d) {
             // The unknown person is reported ahead of the unknown settlement style next to it.
             d.txtPsn->setText(QStringLiteral("无此人"));
             d.txtSettleStyle->setText(QStringLiteral("无此方式"));
         },
         "业务员非法！", "txtPsn"},
        {"unknown settlement style", [](frmCloseLoc& d) { d.txtSettleStyle->setText(QStringLiteral("无此方式")); }, "结算方式非法！",
         "txtSettleStyle"},
        {"unknown account", [](frmCloseLoc& d) { d.txtCode->setText(QStringLiteral("9999")); }, "科目非法！", "txtCode"},
        {"unknown contract type", [](frmCloseLoc& d) { d.txtContractType->setText(QStringLiteral("无此类型")); },
         "合同类型非法！", "txtContractType"},
    };
    const QString first = store({"0001"});
    open(first);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink().clear();
        QString focused;
        bool stayed = false;
        plan([&](frmCloseLoc& d) {
            d.show();
            c.fill(d);
            d.cmdOK->click();
            // Read before the cancel below, which would itself set the dialog's outcome and hide
            // whether the refusal had kept it open.
            stayed = d.result() != QDialog::Accepted && !d.bCancel;
            // Asks the dialog for its own focus widget, which Qt remembers even when the window is
            // not the active one. It can be null, hence the test.
            focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            d.cmdCancel->click();
            return d.result();
        });
        locate();
        EXPECT_TRUE(stayed);
        EXPECT_EQ(focused, QLatin1String(c.box));
        // One message per OK: the check stops at the first wrong box instead of listing them all.
        ASSERT_EQ(sink().shown().size(), 1u) << sink().prompts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(sink().shown()[0].prompt, QString::fromUtf8(c.message));
        EXPECT_EQ(sink().shown()[0].flags, mb::Information);
        EXPECT_EQ(w->LinkID, first);
    }
}

TEST_F(CloseLocTest, EveryWayOutButOkIsACancelAndEachUseStartsEmpty)
{
    const QString first = store({"0001"});
    const QString second = store({"0002"});
    open(first);
    // The card is moved to 0002 first. Taken as OK, an empty dialog would find the unaudited 0001
    // and move the card back, so staying on 0002 proves that nothing was searched.
    planOk([](frmCloseLoc& d) { d.txtVouchID->setText(QStringLiteral("0002")); });
    locate();
    ASSERT_EQ(w->LinkID, second);
    struct Way {
        const char* name;
        std::function<void(frmCloseLoc&)> leave;
    };
    const Way ways[] = {
        {"Cancel button", [](frmCloseLoc& d) { d.cmdCancel->click(); }},
        {"Escape",
         [](frmCloseLoc& d) {
             // Sent straight to the dialog, so the test does not depend on which window has the
             // keyboard.
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&d, &esc);
         }},
        {"window box", [](frmCloseLoc& d) { d.close(); }},
        {"refused, then the window box",
         [](frmCloseLoc& d) {
             // After a refusal the dialog is still open, and closing it then has to count as a
             // cancel like the other ways.
             d.txtDwCode->setText(QStringLiteral("无此客户"));
             d.cmdOK->click();
             d.close();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        sink().clear();
        bool empty = false;
        plan([&](frmCloseLoc& d) {
            // The number 0002 typed in the earlier use must be gone, and the audit boxes must be
            // back at their starting state.
            empty = d.txtVouchID->text().isEmpty() && d.chkNoCheck->isChecked() && !d.chkChecked->isChecked();
            d.show();
            QApplication::processEvents();
            way.leave(d);
            return d.result();
        });
        locate();
        EXPECT_TRUE(empty) << "a new dialog for each use";
        EXPECT_EQ(w->LinkID, second);
        EXPECT_FALSE(sink().sawPrompt(kNoMatch));
    }
}

TEST_F(CloseLocTest, PayablesCaptionsAndABillOfAVendorOutsideTheRightsIsNotFound)
{
    // The payables login comes before the dialog is made, since caption and refusal name the
    // supplier in place of the customer.
    loginSupervisor(QStringLiteral("AP"));
    frmCloseLoc dialog;
    dialog.Start();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("收付款单定位条件"));
    EXPECT_EQ(dialog.lblDwName->text(), QStringLiteral("供应商"));
    for (QComboBox* list : {dialog.CboExchName, dialog.cboOperator, dialog.CboCheckMan}) {
        ASSERT_GT(list->count(), 1);
        // The first entry of each list is blank and stands for no choice; the entries after it are
        // real ones.
        EXPECT_TRUE(list->itemText(0).isEmpty());
    }
    dialog.txtDwCode->setText(QStringLiteral("无此单位"));
    EXPECT_FALSE(dialog.CheckInput());
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("供应商非法！")));

    loginUser();
    const QString own = store({"0002"});
    store({"0001", "48", "C011"});  // outside the ordinary user's customers
    open(own);
    planOk([](frmCloseLoc& d) { d.txtDwCode->setText(QStringLiteral("C011")); });
    // The refusal of the supplier dialog is still recorded, so it is cleared before the search.
    sink().clear();
    locate();
    // The code passes the dialog's check and the search comes back empty. A user without rights to
    // the partner gets the same answer as for a bill that does not exist.
    EXPECT_TRUE(sink().sawPrompt(kNoMatch));
    EXPECT_EQ(w->LinkID, own);
}

// A picture of the dialog, when ARAP_SCREENSHOT_DIR names a folder.
TEST_F(CloseLocTest, ScreenshotOfTheDialog)
{
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "ARAP_SCREENSHOT_DIR not set";
    open(store({"0001"}));
    plan([&](frmCloseLoc& d) {
        d.txtDwCode->setText(QStringLiteral("C001"));
        d.txtSettleStyle->setText(QStringLiteral("2"));
        // Ticks the audited box beside the unaudited one, so the picture shows the auditor list in
        // its usable state.
        d.chkChecked->click();
        d.show();
        QApplication::processEvents();
        EXPECT_TRUE(d.grab().save(QDir(dir).filePath(QStringLiteral("receipt-location.png"))));
        // Left by cancel, so taking the picture starts no search.
        d.cmdCancel->click();
        return d.result();
    });
    locate();
}

}  // namespace
}  // namespace arap::test
