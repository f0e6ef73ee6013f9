/*
 * Builds a small fixed-size list dialog centred on the primary screen, where a click on a line
 * stores its text and accepts the dialog.
 */
#include "reports/windows/FrmMsg.h"

#include <QApplication>
#include <QListWidget>
#include <QScreen>

namespace arap {

namespace {

constexpr int kTwipsPerPixel = 15;

}  // namespace

FrmMsg::FrmMsg(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmMsg"));
    setWindowTitle(QStringLiteral("联查对话框"));
    // Sizes are twips divided down to whole pixels: 2955 / 15 = 197 wide and 3060 / 15 = 204 high,
    // so the list's 184 by 172 fits inside.
    setFixedSize(2955 / kTwipsPerPixel, 3060 / kTwipsPerPixel);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(60 / kTwipsPerPixel, 60 / kTwipsPerPixel, 2760 / kTwipsPerPixel, 2940 / kTwipsPerPixel - 24);
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_chosen = item ? item->text() : QString();
        accept();
    });
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

}  // namespace arap
