// The hue, saturation and brightness filter and the colour tuning filter.
#include "VeviVevade/color/tone/HsbFilter.h"

#include <algorithm>
#include <cstddef>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/HslPixels.h"
#include "VeviVevade/color/tone/ColourRows.h"

namespace {

// "Hue=%.3d, Sat=%.3d, Bright=%.3d,HueR=%.3d, SatR=%.3d, BrightR=%.3d,…" triple
// by triple, nothing below 246 characters of buffer; the HSB page keeps hue
// in -180..180, saturation and brightness in -100..100.
constexpr ParameterKey kHsbParameterKeys[] = {
    {"Hue", ParameterType::kInt, offsetof(HsbParams, triples[0].hue), -180, 180, 0, 3, ""},
    {"Sat", ParameterType::kInt, offsetof(HsbParams, triples[0].saturation), -100, 100, 0, 3, ", "},
    {"Bright", ParameterType::kInt, offsetof(HsbParams, triples[0].brightness), -100, 100, 0, 3, ", "},
    {"HueR", ParameterType::kInt, offsetof(HsbParams, triples[1].hue), -180, 180, 0, 3, ","},
    {"SatR", ParameterType::kInt, offsetof(HsbParams, triples[1].saturation), -100, 100, 0, 3, ", "},
    {"BrightR", ParameterType::kInt, offsetof(HsbParams, triples[1].brightness), -100, 100, 0, 3, ", "},
    {"HueY", ParameterType::kInt, offsetof(HsbParams, triples[2].hue), -180, 180, 0, 3, ","},
    {"SatY", ParameterType::kInt, offsetof(HsbParams, triples[2].saturation), -100, 100, 0, 3, ", "},
    {"BrightY", ParameterType::kInt, offsetof(HsbParams, triples[2].brightness), -100, 100, 0, 3, ", "},
    {"HueG", ParameterType::kInt, offsetof(HsbParams, triples[3].hue), -180, 180, 0, 3, ","},
    {"SatG", ParameterType::kInt, offsetof(HsbParams, triples[3].saturation), -100, 100, 0, 3, ", "},
    {"BrightG", ParameterType::kInt, offsetof(HsbParams, triples[3].brightness), -100, 100, 0, 3, ", "},
    {"HueC", ParameterType::kInt, offsetof(HsbParams, triples[4].hue), -180, 180, 0, 3, ","},
    {"SatC", ParameterType::kInt, offsetof(HsbParams, triples[4].saturation), -100, 100, 0, 3, ", "},
    {"BrightC", ParameterType::kInt, offsetof(HsbParams, triples[4].brightness), -100, 100, 0, 3, ", "},
    {"HueB", ParameterType::kInt, offsetof(HsbParams, triples[5].hue), -180, 180, 0, 3, ","},
    {"SatB", ParameterType::kInt, offsetof(HsbParams, triples[5].saturation), -100, 100, 0, 3, ", "},
    {"BrightB", ParameterType::kInt, offsetof(HsbParams, triples[5].brightness), -100, 100, 0, 3, ", "},
    {"HueM", ParameterType::kInt, offsetof(HsbParams, triples[6].hue), -180, 180, 0, 3, ","},
    {"SatM", ParameterType::kInt, offsetof(HsbParams, triples[6].saturation), -100, 100, 0, 3, ", "},
    {"BrightM", ParameterType::kInt, offsetof(HsbParams, triples[6].brightness), -100, 100, 0, 3, ", "},
};

// "SatR=%.3d,SatY=%.3d,…", nothing below 101 characters of buffer; the
// colour tuning page keeps each in -100..100.
constexpr ParameterKey kColorTuningKeys[] = {
    {"SatR", ParameterType::kInt, offsetof(ColorTuningParams, saturation[0]), -100, 100, 0, 3, ""},
    {"SatY", ParameterType::kInt, offsetof(ColorTuningParams, saturation[1]), -100, 100, 0, 3, ","},
    {"SatG", ParameterType::kInt, offsetof(ColorTuningParams, saturation[2]), -100, 100, 0, 3, ","},
    {"SatC", ParameterType::kInt, offsetof(ColorTuningParams, saturation[3]), -100, 100, 0, 3, ","},
    {"SatB", ParameterType::kInt, offsetof(ColorTuningParams, saturation[4]), -100, 100, 0, 3, ","},
    {"SatM", ParameterType::kInt, offsetof(ColorTuningParams, saturation[5]), -100, 100, 0, 3, ","},
};

// start, full from, full to, end of each range in degrees.
constexpr int kRanges[6][4] = {{315, 345, 15, 45},   {15, 45, 75, 105},    {75, 105, 135, 165},
                               {135, 165, 195, 225}, {195, 225, 255, 285}, {255, 285, 315, 345}};

// The saturation factor of a percentage.
inline double SaturationFactor(int64_t s) { return s > 0 ? 101.0 / (101 - s) : (s + 100) / 100.0; }

// Keeps the divisor 101 - s in SaturationFactor at 1 or more: a percentage of 100 gives factor
// 101, 0 gives 1 and -100 gives 0.
inline int64_t Limit100(int64_t v) { return std::clamp<int64_t>(v, -100, 100); }

}  // namespace

