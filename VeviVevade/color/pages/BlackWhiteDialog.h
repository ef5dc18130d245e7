#pragma once
// CBlackWhitenessDialog: the settings page of the black-and-white filter ("QVFilter.BlackWhiteness.1"), a
// one-slider page on "TransDialog.Page" bound to the key "BlackWhiteNess".
// Ownership and thread rules are the family's (SingleSliderDialog.h).
#include "VeviVevade/color/pages/SingleSliderDialog.h"

class CBlackWhitenessDialog final : public CSingleSliderDialog {
public:
    CBlackWhitenessDialog();
    static const SingleSliderPage& Page();
};
