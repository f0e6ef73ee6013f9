// A sales invoice audited on its card on the demo company with the demo's
// basic accounts, the voucher question answered Yes: the run's own entry
// builder makes the voucher the general ledger's editor shows, balanced on
// the settings' accounts, and the clerk saves it.
#include "CardFixture.h"
#include "documents/windows/frmBill.h"
#include "documents/windows/frmBillPur.h"
#include "platform/db/Db.h"
#include "platform/gl/windows/frmPz.h"
#include "platform/modal/ExecModal.h"
#include "platform/suite/DemoCompany.h"
#include "platform/suite/SysInfo.h"
#include "shell/Vouchers.h"
#include "support/EntryBalance.h"
#include "vouchers/windows/FrmZDKJ.h"

#include <QDir>

namespace arap::test {
namespace {

class BillEntriesTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        previous = InstallVoucherMakingHost([] { return MakeDesktopVoucherHost(); });
    }
    void TearDown() override
    {
        InstallVoucherMakingHost(previous);
        if (w) {
            w->iVoucherState = 0;
            w->close();
            w.reset();
        }
        DemoSessionFixture::TearDown();
    }

    // The supervisor on the side, the demo's accounts in the settings.
    void start(const QString& side)
    {
        loginSupervisor(side);
        AddDemoAccountSettings(db());
    }

    VoucherMakingHostMaker previous;
    std::unique_ptr<frmBill> w;
};

TEST_F(BillEntriesTest, TheAuditedInvoiceReachesTheEditorAsABalancedVoucher)
{
    start(QStringLiteral("AR"));
    w = std::make_unique<frmBill>();
    w->iVoucherState = 2;
    w->cVouchType = QStringLiteral("26");
    w->sCardNum = QStringLiteral("07");
    w->bDir = true;
    ASSERT_TRUE(w->Start());
    w->show();
    QApplication::processEvents();
    EXPECT_TRUE(editCardHead(*w->card(), "cCusCode", QStringLiteral("C001")));
    EXPECT_TRUE(editCardHead(*w->card(), "cDepCode", QStringLiteral("0301")));
    clickEnabled(w->button(QStringLiteral("AddLine")), "AddLine");
    EXPECT_TRUE(editCardBody(*w->card(), 1, "cInvCode", QStringLiteral("R001")));
    EXPECT_TRUE(editCardBody(*w->card(), 1, "iTaxRate", QStringLiteral("13")));
    EXPECT_TRUE(editCardBody(*w->card(), 1, "iQuantity", QStringLiteral("10")));
    EXPECT_TRUE(editCardBody(*w->card(), 1, "iUnitPrice", QStringLiteral("5.2")));
    clickEnabled(w->button(QStringLiteral("Save")), "Save");
    const QString link = w->LinkID;
    db().exec(QStringLiteral("UPDATE SaleBillVouch SET cChecker = '销售' WHERE SBVID = ?"), {link.toLongLong()});
    clickEnabled(w->button(QStringLiteral("Update")), "Update");
    sink().clear();

    sink().expect(QStringLiteral("是否立即制单？"), mb::IdYes);
    QStringList shown;
    QString unbalanced = QStringLiteral("not opened");
    bool saved = false;
    const ModalHandlerScope editor([&](QDialog& window) {
        auto* found = qobject_cast<frmPz*>(&window);
        if (!found) return int(QDialog::Rejected);
        frmPz& pz = *found;
        unbalanced = unbalancedWaitingVouchers(db());
        for (const auto& line : pz.current().lines)
            shown << line.text(QStringLiteral("ccode")) + QLatin1Char(' ') + line.text(QStringLiteral("md")) + QLatin1Char('/')
                         + line.text(QStringLiteral("mc"));
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOTS");
        if (!dir.isEmpty()) {
            pz.show();
            QApplication::processEvents();
            pz.grab().save(QDir(dir).filePath(QStringLiteral("entries-sales-invoice-voucher.png")));
        }
        saved = pz.save();
        if (!dir.isEmpty()) {
            QApplication::processEvents();
            pz.grab().save(QDir(dir).filePath(QStringLiteral("entries-sales-invoice-voucher-saved.png")));
        }
        return int(QDialog::Accepted);
    });
    clickEnabled(w->button(QStringLiteral("Sign")), "Sign");

    EXPECT_EQ(unbalanced, QString());
    EXPECT_EQ(shown.size(), 3) << shown.join(u'|').toStdString();
    EXPECT_TRUE(saved) << sink().prompts().join(u'|').toStdString();
    // The receivable account of the settings reaches the invoice's line.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT cIncomeSub FROM SaleBillVouchs WHERE SBVID = ?"), {link.toLongLong()}).toString(),
              QStringLiteral("112201"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM GL_accvouch g JOIN SaleBillVouchs l ON l.cClue = g.coutno_id "
                                         "WHERE l.SBVID = ?"),
                          {link.toLongLong()})
                  .toInt(),
              3);
}

