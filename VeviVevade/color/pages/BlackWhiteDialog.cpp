#include "VeviVevade/color/pages/BlackWhiteDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_blackWhiteScripts;

}  // namespace

const SingleSliderPage& CBlackWhitenessDialog::Page() {
    static const SingleSliderPage page{"BlackWhiteNess", 100, "IDS_BLACKWHITE_HEADER", "HLP_BLACKWHITE", 249, 136, true, false, &g_blackWhiteScripts};
    return page;
}

CBlackWhitenessDialog::CBlackWhitenessDialog() : CSingleSliderDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(BlackWhiteness, CBlackWhitenessDialog);
