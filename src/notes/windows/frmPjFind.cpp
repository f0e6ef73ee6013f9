/*
 * Asks for the conditions of a note query and opens or refills the note register with the result.
 * Start loads the lists and adapts the dialog to receivables or payables, so it has to run before
 * the dialog is used. Leaving a box checks and normalises its text, and OK checks the boxes again
 * in BuildCondition before BuildNoteQuery makes the statement. OkClick then takes the query claim
 * and passes it on to the register together with the rows. The pairs of box and button drive the
 * reference buttons, F2 and the focus handling alike.
 */
#include "notes/windows/frmPjFind.h"

#include "notes/windows/frmPJsign.h"
#include "platform/db/Db.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

constexpr qint64 kHelpAr = 34004001;
constexpr qint64 kHelpAp = 35004001;

QString boxText(const QLineEdit* e) { return e->text().trimmed(); }

// Returns false so that a check can report and fail in one statement. LeaveField calls it with
// m_leaving set, which keeps the focus changes made by the message and by setFocus from starting
// another check.
bool refuse(QLineEdit* box, const QString& text)
{
    SysMsgBox(text, mb::Exclamation);
    box->setFocus();
    return false;
}

// The characters the bank list refuses from the keyboard: quote marks,
// asterisk, comma, colon, backslash, vertical bar, tilde and the like.
bool refusedBankKey(QChar c)
{
    // Parentheses, the slash, square brackets and braces lie outside these ranges and can be
    // typed.
    const ushort u = c.unicode();
    return (u >= 33 && u <= 39) || (u >= 42 && u <= 46) || (u >= 58 && u <= 64) || u == 92 || (u >= 94 && u <= 96) ||
           u == 124 || u == 126 || u == 127;
}

// An empty box and unreadable text both give no value, so a caller that must tell them apart has
// to test for empty first, as LeaveField does. Grouping commas are dropped before parsing:
// 1,250.00 is read as 1250.00.
std::optional<Money> amountOf(const QLineEdit* e)
{
    if (boxText(e).isEmpty()) return std::nullopt;
    return Money::parse(boxText(e).remove(u','));
}
// An empty box fails the conversion and therefore gives no limit, while a typed 0 is a real limit
// of zero.
std::optional<double> rateOf(const QLineEdit* e)
{
    bool ok = false;
    const double v = boxText(e).toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}
// Text that CheckDateText turns down, or an empty box, ends as an invalid QDate, which stands for
// no limit in the condition.
QDate dateOf(const QLineEdit* e)
{
    return QDate::fromString(CheckDateText(boxText(e), false), QStringLiteral("yyyy/MM/dd"));
}

}  // namespace

