// The note entry window on the demo company: its layout by side, start
// values, the fields' leave checks and references, OK's checks in their
// order, the save through the register (row, labels, claim), and the
// register's change, view and delete with their refusals and locks.
#include "notes/NoteStore.h"
#include "notes/windows/NoteRegister.h"
#include "notes/windows/frmPJadd.h"
#include "notes/windows/frmPJsign.h"
#include "notes/windows/frmPjFind.h"
#include "platform/db/Db.h"
#include "platform/session/Session.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/DateRef.h"
#include "shell/CurrentSession.h"
#include "shell/RecordLocks.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedRefer.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>

namespace arap::test {
namespace {

// Fixture of the note entry tests. It puts scripted runners for modal windows and references into
// the global g, so a window that would wait for a user is answered by a handler the test planned
// beforehand. A plan must therefore be set before the click or call that opens the window.
class NoteEntryTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        // The registry is new for each test, so the note windows have to be registered again
        // before OpenWindow can find frmPjFind or frmPJadd by name.
        RegisterNoteWindows(*g.gWindows);
        m_refer = std::make_shared<ScriptedReferRunner>();
        g.gReferRunner = m_refer;
    }
    void TearDown() override
    {
        // A register left open by the test is closed while the session and the database are still
        // up; the base class takes those down last.
        if (frmPJsign* r = OpenNoteRegister()) r->close();
        // Qt deletes a window released with deleteLater when its event loop comes round. No loop
        // runs here, so the deferred deletions are delivered by hand before the fixture goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    // ISO text of a day in the demo year: day(3, 12) gives "2025-03-12".
    static QString day(int month, int d) { return QDate(kYear, month, d).toString(QStringLiteral("yyyy-MM-dd")); }

    // A valid note of the side in the window's fields.
    static void fill(frmPJadd& w, const QString& number = QStringLiteral("N100"))
    {
        // The side comes from the session, so the test must log in before it calls fill.
        const bool ap = CurrentSession().isAp();
        // The received date exists on the receivables side only; on payables its box is hidden and
        // stays blank.
        if (!ap) w.Edit1->setText(day(3, 12));
        w.Combo1->setCurrentText(QStringLiteral("银行承兑汇票"));
        w.Edit2->setText(number);
        w.Edit3->setText(ap ? QStringLiteral("V001") : QStringLiteral("C001"));
        w.Combo2->setEditText(QStringLiteral("工商银行"));
        // The thousands separator is deliberate input: setText does not run the leave check, so OK
        // itself has to read "12,000.00" as 12000.
        w.Edit6->setText(QStringLiteral("12,000.00"));
        w.Edit7->setText(QStringLiteral("3.5"));
        // The dates satisfy the checks of OK: signed 10 March, received 12 March, due 10
        // September, with the login date at 15 March. A refusal test moves one of them to break a
        // chosen rule.
        w.Edit8->setText(day(3, 10));
        w.Edit9->setText(day(9, 10));
        // The department is given by name and the salesperson by code. The saved row holds codes
        // for both, "0301" and "004".
        w.Edit10->setText(QStringLiteral("销售一部"));
        w.Edit11->setText(QStringLiteral("004"));
        w.edtDigest->setText(QStringLiteral("收到票据"));
    }

    // A note saved with its bill through the store; its key.
    qint64 saved(const QString& number, const char* face = "1000")
    {
        // The note goes in through SaveNote and not through the window, so the bill that belongs
        // to it is made as well. The unit is a customer, so the callers log in on the receivables
        // side first.
        NoteEntry e;
        e.cVouchType = kNoteBank;
        e.cVouchID = number;
        e.unitCode = QStringLiteral("C001");
        e.face = *Money::parse(QString::fromLatin1(face));
        e.receiptDate = QDate(kYear, 3, 5);
        e.signDate = QDate(kYear, 3, 5);
        e.expireDate = QDate(kYear, 9, 5);
        e.bank = QStringLiteral("工商银行");
        e.ssCode = QStringLiteral("4");
        const NoteSaveAnswer a = SaveNote(CurrentSession(), e);
        EXPECT_TRUE(a.ok) << a.text.toStdString();
        return a.autoId;
    }

    frmPJsign* query()
    {
        // The search window is planned first, because OpenWindow runs it to its end before
        // returning. Clicking Command7 with the criteria untouched lists the notes, and the
        // register is then looked up; callers assert that it is there.
        m_modals->expect(QStringLiteral("frmPjFind"), [](QWidget& w) {
            auto& d = static_cast<frmPjFind&>(w);
            d.Command7->click();
            return d.result();
        });
        OpenWindow({QStringLiteral("frmPjFind")});
        return OpenNoteRegister();
    }
    // Number of notes, total face and total balance in one text, for example "2 张 13,000.00
    // 13,000.00", so one comparison covers the three labels.
    static QString heading(frmPJsign& r) { return r.lblNum->text() + u' ' + r.lblTotal1->text() + u' ' + r.lblTotal2->text(); }

    // The window as the register opens it, handled by `h`.
    void expectEntry(const std::function<void(frmPJadd&)>& h)
    {
        // The handler h is captured by value because it runs later, when the register opens the
        // window and expectEntry has long returned.
        m_modals->expect(QStringLiteral("frmPJadd"), [h](QWidget& w) {
            auto& e = static_cast<frmPJadd&>(w);
            h(e);
            // A handler that merely looks leaves the window open with result 0; rejecting it here
            // ends the window in the way a cancel does. After a successful save the window is
            // hidden with a non-zero result, which is passed on unchanged.
            if (e.isVisible() || e.result() == 0) e.reject();
            return e.result();
        });
    }

    static void leave(QLineEdit* box)
    {
        // The focus event is sent by hand, since a window that is not shown gets no real focus
        // changes. sendEvent is synchronous, so the field's check has finished when leave returns.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }

    // Both runners are shared with g; the fixture keeps its own pointers to plan windows and read
    // back references.
    std::shared_ptr<ScriptedModal> m_modals;
    std::shared_ptr<ScriptedReferRunner> m_refer;
};

// The layout of each side and a new note's start values.
TEST_F(NoteEntryTest, SidesLayoutAndStartValues)
{
    for (const char* side : {"AR", "AP"}) {
        SCOPED_TRACE(side);
        // The login comes before the window is built, as the labels and the hidden fields depend
        // on the session's side.
        loginSupervisor(QLatin1String(side));
        frmPJadd w;
        w.Start();
        const bool ap = QLatin1String(side) == QLatin1String("AP");
        EXPECT_EQ(w.lblUnit->text(), ap ? QStringLiteral("收票单位") : QStringLiteral("承兑单位"));
        // isHidden is asked and not isVisible: the window itself is never shown, so isVisible
        // would be false for all of these, while isHidden reports just the ones hidden on purpose.
        for (QWidget* only : std::initializer_list<QWidget*>{w.Edit1, w.Edit4, w.Edit5, w.lblEndorser, w.lblReceived})
            EXPECT_EQ(only->isHidden(), ap);
        EXPECT_EQ(w.Combo1->currentText(), QStringLiteral("商业承兑汇票"));
        EXPECT_EQ(w.Combo3->currentText(), QStringLiteral("现金结算"));
        // The bank box starts blank although its list has entries, so a new note never gets a bank
        // the user did not pick.
        EXPECT_EQ(w.Combo2->currentText(), QString());
        EXPECT_GT(w.Combo2->count(), 0);
        EXPECT_TRUE(w.Command7->isEnabled());
        EXPECT_TRUE(w.Command1->isHidden());
    }
    // Checked after both sides, so opening the window for a new note is proved silent on
    // receivables and payables alike.
    EXPECT_TRUE(sink().prompts().isEmpty());
    // No end settlement style: said, and OK stays disabled.
    db().exec("UPDATE SettleStyle SET bSSEnd = 0");
    // A new window is needed, because the settlement styles are checked in Start; the windows
    // above were started while end styles still existed.
    frmPJadd w;
    w.Start();
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("结算方式表尚未输入")});
    EXPECT_FALSE(w.Command7->isEnabled());
}

