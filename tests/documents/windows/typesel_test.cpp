// The document-type chooser on the demo company: the names and types it
// offers per side and per systems in use, the directions it forces, and
// what confirming opens with which members and claims, in daily and in
// opening mode.
#include "documents/windows/frmTypeSel.h"
#include "documents/windows/frmVouchLr.h"
#include "platform/ui/ctlVoucher.h"
#include "platform/db/Db.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "settings/windows/frmKmset.h"
#include "shell/CommandTable.h"
#include "shell/MessageBox.h"
#include "shell/windows/Forms.h"
#include "shell/windows/SuperGrid.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <optional>
#include <string_view>

namespace arap::test {
namespace {

// Returns the entries in display order, so one comparison with an expected list checks content,
// order and count together.
QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

// Each test drives the real chooser through state kept in g: the modal runner, which passes a
// modal window to a handler playing the user, and the window registry, which decides what a window
// name opens. The fixture owns both and can therefore script or replace them in the middle of a
// test.
class TypeSelTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        modals = std::make_shared<ScriptedModal>();
        // Set after the base SetUp, so the scripted runner is the one in place when the test body
        // opens its first modal window.
        g.modalRunner = modals;
        registry = std::make_shared<WindowRegistry>();
        RegisterDocumentWindows(*registry);
        g.gWindows = registry;
    }
    void TearDown() override
    {
        // Cards left open by a test, or by an assertion that ended it early, are closed while the
        // session they work on still exists. Resetting the state first matters because a card in
        // state 2 asks about saving when it closes.
        for (QWidget* w : Forms()) {
            if (auto* card = qobject_cast<frmVouchLr*>(w)) {
                card->iVoucherState = 0;  // no question at teardown
                card->close();
            }
        }
        // Deferred deletes normally wait for the event loop, which does not run between test
        // steps. Sending them by hand destroys the closed cards before the rival and the demo
        // session go.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (modals) modals->verifyPlanUsed();
        // Set by only one test, hence the check. Logging the rival out here also covers a test
        // that stopped at a failed assertion.
        if (rival) rival->LogOut();
        rival.reset();
        DemoSessionFixture::TearDown();
    }

    void login(const QString& side) { loginSupervisor(side); }

