/*
 * Asks for the conditions of a debt analysis and starts it in the result window. The constructor
 * builds the fields and sets the defaults, and the click handlers keep dependent options in step.
 * CommqrClick then checks the input, takes the claim, fills the result window's fields and
 * triggers the first run. After that the dialog is only hidden, because settings() reads its
 * controls directly. The claim must be released on each way out unless a result window still holds
 * it, which is why cancel, the close box and unload() are coordinated through m_unloading.
 */
#include "analyses/windows/FrmYSQKFX1.h"

#include "analyses/windows/DebtWindowKit.h"
#include "analyses/windows/Frmysqkfx2.h"
#include "ledgers/LedgerLists.h"
#include "ledgers/windows/FrmYEKMCX.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/print/ReportPrinter.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/clsTask.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/LookupCombos.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/ZorvGridSP.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

// An amount bound as typed: an optional sign, digits and a point; "-", "."
// and "+" alone count as empty.
std::optional<Money> boundOf(const QString& text)
{
    // No bound is something other than zero here: an empty box gives nullopt, "0" gives an amount.
    // A leading plus is cut before parsing, so "+12.5" is parsed as "12.5" while "-3" goes in
    // unchanged.
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String(".") || t == QLatin1String("+")) return std::nullopt;
    return Money::parse(t.startsWith(QLatin1Char('+')) ? t.mid(1) : t);
}

// Turns the slashes of the checked date into hyphens. A text that CheckDateText answers with an
// empty string stays empty, and the date made from it has to be tested for validity.
QString endDateText(const QString& boxText)
{
    return QString(CheckDateText(boxText, false)).replace(QLatin1Char('/'), QLatin1Char('-'));
}

}  // namespace

