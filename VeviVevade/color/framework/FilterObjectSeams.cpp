#include "VeviVevade/color/framework/FilterObjectSeams.h"

#include <cstring>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/pages/BlackWhiteDialog.h"
#include "VeviVevade/color/pages/EmbossDialog.h"
#include "VeviVevade/color/pages/FindEdgesDialog.h"
#include "VeviVevade/color/pages/HistoDialog.h"
#include "VeviVevade/color/pages/InvertDialog.h"
#include "VeviVevade/color/pages/OffsetDialog.h"
#include "VeviVevade/color/pages/RgbMixerDialog.h"
#include "VeviVevade/color/pages/ScharfDialog.h"
#include "VeviVevade/color/pages/SepiaDialog.h"
#include "VeviVevade/color/pages/StaubDialog.h"
#include "VeviVevade/color/pages/TonwertDialog.h"
#include "VeviVevade/color/pages/TransDialog.h"
#include "VeviVevade/color/pages/WeichDialog.h"

namespace {

using PageMaker = HRESULT (*)(const char* progId, REFIID riid, void** out);

struct PageClass {
    const char* filter;  // the catalogue's name
    PageMaker make;
};

constexpr PageClass kPageClasses[] = {
    {"BlackWhiteness", &CreateSettingsPage<CBlackWhitenessDialog>},
    {"Blur", &CreateSettingsPage<CBlurDialog>},
    {"Emboss", &CreateSettingsPage<CEmbossDialog>},
    {"FindEdges", &CreateSettingsPage<CFindEdgesDialog>},
    {"Histo", &CreateSettingsPage<CHistoDialog>},
    {"Invert", &CreateSettingsPage<CInvertDialog>},
    {"Sepia", &CreateSettingsPage<CSepiaDialog>},
    {"Sharpen", &CreateSettingsPage<CSharpenDialog>},
    {"Transparency", &CreateSettingsPage<CTransparencyDialog>},
    {"RgbMixer", &CreateSettingsPage<CRgbMixerDialog>},
    {"Tonwert", &CreateSettingsPage<CTonwertDialog>},
    {"Offset", &CreateSettingsPage<COffsetDialog>},
    {"Staub", &CreateSettingsPage<CStaubDialog>},
};

}  // namespace

HRESULT CreateFilterDialogObject(const FilterCatalogueEntry& filterClass, const char* versionedProgId, REFIID riid,
                                 void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    for (const PageClass& page : kPageClasses)
        if (std::strcmp(page.filter, filterClass.name) == 0) return page.make(versionedProgId, riid, out);
    return E_NOINTERFACE;
}
