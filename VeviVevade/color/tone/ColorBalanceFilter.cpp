// The colour balance filter and the RGB colour filter.
#include "VeviVevade/color/tone/ColorBalanceFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/ParameterTable.h"
#include "VeviVevade/color/tone/ColourRows.h"
#include "VeviVevade/color/tone/FiveKnotSpline.h"

namespace {

// The grid's text, "S10=%.3d,S20=%.3d,…,S56=%.3d": the key "S<row><column>"
// of each value (row 1..5, column 0..6), column by column, written when the
// buffer is longer than 500.  The page keeps row 1 in -45..45 and the other
// rows in -100..100.  "Red", "Green" and "Blue" set rows 2..4 of column 0;
// the filter reads them by its own rule, before the grid's keys.
struct GammaKeyNames {
    // Three characters and the closing zero per name. The index is column * 5 + row, so the order
    // is S10, S20, ... S50, S11 and so on.
    char names[35][4];
};

constexpr GammaKeyNames MakeGammaKeyNames() {
    GammaKeyNames made{};
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 5; ++r) {
            char* name = made.names[c * 5 + r];
            name[0] = 'S', name[1] = static_cast<char>('1' + r), name[2] = static_cast<char>('0' + c), name[3] = 0;
        }
    return made;
}
constexpr GammaKeyNames kGammaKeyNames = MakeGammaKeyNames();

constexpr std::array<ParameterKey, 35> MakeGammaKeys() {
    std::array<ParameterKey, 35> keys{};
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 5; ++r) {
            // Row 1 holds the tonal limit (column 0) or the hue shift in degrees (columns 1..6),
            // hence its narrower range; the other rows go into BalanceExponent.
            const int range = r == 0 ? 45 : 100;
            // The key order is by column but the offset follows the row-major Grid, so the two
            // indexes differ. For c = 1, r = 2 the key is number 7, "S31", and its offset is 4 *
            // (2 * 7 + 1) = 60 bytes. A change to the layout of Grid must be followed here.
            keys[c * 5 + r] = {kGammaKeyNames.names[c * 5 + r],
                               ParameterType::kInt,
                               sizeof(int32_t) * static_cast<std::size_t>(r * 7 + c),
                               -range,
                               range,
                               0,
                               3,
                               c == 0 && r == 0 ? "" : ","};
        }
    return keys;
}
constexpr std::array<ParameterKey, 35> kGammaKeys = MakeGammaKeys();
constexpr const char* kGammaColourKeys[] = {"Red", "Green", "Blue"};

// The exponent of a colour balance value.
inline double BalanceExponent(int32_t s) { return s < 0 ? 1 - s / 33.0 : 1 - s / 167.0; }

// Hue units of 1/255 degree.
constexpr int kCircle = 91800, kHalfCircle = 45900, kSixth = 15300, kReach = 7650;

struct WeightTables {
    // Indexed by hue distance / 32. BalanceColour lets through distances up to 7649, and 7649 / 32
    // = 239, so 240 entries are just enough. The weight falls from 255 at the centre to 0 at the
    // last entry and stays high for long: entry 120 is still 246.
    unsigned char hue[240];
    unsigned char saturation[256];
    WeightTables() {
        for (int i = 0; i < 240; ++i)
            hue[i] = static_cast<unsigned char>(static_cast<int>(255 * (1 - std::pow(i / 239.0, 5))));
        // The natural cubic spline through the saturation knots.
        const double x[5] = {0, 30, 60, 80, 255};
        const double y[5] = {0, 22, 131, 172, 255};
        fiveknot::Spline(x, y, [this](int t, double s) {
            // Rounded to the nearest whole number, then clamped, because a spline can swing past
            // its knots and the cast to a byte would wrap.
            saturation[t] = static_cast<unsigned char>(std::clamp(static_cast<int>(s + 0.5), 0, 255));
        });
    }
};

// Built by the first caller; a function-local static is made once even when
// two threads ask at the same time.
const WeightTables& Weights() {
    static const WeightTables tables;
    return tables;
}

}  // namespace

