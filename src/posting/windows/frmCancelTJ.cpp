/*
 * Gathers the search terms for processings that may be undone, checks them and hands them to the
 * list window. Leaving a box goes through eventFilter to LeaveField, which looks the entry up and
 * rewrites it; BuildCondition repeats that check before it reads the looked-up boxes. The
 * constructor fixes the AP or AR side, and Start must run before the dialog is used, since it
 * fills the kinds. The claim has one holder at a time: this dialog until it creates a list, then
 * that list.
 */
#include "posting/windows/frmCancelTJ.h"

#include "posting/windows/CancelWindowKit.h"
#include "posting/windows/frmCancel.h"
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

frmCancelTJ::frmCancelTJ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCancelTJ"));
    setWindowTitle(QStringLiteral("取消操作条件"));
    // Read before the rows are built, because the side decides the partner label, the archive
    // behind cmdDw and later the wording of refusals.
    m_sysId = sysIdNow();
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    cmbType = NewFilterList("cmbType", frame);
    edtDw = NewFilterBox("edtDw", frame);
    cmdDw = NewReferButton("cmdDw", frame);
    edtDept = NewFilterBox("edtDept", frame);
    cmdDept = NewReferButton("cmdDept", frame);
    edtPsn = NewFilterBox("edtPsn", frame);
    cmdPsn = NewReferButton("cmdPsn", frame);
    edtDate1 = NewFilterBox("edtDate1", frame);
    cmdDate1 = NewReferButton("cmdDate1", frame);
    edtDate2 = NewFilterBox("edtDate2", frame);
    cmdDate2 = NewReferButton("cmdDate2", frame);
    edtAmount1 = NewFilterBox("edtAmount1", frame);
    edtAmount2 = NewFilterBox("edtAmount2", frame);
    cmdOk = new QPushButton(QStringLiteral("确定"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdExit = new QPushButton(QStringLiteral("退出"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto* g = new QGridLayout(frame);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);
    AddFilterRow(g, QStringLiteral("操作类型"), cmbType, nullptr);
    AddFilterRow(g, onAp(m_sysId) ? QStringLiteral("供 应 商") : QStringLiteral("客    户"), edtDw, cmdDw);
    AddFilterRow(g, QStringLiteral("部    门"), edtDept, cmdDept);
    AddFilterRow(g, QStringLiteral("业 务 员"), edtPsn, cmdPsn);
    AddFilterRow(g, QStringLiteral("操作日期"), edtDate1, cmdDate1, edtDate2, cmdDate2);
    AddFilterRow(g, QStringLiteral("金    额"), edtAmount1, nullptr, edtAmount2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    const int partnerKind = onAp(m_sysId) ? kReferVendors : kReferCustomers;
    connect(cmdDw, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(edtDw, partnerKind); });
    connect(cmdDept, &QToolButton::clicked, this, [this] { ReferArchiveBox(edtDept, kReferDepartments); });
    connect(cmdPsn, &QToolButton::clicked, this, [this] { ReferArchiveBox(edtPsn, kReferPersons); });
    connect(cmdDate1, &QToolButton::clicked, this, [this] { ReferDate(edtDate1); });
    connect(cmdDate2, &QToolButton::clicked, this, [this] { ReferDate(edtDate2); });
    // findChildren returns just the boxes that exist by now; one created below this loop would
    // miss the check on leaving and the F2 and Enter keys.
    for (QLineEdit* box : findChildren<QLineEdit*>()) box->installEventFilter(this);
    cmbType->installEventFilter(this);
    connect(cmdOk, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { ExitClick(); });
}

// The kinds come from the current session, and BuildCondition later maps the chosen text back with
// undoKindOf. Without a session the list stays empty.
void frmCancelTJ::Start()
{
    setProperty("HelpContextID", onAp(m_sysId) ? kHelpAp : kHelpAr);
    setWindowIcon(ModuleIcon(m_sysId));
    cmbType->clear();
    if (HasCurrentSession()) cmbType->addItems(undoKindTexts(CurrentSession()));
    cmbType->setCurrentIndex(0);
    for (QToolButton* b : {cmdDw, cmdDept, cmdPsn, cmdDate1, cmdDate2}) b->setVisible(false);
}

QToolButton* frmCancelTJ::buttonOf(const QLineEdit* box) const
{
    if (box == edtDw) return cmdDw;
    if (box == edtDept) return cmdDept;
    if (box == edtPsn) return cmdPsn;
    if (box == edtDate1) return cmdDate1;
    if (box == edtDate2) return cmdDate2;
    return nullptr;
}

// Keeps at most one reference button visible. For an amount box or null, buttonOf gives null,
// which matches none of the five, so all are hidden.
void frmCancelTJ::showButtonOf(const QLineEdit* box)
{
    for (QToolButton* b : {cmdDw, cmdDept, cmdPsn, cmdDate1, cmdDate2}) b->setVisible(b == buttonOf(box));
}

// Checks and normalises one box; true lets the user go on. An accepted partner ends up as its
// code, a department or person as its name, so BuildCondition has to translate again.
bool frmCancelTJ::LeaveField(QLineEdit* box, QWidget* next)
{
    QToolButton* own = buttonOf(box);
    // No check is made for a box without a lookup, on the way to the box's own button or to 退出, or
    // for an empty box, which sets no limit. m_leaving stops a second check while one is still
    // running, as when a refusal's message takes the focus and raises another FocusOut.
    if (!own || next == own || next == cmdExit || m_leaving || boxText(box).isEmpty()) return true;
    m_leaving = true;
    // Clears the flag on every return below; left set, it would switch off all later checks.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_leaving};
    const std::shared_ptr<PubSvc> pub = pubSvc();
    const QString text = boxText(box);
    // Dates are handled before the test of pub because they need no archive lookup.
    if (box == edtDate1 || box == edtDate2) {
        const QString date = CheckDateText(text, false);
        if (date.isEmpty()) return refuse(box, QStringLiteral("日期非法"));
        box->setText(date);
        return true;
    }
    if (!pub) return true;
    if (box == edtDw) {
        // The entry is turned into a code first, since PartnerRight is asked about a code; a right
        // of 0 is a refusal.
        const QString code = pub->CodeName(PubSvc::Archive::Unit, text, PubSvc::kToCode);
        if (code.isEmpty()) return refuse(box, QStringLiteral("单位非法"));
        if (pub->PartnerRight(code, QStringLiteral("R")) == 0)
            return refuse(box, onAp(m_sysId) ? QStringLiteral("您没有使用该供应商的权限。") : QStringLiteral("您没有使用该客户的权限。"));
        box->setText(code);
    } else if (box == edtDept) {
        const QString code = pub->CodeName(PubSvc::Archive::Department, text, PubSvc::kToCode);
        if (code.isEmpty()) return refuse(box, QStringLiteral("部门非法"));
        if (pub->DeptRight(code, QStringLiteral("R")) == 0) return refuse(box, QStringLiteral("您没有使用该部门的权限。"));
        box->setText(pub->CodeName(PubSvc::Archive::Department, code, PubSvc::kCodeToName));
    } else if (box == edtPsn) {
        const QString code = pub->CodeName(PubSvc::Archive::Person, text, PubSvc::kToCode);
        if (code.isEmpty()) return refuse(box, QStringLiteral("业务员非法"));
        box->setText(pub->CodeName(PubSvc::Archive::Person, code, PubSvc::kCodeToName));
    }
    return true;
}

bool frmCancelTJ::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn && box) {
        showButtonOf(box);
    } else if (event->type() == QEvent::FocusOut && box) {
        // Qt has already moved the focus when it sends FocusOut, so this is the widget being
        // entered, or null when the focus leaves the application. The box's button stays visible
        // if it is the one entered, so that it can still be used.
        QWidget* next = QApplication::focusWidget();
        if (LeaveField(box, next) && next != buttonOf(box)) showButtonOf(nullptr);
    } else if (event->type() == QEvent::KeyPress) {
        if (PressButtonOnF2(watched, event,
                            {{edtDw, cmdDw}, {edtDept, cmdDept}, {edtPsn, cmdPsn}, {edtDate1, cmdDate1}, {edtDate2, cmdDate2}}))
            return true;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves on and is consumed here; passed on, it would reach the dialog and press
            // the default button cmdOk.
            FocusNext(static_cast<QWidget*>(watched), this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Stops at the first failure, when c may already be half filled, so the caller must use c only
// after true.
bool frmCancelTJ::BuildCondition(UndoListCondition& c)
{
    const std::optional<UndoKind> kind = undoKindOf(cmbType->currentText());
    if (!kind) return false;
    c = UndoListCondition{};
    c.kind = *kind;
    // The checks run again because the box last edited may not have passed one, and the date parse
    // below depends on the text LeaveField writes.
    for (QLineEdit* box : {edtDw, edtDept, edtPsn, edtDate1, edtDate2})
        if (!LeaveField(box, nullptr)) return false;
    if (const std::shared_ptr<PubSvc> pub = pubSvc()) {
        // After LeaveField this box holds a code while the next two hold names; kToCode is relied
        // on for both.
        if (!boxText(edtDw).isEmpty()) c.partner = pub->CodeName(PubSvc::Archive::Unit, boxText(edtDw), PubSvc::kToCode);
        if (!boxText(edtDept).isEmpty())
            c.department = pub->CodeName(PubSvc::Archive::Department, boxText(edtDept), PubSvc::kToCode);
        if (!boxText(edtPsn).isEmpty()) c.person = pub->CodeName(PubSvc::Archive::Person, boxText(edtPsn), PubSvc::kToCode);
    }
    // An empty box gives an invalid QDate, and the range test below then has nothing to compare.
    const auto date = [](const QLineEdit* e) { return QDate::fromString(boxText(e), QStringLiteral("yyyy/MM/dd")); };
    c.from = date(edtDate1);
    c.to = date(edtDate2);
    if (c.from.isValid() && c.to.isValid() && c.from > c.to) return refuse(edtDate1, QStringLiteral("操作日期范围输入错误"));
    // Empty is accepted and leaves the bound unset. Otherwise commas go first, so 1,234.50 is
    // parsed as 1234.50; text that does not parse returns false.
    const auto amount = [](const QLineEdit* e, std::optional<Money>& out) {
        if (boxText(e).isEmpty()) return true;
        out = Money::parse(QString(boxText(e)).remove(u','));
        return out.has_value();
    };
    if (!amount(edtAmount1, c.low) || !amount(edtAmount2, c.high) || (c.low && c.high && *c.low > *c.high))
        return refuse(edtAmount1, QStringLiteral("金额范围输入错误"));
    return true;
}

void frmCancelTJ::OkClick()
{
    UndoListCondition c;
    if (!BuildCondition(c)) return;
    const QString partnerText = boxText(edtDw).isEmpty() ? QStringLiteral("全部") : boxText(edtDw);
    // The claim stays with whoever holds it: the list, or the command until
    // the list it opens takes it over.
    frmCancel* target = list;
    if (!target) {
        // Without a parent, the list deletes itself on closing. Start receives the claim by move,
        // and setting list tells ExitClick that the claim is no longer this dialog's to release.
        target = new frmCancel();
        target->setAttribute(Qt::WA_DeleteOnClose, true);
        target->Start(std::move(claim));
        list = target;
    }
    hide();
    // Filling comes before the first showing, so a new list does not appear empty; one already
    // open is refilled in place and raised.
    target->Fill(c, cmbType->currentText(), partnerText);
    if (!target->isVisible()) {
        ShowModeless(target);
        target->showMaximized();
    }
    target->raise();
    accept();
}

void frmCancelTJ::ExitClick()
{
    // From the command with no list open, nobody else gives the claim back.
    if (!list) claim.release();
    reject();
}

}  // namespace arap
