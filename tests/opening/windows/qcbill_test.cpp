// The opening sales invoice card on the demo company: an invoice of two
// lines added from the opening list's chooser, saved and signed as an
// opening balance, renumbered and deleted; kinds shown only; the new
// date; lines without inventory; navigation among opening invoices of the
// kind; the red title; the refusals of a settled invoice; and the field
// events: account, item and date rules, customer to account to currency,
// row 1's tax rate, a new line's defaults, the number rule.
#include "documents/windows/frmTypeSel.h"
#include "opening/windows/frmBegin.h"
#include "opening/windows/frmQcBill.h"
#include "opening/windows/frmbFilter.h"
#include "platform/db/Db.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/MessageBox.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <tuple>

namespace arap::test {
namespace {

const QString kOpeningDay = QStringLiteral("2024-12-31");

// Each test works on at most one card, held in w: open replaces it, the other helpers act on it,
// and TearDown closes it. A helper called before open would go through a null w, so a test opens
// its card first.
class QcBillTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        // The two account rows written next fix what the customer rules can find: 112201 for the
        // blank currency and 112202 for 美元. The tests expect exactly these codes, so a change here
        // has to be followed there.
        loginSupervisor(QStringLiteral("AR"));
        // The side's receivable accounts by currency.
        for (const auto& [num, code, currency] : {std::tuple{"31", "112201", ""}, std::tuple{"32", "112202", "美元"}})
            db().exec("UPDATE Ap_InputCode SET cArCode = ?, cArCodeName = ? WHERE cNum = ?",
                      {QString::fromLatin1(code), QString::fromUtf8(currency), QString::fromLatin1(num)});
    }
    // The card goes before the base fixture ends the session. Left to the destructor, w would
    // outlive the base TearDown and be destroyed only after it.
    void TearDown() override
    {
        close();
        DemoSessionFixture::TearDown();
    }
    // Does nothing without a card, so open and TearDown can both call it at any time. The state is
    // set back to browse first, because a card closed while adding or modifying would ask about
    // the unsaved entry and no answer is prepared.
    void close()
    {
        if (!w) return;
        w->iVoucherState = 0;  // no question
        w->close();
        w.reset();
    }
    // The card of the kind ("26" ... "29", red or blue) in a state.
    frmQcBill& open(int state, const QString& type = QStringLiteral("26"), const QString& link = QString(), bool blue = true)
    {
        // The previous card is closed before the next is built, so two cards never stand side by
        // side and a test may call open repeatedly. References taken from an earlier open are dead
        // after this.
        close();
        // Kind to card number and the blue VoucherType; red is one more. Kind 26 gives 0 in blue
        // and 1 in red, kind 27 gives 2 and 3. A kind missing here would get an empty card number
        // and base 0.
        static const QHash<QString, std::pair<QString, int>> cards{
            {"26", {"BS02", 0}}, {"27", {"BS01", 2}}, {"28", {"15", 7}}, {"29", {"14", 5}}};
        w = std::make_unique<frmQcBill>();
        w->cVouchType = type;
        w->sCardNum = cards.value(type).first;
        w->VoucherType = cards.value(type).second + (blue ? 0 : 1);
        w->bDir = blue;
        // The state asked for, which Start need not grant: without a display template a card
        // opened with 2 ends at 0. Tests therefore look at iVoucherState after open.
        w->iVoucherState = state;
        w->LinkID = link;
        // Start takes no arguments, so kind, colour, state and key have to be in the fields by
        // now. Its result is only kept: the card is shown either way, and a test that cares checks
        // started itself.
        started = w->Start();
        w->show();
        QApplication::processEvents();
        return *w;
    }
    QAction* button(const char* key) { return w->button(QLatin1String(key)); }
    // A button the card doesn't have counts as disabled, and in visible as hidden, so the
    // navigation and kind tests can ask for any key without a null check.
    bool enabled(const char* key) { return button(key) && button(key)->isEnabled(); }
    bool visible(const char* key) { return button(key) && button(key)->isVisible(); }
    // The check comes first because triggering a disabled action does nothing, and the test would
    // then fail somewhere later. The assertion leaves only this helper, not the calling test. A
    // test that clicks thereby also claims that the button is enabled.
    void click(const char* key)
    {
        ASSERT_TRUE(enabled(key)) << key;
        button(key)->trigger();
        QApplication::processEvents();
    }
    // Goes through the model's edit, which can refuse and which sets off what follows from the
    // field: entering C001 also brings the account 112201. Tests that want a bare value without
    // those steps use setHeadText instead.
    bool edit(const char* key, const QString& text)
    {
        QString refusal;
        const bool ok = w->card()->model().editHead(QLatin1String(key), text, &refusal);
        EXPECT_TRUE(ok) << key << ": " << refusal.toStdString() << " " << said().toStdString();
        return ok;
    }
    // Lines count from 1. The key is turned into a column first, as the model addresses body cells
    // by column number; a negative column means the card has no such field.
    bool editLine(int line, const char* key, const QString& text)
    {
        const int column = w->card()->model().bodyColumn(QLatin1String(key));
        EXPECT_GE(column, 0) << key;
        QString refusal;
        const bool ok = w->card()->model().editBody(line, column, text, &refusal);
        EXPECT_TRUE(ok) << key << ": " << refusal.toStdString() << " " << said().toStdString();
        return ok;
    }
    // A head field's check as the card control raises it: taken, and what was said.
    bool check(const QString& key, QString& value)
    {
        // Emptied first, so that said() afterwards holds this check's words alone. The event is
        // called directly and may rewrite the value, but the cell is not written: a caller that
        // wants the value in the head sets it afterwards.
        sink().clear();
        int cancel = 0;
        w->headCellCheck(key, value, cancel);
        return cancel == 0;
    }
    bool checkLine(int line, const QString& key, QString& value)
    {
        // As with the head check, the line's own cell is left to the caller, while fields that
        // follow from it, such as an account's name and currency, are filled by the event.
        sink().clear();
        int cancel = 0;
        w->bodyCellCheck(value, cancel, line, w->card()->model().bodyColumn(key));
        return cancel == 0;
    }
    QString head(const char* key) { return w->card()->headText(QLatin1String(key)); }
    QString line(int n, const char* key) { return w->card()->bodyText(n, QLatin1String(key)); }
    // All prompts since the last clear, joined by a bar; empty when nothing was said. Comparing
    // the whole string with one text therefore also proves that no second message appeared.
    QString said() { return sink().prompts().join(u'|'); }
    void addLine(const QString& inventory, const QString& qty, const QString& price)
    {
        click("AddLine");
        const int n = w->card()->rowCount();
        editLine(n, "cInvCode", inventory);
        editLine(n, "iQuantity", qty);
        editLine(n, "iUnitPrice", price);
    }
    // An invoice of C001 with two lines, saved; its key.
    QString enterAndSave(const QString& number = QString())
    {
        // The card has to be in the adding state already. The lines come to 2 × 2600 = 5200 and 1
        // × 1980. An empty number leaves the drawn one in place, and the returned key is the one
        // the card holds after the save.
        edit("cCusCode", QStringLiteral("C001"));
        addLine(QStringLiteral("P001"), QStringLiteral("2"), QStringLiteral("2600"));
        addLine(QStringLiteral("P005"), QStringLiteral("1"), QStringLiteral("1980"));
        if (!number.isEmpty()) w->card()->setHeadText(QStringLiteral("csbvcode"), number);
        click("Save");
        EXPECT_EQ(w->iVoucherState, 0) << said().toStdString();
        return w->LinkID;
    }
    // The period 0 rows of the receivable detail under this number. There is one for each invoice
    // line, so the two-line invoice gives 2, and 0 shows that the rows were deleted or moved to
    // another number.
    int openingRows(const QString& number)
    {
        return db().scalar("SELECT COUNT(*) FROM Ap_Detail WHERE iPeriod = 0 AND cVouchID = ?", {number}).toInt();
    }
    // Counts every sales invoice, daily ones and the demo company's own included, so tests compare
    // it with a count taken beforehand.
    int invoices() { return db().scalar("SELECT COUNT(*) FROM SaleBillVouch").toInt(); }
    // The rule is keyed by the kind, 26 or 27, not by card numbers such as BS02. Both kinds change
    // together, and tests set it before opening the card so that the first drawn number already
    // follows it.
    void numberRule(bool manual, bool retake)
    {
        db().exec("UPDATE arap_NumberRule SET bManual = ?, bRetake = ? WHERE CardNumber IN ('26', '27')",
                  {manual ? 1 : 0, retake ? 1 : 0});
    }
    void picture(const QString& name)
    {
        // Without the variable the helper does nothing, so an ordinary run writes no files. With
        // it, the window is resized and keeps that size for the rest of the test.
        if (!qEnvironmentVariableIsSet("ARAP_SCREENSHOTS")) return;
        w->resize(1280, 720);
        QApplication::processEvents();
        w->grab().save(QDir(qEnvironmentVariable("ARAP_SCREENSHOTS")).filePath(name));
    }

