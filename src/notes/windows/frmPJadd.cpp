/*
 * Enters, changes or shows one note, for the receivable or the payable side. Start must run once
 * after construction: it adapts the fields to the side and loads the lists, which FillFromNote
 * then selects from. While the user types, eventFilter refuses characters, shows the button of the
 * focused field and sends a left field to LeaveField. OK leads through OkClick to saveNote, which
 * repeats the checks over all fields, stores the note and has writeRegister update the register.
 * The window title decides between add and change, both for the save and for the locks that
 * release gives back on closing.
 */
#include "notes/windows/frmPJadd.h"

#include "notes/NoteStore.h"
#include "notes/windows/NoteOperationFrame.h"
#include "notes/windows/NoteRegister.h"
#include "notes/windows/frmPJsign.h"
#include "platform/db/Db.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/ByteText.h"
#include "platform/text/FieldRules.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/RecordLocks.h"
#include "shell/Refer.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

constexpr qint64 kHelpAr = 34004001;
constexpr qint64 kHelpAp = 35004001;
const QString kBankKind = QStringLiteral("银行承兑汇票");
const QString kCommercialKind = QStringLiteral("商业承兑汇票");
const QString kTipCaption = QStringLiteral("提示 ");
const QString kDay = QStringLiteral("yyyy-MM-dd");
constexpr int kSummaryRefer = 17;

// The characters the fields refuse as typed: T in texts, D in dates (a
// full stop may separate a date), N in numbers (no minus either).
const QString kSetT = QStringLiteral("'\":;,.~|`#&*%$@");
// The minus is not in this set, so a date may be typed with it as separator too.
const QString kSetD = QStringLiteral("'\":;,~|`#&*%$@");
// The comma is refused as a typed key only. LeaveField itself writes grouped amounts such as
// 1,234.50 into the field, and amountOf strips the commas again.
const QString kSetN = QStringLiteral("'\":;,~|`#&*%$@-");

// Works on character codes. Digits, letters, the space, round, square and curly brackets, the
// slash and everything above 127, thus Chinese text, pass; most other ASCII punctuation is
// refused.
bool refusedBankKey(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 33 && u <= 39) || (u >= 42 && u <= 46) || (u >= 58 && u <= 64) || u == 92 || (u >= 94 && u <= 96) ||
           u == 124 || u == 126 || u == 127;
}

QString boxText(const QLineEdit* e) { return e->text().trimmed(); }
bool blank(const QLineEdit* e) { return boxText(e).isEmpty(); }

// No value for an empty text; otherwise the grouping commas go first, so "1,234.50" is parsed as
// 1234.50.
std::optional<Money> amountOf(const QString& text)
{
    const QString t = QString(text).remove(u',').trimmed();
    if (t.isEmpty()) return std::nullopt;
    return Money::parse(t);
}

// CheckDateText brings the text into year/month/day form or returns an empty text. An empty text
// gives an invalid QDate, so callers must test isValid before they rely on the result.
QDate dateOf(const QString& text) { return QDate::fromString(CheckDateText(text.trimmed(), false), QStringLiteral("yyyy/MM/dd")); }

// Null while the globals do not exist; callers test the pointer before use.
std::shared_ptr<PubSvc> pubSvc() { return hasGlobals() ? globals().gPubSvc : nullptr; }
std::shared_ptr<SysInfo> sysInfo() { return hasGlobals() ? globals().gSysInfo : nullptr; }

// An empty answer has several causes: blank text, no service, or nothing found. Callers that
// refuse on an empty code treat them alike.
QString lookup(PubSvc::Archive archive, const QString& text, int mode)
{
    const std::shared_ptr<PubSvc> pub = pubSvc();
    return pub && !text.trimmed().isEmpty() ? pub->CodeName(archive, text.trimmed(), mode) : QString();
}

// Returns false in every case, so a check can set the focus and report its failure in one return
// statement. refuse passes this value on.
bool focusBack(QWidget* w, bool select = false)
{
    if (!w) return false;
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w); e && select) e->selectAll();
    return false;
}

bool refuse(QWidget* w, const QString& text, bool select = false)
{
    SysMsgBox(text, mb::Information);
    return focusBack(w, select);
}

}  // namespace

