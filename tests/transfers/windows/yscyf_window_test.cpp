// The window "应收冲应付" / "应付冲应收" on both sides of the demo company: its
// captions and fields, the two lists with their partner locks, the
// refusals of "确定" and "自动转账" through the message sink, and a transfer
// posted with its voucher offered in the general ledger's editor.
#include "platform/db/Db.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/gl/windows/frmPz.h"
#include "platform/modal/ExecModal.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/Login.h"
#include "platform/ui/VouchList.h"
#include "posting/GeneratedBills.h"
#include "posting/UndoList.h"
#include "shell/CurrentSession.h"
#include "shell/Vouchers.h"
#include "shell/clsTask.h"
#include "support/DemoSession.h"
#include "transfers/windows/frmYscyf.h"
#include "TransferBills.h"
#include "vouchers/windows/FrmZDKJ.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace arap::test {
namespace {

const QString kAmt = QStringLiteral("cZzAmount");

class YscyfWindowTest : public DemoSessionFixture, public ::testing::WithParamInterface<Side> {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        loginSupervisor(sideText(side()));
        for (const char* sql : {"DELETE FROM Ap_Detail WHERE cDwCode IN ('C009', 'C008', 'V009', 'V008')",
                                "DELETE FROM Ap_Vouch WHERE cDwCode IN ('C009', 'C008', 'V009', 'V008')",
                                "DELETE FROM Ap_CloseBills WHERE cCusVen IN ('C009', 'C008', 'V009', 'V008')",
                                "UPDATE Customer SET cRelVendor = 'V009' WHERE cCusCode = 'C009'",
                                "UPDATE Vendor SET cRelCustomer = 'C009' WHERE cVenCode = 'V009'"})
            db().exec(QString::fromLatin1(sql));
    }
    void TearDown() override
    {
        if (m_w) m_w->close();
        m_w.reset();
        DemoSessionFixture::TearDown();
    }

    Side side() const { return GetParam(); }
    bool ap() const { return side() == Side::AP; }
    Side other() const { return ap() ? Side::AR : Side::AP; }
    QString own() const { return ap() ? QStringLiteral("V009") : QStringLiteral("C009"); }
    QString theirs() const { return ap() ? QStringLiteral("C009") : QStringLiteral("V009"); }
    QString ownType() const { return ap() ? QStringLiteral("91") : QStringLiteral("90"); }
    QString otherType() const { return ap() ? QStringLiteral("90") : QStringLiteral("91"); }

    QString bill(Side of, const QString& who, const char* amount, const char* date = "2025-03-01")
    {
        return AuditedOtherDoc(db(), of, who, amount, date);
    }
    // An audited advance receipt ("48") or payment ("49") of a side's partner.
    QString advance(Side of, const QString& who, const char* amount)
    {
        return AuditedAdvance(db(), of, of == Side::AP ? QStringLiteral("49") : QStringLiteral("48"), who, amount);
    }

    frmYscyf& open()
    {
        if (m_w) m_w->close();
        m_w = std::make_unique<frmYscyf>();
        clsTask task;
        EXPECT_TRUE(task.TaskBegin(sideText(side()) + kYscyfClaim));
        m_w->adoptClaim(sideText(side()) + kYscyfClaim);
        m_w->Start();
        return *m_w;
    }
    void listOwn(frmYscyf& w, const QString& who)
    {
        w.Edit2[0]->setText(who);
        w.FindOwnClick();
    }
    void listOther(frmYscyf& w, const QString& who)
    {
        w.Edit3[0]->setText(who);
        w.FindOtherClick();
    }
    static QString cell(const frmYscyf& w, bool own, int row, const QString& field)
    {
        return w.Grid(own).model().text(row, field);
    }
    bool lockedByUs(const QString& type, const QString& code) { return g.gDocLockSvc->holder(type, code).has_value(); }
    int posted() { return db().scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle IN ('9I', '9J')").toInt(); }
    void snap(QWidget& w, const char* name)
    {
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        w.resize(1180, 620);
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QDir(dir).filePath(QLatin1String(name))));
        w.hide();
    }

    std::unique_ptr<frmYscyf> m_w;
};

