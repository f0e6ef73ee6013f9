// The opening card of other receivable and payable documents on the demo
// company, both sides: a document added, saved and signed as an opening
// balance, renumbered and deleted; a red one and its navigation; a sign
// that fails after the save; the typed number and the provisional one;
// the closed month; a refused field change; a template change while
// adding; the account-period reference; each claim refused; the close
// question's three answers.
#include "documents/windows/frmTypeSel.h"
#include "opening/windows/frmBegin.h"
#include "opening/windows/frmQcVouch.h"
#include "opening/windows/frmbFilter.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "support/ScriptedModal.h"
#include "support/CardTemplatesKit.h"
#include "support/DemoSession.h"
#include "support/ScriptedRefer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace arap::test {
namespace {

const QString kOpeningDay = QStringLiteral("2024-12-31");

class QcVouchTest : public DemoSessionFixture {
protected:
    void TearDown() override
    {
        if (w) {
            w->iVoucherState = 0;  // no question at teardown
            w->close();
            w.reset();
        }
        DemoSessionFixture::TearDown();
    }
    void login(const QString& side)
    {
        if (w) {
            w->iVoucherState = 0;
            w->close();
            w.reset();
        }
        loginSupervisor(side);
        sideId = side;
    }
    QString letter() const { return sideId.right(1); }
    QString partner() const { return sideId == QLatin1String("AP") ? QStringLiteral("V001") : QStringLiteral("C001"); }

    frmQcVouch& open(int state, const QString& link = QString(), bool dir = true)
    {
        if (w) {
            w->iVoucherState = 0;
            w->close();
        }
        w = std::make_unique<frmQcVouch>();
        w->sCardNum = sideId + QStringLiteral("04");
        w->cVouchType = letter() + QStringLiteral("0");
        w->iVoucherState = state;
        w->LinkID = link;
        w->bDir = dir;
        EXPECT_TRUE(w->Start());
        w->show();
        QApplication::processEvents();
        return *w;
    }
    QAction* button(const char* key) { return w->button(QLatin1String(key)); }
    bool enabled(const char* key) { return button(key) && button(key)->isEnabled(); }
    void click(const char* key)
    {
        ASSERT_TRUE(enabled(key)) << key;
        button(key)->trigger();
        QApplication::processEvents();
    }
    bool edit(const char* key, const QString& text)
    {
        QString refusal;
        const bool ok = w->card()->model().editHead(QLatin1String(key), text, &refusal);
        EXPECT_TRUE(ok) << key << ": " << refusal.toStdString();
        return ok;
    }
    QString head(const char* key) { return w->card()->headText(QLatin1String(key)); }
    QString said() const { return m_said(); }
    // The card as the operator sees it, saved when screenshots are asked for.
    void picture(const QString& name)
    {
        if (!qEnvironmentVariableIsSet("ARAP_SCREENSHOTS")) return;
        w->resize(1280, 720);
        QApplication::processEvents();
        w->grab().save(QDir(qEnvironmentVariable("ARAP_SCREENSHOTS")).filePath(name));
    }
    // A document of the partner and amount entered on the card and saved.
    QString enterAndSave(const QString& amount, const QString& number = QString())
    {
        edit("dVouchDate", kOpeningDay);
        edit("cDwCode", partner());
        edit("iAmount_f", amount);
        if (!number.isEmpty()) edit("cVouchID", number);
        click("Save");
        EXPECT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
        return w->LinkID;
    }
    // Opening ledger rows (period 0) of the number.
    int openingRows(const QString& number)
    {
        return db().scalar("SELECT COUNT(*) FROM Ap_Detail WHERE iPeriod = 0 AND cFlag = ? AND cVouchID = ?",
                           {sideId, number}).toInt();
    }
    int documents() { return db().scalar("SELECT COUNT(*) FROM Ap_Vouch WHERE cFlag = ?", {sideId}).toInt(); }
    void numberRule(bool manual, bool retake)
    {
        db().exec("UPDATE arap_NumberRule SET bManual = ?, bRetake = ? WHERE CardNumber = ?",
                  {manual ? 1 : 0, retake ? 1 : 0, letter() + QStringLiteral("0")});
    }

