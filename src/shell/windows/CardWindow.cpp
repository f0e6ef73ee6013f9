/*
 * Builds the frame that card windows share and does their common work: tool bar, keys, template
 * lists, printing, cell changes and the question before closing. Tool-bar clicks and card keys
 * both end in ButtonClick, drop-down items in DropClick. Buttons and items are found through maps
 * with lower-cased keys, filled while the frame and its menus are built, so a menu can be added
 * only after its button exists. The print functions share the chosen print template and the print
 * settings, whose engine choice decides between the old and the new way of printing.
 */
#include "shell/windows/CardWindow.h"

#include "platform/host/FormProxy.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocXml.h"
#include "platform/text/ByteText.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/suite/PrintSet.h"
#include "platform/suite/VoucherTemplate.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/CardPrinting.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/VoucherHelpers.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QTableView>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace arap {

// Stacks the tool bar, the title strip and the scrolled card, the card taking the height left
// over. The window owns the widgets through Qt parentage; the returned frame holds plain pointers.
// onButton gets the key as the button table writes it, while the map files it in lower case.
CardFrame BuildCardFrame(QWidget* window, std::span<const CardButton> buttons, const QString& cardName,
                         const std::function<void(const QString& key)>& onButton)
{
    CardFrame f;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    f.toolbar = new QToolBar(window);
    f.toolbar->setObjectName(QStringLiteral("Toolbar1"));
    f.toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const CardButton& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        // An entry lacking its key or its caption becomes a separator. One that has a key still
        // goes into the map, so code walking the buttons has to expect separators, as TBReDraw
        // does.
        if (key.isEmpty() || QString::fromUtf8(b.caption).isEmpty()) {
            QAction* sep = f.toolbar->addSeparator();
            if (!key.isEmpty()) {
                sep->setObjectName(key);
                f.buttons.insert(key.toLower(), sep);
            }
            continue;
        }
        QAction* a = f.toolbar->addAction(QString::fromUtf8(b.caption));
        a->setObjectName(key);
        a->setToolTip(QString::fromUtf8(b.caption));
        f.buttons.insert(key.toLower(), a);
        QObject::connect(a, &QAction::triggered, window, [onButton, key] { onButton(key); });
    }
    // Has to follow the loop: the tip filter goes onto the button widgets the bar has at this
    // moment, and a button added later would not get it.
    ShowKeysInToolTips(f.toolbar);
    layout->addWidget(f.toolbar);

    auto* strip = new QWidget(window);
    strip->setObjectName(QStringLiteral("Picture1"));
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, QColor(0xE5, 0xE5, 0xE5));
    strip->setPalette(pal);
    strip->setMinimumHeight(44);
    auto* stripLayout = new QHBoxLayout(strip);
    f.title = new QLabel(strip);
    f.title->setObjectName(QStringLiteral("lblTitle"));
    f.title->setAlignment(Qt::AlignCenter);
    f.showLabel = new QLabel(QStringLiteral("显示模版"), strip);
    f.showLabel->setObjectName(QStringLiteral("lblShow"));
    f.showList = new QComboBox(strip);
    f.showList->setObjectName(QStringLiteral("cboShowTemplate"));
    f.printLabel = new QLabel(QStringLiteral("打印模版"), strip);
    f.printLabel->setObjectName(QStringLiteral("lblPrint"));
    f.printList = new QComboBox(strip);
    f.printList->setObjectName(QStringLiteral("cboPrintTemplate"));
    stripLayout->addStretch(1);
    stripLayout->addWidget(f.title, 2);
    stripLayout->addStretch(1);
    stripLayout->addWidget(f.showLabel);
    stripLayout->addWidget(f.showList);
    stripLayout->addWidget(f.printLabel);
    stripLayout->addWidget(f.printList);
    layout->addWidget(strip);

    f.card = new ctlVoucher(window);
    f.card->setObjectName(cardName);
    auto* scroll = new QScrollArea(window);
    scroll->setWidgetResizable(true);
    scroll->setWidget(f.card);
    layout->addWidget(scroll, 1);
    return f;
}

