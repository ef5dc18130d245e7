// The two exposure filters and their info object.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "VeviVevade/color/creator/InfoObject.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/framework/HslPixels.h"
#include "VeviVevade/color/tone/ColorBalanceFilter.h"
#include "VeviVevade/color/tone/ColourRows.h"

namespace {

// The exponent of an exposure value.
inline double ExposureExponent(int32_t s) { return s < 0 ? 1 - s / 50.0 : 1 - s / 150.0; }

// The info object of a filter class that reports itself inactive.
class CInactiveFilterInfo final : public CFilterInfo {
public:
    // The entry is held by reference, not copied, so it must outlive this object.
    explicit CInactiveFilterInfo(const FilterCatalogueEntry& filterClass) : m_entry(filterClass) {
        m_strIconName = CInactiveFilterInfo::GetIconName();
        m_bActive = false;
    }
    WyString GetIconName() override { return m_entry.icon; }
    WyString GetNameId() override { return m_entry.nameId; }
    bool IsActive() override { return false; }

private:
    const FilterCatalogueEntry& m_entry;
};

}  // namespace

HRESULT CreateInactiveInfoObject(const CLSID& clsid, REFIID riid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    const FilterCatalogueEntry* entry = FindCatalogueEntry(clsid);
    // GetIconName and GetNameId hand out these two strings, so an entry lacking either gets no
    // info object; the caller's pointer is already null here.
    if (entry == nullptr || entry->icon == nullptr || entry->nameId == nullptr) return E_NOINTERFACE;
    return HandOutNewFilterInfo<CInactiveFilterInfo>(riid, out, *entry);
}

// ---- CExposureFilter ----

OZMAR_REGISTER_FILTER(Exposure) = {OZMAR_FILTER_IDENTITY(Exposure, "{6510E97B-D53A-4165-9FB5-41303F27F6D6}", 18, 5000,
                                                         30, "icons_exposure", "IDS_EXPOSURE_NAME", "ColorDialog.Page"),
                                   &CreateFilterObject<CExposureFilter>,
                                   {kRgbValuesKeys, kRgbValuesMinimumLength}};

CExposureFilter::CExposureFilter() : CRgbValuesFilter(g_registeredFilter_Exposure) { BuildCurves(); }

// Red sets the exponent of the first curve and blue that of the second; green shapes no curve and
// is read by Blit as the saturation setting. With red at 75 the exponent is 0.5 and level 64
// becomes 127; with red at -50 it is 2 and level 128 becomes 64.
void CExposureFilter::BuildCurves() {
    const double e1 = ExposureExponent(m_accepted.red), e2 = ExposureExponent(m_accepted.blue);
    for (int i = 0; i < 256; ++i) {
        m_first[i] = colourrows::TruncToByte(255 * std::pow(i / 255.0, e1));
        m_second[i] = colourrows::TruncToByte(255 * std::pow(i / 255.0, e2));
    }
}

HRESULT CExposureFilter::CreateInfoObject(REFIID riid, void** out) {
    return CreateInactiveInfoObject(m_clsid, riid, out);
}

HRESULT CExposureFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                              unsigned char** maskRows) {
    // Tables and green are copied under one lock, so a pull keeps the same state from its first
    // row to its last without holding the lock while rows are mapped.
    unsigned char first[256], second[256];
    int32_t green;
    {
        auto lock = LockParameters();
        std::copy(m_first, m_first + 256, first);
        std::copy(m_second, m_second + 256, second);
        green = m_accepted.green;
    }
    // The product is formed in 64 bits so that a large setting cannot overflow, then cut toward
    // zero. Green 50 gives m = 40 and f = 101 / 61, about 1.66; green -50 gives m = -40 and f =
    // 0.6.
    const int64_t m = static_cast<int64_t>(green) * 80 / 100;
    const double f = m > 0 ? 101.0 / (101 - m) : (m + 100) / 100.0;
    unsigned char both[256];
    // Both curves in one lookup, for m = 0, where no saturation step stands between them. Because
    // of the truncation, green from -1 to 1 takes this way.
    for (int i = 0; i < 256; ++i) both[i] = second[first[i]];
    return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, [&](int y) {
        if (rows == nullptr || width <= 0) return;
        unsigned char* p = rows[y] + 3 * destX;
        if (m == 0) {
            for (int b = 0; b < 3 * width; ++b) p[b] = both[p[b]];
            return;
        }
        for (int x = 0; x < width; ++x, p += 3) {
            unsigned char b = first[p[0]], g = first[p[1]], r = first[p[2]];
            hsl::Hsl c = hsl::FromRgb(r, g, b);
            // A grey pixel has no saturation to scale, so it skips the way back from HSL and keeps
            // the levels of the first curve.
            if (c.saturation != 0) {
                c.saturation = std::clamp(c.saturation * f, 0.0, 1.0);
                hsl::ToRgb(c.hue, c.lightness, c.saturation, r, g, b);
            }
            p[0] = second[b], p[1] = second[g], p[2] = second[r];
        }
    });
}

