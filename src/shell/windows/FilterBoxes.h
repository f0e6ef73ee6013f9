#pragma once
// The boxes of the filter and location dialogs: each check shows its
// refusal (information), puts the focus into the box and answers false;
// a partner, department or person box holds the code found afterwards, a
// date box the normalised date. Empty boxes pass.
#include "platform/suite/PubSvc.h"

#include <QList>
#include <QPair>
#include <QString>

class QEvent;
class QLineEdit;
class QObject;
class QToolButton;

namespace arap {

bool CheckArchiveBox(QLineEdit* box, PubSvc::Archive archive, const QString& refusal);
bool CheckDateBox(QLineEdit* box);
bool CheckAmountBox(QLineEdit* box);
// The reference of the kind on the box's text: a chosen code replaces the
// text, and the focus returns to the box.
void ReferArchiveBox(QLineEdit* box, int kind);
// An amount box's text as a condition carries it: a plain currency value
// ("" for an empty box; a text that is no amount as typed).
QString ConditionAmount(const QLineEdit* box);
// F2 in one of the boxes presses its button; true when it did.
bool PressButtonOnF2(QObject* watched, QEvent* event, const QList<QPair<QLineEdit*, QToolButton*>>& boxes);

}  // namespace arap
