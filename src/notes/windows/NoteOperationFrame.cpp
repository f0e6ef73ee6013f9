/*
 * Runs a note operation from opening to posting, while the concrete window supplies fields,
 * checks, request contents and register cells through virtual methods. Start prepares the widgets
 * once the derived constructor has added them, and the event filter then handles focus, F2 and
 * Enter. OkClick runs the checks and hands over to post, which builds the request, posts it and
 * ends in finishPosted or reject. The register is shared with the caller, so refresh writes the
 * result straight into its rows. The lock arrives with the window and goes back through release.
 */
#include "notes/windows/NoteOperationFrame.h"

#include "notes/windows/NoteRegister.h"
#include "notes/windows/NoteWindowKit.h"
#include "notes/windows/frmPJBack.h"
#include "notes/windows/frmPJJX.h"
#include "notes/windows/frmPJTP.h"
#include "notes/windows/frmPJchange.h"
#include "notes/windows/frmPJsettle.h"
#include "notes/windows/frmPJtx.h"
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

}  // namespace

NoteOperationFrame::NoteOperationFrame(const QString& word, const QString& code, QWidget* parent)
    : QDialog(parent), m_word(word), m_code(code)
{
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // QDialog would let Enter press an auto-default button; here Enter in a field must only move
    // on.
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
    // The derived window's boxes don't exist yet while this base class is being constructed, so
    // the filter and the virtual defaults() have to wait for Start.
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);
    defaults();
}

void NoteOperationFrame::addDateBox(QLineEdit* box, QToolButton* button, const QString& calendarCaption)
{
    // An entry in m_calendars marks the box as a date box: Start picks the icon by it, and referOf
    // opens the calendar instead of the account reference.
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
        // Picking a date counts as leaving the field, so its leave rule runs, with no next widget
        // and its answer unused.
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
        // Qt has already moved the focus when FocusOut arrives, so this is the widget receiving
        // it, or null.
        QWidget* next = QApplication::focusWidget();
        bool own = false;
        // Going to the box's own button isn't leaving, as hiding the button now would take it away
        // before the click lands. Cancel is exempt too, so a bad entry can't block it.
        for (const auto& [b, button] : m_pairs) own = own || (b == box && next == button);
        if (!own && next != cmdCancel) {
            // leaveField may show a message, which takes the focus and could bring another
            // FocusOut here; the flag stops the rule from nesting.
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
    // Without a session a blank box gives an invalid date; so does text that CheckDateText doesn't
    // bring into yyyy/MM/dd.
    if (boxText(box).isEmpty()) return HasCurrentSession() ? CurrentSession().loginDate : QDate();
    return normalizedDate(box->text());
}

bool NoteOperationFrame::checkDateChain(QLineEdit* box)
{
    // The login date is written into the box, so the user sees the date being checked and later
    // reads get the same one.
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
    // Nonblank text that isn't an amount falls back to zero, while 1234.5 is shown as 1,234.50.
    if (typed.trimmed().isEmpty()) return QString();
    return NoteAmountText(typed).value_or(Money()).toGroupedString(2);
}

void NoteOperationFrame::OkClick()
{
    // post disables cmdOK, so testing it here makes a second call during a posting do nothing,
    // even one not coming from the button.
    if (!cmdOK->isEnabled() || !HasCurrentSession() || !m_register || row() < 1) return;
    bool passed = false;
    // A failed check leaves the window open for correction; once post is entered, each outcome
    // closes it.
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
    // Runs after success and failure alike, but not when confirmPosting declined above.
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
    // Read after the voucher step, so the register gets the version the note has by then.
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
    // A type name other than the commercial one counts as bank, "50".
    note->cVouchType = g.text(row, NoteCol::TypeName) == QStringLiteral("商业承兑汇票") ? QStringLiteral("51") : QStringLiteral("50");
    return note;
}

// The processing written into the register: a note already showing a
// processing gets a new row, every row of the note the new balance.
void NoteOperationFrame::refresh(const QString& version)
{
    NoteRegister& g = *m_register;
    int current = row();
    // Balance and change are taken before a cell is written or the current row moves, since the
    // derived windows may work them out from that row.
    const QString balance = newBalance().toGroupedString(2);
    const Money change = totalChange();
    // A note's first processing fills its existing row; a later one gets its own. With data rows 1
    // to 3 and row 2 current, row 4 is appended, those of rows 1 to 3 with the same type and
    // number get the new balance, and row 4 becomes current.
    if (!g.text(current, NoteCol::ProcName).isEmpty()) {
        const QString type = g.text(current, NoteCol::TypeName);
        const QString number = g.text(current, NoteCol::Number);
        const int added = g.appendRow();
        for (int r = 1; r < added; ++r) {
            if (g.text(r, NoteCol::TypeName) != type || g.text(r, NoteCol::Number) != number) continue;
            g.setText(r, NoteCol::Balance, balance);
            if (readsVersion() && versionOnEveryRow()) g.setText(r, NoteCol::Version, version);
        }
        // Must come before the copying below, which takes the version from this row into the added
        // one.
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
    // A window that doesn't read the version arrives with an empty text, which must not overwrite
    // the stored one.
    if (readsVersion()) g.setText(current, NoteCol::Version, version);
    // The register's setText emits no signal of its own, so this comes after the last cell to
    // rerun the row rule and repaint.
    g.moveCurrentRow();
    // The change is signed: a total of 1,000.00 with a change of -200.00 becomes 800.00.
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
    // Set before unlocking: closeEvent, done and the destructor all call release, and only the
    // first call may get past this point, even if the unlock fails.
    m_released = true;
    if (m_autoId == 0 || m_noteType.isEmpty() || !HasCurrentSession()) return;
    Guarded(windowTitle(), [&] { UnlockDoc(m_noteType, QString::number(m_autoId)); });
}

void RegisterNoteOperationWindows(WindowRegistry& registry)
{
    // Wraps the same steps around each window type. Register and lock go in before Start, because
    // defaults() may read the current row. The unique_ptr destroys the window after the modal run,
    // and its destructor calls release a last time.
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