// Leaving a field: its check, its message and where the focus stays.
TEST_F(NoteEntryTest, LeaveChecks)
{
    struct Case {
        const char* side;
        // A pointer to member lets the table name a field before any window exists; it is applied
        // to the row's own window further down.
        QLineEdit* frmPJadd::*box;
        const char* typed;
        const char* shown;   // the field's text afterwards
        const char* prompt;  // "" none
    };
    // Text that fails its check stays as typed, with a message. Text that passes is rewritten:
    // 12345.5 becomes 12,345.50, 2025.3.9 becomes 2025/03/09, and the code C001 becomes the
    // partner's name.
    const Case cases[] = {
        {"AR", &frmPJadd::Edit6, "12345.5", "12,345.50", ""},
        {"AR", &frmPJadd::Edit5, "800", "800.00", ""},
        {"AR", &frmPJadd::Edit1, "2025-13-01", "2025-13-01", "收到日期非法"},
        {"AR", &frmPJadd::Edit8, "x", "x", "签发日期非法"},
        {"AR", &frmPJadd::Edit9, "2025.3.9", "2025/03/09", ""},
        {"AR", &frmPJadd::Edit3, "无此单位", "无此单位", "承兑单位[无此单位]不存在"},
        {"AR", &frmPJadd::Edit3, "C001", "上海东方机电设备有限公司", ""},
        {"AR", &frmPJadd::Edit4, "C999", "C999", "背书单位[C999]不存在"},
        {"AR", &frmPJadd::Edit10, "无此部门", "无此部门", "部门[无此部门]不存在"},
        {"AR", &frmPJadd::Edit11, "无此人", "无此人", "业务员无此人不存在"},
        {"AP", &frmPJadd::Edit3, "无此单位", "无此单位", "承兑单位[无此单位]不存在"},
    };
    QString side;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.side), QString::fromUtf8(c.typed)).toStdString());
        // A login is made only when the side changes, which is why the table is grouped by side.
        // The assignment inside the call remembers the side for the next row.
        if (side != QLatin1String(c.side)) loginSupervisor(side = QLatin1String(c.side));
        sink().clear();
        frmPJadd w;
        w.Start();
        QLineEdit* box = w.*(c.box);
        box->setText(QString::fromUtf8(c.typed));
        // The check is called directly with OK as the second argument, so no focus events are
        // involved in these rows.
        w.LeaveField(box, w.Command7);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(sink().prompts(), *c.prompt ? QStringList{QString::fromUtf8(c.prompt)} : QStringList());
    }
    // The salesperson fills the department with the person's own.
    loginSupervisor();
    frmPJadd w;
    w.Start();
    w.Edit11->setText(QStringLiteral("刘洋"));
    // LeaveField returns true when the field's content is accepted. Here the name typed turns into
    // the person's code, the reverse of the unit field, where a code turns into the name.
    EXPECT_TRUE(w.LeaveField(w.Edit11, w.Command7));
    EXPECT_EQ(w.Edit11->text(), QStringLiteral("004"));
    EXPECT_EQ(w.Edit10->text(), QStringLiteral("销售一部"));
    // 16 double-byte characters are 32 bytes: refused as the bank box is left.
    sink().clear();
    w.Combo2->setEditText(QString(16, QChar(0x94F6)));
    leave(w.Combo2->lineEdit());
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("承兑银行长度不能超过30位")});
    // Refused characters by field: a text refuses the full stop, a date
    // takes it, a number refuses the minus.
    const auto type = [](QWidget* box, const QString& ch) {
        // The event carries text but no key code, so the filter has to judge the character itself.
        // A character it lets through is inserted by the line edit as usual.
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, ch);
        QApplication::sendEvent(box, &k);
    };
    w.Edit2->clear();
    type(w.Edit2, QStringLiteral("."));
    type(w.Edit2, QStringLiteral("A"));
    w.Edit8->clear();
    type(w.Edit8, QStringLiteral("."));
    w.Edit6->clear();
    type(w.Edit6, QStringLiteral("-"));
    type(w.Edit6, QStringLiteral("5"));
    // The three boxes are compared as one text: the stop is missing from the number, present in
    // the date, and the minus is missing from the face.
    EXPECT_EQ(w.Edit2->text() + u'|' + w.Edit8->text() + u'|' + w.Edit6->text(), QStringLiteral("A|.|5"));
}

