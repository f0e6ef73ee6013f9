// The order picker on the demo company's orders: the filter first (its
// key, its remembered values, a cancel), then the pages, the box checks of
// the paging strip, the purchase status texts, blank zero cells, the one
// ticked row handed back, the refusal message and the print format.
#include "platform/db/Db.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/VouchList.h"
#include "settlements/windows/frmVoucherList.h"
#include "shell/PrnFormat.h"
#include "shell/clsTask.h"
#include "shell/windows/ListFilter.h"
#include "shell/windows/UserSettings.h"
#include "support/DemoSession.h"
#include "support/ModalScript.h"
#include "support/ScriptedRefer.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Holds the one picker window of a test and the script that answers its dialogs. A test logs in
// first, then opens the picker and reads the list through the helpers below, which look at the
// current page only.
class OrderPickerTest : public DemoSessionFixture {
protected:
    // The picked number is a global, so it starts from a marker text. A test can then tell "never
    // written" from "written as empty", which is what the button does when no row is ticked.
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        gPickedOrderNo = QStringLiteral("untouched");
    }
    // The window goes first, while the session is still up. The dialog plan is checked after that,
    // so a filter that was planned but not opened fails the test.
    void TearDown() override
    {
        w.reset();
        dialogs.verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }
    // The next list filter is confirmed with the values (the defaults but
    // for the status when none are given); `seen` gets its key.
    void confirmFilter(const QString& status = QStringLiteral("全部"), QString* seenKey = nullptr,
                       std::function<void(ListFilter&)> fill = {})
    {
        // The answer runs later, inside Filter, when confirmFilter has already returned; that is
        // why its arguments are captured by copy. Only the pointer seenKey is copied, so the
        // string behind it must outlive the Filter call.
        dialogs.expect(QStringLiteral("ListFilter"), [=](QDialog& d) {
            auto& f = static_cast<ListFilter&>(d);
            if (seenKey) *seenKey = f.key();
            // The status is set before fill runs, so fill may still replace it.
            f.cboStatus->setCurrentText(status);
            if (fill) fill(f);
            // Clicking the button takes the dialog through its own checks. If they refuse an entry
            // the result stays Rejected, and Filter then returns false.
            f.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            return d.result();
        });
    }
    // Makes a new window, dropping an earlier one, and runs a confirmed filter on it. The answer
    // has to be planned before Filter is called, because Filter opens the dialog and waits for it.
    // Rows that a test adds to the database must be there before this call.
    frmVoucherList& open(const QString& key = QStringLiteral("17"))
    {
        w = std::make_unique<frmVoucherList>();
        confirmFilter();
        EXPECT_TRUE(w->Filter(key));
        return *w;
    }
    VouchListModel& model() { return w->List().model(); }
    // Reads the order numbers from row 1 on, since an empty list still reports one row. The number
    // column depends on the key: cPOID for 88, csocode otherwise.
    QStringList numbers()
    {
        QStringList out;
        const QString field = w->VouchKey == QStringLiteral("88") ? QStringLiteral("cPOID") : QStringLiteral("csocode");
        for (int row = 1; row < model().Rows(); ++row) out << model().text(row, field);
        return out;
    }
    // Turns a number into its list row: SO0003 at index 2 gives row 3. A number not on the page
    // gives indexOf -1 and so row 0, which callers rule out with ASSERT_GT before they use the
    // row.
    int rowOf(const QString& number)
    {
        const QStringList n = numbers();
        return int(n.indexOf(number)) + 1;
    }
    // Opens the settings again at each call, so it reads what is stored and not what the box
    // shows. It is empty as long as no size has been stored.
    QString storedPageSize() { return OpenUserSettings()->value(QStringLiteral("pagesize/pagesize")).toString(); }
    QLineEdit* pageSizeBox() { return w->List().pageSizeBox(); }
    QLineEdit* goToBox() { return w->List().goToBox(); }

    std::unique_ptr<frmVoucherList> w;
    ModalScript dialogs;
};

