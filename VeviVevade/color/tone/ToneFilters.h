#pragma once
// The tone filters: brightness/contrast/saturation, histogram equalisation and
// the optimise curve.  Each rewrites in place the pixels of the rows it is
// asked for (after its source has filled them) and leaves sizes, hotspots
// and masks alone.
#include <cstdint>

#include "VeviVevade/color/framework/CVeviVevade.h"

// Stretches (saturation > 0) or shrinks (< 0) the HSL saturation of one
// pixel by the factor of `saturation` (101 / (101 - S) above 0, (S + 100) /
// 100 below), keeping hue and lightness.  A grey pixel is left as it is.
void StretchSaturation(double saturation, unsigned char& red, unsigned char& green, unsigned char& blue);

// "QVFilter.BrightnessContrast": one 256-entry table for brightness and
// contrast on every channel, then the saturation stretch.
class CBrightnessContrastFilter : public CVeviVevade {
public:
    CBrightnessContrastFilter();

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    // The table from the accepted brightness and contrast.
    virtual void BuildTable();

    struct Params {
        int32_t brightness, contrast, saturation;
        friend bool operator==(const Params&, const Params&) = default;
    };
    const unsigned char* Table() const { return m_table; }

private:
    unsigned char m_table[256];
    Params m_current{0, 0, 0};
    Params m_accepted{-1, -1, -1};
};

// "QVFilter.Histo": equalises the luminance histogram of each pulled
// rectangle; Intensity / 100 is the exponent applied to the bin counts.
class CHistoFilter : public CVeviVevade {
public:
    CHistoFilter();

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

private:
    int32_t m_nAccepted = -1;
    int32_t m_nCurrent = 0;
    int32_t m_histogram[256] = {};
};

// "QVFilter.Optimize": a tone curve through five knots (two moved by
// Slider2 and Slider3) and a gamma (Slider1) on the luminance, chroma kept,
// then the saturation stretch by Slider4.
class COptimizeFilter : public CVeviVevade {
public:
    COptimizeFilter();

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    // The tone table from the accepted sliders.
    virtual void BuildTable();

    struct Params {
        int32_t slider1, slider2, slider3, slider4;
        friend bool operator==(const Params&, const Params&) = default;
    };
    const int32_t* Table() const { return m_table; }

private:
    int32_t m_table[256];
    Params m_accepted{-1, -1, -1, -1};
    Params m_current{0, 0, 0, 0};
};
