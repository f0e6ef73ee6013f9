// Locating a stored document from the other-document card on the demo
// company: the dialog's lists and audit boxes, its checks in their order,
// what it finds (and what the user may not see), the ways it is left, and
// the card's answer to each.
#include "CardFixture.h"
#include "documents/windows/frmVouchLoc.h"
#include "platform/refer/ReferSession.h"
#include "platform/ui/DateRef.h"
#include "shell/MessageBox.h"
#include "support/ScriptedRefer.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>

namespace arap::test {
namespace {

const QString kNoMatch = QStringLiteral("未发现符合条件的单据。");

class VouchLocTest : public CardFixture {
protected:
    void SetUp() override
    {
        CardFixture::SetUp();
        modals();
    }

    struct Doc {
        QString number;
        QString partner = QStringLiteral("C001");
        QString checker;  // empty: unaudited
        bool blue = true;
        QString type = QStringLiteral("R0");
        QString date = QStringLiteral("2025-03-05");
        QString dept;
    };
    // A stored receivable; its key is type + number.
    QString store(const Doc& d)
    {
        const QString link = d.type + d.number;
        db().insertRow(QStringLiteral("Ap_Vouch"),
                       {{QStringLiteral("cLink"), link},
                        {QStringLiteral("cFlag"), "AR"},
                        {QStringLiteral("cVouchType"), d.type},
                        {QStringLiteral("cVouchID"), d.number},
                        {QStringLiteral("dVouchDate"), d.date},
                        {QStringLiteral("cDwCode"), d.partner},
                        {QStringLiteral("cDeptCode"), d.dept},
                        {QStringLiteral("cexch_name"), "人民币"},
                        {QStringLiteral("iExchRate"), 1.0},
                        {QStringLiteral("bd_c"), d.blue ? 1 : 0},
                        {QStringLiteral("iAmount"), Money::fromWhole(100)},
                        {QStringLiteral("iAmount_f"), Money::fromWhole(100)},
                        {QStringLiteral("cOperator"), "李秀英"},
                        {QStringLiteral("cCheckMan"), d.checker}});
        return link;
    }

