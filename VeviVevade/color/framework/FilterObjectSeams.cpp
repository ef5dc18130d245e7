#include "VeviVevade/color/framework/FilterObjectSeams.h"

#include <cstring>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/pages/BlackWhiteDialog.h"
#include "VeviVevade/color/pages/CropDialog.h"
#include "VeviVevade/color/pages/DrehDialog.h"
#include "VeviVevade/color/pages/EmbossDialog.h"
#include "VeviVevade/color/pages/FindEdgesDialog.h"
#include "VeviVevade/color/pages/HistoDialog.h"
#include "VeviVevade/color/pages/InvertDialog.h"
#include "VeviVevade/color/pages/Scale100Dialog.h"
#include "VeviVevade/color/pages/ScaleDialog.h"
#include "VeviVevade/color/pages/OffsetDialog.h"
#include "VeviVevade/color/pages/RgbMixerDialog.h"
#include "VeviVevade/color/pages/ScharfDialog.h"
#include "VeviVevade/color/pages/SepiaDialog.h"
#include "VeviVevade/color/pages/StaubDialog.h"
#include "VeviVevade/color/pages/TonwertDialog.h"
#include "VeviVevade/color/pages/TransDialog.h"
#include "VeviVevade/color/pages/WeichDialog.h"
#include "VeviVevade/color/pages/AdoptColorDialog.h"
#include "VeviVevade/color/pages/DuoColorDialog.h"
#include "VeviVevade/color/pages/ImgBgDialog.h"
#include "VeviVevade/color/pages/InvertMaskDialog.h"
#include "VeviVevade/color/pages/BrightnessContrastDialog.h"
#include "VeviVevade/color/pages/ColorDialog.h"
#include "VeviVevade/color/pages/Exposure2Dialog.h"
#include "VeviVevade/color/pages/ExposureDialog.h"
#include "VeviVevade/color/pages/FarbEqualizerDialog.h"
#include "VeviVevade/color/pages/GammaDialog.h"
#include "VeviVevade/color/pages/HsbDialog.h"
#include "VeviVevade/color/pages/OptimizeDialog.h"
#include "VeviVevade/color/pages/SoftFrameDialog.h"
#include "VeviVevade/color/pages/SchattenDialog.h"
#include "VeviVevade/color/pages/PasspartoutDialog.h"
#include "VeviVevade/color/pages/RauchGlasDialog.h"
#include "VeviVevade/color/pages/TextDialog.h"
#include "VeviVevade/color/pages/GradCurvesDialog.h"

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
    {"AdoptColor", &CreateSettingsPage<CAdoptColorDialog>},
    {"ImgBg", &CreateSettingsPage<CImgBgDialog>},
    {"InvertMask", &CreateSettingsPage<CInvertMaskDialog>},
    {"DuoColor", &CreateSettingsPage<CDuoColorDialog>},
    {"BrightnessContrast", &CreateSettingsPage<CBrightnessContrastDialog>},
    {"ColorTuning", &CreateSettingsPage<CColorTuningDialog>},
    {"Exposure", &CreateSettingsPage<CExposureDialog>},
    {"Exposure2", &CreateSettingsPage<CExposure2Dialog>},
    {"Gamma", &CreateSettingsPage<CGammaDialog>},
    {"HSB", &CreateSettingsPage<CHSBDialog>},
    {"Optimize", &CreateSettingsPage<COptimizeDialog>},
    {"RGBColor", &CreateSettingsPage<CRGBColorDialog>},
    {"Rotate", &CreateSettingsPage<CRotateDialog>},
    {"Scale100", &CreateSettingsPage<CScale100Dialog>},
    {"Scale", &CreateSettingsPage<CScaleDialog>},
    {"Crop", &CreateSettingsPage<CCropDialog>},
    {"PrintCrop", &CreateSettingsPage<CPrintCropDialog>},
    {"RotCrop", &CreateSettingsPage<CRotCropDialog>},
    {"RgbMixer", &CreateSettingsPage<CRgbMixerDialog>},
    {"Tonwert", &CreateSettingsPage<CTonwertDialog>},
    {"Offset", &CreateSettingsPage<COffsetDialog>},
    {"Staub", &CreateSettingsPage<CStaubDialog>},
    {"SoftFrame", &CreateSettingsPage<CSoftFrameDialog>},
    {"Shadow", &CreateSettingsPage<CShadowDialog>},
    {"Passpartout", &CreateSettingsPage<CPasspartoutDialog>},
    {"Rauchglas", &CreateSettingsPage<CRauchglasDialog>},
    {"Text", &CreateSettingsPage<CTextDialog>},
    {"GradCurves", &CreateSettingsPage<CGradCurvesDialog>},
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
