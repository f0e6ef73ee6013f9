// The purchase invoice card as a payables clerk uses it on the demo
// company: enter, save, audit, cancel the audit, copy, print and delete an
// invoice; the lists and checks of its fields; the paging of each kind;
// outsourcing invoices; and the questions the clerk may answer No to.
#include "BillPurFixture.h"
#include "InvoicePrintCheck.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/ui/VoucherModel.h"
#include "shell/MessageBox.h"
#include "support/CardTemplatesKit.h"
#include "support/ModalScript.h"
#include "support/PdfTools.h"
#include "support/ScriptedRefer.h"

#include <QTest>
#include <QTableView>
#include <QComboBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

namespace arap::test::billpur {
namespace {

// Walks one invoice through its whole life on a single card. After each step three things are
// compared: the stored record, the rows posted to the ledger and the buttons on offer. Questions
// are planned before the click that raises them, first with No to show that nothing changes, then
// with Yes.
TEST_F(BillPurTest, EnterSaveAuditCancelTheAuditAndDeleteTheOnlyInvoice)
{
    open(kSpecial, 2);
    ASSERT_TRUE(started);
    EXPECT_EQ(w->windowTitle(), "采购发票");
    EXPECT_TRUE(w->entryClaimed());
    EXPECT_TRUE(claimsHeld().contains(QStringLiteral("AP0501")));
    EXPECT_EQ(w->card()->headText(QStringLiteral("cPBVBillType")), "专用发票");
    EXPECT_FALSE(w->card()->headText(QStringLiteral("cPBVCode")).isEmpty()) << "a provisional number";
    enterLine();
    // The entered line is 10 pieces at 4.80, which makes 48.00. With the head's 17 percent the
    // total is 48.00 × 1.17 = 56.16.
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("iOriMoney")).toDouble(), 48.0);
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("iTaxRate")).toDouble(), 17.0) << "the head's rate";
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("iOriSum")).toDouble(), 56.16);
    picture("purchase-invoice-entry.png");
    click("Save");
    // State 0 means viewing. A save that was refused would leave the card in state 2, so the
    // messages are printed with the failure.
    ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
    EXPECT_FALSE(w->entryClaimed());
    const QString key = w->LinkID;
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(stored("cPBVBillType", key).toString(), "01");
    EXPECT_EQ(stored("cUnitCode", key).toString(), "V001");
    EXPECT_EQ(stored("dSDate", key).toDate(), stored("dPBVDate", key).toDate());
    const QString number = stored("cPBVCode", key).toString();
    // The ledger is touched by the audit and not by the save; this zero is the base for the counts
    // that follow.
    EXPECT_EQ(ownRows(number), 0) << "saving posts nothing";
    for (const char* b : {"Modify", "Delete", "Sign", "Print", "Copy"}) EXPECT_TRUE(enabled(b)) << b;
    EXPECT_FALSE(visible("CancelSign"));
    picture("purchase-invoice-saved.png");

    // Audit, and No to the voucher: the audited invoice stays on show.
    sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
    click("Sign");
    EXPECT_FALSE(stored("cPBVVerifier", key).toString().isEmpty()) << said().toStdString();
    EXPECT_FALSE(w->card()->headText(QStringLiteral("cPBVVerifier")).isEmpty());
    // The audit posts exactly one row. Its price, checked next, is 4.8 × 1.17 = 5.616, the same as
    // the line's 56.16 shared over 10 pieces.
    EXPECT_EQ(ownRows(number), 1);
    // The special kind's cost is without tax: the row's price carries it.
    EXPECT_NEAR(db().scalar(QStringLiteral("SELECT iPrice FROM Ap_Detail WHERE cVouchID = ? AND cVouchType = '01'"), {number})
                    .toDouble(),
                4.8 * 1.17, 1e-9);
    EXPECT_EQ(w->LinkID, key);
    // An audited invoice is closed to changes until the audit is cancelled, and the two audit
    // buttons take turns.
    EXPECT_FALSE(enabled("Modify"));
    EXPECT_FALSE(enabled("Delete"));
    EXPECT_TRUE(visible("CancelSign"));
    EXPECT_FALSE(visible("Sign"));
    // The claim taken for the audit must be gone although the voucher question was answered No.
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AP050101")));
    picture("purchase-invoice-audited.png");

    // No to the cancel-audit question changes nothing; Yes takes the posting back.
    sink().expect(QStringLiteral("是否弃审该当前单据？"), mb::IdNo);
    // With No the posted row has to be still there.
    click("CancelSign");
    EXPECT_EQ(ownRows(number), 1);
    sink().expect(QStringLiteral("是否弃审该当前单据？"), mb::IdYes);
    // With Yes the verifier is emptied and the row removed, which brings Delete back.
    click("CancelSign");
    EXPECT_TRUE(stored("cPBVVerifier", key).toString().isEmpty()) << said().toStdString();
    EXPECT_EQ(ownRows(number), 0);
    EXPECT_TRUE(enabled("Delete"));

    // No to the delete keeps the invoice and gives the entry claim back.
    sink().expect(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::IdNo);
    // Delete takes the entry claim before the question is settled, so No has to release it again.
    click("Delete");
    EXPECT_EQ(w->LinkID, key);
    EXPECT_TRUE(stored("PBVID", key).isValid());
    EXPECT_FALSE(w->entryClaimed());

    // Deleting the only invoice leaves the card without a key: of the
    // editing buttons only Add stays.
    sink().expect(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::IdYes);
    // There is no other invoice to move on to, hence the empty key afterwards.
    click("Delete");
    EXPECT_FALSE(stored("PBVID", key).isValid());
    EXPECT_TRUE(w->LinkID.isEmpty());
    EXPECT_FALSE(w->entryClaimed());
    EXPECT_TRUE(enabled("Add"));
    for (const char* b : {"Modify", "Delete", "Sign", "CancelSign", "Copy", "Print", "Save"}) EXPECT_FALSE(enabled(b)) << b;
    picture("purchase-invoice-deleted.png");
    // Fails when a planned question was never asked, so a step that silently skipped its question
    // does not pass.
    sink().verifyPlanUsed();
}