// Opening: the side's captions, Opt1, "自动转账" off, both grids empty (two
// rows). The related partner fills the counterpart, a Null one empties it.
// "确定" with both grids empty says nothing. The total's checks.
TEST_P(YscyfWindowTest, OpeningRelatedPartnerAndTheTotal)
{
    frmYscyf& w = open();
    EXPECT_EQ(w.windowTitle(), ap() ? "应付冲应收" : "应收冲应付");
    EXPECT_EQ(w.SSTab1->tabText(0), ap() ? "  应付  " : "应收");
    EXPECT_EQ(w.SSTab1->tabText(1), ap() ? "  应收  " : "应付");
    EXPECT_EQ(w.lblDw1->text(), ap() ? "供应商" : "客户");
    EXPECT_EQ(w.lblDw2->text(), ap() ? "客  户" : "供应商");
    EXPECT_EQ(w.Opt1->text(), ap() ? "应付冲应收" : "应收冲应付");
    EXPECT_EQ(w.Opt2->text(), ap() ? "预付冲预收" : "预收冲预付");
    EXPECT_EQ(w.property("HelpContextID").toLongLong(), ap() ? 35005002 : 34006002);
    EXPECT_TRUE(w.Opt1->isChecked());
    EXPECT_FALSE(w.chkSign->isChecked());
    EXPECT_FALSE(w.cmdAuto->isEnabled());
    EXPECT_EQ(w.Grid(true).model().Rows(), 2);
    EXPECT_EQ(w.Grid(false).model().Rows(), 2);
    EXPECT_EQ(w.Combo1->itemText(0), "人民币");

    w.Edit2[0]->setText(own());
    EXPECT_TRUE(w.LeaveField(w.Edit2[0], nullptr));
    EXPECT_EQ(w.Edit3[0]->text(), theirs());
    db().exec(ap() ? "UPDATE Vendor SET cRelCustomer = NULL WHERE cVenCode = 'V009'"
                   : "UPDATE Customer SET cRelVendor = NULL WHERE cCusCode = 'C009'");
    EXPECT_TRUE(w.LeaveField(w.Edit2[0], nullptr));
    EXPECT_EQ(w.Edit3[0]->text(), "");
    w.Edit3[0]->setText("NOPE");
    EXPECT_FALSE(w.LeaveField(w.Edit3[0], nullptr));
    w.Edit3[0]->clear();

    w.OkClick();
    EXPECT_TRUE(w.Opt1->isEnabled());
    w.txtTotal->setText("12x");
    w.TotalEdited();
    w.txtTotal->setText("-5");
    w.TotalLeft();
    w.txtTotal->setText("1500");
    w.TotalEdited();
    EXPECT_TRUE(w.cmdAuto->isEnabled());
    w.TotalLeft();
    EXPECT_EQ(w.txtTotal->text(), "1,500.00");
    w.Edit1->setText("");
    EXPECT_FALSE(w.LeaveField(w.Edit1, nullptr));
    w.Edit1->setText("2025/02/30");
    EXPECT_FALSE(w.LeaveField(w.Edit1, nullptr));
    EXPECT_EQ(sink().prompts(), (QStringList{ap() ? "客户非法" : "供应商非法", "转账总金额超出范围", "转账总金额不能小于0",
                                             "请输入日期", "日期非法"}));
    EXPECT_EQ(sink().shown().at(1).flags, 0);
}

