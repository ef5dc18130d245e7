#include "VeviVevade/color/pages/SepiaDialog.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_sepiaScripts;

}  // namespace

const SingleSliderPage& CSepiaDialog::Page() {
    static const SingleSliderPage page{"Sepia", 0, "IDS_SEPIA_HEADER", "HLP_SEPIA", 249, 136, true, false, &g_sepiaScripts};
    return page;
}

CSepiaDialog::CSepiaDialog() : CSingleSliderDialog(Page()) {}