TEST_F(BillPurTest, ARefusedAuditIsFramedAndChangesNothing)
{
    const QString key = saved(kSpecial);
    // A net-locked invoice is refused without a reason: the common text frames it.
    db().exec(QStringLiteral("UPDATE PurBillVouch SET iNetLock = 1 WHERE PBVID = ?"), {key.toLongLong()});
    // The lock was written after the card had loaded the invoice, so Sign is still on offer and
    // the refusal has to come from the audit's own look at the record.
    click("Sign");
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("审核未成功,原因为[该单据已进行过其他处理或当月已结账,请执行刷新功能后再试。]")))
        << said().toStdString();
    EXPECT_TRUE(stored("cPBVVerifier", key).toString().isEmpty());
    EXPECT_EQ(ownRows(stored("cPBVCode", key).toString()), 0);
    // A refused audit gives its claim back just as a completed one does.
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AP050101")));
}

// Compares the lists the card offers with what the kind and the chart of accounts call for, then
// picks an entry the way a user would.
TEST_F(BillPurTest, TheListsOfferTheKindsTaxRatesTheSidesAccountsAndOneBusinessType)
{
    const CardKind outsourcing{"11", "OM04", "wwappurz"};
    const struct {
        CardKind kind;
        QStringList rates;
    } cases[] = {
        {kSpecial, {"17.00", "10.00", "0.00"}},
        {kOrdinary, {"17"}},
        {outsourcing, {"7"}},
    };
    // The card's own combo of a head field, its choices as the user opens it.
    const auto offered = [this](const char* key) {
        auto* combo = qobject_cast<QComboBox*>(w->card()->headEditor(QLatin1String(key)));
        // A missing list returns a marker text, so the comparison fails with a readable message
        // instead of a null pointer being used.
        if (!combo) return QStringList{QStringLiteral("<no list>")};
        // Opening and closing the popup lets the card fill the list before the entries are read.
        combo->showPopup();
        combo->hidePopup();
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        return items;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.word);
        open(c.kind, 2);
        EXPECT_EQ(offered("iPBVTaxRate"), c.rates);
    }
    // The card left open by the loop, the outsourcing one, is the one whose accounts and business
    // types are read here. The entries are expected as code, blank and name.
    QStringList expected;
    const RecordSet leafs = db().query(QStringLiteral("SELECT cCode, cCode_name FROM code WHERE cOther = 'AP' AND bend = 1 ORDER BY cCode"));
    for (int r = 0; r < leafs.recordCount(); ++r)
        expected << leafs.at(r, QStringLiteral("cCode")).toString() + u' ' + leafs.at(r, QStringLiteral("cCode_name")).toString();
    // Guards against two empty lists being taken for a match.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(offered("cHeadCode"), expected);
    EXPECT_EQ(offered("cBusType"), QStringList{QStringLiteral("普通采购")});

    // Choosing an account from the list keeps its code and takes its name
    // and currency, as a typed one.
    open(kOrdinary, 2);
    auto* accounts = qobject_cast<QComboBox*>(w->card()->headEditor(QStringLiteral("cHeadCode")));
    ASSERT_TRUE(accounts);
    accounts->showPopup();
    // Searched by its beginning, since the entry goes on with the account's name after the code.
    const int local = accounts->findText(QStringLiteral("220201"), Qt::MatchStartsWith);
    ASSERT_GE(local, 0);
    accounts->hidePopup();
    accounts->setCurrentIndex(local);
    // Setting the index from code does not raise textActivated; Qt sends it for a user's choice.
    // It is emitted by hand so that the card's handler runs.
    emit accounts->textActivated(accounts->itemText(local));
    // The entry holds code and name, but the field must keep the code alone.
    EXPECT_EQ(w->card()->headText(QStringLiteral("cHeadCode")), "220201") << said().toStdString();
    EXPECT_EQ(w->card()->headText(QStringLiteral("cexch_name")), "人民币");
    picture("purchase-invoice-lists.png");
}

// The head gets an account kept by items and then an item; a line added afterwards must start with
// all of it, without anything being typed into the line.
TEST_F(BillPurTest, ANewLineTakesTheHeadsAccountAndItem)
{
    // A fatal failure inside the helper ends just the helper. This wrapper stops the test as well,
    // before it uses a card that was not set up.
    ASSERT_NO_FATAL_FAILURE(openOnItemAccount("01"));
    int cancel = 0;
    QString item = QStringLiteral("001");
    w->headCellCheck(QStringLiteral("cItemCode"), item, cancel);
    ASSERT_EQ(cancel, 0) << said().toStdString();
    ASSERT_EQ(w->card()->headText(QStringLiteral("cItemName")), "新厂房建设");
    click("AddLine");
    // The item's name and the name of its class are separate fields: cItemName carries the item,
    // citem_name the text that fitem holds for class 01.
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cDebitHead")), "1123");
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cItem_Class")), "01");
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cItemCode")), "001");
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cItemName")), "新厂房建设");
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("citem_name")),
              db().scalar(QStringLiteral("SELECT citem_name FROM fitem WHERE citem_class = '01'")).toString());
}

