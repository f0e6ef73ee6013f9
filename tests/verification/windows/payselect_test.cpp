// Payment selection on the demo company's payables: the condition dialog
// (vendors and their locks, the claim, the checks, the currency and quick
// locate), the list (discount and amount edits, toggles, sorting,
// the total) and the payment window (rows per vendor, style and account
// cells, generation).
#include "platform/db/Db.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/Login.h"
#include "platform/ui/VouchList.h"
#include "posting/GeneratedBills.h"
#include "shell/CurrentSession.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/MessageShot.h"
#include "support/ScriptedModal.h"
#include "verification/windows/frmExport.h"
#include "verification/windows/frmFilter.h"
#include "verification/windows/frmPayBill.h"
#include "verification/windows/frmSelectPay.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Drives the payment windows through their public methods and widgets, without an event loop.
// SetUp logs in and creates the list window; a test then posts documents with payable(), opens a
// condition dialog on that list with dialog(), picks vendors with choose() and confirms with
// Sure(), after which the list's grid is read and edited through rowOf(), cell() and edit(). The
// payment window is modal, so a test must plan a callback in m_modals before it clicks "Sure" on
// the list. Messages land in the sink, which tests clear before a step whose prompt they check.
class PaySelectTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        // The runner is shared with m_modals, so callbacks planned there during a test are the
        // ones used when a window is opened modally.
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterVerificationWindows(*g.gWindows);
        loginSupervisor(QStringLiteral("AP"));
        // Clears the existing detail rows, so the amounts a test expects come only from documents
        // it posts itself.
        db().exec(QStringLiteral("DELETE FROM Ap_Detail"));
        list = new frmSelectPay;
        // The list deletes itself once closed, which is why it is created with a bare new and
        // watched through a QPointer rather than owned by the fixture.
        list->setAttribute(Qt::WA_DeleteOnClose, true);
    }
    void TearDown() override
    {
        if (list) list->close();
        // Closing only posts the deletion, and no event loop runs here to carry it out. Sending
        // the deferred deletes now destroys the list while the session and database of the base
        // fixture still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_modals->verifyPlanUsed();
        sink().verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    // An audited payable document "P0" of the vendor on 2025-03-07 with
    // the payment terms; its number.
    QString payable(const QString& vendor, const char* amount, bool credit = true, const QString& payCode = "01")
    {
        // Creation and audit share one transaction that is committed only at the end. The rate is
        // 1, so the same amount serves as the local and the foreign one. A failed EXPECT does not
        // stop the helper: the test goes on and reports further failures from there.
        const Session s = CurrentSession();
        GeneratedBill bill;
        QString err;
        Transaction t(db());
        EXPECT_TRUE(CreateBillByBO(s, kGeneratedOtherDocument,
                                   GeneratedHead({{"cVouchType", "P0"}, {"dVouchDate", "2025-03-07"}, {"cDwCode", vendor},
                                                  {"cexch_name", "人民币"}, {"iExchRate", "1"}, {"bd_c", credit ? "False" : "True"},
                                                  {"iAmount", amount}, {"iAmount_f", amount}, {"cPayCode", payCode},
                                                  {"cDigest", "货款"}}),
                                   QDomDocument(), bill, err, QStringLiteral("AP")))
            << err.toStdString();
        ApVouchBO bo;
        bo.init(s);
        QString text;
        // The audit finds the document by the link and number that the creation put into bill, so
        // it has to come second.
        EXPECT_TRUE(bo.audit(auditCondition(bill.cLink, QString(), QStringLiteral("P0"), bill.cVouchID), text))
            << text.toStdString();
        t.commit();
        return bill.cVouchID;
    }

    // Each call builds a new dialog on the same list and then destroys the previous one, so a
    // reference from an earlier call must not be used any more. The dates are set after Start(),
    // which makes them independent of what Start() fills in. 2025/03/12 is five days after the
    // date payable() gives its documents, within the ten days of the discount terms.
    frmFilter& dialog()
    {
        m_filter = std::make_unique<frmFilter>(list.data());
        m_filter->Start();
        m_filter->txtPayDate->setText(QStringLiteral("2025/03/12"));
        m_filter->txtVouchDate->setText(QStringLiteral("2025/03/12"));
        return *m_filter;
    }
    // Sets the state of each item, so vendors missing from codes are deselected, not left as they
    // were. The code is the item text up to the first space; a code that is not in the list
    // selects nothing and raises no error.
    void choose(frmFilter& d, const QStringList& codes)
    {
        for (int i = 0; i < d.List1->count(); ++i)
            d.List1->item(i)->setSelected(codes.contains(d.List1->item(i)->text().section(u' ', 0, 0)));
    }
    // Asks whether the vendor has a holder at all, not who it is. Use it only for vendors that no
    // other login has locked in the test.
    bool lockedHere(const QString& code) { return g.gDocLockSvc->holder(QStringLiteral("91"), code).has_value(); }
    // Finds the nth row of a document, which matters when one document is listed by line. The &&
    // lowers nth only on a matching number, so rowOf(no, 2) passes the first match (2 to 1) and
    // returns the second (1 to 0). Data rows start at 1, which leaves 0 free to mean "not listed".
    int rowOf(const QString& number, int nth = 1)
    {
        const VouchListModel& m = list->Grid().model();
        for (int r = 1; r < m.Rows(); ++r)
            if (m.text(r, QStringLiteral("cVouchID")) == number && --nth == 0) return r;
        return 0;
    }
    // Gives the formatted text, such as "1,000.00", so expectations must carry separators and
    // decimals; an amount not chosen reads as an empty string.
    QString cell(int row, const char* field) { return list->Grid().model().displayText(row, QLatin1String(field)); }
    // Goes through the model's own edit, so the checks and the follow-up changes to other cells
    // run as well; false means the text was refused.
    bool edit(int row, const char* field, const QString& text)
    {
        return list->Grid().model().editCell(row, QLatin1String(field), text);
    }

    // The payment window's rows as "vendor total".
    static QStringList billRows(frmPayBill& pay)
    {
        // The vendor stands first and the total last, so tests can check a row with startsWith and
        // endsWith without depending on the vendor's name between them.
        const VouchListModel& m = pay.Grid().model();
        QStringList out;
        for (int r = 1; r < m.Rows(); ++r) out << m.text(r, QStringLiteral("cDw")) + " " + m.text(r, QStringLiteral("iTotal"));
        return out;
    }

    std::shared_ptr<ScriptedModal> m_modals;
    QPointer<frmSelectPay> list;
    std::unique_ptr<frmFilter> m_filter;
};

