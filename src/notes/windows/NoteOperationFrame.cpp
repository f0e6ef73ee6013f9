#include "notes/windows/NoteOperationFrame.h"

#include "notes/windows/NoteRegister.h"
#include "notes/windows/frmPJBack.h"
#include "notes/windows/frmPJTP.h"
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

constexpr qint64 kHelpAr = 34004001;
constexpr qint64 kHelpAp = 35004001;
constexpr int kAccountRefer = 3;
const QString kDay = QStringLiteral("yyyy-MM-dd");

QString boxText(const QLineEdit* e) { return e->text().trimmed(); }

QDate normalizedDate(const QString& text)
{
    return QDate::fromString(CheckDateText(text.trimmed(), false), QStringLiteral("yyyy/MM/dd"));
}

}  // namespace

NoteOperationFrame::NoteOperationFrame(const QString& word, const QString& code, QWidget* parent)
    : QDialog(parent), m_word(word), m_code(code)
{
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdOK, cmdCancel}) b->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

NoteOperationFrame::~NoteOperationFrame() { release(); }

void NoteOperationFrame::Start()
{
    // The discount window always carries the receivables' icon.
    setWindowIcon(ModuleIcon(m_code == QLatin1String("9D") ? QStringLiteral("AR") : m_sysId));
    setProperty("HelpContextID", ap() ? kHelpAp : kHelpAr);
    cmdOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cmdCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    for (const auto& [box, button] : m_pairs) {
        button->setIcon(style()->standardIcon(m_calendars.contains(box) ? QStyle::SP_FileDialogDetailedView
                                                                         : QStyle::SP_FileDialogContentsView));
        button->setVisible(false);
    }
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);
    defaults();
}

void NoteOperationFrame::addDateBox(QLineEdit* box, QToolButton* button, const QString& calendarCaption)
{
    m_pairs.append({box, button});
    m_calendars.insert(box, calendarCaption);
    connect(button, &QToolButton::clicked, this, [this, box] { referOf(box); });
}

void NoteOperationFrame::addFieldLine(QGridLayout* grid, int row, QWidget* caption, QWidget* field, QWidget* beside)
{
    grid->addWidget(caption, row, 0);
    auto* h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(field, 1);
    if (beside) h->addWidget(beside);
    grid->addLayout(h, row, 1);
}

void NoteOperationFrame::addAccountBox(QLineEdit* box, QToolButton* button)
{
    m_pairs.append({box, button});
    m_accounts.append(box);
    connect(button, &QToolButton::clicked, this, [this, box] { referOf(box); });
}

void NoteOperationFrame::showButtonOf(const QLineEdit* box)
{
    for (const auto& [b, button] : m_pairs) button->setVisible(b == box);
}

void NoteOperationFrame::referOf(QLineEdit* box)
{
    if (m_calendars.contains(box)) {
        if (ReferDate(box, m_calendars.value(box))) leaveField(box, nullptr);
    } else if (m_accounts.contains(box)) {
        QString text = boxText(box);
        Guarded(windowTitle(), [&] {
            if (ReferCore(kAccountRefer, text)) box->setText(text);
        });
        box->setFocus();
    }
}

bool NoteOperationFrame::leaveField(QLineEdit*, QWidget*) { return true; }

bool NoteOperationFrame::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusIn) {
        showButtonOf(box);
    } else if (box && event->type() == QEvent::FocusOut && !m_leaving) {
        QWidget* next = QApplication::focusWidget();
        bool own = false;
        for (const auto& [b, button] : m_pairs) own = own || (b == box && next == button);
        if (!own && next != cmdCancel) {
            m_leaving = true;
            const bool ok = leaveField(box, next);
            m_leaving = false;
            if (ok) showButtonOf(nullptr);
        }
    } else if ((box || qobject_cast<QComboBox*>(watched)) && event->type() == QEvent::KeyPress) {
        if (PressButtonOnF2(watched, event, m_pairs)) return true;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FocusNext(static_cast<QWidget*>(watched), this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool NoteOperationFrame::refuse(const NoteRefusal& r)
{
    SysMsgBox(r.text, r.flags);
    if (QWidget* w = fieldWidget(r.focus)) {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w)) showButtonOf(e);
    }
    return false;
}

bool NoteOperationFrame::refuse(const QString& text, NoteField field, int flags) { return refuse(NoteRefusal{text, flags, field}); }

QDate NoteOperationFrame::dateOf(const QLineEdit* box) const
{
    if (boxText(box).isEmpty()) return HasCurrentSession() ? CurrentSession().loginDate : QDate();
    return normalizedDate(box->text());
}