    QString sideId = QStringLiteral("AR");
    std::unique_ptr<frmQcVouch> w;

private:
    std::function<QString()> m_said = [this] { return sink().prompts().join('|'); };
};

const QStringList kSides{QStringLiteral("AR"), QStringLiteral("AP")};

// Added from the chooser, saved: checked, signed as an opening balance in
// period 0; renumbered on Modify: the rows move to the new number in one
// write; deleted: gone with its rows.
TEST_F(QcVouchTest, AddSaveRenumberAndDeleteBothSides)
{
    for (const QString& side : kSides) {
        SCOPED_TRACE(side.toStdString());
        login(side);
        numberRule(true, false);
        open(2);
        ASSERT_EQ(w->iVoucherState, 2);
        EXPECT_TRUE(w->entryClaimed());
        EXPECT_TRUE(claimsHeld().contains(side + "0306"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("单据录入"));
        EXPECT_EQ(w->property("HelpContextID").toLongLong(), side == "AR" ? 34001007 : 35001006);
        const QString number = head("cVouchID");
        EXPECT_FALSE(number.isEmpty()) << "a provisional number";
        // Only the card's own keys: Esc is no way out of the entry.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &esc);
        EXPECT_EQ(w->iVoucherState, 2);
        const int before = documents();
        edit("dVouchDate", kOpeningDay);
        edit("cDwCode", partner());
        edit("iAmount_f", QStringLiteral("1234.56"));
        picture("opening-document-adding-" + side.toLower() + ".png");
        const QString link = enterAndSave(QStringLiteral("1234.56"));
        picture("opening-document-viewing-" + side.toLower() + ".png");
        ASSERT_FALSE(link.isEmpty());
        EXPECT_FALSE(w->entryClaimed());
        EXPECT_EQ(documents(), before + 1);
        EXPECT_EQ(w->cVouchID, number);
        EXPECT_EQ(db().scalar("SELECT bChecked FROM Ap_Vouch WHERE cLink = ?", {link}).toInt(), 1);
        EXPECT_EQ(openingRows(number), 1);
        EXPECT_TRUE(enabled("Print") && enabled("Modify") && enabled("Delete") && enabled("Copy"));

        click("Modify");
        ASSERT_EQ(w->iVoucherState, 1);
        EXPECT_TRUE(claimsHeld().contains(side + "0306"));
        edit("cVouchID", QStringLiteral("QC-NEW"));
        click("Save");
        ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
        EXPECT_EQ(w->cVouchID, QStringLiteral("QC-NEW"));
        EXPECT_EQ(openingRows(number), 0);
        EXPECT_EQ(openingRows(QStringLiteral("QC-NEW")), 1);
        EXPECT_EQ(documents(), before + 1);

        sink().expect(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::IdNo);
        click("Delete");
        EXPECT_EQ(documents(), before + 1);
        sink().expect(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::IdYes);
        click("Delete");
        EXPECT_EQ(documents(), before);
        EXPECT_EQ(openingRows(QStringLiteral("QC-NEW")), 0);
        EXPECT_FALSE(claimsHeld().contains(side + "0306")) << "the delete's claim is given back";
        EXPECT_EQ(sink().shown().back().flags, mb::YesNo | mb::Information);
    }
}

// A red document: its title red and ending in "(红字)"; from it the card
// pages among red documents only.
TEST_F(QcVouchTest, ARedDocumentShowsARedTitleAndPagesAmongRedOnes)
{
    for (const QString& side : kSides) {
        SCOPED_TRACE(side.toStdString());
        login(side);
        open(2, QString(), true);
        const QString blue = enterAndSave(QStringLiteral("100"));
        open(2, QString(), false);
        EXPECT_TRUE(w->titleLabel()->text().endsWith(QStringLiteral("(红字)"))) << w->titleLabel()->text().toStdString();
        const QString red1 = enterAndSave(QStringLiteral("200"));
        click("Add");
        const QString red2 = enterAndSave(QStringLiteral("300"));
        ASSERT_FALSE(w->bDir);
        picture("opening-document-red-" + side.toLower() + ".png");
        EXPECT_EQ(w->titleLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_EQ(w->titleLabel()->text(), w->titleText() + QStringLiteral("(红字)"));
        QDomDocument title;
        title.setContent(QStringLiteral("<r><标题>其他应收单</标题></r>"));
        w->titleXml(title);
        EXPECT_EQ(title.documentElement().firstChildElement().text(), QStringLiteral("其他应收单(红字)"));

        click("First");
        EXPECT_EQ(w->LinkID, red1) << "the blue document " << blue.toStdString() << " lies outside";
        EXPECT_FALSE(w->bDir);
        click("Last");
        EXPECT_EQ(w->LinkID, red2);
        // A loaded title keeps the strip's share, not its own text's width.
        EXPECT_GT(w->titleLabel()->width(), w->titleLabel()->sizeHint().width() + 20);

        // The blue one opened from the list: black title, blue neighbours.
        open(0, blue);
        EXPECT_TRUE(w->bDir);
        EXPECT_FALSE(w->titleLabel()->text().contains(QStringLiteral("红字")));
        if (enabled("Last")) click("Last");
        EXPECT_EQ(w->LinkID, blue) << "the only blue one";
    }
}

// A sign that fails after the service's save leaves nothing written and
// the card editing with what was entered.
TEST_F(QcVouchTest, AFailingSignAfterTheSaveLeavesNothingAndTheCardEditing)
{
    login("AR");
    open(2);
    edit("dVouchDate", kOpeningDay);
    edit("cDwCode", partner());
    edit("iAmount_f", "500");
    const int before = documents();
    Session s = w->service().session();
    s.beforeWrite = [](const QString& sql) {
        if (sql.contains(QLatin1String("Ap_Detail"), Qt::CaseInsensitive) && sql.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive))
            throw DbError(sql, QStringLiteral("磁盘已满"), QStringLiteral("XX000"));
    };
    w->service().init(s);
    click("Save");
    EXPECT_EQ(w->iVoucherState, 2);
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("磁盘已满"))) << said().toStdString();
    EXPECT_EQ(documents(), before);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Detail WHERE iPeriod = 0").toInt(), 0);
    EXPECT_EQ(head("cDwCode"), partner());
    EXPECT_EQ(head("iAmount_f").toDouble(), 500.0);
    EXPECT_TRUE(w->entryClaimed());
    EXPECT_TRUE(w->LinkID.isEmpty());
}

