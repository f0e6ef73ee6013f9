/*
 * Walks the user through closing a month in one dialog with two pages, the month grid and then the
 * checklist. Start fills both and puts the month to close into the hidden Label4, from which the
 * check, the closing and the detail list take it through month(). Marking a month enables
 * cmdNextTip, the check that button runs decides whether cmdOK is enabled, and a successful
 * closing ends the dialog. The registry entries at the end build the windows on the stack, hand
 * over the claim and call Start before showing them.
 */
#include "opening/windows/frmEnd.h"

#include "opening/windows/MonthEndKit.h"
#include "opening/windows/MonthGrid.h"
#include "platform/host/FormProxy.h"
#include "platform/suite/SysInfo.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Startup.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arap {

namespace {

using monthend::cellText;
using monthend::kHelpAp;
using monthend::kHelpAr;
using monthend::px;
using monthend::readOnlyTable;

// The checklist's progress in the wait window: the test under way by name.
Progress checkProgress(int m, const WaitRun& wait)
{
    // The wait window is captured by reference, so the returned function must not outlive it; both
    // callers use it while their WaitRun is in scope. For month 3 and a caption X the text becomes
    // 正在检查3月份：X, while an empty caption is passed on empty.
    return [m, &wait](int done, int total, const QString& caption) {
        wait.progress()(done, total, caption.isEmpty() ? QString() : QStringLiteral("正在检查%1月份：%2").arg(m).arg(caption));
    };
}

}  // namespace

// Both pages are laid out side by side in one row, and page 2 starts hidden. Changing pages is
// only a matter of hiding and showing these widgets.
frmEnd::frmEnd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEnd"));
    setWindowTitle(QStringLiteral("月末处理"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);

    SuperGrid1 = new MonthGrid(this);
    SuperGrid1->setObjectName(QStringLiteral("SuperGrid1"));
    // Every month in view, and the checklist's rows beside them.
    SuperGrid1->setMinimumSize(SuperGrid1->sizeHint());
    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    auto* warn = new QLabel(Picture1);
    warn->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    warn->setAlignment(Qt::AlignCenter);
    auto* pictureLayout = new QVBoxLayout(Picture1);
    pictureLayout->addStretch();
    pictureLayout->addWidget(warn);
    for (const char* line : {"月末结账后,", "该月将不能再进行", "任何处理!"}) {
        auto* l = new QLabel(QString::fromUtf8(line), Picture1);
        l->setAlignment(Qt::AlignCenter);
        pictureLayout->addWidget(l);
    }
    pictureLayout->addStretch();

    SuperGrid2 = readOnlyTable(this, {QStringLiteral("处理类型"), QStringLiteral("处理情况")});
    SuperGrid2->setObjectName(QStringLiteral("SuperGrid2"));
    SuperGrid2->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    SuperGrid2->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    SuperGrid2->hide();

    cmdBack = new QPushButton(QStringLiteral("上一步"), this);
    cmdNextTip = new QPushButton(QStringLiteral("下一步"), this);
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->hide();
    // Qt makes push buttons in a dialog auto-default. With that off, Enter pressed in a grid does
    // not click one of them, which matters most for the button that closes the month.
    for (QPushButton* b : {cmdBack, cmdNextTip, cmdOK, cmdCancel}) b->setAutoDefault(false);

    auto* pages = new QHBoxLayout;
    pages->addWidget(SuperGrid1, 3);
    pages->addWidget(Picture1, 2);
    pages->addWidget(SuperGrid2, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdBack, cmdNextTip, cmdOK, cmdCancel}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pages, 1);
    layout->addLayout(buttons);
    // The window is held at the layout's size hint, and hidden widgets take no room in it, so the
    // dialog resizes itself when the pages change.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(SuperGrid1, &MonthGrid::monthDoubleClicked, this, &frmEnd::MarkMonth);
    // The table counts rows from 0 and the handler from 1, so the first row arrives as 1.
    connect(SuperGrid2, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { ChecklistDoubleClick(row + 1); });
    connect(cmdBack, &QPushButton::clicked, this, &frmEnd::BackClick);
    connect(cmdNextTip, &QPushButton::clicked, this, &frmEnd::NextClick);
    connect(cmdOK, &QPushButton::clicked, this, &frmEnd::OkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEnd::CancelClick);
}