    // Marks the sales (SA) or purchasing (PU) system in use or not and
    // reads the start dates again.
    void setInUse(const char* sys, bool inUse)
    {
        // A start date marks the system as in use, an empty value as not in use. For "SA" the row
        // changed is cSysID SA with cName dSAStartDate.
        db().exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = ? AND cName = ?"),
                  {inUse ? QStringLiteral("2025-01-01") : QString(), QLatin1String(sys),
                   QStringLiteral("d%1StartDate").arg(QLatin1String(sys))});
        // The new date counts only once SysInfo has read it again, so this must come before a
        // chooser is started. A failed assertion here leaves just this helper; the calling test
        // goes on.
        ASSERT_TRUE(g.gSysInfo->Refresh());
    }

    // A chooser shown on its own in opening mode with the opening list's names.
    std::unique_ptr<frmTypeSel> openingChooser()
    {
        auto d = std::make_unique<frmTypeSel>();
        // Set before Start, so that Start already runs in opening mode.
        d->bFirst = true;
        d->Start();
        const QString side = g.sysId;
        // In opening mode the caller supplies the names. Here they go straight into the list;
        // runChooser hands the same four over as the member "names".
        d->CboVouchName->addItems({InvoiceName(side), DocumentName(side), AdvanceName(side), NoteName(side)});
        d->CboVouchName->setCurrentIndex(0);
        return d;
    }

    // Selects by text as a user would. QComboBox reports a change only when the index really
    // changes, so picking the entry already selected triggers nothing; tests that want the
    // reaction must first move to another entry. When the text is missing, the assertion prints
    // the whole list and the selection stays as it was.
    static void pick(QComboBox* combo, const QString& text)
    {
        const int at = combo->findText(text);
        ASSERT_GE(at, 0) << text.toStdString() << " not in " << items(combo).join(u',').toStdString();
        combo->setCurrentIndex(at);
    }
    // The order matters: a name refills the types and sets the direction, and for advances the
    // type sets the direction again, so the direction is picked last. An empty type or direction
    // leaves what the chooser set itself.
    static void choose(QWidget& w, const QString& name, const QString& type, const QString& dir = QString())
    {
        auto& d = static_cast<frmTypeSel&>(w);
        pick(d.CboVouchName, name);
        if (!type.isEmpty()) pick(d.CboVouchType, type);
        if (!dir.isEmpty()) pick(d.CboDir, dir);
    }
    static void click(QWidget& w, const char* button)
    {
        // Found by object name. click() runs the connected handlers before it returns, so the
        // dialog's result can be read on the very next line.
        auto* b = w.findChild<QPushButton*>(QLatin1String(button));
        ASSERT_TRUE(b) << button;
        b->click();
    }

    // Shows the chooser as the new-document command does (daily mode) or as
    // the opening-balance list does; the handler plays the user.
    int runChooser(std::function<int(QWidget&)> handler, bool opening = false)
    {
        // The handler has to be queued before OpenWindow, because the modal window runs to its end
        // inside that call.
        modals->expect(QStringLiteral("frmTypeSel"), std::move(handler));
        // This is the opening-mode request. In daily mode the name, modal flag and whole member
        // map are replaced from the command row below, which also drops bFirst.
        WindowRequest r{QStringLiteral("frmTypeSel"), true, {{QStringLiteral("bFirst"), true}}, QString(), QString()};
        if (!opening) {
            // As the dispatcher runs the new-document command, which takes
            // no claim itself: the chooser takes one on confirmation.
            const CommandRow* row = FindCommand(g.sysId + QStringLiteral("1020101"));
            // The function returns an int, and gtest's ASSERT macros work only in void functions,
            // so the check is an EXPECT followed by an explicit return.
            EXPECT_TRUE(row);
            if (!row) return 0;
            EXPECT_TRUE(CommandClaim(*row, g.sysId).isEmpty());
            r.name = CommandWindow(*row, g.sysId);
            r.modal = row->modal;
            r.members = row->members;
        } else {
            const QString side = g.sysId;
            r.members.insert(QStringLiteral("names"),
                             QStringList{InvoiceName(side), DocumentName(side), AdvanceName(side), NoteName(side)});
        }
        return OpenWindow(r);
    }

    // Claims this session holds now.

    // Registers a stand-in for a card and keeps what it was handed, with the
    // claims held while it opened.
    struct Opened {
        WindowRequest request;
        QStringList claims;
    };
    void recordOpener(const QString& window)
    {
        registry->add(window, [this](const WindowRequest& r) {
            // The claims are copied before the release on the next line; taken afterwards, the
            // list would no longer show what was held during opening.
            opened = Opened{r, claimsHeld()};
            if (!r.claim.isEmpty()) g.gLogin->FunctionClaim(r.claim, kClaimRelease);
            return 1;
        });
    }

    std::shared_ptr<ScriptedModal> modals;
    std::shared_ptr<WindowRegistry> registry;
    std::optional<Opened> opened;
    // A second login competing for claims. It is a member so that TearDown can log it out however
    // the test ends.
    std::shared_ptr<Login> rival;
};

