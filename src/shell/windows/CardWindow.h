#pragma once
// What the document card windows share around their card control: the tool
// bar built from a list of buttons (drop-down items beside), the title
// strip with the display and print template lists, the card control in a
// scroll area, the template lists of a card number, the keys of the tool
// bar, and the required line user-defined items.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QToolBar>
#include <QWidget>
#include <functional>
#include <memory>
#include <span>

#include "platform/ui/BigButtonBar.h"
#include "platform/ui/VoucherModel.h"

class QAction;
class QComboBox;
class QDomDocument;
class QKeyEvent;
class QLabel;
class QToolBar;

namespace arap {

class ctlVoucher;
class PrintSet;
struct WindowRequest;

struct CardButton {
    const char* key;  // "" a separator; "S1"... a separator that has a key
    const char* caption;
};

struct CardFrame {
    QToolBar* toolbar = nullptr;
    QHash<QString, QAction*> buttons;  // by lower-case key
    QHash<QString, QAction*> drops;    // drop-down items, by lower-case key
    QLabel* title = nullptr;
    QLabel* showLabel = nullptr;
    QComboBox* showList = nullptr;
    QLabel* printLabel = nullptr;
    QComboBox* printList = nullptr;
    ctlVoucher* card = nullptr;
};

// Lays out the window: tool bar, title strip, card control (named
// cardName). Each button calls onButton with its key.
CardFrame BuildCardFrame(QWidget* window, std::span<const CardButton> buttons, const QString& cardName,
                         const std::function<void(const QString& key)>& onButton);
// Gives button `key` a drop-down of (key, caption) items calling onDrop.
void AddCardMenu(CardFrame& frame, QWidget* window, const QString& key, const QList<QPair<QString, QString>>& items,
                 const std::function<void(const QString& key)>& onDrop);
// The print ("打印", "新打印", "新设计") and preview ("预览", "新预览")
// drop-downs every card carries.
void AddPrintMenus(CardFrame& frame, QWidget* window, const std::function<void(const QString& key)>& onDrop);
// The window a card opened by the registry belongs to; none (and the
// opener's claim given back) when no login is installed: no card opens.
bool CardOwner(const WindowRequest& request, QWidget*& owner);
// Fills the lists with the display and print templates of the card number
// the operator may use; the display template vtId is selected (the first
// when it is missing), and the first print template.
void FillTemplateLists(const QString& cardNum, QComboBox* showList, QComboBox* printList, int vtId);
// The tool-bar key a key press stands for: F5 Add, F8 Modify, F6 Save,
// Ctrl+I AddLine, Ctrl+D DelLine, Ctrl+P Print, Ctrl+F3 Locate, Page
// Down/Up Next/Previous, Alt+Page Down/Up Last/First, F10 Sign, Ctrl+F10
// CancelSign, Esc Cancel, Ctrl+Shift+P Preview, Ctrl+E Output,
// Ctrl+Delete Delete, Ctrl+Q Quit, Ctrl+A SelectAll, Ctrl+Shift+A
// CancelAll; "" for any other.
QString CardKeyOf(const QKeyEvent* event);
// The key of a tool-bar button as the operator reads it ("F7"); "" when
// the button has none.
QString ToolKeyText(const QString& button);
// tip + " (" + key + ")" for a button with a key, else tip.
QString ToolTipWithKey(const QString& tip, const QString& button);
// The buttons of the bar show their key after the tip when hovered.
void ShowKeysInToolTips(QToolBar* bar);
// A key press on a card: the button its key stands for is pressed through
// click when that button is enabled and shown. True when the press was a
// card key (the event is then accepted; Esc with no 放弃 to press is left
// ignored, so it leaves the window), false to let the window have it.
bool PressCardKey(QKeyEvent* event, const QHash<QString, QAction*>& buttons,
                  const std::function<void(const QString& key)>& click);
// caption + "不允许为空！" for the first line user-defined item the
// template requires that a line leaves empty; "" when none.
QString RequiredBodyItemRefusal(const ctlVoucher& card);
// Whether a card may unload: while adding or modifying (state 1 or 2) it
// asks "保存单据修改吗？"; Cancel keeps it, Yes saves and keeps it when the
// save fails.
bool ConfirmCardUnload(int state, const std::function<bool()>& save);

// The window of a card: the frame of BuildCardFrame, the keys of its tool
// bar, the tool tips, the large-button bar beside the tool bar (the same
// buttons, so the same handlers), the buttons shown exactly when enabled
// with their rights, unload on close, the display template list's choice,
// and printing through the print template or the new engine.
class CardWindow : public QWidget, public VoucherEvents {
    Q_OBJECT
public:
    ~CardWindow() override;