// ---- CGammaFilter ----

const unsigned char* CGammaFilter::HueWeights() { return Weights().hue; }

const unsigned char* CGammaFilter::SaturationWeights() { return Weights().saturation; }

// The constructor, SetParameters and both getters work from the parameters of this one descriptor,
// so defaults, reading and writing share the same keys.
OZMAR_REGISTER_FILTER(Gamma) = {OZMAR_FILTER_IDENTITY(Gamma, "{AE5D50B8-6009-4346-A961-1912F278021B}", 16, 5000, 31,
                                                      "icons_colorbalance", "IDS_CCEX_NAME", "ColCorExDialog.Page"),
                                &CreateFilterObject<CGammaFilter>,
                                {kGammaKeys, 500, "", kGammaColourKeys}};

CGammaFilter::CGammaFilter() {
    // A grid of zeros differs from -1 in every cell, so the first change test answers true for it
    // and the first AcceptParams marks all its columns as changed.
    for (auto& row : m_accepted) std::fill(row, row + 7, -1);
    SetTableDefaults(g_registeredFilter_Gamma.parameters, &m_current);
    // Builds the shared weight tables now, so that the first Blit does not have to.
    Weights();
    SetClassId(g_registeredFilter_Gamma.identity.clsid);
}

CGammaFilter::~CGammaFilter() = default;

bool CGammaFilter::IsParamChanged() {
    auto lock = LockParameters();
    // Compares the whole grid, including the hue shifts in row 1 that AcceptParams leaves out of
    // its column flags: a new shift needs a new picture but no new tables.
    for (int r = 0; r < 5; ++r)
        if (!std::equal(m_current[r], m_current[r] + 7, m_accepted[r])) return true;
    return false;
}

// The order matters: the flags compare the old accepted grid with the current one, then the copy
// overwrites the old one, then RebuildTables reads both flags and copy. RebuildTables locks again
// while this lock is held, so the parameter lock must be re-enterable by its own thread.
void CGammaFilter::AcceptParams() {
    auto lock = LockParameters();
    for (int c = 0; c < 7; ++c) {
        bool changed = false;
        // Row 1 shapes the tables only in column 0. In columns 1..6 it moves the centre, which
        // Blit reads directly, so a column with nothing but a new shift keeps the tables it has.
        for (int r = c == 0 ? 0 : 1; r < 5; ++r) changed = changed || m_current[r][c] != m_accepted[r][c];
        m_changed[c] = changed;
    }
    for (int r = 0; r < 5; ++r) std::copy(m_current[r], m_current[r] + 7, m_accepted[r]);
    RebuildTables();
}

void CGammaFilter::RebuildTables() {
    auto lock = LockParameters();
    for (int c = 0; c < 7; ++c) {
        bool active = false;
        for (int r = 0; r < 5; ++r) active = active || m_accepted[r][c] != 0;
        if (!active) {
            // Blit skips a column whose tables are null, so freeing them also switches the column
            // off.
            for (auto& channel : m_tables) channel[c].reset();
        } else if (m_changed[c]) {
            BuildColumn(c);
        }
    }
}