TEST_F(BillPurTest, TheInventoryClassTakesItsItemsFromTheInventories)
{
    // An account kept by the item class "ch": its items are the inventories.
    db().exec(QStringLiteral("INSERT INTO fitem (citem_class, citem_name) VALUES ('ch', '存货核算')"));
    // Replaces the reference window by a scripted one, so choices are made without a dialog and
    // what was offered can be examined afterwards.
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;
    ASSERT_NO_FATAL_FAILURE(openOnItemAccount("ch"));
    int cancel = 0;
    ASSERT_EQ(w->card()->headText(QStringLiteral("cItem_Class")), "ch");

    // The typed text starts the inventory's code or name.
    const QStringList motors = Column(db().query(QStringLiteral("SELECT cInvCode FROM Inventory WHERE cInvCode LIKE ? OR cInvName LIKE ? "
                                                                "ORDER BY cInvCode"),
                                                 {QStringLiteral("三相%"), QStringLiteral("三相%")}),
                                      QStringLiteral("cInvCode"));
    // At least two are needed, because the script picks the second row.
    ASSERT_GE(motors.size(), 2);
    // Row numbers count from 0, so 1 is the second entry; the expected code is read below from the
    // same position of the shown rows.
    refer->choose(QString(), {1});
    QString text = QStringLiteral("三相");
    w->headReference(QStringLiteral("cItemCode"), text);
    ASSERT_EQ(refer->seen().size(), 1u);
    QStringList listed = Column(refer->last().listed, QStringLiteral("citemcode"));
    // Sorted before the comparison: what matters is which inventories are offered, not their order
    // in the window.
    listed.sort();
    EXPECT_EQ(listed, motors);
    const QString chosen = Column(refer->last().shown, QStringLiteral("citemcode")).value(1);
    // The reference returns its choice through the text passed in, while the item's name goes
    // straight to the head.
    EXPECT_EQ(text, chosen);
    const QString name = db().scalar(QStringLiteral("SELECT cInvName FROM Inventory WHERE cInvCode = ?"), {chosen}).toString();
    EXPECT_EQ(w->card()->headText(QStringLiteral("cItemName")), name);

    // Typed, an inventory's code or name is an item of the class; another
    // class's item is not.
    const struct {
        const char* key;
        QString typed;
        const char* refusal;
    } cases[] = {
        {"cItemName", QStringLiteral("冷轧钢板"), ""},
        {"cItemCode", QStringLiteral("R002"), ""},
        {"cItemCode", QStringLiteral("001"), "该项目不合法，请重新输入。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        sink().clear();
        QString value = c.typed;
        cancel = 0;
        // The cases share one card and run in order. R002 is the last value accepted; 001 belongs
        // to another class and is refused, so R002 and its name must still stand after the loop.
        w->headCellCheck(QLatin1String(c.key), value, cancel);
        EXPECT_EQ(said().toStdString(), c.refusal);
        EXPECT_EQ(cancel, *c.refusal ? 1 : 0);
    }
    EXPECT_EQ(w->card()->headText(QStringLiteral("cItemCode")), "R002");
    EXPECT_EQ(w->card()->headText(QStringLiteral("cItemName")), "热轧圆钢");
}

// The price comes from an earlier ordinary invoice of the same vendor, whose unit price includes
// tax, and is asked for on a special invoice, whose unit price does not. The reference therefore
// has to convert it.
TEST_F(BillPurTest, ThePriceReferenceListsTheVendorsLastPricesOfTheLinesInventory)
{
    saved(kOrdinary);  // 4.80 with tax at 17%
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;
    open(kSpecial, 2);
    ASSERT_TRUE(editHead("cVenCode", QStringLiteral("V001")));
    click("AddLine");
    // The reference is called with a column number, and that depends on the template, so it is
    // looked up by field name.
    const int column = w->card()->model().bodyColumn(QStringLiteral("iOriCost"));
    ASSERT_GE(column, 0);
    QString text;
    sink().clear();
    // No inventory is on the line yet: the card has to say so and must not open the reference at
    // all.
    w->bodyReference(1, column, text);
    EXPECT_EQ(said(), "参照单价时，请先填写相关存货！");
    EXPECT_TRUE(refer->seen().empty());
    ASSERT_TRUE(editBody(1, "cInvCode", QStringLiteral("R001")));
    refer->choose(QString());
    w->bodyReference(1, column, text);
    ASSERT_EQ(refer->seen().size(), 1u);
    // One invoice was saved for this vendor and inventory, so one price may be listed.
    EXPECT_EQ(refer->last().listed.recordCount(), 1);
    EXPECT_NEAR(text.toDouble(), 4.8 / 1.17, 1e-6) << "the ordinary invoice's price without its tax";
    // The chosen price goes through the line check like a typed one.
    ASSERT_TRUE(editBody(1, "iPBVQuantity", QStringLiteral("10")));
    // 4.8 / 1.17 is about 4.102564. The line check cuts it to two decimals, 4.10, so ten pieces
    // come to 41.00; the unrounded price would have given 41.03.
    ASSERT_TRUE(editBody(1, "iOriCost", text));
    // At the card's price decimals: 4.10 each.
    EXPECT_NEAR(w->card()->bodyText(1, QStringLiteral("iOriMoney")).toDouble(), 41.0, 1e-9);
    picture("purchase-invoice-price-reference.png");
}

// The original is first given everything a copy must not inherit: an audit, settled amounts, a
// voucher mark and another maker. What the copy shows in entry is checked, then what its save
// wrote.
TEST_F(BillPurTest, ACopyIsANewInvoiceWithoutTheOriginalsNumberAuditOrSources)
{
    const QString original = saved(kSpecial);
    sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
    click("Sign");
    ASSERT_FALSE(stored("cPBVVerifier", original).toString().isEmpty());
    const QString number = stored("cPBVCode", original).toString();
    // Written to the table directly, so that the lines carry values whose absence in the copy
    // means something.
    db().exec(QStringLiteral("UPDATE PurBillVouchs SET iTotal = 3, iOriTotal = 3, cClue = 'X9' WHERE PBVID = ?"), {original.toLongLong()});
    // Without loading again, the card would copy the values it read before the update.
    ASSERT_TRUE(w->LoadVoucher(0));
    // The maker is changed to someone other than the logged-in user; otherwise a maker merely
    // carried over would look the same as one set anew.
    db().exec(QStringLiteral("UPDATE PurBillVouch SET cPBVMaker = '李会计' WHERE PBVID = ?"), {original.toLongLong()});
    ASSERT_TRUE(w->LoadVoucher(0));
    click("Copy");
    ASSERT_EQ(w->iVoucherState, 2) << said().toStdString();
    EXPECT_TRUE(w->entryClaimed());
    const ctlVoucher& c = *w->card();
    // Fields of the original's audit, posting and receipt have to start empty.
    for (const char* f : {"cPBVVerifier", "cAccounter", "dSDate", "cInCode"}) EXPECT_TRUE(c.headText(QLatin1String(f)).isEmpty()) << f;
    EXPECT_FALSE(c.headText(QStringLiteral("cPBVCode")).isEmpty());
    // A copy gets a number of its own at once; keeping the old one would clash at the save.
    EXPECT_NE(c.headText(QStringLiteral("cPBVCode")), number);
    EXPECT_EQ(c.headText(QStringLiteral("cPBVMaker")), g.gLogin->UserName()) << "the one who copies makes the copy";
    EXPECT_EQ(c.headText(QStringLiteral("cSource")), "应付");
    EXPECT_EQ(c.headText(QStringLiteral("cPBVBillType")), "专用发票");
    EXPECT_EQ(c.bodyText(1, QStringLiteral("cInvCode")), "R001");
    EXPECT_EQ(c.bodyText(1, QStringLiteral("iTotal")).toDouble(), 0.0);
    EXPECT_EQ(c.bodyText(1, QStringLiteral("iOriTotal")).toDouble(), 0.0);
    EXPECT_TRUE(c.bodyText(1, QStringLiteral("cClue")).isEmpty());
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
    // The save must create a second invoice rather than write over the first.
    EXPECT_NE(w->LinkID, original);
    EXPECT_TRUE(stored("cPBVVerifier", w->LinkID).toString().isEmpty());
    EXPECT_FALSE(stored("cPBVVerifier", original).toString().isEmpty()) << "the original stays as it was";
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM PurBillVouchs WHERE PBVID = ?"), {w->LinkID.toLongLong()}).toInt(), 1);
}

// Prints through the ordinary button into a PDF and reads the text back, so the whole way from the
// card through the print template to the page is covered.
TEST_F(BillPurTest, PrintsTheInvoiceThroughThePrintTemplate)
{
    saved(kOrdinary);
    const QString number = w->card()->headText(QStringLiteral("cPBVCode"));
    // The directory is removed together with this object, so it has to live until the PDF has been
    // read.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("invoice.pdf"));
    test::ModalScript modal;
    // Turns the dialog's own printer to a PDF file and accepts, as if the user had chosen that.
    // The path is captured by value.
    modal.expect(QStringLiteral("QPrintDialog"), [pdf](QDialog& d) {
        QPrinter* p = static_cast<QPrintDialog&>(d).printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    sink().clear();
    click("Print");
    modal.verifyPlanUsed();
    // A print that went through says nothing; an error message would appear here.
    EXPECT_EQ(said(), QString());
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains(number)) << text.toStdString();
    EXPECT_EQ(w->iVoucherState, 0);
}

// The head account decides whether currency and rate may be typed. The test takes a foreign
// account, checks the locks and a line account that does not fit, then clears the account again.
TEST_F(BillPurTest, AForeignHeadAccountFixesTheCurrencyUntilItIsCleared)
{
    // The account is searched for and not named, so the test depends just on the demo chart having
    // a foreign AP leaf, which the next line makes sure of.
    const RecordSet foreign = db().query(QStringLiteral("SELECT cCode, cexch_name FROM code WHERE cOther = 'AP' AND bend = 1 "
                                                        "AND cexch_name IS NOT NULL AND cexch_name <> '' ORDER BY cCode"));
    ASSERT_FALSE(foreign.isEmpty());
    const QString account = foreign[QStringLiteral("cCode")].toString();
    const QString currency = foreign[QStringLiteral("cexch_name")].toString();
    open(kOrdinary, 2);
    enterLine();
    const auto editable = [this](const char* key) {
        return w->card()->model().isFieldEnabled(w->card()->voucherField(QLatin1String(key)));
    };
    // Starting point in the local currency: the currency is free and the rate locked. The foreign
    // account has to turn both round.
    ASSERT_TRUE(editable("cexch_name"));
    ASSERT_FALSE(editable("cExchRate")) << "the local currency has no rate to type";
    QString value = account;
    int cancel = 0;
    // The check may rewrite the value it is given, so it is the returned text that is put into the
    // head afterwards.
    w->headCellCheck(QStringLiteral("cHeadCode"), value, cancel);
    ASSERT_EQ(cancel, 0) << said().toStdString();
    w->card()->setHeadText(QStringLiteral("cHeadCode"), value);
    EXPECT_EQ(w->card()->headText(QStringLiteral("cexch_name")), currency);
    EXPECT_FALSE(editable("cexch_name"));
    EXPECT_TRUE(editable("cExchRate"));

    // A line account of the local currency does not fit the foreign invoice.
    const QString local = db().scalar(QStringLiteral("SELECT cCode FROM code WHERE cOther = 'AP' AND bend = 1 "
                                                     "AND (cexch_name IS NULL OR cexch_name = '') ORDER BY cCode"))
                              .toString();
    ASSERT_FALSE(local.isEmpty());
    sink().clear();
    value = local;
    // Body checks take the line number, counted from 1, and the column. The account is in order by
    // itself; it is refused because its currency differs from the head's.
    w->bodyCellCheck(value, cancel, 1, w->card()->model().bodyColumn(QStringLiteral("cDebitHead")));
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(said(), "受限科目相关的币种与表头的币种不符！");

    value.clear();
    cancel = 0;
    // An empty account is allowed, so the check accepts it and releases the currency.
    w->headCellCheck(QStringLiteral("cHeadCode"), value, cancel);
    EXPECT_EQ(cancel, 0);
    EXPECT_TRUE(editable("cexch_name")) << "no account, the currency is free again";
}

// The same date is tried with the option off and on. The third case shows that the option lifts
// the limits but not the demand for a date that exists.
TEST_F(BillPurTest, PostingByTheAuditDateLiftsTheInvoiceDateLimits)
{
    open(kOrdinary, 2);
    // Three years before the start date, so certainly outside the accounting year.
    const QDate outside = g.gSysInfo->StartDate().addYears(-3);
    const struct {
        const char* option;
        QString typed;
        const char* said;
    } cases[] = {
        {"0", outside.toString(Qt::ISODate), "开票日期应在本会计年度内，请重新输入。"},
        {"1", outside.toString(Qt::ISODate), ""},
        {"1", QStringLiteral("2025-02-30"), "该日期不合法，请重新输入。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option + c.typed.toStdString());
        g.gSysInfo->setOption(QStringLiteral("RegDateRefer"), QLatin1String(c.option));
        sink().clear();
        QString value = c.typed;
        int cancel = 0;
        // The option is changed while the card stays open, so the check must read it each time and
        // not once at opening.
        w->headCellCheck(QStringLiteral("dPBVDate"), value, cancel);
        EXPECT_EQ(said().toStdString(), c.said);
        EXPECT_EQ(cancel, *c.said ? 1 : 0);
    }
    g.gSysInfo->setOption(QStringLiteral("RegDateRefer"), QStringLiteral("0"));
}

// An impossible date typed into the card is refused with the card's own
// words, whatever the audit-date option.
TEST_F(BillPurTest, AnImpossibleTypedDateIsRefusedWithTheCardsWords)
{
    open(kSpecial, 2);
    const QString before = w->card()->headText(QStringLiteral("dPBVDate"));
    for (const char* option : {"0", "1"}) {
        SCOPED_TRACE(option);
        g.gSysInfo->setOption(QStringLiteral("RegDateRefer"), QLatin1String(option));
        QString refusal;
        // Goes through the model, the way typed text takes, and not through the form's check. The
        // refusal has to come back as text, and the field has to keep its former date.
        EXPECT_FALSE(w->card()->model().editHead(QStringLiteral("dPBVDate"), QStringLiteral("2025-02-30"), &refusal));
        EXPECT_EQ(refusal, QStringLiteral("该日期不合法，请重新输入。"));
        EXPECT_EQ(w->card()->headText(QStringLiteral("dPBVDate")), before);
    }
    g.gSysInfo->setOption(QStringLiteral("RegDateRefer"), QStringLiteral("0"));
}

// Typed through the lines: the item code's Enter goes past the name the
// code filled in, so the quantity typed next lands in the quantity.
TEST_F(BillPurTest, EnterAfterTheItemCodeGoesPastItsName)
{
    open(kOrdinary, 2);
    ASSERT_TRUE(editHead("cVenCode", QStringLiteral("V001")));
    click("AddLine");
    QTableView* grid = w->card()->grid();
    const VoucherModel& m = w->card()->model();
    const int code = m.bodyColumn(QStringLiteral("cInvCode"));
    const int name = m.bodyColumn(QStringLiteral("cInvName"));
    ASSERT_GE(code, 0);
    // The test rests on this order: with another column in between, Enter would miss the name
    // without any skipping.
    ASSERT_EQ(name, code + 1) << "the template puts the name after the code";
    ASSERT_TRUE(editBody(1, "cInvCode", QStringLiteral("R001")));
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, code));
    QTest::keyClick(grid, Qt::Key_Return);
    const QString itemName = w->card()->bodyText(1, QStringLiteral("cInvName"));
    ASSERT_FALSE(itemName.isEmpty()) << "the code fills the name";
    EXPECT_NE(grid->currentIndex().column(), name);
    // If the focus had stopped on the name, the 3 would be typed over it. The unchanged name
    // afterwards shows that it was not.
    QTest::keyClicks(grid, QStringLiteral("3"));
    // Sent to the widget with the focus, because typing has opened an editor inside the cell and
    // Enter must close that one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cInvName")), itemName);

    // An empty name is not passed over: it may be typed.
    click("AddLine");
    // The second line has no code and so no name either; here Enter has to stop at the very next
    // column.
    grid->setCurrentIndex(grid->model()->index(1, code));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, name));
}