TEST_F(OrderPickerTest, AnyKeyButEightyEightListsSalesOrdersAndACancelledFilterChangesNothing)
{
    loginSupervisor();
    // Made by hand, because open() would confirm the filter that this test wants to cancel.
    w = std::make_unique<frmVoucherList>();
    QString key;
    dialogs.expect(QStringLiteral("ListFilter"), [&](QDialog& d) {
        key = static_cast<ListFilter&>(d).key();
        return int(QDialog::Rejected);  // the window box counts as Cancel
    });
    EXPECT_FALSE(w->Filter(QStringLiteral("27")));
    // 27 is neither of the two keys, so it becomes 17 before the dialog opens. The filter and the
    // window must agree on it, as the number column and the system id follow from the key.
    EXPECT_EQ(key, QStringLiteral("17"));
    EXPECT_EQ(w->VouchKey, QStringLiteral("17"));
    EXPECT_EQ(w->Sysid(), QStringLiteral("SA"));
    EXPECT_EQ(gPickedOrderNo, QStringLiteral("untouched"));
    // One row means no orders: the cancelled filter ran no query.
    EXPECT_EQ(model().Rows(), 1);

    // The same window now changes sides, so key, system id, number column and title must all
    // follow the new key.
    confirmFilter(QStringLiteral("全部"), &key);
    EXPECT_TRUE(w->Filter(QStringLiteral("88")));
    EXPECT_EQ(key, QStringLiteral("88"));
    EXPECT_EQ(w->Sysid(), QStringLiteral("PU"));
    EXPECT_EQ(numbers(), (QStringList{"PO0001", "PO0002"}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("采购订单列表"));
}

TEST_F(OrderPickerTest, StatusAllListsTheOpenAuditedOrdersOnFiveHundredRowPages)
{
    loginSupervisor();
    // The 500 below is the default, which shows only while the user has no stored size.
    ASSERT_TRUE(storedPageSize().isEmpty());
    open();
    EXPECT_EQ(w->pageSize(), 500);
    EXPECT_EQ(pageSizeBox()->text(), QStringLiteral("500"));
    EXPECT_EQ(w->List().pageText(), QStringLiteral("第1/1页"));
    // Unaudited SO0004 and closed SO0005 stay out.
    EXPECT_EQ(numbers(), (QStringList{"SO0001", "SO0002", "SO0003", "SO0006"}));
    // 未审核 finds nothing: the picker lists audited orders only.
    confirmFilter(QStringLiteral("未审核"));
    // True says that the filter was confirmed, not that it found anything.
    EXPECT_TRUE(w->Filter(QStringLiteral("17")));
    EXPECT_TRUE(numbers().isEmpty());
}

TEST_F(OrderPickerTest, ThePagingBoxesRefuseWhatIsNoPageOrPageSize)
{
    loginSupervisor();
    open();
    // Page size: refused texts keep the focus and store nothing.
    for (const char* bad : {"0", "", "abc", "-3", "2147483647"}) {
        // The last text is the largest signed 32-bit number. It would fit an int and is refused
        // all the same, so the size has an upper bound as well as a lower one.
        pageSizeBox()->setText(QLatin1String(bad));
        EXPECT_FALSE(w->List().checkPageSizeBox()) << bad;
        EXPECT_TRUE(storedPageSize().isEmpty()) << bad;
    }
    w->List().goToTypedPage();  // "确定" with a refused size keeps 500
    EXPECT_EQ(w->pageSize(), 500);
    EXPECT_TRUE(storedPageSize().isEmpty());

    pageSizeBox()->setText(QStringLiteral("3"));
    EXPECT_TRUE(w->List().checkPageSizeBox());
    // An accepted size is stored by the check itself, before any query runs with it.
    EXPECT_EQ(storedPageSize(), QStringLiteral("3"));
    // The typed page is held to the count the list had (one page of 500).
    goToBox()->setText(QStringLiteral("2"));
    w->List().goToTypedPage();
    // Four orders at 3 a page make two pages. The typed 2 was beyond the old count of 1, so this
    // call lands on page 1 and its query brings the new count. The same text then works at the
    // second call, and page 2 holds the one order left over.
    EXPECT_EQ(w->List().pageText(), QStringLiteral("第1/2页"));
    goToBox()->setText(QStringLiteral("2"));
    w->List().goToTypedPage();
    EXPECT_EQ(w->List().pageText(), QStringLiteral("第2/2页"));
    EXPECT_EQ(numbers(), (QStringList{"SO0006"}));
    // On the last page there is nothing to go forward to, while the way back to the first page is
    // open.
    EXPECT_FALSE(w->List().findChild<QPushButton*>(QStringLiteral("labNext"))->isEnabled());
    EXPECT_TRUE(w->List().findChild<QPushButton*>(QStringLiteral("labFirst"))->isEnabled());

    // The page box: red for 0, no number or beyond the count.
    struct Case {
        const char* text;
        bool ok;
    };
    // With two pages, 3 is already too high. An empty box is accepted here, unlike in the page
    // size box.
    for (const Case& c : {Case{"0", false}, Case{"-1", false}, Case{"x", false}, Case{"3", false}, Case{"", true}, Case{"1", true}}) {
        goToBox()->setText(QLatin1String(c.text));
        EXPECT_EQ(w->List().checkGoToBox(), c.ok) << c.text;
        // The colour is checked both ways: the accepted empty text comes right after a refused
        // one, so the check has to take the red away again and not just set it.
        EXPECT_EQ(goToBox()->styleSheet().contains(QStringLiteral("255, 0, 0")), !c.ok) << c.text;
    }
    // "确定" with a page beyond the count shows page 1.
    goToBox()->setText(QStringLiteral("9"));
    w->List().goToTypedPage();
    EXPECT_EQ(w->currentPage(), 1);
    EXPECT_EQ(w->List().pageText(), QStringLiteral("第1/2页"));
    EXPECT_EQ(numbers(), (QStringList{"SO0001", "SO0002", "SO0003"}));
    EXPECT_FALSE(w->List().findChild<QPushButton*>(QStringLiteral("labPrevious"))->isEnabled());

    // A new page size goes back to page 1 at the next query.
    w->List().lastPage();
    // The reset to page 1 can only be seen from another page.
    ASSERT_EQ(w->currentPage(), 2);
    pageSizeBox()->setText(QStringLiteral("1"));
    EXPECT_TRUE(w->List().checkPageSizeBox());
    // The page number is back at 1 as soon as the size is accepted; the rows follow with
    // QueryPage. Four orders at 1 a page then make four pages.
    EXPECT_EQ(w->currentPage(), 1);
    EXPECT_TRUE(w->QueryPage());
    EXPECT_EQ(w->List().pageText(), QStringLiteral("第1/4页"));
}

TEST_F(OrderPickerTest, APurchaseOrderWithACloserShowsClosedEvenWhenAudited)
{
    loginSupervisor();
    open(QStringLiteral("88"));
    const int audited = rowOf(QStringLiteral("PO0001"));
    ASSERT_GT(audited, 0);
    EXPECT_EQ(model().text(audited, QStringLiteral("cState")), QStringLiteral("已审核"));
    // Rows as a list may hold them: closed and audited, not audited.
    model().bind(RecordSet({QStringLiteral("cPOID"), QStringLiteral("cverifier"), QStringLiteral("ccloser"), QStringLiteral("cState")},
                           {{QStringLiteral("X1"), QStringLiteral("李秀英"), QStringLiteral("李秀英"), 1},
                            {QStringLiteral("X2"), QString(), QString(), 0},
                            {QStringLiteral("X3"), QStringLiteral("李秀英"), QString(), 1}}));
    // The rows were bound without a query, so the status pass is run by hand over all three. X1
    // has cState 1 and a closer, and the closer wins; X2 has 0 and no closer; X3 has 1 and no
    // closer.
    w->ShowStatusTexts(3);
    EXPECT_EQ(model().text(1, QStringLiteral("cState")), QStringLiteral("已关闭"));
    EXPECT_EQ(model().text(2, QStringLiteral("cState")), QStringLiteral("未审核"));
    EXPECT_EQ(model().text(3, QStringLiteral("cState")), QStringLiteral("已审核"));
}

TEST_F(OrderPickerTest, ZeroCellsAreShownEmptyAndTheirValuesKept)
{
    loginSupervisor();
    // The order carries a verifier because the picker lists audited orders only; without one it
    // would not appear. Its tax is a true zero, not a missing value.
    db().insertRow(QStringLiteral("so_somain"), {{QStringLiteral("cSOCode"), QStringLiteral("SO0100")},
                                                 {QStringLiteral("dDate"), QDate(2025, 6, 1)},
                                                 {QStringLiteral("cCusCode"), QStringLiteral("C001")},
                                                 {QStringLiteral("iMoney"), Money::fromWhole(50)},
                                                 {QStringLiteral("iTax"), Money()},
                                                 {QStringLiteral("iSum"), Money::fromWhole(50)},
                                                 {QStringLiteral("cVerifier"), QStringLiteral("李秀英")}});
    open();
    const int row = rowOf(QStringLiteral("SO0100"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(Money::fromVariant(model().value(row, QStringLiteral("iTax"))), Money());
    // This tells a zero that was kept from a cell that lost its value. Only the displayed text is
    // blank.
    EXPECT_TRUE(model().value(row, QStringLiteral("iTax")).isValid());
    EXPECT_EQ(model().displayText(row, QStringLiteral("iTax")), QString());
    EXPECT_EQ(model().displayText(row, QStringLiteral("iMoney")), QStringLiteral("50.00"));
    // The totals row is not blanked in the same way: it still shows a text in the tax column.
    EXPECT_FALSE(model().displayText(model().TotalsRow(), QStringLiteral("iTax")).isEmpty());
    for (const char* t : {"0", "0.00", ".000000", "0.000000"}) EXPECT_TRUE(VouchListModel::isZeroText(QLatin1String(t))) << t;
    // The form of the text decides, not its number. "0.", "-0.00" and "00" are worth zero and
    // still do not count, while "0.0000001" is no zero at all.
    for (const char* t : {"10.00", "0.0000001", "0.", "1", "-0.00", "00"}) EXPECT_FALSE(VouchListModel::isZeroText(QLatin1String(t))) << t;
}

TEST_F(OrderPickerTest, OneTickedRowAtATimeAndItsNumberIsPicked)
{
    loginSupervisor();
    open();
    w->List().setCurrentRow(rowOf(QStringLiteral("SO0001")));
    w->List().setCurrentRow(rowOf(QStringLiteral("SO0003")));
    // Making a row current ticks it and takes the tick off the row before, so two calls leave one
    // ticked row.
    EXPECT_EQ(model().tickedRows(), (QList<int>{rowOf(QStringLiteral("SO0003"))}));
    // Shown first, so that the hidden window further down proves that the button closed it.
    w->show();
    // ARAP_SCREENSHOT_DIR names a folder for a picture of the picker.
    if (const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR"); !dir.isEmpty()) {
        w->showNormal();
        w->resize(1280, 420);
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QStringLiteral("order-picker.png"))));
    }
    // The button key is matched without regard to case: this spelling and "SoToMo" below run the
    // same button.
    w->ButtonClick(QStringLiteral("sotomo"));
    EXPECT_EQ(gPickedOrderNo, QStringLiteral("SO0003"));
    EXPECT_FALSE(w->isVisible());

    // No ticked row picks nothing; closing by the window box leaves it.
    open();
    // The pick is overwritten with an empty text, so the number of the earlier pick, SO0003, does
    // not linger for the caller.
    w->ButtonClick(QStringLiteral("SoToMo"));
    EXPECT_EQ(gPickedOrderNo, QString());
    gPickedOrderNo = QStringLiteral("kept");
    open();
    // A row is ticked on purpose: the tick alone hands nothing back, that takes the button.
    w->List().setCurrentRow(1);
    w->close();
    EXPECT_EQ(gPickedOrderNo, QStringLiteral("kept"));
}

