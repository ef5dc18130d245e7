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

// The weight (percent) of colour range 0..5 (red, yellow, green, cyan, blue,
// magenta) at a whole degree of hue 0..359.
int HueRangeWeight(int range, int hue);

// "QVFilter.HSB": hue shift, saturation factor and lightness offset per whole
// degree of hue from a global triple and six range triples.
class CHSBFilter : public CVeviVevade {
public:
    CHSBFilter();

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    // Index 0 the global triple, 1..6 the ranges R, Y, G, C, B, M.
    struct Triple {
        int32_t hue, saturation, brightness;
        friend bool operator==(const Triple&, const Triple&) = default;
    };
    struct Entry {
        double hueShift, saturationFactor, lightnessOffset;
    };
    // Entries 0..359 by whole degree of hue, 360 for grey pixels.
    const Entry* Table() const { return m_table; }

private:
    void BuildTable();
    static HRESULT WriteTriples(char* buffer, int length, const Triple* triples);

    Triple m_accepted[7];
    Triple m_current[7];
    Entry m_table[361];
};

// "QVFilter.ColorTuning": a saturation factor per whole degree of hue from
// one value per range.
class CColorTuningFilter : public CVeviVevade {
public:
    CColorTuningFilter();

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    const double* Table() const { return m_table; }

private:
    void BuildTable();

    int32_t m_accepted[6];
    int32_t m_current[6];
    double m_table[360];
};