TEST_F(BillPurTest, ATemplateTypedByItsIdMustExistAndKeepsWhatWasEntered)
{
    // Two display templates of the ordinary invoice, both carrying the template id.
    const int special = db().scalar(QStringLiteral("SELECT VT_ID FROM arap_CardTemplate WHERE cardnum = '25' AND iKind = 0")).toInt();
    ASSERT_NE(special, 0);
    // The ordinary card gets its second display template by moving the special one over to its
    // card number. The items are moved as well, since they carry the card number too.
    db().exec(QStringLiteral("UPDATE arap_CardTemplate SET cardnum = '2501' WHERE VT_ID = ?"), {special});
    db().exec(QStringLiteral("UPDATE voucheritems SET cardnum = '2501' WHERE VT_ID = ?"), {special});
    // Copies the memo field of each template under 2501 into a new visible field ivtid, placed 50
    // further on. Both templates then show the id, so it can still be read after the change from
    // one to the other.
    db().exec(QStringLiteral("INSERT INTO voucheritems (cardnum, VT_ID, fieldname, cardsection, CardItemName, cCardFormula, "
                             "iPos, iWidth, iIsNull, numpoint, MaxLength, bCanModify, bRef, bList, bSum, cFieldType, "
                             "bVisible, cFixLen, cSourceKind, cSource, bValidity, bBuildArch) "
                             "SELECT cardnum, VT_ID, 'ivtid', cardsection, '模板号', cCardFormula, iPos + 50, iWidth, iIsNull, "
                             "numpoint, MaxLength, bCanModify, bRef, bList, bSum, cFieldType, 1, cFixLen, cSourceKind, cSource, "
                             "bValidity, bBuildArch FROM voucheritems WHERE cardnum = '2501' AND fieldname = 'cPBVMemo'"));
    open(kOrdinary, 2);
    enterLine();
    const int current = w->templateId();
    QString value = QStringLiteral("987654");
    int cancel = 0;
    sink().clear();
    w->headCellCheck(QStringLiteral("ivtid"), value, cancel);
    // An id that no template has is refused, and the card keeps the template it is drawn with.
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(said(), "单据模板号录入错误，请检查！");
    EXPECT_EQ(w->templateId(), current);

    // The other display template: the line stays on the card.
    const int other = db().scalar(QStringLiteral("SELECT VT_ID FROM arap_CardTemplate WHERE cardnum = '2501' AND iKind = 0 "
                                                 "AND VT_ID <> ?"),
                                  {current})
                          .toInt();
    ASSERT_NE(other, 0);
    value = QString::number(other);
    cancel = 0;
    sink().clear();
    // Accepting the id redraws the card with the other template. The line and the new id are
    // checked afterwards because a redraw that started from an empty card would lose them.
    w->headCellCheck(QStringLiteral("ivtid"), value, cancel);
    EXPECT_EQ(cancel, 0) << said().toStdString();
    EXPECT_EQ(w->templateId(), other);
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cInvCode")), "R001");
    EXPECT_EQ(w->card()->headText(QStringLiteral("ivtid")), value);
}

