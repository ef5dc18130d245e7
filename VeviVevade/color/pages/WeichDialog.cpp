#include "VeviVevade/color/pages/WeichDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_weichScripts;

}  // namespace

const SingleSliderPage& CBlurDialog::Page() {
    static const SingleSliderPage page{"Blurness", 0, "IDS_WEICH_HEADER", "HLP_WEICH", 249, 136, false, false, &g_weichScripts};
    return page;
}

CBlurDialog::CBlurDialog() : CSingleSliderDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Blur, CBlurDialog);
