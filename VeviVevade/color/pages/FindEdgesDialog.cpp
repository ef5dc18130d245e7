#include "VeviVevade/color/pages/FindEdgesDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_findEdgesScripts;

}  // namespace

const SingleSliderPage& CFindEdgesDialog::Page() {
    static const SingleSliderPage page{"EdgeEnhance", 0, "IDS_FINDEDGES_HEADER", "HLP_FINDEDGES", 249, 249, false, false, &g_findEdgesScripts};
    return page;
}

CFindEdgesDialog::CFindEdgesDialog() : CSingleSliderDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(FindEdges, CFindEdgesDialog);
