// The colour adoption and duotone filters.
#include "VeviVevade/color/tone/ColorAdoptionFilter.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/HslPixels.h"
#include "VeviVevade/color/tone/ColourRows.h"

namespace {

// "Intensity=%.3d, ColorRed=%.3d, ColorGreen=%.3d, ColorBlue=%.3d", nothing
// below 201 characters of buffer; the page keeps Intensity in 0..100.
constexpr ParameterKey kAdoptColorKeys[] = {
    {"Intensity", ParameterType::kInt, offsetof(AdoptColorParams, intensity), 0, 100, 100, 3, ""},
    {"ColorRed", ParameterType::kByte, offsetof(AdoptColorParams, red), 0, 255, 0, 3, ", "},
    {"ColorGreen", ParameterType::kByte, offsetof(AdoptColorParams, green), 0, 255, 0, 3, ", "},
    {"ColorBlue", ParameterType::kByte, offsetof(AdoptColorParams, blue), 0, 255, 0, 3, ", "},
};

// The same, then ", Red2=%.3d, Green2=%.3d, Blue2=%.3d" for the lights.
constexpr ParameterKey kDuoColorKeys[] = {
    {"Intensity", ParameterType::kInt, offsetof(DuoColorParams, intensity), 0, 100, 100, 3, ""},
    {"ColorRed", ParameterType::kByte, offsetof(DuoColorParams, red), 0, 255, 0, 3, ", "},
    {"ColorGreen", ParameterType::kByte, offsetof(DuoColorParams, green), 0, 255, 0, 3, ", "},
    {"ColorBlue", ParameterType::kByte, offsetof(DuoColorParams, blue), 0, 255, 0, 3, ", "},
    {"Red2", ParameterType::kByte, offsetof(DuoColorParams, red2), 0, 255, 255, 3, ", "},
    {"Green2", ParameterType::kByte, offsetof(DuoColorParams, green2), 0, 255, 255, 3, ", "},
    {"Blue2", ParameterType::kByte, offsetof(DuoColorParams, blue2), 0, 255, 255, 3, ", "},
};

// Integer blends are stored as bytes (their low 8 bits).
inline unsigned char LowByte(int64_t v) { return static_cast<unsigned char>(static_cast<uint64_t>(v) & 0xFF); }

}  // namespace

// ---- CAdoptColorFilter ----

OZMAR_REGISTER_FILTER(AdoptColor) = {
    OZMAR_FILTER_IDENTITY(AdoptColor, "{75A1B4E3-A840-48A4-94BE-F15881641363}", 26, 5000, 25, "icons_adoptcolor",
                          "IDS_ADOPTCOLOR_NAME", "AdoptColor.Page"),
    &CreateFilterObject<CAdoptColorFilter>,
    {kAdoptColorKeys, 200}};

CAdoptColorFilter::CAdoptColorFilter()
    : CTableParameterFilter<AdoptColorParams>(g_registeredFilter_AdoptColor, {0, 255, 255, 255}) {}

HRESULT CAdoptColorFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

// Pulls the whole picture into m_pWork2 and derives the line L * gain + offset that brings its
// mean lightness to that of the chosen colour. Blit later reads both the block and the line. A
// failed or stopped run answers false with the change flags set again, so the next Blit measures
// anew.
bool CAdoptColorFilter::Measure(const Params& accepted, bool savedOutputChanged) {
    const hsl::Hsl target = hsl::FromRgb(accepted.red, accepted.green, accepted.blue);
    m_dHue = target.hue;
    m_dLightness = target.lightness;
    m_dSaturation = target.saturation;
    double mean = 0, maximum = 0, minimum = 1.0;
    // 64 bits are needed: 4000 x 3000 pixels of weight 255 already add up to 3,060,000,000, beyond
    // a signed 32-bit integer.
    int64_t weight = 0;

    const int W = m_geoOutput.width;
    const int H = m_geoOutput.height;
    PrepareWorkBlocks(0, 0, W, H);
    PDibBlock& block = *m_pWork2;
    block.Clear();

    // The picture of W x H; the rest of a larger block stays cleared.
    if (PullFromSource(0, 0, 0, 0, W, H, block.PixelRows(), block.MaskRows()) != S_OK) {
        // Blit has cleared both flags before the call, so they have to be put back before leaving.
        m_bOutputChanged.store(savedOutputChanged);
        SetInputChanged();
        return false;
    }
    // One pass in row order: the mean is summed pixel by pixel.
    for (int y = 0; y < H; ++y) {
        if (StopRequested()) {
            m_bOutputChanged.store(savedOutputChanged);
            SetInputChanged();
            return false;
        }
        const unsigned char* p = block.PixelRows()[y];
        const unsigned char* m = block.MaskRows()[y];
        for (int x = 0; x < W; ++x, p += 3) {
            const double L = hsl::Lightness(p[2], p[1], p[0]);
            // A mask byte of 255 gives weight 0 and keeps the pixel out of the mean. The maximum
            // and minimum below still include it, so the line fits its lightness too.
            const int w = 255 - m[x];
            mean += w * L;
            weight += w;
            if (L > maximum) maximum = L;
            if (L < minimum) minimum = L;
        }
    }
    // When every pixel has weight 0 the mean stays 0, and the division is skipped.
    if (weight != 0) mean /= static_cast<double>(weight);

    const double Lt = m_dLightness;
    double gain = 1.0;
    // A plain shift is tried first, since it keeps the contrast of the picture.
    double offset = Lt - mean;
    if (maximum + offset > 1) {
        // The shift would push the lightest pixel past white, so the line is flattened to send the
        // maximum to 1 and the mean still to Lt. With mean 0.4, maximum 0.9 and Lt 0.7 the gain is
        // 0.3 / 0.5 = 0.6 and the offset 0.46; the mean lands on 0.24 + 0.46 = 0.7. The condition
        // implies maximum - mean > 1 - Lt, so the divisor is positive.
        gain = (1 - Lt) / (maximum - mean);
        offset = 1 - gain * maximum;
    } else if (minimum + offset < 0) {
        // The mirror case at the dark end: the minimum goes to 0 and the mean to Lt. With mean
        // 0.4, minimum 0.1 and Lt 0.2 the gain is 2/3 and the offset about -0.067. Both ends
        // cannot overflow together, as that would take a lightness range wider than 1.
        gain = Lt / (mean - minimum);
        offset = -gain * minimum;
    }
    m_dGain = gain;
    m_dOffset = offset;
    m_dMean = mean;
    m_dMaximum = maximum;
    m_dMinimum = minimum;
    return true;
}

