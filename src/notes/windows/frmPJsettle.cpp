/*
 * Collects date, amount, interest, fee and account for settling a note, checks them against the
 * note's balance, and fills the posting request and the register row. Like the transfer window it
 * only overrides steps of NoteOperationFrame, but a settlement may leave part of the balance
 * standing. checkFields therefore works out the remaining balance and keeps it in m_balance, which
 * newBalance later returns. That makes checkFields a required step before newBalance; the other
 * steps read the widgets directly.
 */
#include "notes/windows/frmPJsettle.h"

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

frmPJsettle::frmPJsettle(QWidget* parent) : NoteOperationFrame(kNoteSettleWord, kNoteSettleCode, parent)
{
    setObjectName(QStringLiteral("frmPJsettle"));
    setWindowTitle(QStringLiteral("票据结算"));
    const auto box = [this](const char* name, int length) {
        QLineEdit* e = NewFilterBox(name, this);
        e->setMaxLength(length);
        return e;
    };
    txtDate = box("txtDate", 10);
    cmdDate = NewReferButton("cmdDate", this);
    txtAmount = box("txtAmount", 16);
    txtInterest = box("txtInterest", 16);
    txtFee = box("txtFee", 16);
    txtAccount = box("txtAccount", 30);
    cmdAccount = NewReferButton("cmdAccount", this);
    addDateBox(txtDate, cmdDate, QStringLiteral("票据结算"));
    addAccountBox(txtAccount, cmdAccount);

    auto* g = new QGridLayout;
    g->setColumnStretch(1, 1);
    const auto line = [&](int r, const char* caption, QLineEdit* e, QToolButton* b) {
        addFieldLine(g, r, new QLabel(QString::fromUtf8(caption), this), e, b);
    };
    line(0, "结算日期", txtDate, cmdDate);
    line(1, "结算金额", txtAmount, nullptr);
    line(2, "利    息", txtInterest, nullptr);
    line(3, "费    用", txtFee, nullptr);
    line(4, "结算科目", txtAccount, cmdAccount);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addLayout(buttons);
}

// The amounts and the account start blank, so the user has to enter the settled sum; the row's
// balance is not proposed.
void frmPJsettle::defaults()
{
    txtDate->setText(HasCurrentSession() ? CheckDateText(CurrentSession().loginDate.toString(kDay), false) : QString());
    for (QLineEdit* e : {txtAmount, txtInterest, txtFee, txtAccount}) e->clear();
}

QWidget* frmPJsettle::fieldWidget(NoteField field) const
{
    switch (field) {
    case NoteField::Date: return txtDate;
    case NoteField::Amount: return txtAmount;
    case NoteField::Interest: return txtInterest;
    case NoteField::Fee: return txtFee;
    case NoteField::Account: return txtAccount;
    default: return nullptr;
    }
}

// A blank date can be left, but an unreadable one is refused. Interest and fee are not
// recalculated from the amount here.
bool frmPJsettle::leaveField(QLineEdit* box, QWidget*)
{
    if (box == txtDate) {
        if (boxText(txtDate).isEmpty()) return true;
        const QString d = CheckDateText(boxText(txtDate), false);
        if (d.isEmpty()) return refuse(QStringLiteral("结算日期非法"), NoteField::Date);
        txtDate->setText(d);
    } else if (box == txtAmount) {
        const QString t = boxText(txtAmount);
        // A blank or unreadable amount stays as typed; checkFields has a separate message for each
        // case.
        if (const std::optional<Money> m = NoteAmountText(t); m && !t.isEmpty()) txtAmount->setText(m->toString(2));
    }
    return true;
}

// The checks run from date to amounts to account, and the balance comes last because it needs all
// three parsed amounts. The first refusal ends the run.
bool frmPJsettle::checkFields()
{
    const Session s = CurrentSession();
    if (!checkDateChain(txtDate)) return false;
    // A settlement on the sign date itself is accepted. A null QDate sorts before every valid one,
    // so a row without a sign date refuses nothing here.
    if (dateOf(txtDate) < normalizedDate(cell(NoteCol::SignDate))) {
        // The entered amount is reset as well, so correcting the date alone is not enough: the
        // next OK would stop at the test for an amount above zero.
        txtAmount->setText(QStringLiteral("0.00"));
        return refuse(QStringLiteral("处理日期应大于等于签发日期"), NoteField::Date);
    }
    if (boxText(txtAmount).isEmpty()) return refuse(QStringLiteral("请您输入结算金额"), NoteField::Amount);
    const std::optional<Money> amount = NoteAmountText(txtAmount->text());
    if (!amount || *amount <= Money()) return refuse(QStringLiteral("结算金额应大于0"), NoteField::Amount);
    const std::optional<Money> interest = NoteAmountText(txtInterest->text());
    if (!interest || *interest < Money()) return refuse(QStringLiteral("利息输入不合法"), NoteField::Interest);
    const std::optional<Money> fee = NoteAmountText(txtFee->text());
    if (!fee || *fee < Money()) return refuse(QStringLiteral("费用输入不合法"), NoteField::Fee);
    if (const NoteRefusal r = CheckNoteAccount(s, txtAccount->text(), SettleAccountRule()); r.refused()) return refuse(r);
    const qint64 id = cell(NoteCol::AutoId).toLongLong();
    // The balance is read from the store because the register row may be out of date. The row's
    // cell is used only when the store returns none.
    const std::optional<Money> stored = NoteStoredBalance(s, id);
    // A note gone meanwhile is refused by the posting itself.
    m_balance = SettledBalance(stored.value_or(NoteRegister::cellMoney(cell(NoteCol::Balance))), *amount, *interest, *fee);
    // The limit is tested only against a balance that was really read, and the message quotes that
    // figure. For a balance of 1000.00, an amount of 1010.00 with interest 20.00 and fee 5.00
    // counts as 995.00 by the rule in the message. No single box is at fault, so no field is
    // named.
    if (stored && !SettledBalanceAccepted(m_balance))
        return refuse(QStringLiteral("结算金额-利息+费用应小于等于余额") + stored->toGroupedString(2), NoteField::None);
    return true;
}

// Unlike the transfer, this sets neither a document nor a cVouchType on the request.
void frmPJsettle::fillRequest(clsNoteCL& request)
{
    request.iJE = NoteAmountText(txtAmount->text()).value_or(Money());
    request.iLX = NoteAmountText(txtInterest->text()).value_or(Money());
    request.iFY = NoteAmountText(txtFee->text()).value_or(Money());
    request.dDate = dateOf(txtDate);
    request.cCode = boxText(txtAccount);
}

// Fills the processing columns only; the remaining balance is supplied through newBalance.
void frmPJsettle::writeCells(NoteRegister& g, int row)
{
    g.setText(row, NoteCol::ProcDate, dateOf(txtDate).toString(kDay));
    g.setText(row, NoteCol::Interest, moneyCell(txtInterest->text()));
    g.setText(row, NoteCol::Expense, moneyCell(txtFee->text()));
    g.setText(row, NoteCol::ProcAmount, moneyCell(txtAmount->text()));
}

// The signed change to the register's total, with interest counted against the settled amount and
// the fee added to it. An amount of 1000.00 with interest 20.00 and fee 5.00 gives 20 - 1000 - 5 =
// -985.00. An unreadable box counts as zero.
Money frmPJsettle::totalChange() const
{
    const auto value = [](const QLineEdit* e) { return NoteAmountText(e->text()).value_or(Money()); };
    return value(txtInterest) - value(txtAmount) - value(txtFee);
}

}  // namespace arap
