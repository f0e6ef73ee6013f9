/*
 * Collects the head of a bad-debt occurrence and the conditions for its documents, then passes
 * what the query finds to a list window. Start fills the fields, the event filter checks a field
 * as it is left, and 确定 checks again before it locks the customer, queries and loads the list. The
 * task claim from Start and the customer lock are held across this path, and unload gives both
 * back, once. While a list exists the dialog is hidden and kept, because the list reads the head
 * values from it when booking.
 */
#include "exchange_baddebt/windows/frmBoccur.h"

#include "exchange_baddebt/windows/OccurrenceKit.h"
#include "exchange_baddebt/windows/frmBlost.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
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
#include "shell/windows/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

Q_LOGGING_CATEGORY(lcOccurrenceWindows, "arap.baddebt.occurrence.windows")

namespace {

const QString kAll = QStringLiteral("全部");
// These texts both fill CboVouchName and decide, by comparison, what Combo2 offers, so the two
// uses have to share the constants.
const QString kSalesInvoice = QStringLiteral("销售发票");
const QString kReceivable = QStringLiteral("应收单");
const QString kContractSettlement = QStringLiteral("合同结算单");
const QString kDateWord = QStringLiteral("发生日期");

QString boxText(const QLineEdit* e) { return e->text().trimmed(); }

std::shared_ptr<PubSvc> pubSvc() { return hasGlobals() ? globals().gPubSvc : nullptr; }

// Gives an empty text for blank input and also when no service is available; callers take an empty
// result to mean that the entry does not exist.
QString lookup(PubSvc::Archive archive, const QString& text, int mode)
{
    const std::shared_ptr<PubSvc> pub = pubSvc();
    return pub && !text.trimmed().isEmpty() ? pub->CodeName(archive, text.trimmed(), mode) : QString();
}

// The date a field holds after CheckDateText; invalid when it holds none.
QDate dateOf(const QString& text)
{
    // CheckDateText answers with an empty text for something that is no date, and otherwise with
    // the one format parsed here.
    const QString checked = CheckDateText(text, false);
    return checked.isEmpty() ? QDate() : QDate::fromString(checked, QStringLiteral("yyyy/MM/dd"));
}

// Goes through CheckDateText so that a default date looks the same as one typed and checked.
QString loginDateText() { return CheckDateText(CurrentSession().loginDate.toString(kDay), false); }

// The numeric value of a typed text (a blank or non-numeric text is 0).
double valueOf(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

// Tells an empty box from a zero: empty gives no value, so no bound is set, while an unreadable
// text counts as 0. Amounts are rounded to two places, so "1,234.567" becomes 1234.57.
std::optional<Money> moneyOf(const QLineEdit* box)
{
    QString t = boxText(box);
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) return std::nullopt;
    return Money::parse(t).value_or(Money()).rounded(2);
}

}  // namespace

// ---------------------------------------------------------------- frmBoccur