// F2 in the due date opens its calendar; a cancelled summary reference
// empties the summary; the unit's reference takes the chosen partner.
TEST_F(NoteEntryTest, References)
{
    loginSupervisor();
    frmPJadd w;
    w.Start();
    // The calendar's handler picks 30 September and accepts, as a user would.
    m_modals->expect(QStringLiteral("DateRef"), [](QWidget& cal) {
        auto& c = static_cast<DateRef&>(cal);
        EXPECT_EQ(c.windowTitle(), QStringLiteral("到期日"));
        c.calendar()->setSelectedDate(QDate(kYear, 9, 30));
        c.accept();
        return c.result();
    });
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    // The calendar runs inside this sendEvent, so the chosen date is in the box when the call
    // returns. It arrives with dashes, while leaving a date box writes slashes.
    QApplication::sendEvent(w.Edit9, &f2);
    EXPECT_EQ(w.Edit9->text(), QStringLiteral("2025-09-30"));
    w.edtDigest->setText(QStringLiteral("旧摘要"));
    m_refer->cancel();
    w.cmdDigest->click();
    EXPECT_EQ(w.edtDigest->text(), QString());
    m_refer->choose(QStringLiteral("C002"));
    // Command1 is hidden when the window starts, yet click() works, since Qt requires a button to
    // be enabled for it, not visible.
    w.Command1->click();
    EXPECT_EQ(m_refer->last().kind, 11);
    // The box keeps the code that was chosen; it would turn into the partner's name when the field
    // is left.
    EXPECT_EQ(w.Edit3->text(), QStringLiteral("C002"));
}

