#pragma once
// The object map of the filter server: one entry per creatable class, in the
// order in which registration runs, made from the registered descriptors
// (FilterRegistry.h) that have a maker and a place in the map.
#include <span>

#include "Platform/com/Unknown.h"

struct FilterObjectMapEntry {
    const char* name;  // the catalogue name of the class ("BrightnessContrast")
    const CLSID* clsid;  // the catalogue's class id
    // Creates an object whose QueryInterface gives the caller the only
    // reference (the descriptor's maker).
    HRESULT (*create)(REFIID riid, void** out);
};

// The entries in object-map order (the catalogue's mapPosition).
std::span<const FilterObjectMapEntry> FilterObjectMap();
