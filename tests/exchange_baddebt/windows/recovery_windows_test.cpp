// The bad-debt recovery and the bad-debt queries on the demo company: the
// recovery dialog with its leave checks, its pick list and the checks of
// 确定 in order, its booking (refused for a typed receipt, booked for a
// picked one); the summary and the detail, by the command, with rights,
// copies, no parameter row and direct write-off.
#include "exchange_baddebt/BadDebtOccurrence.h"
#include "exchange_baddebt/windows/frmBback.h"
#include "exchange_baddebt/windows/frmBdetail.h"
#include "exchange_baddebt/windows/frmBfind.h"
#include "platform/db/Db.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/modal/ScreenRoom.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/FrozenColumns.h"
#include "platform/ui/VouchList.h"
#include "posting/GeneratedBills.h"
#include "shell/CurrentSession.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/SuperGrid.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/tavoMod.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace arap::test {
namespace {

const QString kClaim = QStringLiteral("AR050603");
const QString kQueryClaim = QStringLiteral("AR050604");
const QString kUsd = QStringLiteral("美元");

class RecoveryWindowsTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        loginSupervisor(QStringLiteral("AR"));
        for (const char* sql :
             {"DELETE FROM Ap_Detail WHERE cProcStyle IN ('9G', '9H') OR cDwCode IN ('C009', 'C011')",
              "DELETE FROM Ap_CloseBills WHERE iID IN (SELECT iID FROM Ap_CloseBill WHERE cDwCode IN ('C009', 'C011'))",
              "DELETE FROM Ap_CloseBill WHERE cDwCode IN ('C009', 'C011')", "DELETE FROM Ar_BadPara"})
            db().exec(QString::fromLatin1(sql));
        setMethod(1);
        db().insertRow(QStringLiteral("Ar_BadPara"), {{"iJtStyle", 1}, {"iRemainAmount", Money::parse("5000").value()},
                                                      {"nQcYe", Money::parse("4000").value()}, {"iJtAmount", QVariant()},
                                                      {"cProcStyle", "9F"}, {"cCancelNo", "HZ0000000001"}});
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterRecoveryWindows(*g.gWindows);
        RegisterBadQueryWindows(*g.gWindows);
    }
    void TearDown() override
    {
        for (const char* name : {"frmBdetail", "frmBfind"})
            if (QWidget* w = FindForm(QLatin1String(name))) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }
    void setMethod(int method)
    {
        db().exec(QStringLiteral("DELETE FROM AccInformation WHERE cSysID = 'AR' AND cName = 'BadAccStyle'"));
        db().insertRow(QStringLiteral("AccInformation"),
                       {{"cSysID", "AR"}, {"cID", "BadAccStyle"}, {"cName", "BadAccStyle"}, {"cValue", QString::number(method)}});
        g.gSysInfo->Refresh();
    }

    // An unaudited receipt of the customer with one receivable line.
    QString receipt(const QString& who, const char* amount, const QString& currency = QStringLiteral("人民币"),
                    const char* rate = "1", const char* local = nullptr)
    {
        const QString nat = QLatin1String(local ? local : amount);
        QDomDocument body;
        AddGeneratedLine(body, {{"iType", "0"}, {"cCusVen", who}, {"iAmt", nat}, {"iAmt_f", QLatin1String(amount)},
                                {"cDepCode", "0301"}});
        GeneratedBill b;
        QString err;
        Transaction t(db());
        EXPECT_TRUE(CreateBillByBO(CurrentSession(), kGeneratedCloseBill,
                                   GeneratedHead({{"cVouchType", "48"}, {"dVouchDate", "2025-03-10"}, {"cDwCode", who},
                                                  {"cexch_name", currency}, {"iExchRate", QLatin1String(rate)},
                                                  {"iAmount", nat}, {"iAmount_f", QLatin1String(amount)}, {"cSSCode", "2"},
                                                  {"cDeptCode", "0301"}}),
                                   body, b, err, QStringLiteral("AR")))
            << err.toStdString();
        t.commit();
        return b.cVouchID;
    }
    std::unique_ptr<frmBback> open()
    {
        auto w = std::make_unique<frmBback>();
        clsTask task;
        EXPECT_TRUE(task.TaskBegin(kClaim));
        w->Start(TaskClaim::adopt(kClaim));
        return w;
    }
    // The pick list's next run: the rows it shows, then the handler.
    void planPick(QStringList* rows, const std::function<void(frmKmRef&)>& act)
    {
        m_modals->expect(QStringLiteral("frmKmRef"), [rows, act](QWidget& d) {
            auto& k = static_cast<frmKmRef&>(d);
            EXPECT_EQ(k.windowTitle(), "收款单参照");
            if (rows)
                for (int r = 1; r <= k.receiptCount(); ++r) *rows << k.cell(r, 1) + u'|' + k.cell(r, 2);
            act(k);
            return k.result();
        });
    }
    Money reserve() { return Money::fromVariant(db().scalar("SELECT iRemainAmount FROM Ar_BadPara")); }
    QString checker(const QString& number)
    {
        return db().scalar("SELECT cCheckMan FROM Ap_CloseBill WHERE cVouchType = '48' AND cVouchID = ?", {number}).toString();
    }
    void snap(QWidget& w, const char* name)
    {
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QDir(dir).filePath(QLatin1String(name))));
    }

    // When pictures are taken: the window shown in the middle of the
    // screen, as the desktop shows it, so a list opened from it stands
    // over it.
    void showForPicture(QWidget& w)
    {
        if (qEnvironmentVariable("ARAP_SCREENSHOT_DIR").isEmpty()) return;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        w.show();
        QApplication::processEvents();
        w.move(screen.center() - w.rect().center());
        QApplication::processEvents();
    }

    // The whole screen as it stands, the dialogs on it (under a real
    // display of 1280 x 800).
    void snapScreen(const char* name)
    {
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QApplication::processEvents();
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(QLatin1String(name))));
    }

    std::shared_ptr<ScriptedModal> m_modals;
};