frmPjFind::frmPjFind(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPjFind"));
    setWindowTitle(QStringLiteral("票据查询"));
    // Without globals the dialog behaves as the receivables one.
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");

    auto* notes = new QGroupBox(this);
    auto* procs = new QGroupBox(this);
    Combo1 = NewFilterList("Combo1", notes);
    Edit1 = NewFilterBox("Edit1", notes);
    Command1 = NewReferButton("Command1", notes);
    Edit2 = NewFilterBox("Edit2", notes);
    Command2 = NewReferButton("Command2", notes);
    Combo2 = NewFilterList("Combo2", notes);
    Combo2->setEditable(true);
    Edit4 = NewFilterBox("Edit4", notes);
    Edit5 = NewFilterBox("Edit5", notes);
    Edit6 = NewFilterBox("Edit6", notes);
    Edit7 = NewFilterBox("Edit7", notes);
    Edit8 = NewFilterBox("Edit8", notes);
    Edit9 = NewFilterBox("Edit9", notes);
    Edit10 = NewFilterBox("Edit10", notes);
    Command3 = NewReferButton("Command3", notes);
    Edit11 = NewFilterBox("Edit11", notes);
    Command4 = NewReferButton("Command4", notes);
    Edit12 = NewFilterBox("Edit12", notes);
    Command5 = NewReferButton("Command5", notes);
    Edit13 = NewFilterBox("Edit13", notes);
    Command6 = NewReferButton("Command6", notes);
    Edit20 = NewFilterBox("Edit20", notes);
    cmdDept = NewReferButton("cmdDept", notes);
    Edit21 = NewFilterBox("Edit21", notes);
    cmdPerson = NewReferButton("cmdPerson", notes);
    edtDate1 = NewFilterBox("edtDate1", notes);
    cmdDate1 = NewReferButton("cmdDate1", notes);
    edtDate2 = NewFilterBox("edtDate2", notes);
    cmdDate2 = NewReferButton("cmdDate2", notes);
    edtProcDate1 = NewFilterBox("edtProcDate1", procs);
    CmdprocDate1 = NewReferButton("CmdprocDate1", procs);
    edtProcDate2 = NewFilterBox("edtProcDate2", procs);
    CmdprocDate2 = NewReferButton("CmdprocDate2", procs);
    Combo3 = NewFilterList("Combo3", procs);
    Edit14 = NewFilterBox("Edit14", procs);
    Edit15 = NewFilterBox("Edit15", procs);
    Edit16 = NewFilterBox("Edit16", procs);
    Edit17 = NewFilterBox("Edit17", procs);
    Edit18 = NewFilterBox("Edit18", procs);
    Edit19 = NewFilterBox("Edit19", procs);
    chkBJ = NewFilterCheck("chkBJ", "只显示报警票据", this);
    txtBJdate = NewFilterBox("txtBJdate", this);
    UpDown1 = new QSpinBox(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(0, 9999);
    UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    UpDown1->setFixedWidth(20);
    Command7 = new QPushButton(QStringLiteral("确定"), this);
    Command7->setObjectName(QStringLiteral("Command7"));
    Command7->setDefault(true);
    Command8 = new QPushButton(QStringLiteral("取消"), this);
    Command8->setObjectName(QStringLiteral("Command8"));

    // Each box with the button that serves it. buttonOf, showButtonOf and the F2 handling all
    // search this list, so a new reference button has to be entered here or it will neither be
    // hidden nor react to F2.
    m_pairs = {{Edit1, Command1},   {Edit2, Command2},       {Edit10, Command3},      {Edit11, Command4},
               {Edit12, Command5},  {Edit13, Command6},      {Edit20, cmdDept},       {Edit21, cmdPerson},
               {edtDate1, cmdDate1}, {edtDate2, cmdDate2},   {edtProcDate1, CmdprocDate1}, {edtProcDate2, CmdprocDate2}};

    // A row: label, from box (+ button), "-", to box (+ button), unit.
    const auto row = [](QGridLayout* g, QLabel* label, QWidget* a, QWidget* aButton, QWidget* b = nullptr,
                        QWidget* bButton = nullptr, const QString& unit = QString()) {
        // The grid grows with every row added, so rowCount gives the next free row and the order
        // of the calls below is the order on screen.
        const int r = g->rowCount();
        g->addWidget(label, r, 0);
        g->addWidget(a, r, 1);
        if (aButton) g->addWidget(aButton, r, 2);
        QLabel* dash = nullptr;
        if (b) {
            dash = new QLabel(QStringLiteral("-"), g->parentWidget());
            g->addWidget(dash, r, 3);
            g->addWidget(b, r, 4);
        }
        if (bButton) g->addWidget(bButton, r, 5);
        // The unit takes column 2, where a button of the first box would sit, so a row can have a
        // unit or a first button but not both. Two labels are made because a widget can hold only
        // one place in a layout.
        if (!unit.isEmpty()) {
            g->addWidget(new QLabel(unit, g->parentWidget()), r, 2);
            g->addWidget(new QLabel(unit, g->parentWidget()), r, 6);
        }
        return dash;
    };
    const auto caption = [](QWidget* owner, const QString& text) { return new QLabel(text, owner); };
    auto* gn = new QGridLayout(notes);
    gn->setColumnStretch(1, 1);
    gn->setColumnStretch(4, 1);
    row(gn, caption(notes, QStringLiteral("票据种类")), Combo1, nullptr);
    lblUnit = caption(notes, QStringLiteral("承兑单位"));
    row(gn, lblUnit, Edit1, Command1);
    lblEndorser = caption(notes, QStringLiteral("背书单位"));
    row(gn, lblEndorser, Edit2, Command2);
    row(gn, caption(notes, QStringLiteral("承兑银行")), Combo2, nullptr);
    row(gn, caption(notes, QStringLiteral("票据编号")), Edit4, nullptr, Edit5);
    row(gn, caption(notes, QStringLiteral("票据面值")), Edit6, nullptr, Edit7);
    lblEndorseAmount = caption(notes, QStringLiteral("背书金额"));
    QLabel* endorseDash = row(gn, lblEndorseAmount, Edit8, nullptr, Edit9);
    row(gn, caption(notes, QStringLiteral("签发日期")), Edit10, Command3, Edit11, Command4);
    row(gn, caption(notes, QStringLiteral("到期日期")), Edit12, Command5, Edit13, Command6);
    row(gn, caption(notes, QStringLiteral("部    门")), Edit20, cmdDept);
    row(gn, caption(notes, QStringLiteral("业 务 员")), Edit21, cmdPerson);
    lblReceived = caption(notes, QStringLiteral("收到日期"));
    QLabel* receivedDash = row(gn, lblReceived, edtDate1, cmdDate1, edtDate2, cmdDate2);
    auto* gp = new QGridLayout(procs);
    gp->setColumnStretch(1, 1);
    gp->setColumnStretch(4, 1);
    row(gp, caption(procs, QStringLiteral("处理日期")), edtProcDate1, CmdprocDate1, edtProcDate2, CmdprocDate2);
    row(gp, caption(procs, QStringLiteral("状    态")), Combo3, nullptr);
    row(gp, caption(procs, QStringLiteral("利    率")), Edit14, nullptr, Edit15, nullptr, QStringLiteral("%"));
    row(gp, caption(procs, QStringLiteral("费    用")), Edit16, nullptr, Edit17);
    row(gp, caption(procs, QStringLiteral("利    息")), Edit18, nullptr, Edit19);
    // Start hides all of these for payables. The labels and dashes are included, since a hidden
    // box alone would leave its caption standing.
    m_receivablesOnly = {lblEndorser, Edit2,     Command2, lblEndorseAmount, Edit8, Edit9, endorseDash,
                         lblReceived, edtDate1, edtDate2, cmdDate1,          cmdDate2, receivedDash};

    auto* alert = new QHBoxLayout;
    alert->addWidget(chkBJ);
    alert->addStretch();
    alert->addWidget(new QLabel(QStringLiteral("报警提前期"), this));
    alert->addWidget(txtBJdate);
    alert->addWidget(UpDown1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command7);
    buttons->addWidget(Command8);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notes);
    layout->addWidget(procs);
    layout->addLayout(alert);
    layout->addLayout(buttons);

    // Fixed when the dialog is built: the unit button offers vendors for payables and customers
    // otherwise. The endorser is always a customer, as that row is shown for receivables only.
    const bool ap = m_sysId == QLatin1String("AP");
    connect(Command1, &QToolButton::clicked, this, [this, ap] { ReferArchiveBox(Edit1, ap ? kReferVendors : kReferCustomers); });
    connect(Command2, &QToolButton::clicked, this, [this] { ReferArchiveBox(Edit2, kReferCustomers); });
    connect(cmdDept, &QToolButton::clicked, this, [this] { ReferArchiveBox(Edit20, kReferDepartments); });
    connect(cmdPerson, &QToolButton::clicked, this, [this] { ReferArchiveBox(Edit21, kReferPersons); });
    const struct {
        QToolButton* button;
        QLineEdit* box;
        const char* caption;
    } calendars[] = {{Command3, Edit10, "签发日期"},     {Command4, Edit11, "签发日期"},
                     {Command5, Edit12, "到期日期"},     {Command6, Edit13, "到期日期"},
                     {cmdDate1, edtDate1, "收到日期"},   {cmdDate2, edtDate2, "收到日期"},
                     {CmdprocDate1, edtProcDate1, "处理日期"}, {CmdprocDate2, edtProcDate2, "处理日期"}};
    for (const auto& c : calendars) {
        // The box and caption are copied for the lambda, because the table is local to the
        // constructor and gone by the time a button is clicked.
        QLineEdit* box = c.box;
        const QString text = QString::fromUtf8(c.caption);
        connect(c.button, &QToolButton::clicked, this, [box, text] { ReferDate(box, text); });
    }
    connect(Combo3, &QComboBox::currentTextChanged, this, [this] { statusChosen(); });
    connect(chkBJ, &QCheckBox::toggled, this, [this](bool on) {
        txtBJdate->setEnabled(on);
        UpDown1->setEnabled(on);
    });
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) { txtBJdate->setText(QString::number(v)); });
    // Has to follow the creation of all boxes, as findChildren sees only what exists now. It also
    // finds the inner editors of the editable list and the spin box, which is why eventFilter and
    // BuildCondition single out the bank editor.
    for (QLineEdit* box : findChildren<QLineEdit*>()) box->installEventFilter(this);
    for (QComboBox* list : {Combo1, Combo2, Combo3}) list->installEventFilter(this);
    if (Combo2->lineEdit()) Combo2->lineEdit()->installEventFilter(this);
    connect(Command7, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(Command8, &QPushButton::clicked, this, &QDialog::reject);
}

