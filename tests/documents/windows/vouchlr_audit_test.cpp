// Audit, cancel audit, deletion and attachments on the other-document card,
// on the demo company: what each answer and each refusal leaves behind.
#include "CardFixture.h"
#include "documents/windows/frmVouchLr.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/VouchAttach.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/Login.h"
#include "platform/ui/AttachmentDialog.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/MessageBox.h"
#include "support/DemoSession.h"
#include "support/ModalScript.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace arap::test {
namespace {

// Drives the other-document card through its tool bar and checks what each step leaves on the
// card, in the message sink and in the tables. The fixture's helpers enter and save a document,
// then read back its auditor, its ledger row and the function claims held for it. The tests sign,
// unsign, delete and attach on that document, planning the answer to each question before the
// click that raises it. Refusals are provoked from outside the card, by another connection, a
// second login or a direct UPDATE, and the card has to reload with Update before it acts on the
// changed row.
const QString kDefaultReason = QStringLiteral("该单据已进行过其他处理或当月已结账,请执行刷新功能后再试。");
const QString kVoucherQuestion = QStringLiteral("是否立即制单？");
const QString kCancelQuestion = QStringLiteral("是否弃审该当前单据？");
const QString kDeleteQuestion = QStringLiteral("单据删除后不能恢复，是否继续？");

// Adds to the shared card fixture a scripted runner for modal windows and, on demand, a second
// login. Both outlive the card, which TearDown closes first.
class VouchLrAuditTest : public CardFixture {
protected:
    void SetUp() override
    {
        // The runner is put into g after the base set-up, so nothing that set-up places there can
        // replace it, and before a test opens its card.
        CardFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
    }
    void TearDown() override
    {
        // The order matters: the card goes first, while its session and the modal runner are still
        // in place, then the second login, and the base fixture last. A test that stopped early
        // may leave the card in add state, where closing asks whether to save; state 0 avoids that
        // unplanned question.
        if (w) {
            w->iVoucherState = 0;  // no question at teardown
            w->close();
            w.reset();
        }
        // Only tests that called otherSession() have a second login to end.
        if (m_other) m_other->LogOut();
        // Checked after the card is gone, so that a window opened during closing still counts
        // against the plan.
        m_modals->verifyPlanUsed();
        CardFixture::TearDown();
    }

