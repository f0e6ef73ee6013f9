// An other document, a receipt and a payment audited on their cards on the
// demo company with the demo's accounts, the voucher question answered
// Yes: the run's own entry builders make the voucher the general ledger's
// editor shows, balanced on the settings' accounts, and the clerk saves it;
// the document and its own rows then carry the voucher.
#include "documents/windows/CardFixture.h"
#include "documents/windows/frmVouchLr.h"
#include "platform/db/Db.h"
#include "platform/gl/windows/frmPz.h"
#include "platform/modal/ExecModal.h"
#include "platform/suite/DemoCompany.h"
#include "platform/ui/ctlVoucher.h"
#include "settlements/windows/frmCloseLr.h"
#include "shell/MessageBox.h"
#include "shell/Vouchers.h"
#include "support/DemoSession.h"
#include "support/EntryBalance.h"
#include "vouchers/windows/FrmZDKJ.h"

#include <QAction>
#include <QApplication>
#include <QDir>

namespace arap::test {
namespace {

// Drives the two card windows through audit and voucher making. The windows are members and not
// locals, so TearDown closes them even when an ASSERT leaves a test early. A test calls start,
// fills and saves a card, puts the handler from saveInEditor in place and clicks Sign; the handler
// fills a Shown while the click is still running, and the test compares that with what
// postingVoucher and the document's table hold afterwards.
class CardVoucherTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        // The maker that was installed before is kept, so that TearDown can put it back and later
        // tests don't run with the desktop host.
        previous = InstallVoucherMakingHost([] { return MakeDesktopVoucherHost(); });
    }
    void TearDown() override
    {
        InstallVoucherMakingHost(previous);
        // Either pointer may be null, since each test opens only one kind of window. The casts
        // give both the common type that the list needs.
        for (QWidget* w : {static_cast<QWidget*>(document.get()), static_cast<QWidget*>(bill.get())})
            if (w) w->close();
        if (document) document->iVoucherState = 0;
        if (bill) bill->iVoucherState = 0;
        // The windows go before the base fixture's TearDown, while the session they were opened in
        // is still up.
        document.reset();
        bill.reset();
        DemoSessionFixture::TearDown();
    }

    // The supervisor on the side; the demo's accounts in the settings once.
    void start(const QString& side)
    {
        loginSupervisor(side);
        // A test may call start more than once, as the receipt and payment test does for AR and
        // then AP. The flag keeps the accounts from being added a second time; each test has its
        // own fixture object, so it starts false again.
        if (!settings) AddDemoAccountSettings(db());
        settings = true;
    }

