// A sales invoice audited on its card on the demo company, the voucher
// question answered Yes: the general ledger's editor shows the voucher
// made of it (entries from the test's builder), the clerk saves, and the
// invoice's lines carry the voucher.
#include "CardFixture.h"
#include "documents/windows/frmBill.h"
#include "platform/db/Db.h"
#include "platform/gl/windows/frmPz.h"
#include "platform/ui/VouchList.h"
#include "shell/Vouchers.h"
#include "platform/modal/ExecModal.h"
#include "vouchers/windows/FrmZDKJ.h"

#include <QDir>
#include <QLabel>

namespace arap::test {
namespace {

// The text must equal the card's question word for word: the test plans its answer under this
// string.
const QString kVoucherQuestion = QStringLiteral("是否立即制单？");

class BillVoucherTest : public DemoSessionFixture {
protected:
    // The base fixture comes up first, then the login, then the voucher host. The maker builds the
    // desktop host and swaps its builder alone, so the question, the editor and the saving run as
    // they do for a clerk, while the entries come from invoiceEntries.
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        loginSupervisor();
        // The installer hands back the maker that was in force, kept for TearDown. The lambdas
        // capture this fixture, so they must not stay installed after it is gone.
        previous = InstallVoucherMakingHost([this] {
            std::unique_ptr<VoucherMakingHost> h = MakeDesktopVoucherHost();
            h->builder = [this](const Session& s, const clsZD& r, clsFLList& out) { return invoiceEntries(s, r, out); };
            return h;
        });
    }
    // The former maker goes back first because the test's own one points into this object. The
    // card closes before the base fixture takes down the session it was opened on. Setting the
    // state to 0 takes a card that a failed test left in entry out of entry before it is closed.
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

    // Per invoice line a receivable entry bound to the line and a revenue
    // entry, as the invoice builder makes them.
    bool invoiceEntries(const Session& s, const clsZD& r, clsFLList& out)
    {
        // The sort key is 0 for codes starting with 1122 and 1 for the others, so a leaf account
        // under 1122 wins and another AR leaf is taken when there is none.
        const QString receivable = s.db->scalar(QStringLiteral("SELECT ccode FROM code WHERE cother = 'AR' AND bend = 1 "
                                                               "ORDER BY ccode NOT LIKE '1122%', ccode LIMIT 1")).toString();
        // A null and an empty cother both count as an account without a controlling system.
        const QString revenue = s.db->scalar(QStringLiteral("SELECT ccode FROM code WHERE COALESCE(cother, '') = '' AND "
                                                            "bend = 1 AND ccode LIKE '6%' ORDER BY ccode LIMIT 1")).toString();
        // The voucher request names the invoice by its code, so the match is on cSBVCode and not
        // on the key SBVID. Sorting by AutoID makes the entries follow the order of the lines.
        const RecordSet lines = s.db->query(
            QStringLiteral("SELECT l.AutoID, l.iNatSum, h.cCusCode FROM SaleBillVouchs l JOIN SaleBillVouch h ON h.SBVID = "
                           "l.SBVID WHERE h.cSBVCode = ? ORDER BY l.AutoID"),
            {r.cVouchID});
        int inid = 0;
        for (int i = 0; i < lines.recordCount(); ++i) {
            // Both passes use the line's same iNatSum, so each pair balances by itself.
            for (const bool debit : {true, false}) {
                auto e = std::make_shared<clsFL>();
                e->coutsign = r.cProcSign;
                e->coutno_id = r.cPH.toInt();
                e->inid = ++inid;
                e->coutbillsign = r.cProcStyle;
                e->coutid = r.cVouchID;
                e->cSign = r.cPzlb;
                e->cDigest = QStringLiteral("销售发票");
                e->cCode = debit ? receivable : revenue;
                // The conditionals below choose the member to assign to. The other side of the
                // entry keeps its default, and the _f amount equals the local one.
                const Money amount = lines.at(i, QStringLiteral("iNatSum")).toMoney();
                (debit ? e->md : e->mc) = amount;
                (debit ? e->md_f : e->mc_f) = amount;
                e->ccus_id = lines.at(i, QStringLiteral("cCusCode")).toString();
                e->bvouchedit = e->bvouchAddordele = true;
                // The receivable's account and amount are locked in the editor; those of the
                // revenue entry may be changed.
                e->bvalueedit = e->bcodeedit = !debit;
                e->ccodecontrol = debit ? QStringLiteral("AR") : QStringLiteral("! AR AP #");
                e->cProcStyle = r.cProcStyle;
                e->cCancelNo = r.cCancelNo;
                e->cProcNo = r.cPH;
                // Table, key column and AutoID together point at the invoice line the entry stems
                // from. The test later looks for the voucher's id in cClue of that line.
                e->cTableName = QStringLiteral("SaleBillVouchs");
                e->cFieldName = QStringLiteral("AutoID");
                e->iBillno_id = lines.at(i, QStringLiteral("AutoID")).toString();
                out.AddFL(e);
            }
        }
        return true;
    }