// Confirming locks the chosen vendors and takes the claim; re-opening shows
// them chosen; deselecting releases at once; a vendor locked elsewhere is
// reported and deselected while the others are taken; closing the list
// releases everything.
TEST_F(PaySelectTest, VendorsLocksAndTheClaim)
{
    frmFilter& d = dialog();
    choose(d, {"V001", "V002"});
    ASSERT_TRUE(d.Sure());
    EXPECT_TRUE(lockedHere("V001"));
    EXPECT_TRUE(lockedHere("V002"));
    EXPECT_TRUE(claimsHeld().contains(QStringLiteral("AP0503")));
    EXPECT_EQ(list->MyCond().Vends(), (QStringList{"V001", "V002"}));

    // This destroys the first dialog, so the selection shown next must have outlived it.
    frmFilter& again = dialog();
    QStringList shown;
    for (QListWidgetItem* i : again.List1->selectedItems()) shown << i->text().section(u' ', 0, 0);
    EXPECT_EQ(shown, (QStringList{"V001", "V002"}));

    // The second login has its own user and machine, which makes its lock on V003 a foreign one
    // for the session under test.
    auto other = otherLogin(demo::kUser, QStringLiteral("AP"), QStringLiteral("PC-2"));
    DocLockSvc theirs(other);
    ASSERT_TRUE(theirs.lock("91", "结算", "别人", "PC-2", {"V003"}));
    // One confirmation covers four cases: V001 is dropped, V002 kept, V003 refused and V004 newly
    // taken. Sure() still succeeds, because a refused vendor is only left out of the choice.
    choose(again, {"V002", "V003", "V004"});
    ASSERT_TRUE(again.Sure());
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("华冶金属"))) << sink().prompts().join(u'|').toStdString();
    EXPECT_FALSE(lockedHere("V001"));
    EXPECT_TRUE(lockedHere("V004"));
    EXPECT_EQ(list->MyCond().Vends(), (QStringList{"V002", "V004"}));

    // The list object still exists during the checks below, since its deletion is merely posted.
    // The locks and the claim must therefore be released by the closing itself, not by the
    // destructor.
    list->close();
    EXPECT_FALSE(lockedHere("V002"));
    EXPECT_FALSE(lockedHere("V004"));
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AP0503")));
}

