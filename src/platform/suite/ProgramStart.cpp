#include "platform/suite/ProgramStart.h"

#include <cstdlib>  // defines __GLIBC__ on glibc systems
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace arap {

namespace {

// Free memory at the top of the heap kept before it goes back to the system.
constexpr int kTrimThreshold = 64 * 1024 * 1024;
// Blocks from this size on are mapped on their own (large result sets,
// attachments) and given back as soon as they are freed.
constexpr int kMmapThreshold = 4 * 1024 * 1024;

}  // namespace

void startProgram()
{
#if defined(__GLIBC__)
    // Fixed values also stop glibc from moving its thresholds by itself.
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
#endif
}

}  // namespace arap