// Defaults are set before the signals are connected, so the dependent handlers are called by hand
// where a default needs them.
FrmYSQKFX1::FrmYSQKFX1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmYSQKFX1"));
    // Read once; the handlers use this copy for both the side and the claim key, so that taking
    // and releasing name the same claim.
    m_sysId = sysIdNow();
    const Side side = sideOf(m_sysId);
    const bool ap = side == Side::AP;
    // 1. icon, help and caption.
    setWindowIcon(ModuleIcon(m_sysId));
    setWindowTitle(kTitle);
    setProperty("HelpContextID", helpId(m_sysId));

    CombItem = NewFilterList("CombItem", this);
    txtfxdx = NewFilterBox("txtfxdx", this);
    Command1 = NewReferButton("Command1", this);
    CombExch = NewFilterList("CombExch", this);
    txtjzrq = NewFilterBox("txtjzrq", this);
    Command2 = NewReferButton("Command2", this);
    txtYe1 = NewFilterBox("txtYe1", this);
    txtYe2 = NewFilterBox("txtYe2", this);
    txtdxgs = NewFilterBox("txtdxgs", this);
    VScroll1 = new QSpinBox(this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    VScroll1->setFixedWidth(18);
    // Half-typed texts such as "-" or "." pass the validator, or typing could not begin with them;
    // boundOf treats them as no bound.
    const auto* amount = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[+-]?\\d*\\.?\\d*")), this);
    txtYe1->setValidator(amount);
    txtYe2->setValidator(amount);
    // The minus sign can be typed, and txtdxgsChange deals with negative numbers.
    txtdxgs->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), this));

    // Radio buttons exclude each other within one parent. Giving each set its own group box keeps
    // the order pair independent of the three credit choices.
    auto radio = [](const char* name, const char* text, QWidget* box) {
        auto* r = new QRadioButton(QString::fromUtf8(text), box);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    auto check = [this](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto* orderBox = new QGroupBox(QStringLiteral("选择方式"), this);
    Optshx = radio("Optshx", "高", orderBox);
    OptJx = radio("OptJx", "低", orderBox);
    auto* orderLayout = new QHBoxLayout(orderBox);
    orderLayout->addWidget(Optshx);
    orderLayout->addWidget(OptJx);
    Chkbhwsd = check("Chkbhwsd", QStringLiteral("包含未审核单据"));
    Chkxsbfb = check("Chkxsbfb", QStringLiteral("显示百分比"));
    Chkxsxy = check("Chkxsxy", QStringLiteral("显示信用额度"));
    auto* creditBox = new QGroupBox(this);
    Optqb = radio("Optqb", "全部", creditBox);
    Optcy = radio("Optcy", "超额度", creditBox);
    Optwce = radio("Optwce", "未超额度", creditBox);
    auto* creditLayout = new QHBoxLayout(creditBox);
    for (QRadioButton* r : {Optqb, Optcy, Optwce}) creditLayout->addWidget(r);
    Chkxsbj = check("Chkxsbj", QStringLiteral("显示报警级别"));
    Chkxsyw = check("Chkxsyw", QStringLiteral("显示最后业务信息"));
    Chkxszz = check("Chkxszz", QStringLiteral("显示最早业务信息"));
    auto* partsBox = new QGroupBox(QStringLiteral("欠款构成："), this);
    // 1. - 2. the parts' captions by side.
    chkHk = check("chkHk", QStringLiteral("货款"));
    chkYsk = check("chkYsk", ap ? QStringLiteral("应付款") : QStringLiteral("应收款"));
    ChkSkd = check("ChkSkd", ap ? QStringLiteral("预付款") : QStringLiteral("预收款"));
    auto* partsLayout = new QHBoxLayout(partsBox);
    for (QCheckBox* c : {chkHk, chkYsk, ChkSkd}) partsLayout->addWidget(c);
    Commqr = new QPushButton(QStringLiteral("确认"), this);
    Commqr->setObjectName(QStringLiteral("Commqr"));
    Commqr->setDefault(true);
    ComdQX = new QPushButton(QStringLiteral("取消"), this);
    ComdQX->setObjectName(QStringLiteral("ComdQX"));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("分析对象"), this), 0, 0);
    fields->addWidget(CombItem, 0, 1, 1, 3);
    fields->addWidget(txtfxdx, 1, 1, 1, 2);
    fields->addWidget(Command1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("币    种"), this), 2, 0);
    fields->addWidget(CombExch, 2, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("截止日期"), this), 3, 0);
    fields->addWidget(txtjzrq, 3, 1, 1, 2);
    fields->addWidget(Command2, 3, 3);
    fields->addWidget(new QLabel(QStringLiteral("余    额"), this), 4, 0);
    fields->addWidget(txtYe1, 4, 1);
    fields->addWidget(new QLabel(QStringLiteral("——"), this), 4, 2);
    fields->addWidget(txtYe2, 4, 3);
    fields->addWidget(new QLabel(QStringLiteral("对象个数"), this), 5, 0);
    auto* count = new QHBoxLayout;
    count->addWidget(txtdxgs);
    count->addWidget(VScroll1);
    fields->addLayout(count, 5, 1);
    auto* options = new QGridLayout;
    options->addWidget(orderBox, 0, 0, 1, 2);
    options->addWidget(Chkbhwsd, 1, 0);
    options->addWidget(Chkxsbfb, 1, 1);
    options->addWidget(Chkxsxy, 2, 0);
    options->addWidget(creditBox, 3, 0, 1, 2);
    options->addWidget(Chkxsbj, 4, 0);
    options->addWidget(Chkxsyw, 4, 1);
    options->addWidget(Chkxszz, 5, 0);
    options->addWidget(partsBox, 6, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Commqr);
    buttons->addWidget(ComdQX);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(options);
    layout->addLayout(buttons);

    // 2. the objects of the side.
    for (int i = 0; i < kDebtObjectCount; ++i) CombItem->addItem(DebtObjectOf(side, i).text);
    // 3. the parts, the count.
    for (QCheckBox* c : {chkHk, chkYsk, ChkSkd}) c->setChecked(true);
    // The upper limit matches the four characters the box beside it accepts.
    VScroll1->setRange(0, 9999);
    txtdxgs->setMaxLength(4);
    txtdxgs->setText(QStringLiteral("0"));
    // 4. the currencies: an empty entry first, none selected.
    CombExch->addItem(QString());
    Guarded(QStringLiteral("币种"), [this] { FillExchCombo(CombExch, 0); });
    // With no entry selected the current text is empty, which settings() passes on as the
    // currency.
    CombExch->setCurrentIndex(-1);
    // 5. the end date, the object, the order; credit shown with "全部".
    const QDate login = HasCurrentSession() ? CurrentSession().loginDate : QDate::currentDate();
    txtjzrq->setText(CheckDateText(login.toString(QStringLiteral("yyyy/MM/dd")), false));
    Chkxsxy->setChecked(true);
    // Setting a check box from code does not emit clicked, so the credit choices are brought in
    // line by this direct call.
    ChkxsxyClick();
    CombItem->setCurrentIndex(0);
    CombItemClick();
    Optshx->setChecked(true);

    // activated and clicked come from the user's actions only; changes made by code do not reach
    // these handlers.
    connect(CombItem, &QComboBox::activated, this, [this](int) { CombItemClick(); });
    connect(Chkxsxy, &QCheckBox::clicked, this, [this] { ChkxsxyClick(); });
    connect(Chkxsbj, &QCheckBox::clicked, this, [this] { ChkxsbjClick(); });
    connect(Command1, &QToolButton::clicked, this, [this] { Command1Click(); });
    connect(Command2, &QToolButton::clicked, this, [this] { Command2Click(); });
    // Unlike the signals above, valueChanged also fires when code sets the value. Together with
    // textEdited it links the count box and the arrows in both directions, and m_syncing keeps one
    // from answering the other.
    connect(VScroll1, &QSpinBox::valueChanged, this, [this](int) { VScroll1Change(); });
    connect(txtdxgs, &QLineEdit::textEdited, this, [this](const QString&) { txtdxgsChange(); });
    connect(Commqr, &QPushButton::clicked, this, [this] { CommqrClick(); });
    connect(ComdQX, &QPushButton::clicked, this, [this] { ComdQXClick(); });
    // The filter supplies three things for these boxes: the barred apostrophe, F2 for the button
    // beside a box, and the date check on leaving txtjzrq.
    for (QLineEdit* e : {txtfxdx, txtjzrq, txtYe1, txtYe2, txtdxgs}) e->installEventFilter(this);
}

