// The hue, saturation and brightness filter and the colour tuning filter.
#include "VeviVevade/color/tone/HsbFilter.h"

#include <algorithm>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/HslPixels.h"
#include "VeviVevade/color/tone/ColourRows.h"

namespace {

constexpr const char* kHsbFormat =
    "Hue=%.3d, Sat=%.3d, Bright=%.3d,HueR=%.3d, SatR=%.3d, BrightR=%.3d,HueY=%.3d, SatY=%.3d, BrightY=%.3d,"
    "HueG=%.3d, SatG=%.3d, BrightG=%.3d,HueC=%.3d, SatC=%.3d, BrightC=%.3d,HueB=%.3d, SatB=%.3d, BrightB=%.3d,"
    "HueM=%.3d, SatM=%.3d, BrightM=%.3d";
constexpr int kHsbMinimum = 245;
constexpr const char* kTuningFormat = "SatR=%.3d,SatY=%.3d,SatG=%.3d,SatC=%.3d,SatB=%.3d,SatM=%.3d";
constexpr int kTuningMinimum = 100;

// The keys of the HSB text, triple by triple (global first).
constexpr const char* kHsbKeys[7][3] = {
    {"Hue", "Sat", "Bright"},    {"HueR", "SatR", "BrightR"}, {"HueY", "SatY", "BrightY"}, {"HueG", "SatG", "BrightG"},
    {"HueC", "SatC", "BrightC"}, {"HueB", "SatB", "BrightB"}, {"HueM", "SatM", "BrightM"}};
constexpr const char* kTuningKeys[6] = {"SatR", "SatY", "SatG", "SatC", "SatB", "SatM"};

// start, full from, full to, end of each range in degrees.
constexpr int kRanges[6][4] = {{315, 345, 15, 45},   {15, 45, 75, 105},    {75, 105, 135, 165},
                               {135, 165, 195, 225}, {195, 225, 255, 285}, {255, 285, 315, 345}};

// The saturation factor of a percentage.
inline double SaturationFactor(int64_t s) { return s > 0 ? 101.0 / (101 - s) : (s + 100) / 100.0; }

inline int64_t Limit100(int64_t v) { return std::clamp<int64_t>(v, -100, 100); }

}  // namespace

int HueRangeWeight(int range, int h) {
    const int a = kRanges[range][0], b = kRanges[range][1], c = kRanges[range][2], d = kRanges[range][3];
    int w = 0;
    if (a < b) {
        if (a <= h && h <= b) w = (h - a) * 100 / (b - a);
    } else if (b < a) {
        if (h >= a) {
            w = (h - a) * 100 / (b - a + 360);
        } else if (h <= b) {
            w = (h - a + 360) * 100 / (b - a + 360);
        }
    }
    if ((b < c && b <= h && h <= c) || (c < b && (h >= b || h <= c))) w = 100;
    if (c < d) {
        if (c <= h && h <= d) w = (d - h) * 100 / (d - c);
    } else if (d < c) {
        if (h >= c) {
            w = (d - h + 360) * 100 / (d - c + 360);
        } else if (h <= d) {
            w = (d - h) * 100 / (d - c + 360);
        }
    }
    return w;
}

// ---- CHSBFilter ----

namespace {

inline void MapHsb(const CHSBFilter::Entry* table, unsigned char& blue, unsigned char& green, unsigned char& red) {
    hsl::Hsl c = hsl::FromRgb(red, green, blue);
    if (c.saturation != 0) {
        const CHSBFilter::Entry& e = table[static_cast<int>(c.hue)];
        c.hue += e.hueShift;
        if (c.hue < 0) {
            c.hue += 360;
        } else if (c.hue >= 360) {
            c.hue -= 360;
        }
        c.saturation = std::clamp(c.saturation * e.saturationFactor, 0.0, 1.0);
        c.lightness = std::clamp(c.lightness + e.lightnessOffset, 0.0, 1.0);
    } else {
        c.lightness = std::clamp(c.lightness + table[360].lightnessOffset, 0.0, 1.0);
    }
    hsl::ToRgb(c.hue, c.lightness, c.saturation, red, green, blue);
}

}  // namespace