frmPJadd::frmPJadd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPJadd"));
    setWindowTitle(kNoteAddCaption);
    // Without globals the card behaves as the receivable one.
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");

    const auto box = [this](const char* name, int length) {
        QLineEdit* e = NewFilterBox(name, this);
        e->setMaxLength(length);
        return e;
    };
    Edit1 = box("Edit1", 10);
    Command9 = NewReferButton("Command9", this);
    Combo3 = NewFilterList("Combo3", this);
    Combo1 = NewFilterList("Combo1", this);
    Edit2 = box("Edit2", 20);
    Edit3 = box("Edit3", 150);
    Command1 = NewReferButton("Command1", this);
    Combo2 = NewFilterList("Combo2", this);
    // Editable, so a bank outside the loaded list can be typed. This gives the combo box an inner
    // line edit, which eventFilter has to tell apart from the ordinary fields.
    Combo2->setEditable(true);
    Edit4 = box("Edit4", 150);
    Command2 = NewReferButton("Command2", this);
    Edit5 = box("Edit5", 16);
    Edit6 = box("Edit6", 16);
    Edit7 = box("Edit7", 12);
    Edit8 = box("Edit8", 10);
    Command3 = NewReferButton("Command3", this);
    Edit9 = box("Edit9", 10);
    Command4 = NewReferButton("Command4", this);
    Edit10 = box("Edit10", 20);
    Command5 = NewReferButton("Command5", this);
    Edit11 = box("Edit11", 20);
    Command6 = NewReferButton("Command6", this);
    edtDigest = box("edtDigest", 60);
    cmdDigest = NewReferButton("cmdDigest", this);
    Command7 = new QPushButton(QStringLiteral("确定"), this);
    Command7->setObjectName(QStringLiteral("Command7"));
    Command8 = new QPushButton(QStringLiteral("取消"), this);
    Command8->setObjectName(QStringLiteral("Command8"));
    // In a dialog, Enter would press an auto-default button. Here Enter moves to the next field,
    // so neither button may react to it from elsewhere.
    for (QPushButton* b : {Command7, Command8}) b->setAutoDefault(false);

    // Edit1 must stay the first pair: on the payable side Start drops the first entry to take the
    // received date out of the button handling.
    m_pairs = {{Edit1, Command9},  {Edit3, Command1},  {Edit4, Command2}, {Edit8, Command3},
               {Edit9, Command4},  {Edit10, Command5}, {Edit11, Command6}, {edtDigest, cmdDigest}};

    const auto caption = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    const auto field = [this](QWidget* w, QWidget* button) {
        auto* h = new QHBoxLayout;
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(w, 1);
        if (button) h->addWidget(button);
        return h;
    };
    lblReceived = caption("收到日期");
    lblStyle = caption("结算方式");
    lblUnit = caption("承兑单位");
    lblEndorser = caption("背书单位");
    lblEndorseAmount = caption("背书金额");
    auto* g = new QGridLayout;
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->addWidget(lblReceived, 0, 0);
    g->addLayout(field(Edit1, Command9), 0, 1);
    g->addWidget(lblStyle, 0, 2);
    g->addWidget(Combo3, 0, 3);
    g->addWidget(caption("票据种类"), 1, 0);
    g->addWidget(Combo1, 1, 1);
    g->addWidget(caption("票据编号"), 1, 2);
    g->addWidget(Edit2, 1, 3);
    g->addWidget(lblUnit, 2, 0);
    g->addLayout(field(Edit3, Command1), 2, 1);
    g->addWidget(caption("承兑银行"), 2, 2);
    g->addWidget(Combo2, 2, 3);
    g->addWidget(lblEndorser, 3, 0);
    g->addLayout(field(Edit4, Command2), 3, 1);
    g->addWidget(lblEndorseAmount, 3, 2);
    g->addWidget(Edit5, 3, 3);
    g->addWidget(caption("票据面值"), 4, 0);
    g->addWidget(Edit6, 4, 1);
    g->addWidget(caption("票面利率"), 4, 2);
    auto* rate = new QHBoxLayout;
    rate->addWidget(Edit7, 1);
    rate->addWidget(new QLabel(QStringLiteral("%"), this));
    g->addLayout(rate, 4, 3);
    g->addWidget(caption("签发日期"), 5, 0);
    g->addLayout(field(Edit8, Command3), 5, 1);
    g->addWidget(caption("到 期 日"), 5, 2);
    g->addLayout(field(Edit9, Command4), 5, 3);
    g->addWidget(caption("部    门"), 6, 0);
    g->addLayout(field(Edit10, Command5), 6, 1);
    g->addWidget(caption("业 务 员"), 6, 2);
    g->addLayout(field(Edit11, Command6), 6, 3);
    g->addWidget(caption("摘    要"), 7, 0);
    g->addLayout(field(edtDigest, cmdDigest), 7, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command7);
    buttons->addWidget(Command8);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addLayout(buttons);

    for (const auto& [b, button] : m_pairs) {
        // The lambda keeps the pointer itself and no reference into m_pairs, because Start may
        // shorten that list later.
        QLineEdit* target = b;
        connect(button, &QToolButton::clicked, this, [this, target] { referOf(target); });
        button->installEventFilter(this);
    }
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);
    for (QComboBox* c : {Combo1, Combo2, Combo3}) c->installEventFilter(this);
    // findChildren has already reached this inner editor. Qt does not run the same filter twice
    // for one object, so the repeated installation does no harm.
    if (Combo2->lineEdit()) Combo2->lineEdit()->installEventFilter(this);
    connect(Command7, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(Command8, &QPushButton::clicked, this, &QDialog::reject);
}

// Covers a card destroyed without done. After done the call has no effect, because m_released is
// already set.
frmPJadd::~frmPJadd() { release(); }

// Anything other than "AP" counts as the receivable side.
bool frmPJadd::ap() const { return m_sysId == QLatin1String("AP"); }

