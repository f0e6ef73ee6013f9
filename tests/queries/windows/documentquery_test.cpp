// The invoice query and the result list on the demo company: the
// conditions window's checks, tick rules and claims, the list it fills
// (its statement, rows, keys, closing) and the drills to the document,
// its settlement history and its voucher.
#include "platform/db/Db.h"
#include "platform/db/Money.h"
#include "platform/gl/GlVouchers.h"
#include "platform/gl/windows/frmPz.h"
#include "platform/modal/ExecModal.h"
#include "platform/session/Messages.h"
#include "platform/suite/Login.h"
#include "platform/ui/ColSetDialog.h"
#include "platform/ui/VouchList.h"
#include "platform/print/PrintControl.h"
#include "queries/windows/FrmFindDjJS.h"
#include "queries/windows/FrmFindFP.h"
#include "queries/windows/FrmFindList.h"
#include "shell/CurrentSession.h"
#include "shell/PrnFormat.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/ModalScript.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QTableWidget>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

namespace arap::test {
namespace {

class DocumentQueryTest : public DemoSessionFixture {
protected:
    // With the settlement history stubbed (its members kept) unless the
    // real window is asked for.
    void start(const QString& side, bool realHistory = false)
    {
        modals = std::make_shared<ScriptedModal>();
        g.modalRunner = modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterDocumentQueryWindows(*g.gWindows);
        if (!realHistory)
            g.gWindows->add(QStringLiteral("FrmFindDjJS"), [this](const WindowRequest& r) {
                settleMembers = r.members;
                return 1;
            });
        for (const char* name : {"frmBill", "frmBillPur", "frmVouchLr", "frmCloseLr"})
            g.gWindows->add(QLatin1String(name), [this](const WindowRequest& r) {
                opened << r.name;
                ReleaseWindowClaim(r.claim);
                return 1;
            });
        loginSupervisor(side);
        sysId = side;
        partner = db().scalar(side == QLatin1String("AP") ? "SELECT cVenCode FROM Vendor ORDER BY cVenCode LIMIT 1"
                                                          : "SELECT cCusCode FROM Customer ORDER BY cCusCode LIMIT 1")
                      .toString();
    }
    void TearDown() override
    {
        if (FrmFindList* l = FrmFindList::openInstance()) l->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (modals) modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    void salesInvoice(const QString& number, qint64 units, const QString& pzId = QString())
    {
        db().insertRow("SaleBillVouch", {{"cVouchType", "26"}, {"cSBVCode", number}, {"dDate", "2025-03-02"},
                                         {"cCusCode", partner}, {"cMaker", "李秀英"}});
        const qint64 id = db().scalar("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = ?", {number}).toLongLong();
        db().insertRow("SaleBillVouchs", {{"SBVID", id}, {"iSum", units}, {"iNatSum", units},
                                          {"cClue", pzId.isEmpty() ? SqlValue(kNull) : SqlValue(pzId)}});
    }
    void glVoucher(const QString& outId, int number, const QString& date)
    {
        for (int l = 1; l <= 2; ++l)
            db().insertRow("GL_accvouch", {{"coutno_id", outId}, {"coutsysname", "AR"}, {"coutsign", "AR"}, {"csign", "记"},
                                           {"inid", l}, {"ino_id", number}, {"iperiod", 3}, {"dbill_date", date},
                                           {"doutbilldate", date}, {"ccode", "1122"}});
    }

    // The conditions window through the command: filled, then OK (or not).
    void query(const std::function<void(FrmFindFP&)>& fill, bool ok = true)
    {
        modals->expect(QStringLiteral("FrmFindFP"), [&](QWidget& w) {
            auto& d = static_cast<FrmFindFP&>(w);
            fill(d);
            if (ok) d.ComdOK->click();
            if (d.isVisible() && d.result() == 0) d.reject();
            return d.result();
        });
        WindowRequest r;
        r.name = QStringLiteral("FrmFindFP");
        r.modal = true;
        OpenWindow(r);
    }
    FrmFindList* list() const { return FrmFindList::openInstance(); }
    QStringList rows() const
    {
        QStringList out;
        if (!list()) return out;
        const VouchListModel& m = list()->Grid().model();
        for (int r = 1; r < m.Rows(); ++r) out << m.text(r, "cVouchID");
        return out;
    }
    void okAtOnce(const QString& side, const QStringList& terms);
    void key(QWidget* target, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QCoreApplication::sendEvent(target, &e);
    }

    std::shared_ptr<ScriptedModal> modals;
    QVariantMap settleMembers;
    QStringList opened;
    QString sysId;
    QString partner;
};

// "确  认" at once: the default terms of the side, the invoice claim held
// by the list while it is open.
void DocumentQueryTest::okAtOnce(const QString& side, const QStringList& terms)
{
    start(side);
    if (sysId == QLatin1String("AR")) {
        salesInvoice("Q1", 1000000);
        salesInvoice("Q2", 0);
    }
    query([](FrmFindFP&) {});
    ASSERT_TRUE(list());
    EXPECT_EQ(list()->DisplayType, QStringLiteral("FP"));
    EXPECT_EQ(list()->indxfrm, 0);
    EXPECT_TRUE(list()->isVisible());
    EXPECT_TRUE(claimsHeld().contains(sysId + "060101"));
    const QString text = list()->statement().text();
    EXPECT_TRUE(text.contains(QStringLiteral(" FROM ") + (sysId == "AP" ? "Ap_PurBill" : "Ap_SalBill")));
    for (const QString& t : terms) EXPECT_TRUE(text.contains(t)) << qPrintable(text);
    EXPECT_EQ(text.contains(QStringLiteral("dSDate")), sysId == QLatin1String("AP"));
    EXPECT_TRUE(text.contains(QStringLiteral(" ORDER BY dVouchDate, cVouchID")));
    if (sysId == QLatin1String("AR")) EXPECT_EQ(rows(), QStringList{"Q1"});
    list()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(claimsHeld().contains(sysId + "060101"));
}

TEST_F(DocumentQueryTest, OkAtOnceOnReceivables) { okAtOnce("AR", {"(iRAmount_f <> 0)"}); }

TEST_F(DocumentQueryTest, OkAtOnceOnPayablesWithoutThePurchaseSystem)
{
    okAtOnce("AP", {"(iRAmount_f <> 0) AND (dSDate IS NOT NULL)"});
}

TEST_F(DocumentQueryTest, CodesAreCheckedAndTheVoucherPairRefusedBeforeAnyClaim)
{
    start("AR");
    // A voucher sign without its number: refused, nothing claimed.
    query([](FrmFindFP& d) { d.combPzType->setCurrentIndex(1); });
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("凭证号和凭证类别字必须同时选择！")));
    EXPECT_FALSE(list());
    EXPECT_FALSE(claimsHeld().contains("AR060101"));

