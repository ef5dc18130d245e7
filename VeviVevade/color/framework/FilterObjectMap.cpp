#include "VeviVevade/color/framework/FilterObjectMap.h"

#include <algorithm>
#include <vector>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterRegistry.h"

namespace {

// The registered classes that can be created, sorted into the catalogue's
// object-map order.  A class that the catalogue keeps out of the map (the
// abstract no-op filter) or that has no maker is never served.
std::vector<FilterObjectMapEntry> SortedMap() {
    std::vector<std::pair<int, FilterObjectMapEntry>> placed;
    for (const FilterDescriptor* descriptor : RegisteredFilters()) {
        const FilterCatalogueEntry* catalogued = FindCatalogueEntry(descriptor->identity.clsid);
        if (catalogued == nullptr || catalogued->mapPosition == 0 || descriptor->create == nullptr) continue;
        placed.push_back({catalogued->mapPosition, {catalogued->name, &catalogued->clsid, descriptor->create}});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<FilterObjectMapEntry> map;
    for (const auto& entry : placed) map.push_back(entry.second);
    return map;
}

}  // namespace

std::span<const FilterObjectMapEntry> FilterObjectMap() {
    static const std::vector<FilterObjectMapEntry> map = SortedMap();
    return map;
}