// Opening, the receipt button's state, and the pick list: without a
// customer, without receipts, a pick (number, balance, rate and version,
// customer and currency locked), and its cancel (all undone).
TEST_F(RecoveryWindowsTest, OpeningAndThePickList)
{
    const QString usd = receipt("C009", "100", kUsd, "6.5", "650");
    const QString rmb = receipt("C009", "80");
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "坏账收回");
    EXPECT_EQ(w->property("HelpContextID").toLongLong(), 34005003);
    EXPECT_EQ(w->Edit1[1]->text(), "2025/03/15");
    EXPECT_EQ(w->Combo1->currentText(), CurrentSession().localCurrency);
    EXPECT_FALSE(w->cmdJsd->isEnabled());
    EXPECT_FALSE(w->cmdCust->isVisibleTo(w.get()));
    EXPECT_TRUE(w->cmdJsd->isVisibleTo(w.get()));

    w->cmdJsd_Click();
    EXPECT_EQ(sink().prompts(), QStringList{"请输入客户！"});
    w->Edit1[0]->setText("C008");
    EXPECT_TRUE(w->cmdJsd->isEnabled());
    sink().clear();
    w->cmdJsd_Click();
    EXPECT_EQ(sink().prompts(), QStringList{"没有合适的收款单!"});
    EXPECT_EQ(sink().shown().back().flags, 64);

    // In dollars: only the dollar receipt, picked by double click's road.
    w->Edit1[0]->setText("C009");
    w->Combo1->setCurrentIndex(w->Combo1->findText(kUsd));
    QStringList rows;
    planPick(&rows, [](frmKmRef& k) { k.cmdOk_Click(); });
    w->cmdJsd_Click();
    EXPECT_EQ(rows, QStringList{usd + "|100.00"});
    EXPECT_EQ(w->Edit1[5]->text(), usd);
    EXPECT_EQ(w->Edit1[2]->text(), "100.00");
    EXPECT_EQ(w->edtRate->text(), "6.5");
    EXPECT_FALSE(w->Zorvts().isEmpty());
    EXPECT_FALSE(w->Edit1[0]->isEnabled());
    EXPECT_FALSE(w->Combo1->isEnabled());
    snap(*w, "bad-debt-recovery-dialog.png");
    w->hide();

    // The pick list again, cancelled: number and amount gone, both free.
    planPick(nullptr, [](frmKmRef& k) { k.cmdCancel_Click(); });
    w->cmdJsd_Click();
    EXPECT_TRUE(w->Edit1[5]->text().isEmpty());
    EXPECT_TRUE(w->Edit1[2]->text().isEmpty());
    EXPECT_TRUE(w->Edit1[0]->isEnabled());
    EXPECT_TRUE(w->Combo1->isEnabled());

    // The local currency empties the rate and lists the yuan receipt.
    w->Combo1->setCurrentIndex(0);
    w->Combo1_Click();
    EXPECT_TRUE(w->edtRate->text().isEmpty());
    EXPECT_TRUE(w->edtRate->isEnabled());
    rows.clear();
    planPick(&rows, [](frmKmRef& k) { k.cmdOk_Click(); });
    w->cmdJsd_Click();
    EXPECT_EQ(rows, QStringList{rmb + "|80.00"});
}

