#pragma once
// CRauchglasDialog: the settings page of the frosted-glass filter
// ("QVFilter.Rauchglas.1") on "SmokedGlassDialog.Page": frame widths from
// 10, a light grey start colour (180, 180, 180) and the blur radius of the
// glass.  The size mode changes only through a parameter text; the page
// has no mode buttons.  Ownership and thread rules are the family's
// (BackdropFrameDialog.h).
#include "VeviVevade/color/pages/BackdropFrameDialog.h"

class CRauchglasDialog : public CBackdropFrameDialog {
public:
    CRauchglasDialog();
    static const BackdropFramePage& Page();
};
