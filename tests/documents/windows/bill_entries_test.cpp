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

    // While the editor shows the voucher: whether the waiting vouchers
    // balance, the accounts of its lines, pictures before and after the
    // save (ARAP_SCREENSHOTS), and the save's answer.
    struct Shown {
        QString unbalanced = QStringLiteral("not opened");
        QStringList accounts;
        bool saved = false;
    };
    ModalHandlerScope saveInEditor(Shown& shown, const QString& picture)
    {
        return ModalHandlerScope([this, &shown, picture](QDialog& window) {
            auto* found = qobject_cast<frmPz*>(&window);
            if (!found) return int(QDialog::Rejected);
            frmPz& pz = *found;
            shown.unbalanced = unbalancedWaitingVouchers(db());
            for (const auto& line : pz.current().lines) shown.accounts << line.text(QStringLiteral("ccode"));
            const QString dir = qEnvironmentVariable("ARAP_SCREENSHOTS");
            if (!dir.isEmpty()) {
                pz.show();
                QApplication::processEvents();
                pz.grab().save(QDir(dir).filePath(picture + QStringLiteral(".png")));
            }
            shown.saved = pz.save();
            if (!dir.isEmpty()) {
                QApplication::processEvents();
                pz.grab().save(QDir(dir).filePath(picture + QStringLiteral("-saved.png")));
            }
            return int(QDialog::Accepted);
        });
    }

    VoucherMakingHostMaker previous;
    std::unique_ptr<frmBill> w;
};

TEST_F(BillEntriesTest, TheAuditedInvoiceReachesTheEditorAsABalancedVoucher)
{
    start(QStringLiteral("AR"));
    const QString link = saveReviewedSalesInvoice(w, db(), sink(), QStringLiteral("0301"));

    sink().expect(QStringLiteral("是否立即制单？"), mb::IdYes);
    Shown shown;
    const ModalHandlerScope editor = saveInEditor(shown, QStringLiteral("entries-sales-invoice-voucher"));
    clickEnabled(w->button(QStringLiteral("Sign")), "Sign");

    EXPECT_EQ(shown.unbalanced, QString());
    shown.accounts.sort();
    EXPECT_EQ(shown.accounts, (QStringList{"112201", "22210102", "6001"}));
    EXPECT_TRUE(shown.saved) << sink().prompts().join(u'|').toStdString();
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
    Shown shown;
    const ModalHandlerScope editor = saveInEditor(shown, QStringLiteral("entries-purchase-invoice-voucher"));
    clickEnabled(card.button(QStringLiteral("Sign")), "Sign");
    card.iVoucherState = 0;

    EXPECT_EQ(shown.unbalanced, QString());
    shown.accounts.sort();
    EXPECT_EQ(shown.accounts, (QStringList{"1402", "220201", "22210101"}));
    EXPECT_TRUE(shown.saved) << sink().prompts().join(u'|').toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT cDebitHead FROM PurBillVouchs WHERE PBVID = ?"), {link.toLongLong()}).toString(),
              QStringLiteral("220201"));
    card.close();
}

}  // namespace
}  // namespace arap::test