// Another display template chosen in the box while an invoice is entered
// redraws the card with what was entered; the invoice keeps the template.
TEST_F(BillPurTest, AnotherDisplayTemplateChosenWhileEnteringTakesEffect)
{
    // The new template is added before the card opens, so that the box can offer it.
    const int second = addDisplayTemplate(db(), QStringLiteral("25"), QStringLiteral("第二模版"), QStringLiteral("采购发票二"));
    open(kSpecial, 2);
    const int first = w->templateId();
    ASSERT_NE(first, second);
    enterLine();
    // Choosing the template already in use must leave the card as it is.
    ASSERT_TRUE(chooseDisplayTemplate(*w, first));
    EXPECT_EQ(w->templateId(), first) << "the template in use changes nothing";
    ASSERT_TRUE(chooseDisplayTemplate(*w, second));
    EXPECT_EQ(w->templateId(), second);
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("采购发票二"));
    EXPECT_EQ(w->card()->headText(QStringLiteral("cVenCode")), QStringLiteral("V001"));
    // The line count comes first, so that the texts below are read from a line that exists.
    ASSERT_EQ(w->card()->rowCount(), 1);
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cInvCode")), QStringLiteral("R001"));
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("iOriSum")).toDouble(), 56.16);
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
    // The choice is more than a matter of display: the saved invoice records the second template's
    // id.
    EXPECT_EQ(stored("ivtid", w->LinkID).toInt(), second);
}

