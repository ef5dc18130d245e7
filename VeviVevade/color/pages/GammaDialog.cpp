/*
 * Describes a page of five sliders per colour area as constant data and looks after its labels;
 * the record goes to the base class, which runs the page. A macro builds the rows from a row
 * number, and Page ties them to the menu, scale and text names. Only the first row's label depends
 * on the area, so it has two sets of text objects, and SwitchLabels empties one as it fills the
 * other.
 */
#include "VeviVevade/color/pages/GammaDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/pageframework/SliderPageParts.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_gammaScripts;

// The row number is turned into text inside the keys and object names. CCEX_ROW(2, -100, true)
// gives the keys "S20" to "S26", the range -100 to 100 and names such as "SliderDragSlider2". The
// maximum is the negated minimum, so a range is always symmetric about 0.
#define CCEX_ROW(digit, minimum, counts)                                                                         \
    ColorRangeRow {                                                                                              \
        {"S" #digit "0", "S" #digit "1", "S" #digit "2", "S" #digit "3", "S" #digit "4", "S" #digit "5",         \
         "S" #digit "6"},                                                                                        \
            minimum, -(minimum), counts, "ButtonSliderSlider" #digit, "SliderDragSlider" #digit,                 \
            "EditTextZahlSlider" #digit, "TextZahlSlider" #digit, "DragGroupSliderSlider" #digit,                \
            "bu_plusslider" #digit "_clk", "bu_minusslider" #digit "_clk", "bu_plusslider" #digit "_dwnrep",     \
            "bu_minusslider" #digit "_dwnrep", "ccex_bu_plusslider" #digit, "ccex_bu_minusslider" #digit         \
    }

const ColorRangeRow kGammaRows[] = {CCEX_ROW(1, -45, false), CCEX_ROW(2, -100, true), CCEX_ROW(3, -100, true),
                                    CCEX_ROW(4, -100, true), CCEX_ROW(5, -100, true)};

#undef CCEX_ROW

}  // namespace

const ColorRangePage& CGammaDialog::Page() {
    // Filled by position, so the values must stay in field order, and the leading 5 must match the
    // length of kGammaRows. The three seven-entry lists run parallel to a row's keys: index 2 is
    // yellow in each list and "S12" in the first row.
    static const ColorRangePage page{
        5,
        kGammaRows,
        {0, 1, 2, 3, 4},
        {4, 3, 2, 1, 0},
        "ColCorExDialog.Page",
        "ColCorExDialogPage",
        "ccex_",
        235,
        365,
        "IDS_CCEX_HEADER",
        "HLP_CCEX",
        "ccex_mn_colormenu",
        "ccex_bu_colormenu",
        "ccex_ob_colormenusymbol",
        "ccex_ob_colormenuused",
        "ccex_tx_colormenutext",
        {"ccex_mne_allcolors", "ccex_mne_red", "ccex_mne_yellow", "ccex_mne_green", "ccex_mne_cyan", "ccex_mne_blue",
         "ccex_mne_magenta"},
        {"ccex_ob_allcolorsscala", "ccex_ob_redscala", "ccex_ob_yellowscala", "ccex_ob_greenscala", "ccex_ob_cyanscala",
         "ccex_ob_bluescala", "ccex_ob_magentascala"},
        {"IDS_CCEX_ALLCOLORS", "IDS_CCEX_RED", "IDS_CCEX_YELLOW", "IDS_CCEX_GREEN", "IDS_CCEX_CYAN", "IDS_CCEX_BLUE",
         "IDS_CCEX_MAGENTA"},
        &g_gammaScripts};
    return page;
}

CGammaDialog::CGammaDialog() : CColorRangeDialog(Page()) {}

void CGammaDialog::ShowLabels(int area) {
    IAnimPageObjects* objects = GetPageObjects();
    // Area 0 fills two texts for row 1, another area only one. The texts of the opposite case are
    // not emptied here.
    if (area != 0) {
        sliderpage::SetLocalizedText(objects, "TextSlider1", "IDS_CCEX_SLIDER1");
    } else {
        sliderpage::SetLocalizedText(objects, "TextSlider1All", "IDS_CCEX_SLIDER1_ALL");
        sliderpage::SetLocalizedText(objects, "TextSlider1AllR", "IDS_CCEX_SLIDER1_ALL_R");
    }
    sliderpage::SetLocalizedText(objects, "TextSlider2", "IDS_CCEX_SLIDER2");
    sliderpage::SetLocalizedText(objects, "TextSlider3", "IDS_CCEX_SLIDER3");
    sliderpage::SetLocalizedText(objects, "TextSlider4", "IDS_CCEX_SLIDER4");
    sliderpage::SetLocalizedText(objects, "TextSlider2R", "IDS_CCEX_SLIDER2_R");
    sliderpage::SetLocalizedText(objects, "TextSlider3R", "IDS_CCEX_SLIDER3_R");
    sliderpage::SetLocalizedText(objects, "TextSlider4R", "IDS_CCEX_SLIDER4_R");
    sliderpage::SetLocalizedText(objects, "TextSlider5", "IDS_CCEX_SLIDER5");
}

void CGammaDialog::HideLabels() {
    // The area is not known here, so both sets of row 1 texts are emptied. A label added to
    // ShowLabels needs its name in this list too, or it stays behind when the labels are hidden.
    for (const char* text : {"TextSlider1", "TextSlider1All", "TextSlider1AllR", "TextSlider2", "TextSlider3",
                             "TextSlider4", "TextSlider2R", "TextSlider3R", "TextSlider4R", "TextSlider5"})
        GetPageObjects()->TextSet(text, "");
}

void CGammaDialog::SwitchLabels(int area) {
    IAnimPageObjects* objects = GetPageObjects();
    // The labels of rows 2 to 5 do not depend on the area and are left alone. Going from area 0 to
    // 3 empties the two "All" texts and fills "TextSlider1"; going from 3 to 4 writes the same
    // texts again.
    if (area != 0) {
        objects->TextSet("TextSlider1All", "");
        objects->TextSet("TextSlider1AllR", "");
        sliderpage::SetLocalizedText(objects, "TextSlider1", "IDS_CCEX_SLIDER1");
    } else {
        objects->TextSet("TextSlider1", "");
        sliderpage::SetLocalizedText(objects, "TextSlider1All", "IDS_CCEX_SLIDER1_ALL");
        sliderpage::SetLocalizedText(objects, "TextSlider1AllR", "IDS_CCEX_SLIDER1_ALL_R");
    }
}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Gamma, CGammaDialog);
