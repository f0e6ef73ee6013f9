// The document processing list on the demo company: rows of the filter's
// condition, the totals row left alone, deletion per family, the batch
// audit and cancel audit with their count and failure windows, a card for
// a vanished invoice, and the close refused during a batch.
#include "platform/db/Db.h"
#include "platform/db/RecordSet.h"
#include "platform/suite/ListCondition.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/ColSetDialog.h"
#include "platform/ui/VouchList.h"
#include "settlements/windows/frmVouch.h"
#include "settlements/windows/frmVouchTJ.h"
#include "shell/clsTask.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/frmRmtMsg.h"
#include "support/DemoSession.h"
#include "support/ModalScript.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QComboBox>
#include <QTableWidget>
#include <QLabel>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Tests share one list window in w and plan the modal windows they expect in dialogs before the
// step that opens them. TearDown then checks that the plans were used up, so a window that was
// planned but never came fails the test.
class VouchListWindowTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        // The runner is shared between the session globals and the fixture, so TearDown can still
        // ask it about its plan. The tests here plan nothing on it.
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
    }
    void TearDown() override
    {
        // The list goes first, while the session and database it works on still exist. The base
        // fixture is taken down last for the same reason.
        w.reset();
        m_modals->verifyPlanUsed();
        dialogs.verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }
    // Adds one receivables document for customer C001, dated 2025-06-10. An empty checker leaves
    // it unaudited, and any name makes it count as audited. The amount goes unchanged into both
    // iAmount and iAmount_f; the rate is stored but not applied. cLink is R0 plus the number, so
    // 0001 gives R00001 and different numbers give different links.
    void addDocument(const QString& number, const QString& checker = QString(), const Money& amount = Money::fromWhole(100),
                     double rate = 1.0)
    {
        db().insertRow(QStringLiteral("Ap_Vouch"), {{QStringLiteral("cLink"), QStringLiteral("R0") + number},
                                                    {QStringLiteral("cFlag"), "AR"},
                                                    {QStringLiteral("cVouchType"), "R0"},
                                                    {QStringLiteral("cVouchID"), number},
                                                    {QStringLiteral("dVouchDate"), "2025-06-10"},
                                                    {QStringLiteral("cDwCode"), "C001"},
                                                    {QStringLiteral("cexch_name"), "人民币"},
                                                    {QStringLiteral("iExchRate"), rate},
                                                    {QStringLiteral("iAmount"), amount},
                                                    {QStringLiteral("iAmount_f"), amount},
                                                    {QStringLiteral("cCheckMan"), checker},
                                                    {QStringLiteral("bd_c"), 1}});
    }
    // The list of the other documents from the start of the year.
    frmVouch& open()
    {
        // The new window is built before the assignment destroys the old one, but Start runs only
        // after the old one is gone. Tests that call open() twice rely on this to see what one
        // list leaves for the next.
        w = std::make_unique<frmVouch>();
        ListCondition c;
        c.setAttribute(QStringLiteral("type"), QStringLiteral("1"));
        c.addValue(QStringLiteral("cTypeClass"), QStringLiteral("2"));
        // The condition has to be in place before the rows are loaded by LoadVDate.
        w->XmlCondition = c.toXml();
        w->Start();
        // EXPECT is used because ASSERT cannot return from a function that gives back a value.
        EXPECT_TRUE(w->LoadVDate());
        return *w;
    }
    // Needs an open list, and the reference is good only until w is replaced, so tests call it
    // afresh instead of keeping the result.
    VouchListModel& model() { return w->Grid().model(); }
    // Document rows start at 1, which leaves 0 free to mean that the number is not in the list. Of
    // several rows with the same number the first is found.
    int rowOf(const QString& number)
    {
        for (int row = 1; row < model().Rows(); ++row)
            if (model().text(row, QStringLiteral("cVouchID")) == number) return row;
        return 0;
    }
    // Counts in the database, not in the list, so it proves that an audit was really stored. A
    // null and an empty checker both count as unaudited, and documents outside the list's
    // condition are counted too.
    int checked()
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM Ap_Vouch WHERE COALESCE(cCheckMan, '') <> ''")).toInt();
    }

    // Null until a test opens a list. Some tests create the window themselves to set it up
    // differently from open().
    std::unique_ptr<frmVouch> w;
    std::shared_ptr<ScriptedModal> m_modals;
    ModalScript dialogs;
};

