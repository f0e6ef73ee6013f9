/*
 * Edits the condition for choosing what to pay and, once it is confirmed, has the payment
 * selection list filled from it. Start copies the list's condition into the boxes; Sure checks the
 * boxes and writes them back, so a cancelled dialog leaves the condition as it was. Department and
 * person are kept as codes in m_deptCode and m_person while their boxes show a display text, and
 * the Leave methods bring the two in step when a box loses focus. The vendor locks Sure takes
 * outlive the dialog, and the task claim moves into the list.
 */
#include "verification/windows/frmFilter.h"

#include "verification/windows/frmSelectPay.h"
#include "platform/docsvc/DocFields.h"
#include "platform/suite/PubSvc.h"
#include "platform/text/ByteText.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/Machine.h"
#include "shell/MessageBox.h"
#include "shell/RecordLocks.h"
#include "shell/Refer.h"
#include "shell/windows/FieldGuards.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/LookupCombos.h"
#include "shell/windows/WindowHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

constexpr qint64 kHelpId = 35011001;

// Null until the globals exist; LeaveDept and LeavePerson then get no code and refuse the entry as
// unknown.
std::shared_ptr<PubSvc> pubSvc() { return hasGlobals() ? globals().gPubSvc : nullptr; }


// An empty box or text in another form, such as 2024-03-09, gives an invalid date, which the
// callers test with isValid. Sure passes the boxes through CheckDateText before DateChecks parses
// them.
QDate boxDay(const QString& text) { return QDate::fromString(text, QStringLiteral("yyyy/MM/dd")); }

QString boxDate(const QDate& d) { return CheckDateText(d.toString(QStringLiteral("yyyy/MM/dd")), false); }

}  // namespace

