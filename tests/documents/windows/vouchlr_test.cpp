// The other-document card as a clerk uses it on the demo company: enter a
// receivable with two lines, save, copy and change it; the tool bar in each
// state; what the card refuses; and two sessions on the same document.
#include "CardFixture.h"
#include "documents/windows/frmVouchLr.h"
#include "platform/db/Db.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/MessageBox.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "support/CardTemplatesKit.h"
#include "support/DemoSession.h"
#include "support/ScriptedRefer.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

namespace arap::test {
namespace {

// Uses the other-document card as a clerk would, through its tool bar, fields and references, and
// compares the card with the Ap_Vouch and Ap_Vouchs rows it leaves behind. Most tests open the
// card in add state, enter the same two-line document and save it; state 2 is adding, 1 modifying
// and 0 viewing. Where a test needs a condition the card can't produce by itself, it writes to the
// database directly and clicks Update so that the card reads it. Templates and line items are set
// up before the card is opened.
class VouchLrTest : public CardFixture {
protected:
    // A document for customer C001 of 300 in two lines of 100 and 200.
    void enterTwoLines()
    {
        // These assertions leave only the helper, not the calling test, so a refused entry shows
        // up again later, usually at the save.
        ASSERT_TRUE(editHead("cDwCode", QStringLiteral("C001")));
        ASSERT_TRUE(editHead("iAmount_f", QStringLiteral("300")));
        ASSERT_TRUE(editHead("cDigest", QStringLiteral("代垫运费")));
        click("AddLine");
        ASSERT_EQ(w->card()->rowCount(), 1);
        ASSERT_TRUE(editBody(1, "cCode", QStringLiteral("6051")));
        ASSERT_TRUE(editBody(1, "iAmount_f", QStringLiteral("100")));
        click("AddLine");
        ASSERT_EQ(w->card()->rowCount(), 2);
        ASSERT_TRUE(editBody(2, "cCode", QStringLiteral("6051")));
        EXPECT_EQ(w->card()->bodyText(2, QStringLiteral("iAmount_f")).toDouble(), 200.0);
    }
    // Puts a line user-defined item on the default display template, with
    // the further settings given.
    int putLineItem(const QString& field, const QString& caption, int pos, ColumnValues settings)
    {
        const int vtId = CardTemplates(db(), QStringLiteral("demo"), true).defaultTemplate(QStringLiteral("AR04"));
        // Removes an item the template may already have for this field, so that the new row is the
        // only one describing it.
        db().exec(QStringLiteral("DELETE FROM voucheritems WHERE VT_ID = ? AND fieldname = ?"), {vtId, field});
        ColumnValues row{{QStringLiteral("cardnum"), QStringLiteral("AR04")},
                         {QStringLiteral("VT_ID"), vtId},
                         {QStringLiteral("fieldname"), field},
                         {QStringLiteral("cardsection"), 1},
                         {QStringLiteral("CardItemName"), caption},
                         {QStringLiteral("iPos"), pos},
                         {QStringLiteral("iWidth"), 80}};
        // The test's own settings, such as a required mark or a fixed length, are added behind the
        // common ones in the same row.
        row.insert(row.end(), settings.begin(), settings.end());
        return db().insertRow(QStringLiteral("voucheritems"), row);
    }
    // Counts the stored lines, which can differ from the card's rowCount() until a save has gone
    // through.
    int lineCount(const QString& link)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Vouchs WHERE cLink = ?"), {link}).toInt();
    }
};

// Takes one document through its life: saved, reloaded, copied under a new key, and changed so
// that a line disappears.
TEST_F(VouchLrTest, AddSaveReloadCopyChangeAndSaveAgain)
{
    open(2);
    ASSERT_EQ(w->iVoucherState, 2);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("应收单"));
    EXPECT_FALSE(w->card()->headText(QStringLiteral("cVouchID")).isEmpty()) << "a provisional number";
    enterTwoLines();
    const int before = documentCount();
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join(QLatin1Char('|')).toStdString();
    const QString first = w->LinkID;
    ASSERT_FALSE(first.isEmpty());
    // Entering holds a claim, and a successful save has to give it back.
    EXPECT_FALSE(w->entryClaimed());
    EXPECT_EQ(documentCount(), before + 1);
    EXPECT_EQ(lineCount(first), 2);
    EXPECT_EQ(w->card()->rowCount(), 2);
    EXPECT_EQ(w->card()->headText(QStringLiteral("cDigest")), QStringLiteral("代垫运费"));

