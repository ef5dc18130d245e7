/*
 * Finds a filter's settings page by comparing its catalogue name, case included, with the name
 * each page is registered under. The first match makes the page; without one, *out stays null.
 */
#include "VeviVevade/color/framework/FilterObjectSeams.h"

#include <cstring>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterRegistry.h"

HRESULT CreateFilterDialogObject(const FilterCatalogueEntry& filterClass, const char* versionedProgId, REFIID riid,
                                 void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // The page registered under the filter's name (RegisteredClasses.h).
    for (const SettingsPageDescriptor* page : RegisteredSettingsPages())
        if (std::strcmp(page->filter, filterClass.name) == 0) return page->create(versionedProgId, riid, out);
    return E_NOINTERFACE;
}
