// The card control as the user meets it: the seeded other-document card
// of the demo company, keyboard entry, references, printing.
#include "platform/db/Db.h"
#include "platform/print/PreviewDialog.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/DemoCompany.h"
#include "platform/suite/VoucherTemplate.h"
#include "platform/modal/ExecModal.h"
#include "platform/ui/VoucherPrint.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/RsHelpers.h"
#include "support/ModalScript.h"
#include "support/PdfTools.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <functional>
#include <QTest>
#include <gtest/gtest.h>

using namespace arap;

namespace {

// Types text as a keyboard would: the first key to the widget, the rest
// wherever the focus went (a cell opens its editor on the first key).
void typeText(QWidget* widget, const QString& text)
{
    QWidget* to = widget;
    for (const QChar c : text) {
        // The character travels as the event's text with no key code, so Chinese characters, which
        // have no key of their own, can be typed the same way as digits.
        QTest::sendKeyEvent(QTest::Press, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
        // Looked up after each character: the first one may have opened a cell editor that now
        // holds the focus. With no focus widget the last receiver is kept.
        if (QApplication::focusWidget()) to = QApplication::focusWidget();
    }
}

// The card window's side: records the events, refuses what it is told to.
class Answers : public VoucherEvents {
public:
    void headCellCheck(const QString& key, QString& value, int& cancel) override
    {
        // Recorded before the decision, so a refused entry shows up in the list too.
        heads << key + QLatin1Char('=') + value;
        if (refuse.contains(value)) cancel = 1;
    }
    void bodyCellCheck(QString& value, int& cancel, int line, int column) override
    {
        // Noted as line/column=value, in the order the control asks.
        bodies << QStringLiteral("%1/%2=%3").arg(line).arg(column).arg(value);
        if (refuse.contains(value)) cancel = 1;
    }
    void bodyList(int, int column, QStringList& items) override
    {
        // Column 0 is the direction of a line. For other columns the list is left as it was handed
        // in.
        if (column == 0) items = {QStringLiteral("借"), QStringLiteral("贷")};
    }
    void headList(const QString& key, QStringList& items) override
    {
        if (key == QLatin1String("cCode")) items = {QStringLiteral("1122 应收账款"), QStringLiteral("1121 应收票据")};
    }
    void newBodyLine(int line) override { newLines << line; }
    void titleXml(QDomDocument& doc) override
    {
        if (!red) return;
        QDomElement t = doc.elementsByTagName(QStringLiteral("标题")).at(0).toElement();
        // Read before the children are removed, since the text is itself a child node and would be
        // gone afterwards. QDomElement refers to the node in the document, so the change reaches
        // the caller's doc.
        const QString text = t.text();
        while (t.hasChildNodes()) t.removeChild(t.firstChild());
        t.appendChild(doc.createTextNode(QStringLiteral("(红字)") + text));
    }
    void printAudit(int& cancel) override
    {
        // Counted even when the print is then refused, so the tests can tell how often the control
        // asked.
        ++audits;
        if (refusePrint) cancel = -1;
    }
    void deviceCapabilities(const QString& caps) override { devices << caps; }
    void headReference(const QString& key, QString& text) override
    {
        references << key;
        // Stands in for the dialog a user would see: a test may set a function that changes the
        // text. Without one the text stays as it is.
        if (referenceDialog) referenceDialog(text);
    }

    // Values to refuse, for head and body alike. They are compared with what the control hands
    // over, not with the keys typed: an amount typed as 60000 arrives as "60000.00".
    QStringList refuse;
    QStringList heads, bodies, devices;
    QList<int> newLines;
    bool red = false;
    bool refusePrint = false;
    int audits = 0;
    QStringList references;
    std::function<void(QString&)> referenceDialog;
};

// The other-document card of the demo company: the seeded display and
// print templates of "AR04" and a receivable for freight and goods.
class CtlVoucherTest : public ::testing::Test {
protected:
    // Builds the fixture from the outside in: database, connection, template ids, and then the
    // card with its template and data. The card is neither shown nor given its events here, so a
    // test chooses between viewing and editing.
    void SetUp() override
    {
        account = test::TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("demo-account-2025"),
                                             [](Db& db) { BuildDemoAccountData(db, 2025); });
        conn = account->connect();
        CardTemplates templates(*conn, QStringLiteral("lixy"), true);
        displayId = templates.defaultTemplate(QStringLiteral("AR04"), kDisplayTemplate);
        printId = templates.defaultTemplate(QStringLiteral("AR04"), kPrintTemplate);
        card.setTemplate(templates.cardTemplate(QStringLiteral("AR04"), displayId));
        card.setVoucherData(demoHead(), demoBody());
        // The larger of the hint and 980 by 640 in each direction, so the card is never smaller
        // than that.
        card.resize(card.sizeHint().expandedTo(QSize(980, 640)));
    }

    QString archive(const char* sql, const QString& code)
    {
        // Fetches one value for one code; the code is bound to the placeholder and not pasted into
        // the statement.
        return conn->scalar(QString::fromUtf8(sql), {code}).toString();
    }

    // The customer's department and person are looked up first, and their codes then fetch the
    // names. The head thus agrees with the seeded archives instead of repeating their contents.
    QDomDocument demoHead()
    {
        const QString cus = QStringLiteral("C001");
        const QString dep = archive("SELECT cCusDepart FROM Customer WHERE cCusCode = ?", cus);
        const QString person = archive("SELECT cCusPPerson FROM Customer WHERE cCusCode = ?", cus);
        // Names and values are matched by position: a field added to the first list needs its
        // value at the same place in the second.
        return RecordSetToXml(RecordSet(
            {"cLink", "cVouchType", "cVouchID", "dVouchDate", "cDwCode", "cCusAbbName", "cCusName", "cDeptCode", "cDepName",
             "cPerson", "cPersonName", "cexch_name", "iExchRate", "cCode", "iAmount_f", "iAmount", "cPayName", "caccountpdate",
             "cDigest", "cOperator", "cCheckMan", "bd_c", "Zorvts"},
            {{"R00000000017", "R0", "0000000017", "2025-03-05", cus,
              archive("SELECT cCusAbbName FROM Customer WHERE cCusCode = ?", cus),
              archive("SELECT cCusName FROM Customer WHERE cCusCode = ?", cus), dep,
              archive("SELECT cDepName FROM Department WHERE cDepCode = ?", dep), person,
              archive("SELECT cPersonName FROM Person WHERE cPersonCode = ?", person), "人民币", "1", "1122", "58760.00",
              "58760.00", "", "2025-04-04", "代垫运费及设备调试费", "李秀英", "", "1", "0"}}));
    }

    static QDomDocument demoBody()
    {
        // The four amounts, 45000 + 2700 + 10000 + 1060, come to 58760, the amount in the head.
        // Auto_id runs from 41 to 44, so a test can tell which line is left after a deletion.
        return RecordSetToXml(RecordSet({"Auto_id", "cDirection", "cCode", "cDigest", "cExch_Name", "iExchRate", "iAmount_f",
                                         "iAmount", "cDeptCode", "cPerson"},
                                        {{"41", "贷", "6051", "设备安装调试费", "人民币", "1", "45000.00", "45000.00", "0301", ""},
                                         {"42", "贷", "2221", "应交增值税（销项税额）", "人民币", "1", "2700.00", "2700.00", "", ""},
                                         {"43", "贷", "6051", "代垫运费", "人民币", "1", "10000.00", "10000.00", "0301", ""},
                                         {"44", "贷", "6051", "代垫保险费", "人民币", "1", "1060.00", "1060.00", "", ""}}));
    }

    // Declared before the connection, because members are destroyed in reverse order and the
    // connection must go before its database.
    std::unique_ptr<test::TestDatabase> account;
    std::unique_ptr<Db> conn;
    QLineEdit* headLine(const char* key) const
    {
        // A head field may be edited by a combo box or a plain line edit; for a combo the line
        // edit inside it is returned. The result is null for another kind of editor, and for an
        // uneditable combo.
        QWidget* w = card.headEditor(QString::fromUtf8(key));
        if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
        return qobject_cast<QLineEdit*>(w);
    }

    void showEditing()
    {
        card.setEvents(&answers);
        card.setEditMode(VoucherModel::kEdit);
        card.show();
        // The tests that follow send keys and ask for the focus widget, which Qt gives just for an
        // active window, so the card has to be on the screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    }

    RecordSet printTemplate() { return clsVoucherTemplate().GetTemplateData2(*conn, QStringLiteral("AR04"), printId); }
    RecordSet fixedData() { return clsVoucherTemplate().GetFixedData(*conn, printId); }

    int displayId = 0;
    int printId = 0;
    // Declared before the card, which is given its address through setEvents, so the card is
    // destroyed while its receiver still exists.
    Answers answers;
    ctlVoucher card;
};

// A picture of the card for a look without a display: saved when
// ARAP_SCREENSHOT_DIR names a folder.
TEST_F(CtlVoucherTest, Screenshot)
{
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    // Places the cursor on the second line, so the picture shows a current cell.
    card.grid()->setCurrentIndex(card.grid()->model()->index(1, 2));
    const QImage image = card.grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(card.titleLabel()->text(), QStringLiteral("应收单"));
    // An unset variable reads as an empty text; then the checks above still run and no file is
    // written.
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(dir).filePath(QStringLiteral("ctlvoucher.png"))));
    }
}

