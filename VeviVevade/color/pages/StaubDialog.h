#pragma once
// CStaubDialog: the settings page of the dust-removal filter ("QVFilter.Staub.1"), bound to "GrayTolerance" (lower row) and "MaxRgnSize" (upper row), a two-row page on "HundKDialog.Page".
// Ownership and thread rules are the family's (HundKDialog.h).
#include "VeviVevade/color/pages/HundKDialog.h"

class CStaubDialog final : public CHundKDialog {
public:
    CStaubDialog();
    static const HundKPage& Page();
};
