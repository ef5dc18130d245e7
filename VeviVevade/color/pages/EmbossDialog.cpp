#include "VeviVevade/color/pages/EmbossDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_embossScripts;

}  // namespace

const SingleSliderPage& CEmbossDialog::Page() {
    static const SingleSliderPage page{"EmbossStrength", 0, "IDS_EMBOSS_HEADER", "HLP_EMBOSS", 249, 136, false, false, &g_embossScripts};
    return page;
}

CEmbossDialog::CEmbossDialog() : CSingleSliderDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Emboss, CEmbossDialog);
