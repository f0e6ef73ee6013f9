#pragma once
// What the balance and detail ledger windows share around their grids: the
// header strip (caption, title, the two selectors, the period and the
// output format) and the tool bar's right-click menu.
class QComboBox;
class QLabel;
class QToolBar;
class QWidget;

namespace arap {

struct LedgerHeadStrip {
    QWidget* Picture1 = nullptr;
    QLabel *LblCaption = nullptr, *LabSum = nullptr, *LabPeriod = nullptr, *LblPeriod = nullptr, *LabItem = nullptr,
           *LabItem1 = nullptr;
    QComboBox *CombItem = nullptr, *CombItem1 = nullptr, *CombOut = nullptr;
};

// Builds the strip on the window; blueCaption colours the progress caption.
LedgerHeadStrip BuildLedgerHeadStrip(QWidget* window, bool blueCaption);

// The tool bar's right-click raises the window and opens the main window's
// tool-bar menu.
void ConnectToolbarMenu(QWidget* window, QToolBar* toolbar);

}  // namespace arap
