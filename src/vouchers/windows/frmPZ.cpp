/*
 * Collects the conditions of a voucher query, checks them, runs the query and passes the rows to
 * the list window. Start fills the choices before the dialog is shown. While the user types,
 * eventFilter follows the focus and calls LeaveField, which checks a box and writes the accepted
 * form back. OkClick runs BuildConditions, takes the claim, queries, and gives both claim and rows
 * to the list. Accepting and rejecting end in done, where the pointer to the list decides whether
 * the claim is ended, so an open list must be set before the dialog runs.
 */
#include "vouchers/windows/frmPZ.h"

#include "vouchers/windows/VoucherQueryKit.h"
#include "vouchers/windows/frmPZCX1.h"
#include "platform/gl/windows/clsPz.h"
#include "platform/suite/PubSvc.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "platform/ui/TitleBand.h"
#include "platform/ui/VouchList.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ListBatch.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/Viewers.h"
#include "vouchers/windows/FrmZDKJ.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// Null while the globals are not set up, so both callers test the result before using it.
std::shared_ptr<PubSvc> pubSvc() { return hasGlobals() ? globals().gPubSvc : nullptr; }
QString boxText(const QLineEdit* e) { return e->text().trimmed(); }

// The numeric value of a typed number as the range checks compare it: its
// leading number, 0 when it has none.
double leadingNumber(const QString& text)
{
    // Text after the number is ignored: "12abc" gives 12 and ".5" gives 0.5. Letters in front
    // prevent a match, so "A12" gives 0.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?\\d*\\.?\\d+"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

}  // namespace

