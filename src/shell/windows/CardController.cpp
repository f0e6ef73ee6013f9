/*
 * Drives a voucher card through its states: 0 viewing, 1 changing, 2 adding. Button keys enter
 * through click, which runs the common actions here and hands the rest to the window's own
 * handler, then refreshes the tools. The actions keep the shared order of steps and ask the
 * CardKind for what differs between documents. The entry claim is taken before a card is opened
 * for entry and given back on saving, cancelling and unloading. State and link come in by
 * reference from the caller.
 */
#include "shell/windows/CardController.h"

#include "platform/db/Error.h"
#include "platform/suite/CardTemplates.h"
#include "platform/ui/VoucherModel.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/CardAudit.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/VoucherHelpers.h"
#include "shell/windows/WaitWindow.h"

#include "platform/session/MessageSink.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>

#include <algorithm>

namespace arap {

namespace {

// Passes every message on and keeps the last one shown, so the card can
// put the cursor on the field a refusal names.
class PromptRecorder : public MessageSink {
public:
    explicit PromptRecorder(std::shared_ptr<MessageSink> inner) : m_inner(std::move(inner)) {}
    int show(const QString& prompt, int flags, const QString& caption, bool plain) override
    {
        last = prompt;
        return m_inner->show(prompt, flags, caption, plain);
    }
    QString last;

private:
    std::shared_ptr<MessageSink> m_inner;
};

// The messages shown while it lives pass through a recorder.
class RecordedPrompts {
public:
    RecordedPrompts()
    {
        // With no sink to wrap, last() stays empty and focusNamedField does nothing.
        if (!hasGlobals() || !globals().messageSink) return;
        m_saved = globals().messageSink;
        m_recorder = std::make_shared<PromptRecorder>(m_saved);
        globals().messageSink = m_recorder;
    }
    ~RecordedPrompts()
    {
        // m_recorder is set only when a sink was replaced, so a sink that was never saved is not
        // "restored" as null.
        if (m_recorder && hasGlobals()) globals().messageSink = m_saved;
    }
    RecordedPrompts(const RecordedPrompts&) = delete;
    RecordedPrompts& operator=(const RecordedPrompts&) = delete;
    QString last() const { return m_recorder ? m_recorder->last : QString(); }

private:
    std::shared_ptr<MessageSink> m_saved;
    std::shared_ptr<PromptRecorder> m_recorder;
};

// Puts the cursor on the head field (or line column) a refusal names.
bool focusNamedField(ctlVoucher& card, const QString& message)
{
    if (message.isEmpty()) return false;
    // A refusal of a line ("第2行金额…") names the line's column, not the head's.
    static const QRegularExpression lineRefusal(QStringLiteral("^第(\\d+)行"));
    const QRegularExpressionMatch lineMatch = lineRefusal.match(message);
    // The longest caption the message holds: "客户编码" before "客户".
    const VoucherModel& model = card.model();
    QString key;
    int length = 0;
    // For a line refusal the list is empty, so the search goes straight on to the columns.
    for (const VoucherField& f : lineMatch.hasMatch() ? QList<VoucherField>() : model.headFields() + model.footFields()) {
        const QString caption = f.title();
        // length starts at 0, so an empty caption, which any message contains, cannot match. A
        // field without an editor or not open to editing is passed over.
        if (caption.size() > length && message.contains(caption) && card.headEditor(f.key) && model.canEdit(f)) {
            key = f.key;
            length = int(caption.size());
        }
    }
    if (!key.isEmpty()) {
        QWidget* editor = card.headEditor(key);
        editor->setFocus(Qt::OtherFocusReason);
        auto* line = qobject_cast<QLineEdit*>(editor);
        // lineEdit() is null for a combo box that is not editable; the focus alone must do then.
        if (auto* combo = qobject_cast<QComboBox*>(editor)) line = combo->lineEdit();
        if (line) line->selectAll();
        return true;
    }
    int column = -1;
    const QList<VoucherField> cols = model.bodyFields();
    // length is still 0 here, since a head field that matched has already returned.
    for (int c = 0; c < cols.size(); ++c) {
        const QString caption = cols.at(c).title();
        if (caption.size() > length && message.contains(caption)) {
            column = c;
            length = int(caption.size());
        }
    }
    if (column < 0 || card.rowCount() == 0) return false;
    QTableView* grid = card.grid();
    const int named = lineMatch.hasMatch() ? lineMatch.captured(1).toInt() : 0;
    const int row = (named >= 1 && named <= card.rowCount() ? named : qMax(1, card.currentLine())) - 1;
    grid->setFocus(Qt::OtherFocusReason);
    grid->setCurrentIndex(grid->model()->index(row, column));
    return true;
}

}  // namespace

CardController::CardController(CardWindow& window, CardKind& kind, int& state, QString& link)
    : m_window(window), m_kind(kind), m_state(state), m_link(link)
{
}

CardController::~CardController() = default;

// Answers true at once when the claim is already held, so steps that follow one another can each
// ask for it. Without a login it refuses silently; a refusal by the login has been shown by
// TaskBegin.
bool CardController::claimEntry()
{
    if (m_entryClaim.held()) return true;
    if (!hasGlobals() || !globals().gLogin) return false;
    m_entryClaim = TaskClaim::take(globals().sysId + m_kind.entryClaim());
    return m_entryClaim.held();
}

void CardController::abandon(const QString& why)
{
    CloseWait();
    SysMsgBox(why, mb::Information);
    // From here on click leaves the tools alone and unload returns at once, without asking about
    // unsaved entries.
    m_unloaded = true;
    m_entryClaim.release();
    m_windowClaim.release();
}

void CardController::setOps(std::unique_ptr<DocumentOps> ops) { m_ops = std::move(ops); }

DocAnswer CardController::fetch(int location, QDomDocument& head, QDomDocument& body)
{
    // There are no ops before setOps and after unload, so a load at such a time is answered with a
    // refusal.
    if (!m_ops) return DocAnswer::refused(kGone);
    // Location 0 stands for the document the link names; other values are taken as a DocLocation.
    if (location == 0) return m_ops->load(m_link, head, body);
    return m_ops->navigate(static_cast<DocLocation>(location), head, body);
}

void CardController::open(const std::function<void(const char* key, bool on)>& set)
{
    SetVoucherDataSource(*m_window.card());
    m_window.card()->model().setDateRefusal(m_kind.dateRefusal());
    if (m_state == 0) {
        m_kind.showAt(0);
        // A card opened for browsing has the keyboard in its lines.
        m_window.card()->grid()->setFocus(Qt::OtherFocusReason);
    }
    m_kind.refreshTools();
    // Set after the refresh above, so that the refresh cannot switch them back on.
    if (m_link.isEmpty()) {
        set("First", false);
        set("Previous", false);
    }
    // add() may fall back to state 0 when a template or the claim is missing, so the tools are
    // refreshed once more.
    if (m_state == 2) {
        add();
        m_kind.refreshTools();
    }
}

void CardController::click(const QString& key, const std::function<bool(const QString& upperKey)>& own)
{
    const QString k = key.toUpper();
    try {
        // press answers false only for a key it does not know; an action that declined to run
        // still counts as handled. The window's handler gets the key in upper case.
        if (!press(k)) own(k);
    } catch (const Error& e) {
        SysMsgBox(e.description(), mb::Information);
    }
    // An action may have ended the card, as abandon does; its tools are no longer touched then.
    if (!m_unloaded) m_kind.refreshTools();
}

bool CardController::press(const QString& key)
{
    if (key == QLatin1String("ADD")) {
        add();
    } else if (key == QLatin1String("COPY")) {
        copy();
    } else if (key == QLatin1String("MODIFY")) {
        modify();
    } else if (key == QLatin1String("SAVE")) {
        save();
    } else if (key == QLatin1String("CANCEL")) {
        cancelEntry();
    } else if (key == QLatin1String("DELETE")) {
        remove();
    } else if (key == QLatin1String("FIRST")) {
        m_kind.showAt(int(DocLocation::First));
    } else if (key == QLatin1String("PREVIOUS")) {
        m_kind.showAt(int(DocLocation::Previous));
    } else if (key == QLatin1String("NEXT")) {
        m_kind.showAt(int(DocLocation::Next));
    } else if (key == QLatin1String("LAST")) {
        m_kind.showAt(int(DocLocation::Last));
    } else if (key == QLatin1String("UPDATE")) {
        // Without a link there is nothing to reload, so the last document is shown instead.
        m_kind.showAt(m_link.isEmpty() ? int(DocLocation::Last) : 0);
    } else if (key == QLatin1String("SIGN")) {
        sign(false);
    } else if (key == QLatin1String("CANCELSIGN")) {
        sign(true);
    } else {
        return false;
    }
    return true;
}

void CardController::add()
{
    QComboBox* templates = m_window.showTemplates();
    if (templates->count() == 0) {
        // Only a card opened for adding has to be brought back to viewing; from state 0 nothing
        // has changed yet.
        if (m_state == 2) {
            m_state = 0;
            m_kind.showAt(0);
            m_kind.refreshTools();
        }
        m_entryClaim.release();
        SysMsgBox(kNoCardTemplateRight, mb::Information);
        return;
    }
    if (!claimEntry()) {
        // A card opened for adding falls back to viewing.
        if (m_state == 2 || templates->currentIndex() < 0) {
            m_state = 0;
            m_window.card()->setEditMode(VoucherModel::kView);
            m_kind.showAt(0);
            templates->setCurrentIndex(0);
        }
        return;
    }
    // The state is set before showAt(0), so the kind can tell a new card from a reload of the
    // linked document. When the card cannot be shown, state and claim are both taken back.
    m_state = 2;
    if (!m_kind.showAt(0)) {
        m_state = 0;
        m_entryClaim.release();
        return;
    }
    m_kind.newCardShown();
    m_window.card()->focusFirstField();
}

void CardController::copy()
{
    if (m_state != 0) return;
    if (m_window.showTemplates()->count() == 0) {
        SysMsgBox(kNoCardTemplateRight, mb::Information);
        return;
    }
    if (!claimEntry()) return;
    m_kind.copyShown();
}

void CardController::modify()
{
    if (m_state != 0 || m_link.isEmpty()) return;
    // Asked before the claim is taken, so a refusal here leaves nothing to give back.
    if (!m_kind.mayModify()) return;
    if (!claimEntry()) return;
    m_window.card()->setEditMode(VoucherModel::kEdit);
    m_state = 1;
    m_kind.modifying();
}

bool CardController::cardChecked() const
{
    // A line the user left blank (the grid adds one when the keyboard enters
    // it) is no line of the document: it goes before the checks refuse it.
    ctlVoucher& card = *m_window.card();
    const QList<VoucherField> shown = card.model().bodyFields();
    for (int line = card.rowCount(); line >= 1; --line) {
        const bool blank = std::all_of(shown.begin(), shown.end(), [&](const VoucherField& f) {
            return card.bodyText(line, f.key).trimmed().isEmpty();
        });
        if (blank) card.deleteLine(line);
    }
    QString message;
    // A failed head check skips the body check, so message holds the text of the first refusal
    // only.
    if (card.headCheck(message) && card.bodyCheck(message)) return true;
    SysMsgBox(message, mb::Information);
    return false;
}

bool CardController::saveRowsets(const RowsetStep& check, const RowsetStep& save, QDomDocument& head, QString& text)
{
    ctlVoucher& card = *m_window.card();
    QDomDocument body;
    card.getVoucherData(head, body);
    // cloneNode(true) copies the nodes themselves; plain assignment of a QDomDocument would share
    // them with body.
    QDomDocument copy = body.cloneNode(true).toDocument();
    const bool isNew = m_state == 2;
    if (!check(head, copy, text, isNew)) {
        SysMsgBox(text, mb::Information);
        return false;
    }
    // Required line user-defined items, before anything is written.
    if (const QString missing = RequiredBodyItemRefusal(card); !missing.isEmpty()) {
        SysMsgBox(missing, mb::Information);
        return false;
    }
    // Lines deleted on the card travel marked "D".
    card.model().addDeletedLines(copy);
    if (!save(head, copy, text, isNew)) {
        SysMsgBox(text, mb::Information);
        return false;
    }
    return true;
}

void CardController::showDrawnNumber(const QString& field, const QString& number, bool keepTyped, QString& lastDrawn)
{
    const QString typed = m_window.card()->headText(field);
    // With "0000005" drawn last and still in the field, a new "0000006" replaces it; a typed "A1"
    // stays, and lastDrawn with it. An empty field is filled in either case.
    if (keepTyped && !typed.isEmpty() && typed != lastDrawn) return;
    m_window.card()->setHeadText(field, number);
    lastDrawn = number;
}

bool CardController::save()
{
    if ((m_state != 1 && m_state != 2) || m_window.card()->voucherState() == VoucherModel::kView) return false;
    bool saved = false;
    QString refusal;
    {
        // Lives just for saveShown; the sink is put back at the end of the block, before the
        // cursor is moved or the card reloaded.
        RecordedPrompts prompts;
        saved = m_kind.saveShown();
        refusal = prompts.last();
    }
    if (!saved) {
        // The cursor goes to the field the refusal names, its text selected.
        if (m_state == 1 || m_state == 2) focusNamedField(*m_window.card(), refusal);
        return false;
    }
    // The card is back in viewing and the claim returned before saved() runs, so the kind's
    // follow-up starts from a settled card.
    view();
    m_entryClaim.release();
    m_kind.saved();
    return true;
}

void CardController::view()
{
    m_window.card()->setEditMode(VoucherModel::kView);
    // Must be 0 before showAt(0); with 2 still standing, the call would look like the one add()
    // makes for a new card.
    m_state = 0;
    m_kind.showAt(0);
    m_window.card()->grid()->setFocus(Qt::OtherFocusReason);
}

void CardController::cancelEntry()
{
    if (SysMsgBox(QStringLiteral("是否放弃该单据的录入？"), mb::YesNo | mb::Question) != mb::IdYes) return;
    m_entryClaim.release();
    view();
}

void CardController::remove()
{
    if (m_state != 0 || m_link.isEmpty()) return;
    if (!m_kind.mayDelete()) return;
    if (SysMsgBox(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::YesNo | mb::Information) != mb::IdYes) return;
    // Asked once and kept, so that the take and the release below go by the same answer.
    const bool claims = m_kind.deleteClaimsEntry();
    if (claims && !claimEntry()) return;
    QString shown;
    const bool done = m_kind.deleteShown(shown);
    if (claims) m_entryClaim.release();
    if (!done) {
        // An empty text shows no box, but deleteRefused runs all the same.
        if (!shown.isEmpty()) SysMsgBox(shown, mb::Information);
        m_kind.deleteRefused();
        return;
    }
    if (!m_kind.showLastAfterDelete()) {
        showNeighbourOfDeleted();
        return;
    }
    const QString deleted = m_link;
    m_kind.showAt(int(DocLocation::Last));
    // The link did not move, so no other document took the deleted one's place. Emptied, it stops
    // modify, remove and sign at their first test.
    if (m_link == deleted) m_link.clear();
}

void CardController::showNeighbourOfDeleted()
{
    // The next document, else the previous one, else none; each move keeps
    // the flag of the side it did not look at as it stood before.
    const QString deleted = m_link;
    const bool first = atFirst();
    m_kind.showAt(int(DocLocation::Next));
    if (m_ops) m_ops->restoreAtFirst(first);
    if (!m_link.isEmpty() && m_link != deleted) return;
    // The step forward may have emptied the link; set back, it lets the step the other way start
    // from the deleted document and the last test compare against it.
    m_link = deleted;
    const bool last = atLast();
    m_kind.showAt(int(DocLocation::Previous));
    if (m_ops) m_ops->restoreAtLast(last);
    if (m_link == deleted) m_link.clear();
}

bool CardController::switchTemplate(int vtId, int& current, const std::function<void(int)>& layout,
                                    const std::function<void(QDomDocument&, int)>& mark)
{
    // m_switching stops a second entry, should the steps below cause another template change while
    // the card is being rebuilt.
    if (vtId == 0 || vtId == current || m_switching) return false;
    ctlVoucher* card = m_window.card();
    if (!card) return false;
    m_switching = true;
    QDomDocument head, body;
    // The entered data is taken out before the layout changes and put back after newVoucher, so
    // switching the template keeps what was typed.
    card->getVoucherData(head, body);
    layout(vtId);
    mark(head, vtId);
    card->newVoucher(VoucherModel::kNewCard, head, body);
    card->setVoucherData(head, body);
    current = vtId;
    card->show();
    m_switching = false;
    return true;
}

bool CardController::sign(bool cancel)
{
    if (m_link.isEmpty() || m_state != 0) return false;
    // Only cancelling asks first. The question and maySign come before the claim is taken, so no
    // claim is held while the user decides.
    if (cancel && SysMsgBox(QStringLiteral("是否弃审该当前单据？"), mb::YesNo | mb::Question) != mb::IdYes) return false;
    if (!m_kind.maySign(cancel)) return false;
    QString reply;
    const bool done = SignShownCard(
        !cancel, m_kind.signClaim(cancel),
        [&](QString& text) {
            const bool ok = m_kind.signShown(cancel, text);
            // SignShownCard uses the text only for its refusal; copied out here, the service's
            // answer is still there for afterSign.
            reply = text;
            return ok;
        },
        [&] { return m_kind.signGate(cancel); });
    if (!done) return false;
    // The reload comes before afterSign, so the card already shows the document as the service
    // left it.
    m_kind.showAt(0);
    m_kind.refreshTools();
    m_kind.afterSign(cancel, reply);
    return true;
}

bool CardController::unload()
{
    if (m_unloaded) return true;
    // ConfirmCardUnload gets the state and a way to save; when it answers false the card stays
    // open with its ops and window claim.
    if (!ConfirmCardUnload(m_state, [this] { return save(); })) return false;
    m_entryClaim.release();
    // Set before the kind is told, so a call of unload from within unloaded() returns at once. The
    // window claim goes last, when the kind has finished.
    m_unloaded = true;
    m_ops.reset();
    m_kind.unloaded();
    m_windowClaim.release();
    return true;
}

void CardController::commonTools(const std::function<void(const char* key, bool on)>& set) const
{
    const int s = m_state;
    // The entry tools and the moving tools exclude each other: any state but 0 turns on the first
    // group and off the second. In state 0 the document's place decides further, so a sole
    // document that is both first and last has all four moves off and just the update on.
    for (const char* key : {"AddLine", "DelLine", "Save", "Cancel"}) set(key, s != 0);
    set("First", s == 0 && !atFirst());
    set("Previous", s == 0 && !atFirst());
    set("Next", s == 0 && !atLast());
    set("Last", s == 0 && !atLast());
    set("Update", s == 0);
}

}  // namespace arap
