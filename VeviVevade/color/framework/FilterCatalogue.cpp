/*
 * Copies the identity out of each registered descriptor into one sorted vector, which is built on
 * the first call and then shared by the span and both lookups. The vector is constant from then
 * on, so the entry pointers handed out stay valid for as long as the static lives. Both lookups
 * walk it from the front, so of two entries with the same key the earlier one is found.
 */
#include "VeviVevade/color/framework/FilterCatalogue.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "VeviVevade/color/framework/FilterRegistry.h"

namespace {

// A before b without regard to case ("Histo" before "HSB").
bool CatalogueNameBefore(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        // When ca is 0 and equals cb, both names ended together and the answer is false, as
        // std::stable_sort needs for equal items. A name that begins another sorts first, since 0
        // is below any character.
        if (ca != cb || ca == 0) return ca < cb;
    }
}

// The registered identities: the filters by name, then the chain and the
// creator in their object-map order.
std::vector<FilterCatalogueEntry> BuildRegisteredCatalogue() {
    std::vector<FilterCatalogueEntry> catalogue;
    for (const FilterDescriptor* descriptor : RegisteredFilters()) catalogue.push_back(descriptor->identity);
    std::stable_sort(catalogue.begin(), catalogue.end(),
                     [](const FilterCatalogueEntry& a, const FilterCatalogueEntry& b) {
                         if (a.isFilter != b.isFilter) return a.isFilter;
                         if (!a.isFilter) return a.mapPosition < b.mapPosition;
                         return CatalogueNameBefore(a.name, b.name);
                     });
    return catalogue;
}

const std::vector<FilterCatalogueEntry>& RegisteredCatalogue() {
    static const std::vector<FilterCatalogueEntry> catalogue = BuildRegisteredCatalogue();
    return catalogue;
}

}  // namespace

std::span<const FilterCatalogueEntry> FilterCatalogue() { return RegisteredCatalogue(); }

const FilterCatalogueEntry* FindCatalogueEntry(REFCLSID clsid) {
    for (const FilterCatalogueEntry& entry : RegisteredCatalogue())
        if (entry.clsid == clsid) return &entry;
    return nullptr;
}

const FilterCatalogueEntry* FindCatalogueEntryByName(const char* name) {
    if (name == nullptr) return nullptr;
    for (const FilterCatalogueEntry& entry : RegisteredCatalogue())
        if (std::strcmp(entry.name, name) == 0) return &entry;
    return nullptr;
}
