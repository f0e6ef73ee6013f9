#include "shell/windows/CardWindow.h"

#include "platform/host/FormProxy.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/Login.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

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
    if (auto* tb = qobject_cast<QToolButton*>(frame.toolbar->widgetForAction(button))) tb->setPopupMode(QToolButton::MenuButtonPopup);
}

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
        const int i = showList->findData(vtId);
        showList->setCurrentIndex(i < 0 ? 0 : i);
    }
    if (printList->count() > 0) printList->setCurrentIndex(0);
}

QString CardKeyOf(const QKeyEvent* event)
{
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_F5: return QStringLiteral("Add");
        case Qt::Key_F8: return QStringLiteral("Modify");
        case Qt::Key_F6: return QStringLiteral("Save");
        case Qt::Key_PageDown: return QStringLiteral("Next");
        case Qt::Key_PageUp: return QStringLiteral("Previous");
        default: return QString();
        }
    }
    if (mods == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_I: return QStringLiteral("AddLine");
        case Qt::Key_D: return QStringLiteral("DelLine");
        case Qt::Key_P: return QStringLiteral("Print");
        case Qt::Key_F3: return QStringLiteral("Locate");
        default: return QString();
        }
    }
    if (mods == Qt::AltModifier) {
        if (event->key() == Qt::Key_PageDown) return QStringLiteral("Last");
        if (event->key() == Qt::Key_PageUp) return QStringLiteral("First");
    }
    return QString();
}

bool PressCardKey(QKeyEvent* event, const QHash<QString, QAction*>& buttons,
                  const std::function<void(const QString& key)>& click)
{
    const QString key = CardKeyOf(event);
    if (key.isEmpty()) return false;
    const QAction* b = buttons.value(key.toLower());
    if (b && b->isEnabled() && b->isVisible()) click(key);
    event->accept();
    return true;
}

QString RequiredBodyItemRefusal(const ctlVoucher& card)
{
    for (const VoucherField& f : card.model().bodyFields()) {
        if (!f.required || !f.otherTitle.startsWith(QStringLiteral("表体自定义项"))) continue;
        for (int line = 1; line <= card.rowCount(); ++line)
            if (card.bodyText(line, f.key).trimmed().isEmpty()) return f.otherTitle + QStringLiteral("不允许为空！");
    }
    return QString();
}

bool ConfirmCardUnload(int state, const std::function<bool()>& save)
{
    if (state != 1 && state != 2) return true;
    const int answer = SysMsgBox(QStringLiteral("保存单据修改吗？"), mb::YesNoCancel | mb::Question);
    if (answer == mb::IdCancel) return false;
    return answer != mb::IdYes || save();
}

}  // namespace arap