    using Fill = std::function<void(frmVouchLoc&)>;
    // The next location dialog is filled, OK'd and, when it stays open
    // after a refusal, cancelled; the card answers afterwards.
    void planOk(Fill fill)
    {
        modals().expect(QStringLiteral("frmVouchLoc"), [fill](QWidget& w) {
            auto& d = static_cast<frmVouchLoc&>(w);
            fill(d);
            d.cmdOK->click();
            if (d.result() != QDialog::Accepted) d.cmdCancel->click();
            return d.result();
        });
    }
    void planHandler(std::function<int(frmVouchLoc&)> h)
    {
        modals().expect(QStringLiteral("frmVouchLoc"), [h](QWidget& w) { return h(static_cast<frmVouchLoc&>(w)); });
    }
    // Locate on a card showing `link` (an empty card when none).
    void locate(const QString& link = QString(), bool blue = true)
    {
        if (!w) open(0, link, blue);
        click("Locate");
    }
    QString shownNumber() { return w->card()->headText(QStringLiteral("cVouchID")); }
};

TEST_F(VouchLocTest, EmptyBoxesWithUnauditedFindTheFirstUnauditedOfTheTypeAndDirection)
{
    store({"0004"});
    store({"0001", "C001", "李秀英"});
    store({"0003", "C001", "", false});
    store({"0001", "C002", "", true, "R1"});
    store({"0002"});
    planOk([](frmVouchLoc& d) {
        EXPECT_TRUE(d.chkNoCheck->isChecked());
        EXPECT_FALSE(d.chkChecked->isChecked());
        EXPECT_EQ(d.cVouchType, QStringLiteral("R0"));
        EXPECT_TRUE(d.bplus);
    });
    locate();
    EXPECT_EQ(w->LinkID, QStringLiteral("R00002"));
    EXPECT_EQ(shownNumber(), QStringLiteral("0002"));
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join(QLatin1Char('|')).toStdString();

    // From a red card, the red one.
    w->bDir = false;
    planOk([](frmVouchLoc& d) { EXPECT_FALSE(d.bplus); });
    click("Locate");
    EXPECT_EQ(w->LinkID, QStringLiteral("R00003"));
    EXPECT_FALSE(w->bDir);
}

TEST_F(VouchLocTest, PartnerByNameAndDottedDateAreReplacedByWhatIsSearched)
{
    store({"0001", "C002"});
    store({"0002", "C001", "", true, "R0", "2025-03-04"});
    store({"0003", "C001", "", true, "R0", "2025-03-05"});
    QString partnerShown;
    QString dateShown;
    planOk([&](frmVouchLoc& d) {
        d.txtDwCode->setText(QStringLiteral("上海东方机电设备有限公司"));
        d.txtVouchDate->setText(QStringLiteral("2025.3.5"));
        d.cmdOK->click();
        partnerShown = d.txtDwCode->text();
        dateShown = d.txtVouchDate->text();
    });
    locate();
    EXPECT_EQ(partnerShown, QStringLiteral("C001"));
    EXPECT_EQ(dateShown, QStringLiteral("2025/03/05"));
    EXPECT_EQ(w->LinkID, QStringLiteral("R00003"));
}

TEST_F(VouchLocTest, ListsAndCaptionsOfEachSide)
{
    struct Side {
        const char* sysId;
        const char* partner;
        qint64 help;
    };
    for (const Side& s : {Side{"AR", "客户", 34002001}, Side{"AP", "供应商", 35002001}}) {
        SCOPED_TRACE(s.sysId);
        loginSupervisor(QLatin1String(s.sysId));
        frmVouchLoc d;
        d.Start();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("单据定位条件"));
        EXPECT_EQ(d.lblDwName->text(), QString::fromUtf8(s.partner));
        EXPECT_EQ(d.property("HelpContextID").toLongLong(), s.help);
        for (QComboBox* list : {d.CboExchName, d.cboOperator, d.CboCheckMan}) {
            SCOPED_TRACE(list->objectName().toStdString());
            ASSERT_GT(list->count(), 1);
            EXPECT_TRUE(list->itemText(0).isEmpty());
            EXPECT_EQ(list->currentIndex(), 0);
        }
        EXPECT_GE(d.CboExchName->findText(QStringLiteral("人民币")), 1);
        EXPECT_GE(d.cboOperator->findText(QStringLiteral("李秀英")), 1);
        EXPECT_GE(d.CboCheckMan->findText(QStringLiteral("刘洋")), 1);
        EXPECT_TRUE(d.chkNoCheck->isChecked());
        EXPECT_FALSE(d.chkChecked->isChecked());
        EXPECT_FALSE(d.CboCheckMan->isEnabled());
        // A partner nobody has is refused in the side's words.
        d.txtDwCode->setText(QStringLiteral("无此单位"));
        EXPECT_FALSE(d.CheckInput());
        EXPECT_TRUE(sink().sawPrompt(QString::fromUtf8(s.partner) + QStringLiteral("非法！")));
    }
}

TEST_F(VouchLocTest, UntickingTheAuditBoxesInTurnAlwaysLeavesOneTicked)
{
    frmVouchLoc d;
    d.Start();
    struct Step {
        const char* name;
        QCheckBox* box;
        bool noCheck, checked, auditorEnabled;
    };
    const Step steps[] = {
        {"untick 未审核", d.chkNoCheck, false, true, true},
        {"tick 未审核 again", d.chkNoCheck, true, true, true},
        {"untick 已审核", d.chkChecked, true, false, false},
        {"untick 未审核 alone", d.chkNoCheck, false, true, true},
        {"untick 已审核 alone", d.chkChecked, true, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.box == d.chkChecked) d.CboCheckMan->setCurrentIndex(1);  // an auditor chosen before
        s.box->click();
        EXPECT_EQ(d.chkNoCheck->isChecked(), s.noCheck);
        EXPECT_EQ(d.chkChecked->isChecked(), s.checked);
        EXPECT_TRUE(d.chkNoCheck->isChecked() || d.chkChecked->isChecked());
        EXPECT_EQ(d.CboCheckMan->isEnabled(), s.auditorEnabled);
        if (!d.chkChecked->isChecked()) {
            EXPECT_EQ(d.CboCheckMan->currentIndex(), 0) << "the auditor is reset";
        }
    }
}

TEST_F(VouchLocTest, EachRefusalInItsOrderKeepsTheDialogOpenAtItsBox)
{
    struct Case {
        const char* name;
        std::function<void(frmVouchLoc&)> fill;
        const char* message;
        const char* box;
    };
    const Case cases[] = {
        {"unknown partner", [](frmVouchLoc& d) { d.txtDwCode->setText(QStringLiteral("无此客户")); }, "客户非法！", "txtDwCode"},
        {"partner before date",
         [](frmVouchLoc& d) {
             d.txtDwCode->setText(QStringLiteral("无此客户"));
             d.txtVouchDate->setText(QStringLiteral("2025-13-01"));
         },
         "客户非法！", "txtDwCode"},
        {"no such day", [](frmVouchLoc& d) { d.txtVouchDate->setText(QStringLiteral("2025.2.30")); }, "日期非法！", "txtVouchDate"},
        {"before 1753", [](frmVouchLoc& d) { d.txtVouchDate->setText(QStringLiteral("1752-12-31")); }, "日期非法！",
         "txtVouchDate"},
        {"foreign amount before local amount",
         [](frmVouchLoc& d) {
             d.txtAmount_f->setText(QStringLiteral("abc"));
             d.txtAmount->setText(QStringLiteral("xyz"));
         },
         "金额不合法！", "txtAmount_f"},
        {"local amount", [](frmVouchLoc& d) { d.txtAmount->setText(QStringLiteral("1.2.3")); }, "金额不合法！", "txtAmount"},
        {"amount before department",
         [](frmVouchLoc& d) {
             d.txtAmount->setText(QStringLiteral("x"));
             d.txtDep->setText(QStringLiteral("无此部门"));
         },
         "金额不合法！", "txtAmount"},
        {"unknown department", [](frmVouchLoc& d) { d.txtDep->setText(QStringLiteral("无此部门")); }, "部门非法！", "txtDep"},
        {"unknown person", [](frmVouchLoc& d) { d.txtPsn->setText(QStringLiteral("无此人")); }, "业务员非法！", "txtPsn"},
    };
    store({"0001"});
    open(0, QStringLiteral("R00001"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink().clear();
        QString focused;
        bool stayed = false;
        planHandler([&](frmVouchLoc& d) {
            for (QLineEdit* e : d.findChildren<QLineEdit*>()) e->clear();
            d.show();
            c.fill(d);
            d.cmdOK->click();
            stayed = d.result() != QDialog::Accepted && !d.bCancel;
            focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            d.cmdCancel->click();
            return d.result();
        });
        click("Locate");
        EXPECT_TRUE(stayed);
        EXPECT_EQ(focused, QLatin1String(c.box));
        ASSERT_EQ(sink().shown().size(), 1u) << sink().prompts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(sink().shown()[0].prompt, QString::fromUtf8(c.message));
        EXPECT_EQ(sink().shown()[0].flags, mb::Information);
        EXPECT_EQ(w->LinkID, QStringLiteral("R00001")) << "the card stays as it was";
    }
}

TEST_F(VouchLocTest, EveryWayOutButOkIsACancelAndTheCardStays)
{
    store({"0001"});
    store({"0002"});
    struct Way {
        const char* name;
        std::function<void(frmVouchLoc&)> leave;
    };
    const Way ways[] = {
        {"Cancel button", [](frmVouchLoc& d) { d.cmdCancel->click(); }},
        {"Escape",
         [](frmVouchLoc& d) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&d, &esc);
         }},
        {"window box", [](frmVouchLoc& d) { d.close(); }},
        {"window box while hidden", [](frmVouchLoc& d) {
             d.hide();
             d.close();
         }},
    };
    // A first use finds 0002 ...
    planOk([](frmVouchLoc& d) { d.txtVouchID->setText(QStringLiteral("0002")); });
    locate(QStringLiteral("R00001"));
    ASSERT_EQ(w->LinkID, QStringLiteral("R00002"));
    click("First");
    ASSERT_EQ(w->LinkID, QStringLiteral("R00001"));
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        bool cancelled = false;
        // ... later uses leave without OK: the card keeps its document and
        // says nothing, never loading 0002 again.
        planHandler([&](frmVouchLoc& d) {
            // As the first use left them.
            d.bCancel = false;
            d.LinkID = QStringLiteral("R00002");
            d.show();
            QApplication::processEvents();
            way.leave(d);
            cancelled = d.bCancel && d.LinkID.isEmpty();
            return d.result();
        });
        click("Locate");
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(w->LinkID, QStringLiteral("R00001"));
        EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(VouchLocTest, NothingMatchingSaysSoAndTypedValuesStayForTheNextUse)
{
    store({"0001"});
    planOk([](frmVouchLoc& d) {
        d.txtVouchID->setText(QStringLiteral("9999"));
        d.chkChecked->click();
    });
    locate(QStringLiteral("R00001"));
    ASSERT_TRUE(sink().sawPrompt(kNoMatch));
    EXPECT_EQ(sink().shown().back().flags, mb::Information);
    EXPECT_EQ(w->LinkID, QStringLiteral("R00001"));
    frmVouchLoc* first = w->locateDialog();
    ASSERT_TRUE(first);

    planOk([](frmVouchLoc& d) {
        EXPECT_EQ(d.txtVouchID->text(), QStringLiteral("9999"));
        EXPECT_TRUE(d.chkChecked->isChecked());
        EXPECT_TRUE(d.chkNoCheck->isChecked());
        d.txtVouchID->setText(QStringLiteral("0001"));
    });
    sink().clear();
    click("Locate");
    EXPECT_EQ(w->locateDialog(), first) << "one dialog per card";
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->LinkID, QStringLiteral("R00001"));
}