void frmPjFind::Start()
{
    const bool ap = m_sysId == QLatin1String("AP");
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", ap ? kHelpAp : kHelpAr);
    Combo1->clear();
    // The blank entry is trimmed away in BuildCondition and then means notes of both kinds.
    Combo1->addItems({QStringLiteral(" "), QStringLiteral("商业承兑汇票"), QStringLiteral("银行承兑汇票")});
    Combo1->setCurrentIndex(0);
    Combo2->clear();
    if (HasCurrentSession()) {
        const Session s = CurrentSession();
        // Only the bank names are read under the guard, so a failure there still lets the status
        // words be loaded afterwards.
        Guarded(QStringLiteral("票据查询"), [&] {
            const RecordSet banks = s.db->query(QStringLiteral("SELECT cBName FROM Bank"));
            for (int r = 0; r < banks.recordCount(); ++r) Combo2->addItem(banks.at(r, 0).toString());
        });
        Combo3->clear();
        Combo3->addItems(noteStatusWords(s));
    }
    // Adding to an empty list makes its first entry current, which would limit the query to that
    // bank unnoticed. Both index and text are reset so that no bank is the default.
    Combo2->setCurrentIndex(-1);
    Combo2->setEditText(QString());
    Combo3->setCurrentIndex(0);
    // Comes after the general filling, because payables replace the status list with their own
    // shorter one. That list needs no session.
    if (ap) {
        lblUnit->setText(QStringLiteral("收票单位"));
        for (QWidget* w : m_receivablesOnly)
            if (w) w->hide();
        Combo3->clear();
        Combo3->addItems({QString(), QStringLiteral("转出"), QStringLiteral("结算"), QStringLiteral("计息"), kNotProcessedWord});
        Combo3->setCurrentIndex(0);
    }
    txtBJdate->setText(QStringLiteral("0"));
    chkBJ->setChecked(false);
    // Set by hand because toggled is emitted only on a change: on a fresh dialog the box is
    // already unchecked and the connected slot would not run.
    txtBJdate->setEnabled(false);
    UpDown1->setEnabled(false);
    // The buttons appear one at a time, when their box receives the focus.
    for (const auto& [box, button] : m_pairs) button->setVisible(false);
}