// Both lists: the own side's documents with their total row, the
// counterpart's from the other side; each partner locked while listed. The
// same partner again keeps the lock; another partner held elsewhere is
// refused and the list, lock and field stay; "负单据" empties both grids and
// keeps the locks; a list that finds nothing leaves two rows.
TEST_P(YscyfWindowTest, ListsAndTheirLocks)
{
    const QString mine = bill(side(), own(), "100");
    const QString counter = bill(other(), theirs(), "160");
    const QString second = ap() ? QStringLiteral("V008") : QStringLiteral("C008");
    frmYscyf& w = open();
    listOwn(w, own());
    ASSERT_EQ(w.Grid(true).model().Rows(), 3);
    EXPECT_EQ(cell(w, true, 1, "cVouchID"), mine);
    EXPECT_EQ(cell(w, true, 1, "cBalance"), "100.00");
    EXPECT_EQ(cell(w, true, 2, "cTypeName"), "合  计");
    EXPECT_EQ(cell(w, true, 2, "cBalance"), "100.00");
    EXPECT_EQ(cell(w, true, 2, kAmt), "0.00");
    EXPECT_TRUE(lockedByUs(ownType(), own()));
    EXPECT_FALSE(w.Opt1->isEnabled());
    EXPECT_FALSE(w.Opt2->isEnabled());
    listOther(w, theirs());
    EXPECT_EQ(cell(w, false, 1, "cVouchID"), counter);
    EXPECT_EQ(cell(w, false, 1, "cBalance"), "160.00");
    EXPECT_TRUE(lockedByUs(otherType(), theirs()));
    listOwn(w, own());
    EXPECT_EQ(w.lockedOwn(), own());

    auto login = otherLogin(demo::kUser, sideText(side()), QStringLiteral("PC-2"));
    DocLockSvc elsewhere(login);
    ASSERT_TRUE(elsewhere.lock(ownType(), "转账", "别人", "PC-2", {second}));
    listOwn(w, second);
    EXPECT_EQ(sink().prompts(), QStringList{second + "被其他用户锁定"});
    EXPECT_EQ(w.Edit2[0]->text(), own());
    EXPECT_EQ(cell(w, true, 1, "cVouchID"), mine);
    EXPECT_TRUE(lockedByUs(ownType(), own()));
    ASSERT_TRUE(elsewhere.unlock(ownType(), {second}));
    listOwn(w, second);
    EXPECT_EQ(w.Grid(true).model().Rows(), 2) << "nothing open: header and one empty row";
    EXPECT_EQ(w.lockedOwn(), second);
    EXPECT_FALSE(lockedByUs(ownType(), own()));

    w.chkSign->setChecked(true);
    w.SignClick();
    EXPECT_EQ(w.Grid(false).model().Rows(), 2);
    EXPECT_TRUE(lockedByUs(otherType(), theirs()));
    EXPECT_TRUE(lockedByUs(ownType(), second));
    w.close();
    EXPECT_FALSE(lockedByUs(otherType(), theirs()));
    EXPECT_FALSE(lockedByUs(ownType(), second));
    EXPECT_FALSE(claimsHeld().contains(sideText(side()) + kYscyfClaim));
}

// The mode of advances lists one receipt or payment type per side: the own
// side's advances ("48" on AR, "49" on AP) and the counterpart's of the
// other kind, the kind of money in column 7.
TEST_P(YscyfWindowTest, AdvancesListTheirTypes)
{
    const QString mine = advance(side(), own(), "70");
    const QString counter = advance(other(), theirs(), "30");
    frmYscyf& w = open();
    w.Opt2->setChecked(true);
    w.ModeClick();
    listOwn(w, own());
    listOther(w, theirs());
    ASSERT_EQ(w.Grid(true).model().Rows(), 3);
    ASSERT_EQ(w.Grid(false).model().Rows(), 3);
    EXPECT_EQ(w.rows(true).rows[0].typeCode, ap() ? "49" : "48");
    EXPECT_EQ(w.rows(false).rows[0].typeCode, ap() ? "48" : "49");
    EXPECT_EQ(cell(w, true, 1, "cVouchID"), mine);
    EXPECT_EQ(cell(w, false, 1, "cVouchID"), counter);
    EXPECT_EQ(cell(w, true, 1, "cCol7"), ap() ? "预付款" : "预收款");
    EXPECT_EQ(cell(w, false, 1, "cCol7"), ap() ? "预收款" : "预付款");
}

