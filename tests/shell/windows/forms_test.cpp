/*
 * Tests the life of module windows: showing them modally or modelessly, finding them by name,
 * unloading them, leaving them with Esc and opening them through a registry. Modal windows go
 * through the runner held in the globals or, without one, through a real event loop; modeless ones
 * are handed to a proxy that plays the host. Several tests replace these globals before showing a
 * window. Since deletion may be deferred, QPointers tell whether a window is gone, and posted
 * deletions are delivered by hand where no loop is running.
 */
#include "WindowTestFixture.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap::test {

// Ignoring the event makes close() fail and keeps the window up, which UnloadForm reports as
// false. A test has to clear dirty before such a window can go.
void RefusingWindow::closeEvent(QCloseEvent* e)
{
    if (dirty) e->ignore();
    else e->accept();
}

namespace {

// Plays the host by recording the windows it is given. It also shows them, because the Esc test
// judges the result by visibility.
class FakeProxy : public FormProxy {
public:
    QList<QWidget*> shown;
    QList<QWidget*> fronted;
    QWidget* GetActiveForm() override { return shown.isEmpty() ? nullptr : shown.last(); }
    void ShowForm(QWidget* form) override
    {
        shown << form;
        form->show();
    }
    void BringToFront(QWidget* form) override { fronted << form; }
    QWidget* frameWindow() override { return nullptr; }
};

QWidget* newForm(const QString& name)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    return w;
}

using FormsTest = WindowTest;

TEST_F(FormsTest, ModalWindowsGoThroughTheRunnerAndCountAsUnloadedAfterwards)
{
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("frmKJYL"));
    bool wasOpen = false;
    // The callback stands in for the modal loop and its return value becomes ShowModal's result.
    // The open state is sampled inside it, because the window stops counting as open once
    // ShowModal returns. Three spellings of the name are used on purpose: lookup ignores case,
    // while shown() keeps the object name's own spelling.
    modals().expect(QStringLiteral("FRMKJYL"), [&](QWidget& w) {
        wasOpen = IsOpenForm(&w) && FindForm(QStringLiteral("frmkjyl")) == &w;
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(ShowModal(&dlg), int(QDialog::Accepted));
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(IsOpenForm(&dlg));
    EXPECT_EQ(FormCount(), 0);
    EXPECT_EQ(modals().shown(), QStringList{QStringLiteral("frmKJYL")});
}

TEST_F(FormsTest, WithoutARunnerAModalWindowRunsItsOwnLoopUntilClosed)
{
    g.modalRunner.reset();
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("frmAbout"));
    // The zero timer fires only once ShowModal's loop is running, so it has to be queued before
    // the call, which would otherwise block. The 7 given to done() comes back as the result.
    QTimer::singleShot(0, &dlg, [&] { dlg.done(7); });
    EXPECT_EQ(ShowModal(&dlg), 7);

    auto* plain = newForm(QStringLiteral("frmPlain"));
    QPointer<QWidget> p(plain);
    // The widget must be on the heap, since closing it deletes it. A plain QWidget has no result
    // code, so ShowModal answers 0.
    plain->setAttribute(Qt::WA_DeleteOnClose);
    QTimer::singleShot(0, plain, [plain] { plain->close(); });
    EXPECT_EQ(ShowModal(plain), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());
}

TEST_F(FormsTest, ModelessWindowsOpenInTheHostAndGoWhenClosed)
{
    auto proxy = std::make_shared<FakeProxy>();
    g.gFrmProxy = proxy;
    // QPointers turn null when their widget is destroyed. No events are pumped after UnloadForm
    // below, so the deletion has to be complete when it returns.
    QPointer<QWidget> a = newForm(QStringLiteral("frmVouchLr"));
    QPointer<QWidget> b = newForm(QStringLiteral("frmVouchList"));
    ShowModeless(a);
    ShowModeless(b);
    ASSERT_EQ(proxy->shown.size(), 2);
    EXPECT_EQ(Forms(), (QList<QWidget*>{a, b}));  // load order

    EXPECT_TRUE(UnloadForm(a));
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(Forms(), QList<QWidget*>{b});
}

TEST_F(FormsTest, UnloadReportsARefusal)
{
    auto* w = new RefusingWindow(QStringLiteral("frmCloseLr"));
    ShowModeless(w);
    EXPECT_FALSE(UnloadForm(w));
    EXPECT_TRUE(IsOpenForm(w));
    w->dirty = false;
    QPointer<QWidget> p(w);
    EXPECT_TRUE(UnloadForm(w));
    EXPECT_TRUE(p.isNull());
}

// A window that keeps Esc for itself.
class OwnEscape : public QWidget {
public:
    int used = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Other keys go to the base class, which ignores them so that they can travel on to the
        // parent.
        if (e->key() != Qt::Key_Escape) return QWidget::keyPressEvent(e);
        ++used;
        // Accepting marks Esc as used, so the window must stay open and used must end at 1.
        e->accept();
    }
};