// Finds the dialog among the registered forms, so it answers null once the dialog is no longer
// registered, even if the object still exists.
FrmYSQKFX1* FrmYSQKFX1::openInstance() { return qobject_cast<FrmYSQKFX1*>(FindForm(QStringLiteral("FrmYSQKFX1"))); }

// Reuses the registered dialog with its last choices, or makes and registers a new one. The new
// dialog has no parent and deletes itself when closed, so callers must not delete it.
FrmYSQKFX1* FrmYSQKFX1::instance()
{
    if (FrmYSQKFX1* open = openInstance()) return open;
    auto* d = new FrmYSQKFX1();
    d->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(d);
    return d;
}

int FrmYSQKFX1::ShowDialog()
{
    // The dialog may be deleted while it is shown, since closing destroys it. The guarded pointer
    // then turns null, and the test below does not touch a dead object.
    QPointer<FrmYSQKFX1> d = instance();
    const int result = ShowModal(d);
    // A modal window counts as unloaded once shown; this one lives on,
    // hidden, for the result window's runs.
    if (d && !d->m_unloading && Frmysqkfx2::openInstance()) RegisterForm(d);
    return result;
}

// The flag goes up before the form is unloaded: closeEvent then leaves the claim alone, and
// ShowDialog does not register a dialog that is on its way out.
void FrmYSQKFX1::unload()
{
    m_unloading = true;
    UnloadForm(this);
}

// True when at least one alarm interval row exists for the session's system id. Without a session
// the answer is false, the same as for no rows.
bool FrmYSQKFX1::HasAlarmSet()
{
    if (!HasCurrentSession()) return false;
    const Session s = CurrentSession();
    return !s.db->query(QStringLiteral("SELECT cClassName, iRate1, iRate2 FROM Ap_AlarmSet WHERE cFlag = ?"), {s.sysId()})
                .isEmpty();
}

// Built afresh from the controls at each call, so a change in the dialog shows in the next call.
// The end date can be invalid if the box holds no date; CommqrClick checks it before a run.
DebtSettings FrmYSQKFX1::settings() const
{
    DebtSettings o;
    o.currency = CombExch->currentText();
    o.endDate = dateFromText(endDateText(txtjzrq->text()));
    o.lower = boundOf(txtYe1->text());
    o.upper = boundOf(txtYe2->text());
    // An empty or unreadable text counts as 0 and a negative number is raised to 0: "12" gives 12,
    // "-5" gives 0.
    o.count = std::max(0, txtdxgs->text().trimmed().toInt());
    o.high = Optshx->isChecked();
    o.unaudited = Chkbhwsd->isChecked();
    o.shares = Chkxsbfb->isChecked();
    o.credit = Chkxsxy->isChecked();
    // With credit switched off none of the three buttons is checked, and the filter falls through
    // to All.
    o.creditFilter = Optcy->isChecked() ? DebtCreditFilter::Over
                     : Optwce->isChecked() ? DebtCreditFilter::Within
                                           : DebtCreditFilter::All;
    o.alarm = Chkxsbj->isChecked();
    o.lastBusiness = Chkxsyw->isChecked();
    o.earliest = Chkxszz->isChecked();
    o.goods = chkHk->isChecked();
    o.other = chkYsk->isChecked();
    o.advances = ChkSkd->isChecked();
    return o;
}