// Builds the tabs in the order that showTab's callers count on: 0 vendors, 1 dates, 2 the other
// fields. Moving or inserting a tab means changing the numbers in DateChecks, Sure and eventFilter
// as well.
frmFilter::frmFilter(frmSelectPay* list, QWidget* parent) : QDialog(parent), m_list(list)
{
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("选择付款--条件"));
    setProperty("HelpContextID", kHelpId);
    SSTab1 = new QTabWidget(this);

    auto* vendors = new QWidget(SSTab1);
    auto* v = new QGridLayout(vendors);
    List1 = new QListWidget(vendors);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    Text1 = NewFilterBox("Text1", vendors);
    cmdFind = new QPushButton(QStringLiteral("搜索"), vendors);
    cmdAll = new QPushButton(QStringLiteral("全选"), vendors);
    cmdNone = new QPushButton(QStringLiteral("全消"), vendors);
    v->addWidget(List1, 0, 0, 1, 4);
    v->addWidget(Text1, 1, 0, 1, 2);
    v->addWidget(cmdFind, 1, 2);
    auto* allNone = new QHBoxLayout;
    allNone->addWidget(cmdAll);
    allNone->addWidget(cmdNone);
    v->addLayout(allNone, 2, 0, 1, 4);
    SSTab1->addTab(vendors, QStringLiteral("供应商"));

    auto* dates = new QWidget(SSTab1);
    auto* d = new QGridLayout(dates);
    txtPayDate = NewFilterBox("txtPayDate", dates);
    txtVouchDate = NewFilterBox("txtVouchDate", dates);
    txtArriveDate = NewFilterBox("txtArriveDate", dates);
    ChkZk = NewFilterCheck("ChkZk", "可享受折扣", dates);
    d->addWidget(new QLabel(QStringLiteral("付款日期"), dates), 0, 0);
    d->addWidget(txtPayDate, 0, 1);
    d->addWidget(new QLabel(QStringLiteral("单据日期"), dates), 1, 0);
    d->addWidget(txtVouchDate, 1, 1);
    d->addWidget(new QLabel(QStringLiteral("到 期 日"), dates), 2, 0);
    d->addWidget(txtArriveDate, 2, 1);
    d->addWidget(ChkZk, 3, 1);
    d->setRowStretch(4, 1);
    SSTab1->addTab(dates, QStringLiteral("日期"));

    auto* others = new QWidget(SSTab1);
    auto* o = new QGridLayout(others);
    CboExchName = NewFilterList("CboExchName", others);
    txtExchRate = NewFilterBox("txtExchRate", others);
    txtDept = NewFilterBox("txtDept", others);
    txtPsn = NewFilterBox("txtPsn", others);
    txtDigest = NewFilterBox("txtDigest", others);
    cmdDept = NewReferButton("cmdDept", others);
    cmdPsn = NewReferButton("cmdPsn", others);
    cmdDigest = NewReferButton("cmdDigest", others);
    // A null button marks a field without a reference; its third column stays empty.
    const QList<std::tuple<QString, QWidget*, QWidget*>> rows{{QStringLiteral("币种"), CboExchName, nullptr},
                                                              {QStringLiteral("汇率"), txtExchRate, nullptr},
                                                              {QStringLiteral("部门"), txtDept, cmdDept},
                                                              {QStringLiteral("业务员"), txtPsn, cmdPsn},
                                                              {QStringLiteral("摘要"), txtDigest, cmdDigest}};
    int r = 0;
    for (const auto& [caption, box, button] : rows) {
        o->addWidget(new QLabel(caption, others), r, 0);
        o->addWidget(box, r, 1);
        if (button) o->addWidget(button, r, 2);
        ++r;
    }
    o->setRowStretch(r, 1);
    SSTab1->addTab(others, QStringLiteral("其他"));

    cmdSure = new QPushButton(QStringLiteral("确认"), this);
    cmdSure->setObjectName(QStringLiteral("cmdSure"));
    // Enter confirms the condition; the vendor list's own buttons are
    // clicked, never the default.
    for (QPushButton* b : {cmdFind, cmdAll, cmdNone}) b->setAutoDefault(false);
    cmdSure->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSure);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);

    connect(cmdFind, &QPushButton::clicked, this, &frmFilter::Locate);
    connect(Text1, &QLineEdit::returnPressed, this, &frmFilter::Locate);
    connect(cmdAll, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(cmdNone, &QPushButton::clicked, this, [this] { SelectAll(false); });
    // The signal activated comes from a choice by the user, not from setCurrentIndex, so Start has
    // to call ChooseCurrency itself.
    connect(CboExchName, &QComboBox::activated, this, [this] { ChooseCurrency(); });
    connect(cmdDept, &QToolButton::clicked, this, [this] {
        QString text = txtDept->text();
        const QString code = Refer(kReferDepartments, text);
        // An empty code keeps the previous department. Code and text change together because
        // LeaveDept compares the box with deptText(m_deptCode).
        if (!code.isEmpty()) {
            m_deptCode = code;
            txtDept->setText(deptText(code));
        }
    });
    connect(cmdPsn, &QToolButton::clicked, this, [this] {
        QString text = txtPsn->text();
        const QString code = Refer(kReferPersons, text);
        if (!code.isEmpty()) {
            m_person = code;
            txtPsn->setText(personText(code));
        }
    });
    connect(cmdDigest, &QToolButton::clicked, this, [this] {
        QString text = txtDigest->text();
        // The digest has no code behind it: the box takes back the text handed to Refer, and the
        // return value is not used.
        Refer(17, text);
        txtDigest->setText(text);
    });
    // A failed check keeps the dialog open for correction; it ends as accepted only after Sure has
    // stored the condition.
    connect(cmdSure, &QPushButton::clicked, this, [this] {
        if (Sure()) accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Focus-out checks and key handling reach only the fields listed here, so a new field has to
    // be added to take part.
    for (QWidget* w : std::initializer_list<QWidget*>{txtPayDate, txtVouchDate, txtArriveDate, txtExchRate, txtDept, txtPsn,
                                                      txtDigest, CboExchName})
        w->installEventFilter(this);
}

// LeaveDept compares against this form trimmed, because a code without a name would end in the two
// separating spaces: "01  " has to equal a box holding "01".
QString frmFilter::deptText(const QString& code) const
{
    return code.isEmpty() ? QString() : code + QStringLiteral("  ") + GetDeptName(code);
}

QString frmFilter::personText(const QString& code) const
{
    return code.isEmpty() ? QString() : code + QStringLiteral("  ") + GetPersonName(code);
}

// Has to run before the dialog is shown, since the constructor loads no data. Everything comes
// from the list's condition, so reopening the dialog shows the last confirmed choice.
void frmFilter::Start()
{
    clsSelectPay& c = m_list->MyCond();
    ChkZk->setEnabled(OptionOn(QStringLiteral("DispCurAgio")));
    List1->clear();
    const Session s = CurrentSession();
    Guarded(QStringLiteral("选择付款"), [&] {
        for (const QString& text : PayVendorTexts(s, OptionOn(QStringLiteral("VendAuthCtrl")))) {
            auto* item = new QListWidgetItem(text, List1);
            // A vendor is ticked when the condition has a non-empty entry for its code, the same
            // test by which Sure recognises the vendors chosen before.
            item->setSelected(!c.Vendors(GetCodePart(text)).isEmpty());
        }
    });
    // NoUpdate moves the current row alone; the default command of a multi-selection list could
    // change the tick of the first vendor.
    if (List1->count() > 0) List1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    SSTab1->setCurrentIndex(0);

    CboExchName->clear();
    FillExchCombo(CboExchName, 0);
    txtPayDate->setText(boxDate(c.dPayDate));
    txtVouchDate->setText(boxDate(c.dVouchDate));
    txtArriveDate->setText(c.cArriveDate);
    ChkZk->setChecked(c.bDisCount);
    const int at = CboExchName->findText(c.cExchName);
    CboExchName->setCurrentIndex(at < 0 ? 0 : at);
    // Payment date and currency must be in place by now: ChooseCurrency looks up the rate for that
    // date and sets m_rateDecimals for a foreign currency. It also proposes the current rate, so
    // the stored rate is written after it.
    ChooseCurrency();
    if (c.cExchName != LocalCurrencyName()) txtExchRate->setText(FormatNum(c.iExchRate, m_rateDecimals, false));
    m_deptCode = c.cDeptCode;
    m_person = c.cPerson;
    txtDept->setText(deptText(m_deptCode));
    txtPsn->setText(personText(m_person));
    txtDigest->setText(c.cDigest);
}

// Searches downwards from the row below the current one, case sensitive and with the text taken
// literally. With row 4 current, rows 5 to the end are tried; if none fits, a yes goes to row 0
// without testing it. Only the current row moves, the ticks stay.
void frmFilter::Locate()
{
    const QString text = Text1->text();
    if (text.isEmpty() || List1->count() == 0) return;
    const QRegularExpression pattern(QRegularExpression::escape(text));
    for (int i = List1->currentRow() + 1; i < List1->count(); ++i)
        if (pattern.match(List1->item(i)->text()).hasMatch()) {
            List1->setCurrentRow(i, QItemSelectionModel::NoUpdate);
            return;
        }
    if (PlainMsgBox(QStringLiteral("下面没有符合条件的结果了!返回第一条吗？"), QString(), mb::YesNo) == mb::IdYes)
        List1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void frmFilter::SelectAll(bool on)
{
    for (int i = 0; i < List1->count(); ++i) List1->item(i)->setSelected(on);
}

// Fixes the rate at 1 and locks its box for the local currency or an empty choice. For a foreign
// currency it opens the box and replaces its content with the known rate, so a rate typed earlier
// is lost when the currency is chosen again.
void frmFilter::ChooseCurrency()
{
    const QString name = GetCodePart(CboExchName->currentText());
    if (name.isEmpty() || name == LocalCurrencyName()) {
        txtExchRate->setReadOnly(true);
        txtExchRate->setStyleSheet(QStringLiteral("background-color: palette(tool-tip-base);"));
        txtExchRate->setText(QStringLiteral("1"));
        return;
    }
    txtExchRate->setReadOnly(false);
    txtExchRate->setStyleSheet(QString());
    m_rateDecimals = GetExchDec(name);
    // The rate is that of the payment date in the box; while the box holds no valid date, the
    // login date stands in.
    const QDate day = boxDay(txtPayDate->text()).isValid() ? boxDay(txtPayDate->text()) : CurrentSession().loginDate;
    const double rate = currentRate(CurrentSession(), name, day.toString(Qt::ISODate));
    // A rate of 0 means none was found. The box is left empty so that the user has to enter one,
    // as Sure refuses a foreign currency without a rate.
    txtExchRate->setText(rate == 0 ? QString() : FormatNum(rate, m_rateDecimals, false));
}

// An empty box passes here, since a missing rate is refused only in Sure, where the currency
// counts too. Zero, negative numbers and text that is no plain number, such as "1,000", are
// refused; a good rate is rewritten with the decimals of the currency.
bool frmFilter::LeaveRate()
{
    const QString t = txtExchRate->text().trimmed();
    if (t.isEmpty() || txtExchRate->isReadOnly()) return true;
    bool ok = false;
    const double rate = t.toDouble(&ok);
    if (!ok || rate <= 0) {
        SysMsgBox(QStringLiteral("非法汇率！"), 16);
        txtExchRate->setFocus();
        txtExchRate->selectAll();
        return false;
    }
    txtExchRate->setText(FormatNum(rate, m_rateDecimals, false));
    return true;
}

// Accepts the box unchanged when it holds the bare code or the display text, so merely passing
// through raises no lookup or message. An unknown entry brings the previous department back, while
// a failed authority check clears both code and box.
bool frmFilter::LeaveDept()
{
    const QString t = txtDept->text().trimmed();
    if (t == m_deptCode || t == deptText(m_deptCode).trimmed()) return true;
    if (t.isEmpty()) {
        m_deptCode.clear();
        return true;
    }
    const auto pub = pubSvc();
    const QString code = pub ? pub->CodeName(PubSvc::Archive::Department, GetCodePart(t), PubSvc::kToCode) : QString();
    if (code.isEmpty()) {
        SysMsgBox(QStringLiteral("此部门不合法，请重新输入。"), 48);
        txtDept->setText(deptText(m_deptCode));
        txtDept->setFocus();
        return false;
    }
    // CheckDeptAuth works on a line edit, so a temporary one carries the bare code and the visible
    // box keeps its text during the check.
    QLineEdit probe(code);
    if (!CheckDeptAuth(&probe, QStringLiteral("W"))) {
        m_deptCode.clear();
        txtDept->clear();
        txtDept->setFocus();
        return false;
    }
    m_deptCode = code;
    txtDept->setText(deptText(code));
    return true;
}

// Works like LeaveDept without the authority check: empty text clears the person, an unknown entry
// restores the previous one, and a found code replaces both m_person and the text.
bool frmFilter::LeavePerson()
{
    const QString t = txtPsn->text().trimmed();
    if (t == m_person || t == personText(m_person).trimmed()) return true;
    if (t.isEmpty()) {
        m_person.clear();
        return true;
    }
    const auto pub = pubSvc();
    const QString code = pub ? pub->CodeName(PubSvc::Archive::Person, GetCodePart(t), PubSvc::kToCode) : QString();
    if (code.isEmpty()) {
        SysMsgBox(QStringLiteral("此业务员不合法，请重新输入。"), 48);
        txtPsn->setText(personText(m_person));
        txtPsn->setFocus();
        return false;
    }
    m_person = code;
    txtPsn->setText(personText(code));
    return true;
}

void frmFilter::showTab(int tab, QWidget* focus)
{
    SSTab1->setCurrentIndex(tab);
    if (focus) focus->setFocus();
}

// Checks stop at the first failure, which shows its message, opens the date tab and puts the focus
// in the box at fault. The due date is not checked here.
bool frmFilter::DateChecks()
{
    const Session s = CurrentSession();
    const auto refuse = [&](const QString& text, QLineEdit* box) {
        SysMsgBox(text, 48);
        showTab(1, box);
        return false;
    };
    const QDate pay = boxDay(txtPayDate->text());
    if (!pay.isValid()) return refuse(QStringLiteral("付款日期不能为空！"), txtPayDate);
    // A period of 0 or less means the date lies outside the calendar of the session. The
    // comparisons with closed periods and with the document date below need a real period.
    const int period = s.calendar.periodOf(pay);
    if (period <= 0)
        return refuse(QStringLiteral("付款日期应在本会计年度[%1]内！").arg(s.loginDate.year()), txtPayDate);
    if (s.sysInfo) {
        const QDate start = s.sysInfo->StartDate(QStringLiteral("AP"));
        if (start.isValid() && start.year() == s.calendar.year()) {
            // The limit is the first day of the period holding the start date, not the start date
            // itself. With a start on 2024-03-15 in a period beginning 2024-03-01, a payment on
            // 2024-03-05 passes. A start in another year sets no limit.
            const QDate first = s.calendar.firstDay(s.calendar.periodOf(start));
            if (first.isValid() && first > pay)
                return refuse(QStringLiteral("付款日期应大于等于系统启用日期[%1]！").arg(first.toString(QStringLiteral("yyyy-MM-dd"))),
                              txtPayDate);
        }
    }
    // With period 3 as the last closed one, a payment date in period 3 is refused and one in
    // period 4 passes.
    if (period <= s.lastClosedPeriod)
        return refuse(QStringLiteral("付款日期应大于最大结账月[期间%1]！").arg(s.lastClosedPeriod), txtPayDate);
    if (pay > s.loginDate)
        return refuse(QStringLiteral("付款日期不能大于当前业务日期[%1]！").arg(s.loginDate.toString(QStringLiteral("yyyy-MM-dd"))),
                      txtPayDate);
    const QDate doc = boxDay(txtVouchDate->text());
    if (!doc.isValid()) return refuse(QStringLiteral("单据日期不能为空！"), txtVouchDate);
    // Another year (period 0) or an earlier period passes.
    const int docPeriod = s.calendar.periodOf(doc);
    // A document date after the payment date is allowed within the same period. For a payment on
    // 2024-03-10 in period 3, 2024-03-25 in that period passes and 2024-04-02 in period 4 does
    // not. Without a period, year and month are compared, so 2025-01-05 is refused against
    // 2024-12-20.
    if (doc > pay && (docPeriod == 0 ? doc.year() > pay.year() || doc.month() > pay.month() : docPeriod > period))
        return refuse(QStringLiteral("单据日期不能大于付款日期所在月！"), txtVouchDate);
    return true;
}

// Runs the checks that need no lock first, then locks vendors, takes the claim, and only then
// changes the condition. Each return of false before that point leaves the stored condition
// untouched.
bool frmFilter::Sure()
{
    for (QLineEdit* box : {txtPayDate, txtVouchDate, txtArriveDate}) box->setText(CheckDateText(box->text(), false));
    if (!DateChecks()) return false;
    const QString currency = GetCodePart(CboExchName->currentText());
    const bool local = currency.isEmpty() || currency == LocalCurrencyName();
    if (!local && txtExchRate->text().trimmed().isEmpty()) {
        SysMsgBox(QStringLiteral("外币需输入汇率！"), 48);
        showTab(2, txtExchRate);
        return false;
    }
    // The check on leaving the box does not hold the user back, because eventFilter ignores its
    // result, so the rate is checked again here.
    if (!LeaveRate()) {
        showTab(2, txtExchRate);
        return false;
    }
    // LeaveDept accepts a department of any level; one that still has departments below it is
    // refused here.
    if (!m_deptCode.isEmpty() && !IsDeptEnd(m_deptCode)) {
        SysMsgBox(QStringLiteral("非末级部门！"), 48);
        showTab(2, txtDept);
        return false;
    }

    // New vendors are locked now; those deselected are released only once
    // the claim is held, so a refused claim restores the previous choice.
    clsSelectPay& c = m_list->MyCond();
    const Session s = CurrentSession();
    QStringList taken;
    QStringList released;
    QStringList chosen;
    for (int i = 0; i < List1->count(); ++i) {
        QListWidgetItem* item = List1->item(i);
        const QString code = GetCodePart(item->text());
        // Vendors already in the condition were locked by an earlier confirmation and are not
        // locked again. With A and B stored and B and C now ticked, released gets A, taken gets C,
        // and chosen holds B and C.
        const bool had = !c.Vendors(code).isEmpty();
        if (!item->isSelected()) {
            if (had) released << code;
            continue;
        }
        if (!had) {
            bool locked = false;
            Guarded(QStringLiteral("选择付款"), [&] {
                locked = LockDoc(kVendorLockType, kSettleLockOperation, s.operatorName, GetMachineName(), code);
            });
            // A vendor that cannot be locked loses its tick and is left out; the loop goes on with
            // the others, so the condition may end up with fewer vendors than were ticked.
            if (!locked) {
                SysMsgBox(QStringLiteral("供应商'") + GetVenName(code) + QStringLiteral("'被锁定！"), 48);
                item->setSelected(false);
                continue;
            }
            taken << code;
        }
        chosen << code;
    }
    // Undoes only the locks of this call. Vendors held from an earlier confirmation stay locked,
    // since the stored condition still names them.
    const auto giveBack = [&] {
        for (const QString& code : taken) UnlockDoc(kVendorLockType, code);
    };
    // The vendors deselected just now keep their locks here, because the stored condition still
    // contains them.
    if (chosen.isEmpty()) {
        giveBack();
        SysMsgBox(QStringLiteral("至少应选择一个供应商！"), 48);
        showTab(0, List1);
        return false;
    }
    // The claim is taken once and moved into the list, so it lives on after the dialog and a later
    // confirmation finds it held.
    if (!m_list->claim().held()) {
        TaskClaim claim = TaskClaim::take(kPaySelectClaim);
        if (!claim.held()) {
            giveBack();
            for (int i = 0; i < List1->count(); ++i)
                List1->item(i)->setSelected(!c.Vendors(GetCodePart(List1->item(i)->text())).isEmpty());
            return false;
        }
        m_list->claim() = std::move(claim);
    }
    // No check follows from here on, so old locks can be given up and the condition replaced as a
    // whole.
    for (const QString& code : released) UnlockDoc(kVendorLockType, code);
    c.setVends(chosen);
    c.dPayDate = boxDay(txtPayDate->text());
    c.dVouchDate = boxDay(txtVouchDate->text());
    c.cArriveDate = txtArriveDate->text();
    c.bDisCount = ChkZk->isChecked();
    c.cExchName = currency;
    const QString rate = txtExchRate->text().trimmed();
    // An empty rate gets this far only with the local currency, where 1 is right.
    c.iExchRate = rate.isEmpty() ? 1 : rate.toDouble();
    c.cDeptCode = m_deptCode;
    c.cPerson = m_person;
    c.cDigest = txtDigest->text().trimmed();
    // The pending events are handled so that the dialog is off the screen before the list is
    // filled. The condition has to be complete by then.
    hide();
    QApplication::processEvents();
    m_list->FillVouch();
    return true;
}

// Gives the boxes their checks on leaving and lets Enter and the arrow keys walk through the
// fields across the tabs. Returning true swallows the key, so Enter in these fields moves on
// instead of pressing the default button. The special cases come before the general moves at the
// end, which would otherwise take their keys.
bool frmFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtExchRate) LeaveRate();
        else if (watched == txtDept && !cmdDept->hasFocus() && !cmdCancel->hasFocus()) LeaveDept();
        else if (watched == txtPsn && !cmdPsn->hasFocus() && !cmdCancel->hasFocus()) LeavePerson();
        else if (watched == txtDigest) txtDigest->setText(GetDigest(txtDigest->text()));
        else if (watched == txtPayDate || watched == txtVouchDate || watched == txtArriveDate) {
            auto* box = static_cast<QLineEdit*>(watched);
            box->setText(CheckDateText(box->text(), false));
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (key->key() == Qt::Key_F2) {
        if (watched == txtDept) cmdDept->click();
        else if (watched == txtPsn) cmdPsn->click();
        else if (watched == txtDigest) cmdDigest->click();
        else if (box) ReferDate(box);
        return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Right and Left leave a box only from its ends. In "2024/03/10", Right at position 10 goes to
    // the next field, while at position 4 it just moves the cursor.
    const bool down = key->key() == Qt::Key_Down || (key->key() == Qt::Key_Right && box && box->cursorPosition() == box->text().size());
    const bool up = key->key() == Qt::Key_Up || (key->key() == Qt::Key_Left && box && box->cursorPosition() == 0);
    if (watched == CboExchName) {
        // An empty list has index -1 and counts as both first and last, so the keys still lead out
        // of it.
        const bool first = CboExchName->currentIndex() <= 0;
        const bool last = CboExchName->currentIndex() >= CboExchName->count() - 1;
        if (key->key() == Qt::Key_Left || (key->key() == Qt::Key_Up && first)) {
            if (first) showTab(1, txtPayDate);
            // Away from the first entry, Left is passed on to the list, which handles it itself.
            return first;
        }
        if (enter || (last && (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down))) {
            FocusNext(CboExchName, this);
            return true;
        }
        return false;
    }
    // The digest ends the last tab, so the way on is the confirm button.
    if (watched == txtDigest && (enter || key->key() == Qt::Key_Down)) {
        cmdSure->setFocus();
        return true;
    }
    // Enter and Down jump to the department on the next tab, past the discount box, the currency
    // and the rate.
    if (watched == txtArriveDate && (enter || key->key() == Qt::Key_Down)) {
        showTab(2, txtDept);
        return true;
    }
    // The payment date opens its tab, so going back leads to the vendor list.
    if (watched == txtPayDate && up) {
        showTab(0, List1);
        return true;
    }
    // The rate box is read-only for the local currency; Up then skips it and goes to the currency.
    if (watched == txtDept && key->key() == Qt::Key_Up) {
        (txtExchRate->isReadOnly() ? static_cast<QWidget*>(CboExchName) : txtExchRate)->setFocus();
        return true;
    }
    if (enter || down) {
        FocusNext(static_cast<QWidget*>(watched), this);
        return true;
    }
    if (up) {
        focusNextPrevChild(false);
        return true;
    }
    return false;
}

}  // namespace arap
