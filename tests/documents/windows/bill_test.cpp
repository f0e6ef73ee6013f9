// The sales invoice card as a clerk uses it on the demo company: enter an
// invoice of two lines, save, copy, change and delete it; the credit check
// at saving; an invoice that vanished; a user without templates; and the
// claims the card holds, given back on every way out.
#include "CardFixture.h"
#include "InvoicePrintCheck.h"
#include "documents/windows/frmBill.h"
#include "documents/windows/frmKh.h"
#include "platform/db/Db.h"
#include "platform/docsvc/PartnerCredit.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/CurrentSession.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/CardWindow.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedRefer.h"
#include "support/CardTemplatesKit.h"
#include "support/DemoSession.h"
#include "support/ModalScript.h"
#include "support/PdfTools.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolTip>

namespace arap::test {
namespace {

// Holds one invoice card at a time in w and drives it as a clerk would. A case usually opens the
// card in a state, acts through click, editHead, editBody or press, then compares four things: the
// card's own texts and buttons, the rows in the demo database, the messages caught by the sink and
// the claims still held. In iVoucherState, 2 is a new entry, 1 a change and 0 plain viewing.
class BillTest : public DemoSessionFixture {
public:
    // The cases are tables of lambdas that drive the card through the fixture.
    using DemoSessionFixture::claimsHeld;
    using DemoSessionFixture::sink;

protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        loginSupervisor();
    }
    // The card is closed and destroyed before the base fixture is torn down, so its closing code
    // still runs inside a standing session. w is null when a case never opened a card or has
    // already reset it.
    void TearDown() override
    {
        if (w) {
            w->iVoucherState = 0;  // no question at teardown
            w->close();
            w.reset();
        }
        DemoSessionFixture::TearDown();
    }

public:
    // Opens a fresh card. The state, kind and link are set before Start, which works from them.
    // The assignment destroys an earlier card without calling close() on it, so a case that needs
    // the ordinary way out closes the card itself first. Start's result is kept in started rather
    // than asserted, because some cases expect the opening to go wrong.
    frmBill& open(int state, int kind = 0, const QString& link = QString())
    {
        w = std::make_unique<frmBill>();
        w->iVoucherState = state;
        w->VoucherType = kind;
        // Even kinds are blue and odd ones red, while the pair picks the document: kinds 0 and 1
        // give type 26 on card 07, kinds 2 and 3 give type 27 on card 13. So open(2, 1) adds a red
        // invoice of type 26.
        w->bDir = kind % 2 == 0;
        w->cVouchType = kind < 2 ? QStringLiteral("26") : QStringLiteral("27");
        w->sCardNum = kind < 2 ? QStringLiteral("07") : QStringLiteral("13");
        w->LinkID = link;
        started = w->Start();
        w->show();
        QApplication::processEvents();
        return *w;
    }
    void click(const char* key) { clickEnabled(w->button(QLatin1String(key)), key); }
    bool editHead(const char* key, const QString& text) { return editCardHead(*w->card(), key, text); }
    bool editBody(int line, const char* key, const QString& text) { return editCardBody(*w->card(), line, key, text); }
    // Two lines for the customer: 10 × 5.20 and 2 × 72 at 13 %.
    void enterTwoLines(const QString& customer = QStringLiteral("C001"), const QString& qty = QStringLiteral("10"))
    {
        ASSERT_TRUE(editHead("cCusCode", customer));
        click("AddLine");
        ASSERT_TRUE(editBody(1, "cInvCode", QStringLiteral("R001")));
        ASSERT_TRUE(editBody(1, "iTaxRate", QStringLiteral("13")));
        ASSERT_TRUE(editBody(1, "iQuantity", qty));
        ASSERT_TRUE(editBody(1, "iUnitPrice", QStringLiteral("5.2")));
        click("AddLine");
        ASSERT_TRUE(editBody(2, "cInvCode", QStringLiteral("R004")));
        ASSERT_TRUE(editBody(2, "iTaxRate", QStringLiteral("13")));
        ASSERT_TRUE(editBody(2, "iQuantity", qty.startsWith(u'-') ? QStringLiteral("-2") : QStringLiteral("2")));
        ASSERT_TRUE(editBody(2, "iUnitPrice", QStringLiteral("72")));
    }
    int invoices() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM SaleBillVouch")).toInt(); }
    // A saved invoice of two lines that sales has reviewed, shown on the card.
    QString savedReviewed()
    {
        // The steps build on each other: the save gives the invoice its LinkID, the review is
        // written under that key, and Update reloads the card so that it shows the reviewed row.
        // The sink is emptied last, so a case can count messages from zero.
        open(2);
        enterTwoLines();
        click("Save");
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_EQ(w->iVoucherState, 0) << sink().prompts().join(u'|').toStdString();
        // The review belongs to the sales side, so it is written straight into the row. Without a
        // cChecker the audit is refused, as the end of the first case shows.
        db().exec(QStringLiteral("UPDATE SaleBillVouch SET cChecker = '销售' WHERE SBVID = ?"), {w->LinkID.toLongLong()});
        click("Update");
        sink().clear();
        return w->LinkID;
    }
    QString verifier(const QString& link)
    {
        // Read from the database and not from the card, so that a case can compare the two. A NULL
        // cVerifier comes back as an empty string, which means not audited.
        return db().scalar(QStringLiteral("SELECT cVerifier FROM SaleBillVouch WHERE SBVID = ?"), {link.toLongLong()}).toString();
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The event goes straight to the card whatever has the focus. sendEvent handles it before
        // returning and does not take ownership, so the event may live on the stack. processEvents
        // then runs whatever the key has queued.
        QKeyEvent e(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(w.get(), &e);
        QApplication::processEvents();
    }
    // A head date typed on the card: whether it was taken, and what was said.
    bool typeDate(const QString& text, QString& said)
    {
        // Calls the card's check directly, without going through the model's edit, so only the
        // rule and its message are tested. The sink is emptied first so that said holds the words
        // of this check alone. A cancel other than 0 means the date was refused.
        sink().clear();
        QString value = text;
        int cancel = 0;
        w->headCellCheck(QStringLiteral("ddate"), value, cancel);
        said = sink().prompts().join(u'|');
        return cancel == 0;
    }

    std::unique_ptr<frmBill> w;
    bool started = false;
};

// Walks one invoice through its life: entered, saved, copied, the copy changed and then deleted,
// and last a refused audit of the first one. Each step starts from the card as the step before
// left it, so their order matters.
TEST_F(BillTest, AddTwoLinesSaveCopyModifyAndDelete)
{
    open(2);
    ASSERT_TRUE(started);
    EXPECT_EQ(w->windowTitle(), "销售发票");
    EXPECT_TRUE(w->entryClaimed());
    EXPECT_FALSE(w->card()->headText(QStringLiteral("cSBVCode")).isEmpty()) << "a provisional number";
    EXPECT_EQ(w->card()->headText(QStringLiteral("cBusType")), "普通销售");
    EXPECT_TRUE(w->showTemplates()->isVisible());
    enterTwoLines();
    EXPECT_EQ(w->card()->headText(QStringLiteral("cCusAbbName")), "东方机电");
    // iMoney is the amount before tax, 10 × 5.20 = 52.00, while iSum on the second line includes
    // it: 144.00 × 1.13 = 162.72.
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("iMoney")).toDouble(), 52.0);
    EXPECT_EQ(w->card()->bodyText(2, QStringLiteral("iSum")).toDouble(), 162.72);
    EXPECT_EQ(w->card()->headText(QStringLiteral("iTaxRate")).toDouble(), 13.0) << "the head takes the first line's rate";

