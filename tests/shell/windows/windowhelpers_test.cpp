/*
 * Exercises the helpers that windows share: the wait window and its progress, message boxes, help
 * pages, focus order and grid styling, then the main window's idle timer and sort popups. Most
 * checks look at the widgets that really exist in the application, or at the prompts the sink
 * recorded, rather than at return values. The wait window, main form, form proxy and flow flag are
 * shared state, so the order of calls inside a test matters: a tick or message acts on whatever
 * the lines before it left open.
 */
#include "WindowTestFixture.h"
#include "shell/GridModel.h"
#include "shell/MessageBox.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowHelpers.h"

#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QDir>
#include <QApplication>
#include <QTreeView>
#include <QVBoxLayout>

namespace arap::test {
namespace {

using HelpersTest = WindowTest;

// Searches all widgets instead of asking gWait, so a second wait window left behind by mistake is
// counted too. Hidden ones are skipped, since a closed window may still await deletion. The
// static_cast relies on the name frmWait being given to dialogs only.
QList<QDialog*> openWaitWindows()
{
    QList<QDialog*> out;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("frmWait") && w->isVisible()) out << static_cast<QDialog*>(w);
    return out;
}

TEST_F(HelpersTest, ShowWaitTwiceLeavesOneWaitWindow)
{
    ShowWait(QStringLiteral("正在加载数据，请稍侯..."), false, true, true);
    // value(0) yields null on an empty list, so a missing window fails the assertion instead of
    // crashing. The QPointer turns null once the dialog is destroyed.
    QPointer<QDialog> first = openWaitWindows().value(0);
    ASSERT_TRUE(first);
    ShowWait(QStringLiteral("正在审核单据，请稍侯..."), true, true, true, QStringLiteral("提示"));
    // No event loop runs here, so an object released with deleteLater would linger; this flushes
    // such deletions before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    const QList<QDialog*> open = openWaitWindows();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0]->windowTitle(), QStringLiteral("提示"));
    auto* wait = dynamic_cast<WaitWindow*>(g.gWait.get());
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->text(), QStringLiteral("正在审核单据，请稍侯..."));

    // Long loops drive the progress through the shared window.
    g.gWait->setMax(10);
    // A fresh window starts at 0, so 0 + 3 gives 3; the later 99 is held to the maximum of 10.
    g.gWait->setPosition(g.gWait->position() + 3);
    EXPECT_EQ(g.gWait->position(), 3);
    g.gWait->setPosition(99);
    EXPECT_EQ(g.gWait->position(), 10);

    // CloseWait also empties gWait, whereas a message box only closes the window and leaves the
    // object to be asked isOpen().
    CloseWait();
    EXPECT_FALSE(g.gWait);
    EXPECT_TRUE(openWaitWindows().isEmpty());
}

TEST_F(HelpersTest, ARunsProgressShowsItsUnitAndCountUntilTheRunEnds)
{
    {
        // The run lives as long as this block: it opens the window here, and its destructor must
        // have closed it before the checks after the brace.
        const WaitRun run(QStringLiteral("正在分析欠款，请稍候..."));
        const QList<QDialog*> open = openWaitWindows();
        ASSERT_EQ(open.size(), 1);
        auto* bar = open[0]->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
        ASSERT_TRUE(bar);
        EXPECT_TRUE(bar->isVisible());
        const auto* wait = dynamic_cast<WaitWindow*>(g.gWait.get());
        ASSERT_TRUE(wait);
        struct Step {
            int done, total;
            const char* text;
            const char* shown;  // the label
            const char* count;  // the bar
        };
        const Step steps[] = {
            {0, 3, "正在汇总欠款", "正在汇总欠款", "0/3"},
            {2, 3, "正在列出欠款", "正在列出欠款", "2/3"},
            // The closing call keeps the last unit's text.
            {3, 3, "", "正在列出欠款", "3/3"},
        };
        // Label and bar are fed by the same call: (2, 3, text) puts the text on the label and
        // "2/3" on the bar. With an empty text only the count moves on.
        for (const Step& st : steps) {
            run.progress()(st.done, st.total, QString::fromUtf8(st.text));
            EXPECT_EQ(wait->text(), QString::fromUtf8(st.shown));
            EXPECT_TRUE(bar->isTextVisible());
            EXPECT_EQ(bar->text(), QString::fromUtf8(st.count));
        }
    }
    // Gone with the run, also when a message closed it first.
    EXPECT_FALSE(g.gWait);
    EXPECT_TRUE(openWaitWindows().isEmpty());
    {
        const WaitRun run(QStringLiteral("正在预测，请稍候..."));
        SysMsgBox(QStringLiteral("查询账表出现异常"), mb::Critical);
        EXPECT_TRUE(openWaitWindows().isEmpty());
        // A later unit of the same run opens it again rather than losing the count.
        run.progress()(1, 2, QStringLiteral("正在列出预测"));
        EXPECT_EQ(openWaitWindows().size(), 1);
    }
    EXPECT_TRUE(openWaitWindows().isEmpty());
}