    // Enters and saves a document of 300 for customer C001 on the card
    // (opened in add state when none is open); returns its key.
    QString saveDocument(const QString& date = QString())
    {
        // Works from any starting point: with no card it opens one in add state, with a card in
        // view it clicks Add, and a card already in state 2 is used as it stands. That lets a test
        // call it several times in a row and end on the last document saved.
        if (!w || w->iVoucherState != 2) {
            if (!w) open(2);
            else click("Add");
        }
        EXPECT_EQ(w->iVoucherState, 2);
        editHead("cDwCode", QStringLiteral("C001"));
        // The date is typed only when a test needs one other than the card's own.
        if (!date.isEmpty()) editHead("dVouchDate", date);
        editHead("iAmount_f", QStringLiteral("300"));
        editHead("cDigest", QStringLiteral("代垫运费"));
        click("AddLine");
        // Body cells are addressed by line and column number, so the field key is looked up first;
        // lines count from 1. The line's amount is not typed here and is left to the card.
        const int column = w->card()->model().bodyColumn(QStringLiteral("cCode"));
        QString refusal;
        EXPECT_TRUE(w->card()->model().editBody(1, column, QStringLiteral("6051"), &refusal)) << refusal.toStdString();
        click("Save");
        // State 0 means that the save went through. On failure the prompts are printed, because a
        // refused save explains itself only in the message sink.
        EXPECT_EQ(w->iVoucherState, 0) << sink().prompts().join(QLatin1Char('|')).toStdString();
        return w->LinkID;
    }
    QString stored(const char* column, const QString& link)
    {
        // The column name is pasted into the statement because a name can't be a bound parameter;
        // the key is bound. A NULL, an empty text and a missing row all come back as an empty
        // string, so a test can use this to see that a deleted row is gone.
        return db().scalar(QStringLiteral("SELECT ") + QLatin1String(column) + QStringLiteral(" FROM Ap_Vouch WHERE cLink = ?"), {link})
            .toString();
    }
    int ownRows(const QString& link)
    {
        // The audit's own ledger row carries the document key behind the prefix JZ in cCancelNo:
        // for key K the row looked for is JZK. One such row is expected after an audit and none
        // after its cancellation.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR' AND cCancelNo = ?"),
                           {QStringLiteral("JZ") + link})
            .toInt();
    }
    // Claims are in the system database, not in the company's. The count is read over a connection
    // opened for the purpose, so it shows what another session would see even while the card is in
    // the middle of an audit.
    int claimsHeld(const QString& claim)
    {
        auto sys = system->connect();
        return sys->scalar(QStringLiteral("SELECT COUNT(*) FROM arap_Claim WHERE cClaim = ?"), {claim}).toInt();
    }
    // A second session of the supervisor on another work station.
    Login& otherSession()
    {
        // Logs in on first use and returns the same login afterwards, so a claim taken in one call
        // can be released in a later one. The user is the card's supervisor, and only the machine
        // name sets the two sessions apart.
        if (!m_other) {
            m_other = std::make_shared<Login>(system->url());
            m_other->setMachineName(QStringLiteral("PC-OTHER"));
            LoginFields f;
            f.accId = demo::kAccId;
            f.year = kYear;
            f.userId = demo::kSupervisor;
            f.password = QStringLiteral("pw-") + demo::kSupervisor;
            f.loginDate = QDate(kYear, 3, 15);
            EXPECT_TRUE(m_other->LogInWith(QStringLiteral("AR"), f)) << m_other->LastErrorText().toStdString();
        }
        return *m_other;
    }
    // Takes pairs of button key and expected state; the trace names the moment and the button in a
    // failure. ASSERT_TRUE leaves only this helper, so a missing button skips the rest of the
    // table while the test itself goes on.
    void expectEnabled(const char* when, std::initializer_list<std::pair<const char*, bool>> cases)
    {
        for (const auto& [key, enabled] : cases) {
            SCOPED_TRACE(std::string(when) + " " + key);
            ASSERT_TRUE(button(key));
            EXPECT_EQ(button(key)->isEnabled(), enabled);
        }
    }

    // Shared with g.modalRunner, so windows planned here are the ones the card meets.
    std::shared_ptr<ScriptedModal> m_modals;
    // Null until otherSession() is first called.
    std::shared_ptr<Login> m_other;
};

// One full round trip: each state is checked on the card, in Ap_Vouch, in Ap_Detail and in the
// claims, because the four could drift apart.
TEST_F(VouchLrAuditTest, AuditShowsTheAuditorAndCancelAuditClearsIt)
{
    const QString link = saveDocument();
    ASSERT_FALSE(link.isEmpty());
    expectEnabled("unaudited", {{"Sign", true}, {"CancelSign", false}, {"Modify", true}, {"Delete", true}});

    // No ends the flow after the audit, so that voucher making plays no part in what is checked
    // below.
    sink().expect(kVoucherQuestion, mb::IdNo);
    click("Sign");
    const QString auditor = w->card()->headText(QStringLiteral("cCheckMan"));
    EXPECT_EQ(auditor, g.gLogin->UserName());
    EXPECT_EQ(stored("cCheckMan", link), auditor);
    EXPECT_EQ(ownRows(link), 1) << "the document's own ledger row";
    // The claim is held only for the length of the audit; one left behind would show here as 1.
    EXPECT_EQ(claimsHeld(QStringLiteral("AR050101")), 0);
    expectEnabled("audited", {{"Sign", false}, {"CancelSign", true}, {"Modify", false}, {"Delete", false}});
    // Sign and CancelSign take each other's place on the tool bar, so visibility is checked as
    // well as the enabled state.
    EXPECT_TRUE(button("CancelSign")->isVisible());
    EXPECT_FALSE(button("Sign")->isVisible());
    // The question came with its flags.
    bool asked = false;
    // The flag stays false when the question was not shown at all, so the one check covers both
    // its appearance and its flags. Had it been shown more than once, the last showing would
    // decide.
    for (const ShownMessage& m : sink().shown())
        if (m.prompt == kVoucherQuestion) asked = m.flags == 36;
    EXPECT_TRUE(asked);

    sink().expect(kCancelQuestion, mb::IdYes);
    click("CancelSign");
    EXPECT_TRUE(w->card()->headText(QStringLiteral("cCheckMan")).isEmpty());
    EXPECT_TRUE(stored("cCheckMan", link).isEmpty());
    // Cancelling removes the ledger row itself; it is not kept with a mark.
    EXPECT_EQ(ownRows(link), 0);
    EXPECT_EQ(claimsHeld(QStringLiteral("AR050102")), 0);
    expectEnabled("unaudited again", {{"Sign", true}, {"CancelSign", false}, {"Modify", true}, {"Delete", true}});
}

