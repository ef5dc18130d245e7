#pragma once
// "QVFilter.SoftFrame": the picture's chosen edges faded into transparency.
#include <cstdint>

#include "VeviVevade/color/framework/ParameterTable.h"

struct SoftFrameParams {
    int32_t frameWidth;
    bool softCorner, top, bottom, right, left;
    friend bool operator==(const SoftFrameParams&, const SoftFrameParams&) = default;
};

// "QVFilter.SoftFrame": within a band of FrameWidth pixels along the chosen
// edges the mask rises linearly towards 255.
class CSoftFrameFilter : public CTableParameterFilter<SoftFrameParams> {
public:
    using Params = SoftFrameParams;

    CSoftFrameFilter();

    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
};
