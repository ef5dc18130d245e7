#pragma once
// CScaleDialog: the settings page of the absolute scaling filter
// ("QVFilter.Scale.1") on "ScaleDialog.Page" with the "scale_" pictures: the
// largest width and height in pixels (at least 1, no upper limit), whether
// the proportions are kept and whether enlarging is allowed.  Every change
// also tells the host's gallery page the maximum size (60018 to
// "GalleryPage" with the width and height; -1, -1 once the filter was
// removed).  Ownership and thread rules are those of the scaling pages
// (ScalingDialog.h).
#include "VeviVevade/color/pages/ScalingDialog.h"

class CScaleDialog final : public CScalingDialog {
public:
    CScaleDialog();
    static const ScalingPage& Page();

    // 60018 with the two values to "GalleryPage" (requested and given up
    // at once); nothing without the dispatcher interface.
    void SendMaximumSize(int width, int height);
    void SendMaximumSize() { SendMaximumSize(m_nWidth, m_nHeight); }

protected:
    void OnCommand(const char* name) override;
    // The four values, then the maximum size.
    void ApplyToFilters() override;
    void OnFilterRemoved() override;

private:
    void SendField(bool width) override;
    void TakeTypedField(bool width) override;
};
