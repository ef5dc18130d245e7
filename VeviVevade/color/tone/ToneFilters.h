#pragma once
// The tone filters: brightness/contrast/saturation, histogram equalisation and
// the optimise curve.  Each rewrites in place the pixels of the rows it is
// asked for (after its source has filled them) and leaves sizes, hotspots
// and masks alone.
#include <cstdint>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/ParameterTable.h"

// Stretches (saturation > 0) or shrinks (< 0) the HSL saturation of one
// pixel by the factor of `saturation` (101 / (101 - S) above 0, (S + 100) /
// 100 below), keeping hue and lightness.  A grey pixel is left as it is.
void StretchSaturation(double saturation, unsigned char& red, unsigned char& green, unsigned char& blue);

struct BrightnessContrastParams {
    int32_t brightness, contrast, saturation;
    friend bool operator==(const BrightnessContrastParams&, const BrightnessContrastParams&) = default;
};

// "QVFilter.BrightnessContrast": one 256-entry table for brightness and
// contrast on every channel, then the saturation stretch.
class CBrightnessContrastFilter : public CTableParameterFilter<BrightnessContrastParams> {
public:
    using Params = BrightnessContrastParams;

    CBrightnessContrastFilter();

    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;

    // The table from the accepted brightness and contrast.
    virtual void BuildTable();

    const unsigned char* Table() const { return m_table; }

private:
    unsigned char m_table[256];
};

// "QVFilter.Histo": equalises the luminance histogram of each pulled
// rectangle; Intensity / 100 is the exponent applied to the bin counts.
struct HistoParams {
    int32_t intensity;
    friend bool operator==(const HistoParams&, const HistoParams&) = default;
};

class CHistoFilter : public CTableParameterFilter<HistoParams> {
public:
    CHistoFilter();

    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;

private:
    int32_t m_histogram[256] = {};
};

// "QVFilter.Optimize": a tone curve through five knots (two moved by
// Slider2 and Slider3) and a gamma (Slider1) on the luminance, chroma kept,
// then the saturation stretch by Slider4.
struct OptimizeParams {
    int32_t slider1, slider2, slider3, slider4;
    friend bool operator==(const OptimizeParams&, const OptimizeParams&) = default;
};

class COptimizeFilter : public CTableParameterFilter<OptimizeParams> {
public:
    using Params = OptimizeParams;

    COptimizeFilter();

    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;

    // The tone table from the accepted sliders.
    virtual void BuildTable();

    const int32_t* Table() const { return m_table; }

private:
    int32_t m_table[256];
};
