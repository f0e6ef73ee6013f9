// Batch voucher making on the demo company: the conditions window's tick
// rules, refusals and claims, the list window's loading, marks, "制单"
// with its refusals, the document viewer from a line, a saved batch
// leaving the list, and the whole road from the conditions to a voucher
// saved in the general ledger's editor.
#include "notes/windows/frmPJadd.h"
#include "platform/db/Db.h"
#include "platform/gl/windows/frmPz.h"
#include "platform/modal/ExecModal.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/VouchList.h"
#include "shell/Vouchers.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"
#include "shell/windows/frmDjList.h"
#include "shell/windows/Viewers.h"
#include "vouchers/windows/FrmZDKJ.h"
#include "vouchers/windows/frmZD1.h"
#include "vouchers/windows/frmZdCX.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// A run's host: the requests each voucher was built of, and the vouchers
// waiting when the editor would open.
class RecordingHost : public VoucherMakingHost {
public:
    // The callback may be empty, as it is in the tests that only count vouchers. It runs at the
    // moment the editor would be on screen, so a test can act there as a clerk would.
    explicit RecordingHost(std::function<void()> onEditor) : m_onEditor(std::move(onEditor)) {}
    // Replaces the editor's own run. It counts first, then calls back, then empties the work
    // table, so the caller finds the same state as after an editor closed without a save.
    void runEditorHost(const Session& s) override
    {
        // DISTINCT because one voucher fills several rows: five requests of two entries each under
        // their own batch numbers are ten entries but five vouchers. The count comes before the
        // callback, which may change the table.
        waiting = s.db->scalar(QStringLiteral("SELECT COUNT(DISTINCT coutno_id) FROM arap_VouchWb")).toInt();
        if (m_onEditor) m_onEditor();
        // The editor closed without a save.
        s.db->exec(QStringLiteral("DELETE FROM arap_VouchWb"));
    }
    int waiting = 0;

private:
    std::function<void()> m_onEditor;
};

