/*
 * Lets a user enter one bad-debt recovery and books it. Start fills the login date and the
 * currencies; after that the customer, date, department and person boxes are checked as focus
 * leaves them, by way of eventFilter and LeaveField. Choosing a receipt in cmdJsd_Click fills
 * number, balance, rate and row version, and locks customer and currency. cmdOk_Click checks the
 * entries again in a fixed order, builds the request and books it. The claim passed to Start is
 * released in finish for the buttons and Esc, and in closeEvent for a window close.
 */
#include "exchange_baddebt/windows/frmBback.h"

#include "platform/db/Error.h"
#include "platform/gl/ZzPub.h"
#include "platform/modal/ScreenRoom.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/Vouchers.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/SuperGrid.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "transfers/TransferHelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

const QString kDay = QStringLiteral("yyyy-MM-dd");
const QString kHint = QStringLiteral("提示");
// Window offsets below are given in twips, 1440 to the inch, which makes 15 to a pixel at 96 dpi.
constexpr int kTwipsPerPixel = 15;

QString boxText(const QLineEdit* e) { return e->text().trimmed(); }

// Null until the globals exist, so callers test the result before using it.
std::shared_ptr<PubSvc> pubSvc() { return hasGlobals() ? globals().gPubSvc : nullptr; }

// An empty result can mean blank text or no service as well as an unknown name. Callers that must
// tell blank apart test the text first, as checkCustomer does.
QString codeOf(PubSvc::Archive archive, const QString& text)
{
    const std::shared_ptr<PubSvc> pub = pubSvc();
    return pub && !text.trimmed().isEmpty() ? pub->CodeName(archive, text.trimmed(), PubSvc::kToCode) : QString();
}

// The person's code as the general ledger's object finds it.
QString personOf(const QString& text)
{
    if (text.trimmed().isEmpty() || !hasGlobals() || !globals().gZzPub) return QString();
    return globals().gZzPub->ZyCheck(text);
}

// A text that CheckDateText turns down gives a null date. The pattern wants slashes and two-digit
// months and days, the form in which CheckDateText is expected to return its result.
QDate dateOf(const QString& text)
{
    const QString checked = CheckDateText(text, false);
    return checked.isEmpty() ? QDate() : QDate::fromString(checked, QStringLiteral("yyyy/MM/dd"));
}

// The login date goes through the same CheckDateText as typed dates, so the box shows one form
// whichever way it was filled.
QString loginDateText() { return CheckDateText(CurrentSession().loginDate.toString(kDay), false); }

// Grouping commas are dropped first: "1,234.50" gives 1234.5. Blank or unreadable text gives 0,
// which cmdOk_Click takes as a missing rate.
double valueOf(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

// Amounts are parsed as Money and not through double, then rounded to two places: "1,234.567"
// gives 1234.57. Unreadable text gives a zero amount.
Money moneyOf(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    return Money::parse(t).value_or(Money()).rounded(2);
}

}  // namespace

// ---------------------------------------------------------------- frmBback

