#pragma once
// The colour filters: adoption of one colour and duotone, hue/saturation/
// brightness and colour tuning by hue range, colour balance, RGB colour,
// exposure, and the one-value filters black-and-white, invert and sepia.
// Each rewrites the pixels of the rows it is asked for (the adoption filter
// from a work block of the whole picture, the others in place after their
// source has filled them) and leaves sizes, hotspots and masks alone.
//
// A source whose Blit answers other than S_OK makes every one of them answer
// S_FALSE before changing a byte, with the change flags kept.
#include <cstdint>
#include <memory>

#include "VeviVevade/color/framework/CVeviVevade.h"

// ---- Colour adoption and duotone (ColorAdoptionFilter.cpp) ----

// "QVFilter.AdoptColor": every pixel takes the target's hue and saturation;
// its lightness is remapped so that the picture's mean lightness becomes the
// target's while the range still fits 0..1.  The whole picture is measured
// once per change in work block 2; Intensity blends with the source.
class CAdoptColorFilter : public CVeviVevade {
public:
    CAdoptColorFilter();

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    struct Params {
        int32_t intensity;
        unsigned char red, green, blue;
        friend bool operator==(const Params&, const Params&) = default;
    };
    // The lightness mapping L' = gain x L + offset of the last measuring pass.
    double Gain() const { return m_dGain; }
    double Offset() const { return m_dOffset; }

private:
    // Measures the picture into work block 2; false when stopped or failed
    // (the flags then set as the pass leaves them).
    bool Measure(const Params& accepted, bool savedOutputChanged);

    Params m_accepted{0, 255, 255, 255};
    Params m_current{100, 0, 0, 0};
    double m_dGain = 1.0;
    double m_dOffset = 0.0;
    double m_dMean = 0, m_dMaximum = 0, m_dMinimum = 0;
    double m_dHue = 0, m_dLightness = 0, m_dSaturation = 0;
};

// "QVFilter.DuoColor": dark pixels take the first colour, light ones the
// second, mixed by the pixel's lightness along a lightness curve from the
// first colour's at black to the second's at white.
class CDuoColorFilter : public CVeviVevade {
public:
    CDuoColorFilter();

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    struct Params {
        int32_t intensity;
        unsigned char red, green, blue;
        unsigned char red2, green2, blue2;
        friend bool operator==(const Params&, const Params&) = default;
    };

private:
    Params m_accepted{0, 255, 255, 255, 0, 0, 0};
    Params m_current{100, 0, 0, 0, 255, 255, 255};
};

// ---- Hue ranges (HsbFilter.cpp) ----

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

// ---- Colour balance, RGB colour and exposure (ColorBalanceFilter.cpp, ExposureFilters.cpp) ----

// "QVFilter.Gamma": a 5 x 7 grid.  Column 0 bends all colours with per-
// channel gamma curves (optionally above or below a tonal limit); columns
// 1..6 bend only pixels within 30 degrees of hue of red, yellow, green,
// cyan, blue or magenta, weighted by hue distance and saturation.
class CGammaFilter : public CVeviVevade {
public:
    CGammaFilter();
    ~CGammaFilter() override;

    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    // Rebuilds the tables of the changed active columns, frees those of the
    // inactive ones (after the accepted grid was copied).
    virtual void RebuildTables();

    // Grid value S(row 1..5, column 0..6).
    using Grid = int32_t[5][7];
    // The red, green or blue (0, 1, 2) table of a column; null when the
    // column has none.
    const int32_t* ColumnTable(int column, int channel) const { return m_tables[channel][column].get(); }

    // The process-wide weight tables (built once, on first use).
    static const unsigned char* HueWeights();         // 240 entries
    static const unsigned char* SaturationWeights();  // 256 entries

private:
    void BuildColumn(int column);

    Grid m_accepted;
    Grid m_current;
    bool m_changed[7] = {};
    std::unique_ptr<int32_t[]> m_tables[3][7];  // red, green, blue
};