QToolButton* frmPjFind::buttonOf(const QLineEdit* box) const
{
    for (const auto& [b, button] : m_pairs)
        if (b == box) return button;
    return nullptr;
}

// Shows the button of one box and hides the others; null hides them all. The test for visibility
// keeps the button of a hidden row from appearing alone.
void frmPjFind::showButtonOf(const QLineEdit* box)
{
    for (const auto& [b, button] : m_pairs) button->setVisible(b == box && b->isVisible());
}

// Finds where to put the cursor after BuildNoteQuery has refused a condition. For None it returns
// null, and the focus then stays where it is.
QLineEdit* frmPjFind::boxOf(NoteQueryField field) const
{
    switch (field) {
    case NoteQueryField::Department: return Edit20;
    case NoteQueryField::NumberFrom: return Edit4;
    case NoteQueryField::SignFrom: return Edit10;
    case NoteQueryField::ExpireFrom: return Edit12;
    case NoteQueryField::ReceivedTo: return edtDate2;
    case NoteQueryField::ProcessedTo: return edtProcDate2;
    case NoteQueryField::FeeFrom: return Edit16;
    case NoteQueryField::AlertDays: return txtBJdate;
    case NoteQueryField::None: break;
    }
    return nullptr;
}

// For notes not yet processed, fee and interest are emptied as well as disabled, since
// BuildCondition reads disabled boxes too and old limits would otherwise still narrow the query.
// Choosing another status enables them again, but the earlier values are gone.
void frmPjFind::statusChosen()
{
    const bool none = Combo3->currentText().trimmed() == kNotProcessedWord;
    for (QLineEdit* e : {Edit16, Edit17, Edit18, Edit19}) {
        if (none) e->clear();
        e->setEnabled(!none);
    }
}