// A refused claim gives back the locks it took and keeps the old choice.
TEST_F(PaySelectTest, ARefusedClaimRestoresThePreviousChoice)
{
    auto other = otherLogin(demo::kSupervisor, QStringLiteral("AP"), QStringLiteral("PC-2"));
    // The other login takes the claim first, so Sure() fails after the choice of vendors and not
    // because of it. Nothing had been chosen before, hence the restored choice below is empty.
    ASSERT_TRUE(other->FunctionClaim(QStringLiteral("AP0503"), kClaimTake)) << other->LastErrorText().toStdString();
    frmFilter& d = dialog();
    choose(d, {"V001"});
    EXPECT_FALSE(d.Sure());
    EXPECT_FALSE(lockedHere("V001"));
    EXPECT_EQ(list->MyCond().VendorCount(), 0);
    EXPECT_TRUE(d.List1->selectedItems().isEmpty());
    EXPECT_FALSE(sink().shown().empty());
}

// The checks of "确认", in their order, and what the condition stores.
TEST_F(PaySelectTest, ConfirmChecksAndStores)
{
    // Each entry breaks one rule and keeps the other date acceptable. The last one marks the limit
    // for the document date: with payment on 2025/03/12 the whole of March is open, and 2025/04/01
    // is the first day refused.
    const struct {
        const char* pay;
        const char* doc;
        const char* message;
    } dates[] = {{"", "2025/03/12", "付款日期不能为空！"},
                 {"2026/01/05", "2025/03/12", "付款日期应在本会计年度[2025]内！"},
                 {"2025/04/05", "2025/03/12", "付款日期不能大于当前业务日期"},
                 {"2025/03/12", "", "单据日期不能为空！"},
                 {"2025/03/12", "2025/04/01", "单据日期不能大于付款日期所在月！"}};
    for (const auto& c : dates) {
        frmFilter& d = dialog();
        // A vendor is chosen so that the missing-vendor check cannot be what stops the
        // confirmation.
        choose(d, {"V001"});
        d.txtPayDate->setText(QString::fromUtf8(c.pay));
        d.txtVouchDate->setText(QString::fromUtf8(c.doc));
        sink().clear();
        EXPECT_FALSE(d.Sure()) << c.message;
        EXPECT_TRUE(sink().sawPrompt(QString::fromUtf8(c.message))) << sink().prompts().join(u'|').toStdString();
        // A refusal also brings up the tab with the field at fault: 0 for vendors, 1 for dates, 2
        // for the currency.
        EXPECT_EQ(d.SSTab1->currentIndex(), 1);
        EXPECT_FALSE(lockedHere("V001"));
    }
    // The confirmations above all failed, so the list has stored no vendors and this dialog opens
    // with none chosen.
    frmFilter& d = dialog();
    sink().clear();
    EXPECT_FALSE(d.Sure());
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("至少应选择一个供应商！")));
    EXPECT_EQ(d.SSTab1->currentIndex(), 0);

    // A foreign currency needs a rate; the local one's stays 1.
    const int usd = d.CboExchName->findText(QStringLiteral("美元"));
    // Runs only when the base data has this currency; otherwise findText gives -1 and the block is
    // skipped.
    if (usd >= 0) {
        d.CboExchName->setCurrentIndex(usd);
        d.ChooseCurrency();
        EXPECT_FALSE(d.txtExchRate->isReadOnly());
        d.txtExchRate->clear();
        choose(d, {"V001"});
        sink().clear();
        EXPECT_FALSE(d.Sure());
        EXPECT_TRUE(sink().sawPrompt(QStringLiteral("外币需输入汇率！")));
        EXPECT_EQ(d.SSTab1->currentIndex(), 2);
    }
    d.CboExchName->setCurrentIndex(0);
    d.ChooseCurrency();
    EXPECT_TRUE(d.txtExchRate->isReadOnly());
    EXPECT_EQ(d.txtExchRate->text(), QStringLiteral("1"));
    // The field is read-only for the user but can still be emptied from code. Confirming must
    // store the rate 1 for the local currency all the same, as checked below.
    d.txtExchRate->clear();
    // A document date of an earlier year passes.
    d.txtVouchDate->setText(QStringLiteral("2024/12/31"));
    d.txtArriveDate->setText(QStringLiteral("2025/04/30"));
    d.txtDigest->setText(QStringLiteral("六月货款"));
    choose(d, {"V001"});
    sink().clear();
    ASSERT_TRUE(d.Sure()) << sink().prompts().join(u'|').toStdString();
    const clsSelectPay& c = list->MyCond();
    EXPECT_EQ(c.iExchRate, 1);
    EXPECT_EQ(c.dPayDate, QDate(2025, 3, 12));
    EXPECT_EQ(c.dVouchDate, QDate(2024, 12, 31));
    EXPECT_EQ(c.cArriveDate, QStringLiteral("2025/04/30"));
    EXPECT_EQ(c.cDigest, QStringLiteral("六月货款"));
    EXPECT_TRUE(list->isVisible());
}

