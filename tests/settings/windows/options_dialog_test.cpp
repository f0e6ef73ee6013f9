// The options dialog as a supervisor uses it: opened by the options
// command, read-only until 编辑, every option saved at once through the
// system information, and each refusal the dialog shows.
#include "platform/db/Db.h"
#include "platform/host/FormProxy.h"
#include "platform/suite/AccountYear.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "settings/windows/frmAccParaSet.h"
#include "shell/LoginSession.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "support/LoginFixture.h"
#include "support/ScriptedModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace arap::test {
namespace {

const QString kNotChanged = QStringLiteral("选项修改未成功。");

// The host's frame: counts the menus it is asked to reload.
class MenuHost : public FormProxy {
public:
    QWidget* GetActiveForm() override { return nullptr; }
    void ShowForm(QWidget*) override {}
    void BringToFront(QWidget*) override {}
    QWidget* frameWindow() override { return nullptr; }
    QDomDocument ReloadMenu(const QString& sysId, const QDomDocument& menu) override
    {
        reloads << sysId;
        lastMenu = menu;
        return menu;
    }
    QStringList reloads;
    QDomDocument lastMenu;
};

class OptionsDialogTest : public LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterOptionsWindow(*g.gWindows);
        m_host = std::make_shared<MenuHost>();
        g.gFrmProxy = m_host;
    }
    void TearDown() override
    {
        m_modals->verifyPlanUsed();
        delete m_main.data();
        LoginFixture::TearDown();
    }

    // A supervisor of the side, logged in afresh.
    void as(const QString& side)
    {
        loginAs(QStringLiteral("boss") + side, QStringLiteral("王主管"), {}, side, true);
        sink().clear();
    }
    QString side() const { return g.sysId; }

    // The options command with the dialog handled by steps; the dialog's
    // result.
    int run(const std::function<void(frmAccParaSet&)>& steps)
    {
        int result = -1;
        m_modals->expect(QStringLiteral("frmAccParaSet"), [&](QWidget& w) {
            auto& d = static_cast<frmAccParaSet&>(w);
            steps(d);
            result = d.result();
            return result;
        });
        OpenOptions();
        return result;
    }
    void edit(frmAccParaSet& d)
    {
        ASSERT_TRUE(d.cmdEdit->isEnabled());
        d.cmdEdit->click();
        ASSERT_TRUE(d.editing()) << sink().prompts().join(QLatin1Char('|')).toStdString();
    }

    QString stored(const QString& name)
    {
        return db().scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = ? AND cName = ?"), {side(), name})
            .toString();
    }
    void store(const QString& name, const QString& value)
    {
        db().exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = ? AND cName = ?"), {value, side(), name});
        g.gSysInfo->RefreshOptions();
    }
    QStringList snapshot()
    {
        QStringList out;
        const RecordSet rs = db().query(QStringLiteral("SELECT cSysID, cName, cValue FROM AccInformation ORDER BY cSysID, cName"));
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.at(r, 0).toString() + QLatin1Char('.') + rs.at(r, 1).toString() + QLatin1Char('=') + rs.at(r, 2).toString();
        return out;
    }
    // The claims this session holds.
    QStringList claims()
    {
        QStringList out;
        const RecordSet rs = env->sys().query(QStringLiteral("SELECT cClaim FROM arap_Claim WHERE iSession = ? ORDER BY cClaim"),
                                              {g.gLogin->SessionId()});
        for (int r = 0; r < rs.recordCount(); ++r) out << rs.at(r, 0).toString();
        return out;
    }
    void addDocument()
    {
        db().exec(QStringLiteral("INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, dVouchDate, cDwCode) "
                                 "VALUES (?, ?, ?, '1', '2025-01-20', 'C1')"),
                  {side() + QStringLiteral("X1"), side(), side() == QLatin1String("AP") ? QStringLiteral("P0") : QStringLiteral("R0")});
    }
    void withMainWindow()
    {
        m_main = new frmMain;
        g.gMainForm = m_main.data();
    }
    void picture(QWidget& w, const QString& name)
    {
        QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().toImage().save(QDir(dir).filePath(name), "PNG"));
    }

    ScriptedModal& modals() { return *m_modals; }
    std::shared_ptr<MenuHost> m_host;
    QPointer<frmMain> m_main;