bool NoteOperationFrame::checkDateChain(QLineEdit* box)
{
    if (boxText(box).isEmpty()) box->setText(CheckDateText(CurrentSession().loginDate.toString(kDay), false));
    const NoteRefusal r = CheckNoteOperationDate(CurrentSession(), m_word, dateOf(box));
    return r.refused() ? refuse(r) : true;
}

int NoteOperationFrame::row() const { return m_register ? m_register->currentRow() : 0; }

QString NoteOperationFrame::cell(int col) const { return row() > 0 ? m_register->text(row(), col) : QString(); }

QString NoteOperationFrame::operatorName() const
{
    const Session s = CurrentSession();
    return s.operatorName.isEmpty() ? s.operatorId : s.operatorName;
}

QString NoteOperationFrame::moneyCell(const QString& typed)
{
    if (typed.trimmed().isEmpty()) return QString();
    return NoteAmountText(typed).value_or(Money()).toGroupedString(2);
}

void NoteOperationFrame::OkClick()
{
    if (!cmdOK->isEnabled() || !HasCurrentSession() || !m_register || row() < 1) return;
    bool passed = false;
    if (!Guarded(windowTitle(), [&] { passed = checkFields(); }) || !passed) return;
    post();
}

void NoteOperationFrame::post()
{
    cmdOK->setEnabled(false);
    bool go = false;
    if (!Guarded(windowTitle(), [&] { go = confirmPosting(); }) || !go) {
        reject();
        return;
    }
    const Session s = CurrentSession();
    clsNoteCL request(s);
    request.cNote = noteReference(s, *m_register, row());
    NotePostAnswer a;
    const bool ran = Guarded(windowTitle(), [&] {
        fillRequest(request);
        a = PostNoteOperation(s, m_code, request);
    });
    afterPosting();
    if (!ran || !a.posted()) {
        SysMsgBox(a.reason.isEmpty() ? QStringLiteral("记账失败!") : QStringLiteral("记账失败!\n") + a.reason, failFlags);
        reject();
        return;
    }
    finishPosted(a.number);
}

void NoteOperationFrame::finishPosted(const QString& number)
{
    if (!number.isEmpty() && SysMsgBox(QStringLiteral("是否立即制单"), mb::Question | mb::YesNo) == mb::IdYes)
        Guarded(windowTitle(), [&] { MakeProcPZ(m_code, number, QString()); });
    QString version;
    if (readsVersion())
        Guarded(windowTitle(), [&] { version = NoteVersionText(CurrentSession(), cell(NoteCol::AutoId).toLongLong()); });
    refresh(version);
    accept();
}

std::shared_ptr<clsDJ> NoteOperationFrame::noteReference(const Session& s, const NoteRegister& g, int row)
{
    auto note = std::make_shared<clsDJ>(s);
    note->cFlag = s.sysId();
    note->cVouchID = g.text(row, NoteCol::Number);
    note->cVouchType = g.text(row, NoteCol::TypeName) == QStringLiteral("商业承兑汇票") ? QStringLiteral("51") : QStringLiteral("50");
    return note;
}

// The processing written into the register: a note already showing a
// processing gets a new row, every row of the note the new balance.
void NoteOperationFrame::refresh(const QString& version)
{
    NoteRegister& g = *m_register;
    int current = row();
    const QString balance = newBalance().toGroupedString(2);
    const Money change = totalChange();
    if (!g.text(current, NoteCol::ProcName).isEmpty()) {
        const QString type = g.text(current, NoteCol::TypeName);
        const QString number = g.text(current, NoteCol::Number);
        const int added = g.appendRow();
        for (int r = 1; r < added; ++r) {
            if (g.text(r, NoteCol::TypeName) != type || g.text(r, NoteCol::Number) != number) continue;
            g.setText(r, NoteCol::Balance, balance);
            if (readsVersion() && versionOnEveryRow()) g.setText(r, NoteCol::Version, version);
        }
        if (readsVersion()) g.setText(current, NoteCol::Version, version);
        for (int c = NoteCol::ReceiptDate; c <= NoteCol::Person; ++c) g.setText(added, c, g.text(current, c));
        g.setText(added, NoteCol::AutoId, g.text(current, NoteCol::AutoId));
        g.setText(added, NoteCol::Version, g.text(current, NoteCol::Version));
        g.setText(current, NoteCol::Balance, balance);
        g.setCurrentRow(added);
        current = added;
    }
    g.setText(current, NoteCol::Balance, balance);
    g.setText(current, NoteCol::ProcName, m_word);
    g.setText(current, NoteCol::ProcOperator, operatorName());
    writeCells(g, current);
    if (readsVersion()) g.setText(current, NoteCol::Version, version);
    g.moveCurrentRow();
    g.setBalanceTotal(g.balanceTotal() + change);
}