// The counterpart of the other audits, where the document keeps the card's own date and the
// question does come. Here the login date, the 15th, lies before the document date, the 20th, and
// the audit is stored without it.
TEST_F(VouchLrAuditTest, LoginDateBeforeTheDocumentDateAuditsWithoutTheQuestion)
{
    // The login date is 2025-03-15; an unplanned question fails the test.
    const QString link = saveDocument(QStringLiteral("2025-03-20"));
    // Makes sure the typed date reached the table, since the rest of the test depends on it.
    ASSERT_EQ(stored("dVouchDate", link), QStringLiteral("2025-03-20"));
    sink().clear();
    click("Sign");
    EXPECT_FALSE(stored("cCheckMan", link).isEmpty());
    EXPECT_FALSE(sink().sawPrompt(kVoucherQuestion));
    EXPECT_TRUE(button("CancelSign")->isEnabled());
}

// Proves the order of question and claim from outside: while a conflicting claim is held, an
// attempt to take the claim shows itself by an extra message.
TEST_F(VouchLrAuditTest, NoToTheCancelAuditQuestionTakesNoClaim)
{
    const QString link = saveDocument();
    sink().expect(kVoucherQuestion, mb::IdNo);
    click("Sign");
    ASSERT_FALSE(stored("cCheckMan", link).isEmpty());

    // Another session runs month-end, which excludes every other claim of
    // the side: taking the cancel-audit claim would be refused with a
    // message.
    ASSERT_TRUE(otherSession().FunctionClaim(QStringLiteral("AR0509"), kClaimTake)) << m_other->LastErrorText().toStdString();
    sink().clear();
    sink().expect(kCancelQuestion, mb::IdNo);
    click("CancelSign");
    // Exactly one box, the question itself. A claim tried before the question, or in spite of No,
    // would have added the refusal as a second.
    EXPECT_EQ(sink().shown().size(), 1u) << sink().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(stored("cCheckMan", link).isEmpty());

    // Yes tries the claim, which is refused: still audited.
    sink().clear();
    sink().expect(kCancelQuestion, mb::IdYes);
    click("CancelSign");
    // The question plus at least one message about the refused claim.
    EXPECT_GE(sink().shown().size(), 2u);
    EXPECT_FALSE(stored("cCheckMan", link).isEmpty());
    EXPECT_TRUE(button("CancelSign")->isEnabled());

    // The same click now succeeds, which shows that the claim alone stood in the way and that the
    // refused attempt left nothing behind to block it.
    ASSERT_TRUE(otherSession().FunctionClaim(QStringLiteral("AR0509"), kClaimRelease));
    sink().expect(kCancelQuestion, mb::IdYes);
    click("CancelSign");
    EXPECT_TRUE(stored("cCheckMan", link).isEmpty());
}

