/*
 * Collects the amount, interest, fee, date, account and document type for transferring a note out,
 * and turns them into a posting request and register cells. The class is a set of overrides for
 * NoteOperationFrame, which supplies the side (ap()), the current row's cells and the buttons.
 * defaults fills the widgets from that row and the session, leaveField tidies a single box, and
 * checkFields decides whether the whole entry is acceptable. The widgets themselves carry the
 * values between these steps, so fillRequest and writeCells read them again instead of using
 * stored results.
 */
#include "notes/windows/frmPJchange.h"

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

frmPJchange::frmPJchange(QWidget* parent) : NoteOperationFrame(kNoteTransferWord, kNoteTransferCode, parent)
{
    setObjectName(QStringLiteral("frmPJchange"));
    setWindowTitle(QStringLiteral("票据转出"));
    const auto box = [this](const char* name, int length) {
        QLineEdit* e = NewFilterBox(name, this);
        e->setMaxLength(length);
        return e;
    };
    txtAmount = box("txtAmount", 16);
    txtInterest = box("txtInterest", 16);
    txtFee = box("txtFee", 16);
    txtDate = box("txtDate", 10);
    cmdDate = NewReferButton("cmdDate", this);
    txtAccount = box("txtAccount", 30);
    cmdAccount = NewReferButton("cmdAccount", this);
    cboType = NewFilterList("cboType", this);
    // This class has no eventFilter of its own, so the list's events go to the inherited one.
    cboType->installEventFilter(this);
    addDateBox(txtDate, cmdDate, QStringLiteral("转出日期"));
    addAccountBox(txtAccount, cmdAccount);
    // These two captions are members because defaults rewords them on the payables side; the other
    // captions serve both sides.
    lblAccount = new QLabel(QStringLiteral("应收单科目"), this);
    lblType = new QLabel(QStringLiteral("应收单类型"), this);

    auto* g = new QGridLayout;
    g->setColumnStretch(1, 1);
    const auto line = [&](int r, QLabel* caption, QWidget* e, QToolButton* b) { addFieldLine(g, r, caption, e, b); };
    line(0, new QLabel(QStringLiteral("转出金额"), this), txtAmount, nullptr);
    line(1, new QLabel(QStringLiteral("利    息"), this), txtInterest, nullptr);
    line(2, new QLabel(QStringLiteral("费    用"), this), txtFee, nullptr);
    line(3, new QLabel(QStringLiteral("转出日期"), this), txtDate, cmdDate);
    line(4, lblAccount, txtAccount, cmdAccount);
    line(5, lblType, cboType, nullptr);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addLayout(buttons);
}

// The amount starts as the row's whole balance with zero interest and fee, so accepting the
// defaults transfers exactly what remains. Without a session the date stays blank and the type
// list holds just its blank entry.
void frmPJchange::defaults()
{
    if (ap()) {
        lblAccount->setText(QStringLiteral("应付单科目"));
        lblType->setText(QStringLiteral("应付单类型"));
    }
    txtAmount->setText(NoteRegister::cellMoney(cell(NoteCol::Balance)).toGroupedString(2));
    txtInterest->setText(QStringLiteral("0.00"));
    txtFee->setText(QStringLiteral("0.00"));
    txtDate->setText(HasCurrentSession() ? CurrentSession().loginDate.toString(kDay) : QString());
    txtAccount->clear();
    cboType->clear();
    // Entry 0 is blank and the real types start at index 1, which confirmPosting relies on. The
    // code is stored as item data because only the name is displayed.
    cboType->addItem(QString());
    m_types.clear();
    if (HasCurrentSession())
        Guarded(windowTitle(), [&] { m_types = NoteTransferTypes(CurrentSession()); });
    for (const auto& [code, name] : m_types) cboType->addItem(name, code);
    // QComboBox selects the first item added to an empty list by itself, so the selection has to
    // be removed explicitly.
    cboType->setCurrentIndex(-1);
}

QWidget* frmPJchange::fieldWidget(NoteField field) const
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

// Returns false only for a date that cannot be read. An accepted date or amount is written back in
// its normal form.
bool frmPJchange::leaveField(QLineEdit* box, QWidget*)
{
    if (box == txtDate) {
        if (boxText(txtDate).isEmpty()) return true;
        const QString d = CheckDateText(boxText(txtDate), false);
        if (d.isEmpty()) return refuse(QStringLiteral("转出日期非法"), NoteField::Date);
        txtDate->setText(d);
    } else if (box == txtAmount && !boxText(txtAmount).isEmpty()) {
        const std::optional<Money> amount = NoteAmountText(txtAmount->text());
        // An unreadable amount may be left as typed, with interest and fee untouched; checkFields
        // refuses it later.
        if (!amount) return true;
        const QString balance = cell(NoteCol::Balance).trimmed();
        // The difference between the amount and the balance is divided into interest and fee,
        // replacing whatever was typed in those boxes. They must therefore be corrected after the
        // amount, not before it. A blank balance cell gives a default NoteSplit instead of a
        // comparison.
        const NoteSplit split = balance.isEmpty() ? NoteSplit{} : SplitAgainstBalance(NoteRegister::cellMoney(balance), *amount);
        txtInterest->setText(split.interest.toString(2));
        txtFee->setText(split.fee.toString(2));
        txtAmount->setText(amount->toString(2));
    }
    return true;
}

