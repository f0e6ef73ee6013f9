// Opening purchase invoices on their card: saved and signed in one go,
// their dates, template and due date, those that may no longer change, and
// their printing.
#include "BillPurFixture.h"
#include "platform/suite/PubSvc.h"
#include "platform/text/DateText.h"
#include "shell/MessageBox.h"
#include "support/ModalScript.h"

#include <QLabel>

namespace arap::test::billpur {
namespace {

class OpeningBillPurTest : public BillPurTest {
protected:
    // The first text is the invoice type, the second the number its card templates are stored
    // under. The last flag makes it an opening card; the flag before it is the colour, false for a
    // red invoice.
    static constexpr CardKind kOpeningSpecial{"01", "BP02", "appurz", true, true};
    static constexpr CardKind kOpeningOrdinary{"02", "BP01", "appurp", true, true};

    // Enters one line, saves it and returns the new key, with the card still open on the invoice.
    // A failed save is reported but does not stop the caller, since a function with a return value
    // cannot hold a fatal assertion. The messages are cleared so that the caller's next look at
    // them shows its own steps alone.
    QString savedOpening(const CardKind& k)
    {
        open(k, 2);
        enterLine();
        click("Save");
        EXPECT_EQ(w->iVoucherState, 0) << said().toStdString();
        sink().clear();
        return w->LinkID;
    }
};

// Tells the two layouts apart by measuring: on a daily card the space between tool bar and card
// holds the strip, on an opening card that space is gone and the title is the card's own label.
TEST_F(OpeningBillPurTest, AnOpeningCardLiesOverTheTitleStripAndKeepsItsOwnTitle)
{
    // Looked up afresh at each call, because the card is opened a second time below and a kept
    // pointer could belong to the earlier one.
    const auto strip = [this] { return w->findChild<QWidget*>(QStringLiteral("Picture1")); };
    const auto stripTitle = [this] { return w->findChild<QLabel*>(QStringLiteral("lblTitle")); };
    // From the tool bar's foot to the card's top.
    const auto gap = [this] {
        // Pending layout work must be done before positions are read. With the card's top at 100
        // and a tool bar from 0 to 40, the gap is 60.
        QApplication::processEvents();
        const QWidget* bar = w->findChild<QWidget*>(QStringLiteral("Toolbar1"));
        return w->card()->mapTo(w.get(), QPoint(0, 0)).y() - (bar->y() + bar->height());
    };
    // A daily card: the title in the strip above the card.
    open(kSpecial, 2);
    ASSERT_TRUE(strip() && stripTitle());
    EXPECT_TRUE(strip()->isVisible());
    EXPECT_GE(gap(), strip()->height());
    EXPECT_EQ(stripTitle()->text(), "专用发票");
    EXPECT_FALSE(w->card()->titleLabel()->isVisible());

    // An opening card, new and once saved and shown.
    open(kOpeningSpecial, 2);
    // The first pass looks at the new card, the second enters and saves a line first, so the
    // layout is checked again after the switch from entry to viewing.
    for (int shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE(shown ? "saved" : "new");
        if (shown) {
            enterLine();
            click("Save");
            ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
        }
        EXPECT_FALSE(strip()->isVisible());
        EXPECT_TRUE(w->card()->titleLabel()->isVisible());
        EXPECT_EQ(w->card()->titleLabel()->text(), "期初采购专用发票");
        // The strip is hidden here and no layout gives it a height, so its minimum height serves
        // as the measure.
        EXPECT_LT(gap(), strip()->minimumHeight()) << "the card starts where the strip would";
    }
    picture("purchase-invoice-opening.png");
}

// Follows an opening invoice of both kinds from save through modify to delete. No audit step is
// clicked in between: the save itself has to leave the verifier and the posted row, a modify has
// to replace that row, and a delete has to remove it.
TEST_F(OpeningBillPurTest, SavingSignsInPeriodZeroWithTheDailyTemplateAndTheDueDate)
{
    const struct {
        CardKind kind;
        // The opening card has a template number of its own, yet the stored ivtid must be the
        // default template of this daily card.
        const char* dailyCard;
    } cases[] = {{kOpeningSpecial, "25"}, {kOpeningOrdinary, "2501"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dailyCard);
        const QString key = savedOpening(c.kind);
        ASSERT_FALSE(key.isEmpty());
        // The save ends the entry, so both the card's own flag and the list of held claims must be
        // clear.
        EXPECT_FALSE(w->entryClaimed());
        EXPECT_TRUE(claimsHeld().isEmpty()) << claimsHeld().join(u',').toStdString();
        EXPECT_EQ(stored("bFirst", key).toInt(), 1);
        EXPECT_EQ(stored("ivtid", key).toInt(), g.gPubSvc->GetDefaultTemplate(QLatin1String(c.dailyCard)));
        EXPECT_EQ(stored("cAccountPDate", key).toDate(), stored("dPBVDate", key).toDate());
        EXPECT_FALSE(stored("cPBVVerifier", key).toString().isEmpty()) << "signed with its save";
        const QString number = stored("cPBVCode", key).toString();
        EXPECT_EQ(ownRows(number, 0), 1);
        EXPECT_FALSE(visible("Sign"));
        EXPECT_FALSE(visible("CancelSign"));
        EXPECT_TRUE(enabled("Modify")) << "an opening invoice changes while no month is closed";

        // A modify signs again: still one row, of the new amount.
        click("Modify");
        // The quantity goes from 10 to 20, so a row left over from the first signing would show in
        // the row count as well as in the sum.
        ASSERT_TRUE(editBody(1, "iPBVQuantity", QStringLiteral("20")));
        click("Save");
        ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
        EXPECT_EQ(ownRows(number, 0), 1);
        // Compares the posting in period 0 with the invoice's own lines rather than with a fixed
        // amount, so the same check fits both kinds with their different tax treatment.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(iCAmount_f) FROM Ap_Detail WHERE iPeriod = 0 AND cVouchID = ? "
                                             "AND cVouchType = ?"),
                              {number, QLatin1String(c.kind.type)})
                      .toLongLong(),
                  db().scalar(QStringLiteral("SELECT SUM(iOriSum) FROM PurBillVouchs WHERE PBVID = ?"), {key.toLongLong()}).toLongLong());