// Without system information this returns early: the three step buttons stay disabled, Label4
// stays empty and only cancelling is left.
void frmEnd::Start()
{
    Globals& g = globals();
    const bool ap = g.side() == Side::AP;
    setWindowIcon(ModuleIcon(g.sysId));
    setProperty("HelpContextID", ap ? kHelpAp : kHelpAr);
    for (QPushButton* b : {cmdBack, cmdNextTip, cmdOK}) b->setEnabled(false);

    const std::shared_ptr<SysInfo> info = sessionSysInfo(g);
    if (!info) return;
    SuperGrid1->load(info->FirstPeriod(), info->LastClosedPeriod());
    // The month is worked out from the system information here. MarkMonth changes only the grid
    // and cmdNextTip, never this label.
    Label4->setText(QString::number(MonthToClose(*info)));
    Guarded(QStringLiteral("月末处理"), [&] {
        const QStringList captions = ChecklistCaptions(CurrentSession());
        SuperGrid2->setRowCount(int(captions.size()));
        for (int r = 0; r < captions.size(); ++r) {
            SuperGrid2->setItem(r, 0, new QTableWidgetItem(captions.at(r)));
            // A placeholder answer, there so that showChecklist finds an item to overwrite once
            // the check has run.
            auto* answer = new QTableWidgetItem(QStringLiteral("是"));
            answer->setTextAlignment(Qt::AlignCenter);
            SuperGrid2->setItem(r, 1, answer);
        }
    });
    // Every row of the checklist in view, as tall as the months.
    const int rows = SuperGrid2->verticalHeader()->defaultSectionSize() * SuperGrid2->rowCount();
    // Column 0 stretches, so its captions would not widen the table by themselves; the longest one
    // is measured, with 12 pixels of padding, and goes into the minimum width.
    int widest = 0;
    for (int r = 0; r < SuperGrid2->rowCount(); ++r)
        if (const QTableWidgetItem* item = SuperGrid2->item(r, 0))
            widest = qMax(widest, SuperGrid2->fontMetrics().horizontalAdvance(item->text()) + 12);
    // The height is the larger of the month grid's and the checklist's own: with 8 rows of 30
    // pixels that is 240, plus the header and the frame at top and bottom.
    SuperGrid2->setMinimumSize(widest + SuperGrid2->fontMetrics().horizontalAdvance(QStringLiteral("处理情况")) + 40,
                               qMax(SuperGrid1->minimumHeight(),
                                    SuperGrid2->horizontalHeader()->sizeHint().height() + rows + 2 * SuperGrid2->frameWidth()));
}

// Gives 0 while Label4 is empty, as after an early return from Start.
int frmEnd::month() const { return Label4->text().toInt(); }

QString frmEnd::checklistText(int r, int col) const { return cellText(SuperGrid2, r, col); }

int frmEnd::checklistRows() const { return SuperGrid2->rowCount(); }

// The order of the tests decides which message appears: a closed month first, then an unclosed
// predecessor, then a month before the system's start. Row 1 has no predecessor and skips that
// test, since row 0 is the header.
void frmEnd::MarkMonth(int r)
{
    if (r < 1 || r > 12) return;
    const auto state = [this](int row) { return SuperGrid1->text(row, 1).trimmed(); };
    const auto name = [this](int row) { return SuperGrid1->text(row, 0).trimmed(); };
    if (state(r) == kMonthClosed) {
        SysMsgBox(name(r) + QStringLiteral("已结账"), mb::Exclamation);
        return;
    }
    if (r > 1 && state(r - 1).isEmpty()) {
        SysMsgBox(name(r - 1) + QStringLiteral("未结账"), mb::Exclamation);
        return;
    }
    if (state(r) == kMonthNotStarted) {
        SysMsgBox(name(r) + QStringLiteral("系统未启用"), mb::Exclamation);
        return;
    }
    if (r == 1 || state(r - 1) == kMonthClosed || state(r - 1) == kMonthNotStarted) {
        // The double-click toggles: a second one on the same month clears the mark and disables
        // cmdNextTip again.
        const bool marked = !state(r).isEmpty();
        SuperGrid1->setText(r, 1, marked ? QString() : kMonthMarked);
        cmdNextTip->setEnabled(!marked);
        return;
    }
    // Reached when the previous month holds some other text, such as the mark. With January and
    // February closed and March marked, a double-click on April ends here, because March is
    // neither empty nor closed.
    SysMsgBox(name(r - 1) + QStringLiteral("未结账"), mb::Exclamation);
}

