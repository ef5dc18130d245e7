// Pages are not built yet: the wait that active objects and paths lower,
// which the player's tests do not observe.
#include "VodororDLL/runtime/Page.h"

void Page::SetMaxWait(DWORD) {}
