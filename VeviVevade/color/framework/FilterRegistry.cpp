/*
 * Expands the list in RegisteredClasses.h three times under different macro meanings: first to
 * declare the descriptors, then to collect the addresses of the classes, then those of the pages.
 * Each array pass blanks the other kind of line, so both arrays keep the order of the list and
 * need no constructor at load.
 */
#include "VeviVevade/color/framework/FilterRegistry.h"

#define OZMAR_FILTER(Name) extern const FilterDescriptor g_registeredFilter_##Name;
#define OZMAR_SETTINGS_PAGE(Name) extern const SettingsPageDescriptor g_registeredPage_##Name;
#include "VeviVevade/color/framework/RegisteredClasses.h"
#undef OZMAR_FILTER
#undef OZMAR_SETTINGS_PAGE

namespace {

#define OZMAR_FILTER(Name) &g_registeredFilter_##Name,
#define OZMAR_SETTINGS_PAGE(Name)
constexpr const FilterDescriptor* kRegisteredFilterList[] = {
#include "VeviVevade/color/framework/RegisteredClasses.h"
};
#undef OZMAR_FILTER
#undef OZMAR_SETTINGS_PAGE

#define OZMAR_FILTER(Name)
#define OZMAR_SETTINGS_PAGE(Name) &g_registeredPage_##Name,
constexpr const SettingsPageDescriptor* kRegisteredPageList[] = {
#include "VeviVevade/color/framework/RegisteredClasses.h"
};
#undef OZMAR_FILTER
#undef OZMAR_SETTINGS_PAGE

}  // namespace

std::span<const FilterDescriptor* const> RegisteredFilters() { return kRegisteredFilterList; }

std::span<const SettingsPageDescriptor* const> RegisteredSettingsPages() { return kRegisteredPageList; }
