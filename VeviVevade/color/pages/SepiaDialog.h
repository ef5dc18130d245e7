#pragma once
// CSepiaDialog: the settings page of the sepia filter ("QVFilter.Sepia.1"), a
// one-slider page on "TransDialog.Page" bound to the key "Sepia".
// Ownership and thread rules are the family's (SingleSliderDialog.h).
#include "VeviVevade/color/pages/SingleSliderDialog.h"

class CSepiaDialog final : public CSingleSliderDialog {
public:
    CSepiaDialog();
    static const SingleSliderPage& Page();
};
