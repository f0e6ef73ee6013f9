/*
 * The window that lists processings and undoes the marked ones. OpenCancelTJ takes the undo claim
 * and hands it to the condition dialog; this window receives a claim through Start, holds it until
 * it closes, and gets its rows through Fill. The toolbar, the keys and a double click set marks or
 * start UndoMarked, which passes the marked rows one by one to UndoMarkedRow and then reports what
 * was taken back. The grid's cMark column holds the state of a run: "Y" chosen, "OK" undone, "X"
 * refused.
 */
#include "posting/windows/frmCancel.h"

#include "posting/windows/CancelWindowKit.h"
#include "posting/windows/frmCancelTJ.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "platform/ui/TitleBand.h"
#include "platform/ui/VouchList.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/FunctionGuards.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/WrittenReport.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ListBatch.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// The first strings are the keys ButtonClick compares in lower case, so a new button needs a
// branch there. The pairs with an empty key have none.
const ToolBarButton kButtons[] = {{"All", "全选"},  {"None", "全消"}, {"", ""},           {"Find", "查询"},
                                  {"Ok", "确认"},   {"", ""},         {"Help", "帮助"},   {"Cancel", "退出"}};

}  // namespace

frmCancel::frmCancel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCancel"));
    setWindowTitle(QStringLiteral("取消操作"));
    // Must be set before the labels and columns below, whose captions depend on the side.
    m_sysId = sysIdNow();
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
    m_panel = NewTitleBand(this, QStringLiteral("取消操作"), lblTitle);
    QFont f = lblTitle->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    lblTitle->setFont(f);
    auto* kindCaption = new QLabel(QStringLiteral("操作类型："), m_panel);
    lblType = new QLabel(m_panel);
    lblType->setObjectName(QStringLiteral("lblType"));
    lbl = new QLabel(onAp(m_sysId) ? QStringLiteral("供 应 商：") : QStringLiteral("客    户："), m_panel);
    lbl->setObjectName(QStringLiteral("lbl"));
    lblDw = new QLabel(QStringLiteral("全部"), m_panel);
    lblDw->setObjectName(QStringLiteral("lblDw"));
    auto* pg = new QGridLayout(m_panel);
    pg->addWidget(lblTitle, 0, 0, 1, 5);
    pg->addWidget(kindCaption, 1, 0);
    pg->addWidget(lblType, 1, 1);
    pg->setColumnStretch(2, 1);
    pg->addWidget(lbl, 1, 3);
    pg->addWidget(lblDw, 1, 4);

    m_grid = new VouchList(this);
    m_grid->setObjectName(QStringLiteral("SuperGrid1"));
    QList<ColItem> cols;
    // A width of 0 hides a column but keeps its field in the grid: cCancelNo is not shown, yet
    // UndoMarked reads it from the row. The position is the order of the calls.
    const auto col = [&cols](const char* field, const QString& caption, int width, int align = 0) {
        ColItem c;
        c.FieldName = QLatin1String(field);
        c.Caption = caption;
        c.Width = width;
        c.Visible = width > 0;
        c.Align = align;
        c.Pos = int(cols.size());
        cols << c;
    };
    col("SelCol", QString(), 0);
    col("cCancelNo", QStringLiteral("cCancelNo"), 0);
    col("cMark", QStringLiteral("选择标志"), 900, 2);
    col("cTypeName", QStringLiteral("单据类型"), 1500);
    // The documents each processing touched, so the user knows which to undo.
    col("cVouchID", QStringLiteral("单 据 号"), 2400);
    col("dDate", QStringLiteral("日    期"), 1300, 2);
    col("cDwName", onAp(m_sysId) ? QStringLiteral("供 应 商") : QStringLiteral("客    户"), 2400);
    col("iAmount", QStringLiteral("金    额"), 1800, 1);
    col("cDeptName", QStringLiteral("部    门"), 1400);
    col("cPersonName", QStringLiteral("业 务 员"), 1400);
    m_grid->setColumns(cols);
    m_grid->model().setMoneyFields({QStringLiteral("iAmount")});
    m_grid->model().setColFormat(QStringLiteral("iAmount"), QStringLiteral("#,##0.00"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Toolbar1);
    layout->addWidget(m_panel);
    layout->addWidget(m_grid, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    connect(m_grid, &VouchList::rowDoubleClicked, this, [this](int row, const QString&) { toggleMark(row); });
}

frmCancel::~frmCancel() = default;

// Takes over the claim, which leaves the caller's object without it; closeEvent gives it back. The
// help number is kept as a property because both the help button and F1 read it.
void frmCancel::Start(TaskClaim claim)
{
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", onAp(m_sysId) ? kHelpAp : kHelpAr);
    CTBCtrl1->Redraw();
    m_claim = std::move(claim);
}

// Queries into a local record set first, so a failed query leaves the old rows and headings as
// they were. The kind's text is kept because UndoMarked uses it as the operation text of the locks
// and in its report.
void frmCancel::Fill(const UndoListCondition& c, const QString& kindText, const QString& partnerText)
{
    RecordSet rows;
    if (!Guarded(QStringLiteral("取消操作"), [&] { rows = UndoListRows(CurrentSession(), c); })) return;
    m_grid->model().setAppendMode(false);
    m_grid->model().bind(rows);
    m_kindText = kindText;
    lblType->setText(kindText);
    lblDw->setText(partnerText.isEmpty() ? QStringLiteral("全部") : partnerText);
}

// A mark of whatever text is cleared and an empty one becomes "Y". Rows that hold no data are
// ignored.
void frmCancel::toggleMark(int row)
{
    VouchListModel& m = m_grid->model();
    if (!m.isDataRow(row)) return;
    m.setText(row, QStringLiteral("cMark"), m.text(row, QStringLiteral("cMark")).isEmpty() ? QStringLiteral("Y") : QString());
}

void frmCancel::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    VouchListModel& m = m_grid->model();
    if (k == QLatin1String("all") || k == QLatin1String("none")) {
        for (int row = 1; row < m.Rows(); ++row)
            m.setText(row, QStringLiteral("cMark"), k == QLatin1String("all") ? QStringLiteral("Y") : QString());
    } else if (k == QLatin1String("find")) {
        // The dialog is given this window as its list but no claim, because the window already
        // holds it.
        frmCancelTJ dialog;
        dialog.list = this;
        dialog.Start();
        ShowModal(&dialog);
    } else if (k == QLatin1String("ok")) {
        UndoMarked();
    } else if (k == QLatin1String("help")) {
        ShowHelp(this, property("HelpContextID").toLongLong());
    } else if (k == QLatin1String("cancel")) {
        close();
    }
}

