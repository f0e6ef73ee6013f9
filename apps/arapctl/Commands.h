#pragma once
#include <QStringList>

namespace arapctl {

// Runs one verb; returns the process exit code.
int run(const QStringList& args);

}  // namespace arapctl
