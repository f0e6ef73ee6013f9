// The window "应收冲应收" / "应付冲应付" on both sides of the demo company:
// what it lists and how, its refusals through the message sink, the lock
// of the listed partner, and a move posted, kept and undone.
#include "platform/db/Db.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/VouchList.h"
#include "posting/GeneratedBills.h"
#include "posting/UndoList.h"
#include "shell/CurrentSession.h"
#include "shell/clsTask.h"
#include "support/DemoSession.h"
#include "transfers/windows/frmBZ.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace arap::test {
namespace {

const QString kMove = QStringLiteral("iBzAmount");

class BzWindowTest : public DemoSessionFixture, public ::testing::WithParamInterface<Side> {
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
        DemoSessionFixture::TearDown();
    }

    Side side() const { return GetParam(); }
    bool ap() const { return side() == Side::AP; }
    QString source() const { return ap() ? QStringLiteral("V009") : QStringLiteral("C009"); }
    QString target() const { return ap() ? QStringLiteral("V008") : QStringLiteral("C008"); }
    QString lockType() const { return ap() ? QStringLiteral("91") : QStringLiteral("90"); }

    // An audited other document of the partner in the side's direction (or
    // red); its number.
    QString bill(const QString& who, const char* amount, bool red = false, const QString& currency = QStringLiteral("人民币"),
                 const char* rate = "1", const char* date = "2025-03-01")
    {
        const Session s = CurrentSession();
        const QString type = ap() ? QStringLiteral("P0") : QStringLiteral("R0");
        const Money f = Money::parse(QLatin1String(amount), QLocale::c()).value();
        GeneratedBill b;
        QString err;
        Transaction t(db());
        EXPECT_TRUE(CreateBillByBO(s, kGeneratedOtherDocument,
                                   GeneratedHead({{"cVouchType", type}, {"dVouchDate", QLatin1String(date)}, {"cDwCode", who},
                                                  {"cexch_name", currency}, {"iExchRate", QLatin1String(rate)},
                                                  {"bd_c", (ap() != red) ? "False" : "True"},
                                                  {"iAmount", f.multipliedBy(QString::fromLatin1(rate).toDouble(), 2).toString(2)},
                                                  {"iAmount_f", QLatin1String(amount)}, {"cDigest", "货款"}}),
                                   QDomDocument(), b, err, sideText(side())))
            << err.toStdString();
        ApVouchBO bo;
        bo.init(s);
        QString text;
        EXPECT_TRUE(bo.audit(auditCondition(b.cLink, QString(), type, b.cVouchID), text)) << text.toStdString();
        t.commit();
        return b.cVouchID;
    }

    // An audited receipt or payment of the type with one line (kind, amount).
    QString settlement(const QString& type, int kind, const QString& who, const char* amount)
    {
        const Session s = CurrentSession();
        QDomDocument body;
        QDomElement data = body.createElement(QStringLiteral("data"));
        body.appendChild(data);
        QDomElement e = body.createElement(QStringLiteral("row"));
        e.setAttribute(QStringLiteral("iType"), QString::number(kind));
        e.setAttribute(QStringLiteral("cCusVen"), who);
        e.setAttribute(QStringLiteral("iAmt"), QLatin1String(amount));
        e.setAttribute(QStringLiteral("iAmt_f"), QLatin1String(amount));
        data.appendChild(e);
        GeneratedBill b;
        QString err;
        Transaction t(db());
        EXPECT_TRUE(CreateBillByBO(s, kGeneratedCloseBill,
                                   GeneratedHead({{"cVouchType", type}, {"dVouchDate", "2025-03-05"}, {"cDwCode", who},
                                                  {"cexch_name", "人民币"}, {"iExchRate", "1"}, {"iAmount", QLatin1String(amount)},
                                                  {"iAmount_f", QLatin1String(amount)}, {"cSSCode", "2"}}),
                                   body, b, err, sideText(side())))
            << err.toStdString();
        CloseBillBO bo;
        bo.init(s);
        QString text;
        EXPECT_TRUE(bo.audit(billAuditCondition(b.cLink, QString(), type, b.cVouchID), text)) << text.toStdString();
        t.commit();
        return b.cVouchID;
    }

