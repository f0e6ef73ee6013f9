// The ledger conditions and the balance-table window on the demo company
// with a few voucher lines of the side's accounts: what each kind shows,
// the request OK writes, its stops and claims, the window's selectors,
// formats, column groups and drills, and the grids against the engines'
// own rows for the same request.
#include "ledgers/BalanceTable.h"
#include "ledgers/LedgerKinds.h"
#include "ledgers/windows/FrmYEKMCX.h"
#include "ledgers/windows/FrmYEKMMXZ.h"
#include "ledgers/windows/FrmYETJKH.h"
#include "ledgers/windows/XmCombos.h"
#include "platform/db/Db.h"
#include "platform/print/PreviewDialog.h"
#include "platform/print/ReportPrinter.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/ByteText.h"
#include "platform/session/Messages.h"
#include "shell/CurrentSession.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/ZorvGridSP.h"
#include "support/DemoSession.h"
#include "support/ModalScript.h"
#include "support/PdfTools.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QTemporaryDir>

namespace arap::test {
namespace {

// Gives the texts in list order, so an equality check covers the order and the number of entries
// together.
QStringList entries(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

// Starts at fixedRows, so the header rows stay out and the result can be compared directly with
// the engine's bodyTexts, which has none.
QStringList body(const LedgerSheet& s)
{
    QStringList out;
    for (int r = s.fixedRows(); r < s.rows(); ++r) out << s.rowText(r);
    return out;
}

// A test calls start first, which makes the modal runner and books the lines, then conditions,
// which drives the dialog up to OK; window() finds the balance window that results, and engineRows
// computes what its grid must show.
class LedgerWindowsTest : public DemoSessionFixture {
protected:
    // May be called more than once in a test, for another side or another model. The runner, the
    // registry and the login are made anew each time, while the voucher lines of a side are booked
    // once.
    void start(const QString& side, bool simple = false)
    {
        // TearDown verifies just the runner made last, so a test that loops over the sides
        // verifies each plan itself before the next call replaces it.
        modals = std::make_shared<ScriptedModal>();
        g.modalRunner = modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterLedgerWindows(*g.gWindows);
        loginSupervisor(side);
        sysId = side;
        // "1" selects the simple model, "0" the detailed one, where the box for unposted vouchers
        // is hidden.
        g.gSysInfo->setOption(QStringLiteral("SysAppStyle"), simple ? QStringLiteral("1") : QStringLiteral("0"));
        const bool ap = side == QLatin1String("AP");
        // The lines need a leaf account (bend = 1) of this side. The order makes the choice the
        // same on every run.
        account = db().scalar(QStringLiteral("SELECT ccode FROM code WHERE cother = ? AND bend = 1 ORDER BY ccode LIMIT 1"),
                              {side})
                      .toString();
        // Two partners are needed: p1 is the one the tests select, p2 the one that must then be
        // missing from the rows.
        const RecordSet partners = db().query(ap ? QStringLiteral("SELECT cVenCode, cVenName FROM Vendor ORDER BY cVenCode LIMIT 2")
                                                 : QStringLiteral("SELECT cCusCode, cCusName FROM Customer ORDER BY cCusCode LIMIT 2"));
        p1 = partners.at(0, 0).toString();
        p1Name = partners.at(0, 1).toString();
        p2 = partners.at(1, 0).toString();
        const QString column = ap ? QStringLiteral("csup_id") : QStringLiteral("ccus_id");
        // The account and partners above are read on each call because the side may have changed,
        // but booking the lines a second time would double the amounts.
        if (booked.contains(side)) return;
        booked << side;
        // Raised before use, so AR takes vouchers 901 to 903 and AP 951 to 953, and the two sides
        // never share a number.
        int no = ap ? 950 : 900;
        // Amounts come in whole units and are stored times 10000: a debit of 1000 is written as
        // 10000000.
        auto line = [&](int period, const QString& partner, qint64 md, qint64 mc) {
            db().insertRow(QStringLiteral("GL_accvouch"),
                           {{QStringLiteral("iperiod"), period}, {QStringLiteral("csign"), QStringLiteral("记")},
                            {QStringLiteral("ino_id"), ++no}, {QStringLiteral("inid"), 1},
                            {QStringLiteral("ccode"), account}, {column, partner},
                            {QStringLiteral("md"), md * 10000}, {QStringLiteral("mc"), mc * 10000}});
        };
        // These lines leave p1 with 1000 - 300 = 700 on the debit side after period 2, and p2 with
        // 500 from period 3. A query over periods 1 to 3 or longer covers all of them.
        line(1, p1, 1000, 0);
        line(2, p1, 0, 300);
        line(3, p2, 500, 0);
    }
    void TearDown() override
    {
        // The detail window is closed before the balance window it is opened from.
        if (FrmYEKMMXZ* w = FrmYEKMMXZ::openInstance()) w->close();
        if (FrmYEKMCX* w = FrmYEKMCX::openInstance()) w->close();
        // No event loop runs between tests, so deletions still queued by close are delivered here,
        // while the session the windows use still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Null when a test never called start.
        if (modals) modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    // The conditions through the command; fill sets them, OK is pressed
    // unless told otherwise.
    void conditions(const std::function<void(FrmYETJKH&)>& fill, bool ok = true,
                    const QString& target = QStringLiteral("FrmYEKMCX"))
    {
        // Planned before OpenWindow, because the modal dialog runs inside that call. The lambda
        // may hold fill and ok by reference since it has finished by the time this method returns.
        modals->expect(QStringLiteral("FrmYETJKH"), [&](QWidget& w) {
            auto& d = static_cast<FrmYETJKH&>(w);
            fill(d);
            if (ok) d.ComdQR->click();
            // When OK was stopped or not pressed, the dialog is still open with result 0 and has
            // to be rejected, or the modal run would not end. A dialog that OK has closed keeps
            // its own result.
            if (d.result() == 0 && !d.isHidden()) d.reject();
            return d.result();
        });
        WindowRequest r;
        r.name = QStringLiteral("FrmYETJKH");
        r.modal = true;
        // Tells the conditions which window they serve; OK passes its request there.
        r.members = {{QStringLiteral("SCXform"), target}};
        OpenWindow(r);
    }
    FrmYEKMCX* window() const { return FrmYEKMCX::openInstance(); }
    // Claims are kept per side: code 060402 on the customer side is "AR060402".
    QString claim(const char* code) const { return sysId + QLatin1String(code); }

    // The engine's rows for the window's request and selectors.
    QStringList engineRows(bool three)
    {
        FrmYEKMCX* w = window();
        LedgerRequest r = w->request;
        // Hides the member of the same name on purpose of the comparison: here it is the
        // selector's account, and empty stands for every account.
        QString account;
        // isHidden gives the widget's own state even if its window is not on screen, which
        // isVisible would not.
        if (!w->CombItem->isHidden() && w->CombItem->currentText() != QStringLiteral("全部"))
            account = GetItemCode(w->CombItem->currentText());
        // An object chosen as "code  name" gives its code. A hidden or empty selector leaves
        // StrYyy as the request has it.
        QString dimension = r.StrYyy;
        const QString object = w->CombItem1->currentText();
        // "全部": StrYyy for the balance table, every value for the three columns.
        if (!w->CombItem1->isHidden() && !object.isEmpty())
            dimension = object != QStringLiteral("全部") ? GetItemCode(object) : three ? QString() : dimension;
        // The loaders write their result into rows by way of run, so it is rows that is read
        // afterwards.
        LedgerRows rows;
        const Session s = CurrentSession();
        const LedgerRun run{s, rows, {}, LedgerBookOf(s)};
        // The balance table also depends on the detail switch bMX, so the expected rows follow the
        // window after "详细" is pressed.
        if (three) LoadThreeColumnBalance(run, r, dimension, account);
        else LoadBalanceTable(run, r, dimension, account, w->bMX);
        return rows.bodyTexts();
    }

    // Shared with g.modalRunner, so a plan made here is the one the opened dialogs meet.
    std::shared_ptr<ScriptedModal> modals;
    QString sysId;
    // The first leaf account of the side started last; all booked lines use it.
    QString account;
    QString p1, p1Name, p2;
    // Sides whose lines are already in the database. GoogleTest builds a new fixture object for
    // each test, so the list starts empty each time.
    QStringList booked;
};

TEST_F(LedgerWindowsTest, EachKindShowsItsRowsAndLabels)
{
    // What one kind must show. The flags give visibility, and details lists the exact entries of
    // CombItem1.
    struct Case {
        int kind;
        bool account;
        QList<int> objectTops;  // empty: the object row hidden
        const char* objectLabel;
        bool months, range, statistic, itemClass, accountRange;
        QStringList details;
        bool all;  // "全部" first in the account list
    };
    for (const char* side : {"AR", "AP"}) {
        SCOPED_TRACE(side);
        start(QLatin1String(side));
        const bool ap = sysId == QLatin1String("AP");
        const QString partner = ap ? QStringLiteral("供应商") : QStringLiteral("客户");
        // The inner spaces are part of the label, because the texts are compared exactly.
        const char* partnerLabel = ap ? "供 应 商" : "客    户";
        // Kind 1 hides the account list, and its object row moves up into the free space: each of
        // the three tops is 780 less than for the kinds that show both, for example 1110 - 780 =
        // 330.
        const QList<int> first{330, 300, 320}, second{1110, 1080, 1100};
        // Kind 2 is the exception among the eight: no months, no balance range and no "全部". The
        // statistic options belong to kinds 3 and 4, the item class to kind 4 alone, and the
        // account range to kind 1 alone.
        const Case cases[] = {
            {0, true, {}, "", true, true, false, false, false, {partner}, true},
            {1, false, first, partnerLabel, true, true, false, false, true, {QStringLiteral("科目")}, true},
            {2, true, second, partnerLabel, false, false, false, false, false, {partner}, false},
            {3, true, second, "部    门", true, true, true, false, false, {QStringLiteral("部门")}, true},
            {4, true, second, partnerLabel, true, true, true, true, false, {QStringLiteral("项目")}, true},
            {5, true, second, "业 务 员", true, true, false, false, false, {partner}, true},
            {6, true, second, "分    类", true, true, false, false, false, {QStringLiteral("科目"), partner}, true},
            {7, true, second, "地区分类", true, true, false, false, false, {QStringLiteral("科目"), partner}, true},
        };
        // OK is not pressed here, so the dialog is rejected after the checks and no window opens.
        conditions(
            [&](FrmYETJKH& d) {
                EXPECT_EQ(d.List1->count(), 8);
                EXPECT_EQ(d.windowTitle(), partner + QStringLiteral("往来科目余额表"));
                EXPECT_EQ(d.List1->item(1)->text(), partner + QStringLiteral("余额表"));
                EXPECT_EQ(d.heightTwips(), 4080);
                // The detailed model: no unposted box; the login period.
                EXPECT_TRUE(d.ChkJZPZ->isHidden());
                // The login falls in period 3, which is index 2 in a list that begins with period
                // 1.
                EXPECT_EQ(d.Combyf1->currentIndex(), 2);
                EXPECT_EQ(d.Combyf2->currentIndex(), 2);
                for (const Case& c : cases) {
                    SCOPED_TRACE(c.kind);
                    // The kinds are walked in one dialog, so a control that the previous kind
                    // showed and this one does not must be hidden again by the change of row.
                    d.List1->setCurrentRow(c.kind);
                    EXPECT_EQ(!d.Combkm->isHidden(), c.account);
                    EXPECT_EQ(!d.TxtItem->isHidden(), !c.objectTops.isEmpty());
                    if (!c.objectTops.isEmpty()) {
                        EXPECT_EQ(d.objectRowTops(), c.objectTops);
                        EXPECT_EQ(d.LblItem->text(), QString::fromUtf8(c.objectLabel));
                    }
                    EXPECT_EQ(!d.Combyf1->isHidden(), c.months);
                    EXPECT_EQ(!d.Txtye1->isHidden(), c.range);
                    EXPECT_EQ(!d.Chkfx2->isHidden(), c.range);
                    // The two statistic options are shown and hidden through the frame that holds
                    // them, so the parent is asked.
                    EXPECT_EQ(!d.OptCXXM->parentWidget()->isHidden(), c.statistic);
                    EXPECT_EQ(!d.CombXM->isHidden(), c.itemClass);
                    EXPECT_EQ(!d.ComdXM->isHidden(), c.itemClass);
                    EXPECT_EQ(!d.Comdkm->isHidden(), c.accountRange);
                    EXPECT_EQ(entries(d.CombItem1), c.details);
                    // Kind 2 still lists the partner as its detail but does not let it be changed,
                    // and offers no credit line.
                    EXPECT_EQ(d.CombItem1->isEnabled(), c.kind != 2);
                    EXPECT_EQ(!d.ChkXYED->isHidden(), c.kind != 2);
                    // The credit line only while the partner is the detail.
                    EXPECT_EQ(d.ChkXYED->isEnabled(), d.CombItem1->currentText() == partner);
                    EXPECT_TRUE(d.OptJe->parentWidget()->isHidden());
                    // Also guards the next check, which reads the first entry.
                    ASSERT_GT(d.Combkm->count(), 1);
                    EXPECT_EQ(d.Combkm->itemText(0) == QStringLiteral("全部"), c.all);
                    EXPECT_EQ(d.Combkm->currentIndex(), 0);
                    EXPECT_TRUE(d.ComdQR->isEnabled());
                }
                // The statistic options trade the detail object.
                d.List1->setCurrentRow(3);
                EXPECT_EQ(d.OptCXXM->text(), QStringLiteral("部门为统计项"));
                // Making the department the statistic item leaves the partner as the detail, and
                // the other option turns it round; an object is never both.
                d.OptCXXM->click();
                EXPECT_EQ(entries(d.CombItem1), QStringList{partner});
                d.OptKH->click();
                EXPECT_EQ(entries(d.CombItem1), QStringList{QStringLiteral("部门")});
                EXPECT_EQ(d.OptKH->text(), partner + QStringLiteral("为统计项"));
                // Kind 1 offers the leaf accounts in its range list; the
                // panel goes with its button.
                d.List1->setCurrentRow(1);
                EXPECT_GT(d.SelList->count(), 0);
                // Strictly fewer: Combkm is hidden for this kind but still filled, and it holds
                // "全部" besides the accounts.
                EXPECT_LT(d.SelList->count(), d.Combkm->count());
                d.Comdkm->click();
                EXPECT_FALSE(d.Frame4->isHidden());
                // The open panel adds 6500 - 4080 = 2420 to the height, which a change of kind
                // must take off again.
                EXPECT_EQ(d.heightTwips(), 6500);
                d.List1->setCurrentRow(0);
                EXPECT_TRUE(d.Frame4->isHidden());
                EXPECT_EQ(d.heightTwips(), 4080);
                // The month lists follow each other only out of order.
                d.Combyf1->setCurrentIndex(5);
                emit d.Combyf1->activated(5);
                EXPECT_EQ(d.Combyf2->currentIndex(), 5);
                d.Combyf2->setCurrentIndex(1);
                emit d.Combyf2->activated(1);
                EXPECT_EQ(d.Combyf1->currentIndex(), 1);
                // Equal months are in order, so this time neither list moves.
                d.Combyf2->setCurrentIndex(1);
                emit d.Combyf2->activated(1);
                EXPECT_EQ(d.Combyf1->currentIndex(), 1);
            },
            false);
        // A dialog that was cancelled must leave no claim behind, on either side.
        EXPECT_TRUE(claimsHeld().isEmpty());
        modals->verifyPlanUsed();
    }
}

TEST_F(LedgerWindowsTest, OkWritesTheRequestInBothModels)
{
    // The ticks and the two texts typed for the balance range, then the values the request must
    // carry.
    struct Case {
        const char* name;
        bool simple;
        bool debit, credit, credLine, unposted;
        const char* ye1;
        const char* ye2;
        // dir is 1 for debit alone and 2 for credit alone; none or both gives 0, no restriction.
        // include adds 2 for the credit line and 1 for unposted vouchers, the latter in the simple
        // model only: both boxes there give 3.
        int dir, include;
        // Typed numbers are normalized: "12.50" becomes "12.5" and "abc" becomes "0". An empty
        // text stays empty and means an open bound, which differs from 0.
        const char* strYe1;
        const char* strYe2;
    };
    const Case cases[] = {
        {"neither direction, the credit line", false, false, false, true, true, "", "", 0, 2, "", ""},
        {"both directions, both boxes in the simple model", true, true, true, true, true, "abc", "12.50", 0, 3, "0", "12.5"},
        {"debit only, no box", false, true, false, false, true, "100", "100", 1, 0, "100", "100"},
        {"credit only, the unposted box", true, false, true, false, true, "", "-5", 2, 1, "", "-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window of the previous case is closed and deleted first, so that the request read
        // below surely comes from this case.
        if (FrmYEKMCX* w = window()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        start(QStringLiteral("AR"), c.simple);
        conditions([&](FrmYETJKH& d) {
            d.List1->setCurrentRow(1);
            d.Chkfx1->setChecked(c.debit);
            d.Chkfx2->setChecked(c.credit);
            d.ChkXYED->setChecked(c.credLine);
            // Ticked in the detailed model as well, where the box is hidden: the first case must
            // still give 2 and not 3.
            d.ChkJZPZ->setChecked(c.unposted);
            d.Txtye1->setText(QString::fromLatin1(c.ye1));
            d.Txtye2->setText(QString::fromLatin1(c.ye2));
            // Equal months are accepted.
            d.Combyf1->setCurrentIndex(1);
            // Index 1 is period 2, hence 2 in both months of the request and "2025.02-2025.02" in
            // the label.
            d.Combyf2->setCurrentIndex(1);
        });
        ASSERT_TRUE(window());
        // Refers into the window, so it is valid until the next case closes it.
        const LedgerRequest& r = window()->request;
        EXPECT_EQ(r.icx, 1);
        EXPECT_EQ(r.IntDir, c.dir);
        EXPECT_EQ(r.IntInclude, c.include);
        EXPECT_EQ(r.StrYE1, QString::fromLatin1(c.strYe1));
        EXPECT_EQ(r.StrYE2, QString::fromLatin1(c.strYe2));
        EXPECT_EQ(r.IntMonth1, 2);
        EXPECT_EQ(r.IntMonth2, 2);
        // The account panel was not opened, so no selection of accounts is passed.
        EXPECT_TRUE(r.StrIn.isEmpty());
        // The engine's rewritten names stay.
        EXPECT_EQ(r.StrFLXM, QStringLiteral("ccus_id"));
        EXPECT_EQ(window()->LblPeriod->text(), QStringLiteral("2025.02-2025.02"));
        EXPECT_EQ(window()->LabSum->text(), QStringLiteral("客户余额表"));
        EXPECT_TRUE(claimsHeld().contains(claim("060402")));
        // Column 24 belongs to the credit line: 1500 wide for an include of 2 or 3, and 0 for 0 or
        // 1.
        EXPECT_EQ(window()->zorvGrid1->sheet().colWidth(24), c.include >= 2 ? 1500 : 0);
    }
}

TEST_F(LedgerWindowsTest, TheCustomerTableEqualsTheEnginesRowsAndItsClaimEndsWithTheWindow)
{
    start(QStringLiteral("AR"));
    conditions([&](FrmYETJKH& d) {
        d.List1->setCurrentRow(1);
        // Indexes 0 and 11 are periods 1 and 12, so all three booked lines fall into the range.
        d.Combyf1->setCurrentIndex(0);
        d.Combyf2->setCurrentIndex(11);
    });
    FrmYEKMCX* w = window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->CombItem->isHidden());
    EXPECT_FALSE(w->CombItem1->isHidden());
    EXPECT_EQ(w->CombItem1->itemText(0), QStringLiteral("全部"));
    // Kind 1's selector reset the formats and ran the query with no account.
    EXPECT_EQ(entries(w->CombOut), QStringList({"金额式", "外币金额式", "数量金额式", "数量外币式"}));
    EXPECT_EQ(w->CombOut->currentIndex(), 0);
    const QStringList rows = body(w->zorvGrid1->sheet());
    EXPECT_EQ(rows, engineRows(false));
    // Two empty lists would be equal as well; this makes sure that the comparison above had rows
    // to compare.
    ASSERT_GE(rows.size(), 3);
    EXPECT_TRUE(rows.join(QLatin1Char('\n')).contains(p1));
    // After the query the busy state has to be over: the selector usable again and the progress
    // caption hidden.
    EXPECT_FALSE(w->busy());
    EXPECT_TRUE(w->CombItem1->isEnabled());
    EXPECT_TRUE(w->LblCaption->isHidden());
    // One partner: the rows of that partner only.
    ClickEntry(w->CombItem1, w->CombItem1->findText(p1, Qt::MatchStartsWith));
    EXPECT_EQ(body(w->zorvGrid1->sheet()), engineRows(false));
    // engineRows reads the same selector as the window, so the absence of p2 is checked separately
    // to show that the choice really limits the rows.
    EXPECT_FALSE(body(w->zorvGrid1->sheet()).join(QLatin1Char('\n')).contains(p2));
    w->close();
    // Delivers the queued deletion, so that the window is gone before its claim is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(claimsHeld().contains(claim("060402")));
}

// A column's header edge dragged widens or narrows it, a fixed column as
// well as a scrolling one; the width stays through the next query unless
// the format sets that column (the amounts).
TEST_F(LedgerWindowsTest, AColumnDraggedWiderOrNarrowerKeepsItsWidth)
{
    start(QStringLiteral("AR"));
    conditions([&](FrmYETJKH& d) {
        d.List1->setCurrentRow(1);
        d.Combyf1->setCurrentIndex(0);
        d.Combyf2->setCurrentIndex(11);
    });
    FrmYEKMCX* w = window();
    ASSERT_TRUE(w);
    // The drags aim at pixel positions, so the window needs a size, has to be shown and must have
    // its events processed before cellRect is of use.
    w->resize(1280, 800);
    w->show();
    QCoreApplication::processEvents();
    ZorvGridSP* grid = w->zorvGrid1;
    // A reference to the grid's own sheet, so the widths read later are the current ones.
    LedgerSheet& s = grid->sheet();
    QWidget* port = grid->viewport();
    // Mouse events of a scroll area arrive at its viewport. Qt expects a move to name no button of
    // its own and to carry the pressed ones in held.
    const auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButtons held) {
        QMouseEvent e(type, at, port->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(port, &e);
    };
    // Drags the right edge of a column's lower header cell by dx pixels.
    const auto drag = [&](int col, int dx) {
        // Row 1 is the lower of the two header rows. A failed ASSERT leaves just this lambda, and
        // the test goes on.
        const QRect head = grid->cellRect(1, col);
        ASSERT_FALSE(head.isEmpty()) << col;
        // QRect::right() is left + width - 1, so one is added to reach the border: a cell at 100
        // that is 50 wide has right() 149 and its border at 150.
        const QPoint edge(head.right() + 1, head.center().y());
        send(QEvent::MouseMove, edge, Qt::NoButton);
        EXPECT_EQ(port->cursor().shape(), Qt::SplitHCursor) << col;
        send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
        send(QEvent::MouseMove, edge + QPoint(dx, 0), Qt::LeftButton);
        // At the release the left button is no longer held, so it is named as the button and
        // missing from the held ones.
        send(QEvent::MouseButtonRelease, edge + QPoint(dx, 0), Qt::NoButton);
    };
    struct Case {
        int col;
        int dx;
    };
    // The name (a fixed column) wider, the opening local amount narrower.
    for (const Case& c : {Case{1, 60}, Case{7, -30}}) {
        SCOPED_TRACE(c.col);
        // Measured before the drag, so the check does not depend on the width a format happens to
        // give.
        const int before = grid->cellRect(1, c.col).width();
        drag(c.col, c.dx);
        EXPECT_EQ(grid->cellRect(1, c.col).width(), before + c.dx);
        // The sheet counts 15 units to a pixel: a column of 100 pixels widened by 60 is 160
        // pixels, or 2400 units.
        EXPECT_EQ(s.colWidth(c.col), (before + c.dx) * 15);
    }
    // A picture is saved when the variable names a directory; an ordinary run skips this.
    if (const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QStringLiteral("ledger_grid_column_widened.png"))));
    }
    // Both widths are taken after the drags and before the next query, which must keep the first
    // and replace the second.
    const int nameWidth = s.colWidth(1);
    const int openingWidth = s.colWidth(7);
    // A cell away from any edge is no grip, and a click there moves nothing.
    const QPoint inside = grid->cellRect(1, 7).center();
    send(QEvent::MouseMove, inside, Qt::NoButton);
    EXPECT_NE(port->cursor().shape(), Qt::SplitHCursor);
    ClickEntry(w->CombItem1, w->CombItem1->findText(p1, Qt::MatchStartsWith));
    EXPECT_EQ(s.colWidth(1), nameWidth);
    // The amounts take their format's width again, as the format says.
    EXPECT_NE(s.colWidth(7), openingWidth);
    // The dragged width differs from the format's 2000, which the line above proves, so finding
    // 2000 here means that the query set it again.
    EXPECT_EQ(s.colWidth(7), 2000);
    // A column the window does not let be resized offers no grip.
    QObject::connect(grid, &ZorvGridSP::columnWidthQuery, grid, [](int col, bool& allowed) {
        if (col == 7) allowed = false;
    }, Qt::DirectConnection);
    // The border has moved since the last query set the width, so it is measured again.
    const QRect head = grid->cellRect(1, 7);
    const QPoint edge(head.right() + 1, head.center().y());
    send(QEvent::MouseMove, edge, Qt::NoButton);
    EXPECT_NE(port->cursor().shape(), Qt::SplitHCursor);
    // The whole gesture is sent by hand, because drag() expects the split cursor, which must not
    // appear here.
    send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    send(QEvent::MouseMove, edge + QPoint(40, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, edge + QPoint(40, 0), Qt::NoButton);
    EXPECT_EQ(s.colWidth(7), 2000);
}

TEST_F(LedgerWindowsTest, KindOneTakesTheTickedAccountsOnlyWhileThePanelIsOpen)
{
    start(QStringLiteral("AR"));
    // Kept outside the dialog, which is gone when the request is checked.
    QString ticked;
    auto tick = [&](FrmYETJKH& d, bool open) {
        // The kind comes first, since it is what offers the leaf accounts in SelList.
        d.List1->setCurrentRow(1);
        d.Combyf1->setCurrentIndex(0);
        ASSERT_GT(d.SelList->count(), 0);
        const QList<QListWidgetItem*> found = d.SelList->findItems(account, Qt::MatchStartsWith);
        ASSERT_FALSE(found.isEmpty());
        found.front()->setCheckState(Qt::Checked);
        ticked = GetItemCode(found.front()->text());
        // The tick is made in both runs; the panel being open is the single difference between
        // them.
        if (open) d.Comdkm->click();
    };
    conditions([&](FrmYETJKH& d) { tick(d, true); });
    ASSERT_TRUE(window());
    EXPECT_EQ(window()->request.StrIn.kind, LedgerSelection::Kind::Accounts);
    // The request holds the bare code, not the "code name" text of the entry.
    EXPECT_EQ(window()->request.StrIn.codes, QStringList{ticked});
    EXPECT_EQ(body(window()->zorvGrid1->sheet()), engineRows(false));
    // The panel closed: every account, whatever was ticked.
    conditions([&](FrmYETJKH& d) { tick(d, false); });
    // The second OK reuses the open window, so this also shows that the accounts of the first
    // request do not linger.
    EXPECT_TRUE(window()->request.StrIn.isEmpty());
}

TEST_F(LedgerWindowsTest, TheItemTableTakesTheItemsBetweenTheBounds)
{
    start(QStringLiteral("AR"));
    // The item kind needs a class and a table with its items. The table is named after the class:
    // class 97 is read from fitemss97, the name the request must carry as MXTable.
    db().insertRow(QStringLiteral("fitem"), {{QStringLiteral("citem_class"), QStringLiteral("97")},
                                             {QStringLiteral("citem_name"), QStringLiteral("测试项目")}});
    db().exec(QStringLiteral("CREATE TABLE fitemss97 (citemcode VARCHAR(20), citemname VARCHAR(60))"));
    for (const char* code : {"I01", "I02", "I03"})
        db().insertRow(QStringLiteral("fitemss97"), {{QStringLiteral("citemcode"), QLatin1String(code)},
                                                     {QStringLiteral("citemname"), QStringLiteral("项目") + QLatin1String(code)}});
    // The bounds are given as codes, with an empty text for an open bound.
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        QStringList codes;  // empty: no selection
    };
    // The last case has its bounds reversed, from I03 to I01. That is no stop: no item lies
    // between them, the selection stays empty and the window still runs.
    const Case cases[] = {
        {"both bounds", "I02", "I03", {"I02", "I03"}},
        {"open bounds: every item", "", "", {"I01", "I02", "I03"}},
        {"bounds that find no item", "I03", "I01", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conditions([&](FrmYETJKH& d) {
            d.List1->setCurrentRow(4);
            const int at = d.CombXM->findText(QStringLiteral("97"), Qt::MatchStartsWith);
            ASSERT_GE(at, 0);
            ClickEntry(d.CombXM, at);
            // Four entries are the three items and the leading one, which stands for an open
            // bound.
            EXPECT_EQ(d.XmCombos1->From->count(), 4);
            // The item bounds lie in a panel of the same height as the account panel of kind 1.
            d.ComdXM->click();
            EXPECT_EQ(d.heightTwips(), 6500);
            // An empty C string begins with its terminating zero, so *code is false and index 0,
            // the open bound, is taken.
            for (auto [box, code] : {std::pair{d.XmCombos1->From, c.from}, std::pair{d.XmCombos1->To, c.to}})
                box->setCurrentIndex(*code ? box->findText(QLatin1String(code), Qt::MatchStartsWith) : 0);
        });
        ASSERT_TRUE(window());
        const LedgerRequest& r = window()->request;
        EXPECT_EQ(r.icx, 4);
        EXPECT_EQ(r.MXTable, QStringLiteral("fitemss97"));
        EXPECT_EQ(r.strcode, AccountCondition::ItemAccounts);
        EXPECT_EQ(r.StrIn.codes, c.codes);
        EXPECT_EQ(r.StrIn.isEmpty(), c.codes.isEmpty());
        // The class is part of a selection, so it is expected only where there are codes.
        if (!c.codes.isEmpty()) {
            EXPECT_EQ(r.StrIn.itemClass, QStringLiteral("97"));
        }
        EXPECT_EQ(window()->LabSum->text(), QStringLiteral("项目余额表"));
        // The detail column is headed by the item instead of the partner.
        EXPECT_EQ(window()->zorvGrid1->sheet().text(0, 2), QStringLiteral("项目"));
        EXPECT_TRUE(window()->CombItem1->isHidden());
        EXPECT_EQ(body(window()->zorvGrid1->sheet()), engineRows(false));
    }
}

TEST_F(LedgerWindowsTest, ThreeColumnKindRunsOverTheYearAndAllPartners)
{
    start(QStringLiteral("AP"));
    conditions([&](FrmYETJKH& d) {
        d.List1->setCurrentRow(2);
        // The months cannot be chosen for this kind, so the request takes them from the ledger:
        // from its first period to 12.
        EXPECT_TRUE(d.Combyf1->isHidden());
        // The account without "全部"; an empty object runs for all partners.
        d.Combkm->setCurrentIndex(d.Combkm->findText(account, Qt::MatchStartsWith));
    });
    FrmYEKMCX* w = window();
    ASSERT_TRUE(w);
    const LedgerRequest& r = w->request;
    EXPECT_EQ(r.icx, 2);
    EXPECT_EQ(r.StrYyy, QString());
    EXPECT_EQ(r.IntMonth1, LedgerBookOf(CurrentSession()).firstPeriod);
    EXPECT_EQ(r.IntMonth2, 12);
    // The month is padded to two digits, so a first period of 1 gives "2025.01-2025.12". The text
    // is set although the label is hidden for this kind.
    EXPECT_EQ(w->LblPeriod->text(), QStringLiteral("2025.%1-2025.12").arg(r.IntMonth1, 2, 10, QLatin1Char('0')));
    // The window holds a grid for each table and shows the one that fits the kind.
    EXPECT_TRUE(w->zorvGrid1->isHidden());
    EXPECT_FALSE(w->ZorvGrid2->isHidden());
    EXPECT_TRUE(w->LblPeriod->isHidden());
    EXPECT_EQ(w->LabSum->text(), QStringLiteral("三栏余额表"));
    EXPECT_EQ(w->LabItem1->text(), QStringLiteral("供应商"));
    EXPECT_EQ(w->ZorvGrid2->sheet().text(0, 0), QStringLiteral("2025年"));
    EXPECT_EQ(w->CombItem1->currentText(), QStringLiteral("全部"));
    // The opening row and the lines of the periods.
    const QStringList rows = body(w->ZorvGrid2->sheet());
    // More than the opening row: the lines booked for the account have to show up as well.
    EXPECT_GT(rows.size(), 1);
    EXPECT_EQ(rows, engineRows(true));
    // The format answers of the three-column grid.
    struct Answer {
        const char* format;
        QList<int> hidden;
    };
    // The hidden columns follow the parts a format lacks: 4, 7 and 11 go without quantity, 5, 8
    // and 12 without foreign currency. "金额式" lacks both and hides all six; "数量外币式" hides none.
    const Answer answers[] = {{"金额式", {4, 5, 7, 8, 11, 12}}, {"外币金额式", {4, 7, 11}}, {"数量金额式", {5, 8, 12}}, {"数量外币式", {}}};
    for (const Answer& a : answers) {
        // The account may not offer all four formats, so each is put in alone. It is at index 0
        // every time, so the answer has to come from its text.
        w->CombOut->clear();
        w->CombOut->addItem(QString::fromUtf8(a.format));
        ClickEntry(w->CombOut, 0);
        for (int c = 0; c < 14; ++c) {
            // The query changes the flag by reference and starts from shown, so a column it leaves
            // alone counts as visible.
            bool shown = true;
            w->ThreeColumnQuery(c, shown);
            EXPECT_EQ(shown, !a.hidden.contains(c)) << a.format << " column " << c;
        }
    }
}

TEST_F(LedgerWindowsTest, StopsAndTheirClaims)
{
    start(QStringLiteral("AR"));
    // A reversed range: the message, the claim given back (no window holds it).
    conditions(
        [&](FrmYETJKH& d) {
            d.List1->setCurrentRow(0);
            d.Txtye1->setText(QStringLiteral("100"));
            d.Txtye2->setText(QStringLiteral("50"));
            // OK is pressed inside the fill, because the state of the dialog right after the stop
            // is what is checked.
            d.ComdQR->click();
            // The user can correct the range, 100 to 50 here, and press OK again.
            EXPECT_TRUE(d.ComdQR->isEnabled());
            EXPECT_FALSE(d.isHidden() && d.result() != 0);
        },
        false);
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("余额区间输入错误，后者必须大于前者！")));
    EXPECT_FALSE(window());
    EXPECT_FALSE(claimsHeld().contains(claim("060402")));