// Call it a single time per card: on the payable side each call takes the first entry off m_pairs,
// and a second one would cut off the button of Edit3.
void frmPJadd::Start()
{
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", ap() ? kHelpAp : kHelpAr);
    if (ap()) {
        lblUnit->setText(QStringLiteral("收票单位"));
        // The payable side has neither endorser nor received date. saveNote therefore skips their
        // checks and uses the sign date as the received date.
        for (QWidget* w : std::initializer_list<QWidget*>{lblEndorser, Edit4, Command2, lblEndorseAmount, Edit5, lblReceived,
                                                          Edit1, Command9})
            w->hide();
        Edit1->setEnabled(false);
        Command9->setEnabled(false);
        // The settlement style takes the received date's place.
        if (auto* g = qobject_cast<QGridLayout*>(layout()->itemAt(0)->layout())) {
            // The grid is the first item the constructor put into the layout. Adding a widget that
            // already sits in a layout moves it, so no second copy remains in the old cell.
            g->addWidget(lblStyle, 0, 0);
            g->addWidget(Combo3, 0, 1);
        }
        // Drops the pair of Edit1 and Command9. Otherwise showButtonOf could make the hidden
        // button visible again.
        m_pairs.removeFirst();
    }
    Combo3->clear();
    Combo2->clear();
    if (HasCurrentSession() && CurrentSession().db) {
        const Session s = CurrentSession();
        Guarded(windowTitle(), [&] {
            const RecordSet styles = s.db->query(QStringLiteral("SELECT cSSName FROM SettleStyle WHERE bSSEnd = 1 ORDER BY cSSCode"));
            for (int r = 0; r < styles.recordCount(); ++r) Combo3->addItem(styles.at(r, 0).toString());
        });
        Guarded(windowTitle(), [&] {
            const RecordSet banks = s.db->query(QStringLiteral("SELECT cBName FROM Bank"));
            for (int r = 0; r < banks.recordCount(); ++r) Combo2->addItem(banks.at(r, 0).toString());
        });
    }
    if (Combo3->count() == 0) {
        // Also reached when there is no session to read from. With OK disabled, OkClick returns
        // before any check or save.
        SysMsgBox(QStringLiteral("结算方式表尚未输入"), mb::Information);
        Command7->setEnabled(false);
    } else {
        Combo3->setCurrentIndex(0);
    }
    Combo1->clear();
    Combo1->addItems({kCommercialKind, kBankKind});
    Combo1->setCurrentIndex(0);
    // Filling the list selects its first bank. It must be emptied again, because the preset kind
    // is the commercial one and saveNote refuses such a note with a bank.
    Combo2->setCurrentIndex(-1);
    Combo2->setEditText(QString());
    for (const auto& [b, button] : m_pairs) button->setVisible(false);
}

QToolButton* frmPJadd::buttonOf(const QLineEdit* box) const
{
    for (const auto& [b, button] : m_pairs)
        if (b == box) return button;
    return nullptr;
}

// At most one button is visible. A null box matches no pair and so hides them all.
void frmPJadd::showButtonOf(const QLineEdit* box)
{
    for (const auto& [b, button] : m_pairs) button->setVisible(b == box);
}

void frmPJadd::referOf(QLineEdit* box)
{
    // The unit is a vendor on the payable side and a customer on the receivable side; the endorser
    // is a customer in either case.
    if (box == Edit3) ReferArchiveBox(box, ap() ? kReferVendors : kReferCustomers);
    else if (box == Edit4) ReferArchiveBox(box, kReferCustomers);
    else if (box == Edit10) ReferArchiveBox(box, kReferDepartments);
    else if (box == Edit11) ReferArchiveBox(box, kReferPersons);
    else if (box == edtDigest) {
        // Whatever comes back replaces the summary, an empty answer too.
        QString text;
        Guarded(windowTitle(), [&] { ReferCore(kSummaryRefer, text); });
        edtDigest->setText(text);
        edtDigest->setFocus();
    } else if (box == Edit1) ReferDate(box, QStringLiteral("收到日期"));
    else if (box == Edit8) ReferDate(box, QStringLiteral("签发日期"));
    else if (box == Edit9) ReferDate(box, QStringLiteral("到期日"));
}

