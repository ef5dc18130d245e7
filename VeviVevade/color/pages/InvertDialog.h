#pragma once
// CInvertDialog: the settings page of the invert filter ("QVFilter.Invert.1"), a
// one-slider page on "TransDialog.Page" bound to the key "Inversity".
// Ownership and thread rules are the family's (SingleSliderDialog.h).
#include "VeviVevade/color/pages/SingleSliderDialog.h"

class CInvertDialog final : public CSingleSliderDialog {
public:
    CInvertDialog();
    static const SingleSliderPage& Page();
};
