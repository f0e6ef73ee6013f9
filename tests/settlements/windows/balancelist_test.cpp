// The contract settlement filter and list on the demo company's
// settlements: the condition the filter builds, its boxes and refusals,
// the list's rows, batch audit and cancel audit with their windows, the
// contract viewer and the claims the list gives back.
#include "platform/contract/ContractSettlements.h"
#include "platform/contract/windows/PVisit.h"
#include "platform/db/Db.h"
#include "platform/suite/ListCondition.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/Login.h"
#include "platform/ui/VouchList.h"
#include "settlements/windows/frmBalanceList.h"
#include "settlements/windows/frmBalanceQuery.h"
#include "shell/clsTask.h"
#include "shell/GridSheet.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"
#include "support/DemoSession.h"
#include "support/ModalScript.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedRefer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Puts the settlement filter and the settlement list through their work on a seeded demo database.
// The fixture logs in, adds the settlements and starts a filter; openList then turns the filter's
// boxes into an XML condition and hands it to a new list. Tests tick rows or move the current row,
// trigger an action and compare the grid, the database and the claims held. Answers to modal
// windows have to be planned before the action that raises them, because they run while that
// action is still in progress.
class BalanceListTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        loginSupervisor();
        // The settlements go in before the filter starts, so both windows find the rows from the
        // beginning.
        AddDemoSettlements(db(), kYear);
        filter = std::make_unique<frmBalanceQuery>();
        filter->Start();
    }
    void TearDown() override
    {
        // The list goes first, then the filter, both before the base ends the session they work
        // in. A test that opened no list, or dropped it itself, leaves an empty pointer here, and
        // resetting that does nothing.
        list.reset();
        filter.reset();
        // The scripts are checked once both windows are gone, so a dialog raised while closing
        // still falls within the plan.
        m_modals->verifyPlanUsed();
        dialogs.verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }
    // The list of the filter's condition as "确认" would open it.
    frmBalanceList& openList(bool withAudited = false)
    {
        if (withAudited) filter->chkChecked->setChecked(true);
        // A new filter starts with 1 March of kYear as its lower date. Clearing the box drops that
        // bound, so settlements of January and February are listed too.
        filter->txtBalanceDate1->clear();
        list = std::make_unique<frmBalanceList>();
        // The condition is passed as text taken at this moment; changing a box of the filter
        // afterwards does not alter what the list loads.
        list->XmlCondition = filter->BuildCondition().toXml();
        list->Start();
        // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand
        // in a function that answers a reference.
        EXPECT_TRUE(list->LoadVDate());
        return *list;
    }
    VouchListModel& model() { return list->Grid().model(); }
    QStringList numbers()
    {
        QStringList out;
        // Row 0 is the heading, so the search starts at 1; isDataRow keeps grid rows that are no
        // settlement out of the result.
        for (int row = 1; row < model().Rows(); ++row)
            if (model().isDataRow(row)) out << model().text(row, "cVouchID");
        return out;
    }
    // Answers the grid row of a settlement, or 0 when it is not listed. 0 cannot be mistaken for a
    // hit because the search starts at 1. Tests look the row up anew each time instead of keeping
    // it across a reload.
    int rowOf(const QString& number)
    {
        for (int row = 1; row < model().Rows(); ++row)
            if (model().isDataRow(row) && model().text(row, "cVouchID") == number) return row;
        return 0;
    }
    // Reads the auditor from the table and not from the grid, so a test can tell a stored audit
    // from one that is merely displayed. NULL comes back as an empty string, which is why an
    // unaudited settlement compares equal to "".
    QString auditor(const char* number)
    {
        return db().scalar("SELECT cAdmin FROM CM_Balance WHERE cBalanceID = ?", {QString::fromLatin1(number)}).toString();
    }
    void screenshot(QWidget* w, const char* name)
    {
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        // Without the variable the helper leaves before it resizes or shows anything, so an
        // ordinary run is not affected by it.
        if (dir.isEmpty()) return;
        w->resize(w == list.get() ? 1300 : w->sizeHint().width(), w == list.get() ? 420 : w->sizeHint().height());
        w->show();
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QLatin1String(name))));
    }

    std::unique_ptr<frmBalanceQuery> filter;
    std::unique_ptr<frmBalanceList> list;
    // Shared with g.modalRunner: the windows reach the script through g, while the test keeps this
    // handle to check the plan at the end.
    std::shared_ptr<ScriptedModal> m_modals;
    ModalScript dialogs;
};