// The same on the payables side: a special purchase invoice of the demo.
TEST_F(BillEntriesTest, TheAuditedPurchaseInvoiceReachesTheEditorAsABalancedVoucher)
{
    start(QStringLiteral("AP"));
    g.gSysInfo->setStartDate(QStringLiteral("PU"), QDate());
    frmBillPur card;
    card.cVouchType = QStringLiteral("01");
    card.sCardNum = QStringLiteral("25");
    card.sBillType = QStringLiteral("appurz");
    card.bPositive = true;
    card.iVoucherState = 2;
    ASSERT_TRUE(card.Start());
    card.show();
    QApplication::processEvents();
    ASSERT_TRUE(editCardHead(*card.card(), "cVenCode", QStringLiteral("V001")));
    clickEnabled(card.button(QStringLiteral("AddLine")), "AddLine");
    ASSERT_TRUE(editCardBody(*card.card(), 1, "cInvCode", QStringLiteral("R001")));
    ASSERT_TRUE(editCardBody(*card.card(), 1, "iPBVQuantity", QStringLiteral("10")));
    ASSERT_TRUE(editCardBody(*card.card(), 1, "iOriCost", QStringLiteral("4.8")));
    clickEnabled(card.button(QStringLiteral("Save")), "Save");
    const QString link = card.LinkID;
    ASSERT_FALSE(link.isEmpty()) << sink().prompts().join(u'|').toStdString();
    sink().clear();

    sink().expect(QStringLiteral("是否立即制单？"), mb::IdYes);
    QStringList shown;
    QString unbalanced = QStringLiteral("not opened");
    bool saved = false;
    const ModalHandlerScope editor([&](QDialog& window) {
        auto* found = qobject_cast<frmPz*>(&window);
        if (!found) return int(QDialog::Rejected);
        frmPz& pz = *found;
        unbalanced = unbalancedWaitingVouchers(db());
        for (const auto& line : pz.current().lines) shown << line.text(QStringLiteral("ccode"));
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOTS");
        if (!dir.isEmpty()) {
            pz.show();
            QApplication::processEvents();
            pz.grab().save(QDir(dir).filePath(QStringLiteral("entries-purchase-invoice-voucher.png")));
        }
        saved = pz.save();
        if (!dir.isEmpty()) {
            QApplication::processEvents();
            pz.grab().save(QDir(dir).filePath(QStringLiteral("entries-purchase-invoice-voucher-saved.png")));
        }
        return int(QDialog::Accepted);
    });
    clickEnabled(card.button(QStringLiteral("Sign")), "Sign");
    card.iVoucherState = 0;

    EXPECT_EQ(unbalanced, QString());
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"1402", "220201", "22210101"}));
    EXPECT_TRUE(saved) << sink().prompts().join(u'|').toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT cDebitHead FROM PurBillVouchs WHERE PBVID = ?"), {link.toLongLong()}).toString(),
              QStringLiteral("220201"));
    card.close();
}

}  // namespace
}  // namespace arap::test
