#include "VeviVevade/color/pages/ExposureDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_exposureScripts;

}  // namespace

const ColorSliderPage& CExposureDialog::Page() {
    static const ColorSliderPage page{{"Red", "Green", "Blue"}, "IDS_EXPOSURE_HEADER", {"IDS_EXPOSURE_RED", "IDS_EXPOSURE_GREEN", "IDS_EXPOSURE_BLUE"}, "HLP_EXPOSURECORRECTION", ",", {2, 1, 0},
                                      &g_exposureScripts};
    return page;
}

CExposureDialog::CExposureDialog() : CColorSliderDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Exposure, CExposureDialog);