    // Reload from the store.
    click("Update");
    EXPECT_EQ(w->LinkID, first);
    EXPECT_EQ(w->card()->rowCount(), 2);

    click("Copy");
    ASSERT_EQ(w->iVoucherState, 2);
    // The copy has no key or auditor of its own yet; the save gives it a key.
    EXPECT_TRUE(w->card()->headText(QStringLiteral("cLink")).isEmpty());
    EXPECT_TRUE(w->card()->headText(QStringLiteral("cCheckMan")).isEmpty());
    EXPECT_FALSE(w->card()->headText(QStringLiteral("cVouchID")).isEmpty());
    // The source's number is read from the table, because the card already shows the copy.
    EXPECT_NE(w->card()->headText(QStringLiteral("cVouchID")), db().scalar(
        QStringLiteral("SELECT cVouchID FROM Ap_Vouch WHERE cLink = ?"), {first}).toString());
    ASSERT_TRUE(editHead("cDigest", QStringLiteral("复制后改过")));
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_NE(w->LinkID, first);
    EXPECT_EQ(documentCount(), before + 2);
    // The copy took both lines along, not only the head.
    EXPECT_EQ(lineCount(w->LinkID), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT cDigest FROM Ap_Vouch WHERE cLink = ?"), {w->LinkID}).toString(),
              QStringLiteral("复制后改过"));

    // Modify, delete a line, save: the line is gone from the store.
    click("Modify");
    ASSERT_EQ(w->iVoucherState, 1);
    ASSERT_TRUE(editHead("iAmount_f", QStringLiteral("100")));
    ASSERT_TRUE(w->card()->deleteLine(2));
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lineCount(w->LinkID), 1);
}

// Another display template chosen while a new document is entered redraws
// the card in it with what was entered; the document is saved with it.
TEST_F(VouchLrTest, AnotherDisplayTemplateChosenWhileEnteringTakesEffect)
{
    // Added before the card opens, so that it is among the templates offered there.
    const int second = addDisplayTemplate(db(), QStringLiteral("AR04"), QStringLiteral("第二模版"), QStringLiteral("应收单二"));
    // Opened on the stored documents, then Add, as the clerk comes to it.
    open(0);
    click("Add");
    ASSERT_EQ(w->iVoucherState, 2);
    const int first = w->templateId();
    ASSERT_NE(first, second);
    enterTwoLines();
    // Choosing the template already in use is tried first, to show that it is accepted without any
    // effect on the entry.
    ASSERT_TRUE(chooseDisplayTemplate(*w, first));
    EXPECT_EQ(w->templateId(), first) << "the template in use changes nothing";
    ASSERT_TRUE(chooseDisplayTemplate(*w, second));
    EXPECT_EQ(w->templateId(), second);
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("应收单二"));
    EXPECT_EQ(w->iVoucherState, 2);
    // Head and lines typed before the switch must survive the redraw, including the 200 that the
    // card filled in by itself.
    EXPECT_EQ(w->card()->headText(QStringLiteral("cDwCode")), QStringLiteral("C001"));
    EXPECT_EQ(w->card()->headText(QStringLiteral("cDigest")), QStringLiteral("代垫运费"));
    ASSERT_EQ(w->card()->rowCount(), 2);
    EXPECT_EQ(w->card()->bodyText(2, QStringLiteral("iAmount_f")).toDouble(), 200.0);
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join(QLatin1Char('|')).toStdString();
    const QString saved = w->LinkID;
    // The template is stored with the document, and the reopening at the end depends on that
    // value.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT VT_ID FROM Ap_Vouch WHERE cLink = ?"), {saved}).toInt(), second);
    EXPECT_EQ(lineCount(saved), 2);
    // The saved card stays in the chosen template, as does a reload and the
    // document opened later; one saved with the first opens in the first.
    EXPECT_EQ(w->templateId(), second);
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("应收单二"));
    click("Update");
    EXPECT_EQ(w->templateId(), second);
    // The copy starts from a document saved in the second template and is put back to the first,
    // which gives two documents with different templates for the loop below.
    click("Copy");
    ASSERT_TRUE(chooseDisplayTemplate(*w, first));
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join(QLatin1Char('|')).toStdString();
    const QString other = w->LinkID;
    EXPECT_EQ(w->templateId(), first);
    // A fresh card is opened for each document, so the template can come only from the stored row
    // and not from what the previous card was showing.
    for (const auto& [link, vtId] : {std::pair{saved, second}, std::pair{other, first}}) {
        w->close();
        w.reset();
        open(0, link);
        EXPECT_EQ(w->LinkID, link);
        EXPECT_EQ(w->templateId(), vtId) << link.toStdString();
    }
}