// E35: a typed number stands only under manual numbering without retake;
// the last provisional number is always replaced by a fresh one.
TEST_F(QcVouchTest, ATypedNumberStandsOnlyUnderManualNumberingWithoutRetake)
{
    login("AR");
    const struct {
        bool manual, retake, typed;
        bool kept;
    } cases[] = {
        {true, false, true, true},
        {true, true, true, false},
        {false, false, true, false},
        {true, false, false, false},  // the provisional number left as drawn
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.manual << c.retake << c.typed);
        numberRule(c.manual, c.retake);
        open(2);
        const QString drawn = head("cVouchID");
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_EQ(w->card()->model().canEdit(w->card()->voucherField(QStringLiteral("cVouchID"))), c.manual);
        if (c.typed) w->card()->setHeadText(QStringLiteral("cVouchID"), QStringLiteral("MY-1"));
        // Another document takes the drawn number meanwhile.
        db().insertRow("Ap_Vouch", {{"cFlag", "AR"}, {"cVouchType", "R0"}, {"cVouchID", drawn}, {"cLink", "R0" + drawn},
                                    {"dVouchDate", kOpeningDay}, {"cDwCode", "C001"}, {"bd_c", 1}});
        w->numberWanted();
        const QString now = head("cVouchID");
        if (c.kept) {
            EXPECT_EQ(now, QStringLiteral("MY-1"));
        } else {
            EXPECT_NE(now, QStringLiteral("MY-1"));
            EXPECT_NE(now, drawn) << "a fresh provisional number";
            EXPECT_FALSE(now.isEmpty());
        }
        db().exec("DELETE FROM Ap_Vouch WHERE cLink = ?", {"R0" + drawn});
    }
}

// Deleting the last document shows the previous one; the at-first and
// at-last flags are those before the repositioning.
TEST_F(QcVouchTest, DeletingTheLastDocumentShowsThePreviousOne)
{
    login("AP");
    open(2);
    const QString first = enterAndSave("100");
    click("Add");
    const QString second = enterAndSave("200");
    click("Add");
    const QString third = enterAndSave("300");
    EXPECT_FALSE(enabled("Last")) << "the saved one is the last";
    sink().expect(QStringLiteral("单据删除后不能恢复"), mb::IdYes);
    click("Delete");
    EXPECT_EQ(w->LinkID, second);
    EXPECT_TRUE(enabled("First") && enabled("Previous"));
    EXPECT_FALSE(enabled("Next") || enabled("Last")) << "the last one now";
    sink().expect(QStringLiteral("单据删除后不能恢复"), mb::IdYes);
    click("Delete");
    EXPECT_EQ(w->LinkID, first);
    sink().expect(QStringLiteral("单据删除后不能恢复"), mb::IdYes);
    click("Delete");
    EXPECT_TRUE(w->LinkID.isEmpty()) << "nothing left";
    EXPECT_FALSE(enabled("Delete"));
}

