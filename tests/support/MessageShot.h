#pragma once
// A box the scripted sink recorded, drawn as the desktop shows it and saved
// under ARAP_SCREENSHOT_DIR (nothing without it), so what a window says
// can be looked at.
#include "platform/session/Messages.h"
#include "support/ScriptedSink.h"

#include <QApplication>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace arap::test {

inline void SnapMessage(const ShownMessage& m, const char* name)
{
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QMessageBox box;
    box.setWindowTitle(m.caption.isEmpty() ? QStringLiteral("应收款管理") : m.caption);
    box.setText(m.prompt);
    switch (m.flags & 0x70) {
    case mb::Critical: box.setIcon(QMessageBox::Critical); break;
    case mb::Question: box.setIcon(QMessageBox::Question); break;
    case mb::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case mb::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    box.setStandardButtons(mb::buttons(m.flags) == mb::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    box.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(box.grab().save(dir + QLatin1Char('/') + QLatin1String(name)));
}

}  // namespace arap::test