// Shared ground of the tests: a scripted modal runner, a login that installs the recording host,
// and helpers that post documents and walk from the conditions to the list. A test logs in first,
// since the windows and the host maker are registered there.
class ZdWindowsTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        modals = std::make_shared<ScriptedModal>();
        g.modalRunner = modals;
    }
    // Takes things down in the reverse of their making: the list window goes while the session
    // still exists, then the host maker is put back, and the base class ends the session last.
    void TearDown() override
    {
        if (QWidget* list = FindForm(QStringLiteral("frmZD1"))) list->close();
        // Qt runs deferred deletes from an event loop, and none is running here. Sending them by
        // hand destroys the closed windows before the session goes away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Empty when a test never called login(), and then there is nothing to put back.
        if (previous) InstallVoucherMakingHost(previous);
        modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }
    void login(const char* side = "AR")
    {
        loginSupervisor(QLatin1String(side));
        // Each login gets a new registry, so the window names resolve to forms registered for this
        // session. The note windows are needed too, because a note line opens its card from the
        // list.
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterVoucherWindows(*g.gWindows);
        RegisterNoteWindows(*g.gWindows);
        // The maker copies onEditor when it builds a host, so a test has to set onEditor before it
        // clicks "ZD". A later change does not reach a host already made.
        previous = InstallVoucherMakingHost([this] {
            auto h = std::make_unique<RecordingHost>(onEditor);
            // The real builders are replaced by entries(), which gives two fixed entries per
            // request. The tests then depend on marks and batches, not on the account rules of
            // each kind.
            h->builder = [this](const Session& s, const clsZD& r, clsFLList& out) { return entries(s, r, out); };
            // The raw pointer is taken before the move, since h is empty afterwards. It owns
            // nothing and always points at the latest host made.
            host = h.get();
            return std::unique_ptr<VoucherMakingHost>(std::move(h));
        });
    }
    // A posted other document of the side without voucher: one ledger row.
    void document(const char* number, int amount, const char* date = "2025-03-10", const char* side = "AR")
    {
        // The side decides four things together: type, partner, and the column pair of the amount.
        // "AP" gives P0, V001 and the credit columns, "AR" gives R0, C001 and the debit columns.
        const bool ap = QLatin1String(side) == QLatin1String("AP");
        const QString type = ap ? QStringLiteral("P0") : QStringLiteral("R0");
        const QString partner = ap ? QStringLiteral("V001") : QStringLiteral("C001");
        // cPZID is left unset, which is what makes the document one still waiting for a voucher.
        // The key is type plus number, such as "R0A1", so a number may be used once per type.
        db().insertRow("Ap_Vouch", {{"cLink", type + number}, {"cFlag", side}, {"cVouchType", type}, {"cVouchID", number},
                                    {"dVouchDate", date}, {"cDwCode", partner}, {"cexch_name", "人民币"}, {"iExchRate", 1.0},
                                    {"iAmount", Money::fromWhole(amount)}, {"iAmount_f", Money::fromWhole(amount)}, {"bd_c", 1},
                                    {"cCheckMan", "李秀英"}});
        // The ledger row names the document both as itself and as its counter-document. Its
        // processing number is "JZ" plus type and number, so document E1 is found later under
        // "JZR0E1". The period follows the date: 2025-03-10 gives 3.
        db().insertRow("Ap_Detail", {{"cFlag", side}, {"iPeriod", QDate::fromString(date, Qt::ISODate).month()},
                                     {"cProcStyle", type}, {"cCancelNo", "JZ" + type + number}, {"cVouchType", type},
                                     {"cVouchID", number}, {"cCoVouchType", type}, {"cCoVouchID", number},
                                     {"dVouchDate", date}, {"dRegDate", date}, {"cDwCode", partner}, {"cExch_Name", "人民币"},
                                     {"iExchRate", 1.0}, {ap ? "iCAmount" : "iDAmount", Money::fromWhole(amount)},
                                     {ap ? "iCAmount_f" : "iDAmount_f", Money::fromWhole(amount)}});
    }
    // Per request a receivable entry bound to the document and a revenue entry.
    bool entries(const Session& s, const clsZD& r, clsFLList& out)
    {
        // Recorded before the document is looked up, so a request counts even if it yields no
        // entry. Batch 7 with document M1 is noted as "7:M1".
        built << r.cPH + QLatin1Char(':') + r.cVouchID;
        const RecordSet head = s.db->query(QStringLiteral("SELECT Auto_ID, iAmount, cDwCode FROM Ap_Vouch WHERE cVouchType = ? AND "
                                                          "cVouchID = ?"),
                                           {r.cProcStyle, r.cVouchID});
        // An unknown document adds nothing but still answers true, so it does not stop the other
        // requests of the run.
        if (head.isEmpty()) return true;
        // "NOT LIKE" is 0 for a match and 1 otherwise, so codes beginning with 1122 sort first and
        // any other receivable account serves only as a fallback.
        const QString receivable = s.db->scalar(QStringLiteral("SELECT ccode FROM code WHERE cother = 'AR' AND bend = 1 "
                                                               "ORDER BY ccode NOT LIKE '1122%', ccode LIMIT 1")).toString();
        // The lowest code beginning with 6 that has no control mark, so the ledger does not treat
        // the counter entry as a receivable or payable.
        const QString revenue = s.db->scalar(QStringLiteral("SELECT ccode FROM code WHERE COALESCE(cother, '') = '' AND "
                                                            "bend = 1 AND ccode LIKE '6%' ORDER BY ccode LIMIT 1")).toString();
        int inid = 0;
        // Debit first, so the receivable is entry 1 and the revenue entry 2. Both take the
        // document's full amount, which keeps every request balanced on its own and therefore any
        // merged batch too.
        for (const bool debit : {true, false}) {
            auto e = std::make_shared<clsFL>();
            e->coutsign = r.cProcSign;
            e->coutno_id = r.cPH.toInt();
            e->inid = ++inid;
            e->coutbillsign = r.cProcStyle;
            e->coutid = r.cVouchID;
            e->cSign = r.cPzlb;
            e->cDigest = QStringLiteral("其他应收单");
            e->cCode = debit ? receivable : revenue;
            const Money amount = head.at(0, QStringLiteral("iAmount")).toMoney();
            (debit ? e->md : e->mc) = amount;
            (debit ? e->md_f : e->mc_f) = amount;
            e->ccus_id = head.at(0, QStringLiteral("cDwCode")).toString();
            e->bvouchedit = e->bvouchAddordele = true;
            // Only the revenue entry may change its amount or account in the editor. The
            // receivable is tied to the document and has to agree with it.
            e->bvalueedit = e->bcodeedit = !debit;
            e->ccodecontrol = debit ? QStringLiteral("AR") : QStringLiteral("! AR AP #");
            e->cProcStyle = r.cProcStyle;
            e->cCancelNo = r.cCancelNo;
            e->cProcNo = r.cPH;
            // Table, field and key together name the source row, here Ap_Vouch by Auto_ID. The
            // last test reads the voucher back from that row.
            e->cTableName = QStringLiteral("AP_Vouch");
            e->cFieldName = QStringLiteral("Auto_id");
            e->iBillno_id = head.at(0, QStringLiteral("Auto_ID")).toString();
            out.AddFL(e);
        }
        return true;
    }
    // Opens a fresh conditions window in place of the earlier one, so a reference from a previous
    // call is dead after this. Without arguments the window keeps the ticks it starts with.
    frmZdCX& conditions(std::initializer_list<int> ticked = {})
    {
        cx = std::make_unique<frmZdCX>();
        cx->Start();
        if (ticked.size() > 0) {
            // Entry 0 is ticked from the start and would otherwise join the kinds asked for. A
            // test that wants it names it in the list.
            cx->setTicked(0, false);
            for (int e : ticked) cx->setTicked(e, true);
        }
        return *cx;
    }
    // Null when the list is not open, which the refusal tests rely on.
    frmZD1* list() const { return qobject_cast<frmZD1*>(FindForm(QStringLiteral("frmZD1"))); }
    // The list after "确定" on the kinds (entry numbers).
    frmZD1& listed(std::initializer_list<int> ticked, const std::function<void(frmZdCX&)>& fill = {})
    {
        // The order is ticks, then the test's own conditions, then "确定". The fill runs last so
        // that it has the final word on every field.
        frmZdCX& w = conditions(ticked);
        if (fill) fill(w);
        w.OkClick();
        frmZD1* l = list();
        // A refused query leaves no list. Throwing with the prompts shown so far makes the test
        // fail with the reason instead of following a null pointer.
        if (!l) throw std::runtime_error(sink().prompts().join(u'|').toStdString());
        return *l;
    }
    QStringList column(const frmZD1& l, const char* field) const
    {
        QStringList out;
        // Grid lines count from 1 up to and including LineCount(), in the order shown, so a
        // comparison also checks the sorting.
        for (int r = 1; r <= l.LineCount(); ++r) out << l.cell(r, QLatin1String(field));
        return out;
    }
    // Points into the sink's own list, so it is good only until the next message or clear().
    const ShownMessage* last() { return sink().shown().empty() ? nullptr : &sink().shown().back(); }

    std::shared_ptr<ScriptedModal> modals;
    std::unique_ptr<frmZdCX> cx;
    VoucherMakingHostMaker previous;
    // Stays null until the installed maker runs for the first time, so it may be read only after a
    // run that got as far as making a host.
    RecordingHost* host = nullptr;
    std::function<void()> onEditor;
    // Grows over the whole test. A test that looks at one run alone clears it first.
    QStringList built;
};

