#pragma once
// The RGB mixer (RgbMixerFilter.cpp).  It leaves sizes, hotspots and masks
// alone; a single colour (TransformColor) passes unchanged.
#include <cstdint>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/ParameterTable.h"

// The settings of the RGB mixer.  matrix[column][row]: columns red, green,
// blue, constant; rows K, R, G, B.
struct RgbMixerParams {
    bool onK, onR, onG, onB, bypass;
    bool rgb[4];
    bool con[4];
    int32_t matrix[4][4];
    friend bool operator==(const RgbMixerParams&, const RgbMixerParams&) = default;
};

// "QVFilter.RgbMixer": every output channel a weighted sum of the inputs in
// percent plus an offset or through a gamma; a key row K can stand in for
// each channel's own input.
class CRgbMixerFilter : public CTableParameterFilter<RgbMixerParams> {
public:
    CRgbMixerFilter();

    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;

    const RgbMixerParams& CurrentParams() const { return m_current; }

private:
};