HRESULT CAdoptColorFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                                unsigned char** maskRows) {
    // Without an announced size there is no picture to measure: the rows
    // stay as they are.
    if (m_geoOutput.width <= 0 || m_geoOutput.height <= 0) return S_OK;
    Params accepted;
    {
        // The copy keeps one set of parameters for the measurement and all rows of this call.
        auto lock = LockParameters();
        accepted = m_accepted;
    }
    // The flags are read and cleared before measuring, so a change that arrives meanwhile sets
    // them again and is seen by the next call. Two separate statements make sure that both are
    // cleared.
    const bool savedOutput = m_bOutputChanged.exchange(false);
    const bool savedInput = m_bInputChanged.exchange(false);
    const bool measure = savedOutput || savedInput || !m_pWork2;
    // Without a block there is no earlier result, so a failure then has to leave the output marked
    // as changed, whatever the flag said.
    if (measure && !Measure(accepted, savedOutput || !m_pWork2)) return S_FALSE;

    const double k = accepted.intensity / 100.0;
    const PDibBlock& block = *m_pWork2;
    // Pulls are clipped to the measured picture (W x H).
    if (srcX < 0 || srcY < 0 || destX < 0 || destY < 0) {
        ClearChangeFlags();
        return S_OK;
    }
    // Cuts the request at the picture's edge: with a width of 100, srcX 90 and 20 columns asked
    // for, 10 are written and the rest are left alone.
    const int rowCount = std::min(height, m_geoOutput.height - srcY);
    const int colCount = std::min(width, m_geoOutput.width - srcX);
    const double gain = m_dGain, offset = m_dOffset;
    const double Ht = m_dHue, St = m_dSaturation;
    const bool ok = colourrows::MapRows(0, rowCount, m_bStop, [&](int row) {
        if (colCount <= 0) return;
        const unsigned char* from = block.PixelRows()[srcY + row] + 3 * srcX;
        const unsigned char* fromMask = block.MaskRows()[srcY + row] + srcX;
        // Strength 0 copies the bytes directly, which spares them the rounding of a trip through
        // HSL. The copy is still needed because the picture was pulled into the block, not into
        // the caller's rows.
        if (accepted.intensity == 0) {
            if (rows != nullptr) std::memcpy(rows[destY + row] + 3 * destX, from, 3 * static_cast<size_t>(colCount));
            if (maskRows != nullptr)
                std::memcpy(maskRows[destY + row] + destX, fromMask, static_cast<size_t>(colCount));
            return;
        }
        if (rows != nullptr) {
            unsigned char* to = rows[destY + row] + 3 * destX;
            for (int col = 0; col < colCount; ++col, from += 3, to += 3) {
                const hsl::Hsl c = hsl::FromRgb(from[2], from[1], from[0]);
                // A pixel contributes its lightness alone; hue and saturation come from the chosen
                // colour. The clamp catches rounding at the ends of the line.
                const double L = std::clamp(c.lightness * gain + offset, 0.0, 1.0);
                unsigned char r, g, b;
                hsl::ToRgb(Ht, L, St, r, g, b);
                // At full strength the new colour stands as it is. Below that it is mixed with the
                // source: at 25 percent, a new value of 200 over 100 gives 50 + 75 = 125.
                if (accepted.intensity != 100) {
                    b = colourrows::TruncToByte(b * k + from[0] * (1 - k));
                    g = colourrows::TruncToByte(g * k + from[1] * (1 - k));
                    r = colourrows::TruncToByte(r * k + from[2] * (1 - k));
                }
                to[0] = b, to[1] = g, to[2] = r;
            }
        }
        if (maskRows != nullptr) std::memcpy(maskRows[destY + row] + destX, fromMask, static_cast<size_t>(colCount));
    });
    if (!ok) {
        // The rows are incomplete after a stop, so the mark makes the next call measure and draw
        // again.
        SetOutputChanged();
        return S_FALSE;
    }
    return S_OK;
}

