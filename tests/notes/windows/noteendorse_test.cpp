// Endorsing a received note from the register, on the note alone or
// against the endorsee's payables (the amounts entered in the payables
// window, the rest an advance payment), and taking the note back: the
// fields and their defaults, OK's refusals, the claim "AR050502" and the
// vendor's lock on every way out, the register rows and total, and the
// ledger's rules after posting and undoing.
#include "notes/NoteEndorsement.h"
#include "notes/windows/NoteOperationFrame.h"
#include "notes/windows/NoteRegister.h"
#include "notes/windows/frmBackAP.h"
#include "notes/windows/frmPJBack.h"
#include "notes/windows/frmPJTP.h"
#include "notes/windows/frmPJadd.h"
#include "notes/windows/frmPJsign.h"
#include "notes/windows/frmPjFind.h"
#include "platform/db/Db.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/gl/windows/frmPz.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/modal/ExecModal.h"
#include "platform/session/Session.h"
#include "platform/suite/DemoCompany.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/VouchList.h"
#include "posting/GeneratedBills.h"
#include "posting/windows/frmCancel.h"
#include "posting/windows/frmCancelTJ.h"
#include "shell/CurrentSession.h"
#include "shell/Vouchers.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/SuperGrid.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/LedgerInvariants.h"
#include "support/ScriptedModal.h"
#include "vouchers/windows/FrmZDKJ.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <functional>