// Stops at the first refusal, so the order here decides which message appears. The amount must be
// above zero, while interest and fee may be exactly zero.
bool frmPJchange::checkFields()
{
    const std::optional<Money> amount = NoteAmountText(txtAmount->text());
    if (!amount || *amount <= Money()) return refuse(QStringLiteral("请您输入转出金额"), NoteField::Amount);
    const std::optional<Money> interest = NoteAmountText(txtInterest->text());
    if (!interest || *interest < Money()) return refuse(QStringLiteral("利息输入不合法"), NoteField::Interest);
    const std::optional<Money> fee = NoteAmountText(txtFee->text());
    if (!fee || *fee < Money()) return refuse(QStringLiteral("费用输入不合法"), NoteField::Fee);
    if (!checkDateChain(txtDate)) return false;
    // The payables side has no received date, so its sign date is the lower limit. The same day is
    // accepted, and a row without a valid date skips the test.
    const QDate own = normalizedDate(cell(ap() ? NoteCol::SignDate : NoteCol::ReceiptDate));
    if (own.isValid() && dateOf(txtDate) < own)
        return refuse(ap() ? QStringLiteral("转出日期应大于等于签发日期") : QStringLiteral("转出日期应大于等于收到日期"), NoteField::Date);
    return refuseAccount(CheckNoteAccount(CurrentSession(), txtAccount->text(), TransferAccountRule(CurrentSession())));
}

// Turns the result of the account check into the true or false that checkFields returns, showing
// the message only when there is one.
bool frmPJchange::refuseAccount(const NoteRefusal& r) { return r.refused() ? refuse(r) : true; }

bool frmPJchange::confirmPosting()
{
    // Index -1 (nothing selected) and 0 (the blank entry) both fall back to the first real type.
    // With no types loaded the count is 1, so the selection stays as it is.
    if (cboType->currentIndex() < 1 && cboType->count() > 1) cboType->setCurrentIndex(1);
    // Stays invalid if the lookup yields no date, and then no question is asked.
    QDate expiry;
    Guarded(windowTitle(), [&] { expiry = NoteExpiryDate(CurrentSession(), cell(NoteCol::AutoId).toLongLong()); });
    // The question appears only while the due date lies after the login date: a note due on the
    // 10th asks on the 9th but not on the 10th. Cancel is the one answer that stops the transfer.
    if (expiry.isValid() && expiry > CurrentSession().loginDate
        && SysMsgBox(QStringLiteral("此票据未到期,要转出吗"), mb::Question | mb::OkCancel) == mb::IdCancel)
        return false;
    return true;
}

// The zero fallbacks are for texts that do not parse, which checkFields refuses, so run that
// first.
void frmPJchange::fillRequest(clsNoteCL& request)
{
    const Session s = CurrentSession();
    request.CJsd = std::make_shared<clsDJ>(s);
    // This type is the one chosen for the new document and comes from the item data. The request's
    // own cVouchType below is separate and depends only on the side.
    request.CJsd->cVouchType = cboType->currentData().toString();
    request.iJE = NoteAmountText(txtAmount->text()).value_or(Money());
    request.iLX = NoteAmountText(txtInterest->text()).value_or(Money());
    request.iFY = NoteAmountText(txtFee->text()).value_or(Money());
    request.dDate = dateOf(txtDate);
    request.cVouchType = ap() ? QStringLiteral("49") : QStringLiteral("48");
    request.cCode = boxText(txtAccount);
}

// The texts are copied as they stand in the boxes, so this must run before the widgets are cleared
// or refilled.
void frmPJchange::writeCells(NoteRegister& g, int row)
{
    g.setText(row, NoteCol::ProcDate, CheckDateText(dateOf(txtDate).toString(kDay), false));
    g.setText(row, NoteCol::Interest, moneyCell(txtInterest->text()));
    g.setText(row, NoteCol::Expense, moneyCell(txtFee->text()));
    g.setText(row, NoteCol::ProcAmount, moneyCell(txtAmount->text()));
}

// The note's whole balance leaves the total (the amount differs from it by
// interest and fee).
Money frmPJchange::totalChange() const { return -NoteRegister::cellMoney(cell(NoteCol::Balance)); }

}  // namespace arap