private:
    std::shared_ptr<ScriptedModal> m_modals;
};

TEST_F(OptionsDialogTest, OpeningChangesNothingAndOkStaysDisabledUntilEdit)
{
    for (const QString s : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(s.toStdString());
        as(s);
        const bool ap = s == QLatin1String("AP");
        const QStringList before = snapshot();
        run([&](frmAccParaSet& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("账套参数设置"));
            EXPECT_EQ(d.property("HelpContextID").toLongLong(), ap ? 35001001 : 34001001);
            EXPECT_EQ(d.SSTab1->currentIndex(), 0);
            EXPECT_EQ(d.SSTab1->tabText(0) + d.SSTab1->tabText(1) + d.SSTab1->tabText(2),
                      QStringLiteral("常规凭证权限与预警"));
            EXPECT_FALSE(d.cmdOK->isEnabled());
            for (QGroupBox* f : {d.Frame1, d.Frame2, d.Frame3}) EXPECT_FALSE(f->isEnabled());
            EXPECT_FALSE(d.cmdEdit->isHidden());
            EXPECT_EQ(claims(), QStringList{s + QStringLiteral("0808")});
            // The side's wording, lists and hidden controls.
            EXPECT_EQ(d.Label1->text(), ap ? QStringLiteral("应付款核销方式") : QStringLiteral("应收款核销方式"));
            EXPECT_EQ(d.Label13->text(), ap ? QStringLiteral("应付账款核算模型") : QStringLiteral("应收账款核算模型"));
            EXPECT_EQ(d.Label7->text(), ap ? QStringLiteral("采购科目依据") : QStringLiteral("销售科目依据"));
            EXPECT_EQ(d.chkCustAuthCtrl->text(), ap ? QStringLiteral("是否启用供应商权限") : QStringLiteral("是否启用客户权限"));
            EXPECT_EQ(d.chkYscysNeedZd->text(), ap ? QStringLiteral("预付冲应付是否生成凭证") : QStringLiteral("预收冲应收是否生成凭证"));
            for (QWidget* w : std::initializer_list<QWidget*>{d.Label5, d.cboBadAccStyle, d.Label8, d.cboExpenseType,
                                                              d.chkDispInfoONBill, d.chkCreditCtrl})
                EXPECT_EQ(w->isHidden(), ap) << w->objectName().toStdString();
            EXPECT_EQ(d.cboCtlKMRefer->itemText(1), ap ? QStringLiteral("按供应商") : QStringLiteral("按客户"));
            EXPECT_EQ(d.cboMakeShtFs->count(), 3);
            EXPECT_EQ(d.cboCtlMakeShtFs->count(), 2);
            EXPECT_EQ(d.cboBadAccStyle->count(), 4);
            if (!ap) {
                EXPECT_EQ(d.cboExpenseType->currentText(), QStringLiteral("应收单"));
                EXPECT_EQ(d.cboExpenseType->findText(QStringLiteral("应付单")), -1);
            }
            // Every stored option as the table shows it.
            EXPECT_EQ(d.cboApHXStyle->currentIndex(), 0);
            EXPECT_TRUE(d.optDetail->isChecked());
            EXPECT_TRUE(d.chkHXNeedZd->isChecked());
            EXPECT_FALSE(d.chkAlertType->isChecked());
            EXPECT_TRUE(d.optXYBJ->isChecked());
            EXPECT_EQ(d.txtAlertDays->text(), QStringLiteral("7"));
            EXPECT_EQ(d.UpDown1->value(), 7);
            EXPECT_EQ(d.txtCreditRate->text(), QStringLiteral("100"));
            EXPECT_EQ(d.chkCtrlTax->text(), ap ? QStringLiteral("修改税额时是否改变税率") : QStringLiteral("改变税额是否反算税率"));
            EXPECT_EQ(d.lblSingle->text() + d.lblTotal->text(), ap ? QStringLiteral("单行容差合计容差") : QStringLiteral("单笔容差整单容差"));
            EXPECT_EQ(d.txtSingle->text() + QLatin1Char('|') + d.txtTotal->text(), QStringLiteral("0.06|0.36"));
            d.cmdOK->click();  // disabled: nothing
            // 帮助 and F1 open the dialog's help topic; there is no help file here.
            d.cmdHelp->click();
            QTest::keyClick(&d, Qt::Key_F1);
            EXPECT_EQ(sink().prompts(), QStringList(2, NoHelpText()));
            sink().clear();
            d.cmdCancel->click();
        });
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(claims().isEmpty());
        EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(OptionsDialogTest, EditIsRefusedWhileAnotherSessionEditsTheOptions)
{
    as(QStringLiteral("AR"));
    env->addUser(QStringLiteral("other"), QStringLiteral("李会计"), {}, true);
    auto other = env->login(QStringLiteral("other"));
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->FunctionClaim(QStringLiteral("AR0808B"), kClaimTake));
    run([&](frmAccParaSet& d) {
        d.cmdEdit->click();
        EXPECT_FALSE(d.editing());
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_EQ(sink().shown().front().flags & 0x70, mb::Information);
        EXPECT_FALSE(d.cmdOK->isEnabled());
        EXPECT_FALSE(d.Frame1->isEnabled());
        EXPECT_FALSE(d.cmdEdit->isHidden());
        EXPECT_EQ(claims(), QStringList{QStringLiteral("AR0808")});

        // Once the other one has finished, 编辑 unlocks the dialog.
        ASSERT_TRUE(other->FunctionClaim(QStringLiteral("AR0808B"), kClaimRelease));
        edit(d);
        EXPECT_TRUE(d.cmdOK->isEnabled());
        for (QGroupBox* f : {d.Frame1, d.Frame2, d.Frame3}) EXPECT_TRUE(f->isEnabled());
        EXPECT_TRUE(d.cmdEdit->isHidden());
        EXPECT_EQ(claims(), (QStringList{QStringLiteral("AR0808"), QStringLiteral("AR0808B")}));
        d.reject();
    });
    EXPECT_TRUE(claims().isEmpty());
}