namespace arap::test {
namespace {

// The vendor whose payables, lock and name the tests work with. The run over notes with earlier
// processings endorses to V009 instead, where no payable is set up and the offset becomes an
// advance.
const QString kVendor = QStringLiteral("V001");

// Drives the register and its windows as a user would, with nobody at the screen. ScriptedModal
// answers each expected window through a handler, and sink() answers the message boxes. Both
// answers must be queued before the click that needs them, because the click does not return until
// the windows it opens have closed.
class NoteEndorseTest : public DemoSessionFixture {
protected:
    // The base fixture goes first, since the members of g are replaced on top of what it prepares.
    // The registry starts empty for each test, so windows opened by name come from the two
    // register calls: the note windows, and the posting windows used by the undo at the end of the
    // endorse and return run.
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterNoteWindows(*g.gWindows);
        RegisterPostingWindows(*g.gWindows);
    }
    void TearDown() override
    {
        // The register is closed and its deferred deletion carried out while the session still
        // exists. Qt deletes such objects only when their DeferredDelete event is delivered, and
        // no event loop runs here to do it. After that, a planned window that never opened fails
        // the test.
        if (frmPJsign* r = OpenNoteRegister()) r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    // A received bank acceptance of C001 signed on the 1st of March,
    // received on the 5th.
    qint64 note(const QString& number, const char* face)
    {
        // The balance starts equal to the face, and the link is side, type and number, for example
        // AR50E1. The sign date of the 1st and the received date of the 5th are the bounds the
        // date refusals test: 02-27 lies before both, 03-04 between them.
        db().insertRow("Ap_Note", {{"cLink", "AR50" + number}, {"cVouchType", "50"}, {"cVouchID", number}, {"cFlag", "AR"},
                                   {"cDwCode", "C001"}, {"cBank", "工商银行"}, {"iAmount", money(face)},
                                   {"iRAmount", money(face)}, {"dSignDate", QDate(kYear, 3, 1)},
                                   {"dReceiptDate", QDate(kYear, 3, 5)}, {"dExpireDate", QDate(kYear, 9, 30)}});
        return db().scalar("SELECT Auto_ID FROM Ap_Note WHERE cLink = ?", {"AR50" + number}).toLongLong();
    }
    // For literals in the tests only: the text must parse, because the result is dereferenced
    // without a check.
    static Money money(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

    // An audited other payable "P0" of the vendor in local currency.
    QString payable(const QString& vendor, const char* amount, const QDate& date)
    {
        // A copy of the session is switched to the payables side, so the receivables session that
        // the register works under keeps its own side.
        Session s = CurrentSession();
        s.side = Side::AP;
        GeneratedBill bill;
        QString err;
        const QString a = QString::fromLatin1(amount);
        // Creating and auditing share one transaction, and the bill is found for the audit by the
        // link and number that the creation returned. A failed EXPECT does not leave the function,
        // so the commit is reached either way and the test goes on with its failure recorded.
        Transaction t(*s.db);
        EXPECT_TRUE(CreateBillByBO(s, kGeneratedOtherDocument,
                                   GeneratedHead({{"cVouchType", "P0"}, {"dVouchDate", date.toString(Qt::ISODate)},
                                                  {"cDwCode", vendor}, {"cexch_name", "人民币"}, {"iExchRate", "1"},
                                                  {"bd_c", "False"}, {"iAmount", a}, {"iAmount_f", a}, {"cDigest", "货款"}}),
                                   QDomDocument(), bill, err, QStringLiteral("AP")))
            << err.toStdString();
        ApVouchBO bo;
        bo.init(s);
        QString text;
        EXPECT_TRUE(bo.audit(auditCondition(bill.cLink, QString(), "P0", bill.cVouchID), text)) << text.toStdString();
        t.commit();
        return bill.cVouchID;
    }
    Money openOf(const QString& number)
    {
        // What is still open on a payable, in its document currency. The condition names side and
        // number but not the type, so the number has to be unique among the payables documents.
        return Money::fromVariant(
            db().scalar("SELECT iRAmount_f FROM Ap_Vouch WHERE cFlag = 'AP' AND cVouchID = ?", {number}));
    }

    frmPJsign* query()
    {
        // The handler is queued first because OpenWindow runs the condition window modally.
        // Command7 is clicked with the conditions left at their defaults, so the register lists
        // the notes inserted before this call. The result may be null, hence the check in each
        // test.
        m_modals->expect(QStringLiteral("frmPjFind"), [](QWidget& w) {
            auto& d = static_cast<frmPjFind&>(w);
            d.Command7->click();
            return d.result();
        });
        OpenWindow({QStringLiteral("frmPjFind")});
        return OpenNoteRegister();
    }

    // Presses the register's BS button and hands the window it opens to f. The button leads to
    // frmPJBack or frmPJTP depending on the current note's state. W and the window name must
    // agree, because the static_cast checks nothing.
    template <typename W>
    void operate(frmPJsign& r, const char* window, std::function<void(W&)> f)
    {
        m_modals->expect(QLatin1String(window), [f](QWidget& w) {
            auto& op = static_cast<W&>(w);
            f(op);
            return op.result();
        });
        r.ButtonClick(QStringLiteral("BS"));
    }
    // The payables window, handled by f.
    void payables(std::function<void(frmBackAP&)> f)
    {
        // Only queues the handler; the window comes up later, from within OK of the endorsement.
        // It is therefore called inside the handler of operate, before that OK, which nests one
        // scripted window in another.
        m_modals->expect(QStringLiteral("frmBackAP"), [f](QWidget& w) {
            auto& d = static_cast<frmBackAP&>(w);
            f(d);
            return d.result();
        });
    }

    // Another user's session.
    std::shared_ptr<Login> other()
    {
        // Logged in on first use and then kept, so a lock or claim taken in one step of a test and
        // the probe in a later step belong to the same login.
        if (!m_other) m_other = otherLogin(demo::kSupervisor, QStringLiteral("AR"), QStringLiteral("PC-OTHER"));
        return m_other;
    }
    bool vendorLockFree(const QString& vendor)
    {
        // Tests the lock by taking it as the other user: a refusal means that the vendor is held.
        // A lock that was obtained is given back at once, so the probe leaves nothing behind that
        // would block the next endorsement.
        DocLockSvc locks(other());
        if (!locks.lock("91", "票据背书冲应付", "李", "PC-OTHER", {vendor})) return false;
        return locks.unlock("91", {vendor});
    }
    QString vendorName() { return db().scalar("SELECT cVenName FROM Vendor WHERE cVenCode = ?", {kVendor}).toString(); }
    // Sends the focus-out straight to the box, so the window need not be active on a screen.
    // sendEvent returns after the event is handled, so a split amount, a name lookup or a prompt
    // can be checked on the next line.
    static void leave(QLineEdit* box)
    {
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(box, &out);
    }
    // The endorsement's fields: amount, endorsee and account.
    static void fill(frmPJBack& w, const QString& amount, const QString& endorsee, const QString& account = QString())
    {
        // Only the amount box is left, which works out interest and fee. The endorsee stays as
        // typed, so OK has to resolve it itself; the tests pass both the code and the name and
        // both are accepted. Without an account the box is emptied.
        w.Edit1[1]->setText(amount);
        leave(w.Edit1[1]);
        w.Edit1[2]->setText(endorsee);
        w.Edit1[5]->setText(account);
    }

    // An endorsement against two payables with a remainder, then its
    // return; with vouchers made, else both undone afterwards.
    void endorseAgainstPayablesThenReturn(bool vouchers);

    // Shared with g.modalRunner, so the expectations queued through this pointer are the ones the
    // windows meet.
    std::shared_ptr<ScriptedModal> m_modals;
    std::shared_ptr<Login> m_other;
};

// The defaults, the split of an amount against the balance, the endorsee
// shown by name; "其    他" records the endorsement on the note alone, and
// the register row, the total and the note follow.
TEST_F(NoteEndorseTest, EndorseOnTheNoteAlone)
{
    loginSupervisor();
    const qint64 id = note("E1", "1000");
    // A second note that is left alone. Once E1 falls to 0.00, the register's total must read
    // 500.00.
    note("E2", "500");
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    // Hides the global g for the rest of the test: from here g is the register's grid, read after
    // the window has closed to see that the row was brought up to date.
    NoteRegister& g = r->Register();
    operate<frmPJBack>(*r, "frmPJBack", [&](frmPJBack& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("票据背书"));
        EXPECT_EQ(w.Edit1[0]->text(), QStringLiteral("2025/03/15"));
        EXPECT_EQ(w.Edit1[1]->text(), QStringLiteral("1,000.00"));
        EXPECT_EQ(w.Edit1[3]->text(), QStringLiteral("0.00"));
        EXPECT_EQ(w.Edit1[4]->text(), QStringLiteral("0.00"));
        EXPECT_TRUE(w.Option2->isChecked());
        EXPECT_TRUE(w.Option1->isEnabled());
        // Against the balance of 1000, an amount above it gives the excess as interest and one
        // below it gives the shortfall as fee: 1010 yields interest 10, 990 yields fee 10, 1000
        // neither. The last case stays in the box and is the one posted, which is why the row
        // later shows 1,010.00 and 10.00.
        struct Split {
            const char *amount, *shown, *interest, *fee;
        } splits[] = {{"1,000", "1000.00", "0.00", "0.00"}, {"990", "990.00", "0.00", "10.00"}, {"1010", "1010.00", "10.00", "0.00"}};
        for (const Split& c : splits) {
            w.Edit1[1]->setText(QString::fromLatin1(c.amount));
            leave(w.Edit1[1]);
            EXPECT_EQ(w.Edit1[1]->text(), QLatin1String(c.shown)) << c.amount;
            EXPECT_EQ(w.Edit1[3]->text(), QLatin1String(c.interest)) << c.amount;
            EXPECT_EQ(w.Edit1[4]->text(), QLatin1String(c.fee)) << c.amount;
        }
        w.Edit1[2]->setText(kVendor);
        leave(w.Edit1[2]);
        EXPECT_EQ(w.Edit1[2]->text(), vendorName());
        // An unknown name is refused as soon as the field is left, and the box is emptied. This
        // prompt has other flags than the refusal for the same mistake on OK, which the refusal
        // test reaches by not leaving the field.
        w.Edit1[2]->setText(QStringLiteral("无此供应商"));
        leave(w.Edit1[2]);
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("被背书单位不存在!")});
        EXPECT_EQ(sink().shown().back().flags, 16);
        EXPECT_TRUE(w.Edit1[2]->text().isEmpty());
        // The earlier prompt is cleared because the check after the window expects the voucher
        // question to be the only one. The answer No is queued before the click, since the
        // question is asked while the click is still running.
        sink().clear();
        sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
        w.Edit1[2]->setText(vendorName());
        w.Edit1[5]->setText(QStringLiteral("100201"));
        w.cmdOK->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("是否立即制单")});
    EXPECT_EQ(g.text(1, NoteCol::ProcName), QStringLiteral("票据背书"));
    EXPECT_EQ(g.text(1, NoteCol::Balance), QStringLiteral("0.00"));
    EXPECT_EQ(g.text(1, NoteCol::Endorsee), vendorName());
    EXPECT_EQ(g.text(1, NoteCol::ProcAmount), QStringLiteral("1,010.00"));
    EXPECT_EQ(g.text(1, NoteCol::Interest), QStringLiteral("10.00"));
    EXPECT_EQ(g.text(1, NoteCol::Expense), QStringLiteral("0.00"));
    EXPECT_EQ(r->lblTotal2->text(), QStringLiteral("500.00"));
    // The window was given the vendor's name, but the processing row stores the code, in cBank.
    // The amount is the one entered, 1010, not the note's balance of 1000.
    const RecordSet sub = db().query("SELECT cBank, iAmount, cCode FROM Ap_Note_Sub WHERE cProcStyle = '9E'");
    ASSERT_EQ(sub.recordCount(), 1);
    EXPECT_EQ(sub["cBank"].toString(), kVendor);
    EXPECT_EQ(sub["iAmount"].toMoney(), money("1010"));
    EXPECT_EQ(sub["cCode"].toString(), QStringLiteral("100201"));
    EXPECT_EQ(g.text(1, NoteCol::Version), db().scalar("SELECT Zorvts FROM Ap_Note WHERE Auto_ID = ?", {id}).toString());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9E'").toInt(), 0) << "nothing but the note";
    // With the register still open, AR2401 is the one claim held.
    EXPECT_EQ(claimsHeld(), QStringList{"AR2401"});
}