    // A blank third line is dropped at saving.
    click("AddLine");
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join(u'|').toStdString();
    EXPECT_FALSE(w->entryClaimed());
    const QString first = w->LinkID;
    ASSERT_FALSE(first.isEmpty());
    // Three lines stood on the card and two are stored, which shows that the blank one was left
    // out.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM SaleBillVouchs WHERE SBVID = ?"), {first.toLongLong()}).toInt(), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT iTaxRate FROM SaleBillVouch WHERE SBVID = ?"), {first.toLongLong()}).toDouble(), 13.0);
    EXPECT_EQ(w->card()->headText(QStringLiteral("iTaxRate")).toDouble(), 13.0);
    const auto* rate = qobject_cast<QLineEdit*>(w->card()->headEditor(QStringLiteral("iTaxRate")));
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->text(), "13.00");
    // The sum is compared as a whole number in Money's own units, so no rounding of a double can
    // hide or cause a difference. The two lines are 58.76 and 162.72.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CAST(SUM(iNatSum) AS BIGINT) FROM SaleBillVouchs WHERE SBVID = ?"),
                          {first.toLongLong()})
                  .toLongLong(),
              Money::fromCents(5876 + 16272).units());
    EXPECT_TRUE(w->button(QStringLiteral("Modify"))->isEnabled());
    EXPECT_TRUE(w->button(QStringLiteral("Sign"))->isVisible());
    EXPECT_FALSE(w->showTemplates()->isVisible());

    click("Copy");
    ASSERT_EQ(w->iVoucherState, 2);
    EXPECT_TRUE(w->entryClaimed());
    // The copy is a new entry with a claim of its own. Saving it must add a second row under
    // another key and leave the first invoice alone.
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join(u'|').toStdString();
    EXPECT_NE(w->LinkID, first);
    EXPECT_EQ(invoices(), 2);

    click("Modify");
    ASSERT_EQ(w->iVoucherState, 1);
    ASSERT_TRUE(editBody(1, "iQuantity", QStringLiteral("20")));
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join(u'|').toStdString();
    // Zorvts counts the changes to the stored invoice: the copy has been changed once since it was
    // first saved. The audit relies on this value to notice an invoice changed elsewhere.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Zorvts FROM SaleBillVouch WHERE SBVID = ?"), {w->LinkID.toLongLong()}).toInt(), 1);

    // Deleting the last invoice shows the one before it.
    sink().expect(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::IdYes);
    click("Delete");
    EXPECT_EQ(w->LinkID, first);
    EXPECT_EQ(invoices(), 1);
    EXPECT_FALSE(w->entryClaimed());

    // Sales has not reviewed it: the audit is refused with the service's reason.
    db().exec(QStringLiteral("UPDATE SaleBillVouch SET cChecker = NULL WHERE SBVID = ?"), {first.toLongLong()});
    click("Update");
    click("Sign");
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("审核未成功,原因为[此发票尚未在销售系统复核，暂时不能审核。]")))
        << sink().prompts().join(u'|').toStdString();
    // A refused audit must give back the claim it took, or the next attempt would find the audit
    // still occupied.
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR050101")));
    EXPECT_TRUE(w->card()->headText(QStringLiteral("cVerifier")).isEmpty());
}

TEST_F(BillTest, SavingOverTheCreditLineIsRefusedOnlyForBlueInvoices)
{
    // The option has to be on for the save to test the credit line at all. The line is set
    // relative to what C005 already owes, so the case holds whatever balance the demo company
    // starts with.
    g.gSysInfo->setOption(QStringLiteral("CreditCtrl"), QStringLiteral("True"));
    const Money total = Money::fromCents(5876 + 16272);
    const Money due = GetArDueAmount(CurrentSession(), QStringLiteral("C005"));
    const auto setLine = [&](Money line) {
        db().exec(QStringLiteral("UPDATE Customer SET iCusCreLine = ? WHERE cCusCode = 'C005'"), {line});
    };

    // One cent too little: the balance plus 221.48 exceeds the line by 0.01, so the save is
    // refused, nothing is stored and the card stays in entry with its claim.
    setLine(due + total - Money::fromCents(1));
    open(2);
    enterTwoLines(QStringLiteral("C005"));
    click("Save");
    EXPECT_EQ(w->iVoucherState, 2);
    EXPECT_EQ(invoices(), 0);
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, "该客户的应收款余额[" + due.toGroupedString(2) + "]加上该单据的金额["
                                                 + total.toGroupedString(2) + "]超出信用额度["
                                                 + (due + total - Money::fromCents(1)).toGroupedString(2) + "]。");
    EXPECT_TRUE(w->entryClaimed()) << "the entry stays";

    // A line exactly equal to the balance plus the invoice is enough. The same card is saved again
    // without retyping, which also shows that the refusal lost nothing of the entry.
    setLine(due + total);
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join(u'|').toStdString();
    EXPECT_EQ(invoices(), 1);

    // A red invoice is never tested against the line.
    setLine(Money::fromCents(1));
    // The blue invoice is already saved, so this close asks no question. Kind 1 then opens a red
    // card, which is stored although the line has shrunk to one cent.
    w->close();
    open(2, 1);
    enterTwoLines(QStringLiteral("C005"), QStringLiteral("-10"));
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join(u'|').toStdString();
    EXPECT_EQ(invoices(), 2);
}