TEST_F(VouchListWindowTest, TheTotalsRowIsNeverOpenedDeletedOrAudited)
{
    loginSupervisor();
    addDocument(QStringLiteral("0001"));
    addDocument(QStringLiteral("0002"));
    open();
    // Rows() is one more than the number of documents: two documents give 3.
    ASSERT_EQ(model().Rows(), 3);
    EXPECT_EQ(model().moneySum(QStringLiteral("iAmount")), Money::fromWhole(200));

    // With the totals row current, both actions must end without any message, and both documents
    // must still be in the table.
    w->Grid().setCurrentRow(model().TotalsRow());
    w->Delete();
    w->OpenVouchCard();
    EXPECT_TRUE(sink().shown().empty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Ap_Vouch")).toInt(), 2);

    // "全选" ticks the data rows only; the audit reaches both and nothing else.
    w->ButtonClick(QStringLiteral("SelectAll"));
    EXPECT_FALSE(model().isTicked(model().TotalsRow()));
    // The start value -1 tells a handler that never ran from a batch with no failures, which gives
    // 0.
    int failed = -1;
    dialogs.expect(QStringLiteral("frmRmtMsg"), [&](QDialog&) {
        // The failure list is read while the count window is open. One is taken off for its
        // heading row.
        failed = w->failureList()->ZORVGrid1().rows() - 1;
        return 1;
    });
    // The batch runs to its end inside this call, count window included, so the plan for that
    // window had to be made before.
    w->ButtonClick(QStringLiteral("Sign"));
    EXPECT_EQ(checked(), 2);
    EXPECT_EQ(failed, 0);
    // The checker must appear in the row already on screen as well as in the database, without a
    // reload.
    EXPECT_EQ(model().text(rowOf(QStringLiteral("0001")), QStringLiteral("cCheckMan")), g.userName);
    EXPECT_TRUE(model().tickedRows().isEmpty());
    // The audit holds the claim AR050101 while it runs, and must have given it back by now.
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR050101")));
}

// From the keyboard: Ctrl+A on the rows ticks them all (not the cells),
// Ctrl+Shift+A clears them, F10 audits the ticked rows.
TEST_F(VouchListWindowTest, KeysTickAllAndAuditTheTickedRows)
{
    loginSupervisor();
    addDocument(QStringLiteral("0001"));
    addDocument(QStringLiteral("0002"));
    open();
    ASSERT_EQ(model().Rows(), 3);
    QWidget* rows = w->Grid().view();
    // sendEvent hands the key straight to the rows, and on to their parents if they do not accept
    // it, so the window needs neither focus nor to be shown. processEvents then lets queued work
    // finish before the checks.
    const auto press = [&](int key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(rows, &e);
        QApplication::processEvents();
    };
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(model().tickedRows().size(), 2);
    press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(model().tickedRows().isEmpty());
    // The rows are ticked again because the keys before have just cleared them, and F10 would find
    // nothing to audit.
    press(Qt::Key_A, Qt::ControlModifier);
    dialogs.expect(QStringLiteral("frmRmtMsg"), [](QDialog&) { return 1; });
    press(Qt::Key_F10, Qt::NoModifier);
    EXPECT_EQ(checked(), 2);
}

TEST_F(VouchListWindowTest, ABatchWithNoTickedRowAsksForOneAndGivesItsClaimBack)
{
    loginSupervisor();
    addDocument(QStringLiteral("0001"));
    open();
    // The argument chooses the direction: false audits, true cancels an audit. No count window is
    // planned here, so the batch must stop at the prompt.
    w->BatchSign(false);
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("请选择单据。")));
    // Stopping early must give the claim back just as a finished batch does.
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR050101")));
    EXPECT_EQ(checked(), 0);
}

TEST_F(VouchListWindowTest, ARefusedCancelAuditIsListedAsKindTwo)
{
    loginSupervisor();
    addDocument(QStringLiteral("0001"));
    open();
    // The document was never audited: its service refuses the cancel.
    model().setTicked(1, true);
    // Both start at -1, so values left unset by a handler that never ran cannot pass the checks.
    int kind = -1, rows = -1;
    dialogs.expect(QStringLiteral("frmRmtMsg"), [&](QDialog&) {
        kind = w->failureList()->iType;
        rows = w->failureList()->ZORVGrid1().rows();
        return 1;
    });
    w->BatchSign(true);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(rows, 2);  // heading and the one document
    // Cancelling has a claim of its own, AR050102, apart from the AR050101 of the audit.
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR050102")));
    // The ticks are cleared although the only document was refused.
    EXPECT_TRUE(model().tickedRows().isEmpty());
}

