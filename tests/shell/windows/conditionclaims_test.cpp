// The condition windows of the queries, ledgers, reports and analyses and
// their function claims between two sessions. Each command runs through
// the main window's dispatcher as the desktop runs it. Their claims are
// shared, so another session feels one only through a claim that excludes
// every other of the side: the month-end's. Confirmed, the condition takes
// its claim and the result window holds it: the other session's month-end
// is refused while the window is open, and granted once it is closed. Left
// without a result (取消, Esc, the close box, each also after a refusal that
// came once the claim was taken), the condition gives the claim back, and
// the other session's month-end is granted at once.
#include "arap-desk/ModuleWindows.h"
#include "platform/modal/ExecModal.h"
#include "platform/reportmgr/windows/RptDesk.h"
#include "platform/ui/ReferDlg.h"
#include "reports/windows/StdDrillWindows.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/Login.h"
#include "platform/session/Messages.h"
#include "shell/CurrentSession.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "support/DemoSession.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <functional>

namespace arap::test {
namespace {

// Answers every box with the answer that changes nothing.
class QuietSink : public MessageSink {
public:
    int show(const QString& prompt, int flags, const QString&, bool) override
    {
        prompts << prompt;
        return mb::safeAnswer(flags);
    }
    QStringList prompts;
};

// The first modal window of a command (the condition) goes to the test's
// handler; a window it opens in turn is cancelled.
class ConditionRunner : public ModalRunner {
public:
    std::function<void(QDialog&)> condition;
    QStringList shown;

