// The page's callback services for the benchmarks, which build no page:
// the bindings that the engine's objects refer to (matrix changes, node
// callbacks) reach a page that keeps no list, so nothing is delivered.
#include "VodororDLL/runtime/Page.h"

void Page::CallBackSerializerTriggered() {}

void Page::ClearCallback(CallBackSerializer*) {}

void Page::SetNodeCallback(const char*, void (*)(void*, short), void*) {}
