/*
 * Collects the terms of discounting a note at a bank and supplies them to NoteOperationFrame
 * through its overridden hooks. defaults proposes values for the selected note, leaveField
 * recalculates the net, interest and fee as the user leaves a box, and checkFields refuses input
 * that does not qualify. fillRequest then turns the boxes into the request, while writeCells and
 * totalChange give the register its new cells and the change of its total. No values are kept
 * beside the boxes, so each of these steps parses their text anew.
 */
#include "notes/windows/frmPJtx.h"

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

namespace {

// Counted in bytes by LenByte, not in characters, so a name in Chinese may reach the limit with
// fewer characters than one in Latin letters.
constexpr int kBankLength = 30;

// Punctuation a typed bank name refuses (a name chosen from the list is
// taken as it stands).
bool refusedBankKey(QChar c)
{
    // The gaps between the ranges are deliberate limits of the rule: parentheses (40, 41), the
    // slash (47) and square brackets (91, 93) pass, while the hyphen (45) and the full stop (46)
    // fall in 42 to 46 and are refused.
    const ushort u = c.unicode();
    return (u >= 33 && u <= 39) || (u >= 42 && u <= 46) || (u >= 58 && u <= 64) || u == 92 || (u >= 94 && u <= 96) ||
           u == 124 || u == 126 || u == 127;
}

}  // namespace

frmPJtx::frmPJtx(QWidget* parent) : NoteOperationFrame(kNoteDiscountWord, kNoteDiscountCode, parent)
{
    setObjectName(QStringLiteral("frmPJtx"));
    setWindowTitle(QStringLiteral("票据贴现"));
    failFlags = 48;
    // The maximum set here counts characters. The bank list is built without this helper, and its
    // limit is applied key by key in eventFilter.
    const auto box = [this](const char* name, int length) {
        QLineEdit* e = NewFilterBox(name, this);
        e->setMaxLength(length);
        return e;
    };
    cboBank = NewFilterList("cboBank", this);
    // The list must be editable before lineEdit() is used, because Qt creates the inner editor
    // only then. NoInsert keeps a typed name from being added to the list when Enter is pressed.
    cboBank->setEditable(true);
    cboBank->setInsertPolicy(QComboBox::NoInsert);
    cboBank->lineEdit()->setObjectName(QStringLiteral("cboBankText"));
    txtDate = box("txtDate", 10);
    cmdDate = NewReferButton("cmdDate", this);
    txtRate = box("txtRate", 12);
    txtNet = box("txtNet", 16);
    txtInterest = box("txtInterest", 16);
    txtFee = box("txtFee", 16);
    txtAccount = box("txtAccount", 30);
    cmdAccount = NewReferButton("cmdAccount", this);
    addDateBox(txtDate, cmdDate, QStringLiteral("贴现日期"));
    addAccountBox(txtAccount, cmdAccount);

    auto* g = new QGridLayout;
    g->setColumnStretch(1, 1);
    const auto line = [&](int r, const char* caption, QWidget* e, QWidget* b) {
        addFieldLine(g, r, new QLabel(QString::fromUtf8(caption), this), e, b);
    };
    line(0, "贴现银行", cboBank, nullptr);
    line(1, "贴现日期", txtDate, cmdDate);
    line(2, "贴 现 率", txtRate, new QLabel(QStringLiteral("%"), this));
    line(3, "贴现净额", txtNet, nullptr);
    line(4, "利    息", txtInterest, nullptr);
    line(5, "费    用", txtFee, nullptr);
    line(6, "结算科目", txtAccount, cmdAccount);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addLayout(buttons);
    // Key presses go to the inner editor of an editable list, so the filter has to sit on that
    // editor for the bank rules to see them.
    cboBank->lineEdit()->installEventFilter(this);
}

