/*
 * Answers the resource question with a constant; no system call happens.
 */
#include "shell/Host.h"

namespace arap {

bool HasFreeResources(int thresholdPercent)
{
    (void)thresholdPercent;
    return true;
}

}  // namespace arap
