#include "VeviVevade/color/pages/InvertDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_invertScripts;

}  // namespace

const SingleSliderPage& CInvertDialog::Page() {
    static const SingleSliderPage page{"Inversity", 0, "IDS_INVERT_HEADER", "HLP_INVERT", 249, 136, true, false, &g_invertScripts};
    return page;
}

CInvertDialog::CInvertDialog() : CSingleSliderDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Invert, CInvertDialog);