CHSBFilter::CHSBFilter() {
    for (Triple& t : m_accepted) t = {-1, -1, -1};
    for (Triple& t : m_current) t = {0, 0, 0};
    BuildTable();
    SetClassId(FindCatalogueEntryByName("HSB")->clsid);
}

bool CHSBFilter::IsParamChanged() {
    auto lock = LockParameters();
    return !std::equal(m_current, m_current + 7, m_accepted);
}

void CHSBFilter::AcceptParams() {
    auto lock = LockParameters();
    std::copy(m_current, m_current + 7, m_accepted);
    BuildTable();
}

void CHSBFilter::BuildTable() {
    for (int h = 0; h < 360; ++h) {
        int64_t H = 0, S = 0, B = 0;
        for (int q = 0; q < 7; ++q) {
            const int64_t w = q == 0 ? 100 : HueRangeWeight(q - 1, h);
            H += m_accepted[q].hue * w;
            S += m_accepted[q].saturation * w;
            B += m_accepted[q].brightness * w;
        }
        H /= 100, S /= 100, B /= 100;
        // Into -180..180 by whole turns.
        if (H > 180) H -= (H - 180 + 359) / 360 * 360;
        if (H < -180) H += (-180 - H + 359) / 360 * 360;
        S = Limit100(S);
        B = Limit100(B);
        m_table[h] = {static_cast<double>(H), SaturationFactor(S), B / 100.0};
    }
    m_table[360] = {0, 0, m_accepted[0].brightness / 100.0};
}

HRESULT CHSBFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT CHSBFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                         unsigned char** maskRows) {
    Entry table[361];
    {
        auto lock = LockParameters();
        std::copy(m_table, m_table + 361, table);
    }
    return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, [&](int y) {
        if (rows == nullptr || width <= 0) return;
        unsigned char* p = rows[y] + 3 * destX;
        for (int x = 0; x < width; ++x, p += 3) MapHsb(table, p[0], p[1], p[2]);
    });
}

HRESULT CHSBFilter::TransformColor(ColorRGBA& color) {
    CVeviVevade::TransformColor(color);
    auto lock = LockParameters();
    MapHsb(m_table, color.blue, color.green, color.red);
    return S_OK;
}

HRESULT CHSBFilter::SetParameters(const char* text, int /*flag*/) {
    const HRESULT check =
        CheckParameterText(text, {"Hue",     "Sat",     "Bright", "HueR",    "SatR",    "BrightR", "HueY",
                                  "SatY",    "BrightY", "HueG",   "SatG",    "BrightG", "HueC",    "SatC",
                                  "BrightC", "HueB",    "SatB",   "BrightB", "HueM",    "SatM",    "BrightM"});
    if (check != S_OK) return check;
    auto lock = LockParameters();
    bool changed = false;
    for (int q = 0; q < 7; ++q) {
        ScanIntParam(text, kHsbKeys[q][0], &m_current[q].hue, &changed);
        ScanIntParam(text, kHsbKeys[q][1], &m_current[q].saturation, &changed);
        ScanIntParam(text, kHsbKeys[q][2], &m_current[q].brightness, &changed);
    }
    return S_OK;
}

HRESULT CHSBFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteTriples(buffer, length, m_current);
}

HRESULT CHSBFilter::GetAcceptedParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteTriples(buffer, length, m_accepted);
}

HRESULT CHSBFilter::WriteTriples(char* buffer, int length, const Triple* t) {
    int v[21];
    for (int q = 0; q < 7; ++q) v[3 * q] = t[q].hue, v[3 * q + 1] = t[q].saturation, v[3 * q + 2] = t[q].brightness;
    return WriteParameterText(buffer, length, kHsbMinimum, kHsbFormat, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                              v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16], v[17], v[18], v[19], v[20]);
}

