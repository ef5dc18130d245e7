#pragma once
// COffsetDialog: the settings page of the offset filter ("QVFilter.Offset.1"), shifting the picture by "OffsetX" (lower row) and "OffsetY" (upper row), a two-row page on "HundKDialog.Page".
// Ownership and thread rules are the family's (HundKDialog.h).
#include "VeviVevade/color/pages/HundKDialog.h"

class COffsetDialog final : public CHundKDialog {
public:
    COffsetDialog();
    static const HundKPage& Page();
};
