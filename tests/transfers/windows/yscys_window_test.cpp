// The window "预收冲应收" / "预付冲应付" on both sides of the demo company:
// opening and the fields' checks, the advances and the documents of one
// partner with its lock, the direction, the amount entry of both lists
// with its selection, spread and sort, and the command through the
// dispatcher.
#include "platform/gl/windows/frmPz.h"
#include "platform/modal/ExecModal.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/VouchList.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Vouchers.h"
#include "shell/clsTask.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"
#include "support/DemoSession.h"
#include "support/MessageShot.h"
#include "support/ScriptedModal.h"
#include "transfers/windows/frmYscys.h"
#include "TransferBills.h"
#include "vouchers/windows/FrmZDKJ.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace arap::test {
namespace {

constexpr YscysList kPre = YscysList::Advances;
constexpr YscysList kDocs = YscysList::Documents;

class YscysWindowTest : public DemoSessionFixture, public ::testing::WithParamInterface<Side> {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        loginSupervisor(sideText(side()));
        for (const char* sql : {"DELETE FROM Ap_Detail WHERE cDwCode IN ('C009', 'C008', 'V009', 'V008')",
                                "DELETE FROM Ap_Vouch WHERE cDwCode IN ('C009', 'C008', 'V009', 'V008')",
                                "DELETE FROM Ap_CloseBills WHERE cCusVen IN ('C009', 'C008', 'V009', 'V008')"})
            db().exec(QString::fromLatin1(sql));
    }
    void TearDown() override
    {
        if (m_w) m_w->close();
        m_w.reset();
        delete m_main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (m_modals) m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    Side side() const { return GetParam(); }
    bool ap() const { return side() == Side::AP; }
    QString who() const { return ap() ? QStringLiteral("V009") : QStringLiteral("C009"); }
    QString second() const { return ap() ? QStringLiteral("V008") : QStringLiteral("C008"); }
    QString lockType() const { return ap() ? QStringLiteral("91") : QStringLiteral("90"); }
    // The side's own bill ("48" AR, "49" AP) or the opposite one.
    QString billType(bool own) const { return (ap() != own) ? QStringLiteral("48") : QStringLiteral("49"); }
    QString doc(const char* amount, const char* date = "2025-03-01", bool normal = true)
    {
        return AuditedOtherDoc(db(), side(), who(), amount, date, normal);
    }
    QString advance(const char* amount, bool own = true)
    {
        return AuditedAdvance(db(), side(), billType(own), who(), amount);
    }

    frmYscys& open()
    {
        if (m_w) m_w->close();
        m_w = std::make_unique<frmYscys>();
        clsTask task;
        EXPECT_TRUE(task.TaskBegin(sideText(side()) + kYscysClaim));
        m_w->adoptClaim(sideText(side()) + kYscysClaim);
        m_w->Start();
        return *m_w;
    }
    static void listPre(frmYscys& w, const QString& partner)
    {
        w.Edit2[0]->setText(partner);
        w.FindPreClick();
    }
    static void listDocs(frmYscys& w, const QString& partner)
    {
        w.edtCust2->setText(partner);
        w.FindArClick();
    }
    static QString cell(const frmYscys& w, YscysList l, int row, int column)
    {
        return w.Grid(l).model().text(row, frmYscys::fieldOf(l, column));
    }
    static int amountCol(YscysList l) { return YscysGrid::amountColumn(l); }
    // An entry as the user types it into a list's amount cell.
    static bool enter(frmYscys& w, YscysList l, int row, const QString& text)
    {
        return w.Grid(l).model().editCell(row, frmYscys::fieldOf(l, amountCol(l)), text);
    }
    static QStringList amounts(const frmYscys& w, YscysList l)
    {
        QStringList out;
        for (int r = 1; r < w.Grid(l).model().Rows(); ++r) out << cell(w, l, r, amountCol(l));
        return out;
    }
    static QStringList numbers(const frmYscys& w, YscysList l)
    {
        QStringList out;
        for (int r = 1; r < w.Grid(l).model().Rows() - 1; ++r) out << cell(w, l, r, l == kPre ? 0 : 3);
        return out;
    }
    bool lockedByUs(const QString& code) { return g.gDocLockSvc->holder(lockType(), code).has_value(); }
    int posted() { return db().scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle IN ('9K', '9L')").toInt(); }
    void snap(QWidget& w, const char* name)
    {
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        w.resize(1180, 640);
        w.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.grab().save(dir + QLatin1Char('/') + QLatin1String(name)));
        w.hide();
    }

    std::unique_ptr<frmYscys> m_w;
    std::shared_ptr<ScriptedModal> m_modals;
    QPointer<frmMain> m_main;
};

// Opening: the side's captions and types, both lists empty (two rows) with
// their selection off, the login date. The fields' checks when left, the
// twins, the carried order number, the mirrored rate and the local
// currency emptying and disabling the rate.
TEST_P(YscysWindowTest, OpeningAndTheFieldsChecks)
{
    frmYscys& w = open();
    EXPECT_EQ(w.windowTitle(), ap() ? "预付冲应付" : "预收冲应收");
    EXPECT_EQ(w.SSTab1->tabText(0), ap() ? "  预付款  " : "预收款");
    EXPECT_EQ(w.SSTab1->tabText(1), ap() ? "  应付款  " : "应收款");
    EXPECT_EQ(w.lblDw1->text(), ap() ? "供应商" : "客  户");
    EXPECT_EQ(w.cmbType->itemText(0), ap() ? "付款单" : "收款单");
    EXPECT_EQ(w.cmbType->itemText(1), ap() ? "收款单" : "付款单");
    EXPECT_EQ(w.cmbType->currentIndex(), 0);
    EXPECT_TRUE(w.normalDir());
    EXPECT_EQ(w.property("HelpContextID").toLongLong(), ap() ? 35005001 : 34006001);
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    for (QPushButton* b : {w.cmdAllPre, w.cmdNoPre, w.cmdAllAR, w.cmdNoAR}) EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(w.Grid(kPre).model().Rows(), 2);
    EXPECT_EQ(w.Grid(kDocs).model().Rows(), 2);
    EXPECT_EQ(w.Combo1->itemText(0), "人民币");
    EXPECT_EQ(w.Edit1->text(), CheckDateText(CurrentSession().loginDate.toString("yyyy-MM-dd"), false));

    w.Edit2[0]->setText("NOPE");
    EXPECT_FALSE(w.LeaveField(w.Edit2[0], nullptr));
    EXPECT_EQ(w.Edit2[0]->text(), "");
    w.Edit2[0]->setText(who());
    EXPECT_TRUE(w.LeaveField(w.Edit2[0], nullptr));
    EXPECT_EQ(w.edtCust2->text(), who());
    w.EdtCusAr->setText(second());
    EXPECT_TRUE(w.LeaveField(w.EdtCusAr, nullptr));
    EXPECT_EQ(w.EdtCusPre->text(), second());
    w.edtCust2->setText(second());
    w.TabClick(0);
    EXPECT_EQ(w.edtCust2->text(), who()) << "the advances tab shown: its partner goes to the documents tab";
    w.Edit2[0]->setText(second());
    w.TabClick(1);
    EXPECT_EQ(w.Edit2[0]->text(), who());

    w.Edit2[1]->setText("NOPE");
    EXPECT_FALSE(w.LeaveField(w.Edit2[1], nullptr));
    w.EdtDeptAr->setText("03");
    EXPECT_FALSE(w.LeaveField(w.EdtDeptAr, nullptr));
    w.EdtDeptAr->setText("0301");
    EXPECT_TRUE(w.LeaveField(w.EdtDeptAr, nullptr));
    EXPECT_EQ(w.EdtDeptAr->text(), "销售一部");
    w.EdtPsnPre->setText("NOPE");
    EXPECT_FALSE(w.LeaveField(w.EdtPsnPre, nullptr));
    w.EdtPsnPre->setText("001");
    EXPECT_TRUE(w.LeaveField(w.EdtPsnPre, nullptr));
    EXPECT_EQ(w.EdtPsnPre->text(), "王建国");
    w.Edit1->setText("");
    EXPECT_FALSE(w.LeaveField(w.Edit1, nullptr));
    w.Edit1->setText("2025/02/30");
    EXPECT_FALSE(w.LeaveField(w.Edit1, nullptr));

    w.txtOrderNo1->setText("SO-1");
    w.LeaveField(w.txtOrderNo1, nullptr);
    EXPECT_EQ(w.txtOrderNo2->text(), "SO-1");
    w.txtOrderNo1->setText("SO-2");
    w.LeaveField(w.txtOrderNo1, nullptr);
    EXPECT_EQ(w.txtOrderNo2->text(), "SO-1") << "carried only into an empty field";
    w.edtRate2->setText("7.1");
    w.LeaveField(w.edtRate2, nullptr);
    EXPECT_EQ(w.edtRate->text(), "7.1");
    w.Combo1->setCurrentIndex(0);
    w.CurrencyClick(true);
    EXPECT_EQ(w.cmbMoney2->currentText(), "人民币");
    EXPECT_EQ(w.edtRate->text(), "");
    EXPECT_FALSE(w.edtRate->isEnabled());
    EXPECT_EQ(w.edtRate2->text(), "");

    w.txtTotal->setText("12x");
    w.TotalEdited();
    w.txtTotal->setText("-5");
    w.TotalLeft();
    w.txtTotal->setText("1500");
    w.TotalLeft();
    EXPECT_EQ(w.txtTotal->text(), "1,500.00");
    const QString illegal = ap() ? QStringLiteral("供应商非法") : QStringLiteral("客户非法");
    EXPECT_EQ(sink().prompts(), (QStringList{illegal, "部门非法", "部门应为末级部门", "业务员非法", "请输入日期", "日期非法",
                                             "转账总金额超出范围", "转账总金额不能小于0"}));
    EXPECT_EQ(sink().shown().at(0).flags, 48);
    EXPECT_EQ(sink().shown().at(6).flags, 0);
}

// Both lists of one partner: the advance with its totals row in column 0,
// the documents with theirs in column 2, the partner locked once. Changing
// the type empties the advances only; the opposite bill lists in red with
// only red documents. A partner with no documents: no message, selection
// off. A partner with no advances: the message.
TEST_P(YscysWindowTest, ListsDirectionAndTheLock)
{
    const QString pre = advance("70");
    const QString first = doc("100");
    const QString red = doc("40", "2025-03-02", false);
    const QString opposite = advance("25", false);
    frmYscys& w = open();
    listPre(w, who());
    ASSERT_EQ(w.Grid(kPre).model().Rows(), 3) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(cell(w, kPre, 1, 0), pre);
    EXPECT_EQ(cell(w, kPre, 1, 6), "70.00");
    EXPECT_EQ(cell(w, kPre, 1, 7), "70.00");
    EXPECT_FALSE(cell(w, kPre, 1, 9).isEmpty()) << "the advance's ID, hidden";
    EXPECT_EQ(cell(w, kPre, 2, 0), kYscysTotal);
    EXPECT_EQ(cell(w, kPre, 2, 7), "70.00");
    EXPECT_EQ(cell(w, kPre, 2, 8), "0.00");
    EXPECT_TRUE(w.cmdAllPre->isEnabled());
    EXPECT_EQ(w.lblCust1->text(), who());
    EXPECT_EQ(w.lblMoney1->text(), "人民币");
    EXPECT_TRUE(lockedByUs(who()));
    listDocs(w, who());
    ASSERT_EQ(w.Grid(kDocs).model().Rows(), 3);
    EXPECT_EQ(cell(w, kDocs, 1, 3), first);
    EXPECT_EQ(cell(w, kDocs, 1, 11), "100.00");
    EXPECT_EQ(cell(w, kDocs, 2, 2), kYscysTotal);
    EXPECT_EQ(w.lblCust2->text(), who());
    EXPECT_TRUE(w.cmdAllAR->isEnabled());
    EXPECT_EQ(w.locked(), who());

    w.cmbType->setCurrentIndex(1);
    w.TypeClick();
    EXPECT_FALSE(w.normalDir());
    EXPECT_EQ(w.Grid(kPre).model().Rows(), 2);
    EXPECT_EQ(w.Grid(kDocs).model().Rows(), 3) << "the documents stay";
    listPre(w, who());
    ASSERT_EQ(w.Grid(kPre).model().Rows(), 3);
    EXPECT_EQ(cell(w, kPre, 1, 0), opposite);
    EXPECT_EQ(w.Grid(kPre).model().data(w.Grid(kPre).model().index(0, 1), Qt::ForegroundRole).value<QColor>(),
              QColor(255, 0, 0));
    listDocs(w, who());
    ASSERT_EQ(w.Grid(kDocs).model().Rows(), 3);
    EXPECT_EQ(cell(w, kDocs, 1, 3), red);
    w.cmbType->setCurrentIndex(0);
    w.TypeClick();
    EXPECT_TRUE(w.normalDir());
    EXPECT_EQ(w.Grid(kPre).model().Rows(), 2);

    listDocs(w, second());
    EXPECT_EQ(w.Grid(kDocs).model().Rows(), 2);
    EXPECT_FALSE(w.cmdAllAR->isEnabled());
    EXPECT_FALSE(w.cmdNoAR->isEnabled());
    EXPECT_EQ(w.locked(), second());
    EXPECT_FALSE(lockedByUs(who()));
    listPre(w, second());
    EXPECT_EQ(sink().prompts(), QStringList{ap() ? "未找到符合要求的预付款" : "未找到符合要求的预收款"});
    EXPECT_FALSE(w.cmdAllPre->isEnabled());
    w.close();
    EXPECT_FALSE(lockedByUs(second()));
    EXPECT_FALSE(claimsHeld().contains(sideText(side()) + kYscysClaim));
}

// The date is refused before any lock; a partner held by another user is
// refused, the field shows the listed partner again and its lock stays;
// an order number with a quote is looked for as typed.
TEST_P(YscysWindowTest, RefusalsBeforeAndAtTheLock)
{
    advance("70");
    frmYscys& w = open();
    const QDate login = CurrentSession().loginDate;
    w.Edit2[0]->setText(who());
    w.Edit1->setText(login.addDays(1).toString("yyyy-MM-dd"));
    w.FindPreClick();
    w.Edit1->setText(QDate(login.year() + 1, 1, 5).toString("yyyy-MM-dd"));
    w.FindArClick();
    EXPECT_EQ(sink().prompts(), (QStringList{"转账日期大于本会计日", "转账日期应在本会计年内"}));
    EXPECT_EQ(sink().shown().at(0).flags, 48);
    EXPECT_TRUE(w.locked().isEmpty());
    EXPECT_FALSE(lockedByUs(who()));
    sink().clear();

    w.Edit1->setText(login.toString("yyyy-MM-dd"));
    listPre(w, who());
    ASSERT_EQ(w.Grid(kPre).model().Rows(), 3);
    auto login2 = otherLogin(demo::kUser, sideText(side()), QStringLiteral("PC-2"));
    DocLockSvc elsewhere(login2);
    ASSERT_TRUE(elsewhere.lock(lockType(), "转账", "别人", "PC-2", {second()}));
    listPre(w, second());
    EXPECT_EQ(sink().prompts(), QStringList{second() + "被其他用户锁定"});
    EXPECT_EQ(w.Edit2[0]->text(), who());
    EXPECT_EQ(w.Grid(kPre).model().Rows(), 3);
    EXPECT_TRUE(lockedByUs(who()));
    sink().clear();

    w.txtOrderNo1->setText("O'1");
    w.FindPreClick();
    EXPECT_EQ(sink().prompts(), QStringList{ap() ? "未找到符合要求的预付款" : "未找到符合要求的预收款"});
}

// A partner whose open receipts (payments) are of the ordinary kind has no
// advances: the refusal keeps its text and names the write-off as the road.
TEST_P(YscysWindowTest, OrdinaryReceiptsAreNamedWithTheWriteOff)
{
    AuditedAdvance(db(), side(), billType(true), second(), "80", "2025-03-05", false);
    frmYscys& w = open();
    sink().clear();
    listPre(w, second());
    ASSERT_EQ(sink().shown().size(), 1u);
    const QString said = sink().shown().front().prompt;
    EXPECT_EQ(sink().shown().front().flags, 48);
    EXPECT_TRUE(said.startsWith(ap() ? QStringLiteral("未找到符合要求的预付款\n") : QStringLiteral("未找到符合要求的预收款\n")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(ap() ? QStringLiteral("款项类型为“应付款”") : QStringLiteral("款项类型为“应收款”")));
    EXPECT_TRUE(said.contains(QStringLiteral("手工核销")));
    if (!ap()) SnapMessage(sink().shown().front(), "yscys-ordinary-receipts.png");
    // An advance of the partner makes the list, and nothing is refused.
    AuditedAdvance(db(), side(), billType(true), second(), "30");
    sink().clear();
    listPre(w, second());
    EXPECT_TRUE(sink().prompts().isEmpty()) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(w.Grid(kPre).model().Rows(), 3) << "the advance and the totals row";
}

// Amount entry: above the balance refused (48, "失败"); 0 or a cleared cell
// shows "0.00"; the totals row follows. A double-click toggles; "全选."
// copies every balance, "全消." clears; "分摊" with both totals clears, then
// spreads in the order shown; an empty total clears. Header clicks sort,
// the first descending; the amount column puts empty cells first.
TEST_P(YscysWindowTest, AmountsSelectionSpreadAndSort)
{
    advance("100");
    advance("80");
    doc("60", "2025-03-01");
    doc("200", "2025-03-02");
    frmYscys& w = open();
    listPre(w, who());
    listDocs(w, who());
    ASSERT_EQ(w.Grid(kPre).model().Rows(), 4);
    ASSERT_EQ(w.Grid(kDocs).model().Rows(), 4);
    // The advances in their order: the larger first (same date, by number).
    const QStringList pre = numbers(w, kPre);
    const int big = cell(w, kPre, 1, 7) == "100.00" ? 1 : 2;

    EXPECT_FALSE(enter(w, kPre, big, "150"));
    EXPECT_EQ(w.Label13->text(), "失败");
    EXPECT_EQ(sink().prompts(), QStringList{"转账金额应小于余额"});
    EXPECT_EQ(sink().shown().at(0).flags, 48);
    EXPECT_TRUE(enter(w, kPre, big, "40"));
    EXPECT_EQ(w.Label13->text(), "成功");
    EXPECT_EQ(cell(w, kPre, big, 8), "40.00");
    EXPECT_EQ(cell(w, kPre, 3, 8), "40.00");
    EXPECT_TRUE(enter(w, kPre, big, "0"));
    EXPECT_EQ(cell(w, kPre, big, 8), "0.00");
    EXPECT_TRUE(enter(w, kPre, big, ""));
    EXPECT_EQ(cell(w, kPre, big, 8), "0.00");
    EXPECT_EQ(cell(w, kPre, 3, 8), "0.00");
    EXPECT_FALSE(enter(w, kPre, 3, "5")) << "the totals row takes no entry";

    w.RowDoubleClick(kDocs, 1, frmYscys::fieldOf(kDocs, 3));
    EXPECT_EQ(cell(w, kDocs, 1, 12), cell(w, kDocs, 1, 11));
    w.RowDoubleClick(kDocs, 1, frmYscys::fieldOf(kDocs, 3));
    EXPECT_EQ(cell(w, kDocs, 1, 12), "0.00") << "emptied, then shown by the entry check";
    w.RowDoubleClick(kDocs, 1, frmYscys::fieldOf(kDocs, 12));
    EXPECT_EQ(cell(w, kDocs, 1, 12), "0.00") << "a double-click in the amount column does nothing";
    w.AllClick(kDocs);
    EXPECT_EQ(amounts(w, kDocs), (QStringList{cell(w, kDocs, 1, 11), cell(w, kDocs, 2, 11), "260.00"}));
    w.NoClick(kDocs);
    EXPECT_EQ(amounts(w, kDocs), (QStringList{"", "", "0.00"}));

    w.txtTotal->setText("150");
    w.AllClick(kPre);
    w.AllClick(kDocs);
    w.AssignClick();
    EXPECT_EQ(amounts(w, kPre), (QStringList{"", "", "0.00"})) << "both totals above 0: cleared";
    EXPECT_EQ(amounts(w, kDocs), (QStringList{"", "", "0.00"}));
    w.AssignClick();
    EXPECT_EQ(cell(w, kPre, 1, 8), cell(w, kPre, 1, 7));
    EXPECT_EQ(cell(w, kPre, 3, 8), "150.00");
    EXPECT_EQ(amounts(w, kDocs), (QStringList{"60.00", "90.00", "150.00"}));
    w.NoClick(kDocs);
    w.txtTotal->clear();
    w.AssignClick();
    EXPECT_EQ(amounts(w, kPre), (QStringList{"", "", "0.00"})) << "an empty total clears";

    // Sort: first click descending, then ascending; the totals stay last.
    w.HeaderClick(kPre, frmYscys::fieldOf(kPre, 7));
    EXPECT_EQ(cell(w, kPre, 1, 7), "100.00");
    EXPECT_EQ(cell(w, kPre, 3, 0), kYscysTotal);
    EXPECT_TRUE(w.sortFlag(kPre));
    w.HeaderClick(kPre, frmYscys::fieldOf(kPre, 7));
    EXPECT_EQ(cell(w, kPre, 1, 7), "80.00");
    EXPECT_EQ(cell(w, kPre, 3, 7), "180.00");
    w.AssignClick();
    w.txtTotal->setText("30");
    w.AssignClick();
    EXPECT_EQ(amounts(w, kPre), (QStringList{"30.00", "", "30.00"})) << "the spread follows the order shown";
    w.HeaderClick(kPre, frmYscys::fieldOf(kPre, 8));  // descending, empty cells first
    EXPECT_EQ(amounts(w, kPre), (QStringList{"", "30.00", "30.00"}));
    w.HeaderClick(kDocs, frmYscys::fieldOf(kDocs, 3));  // text, descending
    EXPECT_EQ(numbers(w, kDocs).size(), 2);
    EXPECT_GT(cell(w, kDocs, 1, 3), cell(w, kDocs, 2, 3));
    EXPECT_EQ(cell(w, kDocs, 3, 2), kYscysTotal);
    EXPECT_EQ(cell(w, kDocs, 3, 11), "260.00");
    EXPECT_EQ(numbers(w, kPre).size(), pre.size());
    w.AllClick(kDocs);
    snap(w, ap() ? "yscys-ap-listed.png" : "yscys-ar-listed.png");
    w.SSTab1->setCurrentIndex(1);
    snap(w, ap() ? "yscys-ap-documents.png" : "yscys-ar-documents.png");
}

// Listed by line (level 3), invoices of lines 60, -20, 200 and 100, -30:
// the negative lines take no entry and follow their invoice's positive
// lines (100 gives -30, 20 gives -20, a cleared line empties them);
// "全选." copies every balance, the negative ones too, without the offset;
// a double-click copying a negative balance says so and keeps it; "分摊"
// of 150 gives 60, -20 and 110, the negative line raising the rest.
TEST_P(YscysWindowTest, NegativeLinesListedByLine)
{
    const int was = g.gSysInfo->ApHXStyle();
    g.gSysInfo->setOption(QStringLiteral("ApHXStyle"), QStringLiteral("3"));
    const QString spread = AuditedInvoice(db(), side(), who(), {"60", "-20", "200"}, "2025-03-01");
    const QString offset = AuditedInvoice(db(), side(), who(), {"100", "-30"}, "2025-03-02");
    frmYscys& w = open();
    listDocs(w, who());
    g.gSysInfo->setOption(QStringLiteral("ApHXStyle"), QString::number(was));
    ASSERT_EQ(numbers(w, kDocs), (QStringList{spread, spread, spread, offset, offset}))
        << sink().prompts().join('|').toStdString();
    QStringList balances;
    for (int r = 1; r <= 5; ++r) balances << cell(w, kDocs, r, 11);
    EXPECT_EQ(balances, (QStringList{"60.00", "-20.00", "200.00", "100.00", "-30.00"}));
    EXPECT_FALSE(cell(w, kDocs, 4, 1).isEmpty()) << "the line key, hidden";
    EXPECT_NE(cell(w, kDocs, 4, 1), cell(w, kDocs, 5, 1));

    struct Entry {
        const char* typed;
        QStringList amounts;  // lines 4 and 5, then the total
    } entries[] = {
        {"100", {"100.00", "-30.00", "70.00"}},
        {"20", {"20.00", "-20.00", "0.00"}},
        {"", {"0.00", "", "0.00"}},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.typed);
        ASSERT_TRUE(enter(w, kDocs, 4, QString::fromLatin1(e.typed)));
        EXPECT_EQ(amounts(w, kDocs).mid(3), e.amounts);
        EXPECT_EQ(amounts(w, kDocs).mid(0, 3), (QStringList{"", "", ""})) << "the other invoice stays";
    }
    EXPECT_FALSE(enter(w, kDocs, 5, "-30")) << "a negative line takes no entry";
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();

    w.AllClick(kDocs);
    EXPECT_EQ(amounts(w, kDocs), (QStringList{"60.00", "-20.00", "200.00", "100.00", "-30.00", "310.00"}));
    w.NoClick(kDocs);
    w.RowDoubleClick(kDocs, 2, frmYscys::fieldOf(kDocs, 3));
    EXPECT_EQ(sink().prompts(), QStringList{"转账金额应大于0"});
    EXPECT_EQ(cell(w, kDocs, 2, 12), "-20.00") << "the copied balance stays";
    w.NoClick(kDocs);

    w.txtTotal->setText("150");
    w.AssignClick();
    EXPECT_EQ(amounts(w, kDocs), (QStringList{"60.00", "-20.00", "110.00", "", "", "150.00"}));
}

// The command through the dispatcher: the window lists an advance and the
// documents of one partner; closing it frees the partner and the claim,
// which another session then takes.
TEST_P(YscysWindowTest, CommandEndToEnd)
{
    const QString pre = advance("70");
    const QString first = doc("100");
    m_modals = std::make_shared<ScriptedModal>();
    g.modalRunner = m_modals;
    g.gWindows = std::make_shared<WindowRegistry>();
    RegisterYscysWindow(*g.gWindows);
    m_main = new frmMain;
    g.gMainForm = m_main.data();
    QStringList seen;
    m_modals->expect(QStringLiteral("frmYscys"), [&](QWidget& widget) {
        auto& w = static_cast<frmYscys&>(widget);
        listPre(w, who());
        listDocs(w, who());
        seen << cell(w, kPre, 1, 0) << cell(w, kDocs, 1, 3) << w.locked();
        seen << (claimsHeld().contains(sideText(side()) + kYscysClaim) ? "claimed" : "free");
        w.cmdCancel->click();
        return 0;
    });
    m_main->m_oMenu_OnCommand(sideText(side()) + QStringLiteral("1020502"), QString(), QString(), QString());
    EXPECT_EQ(seen, (QStringList{pre, first, who(), "claimed"}));
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
    EXPECT_FALSE(lockedByUs(who()));
    EXPECT_TRUE(claimsHeld().isEmpty());
    auto login2 = otherLogin(demo::kUser, sideText(side()), QStringLiteral("PC-2"));
    DocLockSvc elsewhere(login2);
    EXPECT_TRUE(elsewhere.lock(lockType(), "转账", "别人", "PC-2", {who()}));
    clsTask task;
    EXPECT_TRUE(task.TaskBegin(sideText(side()) + kYscysClaim));
    task.TaskEnd(sideText(side()) + kYscysClaim);
}

// "确定" refuses in order, the lists kept: nothing listed on either side,
// the lists of two partners (focus to the partner), no advance amount after
// the partner field was changed (set back to the listed partner), sums a
// cent apart. A posting the ledger refuses shows its reason (16) and
// empties both lists; the partner stays locked.
TEST_P(YscysWindowTest, ManualRefusalsInOrder)
{
    const QString mine = doc("60");
    doc("40");
    advance("100");
    AuditedOtherDoc(db(), side(), second(), "50");
    frmYscys& w = open();
    w.OkClick();
    listPre(w, who());
    w.OkClick();
    listDocs(w, second());
    w.OkClick();
    listDocs(w, who());
    EXPECT_TRUE(lockedByUs(who()));
    w.Edit2[0]->setText(second());
    w.OkClick();
    EXPECT_EQ(w.Edit2[0]->text(), who()) << "set back to the listed partner";
    ASSERT_TRUE(enter(w, kPre, 1, "100"));
    ASSERT_TRUE(enter(w, kDocs, 1, "60"));
    ASSERT_TRUE(enter(w, kDocs, 2, "39.99"));
    w.OkClick();
    const QString pre = ap() ? "预付" : "预收";
    const QString docs = ap() ? "应付" : "应收";
    EXPECT_EQ(sink().prompts(),
              (QStringList{"请您先选择" + pre + "单", "请您先选择" + docs + "单",
                           pre + "款(" + who() + ")与" + docs + "款(" + second() + ")的客户不同",
                           "请您选择输入" + pre + "转账金额", pre + "转账金额不等于" + docs + "转账金额"}));
    for (const auto& m : sink().shown()) EXPECT_EQ(m.flags, 48) << m.prompt.toStdString();
    EXPECT_EQ(cell(w, kDocs, 2, amountCol(kDocs)), "39.99") << "the lists stay after a refusal";
    EXPECT_EQ(posted(), 0);

    // The ledger no longer holds what the list shows: the posting refuses.
    sink().clear();
    ASSERT_TRUE(enter(w, kDocs, 2, "40"));
    db().exec("UPDATE Ap_Detail SET iDAmount = iDAmount / 4, iDAmount_f = iDAmount_f / 4, iCAmount = iCAmount / 4, "
              "iCAmount_f = iCAmount_f / 4 WHERE cVouchID = ? AND cFlag = ?",
              {mine, sideText(side())});
    db().exec("UPDATE Ap_Vouch SET iRAmount = 15, iRAmount_f = 15 WHERE cVouchID = ? AND cFlag = ?", {mine, sideText(side())});
    w.OkClick();
    ASSERT_EQ(sink().prompts().size(), 1) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(sink().shown().back().flags, 16);
    EXPECT_FALSE(sink().shown().back().prompt.trimmed().isEmpty());
    EXPECT_EQ(posted(), 0);
    EXPECT_EQ(w.Grid(kPre).model().Rows(), 2);
    EXPECT_EQ(w.Grid(kDocs).model().Rows(), 2);
    EXPECT_TRUE(lockedByUs(who()));
    EXPECT_EQ(w.lblCust1->text(), who());
}

// A transfer posted from the window: the advance of 100 against 60 and 40,
// the voucher question (YscysNeedZd on) answered Yes opens the general
// ledger's editor on the processing's entries; the lists go, the lock stays.
TEST_P(YscysWindowTest, PostedAndTheVoucherOffered)
{
    const auto previous = InstallVoucherMakingHost([] { return MakeDesktopVoucherHost(); });
    const bool was = g.gSysInfo->YscysNeedZd();
    g.gSysInfo->setOption(QStringLiteral("YscysNeedZd"), QStringLiteral("True"));
    advance("100");
    doc("60");
    doc("40");
    frmYscys& w = open();
    listPre(w, who());
    listDocs(w, who());
    w.AllClick(kPre);
    w.AllClick(kDocs);
    snap(w, ap() ? "yscys-ap-transfer.png" : "yscys-ar-transfer.png");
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
    g.gSysInfo->setOption(QStringLiteral("YscysNeedZd"), was ? QStringLiteral("True") : QStringLiteral("False"));
    EXPECT_GT(posted(), 0) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(sink().prompts().value(0), "是否立即制单");
    EXPECT_EQ(modals, QStringList{"frmPz"}) << sink().prompts().join('|').toStdString();
    EXPECT_GE(lines, 2);
    EXPECT_EQ(w.Grid(kPre).model().Rows(), 2);
    EXPECT_TRUE(lockedByUs(who()));
}

// "自动转账" over the window's partner and a second one: the window's lock
// is let go, each partner posted with its row in "转账信息"; the option off
// asks no voucher question; a second run finds nothing.
TEST_P(YscysWindowTest, AutomaticRunWithItsReport)
{
    advance("100");
    doc("70");
    AuditedAdvance(db(), side(), billType(true), second(), "30");
    AuditedOtherDoc(db(), side(), second(), "50");
    const bool was = g.gSysInfo->YscysNeedZd();
    g.gSysInfo->setOption(QStringLiteral("YscysNeedZd"), QStringLiteral("False"));
    m_modals = std::make_shared<ScriptedModal>();
    g.modalRunner = m_modals;
    frmYscys& w = open();
    listPre(w, who());
    EXPECT_TRUE(lockedByUs(who()));
    w.Edit2[0]->setText(second());
    w.EdtCusPre->setText(who());
    QStringList report;
    QString caption;
    m_modals->expect(QStringLiteral("frmNoImport"), [&](QWidget& d) {
        auto& r = static_cast<frmNoImport&>(d);
        caption = r.windowTitle();
        GridSheet& grid = r.ZORVGrid1();
        for (int i = 1; i < grid.rows(); ++i) report << grid.text(i, 0) + "|" + grid.text(i, 2);
        snap(r, ap() ? "yscys-ap-report.png" : "yscys-ar-report.png");
        return 0;
    });
    w.AutoClick();
    EXPECT_EQ(caption, "转账信息");
    QStringList expected{who() + "|70.00", second() + "|30.00"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(report, expected);
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
    EXPECT_FALSE(lockedByUs(who()));
    EXPECT_TRUE(w.locked().isEmpty());
    EXPECT_EQ(w.Grid(kPre).model().Rows(), 2);
    w.AutoClick();
    g.gSysInfo->setOption(QStringLiteral("YscysNeedZd"), was ? QStringLiteral("True") : QStringLiteral("False"));
    EXPECT_EQ(sink().prompts(), QStringList{"没有匹配的记录"});
}

INSTANTIATE_TEST_SUITE_P(BothSides, YscysWindowTest, ::testing::Values(Side::AR, Side::AP),
                         [](const auto& info) { return info.param == Side::AP ? std::string("AP") : std::string("AR"); });

}  // namespace
}  // namespace arap::test