// The search starts below the current row, and department and person are checked on leaving the
// field. The department is checked once more on confirming.
TEST_F(PaySelectTest, QuickLocateWrapsAndDepartmentAndPersonAreChecked)
{
    frmFilter& d = dialog();
    ASSERT_GT(d.List1->count(), 3);
    d.Text1->setText(QStringLiteral("钢"));
    // NoUpdate moves the current row without touching the selection, so locating is tested apart
    // from the vendors chosen.
    d.List1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    d.Locate();
    const int first = d.List1->currentRow();
    EXPECT_GT(first, 0);
    EXPECT_TRUE(d.List1->item(first)->text().contains(QStringLiteral("钢")));
    d.List1->setCurrentRow(d.List1->count() - 1, QItemSelectionModel::NoUpdate);
    // From the last row nothing is left below, so the question comes up. After the answer 6 the
    // current row is 0, the top of the list, and not the match found before, which lies further
    // down.
    sink().expect(QStringLiteral("下面没有符合条件的结果了!返回第一条吗？"), 6);
    d.Locate();
    EXPECT_EQ(d.List1->currentRow(), 0);
    EXPECT_TRUE(sink().shown().back().plain);

    d.txtDept->setText(QStringLiteral("不存在"));
    EXPECT_FALSE(d.LeaveDept());
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("此部门不合法，请重新输入。")));
    EXPECT_EQ(d.txtDept->text(), QString());
    // "03" exists, so leaving the field accepts it; that it is not a lowest-level department is
    // only refused by Sure().
    d.txtDept->setText(QStringLiteral("03"));
    EXPECT_TRUE(d.LeaveDept());
    choose(d, {"V001"});
    sink().clear();
    EXPECT_FALSE(d.Sure());
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("非末级部门！")));
    d.txtPsn->setText(QStringLiteral("无此人"));
    EXPECT_FALSE(d.LeavePerson());
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("此业务员不合法，请重新输入。")));
    d.txtPsn->setText(QStringLiteral("004"));
    EXPECT_TRUE(d.LeavePerson());
    EXPECT_TRUE(d.txtPsn->text().startsWith(QStringLiteral("004")));
}