// Proposes a discount at full balance: the net equals the balance, with no interest and no fee,
// and the rate is left empty. Without a session the bank list and the date stay empty, and
// checkFields asks for the bank.
void frmPJtx::defaults()
{
    cboBank->clear();
    if (HasCurrentSession()) Guarded(windowTitle(), [&] { cboBank->addItems(NoteBanks(CurrentSession())); });
    if (cboBank->count() > 0) cboBank->setCurrentIndex(0);
    else cboBank->setEditText(QString());
    txtDate->setText(HasCurrentSession() ? CheckDateText(CurrentSession().loginDate.toString(kDay), false) : QString());
    txtRate->clear();
    txtNet->setText(NoteRegister::cellMoney(cell(NoteCol::Balance)).toGroupedString(2));
    txtInterest->setText(QStringLiteral("0.00"));
    txtFee->setText(QStringLiteral("0.00"));
    txtAccount->clear();
}

// Only the bank editor is handled here; other events go to the frame. Returning true swallows the
// key. Backspace and keys without text, such as the arrows, are let through before the length
// test, so a full name can still be shortened and walked through.
bool frmPJtx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cboBank->lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            FocusNext(cboBank, this);
            return true;
        }
        if (key->key() == Qt::Key_Backspace) return false;
        if (key->text().isEmpty()) return false;
        if (LenByte(cboBank->currentText()) >= kBankLength) return true;
        if (key->text().size() == 1 && refusedBankKey(key->text().at(0))) return true;
        return false;
    }
    return NoteOperationFrame::eventFilter(watched, event);
}

// Tells the frame which box a refusal belongs to. A field without a box in this window gives null,
// which callers must expect.
QWidget* frmPJtx::fieldWidget(NoteField field) const
{
    switch (field) {
    case NoteField::Bank: return cboBank;
    case NoteField::Date: return txtDate;
    case NoteField::Amount: return txtNet;
    case NoteField::Interest: return txtInterest;
    case NoteField::Fee: return txtFee;
    case NoteField::Account: return txtAccount;
    default: return nullptr;
    }
}

// Rewrites the net with grouping and two decimals, then derives interest and fee from its
// difference to the balance, overwriting what the user typed there. Text that is no amount leaves
// all three boxes as they were, for checkFields to refuse.
void frmPJtx::splitNet()
{
    const std::optional<Money> net = NoteAmountText(txtNet->text());
    if (!net) return;
    txtNet->setText(net->toGroupedString(2));
    const NoteSplit split = SplitAgainstBalance(NoteRegister::cellMoney(cell(NoteCol::Balance)), *net);
    txtInterest->setText(split.interest.toGroupedString(2));
    txtFee->setText(split.fee.toGroupedString(2));
}

bool frmPJtx::leaveField(QLineEdit* box, QWidget*)
{
    if (box == txtDate) {
        // An empty date may be left behind here, so the user can move about freely; the required
        // checks wait for checkFields.
        if (boxText(txtDate).isEmpty()) return true;
        const QString d = CheckDateText(boxText(txtDate), false);
        if (d.isEmpty()) return refuse(QStringLiteral("贴现日期非法"), NoteField::Date);
        txtDate->setText(d);
    } else if (box == txtRate) {
        bool ok = false;
        const double rate = boxText(txtRate).toDouble(&ok);
        // A zero or unreadable rate empties the box, which counts as having no rate. Otherwise the
        // number is written back in short form, so 6.50 becomes 6.5.
        txtRate->setText(ok && rate != 0 ? QString::number(rate) : QString());
        if (boxText(txtRate).isEmpty()) {
            txtNet->setText(cell(NoteCol::Balance));
            return true;
        }
        std::optional<NoteDiscount> d;
        // Only a commercial acceptance bill maps to 51; every other type name is looked up as 50.
        const QString type = cell(NoteCol::TypeName) == QStringLiteral("商业承兑汇票") ? QStringLiteral("51") : QStringLiteral("50");
        Guarded(windowTitle(), [&] { d = NoteDiscountOf(CurrentSession(), type, cell(NoteCol::Number), rate); });
        if (!d) return true;
        // The net must be in its box before splitNet runs, since that method reads the amount from
        // the text.
        txtNet->setText(d->net.toGroupedString(2));
        splitNet();
    } else if (box == txtNet && !boxText(txtNet).isEmpty()) {
        splitNet();
    }
    return true;
}