// The credit, alarm and business options exist for the partner object only. For another object
// they are cleared as well as disabled, because settings() reads the check marks and not the
// enabled state. Returning to the partner enables them but does not restore the marks.
void FrmYSQKFX1::CombItemClick()
{
    const bool partner = CombItem->currentIndex() == kDebtPartner;
    for (QCheckBox* c : {Chkxsxy, Chkxsbj, Chkxsyw, Chkxszz}) {
        if (!partner) c->setChecked(false);
        c->setEnabled(partner);
    }
    // Clearing the credit box above emitted no clicked signal, so its three choices are updated
    // here.
    ChkxsxyClick();
}

void FrmYSQKFX1::ChkxsxyClick()
{
    const bool on = Chkxsxy->isChecked();
    for (QRadioButton* r : {Optqb, Optcy, Optwce}) {
        if (!on) {
            // Qt does not let the checked button of an exclusive set be unchecked, so exclusivity
            // is lifted for the moment of clearing.
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(true);
        }
        r->setEnabled(on);
    }
    // An earlier choice of Optcy or Optwce is kept; only when neither is checked does Optqb become
    // the default.
    if (on && !Optcy->isChecked() && !Optwce->isChecked()) Optqb->setChecked(true);
}

void FrmYSQKFX1::ChkxsbjClick()
{
    // The click has already set the mark, so a refusal has to take it back. Doing so from code
    // does not call this handler again.
    if (Chkxsbj->isChecked() && !HasAlarmSet()) {
        SysMsgBox(QStringLiteral("报警区间没设置！\r\r请先设好报警区间。"), mb::Exclamation);
        Chkxsbj->setChecked(false);
    }
}

void FrmYSQKFX1::Command1Click()
{
    // The kind of archive offered follows the object selected at this moment and the side of the
    // dialog.
    ReferArchiveBox(txtfxdx, DebtObjectOf(sideOf(m_sysId), CombItem->currentIndex()).referKind);
}

void FrmYSQKFX1::Command2Click()
{
    const QDate login = HasCurrentSession() ? CurrentSession().loginDate : QDate::currentDate();
    // Shown again until the chosen date is not after the login date.
    while (ReferDate(txtjzrq, QStringLiteral("截止日期"))) {
        // The login day itself is accepted; the day after brings the message and the date choice
        // again. An invalid date also ends the loop and is left to the later checks.
        const QDate chosen = dateFromText(endDateText(txtjzrq->text()));
        if (!chosen.isValid() || chosen <= login) break;
        SysMsgBox(QStringLiteral("输入的日期必须小于当前业务日期！\r\r请输入新的日期。( <= ") + login.toString(QStringLiteral("yyyy-MM-dd"))
                      + QStringLiteral(" )"),
                  mb::Exclamation);
    }
    // The box is rewritten in normal form only if its text is a date; otherwise the text stays for
    // the user to correct.
    const QString normal = CheckDateText(txtjzrq->text(), false);
    if (!normal.isEmpty()) txtjzrq->setText(normal);
}

// Checks and normalises the date when the focus leaves the box; false means the text was refused
// and the focus sent back.
bool FrmYSQKFX1::txtjzrqLostFocus()
{
    const QWidget* next = QApplication::focusWidget();
    // Going to the cancel or the date button skips the check, or a wrong date would keep the user
    // from leaving or from picking a right one.
    if (next == ComdQX || next == Command2) return true;
    const QString normal = CheckDateText(txtjzrq->text(), false);
    if (normal.isEmpty()) {
        SysMsgBox(QStringLiteral("必须输入日期型数据！\r\r请输入日期。"), mb::Information);
        txtjzrq->setFocus();
        return false;
    }
    txtjzrq->setText(normal);
    return true;
}

void FrmYSQKFX1::VScroll1Change()
{
    // Enter in the up-down control reports its value again: the box that
    // already says it keeps its text.
    if (m_syncing || txtdxgs->text().trimmed().toInt() == VScroll1->value()) return;
    m_syncing = true;
    txtdxgs->setText(QString::number(VScroll1->value()));
    // Zero is shown as an empty box: stepping down from 1 writes "0" and clears it at once. Both
    // forms read as 0 in settings().
    if (txtdxgs->text() == QLatin1String("0")) txtdxgs->clear();
    txtdxgs->end(false);
    m_syncing = false;
}

