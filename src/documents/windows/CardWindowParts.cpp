#include "documents/windows/CardWindowParts.h"

#include "platform/suite/SysInfo.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/Globals.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap::vouchcard {

QToolBar* buildToolbar(QWidget* owner, std::span<const ButtonDef> buttons, QHash<QString, QAction*>& byKey,
                       const std::function<void(const QString&)>& click)
{
    auto* bar = new QToolBar(owner);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const ButtonDef& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        if (key.isEmpty() || key == QLatin1String("S1")) {
            QAction* sep = bar->addSeparator();
            if (!key.isEmpty()) {
                sep->setObjectName(key);
                byKey.insert(key.toLower(), sep);
            }
            continue;
        }
        QAction* a = bar->addAction(QString::fromUtf8(b.caption));
        a->setObjectName(key);
        a->setToolTip(QString::fromUtf8(b.caption));
        byKey.insert(key.toLower(), a);
        QObject::connect(a, &QAction::triggered, owner, [click, key] { click(key); });
    }
    return bar;
}

TitleStrip buildTitleStrip(QWidget* owner)
{
    TitleStrip t;
    t.strip = new QWidget(owner);
    t.strip->setObjectName(QStringLiteral("Picture1"));
    t.strip->setAutoFillBackground(true);
    QPalette pal = t.strip->palette();
    pal.setColor(QPalette::Window, QColor(0xE5, 0xE5, 0xE5));
    t.strip->setPalette(pal);
    t.strip->setMinimumHeight(44);
    auto* layout = new QHBoxLayout(t.strip);
    t.title = new QLabel(t.strip);
    t.title->setObjectName(QStringLiteral("lblTitle"));
    t.title->setAlignment(Qt::AlignCenter);
    t.showLabel = new QLabel(QStringLiteral("显示模版"), t.strip);
    t.showLabel->setObjectName(QStringLiteral("lblShow"));
    t.showList = new QComboBox(t.strip);
    t.showList->setObjectName(QStringLiteral("cboShowTemplate"));
    t.printLabel = new QLabel(QStringLiteral("打印模版"), t.strip);
    t.printLabel->setObjectName(QStringLiteral("lblPrint"));
    t.printList = new QComboBox(t.strip);
    t.printList->setObjectName(QStringLiteral("cboPrintTemplate"));
    layout->addStretch(1);
    layout->addWidget(t.title, 2);
    layout->addStretch(1);
    layout->addWidget(t.showLabel);
    layout->addWidget(t.showList);
    layout->addWidget(t.printLabel);
    layout->addWidget(t.printList);
    return t;
}

ctlVoucher* layOutCard(QWidget* owner, QToolBar* bar, QWidget* strip, const QString& cardName)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(strip);
    auto* card = new ctlVoucher(owner);
    card->setObjectName(cardName);
    auto* scroll = new QScrollArea(owner);
    scroll->setWidgetResizable(true);
    scroll->setWidget(card);
    layout->addWidget(scroll, 1);
    return card;
}

QString cardSysId() { return hasGlobals() ? globals().sysId : QStringLiteral("AR"); }

bool isLoginCurrency(const QString& currency)
{
    const Globals& g = globals();
    const QString local = g.gSysInfo ? g.gSysInfo->LocalCurrency() : QStringLiteral("人民币");
    return currency.isEmpty() || currency == local;
}

QString buttonOfKey(const QKeyEvent* event)
{
    const int mods = int((event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)).toInt());
    if (mods == 0) {
        switch (event->key()) {
        case Qt::Key_F5: return QStringLiteral("Add");
        case Qt::Key_F8: return QStringLiteral("Modify");
        case Qt::Key_F6: return QStringLiteral("Save");
        case Qt::Key_PageDown: return QStringLiteral("Next");
        case Qt::Key_PageUp: return QStringLiteral("Previous");
        default: return QString();
        }
    }
    if (mods == int(Qt::ControlModifier)) {
        switch (event->key()) {
        case Qt::Key_I: return QStringLiteral("AddLine");
        case Qt::Key_D: return QStringLiteral("DelLine");
        case Qt::Key_P: return QStringLiteral("Print");
        case Qt::Key_F3: return QStringLiteral("Locate");
        default: return QString();
        }
    }
    if (mods == int(Qt::AltModifier)) {
        if (event->key() == Qt::Key_PageDown) return QStringLiteral("Last");
        if (event->key() == Qt::Key_PageUp) return QStringLiteral("First");
    }
    return QString();
}

}  // namespace arap::vouchcard