TEST_F(OptionsDialogTest, ChangingOnlyTheVerificationMethodWritesEveryOptionOfTheSide)
{
    for (const QString s : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(s.toStdString());
        as(s);
        const QStringList names = SysInfo::OptionNames(s);
        ASSERT_EQ(names.size(), s == QLatin1String("AR") ? 30 : 29);
        // Only two options are stored: everything else shows its default.
        for (const QString& n : names)
            if (n != QLatin1String("CtlMakeShtFs") && n != QLatin1String("HXNeedZd"))
                db().exec(QStringLiteral("DELETE FROM AccInformation WHERE cSysID = ? AND cName = ?"), {s, n});
        store(QStringLiteral("CtlMakeShtFs"), QStringLiteral("3"));
        const int result = run([&](frmAccParaSet& d) {
            EXPECT_EQ(d.cboCtlMakeShtFs->currentIndex(), 0);
            edit(d);
            d.cboApHXStyle->setCurrentIndex(1);
            d.cmdOK->click();
        });
        EXPECT_EQ(result, QDialog::Accepted) << sink().prompts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM AccInformation WHERE cSysID = ? AND cName <> 'KeepInDate' "
                                             "AND cName NOT LIKE 'd%StartDate'"),
                              {s})
                      .toInt(),
                  names.size());
        EXPECT_EQ(stored(QStringLiteral("ApHXStyle")), QStringLiteral("3"));
        EXPECT_EQ(stored(QStringLiteral("CtlMakeShtFs")), QStringLiteral("1"));
        EXPECT_EQ(stored(QStringLiteral("HXNeedZd")), QStringLiteral("True"));
        EXPECT_EQ(stored(QStringLiteral("SysAppStyle")), QStringLiteral("0"));
        EXPECT_EQ(g.gSysInfo->ApHXStyle(), 3);
        EXPECT_TRUE(claims().isEmpty());
        EXPECT_TRUE(m_host->reloads.isEmpty());
    }
}