// Builds a trapezoid: a rise from a to b, a plateau of 100 from b to c and a fall from c to d.
// Neighbouring ranges overlap on their ramps, so at hue 30 red falls to 50 while yellow has risen
// to 50. Range must be 0..5, since it indexes kRanges unchecked.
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
    // Red is the range whose plateau crosses 0 degrees (b = 345, c = 15), so there a hue belongs
    // to it when it passes either bound, not both.
    if ((b < c && b <= h && h <= c) || (c < b && (h >= b || h <= c))) w = 100;
    if (c < d) {
        // At h == c this gives 100 again, so overwriting the plateau value there does no harm.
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

// Maps one pixel in place; the channels come in the byte order of the rows, blue first. A table of
// 361 entries is needed, because a pixel without saturation has no hue to look up and reads entry
// 360.
inline void MapHsb(const CHSBFilter::Entry* table, unsigned char& blue, unsigned char& green, unsigned char& red) {
    hsl::Hsl c = hsl::FromRgb(red, green, blue);
    if (c.saturation != 0) {
        // The fraction of the hue is dropped, so 59.9 uses entry 59. The entry is fetched before
        // the hue moves, so all three changes follow the pixel's original hue.
        const CHSBFilter::Entry& e = table[static_cast<int>(c.hue)];
        c.hue += e.hueShift;
        // BuildTable keeps the shift within -180..180, so a single turn is enough to bring the hue
        // back: 350 + 30 = 380 becomes 20.
        if (c.hue < 0) {
            c.hue += 360;
        } else if (c.hue >= 360) {
            c.hue -= 360;
        }
        // The factor can be as high as 101, so even a saturation of 0.02 would leave the range
        // without the limit.
        c.saturation = std::clamp(c.saturation * e.saturationFactor, 0.0, 1.0);
        c.lightness = std::clamp(c.lightness + e.lightnessOffset, 0.0, 1.0);
    } else {
        c.lightness = std::clamp(c.lightness + table[360].lightnessOffset, 0.0, 1.0);
    }
    hsl::ToRgb(c.hue, c.lightness, c.saturation, red, green, blue);
}

}  // namespace

OZMAR_REGISTER_FILTER(HSB) = {OZMAR_FILTER_IDENTITY(HSB, "{1DE7C841-119E-11D2-9F91-0000B439FA73}", 14, 5000, 3,
                                                    "icons_hsb", "IDS_HSB_NAME", "HsbDialog.Page"),
                              &CreateFilterObject<CHSBFilter>,
                              {kHsbParameterKeys, 245}};

// m_table has no initialiser of its own, so it is built here; otherwise a Blit before the first
// AcceptParams would copy indeterminate values.
CHSBFilter::CHSBFilter()
    : CTableParameterFilter<HsbParams>(
          g_registeredFilter_HSB,
          {{{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}}) {
    BuildTable();
}

void CHSBFilter::AcceptParams() {
    // Held across both the base call and the rebuild, so that Blit and TransformColor, which take
    // the same lock, cannot read a half-written table. BuildTable takes no lock itself and relies
    // on this one.
    auto lock = LockParameters();
    CTableParameterFilter<HsbParams>::AcceptParams();
    BuildTable();
}

void CHSBFilter::BuildTable() {
    for (int h = 0; h < 360; ++h) {
        // The settings are 32-bit and get multiplied by up to 100 before they are added, so the
        // sums are kept in 64 bits.
        int64_t H = 0, S = 0, B = 0;
        for (int q = 0; q < 7; ++q) {
            // Triple 0 counts in full at every hue; triples 1..6 belong to ranges 0..5, hence q -
            // 1.
            const int64_t w = q == 0 ? 100 : HueRangeWeight(q - 1, h);
            H += m_accepted[q].hue * w;
            S += m_accepted[q].saturation * w;
            B += m_accepted[q].brightness * w;
        }
        // Divided only after adding, so that the parts of two overlapping ranges are not cut off
        // separately: 5 in both red and yellow at hue 30 gives (250 + 250) / 100 = 5, not 2 + 2.
        H /= 100, S /= 100, B /= 100;
        // Into -180..180 by whole turns.
        if (H > 180) H -= (H - 180 + 359) / 360 * 360;
        // Adding 359 rounds the number of turns up: -181 needs (1 + 359) / 360 = 1 turn and
        // becomes 179, while -180 stays.
        if (H < -180) H += (-180 - H + 359) / 360 * 360;
        // The global value and a range can add up past the limit, such as 80 + 60 = 140, for which
        // SaturationFactor would turn negative.
        S = Limit100(S);
        B = Limit100(B);
        m_table[h] = {static_cast<double>(H), SaturationFactor(S), B / 100.0};
    }
    // Range brightness cannot apply without a hue, so greys follow the global triple alone. MapHsb
    // does not read the two zeros.
    m_table[360] = {0, 0, m_accepted[0].brightness / 100.0};
}

HRESULT CHSBFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT CHSBFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                         unsigned char** maskRows) {
    Entry table[361];
    {
        // The lock covers just the copy, not the pull. Settings accepted meanwhile wait for the
        // next Blit, and all rows of this one use the same table.
        auto lock = LockParameters();
        std::copy(m_table, m_table + 361, table);
    }
    return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, [&](int y) {
        // A call may ask for masks only; the pull still takes place, but there are no colour bytes
        // to map.
        if (rows == nullptr || width <= 0) return;
        // y indexes rows as it comes, whereas destX has to be added here, at three bytes per
        // pixel.
        unsigned char* p = rows[y] + 3 * destX;
        for (int x = 0; x < width; ++x, p += 3) MapHsb(table, p[0], p[1], p[2]);
    });
}