// The pick list's fixed column stays in view once a widened column scrolls
// the list to its last column, and a double click on it still picks.
TEST_F(RecoveryWindowsTest, ThePickListKeepsItsFixedColumnWhenScrolledSideways)
{
    QStringList numbers;
    for (const char* amount : {"80", "120", "45.5"}) numbers << receipt("C009", amount);
    auto w = open();
    w->Edit1[0]->setText("C009");
    showForPicture(*w);
    planPick(nullptr, [&](frmKmRef& k) {
        k.show();
        QApplication::processEvents();
        QTableView* grid = k.MSFlexGrid1;
        ASSERT_TRUE(k.frozen());
        ASSERT_EQ(k.frozen()->count(), 1);
        QTableView* kept = k.frozen()->frozenView();
        // The user widens the balance column by hand past the window.
        grid->horizontalHeader()->resizeSection(2, grid->viewport()->width() + 80);
        QApplication::processEvents();  // the scroll range follows the new width on the next layout
        grid->scrollTo(grid->model()->index(2, 2));
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        QApplication::processEvents();
        EXPECT_GT(grid->horizontalScrollBar()->value(), 0) << "the list is wider than its window";
        EXPECT_LT(grid->columnViewportPosition(1), 0) << "the grid scrolled its number column away";
        ASSERT_TRUE(kept->isVisible());
        EXPECT_EQ(kept->width(), grid->columnWidth(0));
        EXPECT_EQ(kept->geometry().left(), grid->viewport()->geometry().left());
        for (int c = 0; c < 3; ++c) EXPECT_EQ(kept->isColumnHidden(c), c > 0) << c;
        const QRect fixed = kept->visualRect(grid->model()->index(2, 0));
        EXPECT_TRUE(kept->viewport()->rect().contains(fixed.center()));
        snapScreen("bad_debt_recovery_pick_frozen.png");
        // A double click on the fixed column picks its row.
        QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(fixed.center()), kept->viewport()->mapToGlobal(QPointF(fixed.center())),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(kept->viewport(), &press);
        EXPECT_TRUE(k.picked());
    });
    w->cmdJsd_Click();
    EXPECT_EQ(w->Edit1[5]->text(), numbers.value(1));
}

// The list is read only: the arrow keys choose a receipt and Enter picks
// it, as 确定 does, without leaving the keyboard.
TEST_F(RecoveryWindowsTest, EnterInThePickListPicksTheCurrentReceipt)
{
    QStringList numbers;
    for (const char* amount : {"80", "120"}) numbers << receipt("C009", amount);
    auto w = open();
    w->Edit1[0]->setText("C009");
    planPick(nullptr, [&](frmKmRef& k) {
        k.show();
        QApplication::processEvents();
        k.MSFlexGrid1->setFocus();
        QTest::keyClick(k.MSFlexGrid1, Qt::Key_Down);
        QTest::keyClick(k.MSFlexGrid1, Qt::Key_Return);
        EXPECT_TRUE(k.picked());
    });
    w->cmdJsd_Click();
    EXPECT_EQ(w->Edit1[5]->text(), numbers.value(1));
}