// The list: the discount offered, edits and their refusals, toggles, the
// total and sorting (netting is the engine's, tested there); then the
// payment window and the generation.
TEST_F(PaySelectTest, ChooseAndGenerate)
{
    // Ties style 3 to account 1002 for this currency, while style 1 gets no such row. The payment
    // window below needs both cases.
    db().insertRow(QStringLiteral("Ap_SStyleCode"),
                   {{"cSettleStyle", "3"}, {"cExch_Name", "人民币"}, {"cCode", "1002"}, {"cFlag", "AP"}});
    const QString a = payable("V001", "1000");
    const QString b = payable("V002", "500");
    frmFilter& d = dialog();
    choose(d, {"V001", "V002"});
    ASSERT_TRUE(d.Sure());
    const int ra = rowOf(a);
    ASSERT_GT(ra, 0);
    // Terms "01" (2/10): five days after the document, 2 per cent.
    EXPECT_EQ(cell(ra, "iAgio_f"), QStringLiteral("20.00"));
    // The two limits differ at the edge: a discount equal to the balance of 1000 is already
    // refused, whereas the payment is refused only above it, here by one cent. The separator in
    // "1,000.01" is accepted as part of a number.
    const struct {
        const char* field;
        const char* text;
        const char* message;
    } refusals[] = {{"iDisAmount_f", "-1", "折扣不能为负数！"},
                    {"iDisAmount_f", "1000", "折扣必须小于余额！"},
                    {"iPay_f", "-5", "付款金额不能为负数！"},
                    {"iPay_f", "1,000.01", "付款金额不能大于单据余额！"}};
    for (const auto& c : refusals) {
        sink().clear();
        EXPECT_FALSE(edit(ra, c.field, QString::fromUtf8(c.text))) << c.text;
        EXPECT_TRUE(sink().sawPrompt(QString::fromUtf8(c.message))) << c.text;
    }
    // The discount may exceed the 20.00 offered. The payment follows it: 1000 - 30 = 970.
    EXPECT_TRUE(edit(ra, "iDisAmount_f", QStringLiteral("30")));
    EXPECT_EQ(cell(ra, "iPay_f"), QStringLiteral("970.00"));
    // Clearing the discount keeps the amount to pay.
    EXPECT_TRUE(edit(ra, "iDisAmount_f", QString()));
    EXPECT_EQ(cell(ra, "iPay_f"), QStringLiteral("970.00"));
    EXPECT_TRUE(edit(ra, "iDisAmount_f", QStringLiteral("30")));
    EXPECT_EQ(list->txtSum->text(), QStringLiteral("970.00"));

    // Toggling a row takes the discount offered and the rest.
    const int rb = rowOf(b);
    list->ToggleRow(rb);
    EXPECT_EQ(cell(rb, "iDisAmount_f"), QStringLiteral("10.00"));
    EXPECT_EQ(cell(rb, "iPay_f"), QStringLiteral("490.00"));
    list->ToggleRow(rb);
    EXPECT_EQ(cell(rb, "iPay_f"), QString());
    // A typed amount brings no discount with it, so the total is 970 + 200 = 1,170.00.
    EXPECT_TRUE(edit(rb, "iPay_f", QStringLiteral("200")));
    EXPECT_EQ(list->txtSum->text(), QStringLiteral("1,170.00"));

    // Sorted by amount, confirming regroups by vendor.
    list->SortBy(15);
    EXPECT_TRUE(list->button(QStringLiteral("Sure"))->isEnabled());
    QStringList vendors;
    // The callback runs inside the ButtonClick below, while the payment window is open, and so may
    // fill vendors by reference. The cast relies on the form name given here. Returning 0 leaves
    // without payments, and the choices in the list stay for the second round.
    m_modals->expect(QStringLiteral("frmPayBill"), [&](QWidget& w) {
        auto& pay = static_cast<frmPayBill&>(w);
        VouchListModel& m = pay.Grid().model();
        vendors = billRows(pay);
        // A style without an account leaves the account empty; one with
        // an account fills it.
        EXPECT_TRUE(m.editCell(1, QStringLiteral("cSSCode"), QStringLiteral("1  现金结算")));
        EXPECT_EQ(m.text(1, QStringLiteral("cCode")), QString());
        EXPECT_TRUE(m.editCell(1, QStringLiteral("cSSCode"), QStringLiteral("3  电汇")));
        EXPECT_EQ(m.text(1, QStringLiteral("cCode")), QStringLiteral("1002"));
        sink().clear();
        // Row 1 has its style by now but row 2 has none, and one missing style stops the whole
        // generation.
        EXPECT_FALSE(pay.GeneratePayments());
        EXPECT_TRUE(sink().sawPrompt(QStringLiteral("结算方式不能为空！")));
        return 0;
    });
    list->ButtonClick(QStringLiteral("Sure"));
    ASSERT_EQ(vendors.size(), 2);
    EXPECT_TRUE(vendors[0].startsWith(QStringLiteral("V001")));
    EXPECT_TRUE(vendors[0].endsWith(QStringLiteral("970.00")));
    EXPECT_TRUE(vendors[1].startsWith(QStringLiteral("V002")));
    // The regrouping reaches the list itself, not just the payment window.
    EXPECT_EQ(cell(1, "cDw").left(4), QStringLiteral("V001"));

    // Generate: both vendors paid, the list filled anew.
    m_modals->expect(QStringLiteral("frmPayBill"), [&](QWidget& w) {
        auto& pay = static_cast<frmPayBill&>(w);
        VouchListModel& m = pay.Grid().model();
        const QString style = QStringLiteral("1  现金结算");
        for (int r = 1; r < m.Rows(); ++r) EXPECT_TRUE(m.editCell(r, QStringLiteral("cSSCode"), style));
        EXPECT_TRUE(m.editCell(1, QStringLiteral("cCode"), QString()));
        sink().clear();
        EXPECT_FALSE(m.editCell(1, QStringLiteral("cCode"), QStringLiteral("2202")));
        EXPECT_FALSE(sink().shown().empty());
        // Drops the refusal of account 2202, so that the report of the generation is the only
        // message counted after the window closes.
        sink().clear();
        EXPECT_TRUE(pay.GeneratePayments()) << sink().prompts().join(u'|').toStdString();
        return 1;
    });
    list->ButtonClick(QStringLiteral("Sure"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_CloseBill WHERE cVouchType = '49' AND cCheckMan IS NOT NULL "
                                         "AND cDwCode IN ('V001', 'V002')"))
                  .toInt(),
              2);
    // Before the list empties, every payment is named with its vendor,
    // amount and write-off.
    ASSERT_EQ(sink().shown().size(), 1u) << sink().prompts().join(u'|').toStdString();
    const QString said = sink().shown().front().prompt;
    EXPECT_EQ(sink().shown().front().flags, 64);
    EXPECT_TRUE(said.startsWith(QStringLiteral("已生成 2 张付款单"))) << said.toStdString();
    SnapMessage(sink().shown().front(), "payselect-generated-report.png");
    EXPECT_TRUE(said.contains(QStringLiteral("1,170.00"))) << said.toStdString();
    // One payment can have several detail rows, so the join may return more than two records. The
    // number of each payment and of each write-off must appear in the report.
    const RecordSet made = db().query(QStringLiteral("SELECT b.cVouchID, d.cCancelNo FROM Ap_CloseBill b JOIN Ap_Detail d "
                                                     "ON d.cVouchType = '49' AND d.cVouchID = b.cVouchID AND "
                                                     "d.cProcStyle = '9P' WHERE b.cVouchType = '49' AND "
                                                     "b.cDwCode IN ('V001', 'V002')"));
    ASSERT_GE(made.recordCount(), 2);
    for (int r = 0; r < made.recordCount(); ++r)
        for (const QString& part : {made.at(r, 0).toString(), made.at(r, 1).toString()})
            EXPECT_TRUE(said.contains(part)) << part.toStdString() << " in " << said.toStdString();
    for (const QString& part : {QStringLiteral("V001"), QStringLiteral("V002"), QStringLiteral("970.00"), QStringLiteral("200.00")})
        EXPECT_TRUE(said.contains(part)) << part.toStdString();
    // 500 - 200 leaves 300.00. The other document is gone because 970 paid and 30 discount make up
    // its full 1000.
    EXPECT_EQ(cell(rowOf(b), "iRAmount_f"), QStringLiteral("300.00"));
    EXPECT_EQ(rowOf(a), 0);
    EXPECT_EQ(list->txtSum->text(), QString());
}