TEST_F(VouchListWindowTest, ClosingIsRefusedWhileABatchRuns)
{
    loginSupervisor();
    addDocument(QStringLiteral("0001"));
    open();
    model().tickAll();
    // Starts as true, so the test also fails if the hook is never called during the batch.
    bool closed = true;
    // The hook runs in the middle of the batch, while the window still counts as busy, and tries
    // to close it from there.
    w->onBatchRow = [&](int) { closed = w->close(); };
    dialogs.expect(QStringLiteral("frmRmtMsg"), [](QDialog&) { return 1; });
    w->BatchSign(false);
    EXPECT_FALSE(closed);
    // The refusal holds only during the batch: afterwards the window is free again, and the
    // document was audited in spite of the attempt to close.
    EXPECT_FALSE(w->busy());
    EXPECT_EQ(checked(), 1);
}

TEST_F(VouchListWindowTest, DeletionRefusesAuditedAndOutsourcingAndDeletesAnOpenDocument)
{
    loginSupervisor(QStringLiteral("AR"));
    // The checker name makes this document audited from the start; 0002 stays open and can be
    // deleted.
    addDocument(QStringLiteral("0001"), QStringLiteral("demo"));
    addDocument(QStringLiteral("0002"));
    open();
    w->Grid().setCurrentRow(rowOf(QStringLiteral("0001")));
    w->Delete();
    // The refusal comes before the question whether to delete, which is why that question is
    // planned only for the next document.
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("不能删除已审核单据。")));

    // The answer 6 lets the deletion go ahead. It must be planned before Delete is called, because
    // the question is asked inside that call.
    sink().expect(QStringLiteral("单据删除后不能恢复"), 6);
    w->Grid().setCurrentRow(rowOf(QStringLiteral("0002")));
    w->Delete();
    // The document must be gone from the table and from the list on screen, without a reload.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Ap_Vouch WHERE cVouchID = ?"), {QStringLiteral("0002")}).toInt(), 0);
    EXPECT_EQ(rowOf(QStringLiteral("0002")), 0);
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR0501")));

    // An outsourcing invoice row: sent to its own system, the claim given back.
    model().bind(RecordSet({QStringLiteral("cVouchType"), QStringLiteral("cVouchID"), QStringLiteral("LinkID")},
                           {{QStringLiteral("11"), QStringLiteral("0000005"), QStringLiteral("7")}}));
    // For an outsourcing row the question still comes first, and the refusal follows after the
    // answer, so the question has to be planned again.
    sink().expect(QStringLiteral("单据删除后不能恢复"), 6);
    w->Grid().setCurrentRow(1);
    w->Delete();
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("委外发票请到委外系统中处理。")));
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR0501")));
    // The one row is still there: one document plus one makes 2.
    EXPECT_EQ(model().Rows(), 2);
}

TEST_F(VouchListWindowTest, AVanishedInvoiceOpensNoCard)
{
    loginSupervisor();
    open();
    // bind puts rows straight into the list without touching the database. The row therefore
    // points to an invoice the database does not hold, as if someone else had deleted it after the
    // list was loaded.
    model().bind(RecordSet({QStringLiteral("cVouchType"), QStringLiteral("cVouchID"), QStringLiteral("LinkID")},
                           {{QStringLiteral("26"), QStringLiteral("NOSUCH"), QStringLiteral("42")}}));
    w->Grid().setCurrentRow(1);
    w->OpenVouchCard();
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。")));
    // A card that fails to open must not leave its claim behind, or the claim would stay held with
    // no window to release it.
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR21101")));
}

TEST_F(VouchListWindowTest, APrintFormatChangedInTheListIsReadBackAtTheNextLoad)
{
    loginSupervisor();
    open();
    const QString format = QStringLiteral("<Column Index=\"1\" Width=\"300\"/>");
    // The signal is sent by hand in place of a user changing the format. The second open() makes a
    // new window, so the text can only come back from where the first one stored it.
    emit w->Grid().printFormatChanged(format);
    open();
    EXPECT_EQ(w->Grid().printFormatText(), format);
}

