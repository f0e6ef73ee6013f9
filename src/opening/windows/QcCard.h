#pragma once
// What the opening cards share around the landed card window and its
// controller: the opening tool bar and its keys, the state of its buttons
// (entry only while no month of the side is closed), the entry claim
// "0306" held from a granted add, copy or modify until save, cancel or
// close and taken for a delete alone, the untouched test before a modify
// or delete, printing under the print claims, the save through the
// service's one opening write, and the close question. A card answers the
// hooks below with its own document and service; the steps keep the
// order every opening card follows.
#include "shell/windows/CardController.h"
#include "shell/windows/CardWindow.h"

#include <QString>
#include <functional>
#include <memory>

namespace arap {

class WindowRegistry;
struct WindowRequest;

class QcCard : public CardWindow, protected CardKind {
    Q_OBJECT
public:
    ~QcCard() override;

    // Set by the opener before Start(), with sCardNum.
    QString cVouchType;
    QString LinkID;          // key of the shown document; empty when none
    int iVoucherState = 0;   // 0 browse, 1 modify, 2 add
    bool bDir = true;        // blue (positive) document
    QString cVouchID;        // the number of the shown document as loaded

    // The window's load: the service, the document of LinkID while
    // browsing, the template lists, then Add for a card opened for adding.
    // False (after saying why) when the card cannot work.
    bool Start();

    // Whether the side still takes opening entries: no month closed since
    // its start.
    static bool NoMonthClosed();

    void SetQcToolbarState();
    bool SaveQcVouch() { return m_ctl.save(); }
    // Prints, previews or outputs the shown document with the chosen print
    // template, under its print ("050103") or output ("050105") claim,
    // held while the print runs.
    void PrintQcVouch(bool preview, bool output);
    void ButtonClick(const QString& key) override;

    bool entryClaimed() const { return m_ctl.entryClaimed(); }
    int templateId() const { return m_vtId; }
    QString titleText() const { return m_title; }

protected:
    // buttons: the card's tool bar (empty: the opening tool bar without
    // line buttons).
    QcCard(QWidget* parent, const QString& objectName, std::span<const CardButton> buttons = {});

    // --- the card's own steps
    // The service made, in opening mode, and its operations given to the
    // controller; false with the reason.
    virtual bool initService(QString& err) = 0;
    // The document at location (0 LinkID, or a blank card while adding;
    // 1 first, 2 previous, 3 next, 4 last) shown, LinkID and cVouchID
    // following it; false when nothing could be shown.
    virtual bool LoadQcVouch(int location) = 0;
    // True when nothing has settled the shown document; else the text.
    virtual bool CheckQcUntouched(QString& text) = 0;
    // The number field editable as the number rule says.
    virtual void enableNumberField() {}
    // The provisional number wanted on a new or copied card.
    virtual void numberOnCard() {}
    // The service's check, save and sign in one write; text its refusal.
    // LinkID then the saved document's key.
    virtual bool writeOpening(bool modify, QString& text) = 0;
    // The service's delete of the shown document with its cancel sign, in
    // one write; text its refusal.
    virtual bool deleteOpening(QString& text) = 0;
    // Tool-bar keys (lower case) the card answers besides the opening ones
    // (a card with lines: "addline", "delline").
    virtual QStringList ownKeys() const { return {}; }
    // After B12: the card's own fields (the rate editable while entering a
    // foreign currency, say).
    virtual void cardTools() {}
    // Whether the title shows red: a red document by default.
    virtual bool titleRed() const { return !bDir; }
    // After the template lists were filled (another print template
    // selected, say).
    virtual void templatesLoaded() {}

    // The side's help context.
    virtual qint64 helpContext() const = 0;

    // The title taken from the template: kept, shown in the title strip,
    // with "(红字)" and red for a red document.
    void showTitle(const QString& title);
    void applyTitleColour();

    // --- the controller's hooks
    bool showAt(int location) override { return LoadQcVouch(location); }
    QString entryClaim() const override { return QStringLiteral("0306"); }
    void refreshTools() override { SetQcToolbarState(); }
    void newCardShown() override;
    bool mayModify() override { return untouchedOrSaid(); }
    void modifying() override { enableNumberField(); }
    bool saveShown() override;
    bool mayDelete() override { return untouchedOrSaid(); }
    bool deleteClaimsEntry() const override { return true; }
    bool deleteShown(QString& shown) override { return deleteOpening(shown); }
    // Opening documents are signed by their save only.
    bool signShown(bool, QString&) override { return false; }
    void afterSign(bool, const QString&) override {}
    bool unload() override { return m_ctl.unload(); }

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool untouchedOrSaid();
    bool answersKey(const QKeyEvent* event) const;
    // Copy: the shown document as a new one (its lines only when asked),
    // the keys named emptied, the login as its maker and the copy template
    // when it differs.
    void copyAsNew(bool withLines, std::initializer_list<const char*> cleared);
    // A display template chosen while adding, applied by `apply` with the
    // entries kept and VT_ID written; true when it switched.
    bool switchAddingTemplate(int index, const std::function<void(int)>& apply);
    QString sysId() const;

    int m_vtId = 0;
    QString m_title;
    // Last: its operations borrow the card's service (the card lets go of
    // them before its service goes).
    CardController m_ctl;
};

// Enters an opening card kind into the registry under its name: made
// for the opener's members, started, shown maximised.
void RegisterQcCard(WindowRegistry& registry, const QString& name, const std::function<QcCard*(QWidget* owner)>& make);

// The members an opener hands an opening card (sCardNum, cVouchType,
// LinkID, cVouchID, iVoucherState, bDir); the card closes for good.
void TakeQcMembers(const WindowRequest& request, QcCard& card);

}  // namespace arap
