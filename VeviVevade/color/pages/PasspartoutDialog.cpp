/*
 * Holds the passe-partout page's script, object, picture and string names with its start values in
 * one constant record, and registers the class. The constructor hands the record to
 * CBackdropFrameDialog, which supplies the page's behaviour.
 */
#include "VeviVevade/color/pages/PasspartoutDialog.h"

#include "VeviVevade/color/framework/FilterDescriptor.h"

namespace {

// The class's page script and sequence script, read on first use.
PageScriptCache g_passpartoutScripts;

}  // namespace

const BackdropFramePage& CPasspartoutDialog::Page() {
    // The pairs near the end join a text object to its string-table key. A pair of nulls closes
    // the list, so a new label goes before that pair.
    static const BackdropFramePage page{
        "PasspartoutDialog.Page",
        "PasspartoutDialogPage",
        239,
        349,
        "passpt_",
        true,
        1,
        {0, 0, 105},
        "ButtonRadius",
        "EditTextZahlRadius",
        "TextZahlRadius",
        "ObjectFarbfeld",
        "passpt_FarbfeldPicture",
        "passpt_passpfarbfeld",
        "PasspartoutDialog",
        "HLP_PASSPARTOUT",
        "passpt_bu_plus",
        "passpt_bu_minus",
        {{"TextHeader", "IDS_PASS_HEADER"},
         {"TextBordersize", "IDS_PASS_BORDERSIZE"},
         {"TextObjectsize", "IDS_PASS_OBJECTSIZE"},
         {"TextBorderhori", "IDS_PASS_BORDERHORI"},
         {"TextBorderverti", "IDS_PASS_BORDERVERTI"},
         {"TextRadius", "IDS_PASS_RADIUS"},
         {"TextColor", "IDS_PASS_COLOR"},
         {"TextTrans", "IDS_PASS_TRANS"},
         {"TextPos", "IDS_PASS_POS"},
         {"TextHorzpos", "IDS_PASS_HORZPOS"},
         {"TextVertpos", "IDS_PASS_VERTPOS"},
         {nullptr, nullptr}},
        &g_passpartoutScripts};
    return page;
}

CPasspartoutDialog::CPasspartoutDialog() : CBackdropFrameDialog(Page()) {}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_SETTINGS_PAGE(Passpartout, CPasspartoutDialog);
