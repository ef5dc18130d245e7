#pragma once
// The colour adoption and duotone filters (ColorAdoptionFilter.cpp): the
// adoption filter measures the whole picture once per change in work block
// 2 and rewrites every asked row from it; the duotone filter maps the rows
// in place.  Sizes, hotspots and masks stay as they are.
//
// A source whose Blit answers other than S_OK makes the filters answer
// S_FALSE before changing a byte, with the change flags kept.
#include <cstdint>
#include <memory>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/ParameterTable.h"

// The adoption set: Intensity and the target colour.
struct AdoptColorParams {
    int32_t intensity;
    unsigned char red, green, blue;
    friend bool operator==(const AdoptColorParams&, const AdoptColorParams&) = default;
};

// The duotone set: Intensity, the colour of the darks and that of the lights.
struct DuoColorParams {
    int32_t intensity;
    unsigned char red, green, blue;
    unsigned char red2, green2, blue2;
    friend bool operator==(const DuoColorParams&, const DuoColorParams&) = default;
};

// "QVFilter.AdoptColor": every pixel takes the target's hue and saturation;
// its lightness is remapped so that the picture's mean lightness becomes the
// target's while the range still fits 0..1.  The whole picture is measured
// once per change in work block 2; Intensity blends with the source.
class CAdoptColorFilter : public CTableParameterFilter<AdoptColorParams> {
public:
    CAdoptColorFilter();

    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;

    using Params = AdoptColorParams;
    // The lightness mapping L' = gain x L + offset of the last measuring pass.
    double Gain() const { return m_dGain; }
    double Offset() const { return m_dOffset; }

private:
    // Measures the picture into work block 2; false when stopped or failed
    // (the flags then set as the pass leaves them).
    bool Measure(const Params& accepted, bool savedOutputChanged);

    double m_dGain = 1.0;
    double m_dOffset = 0.0;
    double m_dMean = 0, m_dMaximum = 0, m_dMinimum = 0;
    double m_dHue = 0, m_dLightness = 0, m_dSaturation = 0;
};

// "QVFilter.DuoColor": dark pixels take the first colour, light ones the
// second, mixed by the pixel's lightness along a lightness curve from the
// first colour's at black to the second's at white.
class CDuoColorFilter : public CTableParameterFilter<DuoColorParams> {
public:
    CDuoColorFilter();

    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;

    using Params = DuoColorParams;

private:
};