// Uses a chooser on the stack, with no modal runner, because only what Start fills in is checked.
// In use, the invoices drop out and the document name moves up to first place, so the first type
// list changes with it.
TEST_F(TypeSelTest, DailyNamesOfferInvoicesOnlyWhileTheirSystemIsNotInUse)
{
    struct Case {
        const char* name;
        const char* side;
        bool inUse;
        QStringList names;
        QStringList firstTypes;
    };
    const Case cases[] = {
        {"AR sales not in use", "AR", false, {"销售发票", "应收单"}, {"专用发票", "普通发票"}},
        {"AR sales in use", "AR", true, {"应收单"}, {"应收单"}},
        {"AP purchasing not in use", "AP", false, {"采购发票", "应付单"}, {"专用发票", "普通发票"}},
        {"AP purchasing in use", "AP", true, {"应付单"}, {"应付单"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login(QLatin1String(c.side));
        // The second letter of the side picks the system: "AR" gives R and so SA, "AP" gives P and
        // so PU. This must happen before Start, which builds the names from it.
        setInUse(c.side[1] == 'R' ? "SA" : "PU", c.inUse);
        frmTypeSel d;
        d.Start();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("单据类别"));
        EXPECT_EQ(items(d.CboVouchName), c.names);
        EXPECT_EQ(d.CboVouchName->currentIndex(), 0);
        EXPECT_EQ(items(d.CboVouchType), c.firstTypes);
        EXPECT_EQ(d.CboVouchType->currentIndex(), 0);
        EXPECT_EQ(items(d.CboDir), (QStringList{QStringLiteral("正向"), QStringLiteral("负向")}));
        EXPECT_EQ(d.CboDir->currentText(), QStringLiteral("正向"));
        EXPECT_TRUE(d.CboDir->isEnabled());
        EXPECT_TRUE(d.cmdSure->isDefault());
    }
}

// Checks the reaction to choosing a name, so each row first puts the chooser into a state that
// differs from the expected one.
TEST_F(TypeSelTest, EachNameListsItsTypesAndSetsTheDirection)
{
    struct Case {
        const char* name;
        const char* side;
        const char* docName;
        QStringList types;
        const char* selected;
        const char* dir;
        bool dirChangeable;
    };
    const Case cases[] = {
        {"AR invoices", "AR", "销售发票", {"专用发票", "普通发票"}, "专用发票", "正向", true},
        {"AR documents", "AR", "应收单", {"应收单"}, "应收单", "正向", true},
        {"AR advances", "AR", "预收款", {"收款单", "付款单"}, "收款单", "正向", false},
        {"AR notes", "AR", "应收票据", {"银行承兑汇票", "商业承兑汇票"}, "银行承兑汇票", "正向", false},
        {"AP invoices", "AP", "采购发票", {"专用发票", "普通发票"}, "专用发票", "正向", true},
        {"AP documents", "AP", "应付单", {"应付单"}, "应付单", "正向", true},
        {"AP advances", "AP", "预付款", {"收款单", "付款单"}, "付款单", "正向", false},
        {"AP notes", "AP", "应付票据", {"银行承兑汇票", "商业承兑汇票"}, "银行承兑汇票", "正向", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login(QLatin1String(c.side));
        auto d = openingChooser();
        // From a name whose direction is fixed and set negative, so every
        // row shows what it sets itself.
        pick(d->CboVouchName, AdvanceName(g.sysId));
        // The negative one of the two advance types: the payment on receivables, the receipt on
        // payables.
        pick(d->CboVouchType, g.sysId == QLatin1String("AR") ? QStringLiteral("付款单") : QStringLiteral("收款单"));
        ASSERT_EQ(d->CboDir->currentText(), QStringLiteral("负向"));
        // The chooser already stands on the advances, and picking them again would trigger
        // nothing. These rows therefore move to a negative ordinary invoice first. For AR the path
        // is payment, negative; ordinary invoice, negative; then back to the advances, which must
        // set receipt and positive themselves.
        if (QString::fromUtf8(c.docName) == AdvanceName(g.sysId)) {
            pick(d->CboVouchName, InvoiceName(g.sysId));
            pick(d->CboVouchType, QStringLiteral("普通发票"));
            pick(d->CboDir, QStringLiteral("负向"));
        }
        pick(d->CboVouchName, QString::fromUtf8(c.docName));
        EXPECT_EQ(items(d->CboVouchType), c.types);
        // The preselected type is not simply the first: for AP advances it is the payment, second
        // in the list.
        EXPECT_EQ(d->CboVouchType->currentText(), QString::fromUtf8(c.selected));
        EXPECT_EQ(d->CboDir->currentText(), QString::fromUtf8(c.dir));
        EXPECT_EQ(d->CboDir->isEnabled(), c.dirChangeable);
        // Even where the direction is fixed, the type can still be changed.
        EXPECT_TRUE(d->CboVouchType->isEnabled());
    }
}

TEST_F(TypeSelTest, AReceiptIsPositiveOnReceivablesAndAPaymentOnPayables)
{
    struct Case {
        const char* name;
        const char* side;
        const char* type;
        const char* dir;
    };
    const Case cases[] = {
        {"AR receipt", "AR", "收款单", "正向"},
        {"AR payment", "AR", "付款单", "负向"},
        {"AP receipt", "AP", "收款单", "负向"},
        {"AP payment", "AP", "付款单", "正向"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login(QLatin1String(c.side));
        auto d = openingChooser();
        pick(d->CboVouchName, AdvanceName(g.sysId));
        // Away and back, so the choice of the type is what sets it.
        pick(d->CboVouchType, QStringLiteral("收款单"));
        pick(d->CboVouchType, QStringLiteral("付款单"));
        // For a receipt row this is a real change from payment to receipt. For a payment row the
        // entry is already selected and the step before has set the direction, so this pick does
        // nothing.
        pick(d->CboVouchType, QString::fromUtf8(c.type));
        EXPECT_EQ(d->CboDir->currentText(), QString::fromUtf8(c.dir));
        EXPECT_FALSE(d->CboDir->isEnabled());
    }
}

TEST_F(TypeSelTest, WithoutDocumentTypesConfirmingSaysTheTypeIsNotSet)
{
    login(QStringLiteral("AR"));
    // R0, the type behind 应收单, goes with the other codes starting with R, which leaves that name
    // without any type to offer.
    db().exec(QStringLiteral("DELETE FROM Ap_VouchType WHERE cTypeCode LIKE ?"), {QStringLiteral("R%")});
    // The name first in the list (sales in use) and second (not in use).
    for (const bool salesInUse : {true, false}) {
        SCOPED_TRACE(salesInUse ? "first name" : "second name");
        setInUse("SA", salesInUse);
        // Clears the messages of the round before, so that the count of one below holds for this
        // round alone.
        sink().clear();
        bool stayed = false;
        runChooser([&](QWidget& w) {
            // No type is passed, because there is none to pick.
            choose(w, QStringLiteral("应收单"), QString());
            EXPECT_EQ(static_cast<frmTypeSel&>(w).CboVouchType->count(), 0);
            EXPECT_EQ(static_cast<frmTypeSel&>(w).CboVouchType->currentIndex(), -1);
            click(w, "cmdSure");
            // A dialog's result becomes Accepted only when it is accepted, so reading it between
            // the two clicks shows that confirming did not complete. Cancel then ends the dialog
            // the way a user would.
            stayed = static_cast<QDialog&>(w).result() != QDialog::Accepted;
            click(w, "cmdCancel");
            return static_cast<QDialog&>(w).result();
        });
        EXPECT_TRUE(stayed);
        ASSERT_EQ(sink().shown().size(), 1u) << sink().prompts().join(u'|').toStdString();
        EXPECT_EQ(sink().shown().front().prompt, QStringLiteral("单据类型未设置！"));
        // The mask limits the comparison to the bits that tell the kind of message; other bits in
        // the flags do not matter here.
        EXPECT_EQ(sink().shown().front().flags & 0x70, mb::Critical);
        EXPECT_TRUE(claimsHeld().isEmpty());
        EXPECT_FALSE(FindForm(QStringLiteral("frmVouchLr")));
    }
}

// Follows the claim through its whole life with the real card: taken on confirmation, held by the
// open card, free once the card is destroyed. The second round would fail if the first left the
// claim or the card behind.
TEST_F(TypeSelTest, ConfirmingADocumentOpensTheCardWhichHoldsTheClaimUntilItCloses)
{
    struct Case {
        const char* side;
        const char* name;
        const char* dir;
        const char* type;
        const char* cardNum;
        const char* claim;
    };
    const Case cases[] = {
        {"AR", "应收单", "负向", "R0", "AR04", "AR21101"},
        {"AP", "应付单", "正向", "P0", "AP04", "AP21101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        login(QLatin1String(c.side));
        for (int round = 0; round < 2; ++round) {  // the second finds the claim free again
            SCOPED_TRACE(round);
            const int result = runChooser([&](QWidget& w) {
                // The name is passed twice because the document name and its single type read the
                // same, such as 应收单 and 应收单.
                choose(w, QString::fromUtf8(c.name), QString::fromUtf8(c.name), QString::fromUtf8(c.dir));
                click(w, "cmdSure");
                return static_cast<QDialog&>(w).result();
            });
            EXPECT_EQ(result, QDialog::Accepted);
            auto* card = qobject_cast<frmVouchLr*>(FindForm(QStringLiteral("frmVouchLr")));
            ASSERT_TRUE(card);
            EXPECT_EQ(card->cVouchType, QLatin1String(c.type));
            EXPECT_EQ(card->sCardNum, QLatin1String(c.cardNum));
            EXPECT_EQ(card->iVoucherState, 2);
            // Comparing through string_view compares the characters; two plain char pointers would
            // be compared by address.
            EXPECT_EQ(card->bDir, c.dir == std::string_view("正向"));
            EXPECT_EQ(card->windowClaim, QLatin1String(c.claim));
            // Counts instead of just looking it up, so a claim entered twice, by the chooser and
            // again by the card, would be noticed.
            EXPECT_EQ(claimsHeld().count(QLatin1String(c.claim)), 1);
            EXPECT_TRUE(card->entryClaimed());
            EXPECT_FALSE(FindForm(QStringLiteral("frmTypeSel"))) << "the chooser is gone";
            // The new card is in state 2 and asks about saving when it closes. The answer No is
            // queued beforehand, so that close() can go through.
            sink().expect(QStringLiteral("保存单据修改吗？"), mb::IdNo);
            // Becomes null when the card is destroyed, which proves that it was really deleted and
            // not merely hidden.
            QPointer<frmVouchLr> alive(card);
            EXPECT_TRUE(card->close());
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(alive.isNull());
            EXPECT_FALSE(claimsHeld().contains(QLatin1String(c.claim)));
        }
    }
}

TEST_F(TypeSelTest, AnOwnTypeAddedOnTheSettingsPageIsChosenAndNamedOnItsNewCard)
{
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(side.toStdString());
        login(side);
        RegisterSettingsWindow(*registry);
        // The code a newly added type is expected to get: R1 for AR, P1 for AP.
        const QString code = side.right(1) + QStringLiteral("1");
        // Added on the document-type page, then renamed there: each new
        // card of the type carries the name it has then.
        for (const QString& name : {QStringLiteral("运输单"), QStringLiteral("运费单")}) {
            SCOPED_TRACE(name.toStdString());
            OpenWindow({QStringLiteral("frmKmset")});
            auto* settings = qobject_cast<frmKmset*>(FindForm(QStringLiteral("frmKmset")));
            ASSERT_TRUE(settings);
            settings->NodeClick(QStringLiteral("SetDj"));
            ASSERT_EQ(settings->activePage(), QStringLiteral("SetDj"));
            SuperGrid& types = settings->page(QStringLiteral("SetDj"))->grid->grid();
            // Starts from the last row, where a new type is entered. In the first round the code
            // does not exist yet, so that row is kept; in the second the loop finds the row
            // holding the code, and the same edit becomes a rename. Row 0 is skipped.
            int row = types.Rows() - 1;
            for (int r = 1; r < types.Rows(); ++r)
                if (types.TextMatrix(r, 0) == code) row = r;
            types.setCurrentCell(row, 2);
            ASSERT_TRUE(types.StartEdit());
            types.setEditText(name);
            // Return commits the edit. The query that follows makes sure the name is in the table
            // before a chooser reads its types from there.
            types.keyAction(Qt::Key_Return);
            ASSERT_EQ(db().scalar(QStringLiteral("SELECT cTypeName FROM Ap_VouchType WHERE cTypeCode = ?"), {code}).toString(),
                      name);
            // Destroys the settings window immediately, with no deferred delete to send, so it is
            // gone before the chooser opens.
            delete settings;

            runChooser([&](QWidget& w) {
                choose(w, DocumentName(side), name, QStringLiteral("正向"));
                click(w, "cmdSure");
                return static_cast<QDialog&>(w).result();
            });
            auto* card = qobject_cast<frmVouchLr*>(FindForm(QStringLiteral("frmVouchLr")));
            ASSERT_TRUE(card) << sink().prompts().join(u'|').toStdString();
            EXPECT_EQ(card->cVouchType, code);
            // The card says which type it is.
            EXPECT_EQ(card->card()->headText(QStringLiteral("cTypeName")), name);
            const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
            // Pictures are taken only for the first name, giving one file per side, such as
            // own-document-type-card-ar.png.
            if (!dir.isEmpty() && name == QStringLiteral("运输单")) {
                QDir().mkpath(dir);
                card->resize(1000, 640);
                card->show();
                QApplication::processEvents();
                EXPECT_TRUE(card->grab().toImage().save(
                    QDir(dir).filePath(QStringLiteral("own-document-type-card-%1.png").arg(side.toLower())), "PNG"));
            }
            card->iVoucherState = 0;  // no question on closing
            card->close();
            // The card has to be really gone before the next round, or FindForm could return this
            // one instead of the new card.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST_F(TypeSelTest, ARefusedClaimKeepsTheChooserAndCancelLeavesNoClaim)
{
    login(QStringLiteral("AR"));
    rival = std::make_shared<Login>(system->url());
    // A machine name of its own lets the refusal message be recognised by who holds the claim.
    rival->setMachineName(QStringLiteral("PC-OTHER"));
    LoginFields f;
    f.accId = QStringLiteral("001");
    f.year = kYear;
    f.userId = QStringLiteral("lixy");
    f.password = QStringLiteral("pw-lixy");
    f.loginDate = QDate(kYear, 3, 15);
    ASSERT_TRUE(rival->LogInWith(QStringLiteral("AR"), f)) << rival->LastErrorText().toStdString();
    // Month-end elsewhere excludes every other function of the side.
    ASSERT_TRUE(rival->FunctionClaim(QStringLiteral("AR0509"), kClaimTake)) << rival->LastErrorText().toStdString();

    bool stayed = false;
    const int result = runChooser([&](QWidget& w) {
        choose(w, QStringLiteral("应收单"), QStringLiteral("应收单"));
        click(w, "cmdSure");
        // Confirming must fail without closing the chooser, so this is read before Cancel is
        // clicked.
        stayed = static_cast<QDialog&>(w).result() != QDialog::Accepted;
        click(w, "cmdCancel");
        return static_cast<QDialog&>(w).result();
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_TRUE(sink().shown().front().prompt.contains(QStringLiteral("PC-OTHER"))) << sink().prompts().join(u'|').toStdString();
    EXPECT_EQ(sink().shown().front().flags & 0x70, mb::Information);
    // This session must hold nothing, although the rival still has its month-end claim.
    EXPECT_TRUE(claimsHeld().isEmpty());
    EXPECT_FALSE(FindForm(QStringLiteral("frmVouchLr")));
}

TEST_F(TypeSelTest, ACardThatFailsToStartGivesEveryClaimBack)
{
    login(QStringLiteral("AR"));
    // The card's templates cannot be read.
    db().exec(QStringLiteral("ALTER TABLE arap_CardTemplate RENAME TO arap_CardTemplate_gone"));
    // The chooser's result is not checked here. What counts is the state afterwards: no card, no
    // claim and at least one message.
    runChooser([&](QWidget& w) {
        choose(w, QStringLiteral("应收单"), QStringLiteral("应收单"), QStringLiteral("正向"));
        click(w, "cmdSure");
        return static_cast<QDialog&>(w).result();
    });
    // Lets a card that got only part of the way be destroyed before the checks look for it and its
    // claim.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FindForm(QStringLiteral("frmVouchLr")));
    EXPECT_TRUE(claimsHeld().isEmpty()) << claimsHeld().join(u',').toStdString();
    EXPECT_FALSE(sink().shown().empty()) << "the failure is shown";
}

TEST_F(TypeSelTest, AnInvoiceCardNotProvidedYetGivesTheClaimBackAndTheChooserStays)
{
    // A registry that holds the chooser but not the purchase invoice card.
    login(QStringLiteral("AP"));
    registry = std::make_shared<WindowRegistry>();
    RegisterTypeChooser(*registry);
    // Both the member and g must change to the new registry, since OpenWindow would otherwise
    // still find the one from SetUp.
    g.gWindows = registry;
    bool stayed = false;
    QStringList claimsAfterRefusal;
    runChooser([&](QWidget& w) {
        choose(w, QStringLiteral("采购发票"), QStringLiteral("专用发票"), QStringLiteral("负向"));
        click(w, "cmdSure");
        stayed = static_cast<QDialog&>(w).result() != QDialog::Accepted;
        // Read before Cancel, so it shows that the refusal itself gave the claim back and not the
        // closing of the chooser.
        claimsAfterRefusal = claimsHeld();
        click(w, "cmdCancel");
        return static_cast<QDialog&>(w).result();
    });
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(claimsAfterRefusal.isEmpty()) << claimsAfterRefusal.join(u',').toStdString();
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown().front().prompt, QStringLiteral("此功能暂未提供。"));
    EXPECT_TRUE(sink().shown().front().plain);
}

TEST_F(TypeSelTest, DailyInvoicesOpenTheirCardsWithTheMembersAndTheClaim)
{
    struct Case {
        const char* name;
        const char* side;
        const char* docName;
        const char* type;
        const char* dir;
        const char* window;
        // Compared as a whole map, so a member too many fails just like a missing or wrong one.
        // Sales invoices carry the direction in bDir and also in VoucherType, where an ordinary
        // invoice is 2 when positive and 3 when negative. Purchase invoices use bPositive and
        // sBillType instead.
        QVariantMap members;
    };
    const Case cases[] = {
        {"AR special negative", "AR", "销售发票", "专用发票", "负向", "frmBill",
         {{"cVouchType", "26"}, {"sCardNum", "07"}, {"iVoucherState", 2}, {"VoucherType", 1}, {"bDir", false}}},
        {"AR ordinary positive", "AR", "销售发票", "普通发票", "正向", "frmBill",
         {{"cVouchType", "27"}, {"sCardNum", "13"}, {"iVoucherState", 2}, {"VoucherType", 2}, {"bDir", true}}},
        {"AR ordinary negative", "AR", "销售发票", "普通发票", "负向", "frmBill",
         {{"cVouchType", "27"}, {"sCardNum", "13"}, {"iVoucherState", 2}, {"VoucherType", 3}, {"bDir", false}}},
        {"AP special positive", "AP", "采购发票", "专用发票", "正向", "frmBillPur",
         {{"cVouchType", "01"}, {"sCardNum", "25"}, {"iVoucherState", 2}, {"bPositive", true},
          {"sBillType", "appurz"}}},
        {"AP ordinary negative", "AP", "采购发票", "普通发票", "负向", "frmBillPur",
         {{"cVouchType", "02"}, {"sCardNum", "2501"}, {"iVoucherState", 2}, {"bPositive", false},
          {"sBillType", "appurp"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login(QLatin1String(c.side));
        recordOpener(QLatin1String(c.window));
        opened.reset();
        const int result = runChooser([&](QWidget& w) {
            choose(w, QString::fromUtf8(c.docName), QString::fromUtf8(c.type), QString::fromUtf8(c.dir));
            click(w, "cmdSure");
            return static_cast<QDialog&>(w).result();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        ASSERT_TRUE(opened);
        // The invoice cards take the same claim as the document card, for example AR21101.
        const QString claim = g.sysId + QStringLiteral("21101");
        EXPECT_EQ(opened->request.name, QLatin1String(c.window));
        EXPECT_EQ(opened->request.members, c.members);
        EXPECT_EQ(opened->request.claim, claim);
        EXPECT_TRUE(opened->claims.contains(claim)) << "held while the card opens";
        // The chooser was opened modally, but the card it asks for must not be.
        EXPECT_FALSE(opened->request.modal);
    }
}

TEST_F(TypeSelTest, OpeningModeOpensTheOpeningCardsWithoutAClaim)
{
    struct Case {
        const char* name;
        const char* side;
        const char* docName;
        const char* type;
        const char* dir;  // empty: as the chooser sets it
        const char* window;
        // The type codes match daily mode, but invoices get other card numbers: 26 comes with BS02
        // here and with 07 there. Receipts, payments and notes carry no direction member. Purchase
        // invoices open frmBillPur in both modes, and only here is bFirst added.
        QVariantMap members;
    };
    const Case cases[] = {
        {"AR document negative", "AR", "应收单", "应收单", "负向", "frmQcVouch",
         {{"cVouchType", "R0"}, {"sCardNum", "AR04"}, {"iVoucherState", 2}, {"bDir", false}}},
        {"AP document positive", "AP", "应付单", "应付单", "正向", "frmQcVouch",
         {{"cVouchType", "P0"}, {"sCardNum", "AP04"}, {"iVoucherState", 2}, {"bDir", true}}},
        {"AR receipt", "AR", "预收款", "收款单", "", "frmQcClose",
         {{"cVouchType", "48"}, {"sCardNum", "AR_R"}, {"iVoucherState", 2}}},
        {"AR payment", "AR", "预收款", "付款单", "", "frmQcClose",
         {{"cVouchType", "49"}, {"sCardNum", "AR_P"}, {"iVoucherState", 2}}},
        {"AP payment", "AP", "预付款", "付款单", "", "frmQcClose",
         {{"cVouchType", "49"}, {"sCardNum", "AP_P"}, {"iVoucherState", 2}}},
        {"AR special invoice negative", "AR", "销售发票", "专用发票", "负向", "frmQcBill",
         {{"cVouchType", "26"}, {"sCardNum", "BS02"}, {"iVoucherState", 2}, {"VoucherType", 1}, {"bDir", false}}},
        {"AR ordinary invoice positive", "AR", "销售发票", "普通发票", "正向", "frmQcBill",
         {{"cVouchType", "27"}, {"sCardNum", "BS01"}, {"iVoucherState", 2}, {"VoucherType", 2}, {"bDir", true}}},
        {"AP special invoice positive", "AP", "采购发票", "专用发票", "正向", "frmBillPur",
         {{"cVouchType", "01"}, {"sCardNum", "BP02"}, {"iVoucherState", 2}, {"bPositive", true},
          {"sBillType", "appurz"}, {"bFirst", true}}},
        {"AP ordinary invoice negative", "AP", "采购发票", "普通发票", "负向", "frmBillPur",
         {{"cVouchType", "02"}, {"sCardNum", "BP01"}, {"iVoucherState", 2}, {"bPositive", false},
          {"sBillType", "appurp"}, {"bFirst", true}}},
        {"AR commercial note", "AR", "应收票据", "商业承兑汇票", "", "frmQcNote",
         {{"cVouchType", "51"}, {"sCardNum", "AR03"}, {"iVoucherState", 2}}},
        {"AP bank note", "AP", "应付票据", "银行承兑汇票", "", "frmQcNote",
         {{"cVouchType", "50"}, {"sCardNum", "AP03"}, {"iVoucherState", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login(QLatin1String(c.side));
        recordOpener(QLatin1String(c.window));
        opened.reset();
        const int result = runChooser(
            [&](QWidget& w) {
                choose(w, QString::fromUtf8(c.docName), QString::fromUtf8(c.type), QString::fromUtf8(c.dir));
                click(w, "cmdSure");
                return static_cast<QDialog&>(w).result();
            },
            true);
        EXPECT_EQ(result, QDialog::Accepted);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->request.name, QLatin1String(c.window));
        EXPECT_EQ(opened->request.members, c.members);
        EXPECT_TRUE(opened->request.claim.isEmpty());
        // The request names no claim, and none was held while the card opened either, so the
        // chooser did not take one on its own.
        EXPECT_TRUE(opened->claims.isEmpty()) << opened->claims.join(u',').toStdString();
    }
}

TEST_F(TypeSelTest, OpeningCardsNotProvidedYetAnswerSoAndTheChooserStays)
{
    login(QStringLiteral("AR"));
    bool stayed = false;
    runChooser(
        [&](QWidget& w) {
            choose(w, QStringLiteral("应收票据"), QStringLiteral("银行承兑汇票"));
            click(w, "cmdSure");
            stayed = static_cast<QDialog&>(w).result() != QDialog::Accepted;
            click(w, "cmdCancel");
            return static_cast<QDialog&>(w).result();
        },
        true);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("此功能暂未提供。")));
    EXPECT_TRUE(claimsHeld().isEmpty());
}

TEST_F(TypeSelTest, ATypeOfNoKnownKindOpensNothingAndGivesTheClaimBack)
{
    login(QStringLiteral("AR"));
    // A processing code named like the document type comes first in code
    // order, so the name turns into a code no card belongs to.
    db().exec(QStringLiteral("INSERT INTO Ap_VouchType (cTypeCode, cTypeName, cFlag) VALUES (?, ?, ?)"),
              {QStringLiteral("9Z"), QStringLiteral("应收单"), QStringLiteral("R")});
    bool stayed = false;
    QStringList claimsAfterConfirm;
    runChooser([&](QWidget& w) {
        choose(w, QStringLiteral("应收单"), QStringLiteral("应收单"));
        click(w, "cmdSure");
        stayed = static_cast<QDialog&>(w).result() != QDialog::Accepted;
        // Taken before Cancel, so the release must come from the failed confirmation.
        claimsAfterConfirm = claimsHeld();
        click(w, "cmdCancel");
        return static_cast<QDialog&>(w).result();
    });
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(claimsAfterConfirm.isEmpty()) << claimsAfterConfirm.join(u',').toStdString();
    // Unlike a card that is not provided, a code of no known kind brings up no message at all.
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join(u'|').toStdString();
    EXPECT_FALSE(FindForm(QStringLiteral("frmVouchLr")));
}

// A picture of the chooser, when ARAP_SCREENSHOT_DIR names a folder.
TEST_F(TypeSelTest, Screenshot)
{
    // A picture for the documentation, taken only when asked for.
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "ARAP_SCREENSHOT_DIR not set";
    login(QStringLiteral("AR"));
    frmTypeSel d;
    d.Start();
    pick(d.CboVouchName, QStringLiteral("应收单"));
    d.show();
    // Lets pending layout and paint events run, so the picture shows the finished window.
    QApplication::processEvents();
    const QImage picture = d.grab().toImage();
    EXPECT_TRUE(picture.save(QDir(dir).filePath(QStringLiteral("typesel.png"))));
}

}  // namespace
}  // namespace arap::test