TEST_F(VouchLrTest, ANewOrCopiedCardPutsTheCursorInItsFirstOpenHeadField)
{
    // Asks the model for the first head field open to editing, so the test doesn't depend on the
    // template's field order. An empty result means that none is open.
    const auto firstOpen = [this] {
        for (const VoucherField& f : w->card()->model().headFields())
            if (w->card()->model().canEdit(f)) return f.key;
        return QString();
    };
    // The window's focus: where the cursor is whenever the window is active.
    const auto focused = [this] {
        for (QWidget* at = w->focusWidget(); at; at = at->parentWidget())
            if (at->property("voucherField").toBool()) return at->objectName();
        return QString();
    };
    open(2);
    // Without this, a card with no open field and no focus would pass the next check with two
    // empty strings.
    ASSERT_FALSE(firstOpen().isEmpty());
    EXPECT_EQ(focused(), firstOpen());

    enterTwoLines();
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join(QLatin1Char('|')).toStdString();
    // Moves the focus to the grid first, so that Copy has to bring it back; otherwise it might
    // simply have stayed in the head field.
    w->card()->grid()->setFocus();
    click("Copy");
    EXPECT_EQ(focused(), firstOpen());
}

TEST_F(VouchLrTest, ToolBarFollowsTheStateAndLocateOpensItsDialog)
{
    open(2);
    struct Case {
        const char* key;
        bool enabled;
    };
    // The trace gives the moment and the button. A missing button ends only this helper's table.
    auto expectStates = [&](const char* when, std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(when) + " " + c.key);
            ASSERT_TRUE(button(c.key));
            EXPECT_EQ(button(c.key)->isEnabled(), c.enabled);
        }
    };
    expectStates("adding", {{"Print", false}, {"Copy", false}, {"Add", false}, {"Modify", false}, {"Save", true},
                            {"Cancel", true}, {"AddLine", true}, {"Locate", false}, {"Update", false}});
    // isHidden() reports whether the box itself was hidden, whatever the state of its parents,
    // which isVisible() would mix in.
    EXPECT_FALSE(w->findChild<QComboBox*>(QStringLiteral("cboShowTemplate"))->isHidden());
    enterTwoLines();
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0);
    expectStates("viewing", {{"Print", true}, {"Preview", true}, {"Output", true}, {"Copy", true}, {"Add", true},
                             {"Modify", true}, {"Delete", true}, {"Sign", true}, {"CancelSign", false},
                             {"Save", false}, {"Cancel", false}, {"AddLine", false}, {"Update", true}});
    EXPECT_TRUE(w->findChild<QComboBox*>(QStringLiteral("cboShowTemplate"))->isHidden());
    EXPECT_FALSE(button("CancelSign")->isVisible());

    const QString shown = w->LinkID;
    // The dialog is planned as left without OK; the checks after it expect the same document and
    // no message.
    modals().expect(QStringLiteral("frmVouchLoc"), QDialog::Rejected);
    sink().clear();
    click("Locate");
    modals().verifyPlanUsed();
    EXPECT_EQ(w->LinkID, shown) << "left without OK, the card stays";
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join(QLatin1Char('|')).toStdString();

    // An audited document: Modify off, so F8 does nothing.
    db().exec(QStringLiteral("UPDATE Ap_Vouch SET cCheckMan = ? WHERE cLink = ?"), {QStringLiteral("李秀英"), w->LinkID});
    click("Update");
    expectStates("audited", {{"Modify", false}, {"Delete", false}, {"Sign", false}, {"CancelSign", true}});
    // The key event goes directly to the window and is handled before sendEvent returns. The
    // shortcut must respect the same state as the button: no change to modifying and no claim
    // taken.
    QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &f8);
    EXPECT_EQ(w->iVoucherState, 0);
    EXPECT_FALSE(w->entryClaimed());
}