// The pick list opens beside the recovery window's fields, but never past
// the screen's edge, where its 确定 and 取消 could not be reached.
TEST_F(RecoveryWindowsTest, ThePickListOpensWholeOnTheScreen)
{
    receipt("C009", "80");
    auto w = open();
    w->Edit1[0]->setText("C009");
    w->show();
    QApplication::processEvents();
    const QRect room = ScreenRoom(w.get());
    w->move(room.right() - w->frameGeometry().width() + 1, room.bottom() - w->frameGeometry().height() + 1);
    QApplication::processEvents();
    bool seen = false;
    planPick(nullptr, [&](frmKmRef& k) {
        seen = true;
        EXPECT_TRUE(room.contains(QRect(k.pos(), k.size()))) << "list at " << k.x() << "," << k.y();
        k.cmdCancel_Click();
    });
    w->cmdJsd_Click();
    EXPECT_TRUE(seen);
}

// The leave checks: texts (64), the code shown after a check, the focus
// going to 取消 or the field's button checking nothing; the rights of the
// ordinary user refusing a customer and a department for writing.
TEST_F(RecoveryWindowsTest, LeaveChecksAndRights)
{
    auto w = open();
    struct Leave {
        int field;
        const char* text;
        const char* refusal;
        const char* shown;
    };
    const Leave leaves[] = {
        {0, "X999", "客户X999不存在", "X999"}, {0, "C009", nullptr, "C009"},
        {1, "2025/13/01", "日期非法", nullptr}, {1, "2025.03.14", nullptr, "2025/03/14"},
        {3, "99", "部门99不存在", "99"},       {3, "0301", nullptr, "0301"},
        {4, "999", "业务员999不存在", "999"},  {4, "刘洋", nullptr, "004"},
        {5, "ANY", nullptr, "ANY"},
    };
    for (const Leave& l : leaves) {
        SCOPED_TRACE(l.text);
        sink().clear();
        QLineEdit* box = w->Edit1[size_t(l.field)];
        box->setText(QString::fromUtf8(l.text));
        EXPECT_EQ(w->LeaveField(box, nullptr), l.refusal == nullptr);
        EXPECT_EQ(sink().prompts(), l.refusal ? QStringList{QString::fromUtf8(l.refusal)} : QStringList{});
        if (l.refusal) {
            EXPECT_EQ(sink().shown().back().flags, 64);
        }
        if (l.shown) {
            EXPECT_EQ(box->text(), QString::fromUtf8(l.shown));
        }
    }
    sink().clear();
    w->Edit1[0]->setText("X999");
    EXPECT_TRUE(w->LeaveField(w->Edit1[0], w->cmdCancel));
    EXPECT_TRUE(w->LeaveField(w->Edit1[0], w->cmdCust));
    EXPECT_TRUE(sink().prompts().isEmpty());
    w.reset();

    const QString theirs = receipt("C011", "60");
    loginUser();
    w = open();
    for (const auto& [field, text, refusal] : {std::tuple{0, "C011", "您没有使用该客户的权限。"}, {3, "0302", "您没有使用该部门的权限。"}}) {
        SCOPED_TRACE(text);
        sink().clear();
        QLineEdit* box = w->Edit1[size_t(field)];
        box->setText(QString::fromUtf8(text));
        EXPECT_FALSE(w->LeaveField(box, nullptr));
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_EQ(sink().shown().back().prompt, QString::fromUtf8(refusal));
        EXPECT_EQ(sink().shown().back().caption, "提示");
        EXPECT_TRUE(box->text().isEmpty()) << "the field is emptied";
    }
    // Filled by its button (no leave check), the right is asked at 确定.
    w->Edit1[0]->setText("C011");
    w->Edit1[5]->setText(theirs);
    sink().clear();
    w->cmdOk_Click();
    EXPECT_EQ(sink().prompts(), QStringList{"您没有使用该客户的权限。"});
    EXPECT_EQ(checker(theirs), "");
    EXPECT_FALSE(w->closed());
}

