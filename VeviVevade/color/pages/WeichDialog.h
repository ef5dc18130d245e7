#pragma once
// CBlurDialog: the settings page of the blur filter ("QVFilter.Blur.1"), a
// one-slider page on "TransDialog.Page" bound to the key "Blurness".
// Ownership and thread rules are the family's (SingleSliderDialog.h).
#include "VeviVevade/color/pages/SingleSliderDialog.h"

class CBlurDialog final : public CSingleSliderDialog {
public:
    CBlurDialog();
    static const SingleSliderPage& Page();
};