// Goes through the answers in an order that keeps the entry alive as long as possible: No to
// giving up, Cancel on closing, and then Yes, which saves.
TEST_F(VouchLrTest, CancelAndClosingWithUnsavedChangesAsk)
{
    open(2);
    enterTwoLines();
    sink().expect(QStringLiteral("是否放弃该单据的录入？"), mb::IdNo);
    click("Cancel");
    EXPECT_EQ(w->iVoucherState, 2);
    EXPECT_TRUE(w->entryClaimed());

    sink().expect(QStringLiteral("保存单据修改吗？"), mb::IdCancel);
    // A refused close returns false, and the card must stay open with its claim, since the entry
    // is still going on.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->entryClaimed());

    const int before = documentCount();
    sink().expect(QStringLiteral("保存单据修改吗？"), mb::IdYes);
    // Yes saves within the close, so the document count rises by one and the claim is released in
    // the same call.
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->entryClaimed());
    EXPECT_EQ(documentCount(), before + 1);
    w.reset();

    open(2);
    sink().expect(QStringLiteral("是否放弃该单据的录入？"), mb::IdYes);
    // On a card with nothing typed, Yes returns it to view and frees the claim; the close after it
    // then has nothing left to ask.
    click("Cancel");
    EXPECT_EQ(w->iVoucherState, 0);
    EXPECT_FALSE(w->entryClaimed());
    EXPECT_TRUE(w->close());
}

TEST_F(VouchLrTest, WithoutDisplayTemplateTheNewCardStaysInView)
{
    // Moves all templates of the card to another card number, which leaves this one without any.
    db().exec(QStringLiteral("UPDATE arap_CardTemplate SET cardnum = ? WHERE cardnum = ?"),
              {QStringLiteral("XX04"), QStringLiteral("AR04")});
    open(2);
    // Adding was asked for, but the card falls back to view, says why, and keeps no claim for an
    // entry that did not start.
    EXPECT_EQ(w->iVoucherState, 0);
    EXPECT_TRUE(sink().sawPrompt(kNoCardTemplateRight));
    EXPECT_FALSE(w->entryClaimed());
    EXPECT_TRUE(w->findChild<QComboBox*>(QStringLiteral("cboPrintTemplate"))->isHidden());
}

TEST_F(VouchLrTest, WithoutPrintTemplatesPrintingSaysSo)
{
    // Display templates have iKind 0 and stay, so the document can still be entered and saved;
    // only the others are moved away.
    db().exec(QStringLiteral("UPDATE arap_CardTemplate SET cardnum = ? WHERE cardnum = ? AND iKind <> 0"),
              {QStringLiteral("XX04"), QStringLiteral("AR04")});
    open(2);
    enterTwoLines();
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0);
    EXPECT_TRUE(w->findChild<QComboBox*>(QStringLiteral("cboPrintTemplate"))->isHidden());
    // The Print button is still there without a template, so the click has to be answered with a
    // message.
    sink().expect(kNoPrintTemplateRight, mb::IdOk);
    click("Print");
    EXPECT_TRUE(sink().sawPrompt(kNoPrintTemplateRight));
}

TEST_F(VouchLrTest, ReferencesListTheFieldsArchive)
{
    // The scripted runner takes the place of the reference window. It keeps what each call listed,
    // which lets the test check the offer as well as the result.
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;
    open(2);
    ASSERT_TRUE(editHead("cDwCode", QStringLiteral("C001")));
    refer->choose(QString());
    const QString dept = w->card()->model().referHead(QStringLiteral("cDeptCode"), QString());
    ASSERT_FALSE(refer->seen().empty());
    EXPECT_EQ(refer->last().kind, 1);
    EXPECT_FALSE(dept.isEmpty());
    refer->choose(QString());
    w->card()->model().referHead(QStringLiteral("cPerson"), QString());
    EXPECT_EQ(refer->last().kind, 2);
    // Only the persons of the department the head names.
    const int persons = refer->last().listed.recordCount();
    const int all = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Person")).toInt();
    EXPECT_GT(persons, 0);
    EXPECT_LT(persons, all);
    for (int r = 0; r < persons; ++r)
        EXPECT_EQ(refer->last().listed.at(r, QStringLiteral("cDepCode")).toString(),
                  w->card()->headText(QStringLiteral("cDeptCode")));
}