    // Set by the opener before the card starts.
    QString sCardNum;

    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    QAction* dropItem(const QString& key) const { return m_drops.value(key.toLower()); }
    ctlVoucher* card() const { return m_card; }
    QLabel* titleLabel() const { return lblTitle; }
    QToolBar* toolBar() const { return Toolbar1; }
    QToolBar* bigButtonBar() const { return CTBCtrl1; }
    QComboBox* showTemplates() const { return cboShowTemplate; }

    // Sets every button's tool tip: its caption, or the card's own tip.
    void TBReDraw();
    // The size that shows the whole card without scrolling: the bars above
    // it and the card's head, lines and foot as its template lays them out.
    QSize sizeHint() const override;
    // A tool-bar button (key as in the tool bar) or drop-down item.
    virtual void ButtonClick(const QString& key) = 0;
    virtual void DropClick(const QString& key) { (void)key; }
    // Lays the card out after the main window's big-button switch: the
    // tool bar shows while the large-button bar is hidden.
    Q_INVOKABLE void Form_Resize();

    void deviceCapabilities(const QString& capabilities) override;
    // The print audit of the card number and the shown number; a refusal
    // stops the print.
    void printAudit(int& cancel) override;

protected:
    CardWindow(QWidget* parent, std::span<const CardButton> buttons, const QString& cardName);

    // A drop-down beside button key whose items call DropClick; the print
    // drop-downs of AddPrintMenus.
    void addDropMenu(const QString& key, const QList<QPair<QString, QString>>& items);
    void addPrintMenus();
    // A tool tip other than the caption, kept through TBReDraw.
    void setOwnToolTip(const QString& key, const QString& tip);
    // A button shown exactly when it is enabled (a hidden action is also
    // disabled, so both go together).
    void enableButton(const QString& key, bool enabled);
    // A separator shows only after a shown button since the previous one.
    void collapseSeparators();
    // Hides the buttons the operator's rights remove under the key; errors
    // leave the bar as it is. The large-button bar follows.
    void applyButtonRights(const QString& rightsKey);
    // The keys every card answers alike (upper-cased): AddLine, DelLine,
    // Help and Quit. True when key was one of them.
    bool commonButton(const QString& key);

    // The print settings of the card number for the user; the failure is
    // told and the card prints through the print template only.
    void initPrintSet(const QString& userId);
    // " √" after the new engine's item, "   √" after the old one's.
    void markEngines();
    // Print, Preview (by the chosen engine) and Output (upper-cased keys);
    // the new engine through newEngine(item key). True when key was one.
    bool printButton(const QString& key, const std::function<void(const QString& item)>& newEngine);
    // The engine items: the old ones print with the print template, the new
    // ones print, preview or design the card keyed docKey; the choice is
    // kept. True when key was one of them.
    bool printDrop(const QString& key, const QString& docKey);
    // Prints (0), previews (1) or outputs (2) with the chosen print
    // template; without one "对不起，您没有打印模版权限。".
    void printOld(int action);

    // A line's cell changed as the document cards change one: a non-empty
    // user-defined or free item keeps its fixed length and its rule, then
    // the service's change of the cell (change: the cell, the card's
    // rowsets, the refusal), the line taking the service's line (of the
    // body fields) and value its cell. A refusal is shown and cancels (1).
    // head and body come back as the service answered; false when refused.
    bool changeBodyCell(int line, int column, QString& value, int& cancel, const QStringList& bodyFields,
                        const std::function<bool(const QString& cell, QDomDocument& head, QDomDocument& body, QString& err)>& change,
                        QDomDocument& head, QDomDocument& body);

    virtual bool unload() = 0;
    // A display template chosen in the list (index of the list).
    virtual void showTemplateChoice(int index) = 0;

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    QHash<QString, QAction*> m_buttons;  // by lower-case key
    QHash<QString, QAction*> m_drops;    // drop-down items, by lower-case key
    QHash<QString, QString> m_ownTips;   // by lower-case key
    QLabel* lblTitle = nullptr;
    QLabel* lblShow = nullptr;
    QLabel* lblPrint = nullptr;
    QComboBox* cboShowTemplate = nullptr;
    QComboBox* cboPrintTemplate = nullptr;
    ctlVoucher* m_card = nullptr;
    std::unique_ptr<PrintSet> m_printSet;
    QString m_shownNumber;  // the number of the document shown
};

}  // namespace arap