// Stops at the first failing rule, with the message tied to the field concerned. A discount on the
// signing day itself is accepted. The net must be above zero, whereas interest and fee may be zero
// but not empty, unreadable or negative.
bool frmPJtx::checkFields()
{
    if (cboBank->currentText().trimmed().isEmpty()) return refuse(QStringLiteral("请您输入贴现银行"), NoteField::Bank);
    if (!checkDateChain(txtDate)) return false;
    if (dateOf(txtDate) < normalizedDate(cell(NoteCol::SignDate)))
        return refuse(QStringLiteral("贴现日期应大于等于签发日"), NoteField::Date);
    if (boxText(txtNet).isEmpty()) return refuse(QStringLiteral("请您输入贴现净额"), NoteField::Amount);
    const std::optional<Money> net = NoteAmountText(txtNet->text());
    if (!net || *net <= Money()) return refuse(QStringLiteral("贴现净额应大于0"), NoteField::Amount);
    const std::optional<Money> interest = NoteAmountText(txtInterest->text());
    if (!interest || *interest < Money()) return refuse(QStringLiteral("利息输入不合法"), NoteField::Interest);
    const std::optional<Money> fee = NoteAmountText(txtFee->text());
    if (!fee || *fee < Money()) return refuse(QStringLiteral("费用输入不合法"), NoteField::Fee);
    const NoteRefusal r = CheckNoteAccount(CurrentSession(), txtAccount->text(), DiscountAccountRule());
    return r.refused() ? refuse(r) : true;
}

// Interest, fee and net fall back to zero if their text does not parse, so checkFields has to pass
// first for the amounts to mean anything. An empty rate becomes 0. The settlement voucher type is
// 49 for payables and 48 for receivables.
void frmPJtx::fillRequest(clsNoteCL& request)
{
    const Session s = CurrentSession();
    request.CJsd = std::make_shared<clsDJ>(s);
    request.CJsd->cVouchType = ap() ? QStringLiteral("49") : QStringLiteral("48");
    request.CJsd->cVouchID = txtAccount->text();
    request.cDwCode = cboBank->currentText().trimmed();
    request.iJE = NoteAmountText(txtNet->text()).value_or(Money());
    request.iLX = NoteAmountText(txtInterest->text()).value_or(Money());
    request.iFY = NoteAmountText(txtFee->text()).value_or(Money());
    request.iTXL = boxText(txtRate).toDouble();
    request.cCode = boxText(txtAccount);
    request.dDate = dateOf(txtDate);
}

void frmPJtx::writeCells(NoteRegister& g, int row)
{
    g.setText(row, NoteCol::ProcDate, dateOf(txtDate).toString(kDay));
    g.setText(row, NoteCol::DiscountBank, cboBank->currentText());
    // Without a rate the cell stays empty instead of showing a lone percent sign.
    g.setText(row, NoteCol::DiscountRate, boxText(txtRate).isEmpty() ? QString() : boxText(txtRate) + u'%');
    g.setText(row, NoteCol::Interest, moneyCell(txtInterest->text()));
    g.setText(row, NoteCol::Expense, moneyCell(txtFee->text()));
    g.setText(row, NoteCol::ProcAmount, moneyCell(txtNet->text()));
}

// The signed change of the register's balance total. For a balance of 1000, a net of 980 with a
// fee of 20 gives 0 - 980 - 20 = -1000, and a net of 1010 with interest of 10 gives 10 - 1010 =
// -1000; both take out the whole balance, matching newBalance, which is zero.
Money frmPJtx::totalChange() const
{
    const auto value = [](const QLineEdit* e) { return NoteAmountText(e->text()).value_or(Money()); };
    return value(txtInterest) - value(txtNet) - value(txtFee);
}

}  // namespace arap
