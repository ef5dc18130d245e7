#pragma once
// The registered classes of the filter server (RegisteredClasses.h): the
// descriptors of the filter, chain and creator classes, and the settings
// pages.  FilterCatalogue.cpp, FilterObjectMap.cpp and
// FilterObjectSeams.cpp are built from these.
#include <span>

#include "VeviVevade/color/framework/FilterDescriptor.h"

// Every registered class, in the order of the list.
std::span<const FilterDescriptor* const> RegisteredFilters();
// Every registered settings page, in the order of the list.
std::span<const SettingsPageDescriptor* const> RegisteredSettingsPages();
