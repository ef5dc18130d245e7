#pragma once
// CSharpenDialog: the settings page of the sharpen filter ("QVFilter.Sharpen.1"), a
// one-slider page on "TransDialog.Page" bound to the key "Sharpness".
// Ownership and thread rules are the family's (SingleSliderDialog.h).
#include "VeviVevade/color/pages/SingleSliderDialog.h"

class CSharpenDialog final : public CSingleSliderDialog {
public:
    CSharpenDialog();
    static const SingleSliderPage& Page();
};
