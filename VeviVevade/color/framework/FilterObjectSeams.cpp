#include "VeviVevade/color/framework/FilterObjectSeams.h"

HRESULT CreateFilterDialogObject(const FilterCatalogueEntry&, const char*, REFIID, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return E_NOINTERFACE;
}