TEST_F(VouchLocTest, AuditedByPartnerAndAuditorLoadsTheAuditedDocument)
{
    store({"0001", "C001"});
    store({"0002", "C001", "刘洋"});
    store({"0003", "C001", "李秀英"});
    planOk([](frmVouchLoc& d) {
        d.txtDwCode->setText(QStringLiteral("C001"));
        d.chkChecked->click();
        d.chkNoCheck->click();
        d.CboCheckMan->setCurrentIndex(d.CboCheckMan->findText(QStringLiteral("李秀英")));
    });
    locate();
    EXPECT_EQ(w->LinkID, QStringLiteral("R00003"));
    EXPECT_EQ(w->card()->headText(QStringLiteral("cCheckMan")), QStringLiteral("李秀英"));
    EXPECT_TRUE(w->button(QStringLiteral("CancelSign"))->isEnabled());
}

TEST_F(VouchLocTest, DocumentOfAPartnerTheUserMayNotReadIsNotFound)
{
    loginUser();
    store({"0001", "C011"});  // outside the ordinary user's customers
    store({"0002", "C001"});
    planOk([](frmVouchLoc& d) { d.txtDwCode->setText(QStringLiteral("C011")); });
    locate();
    EXPECT_TRUE(sink().sawPrompt(kNoMatch));
    EXPECT_TRUE(w->LinkID.isEmpty());

    planOk([](frmVouchLoc& d) { d.txtDwCode->clear(); });
    sink().clear();
    click("Locate");
    EXPECT_EQ(w->LinkID, QStringLiteral("R00002"));
}

