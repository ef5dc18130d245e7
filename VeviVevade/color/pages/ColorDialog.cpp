#include "VeviVevade/color/pages/ColorDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_colorScripts;

}  // namespace

const ColorSliderPage& CRGBColorDialog::Page() {
    static const ColorSliderPage page{{"Red", "Green", "Blue"}, "IDS_COLOR_HEADER", {"IDS_COLOR_RED", "IDS_COLOR_GREEN", "IDS_COLOR_BLUE"}, "HLP_COLOR", ",", {2, 1, 0},
                                      &g_colorScripts};
    return page;
}

CRGBColorDialog::CRGBColorDialog() : CColorSliderDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(RGBColor, CRGBColorDialog);