// Checks one box and writes its text back in standard form; false means the user has been told and
// the focus is back in the box. Number boxes and others without a rule pass unchanged.
bool frmPjFind::LeaveField(QLineEdit* box, QWidget* next)
{
    QToolButton* own = buttonOf(box);
    // No check when the user goes to the box's own button, which is about to supply the value, or
    // to Cancel, which must work even with bad input. A call that arrives while a check is running
    // is accepted for the same reason as a pass, to avoid a second message.
    if ((own && next == own) || next == Command8 || m_leaving) return true;
    if (!own || next != box) showButtonOf(nullptr);
    if (boxText(box).isEmpty()) return true;
    m_leaving = true;
    // Clears the flag on every way out, including the early returns below; if it stayed set, all
    // later checks would pass without looking.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_leaving};
    const QString text = boxText(box);
    const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
    // The archive must know the text, otherwise it is refused. The two unit boxes then show the
    // name belonging to the code, while department and person keep what was typed. Without the
    // service nothing can be looked up and the text is accepted.
    const auto named = [&](PubSvc::Archive archive, const QString& refusal) {
        if (!pub) return true;
        const QString code = pub->CodeName(archive, text, PubSvc::kToCode);
        if (code.isEmpty()) return refuse(box, refusal);
        if (box == Edit1 || box == Edit2) box->setText(pub->CodeName(archive, code, PubSvc::kCodeToName));
        return true;
    };
    if (box == Edit1) return named(PubSvc::Archive::Unit, QStringLiteral("单位非法"));
    if (box == Edit2) return named(PubSvc::Archive::Customer, QStringLiteral("背书单位非法"));
    if (box == Edit20) return named(PubSvc::Archive::Department, QStringLiteral("部门非法"));
    if (box == Edit21) return named(PubSvc::Archive::Person, QStringLiteral("业务员非法"));
    for (QLineEdit* d : {Edit10, Edit11, Edit12, Edit13, edtDate1, edtDate2, edtProcDate1, edtProcDate2}) {
        if (box != d) continue;
        const QString date = CheckDateText(text, false);
        if (date.isEmpty()) return refuse(box, QStringLiteral("非法日期"));
        box->setText(date);
        return true;
    }
    // Amounts are rewritten with two decimals, so 1,250 is parsed as 1250 and shown as 1250.00.
    // The rates further down are only checked and keep their typed form.
    for (QLineEdit* a : {Edit6, Edit7, Edit8, Edit9, Edit16, Edit17, Edit18, Edit19}) {
        if (box != a) continue;
        const std::optional<Money> m = amountOf(box);
        if (!m) return refuse(box, QStringLiteral("金额非法"));
        box->setText(m->toString(2));
        return true;
    }
    for (QLineEdit* r : {Edit14, Edit15})
        if (box == r && !rateOf(box)) return refuse(box, QStringLiteral("利率非法"));
    return true;
}

