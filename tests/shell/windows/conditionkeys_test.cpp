// The condition windows from the keyboard, each opened by its command on the
// demo company as the main window opens it: walking every box with Enter
// changes no value (nor says anything, nor confirms), and Ctrl+Enter or
// Alt+O in the first box confirms with the same condition as a click on
// "确认" with the mouse.
#include "arap-desk/ModuleWindows.h"
#include "platform/text/AmountText.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "support/DemoSession.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>

namespace arap::test {
namespace {

// The condition windows by the command that opens them (after the side)
// and the name of the window.
struct ConditionWindow {
    const char* command;
    const char* window;
};
const ConditionWindow kConditionWindows[] = {
    {"10502", "frmCancelTJ"},    {"1020301", "FrmHxTJ"},    {"10208", "frmZdCX"},      {"10304", "frmPZ"},
    {"10204", "frmPjFind"},      {"10106", "frmbFilter"},   {"10301", "FrmFindFP"},    {"10302", "FrmFindDJ"},
    {"10303", "FrmFindJSD"},     {"1040401", "FrmYETJKH"},  {"1040302", "FrmYSSKFX1"}, {"1040303", "FrmYSQKFX1"},
    {"1040304", "frmSkyc"},      {"10305", "frmAlertTJ"},   {"10306", "frmAlertXyTJ"}, {"1040205", "frmDZTJ"},
    {"1020102", "frmVouchTJ"},   {"1020202", "frmCloseTJ"}, {"102050401", "FrmRedTJ"},
};

// A value as the condition reads it: a date in any of its spellings, an
// amount with or without its separators, the same.
QString valueOf(const QString& text)
{
    static const QRegularExpression date(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    const QString t = text.trimmed();
    if (const QRegularExpressionMatch m = date.match(t); m.hasMatch())
        return QStringLiteral("%1-%2-%3").arg(m.captured(1), m.captured(2).rightJustified(2, u'0'),
                                              m.captured(3).rightJustified(2, u'0'));
    if (t.contains(QRegularExpression(QStringLiteral("^[-+]?[\\d,]*\\.?\\d+$"))))
        if (const std::optional<double> n = readNumber(QString(t).remove(u','))) return QString::number(*n, 'f', 6);
    return t;
}

// Every value a box of the window holds, by box.
QStringList valuesOf(QWidget& window)
{
    QStringList out;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->window() != &window) continue;
        const QString name = w->objectName() + u'@' + QString::fromLatin1(w->metaObject()->className());
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            out << name + u'=' + QString::number(combo->currentIndex()) + u'/' + valueOf(combo->currentText());
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            if (qobject_cast<QComboBox*>(line->parentWidget()) || qobject_cast<QAbstractSpinBox*>(line->parentWidget()))
                continue;
            out << name + u'=' + valueOf(line->text());
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            out << name + u'=' + valueOf(spin->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable()) {
            out << name + u'=' + (button->isChecked() ? u'1' : u'0');
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < list->count(); ++i)
                out << name + u'[' + QString::number(i) + QStringLiteral("]=") + QString::number(list->item(i)->checkState())
                           + (list->item(i)->isSelected() ? QStringLiteral("s") : QString());
        } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            int i = 0;
            for (QTreeWidgetItemIterator it(tree); *it; ++it, ++i)
                out << name + u'[' + QString::number(i) + QStringLiteral("]=") + QString::number((*it)->checkState(0));
        } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (const QTableWidgetItem* item = table->item(r, c))
                        out << name + QStringLiteral("[%1,%2]=").arg(r).arg(c) + valueOf(item->text())
                                   + QString::number(item->checkState());
        }
    }
    return out;
}

// What a confirm did: the boxes as the button was pressed (after the box
// left had run its check), what was said, and whether the window went.
struct Outcome {
    QStringList values;
    QStringList said;
    bool pressed = false;
    bool closed = false;
    QStringList opened;
};

std::string lines(const QStringList& l) { return l.join(u'\n').toStdString(); }

// Runs the condition window the command shows with a handler; every other
// modal window (a question of a result window, say) is refused.
class ConditionRunner : public ModalRunner {
public:
    QString window;
    std::function<void(QWidget&)> handler;
    QStringList others;
    int run(QWidget& w) override
    {
        if (w.objectName().compare(window, Qt::CaseInsensitive) != 0 || !handler) {
            others << w.objectName();
            return QDialog::Rejected;
        }
        auto h = std::move(handler);
        handler = nullptr;
        QPointer<QWidget> alive(&w);
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w)) << window.toStdString();
        QApplication::processEvents();
        h(w);
        auto* dialog = qobject_cast<QDialog*>(alive.data());
        return dialog ? dialog->result() : 0;
    }
};

class ConditionKeysTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        withDocuments = true;
        DemoSessionFixture::SetUp();
        loginSupervisor();
        runner = std::make_shared<ConditionRunner>();
        g.modalRunner = runner;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterModuleWindows(*g.gWindows);
        main = new frmMain;
        g.gMainForm = main.data();
    }
    void TearDown() override
    {
        delete main.data();
        DemoSessionFixture::TearDown();
    }

    // The command run with the handler on its condition window; false when
    // the window never came.
    bool run(const ConditionWindow& c, const std::function<void(QWidget&)>& handler)
    {
        runner->window = QLatin1String(c.window);
        bool came = false;
        runner->handler = [&](QWidget& w) {
            came = true;
            handler(w);
        };
        const QList<QWidget*> before = Forms();
        main->m_oMenu_OnCommand(QStringLiteral("AR") + QLatin1String(c.command), QString(), QString(), QString());
        QApplication::processEvents();
        lastOpened.clear();
        // The windows the condition opened (its list) go again.
        QList<QPointer<QWidget>> opened;
        for (QWidget* w : Forms()) {
            if (before.contains(w)) continue;
            if (w->objectName() != QLatin1String(c.window)) lastOpened << w->objectName();
            opened << w;
        }
        // Closing one may close another (a condition its list).
        for (const QPointer<QWidget>& w : opened)
            if (w) UnloadForm(w);
        QApplication::processEvents();
        runner->handler = nullptr;
        return came;
    }

    // The confirm button the window shows.
    static QPushButton* confirmOf(QWidget& w)
    {
        static const QRegularExpression spaces(QStringLiteral("\\s"));
        QPushButton* found = nullptr;
        for (QPushButton* b : w.findChildren<QPushButton*>()) {
            const QString caption = b->text().remove(spaces);
            if (b->isVisible() && (caption == QStringLiteral("确认") || caption == QStringLiteral("确定")))
                if (!found || b->isDefault()) found = b;
        }
        return found;
    }

    // One confirm: `how` presses it; what it did.
    Outcome confirm(const ConditionWindow& c, const std::function<void(QWidget&, QPushButton&)>& how)
    {
        Outcome o;
        const bool came = run(c, [&](QWidget& w) {
            QPushButton* ok = confirmOf(w);
            EXPECT_TRUE(ok) << "no 确认";
            if (!ok) return;
            sink().clear();
            QObject::connect(ok, &QAbstractButton::pressed, &w, [&] {
                o.pressed = true;
                o.values = valuesOf(w);
            });
            QPointer<QWidget> alive(&w);
            how(w, *ok);
            QApplication::processEvents();
            o.said = sink().prompts();
            o.closed = !alive || !alive->isVisible();
        });
        EXPECT_TRUE(came) << c.window;
        o.opened = lastOpened;
        return o;
    }

    std::shared_ptr<ConditionRunner> runner;
    QPointer<frmMain> main;
    QStringList lastOpened;
};

TEST_F(ConditionKeysTest, WalkingEveryBoxWithEnterChangesNothingAndConfirmsNothing)
{
    for (const ConditionWindow& c : kConditionWindows) {
        SCOPED_TRACE(c.window);
        sink().clear();
        const bool came = run(c, [&](QWidget& w) {
            // What the window said as it opened is not the walk's.
            sink().clear();
            const QStringList untouched = valuesOf(w);
            ASSERT_FALSE(untouched.isEmpty());
            QPointer<QWidget> alive(&w);
            QList<QWidget*> visited;
            for (int presses = 0; presses < 80; ++presses) {
                QWidget* at = QApplication::focusWidget();
                ASSERT_TRUE(at) << "no focus after " << presses << " presses";
                // The walk ends on a button (确认 is reached, not pressed)
                // or where it started over.
                if (qobject_cast<QPushButton*>(at) || visited.count(at) > 1) break;
                visited << at;
                QTest::keyClick(at, Qt::Key_Return);
                QApplication::processEvents();
                ASSERT_TRUE(alive && alive->isVisible()) << "Enter in " << at->objectName().toStdString() << " confirmed";
            }
            EXPECT_GT(visited.size(), 1) << "Enter did not move on";
            EXPECT_EQ(lines(valuesOf(w)), lines(untouched));
            EXPECT_TRUE(sink().shown().empty()) << lines(sink().prompts());
            qobject_cast<QDialog*>(&w) ? qobject_cast<QDialog*>(&w)->reject() : void(w.close());
        });
        EXPECT_TRUE(came);
    }
}

TEST_F(ConditionKeysTest, CtrlEnterAndAltOInTheFirstBoxConfirmAsTheMouseDoes)
{
    QStringList offByMouse;
    for (const ConditionWindow& c : kConditionWindows) {
        SCOPED_TRACE(c.window);
        const Outcome mouse = confirm(c, [](QWidget&, QPushButton& ok) { QTest::mouseClick(&ok, Qt::LeftButton); });
        if (!mouse.pressed) offByMouse << QLatin1String(c.window);
        using Press = std::pair<Qt::Key, Qt::KeyboardModifiers>;
        for (const Press& press : {Press{Qt::Key_Return, Qt::ControlModifier},
                                   Press{Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier},
                                   Press{Qt::Key_O, Qt::AltModifier}}) {
            const Qt::Key key = press.first;
            const Qt::KeyboardModifiers modifiers = press.second;
            SCOPED_TRACE(QKeySequence(QKeyCombination(modifiers, key)).toString().toStdString());
            const Outcome typed = confirm(c, [key, modifiers](QWidget& w, QPushButton&) {
                QWidget* first = QApplication::focusWidget();
                ASSERT_TRUE(first && first->window() == &w);
                ASSERT_FALSE(qobject_cast<QPushButton*>(first)) << "the window starts on its button";
                QTest::keyClick(first, key, modifiers);
            });
            EXPECT_EQ(typed.pressed, mouse.pressed);
            EXPECT_EQ(lines(typed.values), lines(mouse.values));
            EXPECT_EQ(lines(typed.said), lines(mouse.said));
            EXPECT_EQ(typed.closed, mouse.closed);
            EXPECT_EQ(typed.opened, mouse.opened);
        }
    }
    // Only a window whose 确认 is off takes no confirm at all: the aging
    // analysis while the demo has no aging intervals.
    EXPECT_EQ(offByMouse, QStringList{QStringLiteral("FrmYSSKFX1")});
}

}  // namespace
}  // namespace arap::test