// Covers the two sources of the text between the brackets: the card's default when the service
// gives no reason, and the service's own words when it does.
TEST_F(VouchLrAuditTest, RefusalsAreFramedAndABlankReasonGetsTheDefault)
{
    const QString link = saveDocument();
    // Another session changed the document since it was shown: the service
    // refuses without a reason.
    auto other = account->connect();
    // Zorvts works as the row's version. The card still holds the value it read, so raising it by
    // one makes the audit look like one on outdated data.
    other->exec(QStringLiteral("UPDATE Ap_Vouch SET Zorvts = Zorvts + 1 WHERE cLink = ?"), {link});
    sink().clear();
    click("Sign");
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("审核未成功,原因为[") + kDefaultReason + QStringLiteral("]")))
        << sink().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(stored("cCheckMan", link).isEmpty());
    // Neither the auditor nor the ledger row may survive a refused audit, and the claim must be
    // back as well.
    EXPECT_EQ(ownRows(link), 0) << "rolled back";
    EXPECT_EQ(claimsHeld(QStringLiteral("AR050101")), 0);
    EXPECT_TRUE(button("Sign")->isEnabled());

    // After a refresh the audit goes through; a voucher on the document's
    // ledger row then makes the service refuse the cancel audit with its
    // own reason.
    click("Update");
    sink().expect(kVoucherQuestion, mb::IdNo);
    click("Sign");
    ASSERT_FALSE(stored("cCheckMan", link).isEmpty());
    // The voucher number goes on both the ledger row and the document. Neither statement touches
    // Zorvts, so the refusal that follows comes from the voucher and not from the version check.
    db().exec(QStringLiteral("UPDATE Ap_Detail SET cPZID = ? WHERE cCancelNo = ?"), {QStringLiteral("记-0001"), QStringLiteral("JZ") + link});
    db().exec(QStringLiteral("UPDATE Ap_Vouch SET cPZID = ? WHERE cLink = ?"), {QStringLiteral("记-0001"), link});
    sink().clear();
    sink().expect(kCancelQuestion, mb::IdYes);
    click("CancelSign");
    const QStringList said = sink().prompts();
    // The first prompt is the question and the second the refusal. This has to be an ASSERT
    // because said[1] is read right after it.
    ASSERT_EQ(said.size(), 2) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(said[1].startsWith(QStringLiteral("弃审未成功,原因为["))) << said[1].toStdString();
    EXPECT_TRUE(said[1].endsWith(QLatin1Char(']')));
    EXPECT_FALSE(said[1].contains(kDefaultReason)) << "the service's own reason";
    EXPECT_FALSE(stored("cCheckMan", link).isEmpty());
    // A refused cancellation leaves the ledger row where it was.
    EXPECT_EQ(ownRows(link), 1);
    EXPECT_EQ(claimsHeld(QStringLiteral("AR050102")), 0);
}

// Breaks the audit halfway through its writes, at a point where a claim is held and a transaction
// is open, and checks that both are ended.
TEST_F(VouchLrAuditTest, AFaultWhileAuditingIsShownAndGivesTheClaimBack)
{
    const QString link = saveDocument();
    // The database fails the own row's insert; the claim is held meanwhile.
    Session s = w->service().session();
    // Starts at -1 so that a callback that was not run can't be mistaken for a count of 0 or 1.
    int heldWhileWriting = -1;
    s.beforeWrite = [&](const QString& sql) {
        heldWhileWriting = claimsHeld(QStringLiteral("AR050101"));
        // Only inserts fail. Updates still go through, so a checker's mark written ahead of the
        // row has to be undone by the rollback, which is what the checks below look for.
        if (sql.startsWith(QLatin1String("INSERT"))) throw DbError(sql, QStringLiteral("磁盘已满"), QStringLiteral("XX000"));
    };
    // The session was copied out, so the changed copy has to be handed back before the service
    // uses the callback.
    w->service().init(s);
    sink().clear();
    click("Sign");
    EXPECT_EQ(heldWhileWriting, 1);
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("审核未成功,原因为[磁盘已满]"))) << sink().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(stored("cCheckMan", link).isEmpty()) << "the checker's mark rolled back with the row";
    EXPECT_EQ(ownRows(link), 0);
    EXPECT_EQ(claimsHeld(QStringLiteral("AR050101")), 0);
    // A transaction left open here would also swallow the next thing done on this connection.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_TRUE(button("Sign")->isEnabled());
}