    // An unknown object answered Yes: the window stays, no claim is left.
    sink().expect(QStringLiteral("未找到名称为'NOBODY'的查询对象，输入其它条件查询吗？"), mb::IdYes);
    conditions(
        [&](FrmYETJKH& d) {
            d.List1->setCurrentRow(1);
            d.TxtItem->setText(QStringLiteral("NOBODY"));
            d.ComdQR->click();
            // Result 0 means that OK was not accepted; conditions then rejects the dialog if it is
            // still open.
            EXPECT_EQ(d.result(), 0);
        },
        false);
    EXPECT_FALSE(claimsHeld().contains(claim("060402")));

    // Open the window, then the question answered No closes it.
    conditions([&](FrmYETJKH& d) { d.List1->setCurrentRow(0); });
    ASSERT_TRUE(window());
    // From here a window holds the claim, so the next stop has to end both.
    EXPECT_TRUE(claimsHeld().contains(claim("060402")));
    sink().expect(QStringLiteral("未找到名称为'NOBODY'"), mb::IdNo);
    conditions([&](FrmYETJKH& d) {
        // Kind 5 looks the text up among the persons, where NOBODY is missing too.
        d.List1->setCurrentRow(5);
        d.TxtItem->setText(QStringLiteral("NOBODY"));
    });
    // The window closes itself here, so its queued deletion is delivered before it and its claim
    // are looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window());
    EXPECT_FALSE(claimsHeld().contains(claim("060402")));
}

TEST_F(LedgerWindowsTest, TheCommandAgainReclaimsAndRefreshes)
{
    start(QStringLiteral("AR"));
    conditions([&](FrmYETJKH& d) { d.List1->setCurrentRow(0); });
    FrmYEKMCX* w = window();
    ASSERT_TRUE(w);
    // Kind 0 with "全部": every account, the fixed formats.
    EXPECT_EQ(w->CombItem->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(body(w->zorvGrid1->sheet()), engineRows(false));
    EXPECT_EQ(w->zorvGrid1->sheet().text(0, 0), QStringLiteral("科目"));
    EXPECT_EQ(w->zorvGrid1->sheet().text(0, 2), QStringLiteral("客户"));
    // The claim released elsewhere is taken again by the next OK.
    clsTask().TaskEnd(claim("060402"));
    conditions([&](FrmYETJKH& d) {
        d.List1->setCurrentRow(5);
        d.Combyf1->setCurrentIndex(0);
    });
    // The same window takes the new request; a second one is not opened.
    EXPECT_EQ(window(), w);
    EXPECT_TRUE(claimsHeld().contains(claim("060402")));
    EXPECT_EQ(w->request.icx, 5);
    EXPECT_EQ(w->LabSum->text(), QStringLiteral("业务员余额表"));
    EXPECT_EQ(w->zorvGrid1->sheet().text(0, 0), QStringLiteral("业务员"));
    EXPECT_EQ(body(w->zorvGrid1->sheet()), engineRows(false));
    // "查询" opens the conditions at the window's kind.
    modals->expect(QStringLiteral("FrmYETJKH"), [](QWidget& d) {
        EXPECT_EQ(static_cast<FrmYETJKH&>(d).List1->currentRow(), 5);
        return 0;
    });
    w->ButtonClick(QStringLiteral("TB_Query"));
}

TEST_F(LedgerWindowsTest, FormatsColumnGroupsAndOutputTitles)
{
    start(QStringLiteral("AR"));
    conditions([&](FrmYETJKH& d) { d.List1->setCurrentRow(0); });
    FrmYEKMCX* w = window();
    ASSERT_TRUE(w);
    LedgerSheet& s = w->zorvGrid1->sheet();
    // The rows of the untouched query, to which the table has to return after the changes below.
    const QStringList before = body(s);
    // Changing the format changes widths and answers, never the rows.
    struct Answer {
        int format;
        QList<int> zero;
        QList<int> cumulative;
    };
    // The cumulative columns are 14 to 19 less those the format hides. Format 1 hides 14 and 17
    // and leaves 15, 16, 18 and 19; format 0 hides what formats 1 and 2 hide together, which
    // leaves 16 and 19.
    const Answer answers[] = {{0, {5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 21, 22}, {16, 19}},
                              {1, {5, 8, 11, 14, 17, 21}, {15, 16, 18, 19}},
                              {2, {6, 9, 12, 15, 18, 22}, {14, 16, 17, 19}},
                              {3, {}, {14, 15, 16, 17, 18, 19}}};
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.format);
        // The two header rows and a marker replace the table. A format change that ran the query
        // would wipe out the marker.
        s.setRows(2);
        s.addItem(QStringLiteral("marker"));
        ClickEntry(w->CombOut, a.format);
        EXPECT_EQ(body(s), QStringList{QStringLiteral("marker")});
        for (int c = 0; c < 25; ++c) {
            bool shown = true;
            w->BalanceColumnQuery(c, shown);
            // Column 24 is expected hidden with every format, since the credit line is not part of
            // this request.
            const bool expected = c == 24 ? false : (a.zero.contains(c) ? false : (a.cumulative.contains(c) ? w->bLJ : true));
            EXPECT_EQ(shown, expected) << "column " << c;
        }
    }
    // "累计": with "金额式" 16 and 19 at 2000; with "数量外币式" 14-19 at 1000;
    // again hides them.
    ClickEntry(w->CombItem, 0);
    // Choosing the account ran the query again and replaced the marker by the real rows.
    EXPECT_EQ(body(s), before);
    ClickEntry(w->CombOut, 0);
    w->ButtonClick(QStringLiteral("TB_LJ"));
    EXPECT_TRUE(w->bLJ);
    // Called with a column alone, setWidth reads the width given to it, while colWidth is 0 for a
    // hidden column, as for 14, which this format leaves out.
    EXPECT_EQ(s.setWidth(16), 2000);
    EXPECT_EQ(s.setWidth(19), 2000);
    EXPECT_EQ(s.colWidth(14), 0);
    w->ButtonClick(QStringLiteral("TB_LJ"));
    EXPECT_FALSE(w->bLJ);
    // The other extreme: this format hides nothing, so the switch has to work on all six
    // cumulative columns.
    ClickEntry(w->CombOut, 3);
    w->ButtonClick(QStringLiteral("TB_LJ"));
    for (int c = 14; c <= 19; ++c) EXPECT_EQ(s.setWidth(c), 1000) << c;
    w->ButtonClick(QStringLiteral("TB_LJ"));
    for (int c = 14; c <= 19; ++c) EXPECT_EQ(s.colWidth(c), 0) << c;
    // The format position is kept by the account selector when it fits.
    ClickEntry(w->CombOut, 2);
    // The account selector fills the format list anew. Position 2 still exists in it, so it has to
    // be chosen again rather than position 0.
    ClickEntry(w->CombItem, 0);
    EXPECT_EQ(w->CombOut->currentIndex(), 2);
    // "详细" hides the detail columns and runs the query again; pressed again
    // it shows them.
    w->ButtonClick(QStringLiteral("TB_XX"));
    EXPECT_FALSE(w->bMX);
    EXPECT_EQ(s.colWidth(2), 0);
    EXPECT_EQ(s.text(0, 0), QStringLiteral("科目"));
    // engineRows passes bMX on, so these are the rows without detail; after the second press the
    // first rows must come back.
    EXPECT_EQ(body(s), engineRows(false));
    w->ButtonClick(QStringLiteral("TB_XX"));
    EXPECT_TRUE(w->bMX);
    EXPECT_EQ(s.setWidth(2), 1500);
    EXPECT_EQ(s.setWidth(3), 2000);
    EXPECT_EQ(s.text(0, 2), QStringLiteral("客户"));
    EXPECT_EQ(body(s), before);
    // Output titles of the header texts.
    EXPECT_EQ(s.headText(0, 0) + s.headText(1, 0), QStringLiteral("科目编  号"));
    EXPECT_EQ(PrintColTitle(s, 5), QStringLiteral("(期初余额)数量"));
    EXPECT_EQ(PrintColTitle(s, 24), QString());
    {
        // The output file heads its columns with those titles.
        QTemporaryDir tmp;
        const QString csv = tmp.filePath(QStringLiteral("out.csv"));
        // The file dialog is answered by a script of its own, planned before the button opens it.
        ModalScript script;
        script.expect(QStringLiteral("QFileDialog"), [csv](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(csv);
            return int(QDialog::Accepted);
        });
        w->ButtonClick(QStringLiteral("TB_Out"));
        // Shows that the dialog did appear before the file is looked at.
        script.verifyPlanUsed();
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(f.readAll());
        // A leading byte order mark would stick to the first heading and spoil the comparison.
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2);
        const QStringList head = lines.first().split(QLatin1Char(','));
        EXPECT_TRUE(head.contains(QStringLiteral("科目编  号"))) << qPrintable(lines.first());
        EXPECT_TRUE(head.contains(QStringLiteral("(期初余额)数量"))) << qPrintable(lines.first());
        // The titles must keep their brackets and not be the two header texts simply joined.
        EXPECT_FALSE(head.contains(QStringLiteral("期初余额数量")));
        // Heading and data must have the same number of columns. The split knows no quotes, so the
        // count holds as long as no field contains a comma.
        EXPECT_EQ(head.size(), lines.at(1).split(QLatin1Char(',')).size());
    }
    // An empty account text asks for one and runs nothing.
    w->CombItem->setCurrentIndex(-1);
    w->RefreshBalance();
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("请选择输入合适的查询项目")));
    EXPECT_EQ(body(s), before);
}