        // Deleting takes the rows back with the invoice.
        sink().expect(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::IdYes);
        // The rows in the ledger have to go with the invoice: afterwards the key finds no record,
        // and stored returns an invalid value for it.
        click("Delete");
        EXPECT_FALSE(stored("PBVID", key).isValid()) << said().toStdString();
        EXPECT_EQ(ownRows(number, 0), 0);
        EXPECT_TRUE(claimsHeld().isEmpty()) << claimsHeld().join(u',').toStdString();
    }
}

// The year of the start date decides. A start in March of the current year gives the day before
// period 3 begins; a start in an earlier year gives the day before period 1, whatever month that
// start was in.
TEST_F(OpeningBillPurTest, ANewOpeningCardIsDatedBeforeTheFirstMonthKept)
{
    const struct {
        const char* name;
        QDate start;
        QDate expected;
    } cases[] = {
        {"started this year in March", QDate(kYear, 3, 1), g.gPubSvc->PeriodFirstDate(3).addDays(-1)},
        {"started in an earlier year", QDate(kYear - 2, 7, 1), g.gPubSvc->PeriodFirstDate(1).addDays(-1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the card opens, because the date is filled in as the new card comes up.
        g.gSysInfo->setStartDate(QStringLiteral("AP"), c.start);
        open(kOpeningSpecial, 2);
        EXPECT_EQ(readDate(w->card()->headText(QStringLiteral("dPBVDate"))), c.expected);
    }
}

// Covers both limits on either side: the start date when the system started this year, the
// beginning of the year when it started earlier. The typed dates are literals and fit a kYear of
// 2025, so a change of that constant has to be followed here.
TEST_F(OpeningBillPurTest, AnOpeningDateLiesBeforeTheFirstMonthKept)
{
    const struct {
        const char* name;
        QDate start;
        const char* typed;
        const char* refusal;
    } cases[] = {
        {"started this year, in its first month", QDate(kYear, 3, 1), "2025-03-05", "开票日期应小于系统启用日期，请重新输入。"},
        {"started this year, before it", QDate(kYear, 3, 1), "2025-02-27", ""},
        {"started earlier, in the year", QDate(kYear - 1, 1, 1), "2025-01-10", "开票日期应小于本会计年度的期初，请重新输入。"},
        {"started earlier, before the year", QDate(kYear - 1, 1, 1), "2024-12-20", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g.gSysInfo->setStartDate(QStringLiteral("AP"), c.start);
        open(kOpeningSpecial, 2);
        // Drops whatever the opening said, so that the comparison sees the words of the date check
        // alone.
        sink().clear();
        QString value = QString::fromUtf8(c.typed);
        int cancel = 0;
        // Calls the card's check as leaving the cell would. It reports a refusal by setting cancel
        // to 1; an empty refusal in the table therefore expects 0.
        w->headCellCheck(QStringLiteral("dPBVDate"), value, cancel);
        EXPECT_EQ(said().toStdString(), c.refusal);
        EXPECT_EQ(cancel, *c.refusal ? 1 : 0);
    }
}

// Each mark is written straight to the tables, as a settlement or another system would leave it,
// and has to block both changing and deleting.
TEST_F(OpeningBillPurTest, ASettledOrImportedOpeningInvoiceMayNotChange)
{
    const struct {
        const char* name;
        const char* mark;  // what another system or a settlement left
        const char* refusal;
    } cases[] = {
        {"settled", "UPDATE PurBillVouchs SET iTotal = 1, iOriTotal = 1 WHERE PBVID = ?", "该单据本年或上年已做过核销或其他处理。"},
        {"inventory opening", "UPDATE PurBillVouch SET bIAFirst = 1 WHERE PBVID = ?", "此发票为存货系统期初，不能删改。"},
        {"purchase opening", "UPDATE PurBillVouch SET bOriginal = 1 WHERE PBVID = ?", "此发票为采购系统期初，不能删改。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh invoice for each case, so that no mark of an earlier case can cause the refusal.
        const QString key = savedOpening(kOpeningSpecial);
        const QString number = stored("cPBVCode", key).toString();
        db().exec(QString::fromUtf8(c.mark), {key.toLongLong()});
        // Opened again so that the card reads the invoice with its mark.
        open(kOpeningSpecial, 0, key);
        for (const char* b : {"Modify", "Delete"}) {
            SCOPED_TRACE(b);
            sink().clear();
            click(b);
            // The refusal is the whole of what is said: Delete must stop before it asks its
            // question, and neither button may leave entry mode or a claim behind.
            EXPECT_EQ(said().toStdString(), c.refusal);
            EXPECT_EQ(w->iVoucherState, 0);
            EXPECT_FALSE(w->entryClaimed());
        }
        EXPECT_TRUE(stored("PBVID", key).isValid());
        EXPECT_EQ(ownRows(number, 0), 1);
    }
}

// The refusal comes from the signing inside the save, after the card's own checks have passed. The
// invoice and its opening row must then both be missing, and the entry must go on.
TEST_F(OpeningBillPurTest, ARefusedSignRollsTheWholeSaveBack)
{
    // A closed month refuses the opening sign: nothing of the save stays.
    // The tool bar no longer offers the entry, the close question still saves.
    const int before = openingRows();
    g.gSysInfo->setLastClosedPeriod(QStringLiteral("AP"), 1);
    open(kOpeningSpecial, 2);
    EXPECT_FALSE(visible("Save"));
    ASSERT_TRUE(editHead("cVenCode", QStringLiteral("V001")));
    // The line is added on the card itself, as the test does without the tool bar here.
    w->card()->addLine();
    ASSERT_TRUE(editBody(1, "cInvCode", QStringLiteral("R001")));
    ASSERT_TRUE(editBody(1, "iPBVQuantity", QStringLiteral("10")));
    sink().expect(QStringLiteral("保存单据修改吗？"), mb::IdYes);
    // Answering Yes starts the save; as that fails, the window refuses to close and the typed
    // invoice is not lost.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(w->iVoucherState, 2);
    // The reason given by the signing is framed by the save's own sentence, line breaks included.
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("保存单据失败,原因为[    系统第一个月份已经结账，\r\r不能对期初余额进行增删改!]")))
        << said().toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM PurBillVouch")).toInt(), 0);
    EXPECT_EQ(openingRows(), before);
    EXPECT_TRUE(w->LinkID.isEmpty());
    // The card is still in entry, so it must still hold the claim for it.
    EXPECT_TRUE(w->entryClaimed());
}

// Deleting a signed opening invoice has to cancel the signing first. When that is refused, the
// invoice, its row and the shown key must all remain.
TEST_F(OpeningBillPurTest, ARefusedCancelSignEndsTheDeleteWithTheInvoiceUnchanged)
{
    const QString key = savedOpening(kOpeningSpecial);
    const QString number = stored("cPBVCode", key).toString();
    closeCard();
    // A month closed since: the tool bar no longer offers the delete, the
    // card's own delete is refused by the cancel sign.
    g.gSysInfo->setLastClosedPeriod(QStringLiteral("AP"), 1);
    open(kOpeningSpecial, 0, key);
    EXPECT_FALSE(visible("Delete"));
    sink().expect(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::IdYes);
    // Called directly because the button is hidden; this reaches the check that stands behind the
    // button.
    w->Delete();
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("    系统第一个月份已经结账，\r\r不能对期初余额进行增删改!"))) << said().toStdString();
    EXPECT_FALSE(sink().sawPrompt(QStringLiteral("删除未成功"))) << "the sign's own text";
    EXPECT_TRUE(stored("PBVID", key).isValid());
    EXPECT_EQ(ownRows(number, 0), 1);
    EXPECT_EQ(w->LinkID, key);
    // A delete that fails must still give back the claim it took.
    EXPECT_FALSE(w->entryClaimed());
    EXPECT_TRUE(claimsHeld().isEmpty()) << claimsHeld().join(u',').toStdString();
}