// The key may come in any case but must name a button already in the frame, since the action found
// is used at once.
void AddCardMenu(CardFrame& frame, QWidget* window, const QString& key, const QList<QPair<QString, QString>>& items,
                 const std::function<void(const QString& key)>& onDrop)
{
    auto* menu = new QMenu(window);
    for (const auto& [k, caption] : items) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(k);
        a->setData(caption);
        frame.drops.insert(k.toLower(), a);
        QObject::connect(a, &QAction::triggered, window, [onDrop, k] { onDrop(k); });
    }
    QAction* button = frame.buttons.value(key.toLower());
    button->setMenu(menu);
    // With this mode a click on the button still runs the button's own action, and only the arrow
    // beside it opens the menu.
    if (auto* tb = qobject_cast<QToolButton*>(frame.toolbar->widgetForAction(button))) tb->setPopupMode(QToolButton::MenuButtonPopup);
}

// These item keys are matched again in printDrop and markEngines, so a renamed key has to change
// there too.
void AddPrintMenus(CardFrame& frame, QWidget* window, const std::function<void(const QString& key)>& onDrop)
{
    AddCardMenu(frame, window, QStringLiteral("Print"),
                {{QStringLiteral("PrintOld"), QStringLiteral("打印")},
                 {QStringLiteral("PrintNew"), QStringLiteral("新打印")},
                 {QStringLiteral("DesignNew"), QStringLiteral("新设计")}},
                onDrop);
    AddCardMenu(frame, window, QStringLiteral("Preview"),
                {{QStringLiteral("PreviewOld"), QStringLiteral("预览")}, {QStringLiteral("PreviewNew"), QStringLiteral("新预览")}},
                onDrop);
}

// A refusal gives the window claim back and leaves owner as it was. After success owner can still
// be null, when there is no form proxy to ask.
bool CardOwner(const WindowRequest& request, QWidget*& owner)
{
    Globals& g = globals();
    if (!g.gDb.Conn || !g.gLogin) {
        ReleaseWindowClaim(request.claim);
        return false;
    }
    owner = g.gFrmProxy ? g.gFrmProxy->frameWindow() : nullptr;
    return true;
}

// Both lists are emptied before the login is looked at, so without one they stay empty instead of
// keeping an earlier card's templates. Each entry carries its template id as data, which printOld
// and deviceCapabilities read back.
void FillTemplateLists(const QString& cardNum, QComboBox* showList, QComboBox* printList, int vtId)
{
    const Globals& g = globals();
    showList->clear();
    printList->clear();
    if (!g.gDb.Conn || !g.gLogin) return;
    CardTemplates t(*g.gDb.Conn, g.gLogin->UserId(), g.gLogin->IsSupervisor());
    const RecordSet shows = t.templateList(cardNum, kDisplayTemplate);
    for (int r = 0; r < shows.recordCount(); ++r)
        showList->addItem(shows.at(r, QStringLiteral("VT_Name")).toString(), shows.at(r, QStringLiteral("VT_ID")).toInt());
    const RecordSet prints = t.templateList(cardNum, kPrintTemplate);
    for (int r = 0; r < prints.recordCount(); ++r)
        printList->addItem(prints.at(r, QStringLiteral("VT_Name")).toString(), prints.at(r, QStringLiteral("VT_ID")).toInt());
    if (vtId != 0) {
        // An id that is not in the list selects the first entry; with vtId 0 the choice stays
        // where filling the list put it.
        const int i = showList->findData(vtId);
        showList->setCurrentIndex(i < 0 ? 0 : i);
    }
    if (printList->count() > 0) printList->setCurrentIndex(0);
}