frmPZ::frmPZ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPZ"));
    setWindowTitle(QStringLiteral("凭证查询条件"));
    // Read once and kept: the partner caption, the archive to refer to, the help number and the
    // claim name follow from this one value.
    m_sysId = sysIdNow();
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    cmbCType = NewFilterList("cmbCType", frame);
    cmbPType = NewFilterList("cmbPType", frame);
    edtcNum1 = NewFilterBox("edtcNum1", frame);
    edtcNum2 = NewFilterBox("edtcNum2", frame);
    edtDate1 = NewFilterBox("edtDate1", frame);
    cmdDate1 = NewReferButton("cmdDate1", frame);
    edtDate2 = NewFilterBox("edtDate2", frame);
    cmdDate2 = NewReferButton("cmdDate2", frame);
    edtPnum1 = NewFilterBox("edtPnum1", frame);
    edtPnum2 = NewFilterBox("edtPnum2", frame);
    edtDw = NewFilterBox("edtDw", frame);
    cmdDw = NewReferButton("cmdDw", frame);
    cmbPz = NewFilterList("cmbPz", frame);
    cmdOk = new QPushButton(QStringLiteral("确定"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* g = new QGridLayout(frame);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);
    AddFilterRow(g, QStringLiteral("业务类型"), cmbCType, nullptr);
    AddFilterRow(g, QStringLiteral("凭证类别"), cmbPType, nullptr);
    AddFilterRow(g, QStringLiteral("业 务 号"), edtcNum1, nullptr, edtcNum2);
    AddFilterRow(g, QStringLiteral("凭证日期"), edtDate1, cmdDate1, edtDate2, cmdDate2);
    AddFilterRow(g, QStringLiteral("凭 证 号"), edtPnum1, nullptr, edtPnum2);
    AddFilterRow(g, onAp(m_sysId) ? QStringLiteral("供 应 商") : QStringLiteral("客    户"), edtDw, cmdDw);
    AddFilterRow(g, QStringLiteral("制 单 人"), cmbPz, nullptr);
    // The partner label is found again by its caption, so both texts must stay equal to those of
    // the row added above; otherwise lblDw stays null.
    for (QLabel* l : frame->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("供 应 商") || l->text() == QStringLiteral("客    户")) lblDw = l;
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    const int partnerKind = onAp(m_sysId) ? kReferVendors : kReferCustomers;
    connect(cmdDw, &QToolButton::clicked, this, [this, partnerKind] { ReferArchiveBox(edtDw, partnerKind); });
    connect(cmdDate1, &QToolButton::clicked, this, [this] { ReferDate(edtDate1, QStringLiteral("凭证日期")); });
    connect(cmdDate2, &QToolButton::clicked, this, [this] { ReferDate(edtDate2, QStringLiteral("凭证日期")); });
    // Focus and key events go to the boxes and not to the dialog. Without the filter on them,
    // neither the check on leaving nor F2 and Enter would work.
    for (QLineEdit* box : findChildren<QLineEdit*>()) box->installEventFilter(this);
    for (QComboBox* list : {cmbCType, cmbPType, cmbPz}) list->installEventFilter(this);
    connect(cmdOk, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
}

void frmPZ::Start()
{
    setProperty("HelpContextID", onAp(m_sysId) ? kHelpAp : kHelpAr);
    setWindowIcon(ModuleIcon(m_sysId));
    // A refer button shows only while its box has the focus; see showButtonOf.
    for (QToolButton* b : {cmdDw, cmdDate1, cmdDate2}) b->setVisible(false);
    if (!HasCurrentSession()) return;
    const Session s = CurrentSession();
    cmbCType->clear();
    cmbCType->addItems(VoucherQueryTypes(s));
    cmbCType->setCurrentIndex(0);
    cmbPType->clear();
    QStringList types;
    Guarded(QStringLiteral("凭证类别"), [&] { types = VoucherTypeTexts(s); });
    if (types.isEmpty()) {
        SysMsgBox(QStringLiteral("请先输入凭证类别"), mb::Exclamation);
        cmdOk->setEnabled(false);
    } else {
        // Index 0 stands for no restriction. BuildConditions looks up a type code only for an
        // index above 0, so this entry must stay first.
        cmbPType->addItem(QStringLiteral("全部"));
        cmbPType->addItems(types);
        cmbPType->setCurrentIndex(0);
    }
    cmbPz->clear();
    // The blank first entry leaves the maker condition empty.
    cmbPz->addItem(QString());
    if (const std::shared_ptr<PubSvc> pub = pubSvc()) cmbPz->addItems(pub->OperatorNames());
    // Written with dashes, while BuildConditions parses dates with slashes. The LeaveField call
    // there first replaces the text by what CheckDateText returns.
    edtDate2->setText(s.loginDate.toString(QStringLiteral("yyyy-MM-dd")));
}

// Null for a box without a refer button and for a null box. LeaveField uses this to tell which
// boxes need a check.
QToolButton* frmPZ::buttonOf(const QLineEdit* box) const
{
    if (box == edtDw) return cmdDw;
    if (box == edtDate1) return cmdDate1;
    if (box == edtDate2) return cmdDate2;
    return nullptr;
}

// A null box matches no button, so showButtonOf(nullptr) hides all three.
void frmPZ::showButtonOf(const QLineEdit* box)
{
    for (QToolButton* b : {cmdDw, cmdDate1, cmdDate2}) b->setVisible(b == buttonOf(box));
}

// The result is false in every case, so that a check can show its message and fail in one return
// statement.
bool frmPZ::refuse(QLineEdit* box, const QString& text)
{
    SysMsgBox(text, mb::Exclamation);
    box->setFocus();
    return false;
}

bool frmPZ::LeaveField(QLineEdit* box, QWidget* next)
{
    QToolButton* own = buttonOf(box);
    // Nothing is checked when the user goes to the box's own refer button to pick a value, or to
    // cancel. m_leaving stops a second check: the message box of refuse moves the focus, which can
    // bring another FocusOut here while the first call still runs.
    if (!own || next == own || next == cmdCancel || m_leaving || boxText(box).isEmpty()) return true;
    m_leaving = true;
    // Clears the flag on each way out, including the refusals. A flag left true would let later
    // values pass unchecked.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_leaving};
    const QString text = boxText(box);
    if (box == edtDate1 || box == edtDate2) {
        const QString date = CheckDateText(text, false);
        if (date.isEmpty()) return refuse(box, QStringLiteral("日期非法"));
        box->setText(date);
        return true;
    }
    const std::shared_ptr<PubSvc> pub = pubSvc();
    // The text is turned into the partner's code, which BuildConditions later takes from the box.
    // Without the service the code is empty, so text in this box is then refused.
    const QString code = pub ? pub->CodeName(PubSvc::Archive::Unit, text, PubSvc::kToCode) : QString();
    if (code.isEmpty()) return refuse(box, onAp(m_sysId) ? QStringLiteral("供应商非法") : QStringLiteral("客户非法"));
    box->setText(code);
    return true;
}

bool frmPZ::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn && box) {
        showButtonOf(box);
    } else if (event->type() == QEvent::FocusOut && box) {
        // Qt has already moved the focus when FocusOut arrives, so this is the widget being
        // entered, or null when none has the focus.
        QWidget* next = QApplication::focusWidget();
        // The button stays visible when the focus goes to it; hiding it at that moment would take
        // it away under the user's click.
        if (LeaveField(box, next) && next != buttonOf(box)) showButtonOf(nullptr);
    } else if (event->type() == QEvent::KeyPress) {
        if (PressButtonOnF2(watched, event, {{edtDw, cmdDw}, {edtDate1, cmdDate1}, {edtDate2, cmdDate2}})) return true;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter moves on to the next field. Returning true keeps the key from the dialog, where it
        // would press the default button cmdOk.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FocusNext(static_cast<QWidget*>(watched), this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool frmPZ::BuildConditions(VoucherQueryConditions& c)
{
    c = VoucherQueryConditions{};
    // The boxes are checked again, as their text may not have passed the check on leaving. With a
    // null next, neither the refer button nor cancel can bypass it.
    for (QLineEdit* box : {edtDate1, edtDate2, edtDw})
        if (!LeaveField(box, nullptr)) return false;
    // An empty list has index -1, which becomes 0.
    c.businessType = std::max(0, cmbCType->currentIndex());
    if (cmbPType->currentIndex() > 0) c.voucherType = GetVoucherTypeCode(CurrentSession(), cmbPType->currentText());
    c.numberFrom = boxText(edtcNum1);
    c.numberTo = boxText(edtcNum2);
    // Business numbers are checked as numbers and compared as text.
    if (!c.numberFrom.isEmpty() && !c.numberTo.isEmpty() && leadingNumber(c.numberFrom) > leadingNumber(c.numberTo))
        return refuse(edtcNum1, QStringLiteral("业务号范围输入错误"));
    // Text that does not fit this pattern, an empty box included, gives an invalid date, and the
    // range check below then does not apply.
    const auto date = [](const QLineEdit* e) { return QDate::fromString(boxText(e), QStringLiteral("yyyy/MM/dd")); };
    c.dateFrom = date(edtDate1);
    c.dateTo = date(edtDate2);
    if (c.dateFrom.isValid() && c.dateTo.isValid() && c.dateTo < c.dateFrom)
        return refuse(edtDate1, QStringLiteral("凭证日期范围输入错误"));
    // An empty box leaves the limit unset. Typed text sets it even without a number: "12.7" gives
    // 12 and "abc" gives 0.
    if (!boxText(edtPnum1).isEmpty()) c.voucherFrom = int(leadingNumber(boxText(edtPnum1)));
    if (!boxText(edtPnum2).isEmpty()) c.voucherTo = int(leadingNumber(boxText(edtPnum2)));
    // The first two tests ask whether a limit is set, not whether it is nonzero, so 5 to 0 is
    // refused. Equal limits pass.
    if (c.voucherFrom && c.voucherTo && *c.voucherFrom > *c.voucherTo)
        return refuse(edtPnum1, QStringLiteral("凭证号范围输入错误"));
    c.partner = boxText(edtDw);
    c.maker = cmbPz->currentText().trimmed();
    return true;
}

void frmPZ::OkClick()
{
    // Keeps a second click from starting another query while this one runs. A refused condition or
    // a failed query enables the button again.
    cmdOk->setEnabled(false);
    VoucherQueryConditions c;
    if (!BuildConditions(c)) {
        cmdOk->setEnabled(true);
        return;
    }
    // The claim is taken again, whoever held it.
    const QString name = m_sysId + kVoucherQueryClaim;
    // An open list holds the claim of this same name, so it has to let go before the claim can be
    // taken below.
    if (list) list->releaseClaim();
    TaskClaim claim = TaskClaim::take(name);
    if (!claim.held()) return;
    RecordSet rows;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Declared inside the try block, so the cursor is restored before the catch block shows
        // its message.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        rows = QueryVouchers(CurrentSession(), c);
    } catch (const std::exception& e) {
        // The dialog stays for other conditions.
        qWarning().noquote() << "voucher query failed:" << e.what();
        // Given back before the message, so the claim is not held while the user thinks about
        // other conditions.
        claim.release();
        SysMsgBox(QStringLiteral("查询过程出现异常，请您重新输入条件"), mb::Exclamation);
        cmdOk->setEnabled(true);
        return;
    }
    // An open list is reused and refilled, so a repeated query opens no second window.
    frmPZCX1* target = list;
    if (!target) {
        target = new frmPZCX1();
        // The list has no parent and deletes itself on closing. The guarded pointer list then
        // becomes null by itself.
        target->setAttribute(Qt::WA_DeleteOnClose, true);
        list = target;
    }
    // The claim moves to the list before accept runs, so from here on its life follows the list
    // and not this dialog.
    target->setClaim(std::move(claim));
    hide();
    target->Fill(rows);
    // A list already on screen keeps its size and place.
    if (!target->isVisible()) {
        ShowModeless(target);
        target->showMaximized();
    }
    accept();
}

void frmPZ::CancelClick() { reject(); }

// OK, cancel and the title bar's close button all arrive here. After a successful OK the list is
// set, so the claim just handed over is not ended.
void frmPZ::done(int result)
{
    // The list holds the claim while it is open; otherwise it goes.
    if (list) BringFormToFront(list);
    else clsTask().TaskEnd(m_sysId + kVoucherQueryClaim);
    QDialog::done(result);
}

void RegisterVoucherQueryWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmPZ"), [](const WindowRequest& r) {
        // The claim that came with the request is released at once, because OkClick takes the
        // query's own claim.
        ReleaseWindowClaim(r.claim);
        frmPZ dialog;
        // Finds a list that is already open; without one the cast gives null and OkClick creates
        // it.
        dialog.list = qobject_cast<frmPZCX1*>(FindForm(QStringLiteral("frmPZCX1")));
        dialog.Start();
        return ShowModal(&dialog);
    });
}

}  // namespace arap
