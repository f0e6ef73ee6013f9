// A day's work on the demo company as arapctl makes it, through the
// windows: an invoice and a receipt of the same amount entered and audited
// on their cards, written off on the write-off sheet, then 制单处理 with
// every kind ticked, "全选" and "制单". Every line leaves the list: each
// voucher is saved in the editor, and the write-off, whose entries cancel
// on the receivable (payable) account, is passed over with its reason in
// the run's report. The kind list as a clerk ticks it by key.
#include "documents/windows/CardFixture.h"
#include "documents/windows/frmBillPur.h"
#include "documents/windows/frmVouchLr.h"
#include "platform/db/Db.h"
#include "platform/db/Money.h"
#include "platform/gl/windows/frmPz.h"
#include "platform/modal/ExecModal.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/VouchList.h"
#include "settlements/windows/frmCloseLr.h"
#include "shell/CurrentSession.h"
#include "shell/MessageBox.h"
#include "shell/Vouchers.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/EntryBalance.h"
#include "support/ScriptedModal.h"
#include "verification/windows/FrmHx.h"
#include "verification/windows/FrmHxTJ.h"
#include "verification/windows/frmExport.h"
#include "vouchers/NoVoucher.h"
#include "vouchers/windows/FrmZDKJ.h"
#include "vouchers/windows/frmZD1.h"
#include "vouchers/windows/frmZdCX.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace arap::test {
namespace {

class WriteOffDayTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        asArapctl = true;
        DemoSessionFixture::SetUp();
        modals = std::make_shared<ScriptedModal>();
        g.modalRunner = modals;
        previous = InstallVoucherMakingHost([] { return MakeDesktopVoucherHost(); });
    }
    void TearDown() override
    {
        closeAll();
        InstallVoucherMakingHost(previous);
        modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }
    void closeAll()
    {
        if (FrmHx* w = sheet()) w->close();
        if (QWidget* l = FindForm(QStringLiteral("frmZD1"))) l->close();
        if (sales) {
            sales->iVoucherState = 0;
            sales->close();
            sales.reset();
        }
        for (QWidget* w : {static_cast<QWidget*>(purchase.get()), static_cast<QWidget*>(receipt.get())})
            if (w) w->close();
        purchase.reset();
        receipt.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void start(const QString& side)
    {
        closeAll();
        loginSupervisor(side);
        m_side = side;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterDocumentWindows(*g.gWindows);
        RegisterSettlementWindows(*g.gWindows);
        RegisterVerificationWindows(*g.gWindows);
        RegisterVoucherWindows(*g.gWindows);
    }
    bool ap() const { return m_side == QLatin1String("AP"); }
    QString partner() const { return ap() ? QStringLiteral("V001") : QStringLiteral("C001"); }
    QString prompts() const { return const_cast<WriteOffDayTest*>(this)->sink().prompts().join(u'|'); }

    // An invoice of 5,000 R001 at 5.20 and 13 % tax entered and audited on
    // its card, the voucher question answered No; its number.
    QString enterInvoice()
    {
        QString number;
        if (!ap()) {
            const QString link = saveReviewedSalesInvoice(sales, db(), sink(), QString(), QStringLiteral("5000"));
            number = db().scalar("SELECT cSBVCode FROM SaleBillVouch WHERE SBVID = ?", {link.toLongLong()}).toString();
            sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
            clickEnabled(sales->button(QStringLiteral("Sign")), "Sign");
        } else {
            // Purchase invoices are entered here while purchasing is not in use.
            g.gSysInfo->setStartDate(QStringLiteral("PU"), QDate());
            purchase = std::make_unique<frmBillPur>();
            purchase->cVouchType = QStringLiteral("01");
            purchase->sCardNum = QStringLiteral("25");
            purchase->sBillType = QStringLiteral("appurz");
            purchase->bPositive = true;
            purchase->iVoucherState = 2;
            EXPECT_TRUE(purchase->Start());
            purchase->show();
            QApplication::processEvents();
            EXPECT_TRUE(editCardHead(*purchase->card(), "cVenCode", partner()));
            clickEnabled(purchase->button(QStringLiteral("AddLine")), "AddLine");
            EXPECT_TRUE(editCardBody(*purchase->card(), 1, "cInvCode", QStringLiteral("R001")));
            EXPECT_TRUE(editCardBody(*purchase->card(), 1, "iPBVQuantity", QStringLiteral("5000")));
            EXPECT_TRUE(editCardBody(*purchase->card(), 1, "iOriCost", QStringLiteral("5.2")));
            EXPECT_TRUE(editCardBody(*purchase->card(), 1, "iTaxRate", QStringLiteral("13")));
            clickEnabled(purchase->button(QStringLiteral("Save")), "Save");
            number = db().scalar("SELECT cPBVCode FROM PurBillVouch WHERE PBVID = ?", {purchase->LinkID.toLongLong()})
                         .toString();
            sink().clear();
            sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
            clickEnabled(purchase->button(QStringLiteral("Sign")), "Sign");
            purchase->iVoucherState = 0;
        }
        EXPECT_FALSE(number.isEmpty()) << prompts().toStdString();
        return number;
    }
    // The invoice's amount as the ledger holds it (audited: one row).
    QString invoiceAmount(const QString& number)
    {
        return Money::fromVariant(db().scalar("SELECT COALESCE(iDAmount_f, 0) + COALESCE(iCAmount_f, 0) FROM Ap_Detail "
                                              "WHERE cFlag = ? AND cVouchType = ? AND cVouchID = ? AND cDwCode = ?",
                                              {m_side, invoiceType(), number, partner()}))
            .toString(2);
    }
    // A receipt (payment) of the amount by bank transfer, entered and
    // audited on its card, the voucher question answered No; its number.
    QString enterReceipt(const QString& amount)
    {
        receipt = std::make_unique<frmCloseLr>();
        receipt->cVouchType = ap() ? QStringLiteral("49") : QStringLiteral("48");
        receipt->sCardNum = m_side + (ap() ? QStringLiteral("_P") : QStringLiteral("_R"));
        receipt->iVoucherState = 2;
        receipt->Start();
        receipt->show();
        QApplication::processEvents();
        ctlVoucher& card = *receipt->card();
        editCardHead(card, "cDwCode", partner());
        editCardHead(card, "cSSCode", QStringLiteral("202"));
        editCardHead(card, "iAmount_f", amount);
        EXPECT_TRUE(editCardBody(card, 1, "iAmt_f", amount));
        clickEnabled(receipt->button(QStringLiteral("Save")), "Save");
        EXPECT_EQ(receipt->iVoucherState, 0) << prompts().toStdString();
        const QString number =
            db().scalar("SELECT cVouchID FROM Ap_CloseBill WHERE iID = ?", {receipt->LinkID.toLongLong()}).toString();
        sink().clear();
        sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
        clickEnabled(receipt->button(QStringLiteral("Sign")), "Sign");
        return number;
    }

    static FrmHx* sheet()
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* hx = qobject_cast<FrmHx*>(w)) return hx;
        return nullptr;
    }
    // The row of a document by type and number (numbers repeat across types).
    static int rowOf(const VouchList& grid, const QString& type, const QString& number)
    {
        for (int r = 1; r < grid.model().Rows(); ++r)
            if (grid.model().text(r, QStringLiteral("cVouchID")) == number
                && grid.model().text(r, QStringLiteral("cVouchType")) == type)
                return r;
        return 0;
    }
    QString invoiceType() const { return ap() ? QStringLiteral("01") : QStringLiteral("26"); }
    QString receiptType() const { return ap() ? QStringLiteral("49") : QStringLiteral("48"); }

    // 制单处理 as its command opens it, the kinds ticked by key in the order
    // given (Space on the entry, as a clerk ticks it); the list window.
    frmZD1* makingList(const QList<int>& order, QStringList* ticked = nullptr)
    {
        modals->expect(QStringLiteral("frmZdCX"), [&](QWidget& w) {
            auto& c = static_cast<frmZdCX&>(w);
            c.show();
            if (c.isTicked(0) && !order.contains(0)) tick(c, 0);
            for (int e : order)
                if (!c.isTicked(e)) tick(c, e);
            if (ticked)
                for (int e = 0; e < c.List1->count(); ++e)
                    if (c.isTicked(e)) *ticked << c.List1->item(e)->text();
            QTest::mouseClick(c.cmdOk, Qt::LeftButton);
            return 1;
        });
        WindowRequest r;
        r.name = QStringLiteral("frmZdCX");
        r.modal = true;
        OpenWindow(r);
        return qobject_cast<frmZD1*>(FindForm(QStringLiteral("frmZD1")));
    }
    static void tick(frmZdCX& c, int entry)
    {
        c.List1->setFocus();
        c.List1->setCurrentRow(entry);
        QTest::keyClick(c.List1, Qt::Key_Space);
    }

    // A picture at the desktop's size for the documentation, taken only
    // when ARAP_SCREENSHOT_DIR names a folder.
    void picture(QWidget& w, const QString& name) const
    {
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty() || m_side != QLatin1String("AR")) return;
        w.resize(1280, 800);
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QDir(dir).filePath(name)));
    }

    std::shared_ptr<ScriptedModal> modals;
    VoucherMakingHostMaker previous;
    QString m_side;
    std::unique_ptr<frmBill> sales;
    std::unique_ptr<frmBillPur> purchase;
    std::unique_ptr<frmCloseLr> receipt;
};