// The totals row sums each amount column exactly and follows every choice:
// a row taken, an amount typed, all chosen, all cleared, a sort.
TEST_F(PaySelectTest, TheTotalsRowSumsTheAmountColumnsAndFollowsEachChoice)
{
    // The cents are chosen to show rounding: 2 per cent of 1000.10 is 20.002, offered as 20.00,
    // and of 500.25 it is 10.005, offered as 10.01.
    const QString a = payable("V001", "1000.10");
    const QString b = payable("V002", "500.25");
    frmFilter& d = dialog();
    choose(d, {"V001", "V002"});
    ASSERT_TRUE(d.Sure());
    const VouchListModel& m = list->Grid().model();
    const auto totals = [&] {
        QStringList out;
        for (const char* f : {"iAmount_f", "iRAmount_f", "iAgio_f", "iDisAmount_f", "iPay_f"})
            out << m.displayText(m.TotalsRow(), QLatin1String(f));
        return out;
    };
    // The totals row is the last row of the model.
    const QModelIndex first = m.index(m.rowCount() - 1, m.columnOf(QStringLiteral("cDw")));
    EXPECT_EQ(m.data(first).toString(), QStringLiteral("合计"));
    // Terms 2/10 five days on: 20.00 and 10.01 offered.
    EXPECT_EQ(totals(), (QStringList{"1,500.35", "1,500.35", "30.01", "0.00", "0.00"}));
    list->ToggleRow(rowOf(a));
    EXPECT_EQ(totals(), (QStringList{"1,500.35", "1,500.35", "30.01", "20.00", "980.10"}));
    EXPECT_TRUE(edit(rowOf(b), "iPay_f", QStringLiteral("0.15")));
    EXPECT_EQ(totals().mid(3), (QStringList{"20.00", "980.25"}));
    EXPECT_EQ(list->txtSum->text(), QStringLiteral("980.25"));
    list->SortBy(15);
    EXPECT_EQ(totals().mid(3), (QStringList{"20.00", "980.25"}));
    // Choosing all replaces the typed 0.15 with the full rest: 500.25 - 10.01 = 490.24, and with
    // 980.10 that makes 1,470.34.
    list->SelectAll(true);
    EXPECT_EQ(totals().mid(3), (QStringList{"30.01", "1,470.34"}));
    EXPECT_EQ(list->txtSum->text(), QStringLiteral("1,470.34"));
    // With nothing chosen the totals row shows 0.00, while the sum field is empty.
    list->SelectAll(false);
    EXPECT_EQ(totals().mid(3), (QStringList{"0.00", "0.00"}));
    EXPECT_EQ(list->txtSum->text(), QString());
}