frmBoccur::frmBoccur(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBoccur"));
    setWindowTitle(QStringLiteral("坏账发生"));
    setProperty("HelpContextID", kOccurrenceHelpId);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    const char* names[4] = {"Edit1_0", "Edit1_1", "Edit1_2", "Edit1_3"};
    // The indexes are used throughout: 0 is the customer, 1 the occurrence date, 2 the department
    // and 3 the person.
    for (int i = 0; i < 4; ++i) Edit1[size_t(i)] = NewFilterBox(names[i], Frame1);
    cmdCust = NewReferButton("cmdCust", Frame1);
    cmdDate = NewReferButton("cmdDate", Frame1);
    cmdDept = NewReferButton("cmdDept", Frame1);
    cmdPerson = NewReferButton("cmdPerson", Frame1);
    Combo1 = NewFilterList("Combo1", Frame1);
    edtRate = NewFilterBox("edtRate", Frame1);
    auto* head = new QGridLayout(Frame1);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(4, 1);
    AddFilterRow(head, QStringLiteral("客    户"), Edit1[0], cmdCust, Edit1[1], cmdDate, QStringLiteral("日    期"));
    AddFilterRow(head, QStringLiteral("币    种"), Combo1, nullptr, edtRate, nullptr, QStringLiteral("汇    率"));
    AddFilterRow(head, QStringLiteral("部    门"), Edit1[2], cmdDept, Edit1[3], cmdPerson, QStringLiteral("业 务 员"));

    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameShape(QFrame::StyledPanel);
    CboVouchName = NewFilterList("CboVouchName", Frame2);
    Combo2 = NewFilterList("Combo2", Frame2);
    txtBh1 = NewFilterBox("txtBh1", Frame2);
    txtBh2 = NewFilterBox("txtBh2", Frame2);
    txtDate1 = NewFilterBox("txtDate1", Frame2);
    txtDate2 = NewFilterBox("txtDate2", Frame2);
    cmdDate1 = NewReferButton("cmdDate1", Frame2);
    cmdDate2 = NewReferButton("cmdDate2", Frame2);
    txtDqr1 = NewFilterBox("txtDqr1", Frame2);
    txtDqr2 = NewFilterBox("txtDqr2", Frame2);
    cmdEDate1 = NewReferButton("cmdEDate1", Frame2);
    cmdEDate2 = NewReferButton("cmdEDate2", Frame2);
    txtYe1 = NewFilterBox("txtYe1", Frame2);
    txtYe2 = NewFilterBox("txtYe2", Frame2);
    auto* conds = new QGridLayout(Frame2);
    conds->setColumnStretch(1, 1);
    conds->setColumnStretch(4, 1);
    AddFilterRow(conds, QStringLiteral("单据名称"), CboVouchName, nullptr, Combo2, nullptr, QStringLiteral("单据类型"));
    AddFilterRow(conds, QStringLiteral("单据编号"), txtBh1, nullptr, txtBh2, nullptr);
    AddFilterRow(conds, QStringLiteral("单据日期"), txtDate1, cmdDate1, txtDate2, cmdDate2);
    AddFilterRow(conds, QStringLiteral("到 期 日"), txtDqr1, cmdEDate1, txtDqr2, cmdEDate2);
    AddFilterRow(conds, QStringLiteral("余    额"), txtYe1, nullptr, txtYe2, nullptr);
    for (QLineEdit* box : {txtYe1, txtYe2}) box->setAlignment(Qt::AlignRight);

    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog would otherwise react to Enter, which here moves on to the
        // next field.
        b->setAutoDefault(false);
        return b;
    };
    cmdOk = button("cmdOk", "确定");
    cmdCancel = button("cmdCancel", "取消");
    cmdSuper = button("cmdSuper", "辅助条件");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdSuper);
    buttons->addStretch();

    auto* frames = new QVBoxLayout;
    frames->addWidget(Frame1);
    frames->addWidget(Frame2);
    frames->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(frames, 1);
    layout->addLayout(buttons);

    connect(cmdCust, &QToolButton::clicked, this, [this] {
        // The archive offered depends on the running module: customers for AR, vendors for the
        // others.
        ReferArchiveBox(Edit1[0], globals().sysId == QLatin1String("AR") ? kReferCustomers : kReferVendors);
    });
    connect(cmdDate, &QToolButton::clicked, this, [this] { referDate(Edit1[1]); });
    connect(cmdDept, &QToolButton::clicked, this, [this] { ReferArchiveBox(Edit1[2], kReferDepartments); });
    connect(cmdPerson, &QToolButton::clicked, this, [this] { ReferArchiveBox(Edit1[3], kReferPersons); });
    connect(cmdDate1, &QToolButton::clicked, this, [this] { referDate(txtDate1); });
    connect(cmdDate2, &QToolButton::clicked, this, [this] { referDate(txtDate2); });
    connect(cmdEDate1, &QToolButton::clicked, this, [this] { referDate(txtDqr1); });
    connect(cmdEDate2, &QToolButton::clicked, this, [this] { referDate(txtDqr2); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdSuper, &QPushButton::clicked, this, [this] { cmdSuper_Click(); });
    // activated reports choices made by the user, not setCurrentIndex, so code that sets an index
    // calls the click handler itself.
    connect(Combo1, &QComboBox::activated, this, [this](int) { Combo1_Click(); });
    connect(CboVouchName, &QComboBox::activated, this, [this](int) { CboVouchName_Click(); });
    for (QLineEdit* box : {Edit1[0], Edit1[1], Edit1[2], Edit1[3], edtRate, txtBh1, txtBh2, txtDate1, txtDate2, txtDqr1,
                           txtDqr2, txtYe1, txtYe2})
        box->installEventFilter(this);
    for (QComboBox* list : {Combo1, CboVouchName, Combo2}) list->installEventFilter(this);
    Frame2->setVisible(false);
}