TEST_F(HelpersTest, AMessageClosesTheWaitWindowFirst)
{
    ShowWait(QStringLiteral("正在审核单据，请稍侯..."), true, true, true, QStringLiteral("提示"));
    ASSERT_TRUE(g.gWait->isOpen());
    SysMsgBox(QStringLiteral("审核成功"), mb::Information);
    EXPECT_FALSE(g.gWait->isOpen());
    EXPECT_TRUE(openWaitWindows().isEmpty());
}

TEST_F(HelpersTest, HelpWithoutAHelpFileSaysSo)
{
    QTemporaryDir dir;
    // Two ways to have no help: no file name at all, and a name in a fresh, empty directory. Each
    // must return false and show exactly one message, hence the clear per round.
    for (const QString& file : {QString(), dir.filePath(QStringLiteral("应收管理帮助.html"))}) {
        SCOPED_TRACE(file.toStdString());
        sink().clear();
        EXPECT_FALSE(ShowHelp(nullptr, file, 34000101));
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_EQ(sink().shown()[0].prompt, QStringLiteral("无法显示帮助目录，该工程没有相关联的帮助。"));
        EXPECT_EQ(sink().shown()[0].flags, mb::Exclamation);
    }
}

TEST_F(HelpersTest, TheShippedHelpPagesOpenAtTheTopicOfTheWindow)
{
    struct Case {
        const char* page;
        qint64 topic;
    };
    // The document cards of both sides, and a side's options dialog.
    for (const Case c : {Case{"应收管理帮助.html", 99350003}, Case{"应付管理帮助.html", 99300003},
                         Case{"应收管理帮助.html", 34001001}, Case{"应付管理帮助.html", 35001001}}) {
        SCOPED_TRACE(c.page);
        const QString file = QDir(QStringLiteral(ARAP_HELP_DIR)).filePath(QString::fromUtf8(c.page));
        sink().clear();
        ASSERT_TRUE(ShowHelp(nullptr, file, c.topic));
        EXPECT_TRUE(sink().shown().empty());
        QWidget* help = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmHelp") && w->isVisible()) help = w;
        ASSERT_TRUE(help);
        auto* browser = help->findChild<QTextBrowser*>(QStringLiteral("brwHelp"));
        // The fragment only proves which topic was asked for; the search for its anchor in the
        // page proves that the topic exists there.
        EXPECT_EQ(browser->source().fragment(), QString::number(c.topic));
        EXPECT_TRUE(browser->toHtml().contains(QStringLiteral("name=\"%1\"").arg(c.topic))) << "no such topic";
        EXPECT_FALSE(help->windowTitle().isEmpty());
    }
    // Closed so that no visible frmHelp is left for a later search by name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmHelp")) w->close();
}

TEST_F(HelpersTest, FocusNextMovesToTheNextEnabledControlInTabOrder)
{
    QWidget window;
    auto* lay = new QVBoxLayout(&window);
    auto* a = new QLineEdit(&window);
    auto* b = new QLineEdit(&window);
    auto* c = new QLineEdit(&window);
    lay->addWidget(a);
    lay->addWidget(b);
    lay->addWidget(c);
    window.show();
    window.activateWindow();
    a->setFocus();
    FocusNext(a, &window);
    // The window's own focusWidget() is asked, not the application's, so the result doesn't depend
    // on the window system activating the window.
    EXPECT_EQ(window.focusWidget(), b);
    b->setEnabled(true);
    c->setEnabled(true);
    a->setFocus();
    // Disabled only after focus is back on a, because disabling the focused control would itself
    // move the focus. From a the step must now skip b and land on c.
    b->setEnabled(false);
    FocusNext(a, &window);
    EXPECT_EQ(window.focusWidget(), c);
}