    // An unknown partner is refused with the side's word; a known one is
    // replaced by its code before the query.
    sink().clear();
    query([](FrmFindFP& d) { d.edtDw->setText("NOBODY"); });
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("客户非法！")));
    EXPECT_FALSE(list());
    const QString name = db().scalar("SELECT cCusName FROM Customer WHERE cCusCode = ?", {partner}).toString();
    salesInvoice("Q1", 500000);
    query([&](FrmFindFP& d) { d.edtDw->setText(name); });
    ASSERT_TRUE(list());
    EXPECT_EQ(rows(), QStringList{"Q1"});

    // Cancel with an invalid code closes without a word.
    sink().clear();
    query(
        [](FrmFindFP& d) {
            d.EdtBM->setText("NOPE");
            d.ComdCancel->click();
        },
        false);
    EXPECT_TRUE(sink().prompts().isEmpty());
}

TEST_F(DocumentQueryTest, TheTickRulesKeepOneOfEachPair)
{
    start("AP");
    modals->expect(QStringLiteral("FrmFindFP"), [&](QWidget& w) {
        auto& d = static_cast<FrmFindFP&>(w);
        // Clearing "已核销" while "未核销" is clear ticks "未核销"; ticking
        // "未核销" clears "已核销".
        d.ChkWshh->click();
        EXPECT_FALSE(d.ChkWshh->isChecked());
        EXPECT_TRUE(d.ChkShH->isChecked());
        d.ChkShH->click();
        EXPECT_TRUE(d.ChkWshh->isChecked());
        d.ChkWshh->click();
        d.ChkWshh->click();
        EXPECT_FALSE(d.ChkShH->isChecked());
        // The audit pair and the auditor list.
        d.chkChecked->click();
        EXPECT_TRUE(d.chkNoCheck->isChecked());
        EXPECT_FALSE(d.EdtSH->isEnabled());
        d.chkNoCheck->click();
        EXPECT_TRUE(d.chkChecked->isChecked());
        EXPECT_TRUE(d.EdtSH->isEnabled());
        // Reimbursement: one stays ticked; without the purchase system only
        // the whole one starts ticked.
        EXPECT_TRUE(d.ChkTotal->isChecked());
        EXPECT_FALSE(d.ChkPart->isChecked());
        d.ChkTotal->click();
        EXPECT_TRUE(d.ChkTotal->isChecked());
        // The negative-invoice entries map by side.
        d.Combo1->setCurrentIndex(1);
        EXPECT_EQ(d.conditions().negative, std::optional<bool>(true));
        // A type code of three characters filters by two.
        d.Combo2->addItem(QStringLiteral("011 特殊"));
        d.Combo2->setCurrentIndex(d.Combo2->count() - 1);
        EXPECT_EQ(d.conditions().purchaseType, QStringLiteral("01"));
        // An amount with group separators is its number.
        d.EdtJE1->setText(QStringLiteral("1,234.50"));
        EXPECT_EQ(d.conditions().amountFrom, Money::parse(QStringLiteral("1234.50")));
        return 0;
    });
    WindowRequest r;
    r.name = QStringLiteral("FrmFindFP");
    OpenWindow(r);
}