// Once a month is closed nothing is added, copied, changed or deleted;
// printing stays.
TEST_F(QcVouchTest, AClosedMonthLeavesOnlyPrintingAndBrowsing)
{
    for (const QString& side : kSides) {
        SCOPED_TRACE(side.toStdString());
        login(side);
        open(2);
        const QString link = enterAndSave("100");
        g.gSysInfo->setLastClosedPeriod(side, g.gSysInfo->FirstPeriod(side));
        open(0, link);
        EXPECT_EQ(w->LinkID, link);
        for (const char* key : {"Add", "Copy", "Modify", "Delete"}) EXPECT_FALSE(enabled(key)) << key;
        for (const char* key : {"Print", "Preview", "Output", "Update", "Help", "Quit"}) EXPECT_TRUE(enabled(key)) << key;
        // F5 and F8 are no way round.
        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &f5);
        EXPECT_EQ(w->iVoucherState, 0);
        g.gSysInfo->setLastClosedPeriod(side, 0);
    }
}

// A field change the service refuses keeps the old value and shows its
// text; a settled document is neither modified nor deleted.
TEST_F(QcVouchTest, RefusalsOfTheServiceAndTheUntouchedTest)
{
    login("AR");
    const int before = documents();
    open(2);
    edit("cDwCode", partner());
    QString value = QStringLiteral("NO-SUCH'");
    int cancel = 0;
    sink().clear();
    w->headCellCheck(QStringLiteral("cDwCode"), value, cancel);
    EXPECT_EQ(cancel, 1);
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown().front().flags, mb::Information);
    EXPECT_EQ(head("cDwCode"), partner());

    const QString link = enterAndSave("100");
    db().exec("UPDATE Ap_Vouch SET iRAmount = 40, iRAmount_f = 40 WHERE cLink = ?", {link});
    click("Update");
    for (const char* key : {"Modify", "Delete"}) {
        SCOPED_TRACE(key);
        sink().clear();
        click(key);
        EXPECT_EQ(w->iVoucherState, 0);
        EXPECT_EQ(said(), QStringLiteral("该单据本年或上年已做过核销或其他处理。"));
        EXPECT_FALSE(w->entryClaimed());
    }
    EXPECT_EQ(documents(), before + 1);
}

// Another display template chosen while adding keeps the entries and
// writes its id into the head, which the save keeps.
TEST_F(QcVouchTest, ATemplateChangeWhileAddingKeepsTheEntries)
{
    login("AR");
    const int second = addDisplayTemplate(db(), QStringLiteral("AR04"), QStringLiteral("期初二"), QStringLiteral("期初应收单二"));
    open(2);
    EXPECT_TRUE(w->showTemplates()->isVisible());
    ASSERT_NE(w->templateId(), second);
    edit("dVouchDate", kOpeningDay);
    edit("cDwCode", partner());
    edit("iAmount_f", "321");
    ASSERT_TRUE(chooseDisplayTemplate(*w, second));
    EXPECT_EQ(w->templateId(), second);
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("期初应收单二"));
    EXPECT_EQ(head("cDwCode"), partner());
    EXPECT_EQ(head("iAmount_f").toDouble(), 321.0);
    EXPECT_EQ(head("VT_ID").toInt(), second);
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << said().toStdString();
    EXPECT_EQ(db().scalar("SELECT VT_ID FROM Ap_Vouch WHERE cLink = ?", {w->LinkID}).toInt(), second);
    EXPECT_FALSE(w->showTemplates()->isVisible());
}

