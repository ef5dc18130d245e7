// The one-value filters: black-and-white, invert and sepia.
#include <cstring>

#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/framework/FilterDescriptor.h"
#include "VeviVevade/color/framework/FilterParameterText.h"
#include "VeviVevade/color/tone/ColourFilters.h"
#include "VeviVevade/color/tone/ColourRows.h"

namespace {

// Room for the longest text: "BlackWhiteNess=" has 15 characters and -2147483648 has 11, which
// with the terminator makes 27.
constexpr int kOneValueMinimumLength = 30;

}  // namespace

// ---- COneValueFilter ----

COneValueFilter::COneValueFilter(const char* catalogueName, int32_t accepted, int32_t current)
    : m_accepted(accepted), m_current(current) {
    // The lookup result is dereferenced at once, so the name must match a catalogue entry.
    SetClassId(FindCatalogueEntryByName(catalogueName)->clsid);
}

bool COneValueFilter::IsParamChanged() {
    auto lock = LockParameters();
    // Each subclass constructor passes different accepted and current values (-1 and 100, -1 and
    // 0, 0 and 255), so a new filter reports a change until AcceptParams has run.
    return m_current != m_accepted;
}

void COneValueFilter::AcceptParams() {
    auto lock = LockParameters();
    m_accepted = m_current;
}

HRESULT COneValueFilter::CreateInfoObject(REFIID riid, void** out) { return CreateClassInfoObject(riid, out); }

HRESULT COneValueFilter::Blit(int destX, int destY, int srcX, int srcY, int width, int height, unsigned char** rows,
                              unsigned char** maskRows) {
    // The pull comes first because MapPixels rewrites the source's pixels in place; when it does
    // not return S_OK nothing is mapped.
    if (PullFromSource(destX, destY, srcX, srcY, width, height, rows, maskRows) != S_OK) return S_FALSE;
    int32_t value;
    {
        auto lock = LockParameters();
        // Copied so that the lock is not held during the pixel work and all rows of the call use
        // the same value.
        value = m_accepted;
    }
    const bool ok = colourrows::MapRows(destY, height, m_bStop, [&](int y) {
        if (rows != nullptr && width > 0) MapPixels(rows[y] + 3 * destX, width, value);
    });
    // A stop leaves the change flags as they are.
    if (!ok) return S_FALSE;
    ClearChangeFlags();
    return S_OK;
}

HRESULT COneValueFilter::TransformColor(ColorRGBA& color) {
    CVeviVevade::TransformColor(color);
    int32_t value;
    {
        auto lock = LockParameters();
        value = m_accepted;
    }
    // Put in the byte order of a bitmap pixel (blue, green, red), so the colour goes through the
    // same MapPixels as a row; alpha takes no part.
    unsigned char bgr[3] = {color.blue, color.green, color.red};
    MapPixels(bgr, 1, value);
    color.blue = bgr[0], color.green = bgr[1], color.red = bgr[2];
    return S_OK;
}

// ---- CBlackWhitenessFilter ----

CBlackWhitenessFilter::CBlackWhitenessFilter() : COneValueFilter("BlackWhiteness", -1, 100) {}

// Blends each channel with the pixel's grey: 0 keeps the pixel, 100 gives pure grey. Pure red (0,
// 0, 255) has grey 222 * 255 / 1000 = 56; at value 50 blue and green become 28 and red (2800 +
// 12750) / 100 = 155.
void CBlackWhitenessFilter::MapPixels(unsigned char* p, int count, int32_t value) const {
    // 64 bits, so that the products below cannot overflow for any 32-bit value.
    const int64_t k = value;
    for (int x = 0; x < count; ++x, p += 3) {
        // The weights add up to 1000, so white keeps grey 255. The grey is taken before the loop
        // below overwrites the channels it is made from.
        const int64_t grey = (71 * p[0] + 707 * p[1] + 222 * p[2]) / 1000;
        // Limited to 0..255 for values beyond 100: white must not turn dark.
        for (int c = 0; c < 3; ++c) p[c] = colourrows::LimitToByte((grey * k + p[c] * (100 - k)) / 100);
    }
}