TEST_F(LedgerWindowsTest, PrintAndPreviewHeadTheTableWithItsCaptionSelectorsAndPeriod)
{
    start(QStringLiteral("AR"));
    QTemporaryDir tmp;
    // The local database lies in the temporary directory. Locals are destroyed in reverse order,
    // so the guard closes the database before the directory is removed.
    g.gDb.TmpDbPath = tmp.filePath(QStringLiteral("local.db"));
    g.gDb.TmpDb = std::shared_ptr<Db>(Db::open(QStringLiteral("sqlite:") + g.gDb.TmpDbPath));
    const auto closeTmp = qScopeGuard([&] { g.gDb.TmpDb.reset(); });
    conditions([&](FrmYETJKH& d) {
        d.List1->setCurrentRow(1);
        d.Combyf1->setCurrentIndex(0);
        d.Combyf2->setCurrentIndex(2);
    });
    FrmYEKMCX* w = window();
    ASSERT_TRUE(w);
    // Output goes to a PDF file, so the test needs no printer on the machine.
    w->RTPrn1->printer().setOutputFormat(QPrinter::PdfFormat);
    w->RTPrn1->printer().setOutputFileName(tmp.filePath(QStringLiteral("printer.pdf")));
    // The figures of the first customer's row, as the grid shows them.
    const LedgerSheet& s = w->zorvGrid1->sheet();
    QStringList figures;
    // Stops at the first row of p1 that yields figures. Hidden columns and empty cells are left
    // out, because the print need not contain them.
    for (int r = s.fixedRows(); r < s.rows() && figures.isEmpty(); ++r)
        if (s.rowText(r).contains(p1))
            for (int c = 5; c < 24; ++c)
                if (s.colWidth(c) != 0 && !s.text(r, c).isEmpty()) figures << s.text(r, c);
    // Without figures the loop that looks for them in the print would pass with nothing checked.
    ASSERT_FALSE(figures.isEmpty());
    const QString head = QStringLiteral("期间：") + w->LblPeriod->text();
    const QString object = w->LabItem1->text() + QStringLiteral("：") + w->CombItem1->currentText();
    // Prints through the button and returns the text of the PDF with its white space reduced to
    // single blanks. Chinese texts have to go through foldCjk before they are looked up in it.
    auto printed = [&](const QString& key, const QString& path, const QString& caption) {
        ModalScript script;
        script.expectPrintToPdf(path);
        w->ButtonClick(key);
        script.verifyPlanUsed();
        const QString text = pdfText(path).simplified();
        EXPECT_TRUE(text.contains(foldCjk(caption))) << text.toStdString();
        return text;
    };
    {
        SCOPED_TRACE("template 3");
        const QString text = printed(QStringLiteral("TB_Print"), tmp.filePath(QStringLiteral("balance.pdf")), w->LabSum->text());
        EXPECT_TRUE(text.contains(foldCjk(head))) << text.toStdString();
        EXPECT_TRUE(text.contains(foldCjk(object))) << text.toStdString();
        EXPECT_TRUE(text.contains(p1)) << text.toStdString();
        for (const QString& f : figures) EXPECT_TRUE(text.contains(f)) << f.toStdString();
        // The account selector is hidden for this kind: no account line.
        EXPECT_FALSE(text.contains(foldCjk(w->LabItem->text() + QStringLiteral("："))));
        // The print head serves one job.
        EXPECT_TRUE(g.gPrnCaption.Caption.isEmpty());
    }
    {
        // The preview shows the same pages.
        ModalScript script;
        // Stays 0 if the preview never opens, and then fails the check below.
        int pages = 0;
        script.expect(QStringLiteral("arap::print::PreviewDialog"), [&](QDialog& d) {
            QPrintPreviewWidget* preview = static_cast<print::PreviewDialog&>(d).previewWidget();
            // The pages are laid out now, so that their count can be read before the dialog is
            // closed.
            preview->updatePreview();
            pages = preview->pageCount();
            return int(QDialog::Rejected);
        });
        w->ButtonClick(QStringLiteral("TB_View"));
        script.verifyPlanUsed();
        EXPECT_GE(pages, 1);
    }
    // The three-column table prints on its own template with its own grid.
    conditions([&](FrmYETJKH& d) {
        d.List1->setCurrentRow(2);
        d.Combkm->setCurrentIndex(d.Combkm->findText(account, Qt::MatchStartsWith));
    });
    // The window is reused for the other kind, so the printer set up above still applies.
    ASSERT_EQ(w, window());
    ASSERT_EQ(w->request.icx, 2);
    {
        SCOPED_TRACE("template 15");
        const QString text = printed(QStringLiteral("TB_Print"), tmp.filePath(QStringLiteral("three.pdf")), QStringLiteral("三栏余额表"));
        EXPECT_TRUE(text.contains(foldCjk(QStringLiteral("期初余额")))) << text.toStdString();
        EXPECT_TRUE(text.contains(account)) << text.toStdString();
        EXPECT_FALSE(text.contains(foldCjk(head))) << text.toStdString();  // no period in the head of this kind
    }
    // None of the three jobs may have shown the user a message.
    EXPECT_TRUE(sink().prompts().isEmpty()) << qPrintable(sink().prompts().join(QLatin1Char('|')));
}