// OK's refusals, each on a valid note changed in one place, in order.
TEST_F(NoteEntryTest, OkChecksInOrder)
{
    struct Case {
        const char* side;
        const char* label;
        // The change is a std::function and not a plain pointer because the sealing cases capture
        // the test to reach its database.
        std::function<void(frmPJadd&)> change;
        const char* prompt;
    };
    // Some rows break several rules at once to prove the order. With received 10 February, signed
    // 20 February and due 5 February, the closed month is reported and the other two are not; with
    // signed 14 March and due 11 March against received 12 March, the sign date comes first. A
    // partner whose end date equals the sign date, 10 March, already counts as sealed.
    const Case cases[] = {
        {"AR", "bank kind without bank", [](frmPJadd& w) { w.Combo2->setEditText(QString()); }, "请您选择承兑银行"},
        {"AR", "commercial with bank", [](frmPJadd& w) { w.Combo1->setCurrentText(QStringLiteral("商业承兑汇票")); },
         "商业承兑汇票不能有承兑银行"},
        {"AR", "face 0", [](frmPJadd& w) { w.Edit6->setText(QStringLiteral("0")); }, "票据面值应大于0"},
        {"AR", "closed month before the sign and due dates",
         [](frmPJadd& w) {
             w.Edit1->setText(day(2, 10));
             w.Edit8->setText(day(2, 20));
             w.Edit9->setText(day(2, 5));
         },
         "收到日期所在月已结账，请重新输入日期"},
        {"AR", "sign after received",
         [](frmPJadd& w) {
             w.Edit8->setText(day(3, 14));
             w.Edit9->setText(day(3, 11));
         },
         "签发日期应小于等于收到日期"},
        {"AR", "due before received", [](frmPJadd& w) { w.Edit9->setText(day(3, 11)); }, "到期日应大于等于收到日期"},
        {"AR", "received after the login date", [](frmPJadd& w) { w.Edit1->setText(day(3, 16)); }, "收到日期应小于等于本会计日"},
        {"AR", "amount without endorser", [](frmPJadd& w) { w.Edit5->setText(QStringLiteral("100")); }, "请您输入背书单位"},
        {"AR", "endorser with a zero amount",
         [](frmPJadd& w) {
             w.Edit4->setText(QStringLiteral("C002"));
             w.Edit5->setText(QStringLiteral("0"));
         },
         "请您输入背书金额"},
        {"AR", "department not at the end", [](frmPJadd& w) { w.Edit10->setText(QStringLiteral("销售部")); }, "部门应为末级部门"},
        {"AR", "sealed on the sign date",
         [this](frmPJadd&) { db().exec("UPDATE Customer SET dEndDate = ? WHERE cCusCode = 'C001'", {QDate(kYear, 3, 10)}); },
         "客户已封存。"},
        {"AR", "endorser sealed on the sign date",
         [this](frmPJadd& w) {
             w.Edit4->setText(QStringLiteral("C002"));
             db().exec("UPDATE Customer SET dEndDate = ? WHERE cCusCode = 'C002'", {QDate(kYear, 3, 1)});
         },
         "客户已封存。"},
        {"AP", "sign date in a closed month", [](frmPJadd& w) { w.Edit8->setText(day(2, 20)); },
         "签发日期所在月已结账，请重新输入日期"},
        {"AP", "sign date after the login date", [](frmPJadd& w) { w.Edit8->setText(day(3, 16)); }, "签发日期应小于等于本会计日"},
        {"AP", "vendor sealed on the sign date",
         [this](frmPJadd&) { db().exec("UPDATE Vendor SET dEndDate = ? WHERE cVenCode = 'V001'", {QDate(kYear, 3, 10)}); },
         "供应商已封存。"},
        {"AP", "sign date outside the year", [](frmPJadd& w) { w.Edit8->setText(QStringLiteral("2024-12-31")); },
         "签发日期应在本会计年内"},
    };
    QString side;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (side != QLatin1String(c.side)) loginSupervisor(side = QLatin1String(c.side));
        // February is the last closed month, so dates in February are refused as closed and those
        // in March pass that check.
        g.gSysInfo->setLastClosedPeriod(QLatin1String(c.side), 2);
        // Seals set by earlier rows are lifted. Otherwise C001, sealed in one row, would yield the
        // same message in the endorser's row, which would then pass without the endorser being
        // checked.
        db().exec("UPDATE Customer SET dEndDate = NULL");
        db().exec("UPDATE Vendor SET dEndDate = NULL");
        sink().clear();
        frmPJadd w;
        w.Start();
        fill(w);
        c.change(w);
        w.OkClick();
        // The whole list is compared, not just its last entry, so OK must stop at the first rule
        // broken and say nothing more.
        EXPECT_EQ(sink().prompts(), QStringList{QString::fromUtf8(c.prompt)});
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note").toInt(), 0);
    }
}

