#pragma once
// CTransparencyDialog: the settings page of the transparency filter ("QVFilter.Transparency.1"), a
// one-slider page on "TransDialog.Page" bound to the key "Transparency".
// Ownership and thread rules are the family's (SingleSliderDialog.h).
#include "VeviVevade/color/pages/SingleSliderDialog.h"

class CTransparencyDialog final : public CSingleSliderDialog {
public:
    CTransparencyDialog();
    static const SingleSliderPage& Page();
};
