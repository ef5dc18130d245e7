#include "VeviVevade/color/framework/FilterCatalogue.h"

#include <cstring>

namespace {

// name, class id, type, priority, object-map position (0: never registered),
// filter category, versioned and version-independent ProgID, description,
// info icon, info name id, settings page.
constexpr FilterCatalogueEntry kCatalogue[] = {
    {"AdoptColor", platform::GuidFromText("{75A1B4E3-A840-48A4-94BE-F15881641363}"), 26, 5000, 25, true, "QVFilter.AdoptColor.1", "QVFilter.AdoptColor", kFilterClassDescription, "icons_adoptcolor", "IDS_ADOPTCOLOR_NAME", "AdoptColor.Page"},
    {"BlackWhiteness", platform::GuidFromText("{1812A5A2-138A-11D3-86D1-0000B439FA73}"), 28, 5000, 22, true, "QVFilter.BlackWhiteness.1", "QVFilter.BlackWhiteness", kFilterClassDescription, "icons_blackwhite", "IDS_BLACKWHITE_NAME", "TransDialog.Page"},
    {"Blur", platform::GuidFromText("{0D7F0C60-B433-11D1-8BA3-006097818B85}"), 23, 5000, 8, true, "QVFilter.Blur.1", "QVFilter.Blur", kFilterClassDescription, "icons_weichz", "IDS_WEICH_NAME", "TransDialog.Page"},
    {"BrightnessContrast", platform::GuidFromText("{22646BB1-B35D-11D1-8BA2-006097818B85}"), 11, 5000, 2, true, "QVFilter.BrightnessContrast.1", "QVFilter.BrightnessContrast", kFilterClassDescription, "icons_hkuk", "IDS_HUNDK_NAME", "ColorDialog.Page"},
    {"ColorTuning", platform::GuidFromText("{5BDC4CD2-B52C-11D2-8673-0000B439FA73}"), 15, 5000, 5, true, "QVFilter.ColorTuning.1", "QVFilter.ColorTuning", kFilterClassDescription, "icons_colorequalizer", "IDS_FARBEQUALIZER_NAME", "farbequalizer.Page"},
    {"Crop", platform::GuidFromText("{8E05F821-C237-11D1-8BAE-006097818B85}"), 5, 200, 15, true, "QVFilter.Crop.1", "QVFilter.Crop", kFilterClassDescription, "icons_crop", "IDS_CROP_NAME", nullptr},
    {"DuoColor", platform::GuidFromText("{F98A2EBB-B460-4865-98F8-42A1E7967A2C}"), 27, 5000, 35, true, "QVFilter.DuoColor.1", "QVFilter.DuoColor", kFilterClassDescription, "icons_bicolor", "IDS_DUOCOLOR_NAME", "DuoColor.Page"},
    {"Emboss", platform::GuidFromText("{691B17A1-8E83-11D2-8C69-006097818B85}"), 41, 5000, 10, true, "QVFilter.Emboss.1", "QVFilter.Emboss", kFilterClassDescription, "icons_emboss", "IDS_EMBOSS_NAME", "TransDialog.Page"},
    {"Exposure", platform::GuidFromText("{6510E97B-D53A-4165-9FB5-41303F27F6D6}"), 18, 5000, 30, true, "QVFilter.Exposure.1", "QVFilter.Exposure", kFilterClassDescription, "icons_exposure", "IDS_EXPOSURE_NAME", "ColorDialog.Page"},
    {"Exposure2", platform::GuidFromText("{E55F9DE2-F225-4492-B6B6-5A439DCA2589}"), 39, 5000, 29, true, "QVFilter.Exposure2.1", "QVFilter.Exposure2", kFilterClassDescription, "icons_filter1", "IDS_EXPOSURE2_NAME", "ColorDialog.Page"},
    {"FindEdges", platform::GuidFromText("{691B17A3-8E83-11D2-8C69-006097818B85}"), 40, 5000, 11, true, "QVFilter.FindEdges.1", "QVFilter.FindEdges", kFilterClassDescription, "icons_konturenfinden", "IDS_FINDEDGES_NAME", "TransDialog.Page"},
    {"Gamma", platform::GuidFromText("{AE5D50B8-6009-4346-A961-1912F278021B}"), 16, 5000, 31, true, "QVFilter.Gamma.1", "QVFilter.Gamma", kFilterClassDescription, "icons_colorbalance", "IDS_CCEX_NAME", "ColCorExDialog.Page"},
    {"GradCurves", platform::GuidFromText("{999E06F0-DDA2-4C02-B1E2-5C649EC821C6}"), 10, 5000, 42, true, "QVFilter.GradCurves.1", "QVFilter.GradCurves", kFilterClassDescription, "icons_gradat", "IDS_GRADCURVES_NAME", "GradCurvesDialog.Page"},
    {"Histo", platform::GuidFromText("{DA95A074-A9D3-43AB-A728-06933CF15B7D}"), 19, 5000, 33, true, "QVFilter.Histo.1", "QVFilter.Histo", kFilterClassDescription, "icons_tonaladj", "IDS_HISTO_NAME", "TransDialog.Page"},
    {"HSB", platform::GuidFromText("{1DE7C841-119E-11D2-9F91-0000B439FA73}"), 14, 5000, 3, true, "QVFilter.HSB.1", "QVFilter.HSB", kFilterClassDescription, "icons_hsb", "IDS_HSB_NAME", "HsbDialog.Page"},
    {"ImgBg", platform::GuidFromText("{0C776E9F-3ADC-4C21-9D6B-DE2C111611EA}"), 36, 5000, 34, true, "QVFilter.ImgBg.1", "QVFilter.ImgBg", kFilterClassDescription, "icons_colorfiller", "IDS_IMGBG_NAME", "AdoptColor.Page"},
    {"Invert", platform::GuidFromText("{E5106B10-7B14-11D3-831B-0000B49C96AF}"), 33, 5000, 24, true, "QVFilter.Invert.1", "QVFilter.Invert", kFilterClassDescription, "icons_invert", "IDS_INVERT_NAME", "TransDialog.Page"},
    {"InvertMask", platform::GuidFromText("{94D2FD22-AF3A-458B-B907-6055B0E5AC95}"), 37, 5000, 36, true, "QVFilter.InvertMask.1", "QVFilter.InvertMask", kFilterClassDescription, "icons_invmask", "IDS_INVERTMASK_NAME", "AdoptColor.Page"},
    {"Offset", platform::GuidFromText("{39954481-B9CB-11D1-8BA8-006097818B85}"), 35, 5000, 21, true, "QVFilter.Offset.1", "QVFilter.Offset", kFilterClassDescription, "icons_shift", "IDS_OFFSET_NAME", "HundKDialog.Page"},
    {"Optimize", platform::GuidFromText("{0211E896-5734-4B08-A7E5-E528E1411671}"), 12, 5000, 32, true, "QVFilter.Optimize.1", "QVFilter.Optimize", kFilterClassDescription, "icons_exposure", "IDS_OPT_NAME", "OptimizeDialog.Page"},
    {"Passpartout", platform::GuidFromText("{6FCF8540-CDB6-11D4-AF30-80B25AC10801}"), 30, 5000, 27, true, "QVFilter.Passpartout.1", "QVFilter.Passpartout", kFilterClassDescription, "icons_passpartout", "IDS_PASS_NAME", "PasspartoutDialog.Page"},
    {"PrintCrop", platform::GuidFromText("{7917185A-9AF9-4C1F-BA62-29DF0E1D37C7}"), 1, 9500, 18, true, "QVFilter.PrintCrop.1", "QVFilter.PrintCrop", kFilterClassDescription, "icons_crop", "PrintCrop", nullptr},
    {"PrintPad", platform::GuidFromText("{15FC1E6A-1095-419D-A133-76C9A3B0974C}"), 3, 5000, 17, true, "QVFilter.PrintPad.1", "QVFilter.PrintPad", kFilterClassDescription, "icons_passpartout", "PrintPad", nullptr},
    {"PrintScale", platform::GuidFromText("{22D5226E-5DDE-423C-A8D1-CF2E581438F4}"), 2, 9500, 19, true, "QVFilter.PrintScale.1", "QVFilter.PrintScale", kFilterClassDescription, "icons_scale", "PrintScale", nullptr},
    {"Rauchglas", platform::GuidFromText("{176FA57B-768E-46EB-860D-89A53C79BA15}"), 38, 5000, 28, true, "QVFilter.Rauchglas.1", "QVFilter.Rauchglas", kFilterClassDescription, "icons_smokedglass", "IDS_SMOKY_NAME", "SmokedGlassDialog.Page"},
    {"RedEye", platform::GuidFromText("{4487E4AC-EBD3-4423-B46B-529FDDE087B1}"), 28, 5000, 37, true, "QVFilter.RedEye.1", "QVFilter.RedEye", kFilterClassDescription, nullptr, nullptr, nullptr},
    {"RGBColor", platform::GuidFromText("{F71E20E1-9279-11D1-B7F9-006097818B85}"), 20, 5000, 7, true, "QVFilter.RGBColor.1", "QVFilter.RGBColor", kFilterClassDescription, "icons_color", "IDS_COLOR_NAME", "ColorDialog.Page"},
    {"RgbMixer", platform::GuidFromText("{AD718012-C671-4B0B-9718-C2A0E50011A6}"), 9000, 5000, 39, true, "QVFilter.RgbMixer.1", "QVFilter.RgbMixer", kFilterClassDescription, "icons_colormixer", "IDS_RGBMIXER_NAME", "RgbMixerDialog.Page"},
    {"Rotate", platform::GuidFromText("{8E05F823-C237-11D1-8BAE-006097818B85}"), 4, 5000, 12, true, "QVFilter.Rotate.1", "QVFilter.Rotate", kFilterClassDescription, "icons_rotate", "IDS_DREH_NAME", "DrehDialog.Page"},
    {"RotCrop", platform::GuidFromText("{23E8902B-5EC2-11D2-8612-0000B439FA73}"), 0, 200, 16, true, "QVFilter.RotCrop.1", "QVFilter.RotCrop", kFilterClassDescription, "icons_bildlage", "IDS_ROTCROP_NAME", nullptr},
    {"Scale", platform::GuidFromText("{8E05F822-C237-11D1-8BAE-006097818B85}"), 6, 500, 13, true, "QVFilter.Scale.1", "QVFilter.Scale", kFilterClassDescription, "icons_scale", "IDS_SCALE_NAME", "ScaleDialog.Page"},
    {"Scale100", platform::GuidFromText("{BCD234CB-DA2C-4468-BEF3-FDFFC340ACA3}"), 7, 700, 14, true, "QVFilter.Scale100.1", "QVFilter.Scale100", kFilterClassDescription, "icons_percentscale", "IDS_SCALE100_NAME", "Scale100Dialog.Page"},
    {"Sepia", platform::GuidFromText("{907F8FCE-B815-4540-ADA2-2E8884620416}"), 29, 5000, 1, true, "QVFilter.Sepia.1", "QVFilter.Sepia", kFilterClassDescription, "icons_sepia", "IDS_SEPIA_NAME", "TransDialog.Page"},
    {"Shadow", platform::GuidFromText("{D02A52E1-BDA1-11D1-8BAA-006097818B85}"), 25, 9500, 20, true, "QVFilter.Shadow.1", "QVFilter.Shadow", kFilterClassDescription, "icons_light_fx", "IDS_SCHATTEN_NAME", "SchattenDialog.Page"},
    {"Sharpen", platform::GuidFromText("{1F5FA2F0-B433-11D1-8BA3-006097818B85}"), 22, 5000, 4, true, "QVFilter.Sharpen.1", "QVFilter.Sharpen", kFilterClassDescription, "icons_scharfz", "IDS_SCHARF_NAME", "TransDialog.Page"},
    {"SoftFrame", platform::GuidFromText("{91798080-3B94-11D3-82DA-0000B49C96AF}"), 31, 5000, 23, true, "QVFilter.SoftFrame.1", "QVFilter.SoftFrame", kFilterClassDescription, "icons_softframe", "IDS_SOFTFRAME_NAME", "SoftFrameDialog.Page"},
    {"Staub", platform::GuidFromText("{1A0F6CF0-7A77-11D3-831A-0000B49C96AF}"), 21, 5000, 9, true, "QVFilter.Staub.1", "QVFilter.Staub", kFilterClassDescription, "icons_staub", "IDS_STAUB_NAME", "HundKDialog.Page"},
    {"Text", platform::GuidFromText("{CD67FBD0-7106-40F3-B2EB-FB447178D33A}"), 32, 6000, 38, true, "QVFilter.Text.1", "QVFilter.Text", kFilterClassDescription, "icons_text", "IDS_TEXT_NAME", "TextDialog.Page"},
    {"Tonwert", platform::GuidFromText("{7437BB73-6BB2-4132-9D33-9E177A196A42}"), 9, 5000, 26, true, "QVFilter.Tonwert.1", "QVFilter.Tonwert", kFilterClassDescription, "icons_tonwert", "IDS_TONWERT_NAME", "TonwertDialog.Page"},
    {"Transparency", platform::GuidFromText("{358792E2-A884-11D1-8B98-006097818B85}"), 34, 5000, 6, true, "QVFilter.Transparency.1", "QVFilter.Transparency", kFilterClassDescription, "icons_transpar", "IDS_TRANS_NAME", "TransDialog.Page"},
    {"Zero", platform::GuidFromText("{B8D09B50-97CE-11D1-8B87-006097818B85}"), 43, 5000, 0, true, "QVFilter.Zero.1", "QVFilter.Zero", kFilterClassDescription, nullptr, nullptr, nullptr},
    {"Chain", platform::GuidFromText("{643311F2-0AAE-11D2-8BF5-006097818B85}"), 0, 5000, 40, false, "QVFilter.Chain.1", "QVFilter.Chain", "QVFilter - Filterchain", nullptr, nullptr, nullptr},
    {"Creator", platform::GuidFromText("{E27C6520-0BF5-11D2-8BF7-006097818B85}"), 0, 5000, 41, false, "QVFilter.Creator.1", "QVFilter.Creator", "QVFilter - Filtercreator", nullptr, nullptr, nullptr},
};
static_assert(sizeof kCatalogue / sizeof kCatalogue[0] == 43);

}  // namespace

std::span<const FilterCatalogueEntry> FilterCatalogue() { return kCatalogue; }

const FilterCatalogueEntry* FindCatalogueEntry(REFCLSID clsid) {
    for (const FilterCatalogueEntry& entry : kCatalogue)
        if (entry.clsid == clsid) return &entry;
    return nullptr;
}

const FilterCatalogueEntry* FindCatalogueEntryByName(const char* name) {
    if (name == nullptr) return nullptr;
    for (const FilterCatalogueEntry& entry : kCatalogue)
        if (std::strcmp(entry.name, name) == 0) return &entry;
    return nullptr;
}