TEST_F(ZdWindowsTest, TickRulesOfTheKindList)
{
    login();
    // Set off before the window opens, so the first try to tick write-offs below is refused.
    g.gSysInfo->setOption(QStringLiteral("HXNeedZd"), QStringLiteral("False"));
    frmZdCX& w = conditions();
    ASSERT_EQ(w.List1->count(), 10);
    EXPECT_EQ(w.List1->item(1)->text(), QStringLiteral("应收单制单"));
    EXPECT_TRUE(w.isTicked(0));
    // Bad debts alone, and back.
    w.setTicked(2, true);
    // Entry 9 excludes the others in both directions: ticking it clears 0 and 2, and ticking 5
    // afterwards clears 9.
    w.setTicked(9, true);
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(w.isTicked(i)) << i;
    w.setTicked(5, true);
    EXPECT_FALSE(w.isTicked(9));
    EXPECT_TRUE(w.isTicked(5));
    // Write-offs need the option.
    w.setTicked(3, true);
    EXPECT_FALSE(w.isTicked(3));
    // The same window accepts the tick once the option changes, so the option has to be read at
    // each tick and not kept from the opening.
    g.gSysInfo->setOption(QStringLiteral("HXNeedZd"), QStringLiteral("True"));
    w.setTicked(3, true);
    EXPECT_TRUE(w.isTicked(3));
    // Notes carry the local currency.
    w.cmbBZ->setCurrentIndex(2);
    w.setTicked(4, true);
    // The choice made before, index 2, is overridden by index 1 and the box locked, so notes
    // cannot be asked for in another currency.
    EXPECT_EQ(w.cmbBZ->currentIndex(), 1);
    EXPECT_FALSE(w.cmbBZ->isEnabled());
    w.setTicked(4, false);
    // Unticking unlocks the box and sets it to all currencies. The earlier choice of index 2 is
    // not brought back.
    EXPECT_EQ(w.cmbBZ->currentText(), QStringLiteral("所有币种"));
    EXPECT_TRUE(w.cmbBZ->isEnabled());
}

TEST_F(ZdWindowsTest, PayablesOfferNineKindsWithTheirCaptions)
{
    login("AP");
    frmZdCX& w = conditions();
    EXPECT_EQ(w.List1->count(), 9);
    EXPECT_EQ(w.List1->item(1)->text(), QStringLiteral("应付单制单"));
    EXPECT_EQ(w.lblDw->text(), QStringLiteral("供 应 商"));
    EXPECT_EQ(w.lblSaleType->text(), QStringLiteral("采购类型"));
    // Notes stand at entry 4 on this side as well, so the same tick locks the currency.
    w.setTicked(4, true);
    EXPECT_FALSE(w.cmbBZ->isEnabled());
}