// Base of the filters set by "Red", "Green" and "Blue" values: the accepted
// and current values and their text.  Accepting calls ValuesAccepted under
// the parameter lock.
class CRgbValuesFilter : public CVeviVevade {
public:
    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

    struct Params {
        int32_t red, green, blue;
        friend bool operator==(const Params&, const Params&) = default;
    };

protected:
    // What a filter derives from newly accepted values (none by default).
    virtual void ValuesAccepted() {}

    Params m_accepted{-1, -1, -1};
    Params m_current{0, 0, 0};
};

// "QVFilter.RGBColor": adds Red, Green and Blue percent of full scale.
class CRGBColorFilter : public CRgbValuesFilter {
public:
    CRGBColorFilter();

    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;
};

// "QVFilter.Exposure": a gamma curve (Red), a saturation change (Green) and a
// second gamma curve (Blue), the same on all three channels.
class CExposureFilter : public CRgbValuesFilter {
public:
    CExposureFilter();

    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;

    const unsigned char* FirstCurve() const { return m_first; }
    const unsigned char* SecondCurve() const { return m_second; }

private:
    void ValuesAccepted() override { BuildCurves(); }
    void BuildCurves();

    unsigned char m_first[256];
    unsigned char m_second[256];
};

// "QVFilter.Exposure2": a gamma curve per channel, applied in proportion to
// the channel's distance from the pixel's grey average.
class CExposure2Filter : public CRgbValuesFilter {
public:
    CExposure2Filter();

    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;

private:
    void ValuesAccepted() override { BuildCurves(); }
    void BuildCurves();

    int32_t m_red[256];
    int32_t m_green[256];
    int32_t m_blue[256];
};

// The info object of the exposure filters: as every filter class's, but
// reporting itself inactive.
HRESULT CreateInactiveInfoObject(const CLSID& clsid, REFIID riid, void** out);

// ---- One-value filters (OneValueFilters.cpp) ----

// Base of the three: one accepted and one current int value, the pull maps
// each pixel of the rectangle in place with MapPixels.
class COneValueFilter : public CVeviVevade {
public:
    bool IsParamChanged() override;
    void AcceptParams() override;
    HRESULT STDMETHODCALLTYPE CreateInfoObject(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                   unsigned char** rows, unsigned char** maskRows) override;
    HRESULT STDMETHODCALLTYPE TransformColor(ColorRGBA& color) override;

    int32_t AcceptedValue() const { return m_accepted; }
    int32_t CurrentValue() const { return m_current; }

protected:
    COneValueFilter(const char* catalogueName, int32_t accepted, int32_t current);
    // Maps count pixels (blue, green, red) with the accepted value.
    virtual void MapPixels(unsigned char* bgr, int count, int32_t value) const = 0;

    int32_t m_accepted;
    int32_t m_current;
};

// "QVFilter.BlackWhiteness": toward the pixel's grey.
class CBlackWhitenessFilter final : public COneValueFilter {
public:
    CBlackWhitenessFilter();
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

private:
    void MapPixels(unsigned char* bgr, int count, int32_t value) const override;
};

// "QVFilter.Invert": toward the negative.
class CInvertFilter final : public COneValueFilter {
public:
    CInvertFilter();
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

private:
    void MapPixels(unsigned char* bgr, int count, int32_t value) const override;
};

// "QVFilter.Sepia": toward a brown-toned grey.  The value is the weight of
// the unchanged pixel, keep = (100 - Sepia) x 255 / 100 as a byte.
class CSepiaFilter final : public COneValueFilter {
public:
    CSepiaFilter();
    HRESULT STDMETHODCALLTYPE SetParameters(const char* text, int flag) override;
    HRESULT STDMETHODCALLTYPE GetParameters(char* buffer, int length) override;
    HRESULT STDMETHODCALLTYPE GetAcceptedParameters(char* buffer, int length) override;

private:
    void MapPixels(unsigned char* bgr, int count, int32_t value) const override;
};
