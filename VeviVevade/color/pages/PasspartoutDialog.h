#pragma once
// CPasspartoutDialog: the settings page of the passe-partout filter
// ("QVFilter.Passpartout.1"), the scalable backdrop: border widths from 1,
// a dark blue start colour (0, 0, 105), a corner radius, and the two mode
// buttons that switch the size fields between border widths and total
// dimensions.  Ownership and thread rules are the family's
// (BackdropFrameDialog.h).
#include "VeviVevade/color/pages/BackdropFrameDialog.h"

class CPasspartoutDialog : public CBackdropFrameDialog {
public:
    CPasspartoutDialog();
    static const BackdropFramePage& Page();
};
