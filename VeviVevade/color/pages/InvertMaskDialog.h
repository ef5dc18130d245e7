#pragma once
// CInvertMaskDialog: the settings page of the mask-inversion filter
// ("QVFilter.InvertMask.1"): a white start colour under the keys "Red",
// "Green", "Blue" and the slider "Transparency" from 0.
// Ownership and thread rules are the family's (ColorAdoptionDialog.h).
#include "VeviVevade/color/pages/ColorAdoptionDialog.h"

class CInvertMaskDialog final : public CColorAdoptionDialog {
public:
    CInvertMaskDialog();
    static const ColorAdoptionPage& Page();
};