void NoteOperationFrame::closeEvent(QCloseEvent* event)
{
    release();
    QDialog::closeEvent(event);
}

void NoteOperationFrame::done(int r)
{
    release();
    QDialog::done(r);
}

// Closing gives back the note's lock; the register releases it once
// more after the window, which does no harm.
void NoteOperationFrame::release()
{
    if (m_released) return;
    m_released = true;
    if (m_autoId == 0 || m_noteType.isEmpty() || !HasCurrentSession()) return;
    Guarded(windowTitle(), [&] { UnlockDoc(m_noteType, QString::number(m_autoId)); });
}

// --- settlement ----------------------------------------------------------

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

bool frmPJsettle::leaveField(QLineEdit* box, QWidget*)
{
    if (box == txtDate) {
        if (boxText(txtDate).isEmpty()) return true;
        const QString d = CheckDateText(boxText(txtDate), false);
        if (d.isEmpty()) return refuse(QStringLiteral("结算日期非法"), NoteField::Date);
        txtDate->setText(d);
    } else if (box == txtAmount) {
        const QString t = boxText(txtAmount);
        if (const std::optional<Money> m = NoteAmountText(t); m && !t.isEmpty()) txtAmount->setText(m->toString(2));
    }
    return true;
}

bool frmPJsettle::checkFields()
{
    const Session s = CurrentSession();
    if (!checkDateChain(txtDate)) return false;
    if (dateOf(txtDate) < normalizedDate(cell(NoteCol::SignDate))) {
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
    const std::optional<Money> stored = NoteStoredBalance(s, id);
    // A note gone meanwhile is refused by the posting itself.
    m_balance = SettledBalance(stored.value_or(NoteRegister::cellMoney(cell(NoteCol::Balance))), *amount, *interest, *fee);
    if (stored && !SettledBalanceAccepted(m_balance))
        return refuse(QStringLiteral("结算金额-利息+费用应小于等于余额") + stored->toGroupedString(2), NoteField::None);
    return true;
}

void frmPJsettle::fillRequest(clsNoteCL& request)
{
    request.iJE = NoteAmountText(txtAmount->text()).value_or(Money());
    request.iLX = NoteAmountText(txtInterest->text()).value_or(Money());
    request.iFY = NoteAmountText(txtFee->text()).value_or(Money());
    request.dDate = dateOf(txtDate);
    request.cCode = boxText(txtAccount);
}

void frmPJsettle::writeCells(NoteRegister& g, int row)
{
    g.setText(row, NoteCol::ProcDate, dateOf(txtDate).toString(kDay));
    g.setText(row, NoteCol::Interest, moneyCell(txtInterest->text()));
    g.setText(row, NoteCol::Expense, moneyCell(txtFee->text()));
    g.setText(row, NoteCol::ProcAmount, moneyCell(txtAmount->text()));
}

Money frmPJsettle::totalChange() const
{
    const auto value = [](const QLineEdit* e) { return NoteAmountText(e->text()).value_or(Money()); };
    return value(txtInterest) - value(txtAmount) - value(txtFee);
}

// --- interest ------------------------------------------------------------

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
    cmdOK->installEventFilter(this);
}

void frmPJJX::defaults()
{
    txtDate->setText(HasCurrentSession() ? CheckDateText(CurrentSession().loginDate.toString(kDay), false) : QString());
    txtInterest->clear();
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
            i = SuggestedNoteInterest(CurrentSession(), cell(NoteCol::AutoId).toLongLong(),
                                      NoteRegister::cellMoney(cell(NoteCol::Face)), rate.chopped(1).toDouble(),
                                      normalizedDate(cell(NoteCol::SignDate)), d);
        }))
        return;
    txtInterest->setText(i.toGroupedString(2));
}

bool frmPJJX::leaveField(QLineEdit* box, QWidget*)
{
    if (box != txtDate || boxText(txtDate).isEmpty()) return true;
    txtDate->setText(CheckDateText(boxText(txtDate), false));
    if (!boxText(txtDate).isEmpty()) suggest();
    return true;
}

