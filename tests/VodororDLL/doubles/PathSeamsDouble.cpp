// Pages are not built yet: the members that motion paths call.
#include "tests/VodororDLL/doubles/PathSeamsDouble.h"

#include "VodororDLL/runtime/Page.h"

namespace pathseams {
POINT g_mouse{0, 0};
DWORD g_maxWait = 0xFFFFFFFF;
}  // namespace pathseams

void Page::SetMaxWait(DWORD ms) {
    if (ms < pathseams::g_maxWait) pathseams::g_maxWait = ms;
}

void Page::GetMousePos(POINT* point) const { *point = pathseams::g_mouse; }
