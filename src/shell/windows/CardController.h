#pragma once
// The life cycle every document card shares: view, add and modify state,
// save, delete with the move to a neighbour, audit and cancel audit with
// the voucher question, navigation and refresh through the card's
// document operations, the unload question, and the entry and window
// claims. A card answers its hooks (CardKind) with its own fields, checks
// and service calls; the controller decides the order and the questions.
#include "platform/docsvc/DocumentOps.h"
#include "shell/clsTask.h"

#include <QDomDocument>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

namespace arap {

class CardWindow;

// What a card answers its controller.
class CardKind {
public:
    virtual ~CardKind() = default;

    // Shows the document at location (0 the shown key, 1 first, 2
    // previous, 3 next, 4 last) or, while adding, a new card.
    virtual bool showAt(int location) = 0;
    // The claim entry is done under, after the side.
    virtual QString entryClaim() const { return QStringLiteral("0501"); }
    // The tool bar after a change of state.
    virtual void refreshTools() = 0;
    // How the card refuses a date that cannot be read; empty: the card
    // control's own words.
    virtual QString dateRefusal() const { return QString(); }
    // A new card shown for adding (its number, its fields).
    virtual void newCardShown() {}
    // The shown document copied into a new card, under the entry claim.
    virtual void copyShown() = 0;
    // Checks before the shown document is opened for change; false stops
    // (after saying why).
    virtual bool mayModify() { return true; }
    // The shown document opened for change (its fields).
    virtual void modifying() {}
    // The card's checks and the service's save; true when saved, the
    // card's key then the saved document's.
    virtual bool saveShown() = 0;
    // After a save was shown (a cheque register, say).
    virtual void saved() {}

    // Checks before the delete question; false stops (after saying why).
    virtual bool mayDelete() { return true; }
    // Whether the delete runs under the entry claim.
    virtual bool deleteClaimsEntry() const { return false; }
    // The service's delete of the shown document; false with what to show
    // ("" for nothing).
    virtual bool deleteShown(QString& shown) = 0;
    // After a refused delete (a reload of what the refusal left, say).
    virtual void deleteRefused() {}
    // Whether a delete is followed by the last document of the move
    // condition rather than by the deleted one's neighbour.
    virtual bool showLastAfterDelete() const { return false; }

    // The claim an audit (or its cancel) is done under, after the side.
    virtual QString signClaim(bool cancel) const
    {
        return cancel ? QStringLiteral("050102") : QStringLiteral("050101");
    }
    // Checks before the audit; false stops (after saying why).
    virtual bool maySign(bool cancel) { (void)cancel; return true; }
    // Asked under the claim before the service's audit (an approval); false
    // stops quietly.
    virtual bool signGate(bool cancel) { (void)cancel; return true; }
    // The service's audit or cancel; text its reply or refusal.
    virtual bool signShown(bool cancel, QString& text) = 0;
    // After the audit was shown: the voucher question, a message.
    virtual void afterSign(bool cancel, const QString& reply) = 0;

    // Last words at unload (the service let go).
    virtual void unloaded() {}
};

class CardController {
public:
    // state and link are the card's own members (0 view, 1 modify, 2 add;
    // the shown document's key).
    CardController(CardWindow& window, CardKind& kind, int& state, QString& link);
    ~CardController();

    // --- claims
    void adoptWindowClaim(const QString& name) { m_windowClaim = TaskClaim::adopt(name); }
    bool windowClaimed() const { return m_windowClaim.held(); }
    // The entry claim (side + the card's code); true when held.
    bool claimEntry();
    void releaseEntry() { m_entryClaim.release(); }
    bool entryClaimed() const { return m_entryClaim.held(); }
    // A card that cannot start says why, unloads and gives its window
    // claim back.
    void abandon(const QString& why);
    bool isUnloaded() const { return m_unloaded; }

    // --- the card's document operations (its service's)
    void setOps(std::unique_ptr<DocumentOps> ops);
    DocumentOps* ops() const { return m_ops.get(); }
    // The shown key's document (location 0) or the one at location, through
    // the operations; refused (kGone) when there is none, the rowsets then
    // without a document.
    DocAnswer fetch(int location, QDomDocument& head, QDomDocument& body);
    bool atFirst() const { return m_ops && m_ops->atFirst(); }
    bool atLast() const { return m_ops && m_ops->atLast(); }

    // --- the life cycle
    // The card's first document, or a new card when opened for adding;
    // without a key nothing lies before it. set enables (or shows and
    // enables) a button.
    void open(const std::function<void(const char* key, bool on)>& set);
    // A tool-bar button: the controller's keys, else own (false: none of
    // the card's either); a fault is said; the tool bar follows.
    void click(const QString& key, const std::function<bool(const QString& upperKey)>& own);
    // A tool-bar key (upper-cased) the controller answers; false for the
    // card's own keys.
    bool press(const QString& key);
    // A new card under the entry claim; without display templates, or
    // when the claim is refused, the card views the document of its key.
    void add();
    // A copy of the shown document under the entry claim.
    void copy();
    // The shown document opened for change under the entry claim.
    void modify();
    // The card control's own checks of the head and lines; false after
    // saying the first refusal.
    bool cardChecked() const;
    // One step of a service over the card's rowsets (its check, its save).
    using RowsetStep = std::function<bool(QDomDocument& head, QDomDocument& body, QString& text, bool isNew)>;
    // The save of a card whose service checks, then saves, its rowsets:
    // the check, the required line items, the lines deleted on the card
    // marked "D", the save; head as saved and text the save's answer.
    // False after saying the refusal.
    bool saveRowsets(const RowsetStep& check, const RowsetStep& save, QDomDocument& head, QString& text);
    // A drawn number into the head's number field, unless keepTyped and
    // the operator typed another than the one drawn last.
    void showDrawnNumber(const QString& field, const QString& number, bool keepTyped, QString& lastDrawn);
    // Saves while adding or modifying; after the save the card views the
    // saved document and the entry claim is given back.
    bool save();
    // Asks, then leaves entry for the shown document.
    void cancelEntry();
    // Back to viewing the document of the key.
    void view();
    // Deletes the shown, unaudited document after asking and shows the
    // next document, else the previous one, else an empty card (the last
    // document where the card kind asks for it).
    void remove();
    // Audit or (after asking) cancel audit of the shown document.
    bool sign(bool cancel);
    // While adding or modifying asks "保存单据修改吗？"; false keeps the card.
    bool unload();
    // Another display template for the card being entered: layout lays the
    // card out in it, mark writes its id into the head, and the head and
    // lines entered are shown again in the new layout; current becomes
    // vtId. The template in use (or none) changes nothing: false.
    bool switchTemplate(int vtId, int& current, const std::function<void(int vtId)>& layout,
                        const std::function<void(QDomDocument& head, int vtId)>& mark);

    // The buttons every card sets alike: entry, navigation and refresh,
    // and the display template list while adding. set enables (or shows
    // and enables) a button.
    void commonTools(const std::function<void(const char* key, bool on)>& set) const;

private:
    void showNeighbourOfDeleted();

    CardWindow& m_window;
    CardKind& m_kind;
    int& m_state;
    QString& m_link;
    std::unique_ptr<DocumentOps> m_ops;
    TaskClaim m_entryClaim;
    TaskClaim m_windowClaim;
    bool m_unloaded = false;
    bool m_switching = false;  // a layout may refill the template box
};

}  // namespace arap
