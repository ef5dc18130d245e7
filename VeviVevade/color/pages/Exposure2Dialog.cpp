#include "VeviVevade/color/pages/Exposure2Dialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_exposure2Scripts;

}  // namespace

const ColorSliderPage& CExposure2Dialog::Page() {
    static const ColorSliderPage page{{"Red", "Green", "Blue"}, "IDS_EXPOSURE2_HEADER", {"IDS_EXPOSURE2_RED", "IDS_EXPOSURE2_GREEN", "IDS_EXPOSURE2_BLUE"}, "HLP_EXPOSURE2", ",", {2, 1, 0},
                                      &g_exposure2Scripts};
    return page;
}

CExposure2Dialog::CExposure2Dialog() : CColorSliderDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Exposure2, CExposure2Dialog);