TEST_F(ZdWindowsTest, EachRefusalKeepsTheWindowAndPutsTheFocus)
{
    login();
    // One wrong input with the message, the message flags and the field expected to take the
    // focus. The accessors take the window as an argument because each case opens its own.
    struct Case {
        std::function<void(frmZdCX&)> fill;
        const char* message;
        int flags;
        std::function<QWidget*(frmZdCX&)> focus;
    };
    // Some inputs are chosen to tell rules apart. Numbers 10 to 9 must be refused although "10"
    // sorts before "9" as text, and the amount "1O0" holds the letter O, so it is no number at
    // all.
    for (const Case& c : std::initializer_list<Case>{
             {[](frmZdCX& w) { w.edtDw->setText("NOSUCH"); }, "客户非法。", 64, [](frmZdCX& w) { return w.edtDw; }},
             {[](frmZdCX& w) { w.edtDept->setText("NOSUCH"); }, "部门非法。", 64, [](frmZdCX& w) { return w.edtDept; }},
             {[](frmZdCX& w) { w.edtPsn->setText("NOSUCH"); }, "业务员非法。", 64, [](frmZdCX& w) { return w.edtPsn; }},
             {[](frmZdCX& w) { w.EdtSStyle->setText("NOSUCH"); }, "结算方式非法。", 64, [](frmZdCX& w) { return w.EdtSStyle; }},
             {[](frmZdCX& w) { w.edtNum1->setText("10"); w.edtNum2->setText("9"); }, "编号范围输入错误！", 48,
              [](frmZdCX& w) { return w.edtNum1; }},
             {[](frmZdCX& w) { w.edtDate1->setText("2025-06-02"); w.edtDate2->setText("2025-06-01"); }, "日期范围输入错误！", 48,
              [](frmZdCX& w) { return w.edtDate1; }},
             {[](frmZdCX& w) { w.edtAmount1->setText("200"); w.edtAmount2->setText("100"); }, "金额范围输入错误！", 48,
              [](frmZdCX& w) { return w.edtAmount1; }},
             {[](frmZdCX& w) { w.edtAmount1->setText("1O0"); }, "金额范围输入错误！", 48, [](frmZdCX& w) { return w.edtAmount1; }},
             {[](frmZdCX& w) { w.edtDate2->setText("2025-13-40"); }, "日期非法", 48, [](frmZdCX& w) { return w.edtDate2; }},
             {[](frmZdCX& w) { w.txtContractType->setText("NOSUCH"); }, "合同类型非法！", 64,
              [](frmZdCX& w) { return w.txtContractType; }},
         }) {
        // Without this, last() could return the message of the case before and hide a missing
        // refusal.
        sink().clear();
        frmZdCX& w = conditions();
        c.fill(w);
        w.OkClick();
        ASSERT_NE(last(), nullptr) << c.message;
        EXPECT_EQ(last()->prompt, QString::fromUtf8(c.message));
        EXPECT_EQ(last()->flags, c.flags) << c.message;
        // focusWidget() names the child that last asked for the focus even while the window is not
        // shown, so the check needs no active window.
        EXPECT_EQ(w.focusWidget(), c.focus(w)) << c.message;
        EXPECT_EQ(list(), nullptr) << c.message;
        // A refused condition must not leave the claim behind, or it would block other work
        // although no list is open.
        EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR0402"))) << c.message;
    }
}

TEST_F(ZdWindowsTest, LeavingADateOrPersonFieldChecksIt)
{
    login();
    frmZdCX& w = conditions();
    // Leaving with a valid date also rewrites it in one form: "2025.6.3" becomes "2025/06/03".
    w.edtDate1->setText("2025.6.3");
    EXPECT_TRUE(w.LeaveField(w.edtDate1, w.edtNum1));
    EXPECT_EQ(w.edtDate1->text(), QStringLiteral("2025/06/03"));
    w.edtDate1->setText("3.6.x");
    EXPECT_FALSE(w.LeaveField(w.edtDate1, w.edtNum1));
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("日期非法")));
    // Toward its own button or "取消" nothing is checked.
    EXPECT_TRUE(w.LeaveField(w.edtDate1, w.cmdDate1));
    EXPECT_TRUE(w.LeaveField(w.edtDate1, w.cmdCancel));
    w.edtPsn->setText("NOSUCH");
    EXPECT_FALSE(w.LeaveField(w.edtPsn, w.edtNum1));
    // The wording and flags differ from those of "确定" for the same wrong person, which ends in a
    // full stop and carries 64. Both are checked, so the two paths must not be merged carelessly.
    EXPECT_EQ(sink().shown().back().prompt, QStringLiteral("业务员非法"));
    EXPECT_EQ(sink().shown().back().flags, 48);
}