TEST_F(VouchListWindowTest, UnloadAsksToKeepChangedWidthsAndGivesTheListsClaimBack)
{
    loginSupervisor();
    // The test takes the claim itself and passes its name to the window through windowClaim. From
    // then on the window is the one to give it back when it unloads.
    ASSERT_TRUE(clsTask().TaskBegin(QStringLiteral("AR21102")));
    w = std::make_unique<frmVouch>();
    w->windowClaim = QStringLiteral("AR21102");
    w->Start();
    // Picks the first visible column other than the tick column. The result is a copy, so its name
    // and width can still be used after the window is replaced. With no such column it is empty,
    // which the check below catches.
    const ColItem shown = [&] {
        for (const ColItem& c : w->Grid().model().columns())
            if (c.Visible && c.FieldName != VouchListModel::kSelCol) return c;
        return ColItem();
    }();
    ASSERT_FALSE(shown.FieldName.isEmpty());
    // The width must really differ from the stored one, since the question about saving belongs to
    // a changed width.
    w->Grid().setColWidth(shown.FieldName, shown.Width + 300);
    sink().expect(QStringLiteral("是否保存列宽设置?"), 6);
    ASSERT_TRUE(w->unload());
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR21102")));

    // The next list starts with the kept width.
    w = std::make_unique<frmVouch>();
    w->Start();
    // The tolerance of 15 allows for small rounding. A width that was not kept would miss by 300.
    EXPECT_NEAR(w->Grid().colWidth(shown.FieldName), shown.Width + 300, 15);
}

TEST_F(VouchListWindowTest, ColumnSettingsSaveTheUsersLayoutAndSortTheList)
{
    loginSupervisor();
    addDocument(QStringLiteral("0001"));
    addDocument(QStringLiteral("0002"));
    open();
    // Fixes the starting order, so that 0002 in row 1 later on can only come from the new sorting.
    ASSERT_EQ(rowOf(QStringLiteral("0001")), 1);
    // The handler works in two passes. The first sets the sort order and hides a column, the
    // second finds the number column and moves it up until it is first. Moving comes last because
    // it changes which row holds which field.
    dialogs.expect(QStringLiteral("ColSetDialog"), [](QDialog& d) {
        auto& dlg = static_cast<ColSetDialog&>(d);
        QTableWidget* grid = dlg.grid();
        for (int row = 0; row < grid->rowCount(); ++row) {
            // A grid row and the edited item at the same index describe the same column. Rows are
            // found by field name because the order of the columns is not fixed.
            const QString field = dlg.editedItems().at(row).FieldName;
            if (field == QStringLiteral("cVouchID"))
                qobject_cast<QComboBox*>(grid->cellWidget(row, 3))->setCurrentIndex(2);  // descending
            if (field == QStringLiteral("cTypeName")) grid->item(row, 0)->setCheckState(Qt::Unchecked);
        }
        // The number column moves first.
        for (int row = 0; row < grid->rowCount(); ++row)
            if (dlg.editedItems().at(row).FieldName == QStringLiteral("cVouchID")) grid->setCurrentCell(row, 1);
        while (grid->currentRow() > 0) dlg.moveUp();
        dlg.accept();
        return int(QDialog::Accepted);
    });
    w->ButtonClick(QStringLiteral("Column"));
    EXPECT_EQ(rowOf(QStringLiteral("0002")), 1);  // sorted by number, descending
    EXPECT_EQ(w->Grid().model().columns().first().FieldName, QStringLiteral("cVouchID"));
    // A hidden column reports the width 0.
    EXPECT_EQ(w->Grid().colWidth(QStringLiteral("cTypeName")), 0);

    // Another list of the same user starts from the saved layout; Cancel
    // changes nothing.
    open();
    // This window has never seen the dialog, so both its order and its sorting come from what the
    // first one saved.
    EXPECT_EQ(rowOf(QStringLiteral("0002")), 1);
    dialogs.expect(QStringLiteral("ColSetDialog"), [](QDialog&) { return int(QDialog::Rejected); });
    w->ButtonClick(QStringLiteral("Column"));
    EXPECT_EQ(w->Grid().model().columns().first().FieldName, QStringLiteral("cVouchID"));
}