HRESULT CHSBFilter::TransformColor(ColorRGBA& color) {
    CVeviVevade::TransformColor(color);
    // Taken after the base has handled the colour, so it is not held during that call. For one
    // pixel m_table is read directly under the lock instead of being copied.
    auto lock = LockParameters();
    MapHsb(m_table, color.blue, color.green, color.red);
    return S_OK;
}

// ---- CColorTuningFilter ----

namespace {

// Scales saturation and leaves hue and lightness alone. Greys return before the lookup, so their
// bytes stay exact and the table needs no entry for them.
inline void MapTuning(const double* table, unsigned char& blue, unsigned char& green, unsigned char& red) {
    hsl::Hsl c = hsl::FromRgb(red, green, blue);
    if (c.saturation == 0) return;
    c.saturation = std::clamp(c.saturation * table[static_cast<int>(c.hue)], 0.0, 1.0);
    hsl::ToRgb(c.hue, c.lightness, c.saturation, red, green, blue);
}

}  // namespace

OZMAR_REGISTER_FILTER(ColorTuning) = {
    OZMAR_FILTER_IDENTITY(ColorTuning, "{5BDC4CD2-B52C-11D2-8673-0000B439FA73}", 15, 5000, 5, "icons_colorequalizer",
                          "IDS_FARBEQUALIZER_NAME", "farbequalizer.Page"),
    &CreateFilterObject<CColorTuningFilter>,
    {kColorTuningKeys, 100}};

CColorTuningFilter::CColorTuningFilter()
    : CTableParameterFilter<ColorTuningParams>(g_registeredFilter_ColorTuning, {{-1, -1, -1, -1, -1, -1}}) {
    BuildTable();
}

void CColorTuningFilter::AcceptParams() {
    // As in CHSBFilter, the new values and the table made from them change under one lock.
    auto lock = LockParameters();
    CTableParameterFilter<ColorTuningParams>::AcceptParams();
    BuildTable();
}

void CColorTuningFilter::BuildTable() {
    for (int h = 0; h < 360; ++h) {
        int64_t sum = 0;
        // At most two ranges have weight at any hue, and there is no global value. Red 40 and
        // yellow -20 at hue 30 give 2000 - 1000 = 1000, so 10 percent and a factor of 101 / 91.
        for (int q = 0; q < 6; ++q) sum += static_cast<int64_t>(m_accepted[q]) * HueRangeWeight(q, h);
        // Weights are whole numbers, so on a ramp they may add up to 99: at hue 20 red has 83 and
        // yellow 16.
        m_table[h] = SaturationFactor(Limit100(sum / 100));
    }
}

HRESULT CColorTuningFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT CColorTuningFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                                 unsigned char** maskRows) {
    double table[360];
    {
        auto lock = LockParameters();
        // The copy is private to this call, so the row mapping below needs no lock.
        std::copy(m_table, m_table + 360, table);
    }
    return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, [&](int y) {
        if (rows == nullptr || width <= 0) return;
        unsigned char* p = rows[y] + 3 * destX;
        for (int x = 0; x < width; ++x, p += 3) MapTuning(table, p[0], p[1], p[2]);
    });
}

HRESULT CColorTuningFilter::TransformColor(ColorRGBA& color) {
    // The base goes first, so the tuning works on the colour it leaves, just as Blit maps rows
    // their source has already filled.
    CVeviVevade::TransformColor(color);
    auto lock = LockParameters();
    MapTuning(m_table, color.blue, color.green, color.red);
    return S_OK;
}
