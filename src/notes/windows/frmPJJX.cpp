/*
 * Records interest on a note: it proposes an amount from the note's rate, face value and dates,
 * lets the user change it, and hands date and interest to the base frame for posting. The proposal
 * is renewed whenever the date box is left. The date is checked when the focus reaches the
 * interest box or OK and again in checkFields(); a refusal on reaching OK sets a flag that makes
 * the next checkFields() stop once. The new balance, the row's cells and the change of the total
 * all come from the same interest value.
 */
#include "notes/windows/frmPJJX.h"

#include "notes/windows/NoteWindowKit.h"
#include "notes/windows/NoteRegister.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/Session.h"
#include "platform/text/ByteText.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/RecordLocks.h"
#include "shell/Refer.h"
#include "shell/Vouchers.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

frmPJJX::frmPJJX(QWidget* parent) : NoteOperationFrame(kNoteInterestWord, kNoteInterestCode, parent)
{
    setObjectName(QStringLiteral("frmPJJX"));
    setWindowTitle(QStringLiteral("票据计息"));
    txtDate = NewFilterBox("txtDate", this);
    txtDate->setMaxLength(10);
    cmdDate = NewReferButton("cmdDate", this);
    txtInterest = NewFilterBox("txtInterest", this);
    txtInterest->setMaxLength(16);
    addDateBox(txtDate, cmdDate, QStringLiteral("计息日期"));

    auto* g = new QGridLayout;
    g->setColumnStretch(1, 1);
    g->addWidget(new QLabel(QStringLiteral("计息日期"), this), 0, 0);
    auto* h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(txtDate, 1);
    h->addWidget(cmdDate);
    g->addLayout(h, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("利    息"), this), 1, 0);
    g->addWidget(txtInterest, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addLayout(buttons);
    // Focus arriving on OK has to pass through eventFilter(), which checks the date before the
    // click is handled.
    cmdOK->installEventFilter(this);
}

void frmPJJX::defaults()
{
    txtDate->setText(HasCurrentSession() ? CheckDateText(CurrentSession().loginDate.toString(kDay), false) : QString());
    txtInterest->clear();
    // Comes last because it reads the date just set. Without a rate or a session the interest box
    // simply stays empty.
    suggest();
}

void frmPJJX::suggest()
{
    const QString rate = cell(NoteCol::Rate).trimmed();
    if (rate.isEmpty() || !HasCurrentSession()) return;
    const QDate d = normalizedDate(txtDate->text());
    if (!d.isValid()) return;
    Money i;
    if (!Guarded(windowTitle(), [&] {
            // The last character of the rate is cut off before the number is read, so "6.5%" gives
            // 6.5, with no division by 100 here. The empty test above is needed because chopped(1)
            // requires at least one character.
            i = SuggestedNoteInterest(CurrentSession(), cell(NoteCol::AutoId).toLongLong(),
                                      NoteRegister::cellMoney(cell(NoteCol::Face)), rate.chopped(1).toDouble(),
                                      normalizedDate(cell(NoteCol::SignDate)), d);
        }))
        return;
    // Replaces whatever is in the box, including interest typed by hand; after a failed
    // calculation the earlier text stays.
    txtInterest->setText(i.toGroupedString(2));
}

bool frmPJJX::leaveField(QLineEdit* box, QWidget*)
{
    if (box != txtDate || boxText(txtDate).isEmpty()) return true;
    // A date that cannot be read leaves the box empty, and then no interest is proposed. The
    // result is true in either case, so the focus may leave the box.
    txtDate->setText(CheckDateText(boxText(txtDate), false));
    if (!boxText(txtDate).isEmpty()) suggest();
    return true;
}

