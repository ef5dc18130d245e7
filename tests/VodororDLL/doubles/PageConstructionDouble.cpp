// Pages are not built yet: the plain page's constructor function, which the
// engine's class record "Page" names, constructs nothing in the tests.
#include "VodororDLL/runtime/Page.h"

Page* Page::CreatePage(AniWindow*, Project*, Page*, int, int, short, DynaPage*, const char*, Page**, Page*,
                       TransformMatrix*, TransformMatrix*) {
    return nullptr;
}
