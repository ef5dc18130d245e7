#pragma once
// Where a filter reaches the objects that other parts of the server supply:
// its settings page and its info object.  Each goes through one function;
// a class whose settings page is not built answers E_NOINTERFACE with a
// null result.
#include "Platform/com/Unknown.h"

struct FilterCatalogueEntry;

// The settings page of the filter class, handed the versioned ProgID and
// queried for riid.
HRESULT CreateFilterDialogObject(const FilterCatalogueEntry& filterClass, const char* versionedProgId, REFIID riid,
                                 void** out);
// The info object of the filter class (CFilterClassInfo, InfoObject.cpp),
// queried for riid.
HRESULT CreateFilterInfoObject(const FilterCatalogueEntry& filterClass, REFIID riid, void** out);
