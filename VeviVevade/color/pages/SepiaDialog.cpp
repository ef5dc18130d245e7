#include "VeviVevade/color/pages/SepiaDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_sepiaScripts;

}  // namespace

const SingleSliderPage& CSepiaDialog::Page() {
    static const SingleSliderPage page{"Sepia", 0, "IDS_SEPIA_HEADER", "HLP_SEPIA", 249, 136, true, false, &g_sepiaScripts};
    return page;
}

CSepiaDialog::CSepiaDialog() : CSingleSliderDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Sepia, CSepiaDialog);