// By line, a purchase invoice with a negative line: the negative line alone
// is never paid; paying the positive line nets the negative one, never
// below zero in all; the payment made settles both lines. The services
// refuse a document with a negative line, so the invoice is stored as its
// rows and audited through the document operations.
TEST_F(PaySelectTest, NegativeLinesAreNettedAndPaidWithTheirDocument)
{
    db().exec(QStringLiteral("UPDATE AccInformation SET cValue = '3' WHERE cSysID = 'AP' AND cName = 'ApHXStyle'"));
    // The option is changed in the database after SetUp has logged in, so a new login is needed
    // for the session to work with it.
    loginSupervisor(QStringLiteral("AP"));
    const QString no = QStringLiteral("NEG0001");
    db().insertRow(QStringLiteral("PurBillVouch"),
                   {{"cPBVCode", no}, {"cPBVBillType", "01"}, {"dPBVDate", QDate(2025, 3, 7)}, {"cVenCode", "V001"},
                    {"cUnitCode", "V001"}, {"cExch_Name", "人民币"}, {"cExchRate", 1.0}, {"bNegative", false},
                    {"cPBVMaker", "采购员"}, {"iNetLock", 0}, {"bFirst", 0}});
    // The key is assigned by the database, so it is read back by the invoice number before the
    // lines can refer to it.
    const qint64 id = db().scalar(QStringLiteral("SELECT PBVID FROM PurBillVouch WHERE cPBVCode = ?"), {no}).toLongLong();
    const QString inv = db().scalar(QStringLiteral("SELECT MIN(cInvCode) FROM Inventory")).toString();
    // The order matters: the positive line is stored first, and both rowOf(no, 2) and the query by
    // ID further down take the negative line to be the second.
    for (const int a : {300, -50})
        db().insertRow(QStringLiteral("PurBillVouchs"), {{"PBVID", id}, {"cInvCode", inv}, {"iPBVQuantity", a > 0 ? 1.0 : -1.0},
                                                        {"iOriSum", Money::fromWhole(a)}, {"iSum", Money::fromWhole(a)}});
    {
        QString text;
        Transaction t(db());
        const DocAnswer a = documentOps(QStringLiteral("01"), CurrentSession())->audit(DocRef{QString::number(id), no, QString(), QString()}, text);
        ASSERT_TRUE(a.ok) << a.reason.toStdString() << text.toStdString();
        t.commit();
    }
    frmFilter& d = dialog();
    choose(d, {"V001"});
    ASSERT_TRUE(d.Sure());
    const int pos = rowOf(no);
    const int neg = rowOf(no, 2);
    ASSERT_GT(pos, 0);
    ASSERT_GT(neg, 0);
    EXPECT_EQ(cell(pos, "iRAmount_f"), QStringLiteral("300.00"));
    EXPECT_EQ(cell(neg, "iRAmount_f"), QStringLiteral("-50.00"));

    list->ToggleRow(neg);
    EXPECT_EQ(cell(neg, "iPay_f"), QString());
    EXPECT_EQ(list->Total(), Money());
    list->ToggleRow(pos);
    EXPECT_EQ(cell(pos, "iPay_f"), QStringLiteral("300.00"));
    EXPECT_EQ(cell(neg, "iPay_f"), QStringLiteral("-50.00"));
    EXPECT_EQ(list->txtSum->text(), QStringLiteral("250.00"));
    // Only as much of the negative line is used as the payment covers: against 30 it gives -30 of
    // its -50, and the total is zero. That is refused on "Sure", as a payment must be above zero.
    EXPECT_TRUE(edit(pos, "iPay_f", QStringLiteral("30")));
    EXPECT_EQ(cell(neg, "iPay_f"), QStringLiteral("-30.00"));
    EXPECT_EQ(list->Total(), Money());
    sink().clear();
    list->ButtonClick(QStringLiteral("Sure"));
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("付款金额大于零时才能付款！")));
    // With 100 the negative line fits in whole, leaving 100 - 50 = 50.00 to pay.
    EXPECT_TRUE(edit(pos, "iPay_f", QStringLiteral("100")));
    EXPECT_EQ(cell(neg, "iPay_f"), QStringLiteral("-50.00"));
    EXPECT_EQ(list->txtSum->text(), QStringLiteral("50.00"));

    QStringList vendors;
    m_modals->expect(QStringLiteral("frmPayBill"), [&](QWidget& w) {
        auto& pay = static_cast<frmPayBill&>(w);
        vendors = billRows(pay);
        EXPECT_TRUE(pay.Grid().model().editCell(1, QStringLiteral("cSSCode"), QStringLiteral("1  现金结算")));
        EXPECT_TRUE(pay.GeneratePayments()) << sink().prompts().join(u'|').toStdString();
        return 1;
    });
    list->ButtonClick(QStringLiteral("Sure"));
    ASSERT_EQ(vendors.size(), 1);
    EXPECT_TRUE(vendors[0].startsWith(QStringLiteral("V001")));
    EXPECT_TRUE(vendors[0].endsWith(QStringLiteral("50.00")));
    // Each line keeps its own settled amount, 100 and -50, although the payment was a single 50.
    const RecordSet lines = db().query(QStringLiteral("SELECT iOriTotal FROM PurBillVouchs WHERE PBVID = ? ORDER BY ID"), {id});
    ASSERT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(lines.at(0, 0).toMoney(), Money::fromWhole(100));
    EXPECT_EQ(lines.at(1, 0).toMoney(), Money::fromWhole(-50));
    // Listed anew: the positive line's rest, the negative line settled.
    EXPECT_EQ(cell(rowOf(no), "iRAmount_f"), QStringLiteral("200.00"));
    // The -50 is used up, so the document is left with one row, the positive line with 300 - 100
    // still open.
    EXPECT_EQ(rowOf(no, 2), 0);
}

// With DispCurAgio off the discount columns are hidden and nothing is
// offered; "可享受折扣" is disabled.
TEST_F(PaySelectTest, WithoutCashDiscounts)
{
    db().exec(QStringLiteral("UPDATE AccInformation SET cValue = 'False' WHERE cSysID = 'AP' AND cName = 'DispCurAgio'"));
    loginSupervisor(QStringLiteral("AP"));
    // The terms are the same "01" that offer 20.00 elsewhere; here the toggle must take the full
    // 1,000.00.
    const QString a = payable("V001", "1000");
    frmFilter& d = dialog();
    EXPECT_FALSE(d.ChkZk->isEnabled());
    choose(d, {"V001"});
    ASSERT_TRUE(d.Sure());
    // A hidden column stays in the grid with width 0, so its field can still be looked up by name.
    EXPECT_EQ(list->Grid().colWidth(QStringLiteral("iDisAmount_f")), 0);
    EXPECT_EQ(list->Grid().colWidth(QStringLiteral("iAgio_f")), 0);
    list->ToggleRow(rowOf(a));
    EXPECT_EQ(cell(rowOf(a), "iPay_f"), QStringLiteral("1,000.00"));
}

}  // namespace
}  // namespace arap::test