// A deleted invoice is followed by the last invoice of the kind, not by
// its neighbour; No to the question keeps the shown one.
TEST_F(BillPurTest, ADeleteShowsTheLastInvoiceOfTheCondition)
{
    // Three invoices are the least that can tell the rules apart. After a is deleted, its
    // neighbour would be b, while the last one is c.
    const QString a = saved(kSpecial);
    const QString b = saved(kSpecial);
    const QString c = saved(kSpecial);
    closeCard();
    open(kSpecial, 0, b);
    sink().expect(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::IdNo);
    click("Delete");
    EXPECT_EQ(w->LinkID, b);
    EXPECT_TRUE(stored("PBVID", b).isValid());
    open(kSpecial, 0, a);
    ASSERT_EQ(w->LinkID, a);
    sink().expect(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::IdYes);
    click("Delete");
    EXPECT_FALSE(stored("PBVID", a).isValid());
    // Showing b here would mean the card had moved to the neighbour.
    EXPECT_EQ(w->LinkID, c) << said().toStdString();
    EXPECT_EQ(w->card()->headText(QStringLiteral("cPBVCode")), stored("cPBVCode", c).toString());
    // The last one deleted: the one before it shows as the last left.
    sink().expect(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::IdYes);
    // Now c itself is deleted, and of the remaining invoices b is both the last and the only one.
    click("Delete");
    EXPECT_FALSE(stored("PBVID", c).isValid());
    EXPECT_EQ(w->LinkID, b);
    sink().verifyPlanUsed();
}