TEST_F(DocumentQueryTest, TheListsKeysClosingAndClaims)
{
    start("AR");
    salesInvoice("Q1", 1000000);
    query([](FrmFindFP&) {});
    FrmFindList* l = list();
    ASSERT_TRUE(l);
    // F3 while "find" is disabled, and Ctrl+Shift+P, do nothing.
    l->button("find")->setEnabled(false);
    key(l->Grid().view(), Qt::Key_F3);
    key(l->Grid().view(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    modals->verifyPlanUsed();
    // With "find" enabled F3 opens the conditions again; cancelled, the
    // list keeps its rows and claim.
    l->button("find")->setEnabled(true);
    modals->expect(QStringLiteral("FrmFindFP"), 0);
    key(l->Grid().view(), Qt::Key_F3);
    EXPECT_EQ(rows(), QStringList{"Q1"});
    EXPECT_TRUE(claimsHeld().contains("AR060101"));

    // A shown width 10 twips off the layout's asks nothing; 11, the question.
    ColItem* number = l->colLayout().Cols().Item(QStringLiteral("cVouchID"));
    const int shown = l->Grid().colWidth(QStringLiteral("cVouchID"));
    number->Width = shown - 10;
    l->beforeClose();
    EXPECT_FALSE(sink().sawPrompt(QStringLiteral("是否保存列宽？")));
    number->Width = shown - 11;
    sink().expect(QStringLiteral("是否保存列宽？"), mb::IdNo);
    l->beforeClose();

    // A list of the receipt query gives back its own claim only.
    ASSERT_TRUE(clsTask().TaskBegin("AR060103"));
    l->dropClaim();
    l->indxfrm = 2;
    l->setClaim(TaskClaim::adopt("AR060103"));
    sink().expect(QStringLiteral("是否保存列宽？"), mb::IdNo);
    l->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(claimsHeld().contains("AR060103"));
    EXPECT_TRUE(claimsHeld().contains("AR060101"));
    clsTask().TaskEnd("AR060101");
}

// "设置": the dialog shows the layout's order as the columns' sorts, and a
// sort chosen there is the order the list is read in, kept for the user.
TEST_F(DocumentQueryTest, TheSortsChosenInTheColumnSettingsOrderTheList)
{
    start("AR");
    salesInvoice("Q1", 1000000);
    salesInvoice("Q2", 3000000);
    salesInvoice("Q3", 2000000);
    query([](FrmFindFP&) {});
    FrmFindList* l = list();
    ASSERT_TRUE(l);
    EXPECT_EQ(rows(), (QStringList{"Q1", "Q2", "Q3"}));
    auto sortOf = [](ColSetDialog& d, const QString& caption) {
        for (int r = 0; r < d.grid()->rowCount(); ++r)
            if (d.grid()->item(r, 1)->text() == caption) return qobject_cast<QComboBox*>(d.grid()->cellWidget(r, 3));
        return static_cast<QComboBox*>(nullptr);
    };
    ModalScript settings;
    settings.expect(QStringLiteral("ColSetDialog"), [&](QDialog& w) {
        auto& d = static_cast<ColSetDialog&>(w);
        EXPECT_EQ(sortOf(d, "单据日期")->currentText(), QStringLiteral("升序"));
        EXPECT_EQ(sortOf(d, "单据编号")->currentText(), QStringLiteral("升序"));
        EXPECT_EQ(sortOf(d, "原币金额")->currentText(), QStringLiteral("不排序"));
        sortOf(d, "单据日期")->setCurrentIndex(0);
        sortOf(d, "单据编号")->setCurrentIndex(0);
        sortOf(d, "原币金额")->setCurrentIndex(2);
        d.accept();
        return int(QDialog::Accepted);
    });
    l->ButtonClick(QStringLiteral("TB_Set"));
    settings.verifyPlanUsed();
    EXPECT_TRUE(l->statement().text().contains(QStringLiteral("ORDER BY iAmount_f DESC"))) << qPrintable(l->statement().text());
    EXPECT_EQ(rows(), (QStringList{"Q2", "Q3", "Q1"}));
    // Kept: the next load reads the user's layout in the same order.
    l->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    query([](FrmFindFP&) {});
    ASSERT_TRUE(list());
    EXPECT_EQ(rows(), (QStringList{"Q2", "Q3", "Q1"}));
    // Left as shown, the sorts change nothing.
    settings.expect(QStringLiteral("ColSetDialog"), [&](QDialog& w) {
        auto& d = static_cast<ColSetDialog&>(w);
        EXPECT_EQ(sortOf(d, "原币金额")->currentText(), QStringLiteral("降序"));
        d.accept();
        EXPECT_FALSE(d.changed());
        return int(QDialog::Accepted);
    });
    list()->ButtonClick(QStringLiteral("TB_Set"));
    settings.verifyPlanUsed();
    // A column sorted anew ranks after those already sorted, whatever its row.
    settings.expect(QStringLiteral("ColSetDialog"), [&](QDialog& w) {
        auto& d = static_cast<ColSetDialog&>(w);
        sortOf(d, "单据编号")->setCurrentIndex(1);
        d.accept();
        return int(QDialog::Accepted);
    });
    list()->ButtonClick(QStringLiteral("TB_Set"));
    settings.verifyPlanUsed();
    EXPECT_TRUE(list()->statement().text().contains(QStringLiteral("ORDER BY iAmount_f DESC, cVouchID")))
        << qPrintable(list()->statement().text());
}

TEST_F(DocumentQueryTest, AnEmptyOrderTextAndARefusedStatementKeepTheRows)
{
    start("AR");
    salesInvoice("Q1", 1000000);
    salesInvoice("Q2", 2000000);
    g.gLogin->systemDb()->exec("UPDATE arap_ColLayout SET cOrderText = '' WHERE cListKey = 'Ap_SalBill'");
    // Loaded before it is shown, as the invoice query does.
    FrmFindList* l = FrmFindList::instance();
    l->DisplayType = "FP";
    l->indxfrm = 0;
    ASSERT_TRUE(l->LoadVData());
    EXPECT_FALSE(l->statement().text().contains(QStringLiteral("ORDER BY"), Qt::CaseInsensitive));
    EXPECT_EQ(rows().size(), 2);
    l->ShowList();
    // The database refuses the next statement: the message, the rows stay.
    l->Condition.add(QStringLiteral("no_such_column = ?"), {1});
    EXPECT_FALSE(l->LoadVData());
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("查询单据出现异常，原因为[")));
    EXPECT_EQ(rows().size(), 2);
}