TEST_F(VouchLrTest, ItemAndAccountReferencesListWhatTheFieldMayHold)
{
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;
    open(2);
    enterTwoLines();
    VoucherModel& m = w->card()->model();

    // No item class: no reference at all.
    const size_t before = refer->seen().size();
    EXPECT_EQ(m.referHead(QStringLiteral("cItemCode"), QStringLiteral("00")), QStringLiteral("00"));
    EXPECT_EQ(refer->seen().size(), before);

    // The items of the head's class whose code or name starts with the text.
    w->card()->setHeadText(QStringLiteral("cItem_Class"), QStringLiteral("01"));
    refer->choose(QString());
    // The typed 00 narrows the list to four items of class 01, and the code chosen replaces it.
    EXPECT_EQ(m.referHead(QStringLiteral("cItemCode"), QStringLiteral("00")), QStringLiteral("001"));
    EXPECT_EQ(refer->last().listed.recordCount(), 4);
    refer->choose(QString());
    // The typed text is matched against the names as well, and what comes back is the code: the
    // name typed here leads to 003.
    EXPECT_EQ(m.referHead(QStringLiteral("cItemName"), QStringLiteral("电机")), QStringLiteral("003"));
    EXPECT_EQ(Column(refer->last().listed, QStringLiteral("citemcode")), QStringList{QStringLiteral("003")});

    // A class that does not exist: said so, the text stays as typed.
    w->card()->setHeadText(QStringLiteral("cItem_Class"), QStringLiteral("ZZ"));
    EXPECT_EQ(m.referHead(QStringLiteral("cItemCode"), QStringLiteral("00")), QStringLiteral("00"));
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("项目大类[ZZ]不存在"))) << sink().prompts().join(QLatin1Char('|')).toStdString();

    // Head account: the whole chart; line account: leaves kept for neither side.
    refer->cancel();
    m.referHead(QStringLiteral("cCode"), QString());
    // Kept as a copy, because the next reference replaces what last() returns.
    const RecordSet all = refer->last().listed;
    refer->cancel();
    m.referBody(1, m.bodyColumn(QStringLiteral("cCode")), QString());
    const RecordSet lines = refer->last().listed;
    EXPECT_EQ(all.recordCount(), db().scalar(QStringLiteral("SELECT COUNT(*) FROM code")).toInt());
    // The expected number comes from the same rule written as SQL: leaf accounts whose cOther is
    // neither AR nor AP. NULL needs its own test there, because NOT IN does not accept a NULL
    // value.
    const QStringList lineCodes = Column(lines, QStringLiteral("ccode"));
    EXPECT_EQ(lineCodes.size(),
              db().scalar(QStringLiteral("SELECT COUNT(*) FROM code WHERE bend = 1 AND (cOther IS NULL OR cOther NOT IN ('AR', 'AP'))"))
                  .toInt());
    EXPECT_GT(lineCodes.size(), 0);
    EXPECT_LT(lineCodes.size(), all.recordCount());
    // The accounts that must not be offered on a line. A matching count could still hide a wrong
    // account, so each of these is looked up in the list; the assertion before the loop makes sure
    // there are some.
    const RecordSet kept = db().query(QStringLiteral("SELECT ccode FROM code WHERE cOther IN ('AR', 'AP') OR bend = 0"));
    ASSERT_GT(kept.recordCount(), 0);
    for (int r = 0; r < kept.recordCount(); ++r) EXPECT_FALSE(lineCodes.contains(kept.at(r, QStringLiteral("ccode")).toString()));
}