// Writes the current value only; Blit goes on using the accepted one until AcceptParams copies it
// over. A text that fails the check changes nothing.
HRESULT CBlackWhitenessFilter::SetParameters(const char* text, int /*flag*/) {
    const HRESULT check = CheckParameterText(text, {"BlackWhiteNess"});
    if (check != S_OK) return check;
    auto lock = LockParameters();
    // Needed as an output argument but not read: IsParamChanged finds a change by comparing the
    // two values.
    bool changed = false;
    ScanIntParam(text, "BlackWhiteNess", &m_current, &changed);
    return S_OK;
}

HRESULT CBlackWhitenessFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    // "%.3d" pads to three digits without counting the sign: 5 is written as 005 and -5 as -005.
    return WriteParameterText(buffer, length, kOneValueMinimumLength, "BlackWhiteNess=%.3d", m_current);
}

HRESULT CBlackWhitenessFilter::GetAcceptedParameters(char* buffer, int length) {
    auto lock = LockParameters();
    // Before the first AcceptParams this shows the constructor's -1, as -001.
    return WriteParameterText(buffer, length, kOneValueMinimumLength, "BlackWhiteNess=%.3d", m_accepted);
}

// ---- CInvertFilter ----

CInvertFilter::CInvertFilter() : COneValueFilter("Invert", -1, 0) {}

// Blends each byte with its complement: 0 keeps it, 100 gives 255 - c. At 50 the level cancels
// out, and every byte becomes 12750 / 100 = 127.
void CInvertFilter::MapPixels(unsigned char* p, int count, int32_t value) const {
    const int64_t k = value;
    // One table for the three channels.
    unsigned char table[256];
    // Values outside 0..100 can push the blend out of the byte range, hence the limit. The table
    // is rebuilt on each call, even for the one pixel of TransformColor.
    for (int c = 0; c < 256; ++c) table[c] = colourrows::LimitToByte((k * (255 - c) + (100 - k) * c) / 100);
    for (int b = 0; b < 3 * count; ++b) p[b] = table[p[b]];
}

HRESULT CInvertFilter::SetParameters(const char* text, int /*flag*/) {
    const HRESULT check = CheckParameterText(text, {"Inversity"});
    if (check != S_OK) return check;
    auto lock = LockParameters();
    bool changed = false;
    // As in the black-and-white filter, only the current value is set here.
    ScanIntParam(text, "Inversity", &m_current, &changed);
    return S_OK;
}

HRESULT CInvertFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteParameterText(buffer, length, kOneValueMinimumLength, "Inversity=%.3d", m_current);
}

HRESULT CInvertFilter::GetAcceptedParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteParameterText(buffer, length, kOneValueMinimumLength, "Inversity=%.3d", m_accepted);
}

// ---- CSepiaFilter ----

namespace {

// The keep weight of a sepia percentage, as a byte.
inline int32_t KeepOf(unsigned char sepia) {
    // 50 gives 50 * 255 / 100 = 127. Above 100 the product is negative and wraps into the byte:
    // 101 gives -2, stored as 254. The result therefore stays in 0..255, which MapPixels relies
    // on.
    return static_cast<unsigned char>(static_cast<uint32_t>((100 - sepia) * 255 / 100) & 0xFF);
}

// Gives back exactly the percentage put into KeepOf for 0..100: KeepOf rounds keep down, so 255 -
// keep is rounded up and this division drops the excess. 33 becomes keep 170, and 85 * 100 / 255
// is 33 again.
inline int32_t SepiaOf(int32_t keep) { return (255 - keep) * 100 / 255; }

}  // namespace

// Both values are keep weights, not percentages: the current 255 reads as Sepia 0 (pixels
// unchanged), the accepted 0 as Sepia 100.
CSepiaFilter::CSepiaFilter() : COneValueFilter("Sepia", 0, 255) {}

