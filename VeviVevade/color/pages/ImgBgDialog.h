#pragma once
// CImgBgDialog: the settings page of the simple-backdrop filter
// ("QVFilter.ImgBg.1"): a grey start colour (180, 180, 180) under the keys
// "Red", "Green", "Blue" and the slider "Transparency" from 0.
// Ownership and thread rules are the family's (ColorAdoptionDialog.h).
#include "VeviVevade/color/pages/ColorAdoptionDialog.h"

class CImgBgDialog final : public CColorAdoptionDialog {
public:
    CImgBgDialog();
    static const ColorAdoptionPage& Page();
};
