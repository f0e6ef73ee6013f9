/*
 * Collects the conditions of a reconciliation and starts it in the result window frmDZ. The lists
 * and option buttons keep each other consistent: months fill the date boxes, and in account mode
 * the account decides the currency. cmdOKClick checks the input, takes the task claim, hides the
 * dialog, builds the request and passes it on. The dialog is hidden rather than closed because
 * frmDZ reads its options during and after the run, and unloads it when it closes itself.
 */
#include "reports/windows/frmDZTJ.h"

#include "ledgers/windows/FrmYEKMCX.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/db/SqlValue.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/gl/ZzPub.h"
#include "platform/print/PrintControl.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/Reconciliation.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/ByteText.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "reports/windows/frmDZ.h"
#include "reports/windows/ReconciliationWindowKit.h"
#include "shell/clsTask.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/ZorvGridSP.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace arap {

namespace {

// This entry is at index 0 of the currency list, so an index above 0 means that one currency was
// chosen.
const QString kAll = QStringLiteral("全部");
}  // namespace

frmDZTJ::frmDZTJ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDZTJ"));
    setWindowTitle(QStringLiteral("对账条件"));
    m_sysId = sysIdNow();
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", helpId(m_sysId));
    const QString word = partnerWord(m_sysId);

    auto* styleBox = new QGroupBox(QStringLiteral("对账方式"), this);
    optStyle1 = new QRadioButton(QStringLiteral("按") + word + QStringLiteral("+币种"), styleBox);
    optStyle1->setObjectName(QStringLiteral("optStyle1"));
    optStyle2 = new QRadioButton(QStringLiteral("按科目+") + word, styleBox);
    optStyle2->setObjectName(QStringLiteral("optStyle2"));
    auto* styleLayout = new QHBoxLayout(styleBox);
    styleLayout->addWidget(optStyle1);
    styleLayout->addWidget(optStyle2);

    auto* modeBox = new QGroupBox(this);
    optMon = new QRadioButton(QStringLiteral("月份"), modeBox);
    optMon->setObjectName(QStringLiteral("optMon"));
    optRq = new QRadioButton(QStringLiteral("日期"), modeBox);
    optRq->setObjectName(QStringLiteral("optRq"));
    cboMon1 = newList(modeBox, "cboMon1");
    cboMon2 = newList(modeBox, "cboMon2");
    txtDate1 = NewFilterBox("txtDate1", modeBox);
    txtDate2 = NewFilterBox("txtDate2", modeBox);
    cmdDate1 = NewReferButton("cmdDate1", modeBox);
    cmdDate2 = NewReferButton("cmdDate2", modeBox);
    auto* modeLayout = new QGridLayout(modeBox);
    modeLayout->addWidget(optMon, 0, 0);
    modeLayout->addWidget(cboMon1, 0, 1);
    modeLayout->addWidget(new QLabel(QStringLiteral("至"), modeBox), 0, 3);
    modeLayout->addWidget(cboMon2, 0, 4);
    modeLayout->addWidget(optRq, 1, 0);
    modeLayout->addWidget(txtDate1, 1, 1);
    modeLayout->addWidget(cmdDate1, 1, 2);
    modeLayout->addWidget(new QLabel(QStringLiteral("至"), modeBox), 1, 3);
    modeLayout->addWidget(txtDate2, 1, 4);
    modeLayout->addWidget(cmdDate2, 1, 5);

    auto* fields = new QGridLayout;
    Lblkm = newLabel(this, "Lblkm", QStringLiteral("对账科目"));
    cboKm = newList(this, "cboKm");
    lblDw = newLabel(this, "lblDw", word);
    txtDwCode1 = NewFilterBox("txtDwCode1", this);
    txtDwCode2 = NewFilterBox("txtDwCode2", this);
    cmdDw1 = NewReferButton("cmdDw1", this);
    cmdDw2 = NewReferButton("cmdDw2", this);
    cboExch = newList(this, "cboExch");
    fields->addWidget(Lblkm, 0, 0);
    fields->addWidget(cboKm, 0, 1, 1, 5);
    fields->addWidget(lblDw, 1, 0);
    fields->addWidget(txtDwCode1, 1, 1);
    fields->addWidget(cmdDw1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("至"), this), 1, 3);
    fields->addWidget(txtDwCode2, 1, 4);
    fields->addWidget(cmdDw2, 1, 5);
    fields->addWidget(new QLabel(QStringLiteral("币种"), this), 2, 0);
    fields->addWidget(cboExch, 2, 1);
    chkWzd = NewFilterCheck("chkWzd", "包含未制单记录", this);
    chkSum = NewFilterCheck("chkSum", "显示小计行", this);
    chkNoBalance = NewFilterCheck("chkNoBalance", "只显示不平的记录", this);
    cmdOK = new QPushButton(QStringLiteral("确 认"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取 消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* checks = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{chkWzd, chkSum, chkNoBalance}) checks->addWidget(w);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(styleBox);
    layout->addWidget(modeBox);
    layout->addLayout(fields);
    layout->addLayout(checks);
    layout->addLayout(buttons);

    // Lists.
    Session s;
    const bool session = HasCurrentSession();
    if (session) s = CurrentSession();
    // The month list starts at the later of the first period and the ledger's starting period, if
    // the ledger started in this year. With a first period of 1 and a ledger start in period 4 it
    // runs from 4 to 12.
    int first = 1;
    int loginPeriod = 1;
    QDate glStart;
    if (session && s.sysInfo) {
        first = std::max(1, s.sysInfo->FirstPeriod());
        glStart = s.sysInfo->StartDate(QStringLiteral("GL"));
        loginPeriod = s.sysInfo->LoginPeriod();
    } else if (session) {
        // Without system information the login period comes from the calendar and the login date.
        loginPeriod = s.calendar.periodOf(s.loginDate);
    }
    if (session && glStart.isValid() && glStart.year() == s.calendar.year()) {
        const int glMonth = s.calendar.periodOf(glStart);
        if (glMonth > first) first = glMonth;
    }
    // Capped at 12 so that the lists have at least one entry.
    m_firstMonth = std::min(first, 12);
    const int year = session ? s.calendar.year() : QDate::currentDate().year();
    for (int m = m_firstMonth; m <= 12; ++m) {
        const QString text = QStringLiteral("%1.%2").arg(year).arg(m, 2, 10, QLatin1Char('0'));
        cboMon1->addItem(text);
        cboMon2->addItem(text);
    }
    // Selects the login period by its distance from the first month: period 6 in a list starting
    // at 4 is index 2. A login before the first month selects the first entry.
    const int at = loginPeriod < m_firstMonth ? 0 : loginPeriod - m_firstMonth;
    cboMon1->setCurrentIndex(std::min(at, cboMon1->count() - 1));
    cboMon2->setCurrentIndex(cboMon1->currentIndex());
    if (session) {
        // Guarded on its own, so that a failure in the account list does not keep the currency
        // list from being filled.
        Guarded(QStringLiteral("科目"), [&] { FillArApKmCombo(s, cboKm, true); });
        cboExch->addItem(kAll);
        if (s.pub) Guarded(QStringLiteral("币种"), [&] { cboExch->addItems(s.pub->CurrencyNames()); });
    } else {
        cboExch->addItem(kAll);
    }
    cboExch->setCurrentIndex(0);

    // activated and clicked follow the user's actions alone. Code that sets an index or checks a
    // button has to call the handler itself, as the end of this constructor does.
    connect(cboMon1, &QComboBox::activated, this, [this](int) { cboMon1Click(); });
    connect(cboMon2, &QComboBox::activated, this, [this](int) { cboMon2Click(); });
    connect(optMon, &QRadioButton::clicked, this, [this] { optMonClick(); });
    connect(optRq, &QRadioButton::clicked, this, [this] { optRqClick(); });
    connect(optStyle1, &QRadioButton::clicked, this, [this] { optStyle1Click(); });
    connect(optStyle2, &QRadioButton::clicked, this, [this] { optStyle2Click(); });
    connect(cboKm, &QComboBox::activated, this, [this](int) { cboKmClick(); });
    connect(cboExch, &QComboBox::activated, this, [this](int) { cboExchClick(); });
    connect(cmdDate1, &QToolButton::clicked, this, [this] { ReferDate(txtDate1); });
    connect(cmdDate2, &QToolButton::clicked, this, [this] { ReferDate(txtDate2); });
    const int referKind = m_sysId == QLatin1String("AP") ? kReferVendors : kReferCustomers;
    connect(cmdDw1, &QToolButton::clicked, this, [this, referKind] { ReferArchiveBox(txtDwCode1, referKind); });
    connect(cmdDw2, &QToolButton::clicked, this, [this, referKind] { ReferArchiveBox(txtDwCode2, referKind); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    // eventFilter needs this to see the keys pressed in the boxes.
    for (QLineEdit* e : {txtDate1, txtDate2, txtDwCode1, txtDwCode2}) e->installEventFilter(this);

    // Checking a button in code does not emit clicked, so both handlers are called to set the
    // initial visibility, enabling and dates.
    optStyle1->setChecked(true);
    optStyle1Click();
    optMon->setChecked(true);
    optMonClick();
}

frmDZTJ* frmDZTJ::openInstance() { return qobject_cast<frmDZTJ*>(FindForm(QStringLiteral("frmDZTJ"))); }

// Returns the open dialog, hidden or not, with the user's last entries, or creates and registers a
// new one. Closing deletes it, while hiding keeps it.
frmDZTJ* frmDZTJ::instance()
{
    if (frmDZTJ* open = openInstance()) return open;
    auto* d = new frmDZTJ();
    d->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(d);
    return d;
}

// F2 in a box presses the reference button beside it; returning true stops the key from reaching
// the box as well.
bool frmDZTJ::eventFilter(QObject* watched, QEvent* event)
{
    if (PressButtonOnF2(watched, event, {{txtDate1, cmdDate1}, {txtDate2, cmdDate2}, {txtDwCode1, cmdDw1}, {txtDwCode2, cmdDw2}}))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Writes the first day of the chosen month into the start date, but no day before the ledger's
// start: if the ledger starts on the 15th of that month, the 15th is used.
void frmDZTJ::cboMon1Click()
{
    if (!HasCurrentSession() || cboMon1->currentIndex() < 0) return;
    const Session s = CurrentSession();
    if (!s.pub) return;
    QDate d = s.pub->PeriodFirstDate(periodOf(cboMon1->currentIndex()));
    const QDate enable = s.sysInfo ? s.sysInfo->StartDate(QStringLiteral("GL")) : QDate();
    if (enable.isValid() && enable > d) d = enable;
    txtDate1->setText(d.toString(QStringLiteral("yyyy-MM-dd")));
    // Keeps the range in order by pulling the end month up. With start index 5 and end index 3 the
    // end becomes 5; cboMon2Click then finds them equal and does not call back.
    if (cboMon2->currentIndex() < cboMon1->currentIndex()) {
        cboMon2->setCurrentIndex(cboMon1->currentIndex());
        cboMon2Click();
    }
}

// The counterpart of cboMon1Click: writes the month's last day and, if the end now lies before the
// start, moves the start month down to it.
void frmDZTJ::cboMon2Click()
{
    if (!HasCurrentSession() || cboMon2->currentIndex() < 0) return;
    const Session s = CurrentSession();
    if (!s.pub) return;
    txtDate2->setText(s.pub->PeriodLastDate(periodOf(cboMon2->currentIndex())).toString(QStringLiteral("yyyy-MM-dd")));
    if (cboMon2->currentIndex() < cboMon1->currentIndex()) {
        cboMon1->setCurrentIndex(cboMon2->currentIndex());
        cboMon1Click();
    }
}

// Month mode. The date boxes are filled from the months and locked, but they still matter:
// cmdOKClick reads the dates from them in both modes.
void frmDZTJ::optMonClick()
{
    // A failed period lookup is swallowed so that the enabling below still takes place; a box it
    // did not reach keeps its old text.
    try {
        cboMon1Click();
        cboMon2Click();
    } catch (const std::exception&) {
    }
    cboMon1->setEnabled(true);
    cboMon2->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{txtDate1, txtDate2, cmdDate1, cmdDate2}) w->setEnabled(false);
}

// Date mode. The boxes open for typing with the dates they already hold.
void frmDZTJ::optRqClick()
{
    for (QWidget* w : std::initializer_list<QWidget*>{txtDate1, txtDate2, cmdDate1, cmdDate2}) w->setEnabled(true);
}

// By partner and currency: no account is needed, and the user picks the currency and may ask for
// subtotals.
void frmDZTJ::optStyle1Click()
{
    Lblkm->setVisible(false);
    cboKm->setVisible(false);
    cboExch->setEnabled(true);
    chkSum->setEnabled(true);
}

// By account: the currency is locked because cboKmClick derives it from the account, and the
// subtotals are cleared as well as disabled, since frmDZ reads the box's state.
void frmDZTJ::optStyle2Click()
{
    Lblkm->setVisible(true);
    cboKm->setVisible(true);
    cboExch->setEnabled(false);
    chkSum->setChecked(false);
    chkSum->setEnabled(false);
    cboKmClick();
}

void frmDZTJ::cboKmClick()
{
    // The account governs the currency in account mode alone; in the other mode the user's choice
    // must stay.
    if (!optStyle2->isChecked() || !HasCurrentSession()) return;
    const Session s = CurrentSession();
    if (!s.pub) return;
    const QString currency = AccountProperty(s.pub->conn(), GetCodePart(cboKm->currentText()), 3).trimmed();
    // An account without a currency of its own is taken as kept in the local currency.
    const int at = cboExch->findText(currency.isEmpty() ? s.localCurrency : currency);
    // An account whose currency is not listed shows "全部".
    cboExch->setCurrentIndex(at >= 0 ? at : 0);
}

// Subtotals add up a partner's currencies. With one currency chosen there is nothing to add up, so
// the box is cleared and disabled; frmDZ::Run applies the same condition.
void frmDZTJ::cboExchClick()
{
    if (!optStyle1->isChecked()) return;
    if (cboExch->currentIndex() > 0) {
        chkSum->setChecked(false);
        chkSum->setEnabled(false);
    } else {
        chkSum->setEnabled(true);
    }
}

// Shows the message and returns false, so that a check can refuse and leave in one statement. In
// month mode the date boxes are disabled and get no focus.
bool frmDZTJ::refuse(const QString& text, QWidget* focus)
{
    SysMsgBox(text, mb::Information);
    if (focus && focus->isEnabled()) focus->setFocus();
    return false;
}

// Checks the conditions in order and stops at the first refusal with the dialog still open. True
// means that the reconciliation was started, not that it succeeded, because the result of
// frmDZ::Run is not looked at.
bool frmDZTJ::cmdOKClick()
{
    const Session s = CurrentSession();
    const QDate enable = s.sysInfo ? s.sysInfo->StartDate(QStringLiteral("GL")) : QDate();
    // A date lies in the fiscal year if it maps to a period above 0, by the suite's service or,
    // without one, by the calendar.
    auto inYear = [&](const QDate& d) { return s.pub ? s.pub->DateToPeriod(d) > 0 : s.calendar.periodOf(d) > 0; };
    // 1. - 4. the start date.
    if (txtDate1->text().trimmed().isEmpty()) return refuse(QStringLiteral("请输入对账开始日期！"), txtDate1);
    // The checked text replaces the typed one and later goes into the request. Its slashes become
    // hyphens just for the conversion to a QDate used in the comparisons.
    const QString start = CheckDateText(txtDate1->text(), false);
    if (start.isEmpty()) return refuse(QStringLiteral("日期非法！"), txtDate1);
    txtDate1->setText(start);
    const QDate d1 = dateFromText(QString(start).replace(QLatin1Char('/'), QLatin1Char('-')));
    if (enable.isValid() && d1 < enable)
        return refuse(QStringLiteral("对账开始日期必须大于等于总账系统启用日期[") + enable.toString(QStringLiteral("yyyy-MM-dd"))
                          + QStringLiteral("]！"),
                      txtDate1);
    if (!inYear(d1)) return refuse(QStringLiteral("对账开始日期必须在本会计年度内！"), txtDate1);
    // 5. - 7. the end date.
    if (txtDate2->text().trimmed().isEmpty()) return refuse(QStringLiteral("请输入对账截止日期！"), txtDate2);
    const QString end = CheckDateText(txtDate2->text(), false);
    if (end.isEmpty()) return refuse(QStringLiteral("日期非法！"), txtDate2);
    txtDate2->setText(end);
    const QDate d2 = dateFromText(QString(end).replace(QLatin1Char('/'), QLatin1Char('-')));
    // Checked for typed dates alone; in month mode the handlers of the month lists keep the two
    // ends in order.
    if (optRq->isChecked()) {
        if (d2 < d1) return refuse(QStringLiteral("日期范围不正确！"), txtDate2);
        if (!inYear(d2)) return refuse(QStringLiteral("对账截止日期必须在本会计年度内！"), txtDate2);
    }
    // 8. the partners.
    for (QLineEdit* box : {txtDwCode1, txtDwCode2}) {
        // An empty box sets no limit at that end. Other text must resolve to a partner code, which
        // replaces it, so the request carries codes even if something else was typed.
        if (box->text().trimmed().isEmpty()) continue;
        const QString code = s.pub ? s.pub->CodeName(PubSvc::Archive::Unit, box->text().trimmed(), PubSvc::kToCode) : QString();
        if (code.isEmpty()) return refuse(partnerWord(m_sysId) + QStringLiteral("非法！"), box);
        box->setText(code);
    }
    // 9. the claim, released and taken again.
    clsTask task;
    // A result window still open from an earlier run may hold the claim, so it is given back
    // before it is taken anew. If TaskBegin fails, the dialog stays open for another try.
    task.TaskEnd(m_sysId + kClaim);
    if (!task.TaskBegin(m_sysId + kClaim)) return false;
    // 10. the request.
    hide();
    const bool byAccount = optStyle2->isChecked();
    // The account is filled in for account mode alone, and the entry for all currencies is sent as
    // an empty name, not as its caption. The dates are the checked texts from above.
    m_request = SetDzAttributes(QString(), {{QStringLiteral("style"), byAccount ? QStringLiteral("1") : QStringLiteral("0")},
                                            {QStringLiteral("ccode"), byAccount ? GetCodePart(cboKm->currentText()) : QString()},
                                            {QStringLiteral("cexch_name"), cboExch->currentIndex() > 0 ? cboExch->currentText() : QString()},
                                            {QStringLiteral("startdate"), start},
                                            {QStringLiteral("enddate"), end},
                                            {QStringLiteral("cdwcode1"), txtDwCode1->text().trimmed()},
                                            {QStringLiteral("cdwcode2"), txtDwCode2->text().trimmed()},
                                            {QStringLiteral("bnobal"), chkNoBalance->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
                                            {QStringLiteral("binc"), chkWzd->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}});
    frmDZ* result = frmDZ::instance();
    // The request must be in place before the account entry is clicked or Run is called, as both
    // work from sXml.
    result->sXml = m_request;
    // 13. before the run, so the shown window carries its dates.
    result->LblPeriod->setText(start + QStringLiteral("至") + end);
    if (byAccount) {
        // 11. the account list; its change runs the reconciliation.
        result->CombItem->clear();
        // Copied in the same order, so that the index selected in cboKm points to the same account
        // in the result window.
        for (int i = 0; i < cboKm->count(); ++i) result->CombItem->addItem(cboKm->itemText(i));
        result->LabItem->setVisible(true);
        result->CombItem->setVisible(true);
        ClickEntry(result->CombItem, cboKm->currentIndex());
    } else {
        // 12. the formats and the run.
        result->LabItem->setVisible(false);
        result->CombItem->setVisible(false);
        // The formats must be filled before Run, which sizes the columns by the selected one. The
        // entry for all currencies differs from the local currency and so gets the foreign
        // formats.
        fillFormats(result->CombOut, cboExch->currentText() != s.localCurrency);
        result->Run();
    }
    return true;
}

void frmDZTJ::cmdCancelClick()
{
    // While a result window is open it still reads this dialog's options, so the dialog is just
    // hidden. Without one it is closed, which deletes it.
    if (ActivateForm(QStringLiteral("frmDZ"))) hide();
    else close();
}

}  // namespace arap