// Two documents, both answered Yes: the first gets through assembly as far as the editor, the
// second meets a posting that already has a voucher.
TEST_F(VouchLrAuditTest, VoucherQuestionHandsTheDocumentToVoucherMaking)
{
    const QString first = saveDocument();
    sink().expect(kVoucherQuestion, mb::IdYes);
    sink().clear();
    click("Sign");
    // Assembly makes the document's entries and asks for the editor, which
    // this program does not register.
    EXPECT_FALSE(sink().sawPrompt(QStringLiteral("有效凭证分录数为0，不能生成凭证"))) << sink().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("此功能暂未提供。"))) << sink().prompts().join(QLatin1Char('|')).toStdString();

    // The posting gets its voucher while the question is on screen.
    const QString second = saveDocument();
    // Read before the click, since the planned answer uses it while Sign is still running.
    const QString number = w->card()->headText(QStringLiteral("cVouchID"));
    sink().clear();
    // The function runs as part of answering, after the audit has written its row and before
    // voucher making looks at it. That exec reports exactly 1 row confirms that the posting
    // existed by then, stored under JZR0 followed by the document number.
    sink().expect(kVoucherQuestion, mb::IdYes, [this, number] {
        EXPECT_EQ(db().exec(QStringLiteral("UPDATE Ap_Detail SET cPZID = ? WHERE cFlag = 'AR' AND cProcStyle = 'R0' "
                                           "AND cCancelNo = ?"),
                            {QStringLiteral("记-0003"), QStringLiteral("JZR0") + number}),
                  1);
    });
    click("Sign");
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("凭证已生成,不能重复制单。")));
    EXPECT_FALSE(sink().sawPrompt(QStringLiteral("此功能暂未提供。")));
    // The audit stands even though voucher making refused, because the question comes only after
    // the audit is done.
    EXPECT_FALSE(stored("cCheckMan", second).isEmpty());
    EXPECT_NE(first, second);
}

// Starts with three documents a, b and c, steps back to b, and deletes until nothing is left: b
// leads to c, c leads to a, and a leads to the empty card.
TEST_F(VouchLrAuditTest, DeletingMovesToTheNextThenThePreviousThenAnEmptyCard)
{
    const QString a = saveDocument();
    const QString b = saveDocument();
    const QString c = saveDocument();
    ASSERT_EQ(documentCount(), 3);
    click("Previous");
    ASSERT_EQ(w->LinkID, b);

    // No keeps the document.
    sink().expect(kDeleteQuestion, mb::IdNo);
    click("Delete");
    EXPECT_EQ(documentCount(), 3);
    EXPECT_EQ(w->LinkID, b);

    // The middle one: the next is shown.
    sink().expect(kDeleteQuestion, mb::IdYes);
    click("Delete");
    EXPECT_EQ(documentCount(), 2);
    // The stored key reads as empty because the row itself is gone.
    EXPECT_TRUE(stored("cLink", b).isEmpty());
    EXPECT_EQ(w->LinkID, c);
    // LinkID and the card's head are checked separately; a card that moved its key without loading
    // the document would pass only the first.
    EXPECT_EQ(w->card()->headText(QStringLiteral("cLink")), c);
    expectEnabled("at the last", {{"First", true}, {"Previous", true}, {"Next", false}, {"Last", false}});

    // The last one: the previous is shown, Next and Last stay off.
    sink().expect(kDeleteQuestion, mb::IdYes);
    click("Delete");
    EXPECT_EQ(w->LinkID, a);
    EXPECT_EQ(w->card()->headText(QStringLiteral("cLink")), a);
    expectEnabled("only one left", {{"Next", false}, {"Last", false}, {"Delete", true}});

    // The only one: an empty card, Add on, navigation off.
    sink().expect(kDeleteQuestion, mb::IdYes);
    click("Delete");
    EXPECT_EQ(documentCount(), 0);
    EXPECT_TRUE(w->LinkID.isEmpty());
    EXPECT_TRUE(w->card()->headText(QStringLiteral("cLink")).isEmpty());
    expectEnabled("empty", {{"Add", true}, {"First", false}, {"Previous", false}, {"Next", false}, {"Last", false},
                            {"Delete", false}, {"Sign", false}, {"Print", false}});
    // With nothing shown the button does nothing.
    sink().clear();
    // The handler is called directly because the button is off by now; it has to hold its ground
    // without a document too.
    w->ButtonClick(QStringLiteral("Delete"));
    EXPECT_TRUE(sink().prompts().isEmpty());
}