namespace {

// The keys of the tool-bar buttons, on cards and lists alike; F7, F9, F11
// and F12 are the main window's.
struct ToolKey {
    const char* button;
    QKeyCombination key;
};
// Both lookups stop at the first match. A second row with the same key would never be answered,
// and a second key for one button would work but not appear in its tip.
const ToolKey kToolKeys[] = {
    {"Add", Qt::Key_F5},
    {"Modify", Qt::Key_F8},
    {"Save", Qt::Key_F6},
    {"Next", Qt::Key_PageDown},
    {"Previous", Qt::Key_PageUp},
    {"Sign", Qt::Key_F10},
    {"CancelSign", Qt::CTRL | Qt::Key_F10},
    {"Cancel", Qt::Key_Escape},
    {"AddLine", Qt::CTRL | Qt::Key_I},
    {"DelLine", Qt::CTRL | Qt::Key_D},
    {"Print", Qt::CTRL | Qt::Key_P},
    {"Preview", Qt::CTRL | Qt::SHIFT | Qt::Key_P},
    {"Output", Qt::CTRL | Qt::Key_E},
    {"Locate", Qt::CTRL | Qt::Key_F3},
    {"Delete", Qt::CTRL | Qt::Key_Delete},
    {"Quit", Qt::CTRL | Qt::Key_Q},
    {"SelectAll", Qt::CTRL | Qt::Key_A},
    {"CancelAll", Qt::CTRL | Qt::SHIFT | Qt::Key_A},
    {"Last", Qt::ALT | Qt::Key_PageDown},
    {"First", Qt::ALT | Qt::Key_PageUp},
};

// Shows a tool button's tip with its key; the action's own tip stays the
// caption the window gave it.
class KeyTips : public QObject {
public:
    using QObject::QObject;
    // Returning true replaces the standard tip. A button without a default action or without a key
    // in the table gets false and keeps the standard one.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip) return false;
        auto* button = qobject_cast<QToolButton*>(watched);
        QAction* a = button ? button->defaultAction() : nullptr;
        if (!a) return false;
        const QString key = ToolKeyText(a->objectName());
        if (key.isEmpty()) return false;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), ToolTipWithKey(a->toolTip(), a->objectName()), button);
        return true;
    }
};

}  // namespace

// An empty result means the button has no key; ToolTipWithKey and KeyTips then leave the tip
// alone.
QString ToolKeyText(const QString& button)
{
    for (const ToolKey& k : kToolKeys)
        if (button.compare(QLatin1String(k.button), Qt::CaseInsensitive) == 0)
            return QKeySequence(k.key).toString(QKeySequence::NativeText);
    return QString();
}

// A tip "X" on the Save button becomes "X (F6)".
QString ToolTipWithKey(const QString& tip, const QString& button)
{
    const QString key = ToolKeyText(button);
    return key.isEmpty() ? tip : tip + QStringLiteral(" (") + key + u')';
}

void ShowKeysInToolTips(QToolBar* bar)
{
    // One filter serves the whole bar, and the bar as its parent deletes it.
    auto* tips = new KeyTips(bar);
    for (QAction* a : bar->actions())
        if (QWidget* w = bar->widgetForAction(a)) w->installEventFilter(tips);
}

QString CardKeyOf(const QKeyEvent* event)
{
    // Other modifiers are dropped before the exact comparison, so Page Down on the keypad, which
    // Qt marks with a modifier of its own, still counts as Next. Ctrl stays in, which keeps
    // Ctrl+F10 (CancelSign) apart from F10 (Sign).
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const QKeyCombination pressed(mods, Qt::Key(event->key()));
    for (const ToolKey& k : kToolKeys)
        if (k.key == pressed) return QString::fromLatin1(k.button);
    return QString();
}