bool frmPjFind::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    // The bank editor is a line edit too, but it takes any name and has no button, so it is kept
    // out of the focus handling.
    if (box && box == Combo2->lineEdit()) box = nullptr;
    if (event->type() == QEvent::FocusIn && box) {
        showButtonOf(box);
    } else if (event->type() == QEvent::FocusOut && box) {
        // Qt has already moved the application's focus when this event arrives, so focusWidget is
        // the widget being entered. The result can be ignored because a refusal brings the focus
        // back itself.
        LeaveField(box, QApplication::focusWidget());
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (PressButtonOnF2(watched, event, m_pairs)) return true;
        if ((watched == Combo2 || watched == Combo2->lineEdit()) && key->text().size() == 1 && refusedBankKey(key->text().at(0)))
            return true;
        // Enter walks through the fields instead of pressing the default OK button. In the alert
        // days box it is passed on to the dialog, so there it does run the query.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched != txtBJdate) {
            // From the inner bank editor the walk has to start at the list itself, as the editor
            // is only a part of it.
            FocusNext(static_cast<QWidget*>(watched == Combo2->lineEdit() ? Combo2 : watched), this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Fills c from the boxes and returns false at the first box that fails its check, leaving c with
// no conditions set. An empty box leaves its condition open.
bool frmPjFind::BuildCondition(NoteQueryCondition& c)
{
    c = NoteQueryCondition{};
    // Every box is checked again with no next widget, so the exceptions for reference button and
    // Cancel do not apply. This also catches text that was never left, such as when OK is
    // triggered from the keyboard.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (box != txtBJdate && box != Combo2->lineEdit() && !LeaveField(box, nullptr)) return false;
    const std::shared_ptr<PubSvc> pub = hasGlobals() ? globals().gPubSvc : nullptr;
    // Turns the shown name back into the code the query needs. An empty box, or no service to ask,
    // gives an empty code.
    const auto code = [&](PubSvc::Archive archive, const QLineEdit* box) {
        return pub && !boxText(box).isEmpty() ? pub->CodeName(archive, boxText(box), PubSvc::kToCode) : QString();
    };
    c.status = Combo3->currentText().trimmed();
    const QString kind = Combo1->currentText().trimmed();
    // A commercial acceptance bill is 51 and a bank acceptance bill 50; the blank entry gives an
    // empty code.
    c.typeCode = kind == QStringLiteral("商业承兑汇票") ? QStringLiteral("51") : kind == QStringLiteral("银行承兑汇票") ? QStringLiteral("50") : QString();
    c.unit = code(PubSvc::Archive::Unit, Edit1);
    const bool ap = m_sysId == QLatin1String("AP");
    if (!ap) c.endorser = code(PubSvc::Archive::Customer, Edit2);
    c.bank = Combo2->currentText().trimmed();
    c.department = code(PubSvc::Archive::Department, Edit20);
    c.person = code(PubSvc::Archive::Person, Edit21);
    c.numberFrom = boxText(Edit4);
    c.numberTo = boxText(Edit5);
    c.faceFrom = amountOf(Edit6);
    c.faceTo = amountOf(Edit7);
    // Endorsement amounts and receipt dates are read for receivables only, in step with the rows
    // Start hides for payables.
    if (!ap) {
        c.endorseFrom = amountOf(Edit8);
        c.endorseTo = amountOf(Edit9);
        c.receivedFrom = dateOf(edtDate1);
        c.receivedTo = dateOf(edtDate2);
    }
    c.signFrom = dateOf(Edit10);
    c.signTo = dateOf(Edit11);
    c.expireFrom = dateOf(Edit12);
    c.expireTo = dateOf(Edit13);
    c.processedFrom = dateOf(edtProcDate1);
    c.processedTo = dateOf(edtProcDate2);
    c.rateFrom = rateOf(Edit14);
    c.rateTo = rateOf(Edit15);
    c.feeFrom = amountOf(Edit16);
    c.feeTo = amountOf(Edit17);
    c.interestFrom = amountOf(Edit18);
    c.interestTo = amountOf(Edit19);
    c.alert = chkBJ->isChecked();
    // Text that is not a whole number leaves alertDays at the default of the condition instead of
    // storing a false 0.
    bool whole = false;
    const int days = boxText(txtBJdate).toInt(&whole);
    if (whole) c.alertDays = days;
    return true;
}

// Each failure returns with the dialog still open, so the user can correct the input and try
// again. The new register is created only after the query has been built and the claim is held,
// which leaves nothing to undo on those early returns.
void frmPjFind::OkClick()
{
    NoteQueryCondition c;
    if (!BuildCondition(c) || !HasCurrentSession()) return;
    NoteQueryAnswer a;
    if (!Guarded(QStringLiteral("票据查询"), [&] { a = BuildNoteQuery(CurrentSession(), c); })) return;
    if (!a.ok) {
        // An answer without a caption of its own uses the standard message box.
        if (a.caption.isEmpty()) SysMsgBox(a.message, a.flags);
        else PlainMsgBox(a.message, a.caption, a.flags);
        if (QLineEdit* box = boxOf(a.focus)) box->setFocus();
        return;
    }
    // This user's own claim of an earlier query never refuses the new one.
    const QString claimName = m_sysId + kNoteQueryClaim;
    frmPJsign* reg = OpenNoteRegister();
    if (reg) reg->claim().release();
    else clsTask().TaskEnd(claimName);
    TaskClaim claim = TaskClaim::take(claimName);
    // The claim is refused, so no window is opened and no rows are loaded.
    if (!claim.held()) return;
    const bool opened = !reg;
    if (opened) reg = new frmPJsign();
    // Ownership moves to the register; the local claim is empty afterwards and its end here
    // releases nothing.
    reg->holdClaim(std::move(claim));
    reg->FillNoteGrid(c.status, a.statement, false);
    reg->Form_Resize();
    reg->cTypePj = c.status;
    // The dialog is modal, so it is put away before the register is shown and brought forward.
    // accept comes last and gives the caller the result.
    hide();
    if (opened) ShowModeless(reg);
    reg->showMaximized();
    BringFormToFront(reg);
    accept();
}

}  // namespace arap
