#pragma once
// What the runtime's tests see of the script interpreter's continuations: the
// tokens handed to DynaSeq::staticDelayedExecute, in order.
#include <vector>

namespace dynaseqseams {
std::vector<unsigned long>& DelayedTokens();
}  // namespace dynaseqseams
