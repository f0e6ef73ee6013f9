/*
 * Collects and checks the data for endorsing a note to another unit, either against a chosen
 * account or by offsetting the endorsee's payables. The base frame drives the window through its
 * overrides: defaults() fills the boxes, checkFields() validates them and stores the result in the
 * hand-over, and fillRequest() and writeCells() read it from there. In the offset way
 * checkFields() goes on to offsetWay(), which opens the payables window; that window posts by
 * itself, so the frame goes on to post only when there are no open payables and the whole amount
 * becomes an advance payment.
 */
#include "notes/windows/frmPJBack.h"

#include "notes/windows/NoteWindowKit.h"
#include "notes/windows/frmBackAP.h"
#include "notes/windows/NoteRegister.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/Session.h"
#include "platform/suite/RightsSvc.h"
#include "platform/suite/SysInfo.h"
#include "shell/CurrentSession.h"
#include "shell/DataRights.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/RecordLocks.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// Divisor that turns the widths below into pixels: 1890 / 15 = 126 and 1590 / 15 = 106.
constexpr int kTwips = 15;
constexpr int kNarrow = 1590;
constexpr int kWide = 1890;
constexpr int kVendorRefer = 12;
const QString kOtherWay = QStringLiteral("其    他");

}  // namespace

void EndorsementHandOver::release()
{
    if (!sLockVend.isEmpty() && HasCurrentSession()) {
        // The name is emptied before the unlock runs, so a repeated call finds no lock to give
        // back. Without a session the unlock is skipped and the name stays, but the claim is
        // released either way.
        const QString vendor = std::exchange(sLockVend, QString());
        Guarded(QStringLiteral("票据背书"), [&] { UnlockDoc(kEndorseVendorLock, vendor); });
    }
    claim.release();
}