TEST_F(DocumentQueryTest, TheRowsDrillToDocumentSettlementAndVoucher)
{
    start("AR");
    salesInvoice("Q1", 1000000, "ZD1");
    glVoucher("ZD1", 7, "2025-03-05");
    salesInvoice("Q2", 2000000, "ZD2");
    // An opening document: the history receives its opening rows' sums.
    db().insertRow("Ap_Detail", {{"cFlag", "AR"}, {"iPeriod", 0}, {"cVouchType", "26"}, {"cVouchID", "Q2"},
                                 {"iDAmount", Money::fromWhole(150)}, {"iDAmount_f", Money::fromWhole(150)},
                                 {"iCAmount", 0}, {"iCAmount_f", 0}});
    db().exec("UPDATE SaleBillVouchs SET cClue = NULL WHERE cClue = 'ZD2'");
    query([](FrmFindFP&) {});
    FrmFindList* l = list();
    ASSERT_TRUE(l);
    ASSERT_EQ(rows(), (QStringList{"Q1", "Q2"}));

    l->Grid().setCurrentRow(1);
    EXPECT_EQ(l->getColValue("cPZNum"), QStringLiteral("记-0007"));
    l->ButtonClick("TB_XX");
    EXPECT_EQ(settleMembers.value("iZJe").toLongLong(), 1000000);
    EXPECT_EQ(settleMembers.value("indx").toInt(), 1);
    EXPECT_EQ(settleMembers.value("cVouchType").toString(), QStringLiteral("26"));
    l->Grid().setCurrentRow(2);
    l->ButtonClick("TB_XX");
    EXPECT_EQ(settleMembers.value("iZJe").toLongLong(), Money::fromWhole(150).units());
    EXPECT_EQ(settleMembers.value("cVouchID").toString(), QStringLiteral("Q2"));

    // "凭证": the voucher viewer on the first row; no voucher on the second.
    int viewed = 0;
    {
        const ModalHandlerScope viewer([&](QDialog& window) {
            if (auto* pz = qobject_cast<frmPz*>(&window)) viewed = pz->current().number;
            return int(QDialog::Rejected);
        });
        l->Grid().setCurrentRow(1);
        l->ButtonClick("TB_PZ");
        EXPECT_EQ(viewed, 7);
        viewed = 0;
        l->Grid().setCurrentRow(2);
        l->ButtonClick("TB_PZ");
        EXPECT_EQ(viewed, 0);
    }
    // The ledger lost the voucher meanwhile.
    l->Grid().setCurrentRow(1);
    db().exec("DELETE FROM GL_accvouch WHERE coutno_id = 'ZD1'");
    l->ButtonClick("TB_PZ");
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("数据库中已查不到此凭证,联查失败")));

    // "单据" opens the invoice's card.
    l->ButtonClick("TB_DanJu");
    EXPECT_EQ(opened, QStringList{"frmBill"});
}

