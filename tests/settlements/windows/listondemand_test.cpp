// The processing list and the receipt list over more rows than one window
// (the demo company and 1,500 generated documents): the first window and
// the condition's totals, more rows as the grid scrolls, a header click
// reading the list again in that order, "全选" and the batch reaching every
// row of the condition, the locate bar finding a row not read yet.
#include "platform/db/Db.h"
#include "platform/suite/ListCondition.h"
#include "platform/ui/VouchList.h"
#include "settlements/windows/frmClose.h"
#include "settlements/windows/frmVouch.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"
#include "support/DemoSession.h"
#include "support/ModalScript.h"
#include "support/ScaleData.h"
#include "support/ScriptedModal.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Every test starts logged in with the generated documents in place, then opens one of the two
// lists through openDocuments() or openReceipts(). Expected counts and sums are queried from the
// database, since the demo company has documents besides the 1,500 and no fixed number would hold.
class ListOnDemandTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        loginSupervisor();
        bench::fillScaleSet(db(), 1500);
    }
    void TearDown() override
    {
        // Both windows go before the plans are checked and the session is taken down. There are
        // two plans: m_modals answers what runs through g.modalRunner, dialogs the ones planned
        // with ModalScript.
        docs.reset();
        bills.reset();
        m_modals->verifyPlanUsed();
        dialogs.verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }
    // The other documents of the side, as the filter's "确认" lists them.
    frmVouch& openDocuments(const QString& currency = QString())
    {
        docs = std::make_unique<frmVouch>();
        ListCondition c;
        c.setAttribute(QStringLiteral("type"), QStringLiteral("1"));
        c.addValue(QStringLiteral("cTypeClass"), QStringLiteral("2"));
        if (!currency.isEmpty()) c.addValue(QStringLiteral("cExch_Name"), currency);
        docs->XmlCondition = c.toXml();
        // The condition has to be in place before the window starts and loads its rows.
        docs->Start();
        EXPECT_TRUE(docs->LoadVDate());
        return *docs;
    }
    frmClose& openReceipts()
    {
        bills = std::make_unique<frmClose>();
        // An empty condition lists all receipts and payments of the side except those with
        // bStartFlag set, as the count in the receipt test shows.
        bills->XmlCondition = ListCondition().toXml();
        bills->Start();
        EXPECT_TRUE(bills->LoadVDate());
        return *bills;
    }
    void shoot(QWidget& w, const QString& name)
    {
        // ARAP_SCREENSHOTS names a folder for pictures of the lists.
        if (!qEnvironmentVariableIsSet("ARAP_SCREENSHOTS")) return;
        w.resize(1280, 520);
        w.show();
        QApplication::processEvents();
        w.grab().save(QDir(qEnvironmentVariable("ARAP_SCREENSHOTS")).filePath(name));
    }
    // The view gets a fixed small size so that there is something to scroll, and the events run
    // before maximum() is read, since the range follows the layout. The end is that of the rows
    // read so far: one call brings in further rows but does not promise the last one.
    static void scrollToEnd(VouchList& grid)
    {
        grid.view()->resize(1200, 400);
        QApplication::processEvents();
        QScrollBar* bar = grid.view()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }
    Money sumOf(const QString& sql) { return Money::fromVariant(db().scalar(sql)); }

    std::unique_ptr<frmVouch> docs;
    std::unique_ptr<frmClose> bills;
    std::shared_ptr<ScriptedModal> m_modals;
    ModalScript dialogs;
};

TEST_F(ListOnDemandTest, TheProcessingListShowsAWindowAndTotalsOfTheWholeConditionAndReadsOnAsItScrolls)
{
    frmVouch& w = openDocuments();
    VouchListModel& m = w.Grid().model();
    const qint64 all = db().scalar(QStringLiteral("SELECT count(*) FROM Ap_Vouch WHERE cFlag = 'AR'")).toLongLong();
    const Money total = sumOf(QStringLiteral("SELECT SUM(iAmount) FROM Ap_Vouch WHERE cFlag = 'AR'"));
    // The test means something only if the documents do not fit into one window, so it stops here
    // otherwise.
    ASSERT_GT(all, VouchListModel::kWindowRows);
    // Row 0 holds no document: n documents occupy rows 1 to n, and Rows() is n + 1.
    EXPECT_EQ(m.Rows() - 1, VouchListModel::kWindowRows);
    EXPECT_EQ(m.conditionRows(), all);
    // The sum is already that of all documents while just the first window has been read, so it
    // cannot come from adding up the rows.
    EXPECT_EQ(m.moneySum(QStringLiteral("iAmount")), total);
    EXPECT_TRUE(m.canFetchMore());

    scrollToEnd(w.Grid());
    EXPECT_GT(m.Rows() - 1, VouchListModel::kWindowRows);
    shoot(w, QStringLiteral("processing-list-scrolled.png"));
    m.fetchAll();
    ASSERT_EQ(m.Rows() - 1, all);
    // Read to the end, the rows hold what the aggregate said, once each.
    Money read;
    // The numbers are collected in a set, so a row read twice at a window's edge, or one left out,
    // shows up as a size other than the count.
    QSet<QString> numbers;
    for (int row = 1; row < m.Rows(); ++row) {
        read += Money::fromVariant(m.value(row, QStringLiteral("iAmount")));
        numbers.insert(m.text(row, QStringLiteral("cVouchID")));
    }
    EXPECT_EQ(read, total);
    EXPECT_EQ(numbers.size(), all);
}

