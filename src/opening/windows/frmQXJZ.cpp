/*
 * Runs a modal dialog that reopens the last closed month. The registry entry makes the dialog,
 * hands it the claim, calls Start to load the month grid and then shows it. OkClick does the
 * reopening and shows the answer, and done gives the claim back however the dialog ends.
 */
#include "opening/windows/frmQXJZ.h"

#include "opening/MonthEnd.h"
#include "opening/windows/MonthGrid.h"
#include "platform/host/FormProxy.h"
#include "platform/session/Session.h"
#include "platform/suite/SysInfo.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Startup.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowRegistry.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace arap {

namespace {

constexpr int kHelpAr = 34009002;
constexpr int kHelpAp = 35008003;

}  // namespace

frmQXJZ::frmQXJZ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQXJZ"));
    setWindowTitle(QStringLiteral("取消结账"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    SpGrid = new MonthGrid(this);
    SpGrid->setObjectName(QStringLiteral("SpGrid"));
    // Every month in view.
    SpGrid->setMinimumSize(SpGrid->sizeHint());
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdExit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton* b : {cmdOK, cmdExit}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SpGrid, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdOK, &QPushButton::clicked, this, &frmQXJZ::OkClick);
    connect(cmdExit, &QPushButton::clicked, this, &frmQXJZ::ExitClick);
}

// Without a SysInfo the grid is left unloaded, though the dialog still opens.
void frmQXJZ::Start()
{
    Globals& g = globals();
    setWindowIcon(ModuleIcon(g.sysId));
    setProperty("HelpContextID", g.side() == Side::AP ? kHelpAp : kHelpAr);
    if (const std::shared_ptr<SysInfo> info = sessionSysInfo(g))
        SpGrid->load(info->FirstPeriod(), info->LastClosedPeriod(), true);
}

void frmQXJZ::OkClick()
{
    MonthEndAnswer answer;
    // Stays 0 without a SysInfo, which fails the test for 1 to 12 below, so no month is named.
    // With 5, an answer starting with "取消结账" becomes "5月份取消结账" and so on.
    int month = 0;
    if (!Guarded(QStringLiteral("取消结账"), [&] {
            const Session s = CurrentSession();
            // Must be read before ReopenLastMonth: once that succeeds, the last closed month is an
            // earlier one.
            if (s.sysInfo) month = s.sysInfo->LastClosedPeriod();
            answer = ReopenLastMonth(s);
        }))
        return;
    // The month reopened (or not) is named.
    if (month >= 1 && month <= 12 && answer.text.startsWith(QStringLiteral("取消结账")))
        answer.text = QString::number(month) + QStringLiteral("月份") + answer.text;
    // A refusal is shown and leaves the dialog open; only a successful reopening closes it.
    SysMsgBox(answer.text, answer.flags);
    if (answer.ok) accept();
}

// accept, reject and the close button all come through here in QDialog, so this one place is
// enough to release the claim.
void frmQXJZ::done(int r)
{
    m_claim.release();
    QDialog::done(r);
}

void RegisterCancelClosingWindow(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmQXJZ"), [](const WindowRequest& r) {
        Globals& g = globals();
        QWidget* owner = g.gFrmProxy ? g.gFrmProxy->frameWindow() : nullptr;
        frmQXJZ w(owner);
        w.adoptClaim(r.claim);
        w.Start();
        return ShowModal(&w);
    });
}

}  // namespace arap