// ---- CColorTuningFilter ----

namespace {

inline void MapTuning(const double* table, unsigned char& blue, unsigned char& green, unsigned char& red) {
    hsl::Hsl c = hsl::FromRgb(red, green, blue);
    if (c.saturation == 0) return;
    c.saturation = std::clamp(c.saturation * table[static_cast<int>(c.hue)], 0.0, 1.0);
    hsl::ToRgb(c.hue, c.lightness, c.saturation, red, green, blue);
}

}  // namespace

CColorTuningFilter::CColorTuningFilter() {
    std::fill(m_accepted, m_accepted + 6, -1);
    std::fill(m_current, m_current + 6, 0);
    BuildTable();
    SetClassId(FindCatalogueEntryByName("ColorTuning")->clsid);
}

bool CColorTuningFilter::IsParamChanged() {
    auto lock = LockParameters();
    return !std::equal(m_current, m_current + 6, m_accepted);
}

void CColorTuningFilter::AcceptParams() {
    auto lock = LockParameters();
    std::copy(m_current, m_current + 6, m_accepted);
    BuildTable();
}

void CColorTuningFilter::BuildTable() {
    for (int h = 0; h < 360; ++h) {
        int64_t sum = 0;
        for (int q = 0; q < 6; ++q) sum += static_cast<int64_t>(m_accepted[q]) * HueRangeWeight(q, h);
        m_table[h] = SaturationFactor(Limit100(sum / 100));
    }
}

HRESULT CColorTuningFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT CColorTuningFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                                 unsigned char** maskRows) {
    double table[360];
    {
        auto lock = LockParameters();
        std::copy(m_table, m_table + 360, table);
    }
    return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, [&](int y) {
        if (rows == nullptr || width <= 0) return;
        unsigned char* p = rows[y] + 3 * destX;
        for (int x = 0; x < width; ++x, p += 3) MapTuning(table, p[0], p[1], p[2]);
    });
}

HRESULT CColorTuningFilter::TransformColor(ColorRGBA& color) {
    CVeviVevade::TransformColor(color);
    auto lock = LockParameters();
    MapTuning(m_table, color.blue, color.green, color.red);
    return S_OK;
}

HRESULT CColorTuningFilter::SetParameters(const char* text, int /*flag*/) {
    const HRESULT check = CheckParameterText(text, {"SatR", "SatY", "SatG", "SatC", "SatB", "SatM"});
    if (check != S_OK) return check;
    auto lock = LockParameters();
    bool changed = false;
    for (int q = 0; q < 6; ++q) ScanIntParam(text, kTuningKeys[q], &m_current[q], &changed);
    return S_OK;
}

HRESULT CColorTuningFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    const int32_t* v = m_current;
    return WriteParameterText(buffer, length, kTuningMinimum, kTuningFormat, v[0], v[1], v[2], v[3], v[4], v[5]);
}

HRESULT CColorTuningFilter::GetAcceptedParameters(char* buffer, int length) {
    auto lock = LockParameters();
    const int32_t* v = m_accepted;
    return WriteParameterText(buffer, length, kTuningMinimum, kTuningFormat, v[0], v[1], v[2], v[3], v[4], v[5]);
}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_FILTER(ColorTuning) = {
    OZMAR_FILTER_IDENTITY(ColorTuning, "{5BDC4CD2-B52C-11D2-8673-0000B439FA73}", 15, 5000, 5, "icons_colorequalizer",
                          "IDS_FARBEQUALIZER_NAME", "farbequalizer.Page"),
    &CreateFilterObject<CColorTuningFilter>,
    {}};
OZMAR_REGISTER_FILTER(HSB) = {OZMAR_FILTER_IDENTITY(HSB, "{1DE7C841-119E-11D2-9F91-0000B439FA73}", 14, 5000, 3,
                                                    "icons_hsb", "IDS_HSB_NAME", "HsbDialog.Page"),
                              &CreateFilterObject<CHSBFilter>,
                              {}};