TEST_F(OptionsDialogTest, TheBadDebtMethodChangesOnlyBeforeAnyProvisionOrBadDebt)
{
    as(QStringLiteral("AR"));
    struct Case {
        const char* name;
        bool provision;
        const char* procStyle;  // a detail-ledger row of it, or none
        int method;             // position chosen; the stored one is 0
        const char* refusal;    // null: saved
    };
    const Case cases[] = {
        {"unchanged with both present", true, "9G", 0, nullptr},
        {"provision made", true, nullptr, 2, "本年度已计提过坏账，不能修改坏账计提参数。"},
        {"occurrence", false, "9G", 1, "本年度已做过坏账发生，不能修改坏账计提参数。"},
        {"recovery", false, "9H", 3, "本年度已做过坏账收回，不能修改坏账计提参数。"},
        {"nothing yet", false, nullptr, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(QStringLiteral("BadAccStyle"), QStringLiteral("1"));
        store(QStringLiteral("ExchStyle"), QStringLiteral("1"));
        db().exec(QStringLiteral("DELETE FROM Ar_BadPara"));
        db().exec(QStringLiteral("DELETE FROM Ap_Detail"));
        if (c.provision)
            db().exec(QStringLiteral("INSERT INTO Ar_BadPara (iJtStyle, dJtDate) VALUES (1, '2025-01-31')"));
        if (c.procStyle)
            db().exec(QStringLiteral("INSERT INTO Ap_Detail (cFlag, cVouchType, cVouchID, cProcStyle) VALUES ('AR', 'R0', '1', ?)"),
                      {QLatin1String(c.procStyle)});
        sink().clear();
        run([&](frmAccParaSet& d) {
            edit(d);
            d.cboBadAccStyle->setCurrentIndex(c.method);
            d.cboExchStyle->setCurrentIndex(1);
            d.cmdOK->click();
            if (c.refusal) {
                ASSERT_EQ(sink().shown().size(), 1u);
                EXPECT_EQ(sink().shown().front().prompt, QString::fromUtf8(c.refusal));
                EXPECT_EQ(sink().shown().front().flags & 0x70, mb::Information);
                // The dialog stays editable with its edit claim.
                EXPECT_EQ(d.result(), QDialog::Rejected);
                EXPECT_TRUE(d.cmdOK->isEnabled());
                EXPECT_EQ(d.cboBadAccStyle->currentIndex(), c.method);
                EXPECT_EQ(claims(), (QStringList{QStringLiteral("AR0808"), QStringLiteral("AR0808B")}));
                d.cmdCancel->click();
            } else {
                EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join(QLatin1Char('|')).toStdString();
            }
        });
        EXPECT_EQ(stored(QStringLiteral("BadAccStyle")), QString::number(c.refusal ? 1 : c.method + 1));
        EXPECT_EQ(stored(QStringLiteral("ExchStyle")), c.refusal ? QStringLiteral("1") : QStringLiteral("2"));
        EXPECT_TRUE(claims().isEmpty());
    }
}

TEST_F(OptionsDialogTest, TheAccountingModelGoesSimpleOnceAndBackOnlyWithoutData)
{
    for (const QString s : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(s.toStdString());
        as(s);
        delete m_main.data();
        withMainWindow();
        m_host->reloads.clear();
        const auto choose = [&](bool simple, const std::function<void()>& after = {}) {
            sink().clear();
            return run([&](frmAccParaSet& d) {
                edit(d);
                (simple ? d.optSimple : d.optDetail)->setChecked(true);
                d.cmdOK->click();
                if (after) after();
                if (d.result() != QDialog::Accepted) d.reject();
            });
        };

        // Without data: nothing is asked, and the menu is built again.
        EXPECT_EQ(choose(true), QDialog::Accepted);
        EXPECT_EQ(stored(QStringLiteral("SysAppStyle")), QStringLiteral("1"));
        EXPECT_EQ(m_host->reloads, QStringList{s});
        EXPECT_EQ(m_host->lastMenu.documentElement().attribute(QStringLiteral("SysID")), s);
        EXPECT_EQ(m_main->gMenuXml.documentElement().attribute(QStringLiteral("SysID")), s);
        EXPECT_TRUE(sink().shown().empty());
        EXPECT_EQ(choose(false), QDialog::Accepted);
        EXPECT_EQ(stored(QStringLiteral("SysAppStyle")), QStringLiteral("0"));
        EXPECT_EQ(m_host->reloads.size(), 2);

        // With data the change to simple is asked; No changes nothing.
        addDocument();
        sink().expect(QStringLiteral("您一旦设为简单核算则不能再改为详细核算，是否继续？"), mb::IdNo);
        EXPECT_EQ(choose(true, [&] {
                      EXPECT_EQ(sink().shown().back().prompt, kNotChanged);
                  }),
                  QDialog::Rejected);
        EXPECT_EQ(sink().shown().front().flags, mb::YesNo | mb::Question);
        EXPECT_EQ(stored(QStringLiteral("SysAppStyle")), QStringLiteral("0"));
        EXPECT_EQ(m_host->reloads.size(), 2);
        sink().expect(QStringLiteral("您一旦设为简单核算"), mb::IdYes);
        EXPECT_EQ(choose(true), QDialog::Accepted);
        EXPECT_EQ(stored(QStringLiteral("SysAppStyle")), QStringLiteral("1"));
        EXPECT_EQ(m_host->reloads.size(), 3);

        // ... and there is no way back.
        EXPECT_EQ(choose(false, [&] {
                      ASSERT_EQ(sink().shown().size(), 1u);
                      EXPECT_EQ(sink().shown().front().prompt, QStringLiteral("系统已有业务数据，不能改为详细核算方式。"));
                  }),
                  QDialog::Rejected);
        EXPECT_EQ(stored(QStringLiteral("SysAppStyle")), QStringLiteral("1"));
        EXPECT_EQ(m_host->reloads.size(), 3);
    }
}

TEST_F(OptionsDialogTest, RemoteUseNeedsAnIdWhichIsSavedWithTwoDigits)
{
    as(QStringLiteral("AP"));
    run([&](frmAccParaSet& d) {
        edit(d);
        EXPECT_FALSE(d.txtRemoteID->isEnabled());
        d.chkIsRemote->setChecked(true);
        EXPECT_TRUE(d.txtRemoteID->isEnabled());
        EXPECT_EQ(d.txtRemoteID->text(), QString());
        d.cmdOK->click();
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_EQ(sink().shown().front().prompt, QStringLiteral("远程标志号不能为空。"));
        EXPECT_NE(d.result(), QDialog::Accepted);
        // Unchecking empties and locks the field again.
        d.txtRemoteID->setText(QStringLiteral("7"));
        d.chkIsRemote->setChecked(false);
        EXPECT_FALSE(d.txtRemoteID->isEnabled());
        EXPECT_EQ(d.txtRemoteID->text(), QString());
        d.chkIsRemote->setChecked(true);
        d.txtRemoteID->setText(QStringLiteral("5"));
        d.cmdOK->click();
        EXPECT_EQ(d.txtRemoteID->text(), QStringLiteral("05"));
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_EQ(stored(QStringLiteral("RemoteID")), QStringLiteral("05"));
    EXPECT_EQ(stored(QStringLiteral("IsRemote")), QStringLiteral("True"));
    // The next time the stored id comes back when remote use is checked.
    store(QStringLiteral("IsRemote"), QStringLiteral("False"));
    run([&](frmAccParaSet& d) {
        edit(d);
        d.chkIsRemote->setChecked(true);
        EXPECT_EQ(d.txtRemoteID->text(), QStringLiteral("05"));
        d.reject();
    });
}

TEST_F(OptionsDialogTest, AlertModesSurviveTheirAlertBeingSwitchedOff)
{
    as(QStringLiteral("AR"));
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(v);
        store(QStringLiteral("AlertType"), QString::number(v));
        store(QStringLiteral("CreditAlertRefer"), QString::number(3 - v));
        run([&](frmAccParaSet& d) {
            EXPECT_EQ(d.chkAlertType->isChecked(), v < 2);
            EXPECT_EQ(d.optZKBJ->isChecked(), v % 2 == 1);
            EXPECT_EQ(d.optXYBJ->isChecked(), v % 2 == 0);
            EXPECT_EQ(d.chkCreditAlertRefer->isChecked(), 3 - v < 2);
            EXPECT_EQ(d.chkZeroCredit->isChecked(), (3 - v) % 2 == 0);
            edit(d);
            // Clicking an alert box changes no other control.
            d.chkAlertType->click();
            d.chkAlertType->click();
            EXPECT_EQ(d.optZKBJ->isChecked(), v % 2 == 1);
            d.cmdOK->click();
        });
        EXPECT_EQ(stored(QStringLiteral("AlertType")), QString::number(v));
        EXPECT_EQ(stored(QStringLiteral("CreditAlertRefer")), QString::number(3 - v));
    }
    // Switching the document alert off keeps the discount terms: 1 becomes 3.
    store(QStringLiteral("AlertType"), QStringLiteral("1"));
    run([&](frmAccParaSet& d) {
        edit(d);
        d.chkAlertType->setChecked(false);
        d.chkCreditAlertRefer->setChecked(true);
        d.chkZeroCredit->setChecked(true);
        // The spin control writes the days, an empty text for 0.
        d.UpDown1->setValue(12);
        EXPECT_EQ(d.txtAlertDays->text(), QStringLiteral("12"));
        d.UpDown1->setValue(0);
        EXPECT_EQ(d.txtAlertDays->text(), QString());
        d.UpDown1->setValue(9);
        d.cmdOK->click();
    });
    EXPECT_EQ(stored(QStringLiteral("AlertType")), QStringLiteral("3"));
    EXPECT_EQ(stored(QStringLiteral("CreditAlertRefer")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("AlertDays")), QStringLiteral("9"));
}

TEST_F(OptionsDialogTest, TheTaxBoxIsLockedWhileSalesOrPurchasingIsInUseAndSavedAsLoaded)
{
    for (const QString s : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(s.toStdString());
        as(s);
        const bool ap = s == QLatin1String("AP");
        const QString box = ap ? QStringLiteral("bControlTax") : QStringLiteral("bChangTaxRate");
        const QString single = ap ? QStringLiteral("iSingleTax") : QStringLiteral("cTaxBanlance");
        store(box, QStringLiteral("True"));
        store(single, QStringLiteral("0.1"));

        // Not in use: the tolerances follow the box.
        run([&](frmAccParaSet& d) {
            edit(d);
            EXPECT_TRUE(d.chkCtrlTax->isEnabled());
            EXPECT_FALSE(d.txtSingle->isEnabled());
            d.chkCtrlTax->setChecked(false);
            EXPECT_TRUE(d.txtSingle->isEnabled() && d.txtTotal->isEnabled());
            d.chkCtrlTax->setChecked(true);
            EXPECT_FALSE(d.txtTotal->isEnabled());
            d.reject();
        });

        SetSystemStartDate(db(), ap ? QStringLiteral("PU") : QStringLiteral("SA"), QDate(2025, 1, 1));
        ASSERT_TRUE(g.gSysInfo->Refresh());
        run([&](frmAccParaSet& d) {
            edit(d);
            EXPECT_FALSE(d.chkCtrlTax->isEnabled());
            EXPECT_FALSE(d.txtSingle->isEnabled());
            EXPECT_FALSE(d.txtTotal->isEnabled());
            EXPECT_EQ(d.txtSingle->text(), QStringLiteral("0.10"));
            d.cboApHXStyle->setCurrentIndex(1);
            d.cmdOK->click();
        });
        EXPECT_EQ(stored(box), QStringLiteral("True"));
        EXPECT_EQ(stored(single), QStringLiteral("0.10"));
        EXPECT_EQ(stored(ap ? QStringLiteral("iSumTax") : QStringLiteral("cTotalTaxBan")), QStringLiteral("0.36"));
    }
}

TEST_F(OptionsDialogTest, AFailedSaveRollsBackEveryOptionAndKeepsTheDialog)
{
    as(QStringLiteral("AR"));
    // The update of one option fails half way through the save.
    if (usingPostgres()) {
        db().exec(QStringLiteral("CREATE FUNCTION fail_alert_days() RETURNS trigger AS $$ BEGIN "
                                 "IF NEW.cName = 'AlertDays' THEN RAISE EXCEPTION 'injected'; END IF; RETURN NEW; END $$ "
                                 "LANGUAGE plpgsql"));
        db().exec(QStringLiteral("CREATE TRIGGER fail_alert_days BEFORE UPDATE ON AccInformation FOR EACH ROW "
                                 "EXECUTE FUNCTION fail_alert_days()"));
    } else {
        db().exec(QStringLiteral("CREATE TRIGGER fail_alert_days BEFORE UPDATE ON AccInformation "
                                 "WHEN NEW.cName = 'AlertDays' BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    }
    const QStringList before = snapshot();
    run([&](frmAccParaSet& d) {
        edit(d);
        d.cboApHXStyle->setCurrentIndex(1);
        d.chkCustAuthCtrl->setChecked(true);
        d.cmdOK->click();
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_EQ(sink().shown().front().prompt, QStringLiteral("参数保存未成功。"));
        EXPECT_EQ(sink().shown().front().flags & 0x70, mb::Information);
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_TRUE(d.cmdOK->isEnabled());
        EXPECT_EQ(d.cboApHXStyle->currentIndex(), 1);
        EXPECT_EQ(claims(), (QStringList{QStringLiteral("AR0808"), QStringLiteral("AR0808B")}));
        d.reject();
    });
    EXPECT_EQ(snapshot(), before);
    // What the session reads is what is stored.
    EXPECT_EQ(g.gSysInfo->ApHXStyle(), 2);
    EXPECT_FALSE(g.gSysInfo->CustAuthCtrl());
    EXPECT_FALSE(g.gLogin->DataRightsOn(QStringLiteral("Customer")));
    EXPECT_TRUE(claims().isEmpty());
}

TEST_F(OptionsDialogTest, SavingSwitchesTheDataRightsAndTheDocumentDateBasisIsChecked)
{
    as(QStringLiteral("AR"));
    db().exec(QStringLiteral("INSERT INTO Ap_VouchType (cTypeCode, cTypeName, cTypeClass, cFlag) "
                             "VALUES ('R1', '代垫费用单', '2', 'R')"));
    run([&](frmAccParaSet& d) {
        edit(d);
        d.chkCustAuthCtrl->setChecked(true);
        d.cboRegDateRefer->setCurrentIndex(1);
        EXPECT_EQ(d.cboExpenseType->count(), 2);
        d.cboExpenseType->setCurrentIndex(d.cboExpenseType->findText(QStringLiteral("代垫费用单")));
        d.cmdOK->click();
    });
    EXPECT_TRUE(g.gLogin->DataRightsOn(QStringLiteral("Customer")));
    EXPECT_FALSE(g.gLogin->DataRightsOn(QStringLiteral("Department")));
    EXPECT_EQ(stored(QStringLiteral("RegDateRefer")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("ExpenseType")), QStringLiteral("R1"));

    // January closed with a document of it not audited: back to the
    // document date is refused.
    QVariant month(1);
    ASSERT_TRUE(g.gLogin->GetAccInfo(202, month));
    ASSERT_TRUE(g.gSysInfo->Refresh());
    addDocument();
    run([&](frmAccParaSet& d) {
        edit(d);
        d.cboRegDateRefer->setCurrentIndex(0);
        d.cmdOK->click();
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_EQ(sink().shown().front().prompt,
                  QStringLiteral("已结账月份存在未审核的单据，不能将单据审核日期依据改为单据日期。"));
        d.reject();
    });
    EXPECT_EQ(stored(QStringLiteral("RegDateRefer")), QStringLiteral("1"));
}

class DemoOptionsDialogTest : public OptionsDialogTest {
protected:
    bool demoCompany() const override { return true; }
};

TEST_F(DemoOptionsDialogTest, TheDemoCompanysVoucherModesChangeOnTheVoucherTab)
{
    as(QStringLiteral("AR"));
    run([&](frmAccParaSet& d) {
        edit(d);
        d.SSTab1->setCurrentIndex(1);
        d.cboMakeShtFs->setCurrentIndex(2);
        d.cboCtlMakeShtFs->setCurrentIndex(1);
        d.chkUniteDiffDirection->setChecked(true);
        d.chkAllZDMonthEnd->setChecked(true);
        const char* pictures[] = {"options-general.png", "options-vouchers.png", "options-rights-alerts.png"};
        for (int i = 0; i < 3; ++i) {
            d.SSTab1->setCurrentIndex(i);
            picture(d, QLatin1String(pictures[i]));
        }
        d.SSTab1->setCurrentIndex(0);
        d.cmdOK->click();
        EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join(QLatin1Char('|')).toStdString();
    });
    EXPECT_EQ(stored(QStringLiteral("MakeShtFs")), QStringLiteral("3"));
    EXPECT_EQ(stored(QStringLiteral("CtlMakeShtFs")), QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("UniteDiffDirection")), QStringLiteral("True"));
    EXPECT_EQ(stored(QStringLiteral("AllZDMonthEnd")), QStringLiteral("True"));
    EXPECT_EQ(stored(QStringLiteral("SysAppStyle")), QStringLiteral("0"));
    EXPECT_EQ(g.gSysInfo->MakeShtFs(), 3);
}

}  // namespace
}  // namespace arap::test