    std::unique_ptr<frmQcBill> w;
    bool started = false;
};

// Added, saved: signed as an opening balance in period 0, the lines'
// income account the customer's; renumbered on Modify: the rows move to
// the new number in one write; deleted with them.
TEST_F(QcBillTest, AddSaveRenumberAndDelete)
{
    // Manual numbering without retake is the one rule under which a typed number survives; under
    // the others QC-NEW would be replaced at the save below.
    numberRule(true, false);
    open(2);
    ASSERT_TRUE(started);
    ASSERT_EQ(w->iVoucherState, 2);
    // Adding holds the claim AR0306 for as long as the entry lasts. The save has to give it back,
    // which entryClaimed shows further down, and so does the delete at the end.
    EXPECT_TRUE(claimsHeld().contains("AR0306"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("期初销售发票"));
    EXPECT_EQ(w->property("HelpContextID").toLongLong(), 34001007);
    EXPECT_EQ(head("bfirst"), QStringLiteral("1"));
    EXPECT_FALSE(head("cunitname").isEmpty());
    EXPECT_FALSE(head("csbvcode").isEmpty()) << "a number from the rule";
    EXPECT_FALSE(w->showTemplates()->isVisible()) << "the template lists stay hidden";
    EXPECT_FALSE(w->card()->model().canEdit(w->card()->voucherField(QStringLiteral("cdlcode"))));
    const int before = invoices();
    edit("cCusCode", QStringLiteral("C001"));
    EXPECT_EQ(head("cheadcode"), QStringLiteral("112201")) << "the customer's receivable account";
    addLine(QStringLiteral("P001"), QStringLiteral("2"), QStringLiteral("2600"));
    addLine(QStringLiteral("P005"), QStringLiteral("1"), QStringLiteral("1980"));
    EXPECT_EQ(line(2, "cincomesub"), QStringLiteral("112201"));
    picture("opening-invoice-adding.png");
    // Read before the save, so that the comparison with cVouchID proves that the number shown
    // while adding is the one stored.
    const QString number = head("csbvcode");
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
    picture("opening-invoice-viewing.png");
    EXPECT_FALSE(w->entryClaimed());
    EXPECT_EQ(invoices(), before + 1);
    EXPECT_EQ(w->cVouchID, number);
    EXPECT_EQ(db().scalar("SELECT bFirst FROM SaleBillVouch WHERE SBVID = ?", {w->LinkID.toLongLong()}).toInt(), 1);
    EXPECT_FALSE(db().scalar("SELECT cVerifier FROM SaleBillVouch WHERE SBVID = ?", {w->LinkID.toLongLong()})
                     .toString().isEmpty()) << "signed";
    EXPECT_EQ(openingRows(number), 2) << "one row a line";
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM SaleBillVouchs WHERE SBVID = ? AND cIncomeSub = '112201'",
                          {w->LinkID.toLongLong()}).toInt(), 2);

    // Modify starts from the card just saved. After the second save the old number must have no
    // period 0 rows and the new one both: 0 and 2. Rows left under the old number would count the
    // invoice twice in the opening balance.
    click("Modify");
    ASSERT_EQ(w->iVoucherState, 1);
    w->card()->setHeadText(QStringLiteral("csbvcode"), QStringLiteral("QC-NEW"));
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
    EXPECT_EQ(w->cVouchID, QStringLiteral("QC-NEW"));
    EXPECT_EQ(openingRows(number), 0);
    EXPECT_EQ(openingRows(QStringLiteral("QC-NEW")), 2);

    // The answer is queued before the click, because the question is asked while the click runs.
    // No must leave the invoice in place; only the second round, answered Yes, removes it together
    // with its detail rows.
    sink().expect(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::IdNo);
    click("Delete");
    EXPECT_EQ(invoices(), before + 1);
    sink().expect(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::IdYes);
    click("Delete");
    EXPECT_EQ(invoices(), before);
    EXPECT_EQ(openingRows(QStringLiteral("QC-NEW")), 0);
    EXPECT_FALSE(claimsHeld().contains("AR0306"));
}

