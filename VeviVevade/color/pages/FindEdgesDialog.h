#pragma once
// CFindEdgesDialog: the settings page of the find-edges filter ("QVFilter.FindEdges.1"), a
// one-slider page on "TransDialog.Page" bound to the key "EdgeEnhance".
// Ownership and thread rules are the family's (SingleSliderDialog.h).
#include "VeviVevade/color/pages/SingleSliderDialog.h"

class CFindEdgesDialog final : public CSingleSliderDialog {
public:
    CFindEdgesDialog();
    static const SingleSliderPage& Page();
};
