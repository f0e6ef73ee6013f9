/*
 * Keeps a single callback for the process in a function-local static; with none installed, the
 * request answers false.
 */
#include "shell/RunningWindows.h"

namespace arap {

namespace {

RunningWindowFront& front()
{
    static RunningWindowFront f;
    return f;
}

}  // namespace

void SetRunningWindowFront(RunningWindowFront f) { front() = std::move(f); }

bool BringRunningWindowFront(const QString& claim) { return front() && front()(claim); }

}  // namespace arap