// Carries typed text over to the arrows. "25" sets them to 25; "-3" sets them to 0 and empties the
// box; a lone "-" reads as 0 and stays, so typing can go on.
void FrmYSQKFX1::txtdxgsChange()
{
    if (m_syncing) return;
    // Setting the arrows' value fires VScroll1Change at once, which would otherwise rewrite the
    // text while it is being typed.
    m_syncing = true;
    const int value = txtdxgs->text().trimmed().toInt();
    if (value < 0) {
        VScroll1->setValue(0);
        txtdxgs->clear();
    } else {
        VScroll1->setValue(std::min(value, 9999));
    }
    m_syncing = false;
}

// Answers true only after the result window has been filled and shown. The checks that need no
// claim come first, so a refusal there takes none; from step 4 on a stop leaves the claim held,
// and cancel or the close box gives it back.
bool FrmYSQKFX1::CommqrClick()
{
    // 1. the bounds.
    for (QLineEdit* box : {txtYe1, txtYe2})
        if (!boundOf(box->text())) box->clear();
    const std::optional<Money> lower = boundOf(txtYe1->text());
    const std::optional<Money> upper = boundOf(txtYe2->text());
    // Only two given bounds are compared, and equal ones pass: 500 to 200 is refused, 200 to 200
    // is not, and 500 with an empty upper box is fine.
    if (lower && upper && *lower > *upper) {
        if (SysMsgBox(QStringLiteral("错误提示：前一余额必须小于等于后一余额！重新输入吗？"), mb::YesNo | mb::Exclamation) == mb::IdYes) {
            txtYe1->setFocus();
        } else {
            // Declining to retype leaves the dialog altogether. The claim is released only when no
            // result window exists, as an existing one still needs it.
            if (!Frmysqkfx2::openInstance()) clsTask().TaskEnd(m_sysId + kClaim);
            unload();
        }
        return false;
    }
    // 2. the parts.
    if (!chkHk->isChecked() && !chkYsk->isChecked() && !ChkSkd->isChecked()) {
        SysMsgBox(QStringLiteral("欠款构成中至少应选择一项"), mb::Exclamation);
        return false;
    }
    // 3. the end date.
    const QString end = CheckDateText(txtjzrq->text(), false);
    // Checked again although leaving the box checks it too: Enter presses the default button
    // without moving the focus, so that earlier check may not have run.
    if (end.isEmpty()) {
        SysMsgBox(QStringLiteral("必须输入合法的截止日期！\r\r请输入日期。"), mb::Exclamation);
        txtjzrq->setFocus();
        return false;
    }
    txtjzrq->setText(end);
    // 4. the claim, released and taken again.
    clsTask task;
    // An earlier confirmation may still hold this claim, so it is given up before being asked for
    // again. If it cannot be taken, the dialog stays open with its input.
    task.TaskEnd(m_sysId + kClaim);
    if (!task.TaskBegin(m_sysId + kClaim)) return false;
    // 5. the object's columns and the typed text's code.
    const Side side = sideOf(m_sysId);
    const int object = std::max(0, CombItem->currentIndex());
    const DebtObjectInfo info = DebtObjectOf(side, object);
    // This may create the result window, which stays hidden until step 11. If step 6 stops the
    // confirmation, ComdQXClick finds the hidden window and unloads it.
    Frmysqkfx2* w = Frmysqkfx2::instance();
    w->FLName = info.name;
    w->CXXM = info.code;
    w->CXAbbXM = info.abbreviation;
    const QString text = txtfxdx->text().trimmed();
    QString code;
    if (!text.isEmpty() && HasCurrentSession()) {
        Guarded(QStringLiteral("查找"), [&] {
            const ItemEntries found = ReadItemEntries(CurrentSession(), info.code, text);
            // A negative index means that nothing matched, and the code stays empty for step 6 to
            // refuse.
            if (found.selected >= 0) code = found.entries.at(found.selected).code;
        });
    }
    w->button(QStringLiteral("TB_KeHu"))->setEnabled(object != kDebtPartner);
    if (object == kDebtPartner) w->button(QStringLiteral("TB_ChP"))->setEnabled(false);
    // 6. a text that names nothing.
    if (code.isEmpty() && !text.isEmpty()) {
        SysMsgBox(QStringLiteral("未找到名称为'") + text + QStringLiteral("'的'") + info.text
                      + QStringLiteral("'，请输入其它条件查询！"),
                  mb::OkOnly);
        // The claim and the result window are kept for the next attempt; confirming again releases
        // and retakes the claim.
        txtfxdx->setFocus();
        return false;
    }
    // 7. the request.
    const DebtRequest r = DebtRequestFor(side, object);
    w->FLTable = r.FLTable;
    w->MXTable = r.MXTable;
    w->FLCode = r.FLCode;
    w->FLAbbName = r.FLAbbName;
    w->QH = r.QH;
    w->mx = false;
    // 8. the detail buttons.
    if (txtdxgs->text().trimmed().toInt() != 0) w->button(QStringLiteral("TB_KeHu"))->setEnabled(false);
    w->button(QStringLiteral("TB_ChP"))->setEnabled(false);
    // 9. the labels.
    txtfxdx->setText(code);
    w->txtexch->setText(CombExch->currentText());
    w->txtjzrq->setText(end);
    // 10. the item list; a given code's entry runs the analysis.
    hide();
    // Lets the hiding take effect on screen before the analysis starts. User input is held back,
    // so no click can reach a window that is half filled.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A reused window still lists the items of the previous confirmation.
    w->CombItem->clear();
    w->LblItem->setText(info.text);
    if (HasCurrentSession()) Guarded(QStringLiteral("项目"), [&] { FillItemCombo(CurrentSession(), w->CombItem, info.code, code); });
    // A selected entry is run here, before the window is shown; without a selection the run waits
    // for the end of step 11.
    if (w->CombItem->currentIndex() >= 0) w->CombItemClick();
    // 11. the window, and "全部" when nothing was selected.
    if (!w->isVisible()) {
        ShowModeless(w);
        // Maximised only when it is first shown, so a later confirmation leaves a visible window
        // at the size the user gave it.
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    }
    w->raise();
    // Picks the first entry only if none is selected, so a run already started in step 10 is not
    // repeated. An empty item list starts no run.
    if (w->CombItem->count() > 0 && w->CombItem->currentIndex() < 0) ClickEntry(w->CombItem, 0);
    return true;
}