// The account-period reference lists every period for an empty field and
// filters code and name by the typed text (bound: a quote is a quote).
TEST_F(QcVouchTest, TheAccountPeriodReferenceFiltersByTheTypedText)
{
    login("AR");
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;
    open(2);
    const int all = db().scalar("SELECT COUNT(*) FROM AccountPeriod").toInt();
    ASSERT_GT(all, 1);
    const QString some = db().scalar("SELECT cAccountPName FROM AccountPeriod ORDER BY cAccountPID").toString();
    const struct {
        QString typed;
        int expected;  // -1: every period
    } cases[] = {{QString(), -1}, {some, 1}, {QStringLiteral("x' OR '1'='1"), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        w->card()->setHeadText(QStringLiteral("caccountpname"), c.typed);
        refer->cancel();
        QString text = c.typed;
        w->headReference(QStringLiteral("caccountpname"), text);
        ASSERT_FALSE(refer->seen().empty());
        EXPECT_EQ(refer->last().kind, 37);
        const int listed = refer->last().listed.recordCount();
        if (c.expected < 0) EXPECT_EQ(listed, all);
        else if (c.expected == 0) EXPECT_EQ(listed, 0);
        else EXPECT_GE(listed, 1);
        if (c.expected > 0) EXPECT_LT(listed, all);
    }
    refer->cancel();
    QString dept;
    w->headReference(QStringLiteral("cDeptCode"), dept);
    EXPECT_EQ(refer->last().kind, 1);
    EXPECT_TRUE(refer->last().filterText.contains(QStringLiteral("bDepEnd"))) << refer->last().filterText.toStdString();
}

// Each claim refused while another session closes the month: Add (a card opened for adding
// falls back to viewing), Modify, Delete and the print claim.
TEST_F(QcVouchTest, EachRefusedClaimDoesNothing)
{
    login("AR");
    open(2);
    const QString link = enterAndSave("100");
    auto other = otherLogin(demo::kSupervisor, "AR", "PC-OTHER");
    // The month end on another machine shuts every other function out.
    ASSERT_TRUE(other->FunctionClaim("AR0509", kClaimTake)) << other->LastErrorText().toStdString();
    const int before = documents();

    open(2, link);
    EXPECT_EQ(w->iVoucherState, 0) << "the card opened for adding views";
    EXPECT_FALSE(w->entryClaimed());
    for (const char* key : {"Add", "Copy", "Modify"}) {
        SCOPED_TRACE(key);
        click(key);
        EXPECT_EQ(w->iVoucherState, 0);
        EXPECT_FALSE(w->entryClaimed());
    }
    sink().expect(QStringLiteral("单据删除后不能恢复"), mb::IdYes);
    click("Delete");
    EXPECT_EQ(documents(), before);
    EXPECT_EQ(w->LinkID, link);

    sink().clear();
    click("Print");
    EXPECT_FALSE(sink().shown().empty()) << "the refusal is said";
    EXPECT_FALSE(claimsHeld().contains("AR050103"));
}

// Closing while editing: Cancel stays, Yes saves (a failed save stays),
// No leaves; the entry claim goes with the card.
TEST_F(QcVouchTest, ClosingWhileEditingAsksAndAnswersThreeWays)
{
    login("AR");
    for (const int answer : {mb::IdCancel, mb::IdYes, mb::IdNo}) {
        SCOPED_TRACE(answer);
        open(2);
        edit("dVouchDate", kOpeningDay);
        edit("cDwCode", partner());
        const int before = documents();
        if (answer == mb::IdYes) {
            // The amount missing: the save fails and the card stays.
            sink().expect(QStringLiteral("保存单据修改吗？"), mb::IdYes);
            EXPECT_FALSE(w->close());
            EXPECT_EQ(w->iVoucherState, 2);
            edit("iAmount_f", "10");
        }
        sink().expect(QStringLiteral("保存单据修改吗？"), answer);
        const bool closed = w->close();
        EXPECT_EQ(closed, answer != mb::IdCancel);
        EXPECT_EQ(sink().shown().back().flags, mb::YesNoCancel | mb::Question);
        EXPECT_EQ(documents(), before + (answer == mb::IdYes ? 1 : 0));
        EXPECT_EQ(claimsHeld().contains("AR0306"), answer == mb::IdCancel);
        if (closed) w.reset();
    }
}

// The registry opens the card by name, as the chooser and the list ask.
TEST_F(QcVouchTest, TheRegistryOpensTheCardForTheListsRow)
{
    login("AP");
    open(2);
    const QString link = enterAndSave("100");
    w->close();
    w.reset();
    WindowRegistry registry;
    RegisterOpeningBalanceWindows(registry);
    ASSERT_TRUE(registry.has(QStringLiteral("frmQcVouch")));
    WindowRequest r;
    r.name = QStringLiteral("frmQcVouch");
    r.members = {{"sCardNum", "AP04"}, {"cVouchType", "P0"}, {"LinkID", link}};
    EXPECT_EQ(registry.open(r), 1);
    frmQcVouch* card = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<frmQcVouch*>(top)) card = c;
    ASSERT_TRUE(card);
    EXPECT_EQ(card->LinkID, link);
    EXPECT_EQ(card->iVoucherState, 0);
    EXPECT_TRUE(card->isMaximized());
    card->close();
}