frmBback::frmBback(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBback"));
    setWindowTitle(QStringLiteral("坏账收回"));
    setProperty("HelpContextID", kRecoveryHelpId);
    // Fixed, without a control box: the dialog ends through its buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    const char* names[6] = {"Edit1_0", "Edit1_1", "Edit1_2", "Edit1_3", "Edit1_4", "Edit1_5"};
    for (int i = 0; i < 6; ++i) Edit1[size_t(i)] = NewFilterBox(names[i], this);
    Edit1[2]->setAlignment(Qt::AlignRight);
    cmdCust = NewReferButton("cmdCust", this);
    cmdDate = NewReferButton("cmdDate", this);
    cmdDept = NewReferButton("cmdDept", this);
    cmdPerson = NewReferButton("cmdPerson", this);
    cmdJsd = NewReferButton("cmdJsd", this);
    Combo1 = NewFilterList("Combo1", this);
    edtRate = NewFilterBox("edtRate", this);
    auto* head = new QGridLayout;
    head->setColumnStretch(1, 1);
    head->setColumnStretch(4, 1);
    AddFilterRow(head, QStringLiteral("客    户"), Edit1[0], cmdCust, Edit1[1], cmdDate, QStringLiteral("日    期"));
    AddFilterRow(head, QStringLiteral("币    种"), Combo1, nullptr, edtRate, nullptr, QStringLiteral("汇    率"));
    AddFilterRow(head, QStringLiteral("金    额"), Edit1[2], nullptr, Edit1[3], cmdDept, QStringLiteral("部    门"));
    AddFilterRow(head, QStringLiteral("业 务 员"), Edit1[4], cmdPerson, Edit1[5], cmdJsd, QStringLiteral("结算单号"));

    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one. Here Enter moves to the next field, see eventFilter.
        b->setAutoDefault(false);
        return b;
    };
    cmdOk = button("cmdOk", "确定");
    cmdCancel = button("cmdCancel", "取消");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(head, 1);
    layout->addLayout(buttons);

    connect(cmdCust, &QToolButton::clicked, this, [this] { ReferArchiveBox(Edit1[0], kReferCustomers); });
    connect(cmdDate, &QToolButton::clicked, this, [this] {
        ReferDate(Edit1[1], QStringLiteral("收回日期"));
        // The picked date is rewritten in its checked form. If the check gives nothing the box
        // keeps its text, and the refocus means LeaveField will test it.
        const QString d = CheckDateText(boxText(Edit1[1]), false);
        if (!d.isEmpty()) Edit1[1]->setText(d);
        Edit1[1]->setFocus();
    });
    connect(cmdDept, &QToolButton::clicked, this, [this] { ReferArchiveBox(Edit1[3], kReferDepartments); });
    connect(cmdPerson, &QToolButton::clicked, this, [this] { ReferArchiveBox(Edit1[4], kReferPersons); });
    connect(cmdJsd, &QToolButton::clicked, this, [this] { cmdJsd_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // The activated signal comes from a user's choice and not from setCurrentIndex, so
    // preselecting a currency in code does not run Combo1_Click and wipe the rate.
    connect(Combo1, &QComboBox::activated, this, [this](int) { Combo1_Click(); });
    for (QLineEdit* box : Edit1) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this] { updateJsd(); });
    }
    edtRate->installEventFilter(this);
    Combo1->installEventFilter(this);
}

frmBback::~frmBback() = default;