TEST_F(BillTest, AnInvoiceThatVanishedIsSaidAndForgotten)
{
    open(2);
    enterTwoLines();
    click("Save");
    // The key is copied before the card goes, because the next open replaces w and the deleted
    // invoice has to be asked for by its old link.
    const QString link = w->LinkID;
    w->close();
    db().exec(QStringLiteral("DELETE FROM SaleBillVouchs"));
    db().exec(QStringLiteral("DELETE FROM SaleBillVouch"));
    sink().clear();
    open(0, 0, link);
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。")));
    // The link is dropped, so the card no longer points at a missing row. With nothing shown,
    // there is nothing to modify and no place to step back from.
    EXPECT_TRUE(w->LinkID.isEmpty());
    EXPECT_FALSE(w->button(QStringLiteral("Modify"))->isEnabled());
    EXPECT_FALSE(w->button(QStringLiteral("Previous"))->isEnabled());
}

TEST_F(BillTest, WithoutATemplateNothingIsAddedAndTheEntryClaimGoesBack)
{
    // Only the display templates (iKind 0) are removed, and before the card opens. The card then
    // falls back from adding to viewing and returns the entry claim it would have held.
    db().exec(QStringLiteral("DELETE FROM arap_CardTemplate WHERE cardnum = '07' AND iKind = 0"));
    open(2);
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("对不起,您没有使用该单据模版的权限!")));
    EXPECT_EQ(w->iVoucherState, 0);
    EXPECT_FALSE(w->entryClaimed());
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR0501")));
}

TEST_F(BillTest, AnInvoiceLeftWithoutInventoryIsRefused)
{
    open(2);
    ASSERT_TRUE(editHead("cCusCode", QStringLiteral("C001")));
    click("AddLine");
    // A quantity alone does not make a line: without an inventory code it does not count, and the
    // invoice is left with no line at all. The card stays in state 2 with its claim, so the clerk
    // can go on and complete it.
    ASSERT_TRUE(editBody(1, "iQuantity", QStringLiteral("3")));
    click("Save");
    EXPECT_EQ(w->iVoucherState, 2);
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("表体必须至少录入一行存货，请检查！")));
    EXPECT_EQ(invoices(), 0);
    EXPECT_TRUE(w->entryClaimed());
}

TEST_F(BillTest, SwitchingTheDisplayTemplateWhileAddingKeepsWhatWasEntered)
{
    const int first = db().scalar(QStringLiteral("SELECT VT_ID FROM arap_CardTemplate WHERE cardnum = '07' AND iKind = 0")).toInt();
    db().exec(QStringLiteral("INSERT INTO arap_CardTemplate (cardnum, VT_Name, iKind, bDefault, cTitle) "
                             "VALUES ('07', '专用发票简式', 0, 0, '专用发票（简式）')"));
    // The insert leaves VT_ID to the database, so the new template is found again as the highest
    // number.
    const int second = db().scalar(QStringLiteral("SELECT MAX(VT_ID) FROM arap_CardTemplate")).toInt();
    // The new template gets a copy of all the first one's fields; without them it would be a title
    // with nothing to show. The parameters bind in the order of the text: the new id goes into the
    // select list, the old one into the WHERE.
    db().exec(QStringLiteral("INSERT INTO voucheritems (cardnum, VT_ID, fieldname, cardsection, CardItemName, cCardFormula, iPos, "
                             "iWidth, iIsNull, numpoint, MaxLength, bCanModify, bRef, bList, bSum, cFieldType, bVisible, cFixLen, "
                             "cSourceKind, cSource, bValidity, bBuildArch) "
                             "SELECT cardnum, ?, fieldname, cardsection, CardItemName, cCardFormula, iPos, iWidth, iIsNull, "
                             "numpoint, MaxLength, bCanModify, bRef, bList, bSum, cFieldType, bVisible, cFixLen, cSourceKind, "
                             "cSource, bValidity, bBuildArch FROM voucheritems WHERE VT_ID = ?"),
              {second, first});
    open(2);
    enterTwoLines();
    ASSERT_EQ(w->showTemplates()->count(), 2);
    const int index = w->showTemplates()->findData(second);
    ASSERT_GE(index, 0);
    w->showTemplates()->setCurrentIndex(index);
    // Qt emits activated only when a user picks an entry, not when setCurrentIndex is called from
    // code, so the signal is raised by hand to make the card react.
    emit w->showTemplates()->activated(index);
    EXPECT_EQ(w->titleLabel()->text(), "专用发票（简式）");
    EXPECT_EQ(w->card()->headText(QStringLiteral("cCusCode")), "C001");
    EXPECT_EQ(w->card()->rowCount(), 2);
    EXPECT_EQ(w->card()->bodyText(2, QStringLiteral("iSum")).toDouble(), 162.72);
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join(u'|').toStdString();
    // No key is needed in the query, because the demo company starts without sales invoices and
    // this is the only one saved.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ivtid FROM SaleBillVouch")).toInt(), second);
}

TEST_F(BillTest, ATypedNumberSurvivesOnlyUnderManualNumberingWithoutRetake)
{
    // manual and retake go into bManual and bRetake of the numbering rule. Only manual numbering
    // without retake keeps HAND-1; in the other two cases SetVoucherNo puts a drawn number back
    // over it.
    const struct {
        int manual;
        int retake;
        bool kept;
    } cases[] = {{1, 0, true}, {1, 1, false}, {0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("manual %1 retake %2").arg(c.manual).arg(c.retake).toStdString());
        db().exec(QStringLiteral("UPDATE arap_NumberRule SET bManual = ?, bRetake = ? WHERE CardNumber = '26'"),
                  {c.manual, c.retake});
        open(2);
        const QString drawn = w->card()->headText(QStringLiteral("cSBVCode"));
        w->card()->setHeadText(QStringLiteral("cSBVCode"), QStringLiteral("HAND-1"));
        w->SetVoucherNo();
        // Where the typed number is not kept, the provisional number from the opening is expected
        // again, since no invoice was saved in between to use it up.
        EXPECT_EQ(w->card()->headText(QStringLiteral("cSBVCode")), c.kept ? QStringLiteral("HAND-1") : drawn);
        w->iVoucherState = 0;
        w->close();
        w.reset();
    }
}