// Checks one field and rewrites it in its standard form; false means it was refused. The caller in
// eventFilter ignores the result, so a refusal holds the user only where the code sets the focus
// back itself.
bool frmPJadd::LeaveField(QLineEdit* box, QWidget* next)
{
    QToolButton* own = buttonOf(box);
    // No check when the focus goes to the field's own button, which is about to fill the field, or
    // to Cancel, which must work with a wrong entry too. m_leaving stops a nested call: a message
    // box takes the focus and would start the check again.
    if ((own && next == own) || (next && next == Command8) || m_leaving) return true;
    m_leaving = true;
    // The destructor clears the flag on each way out, including an exception. A flag left set
    // would switch off the field checks for the rest of the card's life.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_leaving};
    const bool ok = [&] {
        const QString text = boxText(box);
        // An empty person goes on to its own branch, finds no code there and leaves the department
        // as it is.
        if (text.isEmpty() && box != Edit11) return true;
        const std::shared_ptr<PubSvc> pub = pubSvc();
        // Only the received date pulls the focus back. The other two dates show their message and
        // let the user go on; saveNote refuses them again if they are still wrong.
        const auto date = [&](const QString& refusal, bool keepFocus) {
            const QString d = CheckDateText(text, false);
            if (d.isEmpty()) {
                SysMsgBox(refusal, mb::Information);
                return keepFocus ? focusBack(box) : false;
            }
            box->setText(d);
            return true;
        };
        if (box == Edit1) return date(QStringLiteral("收到日期非法"), true);
        if (box == Edit8) return date(QStringLiteral("签发日期非法"), false);
        if (box == Edit9) return date(QStringLiteral("到期日非法"), false);
        if (box == Edit3 || box == Edit4) {
            const PubSvc::Archive archive = box == Edit3 ? PubSvc::Archive::Unit : PubSvc::Archive::Customer;
            // The entry is turned into its code and the field then shows the archive's name for
            // that code. saveNote later turns the name back into the code, so the code is not kept
            // between the two.
            const QString code = lookup(archive, text, PubSvc::kToCode);
            const QString word = box == Edit3 ? QStringLiteral("承兑单位[") : QStringLiteral("背书单位[");
            if (code.isEmpty()) return refuse(box, word + text + QStringLiteral("]不存在"));
            const QString name = lookup(archive, code, PubSvc::kCodeToName);
            box->setText(name);
            // -1 is the one answer that lets the unit through. The name is already in the field at
            // this point, so it is cleared after a refusal.
            if (pub && pub->PartnerRight(code, QStringLiteral("W")) != -1) {
                const QString refusal = QStringLiteral("您没有使用") + word + name + QStringLiteral("]的权限。");
                if (box == Edit3) SysMsgBox(refusal, mb::Information);
                else PlainMsgBox(refusal, QStringLiteral("提示"), mb::Information);
                box->clear();
                return focusBack(box);
            }
            return true;
        }
        if (box == Edit10) {
            const QString code = lookup(PubSvc::Archive::Department, text, PubSvc::kToCode);
            if (code.isEmpty()) return refuse(box, QStringLiteral("部门[") + text + QStringLiteral("]不存在"));
            const QString name = lookup(PubSvc::Archive::Department, code, PubSvc::kCodeToName);
            box->setText(name);
            if (pub && pub->DeptRight(code, QStringLiteral("W")) != -1) {
                PlainMsgBox(QStringLiteral("你没有使用部门[") + name + QStringLiteral("]的权限。"), QStringLiteral("提示"), mb::Information);
                box->clear();
                return focusBack(box);
            }
            return true;
        }
        if (box == Edit11) {
            QString code;
            if (!text.isEmpty()) {
                code = lookup(PubSvc::Archive::Person, text, PubSvc::kToCode);
                if (code.isEmpty()) return refuse(box, QStringLiteral("业务员") + text + QStringLiteral("不存在"));
                // Unlike the other archive fields, this one ends up with the code and not the
                // name. writeRegister looks the name up again for the register.
                box->setText(code);
            }
            // The person's department fills the department field.
            QString dept;
            if (!code.isEmpty() && HasCurrentSession() && CurrentSession().db)
                Guarded(windowTitle(), [&] {
                    dept = CurrentSession().db->scalar(QStringLiteral("SELECT cDepCode FROM Person WHERE cPersonCode = ?"), {code}).toString();
                });
            if (!dept.trimmed().isEmpty()) {
                const QString name = lookup(PubSvc::Archive::Department, dept, PubSvc::kCodeToName);
                if (name.isEmpty()) return refuse(Edit10, QStringLiteral("部门") + Edit10->text() + QStringLiteral("不存在"));
                // The person's department replaces whatever stood in the department field, an
                // entry of the user too.
                Edit10->setText(name);
            }
            return true;
        }
        if (box == Edit5 || box == Edit6) {
            // "1234.5" becomes "1,234.50". A text that is no amount stays as typed and passes
            // here; saveNote refuses it.
            if (const std::optional<Money> m = amountOf(text)) box->setText(m->toGroupedString(2));
            return true;
        }
        return true;
    }();
    // Hides the button of the field just left. The FocusIn of the next field comes afterwards and
    // shows that field's own button.
    if (ok && next != box) showButtonOf(nullptr);
    return ok;
}

