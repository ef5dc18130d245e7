#include "VeviVevade/color/framework/FilterObjectMap.h"

#include <algorithm>
#include <vector>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"

// ==== Filter classes of the server: the headers of the built classes ====
// (add the header of each new filter class here)
#include "VeviVevade/color/tone/ToneFilters.h"
#include "VeviVevade/color/tone/CurveToneFilters.h"
#include "VeviVevade/color/tone/ColourFilters.h"
#include "VeviVevade/color/chain/FilterChain.h"
#include "VeviVevade/color/creator/FilterCreator.h"
#include "VeviVevade/color/geometry/CropFilters.h"
#include "VeviVevade/color/geometry/DustFilter.h"
#include "VeviVevade/color/geometry/MaskFilters.h"
#include "VeviVevade/color/geometry/NeighbourhoodFilters.h"
#include "VeviVevade/color/geometry/PasspartoutFilters.h"
#include "VeviVevade/color/geometry/PrintFilters.h"
#include "VeviVevade/color/geometry/RedEyeFilter.h"
#include "VeviVevade/color/geometry/RotCropFilter.h"
#include "VeviVevade/color/geometry/RotateFilter.h"
#include "VeviVevade/color/geometry/ScaleFilters.h"
#include "VeviVevade/color/geometry/ShadowFilter.h"
#include "VeviVevade/color/geometry/TextFilter.h"
// ==== end of the filter class headers ====

namespace {

// ==== The object map: one line per built class ====
// {"catalogue name", nullptr, &CreateFilterObject<Class>}, in any order; the
// class id comes from the catalogue and the map is sorted into the
// catalogue's object-map order.  Only classes that exist and can be created
// go here; registration registers exactly these.
const FilterObjectMapEntry kBuiltClasses[] = {
    {"BrightnessContrast", nullptr, &CreateFilterObject<CBrightnessContrastFilter>},
    {"Histo", nullptr, &CreateFilterObject<CHistoFilter>},
    {"Optimize", nullptr, &CreateFilterObject<COptimizeFilter>},
    {"GradCurves", nullptr, &CreateFilterObject<CGradCurvesFilter>},
    {"Tonwert", nullptr, &CreateFilterObject<CTonwertFilter>},
    {"RgbMixer", nullptr, &CreateFilterObject<CRgbMixerFilter>},
    {"AdoptColor", nullptr, &CreateFilterObject<CAdoptColorFilter>},
    {"DuoColor", nullptr, &CreateFilterObject<CDuoColorFilter>},
    {"HSB", nullptr, &CreateFilterObject<CHSBFilter>},
    {"ColorTuning", nullptr, &CreateFilterObject<CColorTuningFilter>},
    {"Gamma", nullptr, &CreateFilterObject<CGammaFilter>},
    {"RGBColor", nullptr, &CreateFilterObject<CRGBColorFilter>},
    {"Exposure", nullptr, &CreateFilterObject<CExposureFilter>},
    {"Exposure2", nullptr, &CreateFilterObject<CExposure2Filter>},
    {"BlackWhiteness", nullptr, &CreateFilterObject<CBlackWhitenessFilter>},
    {"Invert", nullptr, &CreateFilterObject<CInvertFilter>},
    {"Sepia", nullptr, &CreateFilterObject<CSepiaFilter>},
    {"Passpartout", nullptr, &CreateFilterObject<CPasspartoutFilter>},
    {"Rauchglas", nullptr, &CreateFilterObject<CRauchglasFilter>},
    {"ImgBg", nullptr, &CreateFilterObject<CImgBgFilter>},
    {"InvertMask", nullptr, &CreateFilterObject<CInvertMaskFilter>},
    {"Transparency", nullptr, &CreateFilterObject<CTransparencyFilter>},
    {"SoftFrame", nullptr, &CreateFilterObject<CSoftFrameFilter>},
    {"Shadow", nullptr, &CreateFilterObject<CShadowFilter>},
    {"Chain", nullptr, &CreateFilterObject<VeviVevadeChain>},
    {"Creator", nullptr, &CreateFilterObject<CVeviVevadeCreator>},
    {"Crop", nullptr, &CreateFilterObject<CCropFilter>},
    {"Offset", nullptr, &CreateFilterObject<COffsetFilter>},
    {"PrintCrop", nullptr, &CreateFilterObject<CPrintCropFilter>},
    {"PrintPad", nullptr, &CreateFilterObject<CPrintPadFilter>},
    {"PrintScale", nullptr, &CreateFilterObject<CPrintScaleFilter>},
    {"Rotate", nullptr, &CreateFilterObject<CRotateFilter>},
    {"Scale", nullptr, &CreateFilterObject<CScaleFilter>},
    {"Scale100", nullptr, &CreateFilterObject<CScale100Filter>},
    {"RotCrop", nullptr, &CreateFilterObject<CRotCropFilter>},
    {"Sharpen", nullptr, &CreateFilterObject<CSharpenFilter>},
    {"Blur", nullptr, &CreateFilterObject<CBlurFilter>},
    {"Emboss", nullptr, &CreateFilterObject<CEmbossFilter>},
    {"FindEdges", nullptr, &CreateFilterObject<CFindEdgesFilter>},
    {"Staub", nullptr, &CreateFilterObject<CStaubFilter>},
    {"RedEye", nullptr, &CreateFilterObject<CRedEyeFilter>},
    {"Text", nullptr, &CreateFilterObject<CTextFilter>},
    {nullptr, nullptr, nullptr},  // end of the table
};
// ==== end of the object map ====

std::vector<FilterObjectMapEntry> SortedMap() {
    std::vector<FilterObjectMapEntry> map;
    for (const FilterObjectMapEntry& entry : kBuiltClasses) {
        if (entry.name == nullptr) break;
        const FilterCatalogueEntry* catalogued = FindCatalogueEntryByName(entry.name);
        // A class outside the catalogue, or one that the catalogue keeps out
        // of the map (the abstract no-op filter), is never served.
        if (catalogued == nullptr || catalogued->mapPosition == 0 || entry.create == nullptr) continue;
        map.push_back({catalogued->name, &catalogued->clsid, entry.create});
    }
    std::stable_sort(map.begin(), map.end(), [](const FilterObjectMapEntry& a, const FilterObjectMapEntry& b) {
        return FindCatalogueEntry(*a.clsid)->mapPosition < FindCatalogueEntry(*b.clsid)->mapPosition;
    });
    return map;
}

}  // namespace

std::span<const FilterObjectMapEntry> FilterObjectMap() {
    static const std::vector<FilterObjectMapEntry> map = SortedMap();
    return map;
}