frmBlost* frmBoccur::list() const { return m_list; }

// Covers a dialog destroyed without being closed; after an earlier unload this does nothing.
frmBoccur::~frmBoccur() { unload(); }

// Takes over the claim and sets the fields to their defaults. The date has to be filled before
// Combo1_Click, which reads the rate for that date.
void frmBoccur::Start(TaskClaim claim)
{
    m_claim = std::move(claim);
    setWindowIcon(ModuleIcon(QStringLiteral("AR")));
    Edit1[1]->setText(loginDateText());
    Combo1->clear();
    Guarded(windowTitle(), [&] { Combo1->addItems(ExchComboEntries(false)); });
    // If reading the currencies failed, the list may be empty; index -1 then leaves no currency,
    // which localCurrency counts as local.
    Combo1->setCurrentIndex(Combo1->count() > 0 ? 0 : -1);
    Combo1_Click();
    CboVouchName->clear();
    CboVouchName->addItems({QString(), kSalesInvoice, kReceivable, kContractSettlement});
    CboVouchName->setCurrentIndex(0);
    CboVouchName_Click();
    showButtonOf(nullptr);
    m_tall = false;
    applyHeight();
}

void frmBoccur::applyHeight()
{
    Frame2->setVisible(m_tall);
    // Makes the layout take in the changed visibility of Frame2 first; otherwise minimumSizeHint
    // could still describe the former state.
    layout()->activate();
    // The height in twips is turned into pixels, but never goes below what the contents need, for
    // example with a larger font.
    const int h = qMax(heightTwips() / kTwipsPerPixel, minimumSizeHint().height());
    setFixedHeight(h);
    setMinimumWidth(qMax(minimumWidth(), 640));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, h / 2));
    }
}

void frmBoccur::cmdSuper_Click()
{
    m_tall = !m_tall;
    applyHeight();
}

bool frmBoccur::localCurrency() const
{
    const QString c = Combo1->currentText().trimmed();
    // No currency chosen counts as the local one, in line with head(), which fills in the local
    // currency for a blank.
    return c.isEmpty() || c == CurrentSession().localCurrency;
}

// Sets the rate field to suit the chosen currency. The rate is looked up for the occurrence date
// as it stands now; changing the date later does not run this again.
void frmBoccur::Combo1_Click()
{
    const QString currency = Combo1->currentText().trimmed();
    TransferRate rate;
    // A failure leaves the rate as it was.
    try {
        rate = RateOfCurrency(CurrentSession(), currency, dateOf(boxText(Edit1[1])));
    } catch (const Error& e) {
        qCWarning(lcOccurrenceWindows).noquote() << "rate not read:" << e.description();
        return;
    }
    if (rate.local) {
        // The local currency needs no rate: the box is emptied and locked, and head() uses 1.
        edtRate->clear();
        edtRate->setEnabled(false);
        return;
    }
    edtRate->setEnabled(true);
    // When no rate is found, the text in the box stays and the user can type one; an empty box is
    // refused on 确定.
    if (rate.rate) edtRate->setText(rate.text);
    // Decimals and length differ by currency, so the validator is made anew for each choice;
    // edtRate is its parent and frees it.
    auto* v = new QDoubleValidator(0, 1e8, rate.decimals, edtRate);
    v->setNotation(QDoubleValidator::StandardNotation);
    edtRate->setValidator(v);
    edtRate->setMaxLength(rate.digits);
}

