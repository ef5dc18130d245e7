/*
 * Supplies the constant record that makes a colour-adoption page the mask-inversion page, hands it
 * to the CColorAdoptionDialog constructor and registers the class.
 */
#include "VeviVevade/color/pages/InvertMaskDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_invertMaskScripts;

}  // namespace

const ColorAdoptionPage& CInvertMaskDialog::Page() {
    // Built on the first call and kept until program exit, so the reference given to the base
    // stays valid.
    static const ColorAdoptionPage page{{255, 255, 255}, "Red", "Green", "Blue", "Transparency", 0, "IDS_INVERTMASK_HEADER",
        "IDS_INVERTMASK_TRANS", "IDS_INVERTMASK_COLOR", "HLP_INVERTMASK", "InvertMaskObjectFarbfeld",
        "invertmask_FarbfeldPicture", "InvertMaskDialog", false, &g_invertMaskScripts};
    return page;
}

CInvertMaskDialog::CInvertMaskDialog() : CColorAdoptionDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(InvertMask, CInvertMaskDialog);
