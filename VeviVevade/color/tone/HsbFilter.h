#pragma once
// The hue filters (HsbFilter.cpp): hue, saturation and brightness per hue
// range, and colour tuning by hue range.  Both map the rows in place after
// their source has filled them; sizes, hotspots and masks stay as they are.
//
// A source whose Blit answers other than S_OK makes the filters answer
// S_FALSE before changing a byte, with the change flags kept.
#include <cstdint>
#include <memory>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/ParameterTable.h"

// The weight (percent) of colour range 0..5 (red, yellow, green, cyan, blue,
// magenta) at a whole degree of hue 0..359.
int HueRangeWeight(int range, int hue);

// The HSB set: triple 0 the global one, 1..6 the ranges R, Y, G, C, B, M.
struct HsbTriple {
    int32_t hue, saturation, brightness;
    friend bool operator==(const HsbTriple&, const HsbTriple&) = default;
};
struct HsbParams {
    HsbTriple triples[7];
    HsbTriple& operator[](int q) { return triples[q]; }
    const HsbTriple& operator[](int q) const { return triples[q]; }
    friend bool operator==(const HsbParams&, const HsbParams&) = default;
};

// The colour tuning set: one value per range R, Y, G, C, B, M.
struct ColorTuningParams {
    int32_t saturation[6];
    int32_t& operator[](int q) { return saturation[q]; }
    const int32_t& operator[](int q) const { return saturation[q]; }
    friend bool operator==(const ColorTuningParams&, const ColorTuningParams&) = default;
};

// "QVFilter.HSB": hue shift, saturation factor and lightness offset per whole
// degree of hue from a global triple and six range triples.
class CHSBFilter : public CTableParameterFilter<HsbParams> {
public:
    CHSBFilter();

    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;

    using Triple = HsbTriple;
    struct Entry {
        double hueShift, saturationFactor, lightnessOffset;
    };
    // Entries 0..359 by whole degree of hue, 360 for grey pixels.
    const Entry* Table() const { return m_table; }

private:
    void BuildTable();

    Entry m_table[361];
};

// "QVFilter.ColorTuning": a saturation factor per whole degree of hue from
// one value per range.
class CColorTuningFilter : public CTableParameterFilter<ColorTuningParams> {
public:
    CColorTuningFilter();

    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;

    const double* Table() const { return m_table; }

private:
    void BuildTable();

    double m_table[360];
};
