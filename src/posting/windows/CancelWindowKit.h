#pragma once
// What the undo's dialog and list share: the side, help, boxes and the
// refusal.
#include "platform/suite/PubSvc.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"

#include <QLineEdit>
#include <memory>

namespace arap {

namespace {

constexpr qint64 kHelpAr = 34009001;
constexpr qint64 kHelpAp = 35008001;

inline std::shared_ptr<PubSvc> pubSvc() { return hasGlobals() ? globals().gPubSvc : nullptr; }
inline QString sysIdNow() { return hasGlobals() ? globals().sysId : QStringLiteral("AR"); }
inline bool onAp(const QString& sysId) { return sysId == QLatin1String("AP"); }
inline QString boxText(const QLineEdit* e) { return e->text().trimmed(); }

// Refused: the text (48), the focus back into the box.
inline bool refuse(QLineEdit* box, const QString& text)
{
    SysMsgBox(text, mb::Exclamation);
    box->setFocus();
    return false;
}

}  // namespace

}  // namespace arap
