/*
 * Describes the hue, saturation and brightness page as constant data for the base class, which
 * runs the sliders and the colour menu. Besides that record, the code here only writes and empties
 * the three row labels, which are the same for each colour area.
 */
#include "VeviVevade/color/pages/HsbDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_hsbScripts;

// The arguments are string literals that join with their neighbours: HSB_ROW("Sat", "Saturation",
// "saturation", -100) gives the keys "Sat", "SatR" to "SatM", the object "ButtonSliderSaturation"
// and the range -100 to 100. The key order must match the colour lists in Page.
#define HSB_ROW(key, name, lower, minimum)                                                                       \
    ColorRangeRow {                                                                                              \
        {key, key "R", key "Y", key "G", key "C", key "B", key "M"}, minimum, -(minimum), true,                  \
            "ButtonSlider" name, "SliderDrag" name, "EditTextZahl" name, "TextZahl" name, "DragGroupSlider" name, \
            "bu_plus" lower "_clk", "bu_minus" lower "_clk", "bu_plus" lower "_dwnrep", "bu_minus" lower "_dwnrep", \
            "hsb_bu_plus" lower, "hsb_bu_minus" lower                                                            \
    }

const ColorRangeRow kHsbRows[] = {HSB_ROW("Hue", "Hue", "hue", -180), HSB_ROW("Sat", "Saturation", "saturation", -100),
                               HSB_ROW("Bright", "Brightness", "brightness", -100)};

#undef HSB_ROW

}  // namespace

const ColorRangePage& CHSBDialog::Page() {
    // Filled by position, with 3 matching the length of kHsbRows. Index 0 stands for all colours
    // and 1 to 6 for red, yellow, green, cyan, blue and magenta in the three lists at the end, as
    // in a row's keys; index 3 is green and "HueG".
    static const ColorRangePage page{
        3,
        kHsbRows,
        {2, 1, 0},
        {1, 2, 0},
        "HsbDialog.Page",
        "HsbDialogPage",
        "hsb_",
        235,
        257,
        "IDS_HSB_HEADER",
        "HLP_HSB",
        "hsb_mn_colormenu",
        "hsb_bu_colormenu",
        nullptr,
        "hsb_ob_colormenuused",
        "hsb_tx_colormenutext",
        {"hsb_mne_allcolors", "hsb_mne_red", "hsb_mne_yellow", "hsb_mne_green", "hsb_mne_cyan", "hsb_mne_blue",
         "hsb_mne_magenta"},
        {nullptr, "hsb_ob_redscala", "hsb_ob_yellowscala", "hsb_ob_greenscala", "hsb_ob_cyanscala", "hsb_ob_bluescala",
         "hsb_ob_magentascala"},
        {"IDS_HSB_ALLCOLORS", "IDS_HSB_RED", "IDS_HSB_YELLOW", "IDS_HSB_GREEN", "IDS_HSB_CYAN", "IDS_HSB_BLUE",
         "IDS_HSB_MAGENTA"},
        &g_hsbScripts};
    return page;
}

CHSBDialog::CHSBDialog() : CColorRangeDialog(Page()) {}

// The area is ignored because the label texts do not depend on it; for the same reason this class
// does not override SwitchLabels.
void CHSBDialog::ShowLabels(int) {
    IAnimPageObjects* objects = GetPageObjects();
    sliderpage::SetLocalizedText(objects, "TextHue", "IDS_HSB_HUE");
    sliderpage::SetLocalizedText(objects, "TextSaturation", "IDS_HSB_SATURATION");
    sliderpage::SetLocalizedText(objects, "TextBrightness", "IDS_HSB_BRIGHTNESS");
}

void CHSBDialog::HideLabels() {
    for (const char* text : {"TextHue", "TextSaturation", "TextBrightness"}) GetPageObjects()->TextSet(text, "");
}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(HSB, CHSBDialog);