void frmBoccur::CboVouchName_Click()
{
    const QString kind = CboVouchName->currentText();
    Combo2->clear();
    // 全部 is added first, outside the guarded part, so the list has a valid first entry even if
    // reading the types fails.
    Combo2->addItem(kAll);
    Guarded(windowTitle(), [&] {
        if (kind == kSalesInvoice) {
            for (const char* code : {"26", "27", "28", "29"}) {
                const QString name = GetVouchTypeName(QLatin1String(code), 0, QStringLiteral("R"));
                // Codes for which no name is found are left out of the choice.
                if (!name.isEmpty()) Combo2->addItem(name);
            }
        } else if (kind == kReceivable) {
            const RecordSet rs = CurrentSession().db->query(
                QStringLiteral("SELECT cTypeCode, cTypeName FROM Ap_VouchType WHERE cTypeCode LIKE 'R%' ORDER BY cTypeCode"));
            for (int r = 0; r < rs.recordCount(); ++r) Combo2->addItem(rs.at(r, QStringLiteral("cTypeName")).toString());
        }
    });
    Combo2->setCurrentIndex(0);
    // Without a document kind there is no type to choose; cmdOk_Click ignores the type list while
    // it is disabled.
    Combo2->setEnabled(!kind.isEmpty());
}

// Returns false in every case, so a check can show its message, place the focus and fail in one
// statement. A null focus leaves the cursor where the user went.
bool frmBoccur::refuse(QWidget* focus, const QString& text, int flags)
{
    SysMsgBox(text, flags);
    if (focus) focus->setFocus();
    return false;
}

// The occurrence date: a valid date of an open period of the login year,
// not before the module's start month and not after the login date.
bool frmBoccur::checkDate()
{
    QLineEdit* box = Edit1[1];
    // An emptied date is not an error; it falls back to the login date.
    if (boxText(box).isEmpty()) box->setText(loginDateText());
    const QDate date = dateOf(boxText(box));
    if (!date.isValid()) return refuse(box, QStringLiteral("日期非法"));
    box->setText(CheckDateText(boxText(box), false));
    TransferDateWords words;
    words.notInYear = QStringLiteral("发生日期应在本会计年内");
    words.beforeStart = QStringLiteral("发生日期应大于等于系统启用日期");
    words.closed = QStringLiteral("发生日期所在月已结账，请重新输入日期");
    words.afterLogin = QStringLiteral("发生日期大于本会计日");
    TransferAnswer a;
    // An error during the check counts as a refusal, so an unchecked date does not get through.
    if (!Guarded(windowTitle(), [&] { a = CheckTransferDate(CurrentSession(), date, words, QString(), QStringLiteral("AR")); }))
        return false;
    if (!a.ok) return refuse(box, a.text);
    return true;
}

QString frmBoccur::code(int archive, const QString& text) const
{
    return lookup(static_cast<PubSvc::Archive>(archive), text, PubSvc::kToCode);
}

// A hint and not a check: the caller goes on as if the field were in order. Equal dates pass, and
// nothing is said while either end is blank or invalid.
void frmBoccur::warnReversed(QLineEdit* from, QLineEdit* to, QLineEdit* focus)
{
    const QDate a = dateOf(boxText(from));
    const QDate b = dateOf(boxText(to));
    if (!a.isValid() || !b.isValid() || a <= b) return;
    PlainMsgBox(QStringLiteral("开始日期大于结束日期，将查不到单据"), QStringLiteral("提示"), mb::Information);
    if (focus) focus->setFocus();
}