frmPJBack::frmPJBack(QWidget* parent) : NoteOperationFrame(kNoteEndorseWord, kNoteEndorseCode, parent)
{
    setObjectName(QStringLiteral("frmPJBack"));
    setWindowTitle(QStringLiteral("票据背书"));
    const char* names[6] = {"Edit1_0", "Edit1_1", "Edit1_2", "Edit1_3", "Edit1_4", "Edit1_5"};
    const int lengths[6] = {10, 16, 60, 16, 16, 30};
    for (int i = 0; i < 6; ++i) {
        Edit1[i] = NewFilterBox(names[i], this);
        Edit1[i]->setMaxLength(lengths[i]);
        Edit1[i]->setFixedWidth(kWide / kTwips);
    }
    cmdDate = NewReferButton("cmdDate", this);
    cmdVendor = NewReferButton("cmdVendor", this);
    cmdAccount = NewReferButton("cmdAccount", this);
    addDateBox(Edit1[0], cmdDate, QStringLiteral("背书日期"));
    addAccountBox(Edit1[5], cmdAccount);
    // The date and account boxes are handed over with their buttons by the add calls above; the
    // endorsee box has its own click handler and is entered as a pair here.
    m_pairs.append({Edit1[2], cmdVendor});
    connect(cmdVendor, &QToolButton::clicked, this, [this] {
        ReferArchiveBox(Edit1[2], kVendorRefer);
        Edit1[2]->setFocus();
    });

    Option1 = new QRadioButton(QStringLiteral("冲销应付账款"), this);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(kOtherWay, this);
    Option2->setObjectName(QStringLiteral("Option2"));
    // Set before the signal is connected, so optionChanged() does not run during construction;
    // defaults() calls it once the boxes have their values.
    Option2->setChecked(true);
    connect(Option1, &QRadioButton::toggled, this, [this](bool) { optionChanged(); });
    Label7 = new QLabel(QStringLiteral("失败"), this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setVisible(false);

    auto* g = new QGridLayout;
    const char* captions[6] = {"背书日期", "背书金额", "被背书单位", "利    息", "费    用", "对应科目"};
    QToolButton* beside[6] = {cmdDate, nullptr, cmdVendor, nullptr, nullptr, cmdAccount};
    for (int i = 0; i < 6; ++i) addFieldLine(g, i, new QLabel(QString::fromUtf8(captions[i]), this), Edit1[i], beside[i]);
    auto* way = new QGroupBox(QStringLiteral("背书方式"), this);
    auto* wayBox = new QHBoxLayout(way);
    wayBox->addWidget(Option1);
    wayBox->addWidget(Option2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(way);
    layout->addLayout(g);
    layout->addWidget(Label7);
    layout->addLayout(buttons);
    // Focus moving to an option or to OK must also reach focusTaken(), or the date and endorsee
    // would not be brought into shape when the user goes straight there.
    for (QWidget* w : {static_cast<QWidget*>(Option1), static_cast<QWidget*>(Option2), static_cast<QWidget*>(cmdOK)})
        w->installEventFilter(this);
}

void frmPJBack::defaults()
{
    const bool session = HasCurrentSession();
    bool offsetAllowed = false;
    // If the query fails the flag stays false and only the other way can be chosen.
    if (session) Guarded(windowTitle(), [&] { offsetAllowed = PayablesOffsetAvailable(CurrentSession()); });
    Option1->setEnabled(offsetAllowed);
    Option2->setChecked(true);
    Edit1[0]->setText(session ? CheckDateText(CurrentSession().loginDate.toString(kDay), false) : QString());
    // The proposed amount is the note's whole balance.
    Edit1[1]->setText(NoteRegister::cellMoney(cell(NoteCol::Balance)).toGroupedString(2));
    Edit1[2]->clear();
    Edit1[3]->setText(QStringLiteral("0.00"));
    Edit1[4]->setText(QStringLiteral("0.00"));
    Edit1[5]->clear();
    Label7->setText(QStringLiteral("失败"));
    // Called directly because checking Option2 emits nothing when it was already checked, and the
    // account box would then keep its earlier state.
    optionChanged();
}

// A checked but disabled option does not count as the offset way.
bool frmPJBack::offsetChecked() const { return Option1->isChecked() && Option1->isEnabled(); }

void frmPJBack::optionChanged()
{
    const bool offset = Option1->isChecked();
    // The account belongs to the other way only. Clearing it keeps an old entry out of collect(),
    // and the disabled box is what makes checkFields() skip the account check.
    if (offset) Edit1[5]->clear();
    Edit1[5]->setEnabled(!offset);
    cmdAccount->setEnabled(!offset);
    // Grey 12632256 while offsetting, white 16777215 otherwise.
    QPalette p = Edit1[5]->palette();
    p.setColor(QPalette::Base, offset ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white));
    Edit1[5]->setPalette(p);
}

QWidget* frmPJBack::fieldWidget(NoteField field) const
{
    switch (field) {
    case NoteField::Date: return Edit1[0];
    case NoteField::Amount: return Edit1[1];
    case NoteField::Unit: return Edit1[2];
    case NoteField::Interest: return Edit1[3];
    case NoteField::Fee: return Edit1[4];
    case NoteField::Account: return Edit1[5];
    default: return nullptr;
    }
}

// Another field taking the focus: the widths, the date normalized and,
// while offsetting, the endorsee shown by the vendor's name.
void frmPJBack::focusTaken(QWidget* to)
{
    // These are the boxes with a button beside them. The focused one becomes 20 pixels narrower
    // and the others return to full width.
    for (int i : {0, 2, 5}) Edit1[i]->setFixedWidth((Edit1[i] == to ? kNarrow : kWide) / kTwips);
    if (to != Edit1[0] && !boxText(Edit1[0]).isEmpty()) Edit1[0]->setText(CheckDateText(boxText(Edit1[0]), false));
    if (to != Edit1[2] && Option1->isChecked() && !boxText(Edit1[2]).isEmpty() && HasCurrentSession()) {
        QString name;
        Guarded(windowTitle(), [&] { name = EndorseeName(CurrentSession(), Edit1[2]->text()); });
        Edit1[2]->setText(name);
    }
}

bool frmPJBack::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) focusTaken(static_cast<QWidget*>(watched));
    return NoteOperationFrame::eventFilter(watched, event);
}

bool frmPJBack::leaveField(QLineEdit* box, QWidget*)
{
    if (box == Edit1[1]) {
        const std::optional<Money> amount = NoteAmountText(box->text());
        // Blank or unreadable text is left as it is; checkFields() refuses it later with a
        // message.
        if (boxText(box).isEmpty() || !amount) return true;
        const NoteSplit split = SplitAgainstBalance(NoteRegister::cellMoney(cell(NoteCol::Balance)), *amount);
        // Interest and fee are worked out anew from the balance and the amount each time the
        // amount box is left, so values typed into them earlier are replaced.
        Edit1[3]->setText(split.interest.toString(2));
        Edit1[4]->setText(split.fee.toString(2));
        box->setText(amount->toString(2));
    } else if (box == Edit1[3] || box == Edit1[4]) {
        const std::optional<Money> m = NoteAmountText(box->text());
        if (!boxText(box).isEmpty() && m) box->setText(m->toGroupedString(2));
    } else if (box == Edit1[2] && !boxText(box).isEmpty() && HasCurrentSession()) {
        const Session s = CurrentSession();
        QString code, name;
        if (!Guarded(windowTitle(), [&] {
                // The entry is resolved to a code first and the name is taken from that code, so
                // the box ends up showing the name whichever form the lookup accepted. A failed
                // lookup returns false and keeps the text.
                code = EndorseeCode(s, box->text());
                name = code.isEmpty() ? QString() : EndorseeName(s, code);
            }))
            return false;
        if (code.isEmpty()) {
            SysMsgBox(QStringLiteral("被背书单位不存在!"), mb::Critical);
            box->clear();
            box->setFocus();
            return false;
        }
        box->setText(name);
        bool allowed = true;
        // Rights are checked per vendor only when that control is switched on, and by the code,
        // not by the name shown in the box.
        if (s.sysInfo && s.sysInfo->VendAuthCtrl())
            Guarded(windowTitle(), [&] { allowed = NewRightsSvc()->check(QStringLiteral("Vendor"), code, QStringLiteral("W")); });
        if (!allowed) {
            PlainMsgBox(QStringLiteral("您没有使用该背书单位的权限。"), QStringLiteral("提示"), mb::Information);
            box->clear();
            box->setFocus();
            return false;
        }
    }
    return true;
}