// False means the key is not in the table and the caller should pass it on. A card key whose
// button is missing, hidden or disabled is still used up: F6 without a usable Save does nothing
// and reaches no other handler. Cancel is the exception.
bool PressCardKey(QKeyEvent* event, const QHash<QString, QAction*>& buttons,
                  const std::function<void(const QString& key)>& click)
{
    const QString key = CardKeyOf(event);
    if (key.isEmpty()) return false;
    const QAction* b = buttons.value(key.toLower());
    const bool usable = b && b->isEnabled() && b->isVisible();
    // Esc with nothing to give up is the window's: it leaves the card.
    if (!usable && key == QLatin1String("Cancel")) {
        // The key counts as dealt with for the caller, but the event stays unaccepted so that Qt
        // can offer it to the parent.
        event->ignore();
        return true;
    }
    if (usable) click(key);
    event->accept();
    return true;
}

// Checks only required body fields whose other title begins with the prefix below, on lines
// counted from 1. The first cell that is empty or holds only blanks gives the refusal; an empty
// result means none, so a card without lines passes.
QString RequiredBodyItemRefusal(const ctlVoucher& card)
{
    for (const VoucherField& f : card.model().bodyFields()) {
        if (!f.required || !f.otherTitle.startsWith(QStringLiteral("表体自定义项"))) continue;
        for (int line = 1; line <= card.rowCount(); ++line)
            if (card.bodyText(line, f.key).trimmed().isEmpty()) return f.otherTitle + QStringLiteral("不允许为空！");
    }
    return QString();
}

// The members are taken over from the frame first, because the big button bar, the card's events
// and the key filters all work on these widgets.
CardWindow::CardWindow(QWidget* parent, std::span<const CardButton> buttons, const QString& cardName)
    : QWidget(parent, Qt::Window)
{
    CardFrame f = BuildCardFrame(this, buttons, cardName, [this](const QString& key) { ButtonClick(key); });
    Toolbar1 = f.toolbar;
    lblTitle = f.title;
    lblShow = f.showLabel;
    cboShowTemplate = f.showList;
    lblPrint = f.printLabel;
    cboPrintTemplate = f.printList;
    m_card = f.card;
    m_buttons = f.buttons;
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    m_card->setEvents(this);
    for (QWidget* pager : {static_cast<QWidget*>(m_card), static_cast<QWidget*>(m_card->grid()),
                           static_cast<QWidget*>(cboPrintTemplate)})
        pager->installEventFilter(this);
    connect(m_card, &ctlVoucher::refused, this, [](const QString& m) { SysMsgBox(m, mb::Information); });
    // Qt sends activated only for a choice made by the operator, so filling the list or setting
    // its index in code does not start a change of template.
    connect(cboShowTemplate, qOverload<int>(&QComboBox::activated), this, [this](int i) { showTemplateChoice(i); });
}

CardWindow::~CardWindow()
{
    // The card is a child that Qt deletes after this body, in the base destructor. Clearing its
    // events pointer keeps it from calling into a window that is already half gone.
    if (m_card) m_card->setEvents(nullptr);
}

void CardWindow::addDropMenu(const QString& key, const QList<QPair<QString, QString>>& items)
{
    // A passing frame with just the parts AddCardMenu uses. It adds to the drops alone, so only
    // they are copied back.
    CardFrame f{Toolbar1, m_buttons, m_drops};
    AddCardMenu(f, this, key, items, [this](const QString& k) { DropClick(k); });
    m_drops = f.drops;
}

void CardWindow::addPrintMenus()
{
    CardFrame f{Toolbar1, m_buttons, m_drops};
    AddPrintMenus(f, this, [this](const QString& k) { DropClick(k); });
    m_drops = f.drops;
}

// The tip is kept by its lower-cased key because TBReDraw rewrites the tips and would otherwise
// put the caption back.
void CardWindow::setOwnToolTip(const QString& key, const QString& tip)
{
    m_ownTips.insert(key.toLower(), tip);
    TBReDraw();
}

// Each button gets its own tip if one was set, else its present caption, so this has to run again
// after a caption changes.
void CardWindow::TBReDraw()
{
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        if (it.value()->isSeparator()) continue;
        it.value()->setToolTip(m_ownTips.value(it.key(), it.value()->text()));
    }
}

void CardWindow::Form_Resize() { CTBCtrl1->arrange(); }