    // A saved invoice of one line that sales has reviewed, on the card.
    QString savedReviewed() { return saveReviewedSalesInvoice(w, db(), sink()); }

    VoucherMakingHostMaker previous;
    // savedReviewed passes this to the helper, which has to leave the open card in it: the test
    // clicks Sign on w without opening anything itself.
    std::unique_ptr<frmBill> w;
};

TEST_F(BillVoucherTest, YesToTheQuestionOpensTheEditorAndTheSavedVoucherReachesTheInvoice)
{
    const QString link = savedReviewed();
    // The card's key is SBVID, while the voucher side works with the invoice code, so both are
    // needed below.
    const QString number =
        db().scalar(QStringLiteral("SELECT cSBVCode FROM SaleBillVouch WHERE SBVID = ?"), {link.toLongLong()}).toString();
    // Planned before the click, since the question comes up while the click on Sign is still
    // running.
    sink().expect(kVoucherQuestion, mb::IdYes);
    QString shownNumber;
    int shownLines = 0;
    bool saved = false;
    QStringList modals;
    // Takes the place of the user in front of each modal window. The names are recorded, and a
    // window that is not the voucher editor is rejected, so an unexpected dialog shows up in
    // modals instead of blocking the test.
    const ModalHandlerScope editor([&](QDialog& window) {
        modals << window.objectName();
        auto* found = qobject_cast<frmPz*>(&window);
        if (!found) return int(QDialog::Rejected);
        frmPz& pz = *found;
        // Read before the save, so these values describe what the builder's entries became in the
        // editor.
        shownLines = int(pz.current().lines.size());
        shownNumber = pz.current().lines.empty() ? QString() : pz.current().lines.front().text(QStringLiteral("coutid"));
        // Without the variable no picture is made. With it the window must be shown and its events
        // handled first, or the grab would catch an unpainted editor.
        if (const QString dir = qEnvironmentVariable("ARAP_SCREENSHOTS"); !dir.isEmpty()) {
            pz.show();
            QApplication::processEvents();
            pz.grab().save(QDir(dir).filePath(QStringLiteral("voucher-editor-from-invoice.png")));
        }
        // The result is kept and checked after the click: a fatal assertion cannot stand in a
        // lambda that returns a value.
        saved = pz.save();
        if (const QString dir = qEnvironmentVariable("ARAP_SCREENSHOTS"); !dir.isEmpty()) {
            QApplication::processEvents();
            pz.grab().save(QDir(dir).filePath(QStringLiteral("voucher-editor-saved.png")));
        }
        return int(QDialog::Accepted);
    });
    clickEnabled(w->button(QStringLiteral("Sign")), "Sign");

    EXPECT_EQ(modals, QStringList{QStringLiteral("frmPz")});
    EXPECT_TRUE(saved) << sink().prompts().join(u'|').toStdString();
    // One invoice line times two entries.
    EXPECT_EQ(shownLines, 2);
    // Only the beginning is compared here; the plain number is demanded of the saved ledger lines
    // further down.
    EXPECT_TRUE(shownNumber.startsWith(number)) << shownNumber.toStdString();
    // The audit's row is found by the prefix JZ26 joined to the invoice code: an invoice 0001
    // would be looked up as JZ260001.
    const QString voucher =
        db().scalar(QStringLiteral("SELECT cPZID FROM Ap_Detail WHERE cProcStyle = '26' AND cCancelNo = ?"),
                    {QStringLiteral("JZ26") + number})
            .toString();
    // Fatal, because the voucher id is the search value of the queries that follow.
    ASSERT_FALSE(voucher.isEmpty()) << sink().prompts().join(u'|').toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM SaleBillVouchs WHERE SBVID = ? AND cClue = ?"),
                          {link.toLongLong(), voucher})
                  .toInt(),
              1);
    // The ledger's lines carry the plain invoice number; nothing waits, no
    // claim or lock of voucher making is left.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM GL_accvouch WHERE coutno_id = ? AND coutid = ?"),
                          {voucher, number})
                  .toInt(),
              2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM arap_VouchWb")).toInt(), 0);
    EXPECT_TRUE(claimsHeld().filter(QStringLiteral("0402")).isEmpty()) << claimsHeld().join(u',').toStdString();
    EXPECT_FALSE(db().inTransaction());

    // Asked again: the voucher is there.
    EXPECT_FALSE(MakeProcPZ(QStringLiteral("26"), QStringLiteral("JZ26") + number, number));
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("凭证已生成,不能重复制单。")));
}

}  // namespace
}  // namespace arap::test