TEST_F(VouchListWindowTest, InvoicesOfASystemInUseAreLeftToItSilently)
{
    loginSupervisor();
    open();
    struct Case {
        const char* system;
        const char* type;
    };
    // Covers both invoice types of SA and the one of PU. A start date is what marks the system as
    // in use, and it is set before the row is tried.
    for (const Case c : {Case{"SA", "26"}, Case{"SA", "27"}, Case{"PU", "01"}}) {
        SCOPED_TRACE(c.type);
        g.gSysInfo->setStartDate(QLatin1String(c.system), QDate(2025, 1, 1));
        model().bind(RecordSet({QStringLiteral("cVouchType"), QStringLiteral("cVouchID"), QStringLiteral("LinkID")},
                               {{QLatin1String(c.type), QStringLiteral("0000001"), QStringLiteral("1")}}));
        w->Grid().setCurrentRow(1);
        w->Delete();  // no question is planned: none may be asked
        EXPECT_TRUE(sink().shown().empty());
        // The row must stay in the list, because the deletion was left to the other system and
        // nothing was removed.
        EXPECT_EQ(model().Rows(), 2);
        EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR0501")));
    }
}

TEST_F(VouchListWindowTest, FormattedColumnsShowTheirWholeText)
{
    loginSupervisor();
    // Millions with separators and a rate of eight decimals; the totals row
    // is wider still.
    addDocument(QStringLiteral("0001"), QString(), Money::fromCents(987654321), 7.12345678);
    // Each amount is 9,876,543.21, so the totals row has to show 19,753,086.42, one digit longer
    // than the rows above it.
    addDocument(QStringLiteral("0002"), QString(), Money::fromCents(987654321), 7.12345678);
    open();
    const QTableView* view = w->Grid().view();
    const QFontMetrics fm(view->font());
    // The free space Qt keeps on both sides of the text when drawing an item: the focus frame
    // margin plus one pixel, twice.
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    for (const char* field : {"dVouchDate", "iExchRate", "iAmount_f", "iAmount"}) {
        SCOPED_TRACE(field);
        const int col = model().columnOf(QLatin1String(field));
        ASSERT_GE(col, 0);
        // Checked first because a hidden column has no width, and each row would then report text
        // that does not fit.
        ASSERT_FALSE(view->isColumnHidden(col));
        // Runs up to and including the totals row, whose sums are the widest texts. displayText
        // gives the formatted text as drawn, which is what has to fit.
        for (int row = 1; row <= model().TotalsRow(); ++row) {
            const QString shown = model().displayText(row, QLatin1String(field));
            EXPECT_GE(view->columnWidth(col), fm.horizontalAdvance(shown) + margin) << shown.toStdString();
        }
    }
    // The rate with the account set's rate decimals (four in the demo).
    EXPECT_EQ(model().displayText(1, QStringLiteral("iExchRate")), QStringLiteral("7.1235"));
    // The sum is formatted with separators like the amounts above it: 2 x 9,876,543.21.
    EXPECT_EQ(model().displayText(model().TotalsRow(), QStringLiteral("iAmount")), QStringLiteral("19,753,086.42"));
    // ARAP_SCREENSHOTS names a folder for a picture of the list.
    if (qEnvironmentVariableIsSet("ARAP_SCREENSHOTS")) {
        // The tick is only for the picture and comes after the checks. The events are processed so
        // that the new size is laid out before the picture is taken.
        model().setTicked(1, true);
        w->resize(1280, 420);
        QApplication::processEvents();
        w->grab().save(QDir(qEnvironmentVariable("ARAP_SCREENSHOTS")).filePath(QStringLiteral("document-list.png")));
    }
}