// Runs from top to bottom, each row in an undo of its own, so rows already done stay undone when a
// later one fails. A refused row is counted and the run goes on.
void frmCancel::UndoMarked()
{
    VouchListModel& m = m_grid->model();
    const Session s = CurrentSession();
    QStringList undone;
    int refused = 0;
    // What was taken back is said even when a lock or a fault ends the run.
    const auto report = [&] {
        // Says nothing when no row was undone or refused, as when nothing was marked. With three
        // marked rows, two undone and one refused, the head counts 2, the list has two lines and
        // the tail counts 1.
        if (undone.isEmpty() && refused == 0) return;
        QString head = QStringLiteral("取消操作完成：已取消 %1 项%2处理").arg(undone.size()).arg(m_kindText);
        if (undone.isEmpty()) head = QStringLiteral("取消操作完成：没有取消任何处理");
        const QString tail = refused > 0 ? QStringLiteral("未取消 %1 项，原因已在前面提示。").arg(refused) : QString();
        SysMsgBox(WrittenReport(head, undone, tail), mb::Information);
    };
    for (int row = 1; row < m.Rows(); ++row) {
        if (m.text(row, QStringLiteral("cMark")).trimmed().isEmpty()) continue;
        UndoRunAnswer a;
        const bool ran = Guarded(QStringLiteral("取消操作"), [&] {
            // The grid has no column for the processing code, so it is found again from the type
            // name shown in the row.
            const QString code = undoCodeOfTypeName(s, m.text(row, QStringLiteral("cTypeName")));
            a = UndoMarkedRow(s, code, m.text(row, QStringLiteral("cCancelNo")), m_kindText);
        });
        // A partner locked elsewhere or a fault ends the run where it stands:
        // the rows done keep their marks.
        if (!ran) return report();
        if (a.outcome == UndoRunAnswer::Locked || a.outcome == UndoRunAnswer::Failed) {
            SysMsgBox(a.answer.text, a.answer.flags);
            return report();
        }
        if (!a.answer.text.isEmpty()) SysMsgBox(a.answer.text, a.answer.flags);
        const bool done = a.outcome == UndoRunAnswer::Undone;
        // Rows are only marked here and removed after the loop, so the row numbers stay valid
        // while it runs.
        m.setText(row, QStringLiteral("cMark"), done ? QStringLiteral("OK") : QStringLiteral("X"));
        if (!done) {
            ++refused;
            continue;
        }
        // The line is put together now because the row and its texts are gone once it is removed
        // below.
        QString line = WrittenLine(m.text(row, QStringLiteral("cTypeName")), m.text(row, QStringLiteral("cCancelNo")),
                                   m.text(row, QStringLiteral("cVouchID")));
        const QString amount = m.displayText(row, QStringLiteral("iAmount")).trimmed();
        if (!amount.isEmpty()) line += QStringLiteral("，金额 ") + amount;
        undone << line;
    }
    // Goes from the bottom up because removing a row moves the ones under it. With rows 2 and 3
    // both done, going down would remove row 2, find the old row 3 in its place and step past it.
    // Refused rows lose their "X" and can be marked again.
    for (int row = m.Rows() - 1; row >= 1; --row) {
        const QString mark = m.text(row, QStringLiteral("cMark")).trimmed();
        if (mark == QLatin1String("OK")) m.removeDataRow(row);
        else if (mark == QLatin1String("X")) m.setText(row, QStringLiteral("cMark"), QString());
    }
    report();
}