// 确定's checks in order, each 64 with its focus; then the posting's
// refusals: a typed number without a pick, a pick replaced by another
// typed number. The dialog stays with its input.
TEST_F(RecoveryWindowsTest, ConfirmChecksInOrderAndRefusedPostings)
{
    db().exec("UPDATE GL_mend SET bFlag_AR = 1 WHERE iPeriod = 1");
    g.gSysInfo->Refresh();
    g.gSysInfo->setLastClosedPeriod("AR", 1);
    const QString mine = receipt("C009", "300");
    const QString other = receipt("C009", "200");
    const QString usd = receipt("C009", "10", kUsd, "6.5", "65");
    const QString audited = receipt("C009", "50");
    db().exec("UPDATE Ap_CloseBill SET cCheckMan = '审核人' WHERE cVouchType = '48' AND cVouchID = ?", {audited});
    auto w = open();
    struct Step {
        std::function<void(frmBback&)> set;
        const char* refusal;
    };
    const Step steps[] = {
        {[](frmBback& d) { d.Edit1[1]->setText("2024/12/31"); }, "收回日期应在本会计年内"},
        {[](frmBback& d) { d.Edit1[1]->setText("2025/13/40"); }, "收回日期应在本会计年内"},
        {[](frmBback& d) { d.Edit1[1]->setText("2025/01/20"); }, "收回日期所在月已结账，请重新输入日期"},
        {[](frmBback& d) { d.Edit1[1]->setText("2025/03/16"); }, "收回日期应小于当前业务日期"},
        {[](frmBback& d) { d.Edit1[1]->clear(); }, "请您输入客户名称"},
        {[](frmBback& d) {
             d.Edit1[0]->setText("C009");
             d.Combo1->setCurrentIndex(d.Combo1->findText(kUsd));
             d.edtRate->setText("0");
         },
         "请您输入汇率"},
        {[](frmBback& d) { d.edtRate->setText("6.5"); }, "请您输入结算单号"},
        {[](frmBback& d) { d.Edit1[5]->setText("NONE"); }, "结算单NONE不存在"},
        {[&](frmBback& d) { d.Edit1[5]->setText(audited); }, nullptr},
        {[&](frmBback& d) { d.Edit1[5]->setText(mine); }, "结算单币种与选择的不同"},
    };
    QStringList want;
    for (const Step& s : steps) {
        s.set(*w);
        w->cmdOk_Click();
        want << (s.refusal ? QString::fromUtf8(s.refusal) : "结算单" + audited + "已被审核");
    }
    EXPECT_EQ(sink().prompts(), want);
    for (const ShownMessage& m : sink().shown()) EXPECT_EQ(m.flags, 64);
    EXPECT_EQ(w->Edit1[1]->text(), "2025/03/15") << "a blank date took the login date";
    (void)usd;

    // Local currency, a typed number: no version, the posting refuses.
    w->Combo1->setCurrentIndex(0);
    w->Combo1_Click();
    w->Edit1[2]->setText("300");
    sink().clear();
    w->cmdOk_Click();
    EXPECT_EQ(sink().prompts(), QStringList{"结算单不存在或已被其他人操作。"});
    EXPECT_EQ(sink().shown().back().flags, 64);
    EXPECT_FALSE(w->closed());
    EXPECT_EQ(checker(mine), "");

    // A pick of `mine` replaced by the typed `other`: refused as well.
    planPick(nullptr, [&](frmKmRef& k) {
        for (int r = 1; r <= k.receiptCount(); ++r)
            if (k.cell(r, 1) == mine) k.setCurrentRow(r);
        k.cmdOk_Click();
    });
    w->cmdJsd_Click();
    ASSERT_EQ(w->Edit1[5]->text(), mine);
    w->Edit1[5]->setText(other);
    sink().clear();
    w->cmdOk_Click();
    EXPECT_EQ(sink().prompts(), QStringList{"结算单不存在或已被其他人操作。"});
    EXPECT_EQ(checker(other), "");
    EXPECT_EQ(reserve(), Money::parse("5000").value());
    EXPECT_TRUE(w->claimHeld());
}

