#include "VeviVevade/color/pages/HistoDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_histoScripts;

}  // namespace

const SingleSliderPage& CHistoDialog::Page() {
    static const SingleSliderPage page{"Intensity", 0, "IDS_HISTO_HEADER", "HLP_HISTO", 249, 136, true, true, &g_histoScripts};
    return page;
}

CHistoDialog::CHistoDialog() : CSingleSliderDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Histo, CHistoDialog);