// Must run before the dialog is shown: it takes over the claim and sets the fixed size and
// position.
void frmBback::Start(TaskClaim claim)
{
    m_claim = std::move(claim);
    setWindowIcon(ModuleIcon(QStringLiteral("AR")));
    Edit1[1]->setText(loginDateText());
    Combo1->clear();
    // A failure leaves the list empty; 确定 then takes the local currency.
    Guarded(windowTitle(), [&] { Combo1->addItems(ExchComboEntries(false)); });
    // With no entries the index is -1 and the current text is empty, which localCurrency counts as
    // local.
    Combo1->setCurrentIndex(Combo1->count() > 0 ? 0 : -1);
    showButtonOf(nullptr);
    updateJsd();
    // The reference buttons were just shown or hidden, so the layout is activated again before the
    // size hint is read. The width is at least 640 pixels.
    layout()->activate();
    adjustSize();
    setFixedSize(qMax(sizeHint().width(), 640), sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

// A blank choice counts as the local currency, so no rate is demanded for it.
bool frmBback::localCurrency() const
{
    const QString c = Combo1->currentText().trimmed();
    return c.isEmpty() || c == CurrentSession().localCurrency;
}

// A local amount needs no rate, so an old one is removed. Switching to a foreign currency leaves
// the typed rate alone.
void frmBback::Combo1_Click()
{
    if (localCurrency()) edtRate->clear();
}

// Receipts are looked up per customer, so the button stays disabled while the customer box is
// blank.
void frmBback::updateJsd() { cmdJsd->setEnabled(!boxText(Edit1[0]).isEmpty()); }

// The result is false in all cases, so that a check can show its message and fail in one return
// statement. With a null focus the focus is not moved here.
bool frmBback::refuse(QWidget* focus, const QString& text)
{
    SysMsgBox(text, mb::Information);
    if (focus) focus->setFocus();
    return false;
}

// Emptying the box also frees the user: a blank box passes checkCustomer and checkDepartment, so
// the focus can move on without the same refusal again.
bool frmBback::refuseRight(QLineEdit* box, const QString& text)
{
    PlainMsgBox(text, kHint, mb::Information);
    box->clear();
    box->setFocus();
    return false;
}

// A blank box passes, since cmdOk_Click has its own test for a missing customer. Otherwise the
// text must resolve to a code and PartnerRight must answer -1; other answers are refused. On
// leaving the field the text is replaced by the code, at confirm it is not.
bool frmBback::checkCustomer(QLineEdit* box, bool atConfirm)
{
    const QString text = boxText(box);
    if (text.isEmpty()) return true;
    const QString code = codeOf(PubSvc::Archive::Customer, text);
    if (code.isEmpty()) return refuse(box, QStringLiteral("客户") + text + QStringLiteral("不存在"));
    const std::shared_ptr<PubSvc> pub = pubSvc();
    if (pub && pub->PartnerRight(code, QStringLiteral("W")) != -1) return refuseRight(box, QStringLiteral("您没有使用该客户的权限。"));
    // A picked receipt keeps the customer as it was taken.
    if (!atConfirm) box->setText(code);
    return true;
}

// Works like checkCustomer, but cmdOk_Click adds no test for a blank box, so the department is
// optional.
bool frmBback::checkDepartment(QLineEdit* box, bool atConfirm)
{
    const QString text = boxText(box);
    if (text.isEmpty()) return true;
    const QString code = codeOf(PubSvc::Archive::Department, text);
    if (code.isEmpty()) return refuse(box, QStringLiteral("部门") + text + QStringLiteral("不存在"));
    const std::shared_ptr<PubSvc> pub = pubSvc();
    if (pub && pub->DeptRight(code, QStringLiteral("W")) != -1) return refuseRight(box, QStringLiteral("您没有使用该部门的权限。"));
    if (!atConfirm) box->setText(code);
    return true;
}

// The customer, date, department and person boxes are checked and, when accepted, rewritten in
// normal form. The amount and receipt boxes pass untouched; the receipt is examined in
// cmdOk_Click.
bool frmBback::LeaveField(QWidget* field, QWidget* next)
{
    // A refusal's message box takes the focus itself and would bring the check back in here, which
    // m_leaving prevents. Cancel must work with a wrong value in the field, and the field's own
    // button is about to replace that value.
    if (m_leaving || next == cmdCancel || (next && next == buttonOf(field))) return true;
    m_leaving = true;
    // The destructor clears the flag on the early returns below too; a flag left set would switch
    // off all later checks.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_leaving};
    auto* box = qobject_cast<QLineEdit*>(field);
    if (!box) return true;
    const QString text = boxText(box);
    bool ok = true;
    if (box == Edit1[0]) {
        // If the check cannot run, the field counts as refused.
        if (!Guarded(windowTitle(), [&] { ok = checkCustomer(box, false); })) return false;
    } else if (box == Edit1[1]) {
        if (text.isEmpty()) return true;
        const QString d = CheckDateText(text, false);
        if (d.isEmpty()) return refuse(box, QStringLiteral("日期非法"));
        box->setText(d);
    } else if (box == Edit1[3]) {
        if (!Guarded(windowTitle(), [&] { ok = checkDepartment(box, false); })) return false;
    } else if (box == Edit1[4]) {
        if (text.isEmpty()) return true;
        QString code;
        if (!Guarded(windowTitle(), [&] { code = personOf(text); })) return false;
        if (code.isEmpty()) return refuse(box, QStringLiteral("业务员") + text + QStringLiteral("不存在"));
        box->setText(code);
    }
    return ok;
}

// The customer box may still hold a name, so it is resolved to a code before the receipts are
// read.
void frmBback::cmdJsd_Click()
{
    const Session s = CurrentSession();
    QString customer;
    Guarded(windowTitle(), [&] { customer = codeOf(PubSvc::Archive::Customer, boxText(Edit1[0])); });
    if (customer.isEmpty()) {
        refuse(nullptr, QStringLiteral("请输入客户！"));
        return;
    }
    std::vector<RecoveryReceipt> receipts;
    if (!Guarded(windowTitle(), [&] { receipts = RecoveryReceipts(s, customer, Combo1->currentText()); })) return;
    if (receipts.empty()) {
        refuse(nullptr, kRecoveryNoReceipts);
        return;
    }
    if (Combo1->currentText().trimmed().isEmpty() && Combo1->count() > 0) Combo1->setCurrentIndex(0);
    frmKmRef list(this);
    list.setWindowTitle(QStringLiteral("收款单参照"));
    list.SetReceipts(receipts);
    // The list opens 212 pixels right of and 192 below this dialog's corner (3180 / 15 and 2880 /
    // 15).
    MoveWithinScreen(list, frameGeometry().topLeft() + QPoint(3180 / kTwipsPerPixel, 2880 / kTwipsPerPixel));
    ShowModal(&list);
    if (list.picked()) {
        Edit1[5]->setText(list.number());
        Edit1[2]->setText(list.balance());
        // The receipt was listed for this customer and currency, so both are locked to keep them
        // matching it. Cancelling the list on a later visit unlocks them.
        Edit1[0]->setEnabled(false);
        Combo1->setEnabled(false);
        RecoveryPick pick;
        if (Guarded(windowTitle(), [&] { pick = PickedReceipt(s, list.number()); }) && pick.found) {
            // A zero rate is shown as blank, which makes cmdOk_Click ask for one if the currency
            // is foreign. Twelve significant digits without padding: 7.1 shows as "7.1".
            edtRate->setText(pick.rate == 0 ? QString() : QString::number(pick.rate, 'g', 12));
            m_version = pick.version;
        }
        // Kept apart from the box, which stays editable, so cmdOk_Click can tell whether the
        // number there is still the picked one.
        m_pickedNumber = list.number();
    } else if (list.cancelled()) {
        Edit1[5]->clear();
        Edit1[2]->clear();
        Edit1[0]->setEnabled(true);
        Combo1->setEnabled(true);
    }
}

// The order is date, customer, rate, receipt, rights, then request and booking. A failed step
// returns with the dialog open and the entries in place.
void frmBback::cmdOk_Click()
{
    const Session s = CurrentSession();
    QLineEdit* date = Edit1[1];
    if (boxText(date).isEmpty()) date->setText(loginDateText());
    const QDate day = dateOf(boxText(date));
    TransferDateWords words;
    words.notInYear = QStringLiteral("收回日期应在本会计年内");
    words.beforeStart = QStringLiteral("收回日期应大于等于系统启用日期");
    words.closed = QStringLiteral("收回日期所在月已结账，请重新输入日期");
    words.afterLogin = QStringLiteral("收回日期应小于当前业务日期");
    // A check that fails to run stops 确定 with its description.
    TransferAnswer dateAnswer;
    if (!Guarded(windowTitle(), [&] { dateAnswer = CheckTransferDate(s, day, words, QString(), QStringLiteral("AR")); })) return;
    if (!dateAnswer.ok) {
        refuse(date, dateAnswer.text);
        return;
    }
    date->setText(CheckDateText(boxText(date), false));
    if (boxText(Edit1[0]).isEmpty()) {
        refuse(Edit1[0], QStringLiteral("请您输入客户名称"));
        return;
    }
    // valueOf gives 0 for blank and unreadable text too, so "abc" is refused here just like "0".
    if (!localCurrency() && valueOf(edtRate->text()) == 0) {
        refuse(edtRate, QStringLiteral("请您输入汇率"));
        return;
    }
    if (Combo1->currentText().trimmed().isEmpty() && Combo1->count() > 0) Combo1->setCurrentIndex(0);
    const QString receipt = boxText(Edit1[5]);
    if (receipt.isEmpty()) {
        refuse(Edit1[5], QStringLiteral("请您输入结算单号"));
        return;
    }
    QString refusal;
    // The number can be typed without the list, so the receipt is tested here against the chosen
    // currency. An empty answer means no objection.
    if (!Guarded(windowTitle(), [&] { refusal = RecoveryReceiptRefusal(s, receipt, Combo1->currentText()); })) return;
    if (!refusal.isEmpty()) {
        refuse(Edit1[5], refusal);
        return;
    }
    // The write rights again: a field may have been filled by its button.
    bool allowed = false;
    // The && stops at the first refusal, so the user sees one message and the focus stays on the
    // field it concerns.
    if (!Guarded(windowTitle(), [&] { allowed = checkCustomer(Edit1[0], true) && checkDepartment(Edit1[3], true); })) return;
    if (!allowed) return;

    RecoveryHead head;
    clsHzsh request;
    // The lookups run under one guard: if one of them fails, built is false and nothing is booked.
    // Customer and department are resolved again because their boxes may still hold names.
    const bool built = Guarded(windowTitle(), [&] {
        head.customer = codeOf(PubSvc::Archive::Customer, boxText(Edit1[0]));
        head.department = codeOf(PubSvc::Archive::Department, boxText(Edit1[3]));
        head.person = personOf(boxText(Edit1[4]));
        head.currency = Combo1->currentText().trimmed();
        head.rate = valueOf(edtRate->text());
        head.date = dateOf(boxText(date));
        head.amount = moneyOf(Edit1[2]->text());
        head.receipt = receipt;
        // Only the receipt picked carries its version: another number typed
        // over it is one the posting must refuse.
        head.version = receipt == m_pickedNumber.trimmed() ? m_version : QString();
        request = RecoveryRequest(s, head);
    });
    if (!built) return;
    const RecoveryBooking b = BookRecovery(s, request);
    // An empty number is the sign of failure. The dialog then stays open, so the entries can be
    // corrected and confirmed again.
    if (b.number.isEmpty()) {
        SysMsgBox(b.error.isEmpty() ? QStringLiteral("记账失败") : b.error, mb::Information);
        return;
    }
    // The recovery is already booked at this point. Declining the voucher, or a failure while
    // making it, does not undo that, and the dialog closes as accepted.
    if (SysMsgBox(QStringLiteral("是否立即制单"), mb::Question | mb::YesNo) == mb::IdYes)
        Guarded(windowTitle(), [&] { MakeProcPZ(QStringLiteral("9H"), b.number, QString()); });
    finish(QDialog::Accepted);
}

void frmBback::cmdCancel_Click() { finish(QDialog::Rejected); }

// The claim is released here because done() does not run this class's closeEvent.
void frmBback::finish(int result)
{
    m_claim.release();
    m_closed = true;
    done(result);
}

// The amount, the rate and the currency list have no button and give null.
QToolButton* frmBback::buttonOf(const QObject* field) const
{
    if (field == Edit1[0]) return cmdCust;
    if (field == Edit1[1]) return cmdDate;
    if (field == Edit1[3]) return cmdDept;
    if (field == Edit1[4]) return cmdPerson;
    if (field == Edit1[5]) return cmdJsd;
    return nullptr;
}

// Passing null hides the four field buttons, since none of them equals the null that buttonOf then
// returns.
void frmBback::showButtonOf(const QObject* field)
{
    // The receipt's button stays; the others show with their field.
    for (QToolButton* b : {cmdCust, cmdDate, cmdDept, cmdPerson}) b->setVisible(b == buttonOf(field));
    cmdJsd->setVisible(true);
}

bool frmBback::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::FocusIn && field) {
        showButtonOf(field);
    } else if (event->type() == QEvent::FocusOut && qobject_cast<QLineEdit*>(watched)) {
        // Qt has already set the new focus widget when FocusOut arrives, so this is where the
        // focus is going. It is null when it leaves the application.
        QWidget* next = QApplication::focusWidget();
        // The button stays visible when the focus moves to it; hiding it then would lose the click
        // that is under way.
        if (LeaveField(field, next) && next != buttonOf(field)) showButtonOf(nullptr);
    } else if (event->type() == QEvent::KeyPress) {
        if (PressButtonOnF2(watched, event,
                            {{Edit1[0], cmdCust}, {Edit1[1], cmdDate}, {Edit1[3], cmdDept}, {Edit1[4], cmdPerson},
                             {Edit1[5], cmdJsd}}))
            return true;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter walks through the fields, and returning true keeps the key from reaching the
            // dialog.
            FocusNext(field, this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmBback::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(this, kRecoveryHelpId);
        event->accept();
        return;
    }
    // Esc takes the cancel path and not QDialog's own reject, so that the claim is released and
    // closed() turns true.
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Covers a close that comes from the window system and does not pass through finish.
void frmBback::closeEvent(QCloseEvent* event)
{
    m_claim.release();
    m_closed = true;
    QDialog::closeEvent(event);
}

void RegisterRecoveryWindows(WindowRegistry& registry)
{
    // The dialog adopts the request's claim and lives on the stack, which works because ShowModal
    // returns only when the dialog has ended. Its result becomes the command's result.
    registry.add(QStringLiteral("frmBback"), [](const WindowRequest& r) {
        frmBback w;
        w.Start(TaskClaim::adopt(r.claim));
        return ShowModal(&w);
    });
}

}  // namespace arap