    // What the editor showed and whether its save went through; pictures
    // of the voucher before and after the save when ARAP_SCREENSHOT_DIR
    // names a folder.
    struct Shown {
        // The starting text makes the comparison with an empty string fail readably when the
        // editor never comes up.
        QString unbalanced = QStringLiteral("not opened");
        QStringList lines;  // account, D or C, local amount
        bool saved = false;
    };
    // The caller must keep the returned scope in a named local until the click is over. The
    // handler writes through a reference, so the Shown has to be declared before the scope and
    // outlive it.
    ModalHandlerScope saveInEditor(Shown& shown, const QString& picture)
    {
        return ModalHandlerScope([this, &shown, picture](QDialog& window) {
            auto* pz = qobject_cast<frmPz*>(&window);
            // Any other dialog is turned away, which leaves the Shown at its starting values.
            if (!pz) return int(QDialog::Rejected);
            // Read before the save, while the entries are still waiting to become a voucher.
            shown.unbalanced = unbalancedWaitingVouchers(db());
            for (const auto& l : pz->current().lines) {
                // The side follows from the debit amount alone: md of 300 gives "112201 D300.00",
                // while md of zero takes mc and gives "6051 C300.00".
                const Money debit = l.money(QStringLiteral("md"));
                shown.lines << QStringLiteral("%1 %2%3")
                                   .arg(l.text(QStringLiteral("ccode")), debit.isZero() ? QStringLiteral("C") : QStringLiteral("D"),
                                        (debit.isZero() ? l.money(QStringLiteral("mc")) : debit).toString(2));
            }
            const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
            auto grab = [&](const QString& name) {
                if (dir.isEmpty()) return;
                pz->resize(1100, 420);
                pz->show();
                QApplication::processEvents();
                EXPECT_TRUE(pz->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
            };
            grab(picture);
            shown.saved = pz->save();
            grab(picture + QStringLiteral("-saved"));
            // Accepted is returned even when the save failed; the failure reaches the test through
            // shown.saved.
            return int(QDialog::Accepted);
        });
    }

    // The voucher of the posting's rows when every one carries the same,
    // else a text that says they differ.
    QString postingVoucher(const QString& cancelNo)
    {
        // COALESCE folds NULL and the empty string into one value. Rows that all lack a voucher
        // give an empty result, which the tests refuse; one row with a voucher and one without
        // give two values and so "rows differ". No rows at all give that text too.
        const RecordSet r = db().query(QStringLiteral("SELECT DISTINCT COALESCE(cPZID, '') FROM Ap_Detail WHERE cCancelNo = ?"),
                                       {cancelNo});
        return r.recordCount() == 1 ? r.at(0, 0).toString() : QStringLiteral("rows differ");
    }

    VoucherMakingHostMaker previous;
    bool settings = false;
    std::unique_ptr<frmVouchLr> document;
    std::unique_ptr<frmCloseLr> bill;
};

TEST_F(CardVoucherTest, AnOtherDocumentAuditedOnItsCardIsSavedAsAVoucher)
{
    start(QStringLiteral("AR"));
    document = std::make_unique<frmVouchLr>();
    // These fields are set before Start, and the state is expected to have gone from 2 to 0 once
    // Save has succeeded.
    document->sCardNum = QStringLiteral("AR04");
    document->cVouchType = QStringLiteral("R0");
    document->bDir = true;
    document->iVoucherState = 2;
    document->Start();
    document->show();
    QApplication::processEvents();
    ctlVoucher& card = *document->card();
    editCardHead(card, "cDwCode", QStringLiteral("C001"));
    editCardHead(card, "iAmount_f", QStringLiteral("300"));
    editCardHead(card, "cDigest", QStringLiteral("代垫运费"));
    clickEnabled(document->button(QStringLiteral("AddLine")), "AddLine");
    // Only the account is typed on the body line. The credit of 300.00 expected on 6051 below
    // therefore has to come from the amount in the head.
    EXPECT_TRUE(editCardBody(card, 1, "cCode", QStringLiteral("6051")));
    clickEnabled(document->button(QStringLiteral("Save")), "Save");
    // An ASSERT, because the link read next and everything after it need a saved document.
    ASSERT_EQ(document->iVoucherState, 0) << sink().prompts().join(u'|').toStdString();
    const QString link = document->LinkID;

    // Clearing first leaves only the prompts of the audit for the failure text further down. The
    // answer and the editor's handler must both be in place before Sign, since the question and
    // the modal editor come up inside that click.
    sink().clear();
    sink().expect(QStringLiteral("是否立即制单？"), mb::IdYes);
    Shown shown;
    const ModalHandlerScope editor = saveInEditor(shown, QStringLiteral("entries-other-document-voucher"));
    clickEnabled(document->button(QStringLiteral("Sign")), "Sign");

    EXPECT_EQ(shown.unbalanced, QString());
    // Sorted as text, so the order of the lines in the voucher is not part of the check; the
    // expected list is written in that order.
    shown.lines.sort();
    EXPECT_EQ(shown.lines, (QStringList{"112201 D300.00", "6051 C300.00"}));
    ASSERT_TRUE(shown.saved) << sink().prompts().join(u'|').toStdString();
    const QString voucher =
        db().scalar(QStringLiteral("SELECT cPZID FROM Ap_Vouch WHERE cLink = ?"), {link}).toString();
    EXPECT_FALSE(voucher.isEmpty());
    // The posting's rows are found by "JZ" followed by the document's link, and must carry the
    // same voucher as the document's own row.
    EXPECT_EQ(postingVoucher(QStringLiteral("JZ") + link), voucher);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT cCode FROM Ap_Vouch WHERE cLink = ?"), {link}).toString(), QStringLiteral("112201"));
}

TEST_F(CardVoucherTest, AReceiptAndAPaymentAuditedOnTheirCardsAreSavedAsVouchers)
{
    struct Case {
        const char* side;
        const char* type;
        const char* partner;
        const char* advance;  // the second line's kind
        const char* picture;
        QStringList lines;
    };
    // Both cases split 300 into 200 and 100. The receipt debits 100201 with 300.00 against credits
    // of 200.00 and 100.00; the payment has the same split with the sides exchanged.
    const Case cases[] = {
        {"AR", "48", "C001", "预收款", "entries-receipt-voucher", {"100201 D300.00", "112201 C200.00", "2203 C100.00"}},
        {"AP", "49", "V001", "预付款", "entries-payment-voucher", {"100201 C300.00", "220201 D200.00", "1123 D100.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QString side = QLatin1String(c.side);
        // In the second round the first round's window is closed and released before start logs in
        // on the other side.
        if (bill) {
            bill->iVoucherState = 0;
            bill->close();
            bill.reset();
        }
        start(side);
        bill = std::make_unique<frmCloseLr>();
        bill->cVouchType = QLatin1String(c.type);
        // Gives AR_R for type 48 and AP_P for type 49.
        bill->sCardNum = side + (bill->cVouchType == QLatin1String("48") ? QStringLiteral("_R") : QStringLiteral("_P"));
        bill->iVoucherState = 2;
        bill->Start();
        bill->show();
        QApplication::processEvents();
        ctlVoucher& card = *bill->card();
        editCardHead(card, "cDwCode", QLatin1String(c.partner));
        editCardHead(card, "cSSCode", QStringLiteral("202"));
        editCardHead(card, "iAmount_f", QStringLiteral("300"));
        // Lowering the first line to 200 leaves 100 of the head's 300. The test types only a kind
        // on the added line, so the 100.00 expected for it has to be filled in by the card.
        EXPECT_TRUE(editCardBody(card, 1, "iAmt_f", QStringLiteral("200")));
        clickEnabled(bill->button(QStringLiteral("AddLine")), "AddLine");
        EXPECT_TRUE(editCardBody(card, 2, "cType", QString::fromUtf8(c.advance)));
        clickEnabled(bill->button(QStringLiteral("Save")), "Save");
        ASSERT_EQ(bill->iVoucherState, 0) << sink().prompts().join(u'|').toStdString();
        const qint64 id = bill->LinkID.toLongLong();
        // The bill's posting is looked up by type and number, such as "JZ48" and then cVouchID,
        // and not by the link as for the other document. The number is therefore read back after
        // the save.
        const QString number = db().scalar(QStringLiteral("SELECT cVouchID FROM Ap_CloseBill WHERE iID = ?"), {id}).toString();

        sink().clear();
        sink().expect(QStringLiteral("是否立即制单？"), mb::IdYes);
        Shown shown;
        const ModalHandlerScope editor = saveInEditor(shown, QLatin1String(c.picture));
        clickEnabled(bill->button(QStringLiteral("Sign")), "Sign");

        EXPECT_EQ(shown.unbalanced, QString());
        shown.lines.sort();
        QStringList expected = c.lines;
        // The expected lines need sorting too: in the payment case "1123 D100.00" comes before
        // "220201 D200.00" as text, though it is listed after it.
        expected.sort();
        EXPECT_EQ(shown.lines, expected);
        ASSERT_TRUE(shown.saved) << sink().prompts().join(u'|').toStdString();
        const QString voucher = db().scalar(QStringLiteral("SELECT cPZID FROM Ap_CloseBill WHERE iID = ?"), {id}).toString();
        EXPECT_FALSE(voucher.isEmpty());
        EXPECT_EQ(postingVoucher(QStringLiteral("JZ") + QLatin1String(c.type) + number), voucher);
        // The head keeps the account of the 300.00 line in both cases, whichever side that line is
        // on.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT cCode FROM Ap_CloseBill WHERE iID = ?"), {id}).toString(),
                  QStringLiteral("100201"));
    }
}

}  // namespace
}  // namespace arap::test
