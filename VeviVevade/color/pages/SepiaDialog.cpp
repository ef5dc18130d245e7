#include "VeviVevade/color/pages/SepiaDialog.h"

namespace {

// The class's page script and sequence script, read on first use.
WyString g_pageScript;
WyString g_seqScript;

}  // namespace

const SingleSliderPage& CSepiaDialog::Page() {
    static const SingleSliderPage page{"Sepia", 0, "IDS_SEPIA_HEADER", "HLP_SEPIA", 249, 136, true, false, &g_pageScript, &g_seqScript};
    return page;
}

CSepiaDialog::CSepiaDialog() : CSingleSliderDialog(Page()) {}
