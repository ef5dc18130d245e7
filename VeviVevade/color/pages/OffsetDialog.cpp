#include "VeviVevade/color/pages/OffsetDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_offsetScripts;

}  // namespace

const HundKPage& COffsetDialog::Page() {
    // Offsets: both rows -20..20, centre-weighted; the page closes also on
    // any close broadcast whose first word is 0.
    static const HundKPage page{{"OffsetY", -20, 20, 0, ParameterSlider::kCentreWeighted, "IDS_OFFSET_Y"},
                                {"OffsetX", -20, 20, 0, ParameterSlider::kCentreWeighted, "IDS_OFFSET_X"},
                                "IDS_OFFSET_HEADER",
                                "ObjectDialog",
                                "HLP_OFFSET",
                                true,
                                &g_offsetScripts};
    return page;
}

COffsetDialog::COffsetDialog() : CHundKDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Offset, COffsetDialog);
