#pragma once
// A claim of this login refused because its own window already runs: the
// window layer tells how to bring that window to the front, so a second
// entry shows the running window beside the refusal instead of leaving it
// hidden behind others.
#include <QString>
#include <functional>

namespace arap {

// Answers whether a window holding the claim was found and brought forward.
using RunningWindowFront = std::function<bool(const QString& claim)>;

void SetRunningWindowFront(RunningWindowFront front);
bool BringRunningWindowFront(const QString& claim);

}  // namespace arap
