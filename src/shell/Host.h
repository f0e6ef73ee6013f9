#pragma once
// What the module asks of the machine it runs on.
namespace arap {

// Free system resources above the threshold in per cent. Only the old
// 16-bit-based systems ran short of them; here there is always enough.
bool HasFreeResources(int thresholdPercent);

}  // namespace arap