// "确定" refuses in order, the grids kept: an amount above the balance
// while typing; a date that is none; nothing entered; only an amount text
// of 0; the remainder question answered No; a document dated after the
// transfer date. A refused posting empties the grids and keeps the locks.
TEST_P(YscyfWindowTest, ManualRefusalsInOrder)
{
    const QString mine = bill(side(), own(), "100", "2025-03-10");
    bill(other(), theirs(), "160");
    frmYscyf& w = open();
    listOwn(w, own());
    listOther(w, theirs());
    VouchListModel& m = w.Grid(true).model();
    EXPECT_FALSE(m.editCell(1, kAmt, "150"));
    EXPECT_EQ(w.Label13->text(), "失败");
    EXPECT_FALSE(m.editCell(2, kAmt, "5")) << "the total row takes no entry";
    w.Edit1->setText("2025/02/30");
    w.OkClick();
    w.Edit1->setText("2025/03/31");
    w.OkClick();
    EXPECT_TRUE(w.Grid(false).model().editCell(1, kAmt, "0"));
    w.OkClick();
    EXPECT_TRUE(m.editCell(1, kAmt, "100"));
    EXPECT_EQ(w.Label13->text(), "成功");
    EXPECT_EQ(cell(w, true, 2, kAmt), "100.00");
    const QString question = ap() ? "是否将应付剩余金额作为预收款处理" : "是否将应收剩余金额作为预付款处理";
    sink().expect(question, mb::IdNo);
    w.OkClick();
    sink().expect(question, mb::IdYes);
    w.Edit1->setText("2025/03/05");
    w.OkClick();
    EXPECT_EQ(sink().prompts(),
              (QStringList{"转账金额应小于余额", "日期非法", "请您选择输入转账金额", "请您选择要转账的单据", question, question,
                           ap() ? "应付款日期应小于等于转账日期" : "应收款日期应小于等于转账日期"}));
    EXPECT_EQ(sink().shown().front().flags, 64);
    EXPECT_EQ(posted(), 0);
    EXPECT_EQ(cell(w, true, 1, kAmt), "100.00") << "the grids stay after a refusal";
    EXPECT_FALSE(w.Opt1->isEnabled());

    // The ledger no longer holds what the list shows: the posting refuses.
    sink().clear();
    w.Edit1->setText("2025/03/31");
    db().exec("UPDATE Ap_Detail SET iDAmount = iDAmount / 4, iDAmount_f = iDAmount_f / 4, iCAmount = iCAmount / 4, "
              "iCAmount_f = iCAmount_f / 4 WHERE cVouchID = ? AND cFlag = ?",
              {mine, sideText(side())});
    db().exec("UPDATE Ap_Vouch SET iRAmount = 25, iRAmount_f = 25 WHERE cVouchID = ? AND cFlag = ?", {mine, sideText(side())});
    sink().expect(question, mb::IdYes);
    w.OkClick();
    ASSERT_EQ(sink().prompts().size(), 2) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(sink().shown().back().flags, 0);
    EXPECT_FALSE(sink().shown().back().prompt.isEmpty());
    EXPECT_EQ(posted(), 0);
    EXPECT_EQ(w.Grid(true).model().Rows(), 2);
    EXPECT_EQ(w.Grid(false).model().Rows(), 2);
    EXPECT_TRUE(w.Opt1->isEnabled());
    EXPECT_TRUE(lockedByUs(ownType(), own()));
    EXPECT_TRUE(lockedByUs(otherType(), theirs()));
}

