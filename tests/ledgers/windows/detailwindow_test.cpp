// The detail-ledger window on the demo company with four voucher lines of
// three partners (one unposted): each kind's ledger against the engines'
// rows for the same request, the selectors and formats, the stop, an
// engine failure, the voucher of a line, the drills between the balance
// table and the detail ledger, the output titles and the continuous print.
#include "ledgers/DetailLedger.h"
#include "ledgers/MultiLedger.h"
#include "ledgers/windows/FrmYEKMCX.h"
#include "ledgers/windows/FrmYEKMMXZ.h"
#include "ledgers/windows/FrmYETJKH.h"
#include "platform/db/Db.h"
#include "platform/gl/windows/frmPz.h"
#include "platform/modal/ExecModal.h"
#include "platform/print/ReportPrinter.h"
#include "platform/session/Messages.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/ByteText.h"
#include "shell/CurrentSession.h"
#include "shell/clsTask.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/ZorvGridSP.h"
#include "support/DemoEnv.h"
#include "support/DemoSession.h"
#include "support/ModalScript.h"
#include "support/PdfTools.h"
#include "support/ScriptedModal.h"

#include <functional>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace arap::test {
namespace {

// Reads the texts in list order, so a comparison of two selectors also covers the order of their
// entries.
QStringList entries(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

// The lines of an output file, its byte-order mark dropped.
QStringList csvLines(const QString& path)
{
    // A file that cannot be opened gives an empty list, which the callers notice by its size or by
    // a missing text.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    // Left in place, the mark would stick to the first column title and a search for that title
    // would fail.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Starts below the header rows, so the result can be compared with the engine's body texts, which
// carry no header.
QStringList body(const LedgerSheet& s)
{
    QStringList out;
    for (int r = s.fixedRows(); r < s.rows(); ++r) out << s.rowText(r);
    return out;
}

// Puts the window tests on a supervisor login with scripted answers for modal windows. start
// prepares one side, conditions opens a ledger as the command does, and engineRows gives the rows
// that the window must show for the same request. The window is looked up through openInstance,
// and the tests hold plain pointers to it.
class DetailWindowTest : public DemoSessionFixture {
protected:
    void start(const QString& side)
    {
        modals = std::make_shared<ScriptedModal>();
        g.modalRunner = modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        // OpenWindow is given a name, so the ledger windows must be registered before a test asks
        // for one.
        RegisterLedgerWindows(*g.gWindows);
        loginSupervisor(side);
        sysId = side;
        // Set at each start, so the accounting model under test does not depend on what the demo
        // company holds.
        g.gSysInfo->setOption(QStringLiteral("SysAppStyle"), QStringLiteral("0"));
        const bool ap = side == QLatin1String("AP");
        // The first leaf account of the side, in code order, so the choice is the same in each
        // run.
        account = db().scalar(QStringLiteral("SELECT ccode FROM code WHERE cother = ? AND bend = 1 ORDER BY ccode LIMIT 1"),
                              {side})
                      .toString();
        const RecordSet partners = db().query(ap ? QStringLiteral("SELECT cVenCode, cVenName FROM Vendor ORDER BY cVenCode LIMIT 3")
                                                 : QStringLiteral("SELECT cCusCode, cCusName FROM Customer ORDER BY cCusCode LIMIT 3"));
        // The lists are appended to and not reset here: a test that starts a second side has to
        // clear both first, or codes[0] would still be a customer.
        for (int i = 0; i < 3; ++i) {
            codes << partners.at(i, 0).toString();
            names << partners.at(i, 1).toString();
        }
        const QString column = ap ? QStringLiteral("csup_id") : QStringLiteral("ccus_id");
        // Amounts are given in whole currency units and stored as ten-thousandths, so 1000 is
        // written as 10000000.
        auto line = [&](int no, int period, int day, int partner, qint64 md, qint64 mc, bool posted) {
            db().insertRow(QStringLiteral("GL_accvouch"),
                           {{QStringLiteral("iperiod"), period}, {QStringLiteral("csign"), QStringLiteral("记")},
                            {QStringLiteral("ino_id"), no}, {QStringLiteral("inid"), 1},
                            {QStringLiteral("dbill_date"), QDate(kYear, period, day).toString(Qt::ISODate)},
                            {QStringLiteral("ibook"), posted ? 1 : 0},
                            {QStringLiteral("cdigest"), QStringLiteral("摘要%1").arg(no)},
                            {QStringLiteral("ccode"), account}, {column, codes.at(partner)},
                            {QStringLiteral("md"), md * 10000}, {QStringLiteral("mc"), mc * 10000}});
        };
        // Numbers of their own per side (AR 901-904, AP 951-954).
        const int base = ap ? 950 : 900;
        // The first partner has two lines, the second of them unposted, and the other two partners
        // one each. With months 1 to 3 chosen the four lines are in range.
        line(base + 1, 1, 10, 0, 1000, 0, true);
        line(base + 2, 2, 12, 0, 0, 300, false);
        line(base + 3, 3, 5, 1, 500, 0, true);
        line(base + 4, 3, 8, 2, 200, 0, true);
    }
    void TearDown() override
    {
        // The windows close while the login and the database still exist. close may only post the
        // deletion, and as no event loop runs here, the posted deletes are delivered by hand.
        if (FrmYEKMMXZ* w = FrmYEKMMXZ::openInstance()) w->close();
        if (FrmYEKMCX* w = FrmYEKMCX::openInstance()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A dialog that was planned but did not appear fails the test here. modals is empty when
        // start was not reached.
        if (modals) modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    // The conditions of the target as the command opens them, OK pressed
    // after fill; months 1 to 3 unless fill says otherwise.
    void conditions(int kind, const std::function<void(FrmYETJKH&)>& fill = {},
                    const QString& target = QStringLiteral("FrmYEKMMXZ"))
    {
        // The answer is queued before OpenWindow, which returns only after the dialog is done, so
        // the references captured here are still valid when it runs.
        modals->expect(QStringLiteral("FrmYETJKH"), [&](QWidget& w) {
            auto& d = static_cast<FrmYETJKH&>(w);
            d.List1->setCurrentRow(kind);
            d.Combyf1->setCurrentIndex(0);
            d.Combyf2->setCurrentIndex(2);
            // After the defaults, so a test can replace the kind or the months.
            if (fill) fill(d);
            d.ComdQR->click();
            // A refused OK leaves the dialog open with result 0. It is then rejected, since
            // otherwise the modal run would not end.
            if (d.result() == 0 && !d.isHidden()) d.reject();
            return d.result();
        });
        WindowRequest r;
        r.name = QStringLiteral("FrmYETJKH");
        r.modal = true;
        // Tells the conditions which window to open on OK: the detail ledger or the balance table.
        r.members = {{QStringLiteral("SCXform"), target}};
        OpenWindow(r);
    }
    FrmYEKMMXZ* window() const { return FrmYEKMMXZ::openInstance(); }
    QString claim(const char* code) const { return sysId + QLatin1String(code); }

    // The engine's rows for a request, item and account.
    QStringList engineRows(LedgerRequest r, QString item, const QString& accountCode)
    {
        // The rows go into a buffer of their own, so the window's grid is not touched. Kind 2 has
        // its own loader; the stop flag is constant false, so the load runs to its end.
        LedgerRows rows;
        const Session s = CurrentSession();
        const LedgerRun run{s, rows, {}, LedgerBookOf(s)};
        const bool stop = false;
        if (r.icx == 2) LoadThreeColumnDetail(run, r, item, accountCode, stop);
        else LoadDetailLedger(run, r, item, accountCode, stop);
        return rows.bodyTexts();
    }
    // The engine's rows for the window's selectors.
    QStringList windowEngineRows()
    {
        FrmYEKMMXZ* w = window();
        QString accountCode;
        // A hidden account selector and 全部 both leave the code empty, which asks the engine for
        // every account.
        if (!w->CombItem->isHidden() && w->CombItem->currentText() != QStringLiteral("全部"))
            accountCode = GetItemCode(w->CombItem->currentText());
        // A hidden second selector means the object stored in the request, while a visible one
        // showing 全部 means no restriction, whatever the request holds.
        QString item = w->request.StrYyy;
        if (!w->CombItem1->isHidden())
            item = w->CombItem1->currentText() == QStringLiteral("全部") ? QString() : GetItemCode(w->CombItem1->currentText());
        return engineRows(w->request, item, accountCode);
    }
    int rowOfVoucher(const LedgerSheet& s, int no) const
    {
        // The key text of column 7 ends with a comma and the number. Including the comma keeps 901
        // from matching a longer number such as 1901; without a match the answer is -1.
        for (int r = 2; r < s.rows(); ++r)
            if (s.text(r, 7).endsWith(QLatin1Char(',') + QString::number(no))) return r;
        return -1;
    }

    std::shared_ptr<ScriptedModal> modals;
    QString sysId;
    QString account;
    QStringList codes, names;
};

// Kinds 1, 0 and 2 on both sides: the selectors the conditions filled,
// the titles, the three-column widths and the rows the engines give.
TEST_F(DetailWindowTest, EachKindShowsTheEnginesLedgerForItsSelection)
{
    for (const char* side : {"AR", "AP"}) {
        SCOPED_TRACE(side);
        start(QLatin1String(side));
        const QString partner = sysId == QLatin1String("AP") ? QStringLiteral("供应商") : QStringLiteral("客户");
        const QStringList fixed{"金额式", "外币金额式", "数量金额式", "数量外币式"};

        // Kind 1: no account selector; the second selector reset the
        // formats and ran the query with every account.
        conditions(1);
        FrmYEKMMXZ* w = window();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("单位往来科目明细账"));
        EXPECT_TRUE(w->CombItem->isHidden());
        EXPECT_EQ(w->CombItem1->currentText(), QStringLiteral("全部"));
        EXPECT_EQ(entries(w->CombOut), fixed);
        EXPECT_EQ(w->CombOut->currentIndex(), 0);
        EXPECT_EQ(w->LabSum->text(), partner + QStringLiteral("明细账"));
        EXPECT_EQ(w->zorvGrid1->sheet().text(0, 3), partner);
        EXPECT_EQ(w->zorvGrid1->sheet().cols(), 21);
        const QStringList rows = body(w->zorvGrid1->sheet());
        // The engine is asked with the window's own request and empty codes, so the window must
        // have turned 全部 into no restriction. The loop after it makes sure that two empty ledgers
        // would not pass as equal.
        EXPECT_EQ(rows, engineRows(w->request, QString(), QString()));
        for (const QString& code : codes) EXPECT_TRUE(rows.join(u'\n').contains(code)) << code.toStdString();
        EXPECT_TRUE(w->request.StrFLXM == QStringLiteral("ccus_id") || w->request.StrFLXM == QStringLiteral("csup_id"));
        // The busy state ended.
        EXPECT_FALSE(w->refreshing());
        // Idle is the state with bStop true; a running fill holds it at false.
        EXPECT_TRUE(w->bStop);
        EXPECT_TRUE(w->Picture2->isHidden());
        EXPECT_TRUE(w->LblCaption->isHidden());
        EXPECT_TRUE(w->button(QStringLiteral("TB_Sum"))->isEnabled());
        // The claim names side and command, such as AR060401, and lasts as long as the window is
        // open.
        EXPECT_TRUE(claimsHeld().contains(claim("060401")));

        // One partner.
        ClickEntry(w->CombItem1, w->CombItem1->findText(codes[1], Qt::MatchStartsWith));
        EXPECT_EQ(body(w->zorvGrid1->sheet()), engineRows(w->request, codes[1], QString()));
        EXPECT_FALSE(body(w->zorvGrid1->sheet()).join(u'\n').contains(codes[0]));

        // Kind 0 with "全部": every account.
        conditions(0);
        // Opening the conditions again reuses the open window, so the pointer stays valid and the
        // selectors must change over from kind 1 to kind 0.
        ASSERT_EQ(window(), w);
        EXPECT_EQ(w->CombItem->currentText(), QStringLiteral("全部"));
        EXPECT_TRUE(w->CombItem1->isHidden());
        EXPECT_EQ(w->LabSum->text(), QStringLiteral("科目明细账"));
        EXPECT_EQ(w->zorvGrid1->sheet().text(0, 3), QStringLiteral("科目"));
        EXPECT_EQ(body(w->zorvGrid1->sheet()), windowEngineRows());
        // Two header rows and at least the fixture's four lines.
        EXPECT_GE(w->zorvGrid1->sheet().rows(), 6);

        // Kind 2: the partner columns in place of the account columns.
        conditions(2, [&](FrmYETJKH& d) { d.Combkm->setCurrentIndex(d.Combkm->findText(account, Qt::MatchStartsWith)); });
        EXPECT_EQ(w->LabSum->text(), QStringLiteral("三栏明细账"));
        const LedgerSheet& s = w->zorvGrid1->sheet();
        EXPECT_EQ(QList<int>({s.setWidth(3), s.setWidth(4), s.setWidth(5), s.setWidth(6)}), QList<int>({0, 0, 1500, 2000}));
        EXPECT_EQ(s.colWidth(3) + s.colWidth(4), 0);
        EXPECT_EQ(body(s), windowEngineRows());
        // The same rows once by the selectors and once by the known account: this check would fail
        // if the window had kept another account in its selector.
        EXPECT_EQ(body(s), engineRows(w->request, QString(), account));

        // The deferred delete has to be delivered before the check that no window is left, and
        // start needs empty partner lists for the next side.
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window());
        EXPECT_FALSE(claimsHeld().contains(claim("060401")));
        codes.clear();
        names.clear();
    }
}

TEST_F(DetailWindowTest, FormatsSelectorsAndTheirCodes)
{
    start(QStringLiteral("AR"));
    conditions(0);
    FrmYEKMMXZ* w = window();
    ASSERT_TRUE(w);
    const LedgerSheet& s = w->zorvGrid1->sheet();
    struct Case {
        int format;
        QList<int> hidden;  // columns 9-20 at width 0 and answered False
        int amountWidth;    // width of the local-currency columns
    };
    // Columns 13, 16 and 20 hold local amounts and are visible in all four formats, 2000 wide in
    // format 0 and 1000 in the others. The hidden lists of formats 1 and 2 have no column in
    // common and together make up the list of format 0.
    const Case cases[] = {
        {0, {9, 10, 11, 12, 14, 15, 18, 19}, 2000},
        {1, {10, 11, 14, 18}, 1000},
        {2, {9, 12, 15, 19}, 1000},
        {3, {}, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ClickEntry(w->CombOut, c.format);
        for (int col = 9; col <= 20; ++col) {
            // Starts as true, so a false can only come from the window's answer.
            bool shown = true;
            w->DetailColumnQuery(col, shown);
            EXPECT_EQ(shown, !c.hidden.contains(col)) << col;
            if (col == 17) EXPECT_EQ(s.colWidth(col), 260);
            else if (c.hidden.contains(col)) EXPECT_EQ(s.colWidth(col), 0) << col;
            else if (col == 13 || col == 16 || col == 20) EXPECT_EQ(s.colWidth(col), c.amountWidth) << col;
            else EXPECT_EQ(s.colWidth(col), 1000) << col;
        }
        bool key = true;
        w->DetailColumnQuery(7, key);
        EXPECT_FALSE(key);
    }
    // Another format text leaves the grid's answer.
    bool proposed = true;
    // Format 3 is still selected after the loop, so this renames the current text. The window then
    // recognises no format and leaves the passed true as it is, although formats 0 and 2 hide
    // column 9.
    w->CombOut->setItemText(3, QStringLiteral("其他"));
    w->DetailColumnQuery(9, proposed);
    EXPECT_TRUE(proposed);

    // The format position stays when the account's list is long enough.
    ClickEntry(w->CombOut, 0);
    ClickEntry(w->CombOut, 2);
    const int entry = w->CombItem->findText(account, Qt::MatchStartsWith);
    ASSERT_GT(entry, 0);
    ClickEntry(w->CombItem, entry);
    // The list of formats depends on the account. Position 2 survives the change if the new list
    // has more than two entries, otherwise the selection falls back to 0.
    EXPECT_EQ(w->CombOut->currentIndex(), w->CombOut->count() > 2 ? 2 : 0);
    EXPECT_EQ(body(s), engineRows(w->request, QString(), account));
    ClickEntry(w->CombOut, 0);
    ClickEntry(w->CombItem, 0);
    ClickEntry(w->CombOut, 3);
    ClickEntry(w->CombItem, 0);
    EXPECT_EQ(w->CombOut->currentIndex(), 3);

    // A hidden second selector passes the request's object.
    w->request.StrYyy = codes[0];
    // With the second selector hidden the object comes from StrYyy, so setting it narrows the
    // ledger to one partner.
    w->RefreshDetail();
    EXPECT_EQ(body(s), engineRows(w->request, codes[0], QString()));
    EXPECT_FALSE(body(s).join(u'\n').contains(codes[1]));
    // An empty account text asks for one and runs nothing.
    const QStringList before = body(s);
    // Index -1 empties the text, which is not the same as 全部: the message appears and the grid
    // keeps its rows.
    w->CombItem->setCurrentIndex(-1);
    w->RefreshDetail();
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, QStringLiteral("请选择输入合适的查询项目"));
    EXPECT_EQ(sink().shown().back().flags, 48);
    EXPECT_EQ(body(s), before);
}

TEST_F(DetailWindowTest, StopKeepsTheRowsWrittenAndTheWindowClosesOnlyWhenIdle)
{
    start(QStringLiteral("AR"));
    conditions(1);
    FrmYEKMMXZ* w = window();
    ASSERT_TRUE(w);
    const QStringList full = body(w->zorvGrid1->sheet());
    ASSERT_GE(full.size(), 6);
    bool refusedWhileBusy = false;
    bool busySeen = false;
    // Runs at the fill's first turn of the message loop.
    QTimer::singleShot(0, w, [&] {
        busySeen = w->refreshing() && !w->bStop && !w->Picture2->isHidden() && !w->CombItem1->isEnabled()
                   && !w->button(QStringLiteral("TB_Sum"))->isEnabled();
        // Closing during a fill would take away the grid being written, so the window must refuse
        // and stay visible.
        refusedWhileBusy = !w->close() && w->isVisible();
        w->cmdStop->click();
    });
    // The timer has to be queued before this click. The fill runs inside ClickEntry and turns the
    // message loop itself, so the timer fires in the middle of it, while the locals it refers to
    // still exist.
    ClickEntry(w->CombItem1, 0);
    EXPECT_TRUE(busySeen);
    EXPECT_TRUE(refusedWhileBusy);
    const QStringList rows = body(w->zorvGrid1->sheet());
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_LT(rows.size(), full.size());
    // The stopped rows are the start of the full ledger in the same order, and the closing total
    // is missing because the load ended before it.
    EXPECT_EQ(full.mid(0, rows.size()), rows);
    EXPECT_FALSE(rows.join(u'\n').contains(QStringLiteral("合    计")));
    EXPECT_FALSE(w->refreshing());
    EXPECT_TRUE(w->CombItem1->isEnabled());
    EXPECT_TRUE(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window());
    EXPECT_FALSE(claimsHeld().contains(claim("060401")));
}

TEST_F(DetailWindowTest, AnEngineFailureIsShownAndEndsTheBusyState)
{
    start(QStringLiteral("AR"));
    conditions(0);
    FrmYEKMMXZ* w = window();
    ASSERT_TRUE(w);
    // Earlier messages are removed so that the one checked below belongs to this query.
    sink().clear();
    // A column that does not exist makes the engine's SQL fail. Only the start of the message is
    // compared below, since the reason inside the brackets comes from the failure itself.
    w->request.StrFLXM = QStringLiteral("no_such_column");
    ClickEntry(w->CombItem, 0);
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_TRUE(sink().shown().back().prompt.startsWith(QStringLiteral("查询账表出现异常，原因为[")));
    EXPECT_EQ(sink().shown().back().flags, 16);
    EXPECT_EQ(w->zorvGrid1->sheet().rows(), 2);
    EXPECT_FALSE(w->refreshing());
    EXPECT_TRUE(w->CombItem->isEnabled());
    EXPECT_TRUE(w->button(QStringLiteral("TB_Sum"))->isEnabled());
    EXPECT_TRUE(w->LblCaption->isHidden());
    // A window that still counted as busy would refuse to close.
    EXPECT_TRUE(w->close());
}

TEST_F(DetailWindowTest, TheVoucherOfALineOpensAndOtherRowsOpenNothing)
{
    start(QStringLiteral("AR"));
    conditions(1);
    FrmYEKMMXZ* w = window();
    ASSERT_TRUE(w);
    LedgerSheet& s = w->zorvGrid1->sheet();
    int shownNumber = 0;
    int opened = 0;
    // Answers the dialogs that the voucher button opens: a frmPz is counted and its number noted,
    // and Rejected closes it without a change.
    const ModalHandlerScope viewer([&](QDialog& d) {
        if (auto* pz = qobject_cast<frmPz*>(&d)) {
            shownNumber = pz->current().number;
            ++opened;
        }
        return int(QDialog::Rejected);
    });
    // Opening and total rows carry no voucher.
    int keyless = 0;
    for (int r = 2; r < s.rows(); ++r) {
        if (!s.text(r, 7).isEmpty()) continue;
        ++keyless;
        // The current row decides which voucher is meant, so it is set before the keys are asked
        // for. An empty column 7 must give no keys and no dialog; the count of such rows shows
        // that the loop met some.
        s.setRow(r);
        EXPECT_FALSE(w->VoucherKeys()) << r;
        w->ButtonClick(QStringLiteral("TB_DJ"));
    }
    EXPECT_GT(keyless, 0);
    EXPECT_EQ(opened, 0);
    struct Case {
        int no;
        QStringList keys;
    };
    // The keys are posted flag, period, voucher sign and number: 902 is unposted in period 2,
    // hence 0, 2, 记, 902.
    for (const Case& c : {Case{901, {"1", "1", "记", "901"}}, Case{902, {"0", "2", "记", "902"}}}) {
        SCOPED_TRACE(c.no);
        const int r = rowOfVoucher(s, c.no);
        ASSERT_GE(r, 2);
        s.setRow(r);
        EXPECT_EQ(w->VoucherKeys(), std::optional<QStringList>(c.keys));
        w->ButtonClick(QStringLiteral("TB_DJ"));
        EXPECT_EQ(shownNumber, c.no);
    }
    EXPECT_EQ(opened, 2);
}

TEST_F(DetailWindowTest, DrillsBetweenTheBalanceTableAndTheDetailLedgerCarryTheSelection)
{
    start(QStringLiteral("AR"));
    // From the balance table of one customer to its detail ledger.
    conditions(1, {}, QStringLiteral("FrmYEKMCX"));
    FrmYEKMCX* balance = FrmYEKMCX::openInstance();
    ASSERT_TRUE(balance);
    // A single customer and the second format are chosen so that the drill has something other
    // than the defaults to carry over.
    ClickEntry(balance->CombItem1, balance->CombItem1->findText(codes[0], Qt::MatchStartsWith));
    ClickEntry(balance->CombOut, 1);
    balance->ButtonClick(QStringLiteral("TB_Detail"));
    FrmYEKMMXZ* w = window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(claimsHeld().contains(claim("060401")));
    EXPECT_EQ(w->request.icx, 1);
    EXPECT_EQ(w->request.IntMonth1, 1);
    EXPECT_EQ(w->request.IntMonth2, 3);
    EXPECT_EQ(w->LblPeriod->text(), balance->LblPeriod->text());
    EXPECT_TRUE(w->CombItem->isHidden());
    // The whole list has to arrive and not just the chosen entry, so that another partner can be
    // picked in the new window.
    EXPECT_EQ(entries(w->CombItem1), entries(balance->CombItem1));
    EXPECT_EQ(w->CombItem1->currentText(), balance->CombItem1->currentText());
    EXPECT_EQ(w->CombOut->currentIndex(), 1);
    EXPECT_EQ(body(w->zorvGrid1->sheet()), windowEngineRows());
    EXPECT_FALSE(body(w->zorvGrid1->sheet()).join(u'\n').contains(codes[1]));
    // The rewritten column names stay with the window.
    EXPECT_EQ(w->request.StrFLXM, QStringLiteral("ccus_id"));

    // And back: "总账" shows the balance table of the same selection.
    balance->close();
    // With the old balance window really gone, TB_Sum has to open a new one instead of finding it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(FrmYEKMCX::openInstance());
    w->ButtonClick(QStringLiteral("TB_Sum"));
    balance = FrmYEKMCX::openInstance();
    ASSERT_TRUE(balance);
    EXPECT_TRUE(claimsHeld().contains(claim("060402")));
    EXPECT_EQ(balance->request.icx, 1);
    EXPECT_EQ(balance->request.StrFLXM, w->request.StrFLXM);
    EXPECT_EQ(balance->CombItem1->currentText(), w->CombItem1->currentText());
    EXPECT_EQ(balance->CombOut->currentIndex(), 1);
    EXPECT_GT(balance->zorvGrid1->sheet().rows(), 2);
    EXPECT_TRUE(balance->zorvGrid1->sheet().rowText(2).contains(codes[0]));
    EXPECT_TRUE(w->button(QStringLiteral("TB_Sum"))->isEnabled());

    // The three-column ledger goes to the whole year's balance.
    conditions(2, [&](FrmYETJKH& d) { d.Combkm->setCurrentIndex(d.Combkm->findText(account, Qt::MatchStartsWith)); });
    // The balance window stays open and is used again, so the pointer remains valid. Its months
    // become the book's first period to 12, not the 1 to 3 of the ledger.
    w->DrillBalance();
    EXPECT_EQ(balance->request.icx, 2);
    EXPECT_EQ(balance->request.IntMonth1, LedgerBookOf(CurrentSession()).firstPeriod);
    EXPECT_EQ(balance->request.IntMonth2, 12);
    EXPECT_EQ(balance->CombItem->currentText(), w->CombItem->currentText());

    // Header rows only: nothing opens and the claim goes back.
    balance->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With two rows left there is only the header, so TB_Sum has no line to drill from.
    w->zorvGrid1->sheet().setRows(2);
    w->ButtonClick(QStringLiteral("TB_Sum"));
    EXPECT_FALSE(FrmYEKMCX::openInstance());
    EXPECT_FALSE(claimsHeld().contains(claim("060402")));
}

TEST_F(DetailWindowTest, OutputTitlesAndTheContinuousPrintOfAThreeColumnLedger)
{
    start(QStringLiteral("AR"));
    QTemporaryDir tmp;
    conditions(0);
    FrmYEKMMXZ* w = window();
    ASSERT_TRUE(w);
    // Format 3 hides none of the columns 9 to 20, so their titles can be looked for in the file.
    ClickEntry(w->CombOut, 3);
    const LedgerSheet& s = w->zorvGrid1->sheet();
    {
        ModalScript script;
        const QString csv = tmp.filePath(QStringLiteral("out.csv"));
        script.expect(QStringLiteral("QFileDialog"), [csv](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(csv);
            return int(QDialog::Accepted);
        });
        w->ButtonClick(QStringLiteral("TB_Out"));
        script.verifyPlanUsed();
        // The file's columns carry the titles the window defined, the
        // figures plain.
        const QStringList lines = csvLines(csv);
        ASSERT_GE(lines.size(), 2);
        const QStringList head = lines.first().split(QLatin1Char(','));
        EXPECT_TRUE(head.contains(QStringLiteral("科目编  号"))) << qPrintable(lines.first());
        EXPECT_TRUE(head.contains(QStringLiteral("(借方)本币"))) << qPrintable(lines.first());
        EXPECT_TRUE(head.contains(QStringLiteral("(余    额)本币"))) << qPrintable(lines.first());
        EXPECT_FALSE(head.contains(QStringLiteral("借方本币")));
        // Split on commas, an amount written as 1,000.00 would give one field too many; equal
        // counts go with plain figures.
        EXPECT_EQ(head.size(), lines.at(1).split(QLatin1Char(',')).size());
    }
    // The titles the output gives the columns.
    EXPECT_EQ(s.headText(0, 3) + s.headText(1, 3), QStringLiteral("科目编  号"));
    EXPECT_EQ(s.headText(0, 6) + s.headText(1, 6), QStringLiteral("客户名    称"));
    // A column title is the group text in brackets followed by the text of the second header row.
    EXPECT_EQ(PrintColTitle(s, 13), QStringLiteral("(借方)本币"));
    EXPECT_EQ(PrintColTitle(s, 18), QStringLiteral("(余    额)数量"));
    EXPECT_EQ(PrintColTitle(s, 9), QString());  // the same text in both rows

    // Continuous print: one job per partner, titled with code and name.
    g.gDb.TmpDbPath = tmp.filePath(QStringLiteral("local.db"));
    // A local database of its own in the temporary directory; it is released at the end of the
    // test, before the directory is removed.
    g.gDb.TmpDb = std::shared_ptr<Db>(Db::open(QStringLiteral("sqlite:") + g.gDb.TmpDbPath));
    w->RTPrn1->printer().setOutputFormat(QPrinter::PdfFormat);
    w->RTPrn1->printer().setOutputFileName(tmp.filePath(QStringLiteral("printer.pdf")));
    conditions(2, [&](FrmYETJKH& d) { d.Combkm->setCurrentIndex(d.Combkm->findText(account, Qt::MatchStartsWith)); });
    // With one partner chosen there would be a single group and nothing to separate.
    ASSERT_EQ(w->CombItem1->currentText(), QStringLiteral("全部"));
    // The groups: the partners in the order of the ledger (the demo's own
    // opening balances may add partners).
    QStringList keys;
    QHash<QString, QString> groupNames;
    const LedgerSheet& ledger = w->zorvGrid1->sheet();
    for (int r = 2; r < ledger.rows(); ++r) {
        const QString key = ledger.text(r, 5);
        // The same rule as the print: rows without a key and total rows form no group, and a
        // partner counts once, at its first row.
        if (!key.isEmpty() && !key.contains(QStringLiteral("合计")) && !keys.contains(key)) {
            keys << key;
            groupNames.insert(key, ledger.text(r, 6));
        }
    }
    for (const QString& code : codes) ASSERT_TRUE(keys.contains(code)) << code.toStdString();
    {
        ModalScript script;
        // One planned print per partner, in ledger order, with a file of its own; verifyPlanUsed
        // fails if fewer jobs come.
        for (int i = 0; i < keys.size(); ++i) script.expectPrintToPdf(tmp.filePath(QStringLiteral("job%1.pdf").arg(i)));
        w->ButtonClick(QStringLiteral("TB_LD"));
        script.verifyPlanUsed();
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The job number is the position in the ledger, since partners with demo openings may come
        // in between.
        const int job = int(keys.indexOf(codes[i]));
        // Line breaks and runs of spaces from the page layout are reduced to single spaces before
        // the search.
        const QString text = pdfText(tmp.filePath(QStringLiteral("job%1.pdf").arg(job))).simplified();
        // The second item of the head: the group's code and name.
        EXPECT_TRUE(text.contains(codes[i])) << text.toStdString();
        EXPECT_TRUE(text.contains(foldCjk(codes[i] + QLatin1Char(' ') + groupNames.value(codes[i])))) << text.toStdString();
        for (int j = 0; j < 3; ++j)
            if (j != i) {
                EXPECT_FALSE(text.contains(codes[j])) << j;
            }
    }
    // The page grid holds the last group only.
    const LedgerSheet& page = w->ZorvGrid2->sheet();
    ASSERT_GT(page.rows(), 2);
    for (int r = 2; r < page.rows(); ++r) EXPECT_EQ(page.text(r, 5), keys.last());
    g.gDb.TmpDb.reset();
}

// The printed detail ledger, read back from its PDF: every page names the
// ledger, the account set and the period, and no date or voucher number
// breaks over two lines.
TEST_F(DetailWindowTest, APrintedPageNamesTheLedgerTheAccountSetAndThePeriod)
{
    start(QStringLiteral("AR"));
    QTemporaryDir tmp;
    conditions(0);
    FrmYEKMMXZ* w = window();
    ASSERT_TRUE(w);
    g.gDb.TmpDbPath = tmp.filePath(QStringLiteral("local.db"));
    g.gDb.TmpDb = std::shared_ptr<Db>(Db::open(QStringLiteral("sqlite:") + g.gDb.TmpDbPath));
    const QString pdf = tmp.filePath(QStringLiteral("ledger.pdf"));
    w->RTPrn1->printer().setOutputFormat(QPrinter::PdfFormat);
    w->RTPrn1->printer().setOutputFileName(pdf);
    {
        ModalScript script;
        script.expectPrintToPdf(pdf);
        w->ButtonClick(QStringLiteral("TB_Print"));
        script.verifyPlanUsed();
    }
    // The account set as the login names it.
    const QString accountSet =
        QStringLiteral("账套：[%1]%2").arg(g.gSysInfo->AccId(), g.gSysInfo->AccName().trimmed().isEmpty() ? g.gSysInfo->CompanyName()
                                                                                                     : g.gSysInfo->AccName().trimmed());
    // The trimmed account name is used, or the company name when that is empty. Asserted first, as
    // a heading without the account set's number would make the page checks meaningless.
    ASSERT_TRUE(accountSet.startsWith(QStringLiteral("账套：[001]"))) << accountSet.toStdString();
    const int pages = pdfPageCount(pdf);
    ASSERT_GE(pages, 1);
    for (int p = 1; p <= pages; ++p) {
        // Read page by page, because a search in the whole text would pass if just the first page
        // had the heading.
        const QString text = pdfText(pdf, p, p).simplified();
        EXPECT_TRUE(text.contains(foldCjk(w->LabSum->text()))) << p << text.toStdString();
        EXPECT_TRUE(text.contains(foldCjk(accountSet))) << p << text.toStdString();
        EXPECT_TRUE(text.contains(foldCjk(QStringLiteral("期间：") + w->LblPeriod->text()).simplified())) << p << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("第%1页").arg(p))) << p << text.toStdString();
    }
    // Taken without simplified, so a value broken over two lines still has the break in it and is
    // not found.
    const QString all = pdfText(pdf);
    const LedgerSheet& ledger = w->zorvGrid1->sheet();
    // Matches a whole cell that is a date such as 2026-01-10 or 2026.01.10, or at least four
    // letters, digits or hyphens in a row. Amounts do not match because of their points and
    // commas.
    const QRegularExpression token(QStringLiteral("^(\\d{4}[-.]\\d{2}[-.]\\d{2}|[0-9A-Za-z-]{4,})$"));
    int checked = 0;
    for (int r = 2; r < ledger.rows(); ++r)
        for (int c = 0; c < ledger.cols(); ++c) {
            const QString t = ledger.text(r, c).trimmed();
            // A column of width 0 is not printed, so its text cannot be expected.
            if (ledger.colWidth(c) == 0 || !token.match(t).hasMatch()) continue;
            ++checked;
            EXPECT_TRUE(all.contains(t)) << t.toStdString();
        }
    EXPECT_GT(checked, 0);
    g.gDb.TmpDb.reset();
}

// A ledger of long partner names prints a row a line: the names take the
// room the page leaves and are cut with "…" beyond it, so a ledger of
// seventeen rows and more stays on one page, its figures whole.
TEST_F(DetailWindowTest, ALedgerOfLongNamesPrintsARowALineOnOnePage)
{
    start(QStringLiteral("AR"));
    const QString longName = QStringLiteral("上海东方机电设备有限公司华东区域销售服务分公司");
    // Before the conditions, so the ledger is built with the long name.
    db().exec(QStringLiteral("UPDATE Customer SET cCusName = ? WHERE cCusCode = ?"), {longName, codes.at(0)});
    for (int i = 0; i < 14; ++i)
        db().insertRow(QStringLiteral("GL_accvouch"),
                       {{QStringLiteral("iperiod"), 3}, {QStringLiteral("csign"), QStringLiteral("记")},
                        {QStringLiteral("ino_id"), 910 + i}, {QStringLiteral("inid"), 1},
                        {QStringLiteral("dbill_date"), QDate(kYear, 3, 10 + i).toString(Qt::ISODate)},
                        {QStringLiteral("ibook"), 1}, {QStringLiteral("cdigest"), QStringLiteral("销售商品")},
                        {QStringLiteral("ccode"), account}, {QStringLiteral("ccus_id"), codes.at(i % 3)},
                        {QStringLiteral("md"), qint64(1000 + i) * 10000}, {QStringLiteral("mc"), 0}});
    QTemporaryDir tmp;
    conditions(0);
    FrmYEKMMXZ* w = window();
    ASSERT_TRUE(w);
    const LedgerSheet& ledger = w->zorvGrid1->sheet();
    // The fixture's 4 lines and the 14 new ones make 18, so the bound holds before openings and
    // totals are counted.
    ASSERT_GE(ledger.rows() - ledger.fixedRows(), 17);
    g.gDb.TmpDbPath = tmp.filePath(QStringLiteral("local.db"));
    g.gDb.TmpDb = std::shared_ptr<Db>(Db::open(QStringLiteral("sqlite:") + g.gDb.TmpDbPath));
    const QString pdf = tmp.filePath(QStringLiteral("ledger.pdf"));
    w->RTPrn1->printer().setOutputFormat(QPrinter::PdfFormat);
    w->RTPrn1->printer().setOutputFileName(pdf);
    {
        ModalScript script;
        script.expectPrintToPdf(pdf);
        w->ButtonClick(QStringLiteral("TB_Print"));
        script.verifyPlanUsed();
    }
    EXPECT_EQ(pdfPageCount(pdf), 1);
    const QString text = pdfText(pdf);
    // The long name cut short with "…", never broken over lines.
    EXPECT_TRUE(text.contains(foldCjk(longName.left(6)))) << text.toStdString();
    EXPECT_FALSE(text.contains(foldCjk(longName))) << text.toStdString();
    EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
    // Every line's amount printed whole, none left off the page.
    for (int i = 0; i < 14; ++i) {
        // Line i carries 1000 + i, so the amounts differ and a lost row is noticed: i = 7 is
        // looked for as 1,007.00.
        const QString amount = QStringLiteral("1,%1.00").arg(i, 3, 10, QLatin1Char('0'));
        EXPECT_TRUE(text.contains(amount)) << amount.toStdString();
    }
    const QString shots = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    // Only with the directory set is the page also drawn as a picture. The result of the tool is
    // not checked, so a machine without it still passes.
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                                       QStringLiteral("-singlefile"), pdf,
                                                       QDir(shots).filePath(QStringLiteral("ledger-printed-page"))});
    }
    g.gDb.TmpDb.reset();
}