EndorsementFields frmPJBack::collect() const
{
    EndorsementFields f;
    // The endorsee is left out because its code is found differently in the two ways;
    // checkFields() and offsetWay() add it together with the people.
    f.date = dateOf(Edit1[0]);
    f.amount = amountOf(Edit1[1]);
    f.interest = amountOf(Edit1[3]);
    f.expense = amountOf(Edit1[4]);
    f.account = boxText(Edit1[5]);
    return f;
}

bool frmPJBack::checkFields()
{
    const Session s = CurrentSession();
    QLineEdit* date = Edit1[0];
    // An empty date is replaced by the login date instead of being refused.
    if (boxText(date).isEmpty()) date->setText(CheckDateText(s.loginDate.toString(kDay), false));
    if (CheckDateText(boxText(date), false).isEmpty()) {
        refuse(QStringLiteral("背书日期输入不合法"), NoteField::Date);
        date->selectAll();
        return false;
    }
    if (!checkDateChain(date)) {
        date->selectAll();
        return false;
    }
    const QDate d = dateOf(date);
    // A date equal to the signing or receipt date passes; only an earlier one is refused. An
    // endorsement before receipt also resets the amount to 0.00, so it has to be entered again.
    if (d < normalizedDate(cell(NoteCol::SignDate))) return refuse(QStringLiteral("背书日期应大于等于签发日"), NoteField::Date);
    if (d < normalizedDate(cell(NoteCol::ReceiptDate))) {
        Edit1[1]->setText(QStringLiteral("0.00"));
        return refuse(QStringLiteral("背书日期应大于等于收到日期"), NoteField::Date);
    }
    if (boxText(Edit1[1]).isEmpty()) return refuse(QStringLiteral("请您输入背书金额"), NoteField::Amount);
    const std::optional<Money> amount = NoteAmountText(Edit1[1]->text());
    // The amount must be above zero, while interest and fee below may be zero but not negative.
    if (!amount || *amount <= Money()) return refuse(QStringLiteral("背书金额应大于0"), NoteField::Amount);
    const std::optional<Money> interest = NoteAmountText(Edit1[3]->text());
    if (!interest || *interest < Money()) return refuse(QStringLiteral("利息输入不合法"), NoteField::Interest);
    const std::optional<Money> fee = NoteAmountText(Edit1[4]->text());
    if (!fee || *fee < Money()) return refuse(QStringLiteral("费用输入不合法"), NoteField::Fee);
    if (boxText(Edit1[2]).isEmpty()) return refuse(QStringLiteral("请您输入被背书单位"), NoteField::Unit);
    // The offset way needs a vendor code to find the payables, so an unknown endorsee is stopped
    // before the claim is taken.
    if (offsetChecked() && EndorseeCode(s, Edit1[2]->text()).isEmpty()) {
        refuse(QStringLiteral("被背书单位不存在"), NoteField::Unit);
        Edit1[2]->selectAll();
        return false;
    }
    if (Edit1[5]->isEnabled())
        if (const NoteRefusal r = CheckEndorseAccount(s, Edit1[5]->text(), Option1->isEnabled()); r.refused()) {
            refuse(r);
            if (r.text != QStringLiteral("对应科目应为本币科目")) Edit1[5]->selectAll();
            return false;
        }

    // Fixed only after the checks above have passed; fillRequest(), writeCells() and
    // versionOnEveryRow() go by this flag, not by the option buttons.
    m_offset = offsetChecked();
    EndorsementFields& f = m_handOver.fields;
    // The assignment replaces the whole structure, so codes and people from an earlier attempt do
    // not carry over.
    f = collect();
    const qint64 noteId = cell(NoteCol::AutoId).toLongLong();
    if (!m_offset) {
        f.people = NoteOwnPeople(s, noteId);
        f.vendorCode = EndorseeCode(s, Edit1[2]->text());
        m_handOver.endorseeName = Edit1[2]->text();
        return true;
    }
    return offsetWay();
}