// Saves: an endorser without an amount takes the face value; an amount of 0
// without endorser is no endorsement; the same number as the other kind
// is accepted, as the same kind refused.
TEST_F(NoteEntryTest, OkSavesTheNote)
{
    loginSupervisor();
    {
        // The block destroys this window before the next one is built, so nothing typed here
        // carries over.
        frmPJadd w;
        w.Start();
        fill(w, QStringLiteral("E1"));
        w.Edit4->setText(QStringLiteral("C002"));
        w.OkClick();
        EXPECT_EQ(w.Edit5->text(), w.Edit6->text());
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    {
        frmPJadd w;
        w.Start();
        fill(w, QStringLiteral("E1"));
        // Switching to the commercial kind also needs the bank emptied on the next line, as that
        // kind refuses a bank.
        w.Combo1->setCurrentText(QStringLiteral("商业承兑汇票"));
        w.Combo2->setEditText(QString());
        w.Edit5->setText(QStringLiteral("0"));
        w.OkClick();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(sink().prompts().isEmpty()) << sink().prompts().join(u',').toStdString();
    // Ordering by Auto_ID gives the order of saving: record 0 is the bank acceptance, record 1 the
    // commercial one, both numbered E1.
    const RecordSet n = db().query("SELECT cVouchType, cEndorser, iEndorAmount, iRAmount, cPerson, cDeptCode, iRate FROM Ap_Note "
                                   "ORDER BY Auto_ID");
    ASSERT_EQ(n.recordCount(), 2);
    EXPECT_EQ(n.at(0, "cEndorser").toString(), QStringLiteral("C002"));
    EXPECT_EQ(n.at(0, "iEndorAmount").toMoney(), Money::fromWhole(12000));
    EXPECT_EQ(n.at(0, "cPerson").toString(), QStringLiteral("004"));
    EXPECT_EQ(n.at(0, "cDeptCode").toString(), QStringLiteral("0301"));
    EXPECT_DOUBLE_EQ(n.at(0, "iRate").toDouble(), 3.5);
    EXPECT_EQ(n.at(1, "cVouchType").toString(), QStringLiteral("51"));
    // Without an endorser the column holds NULL, not an empty text, and the amount is zero.
    EXPECT_TRUE(n.at(1, "cEndorser").isNull());
    EXPECT_EQ(n.at(1, "iEndorAmount").toMoney(), Money());
    frmPJadd w;
    w.Start();
    fill(w, QStringLiteral("E1"));
    // The third note repeats both number and kind of the first, the pair that must be unique.
    w.OkClick();
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("票据编号重复")});
}