bool frmPJJX::checkNoteDate(int flags)
{
    if (!boxText(txtDate).isEmpty()) {
        const QString d = CheckDateText(boxText(txtDate), false);
        if (!d.isEmpty()) txtDate->setText(d);
    }
    const QDate d = normalizedDate(txtDate->text());
    if (!d.isValid()) return refuse(QStringLiteral("计息日期输入不合法"), NoteField::Date, flags);
    const QDate own = normalizedDate(cell(ap() ? NoteCol::SignDate : NoteCol::ReceiptDate));
    if (own.isValid() && d < own) {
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
    if (event->type() == QEvent::FocusIn && watched == txtDate) m_skipOk = false;
    return NoteOperationFrame::eventFilter(watched, event);
}

QWidget* frmPJJX::fieldWidget(NoteField field) const
{
    if (field == NoteField::Date) return txtDate;
    if (field == NoteField::Interest) return txtInterest;
    return nullptr;
}

Money frmPJJX::interest() const { return NoteAmountText(txtInterest->text()).value_or(Money()); }

bool frmPJJX::checkFields()
{
    if (m_skipOk) {
        m_skipOk = false;
        return false;
    }
    if (boxText(txtDate).isEmpty()) txtDate->setText(CheckDateText(CurrentSession().loginDate.toString(kDay), false));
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

Money frmPJJX::newBalance() const { return NoteRegister::cellMoney(cell(NoteCol::Balance)) + interest(); }

void frmPJJX::writeCells(NoteRegister& g, int row)
{
    g.setText(row, NoteCol::ProcDate, dateOf(txtDate).toString(kDay));
    g.setText(row, NoteCol::Interest, interest().toGroupedString(2));
}

Money frmPJJX::totalChange() const { return interest(); }

// --- transfer out --------------------------------------------------------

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
    cboType->installEventFilter(this);
    addDateBox(txtDate, cmdDate, QStringLiteral("转出日期"));
    addAccountBox(txtAccount, cmdAccount);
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
    cboType->addItem(QString());
    m_types.clear();
    if (HasCurrentSession())
        Guarded(windowTitle(), [&] { m_types = NoteTransferTypes(CurrentSession()); });
    for (const auto& [code, name] : m_types) cboType->addItem(name, code);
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

bool frmPJchange::leaveField(QLineEdit* box, QWidget*)
{
    if (box == txtDate) {
        if (boxText(txtDate).isEmpty()) return true;
        const QString d = CheckDateText(boxText(txtDate), false);
        if (d.isEmpty()) return refuse(QStringLiteral("转出日期非法"), NoteField::Date);
        txtDate->setText(d);
    } else if (box == txtAmount && !boxText(txtAmount).isEmpty()) {
        const std::optional<Money> amount = NoteAmountText(txtAmount->text());
        if (!amount) return true;
        const QString balance = cell(NoteCol::Balance).trimmed();
        const NoteSplit split = balance.isEmpty() ? NoteSplit{} : SplitAgainstBalance(NoteRegister::cellMoney(balance), *amount);
        txtInterest->setText(split.interest.toString(2));
        txtFee->setText(split.fee.toString(2));
        txtAmount->setText(amount->toString(2));
    }
    return true;
}

bool frmPJchange::checkFields()
{
    const std::optional<Money> amount = NoteAmountText(txtAmount->text());
    if (!amount || *amount <= Money()) return refuse(QStringLiteral("请您输入转出金额"), NoteField::Amount);
    const std::optional<Money> interest = NoteAmountText(txtInterest->text());
    if (!interest || *interest < Money()) return refuse(QStringLiteral("利息输入不合法"), NoteField::Interest);
    const std::optional<Money> fee = NoteAmountText(txtFee->text());
    if (!fee || *fee < Money()) return refuse(QStringLiteral("费用输入不合法"), NoteField::Fee);
    if (!checkDateChain(txtDate)) return false;
    const QDate own = normalizedDate(cell(ap() ? NoteCol::SignDate : NoteCol::ReceiptDate));
    if (own.isValid() && dateOf(txtDate) < own)
        return refuse(ap() ? QStringLiteral("转出日期应大于等于签发日期") : QStringLiteral("转出日期应大于等于收到日期"), NoteField::Date);
    return refuseAccount(CheckNoteAccount(CurrentSession(), txtAccount->text(), TransferAccountRule(CurrentSession())));
}

bool frmPJchange::refuseAccount(const NoteRefusal& r) { return r.refused() ? refuse(r) : true; }

bool frmPJchange::confirmPosting()
{
    if (cboType->currentIndex() < 1 && cboType->count() > 1) cboType->setCurrentIndex(1);
    QDate expiry;
    Guarded(windowTitle(), [&] { expiry = NoteExpiryDate(CurrentSession(), cell(NoteCol::AutoId).toLongLong()); });
    if (expiry.isValid() && expiry > CurrentSession().loginDate
        && SysMsgBox(QStringLiteral("此票据未到期,要转出吗"), mb::Question | mb::OkCancel) == mb::IdCancel)
        return false;
    return true;
}

void frmPJchange::fillRequest(clsNoteCL& request)
{
    const Session s = CurrentSession();
    request.CJsd = std::make_shared<clsDJ>(s);
    request.CJsd->cVouchType = cboType->currentData().toString();
    request.iJE = NoteAmountText(txtAmount->text()).value_or(Money());
    request.iLX = NoteAmountText(txtInterest->text()).value_or(Money());
    request.iFY = NoteAmountText(txtFee->text()).value_or(Money());
    request.dDate = dateOf(txtDate);
    request.cVouchType = ap() ? QStringLiteral("49") : QStringLiteral("48");
    request.cCode = boxText(txtAccount);
}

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

// --- discount ------------------------------------------------------------

namespace {

constexpr int kBankLength = 30;

// Punctuation a typed bank name refuses (a name chosen from the list is
// taken as it stands).
bool refusedBankKey(QChar c)
{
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
    const auto box = [this](const char* name, int length) {
        QLineEdit* e = NewFilterBox(name, this);
        e->setMaxLength(length);
        return e;
    };
    cboBank = NewFilterList("cboBank", this);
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
    cboBank->lineEdit()->installEventFilter(this);
}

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
        if (boxText(txtDate).isEmpty()) return true;
        const QString d = CheckDateText(boxText(txtDate), false);
        if (d.isEmpty()) return refuse(QStringLiteral("贴现日期非法"), NoteField::Date);
        txtDate->setText(d);
    } else if (box == txtRate) {
        bool ok = false;
        const double rate = boxText(txtRate).toDouble(&ok);
        txtRate->setText(ok && rate != 0 ? QString::number(rate) : QString());
        if (boxText(txtRate).isEmpty()) {
            txtNet->setText(cell(NoteCol::Balance));
            return true;
        }
        std::optional<NoteDiscount> d;
        const QString type = cell(NoteCol::TypeName) == QStringLiteral("商业承兑汇票") ? QStringLiteral("51") : QStringLiteral("50");
        Guarded(windowTitle(), [&] { d = NoteDiscountOf(CurrentSession(), type, cell(NoteCol::Number), rate); });
        if (!d) return true;
        txtNet->setText(d->net.toGroupedString(2));
        splitNet();
    } else if (box == txtNet && !boxText(txtNet).isEmpty()) {
        splitNet();
    }
    return true;
}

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
    g.setText(row, NoteCol::DiscountRate, boxText(txtRate).isEmpty() ? QString() : boxText(txtRate) + u'%');
    g.setText(row, NoteCol::Interest, moneyCell(txtInterest->text()));
    g.setText(row, NoteCol::Expense, moneyCell(txtFee->text()));
    g.setText(row, NoteCol::ProcAmount, moneyCell(txtNet->text()));
}