    int run(QWidget& w) override
    {
        auto* dialog = qobject_cast<QDialog*>(&w);
        shown << QString::fromLatin1(w.metaObject()->className()).section(QStringLiteral("::"), -1);
        if (m_depth > 0 || !dialog || !condition) return QDialog::Rejected;
        ++m_depth;
        QPointer<QDialog> guard(dialog);
        dialog->show();
        QApplication::processEvents();
        condition(*dialog);
        QApplication::processEvents();
        const int result = guard ? guard->result() : QDialog::Rejected;
        if (guard) guard->hide();
        --m_depth;
        return result;
    }

private:
    int m_depth = 0;
};

QPushButton* buttonReading(QDialog& d, std::initializer_list<const char*> texts)
{
    for (QPushButton* b : d.findChildren<QPushButton*>()) {
        const QString t = b->text().remove(QLatin1Char(' ')).remove(QLatin1Char('&'));
        for (const char* text : texts)
            if (t == QString::fromUtf8(text) && b->isVisibleTo(&d)) return b;
    }
    return nullptr;
}

void setBox(QDialog& d, const char* name, const QString& text)
{
    QLineEdit* box = d.findChild<QLineEdit*>(QLatin1String(name));
    ASSERT_TRUE(box) << name;
    box->setText(text);
}

// Conditions a window refuses only after its claim was taken.
using Refusal = std::function<void(QDialog&, const QString& side)>;

void multiColumnWithoutPartner(QDialog& d, const QString&)
{
    auto* kinds = d.findChild<QListWidget*>(QStringLiteral("List1"));
    ASSERT_TRUE(kinds);
    kinds->setCurrentRow(8);
    setBox(d, "TxtItem", QString());
}

void balanceRangeReversed(QDialog& d, const QString&)
{
    auto* kinds = d.findChild<QListWidget*>(QStringLiteral("List1"));
    ASSERT_TRUE(kinds);
    kinds->setCurrentRow(0);
    setBox(d, "Txtye1", QStringLiteral("500"));
    setBox(d, "Txtye2", QStringLiteral("100"));
}

Refusal unknownObjectIn(const char* box)
{
    return [box](QDialog& d, const QString&) { setBox(d, box, QStringLiteral("无此对象")); };
}

struct ClaimCase {
    const char* code;   // the command, after the system id
    const char* claim;  // the function claim, after the system id
    const char* result; // the window the confirmation opens
    Refusal refusal = nullptr;
};

const ClaimCase kCases[] = {
    {"10301", "060101", "FrmFindList"},
    {"10302", "060102", "FrmFindList"},
    {"10303", "060103", "FrmFindList"},
    {"10305", "060105", "frmAlert"},
    {"10306", "060106", "frmAlertXy"},
    {"1040205", "060205", "frmDZ"},
    {"1040302", "060302", "FrmYSSKFX2", unknownObjectIn("TxtItem")},
    {"1040303", "060303", "Frmysqkfx2", unknownObjectIn("txtfxdx")},
    {"1040304", "060305", "FrmYsSkYc2"},
    {"1040401", "060401", "FrmYEKMMXZ", multiColumnWithoutPartner},
    {"1040402", "060402", "FrmYEKMCX", balanceRangeReversed},
};

enum class Leave { Cancel, Escape, CloseBox };
const struct {
    const char* name;
    Leave leave;
} kLeaves[] = {{"取消", Leave::Cancel}, {"Esc", Leave::Escape}, {"close box", Leave::CloseBox}};

class ConditionClaimTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        asArapctl = true;
        DemoSessionFixture::SetUp();
        // The report manager's filters and the platform's dialogs: left.
        m_platformDialogs = std::make_unique<ModalHandlerScope>([this](QDialog& d) {
            platformShown << QString::fromLatin1(d.metaObject()->className()).section(QStringLiteral("::"), -1);
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        closeAll();
        m_platformDialogs.reset();
        DemoSessionFixture::TearDown();
    }

    void open(const QString& side)
    {
        closeAll();
        loginSupervisor(side);
        ASSERT_TRUE(g.gLogin && g.gLogin->isLoggedIn());
        g.sysId = side;
        g.messageSink = m_quiet;
        g.modalRunner = m_runner;
        g.gReferRunner = std::make_shared<ReferDlgRunner>();
        auto reports = std::make_shared<RptDesk>([] { return CurrentSession(); });
        reports->setReferRunner(g.gReferRunner);
        reports->setWindowShower([](QWidget* w) { ShowModeless(w); });
        InstallStandardReportWindows(reports->manager());
        g.gRptMgr = reports;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterModuleWindows(*g.gWindows);
        m_main = new frmMain;
        g.gMainForm = m_main.data();
    }

    // Every window of the module but the main window unloaded.
    void closeWindows()
    {
        // Closing a result window unloads its condition too.
        QList<QPointer<QWidget>> open;
        for (QWidget* w : Forms())
            if (w != m_main.data()) open << w;
        for (const QPointer<QWidget>& w : open)
            if (w && IsOpenForm(w)) UnloadForm(w);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void closeAll()
    {
        closeWindows();
        g.gRptMgr.reset();
        if (m_main) delete m_main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void run(const QString& id) { m_main->m_oMenu_OnCommand(id, QString(), id, QString()); }

    // The other session's month-end claim: its refusal ("" when granted;
    // what was granted is given back).
    static QString monthEndRefusal(Login& other, const QString& side)
    {
        const QString monthEnd = side + QStringLiteral("0509");
        if (other.FunctionClaim(monthEnd, kClaimTake)) {
            other.FunctionClaim(monthEnd, kClaimRelease);
            return QString();
        }
        const QString why = other.LastErrorText();
        other.ClearError();
        return why.isEmpty() ? QStringLiteral("refused") : why;
    }

    std::shared_ptr<QuietSink> m_quiet = std::make_shared<QuietSink>();
    std::shared_ptr<ConditionRunner> m_runner = std::make_shared<ConditionRunner>();
    std::unique_ptr<ModalHandlerScope> m_platformDialogs;
    QStringList platformShown;
    QPointer<frmMain> m_main;
};

TEST_F(ConditionClaimTest, AConditionHoldsItsClaimOnlyWhileItsResultIsOpen)
{
    for (const QString side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        open(side);
        ASSERT_TRUE(m_main);
        std::shared_ptr<Login> other = otherLogin(demo::kSupervisor, side, QStringLiteral("PC-2"));
        ASSERT_TRUE(other && other->isLoggedIn());
        for (const ClaimCase& c : kCases) {
            const QString id = side + QLatin1String(c.code);
            const QString claim = side + QLatin1String(c.claim);
            SCOPED_TRACE(id.toStdString());

            // Confirmed: the result window holds the claim.
            m_quiet->prompts.clear();
            QString confirmed;
            m_runner->condition = [&](QDialog& d) {
                confirmed = QString::fromLatin1(d.metaObject()->className()).section(QStringLiteral("::"), -1);
                if (auto* partner = d.findChild<QLineEdit*>(QStringLiteral("txtDwCode1")); partner && partner->text().isEmpty())
                    partner->setText(side == QLatin1String("AR") ? QStringLiteral("C001") : QStringLiteral("V001"));
                QPushButton* ok = buttonReading(d, {"确认", "确定"});
                ASSERT_TRUE(ok) << confirmed.toStdString();
                ok->click();
            };
            run(id);
            ASSERT_FALSE(confirmed.isEmpty()) << "no condition window";
            ASSERT_TRUE(FindForm(QLatin1String(c.result)))
                << confirmed.toStdString() << " opened no " << c.result << ": " << m_quiet->prompts.join(u';').toStdString();
            EXPECT_EQ(claimsHeld(), QStringList{claim});
            // Refused for this session's function on its machine.
            const QString refusal = monthEndRefusal(*other, side);
            EXPECT_TRUE(refusal.contains(QStringLiteral("PC-TEST")) && refusal.contains(QStringLiteral("互斥")))
                << c.result << " open: \"" << refusal.toStdString() << '"';
            closeWindows();
            EXPECT_FALSE(FindForm(QLatin1String(c.result)));
            EXPECT_EQ(monthEndRefusal(*other, side).toStdString(), "") << c.result << " closed";

            // Left without a result, after a refusal or straight away.
            for (const bool refuse : {false, true}) {
                if (refuse && !c.refusal) continue;
                for (const auto& way : kLeaves) {
                    SCOPED_TRACE(std::string(refuse ? "refused, then " : "") + way.name);
                    m_quiet->prompts.clear();
                    m_runner->condition = [&](QDialog& d) {
                        if (refuse) {
                            c.refusal(d, side);
                            QPushButton* ok = buttonReading(d, {"确认", "确定"});
                            ASSERT_TRUE(ok);
                            ok->click();
                            QApplication::processEvents();
                            ASSERT_FALSE(m_quiet->prompts.isEmpty()) << "no refusal";
                            // A window that closed on its refusal is left.
                            if (!d.isVisible()) return;
                        }
                        switch (way.leave) {
                        case Leave::Cancel: {
                            QPushButton* cancel = buttonReading(d, {"取消"});
                            ASSERT_TRUE(cancel);
                            cancel->click();
                            break;
                        }
                        case Leave::Escape: {
                            QWidget* target = d.focusWidget() ? d.focusWidget() : &d;
                            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                            QApplication::sendEvent(target, &esc);
                            break;
                        }
                        case Leave::CloseBox:
                            d.close();
                            break;
                        }
                    };
                    run(id);
                    QApplication::processEvents();
                    EXPECT_FALSE(FindForm(QLatin1String(c.result)) && FindForm(QLatin1String(c.result))->isVisible());
                    EXPECT_TRUE(claimsHeld().isEmpty()) << claimsHeld().join(u',').toStdString();
                    EXPECT_EQ(monthEndRefusal(*other, side).toStdString(), "")
                        << "after " << m_quiet->prompts.join(u';').toStdString();
                    closeWindows();
                }
            }
        }
        m_runner->condition = nullptr;
        other->LogOut();
    }
}

// The conditions that take no claim (the voucher query, the verification
// detail, the standard reports and the aging analysis) show and are left
// by Esc; the session holds no claim afterwards, so the other session's
// month-end is granted.
TEST_F(ConditionClaimTest, ConditionsWithoutAClaimLeaveNone)
{
    const char* const codes[] = {"10304", "10307", "1040201", "1040202", "1040203", "1040204", "1040301"};
    for (const QString side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        open(side);
        ASSERT_TRUE(m_main);
        std::shared_ptr<Login> other = otherLogin(demo::kSupervisor, side, QStringLiteral("PC-2"));
        ASSERT_TRUE(other && other->isLoggedIn());
        m_runner->condition = [](QDialog& d) {
            QWidget* target = d.focusWidget() ? d.focusWidget() : &d;
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(target, &esc);
        };
        for (const char* code : codes) {
            const QString id = side + QLatin1String(code);
            SCOPED_TRACE(id.toStdString());
            m_runner->shown.clear();
            platformShown.clear();
            m_quiet->prompts.clear();
            run(id);
            QApplication::processEvents();
            EXPECT_FALSE(m_runner->shown.isEmpty() && platformShown.isEmpty())
                << "no condition shown: " << m_quiet->prompts.join(u';').toStdString();
            EXPECT_TRUE(claimsHeld().isEmpty()) << claimsHeld().join(u',').toStdString();
            EXPECT_EQ(monthEndRefusal(*other, side).toStdString(), "");
            closeWindows();
        }
        m_runner->condition = nullptr;
        other->LogOut();
    }
}

}  // namespace
}  // namespace arap::test
