// Manual verification on the demo company: the window opened from a
// receipt or payment card through the conditions, its grids and
// refreshes, the partner's lock and the claim, the edits that go to the
// write-off sheet, whole write-offs saved through it, the column widths
// asked about at closing; and the middle-currency rates (the rate window,
// loading them, and their rewrite).
#include "HxWindowKit.h"
#include "support/MessageShot.h"
#include "verification/windows/FrmHlset.h"

#include <QHeaderView>
#include <QTest>
#include <QTableView>
#include <cmath>
#include <limits>

namespace arap::test {
namespace {

// The card's request opens the window on its bill: settlement lines as
// loaded (nothing preset), the partner's open bills, the claim and the
// lock held until the window closes; a full refresh presets the amounts
// of the lines that are no advances. "过滤" and the commands show the
// conditions.
TEST_F(HxWindowTest, CardRequestOpensTheWindowOnItsBillAndClosingFreesClaimAndLock)
{
    login(Side::AR);
    const QString b1 = bill(partner(), "300");
    const QString b2 = bill(partner(), "400");
    const GeneratedBill sk = settlement({{0, partner(), "500"}, {1, partner(), "200"}});
    FrmHx* w = openFromCard();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "单据核销");
    EXPECT_EQ(w->property("HelpContextID").toLongLong(), 99350007);
    QStringList bar;
    for (QAction* a : w->findChild<QToolBar*>("Toolbar1")->actions()) {
        if (a->isSeparator()) bar << "|";
        else if (a->isVisible() && !a->objectName().isEmpty()) bar << a->objectName() + (a->text().isEmpty() ? "" : "=" + a->text());
    }
    EXPECT_EQ(bar.join(' '), "fentan=分摊 save=保存 | filter=过滤 lm=栏目 all=全选 none=全消 | Hl=汇率 Refresh=刷新 help=帮助 quit=退出")
        << "one partner: no chooser";
    EXPECT_EQ(w->CancelMode, 0);
    EXPECT_EQ(w->cRPFlag, "48");
    EXPECT_TRUE(claimsHeld().contains(claim()));
    EXPECT_TRUE(lockedByUs(partner()));
    VouchList& settle = w->GridJsd();
    VouchList& bills = w->GridVouch();
    ASSERT_EQ(settle.model().Rows(), 3) << "two lines";
    ASSERT_EQ(bills.model().Rows(), 3);
    EXPECT_TRUE(rowOf(bills, b1) && rowOf(bills, b2));
    for (int r = 1; r < 3; ++r) EXPECT_EQ(shown(settle, r, "iSettle"), "") << "DoRefresh1 presets nothing";
    EXPECT_EQ(totalsCaption(settle), "合计");
    EXPECT_EQ(settle.colWidth("iSettleMid"), 0) << "same currency hides the middle amounts the layout shows";
    EXPECT_EQ(bills.colWidth("iSettleMid"), 0);
    EXPECT_GT(settle.colWidth("iSettle"), 0);

    w->ButtonClick("Refresh");
    QStringList preset;
    for (int r = 1; r < 3; ++r) preset << shown(settle, r, "iType") + "=" + shown(settle, r, "iSettle");
    preset.sort();
    EXPECT_EQ(preset.join('|'), "应收款=500.00|预收款=") << "only lines that are no advances";
    EXPECT_EQ(settle.model().displayText(settle.model().TotalsRow(), "iSettle"), "500.00");
    EXPECT_EQ(settle.model().displayText(settle.model().TotalsRow(), "iRAmount_f"), "700.00");

    // "过滤": the conditions preset on the window's own bill; cancelled,
    // nothing is read again.
    m_modals->expect(QStringLiteral("FrmHxTJ"), [&](QWidget& d) {
        auto& c = static_cast<FrmHxTJ&>(d);
        EXPECT_EQ(c.txtDwCode1->text(), partner());
        EXPECT_FALSE(c.IsAuto);
        EXPECT_EQ(c.CancelMode, 0);
        c.CmdCancel();
        return 0;
    });
    const ReferFilter billsBefore = w->billFilter();
    w->ButtonClick("filter");
    EXPECT_EQ(w->billFilter(), billsBefore);

    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(claimsHeld().contains(claim()));
    EXPECT_FALSE(lockedByUs(partner()));
    sink().clear();