// The page grid's groups: rows without a key are in no group, a closing
// "合计" group is not printed, and a failed group ends the run.
TEST(MXConPrintTest, GroupsByKeyAndStopsOnAFailedJob)
{
    LedgerSheet source;
    source.setCols(3);
    // Leaves two rows in front, so the added rows start at 2, where the callback begins to read.
    source.reset(2, 2, 0);
    for (const char* row : {"a\tK1\tOne", "b\tK1\tOne", "\t\t", "c\tK2\tTwo", "t\t\t", "d\tK3\tThree", "z\t合计\t"})
        source.addRow(QString::fromUtf8(row));
    LedgerSheet page;
    page.copyLayout(source);
    QStringList jobs;
    int failAt = -1;
    // Records a job as its title and the first cells of its rows. A result other than 0 means a
    // failed job; failAt -1 matches none.
    auto print = [&](LedgerSheet& g, const QString& title) {
        QStringList firsts;
        for (int r = 2; r < g.rows(); ++r) firsts << g.text(r, 0);
        jobs << title + QLatin1Char(':') + firsts.join(u',');
        return int(jobs.size()) == failAt ? 1 : 0;
    };
    // Column 1 is the key. With an empty title the name comes from the column behind it, giving K1
    // One; a given title replaces the name, as in K1 名 below. The two rows with an empty key
    // appear in no job.
    MXConPrint(source, page, 1, QString(), print);
    EXPECT_EQ(jobs, QStringList({"K1 One:a,b", "K2 Two:c", "K3 Three:d"}));
    jobs.clear();
    // The second job fails: it is still in the list, and K3 is not started.
    failAt = 2;
    MXConPrint(source, page, 1, QStringLiteral("名"), print);
    EXPECT_EQ(jobs, QStringList({"K1 名:a,b", "K2 名:c"}));
    // A last group with a key is printed.
    jobs.clear();
    failAt = -1;
    // The sheet has nine rows, two of them headers; keeping eight cuts off the 合计 row. K3 is then
    // ended by the end of the sheet, not by a new key, and must still be printed.
    source.setRows(8);
    MXConPrint(source, page, 1, QString(), print);
    EXPECT_EQ(jobs.size(), 3);
    EXPECT_EQ(jobs.last(), QStringLiteral("K3 Three:d"));
}