// The rate field follows the currency both ways: closed for the home currency, opened and filled
// for a foreign one, and closed again on the way back.
TEST_F(VouchLrTest, ForeignCurrencyOpensTheRate)
{
    open(2);
    VoucherModel& m = w->card()->model();
    EXPECT_FALSE(m.isFieldEnabled(m.voucherField(QStringLiteral("iExchRate"))));
    ASSERT_TRUE(editHead("cDwCode", QStringLiteral("C001")));
    ASSERT_TRUE(editHead("cexch_name", QStringLiteral("美元")));
    EXPECT_TRUE(m.isFieldEnabled(m.voucherField(QStringLiteral("iExchRate"))));
    EXPECT_GT(w->card()->headText(QStringLiteral("iExchRate")).toDouble(), 7.0);
    ASSERT_TRUE(editHead("cexch_name", QStringLiteral("人民币")));
    EXPECT_FALSE(m.isFieldEnabled(m.voucherField(QStringLiteral("iExchRate"))));
}

TEST_F(VouchLrTest, RequiredLineItemIsRefusedBeforeAnythingIsWritten)
{
    // Set up before the card opens, so that the required mark is part of the template it loads.
    putLineItem(QStringLiteral("cDefine22"), QStringLiteral("表体自定义项1"), 90, {{QStringLiteral("iIsNull"), 1}});
    open(2);
    enterTwoLines();
    ASSERT_TRUE(editBody(1, "cDefine22", QStringLiteral("甲")));
    const int before = documentCount();
    w->ButtonClick(QStringLiteral("Save"));
    EXPECT_EQ(w->iVoucherState, 2);
    // The unchanged count shows that the head was not stored ahead of the failed line check.
    EXPECT_EQ(documentCount(), before);
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("不允许为空！"))) << sink().prompts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(editBody(2, "cDefine22", QStringLiteral("乙")));
    click("Save");
    EXPECT_EQ(w->iVoucherState, 0);
    EXPECT_EQ(documentCount(), before + 1);
}