TEST_F(OrderPickerTest, ARefusedQueryShowsTheListsMessageAndTheFilterStillCounts)
{
    loginSupervisor();
    open();
    // Without the view the next query fails. The list was filled before that, so there are four
    // rows that can be seen to stay.
    db().exec(QStringLiteral("DROP VIEW SaleOrderQ"));
    confirmFilter();
    EXPECT_TRUE(w->Filter(QStringLiteral("17")));
    ASSERT_FALSE(sink().shown().empty());
    const ShownMessage& m = sink().shown().back();
    EXPECT_EQ(m.caption, w->windowTitle());
    // The mask keeps the icon bits of the message box flags and drops the button bits below them;
    // 48 is 0x30.
    EXPECT_EQ(m.flags & 0x70, 48);  // the warning icon
    // The earlier rows stay.
    EXPECT_EQ(numbers().size(), 4);

    // Output of an empty list.
    w->List().model().clear();
    w->ButtonClick(QStringLiteral("export"));
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("没有可以输出的数据")));
}

TEST_F(OrderPickerTest, TheFilterRemembersTheUsersValuesPerKeyAndItsSettingsSetThem)
{
    loginSupervisor();
    w = std::make_unique<frmVoucherList>();
    confirmFilter(QStringLiteral("已审核"), nullptr, [](ListFilter& f) {
        f.txtCode1->setText(QStringLiteral("SO0002"));
        f.txtPartner->setText(QStringLiteral("上海浦江自动化工程有限公司"));  // a name becomes its code
    });
    EXPECT_TRUE(w->Filter(QStringLiteral("17")));
    EXPECT_EQ(numbers(), (QStringList{"SO0002"}));

    // The next filter of the key starts with them; the other key does not.
    ListFilter::Values seen, other;
    // Reading the values and cancelling shows what the filter starts with, without confirming
    // anything new.
    dialogs.expect(QStringLiteral("ListFilter"), [&](QDialog& d) {
        seen = static_cast<ListFilter&>(d).values();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(w->Filter(QStringLiteral("17")));
    EXPECT_EQ(seen.numberFrom, QStringLiteral("SO0002"));
    // The code is what is remembered, not the name that was typed.
    EXPECT_EQ(seen.partner, QStringLiteral("C002"));
    EXPECT_EQ(seen.status, QStringLiteral("已审核"));
    dialogs.expect(QStringLiteral("ListFilter"), [&](QDialog& d) {
        other = static_cast<ListFilter&>(d).values();
        return int(QDialog::Rejected);
    });
    // Though cancelled, this leaves 88 as the key of the window, and the filter setting below
    // works on that key.
    EXPECT_FALSE(w->Filter(QStringLiteral("88")));
    EXPECT_EQ(other, ListFilter::Values());

    // "滤设" (of the key last filtered, "88") sets the values the filter
    // starts with, querying nothing; a customer is no vendor.
    const QStringList before = numbers();
    dialogs.expect(QStringLiteral("ListFilter"), [&](QDialog& d) {
        auto& f = static_cast<ListFilter&>(d);
        f.txtPartner->setText(QStringLiteral("C009"));
        f.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        // The refused OK leaves the dialog open with its result still Rejected, so the entry can
        // be corrected and confirmed in the same dialog.
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
        f.txtPartner->setText(QStringLiteral("V003"));
        f.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        return d.result();
    });
    w->ButtonClick(QStringLiteral("filtersetting"));
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("供应商非法！")));
    EXPECT_EQ(ListFilter::LastValues(QStringLiteral("88"), g.userId).partner, QStringLiteral("V003"));
    EXPECT_EQ(numbers(), before);

    // The number boxes' reference lists the orders without a closer.
    auto refer = std::make_shared<ScriptedReferRunner>();
    // The runner answers in place of the reference window. It is shared with the session, so the
    // test can ask it afterwards what was listed. The choice has to be set before the click.
    g.gReferRunner = refer;
    refer->choose(QStringLiteral("PO0003"));
    ListFilter f(QStringLiteral("88"), QStringLiteral("PU"));
    f.cmdCode2->click();
    EXPECT_EQ(f.txtCode2->text(), QStringLiteral("PO0003"));
    ASSERT_EQ(refer->seen().size(), 1u);
    // PO0003 is offered here although the picker's own list leaves it out: the reference does not
    // share the picker's conditions.
    EXPECT_EQ(Column(refer->last().listed, QStringLiteral("cPOID")), (QStringList{"PO0001", "PO0002", "PO0003"}));
    // Another user keeps his own values.
    EXPECT_EQ(ListFilter::LastValues(QStringLiteral("17"), QStringLiteral("someone")), ListFilter::Values());
}