// ---- CExposure2Filter ----

OZMAR_REGISTER_FILTER(Exposure2) = {
    OZMAR_FILTER_IDENTITY(Exposure2, "{E55F9DE2-F225-4492-B6B6-5A439DCA2589}", 39, 5000, 29, "icons_filter1",
                          "IDS_EXPOSURE2_NAME", "ColorDialog.Page"),
    &CreateFilterObject<CExposure2Filter>,
    {kRgbValuesKeys, kRgbValuesMinimumLength}};

CExposure2Filter::CExposure2Filter() : CRgbValuesFilter(g_registeredFilter_Exposure2) { BuildCurves(); }

// Unlike the tables of CExposureFilter, these hold signed differences, level minus curved level,
// which Blit weights before subtracting them. With red at 75 (exponent 0.5), level 64 gives 64 -
// 127.75, stored as -63; a negative entry brightens.
void CExposure2Filter::BuildCurves() {
    const double er = ExposureExponent(m_accepted.red), eg = ExposureExponent(m_accepted.green),
                 eb = ExposureExponent(m_accepted.blue);
    for (int i = 0; i < 256; ++i) {
        m_red[i] = colourrows::TruncToInt(i - 255 * std::pow(i / 255.0, er));
        m_green[i] = colourrows::TruncToInt(i - 255 * std::pow(i / 255.0, eg));
        m_blue[i] = colourrows::TruncToInt(i - 255 * std::pow(i / 255.0, eb));
    }
}

HRESULT CExposure2Filter::CreateInfoObject(REFIID riid, void** out) {
    return CreateInactiveInfoObject(m_clsid, riid, out);
}

HRESULT CExposure2Filter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                               unsigned char** maskRows) {
    int32_t red[256], green[256], blue[256];
    {
        auto lock = LockParameters();
        std::copy(m_red, m_red + 256, red);
        std::copy(m_green, m_green + 256, green);
        std::copy(m_blue, m_blue + 256, blue);
    }
    return PullAndMapRows(destX, destY, srcX, srcY, width, height, rows, maskRows, [&](int y) {
        if (rows == nullptr || width <= 0) return;
        unsigned char* p = rows[y] + 3 * destX;
        for (int x = 0; x < width; ++x, p += 3) {
            // All three levels are read before any is written, since the mean and the distances
            // need the unchanged pixel.
            const int b = p[0], g = p[1], r = p[2];
            const int avg = (r + g + b) / 3;
            // Limited to 0..255: a channel pushed past white stays white.
            p[0] = colourrows::LimitToByte(b - static_cast<int64_t>(blue[b]) * std::abs(avg - b) / 85);
            // The shift grows with the channel's distance from the mean: none for a grey pixel,
            // the full table value at 85, twice that at 170. Red 64 beside green and blue 150 has
            // mean 121 and distance 57; with the entry -63 the shift is -3591 / 85 = -42, so red
            // becomes 106.
            p[1] = colourrows::LimitToByte(g - static_cast<int64_t>(green[g]) * std::abs(avg - g) / 85);
            p[2] = colourrows::LimitToByte(r - static_cast<int64_t>(red[r]) * std::abs(avg - r) / 85);
        }
    });
}