// Weights the brown tone by t and the original pixel by keep, which together make 255. With keep
// 255 the pixel is unchanged; with keep 0 a grey of 100 becomes red 149, green 87, blue 45.
void CSepiaFilter::MapPixels(unsigned char* p, int count, int32_t keep) const {
    const int t = 255 - keep;
    for (int x = 0; x < count; ++x, p += 3) {
        // The weights add up to 256, so the shift by 8 leaves Y in 0..255.
        const int Y = (77 * p[2] + 151 * p[1] + 28 * p[0]) >> 8;
        const int red = ((Y + 49) * t + p[2] * keep) / 255;
        const int green = ((Y - 13) * t + p[1] * keep) / 255;
        const int blue = ((Y - 55) * t + p[0] * keep) / 255;
        // The tone shifts leave the byte range at both ends: with keep 0, black gives green -13
        // and blue -55, and white gives red 304.
        p[2] = colourrows::LimitToByte(red);
        p[1] = colourrows::LimitToByte(green);
        p[0] = colourrows::LimitToByte(blue);
    }
}

HRESULT CSepiaFilter::SetParameters(const char* text, int /*flag*/) {
    if (text == nullptr) return E_POINTER;
    // The number right after the first "Sepia="; 0 without one (and for a
    // number beyond 32 bits, which reads as none).
    int32_t value = 0;
    // The search includes the equals sign, and reading starts at the match, so a "Sepia" without
    // "=" earlier in the text is passed over.
    if (const char* found = std::strstr(text, "Sepia=")) {
        if (filter_text::ReadIntAfterKey(found, "Sepia", &value) == filter_text::KeyValue::kOutOfRange)
            filter_text::TraceOutOfRangeValue(Name(), "Sepia", text);
    }
    auto lock = LockParameters();
    // Only the low byte of the number counts: 300 is taken as 44, which gives keep 56 * 255 / 100
    // = 142.
    m_current = KeepOf(static_cast<unsigned char>(static_cast<uint32_t>(value) & 0xFF));
    return S_OK;
}

HRESULT CSepiaFilter::GetParameters(char* buffer, int length) {
    auto lock = LockParameters();
    // The member holds the keep weight, so it is turned back into a percentage for the text.
    return WriteParameterText(buffer, length, kOneValueMinimumLength, "Sepia=%.3d", SepiaOf(m_current));
}

HRESULT CSepiaFilter::GetAcceptedParameters(char* buffer, int length) {
    auto lock = LockParameters();
    return WriteParameterText(buffer, length, kOneValueMinimumLength, "Sepia=%.3d", SepiaOf(m_accepted));
}

// ---- Registration (RegisteredClasses.h) ----

OZMAR_REGISTER_FILTER(BlackWhiteness) = {
    OZMAR_FILTER_IDENTITY(BlackWhiteness, "{1812A5A2-138A-11D3-86D1-0000B439FA73}", 28, 5000, 22, "icons_blackwhite",
                          "IDS_BLACKWHITE_NAME", "TransDialog.Page"),
    &CreateFilterObject<CBlackWhitenessFilter>,
    {}};
OZMAR_REGISTER_FILTER(Invert) = {OZMAR_FILTER_IDENTITY(Invert, "{E5106B10-7B14-11D3-831B-0000B49C96AF}", 33, 5000, 24,
                                                       "icons_invert", "IDS_INVERT_NAME", "TransDialog.Page"),
                                 &CreateFilterObject<CInvertFilter>,
                                 {}};
OZMAR_REGISTER_FILTER(Sepia) = {OZMAR_FILTER_IDENTITY(Sepia, "{907F8FCE-B815-4540-ADA2-2E8884620416}", 29, 5000, 1,
                                                      "icons_sepia", "IDS_SEPIA_NAME", "TransDialog.Page"),
                                &CreateFilterObject<CSepiaFilter>,
                                {}};