TEST_F(LedgerWindowsTest, DrillsOpenTheDetailWindowOrGiveTheClaimBack)
{
    start(QStringLiteral("AR"));
    conditions([&](FrmYETJKH& d) { d.List1->setCurrentRow(0); });
    FrmYEKMCX* w = window();
    ASSERT_TRUE(w);
    // Rows 0 and 1 are the header, so a third one is needed for the drill to start from.
    ASSERT_GT(w->zorvGrid1->sheet().rows(), 2);
    sink().clear();
    w->ButtonClick(QStringLiteral("TB_Detail"));
    FrmYEKMMXZ* detail = FrmYEKMMXZ::openInstance();
    ASSERT_TRUE(detail);
    // The drill hands on the kind and the account, so the detail window opens on what the balance
    // row stands for.
    EXPECT_EQ(detail->request.icx, 0);
    EXPECT_EQ(detail->CombItem->currentText(), w->CombItem->currentText());
    EXPECT_GT(detail->zorvGrid1->sheet().rows(), 2);
    // The detail window has a claim of its own, 060401, beside the 060402 of the balance window.
    EXPECT_TRUE(claimsHeld().contains(claim("060401")));
    EXPECT_TRUE(w->button(QStringLiteral("TB_Detail"))->isEnabled());
    detail->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(claimsHeld().contains(claim("060401")));
    // A grid with only its header opens nothing and keeps no claim.
    sink().clear();
    // Cuts the table down to its two header rows.
    w->zorvGrid1->sheet().setRows(2);
    // Called directly, so the early end is tested whatever state the button is in.
    w->DrillBalance();
    EXPECT_TRUE(sink().prompts().isEmpty());
    EXPECT_FALSE(FrmYEKMMXZ::openInstance());
    EXPECT_FALSE(claimsHeld().contains(claim("060401")));
    // The three-column drill claims too, and gives it back the same way.
    w->DrillThreeColumn();
    EXPECT_FALSE(claimsHeld().contains(claim("060401")));
}