TEST_F(ZdWindowsTest, TheListLoadsTheKindsWithTitleCountAndTextRanges)
{
    login();
    document("A1", 50);
    document("B0", 150);
    document("B2", 300);
    // The range compares as text: B0 lies between A1 and B1 and stays, B2 lies after B1 and drops
    // out.
    frmZD1& l = listed({1}, [](frmZdCX& w) {
        w.edtNum1->setText("A1");
        w.edtNum2->setText("B1");
    });
    EXPECT_EQ(column(l, "cVouchID"), (QStringList{"A1", "B0"}));
    EXPECT_EQ(l.lblTitle->text(), QStringLiteral("应收单制单"));
    EXPECT_EQ(l.Label1->text(), QStringLiteral("共 2 条"));
    // Every loaded line starts with the voucher type chosen in the box at that time.
    EXPECT_EQ(column(l, "cSignName"), (QStringList{l.cboSign->currentText(), l.cboSign->currentText()}));
    EXPECT_EQ(column(l, "cProcSign"), (QStringList{"AR", "AR"}));
    // Width 0 is how the grid hides the counter-document columns for kinds that have none to show.
    EXPECT_EQ(l.Grid().colWidth(QStringLiteral("cCoVouchType")), 0);
    EXPECT_TRUE(claimsHeld().contains(QStringLiteral("AR0402")));

    // "查询" again: a lower amount of 100 alone; three kinds give the side's title.
    frmZD1& again = listed({0, 1, 2}, [](frmZdCX& w) { w.edtAmount1->setText("100"); });
    // A second query fills the list already open instead of opening another. The new conditions
    // replace the old ones: of 50, 150 and 300 the lower bound 100 leaves B0 and B2, and the
    // number range is forgotten.
    EXPECT_EQ(&again, &l);
    EXPECT_EQ(column(l, "cVouchID"), (QStringList{"B0", "B2"}));
    EXPECT_EQ(l.lblTitle->text(), QStringLiteral("应收制单"));
    // The cash settlements last: the counter-document columns show.
    listed({7, 8});
    EXPECT_EQ(l.Grid().colWidth(QStringLiteral("cCoVouchType")), 1500);
    EXPECT_EQ(l.Grid().colWidth(QStringLiteral("cCoVouchID")), 1200);
    EXPECT_EQ(l.pStyle, QStringLiteral("BZ"));
    EXPECT_EQ(l.pStyle1, QStringLiteral("XJ"));

    l.close();
    // The claim lasts as long as the list window, so closing the window has to release it.
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR0402")));
}

TEST_F(ZdWindowsTest, MarksMakeOneVoucherPerBatch)
{
    login();
    for (const char* n : {"M1", "M2", "M3", "M4", "M5"}) document(n, 10);
    frmZD1& l = listed({1});
    ASSERT_EQ(l.LineCount(), 5);

    // "All" gives each line its own number, so five lines become five vouchers, whereas "Add"
    // further down puts 1 on all of them and makes one.
    l.ButtonClick("All");
    EXPECT_EQ(column(l, "cMark"), (QStringList{"1", "2", "3", "4", "5"}));
    l.ButtonClick("ZD");
    EXPECT_EQ(host->waiting, 5);
    // The marks are cleared after a run even though nothing was saved. The lines themselves stay
    // for another try.
    EXPECT_EQ(column(l, "cMark"), (QStringList{"", "", "", "", ""}));

    l.ButtonClick("Add");
    EXPECT_EQ(column(l, "cMark"), (QStringList{"1", "1", "1", "1", "1"}));
    l.ButtonClick("ZD");
    EXPECT_EQ(host->waiting, 1);

    // Double clicks: 1, 2, 3; the second cleared; the next is 4.
    for (int r : {1, 2, 3, 2, 4}) l.Grid_DblClick(r);
    // The fourth line gets 4 while only two lines are marked, so the next number comes neither
    // from counting marks, which would give 3, nor from the freed 2.
    EXPECT_EQ(column(l, "cMark"), (QStringList{"1", "", "3", "4", ""}));
    l.ButtonClick("None");

    // Typed marks: "7", "7", "9" are two vouchers; "-" is cleared and not made.
    EXPECT_TRUE(l.TypeMark(1, "7"));
    EXPECT_TRUE(l.TypeMark(2, "7"));
    EXPECT_TRUE(l.TypeMark(3, "9"));
    EXPECT_TRUE(l.TypeMark(4, "-"));
    // Letters and fractions are refused, since a mark is a whole batch number.
    EXPECT_FALSE(l.TypeMark(5, "x"));
    EXPECT_FALSE(l.TypeMark(5, "1.5"));
    // A fifth digit is not taken.
    EXPECT_TRUE(l.TypeMark(5, "12345"));
    EXPECT_EQ(l.cell(5, "cMark"), QStringLiteral("1234"));
    // An empty mark is a valid entry and takes the line out of the next run.
    EXPECT_TRUE(l.TypeMark(5, ""));
    // The two runs above have already recorded their requests, and only the typed marks are of
    // interest now.
    built.clear();
    l.ButtonClick("ZD");
    EXPECT_EQ(host->waiting, 2);
    EXPECT_EQ(built, (QStringList{"7:M1", "7:M2", "9:M3"}));
    EXPECT_EQ(column(l, "cMark"), (QStringList{"", "", "", "", ""}));
}