// Follows one entry through the control: typed text is brought to two decimals, offered to the
// events, stored plain, shown with group separators, and then the focus moves on. The later steps
// repeat this for cells, a new line and a list, each building on the state the one before left.
TEST_F(CtlVoucherTest, EnterTakesTheEntryAndMovesOn)
{
    showEditing();
    QLineEdit* amount = headLine("iAmount_f");
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->text(), QStringLiteral("58,760.00"));
    amount->setFocus();
    // With the old text selected, the first character replaces it; otherwise the digits would be
    // added to 58,760.00.
    amount->selectAll();
    typeText(amount, QStringLiteral("60000"));
    QTest::keyClick(amount, Qt::Key_Return);
    // The stored text has no separators while the editor shows them, so the two are checked apart.
    EXPECT_EQ(card.headText(QStringLiteral("iAmount_f")), QStringLiteral("60000.00"));
    EXPECT_EQ(amount->text(), QStringLiteral("60,000.00"));
    EXPECT_EQ(answers.heads, QStringList{QStringLiteral("iAmount_f=60000.00")});
    EXPECT_EQ(QApplication::focusWidget(), headLine("iAmount"));

    // Past the last head field the entry goes on in the lines.
    QLineEdit* digest = headLine("cDigest");
    digest->setFocus();
    QTest::keyClick(digest, Qt::Key_Return);
    EXPECT_TRUE(card.grid()->hasFocus());
    EXPECT_EQ(card.grid()->currentIndex(), card.grid()->model()->index(0, 0));

    // F2 edits the cell as it is; Enter takes it and moves right.
    QTableView* grid = card.grid();
    grid->setCurrentIndex(grid->model()->index(1, 2));
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_TRUE(card.isEditingCell());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), QStringLiteral("应交增值税（销项税额）"));
    // Moves the caret to the end and drops any selection, so that the typing adds to the text and
    // does not replace it.
    editor->end(false);
    typeText(editor, QStringLiteral("-调整"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(card.bodyText(2, QStringLiteral("cDigest")), QStringLiteral("应交增值税（销项税额）-调整"));
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 3));
    EXPECT_FALSE(card.isEditingCell());

    // Typing on a cell replaces its value.
    grid->setCurrentIndex(grid->model()->index(0, card.model().bodyColumn(QStringLiteral("iAmount_f"))));
    // The "4" goes to the grid and opens the editor; "5500" goes to the editor that then has the
    // focus.
    typeText(grid, QStringLiteral("45500"));
    ASSERT_TRUE(card.isEditingCell());
    // The Enter key of the number pad, which has its own key code and must act like Return.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(card.bodyText(1, QStringLiteral("iAmount_f")), QStringLiteral("45500.00"));

    // Enter past the last cell of the last line starts a new line.
    grid->setCurrentIndex(grid->model()->index(3, card.model().bodyColumnCount() - 1));
    QTest::keyClick(grid, Qt::Key_Return);
    // The card came with four lines. The event for the new one carries the number 5, counted from
    // 1, and the cursor stands in its first column.
    EXPECT_EQ(card.rowCount(), 5);
    EXPECT_EQ(answers.newLines, QList<int>{5});
    EXPECT_EQ(card.currentLine(), 5);
    EXPECT_EQ(grid->currentIndex().column(), 0);

    // A list column offers the card's entries.
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget* focus = QApplication::focusWidget();
    auto* combo = qobject_cast<QComboBox*>(focus);
    // The focus may lie on the combo box or on the line edit inside it, in which case the combo is
    // the parent.
    if (!combo && focus) combo = qobject_cast<QComboBox*>(focus->parentWidget());
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 2);
    combo->setCurrentIndex(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(card.bodyText(5, QStringLiteral("cDirection")), QStringLiteral("借"));
}