// Esc in a window shown by the module: the control with the focus and the
// window have it first; then 退出 is pressed when there is one (and left
// alone while disabled), else the window closes as unloading it would.
TEST_F(FormsTest, EscLeavesAWindowAsItsQuitDoesUnlessTheWindowUsesIt)
{
    g.gFrmProxy = std::make_shared<FakeProxy>();
    enum Quit { NoQuit, QuitEnabled, QuitDisabled };
    // Here stays means still visible after one Esc. With 退出 enabled the window stays because the
    // connected slot only counts the press. With it disabled the expected result is 0 presses and
    // a window still open, so Esc must not fall back to closing.
    const struct {
        const char* name;
        Quit quit;
        bool refusesClose;
        bool ownEscape;
        bool editingCell;
        bool stays;
        int quitPressed;
    } cases[] = {
        {"plain window", NoQuit, false, false, false, false, 0},
        {"退出 pressed", QuitEnabled, false, false, false, true, 1},
        {"退出 disabled", QuitDisabled, false, false, false, true, 0},
        {"close refused (asked, cancelled)", NoQuit, true, false, false, true, 0},
        {"window's own Esc", NoQuit, false, true, false, true, 0},
        {"a cell being edited", NoQuit, false, false, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* w = c.ownEscape ? new OwnEscape : c.refusesClose ? static_cast<QWidget*>(new RefusingWindow(QStringLiteral("frmR")))
                                                                  : new QWidget;
        // In the plain case the window is destroyed during the pass, so w may be used later only
        // after alive has been checked.
        QPointer<QWidget> alive(w);
        auto* layout = new QVBoxLayout(w);
        int pressed = 0;
        if (c.quit != NoQuit) {
            auto* bar = new QToolBar(w);
            QAction* quit = bar->addAction(QStringLiteral("退出"));
            quit->setEnabled(c.quit == QuitEnabled);
            QObject::connect(quit, &QAction::triggered, w, [&pressed] { ++pressed; });
            layout->addWidget(bar);
        }
        auto* box = new QLineEdit(w);
        layout->addWidget(box);
        auto* table = new QTableWidget(1, 1, w);
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("原值")));
        layout->addWidget(table);
        ShowModeless(w);
        QApplication::processEvents();
        QWidget* target = box;
        if (c.editingCell) {
            table->setFocus();
            table->setCurrentCell(0, 0);
            table->editItem(table->item(0, 0));
            QApplication::processEvents();
            // The open cell editor is a child widget of the table and holds the focus, so Esc must
            // be sent there. If no editor took the focus, target falls back to the table and the
            // assertion below stops the test.
            target = QApplication::focusWidget() && table->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget()
                                                                                                      : table;
            ASSERT_NE(target, table) << "no cell editor";
        }
        QPointer<QWidget> editor(target);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &esc);
        QApplication::processEvents();
        // Deferred deletes are delivered explicitly, so a closed window is really gone before
        // alive is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(!alive.isNull() && alive->isVisible(), c.stays);
        EXPECT_EQ(pressed, c.quitPressed);
        if (c.ownEscape && alive) EXPECT_EQ(static_cast<OwnEscape*>(w)->used, 1);
        if (c.editingCell && alive) {
            // The view may destroy the editor or merely hide it, so either counts as the edit
            // having ended.
            EXPECT_TRUE(editor.isNull() || !editor->isVisible()) << "the edit was given up";
            // A second Esc, with no edit left, leaves the window.
            QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(table, &again);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(alive.isNull() || !alive->isVisible());
        }
        // A window that still refuses would survive UnloadForm and linger into the next case.
        if (c.refusesClose && alive) static_cast<RefusingWindow*>(w)->dirty = false;
        if (alive) UnloadForm(alive);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FormsTest, ActivateFormFindsAWindowWhateverTheCase)
{
    QWidget* begin = newForm(QStringLiteral("frmBegin"));
    ShowModeless(begin);
    EXPECT_TRUE(ActivateForm(QStringLiteral("FRMBEGIN")));
    EXPECT_FALSE(ActivateForm(QStringLiteral("frmEnd")));

    // In the host's work area the host brings it to the front.
    auto proxy = std::make_shared<FakeProxy>();
    g.gFrmProxy = proxy;
    auto* sub = newForm(QStringLiteral("frmVouchTJ"));
    ShowModeless(sub);
    EXPECT_TRUE(ActivateForm(QStringLiteral("frmvouchtj")));
    EXPECT_EQ(proxy->shown, QList<QWidget*>{sub});
}

TEST_F(FormsTest, AWindowNobodyProvidesAnswersWithThePlainBox)
{
    auto registry = std::make_shared<WindowRegistry>();
    g.gWindows = registry;
    WindowRequest seen;
    // The handler's return value comes back from OpenWindow, here 1. The name matches regardless
    // of case, yet the handler receives the request with the caller's spelling.
    registry->add(QStringLiteral("frmTypeSel"), [&](const WindowRequest& r) {
        seen = r;
        return 1;
    });

    WindowRequest r;
    r.name = QStringLiteral("FRMTYPESEL");
    r.modal = true;
    r.members.insert(QStringLiteral("bFirst"), false);
    EXPECT_EQ(OpenWindow(r), 1);
    EXPECT_EQ(seen.name, QStringLiteral("FRMTYPESEL"));
    EXPECT_EQ(seen.members.value(QStringLiteral("bFirst")), QVariant(false));
    EXPECT_TRUE(sink().shown().empty());

    // Only the name changes, to one with no handler. The sink was empty after the first call, so
    // the single message belongs to this one.
    r.name = QStringLiteral("frmBpre");
    EXPECT_EQ(OpenWindow(r), kWindowNotProvided);
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown()[0].prompt, QStringLiteral("此功能暂未提供。"));
    EXPECT_TRUE(sink().shown()[0].plain);
    EXPECT_EQ(sink().shown()[0].caption, g.appTitle);
}

}  // namespace
}  // namespace arap::test
