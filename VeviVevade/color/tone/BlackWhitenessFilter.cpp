/*
 * Blends each pixel with its own grey by a percentage, in whole numbers, and registers the filter
 * with its single parameter.
 */
#include "VeviVevade/color/tone/BlackWhitenessFilter.h"

#include <cstddef>

#include "VeviVevade/color/tone/ColourRows.h"

namespace {

constexpr ParameterKey kBlackWhitenessKeys[] = {
    {"BlackWhiteNess", ParameterType::kInt, offsetof(OneValueParams, value), 0, 100, 100, 3, ""},
};

}  // namespace

OZMAR_REGISTER_FILTER(BlackWhiteness) = {
    OZMAR_FILTER_IDENTITY(BlackWhiteness, "{1812A5A2-138A-11D3-86D1-0000B439FA73}", 28, 5000, 22, "icons_blackwhite",
                          "IDS_BLACKWHITE_NAME", "TransDialog.Page"),
    &CreateFilterObject<CBlackWhitenessFilter>,
    {kBlackWhitenessKeys, 30}};

CBlackWhitenessFilter::CBlackWhitenessFilter() : COneValueFilter(g_registeredFilter_BlackWhiteness, -1) {}

void CBlackWhitenessFilter::MapPixels(unsigned char* p, int count, int32_t value) const {
    // 64 bits keep the products below from overflowing for any 32-bit value.
    const int64_t k = value;
    for (int x = 0; x < count; ++x, p += 3) {
        // The weights for blue, green and red add up to 1000, so white stays 255. At 50 percent,
        // pure red has grey 56 and becomes red 155, green 28, blue 28.
        const int64_t grey = (71 * p[0] + 707 * p[1] + 222 * p[2]) / 1000;
        // Limited to 0..255 for values beyond 100: white must not turn dark.
        for (int c = 0; c < 3; ++c) p[c] = colourrows::LimitToByte((grey * k + p[c] * (100 - k)) / 100);
    }
}
