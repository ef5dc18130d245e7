#pragma once
// Colour balance, RGB colour and exposure (ColorBalanceFilter.cpp,
// ExposureFilters.cpp): each maps the rows in place after its source has
// filled them; sizes, hotspots and masks stay as they are.
//
// A source whose Blit answers other than S_OK makes the filters answer
// S_FALSE before changing a byte, with the change flags kept.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/ParameterTable.h"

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

// The parameter set of the filters set by "Red", "Green" and "Blue" values: Red, Green and Blue, written
// "Red=%.3d, Green=%.3d, Blue=%.3d" (nothing below 31 characters of buffer);
// the colour page keeps each in -100..100.
struct RgbValuesParams {
    int32_t red, green, blue;
    friend bool operator==(const RgbValuesParams&, const RgbValuesParams&) = default;
};

inline constexpr ParameterKey kRgbValuesKeys[] = {
    {"Red", ParameterType::kInt, offsetof(RgbValuesParams, red), -100, 100, 0, 3, ""},
    {"Green", ParameterType::kInt, offsetof(RgbValuesParams, green), -100, 100, 0, 3, ", "},
    {"Blue", ParameterType::kInt, offsetof(RgbValuesParams, blue), -100, 100, 0, 3, ", "},
};
inline constexpr int kRgbValuesMinimumLength = 30;

// Base of the filters set by "Red", "Green" and "Blue" values: the accepted
// and current values and their text (the table above).  Accepting calls
// ValuesAccepted under the parameter lock.
class CRgbValuesFilter : public CTableParameterFilter<RgbValuesParams> {
public:
    using Params = RgbValuesParams;

    void AcceptParams() override;

protected:
    // The accepted set starts at -1 in all three, so that the first change
    // test accepts the current one.
    explicit CRgbValuesFilter(const FilterDescriptor& descriptor)
        : CTableParameterFilter<RgbValuesParams>(descriptor, {-1, -1, -1}) {}
    // What a filter derives from newly accepted values (none by default).
    virtual void ValuesAccepted() {}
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