// Through the register: an added note appears with its labels and the
// claim goes back; a change rewrites the row and totals and gives back
// the note's lock; the view of a note whose bill is audited cannot save,
// and the delete is refused.
TEST_F(NoteEntryTest, AddChangeAndAuditedThroughTheRegister)
{
    loginSupervisor();
    saved(QStringLiteral("N1"), "1000");
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    EXPECT_EQ(heading(*r), QStringLiteral("1 张 1,000.00 1,000.00"));
    expectEntry([this](frmPJadd& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("票据增加"));
        // While the entry window is open its own claim AR0504 stands beside the register's AR2401;
        // after closing, only the register's may remain.
        EXPECT_EQ(claimsHeld(), (QStringList{"AR0504", "AR2401"}));
        fill(w, QStringLiteral("N2"));
        w.Command7->click();
    });
    r->ButtonClick("add");
    // From here the name g means the register and hides the global g that the fixture fills.
    NoteRegister& g = r->Register();
    ASSERT_EQ(g.dataRows(), 2);
    EXPECT_EQ(g.currentRow(), 2);
    EXPECT_EQ(g.text(2, NoteCol::Number), QStringLiteral("N2"));
    EXPECT_EQ(g.text(2, NoteCol::Unit), QStringLiteral("上海东方机电设备有限公司"));
    EXPECT_EQ(g.text(2, NoteCol::Face), QStringLiteral("12,000.00"));
    EXPECT_EQ(g.text(2, NoteCol::Rate), QStringLiteral("3.5%"));
    EXPECT_EQ(g.text(2, NoteCol::ReceiptDate), day(3, 12));
    EXPECT_EQ(g.text(2, NoteCol::Department), QStringLiteral("销售一部"));
    EXPECT_EQ(g.text(2, NoteCol::Person), QStringLiteral("刘洋"));
    // 1,000 for N1 plus 12,000 for N2 makes 13,000 in face and in balance, as neither note has
    // been processed.
    EXPECT_EQ(heading(*r), QStringLiteral("2 张 13,000.00 13,000.00"));
    EXPECT_EQ(claimsHeld(), QStringList{"AR2401"});

    // Change the new note's face; both locks are given back at closing.
    const qint64 id = g.text(2, NoteCol::AutoId).toLongLong();
    expectEntry([this](frmPJadd& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("票据修改"));
        EXPECT_TRUE(w.Command7->isEnabled());
        // The window shows the stored face without separators, unlike the register's cell with
        // 12,000.00.
        EXPECT_EQ(w.Edit6->text(), QStringLiteral("12000.00"));
        EXPECT_EQ(w.Edit7->text(), QStringLiteral("3.5"));
        EXPECT_EQ(w.OriSum, Money::fromWhole(12000));
        EXPECT_EQ(claimsHeld(), (QStringList{"AR0504", "AR2401"}));
        w.Edit6->setText(QStringLiteral("2000"));
        w.Command7->click();
    });
    r->ButtonClick("update");
    EXPECT_EQ(g.text(2, NoteCol::Face), QStringLiteral("2,000.00"));
    EXPECT_EQ(heading(*r), QStringLiteral("2 张 3,000.00 3,000.00"));
    EXPECT_EQ(claimsHeld(), QStringList{"AR2401"});
    auto other = otherLogin(demo::kSupervisor, QStringLiteral("AR"), QStringLiteral("PC-OTHER"));
    // A lock taken by a second login succeeds only if the first one has released the note. It is
    // released again right away, or the second change below would find the note locked.
    DocLockSvc locks(other);
    EXPECT_TRUE(locks.lock("50", "修改", "李", "PC-OTHER", {QString::number(id)})) << "the note's lock was given back";
    ASSERT_TRUE(locks.unlock("50", {QString::number(id)}));
    // The row carries the note's new version: a second change at it saves.
    expectEntry([](frmPJadd& w) { w.Command7->click(); });
    r->ButtonClick("update");
    // The list has not been cleared since the login, so this covers the add and both changes.
    EXPECT_TRUE(sink().prompts().isEmpty()) << sink().prompts().join(u',').toStdString();

    // The bill audited: only the view is offered, and it cannot save;
    // the delete is refused.
    db().exec("UPDATE Ap_CloseBill SET cCheckMan = 'demo' WHERE iID = (SELECT iCloseID FROM Ap_Note WHERE Auto_ID = ?)", {id});
    sink().expect(QStringLiteral("此票据对应的结算单已审核,只能查看,是否继续"), mb::IdYes);
    expectEntry([](frmPJadd& w) { EXPECT_FALSE(w.Command7->isEnabled()); });
    r->ButtonClick("update");
    sink().clear();
    sink().expect(QStringLiteral("确认删除序号为2的票据吗？"), mb::IdYes);
    r->ButtonClick("delete");
    // The confirmation is recorded first, so the refusal is the last prompt.
    EXPECT_EQ(sink().prompts().last(), QStringLiteral("此票据对应的单据已审核,不能删除！"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note").toInt(), 2);
    EXPECT_EQ(claimsHeld(), QStringList{"AR2401"});
    EXPECT_TRUE(locks.lock("50", "删除", "李", "PC-OTHER", {QString::number(id)})) << "the delete gave its locks back";
}

// The change's refusals and read-only offers, and the delete's.
TEST_F(NoteEntryTest, ChangeAndDeleteRefusals)
{
    loginSupervisor();
    const qint64 n1 = saved(QStringLiteral("N1"));
    const qint64 n2 = saved(QStringLiteral("N2"));
    const qint64 n3 = saved(QStringLiteral("N3"));
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    NoteRegister& g = r->Register();
    // Rows count from 1 and 0 means not found. The row is looked up anew before each use, because
    // the register can be queried again in between and a note may then stand elsewhere.
    const auto rowOf = [&](qint64 id) {
        for (int row = 1; row <= g.dataRows(); ++row)
            if (g.text(row, NoteCol::AutoId).toLongLong() == id) return row;
        return 0;
    };
    // Row 0 stands for no selection: both buttons must ask for a note and open nothing.
    g.setCurrentRow(0);
    r->ButtonClick("update");
    r->ButtonClick("delete");
    EXPECT_EQ(sink().prompts(), (QStringList{"请您选择要修改的票据", "请您选择要删除的票据"}));

    // Processed meanwhile: offered the view; No shows nothing.
    db().insertRow("Ap_Note_Sub", {{"cLink", "AR50N1"}, {"cFlag", "AR"}, {"cProcStyle", "9B"}, {"cCancelNo", "X1"}});
    g.setCurrentRow(rowOf(n1));
    sink().clear();
    // No entry window is planned for this answer; No has to end the change without opening one.
    sink().expect(QStringLiteral("此票据已处理过,只能查看,是否继续"), mb::IdNo);
    r->ButtonClick("update");
    // Its delete, at the row's version, is refused inside the write.
    sink().expect(QStringLiteral("确认删除序号为"), mb::IdYes);
    r->ButtonClick("delete");
    EXPECT_EQ(sink().prompts().last(), QStringLiteral("此票据已进行过其他处理,请执行刷新功能后再试。"));

    // An opening note: view only, no delete.
    db().exec("UPDATE Ap_Note SET bStartFlag = 1 WHERE Auto_ID = ?", {n2});
    g.setCurrentRow(rowOf(n2));
    sink().clear();
    sink().expect(QStringLiteral("此票据为期初票据,只能查看,是否继续"), mb::IdYes);
    expectEntry([](frmPJadd& w) { EXPECT_FALSE(w.Command7->isEnabled()); });
    r->ButtonClick("update");
    sink().expect(QStringLiteral("确认删除序号为"), mb::IdYes);
    r->ButtonClick("delete");
    EXPECT_EQ(sink().prompts().last(), QStringLiteral("此票据为期初票据,不能删除"));

    // Locked by another user: the view is offered; the delete refused.
    auto other = otherLogin(demo::kSupervisor, QStringLiteral("AR"), QStringLiteral("PC-OTHER"));
    DocLockSvc locks(other);
    ASSERT_TRUE(locks.lock("50", "结算", "李", "PC-OTHER", {QString::number(n3)}));
    g.setCurrentRow(rowOf(n3));
    sink().clear();
    sink().expect(QStringLiteral("此票据被锁定,只能查看,是否继续"), mb::IdYes);
    expectEntry([](frmPJadd& w) { EXPECT_FALSE(w.Command7->isEnabled()); });
    r->ButtonClick("update");
    sink().expect(QStringLiteral("确认删除序号为"), mb::IdYes);
    r->ButtonClick("delete");
    EXPECT_EQ(sink().prompts().last(), QStringLiteral("此票据被锁定,不能删除！"));
    // The user's own attempt to lock n3 must fail, as the other login still holds it after the
    // view was closed.
    EXPECT_FALSE(LockDoc("50", "修改", "demo", "PC", QString::number(n3))) << "the view freed only what it held";
    ASSERT_TRUE(locks.unlock("50", {QString::number(n3)}));

    // No to the confirmation re-queries; Yes deletes note and bill.
    sink().clear();
    sink().expect(QStringLiteral("确认删除序号为"), mb::IdNo);
    r->ButtonClick("delete");
    g.setCurrentRow(rowOf(n3));
    // The bill's key is read before the delete, since the note's row that holds it disappears too.
    const qint64 bill = db().scalar("SELECT iCloseID FROM Ap_Note WHERE Auto_ID = ?", {n3}).toLongLong();
    sink().expect(QStringLiteral("确认删除序号为"), mb::IdYes);
    r->ButtonClick("delete");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note WHERE Auto_ID = ?", {n3}).toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_CloseBill WHERE iID = ?", {bill}).toInt(), 0);
    EXPECT_EQ(g.dataRows(), 2) << "queried again";

    // Deleted meanwhile by another user.
    db().exec("DELETE FROM Ap_Note WHERE Auto_ID = ?", {n2});
    // The note is gone from the database but still listed in the register, which is how a user
    // meets a note deleted by somebody else.
    g.setCurrentRow(rowOf(n2));
    sink().clear();
    r->ButtonClick("update");
    sink().expect(QStringLiteral("确认删除序号为"), mb::IdYes);
    r->ButtonClick("delete");
    // Column 0 is the row number shown in the confirmation. The change reports the missing note at
    // once; the delete asks first and finds out afterwards.
    EXPECT_EQ(sink().prompts(), (QStringList{"此票据已删除,请刷新", QStringLiteral("确认删除序号为") + g.text(g.currentRow(), 0) + "的票据吗？",
                                             "此票据已删除"}));
    EXPECT_EQ(claimsHeld(), QStringList{"AR2401"});
}