    // The commands of the tree open the conditions; a claim handed over
    // is given back, the conditions take their own at confirmation.
    for (const char* auto_ : {"0", "1"}) {
        clsTask task;
        ASSERT_TRUE(task.TaskBegin(claim()));
        WindowRequest r;
        r.name = QStringLiteral("FrmHxTJ");
        r.members = {{"IsAuto", QString::fromLatin1(auto_) == "1"}, {"CancelMode", 1}, {"bSameHx", true}};
        r.claim = claim();
        sink().clear();
        m_modals->expect(QStringLiteral("FrmHxTJ"), [&](QWidget& d) {
            auto& c = static_cast<FrmHxTJ&>(d);
            EXPECT_EQ(c.IsAuto, QString::fromLatin1(auto_) == "1");
            c.CmdCancel();
            return 0;
        });
        EXPECT_EQ(OpenWindow(r), 0);
        EXPECT_TRUE(sink().prompts().isEmpty());
        EXPECT_FALSE(claimsHeld().contains(claim()));
    }
    (void)sk;
}

// No records: header and totals row; a partner another user holds: the
// refresh stops with his name and the grids stay; the chooser's partner
// already shown does not refresh, another rewrites both filters; a refused
// pick stays on the partner held (the grids never show an unlocked one).
TEST_F(HxWindowTest, EmptyGridsLocksAndThePartnerChooser)
{
    login(Side::AR);
    bill(partner(), "100");
    bill(second(), "250");
    settlement({{0, partner(), "100"}, {0, second(), "250"}});
    auto other = otherLogin(demo::kUser, QStringLiteral("AR"), QStringLiteral("PC-2"));
    DocLockSvc theirs(other);
    ASSERT_TRUE(theirs.lock(lockType(), "结算", "别人", "PC-2", {partner()}));
    sink().clear();
    FrmHx* w = openFromCard();
    ASSERT_TRUE(w);
    const QString name = GetCusName(partner());
    EXPECT_EQ(sink().prompts(), QStringList({name + "被其他用户锁定", name + "被其他用户锁定"}));
    EXPECT_EQ(w->GridJsd().model().Rows(), 1) << "nothing shown of a partner held elsewhere";
    EXPECT_EQ(w->GridVouch().model().Rows(), 1);
    EXPECT_EQ(totalsCaption(w->GridJsd()), "合计");
    EXPECT_EQ(totalsCaption(w->GridVouch()), "合计");
    EXPECT_EQ(w->CombDw->count(), 2);

    // The other user lets go: the same partner again shows.
    ASSERT_TRUE(theirs.unlock(lockType(), {partner()}));
    w->ButtonClick("Refresh");
    ASSERT_EQ(w->GridVouch().model().Rows(), 2);
    EXPECT_TRUE(lockedByUs(partner()));

    // The partner already shown: nothing happens.
    sink().clear();
    const ReferFilter before = w->billFilter();
    w->sheet().settle.rows[0].setCell("iSettle", "1.00");
    w->PickPartner(0);
    EXPECT_EQ(w->sheet().settle.rows[0].cell("iSettle"), "1.00") << "no refresh";
    EXPECT_EQ(w->billFilter(), before);

    // Another partner: both filters follow and the grids show him.
    w->PickPartner(1);
    EXPECT_EQ(w->cDwCode, second());
    EXPECT_TRUE(w->settleFilter().toText().contains("cDwCode='" + second() + "'"));
    EXPECT_TRUE(w->billFilter().toText().contains("cDwCode='" + second() + "'"));
    ASSERT_EQ(w->GridVouch().model().Rows(), 2);
    EXPECT_EQ(w->GridVouch().model().displayText(1, "iRAmount_f"), "250.00");
    EXPECT_TRUE(lockedByUs(second()));
    EXPECT_FALSE(lockedByUs(partner())) << "the previous partner let go once the new one was held";

    // Refused: the window stays on the partner it holds.
    ASSERT_TRUE(theirs.lock(lockType(), "结算", "别人", "PC-2", {partner()}));
    sink().clear();
    w->PickPartner(0);
    EXPECT_EQ(sink().prompts(), QStringList{name + "被其他用户锁定"});
    EXPECT_EQ(w->cDwCode, second());
    EXPECT_EQ(w->lockedPartner(), second());
    EXPECT_TRUE(lockedByUs(second()));
    EXPECT_TRUE(w->billFilter().toText().contains("cDwCode='" + second() + "'"));
    EXPECT_EQ(w->CombDw->currentIndex(), 1);
    EXPECT_EQ(w->GridVouch().model().displayText(1, "iRAmount_f"), "250.00");

    // Two sessions: ours holds the partner shown, theirs is refused until
    // our window closes.
    EXPECT_FALSE(theirs.lock(lockType(), "结算", "别人", "PC-2", {second()}));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sink().clear();
    EXPECT_TRUE(theirs.lock(lockType(), "结算", "别人", "PC-2", {second()}));
}

// The sheet names what the accountant reads: each document's type by its
// name, the partner's name beside the code; the type code stays with the
// line, hidden, and the totals row still says "合计" in a shown column.
TEST_F(HxWindowTest, TheSheetNamesTheDocumentTypesAndThePartner)
{
    for (Side side : {Side::AR, Side::AP}) {
        SCOPED_TRACE(sideText(side).toStdString());
        login(side);
        const QString number = bill(partner(), "600");
        settlement({{0, partner(), "600"}});
        FrmHx* w = openFromCard();
        ASSERT_TRUE(w);
        const bool ap = side == Side::AP;
        const QString partnerName =
            db().scalar(ap ? "SELECT cVenName FROM Vendor WHERE cVenCode = ?" : "SELECT cCusName FROM Customer WHERE cCusCode = ?",
                        {partner()})
                .toString();
        const VouchListModel& settle = w->GridJsd().model();
        ASSERT_EQ(settle.Rows(), 2);
        EXPECT_EQ(settle.text(1, "cTypeName"), ap ? QStringLiteral("付款单") : QStringLiteral("收款单"));
        EXPECT_EQ(settle.text(1, "cVouchType"), ap ? QStringLiteral("49") : QStringLiteral("48"));
        EXPECT_EQ(settle.text(1, "cDwCode"), partner());
        EXPECT_EQ(settle.text(1, "cDwName"), partnerName);
        const VouchListModel& bills = w->GridVouch().model();
        const int r = rowOf(w->GridVouch(), number);
        ASSERT_TRUE(r);
        const QString billType = bills.text(r, "cVouchType");
        EXPECT_EQ(bills.text(r, "cTypeName"),
                  db().scalar("SELECT cTypeName FROM Ap_VouchType WHERE cTypeCode = ?", {billType}).toString());
        EXPECT_FALSE(bills.text(r, "cTypeName").isEmpty());
        for (VouchList* grid : {&w->GridJsd(), &w->GridVouch()}) {
            EXPECT_EQ(grid->colWidth("cVouchType"), 0) << "the code is kept, not shown";
            EXPECT_GT(grid->colWidth("cTypeName"), 0);
            EXPECT_EQ(totalsCaption(*grid), "合计");
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sink().clear();
        g.gLogin.reset();
    }
}

// A whole write-off through the window on both sides: a discount typed,
// "分摊", "保存": the grids show what stays open and the ledger holds the
// posting; a post refused keeps the typed amounts.
TEST_F(HxWindowTest, WholeWriteOffThroughTheWindowOnBothSides)
{
    for (Side side : {Side::AR, Side::AP}) {
        SCOPED_TRACE(sideText(side).toStdString());
        login(side);
        const QString b1 = bill(partner(), "600");
        const QString b2 = bill(partner(), "700");
        settlement({{0, partner(), "1000"}});
        FrmHx* w = openFromCard();
        ASSERT_TRUE(w);
        VouchList& bills = w->GridVouch();
        const int r2 = rowOf(bills, b2);
        ASSERT_TRUE(r2);
        w->ButtonClick("all");
        EXPECT_EQ(w->GridJsd().model().displayText(1, "iSettle"), "1,000.00");
        w->ButtonClick("fentan");
        EXPECT_EQ(shown(bills, rowOf(bills, b1), "iSettle"), "600.00");
        EXPECT_EQ(shown(bills, r2, "iSettle"), "400.00");
        EXPECT_TRUE(bills.model().editCell(r2, "iZk", "10"));
        EXPECT_EQ(shown(bills, r2, "iZk"), "10.00");
        EXPECT_EQ(bills.model().displayText(bills.model().TotalsRow(), "iZk"), "10.00");
        EXPECT_EQ(bills.model().displayText(bills.model().TotalsRow(), "iSettle"), "1,000.00");

        // A refused edit is said and leaves the cell.
        sink().clear();
        EXPECT_FALSE(bills.model().editCell(rowOf(bills, b1), "iSettle", "601"));
        EXPECT_EQ(sink().prompts().size(), 1);
        EXPECT_EQ(shown(bills, rowOf(bills, b1), "iSettle"), "600.00");

        // Another user holds the system lock: nothing is posted, the amounts stay.
        {
            auto other = otherLogin(demo::kSupervisor, sideText(side), QStringLiteral("PC-3"));
            Session holder = CurrentSession();
            holder.login = other;
            SystemLock held(holder, 0);
            ASSERT_TRUE(held.held());
            const int before = ledgerRows();
            sink().clear();
            w->ButtonClick("save");
            EXPECT_EQ(sink().prompts().size(), 1) << "the refusal is said";
            EXPECT_EQ(ledgerRows(), before);
            EXPECT_EQ(shown(bills, r2, "iSettle"), "400.00");
            EXPECT_EQ(shown(bills, r2, "iZk"), "10.00");
        }

        if (side == Side::AR) snap(*w, "verification-window-before-save.png");
        const int before = ledgerRows();
        sink().clear();
        // The save says what it wrote and, with the option on, offers the
        // voucher in the same box.
        sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
        // Payables save by the cards' key.
        if (side == Side::AP) QTest::keyClick(w, Qt::Key_F6);
        else w->ButtonClick("save");
        sink().verifyPlanUsed();
        EXPECT_GT(ledgerRows(), before);
        const QString number = db().scalar("SELECT MAX(cCancelNo) FROM Ap_Detail WHERE cDwCode = ? AND cProcStyle = '9P' "
                                           "AND cFlag = ?",
                                           {partner(), sideText(side)})
                                   .toString();
        ASSERT_FALSE(number.isEmpty());
        ASSERT_EQ(sink().shown().size(), 1u) << sink().prompts().join('|').toStdString();
        const QString said = sink().shown().front().prompt;
        for (const QString& part : {QStringLiteral("核销已保存"), number, b1, b2, QStringLiteral("1,000.00")})
            EXPECT_TRUE(said.contains(part)) << part.toStdString() << " in " << said.toStdString();
        EXPECT_EQ(sink().shown().front().flags, mb::YesNo | mb::Question);
        if (side == Side::AR) SnapMessage(sink().shown().front(), "verification-save-report.png");
        EXPECT_EQ(w->GridJsd().model().Rows(), 1) << "the receipt is used up";
        ASSERT_EQ(bills.model().Rows(), 2) << "the first bill closed";
        EXPECT_EQ(shown(bills, 1, "cVouchID"), b2);
        EXPECT_EQ(shown(bills, 1, "iRAmount_f"), "290.00");
        EXPECT_EQ(shown(bills, 1, "iSettle"), "");
        if (side == Side::AR) snap(*w, "verification-window-after-save.png");

        if (side == Side::AP) {
            QTest::keyClick(w, Qt::Key_Escape);
            EXPECT_FALSE(w->isVisible()) << "Esc closes the sheet";
        } else {
            w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sink().clear();
        g.gLogin.reset();
    }
}

// A US-dollar receipt verified through the middle currency: without rates
// the rate window opens first (its defaults: the settlement's rate, local
// 1/1, mirrored), then amounts and "分摊" through the middle currency, a
// typed line rate, and the save ends with the currency difference row.
TEST_F(HxWindowTest, DifferentCurrencyWriteOffFromAReceiptCard)
{
    login(Side::AR);
    db().exec("DELETE FROM ap_MidExch");
    OpenUserSettings()->remove(QStringLiteral("Options/cMidExch"));
    const QString b1 = bill(partner(), "710");
    settlement({{0, partner(), "100"}}, kUsd, "7.1");
    m_modals->expect(QStringLiteral("FrmHlset"), [](QWidget& dialog) {
        auto& d = static_cast<FrmHlset&>(dialog);
        const VouchListModel& m = d.Grid().model();
        QStringList seen;
        for (int r = 1; r < m.Rows(); ++r)
            seen << m.text(r, "cExch_Name") + ":" + m.text(r, "iMidExchRate") + "/" + m.text(r, "iExchRate");
        EXPECT_TRUE(seen.contains("人民币:1/1")) << seen.join('|').toStdString();
        EXPECT_TRUE(seen.contains("美元:7.1/7.1")) << "the settlement's own rate, mirrored";
        EXPECT_EQ(d.CombMid->currentText(), "人民币");
        snap(d, "verification-rate-window.png", QSize());
        EXPECT_TRUE(d.Sure());
        return 1;
    });
    FrmHx* w = openFromCard(false);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->midLoaded());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM ap_MidExch WHERE cMidExch = '人民币'").toInt() >= 2, true);
    VouchList& settle = w->GridJsd();
    VouchList& bills = w->GridVouch();
    ASSERT_EQ(settle.model().Rows(), 2);
    ASSERT_EQ(bills.model().Rows(), 2);
    EXPECT_GT(settle.colWidth("iSettleMid"), 0);
    EXPECT_TRUE(settle.model().isCellEditable(1, "iExchRate")) << "a foreign line's rate";
    EXPECT_FALSE(bills.model().isCellEditable(1, "iExchRate"));
    w->ButtonClick("all");
    EXPECT_EQ(shown(settle, 1, "iSettleMid"), "710.00");
    w->ButtonClick("fentan");
    EXPECT_EQ(shown(bills, rowOf(bills, b1), "iSettle"), "710.00");
    EXPECT_TRUE(settle.model().editCell(1, "iExchRate", "7.2"));
    snap(*w, "verification-window-different-currency.png");
    sink().clear();
    // Without the voucher option the save only says what it wrote.
    g.gSysInfo->setOption(QStringLiteral("HXNeedZd"), QStringLiteral("False"));
    w->ButtonClick("save");
    ASSERT_EQ(sink().shown().size(), 1u) << sink().prompts().join('|').toStdString();
    EXPECT_TRUE(sink().shown().front().prompt.contains(QStringLiteral("核销已保存"))) << sink().prompts().join('|').toStdString();
    EXPECT_TRUE(sink().shown().front().prompt.contains(b1));
    EXPECT_FALSE(sink().shown().front().prompt.contains(QStringLiteral("是否立即制单")));
    EXPECT_EQ(sink().shown().front().flags, mb::Information);
    EXPECT_EQ(bills.model().Rows(), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cDwCode = ? AND cCoVouchType = '9Q'", {partner()}).toInt(), 1);
}

// Loading the rates: the window cancelled (10002), no row of the
// settlement's currency (10003), a bill's currency without a rate (50005,
// shown by the rule that converts), and the local currency toward a
// foreign middle currency by the middle currency's flag.
TEST_F(HxWindowTest, LoadingTheMiddleRatesAndTheirErrors)
{
    login(Side::AR);
    db().exec("DELETE FROM ap_MidExch");
    OpenUserSettings()->remove(QStringLiteral("Options/cMidExch"));
    bill(partner(), "710");
    settlement({{0, partner(), "100"}}, kUsd, "7.1");

    m_modals->expect(QStringLiteral("FrmHlset"), 0);
    sink().clear();
    FrmHx* w = openFromCard(false);
    ASSERT_TRUE(w);
    EXPECT_EQ(sink().prompts(), QStringList{"中间币种没有设置!"});
    EXPECT_FALSE(w->midLoaded());
    EXPECT_EQ(w->GridVouch().model().Rows(), 1) << "no bills without rates";
    sink().clear();
    w->ButtonClick("Refresh");
    EXPECT_EQ(sink().prompts(), QStringList{"中间币种没有设置!"});

    // Rows of the middle currency, none of the settlement's currency.
    db().exec("INSERT INTO ap_MidExch (cMidExch, cExchName, iMidExchRate, iExchRate, iError) VALUES "
              "('美元', '美元', 1, 7, 0), ('美元', '欧元', 0.9, 7.8, 0)");
    OpenUserSettings()->setValue(QStringLiteral("Options/cMidExch"), kUsd);
    w->cJSDExchName = kRmb;
    sink().clear();
    EXPECT_FALSE(w->initMid());
    EXPECT_EQ(sink().prompts(), QStringList{"结算单币种的中间币种没有设置!"});

    // The receipt's dollars are loaded, the bill's yuan are not.
    w->cJSDExchName = kUsd;
    ASSERT_TRUE(w->initMid());
    w->DoRefresh();
    ASSERT_EQ(w->GridVouch().model().Rows(), 2);
    sink().clear();
    emit w->GridVouch().cellActivated(1, "cVouchID");
    EXPECT_EQ(sink().prompts(), QStringList{"人民币的中间币种汇率没有设置！"});

    // With yuan at 0.14 dollars: toward the dollar the yuan multiply as
    // the dollar does.
    db().exec("INSERT INTO ap_MidExch (cMidExch, cExchName, iMidExchRate, iExchRate, iError) VALUES "
              "('美元', '人民币', 0.14, 1, 0)");
    ASSERT_TRUE(w->initMid());
    const MidRates* rates = w->midRates();
    ASSERT_TRUE(rates);
    EXPECT_EQ(rates->ToMidAmount(Money::fromWhole(710), kRmb, true).toString(2), "99.40");
    EXPECT_EQ(rates->GetMidRate(kUsd, false), 7.1) << "the settlement's rate, not the table's";
}

// The rate window: defaults, mirrored edits, the checks of "确定", rates
// kept to the currency's decimals, the tolerance read with separators.
TEST_F(HxWindowTest, RateWindowDefaultsEditsChecksAndSaving)
{
    login(Side::AR);
    db().exec("DELETE FROM ap_MidExch");
    OpenUserSettings()->remove(QStringLiteral("Options/cMidExch"));
    db().exec("UPDATE foreigncurrency SET idec = 4 WHERE cexch_name = '欧元'");
    db().exec("INSERT INTO ap_MidExch (cMidExch, cExchName, iMidExchRate, iExchRate, iError) VALUES "
              "('人民币', '美元', 7.0, 7.0, 0)");
    FrmHlset d;
    d.cJSDExchName = kUsd;
    d.iJSDExchRate = 0;  // taken as 1
    d.Start();
    VouchListModel& m = d.Grid().model();
    // Every caption shows whole in the grid's font.
    const QHeaderView* header = d.Grid().view()->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        const QString caption = m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (header->isSectionHidden(c) || header->sectionSize(c) == 0) continue;
        EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(caption) + 8) << caption.toStdString();
    }
    const auto rowOfCurrency = [&](const QString& c) {
        for (int r = 1; r < m.Rows(); ++r)
            if (m.text(r, "cExch_Name") == c) return r;
        return 0;
    };
    const int rmb = rowOfCurrency(kRmb);
    const int usd = rowOfCurrency(kUsd);
    const int eur = rowOfCurrency(QStringLiteral("欧元"));
    ASSERT_TRUE(rmb && usd && eur);
    EXPECT_EQ(m.text(usd, "iExchRate"), "1") << "the settlement's rate whatever the table holds";
    EXPECT_EQ(m.text(rmb, "iMidExchRate") + "/" + m.text(rmb, "iExchRate"), "1/1");
    EXPECT_EQ(m.text(eur, "iMidExchRate"), m.text(eur, "iExchRate")) << "middle = local mirrors";
    const double eurRate = currentRate(CurrentSession(), QStringLiteral("欧元"), "2025-03-15");
    ASSERT_GT(eurRate, 0);
    EXPECT_EQ(m.text(eur, "iExchRate"), FormatNum(eurRate, 8, false)) << "the public rate of the login date";

    struct Edit {
        const char* name;
        int row;
        const char* field;
        const char* typed;
        const char* middle;
        const char* local;
    };
    const Edit edits[] = {
        {"leading zero, mirrored", eur, "iMidExchRate", ".25", "0.25", "0.25"},
        {"mirrored the other way", eur, "iExchRate", "6.123456", "6.123456", "6.123456"},
        {"local row stays 1", rmb, "iExchRate", "3", "1", "1"},
        {"settlement row keeps its rate", usd, "iMidExchRate", "9", "1", "1"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(m.editCell(e.row, QLatin1String(e.field), QLatin1String(e.typed)));
        EXPECT_EQ(m.text(e.row, "iMidExchRate"), QLatin1String(e.middle));
        EXPECT_EQ(m.text(e.row, "iExchRate"), QLatin1String(e.local));
    }

    // The checks, row by row.
    struct Check {
        const char* name;
        const char* middle;
        const char* local;
        QString text;
    };
    const Check checks[] = {
        {"local missing", "2", "", "对应本位币汇率没有设置!"},
        {"middle missing", "", "2", "对应中间币种汇率没有设置!"},
        {"a zero", "0", "2", "汇率不能为0!"},
        {"beyond any rate", "2", "1e20", "汇率必须是大于0且不超过1000000的数。"},
        {"negative", "-2", "2", "汇率必须是大于0且不超过1000000的数。"},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.name);
        m.setText(eur, "iMidExchRate", QLatin1String(c.middle));
        m.setText(eur, "iExchRate", QLatin1String(c.local));
        sink().clear();
        EXPECT_FALSE(d.Sure());
        EXPECT_EQ(sink().prompts(), QStringList{c.text});
        EXPECT_FALSE(d.bOk);
        EXPECT_EQ(db().scalar("SELECT iExchRate FROM ap_MidExch WHERE cExchName = '美元'").toDouble(), 7.0);
    }
    // Typed into the cell, such a rate is refused there and stays out.
    sink().clear();
    EXPECT_FALSE(m.editCell(eur, "iExchRate", "20000000"));
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("汇率必须是大于0且不超过1000000的数。")});
    m.setText(eur, "iMidExchRate", "6.123456");
    m.setText(eur, "iExchRate", "6.123456");
    d.txtError->setText("1,234.50");
    sink().clear();
    ASSERT_TRUE(d.Sure());
    EXPECT_TRUE(d.bOk);
    EXPECT_EQ(db().scalar("SELECT iExchRate FROM ap_MidExch WHERE cMidExch = '人民币' AND cExchName = '欧元'").toDouble(),
              6.1235);
    EXPECT_EQ(db().scalar("SELECT iExchRate FROM ap_MidExch WHERE cMidExch = '人民币' AND cExchName = '美元'").toDouble(), 1.0);
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT MAX(iError) FROM ap_MidExch WHERE cMidExch = '人民币'")).toString(2),
              "1234.50");
    EXPECT_EQ(OpenUserSettings()->value("Options/cMidExch").toString(), kRmb);

    // An empty box saves 0; a row with both rates empty is not saved.
    FrmHlset again;
    again.cJSDExchName = kUsd;
    again.iJSDExchRate = 7.1;
    again.Start();
    EXPECT_EQ(again.txtError->text(), "1,234.50");
    again.txtError->clear();
    VouchListModel& m2 = again.Grid().model();
    for (int r = 1; r < m2.Rows(); ++r)
        if (m2.text(r, "cExch_Name") == "欧元") {
            m2.setText(r, "iMidExchRate", QString());
            m2.setText(r, "iExchRate", QString());
        }
    ASSERT_TRUE(again.Sure());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM ap_MidExch WHERE cExchName = '欧元'").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT MAX(iError) FROM ap_MidExch").toLongLong(), 0);
}

