#include "VeviVevade/color/pages/ScharfDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_scharfScripts;

}  // namespace

const SingleSliderPage& CSharpenDialog::Page() {
    static const SingleSliderPage page{"Sharpness", 0, "IDS_SCHARF_HEADER", "HLP_SCHARF", 249, 136, false, false, &g_scharfScripts};
    return page;
}

CSharpenDialog::CSharpenDialog() : CSingleSliderDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Sharpen, CSharpenDialog);