// Voucher making's view works with the register closed and cannot save.
TEST_F(NoteEntryTest, TheViewWithoutTheRegister)
{
    loginSupervisor();
    saved(QStringLiteral("V1"), "750");
    m_modals->expect(QStringLiteral("frmPJadd"), [this](QWidget& w) {
        auto& e = static_cast<frmPJadd&>(w);
        EXPECT_EQ(e.windowTitle(), QStringLiteral("票据查询"));
        EXPECT_EQ(e.Edit2->text(), QStringLiteral("V1"));
        EXPECT_EQ(e.Edit6->text(), QStringLiteral("750.00"));
        EXPECT_EQ(e.Combo3->currentText(), QStringLiteral("银行承兑汇票"));
        EXPECT_FALSE(e.Command7->isEnabled());
        // OK's method is called past the disabled button, so the view must refuse to save by
        // itself; the count of one note confirms it.
        e.OkClick();
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note").toInt(), 1);
        return 0;
    });
    WindowRequest req;
    req.name = QStringLiteral("frmPJadd");
    // The note is named by kind, number and side, not by its Auto_ID, which is enough to find it
    // without a register row.
    req.members = {{QStringLiteral("cVouchType"), "50"}, {QStringLiteral("cVouchID"), "V1"}, {QStringLiteral("cFlag"), "AR"}};
    OpenWindow(req);
    EXPECT_FALSE(OpenNoteRegister());
    EXPECT_TRUE(claimsHeld().isEmpty());
}

}  // namespace
}  // namespace arap::test