// OK's refusals in order, each with its field; the received-date refusal
// resets the amount.
TEST_F(NoteEndorseTest, EndorseRefusals)
{
    loginSupervisor();
    // January is closed on the receivables side, so 2025-01-20 meets the closed-month refusal
    // while the dates in February and March get past it to the later checks.
    g.gSysInfo->setLastClosedPeriod(QStringLiteral("AR"), 1);
    note("E1", "1000");
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    operate<frmPJBack>(*r, "frmPJBack", [&](frmPJBack& w) {
        // Each case spoils one field and keeps the fields checked before it valid, so the prompt
        // shows the order: date, amount, endorsee, account. The login date is 2025-03-15, which
        // makes 03-16 one day too late. 2025-02-27 passes the closed-month check and fails only
        // against the sign date.
        struct Case {
            const char *date, *amount, *endorsee, *account;
            bool offset;
            const char* prompt;
            int field;  // Edit1 index
        } cases[] = {
            {"2025-02-30", "1000", "V001", "", false, "背书日期输入不合法", 0},
            {"2024-12-31", "1000", "V001", "", false, "背书日期应在本会计年内", 0},
            {"2025-01-20", "1000", "V001", "", false, "背书日期所在月已结账，请重新输入日期", 0},
            {"2025-03-16", "1000", "V001", "", false, "背书日期大于本会计日", 0},
            {"2025-02-27", "1000", "V001", "", false, "背书日期应大于等于签发日", 0},
            {"2025-03-04", "1000", "V001", "", false, "背书日期应大于等于收到日期", 0},
            {"2025-03-10", "", "V001", "", false, "请您输入背书金额", 1},
            {"2025-03-10", "-5", "V001", "", false, "背书金额应大于0", 1},
            {"2025-03-10", "1000", "", "", false, "请您输入被背书单位", 2},
            {"2025-03-10", "1000", "无此供应商", "", true, "被背书单位不存在", 2},
            {"2025-03-10", "1000", "V001", "9999", false, "科目9999不存在", 5},
            {"2025-03-10", "1000", "V001", "2202", false, "对应科目应为末级科目", 5},
            {"2025-03-10", "1000", "V001", "100202", false, "对应科目应为本币科目", 5},
            {"2025-03-10", "1000", "V001", "112201", false, "对应科目不应是应收受控科目", 5},
            {"2025-03-10", "1000", "V001", "220201", false, "对应科目不应是应付受控科目", 5},
        };
        for (const Case& c : cases) {
            sink().clear();
            // Qt ignores setChecked(false) on the checked button of an exclusive group, so the
            // wanted option is also checked explicitly. Without the second line, a case after the
            // offset one would still run as an offset.
            w.Option1->setChecked(c.offset);
            w.Option2->setChecked(!c.offset);
            // The fields are set without being left, so the checks of OK itself are met and not
            // those made on leaving a field.
            w.Edit1[0]->setText(QString::fromLatin1(c.date));
            w.Edit1[1]->setText(QString::fromLatin1(c.amount));
            w.Edit1[2]->setText(QString::fromUtf8(c.endorsee));
            w.Edit1[5]->setText(QString::fromLatin1(c.account));
            w.OkClick();
            EXPECT_EQ(sink().prompts(), QStringList{QString::fromUtf8(c.prompt)}) << c.prompt;
            // back() on an empty list is undefined, so a missing prompt is turned into 0, which
            // fails the comparison and lets the loop go on.
            EXPECT_EQ(sink().shown().empty() ? 0 : sink().shown().back().flags, 48) << c.prompt;
            // QWidget::focusWidget gives the child that last received setFocus, even when the
            // window is not active, so the check works without a visible window.
            EXPECT_EQ(w.focusWidget(), w.Edit1[c.field]) << c.prompt;
            EXPECT_TRUE(w.cmdOK->isEnabled());
        }
        EXPECT_EQ(w.Edit1[1]->text(), QStringLiteral("1000")) << "the last amount typed stands";
        // The loop types the amount anew before every OK, which hides the reset made by the
        // received-date refusal. The refusal is therefore provoked once more with the amount left
        // as it stands.
        w.Edit1[0]->setText(QStringLiteral("2025-03-04"));
        w.OkClick();
        EXPECT_EQ(w.Edit1[1]->text(), QStringLiteral("0.00"));
        // While offsetting the account is cleared, disabled and grey.
        w.Edit1[5]->setText(QStringLiteral("100201"));
        w.Option1->setChecked(true);
        EXPECT_TRUE(w.Edit1[5]->text().isEmpty());
        EXPECT_FALSE(w.Edit1[5]->isEnabled());
        EXPECT_FALSE(w.cmdAccount->isEnabled());
        EXPECT_EQ(w.Edit1[5]->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
        w.Option2->setChecked(true);
        EXPECT_TRUE(w.Edit1[5]->isEnabled());
        EXPECT_EQ(w.Edit1[5]->palette().color(QPalette::Base), QColor(Qt::white));
        w.cmdCancel->click();
    });
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note_Sub").toInt(), 0);
    EXPECT_EQ(claimsHeld(), QStringList{"AR2401"});
}

// The payables side not started, or keeping the simple model: only "其    他".
TEST_F(NoteEndorseTest, OffsetNeedsTheDetailedPayablesSide)
{
    loginSupervisor();
    note("E1", "1000");
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    // The start date is taken away to make the payables side count as not started, and put back
    // before the second half. That half then sees the offset disabled by the simple model alone.
    const QDate start = g.gSysInfo->StartDate(QStringLiteral("AP"));
    g.gSysInfo->setStartDate(QStringLiteral("AP"), QDate());
    operate<frmPJBack>(*r, "frmPJBack", [&](frmPJBack& w) {
        EXPECT_FALSE(w.Option1->isEnabled());
        EXPECT_TRUE(w.Option2->isChecked());
        // The payables' controlled account is then no refusal.
        fill(w, "1000", kVendor, "220201");
        sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
        w.OkClick();
        EXPECT_EQ(w.result(), QDialog::Accepted) << sink().prompts().join(u'|').toStdString();
    });
    g.gSysInfo->setStartDate(QStringLiteral("AP"), start);
    // The update covers an account set that already has the setting and the insert one that lacks
    // it, so the test does not depend on what the demo data contains.
    db().exec("UPDATE AccInformation SET cValue = '1' WHERE cSysID = 'AP' AND cName = 'SysAppStyle'");
    if (db().scalar("SELECT COUNT(*) FROM AccInformation WHERE cSysID = 'AP' AND cName = 'SysAppStyle'").toInt() == 0)
        db().insertRow("AccInformation", {{"cSysID", "AP"}, {"cName", "SysAppStyle"}, {"cValue", "1"}});
    note("E2", "300");
    // E2 was inserted after the query, so the register must be refreshed before it has a second
    // row. That row is made current because the button works on the current note, and E1 is
    // already endorsed.
    r->ButtonClick("refresh");
    r->Register().setCurrentRow(2);
    operate<frmPJBack>(*r, "frmPJBack", [&](frmPJBack& w) {
        EXPECT_FALSE(w.Option1->isEnabled());
        w.cmdCancel->click();
    });
}

// The endorsee without open payables: No keeps the window open and gives
// the claim back; Yes makes the whole amount an advance payment.
TEST_F(NoteEndorseTest, OffsetWithoutPayablesBecomesAnAdvance)
{
    loginSupervisor();
    note("E1", "1000");
    // A payable dated after the endorsement is not open at its date.
    payable(kVendor, "400", QDate(kYear, 3, 14));
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    operate<frmPJBack>(*r, "frmPJBack", [&](frmPJBack& w) {
        w.Option1->setChecked(true);
        fill(w, "1000", kVendor);
        // Set after fill and earlier than the default of 03-15. On the default date the payable of
        // 03-14 would count as open, and the question about the advance payment would not be
        // reached in this form.
        w.Edit1[0]->setText(QStringLiteral("2025-03-10"));
        sink().expect(QStringLiteral("是否将背书金额作为预付款处理"), mb::IdNo);
        w.OkClick();
        EXPECT_EQ(sink().shown().back().flags, 36);
        EXPECT_EQ(w.result(), 0);
        EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR050502")));
        // Answers are queued in the order in which the questions come: first the advance, then the
        // voucher. The second OK also shows that the claim given back after No can be taken again
        // from the same open window.
        sink().expect(QStringLiteral("是否将背书金额作为预付款处理"), mb::IdYes);
        sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
        w.OkClick();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    EXPECT_EQ(claimsHeld(), QStringList{"AR2401"});
    // The advance is a pair of ledger rows of type 49 that differ in iFlag: the lower one carries
    // 1000 as debit, the higher one 1000 as credit. Sorting by iFlag makes the positions fixed for
    // the checks.
    const RecordSet adv = db().query("SELECT iFlag, iDAmount, iCAmount, cDwCode FROM Ap_Detail WHERE cProcStyle = '9E' "
                                     "AND cVouchType = '49' ORDER BY iFlag");
    ASSERT_EQ(adv.recordCount(), 2);
    EXPECT_EQ(adv.at(0, "iDAmount").toMoney(), money("1000"));
    EXPECT_EQ(adv.at(1, "iCAmount").toMoney(), money("1000"));
    EXPECT_EQ(adv.at(0, "cDwCode").toString(), kVendor);
    EXPECT_EQ(r->Register().text(1, NoteCol::Endorsee), vendorName());
    // An endorsement with payables-side entries can be returned, so the button changes its
    // caption. One recorded on the note alone leaves no such entries and offers no return.
    EXPECT_EQ(r->button("BS")->text(), QStringLiteral("退票"));
}

// The payables window's list and its entry rules: the netting of a
// returned line, the refusals, the toggle and the total.
TEST_F(NoteEndorseTest, PayablesWindowEntryRules)
{
    loginSupervisor();
    // The hand-over is filled by hand and the window is built directly, without the register or a
    // note, so the entry rules are tested without a posting.
    EndorsementHandOver h;
    h.fields.amount = money("1000");
    h.payables.level = 3;
    const auto row = [](const char* type, const char* no, const char* sub, const char* inv, const char* balance) {
        EndorseePayable p;
        p.vouchType = QStringLiteral("01");
        p.typeName = QString::fromUtf8(type);
        p.vouchId = QLatin1String(no);
        p.subId = QLatin1String(sub);
        p.invName = QString::fromUtf8(inv);
        p.date = QDate(kYear, 3, 2);
        p.balance = money(balance);
        return p;
    };
    h.payables.rows = {row("采购专用发票", "F1", "11", "电机", "500"), row("采购专用发票", "F1", "12", "电机", "-30"),
                       row("采购专用发票", "F2", "13", "轴承", "200")};
    NoteRegister reg;
    frmBackAP w(h, &reg);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("3"));
    ASSERT_EQ(w.dataRows(), 3);
    // The data rows are 1 to 3 and the total stands in the row after them. Column 1 holds the line
    // id, 3 the document number, 5 the product, 6 the balance and 7 the amount entered.
    EXPECT_EQ(w.cell(4, 2), QStringLiteral("合    计"));
    EXPECT_EQ(w.cell(4, 6), QStringLiteral("670.00"));
    EXPECT_EQ(w.cell(1, 1), QStringLiteral("11"));
    EXPECT_EQ(w.cell(1, 5), QStringLiteral("电机"));
    EXPECT_NE(w.grid().colwidth(5), 0) << "by line the product shows";
    EXPECT_EQ(w.grid().colwidth(0), 0);
    EXPECT_TRUE(w.grid().isReadOnly(2, 7)) << "a negative line takes no input";
    EXPECT_TRUE(w.grid().isReadOnly(1, 6));

    struct Entry {
        int row;
        const char* typed;
        bool taken;
        const char* prompt;
        const char *first, *returned, *total;
    } entries[] = {
        {1, "100", true, "", "100.00", "-30.00", "70.00"},
        {1, "20", true, "", "20.00", "-20.00", "0.00"},
        {1, "", true, "", "", "", "0.00"},
        {1, "600", false, "对冲金额应小于等于单据余额", "", "", "0.00"},
        {1, "-1", false, "对冲金额应大于0", "", "", "0.00"},
        {1, "500", true, "", "500.00", "-30.00", "470.00"},
    };
    for (const Entry& e : entries) {
        sink().clear();
        EXPECT_EQ(w.enterAmount(e.row, QLatin1String(e.typed)), e.taken) << e.typed;
        EXPECT_EQ(sink().prompts().join(u'|'), QString::fromUtf8(e.prompt)) << e.typed;
        EXPECT_EQ(w.cell(1, 7), QLatin1String(e.first)) << e.typed;
        EXPECT_EQ(w.cell(2, 7), QLatin1String(e.returned)) << e.typed;
        EXPECT_EQ(w.cell(4, 7), QLatin1String(e.total)) << e.typed;
    }
    // Toggling an empty row enters its whole balance, so the total goes from 470 to 470 + 200 =
    // 670. Toggling a filled row clears it; on row 1 this also clears the returned line, which has
    // nothing left to be netted against.
    w.toggleRow(3);
    EXPECT_EQ(w.cell(3, 7), QStringLiteral("200.00"));
    EXPECT_EQ(w.cell(4, 7), QStringLiteral("670.00"));
    w.toggleRow(3);
    EXPECT_TRUE(w.cell(3, 7).isEmpty());
    w.toggleRow(1);
    EXPECT_TRUE(w.cell(1, 7).isEmpty());
    EXPECT_TRUE(w.cell(2, 7).isEmpty()) << "no positive amount left to net";
    EXPECT_EQ(w.cell(4, 7), QStringLiteral("0.00"));
}

// By document no line is passed; by line a contract row goes by its GUID
// and any other line by its id and inventory code.
TEST_F(NoteEndorseTest, OffsetEntriesByLineAndByDocument)
{
    loginSupervisor();
    const Session s = CurrentSession();
    EndorsementFields f;
    f.amount = money("1000");
    f.vendorCode = kVendor;
    f.customerCode = QStringLiteral("C001");
    f.date = QDate(kYear, 3, 10);
    // The request is only filled, never posted. The same kind of sub id ends up in different
    // fields: {G-1} of type 60 goes to the GUID, 42 of type 01 to the numeric line id, and an
    // empty one leaves the GUID empty and the id 0.
    struct Case {
        const char *type, *sub, *inv;
        const char *guid, *invCode;
        qint64 invId;
    } cases[] = {{"60", "{G-1}", "", "{G-1}", "", 0}, {"01", "42", "I001", "", "I001", 42}, {"P0", "", "", "", "", 0}};
    for (const Case& c : cases) {
        clsNoteCL request(s);
        EndorseOffset o{QLatin1String(c.type), QStringLiteral("X1"), QLatin1String(c.sub), QLatin1String(c.inv), money("300")};
        FillEndorseRequest(s, request, f, true, {o});
        ASSERT_EQ(request.CApVouchs->count(), 1);
        // CApVouchs counts from 1, so item(1) is the first entry.
        const clsDJ& d = *request.CApVouchs->item(1);
        EXPECT_EQ(d.GUID.toString(), QLatin1String(c.guid)) << c.type;
        EXPECT_EQ(d.cInvCode, QLatin1String(c.invCode)) << c.type;
        EXPECT_EQ(d.iInvID, c.invId) << c.type;
        EXPECT_EQ(d.cFlag, QStringLiteral("AP"));
        EXPECT_EQ(d.cDwCode, kVendor);
        EXPECT_EQ(d.iAmount_f, money("300"));
        // Two partners travel in one request: the head keeps the customer the note came from,
        // while each payables entry carries the vendor it is endorsed to.
        EXPECT_EQ(request.cDwCode, QStringLiteral("C001")) << "the note's customer";
    }
    // No offsets: one zero entry of the vendor, the whole amount an advance.
    clsNoteCL advance(s);
    FillEndorseRequest(s, advance, f, true, {});
    ASSERT_EQ(advance.CApVouchs->count(), 1);
    EXPECT_TRUE(advance.CApVouchs->item(1)->cVouchType.isEmpty());
    EXPECT_TRUE(advance.CApVouchs->item(1)->iAmount.isZero());
    EXPECT_EQ(advance.CApVouchs->item(1)->cDwCode, kVendor);
}

// The vendor held by another user: no payables window, the claim back;
// the claim held by another station refuses the offset; while the
// payables window is open the claim and the lock are held, and its
// Cancel gives both back with the endorsement still open; the next OK
// starts again, and amounts equal to the endorsement post without asking.
TEST_F(NoteEndorseTest, OffsetClaimAndVendorLock)
{
    loginSupervisor();
    note("E1", "1000");
    payable(kVendor, "600", QDate(kYear, 3, 8));
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    operate<frmPJBack>(*r, "frmPJBack", [&](frmPJBack& w) {
        w.Option1->setChecked(true);
        fill(w, "600", kVendor);
        // The 600 equals the open payable and the other 400 of the balance becomes fee. The last
        // OK of this test can therefore offset the endorsement in full, with no remainder to ask
        // about.
        EXPECT_EQ(w.Edit1[4]->text(), QStringLiteral("400.00"));
        DocLockSvc locks(other());
        ASSERT_TRUE(locks.lock("91", "票据背书冲应付", "李", "PC-OTHER", {kVendor}));
        w.OkClick();
        EXPECT_EQ(sink().prompts(), QStringList{"供应商[" + kVendor + "]已被锁定"});
        EXPECT_EQ(sink().shown().back().flags, 64);
        EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR050502")));
        // The lock is released before the claim is tried, so the next refusal can only come from
        // the claim held by the other login.
        ASSERT_TRUE(locks.unlock("91", {kVendor}));

        sink().clear();
        clsTask task(other().get());
        ASSERT_TRUE(task.TaskBegin(kEndorseOffsetClaim, nullptr, false));
        w.OkClick();
        EXPECT_EQ(sink().prompts().size(), 1) << "the claim's refusal";
        EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR050502")));
        task.TaskEnd(kEndorseOffsetClaim);

        sink().clear();
        // The checks run inside the payables window because claim and lock are held only while it
        // is open. The other user is refused both, and Cancel then has to give both back.
        payables([&](frmBackAP& d) {
            EXPECT_EQ(d.dataRows(), 1);
            EXPECT_EQ(d.grid().colwidth(5), 0) << "by document the product is hidden";
            EXPECT_TRUE(claimsHeld().contains(QStringLiteral("AR050502")));
            EXPECT_FALSE(vendorLockFree(kVendor));
            EXPECT_FALSE(clsTask(other().get()).TaskBegin(QStringLiteral("AR050502"), nullptr, false))
                << "receivables against payables waits for the endorsement";
            d.cmdCancel->click();
        });
        w.OkClick();
        // Cancelling the payables window does not close the endorsement: its result is still 0,
        // the label reports failure, and no processing row was written.
        EXPECT_EQ(w.result(), 0);
        EXPECT_EQ(w.Label7->text(), QStringLiteral("失败"));
        EXPECT_TRUE(vendorLockFree(kVendor));
        EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR050502")));
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note_Sub").toInt(), 0);

        sink().clear();
        payables([&](frmBackAP& d) {
            EXPECT_TRUE(d.enterAmount(1, QStringLiteral("600")));
            sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
            d.OkClick();
        });
        w.OkClick();
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("是否立即制单")}) << "no advance question";
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note_Sub WHERE cProcStyle = '9E'").toInt(), 1);
    // The offsets equal the endorsement, so no advance row of type 49 may exist.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9E' AND cVouchType = '49'").toInt(), 0);
    EXPECT_TRUE(vendorLockFree(kVendor));
    EXPECT_EQ(claimsHeld(), QStringList{"AR2401"});
}

// A note already processed: the endorsement adds a row and makes it
// current, every row of the note shows 0.00; "其    他" writes the new
// version on every row, the offset on the previously current and the new
// row only.
TEST_F(NoteEndorseTest, EndorsementAfterEarlierProcessingsAddsARow)
{
    loginSupervisor();
    struct Way {
        const char* number;
        bool offset;
    } ways[] = {{"E1", false}, {"E2", true}};
    for (const Way& way : ways) {
        const QString number = QLatin1String(way.number);
        const qint64 id = note(number, "1000");
        // The state after two settlements of 100 each, written straight to the tables: 1000 - 200
        // = 800. Each processing row gives the note one register row, so both notes are listed
        // twice.
        db().exec("UPDATE Ap_Note SET iRAmount = ? WHERE Auto_ID = ?", {money("800"), id});
        for (const char* no : {"1", "2"})
            db().insertRow("Ap_Note_Sub", {{"cLink", "AR50" + number}, {"cProcStyle", "9A"}, {"cCancelNo", number + no},
                                           {"dDate", QDate(kYear, 3, 6)}, {"iAmount", money("100")}, {"cFlag", "AR"}});
    }
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    NoteRegister& reg = r->Register();
    for (const Way& way : ways) {
        QList<int> rows;
        // Rows are looked up by number each time, because the endorsement of E1 appends a row and
        // so changes the grid before E2 is handled.
        for (int row = 1; row <= reg.dataRows(); ++row)
            if (reg.text(row, NoteCol::Number) == QLatin1String(way.number)) rows << row;
        ASSERT_EQ(rows.size(), 2) << way.number;
        // The last of the two rows is made current, so the first is neither the current nor the
        // new one. That row shows the difference between the two ways of endorsing.
        reg.setCurrentRow(rows.last());
        const QString old = reg.text(rows.first(), NoteCol::Version);
        // V009 has no open payable here, so the offset asks about the advance before it asks about
        // the voucher. The other way asks only the second question.
        if (way.offset) sink().expect(QStringLiteral("是否将背书金额作为预付款处理"), mb::IdYes);
        sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
        operate<frmPJBack>(*r, "frmPJBack", [&](frmPJBack& w) {
            EXPECT_EQ(w.Edit1[1]->text(), QStringLiteral("800.00"));
            w.Option1->setChecked(way.offset);
            w.Option2->setChecked(!way.offset);
            fill(w, "800", QStringLiteral("V009"));
            w.OkClick();
            EXPECT_EQ(w.result(), QDialog::Accepted) << sink().prompts().join(u'|').toStdString();
        });
        const int added = reg.dataRows();
        EXPECT_EQ(reg.currentRow(), added) << way.number;
        EXPECT_EQ(reg.text(added, NoteCol::Number), QLatin1String(way.number));
        EXPECT_EQ(reg.text(added, NoteCol::ProcName), QStringLiteral("票据背书"));
        const QString now = db().scalar("SELECT Zorvts FROM Ap_Note WHERE cVouchID = ?", {QLatin1String(way.number)}).toString();
        for (int row : {rows.first(), rows.last(), added}) EXPECT_EQ(reg.text(row, NoteCol::Balance), QStringLiteral("0.00"));
        // After an offset the first row keeps the version read before the posting, while the
        // previously current and the new row carry the one now stored. Without an offset all three
        // show the stored version.
        EXPECT_EQ(reg.text(rows.first(), NoteCol::Version), way.offset ? old : now) << way.number;
        EXPECT_EQ(reg.text(rows.last(), NoteCol::Version), now) << way.number;
        EXPECT_EQ(reg.text(added, NoteCol::Version), now) << way.number;
    }
}

// Both runs post the same two steps, the endorsement and the return, and compare register,
// payables and ledger after each. With vouchers the run ends once both are made; without them it
// goes on to undo both steps and expects the starting figures again.
void NoteEndorseTest::endorseAgainstPayablesThenReturn(bool vouchers)
{
    loginSupervisor();
    AddDemoAccountSettings(db());
    const qint64 id = note("E1", "1000");
    const QString first = payable(kVendor, "600", QDate(kYear, 3, 8));
    const QString second = payable(kVendor, "300", QDate(kYear, 3, 9));
    // Taken once the payables exist and before any endorsement. Later checks compare with this
    // text instead of expecting it to be empty, so what the demo ledger reports from the start
    // does not count against the postings.
    const QString baseline = brokenInvariants(db(), InvariantScope::Processings);
    const int documents = db().scalar("SELECT COUNT(*) FROM Ap_Vouch").toInt();
    const int details = db().scalar("SELECT COUNT(*) FROM Ap_Detail").toInt();
    frmPJsign* r = query();
    if (!r) return ADD_FAILURE() << "no register";
    NoteRegister& g = r->Register();
    const auto previous = InstallVoucherMakingHost([] { return MakeDesktopVoucherHost(); });
    QStringList saved;
    // Stands in for the user at the voucher editor: frmPz is saved and its outcome noted, any
    // other dialog is rejected. A refused save is kept with its status text, so the comparison at
    // the end shows the reason.
    const ModalHandlerScope editor([&](QDialog& window) {
        auto* pz = qobject_cast<frmPz*>(&window);
        if (!pz) return int(QDialog::Rejected);
        saved << (pz->save() ? QStringLiteral("saved") : QStringLiteral("refused: ") + pz->statusText());
        return int(QDialog::Accepted);
    });

    operate<frmPJBack>(*r, "frmPJBack", [&](frmPJBack& w) {
        w.Option1->setChecked(true);
        fill(w, "1000", vendorName());
        payables([&](frmBackAP& d) {
            ASSERT_EQ(d.dataRows(), 2);
            EXPECT_EQ(d.cell(1, 3), first);
            EXPECT_EQ(d.cell(2, 3), second);
            EXPECT_EQ(d.cell(3, 6), QStringLiteral("900.00"));
            EXPECT_TRUE(d.enterAmount(1, QStringLiteral("600")));
            EXPECT_TRUE(d.enterAmount(2, QStringLiteral("300")));
            // Written straight into the cell, since enterAmount would refuse 800 against a balance
            // of 600. This is how the check made by OK itself is reached.
            d.grid().setTextMatrix(1, 7, QStringLiteral("800.00"));
            d.OkClick();
            EXPECT_EQ(sink().prompts().last(), QStringLiteral("冲销金额不能大于单据余额"));
            // 500 and 300 make 800 of the 1000 endorsed, so 200 remain for the advance payment.
            // The first payable keeps 100 open and the second is used up.
            EXPECT_TRUE(d.enterAmount(1, QStringLiteral("500")));
            sink().expect(QStringLiteral("是否将剩余金额作为预付款处理"), mb::IdNo);
            d.OkClick();
            EXPECT_EQ(d.result(), 0);
            EXPECT_TRUE(claimsHeld().contains(QStringLiteral("AR050502"))) << "a refused OK keeps the claim";
            EXPECT_FALSE(vendorLockFree(kVendor));
            sink().expect(QStringLiteral("是否将剩余金额作为预付款处理"), mb::IdYes);
            sink().expect(QStringLiteral("是否立即制单"), vouchers ? mb::IdYes : mb::IdNo);
            d.OkClick();
            EXPECT_EQ(d.result(), QDialog::Accepted) << sink().prompts().join(u'|').toStdString();
        });
        w.OkClick();
        EXPECT_EQ(w.Label7->text(), QStringLiteral("成功")) << sink().prompts().join(u'|').toStdString();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    EXPECT_EQ(openOf(first), money("100"));
    EXPECT_EQ(openOf(second), Money());
    EXPECT_EQ(Money::fromVariant(db().scalar(
                  "SELECT SUM(iDAmount) FROM Ap_Detail WHERE cProcStyle = '9E' AND cVouchType = '49' AND iFlag = 1")),
              money("200"));
    EXPECT_TRUE(vendorLockFree(kVendor));
    EXPECT_EQ(claimsHeld(), QStringList{"AR2401"});
    EXPECT_EQ(g.text(1, NoteCol::Balance), QStringLiteral("0.00"));
    EXPECT_EQ(g.text(1, NoteCol::ProcName), QStringLiteral("票据背书"));
    EXPECT_EQ(g.text(1, NoteCol::Endorsee), vendorName());
    EXPECT_EQ(r->lblTotal2->text(), QStringLiteral("0.00"));
    EXPECT_EQ(r->button("BS")->text(), QStringLiteral("退票"));
    EXPECT_EQ(brokenInvariants(db(), InvariantScope::Processings), baseline);

    sink().clear();
    operate<frmPJTP>(*r, "frmPJTP", [&](frmPJTP& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("票据退票"));
        EXPECT_EQ(w.edtDw->text(), vendorName());
        EXPECT_EQ(w.edtAmount->text(), QStringLiteral("1,000.00"));
        // No document type is chosen, and the return is confirmed that way. The payable it creates
        // must then have the first type of the list that ReturnPayableTypes gives.
        EXPECT_EQ(w.cmbType->currentIndex(), -1);
        EXPECT_EQ(w.edtDate->text(), QStringLiteral("2025-03-15"));
        w.edtKm->setText(QStringLiteral("220201"));
        sink().expect(QStringLiteral("是否立即制单"), vouchers ? mb::IdYes : mb::IdNo);
        w.cmdOK->click();
        EXPECT_EQ(w.result(), QDialog::Accepted) << sink().prompts().join(u'|').toStdString();
    });
    // The new payable is found by its digest, as its number is not known here.
    const RecordSet back = db().query("SELECT cVouchType, cDwCode, iAmount, cCheckMan, cDigest, cCode FROM Ap_Vouch "
                                      "WHERE cFlag = 'AP' AND cDigest = '票据退回'");
    if (back.recordCount() != 1) return ADD_FAILURE() << "no returned payable";
    EXPECT_EQ(back["cDwCode"].toString(), kVendor);
    EXPECT_EQ(back["iAmount"].toMoney(), money("1000"));
    EXPECT_FALSE(back["cCheckMan"].toString().isEmpty()) << "audited";
    EXPECT_EQ(back["cCode"].toString(), QStringLiteral("220201"));
    EXPECT_EQ(back["cVouchType"].toString(), ReturnPayableTypes(CurrentSession()).first().first) << "the first type";
    // The return adds a second row below the endorsement and makes it current. Both rows belong to
    // the same note, so both show the restored balance and the stored version.
    EXPECT_EQ(g.dataRows(), 2);
    EXPECT_EQ(g.currentRow(), 2);
    for (int row : {1, 2}) {
        EXPECT_EQ(g.text(row, NoteCol::Balance), QStringLiteral("1,000.00")) << row;
        EXPECT_EQ(g.text(row, NoteCol::Version), db().scalar("SELECT Zorvts FROM Ap_Note WHERE Auto_ID = ?", {id}).toString());
    }
    EXPECT_EQ(g.text(2, NoteCol::ProcName), QStringLiteral("票据退票"));
    EXPECT_EQ(g.text(2, NoteCol::ProcAmount), QStringLiteral("1,000.00"));
    EXPECT_EQ(r->lblTotal2->text(), QStringLiteral("1,000.00"));
    EXPECT_EQ(brokenInvariants(db(), InvariantScope::Processings), baseline);
    InstallVoucherMakingHost(previous);
    if (vouchers) {
        // One voucher for the endorsement and one for the return, and no processing row without a
        // voucher id.
        EXPECT_EQ(saved, (QStringList{"saved", "saved"}));
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note_Sub WHERE cPZID IS NULL OR cPZID = ''").toInt(), 0);
        return;
    }
    EXPECT_TRUE(saved.isEmpty());

    m_modals->expect(QStringLiteral("frmCancelTJ"), [](QWidget& window) {
        auto& d = static_cast<frmCancelTJ&>(window);
        d.cmbType->setCurrentText(QStringLiteral("票据处理"));
        d.cmdOk->click();
        return 1;
    });
    WindowRequest undo;
    undo.name = QStringLiteral("frmCancelTJ");
    OpenWindow(undo);
    // A QPointer turns null when the window is deleted, so it does not dangle after the close
    // below.
    QPointer<frmCancel> list = qobject_cast<frmCancel*>(FindForm(QStringLiteral("frmCancel")));
    if (!list) return ADD_FAILURE() << "no undo list";
    sink().clear();
    list->ButtonClick(QStringLiteral("All"));
    list->ButtonClick(QStringLiteral("Ok"));
    // One remaining row is the heading alone: both processings have been undone and left the list.
    EXPECT_EQ(list->Grid().model().Rows(), 1) << sink().prompts().join(u'|').toStdString();
    list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note_Sub").toInt(), 0);
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT iRAmount FROM Ap_Note WHERE Auto_ID = ?", {id})), money("1000"));
    EXPECT_EQ(openOf(first), money("600"));
    EXPECT_EQ(openOf(second), money("300"));
    // Equal counts show that the payable created by the return and every ledger row of the two
    // postings are gone, not merely set to zero.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Vouch").toInt(), documents);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Detail").toInt(), details);
    EXPECT_EQ(brokenInvariants(db(), InvariantScope::Processings), baseline);
}

// End to end: an endorsement against two payables with a remainder (a
// line above its balance and No to the advance refused first), then the
// return creating its audited payable; their vouchers through the editor.
TEST_F(NoteEndorseTest, EndorseAgainstPayablesThenReturnWithVouchers) { endorseAgainstPayablesThenReturn(true); }

// The same without vouchers, both undone through "取消操作": the note, the
// payables and the ledger as before.
TEST_F(NoteEndorseTest, EndorseAndReturnUndone) { endorseAgainstPayablesThenReturn(false); }

// The return's account refusals on leaving the field, OK's refusals and
// the mends (a unit that names no vendor, a negative amount); a return in
// a month the payables side has closed is refused by the posting and
// leaves the register.
TEST_F(NoteEndorseTest, ReturnRefusals)
{
    loginSupervisor();
    note("E1", "1000");
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    // The vendor has no open payables here, so Yes turns the whole amount into an advance. This is
    // a short way to a note that can be returned, without the payables window.
    sink().expect(QStringLiteral("是否将背书金额作为预付款处理"), mb::IdYes);
    sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
    operate<frmPJBack>(*r, "frmPJBack", [&](frmPJBack& w) {
        w.Option1->setChecked(true);
        fill(w, "1000", kVendor);
        w.OkClick();
    });
    ASSERT_EQ(r->button("BS")->text(), QStringLiteral("退票"));
    NoteRegister& reg = r->Register();
    const QString before = reg.text(1, NoteCol::Version);
    sink().clear();
    operate<frmPJTP>(*r, "frmPJTP", [&](frmPJTP& w) {
        // Each account fails one rule: missing, not at the last level, not controlled by payables,
        // not in local currency. A blank account is accepted on leaving, and so is 220201.
        struct Leave {
            const char *account, *prompt;
        } leaves[] = {{"9999", "科目9999不存在"},
                      {"2202", "本科目应为末级科目"},
                      {"100201", "本科目应是应付受控类型"},
                      {"220202", "本科目应为本币科目"},
                      {"", ""},
                      {"220201", ""}};
        for (const Leave& c : leaves) {
            sink().clear();
            w.edtKm->setText(QLatin1String(c.account));
            leave(w.edtKm);
            EXPECT_EQ(sink().prompts().join(u'|'), QString::fromUtf8(c.prompt)) << c.account;
        }
        w.edtDate->setText(QStringLiteral("2025-02-31"));
        sink().clear();
        leave(w.edtDate);
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("日期非法")});
        // An impossible date is reported as illegal on leaving the field, but OK answers
        // 2025-13-01 with the refusal about the fiscal year. A blank, zero or negative amount gets
        // one and the same prompt.
        struct Case {
            const char *date, *unit, *amount, *prompt;
            NoteField field;
        } cases[] = {
            {"2025-13-01", "V001", "1000", "退票日期应在本会计年内", NoteField::Date},
            {"2025-03-16", "V001", "1000", "退票日期大于本会计日", NoteField::Date},
            {"2025-02-28", "V001", "1000", "退票日期应大于等于签发日", NoteField::Date},
            {"2025-03-04", "V001", "1000", "退票日期应大于等于收到日期", NoteField::Date},
            {"2025-03-10", "V001", "", "请您输入退票金额", NoteField::Amount},
            {"2025-03-10", "V001", "0", "请您输入退票金额", NoteField::Amount},
            {"2025-03-10", "V001", "-5", "请您输入退票金额", NoteField::Amount},
            {"2025-03-10", "", "1000", "退票单位不存在", NoteField::Unit},
            {"2025-03-10", "无此单位", "1000", "退票单位不存在", NoteField::Unit},
        };
        for (const Case& c : cases) {
            sink().clear();
            w.edtDate->setText(QLatin1String(c.date));
            w.edtDw->setText(QString::fromUtf8(c.unit));
            w.edtAmount->setText(QLatin1String(c.amount));
            w.OkClick();
            EXPECT_EQ(sink().prompts(), QStringList{QString::fromUtf8(c.prompt)}) << c.prompt;
            EXPECT_EQ(sink().shown().empty() ? 0 : sink().shown().back().flags, 48) << c.prompt;
            QWidget* want = c.field == NoteField::Date ? w.edtDate : c.field == NoteField::Amount ? w.edtAmount : w.edtDw;
            EXPECT_EQ(w.focusWidget(), want) << c.prompt;
        }
        // The payables side closed the month: the posting refuses.
        g.gSysInfo->setLastClosedPeriod(QStringLiteral("AP"), 3);
        sink().clear();
        w.edtDate->setText(QStringLiteral("2025-03-10"));
        w.edtDw->setText(vendorName());
        w.edtAmount->setText(QStringLiteral("1000"));
        w.OkClick();
        EXPECT_TRUE(sink().sawPrompt(QStringLiteral("应付系统已结账,不能执行退票功能。"))) << sink().prompts().join(u'|').toStdString();
        EXPECT_TRUE(sink().sawPrompt(QStringLiteral("记账失败!")));
        EXPECT_EQ(w.result(), QDialog::Rejected);
    });
    // The failed posting must leave no trace: the row still shows the endorsement, its version is
    // unchanged, and no row was added for the return.
    EXPECT_EQ(reg.text(1, NoteCol::ProcName), QStringLiteral("票据背书"));
    EXPECT_EQ(reg.text(1, NoteCol::Version), before);
    EXPECT_EQ(reg.dataRows(), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note_Sub WHERE cProcStyle = 'TP'").toInt(), 0);
}

}  // namespace
}  // namespace arap::test