TEST_F(ZdWindowsTest, ADoubleClickOnTheMarkAndAltKeysMarkAndMakeAsTheButtonsDo)
{
    login();
    for (const char* n : {"K1", "K2", "K3"}) document(n, 10);
    frmZD1& l = listed({1});
    ASSERT_EQ(l.LineCount(), 3);
    l.show();
    l.activateWindow();
    // Keys with Alt reach the window's shortcuts only while it is active, and cell positions need
    // a window laid out on screen.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&l));
    QTableView* view = l.Grid().view();
    // Lines count from 1 but model rows from 0, hence the minus one. The column is looked up by
    // name, so moving columns does not break the test.
    const auto markCell = [&](int row) {
        const VouchListModel& m = l.Grid().model();
        return view->visualRect(m.index(row - 1, m.columnOf(QStringLiteral("cMark"))));
    };
    // On the mark column itself: the next batch number, no editor; again: cleared.
    for (const auto& [row, marks] : {std::pair{2, QStringList{"", "1", ""}}, std::pair{3, QStringList{"", "1", "2"}},
                                     std::pair{2, QStringList{"", "", "2"}}}) {
        const QRect cell = markCell(row);
        // A hidden or missing cell has an invalid rectangle, and its centre would send the clicks
        // to some other place.
        ASSERT_TRUE(cell.isValid());
        // As the mouse makes one: press, release, the double click, release.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
        EXPECT_EQ(column(l, "cMark"), marks) << row;
        EXPECT_FALSE(view->indexWidget(view->currentIndex())) << "no editor opened";
    }
    // Alt+A ticks all, Alt+N clears, Alt+Z makes the vouchers.
    QTest::keyClick(view, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(column(l, "cMark"), (QStringList{"1", "2", "3"}));
    QTest::keyClick(view, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(column(l, "cMark"), (QStringList{"", "", ""}));
    QTest::keyClick(view, Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(view, Qt::Key_Z, Qt::AltModifier);
    // Three lines with the marks 1, 2 and 3 wait as three vouchers, so Alt+Z does the same as the
    // "ZD" button.
    EXPECT_EQ(host->waiting, 3);
}

TEST_F(ZdWindowsTest, MakingRefusesWithoutTypeDateOrMarks)
{
    login();
    document("D1", 10, "2025-03-05");
    document("D2", 10, "2025-03-14");
    frmZD1& l = listed({1});
    ASSERT_EQ(l.LineCount(), 2);
    l.ButtonClick("ZD");
    EXPECT_EQ(sink().shown().back().prompt, QStringLiteral("请选择要制单的单据！"));
    EXPECT_EQ(sink().shown().back().flags, 48);

    l.Grid_DblClick(2);
    l.txtDate->setText("2025-03-13");
    l.ButtonClick("ZD");
    EXPECT_EQ(sink().shown().back().prompt, QStringLiteral("制单日期不能小于单据日期！"));
    EXPECT_EQ(sink().shown().back().flags, 48);
    EXPECT_EQ(l.focusWidget(), l.txtDate);
    // An unmarked later line is not compared.
    l.ButtonClick("None");
    l.Grid_DblClick(1);
    l.ButtonClick("ZD");
    // Only the 5 March document is marked and the 13th is late enough for it. The single request
    // also shows that the two refused tries never reached the builder.
    EXPECT_EQ(built, QStringList{"1:D1"});

    l.txtDate->setText("2025-02-30");
    // Making cleared the marks, so a line is marked again. Otherwise the refusal could come from
    // the missing marks instead of from 30 February.
    l.Grid_DblClick(1);
    l.ButtonClick("ZD");
    EXPECT_EQ(sink().shown().back().prompt, QStringLiteral("制单日期非法！"));
    EXPECT_EQ(sink().shown().back().flags, 64);

    // The impossible date is still in its field, yet the message about the voucher type is the one
    // expected, so the type has to be tested before the date.
    l.cboSign->clear();
    l.ButtonClick("ZD");
    EXPECT_EQ(sink().shown().back().prompt, QStringLiteral("请先设置凭证类别。"));
    EXPECT_EQ(built.size(), 1);
}

TEST_F(ZdWindowsTest, TheVoucherTypeChangesEveryLineAndTheSavedBatchLeaves)
{
    login();
    // A second voucher type, so that the box offers something to change to.
    db().insertRow("dsign", {{"cSign", "收"}, {"ctext", "收款凭证"}, {"i_id", 2}, {"iSignSeq", 2}});
    for (const char* n : {"S1", "S2", "S3", "S4"}) document(n, 10);
    frmZD1& l = listed({1});
    ASSERT_EQ(l.cboSign->count(), 2);
    l.Grid_DblClick(1);
    l.cboSign->setCurrentIndex(1);
    // One line is marked, but the new type goes to all four: the type belongs to the whole list
    // and not to the marked lines.
    l.SetVoucherType(l.cboSign->currentText());
    EXPECT_EQ(column(l, "cSignName"), (QStringList(4, QStringLiteral("收款凭证"))));

    // Batch "2" is saved while the editor is open: exactly its lines go.
    for (int r : {2, 3, 4}) l.TypeMark(r, r == 3 ? "1" : "2");
    // Set before the click, because the host copies the callback when it is made. With marks 1, 2,
    // 1, 2 the batch "2" is S2 and S4. The call by name goes through Qt's meta object, so
    // RemoveBatch must stay invokable.
    onEditor = [&] { QMetaObject::invokeMethod(&l, "RemoveBatch", Q_ARG(QString, QStringLiteral("2"))); };
    l.ButtonClick("ZD");
    EXPECT_EQ(column(l, "cVouchID"), (QStringList{"S1", "S3"}));
    EXPECT_EQ(l.Label1->text(), QStringLiteral("共 2 条"));
}

TEST_F(ZdWindowsTest, HeadersSortAndTheTimerFoldsHelperColumns)
{
    login();
    document("b2", 30);
    document("A1", 100);
    document("c3", 5);
    frmZD1& l = listed({1});
    l.SortBy("iAmount");
    // Amounts sort as numbers: 5, 30, 100. As text, 100 would come first.
    EXPECT_EQ(column(l, "cVouchID"), (QStringList{"c3", "b2", "A1"}));
    l.SortBy("iAmount");
    EXPECT_EQ(column(l, "cVouchID"), (QStringList{"A1", "b2", "c3"}));
    l.SortBy("cVouchID");
    EXPECT_EQ(column(l, "cVouchID").first(), QStringLiteral("A1"));

    const int amount = l.Grid().colWidth("iAmount");
    l.SetColWidth("cCoVouchType", 1500);
    l.SetColWidth("iSort", 600);
    // Folding gives the freed width to the amount column: 1500 plus 600 makes it 2100 wider, with
    // 30 allowed either way.
    l.TidyWidths();
    EXPECT_EQ(l.Grid().colWidth("cCoVouchType"), 0);
    EXPECT_EQ(l.Grid().colWidth("iSort"), 0);
    EXPECT_NEAR(l.Grid().colWidth("iAmount"), amount + 2100, 30);
}

TEST_F(ZdWindowsTest, TheDocumentOfALine)
{
    login();
    // Without this option entry 3 could not be ticked and the write-off line would be missing.
    g.gSysInfo->setOption(QStringLiteral("HXNeedZd"), QStringLiteral("True"));
    db().insertRow("Ap_Note", {{"cLink", "AR50N1"}, {"cFlag", "AR"}, {"cVouchType", "50"}, {"cVouchID", "N1"}, {"cDwCode", "C001"},
                               {"iAmount", Money::fromWhole(500)}, {"cexch_name", "人民币"}, {"cDigest", "货款"}});
    db().insertRow("Ap_Note_Sub", {{"cLink", "AR50N1"}, {"cFlag", "AR"}, {"cProcStyle", "9A"}, {"cCancelNo", "PJ1"},
                                   {"dDate", "2025-03-05"}, {"iAmount", Money::fromWhole(500)}});
    db().insertRow("Ap_Detail", {{"cFlag", "AR"}, {"iPeriod", 3}, {"cProcStyle", "9P"}, {"cCancelNo", "HX1"}, {"cVouchType", "48"},
                                 {"cVouchID", "SK1"}, {"cCoVouchType", "R0"}, {"cCoVouchID", "D9"}, {"dRegDate", "2025-03-05"},
                                 {"cDwCode", "C001"}, {"iCAmount", Money::fromWhole(20)}});
    frmZD1& l = listed({3, 4});
    ASSERT_EQ(column(l, "cProcSign"), (QStringList{"HX", "PJ"}));

    // The handler has to be planned before the click, because the window runs modally inside it.
    // The checks sit in the handler since the card exists only while it is open.
    modals->expect(QStringLiteral("frmPJadd"), [](QWidget& w) {
        auto& card = static_cast<frmPJadd&>(w);
        EXPECT_TRUE(card.bPjcx);
        EXPECT_EQ(card.windowTitle(), QStringLiteral("票据查询"));
        EXPECT_FALSE(card.Command7->isEnabled());
        EXPECT_EQ(card.Edit2->text(), QStringLiteral("N1"));
        EXPECT_EQ(card.Edit6->text(), QStringLiteral("500.00"));
        EXPECT_EQ(card.edtDigest->text(), QStringLiteral("货款"));
        return 0;
    });
    l.Grid().setCurrentRow(2);
    l.ButtonClick("DJ");

    QStringList documents;
    modals->expect(QStringLiteral("frmDjList"), [&](QWidget& w) {
        for (const ViewedDocument& d : static_cast<frmDjList&>(w).documents()) documents << d.type + d.number;
        return 0;
    });
    l.Grid().setCurrentRow(1);
    l.ButtonClick("DJ");
    // A write-off has two documents, the one settled with and its counter-document, both taken
    // from the single ledger row: 48 SK1 and R0 D9.
    EXPECT_EQ(documents, (QStringList{"48SK1", "R0D9"}));
}

TEST_F(ZdWindowsTest, ARefusedPurchaseClaimUnloadsTheList)
{
    login("AP");
    document("X1", 10, "2025-03-10", "AP");
    // A guarded pointer, because unloading may delete the window. It then reads as null instead of
    // dangling.
    const QPointer<frmZD1> shown = &listed({1});
    EXPECT_TRUE(claimsHeld().contains(QStringLiteral("AP0402")));
    auto other = otherLogin(demo::kSupervisor, QStringLiteral("AP"), QStringLiteral("PC-OTHER"));
    // The other login takes the claim that the purchase invoices, entry 0, will need.
    ASSERT_TRUE(clsTask(other.get()).TaskBegin(QStringLiteral("AP0403")));
    // The purchase invoices with the documents: refused at the first kind,
    // the list unloads and the conditions stay.
    frmZdCX& w = conditions({0, 1});
    w.OkClick();
    EXPECT_TRUE(!shown || !shown->isVisible());
    EXPECT_NE(w.result(), int(QDialog::Accepted));
    // The claim belonged to the list opened before, so a refusal has to give back what was already
    // held and not only what this query took.
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AP0402")));
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AP0403")));
    EXPECT_TRUE(clsTask(other.get()).TaskEnd(QStringLiteral("AP0403")));
}

TEST_F(ZdWindowsTest, AFailingStatementReleasesTheClaim)
{
    login();
    // Breaks the query of the note kind, so the failure comes after the conditions have passed
    // their checks.
    db().exec("DROP VIEW Ap_NoteCust");
    frmZdCX& w = conditions({4});
    w.OkClick();
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("查询过程出现异常，请您重新输入条件")));
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR0402")));
}

// Conditions, list, "全选", "制单": the clerk saves the first voucher in the
// editor and closes it. Its document leaves the list and carries the
// voucher; the others are listed again by "查询".
TEST_F(ZdWindowsTest, FromTheConditionsToASavedVoucher)
{
    login();
    for (const char* n : {"E1", "E2", "E3"}) document(n, 100);
    // Replaces the recording host of login() by the desktop one. The returned maker is not kept,
    // so "previous" still holds the one from before the login and TearDown puts that back.
    InstallVoucherMakingHost([this] {
        std::unique_ptr<VoucherMakingHost> h = MakeDesktopVoucherHost();
        h->builder = [this](const Session& s, const clsZD& r, clsFLList& out) { return entries(s, r, out); };
        return h;
    });
    frmZD1& l = listed({1});
    ASSERT_EQ(l.LineCount(), 3);
    // In the desktop the list sits inside the host's work area.
    QWidget workArea;
    workArea.show();
    // Qt hides a widget when its parent changes, so it has to be shown again. From here the list
    // is a child of workArea.
    l.setParent(&workArea);
    l.show();
    l.ButtonClick("All");
    int saves = 0;
    // Answers every modal window of the run. Only the voucher editor is accepted, and anything
    // else is turned down so that the test cannot hang.
    const ModalHandlerScope editor([&](QDialog& window) {
        auto* pz = qobject_cast<frmPz*>(&window);
        if (!pz) return int(QDialog::Rejected);
        EXPECT_TRUE(pz->save()) << sink().prompts().join(u'|').toStdString();
        ++saves;
        return int(QDialog::Accepted);
    });
    l.ButtonClick("ZD");
    // Three vouchers wait but the editor opens once for all of them, and the clerk saves only the
    // first.
    ASSERT_EQ(saves, 1);
    EXPECT_EQ(column(l, "cVouchID"), (QStringList{"E2", "E3"}));
    EXPECT_EQ(l.Label1->text(), QStringLiteral("共 2 条"));
    const QString voucher =
        db().scalar("SELECT cPZID FROM Ap_Detail WHERE cCancelNo = 'JZR0E1'").toString();
    ASSERT_FALSE(voucher.isEmpty());
    // The document and its rows carry the voucher, the voucher's lines the plain number.
    EXPECT_EQ(db().scalar("SELECT cPZID FROM Ap_Vouch WHERE cVouchID = 'E1'").toString(), voucher);
    // The two lines are the receivable and the revenue entry. They carry E1 itself, without the
    // type in front.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM GL_accvouch WHERE coutno_id = ? AND coutid = 'E1'", {voucher}).toInt(), 2);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cPZID IS NOT NULL AND cCancelNo <> 'JZR0E1'").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Vouch WHERE cPZID IS NOT NULL AND cVouchID <> 'E1'").toInt(), 0);
    // Closing the editor also removes the two unsaved vouchers from the work table, so they cannot
    // turn up in the next run.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM arap_VouchWb").toInt(), 0);

    // E2 and E3 carry no voucher and are found again by a fresh query, whereas E1 stays out
    // because it is now linked.
    frmZD1& again = listed({1});
    EXPECT_EQ(column(again, "cVouchID"), (QStringList{"E2", "E3"}));
}

}  // namespace
}  // namespace arap::test