TEST_F(OrderPickerTest, ThePrintFormatIsKeptUnderTheKeyAndUser)
{
    loginSupervisor();
    open();
    EXPECT_EQ(w->printModuleId(), QStringLiteral("17_Print_") + g.userId);
    // The signal is raised by hand in place of a format dialog. The doubled quotes must come back
    // as they went in, neither halved nor doubled again by the way the text is stored.
    emit w->List().printFormatChanged(QStringLiteral("<Format a='O''Neil'/>"));
    EXPECT_EQ(LoadPrnFormat(w->printModuleId()), QStringLiteral("<Format a='O''Neil'/>"));
    // A second save under the same id replaces the first, and the other key's format stays empty.
    emit w->List().printFormatChanged(QStringLiteral("<Format/>"));
    EXPECT_EQ(LoadPrnFormat(w->printModuleId()), QStringLiteral("<Format/>"));
    EXPECT_TRUE(LoadPrnFormat(QStringLiteral("88_Print_") + g.userId).isEmpty());
}

TEST_F(OrderPickerTest, KeysRunTheirButtonsAndUnloadGivesTheCallersClaimBack)
{
    loginSupervisor();
    open();
    // handOver gives the claim to the window through its task id, so from here on the window has
    // to release it.
    w->strTaskId = TaskClaim::take(QStringLiteral("AR21102")).handOver();
    ASSERT_TRUE(claimsHeld().contains(QStringLiteral("AR21102")));
    w->show();
    // F3 filters again (cancelled here); Ctrl+F3 shows the locate bar.
    dialogs.expect(QStringLiteral("ListFilter"), [](QDialog&) { return int(QDialog::Rejected); });
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    // sendEvent returns only after the key is handled, so the filter has run and been cancelled by
    // the next line. The two names seen are the filter of open() and this one.
    QApplication::sendEvent(w.get(), &f3);
    EXPECT_EQ(dialogs.seen(), (QStringList{"ListFilter", "ListFilter"}));
    QKeyEvent ctrlF3(QEvent::KeyPress, Qt::Key_F3, Qt::ControlModifier);
    QApplication::sendEvent(w.get(), &ctrlF3);
    EXPECT_TRUE(w->List().locateBarVisible());
    // A disabled button's key does nothing.
    w->button(QStringLiteral("exit"))->setEnabled(false);
    QKeyEvent ctrlF4(QEvent::KeyPress, Qt::Key_F4, Qt::ControlModifier);
    QApplication::sendEvent(w.get(), &ctrlF4);
    EXPECT_TRUE(w->isVisible());
    w->button(QStringLiteral("exit"))->setEnabled(true);
    // sendEvent does not take the event over, so the one on the stack can be sent a second time.
    QApplication::sendEvent(w.get(), &ctrlF4);
    EXPECT_FALSE(w->isVisible());
    // The window object still exists here, so it was the closing that released the claim and not
    // the destructor.
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR21102")));
    EXPECT_EQ(gPickedOrderNo, QStringLiteral("untouched"));
}

