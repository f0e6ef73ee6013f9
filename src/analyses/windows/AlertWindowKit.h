/*
 * Small building blocks from which the alert windows are put together: system id tests, limited
 * text boxes, captions, a tool bar, a header panel and the window's outer layout. A list window
 * would create its bar with addButtons and its panel with headerPanel, then hand both with its
 * grid to layoutWindow. The rest serves the handlers, turning a key into a print mode, a date into
 * its literal form and a failed check into a message. Everything sits in an unnamed namespace, so
 * each including source gets its own copy.
 */
#pragma once
// What the alert windows share: the side, the boxes and the header panel
// of the two lists, the refusal and the print keys.
#include "platform/suite/SysInfo.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/WindowHelpers.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

// Only the tail of a claim key: the system id goes in front, so AR gives "AR060105".
const QString kAlertClaim = QStringLiteral("060105");
const QString kCreditClaim = QStringLiteral("060106");
const QString kAll = QStringLiteral("全部");
// Falls back to "AR" both before the globals exist and while their system id is still empty, so
// callers get a usable id.
inline QString sysIdNow() { return hasGlobals() && !globals().sysId.isEmpty() ? globals().sysId : QStringLiteral("AR"); }
inline bool isAp(const QString& sysId) { return sysId == QLatin1String("AP"); }
inline QString partnerWord(const QString& sysId) { return isAp(sysId) ? QStringLiteral("供应商") : QStringLiteral("客户"); }

// A box of at most `length` characters refusing the characters given.
inline QLineEdit* box(QWidget* parent, const char* name, int length, const QString& refused = QString())
{
    // The parent owns the box, and the box in turn owns its validator. The refused characters are
    // escaped because they land inside a negated character class, where a bare "]" or "^" would
    // change the pattern.
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(length);
    if (!refused.isEmpty())
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[^%1]*").arg(QRegularExpression::escape(refused))), e));
    return e;
}

inline QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Replaces the whole content of buttons with the actions made for the table, so entries held there
// before are lost.
inline QToolBar* addButtons(QWidget* window, QHash<QString, QAction*>& buttons, std::span<const ToolBarButton> table,
                     const std::function<void(const QString&)>& click)
{
    auto* bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    buttons = AddToolBarButtons(bar, table, click);
    return bar;
}

// The header panel's layout shared by the two lists.
inline QWidget* headerPanel(QWidget* window, QLabel* caption, QLabel* title, const QList<QWidget*>& second)
{
    // A plain child widget paints its own Window colour only with auto fill on; without it the
    // grey below would not show.
    auto* panel = new QWidget(window);
    panel->setObjectName(QStringLiteral("Picture1"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(0xE5E5E5));  // 15066597
    panel->setPalette(pal);
    title->setFont(QFont(QStringLiteral("宋体"), 14));
    title->setAlignment(Qt::AlignCenter);
    QPalette blue = caption->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    caption->setPalette(blue);
    // The two rows start without a parent. Adding them to the panel's layout below makes the panel
    // the parent of the caption, the title and the boxes.
    auto* top = new QHBoxLayout;
    top->addWidget(caption);
    top->addStretch(1);
    top->addWidget(title);
    top->addStretch(1);
    auto* row = new QHBoxLayout;
    // A null entry in the list stands for a stretch, which pushes the widgets after it to the
    // right.
    for (QWidget* w : second) {
        if (w) row->addWidget(w);
        else row->addStretch(1);
    }
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addLayout(top);
    layout->addLayout(row);
    return panel;
}

// Only the grid has a stretch factor, so it takes the extra height while bar and panel keep
// theirs.
inline void layoutWindow(QWidget* window, QToolBar* bar, QWidget* panel, QWidget* grid)
{
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(panel);
    layout->addWidget(grid, 1);
}

// The constant false lets a check end with "return refuse(...)". The focus moves after the message
// is closed; a null or disabled widget is passed over.
inline bool refuse(const QString& text, QWidget* focus)
{
    SysMsgBox(text, mb::Information);
    if (focus && focus->isEnabled()) focus->setFocus();
    return false;
}

// A date box's text as the condition's literal date ("yyyy-MM-dd").
inline QString isoDate(const QString& checked) { return QString(checked).replace(QLatin1Char('/'), QLatin1Char('-')); }

// Runs a print, preview or output key; true when the key was one.
inline int printMode(const QString& k)
{
    // Nothing is run here: the key is only turned into 0 for print, 1 for preview or 2 for output.
    // Other keys give -1, so test against -1 and not for truth, as 0 is a valid mode.
    if (k == QLatin1String("tb_print")) return 0;
    if (k == QLatin1String("tb_view")) return 1;
    if (k == QLatin1String("tb_out")) return 2;
    return -1;
}

}  // namespace

}  // namespace arap
