#include "VeviVevade/color/pages/TransDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_transScripts;

}  // namespace

const SingleSliderPage& CTransparencyDialog::Page() {
    static const SingleSliderPage page{"Transparency", 0, "IDS_TRANS_HEADER", "HLP_TRANS", 249, 136, true, false, &g_transScripts};
    return page;
}

CTransparencyDialog::CTransparencyDialog() : CSingleSliderDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Transparency, CTransparencyDialog);