TEST_F(VouchLocTest, CtrlF3OpensItAndF2PressesTheBoxesButtons)
{
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;
    store({"0001"});
    open(0, QStringLiteral("R00001"));
    struct Press {
        const char* box;
        int kind;  // 0: the calendar
    };
    QStringList texts;
    planHandler([&](frmVouchLoc& d) {
        for (const Press& p : {Press{"txtDwCode", 11}, Press{"txtDep", 1}, Press{"txtPsn", 2}, Press{"txtVouchDate", 0}}) {
            auto* box = d.findChild<QLineEdit*>(QLatin1String(p.box));
            if (!box) {
                ADD_FAILURE() << p.box;
                continue;
            }
            if (p.kind != 0) {
                box->setText(QStringLiteral("1"));
                refer->choose(QString());
            } else {
                box->setText(QStringLiteral("2025.3.5"));
                modals().expect(QStringLiteral("DateRef"), [](QWidget& cal) {
                    auto& c = static_cast<DateRef&>(cal);
                    EXPECT_EQ(c.windowTitle(), QStringLiteral("日历参照"));
                    EXPECT_EQ(c.calendar()->selectedDate(), QDate(2025, 3, 5)) << "starts from the typed date";
                    c.calendar()->setSelectedDate(QDate(2025, 3, 7));
                    c.accept();
                    return c.result();
                });
            }
            const std::size_t before = refer->seen().size();
            QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
            QApplication::sendEvent(box, &f2);
            if (p.kind != 0) {
                EXPECT_EQ(refer->seen().size(), before + 1) << p.box;
                if (refer->seen().size() > before) {
                    EXPECT_EQ(refer->last().kind, p.kind) << p.box;
                }
            }
            texts << box->text();
        }
        d.cmdCancel->click();
        return d.result();
    });
    QKeyEvent ctrlF3(QEvent::KeyPress, Qt::Key_F3, Qt::ControlModifier);
    QApplication::sendEvent(w.get(), &ctrlF3);
    ASSERT_EQ(texts.size(), 4);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(texts[i].isEmpty()) << "a chosen code replaces the text";
    EXPECT_EQ(texts[3], QStringLiteral("2025-03-07"));
}

// A picture of the dialog over the card, when ARAP_SCREENSHOT_DIR names a
// folder.
TEST_F(VouchLocTest, ScreenshotOfTheDialog)
{
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "ARAP_SCREENSHOT_DIR not set";
    store({"0001"});
    planHandler([&](frmVouchLoc& d) {
        d.txtDwCode->setText(QStringLiteral("C001"));
        d.chkChecked->click();
        d.show();
        QApplication::processEvents();
        EXPECT_TRUE(d.grab().toImage().save(QDir(dir).filePath(QStringLiteral("document-location.png"))));
        d.cmdCancel->click();
        return d.result();
    });
    locate(QStringLiteral("R00001"));
}

}  // namespace
}  // namespace arap::test