// Kinds 28 and 29 are shown only; 26 and 27 too once the first month is
// closed: no entry button shows, F5 adds nothing.
TEST_F(QcBillTest, EntryOnlyForSpecialAndOrdinaryWhileTheFirstMonthIsOpen)
{
    // Kind, whether the first month is closed, and whether entry is expected. Only the first two
    // rows allow it: the kind and the open month are both needed.
    const struct {
        const char* type;
        bool closed;
        bool entry;
    } cases[] = {{"26", false, true}, {"27", false, true}, {"28", false, false},
                 {"29", false, false}, {"26", true, false}, {"27", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " closed " << c.closed);
        // Closing up to the first period is the smallest closing that ends opening entry; 0 stands
        // for nothing closed. It is set before open so that the card is built under it.
        g.gSysInfo->setLastClosedPeriod("AR", c.closed ? g.gSysInfo->FirstPeriod("AR") : 0);
        open(0, QString::fromLatin1(c.type));
        for (const char* key : {"Add", "Modify", "Delete", "Copy", "AddLine", "DelLine", "Save", "Cancel", "S0", "S1"})
            EXPECT_EQ(visible(key), c.entry) << key;
        EXPECT_EQ(enabled("Add"), c.entry);
        EXPECT_TRUE(visible("Update") && visible("Quit"));
        // The key goes to the window itself, so the result doesn't depend on focus. It has to obey
        // the same rule as the Add button: state 2 where entry is allowed, otherwise still 0.
        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &f5);
        EXPECT_EQ(w->iVoucherState, c.entry ? 2 : 0);
    }
    // The last case leaves the month closed, so the setting is put back.
    g.gSysInfo->setLastClosedPeriod("AR", 0);
}