// End to end: an occurrence, a recovery picked and booked through the
// command (the voucher declined, the claim given back), the summary and
// its detail showing both; the summary's refresh, print keys and close.
TEST_F(RecoveryWindowsTest, OccurrenceRecoveryAndTheQueries)
{
    // The occurrence of 1,500 of an audited receivable of C009.
    const Session s = CurrentSession();
    GeneratedBill doc;
    {
        QString err;
        Transaction t(db());
        ASSERT_TRUE(CreateBillByBO(s, kGeneratedOtherDocument,
                                   GeneratedHead({{"cVouchType", "R0"}, {"dVouchDate", "2025-03-01"}, {"cDwCode", "C009"},
                                                  {"cexch_name", "人民币"}, {"iExchRate", "1"}, {"bd_c", "True"},
                                                  {"iAmount", "2000"}, {"iAmount_f", "2000"}, {"cDigest", "货款"}}),
                                   QDomDocument(), doc, err, "AR"))
            << err.toStdString();
        ApVouchBO bo;
        bo.init(s);
        QString text;
        ASSERT_TRUE(bo.audit(auditCondition(doc.cLink, QString(), "R0", doc.cVouchID), text)) << text.toStdString();
        t.commit();
    }
    OccurrenceTerms terms;
    terms.customer = QStringLiteral("C009");
    terms.currency = s.localCurrency;
    OccurrenceSheet sheet;
    sheet.load(OpenOccurrenceDocuments(s, OccurrenceCondition(terms)), {}, std::nullopt, std::nullopt);
    ASSERT_EQ(sheet.documentCount(), 1);
    ASSERT_TRUE(sheet.enter(0, "1500").ok);
    OccurrenceHead lostHead;
    lostHead.customer = QStringLiteral("C009");
    lostHead.currency = s.localCurrency;
    lostHead.date = QDate(2025, 3, 12);
    clsHzfs lost = sheet.request(s, lostHead);
    const OccurrenceBooking occurred = BookOccurrence(s, lost);
    ASSERT_FALSE(occurred.number.isEmpty()) << occurred.error.toStdString();

    // The recovery through the command.
    const QString r = receipt("C009", "400");
    m_modals->expect(QStringLiteral("frmBback"), [&](QWidget& dlg) {
        auto& w = static_cast<frmBback&>(dlg);
        EXPECT_TRUE(claimsHeld().contains(kClaim));
        w.Edit1[0]->setText("C009");
        w.Edit1[1]->setText("2025/03/14");
        planPick(nullptr, [](frmKmRef& k) { k.cmdOk_Click(); });
        w.cmdJsd_Click();
        sink().expect("是否立即制单", mb::IdNo);
        w.cmdOk_Click();
        EXPECT_TRUE(w.closed());
        return w.result();
    });
    OpenBadDebtRecovery();
    EXPECT_FALSE(claimsHeld().contains(kClaim));
    EXPECT_FALSE(checker(r).isEmpty());
    const Money before = Money::parse("3500").value();
    EXPECT_EQ(reserve(), before + Money::parse("400").value());

    // The summary through its command, then its detail.
    OpenBadDebtQuery();
    auto* f = qobject_cast<frmBfind*>(FindForm("frmBfind"));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(claimsHeld().contains(kQueryClaim));
    EXPECT_EQ(f->cell(0), "4,000.00");
    EXPECT_EQ(f->cell(1), "") << "no provision yet";
    EXPECT_EQ(f->cell(2), "1,500.00");
    EXPECT_EQ(f->cell(3), "400.00");
    EXPECT_EQ(f->cell(4), (before + Money::parse("400").value()).toGroupedString(2));
    EXPECT_TRUE(f->button("detail")->isEnabled());
    snap(*f, "bad-debt-query.png");
    f->Grid_DblClick();
    auto* dt = qobject_cast<frmBdetail*>(FindForm("frmBdetail"));
    ASSERT_NE(dt, nullptr);
    ASSERT_EQ(dt->rowCount(), 2);
    EXPECT_EQ(dt->cell(dt->rowCount(), "cProcName"), "坏账收回");
    EXPECT_EQ(dt->cell(dt->rowCount(), "iAmount"), "400.00");
    EXPECT_EQ(dt->cell(dt->rowCount(), "dRegDate"), "2025-03-14");
    EXPECT_EQ(dt->cell(1, "cProcName"), "坏账发生");
    EXPECT_EQ(dt->cell(1, "iAmount"), "1,500.00");
    snap(*dt, "bad-debt-query-detail.png");
    f->Toolbar1_ButtonClick("detail");
    EXPECT_EQ(FindForm("frmBdetail"), dt) << "an open detail comes forward";

    // A copy for the general ledger counts nowhere.
    db().exec("INSERT INTO Ap_Detail (cFlag, cProcStyle, cDwCode, iDAmount, iCAmount, iFlag, dRegDate) "
              "VALUES ('AR', '9H', 'C009', 777, 0, 3, '2025-03-14')");
    f->Toolbar1_ButtonClick("refresh");
    dt->Toolbar1_ButtonClick("refresh");
    EXPECT_EQ(f->cell(3), "400.00");
    EXPECT_EQ(dt->rowCount(), 2);
    f->Toolbar1_ButtonClick("exit");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(claimsHeld().contains(kQueryClaim));
}