TEST_F(BalanceListTest, EmptyFilterConditionAndItsElements)
{
    const ListCondition c = filter->BuildCondition();
    QStringList names;
    for (const ListCondition::Element& e : c.elements()) names << e.name;
    // Comparing string lists compares their order too, so an element that moves fails here just as
    // a missing one does.
    EXPECT_EQ(names, (QStringList{"cDwCode", "dVouchDate", "iAmount_f", "iAmount", "cContractID", "cVouchID", "bChecked",
                                  "bNoChecked"}));
    EXPECT_EQ(c.attribute("type"), "1");
    EXPECT_EQ(c.attribute("bReport"), "TRUE");
    EXPECT_EQ(c.element("dVouchDate")->start, QStringLiteral("%1-03-01").arg(kYear));
    // The customer range has its element even though nothing was typed; what is missing is its
    // bound. Code reading the condition must therefore test start and not just the element.
    EXPECT_FALSE(c.element("cDwCode")->start);
    EXPECT_EQ(c.element("bChecked")->value, "0");
    EXPECT_EQ(c.element("bNoChecked")->value, "1");
    screenshot(filter.get(), "contract-settlement-filter.png");

    struct Case {
        int direction;
        std::optional<QString> bplus;
    };
    // The value is not the index: index 0 writes no bplus element at all, index 1 writes "1" and
    // index 2 writes "0".
    for (const Case& k : {Case{0, std::nullopt}, Case{1, "1"}, Case{2, "0"}}) {
        filter->CboDirection->setCurrentIndex(k.direction);
        const auto e = filter->BuildCondition().element("bplus");
        // Comparing optionals keeps an absent element apart from one with an empty value.
        EXPECT_EQ(e ? std::optional<QString>(e->value) : std::nullopt, k.bplus) << k.direction;
    }
    // A type entry "01 name" gives its code; the currency, maker and ranges as chosen.
    ASSERT_GT(filter->cboContractType->count(), 1);
    filter->cboContractType->setCurrentIndex(1);
    EXPECT_EQ(filter->cboContractType->currentText(), "01 产品销售");
    // Typed with a thousands separator, which the condition drops: "1,000" becomes "1000".
    filter->txtAmount1->setText("1,000");
    filter->txtContractID1->setText("HT");
    const ListCondition chosen = filter->BuildCondition();
    EXPECT_EQ(chosen.element("cContractType")->value, "01");
    EXPECT_EQ(chosen.element("iAmount")->start, "1000");
    EXPECT_EQ(chosen.element("cContractID")->start, "HT");
    // One typed bound stays one bound; the filter does not copy the start into the end.
    EXPECT_FALSE(chosen.element("cContractID")->end);
}

TEST_F(BalanceListTest, AuditBoxesAndAuditorAreCoupled)
{
    EXPECT_FALSE(filter->CboCheckMan->isEnabled());
    filter->chkChecked->setChecked(true);
    EXPECT_TRUE(filter->CboCheckMan->isEnabled());
    // Entry 1 is a real auditor, so the condition gains cCheckMan; with entry 0 it has none.
    filter->CboCheckMan->setCurrentIndex(1);
    EXPECT_TRUE(filter->BuildCondition().element("cCheckMan"));
    // Both boxes are ticked at this point, so letting one go leaves the other as it is.
    filter->chkNoCheck->setChecked(false);
    EXPECT_TRUE(filter->chkChecked->isChecked());
    // This unticks the last ticked box. The filter answers by ticking the unaudited one itself,
    // putting the auditor back to entry 0 and disabling it, so that no auditor is left over in the
    // condition.
    filter->chkChecked->setChecked(false);
    EXPECT_TRUE(filter->chkNoCheck->isChecked());
    EXPECT_EQ(filter->CboCheckMan->currentIndex(), 0);
    EXPECT_FALSE(filter->CboCheckMan->isEnabled());
    EXPECT_FALSE(filter->BuildCondition().element("cCheckMan"));
}

