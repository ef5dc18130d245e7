#pragma once
// The object map of the filter server: one entry per creatable class, in the
// order in which registration runs.  Only classes that are built enter it;
// the table itself is in FilterObjectMap.cpp.
#include <span>

#include "Platform/com/Unknown.h"

struct FilterObjectMapEntry {
    const char* name;  // the catalogue name of the class ("BrightnessContrast")
    const CLSID* clsid;  // the catalogue's class id
    // Creates an object whose QueryInterface gives the caller the only
    // reference (CreateFilterObject<Class> for a filter class).
    HRESULT (*create)(REFIID riid, void** out);
};

// The entries in object-map order (the catalogue's mapPosition).
std::span<const FilterObjectMapEntry> FilterObjectMap();