Money frmPJtx::totalChange() const
{
    const auto value = [](const QLineEdit* e) { return NoteAmountText(e->text()).value_or(Money()); };
    return value(txtInterest) - value(txtNet) - value(txtFee);
}

void RegisterNoteOperationWindows(WindowRegistry& registry)
{
    const auto opener = [](auto make) {
        return [make](const WindowRequest& r) {
            ReleaseWindowClaim(r.claim);
            auto window = make();
            window->setRegister(NoteRegisterOf(r));
            window->setLockedNote(r.members.value(QStringLiteral("cVouchType")).toString(),
                                  r.members.value(QStringLiteral("Auto_ID")).toLongLong());
            window->Start();
            return ShowModal(window.get());
        };
    };
    registry.add(QStringLiteral("frmPJsettle"), opener([] { return std::make_unique<frmPJsettle>(); }));
    registry.add(QStringLiteral("frmPJJX"), opener([] { return std::make_unique<frmPJJX>(); }));
    registry.add(QStringLiteral("frmPJchange"), opener([] { return std::make_unique<frmPJchange>(); }));
    registry.add(QStringLiteral("frmPJtx"), opener([] { return std::make_unique<frmPJtx>(); }));
    registry.add(QStringLiteral("frmPJBack"), opener([] { return std::make_unique<frmPJBack>(); }));
    registry.add(QStringLiteral("frmPJTP"), opener([] { return std::make_unique<frmPJTP>(); }));
}

}  // namespace arap