// A modify takes the old signing back, writes the invoice and signs anew. The number clash breaks
// this off, so the check is that the old signing is there again and the card can still save.
TEST_F(OpeningBillPurTest, AModifyRefusedAtItsSaveChangesNothingAndCanBeSavedAgain)
{
    const QString first = savedOpening(kOpeningSpecial);
    // The first invoice serves to occupy a number.
    const QString taken = stored("cPBVCode", first).toString();
    const QString key = savedOpening(kOpeningSpecial);
    const QString number = stored("cPBVCode", key).toString();
    click("Modify");
    ASSERT_EQ(w->iVoucherState, 1);
    // The card accepts the duplicate while typing; it is the save that finds it.
    ASSERT_TRUE(editHead("cPBVCode", taken));
    ASSERT_TRUE(editBody(1, "iPBVQuantity", QStringLiteral("30")));
    click("Save");
    EXPECT_EQ(said().toStdString(), "保存单据失败,原因为[单据编号重复]");
    EXPECT_EQ(w->iVoucherState, 1);
    EXPECT_EQ(ownRows(number, 0), 1) << "the cancel sign went back with the save";
    EXPECT_FALSE(stored("cPBVVerifier", key).toString().isEmpty());

    // The number put back, the same modify saves and signs again.
    ASSERT_TRUE(editHead("cPBVCode", number));
    sink().clear();
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
    EXPECT_EQ(ownRows(number, 0), 1);
    // The posted quantity is the 30 of the modify. Had the first posting of 10 stayed beside it,
    // the sum would be 40.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(iCAmount_s) FROM Ap_Detail WHERE cVouchID = ? AND cVouchType = '01'"), {number})
                  .toDouble(),
              30.0);
}

