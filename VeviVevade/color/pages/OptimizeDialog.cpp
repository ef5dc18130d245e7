/*
 * Describes the four-slider optimise page as constant data and registers its class; the behaviour
 * comes from CFixedSliderDialog. The row table feeds the page record, and the constructor passes
 * that record to the base.
 */
#include "VeviVevade/color/pages/OptimizeDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_optimizeScripts;

// The # operator turns the argument into a string that merges with its neighbours: OPT_ROW(2)
// yields "ButtonSlider2", "bu_slider2plus_clk" and "IDS_OPT_SLIDER2". The names must match the
// page script's objects and commands character for character.
#define OPT_ROW(digit)                                                                                          \
    FixedSliderRow {                                                                                            \
        "Slider" #digit, "ButtonSlider" #digit, "SliderDrag" #digit, "EditTextZahlSlider" #digit,               \
            "TextZahlSlider" #digit, "DragGroupSlider" #digit, "bu_slider" #digit "plus_clk",                   \
            "bu_slider" #digit "minus_clk", "bu_slider" #digit "plus_dwnrep", "bu_slider" #digit "minus_dwnrep", \
            "opt_bu_slider" #digit "plus", "opt_bu_slider" #digit "minus", "TextSlider" #digit,                 \
            "IDS_OPT_SLIDER" #digit                                                                             \
    }

const FixedSliderRow kOptimizeRows[] = {OPT_ROW(1), OPT_ROW(2), OPT_ROW(3), OPT_ROW(4)};

#undef OPT_ROW

}  // namespace

const FixedSliderPage& COptimizeDialog::Page() {
    // The leading 4 is the number of entries in kOptimizeRows; a row added to the table needs this
    // count and the two index lists extended with it.
    static const FixedSliderPage page{4,
                                      kOptimizeRows,
                                      {0, 1, 2, 3},
                                      {0, 1, 2, 3},
                                      ParameterSlider::kCentreWeighted,
                                      "OptimizeDialog.Page",
                                      "OptimizeDialogPage",
                                      "opt_",
                                      248,
                                      311,
                                      "IDS_OPT_HEADER",
                                      "TextHeader",
                                      "ObjectDialog",
                                      "ButtonClose",
                                      "HLP_OPT",
                                      &g_optimizeScripts};
    return page;
}

// Page() is static, so it can be called here before the base object exists.
COptimizeDialog::COptimizeDialog() : CFixedSliderDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Optimize, COptimizeDialog);
