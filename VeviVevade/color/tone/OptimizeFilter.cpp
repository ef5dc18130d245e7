// The optimise filter: a tone curve and gamma on the luminance, chroma kept.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/framework/TruncationGuard.h"
#include "VeviVevade/color/tone/ColourRows.h"
#include "VeviVevade/color/tone/FiveKnotSpline.h"
#include "VeviVevade/color/tone/ToneFilters.h"

namespace {

// "Slider1=%.3d, Slider2=%.3d, Slider3=%.3d, Slider4=%.3d"; the optimise
// page keeps each in -100..100.
constexpr ParameterKey kOptimizeKeys[] = {
    {"Slider1", ParameterType::kInt, offsetof(OptimizeParams, slider1), -100, 100, 0, 3, ""},
    {"Slider2", ParameterType::kInt, offsetof(OptimizeParams, slider2), -100, 100, 0, 3, ", "},
    {"Slider3", ParameterType::kInt, offsetof(OptimizeParams, slider3), -100, 100, 0, 3, ", "},
    {"Slider4", ParameterType::kInt, offsetof(OptimizeParams, slider4), -100, 100, 0, 3, ", "},
};

using colourrows::Luminance;

// Truncates rather than rounds. The negated test also sends NaN to 0, which a plain v <= 0 would
// let through to the cast.
inline unsigned char LimitToByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<unsigned char>(v);
}

// A level from double arithmetic, truncated and limited to 0..255.
inline int32_t LimitLevel(double v) {
    // Added before the cut to an integer, so it takes part in the limit tests as well.
    v += kTruncationGuard;
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<int32_t>(v);
}

}  // namespace

OZMAR_REGISTER_FILTER(Optimize) = {OZMAR_FILTER_IDENTITY(Optimize, "{0211E896-5734-4B08-A7E5-E528E1411671}", 12, 5000,
                                                         32, "icons_exposure", "IDS_OPT_NAME", "OptimizeDialog.Page"),
                                   &CreateFilterObject<COptimizeFilter>,
                                   {kOptimizeKeys, 30}};

COptimizeFilter::COptimizeFilter()
    : CTableParameterFilter<OptimizeParams>(g_registeredFilter_Optimize, {-1, -1, -1, -1}) {
    // An identity curve, in place until the first AcceptParams builds the real one.
    for (int i = 0; i < 256; ++i) m_table[i] = i;
}

void COptimizeFilter::AcceptParams() {
    // Held across both steps, so that Blit, which copies the table under the same lock, cannot
    // pick up a half-built one.
    auto lock = LockParameters();
    CTableParameterFilter<OptimizeParams>::AcceptParams();
    BuildTable();
}

void COptimizeFilter::BuildTable() {
    const int s1 = m_accepted.slider1, s2 = m_accepted.slider2, s3 = m_accepted.slider3;
    // Positive and negative settings have different reach. Slider3 at 100 lifts the knot at 40 to
    // 90, and at -100 lowers it to 7; Slider2 at 100 lowers the knot at 220 to 200, and at -100
    // raises it to 245.
    const int shadow = s3 > 0 ? s3 / 2 : s3 / 3;
    const int highlight = s2 > 0 ? s2 / 5 : s2 / 4;
    const double x[5] = {0, 40, 160, 220, 255};
    const double y[5] = {0, 40.0 + shadow, 160, 220.0 - highlight, 255};

    // The 0.5 turns the truncation in LimitLevel into rounding.
    fiveknot::Spline(x, y, [this](int t, double s) { m_table[t] = LimitLevel(s + 0.5); });

    // 0 gives gamma 1, 100 gives 0.2 (brighter) and -100 gives 5 (darker). The exponent stays
    // positive below 125, so levels 0 and 255 keep their places.
    const double gamma = s1 < 0 ? 1 - s1 / 25.0 : 1 - s1 / 125.0;
    // Applied to the curve's output, so this pass must follow the spline.
    for (int t = 0; t < 256; ++t) m_table[t] = LimitLevel(255 * std::pow(m_table[t] / 255.0, gamma));
}

HRESULT COptimizeFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT COptimizeFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                              unsigned char** maskRows) {
    int32_t table[256];
    int slider4;
    {
        auto lock = LockParameters();
        std::copy(m_table, m_table + 256, table);
        // Taken from the current set, while the table comes from the accepted sliders.
        slider4 = m_current.slider4;
    }
    // Keeps the stretch factor finite: Slider4 at 100 gives 80, a factor of 101 / 21, and -100
    // gives -80, a factor of 0.2.
    const double saturation = 0.8 * slider4;
    return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, [&](int y) {
        if (rows == nullptr || width <= 0) return;
        unsigned char* p = rows[y] + 3 * destX;
        for (int x = 0; x < width; ++x, p += 3) {
            const float B = p[0], G = p[1], R = p[2];
            const float Y = static_cast<float>(table[Luminance(p)]);
            const float I = 0.596f * R - 0.275f * G - 0.321f * B;
            const float Q = 0.212f * R - 0.523f * G + 0.311f * B;
            unsigned char r = LimitToByte(Y + 0.955688f * I + 0.619858f * Q);
            unsigned char g = LimitToByte(Y - 0.271582f * I - 0.646874f * Q);
            unsigned char b = LimitToByte(Y - 1.108177f * I + 1.705065f * Q);
            // Works on the limited bytes, after the conversion back to RGB.
            if (slider4 != 0) StretchSaturation(saturation, r, g, b);
            p[0] = b, p[1] = g, p[2] = r;
        }
    });
}