void frmCancel::keyPressEvent(QKeyEvent* event)
{
    // Only a plain F1 opens the help here. Other keys are first offered to the toolbar's buttons
    // and reach the base class when none takes them.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(this, property("HelpContextID").toLongLong());
        event->accept();
        return;
    }
    if (!PressListKey(event, m_buttons, [this](const QString& key) { ButtonClick(key); })) QWidget::keyPressEvent(event);
}

void frmCancel::closeEvent(QCloseEvent* event)
{
    // Until this release the claim stays held by the window, even when a run has ended early.
    m_claim.release();
    event->accept();
}

// An open window is brought forward first, since it holds the claim and a second attempt to take
// it would compete with that. The login period is checked before the claim is taken, so a refusal
// there has nothing to give back.
void OpenCancelTJ()
{
    if (ActivateForm(QStringLiteral("frmCancel"))) return;
    const QString refusal = LoginPeriodRefusal(globals());
    if (!refusal.isEmpty()) {
        SysMsgBox(refusal, mb::Exclamation);
        return;
    }
    // The key begins with the side, so payables and receivables have separate claims. Without the
    // claim no dialog is opened.
    TaskClaim claim = TaskClaim::take(globals().sysId + kUndoClaim);
    if (!claim.held()) return;
    frmCancelTJ dialog;
    // Moved in before Start, so the dialog owns the claim from the beginning and the local object
    // no longer does.
    dialog.claim = std::move(claim);
    dialog.Start();
    ShowModal(&dialog);
}

void RegisterPostingWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmCancelTJ"), [](const WindowRequest& r) {
        // The command's guard takes the claim itself.
        ReleaseWindowClaim(r.claim);
        OpenCancelTJ();
        return 1;
    });
}

}  // namespace arap