// Asks for enough room to show the card unscrolled: the widest part sets the width and the heights
// add up. A tool bar of 50, a strip of 44, a card of 400 and a frame of 20 give a height of 514.
QSize CardWindow::sizeHint() const
{
    // The card's parent is the scroll area's viewport, so the scroll area itself is one step
    // further up. Another wrapper around the card would break this and fall back to the plain
    // hint.
    auto* scroll = m_card ? qobject_cast<QScrollArea*>(m_card->parentWidget() ? m_card->parentWidget()->parentWidget() : nullptr)
                          : nullptr;
    if (!scroll || !layout()) return QWidget::sizeHint();
    int width = 0;
    int height = 0;
    for (int i = 0; i < layout()->count(); ++i) {
        const QWidget* w = layout()->itemAt(i)->widget();
        // Tests isHidden and not isVisible, because before the window is first shown no child is
        // visible yet, while only those hidden on purpose count as hidden.
        if (!w || w == scroll || w->isHidden()) continue;
        width = qMax(width, w->sizeHint().width());
        height += w->sizeHint().height();
    }
    // The scroll area's frame, and room for a bar should the lines grow.
    const int frame = 2 * scroll->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize card = m_card->sizeHint().expandedTo(m_card->minimumSizeHint());
    return {qMax(width, card.width() + frame), height + card.height() + frame};
}

// A refusal sets cancel to -1; an allowed print leaves it as it came in.
void CardWindow::printAudit(int& cancel)
{
    if (!VouchPrintAudit(sCardNum, m_shownNumber)) cancel = -1;
}

// Visible and enabled change together, so a button switched off here also disappears. A key
// without a button does nothing.
void CardWindow::enableButton(const QString& key, bool enabled)
{
    if (QAction* b = button(key)) {
        b->setVisible(enabled);
        b->setEnabled(enabled);
    }
}

void CardWindow::collapseSeparators() { CTBCtrl1->collapseSeparators(); }

void CardWindow::applyButtonRights(const QString& rightsKey)
{
    const Globals& g = globals();
    if (!g.gLogin) return;
    ButtonRight::apply(rightsKey, *g.gLogin, Toolbar1);
}

// Expects the key in upper case, although the tool bar hands it on as the button table writes it.
// False leaves the key to the caller. QUIT goes through close(), so closeEvent still asks unload()
// first.
bool CardWindow::commonButton(const QString& key)
{
    if (key == QLatin1String("ADDLINE")) m_card->addLine();
    else if (key == QLatin1String("DELLINE")) m_card->deleteLine();
    else if (key == QLatin1String("HELP")) ShowHelp(this, property("HelpContextID").toLongLong());
    else if (key == QLatin1String("QUIT")) close();
    else return false;
    return true;
}

void CardWindow::initPrintSet(const QString& userId)
{
    // The object stays in place even when its init fails, which is why the other print functions
    // ask isReady() as well as the pointer.
    m_printSet = std::make_unique<PrintSet>();
    if (m_printSet->init(globals().gDb.Conn, userId)) {
        m_printSet->setCardNum(sCardNum);
        markEngines();
    } else {
        PlainMsgBox(QStringLiteral("默认打印设置初始化失败！"), QStringLiteral("应收应付系统"), mb::Information);
    }
}

void CardWindow::markEngines()
{
    if (!m_printSet || !m_printSet->isReady()) return;
    // Rewrites both items of a pair, so the tick moves from one to the other. The text starts from
    // the caption AddCardMenu stored as data; starting from the shown text would pile up ticks. A
    // window without these items is left alone.
    auto mark = [this](const char* oldKey, const char* newKey, const QString& engine) {
        QAction* o = dropItem(QString::fromLatin1(oldKey));
        QAction* n = dropItem(QString::fromLatin1(newKey));
        if (!o || !n) return;
        o->setText(o->data().toString() + (engine == PrintSet::kOld ? QStringLiteral("   √") : QString()));
        n->setText(n->data().toString() + (engine == PrintSet::kNew ? QStringLiteral(" √") : QString()));
    };
    mark("PrintOld", "PrintNew", m_printSet->printEngine());
    mark("PreviewOld", "PreviewNew", m_printSet->previewEngine());
}

