// Pages are not built yet: the member that motion paths call.
#include "tests/VodororDLL/doubles/PathSeamsDouble.h"

#include "VodororDLL/runtime/pages/Page.h"

namespace pathseams {
POINT g_mouse{0, 0};
}  // namespace pathseams

void Page::GetMousePos(POINT* point) const { *point = pathseams::g_mouse; }