// Fills the three tables of one column from the accepted grid; RebuildTables calls it under the
// lock. Column 0 stores finished byte values, the other columns signed differences from the input,
// because only those are scaled by a weight before use.
void CGammaFilter::BuildColumn(int c) {
    for (auto& channel : m_tables)
        if (!channel[c]) channel[c] = std::make_unique<int32_t[]>(256);
    const double m = 128.0 / 255.0;
    // BalanceExponent gives 1 for 0, 2 for -33 and about 0.40 for 100; an exponent below 1
    // brightens, one above 1 darkens.
    double p[3] = {BalanceExponent(m_accepted[1][c]), BalanceExponent(m_accepted[2][c]),
                   BalanceExponent(m_accepted[3][c])};
    const double pL = BalanceExponent(m_accepted[4][c]);
    double mid = 0;
    for (double e : p) mid += colourrows::TruncToInt(255 * std::pow(m, e));
    // Scales the exponents so that the three curves together keep mid grey about where it was,
    // leaving overall brightness to row 5 (pL). With row 2 at 100 and the rest 0, mid is 193 + 128
    // + 128 = 449 and k about 1.29: red gets 0.40 * 1.29 = 0.52 and brightens, green and blue get
    // 1.29 and darken.
    const double k = std::log(m) / std::log(mid / 765) * pL;
    for (double& e : p) e *= k;
    if (c == 0) {
        // A negative limit bends only the tones below hi, a positive one only those from lo up:
        // -45 gives hi = 127, 45 gives lo = 128, and 0 leaves 0..255. The 64-bit type keeps the
        // product from overflowing for large values in the text.
        const int64_t s10 = m_accepted[0][0];
        int64_t lo = 0, hi = 255;
        if (s10 < 0) {
            hi = s10 * 128 / 45 + 255;
        } else {
            lo = s10 * 128 / 45;
        }
        const double span = static_cast<double>(hi - lo);
        for (int channel = 0; channel < 3; ++channel) {
            int32_t* table = m_tables[channel][0].get();
            // Tones outside lo..hi map to themselves, and the curve is scaled to the span so that
            // it joins them at both ends. If a large limit leaves no tone between lo and hi, the
            // division by span is never reached.
            for (int i = 0; i < 256; ++i) {
                table[i] =
                    i < lo || i >= hi ? i : colourrows::TruncToInt(std::pow((i - lo) / span, p[channel]) * span + lo);
            }
        }
    } else {
        for (int channel = 0; channel < 3; ++channel) {
            int32_t* table = m_tables[channel][c].get();
            // The difference is negative where the curve darkens and 0 where it leaves the tone
            // alone.
            for (int i = 0; i < 256; ++i) table[i] = colourrows::TruncToInt(255 * std::pow(i / 255.0, p[channel]) - i);
        }
    }
}

HRESULT CGammaFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

namespace {

// One colour column's pass data: its tables and its centre in hue units.
struct ColourColumn {
    int32_t table[3][256];  // red, green, blue
    int centre;
};

// The tables run red, green, blue but the pixel bytes blue, green, red, hence table 2 for byte 0.
inline void BalanceColumn0(const int32_t (&t)[3][256], unsigned char* p) {
    p[0] = static_cast<unsigned char>(t[2][p[0]] & 0xFF);
    p[1] = static_cast<unsigned char>(t[1][p[1]] & 0xFF);
    p[2] = static_cast<unsigned char>(t[0][p[2]] & 0xFF);
}

// Adds the column's difference to each channel, weighted by saturation and by nearness of the
// pixel's hue to the centre. For red 255, green 128, blue 0 the hue is 128 * 15300 / 255 = 7680:
// just outside the reach of a centre at 0, while a centre at 15300 is 7620 away and gives hue
// weight 5.
inline void BalanceColour(const ColourColumn& column, const unsigned char* hueWeight, const unsigned char* satWeight,
                          unsigned char* p) {
    const int b = p[0], g = p[1], r = p[2];
    const int max = std::max(r, std::max(g, b));
    // Black has no saturation, and max is the divisor below.
    if (max == 0) return;
    const int min = std::min(r, std::min(g, b));
    const int sat = (max - min) * 255 / max;
    // A difference of 1 already gives at least 1 here, so 0 means a grey pixel. Leaving now also
    // keeps the hue divisions from dividing by zero.
    if (sat == 0) return;
    const int d = max - min;
    int hue;
    if (r == max) {
        hue = (g - b) * kSixth / d;
    } else if (g == max) {
        hue = (b - r) * kSixth / d + 2 * kSixth;
    } else {
        hue = (r - g) * kSixth / d + 4 * kSixth;
    }
    // Only the red branch can go below zero, when blue exceeds green: red 255, green 0, blue 128
    // gives -7680, which becomes 84120.
    if (hue < 0) hue += kCircle;
    int dist = std::abs(hue - column.centre);
    // Takes the shorter way round the circle: hue 84120 is 7680 from a centre at 0, not 84120.
    if (dist > kHalfCircle) dist = kCircle - dist;
    if (dist >= kReach) return;
    // The largest weight is 255 * 255 = 65025, a little under the 65536 the shift divides by, so a
    // difference of 100 adds at most 99. The shift rounds down, so a difference of -1 takes off a
    // whole unit at any weight above 0.
    const int64_t w = satWeight[sat] * hueWeight[dist / 32];
    p[0] = static_cast<unsigned char>((b + ((column.table[2][b] * w) >> 16)) & 0xFF);
    p[1] = static_cast<unsigned char>((g + ((column.table[1][g] * w) >> 16)) & 0xFF);
    p[2] = static_cast<unsigned char>((r + ((column.table[0][r] * w) >> 16)) & 0xFF);
}

}  // namespace