// Both functions are static and work on texts alone, so this test needs no login and no window.
TEST(OrderPickerText, FilterTextsKeepTheirDocumentedForms)
{
    struct Case {
        const char* text;
        const char* where;
    };
    // An empty condition stays empty and gets no brackets; an ordinary one is only bracketed. The
    // phrase for cancelled orders turns into a null test, and the whole condition is lowered with
    // it: 'A' comes out as 'a'. The comparison is exact, so the blanks in the expected texts
    // count.
    const Case where[] = {
        {"", ""},
        {"cCusCode ='A'", "(cCusCode ='A')"},
        {"cinvalider ='所有已作废' AND cCusCode='A'", "( not cinvalider is null  and ccuscode='a')"},
        {"cinvalider ='所有未作废'", "( cinvalider is null )"},
    };
    for (const Case& c : where)
        EXPECT_EQ(frmVoucherList::getWhereStrFromVostrel(QStringLiteral("17"), QString::fromUtf8(c.text)), QString::fromUtf8(c.where)) << c.text;

    // A null status counts as 0, so an order whose status was never set is found under 未审核 and, as
    // 0 is not -1, under 全部 too.
    const Case status17[] = {
        {"istatus ='已审核'", " ISNULL(istatus,0) =1"},
        {"istatus ='未审核'", " ISNULL(istatus,0) =0  "},
        {"istatus ='全部'", " ISNULL(istatus,0) <> -1 "},
        {"cState ='全部'", "cState ='全部'"},  // sales orders have no cState
    };
    for (const Case& c : status17)
        EXPECT_EQ(frmVoucherList::RewriteStatus(QStringLiteral("17"), QString::fromUtf8(c.text)), QString::fromUtf8(c.where)) << c.text;
    // The key decides which column is rewritten: cState for 88, istatus for 17.
    EXPECT_EQ(frmVoucherList::RewriteStatus(QStringLiteral("88"), QStringLiteral("cState ='已审核'")), QStringLiteral(" ISNULL(cState,0) =1"));
}

}  // namespace
}  // namespace arap::test
