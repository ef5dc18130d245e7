/*
 * Blends each colour byte with its negative by a percentage, using a lookup table that MapPixels
 * builds anew on each call.
 */
#include "VeviVevade/color/tone/InvertFilter.h"

#include <cstddef>

#include "VeviVevade/color/tone/ColourRows.h"

namespace {

constexpr ParameterKey kInvertKeys[] = {
    {"Inversity", ParameterType::kInt, offsetof(OneValueParams, value), 0, 100, 0, 3, ""},
};

}  // namespace

OZMAR_REGISTER_FILTER(Invert) = {OZMAR_FILTER_IDENTITY(Invert, "{E5106B10-7B14-11D3-831B-0000B49C96AF}", 33, 5000, 24,
                                                       "icons_invert", "IDS_INVERT_NAME", "TransDialog.Page"),
                                 &CreateFilterObject<CInvertFilter>,
                                 {kInvertKeys, 30}};

CInvertFilter::CInvertFilter() : COneValueFilter(g_registeredFilter_Invert, -1) {}

void CInvertFilter::MapPixels(unsigned char* p, int count, int32_t value) const {
    // Widened so that the products below cannot overflow for any 32-bit value.
    const int64_t k = value;
    // One table for the three channels.
    unsigned char table[256];
    // With 25, level 200 becomes (25 * 55 + 75 * 200) / 100 = 163; with 50, every level becomes
    // 127.
    for (int c = 0; c < 256; ++c) table[c] = colourrows::LimitToByte((k * (255 - c) + (100 - k) * c) / 100);
    for (int b = 0; b < 3 * count; ++b) p[b] = table[p[b]];
}
