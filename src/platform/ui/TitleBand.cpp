#include "platform/ui/TitleBand.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPalette>

namespace arap {

QFrame* NewTitleBand(QWidget* parent, const QString& title, QLabel*& titleLabel)
{
    auto* band = new QFrame(parent);
    band->setObjectName(QStringLiteral("Picture1"));
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    // 15066597 as the colour value of the band (blue, green, red bytes).
    pal.setColor(QPalette::Window, QColor(0xE5, 0xE6, 0xE5));
    band->setPalette(pal);
    titleLabel = new QLabel(title, band);
    titleLabel->setObjectName(QStringLiteral("lblTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    return band;
}

}  // namespace arap