// A new invoice is dated the day before the first period.
TEST_F(QcBillTest, ANewInvoiceIsDatedTheDayBeforeTheFirstPeriod)
{
    // A calendar whose periods are the months of the given year, which lets the date rule be
    // checked apart from the demo company's settings.
    const auto firstDay = [](int year) {
        return [year](int period) { return QDate(year, period, 1); };
    };
    // A start in March 2008 falls in the year asked for, so period 3 counts: its first day,
    // 2008-03-01, less one day is 2008-02-29, as 2008 is a leap year. With no valid start date the
    // rule falls back to period 1, like a start in an earlier year.
    EXPECT_EQ(frmQcBill::DayBeforeFirstPeriod(2008, QDate(2008, 3, 1), firstDay(2008)), QDate(2008, 2, 29));
    EXPECT_EQ(frmQcBill::DayBeforeFirstPeriod(2008, QDate(2007, 6, 1), firstDay(2008)), QDate(2007, 12, 31))
        << "a start in an earlier year: the day before period 1";
    EXPECT_EQ(frmQcBill::DayBeforeFirstPeriod(2008, QDate(), firstDay(2008)), QDate(2007, 12, 31));

    // On the demo company (started in the login year) and on a copy.
    const QDate start = g.gSysInfo->StartDate();
    const QString expected = g.gPubSvc->PeriodFirstDate(start.month()).addDays(-1).toString("yyyy-MM-dd");
    open(2);
    EXPECT_EQ(head("ddate"), expected);
    enterAndSave();
    // A copy is a new entry: it gets the opening date and a number of its own, and it doesn't
    // inherit the signature that the save gave its source.
    click("Copy");
    ASSERT_EQ(w->iVoucherState, 2);
    EXPECT_EQ(head("ddate"), expected);
    EXPECT_TRUE(head("cverifier").isEmpty());
    EXPECT_EQ(head("bfirst"), QStringLiteral("1"));
    EXPECT_FALSE(head("csbvcode").isEmpty());
    EXPECT_NE(head("csbvcode"), w->cVouchID);
}