// Checks one field as the focus leaves it and puts the text into its final form. Going to 取消 or to
// the field's own reference button skips the check, so a half-filled field hinders neither.
bool frmBoccur::LeaveField(QWidget* field, QWidget* next)
{
    // A message box shown from here moves the focus and can bring a second FocusOut; m_leaving
    // keeps that from starting another check and another message.
    if (m_leaving || next == cmdCancel || (next && next == buttonOf(field))) return true;
    m_leaving = true;
    // Clears the flag on every way out; if it stayed set, no field would be checked any more.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_leaving};
    auto* box = qobject_cast<QLineEdit*>(field);
    if (!box) return true;
    const QString text = boxText(box);
    if (box == Edit1[1]) return checkDate();
    if (box == edtRate) {
        // A blank or unreadable rate is 0 to valueOf, so it is refused in the same way as a typed
        // 0.
        if (!localCurrency() && valueOf(text) <= 0) return refuse(box, QStringLiteral("请您输入汇率"));
        return true;
    }
    if (text.isEmpty()) return true;
    if (box == Edit1[0]) {
        const QString c = code(int(PubSvc::Archive::Customer), text);
        // Without a focus target the message appears but the cursor moves on; cmdOk_Click refuses
        // the same customer again and does set the focus.
        if (c.isEmpty()) return refuse(nullptr, QStringLiteral("客户") + text + QStringLiteral("不存在"));
        box->setText(c);
        return true;
    }
    if (box == Edit1[2]) {
        const QString c = code(int(PubSvc::Archive::Department), text);
        if (c.isEmpty()) return refuse(nullptr, QStringLiteral("部门") + text + QStringLiteral("不存在"));
        // The box shows the name from here on, while the check below works with the code; head()
        // and cmdOk_Click turn the text back into a code.
        box->setText(lookup(PubSvc::Archive::Department, c, PubSvc::kCodeToName));
        DeptRecord dept;
        // Stays false if reading the department fails, so a failure is treated like a department
        // that is not at the lowest level.
        bool last = false;
        Guarded(windowTitle(), [&] { last = GetDeptInfo(c, dept) && dept.bDepEnd; });
        if (!last) return refuse(box, QStringLiteral("部门应为末级部门"));
        return true;
    }
    if (box == Edit1[3]) {
        const QString c = code(int(PubSvc::Archive::Person), text);
        if (c.isEmpty()) return refuse(box, QStringLiteral("业务员") + text + QStringLiteral("不存在"));
        box->setText(lookup(PubSvc::Archive::Person, c, PubSvc::kCodeToName));
        return true;
    }
    if (box == txtYe1 || box == txtYe2) {
        // Rewrites the amount in grouped form; a text that is no number becomes zero.
        box->setText(grouped(moneyOf(box).value_or(Money())));
        return true;
    }
    if (box == txtDate1 || box == txtDate2 || box == txtDqr1 || box == txtDqr2) {
        const QString d = CheckDateText(text, false);
        if (d.isEmpty()) return refuse(box, QStringLiteral("日期非法"));
        box->setText(d);
        // Just the document dates move the focus to the end date; for the due dates the warning
        // leaves it alone.
        if (box == txtDate1 || box == txtDate2) warnReversed(txtDate1, txtDate2, txtDate2);
        else warnReversed(txtDqr1, txtDqr2, nullptr);
        return true;
    }
    return true;
}

OccurrenceHead frmBoccur::head() const
{
    OccurrenceHead h;
    // The locked customer goes first, because the listed documents belong to it; the text in the
    // box may have been changed since without a new search.
    h.customer = m_lock.held().isEmpty() ? code(int(PubSvc::Archive::Customer), boxText(Edit1[0])) : m_lock.held();
    h.department = code(int(PubSvc::Archive::Department), boxText(Edit1[2]));
    h.person = code(int(PubSvc::Archive::Person), boxText(Edit1[3]));
    h.currency = Combo1->currentText().trimmed();
    if (h.currency.isEmpty()) h.currency = CurrentSession().localCurrency;
    h.rate = localCurrency() ? 1 : valueOf(edtRate->text());
    h.date = dateOf(boxText(Edit1[1]));
    return h;
}

