/*
 * Blends pixels toward a brown tone and translates between the text's percentage and the keep
 * weight held in the parameter sets. SetParameters turns the percentage into a weight, MapPixels
 * receives that weight from the base class once it is accepted, and the two getters turn it back.
 * The weight runs the other way: 255 leaves the pixel alone, 0 is full sepia.
 */
#include "VeviVevade/color/tone/SepiaFilter.h"

#include <cstddef>
#include <cstring>

#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/tone/ColourRows.h"

namespace {

// The text's key; the sets hold the keep weight, not this value.
constexpr ParameterKey kSepiaKeys[] = {
    {"Sepia", ParameterType::kInt, offsetof(OneValueParams, value), 0, 100, 0, 3, ""},
};

// The keep weight of a sepia percentage, as a byte.
inline int32_t KeepOf(unsigned char sepia) {
    // 100 gives 0 and 50 gives 127. The byte cast keeps the weight in 0..255 even for percentages
    // above 100.
    return static_cast<unsigned char>(static_cast<uint32_t>((100 - sepia) * 255 / 100) & 0xFF);
}

inline int32_t SepiaOf(int32_t keep) { return (255 - keep) * 100 / 255; }

}  // namespace

OZMAR_REGISTER_FILTER(Sepia) = {OZMAR_FILTER_IDENTITY(Sepia, "{907F8FCE-B815-4540-ADA2-2E8884620416}", 29, 5000, 1,
                                                      "icons_sepia", "IDS_SEPIA_NAME", "TransDialog.Page"),
                                &CreateFilterObject<CSepiaFilter>,
                                {kSepiaKeys, 30}};

// The table's default 0 is a percentage; taken as a keep weight it would mean full sepia, so the
// current value is set to 255 here.
CSepiaFilter::CSepiaFilter() : COneValueFilter(g_registeredFilter_Sepia, 0) { m_current.value = 255; }

void CSepiaFilter::MapPixels(unsigned char* p, int count, int32_t keep) const {
    const int t = 255 - keep;
    for (int x = 0; x < count; ++x, p += 3) {
        const int Y = (77 * p[2] + 151 * p[1] + 28 * p[0]) >> 8;
        const int red = ((Y + 49) * t + p[2] * keep) / 255;
        const int green = ((Y - 13) * t + p[1] * keep) / 255;
        const int blue = ((Y - 55) * t + p[0] * keep) / 255;
        // Needed because the tone shifts can leave the byte range: full sepia turns black into
        // green -13.
        p[2] = colourrows::LimitToByte(red);
        p[1] = colourrows::LimitToByte(green);
        p[0] = colourrows::LimitToByte(blue);
    }
}

HRESULT CSepiaFilter::SetParameters(const char* text, int /*flag*/) {
    if (text == nullptr) return E_POINTER;
    int32_t value = 0;
    if (const char* found = std::strstr(text, "Sepia=")) {
        if (filter_text::ReadIntAfterKey(found, "Sepia", &value) == filter_text::KeyValue::kOutOfRange)
            filter_text::TraceOutOfRangeValue(Name(), "Sepia", text);
    }
    auto lock = LockParameters();
    // Without a "Sepia=" the value is still 0, so the current weight goes back to 255.
    m_current.value = KeepOf(static_cast<unsigned char>(static_cast<uint32_t>(value) & 0xFF));
    return S_OK;
}

HRESULT CSepiaFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    // The table writer prints the member as it stands, so it is given a temporary set holding the
    // percentage.
    const OneValueParams shown{SepiaOf(m_current.value)};
    return WriteTableParameters(g_registeredFilter_Sepia.parameters, &shown, buffer, length);
}

HRESULT CSepiaFilter::GetAcceptedParameters(char* buffer, int length) {
    auto lock = LockParameters();
    const OneValueParams shown{SepiaOf(m_accepted.value)};
    return WriteTableParameters(g_registeredFilter_Sepia.parameters, &shown, buffer, length);
}
