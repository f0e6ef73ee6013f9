/*
 * Builds the header strip that sits above a ledger grid and wires the tool bar's right-click to a
 * menu of the main window. The builder returns a struct of plain pointers; the widgets belong to
 * the strip, and the strip to the window, so Qt's parent chain deletes them and the pointers must
 * not outlive the window.
 */
#include "ledgers/windows/LedgerHeadStrip.h"

#include "shell/windows/frmMain.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

namespace arap {

LedgerHeadStrip BuildLedgerHeadStrip(QWidget* window, bool blueCaption)
{
    LedgerHeadStrip h;
    h.Picture1 = new QWidget(window);
    h.Picture1->setObjectName(QStringLiteral("Picture1"));
    h.Picture1->setAutoFillBackground(true);
    QPalette strip = h.Picture1->palette();
    strip.setColor(QPalette::Window, QColor(0xE5, 0xE5, 0xE5));
    h.Picture1->setPalette(strip);
    // Captures the struct by reference to reach Picture1, so the strip widget must be created
    // before the first label or combo.
    auto label = [&h](const char* name, const QString& text) {
        auto* l = new QLabel(text, h.Picture1);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    h.LblCaption = label("LblCaption", QString());
    if (blueCaption) {
        QPalette blue = h.LblCaption->palette();
        blue.setColor(QPalette::WindowText, Qt::blue);
        h.LblCaption->setPalette(blue);
    }
    h.LblCaption->setVisible(false);
    h.LabSum = label("LabSum", QString());
    h.LabSum->setFont(QFont(QStringLiteral("宋体"), 14));
    h.LabSum->setAlignment(Qt::AlignCenter);
    h.LabPeriod = label("LabPeriod", QStringLiteral("期    间:"));
    h.LblPeriod = label("LblPeriod", QString());
    h.LabItem = label("LabItem", QStringLiteral("科目"));
    h.LabItem1 = label("LabItem1", QString());
    auto combo = [&h](const char* name) {
        auto* c = new QComboBox(h.Picture1);
        c->setObjectName(QLatin1String(name));
        c->setMinimumContentsLength(16);
        return c;
    };
    h.CombItem = combo("CombItem");
    h.CombItem1 = combo("CombItem1");
    h.CombOut = combo("CombOut");
    // Overrides the 16 characters the helper has just set, leaving this combo narrower than the
    // two selectors.
    h.CombOut->setMinimumContentsLength(8);
    auto* top = new QHBoxLayout;
    top->addWidget(h.LblCaption);
    // Equal stretches on both sides centre the title while the caption is hidden; once shown, the
    // caption takes room on the left and shifts it.
    top->addStretch(1);
    top->addWidget(h.LabSum);
    top->addStretch(1);
    auto* selectors = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{h.LabItem, h.CombItem, h.LabItem1, h.CombItem1}) selectors->addWidget(w);
    selectors->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{h.LabPeriod, h.LblPeriod, h.CombOut}) selectors->addWidget(w);
    auto* stripLayout = new QVBoxLayout(h.Picture1);
    stripLayout->setContentsMargins(6, 4, 6, 4);
    stripLayout->addLayout(top);
    stripLayout->addLayout(selectors);
    return h;
}

void ConnectToolbarMenu(QWidget* window, QToolBar* toolbar)
{
    // Qt emits this signal only while the tool bar's context menu policy is CustomContextMenu,
    // which is not set here. Passing the window as context ends the connection when the window is
    // destroyed.
    QObject::connect(toolbar, &QWidget::customContextMenuRequested, window, [window, toolbar](const QPoint& at) {
        window->raise();
        frmMain* main = MainForm();
        if (!main || !main->MnuTB) return;
        // The signal gives the point in the tool bar's own coordinates, but popup expects screen
        // coordinates.
        main->MnuTB->popup(toolbar->mapToGlobal(at));
    });
}

}  // namespace arap