TEST_F(HelpersTest, GridStyleAppliesToTableGridsOnly)
{
    GridModel model;
    model.setCols(3);
    model.setRows(2);
    model.setText(0, 0, QStringLiteral("单据号"));
    model.setText(0, 1, QStringLiteral("金额"));
    model.setText(0, 2, QStringLiteral("LinkID"));
    model.setText(1, 1, QStringLiteral("100.00"));
    QTableView grid;
    grid.setModel(&model);
    // Width 0 is what marks the column as hidden, so it must be set before the style is applied,
    // and after the model, without which there are no columns to size.
    grid.setColumnWidth(2, 0);
    SetGridStyle(&grid);
    EXPECT_EQ(grid.palette().color(QPalette::Highlight), QColor(247, 237, 236));
    EXPECT_EQ(grid.palette().color(QPalette::HighlightedText), QColor(Qt::black));
    EXPECT_EQ(grid.palette().color(QPalette::Base), QColor(Qt::white));
    // The hidden column loses its header text; the others keep theirs.
    EXPECT_EQ(model.text(0, 2), QString());
    EXPECT_EQ(model.text(0, 1), QStringLiteral("金额"));

    // Any other kind of view must come through with its palette untouched, and a null view must be
    // accepted.
    QStandardItemModel other(1, 2);
    QTreeView tree;
    tree.setModel(&other);
    const QPalette before = tree.palette();
    SetGridStyle(&tree);
    EXPECT_EQ(tree.palette(), before);
    SetGridStyle(nullptr);
}

}  // namespace
}  // namespace arap::test

#include "shell/windows/frmMain.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace arap::test {

// A list window with the sort operation the popups call.
class ListWindow : public QWidget {
    Q_OBJECT
public:
    QList<QPair<int, bool>> calls;
public slots:
    // The main window sees just a QWidget and can't know this class, so the slot is reached
    // through Qt's meta-object; its name and (int, bool) parameters must stay as they are.
    void sort(int group, bool ascending) { calls << qMakePair(group, ascending); }
};

namespace {

TEST_F(HelpersTest, TheMainWindowsTimerMinimisesItOnlyWhenNoFunctionWindowShows)
{
    auto* main = new frmMain;
    g.gMainForm = main;
    main->show();
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("frmVouchLr"));
    ShowModeless(card);
    auto* flow = new QWidget;
    flow->setObjectName(QStringLiteral("frmFlow"));
    ShowModeless(flow);

    // Not armed: nothing happens.
    card->hide();
    // The tick is called directly, so the test needn't wait for the timer. No function window
    // shows now, yet the main window stays up because neither the flag nor the timer is set.
    MainTimerTick();
    EXPECT_FALSE(main->isMinimized());

    g.gFlowStarted = true;
    main->Timer1->start();
    card->show();
    MainTimerTick();
    EXPECT_FALSE(main->isMinimized());
    EXPECT_TRUE(main->Timer1->isActive());
    card->showMinimized();  // a minimised one counts as gone; the flow chart never counts
    MainTimerTick();
    // Minimising also disarms: the timer stops and the flag is cleared, so it happens once per
    // start.
    EXPECT_TRUE(main->isMinimized());
    EXPECT_FALSE(main->Timer1->isActive());
    EXPECT_FALSE(g.gFlowStarted);
}

TEST_F(HelpersTest, TheSortPopupsActOnTheActiveWindow)
{
    // Lets the test choose which window counts as active, without depending on real window
    // activation.
    struct Proxy : FormProxy {
        QWidget* active = nullptr;
        QWidget* GetActiveForm() override { return active; }
        void ShowForm(QWidget* f) override { f->show(); }
        void BringToFront(QWidget*) override {}
        QWidget* frameWindow() override { return nullptr; }
    };
    auto proxy = std::make_shared<Proxy>();
    g.gFrmProxy = proxy;
    frmMain main;
    ListWindow list;
    proxy->active = &list;
    main.mnuSort1->actions().at(0)->trigger();
    main.mnuSort2->actions().at(1)->trigger();
    // The menu gives the group and the entry the direction: first entry of mnuSort1 is (1,
    // ascending), second of mnuSort2 is (2, descending).
    EXPECT_EQ(list.calls, (QList<QPair<int, bool>>{{1, true}, {2, false}}));
    proxy->active = nullptr;
    main.mnuSort1->actions().at(0)->trigger();  // no active window: nothing
    EXPECT_EQ(list.calls.size(), 2);
}

}  // namespace
}  // namespace arap::test

#include "windowhelpers_test.moc"