TEST_F(WriteOffDayTest, AReceiptWrittenOffAgainstItsInvoiceLeavesTheBatchListEmptyOnBothSides)
{
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(side.toStdString());
        start(side);
        const QString invoice = enterInvoice();
        const QString amount = invoiceAmount(invoice);
        ASSERT_EQ(amount, QStringLiteral("29380.00")) << prompts().toStdString();
        const QString paid = enterReceipt(amount);
        ASSERT_FALSE(paid.isEmpty()) << prompts().toStdString();

        // 核销: the conditions on the partner; the partner's other receipts
        // come filled in, so "全消" first, then both amounts typed, and F6.
        modals->expect(QStringLiteral("FrmHxTJ"), [&](QWidget& w) {
            auto& c = static_cast<FrmHxTJ&>(w);
            c.txtDwCode1->setText(partner());
            c.CmdOK();
            return 1;
        });
        WindowRequest r;
        r.name = QStringLiteral("FrmHxTJ");
        r.members = {{"IsAuto", false}, {"CancelMode", 1}, {"bSameHx", true}};
        OpenWindow(r);
        FrmHx* w = sheet();
        ASSERT_TRUE(w) << prompts().toStdString();
        const int settleRow = rowOf(w->GridJsd(), receiptType(), paid);
        const int billRow = rowOf(w->GridVouch(), invoiceType(), invoice);
        ASSERT_TRUE(settleRow && billRow);
        w->ButtonClick(QStringLiteral("none"));
        EXPECT_TRUE(w->GridJsd().model().editCell(settleRow, QStringLiteral("iSettle"), amount));
        EXPECT_TRUE(w->GridVouch().model().editCell(billRow, QStringLiteral("iSettle"), amount)) << prompts().toStdString();
        picture(*w, QStringLiteral("writeoff-day-sheet.png"));
        sink().clear();
        // The save names what it wrote (the demo makes write-off vouchers
        // in the batch, so no voucher is offered here).
        QTest::keyClick(w, Qt::Key_F6);
        ASSERT_EQ(sink().shown().size(), 1u) << prompts().toStdString();
        EXPECT_TRUE(sink().shown().front().prompt.startsWith(QStringLiteral("核销已保存"))) << prompts().toStdString();
        EXPECT_TRUE(sink().shown().front().prompt.contains(invoice)) << prompts().toStdString();
        EXPECT_FALSE(rowOf(w->GridJsd(), receiptType(), paid)) << "the receipt is used up";
        EXPECT_FALSE(rowOf(w->GridVouch(), invoiceType(), invoice)) << "the invoice is settled";
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // 制单处理: every kind of the side but bad debts (which stand alone).
        frmZD1* l = makingList({0, 1, 2, 3, 4, 5, 6, 7, 8});
        ASSERT_TRUE(l) << prompts().toStdString();
        QString writeOff, writeOffProcessing;
        QStringList numbers;
        QDate latest;
        for (int row = 1; row <= l->LineCount(); ++row) {
            numbers << l->cell(row, QStringLiteral("cVouchID"));
            if (l->cell(row, QStringLiteral("cProcSign")) == QLatin1String("HX")
                && l->Grid().model().displayText(row, QStringLiteral("iAmount")) == QStringLiteral("29,380.00"))
            {
                writeOff = l->cell(row, QStringLiteral("cVouchID"));
                writeOffProcessing = l->cell(row, QStringLiteral("cCancelNo"));
            }
            latest = qMax(latest, QDate::fromString(l->cell(row, QStringLiteral("dDate")), QStringLiteral("yyyy-MM-dd")));
        }
        EXPECT_TRUE(numbers.contains(invoice) && numbers.contains(paid)) << numbers.join(u' ').toStdString();
        ASSERT_FALSE(writeOff.isEmpty()) << numbers.join(u' ').toStdString();
        const int lines = l->LineCount();
        // The voucher date no earlier than the latest line's.
        if (latest > QDate::fromString(l->txtDate->text(), QStringLiteral("yyyy-MM-dd")))
            l->txtDate->setText(latest.toString(QStringLiteral("yyyy-MM-dd")));

        // "全选", "制单": the editor opens on the batch; each voucher saved in turn.
        QString firstPosition;
        int saved = 0;
        QStringList refused, unbalanced;
        const ModalHandlerScope editor([&](QDialog& window) {
            auto* pz = qobject_cast<frmPz*>(&window);
            if (!pz) return int(QDialog::Rejected);
            firstPosition = pz->positionText();
            picture(*pz, QStringLiteral("writeoff-day-voucher-batch.png"));
            if (const QString u = unbalancedWaitingVouchers(db()); !u.isEmpty()) unbalanced << u;
            while (!pz->positionText().isEmpty()) {
                const QString at = pz->positionText();
                if (!pz->save()) {
                    refused << at + QLatin1Char(' ') + prompts();
                    break;
                }
                ++saved;
            }
            return int(QDialog::Accepted);
        });
        sink().clear();
        l->ButtonClick(QStringLiteral("All"));
        l->ButtonClick(QStringLiteral("ZD"));

        EXPECT_EQ(refused, QStringList());
        EXPECT_EQ(unbalanced, QStringList());
        // One voucher per line but the write-off, which the report names with its reason.
        EXPECT_EQ(firstPosition, QStringLiteral("第 1 张 / 共 %1 张").arg(lines - 1));
        EXPECT_EQ(saved, lines - 1);
        EXPECT_TRUE(sink().sawPrompt(QStringLiteral("分录借贷相抵，无需生成凭证"))) << prompts().toStdString();
        EXPECT_TRUE(sink().sawPrompt(QStringLiteral("核销 单据号 %1，处理号 %2").arg(writeOff, writeOffProcessing)))
            << prompts().toStdString();
        EXPECT_EQ(l->LineCount(), 0);
        EXPECT_EQ(l->Label1->text(), QStringLiteral("共 0 条"));
        picture(*l, QStringLiteral("writeoff-day-list-empty.png"));
        // The documents' own rows carry their vouchers; the write-off is marked as needing none.
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = ? AND cProcStyle <> '9P' AND cPZID IS NULL "
                              "AND ((cVouchType = ? AND cVouchID = ?) OR (cVouchType = ? AND cVouchID = ?))",
                              {side, invoiceType(), invoice, receiptType(), paid})
                      .toInt(),
                  0);
        EXPECT_FALSE(db().scalar("SELECT cPZID FROM Ap_CloseBill WHERE cVouchID = ? AND cVouchType = ? AND cFlag = ?",
                                 {paid, receiptType(), side})
                         .toString()
                         .isEmpty());
        EXPECT_TRUE(MarkedNoVoucher(CurrentSession(), QStringLiteral("9P"), writeOffProcessing));

        // "查询" with every kind, and bad debts alone: nothing left to make.
        for (const QList<int>& kinds : {QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}, QList<int>{9}}) {
            if (ap() && kinds.contains(9)) continue;
            frmZD1* again = makingList(kinds);
            ASSERT_EQ(again, l);
            EXPECT_EQ(l->Label1->text(), QStringLiteral("共 0 条")) << l->lblTitle->text().toStdString();
        }
        l->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Ticking every kind in list order leaves bad debts alone (their tick
// clears the others); ticking bad debts first and then the others leaves
// them out. The list's title follows what stays ticked.
TEST_F(WriteOffDayTest, EveryKindTickedInTurnFollowsTheBadDebtRule)
{
    struct Case {
        const char* side;
        QList<int> order;
        QStringList ticked;
        const char* title;
    };
    const QStringList arKinds{"发票制单",     "应收单制单", "收付款单制单", "核销制单", "票据处理制单",
                              "汇兑损益制单", "转账制单",   "并账制单",     "现结制单"};
    QStringList apKinds = arKinds;
    apKinds[1] = QStringLiteral("应付单制单");
    const Case cases[] = {
        {"AR", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {"坏账处理制单"}, "坏账制单"},
        {"AR", {9, 0, 1, 2, 3, 4, 5, 6, 7, 8}, arKinds, "应收制单"},
        {"AP", {0, 1, 2, 3, 4, 5, 6, 7, 8}, apKinds, "应付制单"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        start(QLatin1String(c.side));
        QStringList ticked;
        frmZD1* l = makingList(c.order, &ticked);
        ASSERT_TRUE(l) << prompts().toStdString();
        EXPECT_EQ(ticked, c.ticked);
        EXPECT_EQ(l->lblTitle->text(), QString::fromUtf8(c.title));
        l->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace arap::test