// Conditions that open nothing give the claim back: a refusal followed by
// 取消, or 取消 alone, of either ledger; another session then opens the
// same command.
TEST_F(DetailWindowTest, ConditionsThatOpenNothingKeepNoClaim)
{
    start(QStringLiteral("AR"));
    // A claim still held would refuse this second session, which makes it the test for a free
    // claim.
    auto other = otherLogin(demo::kSupervisor, QStringLiteral("AR"), QStringLiteral("PC-2"));
    const struct Case {
        const char* name;
        const char* target;
        const char* claimCode;
        std::function<void(FrmYETJKH&)> act;
    } cases[] = {
        {"multi-column kind refused, then cancelled", "FrmYEKMMXZ", "060401",
         [](FrmYETJKH& d) {
             d.List1->setCurrentRow(8);
             d.TxtItem->clear();
             d.ComdQR->click();
         }},
        {"detail ledger cancelled", "FrmYEKMMXZ", "060401", [](FrmYETJKH&) {}},
        {"balance table with a wrong range, then cancelled", "FrmYEKMCX", "060402",
         [](FrmYETJKH& d) {
             d.List1->setCurrentRow(0);
             // A range from 500 to 100 is upside down, so OK refuses it and the dialog stays open
             // for 取消.
             d.Txtye1->setText(QStringLiteral("500"));
             d.Txtye2->setText(QStringLiteral("100"));
             d.ComdQR->click();
         }},
        {"balance table cancelled", "FrmYEKMCX", "060402", [](FrmYETJKH&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink().clear();
        // Does not use conditions(), which presses OK; here the case acts and the dialog is then
        // left through 取消.
        modals->expect(QStringLiteral("FrmYETJKH"), [&](QWidget& w) {
            auto& d = static_cast<FrmYETJKH&>(w);
            c.act(d);
            d.ComdQX->click();
            return d.result();
        });
        WindowRequest r;
        r.name = QStringLiteral("FrmYETJKH");
        r.modal = true;
        r.members = {{QStringLiteral("SCXform"), QLatin1String(c.target)}};
        OpenWindow(r);
        EXPECT_FALSE(FrmYEKMMXZ::openInstance());
        EXPECT_FALSE(FrmYEKMCX::openInstance());
        const QString name = claim(c.claimCode);
        EXPECT_FALSE(claimsHeld().contains(name));
        QString refusal;
        EXPECT_TRUE(clsTask(other.get()).TaskBegin(name, &refusal, false)) << refusal.toStdString();
        // Given back, because two cases share each claim and the next one must find it free.
        clsTask(other.get()).TaskEnd(name);
    }
}


// Kind 8 on both sides: the conditions refuse an empty partner; the
// ledger of the parent account equals the engine's, the selectors after a
// build, another partner, the voucher keys of its rows, the output of the
// three amount columns; an account without subordinate accounts.
TEST_F(DetailWindowTest, TheMultiColumnLedgerOfAPartner)
{
    for (const char* side : {"AR", "AP"}) {
        SCOPED_TRACE(side);
        start(QLatin1String(side));
        const bool ap = sysId == QLatin1String("AP");
        const QString parent = ap ? QStringLiteral("2202") : QStringLiteral("1122");
        const QString partnerWord = ap ? QStringLiteral("供应商") : QStringLiteral("客户");
        // The fixture's lines are on a leaf of its own (no subordinate
        // account); these go on the first subordinate account.
        const QString sub = parent + QStringLiteral("01");
        // Numbers apart from the fixture's 901 to 904 and 951 to 954, so a search for a number
        // finds one line.
        const int base = ap ? 960 : 910;
        auto line = [&](int no, int period, int day, int partner, qint64 md, qint64 mc, bool posted) {
            db().insertRow(QStringLiteral("GL_accvouch"),
                           {{QStringLiteral("iperiod"), period}, {QStringLiteral("csign"), QStringLiteral("记")},
                            {QStringLiteral("ino_id"), no}, {QStringLiteral("inid"), 1},
                            {QStringLiteral("dbill_date"), QDate(kYear, period, day).toString(Qt::ISODate)},
                            {QStringLiteral("ibook"), posted ? 1 : 0},
                            {QStringLiteral("cdigest"), QStringLiteral("摘要%1").arg(no)}, {QStringLiteral("ccode"), sub},
                            {ap ? QStringLiteral("csup_id") : QStringLiteral("ccus_id"), codes.at(partner)},
                            {QStringLiteral("md"), md * 10000}, {QStringLiteral("mc"), mc * 10000}});
        };
        line(base + 1, 1, 10, 0, 1000, 0, true);
        line(base + 2, 2, 12, 0, 0, 300, false);
        line(base + 3, 3, 5, 1, 500, 0, true);
        auto choose = [&](const QString& partner) {
            // The partner is copied because it is a parameter of choose, gone when the inner
            // function runs; parent lives in the loop body and can be referred to.
            return [&, partner](FrmYETJKH& d) {
                d.Combkm->setCurrentIndex(d.Combkm->findText(parent, Qt::MatchStartsWith));
                d.TxtItem->setText(partner);
            };
        };
        // OK is refused for the empty partner; conditions() then rejects the dialog so that the
        // next call can open it again.
        conditions(8, choose(QString()));
        EXPECT_TRUE(sink().sawPrompt(QStringLiteral("必须输入") + partnerWord + QStringLiteral("条件才能查询！")));

        conditions(8, choose(codes[0]));
        FrmYEKMMXZ* w = window();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->request.icx, 8);
        EXPECT_FALSE(w->ZorvGrid2->isHidden());
        EXPECT_TRUE(w->zorvGrid1->isHidden());
        const LedgerSheet& g = w->ZorvGrid2->sheet();
        // Eight fixed columns and three subordinate accounts of the parent.
        ASSERT_EQ(g.cols(), 11);
        EXPECT_EQ(g.text(0, 8), QStringLiteral("人民币(") + sub + QLatin1Char(')'));
        // The steps depend on each other: the list gives the columns, the layout places them, the
        // build fills them. Periods 1 to 3 are the months that conditions() chose.
        auto engine = [&](const QString& partner) {
            const Session s = CurrentSession();
            SubKmList list;
            LedgerRows rows;
            EXPECT_TRUE(GetSubKms(s, list, parent, false));
            SetLedgerGrid(list, rows);
            BuildMultiLedger(s, list, rows, true, 1, 3, {}, partner);
            return rows.bodyTexts();
        };
        const QStringList rows = body(g);
        EXPECT_EQ(rows, engine(codes[0]));
        EXPECT_TRUE(rows.join(u'\n').contains(QStringLiteral("*摘要%1").arg(base + 2)));
        // After a build only the partner changes.
        EXPECT_FALSE(w->CombItem->isEnabled());
        EXPECT_TRUE(w->CombItem1->isEnabled());
        EXPECT_TRUE(w->CombOut->isHidden());
        EXPECT_FALSE(w->button(QStringLiteral("TB_Sum"))->isEnabled());
        EXPECT_TRUE(w->LblCaption->isHidden());
        EXPECT_FALSE(w->refreshing());

        // The voucher keys: an unposted line passes "0"; total rows none.
        int unposted = -1, total = -1;
        for (int r = 2; r < g.rows(); ++r) {
            if (g.text(r, 2).endsWith(QString::number(base + 2))) unposted = r;
            // Keeps the first total row; the year rows say 累计 and do not match.
            if (g.text(r, 3).contains(QStringLiteral("合计")) && total < 0) total = r;
        }
        ASSERT_GE(unposted, 2);
        ASSERT_GE(total, 2);
        EXPECT_EQ(g.rowBackColour(unposted), std::optional<std::uint32_t>(0xC0FFC0));
        w->ZorvGrid2->sheet().setRow(unposted);
        // The number comes with the leading zero of this grid, 0912 on AR, while the keys of the
        // other grid give 902 without one.
        EXPECT_EQ(w->VoucherKeys(), std::optional<QStringList>(QStringList{"0", "2", "记", QStringLiteral("0%1").arg(base + 2)}));
        w->ZorvGrid2->sheet().setRow(total);
        EXPECT_FALSE(w->VoucherKeys());

        // The output defines the debit, credit and balance columns: those
        // figures plain, the others as the grid shows them.
        {
            QTemporaryDir tmp;
            ModalScript script;
            const QString csv = tmp.filePath(QStringLiteral("multi.csv"));
            script.expect(QStringLiteral("QFileDialog"), [csv](QDialog& d) {
                static_cast<QFileDialog&>(d).selectFile(csv);
                return int(QDialog::Accepted);
            });
            w->ButtonClick(QStringLiteral("TB_Out"));
            script.verifyPlanUsed();
            const QStringList lines = csvLines(csv);
            // value(0) gives an empty text when no line has the digest, so the check fails without
            // reading past the list.
            const QString first = lines.filter(QStringLiteral("摘要%1").arg(base + 1)).value(0);
            EXPECT_TRUE(first.contains(QStringLiteral("1000.00"))) << qPrintable(first);
        }

        // Another partner builds again.
        ClickEntry(w->CombItem1, w->CombItem1->findText(codes[1], Qt::MatchStartsWith));
        EXPECT_EQ(body(g), engine(codes[1]));
        EXPECT_TRUE(body(g).join(u'\n').contains(QStringLiteral("摘要%1").arg(base + 3)));

        // A leaf account has no subordinate account: the message, the grid kept.
        const QStringList before = body(g);
        // (the conditions offer only accounts with partner accounting)
        w->CombItem->addItem(sub + QStringLiteral(" 人民币"));
        // The last entry is the one just added. Its text starts with the code, as the listed
        // entries do, so the window can read the account from it.
        ClickEntry(w->CombItem, w->CombItem->count() - 1);
        ASSERT_FALSE(sink().shown().empty());
        EXPECT_EQ(sink().shown().back().prompt, QStringLiteral("该科目不能进行多栏账查询！"));
        EXPECT_EQ(sink().shown().back().flags, 64);
        EXPECT_EQ(body(g), before);

        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        codes.clear();
        names.clear();
    }
}

}  // namespace
}  // namespace arap::test