HRESULT CGammaFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                           unsigned char** maskRows) {
    // The passes: the columns active in the current grid that have tables,
    // with the current centre shifts.
    bool column0 = false;
    int32_t table0[3][256];
    // The tables are copied under the lock, and the pull then runs without it, so AcceptParams may
    // replace or free the members meanwhile. The copies take about 18 KB and are kept off the
    // stack.
    auto columns = std::make_unique<ColourColumn[]>(6);
    int colourCount = 0;
    {
        auto lock = LockParameters();
        for (int c = 0; c < 7; ++c) {
            bool active = false;
            for (int r = 0; r < 5; ++r) active = active || m_current[r][c] != 0;
            // A column set but not yet accepted may have no tables yet; one cleared in the current
            // grid is skipped even while its old tables still exist.
            if (!active || !m_tables[0][c] || !m_tables[1][c] || !m_tables[2][c]) continue;
            // Writes into the next free slot; the count moves on only once the centre is stored,
            // so the active columns lie packed in column order.
            int32_t(*to)[256] = c == 0 ? table0 : columns[colourCount].table;
            for (int channel = 0; channel < 3; ++channel)
                std::copy(m_tables[channel][c].get(), m_tables[channel][c].get() + 256, to[channel]);
            if (c == 0) {
                column0 = true;
                continue;
            }
            // The shifted centre in whole degrees, reduced into one turn: a
            // shift of any size keeps the centre on the circle, so every
            // distance from it stays inside the hue weight table.
            int64_t C = (int64_t{m_current[0][c]} + (c - 1) * 60) % 360;
            // The remainder keeps the sign: a shift of -10 in column 1 gives -10, which becomes
            // 350 degrees and a centre of 89250.
            if (C < 0) C += 360;
            columns[colourCount++].centre = static_cast<int>(C * 255);
        }
    }
    if (column0 || colourCount > 0) {
        const unsigned char* hueWeight = HueWeights();
        const unsigned char* satWeight = SaturationWeights();
        // Every pass changes each pixel on its own, so a row goes through all
        // passes at once, in column order.
        return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, [&](int y) {
            if (rows == nullptr || width <= 0) return;
            unsigned char* row = rows[y] + 3 * destX;
            if (column0) {
                for (int x = 0; x < width; ++x) BalanceColumn0(table0, row + 3 * x);
            }
            // Each pass works out hue and saturation afresh from what the pass before left, so a
            // pixel moved by one column may enter or leave the reach of the next. Changing the
            // column order would change the result.
            for (int c = 0; c < colourCount; ++c) {
                for (int x = 0; x < width; ++x) BalanceColour(columns[c], hueWeight, satWeight, row + 3 * x);
            }
        });
    }
    // With no active column the rows are still pulled, but no mapping is applied.
    return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, nullptr);
}

