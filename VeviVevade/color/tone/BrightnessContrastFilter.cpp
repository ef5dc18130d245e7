// The brightness, contrast and saturation filter.
#include <cmath>
#include <cstddef>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/color/framework/TruncationGuard.h"
#include "VeviVevade/color/tone/ColourRows.h"
#include "VeviVevade/color/tone/ToneFilters.h"

namespace {

// "Brightness=%.3d, Contrast=%.3d, Saturation=%.3d"; the colour page keeps
// each in -100..100.
constexpr ParameterKey kBrightnessContrastKeys[] = {
    {"Brightness", ParameterType::kInt, offsetof(BrightnessContrastParams, brightness), -100, 100, 0, 3, ""},
    {"Contrast", ParameterType::kInt, offsetof(BrightnessContrastParams, contrast), -100, 100, 0, 3, ", "},
    {"Saturation", ParameterType::kInt, offsetof(BrightnessContrastParams, saturation), -100, 100, 0, 3, ", "},
};

}  // namespace

// Scales the HSL saturation and leaves hue and lightness alone. A setting of -100 gives factor 0
// and thus grey, -50 gives 0.5, 0 gives 1, 50 gives 101/51 or about 1.98, and 100 gives 101, which
// drives nearly any tint to full saturation.
void StretchSaturation(double saturation, unsigned char& red, unsigned char& green, unsigned char& blue) {
    const double factor = saturation > 0 ? 101 / (101 - saturation) : (saturation + 100) / 100;
    double hue, lightness, sat;
    CVeviVevade::RgbToHsl(red, green, blue, &hue, &lightness, &sat);
    // A grey pixel has no hue to strengthen; leaving here also avoids 0 times an infinite factor.
    if (sat == 0) return;
    sat *= factor;
    // A factor beyond all bounds (saturation 101 divides by 0) is absorbed here.
    if (!(sat >= 0)) sat = sat > 0 ? 1 : 0;
    if (sat > 1) sat = 1;
    CVeviVevade::HslToRgb(hue, lightness, sat, &red, &green, &blue);
}

OZMAR_REGISTER_FILTER(BrightnessContrast) = {
    OZMAR_FILTER_IDENTITY(BrightnessContrast, "{22646BB1-B35D-11D1-8BA2-006097818B85}", 11, 5000, 2, "icons_hkuk",
                          "IDS_HUNDK_NAME", "ColorDialog.Page"),
    &CreateFilterObject<CBrightnessContrastFilter>,
    {kBrightnessContrastKeys, 50}};

CBrightnessContrastFilter::CBrightnessContrastFilter()
    : CTableParameterFilter<BrightnessContrastParams>(g_registeredFilter_BrightnessContrast, {-1, -1, -1}) {
    // Until BuildTable has run, the table maps each byte to itself.
    for (int i = 0; i < 256; ++i) m_table[i] = static_cast<unsigned char>(i);
}

// One lock spans both steps, so Blit cannot copy a new saturation together with an old table.
// BuildTable comes second because it reads m_accepted.
void CBrightnessContrastFilter::AcceptParams() {
    auto lock = LockParameters();
    CTableParameterFilter<BrightnessContrastParams>::AcceptParams();
    BuildTable();
}

// Contrast turns the line around the middle grey, brightness shifts that middle. With both at 0
// the gain is 1 and the middle 127.5, so v equals i. Brightness 100 moves the middle to -127.5, so
// v is i + 255 and everything becomes white; -100 makes everything black.
void CBrightnessContrastFilter::BuildTable() {
    const double gain = std::exp(m_accepted.contrast / 33.0);
    const double middle = 127.5 - 2.55 * m_accepted.brightness;
    for (int i = 0; i < 256; ++i) {
        double v = (i - middle) * gain + 127.5;
        if (std::isnan(v)) v = 127.5;  // 0 x an infinite gain: the midpoint
        // Both bounds are tested before the cast, because converting a double outside the byte's
        // range is undefined.
        m_table[i] = v >= 255 ? 255 : v + kTruncationGuard < 0 ? 0 : static_cast<unsigned char>(v + kTruncationGuard);
    }
}

HRESULT CBrightnessContrastFilter::CreateInfoObject(REFIID riid, void** out) {
    return CreateClassInfoObject(riid, out);
}

HRESULT CBrightnessContrastFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height,
                                        unsigned char** rows, unsigned char** maskRows) {
    unsigned char table[256];
    int saturation;
    {
        // Table and saturation are copied together, so the whole call works with one consistent
        // setting and the rows are mapped without holding the lock.
        auto lock = LockParameters();
        std::copy(m_table, m_table + 256, table);
        saturation = m_accepted.saturation;
    }
    return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, [&](int y) {
        if (rows == nullptr || width <= 0) return;
        unsigned char* p = rows[y] + 3 * destX;
        const int bytes = 3 * width;
        colourrows::MapBytes(p, static_cast<std::size_t>(bytes), table);
        if (saturation != 0) {
            // Pixels lie as blue, green, red, while the function takes red first. It works on the
            // bytes that the table has already changed.
            for (int b = 0; b < bytes; b += 3) StretchSaturation(saturation, p[b + 2], p[b + 1], p[b]);
        }
    });
}

// Applies the table and then the saturation, in the same order as Blit, so a single colour comes
// out like a pixel of the picture.
HRESULT CBrightnessContrastFilter::TransformColor(ColorRGBA& color) {
    CVeviVevade::TransformColor(color);
    int saturation;
    {
        auto lock = LockParameters();
        color.blue = m_table[color.blue];
        color.green = m_table[color.green];
        color.red = m_table[color.red];
        saturation = m_accepted.saturation;
    }
    if (saturation != 0) StretchSaturation(saturation, color.red, color.green, color.blue);
    return S_OK;
}
