/*
 * Describes a page of six sliders purely as data: a macro builds the rows, Page() joins them with
 * the page's names and sizes, and the base class constructor receives the result.
 */
#include "VeviVevade/color/pages/FarbEqualizerDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_farbEqualizerScripts;

// Adjacent string literals are joined, so the arguments must be literals, not variables.
// FE_ROW("SatR", "Red", "red") gives "SliderDragRed" and "fe_dg_Red" from the capitalised word,
// "fe_bu_red" and "bu_plusred_clk" from the lower-case one.
#define FE_ROW(key, colour, lower)                                                                            \
    FixedSliderRow {                                                                                          \
        key, "fe_bu_" lower, "SliderDrag" colour, "fe_ed_" lower, "fe_etx_" lower, "fe_dg_" colour,          \
            "bu_plus" lower "_clk", "bu_minus" lower "_clk", "bu_plus" lower "_dwnrep", "bu_minus" lower "_dwnrep", \
            "fe_bu_plus" lower, "fe_bu_minus" lower, nullptr, nullptr                                         \
    }

const FixedSliderRow kFarbEqualizerRows[] = {FE_ROW("SatR", "Red", "red"),     FE_ROW("SatY", "Yellow", "yellow"),
                                             FE_ROW("SatG", "Green", "green"), FE_ROW("SatC", "Cyan", "cyan"),
                                             FE_ROW("SatB", "Blue", "blue"),   FE_ROW("SatM", "Magenta", "magenta")};

#undef FE_ROW

}  // namespace

const FixedSliderPage& CColorTuningDialog::Page() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for every page object. The leading 6 matches the rows above, and both number lists
    // hold 0 to 5 once each; a new row affects them all.
    static const FixedSliderPage page{6,
                                      kFarbEqualizerRows,
                                      {1, 2, 3, 4, 5, 0},
                                      {5, 4, 3, 2, 1, 0},
                                      ParameterSlider::kLinear,
                                      "farbequalizer.Page",
                                      "FarbEqualizerPage",
                                      "fe_",
                                      220,
                                      305,
                                      "IDS_FARBEQUALIZER_HEADER",
                                      "fe_tx_Header",
                                      "fe_ob_dialog",
                                      "fe_bu_close",
                                      nullptr,
                                      &g_farbEqualizerScripts};
    return page;
}

// Page() is static, so it can be called before the base is constructed.
CColorTuningDialog::CColorTuningDialog() : CFixedSliderDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(ColorTuning, CColorTuningDialog);