// The same lack of a template has two outcomes: a new card is refused and falls back to state 0
// without a claim, while an existing invoice is still shown after a message.
TEST_F(OpeningBillPurTest, WithoutAnyTemplateNothingIsAddedAndAnInvoiceShowsWithAPlainWord)
{
    const QString key = savedOpening(kOpeningSpecial);
    closeCard();
    // Takes away the display templates of the opening card alone; its other template kinds stay.
    db().exec(QStringLiteral("DELETE FROM arap_CardTemplate WHERE cardnum = 'BP02' AND iKind = 0"));
    sink().clear();
    open(kOpeningSpecial, 2);
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("对不起,您没有使用该单据模版的权限!"))) << said().toStdString();
    EXPECT_EQ(w->iVoucherState, 0);
    EXPECT_FALSE(w->entryClaimed());

    sink().clear();
    open(kOpeningSpecial, 0, key);
    ASSERT_FALSE(sink().shown().empty());
    // Looks at the first message, because the wording and its plain form belong to the moment of
    // opening.
    EXPECT_EQ(sink().shown().front().prompt, "用户没有缺省模板的权限！");
    EXPECT_TRUE(sink().shown().front().plain);
    EXPECT_EQ(w->LinkID, key) << "viewing goes on";
}

// One ordinary opening invoice is saved and then relabelled in the table for each type, so the
// buttons depend on the stored type although the card is opened with the same kind.
TEST_F(OpeningBillPurTest, OpeningInvoicesOfTheOtherTypesAreViewedAndPrintedOnly)
{
    const QString key = savedOpening(kOpeningOrdinary);
    for (const char* type : {"04", "05", "06"}) {
        SCOPED_TRACE(type);
        db().exec(QStringLiteral("UPDATE PurBillVouch SET cPBVBillType = ? WHERE PBVID = ?"), {QLatin1String(type), key.toLongLong()});
        open(kOpeningOrdinary, 0, key);
        // Fatal, because without a loaded invoice hidden buttons would prove nothing about its
        // type.
        ASSERT_EQ(w->LinkID, key);
        EXPECT_TRUE(enabled("Print"));
        EXPECT_TRUE(enabled("Preview"));
        for (const char* b : {"Add", "Copy", "Modify", "Delete", "Save", "Cancel", "AddLine", "DelLine"}) EXPECT_FALSE(visible(b)) << b;
        EXPECT_FALSE(visible("Sign"));
        EXPECT_FALSE(visible("CancelSign"));
    }
}

// The claim can be seen only while the preview is open, so the handler looks at it from inside the
// click and the test looks again once the click has returned.
TEST_F(OpeningBillPurTest, AnOpeningInvoicePrintsUnderItsClaimGivenBackWhenThePrintEnds)
{
    savedOpening(kOpeningOrdinary);
    ASSERT_TRUE(enabled("Preview"));
    bool heldWhilePreviewing = false;
    test::ModalScript modal;
    // Rejecting the dialog ends the preview. The flag starts as false, so a preview that never
    // opened fails the check too.
    modal.expect(QStringLiteral("frmPrintPreview"), [this, &heldWhilePreviewing](QDialog&) {
        heldWhilePreviewing = claimsHeld().contains(QStringLiteral("AP050103"));
        return int(QDialog::Rejected);
    });
    click("Preview");
    modal.verifyPlanUsed();
    EXPECT_TRUE(heldWhilePreviewing);
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AP050103")));
}

}  // namespace
}  // namespace arap::test::billpur
