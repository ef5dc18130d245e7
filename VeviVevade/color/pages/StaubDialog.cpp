/*
 * Describes a two-row slider page through one constant record and leaves all behaviour to the base
 * class.
 */
#include "VeviVevade/color/pages/StaubDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_staubScripts;

}  // namespace

const HundKPage& CStaubDialog::Page() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for each page constructed from it.
    static const HundKPage page{{"MaxRgnSize", 2, 15, 5, ParameterSlider::kLinear, "IDS_DUST_MAXREGIONSIZE"},
                                {"GrayTolerance", 15, 90, 45, ParameterSlider::kLinear, "IDS_DUST_GRAYTOLERANCE"},
                                "IDS_STAUB_HEADER",
                                "ObjectDialog2",
                                "HLP_STAUB",
                                false,
                                &g_staubScripts};
    return page;
}

CStaubDialog::CStaubDialog() : CHundKDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Staub, CStaubDialog);