TEST_F(BillTest, ClaimsAreGivenBackOnEveryWayOut)
{
    struct Case {
        const char* name;
        std::function<void(BillTest&)> run;
    };
    // Each entry plans the answers to the questions it will raise and then leaves the card its own
    // way. The loop below does the shared setting up and the shared check that no claim is left.
    const std::vector<Case> cases{
        {"cancel the entry",
         [](BillTest& t) {
             t.sink().expect(QStringLiteral("是否放弃该单据的录入？"), mb::IdYes);
             t.click("Cancel");
         }},
        {"close without saving",
         [](BillTest& t) {
             t.sink().expect(QStringLiteral("保存单据修改吗？"), mb::IdNo);
             EXPECT_TRUE(t.w->close());
         }},
        {"close saving",
         [](BillTest& t) {
             t.enterTwoLines();
             t.sink().expect(QStringLiteral("保存单据修改吗？"), mb::IdYes);
             EXPECT_TRUE(t.w->close());
             EXPECT_EQ(t.invoices(), 1);
         }},
        {"a refused save keeps the window and the claim",
         [](BillTest& t) {
             // Nothing was entered, so the answer Yes leads to a save that is refused, and close()
             // returns false. The window and both claims must survive that. The second close,
             // answered No, is the real way out.
             t.sink().expect(QStringLiteral("保存单据修改吗？"), mb::IdYes);
             EXPECT_FALSE(t.w->close());
             EXPECT_TRUE(t.w->entryClaimed());
             EXPECT_TRUE(t.claimsHeld().contains(QStringLiteral("AR21101")));
             t.sink().expect(QStringLiteral("保存单据修改吗？"), mb::IdNo);
             EXPECT_TRUE(t.w->close());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tables are emptied in each round so that the count of one invoice in the saving case
        // does not depend on the rounds before it.
        db().exec(QStringLiteral("DELETE FROM SaleBillVouchs"));
        db().exec(QStringLiteral("DELETE FROM SaleBillVouch"));
        // The window's claim is taken here, as whoever opens the window would do, and handed to
        // the card through windowClaim. From then on the card must give it back. The helper open()
        // is not used because it sets no windowClaim before Start.
        ASSERT_TRUE(clsTask().TaskBegin(QStringLiteral("AR21101")));
        w = std::make_unique<frmBill>();
        w->windowClaim = QStringLiteral("AR21101");
        w->iVoucherState = 2;
        w->cVouchType = QStringLiteral("26");
        w->sCardNum = QStringLiteral("07");
        ASSERT_TRUE(w->Start());
        w->show();
        EXPECT_TRUE(claimsHeld().contains(QStringLiteral("AR0501")));
        c.run(*this);
        // Cancelling ends the entry but leaves the window open, so it is closed here; the window
        // claim is given back only with the window.
        if (w->isVisible()) {
            w->iVoucherState = 0;
            w->close();
        }
        EXPECT_FALSE(w->entryClaimed());
        EXPECT_TRUE(claimsHeld().isEmpty()) << claimsHeld().join(u',').toStdString();
        // Checked in every round, so a question that was planned but never asked is reported under
        // its own case and its answer cannot serve the next one.
        sink().verifyPlanUsed();
        w.reset();
    }
}

TEST_F(BillTest, ALoadThatCannotStartSaysWhyAndGivesTheWindowClaimBack)
{
    ASSERT_TRUE(clsTask().TaskBegin(QStringLiteral("AR21101")));
    w = std::make_unique<frmBill>();
    w->windowClaim = QStringLiteral("AR21101");
    // Start fails before the card is ever shown, so no close will follow to clean up. The claim on
    // the window must already be free when Start returns false, and a message must have been
    // given.
    w->VoucherType = 4;  // no kind of invoice
    EXPECT_FALSE(w->Start());
    EXPECT_FALSE(sink().shown().empty());
    EXPECT_FALSE(w->windowClaimed());
    EXPECT_TRUE(claimsHeld().isEmpty()) << claimsHeld().join(u',').toStdString();
}

// Another display template chosen while an invoice is entered redraws the
// card with what was entered; the invoice is saved with that template.
TEST_F(BillTest, AnotherDisplayTemplateChosenWhileEnteringTakesEffect)
{
    const int second = addDisplayTemplate(db(), QStringLiteral("07"), QStringLiteral("第二模版"), QStringLiteral("销售发票二"));
    open(2);
    const int first = w->templateId();
    // If the card had opened on the added template, the switch below would change nothing and the
    // case would prove nothing.
    ASSERT_NE(first, second);
    enterTwoLines();
    ASSERT_TRUE(chooseDisplayTemplate(*w, first));
    EXPECT_EQ(w->templateId(), first) << "the template in use changes nothing";
    ASSERT_TRUE(chooseDisplayTemplate(*w, second));
    EXPECT_EQ(w->templateId(), second);
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("销售发票二"));
    EXPECT_EQ(w->card()->headText(QStringLiteral("cCusCode")), QStringLiteral("C001"));
    ASSERT_EQ(w->card()->rowCount(), 2);
    EXPECT_EQ(w->card()->bodyText(2, QStringLiteral("cInvCode")), QStringLiteral("R004"));
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join(u'|').toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ivtid FROM SaleBillVouch WHERE SBVID = ?"), {w->LinkID.toLongLong()}).toInt(),
              second);
}