// Each kind of check on a line item gets one value that passes and one that fails; all of them are
// tried on the same line of one open card.
TEST_F(VouchLrTest, LineUserDefinedValuesAreChecked)
{
    struct Item {
        const char* field;
        const char* fixLen;
    };
    struct Checked {
        const char* field;
        const char* kind;
        const char* source;
    };
    // The setting 1,4 demands a length of exactly 4, counted in bytes: two Chinese characters make
    // 2 x 2 = 4 and pass, while abc has 3 and is refused.
    for (const Item& i : {Item{"cDefine22", "1,4"}, Item{"cDefine26", ""}, Item{"cDefine36", ""}})
        putLineItem(QLatin1String(i.field), QStringLiteral("表体自定义项") + QLatin1String(i.field), 90,
                    {{QStringLiteral("cFixLen"), QLatin1String(i.fixLen)}});
    // Items whose values must come from their source.
    for (const Checked& i : {Checked{"cDefine23", "0", ""}, Checked{"cDefine24", "1", "Customer,cCusCode"}})
        putLineItem(QLatin1String(i.field), QStringLiteral("表体自定义项") + QLatin1String(i.field), 95,
                    {{QStringLiteral("cSourceKind"), QLatin1String(i.kind)},
                     {QStringLiteral("cSource"), QLatin1String(i.source)},
                     {QStringLiteral("bValidity"), 1}});
    // The one value that cDefine23 may hold; the cID 23 matches the number in the field name.
    db().insertRow(QStringLiteral("UserDefine"), {{QStringLiteral("cID"), QStringLiteral("23")}, {QStringLiteral("cValue"), QStringLiteral("北区")}});
    open(2);
    enterTwoLines();
    struct Case {
        const char* name;
        const char* field;
        QString value;
        bool accepted;
        const char* message;
    };
    const Case cases[] = {
        {"two double-byte characters are four bytes", "cDefine22", QStringLiteral("甲乙"), true, ""},
        {"three bytes", "cDefine22", QStringLiteral("abc"), false, "长度不为4"},
        {"number", "cDefine26", QStringLiteral("12.5"), true, ""},
        {"letters in a number", "cDefine26", QStringLiteral("12a"), false, "录入错误，请检查！"},
        {"date with time of day", "cDefine36", QStringLiteral("2025-03-15T10:20:00"), true, ""},
        {"not a date", "cDefine36", QStringLiteral("2025-13-40"), false, "录入错误，请检查！"},
        {"a value of the archive", "cDefine23", QStringLiteral("北区"), true, ""},
        {"a value outside the archive", "cDefine23", QStringLiteral("南区"), false, "录入错误或建档失败或录入内容超长，请检查！"},
        {"a code of the source table", "cDefine24", QStringLiteral("C001"), true, ""},
        {"no code of the source table", "cDefine24", QStringLiteral("X999"), false, "录入错误或建档失败或录入内容超长，请检查！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that a message from the case before can't satisfy the check;
        // several cases expect the same text.
        sink().clear();
        EXPECT_EQ(editBody(1, c.field, c.value), c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(sink().sawPrompt(QString::fromUtf8(c.message))) << sink().prompts().join(QLatin1Char('|')).toStdString();
        }
    }
}

// The direction has to come back from the stored document: it is entered as negative and then
// opened with the opposite argument.
TEST_F(VouchLrTest, NegativeDocumentIsShownRedAndPrintsARedTitle)
{
    open(2, QString(), false);
    enterTwoLines();
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join(QLatin1Char('|')).toStdString();
    const QString link = w->LinkID;
    w.reset();
    // Passes true although the document is negative; bDir must still turn out false, because the
    // stored document decides.
    open(0, link, true);
    EXPECT_FALSE(w->bDir);
    EXPECT_EQ(w->titleLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QDomDocument title;
    // A minimal print document holding just the title element, which titleXml() changes in place
    // by putting the red mark before the text.
    title.setContent(QStringLiteral("<print><标题>应收单</标题></print>"));
    w->titleXml(title);
    EXPECT_EQ(title.documentElement().firstChildElement(QStringLiteral("标题")).text(), QStringLiteral("(红字)应收单"));
}

// The second session is a separate connection. It first changes the document during a modification
// and later deletes it while the card only shows it.
TEST_F(VouchLrTest, SecondSessionDeletesOrChangesTheShownDocument)
{
    open(2);
    enterTwoLines();
    click("Save");
    const QString link = w->LinkID;
    ASSERT_FALSE(link.isEmpty());

    // Another session changes the document while this card modifies it.
    click("Modify");
    auto other = account->connect();
    other->exec(QStringLiteral("UPDATE Ap_Vouch SET cDigest = ?, Zorvts = Zorvts + 1 WHERE cLink = ?"),
                {QStringLiteral("别人改的"), link});
    ASSERT_TRUE(editHead("cDigest", QStringLiteral("我改的")));
    sink().clear();
    w->ButtonClick(QStringLiteral("Save"));
    // The card stays in modifying state, so what the clerk typed is not lost with the refusal.
    EXPECT_EQ(w->iVoucherState, 1);
    ASSERT_FALSE(sink().prompts().isEmpty());
    const QString said = sink().prompts().last();
    EXPECT_FALSE(said.trimmed().isEmpty());
    EXPECT_FALSE(said.contains(QLatin1Char('<'))) << said.toStdString();
    // Read through the other connection: its text must have survived the refused save.
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT cDigest FROM Ap_Vouch WHERE cLink = ?"), {link}).toString(),
              QStringLiteral("别人改的"));
    sink().expect(QStringLiteral("是否放弃该单据的录入？"), mb::IdYes);
    click("Cancel");

    // Another session deletes it.
    other->exec(QStringLiteral("DELETE FROM Ap_Vouchs WHERE cLink = ?"), {link});
    other->exec(QStringLiteral("DELETE FROM Ap_Vouch WHERE cLink = ?"), {link});
    sink().clear();
    click("Update");
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。")));
    // The card empties itself once the document is gone and returns to the positive direction.
    EXPECT_TRUE(w->LinkID.isEmpty());
    EXPECT_TRUE(w->bDir);
}

// Gives the stored document an auditor, another operator and a voucher number, then checks that
// the copy takes over none of them.
TEST_F(VouchLrTest, CopyOfAnAuditedDocumentIsNewAndUnaudited)
{
    open(2);
    enterTwoLines();
    click("Save");
    const QString link = w->LinkID;
    db().exec(QStringLiteral("UPDATE Ap_Vouch SET cCheckMan = ?, cOperator = ?, cPZID = ? WHERE cLink = ?"),
              {QStringLiteral("王审核"), QStringLiteral("别人"), QStringLiteral("记-0001"), link});
    click("Update");
    // Confirms that the card really shows the audited document; otherwise the empty fields after
    // Copy would prove nothing.
    ASSERT_EQ(w->card()->headText(QStringLiteral("cCheckMan")), QStringLiteral("王审核"));
    click("Copy");
    EXPECT_EQ(w->iVoucherState, 2);
    for (const char* key : {"cLink", "cCheckMan", "cCoVouchType", "cCoVouchID", "cPZID"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(w->card()->headText(QLatin1String(key)).isEmpty());
    }
    // The operator is not emptied like the others but set to the user who makes the copy.
    EXPECT_EQ(w->card()->headText(QStringLiteral("cOperator")), g.gLogin->UserName());
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_NE(w->LinkID, link);
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT cCheckMan FROM Ap_Vouch WHERE cLink = ?"), {w->LinkID}).toString().isEmpty());
}

// A document with this origin can still be modified, but field by field: the digest is accepted
// and the date refused.
TEST_F(VouchLrTest, AdvanceExpenseDocumentChangesOnlyItsOwnFields)
{
    open(2);
    enterTwoLines();
    click("Save");
    db().exec(QStringLiteral("UPDATE Ap_Vouch SET cCoVouchType = ? WHERE cLink = ?"), {QStringLiteral("ZZ"), w->LinkID});
    click("Update");
    click("Modify");
    ASSERT_EQ(w->iVoucherState, 1);
    EXPECT_TRUE(editHead("cDigest", QStringLiteral("代垫改摘要")));
    QString refusal;
    // Goes to the model directly, which takes the place for a refusal text; the message is looked
    // for in the sink.
    EXPECT_FALSE(w->card()->model().editHead(QStringLiteral("dVouchDate"), QStringLiteral("2025-03-20"), &refusal));
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("代垫应收单不允许修改此项目。")));
}