// Three reasons not to delete, each set up so that the earlier ones no longer apply. Only the
// first comes after the question; the other two are found before it is asked.
TEST_F(VouchLrAuditTest, DeleteRefusals)
{
    const QString link = saveDocument();

    // Changed by another session since it was shown: the service's words.
    auto other = account->connect();
    other->exec(QStringLiteral("UPDATE Ap_Vouch SET Zorvts = Zorvts + 1 WHERE cLink = ?"), {link});
    sink().clear();
    sink().expect(kDeleteQuestion, mb::IdYes);
    click("Delete");
    ASSERT_EQ(sink().shown().size(), 2u);
    const ShownMessage said = sink().shown()[1];
    EXPECT_FALSE(said.prompt.trimmed().isEmpty());
    // A markup character in the prompt would mean that the service's raw answer had been shown in
    // place of its text.
    EXPECT_FALSE(said.prompt.contains(QLatin1Char('<'))) << said.prompt.toStdString();
    EXPECT_EQ(said.flags, 64);
    EXPECT_EQ(documentCount(), 1);
    EXPECT_EQ(w->LinkID, link);
    // Brings the card back in step with the raised Zorvts, so the next refusal can't be the same
    // one again.
    click("Update");

    // With attachments: a plain box, and no question.
    VouchAttach attach(g.gDb.Conn);
    // Attachments hang on the card number and the row's auto_id, not on cLink, so the id is taken
    // from the card's head.
    AttachRequest r;
    r.cardNum = QStringLiteral("AR04");
    r.keyId = w->card()->headText(QStringLiteral("auto_id")).toLongLong();
    QString err;
    ASSERT_TRUE(attach.add(r.toXml(), QStringLiteral("合同.pdf"), QByteArray("%PDF"), err)) << err.toStdString();
    sink().clear();
    click("Delete");
    // A single box means that the attachment check runs before the delete question.
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown()[0].prompt, QStringLiteral("请先请删除单据附件！"));
    EXPECT_EQ(sink().shown()[0].caption, QStringLiteral("提示信息"));
    EXPECT_EQ(sink().shown()[0].flags, 64);
    EXPECT_TRUE(sink().shown()[0].plain);
    EXPECT_EQ(documentCount(), 1);
    // Clears the attachment so that it can't hide the next refusal.
    db().exec(QStringLiteral("DELETE FROM arap_Attachment"));

    // Made from an advance expense.
    db().exec(QStringLiteral("UPDATE Ap_Vouch SET cCoVouchType = ? WHERE cLink = ?"), {QStringLiteral("ZZ"), link});
    // The origin was written behind the card's back; the reload lets the card see it.
    click("Update");
    sink().clear();
    click("Delete");
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown()[0].prompt, QStringLiteral("代垫费用生成的应收单不能删除。"));
    EXPECT_EQ(sink().shown()[0].flags, 64);
    EXPECT_EQ(documentCount(), 1);
}

