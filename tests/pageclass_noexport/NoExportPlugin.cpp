// A library for the tests with a page-class record, "Hidden", but without
// the export that hands the chain out: a loader finds no classes in it.
#include "VodororDLL/runtime/PageClassRegistry.h"

namespace {

Page* CreateHidden(AniWindow*, Project*, Page*, int, int, short, DynaPage*, const char*, Page**, Page*,
                   TransformMatrix*, TransformMatrix*) {
    return nullptr;
}

constinit PageListNode recordHidden = {.m_pszName = "Hidden", .m_pConstructor = &CreateHidden};
PageListInitializer registerHidden(&recordHidden);

}  // namespace