// The summary's edge cases: no rows, direct write-off, no parameter row;
// a user limited by rights sees only his customers' rows.
TEST_F(RecoveryWindowsTest, SummaryEdgeCasesAndRights)
{
    const auto summary = [&]() {
        auto* f = new frmBfind;
        clsTask().TaskBegin(kQueryClaim);
        f->Start(TaskClaim::adopt(kQueryClaim));
        return f;
    };
    struct Case {
        const char* name;
        std::function<void()> set;
        QStringList cells;
        bool detail;
        QStringList prompts;
        bool buttons;
    };
    const auto row = [&](const char* code, const char* who, int debit, int credit) {
        db().exec(QStringLiteral("INSERT INTO Ap_Detail (cFlag, cProcStyle, cDwCode, iDAmount, iCAmount, iFlag, dRegDate) "
                                 "VALUES ('AR', ?, ?, ?, ?, 0, '2025-03-02')"),
                  {QLatin1String(code), QLatin1String(who), Money::fromWhole(debit), Money::fromWhole(credit)});
    };
    const Case cases[] = {
        {"no rows", [] {}, {"4,000.00", "", "0.00", "0.00", "5,000.00"}, false, {}, true},
        {"a zero recovery row", [&] { row("9H", "C009", 0, 0); }, {"4,000.00", "", "0.00", "0.00", "5,000.00"}, true, {}, true},
        {"direct write-off", [&] { setMethod(4); row("9G", "C009", 0, 70); }, {"", "", "70.00", "0.00", ""}, true, {}, true},
        {"no parameter row", [&] { setMethod(1); db().exec("DELETE FROM Ar_BadPara"); }, {"", "", "70.00", "0.00", ""}, false,
         {"坏账计提参数未设置"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        sink().clear();
        frmBfind* f = summary();
        QStringList cells;
        for (int col = 0; col < 5; ++col) cells << f->cell(col);
        EXPECT_EQ(cells, c.cells);
        EXPECT_EQ(f->button("detail")->isEnabled(), c.detail);
        EXPECT_EQ(sink().prompts(), c.prompts);
        if (!c.prompts.isEmpty()) {
            EXPECT_EQ(sink().shown().back().flags, 48);
        }
        for (const char* key : {"print", "preview", "out", "refresh"}) EXPECT_EQ(f->button(key)->isEnabled(), c.buttons) << key;
        f->close();
        delete f;
    }

    // The ordinary user: C011 lies outside his customers.
    db().insertRow(QStringLiteral("Ar_BadPara"), {{"iJtStyle", 1}, {"iRemainAmount", Money::fromWhole(10)}});
    row("9G", "C011", 0, 900);
    row("9H", "C011", 55, 0);
    loginUser();
    frmBfind* f = summary();
    EXPECT_EQ(f->cell(2), "70.00");
    EXPECT_EQ(f->cell(3), "0.00");
    auto* dt = new frmBdetail;
    dt->Refresh();
    ASSERT_EQ(dt->rowCount(), 1);
    EXPECT_EQ(dt->cell(1, "iAmount"), "70.00");
    delete dt;
    f->close();
    delete f;
}

}  // namespace
}  // namespace arap::test