// Amounts of unlike currencies are not added up: over the whole condition
// the totals row sums the local amounts and leaves the foreign ones empty,
// unless the condition holds one currency.
TEST_F(ListOnDemandTest, TheTotalsOverSeveralCurrenciesAddTheLocalAmountsOnly)
{
    // One document in dollars, far beyond the first window.
    db().exec(QStringLiteral("UPDATE Ap_Vouch SET cexch_name = '美元', iExchRate = 7, iAmount = iAmount_f * 7 WHERE cVouchID = "
                             "(SELECT MAX(cVouchID) FROM Ap_Vouch WHERE cFlag = 'AR' AND cVouchID LIKE 'ZR%')"));
    // Opened after the update, so the list sees the dollar document. As that row is not read yet,
    // mixed currencies can be noticed only by looking at the whole condition.
    frmVouch& w = openDocuments();
    VouchListModel& m = w.Grid().model();
    // Makes sure the column is there; the empty total expected below would otherwise prove
    // nothing.
    ASSERT_GE(m.columnOf(QStringLiteral("iAmount_f")), 0);
    EXPECT_TRUE(m.mixedCurrencies());
    EXPECT_EQ(m.text(m.TotalsRow(), QStringLiteral("iAmount_f")), QString());
    EXPECT_EQ(Money::fromVariant(m.value(m.TotalsRow(), QStringLiteral("iAmount"))),
              sumOf(QStringLiteral("SELECT SUM(iAmount) FROM Ap_Vouch WHERE cFlag = 'AR'")));
    shoot(w, QStringLiteral("processing-list-two-currencies.png"));

    // This replaces the window above, so w and m are not to be used from here on.
    frmVouch& yuan = openDocuments(QStringLiteral("人民币"));
    VouchListModel& one = yuan.Grid().model();
    EXPECT_FALSE(one.mixedCurrencies());
    EXPECT_EQ(Money::fromVariant(one.value(one.TotalsRow(), QStringLiteral("iAmount_f"))),
              sumOf(QStringLiteral("SELECT SUM(iAmount_f) FROM Ap_Vouch WHERE cFlag = 'AR' AND cexch_name = '人民币'")));
}

TEST_F(ListOnDemandTest, AHeaderClickReadsTheListAgainInThatOrderAndASecondClickTurnsIt)
{
    frmVouch& w = openDocuments();
    VouchListModel& m = w.Grid().model();
    const int col = m.columnOf(QStringLiteral("cVouchID"));
    ASSERT_GE(col, 0);
    const QString first = db().scalar(QStringLiteral("SELECT MIN(cVouchID) FROM Ap_Vouch WHERE cFlag = 'AR'")).toString();
    const QString last = db().scalar(QStringLiteral("SELECT MAX(cVouchID) FROM Ap_Vouch WHERE cFlag = 'AR'")).toString();
    QHeaderView* header = w.Grid().view()->horizontalHeader();
    // Emitting the signal stands in for the mouse click and needs no visible header.
    emit header->sectionClicked(col);
    // The smallest number of the whole table comes first, which sorting just the rows already read
    // could not ensure.
    EXPECT_EQ(m.text(1, QStringLiteral("cVouchID")), first);
    // Sorting reads the list afresh, so it is back to a single window of rows.
    EXPECT_EQ(m.Rows() - 1, VouchListModel::kWindowRows);
    emit header->sectionClicked(col);
    EXPECT_EQ(m.text(1, QStringLiteral("cVouchID")), last);
    shoot(w, QStringLiteral("processing-list-sorted.png"));
    // Starts at 2 because each row is compared with the one above it, and row 1 has none.
    for (int row = 2; row < m.Rows(); ++row)
        ASSERT_GE(m.text(row - 1, QStringLiteral("cVouchID")), m.text(row, QStringLiteral("cVouchID"))) << row;
}

