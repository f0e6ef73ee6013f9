/*
 * Lets the user enter the return of an endorsed note and turns the entries into a payable to the
 * endorsee. defaults fills the fields from the session and the register row, and leaveField checks
 * a single field when the focus moves on. checkFields checks the whole entry, and fillRequest then
 * reads the same fields into the request. newBalance and writeCells supply the figures that go
 * back to the register row. The fields themselves are the shared state, so fillRequest relies on
 * what checkFields has accepted.
 */
#include "notes/windows/frmPJTP.h"

#include "notes/NoteEndorsement.h"
#include "notes/windows/NoteRegister.h"
#include "notes/windows/NoteWindowKit.h"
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

frmPJTP::frmPJTP(QWidget* parent) : NoteOperationFrame(kNoteReturnWord, kNoteReturnCode, parent)
{
    setObjectName(QStringLiteral("frmPJTP"));
    setWindowTitle(QStringLiteral("票据退票"));
    edtDate = NewFilterBox("edtDate", this);
    edtDate->setMaxLength(10);
    cmdDate = NewReferButton("cmdDate", this);
    edtDw = NewFilterBox("edtDw", this);
    edtDw->setMaxLength(60);
    edtAmount = NewFilterBox("edtAmount", this);
    edtAmount->setMaxLength(16);
    cmbType = NewFilterList("cmbType", this);
    cmbType->installEventFilter(this);
    edtKm = NewFilterBox("edtKm", this);
    edtKm->setMaxLength(30);
    cmdKm = NewReferButton("cmdKm", this);
    addDateBox(edtDate, cmdDate, QStringLiteral("退票日期"));
    addAccountBox(edtKm, cmdKm);

    auto* g = new QGridLayout;
    g->setColumnStretch(1, 1);
    const auto line = [&](int r, const char* caption, QWidget* e, QWidget* b) {
        addFieldLine(g, r, new QLabel(QString::fromUtf8(caption), this), e, b);
    };
    line(0, "退票日期", edtDate, cmdDate);
    line(1, "退票单位", edtDw, nullptr);
    line(2, "退票金额", edtAmount, nullptr);
    line(3, "应付单类型", cmbType, nullptr);
    line(4, "应付单科目", edtKm, cmdKm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addLayout(buttons);
    // The endorsee's full name fits.
    setMinimumWidth(320);
}

// Without a session the date, the unit and the type list stay empty, while the amount still comes
// from the register row.
void frmPJTP::defaults()
{
    const bool session = HasCurrentSession();
    edtDate->setText(session ? CurrentSession().loginDate.toString(kDay) : QString());
    edtDw->clear();
    if (session)
        Guarded(windowTitle(), [&] {
            const Session s = CurrentSession();
            edtDw->setText(EndorseeName(s, GetEndorseeUnit(s, cell(NoteCol::AutoId).toLongLong())));
        });
    edtAmount->setText(NoteRegister::cellMoney(cell(NoteCol::ProcAmount)).toGroupedString(2));
    cmbType->clear();
    // Cleared before the read, so a read that brings nothing leaves an empty list and not the
    // types of an earlier call.
    m_types.clear();
    if (session) Guarded(windowTitle(), [&] { m_types = ReturnPayableTypes(CurrentSession()); });
    // The code travels as item data beside the shown name; fillRequest takes it from currentData.
    for (const auto& [code, name] : m_types) cmbType->addItem(name, code);
    // Qt selects the first item added to an empty list. Going back to -1 shows that nothing is
    // chosen yet, and confirmPosting depends on that.
    cmbType->setCurrentIndex(-1);
    edtKm->clear();
}

QWidget* frmPJTP::fieldWidget(NoteField field) const
{
    switch (field) {
    case NoteField::Date: return edtDate;
    case NoteField::Unit: return edtDw;
    case NoteField::Amount: return edtAmount;
    case NoteField::Account: return edtKm;
    default: return nullptr;
    }
}

// Empty fields pass here, so the user can move freely; checkFields deals with them. A valid date
// is rewritten in the form CheckDateText returns.
bool frmPJTP::leaveField(QLineEdit* box, QWidget*)
{
    if (box == edtDate && !boxText(edtDate).isEmpty()) {
        const QString d = CheckDateText(boxText(edtDate), false);
        if (d.isEmpty()) return refuse(QStringLiteral("日期非法"), NoteField::Date);
        edtDate->setText(d);
    } else if (box == edtKm && !boxText(edtKm).isEmpty() && HasCurrentSession()) {
        NoteRefusal r;
        if (!Guarded(windowTitle(), [&] { r = CheckReturnAccount(CurrentSession(), edtKm->text()); })) return false;
        if (r.refused()) return refuse(r);
    }
    return true;
}

// The first refusal ends the checks. An empty date is not refused but replaced by the login date,
// and then runs through the same checks as a typed one.
bool frmPJTP::checkFields()
{
    const Session s = CurrentSession();
    if (boxText(edtDate).isEmpty()) edtDate->setText(s.loginDate.toString(kDay));
    if (!checkDateChain(edtDate)) return false;
    const QDate d = dateOf(edtDate);
    // The same day passes: for a note signed on the 5th, a return on the 5th is accepted and one
    // on the 4th is refused.
    if (d < normalizedDate(cell(NoteCol::SignDate))) return refuse(QStringLiteral("退票日期应大于等于签发日"), NoteField::Date);
    if (d < normalizedDate(cell(NoteCol::ReceiptDate)))
        return refuse(QStringLiteral("退票日期应大于等于收到日期"), NoteField::Date);
    // A negative return would create a negative payable.
    const std::optional<Money> amount = NoteAmountText(edtAmount->text());
    // An unreadable text gives no amount and must be caught before the comparison reads the value.
    if (boxText(edtAmount).isEmpty() || !amount || *amount <= Money())
        return refuse(QStringLiteral("请您输入退票金额"), NoteField::Amount);
    // The payable needs its vendor.
    if (EndorseeCode(s, edtDw->text()).isEmpty()) return refuse(QStringLiteral("退票单位不存在"), NoteField::Unit);
    // Repeated here because leaveField lets an empty account through.
    const NoteRefusal r = CheckReturnAccount(s, edtKm->text());
    return r.refused() ? refuse(r) : true;
}

// Takes the first type when the user chose none. An empty list stays at -1, and fillRequest then
// passes an empty type code.
bool frmPJTP::confirmPosting()
{
    if (cmbType->currentIndex() < 0 && cmbType->count() > 0) cmbType->setCurrentIndex(0);
    return true;
}

void frmPJTP::fillRequest(clsNoteCL& request)
{
    const Session s = CurrentSession();
    const Money amount = amountOf(edtAmount);
    auto payable = std::make_shared<clsDJ>(s);
    payable->cDwCode = EndorseeCode(s, edtDw->text());
    payable->iAmount = payable->iAmount_f = amount;
    payable->cVouchType = cmbType->currentData().toString();
    request.CApVouchs->Add(payable);
    request.iJE = amount;
    // Two parties are involved: the payable carries the endorsee, the request itself the customer
    // behind the row's unit.
    request.cDwCode = NoteUnitCustomerCode(s, cell(NoteCol::Unit));
    request.dDate = dateOf(edtDate);
    // request.cNote must already be set, as its type is read here.
    request.cDigest = NoteBillStyleOf(s, cell(NoteCol::Number), request.cNote->cVouchType).digest;
    request.cCode = boxText(edtKm);
}

// The whole return amount becomes the note's open balance; totalChange in the header reports the
// same figure.
Money frmPJTP::newBalance() const { return amountOf(edtAmount); }

void frmPJTP::writeCells(NoteRegister& g, int row)
{
    g.setText(row, NoteCol::ProcName, QStringLiteral("票据退票"));
    g.setText(row, NoteCol::ProcDate, CheckDateText(dateOf(edtDate).toString(kDay), false));
    g.setText(row, NoteCol::Interest, QStringLiteral("0.00"));
    g.setText(row, NoteCol::Expense, QStringLiteral("0.00"));
    g.setText(row, NoteCol::ProcAmount, moneyCell(edtAmount->text()));
}

}  // namespace arap