// "详细" and the right button open the history of the current row: its
// lines, layout, print title and format key; a row whose type has no name,
// or that has no number, opens nothing.
TEST_F(DocumentQueryTest, TheSettlementHistoryOfTheCurrentRow)
{
    start("AR", true);
    salesInvoice("Q1", Money::fromWhole(1000).units());
    salesInvoice("Q9", Money::fromWhole(5).units());
    db().exec("UPDATE SaleBillVouch SET cVouchType = '2X' WHERE cSBVCode = 'Q9'");
    db().insertRow("Ap_Detail", {{"cFlag", "AR"}, {"iPeriod", 3}, {"cVouchType", "48"}, {"cVouchID", "K1"},
                                 {"cCoVouchType", "26"}, {"cCoVouchID", "Q1"}, {"cProcStyle", "9P"}, {"cCancelNo", "HX1"},
                                 {"dRegDate", "2025-03-05"}, {"cDwCode", partner}, {"cExch_Name", "人民币"},
                                 {"iCAmount", Money::fromWhole(300)}, {"iCAmount_f", Money::fromWhole(300)},
                                 {"iDAmount", 0}, {"iDAmount_f", 0}, {"iFlag", 0}});
    query([](FrmFindFP&) {});
    FrmFindList* l = list();
    ASSERT_TRUE(l);
    ASSERT_EQ(rows(), (QStringList{"Q1", "Q9"}));
    l->Grid().setCurrentRow(1);
    const QString op = CurrentSession().operatorId;
    int seen = 0;
    const auto check = [&](QWidget& w) -> int {
        auto& d = static_cast<FrmFindDjJS&>(w);
        ++seen;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("该单据详细结算情况："));
        // At least the given width, wider when the columns' texts need it.
        EXPECT_GE(d.width(), 8400 / 15);
        for (int c = 0; c < d.sheet().cols(); ++c) EXPECT_GE(d.grid()->columnWidth(c), d.sheet().colWidth(c) / 15) << c;
        EXPECT_EQ(d.helpId(), 99350019);
        GridSheet& sh = d.sheet();
        EXPECT_EQ(sh.cols(), 8);
        QStringList heads, widths, aligns;
        for (int c = 0; c < sh.cols(); ++c) {
            heads << sh.text(0, c);
            widths << QString::number(sh.colWidth(c));
            aligns << QString::number(sh.colAlignment(c));
            EXPECT_EQ(sh.data(sh.index(0, c), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
                      Qt::AlignHCenter);
        }
        EXPECT_EQ(heads, (QStringList{"结算时间", "核销方式", "结算单号", "币种", "原币结算金额", "原币余额", "本币结算金额", "本币余额"}));
        EXPECT_EQ(widths, (QStringList{"1200", "1000", "1200", "600", "1200", "900", "1200", "900"}));
        EXPECT_EQ(aligns, (QStringList{"1", "1", "1", "1", "7", "7", "7", "7"}));
        EXPECT_EQ(sh.rows(), 2);
        if (sh.rows() != 2) return 0;
        QStringList line;
        for (int c = 0; c < sh.cols(); ++c) line << sh.text(1, c);
        EXPECT_EQ(line, (QStringList{"2025/03/05", "核销", "K1", "人民币", "300.00", "700.00", "300.00", "700.00"}));
        EXPECT_EQ(d.printTitle(), QStringLiteral("专用发票[Q1]详细结算情况"));
        EXPECT_EQ(d.printKey(), "AR_FindDetail_" + op);
        // "Output" exports the lines through its own file dialog (the
        // first time: the format stored below is not one a print takes).
        if (seen == 1) {
            QTemporaryDir dir;
            const QString csv = dir.filePath(QStringLiteral("history.csv"));
            ModalScript files;
            files.expect(QStringLiteral("QFileDialog"), [csv](QDialog& f) {
                static_cast<QFileDialog&>(f).selectFile(csv);
                return int(QDialog::Accepted);
            });
            d.ButtonClick(QStringLiteral("Output"));
            files.verifyPlanUsed();
            QFile out(csv);
            EXPECT_TRUE(out.open(QIODevice::ReadOnly));
            EXPECT_TRUE(QString::fromUtf8(out.readAll()).contains(QStringLiteral("2025/03/05,核销,K1,人民币,300.00,700.00,300.00,700.00")));
        }
        // A format the print control reports changed is stored at once.
        emit d.RTPrn1().formatChanged(QStringLiteral("<标题 t='O''Neil'/>"), QStringLiteral("<表体/>"));
        EXPECT_EQ(LoadPrnFormat(d.printKey()), QStringLiteral("<标题 t='O''Neil'/><表体/>"));
        return 0;
    };
    modals->expect(QStringLiteral("FrmFindDjJS"), check);
    l->ButtonClick("TB_XX");
    EXPECT_EQ(seen, 1);

    // The right button on a row: that row's history.
    l->Grid().setCurrentRow(2);
    modals->expect(QStringLiteral("FrmFindDjJS"), check);
    QTableView* view = l->Grid().view();
    view->resize(800, 400);
    const QPoint at = view->visualRect(view->model()->index(0, 1)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &press);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(l->getColValue("cVouchID"), QStringLiteral("Q1"));

    // A row whose type has no name opens nothing.
    l->Grid().setCurrentRow(2);
    ASSERT_EQ(l->getColValue("cVouchID"), QStringLiteral("Q9"));
    l->ButtonClick("TB_XX");
    EXPECT_EQ(seen, 2);

    // Nor does a row without a number.
    db().exec("UPDATE SaleBillVouch SET cVouchType = '26', cSBVCode = '' WHERE cSBVCode = 'Q9'");
    query([](FrmFindFP&) {});
    l = list();
    ASSERT_TRUE(l);
    const int unnumbered = int(rows().indexOf(QString())) + 1;
    ASSERT_GT(unnumbered, 0) << rows().join(u',').toStdString();
    l->Grid().setCurrentRow(unnumbered);
    ASSERT_EQ(l->getColValue("cTypeName"), QStringLiteral("专用发票"));
    l->ButtonClick("TB_XX");
    EXPECT_EQ(seen, 2);
}