TEST_F(ListOnDemandTest, SelectAllAndTheBatchReachEveryRowOfTheCondition)
{
    frmVouch& w = openDocuments();
    VouchListModel& m = w.Grid().model();
    const qint64 all = m.conditionRows();
    w.ButtonClick(QStringLiteral("SelectAll"));
    EXPECT_TRUE(m.allTicked());
    shoot(w, QStringLiteral("processing-list-select-all.png"));
    scrollToEnd(w.Grid());
    // Rows read after "全选" come ticked.
    EXPECT_TRUE(m.isTicked(m.Rows() - 1));
    // Starts at -1, so a dialog that never appeared cannot be taken for one that counted no rows.
    int selected = -1;
    dialogs.expect(QStringLiteral("frmRmtMsg"), [&](QDialog& d) {
        selected = static_cast<frmRmtMsg&>(d).g_iSelectedCount;
        return 1;
    });
    // The batch counts the whole condition, not just the rows scrolled into view: by its end the
    // remaining rows have been read, and the ticks are taken off again.
    w.ButtonClick(QStringLiteral("CancelSign"));
    EXPECT_EQ(selected, all);
    EXPECT_EQ(m.Rows() - 1, all);
    EXPECT_TRUE(m.tickedRows().isEmpty());
}

TEST_F(ListOnDemandTest, TheLocateBarFindsARowNotReadYet)
{
    frmVouch& w = openDocuments();
    VouchListModel& m = w.Grid().model();
    const QString wanted = db().scalar(QStringLiteral("SELECT MAX(cVouchID) FROM Ap_Vouch WHERE cFlag = 'AR' AND cVouchID LIKE 'ZR%'")).toString();
    // The number lies beyond the first window, so the search has to read on until it meets the row
    // and then make it the current one.
    ASSERT_TRUE(w.Grid().locateNext(wanted));
    EXPECT_EQ(m.text(w.Grid().currentRow(), QStringLiteral("cVouchID")), wanted);
    // A text found nowhere ends the search with false.
    EXPECT_FALSE(w.Grid().locateNext(QStringLiteral("no such text")));
}

TEST_F(ListOnDemandTest, TheReceiptListReadsOnDemandAndSortsAndSelectsTheWholeCondition)
{
    frmClose& w = openReceipts();
    VouchListModel& m = w.Grid().model();
    const qint64 all = db().scalar(QStringLiteral("SELECT count(*) FROM Ap_CloseBill WHERE cFlag = 'AR' "
                                                  "AND COALESCE(bStartFlag, 0) = 0")).toLongLong();
    EXPECT_EQ(m.conditionRows(), all);
    EXPECT_EQ(m.Rows() - 1, VouchListModel::kWindowRows);
    EXPECT_EQ(m.moneySum(QStringLiteral("iAmount")),
              sumOf(QStringLiteral("SELECT SUM(iAmount) FROM Ap_CloseBill WHERE cFlag = 'AR' AND COALESCE(bStartFlag, 0) = 0")));
    scrollToEnd(w.Grid());
    shoot(w, QStringLiteral("receipt-list-scrolled.png"));
    const int col = m.columnOf(QStringLiteral("dVouchDate"));
    ASSERT_GE(col, 0);
    // The first click sorts by date ascending and the second turns the order, so the latest date
    // is expected in row 1.
    emit w.Grid().view()->horizontalHeader()->sectionClicked(col);
    emit w.Grid().view()->horizontalHeader()->sectionClicked(col);
    // Only the first ten characters, the yyyy-MM-dd part, are compared, so a time after the date
    // does not matter.
    EXPECT_EQ(m.text(1, QStringLiteral("dVouchDate")).left(10),
              db().scalar(QStringLiteral("SELECT MAX(dVouchDate) FROM Ap_CloseBill WHERE cFlag = 'AR'")).toString().left(10));
    w.ButtonClick(QStringLiteral("SelectAll"));
    shoot(w, QStringLiteral("receipt-list-sorted-select-all.png"));
    // Reads the remaining rows first, so that the ticked ones can be counted against the whole
    // condition; rows read after the selection must arrive ticked.
    m.fetchAll();
    EXPECT_EQ(m.tickedRows().size(), all);
}

}  // namespace
}  // namespace arap::test