// The rewrite of a middle currency's rows is whole: a failure part-way
// leaves the rows as they were.
TEST_F(HxWindowTest, AFailedRateRewriteLeavesTheOldRows)
{
    login(Side::AR);
    db().exec("DELETE FROM ap_MidExch");
    db().exec("INSERT INTO ap_MidExch (cMidExch, cExchName, iMidExchRate, iExchRate, iError) VALUES "
              "('人民币', '人民币', 1, 1, 0), ('人民币', '美元', 7, 7, 0)");
    Session s = CurrentSession();
    int inserts = 0;
    s.beforeWrite = [&](const QString& sql) {
        if (sql.startsWith("INSERT") && ++inserts == 2) throw Error(1, "test", "磁盘已满");
    };
    const std::vector<MidExchRow> rows{{kRmb, 1, 1}, {kUsd, 7.2, 7.2}, {QStringLiteral("欧元"), 7.8, 7.8}};
    EXPECT_THROW(SaveMidExch(s, kRmb, rows, Money()), Error);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM ap_MidExch").toInt(), 2);
    EXPECT_EQ(db().scalar("SELECT iExchRate FROM ap_MidExch WHERE cExchName = '美元'").toDouble(), 7.0);
    s.beforeWrite = nullptr;
    SaveMidExch(s, kRmb, rows, Money());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM ap_MidExch").toInt(), 3);

    // A rate no accountant could mean leaves the table as it was.
    struct Case {
        double rate;
        const char* refusal;
    };
    const Case cases[] = {{1e20, "汇率必须是大于0且不超过1000000的数。"},
                          {-7.2, "汇率必须是大于0且不超过1000000的数。"},
                          {std::nan(""), "汇率必须是大于0且不超过1000000的数。"},
                          {std::numeric_limits<double>::infinity(), "汇率必须是大于0且不超过1000000的数。"},
                          {-std::numeric_limits<double>::infinity(), "汇率必须是大于0且不超过1000000的数。"},
                          // Positive, but 0 at the currency's decimals.
                          {1e-9, "汇率必须是大于0且不超过1000000的数。"},
                          {std::numeric_limits<double>::denorm_min(), "汇率必须是大于0且不超过1000000的数。"},
                          {0, "汇率不能为0!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        for (const bool local : {false, true}) {
            std::vector<MidExchRow> bad = rows;
            (local ? bad[1].toLocal : bad[1].toMiddle) = c.rate;
            try {
                SaveMidExch(s, kRmb, bad, Money());
                ADD_FAILURE() << "saved";
            } catch (const Error& e) {
                EXPECT_EQ(e.description(), QString::fromUtf8(c.refusal));
            }
            EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM ap_MidExch").toInt(), 3);
            EXPECT_EQ(db().scalar("SELECT iExchRate FROM ap_MidExch WHERE cExchName = '美元'").toDouble(), 7.2);
        }
    }
    EXPECT_NO_THROW(SaveMidExch(s, kRmb, {{kRmb, 1, 1}, {kUsd, kLargestRate, kLargestRate}}, Money()));
}