// Lines without inventory: empty ones go at the save, one with an amount
// is refused with its line; a line's item and account currency are checked.
TEST_F(QcBillTest, TheSaveChecksTheLines)
{
    open(2);
    edit("cCusCode", QStringLiteral("C001"));
    addLine(QStringLiteral("P001"), QStringLiteral("1"), QStringLiteral("100"));
    click("AddLine");  // left empty
    addLine(QStringLiteral("P005"), QStringLiteral("1"), QStringLiteral("50"));
    click("AddLine");
    w->card()->setBodyText(4, QStringLiteral("iQuantity"), QStringLiteral("3"));
    const int before = invoices();
    click("Save");
    EXPECT_EQ(w->iVoucherState, 2);
    EXPECT_EQ(said(), QStringLiteral("第4行存货不能为空。"));
    EXPECT_EQ(invoices(), before);
    EXPECT_EQ(w->card()->rowCount(), 4) << "nothing removed while refused";

    w->card()->setBodyText(4, QStringLiteral("iQuantity"), QString());
    db().exec("UPDATE code SET cass_item = '01' WHERE ccode = '112201'");
    w->card()->setBodyText(3, QStringLiteral("citem_class"), QStringLiteral("01"));
    sink().clear();
    click("Save");
    EXPECT_EQ(said(), QStringLiteral("第2行科目为项目核算，请输入项目。")) << "counted after the empty lines went";
    EXPECT_EQ(w->card()->rowCount(), 2);
    w->card()->setBodyText(2, QStringLiteral("citem_class"), QString());

    w->card()->setBodyText(1, QStringLiteral("cincomesub"), QStringLiteral("112202"));
    sink().clear();
    click("Save");
    EXPECT_EQ(said(), QStringLiteral("第1行科目相关的币种与表头的币种不符！"));
    w->card()->setBodyText(1, QStringLiteral("cincomesub"), QStringLiteral("112201"));
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
    EXPECT_EQ(invoices(), before + 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM SaleBillVouchs WHERE SBVID = ?", {w->LinkID.toLongLong()}).toInt(), 2);
    EXPECT_FALSE(db().scalar("SELECT cAccountPDate FROM SaleBillVouch WHERE SBVID = ?", {w->LinkID.toLongLong()})
                     .toString().isEmpty()) << "a due date";
}

// Navigation keeps to the opening invoices of the card's kind and colour;
// a red invoice's title is red; the list's key "0" shows the card without
// a message, a key that vanished says so once.
TEST_F(QcBillTest, NavigationTitleAndKeys)
{
    // Five invoices are built: two blue opening ones of kind 26, one made daily, one of kind 27
    // and one red. Only the first two belong to one navigation range.
    open(2);
    const QString first = enterAndSave();
    click("Add");
    const QString second = enterAndSave();
    click("Add");
    const QString daily = enterAndSave();
    // A daily invoice of the kind lies outside.
    db().exec("UPDATE SaleBillVouch SET bFirst = 0 WHERE SBVID = ?", {daily.toLongLong()});
    open(2, "27");
    const QString ordinary = enterAndSave();
    open(2, "26", QString(), false);
    edit("cCusCode", QStringLiteral("C001"));
    // A red invoice carries a negative quantity at a positive price: -1 × 2600 = -2600.
    addLine(QStringLiteral("P001"), QStringLiteral("-1"), QStringLiteral("2600"));
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
    const QString red = w->LinkID;
    EXPECT_EQ(w->titleLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    picture("opening-invoice-red.png");

    // On the first of the two there is nothing before it; one step forward reaches the second, and
    // there the range ends. This also relies on the demo company having no blue opening invoice of
    // kind 26 of its own.
    open(0, "26", first);
    EXPECT_NE(w->titleLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_FALSE(enabled("First") || enabled("Previous"));
    click("Next");
    EXPECT_EQ(w->LinkID, second);
    EXPECT_FALSE(enabled("Next") || enabled("Last")) << "the daily " << daily.toStdString() << ", the ordinary "
                                                     << ordinary.toStdString() << " and the red " << red.toStdString()
                                                     << " lie outside";
    click("First");
    EXPECT_EQ(w->LinkID, first);
    open(0, "26", red, false);
    EXPECT_FALSE(enabled("First") || enabled("Next")) << "the only red one";

    // Cleared so that the check covers the opening alone. Key 0 ends with an empty LinkID and
    // silence; the key 999999, which no invoice has, must give exactly one message.
    sink().clear();
    open(0, "26", QStringLiteral("0"));
    EXPECT_TRUE(sink().shown().empty()) << said().toStdString();
    EXPECT_TRUE(w->LinkID.isEmpty());
    open(0, "26", QStringLiteral("999999"));
    EXPECT_EQ(said(), QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。"));
    EXPECT_EQ(sink().shown().size(), 1u);
}

// Modify and Delete of a settled invoice are refused with their text and
// leave no claim.
TEST_F(QcBillTest, ASettledInvoiceIsNeitherModifiedNorDeleted)
{
    open(2);
    const QString link = enterAndSave();
    // Only the line with the lowest AutoID gets a settled amount. One settled line out of two is
    // enough to lock the whole invoice.
    db().exec("UPDATE SaleBillVouchs SET iMoneySum = 10 WHERE AutoID = (SELECT MIN(AutoID) FROM SaleBillVouchs WHERE SBVID = ?)",
              {link.toLongLong()});
    const int before = invoices();
    for (const char* key : {"Modify", "Delete"}) {
        SCOPED_TRACE(key);
        sink().clear();
        // The buttons stay enabled on a settled invoice; the refusal comes after the click. For
        // Delete it comes before the confirming question, as said() must hold the refusal alone.
        click(key);
        EXPECT_EQ(w->iVoucherState, 0);
        EXPECT_EQ(said(), QStringLiteral("该单据本年或上年已做过核销或其他处理。"));
        EXPECT_FALSE(claimsHeld().contains("AR0306"));
    }
    EXPECT_EQ(invoices(), before);
}

// Without a display template of the card number nothing is added or
// copied: the template-rights text, browse state, no claim.
TEST_F(QcBillTest, WithoutADisplayTemplateNothingIsAddedOrCopied)
{
    open(2);
    const QString link = enterAndSave();
    // The invoice had to be saved while the template existed. The card is closed before the
    // template row goes, so the next one is opened without it.
    close();
    db().exec("DELETE FROM arap_CardTemplate WHERE cardnum = 'BS02' AND iKind = 0");
    sink().clear();
    open(2, "26", link);
    EXPECT_EQ(w->iVoucherState, 0);
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("对不起,您没有使用该单据模版的权限!"))) << said().toStdString();
    EXPECT_FALSE(claimsHeld().contains("AR0306"));
    for (const char* key : {"Add", "Copy"}) {
        SCOPED_TRACE(key);
        sink().clear();
        // Both buttons are still enabled, as click demands, so the template is checked when the
        // action runs and not only when the card opens.
        click(key);
        EXPECT_EQ(w->iVoucherState, 0);
        EXPECT_EQ(said(), QStringLiteral("对不起,您没有使用该单据模版的权限!"));
        EXPECT_FALSE(claimsHeld().contains("AR0306"));
    }
}

// The head's account, item and date rules, each text.
TEST_F(QcBillTest, TheHeadRulesAndTheirTexts)
{
    open(2);
    db().exec("UPDATE code SET cass_item = '01' WHERE ccode = '112201'");
    // The first day of the first period serves as the boundary: a date on that day is already
    // refused, so an opening invoice has to be strictly earlier.
    const int firstPeriod = g.gSysInfo->FirstPeriod();
    const QString inFirst = g.gPubSvc->PeriodFirstDate(firstPeriod).toString("yyyy-MM-dd");
    // The order of the cases matters, since a value that is taken stays in the head. Item 001 is
    // refused while no account has set an item class; once 112201 is in, the item rules apply, 999
    // is unknown and the name 新厂房建设 brings code 001.
    const struct {
        const char* key;
        QString typed;
        QString refusal;  // empty: taken
    } cases[] = {
        {"cheadcode", "9999", "该科目不合法，请重新输入。"},
        {"cheadcode", "1122", "该科目非末级，请重新输入。"},
        {"cheadcode", "1123", "此处应为应收系统受控科目，请重新输入。"},
        {"citemcode", "001", "项目大类为空，不能输入项目。"},
        {"cheadcode", "112201 人民币", ""},
        {"citemcode", "999", "该项目不合法，请重新输入。"},
        {"citemname", "新厂房建设", ""},
        {"ddate", "2024-02-30", "该日期不合法，请重新输入。"},
        {"ddate", inFirst, "日期应小于系统启用日期，请重新输入。"},
        {"ddate", "2026-01-05", "日期应小于系统启用日期，请重新输入。"},
        {"ddate", "2024-11-30T08:00:00", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.typed.toStdString());
        // A copy, because the check may rewrite it: 112201 人民币 is typed, and the head ends up with
        // 112201 and the name in its own field.
        QString value = c.typed;
        const bool taken = check(QLatin1String(c.key), value);
        EXPECT_EQ(taken, c.refusal.isEmpty());
        EXPECT_EQ(said(), c.refusal);
        // Looked at only after a refusal; for a value that was taken the list is empty and has no
        // last entry.
        if (!c.refusal.isEmpty()) EXPECT_EQ(sink().shown().back().flags, mb::Information);
        if (taken) w->card()->setHeadText(QLatin1String(c.key), value);
    }
    EXPECT_EQ(head("cheadcode"), QStringLiteral("112201"));
    EXPECT_EQ(head("ccode_name"), QStringLiteral("人民币"));
    EXPECT_EQ(head("citem_class"), QStringLiteral("01"));
    EXPECT_EQ(head("citemcode"), QStringLiteral("001"));
    EXPECT_EQ(head("citemname"), QStringLiteral("新厂房建设"));
    EXPECT_EQ(head("ddate"), QStringLiteral("2024-11-30T08:00:00")) << "the value stays as typed";

    // A new line takes the head's account and item.
    click("AddLine");
    EXPECT_EQ(line(1, "cincomesub"), QStringLiteral("112201"));
    EXPECT_EQ(line(1, "ccode_name"), QStringLiteral("人民币"));
    EXPECT_EQ(line(1, "citem_class"), QStringLiteral("01"));
    EXPECT_FALSE(line(1, "citem_cname").isEmpty());
    EXPECT_EQ(line(1, "citemcode"), QStringLiteral("001"));
    EXPECT_EQ(line(1, "citemname"), QStringLiteral("新厂房建设"));

    // Clearing the account clears its name, class and item.
    QString none;
    // Only the check is called, and nothing is written by the test, so the clearing of the
    // dependent fields is the event's own work.
    EXPECT_TRUE(check("cheadcode", none));
    EXPECT_TRUE(head("ccode_name").isEmpty());
    EXPECT_TRUE(head("citem_class").isEmpty());
    EXPECT_TRUE(head("citemcode").isEmpty() && head("citemname").isEmpty());
    click("AddLine");
    EXPECT_TRUE(line(2, "cincomesub").isEmpty());
    EXPECT_TRUE(line(2, "citem_class").isEmpty());

    // The date of a side started before the login year: the year-start text.
    g.gSysInfo->setStartDate("AR", QDate(DemoSessionFixture::kYear - 1, 6, 1));
    // The same date as refused above, but with the side's start moved to the year before the login
    // year, so the text must name the start of the year instead of the start date.
    QString late = inFirst;
    EXPECT_FALSE(check("ddate", late));
    EXPECT_EQ(said(), QStringLiteral("日期应小于本会计年度的期初，请重新输入。"));
}

// A customer brings its receivable account in the invoice's currency; an
// account kept in a currency makes it the invoice's, with its rate; a
// line's account makes its currency the line's.
TEST_F(QcBillTest, CustomerAccountCurrencyAndRate)
{
    open(2);
    EXPECT_FALSE(w->card()->model().canEdit(w->card()->voucherField(QStringLiteral("iexchrate"))));
    edit("cCusCode", QStringLiteral("C001"));
    EXPECT_EQ(head("cheadcode"), QStringLiteral("112201"));
    EXPECT_EQ(head("ccode_name"), QStringLiteral("人民币"));
    // The account decides the currency: 112202 is kept in 美元, so the head turns to it and the
    // rate, locked under the home currency, can be edited.
    edit("cheadcode", QStringLiteral("112202"));
    EXPECT_EQ(head("cexch_name"), QStringLiteral("美元"));
    EXPECT_TRUE(w->card()->model().canEdit(w->card()->voucherField(QStringLiteral("iexchrate"))));
    // With the currency the customer's account in it.
    edit("cCusCode", QStringLiteral("C001"));
    // The same customer now gives another account, because the lookup uses the invoice's currency:
    // 112201 while it was the home currency, 112202 now that it is 美元.
    EXPECT_EQ(head("cheadcode"), QStringLiteral("112202"));

    click("AddLine");
    QString account = QStringLiteral("112203");
    // The line takes a 欧元 account under a 美元 head without complaint; agreement with the head's
    // currency is tested at the save, not at the cell.
    EXPECT_TRUE(checkLine(1, "cincomesub", account)) << said().toStdString();
    w->card()->setBodyText(1, QStringLiteral("cincomesub"), account);
    EXPECT_EQ(line(1, "cexch_name"), QStringLiteral("欧元"));
    EXPECT_EQ(line(1, "ccode_name"), QStringLiteral("欧元"));
    QString bad = QStringLiteral("6001");
    EXPECT_FALSE(checkLine(1, "cincomesub", bad));
    EXPECT_EQ(said(), QStringLiteral("此处应为应收系统受控科目，请重新输入。"));
    // A free item on a line without inventory is said, not refused.
    if (w->card()->model().bodyColumn(QStringLiteral("cfree1")) >= 0) {
        QString free = QStringLiteral("x");
        EXPECT_TRUE(checkLine(1, "cfree1", free));
        EXPECT_EQ(said(), QStringLiteral("请先录入存货!"));
    }
}

// Row 1's tax rate fills an empty head rate; later rows never do.
TEST_F(QcBillTest, RowOnesTaxRateFillsAnEmptyHeadRate)
{
    open(2);
    edit("cCusCode", QStringLiteral("C001"));
    w->card()->setHeadText(QStringLiteral("itaxrate"), QString());
    // The line keys: Ctrl+I adds, Ctrl+D deletes.
    for (const auto& [key, rows] : {std::pair{Qt::Key_I, 1}, std::pair{Qt::Key_I, 2}, std::pair{Qt::Key_D, 1},
                                    std::pair{Qt::Key_I, 2}}) {
        // Sent to the window itself. The row counts run 1, 2, 1, 2, which leaves two lines for the
        // steps below.
        QKeyEvent e(QEvent::KeyPress, key, Qt::ControlModifier);
        QApplication::sendEvent(w.get(), &e);
        EXPECT_EQ(w->card()->rowCount(), rows);
    }
    editLine(1, "cInvCode", QStringLiteral("P001"));
    editLine(2, "cInvCode", QStringLiteral("P005"));
    // Emptied again after the inventories are entered, so the rates typed next meet an empty head
    // whatever those edits put there.
    w->card()->setHeadText(QStringLiteral("itaxrate"), QString());
    editLine(2, "iTaxRate", QStringLiteral("9"));
    EXPECT_TRUE(head("itaxrate").isEmpty()) << "row 2 leaves it";
    editLine(1, "iTaxRate", QStringLiteral("13"));
    EXPECT_EQ(head("itaxrate").toDouble(), 13.0);
    editLine(1, "iTaxRate", QStringLiteral("6"));
    EXPECT_EQ(head("itaxrate").toDouble(), 13.0) << "a head rate once set stays";
}

// The number event keeps a typed number only under manual numbering
// without retake; an empty field or the drawn number is replaced.
TEST_F(QcBillTest, TheNumberKeptOrReplaced)
{
    // Only the first case keeps MY-1. With retake the field can be edited, yet the number is still
    // replaced; an empty or untouched field is replaced even under manual numbering.
    const struct {
        bool manual, retake;
        QString typed;  // empty: the field emptied; "=": left as drawn
        bool kept;
    } cases[] = {
        {true, false, "MY-1", true}, {true, true, "MY-1", false}, {false, false, "MY-1", false},
        {true, false, "", false},    {true, false, "=", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.manual << c.retake << c.typed.toStdString());
        numberRule(c.manual, c.retake);
        open(2);
        const QString drawn = head("csbvcode");
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_EQ(w->card()->model().canEdit(w->card()->voucherField(QStringLiteral("csbvcode"))), c.manual || c.retake);
        // Written directly and not through the model's edit, since with both flags off the field
        // is locked.
        if (c.typed != QLatin1String("=")) w->card()->setHeadText(QStringLiteral("csbvcode"), c.typed);
        w->numberWanted();
        const QString now = head("csbvcode");
        if (c.kept) EXPECT_EQ(now, c.typed);
        else EXPECT_FALSE(now.isEmpty() || now == QLatin1String("MY-1"));
    }
}

// The clerk's path: 期初余额, 增加, 销售发票 专用发票 in the chooser, two
// lines, save; the list shows it; a red 普通发票 likewise; one deleted
// from its row's card.
TEST_F(QcBillTest, FromTheOpeningListAddBothKindsAndDeleteOne)
{
    numberRule(true, false);
    auto modals = std::make_shared<ScriptedModal>();
    g.modalRunner = modals;
    // A registry of its own, filled before use, because the list, the chooser and the card are
    // reached through registered windows here and not through w. The filter is confirmed first, as
    // the list comes from that.
    g.gWindows = std::make_shared<WindowRegistry>();
    RegisterOpeningBalanceWindows(*g.gWindows);
    RegisterTypeChooser(*g.gWindows);
    OpeningFilter()->Confirm();
    frmBegin* list = OpeningList();
    ASSERT_TRUE(list);
    const int rows = list->dataRows();
    const auto pick = [](QComboBox* box, const QString& text) {
        const int at = box->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        box->setCurrentIndex(at);
    };
    // The number is empty at first and filled in the loop from each card, so that the list can be
    // searched for it later.
    struct Entry {
        QString kind, dir, qty;
        QString number;
    } entries[] = {{"专用发票", "正向", "2", {}}, {"普通发票", "负向", "-1", {}}};
    for (Entry& e : entries) {
        SCOPED_TRACE(e.kind.toStdString());
        // The script is queued before ShowTypeSel, which runs the chooser and returns only when it
        // is finished. Clicking cmdSure sets the dialog's result, and that is handed back as the
        // answer of the modal run.
        modals->expect(QStringLiteral("frmTypeSel"), [&](QWidget& dialog) {
            auto& d = static_cast<frmTypeSel&>(dialog);
            pick(d.CboVouchName, QStringLiteral("销售发票"));
            pick(d.CboVouchType, e.kind);
            pick(d.CboDir, e.dir);
            dialog.findChild<QPushButton*>(QStringLiteral("cmdSure"))->click();
            return static_cast<QDialog&>(dialog).result();
        });
        list->ShowTypeSel();
        auto* card = qobject_cast<frmQcBill*>(FindForm(QStringLiteral("frmQcBill")));
        ASSERT_TRUE(card);
        ASSERT_EQ(card->iVoucherState, 2);
        EXPECT_EQ(card->bDir, e.dir == QStringLiteral("正向"));
        ctlVoucher& c = *card->card();
        QString refusal;
        EXPECT_TRUE(c.model().editHead(QStringLiteral("cCusCode"), QStringLiteral("C001"), &refusal)) << refusal.toStdString();
        for (const char* inventory : {"P001", "P005"}) {
            card->ButtonClick(QStringLiteral("AddLine"));
            const int n = c.rowCount();
            for (const auto& [key, text] : {std::pair<const char*, QString>{"cInvCode", QString::fromLatin1(inventory)},
                                            {"iQuantity", e.qty}, {"iUnitPrice", QStringLiteral("100")}})
                EXPECT_TRUE(c.model().editBody(n, c.model().bodyColumn(QLatin1String(key)), text, &refusal))
                    << key << refusal.toStdString() << said().toStdString();
        }
        e.number = c.headText(QStringLiteral("csbvcode"));
        card->ButtonClick(QStringLiteral("Save"));
        ASSERT_EQ(card->iVoucherState, 0) << said().toStdString();
        card->close();
        // Forces the pending deletion of the closed card now. Otherwise the next round's FindForm
        // might still find the old card under the same name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    list->ButtonClick(QStringLiteral("Update"));
    ASSERT_EQ(list->dataRows(), rows + 2);
    // Sheet rows count from 1, so 0 means that the number was not found.
    int row = 0;
    for (int r = 1; r <= list->dataRows(); ++r)
        if (list->sheet().text(r, BeginCol::Number) == entries[1].number) row = r;
    ASSERT_GT(row, 0);
    list->setCurrentRow(row);
    list->OpenVouch();
    auto* card = qobject_cast<frmQcBill*>(FindForm(QStringLiteral("frmQcBill")));
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->bDir);
    EXPECT_EQ(card->cVouchID, entries[1].number);
    EXPECT_EQ(card->titleLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    sink().expect(QStringLiteral("单据删除后不能恢复"), mb::IdYes);
    card->ButtonClick(QStringLiteral("Delete"));
    // Filtered by number and kind, since a 专用发票 could carry the same number as the 普通发票 being
    // deleted.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM SaleBillVouch WHERE cSBVCode = ? AND cVouchType = '27'", {entries[1].number}).toInt(), 0);
    card->close();
    list->ButtonClick(QStringLiteral("Update"));
    EXPECT_EQ(list->dataRows(), rows + 1);
    list->close();
    // The list is closed first, then its filter unloaded, and the pending deletions are run before
    // the test ends, so no window of this test is left for the next one.
    UnloadOpeningFilter();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Fails the test if a scripted chooser was never opened, which the loop alone would not show.
    modals->verifyPlanUsed();
}

}  // namespace
}  // namespace arap::test