HRESULT CGammaFilter::SetParameters(const char* text, int /*flag*/) {
    if (text == nullptr) return E_POINTER;
    // Held until the whole text is read, so that Blit and AcceptParams cannot see a half-updated
    // grid.
    auto lock = LockParameters();
    // "Red", "Green" and "Blue" first, so that a grid key of the same text
    // wins over them.
    bool changed = false;
    // These write the same cells as the grid keys S20, S30 and S40.
    ScanIntParam(text, "Red", &m_current[1][0], &changed);
    ScanIntParam(text, "Green", &m_current[2][0], &changed);
    ScanIntParam(text, "Blue", &m_current[3][0], &changed);
    return ReadTableParameters(g_registeredFilter_Gamma.parameters, text, &m_current, static_cast<const char*>(Name()));
}

HRESULT CGammaFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteTableParameters(g_registeredFilter_Gamma.parameters, &m_current, buffer, length);
}

// Before the first AcceptParams the cells still hold the constructor's -1.
HRESULT CGammaFilter::GetAcceptedParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteTableParameters(g_registeredFilter_Gamma.parameters, &m_accepted, buffer, length);
}

// ---- CRgbValuesFilter ----

void CRgbValuesFilter::AcceptParams() {
    auto lock = LockParameters();
    // The base takes over the new set first, because ValuesAccepted derives its data from it; one
    // lock around both keeps values and derived data in step.
    CTableParameterFilter<RgbValuesParams>::AcceptParams();
    ValuesAccepted();
}

// ---- CRGBColorFilter ----

namespace {

// Percent becomes steps of 255 with the fraction dropped toward zero: 10 adds 25, -10 takes off
// 25, 1 adds 2. The product is 64-bit so that large values cannot overflow it before the sum is
// limited.
inline void AddRgb(const CRGBColorFilter::Params& p, unsigned char& blue, unsigned char& green, unsigned char& red) {
    blue = colourrows::LimitToByte(blue + static_cast<int64_t>(p.blue) * 255 / 100);
    green = colourrows::LimitToByte(green + static_cast<int64_t>(p.green) * 255 / 100);
    red = colourrows::LimitToByte(red + static_cast<int64_t>(p.red) * 255 / 100);
}

}  // namespace

OZMAR_REGISTER_FILTER(RGBColor) = {OZMAR_FILTER_IDENTITY(RGBColor, "{F71E20E1-9279-11D1-B7F9-006097818B85}", 20, 5000,
                                                         7, "icons_color", "IDS_COLOR_NAME", "ColorDialog.Page"),
                                   &CreateFilterObject<CRGBColorFilter>,
                                   {kRgbValuesKeys, kRgbValuesMinimumLength}};

CRGBColorFilter::CRGBColorFilter() : CRgbValuesFilter(g_registeredFilter_RGBColor) {}

HRESULT CRGBColorFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT CRGBColorFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                              unsigned char** maskRows) {
    Params accepted;
    {
        auto lock = LockParameters();
        accepted = m_accepted;
    }
    // The sums as three tables, one per channel.
    unsigned char table[3][256];
    // Each channel depends only on its own byte, so one run over 0..255 fills all three tables and
    // the pixels need no arithmetic. With Blue at 10, table[0][100] is 125.
    for (int i = 0; i < 256; ++i) {
        unsigned char b = static_cast<unsigned char>(i), g = b, r = b;
        AddRgb(accepted, b, g, r);
        table[0][i] = b, table[1][i] = g, table[2][i] = r;
    }
    return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, [&](int y) {
        if (rows == nullptr || width <= 0) return;
        unsigned char* p = rows[y] + 3 * destX;
        // These tables are in pixel order, blue first, unlike those of CGammaFilter.
        for (int x = 0; x < width; ++x, p += 3) p[0] = table[0][p[0]], p[1] = table[1][p[1]], p[2] = table[2][p[2]];
    });
}

HRESULT CRGBColorFilter::TransformColor(ColorRGBA& color) {
    CVeviVevade::TransformColor(color);
    // Uses the current values where Blit uses the accepted ones, so a single colour follows a new
    // setting before it is accepted.
    Params current;
    {
        auto lock = LockParameters();
        current = m_current;
    }
    AddRgb(current, color.blue, color.green, color.red);
    return S_OK;
}