// Follows one attachment through the document's life: added and saved out while unaudited, locked
// once audited, and removed after the audit is cancelled. The document itself can be deleted only
// after that.
TEST_F(VouchLrAuditTest, AttachmentWindowAddsSavesAndIsReadOnlyOnceAudited)
{
    const QString link = saveDocument();
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("发票扫描.txt"));
    {
        // The inner block closes the file, so its content is on disk before the window reads it.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("scan of the invoice");
    }
    const QString copy = dir.filePath(QStringLiteral("copy.txt"));
    // Nothing runs here yet. The function is called when the Appendix click opens the window, and
    // it works the window while that click is still waiting. The cast is unchecked and relies on
    // the name frmAttachment matching the right class.
    m_modals->expect(QStringLiteral("frmAttachment"), [&](QWidget& window) {
        auto& d = static_cast<AttachmentDialog&>(window);
        EXPECT_FALSE(d.readOnly());
        EXPECT_EQ(d.fileList()->rowCount(), 0);
        // A second script answers the file choosers that open from inside the attachment window;
        // each is planned before the button that opens it, since the click returns only once the
        // chooser is closed.
        ModalScript files;
        files.expect(QStringLiteral("QFileDialog"), [&](QDialog& chooser) {
            static_cast<QFileDialog&>(chooser).selectFile(source);
            return int(QDialog::Accepted);
        });
        d.findChild<QPushButton*>(QStringLiteral("cmdAdd"))->click();
        EXPECT_EQ(d.fileList()->rowCount(), 1);
        EXPECT_EQ(d.fileList()->item(0, 0)->text(), QStringLiteral("发票扫描.txt"));
        files.expect(QStringLiteral("QFileDialog"), [&](QDialog& chooser) {
            static_cast<QFileDialog&>(chooser).selectFile(copy);
            return int(QDialog::Accepted);
        });
        // Save works on the selected row.
        d.fileList()->selectRow(0);
        d.findChild<QPushButton*>(QStringLiteral("cmdSave"))->click();
        return int(QDialog::Accepted);
    });
    click("Appendix");
    QFile saved(copy);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Comparing the bytes of the copy proves that the content made the trip into the store and
    // back, not just the file name.
    EXPECT_EQ(saved.readAll(), QByteArray("scan of the invoice"));

    // Audited: the window opens read only and the service refuses changes.
    sink().expect(kVoucherQuestion, mb::IdNo);
    click("Sign");
    ASSERT_FALSE(stored("cCheckMan", link).isEmpty());
    m_modals->expect(QStringLiteral("frmAttachment"), [&](QWidget& window) {
        auto& d = static_cast<AttachmentDialog&>(window);
        EXPECT_TRUE(d.readOnly());
        EXPECT_EQ(d.fileList()->rowCount(), 1);
        EXPECT_FALSE(d.findChild<QPushButton*>(QStringLiteral("cmdAdd"))->isEnabled());
        EXPECT_FALSE(d.findChild<QPushButton*>(QStringLiteral("cmdRemove"))->isEnabled());
        // Saving a copy changes nothing in the store, so it stays allowed on an audited document.
        EXPECT_TRUE(d.findChild<QPushButton*>(QStringLiteral("cmdSave"))->isEnabled());
        // Goes past the disabled buttons to the methods themselves, which have to refuse as well;
        // the message checked after the window closes comes from here.
        EXPECT_FALSE(d.addFile(source));
        EXPECT_FALSE(d.removeRow(0));
        return int(QDialog::Accepted);
    });
    sink().clear();
    click("Appendix");
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("单据已审核，不能修改附件。")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM arap_Attachment")).toInt(), 1);

    // Unaudited again: removal asks first.
    sink().expect(kCancelQuestion, mb::IdYes);
    click("CancelSign");
    m_modals->expect(QStringLiteral("frmAttachment"), [&](QWidget& window) {
        auto& d = static_cast<AttachmentDialog&>(window);
        EXPECT_FALSE(d.readOnly());
        d.fileList()->selectRow(0);
        // The question names the file. No must leave the row in place, so the same removal is
        // tried twice with different answers.
        sink().expect(QStringLiteral("是否删除附件[发票扫描.txt]？"), mb::IdNo);
        d.findChild<QPushButton*>(QStringLiteral("cmdRemove"))->click();
        EXPECT_EQ(d.fileList()->rowCount(), 1);
        sink().expect(QStringLiteral("是否删除附件[发票扫描.txt]？"), mb::IdYes);
        d.findChild<QPushButton*>(QStringLiteral("cmdRemove"))->click();
        EXPECT_EQ(d.fileList()->rowCount(), 0);
        return int(QDialog::Accepted);
    });
    click("Appendix");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM arap_Attachment")).toInt(), 0);
    // Now it may be deleted.
    sink().expect(kDeleteQuestion, mb::IdYes);
    click("Delete");
    EXPECT_EQ(documentCount(), 0);
}

// A picture of the audited card (auditor shown, only Cancel audit offered),
// when ARAP_SCREENSHOT_DIR names a folder.
TEST_F(VouchLrAuditTest, ScreenshotOfTheAuditedCard)
{
    // A picture for the documentation, taken only when asked for.
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "ARAP_SCREENSHOT_DIR not set";
    saveDocument();
    sink().expect(kVoucherQuestion, mb::IdNo);
    click("Sign");
    // Lets pending layout and paint events run, so that the picture shows the tool bar as it is
    // after the audit.
    QApplication::processEvents();
    const QImage audited = w->grab().toImage();
    EXPECT_TRUE(audited.save(QDir(dir).filePath(QStringLiteral("vouchlr_audited.png"))));
}

}  // namespace
}  // namespace arap::test
