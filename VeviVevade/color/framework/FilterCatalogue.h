#pragma once
// The catalogue of the filter server's classes: every filter class (also the
// abstract no-op class "Zero") and the two non-filter classes, with class
// id, ProgIDs, type number, priority, info icon, name string id and settings
// page.  Each class's row is the identity in its descriptor
// (FilterDescriptor.h, in the class's own file).  Registration, GetType,
// GetPriority and SetClassId read it; the object map (FilterObjectMap.h)
// says which classes can be created.
#include <cstddef>
#include <span>

#include "Platform/com/Unknown.h"

struct FilterCatalogueEntry {
    const char* name;                      // "Sepia": ProgIDs "QVFilter.Sepia.1", "QVFilter.Sepia"
    CLSID clsid;
    int type;                              // GetType (not unique: BlackWhiteness and RedEye are 28)
    int priority;                          // GetPriority
    int mapPosition;                       // position in the object map, 1-based; 0: never registered
    bool isFilter;                         // listed in the filter category
    const char* versionedProgId;           // "QVFilter.Sepia.1"
    const char* versionIndependentProgId;  // "QVFilter.Sepia"
    const char* description;               // default value of the class and ProgID keys
    const char* icon;                      // info object's icon pictures; null without info object
    const char* nameId;                    // info object's display-name string id
    const char* page;                      // engine page of the settings page; null without one
};

// Every registered class: the filters in alphabetical order (without regard
// to case), then the chain and the creator.
std::span<const FilterCatalogueEntry> FilterCatalogue();
// The entry of a class id or a name ("Sepia"); null when there is none.
const FilterCatalogueEntry* FindCatalogueEntry(REFCLSID clsid);
const FilterCatalogueEntry* FindCatalogueEntryByName(const char* name);

// The component category of the filters and its description.
inline constexpr GUID CATID_QVFilter = platform::GuidFromText("{9E3E9785-86C0-11D1-B7F9-006097818B85}");
inline constexpr const wchar_t* kFilterCategoryDescription = L"Dorvik - Filter";
inline constexpr const char* kFilterClassDescription = "Dorvik - Quorvantel Picture Filter";