TEST_F(VouchLrTest, TypedNumberStaysOnlyUnderManualNumbering)
{
    open(2);
    const QString provisional = w->card()->headText(QStringLiteral("cVouchID"));
    ASSERT_FALSE(provisional.isEmpty());
    // Both settings are read from the service, so the test holds for whichever numbering the demo
    // company has.
    const bool manual = w->service().allowManualNumber(QStringLiteral("R0"));
    const bool retake = w->service().retakeNumber(QStringLiteral("R0"));
    w->card()->setHeadText(QStringLiteral("cVouchID"), QStringLiteral("9000000001"));
    w->SetVoucherNo();
    // A typed number survives only when manual numbering is allowed and numbers are not taken
    // again at saving; in the other cases the drawn number replaces it.
    EXPECT_EQ(w->card()->headText(QStringLiteral("cVouchID")),
              manual && !retake ? QStringLiteral("9000000001") : provisional);
    // The number the card wrote itself is always drawn afresh.
    w->card()->setHeadText(QStringLiteral("cVouchID"), provisional);
    w->SetVoucherNo();
    EXPECT_EQ(w->card()->headText(QStringLiteral("cVouchID")), provisional);
}

// Pictures of the card in view and edit mode, when ARAP_SCREENSHOT_DIR
// names a folder.
TEST_F(VouchLrTest, Screenshots)
{
    // A picture for the documentation, taken only when asked for.
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "ARAP_SCREENSHOT_DIR not set";
    open(2);
    enterTwoLines();
    // Taken before the save, while the card is still in add state; the second picture shows the
    // same document in view.
    const QImage edit = w->grab().toImage();
    click("Save");
    QApplication::processEvents();
    const QImage view = w->grab().toImage();
    EXPECT_TRUE(edit.save(QDir(dir).filePath(QStringLiteral("vouchlr_edit.png"))));
    EXPECT_TRUE(view.save(QDir(dir).filePath(QStringLiteral("vouchlr_view.png"))));
}

}  // namespace
}  // namespace arap::test
