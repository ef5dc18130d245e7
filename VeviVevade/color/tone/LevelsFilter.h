#pragma once
// The tonal levels filter (LevelsFilter.cpp).  It leaves sizes, hotspots and
// masks alone; a single colour (TransformColor) passes unchanged.
#include <cstdint>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/ParameterTable.h"

// The settings of the tonal levels filter.
struct TonwertParams {
    bool autoContrast, autoContrastRGB, autoTone;
    int32_t hi, med, lo, addhi, addmed, addlo;
    friend bool operator==(const TonwertParams&, const TonwertParams&) = default;
};

// "QVFilter.Tonwert": black point, white point and midtone by hand or from
// the histograms of the whole picture, which it keeps in work block 2.
class CTonwertFilter : public CTableParameterFilter<TonwertParams> {
public:
    CTonwertFilter();

    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;

    // The statistics of the last refresh: histograms 0 luminance, 1 red,
    // 2 green, 3 blue, and their clip levels (low, high).
    const int32_t* Histogram(int channel) const { return m_histograms[channel]; }
    unsigned char ClipLow(int channel) const { return m_clip[channel][0]; }
    unsigned char ClipHigh(int channel) const { return m_clip[channel][1]; }
    int32_t AutoMidtone() const { return m_nAutoMidtone; }
    // The four output tables of the last pull (luminance, red, green, blue).
    const unsigned char* Table(int channel) const { return m_tables[channel]; }

    // The midtone correction for a clipped luminance histogram of N pixels.
    static int32_t ComputeAutoMidtone(const int32_t histogram[256], long long pixels, int black, int white);

private:
    bool RefreshStatistics(int width, int height);
    void BuildTables(const TonwertParams& params);

    int32_t m_histograms[4][256] = {};
    unsigned char m_clip[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
    int32_t m_nAutoMidtone = 0;
    unsigned char m_tables[4][256] = {};
};
