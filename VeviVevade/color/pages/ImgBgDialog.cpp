#include "VeviVevade/color/pages/ImgBgDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_imgBgScripts;

}  // namespace

const ColorAdoptionPage& CImgBgDialog::Page() {
    static const ColorAdoptionPage page{{180, 180, 180}, "Red", "Green", "Blue", "Transparency", 0, "IDS_IMGBG_HEADER", "IDS_IMGBG_TRANS",
        "IDS_IMGBG_COLOR", "HLP_IMGBG", "ImgBgObjectFarbfeld", "imgbg_FarbfeldPicture", "ImgBgDialog", false, &g_imgBgScripts};
    return page;
}

CImgBgDialog::CImgBgDialog() : CColorAdoptionDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(ImgBg, CImgBgDialog);