// Takes upper-case keys. Without ready print settings the old engine does the work. The new engine
// is left to the caller, who gets the matching drop item's key; output always goes the old way.
bool CardWindow::printButton(const QString& key, const std::function<void(const QString& item)>& newEngine)
{
    const bool ready = m_printSet && m_printSet->isReady();
    if (key == QLatin1String("PRINT")) {
        if (ready && m_printSet->printEngine() == PrintSet::kNew) newEngine(QStringLiteral("PrintNew"));
        else printOld(0);
    } else if (key == QLatin1String("PREVIEW")) {
        if (ready && m_printSet->previewEngine() == PrintSet::kNew) newEngine(QStringLiteral("PreviewNew"));
        else printOld(1);
    } else if (key == QLatin1String("OUTPUT")) {
        printOld(2);
    } else {
        return false;
    }
    return true;
}

// Picking an item prints at once and also stores its engine, which printButton then follows for
// the plain button. Designing changes no engine. Keys may come in any case, and false means the
// item is not a print item.
bool CardWindow::printDrop(const QString& key, const QString& docKey)
{
    const QString k = key.toLower();
    const bool ready = m_printSet && m_printSet->isReady();
    if (k == QLatin1String("printold") || k == QLatin1String("previewold")) {
        const bool print = k == QLatin1String("printold");
        if (ready) {
            if (print) m_printSet->setPrintEngine(PrintSet::kOld);
            else m_printSet->setPreviewEngine(PrintSet::kOld);
            markEngines();
        }
        printOld(print ? 0 : 1);
        return true;
    }
    QString action;
    if (k == QLatin1String("printnew") || k == QLatin1String("previewnew")) {
        const bool print = k == QLatin1String("printnew");
        if (ready) {
            if (print) m_printSet->setPrintEngine(PrintSet::kNew);
            else m_printSet->setPreviewEngine(PrintSet::kNew);
            markEngines();
        }
        action = print ? QStringLiteral("print") : QStringLiteral("preview");
    } else if (k == QLatin1String("designnew")) {
        action = QStringLiteral("design");
    } else {
        return false;
    }
    // Has to come before PrintCard, which takes the card number from the globals this call fills.
    // The document key is copied because PrintCard wants a reference it could change.
    CardKeyInfo(sCardNum);
    QString printed = docKey;
    PrintCard(printed, action, this);
    return true;
}

// The action is 0 for print, 1 for preview and 2 for output. Without a chosen print template the
// operator is told so and nothing is read; past that point the connection must be open.
void CardWindow::printOld(int action)
{
    if (cboPrintTemplate->currentIndex() < 0) {
        PlainMsgBox(kNoPrintTemplateRight);
        return;
    }
    Db& db = *globals().gDb.Conn;
    const int vtId = cboPrintTemplate->currentData().toInt();
    clsVoucherTemplate server;
    const RecordSet fixed = server.GetFixedData(db, vtId);
    const RecordSet data = server.GetTemplateData2(db, sCardNum, vtId);
    if (action == 2) m_card->output(data, fixed);
    else m_card->print(data, fixed, action == 1);
}

// The capabilities are stored under the chosen print template; without one they are dropped
// quietly.
void CardWindow::deviceCapabilities(const QString& capabilities)
{
    if (cboPrintTemplate->currentIndex() < 0) return;
    clsVoucherTemplate().SaveDeviceCapabilities(*globals().gDb.Conn, cboPrintTemplate->currentData().toInt(), capabilities);
}

