/*
 * Builds the tool bar and grid of a provision window and turns amounts and rates into cell text
 * and back. The helpers sit in an unnamed namespace, so each source file that includes them gets
 * its own copy. The captions are matched to the bar's actions by position alone, which ties the
 * order of every button table passed to newToolbar to kCaptions.
 */
#pragma once
// What the two provision windows share: their tool bars, grid, amounts
// and messages.
#include "platform/db/Money.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/windows/SuperGrid.h"

#include <QAction>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QString>
#include <QToolBar>
#include <functional>
#include <optional>
#include <span>

namespace arap {

// This only declares the category; one source file has to define it for the program to link.
Q_DECLARE_LOGGING_CATEGORY(lcProvisionWindows)

namespace {

// Blank entries hold the places of the separators, so removing one would shift each caption after
// it onto the wrong button.
const char* const kCaptions[] = {"打印", "预览", "输出", "", "确认", "", "帮助", "退出"};

const QString kZeroAmount = QStringLiteral("坏账计提金额不能等于0");
const QString kVoucherQuestion = QStringLiteral("是否立即制单");

// The super grid's right alignment code.
constexpr int kRight = 7;

// A cell's amount as shown ("1,234.50"); none when it is not a number.
inline std::optional<Money> shownMoney(const QString& text)
{
    QString t = text.trimmed();
    // The grouping commas go before parsing: "1,234.50" is parsed as "1234.50".
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) return std::nullopt;
    return Money::parse(t);
}

inline QString grouped(Money m) { return m.toGroupedString(2); }

inline QString rateText(double percent) { return QString::number(percent, 'f', 3); }

inline void applyButtonCaptions(QToolBar* bar, BigButtonBar* big)
{
    const QList<QAction*> actions = bar->actions();
    // The shorter of the two lists ends the loop, so extra actions keep their text.
    for (int i = 0; i < actions.size() && i < int(std::size(kCaptions)); ++i)
        actions[i]->setText(QString::fromUtf8(kCaptions[i]));
    if (big && big->isVisible()) big->Redraw();
}

inline QToolBar* newToolbar(QWidget* window, std::span<const ToolBarButton> buttons, const std::function<void(const QString&)>& click)
{
    auto* bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    AddToolBarButtons(bar, buttons, click);
    return bar;
}

// Matches the action's object name without regard to case; null when no action has it, which
// callers must check.
inline QAction* actionOf(QToolBar* bar, const QString& key)
{
    for (QAction* a : bar->actions())
        if (a->objectName().compare(key, Qt::CaseInsensitive) == 0) return a;
    return nullptr;
}

inline SuperGridView* newGrid(QWidget* window)
{
    auto* view = new SuperGridView(window);
    view->setObjectName(QStringLiteral("SuperGrid1"));
    GridSheet& sheet = view->grid().sheet();
    sheet.setTypeName(GridSheet::kSuperGrid);
    sheet.setFont(QStringLiteral("宋体"), 9);
    sheet.setFixedRows(1);
    sheet.setFixedCols(0);
    return view;
}

inline bool isHelpKey(const QKeyEvent* event) { return event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier; }

}  // namespace

}  // namespace arap