// The line has a quantity but no inventory, so it does not count as a line. The save has to stop
// before anything is written and leave the card in entry with its claim.
TEST_F(BillPurTest, AnInvoiceWithoutInventoryLinesIsRefusedAndStaysInEntry)
{
    open(kOrdinary, 2);
    ASSERT_TRUE(editHead("cVenCode", QStringLiteral("V001")));
    click("AddLine");
    ASSERT_TRUE(editBody(1, "iPBVQuantity", QStringLiteral("3")));
    click("Save");
    EXPECT_EQ(w->iVoucherState, 2);
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("表体必须至少录入一行存货，请检查！")));
    EXPECT_TRUE(sink().shown().back().plain);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM PurBillVouch")).toInt(), 0);
    EXPECT_TRUE(w->entryClaimed());
}

// Each card pages through the invoices its kind and colour cover: the
// ordinary card (also opened for "04"-"06") every non-special, non-freight
// invoice of its colour; the freight card every purchase invoice.
TEST_F(BillPurTest, EachKindPagesThroughItsOwnInvoices)
{
    // Maps the case name to the invoice key. The paging goes the other way and asks the hash for
    // the name of a shown key, so the results read as names.
    QHash<QString, QString> keyOf;
    const struct {
        const char* name;
        const char* type;
        CardKind kind;
        const char* quantity;
    } invoices[] = {
        {"special", "01", kSpecial, "10"},         {"ordinary", "02", kOrdinary, "10"},
        {"scrap", "04", kOrdinary, "10"},          {"farm", "05", kOrdinary, "10"},
        {"other", "06", kOrdinary, "10"},          {"freight", "03", kOrdinary, "10"},
        {"red ordinary", "02", {"02", "2501", "appurp", false}, "-10"},
    };
    for (const auto& i : invoices) {
        SCOPED_TRACE(i.name);
        const QString key = saved(i.kind, QLatin1String(i.quantity));
        // Each invoice is entered on a card that can make it and gets its real type afterwards by
        // an update.
        db().exec(QStringLiteral("UPDATE PurBillVouch SET cPBVBillType = ? WHERE PBVID = ?"),
                  {QLatin1String(i.type), key.toLongLong()});
        keyOf.insert(QLatin1String(i.name), key);
    }
    // Starts at the last invoice and walks back until Previous is no longer enabled. Names are put
    // in front, so the joined text is in ascending order although the walk runs backwards.
    const auto paged = [&](const CardKind& k) {
        open(k, 0);
        click("Update");  // the last one
        QStringList names;
        // Seven invoices exist, so ten rounds are enough; the limit keeps a Previous that never
        // ends from hanging the test.
        for (int guard = 0; guard < 10 && !w->LinkID.isEmpty(); ++guard) {
            names.prepend(keyOf.key(w->LinkID));
            if (!enabled("Previous")) break;
            click("Previous");
        }
        return names.join(u',');
    };
    const struct {
        const char* name;
        CardKind kind;
        const char* expected;
    } cases[] = {
        {"special", kSpecial, "special"},
        {"ordinary", kOrdinary, "ordinary,scrap,farm,other"},
        {"opened for a farm invoice", {"05", "2501", "appurp"}, "ordinary,scrap,farm,other"},
        {"red ordinary", {"02", "2501", "appurp", false}, "red ordinary"},
        {"freight", {"03", "2502", "ypurbill"}, "special,ordinary,scrap,farm,other,freight,red ordinary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole list is compared as one text, so a missing invoice, one too many and a wrong
        // order all fail. The red invoice shows up for the red card and for freight, but not for
        // the blue ordinary card.
        EXPECT_EQ(paged(c.kind).toStdString(), c.expected);
    }
}

// An outsourcing invoice uses the same card, yet is stored in OM_PurBillVouch. The empty purchase
// table proves that nothing was written to the usual place, while the audit still posts one row.
TEST_F(BillPurTest, OutsourcingInvoicesKeepTheirOwnTables)
{
    const CardKind outsourcing{"11", "OM04", "wwappurz"};
    const QString key = saved(outsourcing);
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(stored("cPBVBillType", key, "OM_PurBillVouch").toString(), "11");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM PurBillVouch")).toInt(), 0);
    EXPECT_EQ(w->card()->headText(QStringLiteral("cPBVBillType")), "委外专用发票");
    sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
    click("Sign");
    EXPECT_FALSE(stored("cPBVVerifier", key, "OM_PurBillVouch").toString().isEmpty()) << said().toStdString();
    EXPECT_EQ(ownRows(stored("cPBVCode", key, "OM_PurBillVouch").toString()), 1);
}

// The invoice is deleted behind the card's back, as another user might do. Opening it by its old
// key has to say so, clear the key and offer no modify.
TEST_F(BillPurTest, AVanishedInvoiceIsSaidAndForgotten)
{
    const QString key = saved(kSpecial);
    closeCard();
    db().exec(QStringLiteral("DELETE FROM PurBillVouchs"));
    db().exec(QStringLiteral("DELETE FROM PurBillVouch"));
    open(kSpecial, 0, key);
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。")));
    EXPECT_TRUE(w->LinkID.isEmpty());
    EXPECT_FALSE(enabled("Modify"));
}

TEST_F(BillPurTest, WithPurchasesKeptElsewhereTheCardOnlyAuditsAndCancels)
{
    const QString key = saved(kSpecial);
    // A start date for PU is what tells the card that purchases are kept there. It is set after
    // the invoice was entered, because the card no longer offers entry once it is in force.
    g.gSysInfo->setStartDate(QStringLiteral("PU"), QDate(kYear, 1, 1));
    open(kSpecial, 0, key);
    for (const char* b : {"Add", "Modify", "Delete", "Save", "Cancel", "Copy", "AddLine"}) EXPECT_FALSE(visible(b)) << b;
    EXPECT_TRUE(visible("Sign"));
    EXPECT_TRUE(enabled("Sign"));
}

// The head and line accounts, items and the invoice date are checked on the
// card; what each refusal says, and what an accepted value brings along.
TEST_F(BillPurTest, AccountsItemsAndDatesAreCheckedOnTheCard)
{
    // Account 1123 gets item class 01, so that choosing it on the line brings a class along.
    db().exec(QStringLiteral("UPDATE code SET cass_item = '01' WHERE cCode = '1123'"));
    // The item fields are switched on in the template before the card opens, so that they have
    // columns the checks can be called for.
    db().exec(QStringLiteral("UPDATE voucheritems SET bVisible = 1 WHERE cardnum = '2501' AND fieldname IN "
                             "('cItem_Class', 'cItemCode', 'cItemName')"));
    open(kOrdinary, 2);
    enterLine();
    struct Case {
        const char* name;
        bool head;
        const char* key;
        const char* typed;
        const char* refusal;  // "" taken
    };
    // The order matters, as accepted line values stay for the cases after them. The item is
    // refused while the line has no class; account 1123 then brings class 01, and after that an
    // unknown item is refused for its own sake and a known one is taken by name.
    const Case cases[] = {
        {"unknown account", true, "cHeadCode", "9999", "该科目不合法，请重新输入。"},
        {"account not a leaf", true, "cHeadCode", "2202", "该科目非末级，请重新输入。"},
        {"account of no side", true, "cHeadCode", "1001", "此处应为应付系统受控科目，请重新输入。"},
        {"line account in another currency", false, "cDebitHead", "220202", "受限科目相关的币种与表头的币种不符！"},
        {"line account of the local currency", false, "cDebitHead", "220201", ""},
        {"item without a class", false, "cItemCode", "001", "项目大类为空，不能输入项目。"},
        {"line account with items", false, "cDebitHead", "1123", ""},
        {"unknown item", false, "cItemCode", "999", "该项目不合法，请重新输入。"},
        {"item by name", false, "cItemName", "新厂房建设", ""},
        {"date outside the year", true, "dPBVDate", "2019-05-01", "开票日期应在本会计年度内，请重新输入。"},
        {"no date", true, "dPBVDate", "2025-02-30", "该日期不合法，请重新输入。"},
        {"head account", true, "cHeadCode", "220201 人民币", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink().clear();
        QString value = QString::fromUtf8(c.typed);
        int cancel = 0;
        // Head fields are addressed by name, line fields by line number and column; both kinds of
        // check report through value and cancel.
        if (c.head) w->headCellCheck(QLatin1String(c.key), value, cancel);
        else w->bodyCellCheck(value, cancel, 1, w->card()->model().bodyColumn(QLatin1String(c.key)));
        EXPECT_EQ(said().toStdString(), c.refusal);
        EXPECT_EQ(cancel, *c.refusal ? 1 : 0);
        // Keeps an accepted line value on the card for the next cases. Refused values are not
        // written, just as the card would not take them.
        if (!*c.refusal && !c.head) w->card()->setBodyText(1, QLatin1String(c.key), value);
    }
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cItem_Class")), "01");
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cItemCode")), "001");
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cItemName")), "新厂房建设");
    // The last case typed the account together with a text after it, as the list shows it; the
    // currency must come from the account.
    EXPECT_EQ(w->card()->headText(QStringLiteral("cexch_name")), "人民币") << "the head account's currency";
}

// Builds an invoice with wide figures: 12345.5 × 26000 makes 320,983,000 on each of three lines
// and 962,949,000 in all. Columns that hold these without a break hold the usual amounts too.
TEST_F(BillPurTest, ThePrintOnA4BreaksNoAmountOverLines)
{
    open(kOrdinary, 2);
    ASSERT_TRUE(editHead("cVenCode", QStringLiteral("V001")));
    for (int line = 1; line <= 3; ++line) {
        click("AddLine");
        ASSERT_TRUE(editBody(line, "cInvCode", QStringLiteral("R001")));
        ASSERT_TRUE(editBody(line, "iPBVQuantity", QStringLiteral("12345.5")));
        ASSERT_TRUE(editBody(line, "iOriCost", QStringLiteral("26000")));
    }
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
    // The print document is built from the card directly, without a print dialog, so the layout
    // can be examined as data.
    const print::ReportDocument doc = CardPrintDocument(*w, db());
    ExpectReadableOnA4(doc);
    SavePrintedPage(doc, "purchase-invoice-print-a4.png");
    EXPECT_FALSE(doc.spec().title.isEmpty()) << "the PDF carries a title";
}

}  // namespace
}  // namespace arap::test::billpur