    frmBZ& open()
    {
        m_w = std::make_unique<frmBZ>();
        clsTask task;
        EXPECT_TRUE(task.TaskBegin(sideText(side()) + kBzClaim));
        m_w->adoptClaim(sideText(side()) + kBzClaim);
        m_w->Start();
        return *m_w;
    }
    void list(frmBZ& w, const QString& who)
    {
        w.edtDw1->setText(who);
        w.FindClick();
    }
    // The list row of a document (numbers are drawn per type: the type
    // tells a receipt from an other document of the same number).
    static int rowOf(const frmBZ& w, const QString& number, const QString& type = QString())
    {
        const VouchListModel& m = w.Grid().model();
        for (int r = 1; r < m.Rows(); ++r) {
            const size_t i = size_t(r - 1);
            if (m.text(r, QStringLiteral("cVouchID")) == number && i < w.sheet().rows.size() &&
                (type.isEmpty() ? !w.sheet().rows[i].typeCode.startsWith(u'4') : w.sheet().rows[i].typeCode == type))
                return r;
        }
        return 0;
    }
    static QString shown(const frmBZ& w, int row, const QString& field) { return w.Grid().model().displayText(row, field); }
    bool lockedByUs(const QString& code) { return g.gDocLockSvc->holder(lockType(), code).has_value(); }
    int merged() { return db().scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = 'BZ'").toInt(); }
    void snap(QWidget& w, const char* name)
    {
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        w.resize(1180, 560);
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QDir(dir).filePath(QLatin1String(name))));
        w.hide();
    }

    std::unique_ptr<frmBZ> m_w;
};

// Opening: the side's captions, kinds 0 and 1 ticked, "全选"/"全消" off.
// Nothing to list: an empty grid, the buttons stay off, "确定" asks for
// documents; the listing's refusals in their order.
TEST_P(BzWindowTest, OpeningNothingListedAndTheListingsRefusals)
{
    frmBZ& w = open();
    EXPECT_EQ(w.windowTitle(), ap() ? "应付冲应付" : "应收冲应收");
    EXPECT_EQ(w.ChkType[1]->text(), ap() ? "其他应付款" : "其他应收款");
    EXPECT_EQ(w.ChkType[2]->text(), ap() ? "预付款" : "预收款");
    EXPECT_TRUE(w.ChkType[0]->isChecked() && w.ChkType[1]->isChecked());
    EXPECT_FALSE(w.ChkType[2]->isChecked() || w.ChkType[3]->isChecked());
    EXPECT_EQ(w.property("HelpContextID").toLongLong(), ap() ? 35005004 : 34006004);
    w.OkClick();
    EXPECT_TRUE(sink().prompts().isEmpty()) << "before any list";

    w.FindClick();
    w.edtDate->setText("2025/12/31");
    list(w, source());
    w.edtDate->setText("2025/03/15");
    for (QCheckBox* c : w.ChkType) c->setChecked(false);
    list(w, source());
    w.ChkType[0]->setChecked(true);
    list(w, source());
    EXPECT_EQ(sink().prompts(), (QStringList{"请您选择输入转出户", "转账日期应小于等于本会计日", "至少选择一种并账类型"}));
    EXPECT_EQ(w.Grid().model().Rows(), 1);
    EXPECT_FALSE(w.cmdAll->isEnabled());
    EXPECT_FALSE(w.cmdNone->isEnabled());
    sink().clear();
    w.OkClick();
    EXPECT_EQ(sink().prompts(), QStringList{"请您选择要并账的单据"});
}