// The credit line shows as the number it is; the amounts keep two decimals.
TEST_F(BillTest, CreditWindowShowsTheCreditLineUnformatted)
{
    // Kept so that C009 gets its old credit line back after the loop.
    const QVariant before = db().scalar(QStringLiteral("SELECT iCusCreLine FROM Customer WHERE cCusCode = 'C009'"));
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {{"10000", "10000"}, {"10000.5", "10000.5"}, {"0", "0"}, {"1234567.25", "1234567.25"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The text is parsed to Money and stored, then read back by a new window each time. So
        // 1234567.25 has to come back without grouping marks or added zeros, while the balance
        // beside it is grouped with two decimals.
        db().exec(QStringLiteral("UPDATE Customer SET iCusCreLine = ? WHERE cCusCode = 'C009'"), {Money::parse(c.line).value()});
        frmKh k;
        k.cCusCode = QStringLiteral("C009");
        k.Start(CurrentSession());
        EXPECT_EQ(k.txtCreLine->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(k.txtQkAmount->text(), GetCusBalance(CurrentSession(), QStringLiteral("C009")).toGroupedString(2));
    }
    db().exec(QStringLiteral("UPDATE Customer SET iCusCreLine = ? WHERE cCusCode = 'C009'"), {before});
}

TEST_F(BillTest, CreditWindowShowsTheCustomerAndLeavesUnknownFiguresEmpty)
{
    // Receipts and invoices of C009 are removed first, so there is neither a last sale nor a last
    // payment. Those four fields must then be empty and not show a zero or a made-up date.
    db().exec(QStringLiteral("DELETE FROM Ap_CloseBill WHERE cDwCode = 'C009'"));
    db().exec(QStringLiteral("DELETE FROM SaleBillVouch WHERE cCusCode = 'C009'"));
    frmKh k;
    k.cCusCode = QStringLiteral("C009");
    k.setWindowTitle(QStringLiteral("中关村科技"));
    k.Start(CurrentSession());
    EXPECT_EQ(k.txtCreLine->text(), "1800000");
    EXPECT_EQ(k.txtQkAmount->text(), GetCusBalance(CurrentSession(), QStringLiteral("C009")).toGroupedString(2));
    EXPECT_TRUE(k.txtJyDate->text().isEmpty());
    EXPECT_TRUE(k.txtJyAmount->text().isEmpty());
    EXPECT_TRUE(k.txtPayDate->text().isEmpty());
    EXPECT_TRUE(k.txtPayAmount->text().isEmpty());

    // With an invoice the last sale shows.
    open(2);
    enterTwoLines(QStringLiteral("C009"));
    click("Save");
    frmKh after;
    after.cCusCode = QStringLiteral("C009");
    after.Start(CurrentSession());
    EXPECT_EQ(after.txtJyDate->text(), CurrentSession().loginDate.toString(QStringLiteral("yyyy/MM/dd")));
    // The total with tax of the two lines: 58.76 + 162.72. The window is a new one, because the
    // first was filled before this invoice existed.
    EXPECT_EQ(after.txtJyAmount->text(), "221.48");
    after.cmdSure->click();
    EXPECT_EQ(after.result(), QDialog::Accepted);

    // ARAP_SCREENSHOTS names a folder for pictures of the two windows.
    if (qEnvironmentVariableIsSet("ARAP_SCREENSHOTS")) {
        const QString out = qEnvironmentVariable("ARAP_SCREENSHOTS");
        after.setWindowTitle(QStringLiteral("中关村科技"));
        after.show();
        QApplication::processEvents();
        after.grab().save(QDir(out).filePath(QStringLiteral("credit-window.png")));
        w->grab().save(QDir(out).filePath(QStringLiteral("sales-invoice.png")));
    }
}


// The question that follows a successful audit. Cases answer No to stay clear of voucher making,
// and look for its absence when an audit was refused.
const QString kVoucherQuestion = QStringLiteral("是否立即制单？");
const QString kCancelQuestion = QStringLiteral("是否弃审该当前单据？");

TEST_F(BillTest, AuditShowsTheAuditorAndCancelAuditClearsIt)
{
    const QString link = savedReviewed();
    EXPECT_TRUE(w->button(QStringLiteral("Modify"))->isEnabled());
    // The head rate taken from the first line is stored and shown again.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT iTaxRate FROM SaleBillVouch WHERE SBVID = ?"), {link.toLongLong()}).toDouble(), 13.0);
    EXPECT_EQ(w->card()->headText(QStringLiteral("iTaxRate")).toDouble(), 13.0);
    // The same editor is read again after the audit, so this also requires that the reload fills
    // the existing head editors and does not replace them.
    const auto* rate = qobject_cast<QLineEdit*>(w->card()->headEditor(QStringLiteral("iTaxRate")));
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->text(), "13.00");
    sink().expect(kVoucherQuestion, mb::IdNo);
    click("Sign");
    EXPECT_TRUE(sink().sawPrompt(kVoucherQuestion));
    ASSERT_FALSE(verifier(link).isEmpty()) << sink().prompts().join(u'|').toStdString();
    EXPECT_EQ(w->card()->headText(QStringLiteral("cVerifier")), verifier(link));
    EXPECT_EQ(rate->text(), "13.00") << "after the reload";
    // One detail row for each of the invoice's two lines.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '26'")).toInt(), 2);
    // Audited: only the cancel audit among the writing buttons.
    EXPECT_FALSE(w->button(QStringLiteral("Sign"))->isVisible());
    EXPECT_TRUE(w->button(QStringLiteral("CancelSign"))->isVisible());
    for (const char* key : {"Modify", "Delete"}) EXPECT_FALSE(w->button(QLatin1String(key))->isEnabled()) << key;
    // The filter matches any claim containing 0501, which covers the entry claim AR0501 as well as
    // the audit's AR050101.
    EXPECT_TRUE(claimsHeld().filter(QStringLiteral("0501")).isEmpty()) << claimsHeld().join(u',').toStdString();
    // ARAP_SCREENSHOTS names a folder for a picture of the audited card.
    if (qEnvironmentVariableIsSet("ARAP_SCREENSHOTS")) {
        w->resize(1400, 760);  // wide enough for the head's third column
        QApplication::processEvents();
        w->grab().save(QDir(qEnvironmentVariable("ARAP_SCREENSHOTS")).filePath(QStringLiteral("sales-invoice-audited.png")));
    }

    // No to the question: nothing is claimed, nothing changes.
    sink().clear();
    sink().expect(kCancelQuestion, mb::IdNo);
    click("CancelSign");
    // Exactly one message, the question itself: after No there is neither a refusal nor a report.
    EXPECT_EQ(sink().shown().size(), 1u) << sink().prompts().join(u'|').toStdString();
    EXPECT_FALSE(verifier(link).isEmpty());

    sink().expect(kCancelQuestion, mb::IdYes);
    click("CancelSign");
    EXPECT_TRUE(verifier(link).isEmpty()) << sink().prompts().join(u'|').toStdString();
    EXPECT_TRUE(w->card()->headText(QStringLiteral("cVerifier")).isEmpty());
    // The whole table is counted: cancelling the audit must take back every detail row the audit
    // wrote.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail")).toInt(), 0);
    EXPECT_TRUE(w->button(QStringLiteral("Sign"))->isVisible());
    EXPECT_TRUE(claimsHeld().filter(QStringLiteral("0501")).isEmpty());

    // Printed to a PDF file through the print dialog, by the print template.
    ModalScript modals;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("invoice.pdf"));
    // The handler stands in for the user at the print dialog: it turns the dialog's printer to a
    // PDF file in the temporary folder and accepts. The cast relies on the window class named in
    // the expectation.
    modals.expect(QStringLiteral("QPrintDialog"), [pdf](QDialog& d) {
        QPrinter* p = static_cast<QPrintDialog&>(d).printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    click("Print");
    modals.verifyPlanUsed();
    EXPECT_EQ(pdfPageCount(pdf), 1) << sink().prompts().join(u'|').toStdString();
}

TEST_F(BillTest, AuditRefusalsAreFramedRolledBackAndGiveTheClaimBack)
{
    const QString link = savedReviewed();
    // Changed elsewhere since shown: the service gives no reason.
    db().exec(QStringLiteral("UPDATE SaleBillVouch SET Zorvts = Zorvts + 1 WHERE SBVID = ?"), {link.toLongLong()});
    // The card still holds the Zorvts it loaded, now one behind the table, so the audit finds a
    // changed row. Everything must be as before afterwards: no auditor, no open transaction, no
    // claim and no voucher question.
    click("Sign");
    EXPECT_TRUE(sink().sawPrompt(
        QStringLiteral("审核未成功,原因为[该单据已进行过其他处理或当月已结账,请执行刷新功能后再试。]")))
        << sink().prompts().join(u'|').toStdString();
    EXPECT_FALSE(sink().sawPrompt(kVoucherQuestion));
    EXPECT_TRUE(verifier(link).isEmpty());
    EXPECT_FALSE(db().inTransaction());
    EXPECT_TRUE(claimsHeld().filter(QStringLiteral("0501")).isEmpty());

    // Audited, then vouchered: the cancel audit is refused with the reason.
    click("Update");
    sink().expect(kVoucherQuestion, mb::IdNo);
    click("Sign");
    ASSERT_FALSE(verifier(link).isEmpty());
    // cClue on the lines marks them as belonging to a voucher, which is enough to block the cancel
    // audit; no voucher needs to exist for it.
    db().exec(QStringLiteral("UPDATE SaleBillVouchs SET cClue = 'PZ1'"));
    sink().clear();
    sink().expect(kCancelQuestion, mb::IdYes);
    click("CancelSign");
    const QStringList said = sink().prompts();
    // Two messages in this order: the question, then the refusal. The size is asserted because
    // said[1] is read next.
    ASSERT_EQ(said.size(), 2) << said.join(u'|').toStdString();
    EXPECT_TRUE(said[1].startsWith(QStringLiteral("弃审未成功,原因为["))) << said[1].toStdString();
    EXPECT_FALSE(said[1].contains(QStringLiteral("请执行刷新功能后再试"))) << "the service's own reason";
    EXPECT_FALSE(verifier(link).isEmpty());
    EXPECT_TRUE(claimsHeld().filter(QStringLiteral("0501")).isEmpty());
}

TEST_F(BillTest, DocumentDateRulesFollowTheAuditDateOption)
{
    open(2);
    const QDate login = CurrentSession().loginDate;
    const QDate outside = login.addYears(1);
    // Closes the login date's own month. That makes the login date a refused one under option 0,
    // while the date a year later is refused for its year.
    g.gSysInfo->setLastClosedPeriod(QStringLiteral("AR"), g.gPubSvc->DateToPeriod(login));
    const QString closedMonth = QStringLiteral("单据日期所在月已经结账，请重新输入。");
    struct Case {
        QString option;
        QString text;
        QString said;  // "" taken
    };
    // Under option 0 both the closed month and the year are enforced; under option 1 neither is,
    // but an impossible date is still refused. The entries with a time part show that it makes no
    // difference to the day being judged.
    const std::vector<Case> cases{
        {"0", login.toString(Qt::ISODate), closedMonth},
        {"0", login.toString(Qt::ISODate) + QStringLiteral("T10:00:00"), closedMonth},
        {"0", outside.toString(Qt::ISODate), QStringLiteral("单据日期应在本会计年度内，请重新输入。")},
        {"0", QStringLiteral("2026-02-30"), QStringLiteral("该日期不合法，请重新输入。")},
        {"1", login.toString(Qt::ISODate), ""},
        {"1", login.toString(Qt::ISODate) + QStringLiteral("T10:00:00"), ""},
        {"1", outside.toString(Qt::ISODate), ""},
        {"1", QStringLiteral("2026-02-30"), QStringLiteral("该日期不合法，请重新输入。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.option + u' ' + c.text).toStdString());
        g.gSysInfo->setOption(QStringLiteral("RegDateRefer"), c.option);
        QString said;
        // A date is taken exactly when nothing is said: an empty expected message stands for
        // acceptance, so a silent refusal fails here too.
        EXPECT_EQ(typeDate(c.text, said), c.said.isEmpty());
        EXPECT_EQ(said, c.said);
    }
    // An open month after the closed one is taken whatever the option.
    g.gSysInfo->setOption(QStringLiteral("RegDateRefer"), QStringLiteral("0"));
    g.gSysInfo->setLastClosedPeriod(QStringLiteral("AR"), 0);
    QString said;
    EXPECT_TRUE(typeDate(login.toString(Qt::ISODate) + QStringLiteral("T23:59:59"), said)) << said.toStdString();
}

// An impossible date typed into the card is refused with the card's own
// words, and the field keeps its date.
TEST_F(BillTest, AnImpossibleTypedDateIsRefusedWithTheCardsWords)
{
    open(2);
    const QString before = w->card()->headText(QStringLiteral("dDate"));
    for (const char* typed : {"2026-02-30", "2026-13-01", "30.02.2026"}) {
        SCOPED_TRACE(typed);
        QString refusal;
        // The model is called directly because the editHead helper expects every edit to be
        // accepted. The dates fail in different ways: a day that February lacks, a thirteenth
        // month, and the first again written day first.
        EXPECT_FALSE(w->card()->model().editHead(QStringLiteral("dDate"), QLatin1String(typed), &refusal));
        EXPECT_EQ(refusal, QStringLiteral("该日期不合法，请重新输入。"));
        EXPECT_EQ(w->card()->headText(QStringLiteral("dDate")), before);
    }
}

TEST_F(BillTest, CreditWindowOpensOncePerCustomerCheckOnlyWithACode)
{
    auto modals = std::make_shared<ScriptedModal>();
    g.modalRunner = modals;
    g.gSysInfo->setOption(QStringLiteral("DispInfoONBill"), QStringLiteral("True"));
    open(2);
    // A single window is planned, and its title must already be the customer's name when it opens.
    // The counts of 1 further down all refer to this one opening.
    modals->expect(QStringLiteral("frmKh"), [](QWidget& k) {
        EXPECT_EQ(k.windowTitle(), "东方机电");
        return 1;
    });
    ASSERT_TRUE(editHead("cCusCode", QStringLiteral("C001")));
    EXPECT_EQ(modals->shown().size(), 1) << modals->shown().join(u',').toStdString();
    modals->verifyPlanUsed();

    // Another field does not open it; an empty code neither.
    ASSERT_TRUE(editHead("cMemo", QStringLiteral("货款")));
    QString empty;
    int cancel = 0;
    // The code is emptied first, then the check is run under the customer name's field. Even a
    // customer field must not open the window while there is no code to look up.
    w->card()->setHeadText(QStringLiteral("cCusCode"), QString());
    w->headCellCheck(QStringLiteral("ccusname"), empty, cancel);
    EXPECT_EQ(modals->shown().size(), 1);

    g.gSysInfo->setOption(QStringLiteral("DispInfoONBill"), QStringLiteral("False"));
    ASSERT_TRUE(editHead("cCusCode", QStringLiteral("C005")));
    EXPECT_EQ(modals->shown().size(), 1);
}

TEST_F(BillTest, HeadTaxRateComesFromTheFirstLineOnlyWhileEmpty)
{
    open(2);
    ASSERT_TRUE(editHead("cCusCode", QStringLiteral("C001")));
    click("AddLine");
    click("AddLine");
    ASSERT_TRUE(editBody(2, "iTaxRate", QStringLiteral("6")));
    EXPECT_EQ(w->card()->headText(QStringLiteral("iTaxRate")).toDouble(), 0.0) << "not from the second line";
    ASSERT_TRUE(editBody(1, "iTaxRate", QStringLiteral("13")));
    EXPECT_EQ(w->card()->headText(QStringLiteral("iTaxRate")).toDouble(), 13.0);
    ASSERT_TRUE(editBody(1, "iTaxRate", QStringLiteral("9")));
    EXPECT_EQ(w->card()->headText(QStringLiteral("iTaxRate")).toDouble(), 13.0) << "kept once set";
}

TEST_F(BillTest, KeysActOnlyOnVisibleEnabledButtonsWithTheirExactModifiers)
{
    open(2);
    ASSERT_EQ(w->card()->rowCount(), 0);
    press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(w->card()->rowCount(), 0);
    press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(w->card()->rowCount(), 1);
    press(Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(w->card()->rowCount(), 2);
    press(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_D);
    EXPECT_EQ(w->card()->rowCount(), 2);
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(w->card()->rowCount(), 1);
    // Print is disabled while adding: Ctrl+P says nothing.
    sink().clear();
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(sink().shown().empty());
    // Adding already: F5 finds Add disabled.
    press(Qt::Key_F5);
    EXPECT_EQ(w->iVoucherState, 2);
    w->iVoucherState = 0;
    w->close();

    // With the sales system in use only the audit buttons are offered and
    // the entry keys do nothing.
    const QString link = savedReviewed();
    ASSERT_FALSE(link.isEmpty());
    w->close();
    // A start date for SA puts the sales system in use, so invoices are no longer entered on this
    // card. It is set only after savedReviewed, which still needs the entry buttons to make its
    // invoice.
    g.gSysInfo->setStartDate(QStringLiteral("SA"), CurrentSession().loginDate);
    open(0, 0, link);
    for (const char* key : {"Add", "Modify", "Delete", "Copy", "Save", "Cancel", "AddLine", "DelLine"})
        EXPECT_FALSE(w->button(QLatin1String(key))->isVisible()) << key;
    EXPECT_TRUE(w->button(QStringLiteral("Sign"))->isVisible());
    EXPECT_TRUE(w->button(QStringLiteral("Print"))->isEnabled());
    // F5 and F8 belong to Add and Modify, which are hidden now; the card must neither change its
    // state nor take the entry claim.
    press(Qt::Key_F5);
    press(Qt::Key_F8);
    EXPECT_EQ(w->iVoucherState, 0);
    EXPECT_FALSE(w->entryClaimed());
}

// The writing buttons answer keys too, each shown after the button's tip:
// audit, cancel audit, delete, give up and exit driven from the keyboard.
TEST_F(BillTest, WritingButtonsHaveKeysShownInTheirTips)
{
    const QString link = savedReviewed();
    ASSERT_FALSE(link.isEmpty());
    for (const char* key : {"Sign", "CancelSign", "Delete", "Cancel", "Quit", "Preview", "Output", "Print", "Add", "Modify", "Save"}) {
        SCOPED_TRACE(key);
        QAction* a = w->button(QLatin1String(key));
        ASSERT_TRUE(a);
        const QString keyText = ToolKeyText(QLatin1String(key));
        ASSERT_FALSE(keyText.isEmpty());
        EXPECT_EQ(a->toolTip(), a->text()) << "the action keeps its caption as tip";
        // Hidden buttons, such as the cancel audit of an invoice not yet audited, cannot be
        // hovered over; for them only the key text and the plain tip are checked.
        if (!a->isVisible()) continue;
        QWidget* button = w->toolBar()->widgetForAction(a);
        ASSERT_TRUE(button);
        // The tip with the key is put together when the button is hovered over, so a help event is
        // sent to the button's widget and the shown text is read back. It is hidden afterwards, so
        // the next button cannot pass on an old tip.
        QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &hover);
        EXPECT_EQ(QToolTip::text(), a->text() + QStringLiteral(" (") + keyText + u')');
        QToolTip::hideText();
    }

    // F10 audits, Ctrl+F10 cancels after asking.
    sink().expect(kVoucherQuestion, mb::IdNo);
    press(Qt::Key_F10);
    EXPECT_FALSE(verifier(link).isEmpty()) << sink().prompts().join(u'|').toStdString();
    sink().expect(kCancelQuestion, mb::IdYes);
    press(Qt::Key_F10, Qt::ControlModifier);
    EXPECT_TRUE(verifier(link).isEmpty()) << sink().prompts().join(u'|').toStdString();

    // Ctrl+Delete asks before deleting; No keeps the invoice.
    sink().clear();
    const int stored = invoices();
    sink().expect(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::IdNo);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("单据删除后不能恢复，是否继续？")));
    EXPECT_EQ(invoices(), stored);

    // Esc gives up a change after asking; in view it does nothing.
    press(Qt::Key_F8);
    ASSERT_EQ(w->iVoucherState, 1);
    sink().expect(QStringLiteral("是否放弃该单据的录入？"), mb::IdYes);
    press(Qt::Key_Escape);
    EXPECT_EQ(w->iVoucherState, 0);
    sink().clear();
    press(Qt::Key_Escape);
    EXPECT_TRUE(sink().shown().empty());

    // Ctrl+Q leaves the card.
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(BillTest, OutputWithoutPrintTemplatesSaysSoAndPrintsNothing)
{
    const QString link = savedReviewed();
    w->close();
    // The print templates (iKind other than 0) are moved to another card number, while the display
    // template stays so that the card still opens normally.
    db().exec(QStringLiteral("UPDATE arap_CardTemplate SET cardnum = 'xx' WHERE cardnum = '07' AND iKind <> 0"));
    open(0, 0, link);
    ASSERT_TRUE(w->button(QStringLiteral("Output"))->isEnabled());
    sink().clear();
    click("Output");
    // The whole list is compared: this message is the only one, and no print or file window comes
    // before or after it.
    EXPECT_EQ(sink().prompts(), QStringList{kNoPrintTemplateRight});
}

TEST_F(BillTest, AccountPeriodReferenceIsFilteredOnlyByTypedText)
{
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;
    open(2);
    QString text;
    // The reference is cancelled each time; what matters is the list it would have offered, which
    // the runner keeps. With no text typed it must hold every account period.
    refer->cancel();
    w->headReference(QStringLiteral("caccountpname"), text);
    ASSERT_FALSE(refer->seen().empty());
    EXPECT_EQ(refer->last().kind, 37);
    const int all = db().scalar(QStringLiteral("SELECT COUNT(*) FROM AccountPeriod")).toInt();
    EXPECT_EQ(refer->last().listed.recordCount(), all);

    // A typed text narrows it, bound as a value (a quote is only text).
    w->card()->setHeadText(QStringLiteral("caccountpname"), QStringLiteral("'x"));
    refer->cancel();
    w->headReference(QStringLiteral("caccountpname"), text);
    EXPECT_EQ(refer->last().listed.recordCount(), 0);
}


TEST_F(BillTest, ALineItemWithoutAClassBringsItsClass)
{
    // The item columns on the invoice's display template, shaped as the
    // inventory name column.
    const int vt = db().scalar(QStringLiteral("SELECT VT_ID FROM arap_CardTemplate WHERE cardnum = '07' AND iKind = 0")).toInt();
    // The demo template has no item columns, so each is cloned from cinvname under its own name,
    // 50 further on in position. This must happen before the card opens and reads its template.
    for (const char* field : {"citem_class", "citem_cname", "citemcode", "citemname"})
        db().exec(QStringLiteral("INSERT INTO voucheritems (cardnum, VT_ID, fieldname, cardsection, CardItemName, cCardFormula, "
                                 "iPos, iWidth, iIsNull, numpoint, MaxLength, bCanModify, bRef, bList, bSum, cFieldType, "
                                 "bVisible, cFixLen, cSourceKind, cSource, bValidity, bBuildArch) "
                                 "SELECT cardnum, VT_ID, ?, cardsection, ?, cCardFormula, iPos + 50, iWidth, iIsNull, numpoint, "
                                 "MaxLength, bCanModify, bRef, bList, bSum, cFieldType, bVisible, cFixLen, cSourceKind, cSource, "
                                 "bValidity, bBuildArch FROM voucheritems WHERE VT_ID = ? AND lower(fieldname) = 'cinvname'"),
                  {QString::fromLatin1(field), QString::fromLatin1(field), vt});
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;
    open(2);
    click("AddLine");
    const int column = w->card()->model().bodyColumn(QStringLiteral("citemcode"));
    ASSERT_GE(column, 0);
    QString text;
    refer->choose(QString());
    // Only the item code comes back through text; the reference writes the class, the class name
    // and the item name into the line itself. The class name is then compared with the one fitem
    // keeps for that class.
    w->bodyReference(1, column, text);
    ASSERT_FALSE(refer->seen().empty());
    ASSERT_FALSE(text.isEmpty()) << "an item chosen";
    const QString itemClass = w->card()->bodyText(1, QStringLiteral("citem_class"));
    ASSERT_FALSE(itemClass.isEmpty());
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("citem_cname")),
              db().scalar(QStringLiteral("SELECT citem_name FROM fitem WHERE citem_class = ?"), {itemClass}).toString());
    EXPECT_FALSE(w->card()->bodyText(1, QStringLiteral("citemname")).isEmpty());
}

TEST_F(BillTest, ThePrintOnA4BreaksNoAmountOverLines)
{
    open(2);
    // Amounts of eight figures and more on every line.
    ASSERT_TRUE(editHead("cCusCode", QStringLiteral("C001")));
    // Each line comes to 12345.5 × 26000 = 320,983,000 before tax and 362,710,790 with 13 %, wide
    // enough to break in a column that is laid out too narrow.
    for (int line = 1; line <= 3; ++line) {
        click("AddLine");
        ASSERT_TRUE(editBody(line, "cInvCode", QStringLiteral("R001")));
        ASSERT_TRUE(editBody(line, "iTaxRate", QStringLiteral("13")));
        ASSERT_TRUE(editBody(line, "iQuantity", QStringLiteral("12345.5")));
        ASSERT_TRUE(editBody(line, "iUnitPrice", QStringLiteral("26000")));
    }
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join(u'|').toStdString();
    // The document is built from the saved card and its chosen print template without any dialog,
    // so the layout can be measured cell by cell.
    const print::ReportDocument doc = CardPrintDocument(*w, db());
    ExpectReadableOnA4(doc);
    SavePrintedPage(doc, "sales-invoice-print-a4.png");
    EXPECT_FALSE(doc.spec().title.isEmpty()) << "the PDF carries a title";
}

TEST_F(BillTest, TheCursorGoesToTheNewNumberAndToTheFieldARefusalNames)
{
    open(2);
    ASSERT_TRUE(started);
    // A new card: its number is selected, so what is typed replaces it.
    auto* number = qobject_cast<QLineEdit*>(w->card()->headEditor(QStringLiteral("cSBVCode")));
    ASSERT_TRUE(number);
    // focusWidget() names the child that has the focus within the window, or would get it, so the
    // check does not depend on the window being active on the desktop.
    EXPECT_EQ(w->focusWidget(), number);
    EXPECT_FALSE(number->text().isEmpty());
    EXPECT_EQ(number->selectedText(), number->text());

    // Lines without a customer: the refusal names it, the cursor is there
    // with its text selected.
    click("AddLine");
    ASSERT_TRUE(editBody(1, "cInvCode", QStringLiteral("R001")));
    ASSERT_TRUE(editBody(1, "iQuantity", QStringLiteral("2")));
    ASSERT_TRUE(editBody(1, "iUnitPrice", QStringLiteral("5")));
    auto* customer = qobject_cast<QLineEdit*>(w->card()->headEditor(QStringLiteral("cCusCode")));
    ASSERT_TRUE(customer);
    // The cursor is put elsewhere on purpose: only then does finding it in the customer field
    // prove that the refusal moved it there.
    number->setFocus();
    sink().clear();
    click("Save");
    EXPECT_EQ(w->iVoucherState, 2);
    ASSERT_TRUE(sink().sawPrompt(QStringLiteral("客户"))) << sink().prompts().join(u'|').toStdString();
    EXPECT_EQ(w->focusWidget(), customer);

    // Saved, the card is browsed: the keyboard is in its lines, which show it.
    ASSERT_TRUE(editHead("cCusCode", QStringLiteral("C001")));
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join(u'|').toStdString();
    // After the save the head is no longer being typed in, so the focus has to leave the customer
    // field, where the refusal had put it, for the grid.
    EXPECT_EQ(w->focusWidget(), w->card()->grid());
}

}  // namespace
}  // namespace arap::test
