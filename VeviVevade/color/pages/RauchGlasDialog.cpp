/*
 * Holds the frosted-glass page's names and start values in one constant record and registers the
 * class. The constructor passes the record to CBackdropFrameDialog, which supplies the behaviour.
 */
#include "VeviVevade/color/pages/RauchGlasDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_rauchGlasScripts;

}  // namespace

const BackdropFramePage& CRauchglasDialog::Page() {
    // The names don't share one prefix: the colour field's picture begins with "rauch_", the other
    // pictures with "smoked_", and "TextBlur" takes its wording from "IDS_SMOKY_RADIUS". A pair of
    // nulls closes the label list.
    static const BackdropFramePage page{
        "SmokedGlassDialog.Page",
        "SmokedGlassDialogPage",
        239,
        289,
        "smoked_",
        false,
        10,
        {180, 180, 180},
        "ButtonBlur",
        "EditTextZahlBlur",
        "TextZahlBlur",
        "ObjectFarbfeld2",
        "rauch_FarbfeldPicture",
        "smoked_passpfarbfeld",
        "RauchglasDialog",
        "HLP_SMOKEDGLASS",
        "smoked_bu_plus",
        "smoked_bu_minus",
        {{"TextHeader", "IDS_SMOKY_HEADER"},
         {"TextBorderhori", "IDS_SMOKY_BORDERHORI"},
         {"TextBorderverti", "IDS_SMOKY_BORDERVERTI"},
         {"TextBlur", "IDS_SMOKY_RADIUS"},
         {"TextColor", "IDS_SMOKY_COLOR"},
         {"TextTrans", "IDS_SMOKY_TRANS"},
         {"TextPos", "IDS_SMOKY_POS"},
         {"TextHorzpos", "IDS_SMOKY_HORZPOS"},
         {"TextVertpos", "IDS_SMOKY_VERTPOS"},
         {nullptr, nullptr}},
        &g_rauchGlasScripts};
    return page;
}

CRauchglasDialog::CRauchglasDialog() : CBackdropFrameDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Rauchglas, CRauchglasDialog);