void FrmYSQKFX1::ComdQXClick()
{
    Frmysqkfx2* w = Frmysqkfx2::openInstance();
    // With a visible result window cancel just hides the dialog, as the window goes on reading its
    // settings and holding the claim.
    if (w && w->isVisible()) {
        ActivateForm(QStringLiteral("Frmysqkfx2"));
        hide();
        return;
    }
    // A claim left held by a confirmation that stopped goes with the
    // dialog, and so does a result window made for it but never shown.
    if (w) {
        UnloadForm(w);  // its closing releases the claim and unloads this dialog
        return;
    }
    // No result window exists at this point, so nobody else would release the claim. It goes
    // before unload(), whose flag makes closeEvent skip the release.
    clsTask().TaskEnd(m_sysId + kClaim);
    unload();
}

void FrmYSQKFX1::closeEvent(QCloseEvent* event)
{
    // The close box leaves as 取消 does: a claim a stopped confirmation
    // took goes with the dialog unless a shown result window holds it.
    const Frmysqkfx2* w = Frmysqkfx2::openInstance();
    // With m_unloading set the claim has been dealt with by whoever called unload(). The tests on
    // the globals keep the release from being tried without a login, for instance while the
    // program shuts down.
    if (!m_unloading && !(w && w->isVisible()) && hasGlobals() && globals().gLogin)
        clsTask().TaskEnd(m_sysId + kClaim);
    QDialog::closeEvent(event);
}

bool FrmYSQKFX1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The apostrophe is no part of any field.
        if (key->text() == QLatin1String("'")) return true;
    }
    // The answer is not used and the event travels on, because the line edit needs its own
    // focus-out handling even when the date was refused.
    if (event->type() == QEvent::FocusOut && watched == txtjzrq) txtjzrqLostFocus();
    if (PressButtonOnF2(watched, event, {{txtfxdx, Command1}, {txtjzrq, Command2}})) return true;
    return QDialog::eventFilter(watched, event);
}

void FrmYSQKFX1::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the same path as 取消. QDialog's own handling would reject the dialog and so
    // bypass the choice between hiding and unloading it.
    if (event->key() == Qt::Key_Escape) {
        ComdQXClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace arap