// The receipt layout; Esc closes; losing the focus to another window
// closes, to a window of its own (the print preview) not.
TEST_F(DocumentQueryTest, TheSettlementHistoryWindowsReceiptLayoutAndClosing)
{
    start("AP", true);
    FrmFindDjJS w;
    w.indx = 3;
    w.cVouchType = QStringLiteral("49");
    w.cVouchID = QStringLiteral("none");
    w.Start();
    EXPECT_GE(w.width(), 9300 / 15);
    EXPECT_EQ(w.helpId(), 99300019);
    EXPECT_EQ(w.sheet().cols(), 9);
    EXPECT_EQ(w.sheet().rows(), 1);
    EXPECT_EQ(w.sheet().text(0, 0), QStringLiteral("单位名称"));
    EXPECT_EQ(w.sheet().text(0, 8), QStringLiteral("本币余额"));
    EXPECT_EQ(w.sheet().colWidth(4), 600);
    EXPECT_EQ(w.sheet().colAlignment(4), 1);
    EXPECT_EQ(w.sheet().colAlignment(5), 7);
    {
        // Nothing to print: no print dialog comes.
        ModalScript none;
        w.ButtonClick(QStringLiteral("Print"));
        w.ButtonClick(QStringLiteral("Output"));
        EXPECT_EQ(none.seen(), QStringList());
    }

    w.show();
    key(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());

    w.show();
    QDialog preview(&w);
    w.focusMovedTo(&preview);
    w.focusMovedTo(nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isVisible());
    QWidget other;
    w.focusMovedTo(&other);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace arap::test
