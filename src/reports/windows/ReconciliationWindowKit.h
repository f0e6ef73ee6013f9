/*
 * Small inline helpers that build the reconciliation windows' controls and decide how their
 * figures are compared and shown. Session and system values are read at each call, with fixed
 * fallbacks when no session or globals exist. The format texts tie the parts together: fillFormats
 * puts them in a list and formatClasses turns the chosen text back into the classes to show. The
 * unnamed namespace gives every source file that includes this its own copy.
 */
#pragma once
// What the reconciliation windows share inside: the claim, the side, the
// boxes, the formats and the refusal.
#include "ledgers/windows/FrmYEKMCX.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/WindowHelpers.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QToolBar>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <span>

namespace arap {

namespace {

const QString kClaim = QStringLiteral("060205");

const QString kFormats[] = {QStringLiteral("金额式"), QStringLiteral("外币金额式"), QStringLiteral("数量金额式"),
                            QStringLiteral("数量外币式")};

// A missing globals object and an empty id both fall back to "AR". The two functions below test
// for "AP" alone, so every other id is given the customer word and the customer help id.
inline QString sysIdNow() { return hasGlobals() && !globals().sysId.isEmpty() ? globals().sysId : QStringLiteral("AR"); }
inline QString partnerWord(const QString& sysId) { return sysId == QLatin1String("AP") ? QStringLiteral("供应商") : QStringLiteral("客户"); }
inline qint64 helpId(const QString& sysId) { return sysId == QLatin1String("AP") ? 98300002 : 98350002; }

// Which classes a format shows: local, foreign, quantity; none for an
// unknown format.
inline std::optional<std::array<bool, 3>> formatClasses(const QString& format)
{
    if (format == kFormats[0]) return std::array<bool, 3>{true, false, false};
    if (format == kFormats[1]) return std::array<bool, 3>{true, true, false};
    if (format == kFormats[2]) return std::array<bool, 3>{true, false, true};
    if (format == kFormats[3]) return std::array<bool, 3>{true, true, true};
    return std::nullopt;
}

// Compares at the given number of decimals, so floating-point residue does not count as a
// difference. With 2 decimals 1.004 and 1.0 both scale to 100 and are equal, while 1.006 becomes
// 101 and differs.
inline bool sameQuantity(double a, double b, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::llround(a * scale) == std::llround(b * scale);
}

// Halves go away from zero, as llround does it: 2.346 with 2 decimals scales to 234.6, rounds to
// 235 and gives 2.35.
inline double rounded(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return double(std::llround(v * scale)) / scale;
}

inline int quantityDecimals() { return HasCurrentSession() ? CurrentSession().quantityDecimals : 2; }

inline QString quantityCell(double v)
{
    const int dec = quantityDecimals();
    // The test runs on the rounded value, so 0.004 at 2 decimals leaves the cell empty instead of
    // showing a zero.
    return sameQuantity(v, 0, dec) ? QString() : FormatNum(v, dec, true);
}

// The pictures of the buttons.
const char* const kImages[][2] = {{"Print", "Print"}, {"Preview", "PrintView"}, {"Output", "Out"}, {"Find", "Find"},
                                  {"Detail", "XX"},   {"Bill", "Pz"},           {"Vouch", "Dj"},  {"Help", "Help"},
                                  {"Quit", "Quit"}};

// Hands the new bar and its actions back through the two reference parameters; the window is the
// bar's parent and so deletes it.
inline void addButtons(QWidget* window, QToolBar*& bar, QHash<QString, QAction*>& buttons, std::span<const ToolBarButton> table,
                const std::function<void(const QString&)>& click)
{
    bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    buttons = AddToolBarButtons(bar, table, click);
    for (const auto& image : kImages) {
        // The actions are looked up by lower-case key. One picture table serves different bars, so
        // a key the bar does not have is skipped.
        QAction* a = buttons.value(QString::fromLatin1(image[0]).toLower());
        if (!a) continue;
        a->setProperty("imageKey", QLatin1String(image[1]));
        const QIcon icon = BigButtonBar::picture(window, QLatin1String(image[1]));
        if (!icon.isNull()) a->setIcon(icon);
    }
}

inline QLabel* newLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

inline QComboBox* newList(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumContentsLength(10);
    return c;
}

// Without foreign currency the quantity format moves up to index 1, so a list index is no index
// into kFormats; go by the entry's text.
inline void fillFormats(QComboBox* out, bool foreign)
{
    out->clear();
    out->addItem(kFormats[0]);
    if (foreign) out->addItem(kFormats[1]);
    out->addItem(kFormats[2]);
    if (foreign) out->addItem(kFormats[3]);
    out->setCurrentIndex(0);
}

inline QString localCurrency() { return HasCurrentSession() ? CurrentSession().localCurrency : QStringLiteral("人民币"); }

}  // namespace

}  // namespace arap