// "自动转账": a date that is none and an unknown counterpart are refused;
// nothing open says so and lets both partners go; a run over documents
// posts without a question when one side reaches the total, and the next
// list locks again.
TEST_P(YscyfWindowTest, AutomaticRuns)
{
    frmYscyf& w = open();
    w.Edit2[0]->setText(own());
    w.Edit3[0]->setText(theirs());
    w.txtTotal->setText("100");
    w.TotalEdited();
    w.Edit1->setText("x");
    w.AutoClick();
    w.Edit1->setText("2025/03/15");
    w.Edit3[0]->setText("NOPE");
    w.AutoClick();
    w.Edit3[0]->setText(theirs());
    w.AutoClick();
    EXPECT_EQ(sink().prompts(), (QStringList{"日期非法", QStringLiteral("请输入合法") + (ap() ? "客户！" : "供应商！"),
                                             "未找到转账的单据！"}));
    EXPECT_FALSE(lockedByUs(ownType(), own()));
    EXPECT_FALSE(lockedByUs(otherType(), theirs()));

    bill(side(), own(), "300");
    bill(other(), theirs(), "40");
    listOwn(w, own());
    EXPECT_TRUE(lockedByUs(ownType(), own())) << sink().prompts().join('|').toStdString();
    sink().clear();
    sink().expect("是否立即制单", mb::IdNo);
    w.AutoClick();
    EXPECT_EQ(sink().prompts(), QStringList{"是否立即制单"});
    EXPECT_GT(posted(), 0);
    EXPECT_EQ(w.Grid(true).model().Rows(), 2);
    EXPECT_FALSE(lockedByUs(ownType(), own()));
    EXPECT_TRUE(w.lockedOwn().isEmpty());
    EXPECT_TRUE(w.Opt1->isEnabled());
    const QString code = ap() ? "9J" : "9I";
    const Money ownTaken = Money::fromVariant(db().scalar(
        "SELECT SUM(iDAmount) + SUM(iCAmount) FROM Ap_Detail WHERE cProcStyle = ? AND cFlag = ? AND cDwCode = ? "
        "AND cVouchType NOT IN ('48', '49')",
        {code, sideText(side()), own()}));
    EXPECT_EQ(ownTaken.toString(2), "100.00");
    listOwn(w, own());
    EXPECT_TRUE(lockedByUs(ownType(), own())) << "the next list locks again";
    EXPECT_EQ(cell(w, true, 1, "cBalance"), "200.00");
}

// End to end: 100 against 160 taken whole, the remainder question answered
// Yes, the remainder an advance of 60.00 on the own side, the voucher
// question answered Yes: the general ledger's editor opens on the entries
// of the processing.
TEST_P(YscyfWindowTest, PostedAndTheVoucherOffered)
{
    const auto previous = InstallVoucherMakingHost([] { return MakeDesktopVoucherHost(); });
    bill(side(), own(), "100");
    bill(other(), theirs(), "160");
    frmYscyf& w = open();
    listOwn(w, own());
    listOther(w, theirs());
    w.RowDoubleClick(true, 1, "cVouchID");
    w.RowDoubleClick(false, 1, "cVouchID");
    EXPECT_EQ(cell(w, false, 2, kAmt), "160.00");
    snap(w, ap() ? "yscyf-ap.png" : "yscyf-ar.png");
    sink().expect(ap() ? "是否将应收剩余金额作为预付款处理" : "是否将应付剩余金额作为预收款处理", mb::IdYes);
    sink().expect("是否立即制单", mb::IdYes);
    QStringList modals;
    int lines = 0;
    const ModalHandlerScope editor([&](QDialog& window) {
        modals << window.objectName();
        if (auto* pz = qobject_cast<frmPz*>(&window)) lines = int(pz->current().lines.size());
        return int(QDialog::Rejected);
    });
    w.OkClick();
    InstallVoucherMakingHost(previous);
    const QString code = ap() ? "9J" : "9I";
    const QString number =
        db().scalar("SELECT MAX(cCancelNo) FROM Ap_Detail WHERE cProcStyle = ? AND cFlag = ?", {code, sideText(side())}).toString();
    ASSERT_FALSE(number.isEmpty()) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT SUM(iAmount) FROM Ap_CloseBill WHERE cVouchType = ? AND cDwCode = ?",
                                             {ap() ? "49" : "48", own()}))
                  .toString(2),
              "60.00");
    EXPECT_EQ(modals, QStringList{"frmPz"}) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(lines, 3) << "both documents and the advance";
    EXPECT_EQ(w.Grid(true).model().Rows(), 2);
    EXPECT_TRUE(lockedByUs(ownType(), own()));
}

INSTANTIATE_TEST_SUITE_P(BothSides, YscyfWindowTest, ::testing::Values(Side::AR, Side::AP),
                         [](const auto& p) { return sideText(p.param).toStdString(); });

}  // namespace
}  // namespace arap::test