// Answers are matched to captions by position alone, so the checklist must keep the order of
// ChecklistCaptions. Both the check and the closing come through here, so cmdOK follows the latest
// result.
void frmEnd::showChecklist(const MonthEndChecklist& c)
{
    for (int r = 0; r < c.rows.size() && r < SuperGrid2->rowCount(); ++r)
        if (QTableWidgetItem* answer = SuperGrid2->item(r, 1)) answer->setText(c.rows.at(r).answer());
    cmdOK->setEnabled(c.canClose);
}

void frmEnd::NextClick()
{
    const bool ran = Guarded(QStringLiteral("月末处理"), [&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Its destructor puts the cursor back however the block is left, including by an
        // exception.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        // The checklist reads the whole month: the wait window counts its tests.
        const int m = month();
        // Declared outside the inner block so that the WaitRun is destroyed before the answers are
        // shown.
        MonthEndChecklist c;
        {
            const WaitRun wait(QStringLiteral("正在检查%1月份的结账条件……").arg(m), this);
            c = CheckMonthEnd(CurrentSession(), m, checkProgress(m, wait));
        }
        showChecklist(c);
    });
    // After a failed check the month page stays as it was, and the user can try again.
    if (!ran) return;
    Picture1->hide();
    SuperGrid1->hide();
    SuperGrid2->show();
    cmdNextTip->setEnabled(false);
    cmdBack->setEnabled(true);
}

// Disabling cmdOK means the month can be closed only after a new check. The mark is still in the
// grid, so cmdNextTip can be enabled at once.
void frmEnd::BackClick()
{
    SuperGrid2->hide();
    SuperGrid1->show();
    Picture1->show();
    cmdBack->setEnabled(false);
    cmdOK->setEnabled(false);
    cmdNextTip->setEnabled(true);
}

void frmEnd::OkClick()
{
    const int m = month();
    MonthEndAnswer answer;
    // Closing runs the checklist again: the same counted bar.
    const bool ran = Guarded(QStringLiteral("月末处理"), [&] {
        const WaitRun wait(QStringLiteral("正在结账%1月份……").arg(m), this);
        answer = CloseMonth(CurrentSession(), m, checkProgress(m, wait));
    });
    if (!ran) return;
    // The closing may bring back its own checklist; showing it replaces the earlier answers and
    // may disable cmdOK.
    if (answer.checklist) showChecklist(*answer.checklist);
    // Every answer names the month it is about.
    if (!answer.text.contains(QStringLiteral("月份")) && !answer.text.contains(QStringLiteral("结账月")))
        answer.text = QString::number(m) + QStringLiteral("月份：") + answer.text;
    // For month 5, an answer X that names no month is shown as 5月份：X.
    SysMsgBox(answer.text, answer.flags);
    // A refused closing leaves the dialog open on the checklist.
    if (answer.ok) accept();
}

// The request carries a 0-based entry, so row 3 is sent as entry 2 and becomes the combo index in
// frmEndMX. Checklist rows and combo entries must therefore run in the same order.
void frmEnd::ChecklistDoubleClick(int r)
{
    if (r < 1 || r > SuperGrid2->rowCount()) return;
    WindowRequest w;
    w.name = QStringLiteral("frmEndMX");
    w.modal = true;
    w.members.insert(QStringLiteral("Label4"), month());
    w.members.insert(QStringLiteral("entry"), r - 1);
    OpenWindow(w);
}

// QDialog ends through here on accept, on reject and when a visible dialog is closed, so the claim
// is released on each of these ways out.
void frmEnd::done(int r)
{
    m_claim.release();
    QDialog::done(r);
}

void RegisterMonthEndWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmEnd"), [](const WindowRequest& r) {
        Globals& g = globals();
        QWidget* owner = g.gFrmProxy ? g.gFrmProxy->frameWindow() : nullptr;
        frmEnd w(owner);
        // The claim is taken over before anything is loaded, so the dialog holds it from then
        // until done.
        w.adoptClaim(r.claim);
        w.Start();
        return ShowModal(&w);
    });
    registry.add(QStringLiteral("frmEndMX"), [](const WindowRequest& r) {
        frmEndMX w(ModalForm());
        w.Start(r.members.value(QStringLiteral("Label4")).toInt());
        // Must follow Start, which leaves the combo without a selection. Choosing even entry 0 is
        // then a change, and that change loads the list.
        w.cmbType->setCurrentIndex(r.members.value(QStringLiteral("entry"), 0).toInt());
        return ShowModal(&w);
    });
}

}  // namespace arap