TEST_F(BalanceListTest, CheckInputNormalisesAndRefuses)
{
    filter->txtDwCode1->setText("上海东方机电设备有限公司");
    filter->txtBalanceDate2->setText(QStringLiteral("%1.3.31").arg(kYear));
    // CheckInput does more than judge: it rewrites the boxes. The full customer name becomes C001,
    // and a date typed as year.3.31 becomes year/03/31 with the month padded.
    EXPECT_TRUE(filter->CheckInput());
    EXPECT_EQ(filter->txtDwCode1->text(), "C001");
    EXPECT_EQ(filter->txtBalanceDate2->text(), QStringLiteral("%1/03/31").arg(kYear));
    struct Case {
        QLineEdit* box;
        const char* text;
        const char* refusal;
    };
    const QList<Case> cases{{filter->txtDwCode2, "无此客户", "客户非法！"},
                            {filter->txtBalanceDate1, "13/45", "日期非法！"},
                            {filter->txtAmount_f2, "12x", "金额不合法！"},
                            {filter->txtDep, "99", "部门非法！"},
                            {filter->txtPsn, "无此人", "业务员非法！"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        // The box gets its former text back at the end of the pass, so each case has a single
        // wrong box and its refusal cannot come from an earlier one.
        const QString kept = c.box->text();
        c.box->setText(QString::fromUtf8(c.text));
        // Earlier prompts are dropped; otherwise a refusal from a previous case could satisfy the
        // check below.
        sink().clear();
        EXPECT_FALSE(filter->CheckInput());
        EXPECT_TRUE(sink().sawPrompt(QString::fromUtf8(c.refusal))) << sink().prompts().join('|').toStdString();
        c.box->setText(kept);
    }
}

TEST_F(BalanceListTest, ContractReferenceListsTheSidesOwnKindOfTheChosenType)
{
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;
    const QString ys = QStringLiteral("HT%1-YS-001").arg(kYear);
    // Planned before the click, since the reference window is answered within it. The first listed
    // contract, index 0, is taken.
    refer->choose(QString(), {0});
    filter->cmdContractID2->click();
    EXPECT_EQ(Column(refer->last().listed, "strContractID"), QStringList{ys}) << "no sales contract";
    EXPECT_EQ(refer->last().filterText, "strContractKind='应收类合同'");
    EXPECT_EQ(filter->txtContractID2->text(), ys);
    filter->cboContractType->setCurrentIndex(1);  // 01, a sales type
    filter->txtContractID1->clear();
    refer->cancel();
    filter->cmdContractID1->click();
    // The contract listed a moment ago is of the right kind but not of type 01, so adding the type
    // condition leaves nothing.
    EXPECT_EQ(refer->last().listed.recordCount(), 0);
    EXPECT_EQ(refer->last().filterText, "strContractKind='应收类合同' and strContractType='01'");
    // A cancelled reference leaves its box as it was, here empty.
    EXPECT_EQ(filter->txtContractID1->text(), "");
}

TEST_F(BalanceListTest, OkTakesTheListClaimAgainAndHandsTheCondition)
{
    QString handed;
    // Stands in for opening the list: it merely records the condition, so the claim taken by
    // Confirm stays held with no window to give it back.
    filter->listOpener = [&](const QString& condition) { handed = condition; };
    filter->Confirm();
    EXPECT_TRUE(claimsHeld().contains("AR21102"));
    // Pressed again while the list holds it: no refusal of its own.
    handed.clear();
    filter->Confirm();
    EXPECT_FALSE(handed.isEmpty());
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(ListCondition::fromXml(handed)->element("bNoChecked")->value, "1");
}

TEST_F(BalanceListTest, ListShowsTheSidesSettlementsAndAuditsTickedRows)
{
    openList();
    EXPECT_EQ(numbers(), (QStringList{"JS0001", "JS0002", "JS0003"})) << "unaudited daily ones of the side";
    EXPECT_EQ(list->windowTitle(), "合同结算单列表");
    EXPECT_EQ(model().text(rowOf("JS0002"), "cContractName"), "伺服驱动器供货合同");
    screenshot(list.get(), "contract-settlement-list.png");

    model().setTicked(rowOf("JS0001"), true);
    model().setTicked(rowOf("JS0003"), true);
    // Starts at -1, so that a count window which never came cannot pass for one with no failures.
    int failures = -1;
    dialogs.expect("frmRmtMsg", [&](QDialog&) {
        // The heading row is taken off, which leaves the number of failures.
        failures = list->failureList()->ZORVGrid1().rows() - 1;
        return 1;
    });
    list->ButtonClick("Sign");
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(auditor("JS0001"), "李秀英");
    EXPECT_EQ(auditor("JS0003"), "李秀英");
    EXPECT_EQ(auditor("JS0002"), "");
    // The grid shows the new auditor without the test reloading it, and the audited rows have lost
    // their ticks.
    EXPECT_EQ(model().text(rowOf("JS0001"), "cCheckMan"), g.userName);
    EXPECT_TRUE(model().tickedRows().isEmpty());
    EXPECT_FALSE(claimsHeld().contains("AR050101"));

    // A refused cancel audit is listed as kind 2 with the service's reason.
    const QString guid = db().scalar("SELECT balancesguid FROM CM_Balances WHERE cBalanceID = 'JS0001'").toString();
    // A later movement that refers to the guid of JS0001 is what makes the service refuse its
    // cancel audit. JS0003 gets none, so the batch has one row of each outcome.
    db().insertRow("arap_ContractMove", {{"balancesguid", guid}, {"decrmb", Money::fromWhole(1)}, {"decmoney", Money::fromWhole(1)}});
    model().setTicked(rowOf("JS0001"), true);
    model().setTicked(rowOf("JS0003"), true);
    int kind = -1;
    QString failed;
    dialogs.expect("frmRmtMsg", [&](QDialog&) {
        kind = list->failureList()->iType;
        const auto& grid = list->failureList()->ZORVGrid1();
        QStringList cells;
        // The first failure stands in row 1; its three cells are the kind of document, the number
        // and the reason.
        for (int c = 0; c < 3; ++c) cells << grid.text(1, c);
        failed = cells.join('\t');
        return 1;
    });
    list->ButtonClick("CancelSign");
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(failed, "合同结算单\tJS0001\t已做过后续处理，不能弃审。");
    EXPECT_EQ(auditor("JS0001"), "李秀英");
    // One refused row does not stop the batch: JS0001 keeps its auditor while JS0003 loses its
    // own.
    EXPECT_EQ(auditor("JS0003"), "");
}

TEST_F(BalanceListTest, RefusedBatchClaimDoesNothing)
{
    openList();
    // Month-end running elsewhere excludes the batch claim.
    auto other = otherLogin(demo::kSupervisor, "AR", "PC-OTHER");
    // Must succeed for the test to mean anything; without the other login's claim the batch would
    // simply run.
    ASSERT_TRUE(other->FunctionClaim("AR0509", kClaimTake)) << other->LastErrorText().toStdString();
    model().tickAll();
    list->BatchSign(false);
    EXPECT_EQ(auditor("JS0001"), "");
    EXPECT_FALSE(list->failureList()) << "no batch ran";
    // The ticks survive a refused claim, so the same selection can be tried again.
    EXPECT_FALSE(model().tickedRows().isEmpty());
    EXPECT_TRUE(sink().sawPrompt("月末结账")) << sink().prompts().join('|').toStdString();
    EXPECT_FALSE(claimsHeld().contains("AR050101"));
}

TEST_F(BalanceListTest, ContractAndCardFromARow)
{
    openList();
    // A row without a contract: nothing after the rights test.
    db().exec("UPDATE CM_Balance SET strContractID = NULL WHERE cBalanceID = 'JS0003'");
    // The grid holds the values of its last load, so the contract number emptied in the table
    // shows up only after loading again.
    list->LoadVDate();
    list->Grid().setCurrentRow(rowOf("JS0003"));
    list->OpenContract();
    EXPECT_FALSE(list->contractViewer());
    EXPECT_FALSE(claimsHeld().contains("AR060108"));

    list->Grid().setCurrentRow(rowOf("JS0001"));
    list->OpenContract();
    ASSERT_TRUE(list->contractViewer());
    EXPECT_TRUE(list->contractViewer()->readOnly());
    EXPECT_EQ(list->contractViewer()->field("strContractName"), "数控机床销售合同");
    EXPECT_EQ(list->contractViewer()->settlements()->rowCount(), 2) << "JS0001 and the opening QC0001";
    EXPECT_FALSE(claimsHeld().contains("AR060108"));

    // A row without a number opens no card and keeps no claim.
    model().bind(RecordSet({"cVouchID", "cContractID"}, {{"", "X"}}));
    list->Grid().setCurrentRow(1);
    list->OpenVouchCard();
    EXPECT_FALSE(claimsHeld().contains("AR21101"));
    // A QPointer turns null when its object is deleted, so it can still be read after the list has
    // gone.
    QPointer<PVisit> viewer = list->contractViewer();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    list.reset();
    // Deletions asked for with deleteLater wait for an event loop that does not run here, so they
    // are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(viewer && viewer->isVisible()) << "the viewer is shut down with the list";
}

}  // namespace
}  // namespace arap::test