bool frmPJJX::checkNoteDate(int flags)
{
    if (!boxText(txtDate).isEmpty()) {
        const QString d = CheckDateText(boxText(txtDate), false);
        // Only a readable date is rewritten; otherwise the typed text stays for the user to
        // correct.
        if (!d.isEmpty()) txtDate->setText(d);
    }
    const QDate d = normalizedDate(txtDate->text());
    if (!d.isValid()) return refuse(QStringLiteral("计息日期输入不合法"), NoteField::Date, flags);
    // Interest cannot start before the signing date on the payables side or before the receipt
    // date otherwise. The same day is accepted, and if the note shows no such date this check is
    // skipped.
    const QDate own = normalizedDate(cell(ap() ? NoteCol::SignDate : NoteCol::ReceiptDate));
    if (own.isValid() && d < own) {
        // Zero interest is refused by checkFields(), so the amount has to be proposed or typed
        // again once the date is right.
        txtInterest->setText(QStringLiteral("0.00"));
        return refuse(ap() ? QStringLiteral("处理日期应大于等于签发日期") : QStringLiteral("处理日期应大于等于收到日期"),
                      NoteField::Date);
    }
    return true;
}

bool frmPJJX::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == txtInterest || watched == cmdOK)) {
        const bool ok = NoteOperationFrame::eventFilter(watched, event);
        // A refusal on OK's focus keeps the click that brought it from posting.
        if (!checkNoteDate(watched == cmdOK ? 16 : 48) && watched == cmdOK) m_skipOk = true;
        return ok;
    }
    // Returning to the date box drops a pending stop, so the next OK is judged by the corrected
    // date.
    if (event->type() == QEvent::FocusIn && watched == txtDate) m_skipOk = false;
    return NoteOperationFrame::eventFilter(watched, event);
}

QWidget* frmPJJX::fieldWidget(NoteField field) const
{
    if (field == NoteField::Date) return txtDate;
    if (field == NoteField::Interest) return txtInterest;
    return nullptr;
}

// Unreadable text gives zero; checkFields() has ruled that out before the value is posted.
Money frmPJJX::interest() const { return NoteAmountText(txtInterest->text()).value_or(Money()); }

bool frmPJJX::checkFields()
{
    // The flag works once. A click on OK with a bad date is refused as the focus arrives, the
    // click then ends here without a second message, and the following one is checked normally.
    if (m_skipOk) {
        m_skipOk = false;
        return false;
    }
    if (boxText(txtDate).isEmpty()) txtDate->setText(CheckDateText(CurrentSession().loginDate.toString(kDay), false));
    // Tested before the text is rewritten, so an unreadable date is still in the box when it is
    // refused.
    if (!normalizedDate(txtDate->text()).isValid()) return refuse(QStringLiteral("计息日期输入不合法"), NoteField::Date);
    txtDate->setText(CheckDateText(boxText(txtDate), false));
    if (!checkDateChain(txtDate)) return false;
    if (boxText(txtInterest).isEmpty()) return refuse(QStringLiteral("请您输入利息"), NoteField::Interest);
    const std::optional<Money> i = NoteAmountText(txtInterest->text());
    if (!i) return refuse(QStringLiteral("利息输入不合法"), NoteField::Interest);
    if (*i <= Money()) return refuse(QStringLiteral("计息金额应大于0"), NoteField::Interest);
    return true;
}

void frmPJJX::fillRequest(clsNoteCL& request)
{
    request.dDate = dateOf(txtDate);
    request.iLX = interest();
}

// Interest adds to the balance: 1000.00 with 12.50 interest becomes 1012.50, and totalChange()
// reports the same 12.50, which keeps the total in step with the row.
Money frmPJJX::newBalance() const { return NoteRegister::cellMoney(cell(NoteCol::Balance)) + interest(); }

void frmPJJX::writeCells(NoteRegister& g, int row)
{
    g.setText(row, NoteCol::ProcDate, dateOf(txtDate).toString(kDay));
    g.setText(row, NoteCol::Interest, interest().toGroupedString(2));
}

Money frmPJJX::totalChange() const { return interest(); }

}  // namespace arap