// A red document lists negative in red and takes only a negative amount;
// a receipt or payment of the counter type among the advances is negated
// in red on the side of receipts. The totals follow by direction.
TEST_P(BzWindowTest, RedRowsAndCounterTypeAdvances)
{
    const QString blue = bill(source(), "300");
    const QString red = bill(source(), "40", true);
    const QString counter = settlement(ap() ? "48" : "49", 1, source(), "25");
    frmBZ& w = open();
    w.ChkType[2]->setChecked(true);
    list(w, source());
    const VouchListModel& m = w.Grid().model();
    const int r = rowOf(w, red);
    const int c = rowOf(w, counter, ap() ? "48" : "49");
    ASSERT_TRUE(r && c && rowOf(w, blue));
    EXPECT_EQ(shown(w, r, "iRAmount_f"), "-40.00");
    EXPECT_EQ(shown(w, r, "cDir"), ap() ? "贷" : "借");
    EXPECT_EQ(m.data(m.index(r - 1, m.columnOf("cVouchID")), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_FALSE(m.data(m.index(rowOf(w, blue) - 1, m.columnOf("cVouchID")), Qt::ForegroundRole).isValid());
    EXPECT_EQ(shown(w, c, "iRAmount_f"), "-25.00");
    EXPECT_EQ(shown(w, c, "cDir"), ap() ? "借" : "贷");
    EXPECT_TRUE(w.cmdAll->isEnabled());
    // Every document and both total rows are shown; the list's own totals row is not.
    for (int row = 0; row < m.rowCount(); ++row)
        EXPECT_EQ(w.Grid().view()->isRowHidden(row), row == m.rowCount() - 1) << row;

    EXPECT_FALSE(w.Grid().model().editCell(r, kMove, "10"));
    EXPECT_EQ(sink().prompts(), QStringList{"并账金额非法！"});
    EXPECT_EQ(sink().shown().back().flags, 16);
    EXPECT_TRUE(w.Grid().model().editCell(r, kMove, "-10"));
    EXPECT_EQ(shown(w, r, kMove), "-10.00");
    w.RowDoubleClick(rowOf(w, blue), "cVouchID");
    const int rows = m.Rows();
    EXPECT_EQ(m.text(rows - 2, "cTypeName"), "  借方合计");
    EXPECT_EQ(m.text(rows - 1, "cTypeName"), "  贷方合计");
    const int own = ap() ? rows - 1 : rows - 2;
    EXPECT_EQ(shown(w, own, kMove), "290.00");
    w.NoneClick();
    EXPECT_EQ(shown(w, own, kMove), "0.00");
    w.AllClick();
    EXPECT_EQ(shown(w, own, kMove), "260.00");
    EXPECT_EQ(shown(w, ap() ? rows - 2 : rows - 1, kMove), "-25.00");
}

// Listing another partner locks him before the first is let go; when
// another user holds him the list and the lock stay on the first. Closing
// lets the partner and the claim go.
TEST_P(BzWindowTest, TheListedPartnerIsLocked)
{
    const QString mine = bill(source(), "100");
    bill(target(), "70");
    auto other = otherLogin(demo::kUser, sideText(side()), QStringLiteral("PC-2"));
    DocLockSvc theirs(other);
    ASSERT_TRUE(theirs.lock(lockType(), "转账", "别人", "PC-2", {target()}));
    frmBZ& w = open();
    list(w, source());
    EXPECT_TRUE(lockedByUs(source()));
    list(w, target());
    EXPECT_EQ(sink().prompts(), QStringList{target() + "被其他用户锁定"});
    EXPECT_TRUE(rowOf(w, mine)) << "the old list stays";
    EXPECT_EQ(w.lockedPartner(), source());
    EXPECT_TRUE(lockedByUs(source()));
    ASSERT_TRUE(theirs.unlock(lockType(), {target()}));
    list(w, target());
    EXPECT_FALSE(rowOf(w, mine));
    EXPECT_EQ(w.lockedPartner(), target());
    EXPECT_FALSE(lockedByUs(source()));
    EXPECT_TRUE(claimsHeld().contains(sideText(side()) + kBzClaim));
    w.close();
    EXPECT_FALSE(lockedByUs(target()));
    EXPECT_FALSE(claimsHeld().contains(sideText(side()) + kBzClaim));
}

// "确定" refuses, before anything is posted: a foreign currency without a
// rate, a date typed after the list that the list would have refused.
TEST_P(BzWindowTest, RefusalsAtConfirmation)
{
    const QString usd = bill(source(), "100", false, "美元", "7.1");
    frmBZ& w = open();
    w.cmdBz->setCurrentText("美元");
    w.CurrencyClick();
    EXPECT_TRUE(w.edtRate->isEnabled());
    list(w, source());
    ASSERT_TRUE(rowOf(w, usd));
    w.RowDoubleClick(rowOf(w, usd), "cVouchID");
    w.edtDw2->setText("NOPE");
    w.OkClick();
    w.edtDw2->setText(target());
    w.edtRate->clear();
    w.OkClick();
    w.edtRate->setText("7.1");
    w.edtDate->setText("2025/07/01");
    w.OkClick();
    EXPECT_EQ(sink().prompts(), (QStringList{ap() ? "供应商非法" : "客户非法", "请输入合法汇率！", "转账日期应小于等于本会计日"}));
    EXPECT_EQ(merged(), 0);
    EXPECT_TRUE(rowOf(w, usd)) << "the list stays after a refusal";
    w.cmdBz->setCurrentIndex(0);
    w.CurrencyClick();
    EXPECT_FALSE(w.edtRate->isEnabled());
    EXPECT_TRUE(w.edtRate->text().isEmpty());
}

// A move posted through the window: "是否立即制单" answered No, the pairs
// written, the list emptied and the partner kept; a failed posting says
// why on its second line and keeps the lock; the undo restores the rows.
TEST_P(BzWindowTest, MovePostedThenUndone)
{
    const QString whole = bill(source(), "300");
    const QString part = bill(source(), "200");
    const int before = db().scalar("SELECT COUNT(*) FROM Ap_Detail").toInt();
    frmBZ& w = open();
    list(w, source());
    w.RowDoubleClick(rowOf(w, whole), "cVouchID");
    ASSERT_TRUE(w.Grid().model().editCell(rowOf(w, part), kMove, "50"));
    w.edtDw2->setText(target());
    snap(w, ap() ? "bz-ap.png" : "bz-ar.png");
    sink().expect("是否立即制单", 7);
    w.OkClick();
    EXPECT_EQ(sink().prompts(), QStringList{"是否立即制单"});
    EXPECT_EQ(sink().shown().back().flags, 36);
    EXPECT_EQ(merged(), 4);
    EXPECT_EQ(w.Grid().model().Rows(), 1);
    EXPECT_TRUE(lockedByUs(source()));
    const QString number = db().scalar("SELECT MAX(cCancelNo) FROM Ap_Detail WHERE cProcStyle = 'BZ'").toString();
    // The target's ledger holds what was moved, the source the rest.
    const auto held = [&](const QString& who, const QString& number) {
        return Money::fromVariant(db().scalar("SELECT SUM(iDAmount_f) - SUM(iCAmount_f) FROM Ap_Detail WHERE cFlag = ? "
                                              "AND cDwCode = ? AND cCoVouchID = ?",
                                              {sideText(side()), who, number}))
            .toString(2);
    };
    const QString sign = ap() ? "-" : "";
    EXPECT_EQ(held(target(), whole), sign + "300.00");
    EXPECT_EQ(held(target(), part), sign + "50.00");
    EXPECT_EQ(held(source(), part), sign + "150.00");
    EXPECT_EQ(held(source(), whole), "0.00");

    // The ledger no longer holds what the list shows: nothing posted.
    list(w, source());
    w.RowDoubleClick(rowOf(w, part), "cVouchID");
    const QString own = (ap() ? "JZP0" : "JZR0") + part;
    db().exec("UPDATE Ap_Detail SET iDAmount = iDAmount / 4, iDAmount_f = iDAmount_f / 4, iCAmount = iCAmount / 4, "
              "iCAmount_f = iCAmount_f / 4 WHERE cCancelNo = ?",
              {own});
    sink().clear();
    w.OkClick();
    EXPECT_EQ(sink().prompts(), QStringList{"记账失败\n单据未结算金额不足，不能处理。"});
    EXPECT_EQ(merged(), 4);
    EXPECT_TRUE(lockedByUs(source()));
    db().exec("UPDATE Ap_Detail SET iDAmount = iDAmount * 4, iDAmount_f = iDAmount_f * 4, iCAmount = iCAmount * 4, "
              "iCAmount_f = iCAmount_f * 4 WHERE cCancelNo = ?",
              {own});

    const UndoRunAnswer undone = UndoMarkedRow(CurrentSession(), "BZ", number, "并账");
    EXPECT_EQ(undone.outcome, UndoRunAnswer::Undone) << undone.answer.text.toStdString();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Detail").toInt(), before);
}

INSTANTIATE_TEST_SUITE_P(BothSides, BzWindowTest, ::testing::Values(Side::AR, Side::AP),
                         [](const auto& p) { return sideText(p.param).toStdString(); });

}  // namespace
}  // namespace arap::test
