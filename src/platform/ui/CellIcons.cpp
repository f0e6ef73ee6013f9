/*
 * Draws a small icon in code, so no picture file is needed.
 */
#include "platform/ui/CellIcons.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

namespace arap {

QIcon referenceIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x55, 0x62, 0x73));
    // Centres at x 3.5, 8 and 12.5 with radius 1.4 span 2.1 to 13.9 of the 16 pixels.
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(3.5 + i * 4.5, 11.5), 1.4, 1.4);
    return QIcon(pm);
}

}  // namespace arap
