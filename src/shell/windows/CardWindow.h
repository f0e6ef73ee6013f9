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
#include <functional>
#include <span>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QToolBar;
class QWidget;

namespace arap {

class ctlVoucher;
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
// Down/Up Next/Previous, Alt+Page Down/Up Last/First; "" for any other.
QString CardKeyOf(const QKeyEvent* event);
// A key press on a card: the button its key stands for is pressed through
// click when that button is enabled and shown. True when the press was a
// card key (the event is then accepted), false to let the window have it.
bool PressCardKey(QKeyEvent* event, const QHash<QString, QAction*>& buttons,
                  const std::function<void(const QString& key)>& click);
// caption + "不允许为空！" for the first line user-defined item the
// template requires that a line leaves empty; "" when none.
QString RequiredBodyItemRefusal(const ctlVoucher& card);
// Whether a card may unload: while adding or modifying (state 1 or 2) it
// asks "保存单据修改吗？"; Cancel keeps it, Yes saves and keeps it when the
// save fails.
bool ConfirmCardUnload(int state, const std::function<bool()>& save);

// After a delete: the next document, else the previous one, else none;
// the service's flags keep what the move away from the deleted key told.
// load(location) shows the document next to link and moves link to it.
template <class Service>
void ShowNeighbourOfDeleted(Service& service, QString& link, const std::function<void(int location)>& load)
{
    const QString deleted = link;
    const bool atFirst = service.atFirst();
    load(3);
    service.restoreAtFirst(atFirst);
    if (!link.isEmpty() && link != deleted) return;
    link = deleted;
    const bool atLast = service.atLast();
    load(2);
    service.restoreAtLast(atLast);
    if (link == deleted) link.clear();
}

}  // namespace arap