// The list is asked for when it opens, not when the card is filled; until then the field shows
// just the code from the data.
TEST_F(CtlVoucherTest, AHeadListIsFilledByTheCardWhenItOpens)
{
    showEditing();
    auto* combo = qobject_cast<QComboBox*>(card.headEditor(QStringLiteral("cCode")));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), QStringLiteral("1122"));
    combo->showPopup();
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("1122"));  // opening changes nothing
    combo->hidePopup();
    combo->setCurrentIndex(1);
    // Changing the index in code does not send textActivated, which Qt keeps for a choice by the
    // user, so the signal is sent by hand.
    emit combo->textActivated(combo->currentText());
    // The event gets the whole entry, code and name. It is stored unchanged here, since Answers
    // does not shorten it.
    EXPECT_EQ(answers.heads, QStringList{QStringLiteral("cCode=1121 应收票据")});
    EXPECT_EQ(card.headText(QStringLiteral("cCode")), QStringLiteral("1121 应收票据"));
}

// Three ways to be refused: by the card's events, by the control for a malformed cell, and by the
// control for a head date. Cell refusals by the events are not announced with the signal; the
// control's own are.
TEST_F(CtlVoucherTest, ARefusedEntryStaysOpen)
{
    showEditing();
    answers.refuse = {QStringLiteral("9999")};
    QSignalSpy refused(&card, &ctlVoucher::refused);
    QTableView* grid = card.grid();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    typeText(grid, QStringLiteral("9999"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(card.bodyText(1, QStringLiteral("cCode")), QStringLiteral("6051"));
    // Lets waiting events run first, so an editor that closed a moment later would be noticed by
    // the checks below.
    QTest::qWait(20);
    EXPECT_TRUE(card.isEditingCell());
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 1));
    EXPECT_EQ(refused.count(), 0);  // the card said why itself
    // Gives up the open entry; the next part needs a grid with no editor in it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    // The control's own refusal is announced.
    grid->setCurrentIndex(grid->model()->index(0, card.model().bodyColumn(QStringLiteral("iAmount"))));
    // "12x" is no amount, so the line keeps its 45000.00.
    typeText(grid, QStringLiteral("12x"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(card.bodyText(1, QStringLiteral("iAmount")), QStringLiteral("45000.00"));

    // A refused head field keeps the stored value.
    QLineEdit* date = headLine("dVouchDate");
    date->setFocus();
    date->selectAll();
    // 30 February does not exist. Both the stored text and the editor must go back to the old
    // date, and the focus stays on the field for another try.
    typeText(date, QStringLiteral("2025-02-30"));
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(card.headText(QStringLiteral("dVouchDate")), QStringLiteral("2025-03-05"));
    EXPECT_EQ(date->text(), QStringLiteral("2025-03-05"));
    EXPECT_EQ(QApplication::focusWidget(), date);
}

// No edit mode is set at first, so the card starts as a viewer. The second half switches the same
// card to editing and shows what opens and what stays closed.
TEST_F(CtlVoucherTest, ViewingLeavesEverythingAsItIs)
{
    card.setEvents(&answers);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    EXPECT_TRUE(headLine("cDigest")->isReadOnly());
    QTableView* grid = card.grid();
    grid->setCurrentIndex(grid->model()->index(0, 2));
    QTest::keyClick(grid, Qt::Key_F2);
    // Neither F2 nor plain typing may open an editor; the character is simply lost, and no check
    // reaches the events.
    typeText(grid, QStringLiteral("x"));
    EXPECT_FALSE(card.isEditingCell());
    // The calls refuse as well as the keys, and say so through their result.
    EXPECT_FALSE(card.addLine());
    EXPECT_FALSE(card.deleteLine(1));
    EXPECT_TRUE(answers.bodies.isEmpty());

    // Modifying: the number stays closed until the card opens it.
    card.setEditMode(VoucherModel::kEdit);
    EXPECT_FALSE(headLine("cDigest")->isReadOnly());
    EXPECT_TRUE(headLine("cVouchID")->isReadOnly());
    card.enableField(QStringLiteral("cVouchID"), true);
    EXPECT_FALSE(headLine("cVouchID")->isReadOnly());
    // The current line is the one deleted.
    card.setCurrentLine(2);
    ASSERT_TRUE(card.deleteLine());
    EXPECT_EQ(card.rowCount(), 3);
    EXPECT_EQ(card.bodyText(2, QStringLiteral("Auto_id")), QStringLiteral("43"));
}

// The colour on the screen and the mark in print come by different ways: setTitleColor changes the
// label, while titleXml puts the words before the printed title. The test sets both.
TEST_F(CtlVoucherTest, ANegativeDocumentShowsAndPrintsRed)
{
    card.setEvents(&answers);
    card.setTitleColor(Qt::red);
    EXPECT_TRUE(card.titleLabel()->styleSheet().contains(QStringLiteral("#ff0000")));
    answers.red = true;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
    // With a file name given, the output is written straight to it and no dialog comes up.
    ASSERT_TRUE(card.output(printTemplate(), fixedData(), pdf));
    EXPECT_EQ(answers.audits, 1);
    const QString text = test::pdfText(pdf);
    // Fixed words, head fields, a line and the total are looked for, so a lost section of the
    // template shows up. Amounts are printed with group separators.
    for (const QString& s : {QStringLiteral("(红字)应收单"), QStringLiteral("单据编号：0000000017"), QStringLiteral("东方机电"),
                             QStringLiteral("设备安装调试费"), QStringLiteral("45,000.00"), QStringLiteral("合计"),
                             QStringLiteral("58,760.00"), QStringLiteral("制单人：李秀英")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();

    // The print audit stops a print before anything is written.
    answers.refusePrint = true;
    const QString refused = dir.filePath(QStringLiteral("refused.pdf"));
    // An audit that cancels with any value but the usual 1, here -1, must stop the output too.
    EXPECT_FALSE(card.output(printTemplate(), fixedData(), refused));
    EXPECT_FALSE(QFile::exists(refused));
}

TEST_F(CtlVoucherTest, PrintingReportsThePrinterAndPreviewShowsThePages)
{
    card.setEvents(&answers);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    test::ModalScript modal;
    // Plays the user in the print dialog: the printer is turned to a PDF file, so the test needs
    // no real one and can count the pages afterwards.
    modal.expect(QStringLiteral("QPrintDialog"), [pdf](QDialog& d) {
        QPrinter* p = static_cast<QPrintDialog&>(d).printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    int pages = 0;
    // The page count leaves the handler by reference, as the dialog is gone by the time print
    // returns.
    modal.expect(QStringLiteral("frmPrintPreview"), [&pages](QDialog& d) {
        auto* w = static_cast<print::PreviewDialog&>(d).previewWidget();
        // The pages are laid out on this call; the count is asked for afterwards.
        w->updatePreview();
        pages = w->pageCount();
        return int(QDialog::Accepted);
    });
    // The last argument chooses between printing, false, and the preview, true. The dialogs must
    // come up in the order planned above.
    ASSERT_TRUE(card.print(printTemplate(), fixedData(), false));
    EXPECT_EQ(test::pdfPageCount(pdf), 1);
    ASSERT_EQ(answers.devices.size(), 1);
    QDomDocument caps;
    // The printer's properties arrive as XML text with the values as attributes of the root. The
    // same text is then saved for the print template.
    ASSERT_TRUE(caps.setContent(answers.devices.first()));
    EXPECT_EQ(caps.documentElement().attribute(QStringLiteral("paper")), QStringLiteral("9"));
    EXPECT_TRUE(clsVoucherTemplate().SaveDeviceCapabilities(*conn, printId, answers.devices.first()));

    ASSERT_TRUE(card.print(printTemplate(), fixedData(), true));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(answers.audits, 1);  // a preview prints nothing
    // Fails if a planned dialog did not come up.
    modal.verifyPlanUsed();
}

// The head fields open to entry, in the template's order, by their editor.
QStringList editableHead(const ctlVoucher& card)
{
    QStringList out;
    for (const VoucherField& f : card.model().headFields())
        if (card.model().canEdit(f)) out << f.key;
    return out;
}

QString focusedField(const ctlVoucher& card)
{
    // Climbs from the focus widget to its parents, because the focus may sit on the line edit
    // inside a combo box, or on a cell editor inside the grid. The first match decides; the result
    // is empty when the focus is elsewhere.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (w == card.grid()) return QStringLiteral("<lines>");
        if (w->property("voucherField").toBool()) return w->objectName();
    }
    return QString();
}

// The expected path is taken from the model, not written out, so the test holds for whatever
// template the demo company has.
TEST_F(CtlVoucherTest, TabAndEnterFollowTheHeadInTemplateOrderThenTheLines)
{
    showEditing();
    const QStringList order = editableHead(card);
    ASSERT_GE(order.size(), 3);
    // A read-only field in the middle is passed over.
    card.enableField(order.at(1), false);
    const QStringList open = editableHead(card);
    // Closing one field must take exactly that one out of the order.
    ASSERT_EQ(open.size(), order.size() - 1);

    card.focusFirstField();
    QStringList visited{focusedField(card)};
    // Tab and Return take turns, starting with Tab, to show that both move alike. The number of
    // steps is limited, so a focus that sticks ends in a failed comparison and not in an endless
    // loop.
    for (int i = 0; i < open.size() && visited.last() != QLatin1String("<lines>"); ++i) {
        QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Return : Qt::Key_Tab);
        visited << focusedField(card);
    }
    // The starting field plus one step for each open field: the last step leads from the final
    // field into the lines.
    EXPECT_EQ(visited, open + QStringList{QStringLiteral("<lines>")});
    EXPECT_EQ(card.grid()->currentIndex().row(), 0);

    // Shift+Tab goes back one field; at the first it stays.
    headLine(open.at(2).toUtf8().constData())->setFocus();
    // Qt reports Shift+Tab as a key of its own, Backtab, with the Shift modifier still set.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedField(card), open.at(1));
    card.focusFirstField();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedField(card), open.at(0));
}

TEST_F(CtlVoucherTest, AfterAReferenceTheCursorIsBackInItsField)
{
    showEditing();
    QLineEdit* digest = headLine("cDigest");
    ASSERT_TRUE(digest);
    ASSERT_FALSE(digest->isReadOnly());
    // The reference dialog takes the focus while it is open, chosen or not.
    for (const QString& chosen : {QString(), QStringLiteral("代垫运费")}) {
        SCOPED_TRACE(chosen.toStdString());
        // Takes the focus away as a real dialog does: another window is shown and activated. It is
        // destroyed when the function returns, and the control must then bring the cursor back to
        // the field itself.
        answers.referenceDialog = [&chosen](QString& text) {
            QWidget other;
            auto* box = new QLineEdit(&other);
            other.show();
            other.activateWindow();
            box->setFocus();
            QApplication::processEvents();
            if (!chosen.isEmpty()) text = chosen;
        };
        digest->setFocus();
        QTest::keyClick(digest, Qt::Key_F4);
        // Focus changes may still be waiting in the event queue after the key has been handled.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), digest);
    }
    // One request for each pass, both from the same field. The first pass leaves the text alone;
    // the second gives the text checked below.
    EXPECT_EQ(answers.references, QStringList(2, QStringLiteral("cDigest")));
    EXPECT_EQ(card.headText(QStringLiteral("cDigest")), QStringLiteral("代垫运费"));
}

TEST_F(CtlVoucherTest, ThePreviewPrintsAndOutputWritesTheChosenFormat)
{
    card.setEvents(&answers);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("from-preview.pdf"));
    test::ModalScript modal;
    // The print dialog opens from inside this handler, when the action is triggered, so it is
    // planned as the next dialog although the preview has not closed yet.
    modal.expect(QStringLiteral("frmPrintPreview"), [](QDialog& d) {
        // A picture of the preview for a look without a display.
        if (const QString shots = qEnvironmentVariable("ARAP_SCREENSHOT_DIR"); !shots.isEmpty()) {
            d.resize(900, 700);
            static_cast<print::PreviewDialog&>(d).previewWidget()->updatePreview();
            d.grab().save(QDir(shots).filePath(QStringLiteral("card-preview-print.png")));
        }
        QAction* print = d.findChild<QAction*>(QStringLiteral("Print"));
        EXPECT_TRUE(print);
        // A plain check and an if, because the ASSERT macros return nothing and cannot be used in
        // a function that returns int.
        if (print) {
            EXPECT_EQ(print->text(), QStringLiteral("打印"));
            print->trigger();
        }
        return int(QDialog::Accepted);
    });
    modal.expect(QStringLiteral("QPrintDialog"), [pdf](QDialog& d) {
        QPrinter* p = static_cast<QPrintDialog&>(d).printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    // Opened as a preview, yet a PDF must exist afterwards, since the handler printed from it.
    ASSERT_TRUE(card.print(printTemplate(), fixedData(), true));
    EXPECT_EQ(test::pdfPageCount(pdf), 1);
    EXPECT_EQ(answers.audits, 1);  // printing from the preview is a print

    // Output offers PDF and CSV from the documents folder and writes the one chosen.
    const QString csv = dir.filePath(QStringLiteral("card.csv"));
    modal.expect(QStringLiteral("dlgOutput"), [csv](QDialog& d) {
        auto& files = static_cast<QFileDialog&>(d);
        EXPECT_EQ(files.nameFilters().size(), 2);
        EXPECT_TRUE(files.nameFilters().join(QLatin1Char(' ')).contains(QStringLiteral("*.csv")));
        // The documents folder, or the home folder where there is none.
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(documents).isDir()) documents = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
        // Both sides are made absolute, so a different way of writing the same folder does not
        // matter.
        EXPECT_EQ(QDir(files.directory()).absolutePath(), QDir(documents).absolutePath());
        files.selectFile(csv);
        return int(QDialog::Accepted);
    });
    // Without a file name the control asks for one. The name chosen ends in .csv, and the checks
    // below show that the content follows it.
    ASSERT_TRUE(card.output(printTemplate(), fixedData()));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    for (const QString& s : {QStringLiteral("应收单"), QStringLiteral("设备安装调试费"), QStringLiteral("合计")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    // A PDF begins with these characters; their absence shows that the other format was written
    // and not just the other suffix.
    EXPECT_FALSE(text.startsWith(QStringLiteral("%PDF")));
    modal.verifyPlanUsed();

    // A PDF carries the card's title.
    const QString titled = dir.filePath(QStringLiteral("titled.pdf"));
    ASSERT_TRUE(card.output(printTemplate(), fixedData(), titled));
    EXPECT_EQ(test::pdfTitle(titled), QStringLiteral("应收单"));
}

}  // namespace