// One colour has no picture to measure, so it is blended straight toward the chosen colour in RGB,
// without the lightness line of Blit. At intensity 25, 200 over 100 gives (5000 + 7500) / 100 =
// 125.
HRESULT CAdoptColorFilter::TransformColor(ColorRGBA& color) {
    CVeviVevade::TransformColor(color);
    Params current;
    {
        auto lock = LockParameters();
        current = m_current;
    }
    // The 64-bit type carries over into the products, so a large intensity does not overflow them.
    const int64_t I = current.intensity;
    color.blue = LowByte((current.blue * I + color.blue * (100 - I)) / 100);
    color.green = LowByte((current.green * I + color.green * (100 - I)) / 100);
    color.red = LowByte((current.red * I + color.red * (100 - I)) / 100);
    return S_OK;
}

// ---- CDuoColorFilter ----

namespace {

// The duotone of one pixel with the two colours' HSL and the strength k.
struct DuoMapping {
    hsl::Hsl first, second;
    double k;

    // Converts the two colours once, so that Map has just the pixel's own work to do.
    explicit DuoMapping(const CDuoColorFilter::Params& p)
        : first(hsl::FromRgb(p.red, p.green, p.blue)),
          second(hsl::FromRgb(p.red2, p.green2, p.blue2)),
          k(p.intensity / 100.0) {}

    void Map(unsigned char& blue, unsigned char& green, unsigned char& red) const {
        const double L = hsl::Lightness(red, green, blue);
        // Multiplied out, the L * (1 - L) terms cancel and leave (1 - L) * first + L * second:
        // black takes the first colour's lightness, white the second's. With 0.2 and 0.8, a pixel
        // of lightness 0.5 gets 0.5. The clamp therefore matters just for rounding.
        const double Lx = std::clamp((1 - L) * (L + first.lightness) + L * (L - (1 - second.lightness)), 0.0, 1.0);
        unsigned char r1, g1, b1, r2, g2, b2;
        hsl::ToRgb(first.hue, Lx, first.saturation, r1, g1, b1);
        hsl::ToRgb(second.hue, Lx, second.saturation, r2, g2, b2);
        // The three weights add up to 1, so for a k from 0 to 1 the sums stay within a byte. At L
        // 0.25 and k 1 they are 0.75, 0.25 and 0.
        const double w1 = (1 - L) * k, w2 = L * k, keep = 1 - k;
        blue = colourrows::TruncToByte(b1 * w1 + b2 * w2 + blue * keep);
        green = colourrows::TruncToByte(g1 * w1 + g2 * w2 + green * keep);
        red = colourrows::TruncToByte(r1 * w1 + r2 * w2 + red * keep);
    }
};

}  // namespace

OZMAR_REGISTER_FILTER(DuoColor) = {OZMAR_FILTER_IDENTITY(DuoColor, "{F98A2EBB-B460-4865-98F8-42A1E7967A2C}", 27, 5000,
                                                         35, "icons_bicolor", "IDS_DUOCOLOR_NAME", "DuoColor.Page"),
                                   &CreateFilterObject<CDuoColorFilter>,
                                   {kDuoColorKeys, 200}};

CDuoColorFilter::CDuoColorFilter()
    : CTableParameterFilter<DuoColorParams>(g_registeredFilter_DuoColor, {0, 255, 255, 255, 0, 0, 0}) {}

HRESULT CDuoColorFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT CDuoColorFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                              unsigned char** maskRows) {
    Params accepted;
    {
        auto lock = LockParameters();
        accepted = m_accepted;
    }
    // Built once per call from the copied parameters and then just read by the rows.
    const DuoMapping mapping(accepted);
    return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, [&](int y) {
        if (rows == nullptr || width <= 0) return;
        unsigned char* p = rows[y] + 3 * destX;
        // Each pixel depends on nothing but itself, so the pulled rows are changed in place and no
        // measuring pass is needed.
        for (int x = 0; x < width; ++x, p += 3) mapping.Map(p[0], p[1], p[2]);
    });
}

HRESULT CDuoColorFilter::TransformColor(ColorRGBA& color) {
    CVeviVevade::TransformColor(color);
    Params accepted;
    {
        auto lock = LockParameters();
        accepted = m_accepted;
    }
    // Uses the same mapping as Blit, so a single colour matches a pixel of the picture.
    DuoMapping(accepted).Map(color.blue, color.green, color.red);
    return S_OK;
}