// Closing asks about widths only when a column the user sizes moved by
// more than 10 twips; the middle amounts' column never asks; Yes keeps
// the new width in the user's layout.
TEST_F(HxWindowTest, ClosingAsksAboutColumnWidthsMovedByMoreThanTen)
{
    login(Side::AR);
    bill(partner(), "100");
    settlement({{0, partner(), "100"}});
    FrmHx* w = openFromCard();
    ASSERT_TRUE(w);
    // The grids round widths to whole pixels (up to 7 twips away).
    w->GridJsd().setColWidth("iSettleMid", 3000);
    sink().clear();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(sink().prompts(), QStringList());

    w = openFromCard();
    ASSERT_TRUE(w);
    const int was = w->GridVouch().colWidth("cDigest");
    w->GridVouch().setColWidth("cDigest", was + 300);
    sink().expect(QStringLiteral("是否保存列宽？"), mb::IdYes);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sink().verifyPlanUsed();
    ColSet layouts;
    layouts.Init(g.gLogin->systemDb(), g.userId);
    ASSERT_TRUE(layouts.Load("Ar_behxeddj"));
    EXPECT_NEAR(layouts.Cols().Item(QStringLiteral("cDigest"))->Width, was + 300, 15);
}

}  // namespace
}  // namespace arap::test