TEST_F(LedgerWindowsTest, AnEngineFailureIsShownAndEndsTheBusyState)
{
    start(QStringLiteral("AR"));
    conditions([&](FrmYETJKH& d) { d.List1->setCurrentRow(0); });
    FrmYEKMCX* w = window();
    ASSERT_TRUE(w);
    sink().clear();
    // A column that does not exist makes the engine's query fail. The selector's handler runs it
    // with the request as it now stands.
    w->request.StrFLXM = QStringLiteral("no_such_column");
    ClickEntry(w->CombItem, 0);
    ASSERT_FALSE(sink().shown().empty());
    // Just the beginning is compared, as the reason in the brackets comes from the failure itself.
    EXPECT_TRUE(sink().shown().back().prompt.startsWith(QStringLiteral("查询账表出现异常，原因为[")));
    EXPECT_EQ(sink().shown().back().flags, 16);
    // The rows of the last good query must not stay under a failed one. The header is still set
    // up, as the text in row 1 shows.
    EXPECT_EQ(w->zorvGrid1->sheet().rows(), 2);
    EXPECT_EQ(w->zorvGrid1->sheet().text(1, 5), QStringLiteral("数量"));
    // The failure has to leave by the same way as a finished query: not busy, the selectors and
    // buttons enabled, the caption hidden.
    EXPECT_FALSE(w->busy());
    EXPECT_TRUE(w->CombItem->isEnabled());
    EXPECT_TRUE(w->CombItem1->isEnabled());
    EXPECT_TRUE(w->button(QStringLiteral("TB_XX"))->isEnabled());
    EXPECT_TRUE(w->button(QStringLiteral("TB_Detail"))->isEnabled());
    EXPECT_TRUE(w->LblCaption->isHidden());
}

}  // namespace
}  // namespace arap::test