// The offset way: the claim, the endorsee's payables, the vendor's lock and
// the payables window; true only when the whole amount goes as advance.
bool frmPJBack::offsetWay()
{
    const Session s = CurrentSession();
    EndorsementHandOver& h = m_handOver;
    // From here on each exit has to release the hand-over, apart from the advance payment, which
    // keeps the claim until afterPosting().
    h.claim = TaskClaim::take(kEndorseOffsetClaim);
    if (!h.claim.held()) return false;
    const QString endorsee = boxText(Edit1[2]);
    const qint64 noteId = cell(NoteCol::AutoId).toLongLong();
    // With no people found for the endorsee, an empty record is used and the endorsement goes on.
    h.fields.people = EndorseePeople(s, endorsee, noteId).value_or(NotePeople{});
    const NoteBillStyle bill = NoteBillStyleOf(s, cell(NoteCol::Number), NoteOperationFrame::noteReference(s, *reg(), row())->cVouchType);
    h.fields.ssCode = bill.ssCode;
    h.fields.digest = bill.digest;
    const QString vendor = EndorseeCode(s, endorsee);
    if (vendor.isEmpty()) {
        h.release();
        return refuse(QStringLiteral("被背书单位") + endorsee + QStringLiteral("不存在"), NoteField::None);
    }
    h.fields.vendorCode = vendor;
    h.fields.customerCode = NoteUnitCustomerCode(s, cell(NoteCol::Unit));
    h.endorseeName = EndorseeName(s, vendor);
    const int closed = s.sysInfo ? s.sysInfo->LastClosedPeriod(QStringLiteral("AP")) : 0;
    // The endorsement's period must lie after the last closed payables period. With 5 closed, a
    // date in period 5 is refused and one in period 6 passes. Without system information 0 is
    // taken as the closed period.
    if (closed >= s.calendar.periodOf(h.fields.date)) {
        h.release();
        return refuse(QStringLiteral("应付系统") + QString::number(closed) + QStringLiteral("月已结账,不能执行此操作"), NoteField::Date);
    }
    h.payables = OpenPayablesOf(s, vendor, h.fields.date);
    if (h.payables.rows.isEmpty()) {
        if (SysMsgBox(QStringLiteral("是否将背书金额作为预付款处理"), mb::Question | mb::YesNo) != mb::IdYes) {
            h.release();
            return false;
        }
        // True lets the frame post. fillRequest() then passes the offset flag with an empty list,
        // so no payable is offset. No vendor lock has been taken on this path.
        return true;
    }
    h.sLockVend = vendor;
    bool locked = false;
    Guarded(windowTitle(), [&] {
        locked = LockDoc(kEndorseVendorLock, kEndorseVendorLockText, operatorName(), s.machineName, vendor);
    });
    if (!locked) {
        // The name has to go before release(), which would otherwise unlock a vendor whose lock
        // was not obtained here.
        h.sLockVend.clear();
        h.release();
        SysMsgBox(QStringLiteral("供应商[") + endorsee + QStringLiteral("]已被锁定"), mb::Information);
        return false;
    }
    // Set in advance, so cancelling the payables window or a failed posting reads as a failure;
    // only its OkClick() changes it.
    h.outcome = QStringLiteral("失败");
    {
        // The inner block destroys the window, which works on a reference to h, before the
        // hand-over is released and its outcome read.
        frmBackAP window(h, reg(), this);
        ShowModal(&window);
    }
    h.release();
    Label7->setText(h.outcome);
    // The payables window has already posted, so only the finishing steps are run. Returning false
    // afterwards keeps the frame from posting the same endorsement again.
    if (h.succeeded()) finishPosted(QString());
    return false;
}

void frmPJBack::fillRequest(clsNoteCL& request)
{
    // Reached without offsets in both ways: the other way has none, and in the offset way the
    // payables window builds its own request with the list.
    FillEndorseRequest(CurrentSession(), request, m_handOver.fields, m_offset, {});
}

void frmPJBack::writeCells(NoteRegister& g, int row)
{
    g.setText(row, NoteCol::ProcName, QStringLiteral("票据背书"));
    g.setText(row, NoteCol::ProcDate, CheckDateText(m_handOver.fields.date.toString(kDay), false));
    // The offset way writes the name found for the vendor code, the other way the text as it
    // stands in the box.
    g.setText(row, NoteCol::Endorsee, m_offset ? m_handOver.endorseeName : Edit1[2]->text());
    g.setText(row, NoteCol::Interest, moneyCell(Edit1[3]->text()));
    g.setText(row, NoteCol::Expense, moneyCell(Edit1[4]->text()));
    g.setText(row, NoteCol::ProcAmount, moneyCell(Edit1[1]->text()));
}

// The note's balance as the row showed it leaves the total.
Money frmPJBack::totalChange() const { return -NoteRegister::cellMoney(cell(NoteCol::Balance)); }

}  // namespace arap