// F1 opens the window's help at its topic, as "帮助" does; without a help
// file the window says so.
TEST_F(VouchListWindowTest, F1OpensTheHelpOfTheListAndOfTheFilter)
{
    loginSupervisor(QStringLiteral("AP"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("help.html"));
    QFile html(file);
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    // The anchor 99300004 is the topic both windows are expected to ask for. The test finds it
    // again as the fragment of the page's address.
    html.write("<html><head><title>Help</title></head><body><a name=\"99300004\"></a>list</body></html>");
    html.close();
    // The list is started but loads no rows, as help does not depend on them.
    w = std::make_unique<frmVouch>();
    w->Start();
    frmVouchTJ filter;
    filter.Start();
    const auto press = [](QWidget& target) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&target, &e);
    };
    // Qt also lists top-level windows that are hidden, so a help window closed earlier must be
    // passed over by checking that it is visible.
    const auto helpShown = [] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == QStringLiteral("frmHelp") && t->isVisible()) return t;
        return static_cast<QWidget*>(nullptr);
    };
    const struct {
        const char* name;
        std::function<void()> ask;
    } cases[] = {
        {"F1 on the list", [&] { press(*w); }},
        {"帮助 of the list", [&] { w->ButtonClick(QStringLiteral("Help")); }},
        {"F1 on the filter", [&] { press(filter); }},
    };
    for (const bool withFile : {false, true}) {
        g.helpFile = withFile ? file : QString();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withFile ? " with a help file" : " without one"));
            // Each case is judged by its own messages only, so those of the case before are
            // cleared.
            sink().clear();
            c.ask();
            QWidget* help = helpShown();
            if (!withFile) {
                // Exactly one message is allowed, and no help window may open beside it.
                EXPECT_EQ(sink().prompts(), QStringList{NoHelpText()});
                EXPECT_FALSE(help);
                continue;
            }
            EXPECT_TRUE(sink().shown().empty());
            ASSERT_TRUE(help);
            EXPECT_EQ(help->findChild<QTextBrowser*>(QStringLiteral("brwHelp"))->source().fragment(), QStringLiteral("99300004"));
            // Closed so that the next case cannot take this window for its own.
            help->close();
        }
    }
}

TEST_F(VouchListWindowTest, AuditedRowsLeaveAListOfUnauditedDocuments)
{
    loginSupervisor();
    struct Case {
        const char* name;
        const char* prefix;
        bool unaudited, audited;
        int rowsAfter;
    };
    // Each case has three documents, so the list starts with 4 rows. Auditing two of them leaves 3
    // - 2 + 1 = 2 when only unaudited ones are asked for, and 4 when both states are.
    const Case cases[] = {{"unaudited only: the audited rows leave", "A", true, false, 2},
                          {"both states: every row stays", "B", true, true, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = QLatin1String(c.prefix);
        for (const char* n : {"1", "2", "3"}) addDocument(p + QLatin1String(n));
        w = std::make_unique<frmVouch>();
        ListCondition condition;
        condition.setAttribute(QStringLiteral("type"), QStringLiteral("1"));
        condition.addValue(QStringLiteral("cTypeClass"), QStringLiteral("2"));
        // The range keeps the cases apart: B1 to B3 leaves out the documents the first case added,
        // which are still in the database.
        condition.addRange(QStringLiteral("cVouchID"), p + QStringLiteral("1"), p + QStringLiteral("3"));
        condition.addFlag(QStringLiteral("bChecked"), c.audited);
        condition.addFlag(QStringLiteral("bNoChecked"), c.unaudited);
        w->XmlCondition = condition.toXml();
        w->Start();
        ASSERT_TRUE(w->LoadVDate());
        ASSERT_EQ(model().Rows(), 4);
        // The first and the third are ticked and the middle one is left. The batch has to reach
        // the third row even when the first one leaves the list and the rows below it move up.
        model().setTicked(rowOf(p + QStringLiteral("1")), true);
        model().setTicked(rowOf(p + QStringLiteral("3")), true);
        dialogs.expect(QStringLiteral("frmRmtMsg"), [](QDialog&) { return 1; });
        w->ButtonClick(QStringLiteral("Sign"));
        EXPECT_EQ(model().Rows(), c.rowsAfter);
        EXPECT_GE(rowOf(p + QStringLiteral("2")), 1);
        // The sum must follow the rows that are left, at 100 each: 100 x (2 - 1) = 100 in the
        // first case and 100 x (4 - 1) = 300 in the second.
        EXPECT_EQ(model().moneySum(QStringLiteral("iAmount")), Money::fromWhole(100 * (c.rowsAfter - 1)));
        w.reset();
    }
    // Two documents were audited in each case and the count covers the whole table, so rows that
    // left the first list are still counted as audited.
    EXPECT_EQ(checked(), 4);
}

}  // namespace
}  // namespace arap::test