// The clerk's path: 期初余额, 增加, 应收单 "R0" in the chooser, save; 刷新
// shows it in the list with its total; opened from its row, renumbered
// and deleted.
TEST_F(QcVouchTest, FromTheOpeningListAddRefreshOpenRenumberAndDelete)
{
    login("AR");
    numberRule(true, false);
    auto modals = std::make_shared<ScriptedModal>();
    g.modalRunner = modals;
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
    modals->expect(QStringLiteral("frmTypeSel"), [&](QWidget& dialog) {
        auto& d = static_cast<frmTypeSel&>(dialog);
        pick(d.CboVouchName, QStringLiteral("应收单"));
        pick(d.CboVouchType, QStringLiteral("应收单"));
        pick(d.CboDir, QStringLiteral("正向"));
        dialog.findChild<QPushButton*>(QStringLiteral("cmdSure"))->click();
        return static_cast<QDialog&>(dialog).result();
    });
    list->ShowTypeSel();
    auto* card = qobject_cast<frmQcVouch*>(FindForm(QStringLiteral("frmQcVouch")));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->cVouchType, QStringLiteral("R0"));
    EXPECT_EQ(card->iVoucherState, 2);
    const auto put = [&](const char* key, const QString& text) {
        QString refusal;
        EXPECT_TRUE(card->card()->model().editHead(QLatin1String(key), text, &refusal)) << key << refusal.toStdString();
    };
    put("dVouchDate", kOpeningDay);
    put("cDwCode", partner());
    put("iAmount_f", QStringLiteral("2468.10"));
    // A line added takes the head's direction and currency, as on the daily
    // card; taken out again, the document saves without it.
    const int line = card->card()->addLine();
    EXPECT_FALSE(card->card()->bodyText(line, QStringLiteral("cDirection")).isEmpty());
    EXPECT_FALSE(card->card()->bodyText(line, QStringLiteral("cExch_Name")).isEmpty());
    EXPECT_TRUE(card->card()->deleteLine(line));
    const QString number = card->card()->headText(QStringLiteral("cVouchID"));
    card->ButtonClick(QStringLiteral("Save"));
    ASSERT_EQ(card->iVoucherState, 0) << said().toStdString();
    card->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    list->ButtonClick(QStringLiteral("Update"));
    ASSERT_EQ(list->dataRows(), rows + 1);
    int row = 0;
    for (int r = 1; r <= list->dataRows(); ++r)
        if (list->sheet().text(r, BeginCol::Number) == number) row = r;
    ASSERT_GT(row, 0);
    EXPECT_EQ(list->sheet().text(row, BeginCol::Local), QStringLiteral("2,468.10"));

    list->setCurrentRow(row);
    list->OpenVouch();
    card = qobject_cast<frmQcVouch*>(FindForm(QStringLiteral("frmQcVouch")));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->LinkID, "R0" + number);
    EXPECT_EQ(card->card()->headText(QStringLiteral("iAmount_f")).toDouble(), 2468.10);
    card->ButtonClick(QStringLiteral("Modify"));
    ASSERT_EQ(card->iVoucherState, 1);
    put("cVouchID", QStringLiteral("QC-E2E"));
    card->ButtonClick(QStringLiteral("Save"));
    ASSERT_EQ(card->iVoucherState, 0) << said().toStdString();
    EXPECT_EQ(card->LinkID, QStringLiteral("R0QC-E2E"));
    sink().expect(QStringLiteral("单据删除后不能恢复"), mb::IdYes);
    card->ButtonClick(QStringLiteral("Delete"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Vouch WHERE cVouchID IN (?, 'QC-E2E')", {number}).toInt(), 0);
    card->close();
    list->ButtonClick(QStringLiteral("Update"));
    EXPECT_EQ(list->dataRows(), rows);
    list->close();
    UnloadOpeningFilter();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    modals->verifyPlanUsed();
}

}  // namespace
}  // namespace arap::test
