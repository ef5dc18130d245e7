#pragma once
// The curve and level tone filters: gradation curves, tonal levels and the
// RGB mixer.  Each leaves sizes, hotspots and masks alone; a single colour
// (TransformColor) passes unchanged.
#include <cstdint>

#include "VeviVevade/color/framework/CVeviVevade.h"

// The settings of the gradation filter: four curves (0 L, 1 R, 2 G, 3 B) of
// up to 12 nodes each.
struct GradationParams {
    int32_t nodes[4][12][2];  // channel, node, x then y
    int32_t counts[4];        // valid nodes per channel
    unsigned char linear;     // 1: polyline, 0: smooth spline
    unsigned char yiqOn;      // 1: the master curve acts on the luminance only
    unsigned char filterOn;   // 0: pictures pass unchanged
    friend bool operator==(const GradationParams&, const GradationParams&) = default;
};

// "QVFilter.GradCurves": every pixel through a master curve (on each
// component, or on the YIQ luminance) and then a curve per component.
class CGradCurvesFilter : public CVeviVevade {
public:
    CGradCurvesFilter();

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    // Refuses (E_INVALIDARG, set unchanged) a text that would leave a channel
    // it names with a count outside 2..12, a valid node outside 0..255 or
    // valid nodes not strictly ascending in x.
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    // The 256-entry table of one channel's curve (count nodes of `nodes`):
    // the polyline through the nodes, or the natural cubic spline.
    static void BuildTable(const int32_t nodes[12][2], int count, bool linear, int32_t table[256]);

    const GradationParams& CurrentParams() const { return m_current; }
    const GradationParams& AcceptedParams() const { return m_accepted; }
    // Row by row: Y, I, Q rows, and its inverse.
    static const double kRgbToYiq[3][3];
    const double (&YiqToRgb() const)[3][3] { return m_yiqToRgb; }

private:
    void ComputeYiqToRgb();

    GradationParams m_accepted;
    GradationParams m_current;
    double m_yiqToRgb[3][3];
};

// The settings of the tonal levels filter.
struct TonwertParams {
    bool autoContrast, autoContrastRGB, autoTone;
    int32_t hi, med, lo, addhi, addmed, addlo;
    friend bool operator==(const TonwertParams&, const TonwertParams&) = default;
};

// "QVFilter.Tonwert": black point, white point and midtone by hand or from
// the histograms of the whole picture, which it keeps in work block 2.
class CTonwertFilter : public CVeviVevade {
public:
    CTonwertFilter();

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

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
    TonwertParams m_accepted;
    TonwertParams m_current;
};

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
class CRgbMixerFilter : public CVeviVevade {
public:
    CRgbMixerFilter();

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    const RgbMixerParams& CurrentParams() const { return m_current; }

private:
    RgbMixerParams m_accepted;
    RgbMixerParams m_current;
};
