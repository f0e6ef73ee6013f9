#pragma once
// The grey band under a list window's tool bar ("Picture1") holding the
// window's centred title ("lblTitle"); callers size the title and add
// their own labels to the band.
#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace arap {

QFrame* NewTitleBand(QWidget* parent, const QString& title, QLabel*& titleLabel);

}  // namespace arap