// Checks the fields, builds the query terms, changes the lock if needed and loads the list. Each
// refusal returns before the steps after it, so the list keeps its documents until a query has
// succeeded.
void frmBoccur::cmdOk_Click()
{
    const Session s = CurrentSession();
    if (!checkDate()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back on each of the many returns below; override cursors are stacked, so a
    // missed restore would leave the wait cursor on.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;

    const QString customerText = boxText(Edit1[0]);
    if (customerText.isEmpty()) {
        refuse(Edit1[0], QStringLiteral("请您输入客户名称"));
        return;
    }
    // LeaveField's answer steers the helper buttons but does not hold back a click on 确定, so its
    // checks are repeated from here on.
    if (!localCurrency() && valueOf(edtRate->text()) <= 0) {
        refuse(edtRate, QStringLiteral("请您输入汇率"));
        return;
    }
    OccurrenceTerms t;
    t.customer = code(int(PubSvc::Archive::Customer), customerText);
    if (t.customer.isEmpty()) {
        refuse(Edit1[0], QStringLiteral("客户") + customerText + QStringLiteral("不存在"));
        return;
    }
    // Department and person are optional: a blank sets no condition, but a filled one has to
    // exist.
    if (!boxText(Edit1[2]).isEmpty()) {
        t.department = code(int(PubSvc::Archive::Department), boxText(Edit1[2]));
        if (t.department.isEmpty()) {
            refuse(Edit1[2], QStringLiteral("部门") + boxText(Edit1[2]) + QStringLiteral("不存在"));
            return;
        }
        DeptRecord dept;
        bool last = false;
        Guarded(windowTitle(), [&] { last = GetDeptInfo(t.department, dept) && dept.bDepEnd; });
        if (!last) {
            refuse(Edit1[2], QStringLiteral("部门应为末级部门"));
            return;
        }
    }
    if (!boxText(Edit1[3]).isEmpty()) {
        t.person = code(int(PubSvc::Archive::Person), boxText(Edit1[3]));
        if (t.person.isEmpty()) {
            refuse(Edit1[3], QStringLiteral("业务员") + boxText(Edit1[3]) + QStringLiteral("不存在"));
            return;
        }
    }
    if (Combo1->currentText().trimmed().isEmpty() && Combo1->count() > 0) {
        Combo1->setCurrentIndex(0);
        // Setting the index from code does not emit activated, so the rate field is brought up to
        // date by hand.
        Combo1_Click();
    }
    t.currency = Combo1->currentText().trimmed();
    t.kind = CboVouchName->currentText();
    // With 全部 or a disabled list the type code stays empty.
    if (Combo2->isEnabled() && Combo2->currentText() != kAll && !Combo2->currentText().isEmpty())
        t.typeCode = GetVouchTypeName(Combo2->currentText(), 1, QStringLiteral("R"));
    t.numberFrom = boxText(txtBh1);
    t.numberTo = boxText(txtBh2);
    std::optional<QDate> dueFrom, dueTo;
    // A blank date leaves its bound unset and passes; an invalid one shows the message and fails.
    // The chain below stops at the first failure, so the user sees one message.
    const auto dateField = [&](QLineEdit* box, std::optional<QDate>& into) {
        if (boxText(box).isEmpty()) return true;
        const QDate d = dateOf(boxText(box));
        if (!d.isValid()) return refuse(box, QStringLiteral("日期非法"));
        into = d;
        return true;
    };
    if (!dateField(txtDate1, t.dateFrom) || !dateField(txtDate2, t.dateTo) || !dateField(txtDqr1, dueFrom) ||
        !dateField(txtDqr2, dueTo))
        return;
    t.balanceFrom = moneyOf(txtYe1);
    t.balanceTo = moneyOf(txtYe2);

    // The new customer is locked before the old one is let go; a refusal
    // keeps the old lock, its text and the list as they were.
    if (customerText != m_lockedText || m_lockedText.isEmpty()) {
        // This block is skipped while the text equals the one already locked, so searching again
        // for the same customer does not take the lock anew.
        bool granted = false;
        if (!Guarded(windowTitle(), [&] { granted = m_lock.take(s, t.customer); })) return;
        if (!granted) {
            SysMsgBox(customerText + QStringLiteral("被其他用户锁定"), mb::Information);
            // Puts back the customer whose lock is still held, or a blank if there was none, so
            // that box and lock agree again.
            Edit1[0]->setText(m_lockedText);
            return;
        }
        // Noted only after the lock was granted; the next search compares against this text.
        m_lockedText = customerText;
    }

    RecordSet rs;
    // Queried before a list is created, so a failed query opens no empty window.
    if (!Guarded(windowTitle(), [&] { rs = OpenOccurrenceDocuments(s, OccurrenceCondition(t)); })) return;
    const bool fresh = !m_list;
    // With the dialog as its parent the list cannot outlive it; a later search uses the same list
    // again.
    if (fresh) m_list = new frmBlost(this);
    // Payment terms repeat within a customer: each is read once.
    QHash<QString, qint64> days;
    // Keeps the number of days per payment term: if the first document of 1 March falls due on 31
    // March, the term counts 30 days, and one of 10 April falls due on 10 May. The function refers
    // to the local table, so the sheet may call it only while load runs.
    const auto dueOf = [&days](const QDate& date, const QString& pay) {
        auto it = days.find(pay);
        if (it == days.end()) it = days.insert(pay, date.daysTo(GetDueDate(date, pay)));
        return date.addDays(*it);
    };
    // The due dates are worked out here and not in the query, so their bounds go to load instead
    // of into the terms.
    m_list->sheet().load(rs, dueOf, dueFrom, dueTo);
    m_list->Refill();
    hide();
    if (fresh) {
        ShowModeless(m_list);
        m_list->showMaximized();
    } else {
        BringFormToFront(m_list);
    }
}

// With a list open the dialog steps back behind it and keeps lock and claim; without one it is
// finished and gives both back.
void frmBoccur::cmdCancel_Click()
{
    if (m_list) {
        BringFormToFront(m_list);
        hide();
        return;
    }
    unload();
    hide();
}

void frmBoccur::unload()
{
    // The destructor, closing, cancelling and the list can each get here; the flag makes the later
    // calls harmless.
    if (m_unloaded) return;
    m_unloaded = true;
    // Unloading is never refused; what fails on the way is let go.
    if (HasCurrentSession()) {
        try {
            m_lock.release(CurrentSession());
        } catch (const std::exception&) {
        }
    }
    m_lockedText.clear();
    m_claim.release();
}

void frmBoccur::referDate(QLineEdit* box)
{
    ReferDate(box, kDateWord);
    const QString d = CheckDateText(boxText(box), false);
    // A text that is no date stays as it is, so that LeaveField can report it when the field is
    // left.
    if (!d.isEmpty()) box->setText(d);
    box->setFocus();
}

QToolButton* frmBoccur::buttonOf(const QObject* field) const
{
    if (field == Edit1[0]) return cmdCust;
    if (field == Edit1[1]) return cmdDate;
    if (field == Edit1[2]) return cmdDept;
    if (field == Edit1[3]) return cmdPerson;
    if (field == txtDate1) return cmdDate1;
    if (field == txtDate2) return cmdDate2;
    if (field == txtDqr1) return cmdEDate1;
    if (field == txtDqr2) return cmdEDate2;
    return nullptr;
}

// Shows the reference button of the given field and hides the rest; with null, or a field that has
// no button, all of them disappear.
void frmBoccur::showButtonOf(const QObject* field)
{
    for (QToolButton* b : {cmdCust, cmdDate, cmdDept, cmdPerson, cmdDate1, cmdDate2, cmdEDate1, cmdEDate2})
        b->setVisible(b == buttonOf(field));
}

bool frmBoccur::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::FocusIn && field) {
        showButtonOf(field);
    } else if (event->type() == QEvent::FocusOut && qobject_cast<QLineEdit*>(watched)) {
        // When FocusOut arrives, Qt already names the new focus widget, so this is where the user
        // is going; it is null when the focus leaves the application.
        QWidget* next = QApplication::focusWidget();
        // The button stays visible when the focus goes to it; hidden at that moment, it could not
        // receive the click. After a failed check it stays too.
        if (LeaveField(field, next) && next != buttonOf(field)) showButtonOf(nullptr);
    } else if (event->type() == QEvent::KeyPress) {
        // F2 opens the reference for the four head fields; the date fields of the conditions are
        // served by their buttons.
        if (PressButtonOnF2(watched, event,
                            {{Edit1[0], cmdCust}, {Edit1[1], cmdDate}, {Edit1[2], cmdDept}, {Edit1[3], cmdPerson}}))
            return true;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FocusNext(field, this);
            // Consumed here, so that the dialog does not also handle Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmBoccur::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(this, kOccurrenceHelpId);
        event->accept();
        return;
    }
    // Escape acts as 取消, so the list keeps its dialog.
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmBoccur::closeEvent(QCloseEvent* event)
{
    // While the list is open the dialog only hides.
    if (m_list) {
        hide();
        event->ignore();
        return;
    }
    unload();
    QDialog::closeEvent(event);
}

// Registers the window with its whole life cycle: adopt the claim, show the dialog, then decide by
// the presence of a list whether it is kept or disposed of.
void RegisterOccurrenceWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmBoccur"), [](const WindowRequest& r) {
        auto* w = new frmBoccur;
        w->Start(TaskClaim::adopt(r.claim));
        ShowModal(w);
        if (w->list()) {
            // Loaded and hidden for as long as the list is open.
            RegisterForm(w);
        } else {
            // Releases lock and claim now, since deleteLater acts only once control is back in the
            // event loop.
            w->unload();
            w->deleteLater();
        }
        return 1;
    });
}

}  // namespace arap
