#pragma once
// CEmbossDialog: the settings page of the emboss filter ("QVFilter.Emboss.1"), a
// one-slider page on "TransDialog.Page" bound to the key "EmbossStrength".
// Ownership and thread rules are the family's (SingleSliderDialog.h).
#include "VeviVevade/color/pages/SingleSliderDialog.h"

class CEmbossDialog final : public CSingleSliderDialog {
public:
    CEmbossDialog();
    static const SingleSliderPage& Page();
};
