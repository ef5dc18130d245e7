/*
 * Feeds the shared colour adoption page with one fixed set of keys, texts and picture names, and
 * registers the class.
 */
#include "VeviVevade/color/pages/AdoptColorDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_adoptColorScripts;

}  // namespace

// The page is static, so the reference stays valid after the call, and the constructor can fetch
// it before its base exists.
const ColorAdoptionPage& CAdoptColorDialog::Page() {
    static const ColorAdoptionPage page{{0, 0, 0}, "ColorRed", "ColorGreen", "ColorBlue", "Intensity", 100, "IDS_ADOPTCOLOR_HEADER",
        "IDS_ADOPTCOLOR_INTENSITY", "IDS_ADOPTCOLOR_COLOR", "HLP_COLORIZE", "ObjectFarbfeld",
        "adoptcolor_FarbfeldPicture", "AdoptColorDialog", true, &g_adoptColorScripts};
    return page;
}

CAdoptColorDialog::CAdoptColorDialog() : CColorAdoptionDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(AdoptColor, CAdoptColorDialog);