// Works in three steps: the window's own checks of cdefine and cfree fields, the caller's change
// over the whole card, and the write-back of the edited line. Each refusal sets cancel to 1 and
// returns false before the card is touched; success leaves cancel alone.
bool CardWindow::changeBodyCell(int line, int column, QString& value, int& cancel, const QStringList& bodyFields,
                                const std::function<bool(const QString&, QDomDocument&, QDomDocument&, QString&)>& change,
                                QDomDocument& head, QDomDocument& body)
{
    const VoucherField field = m_card->bodyField(column);
    const QString key = field.key;
    const bool item = key.startsWith(QLatin1String("cdefine"), Qt::CaseInsensitive) || key.startsWith(QLatin1String("cfree"), Qt::CaseInsensitive);
    if (!value.isEmpty() && item) {
        const QString rule = field.fixedLengthRule;
        // A rule starting with 1 demands an exact length, read from the third character on: "1,10"
        // wants 10. It is measured with LenByte, not as a count of characters. An empty value
        // skips this check and the next.
        if (rule.startsWith(QLatin1Char('1'))) {
            const int wanted = rule.mid(2).toInt();
            if (LenByte(value) != wanted) {
                PlainMsgBox(QStringLiteral("[") + field.title() + QStringLiteral("]") + QStringLiteral("长度不为")
                                + QString::number(wanted) + QStringLiteral("，请检查！"),
                            QStringLiteral("错误"), mb::Information);
                cancel = 1;
                return false;
            }
        }
        if (!CheckBodyDefineForValid(*m_card, column, line, value)) {
            cancel = 1;
            return false;
        }
    }
    // Head and body are filled with the card's data here, while the new value travels separately
    // in bodyCell, together with its line and key.
    m_card->getVoucherData(head, body);
    QString err;
    if (!change(bodyCell(line, key, value), head, body, err)) {
        SysMsgBox(err, mb::Information);
        cancel = 1;
        return false;
    }
    const QList<RowValues> lines = rowsetValues(body);
    // Lines count from 1 in the card and from 0 in the list. Only the edited line is replaced, and
    // value becomes what the change made of the entry. If the changed body no longer has that
    // line, card and value stay as they are.
    if (line >= 1 && line <= lines.size()) {
        m_card->replaceLine(line, makeRowset(bodyFields, {lines[line - 1]}));
        value = lines[line - 1].value(key);
    }
    return true;
}

void CardWindow::keyPressEvent(QKeyEvent* event)
{
    if (!PressCardKey(event, m_buttons, [this](const QString& key) { ButtonClick(key); })) QWidget::keyPressEvent(event);
}

bool CardWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The card control, its lines and the print template list page through
    // their own contents: a card key whose button can act goes to the card
    // first, so Page Up/Down move between documents wherever the focus
    // stands in view.
    if (event->type() == QEvent::KeyPress
        && (watched == m_card || watched == m_card->grid() || watched == cboPrintTemplate)) {
        // A key outside the table gives an empty name, which finds no button. Unlike
        // keyPressEvent, a card key whose button cannot act is not used up here: Page Down then
        // scrolls the lines as usual.
        const QAction* b = m_buttons.value(CardKeyOf(static_cast<QKeyEvent*>(event)).toLower());
        if (b && b->isEnabled() && b->isVisible())
            return PressCardKey(static_cast<QKeyEvent*>(event), m_buttons, [this](const QString& key) { ButtonClick(key); });
    }
    return QWidget::eventFilter(watched, event);
}

void CardWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event is how Qt is told to keep the window open.
    if (unload()) event->accept();
    else event->ignore();
}

bool ConfirmCardUnload(int state, const std::function<bool()>& save)
{
    // Only modifying (1) and adding (2) have something to lose; in any other state the card goes
    // without a question.
    if (state != 1 && state != 2) return true;
    const int answer = SysMsgBox(QStringLiteral("保存单据修改吗？"), mb::YesNoCancel | mb::Question);
    if (answer == mb::IdCancel) return false;
    // No lets the card go unsaved. Yes makes the save's result the answer, so a failed save keeps
    // the card open with its entries.
    return answer != mb::IdYes || save();
}

}  // namespace arap