bool frmPJadd::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    const bool bank = watched == Combo2 || (Combo2 && watched == Combo2->lineEdit());
    // The bank's inner editor is a QLineEdit as well. Clearing box keeps it out of LeaveField and
    // of the general character sets, since it has rules of its own.
    if (bank) box = nullptr;
    if (event->type() == QEvent::FocusIn && box) {
        showButtonOf(box);
    } else if (event->type() == QEvent::FocusOut && box) {
        // Qt has already recorded the new focus widget when FocusOut arrives, so this passes on
        // where the focus is going. It is null when the focus leaves the application.
        LeaveField(box, QApplication::focusWidget());
    } else if (event->type() == QEvent::FocusOut && bank && watched == Combo2->lineEdit()) {
        QWidget* next = QApplication::focusWidget();
        if (next != Command8 && next != Combo2 && LenByte(Combo2->currentText().trimmed()) > 30) {
            SysMsgBox(QStringLiteral("承兑银行长度不能超过30位"), mb::Information);
            Combo2->setFocus();
        }
    } else if (event->type() == QEvent::FocusOut && qobject_cast<QToolButton*>(watched)) {
        // A button left for anything but its field hides; a calendar's
        // field is checked then.
        for (const auto& [b, button] : m_pairs)
            if (button == watched && QApplication::focusWidget() != b) {
                if (b == Edit1 || b == Edit8 || b == Edit9) LeaveField(b, QApplication::focusWidget());
                button->setVisible(false);
            }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (PressButtonOnF2(watched, event, m_pairs)) return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (box || bank || watched == Combo1 || watched == Combo3) {
                // For the bank the step starts from the combo box, not from its inner editor.
                // Returning true swallows the key, so the dialog does not act on Enter as well.
                FocusNext(static_cast<QWidget*>(bank ? Combo2 : watched), this);
                return true;
            }
        }
        // Only keys that produce exactly one character are filtered; cursor keys have no text and
        // pass. The set depends on the field: a minus is refused in Edit5 but accepted in Edit2,
        // whose set does not contain it.
        if (key->text().size() == 1) {
            const QChar c = key->text().at(0);
            if (bank && refusedBankKey(c)) return true;
            if (box && !bank) {
                const QString& set = (box == Edit1 || box == Edit8 || box == Edit9)   ? kSetD
                                     : (box == Edit5 || box == Edit6 || box == Edit7) ? kSetN
                                                                                      : kSetT;
                if (set.contains(c)) return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmPJadd::OkClick()
{
    // Keeps a disabled OK from saving even when this method is called directly. A false from
    // saveNote leaves the card open with its entries.
    if (!Command7->isEnabled()) return;
    Guarded(windowTitle(), [&] {
        if (saveNote()) accept();
    });
}

// The checks of OK in their order, then the save; true when saved.
bool frmPJadd::saveNote()
{
    const std::shared_ptr<PubSvc> pub = pubSvc();
    const std::shared_ptr<SysInfo> info = sysInfo();
    if (!pub || !info || !HasCurrentSession() || !CurrentSession().db) return false;
    const Session s = CurrentSession();
    // Brings readable dates into one form first. Unreadable ones stay as typed, so the checks
    // below refuse them and the user sees his own text.
    for (QLineEdit* b : {Edit1, Edit8, Edit9})
        if (!blank(b) && !CheckDateText(boxText(b), false).isEmpty()) b->setText(CheckDateText(boxText(b), false));
    // The year, start month, closed month and login date of a date.
    const auto dateChecks = [&](QLineEdit* b, const QString& word) {
        const QDate d = dateOf(b->text());
        // An invalid date is given period 0, the same value that stands for a day outside the
        // fiscal year, so both get the same refusal.
        const int period = d.isValid() ? pub->DateToPeriod(d) : 0;
        if (period == 0) return refuse(b, word + QStringLiteral("应在本会计年内"), true);
        const QDate start = info->StartDate();
        // The start date sets a limit only when it lies in the current year. With a start in
        // April, the first day of period 4 is the earliest date accepted; after a start in an
        // earlier year there is no such limit.
        if (start.isValid() && start.year() == info->Year()) {
            const QDate first = pub->PeriodFirstDate(start.month());
            if (first.isValid() && first > d)
                return refuse(b, word + QStringLiteral("应大于等于系统启用日期") + first.toString(kDay));
        }
        // With period 5 as the last closed one, a date in period 5 is refused and one in period 6
        // goes on to the next check.
        if (info->LastClosedPeriod() >= period) return refuse(b, word + QStringLiteral("所在月已结账，请重新输入日期"), true);
        if (d > info->LoginDate()) return refuse(b, word + QStringLiteral("应小于等于本会计日"), true);
        return true;
    };
    // These checks belong to the received date on the receivable side. The payable side runs the
    // same ones on the sign date further down.
    if (!ap()) {
        if (blank(Edit1)) return refuse(Edit1, QStringLiteral("请您输入收到日期"));
        if (!dateChecks(Edit1, QStringLiteral("收到日期"))) return false;
    }
    if (blank(Edit2)) return refuse(Edit2, QStringLiteral("请您输入票据编号"));
    if (blank(Edit3)) return refuse(Edit3, ap() ? QStringLiteral("请您输入收票单位") : QStringLiteral("请您输入承兑单位"));
    const QString unitCode = lookup(PubSvc::Archive::Unit, boxText(Edit3), PubSvc::kToCode);
    const bool bankKind = Combo1->currentText() == kBankKind;
    const QString bankText = Combo2->currentText().trimmed();
    // Kind and bank must agree in both directions: a bank note needs its bank, a commercial note
    // must have none.
    if (bankKind && bankText.isEmpty()) return refuse(Combo2, QStringLiteral("请您选择承兑银行"));
    if (!bankKind && !bankText.isEmpty()) return refuse(Combo2, QStringLiteral("商业承兑汇票不能有承兑银行"));
    if (blank(Edit6)) return refuse(Edit6, QStringLiteral("请您输入票据面值"));
    Money face;
    // The helper returns the refusal text, empty when the amount is accepted, and delivers the
    // amount itself through the pointer.
    if (const QString why = centsAmountRefusal(QStringLiteral("票据面值"), Edit6->text(), false, &face); !why.isEmpty())
        return refuse(Edit6, why);
    if (face <= Money()) return refuse(Edit6, QStringLiteral("票据面值应大于0"));
    // Stays without a value when the field is blank, which keeps "no rate" apart from a typed 0.
    std::optional<double> rate;
    if (!blank(Edit7)) {
        bool read = false;
        const double typed = boxText(Edit7).toDouble(&read);
        static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
        if (!read || !plain.match(boxText(Edit7)).hasMatch() || typed < 0 || typed > kLargestRate)
            return refuse(Edit7, QStringLiteral("票面利率必须是0到1000000之间的数。"));
        rate = typed;
    }
    if (blank(Edit8)) return refuse(Edit8, QStringLiteral("请您输入签发日期"));
    const QDate sign = dateOf(Edit8->text());
    if (!sign.isValid()) return refuse(Edit8, QStringLiteral("签发日期非法"));
    // The payable side has no received date, so the sign date takes its place here and is also
    // stored as the receipt date.
    const QDate received = ap() ? sign : dateOf(Edit1->text());
    if (!ap()) {
        if (sign > received) return refuse(Edit8, QStringLiteral("签发日期应小于等于收到日期"));
    } else if (!dateChecks(Edit8, QStringLiteral("签发日期"))) {
        return false;
    }
    if (sign > info->LoginDate()) return refuse(Edit8, QStringLiteral("签发日期应小于等于当前日期"));
    // The unit's end date must lie after the sign date: a unit that ends on the 10th is refused
    // for a note signed on the 10th and accepted for one signed on the 9th.
    if (GetDwEndDate(s, unitCode) <= sign) return refuse(Edit3, ap() ? QStringLiteral("供应商已封存。") : QStringLiteral("客户已封存。"));
    if (blank(Edit9)) return refuse(Edit9, QStringLiteral("请您输入到期日"));
    const QDate due = dateOf(Edit9->text());
    if (!due.isValid()) return refuse(Edit9, QStringLiteral("到期日非法"));
    if (!ap() && due < received) return refuse(Edit9, QStringLiteral("到期日应大于等于收到日期"));
    // On the receivable side this already follows from the checks before it, sign date up to
    // received date and received date up to due date. On the payable side it is the only lower
    // limit of the due date.
    if (due < sign) return refuse(Edit9, QStringLiteral("到期日应大于等于签发日期"));
    const bool endorsed = !ap() && !blank(Edit4);
    // An endorser without an amount means the full face value. It is written into the field, so
    // the user sees it and the check below reads it like a typed amount.
    if (endorsed && blank(Edit5)) Edit5->setText(Edit6->text());
    Money endorse;
    if (endorsed || !blank(Edit5))
        if (const QString why = centsAmountRefusal(QStringLiteral("背书金额"), Edit5->text(), false, &endorse); !why.isEmpty())
            return refuse(Edit5, why);
    if (endorsed && endorse <= Money()) return refuse(Edit5, QStringLiteral("请您输入背书金额"));
    // The reverse case: an amount without an endorser is refused, except zero, which counts as no
    // endorsement.
    if (!endorsed && !blank(Edit5) && !endorse.isZero()) return refuse(Edit4, QStringLiteral("请您输入背书单位"));
    QString deptCode;
    if (!blank(Edit10)) {
        deptCode = lookup(PubSvc::Archive::Department, boxText(Edit10), PubSvc::kToCode);
        if (!deptCode.isEmpty()
            && !s.db->scalar(QStringLiteral("SELECT bDepEnd FROM Department WHERE cDepCode = ?"), {deptCode}).toBool())
            return refuse(Edit10, QStringLiteral("部门应为末级部门"), true);
    }
    const QString personCode = blank(Edit11) ? QString() : lookup(PubSvc::Archive::Person, boxText(Edit11), PubSvc::kToCode);
    const QString type = bankKind ? kNoteBank : kNoteCommercial;
    const QString account = NoteAccount(s, type);
    const bool modify = windowTitle() == kNoteModifyCaption;
    // The title is the mode switch. Under a title that is neither add nor change the card closes
    // here without saving.
    if (!modify && windowTitle() != kNoteAddCaption) return true;

    const QString endorserCode = endorsed ? lookup(PubSvc::Archive::Customer, boxText(Edit4), PubSvc::kToCode) : QString();
    // The data rights of unit, department and endorser.
    QString rightsRefusal;
    // Asked again here because LeaveField checks rights only when a field is left, and
    // FillFromNote sets fields without it. The first refusal in the order unit, department,
    // endorser is the one shown.
    if (!unitCode.isEmpty() && pub->PartnerRight(unitCode, QStringLiteral("W")) != -1)
        rightsRefusal = QStringLiteral("你没有使用承兑单位[") + Edit3->text() + QStringLiteral("]的权限。");
    else if (!deptCode.isEmpty() && pub->DeptRight(deptCode, QStringLiteral("W")) != -1)
        rightsRefusal = QStringLiteral("你没有使用部门[") + Edit10->text() + QStringLiteral("]的权限。");
    else if (!endorserCode.isEmpty() && pub->PartnerRight(endorserCode, QStringLiteral("W")) != -1)
        rightsRefusal = QStringLiteral("你没有使用背书单位[") + Edit4->text() + QStringLiteral("]的权限。");
    if (!rightsRefusal.isEmpty()) {
        PlainMsgBox(modify ? QStringLiteral("你不能修改该单据，由于\r\n") + rightsRefusal : rightsRefusal, kTipCaption, mb::Information);
        return false;
    }
    const int row = m_register ? m_register->currentRow() : 0;
    const qint64 rowId = modify && row > 0 ? m_register->text(row, NoteCol::AutoId).toLongLong() : 0;
    // A change needs its register row. From here on a change implies that m_register is set, which
    // the reading of the version cell below relies on.
    if (modify && rowId == 0) return false;
    if (NoteNumberTaken(s, type, boxText(Edit2), rowId))
        return refuse(Edit2, QStringLiteral("票据编号重复"), true);
    if (endorsed && GetDwEndDate(s, endorserCode, QStringLiteral("AR")) <= sign) return refuse(Edit4, QStringLiteral("客户已封存。"));

    NoteEntry e;
    e.modify = modify;
    e.autoId = rowId;
    e.versionText = modify ? m_register->text(row, NoteCol::Version) : QString();
    e.cVouchType = type;
    e.cVouchID = boxText(Edit2);
    e.unitCode = unitCode;
    e.endorserCode = endorserCode;
    e.endorseAmount = endorse;
    e.face = face;
    e.rate = rate;
    e.receiptDate = received;
    e.signDate = sign;
    e.expireDate = due;
    e.bank = bankText;
    e.deptCode = deptCode;
    e.personCode = personCode;
    e.ssCode = lookup(PubSvc::Archive::SettleStyle, Combo3->currentText(), PubSvc::kToCode);
    e.digest = edtDigest->text();
    e.account = account;
    const NoteSaveAnswer a = SaveNote(s, e);
    if (!a.ok) {
        // A fault gets a fixed message; other refusals bring their own text. Either way the card
        // stays open.
        if (a.fault) SysMsgBox(QStringLiteral("票据号重复或其他数据项有误。"), mb::Information);
        else PlainMsgBox(a.text, kTipCaption, mb::Information);
        return false;
    }
    // Must be set before writeRegister, which puts it into the row's version cell. The next change
    // of that row sends the cell back as versionText.
    Zorvts = a.version;
    // The note is already stored here, so the result of the register update does not alter the
    // answer. Endorser and amount are passed as blank and zero when nothing is endorsed.
    if (m_register && !bPjcx) Guarded(windowTitle(), [&] { writeRegister(a.autoId, face, endorsed ? endorse : Money(), endorsed); });
    return true;
}

// The saved note in the register: a new row after an add, the current
// row after a change; the count and totals follow.
void frmPJadd::writeRegister(qint64 autoId, Money face, Money endorse, bool endorsed)
{
    NoteRegister& g = *m_register;
    const bool modify = windowTitle() == kNoteModifyCaption;
    const int row = modify ? g.currentRow() : g.appendRow();
    if (row < 1) return;
    // Read before the row is overwritten, because the totals of a change have to subtract the old
    // face value.
    const Money oldFace = NoteRegister::cellMoney(g.text(row, NoteCol::Face));
    const auto day = [](const QString& text) { return dateOf(text).toString(kDay); };
    // An endorsed amount takes precedence over the face value: a face of 10,000 with 4,000
    // endorsed opens with a balance of 4,000, without endorsement with 10,000.
    const Money balance = endorse > Money() ? endorse : face;
    g.setText(row, NoteCol::RowNo, QString::number(row));
    g.setText(row, NoteCol::ReceiptDate, day(ap() ? Edit8->text() : Edit1->text()));
    g.setText(row, NoteCol::TypeName, Combo1->currentText());
    g.setText(row, NoteCol::Number, Edit2->text());
    // The way through the code and back gives the archive's name, whether the field holds a code
    // or a name.
    g.setText(row, NoteCol::Unit, lookup(PubSvc::Archive::Unit, lookup(PubSvc::Archive::Unit, boxText(Edit3), PubSvc::kToCode),
                                         PubSvc::kCodeToName));
    g.setText(row, NoteCol::Bank, Combo2->currentText().trimmed());
    g.setText(row, NoteCol::Endorser, endorsed ? boxText(Edit4) : QString());
    g.setText(row, NoteCol::EndorseAmount, endorsed ? endorse.toGroupedString(2) : QString());
    g.setText(row, NoteCol::Face, face.toGroupedString(2));
    const double rate = boxText(Edit7).toDouble();
    // "3.5" is shown as "3.5%"; a blank or zero rate leaves the cell empty.
    g.setText(row, NoteCol::Rate, !blank(Edit7) && rate != 0 ? boxText(Edit7) + u'%' : QString());
    g.setText(row, NoteCol::Balance, balance.toGroupedString(2));
    g.setText(row, NoteCol::SignDate, day(Edit8->text()));
    g.setText(row, NoteCol::ExpireDate, day(Edit9->text()));
    g.setText(row, NoteCol::Department, blank(Edit10) ? QString() : lookup(PubSvc::Archive::Department,
                                                                         lookup(PubSvc::Archive::Department, boxText(Edit10), PubSvc::kToCode),
                                                                         PubSvc::kCodeToName));
    g.setText(row, NoteCol::Person, blank(Edit11) ? QString() : lookup(PubSvc::Archive::Person,
                                                                     lookup(PubSvc::Archive::Person, boxText(Edit11), PubSvc::kToCode),
                                                                     PubSvc::kCodeToName));
    g.setText(row, NoteCol::AutoId, QString::number(autoId));
    g.setText(row, NoteCol::Version, Zorvts);
    if (modify) {
        // The old figures go out and the new ones come in: with a face total of 5,000, a change
        // from 1,000 to 1,200 gives 5,200, and the count stays. OriSum has to hold the row's
        // former balance by now, as it is not read from the row here.
        g.setTotals(g.noteCount(), g.faceTotal() - oldFace + face, g.balanceTotal() - OriSum + balance);
        g.moveCurrentRow();
    } else {
        g.setTotals(g.noteCount() + 1, g.faceTotal() + face, g.balanceTotal() + balance);
        g.setCurrentRow(row);
    }
}

// Loads the note found by type, number and side; a blank side means the card's own. False means
// there is no session or no such note, and the fields are untouched then.
bool frmPJadd::FillFromNote(const QString& type, const QString& number, const QString& side)
{
    if (!HasCurrentSession() || !CurrentSession().db) return false;
    const Session s = CurrentSession();
    const RecordSet note = s.db->query(QStringLiteral("SELECT * FROM Ap_Note WHERE cVouchType = ? AND cVouchID = ? AND cFlag = ?"),
                                       {type, number, side.trimmed().isEmpty() ? m_sysId : side.trimmed()});
    if (note.isEmpty()) return false;
    const auto text = [&](const char* column) { return note[QLatin1String(column)].toString(); };
    const auto day = [&](const char* column) {
        const QDate d = note[QLatin1String(column)].toDate();
        return d.isValid() ? d.toString(kDay) : QString();
    };
    const auto amount = [&](const char* column) {
        const Money m = note[QLatin1String(column)].toMoney();
        // Zero is shown as an empty field, so a note without endorsement does not display 0.00.
        return m.isZero() ? QString() : m.toString(2);
    };
    Edit1->setText(day("dReceiptDate"));
    Combo1->setCurrentText(text("cVouchType") == kNoteBank ? kBankKind : kCommercialKind);
    Edit2->setText(text("cVouchID"));
    Edit3->setText(lookup(PubSvc::Archive::Unit, text("cDwCode"), PubSvc::kCodeToName));
    Combo2->setEditText(text("cBank"));
    Edit4->setText(lookup(PubSvc::Archive::Customer, text("cEndorser"), PubSvc::kCodeToName));
    Edit5->setText(amount("iEndorAmount"));
    Edit6->setText(note["iAmount"].toMoney().toString(2));
    const double rate = note["iRate"].toDouble();
    Edit7->setText(rate == 0 ? QString() : QString::number(rate));
    Edit8->setText(day("dSignDate"));
    Edit9->setText(day("dExpireDate"));
    Edit10->setText(lookup(PubSvc::Archive::Department, text("cDeptCode"), PubSvc::kCodeToName));
    Edit11->setText(lookup(PubSvc::Archive::Person, text("cPerson"), PubSvc::kCodeToName));
    edtDigest->setText(text("cDigest"));
    // The settlement style is taken from the linked bill. Without a bill the first style, preset
    // by Start, remains selected.
    const QString style = s.db->scalar(QStringLiteral("SELECT b.cSSCode FROM Ap_CloseBill b WHERE b.iID = ?"),
                                       {note["iCloseID"].toInt64()}).toString();
    if (!style.isEmpty()) Combo3->setCurrentText(lookup(PubSvc::Archive::SettleStyle, style, PubSvc::kCodeToName));
    return true;
}

// Both accept and reject end here, so the claim and the locks are given back before the dialog
// reports its result.
void frmPJadd::done(int r)
{
    release();
    QDialog::done(r);
}

// Closing: the claim ends; a change gives back the note's and its bill's
// locks, as far as this session holds them.
void frmPJadd::release()
{
    if (m_released) return;
    // Set before the work starts, so the later call from the destructor returns at once and the
    // unlocking is tried a single time.
    m_released = true;
    m_claim.release();
    // The claim ends for every card, the locks only for a change. The title must therefore keep
    // its value until closing.
    if (windowTitle() != kNoteModifyCaption || bPjcx || !HasCurrentSession() || !CurrentSession().db) return;
    qint64 id = m_autoId;
    // The id handed to the card comes first; the current register row is only the substitute.
    if (id == 0 && m_register && m_register->currentRow() > 0)
        id = m_register->text(m_register->currentRow(), NoteCol::AutoId).toLongLong();
    if (id == 0) return;
    Guarded(windowTitle(), [&] {
        const Session s = CurrentSession();
        const RecordSet note = s.db->query(QStringLiteral("SELECT Auto_ID, cVouchType, iCloseID FROM Ap_Note WHERE Auto_ID = ?"), {id});
        if (note.isEmpty()) {
            // The note no longer exists, so its type cannot be read and the remembered one serves
            // for the unlock. The bill cannot be found without the note either.
            if (!m_noteType.isEmpty()) UnlockDoc(m_noteType, QString::number(id));
            return;
        }
        UnlockDoc(note["cVouchType"].toString(), QString::number(id));
        // A lock is addressed by document type and id together, so the bill's own type has to be
        // read first.
        const RecordSet bill = s.db->query(QStringLiteral("SELECT iID, cVouchType FROM Ap_CloseBill WHERE iID = ? AND cFlag = ?"),
                                           {note["iCloseID"].toInt64(), m_sysId});
        if (!bill.isEmpty()) UnlockDoc(bill["cVouchType"].toString(), bill["iID"].toString());
    });
}

void RegisterNoteWindows(WindowRegistry& registry)
{
    RegisterNoteRegisterWindows(registry);
    RegisterNoteOperationWindows(registry);
    registry.add(QStringLiteral("frmPJadd"), [](const WindowRequest& r) {
        // A card that only shows a note keeps no claim, so the one from the request is released
        // before anything is loaded.
        ReleaseWindowClaim(r.claim);
        frmPJadd card;
        card.bPjcx = true;
        card.setWindowTitle(kNoteViewCaption);
        card.Start();
        // Start has already filled the lists, so kind and style can be selected by their text.
        // When the note is not found the answer is 0 and no window appears.
        if (!card.FillFromNote(r.members.value(QStringLiteral("cVouchType")).toString(),
                               r.members.value(QStringLiteral("cVouchID")).toString(),
                               r.members.value(QStringLiteral("cFlag")).toString()))
            return 0;
        // OkClick tests this state, so a shown note cannot be saved whatever is typed into the
        // fields.
        card.Command7->setEnabled(false);
        const int answer = ShowModal(&card);
        card.bPjcx = false;
        return answer;
    });
}

}  // namespace arap
